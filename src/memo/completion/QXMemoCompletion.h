/** @file QXMemoCompletion.h
 *  Completion as a capability of the editor control: the request that builds and shows the list
 *  (ShowCompletionList), its placement and colours, the three timers, the keys and the mouse of
 *  the open list, what an accepted entry inserts, hiding the list, the commands that open it,
 *  and the words of the document (a pass over the rows of a small document, the worker's index
 *  of a large one).
 *
 *  The editor owns one (a member created with it) and forwards the members the rest of the
 *  program names. Main thread only, except the word index, which the worker builds and hands
 *  over under a lock. */
#pragma once

#include <QPoint>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "memo/completion/CompletionEngine.h"
#include "memo/completion/CompletionTypes.h"
#include "memo/completion/DocumentWords.h"

class QEvent;
class QKeyEvent;

namespace wexo {

class TQXCustomMemo;
class TAutoForm;
class TMemoCompletionHost;
class TBackgroundThread;
class WorkerHalt;

/** How a list key or character reached acceptance. */
enum class TAcceptTrigger : std::uint8_t { Key, Character, Mouse };

class TQXMemoCompletion final : public TAutoCompletionOwner {
public:
  explicit TQXMemoCompletion(TQXCustomMemo& memo);
  ~TQXMemoCompletion() override;
  TQXMemoCompletion(const TQXMemoCompletion&) = delete;
  TQXMemoCompletion& operator=(const TQXMemoCompletion&) = delete;

  // ---- Parts of the editor ---------------------------------------------------------------------
  [[nodiscard]] TAutoCompletion& AutoCompletion() noexcept { return FSettings; }
  [[nodiscard]] TAutoCorrect& AutoCorrect() noexcept { return FAutoCorrect; }
  [[nodiscard]] TCompletionEngine& Engine() noexcept { return *FEngine; }
  [[nodiscard]] TCompletionState& State() noexcept { return FEngine->State(); }
  [[nodiscard]] TElWideStringList& AutoCompleteList() noexcept { return FEngine->Collected(); }
  /** The popup (created on first use). */
  [[nodiscard]] TAutoForm& FormAutoCompletion();
  [[nodiscard]] bool Showing() const noexcept;

  // ---- Requests ---------------------------------------------------------------------------------
  void ShowCompletionList(bool bKeepList);
  void FilterCompletionList(const std::u16string& AText);
  void AutoCompleteTimerTick();
  /** Closes the list; bFocusEditor gives the editor the focus back. */
  void HideAutoCompletion(bool bFocusEditor = true);
  /** Ctrl+Space in the editor: a user-menu request. */
  void CtrlSpaceRequest();
  void acnAutoComplete();
  void acnShowWordComplete();
  /** The list of the host's abbreviation names, favourites and clips at the caret. */
  void acnAutoCompleteEmmet();
  void ShowCompletion(bool bSpace);
  void InsertAutoClassMember(const std::u16string& s);
  std::u16string ShowAutoCompleteDialog(const std::u16string& sEntry, bool bOutput);
  void SetWordCompleteActive(bool Value);
  [[nodiscard]] bool WordCompleteActive() const noexcept { return FWordCompleteActive; }
  void SetFuzzyAutoCompleteSearch(bool Value);
  [[nodiscard]] bool FuzzyAutoCompleteSearch() const noexcept { return FFuzzy; }
  void SetAutoCompleteIncludeEmmet(bool Value) noexcept { FIncludeEmmet = Value; }
  [[nodiscard]] bool AutoCompleteIncludeEmmet() const noexcept { return FIncludeEmmet; }
  [[nodiscard]] int AutoCompletionHeight() const noexcept { return FAutoCompletionHeight; }

  // ---- The editor's keys ------------------------------------------------------------------------
  /** The editor's key event while the popup shows: true when the list took it. */
  bool ListKeyEvent(QKeyEvent* event);
  /** The keys the open list claims before the window's shortcuts see them. */
  [[nodiscard]] bool WantsShortcutKey(const QKeyEvent& event) const;
  /** After the editor typed a character (its key-press handling): starts the completion timer
   *  when the character asks for a list. */
  void AfterCharTyped(char16_t c, bool bHadSelection);

  // ---- The list's handlers ----------------------------------------------------------------------
  /** Returns true when the key was handled (Key 0). */
  bool CompletionListKeyDown(int& Key, Qt::KeyboardModifiers Shift);
  void CompletionListKeyPress(char16_t& Key);
  void CompletionListKeyUp(int Key, Qt::KeyboardModifiers Shift);
  void CompletionListMouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, QPoint at);
  void AttachCompletionHandlers() noexcept { FAttached = true; }
  void DetachCompletionHandlers() noexcept { FAttached = false; }
  void CompletionHintTimerTick();
  void AbbreviationHintTimerTick();

  /** Where the help-insight hint and the abbreviation preview of later units get their text;
   *  empty until they exist. */
  std::function<void(const std::u16string& text, TObject* entry, bool bEmmet, bool bWordInText)> OnItemHint;
  std::function<void(const std::u16string& title, const std::u16string& value, QPoint screenAt)> OnAbbreviationPreview;

  // ---- Document words -----------------------------------------------------------------------------
  /** The document's words for `sub` as completion offers them. */
  void DocumentWords(std::u16string_view sub, std::vector<std::u16string>& words);
  /** The list says its document words are not all there (the index is not built yet). */
  [[nodiscard]] bool WordsIncomplete() const noexcept { return FWordsIncomplete; }
  /** Documents of more characters than this take the worker's index (tests lower it). */
  void SetWordIndexThreshold(long long chars) noexcept { FIndexThreshold = chars; }
  [[nodiscard]] long long WordIndexThreshold() const noexcept { return FIndexThreshold; }
  /** The index the worker handed over, or none. */
  [[nodiscard]] std::shared_ptr<const TDocumentWordIndex> WordIndex() const;
  /** Whether the worker should build an index now (main thread); fills what the build needs. */
  [[nodiscard]] bool WordIndexWanted(std::uint64_t& generation, std::u16string& separators);
  void SetWordIndex(std::shared_ptr<const TDocumentWordIndex> index);
  /** Cheap, any thread: whether asking WordIndexWanted may be worth a call into the window. */
  [[nodiscard]] bool WordIndexMayBeWanted() const noexcept;
  /** A build finished after `took`: the next waits at least a few times as long. */
  void WordIndexBuilt(std::chrono::milliseconds took);
  /** What changes with every change of the document's text (main thread). */
  [[nodiscard]] std::uint64_t DocumentGeneration() const;

  /** The editor is closing: timers and the popup stop. */
  void Closing();
  /** The theme colours of the popup (ThemeDark, ThemeFace). */
  void ThemeChanged();

  // TAutoCompletionOwner
  void CompletionColorChanged() override;
  void CompletionDelayChanged() override;
  void CompletionFontChanged() override;

private:
  friend class TMemoCompletionHost;
  bool Accept(TAcceptTrigger trigger, Qt::KeyboardModifiers shift, int& key);
  /** The user-menu list, or with bAbbreviations the abbreviation list, opened by a command. */
  void OpenByCommand(bool bAbbreviations);
  void PlacePopup();
  void ApplyColors();
  void SizePopup(bool bLimitWidth);
  void TypeIntoEditor(char16_t c);
  void InsertExpansion(const std::u16string& value, bool bMultiCursorTabs);
  void InsertSnippet(const std::u16string& snippet);
  void HandToEditor(char16_t c);
  [[nodiscard]] std::u16string LeftTokenForFilter(bool bWithAllow) const;
  void RefilterFromCaret();
  void StartItemHint();
  void RestartAbbreviationPreview();
  void ParameterHintRefresh() {}
  [[nodiscard]] TMemoWords Words() const;
  [[nodiscard]] bool Writable() const;
  void WantWordIndex() noexcept;

  TQXCustomMemo& FMemo;
  TAutoCompletion FSettings;
  TAutoCorrect FAutoCorrect;
  std::unique_ptr<TMemoCompletionHost> FHost;
  std::unique_ptr<TCompletionEngine> FEngine;
  TAutoForm* FForm = nullptr;  // a child of the editor
  bool FAttached = false;
  bool FWordCompleteActive = false;
  bool FFuzzy = false;
  bool FIncludeEmmet = false;
  bool FWordsIncomplete = false;
  bool FOpenedByWordBranch = false;
  int FAutoCompletionHeight = 220;
  long long FIndexThreshold = 1 << 20;
  std::u16string FSelectionAtKeyDown;

  mutable std::mutex FIndexLock;
  std::shared_ptr<const TDocumentWordIndex> FIndex;  // guarded by FIndexLock
  bool FIndexWanted = false;
  std::atomic<bool> FIndexWantedFlag{false};
  std::atomic<std::int64_t> FNextIndexCheck{0};  // steady-clock milliseconds
  std::chrono::steady_clock::time_point FLastIndexBuilt{};
  std::chrono::milliseconds FLastIndexTook{0};
};

}  // namespace wexo
