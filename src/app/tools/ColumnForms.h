/** @file ColumnForms.h
 *  The dialogs of the column commands: insert numbers (TInsertNumbersForm), column statistics
 *  (TColumnStatForm) and aligned columns (TAlignColumnsForm), and the date and time text that
 *  Edit > Date and Time inserts. */
#pragma once

#include <QDateTime>
#include <QDialog>
#include <QLocale>
#include <QString>

#include <functional>

#include "text/columns/ColumnText.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace wexo {
class TQXMemo;
}

namespace wexo::app {

/** The current date and time as Edit > Date and Time writes it: the long date and the long time,
 *  or the short date and the long time (the date alone at exactly midnight). */
[[nodiscard]] QString DateTimeText(const QDateTime& at, bool longDateTime, const QLocale& locale);

class TInsertNumbersForm final : public QDialog {
  Q_OBJECT

public:
  explicit TInsertNumbersForm(QWidget* owner);

  QLabel* TntLabel1 = nullptr;
  QLineEdit* txtStart = nullptr;
  QLabel* TntLabel2 = nullptr;
  QLineEdit* txtInc = nullptr;
  QCheckBox* cbRoman = nullptr;
  QCheckBox* cbAlpha = nullptr;
  QCheckBox* cbLowerCase = nullptr;
  QCheckBox* cbRightAlign = nullptr;
  QCheckBox* cbLeadingZeros = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* btnCancel = nullptr;

  /** The boxes' values: an empty box counts as 1. */
  [[nodiscard]] int StartAt() const;
  [[nodiscard]] int IncBy() const;
  /** Shows why a box's value cannot be used; tests replace it. */
  std::function<void(const QString& caption, const QString& text)> OnMessage;

private:
  /** OK: a start below 0, an increment below 1 or a text that is no whole number is refused and
   *  the dialog stays. */
  void btnOkClick();
  /** Roman and Alpha exclude each other; Lowercase follows them. */
  void UpdateCaseOption(QCheckBox* clicked);
};

class TColumnStatForm final : public QDialog {
  Q_OBJECT

public:
  TColumnStatForm(QWidget* owner, const TColumnStat& stat);

  TColumnStat AWC;
  QLabel* lblSum = nullptr;
  QLabel* lblMin = nullptr;
  QLabel* lblMax = nullptr;
  QLabel* lblAverage = nullptr;
  QLabel* lblValues = nullptr;
  QPushButton* btnOk = nullptr;
};

class TAlignColumnsForm final : public QDialog {
  Q_OBJECT

public:
  /** monospaced: the editor's font; a proportional one aligns with tabs only. */
  TAlignColumnsForm(QWidget* owner, bool monospaced);

  QGroupBox* GroupBox1 = nullptr;
  QLabel* TntLabel1 = nullptr;
  QLineEdit* txtDel = nullptr;
  QCheckBox* cbRemove = nullptr;
  QCheckBox* cbSpaces = nullptr;
  QLabel* TntLabel2 = nullptr;
  QSpinBox* scSpinEdit1 = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* btnCancel = nullptr;

private:
  /** Before it closes with OK: the options go to the settings. */
  void FormCloseOk();
};

}  // namespace wexo::app
