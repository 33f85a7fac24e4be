/** @file QXMemoRewrap.h
 *  Re-wrapping after the text width changed (window size, font, zoom, right margin, gutter).
 *
 *  The rows of a wrapped document hold the cut of the width they were made at. When that width
 *  changes, the control waits until the changes settle (a window being dragged larger sends
 *  many), then re-cuts the logical lines in view at once, so that the window answers at once
 *  even on a very large document, and the rest of the document in short steps on the window's
 *  thread. Between steps the window serves input: scrolling, typing and another resize.
 *
 *  Soundness rests on one record: the logical lines not yet re-cut (stale). Every step keeps the
 *  top of the view on the character it showed and the caret and selection on theirs. An edit
 *  re-cuts the lines it touched itself and tells this class which rows those are
 *  (RowsRewrapped), so the stale record moves with the lines below it; a change of the line
 *  count that came without that report makes every line stale again. Re-cutting a line that was
 *  not stale changes nothing, so the record only ever errs towards more work.
 *
 *  A very long logical line (a file of one line) is cut in parts: the rows in view at once,
 *  the rest from the line's head on, a part a step, the record keeping where the next part
 *  begins. */
#pragma once

#include <QFont>
#include <QString>

#include <cstdint>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QTimer;

namespace wexo {

class TQXCustomMemo;

class TQXMemoRewrap {
public:
  /** Share of the document cut at the current width, 0 .. 100; 100 ends a pass. */
  using TProgress = std::function<void(int percent)>;

  /** Quiet time after the last width change before the re-wrap starts. */
  static constexpr int kSettleMs = 150;
  /** Time one step may take before the window gets its turn again. */
  static constexpr int kStepBudgetMs = 12;

  explicit TQXMemoRewrap(TQXCustomMemo& memo);
  ~TQXMemoRewrap();
  TQXMemoRewrap(const TQXMemoRewrap&) = delete;
  TQXMemoRewrap& operator=(const TQXMemoRewrap&) = delete;

  /** Compares what the rows' cut depends on with what it was cut at; when it differs and the
   *  document is wrapped, the re-wrap starts once the changes have settled. Cheap: called on
   *  every resize and after every paint. */
  void CheckWidth();
  /** Re-wraps now: the lines in view at once, the rest in steps. */
  void Start();
  /** Runs every outstanding step now. */
  void Finish();
  /** Drops the outstanding steps (the rows keep the cut they have). */
  void Cancel();
  /** Steps are outstanding. */
  [[nodiscard]] bool Running() const noexcept { return !FStale.empty(); }
  /** A width change waits to settle. */
  [[nodiscard]] bool Settling() const;

  /** An edit re-cut the logical lines of rows fromRow .. lastRow (rows after the edit). */
  void RowsRewrapped(int fromRow, int lastRow);
  /** A new document: its rows were cut as it was read. */
  void DocumentLoaded();

  /** Where the share done goes (the window's status line); the whole-document passes of the
   *  wrap engine report through it too (this class is the engine's progress receiver: whoever
   *  gives the engine another one leaves this class unaware of those passes). */
  void SetProgress(TProgress Value) { FProgress = std::move(Value); }
  /** The time a step may take (0: a step cuts the lines in view only). */
  void SetStepBudget(int ms) noexcept { FStepBudgetMs = ms; }
  /** Lines longer than this many units are cut in parts of about `partRows` rows. */
  static constexpr std::int64_t kLongLineUnits = 64 * 1024;
  static constexpr int kPartRows = 1024;
  void SetLongLines(std::int64_t units, int partRows) noexcept {
    FLongLineUnits = units;
    FPartRows = partRows;
  }

private:
  /** Everything the cut of a row depends on besides its text. */
  struct TWrapKey {
    int Columns = 0;
    int CellWidth = 0;
    int RightMargin = 0;
    int WrapAtColumnValue = 0;
    int TabSize = 0;
    bool WrapAtRightMargin = false;
    bool WrapAtColumn = false;
    bool AbsoluteMargin = false;
    bool ComplexBreaks = false;
    bool IndentWrapped = false;
    bool Monospaced = false;
    QString Font;
    bool operator==(const TWrapKey&) const = default;
  };
  /** Logical lines first .. last, both included. */
  struct TSpan {
    int First;
    int Last;
  };
  /** The long line being cut in parts, and where in it (units from its start) the next part
   *  begins: the rows before are cut at the current width. */
  struct TLongLine {
    int Line = -1;
    std::int64_t At = 0;
  };

  [[nodiscard]] TWrapKey CurrentKey() const;
  /** The document is soft-wrapped at a width that may change. */
  [[nodiscard]] bool WidthWrapped() const;
  /** The control may not be re-cut now; the steps wait. */
  [[nodiscard]] bool MustWait() const;
  [[nodiscard]] int LogicalCount() const;
  [[nodiscard]] int LineOfRow(int row) const;
  [[nodiscard]] int RowOfLine(int line) const;
  [[nodiscard]] long long StaleLines() const;

  void Settled();
  void Step();
  /** A line too long to be cut in one step. */
  [[nodiscard]] bool IsLong(int line) const;
  /** The row that begins `at` units into logical line `line`. */
  [[nodiscard]] int RowAt(int line, std::int64_t at) const;
  /** Units of row's logical line before the row. */
  [[nodiscard]] std::int64_t OffsetOfRow(int row) const;
  /** Cuts the next part of long line `line`; marks it fresh when its end is reached. */
  void CutLongPart(int line);
  /** Cuts the rows of long line `line` that show from row `top` to row `bottom`. */
  void CutLongRowsInView(int line, int top, int bottom);
  /** Runs `cut`, keeping the view's top on the character it starts with. */
  template <typename Cut>
  void KeepingTop(Cut&& cut);
  [[nodiscard]] bool IsStale(int line) const;
  /** Re-cuts the stale lines of first .. last, keeping the view's top where it is. */
  void CutLines(int first, int last);
  void MarkFresh(int first, int last);
  void AllStale();
  void Done();
  void Report();
  /** The engine's whole-document pass reports its share. */
  void PassProgress(int percent);
  void ScheduleStep(int delayMs);

  TQXCustomMemo& FMemo;
  std::unique_ptr<QTimer> FSettleTimer;
  std::unique_ptr<QTimer> FStepTimer;
  TProgress FProgress;
  /** The key the rows are known to be cut at; unknown until a pass, a load or a re-wrap. */
  bool FKnown = false;
  TWrapKey FCutKey;
  /** The key the last check saw. */
  bool FSeen = false;
  TWrapKey FSeenKey;
  /** Stale logical lines, sorted and apart. */
  std::vector<TSpan> FStale;
  /** The line count the record was made for. */
  int FLineCount = 0;
  /** Where the steps go on: the first line after the last one cut. */
  int FNext = 0;
  TLongLine FLong;
  int FTotal = 0;
  bool FInStep = false;
  int FLastPercent = -1;
  int FStepBudgetMs = kStepBudgetMs;
  std::int64_t FLongLineUnits = kLongLineUnits;
  int FPartRows = kPartRows;
};

}  // namespace wexo
