// The row writer: each form's bytes, breaks in the document's encoding, and what it does with
// characters that the encoding cannot hold.
#include "text/loadsave/TextWriter.h"

#include <gtest/gtest.h>

#include <string>

using namespace wexo;

namespace {

struct Collected {
  std::string bytes;
  TTextWriter::TOutput output() {
    return [this](const char* data, std::size_t count) { bytes.append(data, count); };
  }
};

}  // namespace

TEST(TextWriterTest, EachFormWritesMarkTextAndBreaks) {
  struct Case {
    TTextForm form;
    int codePage;
    std::string expected;
  };
  const Case cases[] = {
      {TTextForm::Utf8, 65001, "\xEF\xBB\xBF" "a\xC3\xA9\r\nb\xE2\x80\xA8" "c"},
      {TTextForm::Utf16LE, 1200, std::string("\xFF\xFE" "a\0\xE9\0\r\0\n\0b\0\x28\x20" "c\0", 16)},
      {TTextForm::Utf16BE, 1201, std::string("\xFE\xFF\0a\0\xE9\0\r\0\n\0b\x20\x28\0c", 16)},
      {TTextForm::CodePage, 1252, "a\xE9\r\nb?c"},
      {TTextForm::CodePage, 12000, std::string("a\0\0\0\xE9\0\0\0\r\0\0\0\n\0\0\0" "b\0\0\0\x28\x20\0\0" "c\0\0\0", 28)},
  };
  for (const Case& c : cases) {
    Collected out;
    TTextWriter writer(c.form, c.codePage, out.output());
    writer.WriteMark();
    writer.WriteRow(u"a\u00E9", 0, false);
    writer.WriteBreak(TLineBreak::CRLF);
    writer.WriteRow(u"b", 1, false);
    writer.WriteBreak(TLineBreak::LineSeparator);
    writer.WriteRow(u"c", 2, false);
    writer.Flush();
    EXPECT_EQ(out.bytes, c.expected) << c.codePage;
    EXPECT_EQ(writer.BytesWritten(), c.expected.size());
    EXPECT_EQ(writer.Unencodable(), c.codePage == 1252 ? 1u : 0u) << "U+2028 has no byte in 1252";
  }
}

TEST(TextWriterTest, CountsUnencodableCharactersAndFindsTheFirst) {
  Collected out;
  TTextWriter writer(TTextForm::CodePage, 1252, out.output());
  writer.WriteRow(u"first line", 0, false);
  writer.WriteBreak(TLineBreak::LF);
  writer.WriteRow(u"abc", 1, false);
  writer.WriteRow(u"de\u03A9f\u4E2D", 2, true);  // continues line 1 after "abc"
  writer.Flush();
  EXPECT_EQ(out.bytes, "first line\nabcde?f?");
  EXPECT_EQ(writer.Unencodable(), 2u);
  EXPECT_EQ(writer.FirstUnencodable().Line, 1);
  EXPECT_EQ(writer.FirstUnencodable().Column, 5);
  EXPECT_EQ(writer.FirstUnencodable().Row, 2);
}

TEST(TextWriterTest, LoneSurrogateInUtf8IsCountedWithItsPlace) {
  Collected out;
  TTextWriter writer(TTextForm::Utf8, 65001, out.output());
  writer.WriteRow(u"ok\U0001F600x\xDC00", 0, false);
  writer.Flush();
  EXPECT_EQ(writer.Unencodable(), 1u);
  EXPECT_EQ(writer.FirstUnencodable().Column, 5);
}

TEST(TextWriterTest, ByteModeRefusesCharactersAboveFF) {
  Collected out;
  TTextWriter writer(TTextForm::BytePerChar, 1252, out.output());
  writer.WriteRow(std::u16string(u"\x00\xFF\x80", 3), 0, false);
  writer.WriteBreak(TLineBreak::CRLF);
  try {
    writer.WriteRow(u"ab\u20AC", 1, false);
    FAIL() << "the euro sign has no single byte";
  } catch (const EWideCharInByteMode& error) {
    EXPECT_EQ(error.Position().Line, 1);
    EXPECT_EQ(error.Position().Column, 2);
    EXPECT_NE(std::string(error.what()).find("U+20AC at line 2, column 3"), std::string::npos) << error.what();
  }
}

TEST(TextWriterTest, RowsLongerThanTheBufferAreWrittenWhole) {
  std::u16string row;
  for (int i = 0; i < 5000; ++i) row += i % 7 == 0 ? u"\U0001F600" : u"x\u00E9";
  for (TTextForm form : {TTextForm::Utf8, TTextForm::Utf16LE, TTextForm::Utf16BE}) {
    Collected out;
    const int codePage = form == TTextForm::Utf8 ? 65001 : form == TTextForm::Utf16LE ? 1200 : 1201;
    TTextWriter writer(form, codePage, out.output(), 64);
    writer.WriteRow(row, 0, false);
    writer.Flush();
    EXPECT_EQ(out.bytes, wexo::platform::encodeText(codePage, row));
    EXPECT_EQ(writer.Unencodable(), 0u);
  }
}

TEST(TextWriterTest, CodePageRowsLongerThanTheBufferKeepPairsAndPlaces) {
  std::u16string row;
  for (int i = 0; i < 500; ++i) row += i % 5 == 0 ? u"\U0001F600" : u"\u4E2Dx";
  Collected out;
  TTextWriter gb18030(TTextForm::CodePage, 54936, out.output(), 64);
  gb18030.WriteRow(row, 0, false);
  gb18030.Flush();
  EXPECT_EQ(out.bytes, wexo::platform::encodeText(54936, row)) << "a pair cut by a slice is encoded whole";
  EXPECT_EQ(gb18030.Unencodable(), 0u);

  Collected latin;
  TTextWriter cp1252(TTextForm::CodePage, 1252, latin.output(), 64);
  cp1252.WriteRow(std::u16string(100, u'x') + u"\u03A9" + std::u16string(50, u'y') + u"\u4E2D", 0, false);
  cp1252.Flush();
  EXPECT_EQ(cp1252.Unencodable(), 2u);
  EXPECT_EQ(cp1252.FirstUnencodable().Column, 100) << "the place counts the slices before it";
}

TEST(TextWriterTest, BreaksAreBytesOfTheCodePage) {
  for (int codePage : {20424, 20420, 12001, 50220}) {
    Collected out;
    TTextWriter writer(TTextForm::CodePage, codePage, out.output());
    writer.WriteRow(u"A", 0, false);
    writer.WriteBreak(TLineBreak::CRLF);
    writer.WriteRow(codePage == 50220 ? u"\u65E5" : u"B", 1, false);
    writer.WriteBreak(TLineBreak::LF);
    writer.WriteRow(u"C", 2, false);
    writer.WriteBreak(TLineBreak::CR);
    writer.Flush();
    const std::u16string text = codePage == 50220 ? u"A\r\n\u65E5\nC\r" : u"A\r\nB\nC\r";
    EXPECT_EQ(out.bytes, wexo::platform::encodeText(codePage, text)) << codePage;
    EXPECT_EQ(wexo::platform::decodeBytes(codePage, out.bytes), text) << codePage;
  }
}

TEST(TextWriterTest, StatefulCodePageIsOneStreamAcrossRowsAndBreaks) {
  // Each row or break written on its own would announce the page's header or shift state again.
  for (int codePage : {50220, 50225, 50227, 52936}) {
    const std::u16string wide = codePage == 50225 ? u"\uD55C" : u"\u4E2D";
    Collected out;
    TTextWriter writer(TTextForm::CodePage, codePage, out.output());
    writer.WriteRow(wide, 0, false);
    writer.WriteRow(wide + u"x", 1, true);
    writer.WriteBreak(TLineBreak::CRLF);
    writer.WriteRow(wide, 2, false);
    writer.WriteBreak(TLineBreak::LF);
    writer.WriteRow(wide, 3, false);
    writer.Finish();
    const std::u16string text = wide + wide + u"x\r\n" + wide + u"\n" + wide;
    EXPECT_EQ(out.bytes, wexo::platform::encodeText(codePage, text)) << codePage;
    EXPECT_EQ(writer.Unencodable(), 0u);
  }
}

TEST(TextWriterTest, RowsOfOneLineAreOneText) {
  // A surrogate pair that two rows of one line share is written whole, also when a slice of the
  // writer's buffer ends between the rows; a half that a break or the next line parts from its
  // other half is a lone surrogate, counted where it stood.
  struct Case {
    TTextForm form;
    int codePage;
  };
  const std::u16string head = std::u16string(31, u'x') + u"\xD83D";  // the high half ends a slice of 16
  for (const Case& c : {Case{TTextForm::Utf8, 65001}, Case{TTextForm::CodePage, 54936}, Case{TTextForm::CodePage, 12000}}) {
    for (std::size_t buffer : {std::size_t{64}, std::size_t{1} << 20}) {
      Collected out;
      TTextWriter writer(c.form, c.codePage, out.output(), buffer);
      writer.WriteRow(head, 0, false);
      writer.WriteRow(u"\xDE00" u"b", 1, true);
      writer.WriteBreak(TLineBreak::LF);
      writer.WriteRow(u"c\xD83D", 2, false);
      writer.WriteBreak(TLineBreak::LF);
      writer.WriteRow(u"\xDE00", 3, false);
      writer.Finish();
      const std::string joined = wexo::platform::encodeText(c.codePage, std::u16string(31, u'x') + u"\U0001F600b\nc");
      EXPECT_EQ(out.bytes.substr(0, joined.size()), joined) << c.codePage << " buffer " << buffer;
      EXPECT_EQ(writer.Unencodable(), 2u) << c.codePage;
      EXPECT_EQ(writer.FirstUnencodable().Line, 1) << c.codePage;
      EXPECT_EQ(writer.FirstUnencodable().Column, 1) << c.codePage;
      EXPECT_EQ(writer.FirstUnencodable().Row, 2) << c.codePage;
    }
  }
}
