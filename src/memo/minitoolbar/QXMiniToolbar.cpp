/** @file QXMiniToolbar.cpp
 *  The mini toolbar over a fresh selection. */
#include "memo/minitoolbar/QXMiniToolbar.h"

#include <QAction>
#include <QCursor>
#include <QGridLayout>
#include <QToolButton>

#include "memo/control/QXCustomMemo.h"

namespace wexo {

namespace {

// Offers editing buttons beside a finished mouse selection and takes them away again by timer.
// AfterMouseUp finds the editor's toolbar by this object name, or builds it, and ShowAt places it
// and starts two timers. The polling timer compares the pointer with the toolbar's rectangle and
// stops or restarts the closing timer, while a button click triggers the window's action and
// closes at once. CloseToolbar ends each of these paths by stopping both timers and hiding the
// widget.
constexpr const char* kMiniToolbarName = "MiniToolbar";

struct TMiniButton {
  const char* Name;
  const char* Action;
  const char* Caption;  // when the window has no such action (an editor on its own)
  // Indexes the two-element column counter in the constructor, so it must be 0 or 1.
  int Row;
};

constexpr TMiniButton kMiniButtons[] = {
    {"mbCut", "CutAction", "Cut", 0},
    {"mbCopy", "CopyAction", "Copy", 0},
    {"mbPaste", "PasteAction", "Paste", 0},
    {"mbDelete", "DeleteAction", "Del", 0},
    {"mbUp", "MoveLineUpAction", "Up", 0},
    {"mbDown", "MoveLineDownAction", "Down", 0},
    {"mbUppercase", "UppercaseAction", "AB", 1},
    {"mbLowercase", "LowercaseAction", "ab", 1},
    {"mbCapitalize", "CapitalizeAction", "Ab", 1},
    {"mbIndent", "IndentAction", "->", 1},
    {"mbOutdent", "UnindentAction", "<-", 1},
    {"mbComment", "ToggleCommentsAction", "//", 1},
};

}  // namespace

TMiniToolbar::TMiniToolbar(TQXCustomMemo& memo) : QWidget(&memo), FMemo(memo) {
  setObjectName(QString::fromLatin1(kMiniToolbarName));
  setAutoFillBackground(true);
  setFocusPolicy(Qt::NoFocus);
  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setHorizontalSpacing(1);
  layout->setVerticalSpacing(1);
  int column[2] = {0, 0};
  for (const TMiniButton& b : kMiniButtons) {
    auto* button = new QToolButton(this);
    button->setObjectName(QString::fromLatin1(b.Name));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIconSize(QSize(16, 16));
    QAction* action = memo.window()->findChild<QAction*>(QString::fromLatin1(b.Action));
    if (action != nullptr && !action->icon().isNull()) {
      button->setIcon(action->icon());
      button->setToolTip(action->text().remove(QLatin1Char('&')));
    } else {
      button->setText(QString::fromLatin1(b.Caption));
      if (action != nullptr) button->setToolTip(action->text().remove(QLatin1Char('&')));
    }
    const QString actionName = QString::fromLatin1(b.Action);
    // The lambda keeps the action's name, not its pointer, so each click looks the action up
    // afresh and does nothing but focus and close when there is none.
    QObject::connect(button, &QToolButton::clicked, this, [this, actionName] {
      // The window's action runs on the editor with the focus: this one.
      FMemo.setFocus();
      if (QAction* found = FMemo.window()->findChild<QAction*>(actionName)) found->trigger();
      CloseToolbar();
    });
    // A gap between the clipboard and the line commands, and before indenting.
    const int gapAt = b.Row == 0 ? 4 : 3;
    // In row 0 four buttons fill columns 0 to 3, column 4 becomes the spacer and "mbUp" lands in
    // column 5; in row 1 the spacer is column 3.
    if (column[b.Row] == gapAt) layout->setColumnMinimumWidth(column[b.Row]++, 6);
    layout->addWidget(button, b.Row, column[b.Row]++);
  }
  // ShowAt computes the position from width() and height(), so the size must be settled before the
  // first show.
  adjustSize();
  FTimer1.setSingleShot(true);
  QObject::connect(&FTimer1, &QTimer::timeout, this, [this] { CloseToolbar(); });
  FInsideFormTimer.setInterval(100);
  QObject::connect(&FInsideFormTimer, &QTimer::timeout, this, [this] { InsideFormTimerTimer(); });
  hide();
}

void TMiniToolbar::ShowAt(int x, int y) {
  int left = x;
  const int gutter = FMemo.GutterWidth() + 5;
  if (left < gutter) left = gutter;
  // Runs after the gutter check and so wins in a narrow editor. With an editor 400 wide and a
  // toolbar 150 wide, left 300 becomes 248.
  if (left + width() > FMemo.width() - 1) left = FMemo.width() - width() - 2;
  // Leaves half a height free: at height 40, y = 100 gives top 40, while y = 50 gives -10 and
  // flips to 70, below the point.
  int top = y - height() - height() / 2;
  if (top < 0) top = y + height() / 2;
  move(left, top);
  // A pointer already inside then counts as entering at the next poll, which stops the closing
  // timer.
  FMouseOverForm = false;
  FTimer1.start(2000);
  FInsideFormTimer.start();
  show();
  raise();
}

void TMiniToolbar::CloseToolbar() {
  FTimer1.stop();
  FInsideFormTimer.stop();
  hide();
}

// Acts only when the pointer crosses the edge. Restarting the 500 ms timer at every 100 ms poll
// outside would keep it from ever firing.
void TMiniToolbar::InsideFormTimerTimer() {
  const bool inside = rect().contains(mapFromGlobal(QCursor::pos()));
  if (inside && !FMouseOverForm) {
    FTimer1.stop();
    setCursor(Qt::ArrowCursor);
    FMouseOverForm = true;
  } else if (!inside && FMouseOverForm) {
    FTimer1.start(500);
    FMouseOverForm = false;
  }
}

TMiniToolbar* TMiniToolbar::Shown(const TQXCustomMemo& memo) {
  auto* toolbar = memo.findChild<TMiniToolbar*>(QString::fromLatin1(kMiniToolbarName), Qt::FindDirectChildrenOnly);
  return toolbar != nullptr && toolbar->isVisible() ? toolbar : nullptr;
}

void TMiniToolbar::AfterMouseUp(TQXCustomMemo& memo, Qt::MouseButton button, int x, int y) {
  if (!memo.ShowMiniToolbar() || button != Qt::LeftButton || memo.TextDiffMode() || !memo.CanCopy()) return;
  auto* toolbar = memo.findChild<TMiniToolbar*>(QString::fromLatin1(kMiniToolbarName), Qt::FindDirectChildrenOnly);
  if (toolbar == nullptr) toolbar = new TMiniToolbar(memo);
  toolbar->ShowAt(x, y);
}

void TMiniToolbar::CloseShown(const TQXCustomMemo& memo) {
  if (TMiniToolbar* toolbar = Shown(memo)) toolbar->CloseToolbar();
}

}  // namespace wexo
