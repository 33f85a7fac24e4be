/** @file DesktopOpener.cpp
 *  The desktop's opener through QDesktopServices. */
#include "platform/qt/DesktopOpener.h"

#include <QDesktopServices>

#include <atomic>

namespace wexo::platform::qt {

namespace {

// Hands addresses to the desktop through one replaceable object: an atomic pointer names the
// opener in use, and null selects a function-local static. The pointer is borrowed, so a
// replacement must stay alive until it is unset.
class TDesktopServicesOpener final : public TDesktopOpener {
public:
  bool Open(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};

std::atomic<TDesktopOpener*> gOpener{nullptr};

}  // namespace

TDesktopOpener& DesktopOpener() {
  static TDesktopServicesOpener desktop;
  TDesktopOpener* set = gOpener.load();
  return set != nullptr ? *set : desktop;
}

void SetDesktopOpener(TDesktopOpener* opener) noexcept { gOpener.store(opener); }

}  // namespace wexo::platform::qt
