/** @file QXMemoCaretPlace.cpp
 *  The caret on the screen and the view position: where the caret is drawn (the paint pass draws
 *  it as an overlay), the first visible row and the vertical bar that follows it, and search
 *  hits turned into selections. */
#include <QLabel>
#include <QFrame>
#include <QScrollBar>

#include <algorithm>
#include <climits>

#include "memo/control/QXCustomMemo.h"

namespace wexo {

namespace {

constexpr unsigned kNotPlaced = 0xFFFF;

}  // namespace

void TQXCustomMemo::MakeCaret() {
  if (Closing()) return;
  if (!FCaret) FCaret = std::make_unique<platform::qt::TCaret>(viewport());
  const int w = FCaretWidth < 0 || FOverwrite ? std::max(1, FCellSize.W) : std::max(1, FCaretWidth);
  FCaret->Create(w, std::max(1, FCellSize.H - 2));
  FHasCaret = true;
  FCaretVisible = false;
  FCaretX = FCaretY = kNotPlaced;
}

void TQXCustomMemo::PlaceCaret(bool bShow) {
  if (Closing()) return;
  // A horizontal scroll left the ruler's ticks behind; they follow with the caret.
  if (FRuler && FRuler->FVisible && FRuler->FInvalidate) FRuler->RepaintRuler();
  if (!FHasCaret || !FCaret || !FCaret->Exists()) return;
  const auto hide = [this] {
    const platform::TRect old = FCaret->Rect();
    FCaretTrail.emplace_back(old.Left, old.Top, old.Width(), old.Height());  // its blink repaints no row
    if (FCaretVisible) FCaret->Hide();
    FCaretVisible = false;
  };
  if (FMultiEditMode) {
    hide();
    return;
  }
  if (FNotepadCursor && !FColumnMode && FLines && FCurY >= 0 && FCurY < FLines->Count()) {
    const int length = FLines->GetLineLength(FCurY);
    if (FCurX > length) {
      FCurX = length;
      if (OnCursorChange) OnCursorChange(this);
    }
  }
  bool placeLine = true;
  if (!bShow || FHideCaret) {
    hide();
  } else if (hasFocus() || FAutoCompleteDotPending || FFileDrag) {
    if (!FLines || FLines->Count() == 0) return;
    // Scrolling the caret into view has just measured its row: measured again, the row's text
    // would be copied and summed twice a key.
    const platform::TRect cell = FKnownCaretX.Row == FCurY && FKnownCaretX.Col == FCurX
                                     ? CharRectAtTextX(FKnownCaretX.X, FCurX, FCurY)
                                     : GetCharRect(FCurX, FCurY);
    const platform::TRect text = EditorRect(true, -1);
    const int right = EditorRect(false, -1).Right + FGutterWidth;
    // A caret that scrolled off sideways, above the top or below the text is not drawn over
    // the gutter, the ruler or the bars.
    if (cell.Left < FGutterWidth || cell.Right < 0 || cell.Right > right || cell.Top < text.Top ||
        cell.Top >= text.Bottom) {
      hide();
      return;
    }
    const int x = std::max(FGutterWidth, cell.Left - (FCaretWidth > 1 ? 1 : 0));
    const int y = cell.Top;
    if (static_cast<unsigned>(x) != FCaretX || static_cast<unsigned>(y) != FCaretY) {
      if (FCaretVisible && FCaret->IsShown()) {
        // A shown caret moves in one step: its two places repaint together, where hiding and
        // showing it would ask for each on its own.
        const platform::TRect old = FCaret->Rect();
        FCaretTrail.emplace_back(old.Left, old.Top, old.Width(), old.Height());
        FCaret->SetPos(x, y, FTypedRowRepainted);
      } else {
        hide();
        FCaret->SetPos(x, y);
      }
    }
    const platform::TRect now = FCaret->Rect();
    FCaretTrail.emplace_back(now.Left, now.Top, now.Width(), now.Height());
    const unsigned oldCaretX = FCaretX;
    FCaretX = static_cast<unsigned>(x);
    FCaretY = static_cast<unsigned>(y);
    if (FRuler && FRuler->FVisible) UpdateRulerCaret(oldCaretX == kNotPlaced ? -1 : static_cast<int>(oldCaretX));
    if (!FCaretVisible) FCaret->Show();
    FCaretVisible = FCaret->IsShown();
  }
  if (placeLine && FShowCursorLine && FCursorLine) {
    const int rulerHeight = FRuler && FRuler->FVisible ? FRuler->FHeight : 0;
    const int h = viewport()->height();
    if (rulerHeight > 0) FCursorLine->setGeometry(static_cast<int>(FCaretX) + 1, rulerHeight + 1, 1, h - rulerHeight - 2);
    else FCursorLine->setGeometry(static_cast<int>(FCaretX) + 1, 1, 1, h - 2);
    FCursorLine->setVisible(true);
  }
}

void TQXCustomMemo::SetTextCursorValues(int aCurX, int aCurY) {
  FCurY = aCurY;
  FCurX = aCurX;
}

void TQXCustomMemo::SetTopLine(int Value) {
  if (!FUpdateDraw) FPrevTopLine = VertScrollPosition();
  FUpdateDraw = true;
  const int nTo = std::clamp(Value, 0, GetLastTopLine());
  const int delta = GetVisibleLines(TopLine(), nTo);
  FRealTopLine = nTo > 0 ? GetRealLine(nTo) : 0;
  FTopLine = nTo;
  if (static_cast<long long>(Value) > static_cast<long long>(FVertMax) - FVertPage) {
    long long c = GetVisibleRowCount();
    if (FGreedyVerticalScroll) c += GetViewMetric(1) - 2;
    const int ci = static_cast<int>(std::clamp<long long>(c, 0, INT_MAX));
    if (ci != FVertMax) {
      if (FVertPos > ci) FVertPos = ci;
      SetVertScrollRange(ci, std::min(FVertPage, ci));
    }
  }
  SetVertScrollPosition(static_cast<int>(std::clamp<long long>(static_cast<long long>(FVertPos) + delta, 0, FVertMax)));
  // While the thumb is dragged the panel names the row the view has reached.
  if (FLinePanel && FLinePanel->isVisible()) UpdateLinePanelText();
  UpdateView();
}

void TQXCustomMemo::SetTopRow(int Value) {
  if (Value > FVertMax) return;
  const int pos = VertScrollPosition();
  const int n = std::abs(Value - pos);
  const int top = TopLine();
  int target = top;
  if (Value > pos) target = GetNextVisibleLine(top, top + n);
  else if (Value < pos) target = top - n <= 0 ? 0 : GetPrevVisibleLine(top, top - n);
  // The walks stop at the document's ends; without hidden rows they are plain arithmetic.
  SetTopLine(target);
}

void TQXCustomMemo::ShowFindSelection(std::int64_t nStart, int nLength) {
  int sx = 0, sy = 0, ex = 0, ey = 0;
  LinePosFromCharOffset(nStart, 0, sx, sy);
  LinePosFromCharOffset(nStart + std::max(0, nLength), 0, ex, ey);
  FFindScroll = true;
  FSelStartX = sx;
  FSelStartY = sy;
  FSelEndX = ex;
  FSelEndY = ey;
  SetCurY(ey);
  SetCurX(ex);
  Invalidate();
  FFindScroll = false;
}

void TQXCustomMemo::ShowFindSelection(int nLine, int nPosX, int nLen) {
  if (!FLines || FLines->Count() == 0) return;
  int x = nPosX, y = nLine;
  FLines->GetWrappedPos(x, y);
  const int count = FLines->Count();
  y = std::clamp(y, 0, count - 1);
  FSelStartX = x;
  FSelStartY = y;
  long long remaining = std::max(0, nLen);
  for (;;) {
    const int length = FLines->GetLineLength(y);
    if (x + remaining <= length) {
      x += static_cast<int>(remaining);
      break;
    }
    if (y + 1 >= count) {  // cut at the end of the document
      x = length;
      break;
    }
    remaining -= length - x;
    if (!FLines->IsLineWrapped(y + 1)) remaining -= 2;
    remaining = std::max(0LL, remaining);
    ++y;
    x = 0;
  }
  FSelEndX = x;
  FSelEndY = y;
  FFindScroll = true;
  SetCurY(y);
  SetCurX(x);
  ExpandSelection(true, false, true, true);
  Invalidate();
  FFindScroll = false;
}

std::int64_t TQXCustomMemo::TextFromPos(int x, int y) const {
  std::int64_t pos = 0;
  if (FLines) FLines->GetCharPosFromXY(x, y, pos);
  return pos;
}

std::int64_t TQXCustomMemo::TextPosFromLine(int x, int line, int fromLine) const {
  if (!FLines) return 0;
  const int count = FLines->Count();
  std::int64_t pos = 0;
  for (int r = std::max(0, fromLine); r < line && r < count; ++r) {
    pos += FLines->GetLineLength(r);
    if (!BinaryMode() && !(r + 1 < count && FLines->IsLineWrapped(r + 1))) pos += 2;
  }
  if (line >= 0 && line < count) pos += std::min(x, FLines->GetLineLength(line));
  return pos;
}

void TQXCustomMemo::SelectCaretLine() {
  if (!FLines || FLines->Count() == 0) return;
  const int row = FCurY;
  FSelStartX = 0;
  FSelStartY = row;
  if (row + 1 < FLines->Count()) {
    SetCurY(row + 1);
    SetCurX(0);
  } else {
    // The last row has no break after it: its whole text is the line.
    SetCurX(FLines->GetLineLength(row));
  }
  FLetRefresh = true;
  ExpandSelection(false, true, false, true);
  FSelEndX = FCurX;
  FSelEndY = FCurY;
  Invalidate();
}

void TQXCustomMemo::TrackMouse(int x, int Y) {
  if (!FHasCaret) {
    MakeCaret();
    FCaretX = FCaretY = kNotPlaced;
  }
  FFileDrag = true;
  const TFullPos p = CharXYFromWindowPos(x, Y, false, true);
  FCurY = p.Y;
  FCurX = p.x;
  PlaceCaret(true);
}

void TQXCustomMemo::ShowLinePanel() {
  if (!FLinePanel) {
    FLinePanel = new QLabel(this);
    FLinePanel->setFixedSize(100, 26);
    QFont font = FLinePanel->font();
    font.setPointSize(8);
    FLinePanel->setFont(font);
    FLinePanel->setAutoFillBackground(true);
    FLinePanel->hide();
  }
  if (FLinePanel->isVisible()) return;
  std::u16string value = FLinePanelString;
  if (OnMemoReadLanguageValue) {
    OnMemoReadLanguageValue(this, u"Macro", u"018", value);
    if (!value.empty()) value += u' ';
    else value = u"Line: ";
    FLinePanelString = value;
  } else if (FLinePanelString.empty()) {
    FLinePanelString = u"Line: ";
  }
  int left = width() - FLinePanel->width() + 1;
  if (VertScrollBarVisible() && !FShowDocumentMap) left -= verticalScrollBar()->width();
  if (FShowDocumentMap) left = width() - FLinePanel->width() - FDocumentMapInfo.Width + FGutterWidth;
  FLinePanel->move(left, -1);
  FLinePanel->setText(QString());
  FLinePanel->show();
  UpdateLinePanelText();
}

void TQXCustomMemo::UpdateLinePanelText() {
  if (!FLinePanel) return;
  FLinePanel->setText(QString::fromStdU16String(FLinePanelString) + QString::number(TopLine() + 1));
}

}  // namespace wexo
