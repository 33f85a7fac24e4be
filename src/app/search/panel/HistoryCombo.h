/** @file HistoryCombo.h
 *  An editable combo box whose items are a history: newest first, no duplicates, optionally
 *  completing typed text from its items. Changing the list never changes the typed text. */
#pragma once

#include <QComboBox>

#include "app/search/panel/HistoryList.h"

namespace wexo::app {

class THistoryCombo : public QComboBox {
  Q_OBJECT

public:
  explicit THistoryCombo(QWidget* parent = nullptr);

  [[nodiscard]] search::THistoryItems History() const;
  /** Replaces the items; the typed text stays. */
  void SetHistory(const search::THistoryItems& items);
  /** Puts `text` at the front when it is not empty and not yet there. */
  void AddToHistory(const QString& text);
  /** The current text at the front of the history. */
  void AddCurrentText() { AddToHistory(currentText()); }
  /** Shows the newest item when there is one. */
  void ShowFirstItem();
  void SetAutoComplete(bool on);
  /** The typed text's markers as regular-expression escapes, or the escapes as markers again. */
  void ConvertMarkers(bool toEscapes);
  [[nodiscard]] bool AutoComplete() const;
};

}  // namespace wexo::app
