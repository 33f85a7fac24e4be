/** @file QXMemoScanResume.cpp */
#include "memo/lexer/QXMemoScanResume.h"

#include <algorithm>


namespace wexo::lexer_detail {

// The facts pointer is not saved, since Restore gets it back through SetDefinition.
TScanPoint TScanPoint::Take(const TScanContext& c) {
  TScanPoint p;
  p.Pos = c.Pos;
  p.Reach = c.Reach;
  p.Style = c.Style;
  p.D = c.D;
  // Copies just the TScanCarry base of the context.
  p.Carry = c;
  return p;
}

// Puts back the scan state but not the text, size or line number, so c must already be set up for
// its row.
void TScanPoint::Restore(TScanContext& c) const {
  c.Pos = Pos;
  c.Reach = Reach;
  c.Style = Style;
  if (D != nullptr) c.SetDefinition(D);
  static_cast<TScanCarry&>(c) = Carry;
  // The once-per-position marks lie left of every later position.
  c.LastBrace = c.LastComment = c.LastTag = c.LastHereBlock = c.LastString = 0;
  c.SkipOnce = false;
}

// Pos and Reach are left out because the points compared may come from texts of different length.
bool TScanPoint::SameState(const TScanPoint& o) const { return Style == o.Style && D == o.D && Carry == o.Carry; }

bool TScanResume::Applies(const TScanContext& c, const TLineScanOptions& Options, bool whole) {
  // Resuming skips part of the row, so a sink would miss its calls for that part. Such scans, and
  // those that can be halted, run in full.
  return whole && c.Sink == nullptr && c.HaltFlag == nullptr && c.Size >= kMinRowLength && c.Size <= kMaxRowLength &&
         c.D != nullptr &&
         !Options.IsHtml && !Options.XML && !Options.isDefault && !Options.HtmlMultiSyntax && c.D->Blocks.empty() &&
         c.D->HereDocSymbol.empty();
}

bool TScanResume::StopsLookBack(std::u16string_view text, int p, char16_t escape) noexcept {
  // The whole window of kLookBehind characters before p must lie inside the text.
  if (p - kLookBehind < 1 || p - 1 > static_cast<int>(text.size())) return false;
  for (int i = p - 1; i >= p - kLookBehind; --i) {
    const char16_t c = text[static_cast<std::size_t>(i - 1)];
    const bool word = (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' ||
                      c > 0x7F;
    // One character outside this set is enough to answer true. Characters above 0x7F count as word
    // characters.
    if (!word && c != u' ' && c != u'\t' && c != escape && c != u'#' && c != u'(') return true;
  }
  return false;
}

// Returns the point to resume from, or null to scan from the row's start, and collects the old
// points where the new scan may stop early.
const TScanPoint* TScanResume::Begin(int line, std::u16string_view text, const TScanKey& key) {
  ++FClock;
  FRow = nullptr;
  FOld.clear();
  FNextOld = 0;
  FOldExitValid = false;
  auto found = std::find_if(FRows.begin(), FRows.end(), [line](const TRow& r) { return r.Line == line; });
  if (found == FRows.end()) {
    if (FRows.size() < kMaxRows) {
      found = FRows.emplace(FRows.end());
    } else {
      found = std::min_element(FRows.begin(), FRows.end(), [](const TRow& a, const TRow& b) { return a.Used < b.Used; });
    }
    // A new or reused slot must not match below, so that its old points are cleared.
    found->Line = -1;
  }
  TRow& row = *found;
  const TScanPoint* resume = nullptr;
  // Without HasExit the row's last scan did not finish, and its points are dropped.
  if (row.Line == line && row.Key == key && row.HasExit) {
    const std::u16string_view old = row.Text;
    const int oldSize = static_cast<int>(old.size());
    const int newSize = static_cast<int>(text.size());
    const int same = static_cast<int>(std::mismatch(text.begin(), text.end(), old.begin(), old.end()).first - text.begin());
    int tail = 0;
    // Keeps the common start and tail from overlapping: for "aaa" grown to "aaaa" same is 3, which
    // leaves no tail.
    const int tailMax = std::min(oldSize, newSize) - same;
    while (tail < tailMax && old[static_cast<std::size_t>(oldSize - 1 - tail)] == text[static_cast<std::size_t>(newSize - 1 - tail)])
      ++tail;
    // Old points where the scan may stop: their look back lies in the common tail.
    if (same < oldSize || same < newSize) {
      const char16_t escape = key.D != nullptr && !key.D->Escape.empty() ? key.D->Escape[0] : char16_t(0);
      const int firstSafe = oldSize - tail + 1 + kLookBehind;
      for (const TScanPoint& p : row.Points)
        if (p.Pos >= firstSafe && StopsLookBack(old, p.Pos, escape)) FOld.push_back(p);
      FDelta = newSize - oldSize;
      FOldExit = row.Exit;
      FOldExitValid = true;
    }
    // Runs after FOld is filled, which needs the points this removes. A point stays if everything
    // it depended on, look ahead and Reach included, lies in the unchanged start.
    std::erase_if(row.Points, [same](const TScanPoint& p) { return p.Pos + kLookAhead > same || p.Reach > same; });
    if (!row.Points.empty() && row.Points.back().Pos > 1) resume = &row.Points.back();
  } else {
    row.Points.clear();
  }
  row.Line = line;
  row.Key = key;
  row.Text.assign(text);
  // Stays false until the scan finishes, so an abandoned scan is not resumed.
  row.HasExit = false;
  row.Used = FClock;
  FRow = &row;
  FNextWanted = resume != nullptr ? resume->Pos + kSpacing : kSpacing;
  return resume;
}

// Called with c between tokens. True means the rest of the row is settled and c already carries
// the old end state.
bool TScanResume::AtLoopTop(TScanContext& c) {
  if (FRow == nullptr) return false;
  if (FOldExitValid) {
    while (FNextOld < FOld.size() && FOld[FNextOld].Pos + FDelta < c.Pos) ++FNextOld;
    // After inserting 3 characters FDelta is 3, so an old point at 200 is met at 203.
    if (FNextOld < FOld.size() && FOld[FNextOld].Pos + FDelta == c.Pos) {
      TScanPoint now = TScanPoint::Take(c);
      if (now.SameState(FOld[FNextOld])) {
        // The rest scans as before: its points move with the text, and the end is the old one.
        const int from = FOld[FNextOld].Pos;
        for (std::size_t k = FNextOld; k < FOld.size(); ++k) {
          TScanPoint p = std::move(FOld[k]);
          // A Reach left of the meeting point belongs to the replaced scan, so what this scan read
          // takes its place.
          p.Reach = std::max(c.Reach, p.Reach >= from ? p.Reach + FDelta : 0);
          p.Pos += FDelta;
          FRow->Points.push_back(std::move(p));
        }
        FRow->Exit = FOldExit;
        FRow->HasExit = true;
        FOldExit.Restore(c);
        // Makes a later End or AtLoopTop do nothing.
        FRow = nullptr;
        return true;
      }
    }
  }
  // Tokens can jump past the wanted position, hence the comparison by at least.
  if (c.Pos >= FNextWanted) {
    FRow->Points.push_back(TScanPoint::Take(c));
    FNextWanted = c.Pos + kSpacing;
  }
  return false;
}

void TScanResume::End(const TScanContext& c) {
  if (FRow == nullptr) return;
  FRow->Exit = TScanPoint::Take(c);
  FRow->HasExit = true;
  FRow = nullptr;
}

// Compares line and text but not the key, and counts finished scans alone.
bool TScanResume::Keeps(int line, std::u16string_view text) const noexcept {
  return std::any_of(FRows.begin(), FRows.end(),
                     [&](const TRow& r) { return r.Line == line && r.HasExit && std::u16string_view(r.Text) == text; });
}

std::size_t TScanResume::PointCount() const noexcept {
  std::size_t n = 0;
  for (const TRow& r : FRows) n += r.Points.size();
  return n;
}

}  // namespace wexo::lexer_detail
