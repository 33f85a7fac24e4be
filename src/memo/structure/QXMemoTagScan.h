/** @file QXMemoTagScan.h
 *  The code-structure tag lists of JSON, XML and HTML documents: one entry per element or
 *  member, indented by one tab per open level, and per logical line the number of the last
 *  entry it added (the rows' TagId).
 *
 *  The scans read through TTagScanSource, so they run on the worker (which holds the rows and
 *  asks the window for lexer states) and in tests over plain rows alike. */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wexo {

/** One logical line: a row and its wrap-continuation rows joined. */
struct TTagScanLine {
  std::u16string Text;
  int Rows = 1;  // rows it spans (at least 1)
};

class TTagScanSource {
public:
  TTagScanSource() = default;
  TTagScanSource(const TTagScanSource&) = delete;
  TTagScanSource& operator=(const TTagScanSource&) = delete;
  virtual ~TTagScanSource() = default;

  /** Rows of the document, taken once when the scan starts. */
  [[nodiscard]] virtual int RowCount() = 0;
  /** The logical line whose first row is `row`. */
  virtual void Line(int row, TTagScanLine& line) = 0;
  /** Whether the server-side block's closing marker at `column` of the logical line that
   *  starts at `row` stands in code: no comment, no string (bracket id below 1) and, with
   *  bHereDoc, not inside a here-document. */
  [[nodiscard]] virtual bool CodeAt(int row, int column, bool bHereDoc) = 0;
  /** The logical line starting at `row` added entries up to number `id` (0: none). */
  virtual void SetTagId(int row, int id) = 0;
  /** Asked after every logical line: true when the scan must stop (rows changed, halted). */
  [[nodiscard]] virtual bool Interrupted() = 0;
};

enum class TTagScanKind : std::uint8_t { Json, Xml, Html };

/** How a scan ended. */
enum class TTagScanResult : std::uint8_t {
  Finished,    // the list is complete: hand it over
  Unclosed,    // a comment, script, style or server block never closes: nothing to hand over
  Interrupted  // stopped from outside: nothing to hand over, ask again
};

/** Runs the scan of `kind`; `entries` is cleared first and holds the entries found (with their
 *  tab prefixes), also when the scan did not finish. */
TTagScanResult ScanTags(TTagScanKind kind, TTagScanSource& source, std::vector<std::u16string>& entries);

/** A source over rows held in memory (tests, benchmarks): no wrapped rows, every position code. */
class TRowsTagScanSource final : public TTagScanSource {
public:
  explicit TRowsTagScanSource(std::vector<std::u16string> rows) : FRows(std::move(rows)), FTagIds(FRows.size(), 0) {}
  [[nodiscard]] int RowCount() override { return static_cast<int>(FRows.size()); }
  void Line(int row, TTagScanLine& line) override {
    line.Text = FRows[static_cast<std::size_t>(row)];
    line.Rows = 1;
  }
  [[nodiscard]] bool CodeAt(int /*row*/, int /*column*/, bool /*bHereDoc*/) override { return true; }
  void SetTagId(int row, int id) override { FTagIds[static_cast<std::size_t>(row)] = id; }
  [[nodiscard]] bool Interrupted() override { return false; }
  [[nodiscard]] const std::vector<int>& TagIds() const noexcept { return FTagIds; }

private:
  std::vector<std::u16string> FRows;
  std::vector<int> FTagIds;
};

}  // namespace wexo
