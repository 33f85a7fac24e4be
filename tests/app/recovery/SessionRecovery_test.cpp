// Session recovery in the real window: modified documents written by an idle pass come back
// after a crash with their text, encoding, caret and names; the questions are asked when they
// must be; nothing is passed off as recovered that was not; the last open files come back.
#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTimer>

#include <chrono>
#include <thread>

#include "../MainWindowFixture.h"
#include "app/commands/QXMRUList.h"
#include "app/filecheck/DiskStateProbe.h"
#include "app/recovery/SessionRecovery.h"
#include "memo/control/QXMemo.h"
#include "platform/FileStamp.h"
#include "text/ini/MemIni.h"

namespace wexo::test {
namespace {

std::u16string textOf(TQXMemo& memo) {
  std::u16string text;
  app::TakeDocumentText(memo, 0, text, std::chrono::steady_clock::time_point::max());
  return text;
}

class SessionRecoveryTest : public MainWindowFixture {
protected:
  /** The window, with its idle timer held: the tests run the passes themselves. */
  app::TMainForm& form() {
    app::TMainForm& window = MainWindowFixture::form();
    window.TempSaveTimer->stop();
    return window;
  }
  TQXMemo& open(const QString& path) {
    EXPECT_TRUE(form().OpenDocument(path, platform::kCodePageAutoDetect, false, false, false, false, {}, false));
    form().PageControl1Change();
    TQXMemo* memo = form().GetMemoControl(-1);
    EXPECT_NE(memo, nullptr);
    return *memo;
  }
  static void type(TQXMemo& memo, int x, int y, std::u16string_view text) {
    memo.SetTextCursor(x, y, true);
    for (const char16_t c : text) memo.InsertChar(c);
    EXPECT_TRUE(memo.Modified());
  }
  /** Runs one idle pass of the window and waits for its end; returns how it ended. */
  int idlePass() {
    app::TSessionRecovery* recovery = form().SessionRecovery();
    EXPECT_NE(recovery, nullptr);
    QSignalSpy ended(recovery, &app::TSessionRecovery::PassEnded);
    recovery->Tick(*form().TempSaveTimer, true);
    EXPECT_TRUE(serveUntil([&ended] { return !ended.isEmpty(); }));
    return ended.isEmpty() ? -1 : ended.front().front().toInt();
  }
  /** The window goes as a crash would take it: nothing emptied. */
  void crash() {
    app::PurgeTempOnExit = false;
    FForm.reset();
    app::FinalizeMainUnit();
  }
  int tabCount() { return form().GetPageCount(); }
  /** A new start told Yes: asked once, and its one document holds `text`. */
  void expectOneDocumentAfterTheQuestion(const std::u16string& text) {
    FAnswer = app::mrYes;
    form().RestoreSession();
    EXPECT_EQ(FPrompts.size(), 1);
    ASSERT_EQ(tabCount(), 1);
    EXPECT_EQ(textOf(*form().GetMemoControl(0)), text);
  }
  QString tabText(int index) { return form().PageControl1->tabText(index); }

  ScopedEnvironment FTimes{"WEXO_TEST_RECOVERY_TIMES", std::string("0,600000,600000")};
};

constexpr int kWritten = static_cast<int>(app::TRecoveryWriteResult::TStatus::Written);
constexpr int kStopped = static_cast<int>(app::TRecoveryWriteResult::TStatus::Stopped);

TEST_F(SessionRecoveryTest, ACrashAfterAnIdlePassBringsEveryModifiedDocumentBack) {
  // Two files of one name, one in a code page with CR LF, one left as it is, one never saved.
  const QString first = write(QStringLiteral("one/notes.txt"), QByteArray("caf\xe9\r\nsecond line\r\n"));
  const QString second = write(QStringLiteral("two/notes.txt"), QByteArray("\xef\xbb\xbfunix\nlines\n"));
  const QString plain = write(QStringLiteral("plain.txt"), QByteArray("untouched\n"));
  TQXMemo& a = open(first);
  type(a, 4, 0, u" au lait");
  TQXMemo& b = open(second);
  type(b, 0, 1, u"\u00e9t\u00e9 ");
  open(plain);
  form().emfNewClick();
  TQXMemo* fresh = form().GetMemoControl(-1);
  ASSERT_NE(fresh, nullptr);
  type(*fresh, 0, 0, u"never saved\r\nat all");
  const std::u16string textA = textOf(a), textB = textOf(b), textNew = textOf(*fresh);
  const int codePageA = static_cast<int>(a.Lines().CodePage());
  const bool bomB = b.UseBOM();
  const QString newCaption = tabText(3);
  ASSERT_EQ(idlePass(), kWritten);
  crash();

  FAnswer = app::mrYes;
  form().RestoreSession();
  ASSERT_EQ(FPrompts.size(), 1) << FPrompts.join(QLatin1Char('|')).toStdString();
  ASSERT_EQ(tabCount(), 4);
  TQXMemo* ra = form().GetMemoControl(0);
  TQXMemo* rb = form().GetMemoControl(1);
  TQXMemo* rp = form().GetMemoControl(2);
  TQXMemo* rn = form().GetMemoControl(3);
  EXPECT_EQ(textOf(*ra), textA);
  EXPECT_EQ(textOf(*rb), textB);
  EXPECT_EQ(textOf(*rn), textNew);
  EXPECT_EQ(textOf(*rp), u"untouched\n");
  EXPECT_TRUE(ra->Modified() && rb->Modified() && rn->Modified());
  EXPECT_FALSE(rp->Modified());
  EXPECT_EQ(QString::fromStdString(ra->FilePath()), first);
  EXPECT_EQ(QString::fromStdString(rb->FilePath()), second);
  EXPECT_FALSE(ra->NewDocument());
  EXPECT_TRUE(rn->NewDocument());
  EXPECT_EQ(static_cast<int>(ra->Lines().CodePage()), codePageA);
  EXPECT_EQ(rb->UseBOM(), bomB);
  EXPECT_EQ(ra->CurX(), 12);
  EXPECT_EQ(ra->CurY(), 0);
  EXPECT_EQ(tabText(0), QStringLiteral("notes.txt"));
  EXPECT_EQ(tabText(3), newCaption);
  // The files were not touched: the change check must not take them for changed ones.
  for (TQXMemo* restored : {ra, rb}) {
    EXPECT_EQ(app::CompareDiskStamps(restored->DiskStamp(), platform::fileStamp(restored->FilePath())), app::TDiskChange::None);
  }
  // Recent files and captions never name the recovery folder.
  for (const std::u16string& entry : form().MRU().Strings()) {
    EXPECT_FALSE(QString::fromStdU16String(entry).contains(QStringLiteral("/temp/"))) << QString::fromStdU16String(entry).toStdString();
  }
  EXPECT_FALSE(form().windowTitle().contains(QStringLiteral("/temp/")));
  // The restored document saves to its own file in its own encoding.
  ASSERT_EQ(ra->SaveToFile(first.toStdString(), TMemoSaveFlags{}).Status, TSaveResult::TStatus::Saved);
  QFile saved(first);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll(), QByteArray("caf\xe9 au lait\r\nsecond line\r\n"));
  // A crash right after the restore, before any new pass: the restored pass is still there.
  ASSERT_TRUE(form().HasSessionToRestore());
  crash();
  FPrompts.clear();
  form().RestoreSession();
  EXPECT_EQ(FPrompts.size(), 2) << "the restore question, and the one for the file saved since the copy";
  ASSERT_EQ(tabCount(), 4);
  EXPECT_EQ(textOf(*form().GetMemoControl(3)), textNew);
  // The next pass replaces it with what the tabs hold.
  type(*form().GetMemoControl(3), 0, 0, u"later ");
  ASSERT_EQ(idlePass(), kWritten);
  const auto replaced = form().SessionRecovery()->Store().Read();
  ASSERT_TRUE(replaced);
  ASSERT_EQ(replaced->Documents.size(), 4U);
  EXPECT_EQ(*replaced->Documents[3].Text, u"later " + textNew);
}

TEST_F(SessionRecoveryTest, EachWindowsDocumentsComeBackInAWindowOfTheirOwn) {
  // The first window: a (modified, active), b; a further window: c (modified), d (active), e (modified).
  TQXMemo& a = open(write(QStringLiteral("a.txt"), "a\n"));
  type(a, 0, 0, u"first ");
  open(write(QStringLiteral("b.txt"), "b\n"));
  form().PageControl1->setCurrentIndex(0);
  app::TMainForm* further = form().CreateExtraWindow({});
  ASSERT_NE(further, nullptr);
  const auto openThere = [further](const QString& path) {
    EXPECT_TRUE(further->OpenDocument(path, platform::kCodePageAutoDetect, false, false, false, false, {}, false));
    further->PageControl1Change();
    return further->GetMemoControl(-1);
  };
  type(*openThere(write(QStringLiteral("c.txt"), "c\n")), 0, 0, u"second ");
  openThere(write(QStringLiteral("d.txt"), "d\n"));
  type(*openThere(write(QStringLiteral("e.txt"), "e\n")), 0, 0, u"third ");
  further->PageControl1->setCurrentIndex(1);
  ASSERT_EQ(idlePass(), kWritten);
  const auto written = form().SessionRecovery()->Store().Read();
  ASSERT_TRUE(written);
  crash();

  const auto names = [](app::TMainForm& window) {
    QStringList list;
    for (int index = 0; index < window.GetPageCount(); ++index) list.append(window.PageControl1->tabText(index));
    return list.join(QLatin1Char(' '));
  };
  FAnswer = app::mrYes;
  form().RestoreSession();
  EXPECT_EQ(FPrompts.size(), 1);
  EXPECT_EQ(names(form()), QStringLiteral("a.txt b.txt"));
  EXPECT_EQ(form().PageControl1->currentIndex(), 0);
  EXPECT_FALSE(form().windowTitle().contains(QStringLiteral("b.txt"))) << form().windowTitle().toStdString();
  ASSERT_EQ(form().FExtFormList.size(), 1U);
  app::TMainForm* restored = form().GetLastExtForm();
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(names(*restored), QStringLiteral("c.txt d.txt e.txt"));
  EXPECT_EQ(restored->PageControl1->currentIndex(), 1);
  EXPECT_TRUE(restored->windowTitle().contains(QStringLiteral("d.txt"))) << restored->windowTitle().toStdString();
  EXPECT_EQ(textOf(*restored->GetMemoControl(2)), u"third e\n");
  EXPECT_TRUE(restored->GetMemoControl(2)->Modified());
  // The editors answer to the window they are in: a pass takes them from there again.
  ASSERT_EQ(idlePass(), kWritten);
  const auto again = form().SessionRecovery()->Store().Read();
  ASSERT_TRUE(again);
  ASSERT_EQ(again->Documents.size(), written->Documents.size());
  for (std::size_t index = 0; index < again->Documents.size(); ++index) {
    SCOPED_TRACE(index);
    EXPECT_EQ(again->Documents[index].Name, written->Documents[index].Name);
    EXPECT_EQ(again->Documents[index].Window, written->Documents[index].Window);
    EXPECT_EQ(again->Documents[index].Active, written->Documents[index].Active);
  }

  // A list written before windows were kept names none: everything into the first window, and
  // the last active block of it is the active tab.
  crash();
  // The second pass is current now; its list is the one rewritten.
  const std::string current = form().SessionRecovery()->Store().CurrentPassFolder();
  ASSERT_FALSE(current.empty());
  const std::string listPath = current + "/_left.ini";
  const auto withoutWindows = [&listPath] {
    QFile file(QString::fromStdString(listPath));
    if (!file.open(QIODevice::ReadOnly)) return false;
    QByteArray list = file.readAll();
    file.close();
    list.replace("Window=1\r\n", "").replace("Window=0\r\n", "");
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return file.write(list) == list.size();
  };
  ASSERT_TRUE(withoutWindows());
  FPrompts.clear();
  form().RestoreSession();
  EXPECT_EQ(names(form()), QStringLiteral("a.txt b.txt c.txt d.txt e.txt"));
  EXPECT_TRUE(form().FExtFormList.empty());
  EXPECT_EQ(textOf(*form().GetMemoControl(4)), u"third e\n");
}

TEST_F(SessionRecoveryTest, NothingModifiedMeansNoQuestionAndTheLastOpenFilesReopen) {
  const QString a = write(QStringLiteral("a.txt"), "a\n");
  const QString b = write(QStringLiteral("b.txt"), "b\n");
  open(a);
  open(b);
  form().PageControl1->setCurrentIndex(0);
  app::SettingsIni->WriteBool(u"EditorMisc", u"ReopenLastDoc", true);
  form().SaveOpenFileList();
  ASSERT_TRUE(app::SettingsIni->UpdateFile().Ok);
  ASSERT_EQ(idlePass(), kWritten);
  ASSERT_TRUE(form().SessionRecovery()->Store().HasRecovery()) << "the pass keeps the open documents";
  EXPECT_FALSE(form().HasSessionToRestore());
  crash();

  app::TMainForm& window = form();
  window.show();
  EXPECT_FALSE(window.RestorePending());
  EXPECT_FALSE(window.CrashOpenTimer->isActive());
  EXPECT_FALSE(window.SessionRecovery()->Store().HasRecovery()) << "a pass with nothing to bring back is dropped";
  ASSERT_TRUE(serveUntil([this] { return tabCount() == 2 && !form().LastOpenTimer->isActive(); }));
  EXPECT_TRUE(FPrompts.isEmpty()) << FPrompts.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(QString::fromStdString(window.GetMemoControl(0)->FilePath()), a);
  EXPECT_EQ(window.PageControl1->currentIndex(), 0);
  // Called directly, the restore asks nothing either.
  window.RestoreSession();
  EXPECT_TRUE(FPrompts.isEmpty());
}

TEST_F(SessionRecoveryTest, NoMeansNothingRestoredAndNothingKept) {
  TQXMemo& a = open(write(QStringLiteral("a.txt"), "text\n"));
  type(a, 0, 0, u"more ");
  ASSERT_EQ(idlePass(), kWritten);
  crash();
  FAnswer = app::mrNo;
  form().RestoreSession();
  EXPECT_EQ(FPrompts.size(), 1);
  EXPECT_EQ(tabCount(), 0);
  EXPECT_FALSE(form().HasSessionToRestore());
}

TEST_F(SessionRecoveryTest, TheEndOfTheSessionRestoresWithoutAsking) {
  TQXMemo& a = open(write(QStringLiteral("a.txt"), "text\n"));
  type(a, 0, 0, u"typed before log-off ");
  const std::u16string text = textOf(a);
  ASSERT_TRUE(form().CrashSave(true));
  FForm.reset();  // the clean close that follows keeps the copies
  app::FinalizeMainUnit();
  form().RestoreSession();
  EXPECT_TRUE(FPrompts.isEmpty()) << FPrompts.join(QLatin1Char('|')).toStdString();
  ASSERT_EQ(tabCount(), 1);
  EXPECT_EQ(textOf(*form().GetMemoControl(0)), text);
  // A crash before the next pass: the same documents, but now the start asks.
  crash();
  expectOneDocumentAfterTheQuestion(text);
}

TEST_F(SessionRecoveryTest, AnEndRequestKeepsEveryDocumentAndClosesWithoutAQuestion) {
  TQXMemo& a = open(write(QStringLiteral("a.txt"), "text\n"));
  type(a, 0, 0, u"terminated ");
  const std::u16string text = textOf(a);
  form().show();
  form().EndSession();
  EXPECT_FALSE(form().isVisible());
  EXPECT_TRUE(FPrompts.isEmpty()) << FPrompts.join(QLatin1Char('|')).toStdString();
  FForm.reset();
  app::SessionEnding = false;
  app::FinalizeMainUnit();
  form().RestoreSession();
  EXPECT_TRUE(FPrompts.isEmpty());
  ASSERT_EQ(tabCount(), 1);
  EXPECT_EQ(textOf(*form().GetMemoControl(0)), text);
  EXPECT_TRUE(form().GetMemoControl(0)->Modified());
}

TEST_F(SessionRecoveryTest, TheSessionWaitingToBeRestoredIsNeverReplacedBeforeItIs) {
  TQXMemo& a = open(write(QStringLiteral("a.txt"), "text\n"));
  type(a, 0, 0, u"kept while asked ");
  const std::u16string text = textOf(a);
  ASSERT_EQ(idlePass(), kWritten);
  crash();

  // The next start finds the session; its question is up and not answered yet.
  app::TMainForm& window = form();
  window.show();
  window.CrashOpenTimer->stop();
  ASSERT_TRUE(window.RestorePending());
  // The user stays away: the idle pass comes, with no document in a tab.
  window.TempSaveTimer->setInterval(0);
  window.TempSaveTimer->start();
  ASSERT_TRUE(serveUntil([&window] { return window.TempSaveTimer->interval() != 0; }));
  EXPECT_TRUE(window.HasSessionToRestore());
  // Then the desktop session ends.
  EXPECT_TRUE(window.CrashSave(true));
  EXPECT_TRUE(window.HasSessionToRestore());
  crash();

  // Still asked (nobody answered), and everything is there.
  expectOneDocumentAfterTheQuestion(text);
  EXPECT_FALSE(form().RestorePending());
}

TEST_F(SessionRecoveryTest, AFileChangedAfterTheCopyAsksWhichOneCounts) {
  struct Case {
    int Answer;
    std::u16string Expected;
    bool Modified;
  } cases[] = {{app::mrYes, u"written by another program\n", false}, {app::mrNo, u"mine: text\n", true}};
  for (const Case& each : cases) {
    SCOPED_TRACE(each.Answer);
    const QString path = write(QStringLiteral("c.txt"), "text\n");
    TQXMemo& a = open(path);
    type(a, 0, 0, u"mine: ");
    ASSERT_EQ(idlePass(), kWritten);
    crash();
    // Written again within the same second: only the exact time tells.
    write(QStringLiteral("c.txt"), "written by another program\n");
    FPrompts.clear();
    FAnswer = app::mrYes;
    app::TMainForm::PromptHandler = [this, &each](const QString& text, const QString&, unsigned) {
      FPrompts.append(text);
      return FPrompts.size() == 1 ? int(app::mrYes) : each.Answer;
    };
    form().RestoreSession();
    ASSERT_EQ(FPrompts.size(), 2) << FPrompts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(FPrompts[1].startsWith(QStringLiteral("c.txt\r\n\r\n")));
    ASSERT_EQ(tabCount(), 1);
    EXPECT_EQ(textOf(*form().GetMemoControl(0)), each.Expected);
    EXPECT_EQ(form().GetMemoControl(0)->Modified(), each.Modified);
    FForm.reset();
    app::FinalizeMainUnit();
  }
}

TEST_F(SessionRecoveryTest, ALostCopyIsNamedAndTheFileIsNotPassedOffAsRecovered) {
  const QString path = write(QStringLiteral("d.txt"), "on disk\n");
  TQXMemo& a = open(path);
  type(a, 0, 0, u"unsaved ");
  ASSERT_EQ(idlePass(), kWritten);
  const std::string pass = form().SessionRecovery()->Store().CurrentPassFolder();
  ASSERT_FALSE(pass.empty());
  crash();
  ASSERT_TRUE(QFile::remove(QString::fromStdString(pass) + QStringLiteral("/copy-0.u16")));
  FAnswer = app::mrYes;
  form().RestoreSession();
  ASSERT_EQ(FPrompts.size(), 2);
  EXPECT_TRUE(FPrompts[1].contains(QStringLiteral("d.txt (the copy is missing)"))) << FPrompts[1].toStdString();
  ASSERT_EQ(tabCount(), 1);
  EXPECT_EQ(textOf(*form().GetMemoControl(0)), u"on disk\n");
}

TEST_F(SessionRecoveryTest, InputDuringThePassStopsItAndKeepsThePreviousOne) {
  ScopedEnvironment times{"WEXO_TEST_RECOVERY_TIMES", std::string("300,600000,20000")};
  TQXMemo& a = open(write(QStringLiteral("a.txt"), "text\n"));
  type(a, 0, 0, u"first ");
  std::this_thread::sleep_for(std::chrono::milliseconds(320));
  ASSERT_EQ(idlePass(), kWritten);
  EXPECT_EQ(form().TempSaveTimer->interval(), 600000);
  const std::string first = form().SessionRecovery()->Store().CurrentPassFolder();

  type(a, 0, 0, u"second ");
  std::this_thread::sleep_for(std::chrono::milliseconds(320));
  app::TSessionRecovery* recovery = form().SessionRecovery();
  QSignalSpy ended(recovery, &app::TSessionRecovery::PassEnded);
  recovery->Tick(*form().TempSaveTimer, true);
  recovery->NoteInput();  // a key arrives before the text is taken
  ASSERT_TRUE(serveUntil([&ended] { return !ended.isEmpty(); }));
  EXPECT_EQ(ended.front().front().toInt(), kStopped);
  EXPECT_EQ(form().TempSaveTimer->interval(), 20000);
  EXPECT_EQ(recovery->Store().CurrentPassFolder(), first);

  // A user who is not idle gets no pass at all.
  recovery->NoteInput();
  recovery->Tick(*form().TempSaveTimer, true);
  EXPECT_FALSE(recovery->Busy());
}

TEST_F(SessionRecoveryTest, AnUnchangedDocumentKeepsItsCopyAcrossPasses) {
  TQXMemo& a = open(write(QStringLiteral("a.txt"), "text\n"));
  type(a, 0, 0, u"kept ");
  TQXMemo& b = open(write(QStringLiteral("b.txt"), "text\n"));
  type(b, 0, 0, u"changing ");
  ASSERT_EQ(idlePass(), kWritten);
  type(b, 0, 0, u"again ");
  ASSERT_EQ(idlePass(), kWritten);
  const auto read = form().SessionRecovery()->Store().Read();
  ASSERT_TRUE(read.has_value());
  ASSERT_EQ(read->Documents.size(), 2u);
  ASSERT_NE(read->Documents[0].Text, nullptr);
  EXPECT_EQ(*read->Documents[0].Text, textOf(a));
  ASSERT_NE(read->Documents[1].Text, nullptr);
  EXPECT_EQ(*read->Documents[1].Text, textOf(b));
}

TEST_F(SessionRecoveryTest, TheLastOpenFilesComeBackWithTheActiveOne) {
  const QString a = write(QStringLiteral("a.txt"), "a\n");
  const QString odd = write(QStringLiteral("odd|name.txt"), "b\n");
  const QString c = write(QStringLiteral("c.txt"), "c\n");
  open(a);
  form().emfNewClick();
  open(odd);
  open(c);
  form().PageControl1->setCurrentIndex(2);
  form().SaveOpenFileList();
  ASSERT_TRUE(app::SettingsIni->UpdateFile().Ok);
  crash();
  ASSERT_TRUE(QFile::remove(c));
  form().ReopenLastFiles();
  ASSERT_EQ(tabCount(), 2);
  EXPECT_EQ(QString::fromStdString(form().GetMemoControl(1)->FilePath()), odd);
  // The active tab was the third, and is now the second: found by its path, not its place.
  EXPECT_EQ(form().PageControl1->currentIndex(), 1);
}

}  // namespace
}  // namespace wexo::test
