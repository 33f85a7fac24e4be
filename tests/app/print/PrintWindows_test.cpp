// The print dialog and the print preview on the offscreen platform, and pages drawn into images.
#include <QCheckBox>
#include <QPainter>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

#include "../../common/GuiApplication.h"
#include "../../memo/MemoTestSupport.h"
#include "app/print/DocumentPrint.h"
#include "app/print/PrintDialog.h"
#include "app/print/PrintPreview.h"
#include "app/print/Printer.h"
#include "memo/control/QXMemo.h"
#include "memo/lexer/QXMemoSyntax.h"
#include "syntax/QXMemoStyles.h"
#include "syntax/QXSyntax.h"
#include "text/ini/MemIni.h"

namespace wexo::app {
namespace {

// Every line, the last one too, ends with CRLF and carries a // comment; SyntaxPrintHasColours
// relies on that comment for its green pixels.
std::u16string Lines(int count) {
  std::u16string text;
  for (int i = 0; i < count; ++i) text += u"int value = 42; // note\r\n";
  return text;
}

class PrintWindowsTest : public ::testing::Test {
protected:
  // The comma expression runs guiApplication() before the memo is built, so the application object
  // is in place first. M then refers to the owned memo, which needs FMemoOwner to stay declared
  // above M.
  PrintWindowsTest() : FMemoOwner((test::guiApplication(), std::make_unique<TQXMemo>())), M(*FMemoOwner) {
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPointSize(10);
    M.SetPrintFont(font);
  }
  std::unique_ptr<TQXMemo> FMemoOwner;
  TQXMemo& M;
};

TEST_F(PrintWindowsTest, PreviewPagesAndScales) {
  struct Case {
    int Lines;
    bool Prev, Next;
  } cases[] = {{10, false, false}, {200, false, true}};
  // Ten lines fit on one page, so neither button is enabled. At 300 dots an inch a 10 point font
  // is about 42 pixels high, so a 3508 pixel page holds 84 lines at the very most, and 200 lines
  // leave a next page.
  for (const Case& c : cases) {
    M.SetText(Lines(c.Lines));
    TDocumentPrint doc(M, {}, {});
    ASSERT_TRUE(doc.Layout(QSize(2480, 3508), 300));
    TQXPrinter printer;
    TQXPrinterPreviewDlg preview(printer, doc, nullptr);
    preview.resize(900, 700);
    preview.show();
    EXPECT_EQ(preview.CurrentPage(), 1);
    EXPECT_EQ(preview.PrevPageBtn->isEnabled(), c.Prev) << c.Lines;
    EXPECT_EQ(preview.NextPageBtn->isEnabled(), c.Next) << c.Lines;
    if (c.Next) {
      preview.NextPageBtn->click();
      EXPECT_EQ(preview.CurrentPage(), 2);
      EXPECT_TRUE(preview.PrevPageBtn->isEnabled());
      EXPECT_EQ(preview.PageSpin->value(), 2);
    }
  }
  // Typed scales: a number is taken, anything else gives the scale's text back; a fit mode
  // fills the view's width; zero and absurd scales are held to what can be drawn.
  TDocumentPrint doc(M, {}, {});
  // The memo still holds the 200 lines of the last case.
  ASSERT_TRUE(doc.Layout(QSize(2480, 3508), 300));
  TQXPrinter printer;
  TQXPrinterPreviewDlg preview(printer, doc, nullptr);
  preview.resize(900, 700);
  preview.show();
  preview.ScaleCombo->setEditText(QStringLiteral("80"));
  // Called directly, because setEditText changes the box's text without the signals that end
  // typing by hand.
  preview.ApplyScaleText();
  EXPECT_EQ(preview.Scale(), 80);
  preview.ScaleCombo->setEditText(QStringLiteral("abc"));
  preview.ApplyScaleText();
  EXPECT_EQ(preview.Scale(), 80);
  EXPECT_EQ(preview.ScaleCombo->currentText(), QStringLiteral("80%"));
  // Scales are clamped to 1 to 1000 percent: 0 becomes 1 and 1000000 becomes 1000.
  preview.SetScale(0);
  EXPECT_EQ(preview.Scale(), 1);
  preview.SetScale(1000000);
  EXPECT_EQ(preview.Scale(), 1000);
  preview.SetScale(TQXPrinterPreviewDlg::kPageWidth);
  const int paper = preview.ScrollBox->widget()->width();
  // The paper must not be wider than the view and may be at most 12 pixels narrower: in a view of
  // 880 pixels, 868 to 880 pass.
  EXPECT_LE(paper, preview.ScrollBox->viewport()->width());
  EXPECT_GE(paper, preview.ScrollBox->viewport()->width() - 12);
}

TEST_F(PrintWindowsTest, DialogRangesAndSettings) {
  // Shared by both dialogs and outliving them, so the second one starts from what the first one
  // stored.
  TMemIniFileW settings(std::string(), IniEncoding::Utf16LE);
  {
    TQXPrintDialog dialog(nullptr, &settings, false);
    EXPECT_TRUE(dialog.PrintAll->isChecked());
    EXPECT_FALSE(dialog.EditFrom->isEnabled());
    EXPECT_TRUE(dialog.cbAllOpen->isEnabled());
    dialog.PrintPages->setChecked(true);
    EXPECT_TRUE(dialog.EditFrom->isEnabled());
    EXPECT_EQ(dialog.EditFrom->text(), QStringLiteral("1"));
    EXPECT_EQ(dialog.EditTo->text(), QStringLiteral("1"));
    EXPECT_FALSE(dialog.cbAllOpen->isEnabled());
    // Only digits are taken.
    EXPECT_NE(dialog.EditTo->validator(), nullptr);
    QString typed = QStringLiteral("1a");
    int pos = 0;
    // The answer must be Invalid, not Intermediate: no further typing turns "1a" into a number, so
    // the line edit rejects the key. validate() takes both arguments by reference, hence the named
    // variables.
    EXPECT_EQ(dialog.EditTo->validator()->validate(typed, pos), QValidator::Invalid);
    dialog.EditTo->setText(QStringLiteral("3"));
    dialog.Syntax->setChecked(false);
    dialog.ComboBox->setCurrentIndex(dialog.ComboBox->count() - 1);  // the PDF file
    dialog.PdfEdit->setText(QStringLiteral("/tmp/x.pdf"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const TPrintRequest r = dialog.Request();
    EXPECT_EQ(r.Range, TPrintRange::Pages);
    // EditFrom was not touched, so this is the 1 that was filled in beforehand.
    EXPECT_EQ(r.From, 1);
    EXPECT_EQ(r.To, 3);
    EXPECT_FALSE(r.Syntax);
  }
  // The default passed is true, so false can only come from a stored value.
  EXPECT_FALSE(settings.ReadBool(u"Printer", u"Syntax print", true));
  TQXPrintDialog again(nullptr, &settings, true);
  EXPECT_FALSE(again.Syntax->isChecked());
  // The preview's dialog never prints all open files.
  EXPECT_FALSE(again.cbAllOpen->isEnabled());
  // Switches away from "all" and back, since in the first dialog cbAllOpen is enabled while
  // PrintAll is checked; here that change must not enable it.
  again.PrintSelection->setChecked(true);
  again.PrintAll->setChecked(true);
  EXPECT_FALSE(again.cbAllOpen->isEnabled());
}

// Syntax print draws the fixed print colours (a line comment in green); black and white draws none.
TEST_F(PrintWindowsTest, SyntaxPrintHasColours) {
  M.SetText(Lines(5));
  auto d = std::make_shared<TQXCustomMemoStyles>();
  d->SyntaxName = u"Test";
  d->LineCommentA = u"//";
  d->LineCommentStyle.TextColor = colors::RGB(0, 160, 0);
  M.Syntax().FreeSyntaxStyles();
  M.Syntax().Slots().SyntaxStyles = d;
  M.Syntax().Installed();
  // Draws the first page into a white image, with or without syntax colours, and counts its
  // clearly green pixels.
  const auto greenPixels = [&](bool syntax) {
    TPrintRequest request;
    request.Syntax = syntax;
    TDocumentPrint doc(M, {}, request);
    EXPECT_TRUE(doc.Layout(QSize(850, 1100), 100));
    QImage page(doc.Paper(), QImage::Format_RGB32);
    page.fill(Qt::white);
    {
      // The inner block ends the painter before the image is read.
      QPainter painter(&page);
      doc.DrawPage(painter, 0);
    }
    int green = 0;
    for (int y = 0; y < page.height(); ++y)
      for (int x = 0; x < page.width(); ++x) {
        const QColor c = page.pixelColor(x, y);
        // Green must lead both other channels by more than 60. (0, 128, 0) counts; the gray edge
        // of a black letter has equal channels and does not.
        if (c.green() > c.red() + 60 && c.green() > c.blue() + 60) ++green;
      }
    return green;
  };
  // Printing leaves the editor's screen metrics as they were.
  test::useTestFont(M);
  const TCellSize cell = M.CellSize();
  EXPECT_GT(greenPixels(true), 50);
  EXPECT_EQ(M.CellSize().W, cell.W);
  EXPECT_EQ(M.CellSize().H, cell.H);
  EXPECT_EQ(greenPixels(false), 0);
}

// A page that begins inside a long wrapped comment goes on in the comment's colour.
TEST_F(PrintWindowsTest, PageInsideAWrappedLineKeepsItsColours) {
  // One line of 2 + 400 * 5 + 3 = 2005 characters without a break, so the pages can only part
  // inside it.
  std::u16string comment = u"/*";
  for (int i = 0; i < 400; ++i) comment += u" word";
  comment += u" */";
  M.SetText(comment);
  auto d = std::make_shared<TQXCustomMemoStyles>();
  d->SyntaxName = u"Test";
  d->CommentStartA = u"/*";
  d->CommentEndA = u"*/";
  M.Syntax().FreeSyntaxStyles();
  M.Syntax().Slots().SyntaxStyles = d;
  M.Syntax().Installed();
  TPrintingSettings settings;
  // With these off, the comment's text is what is left to put marks on the page.
  settings.LineNumbers = settings.EnableHeader = settings.EnableFooter = false;
  TDocumentPrint doc(M, settings, {});
  ASSERT_TRUE(doc.Layout(QSize(850, 400), 100));
  ASSERT_GE(doc.PageCount(), 2);
  QImage page(doc.Paper(), QImage::Format_RGB32);
  page.fill(Qt::white);
  {
    QPainter painter(&page);
    // Pages count from 0 here, so this is the second one.
    doc.DrawPage(painter, 1);
  }
  int dark = 0, gray = 0;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) {
      const QColor c = page.pixelColor(x, y);
      // Gray 128 text blended with white gives values from 128 to 255, so a dark pixel would mean
      // text drawn in black, outside the comment's colour.
      if (c.red() < 40 && c.green() < 40 && c.blue() < 40) ++dark;
      if (c.red() == 128 && c.green() == 128 && c.blue() == 128) ++gray;
    }
  EXPECT_EQ(dark, 0);
  EXPECT_GT(gray, 20);
}

}  // namespace
}  // namespace wexo::app
