// View > Word wrap: it switches the active document alone, its check follows the editor, it
// writes no setting, and a document in binary mode keeps its wrapped rows. The status line's
// share of a long pass, also for a large undo run in steps.
#include <gtest/gtest.h>

#include <QAction>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>

#include "../MainWindowFixture.h"
#include "app/commands/Actions.h"
#include "app/program/Main.h"
#include "app/window/MainForm.h"
#include "../search/replace/ReplaceSpecs.h"
#include "app/search/replace/ReplaceApply.h"
#include "app/window/StatusBar.h"
#include "memo/control/QXMemo.h"
#include "memo/editing/SteppedUndo.h"
#include "text/ini/MemIni.h"

namespace wexo {
namespace {

class WordwrapWindowTest : public test::MainWindowFixture {
protected:
  /** Two documents; the second is active. */
  void OpenTwo() {
    form().resize(700, 500);
    form().show();
    ASSERT_TRUE(test::serveUntil([this] { return form().GetPageCount() == 1 && form().FMemo != nullptr; }));
    form().emfNewClick();
    ASSERT_EQ(form().GetPageCount(), 2);
    ASSERT_NE(form().FMemo, nullptr);
    for (const char* text : {"first line of the active document that is long enough to wrap somewhere", "second"}) {
      form().FMemo->Lines().DoAdd(QString::fromLatin1(text).toStdU16String());
    }
  }
  QAction* WrapAction() { return form().ActionList()->Action("WordwrapModeAction"); }
};

TEST_F(WordwrapWindowTest, TheActionSwitchesTheActiveDocumentOnly) {
  OpenTwo();
  TQXMemo* active = form().FMemo;
  TQXMemo* other = form().GetMemoControl(0) == active ? form().GetMemoControl(1) : form().GetMemoControl(0);
  const bool otherWrap = other->WordWrap();
  ASSERT_NE(WrapAction(), nullptr);
  EXPECT_TRUE(WrapAction()->isCheckable());

  for (const bool expected : {!active->WordWrap(), active->WordWrap()}) {
    SCOPED_TRACE(expected);
    ASSERT_TRUE(form().ActionList()->Execute("WordwrapModeAction"));
    EXPECT_EQ(active->WordWrap(), expected);
    EXPECT_EQ(WrapAction()->isChecked(), expected);
    EXPECT_EQ(other->WordWrap(), otherWrap);
    EXPECT_FALSE(active->Modified());
    form().ActionList()->UpdateAll();
    EXPECT_EQ(WrapAction()->isChecked(), expected);
    // Word wrap is remembered per file, not in the settings.
    EXPECT_FALSE(app::SettingsIni->ValueExists(u"EditorMisc", u"Wordwrap"));
  }
}

TEST_F(WordwrapWindowTest, BinaryModeKeepsWrappingAndDisablesTheAction) {
  OpenTwo();
  TQXMemo* active = form().FMemo;
  active->SetBinaryMode(true);
  active->SetWordWrap(true);
  form().ActionList()->UpdateAll();
  EXPECT_FALSE(WrapAction()->isEnabled());
  EXPECT_FALSE(form().ActionList()->Execute("WordwrapModeAction"));
  EXPECT_TRUE(active->WordWrap());
  // Run by hand all the same, the editor refuses and the check shows it.
  form().WordwrapModeActionExecute();
  EXPECT_TRUE(active->WordWrap());
  EXPECT_TRUE(WrapAction()->isChecked());

  active->SetBinaryMode(false);
  form().ActionList()->UpdateAll();
  EXPECT_TRUE(WrapAction()->isEnabled());
  EXPECT_TRUE(WrapAction()->isChecked());
}

// A large replace-all's undo and redo run in steps with the document held read-only: the document
// type's panel says which and how far, and gets its caption back when the step has ended.
TEST_F(WordwrapWindowTest, ALargeUndoRunInStepsShowsItsShareAndGivesTheCaptionBack) {
  QByteArray text;
  for (std::size_t i = 0; i < TSteppedUndo::kStepFromPieces + 500; ++i) text += "ab\n";
  form().resize(700, 500);
  form().show();
  TQXMemo* memo = openDocument(QStringLiteral("joined.txt"), text);
  ASSERT_NE(memo, nullptr);
  const std::u16string original = memo->GetText();
  search::TReplaceResult result =
      search::ReplaceAllInText(search::ReplaceSnapshot(*memo), search::RegexSpec(u"\\n", u" "), 0, std::u16string_view::npos);
  ASSERT_TRUE(search::ApplyReplaceResult(*memo, result).Applied);
  const std::u16string joined = memo->GetText();
  const QString caption = panel(spDocumentType);
  ASSERT_FALSE(caption.isEmpty());
  form().activateWindow();
  memo->setFocus(Qt::OtherFocusReason);

  for (const bool undo : {true, false}) {
    SCOPED_TRACE(undo ? "undo" : "redo");
    QTest::keyClick(memo, Qt::Key_Z, undo ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(UndoStepping(*memo));
    QStringList shown;
    QElapsedTimer clock;
    clock.start();
    while (UndoStepping(*memo) && clock.elapsed() < 60'000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      if (shown.isEmpty() || shown.back() != panel(spDocumentType)) shown.append(panel(spDocumentType));
    }
    ASSERT_FALSE(UndoStepping(*memo));
    const QRegularExpression share(QStringLiteral("^%1 \"joined\\.txt\": \\d{1,2}%$").arg(undo ? "Undoing" : "Redoing"));
    EXPECT_TRUE(shown.filter(share).size() >= 1) << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(panel(spDocumentType), caption);
    EXPECT_EQ(memo->GetText(), undo ? original : joined);
  }
}

}  // namespace
}  // namespace wexo
