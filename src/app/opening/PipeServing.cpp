/** @file PipeServing.cpp */
#include "app/opening/PipeServing.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProgressDialog>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "app/window/MainForm.h"

namespace wexo::app {

// Reads a pipe on a second thread while the calling thread stays responsive, and later opens the
// bytes in a window. The reader writes the result and then raises done; the calling thread reads
// the result only after the join, and meanwhile asks keepGoing about the byte count, turning false
// into the stop flag. The cancel variant builds on this with a dialog that appears after half a
// second. Handed-over bytes wait on a timer until the form is free.
TPipeBytes ReadPipeServing(const std::string& path, std::size_t cap, const std::function<bool(std::int64_t)>& keepGoing) {
  std::atomic<bool> stop{false};
  std::atomic<bool> done{false};
  std::atomic<std::int64_t> position{0};
  TPipeBytes result;
  std::thread reader([&] {
    result = ReadPipe(path, cap, stop, &position);
    done.store(true, std::memory_order_release);
  });
  const auto check = [&] {
    if (!stop && keepGoing && !keepGoing(position.load())) stop = true;
  };
  if (QCoreApplication::instance() == nullptr) {
    // A start without an application object has no events to serve.
    while (!done.load(std::memory_order_acquire)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      check();
    }
  } else {
    QEventLoop wait;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &wait, [&] {
      if (done.load(std::memory_order_acquire)) {
        wait.quit();
        return;
      }
      check();
    });
    tick.start(10);
    // The loop can also end before done is set, for instance when the application quits, so the
    // code after it must not assume a finished read.
    if (!done.load(std::memory_order_acquire)) wait.exec();
  }
  // Raised before the join so that a reader still waiting for bytes leaves at its next look at the
  // flag; without it the join could last as long as the pipe stays open.
  stop = true;
  reader.join();
  return result;
}

TPipeBytes ReadPipeWithCancel(const QString& path) {
  QElapsedTimer clock;
  clock.start();
  std::unique_ptr<QProgressDialog> dialog;
  return ReadPipeServing(QFile::encodeName(path).toStdString(), kPipeReadCap, [&](std::int64_t read) {
    // The dialog needs the widgets' application object; without one Ctrl+C stops the start.
    if (!dialog && clock.elapsed() >= 500 && qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
      // The range 0 to 0 shows a busy bar, since a pipe has no known length to measure progress
      // against.
      dialog = std::make_unique<QProgressDialog>(QStringLiteral("Reading %1 for the running Wexo").arg(path),
                                                 QStringLiteral("Cancel"), 0, 0);
      dialog->setWindowTitle(QStringLiteral("Wexo"));
      dialog->setMinimumDuration(0);
      dialog->show();
    }
    if (dialog) {
      dialog->setLabelText(QStringLiteral("Reading %1 for the running Wexo: %2 KB").arg(path).arg(read / 1024));
      if (dialog->wasCanceled()) return false;
    }
    return true;
  });
}

void OpenHandedPipeLater(TMainForm& form, const QString& name, std::string bytes) {
  // The string sits behind a shared pointer because the lambda's own captures are const: a string
  // captured directly would be copied, not moved, when opened.
  auto held = std::make_shared<std::string>(std::move(bytes));
  // The form owns the timer, so a form closed while waiting takes the pending opening with it.
  auto* timer = new QTimer(&form);
  QObject::connect(timer, &QTimer::timeout, &form, [timer, window = &form, name, held] {
    if (window->Loading() || window->FIsCreatingNewDocument) {
      timer->setInterval(200);  // again once the document being built is done
      return;
    }
    // Stopped before opening: if OpenPipeBytes served events, another timeout would hand over the
    // already moved string.
    timer->stop();
    timer->deleteLater();
    window->OpenPipeBytes(name, std::move(*held));
  });
  timer->start(0);
}

}  // namespace wexo::app
