// Several carets on a large document: 10,000 carets spread over a generated document of 1 M
// lines, the editor shown offscreen at 1400 × 900 in 10 pt DejaVu Sans Mono.
//   BM_TypeAtCarets    a typed character lands at every caret, then the view paints (repaint)
//   BM_UndoAtCarets    the one undo step of that edit, then the view paints
//   BM_PasteAtCarets   a two-line paste at every caret, then the view paints
//   BM_UndoPasteAtCarets  the one undo step of that paste, then the view paints
//   BM_EnterAtCarets   Enter at every caret, then the view paints
//   BM_UndoEnterAtCarets  the one undo step of that Enter, then the view paints
// The target is 50 ms for typing and for its undo. Counters: carets and rows.
#include <QApplication>
#include <QFont>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "BenchSupport.h"
#include "memo/control/QXMemo.h"

using namespace wexo;

namespace {

constexpr int kLines = 1000000;
constexpr int kCarets = 10000;

std::u16string CaretsDocument() {
  std::u16string text;
  text.reserve(static_cast<std::size_t>(kLines) * 40);
  for (int i = 0; i < kLines; ++i) {
    if (i > 0) text += u"\r\n";
    const std::string n = std::to_string(i);
    text += u"    value_";
    text.append(n.begin(), n.end());
    text += u" = compute(a, b) + 42;";
  }
  return text;
}

std::unique_ptr<TQXMemo> CaretsEditor() {
  bench::Application();
  static const std::u16string document = CaretsDocument();
  auto memo = std::make_unique<TQXMemo>();
  QFont font(QStringLiteral("DejaVu Sans Mono"));
  font.setPointSize(10);
  memo->SetFont(font);
  memo->FontChanged();
  memo->resize(1400, 900);
  memo->show();
  memo->SetAllowMultiEditMode(true);
  memo->SetKeepTrailing(true);
  memo->SetText(document);
  memo->InternalUndoList().Clear();
  // One caret every 100 rows, the first ones in view.
  for (int i = 0; i < kCarets; ++i) {
    const int row = i * (kLines / kCarets) + (i % 7);
    memo->AddMultiCursorPos(6, row, 6, row, 6, row);
  }
  memo->SetMultiEditMode(true);
  memo->SetTopLine(0);
  memo->viewport()->repaint();
  return memo;
}

void Paint(TQXMemo& memo) { memo.viewport()->repaint(); }

void BM_TypeAtCarets(benchmark::State& state) {
  auto memo = CaretsEditor();
  for (auto _ : state) {
    memo->MultiEditInsertChar(u'x');
    Paint(*memo);
    state.PauseTiming();
    memo->Undo();
    Paint(*memo);
    state.ResumeTiming();
  }
  state.counters["carets"] = static_cast<double>(memo->MultiCursorList().size());
  state.counters["rows"] = memo->Lines().Count();
}
BENCHMARK(BM_TypeAtCarets)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_UndoAtCarets(benchmark::State& state) {
  auto memo = CaretsEditor();
  for (auto _ : state) {
    state.PauseTiming();
    memo->MultiEditInsertChar(u'x');
    Paint(*memo);
    state.ResumeTiming();
    memo->Undo();
    Paint(*memo);
  }
  state.counters["carets"] = static_cast<double>(memo->MultiCursorList().size());
  state.counters["rows"] = memo->Lines().Count();
}
BENCHMARK(BM_UndoAtCarets)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_PasteAtCarets(benchmark::State& state) {
  auto memo = CaretsEditor();
  for (auto _ : state) {
    memo->MultiEditPaste(u"first\r\nsecond ");
    Paint(*memo);
    state.PauseTiming();
    memo->Undo();
    Paint(*memo);
    state.ResumeTiming();
  }
  state.counters["carets"] = static_cast<double>(memo->MultiCursorList().size());
  state.counters["rows"] = memo->Lines().Count();
}
BENCHMARK(BM_PasteAtCarets)->Unit(benchmark::kMillisecond)->Iterations(10);

/** Times the edit or its undo; the other half runs untimed. */
template <bool kUndo, typename Edit>
void EditAndUndo(benchmark::State& state, Edit edit) {
  auto memo = CaretsEditor();
  for (auto _ : state) {
    if (kUndo) state.PauseTiming();
    edit(*memo);
    Paint(*memo);
    if (kUndo) state.ResumeTiming();
    else state.PauseTiming();
    memo->Undo();
    Paint(*memo);
    if (!kUndo) state.ResumeTiming();
  }
  state.counters["carets"] = static_cast<double>(memo->MultiCursorList().size());
  state.counters["rows"] = memo->Lines().Count();
}

void BM_UndoPasteAtCarets(benchmark::State& state) {
  EditAndUndo<true>(state, [](TQXMemo& m) { m.MultiEditPaste(u"first\r\nsecond "); });
}
BENCHMARK(BM_UndoPasteAtCarets)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_EnterAtCarets(benchmark::State& state) {
  EditAndUndo<false>(state, [](TQXMemo& m) { m.MultiEditEnterPress(); });
}
BENCHMARK(BM_EnterAtCarets)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_UndoEnterAtCarets(benchmark::State& state) {
  EditAndUndo<true>(state, [](TQXMemo& m) { m.MultiEditEnterPress(); });
}
BENCHMARK(BM_UndoEnterAtCarets)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
