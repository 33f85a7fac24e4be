/** @file UndoText.cpp
 *  Undo text: characters with line breaks held apart. */
#include "text/undo/UndoText.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "platform/LargeMemory.h"

namespace wexo {

namespace {

// Counts the attribute object by its own size, the same measure TUndoText::HeapBytes uses for the
// attributes of its breaks.
[[nodiscard]] std::size_t attributeHeapBytes(const TUndoRowState& row) noexcept {
  return row.Attribute ? sizeof(TAttribute) : 0;
}

// Lengths are size_t but TUndoPos holds int: a column of exactly INT_MAX passes, one more throws
// rather than wrapping to a negative column.
[[nodiscard]] int checkedColumn(std::size_t column) {
  if (column > static_cast<std::size_t>(std::numeric_limits<int>::max())) throw std::length_error("Line too long");
  return static_cast<int>(column);
}

}  // namespace

// The unique_ptr makes a row state move-only, so copies are made here. Clone hands back a TObject
// owner; release passes that ownership to the typed pointer without a second copy.
TUndoRowState TUndoRowState::Clone() const {
  TUndoRowState copy{Break, Flags, nullptr};
  if (Attribute) {
    std::unique_ptr<TObject> object = Attribute->Clone();
    copy.Attribute.reset(static_cast<TAttribute*>(object.release()));
  }
  return copy;
}

TUndoText TUndoText::Clone() const {
  TUndoText copy(FChars);
  if (FBreaks) {
    copy.FBreaks = std::make_unique<TBreakList>();
    copy.FBreaks->reserve(FBreaks->size());
    for (const TUndoBreak& b : *FBreaks) copy.FBreaks->push_back(TUndoBreak{b.Offset, b.Row.Clone()});
    // push_back on the list does not touch the counter, so it is carried over by hand.
    copy.FBreaks->Attributes = FBreaks->Attributes;
  }
  return copy;
}

void TUndoText::Reserve(std::size_t chars, std::size_t breaks) {
  // A large text is written right after: its pages come cheaper as huge pages.
  const bool fresh = FChars.empty() && chars > FChars.capacity();
  FChars.reserve(chars);
  // The test for a fresh buffer has to be made before reserve, which changes the capacity it
  // compares.
  if (fresh) {
    platform::adviseHugePages(FChars.data(), FChars.capacity() * sizeof(char16_t));
    platform::populateInParallel(FChars.data(), FChars.capacity() * sizeof(char16_t));
  }
  // Leaves FBreaks null, so a text without breaks never allocates a list.
  if (breaks == 0) return;
  if (!FBreaks) FBreaks = std::make_unique<TBreakList>();
  const bool freshBreaks = FBreaks->empty() && breaks > FBreaks->capacity();
  FBreaks->reserve(breaks);
  if (freshBreaks) {
    platform::adviseHugePages(FBreaks->data(), FBreaks->capacity() * sizeof(TUndoBreak));
    platform::populateInParallel(FBreaks->data(), FBreaks->capacity() * sizeof(TUndoBreak));
  }
}

// For "a\r\nb\rc" the characters become "abc", with a CRLF break at offset 1 and a CR break at
// offset 2. A terminator at the very end leaves an empty last line.
TUndoText TUndoText::FromPlainText(std::u16string_view text) {
  std::size_t breaks = 0;
  // A CR LF pair counts twice here, so this is an upper bound for the reservation, not the number
  // of breaks.
  for (const char16_t c : text) breaks += static_cast<std::size_t>(c == u'\n' || c == u'\r');
  TUndoText result;
  result.Reserve(text.size(), breaks);
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c != u'\r' && c != u'\n') continue;
    result.FChars.append(text.substr(start, i - start));
    TLineBreak kind = c == u'\n' ? TLineBreak::LF : TLineBreak::CR;
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
      kind = TLineBreak::CRLF;
      // Steps over the LF of the pair, which would otherwise end a second, empty line.
      ++i;
    }
    result.AppendBreak(kind);
    start = i + 1;
  }
  result.FChars.append(text.substr(start));
  return result;
}

// The break lands after the characters appended so far, so callers must append a line's characters
// before its break. This keeps the offsets ascending, as Line relies on.
void TUndoText::AppendBreak(TUndoRowState row) {
  if (!FBreaks) FBreaks = std::make_unique<TBreakList>();
  if (row.Attribute) ++FBreaks->Attributes;
  FBreaks->push_back(TUndoBreak{FChars.size(), std::move(row)});
}

// Only the row state changes, the offset stays. The counter drops the old attribute and adds the
// new one before the move empties `row`. A list must exist and k is not checked.
void TUndoText::SetBreakRow(std::size_t k, TUndoRowState row) {
  TUndoBreak& at = (*FBreaks)[k];
  if (at.Row.Attribute) --FBreaks->Attributes;
  if (row.Attribute) ++FBreaks->Attributes;
  at.Row = std::move(row);
}

void TUndoText::Append(TUndoText&& other) {
  // Taken before the characters are joined: appending a text with a break at 1 to "ab" puts that
  // break at 3.
  const std::size_t shift = FChars.size();
  FChars.append(other.FChars);
  if (other.FBreaks) {
    if (!FBreaks) FBreaks = std::make_unique<TBreakList>();
    // Room grows by doubling, not to the exact size: a record that keys extend a line at a time
    // is appended to as often as there are keys.
    const std::size_t needed = FBreaks->size() + other.FBreaks->size();
    // With size and capacity 4 and one break to add, needed is 5 and room is made for 8.
    if (needed > FBreaks->capacity()) FBreaks->reserve(std::max(needed, 2 * FBreaks->capacity()));
    for (TUndoBreak& b : *other.FBreaks) FBreaks->push_back(TUndoBreak{b.Offset + shift, std::move(b.Row)});
    FBreaks->Attributes += other.FBreaks->Attributes;
  }
  // The rows were moved out one by one, so the source's list and counter no longer agree;
  // resetting it leaves a valid empty text.
  other = TUndoText();
}

// Joins in the storage of `other`, whose characters and breaks come first. This text's breaks are
// shifted by the length put in front, then moved behind them, so offsets stay ascending.
void TUndoText::Prepend(TUndoText&& other) {
  const std::size_t shift = other.FChars.size();
  other.FChars.append(FChars);
  FChars = std::move(other.FChars);
  if (FBreaks) {
    for (TUndoBreak& b : *FBreaks) b.Offset += shift;
  }
  if (other.FBreaks) {
    if (FBreaks) {
      other.FBreaks->reserve(other.FBreaks->size() + FBreaks->size());
      for (TUndoBreak& b : *FBreaks) other.FBreaks->push_back(std::move(b));
      other.FBreaks->Attributes += FBreaks->Attributes;
    }
    FBreaks = std::move(other.FBreaks);
  }
  other = TUndoText();
}

std::span<const TUndoBreak> TUndoText::Breaks() const noexcept {
  if (!FBreaks) return {};
  return {FBreaks->data(), FBreaks->size()};
}

std::u16string_view TUndoText::Line(std::size_t k) const noexcept {
  const std::size_t breaks = BreakCount();
  if (k > breaks) return {};
  const std::size_t begin = k == 0 ? 0 : (*FBreaks)[k - 1].Offset;
  const std::size_t end = k == breaks ? FChars.size() : (*FBreaks)[k].Offset;
  return std::u16string_view(FChars).substr(begin, end - begin);
}

// From {4, 10}, "abc" without breaks ends at {7, 10}; with breaks at 1 and 2 it ends at {1, 12},
// since after a break the start column no longer counts.
TUndoPos TUndoText::EndFrom(TUndoPos start) const {
  const std::size_t breaks = BreakCount();
  if (breaks == 0) return {checkedColumn(static_cast<std::size_t>(start.X) + FChars.size()), start.Y};
  const std::size_t lastLength = FChars.size() - FBreaks->back().Offset;
  // Compared by subtraction, so the check itself cannot overflow as start.Y + breaks could.
  if (breaks > static_cast<std::size_t>(std::numeric_limits<int>::max() - start.Y))
    throw std::length_error("Too many lines");
  return {checkedColumn(lastLength), start.Y + static_cast<int>(breaks)};
}

std::u16string_view LineBreakChars(TLineBreak kind) noexcept {
  switch (kind) {
    case TLineBreak::CR: return u"\r";
    case TLineBreak::LF: return u"\n";
    case TLineBreak::CRLF: return u"\r\n";
    case TLineBreak::LineSeparator: return u"\u2028";
    case TLineBreak::ParagraphSeparator: return u"\u2029";
    case TLineBreak::AfterParagraph:  // the paragraph separator before it was written already
    case TLineBreak::None: return {};
  }
  return {};
}

std::u16string TUndoText::ToPlainText() const {
  std::u16string text;
  // No break is written with more than two units, so the string does not regrow.
  text.reserve(FChars.size() + 2 * BreakCount());
  std::size_t at = 0;
  for (const TUndoBreak& b : Breaks()) {
    text.append(FChars, at, b.Offset - at);
    text.append(LineBreakChars(b.Row.Break));
    at = b.Offset;
  }
  text.append(FChars, at);
  return text;
}

bool TUndoText::SameContent(const TUndoText& other) const noexcept {
  // Equal break counts are settled first, which lets the loop index both lists by one counter.
  if (FChars != other.FChars || BreakCount() != other.BreakCount()) return false;
  const auto mine = Breaks();
  const auto theirs = other.Breaks();
  for (std::size_t i = 0; i < mine.size(); ++i) {
    if (mine[i].Offset != theirs[i].Offset || mine[i].Row.Break != theirs[i].Row.Break) return false;
  }
  return true;
}

// Measures reserved capacity, not length, with one extra unit for the string's terminator.
std::size_t TUndoText::HeapBytes() const noexcept {
  // A string within its small buffer holds nothing on the heap.
  std::size_t bytes = FChars.capacity() > std::u16string().capacity() ? (FChars.capacity() + 1) * sizeof(char16_t) : 0;
  if (FBreaks) {
    bytes += sizeof(TBreakList) + FBreaks->capacity() * sizeof(TUndoBreak) + FBreaks->Attributes * sizeof(TAttribute);
  }
  return bytes;
}

// First lies outside Text, so its attribute is added separately.
std::size_t TUndoLines::HeapBytes() const noexcept { return Text.HeapBytes() + attributeHeapBytes(First); }

}  // namespace wexo
