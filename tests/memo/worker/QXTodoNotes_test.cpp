// The to-do list's entries: which marker a row holds and the text its entry shows.
#include <gtest/gtest.h>

#include <string>

#include "memo/worker/QXTodoNotes.h"

namespace wexo {
namespace {

TEST(TodoNotes, TheMarkerAndTheEntryText) {
  struct Case {
    const char16_t* Row;
    TTodoPlace Place;
    const char16_t* Entry;  // nullptr: the row holds no marker
    TCEListItemType Kind;
  };
  const Case cases[] = {
      {u"// TODO fix it", TTodoPlace::LineComment, u"1. TODO fix it", TCEListItemType::ceTodo},
      {u"x; // TODO a NOTE b", TTodoPlace::LineComment, u"1. NOTE b", TCEListItemType::ceNote},
      {u"// ends in TODO", TTodoPlace::LineComment, nullptr, TCEListItemType::ceNone},
      {u"// TODO ", TTodoPlace::LineComment, u"1. TODO ", TCEListItemType::ceTodo},
      {u"// todo lower case", TTodoPlace::LineComment, nullptr, TCEListItemType::ceNone},
      {u"/* TODO close */ code", TTodoPlace::BlockComment, u"1. TODO close ", TCEListItemType::ceTodo},
      {u"/* TODO close --} b", TTodoPlace::BlockComment, u"1. TODO close ", TCEListItemType::ceTodo},
      {u"/* TODO runs on", TTodoPlace::BlockComment, u"1. TODO runs on", TCEListItemType::ceTodo},
      {u"a */ b /* NOTE c */", TTodoPlace::BlockComment, u"1. NOTE c ", TCEListItemType::ceNote},
      {u"call(TODO_x);", TTodoPlace::Code, u"", TCEListItemType::ceTodo},
  };
  for (const Case& c : cases) {
    const std::u16string row = c.Row;
    const auto marker = FindTodoMarker(row);
    if (c.Entry == nullptr) {
      EXPECT_FALSE(marker.has_value());
      continue;
    }
    ASSERT_TRUE(marker.has_value());
    EXPECT_EQ(marker->Kind, c.Kind);
    EXPECT_EQ(TodoEntryText(0, row, *marker, c.Place, u"*/", u"--}"), std::u16string(c.Entry));
  }
}

TEST(TodoNotes, EntriesReplaceTheListWithTheirObjects) {
  TElWideStringList list;
  // Without an old entry, a count of 2 could not tell replacing from appending.
  list.Add(u"stale entry");
  ReplaceTodoEntries(list, {{u"3. TODO a", u"// TODO a", TCEListItemType::ceTodo, 7},
                            {u"9. NOTE b", u"/* NOTE b */", TCEListItemType::ceNote, 8}});
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Get(0), u"3. TODO a");
  const auto* second = dynamic_cast<const TCEListObjectType*>(list.GetObject(1));
  // The cast gives null for an object of another type, so the test must stop here before reading
  // its fields.
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->sShort, u"9. NOTE b");
  EXPECT_EQ(second->sLong, u"/* NOTE b */");
  EXPECT_EQ(second->itemType, TCEListItemType::ceNote);
  EXPECT_EQ(second->idNr, 8);
}

}  // namespace
}  // namespace wexo
