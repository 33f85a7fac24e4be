// The support lists read from a definition's support store: key lists with their includes and
// fall-backs, tag completion, the user menu with its built-in help, hints and section names.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "../../common/TemporaryFolder.h"
#include "syntax/support/SyntaxSupportLists.h"
#include "text/ini/IniEngine.h"

namespace wexo {
namespace {

// An image of -1 alone is ambiguous: it stands for a line without an entry and for an entry whose
// glyph has no picture. `hasEntry` keeps the two apart, as "sep" and "Up" show in the first test.
struct ShownEntry {
  std::u16string display;
  bool hasEntry = false;
  int image = -1;
  std::u16string insert;
  std::u16string detail;

  friend bool operator==(const ShownEntry&, const ShownEntry&) = default;
};

std::ostream& operator<<(std::ostream& out, const ShownEntry& entry) {
  // Each UTF-16 unit is cut to one char, so letters beyond ASCII look wrong in a failure message.
  // The comparison itself works on the full strings.
  auto narrow = [](const std::u16string& text) { return std::string(text.begin(), text.end()); };
  return out << "{" << narrow(entry.display) << ", " << entry.hasEntry << ", " << entry.image << ", "
             << narrow(entry.insert) << ", " << narrow(entry.detail) << "}";
}

std::vector<ShownEntry> shown(const TElWideStrings& list) {
  std::vector<ShownEntry> entries;
  for (int i = 0; i < list.Count(); ++i) {
    ShownEntry entry{list.Get(i)};
    // A line with no object, or with one of another type, keeps the defaults and counts as having
    // no entry.
    if (const auto* bitmap = dynamic_cast<const TQXBitmap*>(list.GetObject(i))) {
      entry.hasEntry = true;
      entry.image = bitmap->nr;
      entry.insert = bitmap->sValue;
      entry.detail = bitmap->detail;
    }
    entries.push_back(entry);
  }
  return entries;
}

std::vector<std::u16string> linesOf(const TElWideStrings& list) {
  std::vector<std::u16string> lines;
  for (int i = 0; i < list.Count(); ++i) lines.push_back(list.Get(i));
  return lines;
}

class SupportStoreTest : public ::testing::Test {
protected:
  void TearDown() override { clearProfileCache(); }

  /** Lists of a definition "lang.syx" whose support store holds `ini`. */
  TSyntaxSupportLists& listsWith(const std::string& ini, std::u16string syntaxName = u"lang") {
    // The file is complete at the end of this statement, then the cache is dropped, then the lists
    // are made. In another order, a second call in the same test could still see the first store.
    std::ofstream(FFolder / "lang.ini", std::ios::binary) << ini;
    clearProfileCache();
    FLists = std::make_unique<TSyntaxSupportLists>(TSyntaxSupportSettings{FFolder / "lang.syx", std::move(syntaxName)});
    // The reference holds until the next call, which replaces the object behind it.
    return *FLists;
  }

  test::TemporaryFolder FFolder;
  std::unique_ptr<TSyntaxSupportLists> FLists;
};

TEST_F(SupportStoreTest, KeyListEntriesIncludesAndGlyphs) {
  // Items are separated by "##" and read as display, "|", insert text, "+", glyph. An item
  // beginning with "@" is replaced by the items of that key, at the place where it stands, and
  // includes may nest: "abs" brings in @Math, which brings in @Const.
  TSyntaxSupportLists& lists = listsWith(
      "[AutoComplete]\n"
      "abs=abs(x)|abs()+f##@Math\n"
      "@Math=sqrt(x)|sqrt()+f##@Const|ignored after the bar\n"
      "@Const=pi|pi+c##e|e + 7 ##plain|text##nobar+3##sep|x+-##blank|b+   ##Up|u+A\n");
  TElWideStringList items;
  lists.LoadKeyList(u"AutoComplete", u"abs", items);
  const std::vector<ShownEntry> expected{
      {u"abs(x)", true, 5, u"abs()", u""},
      {u"sqrt(x)", true, 5, u"sqrt()", u""},
      {u"pi", true, 9, u"pi", u""},
      {u"e", true, 17, u"e ", u""},          // the glyph is the last character after "+", trimmed
      {u"plain", true, 10, u"text", u""},    // no "+": glyph "0"
      {u"", true, 13, u"nobar", u""},        // no "|": empty display, the insert runs from the start
      {u"sep", false, -1, u"", u""},         // glyph "-": a line without entry
      {u"blank", true, 10, u"b", u""},       // only blanks after "+": glyph "0"
      {u"Up", true, -1, u"u", u""},          // an upper-case glyph has no image
  };
  EXPECT_EQ(shown(items), expected);
  // The room is larger than the nine lines need, so the list must have been given its capacity
  // ahead of filling.
  EXPECT_GE(items.GetCapacity(), 64);
}

TEST_F(SupportStoreTest, IncludeCyclesAndRepeatsEnd) {
  // "@self" includes itself, "@a" and "@b" include each other, and "@twice" reaches "@leaf" three
  // times, twice directly and once through "@fork". Without a record of the keys already read, the
  // first two would never end.
  TSyntaxSupportLists& lists = listsWith(
      "[AutoComplete]\n"
      "@self=one|1+1##@self\n"
      "@a=a|a+1##@b\n"
      "@b=b|b+1##@a##@A\n"
      "@twice=@leaf##@leaf##@fork\n"
      "@fork=@leaf\n"
      "@leaf=leaf|leaf+1\n");
  const struct {
    const char16_t* key;
    std::vector<std::u16string> lines;
  } cases[] = {
      {u"@self", {u"one"}},
      {u"@a", {u"a", u"b"}},        // @A is @a: key names ignore case
      {u"@twice", {u"leaf"}},       // a key read once in a call adds nothing again
  };
  for (const auto& c : cases) {
    // The record of keys read belongs to one call: "@leaf" is skipped within "@twice", but a later
    // call may read it again.
    TElWideStringList items;
    lists.LoadKeyList(u"AutoComplete", c.key, items);
    EXPECT_EQ(linesOf(items), c.lines) << std::string(c.key, c.key + std::char_traits<char16_t>::length(c.key));
  }
}

TEST_F(SupportStoreTest, FallBackKeys) {
  // A key with a leading "*" is tried when the exact key is absent. Index and arguments are
  // emptied first, so "Lines[index]" looks for "*Lines[]" and "Foo(a, b)" for "*Foo()". A member
  // is sought in full, then as "*.Other", then as the bare "*Third".
  TSyntaxSupportLists& lists = listsWith(
      "[AutoComplete]\n"
      "*Lines[]=lines|l+p\n"
      "*Foo()=foo|f+m\n"
      "*Obj.Method=full|f+m\n"
      "*.Other=dotted|d+m\n"
      "*Third=bare|b+m\n"
      "*Empty.=stored|s+m\n"
      "Stored=own|o+m\n"
      "*Stored=fallback|f+m\n");
  const struct {
    const char16_t* key;
    std::vector<std::u16string> lines;
  } cases[] = {
      {u"Lines[index]", {u"lines"}},
      {u"Foo(a, b)", {u"foo"}},
      {u"Obj.Method", {u"full"}},
      {u"Obj.Other", {u"dotted"}},
      {u"Obj.Third", {u"bare"}},
      {u".Third", {}},              // a dot at the first position is no member separator
      {u"Stored", {u"own"}},
      {u"Unknown", {}},
  };
  for (const auto& c : cases) {
    TElWideStringList items;
    // Key lists are appended, so the line put in beforehand must stay first, even when no key
    // matches.
    items.Add(u"kept");
    lists.LoadKeyList(u"AutoComplete", c.key, items);
    std::vector<std::u16string> expected{u"kept"};
    expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    EXPECT_EQ(linesOf(items), expected) << std::string(c.key, c.key + std::char_traits<char16_t>::length(c.key));
  }
}

TEST_F(SupportStoreTest, TagCompleteTriesPlusThenStarAndSorts) {
  // "div" has both forms, and finding "div+" ends the search, so "never" must not appear. "ul" has
  // no "+" form and falls through to "ul*". In contrast to the AutoComplete lists, the result is
  // sorted: "B" comes before "a" because capitals have lower codes.
  TSyntaxSupportLists& lists = listsWith(
      "[TagComplete]\n"
      "div+=span|span+x##B|B+x##a|a+x\n"
      "div*=never|n+x\n"
      "ul*=li|li+x\n");
  TElWideStringList items;
  lists.LoadKeyList(u"TagComplete", u"div", items);
  EXPECT_EQ(linesOf(items), (std::vector<std::u16string>{u"B", u"a", u"span"}));  // ordinal order
  TElWideStringList star;
  lists.LoadKeyList(u"TagComplete", u"ul", star);
  EXPECT_EQ(linesOf(star), std::vector<std::u16string>{u"li"});
}

TEST_F(SupportStoreTest, CssIncludeEntriesCarryTheirInsertTextAsHelp) {
  // For CSS, the text after the bar in an "@" key is an explanation, not something to insert. It
  // moves to the detail, and the display text is inserted in its place. The key "plain" gives one
  // entry of its own and one from @global, so both treatments appear side by side.
  const std::string ini = "[AutoComplete]\n@global=inherit|Takes the parent's value+9\nplain=inherit|inherit+9##@global\n";
  {
    TElWideStringList items;
    listsWith(ini, u"CSS").LoadKeyList(u"AutoComplete", u"plain", items);
    EXPECT_EQ(shown(items), (std::vector<ShownEntry>{{u"inherit", true, 19, u"inherit", u""},
                                                     {u"inherit", true, 19, u"inherit", u"Takes the parent's value"}}));
  }
  TElWideStringList other;
  // The same store under another syntax name keeps the ordinary reading, where the text after the
  // bar is inserted and the detail stays empty. This holds even though the "@" key is asked for
  // directly.
  listsWith(ini, u"pascal").LoadKeyList(u"AutoComplete", u"@global", other);
  EXPECT_EQ(shown(other), (std::vector<ShownEntry>{{u"inherit", true, 19, u"Takes the parent's value", u""}}));
}

TEST_F(SupportStoreTest, UserMenuLines) {
  // The literals are split after `\xBB` because a hex escape takes in all hex digits that follow,
  // and the "c" of "color" and the "f" of "file" are such digits.
  TSyntaxSupportLists& lists = listsWith(
      "[UserMenu]\n"
      "3=Document|Document+3\n"
      "\xC2\xBB" "color|#color+0\n"
      "4=\xC2\xBB" "file|path+0\n"
      "&nbsp;|&nbsp;+a\n"
      "5=!-- comment|<!--  -->+x\n"
      "6=no bar+3\n"
      "7=ends|with plus+\n");
  // The `\\n` in the help texts is a backslash followed by an "n", two characters and not a line
  // break, and the expected text must keep it that way.
  const ShownEntry nbsp{u"&nbsp;", true, 21, u"&nbsp;",
                        u"Entity names or entity numbers can be used to display reserved HTML characters.\\n\\n"
                        u"Non-breaking space = &nbsp;"};
  const ShownEntry comment{u"!-- comment", true, 20, u"<!--  -->",
                           u"The comment tag is used to insert comments in the source code. Comments are not displayed in the browsers."};
  TElWideStringList menu;
  // The menu is emptied before it is filled, unlike a key list, so this line must be gone
  // afterwards.
  menu.Add(u"emptied first");
  lists.LoadUserMenu(menu, false, false, false);
  // The part before "=" is dropped from the display. A line without a bar is shown whole, "no
  // bar+3" with its "+3", and inserts nothing, whereas a key list would take "nobar" as the insert
  // text. A "+" with nothing behind it leaves a plain line without an entry.
  EXPECT_EQ(shown(menu), (std::vector<ShownEntry>{
                             {u"Document", true, 13, u"Document", u""},
                             {u"\u00BBcolor", true, 10, u"#color", u"Open a color dialog to select a color value."},
                             {u"\u00BBfile", true, 10, u"path", u"Open a file dialog to select a file path."},
                             nbsp,
                             comment,
                             {u"no bar+3", true, 10, u"", u""},
                             {u"ends", false, -1, u"", u""},
                         }));

  // Tag completion: keyless lines beginning with "»" or "&" are left out, and each insert text
  // loses its first character.
  TElWideStringList tags;
  lists.LoadUserMenu(tags, true, true, false);
  // The line for "file" also begins with the mark but has the key 4, so it stays, while the
  // keyless "color" and "&nbsp;" lines are gone.
  EXPECT_EQ(linesOf(tags), (std::vector<std::u16string>{u"Document", u"\u00BBfile", u"!-- comment", u"no bar+3", u"ends"}));
  EXPECT_EQ(shown(tags)[0].insert, u"ocument");
  // For an insert text that opens a tag, the lost character is the "<": "<!--  -->" becomes "!--
  // -->".
  EXPECT_EQ(shown(tags)[2].insert, u"!--  -->");
}

TEST_F(SupportStoreTest, BuiltInEntryHelpTexts) {
  const std::u16string entity = u"Entity names or entity numbers can be used to display reserved HTML characters.\\n\\n";
  // The help depends on how the display text begins: "&amp; x" is still recognised, but a blank in
  // front, as in " &amp;", gives no help. Texts without a built-in meaning give an empty string.
  const struct {
    const char16_t* display;
    std::u16string help;
  } cases[] = {
      {u"&amp; x", entity + u"Ampersand & = &amp;"},
      {u"&gt;", entity + u"Greater than > = &gt;"},
      {u"&lt;", entity + u"Less than < = &lt;"},
      {u"&quot;", entity + u"Double quot \" = &quot;"},
      {u"\u00BBfont", u"Open a font dialog to select a font."},
      {u"\u00BBimage", u"Open an image dialog to select an image."},
      {u"\u00BBurl", u"Open an URL dialog to select a path."},
      {u" &amp;", u""},
      {u"div", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(TSyntaxSupportLists::BuiltInEntryHelp(c.display), c.help);
}

TEST_F(SupportStoreTest, HintsAndSectionNames) {
  // The store tests the limits of the section: a comment line is skipped, blanks around "=" are
  // removed, a line without "=" is kept whole, and nothing from [Other] may appear.
  TSyntaxSupportLists& lists = listsWith(
      "[AutoComplete]\nzeta=z\nalpha=a\n[Hints]\n1=Foo(a: Integer)\nBar(b; c)\n2 = spaced\n; a note\n1=Baz(x)\n[Other]\n1=no\n");
  TElWideStringList hints;
  hints.Add(u"old");
  lists.LoadHintList(hints);
  // The keys are categories: a repeated one keeps every line.
  EXPECT_EQ(linesOf(hints), (std::vector<std::u16string>{u"1=Foo(a: Integer)", u"Bar(b; c)", u"2=spaced", u"1=Baz(x)"}));
  TElWideStringList names;
  names.Add(u"replaced");
  // The list gets the key names without their values, in stored order and not sorted, and replaces
  // what it held.
  lists.LoadSection(u"AutoComplete", names);
  EXPECT_EQ(linesOf(names), (std::vector<std::u16string>{u"zeta", u"alpha"}));
}

TEST_F(SupportStoreTest, MissingStoreAndPlainListsReadNothing) {
  // Two ways to have no data: `missing` names a definition whose store doesn't exist, `plain` has
  // no definition at all. The store's name is worked out from the definition's path even when
  // there is no such file.
  TSyntaxSupportLists missing(TSyntaxSupportSettings{FFolder / "none.syx", u"none"});
  EXPECT_EQ(missing.SupportStoreName(), FFolder / "none.ini");
  TSyntaxSupportLists plain;
  for (TSyntaxSupportLists* lists : {&missing, &plain}) {
    TElWideStringList items;
    items.Add(u"kept");
    lists->LoadKeyList(u"AutoComplete", u"x", items);
    EXPECT_EQ(linesOf(items), std::vector<std::u16string>{u"kept"});
    TElWideStringList hints;
    hints.Add(u"kept");
    lists->LoadHintList(hints);
    // Here the two differ: with a definition, the hint list is emptied although the store is
    // missing, while lists without a definition leave it untouched.
    EXPECT_EQ(hints.Count(), lists == &plain ? 1 : 0);
    lists->LoadUserMenu(items, false, false, false);
    EXPECT_EQ(items.Count(), 0);  // the menu is emptied first in any case
  }
}

TEST(CompletionBitmap, GlyphImages) {
  // Digits map to 10 plus their value, so "7" gives 17. Lower-case letters have pictures of their
  // own. An upper-case letter or "?" still makes an entry, with image -1.
  const struct {
    char16_t glyph;
    int image;
  } cases[] = {{u'l', 0}, {u'v', 1}, {u'p', 2}, {u'e', 3}, {u'm', 4}, {u'f', 5}, {u'o', 6}, {u't', 7},
               {u'n', 8}, {u'c', 9}, {u'0', 10}, {u'7', 17}, {u'9', 19}, {u'x', 20}, {u'a', 21}, {u'b', 22},
               {u'g', 23}, {u'h', 24}, {u'i', 25}, {u'u', 26}, {u'w', 27}, {u'A', -1}, {u'?', -1}};
  for (const auto& c : cases) {
    const std::unique_ptr<TQXBitmap> entry = CreateBitmap(c.glyph);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->nr, c.image) << static_cast<char>(c.glyph);
    EXPECT_EQ(entry->ch, c.glyph);
  }
  // These two glyphs give no entry at all, in contrast to an unknown glyph. Callers must expect a
  // null pointer, which is how a "-" item in a key list becomes a line without an entry.
  EXPECT_EQ(CreateBitmap(u'-'), nullptr);
  EXPECT_EQ(CreateBitmap(0), nullptr);
}

}  // namespace
}  // namespace wexo
