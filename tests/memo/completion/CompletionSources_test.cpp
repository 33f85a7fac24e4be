// The completion sources over the shipped definitions and their support lists: per language and
// context, the entries in their order and what accepting one leaves in the row ("|" the caret).
#include <gtest/gtest.h>

#include "CompletionSourcesSupport.h"

namespace wexo {
namespace {

using test::First;
using test::TEngineRig;
using test::TRequest;
using test::TRowsCompletionHost;
using test::U8;
using Words = std::vector<std::u16string>;

struct TSourceCase {
  const char* File;
  const char16_t* Name;
  const char16_t* Text;
  TRequest Request;
  Words Entries;          // the first entries, in order
  std::size_t Count;      // how many there are
  const char16_t* Entry;  // the one accepted
  const char16_t* After;  // the caret row afterwards
  bool EndTags = false;
};

void Check(const TSourceCase& c) {
  SCOPED_TRACE(std::string(c.File) + " " + U8(c.Text));
  TRowsCompletionHost host(c.File, c.Name);
  host.EndTags = c.EndTags;
  host.SetText(c.Text);
  TEngineRig rig(host);
  const Words entries = rig.Request(c.Request);
  EXPECT_TRUE(rig.Built);
  EXPECT_EQ(First(entries, c.Entries.size()), c.Entries);
  EXPECT_EQ(entries.size(), c.Count);
  EXPECT_EQ(rig.Accept(c.Entry), c.After);
}

TEST(CompletionSources, Cpp) {
  const TSourceCase cases[] = {
      // "::" is a member trigger: the key is the expression with it.
      {"Cpp.syx", u"Cpp", u"  std::|", TRequest::Timer,
       {u"vector", u"string", u"string_view", u"unique_ptr"}, 11, u"unique_ptr", u"  std::unique_ptr<|>"},
      {"Cpp.syx", u"Cpp", u"std::ve|", TRequest::CtrlSpace, {u"vector"}, 1, u"vector", u"std::vector<|>"},
      // Ctrl+Space on a word: the user menu narrowed to it, also at the start of a row.
      {"Cpp.syx", u"Cpp", u"fo|", TRequest::CtrlSpace, {u"for"}, 1, u"for", u"for (auto& item : |) {}"},
      {"Cpp.syx", u"Cpp", u"  fo|", TRequest::CtrlSpace, {u"for"}, 1, u"for", u"  for (auto& item : |) {}"},
      {"Cpp.syx", u"Cpp", u"|", TRequest::CtrlSpace, {u"class", u"for", u"if", u"namespace", u"try"}, 5, u"class",
       u"class | {public:};"},
  };
  for (const TSourceCase& c : cases) Check(c);
}

TEST(CompletionSources, Python) {
  const TSourceCase cases[] = {
      {"Python.syx", u"Python", u"os.|", TRequest::Timer, {u"path", u"getcwd", u"listdir"}, 6, u"listdir",
       u"os.listdir(|)"},
      {"Python.syx", u"Python", u"x = sys.ar|", TRequest::CtrlSpace, {u"argv"}, 1, u"argv", u"x = sys.argv|"},
      {"Python.syx", u"Python", u"    de|", TRequest::CtrlSpace, {u"def"}, 1, u"def", u"    def |():"},
      // The type of the variable assigned above gives its members.
      {"Python.syx", u"Python", u"names = []\nnames.|", TRequest::Timer, {u"append", u"count", u"extend"}, 9, u"append",
       u"names.append(|)"},
      {"Python.syx", u"Python", u"d = {'a': 1}\nd.|", TRequest::Timer, {u"get", u"items", u"keys"}, 7, u"items",
       u"d.items(|)"},
  };
  for (const TSourceCase& c : cases) Check(c);
}

TEST(CompletionSources, JavaScript) {
  const TSourceCase cases[] = {
      {"JavaScript.syx", u"JavaScript", u"console.|", TRequest::Timer, {u"log", u"error", u"warn", u"info", u"table"}, 5,
       u"log", u"console.log(|)"},
      // The rest of the identifier goes; a bracket that follows it stays.
      {"JavaScript.syx", u"JavaScript", u"Math.fl|(x)", TRequest::CtrlSpace, {u"floor"}, 1, u"floor", u"Math.floor|(x)"},
      {"JavaScript.syx", u"JavaScript", u"var s = 'abc';\ns.|", TRequest::Timer, {u"length", u"charAt", u"includes"}, 11,
       u"charAt", u"s.charAt(|)"},
      // Word completion: the user menu and the document's words, narrowed to the word typed.
      {"JavaScript.syx", u"JavaScript", u"let counter = 1;\nco|", TRequest::WordTimer, {u"counter"}, 1, u"counter",
       u"counter|"},
  };
  for (const TSourceCase& c : cases) Check(c);
}

TEST(CompletionSources, HtmlTagsAttributesValuesAndClosingTags) {
  const TSourceCase cases[] = {
      {"Html.syx", u"Html", u"<|", TRequest::Timer, {u"a", u"abbr", u"address", u"area"}, 112, u"div", u"<div|"},
      // With closing tags at completion, before the row's end.
      {"Html.syx", u"Html", u"<|", TRequest::Timer, {u"a", u"abbr", u"address", u"area"}, 112, u"div", u"<div>|</div>",
       true},
      {"Html.syx", u"Html", u"<di|", TRequest::CtrlSpace, {u"dialog", u"div"}, 2, u"div", u"<div>|</div>", true},
      {"Html.syx", u"Html", u"<a |", TRequest::Timer, {u"accesskey", u"autocapitalize", u"autocorrect"}, 108, u"href",
       u"<a href=\"|\""},
      // Right after an attribute's opening quote: its values, replacing nothing.
      {"Html.syx", u"Html", u"<a target=\"|", TRequest::Timer, {u"_blank", u"_parent", u"_self", u"_top"}, 4, u"_blank",
       u"<a target=\"_blank|"},
      {"Html.syx", u"Html", u"<p>x</|", TRequest::Timer, {u"a", u"abbr", u"address"}, 99, u"p", u"<p>x</p>|"},
      // Outside any tag, Ctrl+Space: the user menu with the tags.
      {"Html.syx", u"Html", u"text |", TRequest::CtrlSpace, {u"!--", u"&amp;", u"&gt;", u"&lt;", u"&nbsp;"}, 119,
       u"&nbsp;", u"text &nbsp;|"},
  };
  for (const TSourceCase& c : cases) Check(c);
}

TEST(CompletionSources, CssPropertiesAndValues) {
  const TSourceCase cases[] = {
      {"css.syx", u"css", u"a { color:|", TRequest::Timer, {u"currentColor", u"hsl()", u"inherit", u"initial"}, 8,
       u"transparent", u"a { color:transparent|"},
      // A property is inserted with its colon (its values follow).
      {"css.syx", u"css", u"a { co|", TRequest::CtrlSpace, {u"color", u"color-scheme", u"column-count"}, 21, u"color",
       u"a { color:|"},
      {"css.syx", u"css", u"a { color: re|", TRequest::CtrlSpace, {u"revert"}, 1, u"revert", u"a { color: revert|"},
      {"css.syx", u"css", u"a { color: rgb|", TRequest::CtrlSpace, {u"rgb()"}, 1, u"rgb()", u"a { color: rgb(|)"},
  };
  for (const TSourceCase& c : cases) Check(c);
}

TEST(CompletionSources, RequestsThatFindNothingEndWithoutAList) {
  struct Case {
    const char* File;
    const char16_t* Name;
    const char16_t* Text;
    TRequest Request;
  };
  const Case cases[] = {
      {"css.syx", u"css", u"a {|", TRequest::Timer},                     // neither property nor word
      {"JavaScript.syx", u"JavaScript", u"nothing.|", TRequest::Timer},  // a member key without entries
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.Text));
    TRowsCompletionHost host(c.File, c.Name);
    host.SetText(c.Text);
    TEngineRig rig(host);
    EXPECT_TRUE(rig.Request(c.Request).empty());
    EXPECT_FALSE(rig.Engine.State().AutoCompleteDot);
  }
}

TEST(CompletionSources, TheHostsEmmetEntriesComeOnlyOutsideTagsAndBeforeAColon) {
  struct Case {
    const char* File;
    const char16_t* Name;
    const char16_t* Text;
    bool Asked;
  };
  const Case cases[] = {
      {"Html.syx", u"Html", u"text |", true},
      {"Html.syx", u"Html", u"<a |", false},
      {"css.syx", u"css", u"a { co|", true},
      {"css.syx", u"css", u"a { color: re|", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.Text));
    TRowsCompletionHost host(c.File, c.Name);
    host.OnHostList = [](std::u16string_view token, TElWideStringList& list, bool) {
      if (token != u"#emmet#") return;
      auto entry = std::make_unique<TQXBitmap>();
      entry->IsEmmet = true;
      entry->nr = 2;
      list.AddObject(u"ul>li", entry.release());
    };
    host.SetText(c.Text);
    TEngineRig rig(host);
    const Words entries = rig.Request(TRequest::CtrlSpace);
    const bool asked = std::find(host.HostTokens.begin(), host.HostTokens.end(), u"#emmet#") != host.HostTokens.end();
    EXPECT_EQ(asked, c.Asked);
    // With nothing typed an Emmet entry waits for the first character.
    EXPECT_EQ(std::find(entries.begin(), entries.end(), u"ul>li"), entries.end());
  }
}

}  // namespace
}  // namespace wexo
