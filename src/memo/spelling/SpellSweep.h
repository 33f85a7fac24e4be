/** @file SpellSweep.h
 *  What the worker's pass over every row does for the spelling marks. */
#pragma once

#include <cstdint>

namespace wexo {

/** Ordered: a wider kind covers a narrower one. */
enum class TSpellSweep : std::uint8_t {
  None = 0,
  Marked = 1,  // the marked rows' words are asked again (a word was added)
  All = 2,     // every row is checked again (another dictionary, another document)
};

}  // namespace wexo
