/** @file QXMemoMatching.cpp
 *  The editor's side of brace, quote and tag matching: the searches run over the editor's rows,
 *  their results go into the highlight records the painter and the annotation bar read, and the
 *  rows that changed are repainted. */
#include "memo/matching/QXMemoMatching.h"

#include <algorithm>
#include <optional>

#include "memo/control/QXCustomMemo.h"
#include "memo/control/QXMemo.h"
#include "memo/lexer/QXMemoSyntax.h"

namespace wexo {

// Connects the matchers to the editor: the source class answers their questions about rows, lexer
// states and recorded brackets from the line store, and the matching object turns their answers
// into the editor's records. The editor members at the end forward to that object, which forgets
// the cached row state, builds a matcher for the one search, runs it within a budget and compares
// old and new positions to tell whether to repaint. The enclosing pair has two routes, a direct
// scan or a request taken and answered later; both start by consuming FHasCursorMoved and share
// FEnclosing, so an unchanged pair causes no update. Cached states hold for one search, so Forget
// must come before the next one.
class TQXMemoMatching::TEditorSource final : public TMatchSource {
public:
  explicit TEditorSource(TQXCustomMemo& memo) : FMemo(memo) {}

  [[nodiscard]] int RowCount() const override { return FMemo.Lines().Count(); }
  [[nodiscard]] std::u16string_view Row(int row) const override {
    if (row < 0 || row >= RowCount()) return {};
    return FMemo.Lines().GetLineView(row);
  }
  [[nodiscard]] TStyle StateAt(int row, int count) override {
    // The searches ask for many positions of few rows: the row's start state is kept.
    if (row != FStartRow) {
      // Row 0 has no row above it and starts from the document's start state; other rows start
      // from the style fetched for the row above.
      FStart = row <= 0 ? StartOfDocumentStyle() : FMemo.GetUpStyle(row - 1, false);
      FStartRow = row;
    }
    // The scan writes into a copy, so the kept start state can serve further positions of the same
    // row. When the scan fails, the start state itself is the answer.
    TStyle st = FStart;
    // Start 1 makes it a partial scan: the state after `count` characters, not the row's end.
    if (count > 0 && !FMemo.GetUpLineStyle(row, 1, count, st, false)) return FStart;
    return st;
  }
  [[nodiscard]] const TQXCustomMemoStyles* DefinitionFor(const TStyle& state) override {
    // Without a syntax the matchers get nullptr and must do without a definition. Otherwise the
    // script type of the state picks it, so two positions of one row can be read with different
    // definitions.
    if (!FMemo.HasSyntax()) return nullptr;
    return FMemo.Syntax().SyntaxStylesForScriptType(state.Properties.ScriptType);
  }
  [[nodiscard]] bool HasSyntax() const override { return FMemo.HasSyntax(); }
  [[nodiscard]] bool IsHtml() const override { return FMemo.IsHtml(); }
  [[nodiscard]] bool XML() const override { return FMemo.XML(); }
  [[nodiscard]] bool AllowSyntaxInStrings() const override { return FMemo.AllowSyntaxInStrings(); }
  [[nodiscard]] std::u16string_view RowBraces(int row, int kind) const override {
    if (row < 0 || row >= RowCount()) return {};
    const TAttribute& a = FMemo.Lines().GetLineAttribute(row);
    // The kinds follow the order in which AddBraceToLine files brackets: kind 1 is Braces1, kind 2
    // Braces2, kind 3 Braces3. An unknown kind yields an empty list.
    switch (kind) {
      case 1: return a.Braces1;
      case 2: return a.Braces2;
      case 3: return a.Braces3;
      default: return {};
    }
  }
  /** Rows and states may have changed since the last search. */
  void Forget() noexcept { FStartRow = -1; }

private:
  TQXCustomMemo& FMemo;
  int FStartRow = -1;
  TStyle FStart;
};

namespace {

/** Rows the word-in-method highlight walks up to its method's head and down to its end. */
constexpr int kMethodRows = 20000;

// A missing end becomes a default point, the same value CheckBraces resets the records to, so "not
// found" before and after compares as unchanged.
TBracePoint ToBrace(const TMatchPoint& p) {
  return p.Found() ? TBracePoint{p.x, p.Y, 1} : TBracePoint{};
}

TTagPosData ToTagPos(const TTagPair& p) {
  TTagPosData t;
  t.StartY = p.StartY;
  t.StartX = p.StartX;
  t.StartLen = p.StartLen;
  t.StartEndY = p.StartEndY;
  t.StartEndX = p.StartEndX;
  t.StartEndLen = p.StartEndLen;
  t.EndY = p.EndY;
  t.EndX = p.EndX;
  t.EndLen = p.EndLen;
  return t;
}

// Compares where the parts of the pair stand and leaves out their lengths, so a pair differing in
// length alone counts as the same.
bool SamePositions(const TTagPosData& a, const TTagPosData& b) {
  return a.StartY == b.StartY && a.StartX == b.StartX && a.StartEndY == b.StartEndY && a.StartEndX == b.StartEndX &&
         a.EndY == b.EndY && a.EndX == b.EndX;
}

bool SameBrace(const TBracePoint& a, const TBracePoint& b) { return a.x == b.x && a.Y == b.Y; }

}  // namespace

TQXMemoMatching::TQXMemoMatching(TQXCustomMemo& memo) : FMemo(memo), FSource(std::make_unique<TEditorSource>(memo)) {}

// Defined here because destroying FSource needs the complete TEditorSource, which is declared in
// this file and not in the header.
TQXMemoMatching::~TQXMemoMatching() = default;

// Dropping the cached row state on each call keeps a state from before an edit out of the next
// search. The object stays owned here; callers get a reference.
TMatchSource& TQXMemoMatching::Source() noexcept {
  FSource->Forget();
  return *FSource;
}

// Searches again for the pair next to the given position, a negative x or y standing for the
// caret's own, and returns true when the stored pair changed or a quote match was aborted.
bool TQXMemoMatching::CheckBraces(int x, int y) {
  TQXCustomMemo& m = FMemo;
  // In the inside mode the stored braces are left as they are, which is also what
  // ClearLineAndBraces does.
  if (m.FHighlightBracesWhenInside.load(std::memory_order_relaxed) || m.Closing() || !m.FLines) return false;
  if (x < 0) x = m.FCurX;
  if (y < 0) y = m.FCurY;
  // The old ends must be saved before the reset below, as the return value comes from comparing
  // them with the new ones.
  const TBracePoint oldLeft = m.FLeftBrace, oldRight = m.FRightBrace;
  m.FLeftBrace = TBracePoint{};
  m.FRightBrace = TBracePoint{};
  // The figures are cleared before the early return, so they don't describe an older search when
  // none is made.
  FLastRowsVisited = 0;
  FLastCharsRead = 0;
  FLastBudgetSpent = false;
  // With highlighting off or the row out of range the pair stays cleared, and the result is still
  // true if one was stored before, so its highlight can be removed.
  if (!m.HighlightBraces() || y < 0 || y >= m.Lines().Count()) return !SameBrace(oldLeft, m.FLeftBrace) || !SameBrace(oldRight, m.FRightBrace);
  FSource->Forget();
  TBraceMatcher matcher(*FSource, FBudget);
  bool aborted = false;
  if (const std::optional<TBracePair> pair = matcher.PairAtCaret(x, y, &aborted)) {
    m.FLeftBrace = ToBrace(pair->Left);
    m.FRightBrace = ToBrace(pair->Right);
  }
  FLastRowsVisited = matcher.RowsVisited();
  FLastCharsRead = matcher.CharsRead();
  FLastBudgetSpent = matcher.BudgetSpent();
  return aborted || !SameBrace(oldLeft, m.FLeftBrace) || !SameBrace(oldRight, m.FRightBrace);
}

// Returns true when a pair was found at other positions than the stored one. False covers several
// cases: the caret is still inside the stored tag, the positions are the same, or no pair was
// found and the record was emptied. CheckTags therefore repaints its remembered rows whatever the
// result.
bool TQXMemoMatching::FindTag(int x, int y, bool bForce) {
  TQXCustomMemo& m = FMemo;
  if (m.Closing() || !m.FLines || !m.HasSyntax()) return false;
  if (x < 0) x = m.FCurX;
  if (y < 0) y = m.FCurY;
  const int rows = m.Lines().Count();
  TTagPosData& t = m.FTagPosData;
  const bool html = m.IsHtml();
  const bool xml = m.XML();
  // Either highlight switch is enough: a document is one kind or the other.
  const bool wanted = bForce ? (html || xml) : ((m.FHighlightHtml && html) || (m.FHighlightXML && xml));
  // x is a 0-based caret column, so x equal to the row's length is still valid: the caret behind
  // the last character. The row test stands before GetLineView so that no missing row is read.
  if (!wanted || y < 0 || y >= rows || x > static_cast<int>(m.Lines().GetLineView(y).size())) {
    t = TTagPosData{};
    return false;
  }
  // Rows may have been deleted since the pair was stored; an end beyond the last row is marked as
  // missing before the tests below use it.
  if (t.StartY >= rows) t.StartY = -1;
  if (t.StartEndY >= rows) t.StartEndY = -1;
  if (t.EndY >= rows) t.EndY = -1;

  // While the caret stays inside the highlighted start or end tag nothing is searched again,
  // as long as the stored tags are still where they were (a new text may have replaced them).
  const auto charAt = [&](int row, int col) -> char16_t {
    // col is 1-based, so column 1 reads text[0]. Positions outside the text give 0, which matches
    // none of the characters looked for.
    if (row < 0 || row >= rows || col < 1) return 0;
    const std::u16string_view text = m.Lines().GetLineView(row);
    return col <= static_cast<int>(text.size()) ? text[static_cast<std::size_t>(col) - 1] : char16_t(0);
  };
  // A stored end that is missing (-1) passes, but at least one end must exist, and an existing end
  // must still stand on an expected character.
  const bool stored = (t.StartY >= 0 || t.EndY >= 0) && (t.StartY < 0 || charAt(t.StartY, t.StartX) == u'<') &&
                      (t.EndY < 0 || std::u16string_view(u"<?%>/").find(charAt(t.EndY, t.EndX)) != std::u16string_view::npos);
  const int cx = m.FCurX, cy = m.FCurY;
  const bool startOneRow = t.StartEndY == t.StartY;
  const bool startSpansRows = t.StartY >= 0 && t.StartEndY > t.StartY;
  // For a start tag on one row with StartX 1, StartEndX 5 and StartEndLen 1, caret columns 2 to 4
  // count as inside, 1 and 5 do not. When the tag spans rows, its first row counts from behind
  // StartX on, its last row up to its end, and the rows between at whatever column.
  const bool insideStored =
      stored && ((t.StartY >= 0 && cy == t.StartY && startOneRow && t.StartX < cx && cx < t.StartEndX + t.StartEndLen - 1) ||
                 (startSpansRows && cy == t.StartY && t.StartX < cx) || (startSpansRows && t.StartY < cy && cy < t.StartEndY) ||
                 (startSpansRows && cy == t.StartEndY && cx < t.StartEndX + t.StartEndLen - 2) ||
                 (t.EndY >= 0 && cy == t.EndY && t.EndX <= cx && cx < t.EndX + t.EndLen - 1));
  if (insideStored) return false;

  const TTagPosData old = t;
  // The record is emptied before the search, so a search without result leaves no outdated pair
  // behind.
  t = TTagPosData{};
  FSource->Forget();
  TTagMatcher matcher(*FSource, FBudget);
  TTagPair pair;
  if (!matcher.FindPair(x, y, pair)) return false;
  t = ToTagPos(pair);
  return !SamePositions(old, t);
}

void TQXMemoMatching::CheckTags() {
  TQXCustomMemo& m = FMemo;
  m.SetUpdateCheckTagsToHighlight(false);
  if (m.Closing() || !m.FLines) return;
  // On entry the array still holds the rows of the previous pair. The new rows are added to them,
  // so one pass both removes the old highlight and draws the new one.
  std::array<int, 21>& rows = m.FTaglines;
  const int count = m.Lines().Count();
  const auto add = [&](int row) {
    if (row < 0) return;
    // A row already listed is not added twice. Slots with -1 are free, and a full array takes no
    // more rows.
    if (std::find(rows.begin(), rows.end(), row) != rows.end()) return;
    const auto freeSlot = std::find(rows.begin(), rows.end(), -1);
    if (freeSlot != rows.end()) *freeSlot = row;
  };
  if (FindTag(-1, -1, false)) {
    const TTagPosData& t = m.FTagPosData;
    add(t.StartY);
    // If the start tag's end lies beyond the document, the loop below has nothing to add and the
    // tag's first row alone is listed.
    const int startEnd = t.StartEndY >= count ? t.StartY : t.StartEndY;
    for (int r = t.StartY + 1; r <= startEnd && r >= 0; ++r) add(r);
    add(t.EndY >= count ? -1 : t.EndY);
  }
  for (const int row : rows) {
    if (row < 0 || row >= count) continue;
    m.RedrawLine(row);
    m.DrawAnnotationLine(row);
  }
  // What remains for the next call are the rows of the current pair; a missing end leaves -1, a
  // free slot.
  rows.fill(-1);
  const TTagPosData& t = m.FTagPosData;
  rows[0] = std::max(t.StartY, -1);
  rows[1] = std::max(t.StartEndY, -1);
  rows[2] = std::max(t.EndY, -1);
}

// Tries three kinds of partner in turn: tags, brackets or quotes, then the ends of the current
// fold. The first one whose end touches the caret decides and the method returns, even when the
// other end is missing and the caret stays put.
void TQXMemoMatching::Jump() {
  TQXCustomMemo& m = FMemo;
  if (m.Closing() || !m.FLines) return;
  const int cx = m.FCurX, cy = m.FCurY;
  TTagPosData t = m.FTagPosData;
  // The tag pair too is looked for again with the command's bounds.
  if ((m.IsHtml() || m.XML()) && m.HasSyntax() && cy >= 0 && cy < m.Lines().Count()) {
    FSource->Forget();
    TTagMatcher matcher(*FSource, FCommandBudget);
    // If this search finds no pair, the copy of the stored one stays in use.
    if (TTagPair pair; matcher.FindPair(cx, cy, pair)) t = ToTagPos(pair);
  }
  if (t.StartLen > 0 || t.EndLen > 0) {
    // StartX is 1-based and cx 0-based, hence the cx + 1: with StartX 5 and StartLen 4 the caret
    // may stand at columns 4 to 9.
    if (cy == t.StartY && t.StartX <= cx + 1 && cx <= t.StartX + t.StartLen) {
      if (t.EndY >= 0 && t.EndX >= 0) m.SetTextCursor(t.EndX, t.EndY, true);
      return;
    }
    if (cy == t.EndY && t.EndX <= cx + 1 && cx <= t.EndX + t.EndLen) {
      if (t.StartY >= 0 && t.StartX >= 0) m.SetTextCursor(t.StartX, t.StartY, true);
      return;
    }
  }
  TBracePoint l = m.FLeftBrace, r = m.FRightBrace;
  // The pair next to the caret is looked for again with the command's own bounds: the one the
  // caret move stored may have given up on a partner far away, or be the enclosing pair.
  if (cy >= 0 && cy < m.Lines().Count()) {
    FSource->Forget();
    TBraceMatcher matcher(*FSource, FCommandBudget);
    if (const std::optional<TBracePair> pair = matcher.PairAtCaret(cx, cy)) {
      l = ToBrace(pair->Left);
      r = ToBrace(pair->Right);
    }
  }
  // l.x equals cx when the caret is right behind the opener and cx + 1 when it is right before it.
  // For "(a)" in columns 1 to 3, carets 0 and 1 jump to column 3, behind the closer; carets 2 and
  // 3 jump to column 0, before the opener, which is why l.x - 1 is used on the way back.
  if ((l.x == cx || l.x == cx + 1) && l.Y == cy) {
    if (r.x >= 0 && r.Y >= 0) m.SetTextCursor(r.x, r.Y, true);
    return;
  }
  if ((r.x == cx || r.x == cx + 1) && r.Y == cy) {
    if (l.x >= 0 && l.Y >= 0) m.SetTextCursor(l.x - 1, l.Y, true);
    return;
  }
  // From the fold's first row the jump goes to its last row and the other way round; on other rows
  // target stays -1 and nothing happens.
  int target = -1;
  if (cy == m.FCurFoldStart) target = m.FCurFoldEnd;
  else if (cy == m.FCurFoldEnd) target = m.FCurFoldStart;
  if (target < 0 || target >= m.Lines().Count()) return;
  const std::u16string_view row = m.Lines().GetLineView(target);
  // The caret lands on the first character that is neither space nor tab, or at column 0 in a
  // blank row.
  const std::size_t first = row.find_first_not_of(u" \t");
  m.SetTextCursor(first == std::u16string_view::npos ? 0 : static_cast<int>(first), target, true);
}

// Moves the stored tag columns on the caret's row by delta, without a new search, and tells
// whether a column moved. With StartX 1, StartEndX 6, EndX 10 and the caret at 4, a delta of 1
// gives StartEndX 7 and, if the end tag is on the same row, EndX 11.
bool TQXMemoMatching::ShiftTags(int delta) {
  TQXCustomMemo& m = FMemo;
  if (delta == 0 || !m.FLines || !(m.FHighlightHtml || m.FHighlightXML)) return false;
  const int cx = m.FCurX, cy = m.FCurY;
  if (cy < 0 || cy >= m.Lines().Count() || cx < 0 || cx > static_cast<int>(m.Lines().GetLineView(cy).size())) return false;
  TTagPosData& t = m.FTagPosData;
  bool moved = false;
  // The caret column is 0-based and the tag columns 1-based: "after StartX" is cx >= StartX.
  if (t.StartY >= 0 && t.StartY == cy && t.StartEndY == cy && cx >= t.StartX && cx < t.StartEndX) {
    t.StartEndX += delta;
    moved = true;
  } else if (t.StartY >= 0 && t.StartY < t.StartEndY && cy == t.StartEndY && cx < t.StartEndX) {
    // The start tag spans rows here, and the caret is on its last one, so the column of its end is
    // the one to move.
    t.StartEndX += delta;
    moved = true;
  }
  // A separate test, not another else branch, because one row can hold both the start tag's end
  // and the end tag.
  if (t.EndY >= 0 && cy == t.EndY && cx < t.EndX) {
    t.EndX += delta;
    moved = true;
  }
  return moved;
}

void TQXMemoMatching::ScanEnclosing() {
  TQXCustomMemo& m = FMemo;
  if (m.Closing() || !m.FLines || !m.FHasCursorMoved) return;
  // Clearing the flag before the search makes one caret move cost one search. TakeEnclosingRequest
  // consumes the same flag, so a move handled here is not handed out there.
  m.FHasCursorMoved = false;
  FSource->Forget();
  TBraceMatcher matcher(*FSource, FBudget);
  const TBracePair pair = matcher.EnclosingPair(m.FCurX, m.FCurY);
  if (pair == FEnclosing) return;
  FEnclosing = pair;
  m.UpdateBraceLines(pair.Left.x, pair.Left.Y, pair.Right.x, pair.Right.Y);
}

namespace {
/** Adds the time of its scope to a total. */
class TTimed {
public:
  explicit TTimed(std::chrono::nanoseconds& total) noexcept : FTotal(total), FStart(std::chrono::steady_clock::now()) {}
  // Adding the time in the destructor also counts calls that leave by an early return. The total
  // is held by reference and must outlive the scope.
  ~TTimed() { FTotal += std::chrono::steady_clock::now() - FStart; }
  TTimed(const TTimed&) = delete;
  TTimed& operator=(const TTimed&) = delete;

private:
  std::chrono::nanoseconds& FTotal;
  std::chrono::steady_clock::time_point FStart;
};
}  // namespace

// Copies the caret and the document's switches into the request and consumes the caret move; false
// means there is nothing to search and leaves the request untouched.
bool TQXMemoMatching::TakeEnclosingRequest(TEnclosingRequest& request) {
  const TTimed timed(FWindowTime);
  TQXCustomMemo& m = FMemo;
  if (m.Closing() || !m.FLines || !m.FHasCursorMoved) return false;
  m.FHasCursorMoved = false;
  request.Rows = m.Lines().Count();
  // The inner max keeps the upper bound at 0 for an empty document, since std::clamp needs a range
  // that is not reversed. X is then 0 too, and no row is read.
  request.Y = std::clamp(m.FCurY, 0, std::max(request.Rows - 1, 0));
  request.X = std::clamp(m.FCurX, 0, request.Rows > 0 ? static_cast<int>(m.Lines().GetLineView(request.Y).size()) : 0);
  request.HasSyntax = m.HasSyntax();
  request.Html = m.IsHtml();
  request.Xml = m.XML();
  request.SyntaxInStrings = m.AllowSyntaxInStrings();
  return true;
}

// Takes over the result of a request made by TakeEnclosingRequest, provided the caret has not
// moved and the row count is the same as then.
void TQXMemoMatching::EnclosingFound(const TEnclosingRequest& request, const TBracePair& pair, bool complete) {
  const TTimed timed(FWindowTime);
  ++FHandOvers;
  TQXCustomMemo& m = FMemo;
  if (m.Closing() || !m.FLines) return;
  if (!complete) {
    // An unfinished search sets the flag again, so the next TakeEnclosingRequest hands out a new
    // request; the partial pair is dropped.
    m.FHasCursorMoved = true;
    return;
  }
  // A caret that moved on meanwhile has its own search coming.
  if (m.FHasCursorMoved || m.Lines().Count() != request.Rows) return;
  if (pair == FEnclosing) return;
  FEnclosing = pair;
  m.UpdateBraceLines(pair.Left.x, pair.Left.Y, pair.Right.x, pair.Right.Y);
}

void TQXMemoMatching::WordInMethod() {
  TQXCustomMemo& m = FMemo;
  if (m.Closing() || !m.FLines || !m.HasSyntax()) return;
  std::u16string word;
  const int rows = m.Lines().Count();
  // While CanCopy() is true the word stays empty, which leads to clearing a word highlighted
  // earlier.
  if (!m.CanCopy() && m.FCurY >= 0 && m.FCurY < rows) {
    const std::u16string_view row = m.Lines().GetLineView(m.FCurY);
    // Both ends start at the caret and spread to the nearest separators. In "foo bar" with the
    // caret at 5, s goes back to 4 and e on to 7, giving "bar".
    int s = std::clamp(m.FCurX, 0, static_cast<int>(row.size()));
    int e = s;
    while (s > 0 && !m.IsWordSeparator(row[static_cast<std::size_t>(s) - 1])) --s;
    while (e < static_cast<int>(row.size()) && !m.IsWordSeparator(row[static_cast<std::size_t>(e)])) ++e;
    word = std::u16string(row.substr(static_cast<std::size_t>(s), static_cast<std::size_t>(e - s)));
  }
  // While the word is the same as the stored one, neither the walks nor an update are repeated.
  if (word == FWordUnderCursor) return;
  const bool shown = !FWordUnderCursor.empty();
  const auto clear = [&](bool notify) {
    FWordUnderCursor.clear();
    FWordStartY = FWordEndY = -1;
    if (notify) m.UpdateMatchingWordsInMethod(u"", -1, -1);
  };
  if (word.empty()) {
    // An empty word that differs from the stored one means a word was stored, so the update is due
    // without asking `shown`.
    clear(true);
    return;
  }
  FWordUnderCursor = word;
  // The method: the nearest live fold head at or above the caret of a function-like kind. The
  // walks read only row attributes, a few nanoseconds each, and stop after kMethodRows.
  const auto methodKind = [](TCEListItemType k) {
    return k == TCEListItemType::ceStruct || k == TCEListItemType::ceFunction || k == TCEListItemType::ceMethod ||
           k == TCEListItemType::ceConstructor || k == TCEListItemType::ceDestructor ||
           k == TCEListItemType::ceProperty;
  };
  int head = -1;
  // Looks at the caret's row and up to kMethodRows rows above it, stopping at the start of the
  // document.
  for (int r = m.FCurY, n = 0; r >= 0 && n <= kMethodRows; --r, ++n) {
    const TAttribute& a = m.Lines().GetLineAttribute(r);
    if (a.NodeHead() && a.NodeTopIdNr > 0 && methodKind(a.ceListItem)) {
      head = r;
      break;
    }
  }
  if (head < 0) {
    // No method around: the highlight is told to go if a word was stored before this call,
    // otherwise the reset is silent.
    clear(shown);
    return;
  }
  const int id = m.Lines().GetLineAttribute(head).NodeTopIdNr;
  int end = -1;
  for (int r = head + 1, n = 0; r < rows && n <= kMethodRows; ++r, ++n) {
    const TAttribute& a = m.Lines().GetLineAttribute(r);
    // Rows that end no fold are skipped, and the end of a nested fold is passed over because its
    // id differs. One row can close several folds; then the head's id is looked for in the row's
    // list instead of its single id.
    if (!a.NodeEnd()) continue;
    const bool listed = !a.NodeTopIdNrList.empty() && !a.SelNodeEnd()
                            ? std::find(a.NodeTopIdNrList.begin(), a.NodeTopIdNrList.end(), id) != a.NodeTopIdNrList.end()
                            : a.NodeTopIdNr == id;
    if (listed) {
      end = r;
      break;
    }
  }
  if (end < 0) return;
  // The nearest head above may belong to a method that has already ended: with the head in row 10,
  // its end in row 20 and the caret in row 25, the caret is outside and the highlight is cleared.
  if (m.FCurY > end) {
    clear(true);
    return;
  }
  FWordStartY = head;
  FWordEndY = end;
  m.UpdateMatchingWordsInMethod(FWordUnderCursor, head, end);
}

// ---- Where a position lies in HTML ------------------------------------------------------------

namespace {

/** The tag test shared by the two HTML predicates; `nameCounts`: a tag name is inside too. */
bool TagStateAt(TMatchSource& source, int x, int y, bool nameCounts) {
  if (!source.IsHtml() || y < 0 || y >= source.RowCount()) return false;
  const std::u16string_view row = source.Row(y);
  if (x < 0 || x > static_cast<int>(row.size())) return false;
  // The state after the first x characters, that is, just left of the caret.
  const TStyleProperties p = source.StateAt(y, x).Properties;
  // In script code outside a tag a "<" left of the caret does not begin a tag, so this test must
  // come before the character tests.
  if (p.InScript() && !p.InTag()) return false;
  if (p.BracketId == 1) return false;
  // Reads the character `back` places left of the caret, or NUL where the row starts sooner. With
  // "</" and x 2, before(2) is "<" and before(1) is "/".
  const auto before = [&](int back) { return x >= back ? row[static_cast<std::size_t>(x - back)] : u'\0'; };
  return before(1) == u'<' || (before(2) == u'<' && before(1) == u'/') || p.InTag() || (nameCounts && p.TagName());
}

/** Case-insensitive `style="` in row from column `from`; the index of its quote or -1. */
int StyleQuoteIn(std::u16string_view row, int from) {
  static constexpr std::u16string_view kWord = u"style=\"";
  // Adding the word's length to i, instead of subtracting it from the row's size, avoids unsigned
  // wraparound in rows shorter than the word. For `<p style="` the match starts at 3 and the
  // result is 3 + 7 - 1 = 9, the quote.
  for (std::size_t i = static_cast<std::size_t>(std::max(from, 0)); i + kWord.size() <= row.size(); ++i) {
    bool same = true;
    for (std::size_t k = 0; k < kWord.size() && same; ++k) {
      const char16_t c = row[i + k];
      // Folds the letters A to Z alone; the word compared with is already in lower case.
      same = (c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c) == kWord[k];
    }
    // Attributes stand apart: "data-style" is another one.
    if (same && (i == 0 || row[i - 1] == u' ' || row[i - 1] == u'\t')) return static_cast<int>(i + kWord.size() - 1);
  }
  return -1;
}

}  // namespace

bool TQXMemoMatching::IsHTMLTagAt(int x, int y) { return TagStateAt(Source(), x, y, true); }

bool TQXMemoMatching::IsInsideTagAt(int x, int y) {
  if (!FMemo.IsHtml()) return false;
  // A position in a style value counts as inside whatever the tag test says. Note the argument
  // order: IsInStyleAttribute takes the row first.
  return IsInStyleAttribute(y, x) || TagStateAt(Source(), x, y, false);
}

bool TQXMemoMatching::IsInTagOrBlock(int x, int y) {
  TMatchSource& source = Source();
  if (!source.HasSyntax() || y < 0 || y >= source.RowCount()) return false;
  // A column beyond the row's end is read as the end of the row.
  x = std::clamp(x, 0, static_cast<int>(source.Row(y).size()));
  const TStyle st = source.StateAt(y, x);
  if (source.IsHtml()) return st.Properties.InTag() || st.Properties.TagName();
  return st.Block.Id > 0;
}

bool TQXMemoMatching::IsInStyleAttribute(int line, int x) {
  TMatchSource& source = Source();
  if (line < 0 || line >= source.RowCount()) return false;
  x = std::clamp(x, 0, static_cast<int>(source.Row(line).size()));
  // TagFromCursor takes cx and cy by reference and moves them to the tag it finds; the loops below
  // use them as the tag's start, so x and line must stay unchanged.
  int cx = x + 1;
  int cy = line;
  TTagMatcher matcher(source, FBudget);
  const std::u16string name = matcher.TagFromCursor(cx, cy);
  // End tags and comments hold no attributes.
  if (name.empty() || name[0] == u'/' || name == u"!--") return false;
  // The opening quotes of style values between the tag's "<" and the position.
  std::vector<std::pair<int, int>> opens;
  for (int r = cy; r <= line; ++r) {
    const std::u16string_view row = source.Row(r);
    for (int q = StyleQuoteIn(row, r == cy ? cx : 0); q >= 0; q = StyleQuoteIn(row, q + 1)) opens.emplace_back(r, q);
  }
  if (opens.empty()) return false;
  // The nearest quote before the position decides: inside when it opens a style value.
  for (int r = line; r >= cy; --r) {
    const std::u16string_view row = source.Row(r);
    // In the position's own row the walk starts at the character left of it, in earlier rows at
    // their last character.
    const int last = r == line ? x - 1 : static_cast<int>(row.size()) - 1;
    // Take `<p style="a" id="b">`: at x 11 the first quote met going back is at 9, a listed
    // opener, so the position is inside. At x 12 it is the closing quote at 11, which is not
    // listed, so it is outside.
    for (int i = last; i >= (r == cy ? cx - 1 : 0); --i)
      if (row[static_cast<std::size_t>(i)] == u'"') return std::find(opens.begin(), opens.end(), std::pair{r, i}) != opens.end();
  }
  return false;
}

// ---- The editor's members -----------------------------------------------------------------------

void TQXCustomMemo::AddBraceToLine(int Row, char16_t Brace) {
  if (Closing() || !FLines || Row < 0 || Row >= FLines->Count()) return;
  // The character's place among the left or right braces gives its kind, so both halves of a pair
  // go into one list. Characters are appended in call order, so a row's brackets must be added
  // from left to right to keep the lists in row order.
  const std::size_t k = FLeftBraces.find(Brace) != std::u16string::npos ? FLeftBraces.find(Brace) : FRightBraces.find(Brace);
  if (k == std::u16string::npos || k > 2) return;  // quotes are not recorded
  TAttribute* a = FLines->GetMutableLineAttribute(Row);
  if (a == nullptr) return;
  (k == 0 ? a->Braces1 : k == 1 ? a->Braces2 : a->Braces3).push_back(Brace);
}

bool TQXCustomMemo::CheckBracesToHighlight(int x, int Y) { return FMatching->CheckBraces(x, Y); }

bool TQXCustomMemo::FindMatchingTag(int x, int y, bool bForce) { return FMatching->FindTag(x, y, bForce); }

void TQXCustomMemo::CheckTagsToHighlight() { FMatching->CheckTags(); }

void TQXCustomMemo::JumpToMatchingBrace() { FMatching->Jump(); }

bool TQXCustomMemo::UpdateTagPositions(int delta) { return FMatching->ShiftTags(delta); }

void TQXCustomMemo::ScanEnclosingBraces() { FMatching->ScanEnclosing(); }

void TQXCustomMemo::HighlightWordInMethod() { FMatching->WordInMethod(); }

// The guards stand here and in the members below because the position tests in the matching object
// read the rows without checking for closing or a missing line store.
bool TQXCustomMemo::IsCaretInTag() { return !Closing() && FLines && FMatching->IsInsideTagAt(FCurX, FCurY); }

bool TQXCustomMemo::IsHTMLTagAt(int X, int Y) { return !Closing() && FLines && FMatching->IsHTMLTagAt(X, Y); }

bool TQXCustomMemo::IsInsideTagAt(int X, int Y) { return !Closing() && FLines && FMatching->IsInsideTagAt(X, Y); }

bool TQXCustomMemo::IsInTagOrBlock(int X, int Y, bool bRealPos) {
  if (Closing() || !FLines || Y < 0 || Y >= FLines->Count()) return false;
  // Without bRealPos, X is first converted by ToRealCursorPos, as the test works on character
  // indexes of the row.
  return FMatching->IsInTagOrBlock(bRealPos ? X : ToRealCursorPos(X, Y), Y);
}

bool TQXCustomMemo::IsInStyleAttribute(int line, int x) {
  return !Closing() && FLines && FMatching->IsInStyleAttribute(line, x);
}

void TQXCustomMemo::ClearLineAndBraces(bool ARedraw) {
  if (FHighlightBracesWhenInside.load(std::memory_order_relaxed)) return;
  FLeftBrace = TBracePoint{};
  FRightBrace = TBracePoint{};
  if (ARedraw) Invalidate();
}

std::u16string TQXCustomMemo::TagFromCursor(int& cx, int& cy) {
  if (Closing() || !FLines) return {};
  TTagMatcher matcher(FMatching->Source(), FMatching->Budget());
  return matcher.TagFromCursor(cx, cy);
}

std::u16string TQXCustomMemo::ScriptTagFromCursor(int& start) const {
  // start is set before the checks, so the caller gets a defined value on an early return as well.
  start = 0;
  if (!FLines || FCurY < 0 || FCurY >= FLines->Count()) return {};
  return ScriptTagAt(FLines->GetLineView(FCurY), FCurX, start);
}

void TQXMemo::acnMatchingBrace() { JumpToMatchingBrace(); }

}  // namespace wexo
