// The File commands that write and close documents, driven through a window of plain tabs and
// scripted answers to the questions: round trips that give back the very bytes, Save As adopting
// the new name, Save All past an unwritable file, the store's refusals as questions, Close and
// Close All with every answer, and Reload.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <stdexcept>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../../common/FileBytes.h"
#include "../../common/TemporaryFolder.h"
#include "../../memo/MemoTestSupport.h"
#include "app/commands/QXMRUList.h"
#include "app/saving/Saving.h"
#include "memo/control/QXMemo.h"
#include "text/ini/MemIni.h"
#include "text/strings/Streams.h"

namespace wexo::app {
namespace {

using test::writeAll;
using test::readAll;

namespace fs = std::filesystem;

// Turns UTF-16 text into UTF-8, so that it can be compared with file paths and printed in a
// failure message.
std::string u8(const std::u16string& text) { return QString::fromStdU16String(text).toStdString(); }

/** Tabs in a vector; what the window was told is kept for the tests. */
class TTestWindow : public TSavingWindow {
public:
  // Each editor is held by pointer, so the references that Add returned stay valid while the
  // vector grows with later tabs.
  std::vector<std::unique_ptr<TQXMemo>> Pages;
  // Runs parallel to Pages. A test that pushes an editor into Pages by hand pushes a caption too,
  // because RemovePage erases the same index from both.
  std::vector<std::u16string> Captions;
  // Index of the active tab, -1 while there are no tabs.
  int Active = -1;
  std::u16string WindowCaption = u"Wexo";
  int Minimized = 0;
  int Closed = 0;
  int Renamed = 0;
  bool ExtensionChanged = false;
  int StatesRecorded = 0;
  int StatesWritten = 0;
  bool Recording = false;
  std::u16string ReloadStatus;

  // Opens a tab and makes it the active one. A path that exists is loaded and counts as
  // unmodified; one that does not exist gives a new, empty document. A test therefore chooses
  // between the two by writing the file before or after this call. The recent files are not
  // touched here.
  TQXMemo& Add(const std::string& path) {
    auto memo = std::make_unique<TQXMemo>();
    memo->SetAutoIndent(false);
    memo->SetFilePath(path);
    if (fs::exists(path)) {
      memo->Lines().LoadFromFile(path, true, nullptr);
      memo->SetModified(false);
      // Stamps the file as it is right after the load. A test that replaces the file later has to
      // stamp it again if the save is to accept the replacement.
      memo->RecordDiskStamp(path);
    } else {
      // A new document has a path to show but no file of its own, so its first save goes through
      // the save dialog.
      memo->SetNewDocument(true);
    }
    Pages.push_back(std::move(memo));
    Captions.push_back(QString::fromStdString(fs::path(path).filename().string()).toStdU16String());
    Active = static_cast<int>(Pages.size()) - 1;
    return *Pages.back();
  }

  int PageCount() const override { return static_cast<int>(Pages.size()); }
  TQXMemo* PageMemo(int index) const override { return Pages.at(static_cast<std::size_t>(index)).get(); }
  int ActivePage() const override { return Active; }
  void SetActivePage(int index) override { Active = index; }
  // Destroys the editor, so references to it end here. Active is pulled back when it would point
  // past the end: closing the last of three tabs moves it from 2 to 1, and closing the only tab
  // gives -1.
  void RemovePage(int index) override {
    Pages.erase(Pages.begin() + index);
    Captions.erase(Captions.begin() + index);
    if (Active >= PageCount()) Active = PageCount() - 1;
  }
  void SetPageCaption(int index, const std::u16string& caption) override {
    Captions.at(static_cast<std::size_t>(index)) = caption;
  }
  void SetWindowCaption(const std::u16string& caption) override { WindowCaption = caption; }
  void DocumentRenamed(int, bool extensionChanged) override {
    ++Renamed;
    ExtensionChanged = extensionChanged;
  }
  void DocumentReloaded(int, const std::u16string& status) override { ReloadStatus = status; }
  void RecordFileState(TQXMemo&) override { ++StatesRecorded; }
  void SaveFileStates() override { ++StatesWritten; }
  bool MacroRecording() const override { return Recording; }
  void MinimizeWindow() override { ++Minimized; }
  void CloseWindow() override { ++Closed; }
};

/** Answers given in order; every question is kept. */
class TScriptedPrompts : public TSavingPrompts {
public:
  struct Question {
    std::u16string Caption;
    std::u16string Text;
    unsigned Buttons;
  };
  // Answers are used up from the front, one for each question. One that is left over goes
  // unnoticed unless the test checks that the queue is empty.
  std::deque<int> Answers;
  // Names for the save dialog, used in order; nullopt stands for a dialog the user cancelled.
  std::deque<std::optional<std::string>> Names;
  std::vector<Question> Asked;
  std::vector<std::string> Proposed;

  // The question is kept before an answer is looked for, so an unexpected one can be seen in Asked
  // as well. It fails the test without ending it, and Cancel lets the code under test return in
  // the ordinary way.
  int Prompt(const std::u16string& caption, const std::u16string& text, unsigned buttons, TPromptType) override {
    Asked.push_back({caption, text, buttons});
    if (Answers.empty()) {
      ADD_FAILURE() << "unexpected question: " << u8(text);
      return mrCancel;
    }
    const int answer = Answers.front();
    Answers.pop_front();
    return answer;
  }
  std::optional<std::string> AskSaveFileName(const std::string& proposed) override {
    Proposed.push_back(proposed);
    if (Names.empty()) {
      ADD_FAILURE() << "unexpected save dialog for " << proposed;
      return std::nullopt;
    }
    auto name = Names.front();
    Names.pop_front();
    return name;
  }
};

/** The bytes of a file in small reads, failing after `failAfter` of them. */
class TFailingStream : public TStream {
public:
  // The limit counts calls of Read, not bytes: with failAfter 3, three reads succeed and the
  // fourth throws.
  TFailingStream(std::string bytes, int failAfter) : FBytes(std::move(bytes)), FLeft(failAfter) {}
  std::size_t Read(void* buffer, std::size_t count) override {
    if (FLeft-- <= 0) throw std::runtime_error("the disk went away");
    // Hands out at most 16 bytes a call, however many are asked for, and 0 once the end is
    // reached. A read that returns 0 uses up one of the allowed calls too.
    const std::size_t n = std::min<std::size_t>({count, 16, FBytes.size() - FPos});
    std::memcpy(buffer, FBytes.data() + FPos, n);
    FPos += n;
    return n;
  }
  std::size_t Write(const void*, std::size_t) override { return 0; }
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override {
    if (origin == TSeekOrigin::soBeginning) FPos = static_cast<std::size_t>(offset);
    else if (origin == TSeekOrigin::soCurrent) FPos = static_cast<std::size_t>(static_cast<std::int64_t>(FPos) + offset);
    else FPos = static_cast<std::size_t>(static_cast<std::int64_t>(FBytes.size()) + offset);
    return static_cast<std::int64_t>(FPos);
  }
  // Reports the full size although the reads may fail before it, so the size gives no hint of the
  // coming failure.
  std::int64_t GetSize() override { return static_cast<std::int64_t>(FBytes.size()); }

private:
  std::string FBytes;
  std::size_t FPos = 0;
  int FLeft;
};

// Types as a user would, one character at a time from column x of line y. Both count from 0:
// typing at 1, 1 in "abc", "def" goes between the d and the e.
void Type(TQXMemo& memo, int x, int y, std::u16string_view text) {
  memo.SetTextCursor(x, y, true);
  for (const char16_t c : text) memo.InsertChar(c);
}

class SavingTest : public ::testing::Test {
protected:
  // The application object is made once, before the first fixture and so before any editor.
  static void SetUpTestSuite() { test::guiApplication(); }
  test::TemporaryFolder folder;
  TMemIniFileW settings{""};
  TTestWindow window;
  TScriptedPrompts prompts;
  TQXMRUList mru;
  // Built from the members above it, so it has to stay declared after them: members are
  // initialised in the order of their declaration and destroyed in reverse.
  TSaving saving{window, prompts, mru, &settings};

  // The recent files as UTF-8 paths, the newest first.
  std::vector<std::string> Recent() {
    std::vector<std::string> paths;
    for (const auto& p : mru.Strings()) paths.push_back(u8(p));
    return paths;
  }
};

// ---- Round trips ---------------------------------------------------------------------------------

struct RoundTrip {
  // Also becomes the front part of the file name on disk, as in "utf8 mark-a.txt", so it must be
  // unique among the rows and valid in a file name.
  const char* name;
  std::string file;       // file name (the extension matters for .nfo)
  std::string bytes;      // the file as it is on disk
  int codePage;           // what the opener would choose: 0 detects
  bool ascii;             // the byte-per-character view of .nfo and .diz
};

// Writes each code unit as two bytes in the order asked for, without a byte order mark; rows that
// need one put it in front. U+20AC gives AC 20 in little endian and 20 AC in big endian.
std::string utf16(std::u16string_view text, bool bigEndian) {
  std::string bytes;
  for (const char16_t c : text) {
    const char hi = static_cast<char>(c >> 8);
    const char lo = static_cast<char>(c & 0xFF);
    if (bigEndian) {
      bytes += hi;
      bytes += lo;
    } else {
      bytes += lo;
      bytes += hi;
    }
  }
  return bytes;
}

std::vector<RoundTrip> RoundTrips() {
  const std::u16string text = u"Gr\u00fc\u00dfe \u20ac \u4e2d\r\nzweite Zeile\r\n\r\ndritte";
  // The literal is split after \x9f because a hex escape takes in every hex digit that follows,
  // and the "e" of the word would be read as part of it.
  const std::string utf8 = "Gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac \xe4\xb8\xad\r\nzweite Zeile\r\n\r\ndritte";
  // The UTF-16 rows without a mark name their code page, while the marked ones are left to
  // detection. The last four rows are plain ASCII, so that a difference can come from the line
  // breaks alone; "mixed" has all three kinds and an empty line ended by a lone LF right after a
  // CRLF. Each row has at least two lines, because the test types into the second.
  return {
      {"utf8", "a.txt", utf8, 0, false},
      {"utf8 mark", "a.txt", "\xef\xbb\xbf" + utf8, 0, false},
      {"utf16le mark", "a.txt", "\xff\xfe" + utf16(text, false), 0, false},
      {"utf16le", "a.txt", utf16(text, false), 1200, false},
      {"utf16be mark", "a.txt", "\xfe\xff" + utf16(text, true), 0, false},
      {"utf16be", "a.txt", utf16(text, true), 1201, false},
      {"1252", "a.txt", "caf\xe9 \x80 \x93quoted\x94\r\nline\r\n", 1252, false},
      {"437 nfo", "a.nfo", "\xc9\xcd\xcd\xbb\r\n\xba \x01 \xba\r\n\xc8\xcd\xcd\xbc\r\n", 437, true},
      {"cr", "a.txt", "one\rtwo\rthree\r", 65001, false},
      {"lf", "a.txt", "one\ntwo\nthree", 65001, false},
      {"crlf", "a.txt", "one\r\ntwo\r\n", 65001, false},
      {"mixed", "a.txt", "one\r\ntwo\nthree\rfour\r\n\nfive", 65001, false},
  };
}

// Each row is loaded, edited on its second and first lines with every edit undone, and then saved
// over itself. The file must hold the very bytes it began with, and no question may be asked.
TEST_F(SavingTest, OpenEditUndoSaveGivesTheSameBytes) {
  for (const RoundTrip& c : RoundTrips()) {
    SCOPED_TRACE(c.name);
    const std::string path = folder / (std::string(c.name) + "-" + c.file);
    writeAll(path, c.bytes);
    auto memo = std::make_unique<TQXMemo>();
    memo->SetAutoIndent(false);
    memo->SetDetectUTF8(true);
    memo->SetIsASCII(c.ascii);
    // The 0 of the table is passed on as 50001, the value that asks for detection. It is set
    // before the load, since the load decodes the bytes by it.
    memo->Lines().SetCodePage(static_cast<std::uint32_t>(c.codePage == 0 ? 50001 : c.codePage));
    memo->SetFilePath(path);
    memo->Lines().LoadFromFile(path, true, nullptr);
    memo->SetModified(false);
    // The tab is put in by hand because Add would load the file before the code page and the view
    // could be set.
    window.Pages.push_back(std::move(memo));
    window.Captions.push_back(u"x");
    window.Active = window.PageCount() - 1;
    TQXMemo& m = *window.Pages.back();
    Type(m, 1, 1, u"Q");
    m.Undo();
    // Undone to the save point: not modified, and a save writes the same bytes.
    EXPECT_FALSE(m.Modified());
    Type(m, 0, 0, u"W");
    m.Undo();
    m.ClearAndSetModified(false, false);
    ASSERT_TRUE(saving.SaveDocumentAndReport(&m));
    EXPECT_EQ(readAll(path), c.bytes);
    EXPECT_FALSE(m.Modified());
    EXPECT_TRUE(prompts.Asked.empty());
  }
}

// With the zero-width check on, a document holding such characters asks first: Yes removes them
// (one undo step) before the write, No writes them as they are.
TEST_F(SavingTest, ZeroWidthCharactersAreOfferedForRemovalBeforeTheSave) {
  settings.WriteBool(u"Save", u"CheckForZWSP", true);
  const std::string path = folder / "zw.txt";
  // The file and the tab are made afresh for each answer, because Yes changes both the text and
  // the file.
  for (const int answer : {mrYes, mrNo}) {
    SCOPED_TRACE(answer);
    // The three bytes are U+FEFF in UTF-8. They stand after the "a" because at the start of the
    // file they would be a byte order mark and not text. The literal is split so that the "b" is
    // not taken into the hex escape.
    writeAll(path, "a\xef\xbb\xbf" "b\r\nc\r\n");
    auto memo = std::make_unique<TQXMemo>();
    memo->SetAutoIndent(false);
    memo->Lines().SetCodePage(65001);
    memo->SetFilePath(path);
    memo->Lines().LoadFromFile(path, true, nullptr);
    memo->SetModified(false);
    window.Pages.clear();
    window.Captions.clear();
    window.Pages.push_back(std::move(memo));
    window.Captions.push_back(u"x");
    window.Active = 0;
    TQXMemo& m = *window.Pages.back();
    // Makes sure the load kept the character; without it there would be nothing to ask about.
    ASSERT_EQ(m.Lines().GetLineView(0), u"a\uFEFFb");
    prompts.Asked.clear();
    prompts.Answers.push_back(answer);
    ASSERT_TRUE(saving.SaveDocumentAndReport(&m));
    ASSERT_EQ(prompts.Asked.size(), 1u);
    // 65279 is U+FEFF in decimal, and the 1 before it is how often it occurs.
    EXPECT_NE(prompts.Asked[0].Text.find(u"1 * [#65279]\r\n"), std::u16string::npos);
    EXPECT_EQ(readAll(path), answer == mrYes ? "ab\r\nc\r\n" : "a\xef\xbb\xbf" "b\r\nc\r\n");
    // The document was loaded and not edited, so the one undo step after Yes is the removal
    // itself. It is still there after the save.
    EXPECT_EQ(m.InternalUndoList().Count(), answer == mrYes ? 1 : 0);
  }
}

// ---- Save and Save As ------------------------------------------------------------------------

TEST_F(SavingTest, NewDocumentGoesThroughSaveAsAndAdoptsTheName) {
  // The file does not exist yet at this point, so Add makes a new document. Writing it first would
  // have loaded it instead.
  TQXMemo& memo = window.Add(folder / "New1.txt");
  Type(memo, 0, 0, u"hello");
  // A file of the display name exists: still asked, and Cancel keeps the document modified.
  writeAll(folder / "New1.txt", "unrelated");
  prompts.Names.push_back(std::nullopt);
  EXPECT_FALSE(saving.SaveDocumentAndReport());
  EXPECT_EQ(prompts.Proposed.back(), folder / "New1.txt");
  EXPECT_TRUE(memo.Modified());
  EXPECT_EQ(readAll(folder / "New1.txt"), "unrelated");

  // A confirmed name changes the path, the tab's caption and the window's caption, and the
  // document stops being new.
  prompts.Names.push_back(folder / "greeting.py");
  ASSERT_TRUE(saving.SaveDocumentAndReport());
  EXPECT_EQ(readAll(folder / "greeting.py"), "hello");
  EXPECT_EQ(memo.FilePath(), folder / "greeting.py");
  EXPECT_FALSE(memo.Modified());
  EXPECT_FALSE(memo.NewDocument());
  EXPECT_EQ(window.Captions[0], u"greeting.py");
  EXPECT_EQ(u8(window.WindowCaption), "Wexo - " + (folder / "greeting.py"));
  // The cancelled dialog before did not count as a rename.
  EXPECT_EQ(window.Renamed, 1);
  EXPECT_TRUE(window.ExtensionChanged);

  // Save As to the same extension keeps the highlighter; line breaks are left as they are.
  memo.Lines().SetNewlineType(TSysTextType::sttUnix);
  // Column 5 is the end of "hello", so Enter adds an empty second line, which is saved as one LF
  // under the Unix setting.
  memo.SetTextCursor(5, 0, true);
  memo.EnterPress();
  prompts.Names.push_back(folder / "other.py");
  // Asks for a name although the document already has a file, unlike SaveDocumentAndReport, which
  // writes to the known path.
  ASSERT_TRUE(saving.SaveDocumentFile());
  EXPECT_FALSE(window.ExtensionChanged);
  EXPECT_EQ(readAll(folder / "other.py"), "hello\n");
  EXPECT_FALSE(memo.Modified());
}

// Goes through three ways of saving a read-only file: the dialog cancelled, the same path
// confirmed in it, and the setting that allows overwriting. The text grows at the front with each
// edit, so the file's content shows which save reached the disk.
TEST_F(SavingTest, ReadOnlyFileAsksForAnotherNameUnlessOverwriting) {
  const std::string path = folder / "locked.txt";
  writeAll(path, "old\n");
  ::chmod(path.c_str(), 0444);
  TQXMemo& memo = window.Add(path);
  Type(memo, 0, 0, u"new ");
  // OverwriteReadOnly off: the save dialog proposes the same path; Cancel writes nothing.
  prompts.Names.push_back(std::nullopt);
  EXPECT_FALSE(saving.SaveDocumentAndReport());
  EXPECT_EQ(prompts.Proposed.back(), path);
  EXPECT_EQ(readAll(path), "old\n");
  EXPECT_TRUE(memo.Modified());

  // Confirming the same path in the dialog: the store refuses, and the question decides.
  prompts.Names.push_back(path);
  prompts.Answers.push_back(mrYes);
  ASSERT_TRUE(saving.SaveDocumentAndReport());
  EXPECT_NE(prompts.Asked.back().Text.find(u"read-only"), std::u16string::npos);
  EXPECT_EQ(readAll(path), "new old\n");

  // OverwriteReadOnly on: written in place, and it stays read-only.
  settings.WriteBool(u"EditorMisc", u"OverwriteReadOnly", true);
  Type(memo, 0, 0, u"x");
  ASSERT_TRUE(saving.SaveDocumentAndReport());
  EXPECT_EQ(readAll(path), "xnew old\n");
  struct stat info{};
  // 0222 covers the write bits of owner, group and others; none of them may be set after the save.
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0222, 0u);
}

TEST_F(SavingTest, RefusalsBecomeQuestions) {
  const std::string path = folder / "cp.txt";
  writeAll(path, "abc\r\ndef\r\n");
  TQXMemo& memo = window.Add(path);
  // The loaded text is plain ASCII, so the change of code page leaves it alone. The two Chinese
  // characters typed next have no place in 1252, and it is they that the save stumbles over.
  memo.Lines().SetCodePage(1252);
  Type(memo, 1, 1, u"\u4e2d\u4e2e");
  // No: nothing written, still modified; the question names the count and the first place.
  prompts.Answers.push_back(mrNo);
  EXPECT_FALSE(saving.SaveDocumentAndReport());
  const std::string asked = u8(prompts.Asked.back().Text);
  EXPECT_NE(asked.find("2 characters"), std::string::npos) << asked;
  EXPECT_NE(asked.find("line 2, column 2"), std::string::npos) << asked;
  EXPECT_EQ(readAll(path), "abc\r\ndef\r\n");
  EXPECT_TRUE(memo.Modified());
  prompts.Answers.push_back(mrYes);
  ASSERT_TRUE(saving.SaveDocumentAndReport());
  EXPECT_EQ(readAll(path), "abc\r\nd??ef\r\n");

  // A document whose load failed part-way: saving over its file asks first.
  const std::string broken = folder / "broken.txt";
  std::string whole;
  // Makes 18,890 bytes: 10 rows of 7, 90 of 8, 900 of 9 and 1,000 of 10.
  for (int i = 0; i < 2000; ++i) whole += "row " + std::to_string(i) + "\r\n";
  writeAll(broken, whole);
  TQXMemo& partial = window.Add(broken);
  partial.Lines().SetCodePage(1252);
  partial.Lines().SetLoadChunkSize(100);
  // 1,000 reads of at most 16 bytes give no more than 16,000 of the 18,890 bytes, so the stream is
  // sure to fail before the end. Shorter rows or a higher limit would let the load finish.
  TFailingStream failing(whole, 1000);
  EXPECT_ANY_THROW(partial.Lines().LoadFromFile(broken, true, &failing));
  ASSERT_TRUE(partial.Lines().LoadIncomplete());
  partial.ClearAndSetModified(false, false);
  prompts.Answers.push_back(mrNo);
  EXPECT_FALSE(saving.SaveDocumentAndReport(&partial));
  EXPECT_NE(prompts.Asked.back().Text.find(u"could not be read completely"), std::u16string::npos);
  EXPECT_EQ(readAll(broken), whole);
  EXPECT_TRUE(partial.Modified());
  prompts.Answers.push_back(mrYes);
  EXPECT_TRUE(saving.SaveDocumentAndReport(&partial));
  // After Yes the file holds just what had been read, so the rest of it is gone. This is the loss
  // the question warns of.
  EXPECT_LT(readAll(broken).size(), whole.size());
}

TEST_F(SavingTest, FailedWriteSaysWhyAndKeepsTheDocumentModified) {
  const std::string path = folder / "full.txt";
  // Every write to /dev/full fails as if the disk had no space left.
  ASSERT_EQ(::symlink("/dev/full", path.c_str()), 0);
  // Added under a name that does not exist and turned to the link afterwards. Add on the link
  // itself would try to load it, and reading /dev/full gives zero bytes without end.
  TQXMemo& memo = window.Add(folder / "plain.txt");
  // Without this the save would ask for a name instead of trying to write.
  memo.SetNewDocument(false);
  memo.SetFilePath(path);
  Type(memo, 0, 0, u"data");
  prompts.Answers.push_back(mrOk);
  EXPECT_FALSE(saving.SaveDocumentAndReport());
  ASSERT_EQ(prompts.Asked.size(), 1u);
  EXPECT_NE(prompts.Asked[0].Text.find(u"Could not save the file!"), std::u16string::npos);
  // The text has to be longer than the fixed sentence, which means that a reason follows it.
  EXPECT_GT(prompts.Asked[0].Text.size(), std::u16string(u"Could not save the file!").size());
  EXPECT_TRUE(memo.Modified());
}

TEST_F(SavingTest, SaveAllSavesTheOthersAndReportsTheOneThatFails) {
  std::vector<TQXMemo*> memos;
  for (const char* name : {"first.txt", "second.txt", "third.txt"}) {
    writeAll(folder / name, "text\n");
    memos.push_back(&window.Add(folder / name));
  }
  // Replaced after it was loaded, so the editor holds good text while its path now leads to a
  // device that refuses writes.
  fs::remove(folder / "second.txt");
  ASSERT_EQ(::symlink("/dev/full", (folder / "second.txt").c_str()), 0);
  memos[1]->RecordDiskStamp(folder / "second.txt");  // known as it is now: only the write fails
  for (TQXMemo* memo : memos) Type(*memo, 0, 0, u"+");
  TQXMemo& fresh = window.Add(folder / "New1.txt");
  Type(fresh, 0, 0, u"new");
  prompts.Answers.push_back(mrOk);  // the report of the second
  prompts.Names.push_back(folder / "named.txt");
  // False because one document failed, even though those after it were still saved.
  EXPECT_FALSE(saving.SaveAllDocuments());
  EXPECT_FALSE(memos[0]->Modified());
  EXPECT_TRUE(memos[1]->Modified());
  EXPECT_FALSE(memos[2]->Modified());
  EXPECT_FALSE(fresh.Modified());
  EXPECT_EQ(readAll(folder / "first.txt"), "+text\n");
  EXPECT_EQ(readAll(folder / "third.txt"), "+text\n");
  EXPECT_EQ(readAll(folder / "named.txt"), "new");
  EXPECT_EQ(window.Captions[3], u"named.txt");
  // The document named in the dialog joins the recent files; the ones saved under their own paths
  // do not.
  EXPECT_EQ(Recent(), std::vector<std::string>{folder / "named.txt"});
  ASSERT_EQ(prompts.Asked.size(), 1u);
  EXPECT_NE(prompts.Asked[0].Text.find(u"Could not save"), std::u16string::npos);
}

// The backup folder is given as the relative name "kept" and is found beside the document. The
// backup holds the content from before the save, "v1", while the file gets "v2 v1".
TEST_F(SavingTest, SaveAllHonoursTheBackupSettings) {
  const std::string path = folder / "doc.txt";
  writeAll(path, "v1\n");
  TQXMemo& memo = window.Add(path);
  settings.WriteBool(u"Save", u"Backup", true);
  settings.WriteBool(u"Save", u"BackupToFolder", true);
  settings.WriteString(u"Save", u"BackupFolderPath", u"kept");
  Type(memo, 0, 0, u"v2 ");
  ASSERT_TRUE(saving.SaveAllDocuments());
  ASSERT_TRUE(memo.LastBackup().Made);
  EXPECT_EQ(fs::path(memo.LastBackup().BackupPath).parent_path(), fs::path(folder / "kept"));
  EXPECT_EQ(readAll(memo.LastBackup().BackupPath), "v1\n");
  EXPECT_EQ(readAll(path), "v2 v1\n");
}

// ---- Closing ------------------------------------------------------------------------------------

TEST_F(SavingTest, CloseAsksForAModifiedDocumentAndListsTheSavedOnes) {
  const std::string kept = folder / "kept.txt";
  const std::string dropped = folder / "dropped.txt";
  writeAll(kept, "k\n");
  writeAll(dropped, "d\n");
  window.Add(kept);
  TQXMemo& modified = window.Add(dropped);
  Type(modified, 0, 0, u"zz");

  // Cancel keeps the tab; No closes it unsaved and keeps it off the recent files.
  prompts.Answers.push_back(mrCancel);
  EXPECT_FALSE(saving.CloseDocument());
  EXPECT_EQ(window.PageCount(), 2);
  ASSERT_EQ(prompts.Asked.size(), 1u);
  EXPECT_EQ(prompts.Asked[0].Caption, u"Message");
  EXPECT_EQ(prompts.Asked[0].Text, u"The current file has changed. Save changes?");
  EXPECT_EQ(prompts.Asked[0].Buttons, unsigned(pbYes | pbNo | pbCancel));
  prompts.Answers.push_back(mrNo);
  // Removing this tab makes the one before it active, so the next CloseDocument acts on the
  // unmodified file.
  EXPECT_TRUE(saving.CloseDocument());
  EXPECT_EQ(window.PageCount(), 1);
  EXPECT_EQ(readAll(dropped), "d\n");
  EXPECT_TRUE(Recent().empty());

  // An unmodified document closes without a question and joins the recent files.
  EXPECT_TRUE(saving.CloseDocument());
  EXPECT_EQ(window.PageCount(), 0);
  EXPECT_EQ(Recent(), std::vector<std::string>{kept});
  EXPECT_EQ(window.WindowCaption, u"Wexo");
  // The count is still two, so the last close asked nothing.
  EXPECT_EQ(prompts.Asked.size(), 2u);
}

// Yes leads to the save dialog because the document is new, and cancelling the dialog stops the
// close as well.
TEST_F(SavingTest, CloseWithAFailedSaveOrACancelledDialogKeepsTheTab) {
  TQXMemo& fresh = window.Add(folder / "New1.txt");
  Type(fresh, 0, 0, u"unsaved");
  prompts.Answers.push_back(mrYes);
  prompts.Names.push_back(std::nullopt);
  EXPECT_FALSE(saving.CloseDocument());
  EXPECT_EQ(window.PageCount(), 1);
  EXPECT_TRUE(fresh.Modified());

  // While a macro is being recorded the close is refused before any question. No answer is queued,
  // so a question would fail the test.
  window.Recording = true;
  EXPECT_FALSE(saving.CloseDocument());
  EXPECT_EQ(window.PageCount(), 1);
}

// Questions run from the first tab to the last, and tabs are removed after the last answer. A
// cancel therefore keeps all three tabs, even the one already saved, and leaves the one it was
// asked about active.
TEST_F(SavingTest, CloseAllMatrix) {
  struct Case {
    const char* name;
    std::vector<int> answers;
    int pagesLeft;
    std::vector<bool> saved;
    // Compared when tabs are left; the -1 of the other rows is not looked at.
    int active;
    // Holds the documents that were unmodified when they closed. With yes, no, yes the second was
    // dropped unsaved, which leaves 0 and 2.
    std::vector<int> recentOrder;  // indices of the documents in the recent list, newest first
  };
  const Case cases[] = {
      {"yes to all on the first", {mrYesToAll}, 0, {true, true, true}, -1, {0, 1, 2}},
      {"no to all on the first", {mrNoToAll}, 0, {false, false, false}, -1, {}},
      {"cancel on the second", {mrYes, mrCancel}, 3, {true, false, false}, 1, {}},
      {"yes, no, yes", {mrYes, mrNo, mrYes}, 0, {true, false, true}, -1, {0, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TemporaryFolder here;
    TTestWindow w;
    TScriptedPrompts p;
    TQXMRUList list;
    TSaving s(w, p, list, &settings);
    std::vector<std::string> paths;
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
      paths.push_back(here / name);
      writeAll(paths.back(), "old\n");
      Type(w.Add(paths.back()), 0, 0, u"new ");
    }
    // The last tab is made active to show that the questions begin with the first tab, a.txt, all
    // the same.
    w.Active = 2;
    p.Answers.assign(c.answers.begin(), c.answers.end());
    const bool closed = s.CloseAllDocuments(true);
    EXPECT_EQ(closed, c.pagesLeft == 0);
    EXPECT_EQ(w.PageCount(), c.pagesLeft);
    EXPECT_TRUE(p.Answers.empty());
    // One question for each answer: after an answer for all, the remaining documents are not asked
    // about.
    EXPECT_EQ(p.Asked.size(), c.answers.size());
    EXPECT_EQ(p.Asked[0].Caption, u"Wexo Message");
    EXPECT_EQ(p.Asked[0].Text, u"Save changes made to file ?\r\n\r\na.txt");
    EXPECT_EQ(p.Asked[0].Buttons, unsigned(pbYes | pbNo | pbCancel | pbNoToAll | pbYesToAll));
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(readAll(paths[i]), c.saved[i] ? "new old\n" : "old\n") << i;
    if (c.pagesLeft > 0) {
      EXPECT_EQ(w.Active, c.active);
    } else {
      EXPECT_EQ(w.WindowCaption, u"Wexo");
    }
    std::vector<std::u16string> expected;
    // Tabs close from the last to the first: the first document ends up newest.
    for (const int i : c.recentOrder) expected.push_back(QString::fromStdString(paths[static_cast<std::size_t>(i)]).toStdU16String());
    EXPECT_EQ(list.Strings(), expected);
    // The file states are written once for each Close All, a cancelled one included.
    EXPECT_EQ(w.StatesWritten, 1);
  }
}

TEST_F(SavingTest, LastTabClosedMinimisesOrClosesTheWindowAsSet) {
  writeAll(folder / "a.txt", "a");
  window.Add(folder / "a.txt");
  settings.WriteBool(u"Customize", u"CloseOnNoFiles", true);
  ASSERT_TRUE(saving.CloseAllDocuments(true));
  EXPECT_EQ(window.Closed, 1);
  // The test window just counts the request to close, so it can be used again.
  window.Add(folder / "a.txt");
  // Both settings are on from here, and minimising wins: the count of closes stays at 1.
  settings.WriteBool(u"Customize", u"MinimizeNoFiles", true);
  ASSERT_TRUE(saving.CloseDocument());
  EXPECT_EQ(window.Minimized, 1);
  EXPECT_EQ(window.Closed, 1);
}

TEST_F(SavingTest, ClosingTheApplicationEndsClipboardCaptureInEveryTab) {
  /** Keeps the closed editors, so that their state can be read afterwards. */
  struct TClosingWindow : TTestWindow {
    bool Quitting = true;
    // Hides the counter of the same name in TTestWindow, which CloseWindow goes on counting.
    std::vector<std::unique_ptr<TQXMemo>> Closed;
    bool ClosingApplication() const override { return Quitting; }
    void RemovePage(int index) override {
      // The editor is moved out before the base erases its slot; in the other order it would
      // already be destroyed.
      Closed.push_back(std::move(Pages.at(static_cast<std::size_t>(index))));
      TTestWindow::RemovePage(index);
    }
  };
  for (const bool quitting : {true, false}) {
    TClosingWindow w;
    w.Quitting = quitting;
    TScriptedPrompts p;
    TQXMRUList list;
    TSaving s(w, p, list, &settings);
    w.Add(folder / "new1.txt").acnSetClipboardCapture();
    w.Add(folder / "new2.txt");
    w.Add(folder / "new3.txt").acnSetClipboardCapture();
    ASSERT_TRUE(s.CloseAllDocuments(false));
    // The editors are kept in the order they were closed, so the check below tells them apart by
    // path. When quitting, none may still capture; otherwise the first and third tabs still do,
    // and the second never did.
    ASSERT_EQ(w.Closed.size(), 3u);
    // Closing tabs one by one leaves capture to the editor's own end.
    for (const auto& memo : w.Closed) EXPECT_EQ(memo->CaptureClipboard(), !quitting && memo->FilePath() != folder / "new2.txt");
  }
}

// ---- Reload ---------------------------------------------------------------------------------------

TEST_F(SavingTest, ReloadOfAModifiedDocumentAsks) {
  const std::string path = folder / "r.txt";
  // Two CRLF and one LF, which the status after a reload reports as mixed.
  writeAll(path, "disk\r\nmore\nlast\r\n");
  TQXMemo& memo = window.Add(path);
  Type(memo, 0, 0, u"edit ");

  prompts.Answers.push_back(mrCancel);
  saving.ReloadCurrentDocument();
  EXPECT_EQ(memo.Lines().Get(0), u"edit disk");
  EXPECT_TRUE(memo.Modified());

  // No drops the edit and reads the file again.
  prompts.Answers.push_back(mrNo);
  saving.ReloadCurrentDocument();
  EXPECT_EQ(memo.Lines().Get(0), u"disk");
  EXPECT_FALSE(memo.Modified());
  EXPECT_EQ(window.ReloadStatus, u" (*Mixed Windows)");

  Type(memo, 0, 0, u"kept ");
  // Yes saves first and then reloads, so the typed text comes back from the disk, and the lone LF
  // is still there in the file.
  prompts.Answers.push_back(mrYes);
  saving.ReloadCurrentDocument();
  EXPECT_EQ(memo.Lines().Get(0), u"kept disk");
  EXPECT_EQ(readAll(path), "kept disk\r\nmore\nlast\r\n");

  // A read-only document stays read-only.
  memo.SetReadOnly(true);
  // The document is unmodified, so it reloads without a question; no answer is queued for one.
  saving.ReloadCurrentDocument();
  EXPECT_TRUE(memo.ReadOnly());

  // When the file is gone the edits stay, and so does their mark.
  memo.SetReadOnly(false);
  Type(memo, 0, 0, u"x");
  fs::remove(path);
  // No agrees to lose the edits, but with the file gone there is nothing to replace them, so the
  // text must not be cleared before the load has succeeded.
  prompts.Answers.push_back(mrNo);
  saving.ReloadCurrentDocument();
  EXPECT_EQ(memo.Lines().Get(0), u"xkept disk");
  EXPECT_TRUE(memo.Modified());
}

}  // namespace
}  // namespace wexo::app
