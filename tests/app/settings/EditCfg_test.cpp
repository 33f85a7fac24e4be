// EditorConfig: the glob table, sections and properties of one file, the walk up the folders to a
// root file, merging, the charset table, and broken or hostile files.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "../../common/TemporaryFolder.h"
#include "app/settings/EditCfg.h"

using namespace wexo;
using namespace wexo::app;

namespace {

// Checks the reader from the bottom up: patterns against names, then the properties that in-memory
// lines give for a name, then merging and value conversion, and last TEditorConfig walking real
// folders. Each layer leans on the one before, so a glob failure also tends to break the later
// tests. Unset is -1 for numbers and an empty string for text throughout. The file helper creates
// missing parent folders and truncates, so writing a path twice replaces its content.
void write(const std::string& path, const std::string& content) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

std::vector<std::u16string> lines(std::initializer_list<std::u16string_view> text) {
  return std::vector<std::u16string>(text.begin(), text.end());
}

// Cuts each UTF-16 unit down to one char, which is right for ASCII only; it serves failure
// messages, not comparisons.
std::string narrow(std::u16string_view text) { return std::string(text.begin(), text.end()); }

}  // namespace

// A pattern has to cover the whole name. For "*a*b*c" on "xaxbxbxc" the last star must take "xbx"
// or an earlier one stretch, so a matcher that settles for the first fit and never returns would
// fail.
TEST(EditorConfigGlob, Table) {
  struct Case {
    std::u16string_view pattern;
    std::u16string_view name;
    bool matches;
  };
  // Zeros in a range fix the width: {01..10} takes "07" but not "7", while {1..10} does the
  // reverse. Braces nest: {a,{b,c}x} stands for a, bx and cx, so "cx.txt" matches and "c.txt" does
  // not. Malformed brackets and braces are compared as plain characters.
  const Case cases[] = {
      {u"*", u"anything.txt", true},
      {u"*.js", u"app.min.js", true},
      {u"*.js", u"app.jsx", false},
      {u"*.c", u"a.c.c", true},  // stars backtrack
      {u"*.c", u"a.c", true},
      {u"*a*b*c", u"xaxbxbxc", true},
      {u"*.{js,ts}", u"a.ts", true},
      {u"*.{js,ts}", u"a.js", true},
      {u"*.{js,ts}", u"a.py", false},
      {u"{a,b}{c,d}.txt", u"bd.txt", true},
      {u"{a,{b,c}x}.txt", u"cx.txt", true},
      {u"{a,{b,c}x}.txt", u"c.txt", false},
      {u"{,x}y", u"y", true},  // an empty alternative matches nothing at all
      {u"{single}.c", u"{single}.c", true},  // no comma: literal braces
      {u"{single}.c", u"single.c", false},
      {u"{a,b", u"{a,b", true},  // unclosed: literal
      {u"Makefile", u"Makefile", true},
      {u"Makefile", u"makefile", false},
      {u"file{a..c}.txt", u"fileb.txt", true},
      {u"file{a..c}.txt", u"filed.txt", false},
      {u"file{c..a}.txt", u"filea.txt", true},  // either order
      {u"{01..10}.log", u"07.log", true},
      {u"{01..10}.log", u"7.log", false},
      {u"{1..10}.log", u"7.log", true},
      {u"{1..10}.log", u"07.log", false},
      {u"{1..10}.log", u"11.log", false},
      {u"{-5..5}.log", u"-3.log", true},
      {u"{-5..5}.log", u"-6.log", false},
      {u"{1..3}{1..3}", u"23", false},  // the first range takes every digit: 23 is above 3
      {u"v{1..99999999999999999999}", u"v{1..99999999999999999999}", true},  // too large: literal
      {u"[!a]*.c", u"b.c", true},
      {u"[!a]*.c", u"a.c", false},
      {u"[a-c].txt", u"b.txt", true},
      {u"[a-c].txt", u"d.txt", false},
      {u"[abc", u"[abc", true},  // no closing bracket: literal
      {u"a[/]b", u"a[/]b", true},  // a "/" ends the bracket test: literal
      {u"[\\]]x", u"]x", true},
      {u"?.txt", u"a.txt", true},
      {u"?.txt", u"ab.txt", false},
      {u"\\*.txt", u"*.txt", true},
      {u"\\*.txt", u"a.txt", false},
      {u"**.js", u"lib/a/b.js", true},
      {u"*.js", u"lib/b.js", false},
      {u"a/**/z.c", u"a/z.c", true},
      {u"a/**/z.c", u"a/b/c/z.c", true},
      {u"a/**/z.c", u"a/bz.c", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GlobMatch(c.pattern, c.name), c.matches) << narrow(c.pattern) << " vs " << narrow(c.name);
  }
}

TEST(EditorConfigGlob, PatternsWithASlashMatchTheRelativePath) {
  EXPECT_TRUE(SectionMatches(u"lib/**.js", u"lib/x/y.js"));
  EXPECT_FALSE(SectionMatches(u"lib/**.js", u"src/lib/y.js"));
  EXPECT_TRUE(SectionMatches(u"/src/*.c", u"src/a.c"));
  EXPECT_FALSE(SectionMatches(u"/src/*.c", u"sub/src/a.c"));
  EXPECT_FALSE(SectionMatches(u"/src/*.c", u"src/deep/a.c"));
  EXPECT_TRUE(SectionMatches(u"*.c", u"deep/down/a.c")) << "no slash: the file name anywhere below";
  EXPECT_TRUE(SectionMatches(u"Makefile", u"sub/Makefile"));
}

TEST(EditorConfigGlob, HostilePatternsStayCheap) {
  // There is no b in the name, so each way of sharing 3000 letters among forty stars fails at the
  // last step; trying them one by one would not end in practical time.
  const std::u16string name(3000, u'a');
  std::u16string stars;
  for (int i = 0; i < 40; ++i) stars += u"*a";
  stars += u"b";
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(GlobMatch(stars, name));
  std::u16string nested(2000, u'{');
  EXPECT_FALSE(GlobMatch(nested + u"a,b" + std::u16string(2000, u'}'), u"a"));
  std::u16string deep;
  // Builds {x,{x,...y}} a hundred levels deep. By plain brace rules "y" is one of the
  // alternatives, so the expected false comes from the nesting bound.
  for (int i = 0; i < 100; ++i) deep += u"{x,";
  deep += u"y";
  for (int i = 0; i < 100; ++i) deep += u"}";
  EXPECT_FALSE(GlobMatch(deep, u"y")) << "braces nested beyond the bound match nothing";
  // A row of stars would match any name without a slash; false here shows that a pattern one
  // character over the limit is refused.
  EXPECT_FALSE(GlobMatch(std::u16string(kEditorConfigMaxPattern + 1, u'*'), u"a"));
  // The longest pattern against a name as long as a path may be: deep, but within the stack.
  std::u16string longName(kEditorConfigMaxPattern, u'x');
  EXPECT_TRUE(GlobMatch(longName, longName));
  std::u16string questions(kEditorConfigMaxPattern / 2, u'?');
  // With N as the limit, the question marks take N/2 and N/2 - 1 characters, so the star has to
  // cover what is left.
  EXPECT_TRUE(GlobMatch(questions + u"*" + questions.substr(1), longName));
  std::u16string manyStars;
  for (int i = 0; i < 300; ++i) manyStars += u"*x";
  EXPECT_FALSE(GlobMatch(manyStars, longName)) << "more than 256 stars and brace lists: the pattern is ignored";
  // Each "*x" is two characters, so 2 * 256 of them hold exactly 256 stars: the highest count
  // still accepted, while the 300 above are too many.
  EXPECT_TRUE(GlobMatch(manyStars.substr(0, 2 * 256), longName));
  // A deliberately wide limit over all the patterns above: it tolerates slow machines but not
  // exponential growth. The steady clock is immune to changes of the system time.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// Matching sections apply from top to bottom and change only what they name. For x.py, [*] gives
// space, 2 and lf, then [*.py] turns the 2 into 4 and leaves the rest.
TEST(EditorConfigSections, PropertiesOfOneFile) {
  const auto file = lines({
      u"; comment",
      u"# another comment",
      u"root = true",
      u"[*]",
      u"indent_style = space",
      u"indent_size = 2",
      u"",
      u"end_of_line = lf",  // after a blank line: still the [*] section
      u"[*.py]",
      u"indent_size = 4",
      u"[*.md]",
      u"trim_trailing_whitespace = false",
  });
  TProperties py = PropertiesFromLines(file, u"x.py");
  EXPECT_TRUE(py.Root);
  EXPECT_EQ(py.Indent_style, "space");
  EXPECT_EQ(py.Indent_size, 4) << "the later, more specific section overrides";
  EXPECT_EQ(py.End_of_line, "lf");
  EXPECT_EQ(py.Trim_trailing_whitespace, "");
  TProperties md = PropertiesFromLines(file, u"x.md");
  EXPECT_EQ(md.Indent_size, 2);
  // An explicit false is kept as "false", distinct from the empty string that x.py has for the
  // same key.
  EXPECT_EQ(md.Trim_trailing_whitespace, "false");
}

// Values are stored in lower case whatever the file uses, so later code can compare them with
// plain lower-case words.
TEST(EditorConfigSections, KeysAndValuesIgnoreCase) {
  const auto file = lines({u"ROOT = TRUE", u"[*]", u"Indent_Style = Tab", u"END_OF_LINE = CRLF", u"Charset = UTF-8",
                           u"Insert_Final_Newline = TRUE", u"trim_trailing_whitespace = yes"});
  const TProperties p = PropertiesFromLines(file, u"a.txt");
  EXPECT_TRUE(p.Root);
  EXPECT_EQ(p.Indent_style, "tab");
  EXPECT_EQ(p.End_of_line, "crlf");
  EXPECT_EQ(p.Charset, "utf-8");
  EXPECT_EQ(p.Insert_final_newline, "true");
  EXPECT_EQ(p.Trim_trailing_whitespace, "") << "only true and false count";
}

// Sizes above 0 and up to 64 count; others leave the property unset rather than clamped.
// 2147483647 fits an int and is still refused, 99999999999 exceeds 32 bits, and "4x" is not read
// as 4. The word tab goes into a flag of its own, with the number left at -1.
TEST(EditorConfigSections, ValuesAreBounded) {
  struct Case {
    std::u16string_view line;
    int indent;
    bool indentTab;
    int tab;
  };
  const Case cases[] = {
      {u"indent_size = 4", 4, false, -1},       {u"indent_size = tab", -1, true, -1},
      {u"indent_size = 0", -1, false, -1},      {u"indent_size = 65", -1, false, -1},
      {u"indent_size = 64", 64, false, -1},     {u"indent_size = 2147483647", -1, false, -1},
      {u"indent_size = -4", -1, false, -1},     {u"indent_size = 4x", -1, false, -1},
      {u"indent_size = ", -1, false, -1},       {u"tab_width = 8", -1, false, 8},
      {u"tab_width = 99999999999", -1, false, -1},
  };
  for (const Case& c : cases) {
    const TProperties p = PropertiesFromLines(lines({u"[*]", c.line}), u"a.c");
    EXPECT_EQ(p.Indent_size, c.indent) << narrow(c.line);
    EXPECT_EQ(p.Indent_size_tab, c.indentTab) << narrow(c.line);
    EXPECT_EQ(p.Tab_width, c.tab) << narrow(c.line);
  }
  const TProperties p = PropertiesFromLines(lines({u"[*]", u"indent_style = bogus", u"end_of_line = native"}), u"a.c");
  EXPECT_EQ(p.Indent_style, "") << "an unknown style is unset, not spaces";
  EXPECT_EQ(p.End_of_line, "");
}

// For a.c, the 3 and the 5 stand under headers that match nothing and are dropped. The first [*]
// sets 7 despite the indentation, [*.h] does not apply, and the final "unset" takes the 7 back to
// -1.
TEST(EditorConfigSections, BrokenLinesAreHarmless) {
  const auto file = lines({u"[*.c", u"indent_size = 3", u"[]", u"tab_width = 5", u"no equals sign", u"=", u"[*]",
                           u"  indent_size = 7", u"  [*.h]", u"tab_width = 6", u"[*]", u"indent_size = unset"});
  const TProperties c = PropertiesFromLines(file, u"a.c");
  EXPECT_EQ(c.Indent_size, -1) << "a header without \"]\" matches nothing; unset resets";
  EXPECT_EQ(c.Tab_width, -1);
  EXPECT_EQ(PropertiesFromLines(file, u"a.h").Tab_width, 6) << "indented headers still count";
}

TEST(EditorConfigMerge, NearerWinsPropertyByProperty) {
  TProperties merged;
  TProperties parent;
  parent.Tab_width = 8;
  parent.End_of_line = "crlf";
  parent.Indent_size = 2;
  TProperties nearer;
  nearer.Indent_size = 4;
  // The order of calls carries the priority: the farther file goes in first, and the nearer one
  // then overwrites what it sets. Here the 4 replaces the 2, while 8 and crlf survive because the
  // nearer file leaves them unset.
  MergeProperties(merged, parent);
  MergeProperties(merged, nearer);
  EXPECT_EQ(merged.Tab_width, 8);
  EXPECT_EQ(merged.Indent_size, 4);
  EXPECT_EQ(merged.End_of_line, "crlf");
  EXPECT_EQ(EditorConfigTabSize(merged), 8) << "tab_width wins over indent_size";

  TProperties tabIndent;
  tabIndent.Indent_size_tab = true;
  // The number and the tab flag are two forms of one property, so merging the flag must clear the
  // inherited 4; otherwise both would be set at once.
  MergeProperties(merged, tabIndent);
  EXPECT_EQ(merged.Indent_size, -1);
  TProperties onlyTab;
  onlyTab.Indent_size_tab = true;
  EXPECT_EQ(EditorConfigTabSize(onlyTab), std::nullopt) << "indent_size = tab leaves the tab size alone";
}

// The result pairs a Windows code page with whether a byte order mark is written. An unknown or
// empty charset gives no value, which callers can tell apart from a real choice of UTF-8.
TEST(EditorConfigValues, CharsetTable) {
  struct Case {
    std::string_view charset;
    std::optional<EditorConfigEncoding> expected;
  };
  const Case cases[] = {
      {"utf-8", EditorConfigEncoding{65001, false}},   {"utf-8-bom", EditorConfigEncoding{65001, true}},
      {"utf-16le", EditorConfigEncoding{1200, true}},  {"utf-16be", EditorConfigEncoding{1201, true}},
      {"latin1", EditorConfigEncoding{28591, false}},  {"UTF-8", EditorConfigEncoding{65001, false}},
      {"koi8-r", std::nullopt},                        {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(EditorConfigCharset(c.charset), c.expected) << c.charset;
  EXPECT_EQ(EditorConfigFlag("true"), true);
  EXPECT_EQ(EditorConfigFlag("false"), false);
  // Three outcomes, not two: an unset flag must not read as false, or it would override the
  // editor's own setting.
  EXPECT_EQ(EditorConfigFlag(""), std::nullopt);
  TProperties p;
  p.Indent_style = "tab";
  EXPECT_EQ(EditorConfigInsertTabs(p), true);
  p.Indent_style = "space";
  EXPECT_EQ(EditorConfigInsertTabs(p), false);
}

// GoogleTest builds the fixture anew for each test, so the reader starts without cached files or
// recorded problems.
class EditorConfigWalk : public ::testing::Test {
protected:
  test::TemporaryFolder FRoot;
  TEditorConfig FConfig;
};

// For p/a.c the nearer file has no matching section, yet its root line still counts; otherwise
// crlf and 8 would come in from above.
TEST_F(EditorConfigWalk, RootStopsTheWalkEvenWithoutAMatchingSection) {
  write(FRoot / ".editorconfig", "[*]\nend_of_line = crlf\ntab_width = 8\n");
  write(FRoot / "p/.editorconfig", "root = true\n[*.py]\nindent_size = 2\n");
  const TProperties p = FConfig.ReadPropertiesFor(FRoot / "p/a.c");
  EXPECT_EQ(p.End_of_line, "") << "the farther file is not read past root";
  EXPECT_EQ(p.Indent_size, -1);
  EXPECT_EQ(FConfig.ReadPropertiesFor(FRoot / "p/a.py").Indent_size, 2);
}

TEST_F(EditorConfigWalk, ParentPropertiesSurviveWhenTheNearerFileLeavesThemUnset) {
  // Here root also keeps folders above the temporary one out of the result.
  write(FRoot / ".editorconfig", "root = true\n[*]\ntab_width = 8\ncharset = utf-8\n");
  write(FRoot / "p/q/.editorconfig", "[*.c]\nindent_size = 4\ncharset = latin1\n");
  // The walk passes through p, which has no configuration file, and still reaches the top. It
  // combines 8 from there with 4 and latin1 from p/q.
  const TProperties p = FConfig.ReadPropertiesFor(FRoot / "p/q/a.c");
  EXPECT_EQ(p.Tab_width, 8);
  EXPECT_EQ(p.Indent_size, 4);
  EXPECT_EQ(p.Charset, "latin1");
  EXPECT_EQ(EditorConfigTabSize(p), 8);
}

TEST_F(EditorConfigWalk, PathPatternsAreRelativeToTheirOwnFile) {
  write(FRoot / ".editorconfig", "root = true\n[lib/**.js]\nindent_size = 3\n[/top.txt]\nindent_size = 5\n");
  EXPECT_EQ(FConfig.ReadPropertiesFor(FRoot / "lib/x/y.js").Indent_size, 3);
  EXPECT_EQ(FConfig.ReadPropertiesFor(FRoot / "src/lib/y.js").Indent_size, -1);
  EXPECT_EQ(FConfig.ReadPropertiesFor(FRoot / "top.txt").Indent_size, 5);
  EXPECT_EQ(FConfig.ReadPropertiesFor(FRoot / "sub/top.txt").Indent_size, -1);
  // The path becomes lib/y.js by its text alone: neither sub nor lib exists on disk here, and
  // neither does the document.
  EXPECT_EQ(FConfig.ReadPropertiesFor(FRoot / "sub/../lib/y.js").Indent_size, 3) << "the path is normalised first";
}

TEST_F(EditorConfigWalk, AChangedFileIsReadAgain) {
  write(FRoot / ".editorconfig", "root = true\n[*]\nindent_size = 2\n");
  EXPECT_EQ(FConfig.ReadPropertiesFor(FRoot / "a.c").Indent_size, 2);
  // Going from 2 to 16 makes the file one byte longer, so the change shows even if both writes get
  // the same modification time.
  write(FRoot / ".editorconfig", "root = true\n[*]\nindent_size = 16\n");  // another size: a new stamp
  EXPECT_EQ(FConfig.ReadPropertiesFor(FRoot / "a.c").Indent_size, 16);
  // The new content replaces the cached entry for that path instead of adding a second one.
  EXPECT_EQ(FConfig.CachedFileCount(), 1u);
  std::filesystem::remove(FRoot / ".editorconfig");
  EXPECT_EQ(FConfig.ReadPropertiesFor(FRoot / "a.c").Indent_size, -1) << "a deleted file is no longer consulted";
}

TEST_F(EditorConfigWalk, UnreadableAndOversizedFilesAreSkippedWithANote) {
  write(FRoot / ".editorconfig", "root = true\n[*]\ntab_width = 8\n");
  // The padding alone reaches the limit and the section line pushes it over. The '#' characters
  // form a harmless comment, so a tab width of 2 would appear if size were not the ground for
  // skipping.
  write(FRoot / "big/.editorconfig", "[*]\ntab_width = 2\n" + std::string(kEditorConfigMaxFileBytes, '#'));
  TProperties p = FConfig.ReadPropertiesFor(FRoot / "big/a.c");
  EXPECT_EQ(p.Tab_width, 8);
  ASSERT_EQ(FConfig.Problems().size(), 1u);

  write(FRoot / "locked/.editorconfig", "root = true\n[*]\ntab_width = 3\n");
  ::chmod((FRoot / "locked/.editorconfig").c_str(), 0);
  // The superuser can read a file whatever its mode, so the permission check means nothing in such
  // a run.
  if (::geteuid() != 0) {
    p = FConfig.ReadPropertiesFor(FRoot / "locked/a.c");
    EXPECT_EQ(p.Tab_width, 8) << "an unreadable file is as if it were not there (its root too)";
    EXPECT_EQ(FConfig.Problems().size(), 1u);
  }
  // A directory can carry the name too, and the walk has to go on past it to the 8 above.
  std::filesystem::create_directories(FRoot / "dir/.editorconfig");
  EXPECT_EQ(FConfig.ReadPropertiesFor(FRoot / "dir/a.c").Tab_width, 8) << "a folder named .editorconfig is no file";
}

TEST_F(EditorConfigWalk, FileWithByteOrderMarkAndBinaryGarbage) {
  // The lines end in CRLF: a carriage return left on the value would make it "2\r", which is not a
  // number, and the size would stay unset.
  write(FRoot / ".editorconfig", "\xEF\xBB\xBFroot = true\r\n[*]\r\nindent_size = 2\r\n");
  EXPECT_EQ(FConfig.ReadPropertiesFor(FRoot / "a.c").Indent_size, 2);
  std::string garbage = "root = true\n[*]\nindent_size = 5\n";
  // 37 is odd, so its multiples run through all 256 byte values before repeating; 4096 rounds give
  // each one 16 times, zero bytes and line breaks included.
  for (int i = 0; i < 4096; ++i) garbage.push_back(static_cast<char>((i * 37) & 0xFF));
  write(FRoot / "g/.editorconfig", garbage);
  EXPECT_NO_THROW(static_cast<void>(FConfig.ReadPropertiesFor(FRoot / "g/a.c")));
}

namespace {

/** A plain backtracking matcher for literals, "?", "*", "**" and simple brackets: slow, but
 *  obviously right, to check the memoised matcher against. */
bool referenceMatch(std::u16string_view p, std::u16string_view n) {
  if (p.empty()) return n.empty();
  // Tested before the single star, which would otherwise take "**" as two stars that both stop at
  // a slash.
  if (p.starts_with(u"**")) {
    std::size_t run = 0;
    while (run < p.size() && p[run] == u'*') ++run;
    // Runs up to and including n.size(), so that the stars may also swallow the whole rest of the
    // name.
    for (std::size_t k = 0; k <= n.size(); ++k) {
      if (referenceMatch(p.substr(run), n.substr(k))) return true;
    }
    return false;
  }
  if (p.front() == u'*') {
    for (std::size_t k = 0; k <= n.size(); ++k) {
      if (referenceMatch(p.substr(1), n.substr(k))) return true;
      // Checked after the attempt at k: a star may end right before a slash but not pass it. On
      // "a/b", "*" can take "" or "a".
      if (k < n.size() && n[k] == u'/') return false;
    }
    return false;
  }
  if (n.empty()) return false;
  if (p.front() == u'[') {  // "[xy]" or "[!xy]" with plain characters only
    // Relies on a closing bracket being there, which the random test's pieces guarantee. For
    // "[!a]", close is 3 and the set starts at 2 with length 1; for "[ab]" it starts at 1 with
    // length 2.
    const std::size_t close = p.find(u']');
    const bool negate = p[1] == u'!';
    const std::u16string_view set = p.substr(negate ? 2 : 1, close - (negate ? 2 : 1));
    const bool in = set.find(n.front()) != std::u16string_view::npos;
    // A slash never fits a bracket, not even a negated one such as "[!a]".
    return n.front() != u'/' && in != negate && referenceMatch(p.substr(close + 1), n.substr(1));
  }
  // Unlike a bracket or a single star, "?" accepts a slash as well, and GlobMatch is held to the
  // same rule below.
  if (p.front() == u'?') return referenceMatch(p.substr(1), n.substr(1));
  return p.front() == n.front() && referenceMatch(p.substr(1), n.substr(1));
}

}  // namespace

TEST(EditorConfigGlob, AgreesWithAPlainMatcherOnRandomPatterns) {
  // A fixed seed repeats the same patterns and names on each run, so a failure can be reproduced.
  std::uint32_t seed = 12345;
  const auto next = [&seed](std::uint32_t bound) {
    // Unsigned arithmetic wraps at 2^32 by definition. The low bits of such a generator repeat
    // after short cycles, so the shift drops eight of them before the remainder is taken.
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % bound;
  };
  const std::u16string_view pieces[] = {u"a", u"b", u"/", u"*", u"**", u"?", u"[ab]", u"[!a]", u"."};
  const std::u16string_view letters = u"ab/.";
  int matched = 0;
  for (int round = 0; round < 20000; ++round) {
    std::u16string pattern;
    const std::uint32_t parts = 1 + next(6);
    for (std::uint32_t i = 0; i < parts; ++i) pattern += pieces[next(std::size(pieces))];
    // Neighbouring pieces can join, "*" and "**" into "***" for example, so the check is on the
    // finished pattern and not on the pieces.
    if (pattern.find(u"***") != std::u16string::npos) continue;  // runs of stars only as * or **
    if (pattern.find(u"**/") != std::u16string::npos) continue;  // "**/" may match nothing: not modelled
    std::u16string name;
    // Lengths run from 0 to 7, so empty names are tried too.
    const std::uint32_t length = next(8);
    for (std::uint32_t i = 0; i < length; ++i) name += letters[next(letters.size())];
    const bool expected = referenceMatch(pattern, name);
    matched += expected ? 1 : 0;
    ASSERT_EQ(GlobMatch(pattern, name), expected) << narrow(pattern) << " vs " << narrow(name);
  }
  // Guards the test itself: two matchers that nearly always say no would agree without proving
  // much.
  EXPECT_GT(matched, 100) << "the random cases should match now and then";
}
