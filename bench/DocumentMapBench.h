/** @file DocumentMapBench.h
 *  The document map's paint as the benchmarks time it: every map row drawn (the map's kept
 *  picture dropped first), at a random top row of the view moved there untimed. */
#pragma once

#include <QImage>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

#include "BenchSupport.h"
#include "memo/control/QXMemo.h"
#include "memo/docmap/QXDocumentMap.h"

namespace wexo::bench {

/** Shows `memo`'s map; null (the benchmark skipped) when it did not come. */
template <class Drain>
TQXDocumentMap* ShowDocumentMap(benchmark::State& state, TQXMemo& memo, Drain& drain) {
  memo.SetShowDocumentMap(true);
  drain();
  TQXDocumentMap* map = memo.DocumentMap();
  if (map == nullptr || map->width() <= 0 || map->height() <= 0) {
    state.SkipWithError("no document map shown");
    return nullptr;
  }
  return map;
}

/** Shows `memo`'s map and times one paint of it an iteration; `drain` serves the events. Reports
 *  p50/p99/max, the map's size and row height, and the most rows one paint drew plain. */
template <class Drain>
void TimeDocumentMapPaints(benchmark::State& state, TQXMemo& memo, Drain&& drain) {
  TQXDocumentMap* map = ShowDocumentMap(state, memo, drain);
  if (map == nullptr) return;
  QImage image(map->size(), QImage::Format_RGB32);
  std::mt19937 rng(66);
  const int rows = memo.Lines().Count();
  Latencies latencies(static_cast<std::size_t>(state.max_iterations));
  int plainMost = 0;
  for (auto _ : state) {
    state.PauseTiming();
    memo.SetTopLine(static_cast<int>(rng() % static_cast<unsigned>(rows)));
    drain();
    state.ResumeTiming();
    latencies.Time([&] {
      map->DropPicture();
      map->render(&image);
    });
    plainMost = std::max(plainMost, map->PlainRows());
  }
  latencies.Report(state);
  state.counters["rows"] = rows;
  state.counters["map_w"] = map->width();
  state.counters["map_h"] = map->height();
  state.counters["map_row_h"] = map->LineHeight();
  state.counters["plain_rows_max"] = plainMost;
  state.counters["dpi"] = memo.CurrentDPI();
  state.counters["map_width_setting"] = memo.DocumentMapWidth();
}

/** Shows `memo`'s map and scrolls the view by `step` rows an iteration from the middle of the
 *  document, timing the map's paint that follows (moved, or drawn anew when the map's top moved
 *  too far); `drain` serves the events untimed. Reports p50/p99/max and the paints that moved. */
template <class Drain>
void TimeDocumentMapScrolls(benchmark::State& state, TQXMemo& memo, int step, Drain&& drain) {
  TQXDocumentMap* map = ShowDocumentMap(state, memo, drain);
  if (map == nullptr) return;
  QImage image(map->size(), QImage::Format_RGB32);
  int top = memo.Lines().Count() / 2;
  memo.SetTopLine(top);
  drain();
  Latencies latencies(static_cast<std::size_t>(state.max_iterations));
  const int shiftsBefore = map->ShiftCount();
  for (auto _ : state) {
    state.PauseTiming();
    top += step;
    memo.SetTopLine(top);
    state.ResumeTiming();
    latencies.Time([&] { map->render(&image); });
    state.PauseTiming();
    drain();
    state.ResumeTiming();
  }
  latencies.Report(state);
  state.counters["moved_paints"] = map->ShiftCount() - shiftsBefore;
  state.counters["map_row_h"] = map->LineHeight();
}

}  // namespace wexo::bench
