/** @file QXTextAttribute.h
 *  The per-row attribute of the line store: TTextAttribute (36 flags, bookmark, change marks,
 *  spelling marks, ...) and TAttribute, which adds the brace lists and the fold, region and
 *  code-structure bookkeeping. The row's lexer state is not here: the store keeps it with the
 *  row itself (TQXMemoStrings::GetLineStyle), so that a row needs no object just to hold one.
 *
 *  The flag words are atomic: the background worker writes its working ("Temp") flags into an
 *  attribute while the main thread reads and writes the others. The other fields belong to the
 *  main thread, except the "Temp" fields, which the worker fills while the main thread leaves
 *  them alone. The flags Wrapped and Hidden shape the store's indexes: while an attribute
 *  belongs to a row, a change of either through the attribute is reported to the store, and
 *  only the main thread may make one. */
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "text/linestore/QXLexerState.h"
#include "text/strings/QXUnicodeStrings.h"

namespace wexo {

namespace linestore {
struct RowBlock;
class RowTable;
}  // namespace linestore

/** One misspelling mark of a row. */
struct TSpellRec {
  std::int32_t nl = 0;
  std::int32_t nx = 0;
  std::int32_t x1 = 0;
  std::int32_t x2 = 0;
  bool operator==(const TSpellRec&) const = default;
};
using TSpellList = std::vector<TSpellRec>;

/** Bit numbers of the 32 flags (GetValue/SetValue). */
enum TTextAttributeFlag : int {
  taChanged = 0,
  taChangeSaved = 1,
  taHidden = 2,
  taLinemark = 3,
  taNodeBegin = 4,
  taNodeClosed = 5,
  taNodeComment = 6,
  taNodeEnd = 7,
  taNodeHead = 8,
  taRgn_Begin = 9,
  taRgn_Closed = 10,
  taRgn_End = 11,
  taSelNodeClosed = 12,
  taSelNodeEnd = 13,
  taSelNodeHead = 14,
  taSpellCheck = 15,
  taTag = 16,
  taTempNodeBegin = 17,
  taTempNodeClosed = 18,
  taTempNodeComment = 19,
  taTempNodeEnd = 20,
  taTempNodeHead = 21,
  taTempRgn_Begin = 22,
  taTempRgn_Closed = 23,
  taTempRgn_End = 24,
  taTempSelNodeClosed = 25,
  taTempSelNodeEnd = 26,
  taTempSelNodeHead = 27,
  taTempTag = 28,
  taTodoItem = 29,
  taURL = 30,
  taWrapped = 31
};

/** Bit numbers of the 4 further flags (GetValue2/SetValue2). */
enum TTextAttributeFlag2 : int {
  taNodeEndBefore = 0,
  taTempNodeEndBefore = 1,
  taLinefeedCR = 2,
  taLinefeedLF = 3,
  // The break before the row was U+2028 (LS), U+2029 (PS: the separator's own empty row), or
  // the row follows such an empty row with nothing between them (both).
  taLinefeedLS = 4,
  taLinefeedPS = 5
};

#define WEXO_ATTRIBUTE_FLAG(Name, Word, Bit)                                   \
  [[nodiscard]] bool Name() const noexcept { return GetValue##Word(Bit); } \
  void Set##Name(bool Value) noexcept { SetValue##Word(Bit, Value); }

class TTextAttribute : public TObject {
public:
  /** Bookmark -1, both flag words 0, Enabled; every other field zero or empty. */
  TTextAttribute();
  TTextAttribute(const TTextAttribute&) = delete;
  TTextAttribute& operator=(const TTextAttribute&) = delete;
  ~TTextAttribute() override;

  /** Flag `Index` (taken modulo 32) of the 32-bit word. */
  [[nodiscard]] bool GetValue(int Index) const noexcept;
  /** Changes only that flag, atomically. */
  void SetValue(int Index, bool Value) noexcept;
  /** Flag `Index` (modulo 32) of the 16-bit word; bits 16 and above do not exist (False). */
  [[nodiscard]] bool GetValue2(int Index) const noexcept;
  void SetValue2(int Index, bool Value) noexcept;
  [[nodiscard]] std::uint32_t BooleanArray() const noexcept { return FBooleanArray.load(std::memory_order_relaxed); }
  [[nodiscard]] std::uint16_t BooleanArray2() const noexcept { return FBooleanArray2.load(std::memory_order_relaxed); }
  void SetBooleanArray(std::uint32_t Value) noexcept;
  void SetBooleanArray2(std::uint16_t Value) noexcept;

  WEXO_ATTRIBUTE_FLAG(Changed, , taChanged)
  WEXO_ATTRIBUTE_FLAG(ChangeSaved, , taChangeSaved)
  /** Hidden changes through the store's SetHiddenLine (or SetValue(taHidden, ...)). */
  [[nodiscard]] bool Hidden() const noexcept { return GetValue(taHidden); }
  WEXO_ATTRIBUTE_FLAG(Linemark, , taLinemark)
  WEXO_ATTRIBUTE_FLAG(NodeBegin, , taNodeBegin)
  WEXO_ATTRIBUTE_FLAG(NodeClosed, , taNodeClosed)
  WEXO_ATTRIBUTE_FLAG(NodeComment, , taNodeComment)
  WEXO_ATTRIBUTE_FLAG(NodeEnd, , taNodeEnd)
  WEXO_ATTRIBUTE_FLAG(NodeHead, , taNodeHead)
  WEXO_ATTRIBUTE_FLAG(Rgn_Begin, , taRgn_Begin)
  WEXO_ATTRIBUTE_FLAG(Rgn_Closed, , taRgn_Closed)
  WEXO_ATTRIBUTE_FLAG(Rgn_End, , taRgn_End)
  WEXO_ATTRIBUTE_FLAG(SelNodeClosed, , taSelNodeClosed)
  WEXO_ATTRIBUTE_FLAG(SelNodeEnd, , taSelNodeEnd)
  WEXO_ATTRIBUTE_FLAG(SelNodeHead, , taSelNodeHead)
  WEXO_ATTRIBUTE_FLAG(SpellCheck, , taSpellCheck)
  WEXO_ATTRIBUTE_FLAG(Tag, , taTag)
  WEXO_ATTRIBUTE_FLAG(TempNodeBegin, , taTempNodeBegin)
  WEXO_ATTRIBUTE_FLAG(TempNodeClosed, , taTempNodeClosed)
  WEXO_ATTRIBUTE_FLAG(TempNodeComment, , taTempNodeComment)
  WEXO_ATTRIBUTE_FLAG(TempNodeEnd, , taTempNodeEnd)
  WEXO_ATTRIBUTE_FLAG(TempNodeHead, , taTempNodeHead)
  WEXO_ATTRIBUTE_FLAG(TempRgn_Begin, , taTempRgn_Begin)
  WEXO_ATTRIBUTE_FLAG(TempRgn_Closed, , taTempRgn_Closed)
  WEXO_ATTRIBUTE_FLAG(TempRgn_End, , taTempRgn_End)
  WEXO_ATTRIBUTE_FLAG(TempSelNodeClosed, , taTempSelNodeClosed)
  WEXO_ATTRIBUTE_FLAG(TempSelNodeEnd, , taTempSelNodeEnd)
  WEXO_ATTRIBUTE_FLAG(TempSelNodeHead, , taTempSelNodeHead)
  WEXO_ATTRIBUTE_FLAG(TempTag, , taTempTag)
  WEXO_ATTRIBUTE_FLAG(TodoItem, , taTodoItem)
  WEXO_ATTRIBUTE_FLAG(URL, , taURL)
  WEXO_ATTRIBUTE_FLAG(Wrapped, , taWrapped)
  WEXO_ATTRIBUTE_FLAG(NodeEndBefore, 2, taNodeEndBefore)
  WEXO_ATTRIBUTE_FLAG(TempNodeEndBefore, 2, taTempNodeEndBefore)
  WEXO_ATTRIBUTE_FLAG(LinefeedCR, 2, taLinefeedCR)
  WEXO_ATTRIBUTE_FLAG(LinefeedLF, 2, taLinefeedLF)
  WEXO_ATTRIBUTE_FLAG(LinefeedLS, 2, taLinefeedLS)
  WEXO_ATTRIBUTE_FLAG(LinefeedPS, 2, taLinefeedPS)

  std::int8_t Bookmark = -1;
  std::int32_t ChangeHistory = 0;
  /** Compared with ChangeHistory, so as wide as it (a narrower field misreads after 127 edits). */
  std::int32_t ChangeLastSavedAt = 0;
  bool Enabled = true;
  bool ExpandingClip = false;
  std::int8_t FindId = 0;
  /** Columns, which pass 127 on long rows. */
  std::int32_t FindWrapLen = 0;
  std::int32_t FindWrapPos = 0;
  std::int32_t Indent = 0;
  std::int32_t LineNr = 0;
  std::int32_t SelNodeTopIdNr = 0;
  TSpellList SpellList;
  std::int8_t TextDiffKind = 0;
  std::int32_t TodoId = 0;
  std::int32_t UndoNr = 0;

protected:
  std::atomic<std::uint32_t> FBooleanArray{0};
  std::atomic<std::uint16_t> FBooleanArray2{0};

private:
  friend class TQXMemoStrings;
  friend class linestore::RowTable;

  /** Flag writers that do not report to the store (the store keeps its index itself). */
  void SetValueQuietly(int Index, bool Value) noexcept;
  void SetBooleanArraysQuietly(std::uint32_t Value, std::uint16_t Value2) noexcept;
  void ReportIndexFlagChange() noexcept;

  /** The block of the row that owns this attribute; nullptr while it belongs to no row. */
  linestore::RowBlock* FOwnerBlock = nullptr;
};

#undef WEXO_ATTRIBUTE_FLAG

/** The attribute class of every row the store makes. */
class TAttribute : public TTextAttribute {
public:
  TAttribute() = default;
  /** A copy of every field that belongs to no row. */
  [[nodiscard]] std::unique_ptr<TObject> Clone() const override;
  /** The fields of Source, one by one; the copy stays with its own row. */
  void CopyFieldsFrom(const TAttribute& Source);

  std::u16string Braces1;
  std::u16string Braces2;
  std::u16string Braces3;
  TCEListItemType ceListItem = TCEListItemType::ceNone;
  TCEListItemType ceTempListItem = TCEListItemType::ceNone;
  std::vector<std::int32_t> NodeTopIdNrList;
  std::vector<std::int32_t> TempNodeTopIdNrList;
  std::int32_t NodeTopIdNr = 0;
  std::int32_t TempNodeTopIdNr = 0;
  std::int32_t TagId = 0;
  /** Nesting levels; 16 bits so that deep nesting never wraps to "none". */
  std::int16_t NodeLevel = 0;
  std::int16_t TempNodeLevel = 0;
  std::int16_t Rgn_Level = 0;
  std::int16_t TempRgn_Level = 0;
};

}  // namespace wexo
