/*
 * Counts the processors in the scheduler's affinity mask, or falls back to the hardware count,
 * where an unknown 0 becomes 1.
 */
#include "platform/Processors.h"

#include <algorithm>
#include <thread>

#ifdef __linux__
#include <sched.h>
#endif

namespace wexo::platform {

unsigned usableProcessors() noexcept {
#ifdef __linux__
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return static_cast<unsigned>(CPU_COUNT(&set));
#endif
  return std::max(1U, std::thread::hardware_concurrency());
}

}  // namespace wexo::platform
