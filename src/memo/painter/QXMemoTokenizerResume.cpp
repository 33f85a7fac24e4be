/** @file QXMemoTokenizerResume.cpp */
#include "memo/painter/QXMemoTokenizerResume.h"

#include <algorithm>

namespace wexo {

const TTokenizerPoint* TTokenizerResume::TRow::Before(int limit) const noexcept {
  const auto after = std::upper_bound(FPoints.begin(), FPoints.end(), limit,
                                      [](int l, const TTokenizerPoint& p) { return l < p.Pos; });
  return after == FPoints.begin() ? nullptr : &*std::prev(after);
}

void TTokenizerResume::TRow::Note(const TTokenizerPoint& point) {
  FNextWanted = point.Pos + kSpacing / 4;
  if (point.Pos > FLastAllowed) return;
  const auto at = std::lower_bound(FPoints.begin(), FPoints.end(), point.Pos,
                                   [](const TTokenizerPoint& p, int pos) { return p.Pos < pos; });
  if (at != FPoints.end() && at->Pos < point.Pos + kSpacing) {
    // The next point is near: nothing to take before it.
    FNextWanted = at->Pos + kSpacing;
    return;
  }
  if (at != FPoints.begin() && std::prev(at)->Pos > point.Pos - kSpacing) return;
  FPoints.insert(at, point);
  FNextWanted = point.Pos + kSpacing;
}

TTokenizerResume::TRow& TTokenizerResume::Row(int line, std::u16string_view text, const TStyle& start,
                                              const TTokenizerSetting& setting) {
  ++FClock;
  auto found = std::find_if(FRows.begin(), FRows.end(), [line](const TRow& r) { return r.FLine == line; });
  bool sameText = false;
  if (found == FRows.end()) {
    if (FRows.size() < kMaxRows) {
      found = FRows.emplace(FRows.end());
    } else {
      found = std::min_element(FRows.begin(), FRows.end(), [](const TRow& a, const TRow& b) { return a.FUsed < b.FUsed; });
    }
    found->FLine = line;
    found->FPoints.clear();
  } else if (!(found->FStart == start) || !(found->FSetting == setting)) {
    found->FPoints.clear();
    sameText = text == found->FText;
  } else if (text == found->FText) {
    sameText = true;
  } else {
    // Points whose text (and what a rule may have read past them) changed go.
    const auto diff = std::mismatch(text.begin(), text.end(), found->FText.begin(), found->FText.end());
    const int same = static_cast<int>(diff.first - text.begin());
    std::erase_if(found->FPoints,
                  [same](const TTokenizerPoint& p) { return p.Pos + kLookAhead > same || p.Reach >= same + 1; });
  }
  TRow& row = *found;
  row.FUsed = FClock;
  row.FStart = start;
  row.FSetting = setting;
  row.FNextWanted = kSpacing;
  // A repaint of the same text keeps what was found of it.
  if (sameText) return row;
  row.FText.assign(text);
  // The start of a paint at a point puts the pen a cell per character on: only where every
  // character before it is drawn so, as the segments left of the window are passed.
  const auto complex = std::find_if(text.begin(), text.end(), [](char16_t c) { return c < u' ' || c > 0xFF; });
  row.FLastAllowed = static_cast<int>(complex - text.begin()) + 1;
  return row;
}

std::size_t TTokenizerResume::PointCount() const noexcept {
  std::size_t n = 0;
  for (const TRow& r : FRows) n += r.FPoints.size();
  return n;
}

}  // namespace wexo
