/** @file NaturalCompare.cpp */
#include "platform/NaturalCompare.h"

#include <cstddef>

#include "platform/Collation.h"

namespace wexo::platform {

namespace {

bool isDigit(char16_t c) noexcept { return c >= u'0' && c <= u'9'; }

/** The run of digits or of other characters that starts at `pos`. */
std::u16string_view runAt(std::u16string_view s, std::size_t pos) noexcept {
  const bool digits = isDigit(s[pos]);
  std::size_t end = pos + 1;
  while (end < s.size() && isDigit(s[end]) == digits) ++end;
  return s.substr(pos, end - pos);
}

int compareNumbers(std::u16string_view a, std::u16string_view b) noexcept {
  while (a.size() > 1 && a.front() == u'0') a.remove_prefix(1);
  while (b.size() > 1 && b.front() == u'0') b.remove_prefix(1);
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  const int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

int naturalCompare(std::u16string_view a, std::u16string_view b) {
  std::size_t i = 0;
  std::size_t j = 0;
  int tieBreak = 0;  // equal numbers with different leading zeros: the shorter spelling first
  while (i < a.size() && j < b.size()) {
    const std::u16string_view ra = runAt(a, i);
    const std::u16string_view rb = runAt(b, j);
    const bool da = isDigit(ra.front());
    const bool db = isDigit(rb.front());
    int c = 0;
    if (da && db) {
      c = compareNumbers(ra, rb);
      if (c == 0 && tieBreak == 0 && ra.size() != rb.size()) tieBreak = ra.size() < rb.size() ? -1 : 1;
    } else if (da != db) {
      c = da ? -1 : 1;
    } else {
      c = collateIgnoreCase(ra, rb);
    }
    if (c != 0) return c < 0 ? -1 : 1;
    i += ra.size();
    j += rb.size();
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return tieBreak;
}

}  // namespace wexo::platform
