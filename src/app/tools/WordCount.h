/** @file WordCount.h
 *  The word count: seven figures of a document and of its selection, and on request how often
 *  each word occurs. One pass over the rows; words are counted in a hash table and handed over
 *  sorted at the end. Free of widgets and of the editor: the rows come through TWordCountRows. */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wexo::app {

/** The fourteen figures: the document's, then the selection's. */
struct TWordCountData {
  int nWords = 0;
  int nCharacters = 0;
  int nSpaces = 0;
  int nTabs = 0;
  int nLines = 0;
  int nBlank = 0;
  int nLongest = 0;
  int nsWords = 0;
  int nsCharacters = 0;
  int nsSpaces = 0;
  int nsTabs = 0;
  int nsLines = 0;
  int nsBlank = 0;
  int nsLongest = 0;

  friend bool operator==(const TWordCountData&, const TWordCountData&) = default;
};

/** One word of the frequency list and how often it occurs. */
struct TFreq {
  std::u16string Word;
  int nr = 0;

  friend bool operator==(const TFreq&, const TFreq&) = default;
};

/** The rows the count reads, in document order. */
class TWordCountRows {
public:
  virtual ~TWordCountRows() = default;
  [[nodiscard]] virtual int Count() const = 0;
  [[nodiscard]] virtual std::u16string_view Row(int index) const = 0;
  /** Row `index` goes on the logical line of the row before it (a soft wrap). */
  [[nodiscard]] virtual bool Continues(int index) const = 0;
};

/** The selection in logical lines and columns (0-based, ordered, end excluded); none when
 *  Active is false. */
struct TWordCountSelection {
  bool Active = false;
  int sx = 0;
  int sy = 0;
  int ex = 0;
  int ey = 0;
};

struct TWordCountOptions {
  /** More characters that end a word, besides the built-in ones. */
  std::u16string UserDelimiters;
  /** Folds the listed words to lower case when false. */
  bool CaseSensitive = false;
};

/** Counts `rows`; with `words` also lists the words, sorted by their code units. */
void CountWords(const TWordCountRows& rows, const TWordCountSelection& selection, const TWordCountOptions& options,
                TWordCountData& data, std::vector<TFreq>* words);

/** The rows of one text held in a vector (tests and tools without an editor). */
class TWordCountTextRows final : public TWordCountRows {
public:
  explicit TWordCountTextRows(std::vector<std::u16string> rows, std::vector<bool> continues = {})
      : FRows(std::move(rows)), FContinues(std::move(continues)) {}
  /** Splits at CR LF, CR and LF; an empty text is one empty row. */
  [[nodiscard]] static TWordCountTextRows FromText(std::u16string_view text);
  [[nodiscard]] int Count() const override { return static_cast<int>(FRows.size()); }
  [[nodiscard]] std::u16string_view Row(int index) const override { return FRows[static_cast<std::size_t>(index)]; }
  [[nodiscard]] bool Continues(int index) const override {
    return static_cast<std::size_t>(index) < FContinues.size() && FContinues[static_cast<std::size_t>(index)];
  }

private:
  std::vector<std::u16string> FRows;
  std::vector<bool> FContinues;
};

}  // namespace wexo::app
