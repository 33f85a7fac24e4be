/** @file unitCharsetMap.h
 *  The dialog module's code-page table, used by the options and file dialogs for their encoding
 *  lists and by the search thread to decode files. The same table as CharsetMap without the
 *  automatic-detection row; a code page it does not know is named "System Default", and code
 *  page 0 stands for the system ANSI code page. Its table is built on the main thread before the
 *  search thread first decodes; after that every routine may run on any thread. */
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "text/codepages/CharsetTable.h"

namespace wexo::unitCharsetMap {

void BuildCharsetTable();
[[nodiscard]] const std::vector<TCharsetRec>& CharsetTable();
[[nodiscard]] inline int DefaultCodePage() noexcept { return kCharsetDefaultCodePage; }

/** The code page of the first row with that display name (case ignored), else DefaultCodePage;
 *  "Auto-Detect" always gives 50001. */
[[nodiscard]] int CharsetNameToCodePage(std::u16string_view Name, int DefaultCodePage);
/** The display name of the first row with that code page (0: the system ANSI code page), else
 *  "System Default". */
[[nodiscard]] std::u16string CodePageToCharsetName(int CodePage);
/** As CharsetMap's list, with "Auto-Detect" first when WithAutoEntry is set and WithBomVariants
 *  is not. */
void FillEncodingList(TElWideStrings& List, bool WithBomVariants, bool WithAutoEntry);
/** Bytes of CodePage (-1: the default code page, 0: the system ANSI code page) to Text. False,
 *  with an empty Text, when there are no bytes or nothing decodes, and for a code page outside
 *  the converter table (every byte then counts in InvalidBytes). Raises nothing: the search
 *  thread calls it. */
bool MultiByteToUnicodeString(std::string_view S, std::u16string& Text, int CodePage,
                              std::size_t* InvalidBytes = nullptr);
[[nodiscard]] int LocaleAnsiCodePage(std::string_view LocaleName) noexcept;

}  // namespace wexo::unitCharsetMap
