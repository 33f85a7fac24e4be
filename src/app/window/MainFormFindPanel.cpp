/** @file MainFormFindPanel.cpp
 *  The find and replace rows of the search panel, their histories and settings, and the modal
 *  find dialog that replaces them when the user prefers it. */
#include "app/window/MainForm.h"

namespace wexo::app {

void TMainForm::BindFindPanelActions() {}

void TMainForm::ShowSearchPanel(bool /*bReplace*/) {}

void TMainForm::ShowSearchDialog(bool /*bReplace*/) {}

void TMainForm::SetFindText(const QString& AFindText) { FFindText = AFindText; }

void TMainForm::TakeFindPanelTexts() {}

void TMainForm::StoreFindPanelOptions() {}

void TMainForm::SetSearchHexMode(int mode) {
  if (mode >= 0 && mode <= 2) FHexViewMode = mode;
}

void TMainForm::StoreFindPanelState() {}

}  // namespace wexo::app
