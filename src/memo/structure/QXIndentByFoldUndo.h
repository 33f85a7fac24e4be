/** @file QXIndentByFoldUndo.h
 *  The undo record of indentation by fold depth: per changed line the leading blanks it had and
 *  the indent it got, so that undo and redo give back exactly the text of each side. */
#pragma once

#include <string>
#include <vector>

#include "text/undo/QXUndo.h"

namespace wexo {

class TIndentByFoldUndo : public TSelUndo {
public:
  /** One changed line (logical): the blanks taken off its front and the indent put there. */
  struct TEntry {
    int Line = 0;
    std::u16string Removed;
    std::u16string Indent;
  };

  TIndentByFoldUndo(IUndoEditor* aMemo, TUndoPos before, TUndoPos after, std::vector<TEntry> entries);
  [[nodiscard]] std::u16string_view Action() const override { return u"041"; }
  [[nodiscard]] std::unique_ptr<TUndo> Clone(IUndoEditor* AMemo) const override;
  void PerformUndo(IUndoEditor& memo) override;
  void PerformRedo(IUndoEditor& memo) override;
  [[nodiscard]] std::u16string UndoText() const override { return u"&"; }
  /** The indent list as "indent length=removed text" per line ("0=" for a line left empty). */
  [[nodiscard]] std::vector<std::u16string> IndentList() const;
  [[nodiscard]] const std::vector<TEntry>& Entries() const noexcept { return FEntries; }

private:
  /** Every entry's front from one side to the other. */
  static void Swap(IUndoEditor& memo, const std::vector<TEntry>& entries, bool bUndo);
  std::vector<TEntry> FEntries;
};

}  // namespace wexo
