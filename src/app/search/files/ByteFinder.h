/** @file ByteFinder.h
 *  Finds a byte string in a block of bytes, exactly or with ASCII letters in either case, sixteen
 *  positions a step: only positions whose first and last bytes fit are compared whole. */
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace wexo::search {

class TByteFinder {
public:
  /** `needle` must not be empty. */
  TByteFinder(std::string needle, bool asciiIgnoreCase);

  /** The first position at or after `from` where the needle stands, npos when none. */
  [[nodiscard]] std::size_t Find(std::string_view haystack, std::size_t from) const noexcept;
  [[nodiscard]] const std::string& Needle() const noexcept { return FNeedle; }

private:
  [[nodiscard]] bool SameAt(const char* at) const noexcept;

  std::string FNeedle;  // ASCII letters in lower case when case is ignored
  bool FIgnoreCase = false;
};

}  // namespace wexo::search
