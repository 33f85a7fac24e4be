/** @file DocumentPrint.h
 *  The layout of a document into printed pages: the page font, rows per page, header and footer
 *  with their macros, line numbers, word wrap, page ranges and the selection. Pages are kept as
 *  checkpoints (the row, the offset in its line and the line number a page starts with) and drawn
 *  on demand, so that a very large document previews and prints in bounded memory. A document in
 *  the hex view prints its hex rows, one printed row each, so its pages start at multiples of the
 *  rows per page and need no checkpoints. Free of widgets: it draws on any painter (a printer, a
 *  PDF file, the preview, an image). */
#pragma once

#include <QDateTime>
#include <QImage>
#include <QRect>

#include <functional>
#include <string>
#include <vector>

#include "platform/qt/Canvas.h"
#include "platform/qt/Fonts.h"
#include "text/linestore/QXLexerState.h"

class QFont;
class QPainter;
class QPrinter;

namespace wexo {
class TQXCustomMemo;
}

namespace wexo::app {

/** The [Printing] settings the layout reads (the options dialog writes them). */
struct TPrintingSettings {
  bool LineNumbers = true;
  bool EnableHeader = true;
  bool EnableFooter = true;
  bool HeaderLine = true;
  bool FooterLine = true;
  std::u16string HeaderLeft, HeaderCenter, HeaderRight, FooterLeft, FooterCenter, FooterRight;
  /** Margins in millimetres. */
  int MarginLeft = 10, MarginTop = 10, MarginRight = 10, MarginBottom = 10;
};

enum class TPrintRange { All, Pages, Selection };

/** What the print dialog chose. */
struct TPrintRequest {
  bool Syntax = true;
  bool WordWrap = true;
  bool AutoAdjustFontSize = false;
  TPrintRange Range = TPrintRange::All;
  /** Pages From .. To (1-based, inclusive) for TPrintRange::Pages. */
  int From = 1, To = 1;
};

/** A header or footer text with "$(FilePath)", "$(FileName)", "$(FileDir)", "$(PageNumber)",
 *  "$(TotalPage)", "$(CurrDate)" and "$(CurrTime)" replaced (case-sensitively, in this order). */
[[nodiscard]] std::u16string ExpandPrintMacros(std::u16string text, const std::string& filePath, int page, int total,
                                               const QDateTime& now);

class TDocumentPrint {
public:
  TDocumentPrint(TQXCustomMemo& memo, TPrintingSettings settings, TPrintRequest request);

  /** Lays the document out for pages of `paper` (device pixels, the whole sheet) at `dpi` dots
   *  per inch. `progress` is asked now and then with the row reached; false stops the layout
   *  (the result is then false and there are no pages). */
  bool Layout(const QSize& paper, int dpi, const std::function<bool(int row)>& progress = {});
  /** The same for a printer's sheet and resolution. */
  bool Layout(const QPrinter& printer, const std::function<bool(int row)>& progress = {});

  /** Pages laid out (a page range counts only its own pages). */
  [[nodiscard]] int PageCount() const noexcept { return FPageCount; }
  /** The page number that page `index` shows, and the count its "$(TotalPage)" shows. */
  [[nodiscard]] int PageNumber(int index) const noexcept { return FFirstPageNumber + index; }
  [[nodiscard]] int TotalPages() const noexcept { return FTotalPages; }
  [[nodiscard]] int RowsPerPage() const noexcept { return FRowsPerPage; }
  [[nodiscard]] int RowHeight() const noexcept { return FRowHeight; }
  [[nodiscard]] QRect PrintRect() const noexcept { return FPrintRect; }
  [[nodiscard]] QSize Paper() const noexcept { return FPaper; }
  [[nodiscard]] int Dpi() const noexcept { return FDpi; }
  [[nodiscard]] const platform::qt::TFont& PageFont() const noexcept { return FFont; }
  /** The rows' left edge: after the line numbers, or where hex rows are centred. */
  [[nodiscard]] int RowLeft() const noexcept { return FPrintRect.left() + FIndent; }

  /** Draws page `index` (0-based) with `painter`, whose coordinates are the layout's device
   *  pixels (scale the painter to draw at another resolution). */
  void DrawPage(QPainter& painter, int index);

  /** The time the macros show (tests fix it). */
  void SetNow(const QDateTime& now) { FNow = now; }

private:
  /** Where a page starts: the row, the offset in its line, the line's number, and (inside a
   *  line) the lexer state there. */
  struct TPageStart {
    int Row = 0;
    int Offset = 0;
    int Line = 0;
    TStyle State;
  };
  /** One printed row of the line at `row` from `off` on, in the page's mode; `off` returns where
   *  the line continues (0: it ended). With bCalculate nothing is drawn and `state` stays. */
  void PrintRow(platform::qt::TCanvas& canvas, int row, int y, int& off, TStyle& state, QPoint& pt, bool bCalculate);
  void ChoosePageFont(int dpi);
  /** The largest size at which `width` of the page font fits `available`. */
  [[nodiscard]] int FitFontSize(int available, const std::function<int(const QFont&)>& width);
  void DrawHeaderFooter(platform::qt::TCanvas& canvas, int top, const std::u16string& left,
                        const std::u16string& center, const std::u16string& right, int page);
  /** Whether the logical line starting at `row` surely fits one printed row. */
  [[nodiscard]] bool FitsOneRow(int row) const;
  [[nodiscard]] QRect LineRect() const;
  /** The rows printed: the document, the selection's lines, or with several carets the lines of
   *  each caret's selection, as spans in document order. */
  void ChooseRows(int rows);
  /** The hex rows printed: all, or those holding the hex view's selection. */
  void ChooseHexRows(int rows);
  /** Hex rows need no checkpoints: the page count from the rows printed. */
  void LayoutHexPages();
  /** `row` to the first row of the next printed line, `line` to its number. */
  void NextRow(int& row, int& line) const;

  TQXCustomMemo& M;
  TPrintingSettings FSettings;
  TPrintRequest FRequest;
  QDateTime FNow = QDateTime::currentDateTime();
  platform::qt::TFont FFont;
  QImage FMeasure;
  QSize FPaper;
  QRect FPrintRect;
  int FDpi = 96;
  int FRowHeight = 1;
  int FRowsPerPage = 1;
  /** Room left of the rows: the number column, or the margin that centres hex rows. */
  int FIndent = 0;
  int FNumberDigits = 1;
  bool FLineNumbers = true;
  /** Rows Begin .. End - 1 of each span are printed; Line is the line number of Begin. */
  struct TRowSpan {
    int Begin = 0, End = 0, Line = 0;
  };
  std::vector<TRowSpan> FSpans;
  /** The first row printed, the end of the last span, the line number of the first row and of
   *  the last. */
  int FFirstRow = 0, FEndRow = 0, FFirstLine = 0, FLastLine = 0;
  std::vector<TPageStart> FPages;
  int FPageCount = 0;
  bool FHex = false;
  int FFirstPageNumber = 1;
  int FTotalPages = 0;
};

}  // namespace wexo::app
