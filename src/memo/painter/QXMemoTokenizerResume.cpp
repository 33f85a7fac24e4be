/** @file QXMemoTokenizerResume.cpp */
#include "memo/painter/QXMemoTokenizerResume.h"

#include <algorithm>

#include "text/strings/TextHash.h"

namespace wexo {

namespace {

/** Whether the pen passes the character a cell at a time. */
bool TakesOneCell(char16_t c) noexcept { return c >= u' ' && c <= 0xFF; }

int FirstComplexFrom(std::u16string_view text, int from) noexcept {
  const auto at = std::find_if(text.begin() + from, text.end(), [](char16_t c) { return !TakesOneCell(c); });
  return static_cast<int>(at - text.begin());
}

}  // namespace

const TTokenizerPoint* TTokenizerResume::TRow::Before(int limit) const noexcept {
  const auto after = std::upper_bound(FPoints.begin(), FPoints.end(), limit,
                                      [](int l, const TTokenizerPoint& p) { return l < p.Pos; });
  return after == FPoints.begin() ? nullptr : &*std::prev(after);
}

void TTokenizerResume::TRow::Note(const TTokenizerPoint& point) {
  FNextWanted = point.Pos + FSpacing / 4;
  if (point.Pos > FLastAllowed) return;
  const auto at = std::lower_bound(FPoints.begin(), FPoints.end(), point.Pos,
                                   [](const TTokenizerPoint& p, int pos) { return p.Pos < pos; });
  if (at != FPoints.end() && at->Pos < point.Pos + FSpacing) {
    // The next point is near: nothing to take before it.
    FNextWanted = at->Pos + FSpacing;
    return;
  }
  if (at != FPoints.begin() && std::prev(at)->Pos > point.Pos - FSpacing) return;
  FPoints.insert(at, point);
  FNextWanted = point.Pos + FSpacing;
}

void TTokenizerResume::TRow::DropReaching(int end) {
  std::erase_if(FPoints, [end](const TTokenizerPoint& p) { return p.Pos + kLookAhead > end || p.Reach >= end; });
}

void TTokenizerResume::TRow::HashChunks(std::u16string_view text, std::size_t first) {
  const auto spacing = static_cast<std::size_t>(FSpacing);
  const std::size_t count = (text.size() + spacing - 1) / spacing;
  FChunks.resize(count);
  for (std::size_t k = first; k < count; ++k) {
    const std::size_t from = k * spacing;
    FChunks[k] = HashUnits(text.data() + from, std::min(spacing, text.size() - from));
  }
}

int TTokenizerResume::TRow::SameLength(std::u16string_view text) const noexcept {
  const auto spacing = static_cast<std::size_t>(FSpacing);
  const std::size_t common = std::min(text.size(), static_cast<std::size_t>(FLength));
  std::size_t k = 0;
  // Whole chunks only: a chunk the old or the new text ends inside counts as changed.
  while ((k + 1) * spacing <= common && k < FChunks.size() &&
         HashUnits(text.data() + k * spacing, spacing) == FChunks[k])
    ++k;
  return static_cast<int>(k * spacing);
}

TTokenizerResume::TRow& TTokenizerResume::Row(int line, std::u16string_view text, const TStyle& start,
                                              const TTokenizerSetting& setting, std::uint64_t key) {
  ++FClock;
  auto found = std::find_if(FRows.begin(), FRows.end(), [line](const TRow& r) { return r.FLine == line; });
  if (found == FRows.end()) {
    if (FRows.size() < kMaxRows) {
      found = FRows.emplace(FRows.end());
    } else {
      found = std::min_element(FRows.begin(), FRows.end(), [](const TRow& a, const TRow& b) { return a.FUsed < b.FUsed; });
    }
    found->FLine = line;
    found->FLength = -1;
    found->FPoints.clear();
    found->FCatchesUp = true;
  }
  TRow& row = *found;
  row.FUsed = FClock;
  if (!(row.FStart == start) || !(row.FSetting == setting)) {
    row.FPoints.clear();
    row.FCatchesUp = true;
  }
  const int length = static_cast<int>(text.size());
  if (row.FLength != length || row.FKey != key) {
    // A row that grew far past what its spacing was chosen for starts over with a wider one.
    const bool fresh = row.FLength < 0 || row.FPoints.empty() || length / row.FSpacing > 2 * kMaxPointsPerRow;
    int same = 0;
    if (fresh) {
      row.FPoints.clear();
      row.FCatchesUp = true;
      row.FSpacing = std::max(kSpacing, (length + kMaxPointsPerRow - 1) / kMaxPointsPerRow);
      row.FFirstComplex = FirstComplexFrom(text, 0);
    } else {
      // Points whose text (and what a rule may have read past them) changed go.
      same = row.SameLength(text);
      row.DropReaching(same);
      row.FCatchesUp = true;
      if (row.FFirstComplex >= same) row.FFirstComplex = FirstComplexFrom(text, same);
    }
    row.HashChunks(text, static_cast<std::size_t>(same / row.FSpacing));
    row.FLength = length;
    row.FKey = key;
  }
  row.FStart = start;
  row.FSetting = setting;
  row.FNextWanted = row.FSpacing;
  // The start of a paint at a point puts the pen a cell per character on: only where every
  // character before it is drawn so, as the segments left of the window are passed.
  row.FLastAllowed = row.FFirstComplex + 1;
  return row;
}

const TTokenizerResume::TRowCopy* TTokenizerResume::KeptCopy(int line, std::u16string_view view,
                                                             std::uint64_t stamp) const noexcept {
  const TRowCopy& copy = FLongRowCopy;
  if (copy.Line != line || copy.Stamp != stamp || copy.Data != view.data() ||
      copy.RowLength != static_cast<int>(view.size()) || copy.Digest != SampleDigest(view.data(), view.size()))
    return nullptr;
  return &copy;
}

std::size_t TTokenizerResume::PointCount() const noexcept {
  std::size_t n = 0;
  for (const TRow& r : FRows) n += r.FPoints.size();
  return n;
}

}  // namespace wexo
