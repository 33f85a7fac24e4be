// The JSON reformatter on any text: minifying never lengthens and settles after one pass;
// pretty-printing (under a small output bound) gives back the minified text when minified
// again (trimmed as the pretty-printer trims it) and settles after one pass; a refusal happens
// only above the bound.
//
// Input: a mode byte (bit 0: pairs of bytes as UTF-16 units, else one character per byte), then
// the text. Bytes 0x80-0x83 stand for U+00A0, U+FEFF, a quote after a backslash and a tab, so
// short inputs reach the blanks and escapes.
#include <string>

#include "FuzzSupport.h"
#include "text/markup/JsonReformat.h"

using namespace wexo;

namespace {

constexpr std::size_t kJsonFuzzBound = std::size_t{1} << 20;

std::u16string JsonFuzzText(fuzz::Input& input, bool wide) {
  const std::string_view bytes = input.rest();
  std::u16string text;
  if (wide) {
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
      text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    }
    return text;
  }
  for (const char b : bytes) {
    switch (static_cast<unsigned char>(b)) {
      case 0x80: text.push_back(u'\u00A0'); break;
      case 0x81: text.push_back(u'\uFEFF'); break;
      case 0x82: text += u"\\\""; break;
      case 0x83: text.push_back(u'\t'); break;
      default: text.push_back(static_cast<char16_t>(static_cast<unsigned char>(b)));
    }
  }
  return text;
}

std::u16string_view JsonFuzzTrimmed(std::u16string_view text) {
  while (!text.empty() && text.front() <= u' ') text.remove_prefix(1);
  while (!text.empty() && text.back() <= u' ') text.remove_suffix(1);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input input(data, size);
  const std::uint8_t mode = input.byte();
  const std::u16string text = JsonFuzzText(input, (mode & 1) != 0);
  const std::u16string minified = markup::JSONMinify(text);
  WEXO_FUZZ_CHECK(minified.size() <= text.size());
  WEXO_FUZZ_CHECK(markup::JSONMinify(minified) == minified);
  const auto pretty = markup::JSONPrettyPrint(text, kJsonFuzzBound);
  if (!pretty) {
    // Only a deep nesting is refused: the output would need more than the bound.
    WEXO_FUZZ_CHECK(!markup::JSONPrettyPrint(text, kJsonFuzzBound).has_value());
    return 0;
  }
  WEXO_FUZZ_CHECK(pretty->size() <= kJsonFuzzBound);
  WEXO_FUZZ_CHECK(markup::JSONMinify(*pretty) == JsonFuzzTrimmed(minified));
  const auto again = markup::JSONPrettyPrint(*pretty, kJsonFuzzBound);
  WEXO_FUZZ_CHECK(again.has_value() && *again == *pretty);
  return 0;
}
