/** @file LineToolsUndo.h
 *  The records of the whole-line tools: moving, splitting, joining and duplicating lines, and
 *  deleting blank, duplicate, bookmarked and trailing empty lines.
 *
 *  Every one of them keeps its change as runs of whole logical lines: where a run stands, how
 *  many lines of the document it covers and the rows it holds outside the document. Undo and
 *  redo are the same exchange: the rows of each run in the document go into the record and the
 *  record's rows come back, texts, break kinds and row marks as they were. A row is moved, never
 *  copied, so a record costs the rows the tool took out and nothing of the rows it left alone;
 *  no separator is ever read out of a row's text, so any character comes back exactly. All runs
 *  go in one pass over the rows. */
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "text/linestore/QXMemoStrings.h"
#include "text/undo/QXUndo.h"

namespace wexo {

/** Held rows cut under word wrap, going back into a document whose rows are its lines (word
 *  wrap went off since): each line becomes one row again, the head row taking the text of its
 *  continuation rows. */
template <class Row>
void JoinContinuationRows(std::vector<Row>& rows) {
  std::size_t head = 0;
  std::size_t kept = 0;
  for (std::size_t k = 0; k < rows.size(); ++k) {
    if (rows[k].Wrapped() && kept > 0) {
      rows[head].Text += rows[k].Text;
      continue;
    }
    head = kept;
    if (kept != k) rows[kept] = std::move(rows[k]);
    ++kept;
  }
  rows.resize(kept);
}

/** One run of a line tool's change, in logical lines: at Line, Count lines of the document
 *  stand for Rows, which the record holds (whole logical lines, head rows first). */
struct TLineRun {
  int Line = 0;
  int Count = 0;
  std::vector<TQXMemoStrings::TLooseRow> Rows;
};

/** The common part of the line tools' records. */
class TLineRunsUndo : public TSelUndo {
public:
  TLineRunsUndo(IUndoEditor* aMemo, TUndoPos before, TUndoPos after);

  void PerformUndo(IUndoEditor& memo) override { Exchange(memo); }
  void PerformRedo(IUndoEditor& memo) override { Exchange(memo); }
  [[nodiscard]] std::size_t MemoryBytes() const override;

  /** The runs as the tool left them (rows it took out, places in the changed document). */
  void SetRuns(std::vector<TLineRun> runs) { FRuns = std::move(runs); }
  [[nodiscard]] const std::vector<TLineRun>& Runs() const noexcept { return FRuns; }
  /** Logical lines the runs hold outside the document in all. */
  [[nodiscard]] std::size_t HeldLines() const noexcept;

  /** Applies runs of logical lines to the rows of store, converting through memo's head rows;
   *  afterwards each run describes the way back. Throws EUndoError when a run lies outside. */
  static void ApplyRuns(IUndoEditor& memo, TQXMemoStrings& store, std::vector<TLineRun>& runs);

protected:
  void Exchange(IUndoEditor& memo);
  /** Copies the runs (rows and their objects) into copy. */
  void AssignRuns(const TLineRunsUndo& from, IUndoEditor* AMemo);
  /** For every line a deletion record took out: its number at the moment of its deletion (the
   *  deletions before it applied), in deletion order. */
  [[nodiscard]] std::vector<int> DeletedLineNumbers() const;
  /** "n|" for each deleted line. */
  [[nodiscard]] std::u16string DeletedLineList() const;

private:
  std::vector<TLineRun> FRuns;
};

/** Declares a line-tool record class with its action code and clone. */
#define WEXO_LINE_RUNS_RECORD(Name, Code)                                                  \
  class Name : public TLineRunsUndo {                                                      \
  public:                                                                                  \
    using TLineRunsUndo::TLineRunsUndo;                                                    \
    [[nodiscard]] std::u16string_view Action() const override { return Code; }             \
    [[nodiscard]] std::unique_ptr<TUndo> Clone(IUndoEditor* AMemo) const override;

WEXO_LINE_RUNS_RECORD(TMoveLinesUpUndo, u"026")
};

WEXO_LINE_RUNS_RECORD(TMoveLinesDownUndo, u"025")
};

WEXO_LINE_RUNS_RECORD(TSplitLinesUndo, u"029")
  [[nodiscard]] std::u16string UndoText() const override { return FSplitList; }
  bool FHardWrap = false;
  bool FHardWrapIndent = false;
  /** "line|position|" for every break the tool made, in the order it made them. */
  std::u16string FSplitList;
};

WEXO_LINE_RUNS_RECORD(TJoinLinesUndo, u"024")
  void PerformUndo(IUndoEditor& memo) override;
  void PerformRedo(IUndoEditor& memo) override;
  [[nodiscard]] std::size_t MemoryBytes() const override;
  /** The join kept without texts: each run (in logical lines) one joined line whose text is
   *  its lines' texts with `separator` between each two, and the skeleton of those lines. Undo
   *  cuts the joined text apart again and redo joins anew, so the record holds no text. */
  void SetJoinedRuns(std::vector<TQXMemoStrings::TJoinRun> runs, std::u16string separator);
  [[nodiscard]] bool Compact() const noexcept { return !FJoined.empty(); }
  int FNumLines = 0;
  bool FNoSpace = false;
  bool FRemoveLeadingSpaces = false;
  bool FSkipBlankLines = false;

private:
  void ExchangeJoined(IUndoEditor& memo, bool bSplit);
  /** With soft rows in the document the runs become ordinary line runs, which know rows. */
  void ExchangeJoinedAsLineRuns(IUndoEditor& memo, TQXMemoStrings& store, bool bSplit);
  std::vector<TQXMemoStrings::TJoinRun> FJoined;
  std::u16string FSeparator;
};

WEXO_LINE_RUNS_RECORD(TDeleteBlankLinesUndo, u"022")
  [[nodiscard]] std::u16string UndoText() const override { return DeletedLineList(); }
};

WEXO_LINE_RUNS_RECORD(TCompressLinesUndo, u"030")
  [[nodiscard]] std::u16string UndoText() const override { return DeletedLineList(); }
  bool FPreserveOneBlankLine = false;
};

WEXO_LINE_RUNS_RECORD(TDuplicateLinesExUndo, u"007")
  [[nodiscard]] std::u16string UndoText() const override { return std::u16string(FCount.begin(), FCount.end()); }
  /** The number of copies, in decimal. */
  std::u16string FCount;
};

WEXO_LINE_RUNS_RECORD(TDelBookmarkedLinesUndo, u"021")
  /** "n" CR LF "text" for every deleted line, the pairs joined by CR LF. */
  [[nodiscard]] std::u16string UndoText() const override;
};

WEXO_LINE_RUNS_RECORD(TDeleteTrailingBlankLinesUndo, u"030")
  [[nodiscard]] std::u16string UndoText() const override;
};

WEXO_LINE_RUNS_RECORD(TDeleteLinesUndo, u"031")
  /** "n=text" for every deleted line, in deletion order. */
  [[nodiscard]] std::vector<std::u16string> wStrings() const;
  [[nodiscard]] std::u16string UndoText() const override;
};

/** A paste or Enter at many carets at once: each run one row cut where its carets stood. */
WEXO_LINE_RUNS_RECORD(TMultiPasteUndo, u"015")
};

#undef WEXO_LINE_RUNS_RECORD

}  // namespace wexo
