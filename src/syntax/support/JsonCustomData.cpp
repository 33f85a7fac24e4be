/** @file JsonCustomData.cpp */
#include "syntax/support/JsonCustomData.h"

#include <filesystem>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/Codec.h"
#include "platform/File.h"

namespace wexo::custom_data {

namespace {

// Custom data is a few megabytes at most; a larger file is not custom data.
constexpr std::int64_t kLargestDocument = 64 * 1024 * 1024;

std::optional<std::string> readBytes(const std::string& path) {
  try {
    platform::File file(path, platform::File::Mode::Read);
    const std::int64_t size = file.size();
    if (size < 0 || size > kLargestDocument) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
      const std::size_t got = file.read(bytes.data() + done, bytes.size() - done);
      if (got == 0) break;
      done += got;
    }
    bytes.resize(done);
    return bytes;
  } catch (const platform::FileError&) {
    return std::nullopt;
  }
}

std::string cacheKeyOf(const std::string& path) {
  std::error_code error;
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
  return error ? path : canonical.string();
}

}  // namespace

bool Value::IsObject() const { return FDocument != nullptr && FDocument->FNodes[FIndex].kind == Document::Kind::Object; }
bool Value::IsArray() const { return FDocument != nullptr && FDocument->FNodes[FIndex].kind == Document::Kind::Array; }
bool Value::IsString() const { return FDocument != nullptr && FDocument->FNodes[FIndex].kind == Document::Kind::String; }
bool Value::IsTrue() const { return FDocument != nullptr && FDocument->FNodes[FIndex].kind == Document::Kind::True; }

std::string_view Value::String() const {
  if (!IsString()) return {};
  const Document::Node& node = FDocument->FNodes[FIndex];
  return std::string_view(FDocument->FText).substr(node.first, node.count);
}

Value Value::Member(std::string_view key) const {
  if (!IsObject()) return {};
  const Document::Node& node = FDocument->FNodes[FIndex];
  const std::string_view text(FDocument->FText);
  // The last of repeated keys counts, as it would in a map filled in order.
  for (std::uint32_t i = node.count; i-- > 0;) {
    const Document::Child& child = FDocument->FChildren[node.first + i];
    if (text.substr(child.keyOffset, child.keyLength) == key) return Value(FDocument, child.node);
  }
  return {};
}

std::size_t Value::Size() const { return IsArray() || IsObject() ? FDocument->FNodes[FIndex].count : 0; }

Value Value::At(std::size_t i) const {
  if (i >= Size()) return {};
  return Value(FDocument, FDocument->FChildren[FDocument->FNodes[FIndex].first + i].node);
}

/** Builds a Document from the parser's events. The children of the containers still open wait in
 *  one frame per level (kept for reuse) and move into the document when their container ends. */
class DocumentBuilder {
public:
  using Json = nlohmann::json;

  explicit DocumentBuilder(Document& document, std::size_t textSize) : FDocument(document) {
    // In custom data, strings and keys are some 55% of the text and a value takes about 26 bytes
    // of it: reserve a little more so that neither array grows nor much is left unused.
    FDocument.FText.reserve(textSize / 8 * 5);
    FDocument.FNodes.reserve(textSize / 24 + 16);
    FDocument.FChildren.reserve(textSize / 24 + 16);
  }

  bool null() { return add(Document::Kind::Null); }
  bool boolean(bool value) { return add(value ? Document::Kind::True : Document::Kind::False); }
  bool number_integer(Json::number_integer_t) { return add(Document::Kind::Number); }
  bool number_unsigned(Json::number_unsigned_t) { return add(Document::Kind::Number); }
  bool number_float(Json::number_float_t, const Json::string_t&) { return add(Document::Kind::Number); }
  bool string(Json::string_t& value) {
    const std::uint32_t offset = appendText(value);
    if (!add(Document::Kind::String)) return false;
    FDocument.FNodes.back().first = offset;
    FDocument.FNodes.back().count = static_cast<std::uint32_t>(value.size());
    return true;
  }
  bool binary(Json::binary_t&) { return false; }
  bool start_object(std::size_t) { return open(Document::Kind::Object); }
  bool key(Json::string_t& value) {
    FKeyLength = static_cast<std::uint32_t>(value.size());
    FKeyOffset = appendText(value);
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(Document::Kind::Array); }
  bool end_array() { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
  struct Frame {
    std::uint32_t node = 0;
    std::vector<Document::Child> children;
  };

  std::uint32_t appendText(std::string_view text) {
    const auto offset = static_cast<std::uint32_t>(FDocument.FText.size());
    FDocument.FText.append(text);
    return offset;
  }

  bool add(Document::Kind kind) {
    const auto index = static_cast<std::uint32_t>(FDocument.FNodes.size());
    FDocument.FNodes.push_back(Document::Node{kind, 0, 0});
    if (FDepth > 0) {
      FFrames[FDepth - 1].children.push_back(Document::Child{FKeyOffset, FKeyLength, index});
      FKeyOffset = FKeyLength = 0;
    }
    return true;
  }

  bool open(Document::Kind kind) {
    const auto index = static_cast<std::uint32_t>(FDocument.FNodes.size());
    add(kind);
    if (FDepth == FFrames.size()) FFrames.emplace_back();
    Frame& frame = FFrames[FDepth++];
    frame.node = index;
    frame.children.clear();
    return true;
  }

  bool close() {
    if (FDepth == 0) return false;
    Frame& frame = FFrames[--FDepth];
    Document::Node& node = FDocument.FNodes[frame.node];
    node.first = static_cast<std::uint32_t>(FDocument.FChildren.size());
    node.count = static_cast<std::uint32_t>(frame.children.size());
    FDocument.FChildren.insert(FDocument.FChildren.end(), frame.children.begin(), frame.children.end());
    return true;
  }

  Document& FDocument;
  std::vector<Frame> FFrames;
  std::size_t FDepth = 0;
  std::uint32_t FKeyOffset = 0;
  std::uint32_t FKeyLength = 0;
};

std::optional<Document> Document::Parse(std::string_view text) {
  Document document;
  DocumentBuilder builder(document, text.size());
  if (!nlohmann::json::sax_parse(text.begin(), text.end(), &builder)) return std::nullopt;
  if (document.FNodes.empty()) return std::nullopt;
  return document;
}

std::shared_ptr<const Document> DocumentCache::Get(const std::string& FileName) {
  const std::string key = cacheKeyOf(FileName);
  const std::optional<platform::FileStamp> stamp = platform::fileStamp(FileName);
  std::lock_guard lock(FLock);
  const auto found = FDocuments.find(key);
  if (found != FDocuments.end() && stamp && found->second.stamp == stamp) return found->second.document;

  const std::optional<std::string> bytes = readBytes(FileName);
  if (!bytes) return nullptr;
  ++FParseCount;
  std::optional<Document> document = Document::Parse(JsonTextOf(*bytes));
  if (!document) return nullptr;
  auto shared = std::make_shared<const Document>(std::move(*document));
  FDocuments[key] = Cached{stamp, shared};
  return shared;
}

int DocumentCache::ParseCount() const {
  std::lock_guard lock(FLock);
  return FParseCount;
}

void DocumentCache::Clear() {
  std::lock_guard lock(FLock);
  FDocuments.clear();
}

std::string JsonTextOf(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return std::string(bytes.substr(3));
  if (bytes.starts_with("\xFF\xFE")) return Utf8(platform::decodeBytes(1200, bytes.substr(2)));
  if (bytes.starts_with("\xFE\xFF")) return Utf8(platform::decodeBytes(1201, bytes.substr(2)));
  return std::string(bytes);
}

std::u16string Utf16(std::string_view utf8) { return platform::decodeBytes(platform::kCodePageUtf8, utf8); }

std::string Utf8(std::u16string_view text) { return platform::encodeText(platform::kCodePageUtf8, text); }

std::optional<std::string_view> StringMember(Value object, std::string_view key) {
  const Value member = object.Member(key);
  if (!member.IsString()) return std::nullopt;
  return member.String();
}

Value ArrayMember(Value object, std::string_view key) {
  const Value member = object.Member(key);
  return member.IsArray() ? member : Value();
}

std::optional<std::string_view> ElementName(Value element) { return StringMember(element, "name"); }

std::optional<std::u16string> DescriptionOf(Value object) {
  const Value description = object.Member("description");
  if (description.IsString()) return Utf16(description.String());
  if (const std::optional<std::string_view> value = StringMember(description, "value")) return Utf16(*value);
  return std::nullopt;
}

std::u16string StatusText(Value object, std::u16string_view suffix) {
  const std::optional<std::string_view> status = StringMember(object, "status");
  if (!status || status->empty()) return {};
  std::u16string text = Utf16(*status);
  if (!text.empty() && text.front() >= u'a' && text.front() <= u'z') text.front() = static_cast<char16_t>(text.front() - u'a' + u'A');
  text += suffix;
  return text;
}

std::u16string ExpandSyntaxTemplate(std::u16string_view syntax, std::u16string_view name) {
  std::u16string text(syntax);
  constexpr std::u16string_view placeholder = u"$(name)";
  const std::size_t at = text.find(placeholder);
  if (at != std::u16string::npos) text.replace(at, placeholder.size(), name);
  return text;
}

void AddCompletionEntry(TElWideStrings& Items, std::u16string_view label, std::unique_ptr<TQXBitmap> entry) {
  if (const auto* list = dynamic_cast<const TElWideStringList*>(&Items);
      list != nullptr && list->Sorted() && list->Duplicates() == TDuplicates::dupIgnore) {
    int index = 0;
    if (list->Find(label, index)) return;
  }
  Items.AddObject(label, entry.release());
}

}  // namespace wexo::custom_data
