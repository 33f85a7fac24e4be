/** @file QXMemoColumnTools.cpp
 *  Align, statistics, running numbers, fill, clear and insert-before over columns. */
#include "memo/columntools/QXMemoColumnTools.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "memo/carets/QXMemoCarets.h"
#include "memo/control/QXMemo.h"
#include "memo/editing/QXMemoUndo.h"
#include "memo/view/QXMemoFonts.h"
#include "platform/LocaleFormats.h"
#include "text/undo/BlockUndo.h"

namespace wexo {

namespace {

/** The rows joined by CR LF. */
[[nodiscard]] std::u16string JoinRows(const std::vector<std::u16string>& rows) {
  std::u16string text;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // The break goes between rows and not after the last, so n rows give n - 1 breaks. A trailing
    // one would read as a further, empty row.
    if (i > 0) text += u"\r\n";
    text += rows[i];
  }
  return text;
}

[[nodiscard]] bool IsBlank(char16_t c) noexcept { return c == u' ' || c == u'\t'; }

/** The runs of blanks the alignment puts in, each kept once in the record's pool. */
class TBlankTexts {
public:
  // Keeps a reference to the record, whose pool owns the texts handed out. The record must outlive
  // this object, and the handles belong in that record's edits.
  explicit TBlankTexts(TBlockEditUndo& record) : FRecord(record) {}
  TBlockText Get(std::u16string_view text) {
    if (text.size() > kShared || text.find_first_not_of(text.empty() ? u' ' : text.front()) != std::u16string_view::npos)
      return FRecord.AddText(text);
    // The slot is picked by character and length: three spaces use FSpaces[3], two tabs FTabs[2].
    // The first request fills it and later ones return the same pooled text.
    auto& slot = (!text.empty() && text.front() == u'\t' ? FTabs : FSpaces)[text.size()];
    if (!slot) slot = FRecord.AddText(text);
    return *slot;
  }

private:
  // The longest shared run. Length is the index and 0 is a valid one, hence the arrays of kShared
  // + 1.
  static constexpr std::size_t kShared = 64;
  TBlockEditUndo& FRecord;
  std::optional<TBlockText> FSpaces[kShared + 1];
  std::optional<TBlockText> FTabs[kShared + 1];
};

/** The edits that turn line o into line n: where they part, the runs of blanks each holds there
 *  (the pads put in, the tabs expanded); whatever else differs goes as one edit of the rest. */
void AddLineEdits(TBlockEditUndo& record, TBlankTexts& blanks, int line, std::u16string_view o, std::u16string_view n) {
  // i walks the old line and j the new one. Edits are recorded at i, so their positions count in
  // the old text, whatever earlier edits on the line insert or remove.
  std::size_t i = 0, j = 0;
  while (i < o.size() || j < n.size()) {
    if (i < o.size() && j < n.size() && o[i] == n[j]) {
      ++i, ++j;
      continue;
    }
    // Looks past the blanks on both sides from the point of difference. For old "a\tb" and new "a
    // b" the lines part at 1, oi becomes 2 and nj 4, and both then stand on "b".
    std::size_t oi = i, nj = j;
    while (oi < o.size() && IsBlank(o[oi])) ++oi;
    while (nj < n.size() && IsBlank(n[nj])) ++nj;
    // The lines meet again when both are used up or the next characters match. One side ending
    // while the other still has text does not count, and goes to the single edit of the rest.
    const bool resumes = (oi == o.size() && nj == n.size()) || (oi < o.size() && nj < n.size() && o[oi] == n[nj]);
    // Requiring at least one blank consumed means each pass through here moves i or j forward, so
    // the loop ends.
    if (resumes && (oi > i || nj > j)) {
      record.AddEdit(line, static_cast<int>(i), blanks.Get(o.substr(i, oi - i)), blanks.Get(n.substr(j, nj - j)));
      i = oi, j = nj;
      continue;
    }
    // The rest differs otherwise: its changed middle in one edit.
    std::size_t tail = 0;
    while (tail < o.size() - i && tail < n.size() - j && o[o.size() - 1 - tail] == n[n.size() - 1 - tail]) ++tail;
    // The common tail is counted only within what remains after i and j, so it cannot overlap the
    // part already matched. Old "a,b" against new "a b" parts at 1 with no meeting point; the tail
    // is "b", and the edit replaces "," with one space.
    record.AddEdit(line, static_cast<int>(i), o.substr(i, o.size() - i - tail), n.substr(j, n.size() - j - tail));
    return;
  }
}

}  // namespace

bool TQXMemoColumnTools::CanChange() const { return !M.ReadOnly() && !M.TextDiffMode() && !M.HexView(); }

// Returns an empty measure when the font is fixed-width and no row holds a unit above 0xFF. A
// single such unit in one row makes the whole set be measured by drawn text width, so that all
// rows share one scale.
TAlignMeasure TQXMemoColumnTools::Measure(const std::vector<std::u16string>& rows) const {
  const bool cells = M.MonospacedFont() && std::all_of(rows.begin(), rows.end(), [](const std::u16string& row) {
                       return std::all_of(row.begin(), row.end(), [](char16_t c) { return c <= 0xFF; });
                     });
  if (cells) return {};
  TMeasureOptions options;
  options.UseRTL = M.FUseRTL;
  options.BinaryMode = M.BinaryMode();
  options.ShowSpaces = M.FShowSpaces;
  options.IsASCII = M.FIsASCII;
  options.MapCellWidth = M.FDocumentMapInfo.CharWidth;
  // A tab's width in the units of the cell width: 4 columns of 8 make 32.
  options.TabInt = M.FTabSize * M.FCellSize.W;
  TQXMemo* memo = &M;
  // Captures the editor's pointer and a copy of the options, not this tool object, which the
  // editor's members create as a temporary. The editor itself must outlive the returned function.
  return [memo, options](std::u16string_view prefix) {
    return memo->MemoFonts().TextLength(-1, prefix, static_cast<int>(prefix.size()), false, false, options);
  };
}

// ---- Aligned columns ---------------------------------------------------------------------------

void TQXMemoColumnTools::AlignText(std::u16string_view del, bool bTabs, bool bRemoveString, int aSize) {
  if (!CanChange() || del.empty()) return;
  TQXMemoUndo& undo = M.UndoEditor();
  const int lineCount = undo.UndoLineCount();
  if (lineCount == 0) return;
  // The range in logical lines: the selection widened to whole lines, else the whole text.
  int first = 0, last = lineCount - 1;
  if (M.FSelStartX != M.FSelEndX || M.FSelStartY != M.FSelEndY) {
    int sx = 0, sy = 0, ex = 0, ey = 0;
    M.OrderedSelection(sx, sy, ex, ey);
    first = std::clamp(M.UndoPosOf(sx, sy).Y, 0, lineCount - 1);
    // Clamping from first upwards keeps last >= first, so at least one row is collected and
    // rows.back() below has an element.
    last = std::clamp(M.UndoPosOf(ex, ey).Y, first, lineCount - 1);
  }
  std::vector<std::u16string> rows;
  rows.reserve(static_cast<std::size_t>(last - first + 1));
  std::u16string scratch;
  // Each line is copied into rows at once, because scratch is handed to the next call again.
  for (int line = first; line <= last; ++line) rows.emplace_back(undo.UndoLineView(line, scratch));

  TAlignOptions options;
  options.Delimiter = std::u16string(del);
  options.UseTabs = bTabs;
  options.RemoveDelimiter = bRemoveString;
  options.Size = std::max(aSize, 1);
  options.TabSize = std::max(M.TabSize(), 1);
  // Rows are rewritten in place. From here on they hold the aligned text while the document still
  // holds the old one, which is what the comparison below relies on.
  AlignColumns(rows, options, Measure(rows));

  const TUndoPos selStart{0, first};
  const TUndoPos selEnd{static_cast<int>(rows.back().size()), last};
  auto record = std::make_unique<TAlignColumnsUndo>(&undo, selStart, selEnd);
  record->FSeparatorString = options.Delimiter;
  record->FUseTab = bTabs;
  record->FRemoveString = bRemoveString;
  record->FColMode = M.ColumnMode();
  // The record keeps the size as passed in, while the alignment used at least 1: with aSize 0 it
  // stores 0 and the columns were built with 1.
  record->FaSize = aSize;
  TBlankTexts blanks(*record);
  // The document still holds the old lines: no copy of them is kept.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int line = first + static_cast<int>(i);
    const std::u16string_view old = undo.UndoLineView(line, scratch);
    if (old != rows[i]) AddLineEdits(*record, blanks, line, old, rows[i]);
  }
  // Nothing moved, so no undo step is opened and the text is not marked modified; the selection is
  // still dropped.
  if (record->EditCount() == 0) {
    M.ClearSelection(true);
    return;
  }
  // Read before the edits are applied, since the caret is moved afterwards.
  const TUndoPos caretBefore = undo.CaretPos();
  record->SetMasterMemo(&undo);
  record->SetBefore(caretBefore);
  TQXCustomMemo::HaltScope halt(M);
  undo.BeginUndoStep();
  try {
    record->Apply(undo);
    TQXMemoStrings& store = M.Lines();
    for (const int line : record->EditedLines()) {
      const int row = undo.HeadRow(line);
      store.MarkFreshRowsChanged(row, row, [this](int r) { M.ChangeLineHistory(r); });
    }
  } catch (...) {
    // The undo step is closed on the failing path too, keeping begin and end paired. The record is
    // then destroyed with its unique_ptr and never enters the undo list.
    undo.EndUndoStep();
    throw;
  }
  undo.EndUndoStep();
  M.ClearSelection(true);
  // The caret goes to the end of the last aligned line first, as SetAfter reads it back on the
  // next line. All setters on the record must come before the move into the undo list, which
  // leaves the pointer null.
  undo.SetTextCursor(selEnd, false);
  record->SetAfter(undo.CaretPos());
  record->SetSelections(selStart, selEnd, selEnd, selEnd);
  M.InternalUndoList().Add(std::move(record));
  M.SetModified(true);
}

// ---- Statistics --------------------------------------------------------------------------------

TColumnStat TQXMemoColumnTools::Statistics() const {
  if (M.Lines().Count() == 0) return {};
  // In column mode the figures come from the rectangular block, otherwise from the ordinary
  // selection. No rows or no selected text gives a default result.
  const std::u16string text = M.ColumnMode() ? M.GetColumnSelText() : M.GetSelectionText();
  if (text.empty()) return {};
  return ColumnStatistics(text, platform::localeDecimalSeparator());
}

// ---- Running numbers ---------------------------------------------------------------------------

void TQXMemoColumnTools::InsertNumbers(const TNumberOptions& options) {
  if (!CanChange() || !M.ColumnMode() || M.Lines().Count() == 0) return;
  // Top and height are read before the write, so the caret placement below still refers to the
  // original block even if the selection changes. Rows 3 to 7 give n = 4, hence five numbers.
  const int top = std::min(M.FSelStartY, M.FSelEndY);
  const int n = std::abs(M.FSelEndY - M.FSelStartY);
  M.SetColSelText(JoinRows(NumberTexts(options, n + 1)), false, true, false, false, false);
  // A column caret right of the numbers over the rows written.
  const int caretRow = std::clamp(M.FCurY, 0, M.Lines().Count() - 1);
  const int bottom = std::min(top + n, M.Lines().Count() - 1);
  // FCurX is a character index on the caret's row. It is turned into a display column because the
  // same index can lie at another column on rows with tabs.
  M.SetColumnCaret(M.FromRealCursorPos(M.FCurX, caretRow), top, bottom);
  M.Invalidate();
}

void TQXMemoColumnTools::MultiEditInsertNumbers(const TNumberOptions& options) {
  TQXMemoCarets& carets = M.Carets();
  if (carets.List().empty() || M.HexView()) return;
  // One text is built per caret, so the count comes from the caret list and not from a block;
  // column mode is not needed here.
  carets.InsertEach(NumberTexts(options, static_cast<int>(carets.List().size())));
}

// ---- Fill, clear and insert before ---------------------------------------------------------------

void TQXMemoColumnTools::Fill(std::u16string_view s) {
  if (!CanChange() || !M.ColumnMode() || M.Lines().Count() == 0) return;
  // Both end rows count, so rows 2 to 4 give 3 copies: "ab" becomes "ab\r\nab\r\nab". A line break
  // inside s would add rows to that text.
  const int count = std::abs(M.FSelEndY - M.FSelStartY) + 1;
  M.SetColSelText(JoinRows(std::vector<std::u16string>(static_cast<std::size_t>(count), std::u16string(s))), true, true,
                  false, false, false);
}

void TQXMemoColumnTools::Clear() {
  if (!CanChange() || !M.ColumnMode() || M.Lines().Count() == 0) return;
  // The block's width on the screen, so a block over tabs is cleared as wide as it shows.
  const int last = M.Lines().Count() - 1;
  // Each end is converted on its own row. With TabSize 4 and a row starting with a tab, indexes 0
  // and 1 on it are columns 0 and 4, so the width is 4 though one character is selected.
  const int a = M.FromRealCursorPos(std::max(M.FSelStartX, 0), std::clamp(M.FSelStartY, 0, last));
  const int b = M.FromRealCursorPos(std::max(M.FSelEndX, 0), std::clamp(M.FSelEndY, 0, last));
  const int w = std::abs(b - a);
  // A zero-width block has nothing to blank out and is left alone.
  if (w > 0) Fill(std::u16string(static_cast<std::size_t>(w), u' '));
}

void TQXMemoColumnTools::InsertBefore(std::u16string_view s) {
  if (!CanChange() || !M.ColumnMode() || M.Lines().Count() == 0) return;
  const int last = M.Lines().Count() - 1;
  const int top = std::clamp(std::min(M.FSelStartY, M.FSelEndY), 0, last);
  const int bottom = std::clamp(std::max(M.FSelStartY, M.FSelEndY), 0, last);
  // The selection may run in either direction, so the left edge is the smaller display column of
  // its two ends, not the column of its start.
  const int left = std::min(M.FromRealCursorPos(std::max(M.FSelStartX, 0), std::clamp(M.FSelStartY, 0, last)),
                            M.FromRealCursorPos(std::max(M.FSelEndX, 0), std::clamp(M.FSelEndY, 0, last)));
  // Collapsing the block to zero width first makes the fill insert s without replacing the block's
  // text. Fill takes its row count from the selection set here.
  M.SetColumnCaret(left, top, bottom);
  Fill(s);
}

// ---- The editor's members ----------------------------------------------------------------------

void TQXMemo::acnColumnAlignText(std::u16string_view del, bool bTabs, bool bRemoveString, int aSize) {
  TQXMemoColumnTools(*this).AlignText(del, bTabs, bRemoveString, aSize);
}
void TQXMemo::acnColumnStatistics(TColumnStat& AColStat) { AColStat = TQXMemoColumnTools(*this).Statistics(); }
void TQXMemo::acnColumnInsertNumbers(int nStartAt, int nIncBy, bool bRightAlign, bool bRoman, bool bAlpha,
                                     bool bLowerCase, bool bLeadingZeros) {
  // Multi-edit mode with an empty caret list falls through to the column block, which in turn does
  // nothing outside column mode.
  if (MultiEditMode() && !Carets().List().empty()) MultiEditInsertNumbers(nStartAt, nIncBy, bRightAlign, bRoman, bAlpha, bLowerCase, bLeadingZeros);
  else InsertNumbers(nStartAt, nIncBy, bRightAlign, bRoman, bAlpha, bLowerCase, bLeadingZeros);
}

namespace {
TNumberOptions NumberOptions(int nStartAt, int nIncBy, bool bRightAlign, bool bRoman, bool bAlpha, bool bLowerCase,
                             bool bLeadingZeros) {
  TNumberOptions o;
  o.StartAt = nStartAt;
  o.IncBy = nIncBy;
  // Roman takes precedence: with both bRoman and bAlpha set the numbers are Roman, and with
  // neither they are decimal.
  o.Format = bRoman ? TNumberFormat::Roman : bAlpha ? TNumberFormat::Letters : TNumberFormat::Decimal;
  o.LowerCase = bLowerCase;
  o.RightAlign = bRightAlign;
  o.LeadingZeros = bLeadingZeros;
  return o;
}
}  // namespace

void TQXMemo::InsertNumbers(int nStartAt, int nIncBy, bool bRightAlign, bool bRoman, bool bAlpha, bool bLowerCase,
                            bool bLeadingZeros) {
  TQXMemoColumnTools(*this).InsertNumbers(NumberOptions(nStartAt, nIncBy, bRightAlign, bRoman, bAlpha, bLowerCase, bLeadingZeros));
}
void TQXMemo::MultiEditInsertNumbers(int nStartAt, int nIncBy, bool bRightAlign, bool bRoman, bool bAlpha,
                                     bool bLowerCase, bool bLeadingZeros) {
  TQXMemoColumnTools(*this).MultiEditInsertNumbers(
      NumberOptions(nStartAt, nIncBy, bRightAlign, bRoman, bAlpha, bLowerCase, bLeadingZeros));
}
void TQXMemo::acnColumnFill(std::u16string_view s) { TQXMemoColumnTools(*this).Fill(s); }
void TQXMemo::acnColumnClear() { TQXMemoColumnTools(*this).Clear(); }
void TQXMemo::acnColumnInsertBefore(std::u16string_view s) { TQXMemoColumnTools(*this).InsertBefore(s); }

}  // namespace wexo
