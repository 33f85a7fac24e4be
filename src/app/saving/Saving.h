/** @file Saving.h
 *  The File commands that write and close documents: Save, Save As, Save All, Close, Close All
 *  and Reload, with the questions they ask first. The main window lends its tabs through
 *  TSavingWindow and its message boxes and file dialog through TSavingPrompts, so that the
 *  logic runs (and is tested) without the window.
 *
 *  What the store refuses becomes a question: a read-only file (save over it, or choose another
 *  name), characters the encoding cannot hold (with their count and the first one's place), a
 *  document whose load failed part-way. A save that fails keeps the document modified and says
 *  why; closing never drops a modified document without asking. */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/settings/EditCfg.h"
#include "app/window/MainForm.h"
#include "text/linestore/QXMemoStrings.h"

namespace wexo {
class TQXMemo;
class TCustomIniFile;
}  // namespace wexo

namespace wexo::app {

class TQXMRUList;

/** The questions and the file dialog: the window shows them; tests answer them. */
class TSavingPrompts {
public:
  virtual ~TSavingPrompts() = default;
  /** A modal message box; an empty caption leaves the caption of its type. Returns the modal
   *  result (mrCancel when the box is closed). */
  virtual int Prompt(const std::u16string& caption, const std::u16string& text, unsigned buttons,
                     TPromptType type) = 0;
  /** The save dialog proposing `proposed` (it asks before overwriting an existing file); nothing
   *  when cancelled. */
  virtual std::optional<std::string> AskSaveFileName(const std::string& proposed) = 0;

  /** What Save As asks: the name, and the encoding to write it in (nothing: the document's). */
  struct TSaveAsChoice {
    std::string FileName;
    std::optional<int> CodePage;
    bool UseBOM = true;
  };
  /** The save dialog with the encoding offered, the document's own (`codePage`, `useBOM`)
   *  chosen at first; nothing when cancelled. Without a dialog of its own it asks for the name. */
  virtual std::optional<TSaveAsChoice> AskSaveAs(const std::string& proposed, int /*codePage*/, bool useBOM) {
    std::optional<std::string> name = AskSaveFileName(proposed);
    if (!name) return std::nullopt;
    return TSaveAsChoice{std::move(*name), std::nullopt, useBOM};
  }
};

/** What the saving code needs of the window and its tabs. Tabs are numbered from 0 in tab order. */
class TSavingWindow {
public:
  virtual ~TSavingWindow() = default;
  [[nodiscard]] virtual int PageCount() const = 0;
  /** The document editor on a tab (the first enabled one); nullptr for a tab without one. */
  [[nodiscard]] virtual TQXMemo* PageMemo(int index) const = 0;
  /** The active tab, -1 without one. */
  [[nodiscard]] virtual int ActivePage() const = 0;
  virtual void SetActivePage(int index) = 0;
  /** Removes the tab and frees it with its editor. */
  virtual void RemovePage(int index) = 0;
  virtual void SetPageCaption(int index, const std::u16string& caption) = 0;
  virtual void SetWindowCaption(const std::u16string& caption) = 0;

  /** After a document got a new name: the highlighter for a new extension, the editor options
   *  and the status bar. */
  virtual void DocumentRenamed(int /*index*/, bool /*extensionChanged*/) {}
  /** After a reload: status panel 1 (`lineBreakText`) and the encoding panel. */
  virtual void DocumentReloaded(int /*index*/, const std::u16string& /*lineBreakText*/) {}
  /** The per-file memory: one document's state recorded, and the memory written to its file. */
  virtual void RecordFileState(TQXMemo& /*memo*/) {}
  virtual void SaveFileStates() {}
  /** A macro is being recorded (closing a tab then does nothing). */
  [[nodiscard]] virtual bool MacroRecording() const { return false; }
  /** The program is closing: closing the last tab then neither minimises nor closes the window. */
  [[nodiscard]] virtual bool ClosingApplication() const { return false; }
  /** The window refreshes itself for the active tab (after a cancelled Close All). */
  virtual void ActivePageChanged() {}
  /** The last tab is gone and the settings ask for it. */
  virtual void MinimizeWindow() {}
  virtual void CloseWindow() {}
  /** The tab captions show the modified marks anew. */
  virtual void RepaintTabs() {}
};

/** The settings the saving code reads at each use (section, key, default). */
struct TSavingSettings {
  bool Backup = false;           // [Save] Backup
  bool BackupExtension = false;  // [Save] BackupExtension
  std::string BackupFolder;      // [Save] BackupFolderPath when [Save] BackupToFolder
  bool OverwriteReadOnly = false;      // [EditorMisc] OverwriteReadOnly
  bool CheckForEditorConfig = true;    // [EditorMisc] CheckForEditorConfig
  bool MinimizeNoFiles = false;        // [Customize] MinimizeNoFiles
  bool CloseOnNoFiles = false;         // [Customize] CloseOnNoFiles
};
[[nodiscard]] TSavingSettings ReadSavingSettings(const TCustomIniFile* settings);

/** "Named on disk": a document with a file of its own that exists. New documents and clones
 *  are never written in place, even when a file of their display name exists. */
[[nodiscard]] bool NamedOnDisk(const TQXMemo& memo);

class TSaving {
public:
  /** `settings` is read at each use (nullptr: the built-in defaults). */
  TSaving(TSavingWindow& window, TSavingPrompts& prompts, TQXMRUList& mru, const TCustomIniFile* settings);
  ~TSaving();
  TSaving(const TSaving&) = delete;
  TSaving& operator=(const TSaving&) = delete;

  // ---- Saving ------------------------------------------------------------------------------
  /** File > Save: the document (nullptr: the active one) in place, or through Save As when it
   *  has no file or its file is read-only (unless OverwriteReadOnly). */
  bool SaveDocumentAndReport(TQXMemo* memo = nullptr);
  bool SaveDocumentWithBackup(TQXMemo* memo = nullptr);
  bool SaveDocumentInPlace(TQXMemo& memo);
  /** File > Save As: asks for the name (proposing `fileName`, else the document's), writes and
   *  adopts the new name: tab caption, window caption, highlighter and options. */
  bool SaveDocumentFile(const std::string& fileName = {}, TQXMemo* memo = nullptr);
  /** File > Save All: every modified document; one that cannot be written is reported and the
   *  others are still saved. True when all were saved. */
  bool SaveAllDocuments();

  // ---- Asking and closing --------------------------------------------------------------------
  /** Asks whether a modified document is saved first: false to stop (Cancel, or the save did
   *  not happen). */
  bool QuerySaveDocument(TQXMemo* memo = nullptr);
  /** Asks for every modified document (Yes, No, Cancel, No to all, Yes to all). */
  bool QuerySaveAllDocuments();
  /** File > Close: the tab `index` (-1: the active one); true when a tab was removed. */
  bool CloseDocument(int index = -1);
  /** File > Close All: false when cancelled (then no tab is closed). */
  bool CloseAllDocuments(bool bCheckNoFiles);
  /** File > Reload: asks for a modified document (unless `bAskToSave` is false: the caller has
   *  told the user that the edits go), then reads the file again. */
  void ReloadCurrentDocument(bool bAskToSave = true);
  /** After `memo` was read from its file: when an in-place save of that file was interrupted, says
   *  where the file's former content is kept and offers to take it into the document (modified,
   *  so that saving writes it back). Nothing on disk changes here. */
  void OfferKeptCopy(TQXMemo& memo);

  // ---- Action states ---------------------------------------------------------------------------
  [[nodiscard]] bool CanSave() const;
  [[nodiscard]] bool CanSaveAll() const;
  [[nodiscard]] bool HasPages() const;

  // ---- EditorConfig --------------------------------------------------------------------------
  /** The `.editorconfig` properties for `path` handed to the editor (before a load and before a
   *  save); with `beforeSave` the charset and the line breaks are applied to the document too. */
  void ApplyEditorConfig(TQXMemo& memo, const std::string& path, bool beforeSave);
  [[nodiscard]] TEditorConfig& EditorConfig();

private:
  enum class TWriteOutcome { Saved, NotSaved, OtherName };
  /** One write with its questions. */
  TWriteOutcome WriteDocument(TQXMemo& memo, const std::string& path, bool withBackup, bool saveAs);
  /** Save As's second half: the new name adopted. */
  void AdoptName(TQXMemo& memo, const std::string& path, const std::string& oldPath);
  [[nodiscard]] TQXMemo* ActiveMemo() const;
  [[nodiscard]] int PageOf(const TQXMemo* memo) const;
  void ReportSaveFailure(const std::string& reason);
  void AfterLastPageClosed(bool bCheckNoFiles);
  void AddToRecent(const std::string& path);

  TSavingWindow& FWindow;
  TSavingPrompts& FPrompts;
  TQXMRUList& FMRU;
  const TCustomIniFile* FSettings;
  std::unique_ptr<TEditorConfig> FEditorConfig;
};

}  // namespace wexo::app
