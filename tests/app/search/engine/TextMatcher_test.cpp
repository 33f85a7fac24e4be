// The matcher against references over seeded random documents (mixed breaks, or all CR LF, LF or
// CR, with find texts adapted to them): plain search against std::u16string::find on the text
// (folded per code point when case is ignored), whole words and tag names against their
// definitions, regular expressions against PCRE2 run on the whole text.
// Then the delimiter tables, column rows honouring case, and expressions that stop at their limit.
#include <gtest/gtest.h>

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <random>
#include <string>
#include <vector>

#include "app/search/engine/FindTexts.h"
#include "app/search/engine/TextMatcher.h"
#include "common/BoundedRegex.h"
#include "VectorLevels.h"

using namespace wexo::search;

namespace {

// ---- References -------------------------------------------------------------------------------

const std::u16string kWordDelimiters =
    u"\t \u00A0()[]{},.;:\"=<>+/\\?!|\u00A8\u00A4&\u00B4`^*#$%~\u2014\u2018\u2019\u201B\u201C\u201D\u201F\u2022"
    u"\u2026\u2032\u2033\u2034\u2039\u203A\u203C'\u180E\u2000\u2001\u2002\u2003\u2004\u2005\u2006\u2007\u2008"
    u"\u2009\u200A\u200B\u202F\u205F\u3000\uFEFF\r\n";
const std::u16string kTagDelimiters = u" ()[]{},.:;\"=<>+-/\\?!\u00A4%&\u00B4`^*'\r\n";

/** Simple case folding code point by code point, keeping each one's length in units. */
std::u16string referenceFold(const std::u16string& text) {
  std::u16string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t start = i;
    UChar32 c = 0;
    U16_NEXT(text.data(), i, text.size(), c);
    const UChar32 folded = u_foldCase(c, U_FOLD_CASE_DEFAULT);
    if (i - start == 1 && U16_IS_SURROGATE(text[start])) {
      out += text[start];
    } else if (U16_LENGTH(folded) == static_cast<int>(i - start)) {
      char16_t units[2] = {};
      int n = 0;
      U16_APPEND_UNSAFE(units, n, folded);
      out.append(units, static_cast<std::size_t>(n));
    } else {
      out.append(text, start, i - start);
    }
  }
  return out;
}

bool referenceWholeWord(const std::u16string& text, std::size_t from, std::size_t len) {
  const bool before = from == 0 || kWordDelimiters.find(text[from - 1]) != std::u16string::npos;
  const bool after = from + len == text.size() || kWordDelimiters.find(text[from + len]) != std::u16string::npos;
  return before && after;
}

bool referenceTagName(const std::u16string& text, std::size_t from) {
  if (text[from] == u'<') return false;  // "<div" stays findable
  for (std::size_t i = from + 1; i-- > 0;)
    if (kTagDelimiters.find(text[i]) != std::u16string::npos) return text[i] == u'<';
  return false;
}

std::vector<THit> referencePlain(const std::u16string& text, const TMatchSpec& spec, std::size_t from,
                                 std::size_t to) {
  const std::u16string subject = spec.Case ? text : referenceFold(text);
  const std::u16string find = spec.Case ? spec.Find : referenceFold(spec.Find);
  std::vector<THit> hits;
  std::size_t pos = from;
  for (;;) {
    const std::size_t p = subject.find(find, pos);
    if (p == std::u16string::npos || p + find.size() > to) break;
    if ((!spec.Word || referenceWholeWord(text, p, find.size())) && (!spec.SkipTags || !referenceTagName(text, p)))
      hits.push_back({p, find.size()});
    pos = p + find.size();
  }
  return hits;
}

/** PCRE2 over the whole text. */
std::vector<THit> referenceRegex(const std::u16string& text, const TMatchSpec& spec, std::size_t from,
                                 std::size_t to) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  const std::uint32_t options =
      PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_MULTILINE | (spec.Case ? 0U : PCRE2_CASELESS);
  // Lines end at CR, LF and CR LF, as in every search.
  pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
  pcre2_set_newline(context, PCRE2_NEWLINE_ANYCRLF);
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(spec.Find.data()), spec.Find.size(), options,
                                   &error, &offset, context);
  pcre2_compile_context_free(context);
  EXPECT_NE(code, nullptr);
  if (code == nullptr) return {};

  pcre2_match_data* data = pcre2_match_data_create_from_pattern(code, nullptr);
  std::vector<THit> hits;
  // A start inside a surrogate pair moves on to the pair's end.
  std::size_t pos = from > 0 && from < text.size() && U16_IS_TRAIL(text[from]) && U16_IS_LEAD(text[from - 1])
                        ? from + 1
                        : from;
  std::uint32_t flags = 0;
  while (pos <= text.size()) {
    const int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), pos, flags, data,
                               nullptr);
    if (rc < 0) break;
    const PCRE2_SIZE* vector = pcre2_get_ovector_pointer(data);
    if (vector[0] > to) break;
    hits.push_back({vector[0], vector[1] - vector[0]});
    pos = vector[1];
    // After an empty match the next may not be empty at the same place. (Not the usual anchored
    // retry: with invalid UTF allowed, PCRE2 10.42 lets an anchored match slip past a lone
    // surrogate.)
    flags = vector[1] == vector[0] ? PCRE2_NOTEMPTY_ATSTART : 0;
  }
  pcre2_match_data_free(data);
  pcre2_code_free(code);
  return hits;
}

std::vector<THit> matcherHits(TTextMatcher& matcher, std::u16string_view text, std::size_t from, std::size_t to,
                              const std::function<bool(std::size_t, std::size_t)>& accept = {}) {
  std::vector<THit> hits;
  THit hit;
  std::size_t pos = from;
  while (matcher.Next(text, pos, to, hit, accept) == TMatchStatus::Found) {
    hits.push_back(hit);
    pos = hit.From + hit.Length;
    if (hits.size() > text.size() + 2) {
      ADD_FAILURE() << "no progress";
      break;
    }
  }
  return hits;
}

/** The hits as text; long lists shortened around the first hits, with their count and a checksum. */
std::string describe(const std::vector<THit>& hits) {
  std::string out;
  std::size_t sum = 0;
  for (std::size_t i = 0; i < hits.size(); ++i) {
    sum = sum * 31 + hits[i].From * 7 + hits[i].Length;
    if (i < 30) out += std::to_string(hits[i].From) + "+" + std::to_string(hits[i].Length) + " ";
  }
  if (hits.size() > 30) out += "... (" + std::to_string(hits.size()) + " hits, " + std::to_string(sum) + ")";
  return out;
}

// ---- Random documents ---------------------------------------------------------------------------

const std::u16string kLoneHigh(1, char16_t{0xD800});
const std::u16string kLoneLow(1, char16_t{0xDC00});

/** Words, case variants, tag and word delimiters, every break kind, surrogate pairs (with case
 *  pairs among them), letters whose folds meet other letters', and a lone surrogate now and then. */
/** How a document breaks its lines: mixed, or every break CR LF, LF or CR. */
enum class TBreaks { Mixed, CRLF, LF, CR };

std::u16string withBreaks(const std::u16string& text, TBreaks breaks) {
  if (breaks == TBreaks::Mixed) return text;
  const std::u16string kind = breaks == TBreaks::CRLF ? u"\r\n" : breaks == TBreaks::LF ? u"\n" : u"\r";
  std::u16string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r' || text[i] == u'\n') {
      if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      out += kind;
    } else {
      out += text[i];
    }
  }
  return out;
}

/** The find text as the search takes it for a document with these breaks. */
std::u16string referenceAdapted(const std::u16string& find, const std::u16string& text) {
  if (find.find(u'\r') == std::u16string::npos || text.find(u"\r\n") != std::u16string::npos) return find;
  const std::u16string single = text.find(u'\n') != std::u16string::npos ? u"\n" : u"\r";
  std::u16string out;
  for (std::size_t i = 0; i < find.size(); ++i) {
    if (find.compare(i, 2, u"\r\n") == 0) {
      out += single;
      ++i;
    } else {
      out += find[i];
    }
  }
  return out;
}

std::u16string randomDocument(std::mt19937& random, std::size_t units, bool loneSurrogates = true) {
  static const std::u16string pieces[] = {
      u"gamma", u"Gamma", u"GAMMA", u"gam", u"ma", u"a", u"g", u"div", u"DIV", u"<", u">", u"</", u"/",
      u" ", u" ", u"-", u"_", u"(", u")", u".", u"\t", u"\u00A0", u"'", u"\r\n", u"\r", u"\n", u"\u2003",
      u"\U00010400", u"\U00010428", u"\U0001F600", u"\u017F", u"s", u"S", u"\u212A", u"k", u"K",
      u"\u03A3", u"\u03C3", u"\u03C2", u"\u00DF", u"\u1E9E", u"\u0130", u"i", u"\u00C5", u"\u212B", u"\u00E5",
      u"x", u"yz", kLoneHigh, kLoneLow,
  };
  std::u16string text;
  while (text.size() < units) {
    const std::u16string& piece = pieces[random() % std::size(pieces)];
    if (loneSurrogates || piece.size() != 1 || !U16_IS_SURROGATE(piece[0])) text += piece;
  }
  return text;
}

const std::u16string kPlainFinds[] = {
    u"gamma", u"GAMMA", u"a", u"am", u"div", u"<div", u"</div", u"\r\n", u"\n", u"\r", u"a\r\ng", u"a\r\n",
    u"\r\ng", u"s",
    u"\u212A", u"k", u"\u03C3", u"\u00DF", u"\U00010400", u"\U00010428", u"\U0001F600g", kLoneLow, u"\u00E5",
    u"ma gam", u"-", u"x",
};

void checkPlainAgainstReference(unsigned seed, int rounds) {
  std::mt19937 random(seed);
  std::size_t adaptedHits[4] = {};  // hits of find texts with a CR LF, per kind of breaks
  for (int round = 0; round < rounds; ++round) {
    const std::u16string text =
        withBreaks(randomDocument(random, 200 + random() % 4000), static_cast<TBreaks>(round % 4));
    for (const std::u16string& typed : kPlainFinds) {
      const std::u16string find = AdaptLineBreaksToText(typed, text);
      ASSERT_EQ(find, referenceAdapted(typed, text));
      for (int options = 0; options < 8; ++options) {
        TMatchSpec spec;
        spec.Find = find;
        spec.Case = (options & 1) != 0;
        spec.Word = (options & 2) != 0;
        spec.SkipTags = (options & 4) != 0;
        auto matcher = TTextMatcher::Create(spec);
        ASSERT_NE(matcher, nullptr);
        const std::size_t from = round % 3 == 0 ? random() % (text.size() / 2) : 0;
        const std::size_t to = round % 4 == 0 ? from + random() % (text.size() - from + 1) : text.size();
        const std::vector<THit> expected = referencePlain(text, spec, from, to);
        const std::vector<THit> actual = matcherHits(*matcher, text, from, to);
        ASSERT_EQ(describe(actual), describe(expected))
            << "round " << round << " find #" << (&typed - kPlainFinds) << " options " << options;
        if (typed.find(u"\r\n") != std::u16string::npos) adaptedHits[round % 4] += actual.size();
      }
    }
  }
  if (rounds >= 8) {
    for (const std::size_t hits : adaptedHits) EXPECT_GT(hits, 0U) << "a line-break find text found nothing";
  }
}

/** Hits at every offset modulo the block widths, near both ends of the range. */
void checkAcrossVectorBlocks() {
  std::u16string text(1000, u'.');
  for (std::size_t at : {0, 1, 7, 8, 15, 16, 17, 31, 33, 500, 990, 995}) text.replace(at, 5, u"GaMmA");
  for (const bool caseSensitive : {false, true}) {
    TMatchSpec spec{caseSensitive ? u"GaMmA" : u"gamma", caseSensitive, false, false, false};
    auto matcher = TTextMatcher::Create(spec);
    for (std::size_t from = 0; from < 40; ++from) {
      for (std::size_t to = 990; to <= 1000; ++to)
        ASSERT_EQ(describe(matcherHits(*matcher, text, from, to)), describe(referencePlain(text, spec, from, to)))
            << from << " " << to;
    }
  }
}

TEST(TextMatcher, PlainSearchMatchesTheReferenceForEveryOption) { checkPlainAgainstReference(20261216, 40); }

TEST(TextMatcher, EveryVectorLevelFindsTheSameHits) {
  wexo::search::test::ForEachVectorLevel([] {
    checkPlainAgainstReference(99, 6);
    checkAcrossVectorBlocks();
  });
}

const std::u16string kRegexFinds[] = {
    u"gamma", u"\\bgamma\\b", u"g.mma", u"a*", u"^", u"$", u"(?<=a)m", u"\\A\\S+", u"\\S+\\z", u"a\\r?\\n",
    u"\\R", u"[[:upper:]]+", u"x|", u"\u03C3", u"\\x{10400}", u"(?s)<div.*?>", u"^\\s*$", u"\\w+", u"(?m)^g",
};

TEST(TextMatcher, RegularExpressionsMatchPcreOverTheWholeText) {
  std::mt19937 random(7);
  for (int round = 0; round < 25; ++round) {
    // PCRE2's JIT and interpreter disagree about empty matches at a lone surrogate: none here.
    const std::u16string text = randomDocument(random, 100 + random() % 3000, false);
    for (const std::u16string& find : kRegexFinds) {
      for (const bool caseSensitive : {false, true}) {
        TMatchSpec spec;
        spec.Find = find;
        spec.Regular = true;
        spec.Case = caseSensitive;
        spec.Word = true;      // filters do not apply to expressions
        spec.SkipTags = true;
        auto matcher = TTextMatcher::Create(spec);
        ASSERT_NE(matcher, nullptr);
        const std::size_t from = round % 3 == 0 ? random() % text.size() : 0;
        const std::size_t to = round % 4 == 0 ? from + random() % (text.size() - from + 1) : text.size();
        ASSERT_EQ(describe(matcherHits(*matcher, text, from, to)), describe(referenceRegex(text, spec, from, to)))
            << "round " << round << " find #" << (&find - kRegexFinds) << " case " << caseSensitive << " from "
            << from << " to " << to << " size " << text.size() << " units " << [&] {
                 std::string u;
                 for (std::size_t i = from; i < std::min(text.size(), from + 20); ++i)
                   u += std::to_string(text[i]) + ",";
                 return u;
               }();
      }
    }
  }
}

TEST(TextMatcher, ExpressionsSeeTheWholeText) {
  const std::u16string text = u"first\r\nsecond line\r\nthird";
  struct TCase {
    std::u16string Find;
    std::size_t From;
    std::vector<std::size_t> Starts;
  };
  const TCase cases[] = {
      {u"(?<=first\\r\\n)s", 7, {7}},         // look-behind before the start
      {u"\\Afirst", 3, {}},                    // \A is the text's start, not the start offset
      {u"third\\z", 0, {20}},
      {u"line\\r\\nthird", 0, {14}},           // across a line break
      {u"^", 1, {7, 20}},
  };
  for (const TCase& c : cases) {
    auto matcher = TTextMatcher::Create({c.Find, true, false, true, false});
    ASSERT_NE(matcher, nullptr);
    std::vector<std::size_t> starts;
    for (const THit& hit : matcherHits(*matcher, text, c.From, text.size())) starts.push_back(hit.From);
    EXPECT_EQ(starts, c.Starts) << std::string(c.Find.begin(), c.Find.end());
  }
}

TEST(TextMatcher, WholeWordTable) {
  struct TCase {
    std::u16string Text;
    bool Found;
  };
  const TCase cases[] = {
      {u"(foo)", true},       {u"foo bar", true},     {u"bar foo", true},      {u"foo", true},
      {u"foo-bar", false},    {u"foo_bar", false},    {u"xfoo", false},        {u"foox", false},
      {u"a\u00A0foo\u2026", true}, {u"\u3000foo\uFEFF", true}, {u"\u2000foo\u200B", true},
      {u"'foo'", true},       {u"\"foo\"", true},     {u"#foo$", true},        {u"foo\r\n", true},
      {u"\tfoo|", true},      {u"\u00E9foo", false},  {u"foo\U0001F600", false}, {u"1foo", false},
      {u"@foo", false},       {u"\u200Cfoo", false},  {u"\u2015foo", false},
  };
  for (const TCase& c : cases) {
    auto matcher = TTextMatcher::Create({u"foo", true, true, false, false});
    THit hit;
    EXPECT_EQ(matcher->Next(c.Text, 0, c.Text.size(), hit) == TMatchStatus::Found, c.Found)
        << std::string(c.Text.begin(), c.Text.end());
  }
  std::size_t count = 0;
  for (char32_t c = 0; c < 0x10000; ++c) count += IsSearchWordDelimiter(static_cast<char16_t>(c)) ? 1 : 0;
  EXPECT_EQ(count, 69U);
  EXPECT_FALSE(IsSearchWordDelimiter(u'-'));
  EXPECT_FALSE(IsSearchWordDelimiter(u'_'));
}

TEST(TextMatcher, TagNameTable) {
  struct TCase {
    std::u16string Text, Find;
    bool Found;  // with tags skipped
  };
  const TCase cases[] = {
      {u"<div>", u"div", false},        // the opener's name is a tag name
      {u"</div>", u"div", true},        // the slash ends the word first
      {u"<my-div>", u"div", true},      // so does a hyphen
      {u"<xdiv>", u"div", false},       // inside the name
      {u"< div>", u"div", true},
      {u"div", u"div", true},           // no delimiter before: not a tag name
      {u"a<div>", u"<div", true},       // a hit starting with "<" stays findable
      {u"<div>", u"<div", true},
      {u"x <span", u"span", false},
      {u"\r\n<p\u00A0", u"p", false},
      {u"<p\u00A0p", u"p", false},      // U+00A0 is no tag delimiter: both are in the name
  };
  for (const TCase& c : cases) {
    auto matcher = TTextMatcher::Create({c.Find, true, false, false, true});
    THit hit;
    EXPECT_EQ(matcher->Next(c.Text, 0, c.Text.size(), hit) == TMatchStatus::Found, c.Found)
        << std::string(c.Text.begin(), c.Text.end());
  }
  std::size_t count = 0;
  for (char32_t c = 0; c < 0x10000; ++c) count += IsTagWordDelimiter(static_cast<char16_t>(c)) ? 1 : 0;
  EXPECT_EQ(count, 31U);
  EXPECT_TRUE(IsTagNameAt(u"<ab", 2));
  EXPECT_FALSE(IsTagNameAt(u"<ab", 0));
}

TEST(TextMatcher, TagNamesAlongALongRunAgreeWithTheDefinition) {
  // Hits far from any delimiter, and a pass that starts again: the remembered scan must not lie.
  std::u16string text = u"<";
  for (int i = 0; i < 3000; ++i) text += u"ab";
  text += u" ab <ab";
  auto matcher = TTextMatcher::Create({u"ab", true, false, false, true});
  const std::vector<THit> hits = matcherHits(*matcher, text, 0, text.size());
  ASSERT_EQ(hits.size(), 1U);
  EXPECT_EQ(hits[0].From, 6002U);
  EXPECT_EQ(matcherHits(*matcher, text, 4000, text.size()).size(), 1U);
  EXPECT_EQ(matcherHits(*matcher, text, 0, text.size()).size(), 1U);
}

TEST(TextMatcher, AcceptFilterPassesOverRejectedHits) {
  const std::u16string text = u"aa aa aa aa";
  auto matcher = TTextMatcher::Create({u"aa", true, false, false, false});
  std::vector<std::size_t> asked;
  const auto hits = matcherHits(*matcher, text, 0, text.size(), [&](std::size_t from, std::size_t len) {
    EXPECT_EQ(len, 2U);
    asked.push_back(from);
    return from != 3 && from != 6;
  });
  EXPECT_EQ(describe(hits), "0+2 9+2 ");
  EXPECT_EQ(asked, (std::vector<std::size_t>{0, 3, 6, 9}));
}

TEST(TextMatcher, ColumnRowsHonourCase) {
  // With match case on, "abc" does not find "ABC" in a column selection either.
  const std::u16string rows[] = {u"xxABCxx", u"xxabcxx"};
  auto exact = TTextMatcher::Create({u"abc", true, false, false, false});
  auto anyCase = TTextMatcher::Create({u"abc", false, false, false, false});
  auto regexExact = TTextMatcher::Create({u"a.c", true, false, true, false});
  auto regexAnyCase = TTextMatcher::Create({u"a.c", false, false, true, false});
  struct TCase {
    TTextMatcher* Matcher;
    int Row;
    std::size_t FromX, ToX;
    bool Found;
  };
  const TCase cases[] = {
      {exact.get(), 0, 1, 6, false},       {exact.get(), 1, 1, 6, true},
      {anyCase.get(), 0, 1, 6, true},      {anyCase.get(), 0, 3, 7, false},  // starts before the columns
      {anyCase.get(), 0, 2, 4, false},     // ends after them
      {anyCase.get(), 0, 2, 5, true},      {regexExact.get(), 0, 0, 7, false},
      {regexExact.get(), 1, 0, 7, true},   {regexAnyCase.get(), 0, 0, 7, true},
      {regexAnyCase.get(), 0, 0, 3, true}, // an expression hit only starts inside
      {regexAnyCase.get(), 0, 0, 2, false}, {regexAnyCase.get(), 0, 3, 7, false},
      {anyCase.get(), 0, 6, 2, false},
  };
  for (const TCase& c : cases) {
    THit hit;
    EXPECT_EQ(NextInColumns(*c.Matcher, rows[c.Row], 0, c.FromX, c.ToX, hit) == TMatchStatus::Found, c.Found)
        << (&c - cases);
  }
  THit hit;
  ASSERT_EQ(NextInColumns(*anyCase, u"abcabcabc", 0, 1, 9, hit), TMatchStatus::Found);
  EXPECT_EQ(hit.From, 3U);
  ASSERT_EQ(NextInColumns(*anyCase, u"abcabcabc", 4, 1, 9, hit), TMatchStatus::Found);
  EXPECT_EQ(hit.From, 6U);
}

TEST(TextMatcher, CaseFoldingKeepsLengthsAndPairs) {
  EXPECT_EQ(FoldText(u"GAMMA \u03A3\u03C2 \u212A \U00010400 " + kLoneHigh + u"X"),
            u"gamma \u03C3\u03C3 k \U00010428 " + kLoneHigh + u"x");
  for (char32_t c = 0; c < 0x110000; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    ASSERT_EQ(FoldCase(c) < 0x10000, c < 0x10000) << std::hex << static_cast<unsigned>(c);
  }
  auto matcher = TTextMatcher::Create({u"\U00010428x", false, false, false, false});
  THit hit;
  ASSERT_EQ(matcher->Next(u"a\U00010400X", 0, 4, hit), TMatchStatus::Found);
  EXPECT_EQ(hit.From, 1U);
  EXPECT_EQ(hit.Length, 3U);
}

TEST(TextMatcher, TextsOfFewDistinctUnitsAgreeWithTheReference) {
  // Long patterns over two letters: nearly every position is a candidate that fails late, so the
  // search goes over to its linear fallback part-way; the hits must not change.
  std::mt19937 random(5);
  for (int round = 0; round < 12; ++round) {
    std::u16string text(20'000, u'a');
    for (int i = 0; i < 30; ++i) text[random() % text.size()] = round % 2 == 0 ? u'b' : u'B';
    std::u16string find(100 + random() % 400, u'a');
    if (round % 3 != 0) find[random() % find.size()] = u'b';
    for (const bool caseSensitive : {false, true}) {
      TMatchSpec spec{find, caseSensitive, false, false, false};
      auto matcher = TTextMatcher::Create(spec);
      ASSERT_EQ(describe(matcherHits(*matcher, text, 0, text.size())),
                describe(referencePlain(text, spec, 0, text.size())))
          << "round " << round << " case " << caseSensitive;
    }
  }
}

TEST(TextMatcher, OptionsGiveTheMatchSpec) {
  TAdvSearchOptions options;
  options.sFind = u"typed";
  options.bCase = true;
  options.bSkipTags = true;
  options.bSkipStrings = true;
  const TMatchSpec spec = MatchSpecOf(options, u"converted");
  EXPECT_EQ(spec.Find, u"converted");
  EXPECT_TRUE(spec.Case);
  EXPECT_FALSE(spec.Word);
  EXPECT_FALSE(spec.Regular);
  EXPECT_TRUE(spec.SkipTags);
  options.bMatchWord = true;
  options.bRegular = true;
  options.bCase = false;
  const TMatchSpec other = MatchSpecOf(options, u"x");
  EXPECT_TRUE(other.Word);
  EXPECT_TRUE(other.Regular);
  EXPECT_FALSE(other.Case);
}

TEST(TextMatcher, BadPatternsAndEmptyFindsAreRefused) {
  std::u16string error;
  EXPECT_EQ(TTextMatcher::Create({u"(", false, false, true, false}, &error), nullptr);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(TTextMatcher::Create({u"", false, false, false, false}, &error), nullptr);
  EXPECT_FALSE(error.empty());
  EXPECT_NE(TTextMatcher::Create({u"(", false, false, false, false}, &error), nullptr) << "plain text is no pattern";
  EXPECT_TRUE(error.empty());
}

TEST(TextMatcher, ACatastrophicExpressionStopsAtItsLimit) {
  auto matcher = TTextMatcher::Create({u"(a+)+$", false, false, true, false});
  const std::u16string text = std::u16string(40, u'a') + u"!";
  THit hit;
  EXPECT_EQ(matcher->Next(text, 0, text.size(), hit), TMatchStatus::LimitHit);
}

TEST(TextMatcher, EmptyHitsMoveOn) {
  auto matcher = TTextMatcher::Create({u"x*", true, false, true, false});
  const std::u16string text = u"axxb";
  EXPECT_EQ(describe(matcherHits(*matcher, text, 0, text.size())), "0+0 1+2 3+0 4+0 ");
  // Another text at the same place does not inherit the refusal.
  const std::u16string other = u"ab";
  THit hit;
  ASSERT_EQ(matcher->Next(text, 0, text.size(), hit), TMatchStatus::Found);
  ASSERT_EQ(hit.Length, 0U);
  ASSERT_EQ(matcher->Next(other, 0, 2, hit), TMatchStatus::Found);
  EXPECT_EQ(hit.From, 0U);
  EXPECT_EQ(hit.Length, 0U);
}

TEST(TextMatcher, RowsInOneBufferKeepTheirEmptyHits) {
  // Rows read one after another into the same buffer, as a column search may: "^" finds the
  // start of every row, also of rows equal in length, once the row before was searched to its end.
  auto matcher = TTextMatcher::Create({u"^", true, false, true, false});
  std::u16string row;
  int found = 0;
  for (const char16_t* text : {u"abc", u"xyz", u"", u"", u"q"}) {
    row = text;
    std::size_t pos = 0;
    THit hit;
    while (matcher->Next(row, pos, row.size(), hit) == TMatchStatus::Found) {
      ++found;
      pos = hit.From + hit.Length;
    }
  }
  EXPECT_EQ(found, 5);
  // Left right after an empty hit, a row at the same place needs a restart.
  row = u"abc";
  THit hit;
  ASSERT_EQ(matcher->Next(row, 0, 3, hit), TMatchStatus::Found);
  row = u"def";
  matcher->Restart();
  ASSERT_EQ(matcher->Next(row, 0, 3, hit), TMatchStatus::Found);
  EXPECT_EQ(hit.From, 0U);
}

TEST(TextMatcher, TagNamesInRowsOfOneBuffer) {
  // Skipping tags in one row must not use what was seen in another row of the same buffer.
  auto matcher = TTextMatcher::Create({u"b", true, false, false, true});
  std::u16string row = u"<aaab";
  THit hit;
  EXPECT_EQ(matcher->Next(row, 0, row.size(), hit), TMatchStatus::NotFound);
  row = u" aaab";
  EXPECT_EQ(matcher->Next(row, 0, row.size(), hit), TMatchStatus::Found);
  // A pass left right after a hit: the next row at that place needs a restart.
  row = u" aab<aab";
  ASSERT_EQ(matcher->Next(row, 0, row.size(), hit), TMatchStatus::Found);
  row = u" aaa<aab";
  matcher->Restart();
  EXPECT_EQ(matcher->Next(row, hit.From + hit.Length, row.size(), hit), TMatchStatus::NotFound);
}

}  // namespace
