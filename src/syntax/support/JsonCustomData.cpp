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

// Returns the whole file or nothing: a file error, a negative size and a size over the limit all
// look the same to the caller. An empty file gives an empty string, which then fails to parse.
std::optional<std::string> readBytes(const std::string& path) {
  try {
    platform::File file(path, platform::File::Mode::Read);
    const std::int64_t size = file.size();
    // The limit also keeps the document's 32-bit offsets and indexes sufficient. Even UTF-16
    // input, which can grow by half when turned into UTF-8, stays near 96 MB, far below 4 GB.
    if (size < 0 || size > kLargestDocument) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    std::size_t done = 0;
    // One read may deliver less than was asked for, so it repeats until the buffer is full. If the
    // file ends early, the resize below cuts off the unused zero bytes.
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

// Resolves links and relative parts so that different spellings of one path share a cache entry.
// The weak form accepts a path that does not exist; on an error the path as given is the key.
std::string cacheKeyOf(const std::string& path) {
  std::error_code error;
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
  return error ? path : canonical.string();
}

}  // namespace

// The null test comes first in these four checks, so an empty Value answers false to each. Lookups
// can therefore be chained without testing every step.
bool Value::IsObject() const { return FDocument != nullptr && FDocument->FNodes[FIndex].kind == Document::Kind::Object; }
bool Value::IsArray() const { return FDocument != nullptr && FDocument->FNodes[FIndex].kind == Document::Kind::Array; }
bool Value::IsString() const { return FDocument != nullptr && FDocument->FNodes[FIndex].kind == Document::Kind::String; }
bool Value::IsTrue() const { return FDocument != nullptr && FDocument->FNodes[FIndex].kind == Document::Kind::True; }

std::string_view Value::String() const {
  if (!IsString()) return {};
  const Document::Node& node = FDocument->FNodes[FIndex];
  // The view points into the document's own text and is valid only as long as that document lives.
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
  // Size() is 0 for an empty Value and for scalars, so this one test also protects the node access
  // below. For an object this gives the member's value without its key.
  if (i >= Size()) return {};
  return Value(FDocument, FDocument->FChildren[FDocument->FNodes[FIndex].first + i].node);
}

/** Reads JSON text (RFC 8259, strictly: no comments, no trailing commas, valid UTF-8, paired
 *  surrogates) straight into a Document, without a tree of its own and without recursion, so a
 *  deeply nested file cannot exhaust the stack. The children of the containers still open wait in
 *  one frame per level (kept for reuse) and move into the document when their container ends. */
class DocumentBuilder {
public:
  DocumentBuilder(Document& document, std::string_view text)
      : FDocument(document), FAt(text.data()), FEnd(text.data() + text.size()) {
    // In custom data, strings and keys are some 55% of the text and a value takes about 26 bytes
    // of it: reserve a little more so that neither array grows nor much is left unused.
    FDocument.FText.reserve(text.size() / 8 * 5);
    FDocument.FNodes.reserve(text.size() / 24 + 16);
    FDocument.FChildren.reserve(text.size() / 24 + 16);
  }

  // Each pass of the loop either closes the innermost container or reads one item into it. For
  // {"a":[1]} the passes read the key with "[", then 1, then "]", then "}", and depth 0 ends the
  // loop. A scalar root never enters it.
  bool Read() {
    if (FEnd - FAt >= 3 && std::string_view(FAt, 3) == "\xEF\xBB\xBF") FAt += 3;
    bool opened = false;  // a container was just opened: it may close at once
    if (!element(opened)) return false;
    while (FDepth > 0) {
      skipSpace();
      if (FAt == FEnd) return false;
      const bool isObject = FDocument.FNodes[FFrames[FDepth - 1].node].kind == Document::Kind::Object;
      const char closing = isObject ? '}' : ']';
      if (*FAt == closing) {
        ++FAt;
        close();
        // The container just closed is itself an item of its parent, so the parent now needs a
        // comma or its own closing bracket.
        opened = false;
        continue;
      }
      if (!opened) {
        // After a comma an item must follow: in "[1,]" element() meets "]" and fails, and in
        // {"a":1,} key() meets "}" and fails.
        if (*FAt != ',') return false;
        ++FAt;
      }
      if (isObject && !key()) return false;
      if (!element(opened)) return false;
    }
    skipSpace();
    // Anything but white space after the root value makes the whole text invalid.
    return FAt == FEnd;
  }

private:
  struct Frame {
    std::uint32_t node = 0;
    std::vector<Document::Child> children;
  };

  void skipSpace() {
    while (FAt != FEnd && (*FAt == ' ' || *FAt == '\n' || *FAt == '\r' || *FAt == '\t')) ++FAt;
  }

  bool literal(std::string_view word) {
    // What follows the word is not looked at here. In "truex" the word is accepted, and the "x"
    // then fails where a comma, a closing bracket or the end is expected.
    if (static_cast<std::size_t>(FEnd - FAt) < word.size() || std::string_view(FAt, word.size()) != word) return false;
    FAt += word.size();
    return true;
  }

  static bool isDigit(char c) { return c >= '0' && c <= '9'; }

  bool digits() {
    if (FAt == FEnd || !isDigit(*FAt)) return false;
    while (FAt != FEnd && isDigit(*FAt)) ++FAt;
    return true;
  }

  // Checks the form only; the number's value is not kept. The caller must have made sure that FAt
  // is not at the end.
  bool number() {
    if (*FAt == '-') ++FAt;
    // A leading zero stands alone: "01" stops after the 0, and the 1 then fails as an unexpected
    // character.
    if (FAt != FEnd && *FAt == '0') ++FAt;
    else if (!digits()) return false;
    // The comma operator steps over the point before digits() runs, so "1." is refused.
    if (FAt != FEnd && *FAt == '.' && (++FAt, !digits())) return false;
    if (FAt != FEnd && (*FAt == 'e' || *FAt == 'E')) {
      ++FAt;
      if (FAt != FEnd && (*FAt == '+' || *FAt == '-')) ++FAt;
      if (!digits()) return false;
    }
    return true;
  }

  /** One value; a container is opened and left for Read() to fill. */
  bool element(bool& opened) {
    skipSpace();
    opened = false;
    if (FAt == FEnd) return false;
    switch (*FAt) {
      case '{':
      case '[': {
        const Document::Kind kind = *FAt == '{' ? Document::Kind::Object : Document::Kind::Array;
        ++FAt;
        open(kind);
        opened = true;
        return true;
      }
      case '"': {
        ++FAt;
        std::uint32_t offset = 0, length = 0;
        if (!string(offset, length)) return false;
        // The string was read first, so a malformed one adds no node. The node added here is the
        // last one, which is why back() can receive its offset and length.
        add(Document::Kind::String);
        FDocument.FNodes.back().first = offset;
        FDocument.FNodes.back().count = length;
        return true;
      }
      // In these cases the node is added only after the text has matched; the comma expression
      // turns the void call into a result of true.
      case 't': return literal("true") && (add(Document::Kind::True), true);
      case 'f': return literal("false") && (add(Document::Kind::False), true);
      case 'n': return literal("null") && (add(Document::Kind::Null), true);
      default: return (*FAt == '-' || isDigit(*FAt)) && number() && (add(Document::Kind::Number), true);
    }
  }

  bool key() {
    skipSpace();
    if (FAt == FEnd || *FAt != '"') return false;
    ++FAt;
    // The key's place waits in FKeyOffset and FKeyLength until add() attaches it to the value that
    // follows, so element() has to be called next.
    if (!string(FKeyOffset, FKeyLength)) return false;
    skipSpace();
    if (FAt == FEnd || *FAt != ':') return false;
    ++FAt;
    return true;
  }

  static int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  /** The four hex digits after "\u", or -1. */
  long hex4() {
    if (FEnd - FAt < 4) return -1;
    long value = 0;
    for (int i = 0; i < 4; ++i) {
      const int digit = hexValue(*FAt++);
      if (digit < 0) return -1;
      value = value * 16 + digit;
    }
    return value;
  }

  // U+20AC, for example, takes the three-byte branch and becomes E2 82 AC. Surrogates do not
  // arrive here, since string() joins pairs and refuses single halves.
  void appendUtf8(std::uint32_t code) {
    std::string& text = FDocument.FText;
    if (code < 0x80) {
      text += static_cast<char>(code);
    } else if (code < 0x800) {
      text += static_cast<char>(0xC0 | (code >> 6));
      text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      text += static_cast<char>(0xE0 | (code >> 12));
      text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      text += static_cast<char>(0xF0 | (code >> 18));
      text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      text += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  /** The length of a valid UTF-8 sequence of two to four bytes at FAt, or 0. */
  std::size_t utf8Sequence() const {
    // Past the end this yields 0, which lies outside every tail range, so a sequence cut off by
    // the end of the text is refused without reading beyond it.
    const auto byte = [&](std::ptrdiff_t i) { return i < FEnd - FAt ? static_cast<unsigned char>(FAt[i]) : 0u; };
    const auto tail = [&](std::ptrdiff_t i, unsigned low, unsigned high) { return byte(i) >= low && byte(i) <= high; };
    const unsigned lead = byte(0);
    // The narrowed ranges shut out invalid forms: leads C0 and C1, E0 below A0 and F0 below 90
    // would be overlong, ED above 9F would be a surrogate, and F4 above 8F would pass U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) return tail(1, 0x80, 0xBF) ? 2 : 0;
    if (lead == 0xE0) return tail(1, 0xA0, 0xBF) && tail(2, 0x80, 0xBF) ? 3 : 0;
    if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF) return tail(1, 0x80, 0xBF) && tail(2, 0x80, 0xBF) ? 3 : 0;
    if (lead == 0xED) return tail(1, 0x80, 0x9F) && tail(2, 0x80, 0xBF) ? 3 : 0;
    if (lead == 0xF0) return tail(1, 0x90, 0xBF) && tail(2, 0x80, 0xBF) && tail(3, 0x80, 0xBF) ? 4 : 0;
    if (lead >= 0xF1 && lead <= 0xF3) return tail(1, 0x80, 0xBF) && tail(2, 0x80, 0xBF) && tail(3, 0x80, 0xBF) ? 4 : 0;
    if (lead == 0xF4) return tail(1, 0x80, 0x8F) && tail(2, 0x80, 0xBF) && tail(3, 0x80, 0xBF) ? 4 : 0;
    return 0;
  }

  /** A string's text after its opening quote, appended to the document's text. */
  bool string(std::uint32_t& offset, std::uint32_t& length) {
    std::string& text = FDocument.FText;
    const std::size_t start = text.size();
    while (true) {
      // Plain ASCII is gathered into a run and appended at once; only quotes, backslashes, control
      // characters and bytes from 0x80 up leave the inner loop.
      const char* run = FAt;
      while (FAt != FEnd) {
        const auto c = static_cast<unsigned char>(*FAt);
        if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
        ++FAt;
      }
      text.append(run, static_cast<std::size_t>(FAt - run));
      if (FAt == FEnd) return false;
      const auto c = static_cast<unsigned char>(*FAt);
      if (c == '"') {
        ++FAt;
        break;
      }
      // JSON allows control characters in strings only as escapes, so a raw line break or tab ends
      // the parse.
      if (c < 0x20) return false;
      if (c >= 0x80) {
        const std::size_t size = utf8Sequence();
        if (size == 0) return false;
        text.append(FAt, size);
        FAt += size;
        continue;
      }
      if (++FAt == FEnd) return false;
      switch (*FAt++) {
        case '"': text += '"'; break;
        case '\\': text += '\\'; break;
        case '/': text += '/'; break;
        case 'b': text += '\b'; break;
        case 'f': text += '\f'; break;
        case 'n': text += '\n'; break;
        case 'r': text += '\r'; break;
        case 't': text += '\t'; break;
        case 'u': {
          long code = hex4();
          if (code < 0 || (code >= 0xDC00 && code <= 0xDFFF)) return false;
          if (code >= 0xD800 && code <= 0xDBFF) {
            if (FEnd - FAt < 2 || FAt[0] != '\\' || FAt[1] != 'u') return false;
            FAt += 2;
            const long low = hex4();
            if (low < 0xDC00 || low > 0xDFFF) return false;
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          }
          appendUtf8(static_cast<std::uint32_t>(code));
          break;
        }
        default: return false;
      }
    }
    // Offsets are stored rather than pointers because the text may move as it grows. Strings lie
    // end to end without separators, so the length is needed to find the end.
    offset = static_cast<std::uint32_t>(start);
    length = static_cast<std::uint32_t>(text.size() - start);
    return true;
  }

  // Nodes are numbered in the order their values begin, so the root gets index 0, on which
  // Document::Root() relies, and a container comes before its contents.
  void add(Document::Kind kind) {
    const auto index = static_cast<std::uint32_t>(FDocument.FNodes.size());
    FDocument.FNodes.push_back(Document::Node{kind, 0, 0});
    if (FDepth > 0) {
      FFrames[FDepth - 1].children.push_back(Document::Child{FKeyOffset, FKeyLength, index});
      // Clearing the key keeps it from sticking to the elements of an array: in {"a":[1]} the
      // array carries "a" and the 1 has no key.
      FKeyOffset = FKeyLength = 0;
    }
  }

  void open(Document::Kind kind) {
    const auto index = static_cast<std::uint32_t>(FDocument.FNodes.size());
    // This must run before the depth rises, so that the new container is recorded as a child of
    // its parent and not of itself.
    add(kind);
    // Frames are only added when nesting goes deeper than before. The reference below is taken
    // afterwards because adding one can move the others.
    if (FDepth == FFrames.size()) FFrames.emplace_back();
    Frame& frame = FFrames[FDepth++];
    frame.node = index;
    frame.children.clear();
  }

  // Inner containers end first, so each one's children land side by side. For [[1],2] the nodes
  // are outer 0, inner 1, then 2 and 3 for the numbers. The inner array writes child 2 with first
  // 0 and count 1; the outer then writes 1 and 3 with first 1 and count 2.
  void close() {
    Frame& frame = FFrames[--FDepth];
    Document::Node& node = FDocument.FNodes[frame.node];
    node.first = static_cast<std::uint32_t>(FDocument.FChildren.size());
    node.count = static_cast<std::uint32_t>(frame.children.size());
    FDocument.FChildren.insert(FDocument.FChildren.end(), frame.children.begin(), frame.children.end());
  }

  Document& FDocument;
  const char* FAt;
  const char* FEnd;
  std::vector<Frame> FFrames;
  // The number of containers now open. FFrames may hold more, since frames of closed levels stay
  // for reuse.
  std::size_t FDepth = 0;
  std::uint32_t FKeyOffset = 0;
  std::uint32_t FKeyLength = 0;
};

std::optional<Document> Document::Parse(std::string_view text) {
  Document document;
  // On failure the partly filled document is discarded, so a caller never sees half a tree. Values
  // hold the document's address, so take Root() only once the result has reached its final place.
  if (!DocumentBuilder(document, text).Read()) return std::nullopt;
  return document;
}

std::shared_ptr<const Document> DocumentCache::Get(const std::string& FileName) {
  const std::string key = cacheKeyOf(FileName);
  // The stamp is taken before the reading. If the file changes in between, the entry carries the
  // older stamp and the next request reads it again.
  const std::optional<platform::FileStamp> stamp = platform::fileStamp(FileName);
  // The lock is held through reading and parsing, so threads that ask for the same file at once
  // cause one parse, while requests for other files wait as well.
  std::lock_guard lock(FLock);
  const auto found = FDocuments.find(key);
  // Without a stamp there is no proof that the file is unchanged, so the cached document is passed
  // over and the file is read again.
  if (found != FDocuments.end() && stamp && found->second.stamp == stamp) return found->second.document;

  const std::optional<std::string> bytes = readBytes(FileName);
  if (!bytes) return nullptr;
  // Counted before parsing, so a file that was read but holds invalid JSON counts too, while an
  // unreadable one does not.
  ++FParseCount;
  std::optional<Document> document = Document::Parse(JsonTextOf(*bytes));
  if (!document) return nullptr;
  auto shared = std::make_shared<const Document>(std::move(*document));
  // Replacing the entry does not disturb callers that still hold the earlier document through
  // their shared pointer.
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
  // The mark picks the byte order, FF FE for little-endian and FE FF for big-endian, and is cut
  // off before decoding. Text without a mark is taken as UTF-8 and checked by the parser.
  if (bytes.starts_with("\xFF\xFE")) return Utf8(platform::decodeBytes(1200, bytes.substr(2)));
  if (bytes.starts_with("\xFE\xFF")) return Utf8(platform::decodeBytes(1201, bytes.substr(2)));
  return std::string(bytes);
}

std::u16string Utf16(std::string_view utf8) { return platform::decodeBytes(platform::kCodePageUtf8, utf8); }

std::string Utf8(std::u16string_view text) { return platform::encodeText(platform::kCodePageUtf8, text); }

std::optional<std::string_view> StringMember(Value object, std::string_view key) {
  const Value member = object.Member(key);
  // Keeps an absent member apart from an empty string: the first gives nothing, the second an
  // empty view.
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
  // If the description is absent or a scalar, looking up "value" in it finds nothing, so no
  // further check is needed.
  if (const std::optional<std::string_view> value = StringMember(description, "value")) return Utf16(*value);
  return std::nullopt;
}

std::u16string StatusText(Value object, std::u16string_view suffix) {
  const std::optional<std::string_view> status = StringMember(object, "status");
  if (!status || status->empty()) return {};
  std::u16string text = Utf16(*status);
  // Only the letters a to z are raised: "experimental" with the suffix "!" becomes
  // "Experimental!", and any other first character stays as it is.
  if (!text.empty() && text.front() >= u'a' && text.front() <= u'z') text.front() = static_cast<char16_t>(text.front() - u'a' + u'A');
  text += suffix;
  return text;
}

std::u16string ExpandSyntaxTemplate(std::u16string_view syntax, std::u16string_view name) {
  std::u16string text(syntax);
  constexpr std::u16string_view placeholder = u"$(name)";
  const std::size_t at = text.find(placeholder);
  // With the name "color", "$(name): <color>" becomes "color: <color>". A text without the
  // placeholder is returned unchanged.
  if (at != std::u16string::npos) text.replace(at, placeholder.size(), name);
  return text;
}

void AddCompletionEntry(TElWideStrings& Items, std::u16string_view label, std::unique_ptr<TQXBitmap> entry) {
  if (const auto* list = dynamic_cast<const TElWideStringList*>(&Items);
      list != nullptr && list->Sorted() && list->Duplicates() == TDuplicates::dupIgnore) {
    int index = 0;
    // Returning here destroys the new entry through its unique_ptr. The check comes before the
    // release below, so an entry the list would ignore is not left without an owner.
    if (list->Find(label, index)) return;
  }
  Items.AddObject(label, entry.release());
}

}  // namespace wexo::custom_data
