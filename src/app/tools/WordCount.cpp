/** @file WordCount.cpp
 *  The word count's pass over the rows (see WordCount.h). */
#include "app/tools/WordCount.h"

#include <algorithm>
#include <array>
#include <deque>
#include <memory>
#include <unordered_map>

#include "text/strings/QXUniUtils.h"

namespace wexo::app {

namespace {

// Character classes, one byte per UTF-16 unit.
constexpr std::uint8_t kEndsWord = 1;   // the delimiters: end a word
constexpr std::uint8_t kSeparator = 2;  // what may not follow an inner hyphen or apostrophe
constexpr std::uint8_t kTrimmed = 4;    // taken off both ends of a listed word

constexpr std::u16string_view kDelimiters = u"()[]{},.;:\"=<>+/\\?!|\u00A8_\u00A4&\u00B4`^*#$%'";
constexpr std::u16string_view kBlanks =
    u"\t \u00A0\u180E\u2000\u2001\u2002\u2003\u2004\u2005\u2006\u2007\u2008\u2009\u200A\u200B\u202F\u205F\u3000\uFEFF";
constexpr std::u16string_view kTrimSet = u"\t \"\u007F!#$%&'()*+,-./:;<=>?[\\]^_{|}~";

using TClassTable = std::array<std::uint8_t, 0x10000>;

std::unique_ptr<TClassTable> MakeClasses(std::u16string_view userDelimiters) {
  auto table = std::make_unique<TClassTable>();
  table->fill(0);
  auto& t = *table;
  for (const char16_t c : kDelimiters) t[c] |= kEndsWord | kSeparator;
  for (const char16_t c : kBlanks) t[c] |= kSeparator;
  for (const char16_t c : userDelimiters) t[c] |= kEndsWord | kSeparator;
  for (const char16_t c : kTrimSet) t[c] |= kTrimmed;
  return table;
}

struct ViewHash {
  std::size_t operator()(std::u16string_view s) const noexcept {
    // FNV-1a over the units: words are short, and this is cheaper than a general hash.
    std::uint64_t h = 1469598103934665603ull;
    for (const char16_t c : s) {
      h ^= c;
      h *= 1099511628211ull;
    }
    return static_cast<std::size_t>(h ^ (h >> 29));
  }
};

/** The frequency table: each word stored once, counted by a view of it. */
class TWordTable {
public:
  TWordTable(const TClassTable& classes, bool caseSensitive) : FClasses(classes), FCaseSensitive(caseSensitive) {
    FCounts.reserve(4096);
  }

  void Offer(std::u16string_view word) {
    std::size_t from = 0;
    std::size_t to = word.size();
    while (from < to && (FClasses[word[from]] & kTrimmed) != 0) ++from;
    while (to > from && (FClasses[word[to - 1]] & kTrimmed) != 0) --to;
    word = word.substr(from, to - from);
    if (const std::size_t equals = word.find(u'='); equals != std::u16string_view::npos) word = word.substr(0, equals);
    if (word.empty()) return;
    if (word.size() == 1 && word[0] <= 0x40 && (word[0] < u'0' || word[0] > u'9')) return;
    if (!FCaseSensitive) word = Lowered(word);
    if (const auto found = FCounts.find(word); found != FCounts.end()) {
      ++found->second;
      return;
    }
    FWords.emplace_back(word);
    FCounts.emplace(std::u16string_view(FWords.back()), 1);
  }

  [[nodiscard]] std::vector<TFreq> Sorted() const {
    std::vector<TFreq> list;
    list.reserve(FCounts.size());
    for (const auto& [word, count] : FCounts) list.push_back(TFreq{std::u16string(word), count});
    std::sort(list.begin(), list.end(), [](const TFreq& a, const TFreq& b) { return a.Word < b.Word; });
    return list;
  }

private:
  std::u16string_view Lowered(std::u16string_view word) {
    bool ascii = true;
    bool upper = false;
    for (const char16_t c : word) {
      if (c >= 0x80) ascii = false;
      else if (c >= u'A' && c <= u'Z') upper = true;
    }
    if (ascii && !upper) return word;
    if (ascii) {
      FScratch.assign(word);
      for (char16_t& c : FScratch)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    } else {
      FScratch = TQXUniUtils::QXWideLowercase(word);
    }
    return FScratch;
  }

  const TClassTable& FClasses;
  bool FCaseSensitive;
  std::u16string FScratch;
  // A deque never moves its elements, so the views the map holds stay valid.
  std::deque<std::u16string> FWords;
  std::unordered_map<std::u16string_view, int, ViewHash> FCounts;
};

}  // namespace

void CountWords(const TWordCountRows& rows, const TWordCountSelection& selection, const TWordCountOptions& options,
                TWordCountData& data, std::vector<TFreq>* words) {
  data = TWordCountData{};
  const std::unique_ptr<TClassTable> classTable = MakeClasses(options.UserDelimiters);
  const TClassTable& classes = *classTable;
  std::unique_ptr<TWordTable> table;
  if (words != nullptr) table = std::make_unique<TWordTable>(classes, options.CaseSensitive);

  const bool sel = selection.Active && (selection.sx != selection.ex || selection.sy != selection.ey);
  const int sx = selection.sx, sy = selection.sy, ex = selection.ex, ey = selection.ey;
  if (sel) data.nsLines = ey - sy + 1 - (ex == 0 ? 1 : 0);

  const int count = rows.Count();
  int L = 0;
  int rowOffset = 0;  // where the row starts in its logical line
  int previousLength = 0;
  for (int i = 0; i < count; ++i) {
    const std::u16string_view row = rows.Row(i);
    const int n = static_cast<int>(row.size());
    rowOffset = i > 0 && rows.Continues(i) ? rowOffset + previousLength : 0;
    previousLength = n;
    const bool selRow = sel && sy <= L && L <= ey;
    if (n == 0) {
      ++data.nBlank;
      // The empty line is selected when the selection covers its place.
      if (selRow && (L > sy || sx <= rowOffset) && (L < ey || ex > rowOffset)) ++data.nsBlank;
    } else {
      data.nLongest = std::max(data.nLongest, n);
      // Positions p (1-based in the row) are selected when pFrom < p <= pTo.
      int pFrom = 0, pTo = 0, pCut = -1;
      if (selRow) {
        pFrom = L == sy ? sx - rowOffset : 0;
        pTo = L == ey ? ex - rowOffset : n;
        if (L == ey) pCut = ex - rowOffset;
        const int selected = std::min(pTo, n) - std::max(pFrom, 0);
        data.nsLongest = std::max(data.nsLongest, selected);
      }
      bool inWord = false;
      int start = 0;
      for (int k = 0; k < n; ++k) {
        const int p = k + 1;
        const char16_t c = row[static_cast<std::size_t>(k)];
        const bool inSel = selRow && p > pFrom && p <= pTo;
        ++data.nCharacters;
        if (inSel) ++data.nsCharacters;
        bool ends = false;
        if (c == u'\t') {
          ++data.nTabs;
          if (inSel) ++data.nsTabs;
          ends = true;
        } else if (c == u' ' || c == u'\u00A0') {
          ++data.nSpaces;
          if (inSel) ++data.nsSpaces;
          ends = true;
        } else if (c == u'-') {
          const char16_t next = k + 1 < n ? row[static_cast<std::size_t>(k + 1)] : u'\0';
          ends = !(k + 1 < n && (classes[next] & kSeparator) == 0 && next != u'-');
        } else if ((classes[c] & kEndsWord) != 0) {
          // An apostrophe with a letter after it stays inside the word (don't).
          ends = !((c == u'\'' || c == u'\u2019') && k + 1 < n &&
                   (classes[row[static_cast<std::size_t>(k + 1)]] & kSeparator) == 0);
        }
        if (ends) {
          if (inWord) {
            ++data.nWords;
            if (inSel) ++data.nsWords;
            if (table) table->Offer(row.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(k - start)));
            inWord = false;
          }
        } else if (!inWord) {
          inWord = true;
          start = k;
        }
        if (!inWord) continue;
        if (p == n) {
          ++data.nWords;
          if (inSel) ++data.nsWords;
          if (table) table->Offer(row.substr(static_cast<std::size_t>(start)));
          inWord = false;
        } else if (p == pCut) {
          ++data.nsWords;  // a word cut by the selection's end
        }
      }
    }
    if (!(i + 1 < count && rows.Continues(i + 1))) ++L;
  }
  data.nLines = L;
  if (words != nullptr) *words = table->Sorted();
}

TWordCountTextRows TWordCountTextRows::FromText(std::u16string_view text) {
  std::vector<std::u16string> rows;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'\r' && text[i] != u'\n') continue;
    rows.emplace_back(text.substr(start, i - start));
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  rows.emplace_back(text.substr(start));
  return TWordCountTextRows(std::move(rows));
}

}  // namespace wexo::app
