// Addresses in the text: the schemes in any letter case, the position test's address characters
// (the percent sign ends the hand), the address at a position with its stops (a click on the
// closing parenthesis or on the last character hands the address over without it), two
// addresses on a row, addresses soft-wrapped over several rows, and clicks with URL clicks off.
#include <gtest/gtest.h>

#include "../MemoTestSupport.h"
#include "memo/control/QXMemo.h"
#include "memo/urls/QXMemoUrls.h"

namespace wexo {
namespace {

TEST(UrlRules, SchemesAreFoundInAnyLetterCase) {
  const struct {
    std::u16string text;
    std::size_t from;
    std::size_t found;
  } cases[] = {
      {u"see http://a.b", 0, 4},   {u"HTTPS://A.B", 0, 0},       {u"x MailTo:me@x.y", 0, 2}, {u"ftp://f", 0, 0},
      {u"file:///tmp/a", 0, 0},    {u"http:/not", 0, std::u16string::npos},  {u"xhttp://a", 0, 1},
      {u"http://a http://b", 1, 9}, {u"news:x gopher://y", 0, std::u16string::npos}, {u"mailto", 0, std::u16string::npos},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TQXMemoUrls::FindScheme(c.text, c.from), c.found) << QString::fromStdU16String(c.text).toStdString();
}

TEST(UrlRules, ThePositionTestRunsOverAddressCharacters) {
  using R = std::vector<TUrlRange>;
  EXPECT_EQ(TQXMemoUrls::AddressRanges(u"(see http://a.b/c)", false), (R{{5, 18}})) << "brackets are address characters";
  EXPECT_EQ(TQXMemoUrls::AddressRanges(u"http://a/b%20c", false), (R{{0, 10}})) << "the percent sign ends it";
  EXPECT_EQ(TQXMemoUrls::AddressRanges(u"a http://x.y b mailto:u@v", false), (R{{2, 12}, {15, 25}}));
  EXPECT_EQ(TQXMemoUrls::AddressRanges(u"http://x", false), (R{{0, 8}})) << "up to the row's last character";
  EXPECT_EQ(TQXMemoUrls::AddressRanges(u"rest/of/it more", true), (R{{0, 10}})) << "a continued row";
  EXPECT_EQ(TQXMemoUrls::AddressRanges(u"%20x y", true), (R{{0, 6}})) << "a continued row that begins otherwise counts whole";
  EXPECT_TRUE(TQXMemoUrls::AddressRunsToEnd(u"see http://a.b/", false));
  EXPECT_FALSE(TQXMemoUrls::AddressRunsToEnd(u"see http://a.b/ ", false)) << "a trailing blank ends it";
  EXPECT_TRUE(TQXMemoUrls::AddressRunsToEnd(u"still/going", true));
  EXPECT_FALSE(TQXMemoUrls::AddressRunsToEnd(u"ends,here", true));
  EXPECT_TRUE(TQXMemoUrls::AddressRunsToEnd(u"ends) and http://new", true)) << "a new address after the end";
}

class UrlTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }
  void SetUp() override {
    test::useTestFont(memo);
    memo.resize(600, 300);
    memo.SetAllowURLClick(true);
    memo.OnURLClick = [this](TQXCustomMemo*, const std::u16string& url) { handed.push_back(url); };
  }
  TQXMemo memo;
  std::vector<std::u16string> handed;
};

TEST_F(UrlTest, TheAddressAtAPositionEndsAtItsStops) {
  memo.SetText(u"(see https://example.org/a) and x.html\r\nhttp://a.b/x%20y, next");
  const struct {
    int x, y;
    std::u16string address;
    bool hand;
  } cases[] = {
      {1, 0, u"", false},                          // "see"
      {10, 0, u"https://example.org/a", true},     // inside
      {25, 0, u"https://example.org/a", true},     // its last character
      {26, 0, u"https://example.org/a", true},     // the closing parenthesis
      {29, 0, u"", false},                         // "and"
      {12, 1, u"http://a.b/x%20y", false},         // past the percent sign: no hand, but the click
      {3, 1, u"http://a.b/x%20y", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(memo.GetURLStringAt(c.x, c.y), c.address) << c.x << "," << c.y;
    EXPECT_EQ(memo.IsPosInURL(memo.Lines().GetLineView(c.y), c.x, c.y), c.hand) << c.x << "," << c.y;
  }
  EXPECT_TRUE(memo.ClickURLAt(10, 0));
  EXPECT_FALSE(memo.ClickURLAt(1, 0));
  EXPECT_EQ(handed, std::vector<std::u16string>{u"https://example.org/a"});
  memo.SetAllowURLClick(false);
  EXPECT_FALSE(memo.IsPosInURL(memo.Lines().GetLineView(0), 10, 0));
}

TEST_F(UrlTest, AnAddressWrappedOverRowsIsHandedOverWhole) {
  const std::u16string address = u"https://example.org/a/very/long/path/that/goes/on/and/on/for/many/cells/of/the/row/index.html";
  memo.SetText(u"look " + address + u" then more words here");
  memo.SetRightMargin(30);
  memo.SetWrapAtRightMargin(true);
  memo.SetWordWrap(true);
  ASSERT_GE(memo.Lines().Count(), 4);
  ASSERT_TRUE(memo.Lines().IsLineWrapped(1));
  // Every character of the address, on whichever row, hands over the whole of it; the words
  // around it hand over nothing.
  const int first = 5, last = first + static_cast<int>(address.size());
  int offset = 0;
  for (int row = 0; row < memo.Lines().Count(); ++row) {
    const std::u16string_view text = memo.Lines().GetLineView(row);
    for (int x = 0; x < static_cast<int>(text.size()); ++x) {
      const int p = offset + x;
      if (text[static_cast<std::size_t>(x)] == u' ') continue;
      EXPECT_EQ(memo.GetURLStringAt(x, row), p >= first && p < last ? address : u"") << row << "," << x;
    }
    offset += static_cast<int>(text.size());
  }
  EXPECT_TRUE(memo.Lines().GetLineAttribute(1).URL());
  // Broken up by an edit, the rows below no longer continue an address.
  memo.SetText(u"look https://example.org/a and then the rest of this long line runs on and on");
  EXPECT_EQ(memo.GetURLStringAt(1, 1), u"");
  EXPECT_FALSE(memo.Lines().GetLineAttribute(1).URL());
}

}  // namespace
}  // namespace wexo
