/** @file LargeMemory.cpp */
#include "platform/LargeMemory.h"

#include <atomic>
#include <cstdint>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace wexo::platform {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t pageSize() noexcept {
  static const std::size_t size = [] {
    const long value = ::sysconf(_SC_PAGESIZE);
    return value > 0 ? static_cast<std::size_t>(value) : std::size_t{4096};
  }();
  return size;
}

/** Blocks still to be given before allocations fail; negative: no failure planned. */
std::atomic<long> allocationsBeforeFailure{-1};

/** Counts a block against a planned failure; throws once the count is used up. */
void countAllocation() {
  long left = allocationsBeforeFailure.load(std::memory_order_relaxed);
  while (left >= 0) {
    if (left == 0) throw std::bad_alloc();
    if (allocationsBeforeFailure.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) return;
  }
}

std::size_t roundUp(std::size_t value, std::size_t unit) noexcept { return (value + unit - 1) / unit * unit; }

void* mapAnonymous(std::size_t bytes, bool populate = false) {
  void* block = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | (populate ? MAP_POPULATE : 0), -1, 0);
  if (block == MAP_FAILED) throw std::bad_alloc();
  return block;
}

/** Maps `size` bytes (a multiple of the page size) aligned for huge pages and offers them for
 *  huge pages. */
void* mapForHugePages(std::size_t size) {
  // Huge pages need 2 MB alignment: map more and give back the unaligned head and tail.
  auto* raw = static_cast<char*>(mapAnonymous(size + kHugePage));
  const auto address = reinterpret_cast<std::uintptr_t>(raw);
  char* aligned = raw + (roundUp(address, kHugePage) - address);
  if (aligned != raw) (void)::munmap(raw, static_cast<std::size_t>(aligned - raw));
  char* const tail = aligned + size;
  const std::size_t tailBytes = static_cast<std::size_t>(raw + size + kHugePage - tail);
  if (tailBytes != 0) (void)::munmap(tail, tailBytes);
#ifdef MADV_HUGEPAGE
  // Advice only: a kernel without transparent huge pages ignores it.
  (void)::madvise(aligned, size, MADV_HUGEPAGE);
#endif
  return aligned;
}

/** Whether a first touch of memory costs clearly more in huge pages than in ordinary ones on this
 *  machine. Virtual machines differ both ways by several times (a host that must find a huge
 *  page's memory again page by page, against one whose every page fault is a trip to the host),
 *  so it is measured once, on a few megabytes of each. Where no huge page came, both cost the
 *  same, and the advice for huge pages costs nothing. */
bool hugePagesTouchCostlier() noexcept {
  static const bool costlier = [] {
    constexpr std::size_t kBytes = 2 * kHugePage;
    const auto touch = [](void* block) {
      const auto start = std::chrono::steady_clock::now();
      auto* bytes = static_cast<volatile char*>(block);
      for (std::size_t i = 0; i < kBytes; i += 4096) bytes[i] = 1;
      return std::chrono::steady_clock::now() - start;
    };
    try {
      void* small = mapAnonymous(kBytes);
#ifdef MADV_NOHUGEPAGE
      (void)::madvise(small, kBytes, MADV_NOHUGEPAGE);
#endif
      const auto smallTime = touch(small);
      (void)::munmap(small, kBytes);
      void* huge = mapForHugePages(kBytes);
      const auto hugeTime = touch(huge);
      (void)::munmap(huge, kBytes);
      return hugeTime * 4 > smallTime * 5;
    } catch (const std::bad_alloc&) {
      return false;
    }
  }();
  return costlier;
}

}  // namespace

void failLargeAllocationsAfter(long count) noexcept {
  allocationsBeforeFailure.store(count < 0 ? -1 : count, std::memory_order_relaxed);
}

void* allocateLarge(std::size_t bytes, TPageSize pages) {
  countAllocation();
  const std::size_t size = roundUp(bytes == 0 ? 1 : bytes, pageSize());
  if (size < kHugePageThreshold || pages == TPageSize::Small ||
      (pages == TPageSize::Cheapest && hugePagesTouchCostlier())) {
    return mapAnonymous(size);
  }
  return mapForHugePages(size);
}

void* allocateLargeWritten(std::size_t bytes) {
  const std::size_t size = roundUp(bytes == 0 ? 1 : bytes, pageSize());
  if (size >= kHugePageThreshold) {
    void* block = allocateLarge(bytes);
#ifdef MADV_POPULATE_WRITE
    (void)::madvise(block, size, MADV_POPULATE_WRITE);
#endif
    return block;
  }
  countAllocation();
  return mapAnonymous(size, true);
}

void adviseHugePages(void* block, std::size_t bytes) noexcept {
  if (block == nullptr || bytes < kHugePageThreshold) return;
#ifdef MADV_HUGEPAGE
  const auto begin = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t first = roundUp(begin, kHugePage);
  const std::uintptr_t last = (begin + bytes) / kHugePage * kHugePage;
  if (last > first) (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
}

void populatePages(void* block, std::size_t bytes) noexcept {
#ifdef MADV_POPULATE_WRITE
  const auto begin = reinterpret_cast<std::uintptr_t>(block) / pageSize() * pageSize();
  const std::uintptr_t end = roundUp(reinterpret_cast<std::uintptr_t>(block) + bytes, pageSize());
  if (block != nullptr && end > begin) (void)::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
  (void)block;
  (void)bytes;
#endif
}

void populateInParallel(void* block, std::size_t bytes) noexcept {
#ifdef MADV_POPULATE_WRITE
  constexpr std::size_t kParallelBytes = std::size_t{64} << 20;
  constexpr unsigned kMaxThreads = 4;
  if (block == nullptr || bytes < kParallelBytes) return;
  const auto address = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t begin = roundUp(address, pageSize());
  const std::uintptr_t end = (address + bytes) / pageSize() * pageSize();
  const unsigned threads = std::max(1u, std::min(kMaxThreads, std::thread::hardware_concurrency()));
  const std::size_t slice = roundUp((end - begin + threads - 1) / threads, kHugePage);
  auto populate = [begin, end, slice](unsigned k) {
    const std::uintptr_t from = begin + k * slice;
    if (from >= end) return;
    const std::uintptr_t to = std::min<std::uintptr_t>(end, from + slice);
    (void)::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
  };
  std::vector<std::thread> helpers;
  unsigned next = 1;
  try {
    helpers.reserve(threads - 1);
    for (; next < threads; ++next) helpers.emplace_back(populate, next);
  } catch (...) {
    // No thread to be had: this one populates the rest.
    for (; next < threads; ++next) populate(next);
  }
  populate(0);
  for (std::thread& helper : helpers) helper.join();
#else
  static_cast<void>(block);
  static_cast<void>(bytes);
#endif
}

void* growLarge(void* block, std::size_t bytes, std::size_t newBytes) {
  countAllocation();
  const std::size_t size = roundUp(bytes == 0 ? 1 : bytes, pageSize());
  const std::size_t newSize = roundUp(newBytes == 0 ? 1 : newBytes, pageSize());
  if (newSize <= size) return block;
  void* grown = ::mremap(block, size, newSize, MREMAP_MAYMOVE);
  // The mapping keeps its page advice as it grows.
  if (grown == MAP_FAILED) throw std::bad_alloc();
  return grown;
}

void freeLarge(void* block, std::size_t bytes) noexcept {
  if (block != nullptr) (void)::munmap(block, roundUp(bytes == 0 ? 1 : bytes, pageSize()));
}

namespace {

/** The helper thread of freeLargeAside: it gives back the blocks handed to it, one by one. */
class TLargeFreer {
public:
  /** False when the block could not be handed over (no memory, no thread): the caller frees it. */
  bool Give(std::function<void()>& release) noexcept {
    try {
      std::lock_guard lock(FMutex);
      if (!FStarted) {
        // Never joined: it waits for blocks as long as the process lives.
        std::thread([this] { Run(); }).detach();
        FStarted = true;
      }
      FReleases.push_back(std::move(release));
      ++FPending;
    } catch (...) {
      return false;
    }
    FWake.notify_one();
    return true;
  }
  void Wait() noexcept {
    std::unique_lock lock(FMutex);
    FIdle.wait(lock, [this] { return FPending == 0; });
  }

private:
  void Run() noexcept {
    std::unique_lock lock(FMutex);
    for (;;) {
      FWake.wait(lock, [this] { return !FReleases.empty(); });
      std::function<void()> release = std::move(FReleases.front());
      FReleases.pop_front();
      lock.unlock();
      release();
      release = nullptr;
      lock.lock();
      if (--FPending == 0) FIdle.notify_all();
    }
  }

  std::mutex FMutex;
  std::condition_variable FWake;
  std::condition_variable FIdle;
  std::deque<std::function<void()>> FReleases;
  std::size_t FPending = 0;
  bool FStarted = false;
};

/** Made once and never destroyed: its thread may still be waiting on it at exit. */
TLargeFreer& largeFreer() {
  static auto* freer = new TLargeFreer();
  return *freer;
}

/** From this size on a block is given back by the helper thread. */
constexpr std::size_t kFreeAsideBytes = std::size_t{4} << 20;

}  // namespace

void freeLargeAside(void* block, std::size_t bytes) noexcept {
  if (block == nullptr) return;
  if (bytes < kFreeAsideBytes) {
    freeLarge(block, bytes);
    return;
  }
  std::function<void()> release;
  try {
    release = [block, bytes] { freeLarge(block, bytes); };
  } catch (...) {
    freeLarge(block, bytes);
    return;
  }
  releaseAside(std::move(release));
}

void releaseAside(std::function<void()> release) noexcept {
  if (!release) return;
  // A release that cannot be handed over runs here.
  if (!largeFreer().Give(release) && release) release();
}

void waitForLargeFreesAside() noexcept { largeFreer().Wait(); }

}  // namespace wexo::platform
