/** @file QXMemoStringsRows.h
 *  The line store's storage (internal to the store). Row texts live in large UTF-16 chunks (an
 *  arena: a changed row's new text goes to fresh space and the garbage is compacted away when it
 *  grows); rows are small fixed records in blocks of a few hundred, reached through a block
 *  table; per-block totals (text length, rows, first rows of logical lines, hidden rows) sit in
 *  a Fenwick tree. So finding a row, a logical line or a character offset costs O(log blocks +
 *  block size), inserting or deleting a row moves one block, and appending is amortised O(1).
 *
 *  A row keeps no attribute object while its attribute has the default values apart from a few
 *  flags, which the record holds; the store creates the object when something writes to it.
 *
 *  Threads: everything here runs on the main thread, except Get with a cursor of the caller's,
 *  which the store's locked readers use. Every write to the table happens while the store's lock
 *  is held or while the background worker is halted, so those readers never meet a change. */
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <span>
#include <utility>
#include <limits>
#include <vector>

namespace wexo {
class TAttribute;
}

namespace wexo::linestore {

/** Flags a record holds for a row without attribute object. */
enum RowBit : std::uint16_t {
  kRowWrapped = 1,
  kRowLinefeedCR = 2,
  kRowLinefeedLF = 4,
  kRowHidden = 8,
  kRowSpellCheck = 16,
  // Changed, with a change history of 1 (a row the text setter appended); only a row without
  // object keeps it in its record.
  kRowChangedOnce = 32,
  // The break before the row was U+2028 (LS), U+2029 (PS), or the row follows a U+2029's own
  // empty row (both).
  kRowLinefeedLS = 64,
  kRowLinefeedPS = 128,
};
inline constexpr std::uint16_t kRowBitsMask = 255;

/** The valid bit of a row's lexer-state word; the rest is the id in the store's state table
 *  (0: the start-of-document state). */
inline constexpr std::uint16_t kStyleValid = 0x8000;
inline constexpr std::uint16_t kStyleIdMask = 0x7FFF;
inline constexpr int kRowBitCombinations = 256;

/** One row. For a row with an attribute object the object is the truth for every flag; `bits`
 *  then mirrors its flags (all but ChangedOnce), for the totals. */
struct RowRecord {
  const char16_t* text;  // nullptr when empty
  std::uint32_t length;
  std::uint16_t bits;
  std::uint16_t style;  // the row's lexer state: an id in the store's state table and a valid bit
  TAttribute* attr;  // owned by the store; nullptr while the row keeps its defaults
};
static_assert(sizeof(RowRecord) == 24);

/** The attribute object of a record; the worker may publish one concurrently (under the lock),
 *  so the pointer is read with acquire semantics. */
[[nodiscard]] inline TAttribute* LoadAttr(const RowRecord& record) noexcept {
  return std::atomic_ref<TAttribute*>(const_cast<TAttribute*&>(record.attr)).load(std::memory_order_acquire);
}
inline void PublishAttr(RowRecord& record, TAttribute* attr) noexcept {
  std::atomic_ref<TAttribute*>(record.attr).store(attr, std::memory_order_release);
}

/** A row's lexer-state word; atomic, so that the valid bit may also be read without the lock. */
[[nodiscard]] inline std::uint16_t LoadStyleWord(const RowRecord& record) noexcept {
  return std::atomic_ref<std::uint16_t>(const_cast<std::uint16_t&>(record.style)).load(std::memory_order_relaxed);
}
/** Records are never const objects; the store's const readers reach them through const views. */
inline void StoreStyleWord(const RowRecord& record, std::uint16_t word) noexcept {
  std::atomic_ref<std::uint16_t>(const_cast<std::uint16_t&>(record.style)).store(word, std::memory_order_relaxed);
}

/** The record flags of an attribute object. */
[[nodiscard]] std::uint16_t BitsOf(const TAttribute& attr) noexcept;
/** The flags of a row, from its object when it has one. */
[[nodiscard]] inline std::uint16_t EffectiveBits(const RowRecord& record) noexcept {
  const TAttribute* attr = LoadAttr(record);
  return attr != nullptr ? BitsOf(*attr) : record.bits;
}

struct BlockTotals {
  std::int64_t length = 0;
  std::int32_t rows = 0;
  std::int32_t firstRows = 0;  // rows that start a logical line (not Wrapped)
  std::int32_t hidden = 0;
  // First rows after a U+2028 or U+2029, a break of one character in the text; and first rows
  // right after a U+2029's own empty row, which no character of their own precedes.
  std::int32_t separatorBreaks = 0;
  std::int32_t silentBreaks = 0;
  // First rows after a CR LF, and after a lone CR or LF (the rest of the CR, LF and CR LF breaks
  // record no kind: they take the document's).
  std::int32_t crlfBreaks = 0;
  std::int32_t bareBreaks = 0;

  BlockTotals& operator+=(const BlockTotals& o) noexcept {
    length += o.length;
    rows += o.rows;
    firstRows += o.firstRows;
    hidden += o.hidden;
    separatorBreaks += o.separatorBreaks;
    silentBreaks += o.silentBreaks;
    crlfBreaks += o.crlfBreaks;
    bareBreaks += o.bareBreaks;
    return *this;
  }
  BlockTotals& operator-=(const BlockTotals& o) noexcept {
    length -= o.length;
    rows -= o.rows;
    firstRows -= o.firstRows;
    hidden -= o.hidden;
    separatorBreaks -= o.separatorBreaks;
    silentBreaks -= o.silentBreaks;
    crlfBreaks -= o.crlfBreaks;
    bareBreaks -= o.bareBreaks;
    return *this;
  }
  [[nodiscard]] bool operator==(const BlockTotals&) const = default;
};

[[nodiscard]] inline BlockTotals TotalsOf(const RowRecord& record) noexcept {
  // Without branches: the sums over a block's rows stay a tight loop.
  const auto bits = static_cast<std::int32_t>(record.bits);
  const std::int32_t first = ~bits & kRowWrapped;
  const std::int32_t ls = (bits / kRowLinefeedLS) & 1;
  const std::int32_t ps = (bits / kRowLinefeedPS) & 1;
  BlockTotals t;
  t.length = record.length;
  t.rows = 1;
  t.firstRows = first;
  t.hidden = (bits / kRowHidden) & 1;
  t.separatorBreaks = first & (ls ^ ps);
  t.silentBreaks = first & ls & ps;
  const std::int32_t plain = first & (1 - (ls | ps));
  const std::int32_t cr = (bits / kRowLinefeedCR) & 1;
  const std::int32_t lf = (bits / kRowLinefeedLF) & 1;
  t.crlfBreaks = plain & cr & lf;
  t.bareBreaks = plain & (cr ^ lf);
  return t;
}

/** How many code units an offset count gives each kind of break: a CR LF, a lone CR or LF, a
 *  CR, LF or CR LF break that records no kind, and a U+2028 or U+2029. */
struct BreakWidths {
  int CrLf = 2;
  int Bare = 2;
  int Unmarked = 2;
  int Separator = 1;
};

/** Code units of the breaks before the rows that `t` totals, each as wide as `w` says; none
 *  before a continuation row or after a U+2029's own empty row. */
[[nodiscard]] inline std::int64_t BreakUnits(const BlockTotals& t, const BreakWidths& w) noexcept {
  const std::int64_t lineBreaks = t.firstRows - t.separatorBreaks - t.silentBreaks;
  const std::int64_t unmarked = lineBreaks - t.crlfBreaks - t.bareBreaks;
  return static_cast<std::int64_t>(w.CrLf) * t.crlfBreaks + static_cast<std::int64_t>(w.Bare) * t.bareBreaks +
         w.Unmarked * unmarked + static_cast<std::int64_t>(w.Separator) * t.separatorBreaks;
}

/** Code units of the breaks before the rows that `t` totals, a CR, LF or CR LF break counting
 *  `lineBreak` units and a U+2028 or U+2029 `separator` units; none before a continuation row or
 *  after a U+2029's own empty row. */
[[nodiscard]] inline std::int64_t BreakUnits(const BlockTotals& t, int lineBreak, int separator) noexcept {
  const std::int64_t lineBreaks = t.firstRows - t.separatorBreaks - t.silentBreaks;
  return lineBreak * lineBreaks + static_cast<std::int64_t>(separator) * t.separatorBreaks;
}

/** The same for the one break before a row with record flags `bits`. */
[[nodiscard]] inline int BreakUnitsBefore(std::uint16_t bits, int lineBreak, int separator) noexcept {
  const int first = ~bits & kRowWrapped;
  const int ls = (bits / kRowLinefeedLS) & 1;
  const int ps = (bits / kRowLinefeedPS) & 1;
  return first * ((1 - (ls | ps)) * lineBreak + (ls ^ ps) * separator);
}

/** The same, each kind as wide as `w` says. */
[[nodiscard]] inline int BreakUnitsBefore(std::uint16_t bits, const BreakWidths& w) noexcept {
  RowRecord record{};
  record.bits = bits;
  return static_cast<int>(BreakUnits(TotalsOf(record), w));
}

class RowTable;

/** A block of rows: this header, followed in the same allocation by the table's block
 *  capacity of records. */
struct RowBlock {
  RowTable* table;
  std::int32_t index;  // position in the table's block list
  std::int32_t count;
  BlockTotals totals;
  bool flagsDirty;  // an attribute of one of its rows changed Wrapped or Hidden
  // The table's style clears up to this one are applied to the valid bits of its rows; later
  // ones still mask them (RowTable::StyleValid).
  std::uint64_t styleSeq;

  [[nodiscard]] RowRecord* rows() noexcept { return reinterpret_cast<RowRecord*>(this + 1); }
  [[nodiscard]] const RowRecord* rows() const noexcept { return reinterpret_cast<const RowRecord*>(this + 1); }
};
static_assert(sizeof(RowBlock) % alignof(RowRecord) == 0);

/** Fenwick tree of block totals. */
class TotalsTree {
public:
  /** Room for `blocks` blocks, so that PushBack and Rebuild up to that many allocate nothing. */
  void Reserve(std::size_t blocks);
  void Rebuild(const std::vector<RowBlock*>& blocks);
  void PushBack(const BlockTotals& value);
  void Add(int block, const BlockTotals& delta) noexcept;
  /** Totals of blocks 0 .. blocks - 1. */
  [[nodiscard]] BlockTotals Prefix(int blocks) const noexcept;
  /** The largest k with key(Prefix(k)) <= target; `before` receives Prefix(k). `key` must not
   *  decrease when blocks are added. */
  template <typename Key>
  [[nodiscard]] int Descend(Key key, std::int64_t target, BlockTotals& before) const {
    int pos = 0;
    before = BlockTotals{};
    for (int step = FTopBit; step > 0; step >>= 1) {
      const int next = pos + step;
      if (next > FSize) continue;
      BlockTotals candidate = before;
      candidate += FTree[static_cast<std::size_t>(next)];
      if (key(candidate) <= target) {
        pos = next;
        before = candidate;
      }
    }
    return pos;
  }
  [[nodiscard]] int Size() const noexcept { return FSize; }

private:
  void SetSize(int size);
  std::vector<BlockTotals> FTree{BlockTotals{}};  // 1-based
  int FSize = 0;
  int FTopBit = 0;
};

/** UTF-16 text storage for the rows. */
class TextArena {
public:
  TextArena(std::size_t firstChunkUnits, std::size_t maxChunkUnits) noexcept;
  ~TextArena();
  TextArena(const TextArena&) = delete;
  TextArena& operator=(const TextArena&) = delete;
  TextArena(TextArena&& other) noexcept;
  TextArena& operator=(TextArena&& other) noexcept;

  /** Room for `units` (> 0) code units; throws std::bad_alloc. */
  [[nodiscard]] char16_t* Allocate(std::size_t units);
  /** Makes sure that allocations of `units` code units in all come without a new chunk, so that
   *  they cannot fail; throws std::bad_alloc. */
  void Reserve(std::size_t units);
  /** Reserve, with the room's first pages in place: text is written there before it is
   *  allocated (in the order it was written). Returns the room's start. */
  [[nodiscard]] char16_t* Room(std::size_t units);
  /** Where the next allocation will be (after Reserve, the start of the reserved room). */
  [[nodiscard]] char16_t* NextFree() const noexcept { return FFree; }
  /** When the text at `text` is the latest allocation and alone in its chunk, makes room behind
   *  it for `units` units in all by growing the chunk, without copying it (the system moves its
   *  pages); returns where the text is now, and the chunk's old place in [oldBegin, oldEnd),
   *  where no view may be read any more. nullptr, changing nothing, when the text is not alone
   *  or the system has no room. */
  [[nodiscard]] char16_t* GrowAlone(const char16_t* text, std::size_t length, std::size_t units,
                                    const char16_t*& oldBegin, const char16_t*& oldEnd) noexcept;
  /** Lengthens or shortens the text at `text` in place when it is the latest allocation (and,
   *  to lengthen it, the chunk has room); shortening any other text only counts the garbage. */
  [[nodiscard]] bool Resize(const char16_t* text, std::size_t length, std::size_t newLength) noexcept;
  /** A text no longer referenced. Its units stay readable until its chunk is given back
   *  (FreeEmptyChunks), as views of a text just replaced expect. */
  void Release(const char16_t* text, std::size_t units) noexcept;
  /** Whether `text` points into this arena (a view of a row). */
  [[nodiscard]] bool Holds(const char16_t* text) const noexcept;
  void Clear() noexcept;

  [[nodiscard]] std::size_t Live() const noexcept { return FLive; }
  [[nodiscard]] std::size_t Garbage() const noexcept { return FGarbage; }
  [[nodiscard]] std::size_t Reserved() const noexcept;
  [[nodiscard]] std::size_t ChunkCount() const noexcept { return FChunks.size(); }

  // ---- Compaction in steps -------------------------------------------------------------------
  // Each chunk counts its live units. A chunk left without any goes back to the system whole,
  // with nothing to move; of the others, only those where garbage outweighs the live text are
  // drained (their texts moved, a bounded number of rows at a time), and a chunk that is mostly
  // live stays where it is. Drained texts go to a chunk of their own (AllocateAside), never
  // behind the latest text: a row that grows in place (a join) keeps its room.

  /** Gives back every chunk that holds no live text, the two being written aside, calling
   *  `freed(begin, end)` for each before it goes; returns how many went. */
  template <typename F>
  std::size_t FreeEmptyChunks(F&& freed) noexcept;
  /** Marks for draining the chunks, the two being written aside, whose garbage outweighs their
   *  live text; whether any is marked now. */
  bool MarkSparseChunks() noexcept;
  /** Whether a chunk is being drained. */
  [[nodiscard]] bool Draining() const noexcept { return FDraining > 0; }
  /** Whether the live text at `text` lies in a chunk being drained. */
  [[nodiscard]] bool InDrainingChunk(const char16_t* text) const noexcept;
  /** Room for a drained text of `units` (> 0) code units, away from the latest text; throws
   *  std::bad_alloc. */
  [[nodiscard]] char16_t* AllocateAside(std::size_t units);

private:
  struct Chunk {
    char16_t* data;
    std::size_t units;
    std::size_t live = 0;
    bool draining = false;
  };
  /** A new chunk of at least `atLeast` units; its index. */
  std::size_t AddChunk(std::size_t atLeast);
  void NewChunk(std::size_t atLeast);
  void PopulateAhead(std::size_t units) noexcept;
  /** The chunk holding `text`; FChunks.size() when none does. */
  [[nodiscard]] std::size_t ChunkOf(const char16_t* text) const noexcept;
  /** Whether the text of `units` at `text` is the latest allocation of the current chunk. */
  [[nodiscard]] bool IsLatest(const char16_t* text, std::size_t units) const noexcept;
  /** The indices anew after chunks went, and the garbage counted again from the chunks. */
  void Reindex(const char16_t* current, const char16_t* aside) noexcept;
  void FreeChunk(const Chunk& chunk) noexcept;

  std::vector<Chunk> FChunks;
  std::vector<std::size_t> FByAddress;  // chunk indices in address order
  std::size_t FCurrent = 0;             // the chunk allocations come from (when there is one)
  std::size_t FAside = SIZE_MAX;        // the chunk drained texts go to; SIZE_MAX: none yet
  char16_t* FAsideFree = nullptr;
  std::size_t FAsideRoom = 0;
  std::size_t FDraining = 0;            // chunks marked for draining
  char16_t* FFree = nullptr;
  char16_t* FPopulated = nullptr;  // the current chunk's pages are in place up to here
  std::size_t FRoom = 0;
  std::size_t FNextChunk;
  std::size_t FMaxChunk;
  std::size_t FLive = 0;
  std::size_t FGarbage = 0;
};

/** Memory for row blocks: slabs that double in size, straight from the system, with a free
 *  list of released blocks. */
class BlockPool {
public:
  explicit BlockPool(std::size_t blockBytes) noexcept : FBlockBytes(blockBytes) {}
  ~BlockPool();
  BlockPool(const BlockPool&) = delete;
  BlockPool& operator=(const BlockPool&) = delete;

  [[nodiscard]] void* Take();
  void Give(void* block) noexcept;
  /** Gives every slab back to the system; every block must have been given back or dropped. */
  void Reset() noexcept;
  /** Exchanges the slabs and free blocks of two pools of the same block size. */
  void Swap(BlockPool& other) noexcept;

private:
  struct Slab {
    char* data;
    std::size_t bytes;
  };
  std::size_t FBlockBytes;
  std::vector<Slab> FSlabs;
  std::vector<void*> FFree;
  char* FNext = nullptr;
  std::size_t FLeft = 0;  // blocks left in the newest slab
  char* FPopulated = nullptr;  // the newest slab's pages are in place up to here
  std::size_t FSlabBlocks = 0;  // blocks in all slabs
  std::size_t FNextSlabBlocks = 8;
};

/** The rows in blocks, with the totals. A change that needs memory takes all of it before it
 *  changes anything: when it throws, the table is as it was. */
class RowTable {
public:
  /** Where the last lookup of one thread ended; sequential access then costs O(1). */
  struct Cursor {
    std::uint64_t generation = ~std::uint64_t{0};
    int block = 0;
    int first = 0;
  };

  RowTable(int blockCapacity, std::recursive_mutex& lock);
  ~RowTable();
  RowTable(const RowTable&) = delete;
  RowTable& operator=(const RowTable&) = delete;

  [[nodiscard]] int Count() const noexcept { return FCount; }
  [[nodiscard]] int BlockCapacity() const noexcept { return FBlockCapacity; }
  [[nodiscard]] int BlockCount() const noexcept { return static_cast<int>(FBlocks.size()); }

  /** Row `index` (0 <= index < Count). The reference is valid until the next change. */
  [[nodiscard]] const RowRecord& Get(int index) const { return Get(index, FCursor); }
  [[nodiscard]] const RowRecord& Get(int index, Cursor& cursor) const;

  void SetText(int index, const char16_t* text, std::uint32_t length);
  /** A row without attribute object: its flags. With one: the store has changed the object's
   *  flags and passes its new bits. */
  void SetBits(int index, std::uint16_t bits);
  /** Gives the row `attr` (or none), published for the worker's readers. The record's bits
   *  follow the object; without one they stay as they are. */
  void SetAttr(int index, TAttribute* attr);
  void Swap(int a, int b);
  /** Gives a row that keeps its defaults the object `attr` made from its record flags (so no
   *  total changes). Any thread, with the store's lock held and the caller's cursor. */
  void AdoptAttr(int index, TAttribute* attr, Cursor& cursor) const;
  /** The main thread's cursor. */
  [[nodiscard]] Cursor& MainCursor() const noexcept { return FCursor; }

  void Append(const RowRecord& record);
  /** Appends `n` records that keep every default (no attribute object, no valid lexer state,
   *  not wrapped), as many Appends would, with one update of the totals per block. When it
   *  throws, the records before Count()'s growth are in and the others are not. */
  void AppendPlain(const RowRecord* records, int n);
  /** The same with the records written straight into the table's blocks: `fill(rows, k)`
   *  writes the next k (> 0) plain records at `rows` and returns their totals; it must not
   *  throw. When a new block cannot be had this throws and the records filled before are in. */
  template <typename Fill>
  void AppendPlainFilled(int n, Fill&& fill);
  void Insert(int index, const RowRecord& record);
  void InsertMany(int index, const RowRecord* records, int n);
  /** Removes rows index .. index + n - 1; `onErase` is called with each record first. */
  template <typename OnErase>
  void Erase(int index, int n, OnErase&& onErase);
  /** False while no row of the table has had an attribute object since it was made or last
   *  cleared: then freeing the objects needs no pass over the rows. */
  [[nodiscard]] bool MayHoldAttrs() const noexcept { return FMayHoldAttrs.load(std::memory_order_relaxed); }
  /** Drops every block (the store has freed the texts and objects). */
  void Clear() noexcept;
  /** Exchanges the rows of two tables of the same block capacity (each keeps its lock); both
   *  count as structurally changed. */
  void SwapContents(RowTable& other) noexcept;

  /** f(index, record) for rows first .. last in order. */
  template <typename F>
  void ForEach(int first, int last, F&& f) const;
  /** The first row of first .. last whose record passes pred(index, record); last + 1 when none
   *  does. */
  template <typename Pred>
  [[nodiscard]] int FindIf(int first, int last, Pred&& pred) const;
  /** f(record) for every row; f may change the text pointer only. */
  template <typename F>
  void ForEachText(F&& f);
  /** The same for the rows of block b. */
  template <typename F>
  void ForEachTextInBlock(int b, F&& f);

  [[nodiscard]] BlockTotals Totals();
  /** Totals of rows 0 .. row - 1 (0 <= row <= Count). */
  [[nodiscard]] BlockTotals TotalsBefore(int row);
  /** The row index of the first row of logical line k (0-based); Count when there is none. */
  [[nodiscard]] int RowOfFirstRow(int k);
  /** The block holding the row where key(totals of the rows before it) passes target: the
   *  largest block b with key(totals before b) <= target. */
  template <typename Key>
  [[nodiscard]] int FindBlock(Key key, std::int64_t target, BlockTotals& before) {
    Sync();
    return FTree.Descend(key, target, before);
  }
  [[nodiscard]] const RowBlock& Block(int b) const noexcept { return *FBlocks[static_cast<std::size_t>(b)]; }
  /** The first row index of block b. */
  [[nodiscard]] int BlockFirstRow(int b);

  // ---- Lexer-state validity (with the store's lock held) --------------------------------------
  // Clearing the valid bits of every row from one on must not cost a pass over the rows below:
  // a clear is recorded in a short log, and a row's bit counts only when no clear logged after
  // its block last caught up reaches the row. A block catches up (clears its own bits from the
  // logged row on) before a valid bit is stored in it or a record leaves it; rows inserted or
  // erased above a logged row move that row with them.
  /** The valid bits of rows `row` (negative: 0) to the last stop counting. O(1). */
  void ClearStylesFrom(int row) noexcept;
  /** Takes the last clear back when it came from `row` and nothing but stores has happened
   *  since: the bits count again as they did before it, except in blocks that caught up
   *  meanwhile (those stay cleared, which only costs a rescan). False when it cannot. */
  bool RetractStyleClear(int row) noexcept;
  /** The sequence number of the last clear while it may still be taken back (0: none). */
  [[nodiscard]] std::uint64_t RetractableStyleClear() const noexcept {
    return FLastClearRetractable.load(std::memory_order_relaxed) && !FStyleClears.empty() ? FStyleSeq : 0;
  }
  /** Whether the row's valid bit counted before that clear (false when it cannot be told). */
  [[nodiscard]] bool StyleValidBeforeLastClear(int index, Cursor& cursor) const;
  /** Takes back clear `seq`, still the last, once a rescan from it found row `row` (at or below
   *  every row whose text changed before it) handing on the state it held before the clear:
   *  the rows between hold new valid states, those below their old ones. */
  bool RetractStyleClearAt(std::uint64_t seq, int row) noexcept;
  /** The lowest row whose valid bit may have stopped counting (a clear, a state stored not
   *  valid, rows inserted or erased) since the last call; from then on it counts afresh. Every
   *  row above it that counted as valid at the last call still does. */
  [[nodiscard]] int TakeStyleLowWater() noexcept;
  /** The highest row stored valid since the last clear (-1: none). */
  [[nodiscard]] int ValidStoredSinceClear() const noexcept { return FValidStoredSinceClear; }
  /** Lowers that row again to `row`: whoever took it could not vouch for the rows from there. */
  void LowerStyleLowWater(int row) noexcept;
  /** The row's lexer-state word as it counts: its valid bit dropped when a clear reaches it. */
  [[nodiscard]] std::uint16_t StyleWord(int index, Cursor& cursor) const;
  /** Stores the row's lexer-state word (a valid one after its block caught up). */
  void StoreStyle(int index, std::uint16_t word, Cursor& cursor);
  /** Row words the two above have written (stores and bits cleared on catching up). */
  [[nodiscard]] std::int64_t StyleRowsTouched() const noexcept { return FStyleRowsTouched; }
  void ResetStyleRowsTouched() noexcept { FStyleRowsTouched = 0; }
  /** Most clears the log keeps; older ones merge, which only clears more. */
  static constexpr std::size_t kMaxStyleClears = 64;

  /** Called by an attribute whose Wrapped or Hidden flag changed (main thread). */
  static void ReportFlagChange(RowBlock* block) noexcept;
  /** Brings the mirrored flags and totals of reported blocks up to date. */
  void Sync();

private:
  [[nodiscard]] std::pair<RowBlock*, int> Locate(int index, Cursor& cursor) const;
  [[nodiscard]] RowBlock* NewBlock();
  /** The last block when it has room, else a new one put at the end; for plain appends. */
  [[nodiscard]] RowBlock* PlainTail();
  /** Books `take` records just written at the end of `block` (the last one) with their totals. */
  void CountPlain(RowBlock* block, int take, const BlockTotals& added) noexcept;
  void FreeBlock(RowBlock* block) noexcept;
  void Place(RowBlock* block, int at, const RowRecord& record) noexcept;
  /** Room in the block list and the tree for `more` further blocks. */
  void ReserveBlocks(std::size_t more);
  /** Splits a full block in two halves; returns the new second block. */
  RowBlock* Split(RowBlock* block);
  /** Puts blocks into the list at `at`; ReserveBlocks has made room for them. */
  void InsertBlocks(int at, std::span<RowBlock* const> blocks) noexcept;
  /** Drops the blocks that erasing emptied. */
  void DropEmptyBlocks() noexcept;
  void Reindex(int from) noexcept;
  static BlockTotals Recount(const RowBlock& block) noexcept;
  void MergeAround(int b);
  void StructureChanged() noexcept { ++FGeneration; }
  /** The first row a clear logged after `seq` reaches (INT_MAX: none). */
  [[nodiscard]] int PendingStyleClear(std::uint64_t seq) const noexcept;
  /** Applies the pending clears to the bits of `block`, whose first row is `first`. */
  void CatchUpStyles(RowBlock* block, int first) noexcept;
  /** `delta` rows were inserted (> 0) or erased (< 0) at `row`: the logged rows follow. */
  void StyleRowsShifted(int row, int delta) noexcept;
  /** Rows first .. last changed their text (or what their scan reads of the next row). */
  void TextChanged(int first, int last) noexcept;
  void LowerStyleLow(int row) noexcept;

  struct StyleClear {
    std::uint64_t seq;
    int row;
  };

  int FBlockCapacity;
  std::recursive_mutex& FLock;
  BlockPool FPool;
  std::vector<RowBlock*> FBlocks;
  TotalsTree FTree;
  BlockTotals FTotals;
  int FCount = 0;
  std::uint64_t FGeneration = 0;
  mutable Cursor FCursor;
  bool FAnyDirty = false;
  // Both ascending: a later clear from a row at or above an earlier one's replaces it.
  std::vector<StyleClear> FStyleClears;
  // The log as it was before its last clear, while that clear may still be taken back: only
  // when the rows whose text changed before it were one row, and none has changed since.
  std::vector<StyleClear> FStyleClearsBefore;
  std::atomic<bool> FLastClearRetractable{false};  // written without the lock by appends
  int FTextChangedFirst = std::numeric_limits<int>::max(), FTextChangedLast = -1;  // since the last clear
  int FClearTextFirst = 0, FClearTextLast = -1;  // before the last clear
  int FValidStoredSinceClear = -1;  // the highest row stored valid since
  // The lowest row whose valid bit may have stopped counting since TakeStyleLowWater, as it was
  // before the last clear, and the lowest a catch-up or an invalid store reached since that clear.
  // Atomic: rows are appended without the lock while the worker takes it.
  std::atomic<int> FStyleLow{0};
  int FStyleLowBefore = 0;
  std::atomic<int> FStyleLowSinceClear{std::numeric_limits<int>::max()};
  std::uint64_t FStyleSeq = 0;
  std::int64_t FStyleRowsTouched = 0;
  // Set when a row gets an object; atomic, as the worker's readers adopt objects under the lock.
  mutable std::atomic<bool> FMayHoldAttrs{false};
};

template <typename OnErase>
void RowTable::Erase(int index, int n, OnErase&& onErase) {
  if (n <= 0) return;
  Sync();
  auto [first, offset] = Locate(index, FCursor);
  int b = first->index;
  int remaining = n;
  bool emptied = false;
  while (remaining > 0) {
    RowBlock* block = FBlocks[static_cast<std::size_t>(b)];
    const int k = std::min(remaining, block->count - offset);
    RowRecord* rows = block->rows();
    BlockTotals removed;
    for (int i = offset; i < offset + k; ++i) {
      removed += TotalsOf(rows[i]);
      onErase(static_cast<const RowRecord&>(rows[i]));
    }
    const int after = block->count - offset - k;
    if (after > 0) {
      std::memmove(static_cast<void*>(rows + offset), rows + offset + k, static_cast<std::size_t>(after) * sizeof(RowRecord));
    }
    block->count -= k;
    block->totals -= removed;
    FTotals -= removed;
    FCount -= k;
    BlockTotals delta;
    delta -= removed;
    FTree.Add(b, delta);
    if (block->count == 0) emptied = true;
    remaining -= k;
    offset = 0;
    ++b;
  }
  StructureChanged();
  StyleRowsShifted(index, -n);
  int keep = first->index;
  if (emptied) {
    DropEmptyBlocks();
    keep = std::min(keep, static_cast<int>(FBlocks.size()) - 1);
  }
  if (keep >= 0) MergeAround(keep);
}

template <typename Fill>
void RowTable::AppendPlainFilled(int n, Fill&& fill) {
  if (n <= 0) return;
  Sync();
  FLastClearRetractable = false;
  LowerStyleLow(FCount);
  while (n > 0) {
    RowBlock* block = PlainTail();
    const int take = std::min(n, FBlockCapacity - block->count);
    const BlockTotals added = fill(block->rows() + block->count, take);
    CountPlain(block, take, added);
    n -= take;
  }
}

template <typename F>
void RowTable::ForEach(int first, int last, F&& f) const {
  static_cast<void>(FindIf(first, last, [&](int index, const RowRecord& record) {
    f(index, record);
    return false;
  }));
}

template <typename Pred>
int RowTable::FindIf(int first, int last, Pred&& pred) const {
  if (first > last) return last + 1;
  Cursor cursor = FCursor;
  auto [block, offset] = Locate(first, cursor);
  int b = block->index;
  int index = first;
  while (index <= last) {
    const RowBlock* current = FBlocks[static_cast<std::size_t>(b)];
    const RowRecord* rows = current->rows();
    for (int i = offset; i < current->count && index <= last; ++i, ++index)
      if (pred(index, rows[i])) return index;
    offset = 0;
    ++b;
  }
  return last + 1;
}

template <typename F>
void RowTable::ForEachText(F&& f) {
  for (RowBlock* block : FBlocks) {
    RowRecord* rows = block->rows();
    for (int i = 0; i < block->count; ++i) f(rows[i]);
  }
}

template <typename F>
void RowTable::ForEachTextInBlock(int b, F&& f) {
  RowBlock* block = FBlocks[static_cast<std::size_t>(b)];
  RowRecord* rows = block->rows();
  for (int i = 0; i < block->count; ++i) f(rows[i]);
}

template <typename F>
std::size_t TextArena::FreeEmptyChunks(F&& freed) noexcept {
  const char16_t* current = FChunks.empty() ? nullptr : FChunks[FCurrent].data;
  const char16_t* aside = FAside < FChunks.size() ? FChunks[FAside].data : nullptr;
  std::size_t count = 0;
  std::erase_if(FChunks, [&](const Chunk& chunk) {
    if (chunk.data == current || chunk.data == aside || chunk.live != 0) return false;
    freed(static_cast<const char16_t*>(chunk.data), static_cast<const char16_t*>(chunk.data + chunk.units));
    FreeChunk(chunk);
    ++count;
    return true;
  });
  if (count > 0) Reindex(current, aside);
  return count;
}

}  // namespace wexo::linestore
