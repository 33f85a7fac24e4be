// The editor's find: a row loop that searches each row in place (a row is copied only when a
// hit may run on into its soft-wrap continuation) and can stop and go on between rows, next and
// previous occurrence, the find bar's handlers, and the control's members that forward to them.
#include "memo/find/QXMemoFind.h"

#include <QApplication>
#include <QMessageBox>
#include <QLineEdit>
#include <QToolButton>
#include <QAction>
#include <QPointer>
#include <QToolButton>
#include <QAction>

#include <algorithm>

#include "memo/control/QXCustomMemo.h"
#include "memo/find/QXFindForm.h"
#include "memo/find/QXIncrementalSearch.h"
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
  std::size_t StartLimit = find::npos;  // forward: hits begin before it (a piece of a long row)
};

TQXMemoFind::TQXMemoFind(TQXCustomMemo& memo) : M(memo), FIncremental(std::make_unique<TQXIncrementalSearch>(memo, *this)) {}

TQXMemoFind::~TQXMemoFind() {
  FIncremental->Abandon();
  // The bar is the editor's child and goes with it, after this object: it must not call back.
  if (FFindForm) {
    FFindForm->FindEvent = nullptr;
    FFindForm->FindNextEvent = nullptr;
    FFindForm->CloseEvent = nullptr;
    FFindForm->ReplaceEvent = nullptr;
    FFindForm->OnReadBooleanSetting = nullptr;
    FFindForm->OnWriteBooleanSetting = nullptr;
    FFindForm->OnReadLanguageValue = nullptr;
    FFindForm->SetMemo(nullptr);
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
                             std::size_t& p, std::size_t* resume) {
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
    // Hits end by the text's end, or within a piece: its hits begin before StartLimit.
    const std::size_t starts = std::min(w.StartLimit, L);
    const std::size_t limit = starts < L ? std::min(text.size(), starts + m - 1) : text.size();
    std::size_t next = w.Lo;
    for (p = pattern.Next(text, w.Lo, limit); p != find::npos; p = pattern.Next(text, p + m, limit)) {
      if (p >= L) return false;
      if (Accepted(Options, r, p, m)) return true;
      next = p + m;  // hits do not overlap: the next piece goes on after this one
    }
    if (resume != nullptr) *resume = std::max(next, starts);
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
  TFindRun run;
  if (BeginFind(run, SearchStr, Options, xSelStartX, xSelStartY, xSelEndX, xSelEndY) != TFindStatus::Pending) return false;
  return ContinueFind(run, TFindBudget{}) == TFindStatus::Found;
}

TQXMemoFind::TFindStatus TQXMemoFind::BeginFind(TFindRun& run, std::u16string_view SearchStr, TQXFindOptions Options,
                                                int xSelStartX, int xSelStartY, int xSelEndX, int xSelEndY) {
  run = TFindRun{};
  if (SearchStr.empty()) return TFindStatus::NotFound;
  const int count = M.Lines().Count();
  if (M.FCurY < 0 || M.FCurY >= count) return TFindStatus::NotFound;
  run.Lines = SplitFindLines(SearchStr);
  run.Multi = run.Lines.size() > 1;
  if (!run.Multi && run.Lines.front().empty()) {
    TFindScrollScope scroll(M);
    M.ClearSelection(true);
    return TFindStatus::NotFound;
  }
  run.Options = Options;
  run.Down = !Options.Has(TO::frUpward);
  run.Pattern.emplace(run.Lines.front(), Options.Has(TO::frCase));
  run.RangeStartX = xSelStartX, run.RangeStartY = xSelStartY, run.RangeEndX = xSelEndX, run.RangeEndY = xSelEndY;
  // The search goes on from the selection's far end (forward) or its near end (backward); an
  // empty selection is the caret.
  int sx = 0, sy = 0, ex = 0, ey = 0;
  M.OrderedSelection(sx, sy, ex, ey);
  run.Row = run.Down ? ey : sy;
  if (run.Row < 0 || run.Row >= count) run.Row = M.FCurY;
  run.Cut = true;
  run.CutRow = run.Row;
  run.CutX = run.Down ? ex : sx;
  // At the very start of the document a forward search looks at column 0 too (first row only).
  run.WholeFirstRow = run.Down && M.FCurX == 0 && M.FCurY == 0 && sx == ex && sy == ey;
  run.ClearPending = true;
  run.Active = true;
  return TFindStatus::Pending;
}

TQXMemoFind::TFindStatus TQXMemoFind::ContinueFind(TFindRun& run, const TFindBudget& budget) {
  if (!run.Active) return TFindStatus::NotFound;
  TQXMemoStrings& store = M.Lines();
  const int count = store.Count();
  TFindScrollScope scroll(M);
  const bool down = run.Down;
  const TQXFindOptions Options = run.Options;
  const int xSelStartX = run.RangeStartX, xSelStartY = run.RangeStartY, xSelEndX = run.RangeEndX,
            xSelEndY = run.RangeEndY;
  const find::TFindPattern& pattern = *run.Pattern;
  int& r = run.Row;
  std::size_t rows = 0;
  while (r >= 0 && r < count) {
    // The clock is read every few hundred rows only: a row search costs far less than a read.
    if (rows >= budget.MaxRows || ((rows & 255U) == 255U && budget.Expired())) return TFindStatus::Pending;
    ++rows;
    if (down && xSelEndY >= 0 && r > xSelEndY) break;
    if (!down && xSelStartY >= 0 && r < xSelStartY) break;
    const std::size_t L = static_cast<std::size_t>(store.GetLineLength(r));
    TRowWindow w{0, L, false};
    bool skip = false;
    if (run.Cut && run.CutRow == r) {
      if (!down) {
        if (run.CutX <= 0) skip = true;
        else if (static_cast<std::size_t>(run.CutX) < L) w = {0, static_cast<std::size_t>(run.CutX), true};
      } else if (!run.WholeFirstRow) {
        if (static_cast<std::size_t>(run.CutX) >= L) skip = true;
        else w.Lo = static_cast<std::size_t>(std::max(run.CutX, 0));
      }
    }
    if (run.InRow) {
      // A long row searched in pieces goes on where the last step left it.
      w.Lo = run.RowFrom;
      run.InRow = false;
    }
    run.WholeFirstRow = false;
    run.Cut = false;
    if (run.ClearPending) {
      M.ClearSelection(false);
      run.ClearPending = false;
    }
    THit hit;
    bool found = false;
    if (!skip) {
      if (run.Multi) {
        found = MatchLinesInRow(run.Lines, Options, r, w, hit);
      } else {
        std::size_t p = 0;
        // A row longer than a piece (and not running on into a continuation row, which would be
        // copied for every piece) is searched in pieces, the budget read between them.
        const bool pieces = down && budget.RowChunk > 0 && L > budget.RowChunk &&
                            !(r + 1 < count && store.IsLineWrapped(r + 1));
        if (!pieces) {
          found = MatchInRow(pattern, Options, r, w, p, nullptr);
        } else {
          for (;;) {
            w.StartLimit = w.Lo < L && L - w.Lo > budget.RowChunk ? w.Lo + budget.RowChunk : L;
            std::size_t resume = L;
            found = MatchInRow(pattern, Options, r, w, p, &resume);
            if (found || w.StartLimit >= L || resume >= L) break;
            w.Lo = resume;
            if (++rows >= budget.MaxRows || budget.Expired()) {
              run.InRow = true;
              run.RowFrom = resume;
              return TFindStatus::Pending;
            }
          }
        }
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
      if (!run.Multi && hit.EndY != r) M.InvalidateLine(r);
      const int sameRowEnd = hit.EndY == r ? hit.EndX : static_cast<int>(L);
      if (M.FColumnMode && (xSelStartY >= 0 || xSelEndY >= 0)) {
        const int vs = M.FromRealCursorPos(hit.StartX, r);
        const int ve = M.FromRealCursorPos(hit.EndX, hit.EndY);
        if (xSelStartX >= 0 && vs < xSelStartX) {
          run.ClearPending = true;
          if (!down) {
            --r;
          } else {
            run.Cut = true, run.CutRow = r, run.CutX = sameRowEnd;
          }
          continue;
        }
        if (xSelEndX >= 0 && ve > xSelEndX) {
          run.ClearPending = true;
          if (down) {
            ++r;
          } else {
            run.Cut = true, run.CutRow = r, run.CutX = hit.StartX;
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
      M.ExpandSelection(run.Multi, true, false, false);
      run.Active = false;
      return TFindStatus::Found;
    }
    r += down ? 1 : -1;
  }
  run.Active = false;
  M.ClearSelection(true);
  return TFindStatus::NotFound;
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

// ---- Occurrences ---------------------------------------------------------------------------------

namespace {

/** The run of non-separators around column x of the row (empty on a separator between two). */
std::u16string TokenAt(const TQXCustomMemo& memo, int x, int y) {
  const TQXMemoStrings& store = memo.Lines();
  if (y < 0 || y >= store.Count() || x < 0) return {};
  const std::u16string_view row = store.GetLineView(y);
  const int len = static_cast<int>(row.size());
  const int cx = std::min(x, len);
  int s = cx, e = cx;
  while (s > 0 && !memo.IsTokenSeparator(row[static_cast<std::size_t>(s) - 1])) --s;
  while (e < len && !memo.IsTokenSeparator(row[static_cast<std::size_t>(e)])) ++e;
  return std::u16string(row.substr(static_cast<std::size_t>(s), static_cast<std::size_t>(e - s)));
}

}  // namespace

bool TQXMemoFind::Occurrence(std::u16string& W, bool bDown) {
  if (M.FMultiEditMode) M.ExitMultiEditMode();
  if (W.empty()) W = M.GetSelectionText();
  if (W.empty()) W = TokenAt(M, M.FCurX, M.FCurY);
  if (W.empty()) W = TokenAt(M, M.FCurX - 1, M.FCurY);
  if (W.empty()) return false;
  return FindText(W, bDown ? TO::frDownward : TO::frUpward, -1, -1, -1, -1, false);
}

bool TQXMemoFind::acnNextOccurrence(std::u16string& W) { return Occurrence(W, true); }

bool TQXMemoFind::acnPreviousOccurrence(std::u16string& W) { return Occurrence(W, false); }

// ---- The find bar ------------------------------------------------------------------------------

TQFindForm& TQXMemoFind::CreateFindForm() {
  if (!FFindForm) {
    FFindForm = new TQFindForm(&M);
    FFindForm->SetMemo(&M);
    FFindForm->FindEvent = [this](QObject* sender, bool& found) { IncrementSearch(sender, found); };
    FFindForm->FindNextEvent = [this](QObject* sender, bool bDown, bool& found) { IncrementSearchNext(sender, bDown, found); };
    FFindForm->CloseEvent = [this](QObject* sender) { CloseFindForm(sender); };
    FFindForm->ReplaceEvent = [this](QObject*, const std::u16string& text) {
      if (M.CanCopy()) M.SetSelectionText(text);
    };
  }
  return *FFindForm;
}

TQFindForm& TQXMemoFind::ShowFindForm() {
  TQFindForm& bar = CreateFindForm();
  if (!bar.isVisible()) bar.ShowBar();
  return bar;
}

void TQXMemoFind::acnIncrementalSearch(const std::u16string& ws, const TBarHooks& hooks) {
  try {
    if (M.FMultiEditMode) M.ExitMultiEditMode();
    const bool created = !FFindForm;
    TQFindForm& bar = CreateFindForm();
    if (created) {
      if (M.OnGetToolbarImages) {
        TImageList images;
        TImageList* list = &images;
        M.OnGetToolbarImages(&M, list);
        if (list != nullptr) bar.SetImages(*list);
      }
      bar.OnReadBooleanSetting = [read = hooks.ReadBool](QObject*, const std::u16string& section,
                                                         const std::u16string& key, bool& value) {
        if (read) read(section, key, value, value);
      };
      bar.OnWriteBooleanSetting = [write = hooks.WriteBool](QObject*, const std::u16string& section,
                                                            const std::u16string& key, bool value) {
        if (write) write(section, key, value);
      };
      bar.OnReadLanguageValue = [read = hooks.ReadLanguage](QObject*, const std::u16string& section,
                                                            const std::u16string& key, std::u16string& value) {
        if (read) read(section, key, value);
      };
    }
    if (!bar.isVisible()) {
      // A new or hidden bar opens empty: the text handed over is not shown.
      bar.SetFindText(ws);
      bar.ShowBar();
      return;
    }
    if (!ws.empty()) {
      bar.SetFindText(ws);
      bar.txtFind()->setText(QString::fromStdU16String(ws));
    }
    bar.txtFind()->setFocus(Qt::OtherFocusReason);
  } catch (...) {
    // Opening the bar is never worth an error of its own.
  }
}

void TQXMemoFind::Beep() {
  if (OnBeep) OnBeep();
  else QApplication::beep();
}

void TQXMemoFind::IncrementSearch(QObject* /*Sender*/, bool& bFound) {
  bFound = false;
  if (!FFindForm) return;
  FIncremental->Find(*FFindForm, bFound);
}

void TQXMemoFind::IncrementSearchNext(QObject* /*Sender*/, bool bDown, bool& bFound) {
  bFound = false;
  if (!FFindForm) return;
  FIncremental->FindNext(*FFindForm, bDown, bFound);
}

void TQXMemoFind::CloseFindForm(QObject* /*Sender*/) {
  if (!FFindForm) return;
  FIncremental->Cancel();
  FFindForm->CloseBar();
  M.SetFocus();
  if (M.OnIncrementalChange) M.OnIncrementalChange(&M, {}, false);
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
