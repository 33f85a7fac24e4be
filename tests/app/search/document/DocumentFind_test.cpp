// Find next by regular expression over a document text: forward and backward searches (matches over many lines, look-behind far back, empty matches, a backward
// window widened step by step, the result checked against a walk over the whole text), whether a
// selection is still a match, and searches in windows of one row checked against a search over
// the whole text. The replacement templates are ReplaceTemplate_test's.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/search/document/DocumentFind.h"
#include "common/BoundedRegex.h"

namespace wexo::search {
namespace {

std::string docFindNarrow(std::u16string_view text) {
  std::string out;
  for (const char16_t c : text) {
    if (c >= 32 && c < 127) out.push_back(static_cast<char>(c));
    else out += "<" + std::to_string(static_cast<unsigned>(c)) + ">";
  }
  return out;
}

struct DocFindCase {
  const char* name;
  std::u16string text;
  std::u16string expression;
  bool matchCase;
  bool up;
  std::size_t from;  // forward: the caret; backward: the limit
  bool found;
  std::size_t hitFrom;
  std::size_t hitLength;
};

TEST(DocumentFindTest, ForwardAndBackwardOverTheWholeText) {
  std::u16string longDoc;
  for (int i = 0; i < 200; ++i) longDoc += u"row " + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) + u"\r\n";
  const std::size_t farRow = longDoc.size();
  longDoc += u"BEGIN\r\n";
  for (int i = 0; i < 120; ++i) longDoc += u"middle\r\n";
  longDoc += u"END";
  const std::vector<DocFindCase> cases = {
      {"forward from the caret", u"ab ab ab", u"ab", true, false, 1, true, 3, 2},
      {"forward at the caret", u"ab ab", u"ab", true, false, 3, true, 3, 2},
      {"forward none after", u"ab ab", u"ab", true, false, 4, false, 0, 0},
      {"case off", u"xx AB", u"ab", false, false, 0, true, 3, 2},
      {"case on", u"xx AB", u"ab", true, false, 0, false, 0, 0},
      {"a line break in the expression", u"a\r\nb\r\n\r\nc", u"\r\n\r\n", true, false, 0, true, 4, 4},
      {"a match over more than a block of rows", longDoc, u"BEGIN[\\s\\S]*END", true, false, 0, true, farRow,
       longDoc.size() - farRow},
      {"look-behind far back", longDoc, u"(?<=BEGIN\\r\\nmiddle\\r\\n)middle", true, false, 0, true, farRow + 15, 6},
      {"\\A only at the start", u"ab ab", u"\\Aab", true, false, 1, false, 0, 0},
      {"on the last row after the caret", u"one\r\nx y x", u"x", true, false, 7, true, 9, 1},
      {"backward before the limit", u"ab ab ab", u"ab", true, true, 6, true, 3, 2},
      {"backward: a match one before the limit counts", u"ab ab ab", u"ab", true, true, 4, true, 3, 2},
      {"backward: a match at the limit does not", u"ab ab ab", u"ab", true, true, 3, true, 0, 2},
      {"backward none before", u"ab ab", u"ab", true, true, 0, false, 0, 0},
      {"backward from beyond the end takes the last", u"ab ab", u"ab", true, true, std::u16string::npos, true, 3, 2},
      {"backward far away", longDoc, u"BEGIN", true, true, longDoc.size(), true, farRow, 5},
      {"backward over lines", u"a\r\nb a\r\nb", u"a\\r\\nb", true, true, 9, true, 5, 4},
  };
  for (const DocFindCase& c : cases) {
    TDocumentRegexFind find;
    find.BackwardWindow = 8;  // crossed many times by the longer texts
    ASSERT_TRUE(find.Prepare(c.expression, c.matchCase)) << c.name;
    TDocumentHit hit;
    const TDocumentFindStatus status = c.up ? find.Backward(c.text, c.from, hit) : find.Forward(c.text, c.from, false, hit);
    ASSERT_EQ(status, c.found ? TDocumentFindStatus::Found : TDocumentFindStatus::NotFound) << c.name;
    if (c.found) {
      EXPECT_EQ(hit.From, c.hitFrom) << c.name;
      EXPECT_EQ(hit.Length, c.hitLength) << c.name;
    }
  }
}

TEST(DocumentFindTest, WhichExpressionsMayMatchALineBreak) {
  struct Case {
    std::u16string expression;
    bool mayMatch;
  };
  const std::vector<Case> cases = {
      {u"abc", false},          {u"\\bint\\b", false},     {u"^#include\\s+<", true}, {u"\\d{4}-\\d{2}", false},
      {u"[a-z_]+", false},      {u"[^a]+", true},             {u"\\n\\n", true},         {u"\\r?\\n", true},
      {u"a.b", false},          {u"(?s)/\\*.*?\\*/", true},  {u"(?si:a.b)", true},       {u"\\x0a", true},
      {u"\\x{D}", true},       {u"\\x2e", false},           {u"\\R", true},            {u"\\W", true},
      {u"\\w+\\S*", false},    {u"[\\x00-\\x1f]", true},    {u"[ -~]", false},          {u"[\\t-\\r]", true},
      {u"\\p{L}+", true},       {u"[[:alpha:]]", false},      {u"[[:space:]]", true},     {u"\\Q\\n\\E", false},
      {u"(*CR)a.b", true},      {u"\\b(\\w+) \\1\\b", false}, {u"\\012", true},          {u"a\nb", true},
      {u"\\N+", false},         {u"\\h+$", false},            {u"\\v", true},            {u"[\\s]", true},
  };
  for (const Case& c : cases) EXPECT_EQ(MayMatchLineBreak(c.expression), c.mayMatch) << docFindNarrow(c.expression);
}

/** A text whose searches may keep what they learnt (a stamp that stays). */
class KeptText final : public TDocumentText {
public:
  explicit KeptText(const TDocumentText& text) : FText(text) {}
  [[nodiscard]] std::size_t Size() const override { return FText.Size(); }
  [[nodiscard]] int Rows() const override { return FText.Rows(); }
  [[nodiscard]] std::size_t RowStart(int row) const override { return FText.RowStart(row); }
  [[nodiscard]] int RowAt(std::size_t offset) const override { return FText.RowAt(offset); }
  void Read(std::size_t from, std::size_t to, std::u16string& out) const override { FText.Read(from, to, out); }
  [[nodiscard]] std::uint64_t Stamp() const override { return 42; }

private:
  const TDocumentText& FText;
};

// Expressions whose matches run over line breaks: stepping backward meets exactly what stepping
// forward from the top meets (the matches of one walk), never a match that starts inside another
// or overlaps it.
TEST(DocumentFindTest, MatchesOverLineBreaksAreTheSameBothWays) {
  std::u16string code;
  for (int i = 0; i < 60; ++i) {
    code += u"int f" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) + u"; /* one\r\n * two */\r\n";
    if (i % 5 == 0) code += u"/* open\r\n/* nested? */ x /**/\r\n\r\n";
  }
  struct Case {
    std::u16string text;
    std::u16string expression;
    std::size_t forwardHits;  // 0: not checked
  };
  const std::vector<Case> cases = {
      {u"a\n\n\nb", u"\\n\\n", 1},
      {u"a\r\n\r\n\r\nb", u"\\r\\n\\r\\n", 1},
      {code, u"(?s)/\\*.*?\\*/", 0},
      {code, u"\\s+", 0},
      {code, u"[^;]+;", 0},
      {code, u"\\R\\R", 0},
      {code, u"\\*/\\s*\\R\\w", 0},
      {u"\n\n\n\n\n", u"\\n*", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(docFindNarrow(c.expression));
    for (const std::size_t every : {std::size_t{7}, std::size_t{256 * 1024}}) {
      TDocumentRegexFind find;
      find.WalkPointUnits = every;
      find.BackwardWindow = 16;
      ASSERT_TRUE(find.Prepare(c.expression, true));
      const TStringDocumentText rows(c.text);
      const KeptText text(rows);
      std::vector<std::pair<std::size_t, std::size_t>> forward;
      TDocumentHit hit;
      std::size_t pos = 0;
      bool afterEmpty = false;
      while (find.Forward(text, pos, afterEmpty, hit) == TDocumentFindStatus::Found) {
        forward.emplace_back(hit.From, hit.Length);
        pos = hit.From + hit.Length;
        afterEmpty = hit.Length == 0;
      }
      if (c.forwardHits > 0) EXPECT_EQ(forward.size(), c.forwardHits);
      std::vector<std::pair<std::size_t, std::size_t>> backward;
      std::size_t limit = std::u16string::npos;
      while (find.Backward(text, limit, hit) == TDocumentFindStatus::Found) {
        backward.insert(backward.begin(), {hit.From, hit.Length});
        limit = hit.From;
      }
      EXPECT_EQ(backward, forward);
      // The groups of a backward hit are its own.
      if (!forward.empty()) {
        ASSERT_EQ(find.Backward(text, forward.back().first + 1, hit), TDocumentFindStatus::Found);
        EXPECT_EQ(find.Replacement(u"$0", text), c.text.substr(hit.From, hit.Length));
      }
    }
  }
}

// Stepping with empty matches moves on; backward steps meet every match a forward walk meets,
// whatever the window.
TEST(DocumentFindTest, StepsForwardAndBackwardAgreeWithAWalk) {
  std::mt19937 random(20261216);
  const std::u16string alphabet = u"ab \r\n";
  for (int round = 0; round < 60; ++round) {
    std::u16string text;
    const int length = static_cast<int>(random() % 300);
    for (int i = 0; i < length; ++i) text.push_back(alphabet[random() % alphabet.size()]);
    for (const std::u16string expression :
         {u"ab", u"a+", u"b\\r\\na", u"\\bb", u"(ab|b)a", u"a*", u"\\n\\n", u"\\s+", u"[^a]b", u"(?s)a.*?b"}) {
      TDocumentRegexFind find;
      find.BackwardWindow = 1 + random() % 40;
      ASSERT_TRUE(find.Prepare(expression, true));
      std::vector<std::size_t> forward;
      TDocumentHit hit;
      std::size_t pos = 0;
      bool afterEmpty = false;
      while (find.Forward(text, pos, afterEmpty, hit) == TDocumentFindStatus::Found) {
        forward.push_back(hit.From);
        pos = hit.From + hit.Length;
        afterEmpty = hit.Length == 0;
      }
      std::vector<std::size_t> backward;
      std::size_t limit = std::u16string::npos;
      while (find.Backward(text, limit, hit) == TDocumentFindStatus::Found) {
        backward.insert(backward.begin(), hit.From);
        limit = hit.From;
      }
      EXPECT_EQ(backward, forward) << docFindNarrow(text) << " / " << docFindNarrow(expression);
    }
  }
  // Empty matches: the next search after an empty hit refuses it and goes on.
  TDocumentRegexFind find;
  ASSERT_TRUE(find.Prepare(u"^", true));
  const std::u16string text = u"a\r\nb";
  TDocumentHit hit;
  ASSERT_EQ(find.Forward(text, 0, false, hit), TDocumentFindStatus::Found);
  EXPECT_EQ(hit.From, 0u);
  ASSERT_EQ(find.Forward(text, 0, true, hit), TDocumentFindStatus::Found);
  EXPECT_EQ(hit.From, 3u);
  EXPECT_EQ(hit.Length, 0u);
}

TEST(DocumentFindTest, ASelectionIsAMatchOnlyWhenTheExpressionMatchesExactlyIt) {
  TDocumentRegexFind find;
  ASSERT_TRUE(find.Prepare(u"(\\w+)@(\\w+)", true));
  const std::u16string text = u"mail ann@host and bob@example";
  EXPECT_EQ(find.MatchesExactly(text, 5, 8), TDocumentFindStatus::Found);
  EXPECT_EQ(docFindNarrow(find.Replacement(u"$2 at $1", text)), "host at ann");
  EXPECT_EQ(find.MatchesExactly(text, 5, 6), TDocumentFindStatus::NotFound);   // shorter than the match
  EXPECT_EQ(find.MatchesExactly(text, 5, 9), TDocumentFindStatus::NotFound);   // longer than the match
  EXPECT_EQ(find.MatchesExactly(text, 6, 7), TDocumentFindStatus::Found);      // "nn@host" matches from there
  EXPECT_EQ(find.MatchesExactly(text, 0, 4), TDocumentFindStatus::NotFound);   // the match begins later
  EXPECT_EQ(find.MatchesExactly(text, 25, 99), TDocumentFindStatus::NotFound); // past the end
}

TEST(DocumentFindTest, BadAndEmptyExpressionsAndSurrogatePairs) {
  TDocumentRegexFind find;
  std::u16string error;
  EXPECT_FALSE(find.Prepare(u"(ab", true, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(find.Prepared());
  TDocumentHit hit;
  EXPECT_EQ(find.Forward(u"ab", 0, false, hit), TDocumentFindStatus::Failed);
  EXPECT_FALSE(find.Prepare(u"", true, &error));
  // A start inside a surrogate pair begins after the pair.
  ASSERT_TRUE(find.Prepare(u".", true));
  const std::u16string text = u"\U0001F600x";
  ASSERT_EQ(find.Forward(text, 1, false, hit), TDocumentFindStatus::Found);
  EXPECT_EQ(hit.From, 2u);
  // Prepared again with the same expression and case keeps its compiled form; another case
  // rule compiles anew.
  ASSERT_TRUE(find.Prepare(u"X", false));
  ASSERT_EQ(find.Forward(text, 0, false, hit), TDocumentFindStatus::Found);
  ASSERT_TRUE(find.Prepare(u"X", true));
  EXPECT_EQ(find.Forward(text, 0, false, hit), TDocumentFindStatus::NotFound);
}

/** A search over the whole text with the matcher alone: what the windows must give. */
class DocFindWholeText {
public:
  DocFindWholeText(std::u16string_view expression, std::u16string_view text)
      : FPattern(common::TBoundedPattern::Compile(expression, {false, true})), FText(text) {}

  bool Forward(std::size_t from, bool notEmpty, TDocumentHit& hit) {
    if (from > 0 && from < FText.size() && FText[from] >= 0xDC00 && FText[from] <= 0xDFFF && FText[from - 1] >= 0xD800 &&
        FText[from - 1] <= 0xDBFF)
      ++from;
    const common::TRegexMatch match = FMatcher.Match(*FPattern, FText, from, notEmpty);
    EXPECT_NE(match.Status, common::TRegexMatchStatus::LimitHit);
    if (!match.Found()) return false;
    hit = {match.From, match.To - match.From};
    return true;
  }
  /** The last hit before the limit of the walk from the text's start (each match from the end of
   *  the one before), which stepping forward makes. */
  bool Backward(std::size_t limit, TDocumentHit& hit) {
    if (!FWalked) {
      FWalked = true;
      std::size_t pos = 0;
      bool notEmpty = false;
      TDocumentHit step;
      while (pos <= FText.size() && Forward(pos, notEmpty, step)) {
        FWalk.push_back(step);
        pos = step.From + step.Length;
        notEmpty = step.Length == 0;
      }
    }
    const auto after = std::lower_bound(FWalk.begin(), FWalk.end(), limit,
                                        [](const TDocumentHit& h, std::size_t at) { return h.From < at; });
    if (after == FWalk.begin()) return false;
    hit = *(after - 1);
    return true;
  }
  /** Groups 0 to 2 of the last match, as the template "$0|$1|$2|" gives them. */
  [[nodiscard]] std::u16string Groups() const {
    std::u16string out;
    for (int g = 0; g <= 2; ++g) {
      std::size_t a = 0;
      std::size_t b = 0;
      if (FMatcher.Group(g, a, b)) out += FText.substr(a, b - a);
      out += u"|";
    }
    return out;
  }

private:
  std::unique_ptr<common::TBoundedPattern> FPattern;
  common::TBoundedMatcher FMatcher;
  std::u16string_view FText;
  bool FWalked = false;
  std::vector<TDocumentHit> FWalk;
};

// Random documents searched in windows of one row (rows cut at line feeds, or anywhere, also
// inside a surrogate pair, as wrapped rows may be): every forward and backward answer, every
// group, the exact check of a hit and its replacement are those of the whole text, for matches
// over window ends, over many rows, look-behinds at a window's start and greedy runs to its end.
TEST(DocumentFindTest, SmallWindowsAnswerAsTheWholeText) {
  std::mt19937 random(16122026);
  const std::vector<std::u16string> pieces = {u"a",  u"b",          u"x",      u" ",  u"\r\n", u"\r\n",
                                             u"ab", u"\U0001F600", u"\u00E9", u"\r", u"\n"};
  const std::vector<std::u16string> expressions = {
      u"a\\r\\nb",          u"[\\s\\S]{0,50}x",   u"(?<=a\\r\\n)b",    u"(?<=ab\\s|b\\r\\n)x", u"a[\\s\\S]*b",
      u"(a)[^x]*(b)",       u"\\bx\\b",           u"^b",               u"a$",               u"x\\z",
      u"\\Ab",              u"b(?=\\r\\n\\r\\n)", u"(a|b\\r\\n)+",     u".",                u"x*",
      u"\\R\\R",            u"^$",                u"\U0001F600.",      u"(?<!a)b",          u"\\S+\\s+\\S+",
      u"\\Gx|b",            u"a(*COMMIT)b|x"};
  for (int round = 0; round < 30; ++round) {
    std::u16string text;
    const int count = static_cast<int>(random() % 120);
    for (int i = 0; i < count; ++i) text += pieces[random() % pieces.size()];
    std::vector<std::size_t> cuts;
    if (round % 2 == 1) {
      for (std::size_t i = 1; i < text.size(); ++i)
        if (random() % 6 == 0) cuts.push_back(i);
    }
    const TStringDocumentText cutRows = round % 2 == 1 ? TStringDocumentText(text, cuts) : TStringDocumentText(text);
    // What a walk learns is kept (every few characters a place), as for an editor's text.
    const KeptText rows(cutRows);
    for (const std::u16string& expression : expressions) {
      SCOPED_TRACE(docFindNarrow(expression) + " in " + docFindNarrow(text));
      TDocumentRegexFind find;
      find.WindowRows = 1;
      find.ForwardWindow = 1;
      find.BackwardWindow = 1;
      find.WalkPointUnits = 8;
      ASSERT_TRUE(find.Prepare(expression, true));
      DocFindWholeText whole(expression, text);
      for (std::size_t at = 0; at <= text.size() + 1; ++at) {
        SCOPED_TRACE(at);
        const bool notEmpty = at % 3 == 0;
        TDocumentHit expected;
        TDocumentHit hit;
        const bool found = at <= text.size() && whole.Forward(at, notEmpty, expected);
        const std::u16string groups = found ? whole.Groups() : std::u16string();
        if (at <= text.size()) {
          ASSERT_EQ(find.Forward(rows, at, notEmpty, hit), found ? TDocumentFindStatus::Found : TDocumentFindStatus::NotFound);
        }
        if (found) {
          ASSERT_EQ(hit.From, expected.From);
          ASSERT_EQ(hit.Length, expected.Length);
          EXPECT_EQ(docFindNarrow(find.Replacement(u"$0|$1|$2|", rows)), docFindNarrow(groups));
          // The hit is a match exactly where it is, and only with its own length.
          if (expected.Length > 0 || !notEmpty) {
            ASSERT_EQ(find.MatchesExactly(rows, expected.From, expected.Length), TDocumentFindStatus::Found);
            TDocumentHit again;
            ASSERT_TRUE(whole.Forward(expected.From, false, again));
            if (again.From == expected.From && again.Length == expected.Length) {
              EXPECT_EQ(docFindNarrow(find.Replacement(u"[$`|$&|$']", rows)),
                        docFindNarrow(u"[" + text.substr(0, expected.From) + u"|" +
                                      text.substr(expected.From, expected.Length) + u"|" +
                                      text.substr(expected.From + expected.Length) + u"]"));
            }
            EXPECT_EQ(find.MatchesExactly(rows, expected.From, expected.Length + 1), TDocumentFindStatus::NotFound);
          }
        }
        // Where a search starts changes what these find: a walk back is no whole-text search.
        if (expression.find(u"\\G") != std::u16string::npos || expression.find(u"(*") != std::u16string::npos) continue;
        const bool before = whole.Backward(at, expected);
        ASSERT_EQ(find.Backward(rows, at, hit), before ? TDocumentFindStatus::Found : TDocumentFindStatus::NotFound);
        if (before) {
          ASSERT_EQ(hit.From, expected.From);
          ASSERT_EQ(hit.Length, expected.Length);
        }
      }
    }
  }
}

}  // namespace
}  // namespace wexo::search
