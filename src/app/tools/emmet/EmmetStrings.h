/** @file EmmetStrings.h
 *  Small string helpers of the abbreviation engine and its data files (internal). */
#pragma once

#include <climits>
#include <cstddef>
#include <string>
#include <string_view>

namespace wexo::emmet::detail {

inline constexpr std::u16string_view kCrLf = u"\r\n";
inline constexpr std::size_t npos = std::u16string_view::npos;

[[nodiscard]] constexpr bool IsDigit(char16_t c) noexcept { return c >= u'0' && c <= u'9'; }

/** Without the characters up to U+0020 at both ends (control characters, tabs, blanks). */
[[nodiscard]] inline std::u16string_view TrimBlanks(std::u16string_view s) noexcept {
  std::size_t from = 0;
  std::size_t to = s.size();
  while (from < to && s[from] <= u' ') ++from;
  while (to > from && s[to - 1] <= u' ') --to;
  return s.substr(from, to - from);
}

[[nodiscard]] inline bool EndsWithLineFeed(std::u16string_view s) noexcept { return !s.empty() && s.back() == u'\n'; }

[[nodiscard]] constexpr char16_t AsciiLower(char16_t c) noexcept {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
}

[[nodiscard]] inline std::u16string AsciiLowered(std::u16string_view s) {
  std::u16string result(s);
  for (char16_t& c : result) c = AsciiLower(c);
  return result;
}

[[nodiscard]] inline bool SameAscii(std::u16string_view a, std::u16string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

/** Every `from` replaced by `to`, left to right; returns how many. */
inline std::size_t ReplaceAll(std::u16string& s, std::u16string_view from, std::u16string_view to) {
  if (from.empty() || s.find(from) == std::u16string::npos) return 0;
  std::u16string out;
  out.reserve(s.size());
  std::size_t count = 0;
  std::size_t at = 0;
  for (std::size_t hit = s.find(from); hit != std::u16string::npos; hit = s.find(from, at)) {
    out.append(s, at, hit - at);
    out += to;
    at = hit + from.size();
    ++count;
  }
  out.append(s, at, std::u16string::npos);
  s = std::move(out);
  return count;
}

/** The two-character escapes backslash n and backslash t as CR LF and a tab. */
inline void ReplaceEscapes(std::u16string& s) {
  if (s.find(u'\\') == std::u16string::npos) return;
  ReplaceAll(s, u"\\n", kCrLf);
  ReplaceAll(s, u"\\t", u"\t");
}

/** A run of decimal digits as a number, held at INT_MAX when it is larger. */
[[nodiscard]] inline int SaturatedNumber(std::u16string_view digits) noexcept {
  long long value = 0;
  for (const char16_t c : digits) {
    if (!IsDigit(c)) break;
    value = value * 10 + (c - u'0');
    if (value > INT_MAX) return INT_MAX;
  }
  return static_cast<int>(value);
}

/** An optional sign and decimal digits that fit an int; false for anything else. */
[[nodiscard]] inline bool ParseInteger(std::u16string_view s, int& value) noexcept {
  std::size_t at = 0;
  bool negative = false;
  if (at < s.size() && (s[at] == u'-' || s[at] == u'+')) negative = s[at++] == u'-';
  if (at == s.size()) return false;
  long long result = 0;
  for (; at < s.size(); ++at) {
    if (!IsDigit(s[at])) return false;
    result = result * 10 + (s[at] - u'0');
    if (result > static_cast<long long>(INT_MAX) + 1) return false;
  }
  if (negative) result = -result;
  if (result > INT_MAX || result < INT_MIN) return false;
  value = static_cast<int>(result);
  return true;
}

[[nodiscard]] inline std::u16string NumberText(long long value) {
  const std::string digits = std::to_string(value);
  return {digits.begin(), digits.end()};
}

}  // namespace wexo::emmet::detail
