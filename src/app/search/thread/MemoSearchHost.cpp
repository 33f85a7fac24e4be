/** @file MemoSearchHost.cpp
 *  Snapshots of editors, lexer probes at hits, and the end-of-document step. */
#include "app/search/thread/MemoSearchHost.h"

#include <algorithm>
#include <utility>

#include "app/search/document/MemoResultLines.h"
#include "app/search/replace/ReplaceApply.h"
#include "app/search/results/SearchResults.h"
#include "memo/editing/DocumentLines.h"
#include "memo/editing/QXMemoUndo.h"
#include "platform/LargeMemory.h"

#include "memo/control/QXMemo.h"
#include "memo/control/QXMemoUtils.h"
#include "text/linestore/QXLexerState.h"
#include "text/linestore/QXLineStyles.h"
#include "text/linestore/QXMemoStrings.h"

namespace wexo::search {

namespace {

/** Lines taken in one walk over their rows: well under a millisecond of copying. */
constexpr int kTakeLines = 16384;

/** Where row `row` begins in the snapshot's text. */
std::size_t RowStart(const TQXMemoStrings& store, int row) {
  if (row <= 0) return 0;
  return store.StreamTextLength(0, 0, 0, row);
}

/** The row and column of a snapshot offset: the last row that begins at or before it. */
void RowAndColumn(const TQXMemoStrings& store, std::size_t offset, int& x, int& y) {
  int low = 0;
  int high = store.Count() - 1;
  while (low < high) {
    const int mid = low + (high - low + 1) / 2;
    if (RowStart(store, mid) <= offset) {
      low = mid;
    } else {
      high = mid - 1;
    }
  }
  y = low;
  x = static_cast<int>(std::min<std::size_t>(offset - RowStart(store, low), static_cast<std::size_t>(store.GetLineLength(low))));
}

/** How wide the text taken with the document's own breaks (TakeText) writes each kind of break. */
linestore::BreakWidths OwnBreakWidths(TQXMemo& editor) {
  return {2, 1, static_cast<int>(LineBreakChars(editor.UndoEditor().NewRowBreak(0)).size()), 1};
}

/** Lexer place before column x + 1 of row y: a comment (block or line), a string (not a
 *  character literal), or code. The state of the row above is found from the nearest valid one,
 *  so that a document the worker has not styled yet answers right as well. */
int LexerPlaceAt(TQXMemo& editor, int x, int y) {
  if (!editor.HasSyntax()) return lpCode;
  TStyle state = y <= 0 ? StartOfDocumentStyle() : editor.LineStyles().GetUpStyle(y - 1, false);
  if (!editor.GetUpLineStyle(y, 1, x + 1, state, false)) return lpCode;
  const TStyleProperties& p = state.Properties;
  if (p.InComment() || p.InLineComment()) return lpComment;
  return p.BracketId > 0 ? lpString : lpCode;
}

}  // namespace

std::size_t SnapshotOffset(const TQXMemo& editor, int x, int y) {
  const TQXMemoStrings& store = editor.Lines();
  if (store.Count() == 0 || y < 0) return 0;
  y = std::min(y, store.Count() - 1);
  return RowStart(store, y) + static_cast<std::size_t>(std::clamp(x, 0, store.GetLineLength(y)));
}

TDocumentId TMemoSearchHost::IdOf(TQXMemo* editor) {
  if (editor == nullptr || editor->Closing()) return kNoDocument;
  for (auto it = FDocuments.begin(); it != FDocuments.end();) {
    if (it->second.Editor.isNull()) {
      it = FDocuments.erase(it);
    } else if (it->second.Editor.data() == editor) {
      return it->first;
    } else {
      ++it;
    }
  }
  const TDocumentId id = ++FLastId;
  FDocuments[id].Editor = editor;
  return id;
}

TQXMemo* TMemoSearchHost::Resolve(TDocumentId document) {
  const auto it = FDocuments.find(document);
  if (it == FDocuments.end()) return nullptr;
  TQXMemo* editor = it->second.Editor.data();
  if (editor == nullptr || editor->Closing() || !IsOnATab(editor)) return nullptr;
  return editor;
}

bool TMemoSearchHost::Held(const TQXMemo* editor) const {
  return std::any_of(FDocuments.begin(), FDocuments.end(),
                     [editor](const auto& entry) { return entry.second.Held && entry.second.Editor.data() == editor; });
}

bool TMemoSearchHost::IsOnATab(const TQXMemo* editor) {
  const int count = TabCount();
  for (int tab = 0; tab < count; ++tab) {
    if (EditorOfTab(tab) == editor) return true;
  }
  return false;
}

TMemoSearchHost::TMemoSearchHost() = default;

TMemoSearchHost::~TMemoSearchHost() = default;

void TMemoSearchHost::Hold(TDocumentId document, TQXMemo& editor) {
  TEntry& entry = FDocuments[document];
  if (entry.Held || editor.ReadOnly()) return;
  // Typing meanwhile would be missed by the search, or lost when its replacements go in.
  editor.SetReadOnly(true);
  entry.Held = true;
}

bool TMemoSearchHost::PrepareDocument(TDocumentId document, const TPrepareRequest& request, TDocumentSnapshot& snapshot) {
  TQXMemo* editor = Resolve(document);
  if (editor == nullptr) return false;
  const TQXMemoStrings& store = editor->Lines();
  snapshot = TDocumentSnapshot{};
  // The marks of an earlier find go; this search's hits are listed, not marked.
  editor->RemoveHighlightFindsFromList();
  const bool column = editor->ColumnMode();
  const bool columnSearch = !request.bWholeText && request.bSelection && column;
  snapshot.ColumnMode = column;
  snapshot.ReadOnly = editor->ReadOnly();
  snapshot.BinaryMode = editor->BinaryMode();
  snapshot.HexBytesPerRow = std::max(editor->HexBytesPerRow(), 1);
  snapshot.Path = QString::fromStdString(editor->FilePath()).toStdU16String();

  snapshot.CurX = editor->CurX();
  snapshot.CurY = editor->CurY();
  editor->GetSelection(snapshot.SelStartX, snapshot.SelStartY, snapshot.SelEndX, snapshot.SelEndY);
  snapshot.OldSelStartX = snapshot.SelStartX;
  snapshot.OldSelStartY = snapshot.SelStartY;
  snapshot.OldSelEndX = snapshot.SelEndX;
  snapshot.OldSelEndY = snapshot.SelEndY;
  snapshot.HasSelection = snapshot.SelStartX != snapshot.SelEndX || snapshot.SelStartY != snapshot.SelEndY;
  OrderSelectionPoints(snapshot.SelStartX, snapshot.SelStartY, snapshot.SelEndX, snapshot.SelEndY,
                       column && !request.bWholeText);
  if (columnSearch) {
    const int first = std::clamp(snapshot.SelStartY, 0, std::max(store.Count() - 1, 0));
    const int last = std::clamp(snapshot.SelEndY, 0, std::max(store.Count() - 1, 0));
    for (int row = first; row <= last && row < store.Count(); ++row) snapshot.ColumnRows.emplace_back(store.GetLineView(row));
  }
  if (request.bRecordSettings) {
    // What the painter reads to mark this search's hits in the editor.
    TFindAllSettings& settings = editor->FindAllSettingsRef();
    settings.bFindReplace = false;
    settings.bCase = request.bCase;
    settings.bWord = request.bWord;
    settings.bSkipTags = request.bSkipTags;
    settings.bRegEx = request.bRegEx;
    settings.bColumn = column;
    settings.bSelection = request.bSelection;
    settings.bCursor = request.bCursor;
    settings.StartX = snapshot.SelStartX;
    settings.StartY = snapshot.SelStartY;
    settings.EndX = snapshot.SelEndX;
    settings.EndY = snapshot.SelEndY;
  }
  TEntry& entry = FDocuments[document];
  entry.Request = request;
  // A binary document is read as rows, except by a replace pass.
  entry.Request.bEditorText = request.bEditorText && (request.bHoldForReplace || !snapshot.BinaryMode);
  entry.TakeLine = 0;
  snapshot.SeparatorBreaks = entry.Request.bEditorText && store.HasSeparatorBreaks();
  if (request.bHoldForReplace && !snapshot.ReadOnly) Hold(document, *editor);
  if (columnSearch) {
    snapshot.TextTaken = true;
    return true;
  }
  // The text is taken a part at a time: room for all of it first, written once.
  const int rows = std::max(store.Count(), 1);
  snapshot.TextUnits = store.TextUnits() + 2 * static_cast<std::size_t>(rows);
  snapshot.Text.reserve(snapshot.TextUnits);
  platform::adviseHugePages(snapshot.Text.data(), snapshot.Text.capacity() * sizeof(char16_t));
  snapshot.TextPending = true;
  if (!TakeText(document, snapshot, PrepareBudget)) return false;
  // A search that waits for more steps keeps the text from changing meanwhile.
  if (snapshot.TextPending) Hold(document, *editor);
  return true;
}

bool TMemoSearchHost::TakeText(TDocumentId document, TDocumentSnapshot& snapshot, std::chrono::microseconds budget) {
  TQXMemo* editor = Resolve(document);
  if (editor == nullptr) return false;
  if (!snapshot.TextPending) return true;
  TEntry& entry = FDocuments[document];
  const auto until = std::chrono::steady_clock::now() + budget;
  const TQXCustomMemo::HaltScope halt(*editor);
  const TQXMemoStrings& store = editor->Lines();
  const TQXMemoUndo& undo = editor->UndoEditor();
  const bool editorText = entry.Request.bEditorText;
  const int rows = store.Count();
  // Lines, not rows, say where to go on: re-wrapping between the steps moves rows, not lines.
  int line = entry.TakeLine;
  int row = undo.HeadRow(line);
  std::u16string& text = snapshot.Text;
  if (editorText) {
    line = AppendDocumentLines(undo, line, kTakeLines, text, until);
    row = line >= undo.UndoLineCount() ? rows : undo.HeadRow(line);
  } else {
    while (row < rows) {
      if (row > 0) text.append(u"\r\n");
      text.append(store.GetLineView(row));
      for (++row; row < rows && store.IsLineWrapped(row); ++row) text.append(store.GetLineView(row));
      ++line;
      if ((line & 255) == 0 && std::chrono::steady_clock::now() >= until) break;
    }
  }
  entry.TakeLine = line;
  if (row < rows) {
    SearchProgress(TSearchPhase::Reading, static_cast<double>(row) / rows);
    return true;
  }
  FinishText(document, *editor, snapshot);
  return true;
}

void TMemoSearchHost::FinishText(TDocumentId document, TQXMemo& editor, TDocumentSnapshot& snapshot) {
  TEntry& entry = FDocuments[document];
  const TPrepareRequest& request = entry.Request;
  const TQXMemoStrings& store = editor.Lines();
  snapshot.TextPending = false;
  if (snapshot.Text.empty()) {
    if (!request.bHoldForReplace) Release(document, editor);
    return;  // nothing to search: skipped
  }
  if (!request.bEditorText) {
    snapshot.CaretOffset = SnapshotOffset(editor, snapshot.CurX, snapshot.CurY);
    snapshot.SelStartOffset = SnapshotOffset(editor, snapshot.SelStartX, snapshot.SelStartY);
    snapshot.SelEndOffset = SnapshotOffset(editor, snapshot.SelEndX, snapshot.SelEndY);
  } else if ((request.bCursor || request.bSelection) && store.Count() > 0) {
    // From the rows' totals, not by a walk over the text: the window waits meanwhile.
    const linestore::BreakWidths widths = OwnBreakWidths(editor);
    const int last = store.Count() - 1;
    const auto offsetOf = [&](int x, int y) {
      y = std::clamp(y, 0, last);
      const std::int64_t at = store.RowStartOffset(y, widths) + std::clamp(x, 0, store.GetLineLength(y));
      return std::min(static_cast<std::size_t>(std::max<std::int64_t>(at, 0)), snapshot.Text.size());
    };
    snapshot.CaretOffset = offsetOf(snapshot.CurX, snapshot.CurY);
    snapshot.SelStartOffset = offsetOf(snapshot.SelStartX, snapshot.SelStartY);
    snapshot.SelEndOffset = offsetOf(snapshot.SelEndX, snapshot.SelEndY);
  }
  snapshot.TextTaken = true;
  // A search that only reads gives the document back now; a replace pass keeps it to its end.
  if (!request.bHoldForReplace) Release(document, editor);
}

bool TMemoSearchHost::LexerPlaces(TDocumentId document, const std::vector<TLexerProbe>& probes, std::vector<int>& places) {
  TQXMemo* editor = Resolve(document);
  if (editor == nullptr) return false;
  places.assign(probes.size(), lpCode);
  if (!editor->HasSyntax()) return true;
  const TQXMemoStrings& store = editor->Lines();
  if (store.Count() == 0) return true;
  // Offsets of a text taken with the document's own breaks count those breaks.
  const auto entry = FDocuments.find(document);
  const bool editorText = entry != FDocuments.end() && entry->second.Request.bEditorText;
  const linestore::BreakWidths ownBreaks = OwnBreakWidths(*editor);
  for (std::size_t i = 0; i < probes.size(); ++i) {
    int x = probes[i].Column;
    int y = probes[i].Row;
    if (y < 0 && editorText) {
      store.PlaceOfOffset(static_cast<std::int64_t>(probes[i].Offset), ownBreaks, x, y);
      y = std::clamp(y, 0, store.Count() - 1);
      x = std::min(x, store.GetLineLength(y));
    } else if (y < 0) {
      RowAndColumn(store, probes[i].Offset, x, y);
    } else if (y >= store.Count()) {
      continue;
    }
    places[i] = LexerPlaceAt(*editor, x, y);
  }
  return true;
}

bool TMemoSearchHost::ApplyReplaceStep(TDocumentId document, TReplaceResult& result, TDocumentSnapshot& snapshot, bool stop,
                                       std::chrono::microseconds budget, TApplyOutcome& outcome) {
  outcome = TApplyOutcome{};
  TQXMemo* editor = Resolve(document);
  const auto found = FDocuments.find(document);
  if (editor == nullptr || found == FDocuments.end()) {
    // The editor has gone (and its applier lets go of it untouched).
    if (found != FDocuments.end()) found->second.Applier.reset();
    return true;
  }
  TEntry& entry = found->second;
  outcome.Present = true;
  const auto until = std::chrono::steady_clock::now() + budget;
  const auto expired = [until] { return std::chrono::steady_clock::now() >= until; };
  if (!entry.Applier) {
    if (stop) {
      Release(document, *editor);
      return true;
    }
    // The applier refuses a read-only editor: the search's own hold ends for its first step.
    Release(document, *editor);
    entry.Applier = std::make_unique<TReplaceApplier>(*editor, result);
  }
  TReplaceApplier& applier = *entry.Applier;
  const bool ended = stop ? applier.RollBack(expired) : applier.Step(expired);
  if (!ended) {
    Hold(document, *editor);
    SearchProgress(TSearchPhase::Replacing, applier.Progress());
    return false;
  }
  Release(document, *editor);
  outcome.Applied = applier.Outcome().Applied;
  outcome.Error = applier.Outcome().Error;
  snapshot.Changed = outcome.Applied;
  entry.Applier.reset();
  return true;
}

std::shared_ptr<const TResultLineSource> TMemoSearchHost::LinesOf(TDocumentId document) {
  TQXMemo* editor = Resolve(document);
  if (editor == nullptr) return nullptr;
  auto& lines = FDocuments[document].Lines;
  if (!lines) lines = std::make_shared<TMemoResultLines>(*editor);
  return lines;
}

void TMemoSearchHost::AddReplacedItems(TDocumentId document, const std::u16string& file,
                                       std::span<const TReplacedPlace> items) {
  const std::shared_ptr<const TResultLineSource> lines = LinesOf(document);
  TSearchResults read;
  read.AddFile(file, file);
  if (lines) read.AddReplacedHits(lines, items);
  std::vector<TSearchHit> hits;
  hits.reserve(read.HitCount());
  for (std::size_t k = 0; k < read.HitCount(); ++k) {
    const TResultHit place = read.Hit(k);
    TSearchHit hit;
    hit.File = file;
    hit.LineText = place.LineText;
    hit.Line = place.Line;
    hit.PosX = place.PosX;
    hit.TextOffset = place.TextOffset;
    hit.FoundLength = place.FoundLength;
    hit.Length = place.Length;
    hit.Replace = true;
    hits.push_back(std::move(hit));
  }
  AddSearchItems(std::move(hits));
}

void TMemoSearchHost::Release(TDocumentId document, TQXMemo& editor) {
  const auto it = FDocuments.find(document);
  if (it == FDocuments.end() || !it->second.Held) return;
  it->second.Held = false;
  editor.SetReadOnly(false);
}

void TMemoSearchHost::EndOfDocument(TDocumentId document, const TDocumentSnapshot& snapshot) {
  TQXMemo* editor = Resolve(document);
  if (editor == nullptr) {
    FDocuments.erase(document);
    return;
  }
  Release(document, *editor);
  if (snapshot.Changed) {
    // The caret and the selection as they were, inside the document as it now is.
    const int last = std::max(editor->Lines().Count() - 1, 0);
    auto clampY = [last](int y) { return std::clamp(y, 0, last); };
    auto clampX = [editor](int x, int y) { return std::clamp(x, 0, editor->Lines().GetLineLength(y)); };
    const int cy = clampY(snapshot.CurY);
    const int sy = clampY(snapshot.OldSelStartY);
    const int ey = clampY(snapshot.OldSelEndY);
    editor->ResetTopLine();
    editor->InvalidateSearchDone(clampX(snapshot.CurX, cy), cy, clampX(snapshot.OldSelStartX, sy), sy,
                                 clampX(snapshot.OldSelEndX, ey), ey);
  }
  editor->update();
}

}  // namespace wexo::search
