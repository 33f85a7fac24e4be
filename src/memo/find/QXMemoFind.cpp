// The editor's find: a row loop that searches each row in place (a row is copied only when a
// hit may run on into its soft-wrap continuation), the find bar's handlers, and the control's
// members that forward to them.
#include "memo/find/QXMemoFind.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QToolButton>
#include <QAction>

#include <algorithm>

#include "memo/control/QXCustomMemo.h"
#include "memo/find/QXFindForm.h"
#include "text/linestore/QXLineStyles.h"

namespace wexo {

using TO = TQXFindOption;

namespace {

/** The lines of a search text; a text of more than one character that ends with a break gets an
 *  empty last line (the hit must then end at a line end). */
std::vector<std::u16string> SplitFindLines(std::u16string_view s) {
  std::vector<std::u16string> lines = find::SplitAtBreaks(s);
  const bool endsWithBreak = !s.empty() && (s.back() == u'\r' || s.back() == u'\n');
  if (lines.empty() || (s.size() > 1 && endsWithBreak)) lines.emplace_back();
  return lines;
}

struct TFindScrollScope {
  explicit TFindScrollScope(TQXCustomMemo& m) : M(m) { M.SetFindScroll(true); }
  ~TFindScrollScope() { M.SetFindScroll(false); }
  TFindScrollScope(const TFindScrollScope&) = delete;
  TFindScrollScope& operator=(const TFindScrollScope&) = delete;
  TQXCustomMemo& M;
};

}  // namespace

struct TQXMemoFind::TRowWindow {
  std::size_t Lo = 0;   // hits begin at or after Lo (forward)
  std::size_t Hi = 0;   // hits end by Hi when CutEnd (backward)
  bool CutEnd = false;  // the row was cut before its end at the selection start
};

TQXMemoFind::TQXMemoFind(TQXCustomMemo& memo) : M(memo) {}

TQXMemoFind::~TQXMemoFind() {
  // The bar is the editor's child and goes with it, after this object: it must not call back.
  if (FFindForm) {
    FFindForm->FindEvent = nullptr;
    FFindForm->FindNextEvent = nullptr;
    FFindForm->CloseEvent = nullptr;
  }
}

char16_t TQXMemoFind::CharBefore(int r, std::size_t p) const {
  const TQXMemoStrings& store = M.Lines();
  if (p > 0) return store.GetLineView(r)[p - 1];
  // A continuation row goes on from the row above: its word may begin there.
  if (r > 0 && store.IsLineWrapped(r)) {
    const std::u16string_view above = store.GetLineView(r - 1);
    if (!above.empty()) return above.back();
  }
  return 0;
}

char16_t TQXMemoFind::CharAfter(int r, std::size_t end) const {
  const TQXMemoStrings& store = M.Lines();
  const int count = store.Count();
  for (int y = r; y < count; ++y) {
    const std::u16string_view row = store.GetLineView(y);
    if (end < row.size()) return row[end];
    end -= row.size();
    if (y + 1 >= count || !store.IsLineWrapped(y + 1)) break;
  }
  return 0;
}

void TQXMemoFind::RowPointAfter(int r, std::size_t offset, int& x, int& y) const {
  const TQXMemoStrings& store = M.Lines();
  const int count = store.Count();
  y = r;
  while (y + 1 < count && offset > static_cast<std::size_t>(store.GetLineLength(y)) && store.IsLineWrapped(y + 1)) {
    offset -= static_cast<std::size_t>(store.GetLineLength(y));
    ++y;
  }
  x = static_cast<int>(offset);
}

bool TQXMemoFind::Accepted(TQXFindOptions Options, int r, std::size_t p, std::size_t len) {
  if (Options.Has(TO::frSkipTags) && find::IsTagNameHit(M.Lines().GetLineView(r), p)) return false;
  if (Options.Has(TO::frSkipComments) || Options.Has(TO::frSkipStrings)) {
    // The lexer state is computed only for hits, and only when asked for.
    const int kind = M.LineStyles().GetCommentOrStringAt(r, static_cast<int>(p));
    if ((kind == 1 && Options.Has(TO::frSkipComments)) || (kind == 2 && Options.Has(TO::frSkipStrings))) return false;
  }
  if (Options.Has(TO::frWord)) {
    const std::u16string_view user = M.FUserDelimiters;
    const char16_t before = CharBefore(r, p);
    const char16_t after = CharAfter(r, p + len);
    if (before != 0 && !find::IsFindDelimiter(before, user)) return false;
    if (after != 0 && !find::IsFindDelimiter(after, user)) return false;
  }
  return true;
}

bool TQXMemoFind::MatchInRow(const find::TFindPattern& pattern, TQXFindOptions Options, int r, const TRowWindow& w,
                             std::size_t& p) {
  const TQXMemoStrings& store = M.Lines();
  const int count = store.Count();
  const std::u16string_view row = store.GetLineView(r);
  const std::size_t L = row.size();
  const std::size_t m = pattern.Length();
  const bool down = !Options.Has(TO::frUpward);
  std::u16string_view text = row;
  // A hit may begin in this row and end in its continuation rows: only then is the row copied.
  if (!w.CutEnd && m > 1 && r + 1 < count && store.IsLineWrapped(r + 1)) {
    std::u16string& buf = M.FFindBuf;
    buf.assign(row);
    for (int y = r + 1; y < count && buf.size() < L + m - 1 && store.IsLineWrapped(y); ++y) {
      const std::u16string_view next = store.GetLineView(y);
      buf.append(next.substr(0, std::min(next.size(), L + m - 1 - buf.size())));
    }
    text = buf;
  }
  if (down) {
    for (p = pattern.Next(text, w.Lo, text.size()); p != find::npos; p = pattern.Next(text, p + m, text.size())) {
      if (p >= L) return false;
      if (Accepted(Options, r, p, m)) return true;
    }
    return false;
  }
  if (L == 0) return false;
  const std::size_t limit = w.CutEnd ? w.Hi : std::min(text.size(), L - 1 + m);
  for (p = pattern.Prev(text, 0, limit); p != find::npos; p = p == 0 ? find::npos : pattern.Prev(text, 0, p))
    if (Accepted(Options, r, p, m)) return true;
  return false;
}

bool TQXMemoFind::MatchLinesInRow(const std::vector<std::u16string>& lines, TQXFindOptions Options, int r,
                                  const TRowWindow& w, THit& hit) {
  const TQXMemoStrings& store = M.Lines();
  const int count = store.Count();
  const bool bCase = Options.Has(TO::frCase);
  const bool down = !Options.Has(TO::frUpward);
  const std::u16string& first = lines.front();
  const std::size_t L = static_cast<std::size_t>(store.GetLineLength(r));
  // The first line ends the logical line, which may go on in continuation rows: one candidate.
  int e = r;
  std::size_t total = L;
  while (e + 1 < count && store.IsLineWrapped(e + 1)) total += static_cast<std::size_t>(store.GetLineLength(++e));
  if (total < first.size()) return false;
  const std::size_t c = total - first.size();
  if (c > L || (c == L && !first.empty())) return false;
  if (down ? c < w.Lo : w.CutEnd) return false;
  std::u16string& buf = M.FFindBuf;
  if (!first.empty()) {
    buf.assign(store.GetLineView(r).substr(c));
    for (int y = r + 1; y <= e; ++y) buf.append(store.GetLineView(y));
    if (!find::EqualAt(buf, 0, first, bCase) || !Accepted(Options, r, c, first.size())) return false;
  }
  // Each following line is a whole logical line, the last a prefix of one.
  int y = e + 1;
  for (std::size_t k = 1; k < lines.size(); ++k) {
    if (y >= count) return false;
    const bool last = k + 1 == lines.size();
    const std::u16string& want = lines[k];
    int ye = y;
    std::size_t length = static_cast<std::size_t>(store.GetLineLength(y));
    while (ye + 1 < count && store.IsLineWrapped(ye + 1)) length += static_cast<std::size_t>(store.GetLineLength(++ye));
    if (last ? length < want.size() : length != want.size()) return false;
    buf.clear();
    for (int q = y; q <= ye && buf.size() < want.size(); ++q) buf.append(store.GetLineView(q));
    if (!find::EqualAt(buf, 0, want, bCase)) return false;
    if (last) {
      hit.StartX = static_cast<int>(c);
      hit.StartY = r;
      RowPointAfter(y, want.size(), hit.EndX, hit.EndY);
      return true;
    }
    y = ye + 1;
  }
  return false;
}

bool TQXMemoFind::FindText(std::u16string_view SearchStr, TQXFindOptions Options, int xSelStartX, int xSelStartY,
                           int xSelEndX, int xSelEndY, bool /*bInc*/) {
  if (SearchStr.empty()) return false;
  TQXMemoStrings& store = M.Lines();
  const int count = store.Count();
  if (M.FCurY < 0 || M.FCurY >= count) return false;
  TFindScrollScope scroll(M);
  const std::vector<std::u16string> lines = SplitFindLines(SearchStr);
  const bool multi = lines.size() > 1;
  if (!multi && lines.front().empty()) {
    M.ClearSelection(true);
    return false;
  }
  const bool down = !Options.Has(TO::frUpward);
  const find::TFindPattern pattern(lines.front(), Options.Has(TO::frCase));
  // The search goes on from the selection's far end (forward) or its near end (backward); an
  // empty selection is the caret.
  int sx = 0, sy = 0, ex = 0, ey = 0;
  M.OrderedSelection(sx, sy, ex, ey);
  int r = down ? ey : sy;
  if (r < 0 || r >= count) r = M.FCurY;
  bool cut = true;
  int cutRow = r;
  int cutX = down ? ex : sx;
  // At the very start of the document a forward search looks at column 0 too (first row only).
  bool wholeFirstRow = down && M.FCurX == 0 && M.FCurY == 0 && sx == ex && sy == ey;
  bool clearPending = true;
  while (r >= 0 && r < count) {
    if (down && xSelEndY >= 0 && r > xSelEndY) break;
    if (!down && xSelStartY >= 0 && r < xSelStartY) break;
    const std::size_t L = static_cast<std::size_t>(store.GetLineLength(r));
    TRowWindow w{0, L, false};
    bool skip = false;
    if (cut && cutRow == r) {
      if (!down) {
        if (cutX <= 0) skip = true;
        else if (static_cast<std::size_t>(cutX) < L) w = {0, static_cast<std::size_t>(cutX), true};
      } else if (!wholeFirstRow) {
        if (static_cast<std::size_t>(cutX) >= L) skip = true;
        else w.Lo = static_cast<std::size_t>(std::max(cutX, 0));
      }
    }
    wholeFirstRow = false;
    cut = false;
    if (clearPending) {
      M.ClearSelection(false);
      clearPending = false;
    }
    THit hit;
    bool found = false;
    if (!skip) {
      if (multi) {
        found = MatchLinesInRow(lines, Options, r, w, hit);
      } else {
        std::size_t p = 0;
        found = MatchInRow(pattern, Options, r, w, p);
        if (found) {
          hit.StartX = static_cast<int>(p);
          hit.StartY = r;
          RowPointAfter(r, p + pattern.Length(), hit.EndX, hit.EndY);
        }
      }
    }
    if (found) {
      M.OpenNodesInRange(r, hit.EndY);
      M.FSelStartX = hit.StartX;
      M.FSelStartY = r;
      M.FSelEndX = hit.EndX;
      M.FSelEndY = hit.EndY;
      if (!multi && hit.EndY != r) M.InvalidateLine(r);
      const int sameRowEnd = hit.EndY == r ? hit.EndX : static_cast<int>(L);
      if (M.FColumnMode && (xSelStartY >= 0 || xSelEndY >= 0)) {
        const int vs = M.FromRealCursorPos(hit.StartX, r);
        const int ve = M.FromRealCursorPos(hit.EndX, hit.EndY);
        if (xSelStartX >= 0 && vs < xSelStartX) {
          clearPending = true;
          if (!down) {
            --r;
          } else {
            cut = true, cutRow = r, cutX = sameRowEnd;
          }
          continue;
        }
        if (xSelEndX >= 0 && ve > xSelEndX) {
          clearPending = true;
          if (down) {
            ++r;
          } else {
            cut = true, cutRow = r, cutX = hit.StartX;
          }
          continue;
        }
      }
      if (xSelEndY >= 0 && hit.EndY > xSelEndY) break;
      if (down && xSelEndY >= 0 && hit.EndY == xSelEndY && hit.EndX > xSelEndX) break;
      if (!down && xSelStartY >= 0 && r == xSelStartY && hit.StartX < xSelStartX) break;
      if (M.FLetRefresh) {
        M.SetCurY(hit.EndY);
        M.SetCurX(hit.EndX);
      } else {
        M.FCurY = hit.EndY;
        M.FCurX = hit.EndX;
      }
      M.ExpandSelection(multi, true, false, false);
      return true;
    }
    r += down ? 1 : -1;
  }
  M.ClearSelection(true);
  return false;
}

std::int64_t TQXMemoFind::FindTextPos(std::u16string_view SearchStr, TQXFindOptions Options) const {
  if (SearchStr.empty()) return -1;
  const TQXMemoStrings& store = M.Lines();
  const int count = store.Count();
  const bool rowsUp = Options.Has(TO::frUpward);
  const bool down = Options.Has(TO::frDownward);
  const bool bCase = Options.Has(TO::frCase);
  const find::TFindPattern pattern(SearchStr, bCase);
  const std::size_t m = pattern.Length();
  int sx = 0, sy = 0, ex = 0, ey = 0;
  M.OrderedSelection(sx, sy, ex, ey);
  for (int r = M.FCurY; r >= 0 && r < count; r += rowsUp ? -1 : 1) {
    std::u16string_view row = store.GetLineView(r);
    while (!row.empty() && (row.back() == u' ' || row.back() == u'\u00A0')) row.remove_suffix(1);
    std::size_t offset = 0;
    if (sy == r && ey == r) {
      if (down) {
        if (static_cast<std::size_t>(ex) >= row.size()) continue;
        offset = static_cast<std::size_t>(ex);
        row.remove_prefix(offset);
      } else {
        row = row.substr(0, std::min(row.size(), static_cast<std::size_t>(std::max(sx, 0))));
      }
    }
    const std::size_t p = down ? pattern.Next(row, 0, row.size()) : pattern.Prev(row, 0, row.size());
    if (p == find::npos) continue;
    if (Options.Has(TO::frWord)) {
      const bool before = p == 0 || row[p - 1] == u' ';
      const bool after = p + m == row.size() || row[p + m] == u' ';
      if (!before || !after) continue;
    }
    return M.TextFromPos(static_cast<int>(offset + p), r);
  }
  return -1;
}

// ---- The find bar ------------------------------------------------------------------------------

TQFindForm& TQXMemoFind::ShowFindForm() {
  if (!FFindForm) {
    FFindForm = new TQFindForm(&M);
    FFindForm->FindEvent = [this](QObject* sender, bool& found) { IncrementSearch(sender, found); };
    FFindForm->FindNextEvent = [this](QObject* sender, bool bDown, bool& found) { IncrementSearchNext(sender, bDown, found); };
    FFindForm->CloseEvent = [this](QObject* sender) { CloseFindForm(sender); };
  }
  FFindForm->show();
  return *FFindForm;
}

void TQXMemoFind::Beep() {
  if (OnBeep) OnBeep();
  else QApplication::beep();
}

TQXFindOptions TQXMemoFind::BarOptions(bool bDown) const {
  TQXFindOptions o = bDown ? TO::frDownward : TO::frUpward;
  if (FFindForm->mWord()->isChecked()) o |= TO::frWord;
  if (FFindForm->mCase()->isChecked()) o |= TO::frCase;
  if (FFindForm->mSkipTags()->isChecked()) o |= TO::frSkipTags;
  return o;
}

void TQXMemoFind::IncrementSearch(QObject* /*Sender*/, bool& bFound) {
  bFound = false;
  if (!FFindForm) return;
  const std::u16string text = FFindForm->FindText();
  FFindForm->ResetEditColor();
  if (text.empty()) {
    M.ClearSelection(true);
    return;
  }
  if (!FFindForm->mStartFromCursor()->isChecked()) {
    M.FCurX = 0;
    M.FCurY = 0;
  } else if (M.CanCopy()) {
    int sx = 0, sy = 0, ex = 0, ey = 0;
    M.OrderedSelection(sx, sy, ex, ey);
    M.FCurX = sx;
    M.FCurY = sy;
  }
  M.ClearSelection(true);
  bFound = FindText(text, BarOptions(true), -1, -1, -1, -1, false);
  if (!bFound) {
    Beep();
    FFindForm->SetEditColor(colors::RGB(kNotFoundRed, kNotFoundGreen, kNotFoundBlue));
  }
}

void TQXMemoFind::IncrementSearchNext(QObject* /*Sender*/, bool bDown, bool& bFound) {
  bFound = false;
  if (!FFindForm) return;
  const std::u16string text = FFindForm->FindText();
  FFindForm->ResetEditColor();
  if (text.empty()) {
    M.ClearSelection(true);
    return;
  }
  const int oldStartX = M.FSelStartX, oldEndX = M.FSelEndX, oldStartY = M.FSelStartY;
  const TQXFindOptions options = BarOptions(bDown);
  bFound = FindText(text, options, -1, -1, -1, -1, false);
  if (bFound) return;
  bool wrap = false;
  if (M.FSearchContinue) {
    if (M.FSearchContinueMessage.empty()) wrap = true;
    else if (OnAskContinue) wrap = OnAskContinue(M.FSearchContinueMessage);
    else
      wrap = QMessageBox::question(&M, QString(), QString::fromStdU16String(M.FSearchContinueMessage),
                                   QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
  }
  if (wrap) {
    if (bDown) {
      M.SetCursor(0, 0, false);
      if (M.FSearchContinueBeep) Beep();
    } else {
      if (M.FSearchContinueBeep) Beep();
      const int last = M.Lines().Count() - 1;
      M.SetCursor(M.Lines().GetLineLength(last) + 1, last, false);
    }
    bFound = FindText(text, options, -1, -1, -1, -1, false);
  }
  if (!bFound) {
    Beep();
    FFindForm->SetEditColor(colors::RGB(kNotFoundRed, kNotFoundGreen, kNotFoundBlue));
    M.FSelStartX = oldStartX;
    M.FSelEndX = oldEndX;
    M.FSelStartY = M.FSelEndY = oldStartY;
    M.Invalidate();
  }
}

void TQXMemoFind::CloseFindForm(QObject* /*Sender*/) {
  if (!FFindForm) return;
  FFindForm->hide();
  M.SetFocus();
}

// ---- The control's members -----------------------------------------------------------------------

bool TQXCustomMemo::FindText(std::u16string_view SearchStr, TQXFindOptions Options, int xSelStartX, int xSelStartY,
                             int xSelEndX, int xSelEndY, bool bInc) {
  return FFind->FindText(SearchStr, Options, xSelStartX, xSelStartY, xSelEndX, xSelEndY, bInc);
}

std::int64_t TQXCustomMemo::FindTextPos(std::u16string_view SearchStr, TQXFindOptions Options) const {
  return FFind->FindTextPos(SearchStr, Options);
}

void TQXCustomMemo::IncrementSearch(QObject* Sender, bool& bFound) { FFind->IncrementSearch(Sender, bFound); }

void TQXCustomMemo::IncrementSearchNext(QObject* Sender, bool bDown, bool& bFound) {
  FFind->IncrementSearchNext(Sender, bDown, bFound);
}

void TQXCustomMemo::CloseFindForm(QObject* Sender) { FFind->CloseFindForm(Sender); }

}  // namespace wexo
