/** @file InsertFile.h
 *  A file's text for inserting into a document (byte-order marks, UTF-8 or the ANSI code page),
 *  and the HTML that links or shows a file (an img element with the picture's size, else an a
 *  element). Both are used by the editor's commands and by the main window's Insert File and
 *  Alt-drops; neither changes a document. */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wexo {

/** Files above this size are not inserted: reading happens on the window's thread. */
inline constexpr std::int64_t kInsertFileMaxBytes = std::int64_t{512} * 1024 * 1024;

struct TLoadedText {
  bool Ok = false;
  std::u16string Text;
  std::string Message;  // why the file could not be read, naming it
};

/** The text of `fileName`: FF FE / FE FF start UTF-16 (little / big endian, an odd last byte
 *  dropped, further marks at the start removed); EF BB BF starts UTF-8; otherwise UTF-8 when the
 *  bytes look like it, else the ANSI code page. Only regular files up to `maxBytes`. */
[[nodiscard]] TLoadedText LoadTextFromFile(const std::string& fileName, std::int64_t maxBytes = kInsertFileMaxBytes);

/** The HTML for one file, its path relative to the folder of `documentPath` (normalised, "/"
 *  between parts): ".png", ".gif", ".bmp", ".ico", ".jpg", ".jpeg" an img element with the size
 *  read from the file's header (without width and height when it cannot be read), ".svg" one of
 *  144 x 144, anything else an a element named by the file. Empty for an empty name. */
[[nodiscard]] std::u16string GetFileAsHtmlLink(const std::u16string& fileName, const std::string& documentPath);

/** The HTML of each file, one per line, joined by CR LF. */
[[nodiscard]] std::u16string GetFilesAsHtmlLinks(const std::vector<std::u16string>& fileNames, const std::string& documentPath);

}  // namespace wexo
