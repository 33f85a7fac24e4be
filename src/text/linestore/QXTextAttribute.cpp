/** @file QXTextAttribute.cpp */
#include "text/linestore/QXTextAttribute.h"

#include "text/linestore/QXMemoStringsRows.h"

namespace wexo {

namespace {

// Implements the flag words of a row attribute and the copying of its fields. Each public setter
// changes its word in one atomic step, compares the old value with the new, and calls
// ReportIndexFlagChange when a flag that the store indexes has really flipped. The quiet setters
// skip that report, for a store that updates its index itself. Clone builds a new attribute and
// fills it through CopyFieldsFrom, which uses the reporting setters.
constexpr std::uint32_t bit32(int Index) noexcept { return 1u << (static_cast<unsigned>(Index) & 31u); }

/** Flags that the store keeps in its indexes. */
constexpr std::uint32_t kIndexedFlags = bit32(taWrapped) | bit32(taHidden);
/** The separator breaks, which the store's offsets count. */
constexpr std::uint16_t kIndexedFlags2 = (1u << taLinefeedLS) | (1u << taLinefeedPS);

}  // namespace

TTextAttribute::TTextAttribute() { ClearStyle(true); }

TTextAttribute::~TTextAttribute() = default;

bool TTextAttribute::GetValue(int Index) const noexcept { return (BooleanArray() & bit32(Index)) != 0; }

// The atomic operation returns the word as it was, so setting taHidden (mask 4) when it is already
// set reports nothing. Relaxed order protects the flags of this word only; it does not publish
// other fields to another thread.
void TTextAttribute::SetValue(int Index, bool Value) noexcept {
  const std::uint32_t mask = bit32(Index);
  const std::uint32_t before = Value ? FBooleanArray.fetch_or(mask, std::memory_order_relaxed)
                                     : FBooleanArray.fetch_and(~mask, std::memory_order_relaxed);
  if ((mask & kIndexedFlags) != 0 && ((before & mask) != 0) != Value) ReportIndexFlagChange();
}

bool TTextAttribute::GetValue2(int Index) const noexcept {
  const unsigned b = static_cast<unsigned>(Index) & 31u;
  return b < 16 && ((BooleanArray2() >> b) & 1u) != 0;
}

void TTextAttribute::SetValue2(int Index, bool Value) noexcept {
  const unsigned b = static_cast<unsigned>(Index) & 31u;
  // Index 36 wraps to bit 4, but index 20 has no bit in this word and is ignored, matching the
  // false that GetValue2 returns.
  if (b >= 16) return;
  const auto mask = static_cast<std::uint16_t>(1u << b);
  const std::uint16_t before = Value ? FBooleanArray2.fetch_or(mask, std::memory_order_relaxed)
                                     : FBooleanArray2.fetch_and(static_cast<std::uint16_t>(~mask), std::memory_order_relaxed);
  if ((mask & kIndexedFlags2) != 0 && ((before & mask) != 0) != Value) ReportIndexFlagChange();
}

void TTextAttribute::SetBooleanArray(std::uint32_t Value) noexcept {
  const std::uint32_t before = FBooleanArray.exchange(Value, std::memory_order_relaxed);
  // The exclusive or leaves the bits that differ, so changing Wrapped and Hidden together makes a
  // single report.
  if (((before ^ Value) & kIndexedFlags) != 0) ReportIndexFlagChange();
}

void TTextAttribute::SetBooleanArray2(std::uint16_t Value) noexcept {
  const std::uint16_t before = FBooleanArray2.exchange(Value, std::memory_order_relaxed);
  if (((before ^ Value) & kIndexedFlags2) != 0) ReportIndexFlagChange();
}

// Works on the 32-bit word only. A caller that flips Wrapped or Hidden here must bring the store's
// index up to date itself.
void TTextAttribute::SetValueQuietly(int Index, bool Value) noexcept {
  const std::uint32_t mask = bit32(Index);
  if (Value) FBooleanArray.fetch_or(mask, std::memory_order_relaxed);
  else FBooleanArray.fetch_and(~mask, std::memory_order_relaxed);
}

// The words are stored one after the other, so another thread may briefly see the new first word
// with the old second.
void TTextAttribute::SetBooleanArraysQuietly(std::uint32_t Value, std::uint16_t Value2) noexcept {
  FBooleanArray.store(Value, std::memory_order_relaxed);
  FBooleanArray2.store(Value2, std::memory_order_relaxed);
}

// The setters call this after writing the flag, so the new value is already in place. Only the
// block is passed on, not the row or the flag; an attribute without a row reports nothing.
void TTextAttribute::ReportIndexFlagChange() noexcept {
  if (FOwnerBlock != nullptr) linestore::RowTable::ReportFlagChange(FOwnerBlock);
}

void TTextAttribute::ClearStyle(bool bFolding) {
  Style.Clear(bFolding);
  Style.SetFlags(0);
}

std::unique_ptr<TObject> TAttribute::Clone() const {
  // The new attribute has no owner block yet, so copying the flags into it reports nothing.
  auto copy = std::make_unique<TAttribute>();
  copy->CopyFieldsFrom(*this);
  return copy;
}

void TAttribute::CopyFieldsFrom(const TAttribute& Source) {
  // When this attribute belongs to a row, these two calls may each report, before the fields below
  // are copied. FOwnerBlock is left out on purpose of ownership: the target stays with its own
  // row. The base class cannot be copied, so a new field must be added to this list by hand.
  SetBooleanArray(Source.BooleanArray());
  SetBooleanArray2(Source.BooleanArray2());
  Bookmark = Source.Bookmark;
  ChangeHistory = Source.ChangeHistory;
  ChangeLastSavedAt = Source.ChangeLastSavedAt;
  Enabled = Source.Enabled;
  ExpandingClip = Source.ExpandingClip;
  FindId = Source.FindId;
  FindWrapLen = Source.FindWrapLen;
  FindWrapPos = Source.FindWrapPos;
  Indent = Source.Indent;
  LineNr = Source.LineNr;
  SelNodeTopIdNr = Source.SelNodeTopIdNr;
  SpellList = Source.SpellList;
  Style = Source.Style;
  TextDiffKind = Source.TextDiffKind;
  TodoId = Source.TodoId;
  UndoNr = Source.UndoNr;
  Braces1 = Source.Braces1;
  Braces2 = Source.Braces2;
  Braces3 = Source.Braces3;
  ceListItem = Source.ceListItem;
  ceTempListItem = Source.ceTempListItem;
  NodeTopIdNrList = Source.NodeTopIdNrList;
  TempNodeTopIdNrList = Source.TempNodeTopIdNrList;
  NodeTopIdNr = Source.NodeTopIdNr;
  TempNodeTopIdNr = Source.TempNodeTopIdNr;
  TagId = Source.TagId;
  NodeLevel = Source.NodeLevel;
  TempNodeLevel = Source.TempNodeLevel;
  Rgn_Level = Source.Rgn_Level;
  TempRgn_Level = Source.TempRgn_Level;
}

}  // namespace wexo
