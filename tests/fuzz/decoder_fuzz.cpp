// The streaming decoder: bytes fed in random-sized pieces (empty ones too) give the text and the
// counts of decoding them in one piece; the one-shot converter agrees; bytes that decoded
// without a loss encode back to themselves.
#include <vector>

#include "FuzzSupport.h"
#include "platform/Codec.h"
#include "text/loadsave/TextCodecs.h"

using namespace wexo;

namespace {

// What one decoding yields. Both ways of feeding the decoder fill it, so the results can be
// compared field by field.
struct Decoded {
  std::u16string text;
  std::uint64_t invalid = 0;
  std::uint64_t changed = 0;
  std::optional<unsigned char> odd;
};

Decoded decodeWhole(TTextForm form, int codePage, std::string_view bytes) {
  TTextDecoder decoder(form, codePage);
  Decoded out;
  out.text = decoder.Decode(bytes, true);
  // The call above passed true for the end of input, so the decoder may hold nothing back.
  WEXO_FUZZ_CHECK(decoder.PendingBytes() == 0);
  out.invalid = decoder.InvalidBytes();
  out.changed = decoder.ChangedBytes();
  out.odd = decoder.OddTrailingByte();
  return out;
}

// Feeds one decoder pieces of 0 to `largest` bytes. `largest` must be at least 1: with 0 every
// piece would be empty and the loop would never end on non-empty input.
Decoded decodeInPieces(TTextForm form, int codePage, std::string_view bytes, std::uint32_t seed, std::size_t largest) {
  TTextDecoder decoder(form, codePage);
  fuzz::PieceSizes sizes(seed, largest);
  Decoded out;
  for (;;) {
    const std::size_t take = std::min(bytes.size(), sizes.next());
    // A piece that takes all the remaining bytes is marked last only when a further draw is odd.
    // With 5 bytes left and draws 3 and 4, the pieces are 3 and 2 bytes; if the next draw is even,
    // empty pieces follow until an odd one ends the loop. So the end may arrive with the final
    // bytes or after them.
    const bool last = take == bytes.size() && (sizes.next() & 1) != 0;
    out.text += decoder.Decode(bytes.substr(0, take), last);
    bytes.remove_prefix(take);
    if (last) break;
  }
  WEXO_FUZZ_CHECK(decoder.PendingBytes() == 0);
  out.invalid = decoder.InvalidBytes();
  out.changed = decoder.ChangedBytes();
  out.odd = decoder.OddTrailingByte();
  return out;
}

// Writes each unit as two bytes: U+20AC gives AC 20, or 20 AC when big-endian.
std::string utf16Bytes(std::u16string_view text, bool bigEndian) {
  std::string out;
  for (const char16_t unit : text) {
    const auto low = static_cast<char>(unit & 0xFF);
    const auto high = static_cast<char>(unit >> 8);
    out += bigEndian ? high : low;
    out += bigEndian ? low : high;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::fixProcessSettings();
  fuzz::Input input(data, size);
  const std::span<const int> pages = platform::supportedCodePages();
  const std::uint8_t choice = input.byte();
  // Two bytes form the index, so entries past the 256th can be reached too.
  const std::size_t pageIndex = (std::size_t{input.byte()} << 8 | input.byte()) % pages.size();
  const std::uint32_t seed = input.byte();
  const std::size_t largest = 1 + input.pick(12);
  const std::string_view bytes = input.rest();

  TTextForm form = TTextForm::CodePage;
  int codePage = pages[pageIndex];
  // Half of the choices keep the code page picked from the table; case 3 changes only the form.
  switch (choice % 8) {
    case 0: form = TTextForm::Utf8; codePage = platform::kCodePageUtf8; break;
    case 1: form = TTextForm::Utf16LE; codePage = platform::kCodePageUtf16LE; break;
    case 2: form = TTextForm::Utf16BE; codePage = platform::kCodePageUtf16BE; break;
    case 3: form = TTextForm::BytePerChar; break;
    default: break;  // a code page of the table
  }

  const Decoded whole = decodeWhole(form, codePage, bytes);
  const Decoded pieces = decodeInPieces(form, codePage, bytes, seed, largest);
  WEXO_FUZZ_CHECK(pieces.text == whole.text);
  WEXO_FUZZ_CHECK(pieces.invalid == whole.invalid);
  WEXO_FUZZ_CHECK(pieces.changed == whole.changed);
  WEXO_FUZZ_CHECK(pieces.odd == whole.odd);

  switch (form) {
    case TTextForm::Utf8: {
      // Our fast path and the converter replace the same ill-formed subsequences.
      std::size_t invalid = 0;
      WEXO_FUZZ_CHECK(platform::decodeBytes(platform::kCodePageUtf8, bytes, &invalid) == whole.text);
      WEXO_FUZZ_CHECK(invalid == whole.invalid);
      // A replaced sequence no longer tells which bytes it came from, so only input without
      // invalid bytes must round-trip.
      if (whole.invalid == 0) WEXO_FUZZ_CHECK(platform::encodeText(platform::kCodePageUtf8, whole.text) == bytes);
      break;
    }
    case TTextForm::Utf16LE:
    case TTextForm::Utf16BE: {
      // Each byte pair gives one unit, whatever its value, so any input must be rebuilt exactly.
      // Five bytes give two units, and the fifth comes back through `odd`.
      WEXO_FUZZ_CHECK(whole.text.size() == bytes.size() / 2);
      WEXO_FUZZ_CHECK(whole.odd.has_value() == (bytes.size() % 2 == 1));
      std::string back = utf16Bytes(whole.text, form == TTextForm::Utf16BE);
      if (whole.odd) back += static_cast<char>(*whole.odd);
      WEXO_FUZZ_CHECK(back == bytes);
      break;
    }
    case TTextForm::BytePerChar: {
      WEXO_FUZZ_CHECK(whole.text.size() == bytes.size());
      // The unsigned cast matters: byte E9 must equal U+00E9, not a negative number where char is
      // signed.
      for (std::size_t i = 0; i < bytes.size(); ++i) WEXO_FUZZ_CHECK(whole.text[i] == static_cast<unsigned char>(bytes[i]));
      break;
    }
    case TTextForm::CodePage: {
      std::size_t invalid = 0;
      WEXO_FUZZ_CHECK(platform::decodeBytes(codePage, bytes, &invalid) == whole.text);
      WEXO_FUZZ_CHECK(invalid == whole.invalid);
      // The round trip is required only when both counts are zero.
      if (whole.invalid == 0 && whole.changed == 0) {
        std::size_t unmappable = 0;
        const std::string back = platform::encodeText(codePage, whole.text, &unmappable);
        WEXO_FUZZ_CHECK(unmappable == 0);
        WEXO_FUZZ_CHECK(back == bytes);
      }
      break;
    }
  }
  return 0;
}
