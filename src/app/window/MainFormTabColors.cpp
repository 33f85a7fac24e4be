/** @file MainFormTabColors.cpp
 *  The document tabs' own colours: the user's [TabColors] rules looked up for each tab. */
#include <QTabWidget>

#include "app/window/MainForm.h"
#include "memo/control/QXMemo.h"

namespace wexo::app {

TTabColors TMainForm::GetTabColors(const QString& extension, const QString& path) const {
  if (!FTabColorsEnabled) return TTabColors{FInactiveTabColor, FInactiveTabColor, false, false};
  return LookupTabColors(FTabColorRules, extension, path, FInactiveTabColor);
}

std::optional<TTabColors> TMainForm::DocumentTabFill(int tabIndex) const {
  if (FIsCreatingNewDocument || !FTabColorsEnabled || FTabColorRules.empty()) return std::nullopt;
  const TQXMemo* memo = GetMemoControl(tabIndex);
  if (memo == nullptr) return std::nullopt;
  const QString path = QString::fromStdString(memo->FilePath());
  const TTabColors colours = GetTabColors(TabColorExtension(path), path);
  if (!colours.Ruled) return std::nullopt;
  // The active tab shows the active colours, unless its rule asks to keep its own there too.
  if (tabIndex == PageControl1->currentIndex() && !colours.OverrideActive) return std::nullopt;
  return colours;
}

}  // namespace wexo::app
