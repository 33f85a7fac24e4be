/** @file PrintingPage.cpp
 *  The page "Printing". */
#include "app/options/OptionDialog.h"

namespace wexo::app {

void FillPrintingPage(TOptionDialog& /*dialog*/) {}

}  // namespace wexo::app
