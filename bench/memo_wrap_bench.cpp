// Word wrap of a 100,000,000-character document of paragraphs 200 to 2,000 characters long in
// mixed Latin, Cyrillic and CJK (generated here from a fixed seed): switching word wrap on at an
// 80-column window in a monospaced font, with a progress callback, and off again. Each
// benchmark times one direction; the other runs untimed to get back to the start.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <memory>
#include <random>
#include <string>

#include "memo/control/QXMemo.h"
#include "memo/wrap/QXMemoWrap.h"
#include "BenchSupport.h"

using namespace wexo;
using namespace wexo::bench;

namespace {

constexpr std::size_t kDocumentCharacters = 100'000'000;

/** One paragraph of 200 .. 2,000 characters: words of Latin or Cyrillic letters between spaces
 *  and punctuation, and runs of CJK ideographs without spaces. */
std::u16string WrapBenchParagraph(std::mt19937& random) {
  const std::size_t length = 200 + random() % 1801;
  std::u16string text;
  text.reserve(length + 16);
  while (text.size() < length) {
    switch (random() % 3) {
      case 0:
        for (std::size_t n = 2 + random() % 9; n > 0; --n) text.push_back(static_cast<char16_t>(u'a' + random() % 26));
        break;
      case 1:
        for (std::size_t n = 2 + random() % 9; n > 0; --n) text.push_back(static_cast<char16_t>(0x0430 + random() % 32));
        break;
      default:
        for (std::size_t n = 2 + random() % 11; n > 0; --n) text.push_back(static_cast<char16_t>(0x4E00 + random() % 0x5000));
        break;
    }
    static constexpr char16_t kAfter[] = {u' ', u' ', u' ', u' ', u',', u'.', u';', u'\u3001'};
    text.push_back(kAfter[random() % std::size(kAfter)]);
  }
  text.resize(length);
  return text;
}

/** The editor with the document loaded unwrapped, 80 columns wide. */
std::unique_ptr<TQXMemo> WrapBenchEditor() {
  Application();
  auto memo = std::make_unique<TQXMemo>();
  UseStandardScreen(*memo);
  TQXMemoStrings& store = memo->Lines();
  store.Clear();
  std::mt19937 random(20261216);
  std::size_t total = 0;
  while (total < kDocumentCharacters) {
    const std::u16string paragraph = WrapBenchParagraph(random);
    store.DoAdd(paragraph);
    total += paragraph.size();
  }
  memo->ClearUndoList();
  memo->SetTextCursor(0, store.Count() / 2, true);
  // The width at which the window shows 80 columns and the wrap margin sits after column 80.
  int width = 300;
  memo->show();
  memo->resize(width, 900);
  QApplication::processEvents();
  while (memo->VisiblePosCount() < 81 && width < 4000) {
    memo->resize(width += 2, 900);
    QApplication::processEvents();
  }
  memo->LinesChanged(true, false, false);
  return memo;
}

void WrapOn(benchmark::State& state) {
  const std::unique_ptr<TQXMemo> memo = WrapBenchEditor();
  int lastPercent = -1;
  memo->Wrap().SetProgress([&lastPercent](int percent) { lastPercent = percent; });
  const int lines = memo->Lines().Count();
  for (auto _ : state) {
    memo->SetWordWrap(true);
    state.PauseTiming();
    state.counters["rows"] = memo->Lines().Count();
    memo->SetWordWrap(false);
    state.ResumeTiming();
  }
  state.counters["lines"] = lines;
  state.counters["visible"] = memo->VisiblePosCount();
  state.counters["progress"] = lastPercent;
}
BENCHMARK(WrapOn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void WrapOff(benchmark::State& state) {
  const std::unique_ptr<TQXMemo> memo = WrapBenchEditor();
  for (auto _ : state) {
    state.PauseTiming();
    memo->SetWordWrap(true);
    state.ResumeTiming();
    memo->SetWordWrap(false);
  }
  state.counters["lines"] = memo->Lines().Count();
}
BENCHMARK(WrapOff)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
