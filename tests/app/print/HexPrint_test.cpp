// Printing a document shown in the hex view: PDF files read back with pdftotext, every row against
// the same file's rows made by an independent formatter (python3), pages, headers and footers,
// page ranges and the selection, colour and black and white, and the preview's pages.
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../../common/GuiApplication.h"
#include "../../common/TemporaryFolder.h"
#include "app/print/DocumentPrint.h"
#include "app/print/PrintPreview.h"
#include "app/print/Printer.h"
#include "PrintTestSupport.h"
#include "memo/control/QXMemo.h"
#include "memo/hexview/QXHexView.h"
#include "text/linestore/QXMemoStrings.h"

namespace wexo::app {
namespace {

using test::RunForOutput;

/** A row with its runs of blanks made one blank: pdftotext -layout guesses a run's width from
 *  the distance between the characters, which is not always the blanks' count. */
QString HexCollapsed(QString row) { return row.replace(QRegularExpression(QStringLiteral(" {2,}")), QStringLiteral(" ")).trimmed(); }

/** The hex rows of a -layout page (the lines that begin with an address), blanks collapsed. */
QStringList HexRowsOf(const QString& page) {
  static const QRegularExpression address(QStringLiteral("^\\s*[0-9A-F]{8} "));
  QStringList rows;
  for (const QString& line : page.split(QLatin1Char('\n')))
    if (address.match(line).hasMatch()) rows << HexCollapsed(line);
  return rows;
}

/** The hex rows of every page of a PDF file, rebuilt from the words' places that pdftotext
 *  -bbox reports: each word at the column its distance from the row's address gives, in cells
 *  as wide as the address's characters. Exact where -layout only guesses the blanks. */
std::vector<QStringList> HexBoxRows(const std::string& path) {
  const QString xml = RunForOutput(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QString::fromStdString(path), QStringLiteral("-")});
  static const QRegularExpression word(QStringLiteral(
      "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">(.*)</word>"));
  static const QRegularExpression address(QStringLiteral("^[0-9A-F]{8}$"));
  struct TWord {
    double X0, Y0, X1, Y1;
    QString Text;
  };
  // A page's words come in blocks, not in row order: sorted by row, then by place in the row.
  const auto rowsOf = [&](std::vector<TWord>& words) {
    std::sort(words.begin(), words.end(), [](const TWord& a, const TWord& b) {
      return std::abs(a.Y0 - b.Y0) > (a.Y1 - a.Y0) / 2 ? a.Y0 < b.Y0 : a.X0 < b.X0;
    });
    QStringList rows;
    QString row;
    double top = -1, left = 0, cell = 1;
    bool hex = false;
    for (const TWord& w : words) {
      if (top < 0 || std::abs(w.Y0 - top) > (w.Y1 - w.Y0) / 2) {
        if (hex) rows << row;
        row.clear();
        top = w.Y0;
        hex = address.match(w.Text).hasMatch();
        left = w.X0;
        cell = (w.X1 - w.X0) / 8;
      }
      if (!hex) continue;
      const int column = static_cast<int>(std::lround((w.X0 - left) / cell));
      if (row.size() < column) row += QString(column - row.size(), QLatin1Char(' '));
      row += w.Text;
    }
    if (hex) rows << row;
    return rows;
  };
  std::vector<QStringList> pages;
  std::vector<TWord> words;
  bool open = false;
  for (const QString& line : xml.split(QLatin1Char('\n'))) {
    if (line.trimmed().startsWith(QStringLiteral("<page"))) {
      if (open) pages.push_back(rowsOf(words));
      words.clear();
      open = true;
      continue;
    }
    const QRegularExpressionMatch m = word.match(line);
    if (!m.hasMatch()) continue;
    QString text = m.captured(5);
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<")).replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\"")).replace(QStringLiteral("&apos;"), QStringLiteral("'"));
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    words.push_back({m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(), m.captured(4).toDouble(), text});
  }
  if (open) pages.push_back(rowsOf(words));
  return pages;
}

/** The rows of a file as the independent formatter writes them (without the leading blank and
 *  the trailing blanks, as pdftotext gives them). */
QStringList HexReferenceRows(const std::string& path, const char* mode, int n, int digits) {
  const QString out = RunForOutput(QStringLiteral("python3"), {QStringLiteral(WEXO_TEST_DATA_DIR "/app/print/hex_rows.py"),
                                                               QString::fromStdString(path), QLatin1String(mode),
                                                               QString::number(n), QString::number(digits)});
  QStringList rows;
  for (QString row : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    // pdftotext reads the cells of a no-break space (U+00A0) and a soft hyphen (U+00AD) as blanks.
    row.replace(QChar(0xA0), QLatin1Char(' ')).replace(QChar(0xAD), QLatin1Char(' '));
    while (row.endsWith(QLatin1Char(' '))) row.chop(1);
    rows << row.mid(1);
  }
  return rows;
}

void HexWriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

/** Every byte value once, then `count` - 256 bytes of a fixed pseudo-random sequence. */
std::string HexMixedBytes(int count) {
  std::string bytes;
  for (int v = 0; v < 256 && v < count; ++v) bytes += static_cast<char>(v);
  std::uint32_t x = 12345;
  while (static_cast<int>(bytes.size()) < count) {
    x = x * 1103515245u + 12345u;
    bytes += static_cast<char>((x >> 16) & 0xFF);
  }
  return bytes;
}

class HexPrintTest : public ::testing::Test {
protected:
  HexPrintTest() : FMemoOwner((test::guiApplication(), std::make_unique<TQXMemo>())), M(*FMemoOwner) {
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPointSize(10);
    M.SetFont(font);
    FSettings.HeaderLeft = u"$(FileName)";
    FSettings.HeaderRight = u"page $(PageNumber) of $(TotalPage)";
    FSettings.FooterCenter = u"- $(PageNumber) -";
  }

  /** The file at `path` opened in the hex view: its bytes in binary mode, else its text. */
  void OpenInHex(const std::string& path, bool bBinary) {
    M.SetHexView(false);
    M.SetBinaryMode(bBinary);
    M.Lines().LoadFromFile(path);
    M.SetFilePath(path);
    M.SetHexView(true);
  }

  std::vector<QString> Print(const TPrintRequest& request, TDocumentPrint** laidOut = nullptr) {
    FDoc = std::make_unique<TDocumentPrint>(M, FSettings, request);
    if (laidOut != nullptr) *laidOut = FDoc.get();
    return test::PrintToPdf(*FDoc, FDir / "out.pdf");
  }

  /** Page `index` drawn at the layout's resolution scaled to `dpi`. */
  QImage DrawnPage(TDocumentPrint& doc, int index, int dpi) {
    const double zoom = static_cast<double>(dpi) / doc.Dpi();
    QImage image(static_cast<int>(doc.Paper().width() * zoom), static_cast<int>(doc.Paper().height() * zoom),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(zoom, zoom);
    doc.DrawPage(painter, index);
    return image;
  }

  std::unique_ptr<TQXMemo> FMemoOwner;
  TQXMemo& M;
  TPrintingSettings FSettings;
  std::unique_ptr<TDocumentPrint> FDoc;
  test::TemporaryFolder FDir;
};

// Every printed row reads back as the independent formatter's row of the same bytes (address,
// hex digits, characters), across several pages, each page with its header and footer, in the
// row widths and digit groupings the view offers and in text mode.
TEST_F(HexPrintTest, RowsReadBackAsTheFilesRows) {
  struct Case {
    const char* Name;
    bool Binary;
    int BytesPerRow, HexChars;
  } cases[] = {{"binary 16", true, 16, 2}, {"binary 32", true, 32, 2}, {"binary pairs", true, 16, 4}, {"text", false, 16, 2}};
  const std::string bin = FDir / "sample.bin";
  HexWriteBytes(bin, HexMixedBytes(9000));
  const std::string txt = FDir / "sample.txt";
  {
    // With a byte order mark: the bare editor would read it in the ANSI code page. The CJK
    // character has no glyph in the page font: its rows are printed cell by cell.
    std::string text = "\xEF\xBB\xBF";
    for (int i = 0; i < 120; ++i)
      text += "line " + std::to_string(i) + "\tcaf\xC3\xA9 \xE2\x82\xAC \xCE\xB1\xCE\xB2" + (i % 7 == 0 ? "\xE6\xBC\xA2" : "") +
              (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r");
    HexWriteBytes(txt, text);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    OpenInHex(c.Binary ? bin : txt, c.Binary);
    M.HexViewer().SetBytesPerRow(c.BytesPerRow);
    M.HexViewer().SetHexChars(c.HexChars);
    const QStringList want = HexReferenceRows(c.Binary ? bin : txt, c.Binary ? "binary" : "text", c.BytesPerRow, c.HexChars);
    ASSERT_GT(want.size(), 100);
    TDocumentPrint* doc = nullptr;
    const std::vector<QString> pages = Print({}, &doc);
    const int perPage = doc->RowsPerPage();
    const int total = (static_cast<int>(want.size()) + perPage - 1) / perPage;
    ASSERT_GE(total, 2);
    ASSERT_EQ(doc->PageCount(), total);
    ASSERT_EQ(static_cast<int>(pages.size()), total);
    const std::vector<QStringList> boxPages = HexBoxRows(FDir / "out.pdf");
    ASSERT_EQ(static_cast<int>(boxPages.size()), total);
    QStringList got, boxed;
    for (int p = 0; p < total; ++p) {
      const QString& page = pages[static_cast<std::size_t>(p)];
      EXPECT_TRUE(page.contains(c.Binary ? QStringLiteral("sample.bin") : QStringLiteral("sample.txt"))) << p;
      EXPECT_TRUE(page.contains(QStringLiteral("page %1 of %2").arg(p + 1).arg(total))) << p;
      EXPECT_TRUE(page.contains(QStringLiteral("- %1 -").arg(p + 1))) << p;
      const QStringList rows = HexRowsOf(page);
      EXPECT_EQ(rows.size(), p + 1 < total ? perPage : want.size() - p * perPage) << p;
      got << rows;
      boxed << boxPages[static_cast<std::size_t>(p)];
    }
    ASSERT_EQ(got.size(), want.size());
    ASSERT_EQ(boxed.size(), want.size());
    for (qsizetype r = 0; r < want.size(); ++r) {
      EXPECT_EQ(boxed[r].toStdString(), want[r].toStdString()) << "row " << r;
      EXPECT_EQ(got[r].toStdString(), HexCollapsed(want[r]).toStdString()) << "row " << r;
    }
    // The rows are the view's own text, centred in the font fitted to the paper's width.
    EXPECT_EQ(QString::fromStdU16String(M.HexViewer().GetTextFromLine(1)).mid(1).trimmed(), want[1]);
    const qreal width = static_cast<qreal>(M.HexViewer().GetTextFromLine(0).size()) *
                        QFontMetricsF(doc->PageFont().ToQFont()).horizontalAdvance(QLatin1Char('W'));
    EXPECT_LE(width, doc->PrintRect().width());
    EXPECT_GT(width, doc->PrintRect().width() * 0.9);
    EXPECT_NEAR(doc->RowLeft() - doc->PrintRect().left(), (doc->PrintRect().width() - width) / 2, 2);
    if (HasFailure()) return;
  }
}

// A page range prints its pages' rows, headed with their numbers of the whole count; the
// selection prints the rows that hold selected bytes, a selection ending at a row's start
// leaving that row out; an empty document is one page with its header and footer.
TEST_F(HexPrintTest, PageRangesSelectionAndEmptyDocument) {
  const std::string bin = FDir / "range.bin";
  HexWriteBytes(bin, HexMixedBytes(6000));
  OpenInHex(bin, true);
  const QStringList want = HexReferenceRows(bin, "binary", 16, 2);

  TPrintRequest range;
  range.Range = TPrintRange::Pages;
  range.From = 2;
  range.To = 3;
  TDocumentPrint* doc = nullptr;
  std::vector<QString> pages = Print(range, &doc);
  ASSERT_EQ(pages.size(), 2u);
  const int perPage = doc->RowsPerPage();
  ASSERT_GT(doc->TotalPages(), 3);
  for (int p = 0; p < 2; ++p) {
    EXPECT_TRUE(pages[p].contains(QStringLiteral("page %1 of %2").arg(p + 2).arg(doc->TotalPages())));
    QStringList rows = want.mid((p + 1) * perPage, perPage);
    for (QString& row : rows) row = HexCollapsed(row);
    EXPECT_EQ(HexRowsOf(pages[p]), rows);
  }
  range.From = 90;
  range.To = 99;
  EXPECT_TRUE(Print(range).empty());

  struct Selection {
    std::int64_t From, To;
    int FirstRow, Rows;
  } selections[] = {{0x25, 0x61, 2, 5}, {0x61, 0x25, 2, 5}, {0x20, 0x60, 2, 4}, {0x1000, 0x1001, 0x100, 1}};
  TPrintRequest selected;
  selected.Range = TPrintRange::Selection;
  for (const Selection& s : selections) {
    M.HexViewer().HexGotoAddress(s.From, false);
    M.HexViewer().HexGotoAddress(s.To, true);
    pages = Print(selected);
    ASSERT_EQ(pages.size(), 1u) << s.From;
    EXPECT_TRUE(pages[0].contains(QStringLiteral("page 1 of 1")));
    QStringList rows = want.mid(s.FirstRow, s.Rows);
    for (QString& row : rows) row = HexCollapsed(row);
    EXPECT_EQ(HexRowsOf(pages[0]), rows) << s.From << ".." << s.To;
  }

  HexWriteBytes(bin, "");
  OpenInHex(bin, true);
  pages = Print({});
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_TRUE(pages[0].contains(QStringLiteral("page 1 of 1")));
  EXPECT_TRUE(HexRowsOf(pages[0]).isEmpty());
}

// In colour the addresses print in navy and the characters in purple; in black and white the
// page holds grey tones only. Printing leaves the view's colours and its screen picture as they
// were.
TEST_F(HexPrintTest, ColourAndBlackAndWhite) {
  const std::string bin = FDir / "colour.bin";
  HexWriteBytes(bin, HexMixedBytes(2000));
  OpenInHex(bin, true);
  M.resize(700, 300);
  const TColor hexText = M.HexTextColor(), ansi = M.HexAnsiColor(), gutterText = M.HexGutterTextColor();
  const QImage screenBefore = M.viewport()->grab().toImage();

  const auto tones = [&](bool bSyntax) {
    TPrintRequest request;
    request.Syntax = bSyntax;
    TDocumentPrint doc(M, FSettings, request);
    EXPECT_TRUE(doc.Layout(QSize(2480, 3508), 300));
    const QImage page = DrawnPage(doc, 0, 300);
    int navy = 0, purple = 0, coloured = 0;
    for (int y = 0; y < page.height(); ++y) {
      const QRgb* line = reinterpret_cast<const QRgb*>(page.constScanLine(y));
      for (int x = 0; x < page.width(); ++x) {
        const int r = qRed(line[x]), g = qGreen(line[x]), b = qBlue(line[x]);
        if (r != g || g != b) ++coloured;
        if (r < 40 && g < 40 && b > 90 && b < 170) ++navy;
        if (r > 90 && r < 170 && g < 40 && b > 90 && b < 170) ++purple;
      }
    }
    return std::array{navy, purple, coloured};
  };
  const auto colour = tones(true);
  EXPECT_GT(colour[0], 1000);
  EXPECT_GT(colour[1], 1000);
  const auto grey = tones(false);
  EXPECT_EQ(grey[2], 0);

  EXPECT_EQ(M.HexTextColor(), hexText);
  EXPECT_EQ(M.HexAnsiColor(), ansi);
  EXPECT_EQ(M.HexGutterTextColor(), gutterText);
  M.HexViewer().InvalidateAllRows();
  EXPECT_TRUE(M.viewport()->grab().toImage() == screenBefore);
}

// The preview shows the first and the last page of a hex document with rows on them: the last
// page holds the remaining rows only.
TEST_F(HexPrintTest, PreviewFirstAndLastPage) {
  const std::string bin = FDir / "preview.bin";
  HexWriteBytes(bin, HexMixedBytes(20000));
  OpenInHex(bin, true);
  TDocumentPrint doc(M, FSettings, {});
  ASSERT_TRUE(doc.Layout(QSize(2480, 3508), 300));
  const int rows = (20000 + 15) / 16;
  const int pages = (rows + doc.RowsPerPage() - 1) / doc.RowsPerPage();
  ASSERT_EQ(doc.PageCount(), pages);
  // Rows drawn: bands with ink between the header's and the footer's.
  const auto inkedRows = [&](const QImage& page) {
    const int top = doc.PrintRect().top() + 3 * doc.RowHeight(), h = doc.RowHeight();
    int count = 0;
    for (int k = 0; k < doc.RowsPerPage(); ++k) {
      bool ink = false;
      for (int y = top + k * h; y < top + (k + 1) * h && !ink; ++y)
        for (int x = doc.RowLeft(); x < doc.PrintRect().right() && !ink; x += 2) ink = page.pixel(x, y) != qRgb(255, 255, 255);
      count += ink ? 1 : 0;
    }
    return count;
  };
  EXPECT_EQ(inkedRows(DrawnPage(doc, 0, 300)), doc.RowsPerPage());
  EXPECT_EQ(inkedRows(DrawnPage(doc, pages - 1, 300)), rows - (pages - 1) * doc.RowsPerPage());

  TQXPrinter printer;
  TQXPrinterPreviewDlg preview(printer, doc, nullptr);
  preview.resize(900, 700);
  preview.show();
  preview.SetCurrentPage(pages);
  EXPECT_EQ(preview.CurrentPage(), pages);
  EXPECT_FALSE(preview.NextPageBtn->isEnabled());
  const QImage shown = preview.grab().toImage();
  EXPECT_FALSE(shown.isNull());
}

}  // namespace
}  // namespace wexo::app
