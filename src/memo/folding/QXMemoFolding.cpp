/** @file QXMemoFolding.cpp
 *  Folding of the editor control (see QXMemoFolding.h), and the control's members that reach it. */
#include "memo/folding/QXMemoFolding.h"

#include <QFontMetrics>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <climits>
#include <unordered_set>
#include <utility>

#include "memo/control/QXCustomMemo.h"
#include "memo/control/QXMemoUtils.h"
#include "memo/lexer/QXMemoSyntax.h"
#include "platform/qt/Colors.h"
#include "syntax/QXMemoStyles.h"
#include "text/linestore/QXMemoStrings.h"

namespace wexo {

namespace {

bool IsClosedHead(const TAttribute& a) {
  return (a.NodeHead() && a.NodeClosed()) || (a.SelNodeHead() && a.SelNodeClosed()) || (a.Rgn_Begin() && a.Rgn_Closed());
}

void ClearClosedFlags(TAttribute& a) {
  a.SetNodeClosed(false);
  a.SetSelNodeClosed(false);
  a.SetRgn_Closed(false);
}

/** Reads a decimal number at s[i…]; false (i unchanged) when there is none or it overflows. */
bool ReadNumber(std::u16string_view s, std::size_t& i, int& value) {
  std::size_t j = i;
  long long v = 0;
  while (j < s.size() && s[j] >= u'0' && s[j] <= u'9') {
    v = v * 10 + (s[j] - u'0');
    if (v > INT_MAX) return false;
    ++j;
  }
  if (j == i) return false;
  value = static_cast<int>(v);
  i = j;
  return true;
}

/** Skips to just after the next '|' (the end of a malformed entry). */
void SkipEntry(std::u16string_view s, std::size_t& i) {
  while (i < s.size() && s[i] != u'|') ++i;
  if (i < s.size()) ++i;
}

QColor ToQ(TColor c) { return platform::qt::toQColor(platform::qt::colorToRGB(c)); }

}  // namespace

// ---- Restore strings ----------------------------------------------------------------------------

std::vector<int> ParseFoldRowList(std::u16string_view s) {
  std::vector<int> rows;
  std::size_t i = 0;
  while (i < s.size()) {
    int v = 0;
    if (ReadNumber(s, i, v) && i < s.size() && s[i] == u'|') {
      rows.push_back(v);
      ++i;
    } else {
      SkipEntry(s, i);
    }
  }
  return rows;
}

std::vector<TSelFoldEntry> ParseSelFoldList(std::u16string_view s) {
  // Pieces: "head:flag:" opens a fold, "end|" closes the latest open one. A whole entry is the
  // two pieces in a row; nested folds arrive with the inner pieces between the outer ones.
  std::vector<TSelFoldEntry> folds;
  std::vector<std::pair<int, bool>> open;
  std::size_t i = 0;
  while (i < s.size()) {
    int a = 0;
    const std::size_t start = i;
    if (!ReadNumber(s, i, a) || i >= s.size()) {
      i = start;
      SkipEntry(s, i);
      continue;
    }
    if (s[i] == u'|') {
      ++i;
      if (!open.empty()) {
        folds.push_back({open.back().first, open.back().second, a});
        open.pop_back();
      }
      continue;
    }
    if (s[i] == u':' && i + 2 < s.size() && (s[i + 1] == u'0' || s[i + 1] == u'1') && s[i + 2] == u':') {
      open.emplace_back(a, s[i + 1] == u'1');
      i += 3;
      continue;
    }
    SkipEntry(s, i);
  }
  std::sort(folds.begin(), folds.end(), [](const TSelFoldEntry& x, const TSelFoldEntry& y) { return x.Head < y.Head; });
  return folds;
}

std::vector<std::pair<int, int>> ParseBookmarkList(std::u16string_view s) {
  std::vector<std::pair<int, int>> marks;
  std::size_t i = 0;
  while (i < s.size()) {
    int row = 0, number = 0;
    if (ReadNumber(s, i, row) && i < s.size() && s[i] == u'=' && ReadNumber(s, ++i, number) && i < s.size() &&
        s[i] == u'|' && number <= 9) {
      marks.emplace_back(row, number);
      ++i;
    } else {
      SkipEntry(s, i);
    }
  }
  return marks;
}

// ---- The hint window ----------------------------------------------------------------------------

TQXFoldHintWindow::TQXFoldHintWindow(QWidget* Owner) : QWidget(Owner, Qt::ToolTip | Qt::FramelessWindowHint) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
}

void TQXFoldHintWindow::paintEvent(QPaintEvent* /*event*/) {
  try {
    QPainter p(this);
    p.fillRect(rect(), ToQ(ColorBk));
    p.setPen(ToQ(ColorBorder));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setPen(ToQ(ColorText));
    const int h = QFontMetrics(font()).boundingRect(QStringLiteral("Tg")).height() + 2;
    int y = 3;
    for (const std::u16string& line : Lines) {
      p.drawText(QRect(4, y, width() - 8, h), Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdU16String(line));
      y += h;
    }
  } catch (...) {
    // A hint that cannot paint stays blank.
  }
}

// ---- The end index ------------------------------------------------------------------------------

/** For a walk over many heads: ends are looked up by id instead of a scan to the end of the
 *  document per head. The rows do not change while it lives; flags may. */
class TQXMemoFolding::TEndIndexScope {
public:
  explicit TEndIndexScope(TQXMemoFolding& F) : FF(F) {
    if (FF.FEndIndex) return;  // an outer walk built it
    auto index = std::make_unique<TEndIndex>();
    const TQXMemoStrings& store = FF.M.Lines();
    const int n = store.Count();
    for (int r = 0; r < n; ++r) {
      if (!store.HasOwnLineAttribute(r)) continue;
      const TAttribute& a = store.GetLineAttribute(r);
      if (a.SelNodeEnd()) index->SelFolds[a.SelNodeTopIdNr].push_back(r);
      if ((a.NodeEnd() && a.Enabled) || a.Rgn_End()) {
        if (a.NodeTopIdNrList.empty()) {
          index->Nodes[a.NodeTopIdNr].push_back(r);
        } else {
          for (const int id : a.NodeTopIdNrList) {
            std::vector<int>& rows = index->Nodes[id];
            if (rows.empty() || rows.back() != r) rows.push_back(r);
          }
        }
      }
    }
    FF.FEndIndex = std::move(index);
    FOwner = true;
  }
  ~TEndIndexScope() {
    if (FOwner) FF.FEndIndex.reset();
  }
  TEndIndexScope(const TEndIndexScope&) = delete;
  TEndIndexScope& operator=(const TEndIndexScope&) = delete;

private:
  TQXMemoFolding& FF;
  bool FOwner = false;
};

// ---- Basics -------------------------------------------------------------------------------------

TQXMemoFolding::TQXMemoFolding(TQXCustomMemo& Memo) : M(Memo) {}

TQXMemoFolding::~TQXMemoFolding() = default;

bool TQXMemoFolding::FoldingOn() const { return M.FLines && M.AllowNodes() && M.FRegionNodes; }

int TQXMemoFolding::Count() const { return M.FLines ? M.FLines->Count() : 0; }

const TAttribute& TQXMemoFolding::Attr(int row) const { return M.FLines->GetLineAttribute(row); }

TAttribute* TQXMemoFolding::MutAttr(int row) { return M.FLines->GetMutableLineAttribute(row); }

bool TQXMemoFolding::Hidden(int row) const { return M.FLines->GetHiddenLine(row); }

void TQXMemoFolding::SetHidden(int row, bool value) {
  if (Hidden(row) != value) M.FLines->SetHiddenLine(row, value);
}

int TQXMemoFolding::VisibleRowsIn(int a, int b) const {
  if (b < a) return 0;
  return M.FLines->VisibleRowsBefore(b + 1) - M.FLines->VisibleRowsBefore(a);
}

bool TQXMemoFolding::ComputeRegionNodes() const {
  const TQXCustomMemoStyles* styles = M.FHasSyntaxStyles ? M.Syntax().Main() : nullptr;
  if (styles == nullptr) return M.FHaveSelNodes;
  if (!styles->Nodes.empty() || styles->Rgn_Start.Count() > 0) return true;
  // Selection folds fold under a highlighter that has no blocks of its own too.
  return styles->NodeOpt_FoldOnIndention || M.FHaveSelNodes;
}

void TQXMemoFolding::CheckForNodes(int nStart) {
  if (M.Closing()) return;
  const bool caretShown = M.FCaretVisible;
  if (caretShown) M.PlaceCaret(false);
  try {
    M.FRegionNodes = ComputeRegionNodes();
    M.ClearLineStylesFrom(std::max(nStart, 0));
    M.SetUpdateFolding(true);
    M.SetSyntaxUpdate(true);
  } catch (...) {
    // The caret comes back whatever failed.
  }
  if (caretShown) M.PlaceCaret(true);
}

// ---- Finding blocks -----------------------------------------------------------------------------

int TQXMemoFolding::FindEndRow(int from, int id, bool bSelFold) {
  // A selection fold ends only on a selection-fold end and a node or region only on theirs: ids
  // default to 0 on every row, so a match across kinds would pair unrelated rows.
  const int n = Count();
  const auto endsHere = [&](int row) {
    const TAttribute& a = Attr(row);
    if (bSelFold) return a.SelNodeEnd() && a.SelNodeTopIdNr == id;
    if (!((a.NodeEnd() && a.Enabled) || a.Rgn_End())) return false;
    if (a.NodeTopIdNrList.empty()) return a.NodeTopIdNr == id;
    if (std::find(a.NodeTopIdNrList.begin(), a.NodeTopIdNrList.end(), id) == a.NodeTopIdNrList.end()) return false;
    // The row remembers which of its blocks was asked for last (the painter reads it).
    if (a.NodeTopIdNr != id) MutAttr(row)->NodeTopIdNr = id;
    return true;
  };
  if (FEndIndex) {
    auto& map = bSelFold ? FEndIndex->SelFolds : FEndIndex->Nodes;
    const auto it = map.find(id);
    if (it == map.end()) return -1;
    for (auto r = std::upper_bound(it->second.begin(), it->second.end(), from); r != it->second.end() && *r < n; ++r)
      if (endsHere(*r)) return *r;
    return -1;
  }
  for (int row = from + 1; row < n; ++row)
    if (M.FLines->HasOwnLineAttribute(row) && endsHere(row)) return row;
  return -1;
}

int TQXMemoFolding::WrapEnd(int row) const {
  const int n = Count();
  while (row + 1 < n && M.FLines->IsLineWrapped(row + 1)) ++row;
  return row;
}

int TQXMemoFolding::GetNodeEndFromTopLine(int from, bool bWrap) {
  if (from < 0 || from >= Count()) return from;
  const TAttribute& a = Attr(from);
  const bool sel = a.SelNodeHead();
  const int id = sel ? a.SelNodeTopIdNr : a.NodeTopIdNr;
  if (id < 0) return from;
  const int e = FindEndRow(from, id, sel);
  if (e < 0) return from;
  return bWrap ? WrapEnd(e) : e;
}

int TQXMemoFolding::GetNodeTopFromEndLine(int from) const {
  const int n = Count();
  if (from < 0 || from >= n) return from;
  int first = from;
  while (first > 0 && M.FLines->IsLineWrapped(first)) --first;
  const TAttribute& e = Attr(first);
  if (e.SelNodeEnd()) {
    const int id = e.SelNodeTopIdNr;
    if (id >= 0) {
      for (int r = first - 1; r >= 0; --r) {
        const TAttribute& a = Attr(r);
        if (a.SelNodeHead() && a.SelNodeTopIdNr == id) return r;
      }
    }
    return from;
  }
  if (!e.NodeEnd() && !e.Rgn_End()) return from;
  const int id = e.NodeTopIdNrList.size() >= 2 ? e.NodeTopIdNrList.front() : e.NodeTopIdNr;
  if (id < 0) return from;
  for (int r = first - 1; r >= 0; --r) {
    const TAttribute& a = Attr(r);
    if ((a.NodeHead() || a.Rgn_Begin()) && a.NodeTopIdNr == id) return r;
  }
  return from;
}

int TQXMemoFolding::FindNodeTop(int line, int kind) const {
  const int n = Count();
  if (line >= n) line = n - 1;
  for (int r = line; r >= 0; --r) {
    if (!M.FLines->HasOwnLineAttribute(r)) continue;
    const TAttribute& a = Attr(r);
    if (!a.Enabled || a.Hidden()) continue;
    const bool nodePair = a.NodeHead() != a.NodeEnd();
    const bool selPair = a.SelNodeHead() != a.SelNodeEnd();
    const bool rgnPair = a.Rgn_Begin() != a.Rgn_End();
    bool ok = false;
    switch (kind) {
      case 0: ok = (nodePair || selPair) && (a.NodeHead() || a.SelNodeHead()); break;
      case 1: ok = a.Rgn_Begin() && !a.Rgn_End(); break;
      default: ok = (nodePair || selPair || rgnPair) && (a.NodeHead() || a.SelNodeHead() || a.Rgn_Begin()); break;
    }
    if (ok) return r;
  }
  return -1;
}

bool TQXMemoFolding::RangeHasNodes(int first, int last) const {
  const int n = Count();
  if (last >= n || last < first) return false;
  for (int r = std::max(first, 0); r <= last; ++r) {
    if (!M.FLines->HasOwnLineAttribute(r)) continue;
    const TAttribute& a = Attr(r);
    if (a.NodeHead() || a.NodeBegin() || a.NodeEnd() || a.Rgn_Begin() || a.Rgn_End()) return true;
  }
  return false;
}

bool TQXMemoFolding::IsClosedNode(int line) const {
  if (!FoldingOn() || line < 0 || line >= Count()) return false;
  const TAttribute& a = Attr(line);
  return (a.NodeHead() && a.NodeClosed()) || (a.SelNodeHead() && a.SelNodeClosed());
}

bool TQXMemoFolding::IsClosedRegion(int line) const {
  if (!FoldingOn() || line < 0 || line >= Count()) return false;
  const TAttribute& a = Attr(line);
  return a.Rgn_Begin() && a.Rgn_Closed();
}

// ---- Opening and closing ------------------------------------------------------------------------

void TQXMemoFolding::ApplyBlock(int line, int e, bool bClosed, bool bOpenAll) {
  if (!bClosed && Hidden(line)) {
    // A head inside a folded block opens without showing anything: the outer block still
    // hides its rows.
    if (bOpenAll)
      for (int r = line + 1; r <= e; ++r)
        if (M.FLines->HasOwnLineAttribute(r)) ClearClosedFlags(*MutAttr(r));
    return;
  }
  if (!bClosed && !bOpenAll) {
    // Blocks folded inside stay folded: their bodies are passed over.
    int r = line + 1;
    while (r <= e) {
      SetHidden(r, false);
      if (M.FLines->HasOwnLineAttribute(r) && IsClosedHead(Attr(r))) {
        const int inner = GetNodeEndFromTopLine(r, true);
        if (inner > r) {
          r = inner + 1;
          continue;
        }
      }
      ++r;
    }
    return;
  }
  for (int r = line + 1; r <= e; ++r) {
    SetHidden(r, bClosed);
    if (bOpenAll && M.FLines->HasOwnLineAttribute(r)) ClearClosedFlags(*MutAttr(r));
  }
}

void TQXMemoFolding::KeepCaretVisible() {
  const int n = Count();
  if (n == 0) return;
  const int y = std::clamp(M.FCurY, 0, n - 1);
  if (!Hidden(y)) return;
  int r = y;
  while (r > 0 && Hidden(r)) --r;
  M.FCurY = r;
  M.FCurX = std::min(M.FCurX, M.FLines->GetLineLength(r));
}

void TQXMemoFolding::ReRange(bool bReclampTop) {
  M.ClearSelection(true);
  // The top row never stays inside a folded block: the view starts at the block's head.
  const int n = Count();
  if (n > 0 && M.FTopLine > 0 && M.FTopLine < n && Hidden(M.FTopLine)) {
    int r = M.FTopLine;
    while (r > 0 && Hidden(r)) --r;
    M.FTopLine = r;
    M.FRealTopLine = r > 0 ? M.GetRealLine(r) : 0;
  }
  M.ResizeScrollBars(false, 0);
  if (bReclampTop) M.SetTopLine(M.TopLine());
}

void TQXMemoFolding::ToggleNode(int line, bool bNoScrollUpdate, bool bOpenAll) {
  if (!FoldingOn() || line < 0 || line >= Count()) return;
  TAttribute* a = MutAttr(line);
  if (!a->NodeHead() && !a->SelNodeHead()) {
    // A region head asked to toggle as a node opens as its region: nothing else would show its
    // rows, and anything that is no head has no block to fold.
    if (a->Rgn_Begin() && a->Rgn_Closed()) ToggleRegion(line, bNoScrollUpdate, bOpenAll);
    return;
  }
  // A row that heads a selection fold and a syntax node toggles the selection fold: its end is
  // the one GetNodeEndFromTopLine finds.
  if (!a->SelNodeHead() && a->NodeComment() && !M.FFoldComments) return;
  const int e = GetNodeEndFromTopLine(line, true);
  if (e <= line) return;
  HideFoldHint();
  bool closed = false;
  if (a->SelNodeHead()) {
    closed = !a->SelNodeClosed();
    a->SetSelNodeClosed(closed);
  } else {
    closed = !a->NodeClosed();
    a->SetNodeClosed(closed);
  }
  FinishToggle(line, e, closed, bNoScrollUpdate, bOpenAll, closed);
}

void TQXMemoFolding::FinishToggle(int line, int end, bool closed, bool bNoScrollUpdate, bool bOpenAll, bool bReclampTop) {
  ApplyBlock(line, end, closed, bOpenAll);
  if (bNoScrollUpdate) {
    KeepCaretVisible();
    return;
  }
  ReRange(bReclampTop);
  if (!closed && M.FAllwaysCloseNestedNodes) CloseNestedNodes(line);
  else M.Invalidate();
  M.SetTextCursor(M.FCurX, line, true);
}

void TQXMemoFolding::ToggleRegion(int line, bool bNoScrollUpdate, bool bOpenAll) {
  if (!FoldingOn() || line < 0 || line >= Count()) return;
  if (!Attr(line).Rgn_Begin()) return;
  const int e = GetNodeEndFromTopLine(line, true);
  if (e <= line) return;
  HideFoldHint();
  TAttribute* a = MutAttr(line);
  const bool closed = !a->Rgn_Closed();
  a->SetRgn_Closed(closed);
  FinishToggle(line, e, closed, bNoScrollUpdate, bOpenAll, false);
}

bool TQXMemoFolding::SetBlockState(int line, bool bOpen, bool bRegion) {
  if (!FoldingOn() || line < 0 || line >= Count()) return false;
  const int e = GetNodeEndFromTopLine(line, true);
  if (e <= line) return false;
  TAttribute* a = MutAttr(line);
  if (bRegion) a->SetRgn_Closed(!bOpen);
  else if (a->SelNodeHead()) a->SetSelNodeClosed(!bOpen);
  else a->SetNodeClosed(!bOpen);
  ApplyBlock(line, e, !bOpen, true);
  return true;
}

void TQXMemoFolding::OpenNode(int line, bool bOpen, bool bInvalidate, bool bNoScrollUpdate) {
  if (!SetBlockState(line, bOpen, false)) return;
  HideFoldHint();
  if (bNoScrollUpdate) {
    KeepCaretVisible();
    return;
  }
  ReRange(false);
  if (!bOpen) M.FCurY = M.TopLine();
  M.SetTopLine(M.TopLine());
  KeepCaretVisible();
  if (bInvalidate) M.Invalidate();
}

void TQXMemoFolding::OpenRegion(int line, bool bOpen, bool bInvalidate) {
  if (!SetBlockState(line, bOpen, true)) return;
  HideFoldHint();
  ReRange(false);
  if (!bOpen) M.FCurY = M.TopLine();
  M.SetTopLine(M.TopLine());
  KeepCaretVisible();
  if (bInvalidate) M.Invalidate();
}

void TQXMemoFolding::OpenAllNodes(bool bSilent, bool bResetNodeData) {
  if (!M.FLines) return;
  HideFoldHint();
  const bool updates = M.updatesEnabled();
  M.setUpdatesEnabled(false);
  try {
    TQXMemoStrings& store = *M.FLines;
    const int n = store.Count();
    for (int r = 0; r < n; ++r) {
      // A row without an attribute object of its own carries no fold flags, but may be hidden.
      if (store.HasOwnLineAttribute(r)) {
        TAttribute& a = *store.GetMutableLineAttribute(r);
        if (bResetNodeData) {
          a.SetNodeHead(false);
          a.SetNodeBegin(false);
          a.SetNodeEnd(false);
          a.SetRgn_Begin(false);
          a.SetRgn_End(false);
          a.NodeLevel = -1;
          a.Rgn_Level = -1;
          a.NodeTopIdNr = -1;
          a.NodeTopIdNrList.clear();
        }
        ClearClosedFlags(a);
      }
      SetHidden(r, false);
    }
    M.ResizeScrollBars(false, 0);
    if (bResetNodeData) M.SetUpdateFolding(true);
  } catch (...) {
    // Updates come back on whatever failed.
  }
  M.setUpdatesEnabled(updates);
  if (!bSilent) {
    M.FLetRefresh = true;
    M.LinesChanged(true, false, true);
  }
}

void TQXMemoFolding::OpenNearestNode(int cy, bool bSilent) {
  const int n = Count();
  if (!FoldingOn() || n == 0) return;
  if (cy < 0) cy = M.FCurY;
  cy = std::clamp(cy, 0, n - 1);
  // A hidden row is opened by the block that hides it, the first shown row above; the nearest
  // head above could be an unrelated block.
  if (Hidden(cy)) {
    while (cy > 0 && Hidden(cy)) --cy;
  } else {
    while (cy > 0 && !(Attr(cy).NodeHead() || Attr(cy).SelNodeHead())) --cy;
    while (cy > 0 && Hidden(cy)) --cy;
  }
  const TAttribute& a = Attr(cy);
  if ((a.NodeHead() && a.NodeClosed()) || (a.SelNodeHead() && a.SelNodeClosed())) ToggleNode(cy, bSilent, false);
}

void TQXMemoFolding::OpenNearestRegion(int cy, bool bSilent) {
  const int n = Count();
  if (!FoldingOn() || n == 0) return;
  if (cy < 0) cy = M.FCurY;
  cy = std::clamp(cy, 0, n - 1);
  if (Hidden(cy)) {
    while (cy > 0 && Hidden(cy)) --cy;
  } else {
    while (cy > 0 && !Attr(cy).Rgn_Begin()) --cy;
    while (cy > 0 && Hidden(cy)) --cy;
  }
  const TAttribute& a = Attr(cy);
  if (a.Rgn_Begin() && a.Rgn_Closed()) ToggleRegion(cy, bSilent, false);
}

void TQXMemoFolding::OpenNodesInRange(int first, int last) {
  const int n = Count();
  if (!FoldingOn() || n == 0) return;
  first = std::max(first, 0);
  last = std::min(last, n - 1);
  for (int r = first; r <= last; ++r) {
    // Opening the outer block leaves inner folded blocks folded: open again until the row
    // shows, or nothing more opens.
    while (Hidden(r)) {
      const int before = M.FLines->VisibleCount();
      OpenNearestNode(r, false);
      if (Hidden(r)) OpenNearestRegion(r, false);
      if (M.FLines->VisibleCount() == before) {
        OpenNodesOnHiddenLine(r);
        if (M.FLines->VisibleCount() == before) break;
      }
    }
  }
}

void TQXMemoFolding::OpenNodesOnHiddenLine(int line) {
  if (!FoldingOn() || line <= 0 || line >= Count() || !Hidden(line)) return;
  int p = line - 1;
  while (p > 0 && Hidden(p)) --p;
  const TAttribute& a = Attr(p);
  if (a.NodeClosed() || a.SelNodeClosed()) ToggleNode(p, false, true);
  else if (a.Rgn_Closed()) ToggleRegion(p, false, true);
}

void TQXMemoFolding::CloseAllNodes() {
  if (!FoldingOn()) return;
  HideFoldHint();
  const bool updates = M.updatesEnabled();
  M.setUpdatesEnabled(false);
  try {
    TEndIndexScope index(*this);
    const int n = Count();
    int r = 0;
    while (r < n) {
      if (!M.FLines->HasOwnLineAttribute(r)) {
        ++r;
        continue;
      }
      const TAttribute& a = Attr(r);
      const bool node = (a.NodeHead() && !a.NodeClosed()) || (a.SelNodeHead() && !a.SelNodeClosed());
      const bool region = !node && a.Rgn_Begin() && !a.Rgn_Closed();
      if (node || region) {
        const int e = GetNodeEndFromTopLine(r, true);
        if (e > r && SetBlockState(r, false, region)) {
          r = e + 1;
          continue;
        }
      }
      ++r;
    }
  } catch (...) {
    // Updates and the repaint come back whatever failed.
  }
  M.setUpdatesEnabled(updates);
  M.FLetRefresh = true;
  M.FTopLine = 0;
  M.FRealTopLine = 0;
  M.FCurX = 0;
  M.FCurY = 0;
  ReRange(true);
  M.LinesChanged(true, false, true);
}

void TQXMemoFolding::CloseAllNestedNodes() {
  if (!FoldingOn()) return;
  HideFoldHint();
  bool closedAny = false;
  {
    TEndIndexScope index(*this);
    const int n = Count();
    int r = 0;
    while (r < n) {
      if (!M.FLines->HasOwnLineAttribute(r)) {
        ++r;
        continue;
      }
      const TAttribute& a = Attr(r);
      const bool node = a.NodeHead() && !a.NodeClosed() && a.NodeLevel > 1;
      const bool region = !node && a.Rgn_Begin() && !a.Rgn_Closed() && a.Rgn_Level > 1;
      if (node || region) {
        const int e = GetNodeEndFromTopLine(r, true);
        if (e > r && SetBlockState(r, false, region)) {
          closedAny = true;
          r = e + 1;
          continue;
        }
      }
      ++r;
    }
  }
  if (closedAny) {
    ReRange(false);
    M.FCurY = M.TopLine();
    M.SetTopLine(M.TopLine());
  }
  KeepCaretVisible();
  M.LinesChanged(true, false, true);
}

void TQXMemoFolding::CloseNearestNode() {
  // The block around the caret: a head whose block ends above the caret row is passed over.
  const int y = M.FCurY;
  int h = -1;
  {
    TEndIndexScope index(*this);
    h = FindNodeTop(y, 0);
    while (h >= 0 && GetNodeEndFromTopLine(h, true) < y) h = h > 0 ? FindNodeTop(h - 1, 0) : -1;
  }
  if (h < 0) return;
  const TAttribute& a = Attr(h);
  if (!a.NodeClosed() && !a.SelNodeClosed()) ToggleNode(h, false, false);
}

void TQXMemoFolding::CloseNearestRegion() {
  const int y = M.FCurY;
  int h = -1;
  {
    TEndIndexScope index(*this);
    h = FindNodeTop(y, 1);
    while (h >= 0 && GetNodeEndFromTopLine(h, true) < y) h = h > 0 ? FindNodeTop(h - 1, 1) : -1;
  }
  if (h < 0) return;
  if (!Attr(h).Rgn_Closed()) ToggleRegion(h, false, false);
}

void TQXMemoFolding::CloseNestedNodes(int Start) {
  if (!FoldingOn() || Start < 0 || Start >= Count()) return;
  if (!Attr(Start).NodeHead() && !Attr(Start).Rgn_Begin()) return;
  const int e = GetNodeEndFromTopLine(Start, false);
  bool closedAny = false;
  {
    TEndIndexScope index(*this);
    int r = Start + 1;
    while (r < e) {
      const TAttribute& a = Attr(r);
      const bool node = a.NodeHead() && !a.NodeClosed();
      const bool region = !node && a.Rgn_Begin() && !a.Rgn_Closed();
      if (node || region || IsClosedHead(a)) {
        const int inner = GetNodeEndFromTopLine(r, true);
        if (inner > r) {
          if ((node || region) && SetBlockState(r, false, region)) closedAny = true;
          r = inner + 1;
          continue;
        }
      }
      ++r;
    }
  }
  if (closedAny) ReRange(false);
  KeepCaretVisible();
  M.LinesChanged(true, false, true);
}

void TQXMemoFolding::CloseNestedRegions(int Start) {
  if (!FoldingOn() || Start < 0 || Start >= Count() || !Attr(Start).Rgn_Begin()) return;
  const int e = GetNodeEndFromTopLine(Start, false);
  bool closedAny = false;
  {
    TEndIndexScope index(*this);
    int r = Start + 1;
    while (r < e) {
      const TAttribute& a = Attr(r);
      if (a.Rgn_Begin()) {
        const int inner = GetNodeEndFromTopLine(r, true);
        if (inner > r) {
          if (!a.Rgn_Closed() && SetBlockState(r, false, true)) closedAny = true;
          r = inner + 1;
          continue;
        }
      }
      ++r;
    }
  }
  if (closedAny) ReRange(false);
  KeepCaretVisible();
  M.LinesChanged(true, false, true);
}

bool TQXMemoFolding::ClearStaleClosedFlags(TAttribute& a) {
  bool cleared = false;
  if (a.NodeClosed() && !a.NodeHead()) a.SetNodeClosed(false), cleared = true;
  if (a.SelNodeClosed() && !a.SelNodeHead()) a.SetSelNodeClosed(false), cleared = true;
  if (a.Rgn_Closed() && !a.Rgn_Begin()) a.SetRgn_Closed(false), cleared = true;
  return cleared;
}

bool TQXMemoFolding::RepairRows(int first, int last) {
  const int n = Count();
  if (n == 0 || last < first) return false;
  first = std::clamp(first - 1, 0, n - 1);
  last = std::clamp(last + 1, 0, n - 1);
  // A shown row lies in no closed block while the rows outside the edit are as they were: the
  // walk starts at the shown row at or above the edit and goes on past it as long as rows are
  // hidden that no closed block hides (a removed head's body).
  int r = M.FLines->GetPrevVisibleLine(first + 1, first, true);
  bool changed = false;
  while (r < n) {
    if (r <= last) {
      // Shown rows that keep their defaults need nothing: a join or split of millions of rows
      // passes them in one look at the records.
      const int next = M.FLines->NextHiddenOrOwnAttributeRow(r, last);
      if (next > r) {
        r = next;
        continue;
      }
    }
    const bool hidden = Hidden(r);
    if (r > last && !hidden) break;
    if (hidden) {
      SetHidden(r, false);
      changed = true;
    }
    if (M.FLines->HasOwnLineAttribute(r)) {
      TAttribute& a = *MutAttr(r);
      if (ClearStaleClosedFlags(a)) changed = true;
      if (IsClosedHead(a)) {
        const int e = GetNodeEndFromTopLine(r, true);
        if (e > r && VisibleRowsIn(r + 1, e) == 0) {
          r = e + 1;
          continue;
        }
        // The block lost its end, or an edit put a shown row into its body: it opens, so that
        // no text of it stays out of sight. Closed blocks inside stay closed.
        ClearClosedFlags(a);
        changed = true;
      }
    }
    ++r;
  }
  return changed;
}

void TQXMemoFolding::NoteEditedRows(int first, int last) {
  const int n = Count();
  if (n == 0) return;
  first = std::clamp(first, 0, n - 1);
  last = std::clamp(std::max(first, last), 0, n - 1);
  if (FEditFirst < 0) {
    FEditFirst = first;
    FEditRowsAfter = n - 1 - last;
    return;
  }
  FEditFirst = std::min(FEditFirst, first);
  FEditRowsAfter = std::min(FEditRowsAfter, n - 1 - last);
}

void TQXMemoFolding::KeepFoldsWholeAfterEdit() {
  const int n = Count();
  const int editFirst = std::exchange(FEditFirst, -1);
  if (n == 0) return;
  bool changed = false;
  if (editFirst >= 0) changed = RepairRows(std::min(editFirst, n - 1), std::max(n - 1 - FEditRowsAfter, 0));
  // Edits that changed no rows but the caret's (a join, a split made without the undo seam).
  const int y = std::clamp(M.FCurY, 0, n - 1);
  if (RepairRows(y - 1, y)) changed = true;
  // The caret is where the edit happened: the folds that hide its row open.
  for (int guard = 0; Hidden(y) && guard < n; ++guard) {
    const int before = M.FLines->VisibleCount();
    OpenNearestNode(y, true);
    if (Hidden(y)) OpenNearestRegion(y, true);
    changed = true;
    if (M.FLines->VisibleCount() == before) break;
  }
  KeepCaretVisible();
  if (changed) M.ResizeScrollBars(false, 0);
}

void TQXMemoFolding::Normalise() {
  const int n = Count();
  if (n == 0) return;
  TEndIndexScope index(*this);
  int r = 0;
  while (r < n) {
    SetHidden(r, false);
    if (M.FLines->HasOwnLineAttribute(r)) {
      TAttribute& a = *MutAttr(r);
      ClearStaleClosedFlags(a);
      if (IsClosedHead(a)) {
        const int e = GetNodeEndFromTopLine(r, true);
        if (e > r && VisibleRowsIn(r + 1, e) == 0) {
          // The body stays hidden; flags left on rows of it that head nothing any more go.
          for (int b = r + 1; b <= e; ++b)
            if (M.FLines->HasOwnLineAttribute(b)) ClearStaleClosedFlags(*MutAttr(b));
          r = e + 1;
          continue;
        }
        // A closed flag that hides nothing whole (no end, or its body shows a row) goes; the
        // rows inside are taken one by one.
        ClearClosedFlags(a);
      }
    }
    ++r;
  }
}

// ---- Commands ----------------------------------------------------------------------------------

bool TQXMemoFolding::OpensBlock(int row) const {
  if (!M.FLines->HasOwnLineAttribute(row)) return false;
  const TAttribute& a = Attr(row);
  if (!a.Enabled) return false;
  if (a.SelNodeHead() && !a.SelNodeEnd()) return true;
  if (a.Rgn_Begin() && !a.Rgn_End()) return true;
  // Comment blocks fold only while comments fold; a row that ends one block and opens the next
  // ("} else {") opens a block too.
  return a.NodeHead() && !(a.NodeComment() && !M.FFoldComments);
}

int TQXMemoFolding::EnclosingHead(int y, int kind) {
  TEndIndexScope index(*this);
  int h = FindNodeTop(y, kind);
  while (h >= 0) {
    const TAttribute& a = Attr(h);
    // The nested-block commands start from a syntax node or a region, never a selection fold.
    const bool usable = kind != 2 || a.NodeHead() || a.Rgn_Begin();
    if (usable && GetNodeEndFromTopLine(h, true) >= y) return h;
    h = h > 0 ? FindNodeTop(h - 1, kind) : -1;
  }
  return -1;
}

bool TQXMemoFolding::acnAddSelectionFold() {
  const int n = Count();
  if (!M.FLines || !M.AllowNodes() || n < 2) return false;
  int sx = 0, sy = 0, ex = 0, ey = 0;
  M.OrderedSelection(sx, sy, ex, ey);
  sy = std::clamp(sy, 0, n - 1);
  ey = std::clamp(ey, 0, n - 1);
  // A selection of whole rows ends at column 0 of the row below: that row is not part of it.
  if (ex == 0 && ey > sy) --ey;
  while (sy > 0 && M.FLines->IsLineWrapped(sy)) --sy;
  while (ey > 0 && M.FLines->IsLineWrapped(ey)) --ey;
  if (ey <= sy) return false;
  const TAttribute& head = Attr(sy);
  const TAttribute& end = Attr(ey);
  // A row carries one selection-fold id: it can head or end only one.
  if (head.SelNodeHead() || head.SelNodeEnd() || end.SelNodeHead() || end.SelNodeEnd()) return false;
  // A folded head shows one row of the block: a fold made there would take its hidden rows.
  if (IsClosedHead(head)) return false;
  {
    // Selection folds nest or stand apart; a crossing pair would fold half of another fold.
    TEndIndexScope index(*this);
    for (int r = sy + 1; r < ey; ++r) {
      if (!M.FLines->HasOwnLineAttribute(r)) continue;
      const TAttribute& a = Attr(r);
      if (a.SelNodeHead() && GetNodeEndFromTopLine(r, false) > ey) return false;
      if (a.SelNodeEnd() && GetNodeTopFromEndLine(r) < sy) return false;
    }
  }
  std::unordered_set<int> used;
  const int id = NewSelFoldId(used);
  TAttribute* h = MutAttr(sy);
  h->SetSelNodeHead(true);
  h->SetSelNodeClosed(false);
  h->SelNodeTopIdNr = id;
  TAttribute* e = MutAttr(ey);
  e->SetSelNodeEnd(true);
  e->SelNodeTopIdNr = id;
  M.FHaveSelNodes = true;
  // Without a highlighter the selection folds are what makes the document fold.
  M.FRegionNodes = ComputeRegionNodes();
  M.ClearSelection(false);
  M.FCurX = 0;
  M.FCurY = sy;
  ToggleNode(sy, false, false);
  return true;
}

bool TQXMemoFolding::acnRemoveSelectionFold() {
  const int n = Count();
  if (!M.FLines || n == 0) return false;
  const int y = std::clamp(M.FCurY, 0, n - 1);
  int h = -1;
  int e = -1;
  {
    TEndIndexScope index(*this);
    for (int r = y; r >= 0; --r) {
      if (!M.FLines->HasOwnLineAttribute(r) || !Attr(r).SelNodeHead()) continue;
      const int end = GetNodeEndFromTopLine(r, false);
      if (end >= y && end > r) {
        h = r;
        e = end;
        break;
      }
    }
  }
  if (h < 0) return false;
  HideFoldHint();
  TAttribute* head = MutAttr(h);
  if (head->SelNodeClosed()) {
    // Its rows show again; closed blocks inside stay closed.
    head->SetSelNodeClosed(false);
    ApplyBlock(h, WrapEnd(e), false, false);
  }
  head->SetSelNodeHead(false);
  head->SelNodeTopIdNr = 0;
  TAttribute* end = MutAttr(e);
  end->SetSelNodeEnd(false);
  end->SelNodeTopIdNr = 0;
  bool others = false;
  for (int r = 0; r < n && !others; ++r)
    others = M.FLines->HasOwnLineAttribute(r) && (Attr(r).SelNodeHead() || Attr(r).SelNodeEnd());
  M.FHaveSelNodes = others;
  M.FRegionNodes = ComputeRegionNodes();
  ReRange(false);
  M.Invalidate();
  return true;
}

void TQXMemoFolding::acnCloseCurrentNestedNodes() {
  if (!FoldingOn() || Count() == 0) return;
  const int h = EnclosingHead(std::clamp(M.FCurY, 0, Count() - 1), 2);
  if (h >= 0) CloseNestedNodes(h);
}

void TQXMemoFolding::acnCloseCurrentNestedRegions() {
  if (!FoldingOn() || Count() == 0) return;
  const int h = EnclosingHead(std::clamp(M.FCurY, 0, Count() - 1), 1);
  if (h >= 0) CloseNestedRegions(h);
}

bool TQXMemoFolding::acnFindNextNode() {
  const int n = Count();
  if (!FoldingOn() || n == 0) return false;
  for (int r = std::max(M.FCurY, -1) + 1; r < n; ++r) {
    if (Hidden(r) || !OpensBlock(r)) continue;
    M.SetTextCursor(0, r, true);
    return true;
  }
  return false;
}

bool TQXMemoFolding::acnFindPreviousNode() {
  const int n = Count();
  if (!FoldingOn() || n == 0) return false;
  for (int r = std::min(M.FCurY, n) - 1; r >= 0; --r) {
    if (Hidden(r) || !OpensBlock(r)) continue;
    M.SetTextCursor(0, r, true);
    return true;
  }
  return false;
}

// ---- Mouse, highlight and fade ------------------------------------------------------------------

bool TQXMemoFolding::ClickCollapsedMark(QPoint Point) {
  const int n = Count();
  if (!FoldingOn() || n == 0) return false;
  const int h = std::max(1, M.FCellSize.H);
  const int y = Point.y() - M.EditorRect(true, -1).Top;
  if (y < 0) return false;
  const int line = M.GetLineFromRow(y / h, true);
  if (line < 0 || line >= n) return false;
  // Where the line painter puts the mark: 20 pixels after the row's text.
  const int rowWidth = M.TextLength(line, M.FLines->GetLineLength(line), false, false);
  const int x0 = M.EditorRect(true, line).Left - M.FLeftCol * M.FCellSize.W + rowWidth + 20;
  const QFontMetrics metrics(M.FFont);
  const int x1 = x0 + std::max(metrics.horizontalAdvance(QStringLiteral("{...}")), M.FCellSize.W * 5);
  if (Point.x() < x0 || Point.x() > x1) return false;
  const TAttribute& a = Attr(line);
  if ((a.NodeHead() && a.NodeClosed()) || (a.SelNodeHead() && a.SelNodeClosed())) {
    OpenNode(line, true, true, false);
    return true;
  }
  if (a.Rgn_Begin() && a.Rgn_Closed()) {
    OpenRegion(line, true, true);
    return true;
  }
  return false;
}

bool TQXMemoFolding::CheckFoldHighlight() {
  if (!M.HighlightFoldBlock() || !M.AllowNodes() || !M.FLines) return false;
  if (M.FTextDiffMode) {
    M.FCurFoldStart = M.FCurFoldEnd = M.FOldFoldLine = -1;
    return true;
  }
  if (M.FCurY == M.FOldFoldLine) return false;
  M.FOldFoldLine = M.FCurY;
  const int n = Count();
  int start = -1, end = -1;
  try {
    for (int r = std::min(M.FCurY, n - 1); r >= 0 && start < 0; --r) {
      if (!M.FLines->HasOwnLineAttribute(r)) continue;
      const TAttribute& a = Attr(r);
      if (a.Hidden()) continue;
      const bool pairs = a.NodeHead() != a.NodeEnd() || a.SelNodeHead() != a.SelNodeEnd() || a.Rgn_Begin() != a.Rgn_End();
      if (!pairs || !(a.NodeHead() || a.SelNodeHead() || a.Rgn_Begin())) continue;
      const bool sel = a.SelNodeHead();
      const int id = sel ? a.SelNodeTopIdNr : a.NodeTopIdNr;
      if (id < 0) continue;
      const int e = FindEndRow(r, id, sel);
      if (e >= M.FCurY) {
        start = r;
        end = e;
      }
    }
  } catch (...) {
    // A failing row access ends the search as the document's end would.
  }
  if (start >= 0) {
    if (start == M.FCurFoldStart && end == M.FCurFoldEnd) return false;
    M.FCurFoldStart = start;
    M.FCurFoldEnd = end;
    return true;
  }
  if (M.FCurFoldStart < 0) return false;
  M.FCurFoldStart = M.FCurFoldEnd = -1;
  return true;
}

void TQXMemoFolding::InvalidateAnnotationNodes() {
  const int oldStart = M.FFoldHighlightCurrent, oldEnd = M.FFoldHighlightMatching;
  M.FFoldHighlightCurrent = M.FCurFoldStart;
  M.FFoldHighlightMatching = M.FCurFoldEnd;
  for (const int row : {oldStart, oldEnd, M.FCurFoldStart, M.FCurFoldEnd})
    if (row >= 0) M.DrawAnnotationLine(row);
}

void TQXMemoFolding::SetFoldNodesVisible(bool Value) {
  if (M.FAlwaysShowFoldNodes) {
    M.FoldNodeFadeTimer.SetEnabled(false);
    M.FFoldNodesVisible = true;
    return;
  }
  M.FoldNodesVisibilityRec.FadeIn = Value;
  M.FoldNodesVisibilityRec.Inc = 3;
  M.FoldNodeFadeTimer.SetInterval(10);
  M.FoldNodeFadeTimer.SetEnabled(true);
}

void TQXMemoFolding::FoldNodeFadeTimerTick() {
  const TFoldNodeVisibilityRec& fade = M.FoldNodesVisibilityRec;
  M.FFoldNodesVisible = fade.Inc > 0 || fade.FadeIn;
  // The painter steps the fade; without a paint to come (a hidden editor) it stops here.
  if (!M.isVisible()) M.FoldNodeFadeTimer.SetEnabled(false);
  const int right = M.EditorRect(true, -1).Left - 1;
  if (right > 1) M.viewport()->update(1, 0, right - 1, M.viewport()->height());
}

void TQXMemoFolding::MouseHover(int X, int Y) {
  if (!M.FLines) return;
  const bool inGutter = X >= 0 && X < M.EditorRect(true, -1).Left;
  if (inGutter != FPointerInGutter) {
    FPointerInGutter = inGutter;
    SetFoldNodesVisible(inGutter);
  }
  const int row = inGutter && FoldingOn() ? M.GetFoldHintRow(X, Y) : -1;
  if (row >= 0 && row < Count() && IsClosedHead(Attr(row))) {
    if (FHint && FHint->isVisible() && FHint->Row == row) return;
    HideFoldHint();
    ShowFoldHint(row);
  } else if (const int diagnosticRow = inGutter && M.LSPDiagnostics().Count() > 0 ? M.GetDiagnosticHintRow(X, Y) : -1;
             diagnosticRow >= 0) {
    if (FHint && FHint->isVisible() && FHint->Row == diagnosticRow) return;
    HideFoldHint();
    ShowDiagnosticHint(diagnosticRow);
  } else {
    HideFoldHint();
  }
}

// ---- Restore and hint ---------------------------------------------------------------------------

int TQXMemoFolding::NewSelFoldId(std::unordered_set<int>& used) {
  // Ids in use by the rows are skipped, so a restored fold never pairs with another's end.
  if (used.empty()) {
    used.insert(0);
    const int n = Count();
    for (int r = 0; r < n; ++r) {
      if (!M.FLines->HasOwnLineAttribute(r)) continue;
      const TAttribute& a = Attr(r);
      if (a.SelNodeHead() || a.SelNodeEnd()) used.insert(a.SelNodeTopIdNr);
    }
  }
  for (;;) {
    const int id = FNextSelFoldId;
    FNextSelFoldId = FNextSelFoldId >= 0x7FFFFFFE ? 1 : FNextSelFoldId + 1;
    if (used.insert(id).second) return id;
  }
}

void TQXMemoFolding::UpdateFoldData(bool bRedraw) {
  if (M.Closing() || Count() == 0) return;
  CommitScannedRows(0, Count());
  FinishFoldUpdate(bRedraw);
}

int TQXMemoFolding::CommitScannedRows(int from, int to) {
  to = std::min(to, Count());
  if (!FoldingOn()) return to;
  // Every row, closed heads and the rows they hide too: a closed fold keeps its identity across
  // scans (the scan gives a live head its number again), and one whose head no longer heads a
  // block, or no longer this one, is opened by the normalising that follows.
  for (int r = std::max(from, 0); r < to; ++r) {
    TAttribute* a = M.FLines->OwnLineAttribute(r);
    if (a != nullptr) TQXCustomMemo::CopyTempToLineAttribute(*a);
  }
  return to;
}

void TQXMemoFolding::FinishFoldUpdate(bool bRedraw) {
  if (M.Closing() || Count() == 0) return;
  const int n = Count();
  const bool shown = FoldingOn();
  bool restored = false;

  if (shown) {
    // A closed flag always hides rows: without hidden rows there is nothing to fit.
    if (M.FLines->VisibleCount() < n) Normalise();
    if (M.FFoldLines.empty() && M.FSelFoldLines.empty()) {
      if (M.FOpenAndFoldAll) CloseAllNodes();
      else if (M.FOpenAndFoldNested) CloseAllNestedNodes();
    }
  }
  M.FOpenAndFoldAll = false;
  M.FOpenAndFoldNested = false;

  // Remembered places are logical lines: the rows of a wrapped document may be cut again at
  // another width between the open and this commit.
  std::vector<int> firstRow;
  const bool pending = !M.FFoldLines.empty() || !M.FSelFoldLines.empty() || !M.FRegionLines.empty() ||
                       !M.FBookmarkLines.empty() || !M.FLinemarkLines.empty() || M.FOpenCurX > 0 || M.FOpenCurY > 0 ||
                       M.FOpenSelStart != M.FOpenSelEnd;
  if (pending) {
    for (int r = 0; r < n; ++r)
      if (r == 0 || !M.FLines->IsLineWrapped(r)) firstRow.push_back(r);
  }
  const int lines = static_cast<int>(firstRow.size());
  const auto headRow = [&](int line) { return line >= 0 && line < lines ? firstRow[static_cast<std::size_t>(line)] : n; };
  const auto lastRow = [&](int line) {
    return line >= 0 && line + 1 < lines ? firstRow[static_cast<std::size_t>(line) + 1] - 1 : line + 1 == lines ? n - 1 : n;
  };
  // (column in line, line) → (column in row, row); row n for a line outside.
  const auto toRow = [&](QPoint at) {
    int row = headRow(at.y());
    if (row >= n) return QPoint(0, n);
    const int last = lastRow(at.y());
    int col = std::max(at.x(), 0);
    while (row < last && col >= M.FLines->GetLineLength(row)) {
      col -= M.FLines->GetLineLength(row);
      ++row;
    }
    return QPoint(col, row);
  };

  // Remembered folds may be stale (the file changed outside) or damaged: rows outside the
  // document and rows that head nothing of the kind are passed over.
  if (!M.FFoldLines.empty()) {
    if (shown) {
      for (const int line : ParseFoldRowList(M.FFoldLines)) {
        const int row = headRow(line);
        if (row >= n) continue;
        const TAttribute& a = Attr(row);
        if (a.NodeHead() && !a.NodeClosed()) ToggleNode(row, true, false);
      }
    }
    M.FFoldLines.clear();
    restored = true;
  }
  // Remembered selection folds, or ones the user made since the last commit: a commit that
  // forgot the latter would leave them closed in a document that no longer folds.
  bool selFolds = !M.FSelFoldLines.empty();
  for (int r = 0; r < n && !selFolds && M.FHaveSelNodes; ++r)
    selFolds = M.FLines->HasOwnLineAttribute(r) && (Attr(r).SelNodeHead() || Attr(r).SelNodeEnd());
  M.FHaveSelNodes = selFolds;
  if (!M.FSelFoldLines.empty()) {
    if (shown) {
      std::unordered_set<int> used;
      for (TSelFoldEntry f : ParseSelFoldList(M.FSelFoldLines)) {
        f.End = f.End > f.Head ? lastRow(f.End) : n;
        f.Head = headRow(f.Head);
        if (f.Head >= n) continue;
        if (f.Head < f.End && f.End < n) {
          const int id = NewSelFoldId(used);
          TAttribute* head = MutAttr(f.Head);
          head->SetSelNodeHead(true);
          head->SetSelNodeClosed(false);
          head->SelNodeTopIdNr = id;
          TAttribute* end = MutAttr(f.End);
          end->SetSelNodeEnd(true);
          end->SelNodeTopIdNr = id;
        }
        const TAttribute& a = Attr(f.Head);
        if (f.Closed && a.SelNodeHead() && !a.SelNodeClosed()) ToggleNode(f.Head, true, false);
      }
    }
    M.FSelFoldLines.clear();
    restored = true;
  }
  if (!M.FRegionLines.empty()) {
    if (shown) {
      for (const int line : ParseFoldRowList(M.FRegionLines)) {
        const int row = headRow(line);
        if (row >= n) continue;
        const TAttribute& a = Attr(row);
        if (a.Rgn_Begin() && !a.Rgn_Closed()) ToggleRegion(row, true, false);
      }
    }
    M.FRegionLines.clear();
    restored = true;
  }
  if (!M.FBookmarkLines.empty()) {
    for (const auto& [line, number] : ParseBookmarkList(M.FBookmarkLines)) {
      const int row = headRow(line);
      if (row >= n) continue;
      MutAttr(row)->Bookmark = static_cast<std::int8_t>(number);
      M.SetBookmarkListValue(number, true);
    }
    M.FBookmarkLines.clear();
    restored = true;
  }
  if (!M.FLinemarkLines.empty()) {
    for (const int line : ParseFoldRowList(M.FLinemarkLines))
      if (const int row = headRow(line); row < n) MutAttr(row)->SetLinemark(true);
    M.FLinemarkLines.clear();
    restored = true;
  }

  if (M.FOpenCurX > 0 || M.FOpenCurY > 0) {
    const QPoint caret = toRow(QPoint(M.FOpenCurX, M.FOpenCurY));
    M.FOpenCurX = caret.x();
    M.FOpenCurY = caret.y();
  }
  if (M.FOpenSelStart != M.FOpenSelEnd) {
    M.FOpenSelStart = toRow(M.FOpenSelStart);
    M.FOpenSelEnd = toRow(M.FOpenSelEnd);
  }
  if (M.FOpenCurX > 0 || M.FOpenCurY > 0 || restored) {
    if (M.FOpenCurY >= n) {
      M.FOpenCurX = M.FOpenCurY = 0;
      M.FOpenSelStart = M.FOpenSelEnd = QPoint(0, 0);
      return;
    }
    const bool untouched = M.FCurX == 0 && M.FCurY == 0 && !M.CanCopy();
    if ((M.FOpenCurX > 0 || M.FOpenCurY > 0) && untouched) {
      int y = std::max(M.FOpenCurY, 0);
      while (y > 0 && Hidden(y)) --y;  // a saved caret never lands in a folded block
      M.SetTextCursor(std::max(M.FOpenCurX, 0), y, true);
      M.FOldCurX = M.TextLength(M.FCurY, M.FCurX, false, false);
    }
  }
  const QPoint selStart = M.FOpenSelStart, selEnd = M.FOpenSelEnd;
  M.FOpenCurX = M.FOpenCurY = 0;
  M.FOpenSelStart = M.FOpenSelEnd = QPoint(0, 0);
  M.FFoldLines.clear();
  M.FRegionLines.clear();
  M.FCanSaveFileInfo = true;

  if (restored) {
    M.FLetRefresh = true;
    ReRange(false);
    M.LinesChanged(true, false, true);
  } else if (bRedraw) {
    M.Invalidate();
    M.InvalidateNodes(true, -1, -1);
  }
  // After the re-range, which clears any selection.
  if (selStart != selEnd && selStart.y() < n && selEnd.y() < n && selStart.y() >= 0 && selEnd.y() >= 0) {
    M.FSelStartX = std::max(0, selStart.x());
    M.FSelStartY = selStart.y();
    M.FSelEndX = std::max(0, selEnd.x());
    M.FSelEndY = selEnd.y();
    M.FCurX = M.FSelEndX;
    M.FCurY = M.FSelEndY;
    KeepCaretVisible();
    M.Invalidate();
    M.DoSelectionChange(false);
  }
}

TFoldRestoreStrings TQXMemoFolding::CollectRestoreStrings() {
  // Selection folds are written one whole entry each, paired by id: pieces in row order could
  // not be read back for overlapping folds.
  TFoldRestoreStrings out;
  if (!FoldingOn()) return out;
  TEndIndexScope index(*this);
  const int n = Count();
  for (int r = 0; r < n; ++r) {
    if (!M.FLines->HasOwnLineAttribute(r)) continue;
    const TAttribute& a = Attr(r);
    const std::u16string row = QString::number(r).toStdU16String();
    if (a.SelNodeHead()) {
      const int e = GetNodeEndFromTopLine(r, false);
      if (e > r)
        out.SelFoldLines += row + (a.SelNodeClosed() ? u":1:" : u":0:") + QString::number(e).toStdU16String() + u"|";
    }
    if (a.Hidden()) continue;
    if (a.NodeHead() && a.NodeClosed()) out.FoldLines += row + u"|";
    if (a.Rgn_Begin() && a.Rgn_Closed()) out.RegionLines += row + u"|";
  }
  return out;
}

void TQXMemoFolding::ShowFoldHint(int row) {
  if (!M.FAllowFoldHint || !M.FLines || row < 0 || row >= Count()) return;
  if (FHint && FHint->isVisible()) return;
  const TAttribute& a = Attr(row);
  if (!a.NodeClosed() && !a.SelNodeClosed() && !a.Rgn_Closed()) return;
  if (!FHint) FHint = std::make_unique<TQXFoldHintWindow>(&M);
  TQXFoldHintWindow& hint = *FHint;
  hint.Lines.clear();
  const int n = Count();
  for (int r = row + 1; r <= row + 9 && r < n && Hidden(r); ++r)
    hint.Lines.push_back(M.FLines->GetVisual(r, false, false, false, true, false));
  if (row + 10 < n && Hidden(row + 10)) hint.Lines.emplace_back(u" ...");
  hint.Row = row;
  PlaceRowHint(hint, row);
  if (!M.hasFocus()) M.SetFocus();
}

void TQXMemoFolding::PlaceRowHint(TQXFoldHintWindow& hint, int row) {
  hint.setFont(M.FFont);
  const TQXCustomMemoStyles* styles = M.FHasSyntaxStyles ? M.Syntax().Main() : nullptr;
  const TColor bk = styles ? static_cast<TColor>(styles->BkColor) : M.FBkColor;
  const TColor text = styles ? static_cast<TColor>(styles->TextColor) : colors::clBlack;
  hint.ColorBk = BlendColorsByPercent(bk, text, 90);
  hint.ColorText = text;
  hint.ColorBorder = BlendColorsByPercent(bk, text, 80);

  const int cell = std::max(1, M.FCellSize.H);
  // Right under the row, in the viewport's coordinates: lower, it cut through the text of the
  // row that follows the fold.
  const QPoint topLeft(M.EditorRect(true, -1).Left + 1, (M.GetRowFromLine(row) + 1) * cell);
  const int lineHeight = QFontMetrics(M.FFont).boundingRect(QStringLiteral("Tg")).height() + 2;
  hint.setGeometry(QRect(M.viewport()->mapToGlobal(topLeft),
                         QSize((M.width() / 4) * 3, static_cast<int>(hint.Lines.size()) * lineHeight + 6)));
  hint.show();
}

void TQXMemoFolding::ShowDiagnosticHint(int row) {
  const std::u16string text = M.GetDiagnosticErrorAtLine(row);
  if (text.empty()) return;
  if (!FHint) FHint = std::make_unique<TQXFoldHintWindow>(&M);
  TQXFoldHintWindow& hint = *FHint;
  hint.Lines.clear();
  for (std::size_t at = 0; at <= text.size();) {
    const std::size_t end = std::min(text.find(u"\r\n", at), text.size());
    hint.Lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  hint.Row = row;
  PlaceRowHint(hint, row);
}

void TQXMemoFolding::HideFoldHint() {
  if (FHint && FHint->isVisible()) FHint->hide();
  if (FHint) FHint->Row = -1;
}

// ---- The control's members ----------------------------------------------------------------------

bool TQXCustomMemo::GetRegionNodes() {
  FRegionNodes = FFolding->ComputeRegionNodes();
  return FRegionNodes;
}
void TQXCustomMemo::CheckForNodes(int nStart) { FFolding->CheckForNodes(nStart); }
bool TQXCustomMemo::RangeHasNodes(int FromRow, int ToRow) const { return FFolding->RangeHasNodes(FromRow, ToRow); }
bool TQXCustomMemo::IsClosedNode(int Line) const { return FFolding->IsClosedNode(Line); }
bool TQXCustomMemo::IsClosedRegion(int Line) const { return FFolding->IsClosedRegion(Line); }
void TQXCustomMemo::ToggleNode(int line, bool bNoScrollUpdate, bool bOpenAll) {
  FFolding->ToggleNode(line, bNoScrollUpdate, bOpenAll);
}
void TQXCustomMemo::ToggleRegion(int Row) { FFolding->ToggleRegion(Row, false, false); }
void TQXCustomMemo::ToggleRegion(int line, bool bNoScrollUpdate, bool bOpenAll) {
  FFolding->ToggleRegion(line, bNoScrollUpdate, bOpenAll);
}
void TQXCustomMemo::OpenNode(int line, bool bOpen, bool bInvalidate, bool bNoScrollUpdate) {
  FFolding->OpenNode(line, bOpen, bInvalidate, bNoScrollUpdate);
}
void TQXCustomMemo::OpenRegion(int line, bool bOpen, bool bInvalidate) { FFolding->OpenRegion(line, bOpen, bInvalidate); }
void TQXCustomMemo::OpenAllNodes(bool bSilent, bool bResetNodeData) { FFolding->OpenAllNodes(bSilent, bResetNodeData); }
void TQXCustomMemo::OpenNearestNode(int cy, bool bSilent) { FFolding->OpenNearestNode(cy, bSilent); }
void TQXCustomMemo::OpenNearestRegion(int cy, bool bSilent) { FFolding->OpenNearestRegion(cy, bSilent); }
void TQXCustomMemo::OpenNodesInRange(int first, int last) { FFolding->OpenNodesInRange(first, last); }
void TQXCustomMemo::OpenNodesOnHiddenLine(int line) { FFolding->OpenNodesOnHiddenLine(line); }
void TQXCustomMemo::CloseAllNodes() { FFolding->CloseAllNodes(); }
void TQXCustomMemo::CloseAllNestedNodes() { FFolding->CloseAllNestedNodes(); }
void TQXCustomMemo::CloseNearestNode() { FFolding->CloseNearestNode(); }
void TQXCustomMemo::CloseNearestRegion() { FFolding->CloseNearestRegion(); }
void TQXCustomMemo::CloseNestedNodes(int Start) { FFolding->CloseNestedNodes(Start); }
void TQXCustomMemo::CloseNestedRegions(int Start) { FFolding->CloseNestedRegions(Start); }
int TQXCustomMemo::GetNodeEndFromTopLine(int from, bool bWrap) { return FFolding->GetNodeEndFromTopLine(from, bWrap); }
int TQXCustomMemo::GetNodeTopFromEndLine(int from) const { return FFolding->GetNodeTopFromEndLine(from); }
int TQXCustomMemo::FindNodeTop(int line, int kind) const { return FFolding->FindNodeTop(line, kind); }
bool TQXCustomMemo::IsLineHidden(int line) const { return FLines && FLines->GetHiddenLine(line); }
void TQXCustomMemo::SetHiddenLine(int line, bool bHidden) {
  if (FLines) FLines->SetHiddenLine(line, bHidden);
}
bool TQXCustomMemo::ClickCollapsedMark(QPoint point) { return FFolding->ClickCollapsedMark(point); }
bool TQXCustomMemo::CheckFoldHighlight() { return FFolding->CheckFoldHighlight(); }
void TQXCustomMemo::InvalidateAnnotationNodes() { FFolding->InvalidateAnnotationNodes(); }
void TQXCustomMemo::SetFoldNodesVisible(bool Value) { FFolding->SetFoldNodesVisible(Value); }
void TQXCustomMemo::FoldNodeFadeTimerTick() { FFolding->FoldNodeFadeTimerTick(); }
void TQXCustomMemo::ShowFoldHint(int row) { FFolding->ShowFoldHint(row); }
TFoldRestoreStrings TQXCustomMemo::FoldRestoreStrings() { return FFolding->CollectRestoreStrings(); }
void TQXCustomMemo::UpdateFoldData(bool bRedraw) { FFolding->UpdateFoldData(bRedraw); }

}  // namespace wexo
