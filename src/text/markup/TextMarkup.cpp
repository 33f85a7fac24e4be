/** @file TextMarkup.cpp
 *  Re-flow, "<br />" lines, tag stripping, path at a column and link paths. */
#include "text/markup/TextMarkup.h"

#include <algorithm>
#include <filesystem>

namespace wexo::markup {

namespace {

// Re-flows, tags and strips text, and finds paths in a row or makes them relative. Both re-flow
// functions first flatten line breaks and tabs to single spaces, then pass the text to
// CutReflowPieces, which asks ReflowPieceLength for one piece after another until nothing is left.
// Widths come only from the TReflowMeasure handed in. The tag and line-break functions take their
// lines from SplitTextLines, and they and the re-flow build their result in JoinLines. No state is
// kept between calls.
constexpr std::u16string_view kCrLf = u"\r\n";

[[nodiscard]] constexpr bool IsReflowBreak(char16_t c) noexcept {
  return c == u'\u00A0' || c == u' ' || c == u'\t' || std::u16string_view(u",.:;=-)}>").find(c) != std::u16string_view::npos;
}

[[nodiscard]] constexpr bool IsReflowBlank(char16_t c) noexcept { return c == u' ' || c == u'\u00A0' || c == u'\t'; }

// A space is not in this set, because a path may hold spaces to the left of the column;
// PathAtColumn tests for it separately on the right. Colon, dot, slash and backslash are absent
// too, so they stay part of a path.
[[nodiscard]] constexpr bool IsPathDelimiter(char16_t c) noexcept {
  return c == u'\t' || c == u'"' || std::u16string_view(u"',;<>()[]{}=*+!#\u00A4%&@$").find(c) != std::u16string_view::npos;
}

// Breaks go between lines, so an empty list without bTrailingBreak gives an empty string.
std::u16string JoinLines(const std::vector<std::u16string>& lines, bool bTrailingBreak) {
  std::size_t size = bTrailingBreak ? 2 : 0;
  for (const std::u16string& line : lines) size += line.size() + 2;
  std::u16string result;
  result.reserve(size);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) result += kCrLf;
    result += lines[i];
  }
  if (bTrailingBreak) result += kCrLf;
  return result;
}

}  // namespace

// The pieces are views into the caller's text, which must outlive them. "a\r\nb\n" gives "a" and
// "b"; empty text still gives one empty line, so callers get at least one entry.
std::vector<std::u16string_view> SplitTextLines(std::u16string_view text) {
  std::vector<std::u16string_view> lines;
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const char16_t c = text[i];
    if (c == u'\r' || c == u'\n') {
      lines.push_back(text.substr(start, i - start));
      // CR LF is stepped over as one break; taken singly, its LF would add an empty line.
      i += (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ? 2 : 1;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < text.size() || lines.empty()) lines.push_back(text.substr(start));
  return lines;
}

std::u16string AddHtmlLineBreaks(std::u16string_view text, bool bCaretAtColumn0) {
  std::vector<std::u16string> lines;
  for (const std::u16string_view line : SplitTextLines(text)) lines.push_back(std::u16string(line) + u"<br />");
  return JoinLines(lines, bCaretAtColumn0);
}

std::u16string StripTags(std::u16string_view text, bool bCaretAtColumn0) {
  std::vector<std::u16string> lines;
  // Kept outside the line loop so that a tag can run on: the lines "a<b" and "c>d" become "a" and
  // "d". The number of lines does not change.
  bool inTag = false;
  for (const std::u16string_view line : SplitTextLines(text)) {
    std::u16string cleaned;
    std::size_t i = 0;
    while (i < line.size()) {
      // Only the mark that ends the current state is looked for, so a ">" outside a tag is kept as
      // text and a "<" inside one is dropped with the tag.
      const std::size_t mark = line.find(inTag ? u'>' : u'<', i);
      if (!inTag) cleaned.append(line.substr(i, mark == std::u16string_view::npos ? line.size() - i : mark - i));
      if (mark == std::u16string_view::npos) break;
      inTag = !inTag;
      i = mark + 1;
    }
    lines.push_back(std::move(cleaned));
  }
  return JoinLines(lines, bCaretAtColumn0);
}

std::size_t ReflowPieceLength(std::u16string_view text, int budget, const TReflowMeasure& measure) {
  const std::size_t length = text.size();
  // At most one character per pixel fits, so the rest of a long text is never measured.
  const std::size_t looked = std::min(length, static_cast<std::size_t>(std::max(budget, 0)) + 16);
  const int tabSize = std::max(measure.TabSize, 1);
  std::u16string expanded;
  std::vector<std::size_t> columnEnd;  // display column after each character
  expanded.reserve(looked);
  columnEnd.reserve(looked);
  bool hadTab = false;
  for (std::size_t i = 0; i < looked; ++i) {
    if (text[i] == u'\t') {
      hadTab = true;
      // A tab reaches to the next multiple of tabSize, at least one column on: with size 8, a tab
      // after one character adds 7 columns, and after eight characters it adds 8.
      const std::size_t to = (expanded.size() / static_cast<std::size_t>(tabSize) + 1) * static_cast<std::size_t>(tabSize);
      expanded.append(to - expanded.size(), u'h');
    } else {
      expanded.push_back(text[i]);
    }
    columnEnd.push_back(expanded.size());
  }
  const std::size_t fitColumns = static_cast<std::size_t>(std::max(measure.Fit ? measure.Fit(expanded, budget) : 0, 0));
  std::size_t fitChars = fitColumns;
  // Fit counted expanded columns, so they are mapped back to characters by counting those that end
  // within the fit. For "a", tab, "b" at size 8 the ends are 1, 8 and 9: a fit of 8 columns is two
  // characters, a fit of 5 only one.
  if (hadTab) fitChars = static_cast<std::size_t>(std::upper_bound(columnEnd.begin(), columnEnd.end(), fitColumns) - columnEnd.begin());
  // Positions below are 1-based: `fit` is the first character that does not fit.
  const std::size_t fit = fitChars + 1;
  if (fit >= length) return length;
  // As a count, i includes the first character that does not fit, so a break character there still
  // closes the piece. For "aaaa bbbb" with 6 characters fitting, i starts at 7 and moves back to
  // 5, just after the space, giving "aaaa ".
  std::size_t i = fit;
  while (i > 0 && i + 15 > fit && !IsReflowBreak(text[i - 1])) --i;
  while (i > 0 && i < length && IsReflowBlank(text[i])) ++i;
  // A zero here would stop CutReflowPieces from ever finishing, so the whole text is returned
  // instead; for non-empty text the result is at least 1.
  return i == 0 ? length : i;
}

std::u16string NormalizeSpaces(std::u16string_view text) {
  std::u16string result;
  result.reserve(text.size());
  for (const char16_t c : text) {
    // An empty result counts like a preceding space, which drops leading ones. A trailing run
    // still leaves one: "  a   b  " becomes "a b ". U+00A0 and tabs pass through unchanged.
    if (c == u' ' && (result.empty() || result.back() == u' ')) continue;
    result.push_back(c);
  }
  return result;
}

namespace {

/** Cuts `text` into pieces, each line prefix + piece; the budget of the lines after the first may
 *  differ. */
void CutReflowPieces(std::u16string_view text, const std::u16string& firstPrefix, const std::u16string& laterPrefix,
                     int firstBudget, int laterBudget, const TReflowMeasure& measure,
                     std::vector<std::u16string>& lines) {
  bool first = true;
  while (!text.empty()) {
    const std::size_t piece = ReflowPieceLength(text, first ? firstBudget : laterBudget, measure);
    // The prefix is added after measuring, so the budget covers the piece alone.
    lines.push_back((first ? firstPrefix : laterPrefix) + std::u16string(text.substr(0, piece)));
    text.remove_prefix(piece);
    first = false;
  }
}

}  // namespace

std::u16string ReformatBlockText(std::u16string_view text, int indent, int budget, const TReflowMeasure& measure) {
  std::u16string flat;
  flat.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    flat.push_back(c == u'\r' || c == u'\n' || c == u'\t' ? u' ' : c);
  }
  const std::u16string prefix(static_cast<std::size_t>(std::max(indent, 0)), u' ');
  std::vector<std::u16string> lines;
  CutReflowPieces(NormalizeSpaces(flat), prefix, prefix, budget, budget, measure, lines);
  return JoinLines(lines, false);
}

std::u16string ReformatParagraphRows(const std::vector<std::u16string_view>& rows, int indent, int budget,
                                     int tabPixels, bool bIndentFirst, bool bIndentFollowing,
                                     const TReflowMeasure& measure) {
  const auto trimmed = [](std::u16string_view row) {
    while (!row.empty() && (row.back() == u' ' || row.back() == u'\u00A0')) row.remove_suffix(1);
    return row;
  };
  const std::u16string prefix(static_cast<std::size_t>(std::max(indent, 0)), u' ');
  const std::u16string laterPrefix = bIndentFollowing ? u"\t" + prefix : prefix;
  // The tab in front of later lines is not part of the measured piece, so its width is taken off
  // here.
  const int laterBudget = bIndentFollowing ? budget - tabPixels : budget;
  std::vector<std::u16string> lines;
  std::size_t r = 0;
  while (r < rows.size()) {
    if (trimmed(rows[r]).empty()) {
      lines.emplace_back();
      ++r;
      continue;
    }
    std::u16string paragraph;
    // The first row is known not to be blank, so this loop takes at least one row and the outer
    // loop moves on.
    for (; r < rows.size() && !trimmed(rows[r]).empty(); ++r) {
      if (!paragraph.empty()) paragraph.push_back(u' ');
      paragraph += trimmed(rows[r]);
    }
    std::replace(paragraph.begin(), paragraph.end(), u'\t', u' ');
    paragraph = NormalizeSpaces(paragraph);
    // Inserted after tabs were replaced and spaces normalised, or it would be lost; being part of
    // the text, it is measured with the first piece.
    if (bIndentFirst) paragraph.insert(paragraph.begin(), u'\t');
    CutReflowPieces(paragraph, prefix, laterPrefix, budget, laterBudget, measure, lines);
  }
  return JoinLines(lines, false);
}

std::u16string PathAtColumn(std::u16string_view row, int column) {
  if (column < 0 || static_cast<std::size_t>(column) >= row.size()) return {};
  const std::size_t caret = static_cast<std::size_t>(column);
  // Starting one past the caret makes the character under it the first one tested; on a delimiter
  // the name starts after it.
  std::size_t start = caret + 1;
  while (start > 0 && !IsPathDelimiter(row[start - 1])) --start;
  std::size_t dot = row.find(u'.', caret + 1);
  // Covers a caret already in the extension: in "a.txt" at column 3 no dot follows, so the one at
  // 1 is used.
  if (dot == std::u16string_view::npos) dot = row.find(u'.');
  if (dot == std::u16string_view::npos) return {};
  std::size_t end = dot + 1;
  while (end < row.size() && row[end] != u' ' && !IsPathDelimiter(row[end])) ++end;
  // The fallback dot may belong to an earlier name: in "x.y, z" at column 5 the end is 3 and the
  // start 4, so nothing is returned.
  if (end <= start || end - start > kPathAtCursorMaxLength) return {};
  return std::u16string(row.substr(start, end - start));
}

std::u16string RelativeLinkPath(std::u16string_view file, std::u16string_view baseFolder) {
  std::u16string name(file);
  std::replace(name.begin(), name.end(), u'\\', u'/');
  const std::filesystem::path path = std::filesystem::path(name).lexically_normal();
  std::filesystem::path result = path;
  if (!baseFolder.empty() && path.is_absolute()) {
    std::u16string base(baseFolder);
    std::replace(base.begin(), base.end(), u'\\', u'/');
    // Works on the path text alone, without the disk: "/a/b/x.png" against "/a/c" is "../b/x.png".
    // An empty result means no relative path exists, such as between two drives, and the
    // normalised path is kept.
    const std::filesystem::path relative = path.lexically_relative(std::filesystem::path(base).lexically_normal());
    if (!relative.empty()) result = relative;
  }
  return result.generic_u16string();
}

std::u16string HtmlEscaped(std::u16string_view text) {
  std::u16string result;
  result.reserve(text.size());
  // One pass over the source, so the "&" of an entity just written is not escaped again. The
  // single quote is left alone, so attributes need double quotes.
  for (const char16_t c : text) {
    switch (c) {
      case u'&': result += u"&amp;"; break;
      case u'<': result += u"&lt;"; break;
      case u'>': result += u"&gt;"; break;
      case u'"': result += u"&quot;"; break;
      default: result.push_back(c);
    }
  }
  return result;
}

}  // namespace wexo::markup
