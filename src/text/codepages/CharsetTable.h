/** @file CharsetTable.h
 *  The engine behind the two code-page table modules (CharsetMap for documents, unitCharsetMap
 *  for dialogs and the search thread): the table rows, its lookups, encoding lists, detection and
 *  the conversions. Each module owns one TCharsetTable; they differ only where TCharsetModule
 *  says so. */
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/CodePageList.h"

namespace wexo {

class TElWideStrings;

/** One row of the code-page table. */
struct TCharsetRec {
  std::u16string Name;
  std::u16string URLSuffix;
  std::int32_t CodePage = 0;
  std::uint8_t CharSet = 0;
  std::u16string MIMECharsetName;
  std::u16string CharsetName;
};

/** Code page 20127 (US-ASCII): the modules' default code page, carried by the "US ASCII" rows. */
inline constexpr int kCharsetDefaultCodePage = 20127;
inline constexpr int kCharsetAutoDetectCodePage = 50001;
inline constexpr std::u16string_view kAutoDetectName = u"Auto-Detect";
inline constexpr std::u16string_view kSystemDefaultName = u"System Default";
/** Appended to an encoding name in the lists: the same encoding without a byte-order mark. */
inline constexpr std::u16string_view kNoBomSuffix = u" []";
/** Bytes of a text that detection looks at. */
inline constexpr std::size_t kDetectSampleBytes = 8192;
/** Candidates detection asks the service for. */
inline constexpr std::size_t kDetectMaxCandidates = 8;

enum class TCharsetModule {
  CharsetMap,      // 37 built-in rows with the automatic-detection row first; unknown: "Auto-Detect"
  unitCharsetMap,  // the same rows without it; unknown: "System Default"; code page 0 = ANSI
};

/** The built-in rows of a module, in table order. */
[[nodiscard]] std::span<const TCharsetRec> BuiltinCharsetRows(TCharsetModule Module);

class TCharsetTable {
public:
  /** Supplies the code-page service's list; an empty list means the service is unavailable and the
   *  built-in rows are the table. */
  using TCodePageLister = std::function<std::span<const platform::CodePageInfo>()>;

  explicit TCharsetTable(TCharsetModule Module, TCodePageLister Lister = platform::codePageList);
  TCharsetTable(const TCharsetTable&) = delete;
  TCharsetTable& operator=(const TCharsetTable&) = delete;

  /** The module's own table, built on first use. */
  [[nodiscard]] static TCharsetTable& Instance(TCharsetModule Module);

  /** Builds the table once; later calls return at once. Safe to call from any thread. */
  void BuildCharsetTable();
  [[nodiscard]] const std::vector<TCharsetRec>& Rows();
  /** Whether the table came from the code-page service (else it is the built-in rows). */
  [[nodiscard]] bool ServiceAvailable();
  [[nodiscard]] TCharsetModule Module() const noexcept { return FModule; }

  [[nodiscard]] int MimeCharsetToCodePage(std::u16string_view MimeName);
  [[nodiscard]] int CharsetNameToCodePage(std::u16string_view Name, int DefaultCodePage);
  [[nodiscard]] std::u16string CodePageToMimeCharset(int CodePage);
  [[nodiscard]] std::u16string CodePageToCharsetName(int CodePage);
  /** WithAutoEntry is read by the dialog module only. */
  void FillEncodingList(TElWideStrings& List, bool WithBomVariants, bool WithAutoEntry);
  [[nodiscard]] int DetectCodePage(std::string_view Text, TElWideStrings& Candidates, int Preferred);

  /** The code page a conversion really uses: `DefaultSentinel` stands for the default code page,
   *  0 for the system ANSI code page, and 28591 is read as 1252 (the pages agree but on 80-9F, and
   *  reading it one way everywhere keeps every byte of a round trip). */
  [[nodiscard]] static int ConversionCodePage(int CodePage, int DefaultSentinel) noexcept;
  /** The default ANSI code page of a locale ("ru_RU" gives 1251); "" gives the system's. */
  [[nodiscard]] static int LocaleAnsiCodePage(std::string_view LocaleName) noexcept;
  /** Decodes with the modules' rules: false and an empty text when nothing decodes (no bytes, or
   *  only a shift sequence of a stateful code page), and for a code page outside the converter
   *  table, whose bytes then all count in InvalidBytes. */
  static bool DecodeToString(std::string_view Bytes, std::u16string& Text, int CodePage,
                             std::size_t* InvalidBytes);

private:
  void Build();
  /** The first row of the code page, or of the number our table lists its encoding under. */
  [[nodiscard]] const TCharsetRec* FirstRowOf(int CodePage) const;

  TCharsetModule FModule;
  TCodePageLister FLister;
  std::once_flag FBuilt;
  std::vector<TCharsetRec> FTable;
  bool FServiceAvailable = false;
};

}  // namespace wexo
