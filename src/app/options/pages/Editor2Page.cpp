/** @file Editor2Page.cpp
 *  The page "Editor 2": new and opened files (encodings, line breaks, detection), what is kept
 *  per file, saving, auto save and backups. */
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

#include "app/options/OptionDialog.h"
#include "app/program/Main.h"
#include "app/settings/MemoOptions.h"
#include "app/window/MainForm.h"
#include "platform/Codec.h"
#include "text/codepages/unitCharsetMap.h"
#include "text/ini/MemIni.h"
#include "text/linestore/QXMemoStrings.h"
#include "text/strings/QXUnicodeStrings.h"

namespace wexo::app {

namespace {

// Builds the controls of one options page and ties them to settings keys through the dialog's
// TOptionBinder. FillEditor2Page at the end is the way in: it hands the dialog and its binder to
// two fill functions, which put rows into the dialog's sections. Simple switches go straight to
// binder calls that take caption, key and default together. Encodings, line breaks and the blank
// highlighter need a translation between list item and stored value, so they register a loader for
// reading and a change handler for writing. Rules enable or grey out controls that depend on
// another box, in one case across two sections.
constexpr TOptionText editMisc2(std::u16string_view key, std::u16string_view english) {
  return {u"Options EditMisc", key, english};
}
// Text numbers are unique only within their language section, so the helper chosen matters as much
// as the number: "030" is the changed-document warning through editMisc2 but "Save right margin"
// through autoText.
constexpr TOptionText autoText(std::u16string_view key, std::u16string_view english) {
  return {u"Options Auto", key, english};
}
// The section name is part of where a setting is stored: misc2(u"Wordwrap") means key Wordwrap in
// section EditorMisc. Changing the string here would cut the page off from values already stored
// under the old section. The same holds for the two helpers below.
constexpr TOptionKey misc2(std::u16string_view key) { return {u"EditorMisc", key}; }
constexpr TOptionKey customize2(std::u16string_view key) { return {u"Customize", key}; }
constexpr TOptionKey save2(std::u16string_view key) { return {u"Save", key}; }

// Turns the numbers into list texts in the order given, without sorting or dropping duplicates.
// The lists take their defaults as text too, so a default such as u"50" has to be spelled exactly
// as QString::number writes it to match an item.
QStringList numberItems(std::initializer_list<int> numbers) {
  QStringList items;
  for (const int number : numbers) items.append(QString::number(number));
  return items;
}

// ---- Encodings: item 0 is the system's default, the others the code-page table's names.

QComboBox* encodingList(TOptionBinder& b, QBoxLayout& into, TOptionText label, const char* name) {
  // Created without a parent; adding it to the row's layout below places it in the page's widget
  // tree, which then owns it.
  auto* list = new QComboBox;
  list->setObjectName(QString::fromLatin1(name));
  list->setMaxVisibleItems(24);
  TElWideStringList names;
  unitCharsetMap::FillEncodingList(names, false, false);
  for (int i = 0; i < names.Count(); ++i) list->addItem(QString::fromStdU16String(names.Get(i)));
  // Whatever text the table supplies for item 0 is replaced by the language text. The index 0 is
  // what counts: loadEncoding falls back to it and encodingOf turns it into code page 0, so the
  // default must stay first in the list.
  if (list->count() > 0) {
    b.Text(editMisc2(u"042", u"System default"), [list](const QString& text) { list->setItemText(0, text); });
  }
  QHBoxLayout& row = TOptionSection::AddRow(into);
  b.Label(row, label)->setBuddy(list);
  row.addWidget(list);
  row.addStretch(1);
  return list;
}

// Finds the item by the charset name of the code page, not by its number, since the list holds
// names only. Zero and negative code pages skip the search and show item 0.
void loadEncoding(QComboBox* list, int codePage) {
  int index = 0;
  if (codePage > 0) {
    // findText gives -1 for a name that is not in the list, and max(0, -1) then selects item 0.
    // MatchFixedString compares without regard to case, so a difference in capitals between the
    // two tables does no harm.
    const QString name = QString::fromStdU16String(unitCharsetMap::CodePageToCharsetName(codePage));
    // Item 0 carries a language text, so a name only ever matches a later item.
    index = std::max(0, list->findText(name, Qt::MatchFixedString));
  }
  // A plain setCurrentIndex would emit currentIndexChanged, the signal on which bindEncoding
  // writes the key. Loading must not count as a choice by the user, above all when an unknown code
  // page has fallen back to item 0.
  TOptionBinder::Quietly(list, [&] { list->setCurrentIndex(index); });
}

// The reverse of loadEncoding: reads the selected name and looks up its code page. Both item 0 and
// an empty selection (index -1) give 0, the value that stands for the system's default.
int encodingOf(const QComboBox* list) {
  const int index = list->currentIndex();
  if (index <= 0) return 0;
  const int codePage =
      unitCharsetMap::CharsetNameToCodePage(list->currentText().toStdU16String(), platform::kCodePageAutoDetect);
  // Negative results of the lookup become 0, so an entry that yields no real code page is stored
  // like the system's default and loads again as item 0.
  return std::max(codePage, 0);
}

// Connects a list from encodingList to one key of EditorMisc, in both directions. The two lambdas
// keep the key as a view, not as a copy, so the characters behind it must live as long as the
// controls; the callers pass string literals.
void bindEncoding(TOptionBinder& b, QComboBox* list, std::u16string_view key) {
  b.Loader([list, key] {
    // An absent key shows item 0: the editor then takes the system's default too.
    const int stored = SettingsIni != nullptr ? SettingsIni->ReadInteger(u"EditorMisc", key, 0) : 0;
    loadEncoding(list, stored);
  });
  // The binder is captured by reference, so it has to outlive the list's signals.
  b.OnChange(list, &QComboBox::currentIndexChanged, [&b, list, key] { b.WriteInteger(misc2(key), encodingOf(list)); });
}

// ---- Line breaks: one list over three Boolean keys.

QComboBox* lineBreakList(TOptionBinder& b, QBoxLayout& into, TOptionText label, bool forOpenedFile, const char* name) {
  // The item positions are the contract between the loader and the change handler below: 0 is
  // Windows, 1 is Unix, 2 is Macintosh. Reordering the captions means changing both lambdas as
  // well.
  auto* list = new QComboBox;
  list->setObjectName(QString::fromLatin1(name));
  // Three empty items have to exist first, because setItemText does nothing for an index that is
  // not there. The captions are filled in by the text callbacks.
  list->addItems({QString(), QString(), QString()});
  const auto item = [list](int index) {
    return [list, index](const QString& text) {
      QString plain = text;
      // A combo box item shows "&" as a plain character instead of using it as a shortcut mark, so
      // it is taken out of the language text.
      plain.remove(QLatin1Char('&'));
      list->setItemText(index, plain);
    };
  };
  b.Text(editMisc2(u"089", u"Windows (CR LF)"), item(0));
  b.Text(editMisc2(u"090", u"Unix (LF)"), item(1));
  b.Text(editMisc2(u"091", u"Macintosh (CR)"), item(2));
  QHBoxLayout& row = TOptionSection::AddRow(into);
  b.Label(row, label)->setBuddy(list);
  row.addWidget(list);
  row.addStretch(1);
  b.Loader([list, forOpenedFile] {
    // What the editor makes of the stored keys: Unix unless the user chose another kind.
    const TSysTextType type = ReadDefaultLineBreaks(SettingsIni, forOpenedFile);
    // Any type other than Mac or Unix ends up as item 0, Windows.
    const int index = type == TSysTextType::sttMac ? 2 : type == TSysTextType::sttUnix ? 1 : 0;
    TOptionBinder::Quietly(list, [&] { list->setCurrentIndex(index); });
  });
  b.OnChange(list, &QComboBox::currentIndexChanged, [&b, list, forOpenedFile] {
    const int index = list->currentIndex();
    // All three keys are written on every change so that no earlier choice stays set beside the
    // new one. Choosing Unix for new documents (index 1) writes TypeUnix true, TypeMac false and
    // TypeWin false; for opened files the same happens to the OpenType keys.
    b.WriteBool(misc2(forOpenedFile ? u"OpenTypeUnix" : u"TypeUnix"), index == 1);
    b.WriteBool(misc2(forOpenedFile ? u"OpenTypeMac" : u"TypeMac"), index == 2);
    b.WriteBool(misc2(forOpenedFile ? u"OpenTypeWin" : u"TypeWin"), index == 0);
  });
  return list;
}

// ---- The highlighter of new documents: "0", "1" or a highlighter's section name.

void bindBlankHighlighter(TOptionDialog& dialog, TOptionBinder& b, QBoxLayout& into) {
  // The dialog supplies this list; the page only gives it a label and a row and binds it.
  // Positions 0 and 1 are stored as digits, later ones as a highlighter's section name, because a
  // position would shift when the set of highlighters changes.
  QComboBox* list = dialog.BlankHighlighterCombo();
  QHBoxLayout& row = TOptionSection::AddRow(into);
  b.Label(row, editMisc2(u"077", u"Blank highlighter"))->setBuddy(list);
  row.addWidget(list);
  row.addStretch(1);
  b.Loader([&dialog, &b, list] {
    const QString stored = QString::fromStdU16String(b.ReadString(misc2(u"BlankHighlighter"), u""));
    int index = 0;
    if (stored == QStringLiteral("0") || stored == QStringLiteral("1") || stored == QStringLiteral("2")) {
      index = stored.toInt();
    } else if (!stored.isEmpty()) {
      // The key holds a section name while the list shows captions, so the name is translated
      // before the search. A highlighter that is no longer in the list gives -1, which becomes
      // item 0.
      index = std::max(0, list->findText(dialog.HighlighterCaption(stored), Qt::MatchFixedString));
    }
    // The upper bound keeps the index inside the list as it is now. With an empty list it becomes
    // min(0, -1) = -1, which Qt takes as no selection.
    TOptionBinder::Quietly(list, [&] { list->setCurrentIndex(std::min(index, list->count() - 1)); });
  });
  // The signal activated comes only from a choice by the user, unlike currentIndexChanged. The
  // dialog can therefore refill or reselect its list in code without this handler storing
  // anything.
  b.OnChange(list, &QComboBox::activated, [&dialog, &b, list] {
    const int index = list->currentIndex();
    if (index < 0) {
      b.WriteString(misc2(u"BlankHighlighter"), u"0");
    } else if (index <= 1) {
      b.WriteString(misc2(u"BlankHighlighter"), index == 0 ? u"0" : u"1");
    } else {
      // Translates the caption back to the section name the loader expects. Surrounding blanks are
      // trimmed first so that they do not spoil the lookup.
      b.WriteString(misc2(u"BlankHighlighter"), dialog.SyntaxFromCaption(list->currentText().trimmed()).toStdU16String());
    }
  });
}

/** Only digits, ";" and editing keys reach the remove-characters box. */
class TCharacterCodeFilter : public QObject {
public:
  using QObject::QObject;

protected:
  // Returning true swallows the key press before the line edit sees it; other events go on to the
  // base class. The cast to QKeyEvent is valid because the type has just been checked.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      const QString text = key->text();
      // Arrow keys have an empty text and Backspace yields a control character, so neither counts
      // as printable and both pass. The check for an empty text must come first, since at(0) needs
      // at least one character.
      const bool printable = !text.isEmpty() && text.at(0).isPrint();
      // isDigit is also true for digits of other scripts, so the bound of 128 narrows it to 0 to
      // 9. For example "7" and ";" pass, while "a", a comma and a space are swallowed.
      if (printable && !(text.at(0).isDigit() && text.at(0).unicode() < 128) && text != QStringLiteral(";")) return true;
    }
    return QObject::eventFilter(watched, event);
  }
};

// ---- Sections

void fillNewAndOpenFiles(TOptionDialog& dialog, TOptionBinder& b) {
  QVBoxLayout& created = dialog.Section(TOptionSectionId::NewFiles).Body();
  b.Check(created, editMisc2(u"002", u"Always set word wrap for new documents."), misc2(u"Wordwrap"), false,
          {.Help = 2002, .HelpText = u"New documents start with word wrap on."});
  QComboBox* newEncoding = encodingList(b, created, editMisc2(u"029", u"Default encoding:"), "cboDefaultEncoding");
  bindEncoding(b, newEncoding, u"DefaultEncoding");
  b.Help(newEncoding, 2004, u"The encoding new documents are saved in.");
  // The mark's default is the editor's: none where the locale writes UTF-8.
  QCheckBox* bom = b.Check(created, {u"Options Customize", u"087", u"BOM"}, misc2(u"DefaultEncodingBOM"), true,
                           {.Help = 2005, .HelpText = u"New Unicode documents start with a byte-order mark."});
  // The box shows the mark the editor would really use for new documents, as worked out by
  // ReadNewDocumentEncoding from the settings, rather than the fixed default of true given to
  // Check above.
  b.Loader([bom] {
    const bool useBom = ReadNewDocumentEncoding(SettingsIni).UseBOM;
    TOptionBinder::Quietly(bom, [&] { bom->setChecked(useBom); });
  });
  lineBreakList(b, created, editMisc2(u"044", u"Default file type:"), false, "cboNewDefaultType");
  b.Edit(created, editMisc2(u"020", u"Default extension:"), misc2(u"DefaultExt"), u".txt",
         {.Help = 2003, .HelpText = u"The extension the Save dialog proposes for a new document."})
      ->setObjectName(QStringLiteral("txtDefaultExt"));

  QVBoxLayout& opened = dialog.Section(TOptionSectionId::OpenFiles).Body();
  QComboBox* openEncoding =
      encodingList(b, opened, editMisc2(u"043", u"Default encoding:"), "cboDefaultOpenEncoding");
  bindEncoding(b, openEncoding, u"DefaultOpenEncoding");
  b.Help(openEncoding, 2004, u"The encoding of files whose encoding cannot be told from their bytes.");
  lineBreakList(b, opened, editMisc2(u"047", u"Default file type:"), true, "cboOpenDefaultType");
  b.Check(opened, editMisc2(u"036", u"Detect UTF-8"), misc2(u"DetectUTF8"), true,
          {.Help = 2009, .HelpText = u"Files without a byte-order mark are checked for UTF-8."});
  b.Check(opened, editMisc2(u"037", u"Detect All"), misc2(u"DetectAll"), false,
          {.Help = 2010, .HelpText = u"Files are checked against every known encoding."});
  b.Check(opened, editMisc2(u"147", u"Use XML tag encoding"), misc2(u"CheckXMLTagEncoding"), true,
          {.Help = 2042, .HelpText = u"The encoding named in an XML declaration is used."});
  b.Check(opened, editMisc2(u"146", u"Use HTML meta tag encoding"), misc2(u"CheckHTMLTagEncoding"), true,
          {.Help = 2041, .HelpText = u"The encoding named in an HTML meta tag is used."});
  b.Check(opened, editMisc2(u"140", u"Handle Control characters in CSV files"), misc2(u"HandleCSV"), true,
          {.Help = 2039, .HelpText = u"Line breaks inside quoted CSV fields do not start a new row."});
  b.Check(opened, editMisc2(u"174", u"Allow illegal control characters in text files"), misc2(u"AllowIllegalCtrlChars"), true,
          {.Help = 2046, .HelpText = u"Files with control characters open as text, not as binary files."});
  // Kept in a variable because the "Save wordwrap" box in the status section further down depends
  // on it.
  QCheckBox* openWrapped = b.Check(opened, editMisc2(u"167", u"Always open with wordwrap turned on"),
                                   misc2(u"OpenWithWordwrap"), false,
                                   {.Help = 2045, .HelpText = u"Every opened file starts with word wrap on."});
  b.Check(opened, editMisc2(u"017", u"Reopen last open documents at startup"), misc2(u"ReopenLastDoc"), false,
          {.Help = 2028, .HelpText = u"The documents open at the last exit open again at the next start."});
  bindBlankHighlighter(dialog, b, opened);
  QHBoxLayout& largeRow = TOptionSection::AddRow(opened);
  QCheckBox* large = b.Check(largeRow, editMisc2(u"209", u"Open large files as plain text"), misc2(u"LargeFileLimit"), false,
                             {.Help = 3027, .HelpText = u"Files larger than the size beside open without a highlighter."});
  // The suffix set below is display only: the spin box's value stays a bare number such as 300,
  // and that is what the key LargeFileLimitValue stands for.
  QSpinBox* limit = b.Spin(largeRow, {}, misc2(u"LargeFileLimitValue"), 300, 100, 32000, 100, {.Help = 3027});
  limit->setObjectName(QStringLiteral("spinLargeFileLimit"));
  limit->setSuffix(QStringLiteral(" MB"));
  largeRow.addStretch(1);
  // Greying out the size does not change its value, so a limit the user has entered is still there
  // when the box is ticked again.
  b.Rule([large, limit] { limit->setEnabled(large->isChecked()); });

  QVBoxLayout& status = dialog.Section(TOptionSectionId::SaveStatus).Body();
  // The program keeps 50 files' states unless told otherwise.
  b.List(status, autoText(u"014", u"Number of files to save status for"), customize2(u"Max"),
         numberItems({0, 10, 50, 100, 250, 500, 1000, 5000, 10000}), u"50", true)
      ->setObjectName(QStringLiteral("cboSaveStatusMax"));
  b.Check(status, autoText(u"030", u"Save right margin"), customize2(u"StoreRightMargin"), false,
          {.Help = 2018, .HelpText = u"The right margin of each file is kept."});
  QCheckBox* saveWrap = b.Check(status, autoText(u"026", u"Save wordwrap"), customize2(u"StoreWordwrap"), true,
                                {.Help = 2018, .HelpText = u"Whether word wrap was on is kept for each file."});
  // If every file opens wrapped, a wrap state kept per file has nothing to decide, so its box is
  // greyed out. The tick itself stays, and returns to use as soon as the other box is cleared. The
  // two boxes sit in different sections, which is why both are filled by this one function.
  b.Rule([openWrapped, saveWrap] { saveWrap->setEnabled(!openWrapped->isChecked()); });
  b.Check(status, autoText(u"031", u"Save hex view status"), customize2(u"StoreHexView"), false,
          {.Help = 2047, .HelpText = u"Whether a file was shown in hex view is kept."});
  b.Check(status, autoText(u"021", u"Save encoding"), customize2(u"StoreEncoding"), false,
          {.Help = 2017, .HelpText = u"The encoding of each file is kept."});
  b.Check(status, autoText(u"016", u"Save read-only"), customize2(u"StoreReadOnlyState"), false,
          {.Help = 2016, .HelpText = u"Whether a file was opened read-only is kept."});
  b.Check(status, autoText(u"015", u"Save bookmarks"), customize2(u"StoreBookmarks"), true,
          {.Help = 2015, .HelpText = u"The bookmarks of each file are kept."});
  b.Check(status, autoText(u"012", u"Save folding"), customize2(u"StoreFoldState"), true,
          {.Help = 2014, .HelpText = u"The folded blocks of each file are kept."});
  b.Check(status, autoText(u"011", u"Save cursor"), customize2(u"StoreCursor"), true,
          {.Help = 2013, .HelpText = u"The caret position of each file is kept."});
  b.Check(status, autoText(u"032", u"Save highlighted expressions"), customize2(u"StoreHighlightedExpressions"), true,
          {.Help = 2051, .HelpText = u"The marked expressions of each file are kept."});
}

void fillSaving(TOptionDialog& dialog, TOptionBinder& b) {
  QVBoxLayout& rows = dialog.Section(TOptionSectionId::Editor2Misc).Body();
  b.Check(rows, editMisc2(u"030", u"Warn if a document has been changed by another program."), misc2(u"WarnChange"), true,
          {.Help = 2027, .HelpText = u"Asks whether to reload a document another program changed."});
  b.Check(rows, editMisc2(u"054", u"Allow editor to overwrite read-only files"), misc2(u"OverwriteReadOnly"), false,
          {.Help = 2026, .HelpText = u"Saving over a read-only file is allowed without asking."});
  b.Check(rows, autoText(u"025", u"Warn if zero width spaces"), save2(u"CheckForZWSP"), false,
          {.Help = 2025, .HelpText = u"Saving warns about invisible zero-width characters in the text."});
  QHBoxLayout& removeRow = TOptionSection::AddRow(rows);
  QCheckBox* remove = b.Check(removeRow, autoText(u"027", u"Remove these characters when saving:"), save2(u"RemoveCharacters"),
                              false, {.Help = 2038, .HelpText = u"Characters whose codes are listed beside are removed when saving."});
  QLineEdit* codes = b.Edit(removeRow, {}, save2(u"RemoveCharactersString"), u"",
                            {.Help = 2038, .HelpText = u"Decimal character codes separated by \";\"."});
  codes->setObjectName(QStringLiteral("txtRemoveCharacters"));
  // The filter is a child of the line edit, so it is deleted together with it and needs no
  // clean-up of its own.
  codes->installEventFilter(new TCharacterCodeFilter(codes));
  // Pasting goes past the key filter: the validator keeps it to digits and ";".
  codes->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9;]*")), codes));
  removeRow.addStretch(1);
  b.Rule([remove, codes] { codes->setEnabled(remove->isChecked()); });
  QCheckBox* blankLines = b.Check(rows, autoText(u"022", u"Remove trailing blank lines"), save2(u"RemoveTrailingBlankLines"),
                                  false, {.Help = 2022, .HelpText = u"Blank lines at the end of the document are removed when saving."});
  QCheckBox* addOne = b.Check(rows, autoText(u"023", u"Add one"), save2(u"SaveWithOneTrailingBlankLine"), false,
                              {.Help = 2023, .HelpText = u"One blank line is kept at the end."});
  addOne->setContentsMargins(20, 0, 0, 0);
  // "Add one" refines the removal of blank lines and can be set only while that is on. Its own key
  // is left as it is when the box is greyed out.
  b.Rule([blankLines, addOne] { addOne->setEnabled(blankLines->isChecked()); });
  b.Check(rows, autoText(u"010", u"Remove trailing white space"), save2(u"RemoveTrailing"), false,
          {.Help = 2021, .HelpText = u"Blanks at the ends of lines are removed when saving."});
  b.Check(rows, autoText(u"009", u"Convert tabs to spaces"), save2(u"TabsToSpaces"), false,
          {.Help = 2054, .HelpText = u"Tab characters are replaced by spaces when saving."});
  QCheckBox* activate = b.Check(rows, editMisc2(u"207", u"Activate highlighter on unknown extension"),
                                misc2(u"ActivateHighlighterOnUnknownExt"), true,
                                {.Help = 2052, .HelpText = u"A file whose extension no active highlighter claims gets an installed one that does."});
  QCheckBox* prompt = b.Check(rows, editMisc2(u"208", u"Prompt user to activate highlighter"),
                              misc2(u"PromptToActivateHighlighter"), true,
                              {.Help = 2052, .HelpText = u"Asks before such a highlighter is activated."});
  prompt->setContentsMargins(20, 0, 0, 0);
  // Asking before activation matters only when activation may happen at all, so the second box
  // follows the first.
  b.Rule([activate, prompt] { prompt->setEnabled(activate->isChecked()); });
  b.Check(rows, editMisc2(u"232", u"Check for editor config files (.editorConfig)"), misc2(u"CheckForEditorConfig"), true,
          {.Help = 2054, .HelpText = u"Settings of .editorconfig files beside a document apply to it."});

  QVBoxLayout& autoSave = dialog.Section(TOptionSectionId::AutoSave).Body();
  QCheckBox* enable = b.Check(autoSave, autoText(u"003", u"Enable Auto Save"), {u"AutoSave", u"Enable"}, false,
                              {.Help = 2029, .HelpText = u"Modified documents are saved at the interval below."});
  QCheckBox* promptNew = b.Check(autoSave, autoText(u"004", u"Prompt user to save new documents."), {u"AutoSave", u"PromptNew"},
                                 false, {.Help = 2030, .HelpText = u"Asks for a name for documents that have none."});
  QCheckBox* reset = b.Check(autoSave, autoText(u"005", u"Reset undo/redo when saved."), {u"AutoSave", u"Reset"}, false,
                             {.Help = 2032, .HelpText = u"An automatic save forgets the undo history."});
  QCheckBox* onlyActive = b.Check(autoSave, autoText(u"008", u"Only save the active document."), {u"AutoSave", u"OnlyActive"},
                                  true, {.Help = 2031, .HelpText = u"Only the document shown is saved automatically."});
  QHBoxLayout& intervalRow = TOptionSection::AddRow(autoSave);
  QLabel* intervalLabel = b.Label(intervalRow, autoText(u"006", u"Save interval"));
  // The unit is not part of the stored value; the label after the list tells the user that the
  // numbers are minutes. The default "10" is one of the items.
  QComboBox* interval = b.List(intervalRow, {}, {u"AutoSave", u"Interval"},
                               numberItems({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 20, 30, 60, 120}), u"10", false);
  interval->setObjectName(QStringLiteral("cboAutoSaveInterval"));
  QLabel* minutes = b.Label(intervalRow, autoText(u"007", u"minutes"));
  intervalRow.addStretch(1);
  // The pointers are captured by copy because they are locals of this function. References to them
  // would dangle when the rule is applied after the function has returned.
  b.Rule([=] {
    // The element type is spelled out because the list mixes check boxes, labels and a combo box,
    // from which the compiler cannot deduce a common type. A new control that depends on Auto Save
    // has to be added here to be greyed out with the rest.
    for (QWidget* control : std::initializer_list<QWidget*>{promptNew, reset, onlyActive, intervalLabel, interval, minutes})
      control->setEnabled(enable->isChecked());
  });

  QVBoxLayout& backup = dialog.Section(TOptionSectionId::Backup).Body();
  b.Check(backup, autoText(u"017", u"Create a backup file when saving"), save2(u"Backup"), false,
          {.Help = 2034, .HelpText = u"Saving keeps the previous version of the file."});
  QHBoxLayout& folderRow = TOptionSection::AddRow(backup);
  QCheckBox* toFolder = b.Check(folderRow, autoText(u"019", u"Backup to folder"), save2(u"BackupToFolder"), false,
                                {.Help = 2036, .HelpText = u"Backups go to the folder beside instead of the file's own folder."});
  QLineEdit* folder = b.Edit(folderRow, {}, save2(u"BackupFolderPath"), u"",
                             {.Help = 2040, .HelpText = u"The folder backups are written to."});
  folder->setObjectName(QStringLiteral("txtBackupFolder"));
  folder->setMinimumWidth(260);
  auto* browse = new QPushButton(QStringLiteral("..."));
  browse->setObjectName(QStringLiteral("btnFolder"));
  // Push buttons in a dialog are auto-default unless told otherwise, and Enter in a field could
  // then open the folder choice instead of confirming the dialog.
  browse->setAutoDefault(false);
  folderRow.addWidget(browse);
  folderRow.addStretch(1);
  // The line edit is the context object, so the connection ends when it is destroyed. The dialog
  // is held by reference and must outlive the button.
  QObject::connect(browse, &QPushButton::clicked, folder, [&dialog, folder] {
    QString chosen = folder->text();
    // SelectFolder starts from the folder now in the box. The text is replaced only when the call
    // reports success, so otherwise the old path stays; without an owner window the click does
    // nothing.
    if (dialog.Owner() != nullptr && dialog.Owner()->SelectFolder(chosen)) folder->setText(chosen);
  });
  // The path and its button are usable only while backups go to a separate folder. An entered path
  // stays in the box when it is greyed out.
  b.Rule([toFolder, folder, browse] {
    folder->setEnabled(toFolder->isChecked());
    browse->setEnabled(toFolder->isChecked());
  });
  b.Check(backup, autoText(u"029", u"Add .bak extension"), save2(u"BackupExtension"), false,
          {.Help = 2043, .HelpText = u"Backup files get the extension .bak."});
  b.List(backup, autoText(u"028", u"Max nr of files"), save2(u"BackupMax"),
         numberItems({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}), u"3", false)
      ->setObjectName(QStringLiteral("cboBackupMax"));
}

}  // namespace

// Meant to run once per dialog: each call creates new controls and adds them to the sections. The
// handlers made on the way keep references to the dialog and its binder, so both must outlive the
// controls.
void FillEditor2Page(TOptionDialog& dialog) {
  TOptionBinder& b = dialog.Binder();
  fillNewAndOpenFiles(dialog, b);
  fillSaving(dialog, b);
}

}  // namespace wexo::app
