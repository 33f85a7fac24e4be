/** @file WindowPlacement.cpp */
#include "app/window/WindowPlacement.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdint>

namespace wexo::app {
namespace {

// The part of a window that must lie on a monitor: enough to see the menu and grab the window.
constexpr int kVisibleMargin = 100;

bool horizontallyOn(int left, const QRect& screen) {
  return left >= screen.left() && left <= screen.right() - kVisibleMargin;
}

bool verticallyOn(int top, const QRect& screen) {
  return top >= screen.top() && top <= screen.bottom() - kVisibleMargin;
}

std::int64_t overlap(const QRect& a, const QRect& b) {
  const QRect common = a.intersected(b);
  return common.isEmpty() ? 0 : static_cast<std::int64_t>(common.width()) * common.height();
}

}  // namespace

QRect PlaceOnScreens(const QRect& stored, const QList<QRect>& screens, int primary) {
  int left = stored.left();
  int top = stored.top();
  int width = std::max(stored.width(), kMinWindowWidth);
  int height = std::max(stored.height(), kMinWindowHeight);
  if (screens.isEmpty()) return {left, top, width, height};

  // The monitor it lies on; else the one showing most of it; else the primary one.
  qsizetype target = -1;
  for (qsizetype i = 0; i < screens.size() && target < 0; ++i) {
    if (horizontallyOn(left, screens[i]) && verticallyOn(top, screens[i])) target = i;
  }
  if (target < 0) {
    const QRect window(left, top, width, height);
    std::int64_t best = 0;
    for (qsizetype i = 0; i < screens.size(); ++i) {
      const std::int64_t shown = overlap(window, screens[i]);
      if (shown > best) {
        best = shown;
        target = i;
      }
    }
  }
  if (target < 0) target = primary >= 0 && primary < screens.size() ? primary : 0;
  const QRect& screen = screens[target];

  if (!horizontallyOn(left, screen)) left = screen.left();
  if (!verticallyOn(top, screen)) top = screen.top();
  width = std::clamp(width, kMinWindowWidth, std::max(kMinWindowWidth, screen.width()));
  height = std::clamp(height, kMinWindowHeight, std::max(kMinWindowHeight, screen.height()));
  return {left, top, width, height};
}

void KeepTitleBarOnScreen(QWidget& window) {
  auto* watch = new QTimer(&window);
  watch->setInterval(50);
  QPointer<QWidget> target(&window);
  int looks = 0;
  QObject::connect(watch, &QTimer::timeout, watch, [watch, target, looks]() mutable {
    const bool last = ++looks >= 60;
    if (last) watch->deleteLater();
    if (target == nullptr || !target->isVisible() || target->windowHandle() == nullptr) return;
    if (target->isMaximized() || target->isFullScreen() || target->isMinimized()) {
      watch->stop();
      watch->deleteLater();
      return;
    }
    // The window's own answer: the widget keeps an older one until its next move.
    const int titleHeight = target->windowHandle()->frameMargins().top();
    if (titleHeight <= 0) return;  // not framed yet, or never (no window manager)
    watch->stop();
    watch->deleteLater();
    const QScreen* screen = target->screen();
    if (screen == nullptr) return;
    const QRect client = target->geometry();
    const int workTop = screen->availableGeometry().top();
    if (client.top() - titleHeight < workTop) target->setGeometry(client.translated(0, workTop - (client.top() - titleHeight)));
  });
  watch->start();
}

}  // namespace wexo::app
