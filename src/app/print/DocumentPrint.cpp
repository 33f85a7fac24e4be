/** @file DocumentPrint.cpp
 *  Page layout and drawing of printed documents. */
#include "app/print/DocumentPrint.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "memo/control/QXCustomMemo.h"
#include "memo/hexview/QXHexView.h"
#include "platform/qt/Canvas.h"
#include "text/linestore/QXMemoStrings.h"

namespace wexo::app {

namespace {

using platform::qt::TCanvas;
using platform::qt::TFont;

constexpr int kProgressEvery = 4096;
constexpr int kMinFontSize = 1;
constexpr int kMaxFontSize = 500;

// The search goes on behind the inserted value, so a value that contains the macro itself cannot
// cause an endless loop.
void ReplaceAll(std::u16string& text, std::u16string_view macro, const std::u16string& value) {
  for (std::size_t at = text.find(macro); at != std::u16string::npos; at = text.find(macro, at + value.size()))
    text.replace(at, macro.size(), value);
}

std::u16string Number(int n) { return QString::number(n).toStdU16String(); }

// Counts decimal digits: 0 gives 1, 999 gives 3 and 1000 gives 4. A negative number is treated as
// 0.
int Digits(int n) {
  int d = 1;
  for (n = std::max(0, n); n >= 10; n /= 10) ++d;
  return d;
}

// Rounds to the nearest pixel: 20 mm at 600 dpi is 472.4, so 472. A negative margin counts as 0.
int MmToPixels(int mm, int dpi) { return static_cast<int>(std::lround(std::max(0, mm) * dpi / 25.4)); }

}  // namespace

std::u16string ExpandPrintMacros(std::u16string text, const std::string& filePath, int page, int total,
                                 const QDateTime& now) {
  // Most of the work below is string building, so text without any macro leaves early.
  if (text.find(u"$(") == std::u16string::npos) return text;
  const QString path = QString::fromStdString(filePath);
  // "/tmp/notes.txt" gives the name "notes.txt" and the directory "/tmp". A path without a slash
  // is all name and has an empty directory.
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  const QString name = slash < 0 ? path : path.mid(slash + 1);
  const QString dir = slash < 0 ? QString() : path.left(slash);
  const QLocale locale;
  ReplaceAll(text, u"$(FilePath)", path.toStdU16String());
  ReplaceAll(text, u"$(FileName)", name.toStdU16String());
  ReplaceAll(text, u"$(FileDir)", dir.toStdU16String());
  ReplaceAll(text, u"$(PageNumber)", Number(page));
  ReplaceAll(text, u"$(TotalPage)", Number(total));
  ReplaceAll(text, u"$(CurrDate)", locale.toString(now.date(), QLocale::ShortFormat).toStdU16String());
  ReplaceAll(text, u"$(CurrTime)", locale.toString(now.time(), QLocale::LongFormat).toStdU16String());
  return text;
}

// The 1 by 1 image never reaches the paper. It is the device that fonts are measured on, and
// Layout gives it the resolution of the printer.
TDocumentPrint::TDocumentPrint(TQXCustomMemo& memo, TPrintingSettings settings, TPrintRequest request)
    : M(memo), FSettings(std::move(settings)), FRequest(request), FMeasure(1, 1, QImage::Format_RGB32) {}

void TDocumentPrint::ChoosePageFont(int dpi) {
  const QFont& source = FHex ? M.Font() : M.PrintFont();
  // Qt reports a point size of -1 for a font set in pixels; 10 points stand in then.
  const int points = source.pointSize() > 0 ? source.pointSize() : 10;
  FFont = TFont(source.family().toStdU16String(), points);
  FFont.SetPixelsPerInch(dpi);
  FFont.SetColor(platform::qt::clBlack);
}

// Finds the largest size whose measured width fits. The first guess is proportional: size 10 with
// width 500 and 800 available gives 16. Widths do not scale exactly with the size, so the two
// loops below then correct the guess step by step.
int TDocumentPrint::FitFontSize(int available, const std::function<int(const QFont&)>& measure) {
  const auto width = [&](int size) {
    TFont f = FFont;
    f.SetSize(size);
    return measure(f.ToQFont());
  };
  int size = std::max(kMinFontSize, FFont.Size());
  const int w = width(size);
  if (w > 0) size = std::clamp(static_cast<int>(static_cast<long long>(size) * available / w), kMinFontSize, kMaxFontSize);
  // Bounded both ways: a sample wider than the page even at the smallest size stops there.
  while (size < kMaxFontSize && width(size + 1) <= available) ++size;
  while (size > kMinFontSize && width(size) > available) --size;
  return size;
}

// Takes the full paper and not the printer's own printable area, because the margins of the
// settings are counted from the paper's edge.
bool TDocumentPrint::Layout(const QPrinter& printer, const std::function<bool(int row)>& progress) {
  const int dpi = printer.resolution();
  return Layout(printer.pageLayout().fullRectPixels(dpi).size(), dpi, progress);
}

// The strip right of the indent where a row's text goes, at height 0. Layout wraps and DrawPage
// draws with this same width, which keeps the page breaks true.
QRect TDocumentPrint::LineRect() const {
  return QRect(QPoint(FPrintRect.left() + FIndent, 0), QPoint(FPrintRect.right(), FRowHeight - 1));
}

// A quick and cautious test that spares Layout the trial drawing. It counts each character as the
// widest glyph times the tab size: 100 characters at 20 pixels with tab size 4 count as 8000
// pixels. A false answer only means that the line is drawn to find out. The row must be the first
// of its line.
bool TDocumentPrint::FitsOneRow(int row) const {
  int length = 0;
  const TQXMemoStrings& lines = M.Lines();
  const int rows = lines.Count();
  for (int r = row; r < rows && (r == row || lines.IsLineWrapped(r)); ++r) length += lines.GetLineLength(r);
  const QFontMetrics metrics(FFont.ToQFont(), &FMeasure);
  const long long widest = static_cast<long long>(std::max(metrics.maxWidth(), 1)) * std::max(1, M.TabSize());
  return static_cast<long long>(length) * widest <= LineRect().width();
}

// Draws one printed row and moves off to where the next one of the same line starts. Layout and
// DrawPage both come through here, so they break lines at the same places.
void TDocumentPrint::PrintRow(TCanvas& canvas, int row, int y, int& off, TStyle& state, QPoint& pt, bool bCalculate) {
  const QRect lineRect = LineRect();
  const platform::TRect rect{lineRect.left(), y, lineRect.right() + 1, y + FRowHeight};
  const TQXCustomMemoStyles* styles = nullptr;
  if (FRequest.Syntax) M.PrintLine(canvas, row, rect, off, state, pt, FRequest.WordWrap, styles, bCalculate);
  else M.PrintLineBW(canvas, row, rect, off, state, pt, FRequest.WordWrap, bCalculate);
}

bool TDocumentPrint::Layout(const QSize& paper, int dpi, const std::function<bool(int row)>& progress) {
  // The old result goes first, so a layout that is cancelled leaves no pages behind.
  FPages.clear();
  FPageCount = 0;
  FTotalPages = 0;
  FFirstPageNumber = 1;
  FHex = M.HexView();
  FPaper = paper;
  FDpi = std::max(1, dpi);
  // Dots per metre from dots per inch: 600 dpi gives 23622. This must precede the choice of font,
  // whose size is found by measuring on this image.
  FMeasure.setDotsPerMeterX(static_cast<int>(std::lround(FDpi / 0.0254)));
  FMeasure.setDotsPerMeterY(static_cast<int>(std::lround(FDpi / 0.0254)));
  M.InitPrinting();
  FPrintRect = QRect(QPoint(MmToPixels(FSettings.MarginLeft, FDpi), MmToPixels(FSettings.MarginTop, FDpi)),
                     QPoint(paper.width() - 1 - MmToPixels(FSettings.MarginRight, FDpi),
                            paper.height() - 1 - MmToPixels(FSettings.MarginBottom, FDpi)));
  // Margins that leave no room are dropped, and the whole paper is used.
  if (FPrintRect.width() < 1 || FPrintRect.height() < 1) FPrintRect = QRect(QPoint(0, 0), paper);

  ChoosePageFont(FDpi);
  // Hex rows are printed on cells as wide as a "W": the font is fitted to hex row 0 in cells.
  const qsizetype hexCells = FHex ? static_cast<qsizetype>(M.HexViewer().GetTextFromLine(0).size()) : 0;
  const auto hexWidth = [&](const QFont& font) {
    return static_cast<int>(std::ceil(QFontMetricsF(font, &FMeasure).horizontalAdvance(QLatin1Char('W')) * hexCells));
  };
  if (FHex) {
    FFont.SetSize(FitFontSize(FPrintRect.width(), hexWidth));
  } else if (FRequest.AutoAdjustFontSize) {
    // The sample is as long as the right margin, at least 80, plus 7: a margin of 120 gives 127
    // characters and one of -1 gives 87.
    const QString sample(std::max(M.RightMargin(), 80) + 7, QLatin1Char('n'));
    FFont.SetSize(FitFontSize(FPrintRect.width(), [&](const QFont& font) {
      return QFontMetrics(font, &FMeasure).horizontalAdvance(sample);
    }));
  }
  TCanvas canvas(&FMeasure);
  canvas.Font().Assign(FFont);
  FRowHeight = std::max(1, canvas.TextHeight(u"Tg") + 4);
  // Header and footer take two rows each, text and a gap, and one more with a rule. With 50 rows
  // on the paper and both rules on, 44 remain for text.
  const int reserved = (FSettings.EnableHeader ? 2 + (FSettings.HeaderLine ? 1 : 0) : 0) +
                       (FSettings.EnableFooter ? 2 + (FSettings.FooterLine ? 1 : 0) : 0);
  // A page always holds at least one row, however large the font or small the paper.
  FRowsPerPage = std::max(1, FPrintRect.height() / FRowHeight - reserved);

  if (FHex) {
    // Hex rows: as many as the units fill, no line numbers, centred.
    const int n = std::max(1, M.HexViewer().BytesPerRow());
    // Rounds up, so a last row that is partly filled counts: 42 units at 16 per row make 3 rows.
    // The count is capped before the cast because rows are numbered with int.
    const std::int64_t hexRows = (M.HexViewer().UnitCount() + n - 1) / n;
    ChooseHexRows(static_cast<int>(std::min<std::int64_t>(hexRows, std::numeric_limits<int>::max() - 1)));
    FLineNumbers = false;
    FIndent = std::max(0, (FPrintRect.width() - hexWidth(FFont.ToQFont())) / 2);
    LayoutHexPages();
    return true;
  }

  // The rows printed.
  const TQXMemoStrings& lines = M.Lines();
  const int rows = lines.Count();
  ChooseRows(rows);
  FLineNumbers = FSettings.LineNumbers && !M.BinaryMode();
  FNumberDigits = Digits(FLastLine + 1);
  // Room for the digits and the ": " behind them, each taken as wide as a "W": a last line number
  // of 1200 reserves six.
  FIndent = FLineNumbers ? canvas.TextWidth(u"W") * (FNumberDigits + 2) : 0;

  // Page checkpoints.
  canvas.Font().Assign(FFont);
  std::vector<TPageStart> pages;
  // The first page exists before any row is seen, so an empty document still yields one page.
  pages.push_back({FFirstRow, 0, FFirstLine, M.GetUpStyle(FFirstRow - 1, false)});
  int used = 0;
  int line = FFirstLine;
  int sinceProgress = 0;
  for (int row = FFirstRow; row < FEndRow;) {
    // Asks at the first step and then once every 4096 steps. On a refusal the pages collected so
    // far are dropped with the local list.
    if (progress && sinceProgress-- == 0) {
      sinceProgress = kProgressEvery - 1;
      if (!progress(row)) return false;
    }
    if (!FRequest.WordWrap || FitsOneRow(row)) {
      if (used == FRowsPerPage) {
        // The state is left empty, as DrawPage fetches it again for a page that starts at the
        // beginning of a line.
        pages.push_back({row, 0, line, {}});
        used = 0;
      }
      ++used;
    } else {
      // A line of several printed rows is drawn off the page once, so that a page starting
      // inside it knows the offset and the lexer state there.
      int off = 0;
      TStyle state = M.GetUpStyle(row - 1, false);
      do {
        if (used == FRowsPerPage) {
          // Recorded before the row is drawn, so the offset and state are those that the new page
          // begins with.
          pages.push_back({row, off, line, state});
          used = 0;
        }
        ++used;
        const int before = off;
        QPoint pt(-1, -1);
        PrintRow(canvas, row, 0, off, state, pt, false);
        if (off <= before) break;  // no progress: the rest cannot be laid out
      } while (off > 0);
    }
    NextRow(row, line);
  }
  // Taken before the page range is cut, so $(TotalPage) gives the number of pages of the full
  // layout.
  FTotalPages = static_cast<int>(pages.size());
  if (FRequest.Range == TPrintRange::Pages) {
    const int from = std::max(1, FRequest.From);
    const int to = std::min(FTotalPages, FRequest.To);
    if (to < from) {
      pages.clear();
    } else {
      // The tail goes first, because erasing the front would shift the positions. For pages 3 to 5
      // of 10 this removes indexes 5 to 9 and then 0 and 1.
      pages.erase(pages.begin() + to, pages.end());
      pages.erase(pages.begin(), pages.begin() + (from - 1));
    }
    FFirstPageNumber = from;
  }
  FPages = std::move(pages);
  FPageCount = static_cast<int>(FPages.size());
  return true;
}

void TDocumentPrint::ChooseHexRows(int rows) {
  FSpans.clear();
  FSpans.push_back({0, rows, 0});
  if (FRequest.Range == TPrintRange::Selection) {
    const TQXHexView& hex = M.HexViewer();
    const std::int64_t n = std::max(1, hex.BytesPerRow());
    const std::int64_t a = std::min(hex.SelStartOffset(), hex.SelEndOffset());
    const std::int64_t b = std::max(hex.SelStartOffset(), hex.SelEndOffset());
    // The rows that hold selected units: a selection ending at a row's start leaves that row out.
    if (b > a) {
      // With 16 units per row, a selection from 20 to 48 gives rows 1 up to but not including 3:
      // unit 47 is the last one selected and lies in row 2.
      FSpans.front().Begin = static_cast<int>(std::clamp<std::int64_t>(a / n, 0, rows));
      FSpans.front().End = static_cast<int>(std::clamp<std::int64_t>((b - 1) / n + 1, 0, rows));
    }
  }
  FFirstRow = FSpans.front().Begin;
  FEndRow = FSpans.front().End;
  FFirstLine = FLastLine = 0;
}

// Hex rows all take one printed row, so pages need no checkpoints; counting is enough. 45 rows at
// 20 per page give 3 pages.
void TDocumentPrint::LayoutHexPages() {
  const long long printed = FEndRow - FFirstRow;
  // An empty document still gives one page with its header and footer.
  FTotalPages = static_cast<int>(std::max(1LL, (printed + FRowsPerPage - 1) / FRowsPerPage));
  FPageCount = FTotalPages;
  if (FRequest.Range == TPrintRange::Pages) {
    const int from = std::max(1, FRequest.From);
    const int to = std::min(FTotalPages, FRequest.To);
    FFirstPageNumber = from;
    FPageCount = std::max(0, to - from + 1);
  }
}

// Turns the request into sorted, separate spans of rows, each widened to whole lines so that no
// line is printed in part.
void TDocumentPrint::ChooseRows(int rows) {
  const TQXMemoStrings& lines = M.Lines();
  FSpans.clear();
  if (FRequest.Range == TPrintRange::Selection && rows > 0) {
    std::vector<std::array<int, 4>> selections;
    if (M.HasMultiCarets() && M.MultiCaretsSelect()) {
      for (const TMultiCursorPos& caret : M.MultiCursorList())
        if (caret.aSelectMode) selections.push_back({caret.aSelStartX, caret.aSelStartY, caret.aSelEndX, caret.aSelEndY});
    } else if (M.CanCopy()) {
      selections.push_back({M.SelStartX(), M.SelStartY(), M.SelEndX(), M.SelEndY()});
    }
    for (auto [sx, sy, ex, ey] : selections) {
      sy = std::clamp(sy, 0, rows - 1);
      ey = std::clamp(ey, 0, rows - 1);
      // A selection made backwards has its start behind its end, so the two are exchanged.
      if (sy > ey || (sy == ey && sx > ex)) {
        std::swap(sy, ey);
        std::swap(sx, ex);
      }
      if (sy == ey && sx == ex) continue;
      // A selection that ends at the start of a line does not print that line.
      if (ex == 0 && ey > sy && !lines.IsLineWrapped(ey)) --ey;
      while (sy > 0 && lines.IsLineWrapped(sy)) --sy;
      // From here on the end is exclusive, and the loop below takes it past the remaining wrapped
      // rows of the last line.
      ++ey;
      while (ey < rows && lines.IsLineWrapped(ey)) ++ey;
      FSpans.push_back({sy, ey, 0});
    }
    // Merging compares a span only with the one before it and therefore needs them in order.
    // Touching spans join too: 2 to 4 and 4 to 6 become 2 to 6.
    std::sort(FSpans.begin(), FSpans.end(), [](const TRowSpan& a, const TRowSpan& b) { return a.Begin < b.Begin; });
    // Selections that share lines print them once.
    std::vector<TRowSpan> merged;
    for (const TRowSpan& span : FSpans) {
      if (!merged.empty() && span.Begin <= merged.back().End) merged.back().End = std::max(merged.back().End, span.End);
      else merged.push_back(span);
    }
    FSpans = std::move(merged);
  }
  // Reached for the other ranges and also when nothing is selected: the whole document is printed
  // then.
  if (FSpans.empty()) FSpans.push_back({0, rows, 0});
  // The line numbers of the spans' first rows and of the last row printed.
  int line = 0;
  std::size_t k = 0;
  FLastLine = 0;
  for (int r = 0; r < FSpans.back().End; ++r) {
    if (r > 0 && !lines.IsLineWrapped(r)) ++line;
    while (k < FSpans.size() && FSpans[k].Begin == r) FSpans[k++].Line = line;
  }
  FLastLine = line;
  FFirstRow = FSpans.front().Begin;
  FEndRow = FSpans.back().End;
  FFirstLine = FSpans.front().Line;
}

void TDocumentPrint::NextRow(int& row, int& line) const {
  // At least one row forward, so the loops in Layout and DrawPage always come to an end.
  row += std::max(1, M.Lines().GetWrappedLineCount(row));
  ++line;
  // Past the end of a span: on to the next one.
  const auto next = std::upper_bound(FSpans.begin(), FSpans.end(), row, [](int r, const TRowSpan& span) { return r < span.End; });
  if (next == FSpans.end()) {
    row = std::max(row, FEndRow);
  } else if (row < next->Begin) {
    // With spans 2 to 4 and 8 to 10, leaving row 3 leads to row 8. The line number comes from the
    // span, since the increment above knows nothing of the lines skipped.
    row = next->Begin;
    line = next->Line;
  }
}

void TDocumentPrint::DrawHeaderFooter(TCanvas& canvas, int top, const std::u16string& left,
                                      const std::u16string& center, const std::u16string& right, int page) {
  const std::string path = M.FilePath();
  const auto expanded = [&](const std::u16string& t) { return ExpandPrintMacros(t, path, page, FTotalPages, FNow); };
  const std::u16string l = expanded(left), c = expanded(center), r = expanded(right);
  canvas.Font().SetColor(platform::qt::clBlack);
  canvas.Font().SetStyle(0);
  canvas.Brush().Style = platform::qt::TBrushStyle::bsClear;
  if (!l.empty()) canvas.TextOut(FPrintRect.left(), top, l);
  if (!c.empty()) canvas.TextOut(FPrintRect.left() + FPrintRect.width() / 2 - canvas.TextWidth(c) / 2, top, c);
  // QRect's right edge is inclusive, hence the 1 added before the width is taken off.
  if (!r.empty()) canvas.TextOut(FPrintRect.right() + 1 - canvas.TextWidth(r), top, r);
}

// The index counts from 0 within the chosen pages. A page relies only on the finished layout, not
// on other pages having been drawn before it.
void TDocumentPrint::DrawPage(QPainter& painter, int index) {
  if (index < 0 || index >= PageCount()) return;
  TCanvas canvas(painter);
  canvas.Font().Assign(FFont);
  const int page = PageNumber(index);
  const int H = FRowHeight;
  // The rule grows with the resolution: 4 pixels at 600 dpi, and never less than 1.
  const int ruleWidth = std::max(1, FDpi / 150);
  const auto rule = [&](int y) {
    canvas.Pen().Color = platform::qt::clBlack;
    canvas.Pen().Width = ruleWidth;
    canvas.MoveTo(FPrintRect.left(), y);
    canvas.LineTo(FPrintRect.right() + 1, y);
  };
  int y = FPrintRect.top();
  if (FSettings.EnableHeader) {
    DrawHeaderFooter(canvas, y, FSettings.HeaderLeft, FSettings.HeaderCenter, FSettings.HeaderRight, page);
    y += 2 * H;
    if (FSettings.HeaderLine) {
      rule(y - H / 2);
      y += H;
    }
  }
  if (FSettings.EnableFooter) {
    // The footer stands on the last full row of the print area. Its rule runs half a row above it,
    // within the rows that Layout reserved.
    const int footerTop = FPrintRect.top() + (FPrintRect.height() / H - 1) * H;
    DrawHeaderFooter(canvas, footerTop, FSettings.FooterLeft, FSettings.FooterCenter, FSettings.FooterRight, page);
    if (FSettings.FooterLine) rule(footerTop - H / 2);
  }

  if (FHex) {
    // One printed row per hex row; the position cache carries each row's end to the next.
    const long long first = FFirstRow + static_cast<long long>(FFirstPageNumber - 1 + index) * FRowsPerPage;
    QPoint pt(-1, -1);
    TStyle state;
    for (long long row = first; row < std::min<long long>(FEndRow, first + FRowsPerPage); ++row, y += H) {
      int off = 0;
      PrintRow(canvas, static_cast<int>(row), y, off, state, pt, false);
    }
    return;
  }

  const TPageStart& start = FPages[static_cast<std::size_t>(index)];
  int row = start.Row;
  int off = start.Offset;
  int line = start.Line;
  // Only a page that starts inside a line needs the stored state; otherwise it is derived from the
  // row above.
  TStyle state = off > 0 ? start.State : M.GetUpStyle(row - 1, false);
  for (int k = 0; k < FRowsPerPage && row < FEndRow; ++k, y += H) {
    // Only the first printed row of a line carries its number; continued rows leave the space
    // blank.
    if (FLineNumbers && off == 0) {
      std::u16string label = Number(line + 1);
      label.insert(0, static_cast<std::size_t>(std::max(0, FNumberDigits - static_cast<int>(label.size()))), u' ');
      label += u": ";
      canvas.Font().SetColor(platform::qt::RGB(128, 128, 128));
      canvas.Font().SetStyle(0);
      canvas.Brush().Style = platform::qt::TBrushStyle::bsClear;
      canvas.TextOut(FPrintRect.left(), y, label);
      // The label changed the colour and style, so the page font is restored before the text is
      // drawn.
      canvas.Font().Assign(FFont);
    }
    int next = off;
    QPoint pt(-1, -1);
    PrintRow(canvas, row, y, next, state, pt, false);
    // The line goes on in the next printed row, with the state carried along. Without word wrap
    // the line ends here, whatever is left of it.
    if (FRequest.WordWrap && next > off) {
      off = next;
      continue;
    }
    off = 0;
    NextRow(row, line);
    // NextRow may have jumped to another span, so the state of the row just drawn cannot be
    // carried over.
    state = M.GetUpStyle(row - 1, false);
  }
}

}  // namespace wexo::app
