// The option search index without widgets: order and duplicates, what a search text finds, and
// where the match of a hit lies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/options/OptionSearchIndex.h"

using namespace wexo::app;

namespace {

std::vector<std::u16string> searchIndexTexts(const TOptionSearchIndex& index) {
  std::vector<std::u16string> texts;
  for (std::size_t i = 0; i < index.Count(); ++i) texts.push_back(index.Entry(i).Text);
  return texts;
}

std::vector<std::u16string> searchHitTexts(const TOptionSearchIndex& index, std::u16string_view query) {
  std::vector<std::u16string> texts;
  for (const TOptionSearchEntry* hit : index.Find(query)) texts.push_back(hit->Text);
  return texts;
}

TFindInfo searchInfoOf(int page, int control) {
  TFindInfo info;
  info.PageIndex = page;
  info.ControlIndex = control;
  return info;
}

// A small index shaped like the dialog's: two pages, one caption twice on a page, one empty.
TOptionSearchIndex sampleSearchIndex() {
  TOptionSearchIndex index;
  index.Add(u"Editor 1", u"Ignore symbols", searchInfoOf(0, 3));
  index.Add(u"Editor 1", u"Editing", searchInfoOf(0, -1));
  index.Add(u"Editor 1", u"Ignore symbols", searchInfoOf(0, 7));
  index.Add(u"Font and tabs", u"Tab insert spaces", searchInfoOf(4, 2));
  index.Add(u"Font and tabs", u"Smart tab", searchInfoOf(4, 4));
  index.Add(u"Printing", u"Print line numbers", searchInfoOf(7, 1));
  index.Add(u"Printing", u"", searchInfoOf(7, 5));
  index.Add(u"Printing", u"", searchInfoOf(7, 6));
  index.Add(u"General", u"Über die Größe", searchInfoOf(6, 1));
  return index;
}

}  // namespace

TEST(OptionSearchIndexTest, KeepsCaseInsensitiveOrderAndTheFirstOfEqualStrings) {
  TOptionSearchIndex index = sampleSearchIndex();
  EXPECT_EQ(searchIndexTexts(index),
            (std::vector<std::u16string>{u"Editor 1 → Editing", u"Editor 1 → Ignore symbols",
                                         u"Font and tabs → Smart tab", u"Font and tabs → Tab insert spaces",
                                         u"General → Über die Größe", u"Printing → ",
                                         u"Printing → Print line numbers"}));
  // The first of the two "Ignore symbols" boxes stays; another letter case is the same string.
  EXPECT_EQ(index.Find(u"ignore").at(0)->Info.ControlIndex, 3);
  EXPECT_FALSE(index.Add(u"EDITOR 1", u"ignore SYMBOLS", searchInfoOf(0, 9)));
  // Captionless controls keep one entry per page: the bare prefix.
  EXPECT_EQ(index.Find(u"Printing → ").at(0)->Info.ControlIndex, 5);
  index.Clear();
  EXPECT_TRUE(index.Empty());
}

TEST(OptionSearchIndexTest, FindsEveryEntryHoldingTheTextWithoutRegardToCase) {
  const TOptionSearchIndex index = sampleSearchIndex();
  struct Case {
    std::u16string_view query;
    std::vector<std::u16string> hits;
  };
  const std::vector<Case> cases = {
      // A caption word, and the page name that carries it as well.
      {u"TAB", {u"Font and tabs → Smart tab", u"Font and tabs → Tab insert spaces"}},
      // A page's name lists every option of that page.
      {u"printing", {u"Printing → ", u"Printing → Print line numbers"}},
      {u"print", {u"Printing → ", u"Printing → Print line numbers"}},
      // Across the arrow.
      {u"1 → ed", {u"Editor 1 → Editing"}},
      // Letters beyond ASCII fold too.
      {u"über die grö", {u"General → Über die Größe"}},
      {u"ÜBER DIE GRÖ", {u"General → Über die Größe"}},
      {u"nothing like it", {}},
      {u"", {}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(searchHitTexts(index, cases[i].query), cases[i].hits) << "case " << i;
}

TEST(OptionSearchIndexTest, MarksTheFirstOccurrenceOfTheSearchText) {
  struct Case {
    std::u16string_view text;
    std::u16string_view query;
    std::size_t start;
    std::size_t length;
  };
  const std::vector<Case> cases = {
      {u"Font and tabs → Tab insert spaces", u"tab", 9, 3},   // the page's "tabs", not the caption's
      {u"Font and tabs → Tab insert spaces", u"INSERT", 20, 6},
      {u"Printing → Print line numbers", u"x", 0, 0},
      {u"Printing → Print line numbers", u"", 0, 0},
  };
  for (const Case& c : cases) {
    const TOptionMatchSpan span = TOptionSearchIndex::MatchOf(c.text, c.query);
    EXPECT_EQ(span.Start, c.start);
    EXPECT_EQ(span.Length, c.length);
  }
}
