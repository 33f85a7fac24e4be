// The RTF reader on any text: it ends (no recursion, whatever the nesting), the same text
// converts alike twice, an error always carries its text, and the HTML is well nested: every
// element written is closed in order, text never holds a bare "<" or ">", and a fragment has no
// body while a whole document's body encloses everything.
//
// Input: a mode byte (bit 0: fragment, bit 1: pairs of bytes as UTF-16 units), then the RTF.
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "text/markup/RtfToHtml.h"

using namespace wexo;

namespace {

std::u16string RtfFuzzText(fuzz::Input& input, bool wide) {
  const std::string_view bytes = input.rest();
  if (!wide) return markup::RtfBytesToText(bytes);
  std::u16string text;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  }
  return text;
}

/** Checks that the markup nests and that no text character is an unescaped bracket. */
void CheckWellNested(std::u16string_view html, bool fragment) {
  std::vector<std::u16string> open;
  bool sawBody = false;
  std::size_t i = 0;
  while (i < html.size()) {
    const char16_t c = html[i];
    WEXO_FUZZ_CHECK(c != u'>');
    if (c != u'<') {
      ++i;
      continue;
    }
    const std::size_t end = html.find(u'>', i);
    WEXO_FUZZ_CHECK(end != std::u16string_view::npos);
    std::u16string_view tag = html.substr(i + 1, end - i - 1);
    i = end + 1;
    if (tag == u"br /") continue;
    if (tag.starts_with(u'/')) {
      WEXO_FUZZ_CHECK(!open.empty() && open.back() == tag.substr(1));
      open.pop_back();
      continue;
    }
    const std::u16string name(tag.substr(0, tag.find(u' ')));
    WEXO_FUZZ_CHECK(name == u"b" || name == u"i" || name == u"u" || name == u"p" || name == u"font" || name == u"body");
    if (name == u"body") {
      WEXO_FUZZ_CHECK(!fragment && !sawBody && open.empty() && i == 6);
      sawBody = true;
    }
    open.push_back(name);
  }
  WEXO_FUZZ_CHECK(open.empty());
  if (sawBody) WEXO_FUZZ_CHECK(html.ends_with(u"</body>\r\n"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input input(data, size);
  const std::uint8_t mode = input.byte();
  const bool fragment = (mode & 1) != 0;
  const std::u16string rtf = RtfFuzzText(input, (mode & 2) != 0);
  const markup::TRtfResult result = markup::RTFToHTML(rtf, fragment);
  WEXO_FUZZ_CHECK((result.Error == markup::TRtfError::None) == result.Message.empty());
  if (rtf.find(u'{') == std::u16string::npos) WEXO_FUZZ_CHECK(result.Html.empty());
  CheckWellNested(result.Html, fragment);
  const markup::TRtfResult again = markup::RTFToHTML(rtf, fragment);
  WEXO_FUZZ_CHECK(again.Html == result.Html && again.Error == result.Error);
  return 0;
}
