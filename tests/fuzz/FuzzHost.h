// An editor for the line store whose settings come from the fuzz input.
#pragma once

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <span>
#include <string>

#include "FuzzSupport.h"
#include "platform/Codec.h"
#include "text/linestore/MemoStringsHost.h"
#include "text/linestore/QXMemoStrings.h"

namespace wexo::fuzz {

class FuzzHost : public MemoStringsHost {
public:
  bool binaryMode = false;
  bool isAscii = false;
  bool handleCsv = false;
  bool detectUtf8 = true;
  bool detectAll = false;
  int defaultEncoding = 1252;
  int forcewrapLength = 4096;

  [[nodiscard]] bool BinaryMode() const override { return binaryMode; }
  [[nodiscard]] bool IsASCII() const override { return isAscii; }
  [[nodiscard]] bool HandleCSV() const override { return handleCsv; }
  [[nodiscard]] bool DetectUTF8() const override { return detectUtf8; }
  [[nodiscard]] bool DetectAll() const override { return detectAll; }
  [[nodiscard]] int DefaultEncoding() const override { return defaultEncoding; }
  [[nodiscard]] int ForcewrapLength() const override { return forcewrapLength; }
};

/** The loading settings one input asks for. */
struct LoadChoice {
  int codePage = 0;          // 50001: detect
  std::size_t chunk = 7;     // bytes per read
  std::string fileName = "fuzz.txt";
  TLineStoreTuning storage;  // tiny blocks and chunks, so that a few rows cross their edges
};

/** Reads the settings bytes: the code page, the modes, the chunk size and the wrap width. */
inline LoadChoice chooseLoad(Input& input, FuzzHost& host) {
  // The pages with their own paths, the stateful ones and those with duplicate codes.
  static constexpr std::array<int, 20> kInteresting = {65001, 1200, 1201, 12000, 12001, 1252, 1251, 437, 932, 936,
                                                       949,   950,  50220, 50225, 50227, 52936, 51932, 54936, 1255, 20424};
  const std::span<const int> pages = platform::supportedCodePages();
  LoadChoice choice;
  const std::uint8_t page = input.byte();
  const std::uint8_t index = input.byte();
  switch (page % 4) {
    case 0: choice.codePage = platform::kCodePageAutoDetect; break;
    case 1: choice.codePage = kInteresting[index % kInteresting.size()]; break;
    default: choice.codePage = pages[(std::size_t{page} << 8 | index) % pages.size()]; break;
  }
  const std::uint8_t modes = input.byte();
  host.binaryMode = (modes & 0x07) == 0x07;
  host.isAscii = (modes & 0x18) == 0x18;
  host.handleCsv = (modes & 0x20) != 0;
  host.detectUtf8 = (modes & 0x40) == 0;
  host.detectAll = (modes & 0x80) != 0;
  host.defaultEncoding = (page & 0x10) != 0 ? 1252 : kInteresting[(index >> 3) % kInteresting.size()];
  if (host.handleCsv && (page & 0x20) != 0) choice.fileName = "fuzz.csv";
  const std::uint8_t sizes = input.byte();
  choice.chunk = 1 + sizes % 16;
  choice.storage.BlockRows = 2 + (sizes >> 4) % 8;
  choice.storage.FirstChunkUnits = 8;
  choice.storage.MaxChunkUnits = 64;
  choice.storage.MinGarbageUnits = 16;
  const std::uint8_t wrap = input.byte();
  // Lines of up to 8 characters are never cut, so narrower widths are left out.
  host.forcewrapLength = (wrap & 0x80) != 0 ? 9 + wrap % 64 : 4096;
  return choice;
}

/** The single break a document of this type writes, None for a mixed one. */
inline TLineBreak singleBreakOf(TSysTextType type) {
  switch (type) {
    case TSysTextType::sttWindows: return TLineBreak::CRLF;
    case TSysTextType::sttUnix: return TLineBreak::LF;
    case TSysTextType::sttMac: return TLineBreak::CR;
    default: return TLineBreak::None;
  }
}

/** Whether saving writes some row's CR, LF or CR LF as the document's single break kind instead. */
inline bool savingNormalisesBreaks(const TQXMemoStrings& store) {
  const TLineBreak single = singleBreakOf(store.SysTextType());
  if (single == TLineBreak::None) return false;
  for (int row = 1; row < store.Count(); ++row) {
    const TLineBreak before = store.GetLineBreakBefore(row);
    if ((before == TLineBreak::CR || before == TLineBreak::LF || before == TLineBreak::CRLF) && before != single) return true;
  }
  return false;
}

/** A line cut into rows never parts a surrogate pair or a CR LF (CSV keeps breaks in fields). */
inline void checkRowEdges(const TQXMemoStrings& store) {
  for (int row = 1; row < store.Count(); ++row) {
    if (!store.IsLineWrapped(row)) continue;
    const std::u16string_view before = store.GetLineView(row - 1);
    const std::u16string_view after = store.GetLineView(row);
    if (before.empty() || after.empty()) continue;
    const bool pair = before.back() >= 0xD800 && before.back() <= 0xDBFF && after.front() >= 0xDC00 && after.front() <= 0xDFFF;
    WEXO_FUZZ_CHECK(!pair);
    WEXO_FUZZ_CHECK(!(before.back() == u'\r' && after.front() == u'\n'));
  }
}

/** The rows, their breaks and wrap flags, and what the load found, for comparing two loads. */
inline std::u16string describe(const TQXMemoStrings& store) {
  std::u16string out;
  out += static_cast<char16_t>(store.CodePage() & 0xFFFF);
  out += static_cast<char16_t>(store.UseBOM());
  out += static_cast<char16_t>(store.SysTextType());
  out += static_cast<char16_t>(store.LoadInvalidBytes() & 0xFFFF);
  out += static_cast<char16_t>(store.LoadChangedBytes() & 0xFFFF);
  out += static_cast<char16_t>(store.TrailingOddByte().value_or(0) | (store.TrailingOddByte() ? 0x100 : 0));
  for (int row = 0; row < store.Count(); ++row) {
    out += u'\n';
    // A continuation row has no break before it; its flags are never written.
    const bool wrapped = store.IsLineWrapped(row);
    out += static_cast<char16_t>(wrapped ? 0xFF : static_cast<int>(store.GetLineBreakBefore(row)));
    out += static_cast<char16_t>(wrapped);
    out += static_cast<char16_t>(store.GetLineLength(row));
    out += store.GetLineView(row);
  }
  return out;
}

/** What saving the store into a stream writes. */
inline std::string savedBytes(TQXMemoStrings& store, std::uint64_t* unencodable = nullptr) {
  TMemoryStream out;
  const TSaveResult result = store.SaveToFile("", &out, TSaveOptions{});
  WEXO_FUZZ_CHECK(result.Ok());
  if (unencodable != nullptr) *unencodable = result.Unencodable;
  return std::string(out.View());
}

}  // namespace wexo::fuzz
