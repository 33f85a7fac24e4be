// The editor's save, backups and reload: what reaches the disk, what a failed save leaves, the
// saved state afterwards, backups rotating oldest first, the automatic-save skip, recovery copies
// and a reload that keeps caret, top row and marks where the rows still exist.
#include <gtest/gtest.h>

#include <QTest>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../../common/FileBytes.h"
#include "../../common/TemporaryFolder.h"
#include "../MemoTestSupport.h"
#include "memo/control/QXMemo.h"

namespace wexo {
namespace {

using test::writeAll;
using test::readAll;
using test::namesIn;

namespace fs = std::filesystem;

void Open(TQXMemo& memo, const std::string& path) {
  memo.SetFilePath(path);
  memo.Lines().LoadFromFile(path, true, nullptr);
  memo.SetModified(false);
  memo.RecordDiskStamp(path);
}

void Type(TQXMemo& memo, int x, int y, std::u16string_view text) {
  memo.SetTextCursor(x, y, true);
  for (const char16_t c : text) memo.InsertChar(c);
}

class MemoSaveTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }
  void SetUp() override {
    memo.SetAutoIndent(false);
    path = folder / "notes.txt";
    writeAll(path, "one\r\ntwo\r\nthree\r\n");
    Open(memo, path);
  }
  test::TemporaryFolder folder;
  std::string path;
  TQXMemo memo;
};

TEST_F(MemoSaveTest, SaveWritesMarksSavedAndReadsTheStampBack) {
  Type(memo, 3, 0, u"!");
  ASSERT_TRUE(memo.Modified());
  memo.SetNewDocument(true);
  const TSaveResult result = memo.SaveDocument({});
  ASSERT_TRUE(result.Ok()) << result.Message;
  EXPECT_EQ(readAll(path), "one!\r\ntwo\r\nthree\r\n");
  EXPECT_FALSE(memo.Modified());
  EXPECT_FALSE(memo.NewDocument());
  EXPECT_TRUE(memo.ModifiedAndSaved());
  EXPECT_TRUE(memo.IsLineChangedAndSaved(0));
  ASSERT_TRUE(memo.DiskStamp().has_value());
  EXPECT_EQ(*memo.DiskStamp(), *platform::fileStamp(path));
  EXPECT_GT(memo.FileTimeStamp(), 40000.0);  // a day count of this century
  // Undo after the save: modified again, and undoing it back to the save point is not.
  memo.Undo();
  EXPECT_TRUE(memo.Modified());
  memo.Redo();
  EXPECT_FALSE(memo.Modified());
}

TEST_F(MemoSaveTest, TypingIntoAParagraphSeparatorsEmptyRowReopensAsShown) {
  // "a", U+2029, "b" shows a, an empty row, b; text typed into the empty row must come back
  // from the saved file as the rows the editor showed, and undone, the file is as it was.
  const std::string original = "a\xE2\x80\xA9" "b";
  writeAll(path, original);
  memo.Lines().SetCodePage(65001);
  Open(memo, path);
  ASSERT_EQ(memo.Lines().Count(), 3);
  memo.SetTextCursor(0, 1, true);
  QTest::keyClicks(&memo, "XY");
  const std::vector<std::u16string> shown = {u"a", u"XY", u"b"};
  std::vector<std::u16string> rows;
  for (int i = 0; i < memo.Lines().Count(); ++i) rows.emplace_back(memo.Lines().GetLineString(i));
  ASSERT_EQ(rows, shown);
  ASSERT_TRUE(memo.SaveDocument({}).Ok());
  EXPECT_EQ(readAll(path), "a\r\nXY\r\nb");
  TQXMemo reopened;
  reopened.Lines().SetCodePage(65001);
  Open(reopened, path);
  rows.clear();
  for (int i = 0; i < reopened.Lines().Count(); ++i) rows.emplace_back(reopened.Lines().GetLineString(i));
  EXPECT_EQ(rows, shown);
  for (int guard = 0; guard < 10 && memo.Lines().GetLineString(1) != u""; ++guard) memo.Undo();
  ASSERT_TRUE(memo.SaveDocument({}).Ok());
  EXPECT_EQ(readAll(path), original);
}

TEST_F(MemoSaveTest, FailedSaveKeepsTheFileAndTheModifiedDocument) {
  Type(memo, 0, 1, u"x");
  const std::string before = readAll(path);
  // A folder where the file should be: nothing can be written there.
  const TSaveResult result = memo.SaveToFile(folder / "", {});
  EXPECT_FALSE(result.Ok());
  EXPECT_FALSE(result.Message.empty());
  EXPECT_TRUE(memo.Modified());
  EXPECT_EQ(readAll(path), before);
  // A read-only file is refused until the caller agrees.
  ::chmod(path.c_str(), 0444);
  TMemoSaveFlags flags;
  EXPECT_EQ(memo.SaveDocument(flags).Status, TSaveResult::TStatus::ReadOnlyTarget);
  EXPECT_TRUE(memo.Modified());
  EXPECT_EQ(readAll(path), before);
  flags.Options.OverwriteReadOnly = true;
  ASSERT_TRUE(memo.SaveDocument(flags).Ok());
  EXPECT_EQ(readAll(path), "one\r\nxtwo\r\nthree\r\n");
  struct stat info{};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0444u);
}

TEST_F(MemoSaveTest, UnencodableTextIsRefusedUntilAllowed) {
  memo.Lines().SetCodePage(1252);
  Type(memo, 0, 0, u"\u4e2d");
  TMemoSaveFlags flags;
  const TSaveResult refused = memo.SaveDocument(flags);
  ASSERT_EQ(refused.Status, TSaveResult::TStatus::Lossy);
  EXPECT_EQ(refused.Unencodable, 1u);
  EXPECT_EQ(refused.FirstUnencodable.Line, 0);
  EXPECT_EQ(refused.FirstUnencodable.Column, 0);
  EXPECT_EQ(readAll(path), "one\r\ntwo\r\nthree\r\n");
  EXPECT_TRUE(memo.Modified());
  flags.Options.AllowLossy = true;
  ASSERT_TRUE(memo.SaveDocument(flags).Ok());
  EXPECT_EQ(readAll(path), "?one\r\ntwo\r\nthree\r\n");
}

TEST_F(MemoSaveTest, BackupsRotateOldestFirstAndKeepTheDocumentInPlace) {
  memo.SetMaxBackupFiles(3);
  TMemoSaveFlags flags;
  flags.bBackup = true;
  // Two older backups in one second: .99 and .100 (the unpadded form) plus a padded one.
  writeAll(folder / "notes_(qx-penwix_2020-01-01 10.00.00.99).txt", "old99");
  writeAll(folder / "notes_(qx-penwix_2020-01-01 10.00.00.100).txt", "old100");
  writeAll(folder / "notes_(qx-penwix_2020-01-01 10.00.01.005).txt", "old1005");
  writeAll(folder / "notes_(qx-penwix_2020-01-01 10.00.00.01).txt.bak", "other kind");
  Type(memo, 0, 0, u"a");
  ASSERT_TRUE(memo.SaveDocument(flags).Ok());
  const std::set<std::string> names = namesIn(folder.path());
  EXPECT_FALSE(names.contains("notes_(qx-penwix_2020-01-01 10.00.00.99).txt"));   // the oldest went
  EXPECT_TRUE(names.contains("notes_(qx-penwix_2020-01-01 10.00.00.100).txt"));
  EXPECT_TRUE(names.contains("notes_(qx-penwix_2020-01-01 10.00.01.005).txt"));
  EXPECT_TRUE(names.contains("notes_(qx-penwix_2020-01-01 10.00.00.01).txt.bak"));  // not counted
  ASSERT_TRUE(memo.LastBackup().Made);
  EXPECT_EQ(readAll(memo.LastBackup().BackupPath), "one\r\ntwo\r\nthree\r\n");
  // Three digits of milliseconds in the new name.
  const std::string made = fs::path(memo.LastBackup().BackupPath).filename().string();
  EXPECT_EQ(made.size(), std::string("notes_(qx-penwix_2024-03-05 14.07.09.045).txt").size()) << made;
  EXPECT_EQ(readAll(path), "aone\r\ntwo\r\nthree\r\n");

  // With ".bak": only those count.
  flags.bBackupExt = true;
  Type(memo, 0, 0, u"b");
  ASSERT_TRUE(memo.SaveDocument(flags).Ok());
  EXPECT_TRUE(fs::path(memo.LastBackup().BackupPath).string().ends_with(".txt.bak"));
  EXPECT_EQ(readAll(memo.LastBackup().BackupPath), "aone\r\ntwo\r\nthree\r\n");
  EXPECT_EQ(namesIn(folder.path()).size(), 6u);  // document, three plain backups, two .bak
}

TEST_F(MemoSaveTest, BackupFolders) {
  TMemoSaveFlags flags;
  flags.bBackup = true;
  // Relative: a folder of that name beside the document, made on demand.
  flags.sBackupFolder = "old";
  Type(memo, 0, 0, u"1");
  ASSERT_TRUE(memo.SaveDocument(flags).Ok());
  ASSERT_TRUE(memo.LastBackup().Made);
  EXPECT_EQ(fs::path(memo.LastBackup().BackupPath).parent_path(), fs::path(folder / "old"));
  EXPECT_EQ(readAll(path), "1one\r\ntwo\r\nthree\r\n");

  // Absolute and missing, with a handler: the handler hears of it, no backup, the save goes on.
  std::u16string reported;
  memo.OnBackupError = [&](TQXCustomMemo*, const std::u16string& folderName) { reported = folderName; };
  flags.sBackupFolder = folder / "missing/deeper";
  Type(memo, 0, 0, u"2");
  ASSERT_TRUE(memo.SaveDocument(flags).Ok());
  EXPECT_FALSE(memo.LastBackup().Made);
  EXPECT_EQ(QString::fromStdU16String(reported).toStdString(), flags.sBackupFolder);
  EXPECT_EQ(readAll(path), "21one\r\ntwo\r\nthree\r\n");

  // Without a handler: a folder named like its last part beside the document.
  memo.OnBackupError = nullptr;
  Type(memo, 0, 0, u"3");
  ASSERT_TRUE(memo.SaveDocument(flags).Ok());
  ASSERT_TRUE(memo.LastBackup().Made);
  EXPECT_EQ(fs::path(memo.LastBackup().BackupPath).parent_path(), fs::path(folder / "deeper"));

  // A new document has nothing to back up.
  TQXMemo fresh;
  fresh.SetFilePath(folder / "fresh.txt");
  fresh.SetText(u"new");
  flags.sBackupFolder.clear();
  ASSERT_TRUE(fresh.SaveDocument(flags).Ok());
  EXPECT_FALSE(fresh.LastBackup().Made);
  EXPECT_EQ(readAll(folder / "fresh.txt"), "new");
}

TEST_F(MemoSaveTest, AutomaticSilentSaveSkipsAnUnchangedDocument) {
  TMemoSaveFlags flags;
  flags.bAutoSave = true;
  flags.bSilent = true;
  writeAll(path, "changed outside");
  EXPECT_FALSE(memo.SaveDocument(flags).Ok());
  EXPECT_EQ(readAll(path), "changed outside");
  Type(memo, 0, 0, u"x");
  ASSERT_TRUE(memo.SaveDocument(flags).Ok());
  EXPECT_EQ(readAll(path), "xone\r\ntwo\r\nthree\r\n");
}

TEST_F(MemoSaveTest, RecoveryCopyLeavesTheDocumentModifiedAndItsName) {
  Type(memo, 0, 0, u"x");
  TMemoSaveFlags flags;
  flags.bSaveTempFile = true;
  const std::string copy = folder / "copy.txt";
  ASSERT_TRUE(memo.SaveToFile(copy, flags).Ok());
  EXPECT_EQ(readAll(copy), "xone\r\ntwo\r\nthree\r\n");
  EXPECT_EQ(readAll(path), "one\r\ntwo\r\nthree\r\n");
  EXPECT_TRUE(memo.Modified());
  EXPECT_EQ(memo.Lines().FileName(), path);

  // Reloading from the copy: the restored text stays modified and the copy's path is let go.
  memo.SetTempFilePath(copy);
  memo.Undo();
  ASSERT_TRUE(memo.ReloadFile(true));
  EXPECT_EQ(memo.Lines().Get(0), u"xone");
  EXPECT_TRUE(memo.Modified());
  EXPECT_TRUE(memo.TempFilePath().empty());
}

TEST_F(MemoSaveTest, ReloadKeepsCaretTopRowAndMarksWhereRowsRemain) {
  std::string text;
  for (int i = 0; i < 50; ++i) text += "line " + std::to_string(i) + "\n";
  writeAll(path, text);
  Open(memo, path);
  for (const auto& [row, number] : {std::pair{40, 2}, std::pair{10, 1}}) {
    memo.Lines().GetMutableLineAttribute(row)->Bookmark = static_cast<std::int8_t>(number);
    memo.SetBookmarkListValue(number, true);
  }
  memo.Lines().GetMutableLineAttribute(12)->SetLinemark(true);
  memo.Lines().GetMutableLineAttribute(45)->SetLinemark(true);
  memo.SetTextCursor(3, 20, true);
  Type(memo, 3, 20, u"edit");

  // The file shrank to 30 rows.
  std::string shorter;
  for (int i = 0; i < 30; ++i) shorter += "row " + std::to_string(i) + "\n";
  writeAll(path, shorter);
  ASSERT_TRUE(memo.ReloadFile(false));
  EXPECT_EQ(memo.Lines().Get(20), u"row 20");
  EXPECT_FALSE(memo.Modified());
  EXPECT_FALSE(memo.ModifiedAndSaved());
  EXPECT_EQ(memo.CurY(), 20);
  EXPECT_EQ(memo.Lines().GetLineAttribute(10).Bookmark, 1);
  EXPECT_TRUE(memo.BookmarkListValue(1));
  EXPECT_FALSE(memo.BookmarkListValue(2));  // its row is gone
  EXPECT_TRUE(memo.Lines().GetLineAttribute(12).Linemark());
  EXPECT_FALSE(memo.CanUndo());

  // Caret beyond the new end: row 0, column 0.
  memo.SetTextCursor(2, 25, true);
  writeAll(path, "a\nb\n");
  ASSERT_TRUE(memo.ReloadFile(false));
  EXPECT_EQ(memo.CurY(), 0);
  EXPECT_EQ(memo.CurX(), 0);

  // A missing file: nothing happens.
  Type(memo, 0, 0, u"z");
  fs::remove(path);
  EXPECT_FALSE(memo.ReloadFile(false));
  EXPECT_EQ(memo.Lines().Get(0), u"za");
  EXPECT_TRUE(memo.Modified());
}

TEST_F(MemoSaveTest, ReloadTakesTheReadOnlyStateOfTheFile) {
  ::chmod(path.c_str(), 0444);
  ASSERT_TRUE(memo.ReloadFile(false));
  EXPECT_TRUE(memo.ReadOnly());
  ::chmod(path.c_str(), 0644);
  ASSERT_TRUE(memo.ReloadFile(false));
  EXPECT_FALSE(memo.ReadOnly());
}

TEST_F(MemoSaveTest, RevertToWalksTheUndoListBothWaysAndStopsAtItsEnds) {
  Type(memo, 0, 0, u"a");
  Type(memo, 0, 1, u"b");
  Type(memo, 0, 2, u"c");
  const int newest = memo.InternalUndoList().Pos();
  const int count = memo.InternalUndoList().Count();
  memo.RevertTo(count);  // everything undone
  EXPECT_EQ(memo.GetText(), u"one\r\ntwo\r\nthree\r\n");
  memo.RevertTo(newest);
  EXPECT_EQ(memo.GetText(), u"aone\r\nbtwo\r\ncthree\r\n");
  memo.RevertTo(newest);  // the current position: nothing
  EXPECT_EQ(memo.GetText(), u"aone\r\nbtwo\r\ncthree\r\n");
  memo.RevertTo(count + 50);  // beyond the list: as far as it goes
  EXPECT_EQ(memo.GetText(), u"one\r\ntwo\r\nthree\r\n");
  memo.RevertTo(-7);
  EXPECT_EQ(memo.GetText(), u"aone\r\nbtwo\r\ncthree\r\n");
}

}  // namespace
}  // namespace wexo
