// The tokenizer's keyword table against the groups' own lists: for every group and word, the
// table says what the list's look-up says, in both case modes, for words of other scripts and
// look-alike letters too, and it tells when a list or a group changed.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "memo/painter/QXMemoTokenizerKeywords.h"
#include "syntax/QXKeyWord.h"

namespace wexo {
namespace {

using TGroups = TTokenizerKeywords::TGroups;

std::unique_ptr<TKeyWord> KeywordGroupOf(std::initializer_list<std::u16string_view> words) {
  auto group = std::make_unique<TKeyWord>();
  for (const std::u16string_view w : words) group->KeyWords->Add(w);
  return group;
}

std::unique_ptr<TKeyWord> KeywordPatternGroup() {
  auto group = std::make_unique<TKeyWord>();
  group->RegEx = true;
  group->sRegEx = u"[0-9]+";
  return group;
}

/** Whether the table and every list agree on Word, the lists set to the case mode. */
void ExpectTableAnswersAsLists(const TGroups& groups, const TTokenizerKeywords& table, std::u16string_view word) {
  const std::uint64_t in = table.GroupsOf(word);
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const TKeyWord& group = *groups[g];
    if (group.RegEx || !group.KeyWords) {
      EXPECT_EQ((in >> g) & 1u, 0u);
      continue;
    }
    const bool listed = group.KeyWords->PIndexOf(word.data(), word.size()) >= 0;
    EXPECT_EQ(table.Holds(in, g, *group.KeyWords, word), listed)
        << "group " << g << ", word of " << word.size() << " units, first " << static_cast<int>(word[0]);
  }
}

void SetListsCase(const TGroups& groups, bool bCase) {
  for (const auto& group : groups)
    if (group->KeyWords) group->KeyWords->SetCaseSensitive(bCase);
}

TEST(TokenizerKeywords, AnswersAsTheListsInBothCaseModes) {
  TGroups groups;
  groups.push_back(KeywordGroupOf({u"int", u"Return", u"stra\u00DFe", u"\u00E4rger", u"\u212Aelvin", u"\u017Ftop",
                              u"\u0130f", u"caf\u00C9", u"x"}));
  groups.push_back(KeywordPatternGroup());
  groups.push_back(KeywordGroupOf({u"int", u"long", u"LONG", u"\u6587\u5B57"}));
  groups.push_back(KeywordGroupOf({}));
  groups.push_back(std::make_unique<TKeyWord>());
  groups.back()->KeyWords.reset();
  groups.push_back(KeywordGroupOf({u"SELECT", u"from"}));
  struct TCase {
    std::u16string_view Word;
    bool InFirstWithCase, InFirstWithoutCase;
  };
  const TCase cases[] = {
      {u"int", true, true},
      {u"INT", false, true},
      {u"Return", true, true},
      {u"return", false, true},
      {u"stra\u00DFe", true, true},
      {u"STRA\u00DFE", false, true},
      // A letter past ASCII in the other case: the list's own look-up takes it where the
      // changed unit leaves the hash's bucket as it was (early in a word of five).
      {u"\u00C4rger", false, true},
      {u"\u00E4rgeR", false, true},
      // The Kelvin sign's lower case is "k", the long s's upper case "S": a word in those
      // cases is the listed one where the hash's bucket stays.
      {u"kelvin", false, true},
      {u"\u212Aelvin", true, true},
      {u"stop", false, false},
      {u"Stop", false, true},
      {u"if", false, false},
      {u"caf\u00E9", false, false},
      {u"CAF\u00C9", false, true},
      {u"x", true, true},
      {u"X", false, true},
      {u"in", false, false},
      {u"intt", false, false},
      {u"\u6587\u5B57", false, false},
  };
  for (const bool bCase : {true, false}) {
    SCOPED_TRACE(bCase ? "with case" : "without case");
    SetListsCase(groups, bCase);
    TTokenizerKeywords table;
    table.Build(groups, bCase);
    ASSERT_TRUE(table.Usable());
    EXPECT_TRUE(table.Describes(groups, bCase));
    EXPECT_FALSE(table.Describes(groups, !bCase));
    for (const TCase& c : cases) {
      ExpectTableAnswersAsLists(groups, table, c.Word);
      const std::uint64_t in = table.GroupsOf(c.Word);
      EXPECT_EQ(table.Holds(in, 0, *groups[0]->KeyWords, c.Word), bCase ? c.InFirstWithCase : c.InFirstWithoutCase)
          << "case " << (&c - cases);
    }
    // A word in two lists answers for both; a pattern group is never listed.
    EXPECT_EQ(table.GroupsOf(u"int") & 0b111u, 0b101u);
    EXPECT_EQ(table.Others() & 0b10u, 0b10u);
  }
}

TEST(TokenizerKeywords, RandomWordsOfLookAlikeLettersAnswerAsTheLists) {
  // Letters whose other case lies in or past ASCII, and lengths whose hashes keep or move the
  // bucket when a letter changes case.
  const std::u16string letters = u"aAbBsS\u017F\u00E4\u00C4\u00DFkK\u212AiI\u0130\u0131_1\u6587";
  std::mt19937 random(20261218);
  const auto word = [&] {
    std::u16string w;
    const int n = 1 + static_cast<int>(random() % 7);
    for (int i = 0; i < n; ++i) w.push_back(letters[random() % letters.size()]);
    return w;
  };
  for (int round = 0; round < 6; ++round) {
    TGroups groups;
    for (int g = 0; g < 3; ++g) {
      groups.push_back(KeywordGroupOf({}));
      for (int i = 0; i < 40; ++i) groups.back()->KeyWords->Add(word());
    }
    const bool bCase = round % 2 == 0;
    SCOPED_TRACE(round);
    SetListsCase(groups, bCase);
    TTokenizerKeywords table;
    table.Build(groups, bCase);
    for (int q = 0; q < 3000; ++q) ExpectTableAnswersAsLists(groups, table, word());
    // Every listed word, and each in another case unit by unit.
    for (const auto& group : groups)
      for (int i = 0; i < group->KeyWords->Count(); ++i) {
        const std::u16string listed = group->KeyWords->Get(i);
        ExpectTableAnswersAsLists(groups, table, listed);
        for (std::size_t k = 0; k < listed.size(); ++k) {
          std::u16string other = listed;
          other[k] = other[k] == u'a' ? u'A' : other[k] == u'A' ? u'a' : other[k] == u'\u00E4' ? u'\u00C4' : u'\u00E4';
          ExpectTableAnswersAsLists(groups, table, other);
        }
      }
  }
}

TEST(TokenizerKeywords, TellsWhenTheGroupsOrTheirListsChanged) {
  TGroups groups;
  groups.push_back(KeywordGroupOf({u"alpha", u"beta"}));
  groups.push_back(KeywordGroupOf({u"gamma"}));
  TTokenizerKeywords table;
  EXPECT_FALSE(table.Describes(groups, true));
  table.Build(groups, true);
  EXPECT_TRUE(table.Describes(groups, true));

  groups[1]->KeyWords->Add(u"delta");
  EXPECT_FALSE(table.Describes(groups, true));
  table.Build(groups, true);
  EXPECT_EQ(table.GroupsOf(u"delta"), 0b10u);

  groups[0]->KeyWords->Delete(0);
  EXPECT_FALSE(table.Describes(groups, true));
  table.Build(groups, true);
  EXPECT_EQ(table.GroupsOf(u"alpha"), 0u);

  // A list made anew in the same place, a group turned into a pattern, a group added.
  groups[1]->KeyWords = std::make_unique<TKeywordList>();
  EXPECT_FALSE(table.Describes(groups, true));
  table.Build(groups, true);
  EXPECT_EQ(table.GroupsOf(u"gamma"), 0u);
  groups[1]->RegEx = true;
  EXPECT_FALSE(table.Describes(groups, true));
  table.Build(groups, true);
  groups.push_back(KeywordGroupOf({u"gamma"}));
  EXPECT_FALSE(table.Describes(groups, true));
  table.Build(groups, true);
  EXPECT_EQ(table.GroupsOf(u"gamma"), 0b100u);
  EXPECT_TRUE(table.Describes(groups, true));
}

TEST(TokenizerKeywords, MoreGroupsThanBitsLeaveTheListsToAnswer) {
  TGroups groups;
  for (int g = 0; g < 65; ++g) groups.push_back(KeywordGroupOf({u"w"}));
  TTokenizerKeywords table;
  table.Build(groups, true);
  EXPECT_FALSE(table.Usable());
  EXPECT_TRUE(table.Describes(groups, true));
  groups.pop_back();
  table.Build(groups, true);
  EXPECT_TRUE(table.Usable());
  EXPECT_EQ(table.GroupsOf(u"w"), ~std::uint64_t{0});
}

}  // namespace
}  // namespace wexo
