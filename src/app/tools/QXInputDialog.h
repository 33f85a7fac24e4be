/** @file QXInputDialog.h
 *  The one-line input query: a caption, a prompt and an edit box with OK and Cancel; optionally
 *  masked, optionally taking numbers only. */
#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QPushButton;

namespace wexo::app {

class TNumberEdit;

class TInputQ final : public QDialog {
  Q_OBJECT

public:
  explicit TInputQ(QWidget* owner = nullptr);

  QLabel* Prompt = nullptr;
  TNumberEdit* Edit = nullptr;  // filters only while the query takes numbers only
  QComboBox* ComboBox1 = nullptr;  // hidden
  QPushButton* btnOk = nullptr;
  QPushButton* btnCancel = nullptr;

protected:
  void showEvent(QShowEvent* event) override;
};

/** Asks for a value: true with AValue := the edit's text on OK; false on Cancel, AValue
 *  unchanged. bMask shows "*" for every character; bNumbersOnly takes digits, ":", "," and "."
 *  only. `owner` centres the dialog (none: the screen). */
bool ShowInputQuery(const QString& ACaption, const QString& APrompt, QString& AValue, bool bMask, bool bNumbersOnly,
                    QWidget* owner = nullptr);

}  // namespace wexo::app
