/** @file DesktopOpener.h
 *  Handing an address to the desktop (the browser, the mail program): the one place that does,
 *  behind a small interface that tests replace with a recorder. */
#pragma once

#include <QUrl>

namespace wexo::platform::qt {

class TDesktopOpener {
public:
  TDesktopOpener() = default;
  TDesktopOpener(const TDesktopOpener&) = delete;
  TDesktopOpener& operator=(const TDesktopOpener&) = delete;
  virtual ~TDesktopOpener() = default;
  /** Asks the desktop to open the address; false when it could not. */
  virtual bool Open(const QUrl& url) = 0;
};

/** The opener in use: the desktop's own unless one was set. */
[[nodiscard]] TDesktopOpener& DesktopOpener();
/** Puts `opener` in place (not owned; null: the desktop's own again). */
void SetDesktopOpener(TDesktopOpener* opener) noexcept;

}  // namespace wexo::platform::qt
