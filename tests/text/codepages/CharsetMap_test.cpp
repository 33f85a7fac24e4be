// The code-page table of both modules: built-in rows, the table built from the code-page
// service, lookups, encoding lists, detection candidates and the conversions.
#include "text/codepages/CharsetMap.h"

#include <algorithm>
#include <set>
#include <thread>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../common/SampleTexts.h"
#include "platform/Codec.h"
#include "text/strings/QXUnicodeStrings.h"
#include "text/codepages/unitCharsetMap.h"

using namespace wexo;
namespace samples = wexo::samples;

namespace {

/** Fixes the system ANSI code page for one test. */
class AnsiCodePage {
public:
  // The initializer saves the current page before the body replaces it; the other order would save
  // the new page. The destructor then restores it even when a failed ASSERT leaves the test early.
  explicit AnsiCodePage(int codePage) : FSaved(platform::ansiCodePage()) { platform::setAnsiCodePage(codePage); }
  ~AnsiCodePage() { platform::setAnsiCodePage(FSaved); }
  // A copy would restore the saved page a second time, possibly in the middle of another test, so
  // copying is ruled out.
  AnsiCodePage(const AnsiCodePage&) = delete;
  AnsiCodePage& operator=(const AnsiCodePage&) = delete;

private:
  int FSaved;
};

// Copies the list into a vector, so that tests can compare it whole and count in it with the
// standard algorithms.
std::vector<std::u16string> Items(const TElWideStrings& list) {
  std::vector<std::u16string> items;
  for (int i = 0; i < list.Count(); ++i) items.push_back(list.Get(i));
  return items;
}

std::vector<std::u16string> Head(const TElWideStrings& list, std::size_t count) {
  std::vector<std::u16string> items = Items(list);
  // The limit keeps resize from padding a short list with empty strings; a list that is too short
  // then shows as such in the comparison.
  items.resize(std::min(count, items.size()));
  return items;
}

// Makes UTF-16 names printable in failure messages, as UTF-8.
std::string Narrow(std::u16string_view text) {
  return platform::encodeText(65001, text);
}

// "name|percent#confidence" with percent 100 and confidence a number or -1.
bool IsDetectedLine(std::u16string_view line) {
  // For "Central European (Windows)|100#100" the bar is at 26, the rest is "100#100" and the
  // confidence "100". A line without a bar, such as "Auto-Detect", is not a detected one, and
  // neither is a line with an empty name.
  const std::size_t bar = line.find(u'|');
  if (bar == std::u16string_view::npos || bar == 0) return false;
  const std::u16string_view rest = line.substr(bar + 1);
  if (rest.substr(0, 4) != u"100#") return false;
  std::u16string_view confidence = rest.substr(4);
  if (confidence == u"-1") return true;
  // The test for empty comes first because all_of is true for an empty range, which would let
  // "name|100#" pass. The digits are checked for form only, not for a range.
  return !confidence.empty() && confidence.size() <= 3 &&
         std::all_of(confidence.begin(), confidence.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

// Passed to TCharsetTable in place of the real service. The empty span makes the table fall back
// on its built-in rows, so both sources can be tested in one run.
std::span<const platform::CodePageInfo> NoService() {
  return {};
}

}  // namespace

// --- Built-in rows ---------------------------------------------------------------------------

TEST(CharsetBuiltinRows, DocumentModuleHas37RowsDialogModule36) {
  const auto document = BuiltinCharsetRows(TCharsetModule::CharsetMap);
  const auto dialog = BuiltinCharsetRows(TCharsetModule::unitCharsetMap);
  // These two are ASSERTs because the indices below, up to 36, would read past the end of a
  // shorter table.
  ASSERT_EQ(document.size(), 37u);
  ASSERT_EQ(dialog.size(), 36u);
  EXPECT_EQ(document[0].Name, u"Auto Detect");
  EXPECT_EQ(document[0].CodePage, 50001);
  EXPECT_EQ(document[0].CharsetName, u"AUTO_DETECT");
  // The dialog rows are the document rows without the leading "Auto Detect", hence the shift by
  // one: dialog row 0 pairs with document row 1, and dialog row 35 with document row 36.
  for (std::size_t i = 0; i < dialog.size(); ++i) {
    EXPECT_EQ(dialog[i].Name, document[i + 1].Name);
    EXPECT_EQ(dialog[i].CodePage, document[i + 1].CodePage);
    EXPECT_EQ(dialog[i].MIMECharsetName, document[i + 1].MIMECharsetName);
  }
  EXPECT_EQ(document[1].Name, u"US ASCII");
  EXPECT_EQ(document[1].CodePage, 20127);
  EXPECT_EQ(document[1].MIMECharsetName, u"");
  EXPECT_EQ(document[2].MIMECharsetName, u"us-ascii");
  EXPECT_EQ(document[4].Name, u"Western Europe (Windows)");
  EXPECT_EQ(document[4].CharsetName, u"ANSI_CHARSET");
  EXPECT_EQ(document[7].URLSuffix, u".th");
  EXPECT_EQ(document[7].CharsetName, u"THAI_CHARSET");
  EXPECT_EQ(document[28].Name, u"Russian (Windows)");
  EXPECT_EQ(document[28].CharSet, 204);
  EXPECT_EQ(document[28].CharsetName, u"RUSSIAN_CHARSET");
  EXPECT_EQ(document[36].Name, u"Unicode (UTF-8)");
  EXPECT_EQ(document[36].CodePage, 65001);
}

TEST(CharsetBuiltinRows, KoreanAndKoi8RowsAreCorrectedInPlace) {
  // The tests address rows by position, so inserting or moving a built-in row means adjusting the
  // indices here and in the test above.
  const auto rows = BuiltinCharsetRows(TCharsetModule::CharsetMap);
  // Korean 949 declares its own charset, not the 7-bit ISO-2022-KR form.
  EXPECT_EQ(rows[17].Name, u"Korean");
  EXPECT_EQ(rows[17].CodePage, 949);
  EXPECT_EQ(rows[17].URLSuffix, u".kr");
  EXPECT_EQ(rows[17].MIMECharsetName, u"ks_c_5601-1987");
  // Rows 17 and 18 spell the name in different letter case. CodePageToMimeCharset(949) is expected
  // to give the lower-case spelling, so the order of these rows matters to a search that takes the
  // first match.
  EXPECT_EQ(rows[18].MIMECharsetName, u"KS_C_5601-1987");
  // KOI8-R is code page 20866; names and order stay.
  EXPECT_EQ(rows[23].Name, u"Russian (KOI8-R)");
  EXPECT_EQ(rows[23].CodePage, 20866);
  EXPECT_EQ(rows[23].MIMECharsetName, u"koi8-r");
  EXPECT_EQ(rows[24].CodePage, 20866);
  EXPECT_EQ(rows[25].Name, u"Russian (KOI8)");
  // Big5 is the encoding of Taiwan.
  EXPECT_EQ(rows[15].Name, u"Chinese - Traditional (Big5)");
  EXPECT_EQ(rows[15].URLSuffix, u".tw");
}

TEST(CharsetBuiltinRows, EveryRowCodePageConverts) {
  for (const TCharsetRec& row : BuiltinCharsetRows(TCharsetModule::CharsetMap)) {
    // 50001 marks the "Auto Detect" row, which asks for detection and is no encoding that could
    // convert anything.
    if (row.CodePage == 50001) continue;
    EXPECT_TRUE(platform::isCodePageSupported(row.CodePage)) << Narrow(row.Name) << " " << row.CodePage;
  }
}

// --- The table built from the service ----------------------------------------------------------

TEST(CharsetTableFromService, StartsWithTwoBuiltinRowsAndListsUnicode) {
  // Pointers let one loop check the tables of both modules without copying them.
  for (const auto* rows : {&CharsetMap::CharsetTable(), &unitCharsetMap::CharsetTable()}) {
    // More than 50 rows cannot be the built-in table, which has 37 or 36, so this also proves that
    // the service was used. It guards the two indexed rows below as well.
    ASSERT_GT(rows->size(), 50u);
    EXPECT_EQ((*rows)[0].Name, u"US ASCII");
    EXPECT_EQ((*rows)[0].CodePage, 20127);
    EXPECT_EQ((*rows)[1].Name, u"Latin (9)");
    EXPECT_EQ((*rows)[1].CodePage, 28605);
    // Collects the numbers for the presence check after the loop; a code page that occurs in
    // several rows does no harm there.
    std::set<int> codePages;
    for (const TCharsetRec& row : *rows) {
      codePages.insert(row.CodePage);
      EXPECT_TRUE(platform::isCodePageSupported(row.CodePage)) << row.CodePage;
      EXPECT_FALSE(row.Name.empty());
    }
    for (int codePage : {1200, 1201, 65001, 1252, 1251, 932, 949, 51949, 20866, 28591}) {
      EXPECT_TRUE(codePages.count(codePage)) << codePage;
    }
  }
  EXPECT_EQ(CharsetMap::CodePageToCharsetName(1200), u"Unicode");
  EXPECT_EQ(CharsetMap::CodePageToCharsetName(1201), u"Unicode (Big-Endian)");
  EXPECT_EQ(CharsetMap::CodePageToCharsetName(65001), u"Unicode (UTF-8)");
}

TEST(CharsetTableFromService, RowsTakeTheUrlSuffixOfTheirBuiltinRow) {
  // Takes the first row with the code page. The "(none)" answer keeps a missing row apart from a
  // row whose suffix is empty, which is what 1252 is expected to have.
  const auto suffixOf = [](int codePage) {
    for (const TCharsetRec& row : CharsetMap::CharsetTable()) {
      if (row.CodePage == codePage) return row.URLSuffix;
    }
    return std::u16string(u"(none)");
  };
  EXPECT_EQ(suffixOf(949), u".kr");
  EXPECT_EQ(suffixOf(950), u".tw");
  EXPECT_EQ(suffixOf(20866), u".ru");
  EXPECT_EQ(suffixOf(1253), u".gr");
  EXPECT_EQ(suffixOf(1252), u"");
}

TEST(CharsetTableFromService, WithoutTheServiceTheBuiltinRowsAreTheTable) {
  // The second argument replaces the source of code pages; the one-argument form further down uses
  // the real service.
  TCharsetTable table(TCharsetModule::CharsetMap, NoService);
  EXPECT_FALSE(table.ServiceAvailable());
  ASSERT_EQ(table.Rows().size(), 37u);
  EXPECT_EQ(table.Rows()[0].Name, u"Auto Detect");
  // Without the service the modules differ in their first row: the document table begins with
  // "Auto Detect", the dialog table with "US ASCII".
  TCharsetTable dialog(TCharsetModule::unitCharsetMap, NoService);
  ASSERT_EQ(dialog.Rows().size(), 36u);
  EXPECT_EQ(dialog.Rows()[0].Name, u"US ASCII");
  TCharsetTable withService(TCharsetModule::CharsetMap);
  EXPECT_TRUE(withService.ServiceAvailable());
}

// --- Lookups ----------------------------------------------------------------------------------

TEST(CharsetLookups, MimeCharsetToCodePage) {
  // The number after "windows-" is the answer for 1251 and 1250, whatever the letter case. Without
  // digits, "Windows-abc" gives 1252, while "windows-0" and plain "windows" get 20127, the same
  // answer as an unknown name.
  const struct {
    std::u16string_view name;
    int codePage;
  } cases[] = {
      {u"windows-1251", 1251}, {u"Windows-abc", 1252},     {u"WINDOWS-1250", 1250},   {u"ISO-8859-2", 28592},
      {u"us-ascii", 20127},    {u"US-ASCII", 20127},       {u"no-such-charset", 20127}, {u"windows-0", 20127},
      {u"windows", 20127},     {u"utf-8", 65001},          {u"KS_C_5601-1987", 949},  {u"koi8-r", 20866},
      {u"x-koi8-r", 20866},    {u"shift-jis", 932},        {u"x-euc-jp", 51932},      {u"Big5", 950},
      {u"iso-8859-15", 28605}, {u"iso-2022-jp", 50220},    {u"euc-kr", 51949},
  };
  // Runs the same cases on the built-in rows alone, so a name may stand in the list above only if
  // it resolves without the service. Names that need the service are checked after the loop.
  TCharsetTable builtin(TCharsetModule::CharsetMap, NoService);
  for (const auto& entry : cases) {
    EXPECT_EQ(CharsetMap::MimeCharsetToCodePage(entry.name), entry.codePage) << Narrow(entry.name);
    EXPECT_EQ(builtin.MimeCharsetToCodePage(entry.name), entry.codePage) << Narrow(entry.name) << " (built-in)";
  }
  // Names only the service's table knows.
  EXPECT_EQ(CharsetMap::MimeCharsetToCodePage(u"Shift_JIS"), 932);
  EXPECT_EQ(CharsetMap::MimeCharsetToCodePage(u"gb18030"), 54936);
}

TEST(CharsetLookups, CharsetNameToCodePage) {
  // Goes through function pointers so that both modules are held to the same answers.
  for (auto lookup : {&CharsetMap::CharsetNameToCodePage, &unitCharsetMap::CharsetNameToCodePage}) {
    EXPECT_EQ(lookup(u"Auto-Detect", 1252), 50001);
    // The second argument is what a failed lookup returns. With 0 a miss cannot pass for a hit,
    // and 777 below shows that the fallback comes back unchanged.
    EXPECT_EQ(lookup(u"russian (windows)", 0), 1251);
    EXPECT_EQ(lookup(u"Western Europe (Windows)", 0), 1252);
    EXPECT_EQ(lookup(u"Unicode (UTF-8)", 0), 65001);
    EXPECT_EQ(lookup(u"No such encoding", 777), 777);
    EXPECT_EQ(lookup(u"auto-detect", 777), 777);  // only the exact name stands for detection
  }
  TCharsetTable builtin(TCharsetModule::CharsetMap, NoService);
  EXPECT_EQ(builtin.CharsetNameToCodePage(u"Auto-Detect", 0), 50001);
  // With a space this is the name of a built-in row, so it is found in any letter case like
  // "RUSSIAN (WINDOWS)". The hyphenated form is no row name and has to match exactly.
  EXPECT_EQ(builtin.CharsetNameToCodePage(u"auto detect", 0), 50001);
  EXPECT_EQ(builtin.CharsetNameToCodePage(u"RUSSIAN (WINDOWS)", 0), 1251);
}

TEST(CharsetLookups, CodePageToCharsetNameAndMimeCharset) {
  // 1251 gives the ANSI page a name of its own, so the dialog module's answer for code page 0 can
  // be told from a fixed default.
  AnsiCodePage ansi(1251);
  EXPECT_EQ(CharsetMap::CodePageToCharsetName(12345), u"Auto-Detect");
  EXPECT_EQ(unitCharsetMap::CodePageToCharsetName(12345), u"System Default");
  // Code page 0 separates the modules: the document module answers "Auto-Detect" as for an unknown
  // number, while the dialog module looks up the ANSI page, here 1251.
  EXPECT_EQ(CharsetMap::CodePageToCharsetName(0), u"Auto-Detect");
  EXPECT_EQ(unitCharsetMap::CodePageToCharsetName(0), u"Russian (Windows)");
  EXPECT_EQ(CharsetMap::CodePageToCharsetName(1252), u"Western Europe (Windows)");
  EXPECT_EQ(CharsetMap::CodePageToCharsetName(20127), u"US ASCII");
  EXPECT_EQ(CharsetMap::CodePageToMimeCharset(1252), u"windows-1252");
  EXPECT_EQ(CharsetMap::CodePageToMimeCharset(949), u"ks_c_5601-1987");
  EXPECT_EQ(CharsetMap::CodePageToMimeCharset(20866), u"koi8-r");
  EXPECT_EQ(CharsetMap::CodePageToMimeCharset(12345), u"");
  TCharsetTable builtin(TCharsetModule::CharsetMap, NoService);
  // With a space the answer is the name of the 50001 row; the hyphenated one for 12345 is the
  // reply when no row matches.
  EXPECT_EQ(builtin.CodePageToCharsetName(50001), u"Auto Detect");
  EXPECT_EQ(builtin.CodePageToCharsetName(12345), u"Auto-Detect");
  EXPECT_EQ(builtin.CodePageToMimeCharset(949), u"ks_c_5601-1987");
  TCharsetTable builtinDialog(TCharsetModule::unitCharsetMap, NoService);
  // The dialog table has no row for 50001, so the number counts as unknown and gets that module's
  // default name.
  EXPECT_EQ(builtinDialog.CodePageToCharsetName(50001), u"System Default");
}

TEST(CharsetLookups, Koi8RIsKnownUnderBothItsNumbers) {
  // 20878 is the number the KOI8-R rows ("Russian (KOI8-R)", "koi8-r") were known by.
  TCharsetTable builtin(TCharsetModule::CharsetMap, NoService);
  TCharsetTable builtinDialog(TCharsetModule::unitCharsetMap, NoService);
  for (const int codePage : {20878, 20866}) {
    EXPECT_EQ(CharsetMap::CodePageToCharsetName(codePage), u"Russian (KOI8-R)") << codePage;
    EXPECT_EQ(unitCharsetMap::CodePageToCharsetName(codePage), u"Russian (KOI8-R)") << codePage;
    EXPECT_EQ(CharsetMap::CodePageToMimeCharset(codePage), u"koi8-r") << codePage;
    EXPECT_EQ(builtin.CodePageToCharsetName(codePage), u"Russian (KOI8-R)") << codePage;
    EXPECT_EQ(builtin.CodePageToMimeCharset(codePage), u"koi8-r") << codePage;
    EXPECT_EQ(builtinDialog.CodePageToCharsetName(codePage), u"Russian (KOI8-R)") << codePage;

    std::u16string text;
    // In KOI8-R the bytes F1 C1 are U+042F U+0430. Windows-1251 would read them as U+0441 U+0411,
    // so a wrong page shows up in the text.
    EXPECT_TRUE(CharsetMap::MultiByteToUnicodeString("\xF1\xC1", text, codePage)) << codePage;
    EXPECT_EQ(text, u"\u042F\u0430");
    EXPECT_TRUE(unitCharsetMap::MultiByteToUnicodeString("\xF1\xC1", text, codePage)) << codePage;
    EXPECT_EQ(text, u"\u042F\u0430");
    // Encoding must accept both numbers too, or text read under 20878 could not be written back
    // under it.
    EXPECT_EQ(CharsetMap::UnicodeToMultiByteString(u"\u042F\u0430", codePage), "\xF1\xC1") << codePage;
  }
}

TEST(CharsetLookups, LocaleAnsiCodePage) {
  EXPECT_EQ(CharsetMap::LocaleAnsiCodePage("ru_RU"), 1251);
  // The codeset after the dot does not count: the language decides, so the answer is 932 and not
  // 65001.
  EXPECT_EQ(unitCharsetMap::LocaleAnsiCodePage("ja_JP.UTF-8"), 932);
  EXPECT_EQ(CharsetMap::LocaleAnsiCodePage("de_DE"), 1252);
  // 1250 differs from the three answers above, so the result for an empty locale name can only
  // come from this setting.
  AnsiCodePage ansi(1250);
  EXPECT_EQ(CharsetMap::LocaleAnsiCodePage(""), 1250);
}

// --- Encoding lists --------------------------------------------------------------------------

TEST(CharsetEncodingList, DocumentModuleWithoutVariants) {
  // The list puts the name of the ANSI page near its top, so the expected order holds only with
  // the page fixed.
  AnsiCodePage ansi(1252);
  TElWideStringList list;
  // An old entry, to show that filling replaces the contents of the list; it is counted again
  // below.
  list.Add(u"left over");
  CharsetMap::FillEncodingList(list, false);
  EXPECT_EQ(Head(list, 5), (std::vector<std::u16string>{u"Auto-Detect", u"Western Europe (Windows)", u"Unicode (UTF-8)",
                                                         u"Unicode", u"Unicode (Big-Endian)"}));
  const std::vector<std::u16string> items = Items(list);
  // A set drops repeats, so equal sizes mean that no name occurs twice, not even one that was
  // moved to the top.
  EXPECT_EQ(std::set<std::u16string>(items.begin(), items.end()).size(), items.size()) << "a name twice";
  EXPECT_EQ(std::count(items.begin(), items.end(), u"US ASCII"), 1);
  EXPECT_EQ(std::count(items.begin(), items.end(), u"left over"), 0);
  EXPECT_EQ(std::count(items.begin(), items.end(), u"Unicode []"), 0);
  EXPECT_EQ(std::count(items.begin(), items.end(), u"Russian (Windows)"), 1);
}

TEST(CharsetEncodingList, DocumentModuleWithNoMarkVariants) {
  AnsiCodePage ansi(1251);
  TElWideStringList list;
  // Asking for the variants adds a "[]" entry after each of the three Unicode names and takes
  // "Auto-Detect" out of the list.
  CharsetMap::FillEncodingList(list, true);
  EXPECT_EQ(Head(list, 7),
            (std::vector<std::u16string>{u"Russian (Windows)", u"Unicode (UTF-8)", u"Unicode (UTF-8) []", u"Unicode",
                                         u"Unicode []", u"Unicode (Big-Endian)", u"Unicode (Big-Endian) []"}));
  EXPECT_EQ(list.IndexOf(u"Auto-Detect"), -1);
}

TEST(CharsetEncodingList, DialogModuleAutomaticEntry) {
  AnsiCodePage ansi(1252);
  TElWideStringList list;
  // The second argument asks for the "[]" variants, the third for the automatic entry. The same
  // list serves all three calls, as each fill starts afresh.
  unitCharsetMap::FillEncodingList(list, false, false);
  EXPECT_EQ(Head(list, 2), (std::vector<std::u16string>{u"Western Europe (Windows)", u"Unicode (UTF-8)"}));
  EXPECT_EQ(list.IndexOf(u"Auto-Detect"), -1);
  unitCharsetMap::FillEncodingList(list, false, true);
  EXPECT_EQ(Head(list, 3),
            (std::vector<std::u16string>{u"Auto-Detect", u"Western Europe (Windows)", u"Unicode (UTF-8)"}));
  // With both flags set the variants win and the automatic entry is left out, as the IndexOf check
  // confirms.
  unitCharsetMap::FillEncodingList(list, true, true);
  EXPECT_EQ(Head(list, 3),
            (std::vector<std::u16string>{u"Western Europe (Windows)", u"Unicode (UTF-8)", u"Unicode (UTF-8) []"}));
  EXPECT_EQ(list.IndexOf(u"Auto-Detect"), -1);
}

TEST(CharsetEncodingList, BuiltinTableList) {
  AnsiCodePage ansi(1252);
  TCharsetTable builtin(TCharsetModule::CharsetMap, NoService);
  TElWideStringList list;
  builtin.FillEncodingList(list, false, false);
  // "Auto Detect" with a space is the name of the first built-in row. It leads the list although
  // the automatic entry was not asked for.
  EXPECT_EQ(Head(list, 3),
            (std::vector<std::u16string>{u"Auto Detect", u"Western Europe (Windows)", u"Unicode (UTF-8)"}));
  const std::vector<std::u16string> items = Items(list);
  // A count of 1 catches both a lost name and one listed twice.
  EXPECT_EQ(std::count(items.begin(), items.end(), u"US ASCII"), 1);
  EXPECT_EQ(std::count(items.begin(), items.end(), u"Japanese (EUC)"), 1);
}

// --- Detection -------------------------------------------------------------------------------

namespace {

// One detection sample: it is encoded in codePage, and the detector has to name that page back.
// The label appears only in failure messages.
struct DetectionCase {
  const char* label;
  int codePage;
  std::u16string_view sample;
  std::u16string_view expectedName;
};

}  // namespace

TEST(CharsetDetect, FixturesGiveTheRightFirstCandidate) {
  AnsiCodePage ansi(1252);
  const DetectionCase cases[] = {
      {"UTF-8", 65001, samples::kRussian, u"Unicode (UTF-8)"},
      {"1251", 1251, samples::kRussian, u"Russian (Windows)"},
      {"1252", 1252, samples::kFrench, u"Western Europe (Windows)"},
      {"Shift-JIS", 932, samples::kJapanese, u"Japanese (Shift-JIS)"},
  };
  for (const DetectionCase& entry : cases) {
    const std::string text = platform::encodeText(entry.codePage, samples::Repeated(entry.sample, 3000));
    ASSERT_GE(text.size(), 3000u);
    TElWideStringList candidates;
    EXPECT_EQ(CharsetMap::DetectCodePage(text, candidates, 0), entry.codePage) << entry.label;
    // More than ten entries cannot all be detected lines, of which at most 8 are allowed below, so
    // the ordinary list must follow them. It also makes Get(0) valid.
    ASSERT_GT(candidates.Count(), 10) << entry.label;
    const std::u16string first = candidates.Get(0);
    // Cuts off the percent and confidence, since the confidence depends on the detector and is not
    // fixed here.
    EXPECT_EQ(first.substr(0, first.find(u'|')), entry.expectedName) << entry.label;
    // Detected lines first, then the ordinary list, in which the detected names no longer stand.
    int detectedLines = 0;
    std::vector<std::u16string> detectedNames;
    for (const std::u16string& item : Items(candidates)) {
      // Stops at the first ordinary entry, so detectedLines ends up as that entry's index. The
      // check for "Auto-Detect" below relies on this.
      if (!IsDetectedLine(item)) break;
      ++detectedLines;
      detectedNames.push_back(item.substr(0, item.find(u'|')));
    }
    EXPECT_GE(detectedLines, 1) << entry.label;
    EXPECT_LE(detectedLines, 8) << entry.label;
    EXPECT_EQ(candidates.Get(detectedLines), u"Auto-Detect") << entry.label;
    // Prints the top of the list to help find the cause. HasFailure covers the whole test, so
    // after one failed case the later cases print theirs as well.
    if (::testing::Test::HasFailure()) {
      for (const std::u16string& item : Head(candidates, 10)) ADD_FAILURE() << Narrow(item);
    }
    // IndexOf has to match whole entries here: "name|100#..." still stands at the top, and only
    // the bare name must be gone.
    for (const std::u16string& name : detectedNames) EXPECT_EQ(candidates.IndexOf(name), -1) << entry.label;
  }
}

TEST(CharsetDetect, SevenBitTextGivesThePreferredCodePage) {
  // The ANSI page differs from the preferred 1250 below, so the result shows which of the two was
  // used.
  AnsiCodePage ansi(1252);
  const std::string text = platform::encodeText(20127, samples::Repeated(samples::kEnglish, 2000));
  TElWideStringList candidates;
  // 7-bit text has the same bytes in 1250, 1252 and many other pages, so the bytes cannot decide
  // and the preferred page is returned.
  EXPECT_EQ(CharsetMap::DetectCodePage(text, candidates, 1250), 1250);
  ASSERT_GT(candidates.Count(), 1);
  EXPECT_EQ(candidates.Get(0), u"Central European (Windows)|100#100");
  EXPECT_EQ(candidates.Get(1), u"Auto-Detect");
  EXPECT_EQ(candidates.IndexOf(u"Central European (Windows)"), -1);
  // Preferred 0 stands for the system ANSI code page.
  EXPECT_EQ(CharsetMap::DetectCodePage(text, candidates, 0), 1252);
  // The list from the first call is passed in again, and its first line has to be the new answer.
  EXPECT_EQ(candidates.Get(0), u"Western Europe (Windows)|100#100");
}

TEST(CharsetDetect, NothingToDetectLeavesTheCandidatesAlone) {
  TElWideStringList candidates;
  // A marker entry: both calls below have to leave the list exactly as it is.
  candidates.Add(u"kept");
  EXPECT_EQ(CharsetMap::DetectCodePage("", candidates, 1253), 1253);
  EXPECT_EQ(Items(candidates), std::vector<std::u16string>{u"kept"});
  TCharsetTable builtin(TCharsetModule::CharsetMap, NoService);
  const std::string text = platform::encodeText(1251, samples::Repeated(samples::kRussian, 3000));
  // The text is long enough to detect, but without the service there is no detector, so the
  // preferred page comes back as it does for empty input.
  EXPECT_EQ(builtin.DetectCodePage(text, candidates, 1253), 1253);
  EXPECT_EQ(Items(candidates), std::vector<std::u16string>{u"kept"});
}

TEST(CharsetDetect, LooksOnlyAtTheFirst8192Bytes) {
  // Russian after 8,192 bytes of 7-bit text: the service never sees it.
  std::string text(8192, 'a');
  text += platform::encodeText(1251, samples::Repeated(samples::kRussian, 3000));
  TElWideStringList candidates;
  // 1257 is the answer for purely 7-bit text. Any other number would mean that the Russian part
  // was read.
  EXPECT_EQ(CharsetMap::DetectCodePage(text, candidates, 1257), 1257);
}

// --- Conversions -----------------------------------------------------------------------------

TEST(CharsetConversion, EncodesWithQuestionMarksAndCounts) {
  AnsiCodePage ansi(1251);
  // Starts at a value no call here yields, so a count that was not written would show.
  std::size_t unmappable = 99;
  // U+0416 is not in 1252 and becomes one question mark, counted once. U+20AC is there as byte 80
  // and is not counted.
  EXPECT_EQ(CharsetMap::UnicodeToMultiByteString(u"a\u0416b\u20AC", 1252, &unmappable), "a?b\x80");
  EXPECT_EQ(unmappable, 1u);
  EXPECT_EQ(CharsetMap::UnicodeToMultiByteString(u"\u00E9", -1, &unmappable), "?");  // the default, US-ASCII
  EXPECT_EQ(CharsetMap::UnicodeToMultiByteString(u"\u0416", 0), "\xC6");            // the ANSI code page
  EXPECT_EQ(CharsetMap::UnicodeToMultiByteString(u"", 1252), "");
  char buffer[16];
  const std::size_t written = CharsetMap::UnicodeToMultiByteBuffer(1251, u"\u0416x", buffer, &unmappable);
  // The string is built from the returned length, not from a terminator in the buffer.
  EXPECT_EQ(std::string(buffer, written), "\xC6x");
  EXPECT_EQ(unmappable, 0u);
  // A buffer too small gets nothing, and every unit counts as lost.
  EXPECT_EQ(CharsetMap::UnicodeToMultiByteBuffer(1252, u"abcdef", std::span<char>(buffer, 3), &unmappable), 0u);
  EXPECT_EQ(unmappable, 6u);
}

TEST(CharsetConversion, DecodesWithEachRoutinesCodePageRules) {
  AnsiCodePage ansi(1251);
  std::u16string text;
  std::size_t invalid = 99;
  EXPECT_TRUE(CharsetMap::MultiByteToUnicodeString("\xC6", text, 1251, &invalid));
  EXPECT_EQ(text, u"\u0416");
  EXPECT_EQ(invalid, 0u);
  // The document module reads 0 as the default code page (US-ASCII); the dialog module as ANSI.
  EXPECT_TRUE(CharsetMap::MultiByteToUnicodeString("\xC6", text, 0, &invalid));
  EXPECT_EQ(text, u"\uFFFD");
  EXPECT_EQ(invalid, 1u);
  EXPECT_TRUE(unitCharsetMap::MultiByteToUnicodeString("\xC6", text, 0));
  EXPECT_EQ(text, u"\u0416");
  EXPECT_TRUE(unitCharsetMap::MultiByteToUnicodeString("\xC6", text, -1));
  EXPECT_EQ(text, u"\uFFFD");
  // The byte routine: -1 is the default, 0 the ANSI code page.
  EXPECT_TRUE(CharsetMap::MultiBytePCharToUnicodeString("\xC6", 1, text, 0));
  EXPECT_EQ(text, u"\u0416");
  EXPECT_TRUE(CharsetMap::MultiBytePCharToUnicodeString("\xC6", 1, text, -1));
  EXPECT_EQ(text, u"\uFFFD");
  char16_t units[8];
  // The result is the number of units written; the next line reads just those two of the eight.
  EXPECT_EQ(CharsetMap::MultiByteToUnicodeBuffer(0, "\xC6z", units), 2u);
  EXPECT_EQ(std::u16string(units, 2), u"\u0416z");
  EXPECT_EQ(CharsetMap::MultiByteToUnicodeBuffer(1251, "", units), 0u);
}

TEST(CharsetConversion, NothingDecodedGivesFalseAndEmptyText) {
  // Set to "old" again before each of the first three calls, so an empty result proves that the
  // call cleared the text and did not merely leave it alone.
  std::u16string text = u"old";
  EXPECT_FALSE(CharsetMap::MultiBytePCharToUnicodeString("abc", 0, text, 1252));
  EXPECT_EQ(text, u"");
  text = u"old";
  // A null pointer with a length of 5 must be refused before a byte is read.
  EXPECT_FALSE(CharsetMap::MultiBytePCharToUnicodeString(nullptr, 5, text, 1252));
  EXPECT_EQ(text, u"");
  text = u"old";
  EXPECT_FALSE(CharsetMap::MultiByteToUnicodeString("", text, 1252));
  EXPECT_EQ(text, u"");
  // Only a shift sequence: no characters, and no escape bytes shown as text either.
  EXPECT_FALSE(unitCharsetMap::MultiByteToUnicodeString("\x1B$B", text, 50220));
  EXPECT_EQ(text, u"");
}

TEST(CharsetConversion, Latin1IsReadAs1252EverywhereSoRoundTripsKeepEveryByte) {
  std::string allBytes;
  // All 256 values are needed, since 1252 assigns no character to 81, 8D, 8F, 90 and 9D, and these
  // have to survive the round trip too.
  for (int value = 0; value < 256; ++value) allBytes.push_back(static_cast<char>(value));
  std::u16string viaDocument;
  std::u16string viaDialog;
  ASSERT_TRUE(CharsetMap::MultiByteToUnicodeString(allBytes, viaDocument, 28591));
  ASSERT_TRUE(unitCharsetMap::MultiByteToUnicodeString(allBytes, viaDialog, 28591));
  EXPECT_EQ(viaDocument, viaDialog);
  // Byte 80 tells the two pages apart: strict ISO-8859-1 gives the control character U+0080, 1252
  // the euro sign.
  EXPECT_EQ(viaDocument[0x80], u'\u20AC');
  std::u16string viaBytes;
  ASSERT_TRUE(CharsetMap::MultiBytePCharToUnicodeString(allBytes.data(), allBytes.size(), viaBytes, 28591));
  EXPECT_EQ(viaBytes, viaDocument);
  // One unit per byte is enough for a single-byte page; the resize then trims the string to the
  // count returned.
  std::u16string buffer(allBytes.size(), u'\0');
  buffer.resize(CharsetMap::MultiByteToUnicodeBuffer(28591, allBytes, buffer));
  EXPECT_EQ(buffer, viaDocument);
  std::size_t unmappable = 99;
  // Encoding must treat 28591 as 1252 as well. With strict Latin-1 the euro sign from byte 80
  // would be lost and counted.
  EXPECT_EQ(CharsetMap::UnicodeToMultiByteString(viaDocument, 28591, &unmappable), allBytes);
  EXPECT_EQ(unmappable, 0u);
  // Four bytes per unit is more than this page needs, so the call cannot fail for lack of room.
  std::string encoded(allBytes.size() * 4, '\0');
  encoded.resize(CharsetMap::UnicodeToMultiByteBuffer(28591, viaDialog, encoded));
  EXPECT_EQ(encoded, allBytes);
}

TEST(CharsetConversion, CodePagesOutsideTheTableAreRefusedInTheResult) {
  // Refused, never converted with another page, and never raised: the search thread decodes
  // files through unitCharsetMap, where an exception would end the program.
  std::u16string text = u"old";
  char bytes[16];
  char16_t units[16];
  std::size_t lost = 0;
  // 12345 is in no table, and 50001 stands for detection, so neither can convert.
  for (const int codePage : {12345, 50001}) {
    SCOPED_TRACE(codePage);
    EXPECT_EQ(CharsetMap::UnicodeToMultiByteString(u"xyz", codePage, &lost), "");
    // A refusal counts the whole input as lost, in units of the input: UTF-16 units when encoding,
    // here 3, and bytes when decoding, as with the 4 of "abcd" below.
    EXPECT_EQ(lost, 3u);
    EXPECT_EQ(CharsetMap::UnicodeToMultiByteBuffer(codePage, u"xy", bytes, &lost), 0u);
    EXPECT_EQ(lost, 2u);
    EXPECT_EQ(CharsetMap::MultiByteToUnicodeBuffer(codePage, "abcd", units, &lost), 0u);
    EXPECT_EQ(lost, 4u);
    text = u"old";
    EXPECT_FALSE(CharsetMap::MultiBytePCharToUnicodeString("ab", 2, text, codePage, &lost));
    EXPECT_EQ(text, u"");
    EXPECT_EQ(lost, 2u);
    text = u"old";
    EXPECT_FALSE(CharsetMap::MultiByteToUnicodeString("ab", text, codePage, &lost));
    EXPECT_EQ(text, u"");
    EXPECT_EQ(lost, 2u);
    text = u"old";
    EXPECT_FALSE(unitCharsetMap::MultiByteToUnicodeString("abc", text, codePage, &lost));
    EXPECT_EQ(text, u"");
    EXPECT_EQ(lost, 3u);
  }
  // The same call from a thread of its own ends normally.
  bool decoded = true;
  // An exception leaving the thread's function would end the process. join() comes before decoded
  // is read, so the two threads do not race for it.
  std::thread([&] { decoded = unitCharsetMap::MultiByteToUnicodeString("x", text, 12345); }).join();
  EXPECT_FALSE(decoded);
}

TEST(CharsetConversion, DoubleByteTextRoundTripsThroughTheModules) {
  const std::u16string sample = samples::Repeated(samples::kJapanese, 2000);
  // Encoding goes through the document module and decoding through the dialog module, so both must
  // agree on page 932 in the two directions.
  const std::string bytes = CharsetMap::UnicodeToMultiByteString(sample, 932);
  std::u16string text;
  ASSERT_TRUE(unitCharsetMap::MultiByteToUnicodeString(bytes, text, 932));
  EXPECT_EQ(text, sample);
  // In page 932 a character takes one or two bytes and gives one unit, so as many units as bytes
  // are sure to suffice.
  std::u16string buffer(bytes.size(), u'\0');
  buffer.resize(CharsetMap::MultiByteToUnicodeBuffer(932, bytes, buffer));
  EXPECT_EQ(buffer, sample);
}
