/** @file DocumentLines.h
 *  The document's text as a save writes it (each line after its own break), taken a run of lines
 *  at a time so that a caller on the window's thread can stop after a time and go on later. */
#pragma once

#include <chrono>
#include <string>

namespace wexo {

class TQXMemoUndo;

/** Appends logical lines from `line` on to `text`, each after its own break (none before the
 *  document's first), `step` lines at a time until `deadline` has passed; returns the line to go
 *  on from (the line count when all are taken). The editor's worker must be halted. */
int AppendDocumentLines(const TQXMemoUndo& undo, int line, int step, std::u16string& text,
                        std::chrono::steady_clock::time_point deadline);

}  // namespace wexo
