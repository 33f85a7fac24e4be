/** @file JsonHTML.h
 *  The HTML custom-data reader: hint texts and completion entries for tags, their attributes and
 *  the attributes' value sets, from a JSON document whose root holds "tags", "globalAttributes"
 *  and "valueSets". */
#pragma once

#include <string>
#include <string_view>

#include "text/strings/QXUnicodeStrings.h"

namespace wexo {

/** With an attribute, the description of the global attribute of that name, else of the tag's
 *  own attribute; without one, the tag's description. `sHint` stays as it is when there is none. */
void LoadHtmlHintFromJson(const std::string& FileName, std::u16string_view Tag, std::u16string_view Attribute,
                          std::u16string& sHint);
/** No tag: one entry per tag. A tag without key: its global and own attributes. Tag and key: the
 *  values of that attribute's value set. With `bStopTags` void tags are passed over. */
void LoadHtmlCompletionFromJson(TElWideStrings& Items, const std::string& FileName, std::u16string_view Tag,
                                std::u16string_view Key, bool bStartTags, bool bStopTags);
/** How many times an HTML file was read and parsed in this process. */
[[nodiscard]] int HtmlCustomDataParseCount();
/** Forgets the parsed HTML documents; the next request reads its file again. */
void ClearHtmlCustomData();

}  // namespace wexo
