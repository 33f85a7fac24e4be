/** @file SourceRuns.h
 *  Where runs of rows stood in the file they were read from. A load of UTF-8 lines notes, for
 *  each batch of rows it put straight into the store, the bytes they came from and a hash of
 *  their text; a save that finds the same rows with the same text, and the file unchanged,
 *  copies those bytes instead of encoding the rows again. Nothing here is trusted on its own:
 *  every run is checked against the rows and the file before its bytes are used. */
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/File.h"
#include "platform/FileStamp.h"
#include "text/loadsave/LineSplitter.h"

namespace wexo::linestore {

struct RowRecord;

/** Rows that came one after another from a file: their texts lie one after another from
 *  `Text` (the empty rows have none), each after a break of kind `Break`. */
struct TSourceRun {
  const char16_t* Text = nullptr;  // the first row's text, never empty
  std::uint64_t Begin = 0;         // the file's bytes: the break before the first row ...
  std::uint64_t End = 0;           // ... up to the end of the last row's text
  std::uint64_t Hash = 0;          // of the rows' text, `Units` units from `Text`
  std::uint32_t Units = 0;
  std::uint32_t Rows = 0;
  TLineBreak Break = TLineBreak::None;  // CR, LF or CR LF
};

class TSourceRuns {
public:
  /** Drops every run and the file they belong to. */
  void Clear() noexcept;
  /** Starts recording runs of the file at `path` with `identity`. */
  void Begin(const platform::FileStamp& identity, const std::string& path);
  /** The rows of a load: `rows` rows whose texts lie one after another from `text`, `units`
   *  in all, each after a break `before` of CR, LF or CR LF; their bytes in the file are
   *  [begin, end). Rows with other breaks, or beginning with an empty row, are not noted. */
  void Note(const char16_t* text, std::size_t units, std::size_t rows, TLineBreak before, std::uint64_t begin,
            std::uint64_t end);
  /** Keeps the runs only when the file still is what it was when recording began. */
  void Finish(const std::optional<platform::FileStamp>& identity) noexcept;
  /** Drops the runs whose texts lie in [begin, end) (memory given back). */
  void DropWithin(const char16_t* begin, const char16_t* end) noexcept;
  /** Replaces the runs with `runs`, of the file at `path` with `identity`. */
  void Assign(std::vector<TSourceRun> runs, const platform::FileStamp& identity, const std::string& path);

  [[nodiscard]] bool Empty() const noexcept { return FRuns.empty(); }
  [[nodiscard]] const std::vector<TSourceRun>& Runs() const noexcept { return FRuns; }
  [[nodiscard]] const platform::FileStamp& Identity() const noexcept { return FIdentity; }
  /** The file the runs stand in, as it was named when read or saved. */
  [[nodiscard]] const std::string& Path() const noexcept { return FPath; }
  /** The runs' first texts in address order, with each run's place in Runs. */
  [[nodiscard]] const std::vector<std::pair<const char16_t*, std::size_t>>& ByText() const noexcept { return FByText; }

  void Swap(TSourceRuns& other) noexcept;

private:
  void Index();

  std::vector<TSourceRun> FRuns;
  std::vector<std::pair<const char16_t*, std::size_t>> FByText;
  platform::FileStamp FIdentity;
  std::string FPath;
};

/** Finds, among rows in store order, the runs they still hold. One finder serves one thread. */
class TSourceRunFinder {
public:
  /** `single`: the one break kind a save writes (None: each row's own). */
  TSourceRunFinder(const TSourceRuns& runs, TLineBreak single) noexcept : FRuns(runs), FSingle(single) {}

  /** The run that may begin at `row`: call it for every row in turn that is not part of a run
   *  found, then check the run with Start and Next. */
  [[nodiscard]] std::optional<std::size_t> Candidate(const RowRecord& row) noexcept;
  /** Checks run `run` against the rows from its candidate on, given one at a time to Next. */
  void Start(std::size_t run) noexcept;
  /** Takes the next row of the run; false once the rows cannot be the run. */
  bool Next(const RowRecord& row) noexcept;
  /** Whether the rows given since Start are the whole run as it was, its text's hash included.
   *  Either way the run is done with: the next one is looked for. */
  [[nodiscard]] bool Complete() noexcept;
  /** The rows the run being checked holds. */
  [[nodiscard]] std::size_t Rows() const noexcept { return FRuns.Runs()[FRun].Rows; }

private:
  /** Expects the run after the one whose text holds `text`, or the one beginning there. */
  void Seek(const char16_t* text) noexcept;

  const TSourceRuns& FRuns;
  TLineBreak FSingle;
  std::size_t FNext = 0;       // the run expected next
  std::size_t FSinceSeek = 0;  // rows with text looked at since the last search
  bool FSought = false;
  // The run being checked.
  std::size_t FRun = 0;
  std::size_t FRowsSeen = 0;
  const char16_t* FAt = nullptr;  // where the next non-empty row's text must begin
  bool FFits = false;
};

}  // namespace wexo::linestore
