/** @file HoverHintShow.cpp
 *  The hover hint filled from a language server's entry and placed at the mouse. */
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

#include "memo/control/QXCustomMemo.h"
#include "memo/hints/QXMemoHints.h"
#include "memo/hoverhint/LSPHoverHint.h"
#include "syntax/support/LSPTypes.h"

namespace wexo {

void TQXMemoHints::ShowLSPHoverHint(const TLSPCompletionItem& item, const std::vector<TLinkItemRec>& links) {
  if (M.Closing()) return;
  TLSPHoverHintForm& form = HoverHint();
  form.Title = item.slabel;
  form.Details = item.detail;
  form.Documentation = item.documentation.value;
  form.Links = links;
  form.UpdateHint(item.data == "-2", item.kind);
  // Centred on the mouse above its row, in screen coordinates; below the row when that is off the
  // screen's top; inside the editor's right edge.
  const platform::TRect area = M.EditorRect(true, -1);
  const int rowHeight = std::max(M.FCellSize.H, 1);
  const int screenRow = std::max((M.FY - area.Top) / rowHeight, 0);
  const int rowTop = area.Top + screenRow * rowHeight + (M.ShowRuler() ? M.RulerHeight() : 0);
  const int left = std::max(M.FX - form.width() / 2, area.Left);
  QPoint at = M.viewport()->mapToGlobal(QPoint(left, rowTop - form.height() + 4));
  const QScreen* screen = M.screen() != nullptr ? M.screen() : QGuiApplication::primaryScreen();
  if (screen != nullptr && at.y() < screen->geometry().top()) at.ry() += form.height() + rowHeight + 1;
  const int right = M.viewport()->mapToGlobal(QPoint(M.viewport()->width(), 0)).x();
  if (at.x() + form.width() > right) at.rx() = right - form.width() - 1;
  form.move(at);
  if (!form.isVisible()) form.show();
}

void TQXCustomMemo::ShowLSPHoverHint(const TLSPCompletionItem& item, const std::vector<TLinkItemRec>& links) {
  FHints->ShowLSPHoverHint(item, links);
}

}  // namespace wexo
