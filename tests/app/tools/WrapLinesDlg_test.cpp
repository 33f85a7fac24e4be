// Wrap and unwrap lines from the main window: the dialog's presets and remembered choice, the
// wrap each choice makes with the editor's wrap settings put back afterwards, the unwrap that
// keeps paragraphs, and the two window actions with their confirmation.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "../../memo/MemoTestSupport.h"
#include "../MainWindowFixture.h"
#include "app/commands/Actions.h"
#include "app/program/Main.h"
#include "app/tools/WrapLinesDlg.h"
#include "memo/control/QXMemo.h"
#include "text/ini/MemIni.h"

namespace wexo {
namespace {

using app::TWrapAt;

// The editor under test stands alone and is owned by the fixture; form() only supplies the
// dialog's owner and the settings. The last test is the exception and works on the main window's
// own editor.
class WrapLinesTest : public test::MainWindowFixture {
protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    static_cast<void>(form());  // the settings table
    memo = std::make_unique<TQXMemo>();
    memo->resize(600, 400);
    test::useTestFont(*memo);
  }
  void TearDown() override {
    // The editor goes before the base fixture tears down, the reverse of the order in SetUp.
    memo.reset();
    MainWindowFixture::TearDown();
  }
  [[nodiscard]] std::u16string text() const { return memo->GetText(); }
  std::unique_ptr<TQXMemo> memo;
};

// Three dialogs open in turn on the same settings, so each starts from what the one before left:
// nothing after Cancel, 2 after the accepted column, then a 3 written by hand.
TEST_F(WrapLinesTest, TheDialogStartsFromTheStoredChoiceAndTheEditor) {
  memo->SetIndentWrappedLines(false);
  {
    app::TWrapLinesForm dialog(&form(), *memo);
    EXPECT_TRUE(dialog.rbWrapAtRightMargin->isChecked()) << "right margin by default";
    EXPECT_EQ(dialog.txtColumn->text(), QStringLiteral("80"));
    EXPECT_FALSE(dialog.rbWrapAsDisplayed->isEnabled()) << "word wrap is off";
    EXPECT_FALSE(dialog.cbIndentWrapped->isChecked());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Wrap"));
    // Cancel stores nothing.
    dialog.rbWrapAtColumn->setChecked(true);
    dialog.btnCancel->click();
    // A default of -1 tells a key that was never written from a stored choice.
    EXPECT_EQ(app::SettingsIni->ReadInteger(u"EditorMisc", u"FormatWrapLinesOption", -1), -1);
  }
  {
    app::TWrapLinesForm dialog(&form(), *memo);
    QStringList refusals;
    dialog.OnMessage = [&](const QString&, const QString& text) { refusals << text; };
    // The cancelled dialog stored nothing, so this one also opens on the right margin, and the
    // column button can only become checked through the edits made here.
    dialog.txtColumn->clear();
    QTest::keyClicks(dialog.txtColumn, QStringLiteral("4x2"));
    EXPECT_EQ(dialog.txtColumn->text(), QStringLiteral("4x2")) << "what is typed stays";
    EXPECT_TRUE(dialog.rbWrapAtColumn->isChecked()) << "typing a column chooses it";
    // A column that is no whole number from 1 up is refused with a message; the dialog stays.
    for (const QString& bad : {QStringLiteral("4x2"), QStringLiteral("-5"), QStringLiteral("-5x"), QStringLiteral("abc"),
                              QString(), QStringLiteral("0"), QStringLiteral("1000000"), QStringLiteral("1.5")}) {
      SCOPED_TRACE(bad.toStdString());
      // Emptied for every bad value, so that a size of 1 means one message for this click alone.
      refusals.clear();
      dialog.txtColumn->setText(bad);
      dialog.btnOk->click();
      ASSERT_EQ(refusals.size(), 1);
      EXPECT_EQ(refusals.front(), QStringLiteral("The column must be a whole number from 1 to 999999."));
      // A QDialog's result starts at 0, which is Rejected, so anything but Accepted shows that OK
      // did not go through.
      EXPECT_NE(dialog.result(), QDialog::Accepted);
      EXPECT_EQ(app::SettingsIni->ReadInteger(u"EditorMisc", u"FormatWrapLinesOption", -1), -1) << "nothing stored";
    }
    refusals.clear();
    dialog.txtColumn->setText(QStringLiteral("42"));
    dialog.btnOk->click();
    EXPECT_TRUE(refusals.isEmpty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(app::SettingsIni->ReadInteger(u"EditorMisc", u"FormatWrapLinesOption", -1), 2);
    EXPECT_EQ(app::SettingsIni->ReadString(u"EditorMisc", u"FormatWrapLinesColumn", u""), u"42");
  }
  // A stored 3 selects the as-displayed choice even while its button is disabled, and Choice()
  // still returns it. WrapLinesInMemo then falls back to the column when word wrap is off, which
  // the next test's table covers.
  static_cast<void>(app::SettingsIni->WriteInteger(u"EditorMisc", u"FormatWrapLinesOption", 3));
  memo->SetIndentWrappedLines(true);
  app::TWrapLinesForm dialog(&form(), *memo);
  EXPECT_TRUE(dialog.rbWrapAsDisplayed->isChecked());
  EXPECT_FALSE(dialog.rbWrapAsDisplayed->isEnabled()) << "checked but unavailable without word wrap";
  EXPECT_TRUE(dialog.cbIndentWrapped->isChecked());
  EXPECT_EQ(dialog.Choice(), TWrapAt::AsDisplayed);
}

struct WrapCase {
  const char* name;
  TWrapAt at;
  // Text as the dialog's box holds it, so that an empty box can be a case of its own.
  QString column;
  bool indent;
  bool selectSecondLine;
  int longestRow;  // every row at most this long
  int rows;        // the lines afterwards
};

// One editor serves the whole table, so each case sets text, undo list, modified flag and wrap
// settings afresh. The right margin of 30 differs from the columns 20 and 16: a wrap that took the
// margin by mistake would leave a first row of 29 characters and break those limits.
TEST_F(WrapLinesTest, EachChoiceWrapsAndTheWrapSettingsComeBack) {
  // The two leading spaces are the indent that continuation rows must repeat when indenting is
  // asked for. The whole line has 82 characters, so the limit of 90 in the selection case lets the
  // uncut first line pass.
  const std::u16string para = u"  one two three four five six seven eight nine ten eleven twelve thirteen fourteen";
  const std::vector<WrapCase> cases = {
      {"at column 20", TWrapAt::Column, QStringLiteral("20"), false, false, 20, 0},
      {"at column 20, indented", TWrapAt::Column, QStringLiteral("20"), true, false, 20, 0},
      {"column 0 takes the fallback margin (the right margin)", TWrapAt::Column, QStringLiteral("0"), false, false, 30, 0},
      {"an empty box takes the fallback margin", TWrapAt::Column, QString(), false, false, 30, 0},
      {"right margin", TWrapAt::RightMargin, QStringLiteral("12"), false, false, 30, 0},
      {"as displayed without word wrap takes the column", TWrapAt::AsDisplayed, QStringLiteral("16"), false, false, 16, 0},
      {"only the selected line", TWrapAt::Column, QStringLiteral("20"), false, true, 90, 0},
  };
  for (const WrapCase& c : cases) {
    SCOPED_TRACE(c.name);
    memo->SetText(para + u"\r\n" + para);
    // With the list empty and the flag down, the Modified check and the single Undo below can only
    // concern the wrap.
    memo->InternalUndoList().Clear();
    memo->SetModified(false);
    memo->SetRightMargin(30);
    memo->SetWrapAtRightMargin(true);
    memo->SetIndentWrappedLines(false);
    // Only the first five characters of the second line are selected. Since the first line must
    // stay whole, the row count can exceed 2 only if the second line was cut.
    if (c.selectSecondLine) memo->SetSelection(0, 1, 5, 1);
    app::WrapLinesInMemo(*memo, c.at, c.column, c.indent);
    const TQXMemoStrings& store = memo->Lines();
    ASSERT_GT(store.Count(), 2);
    for (int i = 0; i < store.Count(); ++i) {
      // A cut row keeps the space it was cut after.
      std::u16string_view row = store.GetLineView(i);
      while (!row.empty() && row.back() == u' ') row.remove_suffix(1);
      EXPECT_LE(static_cast<int>(row.size()), c.longestRow) << "row " << i;
      if (c.indent && i > 0 && store.GetLineView(i - 1) != para) {
        // The first row of the second paragraph passes as well, because its own text begins with
        // the two spaces.
        EXPECT_EQ(store.GetLineView(i).substr(0, 2), u"  ") << "row " << i;
      }
    }
    if (c.selectSecondLine) {
      EXPECT_EQ(store.GetLineView(0), para) << "the first line was not selected";
    }
    // The values set before the call must be back, also after the case that asks for indented
    // rows.
    EXPECT_FALSE(memo->WordWrap());
    EXPECT_EQ(memo->RightMargin(), 30);
    EXPECT_TRUE(memo->WrapAtRightMargin());
    EXPECT_FALSE(memo->IndentWrappedLines());
    EXPECT_TRUE(memo->Modified());
    memo->Undo();
    EXPECT_EQ(text(), para + u"\r\n" + para) << "one undo step";
    memo->ClearSelection(false);
  }
}

TEST_F(WrapLinesTest, AsDisplayedMakesTheShownRowsLinesAndWordWrapGoesOff) {
  const std::u16string para = u"one two three four five six seven eight nine ten eleven twelve";
  memo->SetText(para);
  memo->SetRightMargin(20);
  memo->SetWrapAtRightMargin(true);
  memo->SetWordWrap(true);
  // With word wrap on, the store's lines are the rows on display, so they are copied before the
  // wrap turns them into real lines.
  std::vector<std::u16string> shown;
  for (int i = 0; i < memo->Lines().Count(); ++i) shown.emplace_back(memo->Lines().GetLineView(i));
  ASSERT_GT(shown.size(), 2u);
  app::TWrapLinesForm dialog(&form(), *memo);
  EXPECT_TRUE(dialog.rbWrapAsDisplayed->isEnabled());
  // The column of 80 must be ignored here: the text has 62 characters and would stay on one line
  // if it were used.
  app::WrapLinesInMemo(*memo, TWrapAt::AsDisplayed, QStringLiteral("80"), false);
  EXPECT_FALSE(memo->WordWrap());
  std::vector<std::u16string> rows;
  for (int i = 0; i < memo->Lines().Count(); ++i) rows.emplace_back(memo->Lines().GetLineView(i));
  EXPECT_EQ(rows, shown);
}

TEST_F(WrapLinesTest, WindowEdgeWrapsAtTheCellsTheTextAreaShows) {
  // A single run without spaces offers no earlier place to cut, so the first row's length gives
  // the wrap width itself, which is at least 8 cells.
  memo->SetText(std::u16string(200, u'x'));
  app::WrapLinesInMemo(*memo, TWrapAt::WindowEdge, QString(), false);
  const int cells = (memo->width() - memo->GutterWidth() - 20) / memo->CellWidth();
  EXPECT_EQ(memo->Lines().GetLineLength(0), std::max(cells, 8));
}

TEST_F(WrapLinesTest, WrapAtColumnThenUnwrapGivesBackTheParagraphs) {
  const std::u16string first = u"The quick brown fox jumps over the lazy dog and keeps running far away.";
  const std::u16string second = u"A second paragraph follows the blank line and is long enough to wrap.";
  memo->SetText(first + u"\r\n\r\n" + second);
  app::WrapLinesInMemo(*memo, TWrapAt::Column, QStringLiteral("20"), false);
  ASSERT_GT(memo->Lines().Count(), 8);
  app::UnwrapLinesInMemo(*memo);
  // The blank line keeps the two paragraphs apart, which leaves three lines: text, empty, text.
  ASSERT_EQ(memo->Lines().Count(), 3);
  EXPECT_EQ(memo->Lines().GetLineView(1), u"");
  // The cut rows kept the space at their end: the words come back, one or two spaces apart.
  const auto words = [](std::u16string_view s) {
    // Skipping empty parts makes one space and two spaces between words compare equal.
    QStringList list = QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return list;
  };
  EXPECT_EQ(words(memo->Lines().GetLineView(0)), words(first));
  EXPECT_EQ(words(memo->Lines().GetLineView(2)), words(second));
}

/** Runs `act` on the first modal dialog of type Dialog once it shows. */
template <class Dialog>
void wrapWhenModal(std::function<void(Dialog&)> act) {
  // Call this before the action that opens the dialog, because that action returns only after the
  // dialog has closed; the timer fires inside the dialog's own event loop. It belongs to qApp and
  // so outlives this function, and it goes on polling until a visible dialog of the type appears.
  auto* timer = new QTimer(qApp);
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
    auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !dialog->isVisible()) return;
    // Stopped before `act` runs, so that no further tick can act a second time. Deletion is
    // deferred because this code runs from the timer's own signal.
    timer->stop();
    timer->deleteLater();
    act(*dialog);
  });
  timer->start();
}

TEST_F(WrapLinesTest, TheWindowActionsAskFirst) {
  form().show();
  ASSERT_TRUE(test::serveUntil([this] { return form().GetPageCount() == 1 && form().FMemo != nullptr; }));
  TQXMemo& active = *form().FMemo;
  const std::u16string para = u"alpha beta gamma delta epsilon zeta eta theta iota kappa";
  active.SetText(para);
  app::TActions* actions = form().ActionList();
  // Refreshes the enabled states now that the page has text.
  actions->UpdateAll();
  ASSERT_TRUE(actions->Action("WrapLinesAtMarginAction")->isEnabled());
  ASSERT_TRUE(actions->Action("UnwrapLinesAction")->isEnabled());

  wrapWhenModal<app::TWrapLinesForm>([](app::TWrapLinesForm& dialog) { dialog.btnCancel->click(); });
  // Execute reports that the action ran, not that the text changed, so it is true after Cancel
  // too.
  EXPECT_TRUE(actions->Execute("WrapLinesAtMarginAction"));
  EXPECT_EQ(active.GetText(), para) << "Cancel changes nothing";

  wrapWhenModal<app::TWrapLinesForm>([](app::TWrapLinesForm& dialog) {
    dialog.rbWrapAtColumn->setChecked(true);
    dialog.txtColumn->setText(QStringLiteral("12"));
    dialog.btnOk->click();
  });
  EXPECT_TRUE(actions->Execute("WrapLinesAtMarginAction"));
  // The 56 characters need at least five rows at column 12.
  EXPECT_GT(active.Lines().Count(), 3);
  const std::u16string wrapped = active.GetText();

  // The fixture answers the confirmation with FAnswer and records its text in FPrompts, so no
  // dialog helper is needed here.
  FAnswer = app::mrCancel;
  EXPECT_TRUE(actions->Execute("UnwrapLinesAction"));
  EXPECT_EQ(active.GetText(), wrapped) << "Cancel keeps the lines";
  ASSERT_FALSE(FPrompts.isEmpty());
  EXPECT_EQ(FPrompts.last(), QStringLiteral("This action will unwrap lines and keep paragraphs."));
  FAnswer = app::mrOk;
  EXPECT_TRUE(actions->Execute("UnwrapLinesAction"));
  EXPECT_EQ(active.Lines().Count(), 1);
}

}  // namespace
}  // namespace wexo
