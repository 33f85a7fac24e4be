/** @file QXUndo.h
 *  The undo list of an editor (TQXUndoList) and the record bases (TUndo, TSelUndo).
 *
 *  The list keeps records newest first: index 0 is the newest, the record at Pos the next to
 *  undo, the one at Pos - 1 the next to redo. It owns every record handed to Add, whether it
 *  stores, merges or drops it. Records keep logical positions (UndoText.h) and replay through the
 *  editor's IUndoEditor; a record that cannot replay throws EUndoError after putting the
 *  document back as it found it, and the list reports it and clears itself.
 *
 *  A record costs its object (about 100 bytes for a typed run) and its texts; the fields that
 *  few records use live in an extras block made on first write. */
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "text/undo/UndoEditor.h"
#include "text/undo/UndoText.h"

namespace wexo {

/** A record could not replay (the document does not hold what it recorded). */
class EUndoError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

/** The message a failed undo step shows (section "Messages", key "172" of the language file). */
inline constexpr std::u16string_view kUndoErrorText =
    u"We have encountered an undo error. The undo buffer has been cleared.";

/** How the list treats a record when it meets it: alone, or as a marker of a group. */
enum class TUndoGroupRole : std::uint8_t {
  None,
  MacroStart,
  MacroEnd,
  MultiEditStart,
  MultiEditEnd,
  ScriptStart,
  ScriptEnd
};

/** A compare-mode placeholder row an edit removed. */
struct TDiffInfo {
  int Line = 0;
  int Kind = 0;
  friend bool operator==(const TDiffInfo&, const TDiffInfo&) = default;
};

/** OnGetMemoEvent: the host answers with its active editor through memo. */
using TGetMemoEvent = std::function<void(IUndoEditor*& memo)>;

class TUndo {
public:
  TUndo();
  /** The data constructor: editor, caret before and after the edit (logical), column mode. The
   *  editor is aMemo, or its split partner when aMemo is the slave pane (the adapter passes the
   *  master). */
  TUndo(IUndoEditor* aMemo, TUndoPos before, TUndoPos after, bool bColumn);
  TUndo(const TUndo&) = delete;
  TUndo& operator=(const TUndo&) = delete;
  virtual ~TUndo();

  /** The three-digit action code of the class ("" for the classes that set none). */
  [[nodiscard]] virtual std::u16string_view Action() const = 0;
  /** Refills the record's editor, caret positions and column mode (SetUndoData); the class's
   *  texts are set through its own members. */
  void SetUndoData(IUndoEditor* aMemo, TUndoPos before, TUndoPos after, bool bColumn);
  /** Merges a newer record into this one; the list frees NewUndo when this returns true. */
  virtual bool Append(TUndo& NewUndo);
  /** A new record of the same class with AItem's data, bound to AMemo (copying a whole list). */
  [[nodiscard]] virtual std::unique_ptr<TUndo> Clone(IUndoEditor* AMemo) const = 0;
  /** The common frames around PerformUndo and PerformRedo. */
  void Undo();
  void Redo();
  virtual void PerformUndo(IUndoEditor& memo) = 0;
  virtual void PerformRedo(IUndoEditor& memo) = 0;

  // ---- Texts ----------------------------------------------------------------------------
  /** The payload as the display sees it (breaks written as their characters). */
  [[nodiscard]] virtual std::u16string UndoText() const { return {}; }
  /** The full text of a deleted or replaced selection, where the class has one. */
  [[nodiscard]] virtual std::u16string UnicodeText() const { return {}; }
  /** The short display text: set explicitly, or made from the payload as Add does. */
  [[nodiscard]] std::u16string ActionText() const;
  void SetActionText(std::u16string_view Value);
  /** First 16 characters and "..." when longer; CR LF, then CR, shown as "[CRLF]". */
  [[nodiscard]] static std::u16string ShortActionText(std::u16string_view Value);
  [[nodiscard]] std::u16string StartString() const;
  void SetStartString(std::u16string_view Value);
  [[nodiscard]] std::u16string EndString() const;
  void SetEndString(std::u16string_view Value);
  [[nodiscard]] std::u16string ZipText() const;
  void SetZipText(std::u16string_view Value);

  // ---- How the list treats the record ---------------------------------------------------
  /** Keys the record stands for (merged typing counts each key). */
  [[nodiscard]] virtual int SavePointSteps() const { return 1; }
  [[nodiscard]] virtual TUndoGroupRole GroupRole() const { return TUndoGroupRole::None; }
  /** The paste half of a drag-and-drop move (undone together with the deletion below it). */
  [[nodiscard]] virtual bool IsDragDropPaste() const { return false; }
  /** The deletion half of a drag-and-drop move (redone together with the paste above it). */
  [[nodiscard]] virtual bool IsDragDropDeletion() const { return false; }
  /** The records a script group holds; nullptr for every other record. */
  [[nodiscard]] virtual std::vector<std::unique_ptr<TUndo>>* GroupItems() { return nullptr; }
  /** Multi-caret markers put their caret list back into the editor. */
  virtual void RestoreCursorList(IUndoEditor& memo) { static_cast<void>(memo); }
  /** Object and heap bytes held (for the list's byte budget). */
  [[nodiscard]] virtual std::size_t MemoryBytes() const;

  // ---- Editor -----------------------------------------------------------------------------
  [[nodiscard]] IUndoEditor* MasterMemo() const noexcept { return FMasterMemo; }
  [[nodiscard]] IUndoEditor* GetMasterMemo() const noexcept { return FMasterMemo; }
  void SetMasterMemo(IUndoEditor* Value) noexcept { FMasterMemo = Value; }
  /** The editor this record acts on: the master's split partner when it is in force. */
  [[nodiscard]] IUndoEditor* GetMemo() const;
  [[nodiscard]] TGetMemoEvent OnGetMemoEvent() const;
  void SetOnGetMemoEvent(const TGetMemoEvent& Value);

  // ---- Positions (logical) ----------------------------------------------------------------
  [[nodiscard]] int UndoCurX0() const noexcept { return FUndoCurX0; }
  [[nodiscard]] int UndoCurY0() const noexcept { return FUndoCurY0; }
  [[nodiscard]] int UndoCurX() const noexcept { return FUndoCurX; }
  [[nodiscard]] int UndoCurY() const noexcept { return FUndoCurY; }
  [[nodiscard]] TUndoPos Before() const noexcept { return {FUndoCurX0, FUndoCurY0}; }
  [[nodiscard]] TUndoPos After() const noexcept { return {FUndoCurX, FUndoCurY}; }
  void SetBefore(TUndoPos Value) noexcept { FUndoCurX0 = Value.X, FUndoCurY0 = Value.Y; }
  void SetAfter(TUndoPos Value) noexcept { FUndoCurX = Value.X, FUndoCurY = Value.Y; }
  /** Positions never change in place: the Old copies are the positions themselves. */
  [[nodiscard]] int OldUndoCurX0() const noexcept { return FUndoCurX0; }
  [[nodiscard]] int OldUndoCurY0() const noexcept { return FUndoCurY0; }
  [[nodiscard]] int OldUndoCurX() const noexcept { return FUndoCurX; }
  [[nodiscard]] int OldUndoCurY() const noexcept { return FUndoCurY; }
  [[nodiscard]] int UndoSelStartX() const noexcept { return FUndoSelStartX; }
  [[nodiscard]] int UndoSelStartY() const noexcept { return FUndoSelStartY; }
  [[nodiscard]] int UndoSelEndX() const noexcept { return FUndoSelEndX; }
  [[nodiscard]] int UndoSelEndY() const noexcept { return FUndoSelEndY; }
  [[nodiscard]] bool HasSelection() const noexcept { return FUndoSelStartY >= 0; }
  [[nodiscard]] TUndoPos SelStart() const noexcept { return {FUndoSelStartX, FUndoSelStartY}; }
  [[nodiscard]] TUndoPos SelEnd() const noexcept { return {FUndoSelEndX, FUndoSelEndY}; }
  void SetUndoSelection(TUndoPos Start, TUndoPos End) noexcept;
  /** Character positions the creator passed (UndoPos0, UndoPos); 0 when none. */
  [[nodiscard]] std::int64_t UndoPos0() const;
  [[nodiscard]] std::int64_t UndoPos() const;
  void SetUndoPos(std::int64_t APos0, std::int64_t APos);

  // ---- Flags -----------------------------------------------------------------------------
  [[nodiscard]] bool Column() const noexcept { return FColumn; }
  void SetColumn(bool Value) noexcept { FColumn = Value; }
  [[nodiscard]] bool AllColumns() const noexcept { return FAllColumns; }
  void SetAllColumns(bool Value) noexcept { FAllColumns = Value; }
  [[nodiscard]] bool AllLines() const noexcept { return FAllLines; }
  void SetAllLines(bool Value) noexcept { FAllLines = Value; }
  [[nodiscard]] bool DiffSyncChange() const noexcept { return FDiffSyncChange; }
  void SetDiffSyncChange(bool Value) noexcept { FDiffSyncChange = Value; }
  [[nodiscard]] bool ExpandAbbreviation() const noexcept { return FExpandAbbreviation; }
  void SetExpandAbbreviation(bool Value) noexcept { FExpandAbbreviation = Value; }
  [[nodiscard]] bool InsideAbbreviation() const noexcept { return FInsideAbbreviation; }
  void SetInsideAbbreviation(bool Value) noexcept { FInsideAbbreviation = Value; }
  [[nodiscard]] static constexpr bool SavePoint() noexcept { return false; }
  [[nodiscard]] int AddedLines() const;
  void SetAddedLines(int Value);
  [[nodiscard]] int ExpandAbbreviationStart() const;
  [[nodiscard]] int ExpandAbbreviationEnd() const;
  [[nodiscard]] int ExpandAbbreviationTabs() const;
  void SetExpandAbbreviationRange(int Start, int End, int Tabs);

  // ---- Compare mode (carried and copied) ---------------------------------------------------
  [[nodiscard]] bool DiffEnabledLocal() const;
  [[nodiscard]] bool DiffEnabledRemote() const;
  [[nodiscard]] int DiffKindLocal() const;
  [[nodiscard]] int DiffKindRemote() const;
  void SetDiffState(bool EnabledLocal, bool EnabledRemote, int KindLocal, int KindRemote);
  [[nodiscard]] const std::vector<TDiffInfo>& DisabledLines() const;
  void AddDisabledLine(TDiffInfo Info);

protected:
  /** Copies the base data of AItem (Assign), binding this record to AMemo. */
  void AssignBase(const TUndo& AItem, IUndoEditor* AMemo);
  /** Bytes of the extras block and what it holds. */
  [[nodiscard]] std::size_t ExtrasBytes() const noexcept;
  /** The record places caret and selection itself after PerformUndo (the frame leaves them). */
  [[nodiscard]] virtual bool PlacesCaretOnUndo() const { return false; }
  /** The payload is one line break alone (no fold is opened for it). */
  [[nodiscard]] virtual bool IsSingleBreak() const { return false; }
  /** At most n characters of the display text, for ActionText. */
  [[nodiscard]] virtual std::u16string ActionSource(std::size_t n) const;

  // Replay helpers: every failure leaves the document as it was and throws EUndoError.
  /** Takes expected out at `at`; throws when the document holds something else there. */
  static TUndoText TakeOut(IUndoEditor& memo, TUndoPos at, TUndoText& expected);
  static TUndoText TakeOut(IUndoEditor& memo, TUndoPos at, TUndoText&& expected) { return TakeOut(memo, at, expected); }
  /** Puts text in at `at`; throws when `at` is outside the document. */
  static void PutIn(IUndoEditor& memo, TUndoPos at, const TUndoText& text);
  /** Replaces `inDocument` at `at` by `replacement` and returns what was taken out (TakeOut and
   *  Swap take the expected text's storage for it: `expected` and `inDocument` are left empty). */
  static TUndoText Swap(IUndoEditor& memo, TUndoPos at, TUndoText& inDocument, const TUndoText& replacement);
  [[nodiscard]] static bool InDocument(const IUndoEditor& memo, TUndoPos at) noexcept;
  /** At most n characters of text in display form. */
  [[nodiscard]] static std::u16string PlainPrefix(const TUndoText& text, std::size_t n);

private:
  friend class TQXUndoList;
  struct TExtras;
  TExtras& Extras();

  IUndoEditor* FMasterMemo = nullptr;
  /** Names the document state this record leaves behind; the list gives a new one whenever the
   *  record's content changes (a merge, a record added to its group). Never reused. */
  std::uint64_t FStateId = 0;
  int FUndoCurX0 = 0;
  int FUndoCurY0 = 0;
  int FUndoCurX = 0;
  int FUndoCurY = 0;
  int FUndoSelStartX = -1;
  int FUndoSelStartY = -1;
  int FUndoSelEndX = -1;
  int FUndoSelEndY = -1;
  std::unique_ptr<TExtras> FExtras;
  bool FColumn : 1 = false;
  bool FAllColumns : 1 = false;
  bool FAllLines : 1 = false;
  bool FDiffSyncChange : 1 = false;
  bool FExpandAbbreviation : 1 = false;
  bool FInsideAbbreviation : 1 = false;
};

class TSelUndo : public TUndo {
public:
  using TUndo::TUndo;
  /** The selection of the edit (logical positions). */
  void SetSelection(TUndoPos Start, TUndoPos End) noexcept { SetUndoSelection(Start, End); }
  [[nodiscard]] bool UndoBackspace() const noexcept { return FUndoBackspace; }
  void SetUndoBackspace(bool Value) noexcept { FUndoBackspace = Value; }
  [[nodiscard]] bool UndoDelChar() const noexcept { return FUndoDelChar; }
  void SetUndoDelChar(bool Value) noexcept { FUndoDelChar = Value; }

protected:
  void AssignSel(const TSelUndo& AItem, IUndoEditor* AMemo);

private:
  bool FUndoBackspace = false;
  bool FUndoDelChar = false;
};

class TQXUndoList {
public:
  TQXUndoList();
  TQXUndoList(const TQXUndoList&) = delete;
  TQXUndoList& operator=(const TQXUndoList&) = delete;
  ~TQXUndoList();

  /** Takes Item and stores, merges or drops it: -1 when dropped (performing) or merged, else 0. */
  int Add(std::unique_ptr<TUndo> Item);
  /** One step back (a record or a whole group); errors are reported through the editor. */
  void Undo();
  /** One step forward. */
  void Redo();
  /** Frees every record; Pos, SavePos and SavePosIndex 0; tells the editor. */
  void Clear();

  [[nodiscard]] int Count() const noexcept { return static_cast<int>(FItems.size()); }
  /** The record at Index (0 the newest); nullptr outside. */
  [[nodiscard]] TUndo* Get(int Index) const noexcept;
  [[nodiscard]] TUndo* Items(int Index) const noexcept { return Get(Index); }
  [[nodiscard]] bool CanUndo() const noexcept { return FPos < Count(); }
  [[nodiscard]] bool CanRedo() const noexcept { return FPos > 0; }

  [[nodiscard]] int Pos() const noexcept { return FPos; }
  [[nodiscard]] int Limit() const noexcept { return FLimit; }
  /** A new limit (at least 10) empties the list; the same limit again keeps it. A document that
   *  was modified stays modified. */
  void SetLimit(int Value);
  /** Bytes the records may hold together; beyond it the oldest records go (0: no budget). The
   *  newest record always stays. */
  [[nodiscard]] std::size_t ByteLimit() const noexcept { return FByteLimit; }
  void SetByteLimit(std::size_t Value);
  /** Bytes the records hold (objects and texts). */
  [[nodiscard]] std::size_t MemoryBytes() const noexcept { return FBytes; }
  [[nodiscard]] int SavePos() const noexcept { return FSavePos; }
  void SetSavePos(int Value) noexcept { FSavePos = Value; }

  // ---- Save point ---------------------------------------------------------------------------
  // The saved text is named by the state id of the newest applied record when it was saved (0:
  // no record applied). The document is at the save point exactly when the newest applied record
  // is still that one; a count of steps could meet the mark by accident, an id cannot.
  /** The document holds the text of the save point. */
  [[nodiscard]] bool AtSavePoint() const noexcept { return CurrentStateId() == FSavedStateId; }
  /** The text the document holds now is the saved one. */
  void MarkSavePoint() noexcept { FSavedStateId = CurrentStateId(); }
  /** No step leads back to the saved text any more (the document stays modified until saved). */
  void ForgetSavePoint() noexcept { FSavedStateId = kUnreachableState; }
  /** 0 exactly at the save point (the editor's Modified is SavePosIndex ≠ 0). */
  [[nodiscard]] int SavePosIndex() const noexcept { return AtSavePoint() ? 0 : 1; }
  /** Names the text the records have made: it changes with every recorded change, undo and redo. */
  [[nodiscard]] std::uint64_t StateId() const noexcept { return CurrentStateId(); }
  /** 0 marks the save point here; any other value forgets it. */
  void SetSavePosIndex(int Value) noexcept {
    if (Value == 0) MarkSavePoint();
    else ForgetSavePoint();
  }
  [[nodiscard]] bool IsPerforming() const noexcept { return FIsPerforming; }
  [[nodiscard]] bool ScriptUndo() const noexcept { return FScriptUndo; }
  [[nodiscard]] bool TextDiffInSync() const noexcept { return FTextDiffInSync; }
  void SetTextDiffInSync(bool Value) noexcept { FTextDiffInSync = Value; }
  [[nodiscard]] IUndoEditor* MasterMemo() const noexcept { return FMasterMemo; }
  [[nodiscard]] IUndoEditor* GetMasterMemo() const noexcept { return FMasterMemo; }
  void SetMasterMemo(IUndoEditor* Value) noexcept { FMasterMemo = Value; }
  /** The editor the next step acts on (stored in Memo). */
  IUndoEditor* GetMemo();
  [[nodiscard]] IUndoEditor* Memo() const noexcept { return FMemo; }
  [[nodiscard]] const TGetMemoEvent& OnGetMemoEvent() const noexcept { return FOnGetMemoEvent; }
  void SetOnGetMemoEvent(TGetMemoEvent Value) { FOnGetMemoEvent = std::move(Value); }

  /** The default Limit and byte budget. */
  static constexpr int kDefaultLimit = 100;
  static constexpr std::size_t kDefaultByteLimit = std::size_t{1} << 30;

private:
  class TPerformScope;

  /** Runs one record's undo or redo, keeping the byte count. */
  void Run(TUndo& R, bool bUndo);
  static constexpr std::uint64_t kUnreachableState = ~std::uint64_t{0};
  /** The state id of the newest applied record, 0 when none is applied. */
  [[nodiscard]] std::uint64_t CurrentStateId() const noexcept {
    return FPos < Count() ? FItems[static_cast<std::size_t>(FPos)]->FStateId : 0;
  }
  /** A new state id for R, whose content just changed. */
  void Restamp(TUndo& R) noexcept { R.FStateId = FNextStateId++; }
  void UndoGroup(IUndoEditor& memo, TUndoGroupRole stopAt);
  void RedoGroup(IUndoEditor& memo, TUndoGroupRole stopAt);
  void ReportUndoError(IUndoEditor& memo);
  void ReportError(IUndoEditor& memo, const std::exception& e);
  void Trace(IUndoEditor& memo, std::u16string_view prefix, const TUndo& R);
  void DeleteOldest() noexcept;
  /** The oldest step: a multi-caret group goes whole, never leaving half its edits behind. */
  void DeleteOldestStep() noexcept;
  /** Records, a multi-caret group counted as one. */
  [[nodiscard]] int StepCount() const noexcept;
  void DeleteNewest() noexcept;
  void FreeAll() noexcept;

  std::deque<std::unique_ptr<TUndo>> FItems;
  TGetMemoEvent FOnGetMemoEvent;
  int FPos = 0;
  IUndoEditor* FMemo = nullptr;
  bool FIsPerforming = false;
  int FLimit = kDefaultLimit;
  IUndoEditor* FMasterMemo = nullptr;
  int FSavePos = 0;
  std::uint64_t FSavedStateId = 0;
  std::uint64_t FNextStateId = 1;
  bool FScriptUndo = false;
  bool FTextDiffInSync = false;
  std::size_t FByteLimit = kDefaultByteLimit;
  std::size_t FBytes = 0;
  bool FMultiEditOpen = false;  // a multi-caret group's records are coming in
  // Records that start or end a multi-caret group: without any, every record is a step and the
  // count needs no walk over the list (a walk on every typed character costs cache misses).
  int FGroupMarks = 0;
  [[nodiscard]] static bool IsGroupMark(const TUndo& R) {
    const TUndoGroupRole role = R.GroupRole();
    return role == TUndoGroupRole::MultiEditStart || role == TUndoGroupRole::MultiEditEnd;
  }
};

}  // namespace wexo
