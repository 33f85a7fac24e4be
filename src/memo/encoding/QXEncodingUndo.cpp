/** @file QXEncodingUndo.cpp */
#include "memo/encoding/QXEncodingUndo.h"

#include "memo/control/QXMemo.h"
#include "memo/editing/QXMemoUndo.h"
#include "text/undo/UndoText.h"

namespace wexo {

// The dynamic cast is the whole test, so a caller must check for null before it uses the result:
// both replay methods of the code-page record do, and throw EUndoError.
TQXCustomMemo* EditorOfUndo(IUndoEditor& memo) noexcept {
  auto* adapter = dynamic_cast<TQXMemoUndo*>(&memo);
  return adapter != nullptr ? &adapter->Memo() : nullptr;
}

namespace {

/** The encoding half of a step: code page, mark and OEM view. */
void putEncoding(TQXCustomMemo& editor, int codePage, bool bom, bool ascii) {
  // Read before SetIsASCII overwrites it; the test below compares the old view with the new one.
  const bool wasAscii = editor.IsASCII();
  editor.Lines().SetCodePage(static_cast<std::uint32_t>(codePage));
  editor.SetUseBOM(bom);
  editor.SetIsASCII(ascii);
  if (wasAscii == ascii) return;
  // The OEM view and its highlighter go together.
  if (auto* memo = dynamic_cast<TQXMemo*>(&editor)) {
    // Just these two names are exchanged, so a document shown with another highlighter keeps it
    // through undo and redo.
    if (ascii && memo->SyntaxType() == u"Text") memo->SetSyntaxType(u"Terminal");
    if (!ascii && memo->SyntaxType() == u"Terminal") memo->SetSyntaxType(u"Text");
  }
}

}  // namespace

TConvertCodepageUndo::TConvertCodepageUndo(IUndoEditor* aMemo, TUndoPos before, TUndoPos after)
    : TSelUndo(aMemo, before, after, false) {}

// The vector of row texts is copied in depth: CloneFromMemo binds the copy to another editor, and
// each record must own its rows.
std::unique_ptr<TUndo> TConvertCodepageUndo::Clone(IUndoEditor* AMemo) const {
  auto copy = std::make_unique<TConvertCodepageUndo>(AMemo, Before(), After());
  copy->AssignSel(*this, AMemo);
  copy->FcpFrom = FcpFrom, copy->FcpTo = FcpTo;
  copy->FasciiFrom = FasciiFrom, copy->FasciiTo = FasciiTo;
  copy->FbomFrom = FbomFrom, copy->FbomTo = FbomTo;
  if (wList) copy->wList = std::make_unique<std::vector<std::u16string>>(*wList);
  return copy;
}

void TConvertCodepageUndo::PerformUndo(IUndoEditor& memo) {
  TQXCustomMemo* editor = EditorOfUndo(memo);
  if (editor == nullptr) throw EUndoError("the code-page record needs its editor");
  if (wList) {
    const TQXCustomMemo::HaltScope halt(*editor);
    TQXMemoStrings& store = editor->Lines();
    // Tested before the first row is written, so that a mismatch throws with the text still
    // untouched.
    if (static_cast<int>(wList->size()) != store.Count()) throw EUndoError("the rows differ from the converted ones");
    for (int row = 0; row < store.Count(); ++row) {
      store.SetAt(row, (*wList)[static_cast<std::size_t>(row)]);
      editor->ChangeLineHistory(row);
    }
    editor->ClearLineStylesFrom(-1);
  }
  putEncoding(*editor, FcpFrom, FbomFrom, FasciiFrom);
  editor->LinesChanged(false, true, true);
  memo.Repaint();
}

void TConvertCodepageUndo::PerformRedo(IUndoEditor& memo) {
  TQXCustomMemo* editor = EditorOfUndo(memo);
  if (editor == nullptr) throw EUndoError("the code-page record needs its editor");
  if (wList) {
    // A conversion runs again (the list drops the record it would add while it performs).
    auto* textMemo = dynamic_cast<TQXMemo*>(editor);
    if (textMemo == nullptr) throw EUndoError("the code-page record needs its editor");
    // Undo gave back the rows as they were before the conversion, so converting them anew replaces
    // keeping a second copy of the text. The call also sets the code page and the OEM view; the
    // mark is left to the next line.
    static_cast<void>(textMemo->UpdateForCodePage(FcpTo));
    editor->SetUseBOM(FbomTo);
    return;
  }
  putEncoding(*editor, FcpTo, FbomTo, FasciiTo);
  memo.Repaint();
}

std::size_t TConvertCodepageUndo::MemoryBytes() const {
  std::size_t bytes = TUndo::MemoryBytes();
  if (wList) {
    // Counts the allocated capacity of each row's text, two bytes a unit, and the string object
    // itself, not just the characters in use.
    for (const std::u16string& row : *wList) bytes += sizeof(row) + row.capacity() * sizeof(char16_t);
  }
  return bytes;
}

TRemoveTrailingUndo::TRemoveTrailingUndo(IUndoEditor* aMemo, int line, std::u16string removed)
    : TSelUndo(aMemo, {0, line}, {0, line}, false), FLine(line), FRemoved(std::move(removed)) {}

std::unique_ptr<TUndo> TRemoveTrailingUndo::Clone(IUndoEditor* AMemo) const {
  auto copy = std::make_unique<TRemoveTrailingUndo>(AMemo, FLine, FRemoved);
  copy->AssignSel(*this, AMemo);
  return copy;
}

// The insertion point is the row's present length: with "ab" in the row and two blanks removed,
// they go in at column 2.
void TRemoveTrailingUndo::PerformUndo(IUndoEditor& memo) {
  PutIn(memo, {memo.UndoLineLength(FLine), FLine}, TUndoText(FRemoved));
}

void TRemoveTrailingUndo::PerformRedo(IUndoEditor& memo) {
  const int length = memo.UndoLineLength(FLine);
  // The blanks are the row's last units: a length of 5 with 2 removed gives column 3. A negative
  // result means that the row is not the one the record was made for, and throws before anything
  // is taken out.
  const int at = length - static_cast<int>(FRemoved.size());
  if (at < 0) throw EUndoError("the row is shorter than its trailing blanks");
  static_cast<void>(TakeOut(memo, {at, FLine}, TUndoText(FRemoved)));
}

std::size_t TRemoveTrailingUndo::MemoryBytes() const {
  return TUndo::MemoryBytes() + FRemoved.capacity() * sizeof(char16_t);
}

}  // namespace wexo
