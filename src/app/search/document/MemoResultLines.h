/** @file MemoResultLines.h
 *  An editor's document as the results list reads the lines of its replaced items: a logical
 *  line (a wrapped line is one) read as it stands when the row is shown, only as far as the row
 *  shows it. An editor that has gone has no lines. Main thread. */
#pragma once

#include <QPointer>

#include "app/search/results/SearchResults.h"

namespace wexo {
class TQXCustomMemo;
}

namespace wexo::search {

class TMemoResultLines final : public TResultLineSource {
public:
  explicit TMemoResultLines(TQXCustomMemo& memo);
  [[nodiscard]] std::int64_t LineLength(int line) const override;
  void ReadLine(int line, std::size_t from, std::size_t to, std::u16string& out) const override;

private:
  /** The editor while it is there and not closing. */
  [[nodiscard]] TQXCustomMemo* Editor() const;

  QPointer<TQXCustomMemo> FMemo;
};

}  // namespace wexo::search
