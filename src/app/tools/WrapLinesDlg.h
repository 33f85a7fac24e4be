/** @file WrapLinesDlg.h
 *  Hard wrapping and unwrapping of lines from the main window: the "Wrap" dialog
 *  (TWrapLinesForm), which asks where to break, and the wrap itself, which sets the editor's wrap
 *  properties around the line surgery and puts them back afterwards. */
#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace wexo {
class TQXMemo;
}

namespace wexo::app {

/** Where the wrap breaks: the stored choice of the dialog. */
enum class TWrapAt { WindowEdge = 0, RightMargin = 1, Column = 2, AsDisplayed = 3 };

/** The wrap after OK: the choice, the column box's text and the indent check box. */
void WrapLinesInMemo(TQXMemo& memo, TWrapAt at, const QString& column, bool indentWrapped);

/** The unwrap after its confirmation: the paragraphs of the selection's lines, or of the whole
 *  document, joined into one line each; blank lines stay between them. */
void UnwrapLinesInMemo(TQXMemo& memo);

class TWrapLinesForm final : public QDialog {
  Q_OBJECT

public:
  /** `memo`: the editor to wrap (its word wrap and indent setting preset the dialog). */
  TWrapLinesForm(QWidget* owner, const TQXMemo& memo);

  QLabel* Label1 = nullptr;
  QGroupBox* GroupBox1 = nullptr;
  QRadioButton* rbWrapAtWindowEdge = nullptr;
  QRadioButton* rbWrapAtRightMargin = nullptr;
  QRadioButton* rbWrapAtColumn = nullptr;
  QLineEdit* txtColumn = nullptr;
  QCheckBox* cbIndentWrapped = nullptr;
  QRadioButton* rbWrapAsDisplayed = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* btnCancel = nullptr;

  /** The checked choice (as displayed when none of the first three). */
  [[nodiscard]] TWrapAt Choice() const;
  /** Shows why a column cannot be used; tests replace it. */
  std::function<void(const QString& caption, const QString& text)> OnMessage;

private:
  /** OK: a column that is not a whole number from 1 up is refused and the dialog stays. */
  void btnOkClick();
  /** Before it closes with OK: the choice and the column box go to the settings. */
  void FormCloseOk();
};

}  // namespace wexo::app
