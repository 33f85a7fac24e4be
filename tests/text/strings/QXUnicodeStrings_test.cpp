// The UTF-16 string lists: text forms, comma text, name=value pairs, sorted mode and duplicates,
// change events, errors, object ownership, sorting and byte streams.
#include "text/strings/QXUnicodeStrings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "platform/Codec.h"
#include "platform/File.h"
#include "platform/SafeSave.h"
#include "text/strings/Streams.h"

using namespace wexo;

namespace {

using Items = std::vector<std::u16string>;

// Reads the list through Count and Get alone, so it works for TElWideStringList and for the test
// lists derived from the base.
Items itemsOf(const TElWideStrings& list) {
  Items result;
  for (int i = 0; i < list.Count(); ++i) result.push_back(list.Get(i));
  return result;
}

// Goes through Add, so the list's mode applies: an unsorted list keeps the given order, while a
// sorted one places each item and applies its duplicate rule.
void fill(TElWideStrings& list, const Items& items) {
  for (const std::u16string& item : items) list.Add(item);
}

// Builds the string unit by unit, so zero bytes and values above 0x7F are kept. A plain literal
// passed as a C string would end at the first zero, which UTF-16 test data is full of.
std::string bytesOf(std::initializer_list<int> values) {
  std::string bytes;
  for (int value : values) bytes.push_back(static_cast<char>(value));
  return bytes;
}

// Counts how many objects were made and freed; AddressSanitizer catches any double free.
struct Tally {
  int created = 0;
  int freed = 0;
  // Zero means that every object made so far is gone. A Tally must outlive the lists whose objects
  // refer to it, which is why the tests declare it outside the block that holds the list.
  [[nodiscard]] int alive() const { return created - freed; }
};

// An object that reports its birth and death to a Tally and carries an id, so a test can tell
// which object sits at an index and whether it was freed, kept or cloned.
class Counted : public TObject {
public:
  Counted(Tally& tally, int id, bool cloneable = false) : FTally(tally), FId(id), FCloneable(cloneable) {
    ++FTally.created;
  }
  ~Counted() override { ++FTally.freed; }
  [[nodiscard]] std::unique_ptr<TObject> Clone() const override {
    // Null stands for an object that cannot be copied; the copying tests expect the new item to
    // have no object then.
    if (!FCloneable) return nullptr;
    // The clone has the same id but counts as a new object in the tally, so tests tell it from the
    // original by its address.
    return std::make_unique<Counted>(FTally, FId, true);
  }
  [[nodiscard]] int id() const { return FId; }

private:
  Tally& FTally;
  int FId;
  bool FCloneable;
};

// The cast gives null both for a null pointer and for an object of another type, so -1 in an id
// list means that no Counted is there.
int idOf(const TObject* object) {
  const auto* counted = dynamic_cast<const Counted*>(object);
  return counted != nullptr ? counted->id() : -1;
}

std::vector<int> idsOf(const TElWideStrings& list) {
  std::vector<int> ids;
  for (int i = 0; i < list.Count(); ++i) ids.push_back(idOf(list.GetObject(i)));
  return ids;
}

// Records the list's events in order.
struct EventLog {
  // The handlers hold the address of this log and of the list, so the log must stay where it is
  // and outlive the last event. Attach it after the list is filled if the setup should not show.
  // "<" stands for a change about to happen and ">" for one that is done, so "<>" is one complete
  // pair.
  explicit EventLog(TElWideStringList& list) {
    list.SetOnChanging([this, &list](TObject* sender) {
      EXPECT_EQ(sender, &list);
      events += "<";
    });
    list.SetOnChange([this, &list](TObject* sender) {
      EXPECT_EQ(sender, &list);
      events += ">";
    });
  }
  std::string events;
};

template <typename Call>
std::string errorOf(Call&& call) {
  // Only EStringListError is turned into text. Any other exception leaves the function and fails
  // the test, and a call that does not throw gives a marker that matches no expected message.
  try {
    call();
  } catch (const EStringListError& error) {
    return error.what();
  }
  return "(no error)";
}

// A list built only on the base's primitives, so the base's own operations can be tested.
class VectorStrings : public TElWideStrings {
public:
  // With canExtract false the list falls back on the base's ExtractObject, which lets a test reach
  // the base's way of handling lists that cannot give up their objects.
  explicit VectorStrings(bool canExtract = true) : FCanExtract(canExtract) {}

  // A negative index raises EStringListError in checked(); one past the end raises
  // std::out_of_range from at().
  [[nodiscard]] std::u16string Get(int Index) const override { return FItems.at(checked(Index)).first; }
  [[nodiscard]] std::ptrdiff_t GetCount() const override { return static_cast<std::ptrdiff_t>(FItems.size()); }
  [[nodiscard]] TObject* GetObject(int Index) const override { return FItems.at(checked(Index)).second.get(); }
  [[nodiscard]] std::unique_ptr<TObject> ExtractObject(int Index) override {
    if (!FCanExtract) return TElWideStrings::ExtractObject(Index);
    // Moving out leaves the slot null while the text stays, so a later Delete or Clear cannot free
    // the object a second time.
    return std::move(FItems.at(checked(Index)).second);
  }
  void PutObject(int Index, TObject* AObject) override {
    // Ownership is taken before the index is checked, so a bad index that throws still frees the
    // object.
    std::unique_ptr<TObject> object(AObject);
    auto& slot = FItems.at(checked(Index)).second;
    // Putting back the object the slot already owns must not free it. The local owner lets go of
    // it, since otherwise both it and the slot would delete the same object.
    if (slot.get() == AObject) {
      static_cast<void>(object.release());
      return;
    }
    // Assigning frees the object that was in the slot before; a null AObject therefore just
    // empties the slot.
    slot = std::move(object);
  }
  void Clear() override { FItems.clear(); }
  void Delete(int Index) override { FItems.erase(FItems.begin() + checked(Index)); }
  void Insert(int Index, std::u16string_view S) override {
    // A new item starts without an object; one is attached afterwards through PutObject.
    FItems.insert(FItems.begin() + Index, {std::u16string(S), nullptr});
  }

private:
  static std::size_t checked(int Index) {
    // Without this test the cast would turn -1 into a huge unsigned index.
    if (Index < 0) throw EStringListError("bad index");
    return static_cast<std::size_t>(Index);
  }
  bool FCanExtract;
  std::vector<std::pair<std::u16string, std::unique_ptr<TObject>>> FItems;
};

// A list that keeps no objects at all.
class TextOnlyStrings : public VectorStrings {
public:
  // Skips the storing version of VectorStrings and goes straight to the base, so the slots stay
  // null whatever is handed in.
  void PutObject(int Index, TObject* AObject) override { TElWideStrings::PutObject(Index, AObject); }
};

}  // namespace

// --- Whole text ----------------------------------------------------------------------------

TEST(WideStringListText, ItemsGiveTextWithALineBreakAfterEach) {
  // Each item is followed by CR LF, the last one included. That keeps an empty list, which gives
  // empty text, apart from a list with one empty item, which gives a single break.
  struct Case {
    Items items;
    std::u16string text;
  };
  const Case cases[] = {
      {{}, u""},
      {{u""}, u"\r\n"},
      {{u"a", u""}, u"a\r\n\r\n"},
      {{u"one", u"two", u"three"}, u"one\r\ntwo\r\nthree\r\n"},
  };
  for (const Case& c : cases) {
    TElWideStringList list;
    fill(list, c.items);
    EXPECT_EQ(list.GetTextStr(), c.text);
    EXPECT_EQ(list.GetText(), c.text);
  }
}

TEST(WideStringListText, TextSplitsAtEveryKindOfLineBreak) {
  struct Case {
    std::u16string text;
    Items items;
  };
  // CR LF counts as one break, but LF CR as two, so "a\n\rb" has an empty item in the middle. A
  // break at the very end adds no empty item, and text after an embedded zero is dropped: the
  // eight units of "a\r\nb\0c\r\n" give only "a" and "b".
  const Case cases[] = {
      {u"", {}},
      {u"\r\n", {u""}},
      {u"a\r\n", {u"a"}},
      {u"a\n\rb", {u"a", u"", u"b"}},
      {u"a\rb\nc\r\nd", {u"a", u"b", u"c", u"d"}},
      {u"a\r\n\r\nb", {u"a", u"", u"b"}},
      {u"a\r\rb", {u"a", u"", u"b"}},
      {std::u16string(u"a\r\nb\0c\r\n", 8), {u"a", u"b"}},
      {u"no break", {u"no break"}},
  };
  for (const Case& c : cases) {
    TElWideStringList list;
    // The old item shows that setting the text replaces the content instead of adding to it; with
    // empty text the list must end up empty.
    list.Add(u"old");
    list.SetTextStr(c.text);
    EXPECT_EQ(itemsOf(list), c.items) << "text of " << c.text.size() << " units";
  }
}

TEST(WideStringListText, SetTextReadsUpToTheTerminator) {
  TElWideStringList list;
  list.SetText(u"x\r\ny");
  EXPECT_EQ(itemsOf(list), (Items{u"x", u"y"}));
  // A null pointer is accepted here and acts like empty text, so the two items from the call
  // before are gone.
  list.SetText(nullptr);
  EXPECT_EQ(list.Count(), 0);
}

// --- Comma text ----------------------------------------------------------------------------

TEST(WideStringListCommaText, ReadJoinsItemsUnquoted) {
  struct Case {
    Items items;
    std::u16string commaText;
  };
  // Items are joined as they are, so "b c" and "x,y" get no quotes and cannot be told from
  // separate items when read back. The one exception is a single empty item, written as two quote
  // characters to differ from the empty list. Two empty items need no such mark, because the comma
  // between them already shows.
  const Case cases[] = {
      {{}, u""},
      {{u""}, u"\"\""},
      {{u"a"}, u"a"},
      {{u"a", u"b c"}, u"a,b c"},
      {{u"", u""}, u","},
      {{u"x,y", u"\"q\""}, u"x,y,\"q\""},
  };
  for (const Case& c : cases) {
    TElWideStringList list;
    fill(list, c.items);
    EXPECT_EQ(list.GetCommaText(), c.commaText);
  }
}

TEST(WideStringListCommaText, WriteSplitsAtCommasAndBlanks) {
  struct Case {
    std::u16string commaText;
    Items items;
  };
  // Blanks and line breaks split like commas, but a run of them around a comma counts as one
  // separator: "a, b" gives two items and "a,,b" three. A leading comma yields an empty first
  // item, a trailing one adds nothing. Quotes are ordinary characters, so two quotes come back as
  // an item of two quotes and not as an empty one.
  const Case cases[] = {
      {u"", {}},
      {u"a,b c", {u"a", u"b", u"c"}},
      {u"a, b", {u"a", u"b"}},
      {u"a b", {u"a", u"b"}},
      {u"a,,b", {u"a", u"", u"b"}},
      {u"a,", {u"a"}},
      {u"  \t a ,\r\n b  ", {u"a", u"b"}},
      {u",a", {u"", u"a"}},
      {u"\"\"", {u"\"\""}},
      {std::u16string(u"a,b\0c", 5), {u"a", u"b"}},
  };
  for (const Case& c : cases) {
    TElWideStringList list;
    list.Add(u"old");
    list.SetCommaText(c.commaText);
    EXPECT_EQ(itemsOf(list), c.items) << "comma text of " << c.commaText.size() << " units";
  }
}

// --- Name=value pairs ----------------------------------------------------------------------

TEST(WideStringListNameValue, NamesValuesAndValueFromIndex) {
  TElWideStringList list;
  // The first "=" divides name from value, so "Size=10=ten" has the value "10=ten". "plain" has no
  // "=": its name reads as empty while its value is the whole item.
  fill(list, {u"Font=Mono", u"plain", u"Size=10=ten", u"=empty name", u"font=lower"});
  EXPECT_EQ(list.GetName(0), u"Font");
  EXPECT_EQ(list.GetName(1), u"");
  EXPECT_EQ(list.GetName(2), u"Size");
  EXPECT_EQ(list.GetValueFromIndex(0), u"Mono");
  EXPECT_EQ(list.GetValueFromIndex(1), u"plain");
  EXPECT_EQ(list.GetValueFromIndex(2), u"10=ten");
  EXPECT_EQ(list.GetValue(u"Size"), u"10=ten");
  EXPECT_EQ(list.GetValue(u"Missing"), u"");
  // Names compare exactly: case counts, and an item without "=" has no name.
  EXPECT_EQ(list.IndexOfName(u"font"), 4);
  EXPECT_EQ(list.IndexOfName(u"Font"), 0);
  EXPECT_EQ(list.IndexOfName(u"plain"), -1);
  // Index 3 is "=empty name", whose name is really empty. "plain" at index 1 is passed over
  // although GetName gives an empty string for it too.
  EXPECT_EQ(list.IndexOfName(u""), 3);
}

TEST(WideStringListNameValue, SetValueReplacesAppendsAndDeletes) {
  // An existing name is rewritten in place, an unknown one is appended, and an empty value deletes
  // the item. An empty value for an unknown name must therefore change nothing, and in particular
  // must not append "missing=".
  TElWideStringList list;
  fill(list, {u"a=1", u"b=2"});
  list.SetValue(u"b", u"22");
  list.SetValue(u"c", u"3");
  EXPECT_EQ(itemsOf(list), (Items{u"a=1", u"b=22", u"c=3"}));
  list.SetValue(u"a", u"");
  EXPECT_EQ(itemsOf(list), (Items{u"b=22", u"c=3"}));
  list.SetValue(u"missing", u"");
  EXPECT_EQ(itemsOf(list), (Items{u"b=22", u"c=3"}));
}

TEST(WideStringListNameValue, SetValueOnASortedListRaisesAndLeavesNoStrayItem) {
  TElWideStringList list;
  fill(list, {u"b=2", u"a=1"});
  list.SetSorted(true);
  EXPECT_EQ(errorOf([&] { list.SetValue(u"a", u"9"); }), "Operation not allowed on sorted list");
  // "c" does not exist yet, so this call would have to append. The check of the items below shows
  // that the refusal leaves no half-written entry behind.
  EXPECT_EQ(errorOf([&] { list.SetValue(u"c", u"3"); }), "Operation not allowed on sorted list");
  EXPECT_EQ(itemsOf(list), (Items{u"a=1", u"b=2"}));
  list.SetValue(u"a", u"");  // deleting needs no write
  EXPECT_EQ(itemsOf(list), (Items{u"b=2"}));
}

// --- Sorted mode and duplicates ------------------------------------------------------------

TEST(WideStringListSorted, DupIgnoreReturnsTheExistingItemSilently) {
  TElWideStringList list;
  list.SetSorted(true);
  list.Add(u"ABC");
  // The log starts only after "ABC" is in, so it covers the ignored add alone. That add returns
  // index 0, keeps the spelling already stored and raises no event.
  EventLog log(list);
  EXPECT_EQ(list.Add(u"abc"), 0);
  EXPECT_EQ(itemsOf(list), (Items{u"ABC"}));
  EXPECT_EQ(log.events, "");
}

TEST(WideStringListSorted, DupAcceptInsertsBeforeTheFirstEqualItem) {
  TElWideStringList list;
  list.SetDuplicates(TDuplicates::dupAccept);
  list.SetSorted(true);
  fill(list, {u"c", u"a", u"b"});
  // "B" equals "b" when case is ignored. In a, b, c the first equal item is at index 1, so the new
  // item goes there and pushes "b" to index 2.
  EXPECT_EQ(list.Add(u"B"), 1);
  EXPECT_EQ(itemsOf(list), (Items{u"a", u"B", u"b", u"c"}));
}

TEST(WideStringListSorted, DupErrorRaisesAndChangesNothing) {
  TElWideStringList list;
  list.SetDuplicates(TDuplicates::dupError);
  list.SetSorted(true);
  fill(list, {u"b", u"a"});
  EventLog log(list);
  // "A" equals the stored "a" without regard to case. The empty log shows that the duplicate is
  // found before any change is announced.
  EXPECT_EQ(errorOf([&] { list.Add(u"A"); }), "String list does not allow duplicates");
  EXPECT_EQ(itemsOf(list), (Items{u"a", u"b"}));
  EXPECT_EQ(log.events, "");
}

TEST(WideStringListSorted, AddKeepsOrderIgnoringCase) {
  TElWideStringList list;
  list.SetSorted(true);
  fill(list, {u"delta", u"Alpha", u"charlie", u"Bravo"});
  EXPECT_EQ(itemsOf(list), (Items{u"Alpha", u"Bravo", u"charlie", u"delta"}));
}

TEST(WideStringListSorted, InsertAndPutAreRefusedOnASortedList) {
  TElWideStringList list;
  list.SetSorted(true);
  fill(list, {u"a", u"b"});
  EventLog log(list);
  // A position chosen by the caller could break the order, so these calls are refused even where
  // the result would happen to be sorted. The refusal comes before the first event.
  EXPECT_EQ(errorOf([&] { list.Insert(0, u"x"); }), "Operation not allowed on sorted list");
  EXPECT_EQ(errorOf([&] { list.Put(0, u"x"); }), "Operation not allowed on sorted list");
  EXPECT_EQ(errorOf([&] { list.Move(0, 1); }), "Operation not allowed on sorted list");
  EXPECT_EQ(itemsOf(list), (Items{u"a", u"b"}));
  EXPECT_EQ(log.events, "");
  // Switching off keeps the order and allows every operation again.
  list.SetSorted(false);
  list.Insert(0, u"z");
  EXPECT_EQ(itemsOf(list), (Items{u"z", u"a", u"b"}));
}

TEST(WideStringListSorted, IndexOfIgnoresCaseOnlyWhenSorted) {
  TElWideStringList list;
  fill(list, {u"xyz", u"abc"});
  // The same search text misses while the list is unsorted and hits once it is sorted. Sorting
  // also moves "abc" from index 1 to index 0.
  EXPECT_EQ(list.IndexOf(u"ABC"), -1);
  EXPECT_EQ(list.IndexOf(u"abc"), 1);
  list.SetSorted(true);
  EXPECT_EQ(list.IndexOf(u"ABC"), 0);
  EXPECT_EQ(list.IndexOf(u"nothing"), -1);
}

TEST(WideStringListSorted, FindFollowsTheBinarySearchSteps) {
  struct Case {
    Items items;
    TDuplicates duplicates;
    std::u16string searched;
    bool found;
    int index;
  };
  // When nothing matches, the index is where the text would be inserted: "c" gives 1 and "g" gives
  // 3, the item count. Among four equal items the first probe is (0 + 3) / 2 = 1, and without
  // dupAccept the search ends there. With dupAccept it goes on to the left and reaches 0.
  const Case cases[] = {
      {{}, TDuplicates::dupIgnore, u"a", false, 0},
      {{u"b", u"d", u"f"}, TDuplicates::dupIgnore, u"a", false, 0},
      {{u"b", u"d", u"f"}, TDuplicates::dupIgnore, u"c", false, 1},
      {{u"b", u"d", u"f"}, TDuplicates::dupIgnore, u"D", true, 1},
      {{u"b", u"d", u"f"}, TDuplicates::dupIgnore, u"g", false, 3},
      // Without dupAccept the search stops at the first equal item it meets, not the first one.
      {{u"d", u"d", u"d", u"d"}, TDuplicates::dupIgnore, u"d", true, 1},
      {{u"d", u"d", u"d", u"d"}, TDuplicates::dupAccept, u"d", true, 0},
      {{u"b", u"d", u"d", u"f"}, TDuplicates::dupAccept, u"d", true, 1},
  };
  for (const Case& c : cases) {
    TElWideStringList list;
    fill(list, c.items);  // unsorted adds keep the given (already sorted) order
    list.SetDuplicates(c.duplicates);
    // No case expects -99, so the test also fails if Find leaves the index unset when it finds
    // nothing.
    int index = -99;
    EXPECT_EQ(list.Find(c.searched, index), c.found) << c.items.size() << " items";
    EXPECT_EQ(index, c.index) << c.items.size() << " items";
  }
}

TEST(WideStringListSorted, SwitchingSortedOnSortsOnceAndSortThenDoesNothing) {
  TElWideStringList list;
  fill(list, {u"c", u"a", u"b"});
  EventLog log(list);
  list.SetSorted(true);
  EXPECT_EQ(itemsOf(list), (Items{u"a", u"b", u"c"}));
  EXPECT_EQ(log.events, "<>");
  int compares = 0;
  // The comma expression counts the call and returns 0. The count staying at zero shows that a
  // list in sorted mode does not even start a custom sort, which could otherwise leave it in an
  // order that Find cannot search.
  list.CustomSort([&](TElWideStringList&, int, int) { return ++compares, 0; });
  list.Sort();
  EXPECT_EQ(compares, 0);
  EXPECT_EQ(log.events, "<>");
}

// --- Index errors ----------------------------------------------------------------------------

TEST(WideStringListErrors, BadIndexesRaiseWithTheIndexAndChangeNothing) {
  Tally tally;
  TElWideStringList list;
  fill(list, {u"a", u"b", u"c"});
  list.PutObject(0, new Counted(tally, 1));
  EventLog log(list);
  struct Case {
    const char* what;
    std::function<void()> call;
    std::string message;
  };
  // The calls run one after another on the same list, so each of them must leave it untouched for
  // the next. Insert accepts index 3, the count, and so fails only from 4 on, while Get, Put,
  // Delete and Move already refuse 3.
  const std::vector<Case> cases = {
      {"Get(-1)", [&] { static_cast<void>(list.Get(-1)); }, "List index out of bounds (-1)"},
      {"Get(Count)", [&] { static_cast<void>(list.Get(3)); }, "List index out of bounds (3)"},
      {"GetObject", [&] { static_cast<void>(list.GetObject(7)); }, "List index out of bounds (7)"},
      {"Insert(Count+1)", [&] { list.Insert(4, u"x"); }, "List index out of bounds (4)"},
      {"Insert(-1)", [&] { list.Insert(-1, u"x"); }, "List index out of bounds (-1)"},
      {"Put", [&] { list.Put(3, u"x"); }, "List index out of bounds (3)"},
      {"PutObject", [&] { list.PutObject(-2, nullptr); }, "List index out of bounds (-2)"},
      {"Delete", [&] { list.Delete(3); }, "List index out of bounds (3)"},
      {"Exchange first", [&] { list.Exchange(5, 0); }, "List index out of bounds (5)"},
      {"Exchange second", [&] { list.Exchange(0, -1); }, "List index out of bounds (-1)"},
      {"Move from", [&] { list.Move(3, 0); }, "List index out of bounds (3)"},
      {"Move to", [&] { list.Move(0, 3); }, "List index out of bounds (3)"},
      {"InsertItem", [&] { list.InsertItem(9, u"x"); }, "List index out of bounds (9)"},
      {"GetName", [&] { static_cast<void>(list.GetName(3)); }, "List index out of bounds (3)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(errorOf(c.call), c.message) << c.what;
    EXPECT_EQ(itemsOf(list), (Items{u"a", u"b", u"c"})) << c.what;
    EXPECT_EQ(idOf(list.GetObject(0)), 1) << c.what;
    // No event and an update count of zero show that the index is checked before a change is
    // opened, so listeners never hear of a change that does not happen.
    EXPECT_EQ(log.events, "") << c.what;
    EXPECT_EQ(list.UpdateCount(), 0) << c.what;
  }
  list.Insert(3, u"d");  // Insert(Count) appends
  EXPECT_EQ(itemsOf(list), (Items{u"a", u"b", u"c", u"d"}));
}

TEST(WideStringListErrors, AnObjectHandedToAFailingCallIsFreed) {
  // A raw pointer passed to the list belongs to it from the moment of the call, even if the call
  // throws. A caller must not delete the object after an error.
  Tally tally;
  {
    TElWideStringList list;
    list.SetDuplicates(TDuplicates::dupError);
    list.SetSorted(true);
    list.Add(u"a");
    EXPECT_EQ(errorOf([&] { list.AddObject(u"A", new Counted(tally, 1)); }),
              "String list does not allow duplicates");
    EXPECT_EQ(errorOf([&] { list.PutObject(5, new Counted(tally, 2)); }), "List index out of bounds (5)");
    EXPECT_EQ(errorOf([&] { list.InsertObject(0, u"b", new Counted(tally, 3)); }),
              "Operation not allowed on sorted list");
    // Checked while the list still lives, so the three objects were freed by the failing calls
    // themselves and not by the list's destructor.
    EXPECT_EQ(tally.alive(), 0);
  }
  EXPECT_EQ(tally.freed, tally.created);
}

// --- Change events ---------------------------------------------------------------------------

TEST(WideStringListEvents, EverySingleChangeRaisesOnePair) {
  Tally tally;
  TElWideStringList list;
  fill(list, {u"a", u"b", u"c"});
  EventLog log(list);
  struct Case {
    const char* what;
    std::function<void()> call;
    std::string events;
  };
  // The cases share one list and build on each other, so their order matters. Clear leaves the
  // list empty, which the last two cases need: clearing or sorting an empty list raises nothing.
  // Putting back the same object does raise a pair.
  const std::vector<Case> cases = {
      {"Add", [&] { list.Add(u"d"); }, "<>"},
      {"Insert", [&] { list.Insert(0, u"e"); }, "<>"},
      {"Put", [&] { list.Put(0, u"f"); }, "<>"},
      {"PutObject", [&] { list.PutObject(0, new Counted(tally, 1)); }, "<>"},
      {"PutObject same", [&] { list.PutObject(0, list.GetObject(0)); }, "<>"},
      {"Exchange", [&] { list.Exchange(0, 1); }, "<>"},
      {"Delete", [&] { list.Delete(0); }, "<>"},
      {"Move", [&] { list.Move(0, 2); }, "<>"},
      {"Sort", [&] { list.Sort(); }, "<>"},
      {"Text", [&] { list.SetTextStr(u"x\r\ny\r\n"); }, "<>"},
      {"CommaText", [&] { list.SetCommaText(u"p,q,r"); }, "<>"},
      {"Clear", [&] { list.Clear(); }, "<>"},
      {"Clear empty", [&] { list.Clear(); }, ""},
      {"Sort empty", [&] { list.Sort(); }, ""},
  };
  for (const Case& c : cases) {
    log.events.clear();
    c.call();
    EXPECT_EQ(log.events, c.events) << c.what;
  }
}

TEST(WideStringListEvents, ABracketedBatchRaisesOnePairAtItsEdges) {
  TElWideStringList list;
  EventLog log(list);
  list.BeginUpdate();
  // The first BeginUpdate announces the change at once, before anything is altered; the closing
  // event waits for the EndUpdate that brings the nesting back to zero.
  EXPECT_EQ(log.events, "<");
  list.Add(u"a");
  list.Add(u"b");
  list.BeginUpdate();  // nested: no further event
  list.Add(u"c");
  list.EndUpdate();
  EXPECT_EQ(log.events, "<");
  list.EndUpdate();
  EXPECT_EQ(log.events, "<>");
  EXPECT_EQ(list.UpdateCount(), 0);
  list.EndUpdate();  // unmatched: ignored, the events stay live
  // If the count could fall to -1, the next BeginUpdate would only bring it back to zero. The Add
  // that follows checks that single changes still raise their own pair.
  EXPECT_EQ(list.UpdateCount(), 0);
  list.Add(u"d");
  EXPECT_EQ(log.events, "<><>");
}

TEST(WideStringListEvents, AFailingBulkChangeStillClosesItsUpdate) {
  TElWideStringList list;
  list.SetDuplicates(TDuplicates::dupError);
  list.SetSorted(true);
  EventLog log(list);
  // "a" and "b" go in before "A" is refused as a duplicate of "a". There is no way back to the old
  // content: the items added so far stay, but the update is closed and the closing event is sent.
  EXPECT_EQ(errorOf([&] { list.SetCommaText(u"a,b,A"); }), "String list does not allow duplicates");
  EXPECT_EQ(list.UpdateCount(), 0);
  EXPECT_EQ(log.events, "<>");
  EXPECT_EQ(itemsOf(list), (Items{u"a", u"b"}));
  // Shows that events are not left muted after the failure: this Add raises a second pair.
  list.Add(u"c");
  EXPECT_EQ(log.events, "<><>");
}

// --- Ownership -------------------------------------------------------------------------------

TEST(WideStringListOwnership, EveryObjectIsFreedExactlyOnce) {
  Tally tally;
  {
    TElWideStringList list;
    // The items "a" to "h" carry the ids 0 to 7. The remarks below name the ids, and the freed
    // count after each step shows that nothing goes too early or too late.
    for (int i = 0; i < 8; ++i) list.AddObject(std::u16string(1, static_cast<char16_t>(u'a' + i)), new Counted(tally, i));
    EXPECT_EQ(tally.alive(), 8);

    list.Delete(0);  // frees 0
    EXPECT_EQ(tally.freed, 1);

    list.Put(0, u"B");  // keeps 1
    EXPECT_EQ(idOf(list.GetObject(0)), 1);
    EXPECT_EQ(tally.freed, 1);

    list.PutObject(0, list.GetObject(0));  // same object: kept alive
    EXPECT_EQ(idOf(list.GetObject(0)), 1);
    EXPECT_EQ(tally.freed, 1);

    list.PutObject(0, nullptr);  // frees 1
    EXPECT_EQ(list.GetObject(0), nullptr);
    EXPECT_EQ(tally.freed, 2);

    list.PutObject(1, new Counted(tally, 20));  // frees 2
    EXPECT_EQ(tally.freed, 3);

    // The list is now B, c, d, e, f, g, h. Taking out "c" and inserting it at 4 gives B, d, e, f,
    // c, g, h.
    list.Move(1, 4);  // 20 travels with its text, alive
    EXPECT_EQ(list.Get(4), u"c");
    EXPECT_EQ(idOf(list.GetObject(4)), 20);
    EXPECT_EQ(tally.freed, 3);

    list.Exchange(0, 4);
    EXPECT_EQ(list.Get(0), u"c");
    EXPECT_EQ(idOf(list.GetObject(0)), 20);
    EXPECT_EQ(list.GetObject(4), nullptr);
    EXPECT_EQ(tally.freed, 3);

    // Sorting must move each object together with its text and free none. Afterwards "c" has to be
    // looked up, because its index may have changed.
    list.Sort();
    EXPECT_EQ(tally.freed, 3);
    EXPECT_EQ(idOf(list.GetObject(list.IndexOf(u"c"))), 20);

    // Nine objects were made so far and three were freed, so six are left for Clear: 20, 3, 4, 5,
    // 6 and 7.
    list.Clear();  // frees 20, 3, 5, 6, 7
    EXPECT_EQ(tally.alive(), 0);

    list.AddObject(u"x", new Counted(tally, 30));
    list.AddObject(u"y", new Counted(tally, 31));
  }  // destruction frees 30 and 31
  EXPECT_EQ(tally.alive(), 0);
  EXPECT_EQ(tally.created, tally.freed);
}

TEST(WideStringListOwnership, ObjectsAreFreedAfterTheItemsOnDestruction) {
  Tally tally;
  std::vector<int> order;
  // Writes down its id when it dies, so the order of destruction can be compared. The base part is
  // still intact while this destructor body runs, so id() can be used there.
  class Witness : public Counted {
  public:
    Witness(Tally& tally, int id, std::vector<int>& order) : Counted(tally, id), FOrder(order) {}
    ~Witness() override { FOrder.push_back(id()); }

  private:
    std::vector<int>& FOrder;
  };
  {
    TElWideStringList list;
    int events = 0;
    list.SetOnChange([&](TObject*) { ++events; });
    for (int i = 0; i < 3; ++i) list.AddObject(u"x", new Witness(tally, i, order));
    // Replaces the counting handler just before the list goes out of scope, so a change event
    // raised from the destructor would fail the test.
    list.SetOnChange([&](TObject*) { ADD_FAILURE() << "no event during destruction"; });
  }
  // Destruction frees from the first item to the last, the opposite of the order Clear is checked
  // for below.
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
  order.clear();
  {
    TElWideStringList list;
    for (int i = 0; i < 3; ++i) list.AddObject(u"x", new Witness(tally, i, order));
    list.Clear();
  }
  EXPECT_EQ(order, (std::vector<int>{2, 1, 0}));  // Clear frees from the last item
}

TEST(WideStringListOwnership, CopiesBetweenListsCloneOrDropObjects) {
  Tally tally;
  {
    TElWideStringList source;
    // Covers the three possible items: an object that can be cloned, one that cannot, and no
    // object at all. Copies keep all three texts, but only the first object gets a counterpart.
    source.AddObject(u"cloneable", new Counted(tally, 1, true));
    source.AddObject(u"plain", new Counted(tally, 2, false));
    source.Add(u"none");

    TElWideStringList assigned;
    assigned.Add(u"old");
    assigned.Assign(source);
    EXPECT_EQ(itemsOf(assigned), itemsOf(source));
    EXPECT_EQ(idsOf(assigned), (std::vector<int>{1, -1, -1}));
    // The copy must hold a clone. If both lists held the same object, each would free it.
    EXPECT_NE(assigned.GetObject(0), source.GetObject(0));
    EXPECT_EQ(assigned.GetObject(1), nullptr);

    TElWideStringList appended;
    appended.Add(u"first");
    appended.AddStrings(source);
    EXPECT_EQ(itemsOf(appended), (Items{u"first", u"cloneable", u"plain", u"none"}));
    EXPECT_EQ(idsOf(appended), (std::vector<int>{-1, 1, -1, -1}));
    EXPECT_NE(appended.GetObject(1), source.GetObject(0));

    TElWideStringList copied;
    source.AssignTo(copied);
    EXPECT_TRUE(copied.Equals(source));
    // Two originals plus one clone of object 1 in each of the three target lists make five.
    EXPECT_EQ(tally.alive(), 2 + 3);
  }
  EXPECT_EQ(tally.alive(), 0);
}

TEST(WideStringListOwnership, CopyingAListIntoItselfIsSafe) {
  Tally tally;
  {
    TElWideStringList list;
    list.AddObject(u"a", new Counted(tally, 1, true));
    list.Add(u"b");
    // An assignment that cleared the target before reading the source would lose everything here,
    // because both are the same list.
    list.Assign(list);
    EXPECT_EQ(itemsOf(list), (Items{u"a", u"b"}));
    EXPECT_EQ(idOf(list.GetObject(0)), 1);
    // The source grows while it is read, so the number of items to copy has to be fixed
    // beforehand: two items become four. The object is cloned, as in a copy between two lists.
    list.AddStrings(list);
    EXPECT_EQ(itemsOf(list), (Items{u"a", u"b", u"a", u"b"}));
    EXPECT_NE(list.GetObject(2), list.GetObject(0));
    EXPECT_EQ(idOf(list.GetObject(2)), 1);
  }
  EXPECT_EQ(tally.alive(), 0);
}

// --- Move, capacity and growth ---------------------------------------------------------------

TEST(WideStringListMove, NewIndexCountsPositionsAfterTheRemoval) {
  struct Case {
    int from;
    int to;
    Items result;
  };
  // Moving 0 to 3 first leaves b, c, d and then puts "a" at index 3, the end. Moving 1 to 2 leaves
  // a, c, d and puts "b" at index 2, between "c" and "d". The item thus ends up at exactly the
  // target index.
  const Case cases[] = {
      {0, 3, {u"b", u"c", u"d", u"a"}},
      {3, 0, {u"d", u"a", u"b", u"c"}},
      {1, 2, {u"a", u"c", u"b", u"d"}},
      {2, 2, {u"a", u"b", u"c", u"d"}},
  };
  for (const Case& c : cases) {
    TElWideStringList list;
    fill(list, {u"a", u"b", u"c", u"d"});
    list.Move(c.from, c.to);
    EXPECT_EQ(itemsOf(list), c.result) << c.from << " -> " << c.to;
  }
}

TEST(WideStringListCapacity, SetCapacityNeverDropsItemsInUse) {
  TElWideStringList list;
  fill(list, {u"a", u"b", u"c"});
  list.SetCapacity(100);
  EXPECT_EQ(list.GetCapacity(), 100);
  // Three items are in use, so a request for 1 is raised to 3. The negative request below is
  // treated the same way and does not raise an error.
  list.SetCapacity(1);
  EXPECT_EQ(list.GetCapacity(), 3);
  EXPECT_EQ(itemsOf(list), (Items{u"a", u"b", u"c"}));
  list.SetCapacity(-5);
  EXPECT_EQ(list.GetCapacity(), 3);
  list.Add(u"d");
  EXPECT_EQ(itemsOf(list), (Items{u"a", u"b", u"c", u"d"}));
}

TEST(WideStringListCapacity, GrowsBySixteenThenBySixtyFourAndClearReleases) {
  TElWideStringList list;
  EXPECT_EQ(list.GetCapacity(), 0);
  list.Add(u"x");
  EXPECT_EQ(list.GetCapacity(), 16);
  // Sixteen more items make 17, one more than the first block holds, so the capacity takes a
  // second step of 16 to 32.
  for (int i = 1; i < 17; ++i) list.Add(u"x");
  EXPECT_EQ(list.GetCapacity(), 32);
  while (list.Count() < 2048) list.Add(u"x");
  EXPECT_EQ(list.GetCapacity(), 2048);
  // At 2048 items the list is exactly full, and from this size on the step is 64, which gives
  // 2112.
  list.Add(u"x");
  EXPECT_EQ(list.GetCapacity(), 2048 + 64);
  list.Clear();
  EXPECT_EQ(list.GetCapacity(), 0);
  EXPECT_EQ(list.Count(), 0);
}

TEST(WideStringListCapacity, PresetCapacityIsKeptAndShrinksOnlyToCount) {
  TElWideStringList list;
  list.SetCapacity(5000);
  for (int i = 0; i < 5000; ++i) list.Add(std::u16string(1, static_cast<char16_t>(u'a' + i % 26)));
  EXPECT_EQ(list.GetCapacity(), 5000);
  list.Add(u"z");
  EXPECT_EQ(list.GetCapacity(), 5064);
  // The list holds 5001 items before the loop and 5101 after it. That passes 5064 once, so one
  // more step of 64 leads to 5128.
  for (int i = 0; i < 100; ++i) list.Add(u"y");
  EXPECT_EQ(list.GetCapacity(), 5128);
  // 5101 less 150 leaves 4951 items. Deleting alone gives back no capacity that this test checks;
  // the request for 0 below shrinks it to the count.
  for (int i = 0; i < 150; ++i) list.Delete(list.Count() - 1);
  list.SetCapacity(0);
  EXPECT_EQ(list.GetCapacity(), 4951);
  // 4950 is 190 times 26 plus 10, and the letter 10 after "a" is "k". This shows that the items
  // survived both the growth and the shrinking.
  EXPECT_EQ(list.Get(4950), u"k");
  EXPECT_EQ(list.Get(25), u"z");
  list.Add(u"again");
  EXPECT_EQ(list.GetCapacity(), 4951 + 64);
  EXPECT_EQ(list.Get(4951), u"again");
}

// --- Sorting -------------------------------------------------------------------------------

TEST(WideStringListSort, CustomSortOrdersByTheCompareFunction) {
  Tally tally;
  TElWideStringList list;
  const Items texts = {u"10", u"9", u"100", u"1", u"55"};
  for (std::size_t i = 0; i < texts.size(); ++i) list.AddObject(texts[i], new Counted(tally, static_cast<int>(i)));
  // The function gets two indexes, not texts, and must read the items through the list it is
  // handed, because they change places while the sort runs.
  list.CustomSort([](TElWideStringList& l, int a, int b) {
    auto number = [&](int i) {
      // Copying the units one by one into a narrow string is enough for digits. Comparing numbers
      // matters here: as texts, "100" would come before "9".
      const std::u16string text = l.Get(i);
      return std::stoi(std::string(text.begin(), text.end()));
    };
    const int na = number(a);
    const int nb = number(b);
    return na < nb ? -1 : (na > nb ? 1 : 0);
  });
  EXPECT_EQ(itemsOf(list), (Items{u"1", u"9", u"10", u"55", u"100"}));
  // The ids are the original positions, so 3, 1, 0, 4, 2 shows that each object travelled with its
  // text.
  EXPECT_EQ(idsOf(list), (std::vector<int>{3, 1, 0, 4, 2}));
}

TEST(WideStringListSort, DefaultSortIgnoresCase) {
  TElWideStringList list;
  fill(list, {u"b", u"C", u"a", u"B", u"A", u"c"});
  list.Sort();
  const Items sorted = itemsOf(list);
  for (std::size_t i = 0; i + 1 < sorted.size(); ++i) {
    // Only the order without regard to case is checked. Whether "b" or "B" comes first is left
    // open, so the test does not depend on how equal items are arranged.
    EXPECT_LE(std::tolower(static_cast<int>(sorted[i][0])), std::tolower(static_cast<int>(sorted[i + 1][0])));
  }
}

TEST(WideStringListSort, AnyCompareFunctionStaysInRangeAndTerminates) {
  // The fixed seed makes the random answers repeat from run to run, so a failure can be
  // reproduced.
  std::mt19937 random(42);
  std::uniform_int_distribution<int> anyResult(-1, 1);
  // None of the first four, and not the last either, describes an order the items could really be
  // put in: "always before", for example, says that a precedes b and b precedes a. A sort that
  // trusts such answers could run past the ends of the list or never finish.
  const std::vector<std::pair<const char*, TElWideStringListSortCompare>> compares = {
      {"always before", [](TElWideStringList&, int, int) { return -1; }},
      {"always after", [](TElWideStringList&, int, int) { return 1; }},
      {"always equal", [](TElWideStringList&, int, int) { return 0; }},
      {"random", [&](TElWideStringList&, int, int) { return anyResult(random); }},
      {"reversed by index", [](TElWideStringList&, int a, int b) { return b - a; }},
  };
  for (const auto& [what, compare] : compares) {
    Tally tally;
    {
      TElWideStringList list;
      const int count = 1500;
      // Each item gets a character of its own, 0x4E00 plus its id, so text and object can be
      // matched after the sort whatever the order.
      for (int i = 0; i < count; ++i) list.AddObject(std::u16string(1, static_cast<char16_t>(0x4E00 + i)), new Counted(tally, i));
      list.CustomSort([&](TElWideStringList& l, int a, int b) {
        EXPECT_TRUE(a >= 0 && a < count && b >= 0 && b < count) << what;
        return compare(l, a, b);
      });
      // Still a permutation: every item once, each object with its own text.
      std::vector<bool> seen(count, false);
      for (int i = 0; i < count; ++i) {
        const int id = idOf(list.GetObject(i));
        ASSERT_TRUE(id >= 0 && id < count && !seen[static_cast<std::size_t>(id)]) << what;
        seen[static_cast<std::size_t>(id)] = true;
        EXPECT_EQ(list.Get(i), std::u16string(1, static_cast<char16_t>(0x4E00 + id))) << what;
      }
    }
    EXPECT_EQ(tally.alive(), 0) << what;
  }
}

TEST(WideStringListSort, ACompareFunctionThatThrowsClosesTheChange) {
  TElWideStringList list;
  fill(list, {u"c", u"b", u"a"});
  EventLog log(list);
  EXPECT_THROW(list.CustomSort([](TElWideStringList&, int, int) -> int { throw std::runtime_error("stop"); }),
               std::runtime_error);
  // The exception passes through to the caller, yet the closing event is still sent. Only the
  // count is checked afterwards, since the items may have been rearranged in part.
  EXPECT_EQ(log.events, "<>");
  EXPECT_EQ(list.Count(), 3);
}

// --- Byte streams --------------------------------------------------------------------------

class WideStringListStream : public ::testing::Test {
protected:
  void SetUp() override {
    // The code page is a setting of the whole process and decides how bytes without a mark are
    // read and written. It is pinned to 1252 for each test and put back afterwards, so other tests
    // do not inherit it.
    FPreviousCodePage = platform::ansiCodePage();
    platform::setAnsiCodePage(1252);
  }
  void TearDown() override { platform::setAnsiCodePage(FPreviousCodePage); }

private:
  int FPreviousCodePage = 0;
};

TEST_F(WideStringListStream, LoadReadsMarksAndAnsiBytes) {
  struct Case {
    const char* what;
    std::string bytes;
    bool saveUnicode;
    int codePage;
    Items items;
  };
  // A byte-order mark decides the encoding whatever SaveUnicode says, and repeated marks are
  // skipped. Without a mark, SaveUnicode chooses between little-endian UTF-16 and the code page,
  // so a lone "A" gives one item as code-page text and none as UTF-16. An odd last byte is
  // dropped, and a lone surrogate is kept unchanged.
  const Case cases[] = {
      {"big-endian mark", bytesOf({0xFE, 0xFF, 0x00, 0x41, 0x00, 0x42}), false, 1252, {u"AB"}},
      {"little-endian mark", bytesOf({0xFF, 0xFE, 0x41, 0, 0x0D, 0, 0x0A, 0, 0x42, 0}), false, 1252, {u"A", u"B"}},
      {"odd last byte", bytesOf({0xFF, 0xFE, 0x41, 0, 0x42}), false, 1252, {u"A"}},
      {"repeated marks", bytesOf({0xFF, 0xFE, 0xFF, 0xFE, 0xFF, 0xFE, 0x43, 0}), false, 1252, {u"C"}},
      {"ANSI 1252", "caf\xE9\r\n\x80 5", false, 1252, {u"caf\u00E9", u"\u20AC 5"}},
      {"ANSI 1251", "\xCF\xF0\xE8\xE2\xE5\xF2\nx", false, 1251, {u"\u041F\u0440\u0438\u0432\u0435\u0442", u"x"}},
      {"one byte", "A", false, 1252, {u"A"}},
      {"two bytes without mark", "AB", false, 1252, {u"AB"}},
      {"empty", "", false, 1252, {}},
      {"unicode without mark", bytesOf({0x41, 0, 0x0A, 0, 0x42, 0}), true, 1252, {u"A", u"B"}},
      {"unicode with big-endian mark", bytesOf({0xFE, 0xFF, 0, 0x41}), true, 1252, {u"A"}},
      {"unicode with little-endian mark", bytesOf({0xFF, 0xFE, 0x41, 0}), true, 1252, {u"A"}},
      {"unicode one byte", "A", true, 1252, {}},
      {"unicode lone surrogate kept", bytesOf({0xFF, 0xFE, 0x00, 0xD8, 0x41, 0}), false, 1252, {u"\xD800" u"A"}},
  };
  for (const Case& c : cases) {
    platform::setAnsiCodePage(c.codePage);
    TElWideStringList list;
    list.Add(u"old");
    // Must be set before loading, because it decides how bytes without a mark are read.
    list.SetSaveUnicode(c.saveUnicode);
    TMemoryStream stream(c.bytes);
    list.LoadFromStream(stream);
    EXPECT_EQ(itemsOf(list), c.items) << c.what;
  }
}

TEST_F(WideStringListStream, LoadReadsFromThePositionOn) {
  TElWideStringList list;
  TMemoryStream stream(bytesOf({'x', 'y', 0xFF, 0xFE, 0x5A, 0}));
  // Skips "x" and "y". The mark FF FE is then the first thing read; from position 0 it would stand
  // in the middle of the data and not be found as a mark.
  stream.SetPosition(2);
  list.LoadFromStream(stream);
  EXPECT_EQ(itemsOf(list), (Items{u"Z"}));
}

TEST_F(WideStringListStream, AStreamPastItsEndIsRefusedAfterClearing) {
  TElWideStringList list;
  list.Add(u"old");
  EventLog log(list);
  TMemoryStream stream("abc");
  // The stream has three bytes, so position 10 lies behind its end and the number of bytes left
  // would be negative.
  stream.SetPosition(10);
  try {
    list.LoadFromStream(stream);
    ADD_FAILURE() << "no error";
  } catch (const EStreamError& error) {
    EXPECT_STREQ(error.what(), "Invalid string header read from the stream");
  }
  // The old item is gone although loading failed: the list is cleared before the stream is
  // checked. The update is closed all the same, with a single pair of events.
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.UpdateCount(), 0);
  EXPECT_EQ(log.events, "<>");
}

TEST_F(WideStringListStream, LoadCountsUndecodableBytes) {
  platform::setAnsiCodePage(65001);
  TElWideStringList list;
  // The literal is split because "b" is a hexadecimal digit and would otherwise be taken into the
  // escape. The byte FF cannot occur in UTF-8, which 65001 selects, so it becomes one U+FFFD and
  // counts as one invalid byte.
  TMemoryStream stream("a\xFF" "b");
  list.LoadFromStream(stream);
  EXPECT_EQ(itemsOf(list), (Items{u"a\uFFFDb"}));
  EXPECT_EQ(list.InvalidBytes(), 1u);
}

TEST_F(WideStringListStream, SaveWritesUnicodeWithMarkOrAnsiBytes) {
  struct Case {
    const char* what;
    Items items;
    bool saveUnicode;
    std::string bytes;
    std::size_t unmappable;
  };
  // UTF-16 is written with its low byte first, so U+20AC appears as AC 20. An empty list still
  // writes the mark in Unicode mode but nothing in ANSI mode. A character the code page lacks
  // becomes "?" and is counted, and the save still reports success.
  const Case cases[] = {
      {"unicode", {u"A", u"\u20AC"}, true, bytesOf({0xFF, 0xFE, 0x41, 0, 0x0D, 0, 0x0A, 0, 0xAC, 0x20, 0x0D, 0, 0x0A, 0}), 0},
      {"unicode empty", {}, true, bytesOf({0xFF, 0xFE}), 0},
      {"unicode lone surrogate", {u"\xDC00"}, true, bytesOf({0xFF, 0xFE, 0x00, 0xDC, 0x0D, 0, 0x0A, 0}), 0},
      {"ANSI", {u"caf\u00E9", u"\u20AC"}, false, "caf\xE9\r\n\x80\r\n", 0},
      {"ANSI empty", {}, false, "", 0},
      {"ANSI unmappable", {u"a\u0416"}, false, "a?\r\n", 1},
  };
  for (const Case& c : cases) {
    TElWideStringList list;
    fill(list, c.items);
    list.SetSaveUnicode(c.saveUnicode);
    TMemoryStream stream;
    list.SaveToStream(stream);
    EXPECT_EQ(std::string(stream.View()), c.bytes) << c.what;
    EXPECT_EQ(list.UnmappableChars(), c.unmappable) << c.what;
    EXPECT_TRUE(list.Saved()) << c.what;
  }
}

TEST_F(WideStringListStream, StreamsRoundTrip) {
  for (bool unicode : {false, true}) {
    TElWideStringList list;
    fill(list, {u"one", u"", u"caf\u00E9"});
    // Code page 1252 has no room for these two characters, so they are added only in the Unicode
    // round.
    if (unicode) list.Add(u"\u6587\u5B57");
    list.SetSaveUnicode(unicode);
    TMemoryStream stream;
    list.SaveToStream(stream);
    // Saving leaves the position behind the last byte written, and loading starts at the current
    // position.
    stream.SetPosition(0);
    TElWideStringList loaded;
    loaded.LoadFromStream(stream);  // the mark is found without SaveUnicode
    EXPECT_TRUE(loaded.Equals(list)) << unicode;
  }
}

TEST_F(WideStringListStream, FilesRoundTripAndAFailedSaveKeepsTheOldFile) {
  // The process id in the folder name keeps test runs that happen at the same time out of each
  // other's files.
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("wexo_strings_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "list.txt").string();

  TElWideStringList list;
  fill(list, {u"first", u"\u0416"});
  list.SetSaveUnicode(true);
  list.SaveToFile(path);
  TElWideStringList loaded;
  loaded.LoadFromFile(path);
  EXPECT_EQ(itemsOf(loaded), (Items{u"first", u"\u0416"}));

  TElWideStringList bigger;
  // A thousand lines of 31 characters are far more than the write limit set below lets through, so
  // the save is sure to be cut off partway.
  for (int i = 0; i < 1000; ++i) bigger.Add(u"a longer line that does not fit");
  platform::test_hooks::failWritesAfter(100);
  EXPECT_THROW(bigger.SaveToFile(path), platform::SaveError);
  // Lifts the limit right after the save. EXPECT_THROW does not end the test when it fails, so
  // this line is reached in that case too and later saves are not affected.
  platform::test_hooks::failWritesAfter(-1);
  EXPECT_FALSE(bigger.Saved());
  // The file still has the content of the first save, so a failed save does not replace or shorten
  // it.
  loaded.LoadFromFile(path);
  EXPECT_EQ(itemsOf(loaded), (Items{u"first", u"\u0416"}));

  EXPECT_THROW(loaded.LoadFromFile((folder / "missing.txt").string()), platform::FileError);
  std::filesystem::remove_all(folder);
}

// --- The base's operations over its primitives ---------------------------------------------

TEST(WideStringsBase, OperationsBuiltOnThePrimitives) {
  VectorStrings list;
  EXPECT_EQ(list.Add(u"a"), 0);
  list.Append(u"b");
  list.SetTextStr(u"x\ny\nz");
  EXPECT_EQ(itemsOf(list), (Items{u"x", u"y", u"z"}));
  // VectorStrings defines no capacity of its own; the base answers with the item count.
  EXPECT_EQ(list.GetCapacity(), 3);
  EXPECT_EQ(list.IndexOf(u"y"), 1);
  EXPECT_EQ(list.IndexOf(u"Y"), -1);
  list.Exchange(0, 2);
  EXPECT_EQ(itemsOf(list), (Items{u"z", u"y", u"x"}));
  // From z, y, x the "z" is taken out and put at index 2 of what is left, which gives y, x, z.
  list.Move(0, 2);
  EXPECT_EQ(itemsOf(list), (Items{u"y", u"x", u"z"}));
  list.Put(1, u"w");
  EXPECT_EQ(itemsOf(list), (Items{u"y", u"w", u"z"}));
  EXPECT_EQ(list.GetCommaText(), u"y,w,z");
}

TEST(WideStringsBase, PutExchangeAndMoveCarryObjectsAlong) {
  Tally tally;
  {
    VectorStrings list;
    list.AddObject(u"a", new Counted(tally, 1));
    list.AddObject(u"b", new Counted(tally, 2));
    list.AddObject(u"c", new Counted(tally, 3));
    // The address is kept to show that the very same object is moved around. Comparing ids alone
    // would not notice a clone, which has the same id.
    TObject* const first = list.GetObject(0);
    list.Put(0, u"A");
    EXPECT_EQ(list.GetObject(0), first);
    list.Exchange(0, 2);
    EXPECT_EQ(itemsOf(list), (Items{u"c", u"b", u"A"}));
    EXPECT_EQ(idsOf(list), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(list.GetObject(2), first);
    // Exchanging an item with itself must not lose its object, which could happen if it were taken
    // out of the slot twice.
    list.Exchange(1, 1);
    EXPECT_EQ(idsOf(list), (std::vector<int>{3, 2, 1}));
    // In c, b, A the last item moves to the front, which gives A, c, b with the first object again
    // at index 0.
    list.Move(2, 0);
    EXPECT_EQ(itemsOf(list), (Items{u"A", u"c", u"b"}));
    EXPECT_EQ(list.GetObject(0), first);
    EXPECT_EQ(list.IndexOfObject(first), 0);
    EXPECT_EQ(tally.freed, 0);
  }
  EXPECT_EQ(tally.alive(), 0);
}

TEST(WideStringsBase, AListThatCannotTakeObjectsOutHandsOverCopies) {
  Tally tally;
  {
    VectorStrings list(false);
    list.AddObject(u"a", new Counted(tally, 1, true));
    list.AddObject(u"b", new Counted(tally, 2, false));
    TObject* const cloneable = list.GetObject(0);
    list.Exchange(0, 1);
    EXPECT_EQ(itemsOf(list), (Items{u"b", u"a"}));
    // Object 1 was replaced by its clone. Object 2 cannot be cloned, so its item carries on
    // without an object.
    EXPECT_EQ(idsOf(list), (std::vector<int>{-1, 1}));
    EXPECT_NE(list.GetObject(1), cloneable);
    // Three objects were made, counting the clone. Both originals are freed, so one is left and
    // nothing leaks.
    EXPECT_EQ(tally.alive(), 1);
  }
  EXPECT_EQ(tally.alive(), 0);
}

TEST(WideStringsBase, AListWithoutObjectsFreesWhatItIsHanded) {
  Tally tally;
  {
    TextOnlyStrings list;
    list.AddObject(u"a", new Counted(tally, 1));
    EXPECT_EQ(list.GetObject(0), nullptr);
    // Checked inside the block: the object must be freed when it is handed over, not when the list
    // ends.
    EXPECT_EQ(tally.alive(), 0);
  }
}

TEST(WideStringsBase, EqualsComparesTextsExactly) {
  TElWideStringList a;
  VectorStrings b;
  fill(a, {u"x", u"y"});
  fill(b, {u"x", u"y"});
  // The two lists are of different classes, so the comparison has to go through the shared
  // interface and not through stored data. It then fails once for a difference in case and once
  // for a different count.
  EXPECT_TRUE(a.Equals(b));
  b.Put(1, u"Y");
  EXPECT_FALSE(a.Equals(b));
  b.Delete(1);
  EXPECT_FALSE(a.Equals(b));
}
