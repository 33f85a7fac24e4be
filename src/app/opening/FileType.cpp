/** @file FileType.cpp
 *  The file-type and encoding tests run before a file is loaded. */
#include "app/opening/FileType.h"

#include <algorithm>

#include "platform/Codec.h"
#include "platform/File.h"
#include "text/codepages/CharsetMap.h"
#include "text/ini/QXIniFiles.h"

namespace wexo::app {

// Decides how a file's bytes are to be read, first from its extension and first bytes, later from
// an encoding the text declares. IsFileType reads the head of the file and hands it to
// TestFileHead, which may replace the requested TOpenAs after checking the extension lists and the
// UTF-16 tests. OpenAsCodePage then gives the code page for that choice. XMLDeclaredCodePage and
// HTMLDeclaredCodePage look for a declaration in decoded text, and both leave the verdict on the
// name to DeclaredCodePage. The functions share no changing state: settings and the current code
// page are passed in.
const std::u16string_view kBinaryFileExtensions =
    u".7z .ace .alz .arc .arj .bzip2 .cab .com .cpl .elf .eea .obj .exp .exe .msi .dll .ocx .sys .vxd .bmp .gz "
    u".sit .gzip .jar .lha .lzo .lzma .lzx .pak .rar .tar .tgz .gz .tib .zip .bpl .class .dcu .jar .vbx .ocx .chm "
    u".otf .ttf .bin .chm ";
const std::u16string_view kMediaFileExtensions =
    u".264 .3g2 .3gp .asf .asx .h264 .m2t .mt2s .m4v .mod .mts .mpg .ogv .swf .vob .wmv .m4a .m4b .m4p .midi .ogg "
    u".pmc .uax .wav .wma .3ga .aac .aiff .asf .cda .flac .emf .ico .icon .jpeg .jpg .png .gif .pdf .tif .tiff .svg "
    u".swf .wmf .bmp .avi .mpeg .mp2 .mp4 .mp3 .wav .mkv .fla .flv .psd .img .doc .rtf .xls .swf ";

std::u16string DefaultOpenAsBinary() {
  std::u16string list(kBinaryFileExtensions);
  // The first list ends in a blank, which keeps its last extension apart from the first one of the
  // media list. Extensions that occur twice do no harm, as the lookup stops at the first match.
  list += kMediaFileExtensions;
  return list;
}

// Each value is read with the built-in one as its default, so an absent key, like a null settings
// object, leaves the default in force.
FileTypeSettings ReadFileTypeSettings(const TCustomIniFile* settings) {
  FileTypeSettings result;
  if (settings == nullptr) return result;
  result.OpenAsBinary = settings->ReadString(u"EditorMisc", u"OpenAsBinary", result.OpenAsBinary);
  result.DetectUTF8 = settings->ReadBool(u"EditorMisc", u"DetectUTF8", result.DetectUTF8);
  result.DetectAll = settings->ReadBool(u"EditorMisc", u"DetectAll", result.DetectAll);
  result.AllowIllegalCtrlChars = settings->ReadBool(u"EditorMisc", u"AllowIllegalCtrlChars", result.AllowIllegalCtrlChars);
  return result;
}

namespace {

[[nodiscard]] constexpr char16_t asciiLower(char16_t c) noexcept {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
}

// Only A-Z are folded; other characters, accented letters included, must match exactly.
[[nodiscard]] bool sameAsciiText(std::u16string_view a, std::u16string_view b) noexcept {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) { return asciiLower(x) == asciiLower(y); });
}

/** The first index at or after `from` where `sub` starts, letters a-z compared ignoring case. */
[[nodiscard]] std::size_t findAscii(std::u16string_view text, std::u16string_view sub, std::size_t from = 0) noexcept {
  if (sub.empty() || text.size() < sub.size()) return std::u16string_view::npos;
  // The end is tested by adding, not by subtracting from the unsigned size, so a start beyond the
  // text simply finds nothing.
  for (std::size_t i = from; i + sub.size() <= text.size(); ++i) {
    if (sameAsciiText(text.substr(i, sub.size()), sub)) return i;
  }
  return std::u16string_view::npos;
}

// Blanks and line ends betray the byte order: the bytes 0D 00 are 0x000D read little-endian, which
// counts, but 0x0D00 read big-endian, which does not.
[[nodiscard]] bool isUtf16Control(unsigned unit) noexcept {
  return unit == 0x09 || unit == 0x0A || unit == 0x0D || unit == 0x20 || unit == 0x3000;
}

}  // namespace

// `tests` goes in as the set of tests wanted and comes out as those that passed; a test that was
// not asked for cannot influence the result. Fewer than two bytes pass nothing.
bool IsTextUnicode(std::string_view bytes, unsigned& tests) noexcept {
  const unsigned asked = tests;
  tests = 0;
  if (bytes.size() < 2) return false;
  const auto byteAt = [bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const bool evenLength = bytes.size() % 2 == 0;
  const bool markLE = byteAt(0) == 0xFF && byteAt(1) == 0xFE;
  const bool markBE = byteAt(0) == 0xFE && byteAt(1) == 0xFF;

  // Both start out true for an even length and are cleared by the first unit outside 1 to 0x7F.
  // For 41 00 42 00 the little-endian units are 0x41 and 0x42, so ascii16 holds, while 0x4100
  // clears the reverse one.
  bool ascii16 = evenLength;
  bool reverseAscii16 = evenLength;
  bool controls = false;
  bool reverseControls = false;
  bool nullBytes = false;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const unsigned little = byteAt(i) | (byteAt(i + 1) << 8);
    const unsigned big = (byteAt(i) << 8) | byteAt(i + 1);
    // The mark itself is exempt: FF FE reads as 0xFEFF and would otherwise clear the flag for
    // marked text.
    if (!(i == 0 && markLE) && (little == 0 || little > 0x7F)) ascii16 = false;
    if (!(i == 0 && markBE) && (big == 0 || big > 0x7F)) reverseAscii16 = false;
    controls = controls || isUtf16Control(little);
    reverseControls = reverseControls || isUtf16Control(big);
  }
  nullBytes = bytes.find('\0') != std::string_view::npos;

  const auto pass = [&tests, asked](unsigned test, bool passed) {
    if ((asked & test) != 0 && passed) tests |= test;
  };
  pass(IS_TEXT_UNICODE_SIGNATURE, markLE);
  pass(IS_TEXT_UNICODE_REVERSE_SIGNATURE, markBE);
  pass(IS_TEXT_UNICODE_ASCII16, ascii16);
  pass(IS_TEXT_UNICODE_REVERSE_ASCII16, reverseAscii16);
  pass(IS_TEXT_UNICODE_CONTROLS, controls);
  pass(IS_TEXT_UNICODE_REVERSE_CONTROLS, reverseControls);
  pass(IS_TEXT_UNICODE_NULL_BYTES, nullBytes);

  // A mark settles it even for an odd length. Without one, the length must be even and a
  // statistical or control test must have passed; zero bytes alone are reported in `tests` but do
  // not make the text Unicode.
  if ((tests & (IS_TEXT_UNICODE_SIGNATURE | IS_TEXT_UNICODE_REVERSE_SIGNATURE)) != 0) return true;
  constexpr unsigned kStatistics = IS_TEXT_UNICODE_ASCII16 | IS_TEXT_UNICODE_REVERSE_ASCII16 |
                                   IS_TEXT_UNICODE_CONTROLS | IS_TEXT_UNICODE_REVERSE_CONTROLS;
  return evenLength && (tests & kStatistics) != 0;
}

// Finds two zero bytes in a row at any offset, odd ones included: 41 00 00 42 counts.
bool HasZeroBytePair(std::string_view head) noexcept {
  std::size_t i = 0;
  while (i < head.size()) {
    if (head[i] != '\0') {
      ++i;
    } else if (i + 1 < head.size() && head[i + 1] == '\0') {
      return true;
    } else {
      // The byte after this zero is known not to be zero, or the head ends here, so both can be
      // skipped.
      i += 2;
    }
  }
  return false;
}

// Looks for the dot in the last path component only, so "/a.b/c" has no extension; "x.tar.GZ"
// gives ".gz". The dot is part of the result, as IsListedExtension expects.
std::u16string LowerFileExtension(std::u16string_view path) {
  const std::size_t slash = path.find_last_of(u'/');
  const std::u16string_view name = slash == std::u16string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.find_last_of(u'.');
  if (dot == std::u16string_view::npos) return {};
  std::u16string extension(name.substr(dot));
  std::transform(extension.begin(), extension.end(), extension.begin(), asciiLower);
  return extension;
}

bool IsListedExtension(std::u16string_view extension, std::u16string_view list) {
  // A set of extensions rather than a text search: ".fla" must not be taken for the start of
  // ".flac", and a list typed in capitals must still match.
  if (extension.size() < 2 || extension.front() != u'.') return false;
  std::size_t start = 0;
  while (start < list.size()) {
    // Two separators in a row give an empty word, which cannot match because the extension has at
    // least two characters.
    std::size_t end = list.find_first_of(u" \t", start);
    if (end == std::u16string_view::npos) end = list.size();
    if (sameAsciiText(list.substr(start, end - start), extension)) return true;
    start = end + 1;
  }
  return false;
}

// The order of the tests is the order of precedence, and `openAs` keeps the caller's value unless
// a test decides otherwise. The extension must already be in lower case, since the first
// comparison is exact.
TFileType TestFileHead(std::u16string_view extension, std::string_view head, const FileTypeSettings& settings,
                       TOpenAs& openAs) {
  if (extension == u".nfo" || extension == u".diz") {
    openAs = TOpenAs::oaASCII;
    return TFileType::ftText;
  }
  if (IsListedExtension(extension, settings.OpenAsBinary)) {
    // A listed extension is not enough: the head must also hold a control byte other than tab,
    // line feed or carriage return. A plain-text ".doc" therefore goes on to the Unicode tests.
    const bool control = std::any_of(head.begin(), head.end(), [](char c) {
      const auto b = static_cast<unsigned char>(c);
      return b < 32 && b != 9 && b != 10 && b != 13;
    });
    if (control) {
      openAs = TOpenAs::oaBinary;
      return TFileType::ftText;
    }
  }
  if ((settings.DetectUTF8 || settings.DetectAll) && !head.empty()) {
    unsigned tests = kFileTypeUnicodeTests;
    if (IsTextUnicode(head, tests)) {
      TOpenAs target = TOpenAs::oaNone;
      bool mark = false;
      // Little-endian evidence is looked at first and wins when tests of both byte orders passed.
      if ((tests & (IS_TEXT_UNICODE_ASCII16 | IS_TEXT_UNICODE_CONTROLS | IS_TEXT_UNICODE_SIGNATURE)) != 0) {
        target = TOpenAs::oaUnicode;
        mark = (tests & IS_TEXT_UNICODE_SIGNATURE) != 0;
      } else if ((tests & (IS_TEXT_UNICODE_REVERSE_ASCII16 | IS_TEXT_UNICODE_REVERSE_CONTROLS |
                           IS_TEXT_UNICODE_REVERSE_SIGNATURE)) != 0) {
        target = TOpenAs::oaUnicodeBE;
        mark = (tests & IS_TEXT_UNICODE_REVERSE_SIGNATURE) != 0;
      }
      if (target != TOpenAs::oaNone) {
        // Without a mark, a pair of zero bytes speaks against UTF-16 text. The file then counts as
        // binary, or, when illegal control characters are allowed, stays text with `openAs`
        // unchanged.
        if (mark || !HasZeroBytePair(head)) {
          openAs = target;
        } else if (!settings.AllowIllegalCtrlChars) {
          openAs = TOpenAs::oaBinary;
          return TFileType::ftBinary;
        }
      }
    }
  }
  return TFileType::ftText;
}

// Returns early with Missing set when there is no such file. A failure to open or read becomes
// ftError with the message and an empty head, so a std::exception from the reading does not reach
// the caller.
FileTypeResult IsFileType(const std::string& path, TOpenAs openAs, const FileTypeSettings& settings) {
  FileTypeResult result;
  result.OpenAs = openAs;
  const std::u16string extension = LowerFileExtension(platform::decodeBytes(platform::kCodePageUtf8, path));
  if (!platform::fileExists(path)) {
    result.Missing = true;
    return result;
  }
  try {
    platform::File file(path, platform::File::Mode::Read);
    result.Head.resize(kFileTypeHeadBytes);
    // The buffer is first made as large as the head may get and then cut to the bytes really read;
    // a short file gives a short head.
    result.Head.resize(file.read(result.Head.data(), result.Head.size()));
  } catch (const std::exception& error) {
    result.Head.clear();
    result.FileType = TFileType::ftError;
    result.ErrorMessage = error.what();
    return result;
  }
  result.FileType = TestFileHead(extension, result.Head, settings, result.OpenAs);
  return result;
}

// Modes that name no encoding keep the caller's code page. TestFileHead picks oaASCII for ".nfo"
// and ".diz", so those end up with 437.
int OpenAsCodePage(TOpenAs openAs, int codePage) {
  switch (openAs) {
    case TOpenAs::oaASCII: return 437;
    case TOpenAs::oaAnsi: return platform::ansiCodePage();
    case TOpenAs::oaUTF8: return platform::kCodePageUtf8;
    case TOpenAs::oaUnicode: return platform::kCodePageUtf16LE;
    case TOpenAs::oaUnicodeBE: return platform::kCodePageUtf16BE;
    case TOpenAs::oaNone:
    case TOpenAs::oaBinary:
    case TOpenAs::oaHex: break;
  }
  return codePage;
}

int DeclaredCodePage(std::u16string_view name, int codePage) {
  // Text already decoded as UTF-16 was readable enough to find the declaration, so a name in it
  // does not override that.
  if (codePage == platform::kCodePageUtf16LE || codePage == platform::kCodePageUtf16BE) return codePage;
  const int declared = CharsetMap::MimeCharsetToCodePage(name);
  // The reverse case: a declaration found in text read through another code page cannot truthfully
  // say UTF-16, so the current page stays.
  if (declared == CharsetMap::DefaultCodePage() || declared == platform::kCodePageUtf16LE ||
      declared == platform::kCodePageUtf16BE) {
    return codePage;
  }
  // "windows-N" with a number we cannot convert would leave the document unreadable.
  if (!platform::isCodePageSupported(declared)) return codePage;
  return declared;
}

namespace {

[[nodiscard]] bool isXmlBlank(char16_t c) noexcept { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// Returns the text's size when only blanks are left, so callers must check the position before
// reading there.
[[nodiscard]] std::size_t skipBlanks(std::u16string_view text, std::size_t at) noexcept {
  while (at < text.size() && isXmlBlank(text[at])) ++at;
  return at;
}

}  // namespace

// Gives -1 when no encoding is declared, but `codePage` when one is declared that DeclaredCodePage
// turns down.
int XMLDeclaredCodePage(std::u16string_view text, int codePage) {
  // Only a declaration at the very start counts (after a UTF-8 mark, as bytes or as one
  // character): an "encoding=" in the body is text.
  if (text.starts_with(u"\u00EF\u00BB\u00BF")) text.remove_prefix(3);
  else if (text.starts_with(u"\uFEFF")) text.remove_prefix(1);
  // The sixth character must be a blank, which rules out "<?xml-stylesheet". The size is tested
  // before that character is read.
  if (!sameAsciiText(text.substr(0, 5), u"<?xml") || text.size() < 6 || !isXmlBlank(text[5])) return -1;
  const std::size_t end = text.find(u"?>");
  if (end == std::u16string_view::npos) return -1;
  const std::u16string_view declaration = text.substr(0, end);
  // Pseudo-attributes: a name, blanks, "=", blanks and a value in single or double quotes.
  std::size_t at = 5;
  // Each round takes one pseudo-attribute and moves past its closing quote, so the loop ends. In
  // <?xml version="1.0" encoding="UTF-8"?> the first round skips the version and the second passes
  // UTF-8 on.
  while (true) {
    at = skipBlanks(declaration, at);
    const std::size_t nameStart = at;
    while (at < declaration.size() && !isXmlBlank(declaration[at]) && declaration[at] != u'=') ++at;
    // Reached at the end of the declaration when no encoding was among the attributes, and also
    // for a "=" without a name.
    if (at == nameStart) return -1;
    const std::u16string_view name = declaration.substr(nameStart, at - nameStart);
    at = skipBlanks(declaration, at);
    if (at >= declaration.size() || declaration[at] != u'=') return -1;
    at = skipBlanks(declaration, at + 1);
    if (at >= declaration.size() || (declaration[at] != u'"' && declaration[at] != u'\'')) return -1;
    // The value ends at the same kind of quote that opened it, so the other kind may occur inside.
    const std::size_t close = declaration.find(declaration[at], at + 1);
    if (close == std::u16string_view::npos) return -1;
    if (sameAsciiText(name, u"encoding")) return DeclaredCodePage(declaration.substr(at + 1, close - at - 1), codePage);
    at = close + 1;
  }
}

int HTMLDeclaredCodePage(std::u16string_view text, int codePage) {
  constexpr std::u16string_view kCharset = u"charset";
  std::size_t headEnd = findAscii(text, u"</head");
  if (headEnd == std::u16string_view::npos) headEnd = text.size();
  // "charset" followed by "=" (blanks allowed around it), in a meta tag: as an attribute of its
  // own or inside a content value. The last one before the end of the head wins, else the first.
  std::size_t found = std::u16string_view::npos;
  std::size_t valueStart = 0;
  for (std::size_t p = findAscii(text, kCharset); p != std::u16string_view::npos; p = findAscii(text, kCharset, p + 1)) {
    // Hits past the head are ignored only once one has been found; with none in the head, the
    // search goes on and takes the first in the body.
    if (found != std::u16string_view::npos && p >= headEnd) break;
    const std::size_t equals = skipBlanks(text, p + kCharset.size());
    if (equals >= text.size() || text[equals] != u'=') continue;
    // The nearest "<" before the word tells which tag it stands in; the same word in a script or
    // in running text is passed over.
    const std::size_t tag = text.rfind(u'<', p);
    if (tag == std::u16string_view::npos || !sameAsciiText(text.substr(tag + 1, 4), u"meta")) continue;
    found = p;
    valueStart = skipBlanks(text, equals + 1);
  }
  if (found == std::u16string_view::npos) return -1;
  std::size_t start = valueStart;
  // The quote is there for charset="utf-8" but not inside content="text/html; charset=utf-8",
  // where the value starts at once.
  if (start < text.size() && (text[start] == u'"' || text[start] == u'\'')) start = skipBlanks(text, start + 1);
  std::size_t stop = start;
  // Any of these characters ends the name: in the content form it is the attribute's closing
  // quote, in <meta charset=utf-8/> the slash.
  while (stop < text.size() && !isXmlBlank(text[stop]) && text[stop] != u'"' && text[stop] != u'\'' &&
         text[stop] != u'>' && text[stop] != u';' && text[stop] != u'/')
    ++stop;
  return DeclaredCodePage(text.substr(start, stop - start), codePage);
}

EncodingStatus EncodingStatusFor(int codePage, bool useBOM, std::u16string_view noBomSuffix) {
  EncodingStatus status;
  status.PanelText = CharsetMap::CodePageToCharsetName(codePage);
  // Chooses the menu item and the panel text together so that they agree: UTF-8 without a mark
  // gets the emfUTF8wo item and its name followed by a blank and the suffix.
  const auto pick = [&](TEncodingMenuItem withMark, TEncodingMenuItem withoutMark) {
    status.MenuItem = useBOM ? withMark : withoutMark;
    if (!useBOM) {
      status.PanelText += u' ';
      status.PanelText += noBomSuffix;
    }
  };
  switch (codePage) {
    case platform::kCodePageUtf16LE: pick(TEncodingMenuItem::emfUTF16, TEncodingMenuItem::emfUTF16wo); break;
    case platform::kCodePageUtf16BE: pick(TEncodingMenuItem::emfUTF16BE, TEncodingMenuItem::emfUTF16BEwo); break;
    case platform::kCodePageUtf8: pick(TEncodingMenuItem::emfUTF8, TEncodingMenuItem::emfUTF8wo); break;
    // Other code pages have no variant without mark, so `useBOM` is ignored and no suffix is
    // added.
    default: status.MenuItem = TEncodingMenuItem::emfAnsi; break;
  }
  return status;
}

}  // namespace wexo::app
