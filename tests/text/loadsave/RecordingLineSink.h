// A line sink that keeps the lines it is given, for the splitter and reader tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/loadsave/LineSplitter.h"

namespace wexo::test {

struct SplitLine {
  std::u16string text;
  TLineBreak before;
  bool operator==(const SplitLine&) const = default;
};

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

}  // namespace wexo::test
