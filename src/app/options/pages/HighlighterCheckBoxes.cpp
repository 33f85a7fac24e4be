/** @file HighlighterCheckBoxes.cpp
 *  The plain check boxes of the pages "Highlight and margin" and "Font and tabs". */
#include "app/options/OptionDialog.h"

namespace wexo::app {

void FillHighlighterCheckBoxes(TOptionDialog& /*dialog*/) {}

}  // namespace wexo::app
