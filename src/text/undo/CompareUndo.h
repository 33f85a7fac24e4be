/** @file CompareUndo.h
 *  The records of the editor's compare mode: lines copied to the other side of a comparison, and
 *  the entry into the mode (the whole text and every row's attributes). They replay through the
 *  document's rows; no command of the editor makes them yet. */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "text/linestore/QXTextAttribute.h"
#include "text/undo/QXUndo.h"

namespace wexo {

/** Rows from the record's first row on exchanged their text with FDiffList; undo and redo are the
 *  same exchange, and they set the rows' compare marks to the before or after state. */
class TCopyDiffLinesUndo : public TUndo {
public:
  using TUndo::TUndo;
  [[nodiscard]] std::u16string_view Action() const override { return u"040"; }
  [[nodiscard]] std::unique_ptr<TUndo> Clone(IUndoEditor* AMemo) const override;
  void PerformUndo(IUndoEditor& memo) override { Exchange(memo, true); }
  void PerformRedo(IUndoEditor& memo) override { Exchange(memo, false); }
  [[nodiscard]] std::size_t MemoryBytes() const override;

  std::vector<std::u16string> FDiffList;
  std::int32_t FEndLine = 0;
  bool FIsEnabled = false;
  std::int32_t FDiffKind = 0;
  bool FPreserveTextDiffKind = false;
  std::int32_t FStartLine = 0;

private:
  void Exchange(IUndoEditor& memo, bool bUndo);
};

/** The document as it was before compare mode began: undo and redo exchange it with the document
 *  as it is, text and row attributes together. */
class TDiffModeUndo : public TUndo {
public:
  using TUndo::TUndo;
  [[nodiscard]] std::u16string_view Action() const override { return u""; }
  [[nodiscard]] std::unique_ptr<TUndo> Clone(IUndoEditor* AMemo) const override;
  void PerformUndo(IUndoEditor& memo) override { Exchange(memo); }
  void PerformRedo(IUndoEditor& memo) override { Exchange(memo); }
  [[nodiscard]] std::size_t MemoryBytes() const override;
  /** Takes the document's text and row attributes as the record's state. */
  void SetDiffModeUndoData(IUndoEditor& memo);

  std::u16string FZipText;
  std::vector<std::unique_ptr<TAttribute>> FAttributeList;

private:
  void Exchange(IUndoEditor& memo);
};

}  // namespace wexo
