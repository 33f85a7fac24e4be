/** @file QXGutter.h
 *  The gutter strip left of the text (line numbers, change bar, bookmarks, fold marks) and the
 *  column ruler above it. Both paint through an off-screen bitmap of their own; the editor
 *  creates, places and frees them. */
#pragma once

#include "memo/control/QXMemoTypes.h"
#include "platform/Geometry.h"
#include "platform/qt/Bitmap.h"
#include "platform/qt/Canvas.h"

#include <string>
#include <vector>

namespace wexo {

class TTextAttribute;

/** What a gutter paint did, for tests and diagnostics: the texts drawn in the number column and
 *  the rows painted. Filled only while a trace is attached. */
struct TGutterTrace {
  struct Text {
    int Row = 0;
    std::u16string Value;
  };
  std::vector<Text> Numbers;   // line numbers, placeholders and wrap markers, in paint order
  std::vector<Text> Bookmarks; // bookmark digits
  int RowsVisited = 0;         // rows handed to PaintGutterRow
  void Clear() {
    Numbers.clear();
    Bookmarks.clear();
    RowsVisited = 0;
  }
};

class TQXGutter {
public:
  TQXGutter() = default;
  TQXGutter(const TQXGutter&) = delete;
  TQXGutter& operator=(const TQXGutter&) = delete;

  platform::qt::TBitmap bmp;
  TQXCustomMemo* Memo = nullptr;
  int FLeft = 1;
  int FTop = 1;
  int FWidth = 45;
  int FHeight = 0;
  TColor FColor = colors::clBtnFace;
  TColor FTextColor = colors::clBlack;
  TColor FColorTo = colors::clWhite;
  bool FIgnoreSmallFolds = false;
  int FIgnoreSmallFoldsNr = 5;
  int FLineChangeWidth = 4;
  int FLineNumberMargin = 2;
  bool FOnlyDisplayNamedFolds = false;
  TGutterTrace* Trace = nullptr;

  /** The initial width, from the row count in the canvas's font. */
  void Init(platform::qt::TCanvas* ACanvas);
  /** The width from the row count, the cell and the fold column; sets the editor's GutterWidth
   *  too, and asks for the caret to be placed again when it changed. */
  void CalcSetGutterWidth(platform::qt::TCanvas* ACanvas, bool bNodesOnly);
  [[nodiscard]] platform::TRect GetFullRect() const;
  /** Paints the part of the gutter inside the canvas's clip; Top and Bottom -1 mean the
   *  gutter's own edges. */
  void PaintGutter(platform::qt::TCanvas& Canvas, int Top, int Bottom, bool bNodesOnly);
  /** Paints one row into the band bitmap's canvas; LogicalLine -1 is looked up. b and c are the
   *  fold-block colours or clNone. */
  void PaintGutterRow(TQXCustomMemo& Editor, platform::qt::TCanvas& Canvas, int Row, const platform::TRect& Rect,
                      int LogicalLine, const TTextAttribute& Attribute, TColor b, TColor c);

  /** The fold column's width for the current row height. */
  [[nodiscard]] int FoldColumnWidth() const;
  /** Folding is available and allowed for the document. */
  [[nodiscard]] bool FoldingShown() const;

private:
  [[nodiscard]] TColor Faded(TColor Color, TColor Background) const;
  [[nodiscard]] TColor BackgroundColor() const;
  void DrawMarginLine(platform::qt::TCanvas& Canvas, int BandHeight, int ClipTop);
  /** The gradient background into the band bitmap's top left, `width` pixels wide and `height`
   *  high, from one row of it kept until the colours or the width change (drawn band by band on
   *  every paint it cost more than the typed row). */
  void DrawGradient(platform::qt::TBitmap& Target, int width, int height);

  platform::qt::TBitmap FGradientRow;
  TColor FGradientFrom = colors::clNone;
  TColor FGradientTo = colors::clNone;
};

/** What a ruler paint drew: the column labels with their tick's x, and the caret marker. */
struct TRulerTrace {
  struct Label {
    int X = 0;
    std::u16string Text;
  };
  std::vector<Label> Labels;
  bool CaretMarker = false;
  int CaretMarkerX = -1;
  void Clear() {
    Labels.clear();
    CaretMarker = false;
    CaretMarkerX = -1;
  }
};

/** The column ruler above the text. */
class TQXRuler {
public:
  TQXRuler() = default;
  TQXRuler(const TQXRuler&) = delete;
  TQXRuler& operator=(const TQXRuler&) = delete;

  platform::qt::TBitmap bmp;
  std::u16string FFontName;
  TQXCustomMemo* Memo = nullptr;
  bool FVisible = false;
  int FLeft = 1;
  int FTop = 1;
  int FWidth = 0;
  int FHeight = 14;
  bool FInvalidate = false;
  TRulerTrace* Trace = nullptr;

  /** (Left, Top, Width, Height) as edges: with left and top 0 the right and bottom are the size. */
  [[nodiscard]] platform::TRect GetRect() const { return {FLeft, FTop, FWidth, FHeight}; }
  [[nodiscard]] platform::TRect FullRect() const { return GetRect(); }
  /** Paints the part of the ruler inside the canvas's clip; nothing while hidden. */
  void PaintRuler(platform::qt::TCanvas& Canvas);
  /** Paints the ruler on the editor's own surface when it is visible. */
  void RepaintRuler();
};

}  // namespace wexo
