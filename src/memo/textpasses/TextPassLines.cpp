/** @file TextPassLines.cpp
 *  The text passes on one line. */
#include "memo/textpasses/TextPassLines.h"

#include <algorithm>
#include <string>

#include <unicode/uchar.h>

namespace wexo::textpass {

namespace {

// Sizes below 1 count as 1, so the divisions and remainders by the tab size in expand and
// SpacesToTabs cannot divide by zero.
[[nodiscard]] std::size_t tabStop(int tabSize) noexcept { return static_cast<std::size_t>(std::max(tabSize, 1)); }

/** The line with its tabs expanded, into out. */
void expand(std::u16string_view line, std::size_t tab, std::u16string& out) {
  // The output is cleared before the line is read, so line must not be a view into out.
  out.clear();
  for (const char16_t c : line) {
    // The length of out is the current column. With tab 4 and two columns written, 4 - 2 % 4 gives
    // 2 spaces; on a stop the tab fills all 4.
    if (c == u'\t') out.append(tab - out.size() % tab, u' ');
    else out.push_back(c);
  }
}

void appendNumber(std::u16string& out, long long value) {
  const std::string digits = std::to_string(value);
  out.append(digits.begin(), digits.end());
}

[[nodiscard]] bool isSpaceOrNbsp(char16_t c) noexcept { return c == u' ' || c == u'\u00A0'; }

}  // namespace

bool TabsToSpaces(std::u16string_view line, int tabSize, std::u16string& out) {
  if (line.find(u'\t') == std::u16string_view::npos) return false;
  expand(line, tabStop(tabSize), out);
  return true;
}

bool SpacesToTabs(std::u16string_view line, int tabSize, bool leadingOnly, std::u16string& out) {
  const std::size_t tab = tabStop(tabSize);
  std::u16string expanded;
  expand(line, tab, expanded);
  if (expanded.size() < tab) return false;
  std::size_t limit = expanded.size();
  // A line of spaces only makes the search return npos, and the minimum then keeps the whole line
  // as the limit.
  if (leadingOnly) limit = std::min(limit, expanded.find_first_not_of(u' '));
  out.clear();
  bool wroteTab = false;
  std::size_t i = 0;
  while (i < limit) {
    if (expanded[i] == u' ') {
      // The next stop lies strictly after i: with tab 4, column 5 gives 8. Since i counts expanded
      // columns, tabs already written to out do not shift the later stops.
      const std::size_t stop = (i / tab + 1) * tab;
      // A single space before a stop stays a space, so a tab size of 1 never writes a tab.
      if (stop - i >= 2 && stop <= limit &&
          std::all_of(expanded.begin() + static_cast<std::ptrdiff_t>(i), expanded.begin() + static_cast<std::ptrdiff_t>(stop),
                      [](char16_t c) { return c == u' '; })) {
        out.push_back(u'\t');
        wroteTab = true;
        i = stop;
        continue;
      }
    }
    out.push_back(expanded[i++]);
  }
  // The rest comes from the expanded text, so with leadingOnly the tabs behind the leading spaces
  // come out as spaces once a leading tab is written.
  out.append(std::u16string_view(expanded).substr(i));
  // With tab 4, "abc\td" expands to "abc d" and gets no tab, so it counts as unchanged; "\tx" is
  // rebuilt to itself and does too. In both cases out has been filled, so callers may use it only
  // on true.
  return wroteTab && out != line;
}

bool IsTrailingWhiteSpace(char16_t c) noexcept {
  if ((c >= 0x09 && c <= 0x0D) || c == u' ' || c == 0x85 || c == 0xA0) return true;
  // Below U+0100 the list above is complete. Tab and U+0085 have to be listed because their
  // Unicode category is control, not separator.
  if (c < 0x100) return false;
  const auto type = static_cast<UCharCategory>(u_charType(c));
  return type == U_SPACE_SEPARATOR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

std::size_t TrailingWhiteSpaceStart(std::u16string_view line) noexcept {
  std::size_t end = line.size();
  while (end > 0 && IsTrailingWhiteSpace(line[end - 1])) --end;
  return end;
}

bool RemoveZeroWidth(std::u16string_view line, std::u16string& out) {
  if (std::none_of(line.begin(), line.end(), IsZeroWidth)) return false;
  out.clear();
  std::copy_if(line.begin(), line.end(), std::back_inserter(out), [](char16_t c) { return !IsZeroWidth(c); });
  return true;
}

bool RemoveCharacter(std::u16string_view line, char16_t c, std::u16string& out) {
  if (line.find(c) == std::u16string_view::npos) return false;
  out.clear();
  std::copy_if(line.begin(), line.end(), std::back_inserter(out), [c](char16_t x) { return x != c; });
  return true;
}

// Adds to counts without clearing them, so one array can total many lines. The indexes must keep
// the order of kNames in ZeroWidthReport.
void CountZeroWidth(std::u16string_view line, TZeroWidthCounts& counts) noexcept {
  for (const char16_t c : line) {
    switch (c) {
      case u'\u200B': ++counts[0]; break;
      case u'\u200C': ++counts[1]; break;
      case u'\u200D': ++counts[2]; break;
      case u'\uFEFF': ++counts[3]; break;
      default: break;
    }
  }
}

std::u16string ZeroWidthReport(const TZeroWidthCounts& counts) {
  static constexpr std::u16string_view kNames[] = {u" * [#8203]", u" * [#8204]", u" * [#8205]", u" * [#65279]"};
  std::u16string report;
  for (std::size_t k = 0; k < counts.size(); ++k) {
    if (counts[k] == 0) continue;
    appendNumber(report, static_cast<long long>(counts[k]));
    report += kNames[k];
    report += u"\r\n";
  }
  return report;
}

bool ParseCharacterCode(std::u16string_view text, char16_t& c) noexcept {
  while (!text.empty() && (text.front() == u' ' || text.front() == u'\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == u' ' || text.back() == u'\t')) text.remove_suffix(1);
  if (!text.empty() && text.front() == u'+') text.remove_prefix(1);
  // Five digits keep value at 99999 at most, so it cannot overflow. Leading zeros count towards
  // the five, and a lone "+" is empty by now and fails.
  if (text.empty() || text.size() > 5) return false;
  long value = 0;
  for (const char16_t d : text) {
    if (d < u'0' || d > u'9') return false;
    value = value * 10 + (d - u'0');
  }
  if (value > 0xFFFF) return false;
  c = static_cast<char16_t>(value);
  return true;
}

// Only the first run of digits counts: "v1.2" gives "v", 1 and ".2". Without digits the whole text
// becomes the prefix, so the number lands behind it.
TNumberTemplate ParseNumberTemplate(std::u16string_view start) {
  TNumberTemplate result;
  const auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
  const auto digit = std::find_if(start.begin(), start.end(), isDigit);
  const auto afterDigits = std::find_if_not(digit, start.end(), isDigit);
  result.Prefix.assign(start.begin(), digit);
  for (auto it = digit; it != afterDigits; ++it) {
    // A number too long for the counter keeps its largest value.
    if (result.First > (999'999'999'999'999'999LL - 9) / 10) break;
    result.First = result.First * 10 + (*it - u'0');
  }
  result.Suffix.assign(afterDigits, start.end());
  return result;
}

void InsertIntoLine(std::u16string_view line, const TInsertTextSettings& settings, const TNumberTemplate& numbers,
                    long long number, std::u16string& out) {
  // Trimming comes first, so the insertion column is found on the trimmed line. Tabs are not
  // trimmed, so NonBlankStart may still have some to step over.
  if (settings.TrimStart) {
    while (!line.empty() && isSpaceOrNbsp(line.front())) line.remove_prefix(1);
  }
  if (settings.TrimEnd) {
    while (!line.empty() && isSpaceOrNbsp(line.back())) line.remove_suffix(1);
  }
  std::u16string insert;
  if (settings.Increment > 0) {
    insert = numbers.Prefix;
    appendNumber(insert, number);
    insert += numbers.Suffix;
  } else {
    insert = settings.Start;
  }
  std::size_t at = 0;
  if (settings.NonBlankStart) {
    // The scan stops at the line's last character.
    while (at + 1 < line.size() && (line[at] == u' ' || line[at] == u'\t')) ++at;
  }
  out.assign(line.substr(0, at));
  out += insert;
  out.append(line.substr(at));
  // End is left out while numbering.
  if (settings.Increment <= 0 && !settings.End.empty()) out += settings.End;
}

std::u16string AlignRow(std::u16string_view row, TAlign align, int left, int right) {
  std::u16string out;
  if (align == TAlign::Left) {
    while (!row.empty() && isSpaceOrNbsp(row.front())) row.remove_prefix(1);
    out.assign(static_cast<std::size_t>(std::max(left, 0)), u' ');
    out.append(row);
    return out;
  }
  while (!row.empty() && row.front() <= u' ') row.remove_prefix(1);
  while (!row.empty() && row.back() <= u' ') row.remove_suffix(1);
  const long long length = static_cast<long long>(row.size());
  // With right 80 and 10 characters, centring gives 35 spaces and right alignment 70. The length
  // is signed so that a row wider than right goes negative and is clamped to no indent below.
  const long long spaces = align == TAlign::Center ? (right - length) / 2 : right - length;
  out.assign(static_cast<std::size_t>(std::max(spaces, 0LL)), u' ');
  out.append(row);
  return out;
}

}  // namespace wexo::textpass
