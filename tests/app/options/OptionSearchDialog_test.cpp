// The option search in the options dialog the main window opens: typing lists the options whose
// page or caption holds the text, Enter opens the hit's page with its section unrolled and the
// option focused (the dialog stays and nothing is written), Escape empties the search first and
// closes the dialog only then.
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTimer>

#include <functional>

#include "../MainWindowFixture.h"
#include "app/options/OptionDialog.h"
#include "app/options/OptionSearchBox.h"
#include "text/ini/MemIni.h"
#include "text/strings/QXUnicodeStrings.h"

using namespace wexo;
using namespace wexo::app;

namespace {

class OptionSearchDialogTest : public test::MainWindowFixture {
protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    form().show();
  }

  /** Runs `step` while the Options command shows the dialog modally; returns the dialog's result. */
  int whileOptionsShown(const std::function<void(TOptionDialog&)>& step) {
    bool ran = false;
    QTimer::singleShot(0, &form(), [&] {
      TOptionDialog& dialog = form().OptionsDialog();
      if (!dialog.isVisible()) {
        ADD_FAILURE() << "the options dialog is not shown";
        return;
      }
      dialog.activateWindow();
      static_cast<void>(QTest::qWaitForWindowActive(&dialog));
      step(dialog);
      ran = true;
      if (dialog.isVisible()) dialog.reject();
    });
    form().emiOptionsClick();
    EXPECT_TRUE(ran);
    return form().OptionsDialog().result();
  }

  /** The whole table as text. */
  static std::u16string tableText() {
    TElWideStringList lines;
    SettingsIni->GetStrings(lines);
    return lines.GetText();
  }

  static QStringList hits(const TOptionDialog& dialog) {
    QStringList texts;
    const auto* list = dialog.findChild<QListWidget*>(QStringLiteral("ListBoxFind"));
    if (list == nullptr) return texts;
    for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
    return texts;
  }
};

}  // namespace

TEST_F(OptionSearchDialogTest, TypingListsOptionsAndEnterJumpsToOne) {
  const std::u16string before = tableText();
  whileOptionsShown([&](TOptionDialog& dialog) {
    QLineEdit* box = dialog.FindBox();
    ASSERT_TRUE(box->hasFocus());
    auto* list = dialog.findChild<QListWidget*>(QStringLiteral("ListBoxFind"));
    ASSERT_NE(list, nullptr);
    QTest::keyClicks(box, QStringLiteral("line numb"));
    EXPECT_TRUE(list->isVisible());
    EXPECT_TRUE(hits(dialog).contains(QStringLiteral("Printing → Print line numbers"))) << hits(dialog).join(u'|').toStdString();
    EXPECT_TRUE(hits(dialog).contains(QStringLiteral("Highlight and margin → Line numbers")));
    for (const QString& hit : hits(dialog)) EXPECT_TRUE(hit.contains(QStringLiteral("line numb"), Qt::CaseInsensitive));

    // The option's section is rolled up; the jump unrolls it and focuses the option.
    dialog.Section(TOptionSectionId::PrintingMisc).SetExpanded(false);
    list->setCurrentRow(static_cast<int>(hits(dialog).indexOf(QStringLiteral("Printing → Print line numbers"))));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(list->isVisible());
    EXPECT_TRUE(box->text().isEmpty());
    EXPECT_EQ(dialog.CurrentPage(), opPrinting);
    EXPECT_TRUE(dialog.Section(TOptionSectionId::PrintingMisc).IsExpanded());
    EXPECT_EQ(QApplication::focusWidget(), dialog.findChild<QCheckBox*>(QStringLiteral("cbPrintLineNumbers")));
    EXPECT_EQ(tableText(), before);  // searching and jumping write nothing
  });
}

TEST_F(OptionSearchDialogTest, APagesNameListsThatPageAndEscapeEmptiesFirst) {
  const int result = whileOptionsShown([&](TOptionDialog& dialog) {
    QLineEdit* box = dialog.FindBox();
    QTest::keyClicks(box, QStringLiteral("printing"));
    const QStringList found = hits(dialog);
    EXPECT_TRUE(found.contains(QStringLiteral("Printing → Page header")));
    EXPECT_TRUE(found.contains(QStringLiteral("Printing → Print line numbers")));
    EXPECT_TRUE(found.contains(QStringLiteral("Printing → Draw line")));
    // Options without a feature here are nowhere in the index.
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(box->text().isEmpty());
    QTest::keyClicks(box, QStringLiteral("tray"));
    EXPECT_TRUE(hits(dialog).isEmpty());
    QTest::keyClick(box, Qt::Key_Return);  // no hit: nothing happens
    EXPECT_TRUE(dialog.isVisible());
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    QTest::keyClick(box, Qt::Key_Escape);  // now it is the dialog's
    EXPECT_FALSE(dialog.isVisible());
  });
  EXPECT_EQ(result, QDialog::Rejected);
}
