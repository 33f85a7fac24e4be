/** @file SavingPrompts.h
 *  The saving code's questions shown as message boxes and its file dialog, for the main window. */
#pragma once

#include "app/saving/Saving.h"

class QWidget;

namespace wexo::app {

class TOpenSaveDialog;

/** Runs the save dialog with its encoding list set to the document's; the file and encoding
 *  chosen, or nothing when the user cancels. */
std::optional<TSavingPrompts::TSaveAsChoice> RunSaveAsDialog(TOpenSaveDialog& dialog, const std::string& proposed,
                                                              int codePage, bool useBOM);

class TQtSavingPrompts : public TSavingPrompts {
public:
  explicit TQtSavingPrompts(QWidget* parent) : FParent(parent) {}
  /** A message box with the buttons asked for; Yes to all and No to all included. A box that
   *  cannot be shown answers Cancel. */
  int Prompt(const std::u16string& caption, const std::u16string& text, unsigned buttons,
             TPromptType type) override;
  /** The save dialog; it asks before overwriting an existing file. */
  std::optional<std::string> AskSaveFileName(const std::string& proposed) override;
  /** The save dialog with its encoding list. */
  std::optional<TSaveAsChoice> AskSaveAs(const std::string& proposed, int codePage, bool useBOM) override;

private:
  QWidget* FParent;
};

}  // namespace wexo::app
