/** @file CodePages.cpp
 *  The one table of the Windows code pages we support: ICU converter, description, web charset
 *  names and font character set of each. Converters, listing and detection all read it. */
#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include <unicode/ucnv.h>

#include "platform/Codec.h"
#include "platform/CodePageList.h"

namespace wexo::platform {

namespace {

// Font character sets, by their usual numbers.
constexpr std::uint8_t kAnsi = 0, kMac = 77, kShiftJis = 128, kHangeul = 129, kGb2312 = 134,
                       kBig5 = 136, kGreek = 161, kTurkish = 162, kVietnamese = 163, kHebrew = 177,
                       kArabic = 178, kBaltic = 186, kRussian = 204, kThai = 222, kEastEurope = 238,
                       kOem = 255;

// Keeps the supported code pages in one compile-time table and answers questions about them by
// number. A lookup first turns a foreign number into ours, then searches the table by halves, so
// converter name, description and support test agree for a page and its alias. The public list is
// a second form of the same table, built at the first request: the joined charset names are split
// into one record each and the records sorted by description. The table is constant, so lookups
// need no locking, and the views handed out point at string literals.
struct CodePageEntry {
  int codePage;
  const char* icuName;  // canonical ICU name, so that no alias can resolve differently
  std::u16string_view description;
  std::u16string_view webCharsets;  // "|"-separated, preferred first
  std::uint8_t gdiCharset;
};

// Sorted by code page.
constexpr std::array kCodePages{
    CodePageEntry{437, "ibm-437_P100-1995", u"OEM United States", u"ibm437", kOem},
    CodePageEntry{720, "ibm-720_P100-1997", u"Arabic (DOS)", u"dos-720", kArabic},
    CodePageEntry{737, "ibm-737_P100-1997", u"Greek (DOS)", u"ibm737", kGreek},
    CodePageEntry{775, "ibm-775_P100-1996", u"Baltic (DOS)", u"ibm775", kBaltic},
    CodePageEntry{850, "ibm-850_P100-1995", u"Western Europe (DOS)", u"ibm850", kOem},
    CodePageEntry{852, "ibm-852_P100-1995", u"Central European (DOS)", u"ibm852", kEastEurope},
    CodePageEntry{855, "ibm-855_P100-1995", u"Cyrillic (DOS)", u"ibm855", kRussian},
    CodePageEntry{857, "ibm-857_P100-1995", u"Turkish (DOS)", u"ibm857", kTurkish},
    CodePageEntry{858, "ibm-858_P100-1997", u"Western Europe (DOS with Euro)", u"ibm00858", kOem},
    CodePageEntry{860, "ibm-860_P100-1995", u"Portuguese (DOS)", u"ibm860", kOem},
    CodePageEntry{861, "ibm-861_P100-1995", u"Icelandic (DOS)", u"ibm861", kOem},
    CodePageEntry{862, "ibm-862_P100-1995", u"Hebrew (DOS)", u"dos-862", kHebrew},
    CodePageEntry{863, "ibm-863_P100-1995", u"French Canadian (DOS)", u"ibm863", kOem},
    CodePageEntry{864, "ibm-864_X110-1999", u"Arabic (864)", u"ibm864", kArabic},
    CodePageEntry{865, "ibm-865_P100-1995", u"Nordic (DOS)", u"ibm865", kOem},
    CodePageEntry{866, "ibm-866_P100-1995", u"Russian (DOS)", u"cp866", kRussian},
    CodePageEntry{869, "ibm-869_P100-1995", u"Greek, Modern (DOS)", u"ibm869", kGreek},
    CodePageEntry{874, "windows-874-2000", u"Thai", u"windows-874|iso-8859-11|tis-620", kThai},
    CodePageEntry{932, "ibm-943_P15A-2003", u"Japanese (Shift-JIS)",
                  u"shift_jis|shift-jis|x-sjis|x-shift-jis", kShiftJis},
    CodePageEntry{936, "windows-936-2000", u"Chinese - Simplified (GB2312)", u"gb2312|gbk", kGb2312},
    CodePageEntry{949, "windows-949-2000", u"Korean", u"ks_c_5601-1987", kHangeul},
    CodePageEntry{950, "windows-950-2000", u"Chinese - Traditional (Big5)", u"big5|x-big5", kBig5},
    CodePageEntry{1200, "UTF-16LE", u"Unicode", u"utf-16le|utf-16|unicode", kAnsi},
    CodePageEntry{1201, "UTF-16BE", u"Unicode (Big-Endian)", u"utf-16be|unicodefffe", kAnsi},
    CodePageEntry{1250, "ibm-5346_P100-1998", u"Central European (Windows)", u"windows-1250", kEastEurope},
    CodePageEntry{1251, "ibm-5347_P100-1998", u"Russian (Windows)", u"windows-1251", kRussian},
    CodePageEntry{1252, "ibm-5348_P100-1997", u"Western Europe (Windows)", u"windows-1252", kAnsi},
    CodePageEntry{1253, "ibm-5349_P100-1998", u"Greek (Windows)", u"windows-1253", kGreek},
    CodePageEntry{1254, "ibm-5350_P100-1998", u"Turkish (Windows)", u"windows-1254", kTurkish},
    CodePageEntry{1255, "ibm-9447_P100-2002", u"Hebrew (Windows)", u"windows-1255", kHebrew},
    CodePageEntry{1256, "ibm-9448_X100-2005", u"Arabic (Windows)", u"windows-1256", kArabic},
    CodePageEntry{1257, "ibm-9449_P100-2002", u"Baltic (Windows)", u"windows-1257", kBaltic},
    CodePageEntry{1258, "ibm-5354_P100-1998", u"Vietnamese (Windows)", u"windows-1258", kVietnamese},
    CodePageEntry{10000, "macos-0_2-10.2", u"Western Europe (Mac)", u"macintosh", kMac},
    CodePageEntry{10006, "macos-6_2-10.4", u"Greek (Mac)", u"x-mac-greek", kMac},
    CodePageEntry{10007, "macos-7_3-10.2", u"Russian (Mac)", u"x-mac-cyrillic", kMac},
    CodePageEntry{10029, "macos-29-10.2", u"Central European (Mac)", u"x-mac-ce", kMac},
    CodePageEntry{10081, "macos-35-10.2", u"Turkish (Mac)", u"x-mac-turkish", kMac},
    CodePageEntry{12000, "UTF-32LE", u"Unicode (UTF-32)", u"utf-32le|utf-32", kAnsi},
    CodePageEntry{12001, "UTF-32BE", u"Unicode (UTF-32 Big-Endian)", u"utf-32be", kAnsi},
    CodePageEntry{20127, "US-ASCII", u"US ASCII", u"us-ascii", kAnsi},
    CodePageEntry{20420, "ibm-420_X120-1999", u"IBM EBCDIC (Arabic)", u"ibm420", kArabic},
    CodePageEntry{20424, "ibm-424_P100-1995", u"IBM EBCDIC (Hebrew)", u"ibm424", kHebrew},
    CodePageEntry{20866, "ibm-878_P100-1996", u"Russian (KOI8-R)", u"koi8-r|x-koi8-r|koi8|x-koi8", kRussian},
    CodePageEntry{21866, "ibm-1168_P100-2002", u"Ukrainian (KOI8-U)", u"koi8-u", kRussian},
    CodePageEntry{28591, "ISO-8859-1", u"Western Europe (ISO)", u"iso-8859-1|latin1", kAnsi},
    CodePageEntry{28592, "ibm-912_P100-1995", u"Central European (ISO)", u"iso-8859-2", kEastEurope},
    CodePageEntry{28593, "ibm-913_P100-2000", u"Latin (3)", u"iso-8859-3", kTurkish},
    CodePageEntry{28594, "ibm-914_P100-1995", u"Baltic (ISO)", u"iso-8859-4", kBaltic},
    CodePageEntry{28595, "ibm-915_P100-1995", u"Russian (ISO)", u"iso-8859-5", kRussian},
    CodePageEntry{28596, "ibm-1089_P100-1995", u"Arabic (ISO)", u"iso-8859-6", kArabic},
    CodePageEntry{28597, "ibm-9005_X110-2007", u"Greek (ISO)", u"iso-8859-7", kGreek},
    CodePageEntry{28598, "ibm-5012_P100-1999", u"Hebrew (ISO)", u"iso-8859-8", kHebrew},
    CodePageEntry{28599, "ibm-920_P100-1995", u"Turkish (ISO)", u"iso-8859-9", kTurkish},
    CodePageEntry{28603, "ibm-921_P100-1995", u"Estonian (ISO)", u"iso-8859-13", kBaltic},
    CodePageEntry{28605, "ibm-923_P100-1998", u"Latin (9)", u"iso-8859-15", kAnsi},
    CodePageEntry{38598, "ibm-5012_P100-1999", u"Hebrew (ISO-Logical)", u"iso-8859-8-i", kHebrew},
    CodePageEntry{50220, "ISO_2022,locale=ja,version=0", u"Japanese (JIS)", u"iso-2022-jp", kShiftJis},
    CodePageEntry{50225, "ISO_2022,locale=ko,version=0", u"Korean (ISO-2022)", u"iso-2022-kr", kHangeul},
    CodePageEntry{50227, "ISO_2022,locale=zh,version=0", u"Chinese - Simplified (ISO-2022)", u"iso-2022-cn",
                  kGb2312},
    CodePageEntry{51932, "euc-jp-2007", u"Japanese (EUC)", u"euc-jp|x-euc-jp", kShiftJis},
    CodePageEntry{51949, "ibm-970_P110_P110-2006_U2", u"Korean (EUC)", u"euc-kr|x-euc-kr", kHangeul},
    CodePageEntry{52936, "HZ", u"Chinese - Simplified (HZ)", u"hz-gb-2312", kGb2312},
    CodePageEntry{54936, "gb18030", u"Chinese - Simplified (GB18030)", u"gb18030", kGb2312},
    CodePageEntry{65001, "UTF-8", u"Unicode (UTF-8)", u"utf-8", kAnsi},
};

// The comparison is strict, so two entries with one number fail as well as a wrong order. It runs
// at compile time: a new entry put in the wrong place stops the build instead of making the binary
// search in findEntry miss pages.
constexpr bool isSortedByCodePage() {
  for (std::size_t i = 1; i < kCodePages.size(); ++i) {
    if (kCodePages[i - 1].codePage >= kCodePages[i].codePage) return false;
  }
  return true;
}
static_assert(isSortedByCodePage(), "code-page table must be sorted and unique");

// Copies the numbers out of the table into an array of plain ints, because supportedCodePages
// hands out a span of int and the table holds whole records. The result follows the table by
// itself when entries are added, in the same ascending order.
constexpr std::array<int, kCodePages.size()> makeCodePageNumbers() {
  std::array<int, kCodePages.size()> numbers{};
  for (std::size_t i = 0; i < kCodePages.size(); ++i) numbers[i] = kCodePages[i].codePage;
  return numbers;
}
constexpr auto kCodePageNumbers = makeCodePageNumbers();

// Numbers that other tables give an encoding of ours: converted as that code page, never listed
// twice. KOI8-R is 20878 in some code-page tables.
struct CodePageAlias {
  // The foreign number. It is replaced before the table is searched, so a number listed here would
  // hide a table entry with the same number.
  int alias;
  int codePage;
};
constexpr std::array kCodePageAliases{CodePageAlias{20878, 20866}};

// The lookup behind the functions that take a code page. It returns a pointer into the constant
// table, or null when neither the number nor its alias target is there.
const CodePageEntry* findEntry(int codePage) noexcept {
  codePage = canonicalCodePage(codePage);
  // lower_bound gives the first entry that is not smaller, which need not be a match: 1000 lands
  // on the entry for 1200 and is turned down by the equality test below. A number above 65001
  // gives end(), which must be tested before it is dereferenced.
  const auto it = std::lower_bound(kCodePages.begin(), kCodePages.end(), codePage,
                                   [](const CodePageEntry& entry, int value) { return entry.codePage < value; });
  return it != kCodePages.end() && it->codePage == codePage ? &*it : nullptr;
}

// Flattens the table to one record per charset name, then sorts. The records hold views of the
// table's literals, so no text is copied and the views do not depend on the vector's storage.
std::vector<CodePageInfo> makeCodePageList() {
  std::vector<CodePageInfo> list;
  for (const CodePageEntry& entry : kCodePages) {
    std::u16string_view names = entry.webCharsets;
    for (;;) {
      // For "windows-874|iso-8859-11|tis-620" the first bar is at 11: the record gets the 11
      // characters before it, and 12 are removed with the bar. At the last name there is no bar;
      // substr then takes the whole rest, and the loop ends after that record has been added.
      const std::size_t bar = names.find(u'|');
      list.push_back({entry.codePage, entry.description, names.substr(0, bar), entry.gdiCharset});
      if (bar == std::u16string_view::npos) break;
      names.remove_prefix(bar + 1);
    }
  }
  // The sort has to be stable: the records of one page compare equal, and only their order of
  // insertion keeps the preferred name first. Descriptions are compared by code unit, not by the
  // rules of a language.
  std::stable_sort(list.begin(), list.end(), [](const CodePageInfo& a, const CodePageInfo& b) {
    return a.description < b.description;
  });
  return list;
}

}  // namespace

// Replaces an alias in a single step; the target is not looked up as an alias again. Any other
// number comes back unchanged, whether the table has it or not, so the result alone does not say
// that a page is supported.
int canonicalCodePage(int codePage) noexcept {
  for (const CodePageAlias& entry : kCodePageAliases) {
    if (entry.alias == codePage) return entry.codePage;
  }
  return codePage;
}

// Null for a page that is not in the table; the Codec constructor turns that into
// UnsupportedCodePage. An alias gives the name of its target: 20878 and 20866 both give the KOI8-R
// converter.
const char* icuConverterName(int codePage) noexcept {
  const CodePageEntry* entry = findEntry(codePage);
  return entry != nullptr ? entry->icuName : nullptr;
}

// Asks the table only and opens no converter, so it is cheap, but true does not mean that ICU can
// open the page here. unavailableCodePages tests that.
bool isCodePageSupported(int codePage) noexcept {
  return findEntry(codePage) != nullptr;
}

// Ascending and without aliases: 20878 passes isCodePageSupported but does not appear here. The
// span refers to a constant array and stays valid.
std::span<const int> supportedCodePages() noexcept {
  return kCodePageNumbers;
}

// The first call builds the list, and the language makes that initialisation happen once even when
// threads arrive together. The vector is not changed afterwards, so the spans handed out stay
// valid.
std::span<const CodePageInfo> codePageList() {
  static const std::vector<CodePageInfo> list = makeCodePageList();
  return list;
}

// An alias gets the description of its target.
std::u16string_view codePageDescription(int codePage) noexcept {
  const CodePageEntry* entry = findEntry(codePage);
  return entry != nullptr ? entry->description : std::u16string_view();
}

// Opens and closes a converter for each entry, which is slow compared with the lookups above. The
// missing pages come out in table order.
std::vector<int> unavailableCodePages() {
  std::vector<int> missing;
  for (const CodePageEntry& entry : kCodePages) {
    UErrorCode error = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(entry.icuName, &error);
    // U_FAILURE is false for ICU's warnings, so a converter that opens with a warning counts as
    // available.
    if (U_FAILURE(error) || converter == nullptr) missing.push_back(entry.codePage);
    // Also reached after a failed open: ucnv_close does nothing with a null pointer.
    ucnv_close(converter);
  }
  return missing;
}

}  // namespace wexo::platform
