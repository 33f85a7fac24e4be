/** @file About.h
 *  The About box: the program's name, its version and, when the build names them, the addresses
 *  of its web site and support. */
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
  QLabel* WebLink = nullptr;   // null when the build named no web site
  QLabel* MailLink = nullptr;  // null when the build named no mail address
  QPushButton* BitBtn1 = nullptr;
};

/** The program's version, as the build's project version says ("0.1.0"). */
[[nodiscard]] QString ProgramVersion();
/** The web and support mail addresses the build was given; empty when it was given none. */
[[nodiscard]] QString ProgramWebSite();
[[nodiscard]] QString ProgramSupportMail();

/** "Version 0.1.0 (64-bit)", with the word Version in the chosen language. */
[[nodiscard]] QString AboutVersionText();

}  // namespace wexo::app
