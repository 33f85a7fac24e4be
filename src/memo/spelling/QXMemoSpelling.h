/** @file QXMemoSpelling.h
 *  The editor's spelling marks: rows cut into words that the host judges through OnSpellCheck,
 *  the misspelt ranges kept in each row's attribute (SpellList) and drawn as a zigzag line, the
 *  word at the caret and its replacement, and the re-checks after the dictionary changed.
 *
 *  Threads: the row check runs on the window thread and on the editor's worker (its passes scan
 *  rows with spelling on); each side keeps its own cache of answers, emptied when the dictionary
 *  changes. A row's SpellList is written and read under the line store's lock; the host's
 *  dictionary keeps its own operations apart. */
#pragma once

#include <QImage>
#include <QPolygon>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "memo/spelling/SpellCache.h"
#include "memo/spelling/SpellSweep.h"
#include "memo/spelling/SpellWords.h"
#include "platform/Geometry.h"
#include "text/linestore/QXTextAttribute.h"

namespace wexo {

class TQXCustomMemo;
namespace platform::qt {
class TCanvas;
}

/** A stretch of a row to check: 1-based column and length, as the line scanner reports them. */
struct TSpellRange {
  int Column = 1;
  int Length = 0;
};

class TQXMemoSpelling {
public:
  explicit TQXMemoSpelling(TQXCustomMemo& memo);
  TQXMemoSpelling(const TQXMemoSpelling&) = delete;
  TQXMemoSpelling& operator=(const TQXMemoSpelling&) = delete;
  ~TQXMemoSpelling();

  /** The host's answer through OnAllowSpellCheck; false without a handler or while closing. */
  [[nodiscard]] bool AllowSpellCheck() const;
  /** Appends the misspelt words of `len` characters of row LineNo from 1-based column lx to
   *  `list`; with spelling not allowed the list is cleared. Either thread (bWorker: the worker's). */
  void SpellCheck(int LineNo, int lx, int len, TSpellList& list, bool bWorker);
  /** The marks of row text `row` from the stretches the line scanner found (all of it when
   *  `wholeRow`). Either thread. */
  [[nodiscard]] TSpellList CheckRow(std::u16string_view row, const std::vector<TSpellRange>& ranges, bool wholeRow,
                                    bool bWorker);
  /** Whether the host finds the word misspelt, through the side's cache. */
  [[nodiscard]] bool Misspelt(std::u16string_view word, bool bWorker);

  /** Stores `list` as row `row`'s marks (window thread), under the store's lock. */
  void PublishRow(int row, TSpellList list);
  /** Checks row `row` again on the window thread (its stored state and the window's scanner)
   *  and stores its marks; false when it could not be checked. */
  bool RecheckRowNow(int row);

  /** Every row is checked again: the cached answers are dropped, the rows on screen checked at
   *  once, every other row's marks dropped and the row left to the worker. */
  void UpdateSpellCheck();
  /** A new document, or one that lost its syntax: without a syntax no line-state pass checks its
   *  rows, so every row waits for the worker. */
  void DocumentLoaded();
  /** After a word was added to the dictionary, which can only take marks away: the marks on screen
   *  are judged again at once, the rows with marks elsewhere are left to the worker. With the
   *  word known only the marks that hold it (ignoring case) are asked again. */
  void RecheckMarks(std::u16string_view word = {});

  /** The word around column cx of row cy (by the caret's separators), optionally selected. */
  std::u16string SpellWordAt(int cx, int cy, bool bSelect);
  std::u16string SpellWordAtCursor(bool bSelect);
  /** Replaces the word at the caret by W as one undo step. */
  void SpellReplaceWordAtCursor(std::u16string_view W);
  /** The caret one word right (dx > 0) or left (dx < 0), by the caret's word rules. */
  void MoveToSpellWord(int dx, int dY);

  /** Draws the marks of row `line` in the band across the text area. */
  void DrawSpellErrors(platform::qt::TCanvas& Canvas, int line, const platform::TRect& Band);
  /** The points of one mark's zigzag from x1 to x2 (x1 < x2) on base line y: one per pixel,
   *  y, y - 1, y, y + 1 repeating. */
  [[nodiscard]] static std::vector<platform::TPoint> Zigzag(int x1, int x2, int y);
  /** Appends the points Zigzag gives to `points`. */
  static void AppendZigzag(QPolygon& points, int x1, int x2, int y);

  /** What the worker's pass over every row is to do (every row since the last UpdateSpellCheck
   *  or load, the marked rows after RecheckMarks); the worker takes the request once. */
  [[nodiscard]] TSpellSweep TakeSweepRequest() noexcept {
    return static_cast<TSpellSweep>(FSweepRequested.exchange(0, std::memory_order_acq_rel));
  }
  [[nodiscard]] TSpellSweep PendingSweep() const noexcept {
    return static_cast<TSpellSweep>(FSweepRequested.load(std::memory_order_acquire));
  }
  /** The worker's account of its pass over every row: a slice took `cpuNs` of its thread's time;
   *  `finished`: the pass is done. */
  void SweepSliceDone(std::uint64_t cpuNs, bool finished) noexcept {
    FSweepCpuNs.fetch_add(cpuNs, std::memory_order_relaxed);
    if (finished) FSweepsDone.fetch_add(1, std::memory_order_release);
  }
  /** Passes over every row finished, and the worker's time in them, since the editor's start. */
  [[nodiscard]] std::uint64_t SweepsDone() const noexcept { return FSweepsDone.load(std::memory_order_acquire); }
  [[nodiscard]] std::uint64_t SweepCpuNs() const noexcept { return FSweepCpuNs.load(std::memory_order_relaxed); }
  /** The marks of row text `text` whose words are still misspelt; with `added` only the marks
   *  that may hold one of its words are asked, the others kept. Either thread. */
  [[nodiscard]] TSpellList KeptMarks(std::u16string_view text, const TSpellList& marks, bool bWorker,
                                     const TSpellAddedWords* added = nullptr);
  /** The words added since the worker last took them, for its pass over the marked rows. */
  [[nodiscard]] TSpellAddedWords TakeAddedWords();
  /** Answers the host may have changed: the caches start afresh. */
  void DropCachedAnswers() noexcept { FGeneration.fetch_add(1, std::memory_order_acq_rel); }

  /** How long the window's thread checks rows on screen at a time (read on the window's thread
   *  only; tests that check what is marked at once lift it, as a loaded machine may need). */
  static inline std::chrono::milliseconds WindowCheckBudget{4};

private:
  struct TSeparators {
    std::u16string UserDelimiters;
    TSpellSeparators Rows;
    TSpellSeparators WordAt;
  };
  [[nodiscard]] std::shared_ptr<const TSeparators> Separators(bool bWorker);
  /** The rows on screen, first and last (hidden rows included; the caller skips them). */
  void VisibleRows(int& first, int& last) const;
  /** Checks the rows on screen within WindowCheckBudget; the rest are flagged for the worker. */
  void CheckVisibleRowsNow();
  TQXCustomMemo& M;
  std::atomic<std::uint64_t> FGeneration{1};
  void RequestSweep(TSpellSweep kind);
  std::atomic<int> FSweepRequested{0};
  std::mutex FAddedLock;
  TSpellAddedWords FAdded;  // guarded by FAddedLock
  std::atomic<std::uint64_t> FSweepsDone{0}, FSweepCpuNs{0};
  TSpellWordCache FMainCache;
  TSpellWordCache FWorkerCache;  // the worker's thread only
  std::mutex FSeparatorsLock;
  std::shared_ptr<const TSeparators> FSeparators;  // guarded by FSeparatorsLock
  std::vector<TSpellWord> FWords;  // the window thread's scratch list
  QPolygon FZigzagPoints;          // the paint's scratch points
  // The one-pixel zigzag in the marks' colour, three pixels high, copied under each mark.
  QImage FZigzagStrip;
  QRgb FZigzagColor = 0;
  std::vector<TSpellWord> FWorkerWords;
};

}  // namespace wexo
