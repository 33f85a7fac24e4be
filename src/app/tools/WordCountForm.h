/** @file WordCountForm.h
 *  The "Word Count" dialog: seven figures of the active document and of its selection, and on
 *  request the word-frequency list, sortable by word or by frequency and copied to the clipboard
 *  with the figures. */
#pragma once

#include <QAbstractTableModel>
#include <QDialog>

#include <functional>
#include <vector>

#include "app/tools/WordCount.h"

class QCheckBox;
class QPushButton;
class QTimer;
class QTreeView;
class QTreeWidget;

namespace wexo {
class TQXMemo;
}

namespace wexo::app {

enum TWordSortType { wsTextAsc, wsTextDesc, wsFreqAsc, wsFreqDesc, wsNone };

/** A share in percent as the list shows it: at most two decimals, no trailing zeros, the
 *  locale's decimal separator ("33.33", "25"). */
[[nodiscard]] QString FormatFrequency(double percent);

/** The frequency list's rows: word, frequency and count. */
class TWordFrequencyModel final : public QAbstractTableModel {
  Q_OBJECT

public:
  using QAbstractTableModel::QAbstractTableModel;
  /** The words in alphabetical order, out of nWords words. */
  void Fill(std::vector<TFreq> words, int nWords);
  void Clear() { Fill({}, 0); }
  void Sort(TWordSortType order);
  [[nodiscard]] const TFreq& Entry(int row) const { return FRows[static_cast<std::size_t>(row)]; }
  [[nodiscard]] QString FrequencyText(int row) const;

  [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
  [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
  std::vector<TFreq> FRows;
  int FWords = 0;
};

class TWordCountForm final : public QDialog {
  Q_OBJECT

public:
  /** `activeMemo` gives the editor to count (null: the figures stay as they are). */
  TWordCountForm(QWidget* owner, std::function<TQXMemo*()> activeMemo);
  ~TWordCountForm() override;

  QTreeWidget* ListView2 = nullptr;     // the seven figures
  QTreeView* EasyListview1 = nullptr;   // the frequency list
  TWordFrequencyModel* FrequencyModel = nullptr;
  QPushButton* btnAddWords = nullptr;
  QCheckBox* cbCase = nullptr;
  QPushButton* btnCopy = nullptr;
  QPushButton* TntBitBtn1 = nullptr;  // Close
  QTimer* Timer1 = nullptr;           // the first count, shortly after the dialog shows

  TWordCountData AWC;
  std::vector<TFreq> WordList;
  TWordSortType FWordSort = wsNone;

  void DoWordCount(bool bAddWords);
  void DoShowResult();
  void CountWithFeedback(bool bAddWords);
  void FillFrequencyList();
  /** The List button: count again with the words, fill the list, most frequent first. */
  void btnAddWordsClick();
  /** A click on a column of the frequency list. */
  void ListColumnClick(int column);
  void cbCaseClick();
  /** The figures and the list as text, columns padded to 20 characters. */
  [[nodiscard]] QString CopyText() const;
  void btnCopyClick();

protected:
  void showEvent(QShowEvent* event) override;

private:
  std::function<TQXMemo*()> FActiveMemo;
};

}  // namespace wexo::app
