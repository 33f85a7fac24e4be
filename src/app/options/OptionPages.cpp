/** @file OptionPages.cpp
 *  The one place that lists the page fillers. */
#include "app/options/OptionPages.h"

namespace wexo::app {

void FillOptionPages(TOptionDialog& dialog) {
  FillEditor1Page(dialog);
  FillEditor2Page(dialog);
  FillEditor3Page(dialog);
  FillPerHighlighterSections(dialog);
  FillSearchPage(dialog);
  FillGeneralPage(dialog);
  FillPrintingPage(dialog);
  FillStylePage(dialog);
  AttachOptionSearch(dialog);
}

}  // namespace wexo::app
