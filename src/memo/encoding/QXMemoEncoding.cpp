/** @file QXMemoEncoding.cpp
 *  Document properties of the editor: path, default encoding, byte-order mark, the EditorConfig
 *  values that win over the plain settings, code-page conversion of the loaded rows, clones and
 *  split views, the text getters that keep each row's own break, and the trailing blanks cut
 *  from an edited row the caret leaves. */
#include "memo/encoding/QXMemoEncoding.h"

#include <algorithm>
#include <memory>
#include <cctype>
#include <optional>
#include <string>

#include <unicode/uchar.h>

#include "memo/bookmarks/QXMemoBookmarks.h"
#include "memo/control/QXMemo.h"
#include "memo/editing/QXMemoUndo.h"
#include "memo/encoding/QXEncodingUndo.h"
#include "platform/Codec.h"
#include "text/loadsave/LostCharacters.h"

namespace wexo {

namespace {

/** The highest OEM code page: conversions to a page up to it give the OEM view. */
constexpr int kHighestOemCodePage = 869;

/** An EditorConfig flag: "true" or "false" in any case; anything else is not set. */
[[nodiscard]] std::optional<bool> editorConfigFlag(const std::string& value) {
  std::string lower = value;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower == "true") return true;
  if (lower == "false") return false;
  return std::nullopt;
}

/** EditorConfig sizes a downloaded project may hold are taken only within sane bounds. */
[[nodiscard]] bool usableEditorConfigSize(int value) noexcept { return value >= 1 && value <= 64; }

}  // namespace

bool IsUnicodeCodePage(int codePage) noexcept {
  return codePage == platform::kCodePageUtf8 || codePage == platform::kCodePageUtf16LE ||
         codePage == platform::kCodePageUtf16BE || codePage == platform::kCodePageUtf32LE ||
         codePage == platform::kCodePageUtf32BE;
}

std::uint64_t CharactersLostIn(const TQXCustomMemo& memo, int codePage, TTextPosition* first) {
  if (first != nullptr) *first = {};
  if (memo.BinaryMode() || IsUnicodeCodePage(codePage)) return 0;
  const TQXMemoStrings& store = memo.Lines();
  // The OEM view and pages without a converter: the store's writer decides.
  if (memo.IsASCII() || !platform::isCodePageSupported(codePage)) return store.CountUnencodable(codePage, first);
  return CountLostCharacters(store, codePage, first);
}

TEncodingSwitch ChangeDocumentEncoding(TQXCustomMemo& memo, int codePage, bool bom) {
  TQXMemoStrings& store = memo.Lines();
  if (memo.IsASCII()) {
    // The OEM view's rows become ordinary text; the old view cannot be undone into.
    memo.ConvertAsciiLinesToString();
    memo.SetIsASCII(false);
    store.SetCodePage(static_cast<std::uint32_t>(codePage));
    memo.SetUseBOM(bom);
    memo.ClearAndSetModified(false, false);
    return TEncodingSwitch::LeftOemView;
  }
  const int from = static_cast<int>(store.CodePage());
  if (from == codePage && memo.UseBOM() == bom) return TEncodingSwitch::Unchanged;
  const TUndoPos caret{memo.CurX(), memo.CurY()};
  auto record = std::make_unique<TConvertCodepageUndo>(&memo.UndoEditor(), caret, caret);
  record->FcpFrom = from;
  record->FcpTo = codePage;
  record->FbomFrom = memo.UseBOM();
  record->FbomTo = bom;
  store.SetCodePage(static_cast<std::uint32_t>(codePage));
  memo.SetUseBOM(bom);
  // The record makes the document modified, and undoing it brings back the saved state.
  memo.InternalUndoList().Add(std::move(record));
  memo.UndoChange();
  return TEncodingSwitch::Switched;
}

// ---- Properties ---------------------------------------------------------------------------

void TQXCustomMemo::SetFilePath(std::string Value) {
  FFilePath = std::move(Value);
  Lines().SetFileName(FFilePath);
  if (TQXCustomMemo* partner = SplitMemo(); partner != nullptr && partner->FFilePath != FFilePath) {
    partner->SetFilePath(FFilePath);
  }
}

void TQXCustomMemo::SetDefaultEncoding(int Value) {
  FDefaultEncoding = Value == 0 || Value == platform::kCodePageAutoDetect ? platform::ansiCodePage() : Value;
}

void TQXCustomMemo::SetUseBOM(bool Value) {
  FUseBOM = Value;
  if (!FSplitSlave) {
    if (TQXCustomMemo* slave = SplitMemo()) slave->FUseBOM = Value;
  }
}

void TQXCustomMemo::SetSaveWithoutTrailingSpaces(bool Value) {
  FSaveWithoutTrailingSpaces = editorConfigFlag(FEdCfg_TrimTrailingWhitespace).value_or(Value);
}

void TQXCustomMemo::SetInsertFinalNewline(bool Value) {
  FInsertFinalNewline = editorConfigFlag(FEdCfg_InsertFinalNewline).value_or(Value);
}

void TQXCustomMemo::SetEdCfg_IndentSize(int Value) {
  FEdCfg_IndentSize = usableEditorConfigSize(Value) ? Value : -1;
  if (FEdCfg_IndentSize > 0) FTabSize = FEdCfg_IndentSize;
}

void TQXCustomMemo::SetEdCfg_TabWidth(int Value) {
  FEdCfg_TabWidth = usableEditorConfigSize(Value) ? Value : -1;
  if (FEdCfg_TabWidth > 0) FTabSize = FEdCfg_TabWidth;
}

void TQXCustomMemo::SetEdCfg_IndentStyle(std::string Value) {
  FEdCfg_IndentStyle = std::move(Value);
  if (FEdCfg_IndentStyle.empty()) return;
  SetTabOptions(FPreserveTab, FTabAsSpaces);  // the tab-options setter reads the style
}

void TQXCustomMemo::SetEdCfg_InsertFinalNewline(std::string Value) {
  FEdCfg_InsertFinalNewline = std::move(Value);
  if (const std::optional<bool> flag = editorConfigFlag(FEdCfg_InsertFinalNewline)) FInsertFinalNewline = *flag;
}

void TQXCustomMemo::SetEdCfg_TrimTrailingWhitespace(std::string Value) {
  FEdCfg_TrimTrailingWhitespace = std::move(Value);
  if (const std::optional<bool> flag = editorConfigFlag(FEdCfg_TrimTrailingWhitespace)) FSaveWithoutTrailingSpaces = *flag;
}

// ---- Text with each row's own break -------------------------------------------------------

std::u16string TQXCustomMemo::GetFileTypeText() const { return GetText(); }

std::u16string TQXCustomMemo::GetMixedCRLFText(bool bSelection) const {
  if (!bSelection) return GetFileTypeText();
  int sx = 0, sy = 0, ex = 0, ey = 0;
  OrderedSelection(sx, sy, ex, ey);
  const TQXMemoStrings& store = Lines();
  if (sy < 0 || ey < 0 || sy >= store.Count() || (sx == ex && sy == ey)) return {};
  ey = std::min(ey, store.Count() - 1);
  std::u16string text;
  for (int row = sy; row <= ey; ++row) {
    const std::u16string_view line = store.GetLineView(row);
    if (row > sy && !store.GetLineAttribute(row).Wrapped()) {
      const TLineBreak kind = store.GetLineBreakBefore(row);
      text += LineBreakChars(kind == TLineBreak::None ? FUndo->NewRowBreak(row) : kind);
    }
    const std::size_t from = row == sy ? std::min<std::size_t>(static_cast<std::size_t>(std::max(sx, 0)), line.size()) : 0;
    const std::size_t to = row == ey ? std::min<std::size_t>(static_cast<std::size_t>(std::max(ex, 0)), line.size()) : line.size();
    if (to > from) text += line.substr(from, to - from);
  }
  return text;
}

void TQXMemo::StrSwapByteOrder(char16_t* str) {
  if (str == nullptr) return;
  for (; *str != 0; ++str) *str = static_cast<char16_t>((*str >> 8) | (*str << 8));
}

// ---- Conversion of the loaded rows ----------------------------------------------------------

void TQXCustomMemo::ConvertAsciiLinesToString() {
  Lines().ConvertAsciiLinesToString();
  Invalidate();
}

std::size_t TQXMemo::UpdateForCodePage(int cp) {
  TQXMemoStrings& store = Lines();
  std::size_t lost = 0;
  const HaltScope halt(*this);
  SetLetRefresh(false);
  struct TRestore {
    TQXMemo& Memo;
    int CodePage;
    ~TRestore() {
      // Also after a failed conversion: the store is left on the code page asked for.
      Memo.Lines().SetCodePage(static_cast<std::uint32_t>(CodePage));
      Memo.ClearLineStylesFrom(-1);
      Memo.SetLetRefresh(true);
      Memo.LinesChanged(false, true, true);
      Memo.Invalidate();
    }
  } restore{*this, cp};

  const TUndoPos caret{CurX(), CurY()};
  auto record = std::make_unique<TConvertCodepageUndo>(&UndoEditor(), caret, caret);
  record->FcpFrom = static_cast<int>(store.CodePage());
  record->FcpTo = cp;
  record->FasciiFrom = IsASCII();
  record->FbomFrom = record->FbomTo = UseBOM();
  record->wList = std::make_unique<std::vector<std::u16string>>();
  record->wList->reserve(static_cast<std::size_t>(store.Count()));
  for (int row = 0; row < store.Count(); ++row) record->wList->emplace_back(store.GetLineView(row));

  if (!IsASCII() && cp <= kHighestOemCodePage) {
    lost = store.ConvertStringLinesToAscii(cp);
    SetIsASCII(true);
    if (SyntaxType() == u"Text") SetSyntaxType(u"Terminal");
  } else if (!IsASCII() && !BinaryMode()) {
    lost = store.ConvertAnsiLinesToAnsi(cp);
    if (SyntaxType() == u"Terminal") SetSyntaxType(u"Text");
  } else if (IsASCII() && cp > kHighestOemCodePage) {
    store.ConvertAsciiLinesToString();
    lost = store.ConvertStringLinesToAnsi(cp);
    SetIsASCII(false);
    if (SyntaxType() == u"Terminal") SetSyntaxType(u"Text");
  }
  record->FasciiTo = IsASCII();
  InternalUndoList().Add(std::move(record));
  UndoChange();
  return lost;
}

// ---- Trailing blanks of a row the caret left ----------------------------------------------

void TQXCustomMemo::RemoveTrailing(int line) {
  TQXMemoStrings& store = Lines();
  // Not while a step is replayed: the cut would have no record of its own.
  if (line < 0 || line >= store.Count() || ReadOnly() || InternalUndoList().IsPerforming()) return;
  const TAttribute& attribute = store.GetLineAttribute(line);
  if (!attribute.Changed() || attribute.ChangeSaved()) return;
  // A tab and everything before it stay: only the blanks after the last tab go.
  const std::u16string_view text = store.GetLineView(line);
  if (text.empty() || text.back() == u'\t' || u_isUWhiteSpace(text.back()) == 0) return;  // the common case: nothing to cut
  const HaltScope halt(*this);
  std::u16string removed = store.RemoveTrailingBlanks(line, true);
  if (removed.empty()) return;
  ClearLineStylesFrom(line - 1);  // the stored lexer states from the row above describe the old text
  ChangeLineHistory(line);
  auto record = std::make_unique<TRemoveTrailingUndo>(&UndoEditor(), line, std::move(removed));
  InternalUndoList().Add(std::move(record));
  UndoChange();
  Invalidate();
}

// ---- Clones and split views ---------------------------------------------------------------

void TQXCustomMemo::CloneFromMemo(const TQXCustomMemo& AMemo) {
  if (&AMemo == this) return;
  const HaltScope halt(*this);
  TQXMemoStrings& store = Lines();
  store.Assign(AMemo.Lines());
  // The history is copied record by record, each bound to this editor.
  const TQXUndoList& source = AMemo.InternalUndoList();
  TQXUndoList& target = InternalUndoList();
  target.Clear();
  target.SetLimit(source.Limit());
  // The steps that lead to the text the rows hold now, oldest first; steps the source could
  // redo belong to a text the copy does not hold, and are not copied.
  for (int i = source.Count() - 1; i >= source.Pos(); --i) {
    if (const TUndo* item = source.Get(i)) target.Add(item->Clone(&UndoEditor()));
  }
  target.SetTextDiffInSync(source.TextDiffInSync());
  for (int number = 0; number < 10; ++number) {
    Bookmarks().SetBookmarkListValue(number, AMemo.Bookmarks().GetBookmarkListValue(number));
  }
  FAnnotationPanelWidth = AMemo.FAnnotationPanelWidth;
  FWordWrap = AMemo.FWordWrap;  // the copied rows are wrapped already
  FUseBOM = AMemo.FUseBOM;
  FIsASCII = AMemo.FIsASCII;
  store.SetCodePage(AMemo.Lines().CodePage());
  store.SetSysTextType(AMemo.Lines().SysTextType());
  // A clone is a new document: it counts as modified until it is saved.
  ClearAndSetModified(false, false);
  LinesChanged(true, true, true);
}

void TQXCustomMemo::AssignSplitMemo(TQXCustomMemo* ctrl, bool asSlave) {
  FSplitMemo = ctrl;
  FSplitSlave = ctrl != nullptr && !asSlave;
  if (ctrl == nullptr) return;
  ctrl->FSplitMemo = this;
  ctrl->FSplitSlave = asSlave;
}

TQXCustomMemo* TQXCustomMemo::SplitMemo() const { return dynamic_cast<TQXCustomMemo*>(FSplitMemo); }

}  // namespace wexo
