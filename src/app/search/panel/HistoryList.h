/** @file HistoryList.h
 *  The find and replace histories: newest first, no duplicates, stored as one settings value
 *  whose items are joined by a form feed, and the two text markers turned into the escapes a
 *  regular expression reads and back. */
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace wexo {
class TCustomIniFile;
}

namespace wexo::search {

using THistoryItems = std::vector<std::u16string>;

inline constexpr char16_t kHistoryDelimiter = u'\f';
inline constexpr int kDefaultFindHistoryMax = 15;

/** Puts `text` at the front when it is not empty and not yet in the list (exact comparison);
 *  true when it was added. */
bool AddHistoryItem(THistoryItems& items, std::u16string_view text);

/** The stored form: items joined by a form feed; an item holding a blank, a form feed or a
 *  double quotation mark is quoted, its inner quotation marks doubled. Only the first `maxItems`
 *  are written; items holding a line break are left out, as the settings file keeps one value
 *  per line. */
[[nodiscard]] std::u16string FormatHistory(const THistoryItems& items, int maxItems);

/** The items of a stored value; empty items are skipped. */
[[nodiscard]] THistoryItems ParseHistory(std::u16string_view value);

/** [Search] FindHistoryMax: a number stored as text; what is not a number, or is negative,
 *  gives the default. */
[[nodiscard]] int FindHistoryMax(const TCustomIniFile* settings);

/** The tab and line-break markers as "\t" and "\r\n". */
[[nodiscard]] std::u16string MarkersToRegexEscapes(std::u16string_view text);
/** Every "\t" and "\r\n" as its marker again. */
[[nodiscard]] std::u16string RegexEscapesToMarkers(std::u16string_view text);

}  // namespace wexo::search
