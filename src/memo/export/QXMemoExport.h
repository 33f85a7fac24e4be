/** @file QXMemoExport.h
 *  The editor's HTML, XHTML and RTF output: the builders that run the line painter over the
 *  document or the selection in its export modes and hand every line to a sink, the clipboard
 *  copies, the string and list forms, the saves to files (streamed through the safe save), and
 *  the editor's print colour set that printing and the RTF table share. Owned by the control.
 *
 *  An export leaves the editor as it found it: the selection, the view and the background
 *  colour are the same afterwards. */
#pragma once

#include <QImage>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "memo/control/QXMemoTypes.h"
#include "memo/export/QXMemoSegmentWriters.h"
#include "memo/export/QXPrintStyles.h"
#include "memo/painter/QXMemoPainterScratch.h"
#include "platform/Geometry.h"
#include "platform/qt/Canvas.h"

namespace wexo {

class TQXCustomMemo;
class TQXCustomMemoStyles;
class TElWideStrings;
class TExportSink;
class TExportFileSink;
class TQXMemoExportJob;
class TLineScanner;
namespace platform::qt {
class TCanvas;
}

class TQXMemoExport {
public:
  explicit TQXMemoExport(TQXCustomMemo& memo);
  TQXMemoExport(const TQXMemoExport&) = delete;
  TQXMemoExport& operator=(const TQXMemoExport&) = delete;
  ~TQXMemoExport();

  // ---- Builders: bSelection exports the selection's lines as a fragment, else the whole
  // document as a page. Without a sink they fill the editor's export list (cleared first).
  void OutputHTML(bool bSelection, TExportSink& sink);
  void OutputHTMLBW(bool bSelection, TExportSink& sink);
  void OutputRTF(bool bSelection, TExportSink& sink);
  void OutputHTML(bool bSelection);
  void OutputHTMLBW(bool bSelection);
  void OutputRTF(bool bSelection);
  void ClearRTFTableRanges() noexcept;
  [[nodiscard]] const TRTFTableRanges& RTFTableRanges() const noexcept { return FRanges; }

  /** What the builders export: the export list prepared from the editor (its selection or
   *  carets, the start states, the page's colours and names). Prepare runs on the window's
   *  thread; the Build functions then read no state the window's painting writes, so that a
   *  job may run them on another thread while the document takes no edits. */
  enum class TKind { Html, HtmlBW, Rtf };
  /** Thrown through the builders when the export is to stop. */
  struct TStopped {};
  void Prepare(TKind kind, bool bSelection);
  void Build(TKind kind, TExportSink& sink);

  // ---- Export on a thread of its own (the window's File > Export).
  /** Whether an export of this document can run on another thread: not in the hex view nor
   *  while closing, nor with several languages in one HTML document, whose switches the
   *  window's painting makes in the editor itself. */
  [[nodiscard]] bool CanExportInBackground() const;
  /** Starts an export to `path` on a thread of its own; the running one, if any, is stopped
   *  first. The rows must not change until the job has Finished: the caller keeps edits away,
   *  and re-wrapping waits for the job. */
  TQXMemoExportJob& StartJob(TKind kind, const std::string& path, bool bSelection);
  /** The running or finished job (nullptr: none). */
  [[nodiscard]] TQXMemoExportJob* Job() const noexcept { return FJob.get(); }
  /** Stops the job (when running), waits for its thread, and forgets it. */
  void EndJob();

  // ---- Public operations.
  /** The selection as an HTML fragment (XHTML black and white) on the clipboard as text and as
   *  HTML; false when the clipboard cannot be reached (the message is shown). */
  bool CopyHTMLToClipboard();
  bool CopyHTMLToClipboardBW();
  /** The selection as RTF on the clipboard, with the selected text as plain text. */
  bool CopyRTFToClipboard();
  /** The whole document's HTML page as one string, "<br>" after each line of text. */
  [[nodiscard]] std::u16string GetAsHtml();
  /** The whole document's HTML page (black and white) into `list`. */
  void SetListAsHtml(TElWideStrings& list);
  void SetListAsHtmlBW(TElWideStrings& list);
  /** One line: with bSyntax through the painter in DM (HTML or RTF), Style then the state for
   *  the next line; without, the plain line escaped, tabs expanded, leading blanks as U+00A0. */
  [[nodiscard]] std::u16string GetHTMLLine(int LineNo, TStyle& Style, TDrawMode DM, const platform::TRect& PR,
                                           bool bSyntax);
  /** The whole document (bSelection: the selection, as a fragment) to a file in the document's
   *  code page, written as it is built. Throws platform::SaveError (the target keeps its old
   *  content) or platform::UnsupportedCodePage. False when OnProgress stopped it: nothing is
   *  written and no temporary file is left. */
  bool SaveToHTML(const std::string& path, bool bSelection = false);
  bool SaveToHtmlBW(const std::string& path, bool bSelection = false);
  bool SaveToRTF(const std::string& path, bool bSelection = false);
  /** Asked now and then while the builders run, with the rows done and the rows in all; false
   *  stops the export (a save then writes nothing). */
  std::function<bool(int done, int total)> OnProgress;

  // ---- The painter's side.
  /** The definition the painter draws the coming segment with. */
  void SetStylesInForce(const TQXCustomMemoStyles* styles) noexcept { FStylesInForce = styles; }
  /** The builder exports only the selected part of each line. */
  [[nodiscard]] bool CutsToSelection() const noexcept { return FCutToSelection; }
  /** The selection the builder cuts the lines to (start x, y, end x, y), and in column mode the
   *  columns it cuts every line to (from, to). */
  [[nodiscard]] const std::array<int, 4>& CutRange() const noexcept { return FCutRange; }
  [[nodiscard]] const std::array<int, 2>& CutColumns() const noexcept { return FCutColumns; }
  void WriteHtmlSegment(std::u16string_view text, const TStyle& state, bool bDiffLine);
  void WriteRtfSegment(std::u16string_view text, const TStyle& state);

  // ---- The print colour set (printing and the RTF table).
  [[nodiscard]] StylesRecord& PrintStyles() noexcept { return FPrintStyles; }
  void InitPrinting();
  /** For printing: `out` := characters from..from + count - 1 of the logical line that starts
   *  at row `line` (fewer at its end); returns the line's length. Successive calls along one
   *  line cost what they read, however long the line. */
  int PrintLineWindow(int line, int from, int count, std::u16string& out);

private:
  friend class TQXMemoExportJob;
  class TScope;
  /** The line loop of the HTML and RTF builders. */
  void ExportLines(TDrawMode mode, TExportSink& sink);
  /** The lines whose first rows lie in first .. last into `sink`, from `state`; returns the
   *  state after them. */
  TStyle ExportRows(TDrawMode mode, int first, int last, TStyle state, TExportSink& sink);
  void BuildHTML(TExportSink& sink);
  void BuildHTMLBW(TExportSink& sink);
  void BuildRTF(TExportSink& sink);
  /** Rows from `first` to `last` (the first rows of their lines) of the selection `sel`. */
  void SelectionRows(bool bSelection, const std::array<int, 4>& sel, int& first, int& last) const;
  /** What the builders export, in document order, as selections (start x, y, end x, y): the
   *  whole document, the selection, or with several carets the selection of each. */
  using TExportRange = std::array<int, 4>;
  [[nodiscard]] std::vector<TExportRange> ExportRanges(bool bSelection) const;
  bool SaveTo(TKind kind, const std::string& path, bool bSelection);
  /** The file an export of `kind` goes to, with what precedes the builder's lines. */
  [[nodiscard]] std::unique_ptr<TExportFileSink> OpenFile(TKind kind, const std::string& path) const;
  /** The progress report of row `done`; throws when OnProgress stops the export. */
  void ReportProgress(int done, int total);
  template <class TBuilder>
  bool SaveStopping(const TBuilder& build);
  void BeginLine(TExportSink& sink);
  void EndLine();
  void FlushLongLine();
  [[nodiscard]] std::u16string MimeCharset() const;
  [[nodiscard]] std::u16string TitleName() const;
  [[nodiscard]] bool PutOnClipboard(const std::u16string& plain, const std::u16string& html, const std::u16string& rtf);

  /** One line of the job's way through the rows: false stops the export. */
  [[nodiscard]] bool JobStep(int row, int total);
  /** The job's reading of the store (under its lock, never scanning into it). */
  [[nodiscard]] TStyle JobStateAfterRow(int row, const TStyle& start);
  [[nodiscard]] int JobDiffKind(int row, bool& enabled) const;
  [[nodiscard]] TStyle JobStoredState(int row, bool& valid) const;
  [[nodiscard]] int RowsToNextLine(int row);
  /** Reads rows `row` on for the job (TJobRows) under one hold of the store's lock. */
  void ReadJobRows(int row);
  /** Whether `row` continues the row above, for the job. */
  [[nodiscard]] bool JobRowWrapped(int row);
  /** The store's change notices so far (the job compares them after a halt). */
  [[nodiscard]] std::uint64_t StoreStamp() const noexcept;
  /** Paints one line in an export mode through this export's own scratch. */
  void PaintLine(int row, TStyle& state, TDrawMode mode, const platform::TRect& rect);

  /** One selection of the prepared export. */
  struct TPlannedRange {
    std::array<int, 4> Sel{};
    int First = 0;
    int Last = -1;
    TStyle Start;
    bool Cut = false;
    std::array<int, 2> Columns{};
  };

  TQXCustomMemo& M;
  // The prepared export.
  bool FSelection = false;
  std::vector<TPlannedRange> FPlan;
  TColor FPageBkColor = 0;
  TColor FUrlColor = 0;
  std::u16string FMime, FTitle, FFontName;
  int FPointSize = 1;
  TRtfColorTable FRtfTable;
  std::array<int, 4> FCutRange{};
  std::array<int, 2> FCutColumns{};
  TPainterScratch FPaint;
  /** Set on the export a job runs. */
  TQXMemoExportJob* FJobOf = nullptr;
  int FSinceReport = 0;
  int FSinceCheck = 0;
  /** A job's piece exported ahead of the writer: its rows are not the job's progress. */
  bool FAhead = false;
  /** Called by ExportRows before each line with its first row and start state (a job's pieces
   *  record where their lines begin). */
  std::function<void(int row, const TStyle& state)> FOnLine;
  /** How many of JobStateAfterRow's states did not depend on the start it was given (stored
   *  ones): a run of rows that met one ends in the same state from whatever start. */
  std::uint32_t FFixedStates = 0;
  std::unique_ptr<TLineScanner> FJobScanner;
  /** Rows the job read ahead under one hold of the store's lock, so that the threads of a job
   *  take it once for many rows instead of a few times a row: each row's stored state and
   *  whether it is valid, its text, and whether the row after it continues its line. Rows do
   *  not change while a job runs; a state stored meanwhile is one a row would be scanned to. */
  struct TJobRows {
    int From = 0;
    int Count = 0;
    std::vector<TStyle> Stored;
    std::vector<std::uint8_t> Valid;
    std::vector<std::uint8_t> NextWrapped;
    std::u16string Text;
    std::vector<std::size_t> Ends;
  } FJobRows;
  std::unique_ptr<TQXMemoExportJob> FJob;
  StylesRecord FPrintStyles;
  TRTFTableRanges FRanges{-1, -1, -1, -1, -1, -1, -1};
  const TQXCustomMemoStyles* FStylesInForce = nullptr;
  bool FCutToSelection = false;
  bool FStoppable = false;  // a save runs: OnProgress may stop it
  // The line being built and where it goes.
  TExportSink* FSink = nullptr;
  std::u16string FLine;
  bool FLineOpen = false;
  THtmlSegmentColors FHtmlColors;
  TRtfSegmentContext FRtf;
  /** Where the last PrintLineWindow call left off in its line. */
  struct TLineCursor {
    int Line = -1;
    int Row = -1;
    std::int64_t RowStart = 0;
    std::int64_t Length = -1;
  } FCursor;
  /** The surface the painter is handed in the export modes (they draw nothing), and the canvas
   *  on it, made once: a canvas's font is the application's, whose reading every thread shares. */
  QImage FScratch;
  std::unique_ptr<platform::qt::TCanvas> FCanvas;
};

}  // namespace wexo
