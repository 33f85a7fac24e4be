/** @file QXLineStyles.cpp */
#include "text/linestore/QXLineStyles.h"

#include <algorithm>

#include "text/linestore/QXMemoStrings.h"

namespace wexo {

bool TLineStyleCache::Scan(int LineNo, int Start, int Stop, TStyle& Style, bool bCheckFolding) {
  ++FRowsScanned;
  return FHost.GetUpLineStyle(LineNo, Start, Stop, Style, bCheckFolding);
}

TStyle TLineStyleCache::GetLineStyle(int index, bool& bCashed) const {
  bCashed = false;
  if (FHost.Closing() || index < 0) return StartOfDocumentStyle();
  return FLines.GetLineStyle(index, bCashed);
}

void TLineStyleCache::SetLineStyle(int index, const TStyle& LineStyle) {
  if (FHost.Closing() || index < 0 || index >= FLines.Count()) return;
  FLines.SetLineStyle(index, LineStyle, true);
}

void TLineStyleCache::SetLineStyleFromThread(int index, const TStyle& LineStyle) {
  if (!FHost.Closing()) FLines.SetLineStyle(index, LineStyle);
}

void TLineStyleCache::ClearLineStyles() {
  if (!FHost.Closing()) FLines.ClearLineStyles();
  FGuesses.clear();
}

void TLineStyleCache::ClearLineStylesFrom(int index) {
  index = std::max(index, 0);
  SyncGuesses();
  FLines.ClearLineStylesFrom(index);
  // Guesses above the clear still describe their rows.
  std::erase_if(FGuesses, [index](const TGuessRange& g) { return g.First >= index; });
  for (TGuessRange& g : FGuesses) g.Last = std::min(g.Last, index - 1);
  FGuessEpoch = FLines.StyleEpoch();
}

void TLineStyleCache::SyncGuesses() {
  if (FGuessEpoch == FLines.StyleEpoch() && FGuessCount == FLines.Count()) return;
  FGuesses.clear();
  FGuessEpoch = FLines.StyleEpoch();
  FGuessCount = FLines.Count();
}

bool TLineStyleCache::IsGuess(int row) {
  SyncGuesses();
  return std::any_of(FGuesses.begin(), FGuesses.end(),
                     [row](const TGuessRange& g) { return g.First <= row && row <= g.Last; });
}

void TLineStyleCache::AddGuesses(int first, int last) {
  SyncGuesses();
  if (first > last) return;
  // Ranges that touch or overlap the new one merge into it.
  for (auto it = FGuesses.begin(); it != FGuesses.end();) {
    if (it->Last + 1 >= first && last + 1 >= it->First) {
      first = std::min(first, it->First);
      last = std::max(last, it->Last);
      it = FGuesses.erase(it);
    } else {
      ++it;
    }
  }
  if (FGuesses.size() >= kMaxGuessRanges) FGuesses.erase(FGuesses.begin());
  FGuesses.push_back({first, last});
}

namespace {

/** Whether a row's end state hands the same to the next row: the scanner reads every field of
 *  its incoming state (bracket depths, nesting, the block stack and here-document word among
 *  them), so only the valid mark may differ. */
bool SameCarry(const TStyle& a, const TStyle& b) noexcept { return SameStyleButValid(a, b); }

}  // namespace

bool TLineStyleCache::KeptBelowEdit(int row, const TStyle& old) {
  // The editing code drops the states from the row (or the one above) on before it asks. When
  // both held valid states before that clear, the row is scanned from the one above as it was
  // (nothing is stored first, which would clear more of the row's block); handing on the same,
  // the clear is taken back and the rows below (whose text did not change) keep their states.
  if (!FLines.GetLineAttribute(row).Enabled || !FLines.StyleValidBeforeLastClear(row)) return false;
  TStyle now = StartOfDocumentStyle();
  if (row > 0) {
    if (!FLines.GetLineAttribute(row - 1).Enabled) return false;
    now = FLines.GetStoredLineStyle(row - 1);
    if (!now.CachedValid() && !FLines.StyleValidBeforeLastClear(row - 1)) return false;
    now.SetCachedValid(false);
  }
  if (!Scan(row, 0, -1, now, false) || !SameCarry(old, now) || !FLines.RetractLineStylesClear(row)) return false;
  SetLineStyle(row, now);
  FHost.RowEditedAlone(row);
  return true;
}

bool TLineStyleCache::EditedRowChangedBelow(int row) {
  if (FHost.Closing() || row < 0 || row >= FLines.Count() || !FHost.HasSyntax()) return false;
  bool valid = false;
  const TStyle old = GetLineStyle(row, valid);
  // A state left from before a clear says nothing of what the rows below were painted from.
  const bool guess = !valid && IsGuess(row);
  if (!valid && !guess && KeptBelowEdit(row, old)) return false;
  TStyle now = GetUpStyle(row - 1, false);
  if (!(valid || guess) || !Scan(row, 0, -1, now, false) || !SameCarry(old, now)) {
    ClearLineStylesFrom(row);
    return true;
  }
  // A guessed row's rows below are guesses painted from what it stores: an equal new state
  // changes nothing there. It is exact only when the row above is.
  if (valid || row == 0 || FLines.IsLineStyleValid(row - 1)) {
    SetLineStyle(row, now);
  } else {
    now.SetCachedValid(false);
    FLines.SetLineStyle(row, now);
  }
  return false;
}

bool TLineStyleCache::KeepStatesBelowChange(std::uint64_t seq, int row, const TBraceShift& shift) {
  if (FHost.Closing()) return false;
  return FLines.RetractLineStylesClearAt(seq, row, shift);
}

void TLineStyleCache::UpdateCachedLineStyle(int line, const TStyle& Style, bool bForce) noexcept {
  try {
    bool valid = false;
    TStyle stored = GetLineStyle(line, valid);
    if (!bForce && !valid) return;
    if (bForce) {
      stored = Style;
    } else {
      stored.NodeStyles = Style.NodeStyles;
      stored.RegionStyles = Style.RegionStyles;
    }
    SetLineStyle(line, stored);
  } catch (...) {
    // Only a cache: a state that cannot be stored is rescanned when asked for.
  }
}

TStyle TLineStyleCache::GetUpStyle(int stopat, bool bFolding) {
  TStyle result = StartOfDocumentStyle();
  if (FHost.Closing()) return result;
  const int count = FLines.Count();
  if (count == 0 || !FHost.HasSyntax()) return result;

  // Walk back to the nearest valid stored state. A guess stored by an earlier walk, a blank row
  // more than kBlankRestartDistance rows up, or beyond kGuessAnywhereBudget characters any row,
  // may serve as a place to restart instead, but only once the exact restart would rescan more
  // than kExactRestartBudget characters: a row scanned from a guess may be painted wrongly until
  // the worker's pass.
  int restart = 0;
  bool blankRestart = false;
  int examined = 0;
  std::int64_t cost = 0;
  int fallback = -1;  // the row a guessed restart would scan first
  TStyle fallbackState;
  // Rows past the last hold no state: the walk starts at the last row.
  int row = std::min(stopat, count - 1);
  while (row >= 0) {
    bool valid = false;
    result = GetLineStyle(row, valid);
    if (valid) {
      restart = row + 1;
      break;
    }
    // A guess goes on from the same restart as the walk that stored it.
    if (fallback < 0 && IsGuess(row)) {
      fallback = row + 1;
      fallbackState = result;
    }
    cost += std::max<std::int64_t>(FLines.GetLineLength(row), kRowScanCost);
    --row;
    ++examined;
    if (row == 0 && FLines.IsLineBlank(0)) {
      // Row 0 starts from the true start of the document: no guess there.
      restart = 0;
      break;
    }
    // The restart row is scanned from the state at its own start, which is the (possibly stale)
    // state stored with the row above it. Without a blank row within reach (a long line cut into
    // rows) any row does, so that the walk's cost stays bounded.
    if (fallback < 0 && row > 0 &&
        ((examined > kBlankRestartDistance && FLines.IsLineBlank(row)) || cost > kGuessAnywhereBudget)) {
      bool ignored = false;
      fallback = row;
      fallbackState = GetLineStyle(row - 1, ignored);
    }
    if (fallback >= 0 && cost > kExactRestartBudget) {
      restart = fallback;
      result = fallbackState;
      blankRestart = true;
      row = fallback - 1;
      break;
    }
  }
  if (row >= stopat || restart >= count) return result;
  if (blankRestart) bFolding = false;

  if (blankRestart) AddGuesses(restart, std::min(stopat, count - 1));
  for (int r = restart; r <= stopat && r < count; ++r) {
    // Row 0 starts from the true start of the document, nothing kept from a stale state.
    if (r == 0) result = StartOfDocumentStyle();
    if (!Scan(r, 0, -1, result, bFolding)) continue;
    if (!FUpdateMemo && FLines.IsLineStyleValid(r)) continue;
    // States scanned from a blank-row restart began from a guess: kept for the next paint, but
    // not valid, so that the worker's pass and later walks replace them with exact ones.
    if (blankRestart) {
      FLines.SetLineStyle(r, result, false);
    } else {
      SetLineStyle(r, result);
    }
  }
  return result;
}

TStyle TLineStyleCache::StateAfterRow(int row, const TStyle& Start, bool bFolding) {
  if (FHost.Closing() || row < 0 || row >= FLines.Count() || !FHost.HasSyntax() ||
      !FLines.GetLineAttribute(row).Enabled)
    return GetUpStyle(row, bFolding);
  // The row is enabled: its own stored state, copied only when it is valid.
  if (FLines.IsLineStyleValid(row)) {
    bool valid = false;
    TStyle stored = GetLineStyle(row, valid);
    if (valid) return stored;
  }
  // Without this, a view painted from guesses walked back a hundred rows for every row.
  TStyle result = row == 0 ? StartOfDocumentStyle() : Start;
  if (!Scan(row, 0, -1, result, bFolding)) return GetUpStyle(row, bFolding);
  if (row == 0 || FLines.IsLineStyleValidAs(row - 1, Start)) {
    SetLineStyle(row, result);
  } else {
    FLines.SetLineStyle(row, result, false);
    AddGuesses(row, row);
  }
  return result;
}

TScriptType TLineStyleCache::GetScriptTypeAt(int LineNo, int Stop, TStyle& Style) {
  if (FHost.Closing()) return TScriptType::scNone;
  Style = GetUpStyle(LineNo - 1, false);
  if (Stop > 0) static_cast<void>(Scan(LineNo, 0, Stop, Style, false));
  const TScriptType type = Style.Properties.ScriptType;
  if (type == TScriptType::scHtml && FHost.IsInStyleAttribute(LineNo, Stop)) return TScriptType::scCSS;
  return type;
}

TQXCustomMemoStyles* TLineStyleCache::GetStyleAt(int cx, int cy, TStyle& AStyle) {
  TQXCustomMemoStyles* styles = FHost.SyntaxStylesForScriptType(GetScriptTypeAt(cy, cx, AStyle));
  return styles != nullptr ? styles : FHost.SyntaxStyles();
}

int TLineStyleCache::GetCommentOrStringAt(int LineNo, int Stop) {
  if (FHost.Closing()) return 0;
  TStyle style = StartOfDocumentStyle();
  bool ignored = false;
  if (LineNo > 0) style = GetLineStyle(LineNo - 1, ignored);
  static_cast<void>(Scan(LineNo, 0, Stop, style, false));
  if (style.Properties.InComment() || style.Properties.InLineComment()) return 1;
  return style.Properties.BracketId > 0 ? 2 : 0;
}

}  // namespace wexo
