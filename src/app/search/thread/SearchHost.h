/** @file SearchHost.h
 *  What the search thread asks of its window. Every call runs on the main thread, inside one
 *  step of the thread. Documents are named by ids the host hands out; an id outlives its editor
 *  harmlessly: a call for a document that has gone (its tab or its window closed) answers "gone"
 *  and the search leaves that document. */
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/search/engine/SearchHit.h"
#include "app/search/engine/SearchOptions.h"

class QObject;

namespace wexo::search {

/** A document as the search names it; 0 is none. */
using TDocumentId = std::uint64_t;
inline constexpr TDocumentId kNoDocument = 0;

/** What a search wants of a document it is about to search. */
struct TPrepareRequest {
  bool bWholeText = false;   // all-documents scope: the whole text, the selection only recorded
  bool bSelection = false;   // the search is limited to the selection (bFromSelection)
  bool bRecordSettings = false;  // the editor's find-all settings receive the search's switches
  bool bCase = false, bWord = false, bSkipTags = false, bRegEx = false, bCursor = false;
  bool bHoldForReplace = false;  // a replace pass: input is held off until the end step
  /** A replace pass: the text as the editor writes it (each line with its own break), which is
   *  what the replace engine and its apply step work on. */
  bool bEditorText = false;
};

/** The copy of a document a search works on. Offsets index Text, where a CR LF stands between
 *  logical lines (wrapped rows are joined). */
struct TDocumentSnapshot {
  std::u16string Text;
  std::u16string Path;
  int CurX = 0, CurY = 0;
  int SelStartX = 0, SelStartY = 0, SelEndX = 0, SelEndY = 0;  // ordered, as recorded
  int OldSelStartX = 0, OldSelStartY = 0, OldSelEndX = 0, OldSelEndY = 0;  // as the editor had them
  bool HasSelection = false;
  bool ColumnMode = false;
  bool ReadOnly = false;
  bool BinaryMode = false;
  int HexBytesPerRow = 16;
  std::size_t CaretOffset = 0;
  std::size_t SelStartOffset = 0;  // of the ordered selection
  std::size_t SelEndOffset = 0;
  /** Column search (selection in column mode): the rows of the rectangle, from SelStartY. */
  std::vector<std::u16string> ColumnRows;
  /** Nothing taken: empty, or the column rows only. */
  bool TextTaken = false;
  /** The prepare step has begun the text, TakeText steps go on with it; TextUnits is about what
   *  it will hold (the searching thread makes room for it first). */
  bool TextPending = false;
  std::size_t TextUnits = 0;
  /** A replace pass changed the document. */
  bool Changed = false;
};

/** How a lexer probe answered for a position. */
enum TLexerPlace : int { lpCode = 0, lpComment = 1, lpString = 2 };

/** A position to probe: an offset of the snapshot's text, or, with Row set, a column of a row
 *  (the column search). */
struct TLexerProbe {
  std::size_t Offset = 0;
  int Row = -1;
  int Column = 0;
};

struct TReplaceResult;

/** What became of a replace pass's result on the main thread. */
struct TApplyOutcome {
  bool Present = false;  // the document was still there
  bool Applied = false;
  std::u16string Error;  // why a present document was left as it was
};

/** What a long search is busy with, for its progress. */
enum class TSearchPhase { Reading, Searching, Replacing };

/** Why a search stopped short, for the window's message. */
enum class TSearchError { None, BadPattern, LimitHit, DocumentChanged, Failed };

/** What the search reports when it has ended. */
struct TSearchOutcome {
  TAdvSearchOptions Options;
  bool Cancelled = false;
  int SearchCount = 0;              // a replace pass: replacements made
  TSearchError Error = TSearchError::None;  // the last failure
  std::u16string ErrorMessage;      // its detail (the expression's error text)
  std::vector<std::u16string> UnreadableFiles;  // folder scope: could not be opened or listed
  std::vector<std::u16string> UnreadableReasons;  // the system's reason of each
  std::vector<std::u16string> SkippedFiles;     // folder scope: above the size limit
  std::vector<std::u16string> HiddenSkipped;    // folder scope: hidden files and folders, not searched
  int FilesSearched = 0;            // documents or files whose text was searched
  bool ReadOnlyRefused = false;     // a replace-all on a read-only document started nothing
};

class TSearchHost {
public:
  TSearchHost() = default;
  TSearchHost(const TSearchHost&) = delete;
  TSearchHost& operator=(const TSearchHost&) = delete;
  virtual ~TSearchHost() = default;

  /** The main-thread object the thread's steps are queued on; it outlives every search. */
  [[nodiscard]] virtual QObject* StepContext() = 0;

  // Documents.
  [[nodiscard]] virtual TDocumentId ActiveDocument() = 0;
  [[nodiscard]] virtual int TabCount() = 0;
  /** The editor of a tab (the first editor among its controls); none for a tab without one. */
  [[nodiscard]] virtual TDocumentId DocumentOfTab(int tab) = 0;
  /** Begins the snapshot; false when the document has gone. A large text is taken in the
   *  TakeText steps that follow (TextPending), the document held from input in between. */
  virtual bool PrepareDocument(TDocumentId document, const TPrepareRequest& request, TDocumentSnapshot& snapshot) = 0;
  /** Takes on with the text for about `budget`; TextPending goes when it is whole. False when
   *  the document has gone. */
  virtual bool TakeText(TDocumentId document, TDocumentSnapshot& snapshot, std::chrono::microseconds budget) = 0;
  /** The lexer place (TLexerPlace) of each probe, in text order; false when gone. */
  virtual bool LexerPlaces(TDocumentId document, const std::vector<TLexerProbe>& probes, std::vector<int>& places) = 0;
  /** Puts a replace pass's result into the document as one undo step, a part of about `budget`
   *  at a time; true when it has ended and `outcome` says how. With `stop`, what was put in so
   *  far is taken back instead (in parts as well) and nothing is applied. A document that
   *  changed since the snapshot is left alone. The document stays held from input until the end. */
  virtual bool ApplyReplaceStep(TDocumentId document, TReplaceResult& result, TDocumentSnapshot& snapshot, bool stop,
                                std::chrono::microseconds budget, TApplyOutcome& outcome) = 0;
  /** After each document of the document scopes, also after a failure or a cancel: whatever the
   *  prepare step held is given back. */
  virtual void EndOfDocument(TDocumentId document, const TDocumentSnapshot& snapshot) = 0;

  // Results.
  virtual void AddSearchItems(std::vector<TSearchHit>&& hits) = 0;
  virtual void SetSearchCount(int count) = 0;
  /** How far a long search has come (0 to 1), in its phase; the window may show it. */
  virtual void SearchProgress(TSearchPhase phase, double fraction) {
    static_cast<void>(phase), static_cast<void>(fraction);
  }
  /** The search has ended (runs after the worker has gone). */
  virtual void SearchDone(const TSearchOutcome& outcome) = 0;
};

}  // namespace wexo::search
