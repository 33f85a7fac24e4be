/** @file memo_annotation_bench.cpp
 *  The annotation bar over large documents: the 200 MB standard input and the 1 M-line
 *  C++-like document (code_like_1m.cpp), each in an editor with a 900-pixel-high bar and marks
 *  spread over the rows (a changed row in 500, a saved row in 2,000, a bookmark in 5,000, a
 *  search hit in 777). Figures: rebuilding the row marks (the worker's refresh after a change),
 *  one paint of the whole bar from them (every repaint), and a repaint through the panel as the
 *  window system asks for it. */
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QVBoxLayout>

#include <memory>
#include <string>

#include "BenchSupport.h"
#include "memo/control/QXMemo.h"
#include "text/linestore/QXMemoStrings.h"

namespace wexo {
namespace {

struct AnnotatedEditor {
  std::unique_ptr<QWidget> Sheet;
  TQXMemo* Memo = nullptr;
};

/** The document at `path` in an editor on a 1420 × 900 sheet with a 20-pixel bar; the sheet is
 *  empty when the input is missing. */
AnnotatedEditor Load(const std::string& path) {
  AnnotatedEditor e;
  if (path.empty()) return e;
  bench::Application();
  e.Sheet = std::make_unique<QWidget>();
  auto* layout = new QVBoxLayout(e.Sheet.get());
  layout->setContentsMargins(0, 0, 0, 0);
  e.Memo = new TQXMemo(e.Sheet.get());
  layout->addWidget(e.Memo);
  bench::UseStandardScreen(*e.Memo);
  e.Memo->Lines().LoadFromFile(path);
  e.Memo->ClearUndoList();
  TQXMemoStrings& store = e.Memo->Lines();
  for (int r = 0; r < store.Count(); ++r) {
    if (r % 500 == 0) store.GetMutableLineAttribute(r)->SetChanged(true);
    if (r % 2000 == 1) store.GetMutableLineAttribute(r)->SetChangeSaved(true);
    if (r % 5000 == 2) store.GetMutableLineAttribute(r)->SetLinemark(true);
    if (r % 777 == 3) store.GetMutableLineAttribute(r)->FindId = 1;
  }
  e.Memo->SetSelection(0, store.Count() / 3, 0, store.Count() / 2);
  e.Sheet->resize(1420, 900);
  e.Sheet->show();
  e.Memo->CreateAnnotationPanel(e.Sheet.get(), 20);
  layout->activate();
  QCoreApplication::processEvents();
  return e;
}

AnnotatedEditor& Standard() {
  static AnnotatedEditor e = Load(bench::StandardInput());
  return e;
}

AnnotatedEditor& CodeLike() {
  static AnnotatedEditor e = Load(bench::InputPath("code_like_1m.cpp"));
  return e;
}

void Report(benchmark::State& state, const AnnotatedEditor& e) {
  state.counters["rows"] = static_cast<double>(e.Memo->Lines().Count());
  state.counters["bar_height"] = static_cast<double>(e.Memo->AnnotationPanel()->height());
}

void Rebuild(benchmark::State& state, AnnotatedEditor& e) {
  if (e.Memo == nullptr) {
    state.SkipWithError(bench::kNoInput);
    return;
  }
  TQXAnnotationBar& bar = e.Memo->AnnotationBar();
  const TAnnotationGeometry geometry = bar.Geometry();
  for (auto _ : state) {
    bar.RebuildMarks(geometry);
    benchmark::DoNotOptimize(bar.Cache().PixelRows());
  }
  Report(state, e);
}

void PaintFromCache(benchmark::State& state, AnnotatedEditor& e) {
  if (e.Memo == nullptr) {
    state.SkipWithError(bench::kNoInput);
    return;
  }
  TQXAnnotationBar& bar = e.Memo->AnnotationBar();
  bar.RebuildMarks(bar.Geometry());
  QWidget* panel = e.Memo->AnnotationPanel();
  QImage image(panel->size(), QImage::Format_RGB32);
  for (auto _ : state) {
    QPainter painter(&image);
    bar.Paint(painter, image.rect(), image.width(), e.Memo->AnnotationState());
  }
  Report(state, e);
}

void PanelRepaint(benchmark::State& state, AnnotatedEditor& e) {
  if (e.Memo == nullptr) {
    state.SkipWithError(bench::kNoInput);
    return;
  }
  QWidget* panel = e.Memo->AnnotationPanel();
  const auto before = e.Memo->AnnotationBar().Rebuilds();
  for (auto _ : state) benchmark::DoNotOptimize(panel->grab());
  // Repaints of unchanged marks must not walk the document again.
  state.counters["rebuilds"] = static_cast<double>(e.Memo->AnnotationBar().Rebuilds() - before);
  Report(state, e);
}

void BM_AnnotationRebuild_200MB(benchmark::State& state) { Rebuild(state, Standard()); }
void BM_AnnotationPaint_200MB(benchmark::State& state) { PaintFromCache(state, Standard()); }
void BM_AnnotationPanelRepaint_200MB(benchmark::State& state) { PanelRepaint(state, Standard()); }
void BM_AnnotationRebuild_Code1M(benchmark::State& state) { Rebuild(state, CodeLike()); }
void BM_AnnotationPaint_Code1M(benchmark::State& state) { PaintFromCache(state, CodeLike()); }
void BM_AnnotationPanelRepaint_Code1M(benchmark::State& state) { PanelRepaint(state, CodeLike()); }

BENCHMARK(BM_AnnotationRebuild_200MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnnotationPaint_200MB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AnnotationPanelRepaint_200MB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AnnotationRebuild_Code1M)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnnotationPaint_Code1M)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AnnotationPanelRepaint_Code1M)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace wexo
