/** @file QXHexView.cpp
 *  The hex view's state, caret and selection mapping, moves and editing. */
#include "memo/hexview/QXHexView.h"

#include <algorithm>
#include <cstdlib>

#include "memo/control/QXCustomMemo.h"
#include "text/strings/QXUniUtils.h"

namespace wexo {

using hexview::THexLayout;
using hexview::TQXHexUnits;

// The memo must already answer BinaryMode() here, because SetHexChars() asks it for the mode to
// build the first ruler. The timer is a member, so its connection to this object ends with it.
TQXHexView::TQXHexView(TQXCustomMemo& memo) : FMemo(memo) {
  SetHexChars(FHexChars);
  FScrollTimer.setInterval(FTimerInterval);
  QObject::connect(&FScrollTimer, &QTimer::timeout, [this] { OnTimer(); });
}

TQXHexView::~TQXHexView() { FScrollTimer.stop(); }

// ---- Layout and state ---------------------------------------------------------------------------

THexLayout TQXHexView::Layout() const {
  THexLayout layout;
  layout.BytesPerRow = FBytesPerRow;
  layout.Binary = FMemo.BinaryMode();
  layout.HexChars = layout.Binary ? FHexChars : 4;  // text units always show four digits
  return layout;
}

// Made anew on each call, so the stream takes the memo's mode of that moment. It holds a reference
// to the line store, which must outlive it.
TQXHexUnits TQXHexView::Units() const { return TQXHexUnits(FMemo.Lines(), FMemo.BinaryMode()); }

std::int64_t TQXHexView::UnitCount() const { return Units().Count(); }

// Rows and columns have a meaning only together with FBytesPerRow, so the three offsets are read
// before the width changes and split again afterwards. Row 2, column 5 at width 16 is offset 37,
// which becomes row 1, column 13 at width 24.
void TQXHexView::SetBytesPerRow(int Value) {
  const std::int64_t caret = CaretOffset(), anchor = SelStartOffset(), end = SelEndOffset();
  FBytesPerRow = hexview::SupportedBytesPerRow(Value);
  SetHexChars(FHexChars);
  // The same units stay selected under the new row width.
  const TUnitPos a = PosOf(anchor), e = PosOf(end), c = PosOf(caret);
  FSelStartY = a.Row, FSelStartX = a.Column, FSelEndY = e.Row, FSelEndX = e.Column;
  FAnsiCurY = c.Row, FAnsiCurX = c.Column;
  FHexCurX = hexview::HexColumnFromUnit(Layout(), c.Column);
}

// A value other than 4 becomes 2. The choice is kept in text mode too, where the ruler is built
// for four digits, so it applies again once the memo is in binary mode.
void TQXHexView::SetHexChars(int Value) {
  FHexChars = Value == 4 ? 4 : 2;
  THexLayout layout = Layout();
  layout.HexChars = FMemo.BinaryMode() ? FHexChars : 4;
  FRulerString = hexview::RulerString(layout, FRulerString);
}

void TQXHexView::SetTextAsAscii(bool Value) {
  FTextAsAscii = Value;
  FMemo.Invalidate();
}

std::int64_t TQXHexView::CaretOffset() const noexcept { return OffsetOf(FAnsiCurY, FAnsiCurX); }
std::int64_t TQXHexView::SelStartOffset() const noexcept { return OffsetOf(FSelStartY, FSelStartX); }
std::int64_t TQXHexView::SelEndOffset() const noexcept { return OffsetOf(FSelEndY, FSelEndX); }

// The offset must not be negative, or the remainder would give a negative column; PlaceCaret()
// raises it to 0 first.
TQXHexView::TUnitPos TQXHexView::PosOf(std::int64_t offset) const noexcept {
  return {offset / FBytesPerRow, static_cast<int>(offset % FBytesPerRow)};
}

// The added row gives the caret a place after the last unit. With width 16, 32 units give 3 rows,
// the last one empty; 33 units also give 3, and an empty document gives 1.
std::int64_t TQXHexView::RowCount() const { return UnitCount() / FBytesPerRow + 1; }

void TQXHexView::SetTopRow(std::int64_t row) {
  // Allows one blank row below the last one: 100 rows with 20 in view give a last top row of 81,
  // showing rows 81 to 100 where the document ends at row 99.
  const std::int64_t last = std::max<std::int64_t>(0, RowCount() - std::max(1, RowsInView()) + 1);
  FTopRow = std::clamp<std::int64_t>(row, 0, last);
  UpdateScrollBars();
  FMemo.UpdateView();  // the row pictures follow the top row themselves
}

// Without bCentre the view scrolls by the least amount, and not at all while the caret row is in
// view. With 20 rows in view and the caret on row 50 below them, the top becomes 31, so row 50 is
// the lowest shown.
void TQXHexView::ScrollCaretIntoView(bool bCentre) {
  const int v = std::max(1, RowsInView());
  if (bCentre) {
    SetTopRow(std::max<std::int64_t>(0, FAnsiCurY - v / 2));
  } else if (FAnsiCurY < FTopRow) {
    SetTopRow(FAnsiCurY);
  } else if (FAnsiCurY >= FTopRow + v) {
    SetTopRow(FAnsiCurY - v + 1);
  }
}

// ---- Caret and selection mapping ----------------------------------------------------------------

void TQXHexView::TextPosOfOffset(std::int64_t offset, int& x, int& y) const {
  x = 0;
  y = 0;
  static_cast<void>(Units().GetTextPosFromHexPos(offset, x, y));
}

void TQXHexView::SetSelection() {
  const TQXHexUnits units = Units();
  const std::int64_t p = units.GetHexPos(FMemo.CurY(), FMemo.CurX());
  const bool hasSelection = FMemo.SelStartX() != FMemo.SelEndX() || FMemo.SelStartY() != FMemo.SelEndY();
  // The editor's anchor is whichever end the caret does not stand on.
  std::int64_t anchor = p;
  if (hasSelection) {
    const std::int64_t s = units.GetHexPos(FMemo.SelStartY(), FMemo.SelStartX());
    const std::int64_t e = units.GetHexPos(FMemo.SelEndY(), FMemo.SelEndX());
    anchor = s == p ? e : s;
  }
  // The first call collapses the selection onto the anchor, the second moves the caret and the
  // selection end. This order keeps the direction, so a later Shift move extends from the right
  // side.
  PlaceCaret(anchor, false);
  PlaceCaret(p, true);
  ScrollCaretIntoView(false);
}

// The editor's selection is written in document order, whichever way it was made here. The caret
// is therefore set separately, since it may stand at either end.
void TQXHexView::SetMemoSelection() {
  int cx = 0, cy = 0;
  TextPosOfOffset(CaretOffset(), cx, cy);
  if (SelectionEmpty()) {
    FMemo.SetSelStartX(cx), FMemo.SetSelStartY(cy), FMemo.SetSelEndX(cx), FMemo.SetSelEndY(cy);
    FMemo.SetTextCursorValues(cx, cy);
    return;
  }
  static_cast<void>(SelectOffsetsInMemo(std::min(SelStartOffset(), SelEndOffset()), std::max(SelStartOffset(), SelEndOffset())));
  FMemo.SetTextCursorValues(cx, cy);
}

QPoint TQXHexView::SelectOffsetsInMemo(std::int64_t a, std::int64_t b) {
  int ax = 0, ay = 0, bx = 0, by = 0;
  TextPosOfOffset(a, ax, ay);
  TextPosOfOffset(b, bx, by);
  FMemo.SetSelStartX(ax), FMemo.SetSelStartY(ay), FMemo.SetSelEndX(bx), FMemo.SetSelEndY(by);
  return {bx, by};
}

void TQXHexView::HexMoveToMemoPos(bool bSelect) {
  const TQXHexUnits units = Units();
  const std::int64_t p = units.GetHexPos(FMemo.CurY(), FMemo.CurX());
  // With bSelect the editor's selection start becomes the anchor; otherwise anchor and caret
  // coincide and the selection is empty.
  PlaceCaret(bSelect ? units.GetHexPos(FMemo.SelStartY(), FMemo.SelStartX()) : p, false);
  PlaceCaret(p, true);
  ScrollCaretIntoView(true);
}

bool TQXHexView::HexGotoAddress(std::int64_t nPos, bool bExtendSelection) {
  // UnitCount() itself is allowed: it is the place after the last unit.
  PlaceCaret(std::clamp<std::int64_t>(nPos, 0, UnitCount()), bExtendSelection);
  ScrollCaretIntoView(true);
  return true;
}

std::u16string TQXHexView::GetSelText(bool bHexTextData) const {
  const std::int64_t a = std::min(SelStartOffset(), SelEndOffset());
  const std::int64_t b = std::max(SelStartOffset(), SelEndOffset());
  if (a == b) return {};
  // A cursor that is not placed yet makes Collect() start from offset a. The length is capped
  // because Collect() takes an int.
  hexview::THexRowCursor cursor;
  std::u16string units;
  static_cast<void>(Units().Collect(a, static_cast<int>(std::min<std::int64_t>(b - a, INT32_MAX)), cursor, units));
  if (bHexTextData || FMemo.BinaryMode()) return units;
  std::u16string out;
  out.reserve(units.size());
  for (const char16_t u : units) {
    // In text mode unit 12 is written as a CR LF pair for plain text, while the other units are
    // copied unchanged. Callers that need the exact units pass bHexTextData.
    if (u == 12) out += u"\r\n";
    else out += u;
  }
  return out;
}

std::int64_t TQXHexView::GetSelectionLength() const { return std::abs(SelEndOffset() - SelStartOffset()); }

int TQXHexView::CharValueAtCursor() const {
  const std::int64_t o = CaretOffset();
  if (o >= UnitCount()) return -1;
  hexview::THexRowCursor cursor;
  std::u16string unit;
  if (Units().Collect(o, 1, cursor, unit) != 1) return -1;
  return unit.front();
}

// ---- Moves --------------------------------------------------------------------------------------

void TQXHexView::PlaceCaret(std::int64_t offset, bool bSelect) {
  // Only the lower bound is enforced here; keeping the offset within UnitCount() is up to the
  // caller.
  const TUnitPos p = PosOf(std::max<std::int64_t>(0, offset));
  FAnsiCurY = p.Row;
  FAnsiCurX = p.Column;
  FHexCurX = hexview::HexColumnFromUnit(Layout(), p.Column);
  FSelEndY = p.Row;
  FSelEndX = p.Column;
  // The selection end follows the caret on every call and the start stays as the anchor, so the
  // start may lie after the end. Code that needs a range has to take the minimum and maximum of
  // both.
  if (!bSelect) {
    FSelStartY = p.Row;
    FSelStartX = p.Column;
  }
}

// With the overwrite rule the caret stays on the last unit of a partly filled row: 20 units at
// width 16 clamp to 19. With 32 units the row is full, so the caret may go to 32, the start of the
// empty row. An empty document gives 0, as 0 % width is 0.
std::int64_t TQXHexView::ClampForMove(std::int64_t offset, bool bOverwriteRule) const {
  const std::int64_t count = UnitCount();
  if (offset < 0) return 0;
  if (offset < count) return offset;
  if (bOverwriteRule && FMemo.Overwrite() && count % FBytesPerRow != 0) return count - 1;
  return count;
}

// Edits that may reach many rows pass true and have the whole memo drawn again. Moves pass false,
// and so does the step after a typed unit, whose rows TEditRowsScope marks itself.
void TQXHexView::Changed(bool bFromCaretRow) {
  ScrollCaretIntoView(false);
  if (bFromCaretRow) {
    FMemo.DoSelectionChange(false);
    FMemo.Invalidate();
    return;
  }
  // A move: each row's picture knows its caret and selection state; the memo's marks of changed
  // rows stay as they were.
  const bool full = FMemo.FFullDirty;
  const int lo = FMemo.FDirtyLo, hi = FMemo.FDirtyHi;
  FMemo.DoSelectionChange(false);
  FMemo.FFullDirty = full;
  FMemo.FDirtyLo = lo;
  FMemo.FDirtyHi = hi;
  FMemo.UpdateView();
}

void TQXHexView::MoveCursorLeft(bool bShift) {
  PlaceCaret(std::max<std::int64_t>(0, CaretOffset() - 1), bShift);
  Changed(false);
}

void TQXHexView::MoveCursorRight(bool bShift, int count) {
  PlaceCaret(ClampForMove(CaretOffset() + count, true), bShift);
  Changed(false);
}

void TQXHexView::MoveCursorUp(bool bShift) {
  // On the first row the caret and the selection stay as they are, so no negative offset arises.
  if (FAnsiCurY > 0) PlaceCaret(CaretOffset() - FBytesPerRow, bShift);
  Changed(false);
}

void TQXHexView::MoveCursorDown(bool bShift) {
  // The overwrite rule is off, so moving down past the end reaches UnitCount() in both modes: with
  // 20 units at width 16, offset 10 leads to 26 and is clamped to 20.
  PlaceCaret(ClampForMove(CaretOffset() + FBytesPerRow, false), bShift);
  Changed(false);
}

void TQXHexView::MoveToBeginOfLine(bool bSelect) {
  PlaceCaret(OffsetOf(FAnsiCurY, 0), bSelect);
  Changed(false);
}

void TQXHexView::MoveToEndOfLine(bool bSelect) {
  // The minimum stops a short last row at the document's end: with 20 units at width 16, row 1
  // gives 20 and not 32.
  PlaceCaret(std::min(OffsetOf(FAnsiCurY, FBytesPerRow), UnitCount()), bSelect);
  // The end of a full row is shown as the start of the next one only at the document's end.
  Changed(false);
}

void TQXHexView::MoveToBeginOfDocument(bool bSelect) {
  PlaceCaret(0, bSelect);
  Changed(false);
}

void TQXHexView::MoveToEndOfDocument(bool bSelect) {
  PlaceCaret(UnitCount(), bSelect);
  Changed(false);
}

void TQXHexView::PageMove(bool bDown, bool bSelect) {
  // A page is one row less than the view holds, so one row stays visible as context, and at least
  // one row even in a tiny view.
  const std::int64_t page = static_cast<std::int64_t>(std::max(1, RowsInView() - 1)) * FBytesPerRow;
  const std::int64_t target = bDown ? ClampForMove(CaretOffset() + page, false) : std::max<std::int64_t>(0, CaretOffset() - page);
  // Must run before PlaceCaret(), which changes CaretOffset(). The top moves by as many rows as
  // the caret, keeping it at about the same height; SetTopRow() then brings the sum into range.
  FTopRow += (target - CaretOffset()) / FBytesPerRow;
  PlaceCaret(target, bSelect);
  SetTopRow(FTopRow);
  Changed(false);
}

void TQXHexView::HexSelectCurrentRow() {
  PlaceCaret(OffsetOf(FAnsiCurY, 0), false);
  PlaceCaret(std::min(OffsetOf(FAnsiCurY + 1, 0), UnitCount()), true);
  Changed(false);
}

void TQXHexView::SelectAll() {
  PlaceCaret(0, false);
  PlaceCaret(UnitCount(), true);
  Changed(false);
}

// The argument asks for the hex area, so passing FAnsiActive switches to the area that is not
// active now.
void TQXHexView::ToggleActiveArea() { SetActiveArea(FAnsiActive); }

void TQXHexView::SetActiveArea(bool bHexArea) {
  FAnsiActive = !bHexArea;
  // The hex caret returns to the unit's first digit, so a half-typed unit is not continued after
  // switching areas.
  FHexCurX = hexview::HexColumnFromUnit(Layout(), FAnsiCurX);
  FMemo.Invalidate();
}

// ---- Editing ------------------------------------------------------------------------------------

bool TQXHexView::HexKeyDown(int Key, Qt::KeyboardModifiers Shift) {
  const bool shift = (Shift & Qt::ShiftModifier) != 0;
  const bool ctrl = (Shift & Qt::ControlModifier) != 0;
  switch (Key) {
    case Qt::Key_Backspace:
      if (!SelectionEmpty()) DeleteSelection(true);
      else DeleteBeforeCaret();
      return true;
    case Qt::Key_Tab:
      // Plain Tab switches areas, which leaves Shift+Tab as the way to enter unit 9.
      if (shift) InsertControlUnit(9);
      else ToggleActiveArea();
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Plain Enter is reported as not taken and changes nothing here; Shift+Enter inserts the
      // break.
      if (!shift) return false;
      InsertControlUnit(13);
      return true;
    case Qt::Key_Left: MoveCursorLeft(shift); return true;
    case Qt::Key_Right: MoveCursorRight(shift, 1); return true;
    case Qt::Key_Up: MoveCursorUp(shift); return true;
    case Qt::Key_Down: MoveCursorDown(shift); return true;
    case Qt::Key_Home:
      if (ctrl) MoveToBeginOfDocument(shift);
      else MoveToBeginOfLine(shift);
      return true;
    case Qt::Key_End:
      if (ctrl) MoveToEndOfDocument(shift);
      else MoveToEndOfLine(shift);
      return true;
    case Qt::Key_PageDown: PageMove(true, shift); return true;
    case Qt::Key_PageUp: PageMove(false, shift); return true;
    case Qt::Key_Delete:
      if (!SelectionEmpty()) DeleteSelection(true);
      else DeleteAtCaret();
      return true;
    case Qt::Key_A:
      if (!ctrl) return false;
      SelectAll();
      return true;
    default: return false;
  }
}

namespace {

// The value with hex digit `digit` (0 the highest of `digits`) replaced by `v`.
int withHexDigit(int value, int digits, int digit, int v) noexcept {
  // v must be 0 to 15. For 0x41 with two digits, digit 0 shifts by 4, so v = 5 gives 0x51; digit 1
  // shifts by 0 and gives 0x45.
  const int shift = 4 * (digits - 1 - digit);
  return (value & ~(0xF << shift)) | (v << shift);
}

}  // namespace

/** Around a typed unit: the memo's own marks of changed rows (which would draw every hex row) are
 *  put back as they were, and the view draws again only the rows the edit reached. */
class TQXHexView::TEditRowsScope {
public:
  // Must be created before the edit: it records the memo's marks, the unit count and the span
  // covered by caret and selection while they still describe the old state.
  explicit TEditRowsScope(TQXHexView& view)
      : FView(view), FFull(view.FMemo.FFullDirty), FLo(view.FMemo.FDirtyLo), FHi(view.FMemo.FDirtyHi),
        FFirst(std::min({view.CaretOffset(), view.SelStartOffset(), view.SelEndOffset()})),
        FLast(std::max({view.CaretOffset(), view.SelStartOffset(), view.SelEndOffset()})), FCount(view.UnitCount()) {}
  // Runs on every way out of the key press, refused keys included. The end passed on is exclusive:
  // overwriting unit 20 and stepping to 21 redraws units 20 and 21, so the caret leaves its old
  // cell and appears in the new one.
  ~TEditRowsScope() {
    TQXCustomMemo& memo = FView.FMemo;
    memo.FFullDirty = FFull;
    memo.FDirtyLo = FLo;
    memo.FDirtyHi = FHi;
    // A shifted unit count moves every unit after the edit.
    FView.InvalidateUnits(FFirst, FView.UnitCount() != FCount ? -1 : std::max(FLast, FView.CaretOffset()) + 1);
    memo.UpdateView();
  }
  TEditRowsScope(const TEditRowsScope&) = delete;
  TEditRowsScope& operator=(const TEditRowsScope&) = delete;

private:
  TQXHexView& FView;
  bool FFull;
  int FLo, FHi;
  std::int64_t FFirst, FLast, FCount;
};

void TQXHexView::HexKeyPress(char16_t& Key) {
  // Declared first so that its destructor runs after all of DoHexKeyPress(), including the early
  // returns.
  const TEditRowsScope scope(*this);
  DoHexKeyPress(Key);
}

void TQXHexView::DoHexKeyPress(char16_t& Key) {
  if (FMemo.ReadOnly() || !FMemo.CanModify()) {
    Key = 0;
    return;
  }
  // Refuses 0 to 31 and 127. Keys above 255 pass this test and are judged below by the rules of
  // the active area.
  if (Key <= 255 && !((Key >= 32 && Key <= 126) || Key >= 128)) {
    Key = 0;
    return;
  }
  const bool binary = FMemo.BinaryMode();
  const bool overwrite = FMemo.Overwrite();
  int value = 0;
  bool bOverwriteUnit = overwrite;
  if (FAnsiActive) {
    if (!hexview::IsTypableUnit(Key, binary)) {
      Key = 0;
      return;
    }
    value = Key;
  } else {
    const int digitValue = HexDigitValue(Key);
    if (digitValue < 0) {
      Key = 0;
      return;
    }
    const THexLayout layout = Layout();
    const int cell = layout.HexChars + 1;
    if (binary) {
      // With two digits a unit takes three cells, so remainder 1 is its second digit. With four,
      // two bytes share a group of five cells: remainders 0 and 2 are first digits, 1 and 3 second
      // ones.
      const bool second = layout.HexChars == 2 ? FHexCurX % 3 != 0 : (FHexCurX % 5 != 0 && FHexCurX % 5 != 2);
      // At the document's end there is no unit and the value is -1; it becomes 0 so that the digit
      // is set in an empty byte.
      const int current = std::max(0, CharValueAtCursor());
      if (second || overwrite) {
        value = withHexDigit(current, 2, second ? 1 : 0, digitValue);
        // A second digit completes the unit in insert mode too: typing 4 inserts 0x40, then 1
        // turns it into 0x41 instead of adding another byte.
        bOverwriteUnit = true;
      } else {
        value = digitValue << 4;
      }
    } else {
      const int d = FHexCurX % cell;
      const int current = CharValueAtCursor();
      if (overwrite || d != 0) {
        // A break unit has no digits to change.
        if (current < 0 || current == 13 || current == 10 || current == 12) {
          Key = 0;
          return;
        }
        value = withHexDigit(current, 4, d, digitValue);
        bOverwriteUnit = true;
      } else {
        // The low part makes a new unit acceptable to the test below even when its first digit is
        // 0. Typing 0041 passes through 0x0020, 0x0020 and 0x0040 to 0x0041; starting from 0x0000
        // it would be refused at once.
        value = (digitValue << 12) | 0x020;
      }
      // Checked after each digit, so intermediate values count too: D gives 0xD020, and a
      // following 8 is refused because 0xD820 is a lone surrogate.
      if (value < 32 || !hexview::IsTypableUnit(static_cast<char16_t>(value), false)) {
        Key = 0;
        return;
      }
    }
  }
  if (!SelectionEmpty()) {
    if (overwrite) CollapseSelection(false);
    else DeleteSelection(false);
  }
  // Nothing to overwrite at the end: the unit is added.
  if (CaretOffset() >= UnitCount()) bOverwriteUnit = false;
  // Text-area typing has not been tested for breaks yet, and removing a selection may have put the
  // caret on another unit, so the unit is read again here.
  if (!binary && bOverwriteUnit) {
    const int current = CharValueAtCursor();
    if (current == 13 || current == 10 || current == 12) {
      Key = 0;
      return;
    }
  }
  int x = 0, y = 0;
  TextPosOfOffset(CaretOffset(), x, y);
  FMemo.SetTextCursor(x, y, true);
  // Taken after a selection was deleted, since DeleteSelection() has already updated the total
  // itself. Only the difference made by this unit is added below.
  const std::int64_t before = UnitCount();
  if (bOverwriteUnit) {
    // The editor's own overwrite may take a whole character; a unit goes as one selection.
    static_cast<void>(SelectOffsetsInMemo(CaretOffset(), CaretOffset() + 1));
    FMemo.DeleteSelection(false, true, false, false);
    FMemo.SetTextCursor(x, y, true);
  }
  // Through the selection insert: the typing primitive reads some units as keys (26 as a Tab).
  FMemo.SetSelectionText(std::u16string(1, static_cast<char16_t>(value)));
  FMemo.Lines().SetTotalHexCount(FMemo.Lines().TotalHexCount() + (UnitCount() - before));
  if (FAnsiActive) {
    MoveCursorRight(false, 1);
    return;
  }
  const THexLayout layout = Layout();
  // The caret advances one digit cell. After a unit's last digit MoveCursorRight() skips the
  // separator: with two digits, cell 1 becomes 2 and the caret lands on cell 3. In overwrite mode
  // on the last unit of a partly filled row, it returns to that unit's first digit.
  ++FHexCurX;
  if ((binary && layout.HexChars == 4 && FHexCurX % 5 == 2) || FHexCurX % (layout.HexChars + 1) == layout.HexChars) {
    MoveCursorRight(false, 1);
  } else {
    FMemo.Invalidate();
  }
}

// Serves units that typing refuses as control characters. In the hex area it does nothing unless
// the caret is on the first cell of a digit group, so a half-typed unit is not split.
void TQXHexView::InsertControlUnit(char16_t code) {
  if (FMemo.ReadOnly() || !FMemo.CanModify()) return;
  if (!FAnsiActive && FHexCurX % (Layout().HexChars + 1) != 0) return;
  if (!SelectionEmpty()) DeleteSelection(false);
  int x = 0, y = 0;
  TextPosOfOffset(CaretOffset(), x, y);
  FMemo.SetTextCursor(x, y, true);
  const std::int64_t before = UnitCount();
  if (code == 13) FMemo.EnterPress();
  else FMemo.SetSelectionText(std::u16string(1, code));
  // Measured instead of assumed to be 1, because the editor's Enter handling decides what is
  // inserted; the caret then lands after all of it.
  const std::int64_t added = UnitCount() - before;
  PlaceCaret(CaretOffset() + std::max<std::int64_t>(added, 0), false);
  Changed(true);
}

// Selects the one unit and lets DeleteSelection() remove it, so a line break in text mode goes as
// a single unit. An existing selection is dropped, which is why HexKeyDown() handles that case
// first.
void TQXHexView::DeleteAtCaret() {
  const std::int64_t o = CaretOffset();
  if (o >= UnitCount()) return;
  PlaceCaret(o, false);
  PlaceCaret(o + 1, true);
  DeleteSelection(true);
}

void TQXHexView::DeleteBeforeCaret() {
  const std::int64_t o = CaretOffset();
  if (o <= 0) return;
  PlaceCaret(o - 1, false);
  PlaceCaret(o, true);
  DeleteSelection(true);
}

void TQXHexView::DeleteSelection(bool bRedraw) {
  if (FMemo.ReadOnly() || !FMemo.CanModify() || SelectionEmpty()) return;
  // The lower offset is kept because the selection fields are out of date once the text is gone;
  // the caret returns there. Callers that go on to insert pass bRedraw as false and redraw later
  // themselves.
  const std::int64_t a = std::min(SelStartOffset(), SelEndOffset());
  const QPoint end = SelectOffsetsInMemo(a, std::max(SelStartOffset(), SelEndOffset()));
  FMemo.SetTextCursorValues(end.x(), end.y());
  FMemo.DeleteSelection(false, true, false, false);
  FMemo.Lines().SetTotalHexCount(UnitCount());
  PlaceCaret(a, false);
  if (bRedraw) Changed(true);
}

// Moves the anchor to the end where the caret stands, so the caret stays in place and the units
// are kept.
void TQXHexView::CollapseSelection(bool bRedraw) {
  FSelStartY = FSelEndY;
  FSelStartX = FSelEndX;
  FMemo.ClearSelection(bRedraw);
}

}  // namespace wexo
