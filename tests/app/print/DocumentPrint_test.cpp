// Printing to PDF files, read back with pdftotext: every page's text is the document's rows
// with their line numbers, headers and footers, for the whole document, page ranges and the
// selection, with and without word wrap.
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <array>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../../common/GuiApplication.h"
#include "../../common/TemporaryFolder.h"
#include "app/print/DocumentPrint.h"
#include "app/print/Printer.h"
#include "PrintTestSupport.h"
#include "memo/control/QXMemo.h"

namespace wexo::app {
namespace {


QString Simplified(const QString& s) { return s.simplified(); }

/** The numbered rows of a page: line number and text (continuation rows join their line). */
struct TPrintedLine {
  int Number = 0;
  QString Text;
};

std::vector<TPrintedLine> NumberedRows(const QString& page) {
  std::vector<TPrintedLine> rows;
  static const QRegularExpression numbered(QStringLiteral("^\\s*(\\d+): (.*)$"));
  for (const QString& row : page.split(QLatin1Char('\n'))) {
    const QRegularExpressionMatch m = numbered.match(row);
    if (m.hasMatch()) rows.push_back({m.captured(1).toInt(), Simplified(m.captured(2))});
  }
  return rows;
}

class DocumentPrintTest : public ::testing::Test {
protected:
  DocumentPrintTest() : FMemoOwner((test::guiApplication(), std::make_unique<TQXMemo>())), M(*FMemoOwner) {
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPointSize(10);
    M.SetPrintFont(font);
    M.SetFilePath("/work/docs/report.txt");
    FSettings.HeaderLeft = u"$(FileName)";
    FSettings.HeaderRight = u"page $(PageNumber) of $(TotalPage)";
    FSettings.FooterCenter = u"- $(PageNumber) -";
  }

  std::vector<QString> Print(const TPrintRequest& request, TDocumentPrint** laidOut = nullptr) {
    FDoc = std::make_unique<TDocumentPrint>(M, FSettings, request);
    if (laidOut != nullptr) *laidOut = FDoc.get();
    return test::PrintToPdf(*FDoc, FDir / "out.pdf");
  }

  std::unique_ptr<TQXMemo> FMemoOwner;
  TQXMemo& M;
  TPrintingSettings FSettings;
  std::unique_ptr<TDocumentPrint> FDoc;
  test::TemporaryFolder FDir;
};

std::u16string Numbered(int count, int longEvery = 0) {
  std::u16string text;
  for (int i = 1; i <= count; ++i) {
    QString line = QStringLiteral("row %1 alpha beta").arg(i);
    if (longEvery > 0 && i % longEvery == 0)
      for (int w = 0; w < 40; ++w) line += QStringLiteral(" word%1").arg(w);
    text += line.toStdU16String();
    if (i < count) text += u"\r\n";
  }
  return text;
}

// Several hundred pages: every page has its header and footer, and the pages' rows are the
// document's lines in order, long lines continued on the next rows.
TEST_F(DocumentPrintTest, WholeDocumentReadsBackRowByRow) {
  M.SetText(Numbered(20000, 97));
  TDocumentPrint* doc = nullptr;
  const std::vector<QString> pages = Print({}, &doc);
  ASSERT_GE(doc->PageCount(), 300);
  ASSERT_EQ(static_cast<int>(pages.size()), doc->PageCount());
  const QString total = QString::number(doc->PageCount());
  int expected = 1;
  QString pending;
  const auto checkLine = [&](int number, const QString& text) {
    ASSERT_EQ(number, expected);
    const QString want = Simplified(QString::fromStdU16String(std::u16string(M.Lines().GetLineView(number - 1))));
    EXPECT_EQ(text, want) << "line " << number;
    ++expected;
  };
  int lastNumber = 0;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    const QString& page = pages[p];
    const QString number = QString::number(p + 1);
    EXPECT_TRUE(page.contains(QStringLiteral("report.txt"))) << p;
    EXPECT_TRUE(page.contains(QStringLiteral("page ") + number + QStringLiteral(" of ") + total)) << p;
    EXPECT_TRUE(page.contains(QStringLiteral("- ") + number + QStringLiteral(" -"))) << p;
    // Rows without a number continue the line before them.
    static const QRegularExpression numbered(QStringLiteral("^\\s*(\\d+): (.*)$"));
    for (const QString& row : page.split(QLatin1Char('\n'))) {
      const QString t = row.trimmed();
      if (t.isEmpty() || t.contains(QStringLiteral("report.txt")) || t.startsWith(QStringLiteral("- "))) continue;
      const QRegularExpressionMatch m = numbered.match(row);
      if (m.hasMatch()) {
        if (lastNumber > 0) checkLine(lastNumber, Simplified(pending));
        lastNumber = m.captured(1).toInt();
        pending = m.captured(2);
      } else {
        pending += QLatin1Char(' ') + t;
      }
    }
    if (HasFatalFailure()) return;
  }
  checkLine(lastNumber, Simplified(pending));
  EXPECT_EQ(expected, M.Lines().Count() + 1);
}

// A page range prints those pages, numbered as in the whole document, of the document's count.
TEST_F(DocumentPrintTest, PageRangePrintsThosePages) {
  M.SetText(Numbered(400));
  TPrintRequest request;
  request.Range = TPrintRange::Pages;
  request.From = 2;
  request.To = 3;
  TDocumentPrint* doc = nullptr;
  const std::vector<QString> pages = Print(request, &doc);
  ASSERT_EQ(pages.size(), 2u);
  const int perPage = doc->RowsPerPage();
  const QString total = QString::number(doc->TotalPages());
  EXPECT_GT(doc->TotalPages(), 3);
  for (int p = 0; p < 2; ++p) {
    EXPECT_TRUE(pages[p].contains(QStringLiteral("page %1 of ").arg(p + 2) + total));
    const std::vector<TPrintedLine> rows = NumberedRows(pages[p]);
    ASSERT_EQ(static_cast<int>(rows.size()), perPage);
    EXPECT_EQ(rows.front().Number, (p + 1) * perPage + 1);
    EXPECT_EQ(rows.front().Text, QStringLiteral("row %1 alpha beta").arg((p + 1) * perPage + 1));
  }
  // A range past the end prints nothing.
  request.From = 50;
  request.To = 60;
  EXPECT_TRUE(Print(request).empty());
}

// The selection prints its whole lines with their document line numbers, and stays selected.
TEST_F(DocumentPrintTest, SelectionPrintsItsLines) {
  M.SetText(Numbered(50));
  M.SetSelection(4, 10, 2, 12);  // inside lines 11 .. 13
  TPrintRequest request;
  request.Range = TPrintRange::Selection;
  const std::vector<QString> pages = Print(request);
  ASSERT_EQ(pages.size(), 1u);
  const std::vector<TPrintedLine> rows = NumberedRows(pages[0]);
  ASSERT_EQ(rows.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(rows[i].Number, 11 + i);
    EXPECT_EQ(rows[i].Text, QStringLiteral("row %1 alpha beta").arg(11 + i));
  }
  EXPECT_EQ(M.SelStartY(), 10);
  EXPECT_EQ(M.SelEndY(), 12);
}

// With several carets each caret's selection prints its own lines, in document order, with their
// line numbers; the lines between them do not print, and lines two selections share print once.
TEST_F(DocumentPrintTest, SeveralCaretsPrintEachSelectionsLines) {
  M.SetText(Numbered(50));
  M.SetAllowMultiEditMode(true);
  for (const std::array<int, 4>& selection : {std::array{0, 40, 3, 41}, std::array{2, 4, 5, 4}, std::array{1, 20, 6, 21},
                                              std::array{7, 21, 2, 22}}) {
    M.SetSelection(selection[0], selection[1], selection[2], selection[3]);
    M.AddSelectionAsMultiSelection(false);
  }
  ASSERT_TRUE(M.HasMultiCarets());
  TPrintRequest request;
  request.Range = TPrintRange::Selection;
  const std::vector<QString> pages = Print(request);
  ASSERT_EQ(pages.size(), 1u);
  std::vector<int> numbers;
  for (const TPrintedLine& row : NumberedRows(pages[0])) {
    numbers.push_back(row.Number);
    EXPECT_EQ(row.Text, QStringLiteral("row %1 alpha beta").arg(row.Number));
  }
  EXPECT_EQ(numbers, (std::vector<int>{5, 21, 22, 23, 41, 42}));
  // "page 1 of 1": the pages counted are those of the selections.
  EXPECT_NE(pages[0].indexOf(QStringLiteral("page 1 of 1")), -1);
}

// Without word wrap a long line is cut at the page's edge; the next line follows on the next row.
TEST_F(DocumentPrintTest, WithoutWrapLongLinesAreCut) {
  M.SetText(Numbered(5, 2));
  TPrintRequest request;
  request.WordWrap = false;
  FSettings.LineNumbers = false;
  FSettings.EnableHeader = false;
  FSettings.EnableFooter = false;
  const std::vector<QString> pages = Print(request);
  ASSERT_EQ(pages.size(), 1u);
  QStringList rows;
  for (const QString& row : pages[0].split(QLatin1Char('\n')))
    if (!row.trimmed().isEmpty()) rows << row.trimmed();
  ASSERT_EQ(rows.size(), 5);
  EXPECT_TRUE(rows[1].startsWith(QStringLiteral("row 2 alpha beta word0")));
  EXPECT_FALSE(rows[1].contains(QStringLiteral("word39")));
  EXPECT_EQ(rows[2], QStringLiteral("row 3 alpha beta"));
}

// An empty document is one page with its header and footer; a font too large for the paper
// still gives a row per page instead of dividing by zero.
TEST_F(DocumentPrintTest, EmptyDocumentAndAbsurdFont) {
  M.SetText(u"");
  TDocumentPrint* doc = nullptr;
  std::vector<QString> pages = Print({}, &doc);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_TRUE(pages[0].contains(QStringLiteral("page 1 of 1")));

  M.SetText(u"a\r\nb\r\nc");
  QFont huge(QStringLiteral("DejaVu Sans Mono"));
  huge.setPointSize(400);
  M.SetPrintFont(huge);
  TDocumentPrint big(M, FSettings, {});
  ASSERT_TRUE(big.Layout(QSize(200, 200), 96));
  EXPECT_EQ(big.RowsPerPage(), 1);
  EXPECT_EQ(big.PageCount(), 3);
}

// A layout whose progress says stop has no pages.
TEST_F(DocumentPrintTest, AbortedLayoutHasNoPages) {
  M.SetText(Numbered(100));
  TDocumentPrint doc(M, FSettings, {});
  EXPECT_FALSE(doc.Layout(QSize(2480, 3508), 300, [](int) { return false; }));
  EXPECT_EQ(doc.PageCount(), 0);
}

TEST(PrintMacros, AreReplacedInOrder) {
  const QDateTime now(QDate(2026, 3, 4), QTime(5, 6, 7));
  struct Case {
    std::u16string Text, Want;
  } cases[] = {
      {u"$(PageNumber)/$(TotalPage)", u"2/7"},
      {u"$(FileName) in $(FileDir)", u"a b.txt in /home/u"},
      {u"$(FilePath)", u"/home/u/a b.txt"},
      {u"$(pagenumber) $(Unknown)", u"$(pagenumber) $(Unknown)"},
      {u"$(PageNumber)$(PageNumber)", u"22"},
  };
  for (const Case& c : cases) EXPECT_EQ(ExpandPrintMacros(c.Text, "/home/u/a b.txt", 2, 7, now), c.Want);
  EXPECT_EQ(ExpandPrintMacros(u"$(CurrDate)", "", 1, 1, now), QLocale().toString(now.date(), QLocale::ShortFormat).toStdU16String());
}

}  // namespace
}  // namespace wexo::app
