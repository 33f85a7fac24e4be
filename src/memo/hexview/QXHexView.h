/** @file QXHexView.h
 *  The editor's hex view: the document as rows of hex units with an address gutter and a text
 *  column. It keeps no copy of the document; rows are built from the line store on demand and
 *  every change goes through the editor's editing primitives (undo, change marks and saving work
 *  as in the text view). Owned by the editor, reachable as its HexViewer. */
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QTimer>

#include <cstdint>
#include <string>
#include <vector>

#include "memo/hexview/QXHexCopy.h"
#include "memo/hexview/QXHexUnits.h"

class QPainter;

namespace wexo {

namespace platform {
struct TRect;
namespace qt {
class TCanvas;
}
}  // namespace platform

class TQXCustomMemo;

class TQXHexView {
public:
  explicit TQXHexView(TQXCustomMemo& memo);
  ~TQXHexView();
  TQXHexView(const TQXHexView&) = delete;
  TQXHexView& operator=(const TQXHexView&) = delete;

  // ---- Layout and state -----------------------------------------------------------------------
  [[nodiscard]] hexview::THexLayout Layout() const;
  [[nodiscard]] hexview::TQXHexUnits Units() const;
  [[nodiscard]] std::int64_t UnitCount() const;
  [[nodiscard]] int BytesPerRow() const noexcept { return FBytesPerRow; }
  void SetBytesPerRow(int Value);
  [[nodiscard]] int HexChars() const noexcept { return FHexChars; }
  void SetHexChars(int Value);
  [[nodiscard]] bool TextAsAscii() const noexcept { return FTextAsAscii; }
  void SetTextAsAscii(bool Value);
  [[nodiscard]] const std::u16string& RulerString() const noexcept { return FRulerString; }

  [[nodiscard]] int AnsiCurX() const noexcept { return FAnsiCurX; }
  [[nodiscard]] int AnsiCurY() const noexcept { return FAnsiCurY; }
  [[nodiscard]] int HexCurX() const noexcept { return FHexCurX; }
  [[nodiscard]] bool AnsiActive() const noexcept { return FAnsiActive; }
  [[nodiscard]] std::int64_t CaretOffset() const noexcept;
  [[nodiscard]] std::int64_t SelStartOffset() const noexcept;
  [[nodiscard]] std::int64_t SelEndOffset() const noexcept;
  [[nodiscard]] bool SelectionEmpty() const noexcept { return SelStartOffset() == SelEndOffset(); }
  [[nodiscard]] bool UpdateSelection() const noexcept { return FUpdateSelection; }
  void SetUpdateSelection(bool Value) noexcept { FUpdateSelection = Value; }
  /** Top hex row in view. */
  [[nodiscard]] std::int64_t TopRow() const noexcept { return FTopRow; }
  void SetTopRow(std::int64_t row);
  /** Hex rows of the document: the last one may be empty (the end after full rows). */
  [[nodiscard]] std::int64_t RowCount() const;
  [[nodiscard]] int RowsInView() const;

  // ---- Caret and selection mapping ------------------------------------------------------------
  /** Takes the editor's caret and selection into the view. */
  void SetSelection();
  /** Writes the view's caret or selection into the editor. */
  void SetMemoSelection();
  void HexMoveToMemoPos(bool bSelect);
  bool HexGotoAddress(std::int64_t nPos, bool bExtendSelection);
  [[nodiscard]] std::u16string GetSelText(bool bHexTextData) const;
  [[nodiscard]] std::int64_t GetSelectionLength() const;
  /** The unit under the caret; -1 at the end of the document. */
  [[nodiscard]] int CharValueAtCursor() const;

  // ---- Moves ----------------------------------------------------------------------------------
  void MoveCursorLeft(bool bShift);
  void MoveCursorRight(bool bShift, int count);
  void MoveCursorUp(bool bShift);
  void MoveCursorDown(bool bShift);
  void MoveToBeginOfLine(bool bSelect);
  void MoveToEndOfLine(bool bSelect);
  void MoveToBeginOfDocument(bool bSelect);
  void MoveToEndOfDocument(bool bSelect);
  void PageMove(bool bDown, bool bSelect);
  void HexSelectCurrentRow();
  void SelectAll();
  void ToggleActiveArea();
  void SetActiveArea(bool bHexArea);

  // ---- Editing --------------------------------------------------------------------------------
  /** Editing and arrow keys; true when the key was taken. */
  bool HexKeyDown(int Key, Qt::KeyboardModifiers Shift);
  /** Typing; Key becomes 0 when refused. */
  void HexKeyPress(char16_t& Key);
  void InsertControlUnit(char16_t code);
  void DeleteAtCaret();
  void DeleteBeforeCaret();
  void DeleteSelection(bool bRedraw);
  void CollapseSelection(bool bRedraw);

  // ---- Clipboard (QXHexClipboard.cpp) --------------------------------------------------------
  /** The selected units, on the clipboard exactly (every byte value) and as plain text. */
  std::u16string CopyToClipboard();
  std::u16string CutToClipboard();
  /** Replaces the selection with the clipboard's units (overwrite mode does not apply). */
  void PasteFromClipboard();
  void CopyAsAnsiToClipboard();
  void CopyAsArrayToClipboard(hexview::THexArrayFormat format);
  void CopyAsHtmlToClipboard();
  void CopyAsRTFToClipboard();
  /** What the copy-as texts are made from. */
  [[nodiscard]] hexview::THexCopySource CopySource() const;
  /** Mime type of the exact units. */
  static constexpr const char* kHexUnitsMimeType = "application/x-wexo-hex-units";

  // ---- Painting and mouse (QXHexViewPaint.cpp) ------------------------------------------------
  void Paint(QPainter& painter, const QRect& clip);
  void MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
  void MouseMove(Qt::KeyboardModifiers Shift, int X, int Y);
  void MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
  void Wheel(int rows);
  /** The vertical bar covers the hex rows while the view is on. */
  void UpdateScrollBars();
  /** Cell size of the hex font (measured by the last paint or layout). */
  [[nodiscard]] QSize CellSize() const noexcept { return {FCharWidth, FCharHeight}; }
  [[nodiscard]] int RulerHeight() const noexcept { return FRulerHeight; }
  void Init();
  /** Every row is built and drawn again at the next paint (the document changed out of view). */
  void InvalidateAllRows() noexcept;
  /** Rows built and drawn by the last paint (the others kept their picture). */
  [[nodiscard]] const std::vector<std::int64_t>& RowsBuiltByLastPaint() const noexcept { return FRowsBuilt; }

  // ---- Printing (QXHexViewPrint.cpp) ---------------------------------------------------------
  /** Hex row `line` as printed: address, hex area, two blanks, text area and one blank. */
  [[nodiscard]] std::u16string GetTextFromLine(std::int64_t line) const;
  /** Prints hex row `row` into `rect` of a printer canvas with cells of `cell` pixels, in the
   *  editor's hex colours of the moment; `pt` carries where the row ended to the next row
   *  ((-1, -1): not yet known). Nothing is drawn unless bDraw. True when the row is full. */
  bool PrintHexRow(platform::qt::TCanvas& canvas, std::int64_t row, const platform::TRect& rect, QSize cell, QPoint& pt,
                   bool bDraw) const;

private:
  class TEditRowsScope;
  /** What a row's picture was drawn from besides its units. */
  struct TPaintedRow {
    bool Valid = false;
    bool Blank = false;  // past the end: background only
    std::int64_t Row = -1;
    int SelFrom = 0, SelTo = 0;
    bool Current = false;
    int Filled = 0;
  };
  /** Everything that changes every row's picture at once. */
  struct TPictureKey {
    QString Font;
    std::vector<QRgb> Colors;
    int CharWidth = 0, CharHeight = 0, Ascent = 0, Shift = 0, RulerTop = 0;
    QSize Size;
    qreal Ratio = 1;
    std::int64_t TopRow = 0;
    int BytesPerRow = 0, HexChars = 0;
    bool Binary = false, Ascii = false, AnsiActive = false;
    std::u16string Ruler;
    bool operator==(const TPictureKey&) const = default;
  };
  void DoHexKeyPress(char16_t& Key);
  /** Rows holding units first .. last-1 are drawn again; last < 0: every row from first on. */
  void InvalidateUnits(std::int64_t first, std::int64_t last) noexcept;

  struct TUnitPos {
    std::int64_t Row = 0;
    int Column = 0;
  };
  [[nodiscard]] TUnitPos PosOf(std::int64_t offset) const noexcept;
  [[nodiscard]] std::int64_t OffsetOf(std::int64_t row, int col) const noexcept { return row * FBytesPerRow + col; }
  /** Caret to an offset, the hex caret on the unit's first digit; the anchor kept with bSelect. */
  void PlaceCaret(std::int64_t offset, bool bSelect);
  /** The last offset the caret may take by the clamping rules (overwrite: on the last unit). */
  [[nodiscard]] std::int64_t ClampForMove(std::int64_t offset, bool bOverwriteRule) const;
  void ScrollCaretIntoView(bool bCentre);
  void Changed(bool bFromCaretRow);
  void TextPosOfOffset(std::int64_t offset, int& x, int& y) const;
  /** The editor's selection := the units a .. b (a <= b); returns the text position of b. */
  QPoint SelectOffsetsInMemo(std::int64_t a, std::int64_t b);
  void LayoutAreas(int charWidth, int charHeight);
  [[nodiscard]] QRect CaretCellRect() const;
  void OnTimer();

  TQXCustomMemo& FMemo;
  bool FAnsiActive = false;
  int FAnsiCurX = 0;
  std::int64_t FAnsiCurY = 0;
  int FHexCurX = 0;
  std::int64_t FSelStartY = 0, FSelEndY = 0;
  int FSelStartX = 0, FSelEndX = 0;
  int FBytesPerRow = 16;
  int FHexChars = 2;
  bool FTextAsAscii = false;
  bool FUpdateSelection = false;
  bool FLeftButtonDown = false;
  std::u16string FRulerString;
  std::int64_t FTopRow = 0;
  int FCharWidth = 10, FCharHeight = 10, FRulerHeight = 15;
  QRect FRect, FHexRect, FAnsiRect;
  int FX = 0, FY = 0;
  QTimer FScrollTimer;
  int FTimerInterval = 100;
  // The rows as last drawn: a typed byte rebuilds and draws its row only.
  QImage FPicture;
  TPictureKey FPictureKey;
  std::vector<TPaintedRow> FPaintedRows;
  std::vector<std::int64_t> FRowsBuilt;
};

}  // namespace wexo
