/** @file Caret.cpp */
#include "platform/qt/Caret.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QPainter>
#include <QStyleHints>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace wexo::platform::qt {

TCaret::TCaret(QWidget* owner) : QObject(owner), FOwner(owner) {
  const int flash = QGuiApplication::styleHints()->cursorFlashTime();
  FBlinkInterval = flash > 0 ? flash / 2 : 0;
  connect(&FTimer, &QTimer::timeout, this, &TCaret::Toggle);
}

TCaret::~TCaret() = default;

namespace {

QRect ToLogical(const platform::TRect& r, qreal ratio) {
  const int left = static_cast<int>(std::floor(r.Left / ratio));
  const int top = static_cast<int>(std::floor(r.Top / ratio));
  const int right = static_cast<int>(std::ceil(r.Right / ratio));
  const int bottom = static_cast<int>(std::ceil(r.Bottom / ratio));
  return {left, top, std::max(1, right - left), std::max(1, bottom - top)};
}

/** Widest stretch of one row a move repaints as one rectangle (logical pixels). */
constexpr int kJointRepaintWidth = 64;

}  // namespace

QRect TCaret::LogicalRect() const {
  const qreal ratio = FOwner ? std::max<qreal>(1.0, FOwner->devicePixelRatioF()) : 1.0;
  return ToLogical(FRect, ratio);
}

void TCaret::RepaintArea() const {
  if (FOwner && FExists) FOwner->update(LogicalRect());
}

void TCaret::TellInputMethod() const {
  if (FOwner && FOwner->hasFocus() && QGuiApplication::inputMethod() != nullptr)
    QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle);
}

void TCaret::RestartBlink() {
  FBlinkOn = true;
  if (!IsShown() || FBlinkInterval <= 0) {
    FTimer.stop();
  } else if (FTimer.isActive() && FTimer.interval() == FBlinkInterval) {
    // A running timer is not restarted (a key moves the caret every time): its next tick keeps
    // the caret drawn instead, so the caret stays on for at least a whole phase.
    FKeepNextTick = true;
  } else {
    FKeepNextTick = false;
    FTimer.start(FBlinkInterval);
  }
}

void TCaret::Create(int width, int height) {
  RepaintArea();
  FRect = {FRect.Left, FRect.Top, FRect.Left + std::max(1, width), FRect.Top + std::max(1, height)};
  FExists = true;
  FHideCount = 1;
  RestartBlink();
}

void TCaret::Destroy() {
  RepaintArea();
  FExists = false;
  FHideCount = 0;
  FTimer.stop();
}

void TCaret::SetPos(int x, int y, bool rowRepainted) {
  if (x == FRect.Left && y == FRect.Top) return;
  if (!IsShown()) {
    // Nothing drawn to move: Show repaints, restarts the blink and tells the input method. The
    // editor moves its caret hidden on every key, so this saves a key two repaints and a timer.
    FRect.Offset(x - FRect.Left, y - FRect.Top);
    return;
  }
  const platform::TRect before = FRect;
  FRect.Offset(x - FRect.Left, y - FRect.Top);
  RestartBlink();
  // Along a row the owner repaints, nothing is asked for: not even the pixel ratio is needed.
  if (FOwner && !(rowRepainted && before.Top == FRect.Top)) {
    const qreal ratio = std::max<qreal>(1.0, FOwner->devicePixelRatioF());
    const QRect from = ToLogical(before, ratio);
    const QRect to = ToLogical(FRect, ratio);
    const QRect both = from.united(to);
    const bool sameRow = from.top() == to.top() && from.height() == to.height();
    // A step along its row (every typed character) repaints both places as one rectangle: each
    // repaint request costs the window a region update. A row the owner repaints whole needs none.
    if (sameRow && rowRepainted) {
      // The owner's repaint of the row covers both places.
    } else if (sameRow && both.width() <= kJointRepaintWidth) {
      FOwner->update(both);
    } else {
      FOwner->update(from);
      FOwner->update(to);
    }
  }
  TellInputMethod();
}

void TCaret::Show() {
  if (!FExists || FHideCount == 0) return;
  if (--FHideCount == 0) {
    RestartBlink();
    RepaintArea();
    TellInputMethod();
  }
}

void TCaret::Hide() {
  if (!FExists) return;
  // The timer runs on: a caret hidden for a move and shown again at once costs no timer; a
  // tick that finds it hidden stops the timer.
  if (FHideCount++ == 0) RepaintArea();
}

void TCaret::SetBlinkInterval(int milliseconds) {
  FBlinkInterval = std::max(0, milliseconds);
  RestartBlink();
}

void TCaret::Toggle() {
  if (!IsShown()) {
    FTimer.stop();
    return;
  }
  if (FKeepNextTick) {
    FKeepNextTick = false;
    return;
  }
  FBlinkOn = !FBlinkOn;
  RepaintArea();
}

void TCaret::Paint(QPainter& painter) const {
  if (!IsDrawn()) return;
  painter.save();
  painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  painter.fillRect(LogicalRect(), Qt::white);
  painter.restore();
}

QVariant TCaret::InputMethodQuery(Qt::InputMethodQuery query) const {
  switch (query) {
    case Qt::ImCursorRectangle: return FExists ? QVariant(LogicalRect()) : QVariant(QRect());
    case Qt::ImEnabled: return true;
    default: return {};
  }
}

}  // namespace wexo::platform::qt
