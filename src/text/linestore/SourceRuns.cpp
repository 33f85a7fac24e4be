/** @file SourceRuns.cpp */
#include "text/linestore/SourceRuns.h"

#include <algorithm>

#include "text/linestore/QXMemoStringsRows.h"
#include "text/linestore/QXTextAttribute.h"
#include "text/strings/TextHash.h"

namespace wexo::linestore {

namespace {

// Remembers which file bytes each stretch of loaded rows came from and recognises those stretches
// again among rows being saved. Begin, Note and Finish build the list during a load; Finish and
// Assign then sort an index by text address, used when rows no longer follow the recorded order.
// For a save, Candidate proposes a run, Start resets the check, Next takes the rows one by one,
// and Complete gives the verdict and moves on to the following run. Finders only read the list, so
// it must outlive them.
[[nodiscard]] std::uint16_t breakBitsOf(TLineBreak kind) noexcept {
  switch (kind) {
    case TLineBreak::CR: return kRowLinefeedCR;
    case TLineBreak::LF: return kRowLinefeedLF;
    case TLineBreak::CRLF: return kRowLinefeedCR | kRowLinefeedLF;
    default: return 0;
  }
}

}  // namespace

void TSourceRuns::Clear() noexcept {
  FRuns.clear();
  FRuns.shrink_to_fit();
  FByText.clear();
  FByText.shrink_to_fit();
  FIdentity = {};
  FPath.clear();
}

void TSourceRuns::Begin(const platform::FileStamp& identity, const std::string& path) {
  Clear();
  FIdentity = identity;
  FPath = path;
}

void TSourceRuns::Note(const char16_t* text, std::size_t units, std::size_t rows, TLineBreak before,
                       std::uint64_t begin, std::uint64_t end) {
  // Counts beyond 32 bits are refused because the run stores them narrowed. A break without CR or
  // LF bits is refused too, since Next compares those bits.
  if (text == nullptr || units == 0 || rows == 0 || units > UINT32_MAX || rows > UINT32_MAX || end <= begin ||
      breakBitsOf(before) == 0) {
    return;
  }
  FRuns.push_back({text, begin, end, HashUnits(text, units), static_cast<std::uint32_t>(units),
                   static_cast<std::uint32_t>(rows), before});
}

void TSourceRuns::Finish(const std::optional<platform::FileStamp>& identity) noexcept {
  // A missing stamp counts as a changed file.
  if (!identity || *identity != FIdentity) {
    Clear();
    return;
  }
  try {
    Index();
  } catch (...) {
    Clear();  // without the index no run is found: the save encodes every row
  }
}

void TSourceRuns::Assign(std::vector<TSourceRun> runs, const platform::FileStamp& identity, const std::string& path) {
  FRuns = std::move(runs);
  FIdentity = identity;
  FPath = path;
  // Passing the identity just stored makes the comparison succeed, so this only builds the index.
  Finish(identity);
}

void TSourceRuns::DropWithin(const char16_t* begin, const char16_t* end) noexcept {
  const auto within = [begin, end](const TSourceRun& run) {
    return std::less_equal<>()(begin, run.Text) && std::less<>()(run.Text, end);
  };
  if (std::none_of(FRuns.begin(), FRuns.end(), within)) return;
  std::erase_if(FRuns, within);
  // Erasing shifts the later runs, so the places stored in the index must be rebuilt.
  try {
    Index();
  } catch (...) {
    Clear();
  }
}

void TSourceRuns::Swap(TSourceRuns& other) noexcept {
  FRuns.swap(other.FRuns);
  FByText.swap(other.FByText);
  std::swap(FIdentity, other.FIdentity);
  FPath.swap(other.FPath);
}

void TSourceRuns::Index() {
  FByText.clear();
  FByText.reserve(FRuns.size());
  for (std::size_t k = 0; k < FRuns.size(); ++k) FByText.emplace_back(FRuns[k].Text, k);
  std::sort(FByText.begin(), FByText.end(), [](const auto& a, const auto& b) { return std::less<>()(a.first, b.first); });
}

std::optional<std::size_t> TSourceRunFinder::Candidate(const RowRecord& row) noexcept {
  if (row.text == nullptr) return std::nullopt;
  const std::vector<TSourceRun>& runs = FRuns.Runs();
  if (FNext < runs.size() && row.text == runs[FNext].Text) return FNext;
  // Still finds the next run when the expected one lost its first row.
  if (FNext + 1 < runs.size() && row.text == runs[FNext + 1].Text) return FNext + 1;
  // Rows were inserted, deleted or moved, or this finder starts among the rows: a search now
  // and then finds the run the rows went on with, without a search for every row.
  if (FSought && ++FSinceSeek < 16) return std::nullopt;
  FSought = true;
  FSinceSeek = 0;
  Seek(row.text);
  if (FNext < runs.size() && row.text == runs[FNext].Text) return FNext;
  return std::nullopt;
}

void TSourceRunFinder::Seek(const char16_t* text) noexcept {
  const auto& byText = FRuns.ByText();
  auto after = std::upper_bound(byText.begin(), byText.end(), text,
                                [](const char16_t* t, const auto& entry) { return std::less<>()(t, entry.first); });
  if (after == byText.begin()) return;
  const auto& [start, run] = *(after - 1);
  // With runs starting at 100 and 200, text at 100 expects that run, but 150 lies inside it and
  // expects the one after. That may be one past the end, which Candidate checks.
  FNext = start == text ? run : run + 1;
}

void TSourceRunFinder::Start(std::size_t run) noexcept {
  FRun = run;
  FRowsSeen = 0;
  const TSourceRun& source = FRuns.Runs()[run];
  FAt = source.Text;
  // The save must write the breaks the file holds.
  FFits = FSingle == TLineBreak::None || FSingle == source.Break;
}

bool TSourceRunFinder::Next(const RowRecord& row) noexcept {
  if (!FFits) return false;
  const TSourceRun& source = FRuns.Runs()[FRun];
  constexpr std::uint16_t kOwnBreak = kRowWrapped | kRowLinefeedLS | kRowLinefeedPS;
  constexpr std::uint16_t kLineBreak = kRowLinefeedCR | kRowLinefeedLF;
  // A row's object (marks, change history) changes nothing written unless it leaves the row out.
  const TAttribute* attribute = LoadAttr(row);
  const std::uint16_t bits = attribute != nullptr ? BitsOf(*attribute) : row.bits;
  if (FRowsSeen == source.Rows || (attribute != nullptr && !attribute->Enabled) || (bits & kOwnBreak) != 0 ||
      (bits & kLineBreak) != breakBitsOf(source.Break)) {
    FFits = false;
    return false;
  }
  // Empty rows only count: lengths 5, 0 and 7 move FAt by 12, which must equal Units.
  if (row.length != 0) {
    if (row.text != FAt) {
      FFits = false;
      return false;
    }
    FAt += row.length;
  }
  ++FRowsSeen;
  return true;
}

bool TSourceRunFinder::Complete() noexcept {
  const TSourceRun& source = FRuns.Runs()[FRun];
  FNext = FRun + 1;
  FSought = true;
  FSinceSeek = 0;
  // The hash comes last, computed only when the rows fit, and catches text altered in place.
  return FFits && FRowsSeen == source.Rows && FAt == source.Text + source.Units &&
         HashUnits(source.Text, source.Units) == source.Hash;
}

}  // namespace wexo::linestore
