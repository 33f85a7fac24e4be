/** @file FileMasks.cpp
 *  Masks and type lists are short and names are short: plain loops over folded text. */
#include "app/search/files/FileMasks.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

namespace wexo::search {

namespace {

// Decides by name alone whether a file is read. TFileTypeFilter splits the file types into a mask
// for the whole name and a lower-case list for the extension; a name must pass both, and Accepts
// then refuses the built-in binary extensions. Masks are compared case-folded, extensions
// lower-cased, both through the same walk over code points.
template <typename Map>
std::u16string mapCodePoints(std::u16string_view text, Map map) {
  std::u16string result;
  result.reserve(text.size());
  const auto length = static_cast<std::int32_t>(text.size());
  for (std::int32_t i = 0; i < length;) {
    UChar32 c = 0;
    // Moves `i` on by one or two units; a lone surrogate comes out as itself and is mapped like
    // any BMP character.
    U16_NEXT(text.data(), i, length, c);
    const UChar32 mapped = map(c);
    if (U_IS_BMP(mapped)) {
      result.push_back(static_cast<char16_t>(mapped));
    } else {
      result.push_back(static_cast<char16_t>(U16_LEAD(mapped)));
      result.push_back(static_cast<char16_t>(U16_TRAIL(mapped)));
    }
  }
  return result;
}

// Simple folding gives one character for one, so a "?" still stands for one character of the name.
std::u16string foldCase(std::u16string_view text) {
  return mapCodePoints(text, [](UChar32 c) { return u_foldCase(c, U_FOLD_CASE_DEFAULT); });
}

/** The units of the character at `at`: two for a surrogate pair. */
std::size_t characterLength(std::u16string_view text, std::size_t at) noexcept {
  return at + 1 < text.size() && U16_IS_LEAD(text[at]) && U16_IS_TRAIL(text[at + 1]) ? 2 : 1;
}

/** Wildcard matching over folded texts; a "*" retried one character further on each failure. */
bool matchesFolded(std::u16string_view name, std::u16string_view mask) noexcept {
  std::size_t n = 0;
  std::size_t m = 0;
  std::size_t starMask = std::u16string_view::npos;
  std::size_t starName = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == u'*') {
      // The "*" first takes nothing; the mask position after it and the name position are kept for
      // a retry.
      starMask = ++m;
      starName = n;
    } else if (m < mask.size() && mask[m] == u'?') {
      n += characterLength(name, n);
      ++m;
    } else if (m < mask.size() && mask[m] == name[n]) {
      ++n;
      ++m;
    } else if (starMask != std::u16string_view::npos) {
      // Only the latest "*" grows. For "ab.c" and "*.c" it takes "a", then "ab", after which ".c"
      // fits.
      starName += characterLength(name, starName);
      n = starName;
      m = starMask;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == u'*') ++m;
  return m == mask.size();
}

bool isTypeSeparator(char16_t c) noexcept { return c == u' ' || c == u',' || c == u';'; }

}  // namespace

std::u16string_view FileExtension(std::u16string_view fileName) noexcept {
  // The last dot counts, even a leading one: ".profile" is all extension.
  const std::size_t dot = fileName.rfind(u'.');
  return dot == std::u16string_view::npos ? std::u16string_view() : fileName.substr(dot);
}

std::u16string LowerCaseText(std::u16string_view text) {
  return mapCodePoints(text, [](UChar32 c) { return u_tolower(c); });
}

bool IsBinaryFileExtension(std::u16string_view lowerExtension) noexcept {
  if (lowerExtension.size() < 2) return false;
  for (std::size_t at = BinaryFileExtensions.find(lowerExtension); at != std::u16string_view::npos;
       at = BinaryFileExtensions.find(lowerExtension, at + 1)) {
    const std::size_t end = at + lowerExtension.size();
    const bool wholeStart = at == 0 || BinaryFileExtensions[at - 1] == u' ';
    // The blank after it rules out a mere beginning: ".ar" is found in ".arc" and ".arj" but is no
    // entry.
    if (wholeStart && end < BinaryFileExtensions.size() && BinaryFileExtensions[end] == u' ') return true;
  }
  return false;
}

bool MatchesFileMask(std::u16string_view name, std::u16string_view mask) {
  if (mask == u"*.*" || mask == u"*") return true;
  return matchesFolded(foldCase(name), foldCase(mask));
}

bool ExtensionInList(std::u16string_view extension, std::u16string_view list, std::u16string_view mask) {
  if (mask != u"*.*") return true;
  if (extension.empty()) return false;
  // A match may start inside an entry, past its "*": ".c" fits "*.c;*.h" at 1 and ends at the ";",
  // while in "*.cpp" a "p" follows and it fails.
  for (std::size_t at = 0; at + extension.size() <= list.size(); ++at) {
    bool same = true;
    for (std::size_t k = 0; k < extension.size() && same; ++k) {
      const char16_t a = extension[k];
      const char16_t b = list[at + k];
      same = a == b || a == u'?' || b == u'?';
    }
    if (!same) continue;
    const std::size_t end = at + extension.size();
    if (end == list.size() || isTypeSeparator(list[end])) return true;
  }
  return false;
}

TFileTypeFilter::TFileTypeFilter(std::u16string_view fileTypes) {
  const bool several = fileTypes.find_first_of(u";,") != std::u16string_view::npos;
  // "*.c;*.h" gives the mask "*.*" and leaves the choice to the list; "*.txt" alone is the mask,
  // and the list test then passes at once.
  FMask = several || fileTypes.empty() ? std::u16string(u"*.*") : std::u16string(fileTypes);
  FLowerTypes = fileTypes.empty() ? std::u16string(u"*.*") : LowerCaseText(fileTypes);
  // Needed for names without an extension, which ExtensionInList refuses under the mask "*.*".
  FAnyType = FLowerTypes.find(u"*.*") != std::u16string::npos;
}

bool TFileTypeFilter::MatchesTypes(std::u16string_view fileName) const {
  if (!MatchesFileMask(fileName, FMask)) return false;
  return FAnyType || ExtensionInList(LowerCaseText(FileExtension(fileName)), FLowerTypes, FMask);
}

bool TFileTypeFilter::Accepts(std::u16string_view fileName) const {
  // The binary list wins over the types asked for: with "*.zip", "a.zip" passes MatchesTypes but
  // is not accepted.
  return MatchesTypes(fileName) && !IsBinaryFileExtension(LowerCaseText(FileExtension(fileName)));
}

}  // namespace wexo::search
