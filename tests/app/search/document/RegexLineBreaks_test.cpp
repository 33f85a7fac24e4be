// Line starts and ends in regular-expression searches over texts with LF, CR LF or CR breaks: "$"
// before a break, "^" after one, "." never on a break, "\R" a whole break. Every search path (find
// next forward and backward, in windows of any size, also cut between CR and LF; the matcher of
// find all, count and find in files; replace all) gives the hits the lines themselves give.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/search/document/DocumentFind.h"
#include "app/search/engine/TextMatcher.h"
#include "app/search/replace/ReplaceEngine.h"
#include "common/BoundedRegex.h"

namespace wexo::search {
namespace {

using TLineBreakHits = std::vector<std::pair<std::size_t, std::size_t>>;  // (from, length)

struct TLineBreakLine {
  std::size_t Start = 0;
  std::size_t End = 0;    // where its break begins
  std::size_t Break = 0;  // units of its break (0 for the last line)
};

/** The lines of a text, cut at CR LF, CR and LF. */
std::vector<TLineBreakLine> lineBreakLines(std::u16string_view text) {
  std::vector<TLineBreakLine> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'\r' && text[i] != u'\n') continue;
    const std::size_t length = text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n' ? 2 : 1;
    lines.push_back({start, i, length});
    i += length - 1;
    start = i + 1;
  }
  lines.push_back({start, text.size(), 0});
  return lines;
}

bool lineBreakLetter(char16_t c) { return c >= u'a' && c <= u'z'; }

/** What each expression of the table finds, worked out from the lines alone. */
TLineBreakHits lineBreakReference(std::u16string_view expression, std::u16string_view text) {
  const std::vector<TLineBreakLine> lines = lineBreakLines(text);
  TLineBreakHits hits;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const TLineBreakLine& line = lines[k];
    const bool last = k + 1 == lines.size();
    if (expression == u"$") {
      hits.emplace_back(line.End, 0);
    } else if (expression == u"^") {
      // Not after a break that ends the text: no line begins there.
      if (!last || line.Start < text.size() || text.empty()) hits.emplace_back(line.Start, 0);
    } else if (expression == u".+") {
      if (line.End > line.Start) hits.emplace_back(line.Start, line.End - line.Start);
    } else if (expression == u"\\R") {
      if (line.Break > 0) hits.emplace_back(line.End, line.Break);
    } else if (expression == u"[a-z]+$") {
      std::size_t from = line.End;
      while (from > line.Start && lineBreakLetter(text[from - 1])) --from;
      if (from < line.End) hits.emplace_back(from, line.End - from);
    } else if (expression == u"^[a-z]") {
      if (line.Start < line.End && lineBreakLetter(text[line.Start])) hits.emplace_back(line.Start, 1);
    } else if (expression == u"a.*?$") {
      for (std::size_t i = line.Start; i < line.End; ++i) {
        if (text[i] == u'a') {
          hits.emplace_back(i, line.End - i);
          break;
        }
      }
    } else {
      ADD_FAILURE() << "no reference for the expression";
    }
  }
  return hits;
}

struct TLineBreakDocument {
  const char* Name;
  std::u16string Text;
};

std::vector<TLineBreakDocument> lineBreakDocuments() {
  const std::vector<std::u16string> lines = {u"", u"alpha", u"", u"be ta", u"a", u"gamma!", u""};
  std::vector<TLineBreakDocument> documents;
  for (const auto& [name, lineBreak] : {std::pair{"LF", u"\n"}, std::pair{"CR LF", u"\r\n"}, std::pair{"CR", u"\r"}}) {
    std::u16string text;
    for (std::size_t k = 0; k < lines.size(); ++k) text += (k > 0 ? std::u16string(lineBreak) : u"") + lines[k];
    documents.push_back({name, text});                                  // ends with a break
    documents.push_back({name, text.substr(0, text.size() - std::char_traits<char16_t>::length(lineBreak))});
  }
  documents.push_back({"mixed", u"a\r\n\rb\n\r\nc\r"});
  documents.push_back({"empty", u""});
  return documents;
}

const std::u16string kLineBreakExpressions[] = {u"$", u"^", u".+", u"\\R", u"[a-z]+$", u"^[a-z]", u"a.*?$"};

std::string lineBreakNarrow(std::u16string_view text) {
  std::string out;
  for (const char16_t c : text) {
    if (c == u'\r') out += "<CR>";
    else if (c == u'\n') out += "<LF>";
    else out.push_back(static_cast<char>(c));
  }
  return out;
}

TLineBreakHits lineBreakForward(TDocumentRegexFind& find, const TDocumentText& text) {
  TLineBreakHits hits;
  TDocumentHit hit;
  std::size_t pos = 0;
  bool notEmpty = false;
  while (find.Forward(text, pos, notEmpty, hit) == TDocumentFindStatus::Found) {
    hits.emplace_back(hit.From, hit.Length);
    pos = hit.From + hit.Length;
    notEmpty = hit.Length == 0;
    if (hits.size() > 100) break;
  }
  return hits;
}

TLineBreakHits lineBreakBackward(TDocumentRegexFind& find, const TDocumentText& text) {
  TLineBreakHits hits;
  TDocumentHit hit;
  std::size_t limit = std::u16string::npos;
  while (find.Backward(text, limit, hit) == TDocumentFindStatus::Found) {
    hits.insert(hits.begin(), {hit.From, hit.Length});
    limit = hit.From;
    if (hits.size() > 100) break;
  }
  return hits;
}

TEST(RegexLineBreaksTest, FindNextInAnyWindowGivesTheHitsOfTheLines) {
  for (const TLineBreakDocument& document : lineBreakDocuments()) {
    const std::u16string& text = document.Text;
    // Rows of one unit each: windows end everywhere, between CR and LF too.
    std::vector<std::size_t> everyUnit;
    for (std::size_t i = 1; i < text.size(); ++i) everyUnit.push_back(i);
    const TStringDocumentText whole(text);
    const TStringDocumentText units(text, everyUnit);
    for (const std::u16string& expression : kLineBreakExpressions) {
      SCOPED_TRACE(std::string(document.Name) + ": " + lineBreakNarrow(expression) + " in " + lineBreakNarrow(text));
      const TLineBreakHits expected = lineBreakReference(expression, text);
      TDocumentRegexFind find;
      ASSERT_TRUE(find.Prepare(expression, true));
      EXPECT_EQ(lineBreakForward(find, whole), expected);
      EXPECT_EQ(lineBreakBackward(find, whole), expected);
      TDocumentRegexFind small;
      small.WindowRows = 1;
      small.ForwardWindow = 1;
      small.BackwardWindow = 1;
      ASSERT_TRUE(small.Prepare(expression, true));
      EXPECT_EQ(lineBreakForward(small, units), expected);
      EXPECT_EQ(lineBreakBackward(small, units), expected);
      // A hit is a match where it stands.
      for (const auto& [from, length] : expected)
        EXPECT_EQ(small.MatchesExactly(units, from, length), TDocumentFindStatus::Found) << from;
    }
  }
}

TEST(RegexLineBreaksTest, FindAllCountAndReplaceAllGiveTheHitsOfTheLines) {
  for (const TLineBreakDocument& document : lineBreakDocuments()) {
    const std::u16string& text = document.Text;
    for (const std::u16string& expression : kLineBreakExpressions) {
      SCOPED_TRACE(std::string(document.Name) + ": " + lineBreakNarrow(expression) + " in " + lineBreakNarrow(text));
      const TLineBreakHits expected = lineBreakReference(expression, text);
      const auto matcher = TTextMatcher::Create({expression, true, false, true, false});
      ASSERT_NE(matcher, nullptr);
      TLineBreakHits found;
      THit hit;
      std::size_t pos = 0;
      while (found.size() <= 100 && matcher->Next(text, pos, text.size(), hit) == TMatchStatus::Found) {
        found.emplace_back(hit.From, hit.Length);
        pos = hit.From + hit.Length;
      }
      EXPECT_EQ(found, expected);

      TReplaceSpec spec;
      spec.Find = expression;
      spec.Replace = u"<$0>";
      spec.Case = true;
      spec.Regular = true;
      const TReplaceResult result = ReplaceAllInText(text, spec, 0, std::u16string::npos);
      EXPECT_EQ(result.Count, expected.size());
      std::u16string replaced;
      std::size_t at = 0;
      for (const auto& [from, length] : expected) {
        replaced += text.substr(at, from - at) + u"<" + text.substr(from, length) + u">";
        at = from + length;
      }
      replaced += text.substr(at);
      EXPECT_EQ(lineBreakNarrow(BuildReplacedText(text, result)), lineBreakNarrow(replaced));
    }
  }
}

// With the wider convention a line also ends before U+2028, U+2029, NEL, VT and FF.
TEST(RegexLineBreaksTest, TheWiderConventionEndsLinesAtEveryBreak) {
  common::TBoundedMatcher matcher;
  const auto narrow = common::TBoundedPattern::Compile(u"a$", {});
  const auto wide = common::TBoundedPattern::Compile(u"a$", {.Newline = common::TRegexNewline::Any});
  ASSERT_TRUE(narrow && wide);
  const std::u16string text = u"a\u2028b";
  EXPECT_FALSE(matcher.Match(*narrow, text, 0).Found());
  EXPECT_TRUE(matcher.Match(*wide, text, 0).Found());
}

}  // namespace
}  // namespace wexo::search
