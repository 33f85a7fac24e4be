/** @file OptionBinder.cpp
 *  Bound controls of the options pages. */
#include "app/options/OptionBinder.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include <algorithm>
#include <exception>

#include "app/options/OptionDialog.h"
#include "app/program/Main.h"
#include "app/settings/LanguageFiles.h"
#include "text/ini/MemIni.h"

namespace wexo::app {

namespace {

// Builds the controls of the options pages and ties each to one key of SettingsIni. A builder
// makes the control, places it with its caption and help, registers a loader that fills it from
// the settings, and connects its change signal to a write. LoadAll runs the loaders with FLoading
// set, which blocks writes, and then the rules; RunChange performs a write, sets the dialog's
// change flags and applies the rules again. Setters and loaders hold plain pointers to the
// controls, so the controls must live as long as SetLanguage and LoadAll may be called.
constexpr const char* kHelpProperty = "wexoHelpContext";

// Keeps no result, so calling it again after a language change is enough to get the new text.
[[nodiscard]] QString optionText(TOptionText text) { return LangString(text.Section, text.Key, text.English); }

// The length is passed along because a view need not end in a zero; the characters are copied.
[[nodiscard]] QString boundText(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

/** A spin edit that keeps typed numbers within its range: a number above the maximum becomes the
 *  maximum as it is typed; one below the minimum becomes the minimum on Enter or leaving. */
class TClampingSpinBox : public QSpinBox {
public:
  using QSpinBox::QSpinBox;

protected:
  QValidator::State validate(QString& input, int& pos) const override {
    bool ok = false;
    const QString digits = input.trimmed().remove(prefix()).remove(suffix()).trimmed();
    // Parsed as 64 bits so that a number too large for int, such as 9999999999, is still
    // recognised and cut to the maximum.
    const qlonglong number = digits.toLongLong(&ok);
    // With a maximum of 100, typing 250 turns into 100 at once. Numbers below the minimum go to
    // the base class, because more digits may follow: with a minimum of 10, a typed 1 can still
    // become 15.
    if (ok && number > maximum()) {
      input = prefix() + QString::number(maximum()) + suffix();
      // Puts the cursor after the last digit, in front of the suffix.
      pos = static_cast<int>(input.size() - suffix().size());
      return QValidator::Acceptable;
    }
    return QSpinBox::validate(input, pos);
  }
};

/** A bound control is named after its key ("EditorMisc/Indent") until a page names it. */
void nameAfterKey(QWidget* control, TOptionKey key) {
  control->setObjectName(boundText(key.Section) + QLatin1Char('/') + boundText(key.Key));
}

}  // namespace

// ---- Texts

void TOptionBinder::Text(TOptionText text, std::function<void(const QString&)> set) {
  set(optionText(text));
  // Stored after the first call, since a moved-from function can no longer be relied on.
  FTexts.emplace_back(text, std::move(set));
}

void TOptionBinder::Caption(QAbstractButton* button, TOptionText text) {
  Text(text, [button](const QString& caption) { button->setText(caption); });
}

void TOptionBinder::Caption(QLabel* label, TOptionText text) {
  Text(text, [label](const QString& caption) { label->setText(caption); });
}

void TOptionBinder::Caption(QGroupBox* box, TOptionText text) {
  Text(text, [box](const QString& caption) { box->setTitle(caption); });
}

QLabel* TOptionBinder::Label(QBoxLayout& into, TOptionText text) {
  auto* label = new QLabel;
  Caption(label, text);
  into.addWidget(label);
  return label;
}

// A number of 0 or less means no help. The number is kept on the widget, where HelpNumber finds it
// without the table, while the table keeps the English text for HelpText.
void TOptionBinder::Help(QWidget* control, int number, std::u16string_view english) {
  if (control == nullptr || number <= 0) return;
  control->setProperty(kHelpProperty, number);
  control->installEventFilter(&FDialog);
  FHelp.push_back({control, number, english});
}

int TOptionBinder::HelpNumber(const QWidget* control) {
  // A widget without the property yields an invalid variant, which converts to 0, the same as no
  // help.
  return control != nullptr ? control->property(kHelpProperty).toInt() : 0;
}

QString TOptionBinder::HelpText(const QWidget* control) const {
  const int number = HelpNumber(control);
  if (number <= 0) return {};
  const std::u16string key = QString::number(number).toStdU16String();
  // Searches by number, not by control, so controls sharing a number share the English text
  // registered first.
  const auto it = std::find_if(FHelp.begin(), FHelp.end(), [&](const THelp& help) { return help.Number == number; });
  return LangString(u"ContextHints", key, it != FHelp.end() ? it->English : std::u16string_view());
}

// Help texts need no refresh here, as HelpText looks them up on each call.
void TOptionBinder::SetLanguage() {
  for (const auto& [text, set] : FTexts) set(optionText(text));
}

// ---- Bound controls

void TOptionBinder::Place(QBoxLayout& into, TOptionText label, QWidget* field, const TOptionExtras& extras) {
  // Comes before the early return so that fields without a caption get their help too.
  Help(field, extras.Help, extras.HelpText);
  // Check passes an empty label, because a check box carries its own caption.
  if (label.English.empty() && label.Key.empty()) {
    into.addWidget(field);
    return;
  }
  auto* caption = new QLabel;
  Caption(caption, label);
  // Lets the caption's shortcut letter move the focus to the field.
  caption->setBuddy(field);
  QHBoxLayout& row = TOptionSection::AddRow(into);
  row.addWidget(caption);
  row.addWidget(field);
  row.addStretch(1);
}

QCheckBox* TOptionBinder::Check(QBoxLayout& into, TOptionText caption, TOptionKey key, bool defaultValue,
                                TOptionExtras extras) {
  auto* box = new QCheckBox;
  nameAfterKey(box, key);
  Caption(box, caption);
  Place(into, {}, box, extras);
  // Loader and writer must both negate. With ofInverted, a stored true shows an unchecked box, and
  // checking it writes false; defaultValue means the stored value, not the state of the box.
  const bool inverted = (extras.Flags & ofInverted) != 0;
  FLoaders.push_back([this, box, key, defaultValue, inverted] {
    const bool stored = ReadBool(key, defaultValue);
    Quietly(box, [&] { box->setChecked(inverted ? !stored : stored); });
  });
  OnChange(box, &QCheckBox::toggled, [this, box, key, inverted] { WriteBool(key, inverted ? !box->isChecked() : box->isChecked()); },
           extras.Flags);
  return box;
}

QSpinBox* TOptionBinder::Spin(QBoxLayout& into, TOptionText label, TOptionKey key, int defaultValue, int minimum,
                              int maximum, int step, TOptionExtras extras) {
  auto* spin = new TClampingSpinBox;
  nameAfterKey(spin, key);
  spin->setRange(minimum, maximum);
  spin->setSingleStep(step);
  // Typing is kept within the range: Enter and leaving the field store the nearest valid value.
  spin->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
  // Reports the value with each keystroke, so a valid number is stored before the field is left.
  spin->setKeyboardTracking(true);
  Place(into, label, spin, extras);
  FLoaders.push_back([this, spin, key, defaultValue] {
    const int stored = ReadInteger(key, defaultValue);
    // Clamped for display alone: with a range of 1 to 100, a stored 500 shows as 100 and stays 500
    // in the settings until the user changes the field.
    Quietly(spin, [&] { spin->setValue(std::clamp(stored, spin->minimum(), spin->maximum())); });
  });
  OnChange(spin, &QSpinBox::valueChanged, [this, spin, key] { WriteInteger(key, spin->value()); }, extras.Flags);
  if (extras.EmptyValue) {
    // Written without clamping, whereas the loader clamps what it reads, so it should lie within
    // the range if the field is to show the same number after a reload.
    const int emptyValue = *extras.EmptyValue;
    // An emptied field gives no value of its own: it stores what emptiness stands for.
    auto* editor = spin->findChild<QLineEdit*>();
    OnChange(editor, &QLineEdit::textChanged,
             [this, spin, key, emptyValue] {
               if (spin->cleanText().trimmed().isEmpty()) WriteInteger(key, emptyValue);
             },
             extras.Flags);
    // Leaving an emptied field shows what it stored.
    QObject::connect(spin, &QSpinBox::editingFinished, spin, [this, spin, emptyValue] {
      if (spin->cleanText().trimmed().isEmpty() && !FLoading) spin->setValue(emptyValue);
    });
  }
  return spin;
}

QComboBox* TOptionBinder::List(QBoxLayout& into, TOptionText label, TOptionKey key, const QStringList& items,
                               std::u16string_view defaultValue, bool asInteger, TOptionExtras extras) {
  auto* list = new QComboBox;
  nameAfterKey(list, key);
  list->addItems(items);
  Place(into, label, list, extras);
  // The lambda keeps a view of defaultValue, not a copy, so its characters must outlive the
  // binder; literals do.
  FLoaders.push_back([this, list, key, defaultValue, asInteger] {
    QString stored = boundText(ReadString(key, defaultValue)).trimmed();
    if (asInteger) {
      bool ok = false;
      const int number = stored.toInt(&ok);
      // Brings the number to its plain form, so that a stored "08" finds the item "8".
      if (ok) stored = QString::number(number);
    }
    // The match ignores case; a value not in the list leaves nothing selected.
    Quietly(list, [&] { list->setCurrentIndex(list->findText(stored, Qt::MatchFixedString)); });
  });
  OnChange(list, &QComboBox::currentIndexChanged,
           [this, list, key, asInteger] {
             // With nothing selected there is no value to store, and the setting keeps its old
             // one.
             if (list->currentIndex() < 0) return;
             const QString text = list->currentText();
             if (asInteger) {
               bool ok = false;
               const int number = text.toInt(&ok);
               if (ok) WriteInteger(key, number);
             } else {
               WriteString(key, text.toStdU16String());
             }
           },
           extras.Flags);
  return list;
}

QComboBox* TOptionBinder::EditableList(QBoxLayout& into, TOptionText label, TOptionKey key, const QStringList& items,
                                       std::u16string_view defaultValue, TOptionExtras extras) {
  auto* list = new QComboBox;
  nameAfterKey(list, key);
  list->setEditable(true);
  // Typed text is stored as the setting but not added to the items.
  list->setInsertPolicy(QComboBox::NoInsert);
  list->addItems(items);
  Place(into, label, list, extras);
  FLoaders.push_back([this, list, key, defaultValue] {
    const QString stored = boundText(ReadString(key, defaultValue));
    // Sets the text rather than an index, so a stored value missing from the items is still shown.
    Quietly(list, [&] { list->setEditText(stored); });
  });
  OnChange(list, &QComboBox::editTextChanged, [this, list, key] { WriteString(key, list->currentText().toStdU16String()); },
           extras.Flags);
  return list;
}

QLineEdit* TOptionBinder::Edit(QBoxLayout& into, TOptionText label, TOptionKey key, std::u16string_view defaultValue,
                               TOptionExtras extras) {
  auto* edit = new QLineEdit;
  nameAfterKey(edit, key);
  Place(into, label, edit, extras);
  FLoaders.push_back([this, edit, key, defaultValue] {
    const QString stored = boundText(ReadString(key, defaultValue));
    Quietly(edit, [&] { edit->setText(stored); });
  });
  OnChange(edit, &QLineEdit::textChanged, [this, edit, key] { WriteString(key, edit->text().toStdU16String()); },
           extras.Flags);
  return edit;
}

std::vector<QRadioButton*> TOptionBinder::Choice(QBoxLayout& into, TOptionKey key, int defaultValue,
                                                 std::initializer_list<TOptionChoice> choices, unsigned flags) {
  std::vector<QRadioButton*> buttons;
  std::vector<int> values;
  // No QButtonGroup is made, so Qt makes buttons of the same parent widget exclude each other; two
  // choices under one parent need grouping by the caller.
  QHBoxLayout& row = TOptionSection::AddRow(into);
  for (const TOptionChoice& choice : choices) {
    auto* button = new QRadioButton;
    button->setObjectName(QString::fromLatin1(choice.Name));
    Caption(button, choice.Caption);
    Help(button, choice.Help, choice.HelpText);
    row.addWidget(button);
    const int value = choice.Value;
    // Uses clicked, not toggled, which would also fire for the button being switched off and write
    // that button's value.
    OnChange(button, &QRadioButton::clicked, [this, key, value] { WriteInteger(key, value); }, flags);
    buttons.push_back(button);
    values.push_back(value);
  }
  row.addStretch(1);
  FLoaders.push_back([this, key, defaultValue, buttons, values] {
    const int stored = ReadInteger(key, defaultValue);
    const auto found = std::find(values.begin(), values.end(), stored);
    // An unlisted value selects the first button: with values 0, 1 and 2, a stored 7 checks the
    // button for 0, and the setting stays 7 until a click.
    const std::size_t chosen = found == values.end() ? 0 : static_cast<std::size_t>(found - values.begin());
    for (std::size_t i = 0; i < buttons.size(); ++i) Quietly(buttons[i], [&] { buttons[i]->setChecked(i == chosen); });
  });
  return buttons;
}

// Loaders run in the order of registration, so one that depends on another control's value must be
// added after that control.
void TOptionBinder::Loader(std::function<void()> load) { FLoaders.push_back(std::move(load)); }

void TOptionBinder::Rule(std::function<void()> apply) { FRules.push_back(std::move(apply)); }

// ---- The table

bool TOptionBinder::ReadBool(TOptionKey key, bool defaultValue) const {
  return SettingsIni != nullptr ? SettingsIni->ReadBool(key.Section, key.Key, defaultValue) : defaultValue;
}

int TOptionBinder::ReadInteger(TOptionKey key, int defaultValue) const {
  return SettingsIni != nullptr ? SettingsIni->ReadInteger(key.Section, key.Key, defaultValue) : defaultValue;
}

std::u16string TOptionBinder::ReadString(TOptionKey key, std::u16string_view defaultValue) const {
  return SettingsIni != nullptr ? SettingsIni->ReadString(key.Section, key.Key, defaultValue)
                                : std::u16string(defaultValue);
}

void TOptionBinder::WriteBool(TOptionKey key, bool value) {
  // Setting a control during LoadAll must neither write back nor mark the dialog modified.
  // WriteInteger and WriteString keep the same rule.
  if (FLoading || SettingsIni == nullptr) return;
  SettingsIni->WriteBool(key.Section, key.Key, value);
  FDialog.MarkModified();
}

void TOptionBinder::WriteInteger(TOptionKey key, int value) {
  if (FLoading || SettingsIni == nullptr) return;
  SettingsIni->WriteInteger(key.Section, key.Key, value);
  FDialog.MarkModified();
}

void TOptionBinder::WriteString(TOptionKey key, std::u16string_view value) {
  if (FLoading || SettingsIni == nullptr) return;
  SettingsIni->WriteString(key.Section, key.Key, value);
  FDialog.MarkModified();
}

void TOptionBinder::RunChange(const std::function<void()>& write, unsigned flags) {
  if (FLoading) return;
  try {
    // When the write throws, the flags and rules below are skipped.
    write();
    if ((flags & ofHighlighters) != 0) FDialog.SetHighlighterOptionsChanged();
    if ((flags & ofFolding) != 0) FDialog.SetFoldingOptionsChanged();
    ApplyRules();
  } catch (const std::exception& error) {
    ShowErrorMessage(QString::fromUtf8(error.what()));
  }
}

void TOptionBinder::LoadAll() {
  FLoading = true;
  try {
    for (const auto& load : FLoaders) load();
  } catch (const std::exception& error) {
    // A throwing loader ends the loop, so controls registered after it keep what they showed
    // before.
    ShowErrorMessage(QString::fromUtf8(error.what()));
  }
  // Reached after an error too; left set, it would make the binder drop later changes. It is
  // cleared before the rules, so a change made by a rule can be stored.
  FLoading = false;
  ApplyRules();
}

void TOptionBinder::ApplyRules() {
  // A rule may change a control and so lead back here through RunChange; the nested call returns
  // at once instead of recursing. Rules thus get a single pass in registration order, and one that
  // depends on another's result must be registered after it.
  if (FApplyingRules) return;
  FApplyingRules = true;
  try {
    for (const auto& rule : FRules) rule();
  } catch (const std::exception& error) {
    ShowErrorMessage(QString::fromUtf8(error.what()));
  }
  FApplyingRules = false;
}

}  // namespace wexo::app
