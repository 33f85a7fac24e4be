/** @file UndoText.h
 *  What an undo record keeps of the document: logical positions, and text taken out of or put
 *  into the document with every line break held apart from the characters (its kind and the
 *  state of the row it began). No character of a document is ever read as a separator, so text
 *  holding CR, LF, U+0000, U+0003 or lone surrogates comes back exactly. */
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text/linestore/QXTextAttribute.h"
#include "text/loadsave/LineSplitter.h"

namespace wexo {

/** A logical position: the column (UTF-16 unit) in the unwrapped line and the logical line. A
 *  wrapped line counts as one line, so re-wrapping never moves a position. */
struct TUndoPos {
  int X = 0;
  int Y = 0;
  friend bool operator==(const TUndoPos&, const TUndoPos&) = default;
  friend std::strong_ordering operator<=>(const TUndoPos& a, const TUndoPos& b) {
    if (const auto byLine = a.Y <=> b.Y; byLine != 0) return byLine;
    return a.X <=> b.X;
  }
};

/** The state of a row as a line break begins it: the kind of that break and the row's marks. A
 *  row that kept its defaults has no attribute object; its few flags (hidden, changed, spelling)
 *  are kept in Flags. */
struct TUndoRowState {
  TLineBreak Break = TLineBreak::None;
  std::uint32_t Flags = 0;
  std::unique_ptr<TAttribute> Attribute;

  [[nodiscard]] TUndoRowState Clone() const;
};

/** A line break inside a TUndoText: after Offset characters. */
struct TUndoBreak {
  std::size_t Offset = 0;
  TUndoRowState Row;
};

class TUndoText {
public:
  TUndoText() = default;
  explicit TUndoText(std::u16string chars) : FChars(std::move(chars)) {}
  TUndoText(TUndoText&&) noexcept = default;
  TUndoText& operator=(TUndoText&&) noexcept = default;
  TUndoText(const TUndoText&) = delete;
  TUndoText& operator=(const TUndoText&) = delete;
  ~TUndoText() = default;

  /** A deep copy (row attributes cloned). */
  [[nodiscard]] TUndoText Clone() const;
  /** Text from outside (clipboard, typing): CR LF, CR and LF each end a line and keep their
   *  kind; every other character, U+2028 and U+2029 included, stays a character. */
  [[nodiscard]] static TUndoText FromPlainText(std::u16string_view text);

  /** Room for chars characters and breaks breaks (a caller that knows the size of what it
   *  takes out saves the regrowth of a large text). */
  void Reserve(std::size_t chars, std::size_t breaks);
  void AppendChars(std::u16string_view chars) { FChars.append(chars); }
  void AppendBreak(TUndoRowState row);
  void AppendBreak(TLineBreak kind) { AppendBreak(TUndoRowState{kind, 0, nullptr}); }
  /** The state of the row that break k begins (k < BreakCount()). */
  void SetBreakRow(std::size_t k, TUndoRowState row);
  /** Appends other (moved). */
  void Append(TUndoText&& other);
  /** Puts other (moved) in front. */
  void Prepend(TUndoText&& other);

  [[nodiscard]] const std::u16string& Chars() const noexcept { return FChars; }
  [[nodiscard]] std::span<const TUndoBreak> Breaks() const noexcept;
  [[nodiscard]] std::size_t BreakCount() const noexcept { return FBreaks ? FBreaks->size() : 0; }
  [[nodiscard]] std::size_t LineCount() const noexcept { return BreakCount() + 1; }
  /** The characters of line k (0 .. LineCount() - 1). */
  [[nodiscard]] std::u16string_view Line(std::size_t k) const noexcept;
  [[nodiscard]] bool Empty() const noexcept { return FChars.empty() && BreakCount() == 0; }
  /** Characters plus breaks. */
  [[nodiscard]] std::size_t Size() const noexcept { return FChars.size() + BreakCount(); }

  /** Where the text ends when it starts at start. Throws std::length_error past 2^31 columns. */
  [[nodiscard]] TUndoPos EndFrom(TUndoPos start) const;
  /** The text with each break written as its characters (CR LF, CR, LF, U+2028, U+2029). */
  [[nodiscard]] std::u16string ToPlainText() const;
  /** The same characters and the same break kinds at the same places (row marks aside). */
  [[nodiscard]] bool SameContent(const TUndoText& other) const noexcept;
  /** Heap bytes held beyond the object itself. */
  [[nodiscard]] std::size_t HeapBytes() const noexcept;

private:
  /** The breaks, and how many keep a row object: a record's size is known without a walk over
   *  them, however often it is appended to. */
  struct TBreakList : std::vector<TUndoBreak> {
    std::size_t Attributes = 0;
  };

  std::u16string FChars;
  // Most texts hold no break: one pointer instead of an empty vector.
  std::unique_ptr<TBreakList> FBreaks;
};

/** Whole logical lines taken out of the document: the state of the first line's row, then the
 *  lines (their texts, and the breaks between them with the state of each following row). */
struct TUndoLines {
  TUndoRowState First;
  TUndoText Text;

  [[nodiscard]] int Count() const noexcept { return static_cast<int>(Text.LineCount()); }
  [[nodiscard]] TUndoLines Clone() const { return TUndoLines{First.Clone(), Text.Clone()}; }
  [[nodiscard]] bool SameContent(const TUndoLines& other) const noexcept { return Text.SameContent(other.Text); }
  [[nodiscard]] std::size_t HeapBytes() const noexcept;
};

/** The characters of a line break kind as a document writes them. */
[[nodiscard]] std::u16string_view LineBreakChars(TLineBreak kind) noexcept;

}  // namespace wexo
