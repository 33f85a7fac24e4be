/** @file MainFormOptions.cpp
 *  The main window's Options command: the options dialog, made on first use and kept for the
 *  run, shown modally with the active editor's worker halted. */
#include <QApplication>

#include <optional>

#include "app/commands/MainMenus.h"
#include "app/options/OptionDialog.h"
#include "app/window/MainForm.h"
#include "memo/control/QXMemo.h"

namespace wexo::app {

void TMainForm::BindOptionsCommands() {
  if (FMainMenus != nullptr) FMainMenus->BindItem("emiOptions", [this] { emiOptionsClick(); });
}

TOptionDialog& TMainForm::OptionsDialog() {
  if (FOptions == nullptr) {
    FOptions = new TOptionDialog(this, this);
    FOptions->OnApply = [this](bool bUpdateSyntax, bool bUpdateFolding) { OptionsApplied(bUpdateSyntax, bUpdateFolding); };
  }
  return *FOptions;
}

void TMainForm::emiOptionsClick() {
  TQXMemo* memo = GetMemoControl(-1);
  std::optional<TQXCustomMemo::HaltScope> halt;
  if (memo != nullptr) halt.emplace(*memo);
  TOptionDialog& dialog = OptionsDialog();
  const int result = dialog.Execute(FLastOptionPage);
  FLastOptionPage = dialog.CurrentPage();
  if (result == QDialog::Accepted) {
    QApplication::processEvents();
    OptionsApplied(dialog.HighlighterOptionsChanged(), dialog.FoldingOptionsChanged());
  }
}

void TMainForm::OptionsApplied(bool bUpdateSyntax, bool bUpdateFolding) {
  SetCustomize(false, bUpdateSyntax, bUpdateFolding, true);
}

}  // namespace wexo::app
