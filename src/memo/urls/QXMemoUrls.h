/** @file QXMemoUrls.h
 *  Web, mail, FTP and file addresses in the text: whether a column lies in one (the hand
 *  pointer), the whole address at a position (Ctrl+click hands it to the host), and the URL flag
 *  of a soft-wrapped row that begins inside an address started on the row before.
 *
 *  Everything runs on the window thread. The flags of a logical line's rows are worked out when a
 *  row of it is asked about, from the rows above it; the address ranges of the rows last asked
 *  about are kept, so that moving the mouse along a long row does not search it again. */
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "memo/control/QXMemoTypes.h"

namespace wexo {

class TQXCustomMemo;

/** One address found on a row: [Start, End) in 0-based columns. */
struct TUrlRange {
  int Start = 0;
  int End = 0;
  bool operator==(const TUrlRange&) const = default;
};

class TQXMemoUrls {
public:
  explicit TQXMemoUrls(TQXCustomMemo& memo) : M(memo) {}
  TQXMemoUrls(const TQXMemoUrls&) = delete;
  TQXMemoUrls& operator=(const TQXMemoUrls&) = delete;

  /** Sets or clears the URL flag of the row after LineNo: set when that row continues LineNo's
   *  line and an address runs on to LineNo's end. */
  void UrlCheck(int LineNo);
  /** Whether 0-based column col of row `row` (its text S) lies in an address. */
  [[nodiscard]] bool IsPosInURL(std::u16string_view S, int col, int row);
  /** The whole address at column cx of row cy, its continuation rows included; empty when there
   *  is none. */
  [[nodiscard]] std::u16string GetURLStringAt(int cx, int cy);
  [[nodiscard]] std::u16string GetURLStringAtCursor();
  /** Raises OnURLClick with the address at the position; true when it was raised. */
  bool ClickURLAt(int cx, int cy);

  // The rules, on plain text.
  /** The 0-based start of the first scheme ("http://", "https://", "ftp://", "mailto:",
   *  "file://", in any letter case) at or after `from`; npos when there is none. */
  [[nodiscard]] static std::size_t FindScheme(std::u16string_view s, std::size_t from) noexcept;
  /** Characters that may stand in an address, for the position test (ASCII only, no "%"). */
  [[nodiscard]] static bool IsAddressChar(char16_t c) noexcept;
  /** Where an address ends: ' tab " space < > ( ) { } [ ] (the comma too with bComma). */
  [[nodiscard]] static bool IsStop(char16_t c, bool bComma) noexcept;
  /** The addresses of a row for the position test: from each scheme over address characters;
   *  with bContinued the row's start continues an address from the row before. */
  [[nodiscard]] static std::vector<TUrlRange> AddressRanges(std::u16string_view s, bool bContinued);
  /** Whether an address runs on to the end of row text s (its start continued one when
   *  bContinued). */
  [[nodiscard]] static bool AddressRunsToEnd(std::u16string_view s, bool bContinued) noexcept;

private:
  /** Brings the URL flags of row `row`'s line up to date from the line's first row. */
  void EnsureFlags(int row);
  [[nodiscard]] bool RowFlag(int row) const;
  void SetRowFlag(int row, bool value);
  [[nodiscard]] const std::vector<TUrlRange>& CachedRanges(std::u16string_view s, int row, bool bContinued);

  struct TCacheEntry {
    int Row = -1;
    const char16_t* Text = nullptr;
    std::size_t Length = 0;
    std::size_t Digest = 0;
    bool Continued = false;
    std::vector<TUrlRange> Ranges;
  };
  TQXCustomMemo& M;
  std::array<TCacheEntry, 8> FCache;
  std::size_t FNextEntry = 0;
};

/** The character under a viewport point (not the nearest caret boundary). */
[[nodiscard]] TFullPos CharUnderPointer(const TQXCustomMemo& memo, int x, int y);

}  // namespace wexo
