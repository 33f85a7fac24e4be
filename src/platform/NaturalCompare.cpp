/** @file NaturalCompare.cpp */
#include "platform/NaturalCompare.h"

#include <cstddef>
#include <vector>

#include "platform/Collation.h"

namespace wexo::platform {

namespace {

// ASCII digits only; digits of other scripts form no run here.
bool isDigit(char16_t c) noexcept { return c >= u'0' && c <= u'9'; }

}  // namespace

void spelledNumberLengths(std::u16string_view s, std::vector<std::size_t>& lengths) {
  lengths.clear();
  bool zeros = false;
  for (std::size_t i = 0; i < s.size();) {
    if (!isDigit(s[i])) {
      ++i;
      continue;
    }
    std::size_t end = i + 1;
    while (end < s.size() && isDigit(s[end])) ++end;
    // A lone "0" is no padded spelling, hence the length test. "a007b12" gives {3, 2}, while
    // "a7b12" gives nothing.
    zeros = zeros || (s[i] == u'0' && end - i > 1);
    lengths.push_back(end - i);
    i = end;
  }
  if (!zeros) lengths.clear();
}

int naturalCompare(std::u16string_view a, std::u16string_view b) {
  const int c = collateNumeric(a, b);
  if (c != 0) return c < 0 ? -1 : 1;
  // Equal numbers spelled with leading zeros: the shorter spelling first, run by run.
  std::vector<std::size_t> la, lb;
  spelledNumberLengths(a, la);
  spelledNumberLengths(b, lb);
  if (la == lb) return 0;
  // Vectors compare element by element, and an empty one comes first: "a7" {} before "a07" {2}
  // before "a007" {3}.
  return la < lb ? -1 : 1;
}

}  // namespace wexo::platform
