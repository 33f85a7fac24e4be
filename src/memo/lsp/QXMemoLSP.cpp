// The language-server glue: the change queue in logical lines and the diagnostics drawn, asked
// and hinted.
#include "memo/lsp/QXMemoLSP.h"

#include <QTimer>

#include <algorithm>
#include <array>
#include <utility>

#include "memo/completion/CompletionEngine.h"
#include "memo/completion/QXAutoForm.h"
#include "memo/completion/QXMemoCompletion.h"
#include "memo/control/QXCustomMemo.h"
#include "memo/control/QXMemoUtils.h"
#include "memo/editing/QXMemoUndo.h"
#include "memo/hints/QXMemoHints.h"
#include "memo/lexer/QXMemoSyntax.h"
#include "platform/qt/Canvas.h"
#include "syntax/QXMemoStyles.h"
#include "syntax/support/QXBitmap.h"

namespace wexo {

namespace {

/** Lines a text adds (the editor's breaks: CR LF, CR, LF, U+2028, U+2029) and the length of its
 *  last line. */
std::pair<int, int> LspTextShape(std::u16string_view text) {
  // A CR LF pair counts as one break, so "ab", CR LF, "cd" gives one break and a last length of 2.
  // Text that ends with a break gives a last length of 0, and empty text gives 0 and 0.
  int breaks = 0;
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\r') {
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else if (c != u'\n' && c != u'\u2028' && c != u'\u2029') {
      continue;
    }
    ++breaks;
    lineStart = i + 1;
  }
  return {breaks, static_cast<int>(text.size() - lineStart)};
}

// Vertical offsets of the squiggle, one per pixel column and repeating every six.
// DrawDiagnosticErrors adds them to its base line.
constexpr std::array<int, 6> kDiagnosticWave = {0, -1, -1, 0, 1, 1};

}  // namespace

TQXMemoLSP::TQXMemoLSP(TQXCustomMemo& memo) : M(memo) {}

TQXMemoLSP::~TQXMemoLSP() = default;

// ---- Lines ----------------------------------------------------------------------------------------

bool TQXMemoLSP::Active() const { return M.LSPSyncronized() && !M.Closing(); }

bool TQXMemoLSP::Wrapping() const { return M.UndoEditor().Wrapping(); }

int TQXMemoLSP::LineCount() const { return M.UndoEditor().UndoLineCount(); }

int TQXMemoLSP::LineLength(int line) const { return M.UndoEditor().UndoLineLength(line); }

int TQXMemoLSP::LineOfRow(int row) const { return M.UndoEditor().LogicalPos({0, row}).Y; }

int TQXMemoLSP::HeadRow(int line) const { return M.UndoEditor().HeadRow(line); }

// Takes logical lines, not rows, and reads the document as it stands now, so callers that report
// new text must run after the edit. The result ends with the last line's break, unless that line
// ends the document.
std::u16string TQXMemoLSP::LinesText(int first, int last) const {
  const TQXMemoStrings& store = M.Lines();
  const int count = store.Count();
  if (count == 0) return {};
  const int head = std::clamp(HeadRow(first), 0, count - 1);
  const int next = last + 1 < LineCount() ? HeadRow(last + 1) : count;
  // Up to the start of the next line: the rows and the break that ends the last of them.
  if (next < count) return store.GetText(head, next, 1, 0, false, false, false);
  // No line follows, so the text stops at the end of the last row and carries no break.
  return store.GetText(head, count - 1, 1, store.GetLineLength(count - 1), false, false, false);
}

// ---- The queue --------------------------------------------------------------------------------------

void TQXMemoLSP::Append(std::u16string text, TLSPRange range, std::uint32_t rangeLength) {
  // The host's text after this change: its shape follows from the range and the new text.
  const auto [breaks, lastLength] = LspTextShape(text);
  // The range is in the host's coordinates as they were before this change. FSyncedLines and
  // FSyncedLastLength follow the host's text through the queue, so changes must be appended in the
  // order the host will apply them.
  const int startLine = static_cast<int>(range.startPos.line);
  const int endLine = static_cast<int>(range.endPos.line);
  // Only a range that reaches the host's last line can alter that line's length. With a last
  // length of 8, replacing characters 2 to 5 by four characters gives 2 + 4 + 3 = 9; if the new
  // text had a break, the leading 2 would drop out.
  if (endLine >= FSyncedLines - 1) {
    const int after = std::max(FSyncedLastLength - static_cast<int>(range.endPos.character), 0);
    FSyncedLastLength = (breaks == 0 ? static_cast<int>(range.startPos.character) : 0) + lastLength + after;
  }
  // The lines spanned by the range go and the new breaks come in: 10 lines with a change from 3:0
  // to 5:0 and one break in the text leave 10 - 2 + 1 = 9. The count never falls below 1, as an
  // empty text is still one line.
  FSyncedLines = std::max(FSyncedLines - (endLine - startLine) + breaks, 1);
  auto change = std::make_unique<TLSPTextDocumentContentChangeEvent>();
  change->text = std::move(text);
  change->range = range;
  change->rangeLength = rangeLength;
  FChanges.push_back(std::move(change));
  // Announce takes this flag back, so several changes queued in one turn lead to one notification
  // from there.
  FAnnounceNeeded = true;
}

// Replaces whole lines together with the break after them, by ending the range at the start of the
// next line. The host's last line has no such break, so there the range ends at the line's last
// character.
void TQXMemoLSP::QueueSet(int first, int last) {
  TLSPRange range;
  range.startPos = {static_cast<std::uint32_t>(first), 0};
  if (last + 1 < FSyncedLines) range.endPos = {static_cast<std::uint32_t>(last + 1), 0};
  else range.endPos = {static_cast<std::uint32_t>(FSyncedLines - 1), static_cast<std::uint32_t>(FSyncedLastLength)};
  Append(LinesText(first, last), range, 0);
}

// The lines are already in the document but not yet in the host's text. `first` is therefore an
// index that holds for both, while the length of the run is known only to the document.
void TQXMemoLSP::QueueInsert(int first, int last) {
  TLSPRange range;
  std::u16string text;
  if (first < FSyncedLines) {
    range.startPos = {static_cast<std::uint32_t>(first), 0};
    text = LinesText(first, last);
  } else {
    // After the host's last line, which has no break yet: the break comes first.
    range.startPos = {static_cast<std::uint32_t>(FSyncedLines - 1), static_cast<std::uint32_t>(FSyncedLastLength)};
    const int head = HeadRow(first);
    const TQXMemoStrings& store = M.Lines();
    // Takes just the break between the previous row and the new line, from behind the last
    // character of row head - 1 to the start of row head. This way the host gets the same kind of
    // break as the document.
    if (head > 0 && head < store.Count()) text = store.GetText(head - 1, head, store.GetLineLength(head - 1) + 1, 0, false, false, false);
    text += LinesText(first, last);
  }
  range.endPos = range.startPos;
  Append(std::move(text), range, 0);
}

// Works in the host's line numbers, and the text taken out is not read. The length of line first -
// 1 does come from the document, so that line must be the same on both sides when the run reaches
// the end.
void TQXMemoLSP::QueueDelete(int first, int last) {
  if (last < first) return;
  TLSPRange range;
  if (last + 1 < FSyncedLines) {
    range.startPos = {static_cast<std::uint32_t>(first), 0};
    range.endPos = {static_cast<std::uint32_t>(last + 1), 0};
  } else {
    // Through the last line: the break before the first line goes, the one after the last
    // never was.
    range.startPos = first > 0 ? TLSPPosition{static_cast<std::uint32_t>(first - 1), static_cast<std::uint32_t>(LineLength(first - 1))}
                               : TLSPPosition{0, 0};
    range.endPos = {static_cast<std::uint32_t>(FSyncedLines - 1), static_cast<std::uint32_t>(FSyncedLastLength)};
  }
  Append({}, range, 0);
}

// Called with the new lines in place: oldCount counts host lines and count counts document lines.
// Without old lines it is an insertion, without new ones a deletion, otherwise one range covers
// both.
void TQXMemoLSP::QueueReplace(int first, int oldCount, int count) {
  if (oldCount <= 0) {
    if (count > 0) QueueInsert(first, first + count - 1);
    return;
  }
  if (count <= 0) {
    // The line before the run is the host's as it stands.
    QueueDelete(first, first + oldCount - 1);
    return;
  }
  TLSPRange range;
  range.startPos = {static_cast<std::uint32_t>(first), 0};
  if (first + oldCount < FSyncedLines) range.endPos = {static_cast<std::uint32_t>(first + oldCount), 0};
  else range.endPos = {static_cast<std::uint32_t>(FSyncedLines - 1), static_cast<std::uint32_t>(FSyncedLastLength)};
  Append(LinesText(first, first + count - 1), range, 0);
}

// Replaces the host's whole text, which brings both sides together whatever happened before. This
// also settles any change that was only flagged, hence the cleared FUnreported.
void TQXMemoLSP::QueueAll() {
  TLSPRange range;
  range.endPos = {static_cast<std::uint32_t>(std::max(FSyncedLines - 1, 0)), static_cast<std::uint32_t>(FSyncedLastLength)};
  Append(M.Lines().GetTextWithLinefeeds(), range, 1);
  FUnreported = false;
}

// Must run before the document changes and before a narrow range is queued. Such a range assumes
// that the host already has all earlier edits, and the whole text sent here would otherwise
// include the coming edit as well.
void TQXMemoLSP::FlushUnreported() {
  if (FUnreported) QueueAll();
}

// Remembers lines already reported exactly, so that RowChangeMarked does not ask for the whole
// text again on their account. It is a single span: 3 to 4 and 10 to 12 together cover 3 to 12.
void TQXMemoLSP::Covered(int first, int last) {
  FCoveredFirst = std::min(FCoveredFirst, first);
  FCoveredLast = std::max(FCoveredLast, last);
  AnnounceLater();
}

void TQXMemoLSP::AnnounceLater() {
  if (FAnnouncePending) return;
  FAnnouncePending = true;
  // The zero timer fires once control is back in the event loop, so all edits of the current turn
  // share one announcement. Having the memo as context drops the call if the memo is destroyed
  // first.
  QTimer::singleShot(0, &M, [this] { Announce(); });
}

void TQXMemoLSP::Announce() {
  // Cleared before anything else, so an edit made inside the OnMemoChange handler can schedule the
  // next announcement.
  FAnnouncePending = false;
  // An inverted span covers no line, so the next turn starts with nothing counted as reported.
  FCoveredFirst = INT_MAX;
  FCoveredLast = INT_MIN;
  if (!Active()) return;
  FlushUnreported();
  // The flag is taken even when no handler is set. It is tested after the flush because a queued
  // whole text sets it too.
  if (std::exchange(FAnnounceNeeded, false) && M.OnMemoChange) M.OnMemoChange(&M);
}

// Hands out the live queue, not a copy. A pending unreported change is turned into a whole-text
// change first, so the queue brings the host up to date.
std::vector<std::unique_ptr<TLSPTextDocumentContentChangeEvent>>& TQXMemoLSP::MemoChanges() {
  if (Active()) FlushUnreported();
  return FChanges;
}

std::vector<std::unique_ptr<TLSPTextDocumentContentChangeEvent>> TQXMemoLSP::TakeMemoChanges() {
  // Called for its flush only; the exchange below then leaves an empty queue and passes ownership
  // of the changes to the caller.
  static_cast<void>(MemoChanges());
  return std::exchange(FChanges, {});
}

void TQXMemoLSP::SyncChanged(bool bOn) {
  if (!bOn) return;
  // Switching on takes the document as it stands as the text the host has. All later ranges are
  // measured from this line count and last length.
  FSyncedLines = LineCount();
  FSyncedLastLength = LineLength(FSyncedLines - 1);
  FUnreported = false;
}

// ---- The Part's row forms ------------------------------------------------------------------------

void TQXMemoLSP::LSPMemoChangeSet(int startY, int endY, bool bChangeEvent) {
  if (M.Lines().Count() == 0) return;
  FlushUnreported();
  // Rows become logical lines here. An endY above startY is read as the start row alone.
  QueueSet(LineOfRow(startY), LineOfRow(std::max(startY, endY)));
  if (bChangeEvent && M.OnMemoChange) M.OnMemoChange(&M);
}

void TQXMemoLSP::LSPMemoChangeInsert(int startY, int endY, bool bChangeEvent) {
  if (M.Lines().Count() == 0) return;
  FlushUnreported();
  QueueInsert(LineOfRow(startY), LineOfRow(std::max(startY, endY)));
  if (bChangeEvent && M.OnMemoChange) M.OnMemoChange(&M);
}

void TQXMemoLSP::LSPMemoChangeDelete(int startY, int endY, bool bChangeEvent) {
  if (endY < startY || M.Lines().Count() == 0) return;
  FlushUnreported();
  // Without wrapping a row is a line, so the row numbers serve as they are.
  int s = startY, e = endY;
  if (Wrapping()) {
    // Rows that only continue a line whose head stays are no line of their own.
    const int p = startY > 0 ? LineOfRow(startY - 1) : -1;
    s = LineOfRow(startY);
    e = LineOfRow(endY);
    if (s == p) ++s;
    if (e < s || e == p) return;
  }
  QueueDelete(s, e);
  if (bChangeEvent && M.OnMemoChange) M.OnMemoChange(&M);
}

void TQXMemoLSP::LSPMemoChangeAll() {
  // No flush is needed, since the whole text includes whatever was still unreported.
  QueueAll();
  if (M.OnMemoChange) M.OnMemoChange(&M);
}

// ---- The undo adapter's reports ------------------------------------------------------------------

void TQXMemoLSP::TextReplacing(int first, int oldLast) {
  if (!Active()) return;
  FlushUnreported();
  if (oldLast > first) QueueDelete(first + 1, oldLast);
}

void TQXMemoLSP::TextReplaced(int first, int newLast) {
  if (!Active()) return;
  // The set must come before the insert. If `first` was the host's last line and the document now
  // goes on, the text set here ends with a break and gives the host an empty line, which the
  // insert below then fills.
  QueueSet(first, first);
  if (newLast > first) QueueInsert(first + 1, newLast);
  Covered(first, newLast);
}

// Runs while the lines are still in the document, so the flush here describes the text before the
// deletion.
void TQXMemoLSP::LinesDeleting(int line, int count) {
  if (!Active() || count <= 0) return;
  FlushUnreported();
  QueueDelete(line, line + count - 1);
  // The lines on either side of the gap count as reported too, since after the deletion the
  // following line has the number `line`.
  Covered(std::max(line - 1, 0), line);
}

// There is no flush here: the new lines are already in the document, so a whole text queued now
// would contain them and the insert would add them twice. BeforeChange does that flush ahead of an
// edit.
void TQXMemoLSP::LinesInserted(int line, int count) {
  if (!Active() || count <= 0) return;
  QueueInsert(line, line + count - 1);
  Covered(line, line + count);
}

void TQXMemoLSP::LinesReplaced(int line, int oldCount, int count) {
  if (!Active()) return;
  QueueReplace(line, oldCount, count);
  // Reaches one line past the new run, or the line after `line` when nothing replaced the old
  // lines.
  Covered(line, line + std::max(count, 1));
}

void TQXMemoLSP::BeforeChange() {
  if (Active()) FlushUnreported();
}

void TQXMemoLSP::RowsChangedUnreported() {
  if (!Active()) return;
  // Only marks the host's text as stale. The whole text is built at the next flush, so many such
  // calls in one turn cost one copy of the document.
  FUnreported = true;
  AnnounceLater();
}

// A change mark inside the covered span belongs to an edit already queued. A mark outside it comes
// from a change without a report, and the whole text is then due.
void TQXMemoLSP::RowChangeMarked(int row) {
  if (!Active()) return;
  const int line = LineOfRow(row);
  if (line >= FCoveredFirst && line <= FCoveredLast) return;
  RowsChangedUnreported();
}

// Compares only the line count and the last line's length, so it detects a change of shape, not of
// content. It costs no walk through the text and is skipped when the whole text is due anyway.
void TQXMemoLSP::CheckShape() {
  if (!Active() || FUnreported) return;
  const int lines = LineCount();
  if (lines != FSyncedLines || LineLength(lines - 1) != FSyncedLastLength) RowsChangedUnreported();
}

// ---- Positions ------------------------------------------------------------------------------------

bool TQXMemoLSP::MapPosition(int character, int line, int& column, int& row) const {
  // Turns a logical position into a row and a column, which differ from it once lines wrap. A line
  // outside the document fails and leaves the outputs untouched; a negative character is taken as
  // 0.
  if (line < 0 || line >= LineCount()) return false;
  const TUndoPos at = M.UndoEditor().RowPos({std::max(character, 0), line});
  column = at.X;
  row = at.Y;
  return row >= 0 && row < M.Lines().Count();
}

bool TQXMemoLSP::MapDiagnostic(const TDiagnosticItem& item, TMappedDiagnostic& out) const {
  // The protocol's positions are unsigned. Capping them at INT_MAX keeps a huge value from turning
  // negative in the cast.
  const int line = static_cast<int>(std::min<std::uint32_t>(item.Range.startPos.line, INT_MAX));
  const int character = static_cast<int>(std::min<std::uint32_t>(item.Range.startPos.character, INT_MAX));
  if (!MapPosition(character, line, out.StartColumn, out.Row)) return false;
  const int endLine = static_cast<int>(std::min<std::uint32_t>(item.Range.endPos.line, INT_MAX));
  const int endCharacter = static_cast<int>(std::min<std::uint32_t>(item.Range.endPos.character, INT_MAX));
  // The end on the start's row; a range that goes on below ends with the row.
  int column = 0, row = out.Row;
  if (endLine == line && MapPosition(endCharacter, line, column, row) && row == out.Row) {
    out.EndColumn = column;
  } else {
    // An end on an earlier row than the start gives an empty span; an end on a later row or line
    // runs the span to the end of the row. In a line wrapped after 10 characters, a range from 7
    // to 15 is drawn from 7 to the end of the first row.
    out.EndColumn = endLine == line && row < out.Row ? out.StartColumn : M.Lines().GetLineLength(out.Row);
  }
  out.EndRow = out.Row;
  out.EndRowColumn = out.EndColumn;
  // The true end is needed for the mouse test, while EndColumn serves the drawing on the first
  // row. An end line past the document is brought back to the last line.
  if (endLine > line && MapPosition(endCharacter, std::min(endLine, LineCount() - 1), column, row)) {
    out.EndRow = row;
    out.EndRowColumn = column;
  }
  return true;
}

// Gives null for an entry that holds no diagnostic, so each caller tests the result.
TDiagnosticItem* TQXMemoLSP::Diagnostic(int i) const { return dynamic_cast<TDiagnosticItem*>(M.LSPDiagnostics().GetObject(i)); }

bool TQXMemoLSP::MouseRowColumn(int& row, int& column) const {
  const TQXMemoStrings& store = M.Lines();
  if (store.Count() == 0) return false;
  const platform::TRect area = M.EditorRect(true, -1);
  const int height = std::max(M.CellSize().H, 1);
  const int cell = std::max(M.CellSize().W, 1);
  // A mouse above the text area counts as on the first visible row, and the clamp below keeps the
  // row inside the document.
  const int screenRow = std::max((M.FY - area.Top) / height, 0);
  row = std::clamp(M.GetLineFromRow(screenRow, true), 0, store.Count() - 1);
  // Counts whole cells from the unscrolled left edge: with LeftCol 4, cells of 8 pixels and the
  // mouse 20 pixels into the area, (32 + 20) / 8 gives column 6.
  column = (M.LeftCol() * cell + M.FX - area.Left) / cell;
  return true;
}

// ---- Diagnostics ----------------------------------------------------------------------------------

namespace {

// Severities follow the protocol, 1 for an error down to 4 for a hint. Anything else gives clNone,
// which the callers treat as having no colour.
TColor SeverityColor(const TQXCustomMemo& memo, int severity) {
  switch (severity) {
    case 1: return memo.ErrorLineColor();
    case 2: return memo.WarningLineColor();
    case 3: return memo.InformationLineColor();
    case 4: return memo.HintLineColor();
    default: return colors::clNone;
  }
}

constexpr std::array<const char16_t*, 4> kSeverityLabels = {u") Error: ", u") Warning: ", u") Information: ", u") Hint: "};

}  // namespace

void TQXMemoLSP::DrawDiagnosticErrors(platform::qt::TCanvas& Canvas, int line, const platform::TRect& lineRect) {
  TElWideStringList& list = M.LSPDiagnostics();
  if (M.Closing() || list.Count() == 0 || line < 0 || line >= M.Lines().Count()) return;
  const int length = M.Lines().GetLineLength(line);
  const int cell = std::max(M.CellSize().W, 1);
  // Pixel offsets are computed in 64 bits, since a far scrolled long line could overflow an int;
  // they return to int only after clipping to the row.
  const long long scrolled = static_cast<long long>(M.LeftCol()) * cell;
  const auto offset = [&](int column) -> long long {
    // Columns past the text count one cell each.
    if (column <= length) return M.TextLength(line, column, false, false);
    return static_cast<long long>(M.TextLength(line, length, false, false)) + static_cast<long long>(column - length) * cell;
  };
  // The wave swings one pixel either way, so it stays within the row's lowest pixels, Bottom - 3
  // to Bottom - 1.
  const int y = lineRect.Bottom - 2;
  std::vector<platform::TPoint> points;
  for (int i = 0; i < list.Count(); ++i) {
    const TDiagnosticItem* item = Diagnostic(i);
    TMappedDiagnostic mapped;
    // `line` is a row, and only the row where a diagnostic starts gets a wave; rows further down
    // in its range get none.
    if (item == nullptr || !MapDiagnostic(*item, mapped) || mapped.Row != line) continue;
    long long x1 = lineRect.Left + offset(mapped.StartColumn) - scrolled;
    long long x2 = lineRect.Left + offset(mapped.EndColumn) - scrolled;
    if (x2 < x1) std::swap(x1, x2);
    if (x2 < lineRect.Left) continue;
    if (x1 > lineRect.Right) break;
    x1 = std::max<long long>(x1, lineRect.Left);
    x2 = std::min<long long>(x2, lineRect.Right);
    if (x2 <= x1) continue;
    platform::qt::TPen& pen = Canvas.Pen();
    // An unknown severity still draws, in whatever colour the pen has.
    if (const TColor color = SeverityColor(M, item->Severity); color != colors::clNone) pen.Color = color;
    pen.Style = platform::qt::TPenStyle::psSolid;
    pen.Width = std::max(M.SpellLineWidth(), 1);
    points.clear();
    points.reserve(static_cast<std::size_t>(x2 - x1) + 1);
    // Both ends are drawn, hence the one extra point reserved. Starting at x1 = 100, the heights
    // are y, y-1, y-1, y, y+1, y+1, and x = 106 begins the next wave.
    for (long long x = x1; x <= x2; ++x)
      points.push_back({static_cast<int>(x), y + kDiagnosticWave[static_cast<std::size_t>((x - x1) % 6)]});
    Canvas.Polyline(points);
  }
}

std::u16string TQXMemoLSP::GetDiagnosticErrorAtLine(int line) const {
  TElWideStringList& list = M.LSPDiagnostics();
  std::u16string result;
  for (int i = 0; i < list.Count(); ++i) {
    const TDiagnosticItem* item = Diagnostic(i);
    TMappedDiagnostic mapped;
    if (item == nullptr || !MapDiagnostic(*item, mapped) || mapped.Row != line) continue;
    if (!result.empty()) result += u"\r\n";
    result += u"(" + QString::number(item->Range.startPos.line + 1).toStdU16String() + u"," +
              QString::number(item->Range.startPos.character + 1).toStdU16String();
    result += item->Severity >= 1 && item->Severity <= 4 ? kSeverityLabels[static_cast<std::size_t>(item->Severity - 1)] : u") ";
    result += item->MessageStr;
  }
  return result;
}

TColor TQXMemoLSP::GetLSPDiagnosticColorAt(int line, int cx) const {
  TElWideStringList& list = M.LSPDiagnostics();
  for (int i = 0; i < list.Count(); ++i) {
    const TDiagnosticItem* item = Diagnostic(i);
    TMappedDiagnostic mapped;
    if (item == nullptr || !MapDiagnostic(*item, mapped) || mapped.Row != line) continue;
    // A cx of 0 asks for the row as a whole and takes its first diagnostic. Any other value must
    // lie in the span, both ends included.
    if (cx != 0 && (cx < mapped.StartColumn || cx > mapped.EndColumn)) continue;
    const TColor color = SeverityColor(M, item->Severity);
    // The first match decides, even when it has no colour. Otherwise the colour is mixed half and
    // half with the background.
    return color == colors::clNone ? colors::clNone : BlendColorsByPercent(color, M.BkColor(), 50);
  }
  return colors::clNone;
}

// Compares the item's own line and character without mapping them to rows, unlike
// GetLSPDiagnosticColorAt. With cx 0 it collects all messages of the line, each followed by a
// break; otherwise it returns the first hit alone.
std::u16string TQXMemoLSP::GetLSPDiagnosticMessageAt(int line, int cx) const {
  TElWideStringList& list = M.LSPDiagnostics();
  std::u16string result;
  for (int i = 0; i < list.Count(); ++i) {
    const TDiagnosticItem* item = Diagnostic(i);
    if (item == nullptr || static_cast<int>(item->Range.startPos.line) != line) continue;
    if (cx == 0) {
      result += item->MessageStr + u"\r\n";
    } else if (static_cast<int>(item->Range.startPos.character) <= cx && cx <= static_cast<int>(item->Range.endPos.character)) {
      return item->MessageStr;
    }
  }
  return result;
}

// Returns a copy owned by the caller, or null, so the result outlives a refresh of the list.
std::unique_ptr<TDiagnosticItem> TQXMemoLSP::IsMouseOnDiagnostics() const {
  int row = 0, column = 0;
  if (!MouseRowColumn(row, column)) return nullptr;
  TElWideStringList& list = M.LSPDiagnostics();
  const TDiagnosticItem* found = nullptr;
  for (int i = 0; i < list.Count(); ++i) {
    const TDiagnosticItem* item = Diagnostic(i);
    TMappedDiagnostic mapped;
    if (item == nullptr || !MapDiagnostic(*item, mapped)) continue;
    if (row < mapped.Row || row > mapped.EndRow) continue;
    // For a range from row 5, column 7 to row 8, column 3, row 5 counts from column 7, rows 6 and
    // 7 count in full, and row 8 counts up to column 3.
    const int from = row == mapped.Row ? mapped.StartColumn : 0;
    const int to = row == mapped.EndRow ? mapped.EndRowColumn : INT_MAX;
    // The loop goes on after a hit, so of overlapping diagnostics the last in the list wins.
    if (column >= from && column <= to) found = item;
  }
  return found != nullptr ? std::make_unique<TDiagnosticItem>(*found) : nullptr;
}

bool TQXMemoLSP::IsTokenHighlighted() const {
  int row = 0, column = 0;
  if (FHighlightList.empty() || !MouseRowColumn(row, column)) return false;
  for (const TLSPRange& range : FHighlightList) {
    int startColumn = 0, startRow = 0;
    if (!MapPosition(static_cast<int>(range.startPos.character), static_cast<int>(range.startPos.line), startColumn, startRow)) continue;
    // The width is taken from the two characters alone and is tested on the start's row. It is
    // signed, so an end before the start matches nothing.
    const long long width = static_cast<long long>(range.endPos.character) - range.startPos.character;
    if (startRow == row && column >= startColumn && column <= startColumn + width) return true;
  }
  return false;
}

bool TQXMemoLSP::IsTriggerCharacter(char16_t ch, bool bLSPOnly) const {
  const TQXCustomMemoStyles* styles = M.HasSyntax() ? M.Syntax().Main() : nullptr;
  if (styles == nullptr) return false;
  // A ch of 0 is kept from matching a definition character that is itself 0. With bLSPOnly, just
  // the server's list below decides.
  if (!bLSPOnly && ch != 0 && (ch == styles->AutoCompleteCharA || ch == styles->AutoCompleteCharB || ch == styles->AutoCompleteCharC))
    return true;
  const std::u16string one(1, ch);
  return std::find(FTriggerArray.begin(), FTriggerArray.end(), one) != FTriggerArray.end();
}

// ---- Server requests ------------------------------------------------------------------------------

void TQXMemoLSP::ShowSignatureHelp(const TElWideStringList& AList) {
  // The definition's hint list is read and written on the window thread only (the parameter
  // hint fills it the same way); the worker never reads it.
  auto* styles = const_cast<TQXCustomMemoStyles*>(M.HasSyntax() ? M.Syntax().Main() : nullptr);
  if (styles == nullptr || styles->SyntaxName.empty()) return;
  const int top = M.TopLine();
  // With the caret outside the visible rows no hint is shown, and the parameter list stays as it
  // was.
  if (M.CurY() < top || M.CurY() > top + M.VisibleRowMax()) return;
  styles->HintParameter.Parameters.Assign(AList);
  M.ShowParameterHint(false, true);
}

void TQXMemoLSP::UpdateCompletionItem(const TLSPCompletionItem& AItem) {
  TQXMemoCompletion& completion = M.Completion();
  if (!completion.Showing()) return;
  TElWideStringList& entries = completion.AutoCompleteList();
  // An entry is recognised by its label, kind and insert text together, since a label alone can
  // occur more than once.
  const auto matches = [&AItem](TObject* object) -> TLSPCompletionItem* {
    auto* item = dynamic_cast<TLSPCompletionItem*>(object);
    return item != nullptr && item->slabel == AItem.slabel && item->kind == AItem.kind && item->insertText == AItem.insertText ? item : nullptr;
  };
  TLSPCompletionItem* entry = nullptr;
  const TAutoCompletionListBox* box = completion.FormAutoCompletion().list();
  const std::vector<int>& visible = completion.Engine().Visible();
  const int selected = box != nullptr ? box->ItemIndex() : -1;
  // The selected entry is tried first. The box index goes through the visible list: with visible
  // entries 4 and 9, index 1 is entry 9 of the full list.
  if (selected >= 0 && static_cast<std::size_t>(selected) < visible.size()) {
    const int i = visible[static_cast<std::size_t>(selected)];
    if (i >= 0 && i < entries.Count()) entry = matches(entries.GetObject(i));
  }
  // Runs only if the selection did not match, for instance because it moved on before the answer
  // came, and stops at the first match.
  for (int i = 0; entry == nullptr && i < entries.Count(); ++i) entry = matches(entries.GetObject(i));
  if (entry == nullptr) return;
  entry->detail = AItem.detail;
  entry->documentation = AItem.documentation;
  // An empty answer is stored as one blank, so the entry's documentation is no longer empty
  // afterwards.
  if (entry->documentation.value.empty()) entry->documentation.value = u" ";
  M.Hints().ShowHelpInsightHint(AItem.slabel, false, false, entry);
}

void TQXMemoLSP::ApplyChange(const std::u16string& newText, const TLSPRange& range) {
  if (M.Lines().Count() == 0) return;
  // A server's range is clamped to the document: a line past the end is the end, a character
  // past a line's end is that end.
  const auto clamp = [this](const TLSPPosition& at) {
    const int lines = LineCount();
    // The early return for an empty store comes first because lines - 1 is used as an unsigned
    // bound. The comparison stays unsigned, so a huge line number means the last line.
    const int line = static_cast<int>(std::min<std::uint32_t>(at.line, static_cast<std::uint32_t>(lines - 1)));
    const int length = LineLength(line);
    // With 10 lines, the last of length 6, a position of 12:0 becomes 9:6 and not 9:0.
    const int character = at.line >= static_cast<std::uint32_t>(lines) ? length
                                                                      : static_cast<int>(std::min<std::uint32_t>(at.character, static_cast<std::uint32_t>(length)));
    return TUndoPos{character, line};
  };
  TUndoPos start = clamp(range.startPos), end = clamp(range.endPos);
  // Reversed ends are swapped while both are still logical positions; only then are they turned
  // into rows and columns.
  if (end.Y < start.Y || (end.Y == start.Y && end.X < start.X)) std::swap(start, end);
  start = M.UndoEditor().RowPos(start);
  end = M.UndoEditor().RowPos(end);
  // The change is made by selecting the range and replacing the selection, so the selection must
  // be set before the text.
  M.SetSelection2(start.X, start.Y, end.X, end.Y, false, false);
  M.SetSelectionText(newText);
}

}  // namespace wexo
