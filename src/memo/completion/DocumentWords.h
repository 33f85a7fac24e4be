/** @file DocumentWords.h
 *  The words of a document that completion offers: those that begin, ignoring case, with the
 *  text typed, at least two characters long, not the word being typed at the caret, one
 *  spelling of words that differ only in case (the first in the document), in the locale's
 *  case-insensitive order.
 *
 *  Two ways to the same list: one pass over rows (small documents, and the rows near the caret),
 *  and an index of every word of the document that the editor's worker builds, so that a request
 *  in a large document never scans it on the window thread. On a document that did not change
 *  since the index was built, both give the same list.
 *
 *  A word starts where the row starts or after a separator and runs over characters that are no
 *  separators, a "." counting as part of it; so "obj.name" holds the words "obj.name" and, when
 *  "." separates, "name". A word found for the typed text takes the rest of its run with it: the
 *  later words of that run are not offered for the same text. Words longer than kMaxWordLength
 *  characters (minified code, encoded data) are not offered. */
#pragma once

#include <atomic>
#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace wexo {

class TWordRows;

/** Words longer than this are left out of completion. */
inline constexpr std::size_t kMaxWordLength = 1024;

/** The characters that separate words, as a set over every UTF-16 unit. */
class TWordSeparators {
public:
  TWordSeparators() = default;
  explicit TWordSeparators(std::u16string_view separators);
  [[nodiscard]] bool IsSeparator(char16_t c) const noexcept { return FSet.test(c); }
  /** A character of a word: no separator, or the ".". */
  [[nodiscard]] bool IsWordChar(char16_t c) const noexcept { return c == u'.' || !FSet.test(c); }
  [[nodiscard]] const std::u16string& Text() const noexcept { return FText; }

private:
  std::bitset<65536> FSet;
  std::u16string FText;
};

/** Where the word being typed stands: its row and 1-based start; Row -1 for none. */
struct TCaretWord {
  int Row = -1;
  int Start = 0;
};

/** The word the one-pass gathering finds for `sub` on a row at or around caret column x: the
 *  word it would leave out there, or Row -1. */
[[nodiscard]] TCaretWord FindCaretWord(std::u16string_view row, int rowIndex, std::u16string_view sub,
                                       const TWordSeparators& separators, int x);

/** One pass over rows first .. last (inclusive): the words for `sub`, sorted and without
 *  duplicates ignoring case, the word being typed at (caretX, caretY) left out. */
void CollectWordsByPass(const TWordRows& rows, int first, int last, std::u16string_view sub,
                        const TWordSeparators& separators, int caretX, int caretY, std::vector<std::u16string>& words);

/** The words for `sub` of the rows around the caret only, at most `budget` characters of them
 *  (rows near the caret first; a longer row is read around the caret's column or from its
 *  start), as CollectWordsByPass gives them over those rows. For a large document while its
 *  index is missing or behind. */
void CollectWordsNear(const TWordRows& rows, std::u16string_view sub, const TWordSeparators& separators, int caretX,
                      int caretY, std::size_t budget, std::vector<std::u16string>& words);

/** The part of a long row around column x that the gathering needs: from the start of a word
 *  at most `reach` characters before x to the end of one at most `reach` after it. `offset`
 *  receives where the part begins in the row. */
[[nodiscard]] std::u16string_view WordWindow(std::u16string_view row, int x, std::size_t reach,
                                             const TWordSeparators& separators, std::size_t& offset);

/** Sorts words in the case-insensitive order and keeps the first of those that differ only in
 *  case. */
void MergeWordLists(std::vector<std::u16string>& words);

/** The index of every word of a document. Immutable once built; shared between the worker that
 *  builds it and the window that reads it. */
class TDocumentWordIndex {
public:
  struct TOccurrence {
    int Row = -1;
    int Start = 0;  // 1-based
    [[nodiscard]] bool operator<(const TOccurrence& o) const noexcept {
      return Row != o.Row ? Row < o.Row : Start < o.Start;
    }
    [[nodiscard]] bool operator==(const TOccurrence& o) const noexcept = default;
  };

  /** Builds an index from rows handed in order. */
  class TBuilder {
  public:
    TBuilder(TWordSeparators separators, std::size_t maxWords);
    void AddRow(int row, std::u16string_view text);
    /** The words were more than the index holds: the index is not complete. */
    [[nodiscard]] bool Truncated() const noexcept { return FTruncated; }
    [[nodiscard]] std::shared_ptr<const TDocumentWordIndex> Finish(std::uint64_t generation, int rowCount);

  private:
    void Add(std::u16string_view word, int shadow, TOccurrence at);
    std::unique_ptr<TDocumentWordIndex> FIndex;
    std::unordered_map<std::u16string, int> FIds;
    std::size_t FMaxWords;
    bool FTruncated = false;
    std::vector<int> FStarts;  // work buffer: the starts of one run
  };

  /** Whether the index answers `sub`: its characters are word characters (other text is
   *  answered by a pass). */
  [[nodiscard]] bool Answers(std::u16string_view sub) const noexcept;
  /** The words for `sub`, as CollectWordsByPass over the whole document gives them when the
   *  document did not change since the build; `caret` is the occurrence left out. */
  void Query(std::u16string_view sub, TCaretWord caret, std::vector<std::u16string>& words) const;

  [[nodiscard]] std::uint64_t Generation() const noexcept { return FGeneration; }
  [[nodiscard]] int RowCount() const noexcept { return FRowCount; }
  [[nodiscard]] bool Complete() const noexcept { return FComplete; }
  [[nodiscard]] const TWordSeparators& Separators() const noexcept { return FSeparators; }
  [[nodiscard]] std::size_t WordCount() const noexcept { return FEntries.size(); }

private:
  struct TBucket {
    int Shadow = 0;  // the word is found for typed text longer than this
    int Count = 0;
    TOccurrence First, Second;
  };
  struct TEntry {
    std::u16string Text;
    int Group = 0;  // rank in the case-insensitive order; equal ranks differ only in case
    std::vector<TBucket> Buckets;
  };
  TWordSeparators FSeparators;
  std::vector<TEntry> FEntries;
  /** Entry ids by the word's first character, each list in group order. */
  std::unordered_map<char16_t, std::vector<int>> FByFirst;
  std::uint64_t FGeneration = 0;
  int FRowCount = 0;
  bool FComplete = true;
};

}  // namespace wexo
