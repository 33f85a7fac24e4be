/** @file HistoryList.cpp */
#include "app/search/panel/HistoryList.h"

#include <algorithm>

#include "app/search/engine/FindTexts.h"
#include "text/ini/QXIniFiles.h"

namespace wexo::search {

namespace {

// Stores a history list as one string, reads it back, and swaps the find markers with
// regular-expression escapes. FormatHistory quotes the items this test picks out, and ParseHistory
// undoes the quoting, so the two must change together. An item with a form feed has to be quoted,
// or it would be read back as two.
bool needsQuotes(std::u16string_view item) noexcept {
  return item.find_first_of(u" \f\"") != std::u16string_view::npos;
}

// `from` must not be empty, or the loop would not end. The search goes on after the inserted text,
// which is therefore never replaced again.
void replaceAll(std::u16string& text, std::u16string_view from, std::u16string_view to) {
  std::size_t at = 0;
  while ((at = text.find(from, at)) != std::u16string::npos) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
}

}  // namespace

bool AddHistoryItem(THistoryItems& items, std::u16string_view text) {
  if (text.empty() || std::find(items.begin(), items.end(), text) != items.end()) return false;
  items.insert(items.begin(), std::u16string(text));
  return true;
}

std::u16string FormatHistory(const THistoryItems& items, int maxItems) {
  std::u16string value;
  int written = 0;
  for (const std::u16string& item : items) {
    if (written >= maxItems) break;
    // Counted before the check below, so an item left out still uses up one of the `maxItems`
    // places.
    ++written;
    if (item.empty() || item.find_first_of(u"\r\n") != std::u16string::npos) continue;
    if (!value.empty()) value += kHistoryDelimiter;
    if (!needsQuotes(item)) {
      value += item;
      continue;
    }
    value += u'"';
    for (const char16_t c : item) {
      // Doubles an inner mark: a"b is stored as "a""b".
      if (c == u'"') value += u'"';
      value += c;
    }
    value += u'"';
  }
  return value;
}

THistoryItems ParseHistory(std::u16string_view value) {
  THistoryItems items;
  std::size_t i = 0;
  // An empty value makes one pass that adds nothing. Within a value, a form feed ends an item only
  // outside quotes: "a b", a form feed and c give the items a b and c.
  while (i <= value.size()) {
    std::u16string item;
    while (i < value.size() && value[i] != kHistoryDelimiter) {
      if (value[i] != u'"') {
        item += value[i++];
        continue;
      }
      // A quoted stretch: up to the lone closing mark, a doubled mark standing for one.
      ++i;
      while (i < value.size()) {
        if (value[i] == u'"') {
          if (i + 1 < value.size() && value[i + 1] == u'"') {
            item += u'"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += value[i++];
      }
    }
    if (!item.empty()) items.push_back(std::move(item));
    ++i;  // past the delimiter (or the end)
  }
  return items;
}

int FindHistoryMax(const TCustomIniFile* settings) {
  if (settings == nullptr) return kDefaultFindHistoryMax;
  const int value = settings->ReadInteger(u"Search", u"FindHistoryMax", kDefaultFindHistoryMax);
  // Zero is kept as a valid limit, with which FormatHistory writes nothing; -1 gives 15.
  return value < 0 ? kDefaultFindHistoryMax : value;
}

std::u16string MarkersToRegexEscapes(std::u16string_view text) {
  std::u16string result(text);
  replaceAll(result, std::u16string{kFindMarker, kTabMarkerMark}, u"\\t");
  replaceAll(result, std::u16string{kFindMarker, kBreakMarkerMark}, u"\\r\\n");
  return result;
}

// Escapes typed by hand become markers too, since nothing records where an escape came from. A
// lone "\r" or "\n" stays as it is.
std::u16string RegexEscapesToMarkers(std::u16string_view text) {
  std::u16string result(text);
  replaceAll(result, u"\\t", std::u16string{kFindMarker, kTabMarkerMark});
  replaceAll(result, u"\\r\\n", std::u16string{kFindMarker, kBreakMarkerMark});
  return result;
}

}  // namespace wexo::search
