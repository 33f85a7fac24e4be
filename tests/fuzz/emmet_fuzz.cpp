// The abbreviation engine on any abbreviation, selection and options: no crash or hang, no
// result beyond the character cap, an expansion abandoned at a cap gives nothing, the same input
// with the same seed expands alike twice (nothing leaks from one expansion into the next), and
// clip texts resolve without growing beyond what their variables can add.
//
// Input: a mode byte (syntax, validation list, or a clip text), an options byte, a wrap width,
// a selection length, the selection, then the abbreviation. Printable ASCII stands for itself;
// the other bytes stand for pieces of the grammar, so that short inputs reach deep.
#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "app/tools/emmet/Emmet.h"
#include "app/tools/emmet/EmmetData.h"

using namespace wexo;
using namespace wexo::emmet;

namespace {

constexpr std::string_view kSnippets = R"([html]
type=xml
filters=html
[xml]
type=xml
filters=xml
[xsl]
type=xml
extends=html
[css]
type=css
[md]
type=md
[elementmap]
ul=li
table=tr
tr=td
[abbreviations-html]
a=<a href="|">
img=<img src="|" alt="|" />
bq=blockquote
two=ul>li*2
self=self
x=y
y=x
lst=ul>(li>a)*3
[snippets-html]
f=<i>${1:one} ${2:two} ${1}</i>
bad=${x:y}${99999999999:z}
doc=<!DOCTYPE html>\n<html>\n\t|\n</html>
[abbreviations-xsl]
tm=<xsl:template match="|">
[snippets-css]
bdrs=border-radius:|;
m=margin:|;
c=a:b:c
[snippets-md]
h=# @l3
l=[|](|)
)";

constexpr std::array<std::u16string_view, 34> kPieces = {
    u"div",  u"li",      u"ul>",   u"lorem", u"*3",     u"*1000", u"(",      u")*2",
    u"\\n",  u"\\t",     u"${1:x}", u"@-",   u"$$",     u"[a=b]", u"{text}", u"^",
    u"span", u"#id",     u".cls",  u"|e",    u"|c",     u"|s",    u"|t",     u"|w10",
    u"a",    u"img",     u"x",     u"f",     u"lst",    u"-",     u"@l",     u"@lorem5",
    // The clip texts' line-break and tab markers.
    u"\u00C2\u00A0\u00C2\u00BB\u00C2\u00A0", u"\u00C2\u00A6"};

std::u16string Decode(std::string_view bytes) {
  std::u16string text;
  for (const char b : bytes) {
    const auto c = static_cast<unsigned char>(b);
    if (c >= 0x20 && c < 0x7F) text += static_cast<char16_t>(c);
    else text += kPieces[c % kPieces.size()];
  }
  return text;
}

TEmmet& Engine(bool validating) {
  static std::unique_ptr<TEmmet> engines[2];
  std::unique_ptr<TEmmet>& engine = engines[validating ? 1 : 0];
  if (!engine) {
    const std::string folder = fuzz::scratchFolder();
    const std::string snippets = folder + "/Snippets.ini";
    if (FILE* f = std::fopen(snippets.c_str(), "wb")) {
      std::fwrite(kSnippets.data(), 1, kSnippets.size(), f);
      std::fclose(f);
    }
    engine = std::make_unique<TEmmet>(snippets, folder + "/no-lorem.txt");
    // Small bounds, so that short inputs reach them and each run stays quick.
    engine->SetBounds({2000, 100'000, 500, 64});
    if (validating) engine->AddHTMLTagListForValidation({u"div", u"li", u"ul", u"a", u"span", u"p", u"img"});
  }
  return *engine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::fixProcessSettings();
  fuzz::Input input(data, size);
  const std::uint8_t mode = input.byte();
  const std::uint8_t switches = input.byte();
  const int width = static_cast<int>(input.byte()) - 16;
  const std::u16string selection = Decode(input.take(input.pick(48)));

  if ((mode & 7) == 7) {
    // A clip text: decoded and resolved with the selection.
    const std::u16string raw = Decode(input.rest());
    fuzz::show("clip", raw);
    int tabs = -1;
    const std::u16string resolved = ResolveClipText(raw, selection, tabs);
    WEXO_FUZZ_CHECK(tabs >= 0);
    // Each variable stands for at most its value, the selection or a field with its text.
    WEXO_FUZZ_CHECK(resolved.size() <= (raw.size() + 16) * (raw.size() + selection.size() + 16));
    return 0;
  }

  static constexpr std::array<std::u16string_view, 7> kSyntaxes = {u"html", u"xml", u"xsl", u"xslt", u"css", u"md", u"none"};
  const std::u16string_view syntax = kSyntaxes[(mode >> 3) % kSyntaxes.size()];
  TExpandOptions options;
  options.AddSlashToEmptyTags = (switches & 1) != 0;
  options.AlwaysAddNewLine = (switches & 2) != 0;
  options.AlwaysReturnIndexedTabStops = (switches & 4) != 0;
  options.CommentTags = (switches & 8) != 0;
  options.IndentChilds = (switches & 16) != 0;
  options.SingleLine = (switches & 32) != 0;
  options.TrimLineMarkers = (switches & 64) != 0;
  options.Wordwrap = (switches & 128) != 0;
  options.WordwrapAt = width;
  options.TabSize = 1 + (mode & 3);
  const std::u16string abbreviation = Decode(input.rest());
  fuzz::show("abbreviation", abbreviation);

  TEmmet& engine = Engine((mode & 4) != 0);
  std::u16string results[2];
  TEmmetLimit limits[2] = {};
  for (int round = 0; round < 2; ++round) {
    engine.SetRandomSeed(3);
    std::u16string section;
    bool multi = false;
    results[round] = engine.ExpandAbbreviation(abbreviation, syntax, selection, section, multi, options);
    limits[round] = engine.LimitReached();
    WEXO_FUZZ_CHECK(results[round].size() <= engine.Bounds().Characters);
    const bool abandoned = limits[round] == TEmmetLimit::Elements || limits[round] == TEmmetLimit::Characters ||
                           limits[round] == TEmmetLimit::Depth;
    WEXO_FUZZ_CHECK(!abandoned || results[round].empty());
    WEXO_FUZZ_CHECK(!multi || syntax == u"css");
  }
  fuzz::show("result", results[0]);
  WEXO_FUZZ_CHECK(results[0] == results[1]);
  WEXO_FUZZ_CHECK(limits[0] == limits[1]);
  return 0;
}
