/** @file OptionSearchIndex.cpp
 *  The option search index: sorted insertion with case-insensitive duplicates dropped, and a
 *  linear case-insensitive scan per search (a few hundred short strings). */
#include "app/options/OptionSearchIndex.h"

#include <algorithm>

#include "text/strings/QXUniUtils.h"

namespace wexo::app {

// Keeps searchable option texts and their jump targets in two parallel lists, FKeys holding the
// lowercase form by which both are sorted. Add joins page text and caption and refuses a text
// whose lowercase form is present, so the first target stays. Find returns pointers into FEntries
// in that order, which a later Add or Clear can invalidate.
bool TOptionSearchIndex::Add(std::u16string_view pageText, std::u16string_view caption, const TFindInfo& info) {
  std::u16string text;
  text.reserve(pageText.size() + kArrow.size() + caption.size());
  text.append(pageText).append(kArrow).append(caption);
  std::u16string key = WideLowerCopy(text);
  const auto at = std::lower_bound(FKeys.begin(), FKeys.end(), key);
  if (at != FKeys.end() && *at == key) return false;
  const auto offset = at - FKeys.begin();
  // Both inserts use the same position, so entry n keeps matching key n.
  FEntries.insert(FEntries.begin() + offset, TOptionSearchEntry{std::move(text), info});
  FKeys.insert(at, std::move(key));
  return true;
}

void TOptionSearchIndex::Clear() noexcept {
  FEntries.clear();
  FKeys.clear();
}

std::vector<const TOptionSearchEntry*> TOptionSearchIndex::Find(std::u16string_view text) const {
  std::vector<const TOptionSearchEntry*> hits;
  if (text.empty()) return hits;
  for (const TOptionSearchEntry& entry : FEntries)
    if (WidePosText(text, entry.Text, 1) > 0) hits.push_back(&entry);
  return hits;
}

TOptionMatchSpan TOptionSearchIndex::MatchOf(std::u16string_view text, std::u16string_view query) {
  const int position = query.empty() ? 0 : WidePosText(query, text, 1);
  if (position <= 0) return {};
  // WidePosText counts from 1, the span from 0: position 3 gives start 2.
  return {static_cast<std::size_t>(position - 1), query.size()};
}

}  // namespace wexo::app
