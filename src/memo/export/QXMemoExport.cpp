/** @file QXMemoExport.cpp
 *  The HTML, XHTML and RTF builders, their public operations and the control's entry points. */
#include "memo/export/QXMemoExport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QThread>

#include <algorithm>
#include <climits>
#include <tuple>

#include "memo/control/QXCustomMemo.h"
#include "memo/control/QXMemoUtils.h"
#include "memo/export/QXMemoExportJob.h"
#include "memo/export/QXMemoExportSink.h"
#include "memo/export/QXMemoExportText.h"
#include "memo/lexer/QXMemoScanner.h"
#include "memo/lexer/QXMemoSyntax.h"
#include "memo/painter/QXMemoLinePainter.h"
#include "platform/qt/Canvas.h"
#include "syntax/QXMemoStyles.h"
#include "text/codepages/CharsetMap.h"
#include "text/loadsave/TextCodecs.h"
#include "text/strings/QXUniUtils.h"

namespace wexo {

namespace {

/** A line's HTML or RTF is handed to the sink in pieces of this many units at most, so that a
 *  very long line is never held whole. */
constexpr std::size_t kLinePiece = std::size_t{1} << 20;
// Pauses between the four attempts of PutOnClipboard. There is none after the last attempt, so
// three entries are enough, and a caller is held up for 600 ms at most by them.
constexpr int kClipboardWaitsMs[] = {100, 200, 300};

/** Rows between two progress reports: a few milliseconds of work, so that the window's events
 *  wait no longer than that. */
constexpr int kProgressRows = 256;

/** Rows a job reads ahead under one hold of the store's lock. */
constexpr int kJobRowsRead = 256;

/** The plain start state of the HTML and RTF builders. */
TStyle PlainStartState() {
  // Prepare starts the HTML of a whole document from this state; a selection and RTF take theirs
  // from the editor's GetUpStyle instead.
  TStyle s;
  ClearStyle(s, true);
  TStyleProperties& p = s.Properties;
  for (auto set : {&TStyleProperties::SetInComment, &TStyleProperties::SetInLineComment, &TStyleProperties::SetNumber,
                   &TStyleProperties::SetKeyword, &TStyleProperties::SetTagName, &TStyleProperties::SetSymbol,
                   &TStyleProperties::SetUrl, &TStyleProperties::SetInTag, &TStyleProperties::SetInScript})
    (p.*set)(false);
  p.BracketId = -1;
  p.Index = 0;
  p.CommentStyle = -1;
  s.Block.Id = -1;
  s.Block.Force = false;
  return s;
}

}  // namespace

/** What every builder does around its work: the busy pointer on the window's thread, and the
 *  builder's line state cleared afterwards. */
class TQXMemoExport::TScope {
public:
  explicit TScope(TQXMemoExport& e) : E(e) {
    // Qt's override pointer belongs to the thread of the application object, so a job's thread
    // leaves it alone, as does a program that has no application object.
    if (QGuiApplication::instance() != nullptr && QThread::currentThread() == QGuiApplication::instance()->thread()) {
      QGuiApplication::setOverrideCursor(Qt::WaitCursor);
      // Qt keeps override pointers on a stack: the destructor may pop one just when this scope
      // pushed one.
      FCursor = true;
    }
  }
  // Runs too when TStopped or another exception leaves a builder. The sink belongs to the caller
  // and may be gone right after, so the pointer to it must not outlive the build, and a line left
  // open would go on taking segments.
  ~TScope() {
    E.FSink = nullptr;
    E.FLineOpen = false;
    E.FLine.clear();
    E.FCutToSelection = false;
    E.FStylesInForce = nullptr;
    if (FCursor) QGuiApplication::restoreOverrideCursor();
  }
  // A copy would restore the pointer a second time.
  TScope(const TScope&) = delete;
  TScope& operator=(const TScope&) = delete;

private:
  TQXMemoExport& E;
  bool FCursor = false;
};

// One pixel is enough for the scratch image: the export is the text collected in FLine, and
// nothing reads the pixels.
TQXMemoExport::TQXMemoExport(TQXCustomMemo& memo) : M(memo), FScratch(1, 1, QImage::Format_RGB32) {
  FPaint.Export = this;
}

// The job works on the same editor, so its thread is stopped and waited for before the members go.
TQXMemoExport::~TQXMemoExport() { EndJob(); }

void TQXMemoExport::ClearRTFTableRanges() noexcept { FRanges = TRTFTableRanges{-1, -1, -1, -1, -1, -1, -1}; }

void TQXMemoExport::InitPrinting() {
  InitPrintStyles(FPrintStyles, M.Syntax().HasSyntax() ? M.Syntax().Main() : nullptr);
  // Makes PrintLineWindow find its line and measure it anew.
  FCursor = {};
}

// Puts up to count units of the unwrapped line, from offset `from`, into out and returns the
// length of the whole line. With rows of 80 units, from 200 and count 100, the cursor moves to the
// third row (start 160), takes 40 units there and 60 from the row after it. An offset at or past
// the end leaves out empty.
int TQXMemoExport::PrintLineWindow(int line, int from, int count, std::u16string& out) {
  out.clear();
  TQXMemoStrings& lines = *M.FLines;
  const int rows = lines.Count();
  if (line < 0 || line >= rows) return 0;
  // The cursor moves forward only, so that printing a long line window by window does not walk its
  // rows from the start each time. Another line, or an offset before the cursor's row, starts
  // over.
  if (FCursor.Line != line || FCursor.Row < line || FCursor.Row >= rows || from < FCursor.RowStart) {
    FCursor = {};
    FCursor.Line = line;
    FCursor.Row = line;
  }
  // Measured once for each line the cursor is set to and then reused, which holds as long as the
  // rows do not change between the calls.
  if (FCursor.Length < 0) {
    std::int64_t length = 0;
    int r = line;
    do {
      length += lines.GetLineLength(r);
      ++r;
    } while (r < rows && lines.IsLineWrapped(r));
    FCursor.Length = length;
  }
  // Forward to the row holding `from`.
  while (FCursor.RowStart + lines.GetLineLength(FCursor.Row) <= from && FCursor.Row + 1 < rows &&
         lines.IsLineWrapped(FCursor.Row + 1)) {
    FCursor.RowStart += lines.GetLineLength(FCursor.Row);
    ++FCursor.Row;
  }
  std::int64_t at = from;
  int r = FCursor.Row;
  std::int64_t rowStart = FCursor.RowStart;
  // Summed in 64 bits, since from plus count may exceed an int. A negative count is taken as 0.
  const std::int64_t end = std::min<std::int64_t>(FCursor.Length, static_cast<std::int64_t>(from) + std::max(0, count));
  while (at < end && r < rows) {
    const std::u16string_view view = lines.GetLineView(r);
    const std::int64_t offset = at - rowStart;
    if (offset < static_cast<std::int64_t>(view.size())) {
      const std::int64_t take = std::min<std::int64_t>(static_cast<std::int64_t>(view.size()) - offset, end - at);
      out.append(view.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(take)));
      at += take;
    }
    rowStart += static_cast<std::int64_t>(view.size());
    ++r;
    if (r >= rows || !lines.IsLineWrapped(r)) break;
  }
  // The cap of INT_MAX / 2 leaves room: the sum of two such lengths still fits an int.
  return static_cast<int>(std::min<std::int64_t>(FCursor.Length, INT_MAX / 2));
}

std::u16string TQXMemoExport::MimeCharset() const {
  return CharsetMap::CodePageToMimeCharset(static_cast<int>(M.FLines->CodePage()));
}

std::u16string TQXMemoExport::TitleName() const {
  const std::string& path = M.FFilePath;
  // A path without a slash is the name already; "/tmp/a.txt" gives "a.txt".
  const std::size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return QString::fromStdString(name).toStdU16String();
}

void TQXMemoExport::SelectionRows(bool bSelection, const std::array<int, 4>& sel, int& first, int& last) const {
  const int count = M.FLines->Count();
  first = 0;
  last = count - 1;
  // With no selection the rows run from 0 to count - 1. An empty store thus gives last = -1, and
  // the row loops of the builders do not run.
  if (!bSelection) return;
  int sx = sel[0], sy = sel[1], ex = sel[2], ey = sel[3];
  OrderSelectionPoints(sx, sy, ex, ey, false);
  first = std::clamp(sy, 0, std::max(0, count - 1));
  last = std::clamp(ey, 0, count - 1);
  // A selection that starts on a continuation row exports its line from the line's first row.
  while (first > 0 && M.FLines->IsLineWrapped(first)) --first;
}

// A range is start column, start row, end column, end row. Without a selection it is the whole
// document; with several carets there is one for each selection that is not empty, and the main
// selection stands in when no caret has one.
std::vector<TQXMemoExport::TExportRange> TQXMemoExport::ExportRanges(bool bSelection) const {
  const int count = M.FLines->Count();
  const int lastRow = std::max(0, count - 1);
  if (!bSelection) return {{0, 0, count > 0 ? M.FLines->GetLineLength(lastRow) : 0, lastRow}};
  std::vector<TExportRange> ranges;
  if (M.HasMultiCarets() && M.MultiCaretsSelect()) {
    for (const TMultiCursorPos& caret : const_cast<TQXCustomMemo&>(M).MultiCursorList()) {
      if (!caret.aSelectMode) continue;
      int sx = caret.aSelStartX, sy = caret.aSelStartY, ex = caret.aSelEndX, ey = caret.aSelEndY;
      OrderSelectionPoints(sx, sy, ex, ey, false);
      if (sx == ex && sy == ey) continue;
      ranges.push_back({sx, sy, ex, ey});
    }
    std::sort(ranges.begin(), ranges.end(), [](const TExportRange& a, const TExportRange& b) {
      // Row before column, so that the pieces come out in document order whatever the order of the
      // carets: a selection from row 1, column 9 precedes one from row 2, column 5.
      return std::tie(a[1], a[0]) < std::tie(b[1], b[0]);
    });
  }
  if (ranges.empty()) ranges.push_back({M.FSelStartX, M.FSelStartY, M.FSelEndX, M.FSelEndY});
  return ranges;
}

void TQXMemoExport::ReportProgress(int done, int total) {
  // A refusal stops the work only inside SaveStopping, which catches TStopped. The list and
  // clipboard exports do not catch it, so for them the answer is ignored.
  if (OnProgress && !OnProgress(done, total) && FStoppable) throw TStopped{};
}

// Runs a builder with stopping allowed and turns TStopped into false. The flag is reset on every
// way out, or a later export to a list could throw with nobody to catch it. Other exceptions go on
// to the caller.
template <class TBuilder>
bool TQXMemoExport::SaveStopping(const TBuilder& build) {
  FStoppable = true;
  try {
    build();
  } catch (const TStopped&) {
    FStoppable = false;
    return false;  // the sink's file is abandoned, its temporary removed
  } catch (...) {
    FStoppable = false;
    throw;
  }
  FStoppable = false;
  return true;
}

bool TQXMemoExport::JobStep(int row, int /*total*/) {
  // False from the job makes the calling builder throw TStopped. Without a job there is nothing to
  // ask, and ReportProgress does the stopping.
  if (FJobOf != nullptr) return FJobOf->Between(*this, row);
  return true;
}

// Opens the line for the segment writers, which drop what arrives while none is open. EndLine must
// follow before the next BeginLine, since the text still held is cleared here.
void TQXMemoExport::BeginLine(TExportSink& sink) {
  FSink = &sink;
  FLine.clear();
  FLineOpen = true;
}

void TQXMemoExport::FlushLongLine() {
  // Shorter text waits in FLine for EndLine. From 1,048,576 units on it goes to the sink without
  // ending the line, so a line sent in several pieces still gets one line end.
  if (FLine.size() < kLinePiece || FSink == nullptr) return;
  FSink->Text(FLine);
  FLine.clear();
}

void TQXMemoExport::EndLine() {
  if (FSink != nullptr) {
    FSink->Text(FLine);
    FSink->EndLine();
  }
  FLine.clear();
  FLineOpen = false;
}

// Runs the painter for its segments: those that reach WriteHtmlSegment or WriteRtfSegment
// meanwhile are added to FLine. The state goes in as it is before the line, and ExportRows passes
// the same variable on to the next one.
void TQXMemoExport::PaintLine(int row, TStyle& state, TDrawMode mode, const platform::TRect& rect) {
  if (!FCanvas) FCanvas = std::make_unique<platform::qt::TCanvas>(&FScratch);
  // Drawing shows nothing when it fails: the line is left as far as it got.
  try {
    TLinePainter painter(M, *FCanvas, row, state, mode, rect, false, false, &FPaint);
    painter.DrawTextLine();
  } catch (const std::exception&) {
  }
}

// Rows from the first row of a line to the first row of the next, at least 1 so that the loop in
// ExportRows moves on. A line on rows 10 to 12 gives 3, and the next one starts at row 13.
int TQXMemoExport::RowsToNextLine(int row) {
  if (FJobOf != nullptr) {
    // Another thread reads the store through its own readers only, many rows at a time.
    int rows = 1;
    while (JobRowWrapped(row + rows)) ++rows;
    return rows;
  }
  // Most lines are one row: the next row's wrap bit says so without the store's line lookup.
  return M.FLines->IsLineWrapped(row + 1) ? std::max(1, M.FLines->GetWrappedLineCount(row)) : 1;
}

// Takes from the editor what Build needs: colours, font, title and the plan of ranges with their
// start states. It must run before Build. For a closing editor the plan stays empty.
void TQXMemoExport::Prepare(TKind kind, bool bSelection) {
  FSelection = bSelection;
  FPlan.clear();
  if (M.Closing() || !M.FLines) return;
  FPaint.BkColor = M.FBkColor;
  FPageBkColor = M.FBkColor;
  FUrlColor = M.FUrlColor;
  FMime = MimeCharset();
  FTitle = TitleName();
  FFontName = M.FFont.family().toStdU16String();
  FPointSize = std::max(1, M.FFont.pointSize());
  const TQXMemoSyntax& syntax = M.Syntax();
  if (kind == TKind::Html) {
    FHtmlColors = {};
    FHtmlColors.HtmlStyle = syntax.Slots().HtmlStyle ? syntax.Slots().HtmlStyle.get() : nullptr;
    FHtmlColors.Html = M.IsHtml();
    FHtmlColors.FontColor = M.FMemoFonts.Font().Color();
    FHtmlColors.FontStyle = 0;
    FHtmlColors.UrlColor = M.FUrlColor;
    FHtmlColors.UrlStyle = M.FUrlFontStyle;
  } else if (kind == TKind::Rtf) {
    ClearRTFTableRanges();
    // Must come before the colour table, which is built from these print styles.
    InitPrinting();
    const TQXCustomMemoStyles* main = syntax.HasSyntax() ? syntax.Main() : nullptr;
    FRtfTable = BuildRtfColorTable(FPrintStyles, &syntax.Slots(), main, M.IsHtml(), M.IsHtml() && M.HtmlMultiSyntax(),
                                   M.FAllowURLClick);
    // WriteRtfSegment finds a definition's colour group through these ranges, so they must belong
    // to the table that BuildRTF writes out.
    FRanges = FRtfTable.Ranges;
    FRtf = {};
    FRtf.HtmlStyle = syntax.Slots().HtmlStyle ? syntax.Slots().HtmlStyle.get() : nullptr;
    FRtf.Html = M.IsHtml();
    FRtf.Print = &FPrintStyles;
  }
  for (const TExportRange& range : ExportRanges(bSelection)) {
    TPlannedRange planned;
    planned.Sel = range;
    SelectionRows(bSelection, range, planned.First, planned.Last);
    // A selection starts from the state the row above it left, so that a comment or string opened
    // further up still colours the selected text.
    if (bSelection) planned.Start = M.GetUpStyle(planned.First - 1, false);
    else planned.Start = kind == TKind::Rtf ? M.GetUpStyle(-1, false) : PlainStartState();
    // Each caret's selection is cut by the painter as the selection it is.
    if (bSelection && !M.Closing()) {
      const auto [sx, sy, ex, ey] = range;
      if (M.FColumnMode) {
        // In column mode the cut is a left and a right column, the same for the rows of the range.
        // A selection dragged from right to left has them reversed: 12 and 4 become 4 and 12.
        planned.Columns = {M.FromRealCursorPos(sx, sy), M.FromRealCursorPos(ex, ey)};
        planned.Cut = planned.Columns[0] != planned.Columns[1];
        if (planned.Columns[1] < planned.Columns[0]) std::swap(planned.Columns[0], planned.Columns[1]);
      } else {
        planned.Cut = sx != ex || sy != ey;
      }
    }
    FPlan.push_back(planned);
  }
}

void TQXMemoExport::Build(TKind kind, TExportSink& sink) {
  if (M.Closing() || !M.FLines) return;
  // Made after the test above and before the first output, so that its destructor clears the line
  // state however the builder ends.
  TScope scope(*this);
  switch (kind) {
    case TKind::Html: BuildHTML(sink); break;
    case TKind::HtmlBW: BuildHTMLBW(sink); break;
    case TKind::Rtf: BuildRTF(sink); break;
  }
}

void TQXMemoExport::ExportLines(TDrawMode mode, TExportSink& sink) {
  // Counts on across the ranges, so that many short selections report as often as one long one.
  FSinceReport = 0;
  // One range on a job's thread goes in pieces, by as many threads as it has.
  if (FJobOf != nullptr && FPlan.size() == 1) {
    FCutRange = FPlan[0].Sel;
    FCutColumns = FPlan[0].Columns;
    FCutToSelection = FPlan[0].Cut;
    // The job gets the range's start state and cut along with its rows. Several ranges are not
    // divided: they run one after another in the loop below, on a job's thread too.
    FJobOf->ExportInPieces(mode, FPlan[0].First, FPlan[0].Last, FPlan[0].Start, sink);
    FCutToSelection = false;
    return;
  }
  for (const TPlannedRange& range : FPlan) {
    FCutRange = range.Sel;
    FCutColumns = range.Columns;
    FCutToSelection = range.Cut;
    static_cast<void>(ExportRows(mode, range.First, range.Last, range.Start, sink));
  }
  FCutToSelection = false;
}

// Exports the lines that begin in first to last and returns the state after the last of them, from
// which the export of the rows that follow can go on. The loop steps by whole unwrapped lines and
// ends early when the editor closes.
TStyle TQXMemoExport::ExportRows(TDrawMode mode, int first, int last, TStyle state, TExportSink& sink) {
  const int total = M.FLines->Count();
  const platform::TRect rect{0, 0, 1, 1};
  for (int row = first; row <= last && row < total && !M.Closing();) {
    // Asked before a line is begun, so that a stop does not leave half a line with the sink.
    if (!JobStep(row, total)) throw TStopped{};
    if (FOnLine) FOnLine(row, state);
    BeginLine(sink);
    // Each line is a group of its own, so that character formatting set inside it ends with the
    // closing brace.
    if (mode == TDrawMode::dmRTF) FLine.append(u"{\\pard ");
    PaintLine(row, state, mode, rect);
    if (mode == TDrawMode::dmRTF) FLine.append(u"\\par}");
    EndLine();
    row += RowsToNextLine(row);
    // Lines are counted here, not rows. A job's thread does not call ReportProgress: it meets the
    // job in JobStep instead.
    if (FJobOf == nullptr && ++FSinceReport >= kProgressRows) {
      FSinceReport = 0;
      ReportProgress(row, total);
    }
  }
  return state;
}

void TQXMemoExport::BuildHTML(TExportSink& sink) {
  for (const std::u16string& line : HtmlPageHead(FSelection, FMime, FTitle, FPageBkColor, FUrlColor)) sink.Line(line);
  sink.Line(kHtmlPreLine);
  ExportLines(TDrawMode::dmHTML, sink);
  sink.Line(u"</pre>");
  // A selection is a fragment for pasting into another page, so the page's closing tags are left
  // out.
  if (!FSelection) {
    sink.Line(u"</body>");
    sink.Line(u"</html>");
  }
}

// Writes the unwrapped lines with escapes only, no painter and no colours. The start states and
// cuts of the plan are not used, so a selection comes out as whole lines.
void TQXMemoExport::BuildHTMLBW(TExportSink& sink) {
  if (!FSelection)
    for (const std::u16string& line : XhtmlPageHead(FMime, FTitle)) sink.Line(line);
  sink.Line(XhtmlPreLine(FFontName, FPointSize));
  std::u16string escaped;
  int sinceReport = 0;
  const int total = M.FLines->Count();
  for (const TPlannedRange& range : FPlan) {
    for (int row = range.First; row <= range.Last && row < total;) {
      if (!JobStep(row, total)) throw TStopped{};
      int rows = 1;
      // A job's thread may read the store only through the readers made for other threads.
      const std::u16string line = FJobOf != nullptr ? M.FLines->GetUnwrappedLineFromThread(row, rows)
                                                    : M.FLines->GetUnwrappedLine(row, rows);
      escaped.clear();
      AppendHtmlEscaped(escaped, line);
      sink.Line(escaped);
      // At least one row, or a count of 0 would repeat the same line for ever.
      row += std::max(1, rows);
      if (FJobOf == nullptr && ++sinceReport >= kProgressRows) {
        sinceReport = 0;
        ReportProgress(row, total);
      }
    }
  }
  sink.Line(u"</pre>");
  if (!FSelection) {
    sink.Line(u"</body>");
    sink.Line(u"</html>");
  }
}

void TQXMemoExport::BuildRTF(TExportSink& sink) {
  sink.Line(RtfHeaderLine(FFontName));
  // The lone semicolon is entry 0, the automatic colour, so the table's own colours are numbered
  // from 1.
  sink.Line(u"{\\colortbl;");
  for (const std::u16string& line : FRtfTable.Lines) sink.Line(line);
  sink.Line(u"}");
  ExportLines(TDrawMode::dmRTF, sink);
  // Closes the document's group, which the header line leaves open.
  sink.Line(u"}");
}

void TQXMemoExport::OutputHTML(bool bSelection, TExportSink& sink) {
  Prepare(TKind::Html, bSelection);
  Build(TKind::Html, sink);
}

void TQXMemoExport::OutputHTMLBW(bool bSelection, TExportSink& sink) {
  Prepare(TKind::HtmlBW, bSelection);
  Build(TKind::HtmlBW, sink);
}

void TQXMemoExport::OutputRTF(bool bSelection, TExportSink& sink) {
  Prepare(TKind::Rtf, bSelection);
  Build(TKind::Rtf, sink);
}

void TQXMemoExport::OutputHTML(bool bSelection) {
  // The editor's Html list is the shared buffer of these overloads: the clipboard and list
  // functions read the result from it right after the call, and the next export replaces it.
  M.Html->Clear();
  TExportListSink sink(*M.Html);
  OutputHTML(bSelection, sink);
}

void TQXMemoExport::OutputHTMLBW(bool bSelection) {
  M.Html->Clear();
  TExportListSink sink(*M.Html);
  OutputHTMLBW(bSelection, sink);
}

void TQXMemoExport::OutputRTF(bool bSelection) {
  M.Html->Clear();
  TExportListSink sink(*M.Html);
  OutputRTF(bSelection, sink);
}

// ---- Segment writers -------------------------------------------------------------------------

void TQXMemoExport::WriteHtmlSegment(std::u16string_view text, const TStyle& state, bool bDiffLine) {
  // Text drawn while no line is open belongs to no export and is dropped.
  if (!FLineOpen || M.Closing()) return;
  // Set anew for each segment, because the definition in force and the background can change
  // within a line.
  FHtmlColors.Styles = FStylesInForce;
  FHtmlColors.Background = FPaint.BkColor;
  AppendHtmlSegment(FLine, text, state, bDiffLine, FHtmlColors);
  FlushLongLine();
}

void TQXMemoExport::WriteRtfSegment(std::u16string_view text, const TStyle& state) {
  if (!FLineOpen) return;
  // The group changes with the definition in force only (none has group 0, as after Prepare).
  if (FRtf.Styles != FStylesInForce) {
    FRtf.Styles = FStylesInForce;
    FRtf.GroupBase = RtfGroupBase(&M.Syntax().Slots(), FRanges, FStylesInForce);
  }
  AppendRtfSegment(FLine, text, state, FRtf);
  FlushLongLine();
}

// ---- Public operations ---------------------------------------------------------------------

bool TQXMemoExport::PutOnClipboard(const std::u16string& plain, const std::u16string& html, const std::u16string& rtf) {
  QClipboard* clipboard = nullptr;
  for (int attempt = 0; attempt < 4 && clipboard == nullptr; ++attempt) {
    if (QGuiApplication::instance() != nullptr) clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr && attempt < 3) QThread::msleep(static_cast<unsigned long>(kClipboardWaitsMs[attempt]));
  }
  if (clipboard == nullptr) {
    M.ShowErrorMessage("Cannot access the clipboard!");
    return false;
  }
  auto data = std::make_unique<QMimeData>();
  QString text = QString::fromStdU16String(plain);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  data->setText(text);
  if (!html.empty()) data->setHtml(QString::fromStdU16String(html));
  if (!rtf.empty()) {
    // The RTF escapes every character of the text; only the font name may be beyond ASCII.
    const QByteArray bytes = QString::fromStdU16String(rtf).toLocal8Bit();
    data->setData(QStringLiteral("text/rtf"), bytes);
    data->setData(QStringLiteral("application/rtf"), bytes);
  }
  // The clipboard takes ownership of the data, hence the release.
  clipboard->setMimeData(data.release(), QClipboard::Clipboard);
  return true;
}

bool TQXMemoExport::CopyHTMLToClipboard() {
  OutputHTML(true);
  const std::u16string text = M.Html->GetText();
  // The markup serves as the plain text too, so that a plain editor receives the HTML source.
  // CopyRTFToClipboard offers the selected text itself there.
  return PutOnClipboard(text, text, {});
}

bool TQXMemoExport::CopyHTMLToClipboardBW() {
  OutputHTMLBW(true);
  const std::u16string text = M.Html->GetText();
  return PutOnClipboard(text, text, {});
}

bool TQXMemoExport::CopyRTFToClipboard() {
  InitPrinting();
  OutputRTF(true);
  const std::u16string selection =
      M.FColumnMode ? M.GetColumnSelText() : std::u16string(M.StreamSelectionText().View());
  return PutOnClipboard(selection, {}, M.Html->GetText());
}

std::u16string TQXMemoExport::GetAsHtml() {
  OutputHTML(false);
  // "<br>" ends the lines of text only: the page's own lines stay as they are.
  std::u16string out;
  const int count = M.Html->Count();
  // The lines of the page head and the opening pre line. At the end three lines close the page.
  // With a head of 10 lines and 20 in all, the lines at index 11 to 16 are text and get a break.
  const int headLines = static_cast<int>(HtmlPageHead(false, {}, {}, 0, 0).size()) + 1;
  for (int i = 0; i < count; ++i) {
    out += M.Html->Get(i);
    if (i >= headLines && i < count - 3) out += u"<br>";
  }
  return out;
}

void TQXMemoExport::SetListAsHtml(TElWideStrings& list) {
  OutputHTML(false);
  list.Assign(*M.Html);
  M.Html->Clear();
}

void TQXMemoExport::SetListAsHtmlBW(TElWideStrings& list) {
  OutputHTMLBW(false);
  list.Assign(*M.Html);
}

// Gives one line by itself. With syntax it goes through the painter as in ExportRows, and Style is
// left as the state after the line. Otherwise it is the escaped plain text, and a line number out
// of range gives an empty string. The result is also left as the one entry of the Html list.
std::u16string TQXMemoExport::GetHTMLLine(int LineNo, TStyle& Style, TDrawMode DM, const platform::TRect& PR,
                                          bool bSyntax) {
  M.Html->Clear();
  std::u16string result;
  if (bSyntax && (DM == TDrawMode::dmHTML || DM == TDrawMode::dmRTF)) {
    // Clears the sink pointer at the end of this block, before result is used; the sink itself
    // lives just as long.
    TScope scope(*this);
    if (DM == TDrawMode::dmRTF) {
      InitPrinting();
      FRtf = {};
      FRtf.HtmlStyle = M.Syntax().Slots().HtmlStyle ? M.Syntax().Slots().HtmlStyle.get() : nullptr;
      FRtf.Html = M.IsHtml();
      FRtf.Print = &FPrintStyles;
    } else {
      FHtmlColors = {};
      FHtmlColors.HtmlStyle = M.Syntax().Slots().HtmlStyle ? M.Syntax().Slots().HtmlStyle.get() : nullptr;
      FHtmlColors.Html = M.IsHtml();
      FHtmlColors.FontColor = M.FMemoFonts.Font().Color();
      FHtmlColors.UrlColor = M.FUrlColor;
      FHtmlColors.UrlStyle = M.FUrlFontStyle;
    }
    TExportStringSink sink;
    BeginLine(sink);
    // Must precede PaintLine: WriteHtmlSegment takes the background from here.
    FPaint.BkColor = M.FBkColor;
    PaintLine(LineNo, Style, DM, PR);
    EndLine();
    result = sink.Result();
  } else if (LineNo >= 0 && LineNo < M.FLines->Count()) {
    int rows = 1;
    bool changed = false;
    std::u16string line = ExpandTabs(M.FLines->GetUnwrappedLine(LineNo, rows), std::max(1, M.FTabSize), changed);
    // HTML runs ordinary spaces together, so the indentation is kept as no-break spaces. Tabs are
    // expanded first, so that they count as indentation too.
    ReplaceLeadingChar(line, u' ', u'\u00A0');
    result = HtmlEscaped(line);
  }
  M.Html->Add(result);
  return result;
}

// Needs Prepare to have run, as it reads FSelection and FMime.
std::unique_ptr<TExportFileSink> TQXMemoExport::OpenFile(TKind kind, const std::string& path) const {
  // RTF is 7-bit text: every character of the document is an escape.
  if (kind == TKind::Rtf) return std::make_unique<TExportFileSink>(path, 65001, false);
  const int codePage = static_cast<int>(M.FLines->CodePage());
  auto sink = std::make_unique<TExportFileSink>(path, codePage, M.FLines->UseBOM(), true);
  // XML reads UTF-8 and UTF-16 by itself; any other page must be declared.
  if (kind == TKind::HtmlBW && !FSelection && TextFormOfCodePage(codePage) == TTextForm::CodePage && !FMime.empty())
    sink->Line(u"<?xml version=\"1.0\" encoding=\"" + HtmlEscaped(FMime, true) + u"\"?>");
  return sink;
}

bool TQXMemoExport::SaveTo(TKind kind, const std::string& path, bool bSelection) {
  Prepare(kind, bSelection);
  const std::unique_ptr<TExportFileSink> sink = OpenFile(kind, path);
  if (!SaveStopping([&] { Build(kind, *sink); })) return false;
  // Reached only when the build ran to its end. After a stop or an exception the sink is destroyed
  // without it.
  sink->Commit();
  return true;
}

bool TQXMemoExport::SaveToHTML(const std::string& path, bool bSelection) { return SaveTo(TKind::Html, path, bSelection); }

bool TQXMemoExport::SaveToHtmlBW(const std::string& path, bool bSelection) {
  return SaveTo(TKind::HtmlBW, path, bSelection);
}

bool TQXMemoExport::SaveToRTF(const std::string& path, bool bSelection) { return SaveTo(TKind::Rtf, path, bSelection); }

// ---- Export on a thread of its own ---------------------------------------------------------

bool TQXMemoExport::CanExportInBackground() const {
  // JobStateAfterRow scans with the main syntax only, so HTML pages with several syntaxes stay
  // with the window's own export.
  return !M.Closing() && M.FLines && !M.BinaryMode() && !(M.IsHtml() && M.HtmlMultiSyntax());
}

TQXMemoExportJob& TQXMemoExport::StartJob(TKind kind, const std::string& path, bool bSelection) {
  // One job at a time: an earlier one is aborted and waited for. The reference returned is good
  // until the next StartJob or EndJob, or until this object goes.
  EndJob();
  FJob = std::make_unique<TQXMemoExportJob>(M, kind, path, bSelection);
  FJob->Start();
  return *FJob;
}

void TQXMemoExport::EndJob() {
  if (!FJob) return;
  // The order matters: the abort keeps the wait short, and the job may be destroyed only once its
  // thread has ended.
  FJob->Abort();
  FJob->Wait();
  FJob.reset();
}

void TQXMemoExport::ReadJobRows(int row) {
  TJobRows& r = FJobRows;
  // JobStoredState takes this lock again inside the loop, so it must be one that the same thread
  // can hold twice.
  const std::lock_guard lock(M.FLines->Lock());
  const int count = M.FLines->Count();
  r.From = row;
  r.Count = row < 0 ? 0 : std::clamp(count - row, 0, kJobRowsRead);
  r.Stored.resize(static_cast<std::size_t>(r.Count));
  r.Valid.resize(static_cast<std::size_t>(r.Count));
  r.NextWrapped.resize(static_cast<std::size_t>(r.Count));
  r.Ends.resize(static_cast<std::size_t>(r.Count));
  r.Text.clear();
  for (int k = 0; k < r.Count; ++k) {
    const auto at = static_cast<std::size_t>(k);
    bool valid = false;
    r.Stored[at] = JobStoredState(row + k, valid);
    r.Valid[at] = valid ? 1 : 0;
    r.NextWrapped[at] = M.FLines->IsLineWrappedFromThread(row + k + 1) ? 1 : 0;
    // Text is kept only for rows whose state must still be scanned. The texts lie end to end, and
    // Ends holds where each one stops: a row with a valid state, then rows of 3 and 4 units, give
    // 0, 3 and 7, so the last one is units 3 to 6.
    if (!valid) r.Text += M.FLines->GetLineStringFromThread(row + k);
    r.Ends[at] = r.Text.size();
  }
}

bool TQXMemoExport::JobRowWrapped(int row) {
  // Whether a row continues a line is noted with the row above it. With rows 0 to 255 read, row
  // 256 is answered without another read. Past the end of the store the answer is false, which
  // ends the loop in RowsToNextLine.
  const int above = row - 1;
  if (above < FJobRows.From || above >= FJobRows.From + FJobRows.Count) ReadJobRows(above);
  return above >= FJobRows.From && above < FJobRows.From + FJobRows.Count &&
         FJobRows.NextWrapped[static_cast<std::size_t>(above - FJobRows.From)] != 0;
}

// The lexer state after a row, given the state before it. FFixedStates counts the results that do
// not depend on start, so they hold even when the caller's start was not the true one.
TStyle TQXMemoExport::JobStateAfterRow(int row, const TStyle& start) {
  if (!M.Syntax().HasSyntax()) {
    ++FFixedStates;
    return StartOfDocumentStyle();
  }
  if (row < FJobRows.From || row >= FJobRows.From + FJobRows.Count) ReadJobRows(row);
  // Still outside after a fresh read: the store has no such row, and the state passes through
  // unchanged.
  if (row < FJobRows.From || row >= FJobRows.From + FJobRows.Count) return start;
  const auto at = static_cast<std::size_t>(row - FJobRows.From);
  if (FJobRows.Valid[at] != 0) {
    ++FFixedStates;
    return FJobRows.Stored[at];
  }
  // Not stored yet: scanned here, as the window's cache would, but not stored (the window and
  // its worker store the states).
  TLineScanRow scanRow;
  scanRow.LineNo = row;
  const std::size_t begin = at == 0 ? 0 : FJobRows.Ends[at - 1];
  scanRow.Text = std::u16string_view(FJobRows.Text).substr(begin, FJobRows.Ends[at] - begin);
  scanRow.NextIsWrapContinuation = (M.WordWrap() || M.ForceWrap()) && FJobRows.NextWrapped[at] != 0;
  const TLineScanOptions options = M.LineScanOptions();
  // Made on first use and kept for the rows that follow.
  if (!FJobScanner) FJobScanner = std::make_unique<TLineScanner>(M.Syntax(), TSyntaxSide::Main);
  TStyle result = row == 0 ? StartOfDocumentStyle() : start;
  if (!FJobScanner->Scan(scanRow, 0, -1, result, options)) return start;
  if (row == 0) ++FFixedStates;  // the first row starts from the document's start, not `start`
  return result;
}

std::uint64_t TQXMemoExport::StoreStamp() const noexcept { return M.FStoreChanges; }

TStyle TQXMemoExport::JobStoredState(int row, bool& valid) const {
  // The state stored with the row, or with the nearest enabled row above it (as the store's
  // own reader finds it), through the readers of another thread.
  const std::lock_guard lock(M.FLines->Lock());
  while (row > 0 && !M.FLines->GetLineAttributeFromThread(row).Enabled) --row;
  const TStyle stored = M.FLines->GetStoredLineStyle(row);
  valid = stored.CachedValid();
  return stored;
}

// Both values are copied out while the lock is held, because the attributes are a reference into
// the store that the window may change afterwards.
int TQXMemoExport::JobDiffKind(int row, bool& enabled) const {
  const std::lock_guard lock(M.FLines->Lock());
  const TAttribute& attributes = M.FLines->GetLineAttributeFromThread(row);
  enabled = attributes.Enabled;
  return attributes.TextDiffKind;
}

// ---- The control's entry points ------------------------------------------------------------

TQXMemoExport& TQXCustomMemo::Export() {
  // Made on the first use, so an editor that exports nothing does not carry the builders' state.
  if (!FExport) FExport = std::make_unique<TQXMemoExport>(*this);
  return *FExport;
}

// Hands a segment to the exporter, which adds it to its open line, or drops it when no line is
// open.
void TQXCustomMemo::DrawHTMLSegment(std::u16string_view Text, const TStyle& State, bool bDiffLine, int /*Line*/) {
  Export().WriteHtmlSegment(Text, State, bDiffLine);
}

void TQXCustomMemo::DrawRTFSegment(std::u16string_view Text, const TStyle& State, int /*Line*/) {
  Export().WriteRtfSegment(Text, State);
}

void TQXCustomMemo::InitPrinting() { Export().InitPrinting(); }

}  // namespace wexo
