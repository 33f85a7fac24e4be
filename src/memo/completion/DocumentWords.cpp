/** @file DocumentWords.cpp
 *  Document words: the pass over rows and the index. */
#include "memo/completion/DocumentWords.h"

#include <algorithm>
#include <numeric>
#include <unordered_set>

#include "memo/words/QXMemoWords.h"
#include "platform/Collation.h"

namespace wexo {

namespace {

/** A run may hold this many word starts ("a.b.c"); later ones are not indexed. */
constexpr std::size_t kMaxStartsPerRun = 512;

/** The length of the common beginning of a and b, letters compared without case. */
std::size_t CommonPrefix(std::u16string_view a, std::u16string_view b) noexcept {
  // Positions with equal characters pass on the plain comparison; the matching call is made just
  // where the two characters differ.
  const std::size_t n = std::min(a.size(), b.size());
  std::size_t k = 0;
  while (k < n && (a[k] == b[k] || MatchTextAt(std::u16string_view(&a[k], 1), b, k))) ++k;
  return k;
}

/** The first position at or after `from` where `sub` matches ignoring case (the line store's
 *  rule); npos when none. */
std::size_t FindSub(std::u16string_view sub, std::u16string_view text, std::size_t from) noexcept {
  // An empty `sub` has no first character to read below. A `from` past the end needs no check, as
  // the loop condition then fails at once.
  if (sub.empty() || text.size() < sub.size()) return std::u16string_view::npos;
  const char16_t first = sub.front();
  for (std::size_t p = from; p + sub.size() <= text.size(); ++p) {
    const char16_t c = text[p];
    // The first character is tested alone, so the full match is tried just where it can succeed.
    if (c != first && !MatchTextAt(sub.substr(0, 1), text, p)) continue;
    if (MatchTextAt(sub, text, p)) return p;
  }
  return std::u16string_view::npos;
}

/** Calls found(start, end) (0-based, end exclusive) for every word the gathering finds for `sub`
 *  on one row, in row order, the word being typed and short ones included. */
template <class Found>
void ScanRow(std::u16string_view text, std::u16string_view sub, const TWordSeparators& separators, Found found) {
  std::size_t p = 0;
  while ((p = FindSub(sub, text, p)) != std::u16string_view::npos) {
    // A match counts only at the start of the row or after a separator: "oo" is not found in
    // "foo".
    if (p != 0 && !separators.IsSeparator(text[p - 1])) {
      ++p;
      continue;
    }
    // The end starts one past the match, so the scan moves on even if no word character follows.
    // With a space not a word character, `sub` "a b" matches but yields just "a", which is why
    // `Answers` turns such text down.
    std::size_t e = p + 1;
    while (e < text.size() && separators.IsWordChar(text[e])) ++e;
    found(p, e);
    // The scan resumes at the word's end, so a second match inside the same run is not reported.
    // The shadow values in `AddRow` reproduce this.
    p = e;
  }
}

/** Sorts words in the case-insensitive order and keeps the first of those that differ only in
 *  case (words come in document order). */
void SortAndMerge(std::vector<std::u16string>& words) {
  // Each collation key is made once, and indices are sorted instead of the words, so a comparison
  // costs no key building.
  std::vector<std::string> keys;
  keys.reserve(words.size());
  for (const std::u16string& w : words) keys.push_back(platform::collationKeyIgnoreCase(w));
  std::vector<std::size_t> order(words.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // The sort has to be stable: words with equal keys stay in document order, and the loop below
  // keeps the first. "Foo", "bar", "foo" becomes "bar", "Foo".
  std::stable_sort(order.begin(), order.end(), [&keys](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
  std::vector<std::u16string> merged;
  merged.reserve(words.size());
  const std::string* last = nullptr;
  for (const std::size_t i : order) {
    if (last != nullptr && *last == keys[i]) continue;
    last = &keys[i];
    merged.push_back(std::move(words[i]));
  }
  words = std::move(merged);
}

}  // namespace

TWordSeparators::TWordSeparators(std::u16string_view separators) : FText(separators) {
  for (const char16_t c : separators) FSet.set(c);
}

// Cuts the stretch of `row` around `x` that can hold whole words. The result is a view into `row`,
// and `offset` is what a caller adds to a position in it to get the position in the row. A row of
// at most twice `reach` comes back whole with offset 0.
std::u16string_view WordWindow(std::u16string_view row, int x, std::size_t reach, const TWordSeparators& separators,
                               std::size_t& offset) {
  offset = 0;
  const std::size_t at = std::min(static_cast<std::size_t>(std::max(x, 0)), row.size());
  if (row.size() <= 2 * reach) return row;
  std::size_t lo = at > reach ? at - reach : 0;
  if (lo > 0) {
    // Begin where a word may begin: after a separator. A run that reaches back further than
    // that holds no word short enough to be offered, and is skipped.
    while (lo < at && !separators.IsSeparator(row[lo - 1])) ++lo;
    // No separator was found before `x`, so the start moves on to just behind the next one. If
    // there is none, it ends at the row's end and the window is empty.
    if (lo == at)
      while (lo < row.size() && !separators.IsSeparator(row[lo - 1])) ++lo;
  }
  // The end may grow by up to another `reach` so that a word is not split. With `reach` 4, `x` 10
  // and a row of 20, the end is 14 and can move to 18. A word begun before the extra stretch that
  // still runs on is cut at no less than `reach` characters.
  std::size_t hi = std::min(row.size(), std::max(at, lo) + reach);
  while (hi < row.size() && hi < std::max(at, lo) + 2 * reach && separators.IsWordChar(row[hi])) ++hi;
  offset = lo;
  return row.substr(lo, hi > lo ? hi - lo : 0);
}

TCaretWord FindCaretWord(std::u16string_view row, int rowIndex, std::u16string_view sub,
                         const TWordSeparators& separators, int x) {
  TCaretWord caret;
  if (rowIndex < 0 || sub.empty()) return caret;
  // Only the stretch around the caret matters: a longer row is not read whole.
  std::size_t offset = 0;
  const std::u16string_view part = WordWindow(row, x, 4 * kMaxWordLength, separators, offset);
  // Signed, because the window may begin behind `x`; the position is then below 1 and no word
  // matches.
  const long long px = static_cast<long long>(x) - static_cast<long long>(offset);
  // A word at 0 to 3 is taken for `x` from 1 to 3, not for 0, where the caret stands in front of
  // it. The first such word is kept.
  ScanRow(part, sub, separators, [&](std::size_t p, std::size_t e) {
    // 1-based: the word starts at or before index x and reaches index x.
    if (caret.Row < 0 && static_cast<long long>(p) + 1 <= px && static_cast<long long>(e) >= px) {
      // `Start` is counted from 1 in the full row, as `AddRow` records its occurrences, so `Query`
      // can compare the two directly.
      caret.Row = rowIndex;
      caret.Start = static_cast<int>(p + offset) + 1;
    }
  });
  return caret;
}

// Picks a block of rows around the caret that costs about `budget` characters, copies it and runs
// the ordinary pass over the copy.
void CollectWordsNear(const TWordRows& rows, std::u16string_view sub, const TWordSeparators& separators, int caretX,
                      int caretY, std::size_t budget, std::vector<std::u16string>& words) {
  words.clear();
  const int count = rows.RowCount();
  if (count == 0 || sub.empty()) return;
  caretY = std::clamp(caretY, 0, count - 1);
  // One row counts for at most a quarter of the budget, so a very long one leaves room for its
  // neighbours. The lower bound keeps the window wider than the longest word accepted.
  const std::size_t perRow = std::max<std::size_t>(budget / 4, 4 * kMaxWordLength);
  // Rows outward from the caret, alternately below and above, while the budget lasts.
  int first = caretY, last = caretY;
  std::size_t spent = std::min(rows.Row(caretY).size(), perRow);
  for (int step = 1; spent < budget && (caretY - step >= 0 || caretY + step < count); ++step) {
    for (const int r : {caretY + step, caretY - step}) {
      if (r < 0 || r >= count || spent >= budget) continue;
      // The extra 1 makes empty rows cost something too, so a long stretch of blank rows also uses
      // up the budget.
      spent += std::min(rows.Row(r).size(), perRow) + 1;
      first = std::min(first, r);
      last = std::max(last, r);
    }
  }
  TStringRows near;
  int nearCaretX = caretX;
  for (int r = first; r <= last; ++r) {
    const std::u16string_view text = rows.Row(r);
    std::size_t offset = 0;
    const std::u16string_view part =
        text.size() <= perRow ? text : WordWindow(text, r == caretY ? caretX : 0, perRow / 2, separators, offset);
    // The caret column moves with the cut; otherwise the pass would leave out the wrong word, or
    // none.
    if (r == caretY) nearCaretX = caretX - static_cast<int>(offset);
    near.Rows().emplace_back(part);
  }
  // The copied rows count from 0, so the last row and the caret row are given relative to `first`.
  CollectWordsByPass(near, 0, last - first, sub, separators, nearCaretX, caretY - first, words);
}

void CollectWordsByPass(const TWordRows& rows, int first, int last, std::u16string_view sub,
                        const TWordSeparators& separators, int caretX, int caretY, std::vector<std::u16string>& words) {
  words.clear();
  if (sub.empty()) return;
  first = std::max(first, 0);
  last = std::min(last, rows.RowCount() - 1);
  // Drops exact repeats only. Spellings that differ in case all reach `SortAndMerge`, which keeps
  // the one met first.
  std::unordered_set<std::u16string> seen;
  for (int row = first; row <= last; ++row) {
    const std::u16string_view text = rows.Row(row);
    ScanRow(text, sub, separators, [&](std::size_t p, std::size_t e) {
      const std::size_t length = e - p;
      if (length < 2 || length > kMaxWordLength) return;
      // Leaves out just the occurrence at the caret; the same word elsewhere in the rows is still
      // collected.
      if (row == caretY && static_cast<long long>(p) + 1 <= caretX && static_cast<long long>(e) >= caretX) return;
      std::u16string word(text.substr(p, length));
      if (seen.insert(word).second) words.push_back(std::move(word));
    });
  }
  SortAndMerge(words);
}

// Of words that differ only in case the one earlier in the vector stays, so the order in which
// lists were appended decides the spelling.
void MergeWordLists(std::vector<std::u16string>& words) { SortAndMerge(words); }

// ---- Index ------------------------------------------------------------------------------------------

TDocumentWordIndex::TBuilder::TBuilder(TWordSeparators separators, std::size_t maxWords)
    : FIndex(std::make_unique<TDocumentWordIndex>()), FMaxWords(maxWords) {
  // The index keeps the separators its rows are split by, and `Answers` judges typed text by the
  // same ones.
  FIndex->FSeparators = std::move(separators);
}

// Records one occurrence under the word's exact spelling, in the bucket for its shadow. Rows have
// to be added in ascending order, since `First` and `Second` are taken to be the two earliest
// places.
void TDocumentWordIndex::TBuilder::Add(std::u16string_view word, int shadow, TOccurrence at) {
  int id = 0;
  const auto it = FIds.find(std::u16string(word));
  if (it != FIds.end()) {
    id = it->second;
  } else {
    // At the limit new words are dropped and the index is marked incomplete, while words already
    // known go on being counted.
    if (FIndex->FEntries.size() >= FMaxWords) {
      FTruncated = true;
      return;
    }
    id = static_cast<int>(FIndex->FEntries.size());
    FIds.emplace(std::u16string(word), id);
    FIndex->FEntries.push_back(TEntry{std::u16string(word), 0, {}});
  }
  std::vector<TBucket>& buckets = FIndex->FEntries[static_cast<std::size_t>(id)].Buckets;
  auto b = std::find_if(buckets.begin(), buckets.end(), [shadow](const TBucket& x) { return x.Shadow == shadow; });
  if (b == buckets.end()) {
    buckets.push_back(TBucket{shadow, 1, at, TOccurrence{}});
    return;
  }
  if (++b->Count == 2) b->Second = at;
}

// Splits the row into runs of word characters. Each run gives a word at its start and, if the dot
// separates, one after each dot, all reaching to the run's end: "ab.abc" gives "ab.abc" and "abc".
void TDocumentWordIndex::TBuilder::AddRow(int row, std::u16string_view text) {
  const TWordSeparators& sep = FIndex->FSeparators;
  const bool dotSeparates = sep.IsSeparator(u'.');
  std::size_t i = 0;
  while (i < text.size()) {
    if (!sep.IsWordChar(text[i])) {
      ++i;
      continue;
    }
    const std::size_t runStart = i;
    while (i < text.size() && sep.IsWordChar(text[i])) ++i;
    const std::size_t runEnd = i;
    FStarts.clear();
    FStarts.push_back(static_cast<int>(runStart));
    if (dotSeparates) {
      for (std::size_t q = runStart + 1; q < runEnd && FStarts.size() < kMaxStartsPerRun; ++q)
        if (text[q - 1] == u'.') FStarts.push_back(static_cast<int>(q));
    }
    for (std::size_t j = 0; j < FStarts.size(); ++j) {
      const auto q = static_cast<std::size_t>(FStarts[j]);
      const std::size_t length = runEnd - q;
      if (length < 2 || length > kMaxWordLength) continue;
      const std::u16string_view word = text.substr(q, length);
      // An earlier word of the run that begins the same way is found first for typed text up
      // to that length, and takes this one with it.
      std::size_t shadow = 0;
      for (std::size_t k = 0; k < j; ++k) {
        shadow = std::max(shadow, CommonPrefix(text.substr(static_cast<std::size_t>(FStarts[k]), runEnd - FStarts[k]), word));
      }
      Add(word, static_cast<int>(shadow), TOccurrence{row, static_cast<int>(q) + 1});
    }
  }
}

// Sorts the entries and numbers them so that spellings differing only in case share a group: "bar"
// gets 0, "Foo" and "foo" get 1. The index is handed over, so the builder must not be used
// afterwards.
std::shared_ptr<const TDocumentWordIndex> TDocumentWordIndex::TBuilder::Finish(std::uint64_t generation, int rowCount) {
  TDocumentWordIndex& index = *FIndex;
  std::vector<std::string> keys;
  keys.reserve(index.FEntries.size());
  for (const TEntry& e : index.FEntries) keys.push_back(platform::collationKeyIgnoreCase(e.Text));
  std::vector<int> order(index.FEntries.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&keys](int a, int b) {
    return keys[static_cast<std::size_t>(a)] < keys[static_cast<std::size_t>(b)];
  });
  int group = -1;
  const std::string* last = nullptr;
  for (const int id : order) {
    if (last == nullptr || *last != keys[static_cast<std::size_t>(id)]) ++group;
    last = &keys[static_cast<std::size_t>(id)];
    TEntry& e = index.FEntries[static_cast<std::size_t>(id)];
    e.Group = group;
    // Ids are appended in sorted order, so groups never decrease within a list; the merge in
    // `Query` depends on that.
    index.FByFirst[e.Text.front()].push_back(id);
  }
  index.FGeneration = generation;
  index.FRowCount = rowCount;
  index.FComplete = !FTruncated;
  FIds.clear();
  return std::shared_ptr<const TDocumentWordIndex>(FIndex.release());
}

bool TDocumentWordIndex::Answers(std::u16string_view sub) const noexcept {
  return !sub.empty() && std::all_of(sub.begin(), sub.end(), [this](char16_t c) { return FSeparators.IsWordChar(c); });
}

// Merges the lists of all matching first characters by group number and offers one spelling per
// group, so the words come out sorted without sorting again.
void TDocumentWordIndex::Query(std::u16string_view sub, TCaretWord caret, std::vector<std::u16string>& words) const {
  words.clear();
  if (sub.empty()) return;
  // The first character matches itself and its upper- and lower-case forms.
  std::vector<const std::vector<int>*> lists;
  const std::u16string_view head = sub.substr(0, 1);
  for (const auto& [first, ids] : FByFirst)
    if (MatchTextAt(head, std::u16string_view(&first, 1), 0)) lists.push_back(&ids);
  std::vector<std::size_t> pos(lists.size(), 0);
  const TOccurrence caretAt{caret.Row, caret.Start};
  const std::size_t n = sub.size();
  int currentGroup = -1;
  const TEntry* best = nullptr;
  TOccurrence bestFirst;
  const auto flush = [&] {
    if (best != nullptr) words.push_back(best->Text);
    best = nullptr;
  };
  while (true) {
    // The next entry in group order among the lists.
    int pick = -1;
    for (std::size_t l = 0; l < lists.size(); ++l) {
      if (pos[l] >= lists[l]->size()) continue;
      const int id = (*lists[l])[pos[l]];
      if (pick < 0 || FEntries[static_cast<std::size_t>(id)].Group <
                          FEntries[static_cast<std::size_t>((*lists[static_cast<std::size_t>(pick)])[pos[static_cast<std::size_t>(pick)]])].Group)
        pick = static_cast<int>(l);
    }
    if (pick < 0) break;
    const TEntry& e = FEntries[static_cast<std::size_t>((*lists[static_cast<std::size_t>(pick)])[pos[static_cast<std::size_t>(pick)]++])];
    // The lists share only the first character, so the rest of the typed text is checked here.
    if (!StartsWithText(e.Text, sub)) continue;
    int count = 0;
    TOccurrence first, second;
    bool haveFirst = false, haveSecond = false;
    // Keeps the two earliest occurrences over all buckets; the second is needed when the first is
    // the word at the caret.
    const auto take = [&](const TOccurrence& o) {
      if (!haveFirst || o < first) {
        if (haveFirst) {
          if (!haveSecond || first < second) second = first;
          haveSecond = true;
        }
        first = o;
        haveFirst = true;
      } else if (!haveSecond || o < second) {
        second = o;
        haveSecond = true;
      }
    };
    for (const TBucket& b : e.Buckets) {
      // For typed text no longer than the shadow, these occurrences are hidden behind an earlier
      // word of their run.
      if (static_cast<std::size_t>(b.Shadow) >= n) continue;
      count += b.Count;
      take(b.First);
      if (b.Count >= 2) take(b.Second);
    }
    if (count == 0) continue;
    if (caret.Row >= 0 && first == caretAt) {
      // The word exists only where it is being typed, so it is not offered.
      if (count < 2 || !haveSecond) continue;
      first = second;
    }
    if (e.Group != currentGroup) {
      flush();
      currentGroup = e.Group;
    }
    // Within a group the spelling that occurs earliest wins, as in the pass. If "Foo" in row 2 is
    // the word at the caret and occurs nowhere else, "foo" from row 5 is offered.
    if (best == nullptr || first < bestFirst) {
      best = &e;
      bestFirst = first;
    }
  }
  // No later group follows to push out the last one.
  flush();
}

}  // namespace wexo
