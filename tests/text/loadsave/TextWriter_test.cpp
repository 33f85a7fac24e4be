// The row writer: each form's bytes, breaks in the document's encoding, and what it does with
// characters that the encoding cannot hold.
#include "text/loadsave/TextWriter.h"

#include "text/loadsave/LostCharacters.h"
#include "text/loadsave/SingleByteEncoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <span>
#include <string>
#include <vector>

using namespace wexo;

namespace {

// Stands in for a file: every chunk the writer hands over is appended, so the comparison sees one
// byte string however the buffer happened to be flushed.
struct Collected {
  std::string bytes;
  // The returned callback captures `this`, so the object has to stay in place and outlive the
  // writer that holds it. The tests declare it before the writer, which makes it the later of the
  // two to be destroyed.
  TTextWriter::TOutput output() {
    return [this](const char* data, std::size_t count) { bytes.append(data, count); };
  }
};

}  // namespace

// Runs one script of calls through the forms, so the differences in `expected` come from the form
// and code page alone. The code page cases begin directly with the letter, which shows that
// WriteMark adds no bytes for that form.
TEST(TextWriterTest, EachFormWritesMarkTextAndBreaks) {
  struct Case {
    TTextForm form;
    int codePage;
    std::string expected;
  };
  // The literals are split after some hex escapes because a following `a`, `b` or `c` would be
  // read as another hex digit. Expectations with zero bytes carry an explicit length, as a plain
  // literal would end at the first zero: UTF-16 has a 2-byte mark and 7 units of 2 bytes, making
  // 16, and code page 12000 has 7 characters of 4 bytes, making 28.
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
    // The mark and the breaks count too: the UTF-16 cases must report 16, not just the bytes of
    // the three rows.
    EXPECT_EQ(writer.BytesWritten(), c.expected.size());
    // The lost character here comes from WriteBreak, not from a row, so a break that the page
    // cannot hold is replaced by `?` and counted like text.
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
  // Positions count from zero. The row "abc" takes columns 0 to 2 and "de" takes 3 and 4, so the
  // omega stands at 5. The second lost character, at column 7, raises the count but must not move
  // the recorded place.
  EXPECT_EQ(writer.FirstUnencodable().Column, 5);
  EXPECT_EQ(writer.FirstUnencodable().Row, 2);
}

TEST(TextWriterTest, LoneSurrogateInUtf8IsCountedWithItsPlace) {
  Collected out;
  TTextWriter writer(TTextForm::Utf8, 65001, out.output());
  writer.WriteRow(u"ok\U0001F600x\xDC00", 0, false);
  writer.Flush();
  EXPECT_EQ(writer.Unencodable(), 1u);
  // Columns are UTF-16 units, not characters: "ok" takes 2, the pair takes 2 and "x" takes 1,
  // which puts the lone half at 5. Counting characters would give 4.
  EXPECT_EQ(writer.FirstUnencodable().Column, 5);
}

// In this form a unit is its own byte and the code page does not help: page 1252 has a byte for
// the euro sign, yet the writer throws instead of substituting.
TEST(TextWriterTest, ByteModeRefusesCharactersAboveFF) {
  Collected out;
  TTextWriter writer(TTextForm::BytePerChar, 1252, out.output());
  // The length is given because the text begins with a zero unit, which would otherwise end the
  // string before its first character.
  writer.WriteRow(std::u16string(u"\x00\xFF\x80", 3), 0, false);
  writer.WriteBreak(TLineBreak::CRLF);
  try {
    writer.WriteRow(u"ab\u20AC", 1, false);
    // FAIL returns from the test, so it is reached only when WriteRow did not throw. An exception
    // of another type passes the handler and fails the test as well.
    FAIL() << "the euro sign has no single byte";
  } catch (const EWideCharInByteMode& error) {
    EXPECT_EQ(error.Position().Line, 1);
    EXPECT_EQ(error.Position().Column, 2);
    EXPECT_NE(std::string(error.what()).find("U+20AC at line 2, column 3"), std::string::npos) << error.what();
  }
}

TEST(TextWriterTest, RowsLongerThanTheBufferAreWrittenWhole) {
  std::u16string row;
  // Both pieces are two units long, so the row has 10000 units, far more than the buffer of 64 set
  // below. The text mixes characters of one, two and four UTF-8 bytes, so the writer has to split
  // it without cutting a character's bytes.
  for (int i = 0; i < 5000; ++i) row += i % 7 == 0 ? u"\U0001F600" : u"x\u00E9";
  for (TTextForm form : {TTextForm::Utf8, TTextForm::Utf16LE, TTextForm::Utf16BE}) {
    Collected out;
    const int codePage = form == TTextForm::Utf8 ? 65001 : form == TTextForm::Utf16LE ? 1200 : 1201;
    TTextWriter writer(form, codePage, out.output(), 64);
    writer.WriteRow(row, 0, false);
    writer.Flush();
    // Encoding the whole row in one call gives the reference, so a unit dropped, repeated or
    // replaced where two slices meet shows as a difference.
    EXPECT_EQ(out.bytes, wexo::platform::encodeText(codePage, row));
    EXPECT_EQ(writer.Unencodable(), 0u);
  }
}

TEST(TextWriterTest, CodePageRowsLongerThanTheBufferKeepPairsAndPlaces) {
  std::u16string row;
  // GB18030 gives these characters different widths: one byte for "x", two for the Chinese
  // character and four for the pair. The 1000 units therefore do not map to bytes at a fixed rate.
  for (int i = 0; i < 500; ++i) row += i % 5 == 0 ? u"\U0001F600" : u"\u4E2Dx";
  Collected out;
  TTextWriter gb18030(TTextForm::CodePage, 54936, out.output(), 64);
  gb18030.WriteRow(row, 0, false);
  gb18030.Flush();
  EXPECT_EQ(out.bytes, wexo::platform::encodeText(54936, row)) << "a pair cut by a slice is encoded whole";
  EXPECT_EQ(gb18030.Unencodable(), 0u);

  Collected latin;
  TTextWriter cp1252(TTextForm::CodePage, 1252, latin.output(), 64);
  // The omega follows 100 units and so lies beyond the first slice. A column taken within the
  // slice alone would come out smaller than 100. The second lost character, at 151, only adds to
  // the count.
  cp1252.WriteRow(std::u16string(100, u'x') + u"\u03A9" + std::u16string(50, u'y') + u"\u4E2D", 0, false);
  cp1252.Flush();
  EXPECT_EQ(cp1252.Unencodable(), 2u);
  EXPECT_EQ(cp1252.FirstUnencodable().Column, 100) << "the place counts the slices before it";
}

TEST(TextWriterTest, BreaksAreBytesOfTheCodePage) {
  // In the EBCDIC pages 20420 and 20424 a line feed is not the byte 0x0A, in 12001 it takes four
  // bytes, and 50220 has to leave its Japanese character set before a break. Writing the ASCII
  // bytes of a break directly would be wrong in each.
  for (int codePage : {20424, 20420, 12001, 50220}) {
    Collected out;
    TTextWriter writer(TTextForm::CodePage, codePage, out.output());
    writer.WriteRow(u"A", 0, false);
    writer.WriteBreak(TLineBreak::CRLF);
    writer.WriteRow(codePage == 50220 ? u"\u65E5" : u"B", 1, false);
    writer.WriteBreak(TLineBreak::LF);
    writer.WriteRow(u"C", 2, false);
    writer.WriteBreak(TLineBreak::CR);
    // Flush is enough here because the text ends with a break, which 50220 writes in its ASCII
    // state, so no closing shift is outstanding.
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
    // The wide character opens a continued row, so the shift state has to carry over from row 0
    // with no new escape between them. The "x" then forces a return to ASCII before the break.
    writer.WriteRow(wide + u"x", 1, true);
    writer.WriteBreak(TLineBreak::CRLF);
    writer.WriteRow(wide, 2, false);
    writer.WriteBreak(TLineBreak::LF);
    writer.WriteRow(wide, 3, false);
    // The last row ends in a wide character, so a page with shift states still has its state open.
    // Finish has to close it and hand over the buffered bytes before the comparison with a text
    // encoded in one call.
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
    // The small buffer makes a slice end exactly between the two halves, while the buffer of 1 MiB
    // holds everything at once. Both must give the same bytes and the same places.
    for (std::size_t buffer : {std::size_t{64}, std::size_t{1} << 20}) {
      Collected out;
      TTextWriter writer(c.form, c.codePage, out.output(), buffer);
      writer.WriteRow(head, 0, false);
      // The low half arrives as a continued row, so it completes the high half that ended row 0.
      // The literal is split because `b` would be read as a further hex digit.
      writer.WriteRow(u"\xDE00" u"b", 1, true);
      writer.WriteBreak(TLineBreak::LF);
      writer.WriteRow(u"c\xD83D", 2, false);
      writer.WriteBreak(TLineBreak::LF);
      writer.WriteRow(u"\xDE00", 3, false);
      writer.Finish();
      const std::string joined = wexo::platform::encodeText(c.codePage, std::u16string(31, u'x') + u"\U0001F600b\nc");
      // Only the part up to the first lone half is compared. What the writer puts out for the two
      // lone halves is left open here, and their count and place are checked instead.
      EXPECT_EQ(out.bytes.substr(0, joined.size()), joined) << c.codePage << " buffer " << buffer;
      // The two are the high half that the second break cuts off and the low half that opens the
      // last line. The pair shared by rows 0 and 1 is not counted.
      EXPECT_EQ(writer.Unencodable(), 2u) << c.codePage;
      EXPECT_EQ(writer.FirstUnencodable().Line, 1) << c.codePage;
      EXPECT_EQ(writer.FirstUnencodable().Column, 1) << c.codePage;
      EXPECT_EQ(writer.FirstUnencodable().Row, 2) << c.codePage;
    }
  }
}

namespace {

/** Rows of every length from 0 to 99 and a few long ones, of characters of one to three bytes in
 *  UTF-8 (the edges of each width among them), one after another in `text`. */
struct TextWriterLines {
  std::u16string text;
  // Row k starts at the sum of the lengths before it, so readers carry a running offset. The
  // lengths add up to the size of `text`.
  std::vector<std::uint32_t> lengths;
};

/** The characters of the lines: the edges of each UTF-8 width, or what a code page holds. */
constexpr char16_t kTextWriterUnicodePool[] = {u'a', u'z', u' ', u'\t', 0x7F, 0x80, u'é', 0x7FF, 0x800, u'ж', u'文', 0xFFFD, 0xFFFF};
// With characters the page lacks, written as its substitute and counted.
constexpr char16_t kTextWriterWesternPool[] = {u'a', u'z', u' ', u'\t', 0x7F, u'é', u'ß', 0x20AC, 0x0178, 0xFF, u'ж', u'文'};
// Page 1251 holds each of these, and the test relies on that when it expects the lone surrogate to
// be the only loss. As in the other pools, the first four entries must be ASCII, because the
// generator draws its plain text from them, and no entry may be a surrogate, because WriteLines
// refuses those.
constexpr char16_t kTextWriterCyrillicPool[] = {u'a', u'z', u' ', u'\t', 0x7F, u'ж', u'Я', u'Ё', 0x2116, 0x0452};

// Builds 103 rows, 12450 units in all. The fixed seed lets a failing combination be run again.
TextWriterLines textWriterLinesOf(unsigned seed, std::span<const char16_t> pool = kTextWriterUnicodePool) {
  std::mt19937 rng(seed);
  TextWriterLines lines;
  std::vector<std::uint32_t> lengths;
  for (std::uint32_t length = 0; length < 100; ++length) lengths.push_back(length);
  for (std::uint32_t length : {500u, 2000u, 5000u}) lengths.push_back(length);
  std::shuffle(lengths.begin(), lengths.end(), rng);
  for (const std::uint32_t length : lengths) {
    // Mostly ASCII, as source text is, with characters of up to two bytes or of any width
    // among it, so that every kind of step meets every other at every place.
    const std::size_t widest = std::array<std::size_t, 3>{4, std::min<std::size_t>(8, pool.size()), pool.size()}[rng() % 3];
    // About three draws in four take one of the first four entries, the ASCII ones. The others
    // reach up to `widest`, so a row whose `widest` is 4 is pure ASCII.
    for (std::uint32_t k = 0; k < length; ++k) lines.text += pool[rng() % (rng() % 4 == 0 ? widest : 4)];
    lines.lengths.push_back(length);
  }
  return lines;
}

}  // namespace

// Writes the same rows through two writers, one with WriteBreak and WriteRow, the other with
// WriteLines, and requires equal bytes, counts and places. The row-by-row path serves as the
// reference.
TEST(TextWriterTest, LinesGiveTheBytesOfRowsWrittenOneByOne) {
  struct Case {
    TTextForm form;
    int codePage;
    std::span<const char16_t> pool;
  };
  std::vector<Case> cases = {{TTextForm::Utf16LE, 1200, kTextWriterUnicodePool},
                             {TTextForm::Utf16BE, 1201, kTextWriterUnicodePool},
                             {TTextForm::CodePage, 1252, kTextWriterWesternPool},
                             {TTextForm::CodePage, 1251, kTextWriterCyrillicPool}};
  // UTF-8 takes part only where its row encoder is reported as available, because the test asserts
  // that WriteLines accepts each run.
  if (Utf8RowsEncoderAvailable()) cases.push_back({TTextForm::Utf8, 65001, kTextWriterUnicodePool});
  for (const Case& c : cases) {
    for (const TLineBreak kind : {TLineBreak::CR, TLineBreak::LF, TLineBreak::CRLF}) {
      for (const std::size_t buffer : {std::size_t{64}, std::size_t{1} << 20}) {
        for (const unsigned seed : {1u, 2u, 3u}) {
          SCOPED_TRACE(::testing::Message() << "code page " << c.codePage << ", break " << static_cast<int>(kind)
                                            << ", buffer " << buffer << ", seed " << seed);
          const TextWriterLines lines = textWriterLinesOf(seed, c.pool);
          Collected rowByRow;
          Collected inLines;
          TTextWriter one(c.form, c.codePage, rowByRow.output(), buffer);
          TTextWriter run(c.form, c.codePage, inLines.output(), buffer);
          one.WriteRow(u"first", 0, false);
          // WriteLines puts a break before each of its rows, so both writers need a first line
          // already written for the run to continue from.
          run.WriteRow(u"first", 0, false);
          std::size_t at = 0;
          std::int64_t row = 1;
          for (std::size_t k = 0; k < lines.lengths.size(); ++k, ++row) {
            one.WriteBreak(kind);
            one.WriteRow(std::u16string_view(lines.text).substr(at, lines.lengths[k]), row, false);
            at += lines.lengths[k];
          }
          // The same rows in runs as long as they may be.
          at = 0;
          row = 1;
          for (std::size_t k = 0; k < lines.lengths.size();) {
            std::size_t units = 0;
            // Rows are added while the total stays within kUtf8RowsUnits. A single row longer than
            // that limit would leave `end` at `k` and the run empty, so the longest row of 5000
            // units has to fit.
            std::size_t end = k;
            while (end < lines.lengths.size() && units + lines.lengths[end] <= kUtf8RowsUnits) units += lines.lengths[end++];
            // `units` has to be the sum of the lengths passed, and `row` is the number of the
            // first row in the run. A refusal ends the test, as the outputs could no longer match.
            ASSERT_TRUE(run.WriteLines(lines.text.data() + at, lines.lengths.data() + k, end - k, units, kind, row));
            at += units;
            row += static_cast<std::int64_t>(end - k);
            k = end;
          }
          // A lone surrogate after the lines is placed alike.
          for (TTextWriter* writer : {&one, &run}) {
            writer->WriteBreak(kind);
            writer->WriteRow(u"ab\xD800", row, false);
            writer->Finish();
          }
          // Comparing inside EXPECT_TRUE keeps a failure from printing both long byte strings.
          EXPECT_TRUE(inLines.bytes == rowByRow.bytes);
          EXPECT_EQ(run.BytesWritten(), one.BytesWritten());
          EXPECT_EQ(run.Lines(), one.Lines());
          // UTF-16 writes a lone surrogate as it is; the Western page also lacks some of the pool.
          const bool utf16 = c.form == TTextForm::Utf16LE || c.form == TTextForm::Utf16BE;
          const bool lacking = c.codePage == 1252;
          // In UTF-8 and page 1251 the pool is fully encodable, leaving just the surrogate at the
          // end. Page 1252 lacks two letters of its pool, so there the exact number is checked
          // against the other writer.
          if (!lacking) EXPECT_EQ(run.Unencodable(), utf16 ? 0u : 1u);
          else EXPECT_GT(run.Unencodable(), 1u);
          EXPECT_EQ(run.Unencodable(), one.Unencodable());
          EXPECT_EQ(run.FirstUnencodable().Line, one.FirstUnencodable().Line);
          EXPECT_EQ(run.FirstUnencodable().Column, one.FirstUnencodable().Column);
          EXPECT_EQ(run.FirstUnencodable().Row, one.FirstUnencodable().Row);
          if (!utf16 && !lacking) {
            EXPECT_EQ(run.FirstUnencodable().Column, 2);
            // Both loops leave `row` one past the last of the 103 rows, at 104, which is the row
            // that holds the surrogate. The two units of "ab" before it give column 2.
            EXPECT_EQ(run.FirstUnencodable().Row, row);
          }
        }
      }
    }
  }
}

// A refusal has to be complete: WriteLines returns false before any break, byte or line count has
// changed.
TEST(TextWriterTest, LinesRefuseWhatTheyCannotWriteAndWriteNothing) {
  const std::u16string text = u"abc\U0001F600de";
  // Each text in the table has seven units, split here as 3 and 4. In "abc", pair, "de" the pair
  // lies inside the second row, so it is refused even though it is well formed.
  const std::uint32_t lengths[] = {3, 4};
  struct Case {
    const char* name;
    TTextForm form;
    int codePage;
    std::u16string_view text;
    TLineBreak kind;
  };
  const Case cases[] = {
      {"a surrogate pair", TTextForm::Utf8, 65001, text, TLineBreak::LF},
      {"a separator", TTextForm::Utf8, 65001, u"abcdefg", TLineBreak::LineSeparator},
      {"UTF-16 and a separator", TTextForm::Utf16LE, 1200, u"abcdefg", TLineBreak::ParagraphSeparator},
      {"a surrogate pair in a code page", TTextForm::CodePage, 1252, text, TLineBreak::LF},
      {"a stateful code page", TTextForm::CodePage, 50220, u"abcdefg", TLineBreak::LF},
      {"a row of a two-byte page that ends with half of a pair", TTextForm::CodePage, 932, u"ab\xD83D" u"defg", TLineBreak::LF},
      {"a byte a character", TTextForm::BytePerChar, 28591, u"abcdefg", TLineBreak::LF},
  };
  for (const Case& c : cases) {
    Collected out;
    TTextWriter writer(c.form, c.codePage, out.output());
    writer.WriteRow(u"x", 0, false);
    EXPECT_FALSE(writer.WriteLines(c.text.data(), lengths, 2, 7, c.kind, 1)) << c.name;
    writer.Flush();
    // One line and the bytes of "x" alone, two in UTF-16 and one elsewhere, show that the refused
    // call left nothing behind, not even its first break.
    EXPECT_EQ(writer.Lines(), 1) << c.name;
    EXPECT_EQ(out.bytes.size(), c.form == TTextForm::Utf16LE ? 2u : 1u) << c.name;
  }
  // A high surrogate that ended the line before is still open: the lines must not pass it by.
  Collected out;
  TTextWriter writer(TTextForm::Utf8, 65001, out.output());
  // The half is held back because a continued row could still bring its other half, as in
  // RowsOfOneLineAreOneText.
  writer.WriteRow(u"x\xD83D", 0, false);
  EXPECT_FALSE(writer.WriteLines(u"abcdefg", lengths, 2, 7, TLineBreak::LF, 1));
  // So is a code page's converter holding one.
  Collected page;
  TTextWriter western(TTextForm::CodePage, 1252, page.output());
  western.WriteRow(u"x\xD83D", 0, false);
  EXPECT_FALSE(western.WriteLines(u"abcdefg", lengths, 2, 7, TLineBreak::LF, 1));
}

TEST(TextWriterTest, LinesOfEmptyRowsAreTheirBreaksAlone) {
  // A run of empty rows has no text at all: its start is null.
  const std::uint32_t lengths[] = {0, 0, 0};
  struct Case {
    TTextForm form;
    int codePage;
    std::string expected;
  };
  std::vector<Case> cases = {{TTextForm::Utf16LE, 1200, std::string("x\0\n\0\n\0\n\0", 8)},
                             {TTextForm::Utf16BE, 1201, std::string("\0x\0\n\0\n\0\n", 8)},
                             {TTextForm::CodePage, 1252, "x\n\n\n"}};
  if (Utf8RowsEncoderAvailable()) cases.push_back({TTextForm::Utf8, 65001, "x\n\n\n"});
  for (const Case& c : cases) {
    Collected out;
    TTextWriter writer(c.form, c.codePage, out.output());
    writer.WriteRow(u"x", 0, false);
    // The zero total goes with the null start, yet the three lengths still stand for three rows,
    // each bringing its break. With the line of "x" that makes four lines.
    ASSERT_TRUE(writer.WriteLines(nullptr, lengths, 3, 0, TLineBreak::LF, 1)) << c.codePage;
    writer.Finish();
    EXPECT_TRUE(out.bytes == c.expected) << c.codePage;
    EXPECT_EQ(writer.Lines(), 4) << c.codePage;
  }
}

TEST(TextWriterTest, OneByteCodePageTablesWriteWhatTheConverterWrites) {
  for (const int codePage : {1250, 1251, 1252, 1253, 1255, 874, 437, 850, 866, 20866, 28591, 28605}) {
    SCOPED_TRACE(codePage);
    const TSingleByteEncoder* table = TSingleByteEncoder::For(codePage);
    ASSERT_NE(table, nullptr);
    // One bit for each UTF-16 unit, 1024 words of 64 bits. The unit U+20AC, 8364 in decimal, is
    // bit 44 of word 130, since 130 * 64 + 44 = 8364.
    const std::array<std::uint64_t, 1024>& held = EncodableUnitBits(codePage);
    std::u16string heldUnits;
    std::size_t refused = 0;
    // The counter is wider than a unit because a char16_t would wrap to zero after 0xFFFF and the
    // loop would not end.
    for (char32_t c = 0; c < 0x10000; ++c) {
      const auto unit = static_cast<char16_t>(c);
      if (((held[c >> 6] >> (c & 63)) & 1) != 0) {
        heldUnits += unit;
        continue;
      }
      char byte = 0;
      // A start value that cannot be right for a text of one unit, so the check for 0 below passes
      // only if Encode has set it.
      std::size_t first = 99;
      const std::optional<std::size_t> lost = table->Encode(&unit, 1, &byte, first);
      if (c >= 0xD800 && c <= 0xDFFF) {
        EXPECT_FALSE(lost) << "a surrogate goes to the converter";
        continue;
      }
      ASSERT_TRUE(lost);
      if (*lost == 1 && first == 0) ++refused;
      else ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(c) << " is not held but was not counted";
      // The substitutes of a few hundred suffice.
      if (refused <= 300) { EXPECT_EQ(byte, wexo::platform::encodeText(codePage, std::u16string(1, unit)).front()) << std::hex << static_cast<unsigned>(c); }
    }
    // A one-byte page holds about 256 units at most. Leaving out the 2048 surrogates, that is some
    // 63232 refusals, above the bound of 62976, so the test cannot pass by skipping most units.
    EXPECT_GT(refused, 0x10000u - 0x800u - 512u);
    std::string bytes(heldUnits.size(), '\0');
    std::size_t first = 0;
    // An empty optional means the table declined the text, while a zero means it wrote everything
    // without loss. The comparison therefore names the optional explicitly.
    EXPECT_EQ(table->Encode(heldUnits.data(), heldUnits.size(), bytes.data(), first), std::optional<std::size_t>(0));
    EXPECT_TRUE(bytes == wexo::platform::encodeText(codePage, heldUnits));
    // A text with characters lacking: the converter's bytes, the count and the first place.
    const std::u16string mixed = heldUnits.substr(0, 40) + u"\u6f22" + heldUnits.substr(40, 40) + u"\U0001F600";
    std::string some(mixed.size(), '\0');
    EXPECT_FALSE(table->Encode(mixed.data(), mixed.size(), some.data(), first)) << "a pair goes to the converter";
    // The text is 40 held units, one lacking, 40 held and then a pair. Stopping at 81 leaves out
    // the pair, so the table accepts it, counts one loss and reports index 40.
    EXPECT_EQ(table->Encode(mixed.data(), 81, some.data(), first), std::optional<std::size_t>(1));
    EXPECT_EQ(first, 40u);
    EXPECT_TRUE(some.substr(0, 81) == wexo::platform::encodeText(codePage, std::u16string_view(mixed).substr(0, 81)));
  }
  // Pages of more than one byte a character, or with a shift state, have no table.
  for (const int codePage : {932, 936, 949, 950, 50220, 54936}) EXPECT_EQ(TSingleByteEncoder::For(codePage), nullptr) << codePage;
}

TEST(TextWriterTest, OneByteTableCountsAndWritesMixedTextAsTheConverterDoes) {
  // Mostly ASCII with words the page holds and words it lacks, so that every position within a
  // step of eight units meets each kind; the first loss falls at several places.
  struct Case {
    int codePage;
    std::u16string_view held;
    std::u16string_view lacking;
  };
  const Case cases[] = {{1252, u"\u00E9\u00DF\u20AC\u0178\u00FF", u"\u0436\u6587\u30C7"},
                        {1251, u"\u0436\u042F\u0401\u2116", u"\u00E9\u6587"}};
  for (const Case& c : cases) {
    const TSingleByteEncoder* table = TSingleByteEncoder::For(c.codePage);
    ASSERT_NE(table, nullptr);
    for (const unsigned seed : {1u, 2u, 3u, 4u}) {
      SCOPED_TRACE(::testing::Message() << "code page " << c.codePage << ", seed " << seed);
      std::mt19937 rng(seed);
      std::u16string text;
      // Between 50 and 449 units, so the lengths are not tied to multiples of eight and a shorter
      // remainder can follow the last full step.
      const std::size_t length = 50 + rng() % 400;
      while (text.size() < length) {
        // Six picks in ten give a letter, two a held character and two a lacking one. For seed 1 a
        // lacking pick adds nothing until the text has passed 200 units, which puts its first loss
        // late. Its length must therefore exceed 200, or the search for a lacking character below
        // finds none.
        const unsigned pick = rng() % 10;
        if (pick < 6) text += static_cast<char16_t>(u'a' + rng() % 26);
        else if (pick < 8) text += c.held[rng() % c.held.size()];
        else if (seed != 1 || text.size() > 200) text += c.lacking[rng() % c.lacking.size()];
      }
      std::size_t substituted = 0;
      const std::string expected = wexo::platform::encodeText(c.codePage, text, &substituted);
      std::string bytes(text.size(), '\0');
      std::size_t first = 0;
      // The table writes one byte for each unit, substitutes included, so `bytes` has the size of
      // the text and the loss count must equal the converter's substitutions.
      EXPECT_EQ(table->Encode(text.data(), text.size(), bytes.data(), first), std::optional<std::size_t>(substituted));
      EXPECT_TRUE(bytes == expected);
      const std::size_t firstLacking = text.find_first_of(c.lacking);
      ASSERT_NE(firstLacking, std::u16string::npos);
      // No character in the text is a surrogate, so the index found in the string is directly the
      // unit index that Encode reports.
      EXPECT_EQ(first, firstLacking);
    }
  }
}
