// The saving commands in the real main window: files opened by the window's opener, edited and
// undone, come back byte for byte; Close All with three modified documents answers as the user
// does; the window's caption, tabs and the recent files follow.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTabWidget>

#include <ctime>
#include <deque>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "../AppTestSupport.h"
#include "app/program/Main.h"
#include "app/window/MainForm.h"
#include "app/commands/QXMRUList.h"
#include "app/saving/Saving.h"
#include "memo/control/QXMemo.h"

using namespace wexo;
using namespace wexo::app;

namespace {

class SavingMainFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    test::guiApplication();
    SetProgramArguments({QStringLiteral("wexo")});
    TMainForm::PromptHandler = [this](const QString& text, const QString& caption, unsigned buttons) {
      FAsked.append(caption + QStringLiteral("|") + text);
      FButtons.push_back(buttons);
      if (FAnswers.empty()) {
        ADD_FAILURE() << "unexpected question: " << text.toStdString();
        return int(mrCancel);
      }
      const int answer = FAnswers.front();
      FAnswers.pop_front();
      return answer;
    };
    UseAppData = true;
    FinalizeMainUnit();
    QDir().mkpath(test::qpath(FRoot) + QStringLiteral("/config/Wexo"));
  }
  void TearDown() override {
    FForm.reset();
    TMainForm::PromptHandler = nullptr;
    UseAppData = false;
    FinalizeMainUnit();
  }
  QString write(const QString& name, const QByteArray& bytes) const {
    const QString path = test::qpath(FRoot) + QStringLiteral("/docs/") + name;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
    return path;
  }
  static QByteArray read(const QString& path) {
    QFile in(path);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
  }
  TMainForm& form() {
    if (!FForm) FForm = std::make_unique<TMainForm>();
    return *FForm;
  }
  TQXMemo& open(const QString& path) {
    EXPECT_TRUE(form().OpenDocument(path, platform::kCodePageAutoDetect, false, false, false, false, {}, false));
    form().PageControl1Change();
    TQXMemo* memo = form().GetMemoControl(-1);
    EXPECT_NE(memo, nullptr);
    return *memo;
  }
  static void type(TQXMemo& memo, int x, int y, char16_t c) {
    memo.SetTextCursor(x, y, true);
    memo.InsertChar(c);
  }

  test::TemporaryFolder FRoot;
  test::ScopedEnvironment FConfig{"XDG_CONFIG_HOME", FRoot / "config"};
  test::ScopedEnvironment FRuntime{"XDG_RUNTIME_DIR", FRoot.path()};
  std::unique_ptr<TMainForm> FForm;
  std::deque<int> FAnswers;
  QStringList FAsked;
  std::vector<unsigned> FButtons;
};

TEST_F(SavingMainFormTest, OpenedEditedUndoneAndSavedFilesKeepTheirBytes) {
  const QByteArray cases[] = {
      QByteArray("\xff\xfe" "a\0\r\0\n\0b\0\n\0", 12),
      QByteArray("\xef\xbb\xbf" "caf\xc3\xa9\r\nzwei\rdrei\n"),
      QByteArray("plain\nunix\nlines\n"),
  };
  int index = 0;
  for (const QByteArray& bytes : cases) {
    const QString path = write(QStringLiteral("case%1.txt").arg(index++), bytes);
    TQXMemo& memo = open(path);
    type(memo, 0, 1, u'Q');
    memo.Undo();
    memo.ClearAndSetModified(false, false);
    ASSERT_TRUE(form().Saving().SaveDocumentAndReport());
    EXPECT_EQ(read(path), bytes) << path.toStdString();
    EXPECT_FALSE(memo.Modified());
  }
  EXPECT_TRUE(FAsked.isEmpty());
}

TEST_F(SavingMainFormTest, CloseAllAnswers) {
  struct Case {
    const char* name;
    std::vector<int> answers;
    int tabsLeft;
    bool saved[3];
  };
  const Case cases[] = {
      {"yes to all", {mrYesToAll}, 0, {true, true, true}},
      {"no to all", {mrNoToAll}, 0, {false, false, false}},
      {"cancel on the second", {mrYes, mrCancel}, 3, {true, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FForm.reset();
    QStringList paths;
    for (const char* name : {"one.txt", "two.txt", "three.txt"}) {
      paths.append(write(QString::fromLatin1(name), "old\n"));
      type(open(paths.back()), 0, 0, u'+');
    }
    FAnswers.assign(c.answers.begin(), c.answers.end());
    FAsked.clear();
    const bool closed = form().CloseAllDocuments();
    EXPECT_EQ(closed, c.tabsLeft == 0);
    EXPECT_EQ(form().GetPageCount(), c.tabsLeft);
    EXPECT_TRUE(FAnswers.empty());
    ASSERT_FALSE(FAsked.isEmpty());
    EXPECT_EQ(FAsked[0], QStringLiteral("Wexo Message|Save changes made to file ?\r\n\r\none.txt"));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(read(paths[i]), c.saved[i] ? QByteArray("+old\n") : QByteArray("old\n")) << i;
    if (c.tabsLeft == 0) {
      EXPECT_EQ(form().windowTitle(), QStringLiteral("Wexo"));
      QStringList recent;
      for (const auto& entry : form().MRU().Strings()) recent.append(QString::fromStdU16String(entry));
      // Every file joined the recent files when it was opened (the last one newest); saved
      // (unmodified) documents come to the front again as they close, the first tab newest.
      if (c.saved[0]) {
        EXPECT_EQ(recent, (QStringList{paths[0], paths[1], paths[2]}));
      } else {
        EXPECT_EQ(recent, (QStringList{paths[2], paths[1], paths[0]}));
      }
    } else {
      EXPECT_EQ(form().PageControl1->currentIndex(), 1);
    }
    // The window can go now: nothing is left to ask about.
    FAnswers.assign(3, mrNoToAll);
    form().CloseAllDocuments();
  }
}

TEST_F(SavingMainFormTest, CloseAsksForTheModifiedDocumentAndListsTheUnmodifiedOne) {
  const QString kept = write(QStringLiteral("kept.txt"), "kept\n");
  const QString edited = write(QStringLiteral("edited.txt"), "text\n");
  open(kept);
  type(open(edited), 0, 0, u'y');
  FAnswers.push_back(mrCancel);
  form().CloseActiveDocument();
  EXPECT_EQ(form().GetPageCount(), 2);
  FAnswers.push_back(mrNo);
  form().CloseActiveDocument();
  EXPECT_EQ(form().GetPageCount(), 1);
  EXPECT_EQ(read(edited), QByteArray("text\n"));
  ASSERT_EQ(FAsked.size(), 2);
  EXPECT_EQ(FAsked[0], QStringLiteral("Message|The current file has changed. Save changes?"));
  EXPECT_EQ(FButtons[0], unsigned(pbYes | pbNo | pbCancel));
  form().CloseActiveDocument();
  EXPECT_EQ(form().GetPageCount(), 0);
  EXPECT_EQ(form().windowTitle(), QStringLiteral("Wexo"));
  // Both joined at their opening; the one closed unmodified comes to the front again.
  ASSERT_EQ(form().MRU().Strings().size(), 2u);
  EXPECT_EQ(QString::fromStdU16String(form().MRU().Strings()[0]), kept);
  EXPECT_EQ(QString::fromStdU16String(form().MRU().Strings()[1]), edited);
}

}  // namespace

// An in-place save (a hard-linked file) killed inside its write leaves the file torn and the
// former content in a copy beside it. The next open says where the copy is and offers its
// content; taking it and saving gives the file (and its other links) the content back and drops
// the copy. Declining changes nothing, and the copy stays for the next open.
TEST_F(SavingMainFormTest, AnInterruptedInPlaceSaveIsOfferedBackAtTheNextOpen) {
  const QByteArray former = "first line\nsecond line\n";
  const QByteArray torn = "NEW line\nsecond line\n";
  const QString path = write(QStringLiteral("shared.txt"), torn);
  const QString link = test::qpath(FRoot) + QStringLiteral("/docs/elsewhere.txt");
  ASSERT_EQ(::link(path.toLocal8Bit().constData(), link.toLocal8Bit().constData()), 0);
  const QString copy = write(QStringLiteral(".shared.txt.wexo-backup-Q1w2E3"), former);
  // Left by a save some time ago.
  const timespec past[2] = {{std::time(nullptr) - 600, 0}, {std::time(nullptr) - 600, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, copy.toLocal8Bit().constData(), past, 0), 0);

  FAnswers = {mrNo};
  TQXMemo& declined = open(path);
  ASSERT_EQ(FAsked.size(), 1);
  EXPECT_TRUE(FAsked[0].contains(QStringLiteral("The last save of \"shared.txt\" did not finish"))) << FAsked[0].toStdString();
  EXPECT_TRUE(FAsked[0].contains(copy)) << "the message names the copy";
  EXPECT_EQ(FButtons[0], unsigned(pbYes | pbNo));
  EXPECT_EQ(QString::fromStdU16String(declined.GetText()).toUtf8().replace("\r\n", "\n"), torn);
  EXPECT_FALSE(declined.Modified());
  form().CloseActiveDocument();
  EXPECT_TRUE(QFileInfo::exists(copy));
  EXPECT_EQ(read(path), torn);

  FAnswers = {mrYes};
  TQXMemo& taken = open(path);
  ASSERT_EQ(FAsked.size(), 2);
  EXPECT_EQ(QString::fromStdU16String(taken.GetText()).toUtf8().replace("\r\n", "\n"), former);
  EXPECT_TRUE(taken.Modified());
  EXPECT_EQ(taken.FilePath(), path.toStdString());
  EXPECT_EQ(read(path), torn) << "nothing is written before the user saves";
  ASSERT_TRUE(form().Saving().SaveDocumentAndReport(&taken));
  EXPECT_EQ(FAsked.size(), 2) << "no question about a change by another program";
  EXPECT_EQ(read(path), former);
  EXPECT_EQ(read(link), former);
  EXPECT_FALSE(QFileInfo::exists(copy)) << "the file holds the copy's content again";
}
