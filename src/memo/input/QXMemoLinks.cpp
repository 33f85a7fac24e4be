/** @file QXMemoLinks.cpp
 *  Web and mail addresses in the text, when URL clicks are allowed: the pointer turns into a hand
 *  over one, and Ctrl+click hands the address to the host. Addresses are found as the painter
 *  marks them: from a known scheme to the first terminator of the screen. */
#include "memo/input/QXMemoLinks.h"

#include "memo/control/QXCustomMemo.h"
#include "memo/painter/QXMemoLinePainter.h"

#include <algorithm>
#include <utility>

namespace wexo {

namespace {

/** The address of row text s that holds the character at column col: [start, end), or {-1, -1}
 *  when none. */
std::pair<int, int> addressAround(std::u16string_view s, int col) {
  const int n = static_cast<int>(s.size());
  int from = 0;
  while (from < n) {
    const std::size_t found = TLinePainter::FindUrlStart(s.substr(static_cast<std::size_t>(from)));
    if (found == std::u16string_view::npos) break;
    const int start = from + static_cast<int>(found);
    int end = start;
    while (end < n && TLinePainter::kScreenUrlTerminators.find(s[static_cast<std::size_t>(end)]) == std::u16string_view::npos) ++end;
    if (col < start) break;
    if (col < end) return {start, end};
    from = end;
  }
  return {-1, -1};
}

}  // namespace

bool IsPosInURL(const TQXCustomMemo& memo, std::u16string_view S, int col) {
  if (!memo.AllowURLClick() || col < 0 || col >= static_cast<int>(S.size())) return false;
  return addressAround(S, col).first >= 0;
}

std::u16string GetURLStringAt(const TQXCustomMemo& memo, int cx, int cy) {
  const TQXMemoStrings& store = memo.Lines();
  if (cy < 0 || cy >= store.Count()) return {};
  const std::u16string_view s = store.GetLineView(cy);
  const auto [start, end] = addressAround(s, cx);
  if (start < 0) return {};
  return std::u16string(s.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
}

TFullPos CharUnderPointer(const TQXCustomMemo& memo, int x, int y) {
  TFullPos pos = memo.CharXYFromWindowPos(x, y, false, false);
  pos.x = std::max(pos.x, 0);
  // The point maps to the nearest boundary: right of a character's middle that is the next one.
  if (pos.x > 0 && pos.Y >= 0 && pos.Y < memo.Lines().Count() && memo.GetCharRect(pos.x, pos.Y).Left > x) --pos.x;
  return pos;
}

bool ClickURLAt(TQXCustomMemo& memo, int cx, int cy) {
  if (!memo.AllowURLClick() || !memo.OnURLClick) return false;
  const std::u16string address = GetURLStringAt(memo, cx, cy);
  if (address.empty()) return false;
  memo.OnURLClick(&memo, address);
  return true;
}

}  // namespace wexo
