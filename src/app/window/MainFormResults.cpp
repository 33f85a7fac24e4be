/** @file MainFormResults.cpp
 *  The results part of the search panel, the count dialog, the find-in-files dialog and opening
 *  a hit in its document. */
#include "app/window/MainForm.h"

namespace wexo::app {

void TMainForm::BindResultsActions() {}

void TMainForm::ShowSearchResults(bool /*bShow*/) {}

void TMainForm::emsShowSearchResultClick() {}

void TMainForm::ShowFindInFilesDialog() {}

void TMainForm::ShowSearchCount() {}

}  // namespace wexo::app
