/** @file QXEncodingUndo.h
 *  The undo records of the document's encoding and of trailing blanks cut from a row the caret
 *  left: a code-page or byte-order-mark switch (with the rows' former texts when the switch
 *  converted them) and the blanks cut from one row. */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "text/undo/QXUndo.h"

namespace wexo {

class TQXCustomMemo;

/** A change of the document's code page and byte-order mark; a conversion also keeps the text
 *  of every row before it (wList), so that undo gives back exactly what was there. */
class TConvertCodepageUndo : public TSelUndo {
public:
  TConvertCodepageUndo(IUndoEditor* aMemo, TUndoPos before, TUndoPos after);
  [[nodiscard]] std::u16string_view Action() const override { return u"039"; }
  [[nodiscard]] std::unique_ptr<TUndo> Clone(IUndoEditor* AMemo) const override;
  void PerformUndo(IUndoEditor& memo) override;
  void PerformRedo(IUndoEditor& memo) override;
  [[nodiscard]] std::size_t MemoryBytes() const override;

  int FcpFrom = 0;
  int FcpTo = 0;
  bool FasciiFrom = false;
  bool FasciiTo = false;
  bool FbomFrom = false;
  bool FbomTo = false;
  /** The rows before a conversion; absent for a plain encoding switch. */
  std::unique_ptr<std::vector<std::u16string>> wList;
};

/** Trailing blanks cut from a row when the caret left it: undo puts them back at its end. */
class TRemoveTrailingUndo : public TSelUndo {
public:
  TRemoveTrailingUndo(IUndoEditor* aMemo, int line, std::u16string removed);
  [[nodiscard]] std::u16string_view Action() const override { return u"027"; }
  [[nodiscard]] std::unique_ptr<TUndo> Clone(IUndoEditor* AMemo) const override;
  void PerformUndo(IUndoEditor& memo) override;
  void PerformRedo(IUndoEditor& memo) override;
  [[nodiscard]] std::u16string UndoText() const override { return FRemoved; }
  [[nodiscard]] std::size_t MemoryBytes() const override;
  [[nodiscard]] int Line() const noexcept { return FLine; }
  [[nodiscard]] const std::u16string& Removed() const noexcept { return FRemoved; }

private:
  int FLine;
  std::u16string FRemoved;
};

/** The editor behind an undo adapter; nullptr for any other undo editor (a bare store's). */
[[nodiscard]] TQXCustomMemo* EditorOfUndo(IUndoEditor& memo) noexcept;

}  // namespace wexo
