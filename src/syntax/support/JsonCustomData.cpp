/** @file JsonCustomData.cpp */
#include "syntax/support/JsonCustomData.h"

#include <filesystem>
#include <system_error>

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

std::shared_ptr<const nlohmann::json> DocumentCache::Get(const std::string& FileName) {
  const std::string key = cacheKeyOf(FileName);
  const std::optional<platform::FileStamp> stamp = platform::fileStamp(FileName);
  std::lock_guard lock(FLock);
  const auto found = FDocuments.find(key);
  if (found != FDocuments.end() && stamp && found->second.stamp == stamp) return found->second.document;

  const std::optional<std::string> bytes = readBytes(FileName);
  if (!bytes) return nullptr;
  ++FParseCount;
  std::optional<nlohmann::json> document = ParseJson(JsonTextOf(*bytes));
  if (!document) return nullptr;
  auto shared = std::make_shared<const nlohmann::json>(std::move(*document));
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

std::optional<nlohmann::json> ParseJson(std::string_view text) {
  nlohmann::json document = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (document.is_discarded()) return std::nullopt;
  return document;
}

std::u16string Utf16(std::string_view utf8) { return platform::decodeBytes(platform::kCodePageUtf8, utf8); }

std::string Utf8(std::u16string_view text) { return platform::encodeText(platform::kCodePageUtf8, text); }

const std::string* StringMember(const nlohmann::json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get_ptr<const std::string*>() : nullptr;
}

const nlohmann::json* ArrayMember(const nlohmann::json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(key);
  return found != object.end() && found->is_array() ? &*found : nullptr;
}

const std::string* ElementName(const nlohmann::json& element) { return StringMember(element, "name"); }

std::optional<std::u16string> DescriptionOf(const nlohmann::json& object) {
  if (!object.is_object()) return std::nullopt;
  const auto found = object.find("description");
  if (found == object.end()) return std::nullopt;
  if (found->is_string()) return Utf16(found->get_ref<const std::string&>());
  if (const std::string* value = StringMember(*found, "value")) return Utf16(*value);
  return std::nullopt;
}

std::u16string StatusText(const nlohmann::json& object, std::u16string_view suffix) {
  const std::string* status = StringMember(object, "status");
  if (status == nullptr || status->empty()) return {};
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
