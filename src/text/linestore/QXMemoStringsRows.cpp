/** @file QXMemoStringsRows.cpp */
#include "text/linestore/QXMemoStringsRows.h"

#include <bit>
#include <functional>
#include <limits>
#include <new>

#include "platform/LargeMemory.h"
#include "text/linestore/QXTextAttribute.h"

namespace wexo::linestore {

// Packs the attribute's flags into one row word. The ta constants are bit positions, so each is
// shifted before the test, and the four linefeed flags come from the second flag word. Place,
// SetAttr and Sync store the result in the record, so totals can be summed without reading the
// attribute.
std::uint16_t BitsOf(const TAttribute& attr) noexcept {
  const std::uint32_t flags = attr.BooleanArray();
  const std::uint16_t flags2 = attr.BooleanArray2();
  std::uint16_t bits = 0;
  if ((flags & (1u << taWrapped)) != 0) bits |= kRowWrapped;
  if ((flags & (1u << taHidden)) != 0) bits |= kRowHidden;
  if ((flags & (1u << taSpellCheck)) != 0) bits |= kRowSpellCheck;
  if ((flags2 & (1u << taLinefeedCR)) != 0) bits |= kRowLinefeedCR;
  if ((flags2 & (1u << taLinefeedLF)) != 0) bits |= kRowLinefeedLF;
  if ((flags2 & (1u << taLinefeedLS)) != 0) bits |= kRowLinefeedLS;
  if ((flags2 & (1u << taLinefeedPS)) != 0) bits |= kRowLinefeedPS;
  return bits;
}

// ---------------------------------------------------------------------------------------------
// TotalsTree

void TotalsTree::SetSize(int size) {
  FSize = size;
  // The largest power of two not above the size: 13 blocks give 8, and an empty tree gives 0.
  FTopBit = size > 0 ? static_cast<int>(std::bit_floor(static_cast<unsigned>(size))) : 0;
}

namespace {

/** Capacity for n elements, growing geometrically so that reserving one more each time stays
 *  amortised O(1). */
template <typename T>
void ReserveGrowing(std::vector<T>& v, std::size_t n) {
  // With capacity 100 and n 101 this asks for 200, so the next 99 single additions cost no copy.
  if (n > v.capacity()) v.reserve(std::max(n, 2 * v.capacity()));
}

}  // namespace

// One entry more than there are blocks, because the tree counts from 1 and leaves entry 0 unused.
// With this room taken beforehand, a Rebuild or PushBack up to that many blocks does not allocate.
void TotalsTree::Reserve(std::size_t blocks) { ReserveGrowing(FTree, blocks + 1); }

// Builds the tree in linear time. Nodes are visited in ascending order, so a node has received all
// its children before it passes its own sum on to its parent.
void TotalsTree::Rebuild(const std::vector<RowBlock*>& blocks) {
  const int n = static_cast<int>(blocks.size());
  FTree.assign(static_cast<std::size_t>(n) + 1, BlockTotals{});
  for (int i = 1; i <= n; ++i) {
    FTree[static_cast<std::size_t>(i)] += blocks[static_cast<std::size_t>(i - 1)]->totals;
    // i & -i is the lowest set bit of i. Node 6 (binary 110) has lowest bit 2, so its sum goes on
    // to node 8.
    const int parent = i + (i & -i);
    if (parent <= n) FTree[static_cast<std::size_t>(parent)] += FTree[static_cast<std::size_t>(i)];
  }
  SetSize(n);
}

// Appends one block without a rebuild, in logarithmic time. push_back lands on node m only while
// FTree holds FSize + 1 entries, entry 0 included.
void TotalsTree::PushBack(const BlockTotals& value) {
  const int m = FSize + 1;
  // Node m covers blocks m - lowbit(m) + 1 .. m.
  BlockTotals node = value;
  // The difference of two prefixes yields the earlier blocks that node m covers as well. For m = 6
  // the lowest bit is 2, so the node is value + Prefix(5) - Prefix(4), which is block 5 plus the
  // new block 6.
  node += Prefix(m - 1);
  node -= Prefix(m - (m & -m));
  FTree.push_back(node);
  SetSize(m);
}

// block counts from 0, the nodes from 1. In a tree of 8 blocks, a change to block 4 updates nodes
// 5, 6 and 8, the nodes whose ranges contain it.
void TotalsTree::Add(int block, const BlockTotals& delta) noexcept {
  for (int i = block + 1; i <= FSize; i += i & -i) FTree[static_cast<std::size_t>(i)] += delta;
}

// Sums the first `blocks` blocks, the block with that index not included. Prefix(7) adds nodes 7,
// 6 and 4; Prefix(0) yields empty totals.
BlockTotals TotalsTree::Prefix(int blocks) const noexcept {
  BlockTotals sum;
  for (int i = blocks; i > 0; i -= i & -i) sum += FTree[static_cast<std::size_t>(i)];
  return sum;
}

// ---------------------------------------------------------------------------------------------
// TextArena

namespace {
/** Chunks from this size on get their pages a step ahead of the writer. */
constexpr std::size_t kPopulatedChunkUnits = std::size_t{2} << 20;

/** `units` taken from the free space at `free`, counted live in all and in its chunk. */
char16_t* takeArenaUnits(char16_t*& free, std::size_t& room, std::size_t& live, std::size_t& chunkLive, std::size_t units) noexcept {
  // The caller has made sure that units fits in room: room is unsigned and would wrap around below
  // zero. The references let the current chunk and the aside chunk share this bookkeeping.
  char16_t* text = free;
  free += units;
  room -= units;
  live += units;
  chunkLive += units;
  return text;
}
}  // namespace

// Text is cut from the front of the current chunk's free space, and a second chunk can be filled
// aside. FLive counts the units in use, FGarbage those that are neither in use nor free for the
// next text. A first chunk above the maximum raises the maximum, so chunk sizes do not shrink.
TextArena::TextArena(std::size_t firstChunkUnits, std::size_t maxChunkUnits) noexcept
    : FNextChunk(firstChunkUnits), FMaxChunk(std::max(maxChunkUnits, firstChunkUnits)) {}

TextArena::~TextArena() { Clear(); }

// The chunks change owner but stay at their addresses, so text pointers stay valid. The source
// keeps its chunk sizes and otherwise becomes an empty arena: with no room left, its next
// allocation of one or more units opens a new chunk.
TextArena::TextArena(TextArena&& other) noexcept
    : FChunks(std::move(other.FChunks)),
      FByAddress(std::move(other.FByAddress)),
      FCurrent(std::exchange(other.FCurrent, 0)),
      FAside(std::exchange(other.FAside, SIZE_MAX)),
      FAsideFree(std::exchange(other.FAsideFree, nullptr)),
      FAsideRoom(std::exchange(other.FAsideRoom, 0)),
      FDraining(std::exchange(other.FDraining, 0)),
      FFree(std::exchange(other.FFree, nullptr)),
      FPopulated(std::exchange(other.FPopulated, nullptr)),
      FRoom(std::exchange(other.FRoom, 0)),
      FNextChunk(other.FNextChunk),
      FMaxChunk(other.FMaxChunk),
      FLive(std::exchange(other.FLive, 0)),
      FGarbage(std::exchange(other.FGarbage, 0)) {
  other.FChunks.clear();
  other.FByAddress.clear();
}

// Frees this arena's own chunks first, so text handed out from them is gone. Without the self
// check, Clear would free the very chunks about to be taken over.
TextArena& TextArena::operator=(TextArena&& other) noexcept {
  if (this != &other) {
    Clear();
    FChunks = std::move(other.FChunks);
    other.FChunks.clear();
    FByAddress = std::move(other.FByAddress);
    other.FByAddress.clear();
    FCurrent = std::exchange(other.FCurrent, 0);
    FAside = std::exchange(other.FAside, SIZE_MAX);
    FAsideFree = std::exchange(other.FAsideFree, nullptr);
    FAsideRoom = std::exchange(other.FAsideRoom, 0);
    FDraining = std::exchange(other.FDraining, 0);
    FFree = std::exchange(other.FFree, nullptr);
    FPopulated = std::exchange(other.FPopulated, nullptr);
    FRoom = std::exchange(other.FRoom, 0);
    FNextChunk = other.FNextChunk;
    FMaxChunk = other.FMaxChunk;
    FLive = std::exchange(other.FLive, 0);
    FGarbage = std::exchange(other.FGarbage, 0);
  }
  return *this;
}

// Returns the index of the new chunk in FChunks. FByAddress lists the same indices ordered by
// chunk address, which ChunkOf needs for its binary search.
std::size_t TextArena::AddChunk(std::size_t units) {
  // Room in the lists first: once the chunk exists, nothing may fail. Doubling, so that many
  // small chunks cost no copy of the lists per chunk.
  if (FChunks.size() == FChunks.capacity()) FChunks.reserve(std::max<std::size_t>(8, FChunks.size() * 2));
  if (FByAddress.size() >= FByAddress.capacity()) FByAddress.reserve(std::max<std::size_t>(8, FByAddress.size() * 2));
  // The pages whose first touch costs least here: a load's text is its largest first touch.
  auto* data = static_cast<char16_t*>(platform::allocateLarge(units * sizeof(char16_t), platform::TPageSize::Cheapest));
  FChunks.push_back(Chunk{data, units});
  // std::less gives a total order even for pointers into unrelated allocations, where the built-in
  // comparison promises none.
  const auto at = std::upper_bound(FByAddress.begin(), FByAddress.end(), data, [this](const char16_t* text, std::size_t chunk) {
    return std::less<>()(text, FChunks[chunk].data);
  });
  FByAddress.insert(at, FChunks.size() - 1);
  return FChunks.size() - 1;
}

// Opens a new current chunk. Sizes double up to the maximum: a first size of 1000 and a maximum of
// 4000 give 1000, 2000, 4000, 4000. A larger request gets a chunk of its own size without
// disturbing that sequence.
void TextArena::NewChunk(std::size_t atLeast) {
  // AddChunk may throw, so it runs before any counter changes; after a failure the previous chunk
  // is still the current one.
  FCurrent = AddChunk(std::max(FNextChunk, atLeast));
  FGarbage += FRoom;  // the unused end of the previous chunk
  FFree = FChunks[FCurrent].data;
  FPopulated = FFree;
  FRoom = FChunks[FCurrent].units;
  FNextChunk = std::min(FNextChunk * 2, FMaxChunk);
}

// Allocates from the separate aside chunk, leaving FFree alone. The latest text of the current
// chunk therefore stays the latest and can still grow in place. The size sequence of the current
// chunks is not advanced here.
char16_t* TextArena::AllocateAside(std::size_t units) {
  if (units > FAsideRoom) {
    FAside = AddChunk(std::max(std::min(FNextChunk, FMaxChunk), units));
    FGarbage += FAsideRoom;  // the unused end of the previous one
    FAsideFree = FChunks[FAside].data;
    FAsideRoom = FChunks[FAside].units;
  }
  return takeArenaUnits(FAsideFree, FAsideRoom, FLive, FChunks[FAside].live, units);
}

// Finds the chunk that holds the text: the last one that starts at or before it, if the text lies
// before that chunk's end. FChunks.size() means that no chunk holds it, and callers test for that
// before indexing.
std::size_t TextArena::ChunkOf(const char16_t* text) const noexcept {
  const auto after = std::upper_bound(FByAddress.begin(), FByAddress.end(), text, [this](const char16_t* t, std::size_t chunk) {
    return std::less<>()(t, FChunks[chunk].data);
  });
  if (after == FByAddress.begin()) return FChunks.size();
  const Chunk& chunk = FChunks[*(after - 1)];
  return std::less<>()(text, chunk.data + chunk.units) ? *(after - 1) : FChunks.size();
}

// Tells whether the text is the last one cut from the current chunk. Such a text can grow in
// place, and units taken off its end become free space again instead of garbage.
bool TextArena::IsLatest(const char16_t* text, std::size_t units) const noexcept {
  // Another chunk may end right where the current one's free space begins.
  return text != nullptr && !FChunks.empty() && text + units == FFree && std::less_equal<>()(FChunks[FCurrent].data, text);
}

void TextArena::PopulateAhead(std::size_t units) noexcept {
  // A step ahead of the writer, never the whole chunk: the pages of a chunk's unused end must
  // cost no memory.
  constexpr std::size_t kStepUnits = std::size_t{512} << 10;
  // The target is clamped to the chunk's end. The step counts char16_t units, so it is 1 MiB of
  // memory beyond the units asked for.
  char16_t* const end = FFree + FRoom;
  char16_t* const wanted = std::min(end, FFree + units + kStepUnits);
  // FPopulated is a high-water mark. Release and Resize move FFree back without lowering it, so
  // pages populated once are not requested again.
  if (FPopulated >= wanted) return;
  platform::populatePages(FPopulated, static_cast<std::size_t>(wanted - FPopulated) * sizeof(char16_t));
  FPopulated = wanted;
}

char16_t* TextArena::Allocate(std::size_t units) {
  // A text that does not fit opens a new chunk rather than moving anything, so pointers handed out
  // before stay valid.
  if (units > FRoom) NewChunk(units);
  // Large chunks only: small documents should not pay for a megabyte they never write.
  if (FFree + units > FPopulated && FChunks[FCurrent].units >= kPopulatedChunkUnits) PopulateAhead(units);
  return takeArenaUnits(FFree, FRoom, FLive, FChunks[FCurrent].live, units);
}

// Makes sure the current chunk has this much room in one piece. If it has not, its unused end is
// given up as garbage.
void TextArena::Reserve(std::size_t units) {
  if (units > FRoom) NewChunk(units);
}

// Returns the free space without taking it. What is written there counts only after an Allocate,
// which returns this same address as long as it asks for no more than the units reserved here and
// nothing else was allocated in between.
char16_t* TextArena::Room(std::size_t units) {
  Reserve(units);
  if (FChunks[FCurrent].units >= kPopulatedChunkUnits) PopulateAhead(units);
  return FFree;
}

// Changes a text's length in place. Shrinking succeeds for any text; growing needs the latest text
// and enough room behind it. On false nothing has changed and the text keeps its old length.
bool TextArena::Resize(const char16_t* text, std::size_t length, std::size_t newLength) noexcept {
  const bool latest = IsLatest(text, length);
  if (newLength <= length) {
    const std::size_t freed = length - newLength;
    if (freed == 0) return true;
    FLive -= freed;
    // The latest text is known to lie in the current chunk, which saves the search.
    const std::size_t chunk = latest ? FCurrent : ChunkOf(text);
    if (chunk < FChunks.size()) FChunks[chunk].live -= freed;
    // When the latest text shrinks from 10 to 6 units, the 4 units go back to the free space. In
    // the middle of a chunk they become garbage, since text is cut only from the free end.
    if (latest) {
      FFree -= freed;
      FRoom += freed;
    } else {
      FGarbage += freed;
    }
    return true;
  }
  const std::size_t grow = newLength - length;
  if (!latest || grow > FRoom) return false;
  FFree += grow;
  FRoom -= grow;
  FLive += grow;
  FChunks[FCurrent].live += grow;
  return true;
}

// Gives a text back. Releasing the latest text moves FFree to its start, which makes the text cut
// just before it the latest in turn, so releasing in reverse order returns the room of each.
void TextArena::Release(const char16_t* text, std::size_t units) noexcept {
  if (units == 0) return;
  FLive -= units;
  // Tested before FFree moves, because the test compares the text's end with it.
  const bool latest = IsLatest(text, units);
  const std::size_t chunk = latest ? FCurrent : ChunkOf(text);
  if (chunk < FChunks.size()) FChunks[chunk].live -= units;
  if (latest) {
    FFree -= units;
    FRoom += units;
  } else {
    FGarbage += units;
  }
}

// Enlarges the current chunk when this text is the only thing in it, starting at its first unit.
// The content may move: the result is the new start, and oldBegin and oldEnd give the former
// address range so that pointers into it can be recognised. On nullptr the arena and both outputs
// are unchanged.
char16_t* TextArena::GrowAlone(const char16_t* text, std::size_t length, std::size_t units, const char16_t*& oldBegin,
                               const char16_t*& oldEnd) noexcept {
  if (length == 0 || units <= length || !IsLatest(text, length)) return nullptr;
  Chunk& chunk = FChunks[FCurrent];
  if (text != chunk.data || units <= chunk.units) return nullptr;
  char16_t* grown = nullptr;
  try {
    grown = static_cast<char16_t*>(platform::growLarge(chunk.data, chunk.units * sizeof(char16_t), units * sizeof(char16_t)));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  oldBegin = chunk.data;
  oldEnd = chunk.data + chunk.units;
  // Taken as an offset while chunk.data still holds the old address, then applied to the new one.
  const std::size_t populated = static_cast<std::size_t>(FPopulated - chunk.data);
  chunk.data = grown;
  chunk.units = units;
  FFree = grown + length;
  FRoom = units - length;
  FPopulated = grown + populated;
  // The chunk may have a new address, and ChunkOf finds nothing reliably unless FByAddress is in
  // address order.
  std::sort(FByAddress.begin(), FByAddress.end(),
            [this](std::size_t a, std::size_t b) { return std::less<>()(FChunks[a].data, FChunks[b].data); });
  return grown;
}

bool TextArena::Holds(const char16_t* text) const noexcept { return ChunkOf(text) < FChunks.size(); }

void TextArena::FreeChunk(const Chunk& chunk) noexcept {
  // Chunks go while the document is edited (a join of every line empties them by the dozen):
  // the system's freeing of their pages is not the editing thread's wait.
  platform::freeLargeAside(chunk.data, chunk.units * sizeof(char16_t));
  // Keeps FDraining equal to the number of marked chunks. The entry in FChunks is not removed
  // here; Reindex works from whatever that list holds when it is called.
  if (chunk.draining) --FDraining;
}

// Rebuilds what depends on chunk positions after chunks have left the list. Indices have shifted
// by then, so the current and the aside chunk are recognised by their data addresses.
void TextArena::Reindex(const char16_t* current, const char16_t* aside) noexcept {
  // The lists only shrink here: no allocation.
  FByAddress.resize(FChunks.size());
  for (std::size_t k = 0; k < FChunks.size(); ++k) FByAddress[k] = k;
  std::sort(FByAddress.begin(), FByAddress.end(),
            [this](std::size_t a, std::size_t b) { return std::less<>()(FChunks[a].data, FChunks[b].data); });
  FCurrent = 0;
  FAside = SIZE_MAX;
  std::size_t garbage = 0;
  for (std::size_t k = 0; k < FChunks.size(); ++k) {
    const Chunk& chunk = FChunks[k];
    // A chunk no longer being filled counts in full, as its unused end is garbage: 1000 units with
    // 300 live give 700. In the current and the aside chunk only the part handed out counts: 600
    // units handed out with 500 live give 100.
    std::size_t used = chunk.units;
    if (chunk.data == current) {
      FCurrent = k;
      used = static_cast<std::size_t>(FFree - chunk.data);
    } else if (chunk.data == aside) {
      FAside = k;
      used = static_cast<std::size_t>(FAsideFree - chunk.data);
    }
    garbage += used - chunk.live;
  }
  FGarbage = garbage;
}

// Marks chunks whose dead units outnumber the live ones: of 1000 units, 499 live marks the chunk
// and 500 does not. The result also covers chunks marked by earlier calls.
bool TextArena::MarkSparseChunks() noexcept {
  for (std::size_t k = 0; k < FChunks.size(); ++k) {
    Chunk& chunk = FChunks[k];
    // The current and the aside chunk still take new text, so a low live count there says nothing
    // about waste.
    if (k == FCurrent || k == FAside || chunk.draining) continue;
    if (chunk.units - chunk.live > chunk.live) {
      chunk.draining = true;
      ++FDraining;
    }
  }
  return FDraining > 0;
}

// A text outside every chunk counts as not draining.
bool TextArena::InDrainingChunk(const char16_t* text) const noexcept {
  const std::size_t chunk = ChunkOf(text);
  return chunk < FChunks.size() && FChunks[chunk].draining;
}

// Frees every chunk, so all text pointers into the arena become invalid. FNextChunk is kept: an
// arena filled again starts at the size it had grown to.
void TextArena::Clear() noexcept {
  for (const Chunk& chunk : FChunks) platform::freeLarge(chunk.data, chunk.units * sizeof(char16_t));
  FChunks.clear();
  FByAddress.clear();
  FCurrent = 0;
  FAside = SIZE_MAX;
  FAsideFree = nullptr;
  FAsideRoom = 0;
  FDraining = 0;
  FFree = nullptr;
  FPopulated = nullptr;
  FRoom = 0;
  FLive = 0;
  FGarbage = 0;
}

// Counts whole chunks, with their garbage and free ends, not just live text.
std::size_t TextArena::Reserved() const noexcept {
  std::size_t units = 0;
  for (const Chunk& chunk : FChunks) units += chunk.units;
  return units;
}

// ---------------------------------------------------------------------------------------------
// BlockPool

namespace {

// Slabs double in size up to this many blocks; after a Reset they run 8, 16, 32 and so on to 512.
constexpr std::size_t kMaxSlabBlocks = 512;
/** Slabs from this size on get their pages a step ahead of the blocks taken: one call into the
 *  kernel instead of a fault per page, and never the pages of blocks not taken yet. */
constexpr std::size_t kPopulatedSlabBytes = std::size_t{2} << 20;
// Counted in bytes, unlike the arena's step: 512 KiB.
constexpr std::size_t kPopulateStepBytes = std::size_t{512} << 10;

}  // namespace

BlockPool::~BlockPool() { Reset(); }

// Returns raw storage for one block; the caller constructs the object in it. Blocks given back are
// reused first, the latest one first, and only then is the current slab cut further.
void* BlockPool::Take() {
  if (!FFree.empty()) {
    void* block = FFree.back();
    FFree.pop_back();
    return block;
  }
  if (FLeft == 0) {
    const std::size_t blocks = FNextSlabBlocks;
    const std::size_t bytes = blocks * FBlockBytes;
    // Both lists get their room before the slab is allocated. If a reservation throws, no slab
    // exists yet that could leak, and the counters are unchanged.
    FSlabs.reserve(FSlabs.size() + 1);
    FFree.reserve(FSlabBlocks + blocks);  // room for every block of every slab: Give never allocates
    auto* data = static_cast<char*>(platform::allocateLarge(bytes, platform::TPageSize::Cheapest));
    FSlabs.push_back(Slab{data, bytes});
    FSlabBlocks += blocks;
    FNext = data;
    // A null FPopulated turns populating off for small slabs.
    FPopulated = bytes >= kPopulatedSlabBytes ? data : nullptr;
    FLeft = blocks;
    FNextSlabBlocks = std::min(FNextSlabBlocks * 2, kMaxSlabBlocks);
  }
  // Populates before the block is handed out, as soon as the block would reach past the populated
  // part. The step ends at the slab's end, worked out from the blocks still left in it.
  if (FPopulated != nullptr && FNext + FBlockBytes > FPopulated) {
    char* const slabEnd = FNext + FLeft * FBlockBytes;
    char* const wanted = std::min(slabEnd, FNext + FBlockBytes + kPopulateStepBytes);
    platform::populatePages(FPopulated, static_cast<std::size_t>(wanted - FPopulated));
    FPopulated = wanted;
  }
  void* block = FNext;
  FNext += FBlockBytes;
  --FLeft;
  return block;
}

// The block must come from this pool and its object must already be destroyed. Giving the same
// block twice would hand it out to two owners.
void BlockPool::Give(void* block) noexcept { FFree.push_back(block); }

// Frees the slabs whether or not their blocks have been given back, and runs no destructors. Every
// block pointer from this pool is invalid afterwards.
void BlockPool::Reset() noexcept {
  for (const Slab& slab : FSlabs) platform::freeLarge(slab.data, slab.bytes);
  FSlabs.clear();
  FFree.clear();
  FNext = nullptr;
  FPopulated = nullptr;
  FLeft = 0;
  FSlabBlocks = 0;
  FNextSlabBlocks = 8;
}

// The block size is exchanged with the slabs, since they were cut to that size.
void BlockPool::Swap(BlockPool& other) noexcept {
  std::swap(FBlockBytes, other.FBlockBytes);
  FSlabs.swap(other.FSlabs);
  FFree.swap(other.FFree);
  std::swap(FNext, other.FNext);
  std::swap(FLeft, other.FLeft);
  std::swap(FPopulated, other.FPopulated);
  std::swap(FSlabBlocks, other.FSlabBlocks);
  std::swap(FNextSlabBlocks, other.FNextSlabBlocks);
}

// ---------------------------------------------------------------------------------------------
// RowTable

RowTable::RowTable(int blockCapacity, std::recursive_mutex& lock)
    : FBlockCapacity(std::max(blockCapacity, 2)),
      FLock(lock),
      FPool(sizeof(RowBlock) + static_cast<std::size_t>(FBlockCapacity) * sizeof(RowRecord)) {
  // The clear log holds at most kMaxStyleClears entries. With the room for the log and its saved
  // copy taken here, ClearStylesFrom and the retracting methods can be noexcept, as they do not
  // allocate.
  FStyleClears.reserve(kMaxStyleClears);
  FStyleClearsBefore.reserve(kMaxStyleClears);
}

RowTable::~RowTable() { Clear(); }

// One pool block holds the header and room for FBlockCapacity records. Starting with the current
// FStyleSeq means that no earlier clear applies to the block; code that moves existing rows into
// it must set the sequence of their old block instead.
RowBlock* RowTable::NewBlock() { return new (FPool.Take()) RowBlock{this, 0, 0, BlockTotals{}, false, FStyleSeq}; }

void RowTable::FreeBlock(RowBlock* block) noexcept {
  block->~RowBlock();
  FPool.Give(block);
}

// Drops all rows at once by resetting the pool rather than freeing block by block. FStyleSeq runs
// on, so sequence numbers are not used a second time.
void RowTable::Clear() noexcept {
  FBlocks.clear();
  FPool.Reset();
  // Rebuilding from the empty list leaves entry 0 in the tree, which PushBack relies on.
  FTree.Rebuild(FBlocks);
  FTotals = BlockTotals{};
  FCount = 0;
  FAnyDirty = false;
  FMayHoldAttrs.store(false, std::memory_order_relaxed);
  FStyleClears.clear();
  FLastClearRetractable = false;
  FStyleLow.store(0, std::memory_order_relaxed);
  StructureChanged();
}

// Exchanges the rows of two tables without copying records. FBlockCapacity stays with each table,
// so both must have been made with the same capacity.
void RowTable::SwapContents(RowTable& other) noexcept {
  FPool.Swap(other.FPool);
  FBlocks.swap(other.FBlocks);
  std::swap(FTree, other.FTree);
  std::swap(FTotals, other.FTotals);
  std::swap(FCount, other.FCount);
  std::swap(FAnyDirty, other.FAnyDirty);
  std::swap(FStyleClears, other.FStyleClears);
  std::swap(FStyleSeq, other.FStyleSeq);
  const bool attrs = MayHoldAttrs();
  FMayHoldAttrs.store(other.MayHoldAttrs(), std::memory_order_relaxed);
  other.FMayHoldAttrs.store(attrs, std::memory_order_relaxed);
  // The saved state needed to take a clear back is not exchanged, so neither table may retract its
  // last clear.
  FLastClearRetractable = other.FLastClearRetractable = false;
  FStyleLow.store(0, std::memory_order_relaxed);
  other.FStyleLow.store(0, std::memory_order_relaxed);
  // Blocks point back to their table, and ReportFlagChange marks the table through that pointer.
  for (RowBlock* block : FBlocks) block->table = this;
  for (RowBlock* block : other.FBlocks) block->table = &other;
  StructureChanged();
  other.StructureChanged();
}

// Writes a record into a slot and makes the block the owner of its attribute. Bits are derived
// from the attribute when there is one, overriding those in the record, so callers compute totals
// from the slot and not from what they passed in. Counts and totals are left to the caller.
void RowTable::Place(RowBlock* block, int at, const RowRecord& record) noexcept {
  RowRecord& slot = block->rows()[at];
  slot = record;
  if (record.attr != nullptr) {
    FMayHoldAttrs.store(true, std::memory_order_relaxed);
    record.attr->FOwnerBlock = block;
    slot.bits = BitsOf(*record.attr);
  }
}

// A block's index is its position in FBlocks, and tree updates use it. It must be renewed from the
// first position that shifted.
void RowTable::Reindex(int from) noexcept {
  for (std::size_t i = static_cast<std::size_t>(std::max(from, 0)); i < FBlocks.size(); ++i) {
    FBlocks[i]->index = static_cast<std::int32_t>(i);
  }
}

BlockTotals RowTable::Recount(const RowBlock& block) noexcept {
  BlockTotals totals;
  const RowRecord* rows = block.rows();
  for (int i = 0; i < block.count; ++i) totals += TotalsOf(rows[i]);
  return totals;
}

// Finds the block and offset of a row, with 0 <= index < FCount. The cursor remembers a block and
// its first row, so a walk to neighbouring rows avoids the tree search. With blocks of 100 rows
// and the cursor at first row 200, index 305 moves it to first row 300 and returns offset 5.
std::pair<RowBlock*, int> RowTable::Locate(int index, Cursor& cursor) const {
  const int blocks = static_cast<int>(FBlocks.size());
  // A cursor counts only for the generation it was set in; otherwise its block number and first
  // row may belong to an older arrangement.
  if (cursor.generation == FGeneration && cursor.block < blocks) {
    RowBlock* block = FBlocks[static_cast<std::size_t>(cursor.block)];
    if (index >= cursor.first) {
      if (index < cursor.first + block->count) return {block, index - cursor.first};
      const int nextFirst = cursor.first + block->count;
      if (cursor.block + 1 < blocks) {
        RowBlock* next = FBlocks[static_cast<std::size_t>(cursor.block + 1)];
        if (index < nextFirst + next->count) {
          ++cursor.block;
          cursor.first = nextFirst;
          return {next, index - nextFirst};
        }
      }
    } else if (cursor.block > 0) {
      RowBlock* previous = FBlocks[static_cast<std::size_t>(cursor.block - 1)];
      const int previousFirst = cursor.first - previous->count;
      if (index >= previousFirst) {
        --cursor.block;
        cursor.first = previousFirst;
        return {previous, index - previousFirst};
      }
    }
  }
  BlockTotals before;
  // Descends by row counts to the block that contains the index; before receives the totals of all
  // blocks ahead of it.
  const int b = FTree.Descend([](const BlockTotals& t) { return std::int64_t{t.rows}; }, index, before);
  cursor.generation = FGeneration;
  cursor.block = b;
  cursor.first = before.rows;
  return {FBlocks[static_cast<std::size_t>(b)], index - before.rows};
}

// Does not call Sync, so the record's bits may lag behind an attribute whose flag change has been
// reported but not yet applied.
const RowRecord& RowTable::Get(int index, Cursor& cursor) const {
  auto [block, offset] = Locate(index, cursor);
  return block->rows()[offset];
}

// Stores the pointer, not a copy, so the text must outlive its use by the row. Length 0 is stored
// as nullptr. Going from 12 to 7 units adds -5 to the block, the table and the tree, which must
// agree at all times.
void RowTable::SetText(int index, const char16_t* text, std::uint32_t length) {
  auto [block, offset] = Locate(index, FCursor);
  RowRecord& record = block->rows()[offset];
  BlockTotals delta;
  delta.length = static_cast<std::int64_t>(length) - static_cast<std::int64_t>(record.length);
  record.text = length != 0 ? text : nullptr;
  record.length = length;
  TextChanged(index, index);
  if (delta.length != 0) {
    block->totals += delta;
    FTotals += delta;
    FTree.Add(block->index, delta);
  }
}

// Syncs first so that record.bits is what the totals were counted from. The row's attribute is not
// written: when its block is next synced, the bits are taken from the attribute again.
void RowTable::SetBits(int index, std::uint16_t bits) {
  Sync();
  auto [block, offset] = Locate(index, FCursor);
  RowRecord& record = block->rows()[offset];
  // Both records have no text, so the text length stays out of the difference and only the effect
  // of the bits remains.
  BlockTotals delta = TotalsOf(RowRecord{nullptr, 0, bits, 0, nullptr});
  delta -= TotalsOf(RowRecord{nullptr, 0, record.bits, 0, nullptr});
  // The scan of the row above reads whether this one continues its line.
  if (((record.bits ^ bits) & kRowWrapped) != 0) TextChanged(index - 1, index);
  record.bits = bits;
  if (!(delta == BlockTotals{})) {
    block->totals += delta;
    FTotals += delta;
    FTree.Add(block->index, delta);
  }
}

void RowTable::SetAttr(int index, TAttribute* attr) {
  // Must come before the attribute is replaced: a flag change still pending on the old one could
  // not be read afterwards.
  Sync();
  auto [block, offset] = Locate(index, FCursor);
  RowRecord& record = block->rows()[offset];
  TAttribute* old = record.attr;
  if (old != nullptr && old != attr) old->FOwnerBlock = nullptr;
  // With a null attribute the row keeps its last bits, so its totals do not change.
  if (attr != nullptr) {
    FMayHoldAttrs.store(true, std::memory_order_relaxed);
    attr->FOwnerBlock = block;
    BlockTotals delta = TotalsOf(RowRecord{nullptr, 0, BitsOf(*attr), 0, nullptr});
    delta -= TotalsOf(RowRecord{nullptr, 0, record.bits, 0, nullptr});
    if (((record.bits ^ BitsOf(*attr)) & kRowWrapped) != 0) TextChanged(index - 1, index);
    record.bits = BitsOf(*attr);
    block->totals += delta;
    FTotals += delta;
    FTree.Add(block->index, delta);
  }
  PublishAttr(record, attr);
}

// Attaches an attribute without recomputing bits or totals, so its flags must match the bits the
// record already has. It works with the caller's cursor rather than the table's own.
void RowTable::AdoptAttr(int index, TAttribute* attr, Cursor& cursor) const {
  auto [block, offset] = Locate(index, cursor);
  FMayHoldAttrs.store(true, std::memory_order_relaxed);
  attr->FOwnerBlock = block;
  PublishAttr(block->rows()[offset], attr);
}

void RowTable::Swap(int a, int b) {
  if (a == b) return;
  Sync();
  // A record's stale valid bit must not reach a row no clear covers.
  auto [blockA, offsetA] = Locate(a, FCursor);
  CatchUpStyles(blockA, a - offsetA);
  auto [blockB, offsetB] = Locate(b, FCursor);
  CatchUpStyles(blockB, b - offsetB);
  RowRecord& ra = blockA->rows()[offsetA];
  RowRecord& rb = blockB->rows()[offsetB];
  std::swap(ra, rb);
  // The range starts one row above the lower index, because the scan of that row reads whether the
  // next one continues its line.
  TextChanged(std::min(a, b) - 1, std::max(a, b));
  LowerStyleLow(std::min(a, b));
  // Within one block neither the owner of the attributes nor any sum changes.
  if (blockA == blockB) return;
  if (ra.attr != nullptr) ra.attr->FOwnerBlock = blockA;
  if (rb.attr != nullptr) rb.attr->FOwnerBlock = blockB;
  // After the exchange ra holds the record that came from b. With lengths 10 at a and 4 at b,
  // block A gets -6 and block B +6; the table's totals stay the same.
  BlockTotals delta = TotalsOf(ra);
  delta -= TotalsOf(rb);
  blockA->totals += delta;
  FTree.Add(blockA->index, delta);
  BlockTotals back;
  back -= delta;
  blockB->totals += back;
  FTree.Add(blockB->index, back);
}

// Room in the block list and the tree is taken before blocks are created and linked. Linking then
// cannot fail halfway and leave the two with different sizes.
void RowTable::ReserveBlocks(std::size_t more) {
  ReserveGrowing(FBlocks, FBlocks.size() + more);
  FTree.Reserve(FBlocks.size() + more);
}

// Adds a row behind the last one. No existing row moves, so cursors stay correct and
// StructureChanged is not called.
void RowTable::Append(const RowRecord& record) {
  Sync();
  FLastClearRetractable = false;
  // A new row without a valid state changes no state kept above it, unless it continues the
  // last row's line (its scan reads that).
  if ((LoadStyleWord(record) & kStyleValid) != 0 || (record.bits & kRowWrapped) != 0) TextChanged(FCount - 1, FCount);
  LowerStyleLow(FCount);
  RowBlock* block = FBlocks.empty() ? nullptr : FBlocks.back();
  if (block == nullptr || block->count == FBlockCapacity) {
    ReserveBlocks(1);
    block = NewBlock();
    block->index = static_cast<std::int32_t>(FBlocks.size());
    FBlocks.push_back(block);
    // The new block enters the tree with empty totals; the Add at the end brings in the row.
    FTree.PushBack(BlockTotals{});
  } else if ((LoadStyleWord(record) & kStyleValid) != 0) {
    CatchUpStyles(block, FCount - block->count);  // as Insert does
  }
  Place(block, block->count, record);
  // Read from the slot, since Place may have replaced the bits.
  const BlockTotals added = TotalsOf(block->rows()[block->count]);
  ++block->count;
  block->totals += added;
  FTotals += added;
  FTree.Add(block->index, added);
  ++FCount;
}

// Returns a last block with at least one free slot, adding an empty one if needed. The caller
// writes the rows from block->count on and then reports them through CountPlain.
RowBlock* RowTable::PlainTail() {
  RowBlock* block = FBlocks.empty() ? nullptr : FBlocks.back();
  if (block != nullptr && block->count < FBlockCapacity) return block;
  ReserveBlocks(1);
  block = NewBlock();
  block->index = static_cast<std::int32_t>(FBlocks.size());
  FBlocks.push_back(block);
  FTree.PushBack(BlockTotals{});
  return block;
}

// Counts rows already written behind the block's last one; added must be exactly their totals.
void RowTable::CountPlain(RowBlock* block, int take, const BlockTotals& added) noexcept {
  block->count += take;
  block->totals += added;
  FTotals += added;
  FTree.Add(block->index, added);
  FCount += take;
}

// Copies records bytewise without Place, so no attribute gets an owner and no bits are refreshed:
// the records must carry no attribute. records is captured by reference and advances with each
// block filled, so the next call continues where the last one stopped.
void RowTable::AppendPlain(const RowRecord* records, int n) {
  AppendPlainFilled(n, [&records](RowRecord* rows, int take) noexcept {
    std::memcpy(static_cast<void*>(rows), records, static_cast<std::size_t>(take) * sizeof(RowRecord));
    records += take;
    BlockTotals added;
    for (int i = 0; i < take; ++i) added += TotalsOf(rows[i]);
    return added;
  });
}

// Moves the upper half into a new block behind this one: 5 rows become 2 and 3. As the capacity is
// at least 2, neither half of a full block is empty. The table's row count and totals do not
// change.
RowBlock* RowTable::Split(RowBlock* block) {
  ReserveBlocks(1);
  RowBlock* second = NewBlock();
  // The moved rows still owe the same clears. The current sequence set by NewBlock would make
  // stale valid bits count as good.
  second->styleSeq = block->styleSeq;
  const int half = block->count / 2;
  const int moved = block->count - half;
  RowRecord* from = block->rows() + half;
  for (int i = 0; i < moved; ++i) Place(second, i, from[i]);
  second->count = moved;
  block->count = half;
  block->totals = Recount(*block);
  second->totals = Recount(*second);
  InsertBlocks(block->index + 1, std::span<RowBlock* const>(&second, 1));
  return second;
}

// Needs a ReserveBlocks beforehand, since nothing here may throw. Blocks put in the middle shift
// the tree's later nodes, hence the full rebuild.
void RowTable::InsertBlocks(int at, std::span<RowBlock* const> blocks) noexcept {
  FBlocks.insert(FBlocks.begin() + at, blocks.begin(), blocks.end());
  Reindex(at);
  FTree.Rebuild(FBlocks);
  StructureChanged();
}

void RowTable::Insert(int index, const RowRecord& record) {
  if (index >= FCount) {
    Append(record);
    return;
  }
  Sync();
  auto [block, offset] = Locate(index, FCursor);
  // A valid state travels with its record: the block it joins sees no older clear.
  if ((LoadStyleWord(record) & kStyleValid) != 0) CatchUpStyles(block, index - offset);
  if (block->count == FBlockCapacity) {
    RowBlock* second = Split(block);
    // An offset equal to the first half's count stays there as an append. With 8 rows split 4 and
    // 4, offset 4 goes to the end of the first block and offset 6 becomes offset 2 in the second.
    if (offset > block->count) {
      offset -= block->count;
      block = second;
    }
  }
  RowRecord* rows = block->rows();
  // The ranges overlap, which memmove allows. The rows stay in the same block, so the owners of
  // their attributes remain right.
  std::memmove(static_cast<void*>(rows + offset + 1), rows + offset,
               static_cast<std::size_t>(block->count - offset) * sizeof(RowRecord));
  Place(block, offset, record);
  const BlockTotals added = TotalsOf(rows[offset]);
  ++block->count;
  block->totals += added;
  FTotals += added;
  FTree.Add(block->index, added);
  ++FCount;
  StructureChanged();
  StyleRowsShifted(index, 1);
}

// Inserts n rows together, in place if the block has room for them, otherwise spread over fresh
// blocks. records must not point into this table, whose rows move before the records are read.
void RowTable::InsertMany(int index, const RowRecord* records, int n) {
  if (n <= 0) return;
  if (index >= FCount) {
    for (int i = 0; i < n; ++i) Append(records[i]);
    return;
  }
  if (n == 1) {
    Insert(index, records[0]);
    return;
  }
  Sync();
  auto [block, offset] = Locate(index, FCursor);
  if (std::any_of(records, records + n, [](const RowRecord& r) { return (LoadStyleWord(r) & kStyleValid) != 0; })) {
    CatchUpStyles(block, index - offset);
  }
  RowRecord* rows = block->rows();
  if (block->count + n <= FBlockCapacity) {
    std::memmove(static_cast<void*>(rows + offset + n), rows + offset,
                 static_cast<std::size_t>(block->count - offset) * sizeof(RowRecord));
    BlockTotals added;
    for (int i = 0; i < n; ++i) {
      Place(block, offset + i, records[i]);
      added += TotalsOf(rows[offset + i]);
    }
    block->count += n;
    block->totals += added;
    FTotals += added;
    FTree.Add(block->index, added);
    FCount += n;
    StructureChanged();
    StyleRowsShifted(index, n);
    return;
  }
  // Cut the block at the insertion point; the new rows and then the old tail fill it and as
  // many fresh blocks as they need, all taken before the first row moves.
  std::vector<RowRecord> tail(rows + offset, rows + block->count);
  // Computed in 64 bits so the sum cannot overflow an int. With capacity 100, offset 30, 250 new
  // rows and a tail of 50 the total is 330, which needs 4 blocks: this one and 3 fresh ones.
  const std::int64_t total = std::int64_t{offset} + n + static_cast<std::int64_t>(tail.size());
  const auto newBlocks = static_cast<std::size_t>((total + FBlockCapacity - 1) / FBlockCapacity - 1);
  std::vector<RowBlock*> added;
  added.reserve(newBlocks);
  ReserveBlocks(newBlocks);
  try {
    while (added.size() < newBlocks) added.push_back(NewBlock());
  } catch (...) {
    // No row has moved yet, so returning the blocks leaves the table as it was.
    for (RowBlock* taken : added) FreeBlock(taken);
    throw;
  }
  // The old tail may move into these blocks and still owes the clears this block has not applied.
  for (RowBlock* fresh : added) fresh->styleSeq = block->styleSeq;
  block->count = offset;
  RowBlock* current = block;
  std::size_t next = 0;
  auto place = [&](const RowRecord& record) {
    // Each block is filled completely before the next is used, which is why the number computed
    // above is enough.
    if (current->count == FBlockCapacity) current = added[next++];
    Place(current, current->count, record);
    ++current->count;
  };
  for (int i = 0; i < n; ++i) place(records[i]);
  for (const RowRecord& record : tail) place(record);
  // Still the sum from before the cut, as only count has changed so far. grown becomes the net
  // change over this block and the fresh ones.
  const BlockTotals old = block->totals;
  block->totals = Recount(*block);
  BlockTotals grown = block->totals;
  grown -= old;
  for (RowBlock* fresh : added) {
    fresh->totals = Recount(*fresh);
    grown += fresh->totals;
  }
  FTotals += grown;
  FCount += n;
  if (added.empty()) {
    FTree.Add(block->index, grown);
    StructureChanged();
  } else {
    InsertBlocks(block->index + 1, added);
  }
  StyleRowsShifted(index, n);
}

// Frees blocks without rows and closes the gaps in a single pass that keeps the order. Positions
// shift, so the indices and the tree are renewed.
void RowTable::DropEmptyBlocks() noexcept {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < FBlocks.size(); ++i) {
    RowBlock* block = FBlocks[i];
    if (block->count == 0) FreeBlock(block);
    else FBlocks[kept++] = block;
  }
  FBlocks.resize(kept);
  Reindex(0);
  FTree.Rebuild(FBlocks);
}

// Joins block b with the next one or, failing that, with the one before it; at most one pair is
// joined. The pair may fill no more than half a block, so the result has room for further inserts
// before it must split.
void RowTable::MergeAround(int b) {
  const int limit = FBlockCapacity / 2;
  auto mergeInto = [&](int left) -> bool {
    if (left < 0 || left + 1 >= static_cast<int>(FBlocks.size())) return false;
    RowBlock* a = FBlocks[static_cast<std::size_t>(left)];
    RowBlock* c = FBlocks[static_cast<std::size_t>(left + 1)];
    if (a->count + c->count > limit) return false;
    if (a->styleSeq != c->styleSeq) {
      // One block takes the rows of both: first both see the same clears.
      const int first = FTree.Prefix(left).rows;
      CatchUpStyles(a, first);
      CatchUpStyles(c, first + a->count);
    }
    // Place makes the surviving block the owner of the attributes before c is freed.
    for (int i = 0; i < c->count; ++i) Place(a, a->count + i, c->rows()[i]);
    a->count += c->count;
    a->totals += c->totals;
    FBlocks.erase(FBlocks.begin() + left + 1);
    FreeBlock(c);
    Reindex(left + 1);
    FTree.Rebuild(FBlocks);
    StructureChanged();
    return true;
  };
  if (!mergeInto(b)) mergeInto(b - 1);
}

BlockTotals RowTable::Totals() {
  Sync();
  return FTotals;
}

int RowTable::BlockFirstRow(int b) {
  Sync();
  return FTree.Prefix(b).rows;
}

// Totals of all rows above the given one; a row past the end yields the totals of the whole table.
// At offset 90 in a block of 100 rows, it takes the block's sum and subtracts the last 10 rows.
BlockTotals RowTable::TotalsBefore(int row) {
  Sync();
  if (row >= FCount) return FTotals;
  if (row <= 0) return BlockTotals{};
  auto [block, offset] = Locate(row, FCursor);
  BlockTotals totals = FTree.Prefix(block->index);
  const RowRecord* rows = block->rows();
  // Sum the shorter side of the row inside its block.
  if (offset <= block->count / 2) {
    for (int i = 0; i < offset; ++i) totals += TotalsOf(rows[i]);
  } else {
    totals += block->totals;
    for (int i = offset; i < block->count; ++i) totals -= TotalsOf(rows[i]);
  }
  return totals;
}

// Finds the k-th row, counted from 0, that does not continue the line above it. If row 1 of three
// rows is wrapped, k = 1 yields row 2. A negative k yields 0, and a k past the last such row
// yields FCount.
int RowTable::RowOfFirstRow(int k) {
  Sync();
  if (k < 0) return 0;
  if (k >= FTotals.firstRows) return FCount;
  BlockTotals before;
  const int b = FTree.Descend([](const BlockTotals& t) { return std::int64_t{t.firstRows}; }, k, before);
  const RowBlock& block = *FBlocks[static_cast<std::size_t>(b)];
  int seen = before.firstRows;
  const RowRecord* rows = block.rows();
  for (int i = 0; i < block.count; ++i) {
    if ((rows[i].bits & kRowWrapped) == 0) {
      if (seen == k) return before.rows + i;
      ++seen;
    }
  }
  return FCount;  // not reached while the totals are right
}

// Only marks the block and its table. The recount waits for the next Sync, so many flag changes in
// one block cost a single recount.
void RowTable::ReportFlagChange(RowBlock* block) noexcept {
  block->flagsDirty = true;
  block->table->FAnyDirty = true;
  // A wrap flag may have changed, which the scan of the row above reads: which row is not known.
  block->table->FLastClearRetractable = false;
}

// Brings bits and totals up to date with flags changed in the attributes. Methods that read or
// adjust sums depending on the bits call it first. The lock is recursive, so a thread already
// holding it can enter here.
void RowTable::Sync() {
  if (!FAnyDirty) return;
  const std::lock_guard guard(FLock);
  for (RowBlock* block : FBlocks) {
    if (!block->flagsDirty) continue;
    RowRecord* rows = block->rows();
    for (int i = 0; i < block->count; ++i) {
      // Rows without an attribute keep their own bits.
      if (rows[i].attr != nullptr) rows[i].bits = BitsOf(*rows[i].attr);
    }
    const BlockTotals fresh = Recount(*block);
    BlockTotals delta = fresh;
    delta -= block->totals;
    block->totals = fresh;
    FTotals += delta;
    FTree.Add(block->index, delta);
    block->flagsDirty = false;
  }
  FAnyDirty = false;
}

// ---- Lexer-state validity ----------------------------------------------------------------------

void RowTable::ClearStylesFrom(int row) noexcept {
  // A clear does not visit the rows. It is logged as a sequence number and a first row; readers
  // check the log through PendingStyleClear, and blocks apply it later in CatchUpStyles.
  row = std::max(row, 0);
  // The last clear reaches these rows already and nothing has made them valid or changed text
  // since: it stands for this one too, and can still be taken back.
  if (RetractableStyleClear() != 0 && FStyleClears.back().row <= row && FValidStoredSinceClear < row &&
      FTextChangedFirst > FTextChangedLast)
    return;
  FLastClearRetractable = false;
  if (row >= FCount) return;
  ++FStyleSeq;
  FValidStoredSinceClear = -1;
  // Keeps the log as it stood, because the steps below may drop or merge entries that a retraction
  // has to bring back.
  FStyleClearsBefore.assign(FStyleClears.begin(), FStyleClears.end());  // within the reserved room
  FLastClearRetractable = true;
  // The range of text changed so far becomes the reason for this clear, and a new, empty range
  // begins. A first row above the last one means empty.
  FClearTextFirst = FTextChangedFirst;
  FClearTextLast = FTextChangedLast;
  FTextChangedFirst = std::numeric_limits<int>::max();
  FTextChangedLast = -1;
  // The low-water mark from before is kept, and a second mark collects what is lowered from now
  // on. A retraction combines the two, so only the lowering by the clear itself is undone.
  FStyleLowBefore = FStyleLow.load(std::memory_order_relaxed);
  FStyleLowSinceClear.store(std::numeric_limits<int>::max(), std::memory_order_relaxed);
  FStyleLow.store(std::min(FStyleLowBefore, row), std::memory_order_relaxed);
  while (!FStyleClears.empty() && FStyleClears.back().row >= row) FStyleClears.pop_back();
  // Entries at or below the new row are gone by now, as the new clear covers them: rows 10, 40, 80
  // and a clear from 40 leave 10 and the new 40. Rows in the log thus rise strictly with the
  // sequence numbers, which the binary searches need.
  if (FStyleClears.size() >= kMaxStyleClears) {
    // The two oldest merge into one that reaches the higher of their rows from the older's row:
    // blocks that saw only the older one now see more of it, never less.
    FStyleClears[1].row = FStyleClears[0].row;
    FStyleClears.erase(FStyleClears.begin());
  }
  FStyleClears.push_back(StyleClear{FStyleSeq, row});  // within the room reserved at the start
}

// Takes the last clear back by restoring the saved log. That works because a clear leaves the
// rows' valid bits alone: those not yet dropped by a catch-up count again. Returns false and
// changes nothing if the clear does not qualify.
bool RowTable::RetractStyleClear(int row) noexcept {
  // The clear an edit of this row alone made (from the row or the one above it), with no text
  // changed since.
  if (!FLastClearRetractable || FStyleClears.empty() || FStyleClears.back().seq != FStyleSeq) return false;
  const int from = FStyleClears.back().row;
  if (from > row || from < row - 1 || FTextChangedFirst <= FTextChangedLast) return false;
  // A clear without a text change (other definitions, other wrapping) is never taken back.
  if (FClearTextFirst != row || FClearTextLast != row) return false;
  // The sequence number stays: blocks that caught up with the taken-back clear have applied
  // every clear before it too, and no later clear may look older to them.
  FStyleClears.assign(FStyleClearsBefore.begin(), FStyleClearsBefore.end());
  FLastClearRetractable = false;
  // Rows a catch-up or a store dropped meanwhile stay dropped.
  FStyleLow.store(std::min(FStyleLowBefore, FStyleLowSinceClear.load(std::memory_order_relaxed)),
                  std::memory_order_relaxed);
  return true;
}

namespace {
void LowerTo(std::atomic<int>& value, int row) noexcept {
  // A failed exchange reloads now, so the loop ends as soon as the value is at or below row.
  // Concurrent calls can lower the value but not raise it.
  int now = value.load(std::memory_order_relaxed);
  while (row < now && !value.compare_exchange_weak(now, row, std::memory_order_relaxed)) {
  }
}
}  // namespace

// Tells whether the row's state would be valid if the last clear were taken back. The bit in the
// record must still be set, and no clear in the saved log that the block has not yet applied may
// reach the row.
bool RowTable::StyleValidBeforeLastClear(int index, Cursor& cursor) const {
  // Only a clear for text that changed in place can be taken back: nothing to tell otherwise.
  if (RetractableStyleClear() == 0 || FClearTextFirst > FClearTextLast ||
      FClearTextLast == std::numeric_limits<int>::max())
    return false;
  auto [block, offset] = Locate(index, cursor);
  if ((LoadStyleWord(block->rows()[offset]) & kStyleValid) == 0) return false;
  // The log as it stood before the last clear: rows ascend with the sequence there too.
  const auto later = std::upper_bound(FStyleClearsBefore.begin(), FStyleClearsBefore.end(), block->styleSeq,
                                      [](std::uint64_t s, const StyleClear& c) { return s < c.seq; });
  return later == FStyleClearsBefore.end() || index < later->row;
}

// Takes back the clear with the given sequence number, if it is still the last one; 0 stands for
// none. Unlike RetractStyleClear, it accepts a clear for several changed rows, provided that none
// lies below the given row.
bool RowTable::RetractStyleClearAt(std::uint64_t seq, int row) noexcept {
  if (seq == 0 || RetractableStyleClear() != seq || FStyleClears.back().seq != seq) return false;
  // Only a clear for changed text, all of it at or above the row, and none changed since.
  if (FClearTextFirst > FClearTextLast || FClearTextLast > row || FTextChangedFirst <= FTextChangedLast) return false;
  FStyleClears.assign(FStyleClearsBefore.begin(), FStyleClearsBefore.end());
  FLastClearRetractable = false;
  FStyleLow.store(std::min(FStyleLowBefore, FStyleLowSinceClear.load(std::memory_order_relaxed)),
                  std::memory_order_relaxed);
  return true;
}

// Returns the lowest row noted since the previous call and resets the mark in one atomic step, so
// a lowering from another thread is not lost in between. The maximum int means that nothing was
// noted.
int RowTable::TakeStyleLowWater() noexcept {
  return FStyleLow.exchange(std::numeric_limits<int>::max(), std::memory_order_relaxed);
}

void RowTable::LowerStyleLowWater(int row) noexcept {
  LowerTo(FStyleLow, std::max(row, 0));
  LowerTo(FStyleLowSinceClear, std::max(row, 0));
}

// Lowers both marks, because a retraction resets the first one and must keep what was lowered
// after the clear.
void RowTable::LowerStyleLow(int row) noexcept {
  row = std::max(row, 0);
  LowerTo(FStyleLow, row);
  LowerTo(FStyleLowSinceClear, row);
}

// Widens the range of rows whose text changed since the last clear. Callers pass index - 1, so
// first is raised to 0 at the top. Appending to an empty table passes -1 and -1, which leaves an
// empty range empty, as 0 is still above -1.
void RowTable::TextChanged(int first, int last) noexcept {
  FTextChangedFirst = std::min(FTextChangedFirst, std::max(first, 0));
  FTextChangedLast = std::max(FTextChangedLast, last);
}

// First row that a block at sequence seq must still treat as cleared, or the maximum int if there
// is none. With clears 4 from row 10, 6 from row 25 and 9 from row 60, sequence 5 gives 25 and
// sequence 9 gives none.
int RowTable::PendingStyleClear(std::uint64_t seq) const noexcept {
  // Rows ascend with the sequence: the first clear after seq reaches highest of the later ones.
  const auto later = std::upper_bound(FStyleClears.begin(), FStyleClears.end(), seq,
                                      [](std::uint64_t s, const StyleClear& c) { return s < c.seq; });
  return later == FStyleClears.end() ? std::numeric_limits<int>::max() : later->row;
}

// Reads a row's state as if pending clears had been applied, without writing to the block. A row
// that such a clear reaches loses its valid bit but keeps its id.
std::uint16_t RowTable::StyleWord(int index, Cursor& cursor) const {
  auto [block, offset] = Locate(index, cursor);
  const std::uint16_t word = LoadStyleWord(block->rows()[offset]);
  if ((word & kStyleValid) != 0 && index >= PendingStyleClear(block->styleSeq)) return word & kStyleIdMask;
  return word;
}

// Applies the clears this block has not seen; first is the row number of its first record. It must
// run before a valid state enters the block, or a pending older clear would hide that new state.
void RowTable::CatchUpStyles(RowBlock* block, int first) noexcept {
  if (block->styleSeq == FStyleSeq) return;
  const int from = PendingStyleClear(block->styleSeq);
  if (from < first + block->count) {
    RowRecord* rows = block->rows();
    // Starts at the first row reached inside the block: with first 200 and a clear from row 230,
    // at offset 30.
    for (int i = std::max(from - first, 0); i < block->count; ++i) {
      // Only bits that are set are written, so rows cleared before stay a read.
      const std::uint16_t word = LoadStyleWord(rows[i]);
      if ((word & kStyleValid) == 0) continue;
      StoreStyleWord(rows[i], static_cast<std::uint16_t>(word & kStyleIdMask));
      ++FStyleRowsTouched;
      LowerStyleLow(first + i);
    }
  }
  block->styleSeq = FStyleSeq;
}

// A valid state needs the block caught up first. An invalid one does not, since a pending clear
// cannot change its meaning.
void RowTable::StoreStyle(int index, std::uint16_t word, Cursor& cursor) {
  auto [block, offset] = Locate(index, cursor);
  if ((word & kStyleValid) != 0) {
    CatchUpStyles(block, index - offset);
    // Lets ClearStylesFrom see that a row has become valid again, so that the last clear no longer
    // stands for a new one reaching that row.
    FValidStoredSinceClear = std::max(FValidStoredSinceClear, index);
  } else {
    LowerStyleLow(index);
  }
  StoreStyleWord(block->rows()[offset], word);
  ++FStyleRowsTouched;
}

// Adjusts the clear log after rows were inserted (delta above 0) or erased (below 0) at row.
void RowTable::StyleRowsShifted(int row, int delta) noexcept {
  // Rows that come or go change what every row below starts from: no clear before the next one
  // may be taken back.
  FLastClearRetractable = false;
  // Marks all rows as changed, so no shortcut or retraction treats this as an edit of a single
  // row.
  TextChanged(0, std::numeric_limits<int>::max());
  LowerStyleLow(row);
  // The rows a clear reached move with the rows; of those erased, the rows that follow them
  // stand in their place.
  for (StyleClear& clear : FStyleClears) {
    // Inserting 3 rows at 10 moves a clear from 50 to 53. Erasing 20 rows at 40 would move it to
    // 30, above the erased range, so it stops at 40. A clear exactly at row stays and also covers
    // rows inserted there.
    if (clear.row > row) clear.row = delta > 0 ? clear.row + delta : std::max(row, clear.row + delta);
  }
  // Of equal rows the latest clear stands for both.
  std::size_t kept = 0;
  // Erasing 20 rows at 40 moves clears at 45 and 55 both to 40. Keeping the later one restores
  // strictly rising rows without uncovering any.
  for (std::size_t i = 0; i < FStyleClears.size(); ++i) {
    if (kept > 0 && FStyleClears[kept - 1].row == FStyleClears[i].row) --kept;
    FStyleClears[kept++] = FStyleClears[i];
  }
  FStyleClears.resize(kept);
}

}  // namespace wexo::linestore
