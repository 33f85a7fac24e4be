/** @file QXLineStyles.h
 *  The editor's line-style cache: the lexer state at the end of any row, found from the nearest
 *  valid stored state above it and rescanned forward, and the queries that classify a position
 *  (language in force, comment or string, syntax definition in force). The editor owns one and
 *  forwards its methods of the same names to it; the scanner and the syntax definitions reach
 *  it through TLineStyleHost. */
#pragma once

#include <cstdint>
#include <vector>

#include "text/linestore/QXLexerState.h"

namespace wexo {

class TQXMemoStrings;
/** A syntax definition object (defined with the syntax definitions; only pointers pass here). */
class TQXCustomMemoStyles;

/** What the cache needs of the editor. */
class TLineStyleHost {
public:
  TLineStyleHost() = default;
  TLineStyleHost(const TLineStyleHost&) = delete;
  TLineStyleHost& operator=(const TLineStyleHost&) = delete;
  virtual ~TLineStyleHost() = default;

  /** The editor is being destroyed: every operation returns at once. */
  [[nodiscard]] virtual bool Closing() const { return false; }
  /** A syntax definition is set and has a name. */
  [[nodiscard]] virtual bool HasSyntax() const = 0;
  /** The scanner: advances Style over row LineNo (Start 0 or 1: from the first character; Stop
   *  -1: the whole row, else that many characters). False when it scanned nothing (painting
   *  suspended, hex view, no drawing surface): the state is then not to be stored. */
  virtual bool GetUpLineStyle(int LineNo, int Start, int Stop, TStyle& Style, bool bCheckFolding) = 0;
  /** The position lies inside the quoted value of a style attribute of a tag. */
  [[nodiscard]] virtual bool IsInStyleAttribute(int LineNo, int Stop) const {
    static_cast<void>(LineNo);
    static_cast<void>(Stop);
    return false;
  }
  /** The definition object of an embedded language, nullptr when none is loaded for it. */
  [[nodiscard]] virtual TQXCustomMemoStyles* SyntaxStylesForScriptType(TScriptType Type) const {
    static_cast<void>(Type);
    return nullptr;
  }
  /** The editor's current definition object. */
  [[nodiscard]] virtual TQXCustomMemoStyles* SyntaxStyles() const { return nullptr; }
  /** An edit of row alone took back its clear of the states below (EditedRowChangedBelow): the
   *  rows below keep what they held, marks included. */
  virtual void RowEditedAlone(int row) { static_cast<void>(row); }
};

class TLineStyleCache {
public:
  /** Rows examined before a blank row is taken as a place to restart scanning. */
  static constexpr int kBlankRestartDistance = 100;
  /** Characters a walk may rescan from the exact state above rather than restart from a guess
   *  (about a millisecond of scanning). */
  static constexpr std::int64_t kExactRestartBudget = 64 * 1024;
  /** Characters a walk rescans at most: past them it restarts at any row, blank or not. */
  static constexpr std::int64_t kGuessAnywhereBudget = 4 * kExactRestartBudget;
  /** What a row costs in that budget at least, however short. */
  static constexpr std::int64_t kRowScanCost = 16;

  TLineStyleCache(TQXMemoStrings& Lines, TLineStyleHost& Host) noexcept : FLines(Lines), FHost(Host) {}

  /** The stored state of row index (of the nearest Enabled row above it); bCashed its valid bit.
   *  index < 0: the start-of-document state, not valid. */
  [[nodiscard]] TStyle GetLineStyle(int index, bool& bCashed) const;
  /** Stores LineStyle for row index as valid; nothing outside the rows. */
  void SetLineStyle(int index, const TStyle& LineStyle);
  /** The background worker's store: LineStyle as it is (the worker sets CachedValid itself). */
  void SetLineStyleFromThread(int index, const TStyle& LineStyle);
  void ClearLineStyles();
  /** Clears the valid bit of rows index (negative: 0) to the last. */
  void ClearLineStylesFrom(int index);
  /** A rescan after a change of text found row handing on the state it held before the store's
   *  clear seq: the clear is taken back, so that the rows below count as valid again (only
   *  while seq is the store's last clear and every changed row lies at or above row). When row
   *  hands on its old state with other bracket depths, the rows below take the same shift. */
  bool KeepStatesBelowChange(std::uint64_t seq, int row, const TBraceShift& shift = {});
  /** When bForce, or when the stored state of line is valid: stores Style (bForce) or the
   *  stored state with Style's node and region lists, as valid. */
  void UpdateCachedLineStyle(int line, const TStyle& Style, bool bForce) noexcept;
  /** After row's text changed within the row: rescans it from the state above. When its end
   *  state carries over to the next row as the stored one did, stores it and returns false (the
   *  rows below keep their states); otherwise clears the states from the row on and returns true
   *  (everything below must be drawn again). Without a syntax nothing is stored: false. The
   *  edit's own clear from the row, when it is the store's last, is taken back in the first
   *  case, so that the rows below count as valid again. */
  bool EditedRowChangedBelow(int row);
  /** The state at the end of row stopat: from the nearest valid stored state above it (or a
   *  blank row far enough up, or the start of the document), rescanning and storing the rows
   *  between. */
  [[nodiscard]] TStyle GetUpStyle(int stopat, bool bFolding);
  /** The state at the end of row, when the caller knows the state Start at its beginning (a
   *  paint going down the rows): the stored state when valid, else the row scanned from Start
   *  alone and stored, as valid only when Start is the valid state of the row above. */
  [[nodiscard]] TStyle StateAfterRow(int row, const TStyle& Start, bool bFolding);
  /** The language in force before column Stop of row LineNo; Style receives the state there. */
  [[nodiscard]] TScriptType GetScriptTypeAt(int LineNo, int Stop, TStyle& Style);
  /** The definition object in force at column cx of row cy (the current one when the language
   *  there has none); AStyle receives the state there. */
  [[nodiscard]] TQXCustomMemoStyles* GetStyleAt(int cx, int cy, TStyle& AStyle);
  /** 1 inside a comment, 2 inside a string (not a character literal), else 0, before column Stop
   *  of row LineNo, from the stored state of the row above whether valid or not. */
  [[nodiscard]] int GetCommentOrStringAt(int LineNo, int Stop);

  /** While set, GetUpStyle stores every row it rescans, valid or not. */
  [[nodiscard]] bool UpdateMemo() const noexcept { return FUpdateMemo; }
  void SetUpdateMemo(bool Value) noexcept { FUpdateMemo = Value; }
  /** Rows the scanner was run over by this cache (for tests and measurements). */
  [[nodiscard]] std::int64_t RowsScanned() const noexcept { return FRowsScanned; }
  void ResetRowsScanned() noexcept { FRowsScanned = 0; }

private:
  bool Scan(int LineNo, int Start, int Stop, TStyle& Style, bool bCheckFolding);
  /** EditedRowChangedBelow's way out when the edit's own clear can be taken back. */
  bool KeptBelowEdit(int row, const TStyle& old);
  /** Whether row's stored state is a guess this cache stored since the store's last clear: a
   *  walk may restart from it (the view was painted from it), where a state left from before a
   *  clear says nothing. */
  [[nodiscard]] bool IsGuess(int row);
  void AddGuesses(int first, int last);
  /** Forgets the guesses when the store cleared or reordered states behind this cache's back. */
  void SyncGuesses();

  struct TGuessRange {
    int First;
    int Last;
  };
  static constexpr std::size_t kMaxGuessRanges = 16;

  TQXMemoStrings& FLines;
  TLineStyleHost& FHost;
  bool FUpdateMemo = false;
  std::int64_t FRowsScanned = 0;
  std::vector<TGuessRange> FGuesses;
  std::uint64_t FGuessEpoch = 0;
  int FGuessCount = -1;
};

}  // namespace wexo
