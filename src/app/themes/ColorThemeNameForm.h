/** @file ColorThemeNameForm.h
 *  The small modal form that names a colour theme, with its author and description, before the
 *  theme manager exports it (SaveTheme), or shows a theme's details with its modification time.
 *  The form stores nothing; its caller reads the fields after OK. */
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace wexo::app {

class TColorThemeForm : public QDialog {
  Q_OBJECT
public:
  explicit TColorThemeForm(QWidget* parent = nullptr);

  /** True: the form names a theme to save; false: it shows a theme and its modification. */
  bool SaveTheme = true;
  QString ModifiedString;

  QLineEdit* txtName = nullptr;
  QLineEdit* txtAuthor = nullptr;
  QPlainTextEdit* memoDesc = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* btnCancel = nullptr;

  /** The description as one settings line: line breaks and control characters become blanks,
   *  at most 1,000 characters. */
  [[nodiscard]] QString Description() const;

protected:
  void showEvent(QShowEvent* event) override;

private:
  void txtNameChange();

  QLabel* TntLabel1 = nullptr;
  QLabel* TntLabel5 = nullptr;
};

}  // namespace wexo::app
