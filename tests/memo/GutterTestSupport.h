// What the gutter, ruler and guide tests share: an editor whose metrics the test fixes, rows
// loaded straight into its store, and pixel helpers for offscreen bitmaps.
#pragma once

#include <QColor>
#include <QImage>

#include <string>
#include <vector>

#include "MemoTestSupport.h"
#include "memo/control/QXMemo.h"
#include "platform/qt/Bitmap.h"

namespace wexo::test {

/** An editor with the cell, DPI, scroll position and flags a test sets directly. */
class GutterProbe : public TQXMemo {
public:
  GutterProbe() {
    FCellSize = {8, 16};
    FCurrentDPI = 96;
    FLeftCol = 0;
    FTopLine = 0;
  }
  void SetCell(int w, int h) { FCellSize = {w, h}; }
  void SetDpi(int dpi) { FCurrentDPI = dpi; }
  void SetTop(int row) { FTopLine = row; }
  void SetLeft(int col) { FLeftCol = col; }
  void SetSyntax(bool on) { FHasSyntaxStyles = on; }
  void SetFolding(bool on) {
    SetAllowNodes(on);
    SetRegionNodes(on);
  }
  void SetTextLead(int lead) { FTextLead = lead; }
  void SetGutterWidthField(int w) { FGutterWidth = w; }
  void SetMarginField(int m) { FMargin = m; }
  void SetCurrentFold(int start, int end) {
    FCurFoldStart = start;
    FCurFoldEnd = end;
  }
  void SetBraces(TBracePoint left, TBracePoint right) {
    FLeftBrace = left;
    FRightBrace = right;
  }
  void SetCharSpace(int value) { FCharSpaceEx = value; }
  void SetNodeIndexField(int value) { FNodeIndex = value; }
  void SetFoldNodesVisibleField(bool value) { FFoldNodesVisible = value; }
  void SetLineHighlight(TColor c) { FLineHighlightColor = c; }
  TFoldNodeVisibilityRec& Fade() { return FoldNodesVisibilityRec; }
  [[nodiscard]] bool RepositionCaretFlag() const { return FRepositionCaret; }
  void ClearRepositionCaret() { FRepositionCaret = false; }
  [[nodiscard]] int GutterWidthField() const { return FGutterWidth; }

  /** Replaces the rows (no undo history). */
  void LoadRows(const std::vector<std::u16string>& rows) {
    TQXMemoStrings& store = Lines();
    store.Clear();
    for (const auto& row : rows) store.DoAdd(row);
    if (store.Count() == 0) store.DoAdd(u"");
    ClearUndoList();
  }
  void LoadRowCount(int count, std::u16string_view text = u"x") {
    TQXMemoStrings& store = Lines();
    store.Clear();
    for (int i = 0; i < count; ++i) store.DoAdd(text);
    ClearUndoList();
  }
  TAttribute& Attr(int row) { return *Lines().GetMutableLineAttribute(row); }
};

inline QColor PixelOf(const platform::qt::TBitmap& bmp, int x, int y) { return bmp.Image().pixelColor(x, y); }
inline QColor Rgb(TColor c) { return platform::qt::toQColor(platform::qt::colorToRGB(c)); }

/** A bitmap filled with one colour, its brush set to it. */
inline void Fill(platform::qt::TBitmap& bmp, TColor color) {
  auto& canvas = bmp.Canvas();
  canvas.Brush().Style = platform::qt::TBrushStyle::bsSolid;
  canvas.Brush().Color = color;
  canvas.FillRect({0, 0, bmp.Width(), bmp.Height()});
}

}  // namespace wexo::test
