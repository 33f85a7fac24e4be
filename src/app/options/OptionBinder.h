/** @file OptionBinder.h
 *  How a page binds its controls to the settings table. A bound control shows its key when the
 *  dialog is shown (with the change signals blocked, so showing writes nothing) and writes its
 *  key the moment the user changes it. Enabling rules run after loading and after every change.
 *  Every caption and context hint comes from the language table with an English default, and is
 *  set again when the language changes.
 *
 *    TOptionBinder& b = dialog.Binder();
 *    QVBoxLayout& rows = dialog.Section(TOptionSectionId::Editing).Body();
 *    QCheckBox* indent = b.Check(rows, {u"Options EditMisc", u"007", u"Auto indent text"},
 *                                {u"EditorMisc", u"Indent"}, true, {.Help = 1006});
 *    b.Rule([=] { other->setEnabled(indent->isChecked()); });
 *
 *  Handlers never let an exception out: a failure shows a message and writes nothing. */
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/options/OptionPages.h"

class QAbstractButton;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QWidget;

namespace wexo::app {

class TOptionDialog;

/** A key of the settings table. */
struct TOptionKey {
  std::u16string_view Section;
  std::u16string_view Key;
};

/** What a change of the control means beyond its own key. */
enum TOptionFlag : unsigned {
  ofNone = 0,
  ofInverted = 1,      // a check box that shows the inverse of its Boolean key
  ofHighlighters = 2,  // the change needs the highlighters applied again
  ofFolding = 4,       // the change needs folding redone
};

struct TOptionExtras {
  unsigned Flags = ofNone;
  int Help = 0;                       // the [ContextHints] number; 0: none
  std::u16string_view HelpText = {};  // its English text
  std::optional<int> EmptyValue = {};  // spin edits: what an emptied field stores
};

/** One button of a choice: the value it stands for. */
struct TOptionChoice {
  const char* Name;
  TOptionText Caption;
  int Value;
  int Help = 0;
  std::u16string_view HelpText = {};
};

class TOptionBinder {
public:
  explicit TOptionBinder(TOptionDialog& dialog) : FDialog(dialog) {}

  // ---- Texts
  /** Calls `set` with the text now and again whenever the language changes. */
  void Text(TOptionText text, std::function<void(const QString&)> set);
  void Caption(QAbstractButton* button, TOptionText text);
  void Caption(QLabel* label, TOptionText text);
  void Caption(QGroupBox* box, TOptionText text);
  /** A label with its language text, added to `into`. */
  QLabel* Label(QBoxLayout& into, TOptionText text);
  /** The context hint of a control: [ContextHints] number, read when it is asked for. */
  void Help(QWidget* control, int number, std::u16string_view english = {});
  [[nodiscard]] static int HelpNumber(const QWidget* control);
  /** The hint text of a control (empty when it has none). */
  [[nodiscard]] QString HelpText(const QWidget* control) const;
  /** Sets every text again from the language table. */
  void SetLanguage();

  // ---- Bound controls: one key each.
  /** A Boolean key (inverted with ofInverted). */
  QCheckBox* Check(QBoxLayout& into, TOptionText caption, TOptionKey key, bool defaultValue, TOptionExtras extras = {});
  /** A whole number within [minimum, maximum]; a stored value outside is shown clamped; typing is
   *  clamped to the range and an emptied field stores EmptyValue (else nothing). */
  QSpinBox* Spin(QBoxLayout& into, TOptionText label, TOptionKey key, int defaultValue, int minimum, int maximum,
                 int step = 1, TOptionExtras extras = {});
  /** A drop-down list of fixed texts: the item equal to the stored text is selected (none when no
   *  item is); choosing one writes its text (as Integer with `asInteger`). */
  QComboBox* List(QBoxLayout& into, TOptionText label, TOptionKey key, const QStringList& items,
                  std::u16string_view defaultValue, bool asInteger, TOptionExtras extras = {});
  /** An editable list whose text is stored unchanged (a String key). */
  QComboBox* EditableList(QBoxLayout& into, TOptionText label, TOptionKey key, const QStringList& items,
                          std::u16string_view defaultValue, TOptionExtras extras = {});
  /** An edit box whose text is stored unchanged (a String key). */
  QLineEdit* Edit(QBoxLayout& into, TOptionText label, TOptionKey key, std::u16string_view defaultValue,
                  TOptionExtras extras = {});

  /** Radio buttons side by side for one whole-number (or Boolean) key; a stored value that no
   *  button stands for checks the first. */
  std::vector<QRadioButton*> Choice(QBoxLayout& into, TOptionKey key, int defaultValue,
                                    std::initializer_list<TOptionChoice> choices, unsigned flags = ofNone);

  // ---- Controls with a mapping of their own.
  /** Runs at every showing, after the simple bindings; put values in with Quietly. */
  void Loader(std::function<void()> load);
  /** An enabling rule: runs after loading and after every change. */
  void Rule(std::function<void()> apply);
  /** Runs `write` when `sender` emits `signal` (not while loading), then the flags and the rules. */
  template <class Sender, class Signal>
  void OnChange(Sender* sender, Signal signal, std::function<void()> write, unsigned flags = ofNone);
  /** Runs `set` with the widget's signals blocked. */
  template <class Widget, class Set>
  static void Quietly(Widget* widget, Set&& set);

  // ---- Reading and writing the settings table (the program's one table).
  [[nodiscard]] bool ReadBool(TOptionKey key, bool defaultValue) const;
  [[nodiscard]] int ReadInteger(TOptionKey key, int defaultValue) const;
  [[nodiscard]] std::u16string ReadString(TOptionKey key, std::u16string_view defaultValue) const;
  void WriteBool(TOptionKey key, bool value);
  void WriteInteger(TOptionKey key, int value);
  void WriteString(TOptionKey key, std::u16string_view value);

  /** Puts every stored value into its control, then applies the rules. */
  void LoadAll();
  void ApplyRules();
  [[nodiscard]] bool Loading() const noexcept { return FLoading; }

private:
  void RunChange(const std::function<void()>& write, unsigned flags);
  /** The field, with its label before it on a row of its own when it has one. */
  void Place(QBoxLayout& into, TOptionText label, QWidget* field, const TOptionExtras& extras);

  TOptionDialog& FDialog;
  std::vector<std::pair<TOptionText, std::function<void(const QString&)>>> FTexts;
  std::vector<std::function<void()>> FLoaders;
  std::vector<std::function<void()>> FRules;
  struct THelp {
    const QWidget* Control;
    int Number;
    std::u16string_view English;
  };
  std::vector<THelp> FHelp;
  bool FLoading = false;
  bool FApplyingRules = false;
};

}  // namespace wexo::app

#include <QObject>
#include <QSignalBlocker>

namespace wexo::app {

template <class Sender, class Signal>
void TOptionBinder::OnChange(Sender* sender, Signal signal, std::function<void()> write, unsigned flags) {
  QObject::connect(sender, signal, sender, [this, write = std::move(write), flags] { RunChange(write, flags); });
}

template <class Widget, class Set>
void TOptionBinder::Quietly(Widget* widget, Set&& set) {
  const QSignalBlocker blocker(widget);
  std::forward<Set>(set)();
}

}  // namespace wexo::app
