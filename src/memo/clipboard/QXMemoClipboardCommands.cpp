#include "memo/clipboard/QXMemoClipboardCommands.h"

#include <QClipboard>
#include <QGuiApplication>

#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "memo/clipboard/QXClipboardCapture.h"
#include "memo/control/QXMemo.h"

namespace wexo {

namespace {

std::u16string_view LineBreakOf(TSysTextType type) {
  switch (type) {
    case TSysTextType::sttMac:
    case TSysTextType::sttMixedMac: return u"\r";
    case TSysTextType::sttUnix:
    case TSysTextType::sttMixedUnix: return u"\n";
    default: return u"\r\n";
  }
}

/** Recording off for the duration: a command records its own single step. */
class TMacroPause {
public:
  explicit TMacroPause(TQXMemo& memo) : FMemo(memo), FRecording(memo.RecordMacro()) { memo.SetRecordMacro(false); }
  ~TMacroPause() { FMemo.SetRecordMacro(FRecording); }
  TMacroPause(const TMacroPause&) = delete;
  TMacroPause& operator=(const TMacroPause&) = delete;

private:
  TQXMemo& FMemo;
  const bool FRecording;
};

}  // namespace

bool TQXMemoClipboardCommands::Blocked() const {
  return M.ReadOnly() || !M.CanModify() || M.TextDiffMode() || M.HexView();
}

TClipboardText TQXMemoClipboardCommands::SelectedText() const {
  if (M.HasMultiCarets() && M.MultiCaretsSelect()) return TClipboardText(M.GetMultiSelectionText());
  if (M.ColumnMode() && M.CanCopy()) return TClipboardText(M.GetColumnSelText());
  return M.StreamSelectionText();
}

std::u16string TQXMemoClipboardCommands::CaretLine() const {
  int rows = 0;
  std::u16string line = M.Lines().GetUnwrappedLine(M.GetWrapStartLine(M.CurY()), rows);
  line += u"\r\n";
  return line;
}

bool TQXMemoClipboardCommands::Append(TClipboardText& result) {
  result = {};
  if (M.HexView()) return false;
  TClipboardText text = SelectedText();
  bool wholeLine = false;
  if (text.empty() && M.CopyLineToClipboard() && M.Lines().Count() > 0) {
    text = TClipboardText(CaretLine());
    wholeLine = true;
  }
  if (M.OnClipboard) {
    // The host keeps a clipboard of its own: it hands its text over and takes the combined one.
    std::u16string held;
    bool bUserClipboard = false;
    M.OnClipboard(&M, held, bUserClipboard);
    if (bUserClipboard) {
      held.append(text.View());
      bool again = false;
      M.OnClipboard(&M, held, again);
      result = TClipboardText(std::move(held));
      return !text.empty();
    }
  }
  if (text.empty()) return false;
  // A clipboard whose text cannot be read is not written over: its text would be lost.
  if (QGuiApplication::instance() == nullptr || QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard) == nullptr) {
    M.ShowErrorMessage("Cannot access the clipboard!");
    return false;
  }
  bool oldWholeLine = false;
  const TClipboardText old = M.SharedClipboardText(oldWholeLine);
  // A whole line keeps its marker with text after it; onto nothing the append is a plain copy.
  const bool marker = oldWholeLine || (old.empty() && wholeLine);
  TClipboardText combined = old.empty() ? std::move(text) : TClipboardText::Written(old.size() + text.size(), [&](char16_t* out) {
    std::memcpy(out, old.View().data(), old.size() * sizeof(char16_t));
    std::memcpy(out + old.size(), text.View().data(), text.size() * sizeof(char16_t));
  });
  if (!M.WriteClipboardText(combined, marker)) return false;
  result = std::move(combined);
  return true;
}

TClipboardText TQXMemoClipboardCommands::CopyAndAppend() {
  TClipboardText result;
  if (Append(result)) M.RecordMacroStep(TMacroCmd::cmdCopyAndAppendToClipboard);
  return result;
}

TClipboardText TQXMemoClipboardCommands::CutAndAppend() {
  if (Blocked()) return {};
  TClipboardText result;
  {
    const TMacroPause pause(M);
    const bool hadSelection = M.CanCopy();
    const bool caretsSelect = M.HasMultiCarets() && M.MultiCaretsSelect();
    // Text that did not reach a clipboard stays in the document.
    if (!Append(result)) return result;
    M.DeleteCutText(hadSelection, caretsSelect, true);
  }
  M.RecordMacroStep(TMacroCmd::cmdCutAndAppendToClipboard);
  return result;
}

TClipboardText TQXMemoClipboardCommands::CopyAndPaste() {
  // An editor that cannot take the clipboard's text would only lose it to the copy.
  if (Blocked()) return {};
  TClipboardText text = SelectedText();
  {
    const TQXCustomMemo::MacroRecordPause pause(M);
    M.PasteFromClipboard(false);
  }
  if (M.OnClipboard) {
    std::u16string handed = text.ToString();
    bool bUserClipboard = false;
    M.OnClipboard(&M, handed, bUserClipboard);
    if (bUserClipboard) return TClipboardText(std::move(handed));
  }
  bool wholeLine = false;
  if (text.empty() && M.CopyLineToClipboard() && M.Lines().Count() > 0) {
    text = TClipboardText(CaretLine());
    wholeLine = true;
  }
  if (text.empty() || !M.WriteClipboardText(text, wholeLine)) return {};
  M.RecordMacroStep(TMacroCmd::cmdCopyToClipboard);
  return text;
}

void TQXMemoClipboardCommands::PasteAndSelect() {
  if (Blocked()) return;
  std::u16string held;
  bool bUserClipboard = false;
  if (M.OnClipboard) M.OnClipboard(&M, held, bUserClipboard);
  TClipboardText shared;
  if (!bUserClipboard) {
    bool wholeLine = false;  // pasted where the caret is, whole line or not
    shared = M.SharedClipboardText(wholeLine);
  }
  const std::u16string_view text = bUserClipboard ? std::u16string_view(held) : shared.View();
  // Nothing to paste leaves the selection as it is.
  if (text.empty()) return;
  const bool letRefresh = M.LetRefresh();
  M.SetLetRefresh(true);
  M.InsertSelection(text, false, true, false, false, false, false);
  M.SetLetRefresh(letRefresh);
  M.RecordMacroStep(TMacroCmd::cmdPasteFromClipboard);
}

bool TQXMemoClipboardCommands::CopyBookmarkedLines() {
  const std::u16string_view lineBreak = LineBreakOf(M.Lines().SysTextType());
  // Whole logical lines, as the cut deletes them: a wrapped line goes with all of its rows.
  TQXMemoUndo& lines = M.UndoEditor();
  std::u16string text, scratch;
  for (int line = 0, count = lines.UndoLineCount(); line < count; ++line) {
    const TAttribute& a = M.Lines().GetLineAttribute(lines.HeadRow(line));
    if (a.Bookmark < 0 && !a.Linemark()) continue;
    text.append(lines.UndoLineView(line, scratch)).append(lineBreak);
  }
  return M.WriteClipboardText(TClipboardText(std::move(text)), false);
}

void TQXMemoClipboardCommands::CutBookmarkedLines() {
  if (Blocked()) return;
  M.ExitMultiEditMode();
  // Lines that did not reach the clipboard stay in the document.
  if (CopyBookmarkedLines()) M.DeleteBookmarkedLines();
}

// ---- The editor's members ---------------------------------------------------------------------------

TClipboardText TQXMemo::acnCopyAndAppend() { return TQXMemoClipboardCommands(*this).CopyAndAppend(); }
TClipboardText TQXMemo::acnCutAndAppend() { return TQXMemoClipboardCommands(*this).CutAndAppend(); }
TClipboardText TQXMemo::acnCopyAndPaste() { return TQXMemoClipboardCommands(*this).CopyAndPaste(); }
void TQXMemo::acnPasteAndSelect() { TQXMemoClipboardCommands(*this).PasteAndSelect(); }
void TQXMemo::CopyBookmarkedLines() { static_cast<void>(TQXMemoClipboardCommands(*this).CopyBookmarkedLines()); }
void TQXMemo::acnCopyBookmarkedLines() { CopyBookmarkedLines(); }
void TQXMemo::acnCutBookmarkedLines() { TQXMemoClipboardCommands(*this).CutBookmarkedLines(); }

void TQXMemo::acnSetClipboardCapture() {
  if (!FClipboardCapture) FClipboardCapture = std::make_unique<TQXClipboardCapture>(*this);
  FClipboardCapture->Start();
  FCaptureClipboard = FClipboardCapture->Active();
  // No notification arrives on joining: none is to be skipped, and there is no chain.
  FInitClipboardCapture = false;
  FNextInChain = 0;
}

void TQXMemo::acnRemoveClipboardCapture() {
  if (FClipboardCapture) FClipboardCapture->Stop();
  FNextInChain = 0;
  FCaptureClipboard = false;
  FInitClipboardCapture = false;
}

}  // namespace wexo
