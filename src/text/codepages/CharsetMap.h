/** @file CharsetMap.h
 *  The document module's code-page table: display names, code pages, font character sets and
 *  MIME names of the encodings the editor offers; lookups between them, encoding lists,
 *  detection of unlabelled 8-bit text and conversion between UTF-16 and any code page.
 *  Its table starts with the automatic-detection row; a code page it does not know is named
 *  "Auto-Detect". No routine raises: a conversion to or from a code page outside the converter
 *  table is refused, never done with another page, and reported in its result (nothing written,
 *  every character or byte counted as lost, false), which the caller checks. */
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text/codepages/CharsetTable.h"

namespace wexo::CharsetMap {

/** Builds the table on first use; every routine below calls it. */
void BuildCharsetTable();
[[nodiscard]] const std::vector<TCharsetRec>& CharsetTable();
/** The default code page: 20127 (US-ASCII). */
[[nodiscard]] inline int DefaultCodePage() noexcept { return kCharsetDefaultCodePage; }

/** "us-ascii" gives the default code page, "windows-N" gives N (1252 when N is no number), any
 *  other name the code page of the first row with that MIME name (case ignored), else the
 *  default code page. */
[[nodiscard]] int MimeCharsetToCodePage(std::u16string_view MimeName);
/** The code page of the first row with that display name (case ignored), else DefaultCodePage;
 *  "Auto-Detect" always gives 50001. */
[[nodiscard]] int CharsetNameToCodePage(std::u16string_view Name, int DefaultCodePage);
/** The MIME name of the first row with that code page, empty when there is none. */
[[nodiscard]] std::u16string CodePageToMimeCharset(int CodePage);
/** The display name of the first row with that code page, else "Auto-Detect". */
[[nodiscard]] std::u16string CodePageToCharsetName(int CodePage);
/** Fills List with every encoding name once: the automatic entry (without the variants), the
 *  system ANSI code page, UTF-8, UTF-16 LE and UTF-16 BE first, each Unicode name followed by its
 *  " []" variant (no byte-order mark) when WithBomVariants. */
void FillEncodingList(TElWideStrings& List, bool WithBomVariants);
/** Detects the code page of `Text` (its first 8,192 bytes). When the service finds candidates,
 *  Candidates becomes the encoding list headed by them, best first, each as
 *  "name|percent#confidence", and the first one's code page is returned; US-ASCII (7-bit text)
 *  stands there as Preferred (the system ANSI code page when 0). When it finds none, Candidates
 *  stays as it was and Preferred is returned. */
[[nodiscard]] int DetectCodePage(std::string_view Text, TElWideStrings& Candidates, int Preferred);

/** UTF-16 to bytes of CodePage (-1: the default code page, 0: the system ANSI code page).
 *  Characters the page cannot hold become "?" and are counted in UnmappableChars. */
[[nodiscard]] std::string UnicodeToMultiByteString(std::u16string_view Text, int CodePage,
                                                   std::size_t* UnmappableChars = nullptr);
/** As UnicodeToMultiByteString into Buffer; returns the bytes written. Four bytes per unit are
 *  enough but for the ISO-2022 pages (platform::maxEncodedBytes always is); into a buffer too
 *  small nothing is written and every unit counts in UnmappableChars. */
std::size_t UnicodeToMultiByteBuffer(int CodePage, std::u16string_view Units, std::span<char> Buffer,
                                     std::size_t* UnmappableChars = nullptr);
/** Bytes of CodePage (0: the system ANSI code page) to UTF-16 in Buffer; returns the units
 *  written (at most one per byte). Bytes that do not decode become U+FFFD, counted in InvalidBytes;
 *  a refused conversion writes nothing and counts every byte. */
std::size_t MultiByteToUnicodeBuffer(int CodePage, std::string_view Bytes, std::span<char16_t> Buffer,
                                     std::size_t* InvalidBytes = nullptr);
/** Count bytes of CodePage (-1: the default code page, 0: the system ANSI code page) to Text.
 *  False, with an empty Text, when there are no bytes or nothing decodes. */
bool MultiBytePCharToUnicodeString(const char* Bytes, std::size_t Count, std::u16string& Text, int CodePage,
                                   std::size_t* InvalidBytes = nullptr);
/** As MultiBytePCharToUnicodeString, but here code page 0 means the default code page. */
bool MultiByteToUnicodeString(std::string_view S, std::u16string& Text, int CodePage,
                              std::size_t* InvalidBytes = nullptr);
/** The default ANSI code page of a locale ("ru_RU" gives 1251); "" gives the system's. */
[[nodiscard]] int LocaleAnsiCodePage(std::string_view LocaleName) noexcept;

}  // namespace wexo::CharsetMap
