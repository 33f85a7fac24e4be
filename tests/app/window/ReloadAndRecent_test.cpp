// Opening a file that is already open with the reload switch reads it again through the reload of
// the File commands: an edited document asks first and each answer is kept to, an unedited one is
// read again at once with its caret kept within the new text. Every opened file joins the recent
// files at once, also when it is opened not to be remembered at its close.
#include <QFile>
#include <QTabWidget>

#include <algorithm>
#include <vector>

#include "../AppTestSupport.h"
#include "../MainWindowFixture.h"
#include "app/commands/QXMRUList.h"
#include "app/window/MainForm.h"
#include "memo/control/QXMemo.h"

using namespace wexo;
using namespace wexo::app;

namespace {

QByteArray readBack(const QString& path) {
  QFile in(path);
  return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<unreadable>");
}

std::u16string allRows(const TQXMemo& memo) {
  std::u16string text;
  for (int row = 0; row < memo.Lines().Count(); ++row) {
    if (row > 0) text += u'|';
    text += memo.Lines().Get(row);
  }
  return text;
}

std::vector<std::u16string> recentPaths(TMainForm& form) { return form.MRU().Strings(); }

bool listed(TMainForm& form, const QString& path) {
  const auto& paths = form.MRU().Strings();
  return std::find(paths.begin(), paths.end(), path.toStdU16String()) != paths.end();
}

class ReloadAndRecentTest : public test::MainWindowFixture {
protected:
  /** The file opened in a tab of its own, behind a second tab that stays active. */
  TQXMemo* openBehind(const QString& path) {
    EXPECT_TRUE(form().OpenDocument(path, 65001, false, false, false, false, {}, false));
    const int page = form().FindDocMemo(path);
    EXPECT_TRUE(form().OpenDocument(write(QStringLiteral("other.txt"), "other\n"), 65001, false, false, false, false, {}, false));
    return page >= 0 ? form().GetMemoControl(page) : nullptr;
  }
};

TEST_F(ReloadAndRecentTest, ReloadingAnOpenEditedFileAsksAndKeepsToTheAnswer) {
  const struct {
    const char* what;
    int answer;
    std::u16string text;    // the document afterwards
    bool modified;
    QByteArray disk;        // the file afterwards
    int questions;          // Yes also asks before its save writes over the file changed on disk
  } cases[] = {
      {"Cancel keeps the edits and the file", mrCancel, u"edited first|second|third|", true, "changed on disk\n", 1},
      {"No drops the edits for the file's text", mrNo, u"changed on disk|", false, "changed on disk\n", 1},
      {"Yes saves the edits, which are then read back", mrYes, u"edited first|second|third|", false,
       "edited first\nsecond\nthird\n", 2},
  };
  for (const auto& c : cases) {
    FForm.reset();
    FPrompts.clear();
    const QString path = write(QStringLiteral("doc.txt"), "first\nsecond\nthird\n");
    TQXMemo* memo = openBehind(path);
    ASSERT_NE(memo, nullptr) << c.what;
    memo->SetTextCursor(0, 0, true);
    memo->InsertText(u"edited ", false);
    ASSERT_TRUE(memo->Modified());
    write(QStringLiteral("doc.txt"), "changed on disk\n");

    FAnswer = c.answer;
    EXPECT_TRUE(form().OpenDocument(path, 65001, false, false, true, false, {}, false)) << c.what;
    EXPECT_EQ(form().PageControl1->currentIndex(), form().FindDocMemo(path)) << c.what;
    EXPECT_EQ(FPrompts.size(), c.questions) << c.what << ": " << FPrompts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(allRows(*memo), c.text) << c.what;
    EXPECT_EQ(memo->Modified(), c.modified) << c.what;
    EXPECT_EQ(readBack(path), c.disk) << c.what;
    EXPECT_EQ(form().GetPageCount(), 2) << c.what << ": never loaded a second time";
  }
  EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ReloadAndRecentTest, TheReloadSwitchOfTheCommandLineReadsTheFileAgainAndAsksFirstWhenEdited) {
  const QString path = write(QStringLiteral("log.txt"), "1\n2\n3\n4\n5\n6\n");
  TQXMemo* memo = openBehind(path);
  ASSERT_NE(memo, nullptr);
  memo->SetTextCursor(1, 5, true);
  write(QStringLiteral("log.txt"), "a\nb\n");

  // As the command line gives it: "/RL" before the name.
  form().FParamStrings = QStringLiteral("/RL|") + path + QLatin1Char('|');
  form().ProcessCommandLine(false);
  EXPECT_TRUE(FPrompts.isEmpty()) << "nothing to lose, nothing asked";
  EXPECT_EQ(allRows(*memo), u"a|b|");
  EXPECT_FALSE(memo->Modified());
  EXPECT_LT(memo->CurY(), memo->Lines().Count()) << "the caret stays within the text";
  EXPECT_EQ(form().PageControl1->currentIndex(), form().FindDocMemo(path));

  // Without the switch an open file is only activated.
  write(QStringLiteral("log.txt"), "not read\n");
  form().FParamStrings = path + QLatin1Char('|');
  form().ProcessCommandLine(false);
  EXPECT_EQ(allRows(*memo), u"a|b|");

  // An edited document: the switch asks before the edits go.
  memo->SetTextCursor(0, 0, true);
  memo->InsertText(u"mine ", false);
  FAnswer = mrNo;
  form().FParamStrings = QStringLiteral("/RL|") + path + QLatin1Char('|');
  form().ProcessCommandLine(false);
  EXPECT_EQ(FPrompts.size(), 1);
  EXPECT_EQ(allRows(*memo), u"not read|");
  EXPECT_FALSE(memo->Modified());
  EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ReloadAndRecentTest, OpenedFilesJoinTheRecentFilesAtOnce) {
  const QString a = write(QStringLiteral("a.txt"), "a\n");
  const QString b = write(QStringLiteral("b.txt"), "b\n");
  const QString c = write(QStringLiteral("c.txt"), "c\n");
  const QString shown = write(QStringLiteral("recovered/c.txt"), "c\n");
  form().show();  // the first show reads the list from its file
  ASSERT_TRUE(form().OpenDocument(a, 65001, false, false, false, false, {}, false));
  ASSERT_TRUE(form().OpenDocument(b, 65001, false, false, false, true, {}, false)) << "not remembered at its close";
  // A document loaded from one file for another's path: the file that was read is the recent one.
  ASSERT_TRUE(form().OpenDocument(shown, 65001, false, false, false, false, c, false));
  EXPECT_EQ(recentPaths(form()), (std::vector<std::u16string>{shown.toStdU16String(), b.toStdU16String(), a.toStdU16String()}));
  EXPECT_FALSE(form().GetMemoControl(1)->AddToMRU()) << "b is spared the addition at its close";

  // Activating an open file adds nothing; a file that cannot be opened does not join.
  ASSERT_TRUE(form().OpenDocument(a, 65001, false, false, false, false, {}, false));
  EXPECT_FALSE(form().OpenDocument(file(QStringLiteral("gone.txt")), 65001, false, false, false, false, {}, false));
  EXPECT_EQ(recentPaths(form()).size(), 3U);

  // The list survives the restart, with the file that was never remembered at its close.
  ASSERT_TRUE(form().close());
  FForm.reset();
  form().show();
  EXPECT_TRUE(listed(form(), shown));
  EXPECT_TRUE(listed(form(), b));
  EXPECT_FALSE(listed(form(), file(QStringLiteral("gone.txt"))));
}

}  // namespace
