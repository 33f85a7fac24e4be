/** @file SavingMainForm.h
 *  The saving code over the main window: its tabs, captions, status and questions. */
#pragma once

#include "app/commands/QXMRUList.h"
#include "app/saving/Saving.h"

#include <memory>

namespace wexo::app {

class TMainFormSaving final : public TSavingWindow, public TSavingPrompts {
public:
  explicit TMainFormSaving(TMainForm& form);

  int PageCount() const override;
  TQXMemo* PageMemo(int index) const override;
  int ActivePage() const override;
  void SetActivePage(int index) override;
  void RemovePage(int index) override;
  void SetPageCaption(int index, const std::u16string& caption) override;
  void SetWindowCaption(const std::u16string& caption) override;
  void DocumentRenamed(int index, bool extensionChanged) override;
  void DocumentReloaded(int index, const std::u16string& lineBreakText) override;
  bool MacroRecording() const override;
  bool ClosingApplication() const override;
  void ActivePageChanged() override;
  void MinimizeWindow() override;
  void CloseWindow() override;
  void RepaintTabs() override;
  void RecordFileState(TQXMemo& memo) override;
  void SaveFileStates() override;

  int Prompt(const std::u16string& caption, const std::u16string& text, unsigned buttons, TPromptType type) override;
  std::optional<std::string> AskSaveFileName(const std::string& proposed) override;
  /** The window's save dialog, which offers the encoding. */
  std::optional<TSaveAsChoice> AskSaveAs(const std::string& proposed, int codePage, bool useBOM) override;

  /** The recent files, one list for every window of the process (the first window that made it
   *  read it; SharedRecentFiles: another window had made it already). */
  bool SharedRecentFiles = false;  // set before RecentFiles is made: declared first
  std::shared_ptr<TQXMRUList> RecentFiles;
  TQXMRUList& MRU;
  TSaving Saving;

private:
  TMainForm& FForm;
};

}  // namespace wexo::app
