// The list without a widget: the filter, the parts an entry is drawn in, the popup's size, the
// images of language-server kinds, what accepting inserts, and the entries' JSON form.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "CompletionSourcesSupport.h"
#include "syntax/support/LSPTypes.h"

namespace wexo {
namespace {

using test::TEngineRig;
using test::TRowsCompletionHost;
using test::U8;
using Words = std::vector<std::u16string>;

// Replaces the collected entries and keeps the given order. A non-empty emmet text is added last,
// with a bitmap marked IsEmmet; release() hands that bitmap to the list, so the caller must not
// delete it.
void Fill(TEngineRig& rig, const Words& entries, std::u16string_view emmet = {}) {
  rig.Engine.Collected().Clear();
  for (const std::u16string& e : entries) rig.Engine.Collected().Add(e);
  if (!emmet.empty()) {
    auto entry = std::make_unique<TQXBitmap>();
    entry->IsEmmet = true;
    rig.Engine.Collected().AddObject(emmet, entry.release());
  }
  // Comes after the last change to the list, so that the engine filters the new entries and not
  // the earlier ones.
  rig.Engine.CollectedChanged();
}

TEST(CompletionList, PrefixAndFuzzyFiltersKeepTheCollectedOrder) {
  TRowsCompletionHost host("", u"");
  TEngineRig rig(host);
  Fill(rig, {u"Text", u"attr", u"template", u"getElementById", u"document.getter"}, u"table");
  struct Case {
    bool Fuzzy;
    const char16_t* Typed;
    Words Visible;
  };
  // The cases run in this order on one engine and are not independent: the last one finds
  // "document.getter" for "g" only because the case before it typed "document.". In the fuzzy
  // cases the letters must occur in order: "gebi" fits getElementById, but "gbe" does not, as no e
  // follows its B.
  const Case cases[] = {
      {false, u"te", {u"Text", u"template"}},
      {false, u"", {u"Text", u"attr", u"template", u"getElementById", u"document.getter"}},  // no Emmet entry yet
      {false, u"ta", {u"table"}},                                                           // typing brings it in
      {true, u"gebi", {u"getElementById"}},
      {true, u"gbe", {}},
      {false, u"document.get", {u"document.getter"}},
      // After a filter with a ".", text without one is read after the same prefix.
      {false, u"g", {u"document.getter"}},
  };
  for (const Case& c : cases) {
    // The engine asks the host for this setting, so changing the host between two filters is
    // enough.
    host.Fuzzy = c.Fuzzy;
    rig.Engine.Filter(c.Typed);
    EXPECT_EQ(rig.Visible(), c.Visible) << U8(c.Typed);
  }
}

TEST(CompletionList, EntriesAreDrawnInParts) {
  struct Case {
    const char16_t* Text;
    bool Html;
    const char16_t *Name, *Middle, *Tail;
  };
  // Put together again, the three parts give the entry's text in every case. Without a name before
  // the bracket the whole text stays in Name, and "count: Integer" splits behind the colon, so the
  // blank belongs to Tail. With Html set, the text is not split.
  const Case cases[] = {
      {u"foo(a, b): int", false, u"foo", u"(a, b): ", u"int"},
      {u"foo", false, u"foo", u"", u""},
      {u"(a, b)", false, u"(a, b)", u"", u""},
      {u"count: Integer", false, u"count:", u"", u" Integer"},
      {u"foo(a, b): int", true, u"foo(a, b): int", u"", u""},
  };
  for (const Case& c : cases) {
    const TEntryParts parts = SplitEntryText(c.Text, c.Html);
    EXPECT_EQ(parts.Name, c.Name) << U8(c.Text);
    EXPECT_EQ(parts.Middle, c.Middle) << U8(c.Text);
    EXPECT_EQ(parts.Tail, c.Tail) << U8(c.Text);
  }
}

TEST(CompletionList, PopupSizeFollowsTheEntries) {
  // One entry: one row and the frame; 30 entries: 14 rows; a tall font: 40-pixel rows.
  EXPECT_EQ(AdaptPopupSize(13, 100, 1, 15, true).Height, 18 + 2);
  // The row count stops at 14, which gives 252 pixels; the 2 extra pixels of the one-entry popup
  // are not added here.
  EXPECT_EQ(AdaptPopupSize(13, 100, 30, 15, true).Height, 14 * 18);
  // The extra height is not constant: 13 gives rows of 18, five more, while 36 gives 40, four
  // more.
  EXPECT_EQ(AdaptPopupSize(36, 100, 30, 15, true).Height, 14 * 40);
  EXPECT_EQ(AdaptPopupSize(13, 100, 3, 15, true).Width, 15 + 100 + 120);
  // Only the last argument differs from the line above, and it accounts for 20 pixels of width.
  EXPECT_EQ(AdaptPopupSize(13, 100, 3, 15, false).Width, 15 + 100 + 100);
}

TEST(CompletionList, LanguageServerKindsChooseImages) {
  // Several kinds can share an image, such as 2 and 4 with 15, or 8 and 22 with 19. The protocol
  // defines no kind 99; it stands for an unknown number and gets 16.
  const std::pair<int, int> kinds[] = {{1, 30}, {2, 15}, {4, 15}, {6, 2}, {8, 19}, {22, 19}, {10, 14},
                                       {14, 0}, {15, 12}, {16, 17}, {17, 28}, {21, 1}, {23, 3}, {99, 16}};
  for (const auto& [kind, image] : kinds) EXPECT_EQ(LSPKindToImageIndex(kind), image) << kind;
}

TEST(CompletionList, AcceptingPlacesTheTextAndTheCaret) {
  struct Case {
    const char16_t* Text;  // "|" the caret; U+00AB and U+00BB around a selection
    const char16_t* Entry;
    const char16_t* Value;  // the entry's insert text, empty for none
    bool UserMenu;
    // Column where the replaced text begins. In "x = foo|" it is 4, so columns 4 to 7 give way to
    // the entry.
    int DotX;
    const char16_t* After;
  };
  // A "?" in the inserted text marks the caret and is removed. Without one the caret goes inside
  // the brackets, the quotes or the tag pair. For "<|" the value brings its own "<", and the
  // result still has just one. In "pri|nt(x)" the rest of the word is replaced too, and the
  // existing "(x)" stays in place of the entry's "(a)".
  const Case cases[] = {
      {u"x = foo|", u"foo(?)", u"", false, 4, u"x = foo(|)"},
      {u"<a cl|", u"class", u"class=\"\"", false, 3, u"<a class=\"|\""},
      {u"x = na|", u"name(args)", u"", false, 4, u"x = name(|args)"},
      {u"<|", u"div", u"<div></div>", false, 1, u"<div>|</div>"},
      {u"x = pri|nt(x)", u"println(a)", u"", false, 4, u"x = println|(x)"},
      // A user menu wraps the selection at the caret mark.
      {u"\u00ABx\u00BB|", u"bold", u"<b>?</b>", true, 0, u"<b>|x</b>"},
      {u"\u00ABx\u00BB|", u"plain", u"text", true, 0, u"text|"},
  };
  for (const Case& c : cases) {
    // Host and engine are new for each case, so no filter prefix or caret carries over.
    TRowsCompletionHost host("", u"");
    host.SetText(c.Text);
    TEngineRig rig(host);
    rig.Engine.Collected().Clear();
    auto entry = std::make_unique<TQXBitmap>();
    entry->sValue = c.Value;
    rig.Engine.Collected().AddObject(c.Entry, entry.release());
    rig.Engine.CollectedChanged();
    // An empty filter makes the single entry visible; Accept looks only among visible entries.
    rig.Engine.Filter(u"");
    rig.Settings.UserMenu = c.UserMenu;
    // Set by hand, because no request runs here that would record the position.
    rig.Engine.State().DotX = c.DotX;
    EXPECT_EQ(rig.Accept(c.Entry), c.After) << U8(c.Text);
  }
  // A value's form feed is a line break.
  TRowsCompletionHost host("", u"");
  host.SetText(u"|");
  TEngineRig rig(host);
  // The bitmap stays with the test and is passed by address, so this call needs no collected
  // entry.
  const TQXBitmap lines = [] {
    TQXBitmap b;
    b.sValue = u"a\fb";
    return b;
  }();
  EXPECT_EQ(rig.Engine.PlanPlainAccept(u"x", &lines, u"", 0, 0, 0, 0).Text, u"a\r\nb");
}

TEST(CompletionList, EntriesHaveTheProtocolsJsonForm) {
  TLSPCompletionItem item;
  EXPECT_TRUE(item.additionalTextEdits.empty());
  EXPECT_EQ(item.textEdit, nullptr);
  item.slabel = u"foo";
  item.kind = 3;
  item.resolved = true;
  // Parsed before checking, so the test does not depend on member order or spacing in the written
  // text.
  const nlohmann::json json = nlohmann::json::parse(item.AsJSON());
  EXPECT_EQ(json.at("label"), "foo");
  EXPECT_FALSE(json.contains("slabel"));
  // The resolved flag was set to true above, yet it stays out of the JSON.
  EXPECT_FALSE(json.contains("resolved"));

  const char* text = R"({"label":"x","kind":15,"insertTextFormat":2,"documentation":"plain",
    "textEdit":{"range":{"start":{"line":1,"character":2},"end":{"line":1,"character":4}},"newText":"y"},
    "additionalTextEdits":[{"range":{"start":{"line":0,"character":0},"end":{"line":0,"character":0}},"newText":"z"}],
    "commitCharacters":["."],"data":{"id":7}})";
  TLSPCompletionItem read;
  // Fatal, since the checks below read members that only a successful read fills in.
  ASSERT_TRUE(read.AssignFromJSON(text));
  EXPECT_EQ(read.slabel, u"x");
  EXPECT_EQ(read.insertTextFormat, 2u);
  ASSERT_NE(read.textEdit, nullptr);
  EXPECT_EQ(read.textEdit->newText, u"y");
  EXPECT_EQ(read.textEdit->range.startPos.character, 2u);
  ASSERT_EQ(read.additionalTextEdits.size(), 1u);
  // The input gives the documentation as a bare string; it ends up in the value member.
  EXPECT_EQ(read.documentation.value, u"plain");
  // The data member keeps its JSON as text. Comparing parsed forms ignores differences in spacing.
  EXPECT_EQ(nlohmann::json::parse(read.data), nlohmann::json::parse(R"({"id":7})"));
  // Written again, the members are the same; a copy owns copies of the edits.
  TLSPCompletionItem copy(read);
  // Different addresses show that the copy has its own edit, so changing or destroying one item
  // does not affect the other.
  EXPECT_NE(copy.textEdit.get(), read.textEdit.get());
  EXPECT_EQ(nlohmann::json::parse(copy.AsJSON()), nlohmann::json::parse(read.AsJSON()));
  const nlohmann::json range = nlohmann::json::parse(read.textEdit->AsJSON()).at("range");
  EXPECT_TRUE(range.contains("start") && range.contains("end"));
  TLSPTextDocumentContentChangeEvent change;
  change.rangeLength = 3;
  // The length was set to 3 and is still not written for an event whose other members keep their
  // defaults.
  EXPECT_FALSE(nlohmann::json::parse(change.AsJSON()).contains("rangeLength"));
  EXPECT_FALSE(read.AssignFromJSON("not json"));
  // A failed read leaves the item as it was, with the label from the earlier successful read.
  EXPECT_EQ(read.slabel, u"x");
}

}  // namespace
}  // namespace wexo
