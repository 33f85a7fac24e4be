/** @file SortForm.h
 *  The sort dialog (TSortForm): up to four keys, each a column range of the line with its own
 *  order and options, and the removal of duplicate lines; its Sort button hands the settings to
 *  the active editor's multi-key sort and leaves the dialog open. And the column picker
 *  (TGetColumnsForm), which cuts a sample line of the document into columns to pick a key's
 *  range from. */
#pragma once

#include <QDialog>
#include <QWidget>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "text/sort/AdvancedSort.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace wexo {
class TQXMemo;
}

namespace wexo::app {

/** One column of a sample line: its number, its first and last position (1-based) and its text. */
struct TSampleColumn {
  int Number = 0;
  int Start = 0;
  int End = 0;
  std::u16string Text;
  friend bool operator==(const TSampleColumn&, const TSampleColumn&) = default;
};

/** The columns of a sample line: a column runs to a double space (or, without one, a tab) and
 *  takes the run of separators after it, less one trailing comma, colon, semicolon or bar. */
[[nodiscard]] std::vector<TSampleColumn> SampleColumns(std::u16string_view line);

/** The sample line for the picker: the row where the selection starts, or the first non-empty
 *  row below it; empty when there is none. */
[[nodiscard]] std::u16string SortSampleLine(const TQXMemo& memo);

class TGetColumnsForm final : public QDialog {
  Q_OBJECT

public:
  /** `sample`: the line to cut; FStartX and FEndX preset with the key's current texts. */
  TGetColumnsForm(QWidget* parent, std::u16string sample, QString startX, QString endX);

  QString FStartX;
  QString FEndX;
  [[nodiscard]] QTreeWidget* ListView1() const noexcept { return FListView1; }
  [[nodiscard]] QPushButton* btnOk() const noexcept { return FOk; }

private:
  void FillColumns();
  void ListView1ItemChecked(QTreeWidgetItem* Item);

  std::u16string FSample;
  QTreeWidget* FListView1 = nullptr;
  QPushButton* FOk = nullptr;
  bool FFilling = false;
};

class TSortForm final : public QDialog {
  Q_OBJECT

public:
  /** `activeMemo` gives the editor to sort (null: Sort does nothing). */
  TSortForm(QWidget* parent, std::function<TQXMemo*()> activeMemo);

  /** The settings as the editor's sort takes them. */
  [[nodiscard]] TAdvancedSortOptions Options() const;
  /** Sort: the active editor's multi-key sort; the dialog stays open. */
  void btnSortClick();
  /** Runs the picker for key k (0 to 3) and writes the chosen range back. */
  void GetColumnsForKey(int k);
  /** The picker; replaced by tests. True with the range when the user chose one. */
  std::function<bool(QString& start, QString& end)> GetColumns;
  /** Help: the main window's help on the sort. */
  std::function<void()> OnHelp;
  /** Shows why a key's columns cannot be used; tests replace it. */
  std::function<void(const QString& caption, const QString& text)> OnMessage;

  struct TKeyControls {
    QGroupBox* Box = nullptr;
    QGroupBox* Order = nullptr;
    QLineEdit* ColumnStart = nullptr;
    QLineEdit* ColumnEnd = nullptr;
    QPushButton* GetColumn = nullptr;
    QRadioButton* Ascending = nullptr;
    QRadioButton* Descending = nullptr;
    QCheckBox* IgnoreCase = nullptr;
    QCheckBox* Numeric = nullptr;
    QCheckBox* RemoveKeyDuplicates = nullptr;
    QCheckBox* OnlyKeepKeyDuplicates = nullptr;
  };
  [[nodiscard]] const TKeyControls& Key(int k) const { return FKeys[static_cast<std::size_t>(k)]; }
  [[nodiscard]] QCheckBox* cbRemoveDuplicates() const noexcept { return FRemoveDuplicates; }
  [[nodiscard]] QPushButton* btnSort() const noexcept { return FSort; }
  [[nodiscard]] QPushButton* btnCancel() const noexcept { return FCancel; }

private:
  void KeyTicked(int k, bool on);
  void RemoveKeyDuplicatesChanged(int k);
  void OnlyKeepKeyDuplicatesChanged(int k);
  bool RunPicker(int k, QString& start, QString& end);

  std::function<TQXMemo*()> FActiveMemo;
  std::array<TKeyControls, 4> FKeys;
  QCheckBox* FRemoveDuplicates = nullptr;
  QPushButton* FSort = nullptr;
  QPushButton* FCancel = nullptr;
  QPushButton* FHelp = nullptr;
};

}  // namespace wexo::app
