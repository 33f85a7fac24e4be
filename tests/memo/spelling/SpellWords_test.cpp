// The spelling check's word cuts: the row check's separators (typographic quotes split, the ASCII
// apostrophe does not, digits split, quoted words and HTML entities are skipped) and the word at
// a column with its own separators.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memo/spelling/SpellWords.h"

namespace wexo {
namespace {

// Cuts a whole row and returns the words as text, so that the tables below can be read without
// counting columns.
std::vector<std::u16string> Words(std::u16string_view row, bool html = false, std::u16string_view user = {}) {
  std::vector<TSpellWord> spans;
  SplitSpellWords(row, 0, static_cast<int>(row.size()), TSpellSeparators::ForRows(user), html, spans);
  std::vector<std::u16string> out;
  for (const TSpellWord& w : spans) out.emplace_back(row.substr(static_cast<std::size_t>(w.Start), static_cast<std::size_t>(w.Length)));
  return out;
}

// Each case names one rule of the separators. Single quotes round a word drop it altogether, while
// an apostrophe between letters keeps it whole.
TEST(SpellWords, RowCheckCutsAtItsSeparators) {
  const struct {
    const char* what;
    std::u16string row;
    std::vector<std::u16string> words;
    bool html = false;
  } cases[] = {
      {"plain words", u"the quick  brown\tfox", {u"the", u"quick", u"brown", u"fox"}},
      {"ASCII apostrophe inside a word", u"don't stop", {u"don't", u"stop"}},
      {"typographic apostrophe splits", u"don\u2019t", {u"don", u"t"}},
      {"word in single quotes is skipped", u"say 'hello' now", {u"say", u"now"}},
      {"leading apostrophe is skipped", u"'tis", {}},
      {"digits split", u"abc1def 42", {u"abc", u"def"}},
      {"punctuation and brackets", u"(alpha),beta;[gamma]{delta}<x>", {u"alpha", u"beta", u"gamma", u"delta", u"x"}},
      {"typographic double quotes", u"\u201Cquoted\u201D", {u"quoted"}},
      {"underscore, hyphen and at sign split", u"snake_case well-known a@b", {u"snake", u"case", u"well", u"known", u"a", u"b"}},
      {"control characters are trimmed", u"\x01word\x02", {u"word"}},
      {"non-breaking space stays inside", u"a\u00A0b", {u"a\u00A0b"}},
      {"entity skipped in HTML", u"&nbsp;text&amp;", {u"text"}, true},
      {"entity kept outside HTML", u"&nbsp;", {u"nbsp"}},
      {"non-Latin letters", u"\u043A\u043E\u0442 \u03C9\u03BC\u03B5\u03B3\u03B1", {u"\u043A\u043E\u0442", u"\u03C9\u03BC\u03B5\u03B3\u03B1"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Words(c.row, c.html), c.words) << c.what;
  // The "o" given by the user cuts in addition to the built-in separators: "one" becomes "ne" and
  // "two" becomes "tw", while the bar and the slash split anyway.
  EXPECT_EQ(Words(u"one|two/three", false, u"o"), (std::vector<std::u16string>{u"ne", u"tw", u"three"})) << "user delimiters";
}

// The stretch is what a lexer token would allow; nothing before or after it may be returned.
TEST(SpellWords, RowCheckStaysInsideItsStretch) {
  const std::u16string row = u"int x = 1; // a commment here";
  std::vector<TSpellWord> spans;
  // Columns are 0-based at this level. Start 14 and length 8 cover columns 14 to 21; the long word
  // begins at 16 and would reach 23, so six of its letters are left.
  SplitSpellWords(row, 14, 8, TSpellSeparators::ForRows({}), false, spans);
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_EQ(spans[0], (TSpellWord{14, 1}));
  EXPECT_EQ(spans[1], (TSpellWord{16, 6})) << "a word cut at the stretch's end";
  spans.clear();
  // A start beyond the row's 29 characters gives no words and reads nothing.
  SplitSpellWords(row, 100, 5, TSpellSeparators::ForRows({}), false, spans);
  EXPECT_TRUE(spans.empty());
}

// The word under the caret follows its own separators, so the same text may be cut differently
// than by the row check: there the typographic apostrophe splits a word.
TEST(SpellWords, WordAtColumnUsesTheCaretSeparators) {
  const TSpellSeparators separators = TSpellSeparators::ForWordAt({});
  const auto at = [&](std::u16string_view row, int column, bool html = false) {
    const TSpellWord w = SpellWordAt(row, column, separators, html);
    // No word comes back as an empty span. Its start still has to lie within the row, because
    // substr throws for a position past the end.
    return std::u16string(row.substr(static_cast<std::size_t>(w.Start), static_cast<std::size_t>(w.Length)));
  };
  EXPECT_EQ(at(u"a wrod here", 3), u"wrod");
  EXPECT_EQ(at(u"a wrod here", 2), u"wrod") << "on its first letter";
  EXPECT_EQ(at(u"a wrod here", 6), u"") << "on a separator";
  EXPECT_EQ(at(u"a wrod", 6), u"") << "past the row's end";
  EXPECT_EQ(at(u"don\u2019t", 1), u"don\u2019t") << "typographic quotes are no separators here";
  EXPECT_EQ(at(u"it's", 0), u"it's");
  // Column 4 is the "b" of "nbsp". The text is the same as in the next check; only the HTML flag
  // decides whether the entity counts as a word.
  EXPECT_EQ(at(u"x &nbsp; y", 4, true), u"") << "an entity in HTML";
  EXPECT_EQ(at(u"x &nbsp; y", 4, false), u"nbsp");
}

}  // namespace
}  // namespace wexo
