/** @file QXMemoStringsStyles.h
 *  How the line store keeps one lexer state per row without an attribute object per row (internal
 *  to the store). A document holds few different states (most rows end in the same one or in one
 *  of a handful of bracket depths), so every distinct state is kept once in a table and a row
 *  holds a 15-bit id into it plus its valid bit, in its record. The record travels with the row
 *  through inserts, deletes, swaps and sorts, so nothing else has to follow the rows.
 *
 *  Ids of states no row uses any more are reclaimed when the table fills up: a sweep over the
 *  rows renumbers the ids in use. When even the states in use fill it (an adversarial document),
 *  further new states are simply not stored: the rows stay not valid and are rescanned when asked.
 *
 *  Threads: the table and the rows' state words are read and written with the store's lock held;
 *  the words are atomic so that the valid bit can also be read without it. */
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "text/linestore/QXLexerState.h"
#include "text/linestore/QXMemoStringsRows.h"

namespace wexo::linestore {

/** Most ids a table can hand out (id 0 included). */
inline constexpr int kMaxStyleIds = kStyleIdMask + 1;

/** The distinct lexer states of one store. */
class StyleTable {
public:
  /** A table of at most `capacity` ids (2 .. kMaxStyleIds), id 0 being the state of a new row. */
  explicit StyleTable(int capacity = kMaxStyleIds);

  /** The state of `id`, with CachedValid clear. */
  [[nodiscard]] const TStyle& At(std::uint16_t id) const noexcept;
  /** The id of `style` (its CachedValid bit ignored), added when new; -1 when the table is full. */
  [[nodiscard]] int Intern(const TStyle& style);
  [[nodiscard]] int Size() const noexcept { return static_cast<int>(FEntries.size()); }
  [[nodiscard]] bool Full() const noexcept { return Size() >= FCapacity; }
  /** Keeps id 0 and the ids `used` marks; returns the new id of each old id (0 for dropped). */
  [[nodiscard]] std::vector<std::uint16_t> Compact(const std::vector<bool>& used);

private:
  /** The slot of `style` in FIndex, or of the empty slot where it would go. */
  [[nodiscard]] std::size_t SlotOf(const TStyle& style, std::size_t hash) const noexcept;
  void Index(std::uint16_t id);
  void Reindex();

  int FCapacity;
  std::vector<TStyle> FEntries;
  std::vector<std::size_t> FHashes;  // of each entry
  // Open addressing over a power-of-two count of slots, at most half of them used: each holds
  // an id plus one, 0 when empty. A look-up reads a few adjacent slots and compares whole states
  // only where the hashes agree.
  std::vector<std::uint16_t> FIndex;
};

}  // namespace wexo::linestore
