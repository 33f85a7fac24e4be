// A line sink that keeps the lines it is given, for the splitter and reader tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "text/loadsave/LineSplitter.h"

namespace wexo::test {

struct SplitLine {
  std::u16string text;
  TLineBreak before;
  bool operator==(const SplitLine&) const = default;
};

inline void PrintTo(const SplitLine& line, std::ostream* out) {
  *out << static_cast<int>(line.before) << ":\"";
  for (const char16_t c : line.text) {
    if (c >= 0x20 && c < 0x7F) *out << static_cast<char>(c);
    else *out << "\\u" << std::hex << static_cast<unsigned>(c) << std::dec;
  }
  *out << '"';
}

class RecordingLineSink : public TLineSink {
public:
  void AddSplitLine(std::u16string_view text, TLineBreak before) override { lines.push_back({std::u16string(text), before}); }
  void ContinueSplitLine(std::u16string_view text) override {
    ASSERT_FALSE(lines.empty());
    lines.back().text += text;
  }
  [[nodiscard]] std::vector<std::u16string> texts() const {
    std::vector<std::u16string> out;
    for (const SplitLine& line : lines) out.push_back(line.text);
    return out;
  }
  std::vector<SplitLine> lines;
};

/** The same, taking lines straight into rooms as the line store does: rooms come from blocks of
 *  `blockUnits` (or larger), so that lines begun in one block move on to the next, and whatever a
 *  room held before is garbage that must never show. */
class DirectRecordingLineSink : public RecordingLineSink {
public:
  DirectRecordingLineSink(std::size_t limit, std::size_t blockUnits) : limit(limit), blockUnits(blockUnits) {}
  [[nodiscard]] std::size_t DirectLineLimit() const override { return limit; }
  [[nodiscard]] char16_t* DirectRoom(std::size_t units) override {
    if (blocks.empty() || used + units > blockSize) {
      blockSize = std::max(units, blockUnits);
      blocks.emplace_back(blockSize, static_cast<char16_t>(0xDEAD));
      used = 0;
    }
    ++rooms;
    return blocks.back().data() + used;
  }
  void TakeDirectLines(const TDirectLine* taken, std::size_t count, const TDirectBytes& bytes) override {
    batches.push_back({lines.size(), count, bytes});
    for (std::size_t k = 0; k < count; ++k) {
      EXPECT_LE(taken[k].Length, limit);
      lines.push_back({std::u16string(blocks.back().data() + used, taken[k].Length), taken[k].Before});
      used += taken[k].Length;
      ++direct;
    }
  }
  std::size_t limit;
  std::size_t blockUnits;
  std::vector<std::u16string> blocks;
  std::size_t blockSize = 0;
  std::size_t used = 0;
  std::size_t rooms = 0;
  std::size_t direct = 0;  // lines taken straight
  struct Batch {
    std::size_t First;  // in lines
    std::size_t Count;
    TDirectBytes Bytes;
  };
  std::vector<Batch> batches;
};

}  // namespace wexo::test
