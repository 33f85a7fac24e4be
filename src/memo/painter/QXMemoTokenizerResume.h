/** @file QXMemoTokenizerResume.h
 *  Places inside long rows where the tokenizer may start instead of at the row's first
 *  character. Painting a window of a row tokenizes everything left of the window first; a row of
 *  thousands of characters scrolled to the right, or typed into far from its start, would cost
 *  that whole run again for every paint. While a row is painted the tokenizer notes, every
 *  kSpacing characters, the whole state it carries at the top of its loop; a later paint of the
 *  same row text, handed the same state, starts at the last of those points left of the window.
 *
 *  A point holds only while the text up to it (and kLookAhead characters past it, what a rule
 *  may have read beyond a token's end) is the same: each paint compares the row with the copy
 *  the points were taken from and drops the points a change reaches. Owned by the editor; main
 *  thread only. */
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
};

/** What else a row's tokens and their places depend on. */
struct TTokenizerSetting {
  const TQXCustomMemoStyles* Main = nullptr;
  int CellWidth = 0;
  bool ShowTabs = false;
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
  /** Characters between two points of a row. */
  static constexpr int kSpacing = 128;
  /** How far past a point the rules that brought the tokenizer there may have read. */
  static constexpr int kLookAhead = 256;
  /** Rows shorter than this are tokenized from their start: points would save nothing. */
  static constexpr int kMinRowLength = 1024;
  /** Longer rows keep no points (their copy would cost more than it saves). */
  static constexpr int kMaxRowLength = 65536;
  /** Rows whose points are kept, the least recently painted going first. */
  static constexpr std::size_t kMaxRows = 256;

  /** The points of one row. */
  class TRow {
  public:
    /** The last point whose state the row may start from when everything before `limit` is
     *  left of the window; nullptr when none. */
    [[nodiscard]] const TTokenizerPoint* Before(int limit) const noexcept;
    /** Notes the state at Pos unless a point lies closer than kSpacing or a character before
     *  it is not one cell wide. */
    void Note(const TTokenizerPoint& point);
    /** Whether a point at pos may be worth taking. Cheap. */
    [[nodiscard]] bool Wants(int pos) const noexcept { return pos >= FNextWanted && pos <= FLastAllowed; }

  private:
    friend class TTokenizerResume;
    int FLine = -1;
    std::u16string FText;
    TStyle FStart;
    TTokenizerSetting FSetting;
    std::vector<TTokenizerPoint> FPoints;  // ascending Pos
    std::uint64_t FUsed = 0;
    int FNextWanted = 0;
    int FLastAllowed = 0;
  };

  /** The points of row `line` for a paint of `text` from state `start`: those the row's text or
   *  state no longer bear out are dropped first. */
  TRow& Row(int line, std::u16string_view text, const TStyle& start, const TTokenizerSetting& setting);
  /** Forgets every point (the definitions were replaced). */
  void Clear() noexcept { FRows.clear(); }
  /** Off, every row is tokenized from its start (to measure what the points save). */
  void SetEnabled(bool Value) noexcept {
    FEnabled = Value;
    if (!Value) Clear();
  }
  [[nodiscard]] bool Enabled() const noexcept { return FEnabled; }
  /** Points kept over all rows (for tests and measurements). */
  [[nodiscard]] std::size_t PointCount() const noexcept;

private:
  std::vector<TRow> FRows;
  std::uint64_t FClock = 0;
  bool FEnabled = true;
};

}  // namespace wexo
