/** @file MainFormOccurrences.cpp
 *  Next and previous occurrence, the highlight commands, quick find and the incremental find
 *  bar's status text. */
#include "app/window/MainForm.h"

namespace wexo::app {

void TMainForm::BindOccurrenceActions() {}

}  // namespace wexo::app
