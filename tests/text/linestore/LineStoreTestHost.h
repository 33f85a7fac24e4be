// A line-store host whose every setting a test can set, with a monospace or a proportional
// measurer, and counters of the calls the store makes back.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "text/linestore/MemoStringsHost.h"
#include "text/linestore/QXMemoStrings.h"

namespace wexo::testing {

// Answers the store's questions from public fields, so a test can change a setting between two
// calls and the next query sees it. Tests of loading and saving derive from it and add the
// settings they need.
class LineStoreTestHost : public MemoStringsHost {
public:
  int tabSize = 4;
  bool preserveTab = true;
  bool binaryMode = false;
  bool hexView = false;
  bool isAscii = false;
  bool hexTextAsAscii = false;
  bool textDiffMode = false;
  bool columnMode = false;
  bool handleCsv = false;
  bool wordWrap = false;
  // Tests count on this length: a line of 10,000 characters becomes rows of 4096, 4096 and 1808.
  int forcewrapLength = 4096;
  bool wrapAtRightMargin = false;
  int rightMargin = 80;
  bool wrapAtColumn = false;
  int wrapAtColumnValue = 80;
  bool wrapAtAbsoluteMargin = false;
  bool wrapAtComplexBreakpoints = false;
  bool hardWrap = false;
  bool indentWrappedLines = false;
  bool openingFile = false;
  int visiblePosCount = 80;
  bool monospaced = true;
  int cellWidth = 8;
  int spaceWidth = 8;
  /** Per-character widths for a proportional font; unset: every character one cell. */
  std::function<int(char16_t)> charWidth;
  std::u16string fontName;
  std::u16string commentEndA;
  std::u16string commentEndB;
  int topLine = 0;
  int selStartX = 0;
  int selStartY = 0;
  int selEndX = 0;
  int selEndY = 0;
  std::int64_t hexSelection = 0;

  // The counters start at zero and nothing here resets them, so a test that needs the calls of one
  // step has to compare with an earlier value or set them back itself.
  int linesChangedCalls = 0;
  int refreshCalls = 0;
  int checkForNodesCalls = 0;
  // Stays at -2 until the store first calls UpdateLineStylesUpTo, which tells no call at all from
  // a call for row 0. Later calls overwrite it, so it holds the last row passed.
  int updateStylesUpTo = -2;

  [[nodiscard]] int TabSize() const override { return tabSize; }
  [[nodiscard]] bool PreserveTab() const override { return preserveTab; }
  [[nodiscard]] bool BinaryMode() const override { return binaryMode; }
  [[nodiscard]] bool HexView() const override { return hexView; }
  [[nodiscard]] std::int64_t HexSelectionLength() const override { return hexSelection; }
  [[nodiscard]] bool HexTextAsAscii() const override { return hexTextAsAscii; }
  [[nodiscard]] bool IsASCII() const override { return isAscii; }
  [[nodiscard]] bool TextDiffMode() const override { return textDiffMode; }
  [[nodiscard]] bool ColumnMode() const override { return columnMode; }
  [[nodiscard]] bool HandleCSV() const override { return handleCsv; }
  [[nodiscard]] bool WordWrap() const override { return wordWrap; }
  [[nodiscard]] int ForcewrapLength() const override { return forcewrapLength; }
  [[nodiscard]] bool WrapAtRightMargin() const override { return wrapAtRightMargin; }
  [[nodiscard]] int RightMargin() const override { return rightMargin; }
  [[nodiscard]] bool WrapAtColumn() const override { return wrapAtColumn; }
  [[nodiscard]] int WrapAtColumnValue() const override { return wrapAtColumnValue; }
  [[nodiscard]] bool WrapAtAbsoluteMargin() const override { return wrapAtAbsoluteMargin; }
  [[nodiscard]] bool WrapAtComplexBreakpoints() const override { return wrapAtComplexBreakpoints; }
  [[nodiscard]] bool HardWrapAtRightMargin() const override { return hardWrap; }
  [[nodiscard]] bool IndentWrappedLines() const override { return indentWrappedLines; }
  [[nodiscard]] bool OpeningFile() const override { return openingFile; }
  [[nodiscard]] int VisiblePosCount() const override { return visiblePosCount; }
  [[nodiscard]] bool MonospacedFont() const override { return monospaced; }
  [[nodiscard]] int CellWidth() const override { return cellWidth; }
  [[nodiscard]] int SpaceWidth() const override { return spaceWidth; }
  [[nodiscard]] std::u16string FontName() const override { return fontName; }
  [[nodiscard]] std::u16string CommentEndA() const override { return commentEndA; }
  [[nodiscard]] std::u16string CommentEndB() const override { return commentEndB; }
  [[nodiscard]] int TopLine() const override { return topLine; }
  [[nodiscard]] int SelStartX() const override { return selStartX; }
  [[nodiscard]] int SelStartY() const override { return selStartY; }
  [[nodiscard]] int SelEndX() const override { return selEndX; }
  [[nodiscard]] int SelEndY() const override { return selEndY; }

  // Returns how many units from the start of the text fit into maxWidth. With widths of 8 and a
  // maxWidth of 20 the sums are 8, 16 and 24, so the answer is 2; a sum equal to maxWidth still
  // fits. Widths are asked per UTF-16 unit, so a surrogate pair is measured as two. Without
  // charWidth the base class measures.
  [[nodiscard]] int TextFit(std::u16string_view text, int maxWidth) const override {
    if (!charWidth) return MemoStringsHost::TextFit(text, maxWidth);
    int used = 0;
    int fit = 0;
    for (const char16_t c : text) {
      used += charWidth(c);
      // Leaves before fit is raised, so the unit that goes over the width is not counted.
      if (used > maxWidth) break;
      ++fit;
    }
    return fit;
  }

  // The arguments are dropped and the call alone is counted, so tests can check that the store
  // announced a change but not what it passed.
  void LinesChanged(bool, bool, bool) override { ++linesChangedCalls; }
  void Refresh() override { ++refreshCalls; }
  void CheckForNodes(int) override { ++checkForNodesCalls; }
  void UpdateLineStylesUpTo(int row) override { updateStylesUpTo = row; }
};

/** Small blocks and chunks, so that a few rows cross every block and chunk edge. */
inline TLineStoreTuning TinyStorage() {
  // Fields not set here keep their own defaults. With four rows to a block, a fifth row already
  // needs a second block, so even short tests reach the code that works across blocks.
  TLineStoreTuning tuning;
  tuning.BlockRows = 4;
  tuning.FirstChunkUnits = 8;
  tuning.MaxChunkUnits = 64;
  tuning.MinGarbageUnits = 16;
  return tuning;
}

/** One store with tiny storage over a test host: the fixture of the store's test sections. */
class StoreFixture : public ::testing::Test {
protected:
  // Must stay declared before the store: members are built in this order and destroyed in reverse,
  // so the host exists for as long as the store that was given its address.
  LineStoreTestHost host;
  TQXMemoStrings store{&host, TinyStorage()};

  // Appends to whatever the store already holds; it does not clear it first.
  void Fill(std::initializer_list<std::u16string_view> rows) {
    for (const auto row : rows) store.DoAdd(row);
  }
};

/** The rows of a store, for comparisons. */
inline std::vector<std::u16string> RowsOf(const TQXMemoStrings& store) {
  // Copies the text of the rows, so the result stays valid when the store is changed afterwards
  // and can serve as a before picture.
  std::vector<std::u16string> rows;
  for (int i = 0; i < store.Count(); ++i) rows.emplace_back(store.GetLineView(i));
  return rows;
}

/** Which rows are continuation rows. */
inline std::vector<bool> WrappedOf(const TQXMemoStrings& store) {
  std::vector<bool> wrapped;
  for (int i = 0; i < store.Count(); ++i) wrapped.push_back(store.IsLineWrapped(i));
  return wrapped;
}

}  // namespace wexo::testing
