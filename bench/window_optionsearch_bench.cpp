// The option search of the options dialog as the user types: each key's change of the search
// text refills the hit list from the index (every option of the nine pages) and draws it. The
// figure is the time from one key's change to the list drawn, for the keys of several search
// texts typed one after another (the budget is 10 ms a key).
//   taskset -c 4,5 build/release/bench/window_optionsearch_bench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>

#include <algorithm>
#include <chrono>
#include <vector>

#include "BenchSupport.h"
#include "BenchWindow.h"
#include "StallProbe.h"
#include "app/options/OptionDialog.h"
#include "app/window/MainForm.h"

using namespace wexo;
using namespace wexo::bench;

namespace {

using OptionSearchClock = std::chrono::steady_clock;

app::TOptionDialog& Dialog() {
  static app::TOptionDialog* dialog = [] {
    UseOwnSettings("wexo-optionsearch-bench");
    auto* form = new app::TMainForm();
    form->resize(1400, 900);
    form->show();
    PumpFor(200);
    app::TOptionDialog& made = form->OptionsDialog();
    made.Prepare(0);
    made.show();
    PumpFor(200);
    return &made;
  }();
  return *dialog;
}

// Every key of a few search texts, from the first letter to the whole text, then emptied: the
// longest and the median key over all passes.
void OptionSearch_PerKey(benchmark::State& state) {
  app::TOptionDialog& dialog = Dialog();
  QLineEdit* box = dialog.FindBox();
  auto* list = dialog.findChild<QListWidget*>(QStringLiteral("ListBoxFind"));
  const std::vector<QString> texts = {QStringLiteral("line numbers"), QStringLiteral("tab"), QStringLiteral("e"),
                                      QStringLiteral("printing"), QStringLiteral("highlight")};
  std::vector<double> keys;
  std::vector<double> fills;  // the list filled, before it is drawn
  std::size_t hits = 0;
  for (auto _ : state) {
    for (const QString& text : texts) {
      for (qsizetype n = 1; n <= text.size(); ++n) {
        const auto start = OptionSearchClock::now();
        box->setText(text.left(n));
        const auto filled = OptionSearchClock::now();
        list->repaint();
        keys.push_back(std::chrono::duration<double, std::milli>(OptionSearchClock::now() - start).count());
        fills.push_back(std::chrono::duration<double, std::milli>(filled - start).count());
        hits += static_cast<std::size_t>(list->count());
      }
      box->clear();
    }
    benchmark::DoNotOptimize(hits);
  }
  std::sort(keys.begin(), keys.end());
  state.counters["keys"] = static_cast<double>(keys.size());  // over all passes
  state.counters["key_max_ms"] = keys.back();
  state.counters["key_median_ms"] = keys[keys.size() / 2];
  std::sort(fills.begin(), fills.end());
  state.counters["fill_max_ms"] = fills.back();
  state.counters["budget_met"] = keys.back() <= 10.0 ? 1 : 0;
}
BENCHMARK(OptionSearch_PerKey)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
