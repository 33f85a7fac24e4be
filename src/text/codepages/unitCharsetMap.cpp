/** @file unitCharsetMap.cpp
 *  The dialog module's table and conversion over the shared engine. */
#include "text/codepages/unitCharsetMap.h"

namespace wexo::unitCharsetMap {

namespace {

// Forwards the dialog module's calls to the shared engine's table for that module. Each access
// goes through Table(), which builds the rows on first use, so no separate setup call is required.
TCharsetTable& Table() {
  return TCharsetTable::Instance(TCharsetModule::unitCharsetMap);
}

}  // namespace

void BuildCharsetTable() {
  Table();
}

const std::vector<TCharsetRec>& CharsetTable() {
  return Table().Rows();
}

int CharsetNameToCodePage(std::u16string_view Name, int DefaultCodePage) {
  return Table().CharsetNameToCodePage(Name, DefaultCodePage);
}

std::u16string CodePageToCharsetName(int CodePage) {
  return Table().CodePageToCharsetName(CodePage);
}

void FillEncodingList(TElWideStrings& List, bool WithBomVariants, bool WithAutoEntry) {
  Table().FillEncodingList(List, WithBomVariants, WithAutoEntry);
}

bool MultiByteToUnicodeString(std::string_view S, std::u16string& Text, int CodePage, std::size_t* InvalidBytes) {
  // Decoding itself does not read the rows; this call just makes sure they are built.
  Table();
  // With -1 as the sentinel, 0 still reaches the ANSI rule: -1 becomes 20127.
  return TCharsetTable::DecodeToString(S, Text, TCharsetTable::ConversionCodePage(CodePage, -1), InvalidBytes);
}

int LocaleAnsiCodePage(std::string_view LocaleName) noexcept {
  return TCharsetTable::LocaleAnsiCodePage(LocaleName);
}

}  // namespace wexo::unitCharsetMap

