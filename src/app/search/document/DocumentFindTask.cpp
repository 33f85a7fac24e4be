/** @file DocumentFindTask.cpp
 *  Find next on a worker (expressions) or in steps (plain texts), waited for in a local loop. */
#include "app/search/document/DocumentFindTask.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <thread>

#include "app/search/document/MemoDocumentText.h"
#include "app/search/thread/SearchChannel.h"
#include "memo/control/QXCustomMemo.h"
#include "memo/find/QXMemoFind.h"

namespace wexo::search {

namespace {

using TClock = std::chrono::steady_clock;

/** A search is shown once it has run this long. */
constexpr auto kShowAfter = std::chrono::milliseconds(150);
/** What one step of a plain search may take. */
std::atomic<std::int64_t> gPlainStepMicroseconds{kPlainFindStep.count()};

[[nodiscard]] TClock::duration plainStep() noexcept { return std::chrono::microseconds(gPlainStepMicroseconds.load()); }

std::atomic<int> gRunning{0};

/** The wait of one search: Escape stops it, the window's close waits for it, the progress is
 *  shown after a while and taken away at the end. */
class TFindWait final : public QObject {
public:
  TFindWait(const TFindWaitHooks& hooks, std::function<void()> stop) : FHooks(hooks), FStop(std::move(stop)) {
    ++gRunning;
    FStarted = TClock::now();
    qApp->installEventFilter(this);
  }
  ~TFindWait() override {
    qApp->removeEventFilter(this);
    --gRunning;
    if (FShown && FHooks.Ended) FHooks.Ended();
  }
  TFindWait(const TFindWait&) = delete;
  TFindWait& operator=(const TFindWait&) = delete;

  void Progress(double fraction) {
    if (!FHooks.Progress) return;
    const TClock::time_point now = TClock::now();
    if (now - FStarted < kShowAfter) return;
    const int percent = fraction < 0 ? -1 : static_cast<int>(std::clamp(fraction, 0.0, 1.0) * 100);
    if (FShown && percent == FPercent) return;
    FShown = true;
    FPercent = percent;
    FHooks.Progress(fraction);
  }
  [[nodiscard]] bool Stopped() const noexcept { return FStopped; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
      Stop();
      return true;
    }
    if (event->type() == QEvent::Close && FHooks.Window != nullptr && watched == FHooks.Window) {
      // The window cannot go while a call of it waits here: the search stops first.
      Stop();
      event->ignore();
      return true;
    }
    return false;
  }

private:
  void Stop() {
    if (FStopped) return;
    FStopped = true;
    if (FStop) FStop();
  }

  TFindWaitHooks FHooks;
  std::function<void()> FStop;
  TClock::time_point FStarted;
  bool FShown = false;
  bool FStopped = false;
  int FPercent = -2;
};

/** The editor's text as the worker reads it: every question is a step on the main thread, where
 *  the editor is asked afresh; a step finds it gone, or changed since the search began, and the
 *  reading is abandoned. */
class TProxyText final : public TDocumentText {
public:
  TProxyText(TQXCustomMemo& memo, TSearchChannel& channel, std::function<void(std::size_t, std::size_t)> onRead)
      : FMemo(&memo), FChannel(channel), FOnRead(std::move(onRead)) {
    const TMemoDocumentText text(memo);
    FSize = text.Size();
    FRows = text.Rows();
    FStamp = text.Stamp();
  }

  [[nodiscard]] std::size_t Size() const override { return FSize; }
  [[nodiscard]] int Rows() const override { return FRows; }
  [[nodiscard]] std::uint64_t Stamp() const override { return FStamp; }
  [[nodiscard]] bool Abandoned() const override { return FAbandoned.load(); }

  [[nodiscard]] std::size_t RowStart(int row) const override {
    std::size_t start = FSize;
    Ask([&](const TMemoDocumentText& text) { start = text.RowStart(row); });
    return start;
  }
  [[nodiscard]] int RowAt(std::size_t offset) const override {
    int row = 0;
    Ask([&](const TMemoDocumentText& text) { row = text.RowAt(offset); });
    return row;
  }
  void Read(std::size_t from, std::size_t to, std::u16string& out) const override {
    // The worker waits while the step writes into its string.
    Ask([&](const TMemoDocumentText& text) {
      text.Read(from, to, out);
      if (FOnRead) FOnRead(std::min(to, FSize), FSize);
    });
  }

private:
  void Ask(const std::function<void(const TMemoDocumentText&)>& question) const {
    if (FAbandoned.load()) return;
    const TStepResult result = FChannel.Call(TStepKind::Normal, [&] {
      if (FMemo == nullptr || FMemo->Closing()) {
        FAbandoned.store(true);
        return;
      }
      const TMemoDocumentText text(*FMemo);
      if (text.Size() != FSize || text.Rows() != FRows || text.Stamp() != FStamp) {
        FAbandoned.store(true);
        return;
      }
      question(text);
    });
    if (result != TStepResult::Done) FAbandoned.store(true);
  }

  QPointer<TQXCustomMemo> FMemo;
  TSearchChannel& FChannel;
  std::function<void(std::size_t, std::size_t)> FOnRead;
  std::size_t FSize = 0;
  int FRows = 0;
  std::uint64_t FStamp = 0;
  mutable std::atomic<bool> FAbandoned{false};
};

}  // namespace

bool FindTaskRunning() noexcept { return gRunning.load() > 0; }

void SetPlainFindStep(std::chrono::microseconds step) noexcept { gPlainStepMicroseconds.store(step.count()); }

TDocumentFindStatus RunRegexFindTask(TQXCustomMemo& memo, const std::function<TDocumentFindStatus(const TDocumentText&)>& find,
                                     const TFindWaitHooks& hooks) {
  QObject context;
  const std::shared_ptr<TSearchChannel> channel = TSearchChannel::Create(&context);
  QEventLoop loop;
  TFindWait wait(hooks, [channel] { channel->Cancel(); });
  std::size_t lowest = std::numeric_limits<std::size_t>::max();
  std::size_t highest = 0;
  const auto onRead = [&](std::size_t to, std::size_t size) {
    // How far the reading has spread over the text: forward it grows, backward it grows upward.
    lowest = std::min(lowest, to);
    highest = std::max(highest, to);
    wait.Progress(static_cast<double>(highest - lowest) / static_cast<double>(std::max<std::size_t>(size, 1)));
  };
  TProxyText text(memo, *channel, onRead);
  TDocumentFindStatus status = TDocumentFindStatus::Failed;
  bool ended = false;
  std::thread worker([&] {
    try {
      status = find(text);
    } catch (...) {
      status = TDocumentFindStatus::Failed;
    }
    channel->Finish([&] {
      ended = true;
      loop.quit();
    });
  });
  while (!ended) loop.exec();
  worker.join();
  if (status == TDocumentFindStatus::Abandoned || wait.Stopped()) return TDocumentFindStatus::Abandoned;
  return status;
}

TPlainFindResult RunPlainFindTask(TQXCustomMemo& memo, const std::u16string& text, TQXFindOptions options, int sx, int sy,
                                  int ex, int ey, const TFindWaitHooks& hooks) {
  TQXMemoFind& find = memo.Find();
  TQXMemoFind::TFindRun run;
  // What Escape puts back.
  const int caretX = memo.CurX();
  const int caretY = memo.CurY();
  int selSX = 0, selSY = 0, selEX = 0, selEY = 0;
  memo.GetSelection(selSX, selSY, selEX, selEY);
  if (find.BeginFind(run, text, options, sx, sy, ex, ey) != TQXMemoFind::TFindStatus::Pending) return TPlainFindResult::NotFound;
  TQXMemoFind::TFindBudget budget;
  budget.RowChunk = std::size_t{1} << 20;
  const QPointer<TQXCustomMemo> alive(&memo);
  budget.Deadline = TClock::now() + plainStep();
  TQXMemoFind::TFindStatus status = find.ContinueFind(run, budget);
  if (status != TQXMemoFind::TFindStatus::Pending) {
    return status == TQXMemoFind::TFindStatus::Found ? TPlainFindResult::Found : TPlainFindResult::NotFound;
  }
  // Longer: a step at a time between the window's events.
  QEventLoop loop;
  bool stopped = false;
  TFindWait wait(hooks, [&] {
    stopped = true;
    loop.quit();
  });
  const int rows = std::max(memo.Lines().Count(), 1);
  QTimer timer;
  timer.setInterval(0);
  QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
    if (alive == nullptr || alive->Closing()) {
      stopped = true;
      loop.quit();
      return;
    }
    budget.Deadline = TClock::now() + plainStep();
    status = find.ContinueFind(run, budget);
    if (status != TQXMemoFind::TFindStatus::Pending) {
      loop.quit();
      return;
    }
    const bool down = !options.Has(TQXFindOption::frUpward);
    wait.Progress(down ? static_cast<double>(run.Row) / rows : 1.0 - static_cast<double>(run.Row) / rows);
  });
  timer.start();
  loop.exec();
  timer.stop();
  if (!stopped) return status == TQXMemoFind::TFindStatus::Found ? TPlainFindResult::Found : TPlainFindResult::NotFound;
  run.Active = false;
  if (alive != nullptr && !alive->Closing()) {
    alive->SetTextCursor(caretX, caretY, false);
    if (selSX != selEX || selSY != selEY) alive->SetSelection2(selSX, selSY, selEX, selEY, false, false);
  }
  return TPlainFindResult::Stopped;
}

}  // namespace wexo::search
