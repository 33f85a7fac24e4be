/** @file CharsetMap.cpp
 *  The document module's table and conversions over the shared engine. */
#include "text/codepages/CharsetMap.h"

#include <limits>
#include <stdexcept>

#include "platform/Codec.h"

namespace wexo::CharsetMap {

namespace {

// The one place that selects this module's instance of the shared table; the lookups below only
// forward to it.
TCharsetTable& Table() {
  return TCharsetTable::Instance(TCharsetModule::CharsetMap);
}

// For the buffer routines no value stands for the default code page.
constexpr int kNoSentinel = std::numeric_limits<int>::min();

// A conversion refused (a code page outside the converter table, a buffer too small): nothing is
// written and every character counts as lost, so that the caller sees it.
std::string NothingEncoded(std::u16string_view Text, std::size_t* UnmappableChars) {
  // Counts UTF-16 units, so a character stored as a surrogate pair adds two.
  if (UnmappableChars != nullptr) *UnmappableChars = Text.size();
  return {};
}

}  // namespace

void BuildCharsetTable() {
  Table();
}

const std::vector<TCharsetRec>& CharsetTable() {
  return Table().Rows();
}

int MimeCharsetToCodePage(std::u16string_view MimeName) {
  return Table().MimeCharsetToCodePage(MimeName);
}

int CharsetNameToCodePage(std::u16string_view Name, int DefaultCodePage) {
  return Table().CharsetNameToCodePage(Name, DefaultCodePage);
}

std::u16string CodePageToMimeCharset(int CodePage) {
  return Table().CodePageToMimeCharset(CodePage);
}

std::u16string CodePageToCharsetName(int CodePage) {
  return Table().CodePageToCharsetName(CodePage);
}

void FillEncodingList(TElWideStrings& List, bool WithBomVariants) {
  Table().FillEncodingList(List, WithBomVariants, false);
}

int DetectCodePage(std::string_view Text, TElWideStrings& Candidates, int Preferred) {
  return Table().DetectCodePage(Text, Candidates, Preferred);
}

std::string UnicodeToMultiByteString(std::u16string_view Text, int CodePage, std::size_t* UnmappableChars) {
  // Called only so that the table exists before the conversion; the returned reference is not
  // needed.
  Table();
  try {
    // The second argument is the number that stands for the default code page, here -1. It differs
    // between the routines below, so the same CodePage can select different pages: -1 here and in
    // MultiBytePCharToUnicodeString, 0 in MultiByteToUnicodeString, none in the buffer routines.
    return platform::encodeText(TCharsetTable::ConversionCodePage(CodePage, -1), Text, UnmappableChars);
  } catch (const platform::UnsupportedCodePage&) {
    return NothingEncoded(Text, UnmappableChars);
  }
}

std::size_t UnicodeToMultiByteBuffer(int CodePage, std::u16string_view Units, std::span<char> Buffer,
                                     std::size_t* UnmappableChars) {
  Table();
  try {
    return platform::encodeTextInto(TCharsetTable::ConversionCodePage(CodePage, kNoSentinel), Units, Buffer,
                                    UnmappableChars);
  } catch (const platform::UnsupportedCodePage&) {
  } catch (const std::length_error&) {
  }
  // Both handlers above are empty on purpose and fall through to here. The empty string's size
  // gives the 0 bytes written: five units refused return 0 and set UnmappableChars to 5.
  return NothingEncoded(Units, UnmappableChars).size();
}

std::size_t MultiByteToUnicodeBuffer(int CodePage, std::string_view Bytes, std::span<char16_t> Buffer,
                                     std::size_t* InvalidBytes) {
  Table();
  // Cleared before the test for empty input, so the caller's counter is defined on that early
  // return too.
  if (InvalidBytes != nullptr) *InvalidBytes = 0;
  if (Bytes.empty()) return 0;
  try {
    return platform::decodeBytesInto(TCharsetTable::ConversionCodePage(CodePage, kNoSentinel), Bytes, Buffer,
                                     InvalidBytes);
  } catch (const platform::UnsupportedCodePage&) {
  } catch (const std::length_error&) {
  }
  // Replaces whatever count the failed attempt may have left: seven bytes refused give 0 units and
  // InvalidBytes 7.
  if (InvalidBytes != nullptr) *InvalidBytes = Bytes.size();
  return 0;
}

bool MultiBytePCharToUnicodeString(const char* Bytes, std::size_t Count, std::u16string& Text, int CodePage,
                                   std::size_t* InvalidBytes) {
  Table();
  // A null pointer is given length 0 whatever Count says, so it is treated as empty input and
  // never read.
  return TCharsetTable::DecodeToString(std::string_view(Bytes, Bytes != nullptr ? Count : 0), Text,
                                       TCharsetTable::ConversionCodePage(CodePage, -1), InvalidBytes);
}

bool MultiByteToUnicodeString(std::string_view S, std::u16string& Text, int CodePage, std::size_t* InvalidBytes) {
  Table();
  // With 0 standing for the default code page, this routine cannot be asked for the system ANSI
  // page by passing 0, unlike the pointer version above.
  return TCharsetTable::DecodeToString(S, Text, TCharsetTable::ConversionCodePage(CodePage, 0), InvalidBytes);
}

int LocaleAnsiCodePage(std::string_view LocaleName) noexcept {
  // Needs no table instance, so unlike the conversions this does not build one first.
  return TCharsetTable::LocaleAnsiCodePage(LocaleName);
}

}  // namespace wexo::CharsetMap
