/** @file QXMemoLineStyles.cpp
 *  The editor's side of the line-style cache: the host the cache asks, and the forwarding
 *  methods the painter and the caret code call. */
#include <atomic>
#include <mutex>
#include <optional>

#include "memo/control/QXCustomMemo.h"

#include "memo/lexer/QXMemoScanner.h"
#include "memo/lexer/QXMemoSyntax.h"
#include "memo/painter/QXMemoTokenizerResume.h"
#include "memo/spelling/QXMemoSpelling.h"
#include "memo/worker/BkThread.h"

namespace wexo {

namespace {

class TMemoLineStyleHost final : public TLineStyleHost {
public:
  explicit TMemoLineStyleHost(TQXCustomMemo& memo) : FMemo(memo) {}
  [[nodiscard]] bool Closing() const override { return FMemo.Closing(); }
  [[nodiscard]] bool HasSyntax() const override { return FMemo.HasSyntax(); }
  bool GetUpLineStyle(int LineNo, int Start, int Stop, TStyle& Style, bool bCheckFolding) override {
    return FMemo.GetUpLineStyle(LineNo, Start, Stop, Style, bCheckFolding);
  }
  [[nodiscard]] bool IsInStyleAttribute(int LineNo, int Stop) const override {
    return FMemo.IsInStyleAttribute(LineNo, Stop);
  }
  void RowEditedAlone(int row) override {
    if (TBackgroundThread* worker = FMemo.BkThread()) worker->RowEditedAlone(row);
  }

private:
  TQXCustomMemo& FMemo;
};

/** Writes what the worker's scan of a row found into the row's attribute, under the store's
 *  lock; `spelling`, when given, is the row's new spelling marks. */
void PublishRowMarks(TQXMemoStrings& Lines, int LineNo, const TLineScanMarks& Marks, TSpellList* spelling) {
  std::lock_guard lock(Lines.Lock());
  if (LineNo >= Lines.Count()) return;
  const TAttribute& now = Lines.GetLineAttributeFromThread(LineNo);
  const bool spellingChanged = spelling != nullptr && now.SpellList != *spelling;
  // The fold pass's staged marks of a row below the first level start over with every scan.
  const bool stagedNodes = now.TempNodeLevel < 1 && (now.TempNodeHead() || now.TempNodeBegin() || now.TempNodeEnd() ||
                                                     now.TempNodeEndBefore() || now.TempNodeClosed());
  const bool stagedRegions =
      now.TempRgn_Level < 1 && (now.TempRgn_Begin() || now.TempRgn_End() || now.TempRgn_Closed());
  if (now.Braces1 == Marks.Braces1 && now.Braces2 == Marks.Braces2 && now.Braces3 == Marks.Braces3 &&
      now.TodoItem() == Marks.Todo && !spellingChanged && !stagedNodes && !stagedRegions)
    return;  // a row that keeps its defaults stays without an attribute object of its own
  TAttribute* a = Lines.GetMutableLineAttributeFromThread(LineNo);
  if (!a) return;
  if (stagedNodes) {
    a->SetTempNodeHead(false);
    a->SetTempNodeBegin(false);
    a->SetTempNodeEnd(false);
    a->SetTempNodeEndBefore(false);
    a->SetTempNodeClosed(false);
    a->TempNodeLevel = -1;
  }
  if (stagedRegions) {
    a->SetTempRgn_Begin(false);
    a->SetTempRgn_End(false);
    a->SetTempRgn_Closed(false);
    a->TempRgn_Level = -1;
  }
  a->Braces1 = Marks.Braces1;
  a->Braces2 = Marks.Braces2;
  a->Braces3 = Marks.Braces3;
  if (spelling != nullptr) a->SpellList = std::move(*spelling);
  a->SetTodoItem(Marks.Todo);
  if (!Marks.Todo) {
    a->TodoId = 0;
  } else if (a->TodoId == 0) {
    static std::atomic<int> nextTodo{0};
    a->TodoId = 100 + nextTodo.fetch_add(1, std::memory_order_relaxed) % 99899 + LineNo;
  }
}

}  // namespace

TLineStyleCache& TQXCustomMemo::LineStyles() {
  if (!FLineStyles) {
    FLineStyleHost = std::make_unique<TMemoLineStyleHost>(*this);
    FLineStyles = std::make_unique<TLineStyleCache>(*FLines, *FLineStyleHost);
  }
  return *FLineStyles;
}

TStyle TQXCustomMemo::GetUpStyle(int stopat, bool bFolding) { return LineStyles().GetUpStyle(stopat, bFolding); }

bool TQXCustomMemo::GetUpLineStyle(int LineNo, int Start, int Stop, TStyle& Style, bool bCheckFolding) {
  return GetUpLineStyleFromThread(LineNo, Start, Stop, Style, bCheckFolding, false, false, false);
}

TLineScanOptions TQXCustomMemo::LineScanOptions() const {
  TLineScanOptions options;
  options.IsHtml = IsHtml();
  options.XML = XML();
  options.HtmlMultiSyntax = HtmlMultiSyntax();
  options.TagsCaseSensitive = TagsCaseSensitive();
  options.isDefault = isDefault();
  options.AllowSyntaxInStrings = AllowSyntaxInStrings();
  options.ASPXLanguage = ASPXLanguage();
  return options;
}

bool TQXCustomMemo::GetUpLineStyleFromThread(int LineNo, int Start, int Stop, TStyle& Style, bool /*bCheckFolding*/,
                                             bool bCheckSpelling, bool bThread, bool bThreadInSync) {
  // Scanning does not depend on painting: a scan runs whether or not the editor can draw (hex
  // view, painting suspended), so that no caller stores an unscanned state as valid.
  if (Closing() || LineNo < 0 || !FLines) return false;
  const bool worker = bThread || bThreadInSync;
  if (worker && HaltBkThread()) return false;
  TQXMemoSyntax& syntax = Syntax();
  const TSyntaxSide side = worker ? TSyntaxSide::Worker : TSyntaxSide::Main;

  const TLineScanOptions options = LineScanOptions();

  // Another thread scans a copy; the window's thread, which alone changes the text, the row
  // where it lies.
  std::u16string copy;
  TLineScanRow row;
  row.LineNo = LineNo;
  {
    std::unique_lock<std::recursive_mutex> lock;
    if (bThread) lock = std::unique_lock(FLines->Lock());
    if (LineNo >= FLines->Count()) return false;
    if (bThread) {
      copy = FLines->GetLineStringFromThread(LineNo);
      row.Text = copy;
    } else {
      row.Text = FLines->GetLineView(LineNo);
    }
    row.NextIsWrapContinuation =
        (WordWrap() || ForceWrap()) && LineNo + 1 < FLines->Count() && FLines->IsLineWrapped(LineNo + 1);
  }
  const std::u16string_view text = row.Text;

  const bool whole = Start == 0 && (Stop == -1 || Stop >= static_cast<int>(text.size()));
  // The window side's scans change no attribute but the spelling marks it was asked for; the
  // worker publishes what a whole-row scan found, under the store's lock.
  std::optional<TLineScanMarks> marks;
  if (whole && (worker || bCheckSpelling)) marks.emplace(worker, bCheckSpelling);
  TLineScanner& scanner = syntax.Scanner(side);
  const std::atomic<bool>* halt = worker ? &FHaltBkThread : nullptr;
  if (!scanner.Scan(row, Start, Stop, Style, options, marks ? &*marks : nullptr, halt)) return false;
  if (!marks) return true;
  std::optional<TSpellList> spelling;
  if (bCheckSpelling) {
    // Without a syntax the whole row is text to check.
    std::vector<TSpellRange> ranges;
    ranges.reserve(marks->SpellRanges.size());
    for (const TLineScanMarks::TRange& range : marks->SpellRanges) ranges.push_back({range.Column, range.Length});
    spelling = Spelling().CheckRow(text, ranges, !HasSyntaxStyles(), worker);
  }
  if (worker) {
    // A halt that came during the scan leaves the row to a later pass: what was found is not
    // published, so the row is not done.
    if (HaltBkThread()) return false;
    PublishRowMarks(*FLines, LineNo, *marks, spelling ? &*spelling : nullptr);
  } else if (spelling) {
    Spelling().PublishRow(LineNo, std::move(*spelling));
  }
  return true;
}

TQXMemoSyntax& TQXCustomMemo::Syntax() {
  if (!FSyntax) FSyntax = std::make_unique<TQXMemoSyntax>(*this);
  return *FSyntax;
}

void TQXCustomMemo::SyntaxInstalled(bool bHasSyntax) {
  FHasSyntaxStyles = bHasSyntax;
  // The points name definitions by address: new ones may take an old one's.
  if (FTokenizerResume) FTokenizerResume->Clear();
  if (FLines) ClearLineStylesFrom(0);
  if (bHasSyntax) RequestFullScanFromWorker();
  else if (FLines) Spelling().DocumentLoaded();
  Invalidate();
}

void TQXCustomMemo::SetLineStyle(int Line, const TStyle& Value) { LineStyles().SetLineStyle(Line, Value); }

TTokenizerResume& TQXCustomMemo::TokenizerResume() {
  if (!FTokenizerResume) FTokenizerResume = std::make_unique<TTokenizerResume>();
  return *FTokenizerResume;
}

TGlyphCache& TQXCustomMemo::GlyphCache() {
  if (!FGlyphCache) FGlyphCache = std::make_unique<TGlyphCache>();
  return *FGlyphCache;
}

}  // namespace wexo
