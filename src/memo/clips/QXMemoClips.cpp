// The active snippet clip: insertion, the visit of its stops, the fields following the edits and
// their boxes.
#include "memo/clips/QXMemoClips.h"

#include <QPainter>

#include <algorithm>
#include <climits>

#include "memo/carets/QXMemoCarets.h"
#include "memo/control/QXMemo.h"
#include "memo/control/QXMemoUtils.h"
#include "memo/editing/QXMemoUndo.h"
#include "platform/qt/Canvas.h"
#include "text/strings/QXUniUtils.h"
#include "text/undo/QXUndo.h"

namespace wexo {

namespace {

// The search resumes after the inserted text, so a replacement that itself contains the marker is
// not replaced again and the loop ends.
std::u16string ReplaceAll(std::u16string s, std::u16string_view what, std::u16string_view with) {
  for (std::size_t at = s.find(what); at != std::u16string::npos; at = s.find(what, at + with.size()))
    s.replace(at, what.size(), with);
  return s;
}

/** Named clips: every line after the first starts like the selection's row before it. */
std::u16string Reindented(std::u16string_view value, std::u16string_view prefix, bool tabsAsSpaces, int tabSize) {
  std::u16string out;
  std::size_t start = 0;
  bool first = true;
  for (;;) {
    std::size_t at = value.find(u'\n', start);
    std::u16string_view line = value.substr(start, at == std::u16string_view::npos ? std::u16string_view::npos : at - start);
    if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
    std::u16string piece = first ? std::u16string(line) : std::u16string(prefix) + std::u16string(line);
    if (tabsAsSpaces) {
      bool changed = false;
      piece = ExpandTabs(piece, tabSize, changed);
    }
    // Breaks are written as CR LF whether the value had LF or CR LF, since a trailing CR was taken
    // off the line above.
    if (!first) out += u"\r\n";
    out += piece;
    first = false;
    if (at == std::u16string_view::npos) break;
    start = at + 1;
  }
  return out;
}

/** Columns of `line` after its tabs are expanded. */
int ExpandedColumn(std::u16string_view line, int column, int tabSize) {
  bool changed = false;
  // Expands just the text before the column and takes its length, so a tab at or after the column
  // has no effect on the result.
  return static_cast<int>(ExpandTabs(line.substr(0, static_cast<std::size_t>(column)), tabSize, changed).size());
}

}  // namespace

TQXMemoClips::TQXMemoClips(TQXMemo& memo) : M(memo) {}

// Hands the clip's state to the memo. Whatever changes the stop count, the index or the line range
// has to end in this call, or the memo's copies go stale.
void TQXMemoClips::Publish() {
  M.SetClipTabs(FTabs);
  M.SetClipTabIndex(FTabIndex);
  M.SetClipStartLine(FStartLine);
  M.SetClipEndLine(FEndLine);
}

// Replaces the selection, or inserts at the caret, with the clip's plain text, then records where
// its fields landed and selects the first stop. Markers and indentation are settled before the
// fields are parsed, because the field positions must describe the final text.
void TQXMemoClips::Expand(std::u16string_view name, std::u16string_view value, int tabs) {
  if (M.ReadOnly() || M.SyncEdit()) return;
  // A quiet exit leaves the selection in place, which is still needed below as the range to
  // replace.
  if (Active()) Exit(true);
  if (M.HasMultiCarets()) M.ExitMultiEditMode();
  TQXMemoStrings& store = M.Lines();
  if (store.Count() == 0) store.DoAdd(u"");
  int sx = 0, sy = 0, ex = 0, ey = 0;
  const bool selected = M.CanCopy();
  if (selected) {
    M.OrderedSelection(sx, sy, ex, ey);
  } else {
    sx = ex = M.CurX();
    sy = ey = M.CurY();
  }
  sy = std::clamp(sy, 0, store.Count() - 1);
  sx = std::max(sx, 0);

  std::u16string text(value);
  const bool bracketMarker = text.find(u"[[sel]]") != std::u16string::npos;
  // "%sel%" counts as a marker only when "[[sel]]" does not occur; in a value with both it stays
  // text.
  const bool percentMarker = !bracketMarker && text.find(u"%sel%") != std::u16string::npos;
  // The selected text is read before InsertText replaces it. With nothing selected the marker
  // gives way to empty text.
  const std::u16string selection = (bracketMarker || percentMarker) && selected ? M.GetSelectionText() : std::u16string();
  if (!name.empty()) {
    const std::u16string_view row = store.GetLineView(sy);
    text = Reindented(text, row.substr(0, std::min<std::size_t>(row.size(), static_cast<std::size_t>(sx))), M.TabAsSpaces(),
                      M.TabSize());
  }
  // The selection goes in after the reindenting, so its own lines do not receive the row's prefix
  // a second time.
  if (bracketMarker) text = ReplaceAll(std::move(text), u"[[sel]]", selection);
  else if (percentMarker) text = ReplaceAll(std::move(text), u"%sel%", selection);

  clips::TPlainClip plain = clips::ParseClipFields(text);
  if (!M.PreserveTab() && plain.Text.find(u'\t') != std::u16string::npos) {
    // The insertion expands the tabs line by line: the fields' columns go with them.
    std::vector<std::u16string_view> lines;
    for (std::size_t start = 0;;) {
      const std::size_t at = plain.Text.find(u'\n', start);
      std::u16string_view line = std::u16string_view(plain.Text).substr(start, at == std::u16string::npos ? std::u16string::npos : at - start);
      if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
      lines.push_back(line);
      if (at == std::u16string::npos) break;
      start = at + 1;
    }
    for (clips::TClipField& f : plain.Fields) {
      const std::u16string_view line = lines[static_cast<std::size_t>(f.Line)];
      // The end is computed while Column still holds the unexpanded value; the new length is then
      // the distance between the two expanded columns.
      const int end = ExpandedColumn(line, f.Column + f.Length, M.TabSize());
      f.Column = ExpandedColumn(line, f.Column, M.TabSize());
      f.Length = end - f.Column;
    }
  }

  // Where the text will start: the selection's start, or the caret; past a row's end the
  // insertion pads with blanks unless the caret cannot stand there.
  const int rowLength = store.GetLineLength(sy);
  if (sx > rowLength && (M.WordWrap() || M.ForceWrap() || M.FNotepadCursor)) sx = rowLength;
  const TUndoPos at = M.UndoPosOf(sx, sy);

  TQXUndoList& undo = M.InternalUndoList();
  const int countBefore = undo.Count();
  if (!plain.Text.empty() || selected) M.InsertText(plain.Text, false);
  if (undo.Count() > countBefore || (undo.Count() == countBefore && undo.Pos() == 0 && countBefore > 0)) {
    if (TUndo* record = undo.Items(undo.Pos())) record->SetExpandAbbreviation(true);
  }

  int lineCount = 1;
  for (const char16_t c : plain.Text) lineCount += c == u'\n' ? 1 : 0;
  // The positions below already describe the text after the insertion, so they are stored once
  // InsertText is done. Stored earlier, they could be moved by TextChanged for that same
  // insertion.
  FFields.clear();
  FFields.reserve(plain.Fields.size());
  for (const clips::TClipField& f : plain.Fields) {
    const int col = (f.Line == 0 ? at.X : 0) + f.Column;
    FFields.push_back({{col, at.Y + f.Line}, {col + f.Length, at.Y + f.Line}, f.Number});
  }
  FTabs = std::max(0, tabs);
  FStartLine = at.Y;
  FEndLine = at.Y + lineCount - 1;
  FTabIndex = 1;
  Publish();
  M.ClearSelection(false);
  // With no stops the index 1 is already past the count, so this ends the clip at once.
  SelectNext();
  M.StartClipCompletionTimer(tabs, plain.Text);
  M.Invalidate();
}

bool TQXMemoClips::HasStop(int n) const {
  return std::any_of(FFields.begin(), FFields.end(), [n](const TField& f) { return f.Number == n; });
}

// FTabIndex holds the next stop to visit, not the current one. Running past the last stop ends the
// clip and returns false, which leaves the key that asked for it unused.
bool TQXMemoClips::SelectNext() {
  if (FTabIndex <= 0) return false;
  // Numbers a clip does not use are passed over (a snippet may start at $2).
  while (FTabIndex <= FTabs && !HasStop(FTabIndex)) ++FTabIndex;
  if (FTabIndex > FTabs) {
    Exit(false);
    return false;
  }
  SelectStop(FTabIndex);
  return true;
}

bool TQXMemoClips::SelectPrevious() {
  if (FTabIndex <= 0) return false;
  // The current stop is FTabIndex - 1, so the search starts one below it: at stop 3 the index is 4
  // and the search begins at 2. If no lower stop exists the clip stays as it is.
  int n = FTabIndex - 2;
  while (n >= 1 && !HasStop(n)) --n;
  if (n < 1) return false;
  SelectStop(n);
  return true;
}

// Selects the fields that share number n. Callers must make sure that at least one exists, as
// SelectNext and SelectPrevious do through HasStop, because hits[0] is read without a test.
void TQXMemoClips::SelectStop(int n) {
  if (M.HasMultiCarets()) M.ExitMultiEditMode();
  std::vector<const TField*> hits;
  for (const TField& f : FFields)
    if (f.Number == n) hits.push_back(&f);
  FTabIndex = n + 1;
  Publish();
  TQXMemoUndo& adapter = M.UndoEditor();
  // Without multi-caret editing just the first of several equal fields is selected; otherwise each
  // gets its own caret and selection, so that typing fills them together.
  if (hits.size() == 1 || !M.AllowMultiEditMode()) {
    const TUndoPos s = adapter.RowPos(hits[0]->Start), e = adapter.RowPos(hits[0]->End);
    M.SetSelection2(s.X, s.Y, e.X, e.Y, true, false);
    M.SetTextCursor(e.X, e.Y, false);
  } else {
    M.ClearSelection(false);
    for (const TField* f : hits) {
      const TUndoPos s = adapter.RowPos(f->Start), e = adapter.RowPos(f->End);
      M.Carets().AddMultiCursorPos(s.X, s.Y, e.X, e.Y, e.X, e.Y);
    }
    M.SetMultiEditMode(true);
  }
  M.Invalidate();
}

// Resets the clip. The quiet form leaves selection and carets alone for a caller that still needs
// them; the other also drops them.
void TQXMemoClips::Exit(bool bQuiet) {
  // Noted before the fields are cleared, so that a repaint is asked for only when there was
  // something to take off the screen.
  const bool wasActive = FTabs > 0 || !FFields.empty();
  FFields.clear();
  FTabs = 0;
  FTabIndex = -1;
  FStartLine = -1;
  FEndLine = -1;
  Publish();
  if (bQuiet) {
    if (wasActive) M.Invalidate();
    return;
  }
  if (M.HasMultiCarets()) M.ExitMultiEditMode();
  M.ClearSelection(false);
  if (wasActive) M.Invalidate();
}

// Carries position p over an edit that replaced from..oldEnd with from..newEnd. If columns 5 to 5
// become 5 to 8, a p at 5 stays with bStickLeft and moves to 8 without it.
TUndoPos TQXMemoClips::Moved(TUndoPos p, TUndoPos from, TUndoPos oldEnd, TUndoPos newEnd, bool bStickLeft) {
  if (p < from || (bStickLeft && p == from && from == oldEnd)) return p;
  if (p < oldEnd) return from;
  if (p.Y == oldEnd.Y) return {newEnd.X + (p.X - oldEnd.X), newEnd.Y};
  return {p.X, p.Y + (newEnd.Y - oldEnd.Y)};
}

void TQXMemoClips::TextChanged(TUndoPos from, TUndoPos oldEnd, TUndoPos newEnd) {
  if (!Active()) return;
  for (TField& f : FFields) {
    // A start stays put and an end moves on when text is inserted exactly there, so typing at
    // either edge of a field, or into an empty one, extends it.
    f.Start = Moved(f.Start, from, oldEnd, newEnd, true);
    f.End = Moved(f.End, from, oldEnd, newEnd, false);
  }
  // Stands for a column behind any text, so that an edit on the last line falls before it and a
  // break typed there moves the end line down. Half of INT_MAX leaves room for the additions in
  // Moved.
  constexpr int kLineEnd = INT_MAX / 2;
  FStartLine = Moved({0, FStartLine}, from, oldEnd, newEnd, true).Y;
  FEndLine = Moved({kLineEnd, FEndLine}, from, oldEnd, newEnd, false).Y;
  Publish();
}

void TQXMemoClips::Paint(platform::qt::TCanvas& Canvas, int row, const platform::TRect& Band) {
  if (!Active() || FFields.empty() || M.Closing()) return;
  int sx = 0, sy = 0, ex = 0, ey = 0;
  M.OrderedSelection(sx, sy, ex, ey);
  if (sy != ey) return;
  TQXMemoUndo& adapter = M.UndoEditor();
  const int line = M.UndoPosOf(0, row).Y;
  if (line < FStartLine || line > FEndLine) return;
  // The binary search and the loop's stop condition rely on FFields being in ascending line order.
  const auto first = std::lower_bound(FFields.begin(), FFields.end(), line,
                                      [](const TField& f, int l) { return f.Start.Y < l; });
  const TColor pen = BlendColorsByPercent(M.SelBkColor(), M.FBkColor, 60);
  const TColor fill = BlendColorsByPercent(M.SelBkColor(), M.FBkColor, 50);
  QPainter& painter = Canvas.Painter();
  const std::u16string_view text = M.Lines().GetLineView(row);
  const bool selection = M.CanCopy();
  for (auto it = first; it != FFields.end() && it->Start.Y == line; ++it) {
    if (it->Number < FTabIndex) continue;  // visited
    const TUndoPos s = adapter.RowPos(it->Start), e = adapter.RowPos(it->End);
    // With wrapping, one line can cover several rows. A field on another row, or split between
    // two, gets no box here.
    if (s.Y != row || e.Y != row) continue;
    // The comparison includes the edges: a selection starting at column 12 touches a field that
    // ends at 12.
    if (selection && sy == row && sx <= e.X && ex >= s.X) continue;  // the selection touches it
    const int left = M.ClipColumnX(row, s.X, Canvas, Band);
    const int right = M.ClipColumnX(row, e.X, Canvas, Band);
    if (right < Band.Left) continue;
    if (left > Band.Right) break;
    // An empty field still gets a visible box: with left and right both 100 it starts at 99 and is
    // 4 wide.
    const QRect box(left - 1, Band.Top, std::max(right - left, 2) + 2, Band.Height() - 1);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(platform::qt::toQColor(pen));
    painter.setBrush(platform::qt::toQColor(fill));
    painter.drawRoundedRect(box, 2.5, 2.5);
    painter.restore();
    // The filled box covers the field's text, so the text is drawn again on top, with a clear
    // brush that lets the fill show through. Empty fields and those past the row's text have
    // nothing to draw.
    if (e.X > s.X && static_cast<std::size_t>(e.X) <= text.size()) {
      const platform::qt::TFont saved = Canvas.Font();
      platform::qt::TFont font = saved;
      font.SetColor(M.SelColor());
      Canvas.Font() = font;
      Canvas.Brush().Style = platform::qt::TBrushStyle::bsClear;
      Canvas.TextOut(left, Band.Top + M.TextLead(),
                     text.substr(static_cast<std::size_t>(s.X), static_cast<std::size_t>(e.X - s.X)));
      Canvas.Font() = saved;
    }
  }
}

}  // namespace wexo
