/** @file SearchForm.h
 *  The modal find and replace dialog, used instead of the search panel when the user prefers a
 *  dialog. It reads its histories and options when shown and writes them when it closes; what
 *  it finds it writes into the window's search state and hands to the window's searches. */
#pragma once

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace wexo::app {

class TMainForm;
class THistoryCombo;

class TSearchForm : public QDialog {
  Q_OBJECT

public:
  TSearchForm(TMainForm& form, QWidget* parent);

  QLabel* ElLabel1 = nullptr;
  THistoryCombo* cboFind = nullptr;
  QLabel* ElLabel2 = nullptr;
  THistoryCombo* cboReplace = nullptr;
  QPushButton* btnFind = nullptr;
  QPushButton* btnReplace = nullptr;
  QPushButton* btnFindAll = nullptr;
  QPushButton* btnReplaceAll = nullptr;
  QPushButton* btnCount = nullptr;
  QPushButton* btnCancel = nullptr;
  QGroupBox* RzGroupBox1 = nullptr;
  QRadioButton* rbGlobal = nullptr;
  QRadioButton* rbCursor = nullptr;
  QGroupBox* RzGroupBox2 = nullptr;
  QCheckBox* cbMatchCase = nullptr;
  QCheckBox* cbPreserveCase = nullptr;
  QCheckBox* cbMatchWord = nullptr;
  QCheckBox* cbRegEx = nullptr;
  QCheckBox* cbUp = nullptr;
  QCheckBox* cbSkipComments = nullptr;
  QCheckBox* cbSkipStrings = nullptr;
  QCheckBox* cbSkipTags = nullptr;

  void done(int result) override;

protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void FormShow();
  void FormClose();
  void ApplyLanguage();
  void StoreOptions();
  /** Find next with the dialog's text, upward with bUp: true when a hit was found. */
  bool FindNextFromDialog(bool bUp);
  /** Find (Enter; Shift+Enter the other way) and close. */
  void FindAndClose(bool bUp);
  void btnFindClick();
  void btnReplaceClick();
  void btnFindAllClick();
  void btnReplaceAllClick();
  void btnCountClick();
  void cbRegExClick();
  void cboFindChange();

  TMainForm& FForm;
  bool FShown = false;
  bool FClosed = false;
};

}  // namespace wexo::app
