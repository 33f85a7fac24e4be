/** @file LostCharacters.cpp */
#include "text/loadsave/LostCharacters.h"

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <emmintrin.h>

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include "platform/Codec.h"
#include "text/linestore/QXMemoStrings.h"

namespace wexo {

namespace {

/** Which UTF-16 code units a code page writes as themselves (not as a substitute), one bit
 *  each; surrogates are left out and checked in pairs. Built once per code page. */
class TEncodableUnits {
public:
  explicit TEncodableUnits(int codePage) : FCodePage(codePage) {
    if (!BuildInOneConversion()) BuildUnitByUnit();
  }
  [[nodiscard]] bool Holds(char16_t c) const noexcept { return ((FBits[c >> 6] >> (c & 63)) & 1) != 0; }
  [[nodiscard]] const std::array<std::uint64_t, 1024>& Bits() const noexcept { return FBits; }
  [[nodiscard]] bool HoldsPair(char16_t high, char16_t low) const {
    const char16_t pair[2] = {high, low};
    std::size_t lost = 0;
    static_cast<void>(platform::encodeText(FCodePage, {pair, 2}, &lost));
    return lost == 0;
  }

private:
  /** Every unit converted in one go; the converter's callback names the ones it cannot write. */
  bool BuildInOneConversion() {
    const char* name = platform::icuConverterName(FCodePage);
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = name != nullptr ? ucnv_open(name, &status) : nullptr;
    if (converter == nullptr || U_FAILURE(status)) {
      if (converter != nullptr) ucnv_close(converter);
      return false;
    }
    // As the writer converts: no fallback mappings.
    ucnv_setFallback(converter, false);
    FBits.fill(~std::uint64_t{0});
    for (char32_t c = 0xD800; c <= 0xDFFF; ++c) FBits[c >> 6] &= ~(std::uint64_t{1} << (c & 63));
    ucnv_setFromUCallBack(converter, &TEncodableUnits::Unwritable, &FBits, nullptr, nullptr, &status);
    std::u16string all;
    all.reserve(0x10000);
    for (char32_t c = 0; c < 0x10000; ++c) {
      if (c < 0xD800 || c > 0xDFFF) all.push_back(static_cast<char16_t>(c));
    }
    std::string bytes(all.size() * static_cast<std::size_t>(UCNV_GET_MAX_BYTES_FOR_STRING(1, ucnv_getMaxCharSize(converter))) + 64, '\0');
    static_cast<void>(ucnv_fromUChars(converter, bytes.data(), static_cast<int32_t>(bytes.size()), all.data(),
                                      static_cast<int32_t>(all.size()), &status));
    ucnv_close(converter);
    return U_SUCCESS(status);
  }
  static void U_CALLCONV Unwritable(const void* context, UConverterFromUnicodeArgs*, const UChar*, int32_t, UChar32 codePoint,
                                    UConverterCallbackReason reason, UErrorCode* error) {
    if (reason != UCNV_UNASSIGNED && reason != UCNV_ILLEGAL && reason != UCNV_IRREGULAR) return;
    auto* bits = static_cast<std::array<std::uint64_t, 1024>*>(const_cast<void*>(context));
    if (codePoint >= 0 && codePoint < 0x10000) (*bits)[static_cast<std::size_t>(codePoint) >> 6] &= ~(std::uint64_t{1} << (codePoint & 63));
    *error = U_ZERO_ERROR;  // nothing written for it; go on with the next
  }
  /** The slow way, should the converter not open here: each unit on its own. */
  void BuildUnitByUnit() {
    FBits.fill(0);
    std::u16string one(1, u'\0');
    for (char32_t c = 0; c < 0x10000; ++c) {
      if (c >= 0xD800 && c <= 0xDFFF) continue;
      one[0] = static_cast<char16_t>(c);
      std::size_t lost = 0;
      static_cast<void>(platform::encodeText(FCodePage, one, &lost));
      if (lost == 0) FBits[c >> 6] |= std::uint64_t{1} << (c & 63);
    }
  }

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

const std::array<std::uint64_t, 1024>& EncodableUnitBits(int codePage) { return encodableUnits(codePage).Bits(); }

namespace {

/** The exact count of one row's lost characters, pairs taken as one; *firstAt receives the
 *  first one's index (when not null and something is lost). */
std::uint64_t lostInRow(const TEncodableUnits& units, std::u16string_view text, std::size_t* firstAt) {
  std::uint64_t lost = 0;
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t c = text[i];
    bool held;
    std::size_t at = i;
    if (c < 0xD800 || c > 0xDFFF) {
      held = units.Holds(c);
    } else if (c <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      held = units.HoldsPair(c, text[i + 1]);  // a pair is one character, placed at its first unit
      ++i;
    } else {
      held = false;  // a lone surrogate
    }
    if (!held && lost++ == 0 && firstAt != nullptr) *firstAt = at;
  }
  return lost;
}

}  // namespace

std::uint64_t CountLostCharacters(const TQXMemoStrings& store, int codePage, TTextPosition* first) {
  if (first != nullptr) *first = {};
  // Whether a character can be written does not depend on its neighbours: one look-up each
  // instead of a conversion of the whole document.
  const TEncodableUnits& units = encodableUnits(codePage);
  bool asciiHeld = true;
  for (char16_t c = 0; c < 0x80; ++c) asciiHeld = asciiHeld && units.Holds(c);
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
      // Without branches first; surrogates (never in the table) and the first loss are then
      // counted exactly.
      std::uint64_t rowLost = 0;
      unsigned surrogates = 0;
      std::size_t i = 0;
      if (asciiHeld) {
        // Source text is mostly ASCII, which the page holds: eight units a step where they are.
        const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
        for (; i + 8 <= text.size(); i += 8) {
          const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
          if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(eight, high), _mm_setzero_si128())) == 0xFFFF) continue;
          for (std::size_t k = i; k < i + 8; ++k) {
            rowLost += units.Holds(text[k]) ? 0 : 1;
            surrogates |= (text[k] & 0xF800) == 0xD800 ? 1U : 0U;
          }
        }
      }
      for (; i < text.size(); ++i) {
        rowLost += units.Holds(text[i]) ? 0 : 1;
        surrogates |= (text[i] & 0xF800) == 0xD800 ? 1U : 0U;
      }
      if (rowLost != 0 && (surrogates != 0 || lost == 0)) {
        std::size_t at = 0;
        rowLost = lostInRow(units, text, &at);
        if (rowLost != 0 && lost == 0 && first != nullptr) *first = {line, lineStart + static_cast<std::int64_t>(at), row};
      }
      lost += rowLost;
    }
    lineStart += static_cast<std::int64_t>(text.size());
  }
  return lost;
}

}  // namespace wexo
