/** @file JsonCustomData.h
 *  What the HTML and CSS custom-data readers share: the parsed-document cache, text conversion
 *  between the documents' UTF-8 and the editor's UTF-16, and adding entries to a completion list.
 *  Internal to the readers. */
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileStamp.h"
#include "syntax/support/QXBitmap.h"
#include "text/strings/QXUnicodeStrings.h"

namespace wexo::custom_data {

class Document;

/** One value of a parsed document, or nothing (a missing member). A small handle: copy it. */
class Value {
public:
  Value() = default;
  Value(const Document* document, std::uint32_t index) : FDocument(document), FIndex(index) {}

  [[nodiscard]] explicit operator bool() const { return FDocument != nullptr; }
  [[nodiscard]] bool IsObject() const;
  [[nodiscard]] bool IsArray() const;
  [[nodiscard]] bool IsString() const;
  /** A boolean true (anything else is false). */
  [[nodiscard]] bool IsTrue() const;
  /** The text of a string; empty for anything else. */
  [[nodiscard]] std::string_view String() const;
  /** The member `key` of an object (the last one when a key repeats); nothing when missing. */
  [[nodiscard]] Value Member(std::string_view key) const;
  /** The elements of an array, the members of an object; 0 otherwise. */
  [[nodiscard]] std::size_t Size() const;
  [[nodiscard]] Value At(std::size_t i) const;

private:
  const Document* FDocument = nullptr;
  std::uint32_t FIndex = 0;
};

/** A parsed JSON document in a compact form: the values in one array, their children in a second,
 *  every string and key in one text. Reading it is what the custom data needs and no more: a few
 *  large allocations instead of one per value, string and member. */
class Document {
public:
  enum class Kind : std::uint8_t { Null, False, True, Number, String, Array, Object };
  struct Node {
    Kind kind = Kind::Null;
    std::uint32_t first = 0;  // string: offset in the text; array, object: first child in the children
    std::uint32_t count = 0;  // string: length; array, object: children
  };
  struct Child {
    std::uint32_t keyOffset = 0;
    std::uint32_t keyLength = 0;
    std::uint32_t node = 0;
  };

  /** The parsed document, or nothing when the text is no JSON. */
  [[nodiscard]] static std::optional<Document> Parse(std::string_view text);

  [[nodiscard]] Value Root() const { return Value(this, 0); }

private:
  friend class Value;
  friend class DocumentBuilder;
  std::vector<Node> FNodes;
  std::vector<Child> FChildren;
  std::string FText;
};

/** Parsed custom-data documents, one per file, reused while the file's stamp (device, inode,
 *  size and times) stays the same. A file that cannot be read or does not parse gives nothing
 *  and leaves what was cached, so the next request tries again. */
class DocumentCache {
public:
  [[nodiscard]] std::shared_ptr<const Document> Get(const std::string& FileName);
  /** How many times a file was read and parsed (tests check the reuse). */
  [[nodiscard]] int ParseCount() const;
  /** Forgets every parsed document (benchmarks measure a first open with it). */
  void Clear();

private:
  struct Cached {
    std::optional<platform::FileStamp> stamp;
    std::shared_ptr<const Document> document;
  };
  mutable std::mutex FLock;
  std::map<std::string, Cached> FDocuments;
  int FParseCount = 0;
};

/** The JSON text of a file's bytes: UTF-8 (a UTF-8 mark dropped), or UTF-16 with its mark. */
[[nodiscard]] std::string JsonTextOf(std::string_view bytes);

[[nodiscard]] std::u16string Utf16(std::string_view utf8);
[[nodiscard]] std::string Utf8(std::u16string_view text);

/** The string member `key` of an object, nothing when missing or no string. */
[[nodiscard]] std::optional<std::string_view> StringMember(Value object, std::string_view key);
/** The array member `key` of an object, nothing when missing or no array. */
[[nodiscard]] Value ArrayMember(Value object, std::string_view key);
/** The name of an array element that is an object with a string "name", else nothing. */
[[nodiscard]] std::optional<std::string_view> ElementName(Value element);
/** A description: a string, or an object whose "value" is a string. */
[[nodiscard]] std::optional<std::u16string> DescriptionOf(Value object);
/** `status` with its first letter upper-cased and `suffix` after it; empty for no status. */
[[nodiscard]] std::u16string StatusText(Value object, std::u16string_view suffix);
/** `syntax` with its first "$(name)" replaced by `name`. */
[[nodiscard]] std::u16string ExpandSyntaxTemplate(std::u16string_view syntax, std::u16string_view name);

/** Adds `label` with `entry` as its object. A list that is sorted and ignores duplicates keeps
 *  the entry it already has under that label. */
void AddCompletionEntry(TElWideStrings& Items, std::u16string_view label, std::unique_ptr<TQXBitmap> entry);

}  // namespace wexo::custom_data
