/** @file JsonCustomData.h
 *  What the HTML and CSS custom-data readers share: the parsed-document cache, text conversion
 *  between the documents' UTF-8 and the editor's UTF-16, and adding entries to a completion list.
 *  Internal to the readers (it exposes the JSON library). */
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/FileStamp.h"
#include "syntax/support/QXBitmap.h"
#include "text/strings/QXUnicodeStrings.h"

namespace wexo::custom_data {

/** Parsed custom-data documents, one per file, reused while the file's stamp (device, inode,
 *  size and times) stays the same. A file that cannot be read or does not parse gives nothing
 *  and leaves what was cached, so the next request tries again. */
class DocumentCache {
public:
  [[nodiscard]] std::shared_ptr<const nlohmann::json> Get(const std::string& FileName);
  /** How many times a file was read and parsed (tests check the reuse). */
  [[nodiscard]] int ParseCount() const;
  /** Forgets every parsed document (benchmarks measure a first open with it). */
  void Clear();

private:
  struct Cached {
    std::optional<platform::FileStamp> stamp;
    std::shared_ptr<const nlohmann::json> document;
  };
  mutable std::mutex FLock;
  std::map<std::string, Cached> FDocuments;
  int FParseCount = 0;
};

/** The JSON text of a file's bytes: UTF-8 (a UTF-8 mark dropped), or UTF-16 with its mark. */
[[nodiscard]] std::string JsonTextOf(std::string_view bytes);
/** The parsed document, or nothing when the text is no JSON. */
[[nodiscard]] std::optional<nlohmann::json> ParseJson(std::string_view text);

[[nodiscard]] std::u16string Utf16(std::string_view utf8);
[[nodiscard]] std::string Utf8(std::u16string_view text);

/** The string member `key` of an object, nothing when missing or no string. */
[[nodiscard]] const std::string* StringMember(const nlohmann::json& object, const char* key);
/** The array member `key` of an object, nothing when missing or no array. */
[[nodiscard]] const nlohmann::json* ArrayMember(const nlohmann::json& object, const char* key);
/** The name of an array element that is an object with a string "name", else nothing. */
[[nodiscard]] const std::string* ElementName(const nlohmann::json& element);
/** A description: a string, or an object whose "value" is a string. */
[[nodiscard]] std::optional<std::u16string> DescriptionOf(const nlohmann::json& object);
/** `status` with its first letter upper-cased and `suffix` after it; empty for no status. */
[[nodiscard]] std::u16string StatusText(const nlohmann::json& object, std::u16string_view suffix);
/** `syntax` with its first "$(name)" replaced by `name`. */
[[nodiscard]] std::u16string ExpandSyntaxTemplate(std::u16string_view syntax, std::u16string_view name);

/** Adds `label` with `entry` as its object. A list that is sorted and ignores duplicates keeps
 *  the entry it already has under that label. */
void AddCompletionEntry(TElWideStrings& Items, std::u16string_view label, std::unique_ptr<TQXBitmap> entry);

}  // namespace wexo::custom_data
