/** @file QXHexTextOffsets.cpp
 *  Text positions and byte offsets in an encoding. Fixed-width encodings go by the store's offset
 *  arithmetic (no walk); the others encode the rows before the position. */
#include "memo/hexview/QXHexTextOffsets.h"

#include <algorithm>
#include <string>

#include "platform/Codec.h"
#include "text/linestore/QXMemoStrings.h"

namespace wexo::hexview {

namespace {

// Each break as wide in characters as the text writes it.
constexpr linestore::BreakWidths kTextBreaks{2, 1, 2, 1};

std::u16string breakText(const TQXMemoStrings& store, int row) {
  const std::u16string_view b = store.HexBreakBefore(row);
  if (b.empty()) return {};
  if (b.front() == 12) return u"\r\n";
  return std::u16string(b);
}

/** Bytes per character of an encoding whose characters all take the same width; 0 otherwise. */
int fixedWidth(int codePage) {
  if (codePage == platform::kCodePageUtf16LE || codePage == platform::kCodePageUtf16BE) return 2;
  if (codePage == platform::kCodePageUtf8 || codePage == platform::kCodePageUtf32LE || codePage == platform::kCodePageUtf32BE)
    return 0;
  try {
    const platform::Codec codec(codePage);
    return codec.maxCharSize() == 1 && !codec.isStateful() ? 1 : 0;
  } catch (...) {
    return 1;
  }
}

std::int64_t encodedSize(platform::Codec& codec, std::u16string_view text) {
  std::string bytes;
  codec.encode(text, bytes, false);
  return static_cast<std::int64_t>(bytes.size());
}

}  // namespace

int ByteOrderMarkSize(int codePage) noexcept {
  switch (codePage) {
    case platform::kCodePageUtf8: return 3;
    case platform::kCodePageUtf16LE:
    case platform::kCodePageUtf16BE: return 2;
    case platform::kCodePageUtf32LE:
    case platform::kCodePageUtf32BE: return 4;
    default: return 0;
  }
}

std::int64_t ByteOffsetOfTextPos(const TQXMemoStrings& store, int x, int y, int codePage, bool bom) {
  const std::int64_t mark = bom ? ByteOrderMarkSize(codePage) : 0;
  const int rows = store.Count();
  if (rows == 0) return mark;
  y = std::clamp(y, 0, rows - 1);
  x = std::clamp(x, 0, store.GetLineLength(y));
  if (const int width = fixedWidth(codePage); width > 0)
    return mark + width * (store.RowStartOffset(y, kTextBreaks) + x);
  try {
    platform::Codec codec(codePage);
    std::int64_t total = mark;
    for (int r = 0; r <= y; ++r) {
      if (r > 0) total += encodedSize(codec, breakText(store, r));
      const std::u16string_view row = store.GetLineView(r);
      total += encodedSize(codec, r < y ? row : row.substr(0, static_cast<std::size_t>(x)));
    }
    return total;
  } catch (...) {
    return mark + store.RowStartOffset(y, kTextBreaks) + x;
  }
}

void TextPosOfByteOffset(const TQXMemoStrings& store, std::int64_t byteOffset, int codePage, bool bom, int& x, int& y) {
  x = 0;
  y = 0;
  const int rows = store.Count();
  if (rows == 0) return;
  const std::int64_t target = std::max<std::int64_t>(0, byteOffset - (bom ? ByteOrderMarkSize(codePage) : 0));
  if (const int width = fixedWidth(codePage); width > 0) {
    store.PlaceOfOffset(target / width, kTextBreaks, x, y);
    return;
  }
  try {
    platform::Codec codec(codePage);
    std::int64_t total = 0;
    for (int r = 0; r < rows; ++r) {
      if (r > 0) {
        total += encodedSize(codec, breakText(store, r));
        if (total > target) {  // inside the break: the end of the row before it
          y = r - 1;
          x = store.GetLineLength(r - 1);
          return;
        }
      }
      const std::u16string_view row = store.GetLineView(r);
      platform::Codec probe(codePage);
      const std::int64_t size = encodedSize(probe, row);
      if (total + size > target || r == rows - 1) {
        // The longest prefix whose bytes end at or before the target, a character at a time.
        // A page with shift states is measured from the document's start (its state carries).
        const bool stateful = codec.isStateful();
        const std::int64_t mark = bom ? ByteOrderMarkSize(codePage) : 0;
        auto bytesBefore = [&](int mid) {
          if (stateful) return ByteOffsetOfTextPos(store, mid, r, codePage, bom) - mark;
          platform::Codec part(codePage);
          return total + encodedSize(part, row.substr(0, static_cast<std::size_t>(mid)));
        };
        int lo = 0, hi = static_cast<int>(row.size());
        while (lo < hi) {
          const int mid = (lo + hi + 1) / 2;
          if (bytesBefore(mid) <= target) lo = mid;
          else hi = mid - 1;
        }
        if (lo > 0 && lo < static_cast<int>(row.size()) && row[static_cast<std::size_t>(lo)] >= 0xDC00 &&
            row[static_cast<std::size_t>(lo)] <= 0xDFFF)
          --lo;  // never between the halves of a pair
        y = r;
        x = lo;
        return;
      }
      total += encodedSize(codec, row);
    }
  } catch (...) {
    store.PlaceOfOffset(target, kTextBreaks, x, y);
  }
}

}  // namespace wexo::hexview
