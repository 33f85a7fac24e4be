/** @file JsonHTML.cpp */
#include "syntax/support/JsonHTML.h"

#include "syntax/support/JsonCustomData.h"
#include "text/ini/IniEngine.h"

namespace wexo {

using custom_data::ArrayMember;
using custom_data::ElementName;
using custom_data::StringMember;
using custom_data::Value;
using custom_data::Utf16;
using custom_data::Utf8;

namespace {

// Answers hint and completion requests for HTML from a JSON document. Both entry points fetch the
// document through one cache shared by the whole process and return without output when there is
// no document or its root yields no "tags". Completion works on three levels, chosen by which of
// tag and key are empty: the tag names, the attributes of one tag, or the values of one attribute.
// Entries for all three levels are built by AddHtmlValueItem, which hands them to the list.
custom_data::DocumentCache& htmlDocuments() {
  static custom_data::DocumentCache cache;
  return cache;
}

bool isVoid(Value tag) { return tag.Member("void").IsTrue(); }

// Scans in document order with a case-sensitive comparison, so the first of several equal names
// wins and elements without a name are passed over. The empty Value returned at the end tests as
// false, which is how callers recognise "not found".
Value findNamed(Value list, std::string_view name) {
  for (std::size_t i = 0; i < list.Size(); ++i) {
    const Value element = list.At(i);
    const std::optional<std::string_view> found = ElementName(element);
    if (found && *found == name) return element;
  }
  return {};
}

/** The first tag of that name; a void tag does not count when end tags are asked for. */
Value findTag(Value document, std::string_view name, bool bStopTags) {
  const Value tag = findNamed(ArrayMember(document, "tags"), name);
  return tag && bStopTags && isVoid(tag) ? Value() : tag;
}

// The end-tag flag wins when both flags are set. For "div" the results are "div>" with bStopTags,
// "div" with bStartTags and "<div>?</div>" with neither; a void "br" with neither gives "<br? />".
std::u16string insertTextOf(std::u16string_view name, bool isVoidTag, bool bStartTags, bool bStopTags) {
  const std::u16string tag(name);
  if (bStopTags) return tag + u">";
  if (bStartTags) return tag;
  if (isVoidTag) return u"<" + tag + u"? />";
  return u"<" + tag + u">?</" + tag + u">";
}

void AddHtmlValueItem(TElWideStrings& Items, std::u16string_view Label, std::u16string_view InsertText,
                      std::u16string_view Detail, std::u16string_view Template, std::u16string_view Tag, char16_t Glyph) {
  std::unique_ptr<TQXBitmap> entry = CreateBitmap(Glyph);
  // CreateBitmap gives nothing for 0 and "-", and then no line is added at all. The glyphs used in
  // this namespace (e, g, h, x, 9) all yield an entry.
  if (!entry) return;
  entry->slabel = Label;
  entry->sValue = InsertText;
  entry->detail = Detail;
  entry->documentation.value = custom_data::ExpandSyntaxTemplate(Template, Tag);
  entry->resolved = true;
  custom_data::AddCompletionEntry(Items, Label, std::move(entry));
}

void addAttributeEntries(TElWideStrings& Items, Value attributes, char16_t plainGlyph) {
  for (std::size_t i = 0; i < attributes.Size(); ++i) {
    const Value attribute = attributes.At(i);
    const std::optional<std::string_view> name = ElementName(attribute);
    if (!name) continue;
    const std::u16string label = Utf16(*name);
    // The prefix alone decides: "onclick" gets the glyph "e" whichever group it comes from, while
    // other names keep the caller's glyph, "g" for global and "h" for the tag's own attributes.
    const char16_t glyph = label.starts_with(u"on") ? u'e' : plainGlyph;
    AddHtmlValueItem(Items, label, label + u"=\"\"", custom_data::DescriptionOf(attribute).value_or(std::u16string()), u"",
                     label, glyph);
  }
}

// Follows the attribute's "valueSet" name to the set of that name under the root's "valueSets" and
// lists its "values". A missing link on that path adds nothing, which lets LoadHTMLUserMenu fall
// back on the ini key list.
void LoadHtmlValueSetFromJson(Value document, Value attribute, TElWideStrings& Items) {
  const std::optional<std::string_view> setName = StringMember(attribute, "valueSet");
  if (!setName || setName->empty()) return;
  const Value values = ArrayMember(findNamed(ArrayMember(document, "valueSets"), *setName), "values");
  if (!values) return;
  const std::u16string detail = custom_data::DescriptionOf(attribute).value_or(std::u16string());
  for (std::size_t i = 0; i < values.Size(); ++i) {
    const std::optional<std::string_view> name = ElementName(values.At(i));
    if (!name) continue;
    const std::u16string label = Utf16(*name);
    // The insert text stays empty, and each value carries the attribute's description, as the set
    // is reached through that attribute.
    AddHtmlValueItem(Items, label, u"", detail, u"", label, u'9');
  }
}

}  // namespace

void LoadHtmlHintFromJson(const std::string& FileName, std::u16string_view Tag, std::u16string_view Attribute,
                          std::u16string& sHint) {
  const std::shared_ptr<const custom_data::Document> parsed = htmlDocuments().Get(FileName);
  if (!parsed) return;
  const Value document = parsed->Root();
  if (!ArrayMember(document, "tags")) return;
  const std::string tagName = Utf8(Tag);

  // Stays unset when nothing was found, so that only a real description replaces the caller's
  // text.
  std::optional<std::u16string> hint;
  if (!Attribute.empty()) {
    const std::string attributeName = Utf8(Attribute);
    Value attribute = findNamed(ArrayMember(document, "globalAttributes"), attributeName);
    if (!attribute) {
      // Passing false keeps void tags in the search: they have attributes and hints like other
      // tags.
      if (const Value tag = findTag(document, tagName, false)) attribute = findNamed(ArrayMember(tag, "attributes"), attributeName);
    }
    if (attribute) hint = custom_data::DescriptionOf(attribute);
  } else if (const Value tag = findTag(document, tagName, false)) {
    hint = custom_data::DescriptionOf(tag);
  }
  if (hint) sHint = std::move(*hint);
}

void LoadHtmlCompletionFromJson(TElWideStrings& Items, const std::string& FileName, std::u16string_view Tag,
                                std::u16string_view Key, bool bStartTags, bool bStopTags) {
  const std::shared_ptr<const custom_data::Document> parsed = htmlDocuments().Get(FileName);
  if (!parsed) return;
  const Value document = parsed->Root();
  const Value tags = ArrayMember(document, "tags");
  if (!tags) return;
  const std::u16string_view tag = trimIniText(Tag);
  const std::string tagName = Utf8(tag);

  // A return inside the lambda ends only the filling; control still goes back to RunInUpdate.
  Items.RunInUpdate([&] {
    if (!tag.empty() && !Key.empty()) {
      const std::string key = Utf8(Key);
      Value attribute = findNamed(ArrayMember(document, "globalAttributes"), key);
      if (!attribute) {
        if (const Value found = findTag(document, tagName, bStopTags)) attribute = findNamed(ArrayMember(found, "attributes"), key);
      }
      if (attribute) LoadHtmlValueSetFromJson(document, attribute, Items);
      // Returns even when the attribute is unknown, so a request for values does not turn into a
      // list of attributes.
      return;
    }
    if (!tag.empty()) {
      // Global attributes are offered even when the tag itself is not found in the document.
      addAttributeEntries(Items, ArrayMember(document, "globalAttributes"), u'g');
      if (const Value found = findTag(document, tagName, bStopTags)) addAttributeEntries(Items, ArrayMember(found, "attributes"), u'h');
      return;
    }
    for (std::size_t i = 0; i < tags.Size(); ++i) {
      const Value element = tags.At(i);
      const std::optional<std::string_view> name = ElementName(element);
      if (!name) continue;
      const bool voidTag = isVoid(element);
      if (bStopTags && voidTag) continue;
      const std::u16string label = Utf16(*name);
      const std::optional<std::u16string> description = custom_data::DescriptionOf(element);
      // The status text is only a prefix to a description; a tag without one gets an empty detail,
      // whatever its status.
      const std::u16string detail = description ? custom_data::StatusText(element, u"! ") + *description : std::u16string();
      const std::optional<std::string_view> syntax = StringMember(element, "syntax");
      AddHtmlValueItem(Items, label, insertTextOf(label, voidTag, bStartTags, bStopTags), detail,
                       syntax ? Utf16(*syntax) : std::u16string(), label, u'x');
    }
  });
}

int HtmlCustomDataParseCount() { return htmlDocuments().ParseCount(); }

void ClearHtmlCustomData() { htmlDocuments().Clear(); }

}  // namespace wexo
