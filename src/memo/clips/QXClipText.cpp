// Clip texts: expansions and snippets to "{#n}" fields, fields to plain text with their places,
// the abbreviation before the caret and the edit points of markup.
#include "memo/clips/QXClipText.h"

#include <algorithm>
#include <charconv>
#include <climits>

#include "text/strings/QXUniUtils.h"

namespace wexo::clips {

namespace {

std::vector<std::u16string> SplitCrLf(std::u16string_view text) {
  std::vector<std::u16string> lines;
  if (text.empty()) return lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(u"\r\n", start);
    if (at == std::u16string_view::npos) {
      lines.emplace_back(text.substr(start));
      return lines;
    }
    lines.emplace_back(text.substr(start, at - start));
    start = at + 2;
  }
}

std::u16string Expanded(std::u16string_view line, int tabSize) {
  bool changed = false;
  return line.find(u'\t') == std::u16string_view::npos ? std::u16string(line) : ExpandTabs(line, tabSize, changed);
}

std::u16string Indentation(int column, bool spacesOnly, int tabSize) {
  if (column <= 0) return {};
  if (spacesOnly || tabSize <= 0) return std::u16string(static_cast<std::size_t>(column), u' ');
  std::u16string s(static_cast<std::size_t>(column / tabSize), u'\t');
  s.append(static_cast<std::size_t>(column % tabSize), u' ');
  return s;
}

/** A field number: decimal digits only, short enough to stay an int. */
bool ParseNumber(std::u16string_view s, int& n) {
  if (s.empty() || s.size() > 6) return false;
  int v = 0;
  for (const char16_t c : s) {
    if (c < u'0' || c > u'9') return false;
    v = v * 10 + (c - u'0');
  }
  n = v;
  return true;
}

void CountStop(int n, int& counter) {
  if (n >= counter) counter = n + 1;
}

/** One "${…}" field of `line` from `from`: rewritten in place as "{#n…}". False when there is
 *  no further well-formed field (a malformed one is passed over and stays text). */
bool ConvertBraceField(std::u16string& line, std::size_t& from, int& counter, bool choices) {
  for (;;) {
    const std::size_t open = line.find(u"${", from);
    if (open == std::u16string::npos) return false;
    const std::size_t close = line.find(u'}', open + 2);
    if (close == std::u16string::npos) return false;  // the rest of the line stays as it is
    std::size_t colon = line.find(u':', open + 2);
    if (colon > close) colon = std::u16string::npos;
    std::size_t bar = choices ? line.find(u'|', open + 2) : std::u16string::npos;
    if (bar > close || colon != std::u16string::npos) bar = std::u16string::npos;
    const std::size_t numberEnd = colon != std::u16string::npos ? colon : bar != std::u16string::npos ? bar : close;
    int n = 0;
    if (!ParseNumber(std::u16string_view(line).substr(open + 2, numberEnd - open - 2), n)) {
      from = open + 2;  // plain text
      continue;
    }
    CountStop(n, counter);
    if (colon != std::u16string::npos) {
      line[colon] = u' ';
    } else if (bar != std::u16string::npos) {
      line.insert(bar, 1, u' ');
    }
    line.replace(open, 2, u"{#");
    from = open + 2;
    return true;
  }
}

/** The first "$" of `line` from `from` followed by digits 1 to 9 becomes "{#n}". */
bool ConvertDollarField(std::u16string& line, std::size_t& from, int& counter) {
  const std::size_t at = line.find(u'$', from);
  if (at == std::u16string::npos) return false;
  std::size_t end = at + 1;
  while (end < line.size() && line[end] >= u'1' && line[end] <= u'9' && end - at <= 6) ++end;
  if (end == at + 1) return false;
  int n = 0;
  ParseNumber(std::u16string_view(line).substr(at + 1, end - at - 1), n);
  CountStop(n, counter);
  const std::u16string field = u"{#" + std::u16string(line, at + 1, end - at - 1) + u"}";
  line.replace(at, end - at, field);
  from = at + field.size();
  return true;
}

std::u16string Number(int n) {
  std::u16string s;
  const std::string d = std::to_string(n);
  s.assign(d.begin(), d.end());
  return s;
}

bool IsAbbreviationChar(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
         kAbbreviationSymbols.find(c) != std::u16string_view::npos;
}

/** Whether a ">" closes a tag, asked for the ">"s of a row from right to left: the answer of
 *  ClosesTag, but each "<" and the text after it are scanned once, however many ">" follow, so
 *  that a long row of them stays linear. */
class TClipTagCloser {
public:
  explicit TClipTagCloser(std::u16string_view row) : FRow(row) {}

  bool Closes(std::size_t gt) {
    if (!FKnown || (FOpen != std::u16string_view::npos && gt < FOpen)) {
      // No "<" lies between the last one found and the ">"s since, so it holds until passed.
      FOpen = FRow.rfind(u'<', gt);
      FKnown = true;
      FEnd = Scan(gt);
    }
    if (FOpen == std::u16string_view::npos || FOpen + 1 == gt) return false;
    return FEnd == gt;
  }

private:
  /** The first ">" after the "<" outside quoted strings, looked for up to `last`; npos if none. */
  [[nodiscard]] std::size_t Scan(std::size_t last) const {
    if (FOpen == std::u16string_view::npos) return std::u16string_view::npos;
    std::size_t i = FOpen + 1;
    while (i <= last) {
      const char16_t c = FRow[i];
      if (c == u'>') return i;
      if (c == u'"' || c == u'\'') {
        const std::size_t q = FRow.find(c, i + 1);
        if (q == std::u16string_view::npos || q > last) return std::u16string_view::npos;
        i = q + 1;
        continue;
      }
      ++i;
    }
    return std::u16string_view::npos;
  }

  std::u16string_view FRow;
  bool FKnown = false;
  std::size_t FOpen = std::u16string_view::npos;
  std::size_t FEnd = std::u16string_view::npos;
};

bool IsBlankRow(std::u16string_view row) {
  return std::all_of(row.begin(), row.end(), [](char16_t c) { return c == u' ' || c == u'\t' || c == 0xA0; });
}

}  // namespace

TClipText ConvertExpansion(std::u16string_view text, bool bMultiCursorTabs, const TClipLayout& layout) {
  std::vector<std::u16string> lines = SplitCrLf(text);
  int counter = 1;
  std::u16string out;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    std::u16string line = layout.TabAsSpaces ? Expanded(lines[k], layout.TabSize) : std::move(lines[k]);
    if (bMultiCursorTabs) counter = 1;
    if (k > 0) line.insert(0, Indentation(layout.BaseColumn, layout.TabAsSpaces, layout.TabSize));
    std::size_t from = 0;
    while (ConvertBraceField(line, from, counter, false)) {
    }
    std::u16string converted;
    converted.reserve(line.size());
    for (const char16_t c : line) {
      if (c != u'|') {
        converted.push_back(c);
        continue;
      }
      converted += u"{#" + Number(counter) + u"}";
      ++counter;
    }
    if (k > 0) out += u"\r\n";
    out += converted;
  }
  if (bMultiCursorTabs) ++counter;
  return {std::move(out), counter - 1};
}

TClipText ConvertSnippet(std::u16string_view snippet, const TClipLayout& layout) {
  std::vector<std::u16string> lines = SplitCrLf(snippet);
  int counter = 1;
  int highest = 1;  // the final position comes after every line's stops
  std::u16string out;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    std::u16string line = Expanded(lines[k], layout.TabSize);
    counter = 1;
    if (k > 0) line.insert(0, Indentation(layout.BaseColumn, true, layout.TabSize));
    std::size_t from = 0;
    for (;;) {
      const bool converted = line.find(u"${", from) != std::u16string::npos ? ConvertBraceField(line, from, counter, true)
                                                                            : ConvertDollarField(line, from, counter);
      if (!converted) break;
    }
    highest = std::max(highest, counter);
    if (k > 0) out += u"\r\n";
    out += line;
  }
  if (const std::size_t last = out.find(u"$0"); last != std::u16string::npos) out.replace(last, 2, u"{#" + Number(highest) + u"}");
  return {std::move(out), highest};
}

std::u16string WithoutFields(std::u16string_view text) {
  std::u16string converted(text);
  std::size_t from = 0;
  int counter = 1;
  while (ConvertBraceField(converted, from, counter, false)) {
  }
  return ParseClipFields(converted).Text;
}

TPlainClip ParseClipFields(std::u16string_view clip) {
  TPlainClip result;
  result.Text.reserve(clip.size());
  int line = 0, column = 0;
  std::size_t i = 0;
  while (i < clip.size()) {
    const char16_t c = clip[i];
    if (c == u'{' && i + 2 < clip.size() && clip[i + 1] == u'#') {
      std::size_t d = i + 2;
      while (d < clip.size() && clip[d] >= u'0' && clip[d] <= u'9' && d - i < 9) ++d;
      const std::size_t close = clip.find(u'}', d);
      int n = 0;
      const bool wellFormed = d > i + 2 && d < clip.size() && (clip[d] == u'}' || clip[d] == u' ') &&
                              close != std::u16string_view::npos &&
                              clip.substr(d, close - d).find_first_of(u"\r\n") == std::u16string_view::npos &&
                              ParseNumber(clip.substr(i + 2, d - i - 2), n);
      if (wellFormed) {
        std::u16string_view value = clip.substr(d, close - d);
        while (!value.empty() && (value.front() == u' ' || value.front() == u'\t')) value.remove_prefix(1);
        while (!value.empty() && (value.back() == u' ' || value.back() == u'\t')) value.remove_suffix(1);
        result.Fields.push_back({line, column, static_cast<int>(value.size()), n});
        result.Text.append(value);
        column += static_cast<int>(value.size());
        i = close + 1;
        continue;
      }
    }
    result.Text.push_back(c);
    if (c == u'\n') {
      ++line;
      column = 0;
    } else if (c != u'\r') {
      ++column;
    }
    ++i;
  }
  return result;
}

bool ClosesTag(std::u16string_view row, std::size_t gt) {
  if (gt >= row.size() || row[gt] != u'>') return false;
  const std::size_t lt = row.rfind(u'<', gt);
  if (lt == std::u16string_view::npos || lt + 1 == gt) return false;
  std::size_t i = lt + 1;
  while (i < gt) {
    const char16_t c = row[i];
    if (c == u'>') return false;  // an earlier ">" ends the tag
    if (c == u'"' || c == u'\'') {
      const std::size_t q = row.find(c, i + 1);
      if (q == std::u16string_view::npos || q > gt) return false;
      i = q + 1;
      continue;
    }
    ++i;
  }
  return i == gt;
}

TAbbreviationAt ExtractAbbreviation(std::u16string_view row, int caret) {
  TAbbreviationAt none{caret, {}};
  if (caret <= 0) return none;
  const int end = std::min<int>(caret, static_cast<int>(row.size()));
  const int limit = std::max(0, caret - kAbbreviationReach);
  int round = 0, square = 0, curly = 0;
  int start = limit;
  TClipTagCloser tags(row.substr(0, static_cast<std::size_t>(end)));
  int i = caret - 1;
  for (; i >= limit; --i) {
    const char16_t c = i < end ? row[static_cast<std::size_t>(i)] : 0;
    if (c == u']') {
      --square;
      continue;
    }
    if (c == u'[') {
      if (square == 0) break;
      ++square;
      continue;
    }
    if (c == u'}') {
      --curly;
      continue;
    }
    if (c == u'{') {
      if (curly == 0) break;
      ++curly;
      continue;
    }
    if (c == u')') {
      --round;
      continue;
    }
    if (c == u'(') {
      if (round == 0) break;
      ++round;
      continue;
    }
    if (square != 0 || curly != 0) continue;
    if (c == u'>') {
      if (tags.Closes(static_cast<std::size_t>(i))) break;
      continue;
    }
    if (!IsAbbreviationChar(c)) break;
  }
  if (i >= limit) start = i + 1;
  if (round != 0 || square != 0 || curly != 0 || start >= end) return none;
  std::size_t s = static_cast<std::size_t>(start);
  while (s < static_cast<std::size_t>(end) && (row[s] == u' ' || row[s] == 0xA0)) ++s;
  return {static_cast<int>(s), std::u16string(row.substr(s, static_cast<std::size_t>(end) - s))};
}

bool IsExpansionBlank(char16_t c) noexcept {
  switch (c) {
    case u'\t':
    case u' ':
    case 0xA0:
    case 0x180E:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
    case u'\r':
    case u'\n':
      return true;
    default:
      return c >= 0x2000 && c <= 0x200B;
  }
}

namespace detail {

int EditPointInRow(std::u16string_view row, int from, bool bForward) {
  if (IsBlankRow(row)) return static_cast<int>(row.size());
  const int n = static_cast<int>(row.size());
  const auto pointAt = [&](int i) -> int {
    const char16_t c = row[static_cast<std::size_t>(i)];
    if ((c == u'"' || c == u'\'') && i > 0 && i + 1 < n && row[static_cast<std::size_t>(i) + 1] == c &&
        row[static_cast<std::size_t>(i) - 1] == u'=')
      return i + 1;
    if (c == u'>' && i + 1 < n && row[static_cast<std::size_t>(i) + 1] == u'<') return i + 1;
    return -1;
  };
  if (bForward) {
    for (int i = std::max(0, from); i < n; ++i)
      if (const int at = pointAt(i); at >= 0) return at;
  } else {
    for (int i = std::min(from, n - 1); i >= 0; --i)
      if (const int at = pointAt(i); at >= 0) return at;
  }
  return -1;
}

}  // namespace detail

}  // namespace wexo::clips
