/** @file JsonHTML.cpp */
#include "syntax/support/JsonHTML.h"

#include "syntax/support/JsonCustomData.h"
#include "text/ini/IniEngine.h"

namespace wexo {

using custom_data::ArrayMember;
using custom_data::ElementName;
using custom_data::StringMember;
using custom_data::Utf16;
using custom_data::Utf8;

namespace {

custom_data::DocumentCache& htmlDocuments() {
  static custom_data::DocumentCache cache;
  return cache;
}

bool isVoid(const nlohmann::json& tag) {
  const auto found = tag.find("void");
  return found != tag.end() && found->is_boolean() && found->get<bool>();
}

const nlohmann::json* findNamed(const nlohmann::json* list, const std::string& name) {
  if (list == nullptr) return nullptr;
  for (const nlohmann::json& element : *list) {
    const std::string* found = ElementName(element);
    if (found != nullptr && *found == name) return &element;
  }
  return nullptr;
}

/** The first tag of that name; a void tag does not count when end tags are asked for. */
const nlohmann::json* findTag(const nlohmann::json& document, const std::string& name, bool bStopTags) {
  const nlohmann::json* tag = findNamed(ArrayMember(document, "tags"), name);
  return tag != nullptr && bStopTags && isVoid(*tag) ? nullptr : tag;
}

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
  if (!entry) return;
  entry->slabel = Label;
  entry->sValue = InsertText;
  entry->detail = Detail;
  entry->documentation.value = custom_data::ExpandSyntaxTemplate(Template, Tag);
  entry->resolved = true;
  custom_data::AddCompletionEntry(Items, Label, std::move(entry));
}

void addAttributeEntries(TElWideStrings& Items, const nlohmann::json* attributes, char16_t plainGlyph) {
  if (attributes == nullptr) return;
  for (const nlohmann::json& attribute : *attributes) {
    const std::string* name = ElementName(attribute);
    if (name == nullptr) continue;
    const std::u16string label = Utf16(*name);
    const char16_t glyph = label.starts_with(u"on") ? u'e' : plainGlyph;
    AddHtmlValueItem(Items, label, label + u"=\"\"", custom_data::DescriptionOf(attribute).value_or(std::u16string()), u"",
                     label, glyph);
  }
}

void LoadHtmlValueSetFromJson(const nlohmann::json& document, const nlohmann::json& attribute, TElWideStrings& Items) {
  const std::string* setName = StringMember(attribute, "valueSet");
  if (setName == nullptr || setName->empty()) return;
  const nlohmann::json* set = findNamed(ArrayMember(document, "valueSets"), *setName);
  if (set == nullptr) return;
  const nlohmann::json* values = ArrayMember(*set, "values");
  if (values == nullptr) return;
  const std::u16string detail = custom_data::DescriptionOf(attribute).value_or(std::u16string());
  for (const nlohmann::json& value : *values) {
    const std::string* name = ElementName(value);
    if (name == nullptr) continue;
    const std::u16string label = Utf16(*name);
    AddHtmlValueItem(Items, label, u"", detail, u"", label, u'9');
  }
}

}  // namespace

void LoadHtmlHintFromJson(const std::string& FileName, std::u16string_view Tag, std::u16string_view Attribute,
                          std::u16string& sHint) {
  const std::shared_ptr<const nlohmann::json> document = htmlDocuments().Get(FileName);
  if (!document || ArrayMember(*document, "tags") == nullptr) return;
  const std::string tagName = Utf8(Tag);

  std::optional<std::u16string> hint;
  if (!Attribute.empty()) {
    const std::string attributeName = Utf8(Attribute);
    const nlohmann::json* attribute = findNamed(ArrayMember(*document, "globalAttributes"), attributeName);
    if (attribute == nullptr) {
      if (const nlohmann::json* tag = findTag(*document, tagName, false))
        attribute = findNamed(ArrayMember(*tag, "attributes"), attributeName);
    }
    if (attribute != nullptr) hint = custom_data::DescriptionOf(*attribute);
  } else if (const nlohmann::json* tag = findTag(*document, tagName, false)) {
    hint = custom_data::DescriptionOf(*tag);
  }
  if (hint) sHint = std::move(*hint);
}

void LoadHtmlCompletionFromJson(TElWideStrings& Items, const std::string& FileName, std::u16string_view Tag,
                                std::u16string_view Key, bool bStartTags, bool bStopTags) {
  const std::shared_ptr<const nlohmann::json> document = htmlDocuments().Get(FileName);
  if (!document) return;
  const nlohmann::json* tags = ArrayMember(*document, "tags");
  if (tags == nullptr) return;
  const std::u16string_view tag = trimIniText(Tag);
  const std::string tagName = Utf8(tag);

  Items.RunInUpdate([&] {
    if (!tag.empty() && !Key.empty()) {
      const std::string key = Utf8(Key);
      const nlohmann::json* attribute = findNamed(ArrayMember(*document, "globalAttributes"), key);
      if (attribute == nullptr) {
        if (const nlohmann::json* found = findTag(*document, tagName, bStopTags))
          attribute = findNamed(ArrayMember(*found, "attributes"), key);
      }
      if (attribute != nullptr) LoadHtmlValueSetFromJson(*document, *attribute, Items);
      return;
    }
    if (!tag.empty()) {
      addAttributeEntries(Items, ArrayMember(*document, "globalAttributes"), u'g');
      if (const nlohmann::json* found = findTag(*document, tagName, bStopTags))
        addAttributeEntries(Items, ArrayMember(*found, "attributes"), u'h');
      return;
    }
    for (const nlohmann::json& element : *tags) {
      const std::string* name = ElementName(element);
      if (name == nullptr) continue;
      const bool voidTag = isVoid(element);
      if (bStopTags && voidTag) continue;
      const std::u16string label = Utf16(*name);
      const std::optional<std::u16string> description = custom_data::DescriptionOf(element);
      const std::u16string detail = description ? custom_data::StatusText(element, u"! ") + *description : std::u16string();
      const std::string* syntax = StringMember(element, "syntax");
      AddHtmlValueItem(Items, label, insertTextOf(label, voidTag, bStartTags, bStopTags), detail,
                       syntax != nullptr ? Utf16(*syntax) : std::u16string(), label, u'x');
    }
  });
}

int HtmlCustomDataParseCount() { return htmlDocuments().ParseCount(); }

void ClearHtmlCustomData() { htmlDocuments().Clear(); }

}  // namespace wexo
