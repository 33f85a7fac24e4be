/** @file QXMemoNavigationCommands.cpp
 *  The editor's caret-movement and selection commands: thin layers over the caret unit's moves
 *  (input/QXMemoNavigation.cpp) that add the macro step, plus the selections with logic of their
 *  own (word, sentence, paragraph, brackets, tags), changed-row navigation and go to line. */
#include <QScrollBar>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "memo/control/QXMemo.h"
#include "memo/carets/QXMemoCarets.h"
#include "memo/folding/QXMemoFolding.h"
#include "memo/matching/QXBraceMatch.h"
#include "memo/matching/QXMemoMatching.h"

namespace wexo {

namespace {

bool IsBlankOrTab(char16_t c) { return c == u' ' || c == u'\t'; }
bool IsTrimBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\u00A0'; }

/** The character at 0-based index i of `row`, or 0 past its ends. */
char16_t CharAt(std::u16string_view row, int i) {
  return i >= 0 && i < static_cast<int>(row.size()) ? row[static_cast<std::size_t>(i)] : u'\0';
}

/** A position in the rows: column x (0-based) of row y. */
struct TTextPoint {
  int x = -1;
  int y = -1;
  [[nodiscard]] bool Found() const noexcept { return x >= 0 && y >= 0; }
  friend bool operator<(const TTextPoint& a, const TTextPoint& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; }
  friend bool operator==(const TTextPoint&, const TTextPoint&) = default;
};

/** The closer of an opening quote or bracket. */
char16_t CloserOf(char16_t open) {
  switch (open) {
    case u'(': return u')';
    case u'[': return u']';
    case u'{': return u'}';
    default: return open;  // a quote closes itself
  }
}

/** Scans the rows around a caret for the innermost pair of quotes or brackets that encloses it.
 *  Brackets nest; a double quote pairs with the next double quote of its row. */
class TEnclosingScan {
public:
  explicit TEnclosingScan(const TQXMemoStrings& store) : FStore(store) {}

  /** Left is the opening character's position, Right the closing one's; not found: (-1, -1). */
  bool Find(int x, int y, TTextPoint& left, TTextPoint& right) const {
    // Quotes on the caret's row first: the caret between two quotes of a row is inside a string.
    const std::u16string_view row = FStore.GetLineView(y);
    int quoteOpen = -1;
    for (int i = 0; i < std::min(x, static_cast<int>(row.size())); ++i) {
      if (row[static_cast<std::size_t>(i)] == u'"') quoteOpen = quoteOpen < 0 ? i : -1;
    }
    if (quoteOpen >= 0) {
      const std::size_t close = row.find(u'"', static_cast<std::size_t>(std::max(x, quoteOpen + 1)));
      if (close != std::u16string_view::npos) {
        left = {quoteOpen, y};
        right = {static_cast<int>(close), y};
        return true;
      }
    }
    // Brackets: back from the caret to the first opener not closed before the caret.
    int depth[3] = {0, 0, 0};
    constexpr std::u16string_view openers = u"([{";
    constexpr std::u16string_view closers = u")]}";
    for (int r = y, i = x - 1; r >= 0;) {
      const std::u16string_view text = FStore.GetLineView(r);
      i = std::min(i, static_cast<int>(text.size()) - 1);
      for (; i >= 0; --i) {
        const char16_t c = text[static_cast<std::size_t>(i)];
        if (const std::size_t k = closers.find(c); k != std::u16string_view::npos) {
          ++depth[k];
        } else if (const std::size_t o = openers.find(c); o != std::u16string_view::npos) {
          if (depth[o] > 0) {
            --depth[o];
            continue;
          }
          const TTextPoint close = FindCloser(c, i, r, x, y);
          if (close.Found()) {
            left = {i, r};
            right = close;
            return true;
          }
        }
      }
      if (--r >= 0) i = FStore.GetLineLength(r) - 1;
    }
    return false;
  }

private:
  /** The closer of `open` at (ox, oy), counting nested pairs of its kind, searched from the
   *  caret (cx, cy) on. */
  [[nodiscard]] TTextPoint FindCloser(char16_t open, int ox, int oy, int cx, int cy) const {
    const char16_t close = CloserOf(open);
    // Openers of this kind between the opener and the caret are still to be closed.
    int depth = 0;
    for (int r = oy, i = ox + 1; r < cy || (r == cy && i < cx);) {
      const std::u16string_view text = FStore.GetLineView(r);
      const int end = r == cy ? std::min(cx, static_cast<int>(text.size())) : static_cast<int>(text.size());
      for (; i < end; ++i) {
        const char16_t c = text[static_cast<std::size_t>(i)];
        if (c == open) ++depth;
        else if (c == close && depth > 0) --depth;
      }
      if (r == cy) break;
      ++r;
      i = 0;
    }
    const int count = FStore.Count();
    for (int r = cy, i = cx; r < count; ++r, i = 0) {
      const std::u16string_view text = FStore.GetLineView(r);
      for (; i < static_cast<int>(text.size()); ++i) {
        const char16_t c = text[static_cast<std::size_t>(i)];
        if (c == open) {
          ++depth;
        } else if (c == close) {
          if (depth == 0) return {i, r};
          --depth;
        }
      }
    }
    return {};
  }

  const TQXMemoStrings& FStore;
};

/** An element of markup: its start tag from "<" to ">" and its end tag likewise. */
struct TElement {
  TTextPoint StartOpen, StartClose, EndOpen, EndClose;
};

/** Finds the innermost element around a position by scanning the text for tags (names compared
 *  without case; comments, declarations and empty-element tags do not nest). */
class TElementScan {
public:
  explicit TElementScan(const TQXMemoStrings& store) : FStore(store) {}

  bool Find(TTextPoint caret, TElement& found) {
    // A stack of open start tags; each end tag closes the nearest start tag of its name. Pairs
    // close inner first, so the first pair that holds the caret is the innermost: the scan
    // stops there.
    std::vector<TTag> open;
    bool have = false;
    Collect([&](TTag&& tag) {
      if (!tag.End) {
        open.push_back(std::move(tag));
        return true;
      }
      const auto it = std::find_if(open.rbegin(), open.rend(), [&](const TTag& t) { return t.Name == tag.Name; });
      if (it == open.rend()) return true;
      const std::size_t k = open.size() - 1 - static_cast<std::size_t>(it - open.rbegin());
      const TTag start = std::move(open[k]);
      open.resize(k);
      // Inside: from the start tag's "<" up to the end tag's ">".
      if (caret < start.Open || tag.Close < caret) return true;
      found = {start.Open, start.Close, tag.Open, tag.Close};
      have = true;
      return false;
    });
    return have;
  }

  /** Finds the tag whose markup holds the caret (after its "<", or at it with bFromOpen, up to its
   *  ">"), empty-element tags included; quoted tells whether the caret lies inside a quoted
   *  attribute value. */
  bool FindTagAt(TTextPoint caret, TTextPoint& open, TTextPoint& close, bool& quoted, bool bFromOpen = false) {
    bool have = false;
    Collect([&](TTag&& tag) {
      if (caret < tag.Open || (caret == tag.Open && !bFromOpen)) return false;  // tags further on cannot hold it
      if (tag.Close < caret) return true;
      open = tag.Open;
      close = tag.Close;
      have = true;
      return false;
    }, true);
    if (!have) return false;
    // The quotes from the name up to the caret; the tag has already been read, so they pair.
    char16_t quote = 0;
    for (TTextPoint p{open.x + 1, open.y}; p < caret;) {
      const std::u16string_view t = FStore.GetLineView(p.y);
      if (p.x >= static_cast<int>(t.size())) {
        p = {0, p.y + 1};
        continue;
      }
      const char16_t c = t[static_cast<std::size_t>(p.x)];
      if (quote != 0) {
        if (c == quote) quote = 0;
      } else if (c == u'"' || c == u'\'') {
        quote = c;
      }
      ++p.x;
    }
    quoted = quote != 0;
    return true;
  }

private:
  struct TTag {
    std::u16string Name;
    bool End = false;
    TTextPoint Open, Close;
  };

  /** Hands every tag to onTag in document order until it returns false. */
  void Collect(const std::function<bool(TTag&&)>& onTag, bool bEmptyElements = false) const {
    const int count = FStore.Count();
    bool inComment = false;  // tags inside a comment are text
    for (int r = 0; r < count; ++r) {
      const std::u16string_view text = FStore.GetLineView(r);
      std::size_t from = 0;
      if (inComment) {
        const std::size_t close = text.find(u"-->");
        if (close == std::u16string_view::npos) continue;
        inComment = false;
        from = close + 3;
      }
      for (std::size_t i = text.find(u'<', from); i != std::u16string_view::npos; i = text.find(u'<', i + 1)) {
        if (text.substr(i, 4) == u"<!--") {
          const std::size_t close = text.find(u"-->", i + 4);
          if (close == std::u16string_view::npos) {
            inComment = true;
            break;
          }
          i = close + 2;
          continue;
        }
        TTag tag;
        tag.Open = {static_cast<int>(i), r};
        std::size_t k = i + 1;
        if (k < text.size() && text[k] == u'/') {
          tag.End = true;
          ++k;
        }
        const std::size_t nameStart = k;
        while (k < text.size() && (QChar(text[k]).isLetterOrNumber() || text[k] == u'-' || text[k] == u'_' ||
                                   text[k] == u':' || text[k] == u'.')) {
          ++k;
        }
        if (k == nameStart) continue;  // "<!--", "<?", "< " and the like open no element
        tag.Name = QString::fromStdU16String(std::u16string(text.substr(nameStart, k - nameStart)))
                       .toLower()
                       .toStdU16String();
        // The ">" may lie on a later row; quotes hide it.
        TTextPoint close;
        char16_t quote = 0;
        for (int rr = r, j = static_cast<int>(k); rr < count && !close.Found(); ++rr, j = 0) {
          const std::u16string_view t = FStore.GetLineView(rr);
          for (; j < static_cast<int>(t.size()); ++j) {
            const char16_t c = t[static_cast<std::size_t>(j)];
            if (quote != 0) {
              if (c == quote) quote = 0;
            } else if (c == u'"' || c == u'\'') {
              quote = c;
            } else if (c == u'>') {
              close = {j, rr};
              break;
            }
          }
        }
        if (!close.Found()) continue;
        tag.Close = close;
        const bool selfClosing = !tag.End && close.x > 0 && CharAt(FStore.GetLineView(close.y), close.x - 1) == u'/';
        if ((bEmptyElements || !selfClosing) && !onTag(std::move(tag))) return;
      }
    }
  }

  const TQXMemoStrings& FStore;
};

}  // namespace

// ---- Shared steps -------------------------------------------------------------------------------

/** The steps the commands share, over the editor's protected caret state. */
class TQXMemoNavigation {
public:
  explicit TQXMemoNavigation(TQXMemo& memo) : m(memo) {}

  /** A column block made by a Shift+Alt gesture ends with the next plain move, as with the keys. */
  void ReleaseGestureColumnMode() {
    if (!m.FColumnMode || !m.FColumnModeRelease) return;
    m.FColumnModeRelease = false;
    m.SetColumnMode(false);
    m.Invalidate();
  }
  void LeaveMultiEdit() {
    if (m.FMultiEditMode) m.ExitMultiEditMode();
  }
  /** Without a selection the anchor is the caret, so that an extending move starts there. */
  void AnchorAtCaret() {
    if (!m.CanCopy()) {
      m.FSelStartX = m.FPrevSelX = m.FCurX;
      m.FSelStartY = m.FPrevSelY = m.FCurY;
    }
  }
  void CaretTo(int x, int y) {
    m.SetCurY(y);
    m.FCurX = -1;  // the setter runs its checks even when the column stays
    m.SetCurX(x);
  }
  /** Selects from (sx, sy) to (ex, ey) with the caret at the end. */
  void SelectRange(int sx, int sy, int ex, int ey, bool bInvalidateAll) {
    CaretTo(ex, ey);
    m.FCurX = std::clamp(ex, 0, m.Lines().GetLineLength(m.FCurY));
    m.FSelStartX = sx;
    m.FSelStartY = sy;
    m.FLetRefresh = true;
    m.ExpandSelection(bInvalidateAll, true, false, true);
  }
  /** Moves the caret to (x, y), extending the selection from its anchor. */
  void ExtendTo(int x, int y) {
    AnchorAtCaret();
    CaretTo(x, y);
    m.ExpandSelection(true, true, false, true);
    m.PlaceCaret(true);
  }
  void SetFindScrolled(int y) {
    const bool findScroll = m.FFindScroll;
    m.FFindScroll = true;
    m.SetCurY(y);
    m.FFindScroll = findScroll;
  }
  /** After a scroll: the caret onto the nearest row in view, the view left where it is. */
  void MoveCaretIntoView() {
    const bool keep = m.FDoNotScroll;
    m.FDoNotScroll = true;
    try {
      const bool had = m.CanCopy();
      const int top = m.TopLine();
      const int last = std::max(top, m.LastVisibleLine());
      if (m.FCurY < top || m.FCurY > last) {
        m.SetCurY(m.FCurY < top ? top : last);
        if (had) m.ExpandSelection(false, true, false, false);
        else m.ClearSelection(true);
      }
    } catch (...) {
      m.FDoNotScroll = keep;
      throw;
    }
    m.FDoNotScroll = keep;
  }
  void ScrollPage(bool down) {
    LeaveMultiEdit();
    TQXMemoStrings& store = m.Lines();
    if (store.Count() == 0) store.DoAdd(u"");
    if (m.FCanShowVScrollbar || m.verticalScrollBar()->isVisible()) {
      m.FDocMapDrawType = TDocumentMapRedrawType::dmrRepaint;
      const int n = std::max(1, m.VisibleRowMax());
      const int row = m.GetRowFromLine(m.FCurY);
      const int top = m.TopLine();
      const int next = down ? m.GetNextVisibleLine(top, std::min(top + n - 1, m.GetLastTopLine()))
                            : m.GetPrevVisibleLine(top, std::max(0, top - n + 1));
      m.SetTopLine(std::max(0, next));
      // The caret keeps its place on the screen.
      CaretTo(m.FCurX, m.GetLineFromRow(std::max(0, row), true));
      m.ClearSelection(true);
    } else {
      m.SetTextCursor(0, down ? store.Count() - 1 : 0, true);
    }
  }
  void BlockSelect(int dx, int dy) {
    if (m.FHexView) return;
    if (!m.FColumnMode) {
      m.SetColumnMode(true);  // the setter tells the host
      m.FColumnModeRelease = true;
    }
    m.MoveCursor(dx, dy, Qt::ShiftModifier, false, false, false);
    if (dx != 0) m.RecordMacroStep(TMacroCmd::cmdCaretMoveX, dx);
    else m.RecordMacroStep(TMacroCmd::cmdCaretMoveY, dy);
  }
  /** The bracket selection in markup: the tag at the caret, or the element around it; false when
   *  the caret lies in a string or an embedded script, where the brackets decide. */
  bool SelectMarkupEnclosed(int x, bool bIncludeBraces) {
    // Where the caret lies by the lexer: in a tag, on a tag name, in a string, in markup text (not
    // in an embedded script). Without a syntax the text itself tells whether it is in a tag.
    const TQXMemoStrings& store = m.Lines();
    TTextPoint open, close;
    bool quoted = false;
    const bool onTag = TElementScan(store).FindTagAt({x, m.FCurY}, open, close, quoted, true);
    // A quoted attribute value is a string even where the lexer keeps no string state.
    bool inString = onTag && quoted;
    bool inTag = false, tagName = false, markupText = true;
    if (m.HasSyntax()) {
      const TStyleProperties p = m.Matching().Source().StateAt(m.FCurY, x).Properties;
      inTag = p.InTag();
      tagName = p.TagName();
      inString = inString || p.BracketId >= 1;
      markupText = p.ScriptType == TScriptType::scHtml;
    }
    // Without a syntax, and in XML whose lexer keeps no tag state, the text tells.
    if (!m.HasSyntax() || m.XML()) inTag = inTag || (onTag && open < TTextPoint{x, m.FCurY});
    if (inString || (!m.XML() && !markupText)) return false;  // the brackets and quotes decide
    // In HTML a tag at the caret (from its "<") counts as the tag highlight would show it, read
    // here so that neither the highlight option nor its delay changes the result.
    const bool markup = m.XML() ? !bIncludeBraces && (inTag || tagName) : inTag || onTag;
    if (!markup) {
      m.AcnSelectTag(bIncludeBraces);
      return true;
    }
    if (!onTag) return true;
    if (bIncludeBraces) SelectRange(open.x, open.y, close.x + 1, close.y, true);
    else SelectRange(open.x + 1, open.y, close.x, close.y, true);  // a tag has a name
    return true;
  }

private:
  TQXMemo& m;
};

namespace {

TQXMemoNavigation Steps(TQXMemo& memo) { return TQXMemoNavigation(memo); }

}  // namespace

// ---- Document, line and page ends ---------------------------------------------------------------

void TQXMemo::acnDocumentBeginning() {
  Steps(*this).LeaveMultiEdit();
  Steps(*this).ReleaseGestureColumnMode();
  FDocMapDrawType = TDocumentMapRedrawType::dmrRepaint;
  if (Lines().Count() == 0) Lines().DoAdd(u"");
  Steps(*this).CaretTo(0, 0);
  ClearSelection(true);
  FOldCurX = 0;
  RecordMacroStep(TMacroCmd::cmdGoDocHome);
}

void TQXMemo::acnDocumentEnd() {
  Steps(*this).LeaveMultiEdit();
  Steps(*this).ReleaseGestureColumnMode();
  FDocMapDrawType = TDocumentMapRedrawType::dmrRepaint;
  if (Lines().Count() == 0) Lines().DoAdd(u"");
  const int last = Lines().Count() - 1;
  Steps(*this).CaretTo(Lines().GetLineLength(last), last);
  ClearSelection(true);
  FOldCurX = TextLength(FCurY, FCurX, false, false);
  RecordMacroStep(TMacroCmd::cmdGoDocEnd);
}

void TQXMemo::acnHome() {
  Steps(*this).ReleaseGestureColumnMode();
  if (HasMultiCarets()) Carets().MoveHomeEnd(true);
  else GoHome({}, FHomeEndKeysIgnoreSoftBreaks);
  RecordMacroStep(TMacroCmd::cmdGoHome);
}

void TQXMemo::acnEnd() {
  Steps(*this).ReleaseGestureColumnMode();
  if (HasMultiCarets()) Carets().MoveHomeEnd(false);
  else GoEnd({}, FHomeEndKeysIgnoreSoftBreaks);
  RecordMacroStep(TMacroCmd::cmdGoEnd);
}

void TQXMemo::acnTopOfPage() {
  if (FHexView) return;
  Steps(*this).LeaveMultiEdit();
  SetCurY(TopLine());
  ClearSelection(true);
}

void TQXMemo::acnBottomOfPage() {
  if (FHexView) return;
  Steps(*this).LeaveMultiEdit();
  SetCurY(std::max(TopLine(), LastVisibleLine()));
  ClearSelection(true);
}

void TQXMemo::acnScrollPageUp() { Steps(*this).ScrollPage(false); }
void TQXMemo::acnScrollPageDown() { Steps(*this).ScrollPage(true); }

void TQXMemo::acnScrollLineUp() {
  DoScroll(Qt::Vertical, -1);
  Steps(*this).MoveCaretIntoView();
}

void TQXMemo::acnScrollLineDown() {
  DoScroll(Qt::Vertical, 1);
  Steps(*this).MoveCaretIntoView();
}

// ---- Words and single steps ---------------------------------------------------------------------

void TQXMemo::acnNextWord(bool bSkipSymbols, bool bOnlyBeginningOfWord) {
  if (FHexView) return;
  Steps(*this).ReleaseGestureColumnMode();
  if (HasMultiCarets()) MultiEditMoveCursors(1, 0, Qt::ControlModifier, bSkipSymbols, bOnlyBeginningOfWord);
  else MoveCursor(1, 0, Qt::ControlModifier, bSkipSymbols, bOnlyBeginningOfWord, false);
  RecordMacroStep(TMacroCmd::cmdGoWordNext);
}

void TQXMemo::acnPreviousWord(bool bSkipSymbols, bool bOnlyBeginningOfWord) {
  if (FHexView) return;
  Steps(*this).ReleaseGestureColumnMode();
  if (HasMultiCarets()) MultiEditMoveCursors(-1, 0, Qt::ControlModifier, bSkipSymbols, bOnlyBeginningOfWord);
  else MoveCursor(-1, 0, Qt::ControlModifier, bSkipSymbols, bOnlyBeginningOfWord, false);
  RecordMacroStep(TMacroCmd::cmdGoWordPrevious);
}

void TQXMemo::acnSelectLeft() {
  if (HasMultiCarets()) MultiEditMoveCursors(-1, 0, Qt::ShiftModifier, false, false);
  else MoveCursor(-1, 0, Qt::ShiftModifier, false, false, false);
  RecordMacroStep(TMacroCmd::cmdSelectLeft);
}

void TQXMemo::acnSelectRight() {
  if (HasMultiCarets()) MultiEditMoveCursors(1, 0, Qt::ShiftModifier, false, false);
  else MoveCursor(1, 0, Qt::ShiftModifier, false, false, false);
  RecordMacroStep(TMacroCmd::cmdSelectRight);
}

void TQXMemo::acnSelectUp() {
  if (HasMultiCarets()) MultiEditMoveCursors(0, -1, Qt::ShiftModifier, false, false);
  else MoveCursor(0, -1, Qt::ShiftModifier, false, false, false);
  RecordMacroStep(TMacroCmd::cmdSelectUp);
}

void TQXMemo::acnSelectDown() {
  if (HasMultiCarets()) MultiEditMoveCursors(0, 1, Qt::ShiftModifier, false, false);
  else if (FCurY >= Lines().Count() - 1) GoEnd(Qt::ShiftModifier, false);
  else MoveCursor(0, 1, Qt::ShiftModifier, false, false, false);
  RecordMacroStep(TMacroCmd::cmdSelectDn);
}

void TQXMemo::acnSelectNextWord(bool bSkipSymbols, bool bOnlyBeginningOfWord, bool bDeleteWord) {
  if (FHexView) return;
  Steps(*this).ReleaseGestureColumnMode();
  if (FMultiEditMode) MultiEditSelectWord(true, bSkipSymbols, bOnlyBeginningOfWord, bDeleteWord);
  else MoveCursor(1, 0, Qt::ShiftModifier | Qt::ControlModifier, bSkipSymbols, bOnlyBeginningOfWord, bDeleteWord);
  RecordMacroStep(TMacroCmd::cmdSelectWordRight);
}

void TQXMemo::acnSelectPreviousWord(bool bSkipSymbols, bool bOnlyBeginningOfWord) {
  if (FHexView) return;
  Steps(*this).ReleaseGestureColumnMode();
  if (FMultiEditMode) MultiEditSelectWord(false, bSkipSymbols, bOnlyBeginningOfWord, false);
  else MoveCursor(-1, 0, Qt::ShiftModifier | Qt::ControlModifier, bSkipSymbols, bOnlyBeginningOfWord, false);
  RecordMacroStep(TMacroCmd::cmdSelectWordLeft);
}

void TQXMemo::acnSelectPageUp() {
  FOffsetScrollMode = TOffsetScrollMode::osmNotAllow;
  FDocMapDrawType = TDocumentMapRedrawType::dmrRepaint;
  Steps(*this).AnchorAtCaret();
  MovePage(-1, Qt::ShiftModifier);
  RecordMacroStep(TMacroCmd::cmdSelectPageUp);
}

void TQXMemo::acnSelectPageDown() {
  FOffsetScrollMode = TOffsetScrollMode::osmNotAllow;
  FDocMapDrawType = TDocumentMapRedrawType::dmrRepaint;
  Steps(*this).AnchorAtCaret();
  MovePage(1, Qt::ShiftModifier);
  RecordMacroStep(TMacroCmd::cmdSelectPageDn);
}

void TQXMemo::acnSelectHome() {
  GoHome(Qt::ShiftModifier | Qt::ControlModifier, true);
  RecordMacroStep(TMacroCmd::cmdSelectHome);
}

void TQXMemo::acnSelectEnd() {
  GoEnd(Qt::ShiftModifier | Qt::ControlModifier, true);
  RecordMacroStep(TMacroCmd::cmdSelectEnd);
}

void TQXMemo::acnSelectToBOL() {
  Steps(*this).ReleaseGestureColumnMode();
  if (FMultiEditMode) MultiEditSelectHomeEnd(true);
  else GoHome(Qt::ShiftModifier, FHomeEndKeysIgnoreSoftBreaks);
  RecordMacroStep(TMacroCmd::cmdSelectLineHome);
}

void TQXMemo::acnSelectToEOL() {
  Steps(*this).ReleaseGestureColumnMode();
  if (FMultiEditMode) MultiEditSelectHomeEnd(false);
  else GoEnd(Qt::ShiftModifier, FHomeEndKeysIgnoreSoftBreaks);
  RecordMacroStep(TMacroCmd::cmdSelectLineEnd);
}

void TQXMemo::acnSelectToBeginOfScreenLine() {
  GoHome(Qt::ShiftModifier, false);
  RecordMacroStep(TMacroCmd::cmdSelectScreenLineHome);
}

void TQXMemo::acnSelectToEndOfScreenLine() {
  GoEnd(Qt::ShiftModifier, false);
  RecordMacroStep(TMacroCmd::cmdSelectScreenLineEnd);
}

void TQXMemo::acnSelectToTopOfPage() {
  if (FHexView) return;
  FOffsetScrollMode = TOffsetScrollMode::osmNotAllow;
  Steps(*this).AnchorAtCaret();
  SetCurY(TopLine());
  ExpandSelection(false, true, false, true);
}

void TQXMemo::acnSelectToBottomOfPage() {
  if (FHexView) return;
  FOffsetScrollMode = TOffsetScrollMode::osmNotAllow;
  Steps(*this).AnchorAtCaret();
  SetCurY(std::max(TopLine(), LastVisibleLine()));
  ExpandSelection(false, true, false, true);
}

void TQXMemo::acnSelectAllAboveCurrent() {
  acnHome();
  acnSelectHome();
}

void TQXMemo::acnSelectAllBelowCurrent() {
  if (FCurY >= Lines().Count() - 1) return;
  acnEnd();
  acnSelectEnd();
}

void TQXMemo::acnBlockSelectLeft() { Steps(*this).BlockSelect(-1, 0); }
void TQXMemo::acnBlockSelectRight() { Steps(*this).BlockSelect(1, 0); }
void TQXMemo::acnBlockSelectUp() { Steps(*this).BlockSelect(0, -1); }
void TQXMemo::acnBlockSelectDown() { Steps(*this).BlockSelect(0, 1); }

// ---- Selections with logic of their own ---------------------------------------------------------

void TQXMemo::AcnSelectCurrentLine() {
  if (FMultiEditMode) MultiEditSelectLine();
  else SelectCaretLine();
}

void TQXMemo::AcnSelectCurrentWord() {
  if (FHexView) return;
  const TQXMemoStrings& store = Lines();
  if (FCurY < 0 || FCurY >= store.Count() || FCurX < 0) return;
  const std::u16string_view row = store.GetLineView(FCurY);
  const int n = static_cast<int>(row.size());
  const int c = FCurX;
  if (c >= n) return;
  const auto delimiter = [&](int i) { return IsSelectDelimiter(row[static_cast<std::size_t>(i)]); };
  int start = c;
  while (start >= 0 && !delimiter(start)) --start;
  ++start;  // the column after the delimiter
  int end = c;
  while (end < n && !delimiter(end)) ++end;
  // A delimiter under the caret: start is c + 1 and end c, so that character alone is selected.
  Steps(*this).SelectRange(start, FCurY, end, FCurY, false);
}

void TQXMemo::acnSelectSentence() {
  if (FHexView || FCurY < 0 || FCurY >= Lines().Count()) return;
  int sx = 0, sy = 0, ex = 0, ey = 0;
  SentenceRange(FCurX, FCurY, sx, sy, ex, ey);
  Steps(*this).SelectRange(sx, sy, ex, ey, true);
  PlaceCaret(true);
  RecordMacroStep(TMacroCmd::cmdSelectSentence);
}

void TQXMemo::acnSelectSentenceHome() {
  if (FHexView || FCurY < 0 || FCurY >= Lines().Count()) return;
  int sx = 0, sy = 0, ex = 0, ey = 0;
  SentenceRange(FCurX, FCurY, sx, sy, ex, ey);
  Steps(*this).ExtendTo(sx, sy);
  RecordMacroStep(TMacroCmd::cmdSelectSentenceHome);
}

void TQXMemo::acnSelectSentenceEnd() {
  if (FHexView || FCurY < 0 || FCurY >= Lines().Count()) return;
  int sx = 0, sy = 0, ex = 0, ey = 0;
  SentenceRange(FCurX, FCurY, sx, sy, ex, ey);
  Steps(*this).ExtendTo(ex, ey);
  RecordMacroStep(TMacroCmd::cmdSelectSentenceEnd);
}

void TQXMemo::acnSelectParagraph() {
  if (FHexView) return;
  const TQXMemoStrings& store = Lines();
  if (FCurY < 0 || FCurY >= store.Count() || store.IsLineBlank(FCurY)) return;
  int first = FCurY;
  while (first > 0 && !store.IsLineBlank(first - 1)) --first;
  int last = FCurY;
  while (last + 1 < store.Count() && !store.IsLineBlank(last + 1)) ++last;
  Steps(*this).SelectRange(0, first, store.GetLineLength(last), last, true);
  RecordMacroStep(TMacroCmd::cmdSelectParagraph);
}

bool TQXMemo::acnSelectCurrentProcedure() {
  const TQXMemoStrings& store = Lines();
  for (int row = std::min(FCurY, store.Count() - 1); row >= 0; --row) {
    const auto& attribute = store.GetLineAttribute(row);
    if (!attribute.NodeHead() || attribute.ceListItem != TCEListItemType::ceMethod) continue;
    const int end = GetNodeEndFromTopLine(row, false);
    if (end <= row) return false;
    FSelStartX = 0;
    FSelStartY = row;
    FSelEndX = store.GetLineLength(end);
    FSelEndY = end;
    return true;
  }
  return false;
}

void TQXMemo::AcnSelectBraceEnclosed(bool bIncludeBraces) {
  if (FHexView) return;
  const TQXMemoStrings& store = Lines();
  if (FCurY < 0 || FCurY >= store.Count()) return;
  const int x = std::clamp(FCurX, 0, store.GetLineLength(FCurY));
  TTextPoint left, right;
  if ((IsHtml() || XML()) && Steps(*this).SelectMarkupEnclosed(x, bIncludeBraces)) return;
  if (HasSyntax()) {
    // With a syntax the brackets pair as the lexer counts them (not inside strings or comments);
    // the pair must hold the caret: the opener before it, the closer at or after it.
    TBraceMatcher matcher(Matching().Source(), Matching().CommandBudget());
    const TBracePair pair = matcher.EnclosingPair(x, FCurY);
    const TTextPoint caret{x, FCurY};
    const TTextPoint open{pair.Left.x - 1, pair.Left.Y};
    const TTextPoint close{pair.Right.x - 1, pair.Right.Y};
    if (pair.Left.Found() && pair.Right.Found() && open < caret && !(close < caret)) {
      left = open;
      right = close;
    }
  }
  if (!left.Found() && !TEnclosingScan(store).Find(x, FCurY, left, right)) return;
  if (left == right) return;
  if (right < left) std::swap(left, right);
  if (bIncludeBraces) Steps(*this).SelectRange(left.x, left.y, right.x + 1, right.y, true);
  else Steps(*this).SelectRange(left.x + 1, left.y, right.x, right.y, true);
}

void TQXMemo::AcnSelectTag(bool bIncludeTags) {
  if (FHexView) return;
  const TQXMemoStrings& store = Lines();
  if (FCurY < 0 || FCurY >= store.Count()) return;
  TElement element;
  if (!TElementScan(store).Find({std::clamp(FCurX, 0, store.GetLineLength(FCurY)), FCurY}, element)) return;
  TTextPoint from, to;
  if (bIncludeTags) {
    from = element.StartOpen;
    to = {element.EndClose.x + 1, element.EndClose.y};
  } else {
    from = {element.StartClose.x + 1, element.StartClose.y};
    to = element.EndOpen;
    // Trim blanks at both ends, across rows that hold nothing else.
    while (from < to) {
      const std::u16string_view row = store.GetLineView(from.y);
      if (from.x < static_cast<int>(row.size())) {
        if (!IsTrimBlank(row[static_cast<std::size_t>(from.x)])) break;
        ++from.x;
      } else if (from.y < to.y) {
        from = {0, from.y + 1};
      } else {
        break;
      }
    }
    while (from < to) {
      if (to.x > 0) {
        if (!IsTrimBlank(CharAt(store.GetLineView(to.y), to.x - 1))) break;
        --to.x;
      } else if (to.y > from.y) {
        to = {store.GetLineLength(to.y - 1), to.y - 1};
      } else {
        break;
      }
    }
  }
  if (!(from < to)) return;
  Steps(*this).SelectRange(from.x, from.y, to.x, to.y, true);
}

// ---- Changed rows, nodes and folds ----------------------------------------------------------------

bool TQXMemo::acnFindNextChangedLine() {
  Steps(*this).LeaveMultiEdit();
  const TQXMemoStrings& store = Lines();
  for (int row = FCurY + 1; row < store.Count(); ++row) {
    const auto& attribute = store.GetLineAttribute(row);
    if ((attribute.Changed() || attribute.ChangeSaved()) && !attribute.Hidden()) {
      Steps(*this).SetFindScrolled(row);
      return true;
    }
  }
  return false;
}

bool TQXMemo::acnFindPreviousChangedLine() {
  Steps(*this).LeaveMultiEdit();
  const TQXMemoStrings& store = Lines();
  for (int row = std::min(FCurY, store.Count()) - 1; row >= 0; --row) {
    const auto& attribute = store.GetLineAttribute(row);
    if ((attribute.Changed() || attribute.ChangeSaved()) && !attribute.Hidden()) {
      Steps(*this).SetFindScrolled(row);
      return true;
    }
  }
  return false;
}

bool TQXMemo::acnFindNextNode() {
  if (FHexView) return false;
  Steps(*this).LeaveMultiEdit();
  return Folding().acnFindNextNode();
}

bool TQXMemo::acnFindPreviousNode() {
  if (FHexView) return false;
  Steps(*this).LeaveMultiEdit();
  return Folding().acnFindPreviousNode();
}

void TQXMemo::acnCloseCurrentNestedNodes() {
  if (!FHexView) Folding().acnCloseCurrentNestedNodes();
}

void TQXMemo::acnCloseCurrentNestedRegions() {
  if (!FHexView) Folding().acnCloseCurrentNestedRegions();
}

bool TQXMemo::acnAddSelectionFold() { return !FHexView && Folding().acnAddSelectionFold(); }

bool TQXMemo::acnRemoveSelectionFold() { return !FHexView && Folding().acnRemoveSelectionFold(); }

// ---- Go to line and the path at the caret ---------------------------------------------------------

bool TQXMemo::acnGotoLine(int line, int column, bool bExtendSelection) {
  Steps(*this).LeaveMultiEdit();
  TQXMemoStrings& store = Lines();
  if (store.Count() == 0) store.DoAdd(u"");
  // The logical lines end with the last row's line.
  int lastX = 0;
  int lastLine = store.Count() - 1;
  store.GetUnwrappedPos(lastX, lastLine);
  line = std::clamp(line, 1, lastLine + 1);
  int x = 0;
  int y = line - 1;
  store.GetWrappedPos(x, y);
  FDocMapDrawType = TDocumentMapRedrawType::dmrRepaint;
  bool result = false;
  if (y >= 0 && y < store.Count()) {
    if (bExtendSelection) Steps(*this).AnchorAtCaret();
    x = std::max(column, 0);
    while (x > store.GetLineLength(y) && GetWrapped(y + 1)) {
      x -= store.GetLineLength(y);
      ++y;
    }
    x = std::min(x, store.GetLineLength(y));
    const bool findScroll = FFindScroll;
    FFindScroll = true;
    Steps(*this).CaretTo(x, y);
    if (bExtendSelection) ExpandSelection(false, true, false, true);
    FFindScroll = findScroll;
    result = true;
  }
  if (!bExtendSelection) ClearSelection(true);
  FOldCurX = TextLength(FCurY, FCurX, false, false);
  RecordMacroStep(TMacroCmd::cmdGoLine);
  return result;
}

std::u16string TQXMemo::acnGetFullFilePathFromCursor() {
  const TQXMemoStrings& store = Lines();
  std::u16string text;
  if (CanCopy() && FSelStartY == FSelEndY) {
    text = GetSelectionText();
  } else if (FCurY >= 0 && FCurY < store.Count()) {
    // The file-name text around the caret: no blanks, quotes or characters a name cannot hold.
    const std::u16string_view row = store.GetLineView(FCurY);
    const auto nameChar = [](char16_t c) {
      return !IsBlankOrTab(c) && std::u16string_view(u"\"'<>|*?()[]{},;").find(c) == std::u16string_view::npos;
    };
    int from = std::clamp(FCurX, 0, static_cast<int>(row.size()));
    int to = from;
    while (from > 0 && nameChar(row[static_cast<std::size_t>(from - 1)])) --from;
    while (to < static_cast<int>(row.size()) && nameChar(row[static_cast<std::size_t>(to)])) ++to;
    text = std::u16string(row.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from)));
  }
  if (text.empty()) return {};
  std::replace(text.begin(), text.end(), u'\\', u'/');
  std::filesystem::path path(text);
  if (path.is_relative()) {
    const std::filesystem::path document(FilePath());
    path = document.parent_path() / path;
  }
  return path.lexically_normal().u16string();
}

}  // namespace wexo
