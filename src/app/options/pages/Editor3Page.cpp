/** @file Editor3Page.cpp
 *  The page "Editor 3": text quality, structure and indent lines, control characters, folding,
 *  scrolling, widths, spelling and the hex view. */
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/options/OptionDialog.h"
#include "app/settings/LanguageFiles.h"

namespace wexo::app {

namespace {

// Fills the sections of one options page with controls bound to settings keys through the dialog's
// TOptionBinder. FillEditor3Page calls five fill functions in turn, one for each group of
// sections; they share nothing but the dialog and the binder. Plain switches and numbers need one
// binder call each with caption, key and default. The text quality list, the block line pair and
// the dotted and dashed boxes have hand-written loaders or change handlers, because there one
// choice affects a second control.
constexpr TOptionText editMisc3(std::u16string_view key, std::u16string_view english) {
  return {u"Options EditMisc", key, english};
}
// Fixes the ini section, so misc3(u"FoldComments") means key FoldComments in section EditorMisc.
// Settings kept in Customize are spelled out in full where they are used.
constexpr TOptionKey misc3(std::u16string_view key) { return {u"EditorMisc", key}; }

// The position in this array is the number stored under MemoFontQuality, so entries must not be
// reordered or removed: 5 means ClearType. New ones belong at the end, together with a note below
// and a change of each 7 in fillText.
constexpr TOptionText kQualityItems[7] = {
    {u"Options Customize", u"127", u"Default"},   {u"Options Customize", u"128", u"Draft"},
    {u"Options Customize", u"129", u"Proof"},     {u"Options Customize", u"130", u"NonAntialiased"},
    {u"Options Customize", u"131", u"Antialiased"}, {u"Options Customize", u"132", u"ClearType"},
    {u"Options Customize", u"133", u"ClearTypeNatural"}};
// Runs parallel to kQualityItems: the note at an index explains the item at the same index. Item
// 5, ClearType, goes with the text about the screen's sub-pixels.
constexpr TOptionText kQualityNotes[7] = {
    {u"Options Customize", u"134", u"The desktop's own choice"},
    {u"Options Customize", u"135", u"Quick drawing, no smoothing"},
    {u"Options Customize", u"136", u"Exact letter shapes"},
    {u"Options Customize", u"137", u"No smoothing of the edges"},
    {u"Options Customize", u"138", u"Smoothed edges"},
    {u"Options Customize", u"139", u"Smoothed edges at the screen's sub-pixels"},
    {u"Options Customize", u"140", u"Sub-pixel smoothing with natural widths"}};

void fillText(TOptionDialog& dialog, TOptionBinder& b) {
  QVBoxLayout& rows = dialog.Section(TOptionSectionId::Text).Body();
  QHBoxLayout& row = TOptionSection::AddRow(rows);
  b.Label(row, {u"Options Customize", u"126", u"Quality"});
  auto* quality = new QComboBox;
  quality->setObjectName(QStringLiteral("cboMemoFontQuality"));
  // Each item is added empty so that its index exists before the text callback sets the caption.
  // The callback captures i by value, as the loop variable is gone once the loop ends.
  for (int i = 0; i < 7; ++i) {
    quality->addItem(QString());
    b.Text(kQualityItems[i], [quality, i](const QString& text) { quality->setItemText(i, text); });
  }
  row.addWidget(quality);
  auto* note = new QLabel;
  note->setObjectName(QStringLiteral("lblMemoFontQuality"));
  row.addWidget(note);
  row.addStretch(1);
  // Sets the explanation beside the list to match the current item. The text is looked up at each
  // call because it depends on the selection. With nothing selected the index is -1, which would
  // read outside the array, so the note is emptied instead.
  const auto showNote = [quality, note] {
    const int index = quality->currentIndex();
    note->setText(index >= 0 && index < 7
                      ? LangString(kQualityNotes[index].Section, kQualityNotes[index].Key, kQualityNotes[index].English)
                      : QString());
  };
  b.Loader([&b, quality, showNote] {
    const int stored = b.ReadInteger({u"Customize", u"MemoFontQuality"}, 0);
    // A stored number outside 0 to 6 shows item 0 instead of leaving the list without a selection;
    // a stored 9, for example, appears as Default. The key itself is not corrected here.
    TOptionBinder::Quietly(quality, [&] { quality->setCurrentIndex(stored >= 0 && stored < 7 ? stored : 0); });
    // Called directly instead of relying on the change signal, which Qt does not send when the
    // index stays the same. Without this the note would be blank after loading item 0 into a list
    // already at 0.
    showNote();
  });
  b.OnChange(quality, &QComboBox::currentIndexChanged, [&b, quality, showNote] {
    showNote();
    b.WriteInteger({u"Customize", u"MemoFontQuality"}, quality->currentIndex());
  });
}

void fillStructure(TOptionDialog& dialog, TOptionBinder& b) {
  QVBoxLayout& rows = dialog.Section(TOptionSectionId::StructuralHighlighting).Body();
  b.Check(rows, editMisc3(u"228", u"Highlight current block structure"), misc3(u"HighlightStructure"), true,
          {.Help = 3028, .HelpText = u"Lines mark the block the caret is in."});
  // One key, two boxes that behave as a pair.
  QHBoxLayout& pair = TOptionSection::AddRow(rows);
  // The two boxes behave like radio buttons over the single key HighlightStructVertHorz: true
  // ticks the second box, false the first. They are created by hand because a plain Check binds
  // one box to one key.
  auto* vertical = new QCheckBox;
  vertical->setObjectName(QStringLiteral("cbHighlightStructVert"));
  auto* both = new QCheckBox;
  both->setObjectName(QStringLiteral("cbHighlightStructVertHorz"));
  b.Caption(vertical, editMisc3(u"229", u"Vertical line only"));
  b.Caption(both, editMisc3(u"230", u"Vertical and horizontal lines"));
  b.Help(vertical, 3028, u"The block is marked by a vertical line only.");
  b.Help(both, 3028, u"The block is marked by a vertical line and lines at its start and end.");
  pair.addWidget(vertical);
  pair.addWidget(both);
  pair.addStretch(1);
  b.Loader([&b, vertical, both] {
    const bool stored = b.ReadBool(misc3(u"HighlightStructVertHorz"), true);
    // Both boxes are set from the same value, one of them inverted, so they start as exact
    // opposites. The handlers below keep them so.
    TOptionBinder::Quietly(vertical, [&] { vertical->setChecked(!stored); });
    TOptionBinder::Quietly(both, [&] { both->setChecked(stored); });
  });
  // Clearing a box ticks its partner, so one of the two is on after any click. Ticking "Vertical
  // line only" clears the other box and stores false.
  b.OnChange(vertical, &QCheckBox::toggled, [&b, vertical, both] {
    // The partner has to be updated before the write, since the value stored is read from that
    // box. In the opposite order the key would get the state from before the click.
    TOptionBinder::Quietly(both, [&] { both->setChecked(!vertical->isChecked()); });
    b.WriteBool(misc3(u"HighlightStructVertHorz"), both->isChecked());
  });
  b.OnChange(both, &QCheckBox::toggled, [&b, vertical, both] {
    // Quietly keeps the partner's own toggled handler from answering this change. The box that was
    // clicked already holds the value to be stored, so the write below reads the right state.
    TOptionBinder::Quietly(vertical, [&] { vertical->setChecked(!both->isChecked()); });
    b.WriteBool(misc3(u"HighlightStructVertHorz"), both->isChecked());
  });
  b.Spin(rows, editMisc3(u"231", u"Minimum number of lines"), misc3(u"HighlightMinNumLines"), 3, 2, 100, 1,
         {.Help = 3028, .HelpText = u"Blocks shorter than this are not marked."})
      ->setObjectName(QStringLiteral("spinHighlightMinNumLines"));
  // This width is for the block lines and goes to IndentGuideWidth. The indent lines further down
  // use the same caption, text 144, but a different key, IndentLineWidth; the two are easily mixed
  // up.
  b.Spin(rows, editMisc3(u"144", u"Line width"), misc3(u"IndentGuideWidth"), 2, 1, 5, 1,
         {.Help = 3028, .HelpText = u"The width of the block lines in pixels."})
      ->setObjectName(QStringLiteral("spinHighlightIndentGuideWidth"));

  QCheckBox* lines = b.Check(rows, editMisc3(u"046", u"Show indent lines"), misc3(u"IndentLines"), false,
                             {.Help = 3001, .HelpText = u"Vertical lines mark the indentation levels."});
  QHBoxLayout& style = TOptionSection::AddRow(rows);
  QCheckBox* dotted = b.Check(style, editMisc3(u"051", u"Dotted lines"), misc3(u"IndentLinesDotted"), true,
                              {.Help = 3003, .HelpText = u"Indent lines are dotted."});
  QCheckBox* dashed = b.Check(style, editMisc3(u"055", u"Dashed lines"), misc3(u"IndentLinesDashed"), false,
                              {.Help = 3002, .HelpText = u"Indent lines are dashed."});
  style.addStretch(1);
  // Dotted and dashed exclude each other; both keys follow the boxes.
  const auto exclusive = [&b](QCheckBox* changed, QCheckBox* other, QCheckBox* dots, QCheckBox* dashes) {
    return [&b, changed, other, dots, dashes] {
      // Only ticking clears the rival; clearing a box leaves the other alone, so both may be off,
      // unlike the pair above. With dotted on, ticking dashed clears dotted and stores
      // IndentLinesDotted false and IndentLinesDashed true.
      if (changed->isChecked()) TOptionBinder::Quietly(other, [&] { other->setChecked(false); });
      // Both keys are written whichever box changed, because the rival may just have been cleared
      // and its stored value would otherwise still be true.
      b.WriteBool(misc3(u"IndentLinesDotted"), dots->isChecked());
      b.WriteBool(misc3(u"IndentLinesDashed"), dashes->isChecked());
    };
  };
  b.OnChange(dotted, &QCheckBox::toggled, exclusive(dotted, dashed, dotted, dashed));
  b.OnChange(dashed, &QCheckBox::toggled, exclusive(dashed, dotted, dotted, dashed));
  // The line styles can be chosen only while indent lines are shown. Greying them out keeps their
  // ticks, so the earlier style is back when the lines are turned on again.
  b.Rule([lines, dotted, dashed] {
    dotted->setEnabled(lines->isChecked());
    dashed->setEnabled(lines->isChecked());
  });
  b.Spin(rows, editMisc3(u"144", u"Line width"), misc3(u"IndentLineWidth"), 1, 1, 5, 1,
         {.Help = 3001, .HelpText = u"The width of the indent lines in pixels."})
      ->setObjectName(QStringLiteral("cboIndentLineWidth"));
  b.Check(rows, editMisc3(u"145", u"Show indent line on active node"), misc3(u"ShowIndentLineOnActiveNode"), false,
          {.Help = 3001, .HelpText = u"The indent line of the block the caret is in is drawn stronger."});
}

void fillControlCharsAndFold(TOptionDialog& dialog, TOptionBinder& b) {
  QVBoxLayout& chars = dialog.Section(TOptionSectionId::ControlChars).Body();
  b.Check(chars, editMisc3(u"121", u"Follow syntax"), misc3(u"CtrlFollowSyntax"), false,
          {.Help = 3023, .HelpText = u"Shown blanks and line breaks take the colour of the text around them."});
  // The same switches as View > Show white space and Show line breaks.
  b.Check(chars, editMisc3(u"050", u"Show space characters"), misc3(u"ShowWhiteSpaces"), false,
          {.Help = 3005, .HelpText = u"Blanks and tabs are shown as marks."});
  b.Check(chars, editMisc3(u"024", u"Show line break"), misc3(u"ShowLineBreaks"), false,
          {.Help = 3006, .HelpText = u"The ends of lines are shown as marks."});

  QVBoxLayout& fold = dialog.Section(TOptionSectionId::Fold).Body();
  b.Check(fold, editMisc3(u"012", u"Allow code folding."), misc3(u"AllowFolding"), true,
          {.Flags = ofFolding, .Help = 3007, .HelpText = u"Blocks of code can be folded away."});
  b.Check(fold, editMisc3(u"040", u"Fold comment blocks"), misc3(u"FoldComments"), false,
          {.Flags = ofFolding, .Help = 3008, .HelpText = u"Comments of several lines can be folded too."});
  b.Check(fold, editMisc3(u"200", u"Only fold classes, methods ..."), misc3(u"OnlyDisplayNamedFolds"), false,
          {.Flags = ofFolding, .Help = 3025, .HelpText = u"Only named blocks such as classes and functions fold."});
  QHBoxLayout& ignoreRow = TOptionSection::AddRow(fold);
  QCheckBox* ignore = b.Check(ignoreRow, editMisc3(u"201", u"Ignore folds less than x lines"), misc3(u"IgnoreFolds"), false,
                              {.Flags = ofFolding, .Help = 3026, .HelpText = u"Blocks shorter than the number beside do not fold."});
  // The label is empty because the caption of the box before it, "less than x lines", already says
  // what the number means.
  QSpinBox* ignoreCount = b.Spin(ignoreRow, {}, misc3(u"IgnoreFoldsNr"), 5, 1, 50, 1, {.Flags = ofFolding, .Help = 3026});
  ignoreCount->setObjectName(QStringLiteral("spinIgnoreFolds"));
  ignoreRow.addStretch(1);
  // The number has a meaning only while the box beside it is ticked; its value is kept when it is
  // greyed out.
  b.Rule([ignore, ignoreCount] { ignoreCount->setEnabled(ignore->isChecked()); });
  b.Check(fold, editMisc3(u"210", u"Always show fold icons"), misc3(u"AlwaysShowFoldIcons"), false,
          {.Flags = ofFolding, .Help = 3007, .HelpText = u"The fold marks are shown without the mouse over the gutter."});
  // The one control in this section bound without the ofFolding flag.
  b.Check(fold, editMisc3(u"074", u"Fold hint"), misc3(u"DisplayFoldHint"), true,
          {.Help = 3009, .HelpText = u"Resting the mouse on a folded block shows its lines."});
}

void fillScrollAndWidths(TOptionDialog& dialog, TOptionBinder& b) {
  QVBoxLayout& scroll = dialog.Section(TOptionSectionId::Scroll).Body();
  b.Spin(scroll, editMisc3(u"085", u"Vertical scroll distance"), misc3(u"VDistance"), 1, 1, 20, 1,
         {.Help = 3016, .HelpText = u"Lines kept between the caret and the top or bottom edge."})
      ->setObjectName(QStringLiteral("cboVertScrollDistance"));
  // The horizontal distance is stored under plain Distance, while the vertical one above has the
  // prefixed name VDistance. Swapping the two keys would still compile and would exchange the
  // user's settings.
  b.Spin(scroll, editMisc3(u"083", u"Horizontal scroll distance"), misc3(u"Distance"), 10, 1, 20, 1,
         {.Help = 3016, .HelpText = u"Columns kept between the caret and the left or right edge."})
      ->setObjectName(QStringLiteral("cboHorzScrollDistance"));
  b.Check(scroll, editMisc3(u"162", u"Auto hide horizontal scroll bar"), misc3(u"AutoHideHorzScrollbar"), false,
          {.Help = 3021, .HelpText = u"The scroll bar shows only when the text is wider than the window."});
  b.Check(scroll, editMisc3(u"161", u"Auto hide vertical scroll bar"), misc3(u"AutoHideVertScrollbar"), false,
          {.Help = 3021, .HelpText = u"The scroll bar shows only when the text is longer than the window."});
  b.Check(scroll, editMisc3(u"139", u"Allow Ctrl+Mouse wheel zoom"), misc3(u"AllowWheelZoom"), true,
          {.Help = 3017, .HelpText = u"Ctrl and the mouse wheel change the text size."});
  b.Check(scroll, editMisc3(u"128", u"Allow greedy VScroll"), misc3(u"GreedyVerticalScroll"), true,
          {.Help = 3016, .HelpText = u"The last line may scroll up to the top of the window."});

  QVBoxLayout& widths = dialog.Section(TOptionSectionId::Widths).Body();
  b.Spin(widths, editMisc3(u"073", u"Text cursor width"), misc3(u"CaretWidth"), 1, 0, 5)
      ->setObjectName(QStringLiteral("cboTextCursorWidth"));
  b.Spin(widths, editMisc3(u"164", u"Annotation bar width"), misc3(u"AnnotationBarWidth"), 20, 15, 200)
      ->setObjectName(QStringLiteral("cboAnnotationBarWidth"));
  // The default of 8192 is 16 steps of 512 and both limits are multiples of 512 too, so the arrows
  // move over whole multiples between 512 and 16384.
  b.Spin(widths, editMisc3(u"035", u"Max column width"), misc3(u"MaxColumnWidth"), 8192, 512, 16384, 512,
         {.EmptyValue = 4096})
      ->setObjectName(QStringLiteral("cboMaxColumnWidth"));
}

void fillSpellingAndHexView(TOptionDialog& dialog, TOptionBinder& b) {
  QVBoxLayout& spelling = dialog.Section(TOptionSectionId::Spellcheck).Body();
  // Caption and key come from different places here: the text from the language section Addons,
  // the value from the ini section Customize. Neither of the helpers above fits, so both are
  // written out.
  b.Check(spelling, {u"Addons", u"044", u"Underline misspelled words"}, {u"Customize", u"SpellUnderline"}, true);
  b.Spin(spelling, {u"Addons", u"045", u"Display suggestions (max)"}, {u"Customize", u"SpellSuggestions"}, 5, 2, 20)
      ->setObjectName(QStringLiteral("SpinSpellSuggestions"));
  b.Spin(spelling, editMisc3(u"143", u"Wavy line width"), misc3(u"SpellLineWidth"), 1, 1, 5, 1,
         {.Help = 3020, .HelpText = u"The width of the wavy line under misspelled words."})
      ->setObjectName(QStringLiteral("cboSpellLine"));

  QVBoxLayout& hex = dialog.Section(TOptionSectionId::HexView).Body();
  // AddGroup returns the layout for the buttons and hands back the group box through the pointer.
  // The next lines use the box without a check, so AddGroup has to set it.
  QGroupBox* box = nullptr;
  QVBoxLayout& pair = TOptionSection::AddGroup(hex, &box);
  box->setObjectName(QStringLiteral("scGroupBox1"));
  b.Caption(box, editMisc3(u"168", u"Action when switching to hex view"));
  // Each button carries the value it stores, and these do not follow the display order: the first
  // button, the file on disk, stands for 1 and the second, the text buffer, for 0. The default 1
  // therefore selects the first button.
  b.Choice(pair, misc3(u"HexViewReopen"), 1,
           {{"rbHexViewFile", editMisc3(u"170", u"Open and edit file"), 1, 3022,
             u"The hex view shows the bytes of the file on disk."},
            {"rbHexViewBuffer", editMisc3(u"169", u"Open and edit text buffer"), 0, 3022,
             u"The hex view shows the bytes of the text being edited."}});
}

}  // namespace

// Each fill function works on sections of its own, so none relies on an earlier one having run. A
// second call for the same dialog would add all controls again.
void FillEditor3Page(TOptionDialog& dialog) {
  TOptionBinder& b = dialog.Binder();
  fillText(dialog, b);
  fillStructure(dialog, b);
  fillControlCharsAndFold(dialog, b);
  fillScrollAndWidths(dialog, b);
  fillSpellingAndHexView(dialog, b);
}

}  // namespace wexo::app
