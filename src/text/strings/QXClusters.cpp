/** @file QXClusters.cpp */
#include "text/strings/QXClusters.h"

#include <unicode/ubrk.h>

#include <algorithm>
#include <memory>

namespace wexo {

namespace {
struct BreakIteratorCloser {
  void operator()(UBreakIterator* it) const { ubrk_close(it); }
};
using BreakIteratorPtr = std::unique_ptr<UBreakIterator, BreakIteratorCloser>;
}  // namespace

UBreakIterator* ThreadBreakIterator(bool bWord, std::u16string_view s) {
  thread_local BreakIteratorPtr characters, words;
  BreakIteratorPtr& slot = bWord ? words : characters;
  UErrorCode status = U_ZERO_ERROR;
  if (!slot) {
    slot.reset(ubrk_open(bWord ? UBRK_WORD : UBRK_CHARACTER, "", nullptr, 0, &status));
    if (U_FAILURE(status)) {
      slot.reset();
      return nullptr;
    }
  }
  status = U_ZERO_ERROR;
  ubrk_setText(slot.get(), reinterpret_cast<const UChar*>(s.data()), static_cast<int32_t>(s.size()), &status);
  return U_FAILURE(status) ? nullptr : slot.get();
}

namespace {

bool IsHighSurrogate(char16_t c) noexcept { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) noexcept { return c >= 0xDC00 && c <= 0xDFFF; }

/** Without ICU, at least a surrogate pair stays whole. */
bool SplitsPair(std::u16string_view s, int pos) noexcept {
  return pos > 0 && pos < static_cast<int>(s.size()) && IsHighSurrogate(s[static_cast<std::size_t>(pos - 1)]) &&
         IsLowSurrogate(s[static_cast<std::size_t>(pos)]);
}

/** Between two characters of U+0020..U+00FF there is always a cluster boundary: none of them
 *  extends, joins or prepends (the ones that are controls break on both sides anyway), so ICU
 *  need not be asked. */
bool OneCellLatin1Around(std::u16string_view s, int pos) noexcept {
  const char16_t a = s[static_cast<std::size_t>(pos - 1)], b = s[static_cast<std::size_t>(pos)];
  return a >= 0x20 && a <= 0xFF && b >= 0x20 && b <= 0xFF;
}

}  // namespace

int ClusterBoundaryAtOrBefore(std::u16string_view s, int pos) {
  const int n = static_cast<int>(s.size());
  pos = std::clamp(pos, 0, n);
  if (pos == 0 || pos == n || OneCellLatin1Around(s, pos)) return pos;
  UBreakIterator* it = ThreadBreakIterator(false, s);
  if (it == nullptr) return SplitsPair(s, pos) ? pos - 1 : pos;
  if (ubrk_isBoundary(it, pos)) return pos;
  // The boundary before the next one: preceding() would start from the code point's start and
  // step back over the whole pair when pos splits one.
  if (ubrk_following(it, pos) == UBRK_DONE) ubrk_last(it);
  const int32_t before = ubrk_previous(it);
  return before == UBRK_DONE ? 0 : std::min(static_cast<int>(before), pos);
}

int ClusterBoundaryAtOrAfter(std::u16string_view s, int pos) {
  const int n = static_cast<int>(s.size());
  pos = std::clamp(pos, 0, n);
  if (pos == 0 || pos == n || OneCellLatin1Around(s, pos)) return pos;
  UBreakIterator* it = ThreadBreakIterator(false, s);
  if (it == nullptr) return SplitsPair(s, pos) ? pos + 1 : pos;
  if (ubrk_isBoundary(it, pos)) return pos;
  const int32_t after = ubrk_following(it, pos);
  return after == UBRK_DONE ? n : static_cast<int>(after);
}

}  // namespace wexo
