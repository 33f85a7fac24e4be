/** @file LargeMemory.h
 *  Large blocks of memory straight from the system (text arenas of big documents): no heap
 *  bookkeeping per block, freed pages go back to the system at once, and blocks of several
 *  megabytes are offered to the kernel for huge pages, which makes first touches much cheaper. */
#pragma once

#include <cstddef>
#include <functional>

namespace wexo::platform {

/** How the pages of a block of allocateLarge come. */
enum class TPageSize {
  Huge,   // blocks of several megabytes offered for huge pages
  Small,  // ordinary pages: on virtual machines that hand free memory back to their host, a
          // huge page is often memory the host must find again, page by page, at its first touch
  Cheapest,  // huge pages unless their first touch costs clearly more than ordinary pages' on
             // this machine (measured once, on 4 MB of each)
};
/** A zero-filled block of at least `bytes` bytes (pages are touched only when written); throws
 *  std::bad_alloc when the system has none. */
[[nodiscard]] void* allocateLarge(std::size_t bytes, TPageSize pages = TPageSize::Huge);
/** The same with every page in place at once, for a block that is written whole straight away:
 *  one call into the kernel instead of a page fault per page. */
[[nodiscard]] void* allocateLargeWritten(std::size_t bytes);
/** Offers the whole 2 MB pages inside a heap block of `bytes` bytes for huge pages before it is
 *  written, so that filling a buffer of hundreds of megabytes takes few page faults. Advice
 *  only: nothing happens below kHugePageThreshold or where the system has no huge pages. */
void adviseHugePages(void* block, std::size_t bytes) noexcept;
/** Puts the pages of a block (from allocateLarge or the heap) in place before it is written,
 *  several threads at a time, so that the system's clearing of fresh pages is shared out
 *  instead of met page by page by one writer. Contents stay as they are; nothing happens for a
 *  block below a few tens of megabytes or where the system cannot do it. */
void populateInParallel(void* block, std::size_t bytes) noexcept;
/** Puts the pages of `bytes` bytes at `block` (inside a block of allocateLarge) in place in one
 *  call into the kernel, for memory about to be written: a page fault per page costs several
 *  times the clearing of the page. Contents stay as they are; where the system cannot do it,
 *  nothing happens and the pages come at their first touch as usual. */
void populatePages(void* block, std::size_t bytes) noexcept;
/** A block of allocateLarge of `bytes` bytes made `newBytes` (more) long, its contents kept and
 *  moved, where needed, by the system's page tables rather than by copying them: the block's old
 *  address is invalid afterwards. Throws std::bad_alloc, the block left as it was. */
[[nodiscard]] void* growLarge(void* block, std::size_t bytes, std::size_t newBytes);
/** Gives back a block of allocateLarge; `bytes` is the size asked for. */
void freeLarge(void* block, std::size_t bytes) noexcept;
/** The same for a block nothing will read or write again, given back by a helper thread when it
 *  is large: the system's freeing of its pages (milliseconds for tens of megabytes) does not
 *  hold up the caller. Small blocks, and any when no thread can be had, go at once. */
void freeLargeAside(void* block, std::size_t bytes) noexcept;
/** Runs `release` on the same helper thread, for other large memory whose freeing the caller
 *  should not wait for; at once when no thread can be had. */
void releaseAside(std::function<void()> release) noexcept;
/** Waits until the blocks given to freeLargeAside (and the releases) so far are back with the system. */
void waitForLargeFreesAside() noexcept;
/** For tests of what a failed allocation leaves behind: after `count` more blocks have been
 *  given, allocateLarge throws std::bad_alloc until this is called again; a negative count
 *  lifts the failure. */
void failLargeAllocationsAfter(long count) noexcept;
/** Size from which blocks are offered for huge pages. */
inline constexpr std::size_t kHugePageThreshold = std::size_t{4} << 20;

}  // namespace wexo::platform
