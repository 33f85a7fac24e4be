// The replace-all pass over a text: options against expected texts, templates, ranges, the
// recorded places of every replacement against the lines of the texts before and after, listed
// items, and passes that must leave nothing to apply.
#include <atomic>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/search/engine/HitLocation.h"
#include "app/search/engine/SearchOptions.h"
#include "app/search/replace/ReplaceEngine.h"
#include "ReplaceSpecs.h"

namespace wexo::search {
namespace {

std::u16string replaced(std::u16string_view text, const TReplaceSpec& spec, std::size_t start = 0,
                        std::size_t stop = std::u16string_view::npos, const TReplaceRun& run = {}) {
  const TReplaceResult result = ReplaceAllInText(text, spec, start, stop, run);
  EXPECT_NE(result.Status, TReplaceStatus::Failed) << std::string(result.Error.begin(), result.Error.end());
  return BuildReplacedText(text, result);
}

struct OptionCase {
  const char* name;
  std::u16string text;
  TReplaceSpec spec;
  std::u16string expected;
};

TEST(ReplaceEngineTest, OptionsTable) {
  auto with = [](TReplaceSpec spec, auto&& change) {
    change(spec);
    return spec;
  };
  const std::vector<OptionCase> cases = {
      {"preserve case, case off", u"AaA", with(PlainSpec(u"a", u"b"), [](auto& s) { s.PreserveCase = true; }), u"BbB"},
      {"case on", u"AaA", with(PlainSpec(u"a", u"b"), [](auto& s) { s.Case = true; }), u"AbA"},
      {"preserve case wins over case", u"AaA",
       with(PlainSpec(u"a", u"b"), [](auto& s) { s.Case = true, s.PreserveCase = true; }), u"BbB"},
      {"case off", u"Gamma gamma GAMMA", PlainSpec(u"gamma", u"d"), u"d d d"},
      {"preserve case, longer word", u"Foo foo FOO", with(PlainSpec(u"foo", u"barx"), [](auto& s) { s.PreserveCase = true; }),
       u"Barx barx BARX"},
      {"whole words", u"foo (foo) foo_bar foo-bar food", with(PlainSpec(u"foo", u"X"), [](auto& s) { s.Word = true; }),
       u"X (X) foo_bar foo-bar food"},
      {"skip tags", u"<div></div> div", with(PlainSpec(u"div", u"p"), [](auto& s) { s.SkipTags = true; }),
       u"<div></p> p"},
      {"skip tags finds <div", u"<div> <div", with(PlainSpec(u"<div", u"<p"), [](auto& s) { s.SkipTags = true; }),
       u"<p> <p"},
      {"group reference", u"xa ya", RegexSpec(u"(\\w)a", u"$1b"), u"xb yb"},
      {"named group, $$, $&", u"k=v", RegexSpec(u"(?<key>\\w)=(\\w)", u"${key}:$2 $$ [$&]"), u"k:v $ [k=v]"},
      {"two-digit group only when it exists", u"ab", RegexSpec(u"(a)(b)", u"$10|$2"), u"a0|b"},
      {"regex ignoring case", u"Gamma gamma", RegexSpec(u"\\bgamma\\b", u"delta", false), u"delta delta"},
      {"multi-line match", u"a\r\nb\nc", RegexSpec(u"a\\r\\nb", u"X"), u"X\nc"},
      {"empty matches", u"ab", RegexSpec(u"x*", u"-"), u"-a-b-"},
      {"CR LF find in an LF text", u"a\nb\nc", PlainSpec(u"a\r\nb", u"ab"), u"ab\nc"},
      {"CR LF replacement in an LF text", u"a b\nc", PlainSpec(u" ", u"\r\n"), u"a\nb\nc"},
      {"CR LF replacement in a CR text", u"a b\rc", PlainSpec(u" ", u"\r\n"), u"a\rb\rc"},
      {"surrogate pairs", u"\U0001F600x\U0001F600", PlainSpec(u"\U0001F600", u"y"), u"yxy"},
      {"separator characters in texts", u"a\u0001b\u0004", PlainSpec(u"\u0001b", u"\u0002\u0003"), u"a\u0002\u0003\u0004"},
  };
  for (const OptionCase& c : cases) EXPECT_EQ(replaced(c.text, c.spec), c.expected) << c.name;
}

TEST(ReplaceEngineTest, FromTheCaretLeavesTheTextBeforeItAlone) {
  const std::u16string text = u"ab ab ab";
  EXPECT_EQ(replaced(text, PlainSpec(u"ab", u"X"), 3), u"ab X X");
  EXPECT_EQ(replaced(text, PlainSpec(u"ab", u"X"), 4), u"ab ab X");
  // The expression sees the whole text: look-behind reaches before the start, \A does not match.
  EXPECT_EQ(replaced(u"xab", RegexSpec(u"(?<=x)a", u"A"), 1), u"xAb");
  EXPECT_EQ(replaced(u"aa", RegexSpec(u"\\Aa", u"B"), 1), u"aa");
  // A stop: plain hits end before it, a match begins at or before it.
  EXPECT_EQ(replaced(text, PlainSpec(u"ab", u"X"), 0, 5), u"X X ab");
  EXPECT_EQ(replaced(text, RegexSpec(u"ab", u"X"), 0, 6), u"X X X");
}

TEST(ReplaceEngineTest, TheSkipTestSeesEveryCandidate) {
  TReplaceRun run;
  std::vector<std::size_t> asked;
  run.Accept = [&asked](std::size_t from, std::size_t) {
    asked.push_back(from);
    return from != 3;
  };
  EXPECT_EQ(replaced(u"ab ab ab", PlainSpec(u"ab", u"X"), 0, std::u16string_view::npos, run), u"X ab X");
  EXPECT_EQ(asked, (std::vector<std::size_t>{0, 3, 6}));
}

TEST(ReplaceEngineTest, NothingToApplyAfterAFailureACancelOrNoHit) {
  EXPECT_EQ(ReplaceAllInText(u"abc", PlainSpec(u"", u"x"), 0, std::u16string_view::npos).Status,
            TReplaceStatus::NothingFound);
  EXPECT_EQ(ReplaceAllInText(u"abc", PlainSpec(u"q", u"x"), 0, std::u16string_view::npos).Status,
            TReplaceStatus::NothingFound);

  const TReplaceResult bad = ReplaceAllInText(u"abc", RegexSpec(u"(", u"x"), 0, std::u16string_view::npos);
  EXPECT_EQ(bad.Status, TReplaceStatus::Failed);
  EXPECT_FALSE(bad.Error.empty());
  EXPECT_EQ(bad.Record, nullptr);

  // A catastrophic expression stops at its limit with a message instead of running on.
  const std::u16string hard = std::u16string(40, u'a') + u"!";
  const TReplaceResult limit = ReplaceAllInText(hard, RegexSpec(u"(a+)+$", u"x"), 0, std::u16string_view::npos);
  EXPECT_EQ(limit.Status, TReplaceStatus::Failed);
  EXPECT_EQ(limit.Record, nullptr);

  std::atomic<bool> cancel{true};
  TReplaceRun run;
  run.Cancel = &cancel;
  const TReplaceResult stopped = ReplaceAllInText(u"a a a", PlainSpec(u"a", u"b"), 0, std::u16string_view::npos, run);
  EXPECT_EQ(stopped.Status, TReplaceStatus::Cancelled);
  EXPECT_EQ(stopped.Record, nullptr);
}

TEST(ReplaceEngineTest, TheOptionsRecordSelectsTheComparison) {
  TAdvSearchOptions options;
  options.sFind = u"a";
  options.sReplace = u"b";
  options.bReplacePreserveCase = true;
  options.bCase = true;
  const TReplaceResult result = ReplaceAllInText(u"AaA", options, 0, std::u16string_view::npos);
  EXPECT_EQ(BuildReplacedText(u"AaA", result), u"BbB");
  EXPECT_EQ(result.Count, 3U);
}

TEST(ReplaceEngineTest, ListedItemsShowTheirLineAsItReadsAfterTheReplacement) {
  std::vector<TReplacedItem> items;
  TReplaceRun run;
  run.OnHit = [&items](const TReplacedItem& item) {
    items.push_back(item);
    items.back().Found = {};
    items.back().Replacement = {};
  };
  const std::u16string text = u"one ab ab\r\ntwo ab";
  const TReplaceResult result = ReplaceAllInText(text, PlainSpec(u"ab", u"XYZ"), 0, std::u16string_view::npos, run);
  ASSERT_EQ(items.size(), 3U);
  EXPECT_EQ(items[0].Line, 0);
  EXPECT_EQ(items[0].PosX, 4);
  EXPECT_EQ(items[0].LineText, u"one XYZ ab");
  EXPECT_EQ(items[1].PosX, 8);
  EXPECT_EQ(items[1].LineText, u"one XYZ XYZ");
  EXPECT_EQ(items[2].Line, 1);
  EXPECT_EQ(items[2].LineText, u"two XYZ");
  EXPECT_EQ(items[2].OldPos, 15U);
  EXPECT_EQ(items[2].NewPos, 17U);
  EXPECT_EQ(result.NewLength, text.size() + 3);

  // Items of a pass that takes out line breaks stand on the one line they make; items after a
  // put-in break, on the line after it.
  items.clear();
  static_cast<void>(ReplaceAllInText(u"a\n\nb\nc\n\nd", RegexSpec(u"\\n", u" "), 0, std::u16string_view::npos, run));
  ASSERT_EQ(items.size(), 5U);
  const int columns[] = {1, 2, 4, 6, 7};
  for (std::size_t k = 0; k < items.size(); ++k) {
    EXPECT_EQ(items[k].Line, 0) << k;
    EXPECT_EQ(items[k].PosX, columns[k]) << k;
  }
  items.clear();
  static_cast<void>(ReplaceAllInText(u"x y\nz y", PlainSpec(u"y", u"1\n2"), 0, std::u16string_view::npos, run));
  ASSERT_EQ(items.size(), 2U);
  EXPECT_EQ(items[0].Line, 0);
  EXPECT_EQ(items[1].Line, 2) << "the line of the second item comes after the break the first put in";

  // Thousands of lines joined into one: each item's column and cut text are those of the long
  // line (which is never copied whole for an item).
  items.clear();
  std::u16string rows;
  for (int i = 0; i < 3000; ++i) rows += u"row " + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) + u" xx\n";
  static_cast<void>(ReplaceAllInText(rows, RegexSpec(u"\\n", u" "), 0, std::u16string_view::npos, run));
  ASSERT_EQ(items.size(), 3000U);
  const std::u16string joined = BuildReplacedText(rows, ReplaceAllInText(rows, RegexSpec(u"\\n", u" "), 0, std::u16string_view::npos));
  for (const std::size_t k : {std::size_t{0}, std::size_t{1500}, std::size_t{2999}}) {
    const TReplacedItem& item = items[k];
    EXPECT_EQ(item.Line, 0);
    EXPECT_EQ(item.PosX, static_cast<int>(9 * k + 8));
    int offset = 0;
    EXPECT_EQ(item.LineText, CutHitLine(std::u16string_view(joined).substr(0, 9 * k + 17), 9 * k + 8, offset));
    EXPECT_EQ(item.TextOffset, offset);
  }

  // A long line is cut around the item.
  items.clear();
  const std::u16string longLine = std::u16string(300, u'x') + u"ab" + std::u16string(300, u'y');
  static_cast<void>(ReplaceAllInText(longLine, PlainSpec(u"ab", u"Q"), 0, std::u16string_view::npos, run));
  ASSERT_EQ(items.size(), 1U);
  EXPECT_EQ(items[0].PosX, 300);
  EXPECT_EQ(items[0].LineText.substr(0, 3), u"...");
  EXPECT_EQ(items[0].LineText[static_cast<std::size_t>(items[0].PosX - items[0].TextOffset)], u'Q');
}

// ---- Recorded places against the texts' lines --------------------------------------------------

/** Lines of a document as the line store cuts it. */
std::vector<std::u16string> storeLines(std::u16string_view text) {
  std::vector<std::u16string> lines(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\r' || c == u'\n' || c == 0x2028) {
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      lines.emplace_back();
    } else if (c == 0x2029) {
      // Its own empty line, and the next one unless the text ends here.
      lines.emplace_back();
      if (i + 1 < text.size()) lines.emplace_back();
    } else {
      lines.back().push_back(c);
    }
  }
  return lines;
}

/** A random text with the break kinds that cut a text the same before and after any change (a
 *  U+2029, whose empty line a replacement may fill, is left to the editor tests, which compare
 *  bytes), surrogate pairs and the separator characters. */
std::u16string randomText(std::mt19937& rng, std::size_t length) {
  static const std::u16string pieces[] = {u"a",        u"b",          u"ab",      u"A",      u" ", u"\r\n", u"\r", u"\n",
                                          u"\u2028",   u"\U0001F600", u"\u0001",  u"\u0004", u"|", u"x"};
  std::u16string text;
  while (text.size() < length) text += pieces[rng() % std::size(pieces)];
  return text;
}

TEST(ReplaceEngineTest, EveryReplacementRecordsItsPlaceBeforeAndAfterThePass) {
  std::mt19937 rng(20261216);
  const std::vector<TReplaceSpec> specs = {
      PlainSpec(u"a", u"xy"), PlainSpec(u"ab", u""), PlainSpec(u"b", u"\r\n"), PlainSpec(u"\r\n", u"-"), RegexSpec(u"\\n", u"N"),
      RegexSpec(u"\\r", u""), RegexSpec(u"b\\s+a", u"<$0>"), RegexSpec(u"$", u";"), RegexSpec(u"x|\\x{2028}", u"\u2028"),
      RegexSpec(u"[\\r\\n]+", u"\r")};
  for (int round = 0; round < 200; ++round) {
    const std::u16string text = randomText(rng, 1 + rng() % 60);
    for (const TReplaceSpec& spec : specs) {
      const TReplaceResult result = ReplaceAllInText(text, spec, 0, std::u16string_view::npos);
      ASSERT_NE(result.Status, TReplaceStatus::Failed);
      if (result.Status == TReplaceStatus::NothingFound) continue;
      const std::u16string after = BuildReplacedText(text, result);
      ASSERT_EQ(after.size(), result.NewLength);
      const std::vector<std::u16string> oldLines = storeLines(text);
      const std::vector<std::u16string> newLines = storeLines(after);
      const TReplaceAllUndo& record = *result.Record;
      for (std::size_t k = 0; k < record.PieceCount(); ++k) {
        const TReplaceAllPiece& piece = record.Piece(k);
        const std::vector<std::u16string> oldPiece = storeLines(record.OldText(piece));
        const std::vector<std::u16string> newPiece = storeLines(record.NewText(piece));
        ASSERT_LT(static_cast<std::size_t>(piece.OldLine), oldLines.size());
        ASSERT_LT(static_cast<std::size_t>(piece.NewLine), newLines.size());
        EXPECT_EQ(oldLines[static_cast<std::size_t>(piece.OldLine)].substr(static_cast<std::size_t>(piece.OldColumn),
                                                                           oldPiece.front().size()),
                  oldPiece.front());
        EXPECT_EQ(newLines[static_cast<std::size_t>(piece.NewLine)].substr(static_cast<std::size_t>(piece.NewColumn),
                                                                           newPiece.front().size()),
                  newPiece.front());
      }
      EXPECT_EQ(static_cast<std::int64_t>(newLines.size()) - static_cast<std::int64_t>(oldLines.size()),
                record.LineDelta());
    }
  }
}

TEST(ReplaceEngineTest, AMatchNeverSplitsACrLfPair) {
  // The LF of a CR LF replaced alone: the same bytes, recorded as the whole pair.
  const TReplaceResult result = ReplaceAllInText(u"a\r\nb", RegexSpec(u"\\n", u"X"), 0, std::u16string_view::npos);
  ASSERT_EQ(result.Status, TReplaceStatus::Replaced);
  EXPECT_EQ(BuildReplacedText(u"a\r\nb", result), u"a\rXb");
  ASSERT_EQ(result.Record->PieceCount(), 1U);
  EXPECT_EQ(result.Record->OldText(result.Record->Piece(0)), u"\r\n");
  EXPECT_EQ(result.Count, 1U);
  // Both halves matched one after the other still give the plain replace's bytes.
  const TReplaceResult halves = ReplaceAllInText(u"a\r\nb", RegexSpec(u"\\r|\\n", u"-"), 0, std::u16string_view::npos);
  EXPECT_EQ(BuildReplacedText(u"a\r\nb", halves), u"a--b");
  EXPECT_EQ(halves.Count, 2U);
}

// ---- Column replace ----------------------------------------------------------------------------

TEST(ReplaceEngineTest, ColumnsReplaceOnlyInsideTheRectangleAndHonourCase) {
  const std::vector<std::u16string> rows = {u"ab ab ab", u"xxab abx", u"AB ab"};
  TReplaceSpec spec = PlainSpec(u"ab", u"Q");
  spec.Case = true;
  const TReplaceResult result = ReplaceInColumns(rows, 5, 2, 6, spec);
  ASSERT_EQ(result.Status, TReplaceStatus::Replaced);
  const TReplaceAllUndo& record = *result.Record;
  ASSERT_EQ(record.PieceCount(), 4U);
  // Row 5: the hit at column 3 only (columns 2 to 6, both included, hold " ab a").
  EXPECT_EQ(record.Piece(0).OldLine, 5);
  EXPECT_EQ(record.Piece(0).OldColumn, 3);
  // Row 6: two hits, each with its column in the row as it was, and after the first one.
  EXPECT_EQ(record.Piece(1).OldColumn, 2);
  EXPECT_EQ(record.Piece(2).OldColumn, 5);
  EXPECT_EQ(record.Piece(2).NewColumn, 4);
  // Row 7: "AB" at column 0 is outside, case keeps "ab" only.
  EXPECT_EQ(record.Piece(3).OldLine, 7);
  EXPECT_EQ(record.Piece(3).OldColumn, 3);

  spec.Find = u"zz";
  EXPECT_EQ(ReplaceInColumns(rows, 0, 0, 7, spec).Status, TReplaceStatus::NothingFound);
}

}  // namespace
}  // namespace wexo::search
