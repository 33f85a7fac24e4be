// Writing a document: each row's own break, the single break of a plain document, separators
// written back as read, and saving to a file that a failure leaves as it was.
#include "text/loadsave/DocumentWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/File.h"
#include "../TempFolderTest.h"

namespace fs = std::filesystem;
using namespace wexo;
using B = TLineBreak;

namespace {

// The break belongs to the row after it, so the first row normally carries None and a break at the
// document's end shows as a last empty row. A wrapped row continues the row before it; a row with
// `enabled` false is passed to the writer but must leave no bytes.
struct Row {
  std::u16string text;
  TLineBreak before;
  bool wrapped = false;
  bool enabled = true;
};

// Plays the rows through one writer and gathers what its callback delivers. `bytes` is declared
// before the writer because the callback refers to it, and it is returned only after Finish, so
// that output the writer holds back is included.
std::string write(const std::vector<Row>& rows, TWriteFormat format) {
  std::string bytes;
  TDocumentWriter writer(format, [&](const char* data, std::size_t count) { bytes.append(data, count); });
  for (const Row& row : rows) writer.AddRow(row.text, row.before, row.wrapped, row.enabled);
  writer.Finish();
  return bytes;
}

// `single` left at None means a mixed document, in which each row's recorded break counts; any
// other value is the one break for the whole document. The remaining fields keep their defaults.
TWriteFormat utf8(TLineBreak single = B::None) {
  TWriteFormat format;
  format.SingleBreak = single;
  return format;
}

}  // namespace

TEST(DocumentWriterTest, BreaksAsRecordedOrAsTheDocumentSays) {
  const std::vector<Row> mixed = {{u"a", B::None}, {u"b", B::CR}, {u"c", B::LF}, {u"d", B::CRLF}, {u"e", B::None}};
  EXPECT_EQ(write(mixed, utf8()), "a\rb\nc\r\nd\r\ne") << "a row without a recorded break gets CR LF";
  // One document break replaces the recorded CR, LF and CR LF alike, and also fills in for the row
  // that has none.
  EXPECT_EQ(write(mixed, utf8(B::LF)), "a\nb\nc\nd\ne");
  // The last row is empty, yet its break is written: this is how a document ending in a line break
  // keeps it.
  EXPECT_EQ(write({{u"a", B::None}, {u"b", B::LF}, {u"", B::LF}}, utf8(B::LF)), "a\nb\n");
  // An empty document still gets its byte order mark, so the mark cannot depend on a first
  // character being written.
  EXPECT_EQ(write({{u"", B::None}}, [] { auto f = utf8(); f.Mark = true; return f; }()), "\xEF\xBB\xBF");
}

TEST(DocumentWriterTest, SeparatorsComeBackAsTheyWereRead) {
  // One U+2029 takes two rows: the empty row that stands for the separator, and the next row,
  // marked AfterParagraph.
  const std::vector<Row> rows = {{u"a", B::None}, {u"b", B::LineSeparator}, {u"", B::ParagraphSeparator},
                                 {u"c", B::AfterParagraph}};
  // Three breaks are recorded but two separators come out, since AfterParagraph writes nothing
  // after an untouched separator row. SingleBreak is CR LF here and must not replace them. The
  // literals are split so that the hex escape does not swallow the "b" or "c" as a further digit.
  EXPECT_EQ(write(rows, utf8(B::CRLF)), "a\xE2\x80\xA8" "b\xE2\x80\xA9" "c");
  // Text typed into the separator's own row: a U+2029 would read back as an empty row before
  // it, so the separator becomes the document's break, and the next line needs one again.
  const std::vector<Row> edited = {{u"a", B::None}, {u"typed", B::ParagraphSeparator}, {u"c", B::AfterParagraph}};
  EXPECT_EQ(write(edited, utf8(B::LF)), "a\ntyped\nc");
  EXPECT_EQ(write(edited, utf8()), "a\r\ntyped\r\nc") << "mixed documents: CR LF, as for rows without a break";
}

TEST(DocumentWriterTest, WrappedRowsJoinAndPlaceholdersAreLeftOut) {
  // "cd" is wrapped and joins "ab" without a break. "x" is disabled, so both its text and its CR
  // LF vanish, and "e" still brings its own LF.
  const std::vector<Row> rows = {{u"ab", B::None}, {u"cd", B::None, true}, {u"x", B::CRLF, false, false},
                                 {u"e", B::LF}};
  EXPECT_EQ(write(rows, utf8()), "abcd\ne");
}

TEST(DocumentWriterTest, BinaryWritesBytesOnlyAndUtf16KeepsTheOddByte) {
  TWriteFormat binary;
  binary.Binary = true;
  // The mark is asked for on purpose: binary output must ignore it. The FF FE expected below is
  // the row's own text, one byte for each unit.
  binary.Mark = true;
  EXPECT_EQ(write({{u"\u00FF\u00FEa", B::None}, {u"b", B::CRLF, true}}, binary), "\xFF\xFE" "ab");
  TWriteFormat utf16;
  utf16.Form = TTextForm::Utf16BE;
  utf16.CodePage = 1201;
  utf16.Mark = true;
  utf16.TrailingOddByte = 'z';
  // The length is given because the expected bytes contain zeros: 2 for the mark, 2 for "a", 4 for
  // CR LF, 2 for "b" and 1 for the odd byte, 11 in all. The odd byte comes last and is not widened
  // to a unit.
  EXPECT_EQ(write({{u"a", B::None}, {u"b", B::CRLF}}, utf16), std::string("\xFE\xFF\0a\0\r\0\n\0bz", 11));
}

class SaveFileSafelyTest : public wexo::test::TempFolderTest {
protected:
  // Saves `content` with its size announced beforehand. `commit` is the answer of the last
  // callback: false makes the save end as Lossy, with the target kept.
  static TSaveResult save(const std::string& file, const std::string& content, bool overwriteReadOnly = false,
                          bool commit = true) {
    return SaveFileSafely(
        file, overwriteReadOnly, content.size(),
        [&](const TTextWriter::TOutput& out, platform::SafeFileWriter*) {
          // Pieces of seven bytes let a failure fall between two writes; the last piece is what
          // remains, so 11 bytes go out as 7 and 4.
          for (std::size_t at = 0; at < content.size(); at += 7) out(content.data() + at, std::min<std::size_t>(7, content.size() - at));
        },
        [&] { return commit; });
  }
};

TEST_F(SaveFileSafelyTest, FailuresLeaveTheOldFile) {
  const std::string file = path("a.txt");
  put(file, "old content");
  // The hook stays in force until it is called with -1, so it is reset right after the save,
  // before the later saves of this test.
  platform::test_hooks::failWritesAfter(10);
  TSaveResult result = save(file, std::string(1000, 'n'));
  platform::test_hooks::failWritesAfter(-1);
  EXPECT_EQ(result.Status, TSaveResult::TStatus::Failed);
  EXPECT_FALSE(result.Message.empty());
  EXPECT_EQ(get(file), "old content");

  result = save(file, "lossy", false, false);
  EXPECT_EQ(result.Status, TSaveResult::TStatus::Lossy);
  EXPECT_EQ(get(file), "old content");
  // The folder holds just a.txt, so the failed save and the refused one have both cleared away
  // what they wrote.
  EXPECT_EQ(std::distance(fs::directory_iterator(FFolder), fs::directory_iterator()), 1) << "no temporary file left";

  result = save(file, "new content");
  EXPECT_TRUE(result.Ok()) << result.Message;
  EXPECT_EQ(get(file), "new content");
  EXPECT_EQ(result.BytesWritten, 11u);
}

TEST_F(SaveFileSafelyTest, ReadOnlyFileIsRefusedUnlessTheUserAgreed) {
  const std::string file = path("ro.txt");
  put(file, "old");
  ::chmod(file.c_str(), 0444);
  TSaveResult result = save(file, "new");
  EXPECT_EQ(result.Status, TSaveResult::TStatus::ReadOnlyTarget);
  EXPECT_NE(result.Message.find("read-only"), std::string::npos) << result.Message;
  EXPECT_EQ(get(file), "old");
  EXPECT_EQ(modeOf(file), 0444u);

  // With the agreement the content is replaced, but the file's mode has to end as it began.
  result = save(file, "new", true);
  EXPECT_TRUE(result.Ok()) << result.Message;
  EXPECT_EQ(get(file), "new");
  EXPECT_EQ(modeOf(file), 0444u) << "read-only again after the save";
}

TEST_F(SaveFileSafelyTest, ReadOnlyFileInReadOnlyFolder) {
  const std::string file = path("ro.txt");
  put(file, "old");
  ::chmod(file.c_str(), 0444);
  ::chmod(FFolder.c_str(), 0555);
  EXPECT_EQ(save(file, "new").Status, TSaveResult::TStatus::ReadOnlyTarget);
  EXPECT_EQ(get(file), "old");
  // The folder refuses new files and the target is read-only, so the save has to work on the file
  // itself. When that fails, both the content and the mode must be back as they were.
  platform::test_hooks::failWritesAfter(1);
  const TSaveResult result = save(file, "new content", true);
  platform::test_hooks::failWritesAfter(-1);
  EXPECT_EQ(result.Status, TSaveResult::TStatus::Failed);
  EXPECT_EQ(get(file), "old");
  EXPECT_EQ(modeOf(file), 0444u);
}

TEST_F(SaveFileSafelyTest, WritingInPlaceIsSettledBeforeTheFileIsTouched) {
  // No temporary file beside the target and none elsewhere: the file can only be written in place.
  const std::string file = path("a.txt");
  put(file, "old content");
  ::chmod(FFolder.c_str(), 0555);
  // The object is named so that it lives to the end of the test and covers all three saves below.
  const wexo::test::ScopedEnvironment noTemporaryFolder("TMPDIR", path("missing"));
  // Writing in place destroys the old content, so the answer of the commit callback has to be
  // known before the file is opened for it.
  EXPECT_EQ(save(file, "lossy", false, false).Status, TSaveResult::TStatus::Lossy);
  EXPECT_EQ(get(file), "old content");
  const TSaveResult thrown = SaveFileSafely(
      file, false, std::nullopt,
      [](const TTextWriter::TOutput& out, platform::SafeFileWriter*) {
        // Four bytes are already delivered when the exception comes. They must not have reached
        // the file, and the exception must come back as a status instead of leaving
        // SaveFileSafely.
        out("half", 4);
        throw EWideCharInByteMode({0, 2, 0}, u'\u20AC');
      },
      [] { return true; });
  EXPECT_EQ(thrown.Status, TSaveResult::TStatus::WideCharInByteMode);
  EXPECT_EQ(get(file), "old content");
  const TSaveResult result = save(file, "new");
  EXPECT_TRUE(result.Ok()) << result.Message;
  EXPECT_EQ(get(file), "new");
}
