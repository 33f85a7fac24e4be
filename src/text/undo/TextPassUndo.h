/** @file TextPassUndo.h
 *  The record of a whole-document text pass (tabs to spaces, spaces to tabs, trailing white
 *  space, zero-width characters, listed characters, inserted text): every line the pass changed,
 *  in one undo step.
 *
 *  A line is kept as the part that changed: where it starts, the old characters and the new
 *  ones, so that a pass that only touches the indentation of a million lines costs a few bytes
 *  per line rather than a copy of the document. Texts are data, never a delimited text, so any
 *  character ("|", ":", U+0001 …) comes back exactly. The change marks of each line are swapped
 *  with the document's on every undo and redo. Undo and redo check every line against the
 *  record first and change nothing (EUndoError) when the document does not hold what they
 *  expect. */
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "text/undo/QXUndo.h"

namespace wexo {

/** The pass a record stands for; the value is the first character of its undo text. */
enum class TTextPassKind : char16_t {
  TrailingWhiteSpace = 4,
  TabsToSpaces = 5,
  SpacesToTabs = 6,
  LeadingSpacesToTabs = 7,
  RemoveCharacter = 8,
  InsertText = 11,
  ZeroWidth = 12,
};

class TTextPassUndo : public TUndo {
public:
  TTextPassUndo(IUndoEditor* aMemo, TUndoPos before, TUndoPos after, TTextPassKind kind);

  [[nodiscard]] std::u16string_view Action() const override { return u"016"; }
  [[nodiscard]] std::unique_ptr<TUndo> Clone(IUndoEditor* AMemo) const override;
  void PerformUndo(IUndoEditor& memo) override { Exchange(memo, true); }
  void PerformRedo(IUndoEditor& memo) override { Exchange(memo, false); }
  /** The kind's character, then the removed character's code for a removal. */
  [[nodiscard]] std::u16string UndoText() const override;
  [[nodiscard]] std::size_t MemoryBytes() const override;

  [[nodiscard]] TTextPassKind Kind() const noexcept { return FKind; }
  /** The decimal code of the removed character (RemoveCharacter). */
  void SetCharacterCode(std::u16string code) { FCode = std::move(code); }
  /** The pass on one line (false: the line stays). With it the record keeps only the old
   *  middles and works the new lines out again on redo; set it before the first AddLine. */
  using TLinePass = std::function<bool(std::u16string_view line, std::u16string& out)>;
  void SetLinePass(TLinePass pass) { FLinePass = std::move(pass); }

  /** Room for `lines` lines holding `units` text units in all. */
  void Reserve(std::size_t lines, std::size_t units);
  /** Gives back room reserved beyond what the lines use. */
  void Trim();
  /** Records logical line `line` going from oldLine to newLine (lines ascending, each once),
   *  with the change marks it had; false when the texts are equal (nothing recorded). The pass
   *  puts the new line in itself. */
  bool AddLine(int line, std::u16string_view oldLine, std::u16string_view newLine, const TUndoLineMarks& marks);
  [[nodiscard]] std::size_t LineCount() const noexcept { return FLines.size(); }
  [[nodiscard]] int Line(std::size_t index) const { return FLines[index].Line; }

  /** Above this many lines of a wrapped document the lines are put in without re-cutting and
   *  the document is re-cut once, in one pass. */
  static constexpr std::size_t kRecutOnceLines = 64;

private:
  struct TLine {
    std::int32_t Line = 0;
    std::uint32_t Start = 0;      // first unit that differs
    std::uint32_t OldLength = 0;  // units of the old middle
    std::uint32_t NewLength = 0;  // units of the new middle
    std::int32_t ChangeHistory = 0;
    bool ChangeSaved = false;
  };
  /** Puts the old (undo) or the new (redo) lines in, swapping the marks. */
  void Exchange(IUndoEditor& memo, bool undo);

  TTextPassKind FKind;
  std::u16string FCode;
  TLinePass FLinePass;
  std::vector<TLine> FLines;
  /** Old middle, then new middle (without a line pass), per line in order. */
  std::u16string FTexts;
};

}  // namespace wexo
