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
#include "memo/export/QXMemoExportSink.h"
#include "memo/export/QXMemoExportText.h"
#include "memo/lexer/QXMemoSyntax.h"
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
constexpr int kClipboardWaitsMs[] = {100, 200, 300};

/** Rows between two progress reports: a few milliseconds of work, so that the window's events
 *  wait no longer than that. */
constexpr int kProgressRows = 256;

/** Thrown through the builders when the progress report asks to stop. */
struct TExportStopped {};

/** The plain start state of the HTML and RTF builders. */
TStyle PlainStartState() {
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

/** What every builder does around its work: the busy pointer, and the editor's background
 *  colour (the export modes replace it line by line) put back afterwards. */
class TQXMemoExport::TScope {
public:
  explicit TScope(TQXMemoExport& e) : E(e), FBkColor(e.M.FBkColor) {
    if (QGuiApplication::instance() != nullptr && QThread::currentThread() == QGuiApplication::instance()->thread()) {
      QGuiApplication::setOverrideCursor(Qt::WaitCursor);
      FCursor = true;
    }
  }
  ~TScope() {
    E.M.FBkColor = FBkColor;
    E.FSink = nullptr;
    E.FLineOpen = false;
    E.FLine.clear();
    E.FCutToSelection = false;
    E.FStylesInForce = nullptr;
    if (FCursor) QGuiApplication::restoreOverrideCursor();
  }
  TScope(const TScope&) = delete;
  TScope& operator=(const TScope&) = delete;

private:
  TQXMemoExport& E;
  TColor FBkColor;
  bool FCursor = false;
};

/** Puts the editor's selection back after the builders went through the carets' selections. */
class TQXMemoExport::TSelectionKeeper {
public:
  explicit TSelectionKeeper(TQXCustomMemo& memo) : M(memo), FSel{memo.FSelStartX, memo.FSelStartY, memo.FSelEndX, memo.FSelEndY} {}
  ~TSelectionKeeper() { std::tie(M.FSelStartX, M.FSelStartY, M.FSelEndX, M.FSelEndY) = std::tie(FSel[0], FSel[1], FSel[2], FSel[3]); }
  TSelectionKeeper(const TSelectionKeeper&) = delete;
  TSelectionKeeper& operator=(const TSelectionKeeper&) = delete;

private:
  TQXCustomMemo& M;
  std::array<int, 4> FSel;
};

TQXMemoExport::TQXMemoExport(TQXCustomMemo& memo) : M(memo), FScratch(1, 1, QImage::Format_RGB32) {}

TQXMemoExport::~TQXMemoExport() = default;

void TQXMemoExport::ClearRTFTableRanges() noexcept { FRanges = TRTFTableRanges{-1, -1, -1, -1, -1, -1, -1}; }

void TQXMemoExport::InitPrinting() {
  InitPrintStyles(FPrintStyles, M.Syntax().HasSyntax() ? M.Syntax().Main() : nullptr);
  FCursor = {};
}

int TQXMemoExport::PrintLineWindow(int line, int from, int count, std::u16string& out) {
  out.clear();
  TQXMemoStrings& lines = *M.FLines;
  const int rows = lines.Count();
  if (line < 0 || line >= rows) return 0;
  if (FCursor.Line != line || FCursor.Row < line || FCursor.Row >= rows || from < FCursor.RowStart) {
    FCursor = {};
    FCursor.Line = line;
    FCursor.Row = line;
  }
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
  return static_cast<int>(std::min<std::int64_t>(FCursor.Length, INT_MAX / 2));
}

std::u16string TQXMemoExport::MimeCharset() const {
  return CharsetMap::CodePageToMimeCharset(static_cast<int>(M.FLines->CodePage()));
}

std::u16string TQXMemoExport::TitleName() const {
  const std::string& path = M.FFilePath;
  const std::size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return QString::fromStdString(name).toStdU16String();
}

void TQXMemoExport::SelectionRows(bool bSelection, int& first, int& last) const {
  const int count = M.FLines->Count();
  first = 0;
  last = count - 1;
  if (!bSelection) return;
  int sx = M.FSelStartX, sy = M.FSelStartY, ex = M.FSelEndX, ey = M.FSelEndY;
  OrderSelectionPoints(sx, sy, ex, ey, false);
  first = std::clamp(sy, 0, std::max(0, count - 1));
  last = std::clamp(ey, 0, count - 1);
  // A selection that starts on a continuation row exports its line from the line's first row.
  while (first > 0 && M.FLines->IsLineWrapped(first)) --first;
}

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
      return std::tie(a[1], a[0]) < std::tie(b[1], b[0]);
    });
  }
  if (ranges.empty()) ranges.push_back({M.FSelStartX, M.FSelStartY, M.FSelEndX, M.FSelEndY});
  return ranges;
}

void TQXMemoExport::ReportProgress(int done, int total) {
  if (OnProgress && !OnProgress(done, total) && FStoppable) throw TExportStopped{};
}

template <class Build>
bool TQXMemoExport::SaveStopping(const Build& build) {
  FStoppable = true;
  try {
    build();
  } catch (const TExportStopped&) {
    FStoppable = false;
    return false;  // the sink's file is abandoned, its temporary removed
  } catch (...) {
    FStoppable = false;
    throw;
  }
  FStoppable = false;
  return true;
}

void TQXMemoExport::BeginLine(TExportSink& sink) {
  FSink = &sink;
  FLine.clear();
  FLineOpen = true;
}

void TQXMemoExport::FlushLongLine() {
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

void TQXMemoExport::ExportLines(TDrawMode mode, bool bSelection, TExportSink& sink, TStyle state) {
  const std::vector<TExportRange> ranges = ExportRanges(bSelection);
  TSelectionKeeper keeper(M);
  const int total = M.FLines->Count();
  platform::qt::TCanvas canvas(&FScratch);
  const platform::TRect rect{0, 0, 1, 1};
  int sinceReport = 0;
  for (std::size_t k = 0; k < ranges.size(); ++k) {
    // Each caret's selection is cut by the painter as the selection it is.
    std::tie(M.FSelStartX, M.FSelStartY, M.FSelEndX, M.FSelEndY) = std::tie(ranges[k][0], ranges[k][1], ranges[k][2], ranges[k][3]);
    int first = 0, last = -1;
    SelectionRows(bSelection, first, last);
    if (bSelection) state = M.GetUpStyle(first - 1, false);
    FCutToSelection = bSelection && M.CanCopy();
    for (int row = first; row <= last && row < M.FLines->Count() && !M.Closing();) {
      BeginLine(sink);
      if (mode == TDrawMode::dmRTF) FLine.append(u"{\\pard ");
      M.DrawTextLine(canvas, row, state, mode, rect, false, false);
      if (mode == TDrawMode::dmRTF) FLine.append(u"\\par}");
      EndLine();
      // Most lines are one row: the next row's wrap bit says so without the store's line lookup.
      row += M.FLines->IsLineWrapped(row + 1) ? std::max(1, M.FLines->GetWrappedLineCount(row)) : 1;
      if (++sinceReport >= kProgressRows) {
        sinceReport = 0;
        ReportProgress(row, total);
      }
    }
  }
  FCutToSelection = false;
}

void TQXMemoExport::OutputHTML(bool bSelection, TExportSink& sink) {
  if (M.Closing() || !M.FLines) return;
  TScope scope(*this);
  const TQXMemoSyntax& syntax = M.Syntax();
  FHtmlColors = {};
  FHtmlColors.HtmlStyle = syntax.Slots().HtmlStyle ? syntax.Slots().HtmlStyle.get() : nullptr;
  FHtmlColors.Html = M.IsHtml();
  FHtmlColors.FontColor = M.FMemoFonts.Font().Color();
  FHtmlColors.FontStyle = 0;
  FHtmlColors.UrlColor = M.FUrlColor;
  FHtmlColors.UrlStyle = M.FUrlFontStyle;
  for (const std::u16string& line : HtmlPageHead(bSelection, MimeCharset(), TitleName(), M.FBkColor, M.FUrlColor))
    sink.Line(line);
  sink.Line(kHtmlPreLine);
  TStyle start = PlainStartState();
  if (bSelection) {
    int first = 0, last = 0;
    SelectionRows(true, first, last);
    start = M.GetUpStyle(first - 1, false);
  }
  ExportLines(TDrawMode::dmHTML, bSelection, sink, start);
  sink.Line(u"</pre>");
  if (!bSelection) {
    sink.Line(u"</body>");
    sink.Line(u"</html>");
  }
}

void TQXMemoExport::OutputHTMLBW(bool bSelection, TExportSink& sink) {
  if (M.Closing() || !M.FLines) return;
  TScope scope(*this);
  if (!bSelection)
    for (const std::u16string& line : XhtmlPageHead(MimeCharset(), TitleName())) sink.Line(line);
  sink.Line(XhtmlPreLine(M.FFont.family().toStdU16String(), std::max(1, M.FFont.pointSize())));
  const std::vector<TExportRange> ranges = ExportRanges(bSelection);
  TSelectionKeeper keeper(M);
  std::u16string escaped;
  int sinceReport = 0;
  for (const TExportRange& range : ranges) {
    std::tie(M.FSelStartX, M.FSelStartY, M.FSelEndX, M.FSelEndY) = std::tie(range[0], range[1], range[2], range[3]);
    int first = 0, last = -1;
    SelectionRows(bSelection, first, last);
    for (int row = first; row <= last && row < M.FLines->Count();) {
      int rows = 1;
      const std::u16string line = M.FLines->GetUnwrappedLine(row, rows);
      escaped.clear();
      AppendHtmlEscaped(escaped, line);
      sink.Line(escaped);
      row += std::max(1, rows);
      if (++sinceReport >= kProgressRows) {
        sinceReport = 0;
        ReportProgress(row, M.FLines->Count());
      }
    }
  }
  sink.Line(u"</pre>");
  if (!bSelection) {
    sink.Line(u"</body>");
    sink.Line(u"</html>");
  }
}

void TQXMemoExport::OutputRTF(bool bSelection, TExportSink& sink) {
  if (M.Closing() || !M.FLines) return;
  TScope scope(*this);
  ClearRTFTableRanges();
  InitPrinting();
  TQXMemoSyntax& syntax = M.Syntax();
  const TQXCustomMemoStyles* main = syntax.HasSyntax() ? syntax.Main() : nullptr;
  const TRtfColorTable table = BuildRtfColorTable(FPrintStyles, &syntax.Slots(), main, M.IsHtml(),
                                                  M.IsHtml() && M.HtmlMultiSyntax(), M.FAllowURLClick);
  FRanges = table.Ranges;
  FRtf = {};
  FRtf.HtmlStyle = syntax.Slots().HtmlStyle ? syntax.Slots().HtmlStyle.get() : nullptr;
  FRtf.Html = M.IsHtml();
  FRtf.Print = &FPrintStyles;
  sink.Line(RtfHeaderLine(M.FFont.family().toStdU16String()));
  sink.Line(u"{\\colortbl;");
  for (const std::u16string& line : table.Lines) sink.Line(line);
  sink.Line(u"}");
  int first = 0, last = 0;
  SelectionRows(bSelection, first, last);
  TStyle start = bSelection ? M.GetUpStyle(first - 1, false) : M.GetUpStyle(-1, false);
  ExportLines(TDrawMode::dmRTF, bSelection, sink, start);
  sink.Line(u"}");
}

void TQXMemoExport::OutputHTML(bool bSelection) {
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
  if (!FLineOpen || M.Closing()) return;
  FHtmlColors.Styles = FStylesInForce;
  FHtmlColors.Background = M.FBkColor;
  AppendHtmlSegment(FLine, text, state, bDiffLine, FHtmlColors);
  FlushLongLine();
}

void TQXMemoExport::WriteRtfSegment(std::u16string_view text, const TStyle& state) {
  if (!FLineOpen) return;
  FRtf.Styles = FStylesInForce;
  FRtf.GroupBase = RtfGroupBase(&M.Syntax().Slots(), FRanges, FStylesInForce);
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
  clipboard->setMimeData(data.release(), QClipboard::Clipboard);
  return true;
}

bool TQXMemoExport::CopyHTMLToClipboard() {
  OutputHTML(true);
  const std::u16string text = M.Html->GetText();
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

std::u16string TQXMemoExport::GetHTMLLine(int LineNo, TStyle& Style, TDrawMode DM, const platform::TRect& PR,
                                          bool bSyntax) {
  M.Html->Clear();
  std::u16string result;
  if (bSyntax && (DM == TDrawMode::dmHTML || DM == TDrawMode::dmRTF)) {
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
    platform::qt::TCanvas canvas(&FScratch);
    M.DrawTextLine(canvas, LineNo, Style, DM, PR, false, false);
    EndLine();
    result = sink.Result();
  } else if (LineNo >= 0 && LineNo < M.FLines->Count()) {
    int rows = 1;
    bool changed = false;
    std::u16string line = ExpandTabs(M.FLines->GetUnwrappedLine(LineNo, rows), std::max(1, M.FTabSize), changed);
    ReplaceLeadingChar(line, u' ', u'\u00A0');
    result = HtmlEscaped(line);
  }
  M.Html->Add(result);
  return result;
}

bool TQXMemoExport::SaveToHTML(const std::string& path, bool bSelection) {
  TExportFileSink sink(path, static_cast<int>(M.FLines->CodePage()), M.FLines->UseBOM(), true);
  if (!SaveStopping([&] { OutputHTML(bSelection, sink); })) return false;
  sink.Commit();
  return true;
}

bool TQXMemoExport::SaveToHtmlBW(const std::string& path, bool bSelection) {
  const int codePage = static_cast<int>(M.FLines->CodePage());
  TExportFileSink sink(path, codePage, M.FLines->UseBOM(), true);
  // XML reads UTF-8 and UTF-16 by itself; any other page must be declared.
  if (!bSelection && TextFormOfCodePage(codePage) == TTextForm::CodePage && !MimeCharset().empty())
    sink.Line(u"<?xml version=\"1.0\" encoding=\"" + HtmlEscaped(MimeCharset(), true) + u"\"?>");
  if (!SaveStopping([&] { OutputHTMLBW(bSelection, sink); })) return false;
  sink.Commit();
  return true;
}

bool TQXMemoExport::SaveToRTF(const std::string& path, bool bSelection) {
  // RTF is 7-bit text: every character of the document is an escape.
  TExportFileSink sink(path, 65001, false);
  if (!SaveStopping([&] { OutputRTF(bSelection, sink); })) return false;
  sink.Commit();
  return true;
}

// ---- The control's entry points ------------------------------------------------------------

TQXMemoExport& TQXCustomMemo::Export() {
  if (!FExport) FExport = std::make_unique<TQXMemoExport>(*this);
  return *FExport;
}

void TQXCustomMemo::DrawHTMLSegment(std::u16string_view Text, const TStyle& State, bool bDiffLine, int /*Line*/) {
  Export().WriteHtmlSegment(Text, State, bDiffLine);
}

void TQXCustomMemo::DrawRTFSegment(std::u16string_view Text, const TStyle& State, int /*Line*/) {
  Export().WriteRtfSegment(Text, State);
}

void TQXCustomMemo::InitPrinting() { Export().InitPrinting(); }

}  // namespace wexo
