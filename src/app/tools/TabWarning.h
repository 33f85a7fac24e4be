/** @file TabWarning.h
 *  The warning after an open in which the editor replaced tab characters: how many, on how many
 *  lines, and a box to stop the warning for good ([EditorMisc] NoTabsWarning). */
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace wexo::app {

class TTabCharsForm final : public QDialog {
  Q_OBJECT

public:
  explicit TTabCharsForm(QWidget* owner = nullptr);

  QLabel* lblHead = nullptr;
  QLabel* lblTabs = nullptr;
  QLabel* lblLines = nullptr;
  QLabel* lblTabNr = nullptr;
  QLabel* lblLineNr = nullptr;
  QCheckBox* cbDontShow = nullptr;
  QPushButton* btnOk = nullptr;
};

/** Shows the warning for `tabs` replaced characters on `lines` lines unless it was turned off
 *  or nothing was replaced; OK with the box ticked turns it off. */
void ShowTabCharsWarning(QWidget* owner, int tabs, int lines);

}  // namespace wexo::app
