/** @file Input.cpp */
#include "platform/qt/Input.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>

namespace wexo::platform::qt {

// Reads mouse and keyboard state from Qt and brings windows forward, falling back to an alert when
// activation has not taken effect.
bool isPrimaryMouseButtonDown() { return (QGuiApplication::mouseButtons() & Qt::LeftButton) != 0; }

bool isControlKeyDown() { return (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0; }

void bringWindowToFront(QWidget* window) {
  if (window == nullptr) return;
  // Clears only the minimised flag, so a maximised window comes back maximised.
  if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
  window->show();
  window->raise();
  window->activateWindow();
  if (!window->isActiveWindow()) QApplication::alert(window);
}

}  // namespace wexo::platform::qt
