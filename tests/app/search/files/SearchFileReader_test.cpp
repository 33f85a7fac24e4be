// Reading searched files: size limit, unreadable files, the encoding decided and the text decoded.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "SearchTree.h"
#include "app/search/files/SearchFileReader.h"
#include "platform/Codec.h"

namespace wexo::search {
namespace {

using test::TemporaryFolder;
using test::writeBytes;

// Checks the steps that turn a file on disk into searchable text: reading its bytes under a size
// limit, deciding the encoding, and decoding the whole text or a single line. It also checks when
// a search may compare raw bytes without decoding. The fixture sets the ANSI code page to 1252 and
// the locale to UTF-8 before each test, so that results do not depend on the machine. A
// TByteBuffer is passed in by the caller and used again from call to call.
class SearchFileReaderTest : public ::testing::Test {
protected:
  void SetUp() override {
    platform::setAnsiCodePage(1252);
    platform::setLocaleUsesUtf8(true);
  }
  // The code page is set outside the fixture object, so it is set again here to keep 1252 from
  // reaching later tests.
  void TearDown() override { platform::setAnsiCodePage(0); }
};

TEST_F(SearchFileReaderTest, ReadsWholeFilesBelowTheLimit) {
  TemporaryFolder root;
  writeBytes(root / "a.txt", "hello");
  writeBytes(root / "empty.txt", "");
  TByteBuffer buffer;
  // The limit is inclusive: five bytes pass with a limit of 5, and with 4 the result is TooLarge
  // but still gives the size. Each result is checked before the next read takes the buffer.
  const TReadResult small = ReadFileBytes(root / "a.txt", 5, buffer);
  EXPECT_EQ(small.Status, TReadStatus::Read);
  EXPECT_EQ(small.Bytes, "hello");
  const TReadResult large = ReadFileBytes(root / "a.txt", 4, buffer);
  EXPECT_EQ(large.Status, TReadStatus::TooLarge);
  EXPECT_EQ(large.Size, 5);
  const TReadResult empty = ReadFileBytes(root / "empty.txt", 4, buffer);
  EXPECT_EQ(empty.Status, TReadStatus::Read);
  EXPECT_TRUE(empty.Bytes.empty());
}

TEST_F(SearchFileReaderTest, FailuresCarryTheSystemsReason) {
  TemporaryFolder root;
  TByteBuffer buffer;
  const TReadResult missing = ReadFileBytes(root / "missing.txt", 100, buffer);
  EXPECT_EQ(missing.Status, TReadStatus::Unreadable);
  EXPECT_EQ(missing.Error, ENOENT);
  EXPECT_FALSE(ErrorReason(missing.Error).empty());
  // A pipe is no file: it neither blocks the read nor counts as searched.
  ASSERT_EQ(::mkfifo((root / "pipe.txt").c_str(), 0600), 0);
  // Nothing ever opens this pipe for writing, so an ordinary blocking open for reading would hang
  // here.
  EXPECT_EQ(ReadFileBytes(root / "pipe.txt", 100, buffer).Status, TReadStatus::NotAFile);

  if (test::runningAsRoot()) GTEST_SKIP() << "root reads every file";
  writeBytes(root / "closed.txt", "secret");
  ASSERT_EQ(::chmod((root / "closed.txt").c_str(), 0), 0);
  const TReadResult closed = ReadFileBytes(root / "closed.txt", 100, buffer);
  EXPECT_EQ(closed.Status, TReadStatus::Unreadable);
  EXPECT_EQ(closed.Error, EACCES);
}

// One row: the bytes of a file, the code page that must be decided for them, and the text they
// must decode to.
struct DecodeCase {
  std::string Bytes;
  int CodePage;
  std::u16string Text;
};

TEST_F(SearchFileReaderTest, EncodingAndTextAsTheLoaderReadsThem) {
  // Marks never reach the text: the first UTF-16 row begins with three, one from utf16Bytes and
  // two from its text, and all are dropped. The row with E9 followed by a blank is not valid UTF-8
  // and so falls back to 1252. Code page 1200 is little-endian and 1201 big-endian.
  const DecodeCase cases[] = {
      {"plain ascii", 65001, u"plain ascii"},
      {"caf\xC3\xA9", 65001, u"caf\u00E9"},
      {"\xEF\xBB\xBF" "caf\xC3\xA9", 65001, u"caf\u00E9"},
      {"caf\xE9 cr\xE8me", 1252, u"caf\u00E9 cr\u00E8me"},
      {test::utf16Bytes(u"\uFEFF\uFEFFab\u00E9", false, true), 1200, u"ab\u00E9"},
      {test::utf16Bytes(u"ab\u00E9\U0001F600", true, true), 1201, u"ab\u00E9\U0001F600"},
      {test::utf16Bytes(u"x", false, true) + "\x41", 1200, u"x"},  // odd trailing byte
  };
  int index = 0;
  for (const DecodeCase& c : cases) {
    const TSearchEncoding encoding = DecideSearchEncoding(c.Bytes, {});
    EXPECT_EQ(encoding.CodePage, c.CodePage) << "case " << index;
    EXPECT_EQ(DecodeSearchText(c.Bytes, encoding), c.Text) << "case " << index;
    ++index;
  }
}

TEST_F(SearchFileReaderTest, LegacyCodePageAndDetection) {
  // "日本語のテキスト" in Shift-JIS, repeated so that the detector has enough to go on.
  std::string shiftJis;
  for (int i = 0; i < 20; ++i) shiftJis += "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x83\x65\x83\x4C\x83\x58\x83\x67\r\n";
  // The same bytes are decided in three ways: with no hint they are not UTF-8 and become 1252, a
  // declared page is taken as given, and with detection switched on 932 is found from the bytes.
  EXPECT_EQ(DecideSearchEncoding(shiftJis, {}).CodePage, 1252);
  const TSearchEncoding declared = DecideSearchEncoding(shiftJis, {932, false});
  EXPECT_EQ(declared.CodePage, 932);
  EXPECT_EQ(DecodeSearchText(shiftJis, declared).substr(0, 8), u"\u65E5\u672C\u8A9E\u306E\u30C6\u30AD\u30B9\u30C8");
  EXPECT_EQ(DecideSearchEncoding(shiftJis, {0, true}).CodePage, 932);
}

TEST_F(SearchFileReaderTest, WhichEncodingsASearchMayReadAsBytes) {
  // Builds the encoding straight from the page number, so only the rule of CanSearchAsBytes is
  // tested and not the decision about a file.
  auto asBytes = [](int codePage, std::string_view text) {
    TSearchEncoding encoding;
    encoding.CodePage = codePage;
    encoding.Form = TextFormOfCodePage(codePage);
    return CanSearchAsBytes(encoding, text);
  };
  const std::string printable = "azAZ09 !~\t";
  EXPECT_TRUE(asBytes(65001, printable));
  EXPECT_TRUE(asBytes(1252, printable));
  EXPECT_TRUE(asBytes(1251, printable));
  EXPECT_TRUE(asBytes(932, printable));
  // After a lead byte without its second byte the converter exchanges these controls.
  EXPECT_FALSE(asBytes(932, "\x1C"));
  // A character beyond ASCII rules out the byte search, even in a page that stores it as a single
  // byte.
  EXPECT_FALSE(asBytes(1252, "caf\xE9"));
  // In UTF-16 the letter a takes two bytes, 61 00 or 00 61, so the single byte would not stand for
  // it.
  EXPECT_FALSE(asBytes(1200, "a"));
  EXPECT_FALSE(asBytes(1201, "a"));
  EXPECT_FALSE(asBytes(37, "a"));     // EBCDIC
  EXPECT_FALSE(asBytes(50220, "a"));  // ISO-2022-JP keeps a shift state
}

TEST_F(SearchFileReaderTest, LinesDecodeAsTheWholeText) {
  const TSearchEncoding utf8 = DecideSearchEncoding("caf\xC3\xA9", {});
  TByteBuffer buffer;
  // FF can never occur in UTF-8 and becomes one U+FFFD, after which decoding goes on. The literal
  // is split because b is a hex digit and would otherwise join the escape.
  EXPECT_EQ(DecodeLine("a\xC3\xA9\xFF" "b", utf8, buffer), u"a\u00E9\uFFFDb");
  TSearchEncoding ansi;
  ansi.Form = TTextForm::CodePage;
  ansi.CodePage = 1252;
  EXPECT_EQ(DecodeLine("\x80 x", ansi, buffer), u"\u20AC x");
  // A line of several megabytes takes a large buffer, and a later short line reuses it.
  const std::string longLine(5'000'000, 'q');
  // The result is a view, so it is checked before the next DecodeLine call uses the buffer again.
  const std::u16string_view text = DecodeLine(longLine, utf8, buffer);
  EXPECT_EQ(text.size(), longLine.size());
  EXPECT_EQ(text.find_first_not_of(u'q'), std::u16string_view::npos);
  EXPECT_EQ(DecodeLine("z", ansi, buffer), u"z");
  // The buffer has grown far beyond 1000 for the long line. Shrink then frees it altogether
  // instead of cutting it down to 1000.
  buffer.Shrink(1000);
  EXPECT_EQ(buffer.Capacity(), 0U);
}

}  // namespace
}  // namespace wexo::search
