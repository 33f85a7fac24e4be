/** @file QXUndo.cpp
 *  The undo list and the common frame of every record. */
#include "text/undo/QXUndo.h"

#include <algorithm>

namespace wexo {

namespace {

/** An exception's message (ASCII or UTF-8) for a message box. */
[[nodiscard]] std::u16string messageOf(const std::exception& e) {
  std::u16string text;
  for (const char* p = e.what(); *p != '\0'; ++p) {
    // Where char is signed, bytes from 0x80 up would be negative and pass the ASCII test below, so
    // they are made unsigned first.
    const auto c = static_cast<unsigned char>(*p);
    // Each non-ASCII byte becomes one replacement character, so a two-byte UTF-8 letter shows as
    // two of them.
    text.push_back(c < 0x80 ? static_cast<char16_t>(c) : u'\uFFFD');
  }
  return text;
}

[[nodiscard]] std::u16string decimal(int value) {
  const std::string digits = std::to_string(value);
  return {digits.begin(), digits.end()};
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TUndo

struct TUndo::TExtras {
  // These defaults must equal what the getters answer while FExtras is null, such as -1 for the
  // abbreviation bounds and true for the diff flags. Otherwise the first write to one field would
  // change the answers for the others.
  std::int64_t UndoPos0 = 0;
  std::int64_t UndoPos = 0;
  int AddedLines = 0;
  int ExpandAbbreviationStart = -1;
  int ExpandAbbreviationEnd = -1;
  int ExpandAbbreviationTabs = 0;
  bool DiffEnabledLocal = true;
  bool DiffEnabledRemote = true;
  int DiffKindLocal = 0;
  int DiffKindRemote = 0;
  std::vector<TDiffInfo> DisabledLines;
  std::u16string StartString;
  std::u16string EndString;
  std::u16string ZipText;
  // Unset means the text is derived from the record. A set but empty string counts as set and is
  // shown empty.
  std::optional<std::u16string> ActionText;
  TGetMemoEvent OnGetMemoEvent;
};

TUndo::TUndo() = default;

TUndo::TUndo(IUndoEditor* aMemo, TUndoPos before, TUndoPos after, bool bColumn)
    : FMasterMemo(aMemo),
      FUndoCurX0(before.X),
      FUndoCurY0(before.Y),
      FUndoCurX(after.X),
      FUndoCurY(after.Y),
      FColumn(bColumn) {}

// Defined here because destroying the extras pointer needs the complete TExtras, which is declared
// only in this source.
TUndo::~TUndo() = default;

// Extras are allocated on the first write that needs them, so a record without unusual data costs
// one null pointer.
TUndo::TExtras& TUndo::Extras() {
  if (!FExtras) FExtras = std::make_unique<TExtras>();
  return *FExtras;
}

void TUndo::SetUndoData(IUndoEditor* aMemo, TUndoPos before, TUndoPos after, bool bColumn) {
  FMasterMemo = aMemo;
  SetBefore(before);
  SetAfter(after);
  SetAddedLines(0);
  FColumn = bColumn;
}

// False tells TQXUndoList::Add to keep NewUndo as a record of its own. An override that returns
// true must have absorbed the change completely, because Add then drops that record.
bool TUndo::Append(TUndo& NewUndo) {
  static_cast<void>(NewUndo);
  return false;
}

// Copies member by member, so a field added to TUndo must be added here too or clones lose it. The
// copy belongs to AMemo, not to the source's editor.
void TUndo::AssignBase(const TUndo& AItem, IUndoEditor* AMemo) {
  FMasterMemo = AMemo;
  FUndoCurX0 = AItem.FUndoCurX0;
  FUndoCurY0 = AItem.FUndoCurY0;
  FUndoCurX = AItem.FUndoCurX;
  FUndoCurY = AItem.FUndoCurY;
  FUndoSelStartX = AItem.FUndoSelStartX;
  FUndoSelStartY = AItem.FUndoSelStartY;
  FUndoSelEndX = AItem.FUndoSelEndX;
  FUndoSelEndY = AItem.FUndoSelEndY;
  FColumn = AItem.FColumn;
  FAllColumns = AItem.FAllColumns;
  FAllLines = AItem.FAllLines;
  FDiffSyncChange = AItem.FDiffSyncChange;
  FExpandAbbreviation = AItem.FExpandAbbreviation;
  FInsideAbbreviation = AItem.FInsideAbbreviation;
  // Dropped first so that a target with extras does not keep them when the source has none.
  FExtras.reset();
  if (AItem.FExtras) FExtras = std::make_unique<TExtras>(*AItem.FExtras);
}

// Cuts to 16 units first and only then spells out the breaks, so the result can be longer than 16.
// "ab", CR LF, "cd" becomes "ab[CRLF]cd"; a lone LF passes through unchanged.
std::u16string TUndo::ShortActionText(std::u16string_view Value) {
  std::u16string cut(Value.substr(0, 16));
  if (Value.size() > 16) cut += u"...";
  std::u16string shown;
  shown.reserve(cut.size() + 8);
  for (std::size_t i = 0; i < cut.size(); ++i) {
    if (cut[i] != u'\r') {
      shown.push_back(cut[i]);
      continue;
    }
    shown += u"[CRLF]";
    // Skips the LF of a pair so that it shows once. If the cut fell between the two, the remaining
    // CR still shows as a break.
    if (i + 1 < cut.size() && cut[i + 1] == u'\n') ++i;
  }
  return shown;
}

// Prefers the record's own text, then the start and end strings, then the start alone, and
// UndoText only when all of these are empty.
std::u16string TUndo::ActionSource(std::size_t n) const {
  std::u16string text = UnicodeText();
  if (text.empty()) {
    const std::u16string start = StartString();
    const std::u16string end = EndString();
    if (!end.empty()) text = start + u" ... " + end;
    else if (!start.empty()) text = start;
    else text = UndoText();
  }
  if (text.size() > n) text.resize(n);
  return text;
}

std::u16string TUndo::ActionText() const {
  if (FExtras && FExtras->ActionText) return *FExtras->ActionText;
  // One character more than is shown tells whether "..." follows; a CR LF may straddle the cut.
  return ShortActionText(ActionSource(17));
}

// The text is shortened when it is stored, and ActionText returns it as it stands.
void TUndo::SetActionText(std::u16string_view Value) { Extras().ActionText = ShortActionText(Value); }

std::u16string TUndo::StartString() const { return FExtras ? FExtras->StartString : std::u16string(); }
void TUndo::SetStartString(std::u16string_view Value) {
  // Without extras the getter already answers empty, so storing an empty value would only
  // allocate. With extras the write must happen, or an older value would survive. The other
  // setters with this test follow the same rule.
  if (FExtras || !Value.empty()) Extras().StartString = Value;
}
std::u16string TUndo::EndString() const { return FExtras ? FExtras->EndString : std::u16string(); }
void TUndo::SetEndString(std::u16string_view Value) {
  if (FExtras || !Value.empty()) Extras().EndString = Value;
}
std::u16string TUndo::ZipText() const { return FExtras ? FExtras->ZipText : std::u16string(); }
void TUndo::SetZipText(std::u16string_view Value) {
  if (FExtras || !Value.empty()) Extras().ZipText = Value;
}

std::size_t TUndo::ExtrasBytes() const noexcept {
  if (!FExtras) return 0;
  return sizeof(TExtras) + FExtras->DisabledLines.capacity() * sizeof(TDiffInfo) +
         (FExtras->StartString.size() + FExtras->EndString.size() + FExtras->ZipText.size()) * sizeof(char16_t);
}

// The list subtracts a record's old size and adds its new one around each change, so overrides
// must measure the present contents.
std::size_t TUndo::MemoryBytes() const { return sizeof(TUndo) + ExtrasBytes(); }

// When the editor reports a split partner, the replay goes to the partner instead of the editor
// the record was made with.
IUndoEditor* TUndo::GetMemo() const {
  if (FMasterMemo == nullptr) return nullptr;
  if (IUndoEditor* partner = FMasterMemo->UndoSplitPartner()) return partner;
  return FMasterMemo;
}

TGetMemoEvent TUndo::OnGetMemoEvent() const { return FExtras ? FExtras->OnGetMemoEvent : TGetMemoEvent(); }
void TUndo::SetOnGetMemoEvent(const TGetMemoEvent& Value) {
  if (FExtras || Value) Extras().OnGetMemoEvent = Value;
}

void TUndo::SetUndoSelection(TUndoPos Start, TUndoPos End) noexcept {
  FUndoSelStartX = Start.X;
  FUndoSelStartY = Start.Y;
  FUndoSelEndX = End.X;
  FUndoSelEndY = End.Y;
}

std::int64_t TUndo::UndoPos0() const { return FExtras ? FExtras->UndoPos0 : 0; }
std::int64_t TUndo::UndoPos() const { return FExtras ? FExtras->UndoPos : 0; }
void TUndo::SetUndoPos(std::int64_t APos0, std::int64_t APos) {
  if (!FExtras && APos0 == 0 && APos == 0) return;
  Extras().UndoPos0 = APos0;
  Extras().UndoPos = APos;
}

int TUndo::AddedLines() const { return FExtras ? FExtras->AddedLines : 0; }
void TUndo::SetAddedLines(int Value) {
  if (FExtras || Value != 0) Extras().AddedLines = Value;
}
int TUndo::ExpandAbbreviationStart() const { return FExtras ? FExtras->ExpandAbbreviationStart : -1; }
int TUndo::ExpandAbbreviationEnd() const { return FExtras ? FExtras->ExpandAbbreviationEnd : -1; }
int TUndo::ExpandAbbreviationTabs() const { return FExtras ? FExtras->ExpandAbbreviationTabs : 0; }
void TUndo::SetExpandAbbreviationRange(int Start, int End, int Tabs) {
  TExtras& extras = Extras();
  extras.ExpandAbbreviationStart = Start;
  extras.ExpandAbbreviationEnd = End;
  extras.ExpandAbbreviationTabs = Tabs;
}

bool TUndo::DiffEnabledLocal() const { return FExtras ? FExtras->DiffEnabledLocal : true; }
bool TUndo::DiffEnabledRemote() const { return FExtras ? FExtras->DiffEnabledRemote : true; }
int TUndo::DiffKindLocal() const { return FExtras ? FExtras->DiffKindLocal : 0; }
int TUndo::DiffKindRemote() const { return FExtras ? FExtras->DiffKindRemote : 0; }
void TUndo::SetDiffState(bool EnabledLocal, bool EnabledRemote, int KindLocal, int KindRemote) {
  TExtras& extras = Extras();
  extras.DiffEnabledLocal = EnabledLocal;
  extras.DiffEnabledRemote = EnabledRemote;
  extras.DiffKindLocal = KindLocal;
  extras.DiffKindRemote = KindRemote;
}
const std::vector<TDiffInfo>& TUndo::DisabledLines() const {
  // The getter returns a reference, so records without extras need an empty list that outlives the
  // call.
  static const std::vector<TDiffInfo> none;
  return FExtras ? FExtras->DisabledLines : none;
}
void TUndo::AddDisabledLine(TDiffInfo Info) { Extras().DisabledLines.push_back(Info); }

bool TUndo::InDocument(const IUndoEditor& memo, TUndoPos at) noexcept {
  // The line is checked before its length is asked for. X may equal the length, the caret place
  // after the last character: a line of 5 accepts 0 to 5.
  return at.Y >= 0 && at.Y < memo.UndoLineCount() && at.X >= 0 && at.X <= memo.UndoLineLength(at.Y);
}

// The end of the range is computed from the expected text itself. On success that text moves to
// the caller and expected is left moved-from; both throws come before the move. An empty text
// returns at once, without a look at the position.
TUndoText TUndo::TakeOut(IUndoEditor& memo, TUndoPos at, TUndoText& expected) {
  if (expected.Empty()) return {};
  const TUndoPos end = expected.EndFrom(at);
  if (!InDocument(memo, at) || !InDocument(memo, end)) throw EUndoError("Undo: the recorded text lies outside the document");
  // The editor answers false when the range holds something else, and the replay stops instead of
  // removing text it did not record.
  if (!memo.TakeUndoRange(at, end, expected)) throw EUndoError("Undo: the document does not hold the recorded text");
  return std::move(expected);
}

// Only the start needs checking, since the insertion makes its own room. An empty text is accepted
// at any position.
void TUndo::PutIn(IUndoEditor& memo, TUndoPos at, const TUndoText& text) {
  if (text.Empty()) return;
  if (!InDocument(memo, at)) throw EUndoError("Undo: the recorded position lies outside the document");
  memo.InsertUndoText(at, text);
}

TUndoText TUndo::Swap(IUndoEditor& memo, TUndoPos at, TUndoText& inDocument, const TUndoText& replacement) {
  // TakeOut skips its position check when inDocument is empty, so the place is checked here before
  // anything changes.
  if (!InDocument(memo, at)) throw EUndoError("Undo: the recorded position lies outside the document");
  TUndoText taken = TakeOut(memo, at, inDocument);
  try {
    PutIn(memo, at, replacement);
  } catch (...) {
    // The replacement could not go in, so the removed text returns to the document and then to the
    // record. The insertion must come before the move, which empties taken.
    memo.InsertUndoText(at, taken);
    inDocument = std::move(taken);
    throw;
  }
  return taken;
}

// Chars holds the text without its line breaks, and each break says at which offset it belongs.
// With "abcd", a CR LF at offset 2 and n = 5, the result is "ab", CR LF, "c".
std::u16string TUndo::PlainPrefix(const TUndoText& text, std::size_t n) {
  std::u16string prefix;
  std::size_t at = 0;
  for (const TUndoBreak& b : text.Breaks()) {
    // Limiting each piece to n keeps a long text from being copied in full just for its beginning.
    prefix.append(text.Chars(), at, std::min(b.Offset - at, n));
    if (prefix.size() >= n) break;
    prefix.append(LineBreakChars(b.Row.Break));
    at = b.Offset;
    if (prefix.size() >= n) break;
  }
  // Adds what follows the last break taken. The bound on at matters because append throws when its
  // start lies past the end of the source.
  if (prefix.size() < n && at <= text.Chars().size()) prefix.append(text.Chars(), at, n - prefix.size());
  // A two-unit break can overshoot: with n = 3 the example above collects 4 units, and the LF is
  // cut off again.
  if (prefix.size() > n) prefix.resize(n);
  return prefix;
}

namespace {

/** One undo step of the editor: its worker held and the selection cleared however it ends. */
template <typename Steps>
void RunUndoStep(IUndoEditor& memo, bool clearSelection, Steps&& steps) {
  // Stands outside the try block, so a step that failed to begin is not ended.
  memo.BeginUndoStep();
  try {
    steps();
  } catch (...) {
    memo.EndUndoStep();
    if (clearSelection) memo.ClearSelection(true);
    throw;
  }
  memo.EndUndoStep();
  if (clearSelection) memo.ClearSelection(true);
}

/** A replay in the record's column mode with the change history told which way it runs; both
 *  restored however it ends. */
template <typename Replay>
void RunInRecordMode(IUndoEditor& memo, bool column, bool redo, Replay&& replay) {
  // Read before the mode is switched, so a record made in column mode replays that way and the
  // user's present mode comes back afterwards.
  const bool oldColumn = memo.ColumnMode();
  const auto setHistory = [&memo, redo](bool on) {
    if (redo) {
      memo.SetChangeHistoryRedo(on);
    } else {
      memo.SetChangeHistoryUndo(on);
    }
  };
  memo.SetColumnModeSilent(column);
  setHistory(true);
  try {
    replay();
  } catch (...) {
    setHistory(false);
    memo.SetColumnMode(oldColumn);
    throw;
  }
  setHistory(false);
  memo.SetColumnMode(oldColumn);
}

}  // namespace

// Opens a fold over the change, puts the caret where the edit ended, replays, then puts the caret
// where the edit began. A record that places the caret itself skips the last move and keeps its
// selection.
void TUndo::Undo() {
  IUndoEditor* memo = GetMemo();
  if (memo == nullptr) return;
  const TUndoPos before = Before();
  const bool placesCaret = PlacesCaretOnUndo();
  RunUndoStep(*memo, !placesCaret, [&] {
    if (memo->IsLineHidden(before.Y) && !IsSingleBreak()) memo->OpenNodesOnHiddenLine(before.Y);
    memo->SetTextCursor(After(), FColumn);
    RunInRecordMode(*memo, FColumn, false, [&] { PerformUndo(*memo); });
    if (placesCaret) return;
    if (memo->IsLineHidden(before.Y)) {
      const int line = memo->PrevVisibleLine(std::max(before.Y - 1, 0));
      memo->SetTextCursor({memo->UndoLineLength(line), line}, false);
    } else {
      memo->SetTextCursor(before, FColumn);
    }
  });
}

// The mirror of Undo: from the position before the edit to the one after it. The caret is always
// placed here, and the selection is always cleared.
void TUndo::Redo() {
  IUndoEditor* memo = GetMemo();
  if (memo == nullptr) return;
  RunUndoStep(*memo, true, [&] {
    if (memo->IsLineHidden(FUndoCurY0) && !IsSingleBreak()) memo->OpenNodesOnHiddenLine(FUndoCurY0);
    memo->SetTextCursor(Before(), FColumn);
    RunInRecordMode(*memo, FColumn, true, [&] { PerformRedo(*memo); });
    memo->SetTextCursor(After(), FColumn);
  });
}

void TSelUndo::AssignSel(const TSelUndo& AItem, IUndoEditor* AMemo) {
  AssignBase(AItem, AMemo);
  FUndoBackspace = AItem.FUndoBackspace;
  FUndoDelChar = AItem.FUndoDelChar;
}

// ---------------------------------------------------------------------------------------------
// TQXUndoList

/** IsPerforming set and AutoIndent off while one record runs; both restored on every way out. */
class TQXUndoList::TPerformScope {
public:
  TPerformScope(TQXUndoList& list, IUndoEditor& memo) : FList(list), FMemo(memo), FAutoIndent(memo.AutoIndent()) {
    FMemo.SetAutoIndent(false);
    // Set last: if SetAutoIndent throws, the destructor does not run and the flag would otherwise
    // stay on.
    FList.FIsPerforming = true;
  }
  TPerformScope(const TPerformScope&) = delete;
  TPerformScope& operator=(const TPerformScope&) = delete;
  ~TPerformScope() {
    // Cleared before the call that may throw. It goes to false and not to an earlier value, so
    // these scopes must not nest; Undo, Redo and the group loops close theirs before they start
    // another record.
    FList.FIsPerforming = false;
    try {
      FMemo.SetAutoIndent(FAutoIndent);
    } catch (...) {  // NOLINT(bugprone-empty-catch): a destructor must not throw
    }
  }

private:
  TQXUndoList& FList;
  IUndoEditor& FMemo;
  bool FAutoIndent;
};

TQXUndoList::TQXUndoList() = default;

TQXUndoList::~TQXUndoList() {
  // Unlike Clear, destruction tells the editor nothing, since it may be going away as well.
  FMemo = nullptr;
  FMasterMemo = nullptr;
  FreeAll();
  FPos = 0;
}

// Index 0 is the newest record. Records below FPos are undone and wait for redo, and the one at
// FPos is the next to undo; with 5 records and FPos 2, records 0 and 1 can be redone. An index out
// of range gives null.
TUndo* TQXUndoList::Get(int Index) const noexcept {
  if (Index < 0 || Index >= Count()) return nullptr;
  return FItems[static_cast<std::size_t>(Index)].get();
}

// Leaves FPos alone; the callers reset it themselves.
void TQXUndoList::FreeAll() noexcept {
  FItems.clear();
  FGroupMarks = 0;
  FMultiEditOpen = false;
  FBytes = 0;
}

namespace {

// ScriptStart is not included because a script's records live inside that one record, which
// already counts as a single list entry.
[[nodiscard]] bool isGroupStart(TUndoGroupRole role) noexcept {
  return role == TUndoGroupRole::MultiEditStart || role == TUndoGroupRole::MacroStart;
}
[[nodiscard]] bool isGroupEnd(TUndoGroupRole role) noexcept {
  return role == TUndoGroupRole::MultiEditEnd || role == TUndoGroupRole::MacroEnd;
}
/** The records that open or close a group the limit keeps whole. */
[[nodiscard]] bool isGroupMark(const TUndo& R) { return isGroupStart(R.GroupRole()) || isGroupEnd(R.GroupRole()); }

}  // namespace

void TQXUndoList::DeleteOldest() noexcept {
  if (FItems.empty()) return;
  // With the oldest record gone, "no record applied" stands for the text it left behind.
  const std::uint64_t oldest = FItems.back()->FStateId;
  // A saved id of 0 means the text with no record applied. If the save came right after the oldest
  // record, that state now becomes 0. If it came before that record, undo can no longer get back
  // to it and the id becomes unreachable.
  if (FSavedStateId == oldest) FSavedStateId = 0;
  else if (FSavedStateId == 0) FSavedStateId = kUnreachableState;
  // Measured before the record is freed. The minimum below keeps the unsigned total from wrapping
  // below zero.
  const std::size_t bytes = FItems.back()->MemoryBytes();
  if (isGroupMark(*FItems.back())) --FGroupMarks;
  FItems.pop_back();
  FBytes -= std::min(FBytes, bytes);
  // When every record was undone, FPos equalled the old count and would now point past the end.
  FPos = std::min(FPos, Count());
}

int TQXUndoList::StepCount() const noexcept {
  if (FGroupMarks == 0) return Count();
  // A multi-caret group and a played macro count once, however many records they hold (a
  // multi-caret group may sit inside a macro).
  int steps = 0;
  int depth = 0;
  // Walks from oldest to newest, so a group's start is met before its end. Typing, a multi-caret
  // group of three records and more typing make 3 steps.
  for (auto it = FItems.rbegin(); it != FItems.rend(); ++it) {
    const TUndoGroupRole role = (*it)->GroupRole();
    if (isGroupStart(role)) {
      if (depth++ == 0) ++steps;
    } else if (isGroupEnd(role)) {
      // An end without its start must not push the depth below zero, or the next group would be
      // miscounted.
      depth = std::max(0, depth - 1);
    } else if (depth == 0) {
      ++steps;
    }
  }
  return steps;
}

// Removes one step as StepCount counts it: a single record, or a group from its start to the
// matching end with any groups nested inside. A group whose end is not in the list goes to the
// last record.
void TQXUndoList::DeleteOldestStep() noexcept {
  if (FItems.empty()) return;
  if (!isGroupStart(FItems.back()->GroupRole())) {
    DeleteOldest();
    return;
  }
  int depth = 0;
  while (!FItems.empty()) {
    // The role is read before DeleteOldest frees the record.
    const TUndoGroupRole role = FItems.back()->GroupRole();
    if (isGroupStart(role)) ++depth;
    else if (isGroupEnd(role)) --depth;
    DeleteOldest();
    if (depth <= 0) break;
  }
}

// FPos is left to the caller, which lowers it as the undone records go.
void TQXUndoList::DeleteNewest() noexcept {
  if (FItems.empty()) return;
  const std::size_t bytes = FItems.front()->MemoryBytes();
  if (isGroupMark(*FItems.front())) --FGroupMarks;
  FItems.pop_front();
  FBytes -= std::min(FBytes, bytes);
}

void TQXUndoList::Clear() {
  FreeAll();
  FSavePos = 0;
  // With no records and a saved id of 0 the list reads as saved. Callers whose text is modified
  // must call ForgetSavePoint after Clear, not before it.
  FSavedStateId = 0;
  FPos = 0;
  if (FMemo != nullptr && !FMemo->IsDestroying()) {
    try {
      FMemo->UndoChange();
    } catch (...) {
      // An editor that fails here is forgotten; the next GetMemo sets the pointer again.
      FMemo = nullptr;
    }
  }
}

void TQXUndoList::SetLimit(int Value) {
  if (Value == FLimit) return;
  // Smaller values, zero and negative ones included, become 10.
  FLimit = std::max(Value, 10);
  // Emptying the list must not make a modified document read as saved.
  const bool modified = !AtSavePoint();
  Clear();
  if (modified) ForgetSavePoint();
}

void TQXUndoList::SetByteLimit(std::size_t Value) {
  // Zero means no byte limit. Trimming keeps at least one record and stops when all are undone,
  // because the oldest record is then the first one redo needs.
  FByteLimit = Value;
  while (FByteLimit > 0 && FBytes > FByteLimit && Count() > 1 && FPos < Count()) DeleteOldest();
}

// Remembers the editor it found in FMemo, which is the one Clear notifies.
IUndoEditor* TQXUndoList::GetMemo() {
  IUndoEditor* memo = FMasterMemo;
  if (memo != nullptr) {
    if (IUndoEditor* partner = memo->UndoSplitPartner()) memo = partner;
  }
  FMemo = memo;
  return memo;
}

int TQXUndoList::Add(std::unique_ptr<TUndo> Item) {
  // Edits made by a replay arrive here as well and must not become new records. A result of -1
  // means refused or merged, and the item is dropped.
  if (!Item || FIsPerforming) return -1;
  if (Item->MasterMemo() == nullptr) Item->SetMasterMemo(FMasterMemo);
  if (FOnGetMemoEvent) Item->SetOnGetMemoEvent(FOnGetMemoEvent);
  IUndoEditor* editor = Item->MasterMemo();
  if (editor != nullptr) {
    const int tabs = editor->ClipTabs();
    const int index = editor->ClipTabIndex();
    // With 3 tabs, index 3 still counts as inside the abbreviation, while index 4 ends the
    // expansion.
    if (tabs > 0 && index <= tabs) Item->SetInsideAbbreviation(true);
    if (tabs > 0 && index > tabs) editor->ExitExpandClip();
  }
  // Merge: typing and deleting runs grow the newest record; a run never spans the save point, so
  // that undo can always return to the saved text.
  if (!FItems.empty() && FPos == 0 && !FScriptUndo && !AtSavePoint()) {
    TUndo& newest = *FItems.front();
    // Append changes the record's size, so the old size has to be taken beforehand to correct
    // FBytes.
    const std::size_t before = newest.MemoryBytes();
    if (newest.Append(*Item)) {
      FBytes = FBytes - std::min(FBytes, before) + newest.MemoryBytes();
      Restamp(newest);
      return -1;
    }
  }
  // A new edit makes the undone records meaningless for redo. With FPos 2, records 0 and 1 go and
  // FPos ends at 0, so the new record becomes the next to undo.
  while (FPos > 0) {
    DeleteNewest();
    --FPos;
  }
  const TUndoGroupRole role = Item->GroupRole();
  // The end mark only closes the script and is not stored.
  if (role == TUndoGroupRole::ScriptEnd) {
    FScriptUndo = false;
    return 0;
  }
  // While a script runs, its records collect inside the ScriptStart record at the front, so one
  // undo takes back the whole script.
  if (FScriptUndo && role != TUndoGroupRole::ScriptStart && !FItems.empty() &&
      FItems.front()->GroupRole() == TUndoGroupRole::ScriptStart) {
    if (auto* items = FItems.front()->GroupItems()) {
      FBytes += Item->MemoryBytes();
      items->push_back(std::move(Item));
      Restamp(*FItems.front());
      return 0;
    }
  }
  if (role == TUndoGroupRole::ScriptStart) FScriptUndo = true;
  // Counted before the item is moved into the list and the pointer is emptied.
  FBytes += Item->MemoryBytes();
  Restamp(*Item);
  if (isGroupMark(*Item)) ++FGroupMarks;
  FItems.push_front(std::move(Item));
  if (role == TUndoGroupRole::MultiEditStart) FMultiEditOpen = true;
  else if (role == TUndoGroupRole::MultiEditEnd) FMultiEditOpen = false;
  // An open group is never cut: its start would go before its end arrives.
  if (!FMultiEditOpen) {
    // There are never more steps than records, so the cheap count test spares the walk through the
    // list until the limit can really be exceeded.
    if (FLimit > 0 && Count() > FLimit && StepCount() > FLimit) DeleteOldestStep();
    while (FByteLimit > 0 && FBytes > FByteLimit && Count() > 1 && StepCount() > 1) DeleteOldestStep();
  }
  if (editor != nullptr) editor->UndoChange();
  ++FSavePos;
  return 0;
}

// A replay can change a record's size, as when a line record gives its rows back to the document.
// FBytes is corrected on failure as well, since part of the exchange may have happened.
void TQXUndoList::Run(TUndo& R, bool bUndo) {
  const std::size_t before = R.MemoryBytes();
  try {
    if (bUndo) R.Undo();
    else R.Redo();
  } catch (...) {
    FBytes = FBytes - std::min(FBytes, before) + R.MemoryBytes();
    throw;
  }
  FBytes = FBytes - std::min(FBytes, before) + R.MemoryBytes();
}

void TQXUndoList::ReportUndoError(IUndoEditor& memo) {
  try {
    const std::u16string text = memo.ReadLanguageValue(u"Messages", u"172", kUndoErrorText);
    memo.ShowUndoMessage(text);
  } catch (...) {  // NOLINT(bugprone-empty-catch): the list is cleared below whatever the message did
  }
  try {
    // The editor is asked first to clear the list and mark the text modified. If that fails, the
    // list does both itself, in the order that keeps Clear from resetting the save point.
    memo.ClearAndSetModified(true, false);
  } catch (...) {
    Clear();
    ForgetSavePoint();
  }
}

void TQXUndoList::ReportError(IUndoEditor& memo, const std::exception& e) {
  try {
    memo.ShowUndoMessage(messageOf(e));
  } catch (...) {  // NOLINT(bugprone-empty-catch): the list is cleared below whatever the message did
  }
  // Part of a group, or half of a pair, may have run: the text is no longer known to be the saved
  // one, so emptying the list must leave the document modified.
  Clear();
  // Has to follow Clear, which sets the saved id back to 0.
  ForgetSavePoint();
}

void TQXUndoList::Trace(IUndoEditor& memo, std::u16string_view prefix, const TUndo& R) {
  // Leaves early so that no text is built when nobody listens.
  if (!memo.HasDebugWrite()) return;
  const TUndoPos caret = memo.CaretRowPos();
  std::u16string text(prefix);
  text += R.Action();
  text += u" {x=" + decimal(caret.X) + u", y=" + decimal(caret.Y) + u"} : " + R.ActionText();
  memo.DebugWrite(text);
}

void TQXUndoList::Undo() {
  if (FPos < 0 || FPos >= Count()) return;
  IUndoEditor* memo = GetMemo();
  if (memo == nullptr) return;
  const int oldPos = FPos;
  const int oldSavePos = FSavePos;
  // Separates two kinds of failure. Before this turns true nothing has been replayed, so the
  // positions are put back quietly; afterwards the document may be half changed, and the error is
  // reported and the list cleared.
  bool ran = false;
  try {
    TUndo& R = *FItems[static_cast<std::size_t>(FPos)];
    R.SetMasterMemo(memo);
    const TUndoGroupRole role = R.GroupRole();
    ran = true;
    {
      const TPerformScope scope(*this, *memo);
      // These three roles are not replayed as records; the switch below does their work. FPos
      // passes them all the same, so a group continues with the next older record.
      if (role != TUndoGroupRole::ScriptStart && role != TUndoGroupRole::MacroEnd &&
          role != TUndoGroupRole::MultiEditEnd)
        Run(R, true);
      ++FPos;
    }
    if (memo->TextDiffMode() && R.DiffSyncChange()) FTextDiffInSync = !FTextDiffInSync;
    switch (role) {
      case TUndoGroupRole::MacroEnd: UndoGroup(*memo, TUndoGroupRole::MacroStart); break;
      case TUndoGroupRole::MultiEditEnd:
        // Multi-caret mode goes on before the carets are restored, and both come before the
        // group's records run.
        memo->SetMultiEditMode(true);
        R.RestoreCursorList(*memo);
        UndoGroup(*memo, TUndoGroupRole::MultiEditStart);
        break;
      case TUndoGroupRole::ScriptStart: {
        if (auto* items = R.GroupItems()) {
          // The items were appended as they happened, so undo takes them from the last to the
          // first and redo from the first to the last.
          for (auto it = items->rbegin(); it != items->rend(); ++it) {
            const TPerformScope scope(*this, *memo);
            (*it)->SetMasterMemo(memo);
            Run(**it, true);
          }
        }
        memo->UndoChange();
        break;
      }
      default: {
        memo->UndoChange();
        const bool alsoDeletion = R.IsDragDropPaste();
        // The trace names this record; a second step may free it.
        std::u16string action(R.Action());
        std::u16string actionText = R.ActionText();
        // A drag and drop move is two records, the deletion below the paste, and one undo takes
        // back both. The perform scope has already closed here, so the inner call opens its own.
        if (alsoDeletion) Undo();
        if (memo->HasDebugWrite()) {
          const TUndoPos caret = memo->CaretRowPos();
          memo->DebugWrite(u">TUndo.Undo " + action + u" {x=" + decimal(caret.X) + u", y=" + decimal(caret.Y) +
                           u"} : " + actionText);
        }
        break;
      }
    }
  } catch (const std::exception&) {
    if (!ran) {
      FPos = oldPos;
      FSavePos = oldSavePos;
      return;
    }
    ReportUndoError(*memo);
  }
}

namespace {

/** A multi-caret group replays as one step of the editor: the rows are re-read, re-wrapped and
 *  the view refreshed once at its end, not after each of its thousands of records. */
class TGroupStep {
public:
  // Inactive for a macro, whose records each replay as a step of their own.
  TGroupStep(IUndoEditor& memo, bool active) : FMemo(memo), FActive(active) {
    if (FActive) FMemo.BeginUndoStep();
  }
  TGroupStep(const TGroupStep&) = delete;
  TGroupStep& operator=(const TGroupStep&) = delete;
  ~TGroupStep() {
    if (!FActive) return;
    try {
      FMemo.EndUndoStep();
    } catch (...) {  // NOLINT(bugprone-empty-catch): a destructor must not throw
    }
  }

private:
  IUndoEditor& FMemo;
  bool FActive;
};

}  // namespace

// Goes on from FPos towards older records until it meets stopAt. That mark is passed over without
// being run, while other marks on the way, such as a multi-caret group inside a macro, run like
// ordinary records.
void TQXUndoList::UndoGroup(IUndoEditor& memo, TUndoGroupRole stopAt) {
  const TGroupStep step(memo, stopAt == TUndoGroupRole::MultiEditStart);
  bool met = false;
  while (FPos < Count()) {
    TUndo* R = FItems[static_cast<std::size_t>(FPos)].get();
    R->SetMasterMemo(&memo);
    try {
      const TPerformScope scope(*this, memo);
      if (R->GroupRole() != stopAt) Run(*R, true);
      // Moves only after the record has run, so a failed record is not counted as undone.
      ++FPos;
    } catch (const std::exception& e) {
      ReportError(memo, e);
      // ReportError has emptied the list, so R no longer points to a record and must not be used.
      return;
    }
    memo.UndoChange();
    if (R->GroupRole() == stopAt) {
      met = true;
      if (stopAt == TUndoGroupRole::MultiEditStart) R->RestoreCursorList(memo);
      break;
    }
    // The nested Undo advances FPos itself, so the loop continues after the pair.
    if (R->IsDragDropPaste()) Undo();
  }
  if (!met && stopAt == TUndoGroupRole::MultiEditStart) memo.Repaint();
}

void TQXUndoList::Redo() {
  if (FPos <= 0 || FPos > Count()) return;
  IUndoEditor* memo = GetMemo();
  if (memo == nullptr) return;
  try {
    // Undo leaves FPos one past the record it took back, so redo steps down first: with FPos 2 it
    // replays record 1.
    --FPos;
    TUndo& R = *FItems[static_cast<std::size_t>(FPos)];
    R.SetMasterMemo(memo);
    if (memo->TextDiffMode() && R.DiffSyncChange()) FTextDiffInSync = !FTextDiffInSync;
    switch (R.GroupRole()) {
      case TUndoGroupRole::MacroStart: RedoGroup(*memo, TUndoGroupRole::MacroEnd); break;
      case TUndoGroupRole::MultiEditStart:
        // Redo starts from the carets kept in the start mark; RedoGroup finishes with those of the
        // end mark.
        R.RestoreCursorList(*memo);
        RedoGroup(*memo, TUndoGroupRole::MultiEditEnd);
        break;
      case TUndoGroupRole::ScriptStart: {
        if (auto* items = R.GroupItems()) {
          for (auto& item : *items) {
            const TPerformScope scope(*this, *memo);
            item->SetMasterMemo(memo);
            Run(*item, false);
          }
        }
        memo->UndoChange();
        break;
      }
      default: {
        Trace(*memo, u">TUndo.Redo ", R);
        {
          const TPerformScope scope(*this, *memo);
          Run(R, false);
        }
        memo->UndoChange();
        // Redo meets the deletion of a drag and drop first, and the paste, one record newer,
        // follows in the same step.
        if (R.IsDragDropDeletion()) Redo();
        break;
      }
    }
  } catch (const std::exception& e) {
    // FPos has already moved and part of a group may have run, so any failure here clears the
    // whole list.
    ReportError(*memo, e);
  }
}

// The mirror of UndoGroup, moving towards index 0 and the newest record until the end mark is met.
void TQXUndoList::RedoGroup(IUndoEditor& memo, TUndoGroupRole stopAt) {
  const TGroupStep step(memo, stopAt == TUndoGroupRole::MultiEditEnd);
  bool met = false;
  while (FPos > 0) {
    TUndo* R = nullptr;
    try {
      const TPerformScope scope(*this, memo);
      // FPos is lowered before the record runs; a failure needs no correction, since ReportError
      // clears the list and sets FPos to 0.
      --FPos;
      R = FItems[static_cast<std::size_t>(FPos)].get();
      R->SetMasterMemo(&memo);
      if (R->GroupRole() != stopAt) Run(*R, false);
    } catch (const std::exception& e) {
      ReportError(memo, e);
      return;
    }
    memo.UndoChange();
    if (R->GroupRole() == stopAt) {
      met = true;
      if (stopAt == TUndoGroupRole::MultiEditEnd) R->RestoreCursorList(memo);
      break;
    }
    // The nested Redo lowers FPos itself, so the paste is not replayed again by this loop.
    if (R->IsDragDropDeletion()) Redo();
  }
  if (!met && stopAt == TUndoGroupRole::MultiEditEnd) memo.Repaint();
}

}  // namespace wexo
