// What the hex view's tests share: an editor in binary mode holding every byte value once, in
// the hex view.
#pragma once

#include <string>

#include "../editing/EditingTestSupport.h"
#include "memo/control/QXMemo.h"

namespace wexo::test {

/** Bytes 0 .. 255 in one row of `memo` (binary mode, hex view on); returns them. */
inline std::u16string LoadEveryByte(TQXMemo& memo) {
  PlainEditor(memo);
  memo.SetBinaryMode(true);
  std::u16string bytes;
  for (int v = 0; v < 256; ++v) bytes += static_cast<char16_t>(v);
  LoadRows(memo, {bytes});
  memo.SetHexView(true);
  return bytes;
}

}  // namespace wexo::test
