// The column commands' dialogs and window actions: the insert-numbers boxes and check boxes, the
// statistics figures, the aligned-columns options with their settings, the date and time text,
// and the actions that run them on the active editor (enabled in column mode where they need it).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <functional>

#include "../../memo/MemoTestSupport.h"
#include "../MainWindowFixture.h"
#include "app/commands/Actions.h"
#include "app/program/Main.h"
#include "app/settings/LanguageFiles.h"
#include "app/tools/ColumnForms.h"
#include "app/tools/NumberEdit.h"
#include "app/tools/QXInputDialog.h"
#include "memo/control/QXMemo.h"
#include "text/ini/MemIni.h"

namespace wexo {
namespace {

// Checks the column dialogs on two levels: built directly and driven through their widgets, then
// opened by the main window's actions on a live editor. The direct tests click a dialog's own
// buttons without a modal loop and read back its result, labels or stored settings. The action
// tests must queue a handler with whenModal before Execute, because Execute returns only after the
// modal dialog has closed. In the last test each step edits the same memo, so the text one command
// leaves is the input of the next.
class ColumnFormsTest : public test::MainWindowFixture {
protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    // The window is created on the first call of form(), so this call is made for its effect and
    // the returned reference is dropped.
    static_cast<void>(form());
  }
};

/** Runs `act` on the first modal dialog of type Dialog once it shows. */
template <class Dialog>
void whenModal(std::function<void(Dialog&)> act) {
  // A repeating timer polls every 10 ms, since the dialog does not exist yet when this is called.
  // It belongs to qApp and so outlives this function, and the lambda holds its own copy of act for
  // the same reason.
  auto* timer = new QTimer(qApp);
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
    auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    // No modal widget, one of another type or one not yet visible leaves the timer running for the
    // next try.
    if (dialog == nullptr || !dialog->isVisible()) return;
    // Stopped before act runs, because act may process events and a second tick would drive the
    // same dialog again. Deletion is deferred as the timer is still emitting the signal that
    // called this lambda.
    timer->stop();
    timer->deleteLater();
    act(*dialog);
  });
  timer->start();
}

TEST_F(ColumnFormsTest, NumberBoxesRefuseWhatIsNoNumberAndTheKindsExcludeEachOther) {
  app::TInsertNumbersForm dialog(&form());
  QStringList refusals;
  // Collects the refusal texts, so that each case can check both their number and their wording.
  dialog.OnMessage = [&](const QString&, const QString& text) { refusals << text; };
  EXPECT_EQ(dialog.StartAt(), 1) << "an empty box counts as 1";
  EXPECT_EQ(dialog.IncBy(), 1);
  // Typed key by key rather than with setText, so an input filter on the box would get its chance
  // to drop the letters.
  QTest::keyClicks(dialog.txtStart, "-7abc");
  EXPECT_EQ(dialog.txtStart->text(), QStringLiteral("-7abc")) << "what is typed stays";
  // OK refuses a start below 0, an increment below 1 and every text that is no whole number.
  const struct {
    const char* start;
    const char* inc;
    const char* message;  // nullptr: accepted
  } cases[] = {
      {"-7abc", "", "Start at: enter a whole number from 0 to 999999999."},
      {"-1", "", "Start at: enter a whole number from 0 to 999999999."},
      {"1.5", "2", "Start at: enter a whole number from 0 to 999999999."},
      {"2:3", "2", "Start at: enter a whole number from 0 to 999999999."},
      {"1", "0", "Increment by: enter a whole number from 1 to 999999999."},
      {"1", "-2", "Increment by: enter a whole number from 1 to 999999999."},
      {"1", "a3", "Increment by: enter a whole number from 1 to 999999999."},
      {"1", "9999999999", "Increment by: enter a whole number from 1 to 999999999."},
      {"0", "", nullptr},
      {" 8 ", "3", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.start) + " / " + c.inc);
    refusals.clear();
    // The result outlives a click. Without this reset the last row would pass on the Accepted left
    // by the row before it, even if its own click did nothing.
    dialog.setResult(QDialog::Rejected);
    dialog.txtStart->setText(QString::fromLatin1(c.start));
    dialog.txtInc->setText(QString::fromLatin1(c.inc));
    dialog.btnOk->click();
    if (c.message == nullptr) {
      EXPECT_TRUE(refusals.isEmpty());
      EXPECT_EQ(dialog.result(), QDialog::Accepted);
    } else {
      ASSERT_EQ(refusals.size(), 1);
      EXPECT_EQ(refusals.front(), QString::fromLatin1(c.message));
      EXPECT_NE(dialog.result(), QDialog::Accepted);
    }
  }
  // The boxes still hold the last row, " 8 " and "3", so this also shows that surrounding spaces
  // are ignored.
  EXPECT_EQ(dialog.StartAt(), 8);
  EXPECT_EQ(dialog.IncBy(), 3);
  EXPECT_FALSE(dialog.cbLowerCase->isEnabled());
  EXPECT_FALSE(dialog.cbLeadingZeros->isEnabled());
  dialog.cbRoman->click();
  EXPECT_TRUE(dialog.cbLowerCase->isEnabled());
  dialog.cbAlpha->click();
  EXPECT_FALSE(dialog.cbRoman->isChecked()) << "Alpha clears Roman";
  EXPECT_TRUE(dialog.cbAlpha->isChecked());
  // A second click unchecks Alpha. Roman was already cleared, so no letter kind is left for the
  // lower-case option to apply to.
  dialog.cbAlpha->click();
  EXPECT_FALSE(dialog.cbLowerCase->isEnabled()) << "neither kind: no case";
  dialog.cbRightAlign->click();
  EXPECT_TRUE(dialog.cbLeadingZeros->isEnabled());
  dialog.cbLeadingZeros->click();
  dialog.cbRightAlign->click();
  EXPECT_FALSE(dialog.cbLeadingZeros->isEnabled());
  EXPECT_TRUE(dialog.cbLeadingZeros->isChecked()) << "the check mark stays";
}

TEST_F(ColumnFormsTest, StatisticsShowTheFiguresInTheLocaleForm) {
  TColumnStat stat;
  stat.nSum = 30;
  stat.nMin = -4.5;
  stat.nMax = 20;
  // Deliberately not nSum / nNr, which would be 10: the label has to show the average it was
  // handed, not one worked out again from the other figures.
  stat.nAverage = 10.0 / 3.0;
  stat.nNr = 3;
  app::TColumnStatForm dialog(&form(), stat);
  const QLocale locale;
  EXPECT_EQ(dialog.lblSum->text(), QStringLiteral("30"));
  EXPECT_EQ(dialog.lblMin->text(), locale.toString(-4.5, 'g', 15));
  EXPECT_EQ(dialog.lblAverage->text(), locale.toString(10.0 / 3.0, 'g', 15));
  EXPECT_EQ(dialog.lblValues->text(), QStringLiteral("3"));
  EXPECT_EQ(dialog.windowTitle(), app::LangString(u"Misc", u"214", u"ColumnStatForm"));
}

TEST_F(ColumnFormsTest, AlignOptionsComeFromAndGoToTheSettings) {
  {
    app::TAlignColumnsForm dialog(&form(), true);
    EXPECT_FALSE(dialog.btnOk->isEnabled()) << "no delimiter yet";
    EXPECT_EQ(dialog.scSpinEdit1->value(), 2);
    EXPECT_FALSE(dialog.scSpinEdit1->isEnabled());
    EXPECT_EQ(dialog.scSpinEdit1->minimum(), 1);
    dialog.txtDel->setText(QStringLiteral(";"));
    EXPECT_TRUE(dialog.btnOk->isEnabled());
    dialog.cbSpaces->click();
    EXPECT_TRUE(dialog.scSpinEdit1->isEnabled());
    dialog.scSpinEdit1->setValue(4);
    dialog.cbRemove->click();
    dialog.btnCancel->click();
    // The default "-" comes back only if the key is missing, so it proves that nothing was stored.
    EXPECT_EQ(app::SettingsIni->ReadString(u"AlignColumns", u"Delimiter", u"-"), u"-") << "Cancel writes nothing";
    app::TAlignColumnsForm again(&form(), true);
    again.txtDel->setText(QStringLiteral(";"));
    // A click toggles, so this turns the spaces option on only because the cancelled dialog left
    // no setting behind.
    again.cbSpaces->click();
    again.scSpinEdit1->setValue(4);
    again.cbRemove->click();
    again.btnOk->click();
  }
  EXPECT_EQ(app::SettingsIni->ReadString(u"AlignColumns", u"TabSize", u""), u"4");
  app::TAlignColumnsForm reopened(&form(), true);
  EXPECT_EQ(reopened.txtDel->text(), QStringLiteral(";"));
  EXPECT_TRUE(reopened.cbRemove->isChecked());
  EXPECT_TRUE(reopened.cbSpaces->isChecked());
  EXPECT_EQ(reopened.scSpinEdit1->value(), 4);
  // With false as the second argument the spaces option is off and locked, although the settings
  // just saved have it on.
  app::TAlignColumnsForm proportional(&form(), false);
  EXPECT_FALSE(proportional.cbSpaces->isChecked());
  EXPECT_FALSE(proportional.cbSpaces->isEnabled());
  EXPECT_FALSE(proportional.scSpinEdit1->isEnabled());
}

TEST_F(ColumnFormsTest, DateAndTimeFollowTheLocaleFormats) {
  // A fixed locale keeps the expected texts independent of the machine's regional settings.
  const QLocale locale(QLocale::English, QLocale::UnitedStates);
  const QDateTime midnight(QDate(2024, 3, 5), QTime(0, 0));
  // At midnight the text is the date alone, with no time part. The afternoon value below keeps its
  // time, 14:07:09 shown as 2:07:09, in both the long and the short form.
  EXPECT_EQ(app::DateTimeText(midnight, false, locale), locale.toString(QDate(2024, 3, 5), QLocale::ShortFormat));
  const QDateTime afternoon(QDate(2024, 3, 5), QTime(14, 7, 9));
  const QString text = app::DateTimeText(afternoon, true, locale);
  EXPECT_TRUE(text.startsWith(locale.toString(QDate(2024, 3, 5), QLocale::LongFormat))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("2:07:09"))) << text.toStdString();
  EXPECT_TRUE(app::DateTimeText(afternoon, false, locale).contains(QStringLiteral("2:07:09")));
}

TEST_F(ColumnFormsTest, WindowActionsRunTheDialogsOnTheActiveEditor) {
  form().show();
  // The first tab appears only while events are served, so FMemo must not be dereferenced before
  // this wait succeeds.
  ASSERT_TRUE(test::serveUntil([this] { return form().GetPageCount() == 1 && form().FMemo != nullptr; }));
  TQXMemo& memo = *form().FMemo;
  memo.SetText(u"a,b\r\naaaaaa,b\r\nc");
  app::TActions* actions = form().ActionList();
  actions->UpdateAll();
  EXPECT_TRUE(actions->Action("AlignedColumnsAction")->isEnabled());
  EXPECT_TRUE(actions->Action("InsertAscNumbersAction")->isEnabled());
  EXPECT_TRUE(actions->Action("InsertDateTimeAction")->isEnabled());
  EXPECT_FALSE(actions->Action("ColumnsInsertAction")->isEnabled()) << "outside column mode";
  EXPECT_FALSE(actions->Action("ColumnsClearAction")->isEnabled());
  EXPECT_FALSE(actions->Action("ColumnsStatisticsAction")->isEnabled());

  whenModal<app::TAlignColumnsForm>([](app::TAlignColumnsForm& dialog) {
    dialog.txtDel->setText(QStringLiteral(","));
    // Clicking a checked box would switch it off, and the option can be disabled, so it is clicked
    // only when that turns it on.
    if (!dialog.cbSpaces->isChecked() && dialog.cbSpaces->isEnabled()) dialog.cbSpaces->click();
    dialog.scSpinEdit1->setValue(4);
    dialog.btnOk->click();
  });
  EXPECT_TRUE(actions->Execute("AlignedColumnsAction"));
  // The longest first cell, "aaaaaa,", takes 7 columns, and the next multiple of 4 is 8. So "a,"
  // gets 6 spaces and "aaaaaa," gets 1, while the row "c" has no delimiter and stays as it is.
  // Spaces line up only in a monospaced font, otherwise just a change is expected.
  if (memo.MonospacedFont()) EXPECT_EQ(memo.GetText(), u"a,      b\r\naaaaaa, b\r\nc");
  else EXPECT_NE(memo.GetText(), u"a,b\r\naaaaaa,b\r\nc");

  memo.SetText(u"x\r\ny\r\nz");
  memo.SetColumnMode(true);
  // The arguments are column, row, column, row: a selection of zero width at column 0 over rows 0
  // to 2, which makes the commands insert on three rows without replacing text.
  memo.SetSelection(0, 0, 0, 2);
  actions->UpdateAll();
  EXPECT_TRUE(actions->Action("ColumnsInsertAction")->isEnabled());
  whenModal<app::TInsertNumbersForm>([](app::TInsertNumbersForm& dialog) {
    // The increment box stays empty and counts as 1, giving 9, 10 and 11. Right alignment pads 9
    // to the width of the widest number, 2.
    QTest::keyClicks(dialog.txtStart, "9");
    dialog.cbRightAlign->click();
    dialog.btnOk->click();
  });
  EXPECT_TRUE(actions->Execute("InsertAscNumbersAction"));
  EXPECT_EQ(memo.GetText(), u" 9x\r\n10y\r\n11z");

  memo.SetSelection(0, 0, 0, 2);
  whenModal<app::TInputQ>([](app::TInputQ& dialog) {
    QTest::keyClicks(dialog.Edit, "- ");
    dialog.btnOk->click();
  });
  EXPECT_TRUE(actions->Execute("ColumnsInsertAction"));
  EXPECT_EQ(memo.GetText(), u"-  9x\r\n- 10y\r\n- 11z");

  // Columns 1 up to but not including 4 hold "  9", " 10" and " 11", leaving out the dash and the
  // letters. That gives 3 values with the sum 9 + 10 + 11 = 30.
  memo.SetSelection(1, 0, 4, 2);
  whenModal<app::TColumnStatForm>([](app::TColumnStatForm& dialog) {
    EXPECT_EQ(dialog.lblValues->text(), QStringLiteral("3"));
    EXPECT_EQ(dialog.lblSum->text(), QStringLiteral("30"));
    dialog.btnOk->click();
  });
  EXPECT_TRUE(actions->Execute("ColumnsStatisticsAction"));
  memo.SetColumnMode(false);
}

}  // namespace
}  // namespace wexo
