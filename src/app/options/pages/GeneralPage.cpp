/** @file GeneralPage.cpp
 *  The page "General". */
#include "app/options/OptionDialog.h"

namespace wexo::app {

void FillGeneralPage(TOptionDialog& /*dialog*/) {}

}  // namespace wexo::app
