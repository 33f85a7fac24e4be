/** @file QXMemoAnnotation.cpp
 *  The editor's side of the annotation bar: its paint and click handlers, the row-mark
 *  notifications and the worker's refresh. */
#include <exception>

#include "memo/control/QXMemo.h"
#include "memo/worker/BkThread.h"
#include "platform/qt/Colors.h"

namespace wexo {

namespace {

QColor ToQ(TColor c) { return platform::qt::toQColor(platform::qt::colorToRGB(c)); }

}  // namespace

void TQXMemo::CreateAnnotationPanel(QWidget* sheet, int width) {
  FAnnotationBar->CreatePanel(sheet, width);
  FHasAnnotationPanel = FAnnotationBar->HasPanel();
  if (FHasAnnotationPanel) SetAnnotationPanelWidth(width);
}

void TQXMemo::FreeAnnotationPanel() {
  FAnnotationBar->FreePanel();
  FHasAnnotationPanel = false;
}

TAnnotationState TQXMemo::AnnotationState() const {
  TAnnotationState s;
  s.SuspendPainting = FSuspendPainting;
  s.CaretRow = FCurY;
  if (FSelStartX != FSelEndX || FSelStartY != FSelEndY) s.Selections.emplace_back(FSelStartY, FSelEndY);
  // The carets of multi-caret mode are positions without selections of their own so far: they
  // add no selected rows.
  const TQXMemoStrings& store = Lines();
  const int folds[] = {FFoldHighlightCurrent, FFoldHighlightMatching};
  for (std::size_t i = 0; i < 2; ++i) {
    const int row = folds[i];
    if (row < 0 || row >= store.Count()) continue;
    const TAttribute& a = store.GetLineAttribute(row);
    if (a.NodeHead() || a.NodeEnd() || a.SelNodeHead() || a.SelNodeEnd() || a.Rgn_Begin() || a.Rgn_End())
      s.FoldRows[i] = row;
  }
  if (HasSyntaxStyles()) {
    s.LeftBraceRow = FLeftBrace.Y;
    s.RightBraceRow = FRightBrace.Y;
  }
  s.TagRows = FTaglines;
  s.Background = ToQ(FBkColor);
  s.Selection = ToQ(FSelBkColor);
  s.SearchHighlight = ToQ(FSearchHighlightColor);
  s.Bookmark = ToQ(FBookmarkColor);
  s.LineChanged = ToQ(FLineChangedColor);
  s.LineChangedSaved = ToQ(FLineChangedSavedColor);
  s.BraceText = ToQ(FBraceHighlightTextColor);
  return s;
}

void TQXMemo::AnnotationBarPaint() {
  if (!FAnnotationBar->HasPanel() || FSuspendPainting) return;
  const bool workerRuns = BkThread() != nullptr && !HaltBkThread();
  FAnnotationBar->PaintPanel(AnnotationState(), workerRuns);
}

void TQXMemo::AnnotationPanelBarClick(int Y) {
  if (!FAnnotationBar->HasPanel()) return;
  const int row = FAnnotationBar->RowAtClick(Y);
  // A mark inside a closed fold (a search hit, a bookmark) is there to be seen: the folds that
  // hide its row open, or the caret would land on the fold's head with the row still hidden.
  OpenNodesInRange(row, row);
  // Placed as a search result is: scrolled into view with room around it.
  SetFindScroll(true);
  SetTextCursor(0, row, true);
  setFocus();
  SetFindScroll(false);
}

void TQXMemo::DrawAnnotationLine(int line) {
  if (!FAnnotationBar->HasPanel()) return;
  FAnnotationBar->RowMarksChanged(line);
  SetUpdateAnnotationBar(true);
}

void TQXMemo::DoInvalidateAnnotationBar() {
  try {
    FAnnotationBar->Refresh();
  } catch (const std::exception&) {
    // The bar keeps its last marks; the next request tries again.
  }
  SetUpdateAnnotationBar(false);
}

void TQXMemo::ChangeLineHistory(int Row) {
  TQXCustomMemo::ChangeLineHistory(Row);
  DrawAnnotationLine(Row);
}

}  // namespace wexo
