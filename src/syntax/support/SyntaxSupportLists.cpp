/** @file SyntaxSupportLists.cpp */
#include "syntax/support/SyntaxSupportLists.h"

#include <algorithm>
#include <array>
#include <filesystem>

#include "platform/File.h"
#include "syntax/support/JsonCSS.h"
#include "syntax/support/JsonCustomData.h"
#include "syntax/support/JsonHTML.h"
#include "text/ini/IniEngine.h"

namespace wexo {

namespace {

// Supplies completion lists, hints and menus for one syntax from an ini file and a JSON data file
// that share the path FSettings.SyntaxPathName and differ in extension. Key lists, sections, the
// user menu and the hint lines come from the ini file; HTML and CSS requests look up the JSON file
// and pass it to the JSON readers. Without FSynIni the loaders add nothing. The user menu's lines
// and the two tag lists are kept in members once read, and callers receive entries of their own.
constexpr int kListCapacity = 64;
constexpr std::u16string_view kAutoComplete = u"AutoComplete";
constexpr std::u16string_view kTagComplete = u"TagComplete";

// Only raises the capacity; a list that already has more room is left alone.
void raiseCapacity(TElWideStrings& Items, std::ptrdiff_t least) {
  if (Items.GetCapacity() < least) Items.SetCapacity(least);
}

/** The path with its extension replaced. */
std::string withExtension(const std::string& path, const char* extension) {
  return std::filesystem::path(path).replace_extension(extension).string();
}

/** The first of the spellings that exists: the extension as the data names it, then as the file
 *  system may hold it (the names are one file where names ignore case). */
std::string firstExisting(const std::string& path, std::initializer_list<const char*> extensions) {
  for (const char* extension : extensions) {
    std::string candidate = withExtension(path, extension);
    if (platform::fileExists(candidate)) return candidate;
  }
  return {};
}

/** Removes what stands between the first `open` and the last `close` (both kept). */
void emptyBrackets(std::u16string& key, char16_t open, char16_t close) {
  const std::size_t first = key.find(open);
  const std::size_t last = key.rfind(close);
  // For "Foo(a, b)" first is 3 and last is 8, so four characters from index 4 go and "Foo()"
  // remains. Keys without both brackets in this order stay as they are.
  if (first != std::u16string::npos && last != std::u16string::npos && first < last) key.erase(first + 1, last - first - 1);
}

// Takes the last character of what follows the "+", so "+ x" gives "x"; nothing but blanks gives
// "0".
char16_t glyphAfterPlus(std::u16string_view afterPlus) {
  const std::u16string_view trimmed = trimIniText(afterPlus);
  return trimmed.empty() ? u'0' : trimmed.back();
}

bool isCssLike(std::u16string_view name) {
  return sameIniName(name, u"css") || sameIniName(name, u"sass") || sameIniName(name, u"less");
}

struct BuiltInHelp {
  std::u16string_view prefix;
  std::u16string_view help;
};

// A macro rather than a constant, because adjacent string literals are joined only when both are
// literals. The doubled backslashes put a backslash and an "n" into the text, not a line break.
#define WEXO_ENTITY_SENTENCE u"Entity names or entity numbers can be used to display reserved HTML characters.\\n\\n"
// BuiltInEntryHelp compares these prefixes with the start of an entry's display text. The array
// size is spelt out, so a new row needs the count raised as well.
constexpr std::array<BuiltInHelp, 11> kBuiltInHelp{{
    {u"!--", u"The comment tag is used to insert comments in the source code. Comments are not displayed in the browsers."},
    {u"&amp;", WEXO_ENTITY_SENTENCE u"Ampersand & = &amp;"},
    {u"&gt;", WEXO_ENTITY_SENTENCE u"Greater than > = &gt;"},
    {u"&lt;", WEXO_ENTITY_SENTENCE u"Less than < = &lt;"},
    {u"&nbsp;", WEXO_ENTITY_SENTENCE u"Non-breaking space = &nbsp;"},
    {u"&quot;", WEXO_ENTITY_SENTENCE u"Double quot \" = &quot;"},
    {u"\u00BBcolor", u"Open a color dialog to select a color value."},
    {u"\u00BBfile", u"Open a file dialog to select a file path."},
    {u"\u00BBfont", u"Open a font dialog to select a font."},
    {u"\u00BBimage", u"Open an image dialog to select an image."},
    {u"\u00BBurl", u"Open an URL dialog to select a path."},
}};
#undef WEXO_ENTITY_SENTENCE

}  // namespace

TSyntaxSupportLists::TSyntaxSupportLists() = default;

// FSynIni is built from FSettings, and members are initialised in the order the class declares
// them, so FSettings has to be declared before FSynIni.
TSyntaxSupportLists::TSyntaxSupportLists(TSyntaxSupportSettings Settings)
    : FSettings(std::move(Settings)),
      FSynIni(std::make_unique<TIniFileW>(withExtension(FSettings.SyntaxPathName, ".ini"))),
      FMenuList(std::make_unique<TElWideStringList>()),
      FTagList(std::make_unique<TElWideStringList>()),
      FEndTagList(std::make_unique<TElWideStringList>()) {}

TSyntaxSupportLists::~TSyntaxSupportLists() = default;

std::string TSyntaxSupportLists::SupportStoreName() const { return FSynIni ? FSynIni->FileName() : std::string(); }

std::string TSyntaxSupportLists::CustomDataFileName() const {
  if (!FSynIni) return {};
  return firstExisting(FSettings.SyntaxPathName, {".Json", ".json", ".JSON"});
}

// The syntax's own data file wins; otherwise the css data in the same folder is used. For the path
// "syn/Php" without a JSON file of its own that is "syn/css.json".
std::string TSyntaxSupportLists::CssDataFileName() const {
  std::string own = CustomDataFileName();
  if (!own.empty() || !FSynIni) return own;
  const std::filesystem::path folder = std::filesystem::path(FSettings.SyntaxPathName).parent_path();
  return firstExisting((folder / "css").string(), {".json", ".Json", ".JSON"});
}

std::optional<std::u16string> TSyntaxSupportLists::storedValue(std::u16string_view Section,
                                                                std::u16string_view Key) const {
  try {
    return getProfileString(FSynIni->FileName(), Section, Key);
  } catch (const platform::FileError&) {
    // An unreadable file counts as "key not stored", so that keyValue goes on to its next pattern
    // instead of throwing.
    return std::nullopt;
  }
}

// Looks for the exact key first and then for looser ones, which depend on the section. Outside
// TagComplete, "Foo.Bar(x)" is reduced to "Foo.Bar()" and tried as "*Foo.Bar()", "*.Bar()" and
// "*Bar()".
std::u16string TSyntaxSupportLists::keyValue(std::u16string_view Section, std::u16string_view Key) const {
  std::u16string value = FSynIni->ReadLargeString(Section, Key, u"");
  if (!value.empty()) return value;

  if (sameIniName(Section, kTagComplete)) {
    for (const char16_t* suffix : {u"+", u"*"}) {
      value = FSynIni->ReadLargeString(Section, std::u16string(Key) + suffix, u"");
      if (!value.empty()) break;
    }
    return value;
  }

  // Lines[index] is listed under *Lines[], Foo(a, b) under *Foo(), Obj.Method under *Obj.Method,
  // *.Method or *Method.
  std::u16string key(Key);
  emptyBrackets(key, u'(', u')');
  emptyBrackets(key, u'[', u']');
  // A stored value ends the search even when it is empty, unlike the exact lookup above, which
  // treats empty as missing.
  if (auto stored = storedValue(Section, u"*" + key)) return std::move(*stored);
  // The next line subtracts 2 from an unsigned size, which would wrap around for a shorter key.
  if (key.size() < 2) return {};
  // The search starts at the last but one character, so a trailing dot is not taken as the
  // separator: in "a.b." the dot at index 1 is found. A dot at index 0 is refused below, as
  // nothing stands before it.
  const std::size_t dot = key.rfind(u'.', key.size() - 2);
  if (dot == std::u16string::npos || dot < 1) return {};
  if (auto stored = storedValue(Section, u"*" + key.substr(dot))) return std::move(*stored);
  if (auto stored = storedValue(Section, u"*" + key.substr(dot + 1))) return std::move(*stored);
  return {};
}

bool TSyntaxSupportLists::includeShowsHelp() const { return isCssLike(FSettings.SyntaxName); }

// Splits the key's value into entries of the form "display|insert+glyph" and adds them in order;
// an entry that starts with "@" names another key of the same section, whose entries are added in
// its place by recursion.
void TSyntaxSupportLists::appendKeyList(std::u16string_view Section, std::u16string_view Key, TElWideStrings& Items,
                                        std::vector<std::u16string>& expanded) const {
  // A key read once in this call adds nothing the second time: that ends include cycles and
  // keeps a key included along several paths from multiplying.
  for (const std::u16string& done : expanded)
    if (sameIniName(done, Key)) return;
  // Recorded before the value is expanded, so a key that includes itself is stopped at the first
  // recursion.
  expanded.emplace_back(Key);

  const std::u16string value = keyValue(Section, Key);
  // Judged from this level's key, so in one list an included "@" key can be shown with help while
  // the entries of the including key are not.
  const bool includeHelp = Key.find(u'@') != std::u16string_view::npos && includeShowsHelp();
  const std::u16string_view list(value);
  std::size_t start = 0;
  while (start < list.size()) {
    // An entry ends at its first "#"; the separator is "##".
    const std::size_t hash = list.find(u'#', start);
    const std::u16string_view entry = list.substr(start, hash == std::u16string_view::npos ? std::u16string_view::npos : hash - start);
    // Steps over both characters of the separator: in "a##b" the hash is at 1 and the next entry
    // starts at 3. At the end of the value this may pass the size, which the loop condition allows
    // for.
    start = hash == std::u16string_view::npos ? list.size() : hash + 2;
    if (trimIniText(entry).empty()) continue;

    if (entry.front() == u'@') {
      // The "@" stays part of the key that is looked up, and anything from a "|" on is dropped.
      const std::u16string_view include = entry.substr(0, entry.find(u'|'));
      appendKeyList(Section, include, Items, expanded);
      continue;
    }

    const std::size_t bar = entry.find(u'|');
    const std::u16string_view display = bar == std::u16string_view::npos ? std::u16string_view() : entry.substr(0, bar);
    const std::size_t insertStart = bar == std::u16string_view::npos ? 0 : bar + 1;
    // Searched only behind the bar, so a "+" in the display text is kept: "a+b|c+x" gives display
    // "a+b", insert "c" and glyph "x". Without a bar the display text is empty and the insert text
    // starts at the front.
    const std::size_t plus = entry.find(u'+', insertStart);
    const std::u16string_view insert = entry.substr(insertStart, plus == std::u16string_view::npos ? std::u16string_view::npos : plus - insertStart);
    const char16_t glyph = plus == std::u16string_view::npos ? u'0' : glyphAfterPlus(entry.substr(plus + 1));

    std::unique_ptr<TQXBitmap> item = CreateBitmap(glyph);
    // A glyph of "-" ends here: the display text is listed without an entry object, and the insert
    // text is not used.
    if (!item) {
      custom_data::AddCompletionEntry(Items, display, nullptr);
      continue;
    }
    if (includeHelp) {
      // The roles are swapped for these lists: the display text is what gets inserted, and the
      // part behind the bar becomes its explanation.
      item->detail = insert;
      item->sValue = display;
    } else {
      item->sValue = insert;
    }
    custom_data::AddCompletionEntry(Items, display, std::move(item));
  }
}

void TSyntaxSupportLists::LoadKeyList(std::u16string_view Section, std::u16string_view Key, TElWideStrings& Items) const {
  if (!FSynIni || Section.empty()) return;
  raiseCapacity(Items, kListCapacity);
  if (Key.empty()) return;

  // New for each call, so repeated keys are suppressed within one request but not between two.
  std::vector<std::u16string> expanded;
  appendKeyList(Section, Key, Items, expanded);

  if (!sameIniName(Section, kTagComplete)) return;
  auto* list = dynamic_cast<TElWideStringList*>(&Items);
  // Only the TagComplete section reaches this point. A list that sorts itself needs no second
  // sort, and other kinds of list keep the order of the file.
  if (list == nullptr || list->Sorted()) return;
  list->CustomSort([](TElWideStringList& sorted, int a, int b) { return sorted.Get(a).compare(sorted.Get(b)); });
}

void TSyntaxSupportLists::LoadSection(std::u16string_view Section, TElWideStrings& Items) const {
  if (!FSynIni) return;
  raiseCapacity(Items, kListCapacity);
  FSynIni->ReadSection(Section, Items);
}

// Clears the list first, so callers that combine the menu with other entries have to call this
// before adding them. Lines have the form "name=display|insert+glyph".
void TSyntaxSupportLists::LoadUserMenu(TElWideStrings& Items, bool bTagComplete, bool /*bStartTags*/, bool /*bStopTags*/) {
  Items.Clear();
  if (!FMenuList || !FSynIni) return;
  // The section is read once and its lines are kept; while the stored list is empty, each call
  // reads it again.
  if (FMenuList->Count() == 0) FSynIni->ReadSectionValues(u"UserMenu", *FMenuList);
  raiseCapacity(Items, FMenuList->Count() + 32);

  for (int i = 0; i < FMenuList->Count(); ++i) {
    const std::u16string s = FMenuList->Get(i);
    if (s.empty()) continue;
    // The test looks at the start of the whole line, before the "=", and leaves out dialog and
    // entity lines when tags are being completed.
    if (bTagComplete && (s.front() == u'\u00BB' || s.front() == u'&')) continue;
    const std::u16string_view line(s);
    const std::size_t equals = line.find(u'=');
    const std::size_t start = equals == std::u16string_view::npos ? 0 : equals + 1;
    const std::size_t bar = line.find(u'|', start);

    std::u16string_view display;
    std::u16string_view insert;
    char16_t glyph = u'0';
    if (bar == std::u16string_view::npos) {
      display = line.substr(start);
    } else {
      display = line.substr(start, bar - start);
      // The last "+" counts here, not the first as in appendKeyList, so the insert text may
      // contain one: "n=d|a+b+x" gives insert "a+b" and glyph "x".
      const std::size_t plus = line.rfind(u'+');
      const bool hasPlus = plus != std::u16string_view::npos;
      // Tag completion also skips the first character behind the bar: "|<br" gives "br". The
      // minimum keeps the start inside the line when nothing follows the bar.
      const std::size_t insertStart = std::min(line.size(), bar + (bTagComplete ? 2 : 1));
      const std::size_t insertEnd = hasPlus ? plus : line.size();
      // The length is unsigned, so a "+" in front of the insert text would make it wrap; the
      // insert text stays empty instead.
      if (insertEnd > insertStart) insert = line.substr(insertStart, insertEnd - insertStart);
      if (hasPlus) {
        const std::u16string_view after = trimIniText(line.substr(plus + 1));
        if (plus + 1 == line.size()) glyph = 0;  // a "+" at the very end: no image
        else if (!after.empty()) glyph = after.front();
      }
    }

    std::unique_ptr<TQXBitmap> entry = CreateBitmap(glyph);
    if (entry) {
      entry->sValue = insert;
      entry->detail = BuiltInEntryHelp(display);
    }
    custom_data::AddCompletionEntry(Items, display, std::move(entry));
  }
}

void TSyntaxSupportLists::LoadHintList(TElWideStrings& Parameters) const {
  if (!FSynIni) return;
  // Cleared before the file is read, so a failed read leaves an empty list and not the previous
  // hints.
  Parameters.Clear();
  // The keys of the hint lines are categories that repeat ("1=" for every function), which a
  // section read by keys would fold into one: the section's lines are read as they stand.
  std::optional<DecodedIniText> decoded;
  try {
    decoded = readIniText(FSynIni->FileName());
  } catch (const platform::FileError&) {
    return;
  }
  if (!decoded) return;
  const std::u16string_view text = decoded->text;
  bool inside = false;
  // With "\r\n" the search stops at each character and yields an empty line in between, which is
  // skipped below. At the end of the text end equals the size, and at moves one past it, which
  // ends the loop.
  for (std::size_t at = 0; at <= text.size();) {
    std::size_t end = text.find_first_of(u"\r\n", at);
    if (end == std::u16string_view::npos) end = text.size();
    std::u16string_view line = text.substr(at, end - at);
    at = end + 1;
    while (!line.empty() && (line.front() == u' ' || line.front() == u'\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == u' ' || line.back() == u'\t')) line.remove_suffix(1);
    if (line.empty() || line.front() == u';') continue;
    if (line.front() == u'[') {
      const std::size_t close = line.find(u']');
      // Each header decides anew, so another section switches reading off and a second [Hints]
      // switches it on again. A header without "]" also ends the section.
      inside = close != std::u16string_view::npos && sameIniName(line.substr(1, close - 1), u"Hints");
      continue;
    }
    if (!inside) continue;
    // Splits at the first "=" and trims only around it: "1 = Foo(a=b)" is stored as "1=Foo(a=b)".
    const std::size_t equals = line.find(u'=');
    if (equals == std::u16string_view::npos) {
      Parameters.Add(std::u16string(line));
      continue;
    }
    std::u16string_view name = line.substr(0, equals), value = line.substr(equals + 1);
    while (!name.empty() && (name.back() == u' ' || name.back() == u'\t')) name.remove_suffix(1);
    while (!value.empty() && (value.front() == u' ' || value.front() == u'\t')) value.remove_prefix(1);
    Parameters.Add(std::u16string(name) + u'=' + std::u16string(value));
  }
}

void TSyntaxSupportLists::fillTagCache(TElWideStringList& cache, bool bStartTags, bool bStopTags) {
  // Empty tag and key ask for the list of tag names, and bTagComplete as true keeps the user menu
  // out of the cache.
  if (cache.Count() == 0) LoadHTMLUserMenu(cache, u"", u"", true, bStartTags, bStopTags);
}

void TSyntaxSupportLists::copyCache(const TElWideStringList& cache, TElWideStrings& Items) {
  raiseCapacity(Items, kListCapacity);
  Items.RunInUpdate([&] {
    Items.Clear();
    for (int i = 0; i < cache.Count(); ++i) {
      const TObject* object = cache.GetObject(i);
      // The target list receives a clone and takes it over through release(), while the cache
      // keeps its own object; sharing one pointer would give it two owners.
      Items.AddObject(cache.Get(i), object != nullptr ? object->Clone().release() : nullptr);
    }
  });
}

void TSyntaxSupportLists::LoadTagList(TElWideStrings& Items) {
  if (!FTagList) return;
  // These flags make the insert text the bare name, "div" for example; LoadStopTagList swaps them
  // to get "div>" and to leave out void tags.
  fillTagCache(*FTagList, true, false);
  copyCache(*FTagList, Items);
}

void TSyntaxSupportLists::LoadStopTagList(TElWideStrings& Items) {
  if (!FEndTagList) return;
  fillTagCache(*FEndTagList, false, true);
  copyCache(*FEndTagList, Items);
}

void TSyntaxSupportLists::LoadCSSHint(std::u16string_view ASection, std::u16string_view AKey, std::u16string& sHint,
                                      std::u16string& sSyntax) const {
  if (AKey.empty()) return;
  const std::string json = CssDataFileName();
  if (json.empty()) return;
  // Drops one trailing colon, so "color:" is looked up as "color". The view is a copy, so the
  // caller's text does not change.
  if (ASection.ends_with(u':')) ASection.remove_suffix(1);
  LoadCssHintFromJson(*this, json, trimIniText(ASection), trimIniText(AKey), sHint, sSyntax);
}

void TSyntaxSupportLists::LoadCSSUserMenu(TElWideStringList& AItems, std::u16string_view key) {
  const std::string json = CssDataFileName();
  if (json.empty()) return;
  // Sorting and the duplicate rule are set before the first entry goes in, so they apply to the
  // user menu and the JSON entries alike.
  AItems.SetSorted(true);
  AItems.SetDuplicates(TDuplicates::dupIgnore);
  if (key.empty()) LoadUserMenu(AItems, false, false, false);
  LoadCssCompletionFromJson(*this, AItems, json, key);
}

void TSyntaxSupportLists::LoadHTMLHint(std::u16string_view ATag, std::u16string_view Attribute, std::u16string& sHint,
                                       std::u16string_view /*ASyntax*/) const {
  if (ATag.empty()) return;
  const std::string json = CustomDataFileName();
  if (json.empty()) return;
  // Both names are trimmed here because LoadHtmlHintFromJson compares them as it gets them.
  LoadHtmlHintFromJson(json, trimIniText(ATag), trimIniText(Attribute), sHint);
}

void TSyntaxSupportLists::LoadHTMLUserMenu(TElWideStringList& AItems, std::u16string_view tag, std::u16string_view key,
                                           bool bTagComplete, bool bStartTags, bool bStopTags) {
  const std::string json = CustomDataFileName();
  if (json.empty()) return;
  AItems.SetSorted(true);
  AItems.SetDuplicates(TDuplicates::dupIgnore);
  // Has to run before the JSON entries are added, since LoadUserMenu empties the list.
  if (!bTagComplete && tag.empty() && key.empty()) LoadUserMenu(AItems, false, false, false);
  LoadHtmlCompletionFromJson(AItems, json, tag, key, bStartTags, bStopTags);
  // The ini's AutoComplete section steps in when the JSON has no values for the attribute. The
  // list is not cleared on this path, so entries the caller left in it also prevent the fallback.
  if (AItems.Count() == 0 && !tag.empty() && !key.empty()) LoadKeyList(kAutoComplete, key, AItems);
}

std::u16string TSyntaxSupportLists::BuiltInEntryHelp(std::u16string_view display) {
  // The first matching prefix wins, and case matters. Text behind the prefix is ignored, so "&lt;
  // less" still finds the help for "&lt;".
  for (const BuiltInHelp& help : kBuiltInHelp)
    if (display.starts_with(help.prefix)) return std::u16string(help.help);
  return {};
}

}  // namespace wexo
