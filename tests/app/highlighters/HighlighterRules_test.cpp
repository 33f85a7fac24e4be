// The settings rules of highlighter choice, without a window: which highlighter an extension
// names, the large-file limit at its boundary, the redirect line of a definition file (and the
// refusal of one that points outside the Syntax folder), the New menu's extensions, and what
// activating a highlighter writes.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>

#include "../AppTestSupport.h"
#include "app/highlighters/Highlighters.h"
#include "text/ini/MemIni.h"

using namespace wexo;
using namespace wexo::app;

namespace {

// Checks the functions that find, list and activate highlighters against settings tables that each
// test fills for itself. A path is reduced to a lookup extension, the FileExt section turns that
// into a highlighter name, and the first line of a definition file may redirect to another
// definition. Activation and extension assignment write to the table, and rulesRead reads the
// results back. Files on disk are touched only where the first lines of shipped definitions are
// read.
std::unique_ptr<TMemIniFileW> rulesTable() { return std::make_unique<TMemIniFileW>(std::string(), IniEncoding::Utf16LE); }

// A key that does not exist reads as empty text, just like an empty value; where the difference
// matters, a test asks ValueExists.
QString rulesRead(const TMemIniFileW& ini, std::u16string_view section, std::u16string_view key) {
  return QString::fromStdU16String(ini.ReadString(section, key, u""));
}

TEST(HighlighterRules, AnExtensionNamesItsHighlighterAndAFileWithoutOneTheBlankHighlighter) {
  auto ini = rulesTable();
  ini->WriteString(u"FileExt", u".py", u"Python");
  ini->WriteString(u"FileExt", u".log", u"0");
  ini->WriteString(u"FileExt", u".syx", u"SynFile");
  ini->WriteString(u"FileExt", u".makefile", u"Makefile");
  ini->WriteString(u"EditorMisc", u"BlankHighlighter", u"Shell");
  struct Case {
    const char* extension;
    const char* expected;
  };
  // The stored "0" is handed back as it stands, while SynFile yields no name. The blank
  // highlighter serves the empty extension alone: .xyz, which has no entry, does not fall back to
  // it.
  const Case cases[] = {{".py", "Python"}, {".log", "0"}, {".syx", ""}, {".makefile", "Makefile"}, {"", "Shell"}, {".xyz", ""}};
  for (const Case& c : cases) {
    EXPECT_EQ(HighlighterForExtension(ini.get(), QString::fromLatin1(c.extension)), QString::fromLatin1(c.expected)) << c.extension;
  }
  EXPECT_EQ(HighlighterForExtension(nullptr, QStringLiteral(".py")), QString());
}

TEST(HighlighterRules, TheLookupExtensionIsLowerCaseWithItsPeriodAndMakefilesGetTheirOwn) {
  // The file name Makefile counts in any case, but only as a whole name, so GNUmakefile has no
  // extension. A name that starts with a period is its own extension, and of several extensions
  // the last one counts.
  const std::pair<const char*, const char*> cases[] = {
      {"/src/a.CPP", ".cpp"}, {"/src/Makefile", ".makefile"}, {"/src/MAKEFILE", ".makefile"}, {"/src/GNUmakefile", ""},
      {"/home/u/.bashrc", ".bashrc"}, {"/src/README", ""}, {"/src/x.tar.gz", ".gz"}};
  for (const auto& [path, expected] : cases) {
    EXPECT_EQ(HighlighterLookupExtension(QString::fromLatin1(path)), QString::fromLatin1(expected)) << path;
  }
  EXPECT_EQ(NormalizedExtension(QStringLiteral("CPP")), QStringLiteral(".cpp"));
  EXPECT_EQ(NormalizedExtension(QStringLiteral(".Py")), QStringLiteral(".py"));
  // Empty input stays empty and does not become a lone period.
  EXPECT_EQ(NormalizedExtension(QString()), QString());
}

TEST(HighlighterRules, TheLargeFileLimitCountsWholeMebibytesAndIsOffByDefault) {
  auto ini = rulesTable();
  constexpr std::int64_t kLimit = std::int64_t{300} * 1048576;
  // Without the LargeFileLimit switch even 5 GiB is accepted.
  EXPECT_FALSE(IsTooLargeToHighlight(ini.get(), std::int64_t{5} << 30));
  ini->WriteString(u"EditorMisc", u"LargeFileLimit", u"1");
  // No value is set yet, so 300 MiB applies. A file of exactly 314,572,800 bytes still passes, and
  // one byte more is too large.
  EXPECT_FALSE(IsTooLargeToHighlight(ini.get(), kLimit));
  EXPECT_TRUE(IsTooLargeToHighlight(ini.get(), kLimit + 1));
  EXPECT_TRUE(IsTooLargeToHighlight(ini.get(), std::int64_t{5} << 30));  // beyond 32 bits
  EXPECT_FALSE(IsTooLargeToHighlight(ini.get(), -1));                    // no file
  ini->WriteString(u"EditorMisc", u"LargeFileLimitValue", u"2");
  // The limit is now 2 MiB: 2,097,152 bytes pass, 2,097,153 do not.
  EXPECT_FALSE(IsTooLargeToHighlight(ini.get(), 2 * 1048576));
  EXPECT_TRUE(IsTooLargeToHighlight(ini.get(), 2 * 1048576 + 1));
}

TEST(HighlighterRules, TheActiveListIsSortedIgnoringCaseWithEachNameOnce) {
  auto ini = rulesTable();
  // The empty items disappear and "python" is dropped as a repeat of "Python", whose spelling
  // stays. A sort that minded case would put "b" behind "Python".
  ini->WriteString(u"Syntaxlist", u"List", u"|b|Python|A||python|C|");
  EXPECT_EQ(ActiveHighlighters(ini.get()), (QStringList{"A", "b", "C", "Python"}));
  EXPECT_TRUE(ActiveHighlighters(nullptr).isEmpty());
}

TEST(HighlighterRules, ARedirectLineNamesABareDefinitionFileAndOptionallyItsEmbeddedLanguage) {
  using K = TSyntaxRedirect::TKind;
  struct Case {
    const char* line;
    K kind;
    const char* file;
    const char* asp;
  };
  // The form is a name, a semicolon and a file, then optionally "|" and a language, closed by "}".
  // Separators of either kind and ".." are refused, so a redirect cannot leave its folder. Without
  // the closing brace the line is no redirect at all.
  const Case cases[] = {
      {";{$x;other.syx|VBScript}", K::Redirect, "other.syx", "VBScript"},
      {";{$PHP;Html.syx}", K::Redirect, "Html.syx", ""},
      {";{$x;../../etc/passwd}", K::Refused, "../../etc/passwd", ""},
      {";{$x;/etc/passwd|A}", K::Refused, "/etc/passwd", "A"},
      {";{$x;sub\\a.syx}", K::Refused, "sub\\a.syx", ""},
      {";{$x;..}", K::Refused, "..", ""},
      {";{$x;a.syx", K::None, "", ""},
      {"[Options]", K::None, "", ""},
      {";{$", K::None, "", ""},
  };
  for (const Case& c : cases) {
    const TSyntaxRedirect r = ParseSyntaxRedirect(QString::fromLatin1(c.line));
    EXPECT_EQ(r.Kind, c.kind) << c.line;
    // A refused line still reports its file and language, so those are compared too; only a line
    // that is no redirect is passed over.
    if (c.kind == K::None) continue;
    EXPECT_EQ(r.File, QString::fromLatin1(c.file)) << c.line;
    EXPECT_EQ(r.ASPLanguage, QString::fromLatin1(c.asp)) << c.line;
  }
}

TEST(HighlighterRules, TheFirstLineOfAShippedDefinitionIsReadInItsOwnEncoding) {
  const QString shipped = QStringLiteral(WEXO_TEST_DATA_DIR "/../../data/Syntax/");
  EXPECT_EQ(ReadSyntaxFirstLine(shipped + QStringLiteral("PHP.syx")), QStringLiteral(";{$PHP;Html.syx}"));  // UTF-16
  EXPECT_EQ(ReadSyntaxFirstLine(shipped + QStringLiteral("Cpp.syx")), QStringLiteral("[StandardExtensions]"));  // UTF-8
  // A file that does not exist gives an empty line, not an error.
  EXPECT_EQ(ReadSyntaxFirstLine(shipped + QStringLiteral("NoSuch.syx")), QString());
}

TEST(HighlighterRules, TheNewMenuTakesTheExtensionListOrGathersWholeNamesFromTheExtensionTable) {
  auto ini = rulesTable();
  // This list names .h, which the extension table lacks, so the result shows that an existing list
  // is used as it is.
  ini->WriteString(u"Cpp", u"Ext", u".cpp|.h");
  ini->WriteString(u"FileExt", u".c", u"C");
  ini->WriteString(u"FileExt", u".cpp", u"Cpp");
  ini->WriteString(u"FileExt", u".css", u"css");
  ini->WriteString(u"FileExt", u".i", u"c");
  EXPECT_EQ(HighlighterNewMenuExtensions(ini.get(), QStringLiteral("Cpp")), (QStringList{".cpp", ".h"}));
  // "C" is not a part of "Cpp" or "css".
  EXPECT_EQ(HighlighterNewMenuExtensions(ini.get(), QStringLiteral("C")), (QStringList{".c", ".i"}));
  // The gathered list is written back to the highlighter's section. Case is ignored, so .i, stored
  // with "c", belongs to "C".
  EXPECT_EQ(rulesRead(*ini, u"C", u"Ext"), QStringLiteral(".c|.i"));
  EXPECT_TRUE(HighlighterNewMenuExtensions(ini.get(), QStringLiteral("Nothing")).isEmpty());
  // Even an empty result is written. Only ValueExists can show that, as rulesRead returns the same
  // text for an absent key.
  EXPECT_TRUE(ini->ValueExists(u"Nothing", u"Ext"));
}

TEST(HighlighterRules, TheListFileNamesTheFirstHighlighterHandlingAnExtensionAsAWholeEntry) {
  auto list = rulesTable();
  list->WriteString(u"Alpha", u"Extensions", u".aa|.b|");
  list->WriteString(u"Beta", u"Extensions", u".b|.a|");
  EXPECT_EQ(ListedHighlighterForExtension(*list, QStringLiteral(".b")), QStringLiteral("Alpha"));
  // Alpha's .aa merely contains .a, so the search goes on to Beta. For .b, which both name, Alpha
  // wins as the first section.
  EXPECT_EQ(ListedHighlighterForExtension(*list, QStringLiteral(".a")), QStringLiteral("Beta"));
  EXPECT_EQ(ListedHighlighterForExtension(*list, QStringLiteral(".B")), QStringLiteral("Alpha"));
  EXPECT_EQ(ListedHighlighterForExtension(*list, QStringLiteral(".c")), QString());
  // The lists end with "|", so a plain split leaves an empty last item; an empty extension must
  // not match it.
  EXPECT_EQ(ListedHighlighterForExtension(*list, QString()), QString());
}

TEST(HighlighterRules, ActivatingWritesTheListItsCountTheFileAndTheThemeKeysAndTakesOverExtensions) {
  auto ini = rulesTable();
  ini->WriteString(u"Syntaxlist", u"List", u"Python|Cpp|");
  ini->WriteString(u"Syntaxlist", u"Count", u"2");
  ini->WriteString(u"FileExt", u".foo", u"Cpp");
  ini->WriteString(u"Cpp", u"Ext", u".cpp|.foo|.h");
  ActivateHighlighter(*ini, QStringLiteral("Foo"));
  // The extensions are put in lower case, so .FB is stored as .fb. Since .foo belonged to Cpp, it
  // must change in FileExt and also leave Cpp's own list, which keeps .cpp and .h.
  AssignExtensionsToHighlighter(*ini, QStringLiteral("Foo"), QStringLiteral(".foo|.FB|"));
  // The list is sorted again with Foo between the other two, and the count goes from 2 to 3.
  EXPECT_EQ(rulesRead(*ini, u"Syntaxlist", u"List"), QStringLiteral("Cpp|Foo|Python"));
  EXPECT_EQ(rulesRead(*ini, u"Syntaxlist", u"Count"), QStringLiteral("3"));
  EXPECT_EQ(rulesRead(*ini, u"Foo", u"File"), QStringLiteral("Foo.syx"));
  EXPECT_EQ(rulesRead(*ini, u"Foo", u"ThemeColorStyle"), QStringLiteral("1"));
  EXPECT_EQ(rulesRead(*ini, u"Foo", u"Theme"), QStringLiteral("Theme_Default"));
  EXPECT_EQ(rulesRead(*ini, u"Foo Gutter", u"ThemeColorStyle"), QStringLiteral("1"));
  EXPECT_EQ(rulesRead(*ini, u"Foo FontAndTabs", u"ThemeColorStyle"), QStringLiteral("1"));
  EXPECT_EQ(rulesRead(*ini, u"FileExt", u".foo"), QStringLiteral("Foo"));
  EXPECT_EQ(rulesRead(*ini, u"FileExt", u".fb"), QStringLiteral("Foo"));
  EXPECT_EQ(rulesRead(*ini, u"Cpp", u"Ext"), QStringLiteral(".cpp|.h"));
  EXPECT_EQ(rulesRead(*ini, u"Foo", u"Ext"), QStringLiteral(".foo|.fb"));
  // Activating an active highlighter again keeps the count true.
  ActivateHighlighter(*ini, QStringLiteral("foo"));
  EXPECT_EQ(rulesRead(*ini, u"Syntaxlist", u"List"), QStringLiteral("Cpp|Foo|Python"));
  EXPECT_EQ(rulesRead(*ini, u"Syntaxlist", u"Count"), QStringLiteral("3"));
}

}  // namespace
