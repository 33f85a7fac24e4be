/** @file JsonCSS.cpp */
#include "syntax/support/JsonCSS.h"

#include "syntax/support/JsonCustomData.h"
#include "syntax/support/SyntaxSupportLists.h"
#include "text/ini/IniEngine.h"

namespace wexo {

using custom_data::ArrayMember;
using custom_data::ElementName;
using custom_data::StringMember;
using custom_data::Value;
using custom_data::Utf16;
using custom_data::Utf8;

namespace {

// One cache serves hints and completions alike, so a file parsed for one is reused by the other,
// and the parse count and the clearing at the end act on the same object. As a function-local
// static it is built on the first call, and the language guards that step against concurrent
// callers.
custom_data::DocumentCache& cssDocuments() {
  static custom_data::DocumentCache cache;
  return cache;
}

// Takes off one trailing colon, so "color:" gives "color". A name without a colon comes back
// unchanged, not even trimmed, and ":" alone becomes empty, which the loaders below treat as no
// property name. The result is a view, so the caller's text must outlive it.
std::u16string_view withoutColon(std::u16string_view name) {
  if (name.ends_with(u':')) {
    name.remove_suffix(1);
    name = trimIniText(name);
  }
  return name;
}

// Scans in document order and returns the first element with exactly this name, byte for byte,
// while Value::Member takes the last of repeated keys. An absent array has size 0, so it ends in
// the empty Value, which tests false.
Value findProperty(Value properties, std::string_view name) {
  for (std::size_t i = 0; i < properties.Size(); ++i) {
    const Value property = properties.At(i);
    const std::optional<std::string_view> found = ElementName(property);
    if (found && *found == name) return property;
  }
  return {};
}

std::u16string stringOr(Value object, std::string_view key) {
  const std::optional<std::string_view> text = StringMember(object, key);
  return text ? Utf16(*text) : std::u16string();
}

/** The key lists a property's values may come from: "@global" and "@" + each restriction. */
void addRestrictionLists(const TSyntaxSupportLists& Styles, Value property, TElWideStrings& Items) {
  Styles.LoadKeyList(u"AutoComplete", u"@global", Items);
  const Value restrictions = ArrayMember(property, "restrictions");
  for (std::size_t i = 0; i < restrictions.Size(); ++i) {
    const Value restriction = restrictions.At(i);
    if (!restriction.IsString()) continue;
    // A restriction "color" asks for the key "@color". The lists are loaded in document order
    // after "@global", which matters to the hint lookup, where the first matching label wins.
    Styles.LoadKeyList(u"AutoComplete", u"@" + std::u16string(trimIniText(Utf16(restriction.String()))), Items);
  }
}

// ["E12", "FF52"] gives "(Edge 12, Firefox 52)". Codes that are not strings or expand to nothing
// are passed over before a comma is added, and if none remain the result is empty rather than
// "()".
std::u16string browserText(Value property) {
  const Value browsers = ArrayMember(property, "browsers");
  std::u16string joined;
  for (std::size_t i = 0; i < browsers.Size(); ++i) {
    const Value code = browsers.At(i);
    if (!code.IsString()) continue;
    const std::u16string text = ExpandBrowserCodes(Utf16(code.String()));
    if (text.empty()) continue;
    if (!joined.empty()) joined += u", ";
    joined += text;
  }
  return joined.empty() ? joined : u"(" + joined + u")";
}

}  // namespace

std::u16string ExpandBrowserCodes(std::u16string_view Code) {
  struct Prefix {
    std::u16string_view code;
    std::u16string_view name;
  };
  static constexpr Prefix kPrefixes[] = {
      {u"E", u"Edge "}, {u"FF", u"Firefox "}, {u"S", u"Safari "}, {u"C", u"Chrome "}, {u"IE", u"IE "}, {u"O", u"Opera "},
  };
  // The first matching prefix wins and the rest is copied unchecked: "S9.1" gives "Safari 9.1". No
  // code here begins with another one; a new code that starts with "E" would have to stand before
  // "E" to be reached.
  for (const Prefix& prefix : kPrefixes)
    if (Code.starts_with(prefix.code)) return std::u16string(prefix.name) + std::u16string(Code.substr(prefix.code.size()));
  return {};
}

void AddCssValueItem(TElWideStrings& Items, std::u16string_view Name, std::u16string_view Status,
                     std::u16string_view Description, std::u16string_view Syntax, std::u16string_view PropertyName) {
  const bool isProperty = PropertyName.empty();
  std::unique_ptr<TQXBitmap> entry = CreateBitmap(isProperty ? u'h' : u'9');
  entry->slabel = Name;
  // A property is inserted with its colon, so that its values can follow.
  entry->sValue = isProperty ? std::u16string(Name) + u":" : std::u16string(Name);
  if (isProperty) {
    // The status arrives with its suffix already on it, so "Nonstandard!" is set before the
    // description with one space. For a value, both Status and Syntax are ignored.
    entry->detail = Status.empty() ? std::u16string(Description) : std::u16string(Status) + u" " + std::u16string(Description);
    entry->documentation.value = custom_data::ExpandSyntaxTemplate(Syntax, Name);
  } else {
    entry->detail = Description;
  }
  entry->resolved = true;
  custom_data::AddCompletionEntry(Items, Name, std::move(entry));
}

void LoadCssHintFromJson(const TSyntaxSupportLists& Styles, const std::string& FileName,
                         std::u16string_view PropertyName, std::u16string_view Word, std::u16string& sHint,
                         std::u16string& sSyntax) {
  // Every Value below is a bare pointer into this document. The shared pointer must stay alive
  // until the function returns, because another call may replace or clear the cached copy
  // meanwhile.
  const std::shared_ptr<const custom_data::Document> document = cssDocuments().Get(FileName);
  if (!document) return;
  const Value properties = ArrayMember(document->Root(), "properties");
  if (!properties) return;
  PropertyName = withoutColon(PropertyName);

  if (PropertyName.empty()) {
    const Value property = findProperty(properties, Utf8(Word));
    if (!property) return;
    // Once the property is found both texts are overwritten, with empty text if the document has
    // none. The earlier returns leave them as the caller passed them.
    sHint = custom_data::DescriptionOf(property).value_or(std::u16string());
    sSyntax = stringOr(property, "syntax");
    return;
  }

  const Value property = findProperty(properties, Utf8(PropertyName));
  if (!property) return;
  TElWideStringList lists;
  addRestrictionLists(Styles, property, lists);
  // Function names may be listed with their parentheses, so the word "rgb" matches the label "rgb"
  // as well as "rgb()".
  const std::u16string call = std::u16string(Word) + u"()";
  for (int i = 0; i < lists.Count(); ++i) {
    const std::u16string label = lists.Get(i);
    if (!sameIniName(label, Word) && !sameIniName(label, call)) continue;
    // The cast gives null for a label with no object or with one of another type. The hint is then
    // emptied, and the search still ends here without trying the property's own values.
    const auto* entry = dynamic_cast<const TLSPCompletionItem*>(lists.GetObject(i));
    sHint = entry != nullptr ? entry->detail : std::u16string();
    return;
  }
  const Value value = findProperty(ArrayMember(property, "values"), Utf8(Word));
  if (value) sHint = custom_data::DescriptionOf(value).value_or(std::u16string());
}

void LoadCssCompletionFromJson(const TSyntaxSupportLists& Styles, TElWideStrings& Items, const std::string& FileName,
                               std::u16string_view PropertyName) {
  const std::shared_ptr<const custom_data::Document> document = cssDocuments().Get(FileName);
  if (!document) return;
  const Value properties = ArrayMember(document->Root(), "properties");
  if (!properties) return;
  PropertyName = withoutColon(PropertyName);

  if (!PropertyName.empty()) {
    const Value property = findProperty(properties, Utf8(PropertyName));
    if (!property) return;
    // The key lists go in before the property's own values, so in a sorted list that ignores
    // duplicates a label from a key list keeps its entry and the value of the same name is
    // dropped.
    addRestrictionLists(Styles, property, Items);
    const Value values = ArrayMember(property, "values");
    for (std::size_t i = 0; i < values.Size(); ++i) {
      const Value value = values.At(i);
      const std::optional<std::string_view> name = ElementName(value);
      if (!name) continue;
      AddCssValueItem(Items, Utf16(*name), u"", custom_data::DescriptionOf(value).value_or(std::u16string()), u"",
                      PropertyName);
    }
    return;
  }

  Items.RunInUpdate([&] {
    for (std::size_t i = 0; i < properties.Size(); ++i) {
      const Value property = properties.At(i);
      const std::optional<std::string_view> name = ElementName(property);
      if (!name) continue;
      std::u16string description = custom_data::DescriptionOf(property).value_or(std::u16string());
      const std::u16string browsers = browserText(property);
      if (!browsers.empty()) description = description.empty() ? browsers : description + u"\\n\\n" + browsers;
      // The empty last argument is what makes this a property entry; the value loop above passes
      // the non-empty PropertyName instead.
      AddCssValueItem(Items, Utf16(*name), custom_data::StatusText(property, u"!"), description,
                      stringOr(property, "syntax"), u"");
    }
  });
}

int CssCustomDataParseCount() { return cssDocuments().ParseCount(); }

// Only the documents are dropped: the parse count runs on, and a call still holding a document
// keeps it until it is done.
void ClearCssCustomData() { cssDocuments().Clear(); }

}  // namespace wexo
