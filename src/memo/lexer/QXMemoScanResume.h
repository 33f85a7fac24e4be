/** @file QXMemoScanResume.h
 *  Places inside long rows where the window's scanner may start instead of at the row's first
 *  character, and where a scan of an edited row may stop. A key into a row of thousands of
 *  characters rescans the row to learn whether the state it hands on changed; from the row's
 *  start that costs the whole row per key. While a long row is scanned the scanner notes, every
 *  kSpacing characters, its whole working state at the top of its loop.
 *
 *  The next scan of the same row from the same state starts at the last point whose text (up
 *  to kLookAhead characters past it, and as far as any search for a closing mark went before
 *  it) did not change. Past the edit, where the text left of a position is again the old text
 *  for kLookBehind characters and holds a character no backward look walks over, a state equal
 *  to the old one there means the rest of the row scans as before: the scan stops and takes
 *  the old end. Private to src/memo/lexer; one per scanner, so one thread. */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "memo/lexer/QXMemoScanContext.h"
#include "memo/lexer/QXMemoScanner.h"
#include "text/linestore/QXLexerState.h"

namespace wexo {

class TQXCustomMemoStyles;

namespace lexer_detail {

/** The scanner's working state at the top of its loop. */
struct TScanPoint {
  int Pos = 1;
  /** The farthest position a search read before the point. */
  int Reach = 0;
  TStyle Style;
  const TQXCustomMemoStyles* D = nullptr;
  TScanCarry Carry;

  [[nodiscard]] static TScanPoint Take(const TScanContext& c);
  void Restore(TScanContext& c) const;
  /** Everything but the place and the reach is the same. */
  [[nodiscard]] bool SameState(const TScanPoint& o) const;
};

/** What a row's points were taken under. */
struct TScanKey {
  TStyle Start;
  const TQXCustomMemoStyles* D = nullptr;
  std::uint64_t Generation = 0;
  bool NextWrap = false;
  bool CaseSensitiveTags = false;
  bool AllowSyntaxInStrings = false;
  int ASPXLanguage = 0;
  bool operator==(const TScanKey&) const = default;
};

class TScanResume {
public:
  static constexpr int kSpacing = 128;
  static constexpr int kLookAhead = 256;
  static constexpr int kLookBehind = 256;
  /** Shorter rows are scanned whole: points would save nothing. */
  static constexpr int kMinRowLength = 1024;
  /** Longer rows keep no points (their copy would cost more memory than it saves time). */
  static constexpr int kMaxRowLength = 65536;
  /** Rows whose points are kept, the least recently scanned going first. */
  static constexpr std::size_t kMaxRows = 64;

  /** Whether a scan of this kind may use points: a whole row of the window's side, with no
   *  sink, of a definition without user blocks, here-documents or markup. */
  [[nodiscard]] static bool Applies(const TScanContext& c, const TLineScanOptions& Options, bool whole);

  /** Starts a scan of row text from the state in c: returns the point to resume at (nullptr:
   *  from the start). */
  const TScanPoint* Begin(int line, std::u16string_view text, const TScanKey& key);
  /** At the top of the loop at a new position: takes a point when one is due; true when the
   *  state there is the old one and the rest of the row is the old text (c then holds the old
   *  state at the loop's end). */
  bool AtLoopTop(TScanContext& c);
  /** The loop ended (not by convergence): c holds the state at its end. */
  void End(const TScanContext& c);

  /** Whether points are kept for row line with this text (a scan of it would start inside). */
  [[nodiscard]] bool Keeps(int line, std::u16string_view text) const noexcept;

  void SetEnabled(bool Value) noexcept {
    FEnabled = Value;
    if (!Value) FRows.clear();
  }
  [[nodiscard]] bool Enabled() const noexcept { return FEnabled; }
  void Clear() noexcept { FRows.clear(); }
  [[nodiscard]] std::size_t PointCount() const noexcept;

private:
  struct TRow {
    int Line = -1;
    std::u16string Text;
    TScanKey Key;
    std::vector<TScanPoint> Points;  // ascending Pos
    TScanPoint Exit;                 // the state at the loop's end
    bool HasExit = false;
    std::uint64_t Used = 0;
  };
  /** Whether a backward look from at or after p stays inside the kLookBehind characters left
   *  of p (a character there is no blank, escape, word character, "#" or "("). */
  [[nodiscard]] static bool StopsLookBack(std::u16string_view text, int p, char16_t escape) noexcept;

  std::vector<TRow> FRows;
  std::uint64_t FClock = 0;
  bool FEnabled = true;
  // The scan under way.
  TRow* FRow = nullptr;
  std::vector<TScanPoint> FOld;   // the row's old points from the first that may converge
  std::size_t FNextOld = 0;
  int FDelta = 0;                 // new position minus old position in the common tail
  int FNextWanted = 0;
  TScanPoint FOldExit;
  bool FOldExitValid = false;
};

}  // namespace lexer_detail
}  // namespace wexo
