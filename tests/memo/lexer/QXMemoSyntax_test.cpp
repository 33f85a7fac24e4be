// The editor's definition objects and the switches between embedded languages: the switch
// table on each side, the object a language tag selects, the settings copied from the window
// side's object, and freeing shared objects once.
#include <gtest/gtest.h>

#include <memory>

#include "LexerTestSupport.h"

namespace wexo {
namespace {

// Builds bare definitions that carry just a name and a script tag, puts them in the memo's syntax
// slots and checks which object a switch then selects. The slots are filled first and Installed()
// is called after them, before a test asks for an object. The window side (Main) and the worker
// side are driven by separate calls, each with its own TStyle. Expectations compare raw pointers,
// so an equal copy in place of the slot's own object would fail.
std::shared_ptr<TQXCustomMemoStyles> Named(const char16_t* name, TScriptType tag) {
  auto d = std::make_shared<TQXCustomMemoStyles>();
  d->SyntaxName = name;
  d->ScriptType = tag;
  return d;
}

class MemoSyntaxTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }

  /** An HTML document with PHP and the given extra slot. */
  void InstallHtml(bool withJS) {
    TQXMemoSyntax& syntax = memo.Syntax();
    // Drops whatever an earlier install left, so that a slot not filled below stays empty. A test
    // that passes withJS as false depends on the JS slot having no definition.
    syntax.FreeSyntaxStyles();
    html = Named(u"HTML", TScriptType::scHtml);
    php = Named(u"PHP", TScriptType::scPHP);
    TSyntaxEditorSlots& slot = syntax.Slots();
    // The main slot and the HTML slot share one object, which is why the tests expect html.get()
    // both for the main definition and for the HTML section.
    slot.SyntaxStyles = html;
    slot.HtmlStyle = html;
    slot.HtmlStylePHP = php;
    if (withJS) {
      js = Named(u"JS", TScriptType::scJS);
      slot.HtmlStyleJS = js;
    }
    slot.IsHtml = true;
    slot.HtmlMultiSyntax = true;
    syntax.Installed();
  }

  TQXMemo memo;
  std::shared_ptr<TQXCustomMemoStyles> html, php, js;
};

TEST_F(MemoSyntaxTest, WithoutHtmlEverySwitchKeepsTheObjectInForce) {
  InstallHtml(true);
  // Turned off after the install, so the PHP and JS slots are still filled. A switch that looked
  // just at the slots would return them here.
  memo.SetIsHtml(false);
  TStyle s = StartOfDocumentStyle();
  for (const TSyntaxSide side : {TSyntaxSide::Main, TSyntaxSide::Worker})
    for (const TScriptType t : {TScriptType::scPHP, TScriptType::scJS, TScriptType::scNone, TScriptType::scSVG})
      EXPECT_EQ(memo.Syntax().SetHtmlStylePointer(side, t, s, true), html.get());
}

TEST_F(MemoSyntaxTest, EnteringAndLeavingAnEmbeddedSection) {
  InstallHtml(false);
  TQXMemoSyntax& syntax = memo.Syntax();
  for (const TSyntaxSide side : {TSyntaxSide::Main, TSyntaxSide::Worker}) {
    // Each side starts from a fresh state, so the tags left by the first side's walk cannot
    // satisfy the second side's checks.
    TStyle s = StartOfDocumentStyle();
    syntax.SetHtmlStylePointer(side, TScriptType::scNone, s, false);
    EXPECT_EQ(syntax.Current(side), html.get());
    EXPECT_EQ(s.Properties.ScriptType, TScriptType::scHtml);

    EXPECT_EQ(syntax.SetHtmlStylePointer(side, TScriptType::scPHP, s, true), php.get());
    // Entering PHP has to remember where it came from: Old() holds the HTML object, and
    // ScriptTypeOld in the state holds its tag.
    EXPECT_EQ(syntax.Old(side), html.get());
    EXPECT_EQ(s.Properties.ScriptType, TScriptType::scPHP);
    EXPECT_EQ(s.Properties.ScriptTypeOld, TScriptType::scHtml);

    EXPECT_EQ(syntax.SetHtmlStylePointer(side, TScriptType::scNone, s, true), html.get());
    EXPECT_EQ(s.Properties.ScriptType, TScriptType::scHtml);

    // A language without a definition keeps the HTML object, and the state says so.
    EXPECT_EQ(syntax.SetHtmlStylePointer(side, TScriptType::scJS, s, true), html.get());
    EXPECT_EQ(s.Properties.ScriptType, TScriptType::scHtml);
  }
}

TEST_F(MemoSyntaxTest, TheTwoSidesKeepTheirOwnChoice) {
  InstallHtml(true);
  TQXMemoSyntax& syntax = memo.Syntax();
  TStyle a = StartOfDocumentStyle();
  TStyle b = StartOfDocumentStyle();
  syntax.SetHtmlStylePointer(TSyntaxSide::Main, TScriptType::scPHP, a, true);
  syntax.SetHtmlStylePointer(TSyntaxSide::Worker, TScriptType::scJS, b, true);
  // The worker switched last, yet the window side must still report PHP. A choice stored once for
  // both sides would show JS here.
  EXPECT_EQ(syntax.Current(TSyntaxSide::Main), php.get());
  EXPECT_EQ(syntax.Current(TSyntaxSide::Worker), js.get());
  EXPECT_EQ(syntax.CurrentScriptType(TSyntaxSide::Main), TScriptType::scPHP);
  EXPECT_EQ(syntax.CurrentScriptType(TSyntaxSide::Worker), TScriptType::scJS);
  // The shared objects' own tags are never written by a switch.
  EXPECT_EQ(php->ScriptType, TScriptType::scPHP);
  EXPECT_EQ(js->ScriptType, TScriptType::scJS);
}

TEST_F(MemoSyntaxTest, TheObjectOfALanguageTag) {
  TQXMemoSyntax& syntax = memo.Syntax();
  syntax.FreeSyntaxStyles();
  auto main = Named(u"Main", TScriptType::scNone);
  syntax.Slots().SyntaxStyles = main;
  syntax.Installed();
  EXPECT_EQ(syntax.SyntaxStylesForScriptType(TScriptType::scHtml), main.get());
  // A tag given as a raw number falls back to the main object, as do the HTML and PHP tags while
  // their slots are empty.
  EXPECT_EQ(syntax.SyntaxStylesForScriptType(static_cast<TScriptType>(10)), main.get());
  EXPECT_EQ(syntax.SyntaxStylesForScriptType(TScriptType::scPHP), main.get());
  InstallHtml(false);
  EXPECT_EQ(syntax.SyntaxStylesForScriptType(TScriptType::scNone), html.get());
  EXPECT_EQ(syntax.SyntaxStylesForScriptType(TScriptType::scPHP), php.get());
}

TEST_F(MemoSyntaxTest, JsonIsNamedExactly) {
  for (const auto& [name, json] : {std::pair{u"JSON", true}, std::pair{u"json", false}}) {
    // The init capture copies the structured binding into a variable of the lambda's own, which
    // does not rely on the compiler capturing bindings directly.
    test::InstallDefinition(memo, [name = name](TQXCustomMemoStyles& d) { d.SyntaxName = name; });
    EXPECT_EQ(memo.Syntax().MainIsJSON(), json);
  }
}

TEST_F(MemoSyntaxTest, SettingsComeFromTheWindowSidesObject) {
  InstallHtml(false);
  php->KeywordCase = true;
  php->NumericChars = u"0123456789abcdef";
  php->HexIdentifier = u"0x";
  php->Symbols = u"+-";
  TStyle s = StartOfDocumentStyle();
  memo.Syntax().SetHtmlStylePointer(TSyntaxSide::Main, TScriptType::scPHP, s, true);
  EXPECT_TRUE(memo.CaseSensitive());
  // The definition's characters come back in upper case. The number set gains a trailing E, and
  // the start set is followed by the prefix 0x as 0X.
  EXPECT_EQ(memo.Syntax().NumberChars(), u"0123456789ABCDEFE");
  EXPECT_EQ(memo.Syntax().NumberStartChars(), u"0123456789ABCDEF0X");
  EXPECT_EQ(memo.Syntax().HexNumberChars(), u"0X");
  EXPECT_EQ(memo.Syntax().Delimiters(), u"+-");
  // The worker's switches copy nothing.
  memo.Syntax().SetHtmlStylePointer(TSyntaxSide::Main, TScriptType::scNone, s, true);
  // Back on the HTML object, whose KeywordCase was left at its default, the flag drops again. The
  // worker's switch to PHP below must not raise it.
  EXPECT_FALSE(memo.CaseSensitive());
  memo.Syntax().SetHtmlStylePointer(TSyntaxSide::Worker, TScriptType::scPHP, s, true);
  EXPECT_FALSE(memo.CaseSensitive());
}

TEST_F(MemoSyntaxTest, SharedObjectsAreFreedOnce) {
  TQXMemoSyntax& syntax = memo.Syntax();
  auto shared = Named(u"Shared", TScriptType::scJS);
  std::weak_ptr<TQXCustomMemoStyles> watch = shared;
  syntax.Slots().SyntaxStyles = Named(u"HTML", TScriptType::scHtml);
  syntax.Slots().HtmlStyleJS = shared;
  syntax.Slots().HtmlStyleVB = shared;
  syntax.Slots().HtmlStyleASP = shared;
  // Gives up the test's own reference. Otherwise it would keep the object alive and watch could
  // not expire when the slots are freed.
  shared.reset();
  syntax.Installed();
  syntax.FreeSyntaxStyles();
  EXPECT_TRUE(watch.expired());
  // Current() and Old() hand out raw pointers, so they must be null once the objects are gone, or
  // they would dangle.
  EXPECT_EQ(syntax.Current(TSyntaxSide::Main), nullptr);
  EXPECT_EQ(syntax.Current(TSyntaxSide::Worker), nullptr);
  EXPECT_EQ(syntax.Old(TSyntaxSide::Main), nullptr);
  EXPECT_FALSE(memo.HasSyntax());
}

}  // namespace
}  // namespace wexo
