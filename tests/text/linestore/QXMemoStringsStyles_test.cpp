// Lexer states: the start-of-document state and its record helpers, the store's per-row states
// (shared table, valid bits, rows moving, the table filling up), and the line-style cache over a
// tiny C-like scanner: walk back, blank-row restart, invalidation, position queries.
#include "text/linestore/QXLineStyles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "LineStoreTestHost.h"
#include "text/linestore/QXMemoStrings.h"

using namespace wexo;
using wexo::testing::LineStoreTestHost;
using wexo::testing::TinyStorage;

namespace {

/** A C-like scanner: slash-star to star-slash block comment (kind A), "//" line comment, strings '"' (kind 1)
 *  and '`' (kind 2), character literals '\'' (kind 0), "{" "}" depth; with html, the document is
 *  HTML and "<script>" ... "</script>" is JavaScript. Strings and line comments end with the row. */
class TinyLexer : public TLineStyleHost {
public:
  explicit TinyLexer(TQXMemoStrings& lines) : FLines(lines) {}

  bool syntax = true;
  bool closing = false;
  bool suspended = false;
  bool html = false;
  TQXCustomMemoStyles* mainStyles = nullptr;
  TQXCustomMemoStyles* jsStyles = nullptr;

  [[nodiscard]] bool Closing() const override { return closing; }
  [[nodiscard]] bool HasSyntax() const override { return syntax; }
  bool GetUpLineStyle(int LineNo, int Start, int Stop, TStyle& Style, bool) override {
    static_cast<void>(Start);
    if (suspended) return false;
    const std::u16string_view row = FLines.GetLineView(LineNo);
    Advance(Stop < 0 ? row : row.substr(0, std::min<std::size_t>(static_cast<std::size_t>(Stop), row.size())), Style,
            Stop < 0, html);
    return true;
  }
  [[nodiscard]] bool IsInStyleAttribute(int LineNo, int Stop) const override {
    const std::u16string_view row = FLines.GetLineView(LineNo);
    const std::u16string_view before = row.substr(0, static_cast<std::size_t>(std::max(Stop, 0)));
    const std::size_t at = before.rfind(u"style=\"");
    return at != std::u16string_view::npos && before.find(u'"', at + 7) == std::u16string_view::npos;
  }
  [[nodiscard]] TQXCustomMemoStyles* SyntaxStylesForScriptType(TScriptType Type) const override {
    return Type == TScriptType::scJS ? jsStyles : nullptr;
  }
  [[nodiscard]] TQXCustomMemoStyles* SyntaxStyles() const override { return mainStyles; }

  /** The same rules on a bare text, for building expected states from scratch. */
  static void Advance(std::u16string_view text, TStyle& s, bool wholeRow, bool html) {
    TStyleProperties& p = s.Properties;
    p.SetInLineComment(false);
    if (html && p.ScriptType == TScriptType::scNone) p.ScriptType = TScriptType::scHtml;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const std::u16string_view rest = text.substr(i);
      const char16_t c = text[i];
      if (p.InComment()) {
        if (rest.starts_with(u"*/")) {
          p.SetInComment(false);
          p.CommentStyle = 0;
          ++i;
        }
      } else if (p.InLineComment()) {
      } else if (p.BracketId >= 0) {
        static constexpr char16_t quotes[] = {u'\'', u'"', u'`'};
        if (c == quotes[p.BracketId]) p.BracketId = -1;
      } else if (rest.starts_with(u"/*")) {
        p.SetInComment(true);
        p.CommentStyle = 1;
        ++i;
      } else if (rest.starts_with(u"//")) {
        p.SetInLineComment(true);
      } else if (c == u'\'' || c == u'"' || c == u'`') {
        p.BracketId = static_cast<std::int8_t>(c == u'\'' ? 0 : c == u'"' ? 1 : 2);
      } else if (c == u'{') {
        ++p.Brace2Level;
      } else if (c == u'}') {
        --p.Brace2Level;
      } else if (html && rest.starts_with(u"<script>")) {
        p.ScriptType = TScriptType::scJS;
      } else if (html && rest.starts_with(u"</script>")) {
        p.ScriptType = TScriptType::scHtml;
      }
    }
    if (wholeRow) {
      p.BracketId = -1;
      p.SetInLineComment(false);
    }
  }

private:
  TQXMemoStrings& FLines;
};

class LineStyles : public wexo::testing::StoreFixture {
protected:
  TinyLexer lexer{store};
  TLineStyleCache cache{store, lexer};

  void FillRows(int n, std::u16string_view text) {
    for (int i = 0; i < n; ++i) store.DoAdd(text);
  }
  /** The state at the end of row r scanned from the start of the document. */
  TStyle FromScratch(int r) const {
    TStyle s = StartOfDocumentStyle();
    for (int i = 0; i <= r && i < store.Count(); ++i) TinyLexer::Advance(store.GetLineView(i), s, true, lexer.html);
    return s;
  }
  static TStyle Stripped(TStyle s) {
    s.SetCachedValid(false);
    return s;
  }
  int ValidRows() const {
    int n = 0;
    for (int i = 0; i < store.Count(); ++i) n += store.IsLineStyleValid(i) ? 1 : 0;
    return n;
  }
};

TStyle WithBraces(int depth, bool valid) {
  TStyle s = StartOfDocumentStyle();
  s.Properties.Brace2Level = static_cast<std::int8_t>(depth);
  s.SetCachedValid(valid);
  return s;
}

}  // namespace

// ---- The record ----------------------------------------------------------------------------------

TEST(LexerState, StartOfDocumentStateAndWhatClearStyleKeeps) {
  const TStyle& start = StartOfDocumentStyle();
  EXPECT_FALSE(start.CachedValid());
  EXPECT_EQ(start.Properties.Flags(), 0u);
  EXPECT_EQ(start.Properties.CommentStyle, 0);
  EXPECT_EQ(start.Properties.BracketId, -1);
  EXPECT_EQ(start.NodeSection, -1);
  EXPECT_EQ(start.Block.Id, -1);
  EXPECT_TRUE(start.Block.Cache.empty());
  EXPECT_FALSE(start.Block.Force);
  EXPECT_FALSE(start.Block.IsLine);
  EXPECT_EQ(start.Properties.ScriptType, TScriptType::scNone);
  EXPECT_EQ(start.Properties.ScriptTypeOld, TScriptType::scNone);
  EXPECT_EQ(start.Properties.ScriptStringId, -1);
  EXPECT_EQ(start.Properties.Index, -1);
  EXPECT_EQ(start.Properties.Brace1Level, 0);
  EXPECT_EQ(start.Properties.Brace2Level, 0);
  EXPECT_EQ(start.Properties.Brace3Level, 0);
  EXPECT_TRUE(start.NodeStyles.empty());
  EXPECT_TRUE(start.RegionStyles.empty());

  TStyle s;
  s.SetCachedValid(true);
  s.SetValue(sfReserved, true);
  s.SetScriptClosed(true);
  s.Properties.SetFlags(0x1FFFF);
  s.Properties.HyperscriptEnd = u'\'';
  s.Properties.CachedBracketId = 2;
  s.Properties.TagNr = 5;
  s.Properties.NestedCommentIndex = 3;
  s.Properties.Brace3Level = 4;
  s.Block.HereDocString = u"EOT";
  s.Block.HighlightKeywords = true;
  s.Block.HighlightChars = true;
  s.Block.Force = true;
  s.RegionStyles.resize(1);
  ClearStyle(s, false);
  EXPECT_FALSE(s.CachedValid());
  EXPECT_TRUE(s.GetValue(sfReserved));
  EXPECT_TRUE(s.ScriptClosed());
  EXPECT_EQ(s.Properties.Flags(), 0u);
  EXPECT_EQ(s.Properties.HyperscriptEnd, u'\'');
  EXPECT_EQ(s.Properties.CachedBracketId, 2);
  EXPECT_EQ(s.Properties.TagNr, 5);
  EXPECT_EQ(s.Properties.NestedCommentIndex, 3);
  EXPECT_EQ(s.Properties.Brace3Level, 0);
  EXPECT_EQ(s.Block.HereDocString, u"EOT");
  EXPECT_TRUE(s.Block.HighlightKeywords);
  EXPECT_TRUE(s.Block.HighlightChars);
  EXPECT_FALSE(s.Block.Force);
  EXPECT_EQ(s.RegionStyles.size(), 1u);  // only with bFolding
  ClearStyle(s, true);
  EXPECT_TRUE(s.RegionStyles.empty());
}

TEST(LexerState, NamedFlagsAreTheirBits) {
  struct Case {
    void (TStyleProperties::*set)(bool);
    int bit;
  };
  const Case cases[] = {{&TStyleProperties::SetStringClosed, 0},   {&TStyleProperties::SetStringOpened, 1},
                        {&TStyleProperties::SetInComment, 2},      {&TStyleProperties::SetSymbol, 3},
                        {&TStyleProperties::SetHexNumber, 4},      {&TStyleProperties::SetInTag, 5},
                        {&TStyleProperties::SetKeyword, 6},        {&TStyleProperties::SetInLineComment, 7},
                        {&TStyleProperties::SetStringToEol, 8},    {&TStyleProperties::SetNumber, 9},
                        {&TStyleProperties::SetInScript, 10},      {&TStyleProperties::SetTagName, 11},
                        {&TStyleProperties::SetUrl, 12},           {&TStyleProperties::SetVerbatimString, 13},
                        {&TStyleProperties::SetSavedInTag, 14},    {&TStyleProperties::SetDocComment, 15},
                        {&TStyleProperties::SetHyperscriptString, 16}};
  for (const Case& c : cases) {
    TStyleProperties p;
    (p.*c.set)(true);
    EXPECT_EQ(p.Flags(), 1u << c.bit) << c.bit;
  }
  TStyle s;
  s.SetScriptClosed(true);
  EXPECT_EQ(s.Flags(), 4u);
  s.SetCachedValid(true);
  EXPECT_EQ(s.Flags(), 5u);
}

TEST(LexerState, CopyStyleCopiesEverything) {
  TStyle s = WithBraces(3, true);
  s.Block.HereDocString = u"END";
  s.Block.Cache = {2, 1};
  s.NodeStyles.resize(2);
  s.NodeStyles[1].sTag = u"div";
  EXPECT_EQ(CopyStyle(s, false), s);
  EXPECT_EQ(CopyStyle(s, true), s);
}

TEST(LexerState, TodoStrings) {
  const std::pair<int, std::u16string> cases[] = {{1, u"NOTE"}, {0, u"TODO"}, {7, u"TODO"}, {-1, u"TODO"}};
  for (const auto& [index, word] : cases) EXPECT_EQ(GetTodoString(index), word) << index;
}

// ---- The store's states ----------------------------------------------------------------------------

TEST_F(LineStyles, StoredStatesShareOneTableAndCreateNoAttributeObjects) {
  FillRows(100, u"x");
  const TAttribute* shared = &store.GetLineAttribute(0);
  for (int i = 0; i < 100; ++i) store.SetLineStyle(i, WithBraces(i % 5, true));
  for (int i = 0; i < 100; ++i) {
    bool valid = false;
    EXPECT_EQ(store.GetLineStyle(i, valid), WithBraces(i % 5, true)) << i;
    EXPECT_TRUE(valid);
    EXPECT_EQ(&store.GetLineAttribute(i), shared) << i;  // still the shared default
  }
  EXPECT_EQ(store.StoredStyleCount(), 5);  // depth 0 is the new-row state itself
}

TEST_F(LineStyles, StatesTravelWithTheirRows) {
  FillRows(12, u"x");
  for (int i = 0; i < 12; ++i) store.SetLineStyle(i, WithBraces(i, i % 2 == 0));
  store.InsertSilent(3, u"new");
  store.DoDelete(8);  // was row 7
  store.SwapLines(0, 11, false);
  std::vector<int> expected = {11, 1, 2, -1, 3, 4, 5, 6, 8, 9, 10, 0};
  for (int i = 0; i < store.Count(); ++i) {
    bool valid = false;
    const TStyle s = store.GetLineStyle(i, valid);
    if (expected[static_cast<std::size_t>(i)] < 0) {
      EXPECT_EQ(s, StartOfDocumentStyle());
      EXPECT_FALSE(valid);
      continue;
    }
    EXPECT_EQ(s.Properties.Brace2Level, expected[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(valid, expected[static_cast<std::size_t>(i)] % 2 == 0) << i;
  }
}

TEST_F(LineStyles, ClearingKeepsTheContentAndDropsOnlyTheValidBit) {
  FillRows(10, u"x");
  for (int i = 0; i < 10; ++i) store.SetLineStyle(i, WithBraces(i, true));
  store.ClearLineStylesFrom(6);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(store.IsLineStyleValid(i), i < 6) << i;
    EXPECT_EQ(store.GetStoredLineStyle(i).Properties.Brace2Level, i) << i;
  }
  store.ClearLineStylesFrom(-4);
  EXPECT_EQ(ValidRows(), 0);
  for (int i = 0; i < 10; ++i) store.SetLineStyle(i, WithBraces(i, true));
  store.ClearLineStylesFrom(10);  // past the end: nothing
  EXPECT_EQ(ValidRows(), 10);
  store.ClearLineStyles();
  EXPECT_EQ(ValidRows(), 0);
}

TEST_F(LineStyles, RowsThatAreNotEnabledGiveTheStateOfTheRowAbove) {
  FillRows(5, u"x");
  for (int i = 0; i < 5; ++i) store.SetLineStyle(i, WithBraces(i, i != 1));
  store.GetMutableLineAttribute(3)->Enabled = false;
  store.GetMutableLineAttribute(2)->Enabled = false;
  bool valid = true;
  EXPECT_EQ(store.GetLineStyle(3, valid).Properties.Brace2Level, 1);
  EXPECT_FALSE(valid);
  store.GetMutableLineAttribute(0)->Enabled = false;
  store.GetMutableLineAttribute(1)->Enabled = false;
  EXPECT_EQ(store.GetLineStyle(1, valid).Properties.Brace2Level, 0);  // row 0 at the latest
  EXPECT_TRUE(valid);
  EXPECT_EQ(store.GetLineStyle(7, valid), StartOfDocumentStyle());
  EXPECT_FALSE(valid);
}

TEST(LineStyleTable, UnusedStatesAreReclaimedAndAFullTableOnlyStopsStoring) {
  TLineStoreTuning tuning = TinyStorage();
  tuning.MaxStoredStyles = 16;
  TQXMemoStrings store(nullptr, tuning);
  for (int i = 0; i < 40; ++i) store.DoAdd(u"x");
  // Many different states over time, few at once: the table never runs out.
  for (int round = 0; round < 20; ++round) {
    for (int i = 0; i < 40; ++i) store.SetLineStyle(i, WithBraces(round * 3 + i % 3, true));
  }
  for (int i = 0; i < 40; ++i) {
    bool valid = false;
    EXPECT_EQ(store.GetLineStyle(i, valid).Properties.Brace2Level, 57 + i % 3) << i;
    EXPECT_TRUE(valid);
  }
  EXPECT_LE(store.StoredStyleCount(), 16);
  // More different states at once than the table holds: the rows past it stay not valid.
  for (int i = 0; i < 40; ++i) store.SetLineStyle(i, WithBraces(i, true));
  int stored = 0;
  for (int i = 0; i < 40; ++i) {
    bool valid = false;
    const TStyle s = store.GetLineStyle(i, valid);
    if (valid) {
      EXPECT_EQ(s.Properties.Brace2Level, i);
      ++stored;
    }
  }
  EXPECT_GE(stored, 12);
  EXPECT_LT(stored, 40);
  // Once the rows use few states again, new ones are stored again.
  for (int i = 0; i < 40; ++i) store.SetLineStyle(i, WithBraces(i % 2, true));
  store.SetLineStyle(5, WithBraces(100, true));
  bool valid = false;
  EXPECT_EQ(store.GetLineStyle(5, valid).Properties.Brace2Level, 100);
  EXPECT_TRUE(valid);
  EXPECT_EQ(store.GetLineStyle(6, valid).Properties.Brace2Level, 0);
  EXPECT_TRUE(valid);
}

TEST(LineStyleTable, BracketDepthsHashApartAndAFullTableFindsEveryState) {
  // Code whose three bracket depths wander (the standard document's) meets every combination of
  // two of them: 65,536 states that differ in two bytes. Equal hashes would chain them.
  const auto state = [](int a, int b) {
    TStyle s = StartOfDocumentStyle();
    s.Properties.Brace1Level = static_cast<std::int8_t>(a);
    s.Properties.Brace2Level = static_cast<std::int8_t>(b);
    return s;
  };
  std::vector<std::size_t> hashes;
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b) hashes.push_back(HashStyle(state(a, b)));
  std::sort(hashes.begin(), hashes.end());
  EXPECT_EQ(std::unique(hashes.begin(), hashes.end()) - hashes.begin(), 65536);
  // The valid bit is no part of a state's identity.
  TStyle valid = state(3, 4);
  valid.SetCachedValid(true);
  EXPECT_EQ(HashStyle(valid), HashStyle(state(3, 4)));
  EXPECT_TRUE(SameStyleButValid(valid, state(3, 4)));
  EXPECT_FALSE(SameStyleButValid(valid, state(4, 3)));

  linestore::StyleTable table;
  std::vector<int> ids;
  for (int i = 0; i < 65536; ++i) ids.push_back(table.Intern(state(i >> 8, i & 255)));
  EXPECT_TRUE(table.Full());
  // The start state (0, 0) is id 0; the table's other ids go to the first states met.
  EXPECT_EQ(ids[0], 0);
  for (int i = 1; i < 65536; ++i) {
    ASSERT_EQ(ids[static_cast<std::size_t>(i)], i < linestore::kMaxStyleIds ? i : -1) << i;
  }
  for (int i = 0; i < 65536; i += 97) {
    const int again = table.Intern(state(i >> 8, i & 255));
    EXPECT_EQ(again, i < linestore::kMaxStyleIds ? i : -1) << i;
    if (again >= 0) {
      EXPECT_EQ(table.At(static_cast<std::uint16_t>(again)), state(i >> 8, i & 255));
    }
  }
  // Compacting keeps the kept states findable under their new ids.
  std::vector<bool> used(static_cast<std::size_t>(table.Size()), false);
  for (int i = 0; i < table.Size(); i += 3) used[static_cast<std::size_t>(i)] = true;
  const std::vector<std::uint16_t> renumbered = table.Compact(used);
  for (int i = 3; i < linestore::kMaxStyleIds; i += 3 * 101)
    EXPECT_EQ(table.Intern(state(i >> 8, i & 255)), renumbered[static_cast<std::size_t>(i)]) << i;
  const int size = table.Size();
  EXPECT_EQ(table.Intern(state(0, 1)), size);  // dropped, then added anew
}

TEST(LineStyleTable, ValidAsComparesTheStateOfTheRowGetLineStyleReads) {
  TQXMemoStrings store(nullptr, TinyStorage());
  for (int i = 0; i < 4; ++i) store.DoAdd(u"x");
  store.SetLineStyle(1, WithBraces(7, false), true);
  EXPECT_TRUE(store.IsLineStyleValidAs(1, WithBraces(7, false)));
  EXPECT_TRUE(store.IsLineStyleValidAs(1, WithBraces(7, true)));
  EXPECT_FALSE(store.IsLineStyleValidAs(1, WithBraces(8, false)));
  // A disabled row reads the nearest enabled row above it, as GetLineStyle does.
  store.GetMutableLineAttribute(2)->Enabled = false;
  EXPECT_TRUE(store.IsLineStyleValidAs(2, WithBraces(7, false)));
  store.SetLineStyle(3, WithBraces(7, true), false);
  EXPECT_FALSE(store.IsLineStyleValidAs(3, WithBraces(7, false)));
  EXPECT_FALSE(store.IsLineStyleValidAs(9, WithBraces(7, false)));
}

// ---- The cache: walking back and rescanning ---------------------------------------------------------

TEST_F(LineStyles, NoRowsOrNoSyntaxGiveTheStartState) {
  EXPECT_EQ(cache.GetUpStyle(5, true), StartOfDocumentStyle());
  FillRows(3, u"/* x");
  lexer.syntax = false;
  EXPECT_EQ(cache.GetUpStyle(2, true), StartOfDocumentStyle());
  EXPECT_EQ(cache.RowsScanned(), 0);
  lexer.syntax = true;
  EXPECT_EQ(cache.GetUpStyle(-1, true), StartOfDocumentStyle());
  EXPECT_EQ(cache.RowsScanned(), 0);
  bool valid = true;
  EXPECT_EQ(cache.GetLineStyle(-1, valid), StartOfDocumentStyle());
  EXPECT_FALSE(valid);
}

TEST_F(LineStyles, AValidRowIsReturnedWithoutScanning) {
  FillRows(10, u"{");
  store.SetLineStyle(6, WithBraces(42, true));
  EXPECT_EQ(Stripped(cache.GetUpStyle(6, false)), WithBraces(42, false));
  EXPECT_EQ(cache.RowsScanned(), 0);
  // Below it, the rescan starts right after it.
  EXPECT_EQ(cache.GetUpStyle(9, false).Properties.Brace2Level, 45);
  EXPECT_EQ(cache.RowsScanned(), 3);
}

TEST_F(LineStyles, AfterClearingFromRowZeroAllRowsAreRescannedOnceAndStored) {
  FillRows(50, u"{ x");
  EXPECT_EQ(cache.GetUpStyle(49, true).Properties.Brace2Level, 50);
  cache.ClearLineStylesFrom(0);
  EXPECT_EQ(ValidRows(), 0);
  cache.ResetRowsScanned();
  EXPECT_EQ(Stripped(cache.GetUpStyle(49, true)), FromScratch(49));
  EXPECT_EQ(cache.RowsScanned(), 50);
  EXPECT_EQ(ValidRows(), 50);
  for (int r = 0; r < 50; ++r) EXPECT_EQ(Stripped(store.GetStoredLineStyle(r)), FromScratch(r)) << r;
  cache.ResetRowsScanned();
  EXPECT_EQ(Stripped(cache.GetUpStyle(49, true)), FromScratch(49));
  EXPECT_EQ(cache.RowsScanned(), 0);
}

TEST_F(LineStyles, ABlankRowRestartsTheScanOnlyAfterMoreThanAHundredRowsTooLongToRescan) {
  struct Case {
    int blankRow;
    int rowLength;
    int scanned;
    int firstValid;
    int braces;  // at row 260
  };
  // Row 149 holds a stale state of depth 7, row 151 one of depth 3: a restart at the blank row
  // 150 starts from the state at its own start, row 149's. What it scans from there is a guess:
  // kept for the next walk, but no row becomes valid by it. Rows short enough to rescan from the
  // start of the document within the budget are rescanned exactly instead.
  const Case cases[] = {{150, 1000, 111, 1000, 7}, {200, 1000, 261, 0, 0}, {150, 1, 261, 0, 0}};
  for (const Case& c : cases) {
    store.Clear();
    const std::u16string row(static_cast<std::size_t>(c.rowLength), u'x');
    for (int i = 0; i < 300; ++i) store.DoAdd(i == c.blankRow ? u"  " : row);
    store.SetLineStyle(149, WithBraces(7, false));
    store.SetLineStyle(151, WithBraces(3, false));
    cache.ResetRowsScanned();
    const TStyle at260 = cache.GetUpStyle(260, true);
    EXPECT_EQ(cache.RowsScanned(), c.scanned) << c.blankRow << " " << c.rowLength;
    EXPECT_EQ(at260.Properties.Brace2Level, c.braces) << c.blankRow << " " << c.rowLength;
    for (int r = 0; r < 300; ++r) EXPECT_EQ(store.IsLineStyleValid(r), r >= c.firstValid && r <= 260) << r;
  }
}

// A long line cut into rows has no blank row: past a bound the walk restarts at any row, so that
// its cost does not grow with the document.
TEST_F(LineStyles, WithoutBlankRowsTheWalkRestartsAtAnyRowPastItsBound) {
  const std::u16string row(1000, u'x');
  for (int i = 0; i < 2000; ++i) store.DoAdd(row);
  store.SetLineStyle(1500, WithBraces(5, false));  // a stale state, kept from before a change
  cache.ResetRowsScanned();
  const TStyle at = cache.GetUpStyle(1700, false);
  const std::int64_t bound = TLineStyleCache::kGuessAnywhereBudget / 1000 + 4;
  EXPECT_LE(cache.RowsScanned(), bound);
  EXPECT_GE(cache.RowsScanned(), TLineStyleCache::kExactRestartBudget / 1000);
  EXPECT_EQ(at.Properties.Brace2Level, 0);
  for (int r = 0; r < 2000; ++r) EXPECT_FALSE(store.IsLineStyleValid(r)) << r;
  // Short of the bound the walk still goes back to the start of the document.
  store.Clear();
  for (int i = 0; i < 2000; ++i) store.DoAdd(i % 100 == 0 ? u"{" : u"x");
  cache.ResetRowsScanned();
  EXPECT_EQ(cache.GetUpStyle(1700, false).Properties.Brace2Level, 18);
  EXPECT_EQ(cache.RowsScanned(), 1701);
  EXPECT_TRUE(store.IsLineStyleValid(1700));
}

TEST_F(LineStyles, GuessedRowsServeLaterWalksAndKeysUntilTheyAreCleared) {
  // Rows 150.. are guessed from the stale depth 7 above the blank row 150 (the rows are too long
  // to rescan from the start of the document).
  const std::u16string row(1000, u'x');
  for (int i = 0; i < 300; ++i) store.DoAdd(i == 150 ? u"  " : row);
  store.SetLineStyle(149, WithBraces(7, false));
  static_cast<void>(cache.GetUpStyle(260, false));
  cache.ResetRowsScanned();
  // A later walk into the guesses starts where they end, as the view painted from them did.
  EXPECT_EQ(cache.GetUpStyle(259, false).Properties.Brace2Level, 7);
  EXPECT_EQ(cache.RowsScanned(), 0);
  EXPECT_EQ(cache.GetUpStyle(270, false).Properties.Brace2Level, 7);
  EXPECT_EQ(cache.RowsScanned(), 10);

  // A key into a guessed row that hands on the same state leaves the rows below as they are.
  store.Put(200, u"xy");
  EXPECT_FALSE(cache.EditedRowChangedBelow(200));
  EXPECT_FALSE(store.IsLineStyleValid(200));
  bool valid = true;
  EXPECT_EQ(store.GetLineStyle(230, valid).Properties.Brace2Level, 7);
  EXPECT_FALSE(valid);

  // One that changes it clears the rows below; the guesses above still serve.
  store.Put(200, u"{");
  EXPECT_TRUE(cache.EditedRowChangedBelow(200));
  cache.ResetRowsScanned();
  EXPECT_EQ(cache.GetUpStyle(260, false).Properties.Brace2Level, 8);
  EXPECT_EQ(cache.RowsScanned(), 61);

  // States cleared behind the cache's back are no guesses: a key there cannot tell what the
  // rows below were painted from, so they all go.
  store.ClearLineStylesFrom(0);
  store.Put(240, u"xz");
  EXPECT_TRUE(cache.EditedRowChangedBelow(240));
}

TEST_F(LineStyles, APaintGoingDownScansEachRowOnceAndStoresValidOnlyFromAValidRowAbove) {
  FillRows(40, u"{");
  TStyle s = cache.GetUpStyle(9, false);
  cache.ResetRowsScanned();
  for (int r = 10; r < 20; ++r) s = cache.StateAfterRow(r, s, false);
  EXPECT_EQ(cache.RowsScanned(), 10);
  EXPECT_EQ(s.Properties.Brace2Level, 20);
  for (int r = 10; r < 20; ++r) EXPECT_TRUE(store.IsLineStyleValid(r)) << r;
  // A start state that is not the stored valid one above is only a guess.
  TStyle wrong = WithBraces(3, false);
  wrong = cache.StateAfterRow(20, wrong, false);
  EXPECT_EQ(wrong.Properties.Brace2Level, 4);
  EXPECT_FALSE(store.IsLineStyleValid(20));
  // A valid row is not scanned again.
  cache.ResetRowsScanned();
  EXPECT_EQ(cache.StateAfterRow(15, WithBraces(0, false), false).Properties.Brace2Level, 16);
  EXPECT_EQ(cache.RowsScanned(), 0);
}

TEST_F(LineStyles, RowsPastTheEndGiveTheStateAtTheEndOfTheLastRow) {
  FillRows(4, u"{");
  EXPECT_EQ(cache.GetUpStyle(2'000'000'000, false).Properties.Brace2Level, 4);
  EXPECT_EQ(cache.RowsScanned(), 4);
  EXPECT_EQ(cache.GetUpStyle(9, false).Properties.Brace2Level, 4);
  EXPECT_EQ(cache.RowsScanned(), 4);
}

TEST_F(LineStyles, RowZeroBlankIsARestartFromTheStartOfTheDocument) {
  store.DoAdd(u"");
  FillRows(20, u"{");
  store.SetLineStyle(0, WithBraces(9, false));  // stale content must not leak into row 0
  EXPECT_EQ(cache.GetUpStyle(20, true).Properties.Brace2Level, 20);
  EXPECT_EQ(cache.RowsScanned(), 21);
}

TEST_F(LineStyles, RowsTheScannerSkipsAreNotStored) {
  FillRows(5, u"{");
  lexer.suspended = true;
  static_cast<void>(cache.GetUpStyle(4, false));
  EXPECT_EQ(ValidRows(), 0);
  lexer.suspended = false;
  EXPECT_EQ(cache.GetUpStyle(4, false).Properties.Brace2Level, 5);
}

TEST_F(LineStyles, WhileClosingNothingIsReadOrStored) {
  FillRows(5, u"{");
  lexer.closing = true;
  cache.SetLineStyle(1, WithBraces(2, false));
  EXPECT_EQ(ValidRows(), 0);
  EXPECT_EQ(cache.GetUpStyle(4, false), StartOfDocumentStyle());
  TStyle at;
  EXPECT_EQ(cache.GetScriptTypeAt(2, 1, at), TScriptType::scNone);
  EXPECT_EQ(cache.RowsScanned(), 0);
  lexer.closing = false;
  cache.SetLineStyle(1, WithBraces(2, false));
  cache.SetLineStyle(5, WithBraces(2, false));  // outside
  EXPECT_EQ(ValidRows(), 1);
  EXPECT_TRUE(store.IsLineStyleValid(1));
}

TEST_F(LineStyles, TheWorkersStoreKeepsTheValidBitItWasGiven) {
  FillRows(3, u"x");
  cache.SetLineStyleFromThread(0, WithBraces(1, false));
  cache.SetLineStyleFromThread(1, WithBraces(2, true));
  EXPECT_FALSE(store.IsLineStyleValid(0));
  EXPECT_TRUE(store.IsLineStyleValid(1));
  EXPECT_EQ(store.GetStoredLineStyle(0).Properties.Brace2Level, 1);
}

TEST_F(LineStyles, UpdateCachedLineStyle) {
  FillRows(3, u"x");
  TStyle incoming = WithBraces(5, false);
  incoming.NodeStyles.resize(1);
  incoming.RegionStyles.resize(2);
  cache.UpdateCachedLineStyle(0, incoming, false);  // not valid, not forced: nothing
  EXPECT_FALSE(store.IsLineStyleValid(0));
  cache.SetLineStyle(0, WithBraces(1, false));
  cache.UpdateCachedLineStyle(0, incoming, false);  // valid: only the lists
  TStyle s = store.GetStoredLineStyle(0);
  EXPECT_EQ(s.Properties.Brace2Level, 1);
  EXPECT_EQ(s.NodeStyles.size(), 1u);
  EXPECT_EQ(s.RegionStyles.size(), 2u);
  EXPECT_TRUE(s.CachedValid());
  cache.UpdateCachedLineStyle(2, incoming, true);  // forced: all of it, as valid
  s = store.GetStoredLineStyle(2);
  EXPECT_EQ(Stripped(s), incoming);
  EXPECT_TRUE(s.CachedValid());
}

TEST_F(LineStyles, AfterAnyEditsTheStatesEqualAScanFromScratch) {
  std::mt19937 random(7);
  const std::u16string_view pieces[] = {u"/*", u"*/", u"{", u"}", u"x", u"\"", u"//", u" "};
  auto randomRow = [&] {
    std::u16string row = u"x";
    const int n = static_cast<int>(random() % 6);
    for (int i = 0; i < n; ++i) row += pieces[random() % std::size(pieces)];
    return row;
  };
  for (int i = 0; i < 80; ++i) store.DoAdd(randomRow());
  for (int step = 0; step < 400; ++step) {
    const int row = static_cast<int>(random() % static_cast<unsigned>(store.Count()));
    switch (random() % 3) {
      case 0: store.SetAt(row, randomRow()); break;
      case 1: store.InsertSilent(row, randomRow()); break;
      default:
        if (store.Count() > 10) store.DoDelete(row);
        break;
    }
    cache.ClearLineStylesFrom(row);
    for (int k = 0; k < 3; ++k) {
      const int r = static_cast<int>(random() % static_cast<unsigned>(store.Count()));
      ASSERT_EQ(Stripped(cache.GetUpStyle(r, true)), FromScratch(r)) << "step " << step << " row " << r;
    }
  }
}

// ---- Position queries ------------------------------------------------------------------------------

TEST_F(LineStyles, CommentOrStringAt) {
  struct Case {
    std::u16string_view row;
    int stop;
    int expected;
  };
  const Case cases[] = {
      {u"a /* b", 6, 1},  {u"a /* b */ c", 11, 0}, {u"a // b", 5, 1},   {u"a \"bc", 4, 2}, {u"a `bc", 4, 2},
      {u"a 'b", 4, 0},    {u"a \"b\" c", 7, 0},     {u"plain", 3, 0},
  };
  for (const Case& c : cases) {
    store.Clear();
    store.DoAdd(c.row);
    EXPECT_EQ(cache.GetCommentOrStringAt(0, c.stop), c.expected) << std::string(c.row.begin(), c.row.end());
  }
  // Later rows start from the stored state of the row above, valid or not, without a rescan.
  store.Clear();
  FillRows(3, u"x");
  store.SetAt(0, u"/* open");
  static_cast<void>(cache.GetUpStyle(0, false));
  cache.ClearLineStylesFrom(0);
  cache.ResetRowsScanned();
  EXPECT_EQ(cache.GetCommentOrStringAt(1, 1), 1);
  EXPECT_EQ(cache.RowsScanned(), 1);
  EXPECT_EQ(cache.GetCommentOrStringAt(2, 1), 0);  // row 1's state was never stored
}

TEST_F(LineStyles, ScriptTypeAndDefinitionInForce) {
  lexer.html = true;
  int main = 0;
  int js = 0;
  lexer.mainStyles = reinterpret_cast<TQXCustomMemoStyles*>(&main);
  lexer.jsStyles = reinterpret_cast<TQXCustomMemoStyles*>(&js);
  store.DoAdd(u"<p style=\"color: red\">text</p>");
  store.DoAdd(u"<script>");
  store.DoAdd(u"var a;");
  store.DoAdd(u"</script><b>");
  struct Case {
    int row;
    int stop;
    TScriptType type;
  };
  const Case cases[] = {{0, 12, TScriptType::scCSS}, {0, 24, TScriptType::scHtml}, {0, 0, TScriptType::scNone},
                        {2, 3, TScriptType::scJS},   {1, 8, TScriptType::scJS},    {3, 12, TScriptType::scHtml}};
  for (const Case& c : cases) {
    TStyle at;
    EXPECT_EQ(cache.GetScriptTypeAt(c.row, c.stop, at), c.type) << c.row << ":" << c.stop;
  }
  TStyle at;
  EXPECT_EQ(cache.GetStyleAt(3, 2, at), lexer.jsStyles);
  EXPECT_EQ(at.Properties.ScriptType, TScriptType::scJS);
  EXPECT_EQ(cache.GetStyleAt(20, 3, at), lexer.mainStyles);  // no definition of its own for HTML
}
