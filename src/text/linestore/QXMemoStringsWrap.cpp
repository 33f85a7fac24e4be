/** @file QXMemoStringsWrap.cpp
 *  Cutting logical lines into rows (word wrap at the window, the right margin or a column;
 *  forced wrap of overlong lines; 80-character rows in binary mode), the row adders the cuts
 *  write through, and the wrapped-row primitives the editor re-wraps with. */
#include "text/linestore/QXMemoStrings.h"

#include <algorithm>
#include <optional>

#include "text/linestore/QXMemoWrapHelpers.h"

namespace wexo {

using linestore::kRowSpellCheck;
using linestore::kRowWrapped;
using linestore::RowRecord;

namespace {

constexpr int kBinaryRowLength = 80;
constexpr int kShortLine = 8;
constexpr int kMinContinuationWidth = 12;

/** The characters x .. x + len - 1 (1-based) of S, clipped; empty when nothing is left. */
std::u16string_view Slice(std::u16string_view S, int x, int len) noexcept {
  if (S.empty() || len <= 0 || x <= 0 || static_cast<std::size_t>(x) > S.size()) return {};
  return S.substr(static_cast<std::size_t>(x - 1), static_cast<std::size_t>(len));
}

enum class CutKind { Fixed, Monospaced, Proportional };

}  // namespace

// ---------------------------------------------------------------------------------------------
// The splitters

int TQXMemoStrings::AddQuickLine(std::u16string_view ws, bool bSetFirstLineAsWrapped) {
  if (FMemo == nullptr) {
    // A store without editor does not wrap: the line is one row.
    AppendRecord(ws, static_cast<std::uint16_t>(DefaultBits() | (bSetFirstLineAsWrapped ? kRowWrapped : 0)));
    return FRows.Count();
  }
  int next = 0;
  CutLine(Splitter::Add, FRows.Count(), ws, bSetFirstLineAsWrapped, next);
  return FRows.Count();
}

int TQXMemoStrings::AddQuickLine(std::u16string_view ws, bool bSetFirstLineAsWrapped, bool bBreakCR, bool bBreakLF) {
  const int first = FRows.Count();
  AddQuickLine(ws, bSetFirstLineAsWrapped);
  if (first < FRows.Count()) {
    const RowRecord& record = FRows.Get(first);
    if (linestore::LoadAttr(record) == nullptr) {
      // Loading runs with the worker halted: a plain write of the new row's record.
      FRows.SetBits(first, static_cast<std::uint16_t>((record.bits & ~(linestore::kRowLinefeedCR | linestore::kRowLinefeedLF)) |
                                                      (bBreakCR ? linestore::kRowLinefeedCR : 0) |
                                                      (bBreakLF ? linestore::kRowLinefeedLF : 0)));
    } else {
      SetLinefeedFlags(first, bBreakCR, bBreakLF);
    }
  }
  return FRows.Count();
}

void TQXMemoStrings::InsertQuickLine(int Index, std::u16string_view ws) {
  if (FMemo == nullptr) {
    InsertFirstRow(Index, ws);
    return;
  }
  int next = 0;
  CutLine(Splitter::Insert, std::max(Index, 0), ws, false, next);
}

int TQXMemoStrings::PutQuickLine(int Index, std::u16string_view ws) {
  if (FArena.Holds(ws.data())) {
    // A view of a row, which the cut overwrites or compaction moves: cut a copy.
    const std::u16string line(ws);
    return PutQuickLine(Index, line);
  }
  int next = Index + 1;
  if (FMemo == nullptr) {
    Put(Index, ws);
    return next;
  }
  CutLine(Splitter::Put, Index, ws, false, next);
  return next;
}

void TQXMemoStrings::CutLine(Splitter kind, int Index, std::u16string_view ws, bool bSetFirstLineAsWrapped, int& next) {
  MemoStringsHost& host = *FMemo;
  const int c = static_cast<int>(std::min<std::size_t>(ws.size(), 0x7FFFFFFF));
  const bool wordWrap = host.WordWrap();
  bool forceWrap = host.ForceWrap();
  const int forcedLength = host.ForcewrapLength();
  int rows = 0;

  // Writes the next row of the line.
  auto emit = [&](std::u16string_view piece, bool asIs) {
    switch (kind) {
      case Splitter::Add:
        if (rows == 0) {
          if (asIs) AddFirstRowAsIs(piece, bSetFirstLineAsWrapped);
          else AddFirstRow(piece, bSetFirstLineAsWrapped);
        } else {
          AddContinuationRow(piece);
        }
        break;
      case Splitter::Insert:
        if (rows == 0) InsertFirstRow(Index, piece);
        else InsertContinuationRow(Index + rows, piece);
        break;
      case Splitter::Put:
        if (rows == 0) {
          if (Index < FRows.Count()) Put(Index, piece);
          else InsertQuickLine(Index, piece);
          SetLineWrapped(Index, false);
        } else if (InStore(Index + rows) && IsLineWrapped(Index + rows)) {
          Put(Index + rows, piece);
        } else {
          InsertContinuationRow(Index + rows, piece);
        }
        break;
    }
    ++rows;
  };
  // The old line's continuation rows that the new text no longer fills.
  auto finishPut = [&] {
    const int after = Index + rows;
    while (InStore(after) && IsLineWrapped(after)) {
      Changing();
      DoDelete(after);
      Changed();
    }
    next = after;
  };

  bool whole = false;
  if (!wordWrap && !forceWrap) {
    if (c <= forcedLength) {
      whole = true;
    } else {
      host.SetForceWrap(true);
      forceWrap = true;
    }
  }
  if (!whole && c <= kShortLine) whole = true;
  if (whole) {
    switch (kind) {
      case Splitter::Add:
        if (host.PreserveTab()) AddFirstRowAsIs(ws, bSetFirstLineAsWrapped);
        else AddFirstRow(ws, bSetFirstLineAsWrapped);
        break;
      case Splitter::Insert: InsertFirstRow(Index, ws); break;
      case Splitter::Put:
        Put(Index, ws);
        rows = 1;
        finishPut();
        break;
    }
    return;
  }

  const bool binary = host.BinaryMode();
  const int tab = host.TabSize();
  const bool adding = kind == Splitter::Add;
  CutKind cut = CutKind::Monospaced;
  int width = 0;
  if (adding && binary) {
    cut = CutKind::Fixed;
    width = kBinaryRowLength;
  } else if (forceWrap && !wordWrap) {
    cut = CutKind::Fixed;
    width = forcedLength;
  } else if (host.WrapAtComplexBreakpoints() || !host.MonospacedFont() ||
             (kind != Splitter::Put && IsTextComplex(ws))) {
    cut = CutKind::Proportional;
  } else {
    width = host.VisiblePosCount() - (adding && host.OpeningFile() ? 2 : 0);
  }

  const bool indentWrapped = host.IndentWrappedLines();
  const bool absolute = host.WrapAtAbsoluteMargin();
  const bool atColumn = host.WrapAtColumn();
  const int cell = std::max(host.CellWidth(), 1);
  const std::u16string endA = host.CommentEndA();
  const std::u16string endB = host.CommentEndB();
  // The indent of the line, which narrows the rows after its first: that of the last row added
  // (or of row Index), taken once the first row stands, since no later row changes it.
  std::optional<int> lineIndent;
  auto mainLineIndent = [&] {
    if (!lineIndent) lineIndent = GetMainLineIndent(adding ? FRows.Count() - 1 : Index);
    return *lineIndent;
  };
  int p = 1;

  if (cut != CutKind::Proportional) {
    const bool fixed = cut == CutKind::Fixed;
    int a = 0;
    int margin = 0;
    if (fixed) {
      a = width - 1;
    } else if (atColumn) {
      a = host.WrapAtColumnValue() - 1;
    } else if (host.WrapAtRightMargin()) {
      margin = host.RightMargin();
    } else {
      margin = width - 1;
    }
    int e = margin;
    int d = 0;
    const bool asIs = host.PreserveTab() || binary;
    while (p <= c) {
      if (!fixed && !atColumn) a = ToRealStringPos(e, ws, p - 1, c, tab);
      const std::int64_t g = std::int64_t{p} + a;  // a wide margin may take a past INT_MAX - p
      int f = 0;
      if (g > c) {
        f = c;
      } else if (fixed || absolute) {
        f = static_cast<int>(g);
      } else {
        const int m = static_cast<int>(indentWrapped && !binary && p > 1 ? g - d : g);
        const int n = a >= 20 ? 20 : a - 1;
        f = FindLineBreakFromString(ws, m, n, endA, endB);
        if (f == 0) f = c;
      }
      f = std::clamp(f, p, c);  // every row takes at least one character
      if (!binary) f = KeepPairsWhole(ws, p, f);
      emit(ws.substr(static_cast<std::size_t>(p - 1), static_cast<std::size_t>(f - p + 1)), asIs);
      p = f + 1;
      if (indentWrapped && !binary) {
        d = std::max(mainLineIndent() / cell - 1, 0);
        // A continuation row is measured against margin - d and its break searched d before
        // that, so its text gets margin - 2d columns (a - d at a fixed column). The indent stays
        // only while that is at least half the row; a deeper one would leave rows of one
        // character.
        if (d > 0 && !fixed) {
          const int rowWidth = atColumn ? a : margin;
          const int room = atColumn ? a - d : margin - 2 * d;
          if (2 * static_cast<std::int64_t>(room) < rowWidth) d = 0;
        }
        if (d > 0) e = margin - d;
        if (adding && e < kMinContinuationWidth) {
          host.SetWordWrapHScroll(true);
          e = kMinContinuationWidth;
        }
      }
    }
  } else {
    int px = 0;
    int k = 0;
    const int visible = host.VisiblePosCount();
    if (adding) {
      if (host.WrapAtRightMargin()) px = (host.RightMargin() - 1) * cell;
      else if (host.OpeningFile()) px = (visible - 4) * cell;
      else px = (visible - 1) * cell;
      if (host.WrapAtRightMargin()) k = host.RightMargin() - 1;
      else if (atColumn) k = host.WrapAtColumnValue();
      else k = visible - 4;
    } else {
      px = host.WrapAtRightMargin() ? host.RightMargin() * cell : (visible - 1) * cell;
      k = atColumn ? host.WrapAtColumnValue() : px / cell;
    }
    const int base = px;
    int indent = 0;
    const bool complexBreaks = host.WrapAtComplexBreakpoints();
    const TComplexBreakOptions complexOptions{complexBreaks, host.IsASCII()};
    const bool asIs = host.PreserveTab();
    std::u16string scratch;
    while (p <= c) {
      const std::size_t sliceLength = static_cast<std::size_t>(std::max(atColumn ? 2 * k : 3 * k, 0));
      const std::u16string_view t = ws.substr(static_cast<std::size_t>(p - 1), sliceLength);
      int fit = 0;
      if (atColumn) {
        const int j = indentWrapped && !binary && p > 1 ? indent / cell : 0;
        fit = std::min(k - j, static_cast<int>(t.size()));
      } else {
        if (t.find(u'\t') == std::u16string_view::npos) {
          fit = host.TextFit(t, px);
        } else {
          // A tab is measured as the letters h that fill its columns.
          bool changed = false;
          fit = ToRealCursorPos(t, host.TextFit(ExpandTabs(t, tab, changed, u'h'), px), tab);
        }
      }
      int f = 0;
      if (adding) {
        const int s = p + fit;
        if (s > c) {
          f = c;
        } else {
          const int n = fit < 20 ? fit - 1 : 15;
          if (absolute) {
            f = s - 1;
          } else if (complexBreaks && IsTextComplex(t)) {
            scratch.assign(t);
            f = p - 1 + FindLineBreak(scratch, fit, fit < 20 ? 4 : 15, complexOptions);
          } else {
            f = FindLineBreakFromString(ws, s - 1, n, endA, endB);
            if (f == 0) f = c;
          }
        }
      } else {
        if (fit < static_cast<int>(t.size()) && !absolute) {
          if (complexBreaks && IsTextComplex(t)) {
            scratch.assign(t);
            fit = FindLineBreak(scratch, fit, visible < 16 ? 4 : 15, complexOptions);
          } else {
            int kk = fit;
            while (kk > kShortLine && kk > fit - 15 && !IsLineBreakCharacter(t[static_cast<std::size_t>(kk - 1)])) --kk;
            const bool atBreak = kk >= 1 && IsLineBreakCharacter(t[static_cast<std::size_t>(kk - 1)]);
            if (atBreak || kk > fit - 15) {
              if (kk >= 1 && IsOpeningBracket(t[static_cast<std::size_t>(kk - 1)])) --kk;
              fit = kk;
            }
          }
        }
        f = p + fit > c ? c : p + fit - 1;
      }
      f = std::clamp(f, p, c);
      if (!binary) f = KeepPairsWhole(ws, p, f);
      emit(ws.substr(static_cast<std::size_t>(p - 1), static_cast<std::size_t>(f - p + 1)), asIs);
      p = f + 1;
      if (indentWrapped) {
        indent = mainLineIndent();
        // The indent stays only while the text keeps at least half the row (see above).
        if (indent > 0 && (atColumn ? 2 * (k - indent / cell) < k : 2 * (static_cast<std::int64_t>(base) - indent) < base)) {
          indent = 0;
        }
        if (indent > 0) px = base - indent;
        if (adding && px < kMinContinuationWidth) {
          host.SetWordWrapHScroll(true);
          px = kMinContinuationWidth;
        }
      }
    }
  }
  if (kind == Splitter::Put) finishPut();
}

// ---------------------------------------------------------------------------------------------
// Row adders

int TQXMemoStrings::AddFirstRow(std::u16string_view S, bool bWrapped) {
  if (FMemo == nullptr) return Add(S);
  AppendRecord(ExpandTabsIfWanted(S, !FMemo->PreserveTab()),
               static_cast<std::uint16_t>(DefaultBits() | (bWrapped ? kRowWrapped : 0)));
  return FRows.Count() - 1;
}

int TQXMemoStrings::AddFirstRowAsIs(std::u16string_view S, bool bWrapped) {
  if (FMemo == nullptr) return Add(S);
  AppendRecord(S, static_cast<std::uint16_t>(DefaultBits() | (bWrapped ? kRowWrapped : 0)));
  return FRows.Count() - 1;
}

void TQXMemoStrings::AddContinuationRow(std::u16string_view S) {
  const bool expand = FMemo != nullptr && !FMemo->BinaryMode() && !FMemo->PreserveTab();
  AppendRecord(ExpandTabsIfWanted(S, expand), static_cast<std::uint16_t>(DefaultBits() | kRowWrapped));
}

void TQXMemoStrings::InsertFirstRow(int Index, std::u16string_view S) {
  Index = std::max(Index, 0);
  while (FRows.Count() < Index) AppendRecord({}, DefaultBits());
  DoInsert(Index, S);
}

void TQXMemoStrings::InsertContinuationRow(int Index, std::u16string_view S) {
  const bool expand = FMemo != nullptr && !FMemo->PreserveTab();
  Changing();
  InsertRecord(Index, ExpandTabsIfWanted(S, expand),
               static_cast<std::uint16_t>(DefaultBits() | kRowWrapped | kRowSpellCheck));
  Changed();
}

// ---------------------------------------------------------------------------------------------
// Wrapped-row primitives

void TQXMemoStrings::AddWrapped(std::u16string_view S) {
  Changing();
  AppendRecord(S, static_cast<std::uint16_t>(DefaultBits() | kRowWrapped));
  Changed();
}

void TQXMemoStrings::AddWrappedFirst(std::u16string_view S, const TTextAttribute* A) {
  std::unique_ptr<TAttribute> copy = CopyAttribute(A);
  const std::uint16_t bits = linestore::BitsOf(*copy);
  Changing();
  AppendRecord(S, bits, std::move(copy));
  Changed();
}

void TQXMemoStrings::InsertWrapped(int Index, std::u16string_view S) {
  InsertRecord(Index, S, static_cast<std::uint16_t>(DefaultBits() | kRowWrapped | kRowSpellCheck));
}

void TQXMemoStrings::InsertWrappedFirst(int Index, std::u16string_view S, std::unique_ptr<TAttribute> A) {
  if (!A) A = CreateAttribute();
  A->SetSpellCheck(true);
  const std::uint16_t bits = linestore::BitsOf(*A);
  Changing();
  InsertRecord(Index, S, bits, std::move(A));
  Changed();
}

void TQXMemoStrings::InsertWrappedBuffer(int Index, std::u16string_view S, int x, int len) {
  InsertWrapped(Index, Slice(S, x, len));
}

void TQXMemoStrings::InsertWrappedFirstBuffer(int Index, std::u16string_view S, int x, int len,
                                              std::unique_ptr<TAttribute> A) {
  if (!A) A = CreateAttribute();
  A->SetSpellCheck(true);
  A->SpellList.clear();
  const std::uint16_t bits = linestore::BitsOf(*A);
  InsertRecord(Index, Slice(S, x, len), bits, std::move(A));
}

void TQXMemoStrings::PutWrapped(int Index, std::u16string_view S, bool /*bCopy*/) {
  // Row texts are always the store's own copies.
  PutWrappedBuffer(Index, S, 1, static_cast<int>(std::min<std::size_t>(S.size(), 0x7FFFFFFF)));
}

void TQXMemoStrings::PutWrappedFirst(int Index, std::u16string_view S, const TTextAttribute* A) {
  if (!InStore(Index)) return;
  ReplaceText(Index, S);
  if (A != nullptr) AssignLineAttribute(Index, *A);
  SetRowFlag(Index, kRowSpellCheck, taSpellCheck, true);
}

void TQXMemoStrings::PutWrappedBuffer(int Index, std::u16string_view S, int x, int len) {
  if (!InStore(Index)) return;
  ReplaceText(Index, S.empty() ? std::u16string_view() : Slice(S, x, len));
  SetRowFlag(Index, kRowWrapped, taWrapped, true);
  SetRowFlag(Index, kRowSpellCheck, taSpellCheck, true);
  if (TAttribute* attr = linestore::LoadAttr(FRows.Get(Index))) {
    attr->SpellList.clear();
    attr->Enabled = true;
  }
  InvalidateCaches();
}

void TQXMemoStrings::PutWrappedFirstBuffer(int Index, std::u16string_view S, int x, int len) {
  if (!InStore(Index)) return;
  ReplaceText(Index, Slice(S, x, len));
  SetRowFlag(Index, kRowSpellCheck, taSpellCheck, true);
  if (TAttribute* attr = linestore::LoadAttr(FRows.Get(Index))) {
    attr->SpellList.clear();
    attr->Enabled = true;
  }
}

void TQXMemoStrings::PrepareLines(int Index, int nCount) {
  if (nCount < 1 || Index < 0 || Index > FRows.Count()) return;
  const int added = nCount - 1;
  if (added == 0) return;
  std::vector<RowRecord> fresh(static_cast<std::size_t>(added), RowRecord{nullptr, 0, DefaultBits(), 0, nullptr});
  FRows.InsertMany(Index, fresh.data(), added);
  FCapacityHint = std::max<std::ptrdiff_t>(FCapacityHint, FRows.Count() + 64);
  InvalidateCaches();
}

void TQXMemoStrings::InsertLineFromReal(int Index, std::u16string_view ws) { InsertFirstRow(GetWrapIndex(Index), ws); }

void TQXMemoStrings::DeleteLineFromReal(int Index) {
  const int first = GetWrapIndex(Index);
  if (first < 0 || first >= FRows.Count() - 1) return;
  DeleteSilent(first, true);
}

void TQXMemoStrings::ClearWrappedFlags() {
  const std::lock_guard guard(FLock);
  const int count = FRows.Count();
  for (int i = 0; i < count; ++i) {
    if ((RowBits(i) & kRowWrapped) != 0) SetRowFlag(i, kRowWrapped, taWrapped, false);
  }
  InvalidateCaches();
}

}  // namespace wexo
