// The count dialog: a count ends in it with its total and the distinct texts; Copy takes the
// selection or, with nothing selected, every line; Escape closes it.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <filesystem>

#include "../../MainWindowFixture.h"
#include "app/search/dialogs/SearchCountForm.h"
#include "memo/control/QXMemo.h"

namespace wexo {
namespace {

class CountFormTest : public test::MainWindowFixture {
protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    const std::filesystem::path shipped = std::filesystem::path(WEXO_TEST_DATA_DIR).parent_path().parent_path() / "data/Language/eng.ini";
    QFile source(QString::fromStdString(shipped.string()));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    write(QStringLiteral("config/Wexo/Language/eng.ini"), source.readAll());
    form().show();
    ASSERT_TRUE(test::serveUntil([this] { return form().GetPageCount() == 1 && form().FMemo != nullptr; }));
  }
  /** Counts `text` in the active document and waits for the dialog. */
  search::TSearchCountForm* count(const std::u16string& document, const QString& text) {
    form().GetMemoControl(-1)->SetText(document);
    form().FFindText = text;
    form().FindAll(false, false, true);
    if (!test::serveUntil([this] { return form().findChild<search::TSearchCountForm*>() != nullptr; })) return nullptr;
    return form().findChild<search::TSearchCountForm*>();
  }
};

TEST_F(CountFormTest, ACountEndsInTheDialogAndCopyTakesEveryLineWhenNothingIsSelected) {
  search::TSearchCountForm* dialog = count(u"ab x Ab\r\nab aB", QStringLiteral("ab"));
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(dialog->isModal());
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Count"));
  EXPECT_EQ(dialog->lblInfo1->text(), QStringLiteral("4 hits"));
  EXPECT_EQ(dialog->memo->toPlainText(), QStringLiteral("ab\nAb\naB"));
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  QTest::mouseClick(dialog->btnCopy, Qt::LeftButton);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("ab\nAb\naB"));

  // A selection across lines is copied as it reads, with plain line breaks.
  QTextCursor cursor = dialog->memo->textCursor();
  cursor.setPosition(1);
  cursor.setPosition(5, QTextCursor::KeepAnchor);
  dialog->memo->setTextCursor(cursor);
  QTest::mouseClick(dialog->btnCopy, Qt::LeftButton);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("b\nAb"));
}

TEST_F(CountFormTest, EscapeClosesTheDialogAndReleasesIt) {
  QPointer<search::TSearchCountForm> dialog = count(u"ab", QStringLiteral("ab"));
  ASSERT_NE(dialog, nullptr);
  QTest::keyClick(dialog->memo, Qt::Key_Escape);
  EXPECT_FALSE(dialog->isVisible());
  ASSERT_TRUE(test::serveUntil([&dialog] { return dialog.isNull(); }));
  // The close button does the same; a count of nothing still says so.
  dialog = count(u"xyz", QStringLiteral("ab"));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->lblInfo1->text(), QStringLiteral("0 hits"));
  EXPECT_TRUE(dialog->memo->toPlainText().isEmpty());
  QTest::mouseClick(dialog->btnClose, Qt::LeftButton);
  ASSERT_TRUE(test::serveUntil([&dialog] { return dialog.isNull(); }));
}

}  // namespace
}  // namespace wexo
