/** @file LostCharacters.cpp */
#include "text/loadsave/LostCharacters.h"

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/Codec.h"
#include "text/linestore/QXMemoStrings.h"

namespace wexo {

namespace {

/** Which UTF-16 code units a code page writes as themselves (not as a substitute), one bit
 *  each; surrogates are left out and checked in pairs. Built once per code page. */
class TEncodableUnits {
public:
  explicit TEncodableUnits(int codePage) : FCodePage(codePage) {
    std::u16string one(1, u'\0');
    for (char32_t c = 0; c < 0x10000; ++c) {
      if (c >= 0xD800 && c <= 0xDFFF) continue;
      one[0] = static_cast<char16_t>(c);
      std::size_t lost = 0;
      static_cast<void>(platform::encodeText(codePage, one, &lost));
      if (lost == 0) FBits[c >> 6] |= std::uint64_t{1} << (c & 63);
    }
  }
  [[nodiscard]] bool Holds(char16_t c) const noexcept { return ((FBits[c >> 6] >> (c & 63)) & 1) != 0; }
  [[nodiscard]] bool HoldsPair(char16_t high, char16_t low) const {
    const char16_t pair[2] = {high, low};
    std::size_t lost = 0;
    static_cast<void>(platform::encodeText(FCodePage, {pair, 2}, &lost));
    return lost == 0;
  }

private:
  int FCodePage;
  std::array<std::uint64_t, 1024> FBits{};
};

const TEncodableUnits& encodableUnits(int codePage) {
  static std::mutex lock;
  static std::map<int, std::unique_ptr<TEncodableUnits>> tables;
  const std::lock_guard guard(lock);
  std::unique_ptr<TEncodableUnits>& table = tables[codePage];
  if (!table) table = std::make_unique<TEncodableUnits>(codePage);
  return *table;
}

}  // namespace

std::uint64_t CountLostCharacters(const TQXMemoStrings& store, int codePage, TTextPosition* first) {
  if (first != nullptr) *first = {};
  // Whether a character can be written does not depend on its neighbours: one look-up each
  // instead of a conversion of the whole document.
  const TEncodableUnits& units = encodableUnits(codePage);
  std::uint64_t lost = 0;
  std::int64_t line = -1;
  std::int64_t lineStart = 0;  // the row's first column within its logical line
  for (int row = 0; row < store.Count(); ++row) {
    const TAttribute& attribute = store.GetLineAttribute(row);
    const std::u16string_view text = store.GetLineView(row);
    if (row == 0 || !attribute.Wrapped()) {
      ++line;
      lineStart = 0;
    }
    if (attribute.Enabled) {
      for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c < 0xD800 || c > 0xDFFF) {
          if (units.Holds(c)) continue;
        } else if (c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
          // A pair is one character, placed at its first unit.
          const bool held = units.HoldsPair(c, text[i + 1]);
          if (!held && lost++ == 0 && first != nullptr) *first = {line, lineStart + static_cast<std::int64_t>(i), row};
          ++i;
          continue;
        }
        if (lost++ == 0 && first != nullptr) *first = {line, lineStart + static_cast<std::int64_t>(i), row};
      }
    }
    lineStart += static_cast<std::int64_t>(text.size());
  }
  return lost;
}

}  // namespace wexo
