/** @file MemoStringsHost.cpp */
#include "text/linestore/MemoStringsHost.h"

#include "text/linestore/QXMemoWrapHelpers.h"

namespace wexo {

// Counts whole cells: 30 pixels at 8 per cell fit 3 characters, or fewer if the text is shorter.
// Checking the cell width first also keeps the division from zero.
int MemoStringsHost::TextFit(std::u16string_view text, int maxWidth) const {
  const int cell = CellWidth();
  if (cell <= 0) return static_cast<int>(text.size());
  if (maxWidth < 0) return 0;
  const std::size_t fit = static_cast<std::size_t>(maxWidth / cell);
  return static_cast<int>(std::min(fit, text.size()));
}

bool MemoStringsHost::IsTextComplex(std::u16string_view text) const { return IsComplexScriptText(text); }

}  // namespace wexo
