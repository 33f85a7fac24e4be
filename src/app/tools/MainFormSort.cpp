/** @file MainFormSort.cpp
 *  The main window's sort dialog: made on first use, shown without blocking, hidden on close,
 *  so that its settings last for the session; it always sorts the active editor. */
#include "app/commands/Actions.h"
#include "app/tools/SortForm.h"
#include "app/window/MainForm.h"
#include "memo/control/QXMemo.h"

namespace wexo::app {

void TMainForm::BindSortActions() {
  if (FActionList == nullptr) return;
  FActionList->Bind("SortAction", [this] { SortActionExecute(); },
                    [this] { return TActionState{IsTextMemoActive(), false}; });
}

void TMainForm::SortActionExecute() {
  if (FSortForm == nullptr) {
    FSortForm = new TSortForm(this, [this] { return FMemo; });
    FSortForm->setAttribute(Qt::WA_DeleteOnClose, false);
  }
  FSortForm->show();
  FSortForm->raise();
  FSortForm->activateWindow();
}

void TMainForm::AdvancedSort() {
  if (FSortForm == nullptr || FMemo == nullptr) return;
  FMemo->acnAdvancedSort(FSortForm->Options());
}

}  // namespace wexo::app
