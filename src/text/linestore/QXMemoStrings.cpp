/** @file QXMemoStrings.cpp
 *  The line store: construction, storage, the list's operations, attributes, row primitives,
 *  insertion and deletion, and the worker's readers. */
#include "text/linestore/QXMemoStrings.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <limits>
#include <numeric>
#include <stdexcept>

#include "platform/Codec.h"
#include "platform/Collation.h"

namespace wexo {

using linestore::kRowChangedOnce;
using linestore::kRowHidden;
using linestore::kRowLinefeedCR;
using linestore::kRowLinefeedLF;
using linestore::kRowSpellCheck;
using linestore::kRowWrapped;
using linestore::LoadAttr;
using linestore::RowRecord;

namespace {

// Units FWST is filled with at construction; SetLineBuffer hands that buffer to the tab
// conversion.
constexpr std::size_t kWorkBufferLength = 18000;
/** Record flags of the break before a row, of every kind. */
constexpr std::uint16_t kBreakBits =
    kRowLinefeedCR | kRowLinefeedLF | linestore::kRowLinefeedLS | linestore::kRowLinefeedPS;

/** Settings of a store without editor. */
const MemoStringsHost& NoEditor() {
  // One instance, made at the first call and shared by the stores without an editor, so that
  // Host() can return a reference in either case.
  static const MemoStringsHost host;
  return host;
}

// The kRow names are masks and the ta names bit positions, hence the shifts. The break flags have
// no place in this word; Flags2OfBits translates those.
std::uint32_t FlagsOfBits(std::uint16_t bits) noexcept {
  std::uint32_t flags = 0;
  if ((bits & kRowWrapped) != 0) flags |= 1u << taWrapped;
  if ((bits & kRowHidden) != 0) flags |= 1u << taHidden;
  if ((bits & kRowSpellCheck) != 0) flags |= 1u << taSpellCheck;
  if ((bits & kRowChangedOnce) != 0) flags |= 1u << taChanged;
  return flags;
}

std::uint16_t Flags2OfBits(std::uint16_t bits) noexcept {
  std::uint16_t flags = 0;
  if ((bits & kRowLinefeedCR) != 0) flags |= 1u << taLinefeedCR;
  if ((bits & kRowLinefeedLF) != 0) flags |= 1u << taLinefeedLF;
  if ((bits & linestore::kRowLinefeedLS) != 0) flags |= 1u << taLinefeedLS;
  if ((bits & linestore::kRowLinefeedPS) != 0) flags |= 1u << taLinefeedPS;
  return flags;
}

/** The reset values of the marks and counters (ResetAttribute without the break flags). */
void ResetFields(TTextAttribute& A, std::uint16_t breakBits) {
  // The first flag word is emptied whole, while the second keeps the breaks named by breakBits.
  // Fields not assigned here, such as Enabled, LineNr and NodeTopIdNr, stay as the object has
  // them, which matters when an object already in use is reset.
  A.SetBooleanArray(0);
  A.SetBooleanArray2(Flags2OfBits(breakBits));
  A.ChangeLastSavedAt = -100;
  A.ChangeHistory = 0;
  A.Bookmark = -1;
  A.FindId = 0;
  A.FindWrapPos = 0;
  A.FindWrapLen = 0;
  A.UndoNr = -1;
  A.SpellList.clear();
  // The levels, braces and node lists exist in TAttribute alone; an object of the base type is
  // done at this point.
  if (auto* full = dynamic_cast<TAttribute*>(&A)) {
    full->NodeLevel = -1;
    full->TempNodeLevel = -1;
    full->Rgn_Level = -1;
    full->TempRgn_Level = -1;
    full->ceListItem = TCEListItemType::ceNone;
    full->ceTempListItem = TCEListItemType::ceNone;
    full->TagId = 0;
    full->Braces1.clear();
    full->Braces2.clear();
    full->Braces3.clear();
    full->NodeTopIdNrList.clear();
    full->TempNodeTopIdNrList.clear();
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction

TQXMemoStrings::TQXMemoStrings(MemoStringsHost* memo, const TLineStoreTuning& tuning)
    : FMemo(memo),
      FTuning(tuning),
      FRows(tuning.BlockRows, FLock),
      FArena(tuning.FirstChunkUnits, tuning.MaxChunkUnits),
      FStyles(tuning.MaxStoredStyles),
      FWST(kWorkBufferLength, u'\0'),
      FCodePage(static_cast<std::uint32_t>(platform::ansiCodePage())) {}

TQXMemoStrings::~TQXMemoStrings() {
  // The handlers are detached before anything is torn down, so that no step below can call out to
  // them.
  SetOnChange(nullptr);
  SetOnChanging(nullptr);
  // The records hold their attribute objects by raw pointer and the store owns them, so they are
  // deleted while the records can still be reached. The pointers dangle until the Clear that
  // follows.
  if (FRows.MayHoldAttrs()) FRows.ForEachText([](RowRecord& record) { delete record.attr; });
  FRows.Clear();
}

const MemoStringsHost& TQXMemoStrings::Host() const noexcept { return FMemo != nullptr ? *FMemo : NoEditor(); }

// The break flags a new row gets, chosen by the store's text type. Types not named here get CR and
// LF together. No other flag is set: a new row is visible, unwrapped and unchanged.
std::uint16_t TQXMemoStrings::DefaultBits() const noexcept {
  switch (SysTextType()) {
    case TSysTextType::sttUnix:
    case TSysTextType::sttMixedUnix: return kRowLinefeedLF;
    case TSysTextType::sttMac:
    case TSysTextType::sttMixedMac: return kRowLinefeedCR;
    default: return kRowLinefeedCR | kRowLinefeedLF;
  }
}

// Puts the pair back to its start. Operations that change the count, the order or the wrapped
// flags of rows must end with this, or the pair would describe the rows as they were.
void TQXMemoStrings::InvalidateCaches() noexcept {
  FWrapLine = 0;
  FRealLine = 0;
}

// ---------------------------------------------------------------------------------------------
// Storage helpers

RowRecord TQXMemoStrings::MakeRecord(std::u16string_view text, std::uint16_t bits, TAttribute* attr) {
  // The record keeps its length in 32 bits, so a longer text is refused before anything is
  // allocated.
  if (text.size() > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("Line too long");
  // An empty text allocates nothing and keeps a null pointer, so readers test the length before
  // they use the pointer. The attr pointer is merely copied in: the caller keeps ownership until
  // the record is in the list.
  RowRecord record{nullptr, static_cast<std::uint32_t>(text.size()), bits, 0, attr};
  if (!text.empty()) {
    char16_t* copy = FArena.Allocate(text.size());
    std::memcpy(copy, text.data(), text.size() * sizeof(char16_t));
    record.text = copy;
  }
  return record;
}

// Ends a row's ownership of its text and attribute object. EraseRows passes it as the callback for
// the rows it removes; Move passes an empty one instead, because there the text and object live on
// in the new record.
void TQXMemoStrings::ReleaseRecord(const RowRecord& record) noexcept {
  FArena.Release(record.text, record.length);
  delete LoadAttr(record);
}

// Starts or continues compaction after a change. Garbage is tolerated up to the larger of
// MinGarbageUnits and the live amount: with 1,000,000 live units and a smaller minimum, a sweep
// starts once more than 1,000,000 units are garbage. While a sweep is under way the threshold is
// not asked again and each call does one further step. Row texts may move here, so callers use no
// view of a row afterwards.
void TQXMemoStrings::AfterGarbage() noexcept {
  try {
    if (!FArena.Draining()) {
      if (FArena.Garbage() <= std::max(FTuning.MinGarbageUnits, FArena.Live())) return;
      // Chunks left without text go whole: nothing moves for them (a join of every line leaves
      // most of the garbage so).
      FreeEmptyChunks();
      // Freeing the empty chunks may have brought the garbage back under the limit, in which case
      // no text has to be copied.
      if (FArena.Garbage() <= std::max(FTuning.MinGarbageUnits, FArena.Live())) return;
      if (!FArena.MarkSparseChunks()) return;
      FCompactBlock = 0;
    }
    CompactStep();
  } catch (...) {
    // Compaction can wait for memory: the texts stay where they are and the change stands.
  }
}

// Source runs that lie in a chunk's address range are dropped along with it, since their addresses
// mean nothing once the memory is gone.
void TQXMemoStrings::FreeEmptyChunks() noexcept {
  const std::lock_guard guard(FLock);
  FArena.FreeEmptyChunks([this](const char16_t* begin, const char16_t* end) { FSourceRuns.DropWithin(begin, end); });
}

// One share of the sweep that moves texts out of the draining chunks. FCompactBlock remembers
// where the last share stopped, and when the last block is done the emptied chunks are freed.
void TQXMemoStrings::CompactStep() {
  // A bounded share per change: the window never waits for a pass over the whole document.
  constexpr int kStepRows = 64 * 1024;
  // This is 1,048,576 units, or 2 MiB of text. Both limits are tested between blocks, so a share
  // can run over by up to one block.
  constexpr std::size_t kStepUnits = std::size_t{1} << 20;
  {
    const std::lock_guard guard(FLock);
    const int blocks = FRows.BlockCount();
    int rows = 0;
    std::size_t moved = 0;
    // Rows may have been erased since the last share, leaving fewer blocks than the remembered
    // position.
    int block = std::min(FCompactBlock, blocks);
    for (; block < blocks && rows < kStepRows && moved < kStepUnits; ++block) {
      FRows.ForEachTextInBlock(block, [&](RowRecord& record) {
        // Rows that stay where they are count too, so that a long stretch without anything to move
        // also ends the share.
        ++rows;
        if (record.length == 0 || !FArena.InDrainingChunk(record.text)) return;
        // The allocation comes first: if it throws, the record still points to its old text. The
        // old text is released only after it was copied, and the record is switched while the lock
        // keeps the worker out.
        char16_t* copy = FArena.AllocateAside(record.length);
        std::memcpy(copy, record.text, record.length * sizeof(char16_t));
        FArena.Release(record.text, record.length);
        record.text = copy;
        moved += record.length;
      });
      // Advanced only after the whole block, so that a block broken off by an exception is taken
      // again by the next share.
      FCompactBlock = block + 1;
    }
    // Blocks remain: the next change goes on from FCompactBlock, and no chunk is freed yet.
    if (block < blocks) return;
  }
  // The sweep is over: the drained chunks go. One whose text moved ahead of the sweep (rows
  // inserted or moved meanwhile) keeps draining in the next sweep.
  FCompactBlock = 0;
  FreeEmptyChunks();
}

// Remembers the indent a line's first row had before its text changed, for IndentBefore. It must
// run before the text is touched. While a note stands, later changes do not replace it, so it
// tells the indent from before the first of them. Continuation rows are passed over, and without
// an editor that wraps words and indents wrapped lines nothing is noted.
void TQXMemoStrings::NoteTextChange(int Index) {
  if (FIndentNote.Row >= 0 || FMemo == nullptr || !FMemo->WordWrap() || !FMemo->IndentWrappedLines()) return;
  if ((RowBits(Index) & kRowWrapped) != 0) return;
  FIndentNote = {Index, GetMainLineIndent(Index)};
}

// Gathers, over any number of erasures, whether the erased first rows of lines shared one indent.
// It reads the rows, so it must run before they go. Erasing lines indented 4 and 4 leaves the
// indent known as 4; a further one indented 8 makes it unknown, and then the loop stops looking.
void TQXMemoStrings::NoteErasedHeads(int Index, int n, bool unknown) {
  if (FMemo == nullptr || !FMemo->WordWrap() || !FMemo->IndentWrappedLines() || n <= 0) return;
  if (unknown) {
    FErasedHeads.Any = true;
    FErasedHeads.Known = false;
    return;
  }
  // A few heads are looked at; more than that count as unknown.
  constexpr int kHeadsLookedAt = 64;
  // Counted anew for each call, so the limit bounds the work of one erasure and not of the whole
  // series.
  int heads = 0;
  for (int k = Index; k < Index + n && FErasedHeads.Known && InStore(k); ++k) {
    if ((RowBits(k) & kRowWrapped) != 0) continue;
    const int indent = GetMainLineIndent(k);
    if (++heads > kHeadsLookedAt || (FErasedHeads.Any && indent != FErasedHeads.Indent)) FErasedHeads.Known = false;
    FErasedHeads.Any = true;
    FErasedHeads.Indent = indent;
  }
}

// Empty both when no first row was erased and when the erased ones disagreed; the caller cannot
// tell the two apart.
std::optional<int> TQXMemoStrings::ErasedHeadsIndent() const {
  if (!FErasedHeads.Any || !FErasedHeads.Known) return std::nullopt;
  return FErasedHeads.Indent;
}

// Answers for the noted row alone, and only while that row still exists and still begins a line.
std::optional<int> TQXMemoStrings::IndentBefore(int row) const {
  if (FIndentNote.Row != row || !InStore(row) || (RowBits(row) & kRowWrapped) != 0) return std::nullopt;
  return FIndentNote.Indent;
}

// Prepares a row for growing to the given number of units without changing its text. When the
// arena can extend the text where it lies, nothing moves; otherwise the text is copied to a place
// with that much room behind it. Requests no longer than the present text are ignored.
void TQXMemoStrings::ReserveRowRoom(int Index, std::size_t units) {
  if (!InStore(Index)) return;
  {
    const std::lock_guard guard(FLock);
    const RowRecord& record = FRows.Get(Index);
    const std::size_t length = record.length;
    // An empty row has no text to grow in place: its first text is placed as it comes.
    if (length == 0 || units <= length || units > std::numeric_limits<std::uint32_t>::max()) return;
    // The records show their texts as const, but the memory is the store's own arena; the writers
    // in this class cast the const away while they hold the lock.
    auto* own = const_cast<char16_t*>(record.text);
    if (FArena.Resize(own, length, units)) {
      // The room is there: only counted, given back at once.
      (void)FArena.Resize(own, units, length);
      return;
    }
    // Reserving the full size first and then allocating just the present length leaves the
    // remainder free behind the copy, where a later Resize can take it.
    FArena.Reserve(units);
    char16_t* copy = FArena.Allocate(length);
    std::memcpy(copy, own, length * sizeof(char16_t));
    FArena.Release(own, length);
    FRows.SetText(Index, copy, static_cast<std::uint32_t>(length));
  }
  AfterGarbage();
}

namespace {
/** From this length on, a growing row takes as much room again behind it: a row built by
 *  appending (a join of many lines) is copied a few times in all, not once per append. */
constexpr std::size_t kRowRoomFromUnits = 32 * 1024;
}  // namespace

// Finds a new place for a row's text. Only the size asked for is allocated; for a long growing row
// the extra room is reserved behind it. A row growing to 40,000 units has 80,000 reserved, so the
// next appends can be done by Resize in place. The caller copies the text and releases the old
// one.
char16_t* TQXMemoStrings::AllocateRowText(std::size_t size, std::size_t length) {
  if (size > length && size >= kRowRoomFromUnits) FArena.Reserve(2 * size);
  return FArena.Allocate(size);
}

// Tries to enlarge the chunk around a long row instead of copying the row, and returns the text's
// new address or null when that cannot be done. The row keeps its old length, so the caller must
// still call Resize to claim the room. Callers hold the lock. A view into the old memory passed in
// `view` is moved to the same offset in the new.
char16_t* TQXMemoStrings::GrowRowAlone(int Index, const char16_t* own, std::size_t length, std::size_t size,
                                       std::u16string_view* view) noexcept {
  if (size < kRowRoomFromUnits) return nullptr;
  const char16_t* oldBegin = nullptr;
  const char16_t* oldEnd = nullptr;
  char16_t* grown = FArena.GrowAlone(own, length, 2 * size, oldBegin, oldEnd);
  if (grown == nullptr) return nullptr;
  FRows.SetText(Index, grown, static_cast<std::uint32_t>(length));
  // Runs recorded in the old address range no longer match any text there.
  FSourceRuns.DropWithin(oldBegin, oldEnd);
  // std::less and std::less_equal give an order to pointers into different arrays, which the plain
  // operators do not promise; the view may well point to memory that has nothing to do with this
  // chunk.
  if (view != nullptr && !view->empty() && std::less_equal<>()(oldBegin, view->data()) && std::less<>()(view->data(), oldEnd)) {
    *view = std::u16string_view(grown + (view->data() - oldBegin), view->size());
  }
  return grown;
}

// Gives a row a new text, which may be a view of the same row. A text that fits, or for which the
// arena finds room behind the old one, is written in place; otherwise it is copied to a new place
// before the old one is released. The length test precedes the note and every write, so a refused
// text leaves the row as it was.
void TQXMemoStrings::ReplaceText(int Index, std::u16string_view text) {
  if (text.size() > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("Line too long");
  NoteTextChange(Index);
  {
    // The worker copies row texts under the lock; an in-place write must not tear its copy.
    const std::lock_guard guard(FLock);
    const RowRecord& record = FRows.Get(Index);
    const std::size_t length = record.length;
    auto* own = const_cast<char16_t*>(record.text);
    // For a text that is not longer the Resize here is skipped by the short circuit, and the
    // shrinking one below is called instead.
    if (text.size() <= length || FArena.Resize(own, length, text.size())) {
      // Shorter, or the latest text with room behind it: in place (the source may overlap).
      if (text.size() <= length) (void)FArena.Resize(own, length, text.size());
      if (!text.empty()) std::memmove(own, text.data(), text.size() * sizeof(char16_t));
      FRows.SetText(Index, own, static_cast<std::uint32_t>(text.size()));
    } else {
      char16_t* copy = FArena.Allocate(text.size());
      std::memcpy(copy, text.data(), text.size() * sizeof(char16_t));
      FArena.Release(own, length);
      FRows.SetText(Index, copy, static_cast<std::uint32_t>(text.size()));
    }
  }
  // Called after the last use of `text`: compaction may move or free the memory that it views.
  AfterGarbage();
}

// Returns S itself when there is nothing to expand, else a view of FExpandBuffer. That view holds
// until the next expansion, so callers must store or copy it before then.
std::u16string_view TQXMemoStrings::ExpandTabsIfWanted(std::u16string_view S, bool expand) {
  if (!expand || S.find(u'\t') == std::u16string_view::npos) return S;
  bool changed = false;
  FExpandBuffer = ExpandTabs(S, Host().TabSize(), changed);
  return FExpandBuffer;
}

// Whether a row can do without an attribute object because its record's flags say everything.
// Callers drop the object on a true answer, so a field left out of this test would silently lose
// its value. ChangeHistory has to be 1 for a changed row and 0 for another, since that is what
// NewAttribute rebuilds from the record.
bool TQXMemoStrings::HoldsOnlyDefaults(const TAttribute& A) {
  constexpr std::uint32_t recordFlags =
      (1u << taWrapped) | (1u << taHidden) | (1u << taSpellCheck) | (1u << taChanged);
  constexpr std::uint16_t recordFlags2 =
      (1u << taLinefeedCR) | (1u << taLinefeedLF) | (1u << taLinefeedLS) | (1u << taLinefeedPS);
  // Any flag outside those the record can carry forces the row to keep its object.
  return (A.BooleanArray() & ~recordFlags) == 0 && (A.BooleanArray2() & ~recordFlags2) == 0 && A.Bookmark == -1 &&
         A.ChangeHistory == (A.Changed() ? 1 : 0) && A.ChangeLastSavedAt == -100 && A.Enabled && !A.ExpandingClip &&
         A.FindId == 0 && A.FindWrapLen == 0 && A.FindWrapPos == 0 && A.Indent == 0 && A.LineNr == 0 &&
         A.SelNodeTopIdNr == 0 &&
         A.SpellList.empty() && A.TextDiffKind == 0 && A.TodoId == 0 && A.UndoNr == -1 && A.Braces1.empty() &&
         A.Braces2.empty() && A.Braces3.empty() && A.ceListItem == TCEListItemType::ceNone &&
         A.ceTempListItem == TCEListItemType::ceNone && A.NodeTopIdNrList.empty() && A.TempNodeTopIdNrList.empty() &&
         A.NodeTopIdNr == 0 && A.TempNodeTopIdNr == 0 && A.TagId == 0 && A.NodeLevel == -1 && A.TempNodeLevel == -1 &&
         A.Rgn_Level == -1 && A.TempRgn_Level == -1;
}

// The flags for a row that goes without an object. The changed mark is added here because the
// record is then the only place left that can tell it.
std::uint16_t TQXMemoStrings::RecordBits(const TAttribute& A) noexcept {
  return static_cast<std::uint16_t>(linestore::BitsOf(A) | (A.Changed() ? kRowChangedOnce : 0));
}

// Adds a row at the end, with an attribute object only when the object says more than the record's
// flags can. In the other case the object is freed and `bits` is replaced by the flags taken from
// it.
void TQXMemoStrings::AppendRecord(std::u16string_view S, std::uint16_t bits, std::unique_ptr<TAttribute> A) {
  if (A && HoldsOnlyDefaults(*A)) {
    bits = RecordBits(*A);
    A.reset();
  }
  const RowRecord record = MakeRecord(S, bits, A.get());
  try {
    FRows.Append(record);
  } catch (...) {
    // Append failed, so no row owns the text and it goes back to the arena; the attribute object
    // is freed by its unique_ptr.
    FArena.Release(record.text, record.length);
    throw;
  }
  // From here the row owns the object. Releasing it earlier would leak it if Append threw.
  static_cast<void>(A.release());
  if (FRows.Count() == 1) KeepFirstRowUnwrapped();
}

// Appends rows whose texts already lie in the arena and which have no attribute objects. On
// success the list owns the texts.
void TQXMemoStrings::AppendPlainRecords(const RowRecord* records, int n) {
  const int before = FRows.Count();
  try {
    FRows.AppendPlain(records, n);
  } catch (...) {
    // The list may have taken some records before it threw, and only the others are given back.
    // With 10 rows before, 5 records and a count of 12 after the failure, k starts at 2 and the
    // texts of records 2, 3 and 4 are released.
    for (int k = FRows.Count() - before; k < n; ++k) FArena.Release(records[k].text, records[k].length);
    throw;
  }
  if (before == 0 && n > 0) KeepFirstRowUnwrapped();
}

// As AppendRecord, at any position: a negative Index means the first row and one past the end
// appends. Ownership moves to the row only after the insertion succeeded.
void TQXMemoStrings::InsertRecord(int Index, std::u16string_view S, std::uint16_t bits, std::unique_ptr<TAttribute> A) {
  if (A && HoldsOnlyDefaults(*A)) {
    bits = RecordBits(*A);
    A.reset();
  }
  const RowRecord record = MakeRecord(S, bits, A.get());
  try {
    FRows.Insert(std::clamp(Index, 0, FRows.Count()), record);
  } catch (...) {
    FArena.Release(record.text, record.length);
    throw;
  }
  static_cast<void>(A.release());
  // With a new row 0, the former one is now row 1 and may keep whatever wrapped flag it has.
  if (Index <= 0) KeepFirstRowUnwrapped();
  InvalidateCaches();
}

// Removes rows along with their texts and objects. The caller has checked the range. The indents
// are noted first because they are read from the rows, and compaction comes last, when the list is
// consistent again.
void TQXMemoStrings::EraseRows(int Index, int n) {
  if (n <= 0) return;
  NoteErasedHeads(Index, n);
  FRows.Erase(Index, n, [this](const RowRecord& record) { ReleaseRecord(record); });
  // The row that moved up to the top may have been a continuation of an erased one.
  if (Index == 0) KeepFirstRowUnwrapped();
  InvalidateCaches();
  AfterGarbage();
}

void TQXMemoStrings::KeepFirstRowUnwrapped() {
  // Nothing stands before row 0 for it to continue; a flag there would make line 0 start at row 1.
  if (FRows.Count() > 0 && (RowBits(0) & kRowWrapped) != 0) {
    SetRowFlag(0, kRowWrapped, taWrapped, false);
    InvalidateCaches();
  }
}

std::uint16_t TQXMemoStrings::RowBits(int Index) const { return linestore::EffectiveBits(FRows.Get(Index)); }

// Sets one flag given in both its forms, the record's mask and the object's flag number. When the
// row has an object, the object is changed and the record's bits are derived from it anew;
// otherwise the record alone carries the flag.
void TQXMemoStrings::SetRowFlag(int Index, std::uint16_t bit, int attributeFlag, bool Value) {
  const std::lock_guard guard(FLock);
  const RowRecord& record = FRows.Get(Index);
  if (TAttribute* attr = LoadAttr(record)) {
    attr->SetValueQuietly(attributeFlag, Value);
    FRows.SetBits(Index, linestore::BitsOf(*attr));
  } else {
    FRows.SetBits(Index, static_cast<std::uint16_t>(Value ? (record.bits | bit) : (record.bits & ~bit)));
  }
}

// Builds the object that says the same as a record's flags. ChangeHistory is set to 1 along with
// the changed flag, so that HoldsOnlyDefaults recognises the fresh object as one the row could do
// without.
std::unique_ptr<TAttribute> TQXMemoStrings::NewAttribute(std::uint16_t bits) {
  auto attr = std::make_unique<TAttribute>();
  ResetFields(*attr, bits);
  attr->SetBooleanArraysQuietly(FlagsOfBits(bits), Flags2OfBits(bits));
  if ((bits & kRowChangedOnce) != 0) attr->ChangeHistory = 1;
  return attr;
}

// Rows without an object share one per combination of flags, so reading their attributes allocates
// nothing. The table is built once, at the first call, and C++ makes that safe between threads.
// The objects serve all stores and must not be written to.
const TAttribute& TQXMemoStrings::SharedDefault(std::uint16_t bits) {
  static const auto defaults = [] {
    std::array<std::unique_ptr<TAttribute>, linestore::kRowBitCombinations> all;
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = NewAttribute(static_cast<std::uint16_t>(i));
    return all;
  }();
  return *defaults[bits & linestore::kRowBitsMask];
}

// Gives a row its own object the first time somebody may write to it. Looking and adopting happen
// under one lock, so that the editor and the worker cannot both create one. It searches with
// FThreadCursor because both threads come here, and the lock guards that cursor.
TAttribute* TQXMemoStrings::Materialise(int Index) const {
  const std::lock_guard guard(FLock);
  const RowRecord& record = FRows.Get(Index, FThreadCursor);
  if (TAttribute* attr = LoadAttr(record)) return attr;
  std::unique_ptr<TAttribute> attr = NewAttribute(record.bits);
  FRows.AdoptAttr(Index, attr.get(), FThreadCursor);
  // The unique_ptr lets go only after the list has adopted the object; the row owns what is
  // returned.
  return attr.release();
}

// ---------------------------------------------------------------------------------------------
// The list's operations

std::u16string TQXMemoStrings::Get(int Index) const { return std::u16string(GetLineView(Index)); }

// Capacity is just a remembered number for the list's interface: setting it reserves no rows, and
// it never reads lower than the count.
std::ptrdiff_t TQXMemoStrings::GetCapacity() const { return std::max<std::ptrdiff_t>(FCapacityHint, FRows.Count()); }

std::ptrdiff_t TQXMemoStrings::GetCount() const { return FRows.Count(); }

// Asking for the object creates it. Code that merely reads should use GetLineAttribute, which
// leaves a plain row without one. The row stays the owner.
TObject* TQXMemoStrings::GetObject(int Index) const { return InStore(Index) ? Materialise(Index) : nullptr; }

std::unique_ptr<TObject> TQXMemoStrings::ExtractObject(int Index) {
  if (!InStore(Index)) Error(SListIndexError, Index);
  TAttribute* attr = Materialise(Index);
  // Taken before the object is detached, so that the row keeps its flags in its record.
  const std::uint16_t bits = linestore::BitsOf(*attr);
  {
    const std::lock_guard guard(FLock);
    FRows.SetAttr(Index, nullptr);
    FRows.SetBits(Index, bits);
  }
  return std::unique_ptr<TObject>(attr);
}

// Joins the rows with CR LF after each one, the last included, whatever breaks their flags record.
// The reserve is exact: the rows "ab" and "" need 2 characters plus 2 times 2, and give 6 units.
std::u16string TQXMemoStrings::GetTextStr() const {
  const std::int64_t length = FRows.Totals().length + 2 * static_cast<std::int64_t>(FRows.Count());
  std::u16string result;
  result.reserve(static_cast<std::size_t>(length));
  FRows.ForEach(0, FRows.Count() - 1, [&result](int, const RowRecord& record) {
    // An empty row can have a null text, which append must not be given.
    result.append(record.text != nullptr ? record.text : u"", record.length);
    result.append(u"\r\n");
  });
  return result;
}

// Replaces the text as it comes: tabs stay, and neither Changing nor Changed is raised.
void TQXMemoStrings::Put(int Index, std::u16string_view S) {
  if (FSorted) Error(SSortedListError, 0);
  if (!InStore(Index)) Error(SListIndexError, Index);
  ReplaceText(Index, S);
}

void TQXMemoStrings::PutObject(int Index, TObject* AObject) {
  // The store takes the object over at once, so it is freed even when the index is refused.
  std::unique_ptr<TObject> handed(AObject);
  if (!InStore(Index)) Error(SListIndexError, Index);
  const std::lock_guard guard(FLock);
  const RowRecord& record = FRows.Get(Index);
  TAttribute* old = LoadAttr(record);
  // The row already owns this very object; without the release it would be deleted under the row.
  if (old != nullptr && old == AObject) {
    static_cast<void>(handed.release());
    return;
  }
  // An object of another type cannot serve as an attribute: it stays in `handed`, is freed on
  // return, and the row falls back to the default flags just as it does for null.
  std::unique_ptr<TAttribute> attr(dynamic_cast<TAttribute*>(handed.get()));
  if (attr) static_cast<void>(handed.release());
  if (attr) {
    FRows.SetAttr(Index, attr.release());
  } else {
    FRows.SetAttr(Index, nullptr);
    FRows.SetBits(Index, DefaultBits());
  }
  // Deleted once the record no longer points to it.
  delete old;
  if (Index == 0) KeepFirstRowUnwrapped();
  InvalidateCaches();
}

void TQXMemoStrings::SetCapacity(std::ptrdiff_t NewCapacity) {
  FCapacityHint = std::max<std::ptrdiff_t>(NewCapacity, FRows.Count());
}

void TQXMemoStrings::SetUpdateState(bool Updating) {
  // Updates nest, so they are counted; an end without a matching begin leaves the count at zero.
  if (Updating) ++FLockCount;
  else if (FLockCount > 0) --FLockCount;
}

int TQXMemoStrings::Add(std::u16string_view S) {
  // The list's own Add works on an item array this class does not use: the same steps here.
  const bool expand = FMemo != nullptr && !FMemo->BinaryMode() && !FMemo->PreserveTab();
  // An own copy, because the expanded text lies in FExpandBuffer, which the next expansion
  // overwrites, and the handlers called by Changing run before the text is stored.
  const std::u16string text(ExpandTabsIfWanted(S, expand));
  int position = FRows.Count();
  // Find also moves `position` to where the text belongs in the sorted order. In an unsorted store
  // it stays at the end.
  if (FSorted && Find(text, position)) {
    switch (FDuplicates) {
      // The row already there is reported and nothing is inserted, so no change is raised either.
      case TDuplicates::dupIgnore: return position;
      case TDuplicates::dupError: Error(SDuplicateString, 0);
      case TDuplicates::dupAccept: break;
    }
  }
  Changing();
  if (FMemo != nullptr) {
    const std::lock_guard guard(FLock);
    InsertRowRaw(position, text);
  } else {
    InsertRowRaw(position, text);
  }
  Changed();
  return position;
}

// Appends the rows of another list with their attributes. Each attribute is copied before the row
// is added and replaces the one the new row got from Add.
void TQXMemoStrings::AddStrings(const TElWideStrings& Strings) {
  RunInUpdate([&] {
    // Read once, so that the loop also ends when the rows added make Strings itself longer.
    const int count = Strings.Count();
    const auto* store = dynamic_cast<const TQXMemoStrings*>(&Strings);
    for (int i = 0; i < count; ++i) {
      std::unique_ptr<TAttribute> copy;
      if (store != nullptr) {
        // Another store is read by GetLineAttribute and GetLineView, because its GetObject would
        // create an attribute object for every row asked.
        copy = CopyAttribute(&store->GetLineAttribute(i));
      } else {
        copy = CopyAttribute(dynamic_cast<const TTextAttribute*>(Strings.GetObject(i)));
      }
      const int index = Add(store != nullptr ? store->GetLineView(i) : std::u16string_view(Strings.Get(i)));
      if (!InStore(index)) continue;
      const std::lock_guard guard(FLock);
      const RowRecord& record = FRows.Get(index);
      TAttribute* old = LoadAttr(record);
      // The same economy as in AppendRecord: the row gets an object only when its flags are not
      // enough.
      if (HoldsOnlyDefaults(*copy)) {
        FRows.SetAttr(index, nullptr);
        FRows.SetBits(index, RecordBits(*copy));
      } else {
        FRows.SetAttr(index, copy.release());
      }
      delete old;
    }
  });
  InvalidateCaches();
}

void TQXMemoStrings::Assign(const TElWideStrings& Source) {
  // Clearing the store would empty the source as well.
  if (&Source == this) return;
  AssignSilent(Source);
  if (FMemo == nullptr) return;
  FMemo->SetLetRefresh(true);
  FMemo->LinesChanged(false, false, true);
  // The syntax update is on just while the nodes or the line states are worked out, and is off
  // again before the editor is redrawn.
  FMemo->SetSyntaxUpdate(true);
  if (FMemo->RegionNodes() && FMemo->AllowNodes()) FMemo->CheckForNodes(0);
  else FMemo->UpdateLineStylesUpTo(FRows.Count() - 1);
  FMemo->SetSyntaxUpdate(false);
  FMemo->Refresh();
}

// Takes over the other list without telling the editor; Assign adds that part. Without an editor
// the list's own Assign does the work.
void TQXMemoStrings::AssignSilent(const TElWideStrings& Source) {
  if (&Source == this) return;
  if (FMemo == nullptr) {
    TElWideStringList::Assign(Source);
    return;
  }
  Clear();
  AddStrings(Source);
}

// Holds the lock over the whole clearing, so that the worker cannot read a row whose text or
// object is being freed. ClearQuick takes no lock itself.
void TQXMemoStrings::Clear() {
  const std::lock_guard guard(FLock);
  ClearQuick();
  FIllegalControlCodes = false;
}

void TQXMemoStrings::ClearQuick() {
  if (FRows.MayHoldAttrs()) {
    FRows.ForEachText([](RowRecord& record) {
      delete record.attr;
      record.attr = nullptr;
    });
  }
  // The line-style cache compares this number and forgets its guesses when it has changed.
  ++FStyleEpoch;
  // The records point into the arena, so they go before its memory does.
  FRows.Clear();
  FArena.Clear();
  // Runs being recorded at the moment outlive the clearing.
  if (!FRecordSourceRuns) FSourceRuns.Clear();
  FCapacityHint = 16;
  FIllegalControlCodes = false;
  InvalidateCaches();
}

// Deletes a row and puts the editor's caret back on the text it stood on. With the caret on row 7,
// deleting row 3 leaves it on row 6; deleting row 7 or a later one leaves it on row 7. A store
// without an editor raises Changing and Changed instead.
void TQXMemoStrings::Delete(int Index) {
  if (!InStore(Index)) return;
  if (FMemo == nullptr) {
    Changing();
    DoDelete(Index);
    Changed();
    return;
  }
  const int oldX = FMemo->CurX();
  const int oldY = FMemo->CurY();
  // Asked before the deletion, when the count still includes the row. Without any row left the
  // column can only be 0.
  const bool onlyRow = FRows.Count() == 1;
  FMemo->SetCurY(Index);
  DoDelete(Index);
  FMemo->SetCurX(onlyRow ? 0 : oldX);
  FMemo->SetCurY(Index < oldY ? oldY - 1 : oldY);
}

// Unlike SwapLines, which ignores rows outside the store, this reports them as errors.
void TQXMemoStrings::Exchange(int Index1, int Index2) {
  if (!InStore(Index1)) Error(SListIndexError, Index1);
  if (!InStore(Index2)) Error(SListIndexError, Index2);
  SwapLines(Index1, Index2, true);
}

// A sorted store is searched by halves with a comparison that ignores case, an unsorted one from
// the top for an exact match. So "ABC" finds a row "abc" only when the store is sorted.
int TQXMemoStrings::IndexOf(std::u16string_view S) const {
  if (FSorted) {
    int index = 0;
    return Find(S, index) ? index : -1;
  }
  int found = -1;
  const int count = FRows.Count();
  for (int i = 0; i < count && found < 0; ++i) {
    if (GetLineView(i) == S) found = i;
  }
  return found;
}

void TQXMemoStrings::Insert(int Index, std::u16string_view S) {
  if (FSorted) Error(SSortedListError, 0);
  // An Index equal to the count is allowed and appends.
  if (Index < 0 || Index > FRows.Count()) Error(SListIndexError, Index);
  InsertItem(Index, S);
}

void TQXMemoStrings::InsertItem(int Index, std::u16string_view S) {
  if (Index < 0 || Index > FRows.Count()) Error(SListIndexError, Index);
  Changing();
  InsertRowRaw(Index, S);
  Changed();
}

void TQXMemoStrings::Move(int CurIndex, int NewIndex) {
  if (FSorted) Error(SSortedListError, 0);
  if (CurIndex == NewIndex) return;
  if (!InStore(CurIndex)) Error(SListIndexError, CurIndex);
  if (!InStore(NewIndex)) Error(SListIndexError, NewIndex);
  Changing();
  {
    // The row goes to its new place before it leaves the old one, so that a move that cannot
    // get memory loses nothing.
    const std::lock_guard guard(FLock);
    // A copy of the record, not of the text: until the old place is erased, two records share one
    // text and one object.
    RowRecord record = FRows.Get(CurIndex);
    // The state's valid bit goes along as it counts, not as a clear not yet applied left it.
    record.style = FRows.StyleWord(CurIndex, FThreadCursor);
    const bool down = NewIndex > CurIndex;
    // Both index shifts follow from inserting first. Moving row 2 to 5 inserts at 6 and erases 2,
    // which brings the row to 5. Moving row 5 to 2 inserts at 2, which pushes the old record to 6,
    // where it is erased.
    FRows.Insert(down ? NewIndex + 1 : NewIndex, record);
    // The callback is empty on purpose: the text and object now belong to the inserted record, and
    // releasing them would free what it uses.
    FRows.Erase(down ? CurIndex : CurIndex + 1, 1, [](const RowRecord&) {});
    if (CurIndex == 0 || NewIndex == 0) KeepFirstRowUnwrapped();
  }
  InvalidateCaches();
  Changed();
}

// Index receives a position in either case: the match, or where S would have to be inserted. With
// rows "a", "c", "e" and S "d", "c" sorts before, so low becomes 2; "e" does not, so the search
// ends with Index 2 and false. The rows must already be in this comparison's order.
bool TQXMemoStrings::Find(std::u16string_view S, int& Index) const {
  // The first row that does not sort before S; a sorted store holds no duplicates unless it
  // accepts them, and then the first of them is the one wanted.
  int low = 0;
  int count = FRows.Count();
  while (count > 0) {
    const int half = count / 2;
    if (platform::collateIgnoreCase(GetLineView(low + half), S) < 0) {
      low += half + 1;
      count -= half + 1;
    } else {
      count = half;
    }
  }
  Index = low;
  return low < FRows.Count() && platform::collateIgnoreCase(GetLineView(low), S) == 0;
}

// Sorts by the caller's comparison, first as a list of row numbers and then by moving rows. Rows
// that compare equal keep their order. A store kept sorted is left alone.
void TQXMemoStrings::CustomSort(const TElWideStringListSortCompare& Compare) {
  const int count = FRows.Count();
  if (FSorted || count < 2) return;
  Changing();
  try {
    // The rows stay in place while the order is worked out, so Compare sees stable indexes;
    // the merge sort never leaves its range, whatever Compare answers.
    std::vector<int> order(static_cast<std::size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return Compare(*this, a, b) < 0; });
    ReorderRows(0, order);
    KeepFirstRowUnwrapped();
  } catch (...) {
    // Compare or an allocation may throw after Changing was raised, so Changed must follow here
    // too.
    InvalidateCaches();
    Changed();
    throw;
  }
  InvalidateCaches();
  Changed();
}

// Puts row first + order[i] at place first + i; `order` must name each number from 0 to its size
// minus 1 once. `where` tells the present place of a row, `at` the row now in a place. For rows A,
// B, C and order 2, 0, 1, the first swap gives C, B, A and the second C, A, B; the third place is
// then right already.
void TQXMemoStrings::ReorderRows(int first, const std::vector<int>& order) {
  // Swaps along the permutation; rows move with their attributes.
  const int n = static_cast<int>(order.size());
  std::vector<int> where(order.size());
  std::vector<int> at(order.size());
  std::iota(where.begin(), where.end(), 0);
  std::iota(at.begin(), at.end(), 0);
  for (int i = 0; i < n; ++i) {
    const int wanted = order[static_cast<std::size_t>(i)];
    const int current = where[static_cast<std::size_t>(wanted)];
    if (current == i) continue;
    // Counted only for a real swap, so an order that changes nothing leaves the cached guesses
    // alone.
    ++FStyleEpoch;
    FRows.Swap(first + i, first + current);
    // The row pushed out of place i now stands where the wanted one was; both tables must learn of
    // it before the next round reads them.
    const int displaced = at[static_cast<std::size_t>(i)];
    at[static_cast<std::size_t>(current)] = displaced;
    where[static_cast<std::size_t>(displaced)] = current;
    at[static_cast<std::size_t>(i)] = wanted;
    where[static_cast<std::size_t>(wanted)] = i;
  }
}

void TQXMemoStrings::Sort() {
  CustomSort([](TElWideStringList& List, int Index1, int Index2) {
    // CustomSort passes this very store as the list, which is what makes the cast right. The
    // comparison is the one Find uses.
    auto& store = static_cast<TQXMemoStrings&>(List);
    return platform::collateIgnoreCase(store.GetLineView(Index1), store.GetLineView(Index2));
  });
}

void TQXMemoStrings::SetText(const char16_t* Text) {
  // A null pointer counts as empty text; otherwise the text ends at its first null character.
  SetText(Text != nullptr ? std::u16string_view(Text) : std::u16string_view());
}

// ---------------------------------------------------------------------------------------------
// Attributes

std::unique_ptr<TAttribute> TQXMemoStrings::CreateAttribute() const {
  auto attr = std::make_unique<TAttribute>();
  ResetAttribute(*attr);
  return attr;
}

void TQXMemoStrings::ResetAttribute(TTextAttribute& A) const { ResetFields(A, DefaultBits()); }

// Makes a free-standing copy, including the break flags, which AssignLineAttribute in contrast
// leaves with the row. A null source gives a reset object. A source of the base type fills the
// fields it has, and the others keep their reset values.
std::unique_ptr<TAttribute> TQXMemoStrings::CopyAttribute(const TTextAttribute* aValue) const {
  auto copy = std::make_unique<TAttribute>();
  if (const auto* full = dynamic_cast<const TAttribute*>(aValue)) {
    copy->NodeTopIdNr = full->NodeTopIdNr;
    copy->TempNodeTopIdNr = full->TempNodeTopIdNr;
    copy->NodeLevel = full->NodeLevel;
    copy->TempNodeLevel = full->TempNodeLevel;
    copy->Rgn_Level = full->Rgn_Level;
    copy->TempRgn_Level = full->TempRgn_Level;
    copy->Braces1 = full->Braces1;
    copy->Braces2 = full->Braces2;
    copy->Braces3 = full->Braces3;
    copy->TagId = full->TagId;
    copy->ceListItem = full->ceListItem;
    copy->ceTempListItem = full->ceTempListItem;
    copy->NodeTopIdNrList = full->NodeTopIdNrList;
    copy->TempNodeTopIdNrList = full->TempNodeTopIdNrList;
  } else {
    ResetAttribute(*copy);
  }
  if (aValue != nullptr) {
    copy->Enabled = aValue->Enabled;
    copy->TextDiffKind = aValue->TextDiffKind;
    copy->SetBooleanArraysQuietly(aValue->BooleanArray(), aValue->BooleanArray2());
    copy->Bookmark = aValue->Bookmark;
    copy->FindId = aValue->FindId;
    copy->FindWrapPos = aValue->FindWrapPos;
    copy->FindWrapLen = aValue->FindWrapLen;
    copy->ChangeLastSavedAt = aValue->ChangeLastSavedAt;
    copy->ChangeHistory = aValue->ChangeHistory;
    copy->LineNr = aValue->LineNr;
    copy->UndoNr = aValue->UndoNr;
    copy->SpellList = aValue->SpellList;
  }
  return copy;
}

// Reads without creating anything: the result is the row's own object or a shared default. Keep
// the reference no longer than the next change, since a write can give the row an object of its
// own or free the one it has.
const TAttribute& TQXMemoStrings::GetLineAttribute(int Index) const {
  if (!InStore(Index)) return SharedDefault(DefaultBits());
  const RowRecord& record = FRows.Get(Index);
  const TAttribute* attr = LoadAttr(record);
  return attr != nullptr ? *attr : SharedDefault(record.bits);
}

bool TQXMemoStrings::HasOwnLineAttribute(int Index) const {
  return InStore(Index) && LoadAttr(FRows.Get(Index)) != nullptr;
}

// The rows it passes over are visible and have no object, so their record flags describe them in
// full.
int TQXMemoStrings::NextHiddenOrOwnAttributeRow(int First, int Last) const {
  First = std::max(First, 0);
  Last = std::min(Last, Count() - 1);
  return FRows.FindIf(First, Last, [](int, const linestore::RowRecord& record) {
    return (record.bits & linestore::kRowHidden) != 0 || LoadAttr(record) != nullptr;
  });
}

TAttribute* TQXMemoStrings::GetMutableLineAttribute(int Index) { return InStore(Index) ? Materialise(Index) : nullptr; }

// Unlike GetMutableLineAttribute this creates nothing, and null also stands for a row that has no
// object.
TAttribute* TQXMemoStrings::OwnLineAttribute(int Index) { return InStore(Index) ? LoadAttr(FRows.Get(Index)) : nullptr; }

std::unique_ptr<TAttribute> TQXMemoStrings::GetLineAttributeObject(int Index) const {
  return CopyAttribute(&GetLineAttribute(Index));
}

void TQXMemoStrings::SetLineAttribute(int Index, const TTextAttribute& Value) {
  if (InStore(Index)) AssignLineAttribute(Index, Value);
}

// Copies an attribute's values onto a row whose index the caller has checked. The break recorded
// before the row stays, because it belongs to the text and not to the attribute.
void TQXMemoStrings::AssignLineAttribute(int Index, const TTextAttribute& A) {
  const std::lock_guard guard(FLock);
  const auto* full = dynamic_cast<const TAttribute*>(&A);
  const RowRecord& record = FRows.Get(Index);
  if (LoadAttr(record) == nullptr && full != nullptr && HoldsOnlyDefaults(*full)) {
    // Nothing beyond the record's flags: the row stays without object.
    const std::uint16_t kept = record.bits & kBreakBits;
    // For a row with an LF break and a hidden value that carries CR and LF, the result is LF and
    // hidden: breaks come from `kept`, the four other flags from the value.
    const std::uint16_t taken =
        RecordBits(*full) & (kRowWrapped | kRowHidden | kRowSpellCheck | kRowChangedOnce);
    FRows.SetBits(Index, static_cast<std::uint16_t>(kept | taken));
    if (Index == 0) KeepFirstRowUnwrapped();
    InvalidateCaches();
    return;
  }
  TAttribute* target = Materialise(Index);
  if (target == &A) return;
  // The row keeps the break that stands before it, whatever kind it is.
  constexpr std::uint16_t ownFlags2 =
      (1u << taLinefeedCR) | (1u << taLinefeedLF) | (1u << taLinefeedLS) | (1u << taLinefeedPS);
  // Of the second flag word only these two marks come from the value; the breaks come from the
  // row, and other flags there are dropped.
  constexpr std::uint16_t takenFlags2 = (1u << taNodeEndBefore) | (1u << taTempNodeEndBefore);
  const auto flags2 =
      static_cast<std::uint16_t>((target->BooleanArray2() & ownFlags2) | (A.BooleanArray2() & takenFlags2));
  target->SetBooleanArraysQuietly(A.BooleanArray(), flags2);
  target->Bookmark = A.Bookmark;
  target->FindId = A.FindId;
  target->FindWrapPos = A.FindWrapPos;
  target->FindWrapLen = A.FindWrapLen;
  target->ChangeLastSavedAt = A.ChangeLastSavedAt;
  target->ChangeHistory = A.ChangeHistory;
  target->LineNr = A.LineNr;
  target->SelNodeTopIdNr = A.SelNodeTopIdNr;
  target->UndoNr = A.UndoNr;
  target->SpellList = A.SpellList;
  if (full != nullptr) {
    target->TagId = full->TagId;
    target->NodeTopIdNr = full->NodeTopIdNr;
    target->TempNodeTopIdNr = full->TempNodeTopIdNr;
    target->NodeLevel = full->NodeLevel;
    target->TempNodeLevel = full->TempNodeLevel;
    target->Rgn_Level = full->Rgn_Level;
    target->TempRgn_Level = full->TempRgn_Level;
    target->ceListItem = full->ceListItem;
    target->ceTempListItem = full->ceTempListItem;
    target->Braces1 = full->Braces1;
    target->Braces2 = full->Braces2;
    target->Braces3 = full->Braces3;
    target->NodeTopIdNrList = full->NodeTopIdNrList;
    target->TempNodeTopIdNrList = full->TempNodeTopIdNrList;
  }
  // The record repeats flags of its object, so it has to be brought up to date after each change
  // to them.
  FRows.SetBits(Index, linestore::BitsOf(*target));
  if (Index == 0) KeepFirstRowUnwrapped();
  InvalidateCaches();
}

int TQXMemoStrings::GetSpellList(int Index, TSpellList& aSpellList) const {
  aSpellList.clear();
  if (!InStore(Index)) return 0;
  aSpellList = GetLineAttribute(Index).SpellList;
  return static_cast<int>(aSpellList.size());
}

void TQXMemoStrings::SetSpellCheck(int Index, bool Value) {
  if (InStore(Index)) SetRowFlag(Index, kRowSpellCheck, taSpellCheck, Value);
}

bool TQXMemoStrings::GetHiddenLine(int index) const { return InStore(index) && (RowBits(index) & kRowHidden) != 0; }

void TQXMemoStrings::SetHiddenLine(int index, bool value) {
  if (InStore(index)) SetRowFlag(index, kRowHidden, taHidden, value);
}

void TQXMemoStrings::SetLineWrapped(int Index, bool Value) {
  if (!InStore(Index)) return;
  SetRowFlag(Index, kRowWrapped, taWrapped, Value && Index > 0);  // the first row starts line 0
  InvalidateCaches();
}

bool TQXMemoStrings::GetLinefeedCR(int Index) const { return InStore(Index) && (RowBits(Index) & kRowLinefeedCR) != 0; }

bool TQXMemoStrings::GetLinefeedLF(int Index) const { return InStore(Index) && (RowBits(Index) & kRowLinefeedLF) != 0; }

// Records the break before a row, in its object when it has one and in the record otherwise. With
// CR off and LF on, a former LS break becomes LF alone; with both off the row has no break left.
void TQXMemoStrings::SetLinefeedFlags(int Index, bool CR, bool LF) {
  if (!InStore(Index)) return;
  const std::lock_guard guard(FLock);
  const RowRecord& record = FRows.Get(Index);
  const auto breakBits = static_cast<std::uint16_t>((CR ? kRowLinefeedCR : 0) | (LF ? kRowLinefeedLF : 0));
  if (TAttribute* attr = LoadAttr(record)) {
    // A CR or LF break replaces any other kind recorded before the row.
    constexpr std::uint16_t breaks =
        (1u << taLinefeedCR) | (1u << taLinefeedLF) | (1u << taLinefeedLS) | (1u << taLinefeedPS);
    const auto flags2 = static_cast<std::uint16_t>((attr->BooleanArray2() & ~breaks) | Flags2OfBits(breakBits));
    attr->SetBooleanArraysQuietly(attr->BooleanArray(), flags2);
    FRows.SetBits(Index, linestore::BitsOf(*attr));
    return;
  }
  FRows.SetBits(Index, static_cast<std::uint16_t>((record.bits & ~kBreakBits) | breakBits));
}

int TQXMemoStrings::VisibleCount() const {
  const linestore::BlockTotals totals = FRows.Totals();
  return totals.rows - totals.hidden;
}

// ---------------------------------------------------------------------------------------------
// Row primitives

std::u16string TQXMemoStrings::GetLineString(int index) const { return std::u16string(GetLineView(index)); }

// Gives the stored text without a copy, and an empty view both for an empty row and for one
// outside the store. The view points into the arena, so it must not be used after a change to the
// store: even a change to another row can move this text during compaction.
std::u16string_view TQXMemoStrings::GetLineView(int index) const noexcept {
  if (!InStore(index)) return {};
  const RowRecord& record = FRows.Get(index);
  return record.length != 0 ? std::u16string_view(record.text, record.length) : std::u16string_view();
}

int TQXMemoStrings::GetLineLength(int Index) const {
  return InStore(Index) ? static_cast<int>(FRows.Get(Index).length) : 0;
}

// Columns count from 1; a column or row outside the text gives 0.
char16_t TQXMemoStrings::GetCharAt(int line, int index) const {
  const std::u16string_view text = GetLineView(line);
  if (index <= 0 || static_cast<std::size_t>(index) > text.size()) return 0;
  return text[static_cast<std::size_t>(index - 1)];
}

int TQXMemoStrings::GetBuffer(int Index, std::u16string& s) const {
  const std::u16string_view text = GetLineView(Index);
  try {
    // The buffer grows with 100 units to spare and does not shrink, so characters of an earlier
    // row can follow this one's. The returned length tells where the row ends.
    if (s.size() < text.size()) s.resize(text.size() + 100);
    std::copy(text.begin(), text.end(), s.begin());
  } catch (...) {
    // The caller only learns the length; its buffer stays as it was.
  }
  return static_cast<int>(text.size());
}

// Only a store without an editor raises Changing and Changed and keeps tabs as they are; with an
// editor, tabs are expanded unless it preserves them.
void TQXMemoStrings::SetLineString(int Index, std::u16string_view S) {
  if (FSorted) Error(SSortedListError, 0);
  if (!InStore(Index)) Error(SListIndexError, Index);
  if (FMemo == nullptr) {
    Changing();
    ReplaceText(Index, S);
    Changed();
    return;
  }
  const std::u16string_view text = ExpandTabsIfWanted(S, !FMemo->PreserveTab());
  ReplaceText(Index, text);
}

void TQXMemoStrings::SetLineBuffer(int Index, std::u16string& S, int len) {
  if (FSorted) Error(SSortedListError, 0);
  if (!InStore(Index)) Error(SListIndexError, Index);
  // A length of zero or less empties the row, and one beyond the buffer is cut to it.
  const std::size_t count = len <= 0 ? 0 : std::min(S.size(), static_cast<std::size_t>(len));
  const std::u16string_view text(S.data(), count);
  if (FMemo == nullptr) {
    ReplaceText(Index, text);
    // The test comes first so that a row already enabled is not given an attribute object for
    // nothing.
    if (!GetLineAttribute(Index).Enabled) Materialise(Index)->Enabled = true;
    return;
  }
  if (!FMemo->PreserveTab() && text.find(u'\t') != std::u16string_view::npos) {
    bool changed = false;
    // The conversion changes the caller's buffer, so the result is read again from S with the new
    // length; the view `text` is out of date from here on.
    const int expanded = TQXUniUtils::WConvertTabToSpaceB(S, FWST, static_cast<int>(count), FMemo->TabSize(), changed);
    ReplaceText(Index, std::u16string_view(S.data(), static_cast<std::size_t>(expanded)));
    return;
  }
  ReplaceText(Index, text);
}

void TQXMemoStrings::SetAt(int line, std::u16string_view S) {
  if (InStore(line)) ReplaceText(line, S);
}

// Appends the source row to the end of the destination row: "ab" with source "cd" becomes "abcd".
// The joined text is built in FScratch, so a row can also be appended to itself.
void TQXMemoStrings::CopyLineTo(int sourceline, int destline) {
  if (!InStore(sourceline) || !InStore(destline)) return;
  FScratch.assign(GetLineView(destline));
  FScratch.append(GetLineView(sourceline));
  ReplaceText(destline, FScratch);
}

// Inserts S before column index, counted from 1, and returns the row's new length. In "abc",
// inserting "X" at 2 gives "aXbc" and 4. An index below 1 counts as 1 and one past the end
// appends.
int TQXMemoStrings::InsertAt(int line, std::u16string_view S, int index) {
  if (!InStore(line)) return 0;
  const std::u16string_view text = GetLineView(line);
  const std::size_t at = index <= 1 ? 0 : std::min(static_cast<std::size_t>(index - 1), text.size());
  // Shifting the row would change S while it is being read if S were part of it; such an S takes
  // the way through FScratch below. The comparison objects are needed because the two pointers may
  // belong to different arrays.
  const bool viewsRow = std::less_equal<>()(text.data(), S.data()) && std::less<>()(S.data(), text.data() + text.size());
  if (!S.empty() && !viewsRow) {
    // Straight into the row's new room (a typed character): no copy of the row on the way.
    const std::size_t size = text.size() + S.size();
    if (size > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("Line too long");
    NoteTextChange(line);
    {
      const std::lock_guard guard(FLock);
      const RowRecord& record = FRows.Get(line);
      const std::size_t length = record.length;
      auto* own = const_cast<char16_t*>(record.text);
      bool inPlace = FArena.Resize(own, length, size);
      if (!inPlace) {
        // A long row alone in its chunk grows with the chunk: no copy of it.
        if (char16_t* grown = GrowRowAlone(line, own, length, size, nullptr)) {
          own = grown;
          // GrowRowAlone kept the old length, so the room is claimed only by this second Resize.
          inPlace = FArena.Resize(own, length, size);
        }
      }
      if (inPlace) {
        // The end of the row moves first, to open the gap that S then fills. Old and new place
        // overlap, which memcpy does not allow.
        std::memmove(own + at + S.size(), own + at, (length - at) * sizeof(char16_t));
        std::memcpy(own + at, S.data(), S.size() * sizeof(char16_t));
        FRows.SetText(line, own, static_cast<std::uint32_t>(size));
      } else {
        char16_t* copy = AllocateRowText(size, length);
        // The guard also covers an empty row, whose text pointer may be null.
        if (at > 0) std::memcpy(copy, own, at * sizeof(char16_t));
        std::memcpy(copy + at, S.data(), S.size() * sizeof(char16_t));
        if (length > at) std::memcpy(copy + at + S.size(), own + at, (length - at) * sizeof(char16_t));
        FArena.Release(own, length);
        FRows.SetText(line, copy, static_cast<std::uint32_t>(size));
      }
    }
    AfterGarbage();
    return static_cast<int>(size);
  }
  FScratch.assign(text.substr(0, at));
  FScratch.append(S);
  FScratch.append(text.substr(at));
  ReplaceText(line, FScratch);
  return static_cast<int>(FScratch.size());
}

// Deletes len characters from column index, counted from 1, and returns the length left. In
// "abcdef", index 3 and len 2 give the range 3 to 5, so 2 characters are kept, "ef" follows, and 4
// is returned. Positions outside the row are cut off: index -1 with len 3 deletes just the first
// character.
int TQXMemoStrings::DeleteAt(int line, int index, int len) {
  if (!InStore(line)) return 0;
  const std::u16string_view text = GetLineView(line);
  const long long length = static_cast<long long>(text.size());
  long long first = index;
  // Added in 64 bits, so that a huge len meaning "to the end" cannot overflow.
  long long last = static_cast<long long>(index) + len;  // exclusive, 1-based
  first = std::max(first, 1LL);
  last = std::min(last, length + 1);
  if (last <= first) return static_cast<int>(length);
  PutRowTail(line, static_cast<std::size_t>(first - 1), text.substr(static_cast<std::size_t>(last - 1)));
  return static_cast<int>(length - (last - first));
}

// Makes the row its first `keep` units followed by `tail`, where tail may be a part of the same
// row, as DeleteAt passes it. Only what lies behind the kept part is written when the text can
// stay in place.
void TQXMemoStrings::PutRowTail(int Index, std::size_t keep, std::u16string_view tail) {
  if (!InStore(Index)) Error(SListIndexError, Index);
  NoteTextChange(Index);
  {
    // The worker copies row texts under the lock; an in-place write must not tear its copy.
    const std::lock_guard guard(FLock);
    const RowRecord& record = FRows.Get(Index);
    const std::size_t length = record.length;
    keep = std::min(keep, length);
    const std::size_t size = keep + tail.size();
    if (size > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("Line too long");
    auto* own = const_cast<char16_t*>(record.text);
    bool inPlace = size <= length || FArena.Resize(own, length, size);
    if (!inPlace) {
      // A long row alone in its chunk grows with the chunk: no copy of it (`tail` may view it).
      if (char16_t* grown = GrowRowAlone(Index, own, length, size, &tail)) {
        own = grown;
        inPlace = FArena.Resize(own, length, size);
      }
    }
    if (inPlace) {
      // A shrink leaves the units behind it readable until the next allocation: `tail` may
      // still view them.
      if (size <= length) (void)FArena.Resize(own, length, size);
      // The tail may overlap the place it goes to, as when the end of the row closes a deleted
      // gap.
      if (!tail.empty()) std::memmove(own + keep, tail.data(), tail.size() * sizeof(char16_t));
      // An emptied row gives up its pointer, as a row stored without text has none.
      FRows.SetText(Index, size == 0 ? nullptr : own, static_cast<std::uint32_t>(size));
    } else {
      char16_t* copy = AllocateRowText(size, length);
      if (keep > 0) std::memcpy(copy, own, keep * sizeof(char16_t));
      // Copied before the old text is released, as the tail may still view it.
      std::memcpy(copy + keep, tail.data(), tail.size() * sizeof(char16_t));
      FArena.Release(own, length);
      FRows.SetText(Index, copy, static_cast<std::uint32_t>(size));
    }
  }
  AfterGarbage();
}

// Writes S over the characters from column index on without making the row longer. In "abcdef",
// "XYZ" at 5 gives "abcdXY". At 0 the first character of S falls before the row, so "YZ" lands on
// columns 1 and 2.
void TQXMemoStrings::OverWriteAt(int line, std::u16string_view S, int index) {
  if (S.empty() || !InStore(line)) return;
  const RowRecord& record = FRows.Get(line);
  // Positions index .. index + |S| - 1, cut to the row; S may view the row itself.
  const long long first = std::max<long long>(index, 1);
  const long long last = std::min(static_cast<long long>(index) + static_cast<long long>(S.size()) - 1,
                                  static_cast<long long>(record.length));
  if (last < first) return;
  NoteTextChange(line);
  const std::lock_guard guard(FLock);
  std::memmove(const_cast<char16_t*>(record.text) + (first - 1), S.data() + (first - index),
               static_cast<std::size_t>(last - first + 1) * sizeof(char16_t));
}

// Empties a row but leaves it in the list. With bFreeObject its attribute object is deleted and
// null is returned; otherwise the object, created if need be, is handed to the caller with the
// values it had.
std::unique_ptr<TAttribute> TQXMemoStrings::ClearLine(int index, bool bFreeObject) {
  if (!InStore(index)) return nullptr;
  std::unique_ptr<TAttribute> detached(bFreeObject ? nullptr : Materialise(index));
  ReplaceText(index, {});
  {
    const std::lock_guard guard(FLock);
    // The row keeps its place: still hidden in its fold, still a continuation row.
    const std::uint16_t kept = RowBits(index) & (kRowHidden | kRowWrapped);
    // The flags to keep were read just above, while the object was still attached, since detaching
    // it takes its flags away from the row.
    TAttribute* old = LoadAttr(FRows.Get(index));
    FRows.SetAttr(index, nullptr);
    FRows.SetBits(index, static_cast<std::uint16_t>(DefaultBits() | kept));
    if (bFreeObject) delete old;
  }
  InvalidateCaches();
  return detached;
}

// Exchanges two rows with their attributes and ignores rows outside the store. The events are
// optional, for callers that report the change themselves.
void TQXMemoStrings::SwapLines(int IndexA, int IndexB, bool bTriggerChanged) {
  if (!InStore(IndexA) || !InStore(IndexB)) return;
  if (bTriggerChanged) Changing();
  // The cached guesses are kept by row number and no longer describe the rows once these change
  // places.
  ++FStyleEpoch;
  FRows.Swap(IndexA, IndexB);
  if (IndexA == 0 || IndexB == 0) KeepFirstRowUnwrapped();
  InvalidateCaches();
  if (bTriggerChanged) Changed();
}

// A single row holding just CR LF counts as no content, while a single empty row counts as one.
int TQXMemoStrings::GetRealCount() const {
  const int count = FRows.Count();
  if (count == 0 || (count == 1 && GetLineView(0) == u"\r\n")) return 0;
  return count;
}

// ---------------------------------------------------------------------------------------------
// Row insertion and deletion

void TQXMemoStrings::AddLine(std::u16string_view s, std::unique_ptr<TAttribute> A) {
  // Read before A is moved away. AppendRecord replaces these flags if it finds that the object can
  // be dropped.
  const std::uint16_t bits = A ? linestore::BitsOf(*A) : DefaultBits();
  Changing();
  {
    const std::lock_guard guard(FLock);
    AppendRecord(s, bits, std::move(A));
  }
  Changed();
}

int TQXMemoStrings::DoAdd(std::u16string_view S) {
  InsertRowRaw(FRows.Count(), S);
  return FRows.Count() - 1;
}

void TQXMemoStrings::InsertRowRaw(int Index, std::u16string_view S) { InsertRecord(Index, S, DefaultBits()); }

// Inserts without raising events. An Index past the end appends, as InsertRecord limits it.
void TQXMemoStrings::DoInsert(int Index, std::u16string_view S) {
  const bool expand = FMemo != nullptr && !FMemo->PreserveTab();
  InsertRowRaw(std::max(Index, 0), ExpandTabsIfWanted(S, expand));
}

void TQXMemoStrings::InsertSilent(int Index, std::u16string_view S) { DoInsert(std::max(Index, 0), S); }

void TQXMemoStrings::DoDelete(int Index) {
  if (InStore(Index)) EraseRows(Index, 1);
}

// With IncludeWrapped the continuation rows after Index go too: for a line that starts on row 4
// and goes on over rows 5 and 6, `end` is 6 and three rows are erased.
void TQXMemoStrings::DeleteSilent(int Index, bool IncludeWrapped) {
  if (!InStore(Index)) return;
  const int end = IncludeWrapped ? LastRowOfLine(Index) : Index;
  EraseRows(Index, end - Index + 1);
}

void TQXMemoStrings::DeleteLinesSilent(int startLine, int endLine, bool IncludeWrapped) {
  // A range that is not wholly inside the store is refused, not cut down to fit.
  if (startLine < 0 || endLine > FRows.Count() - 1 || endLine < startLine) return;
  // Keeps the worker out between finding the end of the line and erasing it. EraseRows can take
  // the same lock again during compaction, so the mutex must allow its owner to lock it
  // repeatedly.
  const std::lock_guard guard(FLock);
  const int end = IncludeWrapped ? LastRowOfLine(endLine) : endLine;
  EraseRows(startLine, end - startLine + 1);
}

// ---------------------------------------------------------------------------------------------
// Readers for the background worker

bool TQXMemoStrings::HasOwnLineAttributeFromThread(int Index) const {
  // The readers for the worker search with FThreadCursor, which the lock protects, and so leave
  // the cursor of the editor's own lookups undisturbed.
  const std::lock_guard guard(FLock);
  return InStore(Index) && LoadAttr(FRows.Get(Index, FThreadCursor)) != nullptr;
}

const TAttribute& TQXMemoStrings::GetLineAttributeFromThread(int Index) const {
  const std::lock_guard guard(FLock);
  if (!InStore(Index)) return SharedDefault(DefaultBits());
  const RowRecord& record = FRows.Get(Index, FThreadCursor);
  const TAttribute* attr = LoadAttr(record);
  return attr != nullptr ? *attr : SharedDefault(record.bits);
}

TAttribute* TQXMemoStrings::GetMutableLineAttributeFromThread(int Index) {
  const std::lock_guard guard(FLock);
  return InStore(Index) ? Materialise(Index) : nullptr;
}

std::u16string TQXMemoStrings::GetLineStringFromThread(int index) const {
  const std::lock_guard guard(FLock);
  if (!InStore(index)) return {};
  const RowRecord& record = FRows.Get(index, FThreadCursor);
  // A copy and not a view, because the editor may change or move the text as soon as the lock is
  // released.
  return record.length != 0 ? std::u16string(record.text, record.length) : std::u16string();
}

std::u16string TQXMemoStrings::GetUnwrappedLineFromThread(int index, int& nLines) const {
  const std::lock_guard guard(FLock);
  return UnwrappedLine(index, nLines, FThreadCursor);
}

int TQXMemoStrings::GetLineLengthFromThread(int index) const {
  const std::lock_guard guard(FLock);
  return InStore(index) ? static_cast<int>(FRows.Get(index, FThreadCursor).length) : 0;
}

bool TQXMemoStrings::IsLineWrappedFromThread(int index) const {
  const std::lock_guard guard(FLock);
  return InStore(index) && (linestore::EffectiveBits(FRows.Get(index, FThreadCursor)) & kRowWrapped) != 0;
}

bool TQXMemoStrings::IsCsvDocument() const {
  if (!Host().HandleCSV()) return false;
  const std::size_t dot = FFileName.find_last_of('.');
  const std::size_t slash = FFileName.find_last_of('/');
  // A dot counts only in the last part of the path: in "a.b/file" the dot is at 1 and the slash at
  // 3, so the file has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  std::string extension = FFileName.substr(dot);
  for (char& c : extension) {
    // Lowers the letters A to Z alone, which is enough for the three extensions and does not
    // depend on the locale.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return extension == ".csv" || extension == ".psv" || extension == ".tsv";
}

}  // namespace wexo
