/** @file OptionPages.h
 *  The nine pages of the options dialog, their section panels with the language keys of their
 *  captions, and the functions that fill them. Each page file fills the sections it owns; the
 *  dialog calls every filler once, when it is created (FillOptionPages). */
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace wexo::app {

class TOptionDialog;

/** The pages, in the order of the navigation tree. */
enum TOptionPageIndex : int {
  opEditor1 = 0,
  opEditor2,
  opEditor3,
  opHighlighters,  // "Highlight and margin"
  opFonts,         // "Font and tabs"
  opSearch,
  opGeneral,
  opPrinting,
  opStyle,  // "GUI and menu style"
  kOptionPageCount
};

/** Every section panel of the dialog, page by page, top to bottom. */
enum class TOptionSectionId : std::uint8_t {
  // Editor 1
  HtmlHighlighter, Editing, Delimiters, AutoComplete, CodeHelpHints, Wordwrap, DocumentMap, Editor1Misc,
  // Editor 2
  NewFiles, OpenFiles, SaveStatus, Editor2Misc, AutoSave, Backup,
  // Editor 3
  Text, StructuralHighlighting, ControlChars, Fold, Scroll, Widths, Spellcheck, HexView,
  // Highlight and margin
  Highlighter, Highlight, Margins,
  // Font and tabs
  Highlighters, Fonts, Tabs, FontDelimiters, AutoBlock,
  // Search
  SearchOptions, HighlightColors,
  // General
  ProgramStart, CloseAndMinimize, Saved, GeneralMenuOptions, GeneralMisc, Update,
  // Printing
  PageMargin, PageHeader, PageFooter, PrintingMisc,
  // GUI and menu style
  StyleMenuOptions, EditorTabs,
  Count
};

/** A text of the language table with its English text for when the table lacks it. */
struct TOptionText {
  std::u16string_view Section;
  std::u16string_view Key;
  std::u16string_view English;
};

struct TOptionSectionInfo {
  TOptionSectionId Id;
  int Page;
  TOptionText Caption;
};

inline constexpr std::array<TOptionSectionInfo, static_cast<std::size_t>(TOptionSectionId::Count)> kOptionSections{{
    {TOptionSectionId::HtmlHighlighter, opEditor1, {u"Options EditMisc", u"096", u"HTML highlighter"}},
    {TOptionSectionId::Editing, opEditor1, {u"Options EditMisc", u"097", u"Editing"}},
    {TOptionSectionId::Delimiters, opEditor1, {u"Options EditMisc", u"184", u"Delimiters"}},
    {TOptionSectionId::AutoComplete, opEditor1, {u"Options EditMisc", u"110", u"Auto complete"}},
    {TOptionSectionId::CodeHelpHints, opEditor1, {u"Options EditMisc", u"192", u"Code help hints"}},
    {TOptionSectionId::Wordwrap, opEditor1, {u"Options EditMisc", u"181", u"Wordwrap"}},
    {TOptionSectionId::DocumentMap, opEditor1, {u"Options EditMisc", u"078", u"Document map"}},
    {TOptionSectionId::Editor1Misc, opEditor1, {u"Options EditMisc", u"094", u"Misc"}},
    {TOptionSectionId::NewFiles, opEditor2, {u"Options EditMisc", u"092", u"New files"}},
    {TOptionSectionId::OpenFiles, opEditor2, {u"Options EditMisc", u"093", u"Open files"}},
    {TOptionSectionId::SaveStatus, opEditor2, {u"Options Auto", u"013", u"Save status for last open files"}},
    {TOptionSectionId::Editor2Misc, opEditor2, {u"Options EditMisc", u"094", u"Misc"}},
    {TOptionSectionId::AutoSave, opEditor2, {u"Options Auto", u"001", u"Auto save"}},
    {TOptionSectionId::Backup, opEditor2, {u"Options Auto", u"020", u"Backup"}},
    {TOptionSectionId::Text, opEditor3, {u"Options Customize", u"141", u"Text"}},
    {TOptionSectionId::StructuralHighlighting, opEditor3,
     {u"Options EditMisc", u"227", u"Structural highlighting and indent lines"}},
    {TOptionSectionId::ControlChars, opEditor3, {u"Options EditMisc", u"100", u"Control chars"}},
    {TOptionSectionId::Fold, opEditor3, {u"Options EditMisc", u"101", u"Fold"}},
    {TOptionSectionId::Scroll, opEditor3, {u"Options EditMisc", u"102", u"Scroll"}},
    {TOptionSectionId::Widths, opEditor3, {u"Options EditMisc", u"104", u"Widths"}},
    {TOptionSectionId::Spellcheck, opEditor3, {u"Options EditMisc", u"141", u"Spell check"}},
    {TOptionSectionId::HexView, opEditor3, {u"Options EditMisc", u"151", u"Hex view"}},
    {TOptionSectionId::Highlighter, opHighlighters, {u"Options EditMisc", u"131", u"Highlighter"}},
    {TOptionSectionId::Highlight, opHighlighters, {u"Options EditMisc", u"137", u"Highlight"}},
    {TOptionSectionId::Margins, opHighlighters, {u"Options EditMisc", u"138", u"Margins"}},
    {TOptionSectionId::Highlighters, opFonts, {u"Options EditMisc", u"131", u"Highlighters"}},
    {TOptionSectionId::Fonts, opFonts, {u"Options Plain", u"008", u"Fonts"}},
    {TOptionSectionId::Tabs, opFonts, {u"Options EditMisc", u"001", u"Tabs"}},
    {TOptionSectionId::FontDelimiters, opFonts, {u"Options EditMisc", u"082", u"Delimiters"}},
    {TOptionSectionId::AutoBlock, opFonts, {u"Options EditMisc", u"112", u"Auto block"}},
    {TOptionSectionId::SearchOptions, opSearch, {u"Options Customize", u"114", u"Search options"}},
    {TOptionSectionId::HighlightColors, opSearch, {u"Options Elements", u"039", u"Highlight colors"}},
    {TOptionSectionId::ProgramStart, opGeneral, {u"Options Customize", u"107", u"Program start"}},
    {TOptionSectionId::CloseAndMinimize, opGeneral, {u"Options Customize", u"108", u"Close and minimize"}},
    {TOptionSectionId::Saved, opGeneral, {u"Options Customize", u"109", u"Saved"}},
    {TOptionSectionId::GeneralMenuOptions, opGeneral, {u"Options Customize", u"111", u"Menu options"}},
    {TOptionSectionId::GeneralMisc, opGeneral, {u"Options Customize", u"112", u"Misc"}},
    {TOptionSectionId::Update, opGeneral, {u"Options Customize", u"113", u"Update"}},
    {TOptionSectionId::PageMargin, opPrinting, {u"Options Customize", u"071", u"Page margin"}},
    {TOptionSectionId::PageHeader, opPrinting, {u"Options Customize", u"060", u"Page header"}},
    {TOptionSectionId::PageFooter, opPrinting, {u"Options Customize", u"061", u"Page footer"}},
    {TOptionSectionId::PrintingMisc, opPrinting, {u"Options Customize", u"062", u"Misc"}},
    {TOptionSectionId::StyleMenuOptions, opStyle, {u"Options Customize", u"007", u"Menu options"}},
    {TOptionSectionId::EditorTabs, opStyle, {u"Options Customize", u"116", u"Editor tabs"}},
}};

/** The navigation tree: the two group headers and the nine page entries ([Options Side]). */
inline constexpr TOptionText kOptionGroupTexts[2] = {{u"Options Side", u"001", u"Editor"},
                                                     {u"Options Side", u"030", u"Program"}};
inline constexpr TOptionText kOptionPageTexts[kOptionPageCount] = {
    {u"Options Side", u"002", u"Editor 1"},   {u"Options Side", u"003", u"Editor 2"},
    {u"Options Side", u"009", u"Editor 3"},   {u"Options Side", u"007", u"Highlight and margin"},
    {u"Options Side", u"006", u"Font and tabs"}, {u"Options Side", u"010", u"Search"},
    {u"Options Side", u"031", u"General"},    {u"Options Side", u"037", u"Printing"},
    {u"Options Side", u"032", u"GUI and menu style"}};
/** Pages 0 to 5 belong to the first group, 6 to 8 to the second. */
inline constexpr int kFirstPageOfSecondGroup = opGeneral;

// The fillers, one per page file. Each adds its controls to the sections of its page.
void FillEditor1Page(TOptionDialog& dialog);
void FillEditor2Page(TOptionDialog& dialog);
void FillEditor3Page(TOptionDialog& dialog);
/** Every row of "Highlight and margin" and "Font and tabs": fonts, tabs, margins, colours and the
 *  plain switches, each with its override box. */
void FillPerHighlighterSections(TOptionDialog& dialog);
void FillSearchPage(TOptionDialog& dialog);
void FillGeneralPage(TOptionDialog& dialog);
void FillPrintingPage(TOptionDialog& dialog);
void FillStylePage(TOptionDialog& dialog);
/** The option search box and its hit list. */
void AttachOptionSearch(TOptionDialog& dialog);

/** Calls every filler above, in page order. */
void FillOptionPages(TOptionDialog& dialog);

}  // namespace wexo::app
