/** @file FileType.h
 *  How a file is to be read, decided before it is loaded: ASCII art by extension, binary files by
 *  extension and content, UTF-16 by a statistical test of the first bytes, and the encoding an XML
 *  or HTML file declares in its own text. Also the encoding shown in the status bar and ticked in
 *  the encoding menu. Pure functions over the bytes and the settings; no window needed. */
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace wexo {
class TCustomIniFile;
}

namespace wexo::app {

/** How a file is to be read (the main window's FOpenAs). */
enum class TOpenAs { oaNone, oaASCII, oaAnsi, oaUTF8, oaUnicode, oaUnicodeBE, oaBinary, oaHex };

/** The result of the file-type test; the test itself gives only ftText, ftBinary and ftError. */
enum class TFileType { ftText, ftCrypt256, ftCrypt512, ftBinary, ftCrypt10, ftError };

/** Bytes of a file's head that the test reads. */
inline constexpr std::size_t kFileTypeHeadBytes = 4096;

/** The two built-in lists of extensions whose files may open as binary: each extension with its
 *  dot and followed by one blank. The first alone also serves the folder search. */
extern const std::u16string_view kBinaryFileExtensions;
extern const std::u16string_view kMediaFileExtensions;
/** The default of [EditorMisc] OpenAsBinary: the two lists joined. */
[[nodiscard]] std::u16string DefaultOpenAsBinary();

/** The settings the test reads from [EditorMisc]. */
struct FileTypeSettings {
  std::u16string OpenAsBinary = DefaultOpenAsBinary();
  bool DetectUTF8 = true;
  bool DetectAll = false;
  bool AllowIllegalCtrlChars = true;
};

/** The settings of section [EditorMisc], each with its default when missing or not a number. */
[[nodiscard]] FileTypeSettings ReadFileTypeSettings(const TCustomIniFile* settings);

// The tests of the UTF-16 statistics (the values of the system's IsTextUnicode flags).
inline constexpr unsigned IS_TEXT_UNICODE_ASCII16 = 0x0001;
inline constexpr unsigned IS_TEXT_UNICODE_REVERSE_ASCII16 = 0x0010;
inline constexpr unsigned IS_TEXT_UNICODE_CONTROLS = 0x0004;
inline constexpr unsigned IS_TEXT_UNICODE_REVERSE_CONTROLS = 0x0040;
inline constexpr unsigned IS_TEXT_UNICODE_SIGNATURE = 0x0008;
inline constexpr unsigned IS_TEXT_UNICODE_REVERSE_SIGNATURE = 0x0080;
inline constexpr unsigned IS_TEXT_UNICODE_NULL_BYTES = 0x1000;
/** The tests the file-type test asks for ($10DD). */
inline constexpr unsigned kFileTypeUnicodeTests = 0x10DD;

/** Our statistical UTF-16 test, a fixed and documented rule set:
 *  - SIGNATURE: the bytes start FF FE; REVERSE_SIGNATURE: they start FE FF;
 *  - ASCII16: the bytes are of even length, and read as little-endian units (after a mark) every
 *    unit is 1 to 127; REVERSE_ASCII16: the same read big-endian;
 *  - CONTROLS: some little-endian unit is a tab, line feed, carriage return, space or the
 *    ideographic space U+3000; REVERSE_CONTROLS: some big-endian unit is;
 *  - NULL_BYTES: some byte is 0.
 *  `tests` brings the tests to run and returns those that passed. The answer is yes when a
 *  signature passed, or when the bytes are of even length and one of the four other positive tests
 *  passed. Fewer than two bytes always answer no. */
bool IsTextUnicode(std::string_view bytes, unsigned& tests) noexcept;

/** Whether `head` holds two consecutive zero bytes, scanned as the file-type test does: a zero
 *  followed by a zero is found; a zero followed by another byte moves the scan two bytes on. */
[[nodiscard]] bool HasZeroBytePair(std::string_view head) noexcept;

/** The extension of a path's file name, with its dot, ASCII letters lower-cased; empty when the
 *  name has none. */
[[nodiscard]] std::u16string LowerFileExtension(std::u16string_view path);

/** Whether `extension` (with its dot) is one of the list's; the list is split at blanks and
 *  compared ignoring the case of ASCII letters. */
[[nodiscard]] bool IsListedExtension(std::u16string_view extension, std::u16string_view list);

/** Steps 5 to 7 of the file-type test over the head already read: may change `openAs` and gives
 *  ftText or ftBinary. */
[[nodiscard]] TFileType TestFileHead(std::u16string_view extension, std::string_view head,
                                     const FileTypeSettings& settings, TOpenAs& openAs);

/** What the file-type test found for a file. */
struct FileTypeResult {
  TFileType FileType = TFileType::ftText;
  TOpenAs OpenAs = TOpenAs::oaNone;
  std::string Head;            // the bytes read, at most kFileTypeHeadBytes
  bool Missing = false;        // the file does not exist: the opener stops, with no message
  std::string ErrorMessage;    // with ftError: why the file could not be read, to show
};

/** The whole file-type test of `path` (the main window's IsFileType): called while the open-as
 *  value is still `openAs` (normally oaNone). Never throws. */
[[nodiscard]] FileTypeResult IsFileType(const std::string& path, TOpenAs openAs, const FileTypeSettings& settings);

/** The code page an open-as value stands for; `codePage` for oaNone, oaBinary and oaHex. */
[[nodiscard]] int OpenAsCodePage(TOpenAs openAs, int codePage);

/** The code page an XML declaration names ("?xml" … encoding="name"), -1 when none; see the
 *  common rules of DeclaredCodePage. */
[[nodiscard]] int XMLDeclaredCodePage(std::u16string_view text, int codePage);
/** The code page a meta tag's "charset=" names before the end of the head, -1 when none. */
[[nodiscard]] int HTMLDeclaredCodePage(std::u16string_view text, int codePage);
/** The rules both readers end with: a name the table does not know, "us-ascii" and a name of
 *  UTF-16 give `codePage`; a `codePage` of UTF-16 is always kept. */
[[nodiscard]] int DeclaredCodePage(std::u16string_view name, int codePage);

/** The encoding menu's items. */
enum class TEncodingMenuItem { emfAnsi, emfUTF8, emfUTF8wo, emfUTF16, emfUTF16wo, emfUTF16BE, emfUTF16BEwo };

struct EncodingStatus {
  std::u16string PanelText;  // status panel 7
  TEncodingMenuItem MenuItem = TEncodingMenuItem::emfAnsi;
};

/** The encoding display of a document in `codePage`, with or without a byte-order mark;
 *  `noBomSuffix` is the language text Misc 123. */
[[nodiscard]] EncodingStatus EncodingStatusFor(int codePage, bool useBOM, std::u16string_view noBomSuffix);

}  // namespace wexo::app
