// Position mapping: rows and logical lines, columns in rows and in lines, (column, row) and
// character offsets; the edge cases of the mapping and a property test on random stores.
#include "text/linestore/QXMemoStrings.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>

#include "LineStoreTestHost.h"

using namespace wexo;
using wexo::testing::LineStoreTestHost;
using wexo::testing::TinyStorage;

namespace {

class Positions : public wexo::testing::StoreFixture {
protected:
  /** Rows: first, continuation, first, continuation, first. */
  void FiveRows(std::u16string_view a = u"0123456789", std::u16string_view b = u"abcdefghij") {
    host.wordWrap = true;
    for (const auto row : {a, b, std::u16string_view(u"second"), std::u16string_view(u"-cont"),
                           std::u16string_view(u"third")}) {
      store.DoAdd(row);
    }
    store.SetLineWrapped(1, true);
    store.SetLineWrapped(3, true);
  }
  std::pair<int, int> Unwrapped(int x, int y) {
    store.GetUnwrappedPos(x, y);
    return {x, y};
  }
  std::pair<int, int> Wrapped(int x, int y) {
    store.GetWrappedPos(x, y);
    return {x, y};
  }
  std::int64_t Offset(int x, int y) {
    std::int64_t pos = -1;
    store.GetCharPosFromXY(x, y, pos);
    return pos;
  }
  std::pair<int, int> FromOffset(std::int64_t pos) {
    int x = -1;
    int y = -1;
    store.GetXYFromCharPos(pos, x, y, false, 0);
    return {x, y};
  }
};

using Pos = std::pair<int, int>;

}  // namespace

TEST_F(Positions, LogicalLinesAndTheirFirstRows) {
  FiveRows();
  EXPECT_EQ(store.GetWrapIndex(1), 2);
  EXPECT_EQ(store.GetWrapIndex(2), 4);
  EXPECT_EQ(store.GetWrapIndex(0), 0);
  for (const int line : {2, 0, 1}) EXPECT_EQ(store.GetWrapIndex(line), 2 * line);
  EXPECT_EQ(store.GetWrapIndex(3), 5);  // past the last line: the row count
  EXPECT_EQ(store.GetWrapIndex(-2), 0);
  EXPECT_EQ(store.GetRealLine(3), 1);
  EXPECT_EQ(store.GetRealLine(4), 2);
  EXPECT_EQ(store.GetRealLine(99), 2);
  int cy = 4;
  store.GetUnwrappedLinePos(cy);
  EXPECT_EQ(cy, 2);
  cy = 7;  // rows past the end count as lines of their own
  store.GetUnwrappedLinePos(cy);
  EXPECT_EQ(cy, 5);
  EXPECT_EQ(store.GetWrappedMainLineNumber(3), 2);
  EXPECT_EQ(store.GetWrappedMainLineNumber(99), 4);
  EXPECT_TRUE(store.IsLineWrapped(3));
  EXPECT_FALSE(store.IsLineWrapped(7));
}

TEST_F(Positions, CacheFollowsEveryChangeOfTheRows) {
  FiveRows();
  EXPECT_EQ(store.GetWrapIndex(2), 4);
  EXPECT_EQ(store.CachedWrapLine(), 4);
  store.InsertSilent(0, u"new first line");
  EXPECT_EQ(store.CachedWrapLine(), 0);
  EXPECT_EQ(store.GetWrapIndex(2), 3);
  store.DoDelete(0);
  store.SetLineWrapped(2, true);  // lines 0 and 1 join
  EXPECT_EQ(store.GetWrapIndex(1), 4);
  store.InitSetText();
  EXPECT_EQ(store.CachedRealLine(), 0);
}

TEST_F(Positions, ColumnsInRowsAndInLines) {
  FiveRows();
  EXPECT_EQ(Unwrapped(2, 1), (Pos{12, 0}));
  EXPECT_EQ(Wrapped(12, 0), (Pos{2, 1}));
  EXPECT_EQ(Wrapped(25, 0), (Pos{15, 1}));  // past the line's end: still its last row
  EXPECT_EQ(Wrapped(10, 0), (Pos{10, 0}));
  EXPECT_EQ(Wrapped(3, 2), (Pos{3, 4}));
  EXPECT_EQ(Wrapped(0, 9), (Pos{0, 4}));
  int cx1 = 13;
  int cx2 = 15;
  int cy = 0;
  store.GetWrappedPos(cx1, cx2, cy);
  EXPECT_EQ(cx1, 3);
  EXPECT_EQ(cx2, 5);
  EXPECT_EQ(cy, 1);
  host.hardWrap = true;  // rows are lines
  EXPECT_EQ(Unwrapped(2, 1), (Pos{2, 1}));
  host.hardWrap = false;
  host.wordWrap = false;
  EXPECT_EQ(Unwrapped(2, 1), (Pos{2, 1}));
}

TEST_F(Positions, RowCountsAndWholeLines) {
  FiveRows();
  store.InsertWrapped(2, u"klm");
  EXPECT_EQ(store.GetWrappedLineCount(0), 3);
  EXPECT_EQ(store.GetWrappedLineCount(1), 2);
  EXPECT_EQ(store.GetWrappedLineCount(5), 1);
  int lines = 0;
  EXPECT_EQ(store.GetUnwrappedLine(1, lines), u"0123456789abcdefghijklm");
  EXPECT_EQ(lines, 3);
  EXPECT_EQ(store.GetUnwrappedLineFromThread(4, lines), u"second-cont");
  EXPECT_EQ(lines, 2);
  EXPECT_EQ(store.GetUnwrappedLine(-3, lines), u"0123456789abcdefghijklm");
  store.InsertWrapped(3, u"");  // an empty continuation row still counts
  EXPECT_EQ(store.GetUnwrappedLine(0, lines), u"0123456789abcdefghijklm");
  EXPECT_EQ(lines, 4);
  host.binaryMode = true;
  EXPECT_EQ(store.GetWrappedLineCount(0), 1);
}

TEST_F(Positions, BinaryRowsFoldOverlongColumns) {
  host.binaryMode = true;
  EXPECT_EQ(Wrapped(170, 3), (Pos{10, 5}));
  EXPECT_EQ(Unwrapped(85, 0), (Pos{5, 1}));
  EXPECT_EQ(store.GetRealLine(7), 7);
}

TEST_F(Positions, OffsetsCountTwoPerBreak) {
  store.DoAdd(u"ab");
  store.DoAdd(u"cd");
  EXPECT_EQ(Offset(1, 1), 5);
  EXPECT_EQ(FromOffset(5), (Pos{1, 1}));
  EXPECT_EQ(FromOffset(3), (Pos{0, 1}));  // the LF of the first break
  EXPECT_EQ(FromOffset(2), (Pos{2, 0}));
  EXPECT_EQ(FromOffset(6), (Pos{2, 1}));  // the very end
  EXPECT_EQ(FromOffset(7), (Pos{1, 1}));  // past the end
  EXPECT_EQ(FromOffset(-4), (Pos{0, 0}));
  EXPECT_EQ(Offset(9, 1), 6);
  EXPECT_EQ(Offset(1, 9), 5);
  int x = 1;
  int y = 1;
  store.GetXYFromCharPos(8, x, y, true, 5);  // from (1, 1) at offset 5, three more: past the end (6)
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 1);
  x = 0;
  y = 1;
  store.GetXYFromCharPos(5, x, y, true, 4);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 1);
  host.binaryMode = true;
  EXPECT_EQ(Offset(1, 1), 3);
  EXPECT_EQ(FromOffset(2), (Pos{0, 1}));  // just after a row: the next row
  EXPECT_EQ(FromOffset(4), (Pos{2, 1}));
  store.GetHexCount();
  EXPECT_EQ(store.TotalHexCount(), 4);
  host.binaryMode = false;
  EXPECT_EQ(store.GetHexCount(), 5);
}

TEST_F(Positions, SeparatorsAreOneCharacterOfTheText) {
  // a U+2028 bc: the text is a, U+2028, b, c, so c stands at offset 3.
  store.SetTextStr(u"a\u2028bc");
  ASSERT_EQ(store.GetText(), u"a\u2028bc");
  EXPECT_EQ(FromOffset(3), (Pos{1, 1}));
  EXPECT_EQ(FromOffset(2), (Pos{0, 1}));
  EXPECT_EQ(FromOffset(1), (Pos{1, 0}));  // the separator itself: the end of the row before it
  EXPECT_EQ(Offset(1, 1), 3);
  EXPECT_EQ(Offset(1, 0), 1);
  EXPECT_EQ(FromOffset(4), (Pos{2, 1}));  // the very end
  EXPECT_EQ(FromOffset(5), (Pos{1, 1}));  // past the end

  // a U+2029 b: rows a, the separator's own empty row, b; the text a, U+2029, b.
  store.SetTextStr(u"a\u2029b\r\nc");
  ASSERT_EQ(store.Count(), 4);
  ASSERT_EQ(store.GetText(), u"a\u2029b\r\nc");
  EXPECT_EQ(FromOffset(1), (Pos{1, 0}));
  EXPECT_EQ(FromOffset(2), (Pos{0, 2}));  // b, not the empty row that starts there too
  EXPECT_EQ(Offset(0, 1), 2);
  EXPECT_EQ(Offset(0, 2), 2);
  EXPECT_EQ(FromOffset(4), (Pos{0, 3}));  // the LF of the CR LF
  EXPECT_EQ(Offset(0, 3), 5);
  EXPECT_EQ(FromOffset(5), (Pos{0, 3}));
  int x = 1;
  int y = 0;
  store.GetXYFromCharPos(5, x, y, true, 1);  // from (1, 0) at offset 1
  EXPECT_EQ((Pos{x, y}), (Pos{0, 3}));
  EXPECT_EQ(store.GetHexCount(), 5);  // a, U+2029, b, form feed, c

  // A U+2029 at the very end: its empty row is the last row.
  store.SetTextStr(u"ab\u2029");
  ASSERT_EQ(store.Count(), 2);
  EXPECT_EQ(FromOffset(3), (Pos{0, 1}));
  EXPECT_EQ(Offset(0, 1), 3);
}

TEST_F(Positions, SeparatorsCountAfterEveryChangeOfTheRows) {
  host.wordWrap = true;
  store.SetTextStr(u"ab\u2028cd\u2029ef\ngh");  // rows ab, cd, "", ef, gh
  ASSERT_EQ(store.Count(), 5);
  EXPECT_EQ(Offset(0, 4), 10);  // ab LS cd PS ef CR LF gh
  store.SetLineBreakBefore(1, TLineBreak::CRLF);
  EXPECT_EQ(Offset(0, 4), 11);
  store.GetMutableLineAttribute(1)->SetLinefeedLS(true);  // straight on the attribute object
  EXPECT_EQ(Offset(0, 4), 10);
  std::unique_ptr<TObject> detached = store.ExtractObject(1);  // the record keeps the break
  EXPECT_EQ(store.GetText(), u"ab\u2028cd\u2029ef\r\ngh");
  EXPECT_EQ(Offset(0, 4), 10);
  store.SetLineAttribute(1, *store.CreateAttribute());  // a row keeps its own break
  EXPECT_EQ(store.GetLineBreakBefore(1), TLineBreak::LineSeparator);
  EXPECT_EQ(Offset(0, 4), 10);
  store.SetLineWrapped(3, true);  // ef continues the separator's empty row
  EXPECT_EQ(store.GetText(), u"ab\u2028cd\u2029ef\r\ngh");
  EXPECT_EQ(Offset(0, 3), 6);
  store.DoDelete(0);  // the separator before cd now stands before no row
  EXPECT_EQ(store.GetText(), u"cd\u2029ef\r\ngh");
  EXPECT_EQ(Offset(0, 3), 7);
  EXPECT_EQ(FromOffset(7), (Pos{0, 3}));
}

TEST_F(Positions, EmptyStoresAndEmptyRows) {
  EXPECT_EQ(Offset(3, 3), 0);
  EXPECT_EQ(FromOffset(5), (Pos{0, 0}));
  store.DoAdd(u"");
  EXPECT_EQ(FromOffset(9), (Pos{0, 0}));  // never a negative column
  EXPECT_EQ(store.GetRealLine(0), 0);
}

TEST_F(Positions, CompareModeSkipsPlaceholderRows) {
  host.textDiffMode = true;
  for (const char16_t* row : {u"a", u"placeholder", u"b", u"c"}) store.DoAdd(row);
  store.GetMutableLineAttribute(1)->Enabled = false;
  EXPECT_EQ(store.GetRealLine(2), 1);
  EXPECT_EQ(store.GetRealLine(3), 2);
  host.topLine = 3;
  host.SetRealTopLine(2);
  EXPECT_EQ(store.GetRealLine(0), 0);
}

TEST_F(Positions, UnwrappedDocumentsKeepTheViewPair) {
  host.topLine = 5;
  host.SetRealTopLine(2);
  EXPECT_EQ(store.GetRealLine(9), 9);
  EXPECT_EQ(host.RealTopLine(), 5);
}

// ---- Property test ------------------------------------------------------------------------------

namespace {

struct Model {
  std::vector<std::u16string> rows;
  std::vector<bool> wrapped;
  std::vector<int> breaks;  // 0 CR LF, 1 CR, 2 LF
  bool binary = false;

  [[nodiscard]] int Count() const { return static_cast<int>(rows.size()); }
  [[nodiscard]] std::int64_t Start(int r) const {
    std::int64_t s = 0;
    for (int i = 0; i < r; ++i) {
      s += static_cast<std::int64_t>(rows[static_cast<std::size_t>(i)].size());
      if (!binary && !wrapped[static_cast<std::size_t>(i + 1)]) s += 2;
    }
    return s;
  }
  [[nodiscard]] std::u16string Break(int r) const {
    if (binary || wrapped[static_cast<std::size_t>(r)]) return u"";
    switch (breaks[static_cast<std::size_t>(r)]) {
      case 1: return u"\r";
      case 2: return u"\n";
      default: return u"\r\n";
    }
  }
  /** The text with each break as recorded (for ranges: offsets of the CR LF counting). */
  [[nodiscard]] std::u16string Join() const {
    std::u16string text;
    for (int r = 0; r < Count(); ++r) {
      if (r > 0) text += Break(r);
      text += rows[static_cast<std::size_t>(r)];
    }
    return text;
  }
  /** The walk of the offset mapping, literally. */
  [[nodiscard]] Pos FromOffset(std::int64_t pos) const {
    const int last = Count() - 1;
    const std::int64_t end = Start(last) + static_cast<std::int64_t>(rows.back().size());
    if (pos > end) return {std::max(static_cast<int>(rows.back().size()) - 1, 0), last};
    std::int64_t s = 0;
    for (int r = 0; r < Count(); ++r) {
      const std::int64_t length = static_cast<std::int64_t>(rows[static_cast<std::size_t>(r)].size());
      const bool breakAfter = r == last || (!binary && !wrapped[static_cast<std::size_t>(r + 1)]);
      const std::int64_t span = length + (breakAfter ? 2 : 0);
      if (pos < s + span) {
        const std::int64_t x = pos - s;
        if (x > length) return {0, r + 1};
        return {static_cast<int>(x), r};
      }
      s += length + (r < last && !binary && !wrapped[static_cast<std::size_t>(r + 1)] ? 2 : 0);
    }
    return {0, 0};
  }
  [[nodiscard]] int LineOf(int r) const {
    int line = -1;
    for (int i = 0; i <= r; ++i) {
      if (!wrapped[static_cast<std::size_t>(i)]) ++line;
    }
    return line;
  }
};

}  // namespace

TEST(PositionProperties, RandomStoresMapPositionsBothWays) {
  std::mt19937 random(2024);
  for (int trial = 0; trial < 60; ++trial) {
    LineStoreTestHost host;
    host.wordWrap = true;
    TQXMemoStrings store(&host, TinyStorage());
    Model model;
    model.binary = trial % 5 == 4;
    host.binaryMode = model.binary;
    const int count = 1 + static_cast<int>(random() % 30);
    for (int r = 0; r < count; ++r) {
      std::u16string text(random() % 5, u'a');
      for (char16_t& c : text) c = static_cast<char16_t>(u'a' + random() % 26);
      const bool wrapped = r > 0 && random() % 3 == 0;
      const int kind = static_cast<int>(random() % 3);
      store.DoAdd(text);
      store.SetLineWrapped(r, wrapped);
      store.SetLinefeedFlags(r, kind != 2, kind != 1);
      if (random() % 4 == 0) store.GetMutableLineAttribute(r)->Bookmark = 1;  // some rows with objects
      model.rows.push_back(text);
      model.wrapped.push_back(wrapped);
      model.breaks.push_back(kind);
    }
    const std::int64_t end = model.Start(count - 1) + static_cast<std::int64_t>(model.rows.back().size());

    // (column, row) -> offset -> (column, row).
    for (int y = 0; y < count; ++y) {
      const int length = static_cast<int>(model.rows[static_cast<std::size_t>(y)].size());
      for (int x = 0; x <= length; ++x) {
        std::int64_t pos = -1;
        store.GetCharPosFromXY(x, y, pos);
        ASSERT_EQ(pos, model.Start(y) + x) << trial << " " << x << "," << y;
        int bx = -1;
        int by = -1;
        store.GetXYFromCharPos(pos, bx, by, false, 0);
        const bool sharesItsOffset = x == length && y + 1 < count && (model.binary || model.wrapped[static_cast<std::size_t>(y + 1)]);
        if (!sharesItsOffset) {
          ASSERT_EQ(Pos(bx, by), Pos(x, y)) << trial << " offset " << pos;
        } else {
          ASSERT_EQ(Pos(bx, by), model.FromOffset(pos)) << trial << " offset " << pos;
        }
      }
    }
    // Every offset, those inside a CR LF and past the end included.
    for (std::int64_t pos = 0; pos <= end + 3; ++pos) {
      int x = -1;
      int y = -1;
      store.GetXYFromCharPos(pos, x, y, false, 0);
      ASSERT_EQ(Pos(x, y), model.FromOffset(pos)) << trial << " offset " << pos;
    }
    // Ranges against the joined rows.
    const std::u16string joined = model.Join();
    for (int k = 0; k < 40; ++k) {
      int sy = static_cast<int>(random() % static_cast<unsigned>(count));
      int ey = static_cast<int>(random() % static_cast<unsigned>(count));
      if (ey < sy) std::swap(sy, ey);
      const int sLength = static_cast<int>(model.rows[static_cast<std::size_t>(sy)].size());
      const int eLength = static_cast<int>(model.rows[static_cast<std::size_t>(ey)].size());
      const int sx = 1 + static_cast<int>(random() % static_cast<unsigned>(sLength + 1));
      const int ex = static_cast<int>(random() % static_cast<unsigned>(eLength + 1));
      if (sy == ey && ex < sx - 1) continue;
      // Offsets with each break at its real length.
      auto realStart = [&](int r) {
        std::int64_t s = 0;
        for (int i = 0; i < r; ++i) s += static_cast<std::int64_t>(model.rows[static_cast<std::size_t>(i)].size() + model.Break(i + 1).size());
        return s;
      };
      const std::int64_t from = realStart(sy) + sx - 1;
      const std::int64_t to = realStart(ey) + ex;
      ASSERT_EQ(store.GetText(sy, ey, sx, ex, model.binary, false, false),
                joined.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from)))
          << trial << " " << sx << "," << sy << " .. " << ex << "," << ey;
    }
    if (model.binary) continue;
    // (column, row) -> (column, line) -> (column, row).
    for (int y = 0; y < count; ++y) {
      const int length = static_cast<int>(model.rows[static_cast<std::size_t>(y)].size());
      int first = y;
      while (first > 0 && model.wrapped[static_cast<std::size_t>(first)]) --first;
      int before = 0;
      for (int r = first; r < y; ++r) before += static_cast<int>(model.rows[static_cast<std::size_t>(r)].size());
      for (int x = 0; x <= length; ++x) {
        int cx = x;
        int cy = y;
        store.GetUnwrappedPos(cx, cy);
        ASSERT_EQ(Pos(cx, cy), Pos(x + before, model.LineOf(y))) << trial << " " << x << "," << y;
        store.GetWrappedPos(cx, cy);
        int ux = cx;
        int uy = cy;
        store.GetUnwrappedPos(ux, uy);
        ASSERT_EQ(Pos(ux, uy), Pos(x + before, model.LineOf(y)));
        if (x > 0 || !model.wrapped[static_cast<std::size_t>(y)]) {
          ASSERT_EQ(Pos(cx, cy), Pos(x, y)) << trial;
        }
      }
      if (!model.wrapped[static_cast<std::size_t>(y)]) {
        ASSERT_EQ(store.GetWrapIndex(model.LineOf(y)), y);
      }
      ASSERT_EQ(store.GetRealLine(y), model.LineOf(y));
      ASSERT_EQ(store.GetWrappedMainLineNumber(y), first);
    }
  }
}

// ---- Property test: documents with every kind of break ----------------------------------------

namespace {

/** Checks the offset mapping against the text getter: every offset names the character that the
 *  text has there, and the rows stand in the text where their offsets say. */
void ExpectOffsetsAgreeWithText(TQXMemoStrings& store, const std::u16string& text, const std::string& what) {
  SCOPED_TRACE(what);
  ASSERT_EQ(store.GetText(), text);
  const int count = store.Count();
  auto offset = [&store](int x, int y) {
    std::int64_t pos = -1;
    store.GetCharPosFromXY(x, y, pos);
    return pos;
  };
  // Each row's text stands at its offset, and between two rows stands exactly their break.
  std::int64_t previousEnd = 0;
  for (int y = 0; y < count; ++y) {
    const std::u16string_view row = store.GetLineView(y);
    const std::int64_t start = offset(0, y);
    ASSERT_EQ(std::u16string_view(text).substr(static_cast<std::size_t>(start), row.size()), row) << "row " << y;
    if (y > 0) {
      std::u16string expectedBreak;
      if (!store.IsLineWrapped(y)) {
        switch (store.GetLineBreakBefore(y)) {
          case TLineBreak::LineSeparator: expectedBreak = u"\u2028"; break;
          case TLineBreak::ParagraphSeparator: expectedBreak = u"\u2029"; break;
          case TLineBreak::AfterParagraph: break;
          default: expectedBreak = u"\r\n"; break;
        }
      }
      ASSERT_EQ(text.substr(static_cast<std::size_t>(previousEnd), static_cast<std::size_t>(start - previousEnd)),
                expectedBreak)
          << "before row " << y;
    }
    previousEnd = start + static_cast<std::int64_t>(row.size());
    ASSERT_EQ(offset(static_cast<int>(row.size()) + 5, y), previousEnd);
  }
  ASSERT_EQ(previousEnd, static_cast<std::int64_t>(text.size()));

  // Every offset: the character there is the one the mapping points to, and back.
  const auto size = static_cast<std::int64_t>(text.size());
  for (std::int64_t pos = 0; pos <= size + 2; ++pos) {
    int x = -1;
    int y = -1;
    store.GetXYFromCharPos(pos, x, y, false, 0);
    ASSERT_TRUE(y >= 0 && y < count && x >= 0) << "offset " << pos;
    const std::u16string_view row = store.GetLineView(y);
    if (pos > size) {
      ASSERT_EQ(Pos(x, y), Pos(std::max(static_cast<int>(store.GetLineLength(count - 1)) - 1, 0), count - 1));
      continue;
    }
    if (pos == size) {
      ASSERT_EQ(Pos(x, y), Pos(static_cast<int>(store.GetLineLength(count - 1)), count - 1)) << "the end";
      continue;
    }
    const char16_t c = text[static_cast<std::size_t>(pos)];
    if (c == u'\n' && pos > 0 && text[static_cast<std::size_t>(pos - 1)] == u'\r') {
      // The LF of a CR LF: the start of the row after the break.
      ASSERT_EQ(x, 0) << "offset " << pos;
      ASSERT_EQ(offset(x, y), pos + 1) << "offset " << pos;
      continue;
    }
    ASSERT_EQ(offset(x, y), pos) << "offset " << pos;
    if (static_cast<std::size_t>(x) < row.size()) {
      ASSERT_EQ(row[static_cast<std::size_t>(x)], c) << "offset " << pos;
    } else {
      // The end of a row: the first character of the break after it.
      ASSERT_TRUE(c == u'\r' || c == u'\u2028' || c == u'\u2029') << "offset " << pos;
    }
    // From a known earlier position the walk finds the same place.
    const std::int64_t from = pos / 2;
    int fx = -1;
    int fy = -1;
    store.GetXYFromCharPos(from, fx, fy, false, 0);
    int bx = fx;
    int by = fy;
    store.GetXYFromCharPos(pos, bx, by, true, offset(fx, fy));
    ASSERT_EQ(Pos(bx, by), Pos(x, y)) << "offset " << pos << " from " << from;
  }
  ASSERT_EQ(store.GetHexCount(),
            static_cast<std::int64_t>(store.GetText(0, count - 1, 1, store.GetLineLength(count - 1), false, false, true).size()));
}

/** Which break stands before each row, with line breaks as the text getter writes them. */
std::vector<TLineBreak> TextBreaksOf(const TQXMemoStrings& store, bool asWritten) {
  std::vector<TLineBreak> breaks;
  for (int r = 1; r < store.Count(); ++r) {
    TLineBreak kind = store.IsLineWrapped(r) ? TLineBreak::None : store.GetLineBreakBefore(r);
    if (asWritten && (kind == TLineBreak::CR || kind == TLineBreak::LF)) kind = TLineBreak::CRLF;
    breaks.push_back(kind);
  }
  return breaks;
}

}  // namespace

TEST(PositionProperties, OffsetsAgreeWithTheTextInDocumentsWithEveryBreak) {
  std::mt19937 random(2028);
  const std::u16string_view breaks[] = {u"\r\n", u"\r", u"\n", u"\u2028", u"\u2029"};
  std::array<int, 8> seen{};  // rows seen of each break kind (None .. AfterParagraph), and continuation rows
  for (int trial = 0; trial < 150; ++trial) {
    const std::string name = "trial " + std::to_string(trial);
    LineStoreTestHost host;
    host.wordWrap = trial % 3 != 0;
    host.visiblePosCount = 5 + static_cast<int>(random() % 8);
    // A document: lines of letters and spaces (some empty), every kind of break between them,
    // and a break at the end or not.
    std::u16string real;   // as a file holds it
    std::u16string text;   // as the text getter writes it: every CR, LF and CR LF as CR LF
    const int lines = 1 + static_cast<int>(random() % 14);
    for (int l = 0; l < lines; ++l) {
      const int length = random() % 4 == 0 ? 0 : static_cast<int>(random() % 20);
      for (int i = 0; i < length; ++i) {
        const char16_t c = random() % 5 == 0 ? u' ' : static_cast<char16_t>(u'a' + random() % 26);
        real += c;
        text += c;
      }
      if (l + 1 < lines || random() % 2 == 0) {
        std::u16string_view b = breaks[random() % 5];
        if (b == u"\n" && !real.empty() && real.back() == u'\r') b = u"\r\n";  // not one CR LF of two breaks
        real += b;
        text += b.front() == u'\r' || b.front() == u'\n' ? std::u16string_view(u"\r\n") : b;
      }
    }
    if (real.empty()) {  // loading makes no row of nothing, the text setter one empty row
      real = u"z";
      text = u"z";
    }
    TQXMemoStrings store(&host, TinyStorage());
    store.SetTextStr(real);
    ASSERT_EQ(store.GetTextWithLinefeeds(), real) << name;
    // Some rows without attribute object, some with, and some continuation rows of our own.
    for (int r = 0; r < store.Count(); ++r) {
      if (random() % 3 == 0) static_cast<void>(store.ExtractObject(r));
      if (random() % 4 == 0) store.GetMutableLineAttribute(r)->Bookmark = 2;
    }
    ExpectOffsetsAgreeWithText(store, text, name + " as loaded");
    for (int r = 1; r < store.Count(); ++r) {
      ++seen[store.IsLineWrapped(r) ? 7 : static_cast<std::size_t>(store.GetLineBreakBefore(r))];
    }

    // The text setter makes the same rows with the same breaks of it, on fresh rows and reused.
    const std::vector<std::u16string> rows = wexo::testing::RowsOf(store);
    const std::vector<bool> wrapped = wexo::testing::WrappedOf(store);
    TQXMemoStrings fresh(&host, TinyStorage());
    fresh.SetText(store.GetText());
    EXPECT_EQ(wexo::testing::RowsOf(fresh), rows) << name;
    EXPECT_EQ(wexo::testing::WrappedOf(fresh), wrapped) << name;
    EXPECT_EQ(TextBreaksOf(fresh, false), TextBreaksOf(store, true)) << name;
    fresh.SetText(real);  // reused rows; the breaks as the file has them
    EXPECT_EQ(wexo::testing::RowsOf(fresh), rows) << name;
    EXPECT_EQ(TextBreaksOf(fresh, false), TextBreaksOf(store, false)) << name;
    EXPECT_EQ(fresh.GetTextWithLinefeeds(), real) << name;
    store.SetText(store.GetText());
    EXPECT_EQ(wexo::testing::RowsOf(store), rows) << name;
    EXPECT_EQ(TextBreaksOf(store, false), TextBreaksOf(fresh, true)) << name;
    ExpectOffsetsAgreeWithText(store, text, name + " set again");

    // Changes of the rows and of their breaks keep the offsets in step with the text.
    for (int step = 0; step < 12; ++step) {
      const int count = store.Count();
      const int r = static_cast<int>(random() % static_cast<unsigned>(count));
      switch (random() % 6) {
        case 0: store.SetLineBreakBefore(r, static_cast<TLineBreak>(random() % 7)); break;
        case 1: store.GetMutableLineAttribute(r)->SetLinefeedPS(random() % 2 == 0); break;
        case 2: store.SetLineWrapped(r, r > 0 && random() % 2 == 0); break;
        case 3: store.InsertSilent(r, u"new"); break;
        case 4:
          if (count > 1) store.DoDelete(r);
          break;
        default: store.InsertAt(r, u"xy", 1); break;
      }
      ExpectOffsetsAgreeWithText(store, store.GetText(), name + " step " + std::to_string(step));
    }
  }
  // The documents held every kind of break and continuation rows.
  for (std::size_t kind = 1; kind < seen.size(); ++kind) EXPECT_GT(seen[kind], 10) << kind;
}
