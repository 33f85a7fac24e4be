// Replacement templates: every form, as the single replace of find next and as replace all give
// it (one expander serves both), against the expected replacement of the first match.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/search/document/DocumentFind.h"
#include "app/search/replace/ReplaceEngine.h"
#include "app/search/replace/ReplaceTemplate.h"
#include "ReplaceSpecs.h"

namespace wexo::search {
namespace {

std::string replaceTemplateNarrow(std::u16string_view text) {
  std::string out;
  for (const char16_t c : text) {
    if (c >= 32 && c < 127) out.push_back(static_cast<char>(c));
    else out += "<" + std::to_string(static_cast<unsigned>(c)) + ">";
  }
  return out;
}

struct TReplaceTemplateCase {
  std::u16string Subject, Expression, Template, Out;
};

std::vector<TReplaceTemplateCase> replaceTemplateCases() {
  const std::u16string doc = u"foo bar baz";
  std::vector<TReplaceTemplateCase> cases = {
      {doc, u"(b)ar", u"\\U1", u"B"},
      {doc, u"(b)(ar)", u"\\u2\\L1", u"ARb"},
      {u"x hello WORLD y", u"(hello WORLD)", u"\\I1", u"Hello World"},
      {u"x hello WORLD y", u"(hello WORLD)", u"\\F1", u"Hello WORLD"},
      {u"x hello WORLD y", u"(hello WORLD)", u"\\l1|\\i1|\\f1", u"hello world|Hello World|Hello WORLD"},
      {doc, u"(b)ar", u"$`", u"foo "},  // the document before the match
      {doc, u"(b)ar", u"$'", u" baz"},  // after it
      {doc, u"(b)ar", u"\\`|\\'", u"foo | baz"},
      {doc, u"(b)ar", u"[$_]", u"[foo bar baz]"},
      {doc, u"(b)ar", u"$&", u"bar"},
      {doc, u"(b)ar", u"\\&$0\\0", u"barbarbar"},
      {doc, u"(b)ar", u"$$", u"$"},
      {doc, u"(b)ar", u"\\$\\\\", u"$\\"},
      {doc, u"(b)ar", u"${1}", u"b"},
      {doc, u"(b)(a)(r)", u"$+", u"r"},
      {doc, u"(b)(a)(r)", u"\\+", u"r"},
      {doc, u"(?<first>b)ar", u"${first}-\\g<first>-\\g<1>", u"b-b-b"},
      {doc, u"(?<first>b)ar", u"${nope}", u"${nope}"},    // an unknown name stands for itself
      {doc, u"(?<first>b)ar", u"\\g<nope>", u"\\g<nope>"},
      {doc, u"(b)ar", u"${1", u"${1"},                    // no closing brace
      {doc, u"(b)ar", u"$12", u"b2"},                     // two digits only when that group exists
      {doc, u"(b)ar", u"\\12", u"b2"},
      {doc, u"(b)(x)?ar", u"[$2]", u"[]"},                // a group that took no part
      {doc, u"(b)ar", u"[$7]", u"[]"},                    // a group the expression does not have
      {doc, u"(b)ar", u"\\q\\", u"\\q\\"},                // other escapes stand for themselves
      {doc, u"(b)ar", u"\\Ux", u"\\Ux"},                  // a case form without a group number
      {doc, u"bar", u"$", u"$"},
      {doc, u"bar", u"plain", u"plain"},
      {u"xa ya", u"(\\w)a", u"$1b", u"xb"},
      {u"k=v", u"(?<key>\\w)=(\\w)", u"${key}:$2 $$ [$&]", u"k:v $ [k=v]"},
      {u"ab", u"(a)(b)", u"$10|$2", u"a0|b"},
  };
  // Groups of twelve: "$12" is group 12 now.
  std::u16string twelve;
  std::u16string subject;
  for (int i = 0; i < 12; ++i) {
    twelve += u"(.)";
    subject.push_back(static_cast<char16_t>(u'a' + i));
  }
  cases.push_back({subject, twelve, u"$12\\11", u"lk"});
  return cases;
}

TEST(ReplaceTemplateTest, SingleReplaceAndReplaceAllExpandEveryForm) {
  for (const TReplaceTemplateCase& c : replaceTemplateCases()) {
    SCOPED_TRACE(replaceTemplateNarrow(c.Expression) + " -> " + replaceTemplateNarrow(c.Template));
    TDocumentRegexFind find;
    ASSERT_TRUE(find.Prepare(c.Expression, true));
    TDocumentHit hit;
    ASSERT_EQ(find.Forward(c.Subject, 0, false, hit), TDocumentFindStatus::Found);
    EXPECT_EQ(replaceTemplateNarrow(find.Replacement(c.Template, c.Subject)), replaceTemplateNarrow(c.Out));
    // Replace all, over the first match alone.
    const TReplaceResult result = ReplaceAllInText(c.Subject, RegexSpec(c.Expression, c.Template), hit.From, hit.From);
    ASSERT_EQ(result.Status, TReplaceStatus::Replaced);
    const std::u16string expected =
        c.Subject.substr(0, hit.From) + c.Out + c.Subject.substr(hit.From + hit.Length);
    EXPECT_EQ(replaceTemplateNarrow(BuildReplacedText(c.Subject, result)), replaceTemplateNarrow(expected));
  }
}

TEST(ReplaceTemplateTest, OnlyTheSubjectFormsReadTheTextAroundTheMatch) {
  EXPECT_TRUE(TemplateRefersToSubject(u"x$`"));
  EXPECT_TRUE(TemplateRefersToSubject(u"\\'"));
  EXPECT_TRUE(TemplateRefersToSubject(u"$_"));
  EXPECT_FALSE(TemplateRefersToSubject(u"$1\\_"));
}

}  // namespace
}  // namespace wexo::search
