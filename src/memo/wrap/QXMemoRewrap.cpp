/** @file QXMemoRewrap.cpp */
#include "memo/wrap/QXMemoRewrap.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <limits>

#include "memo/control/QXCustomMemo.h"
#include "memo/export/QXMemoExportJob.h"
#include "memo/wrap/QXMemoWrap.h"

namespace wexo {

namespace {

// Below this many columns the engine leaves the rows as they are.
constexpr int kMinColumns = 16;
// Logical lines one engine call re-cuts; the step's clock is read between calls.
constexpr int kChunkLines = 64;
// How long the steps wait while the control may not be re-cut (a load, synchronised editing).
constexpr int kWaitMs = 50;
// Rows of short lines one engine call re-cuts at most.
constexpr int kChunkRows = 1024;

}  // namespace

TQXMemoRewrap::TQXMemoRewrap(TQXCustomMemo& memo)
    : FMemo(memo), FSettleTimer(std::make_unique<QTimer>()), FStepTimer(std::make_unique<QTimer>()) {
  FSettleTimer->setSingleShot(true);
  FSettleTimer->setInterval(kSettleMs);
  QObject::connect(FSettleTimer.get(), &QTimer::timeout, [this] { Settled(); });
  FStepTimer->setSingleShot(true);
  QObject::connect(FStepTimer.get(), &QTimer::timeout, [this] { Step(); });
  FMemo.Wrap().SetProgress([this](int percent) { PassProgress(percent); });
}

TQXMemoRewrap::~TQXMemoRewrap() = default;

TQXMemoRewrap::TWrapKey TQXMemoRewrap::CurrentKey() const {
  const TQXCustomMemo& m = FMemo;
  TWrapKey key;
  // Only what the cut reads in the mode in force: a margin moved without margin wrap, say,
  // is no reason to re-cut a large document.
  key.WrapAtRightMargin = m.FWrapAtRightMargin;
  key.WrapAtColumn = m.FWrapAtColumn;
  if (key.WrapAtRightMargin) key.RightMargin = m.FRightMargin;
  if (key.WrapAtColumn) key.WrapAtColumnValue = m.FWrapAtColumnValue;
  // The visible width always counts: below the least width the engine does not cut at all.
  key.Columns = m.VisiblePosCount();
  if ((key.WrapAtColumn || key.WrapAtRightMargin) && key.Columns >= kMinColumns) key.Columns = kMinColumns;
  key.CellWidth = m.FCellSize.W;
  key.TabSize = m.FTabSize;
  key.AbsoluteMargin = m.FWrapAtAbsoluteMargin;
  key.ComplexBreaks = m.FWrapAtComplexBreakpoints;
  key.IndentWrapped = m.FIndentWrappedLines;
  key.Monospaced = m.FMonospacedFont;
  key.Font = m.PlainTextFont().key();
  return key;
}

bool TQXMemoRewrap::WidthWrapped() const {
  const TQXCustomMemo& m = FMemo;
  // Forced wrap and binary rows have a fixed width; hard wrap made its rows real lines; a split
  // view's second editor shows the rows its master cuts.
  return !m.Closing() && m.FLines && m.FWordWrap && !m.BinaryMode() && !m.FHardWrapAtRightMargin && !m.FSplitSlave;
}

bool TQXMemoRewrap::MustWait() const {
  const TQXCustomMemo& m = FMemo;
  // An export on its own thread reads the rows as they are cut.
  const bool exporting = m.FExport && m.FExport->Job() != nullptr && !m.FExport->Job()->Finished();
  return m.FOpeningFile || m.FInvalidatingWrap || m.FSyncEdit || m.FMultiEditMode || m.FSizeMove || exporting;
}

int TQXMemoRewrap::LineOfRow(int row) const {
  int x = 0;
  FMemo.Lines().GetUnwrappedPos(x, row);
  return row;
}

int TQXMemoRewrap::RowOfLine(int line) const {
  int x = 0;
  FMemo.Lines().GetWrappedPos(x, line);
  return line;
}

int TQXMemoRewrap::LogicalCount() const {
  const int rows = FMemo.Lines().Count();
  return rows == 0 ? 0 : LineOfRow(rows - 1) + 1;
}

bool TQXMemoRewrap::Settling() const { return FSettleTimer->isActive(); }

void TQXMemoRewrap::CheckWidth() {
  if (FMemo.Closing()) return;
  const TWrapKey key = CurrentKey();
  const bool changed = !FSeen || !(key == FSeenKey);
  FSeen = true;
  FSeenKey = key;
  if (!WidthWrapped() || FMemo.Lines().Count() == 0) return;
  if (FKnown && key == FCutKey) {
    // Back at the width the rows have (or the steps work to): nothing waits.
    FSettleTimer->stop();
    return;
  }
  // Each new width starts the quiet time again; a repaint at the same width does not.
  if (changed || !FSettleTimer->isActive()) FSettleTimer->start();
}

void TQXMemoRewrap::Settled() {
  if (!WidthWrapped()) return;
  if (FKnown && CurrentKey() == FCutKey) return;
  // Carets on rows of the old cut would stand on other characters.
  if (FMemo.FMultiEditMode) FMemo.ExitMultiEditMode();
  if (MustWait()) {
    FSettleTimer->start();
    return;
  }
  Start();
}

void TQXMemoRewrap::Start() {
  FSettleTimer->stop();
  if (!WidthWrapped() || FMemo.Lines().Count() == 0) {
    Cancel();
    return;
  }
  if (FMemo.VisiblePosCount() < kMinColumns) return;  // too narrow to cut: the rows stay
  if (FMemo.FMultiEditMode) FMemo.ExitMultiEditMode();
  FCutKey = CurrentKey();
  FKnown = true;
  FLineCount = LogicalCount();
  FTotal = std::max(FLineCount, 1);
  FStale.assign(1, TSpan{0, FLineCount - 1});
  FLong = {};
  FLastPercent = -1;
  FNext = LineOfRow(FMemo.TopLine());
  Step();
}

void TQXMemoRewrap::Finish() {
  const int budget = FStepBudgetMs;
  FStepBudgetMs = std::numeric_limits<int>::max();
  while (Running() && WidthWrapped() && !MustWait()) {
    if (!(CurrentKey() == FCutKey)) {
      Start();
      if (!(CurrentKey() == FCutKey)) break;
      continue;
    }
    FStepTimer->stop();
    const long long before = StaleLines();
    const TLongLine part = FLong;
    Step();
    // Nothing could be cut: no line and no part of a long one.
    if (Running() && StaleLines() == before && FLong.Line == part.Line && FLong.At == part.At) break;
  }
  FStepBudgetMs = budget;
}

long long TQXMemoRewrap::StaleLines() const {
  long long stale = 0;
  for (const TSpan& span : FStale) stale += span.Last - span.First + 1;
  return stale;
}

void TQXMemoRewrap::Cancel() {
  FStepTimer->stop();
  FSettleTimer->stop();
  const bool reported = !FStale.empty();
  FStale.clear();
  FLong = {};
  if (reported && FProgress) FProgress(100);
}

void TQXMemoRewrap::ScheduleStep(int delayMs) { FStepTimer->start(delayMs); }

void TQXMemoRewrap::AllStale() {
  FLong = {};
  FLineCount = LogicalCount();
  FTotal = std::max(FLineCount, 1);
  if (FLineCount > 0) FStale.assign(1, TSpan{0, FLineCount - 1});
  else FStale.clear();
  FNext = std::min(FNext, std::max(FLineCount - 1, 0));
}

void TQXMemoRewrap::MarkFresh(int first, int last) {
  if (FLong.Line >= first && FLong.Line <= last) FLong = {};
  std::vector<TSpan> kept;
  kept.reserve(FStale.size() + 1);
  for (const TSpan& span : FStale) {
    if (span.Last < first || span.First > last) {
      kept.push_back(span);
      continue;
    }
    if (span.First < first) kept.push_back({span.First, first - 1});
    if (span.Last > last) kept.push_back({last + 1, span.Last});
  }
  FStale = std::move(kept);
}

template <typename Cut>
void TQXMemoRewrap::KeepingTop(Cut&& cut) {
  TQXMemoStrings& store = FMemo.Lines();
  int topX = 0;
  int topLine = FMemo.TopLine();
  store.GetUnwrappedPos(topX, topLine);
  cut();
  if (store.Count() == 0) return;
  int x = topX + 1;  // the character after the row's start: never the end of the row above
  int row = topLine;
  store.GetWrappedPos(x, row);
  if (row != FMemo.TopLine()) {
    FMemo.FTopLine = row;
    FMemo.ResetTopLine();
  }
}

void TQXMemoRewrap::CutLines(int first, int last) {
  TQXMemoStrings& store = FMemo.Lines();
  // The stale parts of first .. last, taken before any of them is cut.
  std::vector<TSpan> pieces;
  for (const TSpan& span : FStale) {
    if (span.Last < first || span.First > last) continue;
    pieces.push_back({std::max(span.First, first), std::min(span.Last, last)});
  }
  for (const TSpan& piece : pieces) {
    // The view's top stays on the character it starts with.
    bool emptied = false;
    KeepingTop([&] {
      // Every row of the lines is cut again: the rows after an edge the new cut meets are of the
      // old width.
      const int lastRow = piece.Last + 1 < FLineCount ? RowOfLine(piece.Last + 1) - 1 : store.Count() - 1;
      FMemo.Wrap().InvalidateWrap(RowOfLine(piece.First), lastRow, false, false, false);
      emptied = store.Count() == 0;
      if (emptied) return;
      // A line inside a closed fold stays hidden with every row it has now: a resize opens no fold.
      const int end = piece.Last + 1 < FLineCount ? RowOfLine(piece.Last + 1) : store.Count();
      bool hidden = false;
      for (int row = RowOfLine(piece.First); row < end; ++row) {
        if (!store.IsLineWrapped(row)) hidden = store.GetHiddenLine(row);
        else if (hidden && !store.GetHiddenLine(row)) store.SetHiddenLine(row, true);
      }
    });
    if (emptied) break;
    MarkFresh(piece.First, piece.Last);
  }
}

bool TQXMemoRewrap::IsStale(int line) const {
  return std::any_of(FStale.begin(), FStale.end(), [line](const TSpan& s) { return s.First <= line && line <= s.Last; });
}

bool TQXMemoRewrap::IsLong(int line) const {
  const TQXMemoStrings& store = FMemo.Lines();
  if (line < 0 || line >= FLineCount || store.Count() == 0) return false;
  return store.GetUnwrappedLength(RowOfLine(line)) > FLongLineUnits;
}

int TQXMemoRewrap::RowAt(int line, std::int64_t at) const {
  const TQXMemoStrings& store = FMemo.Lines();
  int x = static_cast<int>(std::clamp<std::int64_t>(at, 0, std::numeric_limits<int>::max()));
  int row = line;
  store.GetWrappedPos(x, row);
  // At an edge the column stands at the end of the row before: the row that begins there.
  if (x > 0 && x >= store.GetLineLength(row) && store.IsLineWrapped(row + 1)) ++row;
  return row;
}

std::int64_t TQXMemoRewrap::OffsetOfRow(int row) const {
  int x = 0;
  FMemo.Lines().GetUnwrappedPos(x, row);
  return x;
}

void TQXMemoRewrap::CutLongPart(int line) {
  TQXMemoStrings& store = FMemo.Lines();
  if (FLong.Line != line) FLong = {line, 0};
  const int row = RowAt(line, FLong.At);
  int next = row + 1;
  KeepingTop([&] { FMemo.Wrap().RecutRowsAhead(row, FPartRows, next); });
  // A line inside a closed fold stays hidden with every row it has now.
  if (store.GetHiddenLine(RowOfLine(line))) {
    for (int k = row; k < next && k < store.Count(); ++k)
      if (!store.GetHiddenLine(k)) store.SetHiddenLine(k, true);
  }
  if (next >= store.Count() || !store.IsLineWrapped(next)) {
    MarkFresh(line, line);
    FNext = line + 1;
  } else {
    FLong = {line, OffsetOfRow(next)};
    FNext = line;
  }
}

void TQXMemoRewrap::CutLongRowsInView(int line, int top, int bottom) {
  const TQXMemoStrings& store = FMemo.Lines();
  const int head = RowOfLine(line);
  const int last = store.GetWrappedLastRow(head);
  int from = std::max(top, head);
  if (from > last) return;
  if (FLong.Line == line) {
    const int cursor = RowAt(line, FLong.At);
    if (cursor > bottom) return;  // the rows in view are cut already
    if (cursor >= from) {
      // The next part begins in view: it is cut now, as the steps would.
      CutLongPart(line);
      return;
    }
  }
  // Rows in the middle of the line: cut from the first one shown (its start begins a row of the
  // new cut); the part that reaches them from the line's head cuts them once more.
  const int rows = std::min(bottom, last) - from + 1 + std::max(FMemo.GetViewMetric(1), 1);
  int next = from + 1;
  KeepingTop([&] { FMemo.Wrap().RecutRowsAhead(from, rows, next); });
}

void TQXMemoRewrap::Step() {
  if (FInStep || FStale.empty()) return;
  if (!WidthWrapped()) {
    Cancel();
    return;
  }
  if (MustWait()) {
    ScheduleStep(kWaitMs);
    return;
  }
  if (FMemo.VisiblePosCount() < kMinColumns) {
    // Too narrow to cut: the rest stays as it is until the width is back.
    FKnown = false;
    Cancel();
    return;
  }
  if (!(CurrentKey() == FCutKey)) {
    // The width moved again: the steps start over once it has settled.
    CheckWidth();
    ScheduleStep(kWaitMs);
    return;
  }
  // Lines came or went without a report: where they did is unknown, so everything is stale.
  if (LogicalCount() != FLineCount) AllStale();
  if (FStale.empty()) {
    Done();
    return;
  }
  FInStep = true;
  try {
    QElapsedTimer clock;
    clock.start();
    // What the window shows first, wherever it has been scrolled to meanwhile: the lines in
    // view, and of a long line the rows in view.
    const TQXMemoStrings& store = FMemo.Lines();
    const auto viewBottom = [this, &store] {
      return std::max(FMemo.TopLine(), std::min(store.Count() - 1, FMemo.TopLine() + std::max(FMemo.GetViewMetric(1), 1)));
    };
    for (int line = LineOfRow(FMemo.TopLine()); !FStale.empty() && line <= LineOfRow(viewBottom());) {
      if (IsLong(line)) {
        if (IsStale(line)) CutLongRowsInView(line, FMemo.TopLine(), viewBottom());
        ++line;
        continue;
      }
      int end = line;
      while (end < LineOfRow(viewBottom()) && !IsLong(end + 1)) ++end;
      CutLines(line, end);
      line = end + 1;
    }
    // Then on from where the steps stand, round to the start.
    while (!FStale.empty() && clock.elapsed() < FStepBudgetMs) {
      auto span = std::find_if(FStale.begin(), FStale.end(), [this](const TSpan& s) { return s.Last >= FNext; });
      if (span == FStale.end()) span = FStale.begin();
      const int first = std::max(span->First, span->Last >= FNext ? FNext : span->First);
      if (IsLong(first)) {
        CutLongPart(first);
        continue;
      }
      int last = std::min(span->Last, first + kChunkLines - 1);
      // Short lines up to a few thousand rows at a time, and never a long one among them.
      const int firstRow = RowOfLine(first);
      for (int line = first + 1; line <= last; ++line) {
        if (IsLong(line) || RowOfLine(line) - firstRow > kChunkRows) {
          last = line - 1;
          break;
        }
      }
      CutLines(first, last);
      FNext = last + 1;
    }
  } catch (...) {
    // Out of memory in the store: the rows stay as they were; the steps stop.
    FStale.clear();
  }
  FInStep = false;
  FMemo.ResizeScrollBars(false, 0);
  FMemo.PlaceCaret(true);
  FMemo.viewport()->update();
  if (FStale.empty()) Done();
  else {
    Report();
    ScheduleStep(0);
  }
}

void TQXMemoRewrap::Done() {
  FStepTimer->stop();
  FStale.clear();
  FMemo.SetUpdateSyntax(true);
  FMemo.SetUpdateFolding(true);
  FMemo.LinesChanged(false, false, true);
  FMemo.viewport()->update();
  if (FProgress) FProgress(100);
  FLastPercent = -1;
}

void TQXMemoRewrap::Report() {
  if (!FProgress) return;
  const long long stale = StaleLines();
  const int percent = static_cast<int>(std::clamp<long long>((FTotal - stale) * 100 / FTotal, 0, 99));
  if (percent == FLastPercent) return;
  FLastPercent = percent;
  FProgress(percent);
}

void TQXMemoRewrap::PassProgress(int percent) {
  if (percent >= 100) {
    // A whole-document pass cut every row as the control stands now.
    FCutKey = CurrentKey();
    FKnown = true;
    FSettleTimer->stop();
    if (!FInStep) FStepTimer->stop();
    FStale.clear();
  }
  if (FProgress) FProgress(percent);
}

void TQXMemoRewrap::RowsRewrapped(int fromRow, int lastRow) {
  if (FStale.empty() || FInStep || !WidthWrapped()) return;
  const int count = LogicalCount();
  const int delta = count - FLineCount;
  const int rows = FMemo.Lines().Count();
  if (rows == 0) {
    FStale.clear();
    return;
  }
  const int a = LineOfRow(std::clamp(fromRow, 0, rows - 1));
  const int b = LineOfRow(std::clamp(std::max(lastRow, fromRow), 0, rows - 1));
  // Old lines a .. oldLast became lines a .. b.
  const int oldLast = b - delta;
  if (oldLast < a - 1) {
    AllStale();  // more lines came than the report covers
    return;
  }
  std::vector<TSpan> moved;
  bool middleStale = false;
  for (const TSpan& span : FStale) {
    if (span.First < a) moved.push_back({span.First, std::min(span.Last, a - 1)});
    if (span.Last > oldLast) moved.push_back({std::max(span.First, oldLast + 1) + delta, span.Last + delta});
    if (span.First <= oldLast && span.Last >= a) middleStale = true;
  }
  // The edit re-cut its lines; should it not have (a nested call), they stay stale.
  if (middleStale && b >= a) moved.push_back({a, b});
  std::sort(moved.begin(), moved.end(), [](const TSpan& l, const TSpan& r) { return l.First < r.First; });
  // Neighbours join again.
  FStale.clear();
  for (const TSpan& span : moved) {
    if (span.Last < span.First) continue;
    if (!FStale.empty() && span.First <= FStale.back().Last + 1) FStale.back().Last = std::max(FStale.back().Last, span.Last);
    else FStale.push_back(span);
  }
  if (FNext > oldLast) FNext += delta;
  else if (FNext > a) FNext = a;
  if (FLong.Line > oldLast) {
    FLong.Line += delta;
  } else if (FLong.Line >= a) {
    // An edit in the long line: the part from the first row it changed on is cut again (the edit
    // cut the rows before at the new width). One that split or joined it starts it over.
    const int row = std::clamp(fromRow, 0, rows - 1);
    if (delta != 0 || LineOfRow(row) != FLong.Line) FLong = {};
    else FLong.At = std::min(FLong.At, OffsetOfRow(row));
  }
  FLineCount = count;
  FTotal = std::max(FTotal + delta, 1);
}

void TQXMemoRewrap::DocumentLoaded() {
  // The rows were cut as the file was read, perhaps partly before the window had its size:
  // the first check after the load compares against nothing and re-wraps when wrapping.
  FKnown = false;
  Cancel();
}

}  // namespace wexo
