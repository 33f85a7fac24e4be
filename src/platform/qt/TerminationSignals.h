/** @file TerminationSignals.h
 *  A request to end the program from outside (SIGTERM, as the session's end sends it, or SIGHUP
 *  when the terminal goes) turned into a Qt signal on the main thread, so that the program can
 *  keep the user's unsaved work before it ends. */
#pragma once

#include <QObject>

class QSocketNotifier;

namespace wexo::platform::qt {

class TerminationSignals : public QObject {
  Q_OBJECT

public:
  /** Catches SIGTERM and SIGHUP while the object lives (one object at a time). */
  explicit TerminationSignals(QObject* parent = nullptr);
  ~TerminationSignals() override;

signals:
  /** One of the signals arrived; `signalNumber` says which. */
  void requested(int signalNumber);

private:
  void readPipe();
  QSocketNotifier* FNotifier = nullptr;
};

}  // namespace wexo::platform::qt
