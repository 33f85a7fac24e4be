/** @file Processors.h
 *  How many processors this process may run on. */
#pragma once

namespace wexo::platform {

/** The processors of the process's affinity set (a taskset narrows it), else the machine's;
 *  at least 1. More threads than that only take turns. */
[[nodiscard]] unsigned usableProcessors() noexcept;

}  // namespace wexo::platform
