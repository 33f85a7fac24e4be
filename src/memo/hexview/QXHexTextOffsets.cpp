/** @file QXHexTextOffsets.cpp
 *  Text positions and byte offsets in an encoding. Fixed-width encodings go by the store's offset
 *  arithmetic (no walk); the others size the rows before the position, UTF-8 by counting. */
#include "memo/hexview/QXHexTextOffsets.h"

#include <algorithm>
#include <array>
#include <optional>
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

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

/** Bytes of `text` in UTF-8, counted without encoding: a pair is four bytes, a lone half one
 *  (the encoder's substitute). */
std::int64_t utf8Size(std::u16string_view text) {
  std::int64_t bytes = static_cast<std::int64_t>(text.size());
  std::int64_t halves = 0;
  for (const char16_t c : text) {
    bytes += static_cast<int>(c >= 0x80) + static_cast<int>(c >= 0x800);
    halves += static_cast<int>((c & 0xF800) == 0xD800);
  }
  if (halves == 0) return bytes;
  bytes = static_cast<std::int64_t>(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c < 0x80) continue;
    if (c < 0x800) {
      bytes += 1;
    } else if (isHighSurrogate(c) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
      bytes += 2;  // the pair's two units are four bytes
      ++i;
    } else if (!isHighSurrogate(c) && !isLowSurrogate(c)) {
      bytes += 2;
    }
  }
  return bytes;
}

constexpr int kGb18030 = 54936;
// Rows sized together on the way to a byte offset.
constexpr int kStretchRows = 1024;

/** The bytes of each character of the basic plane in GB18030, which maps every character one
 *  to one (no sequence of characters has bytes of its own): 1, 2 or 4; 0 for the halves of
 *  pairs, which go to the converter. Made once, on first use. */
const std::array<std::uint8_t, 0x10000>& gb18030Widths() {
  static const std::array<std::uint8_t, 0x10000> widths = [] {
    std::array<std::uint8_t, 0x10000> table{};
    platform::Codec codec(kGb18030);
    std::string bytes;
    for (std::uint32_t c = 0; c < 0x10000; ++c) {
      if (c >= 0xD800 && c <= 0xDFFF) continue;
      const char16_t unit = static_cast<char16_t>(c);
      bytes.clear();
      codec.encode(std::u16string_view(&unit, 1), bytes, true);
      table[c] = static_cast<std::uint8_t>(bytes.size());
    }
    return table;
  }();
  return widths;
}

/** The byte sizes of texts in one stateless encoding, one reused buffer for all. UTF-8 is
 *  counted, GB18030 summed from its table where a text has no surrogates, the others encoded. */
class TSizer {
public:
  explicit TSizer(int codePage) : FUtf8(codePage == platform::kCodePageUtf8) {
    if (!FUtf8) FCodec.emplace(codePage);
    if (codePage == kGb18030) FWidths = &gb18030Widths();
  }
  std::int64_t operator()(std::u16string_view text) {
    if (FUtf8) return utf8Size(text);
    if (FWidths != nullptr && !FHeld) {
      std::int64_t bytes = 0;
      bool surrogate = false;
      for (const char16_t c : text) {
        const std::uint8_t width = (*FWidths)[c];
        bytes += width;
        surrogate |= width == 0;
      }
      if (!surrogate) return bytes;
    }
    FBytes.clear();
    FCodec->encode(text, FBytes, false);
    // A high half at the end waits in the converter for the next text.
    FHeld = !text.empty() && isHighSurrogate(text.back());
    return static_cast<std::int64_t>(FBytes.size());
  }

private:
  bool FUtf8;
  std::optional<platform::Codec> FCodec;
  const std::array<std::uint8_t, 0x10000>* FWidths = nullptr;
  bool FHeld = false;
  std::string FBytes;
};

/** The longest prefix of `row` whose bytes, after `before`, end at or before `target`, never
 *  between the halves of a pair. */
int prefixWithin(TSizer& size, std::u16string_view row, std::int64_t before, std::int64_t target) {
  std::int64_t total = before;
  int x = 0;
  const int n = static_cast<int>(row.size());
  while (x < n) {
    const int step = x + 1 < n && isHighSurrogate(row[static_cast<std::size_t>(x)]) &&
                             isLowSurrogate(row[static_cast<std::size_t>(x) + 1])
                         ? 2
                         : 1;
    const std::int64_t next = total + size(row.substr(static_cast<std::size_t>(x), static_cast<std::size_t>(step)));
    if (next > target) break;
    total = next;
    x += step;
  }
  return x;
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
    if (platform::Codec probe(codePage); !probe.isStateful()) {
      // Each row's bytes are its own: sized one by one, nothing encoded for UTF-8.
      TSizer size(codePage);
      std::int64_t total = mark;
      for (int r = 0; r <= y; ++r) {
        if (r > 0) total += size(breakText(store, r));
        const std::u16string_view row = store.GetLineView(r);
        total += size(r < y ? row : row.substr(0, static_cast<std::size_t>(x)));
      }
      return total;
    }
    // A page with shift states: the text before the position as one stream.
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
    if (!codec.isStateful()) {
      TSizer size(codePage);
      std::int64_t total = 0;
      std::u16string stretch;
      for (int r = 0; r < rows; ++r) {
        // Stretches of rows that end before the target are sized at once, read in order from
        // the store; one with a surrogate goes row by row (a pair two rows share is the writer's).
        if (r % kStretchRows == 0 && r + kStretchRows < rows) {
          stretch.clear();
          store.AppendRowsText(r, r + kStretchRows - 1, TLineBreak::CRLF, stretch);
          if (std::none_of(stretch.begin(), stretch.end(), [](char16_t c) { return (c & 0xF800) == 0xD800; })) {
            const std::int64_t bytes = (r > 0 ? size(breakText(store, r)) : 0) + size(stretch);
            if (total + bytes <= target) {
              total += bytes;
              r += kStretchRows - 1;
              continue;
            }
          }
        }
        if (r > 0) {
          total += size(breakText(store, r));
          if (total > target) {  // inside the break: the end of the row before it
            y = r - 1;
            x = store.GetLineLength(r - 1);
            return;
          }
        }
        const std::u16string_view row = store.GetLineView(r);
        const std::int64_t bytes = size(row);
        if (total + bytes > target || r == rows - 1) {
          y = r;
          x = prefixWithin(size, row, total, target);
          return;
        }
        total += bytes;
      }
      return;
    }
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
      // The row's bytes in the stream as it stands (a fresh converter would add its header).
      const std::int64_t size = encodedSize(codec, row);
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
      total += size;
    }
  } catch (...) {
    store.PlaceOfOffset(target, kTextBreaks, x, y);
  }
}

}  // namespace wexo::hexview
