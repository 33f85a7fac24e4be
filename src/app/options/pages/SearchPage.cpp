/** @file SearchPage.cpp
 *  The page "Search". */
#include "app/options/OptionDialog.h"

namespace wexo::app {

void FillSearchPage(TOptionDialog& /*dialog*/) {}

}  // namespace wexo::app
