/** @file About.h
 *  The About box: the program's name, version and the addresses of its web site and support. */
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace wexo::app {

class TAboutBox final : public QDialog {
  Q_OBJECT

public:
  explicit TAboutBox(QWidget* owner = nullptr);

  QLabel* ProgramIcon = nullptr;
  QLabel* ProductName = nullptr;
  QLabel* Version = nullptr;
  QLabel* WebLink = nullptr;
  QLabel* MailLink = nullptr;
  QPushButton* BitBtn1 = nullptr;
};

/** "Version 0.1.0 (64-bit)", with the word Version in the chosen language. */
[[nodiscard]] QString AboutVersionText();

}  // namespace wexo::app
