/** @file JsonCSS.h
 *  The CSS custom-data reader: hint texts and completion entries for CSS properties and their
 *  values, from a JSON document whose root holds "properties" (each with "name", "description",
 *  "syntax", "status", "browsers", "restrictions" and "values"). */
#pragma once

#include <string>
#include <string_view>

#include "text/strings/QXUnicodeStrings.h"

namespace wexo {

class TSyntaxSupportLists;

/** Without a property name, the hint and syntax of the property named `Word`; with one, the help
 *  of `Word` among the key lists the property's restrictions name, else the description of its
 *  value `Word` (the syntax text is then left as it is). */
void LoadCssHintFromJson(const TSyntaxSupportLists& Styles, const std::string& FileName,
                         std::u16string_view PropertyName, std::u16string_view Word, std::u16string& sHint,
                         std::u16string& sSyntax);
/** Without a property name, one entry per property; with one, the key lists its restrictions
 *  name and one entry per value. */
void LoadCssCompletionFromJson(const TSyntaxSupportLists& Styles, TElWideStrings& Items, const std::string& FileName,
                               std::u16string_view PropertyName);
/** One entry: a property (glyph "h") when `PropertyName` is empty, else a value of it (glyph "9"). */
void AddCssValueItem(TElWideStrings& Items, std::u16string_view Name, std::u16string_view Status,
                     std::u16string_view Description, std::u16string_view Syntax, std::u16string_view PropertyName);
/** "E12" gives "Edge 12", "FF52" "Firefox 52", "S" Safari, "C" Chrome, "IE" IE, "O" Opera; any
 *  other code the empty text. */
[[nodiscard]] std::u16string ExpandBrowserCodes(std::u16string_view Code);
/** How many times a CSS file was read and parsed in this process. */
[[nodiscard]] int CssCustomDataParseCount();
/** Forgets the parsed CSS documents; the next request reads its file again. */
void ClearCssCustomData();

}  // namespace wexo
