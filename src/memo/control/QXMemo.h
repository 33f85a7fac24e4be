/** @file QXMemo.h
 *  The editor control that the main window places on every document tab: the custom control
 *  with its published surface, the code-structure lists, snippet clips, saving options and log
 *  following, and the update brackets. Its commands (acn...) come with their units. */
#pragma once

#include "memo/control/QXCustomMemo.h"
#include "memo/annotation/QXAnnotationBar.h"
#include "memo/blocktools/QXMemoBlockTools.h"
#include "memo/columntools/QXMemoColumnTools.h"
#include "memo/saving/QXMemoBackup.h"
#include "memo/structure/QXMemoStructure.h"

class QLabel;

namespace wexo {

class TQXClipboardCapture;
class TQXMemoClips;

class TQXMemo : public TQXCustomMemo {
  Q_OBJECT

public:
  explicit TQXMemo(QWidget* AOwner = nullptr);
  /** The main window's constructor for document editors; the data folder is process-wide. */
  static TQXMemo* CreateAndSetDataFolder(QWidget* AOwner, const std::u16string& szDataFolder);
  ~TQXMemo() override;

  // ---- Overrides -------------------------------------------------------------------------------
  void DrawClipTabStops() override {}
  void SetBookmark(int Row, int Number) override;
  void AnnotationBarPaint() override;
  void AnnotationPanelBarClick(int Y) override;
  void ClipLinesDeleted(int /*FromRow*/, int /*Count*/) override {}
  void DrawClipLine(int /*Row*/) override {}
  void ExitExpandClip() override;
  void ExpandClip(std::u16string_view AName, std::u16string_view AValue, int ATabs) override;
  void ClipTextChanged(TUndoPos from, TUndoPos oldEnd, TUndoPos newEnd) override;
  [[nodiscard]] int CurrentClipTabIndex() const override { return FClipTabIndex; }
  bool AbbreviationKeyDown(int& Key, TShiftState Shift) override;
  void AbbreviationMouseUp() override;
  void DrawClipLineMarks(platform::qt::TCanvas& Canvas, int Line, const platform::TRect& Band) override;
  void ClipLinesInserted(int /*FromRow*/, int /*Count*/) override {}
  void InvalidateNodes(bool bFullPaint, int ay, int by) override;
  [[nodiscard]] bool IsBlankChar(char16_t c) const override { return TQXCustomMemo::IsBlankChar(c); }
  void RefreshNodes() override;
  void ClearSelection(bool bRedraw) override;
  void DrawAnnotationLine(int line) override;
  void DoInvalidateAnnotationBar() override;
  void ChangeLineHistory(int Row) override;
  void ExpandSelection(bool bShift, bool bRedraw, bool bUpdateCaret, bool bKeepColumn) override {
    TQXCustomMemo::ExpandSelection(bShift, bRedraw, bUpdateCaret, bKeepColumn);
  }
  void GotoBookmark(int Number) override;
  void InvalidateLines(int ay, int by) override;
  void LinesChanged(bool bRedraw, bool bNew, bool SetCaret) override;
  void ResizeEditor() override;
  void Invalidate() override;
  /** The control is complete: lays out the scroll bars (the scrolling unit does it). */
  void Loaded();

  // ---- Abbreviations and snippet clips (memo/clips) ------------------------------------------
  [[nodiscard]] TQXMemoClips& Clips() const noexcept { return *FClips; }
  /** Visits the next (previous) stop of the active clip; false when there is none. */
  bool SelectClipTabPos();
  bool SelectPreviousClipTabPos();
  /** The abbreviation that ends at the caret; with bSetSelection it becomes the selection. */
  std::u16string ExtractAbbreviationAtCursor(bool bSetSelection);
  /** Whether Tab or Space may expand there: not in a string, tag or comment (a style
   *  attribute's value excepted), and not beside text. */
  [[nodiscard]] bool CanExpandAbbreviationAtCursor();
  /** Inserts an expansion with "|" caret marks and "${n}" fields as a clip. */
  void InsertExpandedAbbreviation(std::u16string_view Text, bool bMultiCursorTabs);
  /** Inserts a snippet in the completion-item syntax ("$1", "${1:x}", "${1|a,b|}", "$0"). */
  void InsertSnippet(std::u16string_view ASnippet);
  /** Opens the completion list on the host's abbreviations. */
  void acnAutoCompleteEmmet();
  /** The expansion preview beside the caret, hidden by the next key or mouse release. */
  void ShowAbbreviationHint(const std::u16string& title, const std::u16string& s);
  /** The same hint with its top left corner at a screen point. */
  void ShowAbbreviationHintAt(const std::u16string& title, const std::u16string& s, QPoint screenAt);
  void HideAbbreviationHint();
  [[nodiscard]] bool AbbreviationHintVisible() const;
  [[nodiscard]] QString AbbreviationHintText() const;
  /** The caret to the next or previous empty attribute value, empty element or blank row. */
  void acnEmmetNextEditPoint();
  void acnEmmetPreviousEditPoint();
  /** The painted x of column `col` of row `row` (the clip boxes). */
  [[nodiscard]] int ClipColumnX(int row, int col, platform::qt::TCanvas& Canvas, const platform::TRect& Band);
  /** After a clip went in: the completion list may open at the new place. */
  void StartClipCompletionTimer(int tabs, std::u16string_view text);

  // ---- Bookmarks and line marks (memo/bookmarks/QXMemoBookmarks.cpp) ---------------------------
  /** The caret to the next (previous) row with a bookmark or a line mark, around the document
   *  once; false when there is none. */
  bool NextBookmark();
  bool PreviousBookmark();
  /** Toggles the line mark of the caret's logical line (a numbered bookmark there goes). */
  void SetLinemark();
  /** Takes every bookmark and line mark off the rows. */
  void acnClearBookmarks();

  // ---- Completion commands (memo/completion/QXMemoCompletion.cpp) -------------------------------
  /** The user-menu list at the caret. */
  void acnAutoComplete();
  /** The list of the document's words that begin like the word at the caret. */
  void acnShowWordComplete();
  /** Shows the entries a caller put into AutoCompleteList. */
  void ShowCompletion(bool bSpace);
  void InsertAutoClassMember(const std::u16string& s);

  // ---- Line and line-set commands (memo/linetools/QXMemoLineTools.cpp) --------------------------
  // Each changes whole logical lines as one undo step; the acn... entry points do nothing in a
  // read-only editor, in compare mode or in the hex view, and leave multi-caret mode first.
  void JoinLines(bool bAll, bool bNoSpace, bool bSkipBlankLines, bool bRemoveLeadingSpaces,
                 bool bRemoveLeadingSpacesFromFirstLine);
  void JoinAllLines(bool bSkipBlankLines);
  void acnJoinLines(bool bNoSpace);
  /** Hard wrap at a margin in character cells (0: the right margin or the view's width),
   *  measured in pixels as the rows are painted. */
  void SplitLines(bool bAll, int nRightMargin, bool bIndentWrap);
  void SplitAllLinesAtMargin(int nMargin, bool bIndentWrap);
  /** Hard wrap of a whole document: every line broken where soft wrap would cut it. */
  void HardWrapAll();
  void SplitLinesAtColumn(bool bAll, int nColumn, bool bIndentWrap);
  void acnSplitLines();
  void MoveLinesUp();
  void MoveLinesDown();
  void acnMoveLinesUp();
  void acnMoveLinesDown();
  void DuplicateLineTimes(int nr);
  void acnDuplicateLineTimes(int nr);
  /** The caret's line, or the selection's lines, once below themselves. */
  void acnDuplicateLine();

  // ---- Multiple carets (memo/carets) ------------------------------------------------------------
  /** The selection (or the remembered word) and its next occurrence below become carets. */
  void acnMultiSelectionAddWord();
  /** The last caret gives way to the next occurrence below. */
  void acnMultiSelectionSkipWord();
  /** The last added occurrence is taken back. */
  void acnMultiSelectionUndoAddWord();
  /** Move Lines at every caret (down: from the last caret), one undo step. */
  void MultiEditMoveLinesDown();
  void MultiEditMoveLinesUp();
  /** Case, indentation, comments and the four sorts at every caret's own selection, one undo
   *  step each; a line two carets share is indented, commented or sorted once. */
  void MultiEditChangeCase(TCaseType ctype);
  void MultiEditIndent();
  void MultiEditUnindent();
  void MultiEditToggleComment();
  void MultiEditSortSelectedLines();
  void MultiEditSortSelectedLinesDesc();
  void MultiEditSortSelectedLinesNumeric();
  void MultiEditSortSelectedLinesNumericDesc();
  /** nFrom < 0: the selection's rows when it spans rows, else the whole document. */
  void DeleteBlankLines(int nFrom, int nTo);
  void acnDeleteBlankLines();
  void CompressLines(bool bPreserveOneBlankLine);
  void acnCompressLines(bool bPreserveOneBlankLine);
  void DeleteDuplicateLines(int nFrom, int nTo);
  void acnDeleteDuplicateLines();
  void DeleteTrailingBlankLines(bool bKeepOne);
  void BookmarkDuplicatedLines();
  void acnBookmarkDuplicatedLines();
  void DeleteBookmarkedLines();
  void acnDelBookmarkedLines();

  // ---- Block comments, indentation and case (memo/blocktools/QXMemoBlockTools.cpp) ------------
  // Each is one undo step; comments use the strings of the syntax definition at the caret's row.
  void ToggleCommentBlock();
  /** value2 empty: the line comment Value; else the block comment Value ... value2. */
  void CommentBlock(std::u16string_view Value, std::u16string_view value2);
  void UnCommentBlock(std::u16string_view Value, std::u16string_view value2);
  [[nodiscard]] bool CanUseBlockComment();
  void acnIndent();
  void acnUnIndent();
  void SelToCase(TCaseType ctype);
  /** A non-empty AText is converted in place; an empty one converts the selection. */
  void Capitalize(std::u16string& AText);
  void acnUpperCase();
  void acnLowerCase();
  void acnInvertCase();
  void acnCapitalize();

  // ---- Column commands (memo/columntools/QXMemoColumnTools.cpp) -----------------------------------
  // Each edit is one undo step; fill, clear, insert-before and the block's numbers need column mode.
  friend class TQXMemoColumnTools;
  void acnColumnAlignText(std::u16string_view del, bool bTabs, bool bRemoveString, int aSize);
  void acnColumnStatistics(TColumnStat& AColStat);
  /** At every caret in multi-caret mode, else down the column block. */
  void acnColumnInsertNumbers(int nStartAt, int nIncBy, bool bRightAlign, bool bRoman, bool bAlpha, bool bLowerCase,
                              bool bLeadingZeros);
  void InsertNumbers(int nStartAt, int nIncBy, bool bRightAlign, bool bRoman, bool bAlpha, bool bLowerCase,
                     bool bLeadingZeros);
  void MultiEditInsertNumbers(int nStartAt, int nIncBy, bool bRightAlign, bool bRoman, bool bAlpha, bool bLowerCase,
                              bool bLeadingZeros);
  void acnColumnFill(std::u16string_view s);
  void acnColumnClear();
  void acnColumnInsertBefore(std::u16string_view s);

  // ---- Whole-document text passes (memo/textpasses/QXMemoTextPasses.cpp) ----------------------
  // Each pass that changes lines is one undo step holding only the changed parts of the lines.
  friend class TQXMemoTextPasses;
  /** bSave: called by the save functions (the selection stays). */
  void acnConvertTabsToSpaces(bool bSave);
  void acnConvertSpacesToTabs(bool bLeadingOnly);
  void acnRemoveTrailingWhiteSpaces(bool bSave);
  void acnRemoveZeroWidthSpaces();
  /** Whether the document holds U+200B, U+200C, U+200D or U+FEFF; one report line per kind. */
  bool CheckForZeroWidthSpaces(std::u16string& wCodePoints) const;
  /** wc: the decimal code of one UTF-16 character; anything else shows an error and changes
   *  nothing. */
  void acnRemoveCharacterFromText(std::u16string_view wc);
  /** ws: codes separated by ";", each removed in its own pass. */
  void acnRemoveCharactersFromText(std::u16string_view ws);
  void acnInsertText(std::u16string_view wStart, std::u16string_view wEnd, bool bNonBlankStart, bool bTrimStart,
                     bool bTrimEnd, bool bSkipBlankLines, int nInc);
  void acnRemoveTrailingBlankLines();
  void acnBlockAlignLeft(int mLeft, int mRight);
  void acnBlockAlignCenter(int mLeft, int mRight);
  void acnBlockAlignRight(int mLeft, int mRight);

  // ---- Reformatting and markup commands (memo/reformat/QXMemoReformat.cpp) ---------------------
  // Each works out a replacement for the selection (or the lines around the caret) and puts it in
  // through the selection, as one ordinary undoable insertion.
  /** Re-flows the selected lines to mRight cells (less mLeft), each line indented by mLeft
   *  spaces (with bIndent: the first line's own indentation). */
  void acnReformatBlock(int mLeft, int mRight, bool bIndent);
  /** Re-flows the paragraphs of the selection, or the one around the caret. */
  void acnReformatParagraph(int mLeft, int mRight, bool bIndentFirst, bool bIndentFollowing);
  /** Re-flows logical lines first..last (selected whole) as a block or as paragraphs. */
  void ReformatLines(int mLeft, int mRight, int first, int last, bool bParagraph, bool bIndentFirst,
                     bool bIndentFollowing);
  void acnAddHtmlLineBreaks();
  void acnStripTags();
  /** Without a selection: the whole document when bAllOnNoSelection, else nothing. */
  void acnJSONMinify(bool bAllOnNoSelection);
  void acnJSONPrettyPrint(bool bAllOnNoSelection);
  /** Inserts the text of a file at the caret; a file that cannot be read shows why. */
  void AcnInsertFile(const std::u16string& sFile);
  /** The HTML that links (or shows) a file, relative to this document's folder. */
  [[nodiscard]] std::u16string GetFileAsHtmlLink(const std::u16string& FileName) const;
  void InsertFileAsHtmlLink(const std::u16string& sFile);
  void InsertFilesAsHtmlLink(const std::vector<std::u16string>& sList);
  /** The selected text, or the file-name-like text around the caret; empty when too long. */
  [[nodiscard]] std::u16string GetPathAtCursor() const;

  // ---- Editing engine: deletion commands (QXMemoDelete.cpp) --------------------------------------
  /** Each selects its range (nothing when read-only or in hex view) and deletes it as one step. */
  void acnDeletePreviousWord(bool bSkipSymbols, bool bOnlyBeginningOfWord);
  void acnDeleteWord(bool bIgnoreSymbols, bool bWordBeginning);
  void acnDeleteToBeginOfLine();
  void acnDeleteToEndOfLine();
  void acnDeleteToBeginOfScreenLine();
  void acnDeleteToEndOfScreenLine();
  void acnDeleteSentence();
  void acnDeleteToSentenceEnd();
  void acnDeleteToSentenceHome();

  /** The caret to the partner of the tag, bracket or fold block at it (matching/). */
  void acnMatchingBrace();

  // ---- Navigation and selection commands (navigation/QXMemoNavigationCommands.cpp) ------------
  // The commands of the main window's actions, the macro player and hosts. Each records its macro
  // step while a macro is recorded. Until the hex view and multiple carets join, their variants run
  // the text view's command.
  friend class TQXMemoNavigation;
  void acnDocumentBeginning();
  void acnDocumentEnd();
  void acnHome();
  void acnEnd();
  void acnTopOfPage();
  void acnBottomOfPage();
  void acnScrollPageUp();
  void acnScrollPageDown();
  void acnScrollLineUp();
  void acnScrollLineDown();
  /** Asks the host for the signature of the call at the caret and shows it (memo/hints). */
  void acnShowParameterHint();
  void acnNextWord(bool bSkipSymbols, bool bOnlyBeginningOfWord);
  void acnPreviousWord(bool bSkipSymbols, bool bOnlyBeginningOfWord);
  void acnSelectLeft();
  void acnSelectRight();
  void acnSelectUp();
  /** On the last row: extends to the row's end. */
  void acnSelectDown();
  void acnSelectNextWord(bool bSkipSymbols, bool bOnlyBeginningOfWord, bool bDeleteWord);
  void acnSelectPreviousWord(bool bSkipSymbols, bool bOnlyBeginningOfWord);
  void acnSelectPageUp();
  void acnSelectPageDown();
  /** Extend to the document's start (end). */
  void acnSelectHome();
  void acnSelectEnd();
  /** Extend to the line's start (end), wrap rows as HomeEndKeysIgnoreSoftBreaks says. */
  void acnSelectToBOL();
  void acnSelectToEOL();
  void acnSelectToBeginOfScreenLine();
  void acnSelectToEndOfScreenLine();
  void acnSelectToTopOfPage();
  void acnSelectToBottomOfPage();
  void acnSelectAllAboveCurrent();
  void acnSelectAllBelowCurrent();
  /** Extend a column block; a column mode switched on here ends with the gesture. */
  void acnBlockSelectLeft();
  void acnBlockSelectRight();
  void acnBlockSelectUp();
  void acnBlockSelectDown();
  /** The caret's row with its line break. */
  void AcnSelectCurrentLine();
  /** The run of non-delimiters under the caret; a delimiter under the caret selects itself,
   *  nothing at or after the row's end. */
  void AcnSelectCurrentWord();
  void acnSelectSentence();
  void acnSelectSentenceHome();
  void acnSelectSentenceEnd();
  /** The run of non-blank rows around the caret row; nothing on a blank row. */
  void acnSelectParagraph();
  /** Selects the method fold around the caret row; false when there is none. */
  bool acnSelectCurrentProcedure();
  /** The text inside (with bIncludeBraces: with) the innermost quotes or brackets around the
   *  caret. */
  void AcnSelectBraceEnclosed(bool bIncludeBraces);
  /** The content of the innermost element around the caret, trimmed of blanks (with
   *  bIncludeTags: the element with its tags). */
  void AcnSelectTag(bool bIncludeTags);
  /** The caret to the next (previous) shown row changed since the load. */
  bool acnFindNextChangedLine();
  bool acnFindPreviousChangedLine();
  bool acnFindNextNode();
  bool acnFindPreviousNode();
  void acnCloseCurrentNestedNodes();
  void acnCloseCurrentNestedRegions();
  bool acnAddSelectionFold();
  bool acnRemoveSelectionFold();
  /** line: 1-based logical line, clamped; column: character index in the logical line, carried
   *  over its wrap rows. */
  bool acnGotoLine(int line, int column, bool bExtendSelection);
  /** The path named at the caret (the selection, or the file-name text around the caret),
   *  resolved against the document's folder. Only ever offered to be opened. */
  [[nodiscard]] std::u16string acnGetFullFilePathFromCursor();
  // END OF NAVIGATION BLOCK

  // ---- Occurrences and the incremental find bar (find/QXMemoFindCommands.cpp) -----------------
  /** The next (previous) occurrence of W, the selection or the token at the caret. */
  bool acnNextOccurrence(std::u16string& W);
  bool acnPreviousOccurrence(std::u16string& W);
  /** Opens the find bar; its settings and texts go through the FindBar handlers below. */
  void acnIncrementalSearch(const std::u16string& ws);

  // ---- Highlight commands (highlights/QXMemoHighlightCommands.cpp) ------------------------------
  void acnHighlightSelection(bool bInstant);
  void acnHighlightText(bool bInstant);
  void acnUnhighlightAll();
  void acnUnHighlightFoundText();
  void acnUnHighlightSelection();
  void acnUnHighlightText();
  [[nodiscard]] std::u16string GetWordToHighlight(bool bExpand);

  // ---- View commands: font size, font toggle, insert mode (view/QXMemoViewCommands.cpp) ---------
  /** One pixel more (less) of character height for the main font, or the alternative one with
   *  bAltFont, then re-measured; the previous height stays what it was before the command.
   *  Decreasing stops below 5 points, increasing at the largest zoomed size. */
  void acnIncreaseFontSize(bool bAltFont);
  void acnDecreaseFontSize(bool bAltFont);
  /** Repainting allowed, the font in use re-measured: the alternative one while UseAltFont is
   *  on (the flag itself changes with the font assigned, not here). */
  void acnToggleFont();
  /** Leaves multiple carets and switches overwrite mode; OnOverwriteToggle may set it back. */
  void acnInsert();
  /** The size in points of the font in use, before zoom steps. */
  [[nodiscard]] int BaseFontSize() const;

  // ---- Clipboard commands and capture (memo/clipboard) ----------------------------------------
  /** The selection (or, with CopyLineToClipboard, the caret's line) onto the end of the
   *  clipboard's text; the clipboard's new text. The cut deletes what it appended. */
  TClipboardText acnCopyAndAppend();
  TClipboardText acnCutAndAppend();
  /** The selection and the clipboard's text change places; the text now on the clipboard. */
  TClipboardText acnCopyAndPaste();
  /** Pastes the clipboard's text and leaves it selected. */
  void acnPasteAndSelect();
  /** The lines with a bookmark or a line mark, each with the document's line break, as the
   *  clipboard's text; the cut then deletes them. */
  void CopyBookmarkedLines();
  void acnCopyBookmarkedLines();
  void acnCutBookmarkedLines();
  /** While on, what other programs and editors copy is pasted here, each with a line break. */
  void acnSetClipboardCapture();
  void acnRemoveClipboardCapture();

  // ---- Update brackets and window state ------------------------------------------------------
  void BeginUpdate();
  void EndUpdate();
  void EnterSizeMove();
  /** The end of a size-or-move loop: a new width re-wraps (the lines in view at once). */
  void ExitSizeMove();
  void ResetButtons() { FLeftButtonDown = false; }
  /** Runs `Method` on the main thread through the worker while it runs; otherwise not at all. */
  bool Synchronize(const std::function<void()>& Method);
  /** Re-measures the fonts, scales the scroll bars and the list font; nothing when the DPI does
   *  not change. */
  void UpdateDPI(int newDPI, int oldDPI);
  void SetTempMarginWrap(bool bWrap);
  void UpdateWrap();

private:
  /** The split partner's caret onto its new rows after a re-wrap. */
  void ReseatSplitPartnerCaret();
  /** A case command: macro recording paused around the conversion, then its step. */
  void CaseCommand(TCaseType ctype);
  /** The completion list's abbreviation preview shows in the abbreviation hint. */
  void HookAbbreviationListPreview();

public:
  /** After a replace run of the search thread changed the text: caret and selection as given,
   *  cached styles from row sy on dropped, the view refreshed. Main thread. */
  void InvalidateSearchDone(int x, int Y, int sx, int sy, int ex, int ey);
  /** Handlers the quick-find bar gets: each passes its arguments to the editor's own event. */
  void FindBarReadBooleanSetting(const std::u16string& section, const std::u16string& key, bool& value, bool bDefault);
  void FindBarReadLanguageValue(const std::u16string& section, const std::u16string& key, std::u16string& value);
  void FindBarWriteBooleanSetting(const std::u16string& section, const std::u16string& key, bool value);

  // ---- Properties ----------------------------------------------------------------------------
  [[nodiscard]] bool AddToMRU() const noexcept { return FAddToMRU; }
  void SetAddToMRU(bool Value) { FAddToMRU = Value; }
  [[nodiscard]] bool CaptureClipboard() const noexcept { return FCaptureClipboard; }
  [[nodiscard]] TElWideStringList& CEList1() const noexcept { return *FCEList1; }
  [[nodiscard]] TElWideStringList& CEList2() const noexcept { return *FCEList2; }
  [[nodiscard]] TElWideStringList& CEFavoriteList() const noexcept { return *FCEFavoriteList; }
  [[nodiscard]] int CEListIndex1() const noexcept { return FCEListIndex1; }
  void SetCEListIndex1(int Value) { FCEListIndex1 = Value; }
  [[nodiscard]] int CEListIndex2() const noexcept { return FCEListIndex2; }
  void SetCEListIndex2(int Value) { FCEListIndex2 = Value; }
  [[nodiscard]] int CodeExplorerView() const noexcept { return FCodeExplorerView; }
  void SetCodeExplorerView(int Value) { FCodeExplorerView = Value; }
  [[nodiscard]] TCEListItemTypes CEListItemTypes() const noexcept { return FCEListItemTypes; }
  [[nodiscard]] bool InitClipboardCapture() const noexcept { return FInitClipboardCapture; }
  void SetInitClipboardCapture(bool Value) { FInitClipboardCapture = Value; }
  [[nodiscard]] int LocalRemoteID() const noexcept { return FLocalRemoteID; }
  void SetLocalRemoteID(int Value) { FLocalRemoteID = Value; }
  [[nodiscard]] std::uint64_t NextInChain() const noexcept { return FNextInChain; }
  [[nodiscard]] bool NumEveryLine() const noexcept { return FNumEveryLine; }
  void SetNumEveryLine(bool Value) { FNumEveryLine = Value; }
  [[nodiscard]] bool SaveTabsAsSpaces() const noexcept { return FSaveTabsAsSpaces; }
  void SetSaveTabsAsSpaces(bool Value) { FSaveTabsAsSpaces = Value; }
  [[nodiscard]] bool AllowTrailingBlankLineAtSave() const noexcept { return FAllowTrailingBlankLineAtSave; }
  void SetAllowTrailingBlankLineAtSave(bool Value) { FAllowTrailingBlankLineAtSave = Value; }
  [[nodiscard]] int ClipStartLine() const noexcept { return FClipStartLine; }
  void SetClipStartLine(int Value) { FClipStartLine = Value; }
  [[nodiscard]] int ClipEndLine() const noexcept { return FClipEndLine; }
  void SetClipEndLine(int Value) { FClipEndLine = Value; }
  [[nodiscard]] int ClipTabIndex() const noexcept { return FClipTabIndex; }
  void SetClipTabIndex(int Value) { FClipTabIndex = Value; }
  [[nodiscard]] bool HomeEndKeysIgnoreSoftBreaks() const noexcept { return FHomeEndKeysIgnoreSoftBreaks; }
  void SetHomeEndKeysIgnoreSoftBreaks(bool Value) { FHomeEndKeysIgnoreSoftBreaks = Value; }
  [[nodiscard]] int MaxBackupFiles() const noexcept { return FMaxBackupFiles; }
  void SetMaxBackupFiles(int Value) { FMaxBackupFiles = Value < 0 ? 0 : Value; }
  [[nodiscard]] bool MonitorLogFileFollowTail() const noexcept { return FMonitorLogFileFollowTail; }
  void SetMonitorLogFileFollowTail(bool Value) { FMonitorLogFileFollowTail = Value; }
  [[nodiscard]] const std::u16string& RemoveCharsString() const noexcept { return FRemoveCharsString; }
  void SetRemoveCharsString(std::u16string Value) { FRemoveCharsString = std::move(Value); }
  [[nodiscard]] bool SaveAndRemoveCharacters() const noexcept { return FSaveAndRemoveCharacters; }
  void SetSaveAndRemoveCharacters(bool Value) { FSaveAndRemoveCharacters = Value; }
  [[nodiscard]] bool SaveWithoutTrailingBlankLines() const noexcept { return FSaveWithoutTrailingBlankLines; }
  void SetSaveWithoutTrailingBlankLines(bool Value) { FSaveWithoutTrailingBlankLines = Value; }
  [[nodiscard]] bool ShowLineChanges() const noexcept { return FShowLineChanges; }
  void SetShowLineChanges(bool Value) { FShowLineChanges = Value; }
  [[nodiscard]] bool SpaceShouldExpandAbbreviations() const noexcept { return FSpaceShouldExpandAbbreviations; }
  void SetSpaceShouldExpandAbbreviations(bool Value) { FSpaceShouldExpandAbbreviations = Value; }
  [[nodiscard]] bool TabShouldExpandAbbreviations() const noexcept { return FTabShouldExpandAbbreviations; }
  void SetTabShouldExpandAbbreviations(bool Value) { FTabShouldExpandAbbreviations = Value; }
  [[nodiscard]] const std::u16string& SyntaxType() const noexcept { return FSyntaxType; }
  void SetSyntaxType(std::u16string Value) { FSyntaxType = std::move(Value); }
  /** Converts the loaded rows to code page cp (an OEM page of 869 or below gives the OEM view),
   *  with one undo step; returns the characters that did not convert faithfully
   *  (memo/encoding/QXMemoEncoding.cpp). */
  std::size_t UpdateForCodePage(int cp);
  /** Swaps the bytes of every 16-bit unit before the terminating zero, in place. */
  static void StrSwapByteOrder(char16_t* str);
  [[nodiscard]] int TabCharsChangedLines() const noexcept { return FTabCharsChangedLines; }
  void SetTabCharsChangedLines(int Value) { FTabCharsChangedLines = Value; }
  [[nodiscard]] int TabCharsReplaced() const noexcept { return FTabCharsReplaced; }
  void SetTabCharsReplaced(int Value) { FTabCharsReplaced = Value; }
  [[nodiscard]] std::uint32_t TextModeEncoding() const noexcept { return FTextModeEncoding; }
  [[nodiscard]] bool TextModeEncodingBOM() const noexcept { return FTextModeEncodingBOM; }
  [[nodiscard]] double TextModeFileTimeStamp() const noexcept { return FTextModeFileTimeStamp; }
  [[nodiscard]] bool TextModeWordWrap() const noexcept { return FTextModeWordWrap; }
  /** Around reloading a text document as bytes and back (hexview/QXHexEditPhase.cpp): the text
   *  mode is remembered, and a modified document's undo list marks the boundary. */
  void HexEditBegin();
  void HexEditEnd();
  [[nodiscard]] bool HasAnnotationPanel() const noexcept { return FHasAnnotationPanel; }
  void SetHasAnnotationPanel(bool Value) { FHasAnnotationPanel = Value; }
  // ---- Annotation bar (annotation/QXMemoAnnotation.cpp) --------------------------------------
  /** Shows the bar: a panel `width` pixels wide at the editor's right on `sheet` (the editor's
   *  parent when null). */
  void CreateAnnotationPanel(QWidget* sheet, int width);
  void FreeAnnotationPanel();
  [[nodiscard]] QWidget* AnnotationPanel() const noexcept { return FAnnotationBar->Panel(); }
  [[nodiscard]] TQXAnnotationBar& AnnotationBar() const noexcept { return *FAnnotationBar; }
  /** What a paint of the bar draws besides the rows' own marks. */
  [[nodiscard]] TAnnotationState AnnotationState() const;
  [[nodiscard]] bool AbbreviationExpanded() const noexcept { return FAbbreviationExpanded; }
  [[nodiscard]] const TCEListObjectRec& ClassRec() const noexcept { return CEClassRec; }
  [[nodiscard]] const TCEListObjectRec& MethodRec() const noexcept { return CEMethodRec; }

  // ---- Code-structure lists (memo/structure) ---------------------------------------------------
  friend class TQXMemoStructure;
  [[nodiscard]] TQXMemoStructure& Structure() const noexcept { return *FStructure; }
  void GetFunctionList(TElWideStrings& AList) { FStructure->GetFunctionList(AList); }
  void GetMainFoldList(bool bSort, bool bClassesLast, TCEListItemTypes ListTypes) {
    FStructure->GetMainFoldList(bSort, bClassesLast, ListTypes);
  }
  void GetMethodFoldList(const TCEListObjectType& obj, bool bSort, bool bMethodsFirst, TCEListItemTypes ListTypes,
                         bool bFind, bool bParams) {
    FStructure->GetMethodFoldList(obj, bSort, bMethodsFirst, ListTypes, bFind, bParams);
  }
  [[nodiscard]] int GetCurrentMethodID(int& nLine, int& nLevel) { return FStructure->GetCurrentMethodID(nLine, nLevel); }
  void GetCurrentClassAndMethodID(int& nClassId, int& nMethodId) { FStructure->GetCurrentClassAndMethodID(nClassId, nMethodId); }
  [[nodiscard]] int GetCurrentTagID() { return FStructure->GetCurrentTagID(); }
  [[nodiscard]] int FindIdItemLine(int id, TCEListItemType itemType) const { return FStructure->FindIdItemLine(id, itemType); }
  void GotoIdItem(int id, TCEListItemType itemType) { FStructure->GotoIdItem(id, itemType); }
  void FindMethodInFoldList(const TObject* obj1, const TObject* obj2) { FStructure->FindMethodInFoldList(obj1, obj2); }
  [[nodiscard]] int FindModuleFunction(std::u16string_view s, bool bDecl, int Start) {
    return FStructure->FindModuleFunction(s, bDecl, Start);
  }
  void FindTagFromId(int id, std::u16string_view s, int nr) { FStructure->FindTagFromId(id, s, nr); }
  void FindTodoItem(int index) { FStructure->FindTodoItem(index); }
  void SelNodesAdd(int ns, int ne) { FStructure->SelNodesAdd(ns, ne); }
  void SelNodesRemove(int line) { FStructure->SelNodesRemove(line); }
  void acnIndentByFold() { FStructure->acnIndentByFold(); }

  // ==== Saving, reloading and backups (QXMemoSave.cpp) =============================================
  /** The whole save: the save functions, the automatic-save skip, the backup (a copy; backup
   *  problems never stop the save, see LastBackup) and the write. */
  TSaveResult SaveToFile(const std::string& FileName, const TMemoSaveFlags& Flags) override;
  using TQXCustomMemo::SaveToFile;
  /** SaveToFile with FilePath. */
  TSaveResult SaveDocument(const TMemoSaveFlags& Flags);
  /** Undoes or redoes until the undo list's position is Pos; a position the list cannot reach
   *  goes as far as it can. */
  void RevertTo(int Pos);
  /** Last known modification time of the document's file and of its recovery copy (days since
   *  30 December 1899, local time); kept in the line store for the host. */
  [[nodiscard]] TDateTime FileTimeStamp() const;
  void SetFileTimeStamp(TDateTime Value);
  [[nodiscard]] TDateTime TempFileTimeStamp() const;
  void SetTempFileTimeStamp(TDateTime Value);
  /** What the backup step of the last save did. */
  [[nodiscard]] const TBackupResult& LastBackup() const noexcept { return FLastBackup; }
  /** The save functions (text passes before a save) in their order; each pass that changes the
   *  text is one undo step. */
  virtual void RunSaveFunctions();
  // END OF SAVING BLOCK

private:
  void DefaultGutterClick(int LineNo);

  int CEListBIdNr = -1;
  bool FAbbreviationExpanded = false;
  std::unique_ptr<TQXMemoClips> FClips;
  // The hint window shows the expansion preview: its first line, to tell it from other hints.
  std::u16string FAbbreviationHintHead;
  bool FAddToMRU = true;
  bool FCaptureClipboard = false;
  std::unique_ptr<TElWideStringList> FCEList1;
  std::unique_ptr<TElWideStringList> FCEList2;
  int FCEListIndex1 = -1;
  int FCEListIndex2 = -1;
  int FCodeExplorerView = -1;
  bool FInitClipboardCapture = false;
  int FLocalRemoteID = 0;
  std::uint64_t FNextInChain = 0;
  bool FNumEveryLine = false;
  bool FSaveTabsAsSpaces = false;
  bool FAllowTrailingBlankLineAtSave = false;
  std::unique_ptr<TElWideStringList> FCEFavoriteList;
  TCEListItemTypes FCEListItemTypes = 0;
  int FClipEndLine = -1;
  int FClipStartLine = -1;
  int FClipTabIndex = -1;
  bool FHomeEndKeysIgnoreSoftBreaks = false;
  int FMaxBackupFiles = 3;
  bool FMonitorLogFileFollowTail = true;
  bool FOldReadOnly = false;
  std::u16string FRemoveCharsString;
  bool FSaveAndRemoveCharacters = false;
  bool FSaveWithoutTrailingBlankLines = false;
  bool FShowLineChanges = true;
  bool FSpaceShouldExpandAbbreviations = false;
  std::u16string FSyntaxType;
  int FTabCharsChangedLines = 0;
  int FTabCharsReplaced = 0;
  bool FTabShouldExpandAbbreviations = true;
  std::uint32_t FTextModeEncoding = 0;
  bool FTextModeEncodingBOM = false;
  double FTextModeFileTimeStamp = 0.0;
  bool FTextModeWordWrap = false;
  int FThreadCurX = 0;
  int FThreadCurY = 0;
  TCEListObjectRec CEClassRec;
  TCEListObjectRec CEMethodRec;
  // Saving, reloading and backups.
  TBackupResult FLastBackup;
  std::unique_ptr<TQXMemoStructure> FStructure = std::make_unique<TQXMemoStructure>(*this);
  std::unique_ptr<TQXAnnotationBar> FAnnotationBar;
  std::unique_ptr<TQXClipboardCapture> FClipboardCapture;  // made when capture first starts
};

}  // namespace wexo
