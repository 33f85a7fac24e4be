// The visible-character views: control glyphs, break markers, the 1252 view, the code-page view
// and the OEM (437) view.
#include "text/strings/QXUniUtils.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Codec.h"

using namespace wexo;

namespace {

// The control glyphs, U+0000 .. U+001F.
const std::u16string kGlyphs =
    u"\u25AB\u263A\u263B\u2665\u2666\u2663\u2660\u25CF\u25D8\u25CB\u25D9\u2642\u2640\u266A\u266B\u263C"
    u"\u25BA\u25C4\u2195\u203C\u00B6\u00A7\u2584\u21A8\u2191\u2193\u25A0\u2190\u221F\u2194\u25B2\u25BC";

std::u16string range(char16_t first, char16_t last) {
  std::u16string s;
  for (char32_t c = first; c <= last; ++c) s.push_back(static_cast<char16_t>(c));
  return s;
}

/** What a code page makes of one byte on its own; 0 when it makes no single character. */
char16_t decodeByte(int codePage, unsigned char byte) {
  std::size_t invalid = 0;
  const std::u16string text = platform::decodeBytes(codePage, std::string(1, static_cast<char>(byte)), &invalid);
  return text.size() == 1 && invalid == 0 ? text[0] : char16_t{0};
}

/** Restores the platform's code pages after a test that sets them. */
class CodePages : public testing::Test {
protected:
  void SetUp() override {
    FAnsi = platform::ansiCodePage();
    FOem = platform::oemCodePage();
  }
  void TearDown() override {
    platform::setAnsiCodePage(FAnsi);
    platform::setOemCodePage(FOem);
  }
  int FAnsi = 0;
  int FOem = 0;
};

TEST(QXUniUtilsVisible, ControlGlyphsAndTheirDottedVariant) {
  ASSERT_EQ(kGlyphs.size(), 32u);
  // ShowControlChars shows U+001A as a dot at every code page, U+0000 as a dot only at the
  // system code page (0).
  std::u16string codePageView = kGlyphs;
  codePageView[0x1A] = u'.';
  for (const int codePage : {1252, 1251, 437, 932, 65001}) {
    std::u16string s = range(0x00, 0x1F);
    ShowControlChars(s, false, codePage);
    EXPECT_EQ(s, codePageView) << codePage;
  }
  std::u16string dotted = codePageView;
  dotted[0x00] = u'.';
  std::u16string s = range(0x00, 0x1F);
  ShowControlChars(s, false, 0);
  EXPECT_EQ(s, dotted);

  s = range(0x00, 0x1F);
  ShowWhitespace(s, false, true, false);
  EXPECT_EQ(s, kGlyphs);
  // Without the OEM view the tab stays a tab; every other control still shows its glyph.
  s = range(0x00, 0x1F);
  ShowWhitespace(s, false, false, false);
  std::u16string withTab = kGlyphs;
  withTab[0x09] = u'\t';
  EXPECT_EQ(s, withTab);
}

TEST(QXUniUtilsVisible, BreakMarkers) {
  std::u16string s = u"a\nb\rc\fd\te\x0B";
  ShowControlChars(s, true, 1252);
  EXPECT_EQ(s, u"a\u00ACb\u00A4c\u00B6d\u25CBe\u2642");
  s = u"a\nb\rc\fd\te\x0B";
  ShowControlChars(s, false, 1252);
  EXPECT_EQ(s, u"a\u25D9b\u266Ac\u2640d\u25CBe\u2642");

  s = u"a\nb\rc\fd\te\x0B";
  ShowControlCharsAnsi(s, true);
  EXPECT_EQ(s, u"a\u00ACb\u00A4c\u00B6d\u25CBe.");
  s = u"a\nb\rc\fd\te\x0B";
  ShowControlCharsAnsi(s, false);
  EXPECT_EQ(s, u"a.b.c.d.e.");
}

TEST(QXUniUtilsVisible, AnsiViewShowsWindows1252) {
  std::u16string s = range(0x7F, 0x9F);
  ShowControlCharsAnsi(s, false);
  ASSERT_EQ(s.size(), 0x21u);
  EXPECT_EQ(s[0], u'.');  // U+007F
  for (unsigned byte = 0x80; byte <= 0x9F; ++byte) {
    SCOPED_TRACE(byte);
    const bool undefined = byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
    const char16_t expected = undefined ? u'.' : decodeByte(1252, static_cast<unsigned char>(byte));
    ASSERT_NE(expected, 0);
    EXPECT_EQ(s[byte - 0x7F], expected);
  }
  s = range(0x00, 0x1F) + u"\u00A0\u00E9\u00FF\u0100\u20AC";
  ShowControlCharsAnsi(s, false);
  EXPECT_EQ(s, std::u16string(32, u'.') + u"\u00A0\u00E9\u00FF\u0100\u20AC");
}

TEST_F(CodePages, CodePageViewDecodesEachByte) {
  for (const int codePage : {1250, 1251, 1252, 1253, 437, 850, 866}) {
    SCOPED_TRACE(codePage);
    std::u16string s = range(0x7F, 0xFF);
    ShowControlChars(s, false, codePage);
    for (unsigned byte = 0x7F; byte <= 0xFF; ++byte) {
      const char16_t decoded = decodeByte(codePage, static_cast<unsigned char>(byte));
      EXPECT_EQ(s[byte - 0x7F], decoded != 0 ? decoded : static_cast<char16_t>(byte)) << byte;
    }
  }
  std::u16string s = u"\u00C0\u00FF\u0100\u0416";
  ShowControlChars(s, false, 1251);
  EXPECT_EQ(s, u"\u0410\u044F\u0100\u0416");  // above U+00FF nothing changes

  // 0 is the system ANSI code page, 1 the OEM code page.
  platform::setAnsiCodePage(1251);
  platform::setOemCodePage(437);
  s = u"\u00C0";
  ShowControlChars(s, false, 0);
  EXPECT_EQ(s, u"\u0410");
  s = u"\u00E9";
  ShowControlChars(s, false, 1);
  EXPECT_EQ(s, u"\u0398");
}

TEST(QXUniUtilsVisible, MultiByteCodePageNeverShiftsTheTable) {
  // In 932 the byte 82 leads a two-byte character: alone it is no character and stays as it is;
  // the half-width katakana byte B1 after it keeps its own meaning.
  std::u16string s = u"\u0082\u00B1";
  ShowControlChars(s, false, 932);
  EXPECT_EQ(s, u"\u0082\uFF71");
}

TEST(QXUniUtilsVisible, UnknownCodePageLeavesTheUpperHalf) {
  std::u16string s = u"\u0001\u0080\u00E9";
  EXPECT_NO_THROW(ShowControlChars(s, false, 12345));
  EXPECT_EQ(s, u"\u263A\u0080\u00E9");
}

TEST(QXUniUtilsVisible, WhitespaceView) {
  std::u16string s = u"a b\u00A0c\td";
  ShowWhitespace(s, true, false, true);
  EXPECT_EQ(s, u"a\u00B7b\u00A6c\u00BBd");
  s = u"a b\u00A0c\td";
  ShowWhitespace(s, false, false, false);
  EXPECT_EQ(s, u"a b\u00A0c\td");
  // The OEM view shows a tab as its glyph even without the tab marker; the marker wins.
  s = u"\t";
  ShowWhitespace(s, false, true, false);
  EXPECT_EQ(s, u"\u25CB");
  s = u"\t";
  ShowWhitespace(s, false, true, true);
  EXPECT_EQ(s, u"\u00BB");
  // Spaces come first: U+00A0 is "¦", not the OEM reading of byte A0.
  s = u"\u00A0";
  ShowWhitespace(s, true, true, false);
  EXPECT_EQ(s, u"\u00A6");
  // Without the OEM view the C1 controls become spaces and the rest stays.
  s = u"\u007F\u0080\u009F\u00A0\u00E9\u0100";
  ShowWhitespace(s, false, false, false);
  EXPECT_EQ(s, u"\u007F  \u00A0\u00E9\u0100");
}

TEST(QXUniUtilsVisible, OemViewIsCodePage437WithItsOwnGlyphs) {
  std::u16string s = range(0x7F, 0xFF) + u"\u0100\u20AC";
  ShowWhitespace(s, false, true, false);
  for (unsigned code = 0x7F; code <= 0xFE; ++code) {
    SCOPED_TRACE(code);
    char16_t expected = decodeByte(437, static_cast<unsigned char>(code));
    switch (code) {
      case 0x7F: expected = u'\u2302'; break;
      case 0xE1: expected = u'\u03B2'; break;
      case 0xE6: expected = u'\u03BC'; break;
      case 0xF8: expected = u'\u25CB'; break;
      case 0xF9: expected = u'\u25CF'; break;
      case 0xFA: expected = u'\u2219'; break;
      default: break;
    }
    EXPECT_EQ(s[code - 0x7F], expected);
  }
  EXPECT_EQ(s.substr(0xFF - 0x7F), u"\u00FF\u0100\u20AC");
}

TEST(QXUniUtilsVisible, SubstituteControlCharsInBuffers) {
  const std::u16string text = u"a b\t\u0001\u0080\u00E1|\t \u0001";
  const int len = 8;  // up to the "|"

  std::u16string s = text;
  TQXUniUtils::WSubstituteControlCharsB(s, len, false, false, false);
  EXPECT_EQ(s, u"a b\t\u263A \u00E1|\t \u0001");
  // No tab marker here: a tab shows as its glyph with bViewTab or bAscii.
  s = text;
  TQXUniUtils::WSubstituteControlCharsB(s, len, true, false, true);
  EXPECT_EQ(s, u"a\u00B7b\u25CB\u263A \u00E1|\t \u0001");
  s = text;
  TQXUniUtils::WSubstituteControlCharsB(s, len, false, true, false);
  EXPECT_EQ(s, u"a b\u25CB\u263A\u00C7\u03B2|\t \u0001");
  s = text;
  TQXUniUtils::WSubstituteControlCharsB(s, 99, true, true, false);
  EXPECT_EQ(s, u"a\u00B7b\u25CB\u263A\u00C7\u03B2|\u25CB\u00B7\u263A");
  s = text;
  TQXUniUtils::WSubstituteControlCharsB(s, 0, true, true, true);
  EXPECT_EQ(s, text);
}

}  // namespace
