/** @file ReplaceAllUndo.h
 *  The record of a replace-all: every replacement of the pass in one undo step.
 *
 *  Each replacement is kept as data, never as a delimited text: its place in the document before
 *  the pass (logical line and column) and after it, the text it took out and the text it put
 *  in. So replaced texts may hold any character (U+0001 to U+0004, "|", CR) and come back
 *  exactly. Replacements that lie within one line are replayed a whole line at a time (one row
 *  write for all the hits of a line); one whose old or new text holds a line break is swapped
 *  as undo text, which carries the break kinds and the marks of the rows it removes. Such
 *  replacements that touch one another's lines (a run of joined lines) are replayed together,
 *  in one deletion and one insertion, so that a replay costs what the lines hold, never once per
 *  join what the growing joined line holds.
 *
 *  The change marks (change history and saved flag) of every changed line are taken when the
 *  pass is applied and swapped with the document's on each undo and redo, so both directions
 *  give back the marks they found. Undo and redo check the whole document against the record
 *  before they change anything: a document that no longer holds the recorded texts is left
 *  untouched and the step fails (EUndoError). */
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "text/undo/QXUndo.h"

namespace wexo {

class TQXMemoStrings;

/** One replacement of a pass, as the replace engine hands it over. Lines and columns are
 *  logical (0-based); New* is the place in the document after every replacement of the pass. */
struct TReplaceAllPiece {
  std::int32_t OldLine = 0;
  std::int32_t OldColumn = 0;
  std::int32_t NewLine = 0;
  std::int32_t NewColumn = 0;
  /** The old text, then the new text, in the record's text pool. */
  std::size_t TextAt = 0;
  std::uint32_t OldLength = 0;
  std::uint32_t NewLength = 0;
  /** Index of its undo texts when the replacement takes out or puts in a line break; -1 else. */
  std::int32_t Swap = -1;
  /** The replacement ends the document: a U+2029 at its end has no empty line after it. */
  bool AtEnd = false;
};

class TReplaceAllUndo : public TUndo {
public:
  TReplaceAllUndo();
  TReplaceAllUndo(IUndoEditor* aMemo, TUndoPos before, TUndoPos after);
  ~TReplaceAllUndo() override;

  [[nodiscard]] std::u16string_view Action() const override { return u"016"; }
  [[nodiscard]] std::unique_ptr<TUndo> Clone(IUndoEditor* AMemo) const override;
  void PerformUndo(IUndoEditor& memo) override;
  void PerformRedo(IUndoEditor& memo) override;
  [[nodiscard]] std::u16string UndoText() const override;
  [[nodiscard]] std::size_t MemoryBytes() const override;

  // ---- Building (the replace pass) -------------------------------------------------------------
  /** Room for `pieces` replacements holding `units` text units in all. */
  void Reserve(std::size_t pieces, std::size_t units);
  /** Appends a replacement; pieces come in text order and never overlap. */
  void AddPiece(std::int32_t oldLine, std::int32_t oldColumn, std::int32_t newLine, std::int32_t newColumn,
                std::u16string_view oldText, std::u16string_view newText, bool atEnd = false);
  /** Applies the recorded pass to a document that holds the old texts, taking the change marks
   *  of the lines it changes first. Checks everything before the first change; throws
   *  EUndoError, with the document untouched, when the document does not hold the old texts. */
  void Apply(IUndoEditor& memo);
  /** The logical lines (in the document after the pass) the pass changed, ascending, each once. */
  [[nodiscard]] std::vector<int> ChangedLines() const;
  /** The last line (in the document after the pass) the piece's new text reaches. */
  [[nodiscard]] int LastNewLine(const TReplaceAllPiece& piece) const noexcept;
  /** Works out, once the last piece is in, how the pieces replay together (the building thread
   *  does it, so that the applying one need not). */
  void PrepareReplay() { MakeGroups(); }

  // ---- Applying in bounded steps (the window stays responsive over a large pass) ----------------
  /** Does the next part of Apply, until `expired` says so (it is asked after each line or part
   *  of a run of joined lines, so a step costs about what one of those holds); true when the
   *  whole pass is
   *  in. The check of the whole document comes first and changes nothing: EUndoError there
   *  leaves the document untouched. Between steps the document holds the pass in part; nothing
   *  but these calls may change it then. */
  bool ApplySome(IUndoEditor& memo, const std::function<bool()>& expired);
  /** After ApplySome has begun and before it has ended: takes back what it put in, in steps as
   *  well; true when the document is as it was before the pass. */
  bool RollBackSome(IUndoEditor& memo, const std::function<bool()>& expired);
  /** Undo (undo true) or redo of the applied record in bounded steps, as PerformUndo and
   *  PerformRedo do it in one: the next part until `expired` says so; true when it has ended.
   *  The check of the whole document comes first and changes nothing: EUndoError there leaves
   *  the document untouched (and the record as it was). After that it must be run to its end:
   *  between steps the document holds the replay in part, and nothing but these calls may
   *  change it. */
  bool ReplaySome(IUndoEditor& memo, bool undo, const std::function<bool()>& expired);
  /** After ReplaySome has ended (or failed): the list's next PerformUndo (PerformRedo) of this
   *  record only ends that replay, so that the list and the editor take the step as their own
   *  (a failure is thrown there, as a replay in one piece throws it). */
  void ReplayEnded(bool undo, std::string error = std::string());
  /** A ReplaySome has begun and not ended. */
  [[nodiscard]] bool Replaying() const noexcept {
    return FStepPhase == TStepPhase::ReplayChecking || FStepPhase == TStepPhase::ReplayChanging ||
           FStepPhase == TStepPhase::ReplayMarking;
  }
  /** How far ApplySome, RollBackSome or ReplaySome has come, from 0 to 1. */
  [[nodiscard]] double StepProgress() const noexcept;

  // ---- Reading ---------------------------------------------------------------------------------
  [[nodiscard]] std::size_t PieceCount() const noexcept { return FPieces.size(); }
  /** Units the old and new texts take together. */
  [[nodiscard]] std::size_t TextUnits() const noexcept { return FTexts.size(); }
  [[nodiscard]] const TReplaceAllPiece& Piece(std::size_t index) const { return FPieces[index]; }
  [[nodiscard]] std::u16string_view OldText(const TReplaceAllPiece& piece) const noexcept;
  [[nodiscard]] std::u16string_view NewText(const TReplaceAllPiece& piece) const noexcept;
  /** Logical lines the pass added (negative: removed). */
  [[nodiscard]] std::int64_t LineDelta() const noexcept { return FLineDelta; }

private:
  struct TSwapTexts;
  struct TLineMarks {
    std::int32_t OldLine = 0;
    std::int32_t NewLine = 0;
    TUndoLineMarks Marks;
  };

  /** Pieces [First, End) replayed together: the hits of one line, or (a part of) a run of
   *  replacements that take out or put in line breaks and touch one another's lines (with the
   *  hits on those lines). Groups share no line but where one part of a run meets the next. */
  struct TGroup {
    std::size_t First = 0;
    std::size_t End = 0;
    bool Joined = false;  // a run with line breaks: one deletion and one insertion
    std::size_t RunFirst = 0;  // the first piece of the run it is a part of
  };
  class TLineCache;
  enum class TDirection : std::uint8_t { Undo, Redo, Apply };
  enum class TStepPhase : std::uint8_t {
    Idle, Checking, Changing, Done, RollingBack, ReplayChecking, ReplayChanging, ReplayMarking
  };
  void Run(IUndoEditor& memo, TDirection direction);
  void Check(IUndoEditor& memo, TDirection direction) const;
  void CheckPiece(const TReplaceAllPiece& piece, bool undo, int lineCount, TLineCache& lines) const;
  void CollectLineMarks();
  void MakeGroups();
  /** Where a group's places stand from where the record has them: lines, and columns on one
   *  line (a part of a run goes in after the parts before it, which moved the rest of the line
   *  its last replacement ended on). */
  struct TShift {
    std::int64_t Lines = 0;
    std::int64_t ColumnsLine = -1;  // the record's line whose columns move
    std::int64_t Columns = 0;
  };
  /** The groups still out go in, from FStepAt down, as far as `expired` lets them; true when all are. */
  bool ApplyGroups(IUndoEditor& memo, const std::function<bool()>& expired);
  /** Taking out the groups [FStepAt, end): where the first stands. */
  void BeginRollBack();
  /** The groups still in come out, from FRollAt up, as far as `expired` lets them; true when all have. */
  bool RollBackGroups(IUndoEditor& memo, const std::function<bool()>& expired);
  /** Replays a group (undo: new texts back to old ones); about how many units it wrote. */
  /** growTo: the length the line the group begins on reaches in the end (0: not known). */
  std::size_t RunGroup(IUndoEditor& memo, const TGroup& group, bool undo, TShift shift, std::u16string& scratch,
                       std::u16string& line, std::int64_t growTo = 0);
  std::size_t RunJoined(IUndoEditor& memo, const TGroup& group, bool undo, TShift shift, std::int64_t growTo);
  /** The growTo of the group ApplySome is about to run, from FGrowTo. */
  [[nodiscard]] std::int64_t GrowToOf(IUndoEditor& memo, std::size_t groupIndex);
  /** Lines the piece adds (negative: removes). */
  [[nodiscard]] std::int64_t LinesAdded(const TReplaceAllPiece& piece) const noexcept;

  std::vector<TReplaceAllPiece> FPieces;
  std::u16string FTexts;
  std::vector<std::unique_ptr<TSwapTexts>> FSwaps;
  std::size_t FSwapBytes = 0;  // the heap bytes of the swaps' texts
  std::vector<TLineMarks> FMarks;
  // The steps of ApplySome and RollBackSome. The runs stand in text order and go in from the last
  // one back; the parts of a long run stand last first, so that they go in from its start on.
  std::vector<TGroup> FGroups;
  std::vector<TGroup> FRuns;    // whole runs, uncut: a replay in one go
  // For each group when a run is cut into parts: the length the new line a part begins on
  // reaches; negative (-1 - units) for a run's last line, whose old rest is added (FRunRest).
  std::vector<std::int64_t> FGrowTo;
  std::int64_t FRunRest = 0;
  std::int64_t FLineDelta = 0;
  // Applying in steps: the phase, the next piece to check or the first group already in.
  TStepPhase FStepPhase = TStepPhase::Idle;
  std::size_t FStepAt = 0;
  TShift FApplyShift;               // where the next part of a run goes in, from the record
  std::size_t FRollAt = 0;          // rolling back: groups [FRollAt, end) are still in
  std::size_t FRollRunFirst = 0;    // the run the last group taken out belongs to
  std::int64_t FRollShift = 0;      // where its lines stand from the record's
  bool FReplayUndo = false;         // ReplaySome: the direction under way
  enum class TReplayed : std::uint8_t { None, Undone, Redone, Failed };
  TReplayed FReplayed = TReplayed::None;  // what the next PerformUndo or PerformRedo only ends
  std::string FReplayError;
  /** True when a replay in steps already did what the call would do. */
  bool EndsSteppedReplay(bool undo);
  std::size_t FReplayAt = 0;        // and the next piece to check or the next marks to swap
};

/** Where the next line break of `text` at or after `from` begins (npos: none), as the line
 *  store cuts a text into logical lines: CR LF, CR, LF and U+2028 end a line; U+2029 ends one
 *  and stands before an empty line of its own, so it counts two breaks (one at the end of the
 *  document, where no line follows that empty one). `breaks` receives the number of line ends
 *  the break makes and `length` its units. */
[[nodiscard]] std::size_t FindUndoBreak(std::u16string_view text, std::size_t from, int& breaks, std::size_t& length) noexcept;
/** Line ends in `text` as FindUndoBreak counts them, and the units after the last one (all the
 *  units when there is none); atEnd: the text ends the document. */
[[nodiscard]] int CountUndoBreaks(std::u16string_view text, std::size_t* tailUnits = nullptr, bool atEnd = false) noexcept;

/** The change marks of a row of a line store, and writing them back without giving a row that
 *  keeps its defaults an attribute object of its own. */
[[nodiscard]] TUndoLineMarks ReadLineMarks(const TQXMemoStrings& store, int row);
void WriteLineMarks(TQXMemoStrings& store, int row, const TUndoLineMarks& marks);

}  // namespace wexo
