/** @file SearchForm.cpp */
#include "app/search/dialogs/SearchForm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/program/Main.h"
#include "app/search/panel/HistoryCombo.h"
#include "app/search/panel/HistoryList.h"
#include "app/settings/LanguageFiles.h"
#include "app/window/MainForm.h"
#include "memo/control/QXMemo.h"
#include "text/ini/MemIni.h"

namespace wexo::app {

namespace {

// Runs the find and replace dialog as a front end to the main window's search state. The first
// show fills the boxes from the settings and from the memo's selection; the buttons then copy
// texts and options into FForm and start its searches. Closing passes through done, which saves
// once, after Cancel as well. FForm.FFindNew ties the parts together: edits and option clicks set
// it, and the next find hands the text over anew only while it is set.
constexpr std::u16string_view kSection = u"Find";

// Returns the widget with its own type, so that creating, naming and assigning fit in one
// expression.
template <typename Widget>
Widget* named(Widget* widget, const char* name) {
  widget->setObjectName(QLatin1String(name));
  return widget;
}

// Only adds: an unchecked box leaves the option as it already stands in the set. Taking one out
// needs separate code, as cbRegExClick has for frRegExp.
void addOption(TQXFindOptions& options, TQXFindOption option, const QCheckBox* box) {
  if (box->isChecked()) options |= option;
}

}  // namespace

TSearchForm::TSearchForm(TMainForm& form, QWidget* parent) : QDialog(parent), FForm(form) {
  setObjectName(QStringLiteral("SearchForm"));
  setWindowTitle(QStringLiteral("Find"));
  // setWindowFlags replaces the whole set, so the window type has to be named again beside the
  // hints.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

  ElLabel1 = named(new QLabel(QStringLiteral("Text to find"), this), "ElLabel1");
  cboFind = named(new THistoryCombo(this), "cboFind");
  ElLabel2 = named(new QLabel(QStringLiteral("Replace with"), this), "ElLabel2");
  cboReplace = named(new THistoryCombo(this), "cboReplace");
  ElLabel1->setBuddy(cboFind);
  ElLabel2->setBuddy(cboReplace);
  cboFind->setMinimumContentsLength(30);
  cboReplace->setMinimumContentsLength(30);

  btnFind = named(new QPushButton(QStringLiteral("Find"), this), "btnFind");
  btnReplace = named(new QPushButton(QStringLiteral("Replace"), this), "btnReplace");
  btnFindAll = named(new QPushButton(QStringLiteral("Find All"), this), "btnFindAll");
  btnReplaceAll = named(new QPushButton(QStringLiteral("Replace All"), this), "btnReplaceAll");
  btnCount = named(new QPushButton(QStringLiteral("Count"), this), "btnCount");
  btnCancel = named(new QPushButton(QStringLiteral("Cancel"), this), "btnCancel");
  // Enter in the boxes is theirs: no button takes it on its own.
  for (QPushButton* button : {btnFind, btnReplace, btnFindAll, btnReplaceAll, btnCount, btnCancel}) {
    button->setAutoDefault(false);
    button->setDefault(false);
  }

  RzGroupBox1 = named(new QGroupBox(QStringLiteral("Scope"), this), "RzGroupBox1");
  rbGlobal = named(new QRadioButton(QStringLiteral("Global"), RzGroupBox1), "rbGlobal");
  rbCursor = named(new QRadioButton(QStringLiteral("Cursor"), RzGroupBox1), "rbCursor");
  auto* scope = new QVBoxLayout(RzGroupBox1);
  scope->addWidget(rbGlobal);
  scope->addWidget(rbCursor);
  scope->addStretch(1);
  // This choice stands when there are no settings to read.
  rbGlobal->setChecked(true);

  RzGroupBox2 = named(new QGroupBox(QStringLiteral("Options"), this), "RzGroupBox2");
  cbMatchCase = named(new QCheckBox(QStringLiteral("Match case"), RzGroupBox2), "cbMatchCase");
  cbPreserveCase = named(new QCheckBox(QStringLiteral("Preserve case"), RzGroupBox2), "cbPreserveCase");
  cbMatchWord = named(new QCheckBox(QStringLiteral("Match whole word"), RzGroupBox2), "cbMatchWord");
  cbRegEx = named(new QCheckBox(QStringLiteral("Regular expression"), RzGroupBox2), "cbRegEx");
  cbUp = named(new QCheckBox(QStringLiteral("Up"), RzGroupBox2), "cbUp");
  cbSkipComments = named(new QCheckBox(QStringLiteral("Skip comments"), RzGroupBox2), "cbSkipComments");
  cbSkipStrings = named(new QCheckBox(QStringLiteral("Skip strings"), RzGroupBox2), "cbSkipStrings");
  cbSkipTags = named(new QCheckBox(QStringLiteral("Skip tags"), RzGroupBox2), "cbSkipTags");
  auto* options = new QGridLayout(RzGroupBox2);
  options->addWidget(cbMatchCase, 0, 0);
  options->addWidget(cbPreserveCase, 1, 0);
  options->addWidget(cbMatchWord, 2, 0);
  options->addWidget(cbRegEx, 3, 0);
  options->addWidget(cbUp, 0, 1);
  options->addWidget(cbSkipComments, 1, 1);
  options->addWidget(cbSkipStrings, 2, 1);
  options->addWidget(cbSkipTags, 3, 1);

  auto* texts = new QGridLayout;
  texts->addWidget(ElLabel1, 0, 0);
  texts->addWidget(cboFind, 0, 1);
  texts->addWidget(ElLabel2, 1, 0);
  texts->addWidget(cboReplace, 1, 1);
  auto* groups = new QHBoxLayout;
  groups->addWidget(RzGroupBox1);
  groups->addWidget(RzGroupBox2, 1);
  auto* left = new QVBoxLayout;
  left->addLayout(texts);
  left->addLayout(groups);
  auto* buttons = new QVBoxLayout;
  for (QPushButton* button : {btnFind, btnReplace, btnFindAll, btnReplaceAll, btnCount, btnCancel}) buttons->addWidget(button);
  buttons->addStretch(1);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(left, 1);
  layout->addLayout(buttons);
  // The dialog follows the layout's size hint, so it grows by itself when ApplyLanguage puts in
  // longer texts, and the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(btnFind, &QPushButton::clicked, this, [this] { btnFindClick(); });
  connect(btnReplace, &QPushButton::clicked, this, [this] { btnReplaceClick(); });
  connect(btnFindAll, &QPushButton::clicked, this, [this] { btnFindAllClick(); });
  connect(btnReplaceAll, &QPushButton::clicked, this, [this] { btnReplaceAllClick(); });
  connect(btnCount, &QPushButton::clicked, this, [this] { btnCountClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
  // cbUp is left out: the direction goes along as an argument with each find and does not make the
  // search a new one. The clicked signal comes from the user's clicks but not from setChecked,
  // which is why FormShow sets the flag itself.
  for (QCheckBox* box : {cbMatchCase, cbPreserveCase, cbMatchWord, cbSkipComments, cbSkipStrings, cbSkipTags}) {
    connect(box, &QCheckBox::clicked, this, [this] { FForm.FFindNew = true; });
  }
  connect(cbRegEx, &QCheckBox::clicked, this, [this] { cbRegExClick(); });
  connect(cboFind, &QComboBox::editTextChanged, this, [this] { cboFindChange(); });
  connect(cboReplace, &QComboBox::editTextChanged, this,
          [this] { btnReplace->setEnabled(!cboFind->currentText().isEmpty()); });
  // The keys reach the box itself (its line edit's focus stands for it), which hands them to
  // the line edit directly: both are watched.
  for (QComboBox* box : {static_cast<QComboBox*>(cboFind), static_cast<QComboBox*>(cboReplace)}) {
    box->installEventFilter(this);
    box->lineEdit()->installEventFilter(this);
  }
}

// Show events can come again, for example after the dialog was hidden. FShown keeps a later one
// from overwriting what the user has typed with the stored values.
void TSearchForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (FShown) return;
  FShown = true;
  FormShow();
}

// Both accept and reject end here, as does closing the window by its title bar, so this is the one
// place to save from. Neither FClosed nor FShown is ever reset: one object loads once and saves
// once, and another round with fresh settings needs a new object.
void TSearchForm::done(int result) {
  if (!FClosed) {
    FClosed = true;
    FormClose();
  }
  QDialog::done(result);
}

void TSearchForm::ApplyLanguage() {
  // A text the language file lacks leaves the form's own: a dialog of empty buttons helps nobody.
  const auto apply = [](auto* control, std::u16string_view section, std::u16string_view key) {
    const std::u16string own = control->text().toStdU16String();
    control->setText(LangString(section, key, own));
  };
  // Group boxes have a title instead of a text, so the generic lambda above cannot serve them.
  const auto title = [](QGroupBox* group, std::u16string_view key) {
    group->setTitle(LangString(u"FindReplace", key, group->title().toStdU16String()));
  };
  apply(ElLabel1, u"FindReplace", u"003");
  apply(ElLabel2, u"FindReplace", u"004");
  title(RzGroupBox1, u"030");
  apply(rbGlobal, u"FindReplace", u"032");
  apply(rbCursor, u"FindReplace", u"034");
  title(RzGroupBox2, u"142");
  apply(cbMatchCase, u"FindReplace", u"006");
  apply(cbPreserveCase, u"FindReplace", u"209");
  apply(cbMatchWord, u"FindReplace", u"005");
  apply(cbRegEx, u"FindReplace", u"015");
  apply(cbSkipTags, u"FindReplace", u"016");
  apply(cbUp, u"FindReplace", u"047");
  apply(cbSkipComments, u"FindReplace", u"210");
  apply(cbSkipStrings, u"FindReplace", u"211");
  apply(btnFind, u"FindReplace", u"001");
  apply(btnReplace, u"FindReplace", u"002");
  apply(btnFindAll, u"FindReplace", u"010");
  apply(btnReplaceAll, u"FindReplace", u"103");
  apply(btnCount, u"FindReplace", u"137");
  apply(btnCancel, u"Buttons", u"101");
}

// The order matters: histories are loaded before ShowFirstItem can draw on them, and the button
// states are worked out last, from the final find text.
void TSearchForm::FormShow() {
  ApplyLanguage();
  const TMemIniFileW* settings = SettingsIni;
  if (settings != nullptr) {
    cboFind->SetHistory(search::ParseHistory(settings->ReadString(kSection, u"FindMRU", u"")));
    cboReplace->SetHistory(search::ParseHistory(settings->ReadString(kSection, u"ReplaceMRU", u"")));
    const bool complete = settings->ReadBool(u"Search", u"AutoComplete", true);
    cboFind->SetAutoComplete(complete);
    cboReplace->SetAutoComplete(complete);
    const bool global = settings->ReadBool(kSection, u"Global", true);
    rbGlobal->setChecked(global);
    rbCursor->setChecked(!global);
    // A box that a setting checks runs its click, as the user's check would.
    const std::pair<QCheckBox*, std::u16string_view> boxes[] = {
        {cbMatchCase, u"MatchCase"},       {cbPreserveCase, u"PreserveCase"}, {cbMatchWord, u"MatchWord"},
        {cbRegEx, u"RegEx"},               {cbUp, u"Up"},                     {cbSkipComments, u"SkipComments"},
        {cbSkipStrings, u"SkipStrings"},   {cbSkipTags, u"SkipTags"},
    };
    for (const auto& [box, key] : boxes) {
      // The boxes start unchecked, so a setting that is off or absent needs no work.
      if (!settings->ReadBool(kSection, key, false)) continue;
      box->setChecked(true);
      // setChecked emits no clicked signal, so the handler's work is done by hand. cbPreserveCase
      // stands before cbRegEx in the table because cbRegExClick reads its state.
      if (box == cbRegEx) cbRegExClick();
      else if (box != cbUp) FForm.FFindNew = true;
    }
  }
  TQXMemo* memo = FForm.FMemo;
  int sx = 0;
  int sy = 0;
  int ex = 0;
  int ey = 0;
  if (memo != nullptr) memo->OrderedSelection(sx, sy, ex, ey);
  // Only a selection within one row is offered as find text: from row 7 to row 7 it is taken, from
  // row 7 to row 9 the histories are shown instead.
  if (memo != nullptr && memo->CanCopy() && sy == ey) {
    cboFind->setEditText(QString::fromStdU16String(memo->GetSelectionText()));
    // Left empty on purpose: Tab in the find box then copies the find text here, see eventFilter.
    cboReplace->setEditText(QString());
  } else {
    cboFind->ShowFirstItem();
    cboReplace->ShowFirstItem();
  }
  // Called directly because editTextChanged stays silent when the text does not change: an empty
  // box that stays empty would leave the buttons enabled.
  cboFindChange();
  btnReplace->setEnabled(!cboFind->currentText().isEmpty());
  cboFind->setFocus(Qt::OtherFocusReason);
  // With the proposed text selected, typing replaces it at once.
  cboFind->lineEdit()->selectAll();
}

void TSearchForm::FormClose() {
  if (SettingsIni == nullptr) return;
  // The current texts must enter the histories before these are formatted below, or the latest
  // search would be missing from the settings.
  cboFind->AddCurrentText();
  cboReplace->AddCurrentText();
  const int maxItems = search::FindHistoryMax(SettingsIni);
  SettingsIni->WriteString(kSection, u"FindMRU", search::FormatHistory(cboFind->History(), maxItems));
  SettingsIni->WriteString(kSection, u"ReplaceMRU", search::FormatHistory(cboReplace->History(), maxItems));
  SettingsIni->WriteBool(kSection, u"Global", rbGlobal->isChecked());
  SettingsIni->WriteBool(kSection, u"MatchCase", cbMatchCase->isChecked());
  SettingsIni->WriteBool(kSection, u"PreserveCase", cbPreserveCase->isChecked());
  SettingsIni->WriteBool(kSection, u"MatchWord", cbMatchWord->isChecked());
  SettingsIni->WriteBool(kSection, u"RegEx", cbRegEx->isChecked());
  SettingsIni->WriteBool(kSection, u"Up", cbUp->isChecked());
  SettingsIni->WriteBool(kSection, u"SkipComments", cbSkipComments->isChecked());
  SettingsIni->WriteBool(kSection, u"SkipStrings", cbSkipStrings->isChecked());
  SettingsIni->WriteBool(kSection, u"SkipTags", cbSkipTags->isChecked());
}

// Copies each state whether checked or not, so unlike addOption it also switches options off.
// Direction and scope are not kept here; the callers pass them to the searches as arguments.
void TSearchForm::StoreOptions() {
  search::TAdvSearchOptions& options = FForm.FAdvSearchOpt;
  options.bCase = cbMatchCase->isChecked();
  options.bReplacePreserveCase = cbPreserveCase->isChecked();
  options.bMatchWord = cbMatchWord->isChecked();
  options.bRegular = cbRegEx->isChecked();
  options.bSkipComments = cbSkipComments->isChecked();
  options.bSkipStrings = cbSkipStrings->isChecked();
  options.bSkipTags = cbSkipTags->isChecked();
}

// The callers have already put the text into FForm.FFindText and called StoreOptions. This adds
// the checked options to the window's find flags as well, and counts a result above zero as a hit.
bool TSearchForm::FindNextFromDialog(bool bUp) {
  addOption(FForm.FFindOptions, TQXFindOption::frWord, cbMatchWord);
  addOption(FForm.FFindOptions, TQXFindOption::frCase, cbMatchCase);
  addOption(FForm.FFindOptions, TQXFindOption::frSkipTags, cbSkipTags);
  addOption(FForm.FFindOptions, TQXFindOption::frSkipStrings, cbSkipStrings);
  addOption(FForm.FFindOptions, TQXFindOption::frSkipComments, cbSkipComments);
  addOption(FForm.FFindOptions, TQXFindOption::frRegExp, cbRegEx);
  // FormShow sets the flag through cboFindChange, so a find right after opening hands its text
  // over even if the user touched nothing.
  if (FForm.FFindNew) FForm.SetFindText(cboFind->currentText());
  return FForm.FindNextInMemo(bUp, false, true, false) > 0;
}

void TSearchForm::btnFindClick() { FindAndClose(cbUp->isChecked()); }

// The direction is a parameter so that Shift+Enter can search against cbUp without changing the
// box, whose state is saved on closing. The result is not looked at: the dialog closes with or
// without a hit.
void TSearchForm::FindAndClose(bool bUp) {
  FForm.FFindText = cboFind->currentText();
  // A plain find drops the replacement text that an earlier replace may have left in the window.
  FForm.FReplaceText.clear();
  StoreOptions();
  FindNextFromDialog(bUp);
  accept();
}

// Nothing is replaced here: this finds the first hit and leaves the rest to the window's tool
// window, which opens only when there was one.
void TSearchForm::btnReplaceClick() {
  FForm.FFindText = cboFind->currentText();
  FForm.FReplaceText = cboReplace->currentText();
  StoreOptions();
  // The prompt belongs to the window: it opens after this dialog has gone.
  const bool found = FindNextFromDialog(cbUp->isChecked());
  accept();
  if (found) FForm.ShowReplaceToolWindow();
}

void TSearchForm::btnFindAllClick() {
  FForm.FFindText = cboFind->currentText();
  StoreOptions();
  FForm.FindAll(rbCursor->isChecked(), false, false);
  accept();
}

void TSearchForm::btnReplaceAllClick() {
  FForm.FFindText = cboFind->currentText();
  FForm.FReplaceText = cboReplace->currentText();
  StoreOptions();
  FForm.ReplaceAll(rbCursor->isChecked(), FForm.FFindText, FForm.FReplaceText);
  accept();
}

// The one search that does not call accept, so the dialog stays open for another try. It passes
// false where Find All passes the scope, so rbCursor has no effect on a count.
void TSearchForm::btnCountClick() {
  StoreOptions();
  FForm.FFindText = cboFind->currentText();
  FForm.FindAll(false, false, true);
}

// Runs on the user's click and, from FormShow, when the setting is on. The boxes it disables keep
// their check marks, so switching regular expressions off again brings the earlier choices back.
void TSearchForm::cbRegExClick() {
  FForm.FFindNew = true;
  const bool regex = cbRegEx->isChecked();
  for (QCheckBox* box : {cbPreserveCase, cbMatchWord, cbSkipTags, cbSkipStrings, cbSkipComments}) box->setEnabled(!regex);
  cbMatchCase->setEnabled(!cbPreserveCase->isChecked());
  const auto bit = TQXFindOptions(TQXFindOption::frRegExp).Byte();
  const std::uint8_t bits = FForm.FFindOptions.Byte();
  // Sets or clears this one bit and keeps the others. Were the bit 4, unchecking would turn 5 into
  // 1 and checking would turn 1 into 5. The cast is needed because the bit operations yield an
  // int.
  FForm.FFindOptions = TQXFindOptions::FromByte(static_cast<std::uint8_t>(regex ? (bits | bit) : (bits & ~bit)));
  FForm.FAdvSearchOpt.bRegular = regex;
  cboFind->ConvertMarkers(regex);
  cboReplace->ConvertMarkers(regex);
}

// Any edit makes the next search a new one, even if the text ends up as it was before.
void TSearchForm::cboFindChange() {
  const bool any = !cboFind->currentText().isEmpty();
  btnFind->setEnabled(any);
  btnCount->setEnabled(any);
  btnReplace->setEnabled(any);
  FForm.FFindNew = true;
}

// Gives Enter and Tab their own meaning in the two boxes; other keys and events pass to the base
// class. Returning true stops a key here, false lets it travel on to the box.
bool TSearchForm::eventFilter(QObject* watched, QEvent* event) {
  const bool inFind = watched == cboFind || watched == cboFind->lineEdit();
  const bool inReplace = watched == cboReplace || watched == cboReplace->lineEdit();
  if ((!inFind && !inReplace) || (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride))
    return QDialog::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
  if (event->type() == QEvent::ShortcutOverride) {
    // Accepting the override makes Qt deliver Enter as an ordinary key press instead of trying it
    // as a shortcut; that press then comes through this filter again and is handled below.
    if (enter) event->accept();
    return false;
  }
  if (enter) {
    if (inFind && (key->modifiers() & Qt::ShiftModifier) != 0) {
      // Shift+Enter finds the other way.
      if (btnFind->isEnabled()) FindAndClose(!cbUp->isChecked());
      // Swallowed even when btnFind is disabled, so that Enter on an empty find text does nothing
      // at all.
      return true;
    }
    // Enter in the find box presses Find and in the replace box Replace; Shift makes no difference
    // in the latter.
    QPushButton* target = inFind ? btnFind : btnReplace;
    if (target->isEnabled()) target->click();
    return true;
  }
  // With "colour" to find and nothing to replace it with, Tab puts "colour" in the replace box,
  // ready for a small change. The key itself is not consumed, so the focus still moves on. If the
  // same press passes the filter a second time, the replace box is no longer empty and is left
  // alone.
  if (key->key() == Qt::Key_Tab && inFind && cboReplace->currentText().isEmpty()) {
    cboReplace->setEditText(cboFind->currentText());
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace wexo::app
