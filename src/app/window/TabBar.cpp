/** @file TabBar.cpp */
#include "app/window/TabBar.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QStyle>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QToolButton>
#include <QWheelEvent>

#include <cstdlib>

#include "app/program/Main.h"
#include "app/window/MainForm.h"

namespace wexo::app {

namespace {
constexpr int kTabGradientBands = 32;
}  // namespace

TTabDrag& CurrentTabDrag() {
  static TTabDrag drag;
  return drag;
}

bool IsOwnTabDrag(const QMimeData* mime) {
  if (mime == nullptr || !mime->hasFormat(QLatin1String(kTabDragMimeType))) return false;
  // A drag of another process of ours carries its own number: its tab cannot come here.
  const QByteArray owner = mime->data(QLatin1String(kTabDragMimeType));
  return owner == QByteArray::number(QCoreApplication::applicationPid()) && CurrentTabDrag().Page != nullptr &&
         CurrentTabDrag().Source != nullptr;
}

// ---- The tab row -------------------------------------------------------------------------------

TDocumentTabBar::TDocumentTabBar(TMainForm& form, QWidget* parent) : QTabBar(parent), FForm(form) {
  setObjectName(QStringLiteral("DocumentTabBar"));
  setMovable(false);  // tabs move by the window's own drag, which can also leave the window
  setUsesScrollButtons(true);
  setElideMode(Qt::ElideNone);
  connect(this, &QTabBar::currentChanged, this, [this](int) { UpdateCloseButtons(); });
}

void TDocumentTabBar::SetCloseButtonMode(TCloseButtonMode mode) {
  FCloseMode = mode;
  setTabsClosable(mode != TCloseButtonMode::cbmNone);
  UpdateCloseButtons();
}

void TDocumentTabBar::UpdateCloseButtons() {
  if (!tabsClosable()) return;
  const auto side =
      static_cast<QTabBar::ButtonPosition>(style()->styleHint(QStyle::SH_TabBar_CloseButtonPosition, nullptr, this));
  for (int index = 0; index < count(); ++index) {
    if (QWidget* button = tabButton(index, side)) {
      button->setVisible(FCloseMode == TCloseButtonMode::cbmAll || index == currentIndex());
    }
  }
}

void TDocumentTabBar::tabInserted(int index) {
  QTabBar::tabInserted(index);
  UpdateCloseButtons();
}

bool TDocumentTabBar::ScrollRow(bool forward) {
  // The row's own arrow buttons move it without changing the active tab.
  const QString name = forward ? QStringLiteral("ScrollRightButton") : QStringLiteral("ScrollLeftButton");
  auto* button = findChild<QToolButton*>(name, Qt::FindDirectChildrenOnly);
  if (button == nullptr || !button->isVisibleTo(this) || !button->isEnabled()) return false;
  button->click();
  return true;
}

void TDocumentTabBar::mousePressEvent(QMouseEvent* event) {
  FForm.PageControl1MouseDown(event->button(), event->modifiers(), event->position().toPoint());
  if (event->button() == Qt::LeftButton) {
    QTabBar::mousePressEvent(event);
  } else {
    event->accept();
  }
}

void TDocumentTabBar::mouseMoveEvent(QMouseEvent* event) {
  if (FForm.PageControl1MouseMove(event->buttons(), event->position().toPoint())) {
    event->accept();
    return;
  }
  QTabBar::mouseMoveEvent(event);
}

void TDocumentTabBar::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) QTabBar::mouseReleaseEvent(event);
  event->accept();
  FForm.PageControl1MouseUp(event->button());
}

void TDocumentTabBar::mouseDoubleClickEvent(QMouseEvent* event) {
  // The second press of a double click is a press as well; then the double click's own rule.
  mousePressEvent(event);
  if (event->button() != Qt::LeftButton) return;
  const QPoint at = event->position().toPoint();
  if (tabAt(at) < 0) {
    FForm.TabBarDblClick();
  } else {
    FForm.PageControl1DblClick();
  }
}

void TDocumentTabBar::contextMenuEvent(QContextMenuEvent* event) {
  auto* control = qobject_cast<QTabWidget*>(parentWidget());
  const QPoint at = control != nullptr ? mapTo(control, event->pos()) : event->pos();
  if (FForm.PageControl1ContextPopup(at, event->globalPos())) {
    event->accept();
  } else {
    event->ignore();
  }
}

void TDocumentTabBar::wheelEvent(QWheelEvent* event) {
  // The wheel moves the row of tabs; the active document stays.
  const QPoint delta = event->angleDelta();
  const int steps = std::abs(delta.y()) >= std::abs(delta.x()) ? delta.y() : delta.x();
  if (steps != 0) static_cast<void>(ScrollRow(steps < 0));
  event->accept();
}

void TDocumentTabBar::paintEvent(QPaintEvent* event) {
  QTabBar::paintEvent(event);
  QStylePainter painter(this);
  // The row's arrow buttons stay on top of the tabs scrolled under them.
  QRegion visible(rect());
  for (const QToolButton* button : findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (button->isVisible()) visible -= button->geometry();
  }
  painter.setClipRegion(visible & event->region());
  for (int index = 0; index < count(); ++index) {
    const std::optional<TTabColors> colours = FForm.DocumentTabFill(index);
    if (!colours) continue;
    QStyleOptionTab option;
    initStyleOption(&option, index);
    if (!event->region().intersects(option.rect)) continue;
    // Inside the tab's outline: the fill, then the caption and the marker again.
    const QRect area = option.rect.adjusted(1, 1, -1, -1);
    if (colours->Top == colours->Bottom) {
      painter.fillRect(area, platform::qt::toQColor(colours->Top));
    } else {
      DrawGradientBands(painter, colours->Top, colours->Bottom, kTabGradientBands, area, false);
    }
    painter.drawControl(QStyle::CE_TabBarTabLabel, option);
  }
}

// ---- The tab control ---------------------------------------------------------------------------

TPageControl::TPageControl(TMainForm& form, QWidget* parent) : QTabWidget(parent), FForm(form) {
  FBar = new TDocumentTabBar(form, this);
  setTabBar(FBar);
  FListButton = new QToolButton(this);
  FListButton->setObjectName(QStringLiteral("DocumentListButton"));
  FListButton->setArrowType(Qt::DownArrow);
  FListButton->setAutoRaise(true);
  FListButton->setFocusPolicy(Qt::NoFocus);
  setCornerWidget(FListButton, Qt::TopRightCorner);
  connect(FListButton, &QToolButton::clicked, this, [this] { FForm.ShowDocumentListMenu(); });
  setAcceptDrops(true);
}

int TPageControl::DropIndexAt(QPoint pos) const {
  const QPoint inBar = FBar->mapFrom(this, pos);
  if (inBar.y() < 0 || inBar.y() >= FBar->height()) return -1;
  const int index = FBar->tabAt(inBar);
  return index >= 0 ? index : count();
}

void TPageControl::mouseDoubleClickEvent(QMouseEvent* event) {
  // The empty part of the tab row, right of the tabs.
  if (event->button() == Qt::LeftButton && event->position().y() < FBar->geometry().bottom()) {
    FForm.TabBarDblClick();
    event->accept();
    return;
  }
  QTabWidget::mouseDoubleClickEvent(event);
}

void TPageControl::contextMenuEvent(QContextMenuEvent* event) {
  if (FForm.PageControl1ContextPopup(event->pos(), event->globalPos())) {
    event->accept();
  } else {
    event->ignore();
  }
}

namespace {

// Only a tab of this process is taken (files and text go to the editors).
void answerTabDrag(QDragMoveEvent* event) {
  if (IsOwnTabDrag(event->mimeData())) {
    event->setDropAction(Qt::MoveAction);
    event->accept();
  } else {
    event->ignore();
  }
}

}  // namespace

void TPageControl::dragEnterEvent(QDragEnterEvent* event) { answerTabDrag(event); }

void TPageControl::dragMoveEvent(QDragMoveEvent* event) { answerTabDrag(event); }

void TPageControl::dropEvent(QDropEvent* event) {
  if (!IsOwnTabDrag(event->mimeData())) {
    event->ignore();
    return;
  }
  const QPoint at = event->position().toPoint();
  // Over the documents (not the row) the tab joins at the end.
  const int index = DropIndexAt(at);
  const TTabDrag drag = CurrentTabDrag();
  event->setDropAction(Qt::MoveAction);
  event->accept();
  FForm.PageControl1DragDrop(drag.Source, drag.Page, index);
}

}  // namespace wexo::app
