// Completion's speed, from the request or the key to the end of the popup's paint (the editor
// shown offscreen at 1400 × 900 in 10 pt DejaVu Sans Mono):
//   BM_PopupPainted200MB/0   word completion in the 200 MB standard document, its word index
//                            built: Ctrl+Space after the first letter of a word at a random place
//   BM_PopupPainted200MB/1   the same right after a letter was typed (the index one edit behind:
//                            the rows near the caret are read again)
//   BM_PopupPainted200MB/2   before the worker built the index (the rows near the caret only)
//   BM_WordIndexBuild200MB   the worker's build of the index (seconds of its thread, not the window's)
//   BM_Refilter100k          a generated document of 100,000 different words all beginning with
//                            "a": the list open on "a", each key ("b", then Backspace) refilters
//                            and repaints the list of 100,000 or about 4,000 entries
//   BM_TypingInOpenList200MB letters and Backspace typed into an open word list of the 200 MB
//                            document: key to painted list (the stalls of the window while typing)
// Each reports p50_us, p99_us and max_us; the popup's also how many requests showed no list (missed).
#include <QApplication>
#include <QEvent>
#include <QTest>

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <string>

#include <unistd.h>

#include "memo/completion/QXAutoForm.h"
#include "memo/completion/QXMemoCompletion.h"
#include "memo/control/QXMemo.h"
#include "memo/worker/BkThread.h"
#include "text/linestore/QXMemoStrings.h"
#include "BenchSupport.h"

using namespace wexo;
using namespace wexo::bench;

namespace {

using Clock = std::chrono::steady_clock;

/** Notes the paints of one widget (the popup's list). */
class PaintSeen : public QObject {
public:
  explicit PaintSeen(QWidget* watched) : FWatched(watched) { watched->installEventFilter(this); }
  ~PaintSeen() override { FWatched->removeEventFilter(this); }
  bool Seen = false;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == FWatched && event->type() == QEvent::Paint) Seen = true;
    return false;
  }

private:
  QWidget* FWatched;
};

/** Runs the events until the watched widget was painted (the paint ends within the same call);
 *  false after two seconds. */
bool UntilPainted(PaintSeen& seen) {
  const auto until = Clock::now() + std::chrono::seconds(2);
  while (!seen.Seen) {
    if (Clock::now() > until) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
  return true;
}

void Drain() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

std::unique_ptr<TQXMemo> OpenEditor(const std::string& path) {
  Application();
  auto memo = std::make_unique<TQXMemo>();
  UseStandardScreen(*memo);
  memo->SetProcessShortcuts(true);
  memo->SetAutoCompletionActive(true);
  memo->SetWordCompleteActive(true);
  memo->show();
  Drain();
  memo->SuspendThread(true);
  memo->SetLetRefresh(false);
  memo->SetHasLoaded(false);
  memo->Lines().SetCodePage(65001);
  {
    const TQXCustomMemo::HaltScope halt(*memo);
    memo->Lines().LoadFromFile(path, true, nullptr);
  }
  memo->Loaded();
  memo->SetHasLoaded(true);
  memo->SetLetRefresh(true);
  memo->ClearUndoList();
  QApplication::setActiveWindow(memo.get());
  memo->setFocus();
  Drain();
  return memo;
}

bool IndexCurrent(TQXMemo& memo) {
  const auto index = memo.Completion().WordIndex();
  return index && index->Generation() == memo.Completion().DocumentGeneration();
}

/** The 200 MB document; the worker released once the first benchmark asks for it. */
TQXMemo* LargeEditor() {
  static const std::unique_ptr<TQXMemo> memo = [] {
    const std::string path = StandardInput();
    return path.empty() ? nullptr : OpenEditor(path);
  }();
  return memo.get();
}

/** The caret right after the first letter of a word at a random place (row from `rng`). */
void CaretAfterAFirstLetter(TQXMemo& memo, std::mt19937& rng) {
  const int rows = memo.Lines().Count();
  for (;;) {
    const int row = static_cast<int>(rng() % static_cast<unsigned>(rows));
    const std::u16string_view text = memo.Lines().GetLineView(row);
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
      const bool start = (i == 0 || text[i - 1] == u' ') && text[i] >= u'a' && text[i] <= u'z' && text[i + 1] >= u'a';
      if (start) {
        memo.SetTextCursor(static_cast<int>(i) + 1, row, true);
        return;
      }
    }
  }
}

void BM_WordIndexBuild200MB(benchmark::State& state) {
  TQXMemo* memo = LargeEditor();
  if (memo == nullptr) {
    state.SkipWithError(kNoInput);
    return;
  }
  for (auto _ : state) {
    // A request asks for the index; the worker builds it while the window idles.
    memo->SetTextCursor(1, 0, true);
    memo->Completion().HideAutoCompletion();
    memo->SuspendThread(false);
    std::vector<std::u16string> words;
    memo->Completion().DocumentWords(u"a", words);
    const auto start = Clock::now();
    while (!IndexCurrent(*memo)) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    state.counters["words"] = static_cast<double>(memo->Completion().WordIndex()->WordCount());
  }
}
BENCHMARK(BM_WordIndexBuild200MB)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_PopupPainted200MB(benchmark::State& state) {
  TQXMemo* memo = LargeEditor();
  if (memo == nullptr) {
    state.SkipWithError(kNoInput);
    return;
  }
  const int mode = static_cast<int>(state.range(0));
  if (mode == 2) {
    // Without an index: the rows near the caret, and the list says it is not complete.
    memo->SuspendThread(true);
    memo->Completion().SetWordIndex(nullptr);
  } else {
    memo->SuspendThread(false);
    std::vector<std::u16string> words;
    memo->Completion().DocumentWords(u"a", words);
    while (!IndexCurrent(*memo)) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (mode == 1) memo->SuspendThread(true);  // the index stays one edit behind
  }
  PaintSeen seen(memo->Completion().FormAutoCompletion().list()->viewport());
  std::mt19937 rng(7);
  Latencies latencies(static_cast<std::size_t>(state.max_iterations));
  int entries = 0;
  int missed = 0;  // requests that showed no list
  for (auto _ : state) {
    state.PauseTiming();
    memo->Completion().HideAutoCompletion();
    CaretAfterAFirstLetter(*memo, rng);
    if (mode == 1) {
      // A letter typed: the document changed since the index was built.
      QTest::keyClick(memo, Qt::Key_X);
      QTest::keyClick(memo, Qt::Key_Backspace);
    }
    Drain();
    seen.Seen = false;
    state.ResumeTiming();
    latencies.Time([&] {
      QTest::keyClick(memo, Qt::Key_Space, Qt::ControlModifier);
      if (memo->CompletionShowing()) UntilPainted(seen);
    });
    state.PauseTiming();
    entries = static_cast<int>(memo->Completion().Engine().Visible().size());
    if (!memo->CompletionShowing() || !seen.Seen) ++missed;
    state.ResumeTiming();
  }
  memo->Completion().HideAutoCompletion();
  memo->SuspendThread(false);
  latencies.Report(state);
  state.counters["entries"] = entries;
  state.counters["missed"] = missed;
}
BENCHMARK(BM_PopupPainted200MB)->Arg(0)->Arg(1)->Arg(2)->Iterations(200)->Unit(benchmark::kMicrosecond);

void BM_TypingInOpenList200MB(benchmark::State& state) {
  TQXMemo* memo = LargeEditor();
  if (memo == nullptr) {
    state.SkipWithError(kNoInput);
    return;
  }
  memo->SuspendThread(false);
  std::mt19937 rng(11);
  CaretAfterAFirstLetter(*memo, rng);
  PaintSeen seen(memo->Completion().FormAutoCompletion().list()->viewport());
  Latencies latencies(static_cast<std::size_t>(state.max_iterations));
  int keys = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (!memo->CompletionShowing()) {
      CaretAfterAFirstLetter(*memo, rng);
      QTest::keyClick(memo, Qt::Key_Space, Qt::ControlModifier);
      Drain();
    }
    seen.Seen = false;
    // A letter, then Backspace: the list narrows and widens again.
    const bool letter = keys++ % 2 == 0;
    state.ResumeTiming();
    latencies.Time([&] {
      if (letter) QTest::keyClick(memo, Qt::Key_E);
      else QTest::keyClick(memo, Qt::Key_Backspace);
      if (memo->CompletionShowing()) UntilPainted(seen);
    });
  }
  memo->Completion().HideAutoCompletion();
  latencies.Report(state);
}
BENCHMARK(BM_TypingInOpenList200MB)->Iterations(400)->Unit(benchmark::kMicrosecond);

/** 100,000 different words of six letters, all beginning with "a", ten to a row. */
std::string HundredThousandWords() {
  static const std::string path = [] {
    const std::filesystem::path file = std::filesystem::temp_directory_path() / ("wexo-words-" + std::to_string(::getpid()) + ".txt");
    std::mt19937 rng(3);
    std::set<std::string> words;
    while (words.size() < 100'000) {
      std::string w = "a";
      for (int i = 0; i < 5; ++i) w.push_back(static_cast<char>('a' + rng() % 26));
      words.insert(w);
    }
    std::vector<std::string> shuffled(words.begin(), words.end());
    std::shuffle(shuffled.begin(), shuffled.end(), rng);
    std::ofstream out(file, std::ios::binary);
    for (std::size_t i = 0; i < shuffled.size(); ++i) out << shuffled[i] << (i % 10 == 9 ? "\n" : " ");
    out << "\n";
    static const std::filesystem::path removed = file;
    std::atexit([] { std::filesystem::remove(removed); });
    return file.string();
  }();
  return path;
}

void BM_Refilter100k(benchmark::State& state) {
  const std::unique_ptr<TQXMemo> memo = OpenEditor(HundredThousandWords());
  memo->SuspendThread(false);
  memo->SetTextCursor(0, memo->Lines().Count() - 1, true);
  QTest::keyClick(memo.get(), Qt::Key_A);
  QTest::keyClick(memo.get(), Qt::Key_Space, Qt::ControlModifier);
  Drain();
  if (!memo->CompletionShowing()) {
    state.SkipWithError("the list did not open");
    return;
  }
  const int full = static_cast<int>(memo->Completion().Engine().Visible().size());
  PaintSeen seen(memo->Completion().FormAutoCompletion().list()->viewport());
  Latencies latencies(static_cast<std::size_t>(state.max_iterations));
  int keys = 0;
  int narrowed = 0;
  for (auto _ : state) {
    const bool letter = keys++ % 2 == 0;
    seen.Seen = false;
    latencies.Time([&] {
      if (letter) QTest::keyClick(memo.get(), Qt::Key_B);
      else QTest::keyClick(memo.get(), Qt::Key_Backspace);
      UntilPainted(seen);
    });
    state.PauseTiming();
    if (letter) narrowed = static_cast<int>(memo->Completion().Engine().Visible().size());
    state.ResumeTiming();
  }
  latencies.Report(state);
  state.counters["entries"] = full;
  state.counters["entries_after_b"] = narrowed;
}
BENCHMARK(BM_Refilter100k)->Iterations(400)->Unit(benchmark::kMicrosecond);

}  // namespace
