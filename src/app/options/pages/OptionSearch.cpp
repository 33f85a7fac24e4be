/** @file OptionSearch.cpp
 *  The option search: the search box above the tree and its hit list. */
#include "app/options/OptionDialog.h"

namespace wexo::app {

void AttachOptionSearch(TOptionDialog& /*dialog*/) {}

}  // namespace wexo::app
