// The word count's pass: the figures of a table of texts (word boundaries, Unicode letters,
// numbers, blanks), the selection's figures against the document's, soft wraps, and the
// frequency list with and without case.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../memo/MemoTestSupport.h"
#include "../AppTestSupport.h"
#include "app/tools/MemoWordCount.h"
#include "app/tools/WordCount.h"
#include "memo/control/QXMemo.h"

namespace wexo::app {

inline void PrintTo(const TFreq& f, std::ostream* out) { *out << QString::fromStdU16String(f.Word).toStdString() << ':' << f.nr; }

namespace {

struct WordCountCase {
  const char* Name;
  std::u16string Text;
  int Words, Characters, Spaces, Tabs, Lines, Blank, Longest;
};

TWordCountData wordCountOf(const std::u16string& text, const TWordCountSelection& selection = {},
                           std::vector<TFreq>* words = nullptr, bool caseSensitive = false,
                           std::u16string userDelimiters = {}) {
  TWordCountData data;
  TWordCountOptions options;
  options.CaseSensitive = caseSensitive;
  options.UserDelimiters = std::move(userDelimiters);
  CountWords(TWordCountTextRows::FromText(text), selection, options, data, words);
  return data;
}

TEST(WordCount, DocumentFiguresOfATableOfTexts) {
  const WordCountCase cases[] = {
      {"empty document", u"", 0, 0, 0, 0, 1, 1, 0},
      {"inner apostrophe", u"don't", 1, 5, 0, 0, 1, 0, 5},
      {"hyphenated word", u"well-known", 1, 10, 0, 0, 1, 0, 10},
      {"spaced hyphen", u"a - b", 2, 5, 2, 0, 1, 0, 5},
      {"double hyphen", u"x--y", 2, 4, 0, 0, 1, 0, 4},
      {"underscore delimits", u"snake_case", 2, 10, 0, 0, 1, 0, 10},
      {"punctuation", u"Hello, world!", 2, 13, 1, 0, 1, 0, 13},
      {"word at line end, space at next start", u"word\n second", 2, 11, 1, 0, 2, 0, 7},
      {"Unicode letters", u"данные Straße 文字", 3, 16, 2, 0, 1, 0, 16},
      {"tab and no-break space", u"a\tb\u00A0c", 3, 5, 1, 1, 1, 0, 5},
      {"numbers split at the point", u"v1.2 42", 3, 7, 1, 0, 1, 0, 7},
      {"blank lines and a last break", u"a\r\n\r\nb\r\n", 2, 2, 0, 0, 4, 2, 1},
      {"quotes around a word", u"'quoted' it's", 2, 13, 1, 0, 1, 0, 13},
      {"key=value", u"key=value", 2, 9, 0, 0, 1, 0, 9},
      {"leading hyphen", u"a -b", 2, 4, 1, 0, 1, 0, 4},
      {"only delimiters", u"(); {}", 0, 6, 1, 0, 1, 0, 6},
      {"curly apostrophe", u"it\u2019s", 1, 4, 0, 0, 1, 0, 4},
  };
  for (const WordCountCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TWordCountData d = wordCountOf(c.Text);
    EXPECT_EQ(d.nWords, c.Words);
    EXPECT_EQ(d.nCharacters, c.Characters);
    EXPECT_EQ(d.nSpaces, c.Spaces);
    EXPECT_EQ(d.nTabs, c.Tabs);
    EXPECT_EQ(d.nLines, c.Lines);
    EXPECT_EQ(d.nBlank, c.Blank);
    EXPECT_EQ(d.nLongest, c.Longest);
    // Without a selection every selection figure stays 0.
    EXPECT_EQ(d.nsWords + d.nsCharacters + d.nsSpaces + d.nsTabs + d.nsLines + d.nsBlank + d.nsLongest, 0);
  }
}

TEST(WordCount, UserDelimitersEndWords) {
  EXPECT_EQ(wordCountOf(u"a@b c").nWords, 2);
  EXPECT_EQ(wordCountOf(u"a@b c", {}, nullptr, false, u"@").nWords, 3);
}

TEST(WordCount, SelectionFiguresAgainstTheDocument) {
  struct SelectionCase {
    const char* Name;
    std::u16string Text;
    TWordCountSelection Selection;
    int Words, Characters, Spaces, Lines, Blank, Longest;
  };
  const SelectionCase cases[] = {
      // A word cut by the selection's end counts once, not again where it really ends.
      {"one whole word", u"one two three", {true, 4, 0, 7, 0}, 1, 3, 0, 1, 0, 3},
      {"two cut words", u"one two three", {true, 1, 0, 6, 0}, 2, 5, 1, 1, 0, 5},
      {"a word cut at its start", u"one two three", {true, 5, 0, 13, 0}, 2, 8, 1, 1, 0, 8},
      // From the start of line 3 to the start of line 5: two lines, one of them blank.
      {"whole lines", u"l1\nl2\n\nl4\nl5", {true, 0, 2, 0, 4}, 1, 2, 0, 2, 1, 2},
      {"across a line end", u"ab cd\nef gh", {true, 3, 0, 2, 1}, 2, 4, 0, 2, 0, 2},
      // A selection that starts at the end of a line covers the blank line after it.
      {"from a line's end over a blank line", u"ab\n\ncd", {true, 2, 0, 2, 2}, 1, 2, 0, 3, 1, 2},
      {"equal ends select nothing", u"one two", {true, 2, 0, 2, 0}, 0, 0, 0, 0, 0, 0},
  };
  for (const SelectionCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TWordCountData document = wordCountOf(c.Text);
    const TWordCountData d = wordCountOf(c.Text, c.Selection);
    EXPECT_EQ(d.nsWords, c.Words);
    EXPECT_EQ(d.nsCharacters, c.Characters);
    EXPECT_EQ(d.nsSpaces, c.Spaces);
    EXPECT_EQ(d.nsLines, c.Lines);
    EXPECT_EQ(d.nsBlank, c.Blank);
    EXPECT_EQ(d.nsLongest, c.Longest);
    // The document's figures do not depend on the selection.
    EXPECT_EQ(d.nWords, document.nWords);
    EXPECT_EQ(d.nCharacters, document.nCharacters);
    EXPECT_EQ(d.nLines, document.nLines);
  }
}

TEST(WordCount, SoftWrapsCountLogicalLinesAndLogicalSelections) {
  // "alpha beta gamma" wrapped after "beta ", then "x".
  const TWordCountTextRows rows({u"alpha beta ", u"gamma", u"x"}, {false, true, false});
  TWordCountData d;
  CountWords(rows, {}, {}, d, nullptr);
  EXPECT_EQ(d.nLines, 2);
  EXPECT_EQ(d.nLongest, 11);  // the longest row, not the longest line
  EXPECT_EQ(d.nWords, 4);
  // "beta gamma" in logical columns: the part on the continuation row counts too.
  CountWords(rows, {true, 6, 0, 16, 0}, {}, d, nullptr);
  EXPECT_EQ(d.nsWords, 2);
  EXPECT_EQ(d.nsCharacters, 10);
  EXPECT_EQ(d.nsSpaces, 1);
  EXPECT_EQ(d.nsLines, 1);
  EXPECT_EQ(d.nsLongest, 5);
}

TEST(WordCount, AWordCutByASoftWrapCountsOnce) {
  // "alphabet soup well-kno|wn don|'t x" cut inside words, after a hyphen and before an
  // apostrophe: the same figures and list as the unwrapped line.
  const std::u16string line = u"alphabet soup well-known don't x";
  const TWordCountTextRows whole({line}, {false});
  const TWordCountTextRows cut({u"alpha", u"bet soup well-", u"kno", u"wn don", u"'t x"}, {false, true, true, true, true});
  TWordCountData a, b;
  std::vector<TFreq> wa, wb;
  CountWords(whole, {}, {}, a, &wa);
  CountWords(cut, {}, {}, b, &wb);
  EXPECT_EQ(a.nWords, 5);
  EXPECT_EQ(b.nWords, a.nWords);
  EXPECT_EQ(b.nLines, 1);
  EXPECT_EQ(wb, wa);
  // A selection of logical columns 2 .. 10 ("phabet so"): two words, cut at both ends.
  CountWords(whole, {true, 2, 0, 11, 0}, {}, a, nullptr);
  CountWords(cut, {true, 2, 0, 11, 0}, {}, b, nullptr);
  EXPECT_EQ(b.nsWords, a.nsWords);
  EXPECT_EQ(b.nsCharacters, a.nsCharacters);
}

TEST(WordCount, FrequencyListFoldsCaseTrimsAndSplits) {
  std::vector<TFreq> words;
  wordCountOf(u"Word word WORD", {}, &words, false);
  EXPECT_EQ(words, (std::vector<TFreq>{{u"word", 3}}));
  wordCountOf(u"Word word WORD", {}, &words, true);
  EXPECT_EQ(words, (std::vector<TFreq>{{u"WORD", 1}, {u"Word", 1}, {u"word", 1}}));
  wordCountOf(u"ДАННЫЕ данные", {}, &words, false);
  EXPECT_EQ(words, (std::vector<TFreq>{{u"данные", 2}}));
  wordCountOf(u"key=value key", {}, &words, false);
  EXPECT_EQ(words, (std::vector<TFreq>{{u"key", 2}, {u"value", 1}}));
  // Hyphens and apostrophes at a word's ends go; single symbols are no words, single digits are.
  wordCountOf(u"-abc- (def) 'don't' 1 + 2 ; x", {}, &words, false);
  EXPECT_EQ(words, (std::vector<TFreq>{{u"1", 1}, {u"2", 1}, {u"abc", 1}, {u"def", 1}, {u"don't", 1}, {u"x", 1}}));
  // A no-break space never leads a listed word.
  wordCountOf(u"x \u00A0y", {}, &words, false);
  EXPECT_EQ(words, (std::vector<TFreq>{{u"x", 1}, {u"y", 1}}));
  wordCountOf(u"", {}, &words, false);
  EXPECT_TRUE(words.empty());
}

TEST(WordCount, EditorSelectionAndWrapsReachTheCount) {
  test::guiApplication();
  TQXMemo memo;
  memo.SetText(u"one two\r\nthree four five");
  TWordCountData d;
  acnWordCount(memo, d, nullptr, false);
  EXPECT_EQ(d.nWords, 5);
  EXPECT_EQ(d.nLines, 2);
  EXPECT_EQ(d.nsWords, 0);
  memo.SetSelection(4, 0, 1, 1);  // "two" and the "t" of "three"
  acnWordCount(memo, d, nullptr, false);
  EXPECT_EQ(d.nsWords, 2);
  EXPECT_EQ(d.nsLines, 2);
  EXPECT_EQ(d.nsCharacters, 4);
  // A column block is no selection for the count.
  memo.SetColumnMode(true);
  acnWordCount(memo, d, nullptr, false);
  EXPECT_EQ(d.nsWords, 0);
  std::vector<TFreq> words;
  acnWordCount(memo, d, &words, true);
  EXPECT_EQ(words.size(), 5u);
}

TEST(WordCount, TheWindowWidthDoesNotChangeTheCount) {
  test::guiApplication();
  TQXMemo memo;
  test::useTestFont(memo);
  std::u16string text;
  // Words longer than a row, one with a hyphen, cut wherever the width puts the row's end.
  for (int i = 0; i < 150; ++i) {
    text += i % 7 == 6 ? u"extraordinarily-long " : i % 5 == 4 ? u"supercalifragilisticexpialidocious " : u"word ";
    text += static_cast<char16_t>(u'a' + i % 26);
  }
  memo.SetText(text + u"\r\n" + text);
  memo.resize(900, 300);
  TWordCountData unwrapped;
  std::vector<TFreq> listed;
  acnWordCount(memo, unwrapped, &listed, false);
  memo.SetWordWrap(true);
  for (const int width : {900, 333, 250, 171}) {
    SCOPED_TRACE(width);
    memo.resize(width, 300);
    memo.RefreshWrap();
    ASSERT_GT(memo.Lines().Count(), 4);
    TWordCountData d;
    std::vector<TFreq> words;
    acnWordCount(memo, d, &words, false);
    EXPECT_EQ(d.nWords, unwrapped.nWords);
    EXPECT_EQ(d.nLines, 2);
    EXPECT_EQ(words, listed);
  }
}

}  // namespace
}  // namespace wexo::app
