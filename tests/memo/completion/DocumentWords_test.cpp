// Document words: the gathering as completion's rule states it (written here the plain way,
// with a sorted list that drops words differing only in case) against the one-pass gathering and
// against the index, on the corpus files and on small documents with the cases that matter.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "memo/completion/DocumentWords.h"
#include "memo/words/QXMemoWords.h"
#include "text/strings/QXUniUtils.h"
#include "text/strings/QXUnicodeStrings.h"

namespace wexo {
namespace {

/** The rule, literally: the case-insensitive search of `sub` in each row, a word from a start
 *  after a separator over non-separators and ".", at least two characters, not the word at the
 *  caret, into a sorted list that ignores case and keeps the first spelling. */
std::vector<std::u16string> ByTheRule(const std::vector<std::u16string>& rows, std::u16string_view sub,
                                      std::u16string_view separators, int cx, int cy) {
  TElWideStringList sorted;
  sorted.SetSorted(true);
  sorted.SetDuplicates(TDuplicates::dupIgnore);
  const auto sep = [&](char16_t c) { return separators.find(c) != std::u16string_view::npos; };
  for (int y = 0; y < static_cast<int>(rows.size()); ++y) {
    const std::u16string& s = rows[static_cast<std::size_t>(y)];
    const int len = static_cast<int>(s.size());
    int p = WidePosRangeText(sub, s, 1, 0);
    while (p > 0) {
      if (p == 1 || sep(s[static_cast<std::size_t>(p - 2)])) {
        int e = p + 1;
        while (e <= len && (!sep(s[static_cast<std::size_t>(e - 1)]) || s[static_cast<std::size_t>(e - 1)] == u'.')) ++e;
        const int wordLength = e - p;
        const bool atCaret = y == cy && p <= cx && e - 1 >= cx;
        if (wordLength >= 2 && static_cast<std::size_t>(wordLength) <= kMaxWordLength && !atCaret)
          sorted.Add(s.substr(static_cast<std::size_t>(p - 1), static_cast<std::size_t>(wordLength)));
        p = e > len ? 0 : WidePosRangeText(sub, s, e, 0);
      } else {
        p = WidePosRangeText(sub, s, p + 1, 0);
      }
    }
  }
  std::vector<std::u16string> words;
  for (int i = 0; i < sorted.Count(); ++i) words.push_back(sorted.Get(i));
  return words;
}

std::vector<std::u16string> Split(std::u16string_view text) {
  std::vector<std::u16string> rows;
  std::u16string row;
  for (const char16_t c : text) {
    if (c == u'\n') {
      rows.push_back(row);
      row.clear();
    } else if (c != u'\r') {
      row.push_back(c);
    }
  }
  rows.push_back(row);
  return rows;
}

std::u16string ReadUtf16(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  const std::string s = bytes.str();
  std::u16string out;
  // UTF-8 decoding without replacement subtleties: the corpus is valid UTF-8.
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    char32_t cp = 0;
    int n = 0;
    if (b < 0x80) cp = b, n = 1;
    else if ((b >> 5) == 6) cp = b & 0x1F, n = 2;
    else if ((b >> 4) == 14) cp = b & 0x0F, n = 3;
    else cp = b & 0x07, n = 4;
    for (int k = 1; k < n && i + static_cast<std::size_t>(k) < s.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0x3F);
    i += static_cast<std::size_t>(n);
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::shared_ptr<const TDocumentWordIndex> IndexOf(const std::vector<std::u16string>& rows, std::u16string_view separators) {
  TDocumentWordIndex::TBuilder builder(TWordSeparators(separators), 1'000'000);
  for (int y = 0; y < static_cast<int>(rows.size()); ++y) builder.AddRow(y, rows[static_cast<std::size_t>(y)]);
  return builder.Finish(1, static_cast<int>(rows.size()));
}

std::vector<std::u16string> ByIndex(const TDocumentWordIndex& index, const std::vector<std::u16string>& rows,
                                    std::u16string_view sub, std::u16string_view separators, int cx, int cy) {
  std::vector<std::u16string> words;
  const TCaretWord caret = FindCaretWord(rows[static_cast<std::size_t>(cy)], cy, sub, TWordSeparators(separators), cx);
  index.Query(sub, caret, words);
  return words;
}

std::vector<std::u16string> ByPass(const std::vector<std::u16string>& rows, std::u16string_view sub,
                                   std::u16string_view separators, int cx, int cy) {
  std::vector<std::u16string> words;
  const TStringRows source(rows);
  CollectWordsByPass(source, 0, static_cast<int>(rows.size()) - 1, sub, TWordSeparators(separators), cx, cy, words);
  return words;
}

const std::u16string kCodeSeparators = u"!%&()*+,-./:;<=>?[]^{|}~ \t'\"";  // "." separates
const std::u16string kHtmlSeparators = u"<>/=!&; \t'\"";                      // "." does not

TEST(DocumentWords, TheRulesCasesOnSmallDocuments) {
  struct Case {
    const char16_t* Text;
    const char16_t* Sub;
    int CaretX, CaretY;
    std::vector<std::u16string> Words;
  };
  const Case cases[] = {
      // The word being typed is left out; case variants keep the first spelling.
      {u"abc abd\nABC\nab", u"ab", 2, 2, {u"abc", u"abd"}},
      {u"ABC abd\nabc", u"ab", 0, 1, {u"ABC", u"abd"}},
      // The first spelling is the caret's own: the next one stands in.
      {u"Abc abc", u"ab", 2, 0, {u"abc"}},
      // A "." carries the word on; a word found takes the rest of its run with it.
      {u"obj.name self.self", u"n", 0, 0, {u"name"}},
      {u"self.self x", u"se", 11, 0, {u"self.self"}},
      {u"os.path path", u"pa", 0, 0, {u"path"}},
      // One character is no word; the search goes on after a word.
      {u"a ab aab", u"a", 0, 0, {u"aab", u"ab"}},
      {u"", u"a", 0, 0, {}},
  };
  for (const Case& c : cases) {
    const std::vector<std::u16string> rows = Split(c.Text);
    const auto index = IndexOf(rows, kCodeSeparators);
    EXPECT_EQ(ByTheRule(rows, c.Sub, kCodeSeparators, c.CaretX, c.CaretY), c.Words);
    EXPECT_EQ(ByPass(rows, c.Sub, kCodeSeparators, c.CaretX, c.CaretY), c.Words);
    EXPECT_EQ(ByIndex(*index, rows, c.Sub, kCodeSeparators, c.CaretX, c.CaretY), c.Words);
  }
}

TEST(DocumentWords, PassAndIndexEqualTheRuleOnTheCorpus) {
  const std::filesystem::path corpus("/work/shared/corpus");
  if (!std::filesystem::exists(corpus)) GTEST_SKIP() << "no corpus on this machine";
  const char* files[] = {"argparse.py", "doctools.js", "basic.css", "stl_vector.h", "users-and-groups.html", "zlib.h"};
  const char16_t* subs[] = {u"a", u"s", u"th", u"De", u"_", u"re", u"in", u"co", u"self.", u"x", u"\u00E9"};
  for (const char* name : files) {
    const std::vector<std::u16string> rows = Split(ReadUtf16(corpus / name));
    for (const std::u16string* separators : {&kCodeSeparators, &kHtmlSeparators}) {
      const auto index = IndexOf(rows, *separators);
      for (const char16_t* sub : subs) {
        // The caret at the end of the middle row, and at the start of the document.
        const int cy = static_cast<int>(rows.size()) / 2;
        const int cx = static_cast<int>(rows[static_cast<std::size_t>(cy)].size());
        for (const auto& [x, y] : {std::pair{cx, cy}, std::pair{0, 0}}) {
          const std::vector<std::u16string> expected = ByTheRule(rows, sub, *separators, x, y);
          EXPECT_EQ(ByPass(rows, sub, *separators, x, y), expected) << name;
          if (index->Answers(sub)) {
            EXPECT_EQ(ByIndex(*index, rows, sub, *separators, x, y), expected) << name;
          }
        }
      }
    }
  }
}

TEST(DocumentWords, LongRowsAreReadAroundTheCaretOnly) {
  // One row of 60,000 words: the caret word is found from the stretch around it, and the words
  // near the caret are those of the whole row's gathering that stand near it.
  std::u16string row;
  for (int i = 0; i < 60000; ++i) row += u"w" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) + u"x" + std::u16string(1, static_cast<char16_t>(u'a' + (i / 26) % 26)) + u" ";
  const std::vector<std::u16string> rows{u"wax first", row, u"last wbx"};
  const int cx = static_cast<int>(row.size()) / 2 + 2;
  const TWordSeparators separators(kCodeSeparators);
  const TCaretWord windowed = FindCaretWord(row, 1, u"w", separators, cx);
  TCaretWord whole;
  {
    // The whole row's scan, done the plain way.
    int start = cx;
    while (start > 0 && row[static_cast<std::size_t>(start - 1)] != u' ') --start;
    whole.Row = 1;
    whole.Start = start + 1;
  }
  EXPECT_EQ(windowed.Row, whole.Row);
  EXPECT_EQ(windowed.Start, whole.Start);
  std::vector<std::u16string> near;
  CollectWordsNear(TStringRows(rows), u"w", separators, cx, 1, 1u << 14, near);
  const std::vector<std::u16string> all = ByPass(rows, u"w", kCodeSeparators, cx, 1);
  EXPECT_FALSE(near.empty());
  for (const std::u16string& w : near) EXPECT_NE(std::find(all.begin(), all.end(), w), all.end());
  EXPECT_NE(std::find(near.begin(), near.end(), u"wbx"), near.end());  // the short rows around come along
}

TEST(DocumentWords, TheIndexAnswersOnlyWordCharacters) {
  const auto index = IndexOf({u"a b"}, kCodeSeparators);
  EXPECT_TRUE(index->Answers(u"ab"));
  EXPECT_TRUE(index->Answers(u"a.b"));
  EXPECT_FALSE(index->Answers(u"a b"));
  EXPECT_FALSE(index->Answers(u""));
  // A word the index cannot hold makes it incomplete, not wrong.
  TDocumentWordIndex::TBuilder small(TWordSeparators(kCodeSeparators), 2);
  small.AddRow(0, u"one two three");
  const auto truncated = small.Finish(1, 1);
  EXPECT_FALSE(truncated->Complete());
  EXPECT_EQ(truncated->WordCount(), 2u);
}

}  // namespace
}  // namespace wexo
