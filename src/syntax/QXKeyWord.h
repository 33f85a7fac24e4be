/** @file QXKeyWord.h
 *  Small data classes the editor keeps in lists: a keyword or tag group of a syntax definition
 *  (TKeyWord), the occurrences of the sync-edit word on one row (TSyncRow) and a list of 32-bit
 *  integers (TIntList). They carry data only; their owners give it meaning. */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "text/ini/QXIniFiles.h"

namespace wexo {

namespace common {
class TBoundedPattern;
}

/** A colour with red in the low byte; system colours carry a tag in the high byte. */
using TSyntaxColor = std::int32_t;
/** The framework's no-colour value. */
inline constexpr TSyntaxColor kSyntaxNoColor = 0x1FFFFFFF;
/** The tooltip background, a system colour (tag 0xFF000000, index 24). */
inline constexpr TSyntaxColor kSyntaxInfoBkColor = static_cast<TSyntaxColor>(0xFF000000u | 24u);

/** A set of font styles, one bit each (the bits of the painter's font styles). */
using TSyntaxFontStyles = unsigned;
inline constexpr TSyntaxFontStyles kSyntaxBold = 1u;
inline constexpr TSyntaxFontStyles kSyntaxItalic = 2u;
inline constexpr TSyntaxFontStyles kSyntaxUnderline = 4u;
inline constexpr TSyntaxFontStyles kSyntaxStrikeOut = 8u;

/** The word list of a group: a hashed string list whose sort computes each word's collation
 *  key once, so that a group of many thousand words sorts in n log n byte comparisons. The
 *  order is the list's usual one. */
class TKeywordList : public THashedStringList {
public:
  void Sort() override;
};

/** One group of a definition's [Keywords] or [Tags] section. */
class TKeyWord {
public:
  TKeyWord();
  ~TKeyWord();
  TKeyWord(const TKeyWord&) = delete;
  TKeyWord& operator=(const TKeyWord&) = delete;

  std::u16string Name;  // as written in the file, a leading "#" kept
  std::unique_ptr<THashedStringList> KeyWords;
  std::u16string Info;  // "Keywords<n>" / "Tags<n>": where the theme code stores the colours
  std::int32_t Boldness = 0;
  TSyntaxColor Color = 0xFF0000;  // blue
  TSyntaxColor ColorBk = 0;
  TSyntaxFontStyles Style = 0;
  bool RegEx = false;  // a pattern group: matched by sRegEx instead of by word lookup
  std::u16string sRegEx;
  /** The compiled sRegEx of a pattern group; nullptr when it did not compile, which disables
   *  the group. Shared read-only by the threads that scan. */
  std::shared_ptr<const common::TBoundedPattern> Pattern;
};

/** The positions of the sync-edit word on one row. */
class TSyncRow {
public:
  /** Free entries kept before a store. */
  static constexpr int kSpare = 3;
  static constexpr int kGrowth = 10;

  TSyncRow() : LinePositions(kGrowth) {}

  /** Appends n, growing the array by kGrowth first when fewer than kSpare entries are free. */
  void AddLinePos(int n);

  std::int32_t line = 0;
  std::int32_t LinePosCount = 0;  // entries of LinePositions in use
  std::vector<std::int32_t> LinePositions;  // 1-based character positions, ascending
};

/** A list of 32-bit signed integers. Index errors raise std::out_of_range. */
class TIntList {
public:
  int Add(std::int32_t Value);
  void Insert(int index, std::int32_t Value);
  void Delete(int index);
  void Clear() noexcept { FItems.clear(); }
  [[nodiscard]] int Count() const noexcept { return static_cast<int>(FItems.size()); }
  [[nodiscard]] std::int32_t GetInteger(int index) const;
  void SetInteger(int index, std::int32_t Value);
  [[nodiscard]] std::int32_t operator[](int index) const { return GetInteger(index); }

private:
  void Check(int index, bool bInsert) const;
  std::vector<std::int32_t> FItems;
};

}  // namespace wexo
