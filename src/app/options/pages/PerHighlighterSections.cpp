/** @file PerHighlighterSections.cpp
 *  Fonts, tabs, margins and colours per highlighter on the pages "Highlight and margin" and "Font and tabs". */
#include "app/options/OptionDialog.h"

namespace wexo::app {

void FillPerHighlighterSections(TOptionDialog& /*dialog*/) {}

}  // namespace wexo::app
