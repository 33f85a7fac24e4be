/** @file QXMemoSpelling.cpp
 *  The row check, the marks and their zigzag, the word at the caret, and the re-checks. */
#include "memo/spelling/QXMemoSpelling.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <chrono>
#include <climits>

#include "memo/control/QXCustomMemo.h"
#include "memo/worker/BkThread.h"
#include "platform/qt/Canvas.h"

namespace wexo {

TQXMemoSpelling::TQXMemoSpelling(TQXCustomMemo& memo) : M(memo) {}

TQXMemoSpelling::~TQXMemoSpelling() = default;

std::shared_ptr<const TQXMemoSpelling::TSeparators> TQXMemoSpelling::Separators(bool bWorker) {
  const std::lock_guard lock(FSeparatorsLock);
  // The delimiters are the window thread's property: only it builds a new set.
  if (!bWorker && (!FSeparators || FSeparators->UserDelimiters != M.UserDelimiters())) {
    auto made = std::make_shared<TSeparators>();
    made->UserDelimiters = M.UserDelimiters();
    made->Rows = TSpellSeparators::ForRows(made->UserDelimiters);
    made->WordAt = TSpellSeparators::ForWordAt(made->UserDelimiters);
    FSeparators = std::move(made);
  }
  if (!FSeparators) {
    auto made = std::make_shared<TSeparators>();
    made->Rows = TSpellSeparators::ForRows({});
    made->WordAt = TSpellSeparators::ForWordAt({});
    FSeparators = std::move(made);
  }
  return FSeparators;
}

bool TQXMemoSpelling::AllowSpellCheck() const {
  if (M.Closing() || !M.OnAllowSpellCheck) return false;
  bool allow = false;
  M.OnAllowSpellCheck(&M, allow);
  return allow;
}

bool TQXMemoSpelling::Misspelt(std::u16string_view word, bool bWorker) {
  const std::uint64_t generation = FGeneration.load(std::memory_order_acquire);
  TSpellWordCache& cache = bWorker ? FWorkerCache : FMainCache;
  if (const std::optional<bool> known = cache.Find(word, generation)) return *known;
  bool misspelt = false;
  if (M.OnSpellCheck) M.OnSpellCheck(&M, std::u16string(word), nullptr, misspelt);
  cache.Store(word, misspelt, generation);
  return misspelt;
}

TSpellList TQXMemoSpelling::CheckRow(std::u16string_view row, const std::vector<TSpellRange>& ranges, bool wholeRow,
                                     bool bWorker) {
  TSpellList list;
  const std::shared_ptr<const TSeparators> separators = Separators(bWorker);
  std::vector<TSpellWord>& words = bWorker ? FWorkerWords : FWords;
  words.clear();
  const bool html = M.IsHtml();
  if (wholeRow) {
    SplitSpellWords(row, 0, static_cast<int>(row.size()), separators->Rows, html, words);
  } else {
    for (const TSpellRange& range : ranges)
      SplitSpellWords(row, range.Column - 1, range.Length, separators->Rows, html, words);
  }
  for (const TSpellWord& word : words) {
    if (M.Closing()) break;
    if (Misspelt(row.substr(static_cast<std::size_t>(word.Start), static_cast<std::size_t>(word.Length)), bWorker))
      list.push_back({word.Length, word.Start + 1, -1, -1});
  }
  return list;
}

void TQXMemoSpelling::SpellCheck(int LineNo, int lx, int len, TSpellList& list, bool bWorker) {
  if (M.Closing()) return;
  if (!AllowSpellCheck() || !M.OnSpellCheck) {
    list.clear();
    return;
  }
  TQXMemoStrings& lines = M.Lines();
  std::u16string text;
  {
    const std::lock_guard lock(lines.Lock());
    if (LineNo < 0 || LineNo >= lines.Count()) return;
    text = bWorker ? lines.GetLineStringFromThread(LineNo) : std::u16string(lines.GetLineView(LineNo));
  }
  const TSpellList found = CheckRow(text, {{lx, len}}, false, bWorker);
  list.insert(list.end(), found.begin(), found.end());
}

void TQXMemoSpelling::PublishRow(int row, TSpellList list) {
  TQXMemoStrings& lines = M.Lines();
  const std::lock_guard lock(lines.Lock());
  if (row < 0 || row >= lines.Count()) return;
  if (list.empty() && lines.GetLineAttribute(row).SpellList.empty()) {
    if (lines.GetLineAttribute(row).SpellCheck()) lines.SetSpellCheck(row, false);
    return;  // a row that keeps its defaults stays without an object of its own
  }
  if (TAttribute* attribute = lines.GetMutableLineAttribute(row)) {
    attribute->SpellList = std::move(list);
    attribute->SetSpellCheck(false);
  }
}

bool TQXMemoSpelling::RecheckRowNow(int row) {
  if (M.Closing() || row < 0 || row >= M.Lines().Count()) return false;
  if (!AllowSpellCheck()) {
    PublishRow(row, {});
    return true;
  }
  // The state at the row's start as the painter finds it: stored, or worked out from a bounded
  // number of rows above.
  TStyle state = row > 0 && M.HasSyntax() ? M.GetUpStyle(row - 1, false) : StartOfDocumentStyle();
  return M.GetUpLineStyleFromThread(row, 0, -1, state, false, true, false, false);
}

void TQXMemoSpelling::VisibleRows(int& first, int& last) const {
  const int count = M.Lines().Count();
  first = std::clamp(M.TopLine(), 0, std::max(count - 1, 0));
  last = std::min(M.LastVisibleLine(), count - 1);
}

void TQXMemoSpelling::RequestSweep(TSpellSweep kind) {
  int now = FSweepRequested.load(std::memory_order_acquire);
  while (now < static_cast<int>(kind) && !FSweepRequested.compare_exchange_weak(now, static_cast<int>(kind))) {
  }
  M.SetUpdateSpelling(true);
}

void TQXMemoSpelling::CheckVisibleRowsNow() {
  // A screen of rows whose every word is new to the dictionary can take long: what the budget
  // leaves is flagged, and the worker checks the flagged rows on screen before any other.
  const auto until = std::chrono::steady_clock::now() + WindowCheckBudget;
  int first = 0, last = -1;
  VisibleRows(first, last);
  bool late = false;
  for (int row = first; row <= last; ++row) {
    if (M.Lines().GetHiddenLine(row)) continue;
    late = late || std::chrono::steady_clock::now() >= until;
    if (!late) {
      static_cast<void>(RecheckRowNow(row));
    } else {
      TQXMemoStrings& lines = M.Lines();
      const std::lock_guard lock(lines.Lock());
      if (row < lines.Count()) lines.SetSpellCheck(row, true);
    }
  }
}

void TQXMemoSpelling::UpdateSpellCheck() {
  if (M.Closing()) return;
  DropCachedAnswers();
  // The rows on screen get their marks now; the worker goes through every row after them, so
  // that nothing here grows with the document.
  if (AllowSpellCheck()) {
    CheckVisibleRowsNow();
  } else {
    int first = 0, last = -1;
    VisibleRows(first, last);
    for (int row = first; row <= last; ++row) PublishRow(row, {});
  }
  RequestSweep(TSpellSweep::All);
  M.Invalidate();
}

void TQXMemoSpelling::DocumentLoaded() {
  // With a syntax the line-state pass checks the rows it scans.
  if (M.Closing() || M.HasSyntaxStyles() || !AllowSpellCheck()) return;
  // The first screen at once, the rest by the worker.
  CheckVisibleRowsNow();
  RequestSweep(TSpellSweep::All);
}

TSpellList TQXMemoSpelling::KeptMarks(std::u16string_view text, const TSpellList& marks, bool bWorker,
                                     const TSpellAddedWords* added) {
  TSpellList kept;
  for (const TSpellRec& mark : marks) {
    if (mark.nx < 1 || mark.nl < 1 || mark.nx - 1 + mark.nl > static_cast<int>(text.size())) continue;
    const std::u16string_view word = text.substr(static_cast<std::size_t>(mark.nx - 1), static_cast<std::size_t>(mark.nl));
    if ((added != nullptr && !added->Concerns(word)) || Misspelt(word, bWorker)) kept.push_back(mark);
  }
  return kept;
}

TSpellAddedWords TQXMemoSpelling::TakeAddedWords() {
  const std::lock_guard lock(FAddedLock);
  TSpellAddedWords taken = std::move(FAdded);
  FAdded = {};
  return taken;
}

void TQXMemoSpelling::RecheckMarks(std::u16string_view addedWord) {
  if (M.Closing()) return;
  DropCachedAnswers();
  TSpellAddedWords added;
  added.Add(addedWord);
  {
    // Before the request: the worker takes the words with it.
    const std::lock_guard lock(FAddedLock);
    FAdded.Merge(added);
  }
  TQXMemoStrings& lines = M.Lines();
  int first = 0, last = -1;
  VisibleRows(first, last);
  // A word taken into the dictionary can only make marks go: the marks' own words are asked again.
  // The worker's pass goes over every marked row, these too: what the budget leaves waits for it.
  const auto until = std::chrono::steady_clock::now() + WindowCheckBudget;
  for (int row = first; row <= last && std::chrono::steady_clock::now() < until; ++row) {
    TSpellList marks;
    std::u16string text;
    {
      const std::lock_guard lock(lines.Lock());
      if (row >= lines.Count()) break;
      marks = lines.GetLineAttribute(row).SpellList;
      if (marks.empty()) continue;
      text = std::u16string(lines.GetLineView(row));
    }
    TSpellList kept = KeptMarks(text, marks, false, &added);
    if (kept.size() != marks.size()) PublishRow(row, std::move(kept));
  }
  // The marked rows elsewhere are the worker's.
  RequestSweep(TSpellSweep::Marked);
  M.InvalidateLines(first, last);
}

std::u16string TQXMemoSpelling::SpellWordAt(int cx, int cy, bool bSelect) {
  TQXMemoStrings& lines = M.Lines();
  if (cy < 0 || cy >= lines.Count()) return {};
  const std::u16string_view row = lines.GetLineView(cy);
  const TSpellWord word = wexo::SpellWordAt(row, cx, Separators(false)->WordAt, M.IsHtml());
  if (word.Length <= 0) return {};
  if (bSelect) M.SetSelection2(word.Start, cy, word.Start + word.Length, cy, true, false);
  return std::u16string(row.substr(static_cast<std::size_t>(word.Start), static_cast<std::size_t>(word.Length)));
}

std::u16string TQXMemoSpelling::SpellWordAtCursor(bool bSelect) { return SpellWordAt(M.CurX(), M.CurY(), bSelect); }

void TQXMemoSpelling::SpellReplaceWordAtCursor(std::u16string_view W) {
  if (M.ReadOnly()) return;
  static_cast<void>(SpellWordAtCursor(true));
  if (M.SelLength() > 0) M.SetSelectionText(W);
}

void TQXMemoSpelling::MoveToSpellWord(int dx, int /*dY*/) {
  if (dx > 0) M.MoveCursor(1, 0, Qt::ControlModifier, false, false, false);
  else if (dx < 0) M.MoveCursor(-1, 0, Qt::ControlModifier, false, false, false);
}

namespace {
constexpr int kZigzagPattern[4] = {0, -1, 0, 1};
}  // namespace

std::vector<platform::TPoint> TQXMemoSpelling::Zigzag(int x1, int x2, int y) {
  std::vector<platform::TPoint> points;
  if (x2 <= x1) return points;
  points.reserve(static_cast<std::size_t>(x2 - x1) + 1);
  for (int x = x1; x <= x2; ++x) points.push_back({x, y + kZigzagPattern[(x - x1) & 3]});
  return points;
}

void TQXMemoSpelling::AppendZigzag(QPolygon& points, int x1, int x2, int y) {
  if (x2 <= x1) return;
  const qsizetype at = points.size();
  points.resize(at + (x2 - x1) + 1);
  QPoint* out = points.data() + at;
  for (int x = x1; x <= x2; ++x) *out++ = QPoint(x, y + kZigzagPattern[(x - x1) & 3]);
}

void TQXMemoSpelling::DrawSpellErrors(platform::qt::TCanvas& Canvas, int line, const platform::TRect& Band) {
  TQXMemoStrings& lines = M.Lines();
  if (M.Closing() || line < 0 || line >= lines.Count()) return;
  TSpellList marks;
  {
    // The worker replaces the marks under the lock; the copy is what this paint draws.
    const std::lock_guard lock(lines.Lock());
    const TAttribute& attribute = lines.GetLineAttribute(line);
    if (attribute.SpellList.empty()) return;
    marks = attribute.SpellList;
  }
  const int length = lines.GetLineLength(line);
  const int cell = std::max(M.CellSize().W, 1);
  const long long scrolled = static_cast<long long>(M.LeftCol()) * cell;
  const int y = Band.Bottom - 2;
  platform::qt::TPen& pen = Canvas.Pen();
  pen.Color = M.SpellLineColor();
  pen.Width = std::max(M.SpellLineWidth(), 1);
  pen.Style = platform::qt::TPenStyle::psSolid;
  // A one-pixel line touches one pixel per column: each mark copies that many columns of a
  // strip drawn once with the pattern, the same pixels a polyline sets. A wider pen keeps its
  // joins: one polyline per mark.
  QPainter& painter = Canvas.Painter();
  const bool antialiased = painter.testRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::Antialiasing, false);
  const bool strip = pen.Width <= 1;
  const QRgb rgb = painter.pen().color().rgba();
  QPolygon& polygon = FZigzagPoints;
  for (const TSpellRec& mark : marks) {
    if (mark.nx < 1 || mark.nl < 1) continue;
    const int startColumn = mark.nx - 1;
    const int endColumn = startColumn + mark.nl;
    // Columns past the text (a row edited since its check) count one cell each.
    const auto offset = [&](int column) -> long long {
      if (column <= length) return M.TextLength(line, column, false, false);
      return static_cast<long long>(M.TextLength(line, length, false, false)) + static_cast<long long>(column - length) * cell;
    };
    long long a = offset(startColumn);
    long long b = offset(endColumn);
    if (b < a) std::swap(a, b);  // right-to-left text
    long long left = Band.Left + a - scrolled;
    const long long right = Band.Left + b - scrolled;
    if (right < Band.Left) continue;
    if (left > Band.Right) break;
    left = std::max<long long>(left, Band.Left);
    const int x1 = static_cast<int>(left);
    const int x2 = static_cast<int>(std::min<long long>(right, Band.Right));
    if (x2 <= x1) continue;
    if (strip) {
      const int width = x2 - x1 + 1;
      if (FZigzagStrip.isNull() || FZigzagStrip.width() < width || FZigzagColor != rgb) {
        FZigzagStrip = QImage(std::max(width, 1024), 3, QImage::Format_ARGB32_Premultiplied);
        FZigzagStrip.fill(Qt::transparent);
        FZigzagColor = rgb;
        const QRgb premultiplied = qPremultiply(rgb);
        for (int x = 0; x < FZigzagStrip.width(); ++x)
          reinterpret_cast<QRgb*>(FZigzagStrip.scanLine(1 + kZigzagPattern[x & 3]))[x] = premultiplied;
      }
      painter.drawImage(QPoint(x1, y - 1), FZigzagStrip, QRect(0, 0, width, 3));
    } else {
      polygon.clear();
      AppendZigzag(polygon, x1, x2, y);
      painter.drawPolyline(polygon);
    }
  }
  painter.setRenderHint(QPainter::Antialiasing, antialiased);
}

}  // namespace wexo

// ---- The control's members ------------------------------------------------------------------------

namespace wexo {

bool TQXCustomMemo::AllowSpellCheck() const { return FSpelling->AllowSpellCheck(); }
void TQXCustomMemo::SpellCheck(int LineNo, int lx, int len, TSpellList& la) { FSpelling->SpellCheck(LineNo, lx, len, la, false); }
void TQXCustomMemo::UpdateSpellCheck() { FSpelling->UpdateSpellCheck(); }
void TQXCustomMemo::RecheckSpellMarks(std::u16string_view word) { FSpelling->RecheckMarks(word); }
std::u16string TQXCustomMemo::SpellWordAt(int cx, int cy, bool bSelect) { return FSpelling->SpellWordAt(cx, cy, bSelect); }
std::u16string TQXCustomMemo::SpellWordAtCursor(bool bSelect) { return FSpelling->SpellWordAtCursor(bSelect); }
void TQXCustomMemo::SpellReplaceWordAtCursor(std::u16string_view W) { FSpelling->SpellReplaceWordAtCursor(W); }
void TQXCustomMemo::MoveToSpellWord(int dx, int dY) { FSpelling->MoveToSpellWord(dx, dY); }
void TQXCustomMemo::DrawSpellErrors(platform::qt::TCanvas& Canvas, int Line, const platform::TRect& Band) {
  FSpelling->DrawSpellErrors(Canvas, Line, Band);
}

}  // namespace wexo
