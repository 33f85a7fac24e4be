/** @file RTLForm.h
 *  The right-to-left text dialog: the selection (or the caret's row) in a right-to-left text box
 *  in the editor's font and colours; OK puts the edited text in place of the selection as one
 *  ordinary insertion. */
#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace wexo {
class TQXMemo;
}

namespace wexo::app {

class TRTLForm final : public QDialog {
  Q_OBJECT

public:
  explicit TRTLForm(QWidget* owner = nullptr);

  QPlainTextEdit* Memo1 = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* btnCancel = nullptr;
};

/** Sets up the dialog for `memo`: without a selection the caret's row becomes the selection.
 */
void PrepareRTLForm(TRTLForm& form, TQXMemo& memo);
/** The dialog's text replaces the selection of `memo`. */
void ApplyRTLForm(const TRTLForm& form, TQXMemo& memo);
/** The whole command: prepare, show modally, apply on OK. */
void acnShowRTL(TQXMemo& memo, QWidget* centreOn);

}  // namespace wexo::app
