// The snippet clip texts on any text: an expansion or a snippet converts, its fields come out with
// places inside the plain text and numbers within the stops counted, a text without field syntax
// passes through unchanged, previews never grow, the abbreviation before a caret is a piece of the
// row that ends at the caret, edit points lie inside the rows, and the same input gives the same
// results twice.
//
// Input: a mode byte, a layout byte (multi-caret stops, tabs as spaces, tab size), a base column,
// a caret, then the text. Printable ASCII stands for itself; the other bytes stand for the pieces
// of field syntax and for characters that are blanks or halves of surrogate pairs, so that short
// inputs reach deep.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "memo/clips/QXClipText.h"

using namespace wexo;
using namespace wexo::clips;

namespace {

constexpr std::array<std::u16string_view, 24> kClipPieces = {
    u"${", u"}", u"${1:", u"${2|a,b|}", u"$0", u"$1", u"{#", u"{#1 x}", u"|", u"\r\n", u"\n", u"\r",
    u"\t", u"\u00A0", u"\u3000", u"\uFEFF", u"\xD83D", u"\xDE00", u"<a href=\"\">", u"></", u"=\"\"",
    u"${999999:z}", u"{#12", u"(li>a)*3"};

std::u16string ClipText(std::string_view bytes) {
  std::u16string text;
  for (const char b : bytes) {
    const auto c = static_cast<unsigned char>(b);
    if (c >= 0x20 && c < 0x7F) text.push_back(static_cast<char16_t>(c));
    else text += kClipPieces[c % kClipPieces.size()];
  }
  return text;
}

/** The rows of plain clip text: split at LF, a CR before it dropped (as the field columns count). */
std::vector<std::u16string_view> PlainRows(std::u16string_view text) {
  std::vector<std::u16string_view> rows;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(u'\n', start);
    std::u16string_view row = text.substr(start, at == std::u16string_view::npos ? std::u16string_view::npos : at - start);
    if (!row.empty() && row.back() == u'\r') row.remove_suffix(1);
    rows.push_back(row);
    if (at == std::u16string_view::npos) return rows;
    start = at + 1;
  }
}

/** Fields that lie inside the plain text's rows, with numbers no greater than `highest` (< 0: any). */
void CheckFields(const TPlainClip& plain, int highest) {
  const std::vector<std::u16string_view> rows = PlainRows(plain.Text);
  for (const TClipField& field : plain.Fields) {
    WEXO_FUZZ_CHECK(field.Line >= 0 && field.Line < static_cast<int>(rows.size()));
    WEXO_FUZZ_CHECK(field.Column >= 0 && field.Length >= 0 && field.Number >= 0);
    // A CR alone does not start a row but counts no column either.
    const std::u16string_view row = rows[static_cast<std::size_t>(field.Line)];
    const auto crs = static_cast<int>(std::count(row.begin(), row.end(), u'\r'));
    WEXO_FUZZ_CHECK(field.Column + field.Length <= static_cast<int>(row.size()) - crs);
    if (highest >= 0) WEXO_FUZZ_CHECK(field.Number <= highest);
  }
}

bool HasFieldSyntax(std::u16string_view text) {
  return text.find(u'|') != std::u16string_view::npos || text.find(u'$') != std::u16string_view::npos ||
         text.find(u"{#") != std::u16string_view::npos;
}

std::size_t LineCount(std::u16string_view text) {
  std::size_t n = 1;
  for (std::size_t at = text.find(u"\r\n"); at != std::u16string_view::npos; at = text.find(u"\r\n", at + 2)) ++n;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input input(data, size);
  const std::uint8_t mode = input.byte();
  const std::uint8_t layoutByte = input.byte();
  const TClipLayout layout{input.byte() % 64, (layoutByte & 2) != 0, 1 + ((layoutByte >> 2) & 15)};
  const bool multi = (layoutByte & 1) != 0;
  const int caretByte = input.byte();
  const std::u16string text = ClipText(input.rest());
  fuzz::show("clip", text);
  const std::size_t lines = LineCount(text);
  // Each unit may become a field marker of at most "{#" + 6 digits + "}" or a tab's spaces; each
  // line after the first takes the base column's indentation.
  const std::size_t bound = text.size() * static_cast<std::size_t>(std::max(12, layout.TabSize + 1)) +
                            lines * static_cast<std::size_t>(layout.BaseColumn + layout.TabSize) + 16;

  switch (mode % 4) {
    case 0: {
      const TClipText clip = ConvertExpansion(text, multi, layout);
      WEXO_FUZZ_CHECK(clip.Tabs >= 0);
      WEXO_FUZZ_CHECK(clip.Text.size() <= bound);
      const TPlainClip plain = ParseClipFields(clip.Text);
      // A "{#n}" the text held already is a field of its own number.
      const bool ownFields = text.find(u"{#") != std::u16string::npos;
      CheckFields(plain, multi || ownFields ? -1 : clip.Tabs);
      const TClipText again = ConvertExpansion(text, multi, layout);
      WEXO_FUZZ_CHECK(again.Text == clip.Text && again.Tabs == clip.Tabs);
      // Without field syntax, tabs or an indentation, the text goes in as it stands.
      if (!HasFieldSyntax(text) && !layout.TabAsSpaces && layout.BaseColumn == 0) {
        WEXO_FUZZ_CHECK(plain.Text == text && plain.Fields.empty());
      }
      break;
    }
    case 1: {
      const TClipText clip = ConvertSnippet(text, layout);
      WEXO_FUZZ_CHECK(clip.Tabs >= 1);
      WEXO_FUZZ_CHECK(clip.Text.size() <= bound);
      CheckFields(ParseClipFields(clip.Text), text.find(u"{#") != std::u16string::npos ? -1 : clip.Tabs);
      WEXO_FUZZ_CHECK(ConvertSnippet(text, layout).Text == clip.Text);
      break;
    }
    case 2: {
      // Previews and parsed clips only take away.
      const std::u16string preview = WithoutFields(text);
      WEXO_FUZZ_CHECK(preview.size() <= text.size());
      const TPlainClip plain = ParseClipFields(text);
      WEXO_FUZZ_CHECK(plain.Text.size() <= text.size());
      CheckFields(plain, -1);
      WEXO_FUZZ_CHECK(ParseClipFields(text).Fields == plain.Fields);
      break;
    }
    default: {
      // The text is a row: the abbreviation before a caret (which may lie beyond its end) and the
      // edit points around it.
      const int caret = static_cast<int>(text.size()) == 0 ? caretByte % 4 : caretByte % (static_cast<int>(text.size()) + 4);
      const TAbbreviationAt found = ExtractAbbreviation(text, caret);
      if (!found.Text.empty()) {
        const int end = std::min<int>(caret, static_cast<int>(text.size()));
        WEXO_FUZZ_CHECK(found.Start >= 0 && found.Start < end);
        WEXO_FUZZ_CHECK(std::u16string_view(text).substr(static_cast<std::size_t>(found.Start),
                                                          static_cast<std::size_t>(end - found.Start)) == found.Text);
        WEXO_FUZZ_CHECK(found.Text.front() != u' ' && found.Text.front() != 0xA0);
      }
      const std::vector<std::u16string_view> rows = PlainRows(text);
      const auto rowAt = [&rows](int r) { return rows[static_cast<std::size_t>(r)]; };
      const int y = caretByte % static_cast<int>(rows.size());
      for (const bool forward : {true, false}) {
        TEditPoint point;
        if (!FindEditPoint(rowAt, static_cast<int>(rows.size()), caret, y, forward, point)) continue;
        WEXO_FUZZ_CHECK(point.Y >= 0 && point.Y < static_cast<int>(rows.size()));
        WEXO_FUZZ_CHECK(point.X >= 0 && point.X <= static_cast<int>(rows[static_cast<std::size_t>(point.Y)].size()));
        WEXO_FUZZ_CHECK(forward ? point.Y >= y : point.Y <= y);
      }
      break;
    }
  }
  return 0;
}
