/** @file SearchCountForm.h
 *  The dialog a count ends in: how many hits, and the distinct matched texts, which the user
 *  can copy. */
#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace wexo::search {

class TSearchCountForm final : public QDialog {
  Q_OBJECT

public:
  explicit TSearchCountForm(QWidget* parent = nullptr);

  QLabel* lblInfo1 = nullptr;
  QLabel* lblInfo2 = nullptr;
  QPlainTextEdit* memo = nullptr;
  QPushButton* btnCopy = nullptr;
  QPushButton* btnClose = nullptr;
  QFrame* Shape1 = nullptr;
  QFrame* Shape2 = nullptr;

  /** The selection of the list, or the whole list when nothing is selected, to the clipboard. */
  void btnCopyClick();

protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace wexo::search
