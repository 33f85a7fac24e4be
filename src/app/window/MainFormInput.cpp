/** @file MainFormInput.cpp
 *  Input the window sees beside its controls: the external-change check runs while the window is
 *  active and stops when it is not, and a resize of the window defers the editors' re-wrapping
 *  until the size stays put (the platforms tell no start and end of an interactive resize). */
#include <QEvent>
#include <QTabWidget>
#include <QTimer>

#include "app/window/MainForm.h"
#include "memo/control/QXMemo.h"

namespace wexo::app {

namespace {

/** How long the size must stay put before the editors re-wrap. */
constexpr int kSizeSettledMs = 150;

class TWindowInputFilter : public QObject {
public:
  explicit TWindowInputFilter(TMainForm& form) : QObject(&form), FForm(form) {
    setObjectName(QStringLiteral("wexoWindowInput"));  // the window removes it first when it goes
    FSettled.setSingleShot(true);
    FSettled.setInterval(kSizeSettledMs);
    connect(&FSettled, &QTimer::timeout, this, [this] { ExitSizeMove(); });
  }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != &FForm) return false;
    switch (event->type()) {
      case QEvent::WindowActivate:
        if (!FForm.FClosingApplication && FForm.TimerExternal != nullptr) {
          FForm.TimerExternal->setInterval(400);
          FForm.TimerExternal->start();
        }
        break;
      case QEvent::WindowDeactivate:
        if (!FForm.FClosingApplication && FForm.TimerExternal != nullptr) FForm.TimerExternal->stop();
        break;
      case QEvent::Resize:
        if (FForm.isVisible() && !FForm.FClosingApplication) EnterSizeMove();
        break;
      default:
        break;
    }
    return false;
  }

private:
  template <typename F>
  void forEachEditor(const F& f) {
    for (int index = 0; index < FForm.GetPageCount(); ++index) {
      if (TQXMemo* memo = FForm.GetMemoControl(index); memo != nullptr && memo->isEnabled()) f(*memo);
    }
  }
  void EnterSizeMove() {
    if (!FSettled.isActive()) forEachEditor([](TQXMemo& memo) { memo.EnterSizeMove(); });
    FSettled.start();
  }
  void ExitSizeMove() {
    if (FForm.FClosingApplication) return;
    forEachEditor([](TQXMemo& memo) { memo.ExitSizeMove(); });
  }

  TMainForm& FForm;
  QTimer FSettled;
};

}  // namespace

void TMainForm::CreateWindowInput() { installEventFilter(new TWindowInputFilter(*this)); }

}  // namespace wexo::app
