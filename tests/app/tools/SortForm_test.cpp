// The sort dialog in the offscreen platform: the columns a sample line gives, the enabling rules,
// the options record, the picker writing a range back, Sort on the active editor with the dialog
// left open, and the window's Sort action keeping one dialog for the session.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include "../MainWindowFixture.h"
#include "app/commands/Actions.h"
#include "app/tools/SortForm.h"
#include "memo/control/QXMemo.h"

namespace wexo {
namespace {

using app::TSampleColumn;

// Column bounds count from 1 and include their last character, and the separating blanks belong to
// the column before them. In "name   age  city" the name fills 1 to 4 and its three blanks 5 to 7,
// so column 1 is 1..7 and "age" starts at 8. A semicolon without blanks before it cuts nothing, so
// "a;b" stays whole. In "x  ;y" the semicolon at 4 falls in neither column.
TEST(SortFormColumns, SampleLinesCutIntoColumns) {
  struct Case {
    std::u16string line;
    std::vector<TSampleColumn> columns;
  };
  const std::vector<Case> cases = {
      {u"name   age  city", {{1, 1, 7, u"name"}, {2, 8, 12, u"age"}, {3, 13, 16, u"city"}}},
      {u"a;b", {{1, 1, 3, u"a;b"}}},
      {u"a\t\tb", {{1, 1, 3, u"a"}, {2, 4, 4, u"b"}}},
      {u"a\t", {{1, 1, 1, u"a"}}},
      {u"a  ", {{1, 1, 2, u"a"}, {2, 3, 3, u" "}}},
      {u"x  ;  y", {{1, 1, 6, u"x"}, {2, 7, 7, u"y"}}},
      {u"x  ;y", {{1, 1, 3, u"x"}, {2, 5, 5, u"y"}}},
      {u"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(app::SampleColumns(c.line), c.columns) << std::string(c.line.begin(), c.line.end());
}

// The dialog gets a callable that returns the editor, not the editor itself. The memo is declared
// first, so it is built before the dialog and destroyed after it, and the pointer the callable
// returns stays valid for the dialog's whole life.
class SortFormTest : public ::testing::Test {
protected:
  // The application object must exist before any widget. The memo and the dialog are members,
  // built before SetUp runs, so only the suite-wide hook is early enough.
  static void SetUpTestSuite() { test::guiApplication(); }
  void SetUp() override {
    // Column 1 holds a letter with repeats, and the number starts at column 3, so a second key has
    // ties to settle.
    memo.SetText(u"b 2\r\na 9\r\nb 1\r\na 10");
    memo.SetTextCursor(0, 0, true);
  }
  TQXMemo memo;
  app::TSortForm dialog{nullptr, [this] { return &memo; }};
};

TEST_F(SortFormTest, EnablingRulesAndTheDefaultsOfKey1) {
  EXPECT_TRUE(dialog.Key(0).Box->isChecked());
  EXPECT_TRUE(dialog.Key(1).Box->isEnabled());
  EXPECT_FALSE(dialog.Key(2).Box->isEnabled());
  TAdvancedSortOptions o = dialog.Options();
  EXPECT_TRUE(o.bUseKeyA);
  // Key 1 starts out with the range 1..8192, while key 2 below has an empty start even once it is
  // ticked. A freshly ticked key 2 therefore needs columns before Sort accepts it.
  EXPECT_EQ(o.sColumnStartA, u"1");
  EXPECT_EQ(o.sColumnEndA, u"8192");
  dialog.Key(1).Box->setChecked(true);
  EXPECT_TRUE(dialog.Key(2).Box->isEnabled());
  o = dialog.Options();
  EXPECT_TRUE(o.bUseKeyB);
  EXPECT_TRUE(o.sColumnStartB.empty());

  // Clearing key 1 clears and disables the keys after it; ticking it enables only key 2.
  dialog.Key(0).Box->setChecked(false);
  EXPECT_FALSE(dialog.Key(1).Box->isChecked());
  EXPECT_FALSE(dialog.Key(1).Box->isEnabled());
  EXPECT_FALSE(dialog.Key(2).Box->isEnabled());
  dialog.Key(0).Box->setChecked(true);
  EXPECT_TRUE(dialog.Key(1).Box->isEnabled());
  EXPECT_FALSE(dialog.Key(2).Box->isEnabled());

  // Only keep and Remove key duplicates of one key exclude each other.
  dialog.Key(0).RemoveKeyDuplicates->setChecked(true);
  // Key 1 is still ticked here; its Remove key duplicates option alone is enough to disable key 2.
  EXPECT_FALSE(dialog.Key(1).Box->isEnabled());
  // Ticking this option unticks the other one through its handler, and that also makes key 2
  // available again.
  dialog.Key(0).OnlyKeepKeyDuplicates->setChecked(true);
  EXPECT_FALSE(dialog.Key(0).RemoveKeyDuplicates->isChecked());
  EXPECT_TRUE(dialog.Key(1).Box->isEnabled());
  dialog.Key(0).RemoveKeyDuplicates->setChecked(true);
  EXPECT_FALSE(dialog.Key(0).OnlyKeepKeyDuplicates->isChecked());
}

TEST_F(SortFormTest, SortUsesTwoKeysAndStaysOpen) {
  dialog.show();
  dialog.Key(0).ColumnStart->setText(QStringLiteral("1"));
  dialog.Key(0).ColumnEnd->setText(QStringLiteral("1"));
  dialog.Key(1).Box->setChecked(true);
  dialog.Key(1).ColumnStart->setText(QStringLiteral("3"));
  dialog.Key(1).ColumnEnd->setText(QStringLiteral("4"));
  // Key 1 compares the letter alone and leaves two ties. Key 2 reads columns 3..4 as numbers,
  // largest first, so the "a" rows come out as 10, 9 and the "b" rows as 2, 1.
  dialog.Key(1).Numeric->setChecked(true);
  dialog.Key(1).Descending->setChecked(true);
  QTest::mouseClick(dialog.btnSort(), Qt::LeftButton);
  EXPECT_EQ(memo.Lines().GetText(), u"a 10\r\na 9\r\nb 2\r\nb 1");
  EXPECT_TRUE(dialog.isVisible());
  QTest::mouseClick(dialog.btnCancel(), Qt::LeftButton);
  EXPECT_FALSE(dialog.isVisible());
}

TEST_F(SortFormTest, KeysThatAreNoColumnsOrEndBeforeTheyStartAreRefusedWithAMessage) {
  QStringList refusals;
  // Refusals arrive through this hook, so the test can count them and compare their wording.
  dialog.OnMessage = [&](const QString&, const QString& text) { refusals << text; };
  const std::u16string text = memo.GetText();
  // The columns are kept as text because the cases include input that is no number at all. The
  // value 99999999999 exceeds a 32-bit integer and gets the same message as "abc".
  const struct {
    const char* start;
    const char* end;
    bool second;  // key 2 in use as well, with these columns (key 1 with 1..1)
    const char* message;
  } cases[] = {
      {"7", "2", false, "Key 1: the end column (2) is before the start column (7)."},
      {"abc", "4", false, "Key 1: the start and end columns must be whole numbers from 1 up."},
      {"1", "99999999999", false, "Key 1: the start and end columns must be whole numbers from 1 up."},
      {"", "", true, "Key 2: the start and end columns must be whole numbers from 1 up."},
      {"-3", "4", true, "Key 2: the start and end columns must be whole numbers from 1 up."},
      {"0", "4", true, "Key 2: the start and end columns must be whole numbers from 1 up."},
      {"5", "3", true, "Key 2: the end column (3) is before the start column (5)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    refusals.clear();
    const int k = c.second ? 1 : 0;
    dialog.Key(1).Box->setChecked(c.second);
    // Key 1 still holds 1..99999999999 from the case before, so it needs a valid range here for
    // the message to be about key 2.
    if (c.second) {
      dialog.Key(0).ColumnStart->setText(QStringLiteral("1"));
      dialog.Key(0).ColumnEnd->setText(QStringLiteral("1"));
    }
    dialog.Key(k).ColumnStart->setText(QString::fromLatin1(c.start));
    dialog.Key(k).ColumnEnd->setText(QString::fromLatin1(c.end));
    dialog.btnSortClick();
    ASSERT_EQ(refusals.size(), 1);
    EXPECT_EQ(refusals.front(), QString::fromLatin1(c.message));
    EXPECT_EQ(memo.GetText(), text) << "nothing sorted";
  }
  // Key 1 left empty, or starting with "-", is the whole line.
  refusals.clear();
  // Key 2 still holds 5..3 from the last case. Unticking it takes that range out of use, so the
  // sort can go ahead.
  dialog.Key(1).Box->setChecked(false);
  dialog.Key(0).ColumnStart->setText(QString());
  dialog.Key(0).ColumnEnd->setText(QStringLiteral("-1"));
  dialog.btnSortClick();
  EXPECT_TRUE(refusals.isEmpty());
  // "a 9" comes before "a 10", so with the whole line as key the digits are ordered by their value
  // and not character by character.
  EXPECT_EQ(memo.Lines().GetText(), u"a 9\r\na 10\r\nb 1\r\nb 2");
}

TEST_F(SortFormTest, PickedColumnsGoBackIntoTheKey) {
  // This hook takes the place of the picker: it writes the range through its two references, and
  // returning true makes the dialog take it over.
  dialog.GetColumns = [](QString& start, QString& end) {
    start = QStringLiteral("8");
    end = QStringLiteral("12");
    return true;
  };
  QTest::mouseClick(dialog.Key(0).GetColumn, Qt::LeftButton);
  EXPECT_EQ(dialog.Key(0).ColumnStart->text(), QStringLiteral("8"));
  EXPECT_EQ(dialog.Key(0).ColumnEnd->text(), QStringLiteral("12"));

  // The preset 8..12 equals the bounds of the second column of this sample, which is why that row
  // opens ticked.
  app::TGetColumnsForm picker(nullptr, u"name   age  city", QStringLiteral("8"), QStringLiteral("12"));
  QTreeWidget* list = picker.ListView1();
  ASSERT_EQ(list->topLevelItemCount(), 3);
  EXPECT_EQ(list->topLevelItem(1)->checkState(0), Qt::Checked);  // the preset range
  // OK stays disabled while the ticked row is just the preset, and becomes available once another
  // row is ticked.
  EXPECT_FALSE(picker.btnOk()->isEnabled());
  // Ticking a row unticks the former one, so one range is left, and FStartX and FEndX follow it to
  // 13..16.
  list->topLevelItem(2)->setCheckState(0, Qt::Checked);
  EXPECT_EQ(list->topLevelItem(1)->checkState(0), Qt::Unchecked);
  EXPECT_TRUE(picker.btnOk()->isEnabled());
  EXPECT_EQ(picker.FStartX, QStringLiteral("13"));
  EXPECT_EQ(picker.FEndX, QStringLiteral("16"));
}

class SortWindowTest : public test::MainWindowFixture {};

TEST_F(SortWindowTest, SortActionKeepsOneDialogAndTheFourSortsRun) {
  form().show();
  // The first page and its editor appear while events are served, so FMemo may not be used before
  // this wait succeeds.
  ASSERT_TRUE(test::serveUntil([this] { return form().GetPageCount() == 1 && form().FMemo != nullptr; }));
  form().FMemo->SetText(u"b\r\na\r\nc");
  app::TActions* actions = form().ActionList();
  EXPECT_TRUE(actions->Execute("SortAction"));
  app::TSortForm* first = form().SortForm();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->isVisible());
  // This tick serves as a marker: it survives hiding and a second Sort action only if the same
  // dialog is shown again.
  first->Key(0).IgnoreCase->setChecked(true);
  first->hide();
  EXPECT_TRUE(actions->Execute("SortAction"));
  EXPECT_EQ(form().SortForm(), first);
  EXPECT_TRUE(first->Key(0).IgnoreCase->isChecked());
  first->hide();

  // These two actions sort at once without the dialog. Running descending first leaves the
  // ascending sort real work to do.
  EXPECT_TRUE(actions->Execute("SortDescAction"));
  EXPECT_EQ(form().FMemo->Lines().GetText(), u"c\r\nb\r\na");
  EXPECT_TRUE(actions->Execute("SortAscAction"));
  EXPECT_EQ(form().FMemo->Lines().GetText(), u"a\r\nb\r\nc");
}

}  // namespace
}  // namespace wexo
