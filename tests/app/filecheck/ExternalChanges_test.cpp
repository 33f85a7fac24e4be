// Other programs change, replace, delete and lock files behind an open main window: the window
// notices when it or a tab becomes active and asks once per change; a reload keeps the caret,
// the view and the bookmarks where their lines remain; a modified document is never reloaded
// without its own question; a save never writes over a newer file without asking; a file whose
// mount does not answer never holds up the window.
#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <condition_variable>
#include <deque>
#include <mutex>

#include "../AppTestSupport.h"
#include "../MainWindowFixture.h"
#include "../../common/FileBytes.h"
#include "app/filecheck/DiskStateProbe.h"
#include "app/filecheck/ExternalChanges.h"
#include "app/saving/Saving.h"
#include "app/window/MainForm.h"
#include "memo/control/QXMemo.h"
#include "platform/Codec.h"
#include "platform/FileStamp.h"
#include "text/ini/MemIni.h"

using namespace wexo;
using namespace wexo::app;

namespace {

struct TQuestion {
  QString Text;
  QString Caption;
  unsigned Buttons = 0;
};

const QString kChanged = QStringLiteral("The file has been changed by another program. Reload it?");
const QString kEditsLost = QStringLiteral("Your changes to the document will be lost.");
const QString kDeleted = QStringLiteral("The file has been deleted or moved by another program. Close the document?");

/** Numbered lines "line 0" … : every row tells where it came from. */
QByteArray numberedLines(int count, const char* prefix = "line") {
  QByteArray bytes;
  for (int i = 0; i < count; ++i) bytes += QByteArray(prefix) + ' ' + QByteArray::number(i) + '\n';
  return bytes;
}

/** Rewrites the file in place and gives it a modification time in the same second as before:
 *  a change that a comparison with a tolerance of seconds would miss. */
void rewriteWithinTheSameSecond(const QString& path, const QByteArray& bytes) {
  const std::optional<platform::FileStamp> before = platform::fileStamp(path.toStdString());
  ASSERT_TRUE(before.has_value());
  QFile out(path);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
  out.write(bytes);
  ASSERT_TRUE(out.flush());
  const qint64 seconds = before->modifiedNs / 1'000'000'000;
  const qint64 ms = (before->modifiedNs / 1'000'000) % 1000;
  ASSERT_TRUE(out.setFileTime(QDateTime::fromMSecsSinceEpoch(seconds * 1000 + (ms + 500) % 1000),
                              QFileDevice::FileModificationTime));
  out.close();
  const std::optional<platform::FileStamp> after = platform::fileStamp(path.toStdString());
  ASSERT_TRUE(after.has_value());
  ASSERT_EQ(after->modifiedNs / 1'000'000'000, seconds);
}

/** Puts a new file over the old one by a rename, with the old one's size and time: only its
 *  inode tells. */
void replaceByRename(const QString& path, const QByteArray& bytes) {
  const std::optional<platform::FileStamp> before = platform::fileStamp(path.toStdString());
  ASSERT_TRUE(before.has_value());
  const QString staged = path + QStringLiteral(".new");
  QFile out(staged);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
  out.write(bytes);
  ASSERT_TRUE(out.flush());
  ASSERT_TRUE(out.setFileTime(QDateTime::fromMSecsSinceEpoch(before->modifiedNs / 1'000'000), QFileDevice::FileModificationTime));
  out.close();
  ASSERT_EQ(std::rename(staged.toLocal8Bit().constData(), path.toLocal8Bit().constData()), 0);
}

class ExternalChangesTest : public test::MainWindowFixture {
protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    TMainForm::PromptHandler = [this](const QString& text, const QString& caption, unsigned buttons) {
      FQuestions.push_back({text, caption, buttons});
      if (FReplies.empty()) return static_cast<int>(mrNo);
      const int reply = FReplies.front();
      FReplies.pop_front();
      return reply;
    };
  }

  TQXMemo& open(const QString& path) {
    EXPECT_TRUE(form().OpenDocument(path, platform::kCodePageAutoDetect, false, false, false, false, {}, false));
    TQXMemo* memo = form().GetMemoControl(-1);
    EXPECT_NE(memo, nullptr);
    return *memo;
  }
  TExternalChangeCheck& check() { return *form().FExternalChanges; }
  /** One run of the check, as the activation timer starts it, waited for to its end. */
  void runCheck() {
    check().CheckExternalChanges();
    ASSERT_TRUE(test::serveUntil([this] { return !check().Running(); }, std::chrono::seconds(20)));
  }
  /** Waits until the activation timer has fired and its run has ended. */
  void awaitActivationRun() {
    ASSERT_TRUE(test::serveUntil(
        [this] { return !form().TimerExternal->isActive() && !check().Running(); }, std::chrono::seconds(20)));
  }
  static QString text(const TQXMemo& memo) { return QString::fromStdU16String(memo.Lines().GetTextWithLinefeeds()); }
  int pageOf(const TQXMemo* memo) {
    for (int page = 0; page < form().GetPageCount(); ++page) {
      if (form().GetMemoControl(page) == memo) return page;
    }
    return -1;
  }

  std::deque<int> FReplies;
  std::vector<TQuestion> FQuestions;
};

TEST_F(ExternalChangesTest, TheWindowOrATabBecomingActiveAsksOncePerChange) {
  const QString a = write(QStringLiteral("a.txt"), "first version\n");
  const QString b = write(QStringLiteral("b.txt"), "other file\n");
  TQXMemo& memoA = open(a);
  open(b);
  form().show();
  form().activateWindow();
  ASSERT_TRUE(test::serveUntil([this] { return form().isActiveWindow(); }, std::chrono::seconds(10)));
  awaitActivationRun();
  EXPECT_TRUE(FQuestions.empty()) << "files nobody touched are not asked about";

  // Another program rewrites a.txt while the user is elsewhere; coming back asks.
  QWidget elsewhere;
  elsewhere.show();
  elsewhere.activateWindow();
  ASSERT_TRUE(test::serveUntil([&elsewhere] { return elsewhere.isActiveWindow(); }, std::chrono::seconds(10)));
  rewriteWithinTheSameSecond(a, "SECOND version\n");
  form().activateWindow();
  ASSERT_TRUE(test::serveUntil([this] { return form().isActiveWindow(); }, std::chrono::seconds(10)));
  ASSERT_TRUE(test::serveUntil([this] { return !FQuestions.empty(); }, std::chrono::seconds(10)));
  awaitActivationRun();
  ASSERT_EQ(FQuestions.size(), 1U);
  EXPECT_EQ(FQuestions[0].Text, kChanged + QStringLiteral("\r\n\r\na.txt"));
  EXPECT_EQ(FQuestions[0].Caption, QStringLiteral("File Changed"));
  EXPECT_EQ(FQuestions[0].Buttons, pbYes | pbNo | pbYesToAll | pbNoToAll | pbAlways);
  EXPECT_EQ(text(memoA), QStringLiteral("first version\n")) << "No keeps the text";
  EXPECT_FALSE(memoA.Modified());

  // The same change is not asked about again: neither on a tab switch nor on the next activation.
  form().PageControl1->setCurrentIndex(pageOf(&memoA));
  awaitActivationRun();
  EXPECT_EQ(FQuestions.size(), 1U);

  // A new change: switching tabs is enough to be asked; Yes reloads.
  rewriteWithinTheSameSecond(a, "THIRD version!\n");
  FReplies = {mrYes};
  form().PageControl1->setCurrentIndex(1 - pageOf(&memoA));
  ASSERT_TRUE(test::serveUntil([this] { return FQuestions.size() == 2; }, std::chrono::seconds(10)));
  awaitActivationRun();
  EXPECT_EQ(text(memoA), QStringLiteral("THIRD version!\n"));
  EXPECT_FALSE(memoA.Modified());
  EXPECT_EQ(form().PageControl1->currentIndex(), 1 - pageOf(&memoA)) << "the reload leaves the user on the tab they chose";
}

TEST_F(ExternalChangesTest, EveryKindOfOutsideChangeIsNoticed) {
  enum class Outcome { AskedChanged, AskedDeleted, MadeReadOnly };
  struct Case {
    const char* name;
    void (*change)(const QString& path);
    Outcome outcome;
  };
  const Case cases[] = {
      {"rewritten within the same second, same size",
       [](const QString& path) { rewriteWithinTheSameSecond(path, "Hello, there\n"); }, Outcome::AskedChanged},
      {"replaced by a rename, same size and time",
       [](const QString& path) { replaceByRename(path, "HELLO, THERE\n"); }, Outcome::AskedChanged},
      {"deleted", [](const QString& path) { ASSERT_TRUE(QFile::remove(path)); }, Outcome::AskedDeleted},
      {"made read-only",
       [](const QString& path) { ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup)); },
       Outcome::MadeReadOnly},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = write(QStringLiteral("kind%1.txt").arg(index++), "hello, there\n");
    TQXMemo& memo = open(path);
    runCheck();
    ASSERT_TRUE(FQuestions.empty());
    c.change(path);
    runCheck();
    switch (c.outcome) {
      case Outcome::AskedChanged:
        ASSERT_EQ(FQuestions.size(), 1U);
        EXPECT_TRUE(FQuestions[0].Text.startsWith(kChanged));
        break;
      case Outcome::AskedDeleted:
        ASSERT_EQ(FQuestions.size(), 1U);
        EXPECT_EQ(FQuestions[0].Text, kDeleted + QStringLiteral("\r\n\r\n") + path);
        EXPECT_EQ(FQuestions[0].Buttons, pbYes | pbNo | pbYesToAll | pbNoToAll);
        break;
      case Outcome::MadeReadOnly:
        EXPECT_TRUE(FQuestions.empty());
        EXPECT_TRUE(memo.ReadOnly());
        // Writable again: the document follows.
        ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        runCheck();
        EXPECT_FALSE(memo.ReadOnly());
        break;
    }
    EXPECT_EQ(text(memo), QStringLiteral("hello, there\n")) << "No keeps the text";
    runCheck();
    EXPECT_LE(FQuestions.size(), 1U) << "one change, one question";
    FQuestions.clear();
    form().RemoveDocumentTab(pageOf(&memo));
  }
}

TEST_F(ExternalChangesTest, AReloadKeepsCaretViewAndBookmarksWhereTheirLinesRemain) {
  const QString path = write(QStringLiteral("long.txt"), numberedLines(60));
  TQXMemo& memo = open(path);
  for (const auto& [row, number] : {std::pair{10, 1}, std::pair{50, 2}}) {
    memo.Lines().GetMutableLineAttribute(row)->Bookmark = static_cast<std::int8_t>(number);
    memo.SetBookmarkListValue(number, true);
  }
  memo.SetTopLine(20);
  memo.SetTextCursor(3, 30, true);
  const int top = memo.TopLine();

  rewriteWithinTheSameSecond(path, numberedLines(40, "LINE"));
  FReplies = {mrYes};
  runCheck();
  ASSERT_EQ(FQuestions.size(), 1U);
  EXPECT_EQ(memo.Lines().Count(), 41);
  EXPECT_EQ(QString::fromStdU16String(memo.Lines().Get(30)), QStringLiteral("LINE 30"));
  EXPECT_EQ(memo.CurY(), 30);
  EXPECT_EQ(memo.CurX(), 3);
  EXPECT_EQ(memo.TopLine(), top);
  EXPECT_EQ(memo.Lines().GetLineAttribute(10).Bookmark, 1);
  EXPECT_TRUE(memo.BookmarkListValue(1));
  EXPECT_FALSE(memo.BookmarkListValue(2)) << "its line is gone";
  EXPECT_FALSE(memo.Modified());
  runCheck();
  EXPECT_EQ(FQuestions.size(), 1U) << "the reloaded state is the recorded one";
}

TEST_F(ExternalChangesTest, AStandingYesNeverReloadsAModifiedDocument) {
  for (const int standing : {static_cast<int>(mrYesToAll), mrAlways}) {
    SCOPED_TRACE(standing);
    std::vector<TQXMemo*> memos;
    std::vector<QString> paths;
    for (int i = 0; i < 3; ++i) {
      paths.push_back(write(QStringLiteral("three%1-%2.txt").arg(standing).arg(i), "as loaded\n"));
      memos.push_back(&open(paths.back()));
    }
    // The middle one has edits of the user's.
    memos[1]->SetTextCursor(0, 0, true);
    memos[1]->InsertChar(u'X');
    ASSERT_TRUE(memos[1]->Modified());
    for (const QString& path : paths) rewriteWithinTheSameSecond(path, "from outside\n");

    // Asked from the last tab to the first: the standing answer covers the unmodified first tab,
    // the modified one is asked on its own and says its edits would be lost.
    FReplies = {standing, mrNo};
    runCheck();
    ASSERT_EQ(FQuestions.size(), 2U);
    EXPECT_EQ(FQuestions[0].Text, kChanged + QStringLiteral("\r\n\r\n") + QFileInfo(paths[2]).fileName());
    EXPECT_EQ(FQuestions[1].Text,
              kChanged + QStringLiteral("\r\n\r\n") + kEditsLost + QStringLiteral("\r\n\r\n") + QFileInfo(paths[1]).fileName());
    EXPECT_EQ(text(*memos[2]), QStringLiteral("from outside\n"));
    EXPECT_EQ(text(*memos[0]), QStringLiteral("from outside\n"));
    EXPECT_EQ(text(*memos[1]), QStringLiteral("Xas loaded\n"));
    EXPECT_TRUE(memos[1]->Modified());
    FQuestions.clear();
    while (form().GetPageCount() > 0) form().RemoveDocumentTab(0);
  }
}

TEST_F(ExternalChangesTest, ADeletedFileIsClosedOrKeptAsModified) {
  // No: the tab stays, marked modified, and the question is not repeated.
  const QString kept = write(QStringLiteral("kept.txt"), "keep me\n");
  TQXMemo& keptMemo = open(kept);
  ASSERT_TRUE(QFile::remove(kept));
  runCheck();
  ASSERT_EQ(FQuestions.size(), 1U);
  EXPECT_TRUE(keptMemo.Modified());
  EXPECT_EQ(text(keptMemo), QStringLiteral("keep me\n"));
  runCheck();
  EXPECT_EQ(FQuestions.size(), 1U);
  form().RemoveDocumentTab(pageOf(&keptMemo));
  FQuestions.clear();

  // Yes: closed through the usual close, which offers a modified document for saving first.
  const QString plain = write(QStringLiteral("plain.txt"), "plain\n");
  const QString edited = write(QStringLiteral("edited.txt"), "edited\n");
  open(plain);
  TQXMemo& editedMemo = open(edited);
  editedMemo.SetTextCursor(0, 0, true);
  editedMemo.InsertChar(u'E');
  ASSERT_TRUE(QFile::remove(plain));
  ASSERT_TRUE(QFile::remove(edited));
  FReplies = {mrYesToAll, mrNo};  // the second answer is the save question's
  runCheck();
  ASSERT_EQ(FQuestions.size(), 2U);
  EXPECT_TRUE(FQuestions[0].Text.startsWith(kDeleted));
  EXPECT_EQ(FQuestions[1].Text, QStringLiteral("The current file has changed. Save changes?"));
  EXPECT_EQ(form().GetPageCount(), 0);
}

TEST_F(ExternalChangesTest, SavingAsksBeforeWritingOverANewerFile) {
  const QString path = write(QStringLiteral("shared.txt"), "ours\n");
  TQXMemo& memo = open(path);
  memo.SetTextCursor(0, 0, true);
  memo.InsertChar(u'+');
  rewriteWithinTheSameSecond(path, "THEIRS\n");

  FReplies = {mrNo};
  EXPECT_FALSE(form().Saving().SaveDocumentAndReport(&memo));
  ASSERT_EQ(FQuestions.size(), 1U);
  EXPECT_EQ(FQuestions[0].Text,
            QStringLiteral("\"shared.txt\" has been changed by another program since it was read.\r\n\r\nSave over it?"));
  EXPECT_EQ(test::readAll(path.toStdString()), "THEIRS\n");
  EXPECT_TRUE(memo.Modified());

  FReplies = {mrYes};
  EXPECT_TRUE(form().Saving().SaveDocumentAndReport(&memo));
  EXPECT_EQ(test::readAll(path.toStdString()), "+ours\n");
  // Our own save is no change from outside, neither for the check nor for the next save.
  FQuestions.clear();
  runCheck();
  memo.InsertChar(u'!');
  EXPECT_TRUE(form().Saving().SaveDocumentAndReport(&memo));
  EXPECT_TRUE(FQuestions.empty());
}

TEST_F(ExternalChangesTest, AFileThatDoesNotAnswerNeverHoldsUpTheWindow) {
  const QString slow = write(QStringLiteral("slow.txt"), "on a dead mount\n");
  const QString fast = write(QStringLiteral("fast.txt"), "local\n");
  open(slow);
  open(fast);
  struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    int examined = 0;
  };
  auto gate = std::make_shared<Gate>();
  const std::string slowPath = slow.toStdString();
  TDiskStateProbe::BeforeExamine = [gate, slowPath](const std::string& path) {
    if (path != slowPath) return;
    std::unique_lock lock(gate->mutex);
    ++gate->examined;
    gate->opened.wait(lock, [&gate] { return gate->open; });
  };
  const auto release = [gate] {
    {
      const std::lock_guard lock(gate->mutex);
      gate->open = true;
    }
    gate->opened.notify_all();
  };
  struct Cleanup {
    std::function<void()> release;
    ~Cleanup() {
      release();
      TDiskStateProbe::BeforeExamine = nullptr;
    }
  } cleanup{release};

  rewriteWithinTheSameSecond(slow, "ON A DEAD MOUNT\n");
  rewriteWithinTheSameSecond(fast, "LOCAL\n");
  check().SetProbeBound(std::chrono::milliseconds(300));
  // Two runs while the mount hangs: the other file is asked about, the window keeps serving
  // events, and the hanging file is examined by one thread only.
  bool served = false;
  QTimer::singleShot(50, [&served] { served = true; });
  runCheck();
  EXPECT_TRUE(served);
  ASSERT_EQ(FQuestions.size(), 1U);
  EXPECT_TRUE(FQuestions[0].Text.endsWith(QStringLiteral("fast.txt")));
  runCheck();
  EXPECT_EQ(FQuestions.size(), 1U);
  {
    const std::lock_guard lock(gate->mutex);
    EXPECT_EQ(gate->examined, 1);
  }

  // The mount answers again: the next run sees the change.
  release();
  ASSERT_TRUE(test::serveUntil(
      [&] {
        runCheck();
        return FQuestions.size() == 2;
      },
      std::chrono::seconds(10)));
  EXPECT_TRUE(FQuestions[1].Text.endsWith(QStringLiteral("slow.txt")));
}

TEST_F(ExternalChangesTest, TheQuestionIsAWindowMessageBoxWithFiveAnswers) {
  const QString first = write(QStringLiteral("one.txt"), "one\n");
  const QString second = write(QStringLiteral("two.txt"), "two\n");
  TQXMemo& memoOne = open(first);
  TQXMemo& memoTwo = open(second);
  rewriteWithinTheSameSecond(first, "ONE\n");
  rewriteWithinTheSameSecond(second, "TWO\n");
  TMainForm::PromptHandler = nullptr;
  QString title;
  QString shown;
  QStringList buttons;
  QMessageBox::Icon icon = QMessageBox::Warning;
  int boxes = 0;
  QTimer answerer;
  QObject::connect(&answerer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    ++boxes;
    title = box->windowTitle();
    shown = box->text();
    icon = box->icon();
    buttons.clear();
    QAbstractButton* always = nullptr;
    for (QAbstractButton* button : box->buttons()) {
      buttons.append(button->text());
      if (button->text() == QStringLiteral("Always")) always = button;
    }
    ASSERT_NE(always, nullptr);
    always->click();
  });
  answerer.start(20);
  runCheck();
  // Always answers for the rest of the run, as Yes to all does.
  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(title, QStringLiteral("File Changed"));
  EXPECT_EQ(shown, kChanged + QStringLiteral("\n\ntwo.txt"));
  EXPECT_EQ(icon, QMessageBox::NoIcon);
  EXPECT_EQ(buttons, (QStringList{QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("YesToAll"),
                                  QStringLiteral("NoToAll"), QStringLiteral("Always")}));
  EXPECT_EQ(text(memoOne), QStringLiteral("ONE\n"));
  EXPECT_EQ(text(memoTwo), QStringLiteral("TWO\n"));
}

// Enter answers the question with its default button: Yes reloads an untouched document, but
// where typing would be lost the default is No.
TEST_F(ExternalChangesTest, EnterNeverThrowsTypingAway) {
  const QString clean = write(QStringLiteral("clean.txt"), "clean\n");
  const QString typed = write(QStringLiteral("typed.txt"), "typed\n");
  TQXMemo& cleanMemo = open(clean);
  TQXMemo& typedMemo = open(typed);
  typedMemo.SetTextCursor(0, 0, true);
  typedMemo.InsertChar(u'+');
  rewriteWithinTheSameSecond(clean, "CLEAN\n");
  rewriteWithinTheSameSecond(typed, "TYPED\n");
  TMainForm::PromptHandler = nullptr;
  QStringList defaults;
  QTimer answerer;
  QObject::connect(&answerer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    defaults.append(box->defaultButton() != nullptr ? box->defaultButton()->text() : QString());
    QTest::keyClick(box, Qt::Key_Return);
  });
  answerer.start(20);
  runCheck();
  answerer.stop();
  // Asked from the last tab to the first.
  EXPECT_EQ(defaults, (QStringList{QStringLiteral("No"), QStringLiteral("Yes")}));
  EXPECT_EQ(text(typedMemo), QStringLiteral("+typed\n")) << "the typing is still there";
  EXPECT_TRUE(typedMemo.Modified());
  EXPECT_EQ(text(cleanMemo), QStringLiteral("CLEAN\n"));
}

// A remote path remembered for a local file (an old import, a damaged entry) neither hides the
// file's changes nor its deletion.
TEST_F(ExternalChangesTest, ARememberedRemotePathDoesNotSwitchTheCheckOff) {
  const QString path = write(QStringLiteral("remote.txt"), "local\n");
  write(QStringLiteral("config/Wexo/Data/FileInfo.xml"),
        "<Files><File LocalFile=\"" + path.toUtf8() + "\" RemoteFile=\"/srv/remote.txt\" CurY=\"0\"/></Files>");
  TQXMemo& memo = open(path);
  memo.SetTextCursor(0, 0, true);
  memo.InsertChar(u'+');
  ASSERT_TRUE(form().Saving().SaveDocumentAndReport(&memo));
  ASSERT_TRUE(FQuestions.empty());
  QFile other(path);
  ASSERT_TRUE(other.open(QIODevice::Append));
  other.write("appended by another program\n");
  other.close();
  runCheck();
  ASSERT_EQ(FQuestions.size(), 1U);
  EXPECT_TRUE(FQuestions[0].Text.startsWith(kChanged)) << FQuestions[0].Text.toStdString();
  ASSERT_TRUE(QFile::remove(path));
  runCheck();
  ASSERT_EQ(FQuestions.size(), 2U);
  EXPECT_TRUE(FQuestions[1].Text.startsWith(kDeleted)) << FQuestions[1].Text.toStdString();
}

TEST_F(ExternalChangesTest, AFollowedLogIsTakenAsItIsAndTheStatusShowsTheActiveDocument) {
  const QString log = write(QStringLiteral("app.log"), "started\n");
  TQXMemo& memo = open(log);
  form().SetMonitorLogFileMode(true, &memo);
  rewriteWithinTheSameSecond(log, "started\nmore\n");
  runCheck();
  EXPECT_TRUE(FQuestions.empty()) << "a followed log changes all the time";
  EXPECT_EQ(memo.DiskStamp(), platform::fileStamp(log.toStdString()));
  form().SetMonitorLogFileMode(false, &memo);

  const QString dos = write(QStringLiteral("dos.txt"), "a\r\nb\r\n");
  open(dos);
  const QString shown = panel(spDocumentType);
  ASSERT_TRUE(shown.endsWith(QStringLiteral(" (Windows)")));
  form().StatusBar->SetPanelText(spDocumentType, QString());
  runCheck();
  EXPECT_EQ(panel(spDocumentType), shown);
}

TEST_F(ExternalChangesTest, NothingIsCheckedWhenTheWarningIsSwitchedOff) {
  const QString path = write(QStringLiteral("quiet.txt"), "quiet\n");
  TQXMemo& memo = open(path);
  SettingsIni->WriteBool(u"EditorMisc", u"WarnChange", false);
  rewriteWithinTheSameSecond(path, "LOUD!\n");
  runCheck();
  EXPECT_TRUE(FQuestions.empty());
  SettingsIni->WriteBool(u"EditorMisc", u"WarnChange", true);
  runCheck();
  EXPECT_EQ(FQuestions.size(), 1U);
  EXPECT_EQ(text(memo), QStringLiteral("quiet\n"));
}

}  // namespace

// A pipe's text is a new document under the pipe's name: the file there is not its own, so it
// is never taken for a change, nor is a document never saved.
TEST_F(ExternalChangesTest, DocumentsNotReadFromTheirFileAreNotAskedAbout) {
  const QString name = write(QStringLiteral("fifo"), "something else\n");
  ASSERT_TRUE(form().OpenPipeBytes(name, "piped text\n"));
  ASSERT_TRUE(test::serveUntil([&] { return form().FindDocMemo(name) >= 0 && !form().Loading(); }, std::chrono::seconds(20)));
  TQXMemo* memo = form().GetMemoControl(form().FindDocMemo(name));
  ASSERT_NE(memo, nullptr);
  EXPECT_TRUE(memo->NewDocument());
  runCheck();
  write(QStringLiteral("fifo"), "changed again\n");
  runCheck();
  EXPECT_TRUE(FQuestions.empty()) << FQuestions.front().Text.toStdString();
  EXPECT_EQ(text(*memo), QStringLiteral("piped text\n"));
}
