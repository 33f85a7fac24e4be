/** @file QXMemoPrintLine.cpp
 *  Printing of lines: the printer's metrics and print colours installed in the editor for one
 *  call of the line painter in its printer mode, and everything put back afterwards, also when
 *  drawing fails, so that the screen never paints with a printer's cell size. */
#include <QFontInfo>
#include <QFontMetrics>

#include <algorithm>

#include "memo/control/QXCustomMemo.h"
#include "memo/export/QXMemoExport.h"
#include "memo/hexview/QXHexView.h"
#include "memo/lexer/QXMemoSyntax.h"
#include "platform/qt/Canvas.h"
#include "syntax/QXMemoStyles.h"

namespace wexo {

/** Puts the fields a line routine changed back when it ends, however it ends. */
class TPrintLineScope {
  /** What a printed line changes in the editor for its duration. */
  struct TPrintedLineState {
    TColor HexAnsi, HexGutter, HexGutterText, HexText, HexGutterCurrentLine, BkColor;
    TCellSize CellSize;
    int TabInt;
  };

public:
  TPrintLineScope(TQXCustomMemo& m, bool bSyntax)
      : M(m),
        FSaved{m.FHexAnsiColor, m.FHexGutterColor, m.FHexGutterTextColor, m.FHexTextColor,
               m.FHexGutterCurrentLineColor, m.FBkColor, m.FCellSize, m.FTabInt},
        FSyntax(bSyntax),
        FSide(m.Syntax().SaveSide(TSyntaxSide::Main)) {}
  ~TPrintLineScope() {
    M.FHexAnsiColor = FSaved.HexAnsi;
    M.FHexGutterColor = FSaved.HexGutter;
    M.FHexGutterTextColor = FSaved.HexGutterText;
    M.FHexTextColor = FSaved.HexText;
    M.FHexGutterCurrentLineColor = FSaved.HexGutterCurrentLine;
    M.FBkColor = FSaved.BkColor;
    M.FCellSize = FSaved.CellSize;
    M.FTabInt = FSaved.TabInt;
    if (FSyntax) {
      try {
        M.Syntax().RestoreSide(TSyntaxSide::Main, FSide);
      } catch (...) {
      }
    }
  }
  /** Draws (or with bCalculate measures) one printed row; returns where the line continues. A
   *  failure ends the line there. */
  static int Draw(TQXCustomMemo& m, platform::qt::TCanvas& canvas, int line, platform::TRect& rect, TStyle& hstl,
                  QPoint& pt, bool bCalculate) {
    try {
      if (m.FHexView) {
        // A hex row is one printed row: it never continues.
        static_cast<void>(m.HexViewer().PrintHexRow(canvas, line, rect, QSize(m.FCellSize.W, m.FCellSize.H), pt, !bCalculate));
        m.FOffset = 0;
      } else {
        m.DrawTextLine(canvas, line, hstl, TDrawMode::dmPrinter, rect, bCalculate, false);
      }
    } catch (...) {
      m.FOffset = 0;
    }
    return m.FOffset;
  }
  TPrintLineScope(const TPrintLineScope&) = delete;
  TPrintLineScope& operator=(const TPrintLineScope&) = delete;

private:
  TQXCustomMemo& M;
  TPrintedLineState FSaved;
  bool FSyntax;
  TQXMemoSyntax::TSideState FSide;
};

namespace {

/** The cell of the printer font on the canvas: the average character width for a proportional
 *  font and the width of "W" for a fixed-pitch one (always "W" when bWidthOfW); the height of
 *  "Tg" plus 4. */
TCellSize PrinterCell(platform::qt::TCanvas& canvas, bool bWidthOfW) {
  const QFont font = canvas.CurrentQFont();
  const QFontMetrics metrics(font, canvas.Device());
  TCellSize cell;
  const bool fixed = QFontInfo(font).fixedPitch();
  cell.W = std::max(1, !bWidthOfW && !fixed ? metrics.averageCharWidth() : canvas.TextWidth(u"W"));
  cell.H = canvas.TextHeight(u"Tg") + 4;
  return cell;
}

}  // namespace

void TQXCustomMemo::PrintLine(platform::qt::TCanvas& PrinterCanvas, int line, const platform::TRect& Rect, int& off,
                              TStyle& hstl, QPoint& pt, bool bWrap, const TQXCustomMemoStyles*& APrintStyles,
                              bool bCalculate) {
  platform::TRect rect = Rect;
  {
    TPrintLineScope scope(*this, true);
    FHexAnsiColor = colors::RGB(128, 0, 128);
    FHexGutterColor = colors::RGB(255, 255, 255);
    FHexGutterTextColor = colors::RGB(0, 0, 128);
    FHexTextColor = colors::RGB(0, 0, 0);
    FHexGutterCurrentLineColor = colors::RGB(255, 255, 255);
    TQXMemoSyntax& syntax = Syntax();
    if (IsHtml() && HtmlMultiSyntax()) {
      // The line is printed with the language its state is in.
      syntax.SetHtmlStylePointer(TSyntaxSide::Main,
                                 hstl.Properties.InScript() ? hstl.Properties.ScriptType : TScriptType::scNone, hstl,
                                 false);
    }
    const TQXCustomMemoStyles* inForce = syntax.HasSyntax() ? syntax.Current(TSyntaxSide::Main) : nullptr;
    FBkColor = inForce != nullptr ? inForce->BkColor : colors::RGB(255, 255, 255);
    FPrintSyntax = true;
    FPrintWrap = bWrap;
    FOffset = off;
    FCellSize = PrinterCell(PrinterCanvas, false);
    FTabInt = std::max(1, FTabSize) * FCellSize.W;
    off = TPrintLineScope::Draw(*this, PrinterCanvas, line, rect, hstl, pt, bCalculate);
    APrintStyles = syntax.HasSyntax() ? syntax.Current(TSyntaxSide::Main) : nullptr;
  }
}

void TQXCustomMemo::PrintLineBW(platform::qt::TCanvas& PrinterCanvas, int line, const platform::TRect& Rect, int& off,
                                TStyle& hstl, QPoint& pt, bool bWrap, bool bCalculate) {
  platform::TRect rect = Rect;
  TPrintLineScope scope(*this, false);
  FHexAnsiColor = colors::RGB(60, 60, 60);
  FHexGutterColor = colors::RGB(255, 255, 255);
  FHexGutterTextColor = colors::RGB(120, 120, 120);
  FHexTextColor = colors::RGB(0, 0, 0);
  FHexGutterCurrentLineColor = colors::RGB(255, 255, 255);
  FPrintSyntax = false;
  FBkColor = colors::RGB(255, 255, 255);
  FPrintWrap = bWrap;
  FOffset = off;
  FCellSize = PrinterCell(PrinterCanvas, true);
  FTabInt = std::max(1, FTabSize) * FCellSize.W;
  off = TPrintLineScope::Draw(*this, PrinterCanvas, line, rect, hstl, pt, bCalculate);
}

}  // namespace wexo
