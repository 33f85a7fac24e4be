/** @file QXMemoCaretRows.cpp
 *  The rows repainted when the caret moves: the row it left and the row it reached (for the
 *  current-row colour and frame), and the rows of the bracket pair that was or is highlighted. */
#include <array>

#include "memo/control/QXCustomMemo.h"

namespace wexo {

namespace {

/** A short list of distinct rows; what does not fit is dropped (the caret move names few). */
class RedrawList {
public:
  void Add(int row) {
    if (row < 0 || FCount == FRows.size()) return;
    for (std::size_t i = 0; i < FCount; ++i)
      if (FRows[i] == row) return;
    FRows[FCount++] = row;
  }
  template <typename F>
  void ForEach(F&& f) const {
    for (std::size_t i = 0; i < FCount; ++i) f(FRows[i]);
  }

private:
  std::array<int, 21> FRows{};
  std::size_t FCount = 0;
};

}  // namespace

void TQXCustomMemo::UpdateLineAndBraces(int oldline, int newline, bool bChange) {
  if (Closing() || FHexView || !FLines) return;
  const int oldLeft = FLeftBrace.x, oldRight = FRightBrace.x;
  const TTagPosData oldTags = FTagPosData;
  const bool whenInside = FHighlightBracesWhenInside.load(std::memory_order_relaxed);
  if (!whenInside) FLeftBrace.x = FRightBrace.x = -1;
  RedrawList rows;
  const bool caretWasVisible = FCaretVisible;
  // One row of a pair, unless the caret rows already cover it.
  const auto addPairRow = [&] {
    if (FLeftBrace.Y >= 0 && FLeftBrace.Y != oldline && FLeftBrace.Y != newline) rows.Add(FLeftBrace.Y);
    else if (FRightBrace.Y >= 0 && FRightBrace.Y != oldline && FRightBrace.Y != newline) rows.Add(FRightBrace.Y);
  };
  if (!whenInside) {
    if (HighlightBraces()) addPairRow();
    CheckBracesToHighlight(-1, -1);
    if (FLeftBrace.x >= 0 || FRightBrace.x >= 0) addPairRow();
  }
  SetUpdateCheckTagsToHighlight(true);
  const auto flush = [&] {
    rows.ForEach([&](int row) {
      if (row >= FLines->Count()) return;
      if (bChange) InvalidateLine(row);
      else RedrawLine(row);
      DrawAnnotationLine(row);
    });
  };
  if (newline == oldline) {
    const bool bracesMoved = !whenInside && (FLeftBrace.x != oldLeft || FRightBrace.x != oldRight);
    const bool tagsMoved = FTagPosData.StartX != oldTags.StartX || FTagPosData.StartEndX != oldTags.StartEndX ||
                           FTagPosData.EndX != oldTags.EndX;
    if (bracesMoved || tagsMoved) rows.Add(oldline);
    flush();
    if (!bracesMoved && !tagsMoved && !bChange && caretWasVisible && !FCaretVisible) PlaceCaret(true);
    return;
  }
  if (FWordWrap || FForceWrap) {
    for (const int row : {oldline, newline}) {
      if (row < 0 || row >= FLines->Count()) continue;
      const int first = GetWrapStartLine(row);
      if (first != row) rows.Add(first);
    }
  }
  rows.Add(oldline);
  rows.Add(newline);
  flush();
}

void TQXCustomMemo::UpdateBraceLines(int xLeft, int yLeft, int xRight, int yRight) {
  const int oldLeftRow = FLeftBrace.Y, oldRightRow = FRightBrace.Y;
  FLeftBrace = TBracePoint{xLeft, yLeft, 1};
  FRightBrace = TBracePoint{xRight, yRight, 1};
  if (Closing() || !FLines) return;
  for (const int row : {oldLeftRow, oldRightRow, yLeft, yRight}) {
    if (row < 0 || row >= FLines->Count()) continue;
    RedrawLine(row);
    DrawAnnotationLine(row);
  }
}

}  // namespace wexo
