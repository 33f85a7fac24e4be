// The JSON, XML and HTML tag lists over small documents: the entries with their tab prefixes
// and the TagId of every row, against tables written by hand from the format rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memo/structure/QXMemoTagScan.h"

namespace wexo {
namespace {

// Feeds small documents to ScanTags and compares what comes back, the indented entry list and one
// tag id per row, with hand-written tables. A single parameterized test body serves the JSON, HTML
// and XML tables: the rows go in through a TRowsTagScanSource, which also collects the ids the
// scan hands out. Scans that end as Unclosed or Interrupted have tests of their own. Where a test
// must itself decide what counts as code or when to stop, ServerBlockSource takes the place of the
// row source.
struct TagCase {
  const char* name;
  TTagScanKind kind;
  std::vector<std::u16string> rows;
  std::vector<std::u16string> entries;  // "\t" per level
  // The 1-based number of the last entry that begins on the row, or 0 when none does: a single row
  // holding five entries carries 5.
  std::vector<int> tagIds;              // per row
};

// GoogleTest finds this overload by argument lookup, so a failing case is reported by its name
// instead of a dump of its bytes.
void PrintTo(const TagCase& c, std::ostream* os) { *os << c.name; }

// Tabs become '>' so that the levels show in a failure message. Other characters are cut to one
// byte, so the tables have to stay within ASCII.
std::string Narrow(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out += c == u'\t' ? '>' : static_cast<char>(c);
  return out;
}

std::vector<std::string> Narrow(const std::vector<std::u16string>& v) {
  std::vector<std::string> out;
  for (const auto& s : v) out.push_back(Narrow(s));
  return out;
}

class TagScanTable : public ::testing::TestWithParam<TagCase> {};

// The result becomes part of the test's name, where GoogleTest accepts just letters, digits and
// underscores; case names therefore hold no blanks.
std::string CaseName(const ::testing::TestParamInfo<TagCase>& info) { return info.param.name; }

TEST_P(TagScanTable, EntriesAndRowIds) {
  const TagCase& c = GetParam();
  TRowsTagScanSource source(c.rows);
  std::vector<std::u16string> entries;
  // An assertion, not an expectation: the entries and ids are worth comparing only after a
  // finished scan.
  ASSERT_EQ(ScanTags(c.kind, source, entries), TTagScanResult::Finished);
  EXPECT_EQ(Narrow(entries), Narrow(c.entries));
  EXPECT_EQ(source.TagIds(), c.tagIds);
}

// In RowsAndValues the row with "k" begins entries 5 and 6 and so carries 6, while the row that
// closes the list begins nothing and carries 0. Commas, colons and brackets inside strings split
// and open nothing.
INSTANTIATE_TEST_SUITE_P(
    Json, TagScanTable,
    ::testing::Values(
        TagCase{"OneRowObject",
                TTagScanKind::Json,
                {u"{\"a\":1,\"b\":[true,null]}"},
                {u"{}", u"\t\"a\":1", u"\tb : []", u"\t\ttrue", u"\t\tnull"},
                {5}},
        TagCase{"RowsAndValues",
                TTagScanKind::Json,
                {u"{", u"  \"name\": \"x, y\",", u"  \"n\": -2.5,", u"  \"list\": [", u"    {\"k\": \"v\"},", u"    FALSE",
                 u"  ],", u"  \"flag\": true,", u"  \"s:t\": null", u"}"},
                {u"{}", u"\t\"name\": \"x, y\"", u"\t\"n\": -2.5", u"\tlist : []", u"\t\t{}", u"\t\t\t\"k\": \"v\"",
                 u"\t\tFALSE", u"\ttrue", u"\t\"s:t\": null"},
                {1, 2, 3, 4, 6, 7, 0, 8, 9, 0}},
        TagCase{"ScriptLabels",
                TTagScanKind::Json,
                {u"var config = {", u"  items: [1, 2],", u"  \"quoted\" : {}", u"};"},
                {u"var config {}", u"\titems : []", u"\tquoted : {}"},
                {1, 2, 3, 0}},
        TagCase{"StringsHideBrackets",
                TTagScanKind::Json,
                {u"[\"[a]\", \"{b}\", \"c:d\"]"},
                {u"[]"},
                {1}}),
    CaseName);

// Void and self-closed tags open no level, so the div after br, img and p stays directly under
// body. A void name must match as a whole: colgroup starts with "col" yet holds col as its child.
// The closing tag of input ends no level either, so span is still inside div and the p after it is
// back at the top.
INSTANTIATE_TEST_SUITE_P(
    Html, TagScanTable,
    ::testing::Values(
        TagCase{"VoidAndSelfClosing",
                TTagScanKind::Html,
                {u"<body>", u"<br><img src=\"a.png\"><p/>", u"<div class=\"x\" id=\"y\">text</div>", u"</body>"},
                {u"body", u"\tbr", u"\timg src=\"a.png\"", u"\tp", u"\tdiv class=\"x\""},
                {1, 4, 5, 0}},
        TagCase{"ScriptStyleAndCommentsAddNothing",
                TTagScanKind::Html,
                {u"<!DOCTYPE html>", u"<html>", u"<script>if (a<b) { x = '<i>'; }", u"</script><style>p{}</style>",
                 u"<!-- <b> -->", u"<p class='c'>", u"</p></html>"},
                {u"!DOCTYPE", u"html", u"\tp class='c'"},
                {1, 2, 0, 0, 0, 3, 0}},
        TagCase{"WholeVoidNames",
                TTagScanKind::Html,
                {u"<table><colgroup><col></colgroup><tr></tr></table>"},
                {u"table", u"\tcolgroup", u"\t\tcol", u"\ttr"},
                {4}},
        TagCase{"VoidClosingTagsCloseNothing",
                TTagScanKind::Html,
                {u"<div><input></input><span>", u"</span></div><p>"},
                {u"div", u"\tinput", u"\tspan", u"p"},
                {3, 4}}),
    CaseName);

// A tag belongs to the row where it opens: b starts on row 1 and ends on row 2, so row 2 carries
// 0. A tag that follows the end of a comment on the same row still counts, as c does in
// CommentOverRows.
INSTANTIATE_TEST_SUITE_P(
    Xml, TagScanTable,
    ::testing::Values(
        TagCase{"NestedWithAttributes",
                TTagScanKind::Xml,
                {u"<?xml version=\"1.0\"?>", u"<root>", u"  <item id=\"1\" kind=\"a\">text</item>", u"  <empty/>",
                 u"  <flag on/>", u"  <!-- <skip> -->", u"</root>"},
                {u"?xml version=\"1.0\"", u"root", u"\titem id=\"1\"", u"\tempty", u"\tflag on"},
                {1, 2, 3, 4, 5, 0, 0}},
        TagCase{"TagOverRows",
                TTagScanKind::Xml,
                {u"<a>", u"  <b x=\"1\"", u"     y=\"2\">", u"    <c", u"       z=\"3\"/>", u"    <d/>", u"  </b>",
                 u"</a>"},
                {u"a", u"\tb x=\"1\"", u"\t\tc", u"\t\td"},
                {1, 2, 0, 3, 0, 4, 0, 0}},
        TagCase{"CommentOverRows",
                TTagScanKind::Xml,
                {u"<a><!-- one", u"<b>", u"two --><c/></a>"},
                {u"a", u"\tc"},
                {1, 0, 2}}),
    CaseName);

// Each document ends inside a comment, a script or a server block that has no end, so the scan
// runs out of rows there and must not report Finished.
TEST(TagScan, UnclosedCommentOrScriptHandsNothingOver) {
  for (const auto& [kind, rows] :
       std::vector<std::pair<TTagScanKind, std::vector<std::u16string>>>{
           {TTagScanKind::Html, {u"<div>", u"<!-- never closed", u"<p>"}},
           {TTagScanKind::Html, {u"<script>", u"var a;"}},
           {TTagScanKind::Html, {u"<?php echo 1;"}},
           {TTagScanKind::Xml, {u"<a>", u"<!-- open"}}}) {
    TRowsTagScanSource source(rows);
    std::vector<std::u16string> entries;
    EXPECT_EQ(ScanTags(kind, source, entries), TTagScanResult::Unclosed);
  }
}

/** Rows where the first "?>" of a server block stands in a string and where the scan is
 *  stopped after a number of lines. */
class ServerBlockSource final : public TTagScanSource {
public:
  std::vector<std::u16string> Rows;
  // Each position the scan asks about, in order, so a test can check which "?>" were put to the
  // source.
  std::vector<std::pair<int, int>> Asked;
  // Far more than the rows used here, so a scan runs to its end unless a test lowers it.
  int StopAfter = 1000;
  int Lines = 0;
  int RowCount() override { return static_cast<int>(Rows.size()); }
  void Line(int row, TTagScanLine& line) override {
    line.Text = Rows[static_cast<std::size_t>(row)];
    line.Rows = 1;
  }
  // Answers false just for row 0, column 15, the "?>" inside the string literal of the server
  // block test; other positions count as code.
  bool CodeAt(int row, int column, bool bHereDoc) override {
    EXPECT_TRUE(bHereDoc);
    Asked.emplace_back(row, column);
    return !(row == 0 && column == 15);
  }
  void SetTagId(int, int) override {}
  // Counts its own calls and includes the current one: with StopAfter at 2 the first call answers
  // false and the second true.
  bool Interrupted() override { return ++Lines >= StopAfter; }
};

TEST(TagScan, ServerBlockEndsOnlyInCode) {
  ServerBlockSource source;
  source.Rows = {u"<p><?php $s = \"?>\";", u" ?><b>"};
  std::vector<std::u16string> entries;
  ASSERT_EQ(ScanTags(TTagScanKind::Html, source, entries), TTagScanResult::Finished);
  // The "?>" at column 15 is refused, so the block runs on to the one at row 1, column 1. The b
  // after it is then an ordinary child of the still open p.
  EXPECT_EQ(Narrow(entries), (std::vector<std::string>{"p", ">b"}));
  EXPECT_EQ(source.Asked, (std::vector<std::pair<int, int>>{{0, 15}, {1, 1}}));
}

TEST(TagScan, StoppedScanReportsInterrupted) {
  ServerBlockSource source;
  source.Rows = {u"<a>", u"<b>", u"<c>"};
  source.StopAfter = 2;
  std::vector<std::u16string> entries;
  EXPECT_EQ(ScanTags(TTagScanKind::Xml, source, entries), TTagScanResult::Interrupted);
}

}  // namespace
}  // namespace wexo
