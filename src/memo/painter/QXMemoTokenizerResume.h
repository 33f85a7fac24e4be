/** @file QXMemoTokenizerResume.h
 *  Places inside long rows where the tokenizer may start instead of at the row's first
 *  character. Painting a window of a row tokenizes everything left of the window first; a row of
 *  thousands (or millions) of characters scrolled to the right, or typed into far from its start,
 *  would cost that whole run again for every paint. While a row is painted the tokenizer notes,
 *  every Spacing() characters, the whole state it carries at the top of its loop; a later paint
 *  of the same row text, handed the same state, starts at the last of those points left of the
 *  window.
 *
 *  A point holds only while the text up to it (and kLookAhead characters past it, what a rule
 *  may have read beyond a token's end, and as far as any search for a closing mark went before
 *  it) is the same. No copy of the row is kept: the row is cut into chunks of Spacing()
 *  characters and a hash of each is kept; a paint whose text differs (its length or the hash of
 *  all of it) compares the chunks and drops the points the first changed chunk reaches. A slash that divides only because no closing slash follows on
 *  the row depends on the whole row. Owned by the editor; main thread only. */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/linestore/QXLexerState.h"

namespace wexo {

class TQXCustomMemoStyles;

/** The tokenizer's and the painter's state at the top of the tokenizer's loop. */
struct TTokenizerPoint {
  int TabRunStart = 1;  // the run of the row's text between shown tabs the point lies in
  int RunStart = 1;     // the run the tokenizer was handed (a piece between URLs)
  int Pos = 1;          // the row position of the loop's top
  TStyle State;
  const TQXCustomMemoStyles* Styles = nullptr;
  bool ScriptTagOpen = false;
  bool LineCommentOpen = false, LineBlockOpen = false, LineStringOpen = false, InCssValue = false;
  int FontWeight = 0;
  /** The farthest row position a rule read before the point (a search for a closing mark). */
  int Reach = 0;
};

/** What else a row's tokens and their places depend on. */
struct TTokenizerSetting {
  const TQXCustomMemoStyles* Main = nullptr;
  int CellWidth = 0;
  bool ShowTabs = false;
  bool ShowSpaces = false;
  bool AllowUrlClick = false;
  bool CaseSensitive = false;
  bool AllowSyntaxInStrings = false;
  bool IsHtml = false;
  bool Xml = false;
  bool IsDefault = false;
  bool operator==(const TTokenizerSetting&) const = default;
};

class TTokenizerResume {
public:
  /** Characters between two points of a row, at least. */
  static constexpr int kSpacing = 128;
  /** Points of one row, at most: the spacing of a longer row grows to keep to it. */
  static constexpr int kMaxPointsPerRow = 1024;
  /** How far past a point the rules that brought the tokenizer there may have read. */
  static constexpr int kLookAhead = 256;
  /** Rows shorter than this are tokenized from their start: points would save nothing. */
  static constexpr int kMinRowLength = 1024;
  /** Rows kept, the least recently painted going first. */
  static constexpr std::size_t kMaxRows = 256;
  /** Characters one paint tokenizes at most to bring a row's points up to its window: a window
   *  further right shows its text plain for the few paints that carry them on. */
  static constexpr int kCatchUp = 32768;

  /** The points of one row. */
  class TRow {
  public:
    /** The last point whose state the row may start from when everything before `limit` is
     *  left of the window; nullptr when none. */
    [[nodiscard]] const TTokenizerPoint* Before(int limit) const noexcept;
    /** Notes the state at Pos unless a point lies closer than the spacing or a character
     *  before it is not one cell wide. */
    void Note(const TTokenizerPoint& point);
    /** Whether a point at pos may be worth taking. Cheap. */
    [[nodiscard]] bool Wants(int pos) const noexcept { return pos >= FNextWanted && pos <= FLastAllowed; }
    /** Characters between two points of this row. */
    [[nodiscard]] int Spacing() const noexcept { return FSpacing; }
    /** Whether points may be taken (and so a window reached by carrying them on) up to pos. */
    [[nodiscard]] bool Allows(int pos) const noexcept { return pos <= FLastAllowed; }
    /** Drops the points that text cut at `end` may have misled (a paint that stopped there). */
    void DropReaching(int end);
    /** Carrying the points on to a window stops (a paint that did not get further). */
    void StopCatchingUp() noexcept { FCatchesUp = false; }
    [[nodiscard]] bool CatchesUp() const noexcept { return FCatchesUp; }

  private:
    friend class TTokenizerResume;
    /** Hashes the chunks of text from chunk `first` on. */
    void HashChunks(std::u16string_view text, std::size_t first);
    /** The length of text the row had when its points were taken that is still the same. */
    [[nodiscard]] int SameLength(std::u16string_view text) const noexcept;

    int FLine = -1;
    // What the points were taken from: the text's length, a hash of all of it and a hash of each
    // chunk of FSpacing characters.
    int FLength = -1;
    std::uint64_t FKey = 0;
    std::vector<std::uint64_t> FChunks;
    int FSpacing = kSpacing;
    // The first character that is not one cell wide (the text's length when none).
    int FFirstComplex = 0;
    TStyle FStart;
    TTokenizerSetting FSetting;
    std::vector<TTokenizerPoint> FPoints;  // ascending Pos
    std::uint64_t FUsed = 0;
    int FNextWanted = 0;
    int FLastAllowed = 0;
    bool FCatchesUp = true;
  };

  /** The points of row `line` for a paint of `text` from state `start`: those the row's text or
   *  state no longer bear out are dropped first. `key` is a hash of the whole text: while it and
   *  the length stay, the chunks are not compared. */
  TRow& Row(int line, std::u16string_view text, const TStyle& start, const TTokenizerSetting& setting,
            std::uint64_t key);
  /** Forgets every point (the definitions were replaced). */
  void Clear() noexcept {
    FRows.clear();
    FLongRowCopy = {};
  }
  /** Off, every row is tokenized from its start (to measure what the points save). */
  void SetEnabled(bool Value) noexcept {
    FEnabled = Value;
    if (!Value) Clear();
  }
  [[nodiscard]] bool Enabled() const noexcept { return FEnabled; }
  /** Points kept over all rows (for tests and measurements). */
  [[nodiscard]] std::size_t PointCount() const noexcept;
  /** The painted text of one long row (its copy with the shown characters substituted), kept
   *  while the row's text and the display options stand, so that a repaint neither copies nor
   *  converts the row again. */
  struct TRowCopy {
    int Line = -1;
    std::uint64_t RawHash = 0;  // of the row as the store holds it
    // What tells, without reading the row through, that it was not edited since it was hashed.
    std::uint64_t Stamp = 0;
    const char16_t* Data = nullptr;
    std::size_t Digest = 0;
    int RowLength = -1;
    unsigned Options = 0;
    std::u16string Text;
    int Length = 0;  // what the paint reads of Text
    bool Plain = false;  // the row is Latin-1 without tabs: a cell a character
  };
  /** Rows from this length on are painted from a kept copy. */
  static constexpr int kCopiedRowLength = 65536;
  [[nodiscard]] TRowCopy& LongRowCopy() noexcept { return FLongRowCopy; }
  /** The kept copy when it was taken from row `line` as `view` shows it now, as far as the
   *  document's edit `stamp`, the row's place, length and a sample of it tell (the row is not
   *  read through); nullptr otherwise. */
  [[nodiscard]] const TRowCopy* KeptCopy(int line, std::u16string_view view, std::uint64_t stamp) const noexcept;

  /** Paints so far that only carried a row's points on towards its window (for measurements). */
  [[nodiscard]] std::uint64_t CatchUpPaints() const noexcept { return FCatchUpPaints; }
  void CountCatchUpPaint() noexcept { ++FCatchUpPaints; }

private:
  std::vector<TRow> FRows;
  std::uint64_t FCatchUpPaints = 0;
  TRowCopy FLongRowCopy;
  std::uint64_t FClock = 0;
  bool FEnabled = true;
};

}  // namespace wexo
