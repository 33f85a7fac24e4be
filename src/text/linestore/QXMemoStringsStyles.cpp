/** @file QXMemoStringsStyles.cpp
 *  The line store's lexer states: the table of distinct states, and storing, reading and
 *  invalidating the state of each row. */
#include "text/linestore/QXMemoStringsStyles.h"

#include <algorithm>
#include <limits>
#include <mutex>

#include "text/linestore/QXMemoStrings.h"

namespace wexo {

namespace linestore {

// Stores each distinct lexer state once in a hashed table and gives every row a 16-bit word
// holding a state id and a valid bit. Setting a row's state interns it to an id and writes the
// word; reading turns the id back into a state and copies the row's valid bit into it. When the
// table is full, a sweep marks the ids found in rows, compacts the table and rewrites every row's
// word, so table and rows must change together under the store's lock. Clearing and retracting
// clears is left to the row table, apart from shifting brace levels in states that become valid
// again.
StyleTable::StyleTable(int capacity) : FCapacity(std::clamp(capacity, 2, kMaxStyleIds)) {
  FEntries.push_back(StartOfDocumentStyle());
  FHashes.push_back(HashStyle(FEntries.front()));
  Reindex();
}

// Masks off the valid bit, so a whole row word may be passed. An id past the end yields the start
// state. The reference points into FEntries, so copy the state before interning another, which may
// reallocate the vector.
const TStyle& StyleTable::At(std::uint16_t id) const noexcept {
  const std::size_t i = id & kStyleIdMask;
  return i < FEntries.size() ? FEntries[i] : FEntries.front();
}

// Linear probing that wraps at the end: with 16 slots, hash 0x2F starts at slot 15 and goes on at
// slot 0. The loop has no other exit than a match or an empty slot, so it relies on the index
// never being full.
std::size_t StyleTable::SlotOf(const TStyle& style, std::size_t hash) const noexcept {
  const std::size_t mask = FIndex.size() - 1;
  std::size_t slot = hash & mask;
  for (;; slot = (slot + 1) & mask) {
    const std::uint16_t held = FIndex[slot];
    if (held == 0) return slot;
    const std::size_t id = held - 1u;
    if (FHashes[id] == hash && SameStyleButValid(FEntries[id], style)) return slot;
  }
}

// Expects the entry and its hash to be in both vectors already, since it reads them by id.
void StyleTable::Index(std::uint16_t id) {
  // Half full at most, so that a miss stops at an empty slot soon.
  if (FEntries.size() * 2 > FIndex.size()) {
    // The rebuild enters the new id as well, so nothing is left to add. With 16 slots this happens
    // at the ninth entry, which leads to 32 slots.
    Reindex();
    return;
  }
  FIndex[SlotOf(FEntries[id], FHashes[id])] = static_cast<std::uint16_t>(id + 1u);
}

// Rebuilds the index from the stored hashes, without hashing a state again. Also needed after
// Compact, where the old slots name ids that have moved.
void StyleTable::Reindex() {
  std::size_t slots = 16;
  while (slots < FEntries.size() * 2) slots *= 2;
  FIndex.assign(slots, 0);
  for (std::size_t i = 0; i < FEntries.size(); ++i) {
    FIndex[SlotOf(FEntries[i], FHashes[i])] = static_cast<std::uint16_t>(i + 1u);
  }
}

int StyleTable::Intern(const TStyle& style) {
  const std::size_t hash = HashStyle(style);
  const std::size_t slot = SlotOf(style, hash);
  if (const std::uint16_t held = FIndex[slot]; held != 0) return held - 1;
  // Tested only after the look-up, so a full table still finds the states it holds.
  if (Full()) return -1;
  const auto id = static_cast<std::uint16_t>(FEntries.size());
  FEntries.push_back(style);
  // Validity belongs to the row, not to the shared state, so the entry is kept with the bit clear.
  FEntries.back().SetCachedValid(false);
  FHashes.push_back(hash);
  Index(id);
  return id;
}

// Kept entries close up in their old order. With four entries and only ids 2 and 3 marked, the
// result is 0, 0, 1, 2. Every row word holding an old id must be rewritten from this result before
// it is read again.
std::vector<std::uint16_t> StyleTable::Compact(const std::vector<bool>& used) {
  std::vector<std::uint16_t> renumbered(FEntries.size(), 0);
  std::vector<TStyle> kept;
  std::vector<std::size_t> keptHashes;
  kept.reserve(FEntries.size());
  keptHashes.reserve(FEntries.size());
  kept.push_back(std::move(FEntries.front()));
  keptHashes.push_back(FHashes.front());
  for (std::size_t i = 1; i < FEntries.size(); ++i) {
    if (i < used.size() && used[i]) {
      renumbered[i] = static_cast<std::uint16_t>(kept.size());
      kept.push_back(std::move(FEntries[i]));
      keptHashes.push_back(FHashes[i]);
    }
  }
  FEntries = std::move(kept);
  FHashes = std::move(keptHashes);
  Reindex();
  return renumbered;
}

}  // namespace linestore

using linestore::kStyleIdMask;
using linestore::kStyleValid;
using linestore::LoadStyleWord;
using linestore::RowRecord;
using linestore::StoreStyleWord;

TStyle TQXMemoStrings::GetStoredLineStyle(int Index) const {
  const std::lock_guard guard(FLock);
  if (!InStore(Index)) return StartOfDocumentStyle();
  const std::uint16_t word = FRows.StyleWord(Index, FThreadCursor);
  TStyle style = FStyles.At(word);
  style.SetCachedValid((word & kStyleValid) != 0);
  return style;
}

// A disabled row takes the state of the nearest enabled row above it: if rows 6 and 7 are disabled
// and row 5 is not, asking for row 7 reads row 5. The walk stops at row 0 even if that is
// disabled. bCashed tells whether the state read is valid, and is false outside the store.
TStyle TQXMemoStrings::GetLineStyle(int Index, bool& bCashed) const {
  bCashed = false;
  if (!InStore(Index)) return StartOfDocumentStyle();
  int row = Index;
  while (row > 0 && !GetLineAttribute(row).Enabled) --row;
  TStyle style = GetStoredLineStyle(row);
  bCashed = style.CachedValid();
  return style;
}

bool TQXMemoStrings::IsLineStyleValid(int Index) const {
  if (!InStore(Index)) return false;
  const std::lock_guard guard(FLock);
  return (FRows.StyleWord(Index, FThreadCursor) & kStyleValid) != 0;
}

bool TQXMemoStrings::IsLineStyleValidAs(int Index, const TStyle& Style) const {
  if (!InStore(Index)) return false;
  int row = Index;
  while (row > 0 && !GetLineAttribute(row).Enabled) --row;
  const std::lock_guard guard(FLock);
  // Checked again because the walk above ran without this lock, and the row count may have changed
  // since.
  if (!InStore(row)) return false;
  const std::uint16_t word = FRows.StyleWord(row, FThreadCursor);
  return (word & kStyleValid) != 0 && SameStyleButValid(FStyles.At(word), Style);
}

void TQXMemoStrings::SetLineStyle(int Index, const TStyle& Value) { SetLineStyle(Index, Value, Value.CachedValid()); }

void TQXMemoStrings::SetLineStyle(int Index, const TStyle& Value, bool bValid) {
  const std::lock_guard guard(FLock);
  if (!InStore(Index)) return;
  // Stops at the largest int instead of overflowing, which keeps the comparison with the pause
  // meaningful.
  if (FStyleSetsSinceCollect < std::numeric_limits<int>::max()) ++FStyleSetsSinceCollect;
  int id = FStyles.Intern(Value);
  // A sweep costs a pass over the rows; after one that freed nothing, the next waits until as
  // many states have been stored as there are rows.
  if (id < 0 && FStyleSetsSinceCollect >= FStyleCollectPause) {
    CollectStyles();
    FStyleSetsSinceCollect = 0;
    // A table still full after the sweep means that every id is in use. Otherwise the pause is
    // zero, and the next time the table fills it is swept at once.
    FStyleCollectPause = FStyles.Full() ? FRows.Count() : 0;
    id = FStyles.Intern(Value);
  }
  if (id < 0) {
    // Too many different states in use to keep one more: the row holds the start state, not
    // valid (so that it keeps no other state in use), and is rescanned when asked for.
    FRows.StoreStyle(Index, 0, FThreadCursor);
    return;
  }
  // Ids stay within 15 bits, so the valid bit can be added without touching the id.
  FRows.StoreStyle(Index, static_cast<std::uint16_t>(id | (bValid ? kStyleValid : 0)), FThreadCursor);
}

// Needs the lock held by the caller from the first pass to the last, as rows and table disagree on
// ids in between. Ids are marked in use whether or not the row's valid bit is set.
void TQXMemoStrings::CollectStyles() {
  std::vector<bool> used(static_cast<std::size_t>(FStyles.Size()), false);
  const int blocks = FRows.BlockCount();
  for (int b = 0; b < blocks; ++b) {
    const linestore::RowBlock& block = FRows.Block(b);
    const RowRecord* rows = block.rows();
    for (int i = 0; i < block.count; ++i) {
      const std::size_t id = LoadStyleWord(rows[i]) & kStyleIdMask;
      if (id < used.size()) used[id] = true;
    }
  }
  const std::vector<std::uint16_t> renumbered = FStyles.Compact(used);
  for (int b = 0; b < blocks; ++b) {
    const linestore::RowBlock& block = FRows.Block(b);
    const RowRecord* rows = block.rows();
    for (int i = 0; i < block.count; ++i) {
      const std::uint16_t word = LoadStyleWord(rows[i]);
      const std::size_t id = word & kStyleIdMask;
      const std::uint16_t fresh = id < renumbered.size() ? renumbered[id] : 0;
      // Only the number of the state changes, not the state, so the row keeps its valid bit.
      StoreStyleWord(rows[i], static_cast<std::uint16_t>(fresh | (word & kStyleValid)));
    }
  }
}

void TQXMemoStrings::ClearLineStyles() { ClearLineStylesFrom(0); }

void TQXMemoStrings::ClearLineStylesFrom(int Index) {
  // Logged, not a pass over the rows: the bits stop counting at once (RowTable::StyleWord).
  const std::lock_guard guard(FLock);
  ++FStyleEpoch;
  FRows.ClearStylesFrom(Index);
}

bool TQXMemoStrings::RetractLineStylesClear(int Index) {
  const std::lock_guard guard(FLock);
  return FRows.RetractStyleClear(Index);
}

int TQXMemoStrings::TakeStyleLowWater() {
  const std::lock_guard guard(FLock);
  return FRows.TakeStyleLowWater();
}

std::uint64_t TQXMemoStrings::RetractableStyleClear() const {
  const std::lock_guard guard(FLock);
  return FRows.RetractableStyleClear();
}

bool TQXMemoStrings::StyleValidBeforeLastClear(int Index) const {
  const std::lock_guard guard(FLock);
  return InStore(Index) && FRows.StyleValidBeforeLastClear(Index, FThreadCursor);
}

bool TQXMemoStrings::RetractLineStylesClearAt(std::uint64_t Seq, int Index) {
  const std::lock_guard guard(FLock);
  return InStore(Index) && FRows.RetractStyleClearAt(Seq, Index);
}

// When the clear cannot be retracted, nothing is shifted. Otherwise shifting starts below both the
// row and the last row stored valid since the clear: with Index 10 and that row at 14, it starts
// at 15.
bool TQXMemoStrings::RetractLineStylesClearAt(std::uint64_t Seq, int Index, const TBraceShift& Shift) {
  const std::lock_guard guard(FLock);
  if (!InStore(Index) || !FRows.RetractStyleClearAt(Seq, Index)) return false;
  // Rows stored valid since the clear below the row (the window painting on from it) hold new
  // states already; the old ones follow them.
  if (!Shift.None()) ShiftValidStylesFrom(std::max(Index, FRows.ValidStoredSinceClear()) + 1, Shift);
  return true;
}

// Takes no lock itself; the caller holds it. Each row is visited once, so a state that has been
// shifted is not shifted again, even where its new id equals another row's old one.
void TQXMemoStrings::ShiftValidStylesFrom(int First, const TBraceShift& Shift) {
  // A document holds few distinct states: each is shifted and interned once, and every row is a
  // look-up, so that a million rows cost a few milliseconds instead of a rescan.
  constexpr int kUnknown = -1;
  constexpr int kNoRoom = -2;
  // Indexed by old id and sized before any interning. Ids added during the loop lie past its end
  // and are written only to rows already passed.
  std::vector<int> shifted(static_cast<std::size_t>(FStyles.Size()), kUnknown);
  const int blocks = FRows.BlockCount();
  int first = 0;  // of the block
  for (int b = 0; b < blocks; ++b) {
    const linestore::RowBlock& block = FRows.Block(b);
    const RowRecord* rows = block.rows();
    // Skips the rows before First. With First at 150 and blocks of 100 rows, the first block has
    // nothing to do, the second starts at 50 and later ones at 0.
    for (int i = std::max(First - first, 0); i < block.count; ++i) {
      const std::uint16_t word = LoadStyleWord(rows[i]);
      const std::size_t id = word & kStyleIdMask;
      if ((word & kStyleValid) == 0 || id >= shifted.size()) continue;
      int& to = shifted[id];
      if (to == kUnknown) {
        TStyle style = FStyles.At(static_cast<std::uint16_t>(id));
        ShiftBraceLevels(style, Shift);
        to = FStyles.Intern(style);
        // No sweep is tried here: it would renumber the ids by which `shifted` is indexed.
        if (to < 0) to = kNoRoom;
      }
      if (to == kNoRoom) {
        // Without room for the shifted state, the old one would be wrong for this row, so the row
        // goes back to the start state, not valid, and the low water mark is told of it.
        StoreStyleWord(rows[i], 0);
        FRows.LowerStyleLowWater(first + i);
      } else {
        StoreStyleWord(rows[i], static_cast<std::uint16_t>(to | kStyleValid));
      }
    }
    first += block.count;
  }
}

void TQXMemoStrings::LowerStyleLowWater(int Index) {
  const std::lock_guard guard(FLock);
  FRows.LowerStyleLowWater(Index);
}

std::int64_t TQXMemoStrings::StyleRowsTouched() const {
  const std::lock_guard guard(FLock);
  return FRows.StyleRowsTouched();
}

void TQXMemoStrings::ResetStyleRowsTouched() {
  const std::lock_guard guard(FLock);
  FRows.ResetStyleRowsTouched();
}

// Counts the start state, so it is at least 1, and also states that no row uses any more but no
// sweep has dropped yet.
int TQXMemoStrings::StoredStyleCount() const {
  const std::lock_guard guard(FLock);
  return FStyles.Size();
}

}  // namespace wexo
