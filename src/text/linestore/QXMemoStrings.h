/** @file QXMemoStrings.h
 *  The line store: the document of one editor, a list of visual rows, each a UTF-16 text with an
 *  attribute (TAttribute). With word wrap or forced wrap one logical line spans a first row and
 *  continuation rows (flag Wrapped).
 *
 *  Naming of the variants, which every caller relies on:
 *  - only Add, Insert, AddLine, SwapLines (when asked), Delete of a store without editor, and the
 *    wrapped-row operations that say so raise the list's change events (OnChanging before,
 *    OnChange after), and never while the store's lock is held;
 *  - every other change, in particular every operation whose name ends in Silent or Quick or
 *    begins with Do, raises nothing: the caller refreshes the editor afterwards (LinesChanged);
 *  - names ending in FromThread take the store's lock and are the only row readers for the
 *    background worker.
 *
 *  Threads: the store belongs to the main thread. The worker reads rows only through the
 *  FromThread readers (and may store lexer states with SetLineStyle). Every mutator that
 *  inserts, deletes, replaces or re-wraps rows runs while the editor holds the worker halted
 *  (WorkerHalt). Appending (Add, AddLine), SetLineAttribute, SetLineStyle, the attribute
 *  writers and the flag setters (SetHiddenLine, SetLineWrapped, SetLinefeedFlags) take the lock
 *  and may run while the worker reads; Clear and DeleteLinesSilent take it too, but they free
 *  rows and so want the halt as well. An attribute object the worker obtained stays valid only
 *  while its row exists, which the halting guarantees.
 *
 *  Storage: rows are small records in blocks with a block table and Fenwick-tree totals; texts
 *  live in a UTF-16 arena; a row keeps no attribute object until something writes to its
 *  attribute (readers of a default row see a shared, immutable default). So a row costs about
 *  24 bytes beyond its text, logical lines and character offsets are found in O(log n), and
 *  appending rows is amortised O(1). */
#pragma once

#include <atomic>
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text/loadsave/DocumentReader.h"
#include "text/loadsave/DocumentWriter.h"
#include "text/linestore/MemoStringsHost.h"
#include "text/linestore/QXMemoStringsRows.h"
#include "text/linestore/QXMemoStringsStyles.h"
#include "text/linestore/QXTextAttribute.h"
#include "text/linestore/SourceRuns.h"
#include "text/strings/QXUniUtils.h"
#include "text/strings/QXUnicodeStrings.h"

namespace wexo {

/** A date and time as days since 1899-12-30 (the fraction is the time of day); 0 for none. */
using TDateTime = double;

/** The line-break type of a document. */
enum class TSysTextType : std::uint8_t {
  sttWindows,
  sttUnix,
  sttMac,
  sttMixedWindows,
  sttMixedUnix,
  sttMixedMac
};

/** Sizes of the storage; tests lower them to cross block and chunk edges with a few rows. */
struct TLoadSettings;
class TDetachedLoad;

struct TLineStoreTuning {
  int BlockRows = 512;                         // rows per block
  std::size_t FirstChunkUnits = 16 * 1024;     // first text chunk, in code units
  std::size_t MaxChunkUnits = 8 * 1024 * 1024; // chunks double up to this size
  std::size_t MinGarbageUnits = 256 * 1024;    // garbage below this is never compacted
  int MaxStoredStyles = linestore::kMaxStyleIds; // distinct lexer states kept
};

class TQXMemoStrings : public TElWideStringList {
public:
  /** A store for `memo` (nullptr: a store without editor, working on plain rows). */
  explicit TQXMemoStrings(MemoStringsHost* memo = nullptr, const TLineStoreTuning& tuning = {});
  ~TQXMemoStrings() override;

  // ---- The list's operations ----------------------------------------------------------------
  void Assign(const TElWideStrings& Source) override;
  /** The row text; empty outside (no error). */
  [[nodiscard]] std::u16string Get(int Index) const override;
  [[nodiscard]] std::ptrdiff_t GetCapacity() const override;
  [[nodiscard]] std::ptrdiff_t GetCount() const override;
  /** The row's attribute object, created when the row has none yet; nullptr outside. */
  [[nodiscard]] TObject* GetObject(int Index) const override;
  [[nodiscard]] std::unique_ptr<TObject> ExtractObject(int Index) override;
  [[nodiscard]] std::u16string GetTextStr() const override;
  /** Replaces the row text unchanged; raises the list errors for a sorted store or an index
   *  outside. No notification. */
  void Put(int Index, std::u16string_view S) override;
  /** Gives the row a new attribute (a TAttribute; any other object is freed and the row gets a
   *  default attribute). */
  void PutObject(int Index, TObject* AObject) override;
  void SetCapacity(std::ptrdiff_t NewCapacity) override;
  /** Only counts LockCount: BeginUpdate/EndUpdate raise no events on the store. */
  void SetUpdateState(bool Updating) override;
  int Add(std::u16string_view S) override;
  void AddStrings(const TElWideStrings& Strings) override;
  void Clear() override;
  void Delete(int Index) override;
  void Exchange(int Index1, int Index2) override;
  [[nodiscard]] std::u16string GetText() const override;
  [[nodiscard]] int IndexOf(std::u16string_view S) const override;
  void Insert(int Index, std::u16string_view S) override;
  void Move(int CurIndex, int NewIndex) override;
  void InsertItem(int Index, std::u16string_view S) override;
  void CustomSort(const TElWideStringListSortCompare& Compare) override;
  bool Find(std::u16string_view S, int& Index) const override;
  void Sort() override;
  /** The Text setter of the store (SetText below). */
  void SetText(const char16_t* Text) override;

  // ---- Attributes --------------------------------------------------------------------------
  [[nodiscard]] std::unique_ptr<TAttribute> CreateAttribute() const;
  /** A new attribute copied from aValue (nullptr or another class: a reset one); the lexer
   *  state, Indent, TodoId, SelNodeTopIdNr and ExpandingClip are never copied. */
  [[nodiscard]] std::unique_ptr<TAttribute> CopyAttribute(const TTextAttribute* aValue) const;
  /** Resets the flags, marks and counters of A (break flags from SysTextType). */
  void ResetAttribute(TTextAttribute& A) const;
  /** The row's attribute for reading: the row's own object, or a shared default (never to be
   *  changed) for a row that keeps its defaults and for an index outside. Valid until the row
   *  changes. */
  [[nodiscard]] const TAttribute& GetLineAttribute(int Index) const;
  /** Whether the row holds an attribute object of its own (a row without one reads a shared
   *  default); false outside. */
  [[nodiscard]] bool HasOwnLineAttribute(int Index) const;
  /** The first row of First .. Last (within the store) that is hidden or holds an attribute
   *  object of its own; Last + 1 when none is: walks over long runs of plain rows skip them in
   *  one pass over the records. */
  [[nodiscard]] int NextHiddenOrOwnAttributeRow(int First, int Last) const;
  /** The row's own attribute for writing, created when the row has none; nullptr outside. */
  [[nodiscard]] TAttribute* GetMutableLineAttribute(int Index);
  /** The row's own attribute for writing, or nullptr when it keeps its defaults (none is
   *  created) or lies outside: one look at the row, for walks over every row. */
  [[nodiscard]] TAttribute* OwnLineAttribute(int Index);
  /** A copy (CopyAttribute) of the row's attribute; outside: a reset one. */
  [[nodiscard]] std::unique_ptr<TAttribute> GetLineAttributeObject(int Index) const;
  /** Copies A's fields into the row's attribute (AssignLineAttribute); nothing outside. */
  void SetLineAttribute(int Index, const TTextAttribute& Value);
  int GetSpellList(int Index, TSpellList& aSpellList) const;
  /** The row's SpellCheck flag (it waits for a spelling check), without creating an object. */
  void SetSpellCheck(int Index, bool Value);
  [[nodiscard]] bool GetHiddenLine(int index) const;
  /** Keeps VisibleCount. */
  void SetHiddenLine(int index, bool value);
  /** The row's Wrapped flag (IsLineWrapped) and its setter, without creating an object. */
  void SetLineWrapped(int Index, bool Value);
  /** The break before the row (LinefeedCR, LinefeedLF), without creating an object; setting
   *  them replaces any other kind of break recorded before the row. */
  [[nodiscard]] bool GetLinefeedCR(int Index) const;
  [[nodiscard]] bool GetLinefeedLF(int Index) const;
  void SetLinefeedFlags(int Index, bool CR, bool LF);

  // ---- Lexer states (QXMemoStringsStyles.cpp) -------------------------------------------------
  // Every row holds the lexer state at its end and a valid bit. Rows share equal states, so a
  // row costs no attribute object for its state. The row's state is read and written here only.
  /** The stored state of the row, or of the nearest row above it whose attribute is Enabled
   *  (row 0 at the latest); bCashed receives its valid bit (CachedValid of the result). Outside
   *  the store: the start-of-document state, not valid. Main thread. */
  [[nodiscard]] TStyle GetLineStyle(int Index, bool& bCashed) const;
  /** The row's own stored state, valid or not; outside: the start-of-document state. Under the
   *  lock, either thread. */
  [[nodiscard]] TStyle GetStoredLineStyle(int Index) const;
  [[nodiscard]] bool IsLineStyleValid(int Index) const;
  /** Copies Value into the row's state unchanged (its CachedValid bit included), under the
   *  lock; nothing outside. Either thread. */
  void SetLineStyle(int Index, const TStyle& Value);
  /** The same with the valid bit given apart from Value's own (no copy of Value is made). */
  void SetLineStyle(int Index, const TStyle& Value, bool bValid);
  /** Whether the state GetLineStyle would give for Index is valid and equals Style but for the
   *  valid bit, without copying it. Main thread. */
  [[nodiscard]] bool IsLineStyleValidAs(int Index, const TStyle& Style) const;
  /** Clears the valid bit of every row's state; the states themselves stay. */
  void ClearLineStyles();
  /** The same for rows Index (negative: 0) to the last. O(1): however many rows follow, none
   *  is written now (RowTable::ClearStylesFrom). */
  void ClearLineStylesFrom(int Index);
  /** Takes back the last ClearLineStylesFrom when it came from Index and only states were
   *  stored since (RowTable::RetractStyleClear): the rows below count as valid again where they
   *  did before it. For an edit of one row whose end state stayed the same. */
  bool RetractLineStylesClear(int Index);
  /** For the worker's pass: the lowest row whose valid bit may have stopped counting since the
   *  last call (RowTable::TakeStyleLowWater), and how to hand back what the pass could not
   *  vouch for. Under the lock, either thread. */
  [[nodiscard]] int TakeStyleLowWater();
  void LowerStyleLowWater(int Index);
  /** For a rescan after a change of text: the last clear while it may be taken back (0: none),
   *  whether a row's state counted as valid before it, and taking it back once the rescan found
   *  row Index handing on what it held before (RowTable::RetractStyleClearAt). Under the lock,
   *  either thread; the taking back on the main thread. */
  [[nodiscard]] std::uint64_t RetractableStyleClear() const;
  [[nodiscard]] bool StyleValidBeforeLastClear(int Index) const;
  bool RetractLineStylesClearAt(std::uint64_t Seq, int Index);
  /** The same when row Index hands on what it held before with its bracket depths shifted by
   *  Shift: the rows below whose old states count as valid again take the same shift. */
  bool RetractLineStylesClearAt(std::uint64_t Seq, int Index, const TBraceShift& Shift);
  /** Counts what can make a stored state describe other text than its row's: clears of the
   *  states, whole-store replacements and row reorders. Main thread. */
  [[nodiscard]] std::uint64_t StyleEpoch() const noexcept { return FStyleEpoch; }
  /** Rows whose state word was written, stores and clears alike (for tests and measurements). */
  [[nodiscard]] std::int64_t StyleRowsTouched() const;
  void ResetStyleRowsTouched();
  /** Distinct states the store holds (for tests and measurements). */
  [[nodiscard]] int StoredStyleCount() const;

  // ---- Visible rows (QXMemoStringsVisible.cpp) -------------------------------------------------
  /** The row line - from visible rows below from (each step skips hidden rows first); line
   *  itself when line <= from; at most the last row. Without bFolding: min(line, last row). */
  [[nodiscard]] int GetNextVisibleLine(int from, int line, bool bFolding) const;
  /** The row from - line visible rows above from; row 0 ends the walk; line itself when
   *  line >= from. Without bFolding: max(line, 0). */
  [[nodiscard]] int GetPrevVisibleLine(int from, int line, bool bFolding) const;
  /** The same with the editor's settings: line unchanged in the hex view; folding when
   *  AllowNodes and RegionNodes. */
  [[nodiscard]] int GetNextVisibleLine(int from, int line) const;
  [[nodiscard]] int GetPrevVisibleLine(int from, int line) const;
  /** Rows above `row` (clamped to 0 … Count) whose Hidden flag is clear; O(log rows). */
  [[nodiscard]] int VisibleRowsBefore(int row) const;

  // ---- Row primitives ----------------------------------------------------------------------
  [[nodiscard]] std::u16string GetLineString(int index) const;
  /** The row text without a copy; valid until the next change of the store. Empty outside. */
  [[nodiscard]] std::u16string_view GetLineView(int index) const noexcept;
  /** Appends rows first..last to `out` as a whole text writes them: each row after the break
   *  before it (none before `first`, before a continuation row or a U+2029's own empty row), a
   *  break that records no kind as `unmarked`. One walk over the rows, for a text taken whole. */
  void AppendRowsText(int first, int last, TLineBreak unmarked, std::u16string& out) const;
  [[nodiscard]] int GetLineLength(int Index) const;
  /** The character at 1-based index; 0 outside the store or the row. */
  [[nodiscard]] char16_t GetCharAt(int line, int index) const;
  /** Copies the row into s (lengthened to the row length + 100 when shorter, never
   *  shortened) and returns the row length (0 outside). */
  int GetBuffer(int Index, std::u16string& s) const;
  /** Like Put, but tabs are expanded (editor TabSize) unless the editor keeps them. */
  void SetLineString(int Index, std::u16string_view S);
  /** SetLineString with the first len characters of S (expanded through the work buffer). */
  void SetLineBuffer(int Index, std::u16string& S, int len);
  /** Replaces the row text unchanged; nothing outside. */
  void SetAt(int line, std::u16string_view S);
  /** Appends the text of row sourceline to row destline. */
  void CopyLineTo(int sourceline, int destline);
  /** Inserts S before 1-based position index (appends past the end); the new length. */
  int InsertAt(int line, std::u16string_view S, int index);
  /** Deletes len characters from 1-based position index (clipped); the new length. */
  int DeleteAt(int line, int index, int len);
  /** Keeps the first `keep` units of the row (clipped) and puts `tail` after them; `tail` may
   *  view any row, this one included. Only what changes is written when the row's text can stay
   *  where it is (it shrinks, or it is the arena's latest text with room behind it), so a row
   *  that grows or is cut at its end costs what it gains or loses, not its length. */
  void PutRowTail(int Index, std::size_t keep, std::u16string_view tail);
  /** Makes room for the row's text to grow to `units` in place (a hint: a row about to be
   *  lengthened by many appends, as a join of many lines lengthens it): its text moves now, while
   *  it is short, to where that much room follows it. Nothing when the room is there already. */
  void ReserveRowRoom(int Index, std::size_t units);
  /** Overwrites from 1-based position index; the row never grows. */
  void OverWriteAt(int line, std::u16string_view S, int index);
  /** Empties the row text and detaches its attribute: freed with bFreeObject, else handed to
   *  the caller. The row then reads as a default row. */
  std::unique_ptr<TAttribute> ClearLine(int index, bool bFreeObject);
  /** Exchanges text and attribute of two rows; events around it when bTriggerChanged. */
  void SwapLines(int IndexA, int IndexB, bool bTriggerChanged);
  /** 0 for an empty store and for a store whose only row is exactly CR LF, else Count. */
  [[nodiscard]] int GetRealCount() const;

  // ---- Row insertion and deletion -----------------------------------------------------------
  /** Appends row s with attribute A (owned from now on); events; under the lock. */
  void AddLine(std::u16string_view s, std::unique_ptr<TAttribute> A);
  int DoAdd(std::u16string_view S);
  void InsertRowRaw(int Index, std::u16string_view S);
  /** One row of InsertRowsBulk: its text and the break before it. */
  struct TBulkRow {
    std::u16string_view Text;
    TLineBreak Break = TLineBreak::None;
  };
  /** Inserts `count` rows before Index at once, row k as rowAt(k) gives it (asked twice per
   *  row), each as InsertRowRaw and SetLineBreakBefore would leave it. The texts take one
   *  reservation of the arena and the rows go in by the block, so that a paste of millions of
   *  rows costs no allocation per row. Throws std::bad_alloc or std::length_error with the store
   *  as it was. */
  void InsertRowsBulk(int Index, std::size_t count, const std::function<TBulkRow(std::size_t)>& rowAt);
  /** For rows first .. last that InsertRowsBulk or InsertRowRaw has just made: marks each changed
   *  once, spelling to be checked, as the first change of a fresh row does; a row that has an
   *  attribute object or was changed already is left to `otherwise`. */
  void MarkFreshRowsChanged(int first, int last, const std::function<void(int)>& otherwise);
  /** Marks row Index changed once, spelling to be checked, when it has no attribute object and
   *  no change yet (what its first change leaves); false, and nothing done, otherwise. */
  bool MarkFreshRowChanged(int Index);
  /** The undo of MarkFreshRowsChanged for rows first .. last: a row without attribute object
   *  goes back to no change, spelling to be checked (what undoing its only change leaves, and
   *  what undoing a change of a row without one leaves too); a row with an object is left to
   *  `otherwise`. */
  void UnmarkFreshRowsChanged(int first, int last, const std::function<void(int)>& otherwise);
  /** MarkFreshRowsChanged, or with bUndo its undo. */
  void StepFreshRows(int first, int last, bool bUndo, const std::function<void(int)>& otherwise);
  void DoInsert(int Index, std::u16string_view S);
  void InsertSilent(int Index, std::u16string_view S);
  void DeleteSilent(int Index, bool IncludeWrapped);
  void DoDelete(int Index);
  /** Removes rows startLine .. endLine (and the continuation rows after endLine with
   *  IncludeWrapped), under the lock; nothing for a range outside or reversed. */
  void DeleteLinesSilent(int startLine, int endLine, bool IncludeWrapped);

  // ---- Bulk row changes of the line tools (QXMemoStringsBulk.cpp) --------------------------------
  /** A row held outside the store: its text, its record flags and its attribute object (which
   *  is the truth for the flags when there is one). */
  struct TLooseRow {
    std::u16string Text;
    std::uint16_t Bits = 0;
    std::unique_ptr<TAttribute> Attr;
    /** A continuation row of a wrapped line. */
    [[nodiscard]] bool Wrapped() const noexcept;
    /** Shown again, and closing no fold: the row goes where no closed fold hides it. */
    void ClearHidden() noexcept;
  };
  /** One place of a bulk change: Count rows from Row go out and Rows come in. */
  struct TRowRun {
    int Row = 0;
    int Count = 0;
    std::vector<TLooseRow> Rows;
  };
  /** Applies runs (ascending, apart) in one pass over the rows. Afterwards each run holds the
   *  rows it took out (texts and objects moved, not copied), Count the rows it put in and Row
   *  its place in the changed document, so that the same call with the same runs undoes it. */
  void ReplaceRowRuns(std::vector<TRowRun>& runs);
  /** A new row in loose form: the text with the flags of a new row. */
  [[nodiscard]] TLooseRow NewLooseRow(std::u16string Text) const;
  /** Row Index in loose form with a copy of its attribute (for a row that changes its text). */
  [[nodiscard]] TLooseRow CopyLooseRow(int Index) const;
  /** Sets the change marks of a row without an attribute object of its own in its record, when
   *  they fit there (history 0 or 1, not saved); false (nothing done) otherwise. */
  bool SetPlainRowMarks(int Index, std::int32_t ChangeHistory, bool ChangeSaved);
  /** Rows that a bulk change moves one at a time below this many; above, one pass rebuilds. */
  static constexpr int kBulkRowsOneByOne = 64;
  /** Rows without their texts: the lengths, record flags and objects of rows that a join made
   *  into one row, whose text holds theirs with a separator between each two. */
  struct TRowSkeleton {
    std::vector<std::uint32_t> Lengths;
    std::vector<std::uint16_t> Bits;
    std::vector<std::unique_ptr<TAttribute>> Attrs;  // one a row, null for a row of defaults
  };
  /** One join: Count rows from Row become one row (Rows empty), or, undone, the row at Row
   *  becomes the rows Rows describes. */
  struct TJoinRun {
    int Row = 0;
    int Count = 0;
    TRowSkeleton Rows;
  };
  /** Joins each run's rows into one row, the texts written once into the store with
   *  `separator` between each two; the joined row takes a copy of the first row's flags and
   *  object. Runs are ascending and apart; afterwards each holds the skeleton of its rows and
   *  its joined row's place. One pass over the rows. */
  void JoinRowRuns(std::vector<TJoinRun>& runs, std::u16string_view separator);
  /** The way back: each run's joined row becomes its skeleton's rows again, their texts the
   *  pieces of the joined text between the separators (nothing copied); afterwards each run
   *  holds its first row's place and its row count. Throws std::out_of_range when a joined row
   *  does not match its skeleton, leaving the store as it was. */
  void SplitRowRuns(std::vector<TJoinRun>& runs, std::size_t separatorLength);
  /** Clear without the lock; also clears IllegalControlCodes. */
  void ClearQuick();
  void AssignSilent(const TElWideStrings& Source);

  // ---- Readers for the background worker (under the lock) ----------------------------------
  /** The row's attribute for reading (a shared default for a default row or an index outside).
   *  Only its flags may be read while the main thread runs. */
  [[nodiscard]] const TAttribute& GetLineAttributeFromThread(int Index) const;
  /** The row's own attribute for the worker's working flags and fields, created when the row
   *  has none; nullptr outside. */
  [[nodiscard]] TAttribute* GetMutableLineAttributeFromThread(int Index);
  /** Whether the row has an attribute object of its own. */
  [[nodiscard]] bool HasOwnLineAttributeFromThread(int Index) const;
  [[nodiscard]] std::u16string GetLineStringFromThread(int index) const;
  [[nodiscard]] std::u16string GetUnwrappedLineFromThread(int index, int& nLines) const;
  /** A row's length, and whether it continues the row above; 0 and false outside. */
  [[nodiscard]] int GetLineLengthFromThread(int index) const;
  [[nodiscard]] bool IsLineWrappedFromThread(int index) const;

  // ---- Wrapped rows ------------------------------------------------------------------------
  /** Appends logical line ws as rows (cut as the editor's wrap settings say); with
   *  bSetFirstLineAsWrapped the first row continues the row before it. No per-line allocation,
   *  no notification. Returns Count. ws may view one of the store's own rows. */
  int AddQuickLine(std::u16string_view ws, bool bSetFirstLineAsWrapped);
  /** The same, recording the line break that stood before the line (the loader's form). */
  int AddQuickLine(std::u16string_view ws, bool bSetFirstLineAsWrapped, bool bBreakCR, bool bBreakLF);
  /** Inserts logical line ws as rows from row Index (empty rows first when Index lies past the
   *  end). */
  void InsertQuickLine(int Index, std::u16string_view ws);
  /** Replaces the logical line whose first row is Index by ws, re-cut; the row after the last
   *  row written. */
  int PutQuickLine(int Index, std::u16string_view ws);
  /** Re-cuts the rows of a logical line from row `from` on, when its rows have a fixed width
   *  (forced wrap, binary mode): the rows before `from` keep their cut. Binary rows are cut
   *  exactly again, text moving from row to row through a window of about two rows. Forced rows
   *  after an edit of rows up to editedLast keep their edges where they can: a row stays while
   *  it is no longer than the width and ForcedRowSlack, one longer gives a row of the width and
   *  keeps the rest, short neighbours join, so that a typed character re-cuts a row or two
   *  whatever the line's length; the walk stops at the first untouched edge past editedLast.
   *  The change of the line's row count. */
  int RecutFixedRowsFrom(int from, int editedLast = std::numeric_limits<int>::max());
  /** The first row the last RecutFixedRowsFrom wrote, inserted or erased (Count when none). */
  [[nodiscard]] int FirstRowRecut() const noexcept { return FFirstRowRecut; }
  /** How far past the forced width an edited row may grow before it is cut again: none below
   *  1,024 columns, where the painter's pieces of a row are as long as the width. */
  [[nodiscard]] static constexpr std::size_t ForcedRowSlack(int width) noexcept {
    return width >= 1024 ? static_cast<std::size_t>(width) / 8 : 0;
  }
  /** Rows RecutFixedRowsFrom has written, inserted or erased so far, and rows the soft re-cuts
   *  of parts of a line have cut (for tests and measurements: a key should cost a few, whatever
   *  the line's length). */
  [[nodiscard]] std::uint64_t RowsRecut() const noexcept { return FRowsRecut; }
  /** Re-cuts a soft-wrapped logical line after rows from .. editedLast (of that line) changed
   *  their text: from the last row above them whose cut could read into them on, and only as
   *  far as the new cut differs from the old one (it stops at the first old row edge past the
   *  edited rows that the new cut meets: the rest of the line keeps its rows). A key in a very
   *  long line so re-cuts a row or two. Rows whose text moves get a text of their own; the
   *  others keep theirs. The change of the line's row count; FirstRowRecut tells the first row
   *  written. */
  int RecutSoftRowsFrom(int from, int editedLast);
  /** Cuts a soft-wrapped line again in parts, for a re-wrap after the width changed: from row
   *  `row` on (its start becomes the start of a row of the new cut) at most about `rows` new
   *  rows; the rest of the old row the cut ends in becomes a row of its own, where the next part
   *  begins. `next` receives the row after the new ones (a row of the next line when the line's
   *  end was reached). The change of the row count. */
  int RecutRowsAhead(int row, int rows, int& next);
  /** The indent (GetMainLineIndent) head row `row` had before its text changed, when it is the
   *  first head row whose text changed since ForgetIndentNote (with word wrap and indented
   *  continuation rows on): an edit re-cuts only near itself when the indent stayed. */
  [[nodiscard]] std::optional<int> IndentBefore(int row) const;
  /** Whether head rows went (lines were joined) since ForgetIndentNote, and the indent they all
   *  had when that is known: the rows of a joined line were cut under that indent. */
  [[nodiscard]] bool HeadsErased() const noexcept { return FErasedHeads.Any; }
  [[nodiscard]] std::optional<int> ErasedHeadsIndent() const;
  void ForgetIndentNote() noexcept {
    FIndentNote = {};
    FErasedHeads = {};
  }
  /** Re-cuts the logical line holding `row` as the editor's wrap settings say, the rows pointing
   *  into the line's text where it stands: when the line's rows follow one another in memory
   *  (as a load or a pass leaves them) no text is copied or freed, so that re-wrapping a large
   *  document leaves no garbage to compact. Rows that lay apart are joined into one text first.
   *  The change of the line's row count. */
  int RecutLine(int row);
  /** Where the rows of logical line ws would start if it stood at row Index, cut as the
   *  editor's wrap settings say: 0-based units, the first 0. The store is not changed. */
  [[nodiscard]] std::vector<std::size_t> RowStartsOfLine(int Index, std::u16string_view ws);
  /** Re-cuts every logical line as the editor's wrap settings say (bUnwrap: one row per line),
   *  in one pass that builds the new row table and swaps it in. Row texts stay where they are
   *  (a row is a part of its line's text), so no text is copied unless a line's rows lay apart.
   *  Head rows keep their attribute objects; continuation rows are new. Lexer states are
   *  dropped. progress(linesDone, rowsBefore) is called every few thousand lines. The worker
   *  must be halted. On failure (memory) the rows stay as they were. */
  void RecutAllRows(bool bUnwrap, const std::function<void(int, int)>& progress = {});
  int AddFirstRow(std::u16string_view S, bool bWrapped);
  int AddFirstRowAsIs(std::u16string_view S, bool bWrapped);
  void AddContinuationRow(std::u16string_view S);
  void InsertFirstRow(int Index, std::u16string_view S);
  void InsertContinuationRow(int Index, std::u16string_view S);
  void AddWrapped(std::u16string_view S);
  void AddWrappedFirst(std::u16string_view S, const TTextAttribute* A);
  void InsertWrapped(int Index, std::u16string_view S);
  void InsertWrappedFirst(int Index, std::u16string_view S, std::unique_ptr<TAttribute> A);
  void InsertWrappedBuffer(int Index, std::u16string_view S, int x, int len);
  void InsertWrappedFirstBuffer(int Index, std::u16string_view S, int x, int len, std::unique_ptr<TAttribute> A);
  void PutWrapped(int Index, std::u16string_view S, bool bCopy);
  void PutWrappedFirst(int Index, std::u16string_view S, const TTextAttribute* A);
  void PutWrappedBuffer(int Index, std::u16string_view S, int x, int len);
  void PutWrappedFirstBuffer(int Index, std::u16string_view S, int x, int len);
  void PrepareLines(int Index, int nCount);
  void InsertLineFromReal(int Index, std::u16string_view ws);
  void DeleteLineFromReal(int Index);
  void ClearWrappedFlags();

  // ---- Text, visual text and search helpers -------------------------------------------------
  /** The selected text from column sx of row sy to column ex of row ey (0-based, ordered,
   *  rows in the store, columns clipped to the rows), a CR LF before every row that starts a
   *  logical line: its length, and the text itself written to `out` (room for that length).
   *  A large text is written by a few threads, each a run of rows, under the store's lock. */
  [[nodiscard]] std::size_t StreamTextLength(int sx, int sy, int ex, int ey) const;
  void WriteStreamText(int sx, int sy, int ex, int ey, char16_t* out) const;
  /** The text from (startx, starty) to (endx, endy), columns 1-based and both ends included,
   *  with the line breaks the rows record (forced CR LF with bOnlyCRLF; the hex-text form with
   *  bHexTextData; none in binary mode). */
  [[nodiscard]] std::u16string GetText(int starty, int endy, int startx, int endx, bool bBinaryMode, bool bOnlyCRLF,
                                       bool bHexTextData) const;
  /** The whole document with each break as the rows record it. */
  [[nodiscard]] std::u16string GetTextWithLinefeeds() const;
  /** The whole document with the document's single break kind. */
  void BuildFullText(std::u16string& str) const;
  /** Replaces the whole document, reusing the rows there are; cuts lines at CR, LF, CR LF,
   *  U+2028 and U+2029 as loading does, so that setting the Text gives back the same rows. */
  void SetText(std::u16string_view value);
  [[nodiscard]] std::u16string GetTabExpanded(int Index) const;
  [[nodiscard]] std::u16string GetVisual(int Index, bool bShowTabs, bool bShowLinebreaks, bool bShowSpaces,
                                         bool bTabExpanded, bool bSubCtrl) const;
  int GetVisualBuffer(std::u16string& s, int Index, bool bShowTabs, bool bShowLinebreaks, bool bShowSpaces,
                      bool bTabExpanded, bool bSubCtrl);
  [[nodiscard]] int GetVisualIndent(int Index, int TabSize, bool bInPixels, bool SkipBlankLines) const;
  [[nodiscard]] int GetVisualLength(int line) const;
  [[nodiscard]] int GetMainLineIndent(int line) const;
  [[nodiscard]] std::u16string GetMainLineIndentString(int line) const;
  [[nodiscard]] std::u16string GetStringAt(int line, int index, int len, bool bTrim) const;
  std::u16string RemoveTrailingBlanks(int line, bool bSpacesOnly);
  /** Characters selected in aMemo (64-bit: a selection may span more than 2^31). */
  [[nodiscard]] std::int64_t SelectionLength(const MemoStringsHost& aMemo, bool bIncludeCRLF, bool bRealCRLF) const;
  [[nodiscard]] bool IsTextComplex(int Line) const;
  [[nodiscard]] bool IsTextComplex(std::u16string_view s) const;
  [[nodiscard]] int WPosAt(int line, std::u16string_view SubStr, int index, bool bWildcards) const;
  [[nodiscard]] int WNCPosAt(int line, std::u16string_view Sub, int index) const;
  [[nodiscard]] int WRPosAt(int line, std::u16string_view SubStr, int index) const;
  [[nodiscard]] int WNCRPosAt(int line, std::u16string_view SubStr, int index) const;
  [[nodiscard]] int WTextPosAt(int line, std::u16string_view sub, int index, int max, bool bLowerCase) const;
  /** The OnRegExFind hook's match in the row: its position (sx the matched text), -1 when none. */
  [[nodiscard]] int WRegexPosAt(int line, std::u16string_view Sub, int index, std::u16string& sx) const;
  /** Sorts rows aFirst .. aLast in natural order of their texts without surrounding blanks. */
  void QuickSortA(int aFirst, int aLast);

  // ---- Lines of a range reordered, taken out and put back (QXMemoStringsPermute.cpp) -------
  /** A row taken out of the store: its text, its record flags and its attribute object (nullptr
   *  while the row kept its defaults). */
  struct TTakenRow {
    std::u16string Text;
    std::uint16_t Bits = 0;
    std::unique_ptr<TAttribute> Attr;
    /** A continuation row of a wrapped line. */
    [[nodiscard]] bool Wrapped() const noexcept;
  };
  /** The first rows of at most lineCount lines from row firstRow, then the row after the last of
   *  them. With bContinuations a line is a row and the continuation rows after it; without, every
   *  row is a line. */
  [[nodiscard]] std::vector<int> LineHeads(int firstRow, int lineCount, bool bContinuations) const;
  /** Puts the line that starts at heads[order[k]] at place k of the range heads (as LineHeads
   *  gives them) spans; rows move with their attributes, in one pass. order is a permutation of
   *  0 .. heads.size() - 2. No notification. */
  void PermuteLines(std::span<const int> heads, std::span<const int> order);
  /** Takes rows first .. last out, with their attributes. No notification. */
  [[nodiscard]] std::vector<TTakenRow> TakeRows(int first, int last);
  /** Puts rows before row Index (clamped to 0 .. Count), each as it was taken; the attribute
   *  objects move into the store. No notification. */
  void PutBackRows(int Index, std::vector<TTakenRow>& rows);

  // ---- Position mapping --------------------------------------------------------------------
  [[nodiscard]] int GetRealLine(int line);
  [[nodiscard]] int GetWrapIndex(int Index);
  void InitSetText();
  [[nodiscard]] int GetWrappedMainLineNumber(int line) const;
  /** The last row of the logical line holding row `line` (its continuation rows counted
   *  whatever the wrap settings); `line` clamped to the store. */
  [[nodiscard]] int GetWrappedLastRow(int line) const;
  /** The length of the logical line holding row `line` (all its rows), without joining them. */
  [[nodiscard]] std::int64_t GetUnwrappedLength(int line) const;
  [[nodiscard]] bool IsLineWrapped(int Index) const;
  [[nodiscard]] int GetWrappedLineCount(int line) const;
  [[nodiscard]] std::u16string GetUnwrappedLine(int Index, int& nLines) const;
  void GetUnwrappedLinePos(int& cy) const;
  void GetUnwrappedPos(int& cx, int& cy) const;
  void GetWrappedPos(int& cx, int& cy) const;
  void GetWrappedPos(int& cx1, int& cx2, int& cy) const;
  /** Offsets index the Text: every CR, LF or CR LF two characters, U+2028 and U+2029 one, none
   *  before a continuation row or after a U+2029's own empty row, none at all in binary mode. */
  void GetCharPosFromXY(int x, int y, std::int64_t& pos) const;
  void GetXYFromCharPos(std::int64_t pos, int& x, int& y, bool bStartFromXY, std::int64_t nStartPos) const;
  /** Offsets of the text with each kind of break as wide as `units` says (with every row's own
   *  break: a CR LF 2, a lone CR or LF 1): where row `row` begins, and the row and column of an
   *  offset (one inside a CR LF names the row after it). */
  [[nodiscard]] std::int64_t RowStartOffset(int row, linestore::BreakWidths units) const;
  void PlaceOfOffset(std::int64_t pos, linestore::BreakWidths units, int& x, int& y) const;
  /** Whether a U+2028 or U+2029 break stands before any row. */
  [[nodiscard]] bool HasSeparatorBreaks() const {
    const linestore::BlockTotals totals = FRows.Totals();
    return totals.separatorBreaks + totals.silentBreaks > 0;
  }
  /** Hex-view units: every row's length plus one per break between logical lines (none in
   *  binary mode); stored as TotalHexCount. */
  std::int64_t GetHexCount();
  /** The hex-text form of the break before row `row` (a CR LF as a form feed); empty when none. */
  [[nodiscard]] std::u16string_view HexBreakBefore(int row) const { return BreakBefore(row, false, false, true); }

  // ---- Properties --------------------------------------------------------------------------
  [[nodiscard]] MemoStringsHost* Memo() const noexcept { return FMemo; }
  [[nodiscard]] std::uint32_t CodePage() const noexcept { return FCodePage; }
  void SetCodePage(std::uint32_t Value) noexcept { FCodePage = Value; }
  [[nodiscard]] int LockCount() const noexcept { return FLockCount; }
  [[nodiscard]] TSysTextType SysTextType() const noexcept { return FSysTextType.load(std::memory_order_relaxed); }
  /** Sets the type as EditorConfig's end_of_line allows; the row flags stay. */
  void SetSysTextType(TSysTextType Value);
  /** Rows whose Hidden flag is clear. */
  [[nodiscard]] int VisibleCount() const;
  [[nodiscard]] int RealCount() const { return GetRealCount(); }
  [[nodiscard]] std::int64_t TotalHexCount() const noexcept { return FTotalHexCount; }
  void SetTotalHexCount(std::int64_t Value) noexcept { FTotalHexCount = Value; }
  [[nodiscard]] const TRegExMemoFindEvent& OnRegExFind() const noexcept { return FOnRegExFind; }
  void SetOnRegExFind(TRegExMemoFindEvent Handler) { FOnRegExFind = std::move(Handler); }
  [[nodiscard]] bool IllegalControlCodes() const noexcept { return FIllegalControlCodes; }
  void SetIllegalControlCodes(bool Value) noexcept { FIllegalControlCodes = Value; }
  [[nodiscard]] const std::string& FileName() const noexcept { return FFileName; }
  void SetFileName(std::string Value) { FFileName = std::move(Value); }
  /** CR and LF inside double quotes do not end a line: HandleCSV and a .csv, .psv or .tsv
   *  file name. */
  [[nodiscard]] bool IsCsvDocument() const;
  /** The store's re-entrant lock; the worker's readers take it. */
  [[nodiscard]] std::recursive_mutex& Lock() const noexcept { return FLock; }

  /** The row cache of GetWrapIndex (for tests). */
  [[nodiscard]] int CachedWrapLine() const noexcept { return FWrapLine; }
  [[nodiscard]] int CachedRealLine() const noexcept { return FRealLine; }
  /** Code units of text held, of garbage awaiting compaction and of arena space reserved. */
  [[nodiscard]] std::size_t TextUnits() const noexcept { return FArena.Live(); }
  [[nodiscard]] std::size_t GarbageUnits() const noexcept { return FArena.Garbage(); }
  [[nodiscard]] std::size_t ReservedUnits() const noexcept { return FArena.Reserved(); }
  /** Where runs of rows stood in the file last read or saved, for a save to copy them. */
  [[nodiscard]] const linestore::TSourceRuns& SourceRuns() const noexcept { return FSourceRuns; }

  // ---- Loading (QXMemoStringsLoad.cpp) and saving (QXMemoStringsSave.cpp) --------------------
  /** Loads AStream when given, else the file; nothing when there is neither. A load that fails
   *  before it read anything (the file does not open, the code page has no converter) leaves
   *  the document as it was, its rows and its file name; one that fails part-way leaves what
   *  was read and marks the document incomplete (see SaveToFile). */
  void LoadFromFile(const std::string& FileName, bool bClearUndo, TStream* AStream);
  void LoadFromFile(const std::string& FileName) override { LoadFromFile(FileName, false, nullptr); }
  void LoadFromStream(TStream& Stream) override;
  /** What a load of this store would read of it and its editor now. */
  [[nodiscard]] TLoadSettings LoadSettings() const;
  /** Takes over the document of a detached load that ran to its end with the settings this
   *  store's own load would have now, as LoadFromFile of that file would have left it (the
   *  detection event is raised again here); the detached store is left empty. False, changing
   *  nothing, when the load cannot be taken. */
  bool TakeLoadedDocument(TDetachedLoad& Loaded, bool bClearUndo);
  /** Moves the rows, with what writing them reads of this store, to the store of `Target`
   *  (empty, made with this store's LoadSettings), which may then write them as this store
   *  would on the thread that owns it; this store is left empty, as Clear leaves it. */
  void HandRowsTo(TDetachedLoad& Target);
  void SetTextStr(std::u16string_view Value) override;
  /** Replaces the text with plain rows (CR, LF, CR LF only), keeping line marks and bookmarks
   *  by row index. */
  void SetTextStrSilent(std::u16string_view Value);
  /** Adds what the file grew by since the last load, tail or save. */
  void AppendTail();
  [[nodiscard]] static std::u16string BinaryToString(std::string_view S, int len);
  /** Saves to AStream when given (always true), else to the file; false after showing why. */
  bool SaveToFile(const std::string& FileName, TStream* AStream);
  void SaveToFile(const std::string& FileName) override { static_cast<void>(SaveToFile(FileName, nullptr)); }
  /** The save, with what the user agreed to; refusals and failures leave the file as it was. */
  TSaveResult SaveToFile(const std::string& FileName, TStream* AStream, const TSaveOptions& Options);
  void SaveTextToStream(TStream& Stream);
  /** SaveToFile into `Stream`, also giving `Offset`: where the character at column `X` of row `Y`
   *  begins among the bytes written, taken on the same pass (see TDocumentWriter::AddRowMarked). */
  TSaveResult SaveToStreamMarked(TStream& Stream, int X, int Y, std::int64_t& Offset);
  void SaveToStream(TStream& Stream) override;
  /** Characters the document would lose in CodePage (with the first one's place); all of them
   *  for a code page outside the converter table. */
  [[nodiscard]] std::uint64_t CountUnencodable(int CodePage, TTextPosition* First) const;
  /** Sets the type (EditorConfig's end_of_line first) and every row's break flags. */
  void SetNewlineType(TSysTextType Value);
  /** The whole-document conversions; each returns what did not convert faithfully: characters
   *  the code page could not hold, bytes it could not read or would write back differently. */
  std::size_t ConvertAnsiLinesToAnsi(int cp);
  std::size_t ConvertStringLinesToAnsi(int cp);
  std::size_t ConvertStringLinesToAscii(int cp);
  void ConvertAsciiLinesToString();
  std::size_t LineConvertAnsiToAnsi(int index, int nCodepage);
  std::size_t LineConvertStringToAnsi(int index, int nCodepage);
  std::size_t LineConvertStringToAscii(int index, int nCodepage);
  void LineConvertAsciiToString(int index, int nCodepage);
  /** One byte per character; a character above U+00FF throws EWideCharInByteMode. */
  [[nodiscard]] static std::string StringToBinary(std::u16string_view text);
  [[nodiscard]] bool IsAnsiBetween(int line, int ns, int ne) const;
  [[nodiscard]] bool IsLineBlank(int line) const;
  /** The break that stood before the row, as loading recorded it. */
  [[nodiscard]] TLineBreak GetLineBreakBefore(int Index) const;
  void SetLineBreakBefore(int Index, TLineBreak Value);

  /** The file's date and time as the host recorded it at loading or saving, and that of its
   *  temporary copy; the store only keeps them (0 after construction). */
  [[nodiscard]] TDateTime FileDateTime() const noexcept { return FFileDateTime; }
  void SetFileDateTime(TDateTime Value) noexcept { FFileDateTime = Value; }
  [[nodiscard]] TDateTime TempFileDateTime() const noexcept { return FTempFileDateTime; }
  void SetTempFileDateTime(TDateTime Value) noexcept { FTempFileDateTime = Value; }
  [[nodiscard]] std::int64_t CurrentStreamPos() const noexcept { return FCurrentStreamPos; }
  [[nodiscard]] bool MonitorLogFile() const noexcept { return FMonitorLogFile; }
  void SetMonitorLogFile(bool Value) noexcept { FMonitorLogFile = Value; }
  [[nodiscard]] const TDetectCPEvent& OnDetectCP() const noexcept { return FOnDetectCP; }
  void SetOnDetectCP(TDetectCPEvent Handler) { FOnDetectCP = std::move(Handler); }
  [[nodiscard]] const TProgressEvent& OnProgress() const noexcept { return FOnProgress; }
  void SetOnProgress(TProgressEvent Handler) { FOnProgress = std::move(Handler); }
  [[nodiscard]] bool UseBOM() const noexcept { return FUseBOM; }
  [[nodiscard]] bool SaveUnicode() const noexcept { return FSaveUnicode; }
  [[nodiscard]] bool SaveBigUnicode() const noexcept { return FSaveBigUnicode; }
  [[nodiscard]] bool SaveUTF() const noexcept { return FSaveUTF; }
  [[nodiscard]] bool SaveCodePage() const noexcept { return FSaveCodePage; }
  [[nodiscard]] std::int64_t Size() const noexcept { return FSize; }
  /** The last load failed part-way: the rows are not the whole file. */
  [[nodiscard]] bool LoadIncomplete() const noexcept { return FLoadIncomplete; }
  /** Bytes the last load could not decode (shown as U+FFFD). */
  [[nodiscard]] std::uint64_t LoadInvalidBytes() const noexcept { return FLoadInvalidBytes; }
  /** Bytes the last load read as characters that its code page writes back as other bytes: saving
   *  would change them (the duplicate codes of Shift-JIS or Big5, escapes of a stateful page). */
  [[nodiscard]] std::uint64_t LoadChangedBytes() const noexcept { return FLoadChangedBytes; }
  /** The byte left over at the end of a UTF-16 file of odd length; saved back in UTF-16. */
  [[nodiscard]] const std::optional<unsigned char>& TrailingOddByte() const noexcept { return FTrailingOddByte; }
  /** Bytes read per chunk (tests lower it to cross chunk edges with short files). */
  void SetLoadChunkSize(std::size_t Value) noexcept { FLoadChunkSize = Value; }

protected:
  /** The editor, or the default settings for a store without one. */
  [[nodiscard]] const MemoStringsHost& Host() const noexcept;
  /** Record flags of a new row: the break flags of SysTextType. */
  [[nodiscard]] std::uint16_t DefaultBits() const noexcept;
  [[nodiscard]] bool InStore(int Index) const noexcept { return Index >= 0 && Index < FRows.Count(); }

private:
  friend class TQXMemoStringsTester;

  /** Why saving what the last load read would lose or change bytes of FileName. */
  [[nodiscard]] std::string LoadLossMessage(const std::string& FileName) const;

  // Storage helpers.
  [[nodiscard]] linestore::RowRecord MakeRecord(std::u16string_view text, std::uint16_t bits,
                                                TAttribute* attr = nullptr);
  void ReleaseRecord(const linestore::RowRecord& record) noexcept;
  void ReplaceText(int Index, std::u16string_view text);
  /** Room for the `size` units of a row's text that had `length`: a long row that grows gets
   *  room behind it in the same chunk, so that it goes on growing in place (amortised). */
  [[nodiscard]] char16_t* AllocateRowText(std::size_t size, std::size_t length);
  /** Row Index's text `own` of `length` units, about to be `size`: when it is the latest text
   *  and alone in its chunk, the chunk grows (without a copy) to room for twice `size`; the
   *  row then points at the text's new place, which is returned, and `view`, when it viewed the
   *  old place, is moved along. nullptr, changing nothing, otherwise. */
  [[nodiscard]] char16_t* GrowRowAlone(int Index, const char16_t* own, std::size_t length, std::size_t size,
                                       std::u16string_view* view) noexcept;
  /** Notes the indent of row Index before its text changes (see IndentBefore). */
  void NoteTextChange(int Index);
  /** Notes the indents of the head rows among rows Index .. Index + n - 1 before they go (see
   *  HeadsErased); with `unknown`, only that some went, under indents not known. */
  void NoteErasedHeads(int Index, int n, bool unknown = false);
  /** The re-cut of RecutSoftRowsFrom (converge: it ends where the new cut meets the start of an
   *  old row after editedLast) and RecutRowsAhead, from row first on; past mostRows new rows it
   *  ends at the end of the old row it has reached. `next`: the first row after the new ones. */
  int RecutRowsAt(int first, int editedLast, bool converge, int mostRows, int& next);
  /** RecutFixedRowsFrom for forced rows (see there). */
  int RecutForcedRowsFrom(int from, int editedLast);
  /** Once the garbage outgrows the texts: gives back the chunks left without text, and drains
   *  the chunks where garbage outweighs text, a step per change; never fails the change before it. */
  void AfterGarbage() noexcept;
  /** Moves the texts of the next rows that lie in draining chunks to fresh space; at the end of
   *  a sweep over the rows, the chunks drained go. */
  void CompactStep();
  /** Gives back the chunks without text, with the source runs that stood in them. */
  void FreeEmptyChunks() noexcept;
  [[nodiscard]] std::uint16_t RowBits(int Index) const;
  /** Wrapped, Hidden or SpellCheck of a row, in its object or its record. */
  void SetRowFlag(int Index, std::uint16_t bit, int attributeFlag, bool Value);
  /** The row's own attribute, created from its record flags when it has none; under the lock,
   *  from either thread. */
  [[nodiscard]] TAttribute* Materialise(int Index) const;
  [[nodiscard]] static const TAttribute& SharedDefault(std::uint16_t bits);
  void AssignLineAttribute(int Index, const TTextAttribute& A);
  [[nodiscard]] static std::unique_ptr<TAttribute> NewAttribute(std::uint16_t bits);
  /** Whether A says nothing that a record's flags cannot (the defaults, the record flags, and
   *  at most one change). */
  [[nodiscard]] static bool HoldsOnlyDefaults(const TAttribute& A);
  /** The record flags of an attribute that holds only defaults. */
  [[nodiscard]] static std::uint16_t RecordBits(const TAttribute& A) noexcept;
  [[nodiscard]] std::u16string UnwrappedLine(int Index, int& nLines, linestore::RowTable::Cursor& cursor) const;
  void InvalidateCaches() noexcept;
  [[nodiscard]] std::u16string_view ExpandTabsIfWanted(std::u16string_view S, bool expand);
  void EraseRows(int Index, int n);
  /** Clears Wrapped on row 0 (after a change that may have put a continuation row there). */
  void KeepFirstRowUnwrapped();
  /** Puts the row that stands at first + order[k] at first + k. */
  void ReorderRows(int first, const std::vector<int>& order);
  void InsertRecord(int Index, std::u16string_view S, std::uint16_t bits, std::unique_ptr<TAttribute> A = nullptr);
  void AppendRecord(std::u16string_view S, std::uint16_t bits, std::unique_ptr<TAttribute> A = nullptr);
  /** Appends records of MakeRecord that keep every default (see RowTable::AppendPlain) in one
   *  pass; when it throws, the texts of the records not taken are released. */
  void AppendPlainRecords(const linestore::RowRecord* records, int n);

  // Lexer states and visible rows.
  /** Renumbers the states the rows use, dropping the others; under the lock. */
  void CollectStyles();
  /** Shifts the bracket depths of the states of rows First to the last that hold a valid bit;
   *  a row whose shifted state finds no room in the table is left not valid. Under the lock. */
  void ShiftValidStylesFrom(int First, const TBraceShift& Shift);
  /** The row of the visible row with 0-based ordinal k (k below VisibleCount). */
  [[nodiscard]] int VisibleRowByOrdinal(std::int64_t k) const;

  // Wrapping.
  enum class Splitter { Add, Insert, Put, Collect };
  /** One row of a line Collect cut: its first unit (0-based) in the line and its length. */
  struct TRowPiece {
    std::size_t start;
    std::size_t length;
  };
  /** A cut that begins inside a line: the rows are cut from unit Start (0-based) of the text on,
   *  the first of them continuing the line when Continuation; the text before Start is the end of
   *  the rows before (the break search looks back into it). No row begins after StopAfter: the
   *  text given ends there or somewhat later, and the line may go on beyond it. */
  struct TCutFrom {
    std::size_t Start = 0;
    bool Continuation = false;
    std::size_t StopAfter = std::numeric_limits<std::size_t>::max();
  };
  /** How far a row's cut may read past its own start: the pieces the measure and the
   *  complex-script test take, with the cluster rules' reach beyond. */
  [[nodiscard]] std::size_t CutReach() const;
  void CutLine(Splitter kind, int Index, std::u16string_view ws, bool bSetFirstLineAsWrapped, int& next,
               std::vector<TRowPiece>* pieces = nullptr, const TCutFrom* from = nullptr);


  // Position mapping.
  [[nodiscard]] bool Wraps() const;
  [[nodiscard]] int FirstRowOfLine(int row) const;
  [[nodiscard]] int LogicalLineOfRow(int row) const;
  [[nodiscard]] int LastRowOfLine(int row) const;
  /** Code units of the breaks in the text offsets count: as the Text getter writes them. */
  using TBreakUnits = linestore::BreakWidths;
  [[nodiscard]] TBreakUnits OffsetBreakUnits() const;

  // Loading and saving.
  class TStoreLineSink;
  struct TBreakCounts {
    std::uint64_t CR = 0;
    std::uint64_t LF = 0;
    std::uint64_t CRLF = 0;
  };
  void AddTextChunk(std::u16string_view Value);
  /** The load has settled how to read the bytes: the old rows go now, not before. */
  void StartLoad();
  /** What the editor is told when a new document replaces its rows, and when they stand. */
  void EditorLoadStarting(bool bClearUndo);
  void EditorLoadFinished();
  void CountBreaks(const TSplitTotals& totals);
  void ApplySplitTotals(const TSplitTotals& totals);
  /** What the last load showed of the bytes a log's writer may not have finished yet. */
  struct THeldAtOpen {
    std::size_t Bytes = 0;
    std::size_t Units = 0;  // U+FFFD at the end of the text
    std::uint64_t InvalidBytes = 0;
    std::uint64_t ChangedBytes = 0;
    bool LoneCR = false;  // the last row is the empty row a final CR made
    TSysTextType TypeBefore = TSysTextType::sttWindows;
  };
  [[nodiscard]] bool HeldAtOpenStillShown() const;
  void DropHeldAtOpen(const THeldAtOpen& held);
  void PrepareSave();
  [[nodiscard]] TWriteFormat MakeWriteFormat() const;
  /** With `marked`: the bytes before column `markColumn` of row `markRow` go there. */
  void WriteRows(TDocumentWriter& writer, int markRow = -1, std::size_t markColumn = 0,
                 std::uint64_t* marked = nullptr) const;
  /** The rows through `writer`, or in pieces on a few threads where the format allows and the
   *  document is large; returns what could not be encoded. */
  TPiecesSummary WriteDocument(const TWriteFormat& format, const TTextWriter::TOutput& output,
                               const TSourceOutput& copy = {}) const;
  /** SaveToFile's writing through the safe-save recipe; `useRuns` lets unchanged rows be copied
   *  from the file they were read from. */
  TSaveResult SaveFileByRecipe(const std::string& FileName, const TSaveOptions& Options, const TWriteFormat& format,
                               bool useRuns, std::optional<TPiecesSummary>& written, bool& sourceChanged);
  /** One piece of a save, blocks [firstBlock, endBlock), with the rows that are source runs
   *  still given to `writer` as such. */
  template <class Feeder>
  void WritePieceWithRuns(int firstBlock, int endBlock, const TWriteFormat& format, Feeder& feeder,
                          TDocumentWriter& writer) const;
  std::size_t ConvertRows(std::size_t (TQXMemoStrings::*convert)(int, int), int cp);

  // Text building.
  [[nodiscard]] std::u16string_view BreakBefore(int row, bool bBinaryMode, bool bOnlyCRLF, bool bHexTextData) const;

  MemoStringsHost* FMemo;
  TLineStoreTuning FTuning;
  mutable std::recursive_mutex FLock;
  mutable linestore::RowTable FRows;
  std::uint64_t FRowsRecut = 0;  // rows written by RecutFixedRowsFrom
  struct TIndentNote {
    int Row = -1;
    int Indent = 0;
  } FIndentNote;
  struct TErasedHeads {
    bool Any = false;
    bool Known = true;
    int Indent = 0;
  } FErasedHeads;
  int FFirstRowRecut = 0;
  linestore::TextArena FArena;
  int FCompactBlock = 0;  // the block the next compaction step begins at
  mutable linestore::StyleTable FStyles;  // guarded by FLock, as are the next two
  int FStyleSetsSinceCollect = 0;
  int FStyleCollectPause = 0;
  std::uint64_t FStyleEpoch = 0;
  mutable linestore::RowTable::Cursor FThreadCursor;  // guarded by FLock
  std::u16string FWST;                                // 18,000-character work buffer
  std::u16string FExpandBuffer;                       // reused for tab expansion of new rows
  std::u16string FScratch;                            // reused to build a changed row
  std::ptrdiff_t FCapacityHint = 64;

  std::uint32_t FCodePage;
  int FLockCount = 0;
  std::atomic<TSysTextType> FSysTextType{TSysTextType::sttWindows};
  int FRealLine = 0;
  int FWrapLine = 0;
  std::int64_t FTotalHexCount = 0;
  bool FIllegalControlCodes = false;
  std::string FFileName;
  TRegExMemoFindEvent FOnRegExFind;

  // Loading and saving.
  TDateTime FFileDateTime = 0;
  TDateTime FTempFileDateTime = 0;
  std::int64_t FCurrentStreamPos = 0;
  bool FMonitorLogFile = false;
  TDetectCPEvent FOnDetectCP;
  TProgressEvent FOnProgress;
  bool FSaveUnicode = false;
  bool FSaveBigUnicode = false;
  bool FSaveUTF = false;
  bool FSaveCodePage = false;
  bool FUseBOM = false;
  bool FInString = false;
  std::int64_t FSize = 0;
  TBreakCounts FBreakCounts;
  bool FHasTabsSoFar = false;
  bool FLoadIncomplete = false;
  bool FLoadStarted = false;
  std::function<void()> FLoadStarting;  // LoadFromFile's part of starting a load
  std::uint64_t FLoadInvalidBytes = 0;
  std::uint64_t FLoadChangedBytes = 0;
  std::optional<unsigned char> FTrailingOddByte;
  std::optional<THeldAtOpen> FHeldAtOpen;
  // Where runs of rows stood in FFileName, while the load records them, and once it is done.
  linestore::TSourceRuns FSourceRuns;
  bool FRecordSourceRuns = false;
  std::uint64_t FLastUnencodable = 0;
  std::size_t FLoadChunkSize = kLoadChunkSize;
  int FAsciiTableCodePage = -1;
  std::array<char16_t, 256> FAsciiTable{};
};

}  // namespace wexo
