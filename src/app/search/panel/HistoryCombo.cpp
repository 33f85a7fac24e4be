/** @file HistoryCombo.cpp */
#include "app/search/panel/HistoryCombo.h"

#include <QCompleter>
#include <QLineEdit>
#include <QSignalBlocker>

namespace wexo::app {

// Keeps a history in the items of an editable combo box while leaving the text being typed alone.
// Qt changes the edit text when items are cleared, inserted or selected, so the methods that alter
// the list save the text first, block the box's signals and put the text back last. ShowFirstItem
// and ConvertMarkers do change the text, and their signals go out.
THistoryCombo::THistoryCombo(QWidget* parent) : QComboBox(parent) {
  setEditable(true);
  // The history is kept by the owner: Enter must not add the text on its own.
  setInsertPolicy(QComboBox::NoInsert);
  setDuplicatesEnabled(false);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setMinimumContentsLength(12);
  setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
}

search::THistoryItems THistoryCombo::History() const {
  search::THistoryItems items;
  items.reserve(static_cast<std::size_t>(count()));
  for (int i = 0; i < count(); ++i) items.push_back(itemText(i).toStdU16String());
  return items;
}

void THistoryCombo::SetHistory(const search::THistoryItems& items) {
  // Quietly: the typed text and its change handlers are not touched by the list.
  const QSignalBlocker blocker(this);
  const QString typed = currentText();
  clear();
  for (const std::u16string& item : items) addItem(QString::fromStdU16String(item));
  // Adding to an empty box selects its first item; -1 undoes that. It also empties the edit text,
  // so the typed text has to be restored after it.
  setCurrentIndex(-1);
  setEditText(typed);
}

// A text already in the list keeps its place and is not moved to the front. Case counts: "Foo" and
// "foo" are two items.
void THistoryCombo::AddToHistory(const QString& text) {
  if (text.isEmpty() || findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0) return;
  const QSignalBlocker blocker(this);
  const QString typed = currentText();
  insertItem(0, text);
  setCurrentIndex(-1);
  setEditText(typed);
}

void THistoryCombo::ShowFirstItem() {
  if (count() > 0) setEditText(itemText(0));
}

// Qt gives an editable box a completer of its own, so completion is on until it is turned off
// here.
void THistoryCombo::SetAutoComplete(bool on) {
  if (!on) {
    setCompleter(nullptr);
    return;
  }
  if (completer() != nullptr) return;
  auto* completion = new QCompleter(model(), this);
  completion->setCompletionMode(QCompleter::InlineCompletion);
  completion->setCaseSensitivity(Qt::CaseInsensitive);
  setCompleter(completion);
}

void THistoryCombo::ConvertMarkers(bool toEscapes) {
  const std::u16string text = currentText().toStdU16String();
  const std::u16string converted = toEscapes ? search::MarkersToRegexEscapes(text) : search::RegexEscapesToMarkers(text);
  // Setting an equal text would still move the cursor, so it is skipped.
  if (converted != text) setEditText(QString::fromStdU16String(converted));
}

bool THistoryCombo::AutoComplete() const { return completer() != nullptr; }

}  // namespace wexo::app
