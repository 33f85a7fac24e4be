/** @file HelpInsight.cpp
 *  The help-insight hint's search and layouts. */
#include "memo/hints/HelpInsight.h"

#include <algorithm>

#include "text/strings/QXUniUtils.h"

namespace wexo {

namespace {

// Finds a word's signatures and description among "key=value" hint lines, assembles hint lines
// from other sources, and works out how such lines are broken and sized. SplitHintLines makes the
// records that SearchHintLines walks; its list, like those of the two other line builders, has the
// shape LayoutHelpInsight takes, with the header in element 0. The layout then goes one of two
// ways: wrapped prose, or signatures cut at their parameters. The layout helpers share one
// THelpInsightLayout and change its List, Width, Height and HeaderNr in place, so each depends on
// what the one before it left.
constexpr char16_t kHintBar = u'\u00A6';  // "¦" between a signature and its description
constexpr std::u16string_view kHintNewLine = u"\\n";  // the two-character line marker

// Equal lengths plus a hit at position 1 mean the texts match as a whole, under WidePosText's own
// comparison. Two empty texts count as equal without asking it.
bool InsightSameText(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && (a.empty() || WidePosText(a, b, 1) == 1);
}

bool InsightStartsText(std::u16string_view prefix, std::u16string_view s) {
  return prefix.size() <= s.size() && InsightSameText(prefix, s.substr(0, prefix.size()));
}

// The size test comes first because the subtraction is unsigned and would wrap for a suffix longer
// than the text.
bool InsightEndsText(std::u16string_view suffix, std::u16string_view s) {
  return suffix.size() <= s.size() && InsightSameText(suffix, s.substr(s.size() - suffix.size()));
}

// Digits are not word characters here, so a wildcard word stops in front of one.
bool InsightWordChar(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'-' || c == u'_'; }

/** Where the name part of a hint value ends (0-based, exclusive): at the first parameter opener,
 *  after ")." when the value has one before the bar, else at the bar. */
std::size_t InsightNameEnd(std::u16string_view value, std::size_t bar, char16_t hintCharStart) {
  // With "(" as opener, "(obj).foo(a)¦text" gives 9, the second "(": the search starts after ")."
  // at 6, otherwise the bracket at 0 would end the name at once.
  std::size_t from = 0;
  const std::size_t member = value.find(u").");
  if (member != std::u16string_view::npos && member < bar) from = member + 2;
  const std::size_t open = value.find(hintCharStart, from);
  return open == std::u16string_view::npos || open > bar ? bar : open;
}

/** The pieces of a text between "\n" markers. */
std::vector<std::u16string> InsightMarkerPieces(std::u16string_view text) {
  std::vector<std::u16string> pieces;
  std::size_t at = 0;
  for (;;) {
    const std::size_t marker = text.find(kHintNewLine, at);
    if (marker == std::u16string_view::npos) break;
    pieces.emplace_back(text.substr(at, marker - at));
    at = marker + kHintNewLine.size();
  }
  // The tail is added even when empty, so the result has at least one piece and front() is valid
  // on it.
  pieces.emplace_back(text.substr(at));
  return pieces;
}

// Returns 0 when no line is left from `from` on; callers pass the header count to measure the body
// alone.
int InsightWidest(const THintMeasure& measure, const std::vector<std::u16string>& list, std::size_t from = 0) {
  int widest = 0;
  for (std::size_t i = from; i < list.size(); ++i) widest = std::max(widest, measure.Width(list[i]));
  return widest;
}

/** How many leading characters of `line` fit in `pixels`. */
std::size_t InsightFitting(const THintMeasure& measure, std::u16string_view line, int pixels) {
  // Binary search, relying on a longer prefix never being narrower. The midpoint rounds up so that
  // lo = mid makes progress when hi is lo + 1. The result is 0 when not even one character fits.
  std::size_t lo = 0, hi = line.size();
  while (lo < hi) {
    const std::size_t mid = (lo + hi + 1) / 2;
    if (measure.Width(line.substr(0, mid)) <= pixels) lo = mid;
    else hi = mid - 1;
  }
  return lo;
}

/** The text layout: wrapped lines, the part after the first marker of line 1 in the code colours. */
void InsightTextLayout(THelpInsightLayout& out, bool forEntry, const THintMeasure& measure) {
  std::vector<std::u16string>& list = out.List;
  out.TextHint = true;
  out.HeaderNr = 1;
  const int cw = std::max(measure.CharWidth, 1);
  int width = forEntry ? measure.EditorWidth / 3 : measure.EditorWidth / 2;
  const int widest = InsightWidest(measure, list);
  // Short text shrinks the hint: in an editor 900 wide an entry starts at 300, and a widest line
  // of 200 brings it to 220. With 8-pixel characters the budget is then 220 / 8 - 1 = 26.
  if (widest < width) width = widest + 20;
  int budget = width / cw - 1;
  if (list.size() > 1) {
    std::vector<std::u16string> pieces = InsightMarkerPieces(list[1]);
    if (pieces.size() > 1) {
      list[1] = pieces.front();
      std::size_t longest = 0;
      for (std::size_t i = 1; i < pieces.size(); ++i) longest = std::max(longest, pieces[i].size());
      list.insert(list.begin() + 2, pieces.begin() + 1, pieces.end());
      out.CodeStart = 2;
      // In a fixed-pitch font the budget now exceeds the longest code line, so the loop below
      // leaves the code lines whole.
      budget = std::max(budget, static_cast<int>(longest) + 1);
      if (!forEntry) width = std::max(width, cw * budget + 1);
    }
  }
  // Starts at 1, so the header is never wrapped here. The remainder of a cut line becomes the next
  // element and is visited in turn, which is how one long line turns into many.
  for (std::size_t i = 1; i < list.size(); ++i) {
    const std::u16string& line = list[i];
    const std::size_t fit =
        measure.FixedPitch ? static_cast<std::size_t>(std::max(budget, 0)) : InsightFitting(measure, line, width - 5);
    if (line.size() <= fit || fit == 0) continue;
    std::size_t cut = std::u16string::npos;
    // Looks back from the last fitting character for a separator, which stays on the upper line.
    // With fit 10, "alpha beta gamma" becomes "alpha " and "beta gamma". A line without a
    // separator in reach stays long.
    for (std::size_t j = fit; j > 0; --j) {
      const char16_t c = line[j - 1];
      if (c == u'\t' || c == u' ' || c == u',' || c == u'|' || c == u'\u00A0') {
        cut = j;
        break;
      }
    }
    if (cut == std::u16string::npos || cut >= line.size()) continue;
    // The remainder is copied before the resize and the insert, since `line` refers into the list
    // and the insert may move its elements.
    std::u16string rest = line.substr(cut);
    list[i].resize(cut);
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(rest));
    // Only a wrap above the code part moves its start; a wrap inside it just makes the part
    // longer.
    if (out.CodeStart > static_cast<int>(i)) ++out.CodeStart;
  }
  out.Width = width;
  out.Height = measure.TextHeight * static_cast<int>(list.size()) + 7;
}

/** A long header is widened to and cut into up to four lines. */
void InsightWrapHeader(THelpInsightLayout& out, const THintMeasure& measure) {
  std::vector<std::u16string>& list = out.List;
  if (list.empty()) return;
  const int w = measure.Width(list[0]);
  if (w > out.Width && out.Width < measure.EditorWidth) {
    // Takes the fewest lines whose share of the header stays below Room and is wider than the
    // hint. For a header of 1200, a Width of 300 and a Room of 500, 600 is too wide, so the Width
    // becomes 400.
    for (const int part : {2, 3, 4}) {
      if (w / part < measure.Room && out.Width < w / part) {
        out.Width = w / part;
        break;
      }
    }
  }
  out.HeaderNr = 1;
  // Each pass cuts the line the previous one left over, at the last space whose left part fits.
  // The space itself is dropped, and a line with no usable space ends the wrapping.
  for (int pass = 1; pass <= 3; ++pass) {
    std::u16string& line = list[static_cast<std::size_t>(pass - 1)];
    if (measure.Width(line) <= out.Width) break;
    std::size_t space = line.rfind(u' ');
    while (space != std::u16string::npos && space > 0 && measure.Width(std::u16string_view(line).substr(0, space)) > out.Width)
      space = line.rfind(u' ', space - 1);
    if (space == std::u16string::npos || space == 0) break;
    std::u16string rest = line.substr(space + 1);
    line.resize(space);
    list.insert(list.begin() + pass, std::move(rest));
    // The same amount per line as in LayoutHelpInsight's starting height, which was computed
    // before this line existed.
    out.Height += measure.TextHeight + 4;
    out.HeaderNr = pass + 1;
  }
}

/** Each signature is cut after its "(" and after each "," of its parameters. */
void InsightSplitSignatures(THelpInsightLayout& out, bool bWiden, const THintMeasure& measure) {
  std::vector<std::u16string>& list = out.List;
  const int bodyLines = static_cast<int>(list.size()) - out.HeaderNr;
  bool split = false;
  std::size_t at = static_cast<std::size_t>(std::max(out.HeaderNr, 0));
  for (int visit = 0; visit < bodyLines && at < list.size(); ++visit, ++at) {
    // "foo(a, b)" becomes "foo(", "  a," and "  b)"; "foo()" becomes "foo(" and "  )". Leading
    // spaces of a parameter are replaced by the two-space indent.
    const std::size_t open = list[at].find(u'(');
    if (open == std::u16string::npos) continue;
    std::u16string rest = list[at].substr(open + 1);
    list[at].resize(open + 1);
    std::size_t insertAt = at + 1;
    for (;;) {
      const std::size_t comma = rest.find(u',');
      std::u16string piece = comma == std::u16string::npos ? rest : rest.substr(0, comma + 1);
      const std::size_t lead = piece.find_first_not_of(u' ');
      piece = u"  " + (lead == std::u16string::npos ? std::u16string() : piece.substr(lead));
      list.insert(list.begin() + static_cast<std::ptrdiff_t>(insertAt++), std::move(piece));
      out.Height += measure.TextHeight + 4;
      split = true;
      if (comma == std::u16string::npos) break;
      rest = rest.substr(comma + 1);
    }
  }
  // Measured after the cuts and without the header lines. With bWiden a split sets the width from
  // the body even if that makes the hint narrower; otherwise it only grows.
  const int widest = InsightWidest(measure, list, static_cast<std::size_t>(std::max(out.HeaderNr, 0)));
  if ((split && bWiden) || out.Width < widest) out.Width = widest + 80;
}

}  // namespace

std::vector<THintLine> SplitHintLines(const std::vector<std::u16string>& lines) {
  std::vector<THintLine> out;
  out.reserve(lines.size());
  for (const std::u16string& line : lines) {
    // Only the first "=" separates, so "2=a=b" has the value "a=b". A line without one gets an
    // empty key and thus never counts as category 2 or 3.
    const std::size_t equals = line.find(u'=');
    if (equals == std::u16string::npos) out.push_back({{}, line});
    else out.push_back({line.substr(0, equals), line.substr(equals + 1)});
  }
  return out;
}

// Appends to the caller's list. Category 2 and 3 matches give the signature, then the description;
// other matches give the description, then one signature per matching line. Without a match a
// non-empty entry becomes the line itself.
THintLineSearch SearchHintLines(const std::vector<THintLine>& lines, std::u16string_view word, std::u16string_view entry,
                                bool htmlDefinition, char16_t hintCharStart, std::vector<std::u16string>& list) {
  THintLineSearch found;
  for (const THintLine& line : lines) {
    const bool textCategory = line.Key == u"2" || line.Key == u"3";
    found.AtMouse = textCategory;
    std::u16string search = line.Key == u"2" && !entry.empty() && htmlDefinition ? u"<" + std::u16string(word) : std::u16string(word);
    std::u16string_view value = line.Value;
    bool matched = false;
    std::u16string member;
    const std::size_t bar = value.find(kHintBar);
    if (bar != std::u16string_view::npos && !search.empty()) {
      int m = WidePosText(search, value, 1);
      bool wildcard = false;
      // "prefix*¦…" of category 3: any word that begins with the prefix and goes on.
      if (m == 0 && line.Key == u"3" && bar > 0 && value[bar - 1] == u'*') {
        // For "data-*¦text" the prefix is "data-", so "data-col" matches but a bare "data-" does
        // not. The wildcard flag then bypasses the name-length test below, which the pattern could
        // not pass.
        const std::u16string_view prefix = value.substr(0, bar - 1);
        if (!prefix.empty() && search.size() > prefix.size() && InsightStartsText(prefix, search)) {
          std::size_t end = prefix.size() + 1;
          while (end < search.size() && InsightWordChar(search[end])) ++end;
          search.resize(end);
          m = 1;
          wildcard = true;
        }
      }
      // "*member¦…": the member after any object.
      if ((m == 0 || m == 2) && value.front() == u'*') {
        value.remove_prefix(1);
        const std::size_t memberBar = bar - 1;
        std::size_t from = 0;
        const std::size_t dot = value.find(u").");
        if (dot != std::u16string_view::npos && dot < memberBar) from = dot + 2;
        const std::size_t open = value.find(hintCharStart, from);
        const bool wholeName = open == std::u16string_view::npos || open > memberBar ||
                               value.find(u'.', open) < memberBar;
        const std::u16string_view name = value.substr(0, wholeName ? memberBar : open);
        // For "*.push(item)¦text" and the word "arr.push" the name is ".push"; the word is reduced
        // to it, so that its length agrees with InsightNameEnd.
        if (!name.empty() && InsightEndsText(name, search)) {
          search = std::u16string(name);
          member = search;
          m = 1;
        }
      }
      // Searched again because value may have lost its star, which moves the bar by one.
      const std::size_t valueBar = value.find(kHintBar);
      // A hit at the start is not enough: "push" also begins "pushAll(x)¦", but its length 4
      // differs from the name end 7.
      matched = m == 1 && (wildcard || search.size() == InsightNameEnd(value, valueBar, hintCharStart));
      if (matched) {
        // Only an empty list takes a description, so further overloads add just their signatures.
        if (list.empty()) list.emplace_back(value.substr(valueBar + 1));
        std::u16string signature(value.substr(0, valueBar));
        if (textCategory) list.insert(list.begin(), std::move(signature));
        else list.push_back(std::move(signature));
        if (!member.empty()) found.Member = member;
      }
    }
    if (matched) found.Matched = true;
    else if (found.Matched) break;  // matches are consecutive lines
  }
  if (!found.Matched && !entry.empty()) list.emplace_back(entry);
  return found;
}

std::vector<std::u16string> DocumentedEntryLines(std::u16string_view header, std::u16string_view detail,
                                                 std::u16string_view documentation) {
  std::vector<std::u16string> lines;
  if (!header.empty()) lines.emplace_back(header);
  if (!detail.empty()) {
    for (std::u16string& piece : InsightMarkerPieces(detail)) lines.push_back(std::move(piece));
  }
  // The blank line separates header and detail from the documentation, which is added even when
  // empty.
  if (!header.empty()) lines.emplace_back();
  lines.emplace_back(documentation);
  return lines;
}

THelpInsightLayout LayoutHelpInsight(std::vector<std::u16string> list, bool textLayout, bool forEntry,
                                     const THintMeasure& measure) {
  THelpInsightLayout out;
  out.List = std::move(list);
  if (out.List.empty()) return out;
  if (textLayout) {
    InsightTextLayout(out, forEntry, measure);
    return out;
  }
  const int th = measure.TextHeight;
  // Counts the lines as they stand now; the helpers below add TextHeight + 4 for each line they
  // insert.
  out.Height = static_cast<int>(out.List.size()) * (th + 4) + 1;
  out.HeaderNr = 1;
  if (forEntry) {
    out.Width = measure.EditorWidth / 2;
    // The header goes first here, so HeaderNr already covers its wrapped lines when the signatures
    // are split. In the other branch the split comes first, because it may set the width the
    // header is wrapped to.
    InsightWrapHeader(out, measure);
    InsightSplitSignatures(out, false, measure);
    return out;
  }
  const int widest = InsightWidest(measure, out.List);
  if (widest < measure.EditorWidth / 2) {
    out.Width = widest + 10;
  } else {
    out.Width = measure.EditorWidth / 2;
    InsightSplitSignatures(out, true, measure);
  }
  InsightWrapHeader(out, measure);
  return out;
}

std::u16string CssPropertyLeftOf(std::u16string_view row, int column) {
  const int n = static_cast<int>(row.size());
  // Clamped to the row's end; an empty row or a negative column gives a negative index and so an
  // empty result.
  int colon = std::min(column, n - 1);
  while (colon >= 0 && row[static_cast<std::size_t>(colon)] != u':') --colon;
  if (colon < 0) return {};
  int start = colon;
  while (start > 0) {
    const char16_t c = row[static_cast<std::size_t>(start - 1)];
    if (c == u'\t' || c == u' ' || c == u'\u00A0') break;
    --start;
  }
  // In "  color: red" with column 10 the colon is at 7 and the start at 2, giving "color". A blank
  // right before the colon leaves nothing, hence the empty return below.
  std::u16string name(row.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(colon - start)));
  const std::size_t a = name.find_first_not_of(u" \t");
  if (a == std::u16string::npos) return {};
  name = name.substr(a, name.find_last_not_of(u" \t") - a + 1);
  while (!name.empty() && name.back() == u':') name.pop_back();
  return name;
}

std::vector<std::u16string> CustomDataHintLines(std::u16string_view name, std::u16string_view text,
                                                std::u16string_view syntax) {
  std::vector<std::u16string> lines{std::u16string(name), std::u16string(text)};
  if (!syntax.empty()) {
    std::u16string s(syntax);
    const std::size_t at = s.find(u"$(name)");
    // 7 is the length of "$(name)"; only its first occurrence is replaced.
    if (at != std::u16string::npos) s.replace(at, 7, name);
    lines.emplace_back();
    lines.push_back(std::move(s));
  }
  return lines;
}

}  // namespace wexo
