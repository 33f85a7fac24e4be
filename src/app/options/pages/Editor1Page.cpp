/** @file Editor1Page.cpp
 *  The page "Editor 1": highlighting in HTML, editing, word delimiters, completion, code hints,
 *  word wrap, the document map and the rest of the editor's behaviour. */
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/options/OptionDialog.h"
#include "app/options/OptionHelpers.h"
#include "app/settings/MemoOptions.h"

namespace wexo::app {

namespace {

// Builds a caption's language reference; the section differs from the one misc() uses for stored
// settings, so the two helpers are not interchangeable.
constexpr TOptionText editMisc(std::u16string_view key, std::u16string_view english) {
  return {u"Options EditMisc", key, english};
}
constexpr TOptionKey misc(std::u16string_view key) { return {u"EditorMisc", key}; }

/** The Notepad-cursor box and "Keep trailing": keeping trailing blanks needs the cursor that
 *  may stand beyond the line's end, so each box moves the other. */
void bindCursorPair(TOptionBinder& b, QCheckBox* notepad, QCheckBox* keepTrailing) {
  // Only the conflicting direction acts. Clearing the Notepad box also clears "Keep trailing",
  // while ticking it leaves the other box alone. After either handler has run, a ticked "Keep
  // trailing" therefore goes with a ticked Notepad box. Nothing happens while the binder is
  // loading, so showing stored values does not write any back from here.
  QObject::connect(notepad, &QCheckBox::toggled, notepad, [&b, notepad, keepTrailing](bool checked) {
    if (b.Loading()) return;
    if (!checked && keepTrailing->isChecked()) {
      TOptionBinder::Quietly(keepTrailing, [&] { keepTrailing->setChecked(false); });
      // The partner box was changed under Quietly, so its setting is written here explicitly to
      // keep box and stored value in step.
      b.WriteBool(misc(u"KeepTrailing"), false);
    }
    (void)notepad;
  });
  // The opposite direction: ticking "Keep trailing" with the Notepad box clear ticks that box too.
  // Clearing "Keep trailing" changes nothing else.
  QObject::connect(keepTrailing, &QCheckBox::toggled, keepTrailing, [&b, notepad](bool checked) {
    if (b.Loading()) return;
    if (checked && !notepad->isChecked()) {
      TOptionBinder::Quietly(notepad, [&] { notepad->setChecked(true); });
      // The Notepad box is inverted (ofInverted in fillEditing): a ticked box is stored as false.
      // Writing true here would contradict the box that has just been ticked.
      b.WriteBool(misc(u"NotepadCursor"), false);
    }
  });
}

// Most boxes are fully described by their Check call: caption, key, default and help. The returned
// pointer is kept only where a box depends on another, as with the cursor pair and the smart
// highlighting group.
void fillEditing(TOptionDialog& dialog, TOptionBinder& b) {
  QVBoxLayout& html = dialog.Section(TOptionSectionId::HtmlHighlighter).Body();
  b.Check(html, editMisc(u"032", u"Enable highlighting in strings"), misc(u"AllowSyntaxInStrings"), false,
          {.Flags = ofHighlighters, .Help = 1002, .HelpText = u"Colours the code inside strings of HTML documents as well."});
  b.Check(html, editMisc(u"031", u"Enable multiple highlighters in html."), misc(u"HtmlMultiSyntax"), true,
          {.Flags = ofHighlighters, .Help = 1001,
           .HelpText = u"Colours scripts and style sheets inside HTML with their own highlighters."});

  QVBoxLayout& rows = dialog.Section(TOptionSectionId::Editing).Body();
  b.Check(rows, editMisc(u"107", u"Selection move caret"), misc(u"SelectionMoveCaret"), false,
          {.Help = 1008, .HelpText = u"Moving over a selection with the arrow keys puts the caret at its far end."});
  b.Check(rows, editMisc(u"180", u"Paste from clipboard should overwrite text in overwrite mode"),
          misc(u"OverwritePasteMode"), false, {.Help = 1044, .HelpText = u"In overwrite mode, pasted text replaces the text after the caret."});
  b.Check(rows, editMisc(u"041", u"Paste from clipboard should not move the text cursor"), misc(u"PasteNotMoveCursor"),
          false, {.Help = 1012, .HelpText = u"The caret stays where it was when text is pasted."});
  QCheckBox* keepTrailing = b.Check(rows, editMisc(u"088", u"Keep trailing"), misc(u"KeepTrailing"), false,
                                    {.Help = 1010, .HelpText = u"Blanks the caret leaves behind the end of a line are kept."});
  QCheckBox* notepad = b.Check(rows, editMisc(u"016", u"Standard 'Notepad' cursor movements."), misc(u"NotepadCursor"), true,
                               {.Flags = ofInverted, .Help = 1011,
                                .HelpText = u"The caret may stand beyond the end of a line."});
  // Needs both boxes to exist already. The argument order is Notepad first, the reverse of the
  // order in which they are added to the page; swapping the two would reverse the dependency.
  bindCursorPair(b, notepad, keepTrailing);
  b.Check(rows, editMisc(u"122", u"Line to clipboard"), misc(u"CopyLineToClipboard"), false,
          {.Help = 1009, .HelpText = u"Copy and Cut without a selection take the whole line."});
  b.Check(rows, editMisc(u"125", u"Home key to line start"), misc(u"HomeKeyToLineStart"), false,
          {.Help = 1007, .HelpText = u"Home goes to the first column, not to the first character of the text."});
  b.Check(rows, editMisc(u"007", u"Auto indent text"), misc(u"Indent"), true,
          {.Help = 1006, .HelpText = u"A new line starts with the indentation of the line above."});
  b.Check(rows, editMisc(u"075", u"Allow multiple editing (Ctrl+Left mouse button)"), misc(u"AllowMultipleEditing"), true,
          {.Help = 1013, .HelpText = u"Ctrl and a click add carets; typing edits at every caret."});
  QCheckBox* smart = b.Check(rows, editMisc(u"175", u"Enable smart highlighting"), misc(u"SmartHighlightEnable"), true,
                             {.Help = 1039, .HelpText = u"Marks every other occurrence of the selected word."});
  QCheckBox* smartCase = b.Check(rows, editMisc(u"176", u"Case sensitive"), misc(u"SmartHighlightCase"), false,
                                 {.Help = 1040, .HelpText = u"Smart highlighting tells capital letters from small ones."});
  QCheckBox* smartWords = b.Check(rows, editMisc(u"177", u"Whole words"), misc(u"SmartHighlightWholeWords"), true,
                                  {.Help = 1041, .HelpText = u"Smart highlighting marks whole words only."});
  for (QCheckBox* indented : {smartCase, smartWords}) indented->setContentsMargins(20, 0, 0, 0);
  // The two refinements can be changed only while smart highlighting is ticked. The rule alters
  // the enabled state and not the ticks, so the user's choices are still there when smart
  // highlighting is turned on again.
  b.Rule([smart, smartCase, smartWords] {
    smartCase->setEnabled(smart->isChecked());
    smartWords->setEnabled(smart->isChecked());
  });
  // The editor's own default: Backspace removes one character unless the user asks for more.
  b.Check(rows, editMisc(u"008", u"Smart backspace"), misc(u"SmartBackspace"), false,
          {.Help = 1005, .HelpText = u"Backspace in the indentation goes back to the previous indentation level."});

  QGroupBox* cursorBox = nullptr;
  // AddGroup returns the layout for the rows and hands back the box through the second argument;
  // the box is needed for its caption, the layout for the checks.
  QVBoxLayout& cursor = TOptionSection::AddGroup(rows, &cursorBox);
  b.Caption(cursorBox, editMisc(u"212", u"Move cursor between words"));
  b.Check(cursor, editMisc(u"214", u"Ignore symbols"), misc(u"WordCursorIgnoreSymbols"), false,
          {.Help = 1055, .HelpText = u"Ctrl+Left and Ctrl+Right pass over punctuation as if it were blank."});
  b.Check(cursor, editMisc(u"213", u"Move to beginning of word only"), misc(u"WordCursorBeginOnly"), false,
          {.Help = 1054, .HelpText = u"Ctrl+Right stops only at the start of words."});
  QGroupBox* deleteBox = nullptr;
  QVBoxLayout& deleting = TOptionSection::AddGroup(rows, &deleteBox);
  b.Caption(deleteBox, editMisc(u"215", u"Delete word Ctrl+Del"));
  // Shares its caption key 214 with the cursor group above but has a setting of its own, so a
  // change to that translated text shows in both groups while the two values stay independent.
  b.Check(deleting, editMisc(u"214", u"Ignore symbols"), misc(u"WordDeleteIgnoreSymbols"), false,
          {.Help = 1055, .HelpText = u"Ctrl+Del passes over punctuation as if it were blank."});
  b.Check(deleting, editMisc(u"216", u"Delete to beginning of word"), misc(u"WordDeleteBegin"), false,
          {.Help = 1054, .HelpText = u"Ctrl+Del deletes up to the start of the next word."});
  b.Check(rows, editMisc(u"217", u"Triple click to select line"), misc(u"TripleClickSelectLine"), true,
          {.Help = 1056, .HelpText = u"Three clicks select the whole line."});
}

void fillDelimiters(TOptionDialog& dialog, TOptionBinder& b) {
  QVBoxLayout& rows = dialog.Section(TOptionSectionId::Delimiters).Body();
  b.Label(rows, editMisc(u"185", u"User defined characters to seperate words"));
  // The edit gets an empty caption because the label above already names it.
  auto* delimiters = b.Edit(rows, {}, misc(u"EditDelimiters"), kDefaultEditDelimiters,
                            {.Help = 1046, .HelpText = u"Characters that end a word, besides blanks and punctuation."});
  delimiters->setObjectName(QStringLiteral("txtEditDelimiters"));
  delimiters->setMinimumWidth(360);
  // The dash is a placeholder until `show` runs for the first time.
  auto* info = new QLabel(QStringLiteral("-"));
  info->setObjectName(QStringLiteral("lblEditDelimiterChar"));
  info->setTextInteractionFlags(Qt::TextSelectableByMouse);
  rows.addWidget(info);
  // Describes the character at the caret, so the result depends on both the text and the caret
  // position. The lambda holds plain pointers to the two widgets.
  const auto show = [delimiters, info] { info->setText(DelimiterCharInfo(delimiters->text(), delimiters->cursorPosition())); };
  // Both signals are needed: an arrow key moves the caret without changing the text, and Delete
  // changes the text without moving the caret. With `info` as context object, Qt drops the
  // connections when the label is destroyed.
  QObject::connect(delimiters, &QLineEdit::cursorPositionChanged, info, show);
  QObject::connect(delimiters, &QLineEdit::textChanged, info, show);
  // The same lambda also goes to the dialog as a show hook, so the label does not depend on the
  // edit's signals alone.
  dialog.AddShowHook(show);
}

void fillCompletion(TOptionDialog& dialog, TOptionBinder& b) {
  QVBoxLayout& rows = dialog.Section(TOptionSectionId::AutoComplete).Body();
  QHBoxLayout& delayRow = TOptionSection::AddRow(rows);
  b.Label(delayRow, editMisc(u"025", u"Auto completion delay:"));
  auto* delay = new QComboBox;
  delay->setObjectName(QStringLiteral("cboAutoDelay"));
  delay->setEditable(true);
  // The list keeps its five suggestions: without NoInsert, pressing Enter on a typed delay would
  // add it as a new item.
  delay->setInsertPolicy(QComboBox::NoInsert);
  delay->addItems({QStringLiteral("0"), QStringLiteral("500"), QStringLiteral("1000"), QStringLiteral("1500"),
                   QStringLiteral("-1")});
  delayRow.addWidget(delay);
  // The language key is empty, so this unit has only its English text here.
  b.Label(delayRow, editMisc(u"", u"ms"));
  delayRow.addStretch(1);
  b.Help(delay, 1016, u"How long the editor waits before it offers completions; -1 offers them only on request.");
  // The delay is kept as a string and put into the edit field, not looked up in the list, so a
  // stored "750" is shown although it is no list item. "500" is the fallback handed to ReadString.
  b.Loader([&b, delay] {
    const QString stored = QString::fromStdU16String(b.ReadString(misc(u"AutoCompleteDelayValue"), u"500"));
    TOptionBinder::Quietly(delay, [&] { delay->setEditText(stored); });
  });
  // Only digits and a minus sign: anything else turns the text into "0".
  b.OnChange(delay, &QComboBox::editTextChanged, [&b, delay] {
    const QString text = delay->currentText();
    const bool clean = std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit() || c == QLatin1Char('-'); });
    if (!clean) TOptionBinder::Quietly(delay, [&] { delay->setEditText(QStringLiteral("0")); });
    b.WriteString(misc(u"AutoCompleteDelayValue"), delay->currentText().toStdU16String());
  });

  b.Check(rows, editMisc(u"166", u"Enclose selection with quotes ( e.g. \" \" \u201C \u201D )"),
          misc(u"EncloseSelectionWithQuotes"), false,
          {.Help = 1038, .HelpText = u"Typing a quote over a selection puts the selection between quotes."});
  b.Check(rows, editMisc(u"165", u"Enlose selection with braces ( e.g. ( ) [ ] { } )"), misc(u"EncloseSelectionWithBraces"),
          true, {.Help = 1037, .HelpText = u"Typing a bracket over a selection puts the selection between brackets."});
  b.Check(rows, editMisc(u"049", u"Auto close block ( e.g. { ... } )"), misc(u"AutoCloseBlock"), true,
          {.Help = 1018, .HelpText = u"Enter after an opening brace adds the closing brace on a line of its own."});
  b.Check(rows, editMisc(u"048", u"Auto close braces ( e.g. ( ) [ ] )"), misc(u"AutoCloseBraces"), true,
          {.Help = 1017, .HelpText = u"Typing an opening bracket adds the closing one."});
  b.Check(rows, editMisc(u"123", u"Auto close braces in txt"), misc(u"AutoCloseBracesText"), false,
          {.Help = 1017, .HelpText = u"Brackets are closed in plain text documents too."});
  b.Check(rows, editMisc(u"071", u"Auto complete words"), misc(u"WordCompletion"), false,
          {.Help = 1016, .HelpText = u"Offers words of the document while you type."});
  b.Check(rows, editMisc(u"106", u"Close HTML tags"), misc(u"EndTagsAtCompletion"), false,
          {.Help = 1015, .HelpText = u"Completing an HTML tag adds its end tag."});
  b.Check(rows, editMisc(u"199", u"Include emmet in completion lists"), misc(u"AutoCompleteListIncludeEmmet"), true,
          {.Help = 1015, .HelpText = u"Completion lists offer abbreviations as well."});

  QVBoxLayout& hints = dialog.Section(TOptionSectionId::CodeHelpHints).Body();
  // Two boxes below carry the same English caption, "Display hint below the code", but have their
  // own language and setting keys. Their defaults differ as well: false for the code hint, true
  // for the parameter hint.
  b.Check(hints, editMisc(u"193", u"Enable code hint"), misc(u"EnableCodeHint"), true,
          {.Help = 1049, .HelpText = u"Resting the mouse on a word shows what the highlighter knows about it."});
  b.Check(hints, editMisc(u"195", u"Display hint below the code"), misc(u"ShowCodeHintBelow"), false,
          {.Help = 1049, .HelpText = u"The code hint appears below the line instead of above it."});
  b.Check(hints, editMisc(u"194", u"Enable code parameter help hint"), misc(u"EnableParamHint"), true,
          {.Help = 1052, .HelpText = u"Typing an opening parenthesis after a function shows its parameters."});
  b.Check(hints, editMisc(u"196", u"Display hint below the code"), misc(u"ShowParamHintBelow"), true,
          {.Help = 1052, .HelpText = u"The parameter hint appears below the line instead of above it."});
  b.Check(hints, editMisc(u"197", u"Enable color hint"), misc(u"EnableColorHint"), true,
          {.Help = 1050, .HelpText = u"Resting the mouse on a colour value shows the colour."});
  b.Check(hints, editMisc(u"198", u"Enable image hint"), misc(u"EnableImageHint"), true,
          {.Help = 1051, .HelpText = u"Resting the mouse on an image file name shows the image."});
}

// Three radio buttons stand for two stored Booleans, WrapAtRightMargin and WrapAtColumn; the
// window edge is the case where both are false and has no key of its own. The loader turns the
// Booleans into one checked button, and writeWrap turns the button back into both Booleans.
void fillWordwrap(TOptionDialog& dialog, TOptionBinder& b) {
  QVBoxLayout& rows = dialog.Section(TOptionSectionId::Wordwrap).Body();
  b.Check(rows, editMisc(u"111", u"Indent wrapped lines"), misc(u"IndentWrappedLines"), true,
          {.Help = 1020, .HelpText = u"The continuation rows of a wrapped line take its indentation."});
  b.Check(rows, editMisc(u"052", u"Wrap at breakpoints"), misc(u"WrapAtComplexBreakpoints"), false,
          {.Help = 1019, .HelpText = u"Lines wrap where the language's line-breaking rules allow, not only at blanks."});

  QGroupBox* wrapBox = nullptr;
  QVBoxLayout& wrap = TOptionSection::AddGroup(rows, &wrapBox);
  wrapBox->setObjectName(QStringLiteral("GroupboxWrapAt"));
  b.Caption(wrapBox, editMisc(u"060", u"Wrap at"));
  auto* edge = new QRadioButton;
  edge->setObjectName(QStringLiteral("rbWrapWindowEdge"));
  auto* margin = new QRadioButton;
  margin->setObjectName(QStringLiteral("rbWrapRightMargin"));
  auto* column = new QRadioButton;
  column->setObjectName(QStringLiteral("rbWrapAtColumn"));
  b.Caption(edge, editMisc(u"061", u"window edge"));
  b.Caption(margin, editMisc(u"062", u"right margin"));
  b.Caption(column, editMisc(u"155", u"column#"));
  b.Help(edge, 1022, u"Lines wrap at the edge of the window.");
  b.Help(margin, 1023, u"Lines wrap at the right margin.");
  b.Help(column, 1035, u"Lines wrap at the column given beside.");
  wrap.addWidget(edge);
  wrap.addWidget(margin);
  // The column button sits in a nested row, yet the layouts give it the same parent widget as the
  // other two, the group box. Qt's auto-exclusion works among siblings, so the three still form
  // one set; wrapping this row in a widget of its own would split it.
  QHBoxLayout& columnRow = TOptionSection::AddRow(wrap);
  columnRow.addWidget(column);
  auto* columnValue = new QSpinBox;
  columnValue->setObjectName(QStringLiteral("txtWrapAtColumn"));
  columnValue->setRange(1, 16384);
  // A typed value below the range goes to the nearest bound instead of back to the previous value:
  // 0 becomes 1.
  columnValue->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
  b.Help(columnValue, 1035, u"The column lines wrap at.");
  columnRow.addWidget(columnValue);
  columnRow.addStretch(1);
  QCheckBox* hard = b.Check(wrap, editMisc(u"148", u"with hard return"), misc(u"HardWrapAtRightMargin"), false,
                            {.Help = 1033, .HelpText = u"Wrapping inserts real line breaks into the text."});
  b.Check(wrap, editMisc(u"156", u"Absolute margin"), misc(u"WrapAtAbsoluteMargin"), false,
          {.Help = 1036, .HelpText = u"The wrap column counts from the left edge, not from the indentation."});

  // Reads both Booleans before touching any button, since the three states are derived from them
  // together. With both stored as true, column is checked and margin is not; with both false, edge
  // is checked.
  b.Loader([&b, edge, margin, column, columnValue] {
    const bool atMargin = b.ReadBool(misc(u"WrapAtRightMargin"), false);
    const bool atColumn = b.ReadBool(misc(u"WrapAtColumn"), false);
    // A column choice wins over a margin one, as the editor applies them.
    for (QRadioButton* button : {edge, margin, column}) {
      // Qt refuses to uncheck the checked button of an auto-exclusive set. Were exclusion left on,
      // setChecked(false) could be ignored and the outcome would depend on the order of the calls.
      TOptionBinder::Quietly(button, [&] { button->setAutoExclusive(false); });
    }
    TOptionBinder::Quietly(column, [&] { column->setChecked(atColumn); });
    TOptionBinder::Quietly(margin, [&] { margin->setChecked(atMargin && !atColumn); });
    TOptionBinder::Quietly(edge, [&] { edge->setChecked(!atMargin && !atColumn); });
    // Exclusion has to come back once exactly one button is checked; otherwise the user could
    // select several at once.
    for (QRadioButton* button : {edge, margin, column}) button->setAutoExclusive(true);
    const int value = b.ReadInteger(misc(u"WrapAtColumnValue"), 80);
    // Zero and negative stored values are shown as 80, the same number used as the fallback above.
    // Larger ones are limited by the spin box range, so 20000 shows as 16384. The loader itself
    // does not write the adjusted number back.
    TOptionBinder::Quietly(columnValue, [&] { columnValue->setValue(value > 0 ? value : 80); });
  });
  // Writes both keys on each choice so that the old one is cleared: going from margin to column
  // stores false for WrapAtRightMargin and true for WrapAtColumn, and choosing the window edge
  // stores false twice.
  const auto writeWrap = [&b, margin, column] {
    b.WriteBool(misc(u"WrapAtRightMargin"), margin->isChecked());
    b.WriteBool(misc(u"WrapAtColumn"), column->isChecked());
  };
  // clicked comes from the user's action and not from setChecked, and only from the button that
  // was pressed. toggled would also fire for the button losing its check, running writeWrap twice
  // for one choice. When clicked arrives, the exclusive set has already been updated, so isChecked
  // gives the new state.
  for (QRadioButton* button : {edge, margin, column}) {
    b.OnChange(button, &QRadioButton::clicked, writeWrap);
  }
  b.OnChange(columnValue, &QSpinBox::valueChanged, [&b, columnValue] { b.WriteInteger(misc(u"WrapAtColumnValue"), columnValue->value()); });
  // The column number matters only for the column choice, and hard returns need a margin or a
  // column, so both are greyed out for the window edge. Their values are left as they are.
  b.Rule([margin, column, columnValue, hard] {
    columnValue->setEnabled(column->isChecked());
    hard->setEnabled(column->isChecked() || margin->isChecked());
  });
}

void fillDocumentMapAndMisc(TOptionDialog& dialog, TOptionBinder& b) {
  QVBoxLayout& map = dialog.Section(TOptionSectionId::DocumentMap).Body();
  b.Check(map, editMisc(u"182", u"Hide scrollbar"), misc(u"DocumentMapHideScrollbar"), false,
          {.Help = 1045, .HelpText = u"The document map shows no scroll bar of its own."});
  b.Check(map, editMisc(u"179", u"Only show docmap preview when holding Ctrl"), misc(u"DocumentMapHintWithCtrl"), false,
          {.Help = 1043, .HelpText = u"The preview of the map appears only while Ctrl is held."});
  // The key is spelt out because it lies in the section "Options EditMisc", whereas misc() would
  // build one in "EditorMisc". Replacing it with misc() would read and write a different entry.
  b.Spin(map, editMisc(u"183", u"Width"), {u"Options EditMisc", u"DocumentmapWidth"}, 180, 100, 500, 10)
      ->setObjectName(QStringLiteral("spinDocumentmapWidth"));

  QVBoxLayout& rows = dialog.Section(TOptionSectionId::Editor1Misc).Body();
  b.Check(rows, editMisc(u"004", u"Disable drag n' drop with selected text."), misc(u"Disdrag"), false,
          {.Help = 1027, .HelpText = u"Selected text cannot be moved with the mouse."});
  b.Check(rows, editMisc(u"129", u"Use long time date format"), misc(u"LongDateTime"), true,
          {.Help = 1028, .HelpText = u"Inserting the date and time uses the long format."});
  b.Check(rows, editMisc(u"178", u"URL Aware"), misc(u"URLAware"), false,
          {.Help = 1042, .HelpText = u"Web addresses are underlined and open with Ctrl and a click."});
  b.Check(rows, editMisc(u"018", u"Reset Undo/Redo buffer with save"), misc(u"ResetUndo"), false,
          {.Help = 1030, .HelpText = u"Saving a document forgets its undo history."});
  b.EditableList(rows, editMisc(u"059", u"Undo/Redo buffer size:"), misc(u"UndoRedoSize"),
                 {QStringLiteral("10"), QStringLiteral("100"), QStringLiteral("200"), QStringLiteral("500"),
                  QStringLiteral("1000"), QStringLiteral("-1")},
                 u"100")
      ->setObjectName(QStringLiteral("cboUndoRedoSize"));

  QGroupBox* aspBox = nullptr;
  QVBoxLayout& asp = TOptionSection::AddGroup(rows, &aspBox);
  b.Caption(aspBox, editMisc(u"034", u"Default ASP .NET Source language"));
  // The setting is a number and not a Boolean: 1 for C# and 2 for VB .NET, with 1 as the default.
  // The numbers are what is stored, so reordering the entries is harmless but renumbering them
  // changes the meaning of existing settings. Both captions have an empty language key.
  b.Choice(asp, misc(u"ASPLang"), 1,
           {{"rbCSharp", {u"Options EditMisc", u"", u"C#"}, 1, 1031,
             u"ASP .NET pages without a language of their own are highlighted as C#."},
            {"rbVBNET", {u"Options EditMisc", u"", u"VB .NET"}, 2, 1032,
             u"ASP .NET pages without a language of their own are highlighted as VB .NET."}},
           ofHighlighters);

  b.Check(rows, editMisc(u"204", u"Show Mini Toolbar on selection"), misc(u"ShowMiniToolbar"), true,
          {.Help = 1027, .HelpText = u"A small toolbar appears beside a selection made with the mouse."});
}

}  // namespace

// The lambdas set up by the helpers keep a reference to this binder, the dialog's own, so it must
// still exist whenever one of the page's controls can send a signal. The helpers share nothing but
// the dialog and the binder; none uses a widget made by another.
void FillEditor1Page(TOptionDialog& dialog) {
  TOptionBinder& b = dialog.Binder();
  fillEditing(dialog, b);
  fillDelimiters(dialog, b);
  fillCompletion(dialog, b);
  fillWordwrap(dialog, b);
  fillDocumentMapAndMisc(dialog, b);
}

}  // namespace wexo::app
