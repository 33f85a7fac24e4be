/** @file FindPanel.cpp */
#include "app/search/panel/FindPanel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "app/search/panel/HistoryCombo.h"

namespace wexo::app {

namespace {

// Builds the two rows of the search panel, keeps their buttons and toggles in step with the texts,
// and handles Enter, Escape and Tab in the boxes. The helpers append each row, button and box to
// its parent's layout, so the order of the constructor's calls is the order on screen. The event
// filter turns Enter and Escape into clicks on the panel's own buttons, so keyboard and mouse
// share one path. No signal is connected here: whoever uses the panel has to call the update
// methods after a text or a toggle changes.
QToolButton* makeButton(QWidget* row, const char* name, const QString& caption, bool toggle) {
  auto* button = new QToolButton(row);
  button->setObjectName(QLatin1String(name));
  button->setText(caption);
  button->setCheckable(toggle);
  button->setAutoRaise(true);
  button->setFocusPolicy(Qt::NoFocus);
  row->layout()->addWidget(button);
  return button;
}

// The parent must already have a layout. The row gets its own here, because makeButton and
// makeCombo add to row->layout().
QWidget* makeRow(QWidget* parent, const char* name) {
  auto* row = new QWidget(parent);
  row->setObjectName(QLatin1String(name));
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(2, 1, 2, 1);
  layout->setSpacing(1);
  parent->layout()->addWidget(row);
  return row;
}

THistoryCombo* makeCombo(QWidget* row, const char* name) {
  auto* combo = new THistoryCombo(row);
  combo->setObjectName(QLatin1String(name));
  row->layout()->addWidget(combo);
  return combo;
}

}  // namespace

TFindPanel::TFindPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FindPanel"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  ToolBarFind = makeRow(this, "ToolBarFind");
  cbCase = makeButton(ToolBarFind, "cbCase", QStringLiteral("Ab"), true);
  cbWholeWord = makeButton(ToolBarFind, "cbWholeWord", QStringLiteral("\u201C\u201D"), true);
  cbRegEx = makeButton(ToolBarFind, "cbRegEx", QStringLiteral(".*"), true);
  cbSkipTags = makeButton(ToolBarFind, "cbSkipTags", QStringLiteral("<>"), true);
  cbSkipStrings = makeButton(ToolBarFind, "cbSkipStrings", QStringLiteral(" \"\""), true);
  cbSkipComments = makeButton(ToolBarFind, "cbSkipComments", QStringLiteral(" //"), true);
  btnCloseSearchPanel = makeButton(ToolBarFind, "btnCloseSearchPanel", QStringLiteral("X"), false);
  btnFindNext = makeButton(ToolBarFind, "btnFindNext", QStringLiteral("Next"), false);
  btnFindUp = makeButton(ToolBarFind, "btnFindUp", QStringLiteral("Up"), false);
  btnCount = makeButton(ToolBarFind, "btnCount", QStringLiteral("1"), false);
  cboFind = makeCombo(ToolBarFind, "cboFind");
  btnFindAll = makeButton(ToolBarFind, "btnFindAll", QStringLiteral("All"), false);

  ToolBarReplace = makeRow(this, "ToolBarReplace");
  cbPreserveCase = makeButton(ToolBarReplace, "cbPreserveCase", QStringLiteral("AB"), true);
  btnReplace = makeButton(ToolBarReplace, "btnReplace", QStringLiteral("Replace"), false);
  btnReplaceUp = makeButton(ToolBarReplace, "btnReplaceUp", QStringLiteral("Up"), false);
  cboReplace = makeCombo(ToolBarReplace, "cboReplace");
  btnReplaceAll = makeButton(ToolBarReplace, "btnReplaceAll", QStringLiteral("All"), false);
  // While this row is hidden, Tab keeps the focus in the find box.
  ToolBarReplace->hide();

  // The keys reach the box itself (its line edit's focus stands for it), which hands them to
  // the line edit directly: both are watched.
  for (THistoryCombo* box : {cboFind, cboReplace}) {
    box->installEventFilter(this);
    box->lineEdit()->installEventFilter(this);
  }
  // Both boxes are still empty, so these calls start with the buttons that need a text disabled.
  UpdateFindButtons();
  UpdateReplaceButtons();
}

void TFindPanel::UpdateFindButtons() {
  const bool any = !cboFind->currentText().isEmpty();
  for (QToolButton* button : {btnFindNext, btnFindUp, btnFindAll, btnCount}) button->setEnabled(any);
}

// With an empty replace text these buttons are disabled, and Enter in the replace box then clicks
// nothing.
void TFindPanel::UpdateReplaceButtons() {
  const bool any = !cboReplace->currentText().isEmpty();
  for (QToolButton* button : {btnReplace, btnReplaceUp, btnReplaceAll}) button->setEnabled(any);
}

// Only the enabled state changes; a disabled toggle keeps its check mark. With FHexMode 1 and
// RegEx up, for example, Case, whole words, RegEx and Skip tags are disabled, while Preserve case,
// Skip strings and Skip comments stay usable.
void TFindPanel::UpdateToggleStates() {
  const bool regex = cbRegEx->isChecked();
  const bool bytes = FHexMode == 1;
  cbPreserveCase->setEnabled(!regex);
  cbSkipStrings->setEnabled(!regex);
  cbSkipComments->setEnabled(!regex);
  cbWholeWord->setEnabled(!regex && !bytes);
  cbSkipTags->setEnabled(!regex && !bytes);
  cbRegEx->setEnabled(!bytes);
  cbCase->setEnabled(!cbPreserveCase->isChecked() && !bytes);
}

// Both boxes are converted together, so that the find and the replace text stay in the same
// notation. A second call in the same direction finds nothing left to convert.
void TFindPanel::ConvertTextsForRegEx(bool regexDown) {
  cboFind->ConvertMarkers(regexDown);
  cboReplace->ConvertMarkers(regexDown);
}

void TFindPanel::SetHexMode(int mode) {
  if (mode < 0 || mode > 2) return;
  FHexMode = mode;
  UpdateToggleStates();
}

// The button height serves as the padding around the caption: with captions 30 and 50 pixels wide
// and a height of 24, both buttons become 74 wide. The width is fixed, so a new font or caption
// needs another call.
void TFindPanel::MatchButtonWidths() {
  const QFontMetrics metrics(font());
  const int text = std::max(metrics.horizontalAdvance(btnFindNext->text()), metrics.horizontalAdvance(btnReplace->text()));
  const int width = btnFindNext->sizeHint().height() + text;
  btnFindNext->setFixedWidth(width);
  btnReplace->setFixedWidth(width);
}

// Returning true ends the event here; false lets it go on to the watched widget. Only key presses
// and shortcut overrides of the two boxes and their line edits are looked at.
bool TFindPanel::eventFilter(QObject* watched, QEvent* event) {
  const bool inFind = watched == cboFind || watched == cboFind->lineEdit();
  const bool inReplace = watched == cboReplace || watched == cboReplace->lineEdit();
  if ((!inFind && !inReplace) || (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride))
    return QWidget::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  const bool ours = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape;
  if (event->type() == QEvent::ShortcutOverride) {
    // The box's keys before any shortcut of the window.
    if (ours) event->accept();
    // An accepted override makes Qt deliver the key as an ordinary key press, which comes back to
    // this filter and reaches the switch below.
    return false;
  }
  switch (key->key()) {
    case Qt::Key_Return:
    // In the replace box Enter means Replace with or without Shift; only the find box has a
    // backward direction.
    case Qt::Key_Enter: {
      // Shift+Enter finds backwards.
      QToolButton* target = inReplace ? btnReplace : (key->modifiers() & Qt::ShiftModifier) != 0 ? btnFindUp : btnFindNext;
      if (target->isEnabled()) target->click();
      // The box keeps the keyboard, so that the next Enter finds the next hit (the search gives
      // the editor the focus, where Enter would break the selected hit's line).
      THistoryCombo* box = inReplace ? cboReplace : cboFind;
      if (box->isVisible()) box->setFocus(Qt::OtherFocusReason);
      // The key is consumed even when the button was disabled, so the box never handles Enter
      // itself.
      return true;
    }
    case Qt::Key_Escape:
      btnCloseSearchPanel->click();
      return true;
    case Qt::Key_Tab:
      // Tab with Ctrl or Alt is left to the default handling.
      if ((key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) != 0) break;
      // Tab goes between the two boxes; an empty replace box takes the find text, selected.
      if (inFind && ToolBarReplace->isVisible()) {
        cboReplace->setFocus(Qt::TabFocusReason);
        if (cboReplace->currentText().isEmpty() && cboReplace->lineEdit() != nullptr) {
          // The text goes in only when the box is empty, so a replacement already typed is kept.
          // Being selected, it is overwritten by the next typed character.
          cboReplace->lineEdit()->insert(cboFind->currentText());
          cboReplace->lineEdit()->selectAll();
        }
      } else if (cboFind->isEnabled() && ToolBarFind->isVisible()) {
        // Reached from the replace box, and also from the find box while the replace row is
        // hidden; then the focus stays where it is.
        cboFind->setFocus(Qt::TabFocusReason);
      }
      // Consumed even when no box took the focus, so that a plain Tab does not walk on to other
      // widgets.
      return true;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace wexo::app
