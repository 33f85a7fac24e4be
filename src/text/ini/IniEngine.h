/** @file IniEngine.h
 *  The one INI reader and writer behind every INI class. Files are decoded by their byte-order
 *  mark (UTF-8, UTF-16 little- or big-endian) or, without one, as UTF-8 when the bytes are valid
 *  UTF-8 and in the ANSI code page otherwise. A parsed document keeps every line it does not
 *  change (comments, blank lines, lines it cannot read), matches section and key names ignoring
 *  case, and reads values as the profile functions do: trimmed, one pair of enclosing quotes
 *  removed. Files are written atomically. The profile functions at the end read and write a file
 *  per call, sharing one parse per file while the file stays unchanged on disk. */
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wexo {

enum class IniEncoding { Ansi, Utf8, Utf16LE, Utf16BE };

struct IniTextFormat {
  IniEncoding encoding = IniEncoding::Utf8;
  bool byteOrderMark = false;
  int ansiCodePage = 0;  // for Ansi; 0 means the platform's ANSI code page

  friend bool operator==(const IniTextFormat&, const IniTextFormat&) = default;
};

/** The form of the program's own INI files: UTF-16 little-endian with the mark FF FE. */
inline constexpr IniTextFormat kIniUtf16Format{IniEncoding::Utf16LE, true, 0};

struct DecodedIniText {
  std::u16string text;
  IniTextFormat format;
  std::size_t invalidBytes = 0;  // bytes that did not decode (read as U+FFFD or dropped)
};

[[nodiscard]] DecodedIniText decodeIniBytes(std::string_view bytes);
/** Encodes `text` in `format`, so that decodeIniBytes gives `text` back. An ANSI format that
 *  cannot hold every character becomes UTF-8 with a mark, so that nothing is replaced by "?";
 *  bytes without a mark that would read back as another encoding get one (ANSI turns into UTF-8
 *  with a mark), and a text UTF-8 cannot hold is written as UTF-16 with a mark. */
[[nodiscard]] std::string encodeIniText(std::u16string_view text, IniTextFormat& format);

/** The lines of `text`, split at CR LF, LF and CR; a break at the end starts no further line. */
[[nodiscard]] std::vector<std::u16string_view> splitIniLines(std::u16string_view text);

/** Removes the characters up to U+0020 at both ends. */
[[nodiscard]] std::u16string_view trimIniText(std::u16string_view text) noexcept;
/** A trimmed value without one pair of enclosing quotes (" or '). */
[[nodiscard]] std::u16string_view unquoteIniValue(std::u16string_view trimmed) noexcept;
/** The line form of a value that reads back unchanged: enclosed in quotes when trimming or
 *  unquoting would change it; line breaks become spaces, since a value is one line. */
[[nodiscard]] std::u16string quoteIniValue(std::u16string_view value);
/** Section and key names compare with Unicode case folding. */
[[nodiscard]] bool sameIniName(std::u16string_view a, std::u16string_view b) noexcept;
[[nodiscard]] std::uint32_t iniNameHash(std::u16string_view name) noexcept;

namespace ini_detail {

/** An open-addressing table of entry indexes keyed by case-folded name; the first entry of
 *  a name wins. The names themselves stay with the entries. */
class NameIndex {
public:
  void clear() noexcept {
    FSlots.clear();
    FCount = 0;
  }
  /** Room for `count` entries without growing. */
  void reserve(std::size_t count);
  template <class NameAt>
  [[nodiscard]] std::optional<std::uint32_t> find(std::u16string_view name, std::uint32_t hash,
                                                  const NameAt& nameAt) const;
  template <class NameAt>
  void addFirst(std::uint32_t index, std::u16string_view name, std::uint32_t hash, const NameAt& nameAt);

private:
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t index = kEmpty;
  };
  static constexpr std::uint32_t kEmpty = UINT32_MAX;
  void grow(std::size_t least = 0);

  std::vector<Slot> FSlots;  // size a power of two, at most half full
  std::uint32_t FCount = 0;
};

enum class LineKind : std::uint8_t { Blank, Comment, Header, Key, Other };

struct Line {
  std::u16string text;  // as read, or as we wrote it
  std::uint32_t nameStart = 0;
  std::uint32_t nameLength = 0;
  std::uint32_t valueStart = 0;
  std::uint32_t valueLength = 0;
  std::uint32_t nameHash = 0;
  LineKind kind = LineKind::Other;

  [[nodiscard]] std::u16string_view name() const noexcept { return std::u16string_view(text).substr(nameStart, nameLength); }
  [[nodiscard]] std::u16string_view value() const noexcept { return std::u16string_view(text).substr(valueStart, valueLength); }
};

struct Section {
  Line header;  // Kind Header; unused for the lines before the first header
  std::vector<Line> lines;
  NameIndex keys;
};

}  // namespace ini_detail

class IniDocument {
public:
  IniDocument();
  explicit IniDocument(std::u16string_view text) : IniDocument() { setText(text); }

  /** Parses `text`, replacing the whole document. */
  void setText(std::u16string_view text);
  /** The document as text: every line kept as read except those changed. */
  [[nodiscard]] std::u16string text() const;
  void clear();

  [[nodiscard]] std::optional<std::u16string_view> value(std::u16string_view section, std::u16string_view key) const;
  [[nodiscard]] bool hasSection(std::u16string_view section) const;
  [[nodiscard]] std::vector<std::u16string> sectionNames() const;
  [[nodiscard]] std::vector<std::u16string> keyNames(std::u16string_view section) const;
  /** "name=value" for every key and the trimmed text of every other line of the section;
   *  comments and blank lines are left out. */
  [[nodiscard]] std::vector<std::u16string> sectionLines(std::u16string_view section) const;

  /** Each returns whether the document changed. A new key goes after the section's last key,
   *  a new section at the end. */
  bool setValue(std::u16string_view section, std::u16string_view key, std::u16string_view value);
  bool deleteKey(std::u16string_view section, std::u16string_view key);
  bool eraseSection(std::u16string_view section);

  /** The line break of the text read (the first one found), CR LF for a new document. */
  [[nodiscard]] const std::u16string& lineBreak() const noexcept { return FLineBreak; }
  [[nodiscard]] std::size_t lineCount() const noexcept;

private:
  [[nodiscard]] const ini_detail::Section* findSection(std::u16string_view name) const;
  [[nodiscard]] ini_detail::Section* findSection(std::u16string_view name);
  [[nodiscard]] std::optional<std::uint32_t> findKey(const ini_detail::Section& section, std::u16string_view name) const;
  ini_detail::Section& appendSection(std::u16string_view name);
  void addSectionLine(ini_detail::Section& section, ini_detail::Line line);
  void indexSection(std::uint32_t sectionIndex);
  void rebuildSectionIndex();

  std::vector<ini_detail::Section> FSections;  // [0]: the lines before the first header
  ini_detail::NameIndex FSectionIndex;
  std::u16string FLineBreak = u"\r\n";
  bool FEndsWithLineBreak = true;
};

struct IniFileContent {
  IniDocument document;
  IniTextFormat format;
  bool exists = false;
  std::size_t invalidBytes = 0;
};

/** The decoded text of a file, nothing when it is missing. Throws platform::FileError when the
 *  file exists but cannot be read. */
[[nodiscard]] std::optional<DecodedIniText> readIniText(const std::string& path);
/** Reads an INI file; a missing file gives an empty document. Throws platform::FileError when
 *  the file exists but cannot be read. Never writes. */
[[nodiscard]] IniFileContent loadIniFile(const std::string& path);
/** Writes the document atomically in `format` (which may turn from ANSI into UTF-8, see
 *  encodeIniText). Throws platform::SaveError; the old file is then untouched. */
void saveIniFile(const std::string& path, const IniDocument& document, IniTextFormat& format);

// The profile functions. Reads of a file that cannot be read throw platform::FileError; a
// missing file reads as empty. Writes keep the file's encoding unless `forcedFormat` is given
// (a new file is UTF-8), skip the disk when nothing changes, and throw platform::FileError
// when the file cannot be read (it is then not overwritten) or platform::SaveError.

[[nodiscard]] std::optional<std::u16string> getProfileString(const std::string& path, std::u16string_view section,
                                                             std::u16string_view key);
[[nodiscard]] std::vector<std::u16string> getProfileSectionNames(const std::string& path);
[[nodiscard]] std::vector<std::u16string> getProfileKeyNames(const std::string& path, std::u16string_view section);
[[nodiscard]] std::vector<std::u16string> getProfileSection(const std::string& path, std::u16string_view section);
void writeProfileString(const std::string& path, std::u16string_view section, std::u16string_view key,
                        std::u16string_view value, const IniTextFormat* forcedFormat = nullptr);
void deleteProfileKey(const std::string& path, std::u16string_view section, std::u16string_view key,
                      const IniTextFormat* forcedFormat = nullptr);
void eraseProfileSection(const std::string& path, std::u16string_view section,
                         const IniTextFormat* forcedFormat = nullptr);
/** Drops every shared parse (tests use it; the next call reads the files again). */
void clearProfileCache();

}  // namespace wexo
