/** @file InsertFile.cpp
 *  Reading a file's text for insertion, and the HTML of files. */
#include "memo/reformat/InsertFile.h"

#include <QImageReader>
#include <QString>

#include <algorithm>
#include <filesystem>

#include "memo/imagehint/ImageHint.h"
#include "platform/BoundedRead.h"
#include "platform/Codec.h"
#include "text/markup/TextMarkup.h"
#include "text/strings/QXUniUtils.h"

namespace wexo {

namespace {

// Turns a file on disk into text to insert, or into an HTML element that points at it. Loading
// goes from a bounded read to a choice of encoding by the first bytes, then by the whole content,
// and ends in one TLoadedText that carries either text or a message. The HTML side chooses the
// element by the lower-cased extension and asks PictureSize for dimensions, going on without them
// when that fails. No state is kept between calls.
std::u16string DecodeWithCodePage(std::string_view bytes, int codePage) {
  std::u16string text;
  platform::Codec codec(codePage);
  codec.decode(bytes, text, true);
  return text;
}

std::string LocalPath(const std::u16string& name) { return QString::fromStdU16String(name).toStdString(); }

// Widening char by char is enough here, since std::to_string gives nothing but ASCII digits.
std::u16string NumberText(std::uint64_t n) {
  const std::string digits = std::to_string(n);
  return std::u16string(digits.begin(), digits.end());
}

/** The picture's size as its file says it; false when it cannot be read. Only headers are read
 *  (no picture is decoded), and only of regular files. */
bool PictureSize(const std::string& path, std::u16string_view extension, std::uint64_t& width, std::uint64_t& height) {
  // With an error_code, a missing or unreachable path makes the test false instead of throwing, so
  // the caller just gets an img element without a size.
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  std::uint32_t w = 0;
  std::uint32_t h = 0;
  if (extension == u".png") {
    if (!GetPNGSize(path, w, h)) return false;
  } else if (extension == u".gif") {
    // The outcome is judged by the numbers themselves: w and h start at 0, and both still being 0
    // afterwards counts as failure.
    GetGIFSize(path, w, h);
    if (w == 0 && h == 0) return false;
  } else {
    // The remaining picture types end up here: the reader is asked for the size alone, and an
    // invalid QSize means it could not tell one.
    QImageReader reader(QString::fromStdString(path));
    const QSize size = reader.size();
    if (!size.isValid()) return false;
    w = static_cast<std::uint32_t>(size.width());
    h = static_cast<std::uint32_t>(size.height());
  }
  // The out parameters are written on success alone, so a caller's starting values survive each
  // failing path above.
  width = w;
  height = h;
  return true;
}

}  // namespace

// The encoding tests run from the most certain to the least: a UTF-16 mark, a UTF-8 mark, then the
// look of the bytes. The UTF-16 branch builds its text here and returns; the others share the
// decoder call at the end.
TLoadedText LoadTextFromFile(const std::string& fileName, std::int64_t maxBytes) {
  TLoadedText loaded;
  platform::TBoundedRead read = platform::readRegularFileBounded(fileName, maxBytes);
  if (read.Result != platform::TBoundedReadResult::Read) {
    loaded.Message = std::move(read.Message);
    return loaded;
  }
  const std::string& bytes = read.Bytes;
  // Set before the empty check, so an empty file is a successful load with empty text, not an
  // error.
  loaded.Ok = true;
  if (bytes.empty()) return loaded;
  // The cast matters where char is signed: a byte 0xFF would otherwise compare as -1 and never
  // match a mark.
  const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (bytes.size() >= 2 && ((byteAt(0) == 0xFF && byteAt(1) == 0xFE) || (byteAt(0) == 0xFE && byteAt(1) == 0xFF))) {
    const bool bigEndian = byteAt(0) == 0xFE;
    // Integer division drops an odd last byte: a file of 7 bytes has 5 after the mark, which gives
    // 2 units.
    const std::size_t units = (bytes.size() - 2) / 2;
    loaded.Text.resize(units);
    for (std::size_t i = 0; i < units; ++i) {
      const unsigned first = byteAt(2 + 2 * i);
      const unsigned second = byteAt(3 + 2 * i);
      // For the bytes FF FE 41 00, first is 0x41 and second 0x00, so the little-endian case gives
      // 0x0041, "A". Surrogate pairs need no care, as each half is a unit of its own in the
      // result.
      loaded.Text[i] = static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
    }
    // Further marks count in either byte order. When nothing but marks is left, or no text at all,
    // the search gives npos and the whole string is erased.
    const std::size_t marks = loaded.Text.find_first_not_of(u"\uFEFF\uFFFE");
    loaded.Text.erase(0, marks == std::u16string::npos ? loaded.Text.size() : marks);
    return loaded;
  }
  std::string_view body(bytes);
  bool utf8 = false;
  // A UTF-8 mark settles the encoding without looking at the rest, and is cut off so that it does
  // not become a character of the text.
  if (body.size() >= 3 && byteAt(0) == 0xEF && byteAt(1) == 0xBB && byteAt(2) == 0xBF) {
    body.remove_prefix(3);
    utf8 = true;
  } else {
    // The whole text must be UTF-8, not only its start: a later byte that is not would be lost.
    bool plain = false;
    utf8 = LooksLikeUtf8(body, plain) && IsWellFormedUtf8(body, false);
  }
  try {
    loaded.Text = DecodeWithCodePage(body, utf8 ? platform::kCodePageUtf8 : platform::ansiCodePage());
  } catch (const std::exception& e) {
    // Ok was already true, so a decoder that throws has to take it back; text decoded up to that
    // point is discarded rather than handed out.
    loaded.Ok = false;
    loaded.Text.clear();
    loaded.Message = e.what();
  }
  return loaded;
}

std::u16string GetFileAsHtmlLink(const std::u16string& fileName, const std::string& documentPath) {
  if (fileName.empty()) return {};
  // A document without a path has no folder to be relative to, so RelativeLinkPath gets an empty
  // one.
  const std::u16string folder = documentPath.empty()
                                    ? std::u16string()
                                    : QString::fromStdString(std::filesystem::path(documentPath).parent_path().string()).toStdU16String();
  const std::u16string path = markup::HtmlEscaped(markup::RelativeLinkPath(fileName, folder));
  std::u16string extension = std::filesystem::path(fileName).extension().u16string();
  // Lowers A to Z only, enough for the extensions compared below. This works on a copy:
  // "Photo.PNG" is treated as ".png", while the link keeps the name's own case.
  for (char16_t& c : extension) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  }
  static constexpr std::u16string_view kPictures[] = {u".png", u".gif", u".bmp", u".ico", u".jpg", u".jpeg"};
  const bool picture = std::find(std::begin(kPictures), std::end(kPictures), extension) != std::end(kPictures);
  if (picture || extension == u".svg") {
    std::uint64_t width = 144;
    std::uint64_t height = 144;
    std::u16string html = u"<img src=\"" + path + u"\"";
    // For ".svg" the test stops at its first half, so the file is never opened and the 144 x 144
    // set above is used. Other pictures have both values replaced by PictureSize or get no size
    // attributes.
    if (extension == u".svg" || PictureSize(LocalPath(fileName), extension, width, height)) {
      html += u" width=\"" + NumberText(width) + u"\" height=\"" + NumberText(height) + u"\"";
    }
    return html + u" alt=\"\" />";
  }
  const std::u16string name = std::filesystem::path(fileName).filename().u16string();
  return u"<a href=\"" + path + u"\">" + markup::HtmlEscaped(name) + u"</a>";
}

std::u16string GetFilesAsHtmlLinks(const std::vector<std::u16string>& fileNames, const std::string& documentPath) {
  std::u16string html;
  for (std::size_t i = 0; i < fileNames.size(); ++i) {
    // The separator goes before each item but the first, so there is no trailing line break. An
    // empty name still takes its place as an empty line.
    if (i > 0) html += u"\r\n";
    html += GetFileAsHtmlLink(fileNames[i], documentPath);
  }
  return html;
}

}  // namespace wexo
