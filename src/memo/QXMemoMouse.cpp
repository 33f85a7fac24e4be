// Mouse input and drag and drop.
#include <QMouseEvent>

#include "memo/QXCustomMemo.h"

namespace wexo {

// Hands Qt's mouse and drag events unchanged to the QAbstractScrollArea handlers, so the editor
// adds no behaviour of its own to them. The handlers that take a button, a shift state or dropped
// text have empty bodies and leave caret, selection and text as they are. The queries give neutral
// answers: MouseSelect and IsWordAtMouseCursor return false, GetCaretXYAtCursor returns the point
// (0, 0), and the two word searches for a drag return the position they were given, so no word
// widens it.
void TQXCustomMemo::mousePressEvent(QMouseEvent* event) { QAbstractScrollArea::mousePressEvent(event); }
void TQXCustomMemo::mouseMoveEvent(QMouseEvent* event) { QAbstractScrollArea::mouseMoveEvent(event); }
void TQXCustomMemo::mouseReleaseEvent(QMouseEvent* event) { QAbstractScrollArea::mouseReleaseEvent(event); }
void TQXCustomMemo::mouseDoubleClickEvent(QMouseEvent* event) { QAbstractScrollArea::mouseDoubleClickEvent(event); }
void TQXCustomMemo::dragEnterEvent(QDragEnterEvent* event) { QAbstractScrollArea::dragEnterEvent(event); }
void TQXCustomMemo::dragMoveEvent(QDragMoveEvent* event) { QAbstractScrollArea::dragMoveEvent(event); }
void TQXCustomMemo::dragLeaveEvent(QDragLeaveEvent* event) { QAbstractScrollArea::dragLeaveEvent(event); }
void TQXCustomMemo::dropEvent(QDropEvent* event) { QAbstractScrollArea::dropEvent(event); }
void TQXCustomMemo::MouseDown(Qt::MouseButton, TShiftState, int, int) {}
void TQXCustomMemo::MouseMove(TShiftState, int, int) {}
void TQXCustomMemo::MouseUp(Qt::MouseButton, TShiftState, int, int) {}
bool TQXCustomMemo::MouseSelect(Qt::MouseButton, TShiftState, bool, int, int) { return false; }
void TQXCustomMemo::DoubleClickAt(TShiftState, int, int) {}
void TQXCustomMemo::DropText(int, int, bool, TQXCustomMemo*, std::u16string_view) {}
void TQXCustomMemo::SelectCaretLine() {}
QPoint TQXCustomMemo::GetCaretXYAtCursor() const { return {}; }
bool TQXCustomMemo::IsWordAtMouseCursor() const { return false; }
QPoint TQXCustomMemo::WordStartBeforeForDrag(int x, int y) const { return {x, y}; }
QPoint TQXCustomMemo::WordEndAfterForDrag(int x, int y) const { return {x, y}; }
void TQXCustomMemo::StartTextDrag() {}

}  // namespace wexo
