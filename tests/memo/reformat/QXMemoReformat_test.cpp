// The reformatting and markup commands in the editor: the range each takes, the text it puts in
// as one undo step, inserting files (byte-order marks, UTF-8, a FIFO and a device refused) and
// the HTML for files.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "../../common/TemporaryFolder.h"
#include "../MemoTestSupport.h"
#include "memo/control/QXMemo.h"
#include "memo/reformat/InsertFile.h"
#include "platform/Codec.h"

namespace wexo {
namespace {

// Runs the memo's reformatting, markup, file insertion and paste commands on small documents and
// compares the resulting text. Loading joins the given rows with CR LF and empties the undo list,
// so a single undo afterwards has to take back the command under test and nothing of the setup.
// Error messages reach the tests through the memo's callback, which gathers them in a list. The
// fixture for files builds on the same memo and adds a temporary folder, where the tests write the
// bytes they then insert or link to.
std::u16string ReformatJoin(const std::vector<std::u16string>& lines) {
  std::u16string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += u"\r\n";
    text += lines[i];
  }
  return text;
}

class ReformatTest : public ::testing::Test {
protected:
  // The application object has to exist before the memo, which is a member and so is constructed
  // ahead of SetUp. The suite hook runs before the first fixture object is built.
  static void SetUpTestSuite() { test::guiApplication(); }
  void SetUp() override {
    memo.SetAutoIndent(false);
    memo.SetTabSize(4);
    memo.OnMemoErrorMessage = [this](TQXCustomMemo*, const std::u16string& message) { errors.push_back(message); };
  }
  void load(const std::vector<std::u16string>& lines) {
    memo.SetWordWrap(false);
    memo.SetText(ReformatJoin(lines));
    // Without this the undo list could still hold records of the loading itself, and the counts
    // and single undos below would no longer measure the command alone.
    memo.InternalUndoList().Clear();
    memo.SetTextCursor(0, 0, true);
  }
  [[nodiscard]] std::u16string text() const { return memo.Lines().GetTextWithLinefeeds(); }
  /** One undo gives `before` back. */
  void expectOneUndo(const std::u16string& before) {
    memo.Undo();
    EXPECT_EQ(text(), before);
  }

  TQXMemo memo;
  // Loading does not empty this list: it grows over a whole test, so the counts expected below
  // cover every command run so far in that test.
  std::vector<std::u16string> errors;
};

TEST_F(ReformatTest, ReformatBlockFitsTheMargin) {
  load({u"The quick brown fox jumps over the lazy dog, then runs", u"far away into the woods; nobody sees it",
        u"again=ever after (or so they say)", u"tail"});
  const std::u16string before = text();
  memo.SetSelection2(0, 0, 0, 3, false, false);  // ends at the start of the last row: three rows
  memo.acnReformatBlock(0, 40, false);
  // The margin of 40 columns is turned into a width, as the fit is measured on the drawn text and
  // not by counting characters.
  const int budget = 40 * memo.CellWidth();
  // Three joined rows of about 128 characters cannot fit in fewer than four rows of 40, even
  // before "tail" is counted.
  ASSERT_GE(memo.Lines().Count(), 4);
  for (int row = 0; row + 1 < memo.Lines().Count(); ++row) {
    // A blank left at the break may hang over the margin, so trailing blanks are cut before
    // measuring. The row then passes if all its characters fit in the budget plus one cell of
    // slack.
    std::u16string line(memo.Lines().GetLineView(row));
    while (!line.empty() && line.back() == u' ') line.pop_back();
    EXPECT_GE(memo.TextFit(line, budget + memo.CellWidth()), static_cast<int>(line.size())) << row;
    EXPECT_FALSE(line.empty());
  }
  EXPECT_EQ(memo.Lines().GetLineView(memo.Lines().Count() - 1), u"tail");
  expectOneUndo(before);
}

TEST_F(ReformatTest, ReformatParagraphTakesTheCaretsParagraph) {
  load({u"first para", u"", u"second   paragraph,", u"\tjoined here", u"", u"third"});
  // The caret is in row 2, and the blank rows 1 and 4 bound its paragraph. Rows 2 and 3 become
  // one: the run of three blanks shrinks to one, the tab before "joined" turns into a blank, and
  // the result starts with a tab. "first para" and "third" stay as they are.
  memo.SetTextCursor(3, 2, true);
  memo.acnReformatParagraph(0, 0, true, false);
  EXPECT_EQ(text(), u"first para\r\n\r\n\tsecond paragraph, joined here\r\n\r\nthird");
  expectOneUndo(ReformatJoin({u"first para", u"", u"second   paragraph,", u"\tjoined here", u"", u"third"}));
  // On a blank row nothing happens.
  memo.SetTextCursor(0, 1, true);
  // Comparing the record count, not only the text, shows that a command with nothing to do leaves
  // no empty undo step behind.
  const int records = memo.InternalUndoList().Count();
  memo.acnReformatParagraph(0, 0, false, false);
  EXPECT_EQ(memo.InternalUndoList().Count(), records);
}

TEST_F(ReformatTest, HtmlBreaksAndStripTagsKeepTheRowsAround) {
  load({u"a<b", u"c>d", u"end"});
  // The tag "<b", row break, "c>" runs over two rows. Its characters go but the break inside it
  // stays, giving "a" and "d" on separate rows instead of "ad".
  memo.SetSelection2(0, 0, 0, 2, false, false);
  memo.acnStripTags();
  EXPECT_EQ(text(), u"a\r\nd\r\nend");
  load({u"one", u"two", u"three"});
  // Selected upwards, the caret at the top: the break before "three" stays.
  memo.SetSelection2(0, 2, 1, 0, false, false);
  memo.acnAddHtmlLineBreaks();
  EXPECT_EQ(text(), u"one<br />\r\ntwo<br />\r\nthree");
  expectOneUndo(u"one\r\ntwo\r\nthree");
  // With just a caret in row 1 the command takes that row alone, and the break goes to the row's
  // end although the caret stands at column 1.
  memo.SetTextCursor(1, 1, true);
  memo.acnAddHtmlLineBreaks();
  EXPECT_EQ(text(), u"one\r\ntwo<br />\r\nthree");
}

TEST_F(ReformatTest, JsonCommandsWholeDocumentOneUndo) {
  load({u"{\"a\" : [1, 2],", u" \"b\":\"x \\\" y\"}"});
  const std::u16string before = text();
  memo.acnJSONPrettyPrint(false);
  EXPECT_EQ(text(), before) << "no selection, not the whole document";
  memo.acnJSONPrettyPrint(true);
  EXPECT_EQ(text(), u"{\r\n\t\"a\": [\r\n\t\t1,\r\n\t\t2\r\n\t],\r\n\t\"b\": \"x \\\" y\"\r\n}");
  // Minify gets false here, so it works through the selection, which covers everything. The blanks
  // inside the string "x \" y" must survive, since the escaped quote does not end it.
  memo.SelectAll(true);
  memo.acnJSONMinify(false);
  EXPECT_EQ(text(), u"{\"a\":[1,2],\"b\":\"x \\\" y\"}");
  // The two commands are two undo steps: the first undo returns the pretty-printed text, the
  // second the text as loaded.
  expectOneUndo(u"{\r\n\t\"a\": [\r\n\t\t1,\r\n\t\t2\r\n\t],\r\n\t\"b\": \"x \\\" y\"\r\n}");
  expectOneUndo(before);
}

class InsertFileTest : public ReformatTest {
protected:
  std::filesystem::path write(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = root() / name;
    // Binary mode keeps the bytes exactly as given. The unnamed stream is closed at the end of
    // this statement, so the file is complete before the path is returned; the parent folder has
    // to exist already.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  [[nodiscard]] std::filesystem::path root() const { return folder.path(); }
  test::TemporaryFolder folder;
};

TEST_F(InsertFileTest, DecodesByMarkOrUtf8Test) {
  // The fallback for bytes that are neither marked nor valid UTF-8 depends on this code page: in
  // 1252 the lone E9 of ansi.txt reads as U+00E9.
  platform::setAnsiCodePage(1252);
  struct TCase {
    const char* Name;
    std::string Bytes;
    std::u16string Text;
  };
  // Lengths are passed where the bytes contain zeros, which would otherwise end the string early.
  // In be.txt the mark and two characters take six bytes, and the odd seventh is dropped. In
  // le-marks.txt the second mark is dropped as well, leaving only "b".
  const TCase cases[] = {
      {"le.txt", std::string("\xFF\xFE" "a\0\xE9\0", 6), u"a\u00E9"},
      {"be.txt", std::string("\xFE\xFF\0a\0\xE9\0", 7), u"a\u00E9"},
      {"le-marks.txt", std::string("\xFF\xFE\xFF\xFE" "b\0", 6), u"b"},
      {"utf8-bom.txt", "\xEF\xBB\xBF" "caf\xC3\xA9", u"caf\u00E9"},
      {"utf8.txt", "na\xC3\xAFve", u"na\u00EFve"},
      {"ansi.txt", "caf\xE9", u"caf\u00E9"},
      {"empty.txt", "", u""},
  };
  for (const TCase& c : cases) {
    const TLoadedText loaded = LoadTextFromFile(write(c.Name, c.Bytes).string());
    EXPECT_TRUE(loaded.Ok) << c.Name;
    EXPECT_EQ(loaded.Text, c.Text) << c.Name;
  }
  load({u"<>"});
  memo.SetTextCursor(1, 0, true);
  memo.AcnInsertFile((root() / "utf8.txt").u16string());
  EXPECT_EQ(text(), u"<na\u00EFve>");
  EXPECT_TRUE(errors.empty());
}

TEST_F(InsertFileTest, FifoDeviceAndMissingFileAreRefusedAtOnce) {
  const std::filesystem::path fifo = root() / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  load({u"keep"});
  const auto start = std::chrono::steady_clock::now();
  // Opening a FIFO with no writer can block and /dev/zero has no end, so both must be refused
  // before any reading. The order matters, as the messages are checked by index: 0 is the FIFO, 2
  // the missing file.
  for (const std::filesystem::path& path : {fifo, std::filesystem::path("/dev/zero"), root() / "missing.txt", root()}) {
    memo.AcnInsertFile(path.u16string());
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(text(), u"keep");
  ASSERT_EQ(errors.size(), 4U);
  EXPECT_NE(errors[0].find(u"not a regular file"), std::u16string::npos);
  EXPECT_NE(errors[2].find(u"Cannot open file"), std::u16string::npos);
  // The second argument limits the size: 100 bytes against a limit of 50 fails instead of giving a
  // cut text.
  EXPECT_FALSE(LoadTextFromFile(write("big.txt", std::string(100, 'x')).string(), 50).Ok);
}

TEST_F(InsertFileTest, HtmlForFiles) {
  const std::filesystem::path site = root() / "site";
  std::filesystem::create_directories(site / "img");
  QImage(7, 5, QImage::Format_RGB32).save(QString::fromStdString((site / "img" / "a.png").string()));
  QImage(3, 2, QImage::Format_RGB32).save(QString::fromStdString((site / "img" / "b.bmp").string()));
  write("site/img/broken.jpg", "not a picture");
  write("site/doc \"1\".txt", "x");
  load({u""});
  // Links are made relative to the folder of this path; index.html itself is never written.
  memo.SetFilePath((site / "index.html").string());
  EXPECT_EQ(memo.GetFileAsHtmlLink((site / "img" / "a.png").u16string()), u"<img src=\"img/a.png\" width=\"7\" height=\"5\" alt=\"\" />");
  // Only the first 20 characters are compared, up to the quote after the name, because whether
  // B.BMP finds b.bmp, and so has a size, depends on the file system.
  EXPECT_EQ(memo.GetFileAsHtmlLink((site / "img" / "B.BMP").u16string()).substr(0, 20), u"<img src=\"img/B.BMP\"");
  EXPECT_EQ(memo.GetFileAsHtmlLink((site / "img" / "b.bmp").u16string()), u"<img src=\"img/b.bmp\" width=\"3\" height=\"2\" alt=\"\" />");
  EXPECT_EQ(memo.GetFileAsHtmlLink((site / "img" / "broken.jpg").u16string()), u"<img src=\"img/broken.jpg\" alt=\"\" />");
  // The "x/.." is folded away without either x or logo.svg existing, and the SVG still gets 144 by
  // 144.
  EXPECT_EQ(memo.GetFileAsHtmlLink((site / "x" / ".." / "logo.svg").u16string()), u"<img src=\"logo.svg\" width=\"144\" height=\"144\" alt=\"\" />");
  EXPECT_EQ(memo.GetFileAsHtmlLink((root() / "up.txt").u16string()), u"<a href=\"../up.txt\">up.txt</a>");
  EXPECT_EQ(memo.GetFileAsHtmlLink((site / "doc \"1\".txt").u16string()), u"<a href=\"doc &quot;1&quot;.txt\">doc &quot;1&quot;.txt</a>");
  EXPECT_EQ(memo.GetFileAsHtmlLink(u""), u"");
  memo.InsertFilesAsHtmlLink({(site / "img" / "a.png").u16string(), (site / "b.css").u16string()});
  EXPECT_EQ(text(), u"<img src=\"img/a.png\" width=\"7\" height=\"5\" alt=\"\" />\r\n<a href=\"b.css\">b.css</a>");
  expectOneUndo(u"");
}

TEST_F(ReformatTest, PathAtTheCaret) {
  load({u"see /my files/read me.txt; more"});
  // Column 16 lies inside "read". The path runs from the start of the row to the semicolon, blanks
  // included; the selection of columns 4 to 7 below takes precedence over that search.
  memo.SetTextCursor(16, 0, true);
  EXPECT_EQ(memo.GetPathAtCursor(), u"see /my files/read me.txt");
  memo.SetSelection2(4, 0, 7, 0, false, false);
  EXPECT_EQ(memo.GetPathAtCursor(), u"/my");
}

TEST_F(ReformatTest, PasteRtfAsHtmlFragment) {
  const auto offer = [](const QByteArray& rtf) {
    auto* data = new QMimeData;
    data->setText(QStringLiteral("plain"));
    data->setData(QStringLiteral("text/rtf"), rtf);
    // The clipboard takes ownership of the data object, so it is not deleted here. Plain text is
    // offered beside the RTF to show which of the two gets pasted.
    QGuiApplication::clipboard()->setMimeData(data);
  };
  load({u"[]"});
  memo.SetTextCursor(1, 0, true);
  offer(QByteArray("{\\rtf1\\ansi {\\b caf\\'e9} & x}"));
  memo.PasteFromClipboardRTF2HTML();
  EXPECT_EQ(text(), u"[<b>\r\ncaf\u00E9</b>\r\n &amp; x]");
  EXPECT_TRUE(errors.empty());
  // Unbalanced: the message, and nothing pasted.
  load({u"keep"});
  // One closing bracket too many. The plain text on offer must not be pasted in its place either.
  offer(QByteArray("{\\b x}}"));
  memo.PasteFromClipboardRTF2HTML();
  EXPECT_EQ(text(), u"keep");
  ASSERT_EQ(errors.size(), 1U);
  EXPECT_EQ(errors[0], u"Mismatched curly brackets");
}

}  // namespace
}  // namespace wexo
