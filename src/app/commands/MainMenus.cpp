/** @file MainMenus.cpp
 *  The menu listings, building the menus, and what opening a menu does. */
#include "app/commands/MainMenus.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPointer>
#include <QAction>
#include <QActionGroup>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>

#include <algorithm>
#include <exception>

#include "app/commands/Actions.h"
#include "app/program/Main.h"
#include "app/window/MainForm.h"
#include "memo/control/QXMemo.h"
#include "platform/Codec.h"
#include "text/ini/MemIni.h"

namespace wexo::app {

namespace {

// Keeps the editor's menus as constant listings, builds Qt menus from them and refreshes their
// state and captions as they open. Build turns a listing into QMenus and QActions and records them
// by name in FMenus and FItems, which the lookup, binding and translation methods share. An item
// naming an action mirrors and triggers that command, while the others stay disabled until
// BindItem gives them a handler. Opening a menu updates the commands first, then rewrites captions
// from the global LanguageIni, then fills the parts that vary. The main window must create its
// action list before the menus, and loads the language last.
constexpr TMenuKind I = TMenuKind::Item;
constexpr TMenuKind S = TMenuKind::Separator;
constexpr TMenuKind M = TMenuKind::Submenu;

// Listings in display order: depth, kind, name, action, caption section and key, default caption.
constexpr TMenuEntry kEmFileEntries[] = {
    {0, I, "emfNew", "NewAction", u"Menu", u"0000"},
    {0, M, "emfNewFile", "", u"Misc", u"529"},
    {0, S},
    {0, I, "emfOpen", "OpenAction", u"Menu", u"0001"},
    {0, M, "mruReopen", "", u"Menu", u"0002"},
    {0, I, "emfSave", "SaveAction", u"Menu", u"0004"},
    {0, I, "emfSaveAs", "SaveAsAction", u"Menu", u"0005"},
    {0, I, "emfSaveAll", "SaveAllAction", u"Menu", u"0018"},
    {0, S},
    {0, I, "emfClose", "CloseAction", u"Menu", u"0015"},
    {0, I, "emfCloseAll", "CloseAllAction", u"Menu", u"0016"},
    {0, S},
    {0, I, "emfPrintPreview", "PrintPreviewAction", u"Menu", u"0008"},
    {0, I, "emfPrint", "PrintAction", u"Menu", u"0009"},
    {0, M, "emfExport", "", u"Menu", u"0020"},
    {1, I, "emfExportHtml", "ExportHtmlAction", u"Menu", u"0021"},
    {1, I, "emfExportXhtml", "ExportXhtmlAction", u"Menu", u"0022"},
    {1, I, "emfExportRtf", "ExportRtfAction", u"Menu", u"0023"},
    {0, S},
    {0, I, "emfExit", "ExitAction", u"Menu", u"0011"},
};
// Entry names are lookup keys for Item, Menu and BindItem, and FItems is one map for all listings,
// so a name must not be used twice, even in different menus. That is why the context menu has
// popCut where this menu has emeCut, although both follow CutAction.
constexpr TMenuEntry kEmEditEntries[] = {
    {0, I, "emeUndo", "UndoAction", u"Menu", u"1000"},
    {0, I, "emeRedo", "RedoAction", u"Menu", u"1001"},
    {0, S},
    {0, I, "emeCut", "CutAction", u"Menu", u"1003"},
    {0, I, "emeCopy", "CopyAction", u"Menu", u"1004"},
    {0, I, "emePaste", "PasteAction", u"Menu", u"1005"},
    {0, I, "emeSmartPaste", "SmartPasteAction", u"Menu", u"1007"},
    {0, I, "emeDelete", "DeleteAction", u"Menu", u"1006"},
    {0, S},
    {0, I, "emeDuplicateLine", "DupLineAction", u"Menu", u"1019"},
    {0, I, "emeRemoveLines", "DelLineAction", u"Menu", u"1020"},
    {0, M, "emeMoreLineOperations", "", u"Menu", u"1047"},
    {1, I, "emeSplitLines", "SplitLinesAction", u"Menu", u"1045"},
    {1, I, "emeJoinLines", "JoinLinesAction", u"Menu", u"1046"},
    {1, I, "emeCompressLines", "CompressLinesAction", u"Menu", u"1074"},
    {1, S},
    {1, I, "emeMoveLinesUp", "MoveLineUpAction", u"Menu", u"1043"},
    {1, I, "emeMoveLinesDown", "MoveLineDownAction", u"Menu", u"1044"},
    {1, S},
    {1, I, "emeDeleteBlankLines", "DeleteBlankLinesAction", u"Menu", u"1049"},
    {1, I, "emeDeleteDuplicateLines", "DeleteDuplicateLinesAction", u"Menu", u"1088"},
    {1, I, "emeDeleteRedundantBlankLines", "DeleteRedundantBlankLinesAction", u"Menu", u"1083"},
    {0, S},
    {0, M, "emeInsert", "", u"Menu", u"1094"},
    {1, I, "emeInsertDateTime", "InsertDateTimeAction", u"Menu", u"1018"},
    {1, I, "emeInsertAscNumbers", "InsertAscNumbersAction", u"Menu", u"1075"},
    {1, I, "emeInsertFile", "InsertFileAction", u"Menu", u"1040"},
    {0, I, "emeAutoComplete", "AutoCompleteAction", u"Menu", u"1120", u"Completion List\tCtrl+Space"},
    {0, I, "emeWordComplete", "WordCompleteAction", u"Menu", u"1121", u"&Word Completion"},
    {0, M, "emeSelect", "", u"Menu", u"1048"},
    {1, I, "emeSelectAll", "SelectAllAction", u"Menu", u"1008"},
    {1, S},
    {1, I, "emeSelectWord", "SelectWordAction", u"Menu", u"1038"},
    {1, I, "emeSelectBraceEnclosed", "SelectBraceEnclosedAction", u"Menu", u"1036"},
    {1, I, "emeSelectBraceEnclosed2", "SelectBraceEnclosed2Action", u"Menu", u"1084"},
    {1, I, "emeSelectLine", "SelectLineAction", u"Menu", u"1037"},
    {1, I, "emeSelectToBeginOfLine", "SelectToBeginOfLineAction", u"Menu", u"1028"},
    {1, I, "emeSelectToEndOfLine", "SelectToEndOfLineAction", u"Menu", u"1027"},
    {1, I, "emeSelectToBeginOfSentence", "SelectToBeginOfSentenceAction", u"Menu", u"1059"},
    {1, I, "emeSelectToEndOfSentence", "SelectToEndOfSentenceAction", u"Menu", u"1060"},
    {1, I, "emeSelectSentence", "SelectSentenceAction", u"Menu", u"1058"},
    {1, I, "emeSelectParagraph", "SelectParagraphAction", u"Menu", u"1090"},
    {1, I, "emeSelectTag", "SelectTagAction", u"Menu", u"1039"},
    {0, M, "emeMultiSelect", "", u"Menu", u"1089"},
    {1, I, "emeAddMultiAndFindNext", "MultiAddAndFindNextAction", u"Menu", u"1091"},
    {1, I, "emeSkipMultiAndFindNext", "MultiSkipAndFindNextAction", u"Menu", u"1092"},
    {1, I, "emeMultiUndo", "MultiUndoSelectionAction", u"Menu", u"1093"},
    {0, S},
    {0, I, "emeSyncEditMode", "SyncEditModeAction", u"Hints", u"032"},
    {0, I, "emeReadOnly", "ReadOnlyAction", u"Messages", u"016", u"Read only"},
    {0, S},
    {0, M, "emeColumn", "", u"Menu", u"1022"},
    {1, I, "emeColumnsFill", "ColumnsInsertAction", u"Menu", u"1024"},
    {1, I, "emeColumnClear", "ColumnsClearAction", u"Menu", u"1025"},
    {1, I, "emeColumnsStatistics", "ColumnsStatisticsAction", u"Menu", u"1071"},
    {0, I, "emeColumnMode", "ColumnModeAction", u"Menu", u"1017"},
};
// The listing with the deepest nesting: bookmarks 0 to 9 sit at depth 2, below two submenus of
// depth 1. Both submenus read the same caption keys 2090 to 2099, so one translated text serves
// the set and the go-to item of a number; only the action differs.
constexpr TMenuEntry kEmSearchEntries[] = {
    {0, I, "emsQuickFind", "QuickFindAction", u"Menu", u"2018"},
    {0, S},
    {0, I, "emsFind", "FindAction", u"Menu", u"2000"},
    {0, I, "emsReplace", "ReplaceAction", u"Menu", u"2001"},
    {0, I, "emsFindInFiles", "FindInFilesAction", u"Menu", u"2054"},
    {0, I, "emsFindNext", "FindNextAction", u"Menu", u"2009"},
    {0, I, "emsFindPrevious", "FindPreviousAction", u"Menu", u"2010"},
    {0, S},
    {0, M, "emsHighlight", "", u"Menu", u"2022"},
    {1, I, "emsHighlightWord", "HighlightWordAction", u"Menu", u"2019"},
    {1, I, "emsHighlightSelection", "HighlightSelectionAction", u"Menu", u"2023"},
    {1, I, "emsHighlightExpression", "", u"Menu", u"2058"},
    {1, S},
    {1, I, "emsUnhighlightWord", "UnhighlightWordAction", u"Menu", u"2020"},
    {1, I, "emsUnhighlightSelection", "UnhighlightSelectionAction", u"Menu", u"2024"},
    {1, I, "emsUnhighlightSearch", "UnhighlightSearchAction", u"Menu", u"2021"},
    {1, I, "emsUnhighlightAll", "UnhighlightAllAction", u"Menu", u"2025"},
    {0, S},
    {0, I, "emsGoto", "GotoAction", u"FindReplace", u"177"},
    {0, S},
    {0, I, "emsMatchingBracket", "MatchingBracketAction", u"Menu", u"2008"},
    {0, S},
    {0, M, "emsBookmarks", "", u"Menu", u"2033"},
    {1, I, "emsToggleBookmark", "ToggleBookmarkAction", u"Menu", u"2015"},
    {1, I, "emsPreviousBookmark", "PreviousBookmarkAction", u"Menu", u"2017"},
    {1, I, "emsNextBookmark", "NextBookmarkAction", u"Menu", u"2016"},
    {1, I, "emsClearAllBookmarks", "ClearAllBookmarksAction", u"Menu", u"2035"},
    {1, S},
    {1, M, "emsSetBookmark", "", u"Menu", u"2080", u"&Set Bookmark"},
    {2, I, "emsSetBookmark0", "SetBookmark0Action", u"Menu", u"2090", u"Bookmark &0"},
    {2, I, "emsSetBookmark1", "SetBookmark1Action", u"Menu", u"2091", u"Bookmark &1"},
    {2, I, "emsSetBookmark2", "SetBookmark2Action", u"Menu", u"2092", u"Bookmark &2"},
    {2, I, "emsSetBookmark3", "SetBookmark3Action", u"Menu", u"2093", u"Bookmark &3"},
    {2, I, "emsSetBookmark4", "SetBookmark4Action", u"Menu", u"2094", u"Bookmark &4"},
    {2, I, "emsSetBookmark5", "SetBookmark5Action", u"Menu", u"2095", u"Bookmark &5"},
    {2, I, "emsSetBookmark6", "SetBookmark6Action", u"Menu", u"2096", u"Bookmark &6"},
    {2, I, "emsSetBookmark7", "SetBookmark7Action", u"Menu", u"2097", u"Bookmark &7"},
    {2, I, "emsSetBookmark8", "SetBookmark8Action", u"Menu", u"2098", u"Bookmark &8"},
    {2, I, "emsSetBookmark9", "SetBookmark9Action", u"Menu", u"2099", u"Bookmark &9"},
    {1, M, "emsGotoBookmark", "", u"Menu", u"2081", u"&Go to Bookmark"},
    {2, I, "emsGotoBookmark0", "GotoBookmark0Action", u"Menu", u"2090", u"Bookmark &0"},
    {2, I, "emsGotoBookmark1", "GotoBookmark1Action", u"Menu", u"2091", u"Bookmark &1"},
    {2, I, "emsGotoBookmark2", "GotoBookmark2Action", u"Menu", u"2092", u"Bookmark &2"},
    {2, I, "emsGotoBookmark3", "GotoBookmark3Action", u"Menu", u"2093", u"Bookmark &3"},
    {2, I, "emsGotoBookmark4", "GotoBookmark4Action", u"Menu", u"2094", u"Bookmark &4"},
    {2, I, "emsGotoBookmark5", "GotoBookmark5Action", u"Menu", u"2095", u"Bookmark &5"},
    {2, I, "emsGotoBookmark6", "GotoBookmark6Action", u"Menu", u"2096", u"Bookmark &6"},
    {2, I, "emsGotoBookmark7", "GotoBookmark7Action", u"Menu", u"2097", u"Bookmark &7"},
    {2, I, "emsGotoBookmark8", "GotoBookmark8Action", u"Menu", u"2098", u"Bookmark &8"},
    {2, I, "emsGotoBookmark9", "GotoBookmark9Action", u"Menu", u"2099", u"Bookmark &9"},
    {1, S},
    {1, I, "emsBookmarkDuplicatedLines", "BookmarksDuplicatedLinesAction", u"Menu", u"2055"},
    {1, I, "emsCutBookmarkedLines", "CutBookmarkedLinesAction", u"Menu", u"2056"},
    {1, I, "emsCopyBookmarkedLines", "CopyBookmarkedLinesAction", u"Menu", u"2057"},
    {1, I, "emsDeleteBookmarkedLines", "DeleteBookmarkedLinesAction", u"Menu", u"2036"},
    {1, S},
    {0, S},
    {0, I, "emsShowSearchResult", "", u"FindReplace", u"214"},
    {0, I, "emsWordCount", "WordCountAction", u"Menu", u"2032"},
    {0, M, "emsMore", "", u"Menu", u"2037"},
    {1, I, "emsNextOccurence", "NextOccurenceAction", u"Menu", u"2003"},
    {1, I, "emsPreviousOccurence", "PreviousOccurenceAction", u"Menu", u"2004"},
    {1, I, "emsNextNode", "NextNodeAction", u"Menu", u"2011"},
    {1, I, "emsPreviousNode", "PreviousNodeAction", u"Menu", u"2012"},
    {1, I, "emsNextChange", "NextChangeAction", u"Menu", u"2013"},
    {1, I, "emsPreviousChange", "PreviousChangeAction", u"Menu", u"2014"},
};
// Show and hide items take their tick from the command they name, because Build copies its
// checkable and checked state. emvShowToolbar names no action, so it stays disabled until BindItem
// is called for it.
constexpr TMenuEntry kEmViewEntries[] = {
    {0, I, "emvShowToolbar", "", u"Menu", u"3039"},
    {0, S},
    {0, I, "emvShowCursorLine", "ShowCursorLineAction", u"Menu", u"3060"},
    {0, I, "emvShowIndentLines", "ShowIndentLinesAction", u"Menu", u"3032"},
    {0, I, "emvShowDocumentMap", "ShowDocumentMapAction", u"Menu", u"3053"},
    {0, I, "emvShowAnnotationBar", "ShowAnnotationBarAction", u"Menu", u"3055"},
    {0, I, "emvShowRuler", "ShowRulerAction", u"Menu", u"3021"},
    {0, S},
    {0, I, "emvUseAltFont", "UseAltFontAction", u"Menu", u"3037"},
    {0, M, "emvZoom", "", u"Menu", u"3062"},
    {1, I, "emvZoomIn", "ZoomInAction", u"Menu", u"3063"},
    {1, I, "emvZoomOut", "ZoomOutAction", u"Menu", u"3064"},
    {1, I, "emvZoomReset", "ZoomResetAction", u"Menu", u"3065"},
    {0, S},
    {0, I, "emvShowLineNumbers", "ShowLineNumbersAction", u"Menu", u"3007"},
    {0, I, "emvHexadecimalView", "ToggleHexViewAction", u"Menu", u"3016"},
    {0, S},
    {0, M, "emvSpecialChars", "", u"Menu", u"3012"},
    {1, I, "emvSpaces", "ShowWhiteSpacesAction", u"Menu", u"3033"},
    {1, I, "emvShowLineBreaks", "ShowLineBreaksAction", u"Menu", u"3014"},
    {0, I, "emvWordwrap", "WordwrapModeAction", u"Menu", u"4005"},
};
// The encoding, line-break and trigger-key items name no action: whoever handles them has to bind
// them by entry name, so renaming an entry breaks that binding without a compile error. emfMixed
// has neither action nor caption key, which Build and Translate both treat as a special case.
constexpr TMenuEntry kEmFormatEntries[] = {
    {0, M, "emfEncoding", "", u"Convert", u"008"},
    {1, I, "emfAnsi", "", u"Menu", u"4039"},
    {1, I, "emfUTF8", "", u"Menu", u"4040"},
    {1, I, "emfUTF8wo", "", u"Menu", u"4041"},
    {1, I, "emfUTF16", "", u"Menu", u"4042"},
    {1, I, "emfUTF16wo", "", u"Menu", u"4043"},
    {1, I, "emfUTF16BE", "", u"Menu", u"4044"},
    {1, I, "emfUTF16BEwo", "", u"Menu", u"4045"},
    {0, M, "emfNewlineFormat", "", u"Menu", u"4035"},
    {1, I, "emfCRLF", "", u"Options EditMisc", u"089"},
    {1, I, "emfLF", "", u"Options EditMisc", u"090"},
    {1, I, "emfCR", "", u"Options EditMisc", u"091"},
    {1, I, "emfMixed", ""},
    {0, S},
    {0, M, "emfAbbreviations", "", u"Menu", u"4027"},
    {1, I, "emfExpandAbbreviation", "ExpandAbbreviationAction", u"Html", u"688"},
    {1, I, "emfWrapAbbreviation", "WrapWithAbbreviationAction", u"Html", u"689"},
    {1, S},
    {1, I, "emfExpandAbbrevAtCursor", "ExpandAbbrevAtCursorAction", u"Menu", u"4028"},
    {1, I, "emfDisplayAbbrevList", "DisplayAbbrevListAction", u"Menu", u"4055"},
    {1, I, "emfDisplayAbbrevHint", "DisplayAbbrevHintAction", u"Menu", u"4054"},
    {1, S},
    {1, M, "emfTriggerKeys", "", u"Menu", u"4053"},
    {2, I, "emfSpaceTrigger", "", u"Menu", u"4052"},
    {2, I, "emfTabTrigger", "", u"Menu", u"4029"},
    {0, S},
    {0, M, "emfBlockReformatting", "", u"Menu", u"4013"},
    {1, I, "emfReformatParagraph", "ReformatParagraphAction", u"Menu", u"4012"},
    {1, I, "emfReformatParagraphFirstLine", "ReformatParagraphIndentAction", u"Menu", u"4047"},
    {1, I, "emfReformatParagraphFollowingLines", "ReformatParagraphIndent2Action", u"Menu", u"4048"},
    {1, S},
    {1, I, "emfReformatBlock", "ReformatBlockAction", u"Menu", u"4014"},
    {1, I, "emfReformatBlockIndent", "ReformatBlockIndentAction", u"Menu", u"4015"},
    {1, S},
    {1, I, "emfLeftAlign", "ReformatLeftAlignAction", u"Menu", u"4016"},
    {1, I, "emfRightAlign", "ReformatRightAlignAction", u"Menu", u"4017"},
    {1, I, "emfCenterAlign", "ReformatCenterAlignAction", u"Menu", u"4018"},
    {0, S},
    {0, I, "emfIndentBlock", "IndentAction", u"Menu", u"4000"},
    {0, I, "emfUnindentBlock", "UnindentAction", u"Menu", u"4001"},
    {0, S},
    {0, I, "emfIndentByFold", "IndentByFoldAction", u"UndoActions", u"041"},
    {0, I, "emfAlignedColumns", "AlignedColumnsAction", u"Menu", u"4046"},
    {0, S},
    {0, I, "emfToggleComments", "ToggleCommentsAction", u"Menu", u"4019"},
    {0, S},
    {0, M, "emfCase", "", u"Menu", u"4034"},
    {1, I, "emfCapitalize", "CapitalizeAction", u"Menu", u"4009"},
    {1, I, "emfUppercase", "UppercaseAction", u"Menu", u"4003"},
    {1, I, "emfLowercase", "LowercaseAction", u"Menu", u"4004"},
    {1, I, "emfInvertCase", "InvertCaseAction", u"Menu", u"4036"},
    {0, S},
    {0, M, "emfTabsAndSpaces", "", u"Menu", u"4022"},
    {1, I, "emfConvertTabsToSpaces", "ConvertTabsToSpacesAction", u"Menu", u"4023"},
    {1, I, "emfConvertSpacesToTabs", "ConvertSpacesToTabsAction", u"Menu", u"4025"},
    {1, I, "emfConvertLeadingSpacesToTabs", "ConvertLeadingSpacesToTabsAction", u"Menu", u"4026"},
    {1, S},
    {1, I, "emfRemoveTrailingSpaces", "RemoveTrailingSpacesAction", u"Menu", u"4024"},
    {0, S},
    {0, M, "emfSort", "", u"Menu", u"10015"},
    {1, I, "emfAdvancedSort", "SortAction", u"Menu", u"4037"},
    {1, S},
    {1, I, "emfAscSort", "SortAscAction", u"Menu", u"4010"},
    {1, I, "emfDescSort", "SortDescAction", u"Menu", u"4011"},
    {1, I, "emfAscNumSort", "SortAscNumAction", u"Menu", u"4020"},
    {1, I, "emfDescNumSort", "SortDescNumAction", u"Menu", u"4021"},
    {0, S},
    {0, I, "emfWrapLines", "WrapLinesAtMarginAction", u"Menu", u"4007"},
    {0, I, "emfUnwrapLines", "UnwrapLinesAction", u"Menu", u"4008"},
};
constexpr TMenuEntry kEmMacroEntries[] = {
    {0, I, "emMacroQuickRec", "MacroQuickRecAction", u"Menu", u"9001"},
    {0, I, "emMacroStop", "MacroStopAction", u"Menu", u"9002"},
    {0, I, "emMacroPlay", "MacroPlayAction", u"Menu", u"9003"},
    {0, I, "emMacroPlayTimes", "MacroPlayTimesAction", u"Menu", u"9004"},
};
// LanguagesMenu, emiSpellers and emiSyntax are listed without children and start out empty.
// LanguagesMenuClick fills the first of them when this menu opens. mColorSchemes gets its items at
// run time as well, and TranslateColorSchemes captions them.
constexpr TMenuEntry kEmEnvironmentEntries[] = {
    {0, M, "emiThemes", "", u"Menu", u"5010"},
    {1, I, "emvCustomize", "", u"Menu", u"5011"},
    {1, S},
    {1, M, "mColorSchemes", "", u"Menu", u"5015"},
    {1, S},
    {0, M, "LanguagesMenu", "", u"Addons", u"006"},
    {0, M, "emiSpellers", "", u"Menu", u"10009"},
    {0, M, "emiSyntax", "", u"Addons", u"005"},
    {0, S},
    {0, I, "emiOptions", "", u"Menu", u"5001"},
};
constexpr TMenuEntry kEmToolsEntries[] = {
    {0, M, "emtEvaluate", "", u"Menu", u"6014"},
    {1, I, "emtEvaluateAndPaste", "EvaluateAndPasteAction", u"Menu", u"6013"},
    {1, I, "emtEvaluateAndReplace", "EvaluateAndReplaceAction", u"Menu", u"6020"},
    {1, I, "emtEvaluateExpression", "EvaluateAction", u"Menu", u"6012"},
    {0, S},
    {0, I, "emtOpenColorDlg", "OpenColorDlgAction", u"Menu", u"6003"},
    {0, S},
    {0, I, "emtOpenCmdPrompt", "OpenCmdPromptAction", u"Menu", u"6005"},
};
// The first three entries belong to spelling, and their position matters: PopupOpening inserts
// suggestions in front of mDiv01, giving suggestions, mDiv01, popAddSpellWord, mDiv02, then the
// ordinary items. The two separators are named so that they can be looked up and hidden; the
// unnamed ones cannot be reached through Item.
constexpr TMenuEntry kPopupMenuEntries[] = {
    {0, S, "mDiv01"},
    {0, I, "popAddSpellWord", "", u"Menu", u"10016"},
    {0, S, "mDiv02"},
    {0, I, "popSave", "SaveAction", u"Menu", u"0004"},
    {0, I, "popSaveAs", "SaveAsAction", u"Menu", u"0005"},
    {0, S},
    {0, I, "popCut", "CutAction", u"Menu", u"1003"},
    {0, I, "popCopy", "CopyAction", u"Menu", u"1004"},
    {0, I, "popPaste", "PasteAction", u"Menu", u"1005"},
    {0, I, "popDelete", "DeleteAction", u"Menu", u"1006"},
    {0, S},
    {0, I, "popSelectAll", "SelectAllAction", u"Menu", u"1008"},
    {0, S},
    {0, M, "popCase", "", u"Menu", u"4034"},
    {1, I, "popCapitalize", "CapitalizeAction", u"Menu", u"4009"},
    {1, I, "PopUpperCase", "UppercaseAction", u"Menu", u"4003"},
    {1, I, "PopLowerCase", "LowercaseAction", u"Menu", u"4004"},
    {1, I, "popInvertCase", "InvertCaseAction", u"Menu", u"4036"},
    {0, S},
    {0, M, "popHighlight", "", u"Menu", u"2022"},
    {1, I, "popHighlightWord", "HighlightWordAction", u"Menu", u"2019"},
    {1, I, "popHighlightSelection", "HighlightSelectionAction", u"Menu", u"2023"},
    {1, S},
    {1, I, "popUnhighlightWord", "UnhighlightWordAction", u"Menu", u"2020"},
    {1, I, "popUnhighlightSelection", "UnhighlightSelectionAction", u"Menu", u"2024"},
    {1, I, "popUnhighlightSearch", "UnhighlightSearchAction", u"Menu", u"2021"},
    {1, S},
    {1, I, "popUnhighlightAll", "UnhighlightAllAction", u"Menu", u"2025"},
    {0, S},
    {0, M, "popLines", "", u"Menu", u"1047"},
    {1, I, "popLinesUp", "MoveLineUpAction", u"Menu", u"1043"},
    {1, I, "popLinesDown", "MoveLineDownAction", u"Menu", u"1044"},
    {1, I, "popJoinLines", "JoinLinesAction", u"Menu", u"1046"},
    {1, I, "popSplitLines", "SplitLinesAction", u"Menu", u"1045"},
    {1, I, "popIndent", "IndentAction", u"Menu", u"4000"},
    {1, I, "popUnindent", "UnindentAction", u"Menu", u"4001"},
    {1, I, "popWrap", "WrapLinesAtMarginAction", u"Menu", u"4007"},
    {0, I, "popGotoLine", "GotoAction", u"Menu", u"2007"},
    {0, I, "popSync", "SyncEditModeAction", u"Hints", u"032"},
    {0, M, "popSort", "", u"Menu", u"10015"},
    {1, I, "popSortAdv", "SortAction", u"Menu", u"4037"},
    {1, I, "popSortAsc", "SortAscAction", u"Menu", u"4010"},
    {1, I, "popSortDesc", "SortDescAction", u"Menu", u"4011"},
    {1, I, "popSortAscNum", "SortAscNumAction", u"Menu", u"4020"},
    {1, I, "popSortDescNum", "SortDescNumAction", u"Menu", u"4021"},
    {0, S},
    {0, I, "popReadOnly", "ReadOnlyAction", u"Messages", u"016", u"Read only"},
    {0, S},
    {0, M, "PopFold", "", u"Menu", u"10001"},
    {1, I, "PopFoldNearest", "FoldNearestAction", u"Menu", u"10003"},
    {1, I, "PopFoldNearestRegion", "FoldNearestRegionAction", u"Menu", u"10004"},
    {1, S},
    {1, I, "popFoldNested", "FoldNestedAction", u"Menu", u"10007"},
    {1, I, "popFoldNestedRegion", "FoldNestedRegionsAction", u"Menu", u"10008"},
    {1, S},
    {1, I, "popFoldFromSelection", "FoldFromSelectionAction", u"Menu", u"10017"},
    {1, I, "popRemoveSelFold", "RemoveSelectionFoldAction", u"Menu", u"10018"},
    {1, S},
    {1, I, "PopFoldAll", "FoldAllAction", u"Menu", u"10005"},
    {0, M, "PopUnfold", "", u"Menu", u"10002"},
    {1, I, "PopUnfoldNearest", "UnfoldNearestAction", u"Menu", u"10003"},
    {1, I, "PopUnfoldNearestRegion", "UnfoldNearestRegionAction", u"Menu", u"10004"},
    {1, S},
    {1, I, "PopUnfoldAll", "UnfoldAllAction", u"Menu", u"10005"},
    {0, S},
    {0, I, "popRefresh", "RefreshMemoAction", u"Hints", u"204"},
    {0, S},
    {0, I, "PopClose", "CloseAction", u"Menu", u"0015"},
};
// Only emhContent follows a command of the action list. The others need BindItem; emhChanges gets
// its handler in TMainForm::CreateMenus.
constexpr TMenuEntry kEmHelpEntries[] = {
    {0, I, "emhContent", "OpenHelpAction", u"Menu", u"7000"},
    {0, I, "emhKeys", "", u"Menu", u"7002"},
    {0, I, "emhRegular", "", u"Hints", u"294"},
    {0, I, "emhEmmet", "", u"Menu", u"7006"},
    {0, S},
    {0, I, "emhForum", "", u"Menu", u"7007"},
    {0, I, "emhDonate", "", u"Menu", u"7008"},
    {0, S},
    {0, I, "emhChanges", "", u"Menu", u"7005"},
    {0, I, "emhAbout", "", u"Menu", u"7001"},
};

// The context menu of an editor in hex view or binary mode.
constexpr TMenuEntry kHexPopupMenuEntries[] = {
    {0, I, "hpUndo", "UndoAction", u"Menu", u"1000"},
    {0, I, "hpRedo", "RedoAction", u"Menu", u"1001"},
    {0, S},
    {0, I, "hpCut", "CutAction", u"Menu", u"1003"},
    {0, I, "hpCopy", "CopyAction", u"Menu", u"1004"},
    {0, I, "hpPaste", "PasteAction", u"Menu", u"1005"},
    {0, I, "hpDelete", "DeleteAction", u"Menu", u"1006"},
    {0, S},
    {0, I, "hpSelectAll", "SelectAllAction", u"Menu", u"1008"},
    {0, M, "hpCopyAs", "", u"Menu", u"3109", u"Cop&y As"},
    {1, I, "hpCopyAsText", "", u"Menu", u"3110", u"&Text"},
    {1, S},
    {1, I, "hpCopyAsBasic", "", u"Menu", u"3111", u"&Basic Array"},
    {1, I, "hpCopyAsCSharp", "", u"Menu", u"3112", u"C&# Array"},
    {1, I, "hpCopyAsC", "", u"Menu", u"3113", u"&C Array"},
    {1, I, "hpCopyAsJava", "", u"Menu", u"3114", u"&Java Array"},
    {1, I, "hpCopyAsPascal", "", u"Menu", u"3115", u"&Pascal Array"},
    {1, S},
    {1, I, "hpCopyAsHtml", "", u"Menu", u"3116", u"&HTML"},
    {1, I, "hpCopyAsRtf", "", u"Menu", u"3117", u"&RTF"},
    {0, S},
    {0, M, "mHexBytesPerColumn", "", u"Menu", u"3101", u"Bytes per Co&lumn"},
    {1, I, "mHexBytesPerColumn1", "", u"Menu", u"3102", u"&1"},
    {1, I, "mHexBytesPerColumn2", "", u"Menu", u"3103", u"&2"},
    {0, M, "mHexBytesPerRow", "", u"Menu", u"3104", u"Bytes per Ro&w"},
    {1, I, "mHexBytesPerRow1", "", u"Menu", u"3105", u"&16"},
    {1, I, "mHexBytesPerRow2", "", u"Menu", u"3106", u"&24"},
    {1, I, "mHexBytesPerRow3", "", u"Menu", u"3107", u"&32"},
    {0, I, "mHexAsAscii", "", u"Menu", u"3108", u"A&SCII"},
    {0, S},
    {0, I, "hpHexView", "ToggleHexViewAction", u"Menu", u"3016"},
};

// The order here is the order of the menus in the menu bar; the two popup listings never enter the
// bar. A listing's name is also its menu's object name, its key in FMenus and the value
// MenuOpening compares, so a rename has to be carried through all of these places.
constexpr TMenuListing kListings[] = {
    {"emFile", kEmFileEntries},     {"emEdit", kEmEditEntries},   {"emSearch", kEmSearchEntries},
    {"emView", kEmViewEntries},     {"emFormat", kEmFormatEntries}, {"emMacro", kEmMacroEntries},
    {"emEnvironment", kEmEnvironmentEntries}, {"emTools", kEmToolsEntries}, {"emHelp", kEmHelpEntries},
    {"PopupMenu", kPopupMenuEntries}, {"HexPopupMenu", kHexPopupMenuEntries},
};

// Tells the listings that become free-standing context menus from those that go into the menu bar.
// A new context menu has to be added here, otherwise the constructor puts it into the bar.
[[nodiscard]] bool isPopupListing(std::string_view name) { return name == "PopupMenu" || name == "HexPopupMenu"; }

// The length is passed explicitly because a string view need not end in a null character.
[[nodiscard]] QString qtext(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}
// Latin-1 is enough here since the names converted are plain ASCII identifiers, used as Qt object
// names.
[[nodiscard]] QString qname(std::string_view name) {
  return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

/** The caption an entry reads from the language table. */
[[nodiscard]] QString captionOf(const TMenuEntry& entry) {
  // The lookup goes through the language table in use at the time of the call, so calling it again
  // after a language change gives the new caption. The entry's default goes along as the third
  // argument.
  return qtext(LangText(entry.Section, entry.Key, entry.Default));
}

// AttachPopupMenu finds an editor's earlier hook by this object name. The hook class has no
// Q_OBJECT macro, so it cannot be searched for by its own type.
const QString kContextMenuHookName = QStringLiteral("wexoContextMenuHook");

/** Opens the editor context menu where the right button went down, or at the caret for the menu
 *  key and Shift+F10. A click's own screen point is used: a scroll area reports the point in its
 *  viewport's coordinates. */
class TContextMenuHook : public QObject {
public:
  // The editor becomes the QObject parent and so owns the hook, which therefore cannot outlive
  // FEditor. The menus are not owned here.
  TContextMenuHook(QWidget* editor, QMenu* menu, QMenu* hexMenu)
      : QObject(editor), FEditor(editor), FTextMenu(menu), FHexMenu(hexMenu) {
    setObjectName(kContextMenuHookName);
  }

protected:
  // Sees the events of the editor and, for a scroll area, of its viewport. It picks the menu by
  // the editor's present mode, works out a screen point for a context-menu event or a menu key,
  // and opens the menu there. Everything else passes through unchanged.
  bool eventFilter(QObject* watched, QEvent* event) override {
    // An editor that shows bytes has a menu of its own.
    const auto* shown = qobject_cast<const TQXCustomMemo*>(FEditor);
    // The mode is read at every event, so switching to hex view needs no new hook. If the hex menu
    // is gone or was never given, the text menu is used for bytes too.
    QMenu* menu = shown != nullptr && (shown->HexView() || shown->BinaryMode()) && FHexMenu != nullptr ? FHexMenu : FTextMenu;
    // The window that owned the menu may have been destroyed while the editor lives on; the
    // guarded pointer is then null and the event takes its normal course.
    if (menu == nullptr) return QObject::eventFilter(watched, event);
    QPoint at;
    if (event->type() == QEvent::ContextMenu) {
      // Already in screen coordinates, so it holds whether the event was delivered to the editor
      // or to its viewport.
      at = static_cast<QContextMenuEvent*>(event)->globalPos();
    } else if (event->type() == QEvent::KeyPress && watched == FEditor && isMenuKey(*static_cast<QKeyEvent*>(event))) {
      // The editor takes every key it is given, so these keys never turn into a request of their
      // own: the menu opens here, below the caret's character cell.
      if (const auto* memo = qobject_cast<const TQXCustomMemo*>(FEditor)) {
        // The cell's lower left corner is taken, so the menu hangs below the character and leaves
        // it readable. The cell is treated as relative to the viewport, hence the mapping from
        // there and not from the editor.
        const platform::TRect cell = memo->GetCharRect(memo->CurX(), memo->CurY());
        at = memo->viewport()->mapToGlobal(QPoint(cell.Left, cell.Bottom));
      } else {
        // A widget that is not a memo is asked for its caret through Qt's input method query,
        // which answers in the widget's own coordinates.
        at = FEditor->mapToGlobal(FEditor->inputMethodQuery(Qt::ImCursorRectangle).toRect().bottomLeft());
      }
    } else {
      return QObject::eventFilter(watched, event);
    }
    // Accepting the event and returning true ends its journey. Otherwise the key would also reach
    // the editor as input, or a context-menu event on the viewport could go on to the editor and
    // open the menu again.
    event->accept();
    try {
      // popup() emits aboutToShow before it returns, so MenuOpening or PopupOpening runs inside
      // this try, and a failure there becomes a message instead of an exception leaving an event
      // handler, which Qt does not support. It does not wait for a choice, so errors of the chosen
      // command are not caught here.
      menu->popup(at);
    } catch (const std::exception& error) {
      ShowErrorMessage(QString::fromUtf8(error.what()));
    } catch (...) {
      ShowErrorMessage(QStringLiteral("The context menu could not be opened."));
    }
    return true;
  }

private:
  static bool isMenuKey(const QKeyEvent& key) {
    // Only Shift, Ctrl and Alt count. Other flags, such as the keypad flag, are masked out so that
    // they do not spoil the comparison: Shift+F10 matches, Ctrl+Shift+F10 does not.
    const Qt::KeyboardModifiers modifiers = key.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    return (key.key() == Qt::Key_Menu && modifiers == Qt::NoModifier) ||
           (key.key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier);
  }

  QWidget* FEditor;
  // Guarded pointers, because the menus belong to a window and the editor can move to another one.
  // Qt sets them to null when the menu is deleted.
  QPointer<QMenu> FTextMenu;
  QPointer<QMenu> FHexMenu;
};

}  // namespace

// The span refers to constant data of static lifetime, so callers may keep it.
std::span<const TMenuListing> MenuListings() { return kListings; }

// Applies a language table to widgets found by object name anywhere below the window. A target
// that does not exist is skipped, so it can be called while parts of the window are still to be
// created, but it must run again once they are there.
void TranslateWindowTexts(QWidget* window, const TMemIniFileW* language) {
  if (window == nullptr) return;
  const auto text = [&](const TLanguageKey& key) { return qtext(LanguageText(language, key.Section, key.Key)); };
  // A menu caption used as a hint loses its access-key marks.
  const auto hintText = [&](const TLanguageKey& key) {
    std::u16string hint;
    // The hint reader is a member of the table and needs one to exist; with a null table, and for
    // sections other than Menu, the ordinary lookup is used.
    if (language != nullptr && key.Section == u"Menu") language->ReadWideStringHint(key.Section, key.Key, u"", hint);
    else hint = LanguageText(language, key.Section, key.Key);
    return qtext(hint);
  };
  for (const TLanguageKey& key : kMenuCaptionKeys) {
    // The menus of the bar are created with empty titles, and Translate writes only the entries
    // inside a listing, so a bar menu's own title has to come from here.
    if (auto* menu = window->findChild<QMenu*>(qname(key.Target))) menu->setTitle(text(key));
  }
  const std::span<const TLanguageKey> hintKeys[] = {kToolbarHintKeys, kFindPanelHintKeys};
  for (const std::span<const TLanguageKey> keys : hintKeys) {
    for (const TLanguageKey& key : keys) {
      const QString hint = hintText(key);
      // A target name may belong to a widget, to an action or to both, so both kinds are looked up
      // and each match gets the hint.
      if (auto* widget = window->findChild<QWidget*>(qname(key.Target))) widget->setToolTip(hint);
      if (auto* action = window->findChild<QAction*>(qname(key.Target))) action->setToolTip(hint);
    }
  }
  for (const TLanguageKey& key : kFindPanelButtonKeys) {
    if (auto* button = window->findChild<QAbstractButton*>(qname(key.Target))) button->setText(text(key));
  }
}

// Order matters: the language table must exist before captions are read, and all menus must be
// built before the spelling items are looked up, because those lookups are used without a null
// check. The window becomes the parent, so it deletes this object.
TMainMenus::TMainMenus(QMainWindow* window, TActions* actions)
    : QObject(window), FWindow(window), FActions(actions), FFolders(ProgramLanguageFolders()) {
  if (LanguageIni == nullptr) {
    // The window keeps a language table from its creation; until one is there, the menus do.
    FOwnLanguage = std::make_unique<TMemIniFileW>(std::string(), IniEncoding::Utf8);
    // The global now points into an object owned here; the destructor takes it back.
    LanguageIni = FOwnLanguage.get();
  }
  QMenuBar* bar = window->menuBar();
  for (const TMenuListing& listing : kListings) {
    QMenu* menu = nullptr;
    if (listing.Name == "PopupMenu") {
      menu = new QMenu(window);
      // The editor's context menu has its own handler because it must also rebuild the spelling
      // suggestions; the hex menu goes through MenuOpening like the menus of the bar.
      connect(menu, &QMenu::aboutToShow, this, [this] { PopupOpening(); });
    } else if (isPopupListing(listing.Name)) {
      menu = new QMenu(window);
      const std::string_view name = listing.Name;
      connect(menu, &QMenu::aboutToShow, this, [this, name] { MenuOpening(name); });
    } else {
      menu = bar->addMenu(QString());
      // The view points to a string literal in the static listing, so the lambda can hold it for
      // as long as the menu lives.
      const std::string_view name = listing.Name;
      connect(menu, &QMenu::aboutToShow, this, [this, name] { MenuOpening(name); });
    }
    // TranslateWindowTexts searches for menus by this object name.
    menu->setObjectName(qname(listing.Name));
    FMenus.emplace(std::string(listing.Name), menu);
    Build(listing, menu);
  }
  FLanguageGroup = new QActionGroup(this);
  // At most one language can be ticked: ticking an item of the group unticks the one before. The
  // items join in LanguagesMenuClick.
  FLanguageGroup->setExclusive(true);
  // The context menu's spelling items are shown only with a misspelled word.
  for (const char* name : {"mDiv01", "popAddSpellWord", "mDiv02"}) Item(name)->setVisible(false);
  // Binding enables the item but does not show it; PopupOpening decides on visibility each time.
  // The word is read from FSpellWord at the click, and nothing happens while it is empty.
  BindItem("popAddSpellWord", [this] {
    // The word of the opening, whatever the checker has been asked since.
    if (AddSpellWord && !FSpellWord.empty()) AddSpellWord(FSpellWord);
  });
}

TMainMenus::~TMainMenus() {
  // Only the table created by the constructor is withdrawn. If the window has put another one in
  // place since, the global keeps pointing to that. This must happen before FOwnLanguage is
  // destroyed, or the global would be left dangling.
  if (LanguageIni == FOwnLanguage.get()) LanguageIni = nullptr;
}

// Walks the flat listing once and keeps the chain of open submenus in a stack, where index 0 is
// the listing's own menu and index d the parent for depth d. An entry of depth d must therefore
// follow a submenu of depth d - 1; otherwise resize would add a null parent. Captions stay empty
// until Translate.
void TMainMenus::Build(const TMenuListing& listing, QMenu* top) {
  std::vector<QMenu*> stack{top};
  for (const TMenuEntry& entry : listing.Entries) {
    // Cuts the stack back to the entry's depth, which closes finished submenus. In emSearch,
    // emsSetBookmark9 has depth 2 and leaves three menus on the stack; emsGotoBookmark has depth
    // 1, so the stack shrinks to two and its parent is emsBookmarks again.
    stack.resize(static_cast<std::size_t>(entry.Depth) + 1);
    QMenu* parent = stack.back();
    const std::string name(entry.Name);
    switch (entry.Kind) {
      case TMenuKind::Separator: {
        QAction* separator = parent->addSeparator();
        // Only a named separator can be found later through Item, as the spelling dividers are;
        // the others need no record.
        if (!name.empty()) {
          separator->setObjectName(qname(name));
          FItems[name] = TItem{separator, &entry, nullptr, {}};
        }
        break;
      }
      case TMenuKind::Submenu: {
        QMenu* submenu = parent->addMenu(QString());
        submenu->setObjectName(qname(name));
        // The submenu and its action share one object name. A search by type still tells them
        // apart, and hiding or disabling a submenu works through this action, which is what Item
        // returns for it.
        submenu->menuAction()->setObjectName(qname(name));
        FMenus.emplace(name, submenu);
        FItems[name] = TItem{submenu->menuAction(), &entry, nullptr, {}};
        stack.push_back(submenu);
        break;
      }
      case TMenuKind::Item: {
        QAction* action = parent->addAction(QString());
        action->setObjectName(qname(name));
        TItem item{action, &entry, nullptr, {}};
        // If the action list has no such action, Command stays null and the item is treated as one
        // that still has to be bound.
        if (!entry.Action.empty() && FActions != nullptr) item.Command = FActions->Action(entry.Action);
        if (item.Command != nullptr) {
          QAction* command = item.Command;
          // The item is a separate QAction and not the command itself, so it can carry its own
          // caption. It gets no shortcut of its own, since two enabled actions with the same key
          // would make that key ambiguous in Qt. Checkability is copied before the check, because
          // a check only shows on a checkable action.
          const auto follow = [action, command] {
            action->setEnabled(command->isEnabled());
            action->setCheckable(command->isCheckable());
            action->setChecked(command->isChecked());
          };
          // The changed signal reports later changes only, so the present state is copied once by
          // hand.
          follow();
          connect(command, &QAction::changed, action, follow);
          // A click on a checkable item toggles the item first; trigger() then toggles the
          // command, whose changed signal runs follow and brings the item back in line with it. A
          // disabled command ignores trigger().
          connect(action, &QAction::triggered, command, [command] { command->trigger(); });
        } else {
          // Items whose command comes with another part stay disabled until it binds them.
          action->setEnabled(false);
          // The handler is looked up at the click by name, so one bound or replaced after the
          // menus were built takes effect without a new connection. Standard exceptions end in a
          // message here and do not travel back into Qt's event loop.
          connect(action, &QAction::triggered, this, [this, name] {
            const auto it = FItems.find(name);
            if (it == FItems.end() || !it->second.OnClick) return;
            try {
              it->second.OnClick();
            } catch (const std::exception& error) {
              ShowError(QString::fromUtf8(error.what()));
            }
          });
        }
        // The one item without a language key ("mixed line breaks") keeps its fixed caption.
        if (entry.Section.empty()) action->setText(QStringLiteral("*Mixed"));
        // Recorded last, after the command and caption are settled. The stored entry pointer
        // refers to the static listing and stays valid.
        FItems[name] = std::move(item);
        break;
      }
    }
  }
  // The line-break kind "mixed" is only ticked by tab activation.
  if (QAction* mixed = listing.Name == "emFormat" ? Item("emfMixed") : nullptr) mixed->setCheckable(true);
}

// Finds listing menus and submenus alike, and returns null for an unknown name.
QMenu* TMainMenus::Menu(std::string_view name) const {
  const auto it = FMenus.find(name);
  return it == FMenus.end() ? nullptr : it->second;
}

// Besides plain items this finds named separators and the actions of submenus; an unknown name
// gives null, which callers have to expect unless the name is in a listing.
QAction* TMainMenus::Item(std::string_view name) const {
  const auto it = FItems.find(name);
  return it == FItems.end() ? nullptr : it->second.Action;
}

// Gives a handler to an item without a command. Unknown names and items that follow a command are
// ignored, as the command decides their state. An empty function disables the item again. Only
// plain items call the handler, because Build connects no click for separators and submenus.
void TMainMenus::BindItem(std::string_view name, std::function<void()> onClick) {
  const auto it = FItems.find(name);
  if (it == FItems.end() || it->second.Command != nullptr) return;
  it->second.OnClick = std::move(onClick);
  it->second.Action->setEnabled(static_cast<bool>(it->second.OnClick));
}

// Has to be called again when an editor moves to another window, because the hook holds the menus
// of the window it was made for. Deleting the old hook also removes it as an event filter, so a
// right click never meets two hooks.
void TMainMenus::AttachPopupMenu(QWidget* editor) {
  if (editor == nullptr) return;
  // One hook per editor, with the menu of the window it is in now (a tab moves between windows).
  delete editor->findChild<QObject*>(kContextMenuHookName, Qt::FindDirectChildrenOnly);
  editor->setContextMenuPolicy(Qt::CustomContextMenu);
  auto* hook = new TContextMenuHook(editor, PopupMenu(), Menu("HexPopupMenu"));
  editor->installEventFilter(hook);
  // Mouse requests in a scroll area arrive at the viewport, keys at the editor itself, so the hook
  // has to watch both. The hook handles menu keys only when they come from the editor.
  if (auto* area = qobject_cast<QAbstractScrollArea*>(editor)) area->viewport()->installEventFilter(hook);
}

TQXMemo* TMainMenus::ActiveMemo() const { return FActions != nullptr ? FActions->ActiveMemo() : nullptr; }

// A ShowMessage handler, when set, takes the place of the standard message box function.
void TMainMenus::ShowError(const QString& text) const {
  if (ShowMessage) ShowMessage(text);
  else ShowErrorMessage(text);
}

// Rewrites the captions of one listing. Entries without a caption key, such as plain separators
// and emfMixed, keep what Build gave them. It can run any number of times, because each caption is
// built anew and not appended to the old one.
void TMainMenus::Translate(const TMenuListing& listing) {
  for (const TMenuEntry& entry : listing.Entries) {
    if (entry.Section.empty() || entry.Name.empty()) continue;
    const auto it = FItems.find(entry.Name);
    if (it == FItems.end()) continue;
    QString caption = captionOf(entry);
    // This item works as a switch: while the search results are shown it takes the caption of key
    // 215 in place of its usual 214. Without a SearchResultsShown handler the usual caption stays.
    if (entry.Name == "emsShowSearchResult" && SearchResultsShown && SearchResultsShown()) {
      caption = qtext(LangText(u"FindReplace", u"215"));
    }
    if (entry.Kind == TMenuKind::Submenu) {
      // Used without a check because Build enters every submenu in both maps under the same name.
      // A submenu shows no key, so the rest of the loop is skipped.
      FMenus.find(entry.Name)->second->setTitle(caption);
      continue;
    }
    // The command's key is shown beside the caption.
    if (it->second.Command != nullptr && !it->second.Command->shortcut().isEmpty()) {
      // Qt shows the text after a tab in the shortcut column without registering a key. Only the
      // first shortcut appears: a command with Ctrl+X and Shift+Del shows Ctrl+X. Changed keys are
      // picked up at the next translation.
      caption += QLatin1Char('\t') + it->second.Command->shortcut().toString(QKeySequence::NativeText);
    }
    it->second.Action->setText(caption);
  }
}

// The colour scheme items are created at run time and stand in no listing, so Translate does not
// reach them. The first item is taken to be the customize command; the others are recognised by
// their wexoColorProfile property.
void TMainMenus::TranslateColorSchemes() {
  QMenu* schemes = Menu("mColorSchemes");
  if (schemes == nullptr) return;
  const QList<QAction*> items = schemes->actions();
  if (!items.isEmpty()) items[0]->setText(qtext(LangText(u"Menu", u"5011", u"Customize...")));
  // Profile items carry their number; the default profile's item may be missing.
  for (QAction* item : items) {
    const QVariant profile = item->property("wexoColorProfile");
    if (!profile.isValid()) continue;
    const int n = profile.toInt();
    // Profile 0 gets the default caption alone; profile 2, for example, gets the general caption
    // followed by " #2".
    item->setText(n == 0 ? qtext(LangText(u"Menu", u"5013", u"Color profile (default)"))
                         : qtext(LangText(u"Menu", u"5014", u"Color profile")) + QStringLiteral(" #") + QString::number(n));
  }
}

// Prepares a menu just before it is shown. Only the menus of the listings are connected to it, not
// their submenus, so everything below has to be ready when the top menu opens.
void TMainMenus::MenuOpening(std::string_view name) {
  // The commands are updated first, and the items follow through their changed signals. The
  // shortcuts shown beside the captions are then read by Translate.
  if (FActions != nullptr) FActions->UpdateAll();
  const auto listing = std::find_if(std::begin(kListings), std::end(kListings),
                                    [&](const TMenuListing& candidate) { return candidate.Name == name; });
  if (listing == std::end(kListings)) return;
  Translate(*listing);
  if (name == "emFile" && FillNewFileMenu) FillNewFileMenu();
  if (name == "HexPopupMenu" && PrepareHexMenu) PrepareHexMenu();
  if (name == "emEnvironment") {
    TranslateColorSchemes();
    // The submenu must be filled now, since its own opening triggers nothing here.
    LanguagesMenuClick();
  }
}

// Prepares the editor's context menu: commands and captions first, then the spelling part. That
// part starts out cleared and hidden, and each early return below leaves it so; it appears only
// for a misspelled word under the caret when nothing is selected.
void TMainMenus::PopupOpening() {
  if (FActions != nullptr) FActions->UpdateAll();
  // The result is used unchecked because the listing is a fixed part of kListings.
  Translate(*std::find_if(std::begin(kListings), std::end(kListings),
                          [](const TMenuListing& listing) { return listing.Name == "PopupMenu"; }));
  QMenu* popup = PopupMenu();
  // The suggestions of the previous opening go first.
  while (!popup->actions().isEmpty() && popup->actions().front()->data().toInt() == kSuggestionTag) {
    // Suggestions are inserted at the front in one run, so removal can stop at the first item
    // without the tag. An item without data reads as 0, so the tag must not be 0, or ordinary
    // items would be deleted as well.
    QAction* old = popup->actions().front();
    popup->removeAction(old);
    delete old;
  }
  QAction* addWord = Item("popAddSpellWord");
  QAction* divider1 = Item("mDiv01");
  QAction* divider2 = Item("mDiv02");
  for (QAction* item : {addWord, divider1, divider2}) item->setVisible(false);
  // Clearing the word keeps the add item from acting on one of an earlier opening.
  FSpellWord.clear();

  if (ClosingApplication && ClosingApplication()) return;
  TQXMemo* memo = ActiveMemo();
  // With a selection the menu is about the selected text, so no word is checked.
  if (memo == nullptr || memo->CanCopy()) return;
  // Missing settings count as spelling switched on, the same as the default for a missing key.
  if (SettingsIni != nullptr && !SettingsIni->ReadBool(u"Customize", u"SpellUnderline", true)) return;
  // The window supplies the word under the caret; without it there is nothing to suggest.
  if (!SpellWordAtCursor) return;
  const std::u16string word = SpellWordAtCursor(*memo);
  if (word.empty() || !MemoSpellCheck) return;
  std::vector<std::u16string> suggestions;
  bool misspelled = false;
  try {
    misspelled = MemoSpellCheck(word, suggestions);
  } catch (...) {
    // The checker failed while suggesting: offer the add item alone.
    misspelled = true;
    suggestions.clear();
  }
  if (!misspelled) return;
  // Kept for the add item's handler, which runs later, when the word under the caret might be a
  // different one.
  FSpellWord = word;
  addWord->setVisible(true);
  divider2->setVisible(true);
  int count = SettingsIni != nullptr ? SettingsIni->ReadInteger(u"Customize", u"SpellSuggestions", 5) : 5;
  // The setting is raised to at least 2 and then limited by what the checker found. A setting of 5
  // with 3 suggestions gives 3, a setting of 0 with 8 suggestions gives 2, and no suggestions give
  // 0.
  count = std::min(std::max(count, 2), static_cast<int>(suggestions.size()));
  // Without suggestions, also after a failed check, the add item and the divider below it remain,
  // and the upper divider stays hidden.
  if (count <= 0) return;
  divider1->setVisible(true);
  // Taken once before the loop: this is mDiv01, and inserting each suggestion directly in front of
  // it keeps the checker's order.
  QAction* before = popup->actions().front();
  for (int i = 0; i < count; ++i) {
    const std::u16string suggestion = suggestions[static_cast<std::size_t>(i)];
    auto* item = new QAction(qtext(suggestion), popup);
    // The mark by which the next opening recognises and deletes this item.
    item->setData(kSuggestionTag);
    // The text is captured by value, since the suggestion list is gone by the time of the click.
    connect(item, &QAction::triggered, this, [this, suggestion] {
      if (SpellSuggestionClick) SpellSuggestionClick(suggestion);
    });
    popup->insertAction(before, item);
  }
}

// Reloads the shared language table in place and rewrites all texts from it. A message is shown
// whether or not loading succeeded, but texts are rewritten only after a success, so a failed load
// leaves the visible captions as they were.
void TMainMenus::LoadLanguage() {
  if (LanguageIni == nullptr) return;
  // The qualifier is needed because the member function of the same name hides the free function.
  const TLanguageLoadResult result = app::LoadLanguage(*LanguageIni, SettingsIni, FFolders);
  if (!result.Message.empty()) ShowError(QString::fromStdString(result.Message));
  if (!result.Loaded) return;
  TranslateWindowTexts(FWindow, LanguageIni);
  // Every menu at once, so that nothing shows the former language.
  for (const TMenuListing& listing : kListings) Translate(listing);
  TranslateColorSchemes();
}

// Fills the language submenu once; later openings find it filled and return. When the list is not
// available the menu stays empty, so the next opening tries again.
void TMainMenus::LanguagesMenuClick() {
  QMenu* menu = Menu("LanguagesMenu");
  if (menu == nullptr || !menu->actions().isEmpty()) return;
  const TLanguageList list = ReadLanguageList(FFolders, LanguageFileSetting(SettingsIni), LanguageIni);
  if (!list.Available) {
    ShowError(qtext(list.Message));
    return;
  }
  for (const TLanguageItem& language : list.Items) {
    QAction* item = menu->addAction(qtext(language.Caption));
    item->setCheckable(true);
    // The section name travels with the item, and LanguageMenuItemClick reads it back to know
    // which language was chosen.
    item->setData(qtext(language.Section));
    FLanguageGroup->addAction(item);
    // Ticking from code emits no triggered signal, so filling the menu does not switch the
    // language.
    item->setChecked(language.Checked);
    connect(item, &QAction::triggered, this, [this, item] { LanguageMenuItemClick(item); });
  }
}

// Switches to the clicked language. Items that are not in the language menu are ignored.
void TMainMenus::LanguageMenuItemClick(QAction* item) {
  QMenu* menu = Menu("LanguagesMenu");
  if (item == nullptr || menu == nullptr || !menu->actions().contains(item)) return;
  const std::u16string section = item->data().toString().toStdU16String();
  // The choice has to succeed before LoadLanguage runs, since that reads the settings to learn
  // what to load. Without settings the click counts as failed and the ticks are restored below.
  if (SettingsIni != nullptr && ChooseLanguage(*SettingsIni, FFolders, section)) {
    item->setChecked(true);
    LoadLanguage();
    // Comes after the reload so that the status texts are produced with the new table.
    if (UpdateModeStatus) UpdateModeStatus();
    return;
  }
  // The file is gone: the tick stays with the language in use.
  const std::u16string current = LanguageFileSetting(SettingsIni);
  // Qt has already ticked the clicked item, so each tick is set again from the settings. The
  // setting holds a file name and the item only the section: an item with "German" is ticked when
  // the setting is "German.ini".
  for (QAction* other : menu->actions()) {
    other->setChecked(other->data().toString().toStdU16String() + u".ini" == current);
  }
}

// ---- The main window's side ---------------------------------------------------------------------

void TMainForm::CreateMenus(std::function<TQXMemo*()> activeMemo) {
  if (FMainMenus != nullptr) {
    // Built once; a later call may only name another source of the active editor.
    if (activeMemo) FActionList->SetActiveMemoSource(std::move(activeMemo));
    return;
  }
  // Without a given source, the window's own memo is used; it is read at each call, so a later
  // change of FMemo is seen.
  if (!activeMemo) activeMemo = [this] { return FMemo; };
  // The action list comes first because Build looks up commands in it. The settings are passed as
  // a function, so the global is read when a command needs it and may be replaced in the meantime.
  FActionList = new TActions(this, std::move(activeMemo), [] { return static_cast<const TCustomIniFile*>(SettingsIni); });
  FMainMenus = new TMainMenus(this, FActionList);
  FMainMenus->UpdateModeStatus = [this] { UpdateModeStatus(); };
  // PopupOpening asks this to skip the spelling check while the program is closing.
  FMainMenus->ClosingApplication = [this] { return FClosingApplication; };
  // Help > Changes: the change history shipped with the program, read in whatever encoding it has.
  FMainMenus->BindItem("emhChanges", [this] {
    const QString path = FindDataFile(QStringLiteral("ReadMe/History.txt"));
    // A directory of that name is refused as well as a missing file.
    if (!QFileInfo(path).isFile()) {
      ShowErrorMessage(QStringLiteral("The change history is not there: %1").arg(path));
      return;
    }
    OpenDocument(path, platform::kCodePageAutoDetect, false, false, false, false, QString(), false);
    PageControl1Change();
  });
  // Runs last, when menus and handlers are in place. If no language can be loaded, item captions
  // stay empty until their menu first opens and translates itself.
  FMainMenus->LoadLanguage();
}

// Asks the active editor at the time of the call and does not rely on the last update of the
// actions. Before CreateMenus there is no action list and the answer is false.
bool TMainForm::IsTextMemoActive() const {
  return FActionList != nullptr && app::IsTextMemoActive(EditorStateOf(FActionList->ActiveMemo()));
}

void TMainForm::LoadLanguage() {
  // Before the menus exist there is nothing to translate; CreateMenus loads the language itself.
  if (FMainMenus != nullptr) FMainMenus->LoadLanguage();
}

}  // namespace wexo::app
