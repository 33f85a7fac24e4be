/** @file PipeServing.h
 *  A pipe read while the calling (window's) thread goes on serving its events, and a pipe's
 *  bytes handed over by a later start, opened as soon as the window is free. */
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "app/opening/PipeRead.h"

namespace wexo::app {

class TMainForm;

/** Reads the pipe `path` on a thread of its own, serving this thread's events meanwhile;
 *  `keepGoing(bytesRead)` is asked about every 10 ms, and false stops the read. */
[[nodiscard]] TPipeBytes ReadPipeServing(const std::string& path, std::size_t cap,
                                         const std::function<bool(std::int64_t)>& keepGoing);

/** Reads the pipe `path` for a hand-over: after a moment a small dialog shows the count read
 *  with a Cancel button. */
[[nodiscard]] TPipeBytes ReadPipeWithCancel(const QString& path);

/** Opens `bytes` in `form` as a new document named `name` once no other document is being
 *  built. */
void OpenHandedPipeLater(TMainForm& form, const QString& name, std::string bytes);

}  // namespace wexo::app
