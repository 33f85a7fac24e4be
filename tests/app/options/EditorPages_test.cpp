// The three editor pages, one table per page: each control writes its key with the right value,
// the stored value read back sets the control, and the editor's behaviour follows after Apply;
// then the special mappings, the interlocks, the enabling rules and the defaults shown.
#include <gtest/gtest.h>

#include <QRadioButton>

#include <functional>
#include <vector>

#include "OptionsFixture.h"
#include "platform/Codec.h"
#include "text/linestore/QXMemoStrings.h"

namespace wexo {
namespace {

using app::TOptionDialog;

// Selects both the cast and the call that act() uses, so it has to fit the widget's real type.
// Index and Item both drive a combo box and differ only in how Input is read: as a position, or as
// an item text to be looked up.
enum class Act { Click, Value, Index, Item, Text, EditText };

/** One control of a page: what the user does, the key it must write, and the editor value
 *  (by its name in the editor's option list) that must change after Apply; empty where another
 *  part of the program reads the key. */
struct PageRow {
  // The object name that control() looks up. Many names are simply the section and key joined by a
  // slash, but others are free names, so Section and Key are given separately in every row.
  const char* Control;
  Act Action;
  QString Input;  // Value: a number; Index: an index or an item's text; Text: the text
  std::u16string_view Section;
  std::u16string_view Key;
  // The text that must be in the settings right after the action. For a Click on a check box it
  // follows from the state at opening, so a changed default changes this value too.
  std::u16string_view Expected;
  // Must point to a string even when no editor value is to be compared, because runPage reads its
  // first character to decide. The name can differ from the key: Indent is stored, AutoIndent is
  // compared.
  const char* EditorValue;
  // Needed where the control is disabled or in the wrong state under the defaults.
  // txtWrapAtColumn, for example, is enabled only after WrapAtColumn=1, and runPage stops at a
  // disabled control.
  std::u16string_view Setup = {};  // "key=value" of [EditorMisc] (or "Section/key=value") set first
};

QString rowName(const PageRow& row) { return QString::fromLatin1(row.Control); }

// Drives the real dialog against the fixture's window and settings. A row passes through
// applySetup before the dialog opens, act for the user's step and stateOf for what the control
// shows; runPage joins these and compares settings, editor and control.
class EditorPagesTest : public test::OptionsFixture {
protected:
  void SetUp() override {
    OptionsFixture::SetUp();
    // Written before showWindow so that the window starts with these settings; runPage later takes
    // its snapshot from the state that results.
    writeSettings(u"[Customize]\r\nLanguage=eng.ini\r\n");
    showWindow();
  }

  // Splits at the first slash, then at the first equals sign: "Save/RemoveCharacters=1" writes 1
  // to RemoveCharacters in [Save], while "WrapAtColumn=1" goes to [EditorMisc]. Any slash counts
  // as the end of a section name, so a value containing one needs its section written out.
  void applySetup(std::u16string_view setup) {
    if (setup.empty()) return;
    QString text = QString::fromStdU16String(std::u16string(setup));
    QString section = QStringLiteral("EditorMisc");
    if (text.contains(QLatin1Char('/'))) {
      section = text.section(QLatin1Char('/'), 0, 0);
      text = text.section(QLatin1Char('/'), 1);
    }
    app::SettingsIni->WriteString(section.toStdU16String(), text.section(QLatin1Char('='), 0, 0).toStdU16String(),
                                  text.section(QLatin1Char('='), 1).toStdU16String());
  }

  // Reduces a control to a text that can be compared between two showings of the dialog.
  // QAbstractButton covers check boxes and radio buttons alike; a widget of a kind not handled
  // here gives "?".
  static QString stateOf(QWidget* widget) {
    if (auto* box = qobject_cast<QAbstractButton*>(widget)) return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (auto* spin = qobject_cast<QSpinBox*>(widget)) return QString::number(spin->value());
    // An editable list can hold a text that is none of its items, such as a typed delay of 1000,
    // so its text is the state. For a fixed list the index is enough, and -1 stands for no
    // selection.
    if (auto* list = qobject_cast<QComboBox*>(widget)) return list->isEditable() ? list->currentText() : QString::number(list->currentIndex());
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit->text();
    return QStringLiteral("?");
  }

  // The casts are unchecked: a row whose Action does not fit its widget is undefined behaviour,
  // not a test failure. runPage makes sure beforehand that the widget exists and is enabled.
  static void act(QWidget* widget, const PageRow& row) {
    switch (row.Action) {
      // Toggles a check box but only selects a radio button. On a disabled button click() does
      // nothing, which is one reason for the enabled check in runPage.
      case Act::Click: static_cast<QAbstractButton*>(widget)->click(); break;
      case Act::Value: static_cast<QSpinBox*>(widget)->setValue(row.Input.toInt()); break;
      case Act::Index:
      case Act::Item: {
        auto* list = static_cast<QComboBox*>(widget);
        // An Item text that is not in the list makes findText return -1, which clears the
        // selection; the row then fails at the stored value.
        list->setCurrentIndex(row.Action == Act::Index ? row.Input.toInt() : list->findText(row.Input));
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex. Emitting
        // it here lets controls that listen for the user's choice react as they would in the
        // running dialog.
        emit list->activated(list->currentIndex());
        break;
      }
      // setText emits textChanged but not textEdited, which Qt keeps for typing. Tests that depend
      // on real typing send key events instead.
      case Act::Text: static_cast<QLineEdit*>(widget)->setText(row.Input); break;
      // Has an effect only on an editable combo box, where it replaces the text without needing a
      // matching item.
      case Act::EditText: static_cast<QComboBox*>(widget)->setEditText(row.Input); break;
    }
  }

  /** Every row: set, stored, Apply reaches the editor, Cancel; then the stored value read back. */
  void runPage(int page, const std::vector<PageRow>& rows) {
    // Taken once before the first row, so each row starts from the same settings and the order of
    // the rows does not matter.
    const IniDocument initial = app::SettingsIni->Snapshot();
    for (const PageRow& row : rows) {
      app::SettingsIni->Restore(initial);
      // Has to follow Restore, since it brings the editor in line with the restored settings.
      // Without it, an editor value changed by an earlier row's Apply could already equal the new
      // one, and the comparison below would see no change.
      form().OptionsApplied(false, false);  // the editor as the settings say, whatever the rows before did
      // Adds the control's name to every failure up to the end of this pass, which is how a
      // failing row is found in the long tables.
      SCOPED_TRACE(row.Control);
      applySetup(row.Setup);
      app::SettingsIni->UpdateFile();
      // The setup must be in the settings by now, because the dialog sets its controls and their
      // enabled state from them when it opens.
      TOptionDialog& dialog = openOptions(page);
      auto* widget = control<QWidget>(rowName(row));
      // A failed ASSERT returns from runPage, so the remaining rows of the page are not run. A
      // failed EXPECT lets the row and the rows after it go on.
      ASSERT_NE(widget, nullptr);
      ASSERT_TRUE(widget->isEnabled());
      // Captured before the action. The later check only asks for a difference from this, not for
      // a certain value, so a row's input has to differ from what the editor already uses.
      const auto before = editorOptions();
      act(widget, row);
      // Checked before Apply: a control writes its key as soon as it is changed, and Apply is what
      // carries the settings on to the editor.
      EXPECT_EQ(stored(row.Section, row.Key), row.Expected);
      // Remembered while the user's choice is still shown, since reject may take it back. The
      // second showing is measured against this text.
      const QString shown = stateOf(widget);
      if (row.EditorValue[0] != '\0') {
        dialog.Apply();
        const auto after = editorOptions();
        // Guards the at() calls below, which throw std::out_of_range for an unknown name. A
        // misspelt EditorValue thus ends with a message that names it.
        ASSERT_TRUE(after.count(row.EditorValue)) << row.EditorValue;
        EXPECT_NE(after.at(row.EditorValue), before.at(row.EditorValue)) << row.EditorValue;
      }
      dialog.reject();
      // Read back: the stored value sets the control.
      app::SettingsIni->WriteString(row.Section, row.Key, row.Expected);
      // The value was written straight into the settings after the dialog was closed, so this
      // showing tests the reading alone, whatever reject left behind. The widget pointer from the
      // first showing is used again, which relies on the dialog and its controls being kept
      // between showings.
      openOptions(page);
      EXPECT_EQ(stateOf(widget), shown);
      dialog.reject();
      // Leaves no value of the row behind even after the last one, when no Restore follows.
      app::SettingsIni->DeleteKey(row.Section, row.Key);
    }
  }
};

// Shared by the tables and the single tests below. applySetup spells the same section name itself
// as its default, so the two have to stay equal.
constexpr std::u16string_view M = u"EditorMisc";

// The expected values show where a box and its key run opposite ways. NotepadCursor is unchecked
// by default, and checking it stores 0. A radio button writes a value of its own: rbVBNET stores
// ASPLang=2. The document map width is the one row kept in [Options EditMisc].
// HardWrapAtRightMargin and txtWrapAtColumn need a wrap choice as setup, as they are disabled
// while wrapping at the window edge.
TEST_F(EditorPagesTest, Editor1) {
  runPage(app::opEditor1, {
      {"EditorMisc/AllowSyntaxInStrings", Act::Click, {}, M, u"AllowSyntaxInStrings", u"1", "AllowSyntaxInStrings"},
      {"EditorMisc/HtmlMultiSyntax", Act::Click, {}, M, u"HtmlMultiSyntax", u"0", "HtmlMultiSyntax"},
      {"EditorMisc/SelectionMoveCaret", Act::Click, {}, M, u"SelectionMoveCaret", u"1", "SelectionMoveCaret"},
      {"EditorMisc/OverwritePasteMode", Act::Click, {}, M, u"OverwritePasteMode", u"1", "OverwritePasteMode"},
      {"EditorMisc/PasteNotMoveCursor", Act::Click, {}, M, u"PasteNotMoveCursor", u"1", "PasteDoNotMoveCursor"},
      {"EditorMisc/KeepTrailing", Act::Click, {}, M, u"KeepTrailing", u"1", "KeepTrailing"},
      {"EditorMisc/NotepadCursor", Act::Click, {}, M, u"NotepadCursor", u"0", "NotepadCursor"},
      {"EditorMisc/CopyLineToClipboard", Act::Click, {}, M, u"CopyLineToClipboard", u"1", "CopyLineToClipboard"},
      {"EditorMisc/HomeKeyToLineStart", Act::Click, {}, M, u"HomeKeyToLineStart", u"1", "HomeKeyToLineStart"},
      {"EditorMisc/Indent", Act::Click, {}, M, u"Indent", u"0", "AutoIndent"},
      {"EditorMisc/AllowMultipleEditing", Act::Click, {}, M, u"AllowMultipleEditing", u"0", "AllowMultiEditMode"},
      {"EditorMisc/SmartHighlightEnable", Act::Click, {}, M, u"SmartHighlightEnable", u"0", "SmartHighlight"},
      {"EditorMisc/SmartHighlightCase", Act::Click, {}, M, u"SmartHighlightCase", u"1", "SmartHighlightCase"},
      {"EditorMisc/SmartHighlightWholeWords", Act::Click, {}, M, u"SmartHighlightWholeWords", u"0", "SmartHighlightWholeWords"},
      {"EditorMisc/SmartBackspace", Act::Click, {}, M, u"SmartBackspace", u"1", "SmartBackspace"},
      {"EditorMisc/WordCursorIgnoreSymbols", Act::Click, {}, M, u"WordCursorIgnoreSymbols", u"1", ""},
      {"EditorMisc/WordCursorBeginOnly", Act::Click, {}, M, u"WordCursorBeginOnly", u"1", ""},
      {"EditorMisc/WordDeleteIgnoreSymbols", Act::Click, {}, M, u"WordDeleteIgnoreSymbols", u"1", ""},
      {"EditorMisc/WordDeleteBegin", Act::Click, {}, M, u"WordDeleteBegin", u"1", ""},
      {"EditorMisc/TripleClickSelectLine", Act::Click, {}, M, u"TripleClickSelectLine", u"0", "TripleClickToSelectLine"},
      {"txtEditDelimiters", Act::Text, QStringLiteral("~#"), M, u"EditDelimiters", u"~#", "UserDelimiters"},
      {"cboAutoDelay", Act::EditText, QStringLiteral("1000"), M, u"AutoCompleteDelayValue", u"1000", "AutoCompletionDelay"},
      {"EditorMisc/EncloseSelectionWithQuotes", Act::Click, {}, M, u"EncloseSelectionWithQuotes", u"1", "EncloseSelectionWithQuotes"},
      {"EditorMisc/EncloseSelectionWithBraces", Act::Click, {}, M, u"EncloseSelectionWithBraces", u"0", "EncloseSelectionWithParenthesis"},
      {"EditorMisc/AutoCloseBlock", Act::Click, {}, M, u"AutoCloseBlock", u"0", "AutoCloseBlocks"},
      {"EditorMisc/AutoCloseBraces", Act::Click, {}, M, u"AutoCloseBraces", u"0", "AutoCloseBraces"},
      {"EditorMisc/AutoCloseBracesText", Act::Click, {}, M, u"AutoCloseBracesText", u"1", "AutoCloseBracesText"},
      {"EditorMisc/WordCompletion", Act::Click, {}, M, u"WordCompletion", u"1", "WordCompleteActive"},
      {"EditorMisc/EndTagsAtCompletion", Act::Click, {}, M, u"EndTagsAtCompletion", u"1", "EndTagsAtCompletion"},
      {"EditorMisc/AutoCompleteListIncludeEmmet", Act::Click, {}, M, u"AutoCompleteListIncludeEmmet", u"0", "AutoCompleteIncludeEmmet"},
      {"EditorMisc/EnableCodeHint", Act::Click, {}, M, u"EnableCodeHint", u"0", "EnableCodeHint"},
      {"EditorMisc/ShowCodeHintBelow", Act::Click, {}, M, u"ShowCodeHintBelow", u"1", "ShowCodeHintBelow"},
      {"EditorMisc/EnableParamHint", Act::Click, {}, M, u"EnableParamHint", u"0", "EnableParamHint"},
      {"EditorMisc/ShowParamHintBelow", Act::Click, {}, M, u"ShowParamHintBelow", u"0", "ShowParamHintBelow"},
      {"EditorMisc/EnableColorHint", Act::Click, {}, M, u"EnableColorHint", u"0", "EnableColorHint"},
      {"EditorMisc/EnableImageHint", Act::Click, {}, M, u"EnableImageHint", u"0", "EnableImageHint"},
      {"EditorMisc/IndentWrappedLines", Act::Click, {}, M, u"IndentWrappedLines", u"0", "IndentWrappedLines"},
      {"EditorMisc/WrapAtComplexBreakpoints", Act::Click, {}, M, u"WrapAtComplexBreakpoints", u"1", "WrapAtComplexBreakpoints"},
      {"rbWrapRightMargin", Act::Click, {}, M, u"WrapAtRightMargin", u"1", "WrapAtRightMargin"},
      {"EditorMisc/HardWrapAtRightMargin", Act::Click, {}, M, u"HardWrapAtRightMargin", u"1", "HardWrapAtRightMargin",
       u"WrapAtRightMargin=1"},
      {"EditorMisc/WrapAtAbsoluteMargin", Act::Click, {}, M, u"WrapAtAbsoluteMargin", u"1", "WrapAtAbsoluteMargin"},
      {"rbWrapAtColumn", Act::Click, {}, M, u"WrapAtColumn", u"1", "WrapAtColumn"},
      {"txtWrapAtColumn", Act::Value, QStringLiteral("120"), M, u"WrapAtColumnValue", u"120", "WrapAtColumnValue",
       u"WrapAtColumn=1"},
      {"EditorMisc/DocumentMapHideScrollbar", Act::Click, {}, M, u"DocumentMapHideScrollbar", u"1", "DocumentmapHideScrollbar"},
      {"EditorMisc/DocumentMapHintWithCtrl", Act::Click, {}, M, u"DocumentMapHintWithCtrl", u"1", "MapHintCtrl"},
      {"spinDocumentmapWidth", Act::Value, QStringLiteral("250"), u"Options EditMisc", u"DocumentmapWidth", u"250",
       "DocumentMapWidth"},
      {"EditorMisc/Disdrag", Act::Click, {}, M, u"Disdrag", u"1", "AllowDragText"},
      {"EditorMisc/LongDateTime", Act::Click, {}, M, u"LongDateTime", u"0", ""},
      {"EditorMisc/URLAware", Act::Click, {}, M, u"URLAware", u"1", "AllowURLClick"},
      {"EditorMisc/ResetUndo", Act::Click, {}, M, u"ResetUndo", u"1", "ResetUndoBuffer"},
      {"cboUndoRedoSize", Act::EditText, QStringLiteral("500"), M, u"UndoRedoSize", u"500", "UndoSize"},
      {"rbVBNET", Act::Click, {}, M, u"ASPLang", u"2", ""},
      {"EditorMisc/ShowMiniToolbar", Act::Click, {}, M, u"ShowMiniToolbar", u"0", "ShowMiniToolbar"},
  });
}

// The encoding rows pick an item by its shown name but expect the code page number, so
// EncodingName(1200) must store 1200. The line break lists go by position: index 2 sets TypeMac
// and index 0 of the open list sets OpenTypeWin. DefaultEncodingBOM is set to 1 first so that the
// click has a known result, 0. The auto-save rows other than Enable itself start with
// AutoSave/Enable=1, because the controls depend on it.
TEST_F(EditorPagesTest, Editor2) {
  // Only short names for the sections of this table. The control names repeat them in full, as in
  // "Customize/StoreCursor", and so do the setups, as in "AutoSave/Enable=1".
  constexpr std::u16string_view C = u"Customize";
  constexpr std::u16string_view S = u"Save";
  constexpr std::u16string_view A = u"AutoSave";
  runPage(app::opEditor2, {
      {"EditorMisc/Wordwrap", Act::Click, {}, M, u"Wordwrap", u"1", ""},
      {"cboDefaultEncoding", Act::Item, test::EncodingName(1200), M, u"DefaultEncoding", u"1200", ""},
      {"EditorMisc/DefaultEncodingBOM", Act::Click, {}, M, u"DefaultEncodingBOM", u"0", "", u"DefaultEncodingBOM=1"},
      {"cboNewDefaultType", Act::Index, QStringLiteral("2"), M, u"TypeMac", u"1", ""},
      {"txtDefaultExt", Act::Text, QStringLiteral(".md"), M, u"DefaultExt", u".md", ""},
      {"cboDefaultOpenEncoding", Act::Item, test::EncodingName(1200), M, u"DefaultOpenEncoding", u"1200", "DefaultEncoding"},
      {"cboOpenDefaultType", Act::Index, QStringLiteral("0"), M, u"OpenTypeWin", u"1", ""},
      {"EditorMisc/DetectUTF8", Act::Click, {}, M, u"DetectUTF8", u"0", ""},
      {"EditorMisc/DetectAll", Act::Click, {}, M, u"DetectAll", u"1", "DetectAll"},
      {"EditorMisc/CheckXMLTagEncoding", Act::Click, {}, M, u"CheckXMLTagEncoding", u"0", ""},
      {"EditorMisc/CheckHTMLTagEncoding", Act::Click, {}, M, u"CheckHTMLTagEncoding", u"0", ""},
      {"EditorMisc/HandleCSV", Act::Click, {}, M, u"HandleCSV", u"0", "HandleCSV"},
      {"EditorMisc/AllowIllegalCtrlChars", Act::Click, {}, M, u"AllowIllegalCtrlChars", u"0", ""},
      {"EditorMisc/OpenWithWordwrap", Act::Click, {}, M, u"OpenWithWordwrap", u"1", ""},
      {"EditorMisc/ReopenLastDoc", Act::Click, {}, M, u"ReopenLastDoc", u"1", ""},
      {"cboBlankHighlighter", Act::Index, QStringLiteral("1"), M, u"BlankHighlighter", u"1", ""},
      {"EditorMisc/LargeFileLimit", Act::Click, {}, M, u"LargeFileLimit", u"1", ""},
      {"spinLargeFileLimit", Act::Value, QStringLiteral("500"), M, u"LargeFileLimitValue", u"500", "", u"LargeFileLimit=1"},
      {"cboSaveStatusMax", Act::Item, QStringLiteral("1000"), C, u"Max", u"1000", ""},
      {"Customize/StoreRightMargin", Act::Click, {}, C, u"StoreRightMargin", u"1", ""},
      {"Customize/StoreWordwrap", Act::Click, {}, C, u"StoreWordwrap", u"0", ""},
      {"Customize/StoreHexView", Act::Click, {}, C, u"StoreHexView", u"1", ""},
      {"Customize/StoreEncoding", Act::Click, {}, C, u"StoreEncoding", u"1", ""},
      {"Customize/StoreReadOnlyState", Act::Click, {}, C, u"StoreReadOnlyState", u"1", ""},
      {"Customize/StoreBookmarks", Act::Click, {}, C, u"StoreBookmarks", u"0", ""},
      {"Customize/StoreFoldState", Act::Click, {}, C, u"StoreFoldState", u"0", ""},
      {"Customize/StoreCursor", Act::Click, {}, C, u"StoreCursor", u"0", ""},
      {"Customize/StoreHighlightedExpressions", Act::Click, {}, C, u"StoreHighlightedExpressions", u"0", ""},
      {"EditorMisc/WarnChange", Act::Click, {}, M, u"WarnChange", u"0", ""},
      {"EditorMisc/OverwriteReadOnly", Act::Click, {}, M, u"OverwriteReadOnly", u"1", ""},
      {"Save/CheckForZWSP", Act::Click, {}, S, u"CheckForZWSP", u"1", ""},
      {"Save/RemoveCharacters", Act::Click, {}, S, u"RemoveCharacters", u"1", "SaveAndRemoveCharacters"},
      {"txtRemoveCharacters", Act::Text, QStringLiteral("65;66"), S, u"RemoveCharactersString", u"65;66", "RemoveCharsString",
       u"Save/RemoveCharacters=1"},
      {"Save/RemoveTrailingBlankLines", Act::Click, {}, S, u"RemoveTrailingBlankLines", u"1", "SaveWithoutTrailingBlankLines"},
      {"Save/SaveWithOneTrailingBlankLine", Act::Click, {}, S, u"SaveWithOneTrailingBlankLine", u"1",
       "AllowTrailingBlankLineAtSave", u"Save/RemoveTrailingBlankLines=1"},
      {"Save/RemoveTrailing", Act::Click, {}, S, u"RemoveTrailing", u"1", "SaveWithoutTrailingSpaces"},
      {"Save/TabsToSpaces", Act::Click, {}, S, u"TabsToSpaces", u"1", "SaveTabsAsSpaces"},
      {"EditorMisc/ActivateHighlighterOnUnknownExt", Act::Click, {}, M, u"ActivateHighlighterOnUnknownExt", u"0", ""},
      {"EditorMisc/PromptToActivateHighlighter", Act::Click, {}, M, u"PromptToActivateHighlighter", u"0", ""},
      {"EditorMisc/CheckForEditorConfig", Act::Click, {}, M, u"CheckForEditorConfig", u"0", ""},
      {"AutoSave/Enable", Act::Click, {}, A, u"Enable", u"1", ""},
      {"AutoSave/PromptNew", Act::Click, {}, A, u"PromptNew", u"1", "", u"AutoSave/Enable=1"},
      {"AutoSave/Reset", Act::Click, {}, A, u"Reset", u"1", "", u"AutoSave/Enable=1"},
      {"AutoSave/OnlyActive", Act::Click, {}, A, u"OnlyActive", u"0", "", u"AutoSave/Enable=1"},
      {"cboAutoSaveInterval", Act::Item, QStringLiteral("15"), A, u"Interval", u"15", "", u"AutoSave/Enable=1"},
      {"Save/Backup", Act::Click, {}, S, u"Backup", u"1", ""},
      {"Save/BackupToFolder", Act::Click, {}, S, u"BackupToFolder", u"1", ""},
      {"txtBackupFolder", Act::Text, QStringLiteral("/tmp/kept"), S, u"BackupFolderPath", u"/tmp/kept", "",
       u"Save/BackupToFolder=1"},
      {"Save/BackupExtension", Act::Click, {}, S, u"BackupExtension", u"1", ""},
      {"cboBackupMax", Act::Item, QStringLiteral("20"), S, u"BackupMax", u"20", "MaxBackupFiles"},
  });
}

// A cbo prefix does not mean a combo box here: cboMaxColumnWidth and cboIndentLineWidth are spin
// boxes, so their rows use Act::Value. cbHighlightStructVert has no key of its own; clicking it
// stores 0 in HighlightStructVertHorz, the key it shares with the other box of the pair. The
// dashed lines and the line on the active node need IndentLines=1 first.
TEST_F(EditorPagesTest, Editor3) {
  runPage(app::opEditor3, {
      {"cboMemoFontQuality", Act::Index, QStringLiteral("3"), u"Customize", u"MemoFontQuality", u"3", "FontQuality"},
      {"EditorMisc/HighlightStructure", Act::Click, {}, M, u"HighlightStructure", u"0", "HighlightCurrentNode"},
      {"cbHighlightStructVert", Act::Click, {}, M, u"HighlightStructVertHorz", u"0", "HighlightCurrentNodeAll"},
      {"spinHighlightMinNumLines", Act::Value, QStringLiteral("20"), M, u"HighlightMinNumLines", u"20", "HighlightCurrentNodeMin"},
      {"spinHighlightIndentGuideWidth", Act::Value, QStringLiteral("4"), M, u"IndentGuideWidth", u"4", "IndentGuideWidth"},
      {"EditorMisc/IndentLines", Act::Click, {}, M, u"IndentLines", u"1", "ShowIndentLines"},
      {"EditorMisc/IndentLinesDashed", Act::Click, {}, M, u"IndentLinesDashed", u"1", "ShowIndentLinesDashed",
       u"IndentLines=1"},
      {"cboIndentLineWidth", Act::Value, QStringLiteral("3"), M, u"IndentLineWidth", u"3", "IndentLineWidth"},
      {"EditorMisc/ShowIndentLineOnActiveNode", Act::Click, {}, M, u"ShowIndentLineOnActiveNode", u"1",
       "ShowIndentLineOnActiveNode", u"IndentLines=1"},
      {"EditorMisc/CtrlFollowSyntax", Act::Click, {}, M, u"CtrlFollowSyntax", u"1", "CtrlColorFollowSyntax"},
      {"EditorMisc/ShowWhiteSpaces", Act::Click, {}, M, u"ShowWhiteSpaces", u"1", "ShowSpaces"},
      {"EditorMisc/ShowLineBreaks", Act::Click, {}, M, u"ShowLineBreaks", u"1", "ShowCRLF"},
      {"EditorMisc/AllowFolding", Act::Click, {}, M, u"AllowFolding", u"0", "AllowNodes"},
      {"EditorMisc/FoldComments", Act::Click, {}, M, u"FoldComments", u"1", "FoldComments"},
      {"EditorMisc/OnlyDisplayNamedFolds", Act::Click, {}, M, u"OnlyDisplayNamedFolds", u"1", "OnlyDisplayNamedFolds"},
      {"EditorMisc/IgnoreFolds", Act::Click, {}, M, u"IgnoreFolds", u"1", "IgnoreSmallFolds"},
      {"spinIgnoreFolds", Act::Value, QStringLiteral("9"), M, u"IgnoreFoldsNr", u"9", "IgnoreSmallFoldsNr", u"IgnoreFolds=1"},
      {"EditorMisc/AlwaysShowFoldIcons", Act::Click, {}, M, u"AlwaysShowFoldIcons", u"1", "AlwaysShowFoldNodes"},
      {"EditorMisc/DisplayFoldHint", Act::Click, {}, M, u"DisplayFoldHint", u"0", "AllowFoldHint"},
      {"cboVertScrollDistance", Act::Value, QStringLiteral("5"), M, u"VDistance", u"5", "CaretScrollVDistance"},
      {"cboHorzScrollDistance", Act::Value, QStringLiteral("3"), M, u"Distance", u"3", "CaretScrollDistance"},
      {"EditorMisc/AutoHideHorzScrollbar", Act::Click, {}, M, u"AutoHideHorzScrollbar", u"1", "AutoHideHorzScrollBar"},
      {"EditorMisc/AutoHideVertScrollbar", Act::Click, {}, M, u"AutoHideVertScrollbar", u"1", "AutoHideVertScrollBar"},
      {"EditorMisc/AllowWheelZoom", Act::Click, {}, M, u"AllowWheelZoom", u"0", ""},
      {"EditorMisc/GreedyVerticalScroll", Act::Click, {}, M, u"GreedyVerticalScroll", u"0", "GreedyVerticalScroll"},
      {"cboTextCursorWidth", Act::Value, QStringLiteral("3"), M, u"CaretWidth", u"3", "CaretWidth"},
      {"cboAnnotationBarWidth", Act::Value, QStringLiteral("40"), M, u"AnnotationBarWidth", u"40", ""},
      {"cboMaxColumnWidth", Act::Value, QStringLiteral("1024"), M, u"MaxColumnWidth", u"1024", "ForcewrapLength"},
      {"Customize/SpellUnderline", Act::Click, {}, u"Customize", u"SpellUnderline", u"0", ""},
      {"SpinSpellSuggestions", Act::Value, QStringLiteral("8"), u"Customize", u"SpellSuggestions", u"8", ""},
      {"cboSpellLine", Act::Value, QStringLiteral("3"), M, u"SpellLineWidth", u"3", "SpellLineWidth"},
      {"rbHexViewBuffer", Act::Click, {}, M, u"HexViewReopen", u"0", ""},
  });
}

// ---- Special mappings and interlocks

TEST_F(EditorPagesTest, DefaultsShownAreThoseTheProgramUses) {
  // No page is chosen and none is switched to, yet controls of all three pages are read, so the
  // values have to be in place as soon as the dialog is open.
  TOptionDialog& dialog = openOptions();
  // This box shows the opposite of its key, so unchecked corresponds to a stored 1.
  EXPECT_FALSE(control<QCheckBox>(QStringLiteral("EditorMisc/NotepadCursor"))->isChecked());
  EXPECT_FALSE(control<QCheckBox>(QStringLiteral("EditorMisc/SmartBackspace"))->isChecked());
  EXPECT_TRUE(control<QCheckBox>(QStringLiteral("cbHighlightStructVertHorz"))->isChecked());
  // The three wrap radio buttons share two flags, and the window edge is the choice shown when
  // neither flag is set.
  EXPECT_TRUE(control<QRadioButton>(QStringLiteral("rbWrapWindowEdge"))->isChecked());
  EXPECT_TRUE(control<QRadioButton>(QStringLiteral("rbHexViewFile"))->isChecked());
  EXPECT_TRUE(control<QRadioButton>(QStringLiteral("rbCSharp"))->isChecked());
  EXPECT_EQ(control<QComboBox>(QStringLiteral("cboAutoDelay"))->currentText(), QStringLiteral("500"));
  EXPECT_EQ(control<QComboBox>(QStringLiteral("cboUndoRedoSize"))->currentText(), QStringLiteral("100"));
  EXPECT_EQ(control<QSpinBox>(QStringLiteral("spinDocumentmapWidth"))->value(), 180);
  EXPECT_EQ(control<QLineEdit>(QStringLiteral("txtEditDelimiters"))->text(), QString::fromStdU16String(std::u16string(app::kDefaultEditDelimiters)));
  EXPECT_EQ(control<QComboBox>(QStringLiteral("cboSaveStatusMax"))->currentText(), QStringLiteral("50"));
  EXPECT_EQ(control<QComboBox>(QStringLiteral("cboBackupMax"))->currentText(), QStringLiteral("3"));
  EXPECT_EQ(control<QComboBox>(QStringLiteral("cboAutoSaveInterval"))->currentText(), QStringLiteral("10"));
  EXPECT_EQ(control<QLineEdit>(QStringLiteral("txtDefaultExt"))->text(), QStringLiteral(".txt"));
  // New documents get Unix line breaks unless the user chose another kind.
  EXPECT_EQ(control<QComboBox>(QStringLiteral("cboNewDefaultType"))->currentIndex(), 1);
  EXPECT_EQ(control<QComboBox>(QStringLiteral("cboDefaultEncoding"))->currentIndex(), 0);
  // Compared with the function that reads the encoding for new documents rather than with a fixed
  // value, so the box and that function cannot drift apart unnoticed.
  EXPECT_EQ(control<QCheckBox>(QStringLiteral("EditorMisc/DefaultEncodingBOM"))->isChecked(),
            app::ReadNewDocumentEncoding(app::SettingsIni).UseBOM);
  // The value for a missing key. It is not the one stored when the user empties the field, which
  // is 4096 in the test of typed numbers.
  EXPECT_EQ(control<QSpinBox>(QStringLiteral("cboMaxColumnWidth"))->value(), 8192);
  dialog.reject();
}

TEST_F(EditorPagesTest, StoredValuesOutsideTheControlsAreShownWithinThem) {
  // Below the lower limit of 512, so 512 is shown. VDistance=0 is likewise raised to its minimum
  // of 1.
  app::SettingsIni->WriteString(M, u"MaxColumnWidth", u"100");
  app::SettingsIni->WriteString(M, u"VDistance", u"0");
  // No radio button stands for 7, so the choice falls back to the default, rbCSharp.
  app::SettingsIni->WriteString(M, u"ASPLang", u"7");
  // 42 is not an item of the fixed list. Unlike the other cases this one has no fallback: the list
  // shows no selection, index -1.
  app::SettingsIni->WriteString(u"Customize", u"Max", u"42");
  // Both wrap flags at once, a state the radio buttons cannot express. The column wins and the
  // other two buttons stay unchecked.
  app::SettingsIni->WriteString(M, u"WrapAtRightMargin", u"1");
  app::SettingsIni->WriteString(M, u"WrapAtColumn", u"1");
  // A text that is no known choice selects the first item. The 0 of DefaultOpenEncoding also leads
  // to its first item.
  app::SettingsIni->WriteString(M, u"BlankHighlighter", u"NoSuchHighlighter");
  app::SettingsIni->WriteString(M, u"DefaultOpenEncoding", u"0");
  // Not a number at all; the caret width then shows 1.
  app::SettingsIni->WriteString(M, u"CaretWidth", u"abc");
  TOptionDialog& dialog = openOptions();
  EXPECT_EQ(control<QSpinBox>(QStringLiteral("cboMaxColumnWidth"))->value(), 512);
  EXPECT_EQ(control<QSpinBox>(QStringLiteral("cboVertScrollDistance"))->value(), 1);
  EXPECT_TRUE(control<QRadioButton>(QStringLiteral("rbCSharp"))->isChecked());
  EXPECT_EQ(control<QComboBox>(QStringLiteral("cboSaveStatusMax"))->currentIndex(), -1);
  EXPECT_TRUE(control<QRadioButton>(QStringLiteral("rbWrapAtColumn"))->isChecked());
  EXPECT_FALSE(control<QRadioButton>(QStringLiteral("rbWrapRightMargin"))->isChecked());
  EXPECT_FALSE(control<QRadioButton>(QStringLiteral("rbWrapWindowEdge"))->isChecked());
  EXPECT_EQ(control<QComboBox>(QStringLiteral("cboBlankHighlighter"))->currentIndex(), 0);
  EXPECT_EQ(control<QComboBox>(QStringLiteral("cboDefaultOpenEncoding"))->currentIndex(), 0);
  EXPECT_EQ(control<QSpinBox>(QStringLiteral("cboTextCursorWidth"))->value(), 1);
  // Shown, not written.
  EXPECT_EQ(stored(M, u"MaxColumnWidth"), u"100");
  EXPECT_FALSE(dialog.Modified());
  dialog.reject();
}

TEST_F(EditorPagesTest, NumbersAreClampedAsTypedAndEnterStoresAValidValue) {
  TOptionDialog& dialog = openOptions(app::opEditor3);
  auto* width = control<QSpinBox>(QStringLiteral("cboMaxColumnWidth"));
  width->setFocus();
  // Selecting everything makes the first typed digit replace the old number; otherwise the digits
  // would be added to it.
  width->selectAll();
  // The field passes through 3 and 30 on the way to 300, all under the minimum of 512. The checks
  // below look only at the outcome after Enter, which is 512 both in the settings and in the
  // control.
  QTest::keyClicks(width, QStringLiteral("300"));
  QTest::keyClick(width, Qt::Key_Enter);
  EXPECT_EQ(stored(M, u"MaxColumnWidth"), u"512");
  EXPECT_EQ(width->value(), 512);
  // Enter went on to OK: the dialog closed with the valid value written.
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);

  // The dialog was closed by Enter, so it is opened again; the width pointer from the first
  // showing is still used.
  openOptions(app::opEditor3);
  width->setFocus();
  width->selectAll();
  // With everything selected, Delete empties the field. An empty field is no number to clamp, so a
  // fixed 4096 is stored instead of the minimum 512.
  QTest::keyClick(width, Qt::Key_Delete);
  EXPECT_EQ(stored(M, u"MaxColumnWidth"), u"4096");
  auto* scroll = control<QSpinBox>(QStringLiteral("cboVertScrollDistance"));
  scroll->setFocus();
  scroll->selectAll();
  // 99 is above the upper limit, so 20 is stored. Tab moves on without closing the dialog, unlike
  // Enter, so reject is still needed at the end.
  QTest::keyClicks(scroll, QStringLiteral("99"));
  QTest::keyClick(scroll, Qt::Key_Tab);
  EXPECT_EQ(stored(M, u"VDistance"), u"20");
  dialog.reject();
}

TEST_F(EditorPagesTest, TextsWithAMappingOfTheirOwn) {
  TOptionDialog& dialog = openOptions();
  auto* delay = control<QComboBox>(QStringLiteral("cboAutoDelay"));
  delay->setFocus();
  delay->lineEdit()->selectAll();
  // The letter makes the whole text invalid: 12a becomes 0 and not 12, in the field as well as in
  // the settings.
  QTest::keyClicks(delay, QStringLiteral("12a"));
  EXPECT_EQ(delay->currentText(), QStringLiteral("0"));
  EXPECT_EQ(stored(M, u"AutoCompleteDelayValue"), u"0");
  // A negative number does count as a number, so -1 is stored as it stands and is not turned into
  // 0.
  delay->setEditText(QStringLiteral("-1"));
  EXPECT_EQ(stored(M, u"AutoCompleteDelayValue"), u"-1");

  dialog.ShowPage(app::opEditor2);
  // Turns the option on first, since the field for the character codes belongs to it; the table
  // row for that field uses the same setting as its setup.
  control<QCheckBox>(QStringLiteral("Save/RemoveCharacters"))->click();
  auto* codes = control<QLineEdit>(QStringLiteral("txtRemoveCharacters"));
  codes->setFocus();
  // Here a wrong character is dropped on its own and the rest is kept, so 65;x66 ends as 65;66.
  // The delay field above replaces its whole text instead.
  QTest::keyClicks(codes, QStringLiteral("65;x66"));
  EXPECT_EQ(codes->text(), QStringLiteral("65;66"));
  EXPECT_EQ(stored(u"Save", u"RemoveCharactersString"), u"65;66");

  // An emptied text is stored empty; the next showing shows the default again.
  control<QLineEdit>(QStringLiteral("txtDefaultExt"))->clear();
  EXPECT_EQ(stored(M, u"DefaultExt"), u"");
  // Apply comes before reject so that the emptied text is applied rather than cancelled before the
  // dialog is opened again.
  dialog.Apply();
  dialog.reject();
  openOptions(app::opEditor2);
  EXPECT_EQ(control<QLineEdit>(QStringLiteral("txtDefaultExt"))->text(), QStringLiteral(".txt"));

  // Line breaks: all three keys; encodings: the first item stores 0.
  control<QComboBox>(QStringLiteral("cboNewDefaultType"))->setCurrentIndex(2);
  EXPECT_EQ(stored(M, u"TypeMac"), u"1");
  EXPECT_EQ(stored(M, u"TypeUnix"), u"0");
  EXPECT_EQ(stored(M, u"TypeWin"), u"0");
  auto* encoding = control<QComboBox>(QStringLiteral("cboDefaultEncoding"));
  // Moving to another encoding first makes the return to index 0 a real change; setting an index
  // that is already current emits no change signal.
  encoding->setCurrentIndex(encoding->findText(test::EncodingName(65001)));
  EXPECT_EQ(stored(M, u"DefaultEncoding"), u"65001");
  encoding->setCurrentIndex(0);
  EXPECT_EQ(stored(M, u"DefaultEncoding"), u"0");
  auto* blank = control<QComboBox>(QStringLiteral("cboBlankHighlighter"));
  blank->setCurrentIndex(0);
  // Emitted by hand because setCurrentIndex(0) signals nothing if the first item is already
  // current, and Qt sends activated only for the user's own choice.
  emit blank->activated(0);
  EXPECT_EQ(stored(M, u"BlankHighlighter"), u"0");
  dialog.reject();
}

TEST_F(EditorPagesTest, PairsAndInterlocks) {
  // The two boxes move together while their keys hold opposite values. NotepadCursor=0 with
  // KeepTrailing=1 therefore shows both checked. The first click clears both and stores 1 and 0;
  // the click on the other box checks both again and stores 0 and 1.
  app::SettingsIni->WriteString(M, u"NotepadCursor", u"0");
  app::SettingsIni->WriteString(M, u"KeepTrailing", u"1");
  TOptionDialog& dialog = openOptions();
  auto* notepad = control<QCheckBox>(QStringLiteral("EditorMisc/NotepadCursor"));
  auto* keep = control<QCheckBox>(QStringLiteral("EditorMisc/KeepTrailing"));
  EXPECT_TRUE(notepad->isChecked());
  notepad->click();
  EXPECT_FALSE(keep->isChecked());
  EXPECT_EQ(stored(M, u"KeepTrailing"), u"0");
  EXPECT_EQ(stored(M, u"NotepadCursor"), u"1");
  keep->click();
  EXPECT_TRUE(notepad->isChecked());
  EXPECT_EQ(stored(M, u"NotepadCursor"), u"0");
  EXPECT_EQ(stored(M, u"KeepTrailing"), u"1");

  dialog.ShowPage(app::opEditor3);
  // The dotted and dashed boxes depend on this one, so it is switched on before they are used.
  control<QCheckBox>(QStringLiteral("EditorMisc/IndentLines"))->click();
  auto* dotted = control<QCheckBox>(QStringLiteral("EditorMisc/IndentLinesDotted"));
  auto* dashed = control<QCheckBox>(QStringLiteral("EditorMisc/IndentLinesDashed"));
  EXPECT_TRUE(dotted->isEnabled());
  // Dotted and dashed exclude each other. Choosing one also writes 0 for the other, so the
  // settings do not hold both as 1.
  dashed->click();
  EXPECT_FALSE(dotted->isChecked());
  EXPECT_EQ(stored(M, u"IndentLinesDotted"), u"0");
  EXPECT_EQ(stored(M, u"IndentLinesDashed"), u"1");
  auto* both = control<QCheckBox>(QStringLiteral("cbHighlightStructVertHorz"));
  auto* vertical = control<QCheckBox>(QStringLiteral("cbHighlightStructVert"));
  // Two boxes for one key: checking the vertical one unchecks the other, and 0 is stored in the
  // key named after the other.
  vertical->click();
  EXPECT_FALSE(both->isChecked());
  EXPECT_EQ(stored(M, u"HighlightStructVertHorz"), u"0");

  // Enabling rules.
  dialog.ShowPage(app::opEditor2);
  auto* autoSave = control<QCheckBox>(QStringLiteral("AutoSave/Enable"));
  EXPECT_FALSE(control<QComboBox>(QStringLiteral("cboAutoSaveInterval"))->isEnabled());
  autoSave->click();
  EXPECT_TRUE(control<QComboBox>(QStringLiteral("cboAutoSaveInterval"))->isEnabled());
  EXPECT_TRUE(control<QCheckBox>(QStringLiteral("AutoSave/OnlyActive"))->isEnabled());
  // Shows a rule that works in the opposite direction: switching this option on disables
  // StoreWordwrap, whereas the boxes around it enable what depends on them.
  control<QCheckBox>(QStringLiteral("EditorMisc/OpenWithWordwrap"))->click();
  EXPECT_FALSE(control<QCheckBox>(QStringLiteral("Customize/StoreWordwrap"))->isEnabled());
  EXPECT_FALSE(control<QLineEdit>(QStringLiteral("txtBackupFolder"))->isEnabled());
  control<QCheckBox>(QStringLiteral("Save/BackupToFolder"))->click();
  EXPECT_TRUE(control<QLineEdit>(QStringLiteral("txtBackupFolder"))->isEnabled());
  dialog.ShowPage(app::opEditor1);
  // Under the default, wrapping at the window edge, both controls are off. Choosing the column
  // enables the column number and also the hard wrap box, although the latter is named after the
  // right margin.
  EXPECT_FALSE(control<QSpinBox>(QStringLiteral("txtWrapAtColumn"))->isEnabled());
  EXPECT_FALSE(control<QCheckBox>(QStringLiteral("EditorMisc/HardWrapAtRightMargin"))->isEnabled());
  control<QRadioButton>(QStringLiteral("rbWrapAtColumn"))->click();
  EXPECT_TRUE(control<QSpinBox>(QStringLiteral("txtWrapAtColumn"))->isEnabled());
  EXPECT_TRUE(control<QCheckBox>(QStringLiteral("EditorMisc/HardWrapAtRightMargin"))->isEnabled());
  // The window edge has no key of its own. It is stored by setting both other flags to 0, which is
  // also what makes it the choice shown when both are missing.
  control<QRadioButton>(QStringLiteral("rbWrapWindowEdge"))->click();
  EXPECT_EQ(stored(M, u"WrapAtColumn"), u"0");
  EXPECT_EQ(stored(M, u"WrapAtRightMargin"), u"0");
  EXPECT_FALSE(control<QSpinBox>(QStringLiteral("txtWrapAtColumn"))->isEnabled());
  dialog.reject();
}

TEST_F(EditorPagesTest, NewDocumentsFollowTheNewFileChoices) {
  TOptionDialog& dialog = openOptions(app::opEditor2);
  control<QCheckBox>(QStringLiteral("EditorMisc/Wordwrap"))->click();
  auto* encoding = control<QComboBox>(QStringLiteral("cboDefaultEncoding"));
  // Looked up by name instead of by a fixed index, so the test does not depend on the order of the
  // encodings.
  encoding->setCurrentIndex(encoding->findText(test::EncodingName(1200)));
  control<QComboBox>(QStringLiteral("cboNewDefaultType"))->setCurrentIndex(2);
  auto* blank = control<QComboBox>(QStringLiteral("cboBlankHighlighter"));
  // Pins down what index 1 means before it is chosen; the last check of this test expects that
  // index in the settings.
  ASSERT_EQ(blank->itemText(1), QStringLiteral("ASCII Art"));
  blank->setCurrentIndex(1);
  emit blank->activated(1);
  // accept rather than reject, because the choices have to outlast the dialog for the next new
  // document.
  dialog.accept();
  form().emfNewClick();
  // Fetched only after emfNewClick, so the checks below see the new document and not the one open
  // before.
  TQXMemo& memo = *form().GetMemoControl(-1);
  EXPECT_TRUE(memo.WordWrap());
  EXPECT_EQ(memo.Lines().CodePage(), 1200u);
  EXPECT_EQ(memo.Lines().SysTextType(), TSysTextType::sttMac);
  EXPECT_EQ(stored(M, u"BlankHighlighter"), u"1");  // ASCII art for documents without an extension
}

TEST_F(EditorPagesTest, FoldingAndHighlighterChangesAreFlaggedForTheWindow) {
  TOptionDialog& dialog = openOptions(app::opEditor3);
  // Checked before the click, so that the flag seen afterwards comes from the change and not from
  // opening the dialog.
  EXPECT_FALSE(dialog.FoldingOptionsChanged());
  control<QCheckBox>(QStringLiteral("EditorMisc/FoldComments"))->click();
  EXPECT_TRUE(dialog.FoldingOptionsChanged());
  dialog.ShowPage(app::opEditor1);
  // Neither flag waits for Apply: each is read straight after its click, while the dialog is still
  // open.
  control<QCheckBox>(QStringLiteral("EditorMisc/HtmlMultiSyntax"))->click();
  EXPECT_TRUE(dialog.HighlighterOptionsChanged());
  dialog.reject();
}

}  // namespace
}  // namespace wexo
