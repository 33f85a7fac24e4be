/** @file MainForm.h
 *  The main window: created at start, registered in the instance block at its first show, left
 *  again when it closes; it receives the command lines later starts hand over. */
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QColor>
#include <QRect>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/opening/FileType.h"
#include "app/search/engine/SearchOptions.h"
#include "app/window/TabColorRules.h"
#include "memo/find/QXFindOptions.h"
#include "platform/WindowMessage.h"

class QAction;
class QActionGroup;
class QModelIndex;
class QMenu;
class QSplitter;
class QTimer;
class QTabWidget;
class QToolBar;

namespace wexo {
class TMemIniFileW;
class TQXIniFile;
class TQXMemo;
class TQXCustomMemo;
class TQXSyntax;
class TNHunspell;
class TElWideStrings;
enum class TSysTextType : std::uint8_t;
}

namespace wexo::platform::qt {
class WindowMessageServer;
}

namespace wexo::emmet {
class TEmmet;
class TAbbreviationClips;
}

namespace wexo::search {
struct TSearchHit;
struct TReplacedPlace;
class TResultLineSource;
struct TSearchOutcome;
struct TWindowSearch;
class TSearchResultHeader;
class TSearchResultsView;
struct TWindowSearchDeleter {
  void operator()(TWindowSearch* search) const noexcept;
};
}  // namespace wexo::search

namespace wexo::app {

// ---- Menus (MainMenus.h, Actions.h) ----
class TActions;
class TSortForm;
class TOptionDialog;
class TEmmetAbbreviationForm;
class TQXPrinter;
struct TPrintRequest;
class TMainMenus;
class TOpenSaveDialog;
class TMainFormSaving;
class TSaving;
class TQXMRUList;
class TRegexService;
class TStatusBar;
class TExternalChangeCheck;
class TSessionRecovery;
struct TRecoveryDocument;

/** The modal results of the window's questions. */
enum TModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7, mrNoToAll = 13, mrYesToAll = 14 };
/** Buttons a question offers. */
enum TPromptButton : unsigned {
  pbOk = 1,
  pbYes = 2,
  pbNo = 4,
  pbCancel = 8,
  pbNoToAll = 16,
  pbYesToAll = 32,
};
enum class TPromptType { Information, Confirmation, Warning, Error };

/** Whether a detection's candidates ("name|percent#confidence", best first) leave no doubt: the
 *  first has a confidence of 75 or more, the second none, and the first covers more than half. */
[[nodiscard]] bool DetectionIsCertain(const TElWideStrings& candidates);
/** Whether a link clicked in a document is opened without asking: web and mail links only (http,
 *  https, mailto); any other scheme is opened only after the user agreed. */
[[nodiscard]] bool IsSafeLinkToOpen(const QString& link);

class TFindPanel;

class TMainForm : public QMainWindow {
  Q_OBJECT

public:
  explicit TMainForm(QWidget* parent = nullptr);
  ~TMainForm() override;

  /** This window's own id: other processes reach it by this id. */
  [[nodiscard]] platform::WindowId Handle() const noexcept { return FHandle; }

  /** The copy-data message: 1001 appends a command line, 1009 pastes into the active editor; the
   *  answer is 2001 for every identifier, and 0 for data that is not well-formed text. */
  std::uint64_t WMCopyData(const platform::CopyDataStruct& data);

  QTimer* ParamsTimer = nullptr;  // 500 ms, one-shot: processes the pending command line

  // Window state other parts read and write.
  bool FApplicationStarted = false;
  bool FClosingApplication = false;
  bool FIsExternalForm = false;
  platform::WindowId FWndHandle = 0;  // the handle registered in the instance block
  QString FParamStrings;              // the pending command line: arguments, each followed by "|"
  bool FOpenInNewWindow = false;
  int FLine = 0;
  QStringList FParamList;

  // ---- Menus, editor command actions, language and editor options (MainMenus.cpp, MemoOptions.cpp)
  /** Builds the action list, the main menu and the editor context menu on this window and loads
   *  the language; the active editor comes from `activeMemo` (the window's FMemo when not given). */
  void CreateMenus(std::function<TQXMemo*()> activeMemo = {});
  [[nodiscard]] TMainMenus* MainMenus() const noexcept { return FMainMenus; }
  [[nodiscard]] TActions* ActionList() const noexcept { return FActionList; }
  /** An editor is active and takes text commands (not binary, hex view or synchronised edit). */
  [[nodiscard]] bool IsTextMemoActive() const;
  /** Loads the language the settings name and translates the window's texts. */
  void LoadLanguage();
  /** Applies every editor option of the settings to `editor` (null does nothing). */
  void ApplyEditorOptions(TQXMemo* editor);
  void ApplyFontAndTabs(TQXMemo* editor, bool bAltFont);
  TMainMenus* FMainMenus = nullptr;
  TActions* FActionList = nullptr;
  // ---- End of menus
  // ==== Window: life cycle, documents, opener, status bar, editor hooks ==========================
  // Timers of the window (ParamsTimer above): each handler stops its own timer first.
  QTimer* CrashOpenTimer = nullptr;                 // 500 ms: session recovery
  QTimer* LastOpenTimer = nullptr;                  // 500 ms: reopening the last files
  QTimer* TempSaveTimer = nullptr;                  // 10 s, always on: idle-time recovery saves
  QTimer* FileStatusTimer = nullptr;                // 5 s after an open: the list of open files
  QTimer* TimerExternal = nullptr;                  // 400 ms: the external-change check
  TExternalChangeCheck* FExternalChanges = nullptr;  // what other programs did to the files (filecheck/)
  QTimer* ReplaceResultInStatusbarTimer = nullptr;  // 5 s
  QTimer* FollowTailTimer = nullptr;                // 2 s while an editor follows a log
  QTimer* StateRefreshTimer = nullptr;              // 250 ms: tab markers and the state panel

  QTabWidget* PageControl1 = nullptr;
  TStatusBar* StatusBar = nullptr;

  TQXMemo* FMemo = nullptr;        // the active tab's editor
  TQXMemo* FActiveMemo = nullptr;  // the editor most recently created or entered
  bool FCrashOpen = false;
  bool FClosingTab = false;
  bool FIsCreatingNewDocument = false;
  bool FOverwriteMode = false;
  bool FMaximized = false;
  bool FHasReadSearchOptions = false;
  bool FMacroRecording = false;
  bool FStopMacroRecording = false;
  int FNewCount = 0;
  int FKeyboardCodePage = 0;
  TOpenAs FOpenAs = TOpenAs::oaNone;
  QString FDefaultTextExtension = QStringLiteral(".txt");
  QString FReplaceResultString;
  std::unique_ptr<TOpenSaveDialog> FOpenSaveDialog;
  std::unique_ptr<TRegexService> FPerlMemoRegEx;  // lent to the editors' main-thread scanning
  bool FSearchCaseSensitive = false;              // the search options' case switch

  /** The placement the window takes at its first show, from [Window] (logical pixels). */
  [[nodiscard]] QRect RestoreWindowPlacement() const;
  /** Writes the window's normal position and size to [Window]. */
  void StoreWindowPlacement();

  /** A question with the language table's texts; the caption empty gives the type's own. */
  int Prompt(const QString& text, const QString& caption, unsigned buttons, TPromptType type);
  /** Tests answer the questions through this instead of a modal dialog. */
  static inline std::function<int(const QString& text, const QString& caption, unsigned buttons)> PromptHandler;
  /** The kind of the last question asked (what its box shows as its icon). */
  static inline TPromptType LastPromptType = TPromptType::Information;

  // Documents and tabs.
  TQXMemo* CreateDocumentTab(const QString& FileName, int CodePage, bool bUseBOM, bool bNewAtStartup, bool bBinary,
                             bool bClone, TQXCustomMemo* SourceMemo, int LineBreakType, bool bASCII);
  void emfNewClick();
  [[nodiscard]] TQXMemo* GetMemoControl(int tabIndex) const;
  [[nodiscard]] static bool IsValidMemo(const QWidget* control);
  [[nodiscard]] int GetPageCount() const;
  [[nodiscard]] QWidget* GetTabSheetControl(int nPage, int nControl) const;
  [[nodiscard]] int GetTabSheetControlCount(int APage) const;
  [[nodiscard]] int FindDocMemo(const QString& s) const;
  bool IsFileOpen(const QString& FileName, int& nPage) const;
  [[nodiscard]] bool IsBinaryOrHexView(bool bIncludeHexView) const;
  void SetActiveMemoActive(bool Value);
  void SetMonitorLogFileMode(bool Value, TQXMemo* memo);
  /** The tab control's update bracket: while inside, GetMemoControl answers nil. */
  void BeginPageUpdate();
  void EndPageUpdate();
  [[nodiscard]] bool PageUpdating() const noexcept { return FPageUpdateCount > 0; }
  void PageControl1Change();
  bool PageControl1Changing();
  void ResetWindowCaption();
  [[nodiscard]] QString TabHintText(int tabIndex) const;
  /** Activates the next tab (or the previous one), going round at the ends. */
  void SelectNextDocumentTab(bool forward);
  /** Ticks the Format > Encoding item of a code page with or without byte-order mark (the
   *  encoding display's menu part; tab activation and new documents call it). */
  void TickEncodingMenu(int codePage, bool bom);
  /** Ticks the Format > Line breaks item of a line-break kind (tab activation). */
  void TickLineBreakMenu(TSysTextType type);
  /** The document-type text of panel 1 for an editor (without line-break text). */
  [[nodiscard]] QString DocumentTypeText(const TQXMemo& memo) const;
  /** The state marker of a tab: log followed, read-only, modified, or modified and saved. */
  [[nodiscard]] QColor TabMarkerColour(const TQXMemo& memo) const;
  /** A file's tab colours by the [TabColors] rules; the inactive tabs' colour where the rules are
   *  off or none matches. */
  [[nodiscard]] TTabColors GetTabColors(const QString& extension, const QString& path) const;
  /** The colours a tab is painted in over the style's own look: those of its rule, except on the
   *  active tab (the active colours) unless the rule overrides them; none for any other tab. */
  [[nodiscard]] std::optional<TTabColors> DocumentTabFill(int tabIndex) const;
  /** Tab markers and the document-state panel, refreshed while the window is idle. */
  void RefreshDocumentStates();
  /** Closes a tab without asking (the saving side asks first). */
  void RemoveDocumentTab(int tabIndex);

  // Opening.
  bool OpenDocument(const QString& FileName, int CodePage, bool bUseDialogReadOnly, bool bReadOnly, bool bReload,
                    bool bNoRecent, const QString& DocumentPath, bool bCreateIfMissing);
  bool OpenFileWithErrorPrompt(const QString& FileName, int CodePage, bool bReadOnly, bool bReload, bool bHex,
                               bool bBinary, bool bMonitor);
  void emfOpenClick();
  void OpenStartFiles();
  void ProcessCommandLine(bool bNewWindow);
  /** The encoding panel and menu of the active document. */
  void UpdateEncodingStatus();
  [[nodiscard]] bool Loading() const noexcept { return FLoadDepth > 0; }
  /** Stops the load of the tab at `tabIndex` (-1: the current tab); the opener then removes the
   *  tab. False when that tab is not loading. */
  bool CancelLoadOf(int tabIndex);
  /** Opens the bytes a later start read from a pipe as a new document named `name`. */
  bool OpenPipeBytes(const QString& name, std::string bytes);

  // Status bar and read-only state.
  void UpdateCaretStatus();
  void UpdateModeStatus();
  void UpdateDocumentStateStatus(bool bModified, bool bReadOnly);
  void SetDocumentReadOnly(bool Value, TQXMemo* memo);
  void StatusBarClick(int panel);
  void InsertModeActionExecute();
  void ColumnModeActionExecute();
  /** Edit > Read only: switches the active document's read-only state. */
  void ReadOnlyActionExecute();
  /** Enabled for a text document; checked while the active document is read-only. */
  [[nodiscard]] bool ReadOnlyActionUpdate(bool& checked) const;
  /** Gives Edit > Read only its command (the window's creation calls it). */
  void BindStatusActions();
  /** View > Annotation bar: its command, and the bar of one editor as the setting says. */
  void BindAnnotationBarAction();
  /** View > Hexadecimal view (MainFormHexView.cpp): a text file is reopened as bytes and back. */
  void BindHexViewAction();
  void ToggleHexViewActionExecute() { ToggleHexView(false); }
  /** bFromUndo: undo or redo crossed the start or end of a hex-editing phase. */
  void ToggleHexView(bool bFromUndo);
  void InsertFileActionExecute();
  /** A hex menu item: the [Hex General] setting `key` of the active document's kind := value,
   *  applied to every open document of that kind. */
  void HexLayoutItemClick(std::u16string_view key, int value);
  /** View > Word wrap: switches the active document's word wrap; writes no setting. */
  void BindWordwrapAction();
  void WordwrapModeActionExecute();
  /** The share of an editor's long wrap pass (and of a large undo or redo run in steps) goes to
   *  the status line as a load's does. */
  void HookWrapProgress(TQXMemo* memo);
  void WrapProgress(TQXMemo* memo, int percent);
  /** "<verb> "<file>": <percent>%" in the document type's panel; at 100 the caption comes back. */
  void PassProgress(TQXMemo* memo, const QString& verb, int percent);
  void ShowAnnotationBarActionExecute();
  void ApplyAnnotationBar(TQXMemo* memo, bool bShow);
  /** File > Reopen shows the recent files; choosing one opens it. */
  void BindRecentFilesMenu();
  void RecentFileClick(const QString& path);

  // Editor hooks.
  void HookEditorEvents(TQXMemo* memo);
  /** Files dropped on an editor or on the tab bar open as documents (MainFormDrops.cpp); null
   *  sets up the tab bar alone. */
  void HookDropEvents(TQXMemo* memo);
  void HookHexEditChange(TQXMemo* memo);
  void OpenDroppedFiles(const std::vector<std::u16string>& files);
  /** The completion list's host entries, their order and its images (MainFormCompletion.cpp). */
  void HookCompletionEvents(TQXMemo* memo);
  /** The regular-expression object of one editor's background worker (made when it is hooked). */
  [[nodiscard]] TRegexService* ThreadRegex(const TQXCustomMemo* memo) const;

  // Seams other areas fill: menus and actions, the editor options, highlighter choice,
  // per-file memory and session recovery.
  /** Closes every document, asking to save the modified ones; false when the user cancelled. */
  bool CloseAllDocuments();
  /** Closes the active tab as the Close command does (asking to save a modified document). */
  void CloseActiveDocument();
  // SAVING BLOCK: Save, Save As, Save All, Close, Close All, Reload and the recent files
  // (SavingMainForm.cpp).
  /** The File commands that write and close documents, over this window's tabs. */
  [[nodiscard]] TSaving& Saving();
  /** The recent-files list (the opener adds what it opens). */
  [[nodiscard]] TQXMRUList& MRU();
  /** The first show's part: Data/MRU.txt read, created when missing. */
  void LoadRecentFiles();
  /** Gives the File menu's actions their commands and their usual keys. */
  void BindFileActions();
  std::shared_ptr<TMainFormSaving> FSaving;
  // END OF SAVING BLOCK
  // HIGHLIGHTERS BLOCK: each document's highlighter, the Syntax and File > New menus and the
  // offer to activate an installed highlighter (highlighters/MainFormHighlighters.cpp).
  /** Picks and applies the highlighter of a document's extension (a highlighter chosen by hand
   *  stays); returns the document-type caption: the extension's highlighter or "Text file". */
  QString ChooseHighlighterByExtension(TQXMemo* memo, const QString& extension, bool updateMenu = true);
  /** Loads the highlighter [FileExt] names for the extension ("" gives [EditorMisc]
   *  BlankHighlighter, a makefile ".makefile"); `configured` receives that name. */
  QString LoadHighlighterForExtension(TQXMemo& memo, const QString& extension, QString* configured);
  /** Loads the named highlighter into the editor with its worker halted; a definition that cannot
   *  be loaded gives a message and leaves the document plain. Returns the name. */
  QString LoadSyntaxFile(TQXMemo& memo, const QString& name);
  /** Tells the user once which parts of the definition at path were switched off. */
  void ReportSyntaxWarnings(const QString& path, const std::vector<std::u16string>& warnings);
  /** Applies the highlighter of a Syntax-menu item (null: of FSyntaxCaption) to one editor. */
  void ApplyHighlighter(QAction* item, TQXMemo* memo);
  /** A Syntax-menu item was chosen: its highlighter goes to the active document for good. */
  void SyntaxMenuItemClick(QAction* item);
  /** The highlighter name of a caption of the menus ("Text" and "Terminal" for the two modes). */
  [[nodiscard]] QString SyntaxFromCaption(const QString& caption) const;
  /** The Syntax-menu item of a highlighter name, ignoring case; null when there is none. */
  [[nodiscard]] QAction* FindSyntaxMenuItem(const QString& name) const;
  /** The caption of a highlighter: the list file's Name, else the name. */
  [[nodiscard]] QString HighlighterCaption(const QString& name) const;
  void FillSyntaxMenu();
  /** Fills an empty File > New submenu with the document kinds and the active highlighters. */
  void FillNewFileMenu(QMenu* target);
  void NewMenuItemClick(const QString& extension, bool binary);
  /** Once per tab: offers to activate the installed highlighter the document's extension calls for. */
  void OfferHighlighterForExtension(QWidget* tabSheet, TQXMemo* memo);
  /** The gutter and right-margin options of the editor's highlighter (its " Gutter" section). */
  void ApplyGutterSettings(TQXMemo* memo);
  /** Ticks the Syntax-menu item of the editor's highlighter. */
  void CheckSyntaxMenuItem(const TQXMemo* memo);
  /** Panel 1 after the active document's highlighter changed. */
  void UpdateHighlighterStatus();
  /** The highlighters dialog, modal; the Syntax and New menus are rebuilt after it closes and open
   *  documents take the highlighters the settings now give them. */
  void ShowHighlightersDialog();
  /** Every open document's highlighter chosen again from the settings (kept when chosen by hand
   *  and still active). */
  void ReapplyHighlighters();
  QString FSyntaxCaption;                  // the caption of the highlighter last applied or chosen
  std::unique_ptr<TQXSyntax> FSyntax;      // the loader all editors share
  std::unique_ptr<TMemIniFileW> FSyntaxIni;  // Syntax/_list.ver: installed highlighters
  QActionGroup* FSyntaxGroup = nullptr;
  // END OF HIGHLIGHTERS BLOCK

  // THEMES BLOCK: the active colour theme in every editor, the Environment > Themes and Editor
  // colors menus, and the user-interface style and tab colours a theme names (themes/).
  /** Colours of an editor without a highlighter, then its gutter options and fonts; null is the
   *  active editor (nothing when there is none). */
  void ApplyColorTheme(TQXMemo* memo);
  /** Colours of a highlighted editor and of its embedded languages; an editor without a style set
   *  gets ApplyColorTheme. `syntaxKey` names the highlighter's settings section. */
  void ApplyHighlighterColors(const QString& syntaxKey, const QString& highlighterName, TQXMemo* memo);
  /** Every open editor re-coloured from the active theme and profile (no definition is loaded
   *  again); the visible ones repaint. */
  void ApplyThemeToAllEditors();
  /** Rebuilds the theme items of Environment > Themes; with bUpdate the active theme is applied. */
  void SetThemesMenu(bool bUpdate);
  /** A theme item: its user-interface style, tab colours and editor colours at once. */
  void ThemeMenuItemClick(QAction* item);
  /** Rebuilds Editor colors for the active theme: its default profile and numbered profiles. */
  void FillColorSchemeMenu();
  /** A profile item: it becomes the active profile and every editor is re-coloured. */
  void ColorSchemeMenuSelect(QAction* item);
  /** Opening Environment > Themes ticks the active theme. */
  void emiThemesClick();
  /** Opening Editor colors ticks the active profile. */
  void mColorSchemesSubMenuPopup();
  /** The document tabs in the active theme's tab colours. */
  void ApplyTabColors();
  /** Themes > Customize...: the theme manager, modal; `page` opens it on that page (-1: the
   *  page it was left on). */
  void emvCustomizeClick(int page = -1);
  /** Editor colors > Customize...: the theme manager on its editor-colours page. */
  void EditorColorsCustomizeClick() { emvCustomizeClick(1); }
  QActionGroup* FThemeGroup = nullptr;
  QActionGroup* FColorSchemeGroup = nullptr;
  // END OF THEMES BLOCK
  // SEARCH BLOCK: find all, count, replace all and find in files on the search thread, one
  // search at a time (window/MainFormSearch.cpp).
  void FindAll(bool bFromCursor, bool bSelection, bool bCount);
  void ReplaceAll(bool bFromCursor, const QString& AFindText, const QString& AReplaceText);
  void FindInFiles(bool bOpenFiles, bool bSubFolders);
  /** Starts the search FAdvSearchOpt describes, after stopping the one still running. */
  void StartSearchThread();
  /** Asks the running search to stop; its summary then shows what it found. */
  void CancelSearch();
  [[nodiscard]] bool SearchRunning() const;
  void AddSearchItem(const search::TSearchHit& hit);
  /** Replaced items of one document by their places: the results read their lines from `lines`
   *  when they show them. */
  void AddReplacedItems(const std::u16string& file, const std::shared_ptr<const search::TResultLineSource>& lines,
                        std::span<const search::TReplacedPlace> items);
  /** The results' node of `file`, started when the file has none yet. */
  void StartResultFile(const std::u16string& file);
  void SetSearchCount(int n);
  void AdvSearchThreadsDone(const search::TSearchOutcome& outcome);
  void ReplaceResultInStatusbarTimerTimer();
  /** The search state: the thread, the results, the last count. */
  [[nodiscard]] search::TWindowSearch& Search();
  search::TAdvSearchOptions FAdvSearchOpt;
  QString FFindText;
  QString FReplaceText;
  int FSearchCount = 0;
  int FSearchTotal = 0;
  int FSearchFileNr = 0;
  int FSearchFileTotal = 0;
  int FReplacementCount = 1;
  // END OF SEARCH BLOCK

  // The search panel below the document tabs: the find and replace rows on top, the results
  // header and tree below them (window/MainForm.cpp makes the container).
  QSplitter* Splitter1 = nullptr;     // between PageControl1 and SearchPanel
  QWidget* SearchPanel = nullptr;     // hidden at start
  QWidget* FindRowsHost = nullptr;    // the find panel's rows go here
  QWidget* ResultsHost = nullptr;     // the results header and tree go here
  /** Gives the search panel this height (the tabs take the rest). */
  void SetSearchPanelHeight(int height);

  // FIND BLOCK: find next and previous, the single replace and the replace prompt in the active
  // document (window/MainFormFind.cpp).
  bool FindNext(bool bUp, const QString& AFindText);
  /** 1 found, 0 not found or nothing to do, -1 the regular expression is not valid. */
  int FindNextInMemo(bool bUp, bool bMessage, bool bSetOptionsIfNew, bool bHaltAtEOF);
  /** 0 replaced or nothing to do, -1 the replacement failed, -2 the document is read-only. */
  int ReplaceInMemo(bool bText);
  bool ReplaceNext(bool bUp, const QString& AFindText);
  void ApplySearchOptions(bool bUp);
  void ShowReplaceToolWindow();
  void CloseReplaceToolWindow();
  TQXFindOptions FFindOptions;
  bool FFindNew = true;
  QPointer<QWidget> FReplaceToolWindow;
  /** The expression and the kept document text of find next (window/MainFormFind.cpp). */
  struct TFindState;
  std::shared_ptr<TFindState> FFindState;
  [[nodiscard]] TFindState& FindState();
  /** One search from the caret (or inside a range of rows) in the active editor: 1, 0, -1. */
  int FindOnceInMemo(TQXMemo& memo, bool bUp, bool bRange, int sx, int sy, int ex, int ey);
  int RegexFindInMemo(TQXMemo& memo, bool bUp);
  /** A message of the single replace in the status bar, for five seconds. */
  void ShowFindStatus(const QString& text);
  // END OF FIND BLOCK


  // FIND PANEL BLOCK: the find and replace rows, their histories and settings, and the modal
  // find dialog (window/MainFormFindPanel.cpp).
  /** Gives Search > Find, Replace, Find next and Find previous their commands. */
  void BindFindPanelActions();
  void ShowSearchPanel(bool bReplace);
  void ShowSearchDialog(bool bReplace);
  void SetFindText(const QString& AFindText);
  void TakeFindPanelTexts();
  void StoreFindPanelOptions();
  void SetSearchHexMode(int mode);
  /** The shut-down's part: the panel's histories and toggles to [Find]. */
  void StoreFindPanelState();
  int FHexViewMode = 0;
  /** The find and replace rows in FindRowsHost. */
  TFindPanel* FFindPanel = nullptr;
  // END OF FIND PANEL BLOCK


  // RESULTS BLOCK: the results header and tree, the count dialog, the find-in-files dialog and
  // opening a hit (window/MainFormResults.cpp).
  /** Gives Find in files and Show search results their commands. */
  void BindResultsActions();
  void ShowSearchResults(bool bShow);
  void emsShowSearchResultClick();
  void ShowFindInFilesDialog();
  /** The count dialog for the count that just ended. */
  void ShowSearchCount();
  /** A listed search has ended: its first node opens. */
  void SearchResultsEnded();
  /** Activates or opens the item's document and selects its hit (a file node: its first hit). */
  void OpenSearchResult(const QModelIndex& item);
  void FindInFilesActionExecute();
  /** The results panel and its header are shown. */
  [[nodiscard]] bool SearchResultsVisible() const;
  void Splitter1PositionChanged();
  search::TSearchResultHeader* SearchResultHeader = nullptr;
  search::TSearchResultsView* ExtSearchView = nullptr;
  // END OF RESULTS BLOCK


  // OCCURRENCES BLOCK: next and previous occurrence, the highlight commands, quick find and the
  // incremental find bar's status text (window/MainFormOccurrences.cpp).
  /** Gives the occurrence, highlight and quick-find actions their commands. */
  void BindOccurrenceActions();
  /** The next (previous) occurrence of the word or selection at the caret, asking whether to go
   *  on from the other end of the document when there is none. */
  void NextOccurenceActionExecute();
  void PreviousOccurenceActionExecute();
  /** Opens the active editor's find bar with the word at its caret. */
  void QuickFindActionExecute();
  /** The find bar's text in the status bar while it searches; cleared when it ends. */
  void MemoIncrementalChange(TQXCustomMemo* Sender, const std::u16string& SearchString, bool Active);
  // END OF OCCURRENCES BLOCK

  // TOOLS BLOCK: word count, go to, About, the tab-characters warning and the encoding question
  // after an unsure detection (tools/MainFormTools.cpp).
  /** Gives Word count, Go to (Ctrl+G) and Help > About their commands. */
  void BindToolActions();
  void WordCountActionExecute();
  void GotoActionExecute();
  void emhAboutClick();
  /** The warning after an open in which the editor replaced tab characters. */
  void ShowTabCharsWarning(const TQXMemo& memo);
  /** The line store's detection event: an unsure detection asks the user for the encoding. */
  void LinesDetectCP(std::uint32_t& codePage, const TElWideStrings& candidates, const std::string& fileName);
  // END OF TOOLS BLOCK
  // COLOURS BLOCK: the colour-name answers to the editors and the web colour dialog command
  // (window/MainFormColors.cpp).
  void BindColorActions();
  void HookColorEvents(TQXMemo* memo);
  /** The web colour dialog for the literal at the caret (bFromCaret) with its output written into
   *  the editor or the clipboard (bInsert); the output text after OK, else empty. */
  QString ShowWebColorDialog(bool bFromCaret, bool bInsert);
  // END OF COLOURS BLOCK
  // MACROS BLOCK: quick macro recording and playback, the evaluate commands, help, links, the
  // terminal, the folder picker and the spelling re-check (tools/MainFormMacros.cpp,
  // tools/MainFormEvaluate.cpp).
  void BindMacroActions();
  void MacroQuickRecActionExecute();
  void MacroStopActionExecute();
  /** Plays the active editor's macro (loading the current macro when it holds none) `times`
   *  times, or with toEnd until the caret reaches the document's end; false when the last find
   *  step found nothing or the macro could not be played. */
  bool MacroPlayer(int times = 1, bool toEnd = false);
  /** Asks how many times to play (0: to the end of the document), then plays. */
  void MacroPlayTimesActionExecute();
  /** Loads the named macro into the active editor and plays it. */
  bool MacroPlay(const QString& name, int shortcut = 0);
  /** Plays the macro whose list entry carries the shortcut; false when none does. */
  bool MacroPlayFromShortcut(int shortcut);
  void MacroReload();
  void SetMacroRecording(bool Value);
  /** Asks whether to stop the recording; Yes saves it and stops. */
  void SetStopMacroRecording();
  void UpdateMacroListEntry();
  /** While recording, the tabs stay on the recording editor: true when a change was undone. */
  bool KeepMacroTab();
  [[nodiscard]] bool MacroRecording() const noexcept { return FMacroRecording; }
  [[nodiscard]] const QString& MacroName() const noexcept { return FMacroName; }
  QString FMacroName;
  int FMacroShortcut = 0;
  QPointer<TQXMemo> FMacroMemo;  // the editor that records
  class TMacroHost;
  std::shared_ptr<TMacroHost> FMacroHost;

  void EvaluateActionExecute();
  void EvaluateAndPasteActionExecute();
  void EvaluateAndReplaceActionExecute();
  /** The selected expression's result after it (bPasteAfter) or in its place; errors in a box. */
  void EvaluateSelection(bool bPasteAfter);
  /** Asks the user for an identifier's value ("name = ?"); false when there is no number. */
  bool EvaluatorGetValue(std::u16string_view identifier, double& value);
  /** Tests answer the identifier questions through this instead of the input box. */
  static inline std::function<bool(const QString& prompt, QString& answer)> EvaluatorAskHandler;

  /** Opens the help address, with "?context=" and the context when it is above 0. */
  void ShowHelp(int context);
  /** Opens a web address; a failure is told to the user. Tests watch through OpenUrlHandler. */
  bool OpenWebAddress(const QString& address);
  static inline std::function<bool(const QString& address)> OpenUrlHandler;
  /** Starts the terminal in the document's folder; the program's own folder stays. */
  void OpenCmdPromptActionExecute();
  static inline std::function<bool(const QString& program, const QString& folder)> StartTerminalHandler;
  /** The folder picker of the options and find-in-files dialogs; true with szDir set on OK. */
  bool SelectFolder(QString& szDir);
  /** Every editor checks its spelling again with the current dictionary. */
  void RecheckSpellingInAllEditors();
  // END OF MACROS BLOCK
  // SORT BLOCK: the sort dialog behind Format > Sort, kept for the whole session so that its
  // settings last (tools/MainFormSort.cpp).
  /** Gives Sort its command: the modeless sort dialog. */
  void BindSortActions();
  void SortActionExecute();
  /** The dialog's settings to the active editor's multi-key sort. */
  void AdvancedSort();
  /** The sort dialog, made on first use. */
  [[nodiscard]] TSortForm* SortForm() const noexcept { return FSortForm; }
  TSortForm* FSortForm = nullptr;
  // END OF SORT BLOCK
  // OPTIONS BLOCK: the options dialog behind Environment > Options (options/MainFormOptions.cpp).
  void BindOptionsCommands();
  void emiOptionsClick();
  /** The dialog, made on first use and kept for the run. */
  TOptionDialog& OptionsDialog();
  /** After OK or Apply: the settings go to the window and every open editor. */
  void OptionsApplied(bool bUpdateSyntax, bool bUpdateFolding);
  TOptionDialog* FOptions = nullptr;  // a child of the window
  int FLastOptionPage = -1;           // the page shown when the dialog last closed
  // END OF OPTIONS BLOCK
  // ABBREVIATIONS BLOCK: the abbreviation engine, the clip file and the Format > Abbreviations
  // commands with their dialog (tools/MainFormEmmet.cpp).
  void BindEmmetActions();
  /** The Emmet syntax of the editor's caret ("html", "css", ...), empty when it has none. */
  [[nodiscard]] std::u16string GetEmmetSyntax(TQXMemo& memo);
  /** The document's syntax type as the status bar shows it, without the line-break part. */
  [[nodiscard]] std::u16string GetStatusSyntaxType(const TQXMemo& memo) const;
  /** The expansion of `abbreviation` at the caret of `memo`, wrapping `selection`; empty when none. */
  std::u16string ExpandEmmet(std::u16string_view abbreviation, TQXMemo& memo, std::u16string& section,
                             bool& bMultiCursorTabs, std::u16string_view selection);
  /** The clip named `abbreviation` for the syntax at the caret, its variables resolved ("@csel":
   *  the selection, or nothing without bUseSelection: when the selection is the abbreviation). */
  std::u16string GetClipExpansion(std::u16string_view abbreviation, int& tabCount, TQXMemo& memo, std::u16string& section,
                                  bool bUseSelection = true);
  /** Preview of an abbreviation; sTitle "#" on entry returns a clip's tab count instead. */
  std::u16string AbbreviationPreview(std::u16string_view sAbbrev, bool bIncludeSelection, std::u16string& sTitle,
                                     bool bEmmetSnippet, bool& bMultiCursorTabs);
  /** The abbreviation before the caret of the active editor expanded as a clip or by the engine. */
  void ExpandAbbreviationAtCursor(bool& bExpanded);
  /** The completion entries of the list "#emmet#": favourites, Emmet names (abbreviations then
   *  snippets) and the clips of the active highlighter, each with the image number it shows. */
  struct TAbbreviationEntry {
    std::u16string Text;
    int Image = 0;
    bool IsEmmet = false;
  };
  void GetAbbrevFavorites(std::vector<TAbbreviationEntry>& list) const;
  void GetEmmetNames(TQXMemo& memo, std::vector<TAbbreviationEntry>& list);
  void GetAbbreviationClips(std::vector<TAbbreviationEntry>& list);
  /** The three kinds of entries above into an editor's completion list, each with its image. */
  void AddAbbreviationEntries(TQXMemo* memo, TElWideStrings& list);
  /** The abbreviation dialog, made on first use. */
  [[nodiscard]] TEmmetAbbreviationForm* AbbreviationForm() const noexcept { return FAbbrevInputForm; }
  /** Shows the abbreviation dialog at the active editor; true after OK. */
  bool AskAbbreviation();
  void ExpandAbbreviationActionExecute();
  void WrapWithAbbreviationActionExecute();
  void DisplayAbbrevHintActionExecute();
  /** The engine, the options file and the clip file, made on first use. */
  emmet::TEmmet& Emmet();
  emmet::TAbbreviationClips& AbbreviationClips();
  std::unique_ptr<emmet::TEmmet> FEmmet;
  std::unique_ptr<TQXIniFile> FSnippetsConfig;
  std::unique_ptr<emmet::TAbbreviationClips> FAbbreviationXML;
  TEmmetAbbreviationForm* FAbbrevInputForm = nullptr;
  // END OF ABBREVIATIONS BLOCK
  // PRINT BLOCK: Print and Print Preview (print/MainFormPrint.cpp).
  void BindPrintActions();
  /** The print dialog, then the pages printed or previewed. */
  void PrintActionExecute(bool bPreview);
  /** Lays out one document and previews or prints it; false when it was aborted or failed. */
  bool PrintDocument(TQXMemo& memo, const TPrintRequest& request, bool bPreview);
  [[nodiscard]] TQXPrinter& QXPrinter();
  std::shared_ptr<TQXPrinter> FQXPrinter;
  /** File > Export: HTML (0), XHTML (1) or RTF (2) of the whole document to a file chosen in
   *  the save dialog. */
  void ExportActionExecute(int kind);
  /** Runs an export on its own thread under a progress window with Abort. */
  void RunExportJob(TQXMemo& memo, int kind, const QString& path, bool bSelection);
  // END OF PRINT BLOCK
  // WRAP LINES BLOCK: Format > Wrap Lines and Unwrap Lines (tools/MainFormWrap.cpp).
  void BindWrapLinesActions();
  /** The wrap dialog, then the hard wrap it chose. */
  void WrapLinesAtMarginActionExecute();
  /** After a confirmation: the lines of each paragraph joined into one. */
  void UnwrapLinesActionExecute();
  // END OF WRAP LINES BLOCK
  // COLUMN COMMANDS BLOCK: Edit > Date and Time, Ascending Numbers, Fill Block, Clear Block,
  // Column Statistics and Format > Aligned Columns (tools/MainFormColumns.cpp).
  void BindColumnActions();
  void InsertAscNumbersActionExecute();
  void InsertDateTimeActionExecute();
  void ColumnsStatisticsActionExecute();
  void ColumnsInsertActionExecute();
  void ColumnsClearActionExecute();
  void AlignedColumnsActionExecute();
  // END OF COLUMN COMMANDS BLOCK
  // ENCODING BLOCK: Format > Encoding and Newline format, reopening a document under another
  // code page, and the status bar's encoding and line-break panels (window/MainFormEncoding.cpp).
  /** Gives the Encoding and Newline format items their commands and adds the code-page list. */
  void BindEncodingMenus();
  /** The active document's code page and byte-order-mark choice, after asking when the code page
   *  cannot hold some of its characters; false when nothing changed. */
  bool SetDocumentEncoding(int CodePage, bool bUseBOM);
  /** An Encoding item: nothing when it stands for the document's present encoding. */
  void EncodingItemClick(int CodePage, bool bUseBOM, bool bAnsiItem);
  /** A Newline format item (refused while an .editorconfig fixes the line breaks). */
  void LineBreakItemClick(TSysTextType type);
  /** Reads the active document's bytes again under CodePage (0: as binary data); WordWrap 1 on,
   *  0 off, -1 kept. Unsaved changes, bookmarks and line marks are kept. */
  /** bKeepUndo: the undo list stays (its records go by the rows the document will have again
   *  when undo crosses back); otherwise it is emptied. */
  /** CaretOffset: going to bytes (CodePage 0), receives the caret's byte offset in the encoding
   *  the text had; going to text, the caret goes to the character that holds that byte. */
  void ReopenActiveDocument(int CodePage, bool bUseBOM, int WordWrap, bool bKeepUndo = false,
                            std::int64_t* CaretOffset = nullptr);
  /** Ticks the encoding, code-page and line-break items of the active document. */
  void TickEncodingMenus();
  // END OF ENCODING BLOCK

  // VIEW BLOCK: the View menu's switches, zoom and the alternative font, and the main toolbar
  // (window/MainFormView.cpp).
  /** Gives the View switches, zoom, Use alt font and Show toolbar their commands and keys. */
  void BindViewActions();
  /** A View switch of [EditorMisc]: the setting inverted and written, then applied to every
   *  editor. `action` names its action ("ShowRulerAction"). */
  void ViewSwitchExecute(std::string_view action);
  /** The global view switches of the settings put into every editor of the window. */
  void ApplyViewToggle();
  /** The document map shown or hidden in every editor of the window. */
  void ApplyDocumentMapToggle(bool bShow);
  /** Zoom steps: +1, -1, or 0 for none; kept within the font bounds, written, then applied. */
  void ZoomBy(int step);
  /** The zoom steps and the active editor's fonts to the editors of the window (the fonts only
   *  to documents of the active one's extension). */
  void ZoomEditors();
  /** Switches the active editor between its main and its alternative font. */
  void UseAltFontActionExecute();
  /** View > Toolbar: shown or hidden, and [Window] ShowToolbar written. */
  void emvShowToolbarClick();
  /** The toolbar's icon size for the pixel density of the window's monitor. */
  void ApplyToolbarImages();
  /** The first show's part: the View items checked and the toolbar shown as the settings say. */
  void LoadViewSwitches();
  QToolBar* RzToolbar1 = nullptr;
  // END OF VIEW BLOCK

  // CUSTOMIZE BLOCK: the options of the settings applied to this window and every editor on its
  // tabs, and auto save (window/MainFormCustomize.cpp).
  /** Applies every option of the settings to the window and its editors. Any flag set makes each
   *  editor choose its highlighter again and read its options anew; bUpdateSyntax and
   *  bUpdateFolding also ask the editors' workers to rescan. bUpdateTheme skips the fonts and
   *  menus (only colours and editors change). bRereadEditors re-reads the editors' options also
   *  without a flag (the options dialog's OK and Apply: every option takes effect at once). */
  void SetCustomize(bool bUpdateTheme, bool bUpdateSyntax, bool bUpdateFolding, bool bRereadEditors = false);
  /** The menu bar's and every menu's font. */
  void ApplyMenuFont(const QString& name, int size, int quality);
  /** Saves the modified documents as [AutoSave] says (the timer's handler). */
  void AutoSaveTimerTimer();
  QTimer* AutoSaveTimer = nullptr;  // [AutoSave] Interval minutes while [AutoSave] Enable is on
  bool FTabColorsEnabled = false;   // [TabColors] Enabled
  std::vector<TTabColorRule> FTabColorRules;         // [TabColors] 0, 1, 2, ...
  TColor FInactiveTabColor = platform::qt::clBtnFace;  // the theme's inactive tab background
  bool FCheckFileStamp = true;      // [EditorMisc] WarnChange
  // END OF CUSTOMIZE BLOCK

  // Session recovery and the last open files (recovery/MainFormRecovery.cpp).
  /** Reopens the documents of the recovery pass, asking first unless it was written at the end of
   *  the desktop session; names what could not be brought back; empties the recovery folder. */
  void RestoreSession();
  void ReopenLastFiles();
  void SaveOpenFileList();
  /** Takes and writes every window's documents now (the end of the session with
   *  bQueryEndSession: the next start restores them without asking). False when not all were kept. */
  bool CrashSave(bool bQueryEndSession);
  /** The desktop session ends (or the program is asked to end from outside): every document is
   *  kept for the next start, which restores them without asking, and the windows close without
   *  a question. */
  void EndSession();
  /** Removes the recovery passes and the files of the settings folder's temp. */
  void PurgeTempFolder();
  /** The process's recovery writer (the first window owns it). */
  [[nodiscard]] TSessionRecovery* SessionRecovery() const;
  /** A pass holds something to bring back (see TRecoveryStore::HasWorkToRestore). */
  [[nodiscard]] bool HasSessionToRestore() const;
  /** At the first show: whether a session waits to be restored; a pass with nothing to bring
   *  back is dropped instead (the last open files then reopen as after any exit). */
  bool FindSessionToRestore();
  /** One document of a restored pass into this window; its tab's page, or none. */
  QWidget* RestoreRecoveredDocument(TRecoveryDocument& document, QStringList& lost);
  /** A session to restore was found and its documents are not in tabs yet (the question may be
   *  up): no pass may replace it meanwhile. */
  [[nodiscard]] bool RestorePending() const;
  bool FRestorePending = false;

  // TAB BAR BLOCK: the tab row's mouse rules, its two context menus, the document list, clones
  // and tab drags within and between windows (window/MainFormTabs.cpp, window/TabBar.h).
  /** A press on the tab row (`pos` in the row's coordinates): picks the tab, marks it for closing
   *  (middle button, Shift+right), activates it. */
  void PageControl1MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos);
  /** True when the move began a tab drag (more than 5 pixels with the left button held). */
  bool PageControl1MouseMove(Qt::MouseButtons buttons, QPoint pos);
  /** Closes the tab the press marked. */
  void PageControl1MouseUp(Qt::MouseButton button);
  /** A double click on a tab: marks it for closing when [Customize] CloseTabsByDblClick is on. */
  void PageControl1DblClick();
  /** The tab menu over a tab, the tab-bar menu over the empty row; false below the row. `pos` is
   *  in the tab control's coordinates. */
  bool PageControl1ContextPopup(QPoint pos, QPoint globalPos);
  /** A double click on the empty part of the tab row: a new document. */
  void TabBarDblClick();
  /** The list of open documents below the list button. */
  void ShowDocumentListMenu();
  /** The list's items: one per tab ([DocumentListMenu] Sorted sorts them), the active one bold. */
  void FillDocumentListMenu(QMenu& menu);
  void DocumentListItemClick(int tabIndex);
  /** A tab of `source` dropped on this window's tab control at `index` (-1: not on the row). */
  void PageControl1DragDrop(TMainForm* source, QWidget* page, int index);
  /** The end of a drag this window began: dropped outside every window, the tab gets a window
   *  of its own at `globalPos`. */
  void PageControl1EndDrag(QPoint globalPos);
  /** The window that received a tab adopts its editor: active and focused. */
  void UpdateMovedTab();
  void tabCloneDocumentClick();
  void tabClearUndoClick();
  void tabCopyFilepathClick();
  void tbcSortTabsClick();
  void tabOpenInWindowClick();
  /** The close buttons as [Customize] TabCloseBtn says (0 every tab, 1 the active one, 2 none). */
  void ApplyTabCloseButtons();
  QMenu* TabContextMenu = nullptr;
  QMenu* TabBarContextMenu = nullptr;
  QMenu* PopTabList = nullptr;
  QPointer<QWidget> FTab;  // the tab sheet the last press picked
  bool FLeftMouseButton = false;
  QPoint FTabPress;  // where the left button went down on the row
  int FCloneNr = 1;
  /** Tests run a tab drag through this instead of the platform's: it drops where it likes and
   *  answers where the drag ended (global coordinates). */
  static inline std::function<QPoint(TMainForm& source)> TabDragHandler;

  // Further main windows (window/MainFormWindows.cpp). The first window lists them.
  /** A new window of its own (no owner), shown, listed; it opens `list`. */
  TMainForm* CreateExtraWindow(const QStringList& list);
  void AddExtForm(TMainForm* form);
  void DeleteExtForm(TMainForm* form);
  [[nodiscard]] bool FindExtForm(const TMainForm* form) const;
  [[nodiscard]] TMainForm* GetLastExtForm() const;
  /** Every tab of `form` moves here, in order; its active tab becomes this window's. */
  void TakeOverTabs(TMainForm* form);
  /** Moves tab `tabIndex` with its editor (text, history, state) into `target` at `targetIndex`
   *  (-1: after the last tab), where it becomes active; false when it cannot move now. */
  bool MoveTabTo(int tabIndex, TMainForm& target, int targetIndex);
  /** Moves a tab into a new window, placed at `where` when given. */
  TMainForm* MoveTabToNewWindow(int tabIndex, std::optional<QPoint> where);
  std::vector<QPointer<TMainForm>> FExtFormList;
  // END OF TAB BAR BLOCK
  // ==== End of window ==============================================================================

  // ==== Spelling and links (MainFormSpelling.cpp) =================================================
  /** The dictionary, the spelling-language menu and the language of the last session. */
  void CreateSpelling();
  /** The spelling-language menu: "(None)", then every dictionary of the settings folder's "Spell"
   *  and of the system's dictionary folders, each name once. */
  void FillSpellersMenu();
  /** Loads the dictionary `name` (bLoad) or none; false after a failure, which is reported and
   *  leaves the previous dictionary (or none) in place, the menu saying which. */
  bool SelectSpellLanguage(bool bLoad, const QString& name);
  /** Every editor's marks again: all of them, or with bWordAdded only the marked words. */
  void RecheckSpellingInAllEditors(bool bWordAdded, std::u16string_view word = {});
  void HookEditorSpelling(TQXMemo* memo);
  /** The language the settings keep for the next start (at shut-down). */
  void StoreSpellLanguage();
  /** Opens a link clicked in a document: web and mail links at once, others after a question. */
  void OpenDocumentLink(const QString& link);
  [[nodiscard]] TNHunspell* Speller() const noexcept { return FSpeller.get(); }
  [[nodiscard]] const QString& SpellLanguage() const noexcept { return FSpellLanguage; }
  /** The folders searched for dictionaries after the settings folder's "Spell" (the system's
   *  unless a test sets others). */
  void SetDictionaryFolders(QStringList folders) { FDictionaryFolders = std::move(folders); }

private:
  void UpdateSpellAllowed();
  std::unique_ptr<TNHunspell> FSpeller;  // one for every editor of the window
  QString FSpellLanguage;
  std::map<QString, QString> FSpellBases;  // a dictionary name (lower case): its path without extension
  QActionGroup* FSpellGroup = nullptr;
  std::optional<QStringList> FDictionaryFolders;
  // What the editors' workers may read: whether spelling marks are wanted now.
  std::atomic<bool> FSpellAllowed{false};

public:
  // ==== End of spelling and links ==================================================================

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  void FormCreate();
  void FormShow();
  bool FormCloseQuery();
  void ParamsTimerTimer();
  void LeaveInstanceBlock();
  std::uint64_t HandleWindowMessage(const platform::WindowMessage& message);
  [[nodiscard]] bool OpenInNewWindowSetting() const;

  platform::WindowId FHandle;
  std::unique_ptr<TMemIniFileW> FSettingsIni;  // the first window's: SettingsIni points to it
  platform::qt::WindowMessageServer* FMessageServer = nullptr;
  bool FLeftInstanceBlock = false;

  // ==== Window (private) ============================================================================
  void FormCreateWindow();
  /** The highlighter loader, the list of installed highlighters and the Syntax menu. */
  void CreateHighlighters();
  /** The Themes and Editor colors menus, and the active theme's style and tab colours. */
  void CreateThemeMenus();
  /** A first start on a dark desktop (no theme chosen yet) chooses the shipped dark theme, as the
   *  user would from the menu; a light desktop keeps the default. */
  void ChooseFirstStartTheme();
  void CreateTimers();
  void CreateSessionRecovery();
  void CreateTabBar();
  void StartTabDrag();
  bool ExternalFormCloseQuery();
  void CloseFirstWindowWithOthers();
  void CreateWindowInput();
  bool RestoreRecoveredCopy(const TRecoveryDocument& document);
  std::unique_ptr<TSessionRecovery> FSessionRecovery;  // the first window's: one writer per process
  void FormDestroy();
  void CrashOpenTimerTimer();
  void LastOpenTimerTimer();
  void FileStatusTimerTimer();
  void CreateStartupDocument();
  void ShowForDocuments();
  bool FShowingForDocuments = false;
  QWidget* NewTabSheet(const QString& caption, bool visible);
  void LoadProgress(std::int64_t position, std::int64_t total);
  /** Reads the document into `memo` on a thread while the window serves (BackgroundLoad.h). */
  void LoadAway(TQXMemo* memo, const QString& path, bool pipe);
  QWidget* FLoadingSheet = nullptr;
  bool FLoadCancelled = false;
  const std::string* FHandedBytes = nullptr;  // a pipe's bytes that OpenPipeBytes opens
  bool FSettingsUnreadable = false;  // Wexo.ini could not be read: never written over
  int FPageUpdateCount = 0;
  int FLoadDepth = 0;
  bool FCloseRequested = false;
  qint64 FLastLoadEvents = 0;
  // The wrap pass (or stepped undo) shown in the status line, and the caption it covers.
  const TQXMemo* FWrapProgressMemo = nullptr;
  QString FWrapProgressCaption;
  QString FWrapProgressText;
  std::unordered_map<const TQXCustomMemo*, std::shared_ptr<TRegexService>> FThreadRegex;
  // Last, so that it goes first: a search still running stops before anything it uses goes.
  std::unique_ptr<search::TWindowSearch, search::TWindowSearchDeleter> FSearch;
  // ==== End of window (private) ====================================================================
};

}  // namespace wexo::app
