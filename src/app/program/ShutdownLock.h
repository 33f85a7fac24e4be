/** @file ShutdownLock.h
 *  logind's notice of a shut-down or reboot: a delay lock taken at start holds the shut-down back
 *  (a few seconds at most) while the program keeps the unsaved documents for the next start; the
 *  lock is then let go. Where there is no system bus or no logind, nothing is taken and the end of
 *  the session still comes as SIGTERM. */
#pragma once

#include <QObject>

namespace wexo::app {

class TShutdownLock : public QObject {
  Q_OBJECT

public:
  explicit TShutdownLock(QObject* parent = nullptr);
  ~TShutdownLock() override;
  TShutdownLock(const TShutdownLock&) = delete;
  TShutdownLock& operator=(const TShutdownLock&) = delete;

  /** Asks logind for the delay lock and listens for its notice; false when there is none to ask. */
  bool Take();
  /** Lets the shut-down go on. */
  void Release();
  [[nodiscard]] bool Held() const noexcept { return FDescriptor >= 0; }

public slots:
  /** logind's PrepareForShutdown: with `start` the documents are kept (ShutdownAhead) and the lock
   *  let go; without it (the shut-down was called off) the lock is taken again. */
  void PrepareForShutdown(bool start);

signals:
  void ShutdownAhead();

private:
  int FDescriptor = -1;
  bool FListening = false;
};

}  // namespace wexo::app
