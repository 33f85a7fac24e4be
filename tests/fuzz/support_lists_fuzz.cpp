// The syntax support lists over a random support store (and, now and then, random custom data):
// every read ends, whatever the includes; a key list holds no more entries than the store's
// entries can give; each entry's image matches its glyph and no text holds the separator; tag
// lists come sorted; the user menu has one line per stored line; a second read gives the same.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/Codec.h"
#include "syntax/support/SyntaxSupportLists.h"
#include "text/ini/IniEngine.h"

using namespace wexo;

namespace {

// Truncating drops what an earlier input left under the same name, and binary mode keeps the
// fuzzed bytes and line ends as they are.
void writeFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  WEXO_FUZZ_CHECK(out.good());
}

std::vector<std::u16string> linesOf(const TElWideStrings& list) {
  std::vector<std::u16string> lines;
  for (int i = 0; i < list.Count(); ++i) lines.push_back(list.Get(i));
  return lines;
}

// An upper limit, not an exact count: empty pieces count too, so "a#b#" gives 3 and an empty value
// gives 1.
std::size_t entriesIn(std::u16string_view value) {
  return static_cast<std::size_t>(std::count(value.begin(), value.end(), u'#')) + 1;
}

/** Every entry object is a completion entry whose image is its glyph's. */
void checkEntries(const TElWideStrings& list, bool checkSeparators, bool insertHasNoPlus) {
  // Rows without an object have only their text checked, and only when checkSeparators is set.
  for (int i = 0; i < list.Count(); ++i) {
    const TObject* object = list.GetObject(i);
    if (checkSeparators) WEXO_FUZZ_CHECK(list.Get(i).find(u'#') == std::u16string::npos);
    if (object == nullptr) continue;
    const auto* entry = dynamic_cast<const TQXBitmap*>(object);
    WEXO_FUZZ_CHECK(entry != nullptr);
    // Glyph 0 and '-' may not appear on an entry object; a row for either has to come without one.
    WEXO_FUZZ_CHECK(entry->ch != 0 && entry->ch != u'-');
    WEXO_FUZZ_CHECK(entry->nr == GlyphImageIndex(entry->ch));
    if (checkSeparators) WEXO_FUZZ_CHECK(entry->sValue.find(u'#') == std::u16string::npos);
    if (insertHasNoPlus) WEXO_FUZZ_CHECK(entry->sValue.find(u'+') == std::u16string::npos);
  }
}

// Loads the key twice into separate lists. The comparison covers row texts and their order, not
// the entry objects.
void checkKeyList(const TSyntaxSupportLists& lists, std::u16string_view section, std::u16string_view key,
                  std::size_t bound, bool cssLike) {
  TElWideStringList items;
  lists.LoadKeyList(section, key, items);
  WEXO_FUZZ_CHECK(static_cast<std::size_t>(items.Count()) <= bound);
  checkEntries(items, true, !cssLike);
  // Neighbours may be equal, so duplicates pass; the order is that of the raw UTF-16 units, with
  // case counting.
  if (sameIniName(section, u"TagComplete"))
    for (int i = 1; i < items.Count(); ++i) WEXO_FUZZ_CHECK(items.Get(i - 1) <= items.Get(i));
  TElWideStringList again;
  lists.LoadKeyList(section, key, again);
  WEXO_FUZZ_CHECK(linesOf(again) == linesOf(items));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::fixProcessSettings();
  fuzz::Input input(data, size);
  // Bit 0 selects the css syntax. Bit 2 splits the remaining bytes at the first \x01 into store
  // and Json text; without it they all go to the store.
  const std::uint8_t mode = input.byte();
  const std::u16string key = platform::decodeBytes(platform::kCodePageUtf8, input.take(input.pick(16)));
  const std::string_view store = (mode & 4) != 0 ? input.until('\x01') : input.rest();
  const std::string_view json = input.rest();

  const std::string base = fuzz::scratchFolder() + "/support";
  writeFile(base + ".ini", store);
  // A Json file left by an earlier input would make this run depend on the one before, so it is
  // removed when none is written.
  if ((mode & 4) != 0) writeFile(base + ".Json", json);
  else std::remove((base + ".Json").c_str());
  // Every input reuses the same paths, so this has to come after the files are written and before
  // the lists or the ini read them.
  clearProfileCache();

  const bool cssLike = (mode & 1) != 0;
  TSyntaxSupportLists lists(TSyntaxSupportSettings{base + ".syx", cssLike ? u"css" : u"text"});
  TIniFileW ini(base + ".ini");

  for (const std::u16string section : {u"AutoComplete", u"TagComplete"}) {
    TElWideStringList keys;
    ini.ReadSection(section, keys);
    // Each key read adds at most one stored value's entries, and only includes make keys read.
    std::size_t entries = 0;
    // Values "a#b", "c" and "d#e#f" give entries 6 and largest 3, so the bound is (6 + 1) * 3 =
    // 21: the requested key plus at most one read per stored entry, each adding no more than the
    // largest value. A section without keys gives 0, so its lists must be empty.
    std::size_t largest = 0;
    for (int i = 0; i < keys.Count(); ++i) {
      const std::size_t count = entriesIn(ini.ReadLargeString(section, keys.Get(i), u""));
      entries += count;
      largest = std::max(largest, count);
    }
    const std::size_t bound = (entries + 1) * largest;
    // The fuzzed key need not exist in the section; the same bound holds for it.
    checkKeyList(lists, section, key, bound, cssLike);
    // The cap limits the work per input, since each call loads its list twice.
    for (int i = 0; i < std::min(keys.Count(), 24); ++i) checkKeyList(lists, section, keys.Get(i), bound, cssLike);

    TElWideStringList names;
    lists.LoadSection(section, names);
    WEXO_FUZZ_CHECK(linesOf(names) == linesOf(keys));
  }

  TElWideStringList stored;
  ini.ReadSectionValues(u"UserMenu", stored);
  // Without tagComplete each stored line gives one menu row; with it rows may be dropped but not
  // added.
  for (const bool tagComplete : {false, true}) {
    TElWideStringList menu;
    lists.LoadUserMenu(menu, tagComplete, false, false);
    checkEntries(menu, false, false);
    if (tagComplete) WEXO_FUZZ_CHECK(menu.Count() <= stored.Count());
    else WEXO_FUZZ_CHECK(menu.Count() == stored.Count());
  }

  TElWideStringList hints;
  TElWideStringList storedHints;
  lists.LoadHintList(hints);
  ini.ReadSectionValues(u"Hints", storedHints);
  WEXO_FUZZ_CHECK(linesOf(hints) == linesOf(storedHints));

  // These readers run only when a Json file was written. Menu and property lists are filled by two
  // calls in a row, so the second meets a list already used, and the hint strings are reused
  // likewise. Hint results are not compared: the calls only have to return.
  if ((mode & 4) != 0) {
    TElWideStringList tags;
    lists.LoadTagList(tags);
    checkEntries(tags, false, false);
    TElWideStringList endTags;
    lists.LoadStopTagList(endTags);
    checkEntries(endTags, false, false);
    TElWideStringList attributes;
    lists.LoadHTMLUserMenu(attributes, key, u"", false, false, false);
    lists.LoadHTMLUserMenu(attributes, key, key, false, false, false);
    checkEntries(attributes, false, false);
    TElWideStringList properties;
    lists.LoadCSSUserMenu(properties, u"");
    lists.LoadCSSUserMenu(properties, key);
    checkEntries(properties, false, false);
    std::u16string hint;
    std::u16string syntax;
    lists.LoadHTMLHint(key, key, hint, u"");
    lists.LoadCSSHint(key, key, hint, syntax);
    lists.LoadCSSHint(u"", key, hint, syntax);
  }
  return 0;
}
