/** @file CharsetTable.cpp
 *  The code-page table engine shared by CharsetMap and unitCharsetMap. */
#include "text/codepages/CharsetTable.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>

#include "platform/CharsetDetection.h"
#include "platform/Codec.h"
#include "text/strings/QXUnicodeStrings.h"

namespace wexo {

namespace {

// Links code pages with display names, MIME names and URL suffixes, and uses that table for
// lookups, encoding lists and detection. The constant rows become TCharsetRec rows for a module,
// and Build either copies them or merges parts of them into the list the code-page service gives.
// Lookups call BuildCharsetTable before they read FTable, so the first caller pays for the build
// and later ones just read. Row order matters, because a lookup stops at its first match. The
// conversion helpers at the end are static and work without the table.
struct BuiltinRow {
  std::u16string_view Name;
  std::u16string_view URLSuffix;
  std::int32_t CodePage;
  std::uint8_t CharSet;
  std::u16string_view MIMECharsetName;
};

// Row 1 is the automatic-detection row of the document module. Big5 belongs to Taiwan (".tw");
// the first Korean row names the charset of 949 itself; KOI8-R rows carry 20866, the number the
// converters and detection use (20878, the other number of KOI8-R, converts and is named alike).
constexpr std::array kBuiltinRows{
    BuiltinRow{u"Auto Detect", u"", kCharsetAutoDetectCodePage, 0, u""},
    BuiltinRow{u"US ASCII", u"", kCharsetDefaultCodePage, 0, u""},
    BuiltinRow{u"US ASCII", u"", kCharsetDefaultCodePage, 0, u"us-ascii"},
    BuiltinRow{u"Western Europe (ISO)", u"", 28591, 0, u"iso-8859-1"},
    BuiltinRow{u"Western Europe (Windows)", u"", 1252, 0, u"windows-1252"},
    BuiltinRow{u"Latin (3)", u"", 28593, 162, u"iso-8859-3"},
    BuiltinRow{u"Latin (9)", u"", 28605, 0, u"iso-8859-15"},
    BuiltinRow{u"Thai", u".th", 874, 222, u"iso-8859-11"},
    BuiltinRow{u"Japanese (JIS)", u".jp", 50220, 128, u"iso-2022-jp"},
    BuiltinRow{u"Japanese (EUC)", u"", 51932, 128, u"euc-jp"},
    BuiltinRow{u"Japanese (EUC)", u"", 51932, 128, u"x-euc-jp"},
    BuiltinRow{u"Japanese (Shift-JIS)", u"", 932, 128, u"shift-jis"},
    BuiltinRow{u"Japanese (Shift-JIS)", u"", 932, 128, u"x-shift-jis"},
    BuiltinRow{u"Chinese - Simplified (GB2312)", u"", 936, 134, u"gb2312"},
    BuiltinRow{u"Chinese - Simplified (HZ)", u"", 52936, 134, u"hz-gb-2312"},
    BuiltinRow{u"Chinese - Traditional (Big5)", u".tw", 950, 136, u"big5"},
    BuiltinRow{u"Chinese - Traditional (Big5)", u"", 950, 136, u"x-big5"},
    BuiltinRow{u"Korean", u".kr", 949, 129, u"ks_c_5601-1987"},
    BuiltinRow{u"Korean", u"", 949, 129, u"KS_C_5601-1987"},
    BuiltinRow{u"Korean (EUC)", u"", 51949, 129, u"euc-kr"},
    BuiltinRow{u"Korean (EUC)", u"", 51949, 129, u"x-euc-kr"},
    BuiltinRow{u"Central European (ISO)", u"", 28592, 238, u"iso-8859-2"},
    BuiltinRow{u"Central European (Windows)", u"", 1250, 238, u"windows-1250"},
    BuiltinRow{u"Russian (KOI8-R)", u".ru", 20866, 204, u"koi8-r"},
    BuiltinRow{u"Russian (KOI8-R)", u"", 20866, 204, u"x-koi8-r"},
    BuiltinRow{u"Russian (KOI8)", u"", 20866, 204, u"koi8"},
    BuiltinRow{u"Russian (KOI8)", u"", 20866, 204, u"x-koi8"},
    BuiltinRow{u"Russian (ISO)", u"", 28595, 204, u"iso-8859-5"},
    BuiltinRow{u"Russian (Windows)", u"", 1251, 204, u"windows-1251"},
    BuiltinRow{u"Greek (ISO)", u"", 28597, 161, u"iso-8859-7"},
    BuiltinRow{u"Greek (Windows)", u".gr", 1253, 161, u"windows-1253"},
    BuiltinRow{u"Turkish (ISO)", u".tr", 28599, 162, u"iso-8859-9"},
    BuiltinRow{u"Hebrew (Windows)", u".il", 1255, 177, u"windows-1255"},
    BuiltinRow{u"Hebrew (ISO)", u"", 28598, 177, u"iso-8859-8"},
    BuiltinRow{u"Arabic (ISO)", u"", 28596, 178, u"iso-8859-6"},
    BuiltinRow{u"Baltic (ISO)", u"", 28594, 186, u"iso-8859-4"},
    BuiltinRow{u"Unicode (UTF-8)", u"", 65001, 0, u"utf-8"},
};

// Rows of the built-in table that the service's table starts with.
constexpr std::size_t kUsAsciiRow = 1;
// Both indexes count in kBuiltinRows with the automatic-detection row as 0. A row inserted above
// Latin (9) must raise this number too, or Build copies the wrong row.
constexpr std::size_t kLatin9Row = 6;

// A charset number without a case gets an empty constant name, so a new CharSet value among the
// built-in rows needs its own case here.
std::u16string_view CharSetConstantName(std::uint8_t CharSet) noexcept {
  switch (CharSet) {
    case 0: return u"ANSI_CHARSET";
    case 128: return u"SHIFTJIS_CHARSET";
    case 129: return u"HANGEUL_CHARSET";
    case 134: return u"GB2312_CHARSET";
    case 136: return u"CHINESEBIG5_CHARSET";
    case 161: return u"GREEK_CHARSET";
    case 162: return u"TURKISH_CHARSET";
    case 177: return u"HEBREW_CHARSET";
    case 178: return u"ARABIC_CHARSET";
    case 186: return u"BALTIC_CHARSET";
    case 204: return u"RUSSIAN_CHARSET";
    case 222: return u"THAI_CHARSET";
    case 238: return u"EASTEUROPE_CHARSET";
    default: return u"";
  }
}

std::vector<TCharsetRec> MakeBuiltinRows(TCharsetModule Module) {
  std::vector<TCharsetRec> rows;
  // The dialog module skips row 0, so its rows sit one place lower: the first US ASCII row is at 1
  // for documents and at 0 for dialogs. Build makes up for this when it picks rows by index.
  const std::size_t first = Module == TCharsetModule::CharsetMap ? 0 : 1;
  for (std::size_t i = first; i < kBuiltinRows.size(); ++i) {
    const BuiltinRow& row = kBuiltinRows[i];
    rows.push_back({std::u16string(row.Name), std::u16string(row.URLSuffix), row.CodePage, row.CharSet,
                    std::u16string(row.MIMECharsetName),
                    std::u16string(i == 0 ? u"AUTO_DETECT" : CharSetConstantName(row.CharSet))});
  }
  return rows;
}

// Folds A to Z and leaves other characters as they are, so comparisons do not depend on the
// locale, and accented or Cyrillic letters must match exactly.
char16_t AsciiLower(char16_t c) noexcept {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
}

bool SameTextIgnoringCase(std::u16string_view a, std::u16string_view b) noexcept {
  // The sizes are compared first because std::equal gets no end for b and would read past a
  // shorter one.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) { return AsciiLower(x) == AsciiLower(y); });
}

/** A decimal number with an optional sign, or `Fallback` when the text is anything else. */
int NumberOr(std::u16string_view Text, int Fallback) noexcept {
  std::string ascii;
  for (char16_t c : Text) {
    // The cast to char below would cut a wider character down to some unrelated byte, so such text
    // is refused first.
    if (c > 0x7F) return Fallback;
    ascii.push_back(static_cast<char>(c));
  }
  const char* begin = ascii.data();
  const char* const end = begin + ascii.size();
  // std::from_chars takes a leading minus but not a plus, so the plus is stepped over here.
  if (begin != end && *begin == '+') ++begin;
  int value = 0;
  const auto [rest, error] = std::from_chars(begin, end, value);
  // The whole text must be used up: "1252" gives 1252, while "1252x", a lone "+", an empty text
  // and a number too large for int give Fallback.
  return error == std::errc() && rest == end && begin != end ? value : Fallback;
}

std::u16string NumberText(int Value) {
  const std::string digits = std::to_string(Value);
  return std::u16string(digits.begin(), digits.end());
}

}  // namespace

// Both vectors are made on the first call, whichever module asks. They are static and never
// changed, so the returned span stays valid for later use.
std::span<const TCharsetRec> BuiltinCharsetRows(TCharsetModule Module) {
  static const std::vector<TCharsetRec> documentRows = MakeBuiltinRows(TCharsetModule::CharsetMap);
  static const std::vector<TCharsetRec> dialogRows = MakeBuiltinRows(TCharsetModule::unitCharsetMap);
  return Module == TCharsetModule::CharsetMap ? documentRows : dialogRows;
}

TCharsetTable::TCharsetTable(TCharsetModule Module, TCodePageLister Lister)
    : FModule(Module), FLister(std::move(Lister)) {}

// The first call constructs both tables, but a table's rows are built only when its own module is
// asked for.
TCharsetTable& TCharsetTable::Instance(TCharsetModule Module) {
  static TCharsetTable document(TCharsetModule::CharsetMap);
  static TCharsetTable dialog(TCharsetModule::unitCharsetMap);
  TCharsetTable& table = Module == TCharsetModule::CharsetMap ? document : dialog;
  table.BuildCharsetTable();
  return table;
}

void TCharsetTable::BuildCharsetTable() {
  // Concurrent first callers wait here until the table is complete. If Build throws, the flag
  // stays unset and the next call tries again; Build refills FTable from the start, so rows of a
  // broken attempt do not remain.
  std::call_once(FBuilt, [this] { Build(); });
}

// Runs under FBuilt only. After it FTable no longer changes, which is why callers may keep
// references, row pointers and name views into it.
void TCharsetTable::Build() {
  const std::span<const TCharsetRec> builtin = BuiltinCharsetRows(FModule);
  const std::span<const platform::CodePageInfo> service =
      FLister ? FLister() : std::span<const platform::CodePageInfo>();
  // With no lister or an empty list, the built-in rows become the whole table, and DetectCodePage
  // then returns its starting page without trying to detect.
  if (service.empty()) {
    FTable.assign(builtin.begin(), builtin.end());
    FServiceAvailable = false;
    return;
  }
  // The row constants count from the automatic-detection row, which the dialog rows lack. Latin
  // (9) is therefore builtin[6] for documents and builtin[5] for dialogs.
  const std::size_t shift = FModule == TCharsetModule::CharsetMap ? 0 : 1;
  FTable.clear();
  // Room for the service rows, the two rows put in front and the ANSI row that may be added at the
  // end.
  FTable.reserve(service.size() + 3);
  FTable.push_back(builtin[kUsAsciiRow - shift]);
  FTable.push_back(builtin[kLatin9Row - shift]);
  for (const platform::CodePageInfo& info : service) {
    FTable.push_back({std::u16string(info.description), std::u16string(), info.codePage, info.gdiCharset,
                      std::u16string(info.webCharset), std::u16string()});
  }
  // Service rows arrive without a URL suffix and borrow one from the first built-in row of the
  // same code page that has one. A 950 row gets ".tw" even though the second built-in 950 row has
  // no suffix; a page with no such row keeps an empty suffix.
  for (TCharsetRec& row : FTable) {
    if (!row.URLSuffix.empty()) continue;
    const auto suffixRow = std::find_if(builtin.begin(), builtin.end(), [&row](const TCharsetRec& candidate) {
      return candidate.CodePage == row.CodePage && !candidate.URLSuffix.empty();
    });
    if (suffixRow != builtin.end()) row.URLSuffix = suffixRow->URLSuffix;
  }
  const int ansi = platform::ansiCodePage();
  const auto withAnsiCodePage = [ansi](const TCharsetRec& row) { return row.CodePage == ansi; };
  // Gives the system ANSI page a row when the service did not list it, so that it can be looked up
  // by name. A page that is missing from the built-in rows as well stays without one.
  if (std::none_of(FTable.begin(), FTable.end(), withAnsiCodePage)) {
    const auto ansiRow = std::find_if(builtin.begin(), builtin.end(), withAnsiCodePage);
    if (ansiRow != builtin.end()) FTable.push_back(*ansiRow);
  }
  FServiceAvailable = true;
}

const std::vector<TCharsetRec>& TCharsetTable::Rows() {
  BuildCharsetTable();
  return FTable;
}

bool TCharsetTable::ServiceAvailable() {
  BuildCharsetTable();
  return FServiceAvailable;
}

int TCharsetTable::MimeCharsetToCodePage(std::u16string_view MimeName) {
  BuildCharsetTable();
  if (SameTextIgnoringCase(MimeName, u"us-ascii")) return kCharsetDefaultCodePage;
  const std::size_t dash = MimeName.find(u'-');
  // The number after "windows-" is taken as it stands, without asking the table: "windows-1257"
  // gives 1257 even if no row has it. An unreadable number gives 1252, and a zero falls through to
  // the row search.
  if (dash != std::u16string_view::npos && SameTextIgnoringCase(MimeName.substr(0, dash), u"windows")) {
    const int codePage = NumberOr(MimeName.substr(dash + 1), 1252);
    if (codePage != 0) return codePage;
  }
  for (const TCharsetRec& row : FTable) {
    if (SameTextIgnoringCase(row.MIMECharsetName, MimeName)) return row.CodePage;
  }
  return kCharsetDefaultCodePage;
}

int TCharsetTable::CharsetNameToCodePage(std::u16string_view Name, int DefaultCodePage) {
  BuildCharsetTable();
  // Compared with exact case and before the rows, since the built-in row is spelled "Auto Detect"
  // without the hyphen and the dialog table leaves that row out.
  if (Name == kAutoDetectName) return kCharsetAutoDetectCodePage;
  for (const TCharsetRec& row : FTable) {
    if (SameTextIgnoringCase(row.Name, Name)) return row.CodePage;
  }
  return DefaultCodePage;
}

// Reads FTable without building it, so callers must call BuildCharsetTable first. The requested
// number is tried over the whole table before the canonical one, so a row of its own wins wherever
// it stands.
const TCharsetRec* TCharsetTable::FirstRowOf(int CodePage) const {
  // Another number of an encoding of ours finds the encoding's rows when it has none of its own.
  for (const int wanted : {CodePage, platform::canonicalCodePage(CodePage)}) {
    for (const TCharsetRec& row : FTable) {
      if (row.CodePage == wanted) return &row;
    }
  }
  return nullptr;
}

std::u16string TCharsetTable::CodePageToMimeCharset(int CodePage) {
  BuildCharsetTable();
  const TCharsetRec* row = FirstRowOf(CodePage);
  return row != nullptr ? row->MIMECharsetName : std::u16string();
}

std::u16string TCharsetTable::CodePageToCharsetName(int CodePage) {
  BuildCharsetTable();
  const bool dialogModule = FModule == TCharsetModule::unitCharsetMap;
  // Must come before the lookup, or 0 would be searched for as a code page of its own. The
  // document module leaves 0 unchanged.
  if (dialogModule && CodePage == 0) CodePage = platform::ansiCodePage();
  const TCharsetRec* row = FirstRowOf(CodePage);
  if (row != nullptr && !row->Name.empty()) return row->Name;
  return std::u16string(dialogModule ? kSystemDefaultName : kAutoDetectName);
}

void TCharsetTable::FillEncodingList(TElWideStrings& List, bool WithBomVariants, bool WithAutoEntry) {
  BuildCharsetTable();
  List.BeginUpdate();
  try {
    List.Clear();
    // Every name once: the service lists a code page once per web charset name, and the two
    // tables share names; a combo box shows each encoding once.
    std::vector<std::u16string_view> added;
    for (const TCharsetRec& row : FTable) {
      if (std::find(added.begin(), added.end(), row.Name) != added.end()) continue;
      added.push_back(row.Name);
      List.Add(row.Name);
    }
    const auto moveToTop = [&List](const std::u16string& name) {
      const int index = List.IndexOf(name);
      if (index >= 0) List.Delete(index);
      List.Insert(0, name);
    };
    // Insertion at index 0 reverses the order, so the page handled last ends on top: UTF-8, then
    // UTF-16LE, then UTF-16BE when the table names all three. For the same reason the variant
    // without a mark goes in before the plain name and ends just below it.
    for (const int codePage : {platform::kCodePageUtf16BE, platform::kCodePageUtf16LE, platform::kCodePageUtf8}) {
      const std::u16string name = CodePageToCharsetName(codePage);
      const int index = List.IndexOf(name);
      if (index >= 0) List.Delete(index);
      if (WithBomVariants) List.Insert(0, name + std::u16string(kNoBomSuffix));
      List.Insert(0, name);
    }
    // Comes after the Unicode names so that the ANSI page lands above them; an automatic entry
    // added next goes above that.
    moveToTop(CodePageToCharsetName(platform::ansiCodePage()));
    if (FModule == TCharsetModule::CharsetMap) {
      if (!WithBomVariants) moveToTop(CodePageToCharsetName(kCharsetAutoDetectCodePage));
    } else if (WithAutoEntry && !WithBomVariants) {
      List.Insert(0, kAutoDetectName);
    }
  } catch (...) {
    // Closes the BeginUpdate when filling fails, so the list is not left in its updating state.
    List.EndUpdate();
    throw;
  }
  List.EndUpdate();
}

int TCharsetTable::DetectCodePage(std::string_view Text, TElWideStrings& Candidates, int Preferred) {
  BuildCharsetTable();
  const int start = Preferred != 0 ? Preferred : platform::ansiCodePage();
  // On this return and the next one Candidates is left as the caller passed it.
  if (!FServiceAvailable) return start;
  const std::vector<platform::DetectedEncoding> detected =
      platform::detectCodePages(Text.substr(0, kDetectSampleBytes), kDetectMaxCandidates);
  if (detected.empty()) return start;
  FillEncodingList(Candidates, false, false);
  std::vector<std::u16string> lines;
  int result = 0;
  for (const platform::DetectedEncoding& info : detected) {
    // A finding of plain US-ASCII is replaced by the starting page, so with Preferred 1251 such a
    // text gives 1251 and is listed under that page's name.
    const int codePage = info.codePage == kCharsetDefaultCodePage ? start : info.codePage;
    // The service's first finding decides the returned code page; the others only add lines.
    if (lines.empty()) result = codePage;
    // Lines have the form name|percent#confidence. A finding with 90 percent and confidence 0 ends
    // in "|90#-1", as a confidence that is not positive is written as -1.
    lines.push_back(CodePageToCharsetName(codePage) + u"|" + NumberText(info.docPercent) + u"#" +
                    NumberText(info.confidence > 0 ? info.confidence : -1));
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::u16string_view name = std::u16string_view(lines[i]).substr(0, lines[i].find(u'|'));
    const int index = Candidates.IndexOf(name);
    if (index > 0) Candidates.Delete(index);
    // Inserting at the finding's own rank puts the annotated lines at the head of the list in the
    // order the service gave them.
    Candidates.Insert(static_cast<int>(i), lines[i]);
  }
  return result;
}

int TCharsetTable::ConversionCodePage(int CodePage, int DefaultSentinel) noexcept {
  // Tested before 0, so a caller whose sentinel is 0 gets the default code page and not the ANSI
  // one.
  if (CodePage == DefaultSentinel) return kCharsetDefaultCodePage;
  if (CodePage == 0) return platform::ansiCodePage();
  if (CodePage == 28591) return 1252;
  return CodePage;
}

int TCharsetTable::LocaleAnsiCodePage(std::string_view LocaleName) noexcept {
  return LocaleName.empty() ? platform::ansiCodePage() : platform::ansiCodePageForLocale(LocaleName);
}

bool TCharsetTable::DecodeToString(std::string_view Bytes, std::u16string& Text, int CodePage,
                                   std::size_t* InvalidBytes) {
  // Cleared before anything can fail, so text from an earlier call does not survive a false
  // result.
  Text.clear();
  if (InvalidBytes != nullptr) *InvalidBytes = 0;
  if (Bytes.empty()) return false;
  try {
    Text = platform::decodeBytes(CodePage, Bytes, InvalidBytes);
  } catch (const platform::UnsupportedCodePage&) {
    // Refused, not read as another page: no text, and every byte counts as unread.
    if (InvalidBytes != nullptr) *InvalidBytes = Bytes.size();
    return false;
  }
  // True means that some text came out, not that all bytes were readable; a caller who needs to
  // know that must pass InvalidBytes.
  return !Text.empty();
}

}  // namespace wexo
