/** @file StylePage.cpp
 *  The page "GUI and menu style". */
#include "app/options/OptionDialog.h"

namespace wexo::app {

void FillStylePage(TOptionDialog& /*dialog*/) {}

}  // namespace wexo::app
