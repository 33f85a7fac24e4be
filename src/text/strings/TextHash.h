/** @file TextHash.h
 *  A quick hash of UTF-16 text, for telling whether text is still what it was (for instance rows
 *  that still hold what was read from a file). Never stored: its values may change between builds. */
#pragma once

#include <cstddef>
#include <cstdint>

namespace wexo {

/** A 64-bit hash of `count` code units: equal texts give equal values, and a changed unit anywhere changes it
 *  with overwhelming likelihood. Used to tell whether text is still what it was, never stored in files. */
[[nodiscard]] std::uint64_t HashUnits(const char16_t* text, std::size_t count) noexcept;

/** A digest of a row from a fixed number of its units (its ends and 64 samples between): with
 *  the row's address and length it tells a row kept in a cache from a changed one without
 *  reading a long row through. An edit that keeps the three may go unseen: callers that must
 *  not miss one add a stamp of the document's edits. */
[[nodiscard]] std::size_t SampleDigest(const char16_t* text, std::size_t count) noexcept;

}  // namespace wexo
