/** @file SpellSweep.h
 *  What the worker's pass over every row does for the spelling marks. */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wexo {

/** Ordered: a wider kind covers a narrower one. */
enum class TSpellSweep : std::uint8_t {
  None = 0,
  Marked = 1,  // the marked rows' words are asked again (a word was added)
  All = 2,     // every row is checked again (another dictionary, another document)
};

/** The words taken into the dictionary since a pass over the marked rows was asked for. Adding
 *  a word can only change the answer for a text that holds it, in any case (the dictionary
 *  accepts its capitalised forms and joins parts at hyphens): the other marks stay as they are. */
struct TSpellAddedWords {
  /** A word of unknown text was added: every mark is asked again. */
  bool Unknown = false;
  /** Case-folded, with the typographic apostrophe as "'". */
  std::vector<std::u16string> Words;

  void Add(std::u16string_view word);
  void Merge(const TSpellAddedWords& other);
  /** Whether the mark's text may have changed its answer. */
  [[nodiscard]] bool Concerns(std::u16string_view markText) const;
  [[nodiscard]] bool Empty() const noexcept { return !Unknown && Words.empty(); }
};

}  // namespace wexo
