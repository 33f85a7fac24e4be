/** @file WordCount.cpp
 *  The word count's pass over the rows (see WordCount.h). */
#include "app/tools/WordCount.h"

#include <algorithm>
#include <array>
#include <memory>

#include "text/strings/QXUniUtils.h"

namespace wexo::app {

namespace {

// Character classes, one byte per UTF-16 unit.
constexpr std::uint8_t kEndsWord = 1;   // the delimiters: end a word
constexpr std::uint8_t kSeparator = 2;  // what may not follow an inner hyphen or apostrophe
constexpr std::uint8_t kTrimmed = 4;    // taken off both ends of a listed word
constexpr std::uint8_t kTab = 8;
constexpr std::uint8_t kSpace = 16;     // space and no-break space
constexpr std::uint8_t kHyphen = 32;
// Any of these makes a character more than a letter of a word.
constexpr std::uint8_t kSpecial = kEndsWord | kTab | kSpace | kHyphen;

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
  t[u'\t'] |= kTab;
  t[u' '] |= kSpace;
  t[u'\u00A0'] |= kSpace;
  t[u'-'] |= kHyphen;
  return table;
}

/** The frequency table: open addressing over the words' hashes, each word stored once. */
class TWordTable {
public:
  TWordTable(const TClassTable& classes, bool caseSensitive) : FClasses(classes), FCaseSensitive(caseSensitive) {
    FSlots.assign(1u << 12, TSlot{});
    if (!caseSensitive) {
      // The wide lower-casing maps unit by unit: one table of every unit, made in one call.
      std::u16string units(0x10000, u'\0');
      for (std::size_t c = 0; c < units.size(); ++c) units[c] = static_cast<char16_t>(c);
      FLower = TQXUniUtils::QXWideLowercase(units);
    }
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
    const std::uint64_t hash = Hash(word);
    const std::size_t mask = FSlots.size() - 1;
    for (std::size_t at = static_cast<std::size_t>(hash) & mask;; at = (at + 1) & mask) {
      TSlot& slot = FSlots[at];
      if (slot.Entry == 0) {
        FEntries.push_back(TFreq{std::u16string(word), 1});
        slot = TSlot{hash, static_cast<std::uint32_t>(FEntries.size())};
        if (FEntries.size() * 2 > FSlots.size()) Grow();
        return;
      }
      if (slot.Hash == hash && FEntries[slot.Entry - 1].Word == word) {
        ++FEntries[slot.Entry - 1].nr;
        return;
      }
    }
  }

  [[nodiscard]] std::vector<TFreq> Sorted() {
    std::sort(FEntries.begin(), FEntries.end(), [](const TFreq& a, const TFreq& b) { return a.Word < b.Word; });
    return std::move(FEntries);
  }

private:
  struct TSlot {
    std::uint64_t Hash = 0;
    std::uint32_t Entry = 0;  // 1-based; 0: empty
  };

  static std::uint64_t Hash(std::u16string_view s) noexcept {
    // FNV-1a over the units: words are short, and this is cheaper than a general hash.
    std::uint64_t h = 1469598103934665603ull;
    for (const char16_t c : s) {
      h ^= c;
      h *= 1099511628211ull;
    }
    return h ^ (h >> 29);
  }

  void Grow() {
    std::vector<TSlot> grown(FSlots.size() * 2);
    const std::size_t mask = grown.size() - 1;
    for (const TSlot& slot : FSlots) {
      if (slot.Entry == 0) continue;
      std::size_t at = static_cast<std::size_t>(slot.Hash) & mask;
      while (grown[at].Entry != 0) at = (at + 1) & mask;
      grown[at] = slot;
    }
    FSlots = std::move(grown);
  }

  std::u16string_view Lowered(std::u16string_view word) {
    std::size_t k = 0;
    while (k < word.size() && FLower[word[k]] == word[k]) ++k;
    if (k == word.size()) return word;
    FScratch.assign(word);
    for (; k < FScratch.size(); ++k) FScratch[k] = FLower[FScratch[k]];
    return FScratch;
  }

  const TClassTable& FClasses;
  bool FCaseSensitive;
  std::u16string FScratch;
  std::u16string FLower;  // each unit's lower case, when case is folded
  std::vector<TSlot> FSlots;
  std::vector<TFreq> FEntries;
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

  // The figures live in locals while the rows are walked: stores through `data` would have to
  // be made before every look-up in the byte table, which may alias them.
  TWordCountData d = data;
  const int count = rows.Count();
  int L = 0;
  int rowOffset = 0;  // where the row starts in its logical line
  int previousLength = 0;
  // A word that a soft wrap cut goes on in the next row: it is counted once, where it ends, and
  // the list gets it whole.
  bool carried = false;
  std::u16string carriedText;
  for (int i = 0; i < count; ++i) {
    const std::u16string_view row = rows.Row(i);
    const int n = static_cast<int>(row.size());
    rowOffset = i > 0 && rows.Continues(i) ? rowOffset + previousLength : 0;
    previousLength = n;
    const bool goesOn = i + 1 < count && rows.Continues(i + 1);
    // The character after the row's last one, when the logical line goes on.
    const char16_t after = goesOn && !rows.Row(i + 1).empty() ? rows.Row(i + 1).front() : u'\0';
    if (!rows.Continues(i)) {
      carried = false;
      carriedText.clear();
    }
    const bool selRow = sel && sy <= L && L <= ey;
    if (n == 0) {
      ++d.nBlank;
      // The empty line is selected when the selection covers its place.
      if (selRow && (L > sy || sx <= rowOffset) && (L < ey || ex > rowOffset)) ++d.nsBlank;
    } else {
      d.nLongest = std::max(d.nLongest, n);
      d.nCharacters += n;
      // Positions p (1-based in the row) are selected when pFrom < p <= pTo.
      int pFrom = n, pTo = 0, pCut = -1;
      if (selRow) {
        pFrom = L == sy ? sx - rowOffset : 0;
        pTo = L == ey ? ex - rowOffset : n;
        if (L == ey) pCut = ex - rowOffset;
        const int selected = std::max(0, std::min(pTo, n) - std::max(pFrom, 0));
        d.nsLongest = std::max(d.nsLongest, selected);
        d.nsCharacters += selected;
      }
      const char16_t* text = row.data();
      bool inWord = carried;
      int start = 0;
      const auto offer = [&](std::size_t from, std::size_t length) {
        if (!table) return;
        if (carriedText.empty() || from > 0) {
          table->Offer(row.substr(from, length));
        } else {
          carriedText.append(row.substr(0, length));
          table->Offer(carriedText);
        }
        carriedText.clear();
      };
      // Whether the character after position k (0-based) is neither a separator nor `other`.
      const auto nextContinues = [&](int k, char16_t other) {
        const char16_t c = k + 1 < n ? text[k + 1] : after;
        if (k + 1 >= n && !goesOn) return false;
        return c != u'\0' && (classes[c] & kSeparator) == 0 && c != other;
      };
      for (int k = 0; k < n; ++k) {
        const int p = k + 1;
        const char16_t c = text[k];
        const std::uint8_t cls = classes[c];
        if ((cls & kSpecial) == 0) {
          // A letter of a word: the common case.
          if (!inWord) {
            inWord = true;
            start = k;
          }
        } else {
          const bool inSel = p > pFrom && p <= pTo;
          bool ends = true;
          if ((cls & kTab) != 0) {
            ++d.nTabs;
            if (inSel) ++d.nsTabs;
          } else if ((cls & kSpace) != 0) {
            ++d.nSpaces;
            if (inSel) ++d.nsSpaces;
          } else if ((cls & kHyphen) != 0) {
            ends = !nextContinues(k, u'-');
          } else if (c == u'\'' || c == u'\u2019') {
            // An apostrophe with a letter after it stays inside the word (don't).
            ends = !nextContinues(k, u'\0');
          }
          if (ends) {
            if (inWord) {
              ++d.nWords;
              if (inSel) ++d.nsWords;
              offer(static_cast<std::size_t>(start), static_cast<std::size_t>(k - start));
              inWord = false;
            } else {
              carriedText.clear();
            }
          } else if (!inWord) {
            inWord = true;
            start = k;
          }
        }
        if (!inWord) continue;
        if (p == n && !goesOn) {
          ++d.nWords;
          if (p > pFrom && p <= pTo) ++d.nsWords;
          offer(static_cast<std::size_t>(start), row.size() - static_cast<std::size_t>(start));
          inWord = false;
        } else if (p == pCut) {
          ++d.nsWords;  // a word cut by the selection's end
        }
      }
      // A word open at the row's end goes on in the next row.
      carried = inWord;
      if (carried && table) {
        if (start > 0) carriedText.clear();
        carriedText.append(row.substr(static_cast<std::size_t>(start)));
      }
    }
    if (!(i + 1 < count && rows.Continues(i + 1))) ++L;
  }
  d.nLines = L;
  data = d;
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
