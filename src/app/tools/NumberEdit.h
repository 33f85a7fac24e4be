/** @file NumberEdit.h
 *  The number box of the tool dialogs: typing takes digits, ":", "," and "." (and any extra
 *  characters the owner allows), and a paste keeps only those characters of the clipboard. */
#pragma once

#include <QLineEdit>
#include <QString>

namespace wexo::app {

class TNumberEdit final : public QLineEdit {
  Q_OBJECT

public:
  explicit TNumberEdit(QWidget* parent = nullptr);
  /** Characters typing may add besides digits, ":", "," and "." (pasting never adds them). */
  void SetExtraChars(const QString& chars) { FExtra = chars; }
  /** Off: an ordinary edit box. */
  void SetFiltering(bool on) { FFiltering = on; }
  [[nodiscard]] bool Filtering() const noexcept { return FFiltering; }
  /** The characters of `text` a paste keeps. */
  [[nodiscard]] static QString PasteFiltered(const QString& text);

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  void PasteText(const QString& text);

  QString FExtra;
  bool FFiltering = true;
};

}  // namespace wexo::app
