/** @file QXMemoColumnTools.h
 *  The column commands of the editor: aligning the fields of the selected lines at a delimiter,
 *  statistics over the numbers of a column, running numbers down a column block or over the
 *  carets, and filling, clearing or prefixing a column block. Each edit is one undo step; the
 *  text work is text/columns/ColumnText.h. */
#pragma once

#include <string_view>

#include "text/columns/ColumnText.h"

namespace wexo {

class TQXMemo;

class TQXMemoColumnTools {
public:
  explicit TQXMemoColumnTools(TQXMemo& memo) noexcept : M(memo) {}

  void AlignText(std::u16string_view del, bool bTabs, bool bRemoveString, int aSize);
  [[nodiscard]] TColumnStat Statistics() const;
  void InsertNumbers(const TNumberOptions& options);
  void MultiEditInsertNumbers(const TNumberOptions& options);
  void Fill(std::u16string_view s);
  void Clear();
  void InsertBefore(std::u16string_view s);

private:
  /** Neither read-only, compare mode nor the hex view. */
  [[nodiscard]] bool CanChange() const;
  /** The measure of painted widths; empty (display columns) for a monospaced font over rows that
   *  hold nothing wider than Latin-1. */
  [[nodiscard]] TAlignMeasure Measure(const std::vector<std::u16string>& rows) const;

  TQXMemo& M;
};

}  // namespace wexo
