/** @file MainFormFind.cpp
 *  Find next and previous, the single replace and the replace prompt in the active document. */
#include "app/window/MainForm.h"

namespace wexo::app {

bool TMainForm::FindNext(bool /*bUp*/, const QString& /*AFindText*/) { return false; }

int TMainForm::FindNextInMemo(bool /*bUp*/, bool /*bMessage*/, bool /*bSetOptionsIfNew*/, bool /*bHaltAtEOF*/) { return 0; }

int TMainForm::ReplaceInMemo(bool /*bText*/) { return 0; }

bool TMainForm::ReplaceNext(bool /*bUp*/, const QString& /*AFindText*/) { return false; }

void TMainForm::ApplySearchOptions(bool /*bUp*/) {}

void TMainForm::ShowReplaceToolWindow() {}

void TMainForm::CloseReplaceToolWindow() { FReplaceToolWindow = nullptr; }

}  // namespace wexo::app
