// The theme manager's element list without widgets: which rows a profile shows for all languages
// or one highlighter, the groups a syntax file names, the values read through the editors'
// resolver, storing and resetting a row, the click actions, and the hit zones of every kind.
#include <QDir>
#include <QFile>

#include <map>
#include <set>

#include "../AppTestSupport.h"
#include "app/themes/ColorElementList.h"
#include "app/themes/ThemeColors.h"
#include "text/ini/MemIni.h"

using namespace wexo;
using namespace wexo::app;
namespace pq = wexo::platform::qt;

namespace {

// Builds rows from a settings table, changes them through click codes, and checks what storing and
// resetting leave in that table. The fixture's load() turns the Theme_Test section into a vector
// of rows, which are snapshots: a key set later shows only after another load. ClickElement works
// on a row alone, while StoreElement and ResetElement take the row together with the table and
// update both. Keys of one highlighter carry its name as a prefix, such as PHP_CommentColor, and
// lookups fall back to the unprefixed key. The last two tests need no table, since stepping and
// hit testing depend on the row and its geometry.
const QString kElementSection = QStringLiteral("Theme_Test");

// GoogleTest creates a new fixture object for each test, so keys set in one test cannot reach
// another.
class ColorElementListTest : public ::testing::Test {
protected:
  void SetUp() override {
    test::guiApplication();
    // The temporary folder is new and holds no Wexo.ini yet, so the table starts empty and unset
    // values are the built-in defaults.
    FIni = std::make_unique<TMemIniFileW>(FFolder.path() + "/Wexo.ini", IniEncoding::Utf16LE);
  }

  // Each call overwrites the same Test.syx. The local QFile closes when the function returns, so
  // the text is on disk before the caller passes the path to load(). EXPECT is used because ASSERT
  // cannot leave a function that returns a value.
  QString writeSyntax(const QByteArray& text) const {
    const QString path = test::qpath(FFolder) + QStringLiteral("/Test.syx");
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(text);
    return path;
  }
  void set(std::u16string_view key, const std::u16string& value) { FIni->WriteString(kElementSection.toStdU16String(), key, value); }
  bool has(std::u16string_view key) const { return FIni->ValueExists(kElementSection.toStdU16String(), key); }
  std::u16string get(std::u16string_view key) const { return FIni->ReadString(kElementSection.toStdU16String(), key, u"<none>"); }

  // An empty hl asks for the theme-wide rows, and an empty syntaxFile leaves the fixed group rows
  // in place. The caption callback hands back the fallback it is given, so captions do not depend
  // on a language file.
  std::vector<TColorElement> load(const QString& hl, const QString& syntaxFile = {}) const {
    const auto caption = [](const QString&, const QString& fallback) { return fallback; };
    return LoadColorElements(*FIni, {kElementSection, hl}, syntaxFile, caption);
  }
  // The type is needed where two rows share a name, as GutterLine does. The result points into the
  // given vector: it must not outlive it, so callers passing a temporary load() copy the row or
  // read it within the same expression.
  static const TColorElement* find(const std::vector<TColorElement>& rows, const QString& name, TElementType type) {
    for (const TColorElement& row : rows) {
      if (row.Name == name && row.ElementType == type) return &row;
    }
    return nullptr;
  }
  // The first row with the name wins, which is enough for names that occur once.
  static const TColorElement* find(const std::vector<TColorElement>& rows, const QString& name) {
    for (const TColorElement& row : rows) {
      if (row.Name == name) return &row;
    }
    return nullptr;
  }

  // Declared before FIni, so the folder is destroyed after the table whose path lies inside it.
  test::TemporaryFolder FFolder;
  std::unique_ptr<TMemIniFileW> FIni;
};

TEST_F(ColorElementListTest, RowsFollowTheHighlighterAndItsSyntaxFile) {
  const std::vector<TColorElement> all = load({});
  // ASSERT rather than EXPECT, because the lines below index into the vector.
  ASSERT_EQ(all.size(), 56u);
  EXPECT_EQ(all.front().Name, "Default");
  EXPECT_EQ(all[1].Name, "Selection");
  // Indexes 12 to 26 hold the numbered group rows, 26 - 12 + 1 = 15 of them. The same 15 is
  // subtracted in the last count of this test.
  EXPECT_EQ(all[12].Name, "Keyword1");
  EXPECT_EQ(all[12].Caption, "Keyword1");
  EXPECT_EQ(all[26].Name, "Block5");
  EXPECT_EQ(all[26].Caption, "Block5");
  EXPECT_EQ(all.back().Name, "HexViewANSI");
  for (const TColorElement& row : all) EXPECT_FALSE(row.Individual) << row.Name.toStdString();
  // The gutter line shows twice: the line and the fold glyphs.
  EXPECT_NE(find(all, "GutterLine", TElementType::elmGutterLine), nullptr);
  EXPECT_NE(find(all, "GutterLine", TElementType::elmGutterFold), nullptr);

  struct Case {
    const char* hl;
    std::size_t rows;
    std::set<QString> present, absent;
  };
  // The counts hang together: 56 rows less the six tied to a language (two HTML attribute rows,
  // the HTML and XML tag highlights, ASPTag and PHPTag) give 50 for Cpp. Html gets three of them
  // back, XML and PHP one each.
  const Case cases[] = {
      {"Cpp", 50, {}, {"HTMLAttribute", "ASPTag", "PHPTag", "HighlightHTMLTag", "HighlightXMLTag"}},
      {"HTML", 50, {}, {"HTMLAttribute", "HighlightHTMLTag"}},  // the names compare exactly
      {"Html", 53, {"HTMLAttribute", "HTMLAttributeValue", "HighlightHTMLTag"}, {"ASPTag", "HighlightXMLTag"}},
      {"XML", 51, {"HighlightXMLTag"}, {"HTMLAttribute"}},
      {"PHP", 51, {"PHPTag"}, {"ASPTag"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hl);
    const std::vector<TColorElement> rows = load(QString::fromLatin1(c.hl));
    EXPECT_EQ(rows.size(), c.rows);
    for (const QString& name : c.present) EXPECT_NE(find(rows, name), nullptr) << name.toStdString();
    for (const QString& name : c.absent) EXPECT_EQ(find(rows, name), nullptr) << name.toStdString();
  }

  // Group names from the syntax file; tags continue the keyword numbers; a gap ends the blocks.
  const QString syntax = writeSyntax(
      "[Options]\nSymbolWordsA=foo bar\n[Keywords]\nReserved=if else\nTypes=int\n[Tags]\nElements=a b\n"
      "[Block]\n1_Name=Heredoc\n2_Name=Nowdoc\n4_Name=Later\n");
  const std::vector<TColorElement> rows = load(QStringLiteral("Cpp"), syntax);
  // Looks up by caption, because a name from the syntax file appears there while Name keeps the
  // numbered slot used for the keys.
  const auto named = [&](const char* caption) -> const TColorElement* {
    for (const TColorElement& row : rows) {
      if (row.Caption == QLatin1String(caption)) return &row;
    }
    return nullptr;
  };
  ASSERT_NE(named("Reserved"), nullptr);
  EXPECT_EQ(named("Reserved")->Name, "Keyword1");
  EXPECT_EQ(named("Reserved")->Color, pq::RGB(0, 0, 255));
  EXPECT_EQ(named("Types")->Name, "Keyword2");
  EXPECT_EQ(named("Types")->Color, pq::RGB(255, 102, 51));
  ASSERT_NE(named("Elements"), nullptr);
  EXPECT_EQ(named("Elements")->Name, "Keyword3");
  EXPECT_EQ(named("Elements")->Color, GroupPaletteColor(3, 3));  // the editors' default for the tag run
  EXPECT_EQ(named("Heredoc")->Name, "Block1");
  EXPECT_EQ(named("Nowdoc")->Name, "Block2");
  // The syntax text has no 3_Name, so counting stops after Nowdoc and 4_Name is not reached. No
  // empty Block3 row is left either.
  EXPECT_EQ(named("Later"), nullptr);
  EXPECT_EQ(find(rows, "Block3"), nullptr);
  EXPECT_NE(find(rows, "SymbolWordsA"), nullptr);
  EXPECT_EQ(find(rows, "SymbolWordsB"), nullptr);
  EXPECT_EQ(find(rows, "Keyword4"), nullptr);
  // The 15 fixed group rows give way to three keyword rows (Reserved, Types and the tag run), two
  // blocks and the SymbolWordsA row: 50 - 15 + 3 + 2 + 1 = 41.
  EXPECT_EQ(rows.size(), 50u - 15u + 3u + 2u + 1u);

  // A name that is a path is no syntax file.
  EXPECT_TRUE(ElementSyntaxFile(QStringLiteral("../../etc/passwd")).isEmpty());
  EXPECT_TRUE(ElementSyntaxFile(QStringLiteral("a/b")).isEmpty());
}

TEST_F(ColorElementListTest, ValuesAreTheOnesTheEditorsResolve) {
  set(u"CommentColor", u"255");
  set(u"PHP_CommentColor", u"65280");
  set(u"PHP_SelectionColorBk", u"16711680");
  set(u"DefaultColorBk", u"-16777211");  // a system colour stays one
  const std::vector<TColorElement> wide = load({});
  const std::vector<TColorElement> php = load(QStringLiteral("PHP"));
  // Colour numbers keep red in the low byte, so 255 is red and 65280 green. The theme-wide list
  // must ignore the PHP_ key, and the PHP list must prefer it.
  EXPECT_EQ(find(wide, "Comment")->Color, 255);
  EXPECT_EQ(find(php, "Comment")->Color, 65280);
  EXPECT_TRUE(find(php, "Selection")->Individual);
  EXPECT_FALSE(find(php, "Comment")->Individual);  // the test key is the background
  EXPECT_EQ(find(wide, "Default")->ColorBk, -16777211);

  // Where nothing is stored, the list shows the editors' own defaults.
  const TThemeColors theme(*FIni, kElementSection);
  // None of these elements has a key in the table, so both sides fall through to defaults. A
  // default changed in one place only would fail here.
  for (const char* name : {"BraceHighlight", "SyncEdit", "Symbol", "LineHighlight", "String", "FoldMark"}) {
    const TColorElement* row = find(wide, QString::fromLatin1(name));
    ASSERT_NE(row, nullptr) << name;
    EXPECT_EQ(row->Color, theme.ReadColor({}, QString::fromLatin1(name), ThemeAttr::Color)) << name;
  }
  EXPECT_EQ(find(wide, "CursorLine")->LineStyle, theme.Integer({}, u"CursorLine", ThemeAttr::Type));
  // A token without a background of its own shows its switch off.
  EXPECT_FALSE(find(wide, "String")->EnableColorBk);
  set(u"StringColorBk", u"123");
  // Loads again because wide was built before the key was set. Any stored background other than no
  // colour, here 123, turns the switch on.
  EXPECT_TRUE(find(load({}), "String")->EnableColorBk);
}

TEST_F(ColorElementListTest, StoringWritesTheKindsKeysAndResetRemovesEveryOwnKey) {
  std::vector<TColorElement> rows = load(QStringLiteral("PHP"));
  // A copy, since StoreElement changes the row it is given and rows serves again further down.
  TColorElement comment = *find(rows, "Comment");
  comment.Color = 1234;
  comment.FontBold = true;
  StoreElement(*FIni, {kElementSection, QStringLiteral("PHP")}, comment);
  EXPECT_TRUE(comment.Individual);
  EXPECT_EQ(get(u"PHP_CommentColor"), u"1234");
  EXPECT_EQ(get(u"PHP_CommentBold"), u"1");
  // The test changed neither the background nor italic, yet both keys are written: storing covers
  // the kind's whole set, not just the edited values. The background key is also what makes the
  // row individual.
  EXPECT_TRUE(has(u"PHP_CommentColorBk"));
  EXPECT_TRUE(has(u"PHP_CommentItalic"));
  EXPECT_FALSE(has(u"CommentColor"));

  // The tag-highlight and hex rows stay theme-wide; the brace style is one for the profile.
  TColorElement xml = *find(load(QStringLiteral("XML")), "HighlightXMLTag");
  xml.Color = 77;
  StoreElement(*FIni, {kElementSection, QStringLiteral("XML")}, xml);
  EXPECT_EQ(get(u"HighlightXMLTagColor"), u"77");
  EXPECT_FALSE(has(u"XML_HighlightXMLTagColor"));
  EXPECT_FALSE(xml.Individual);
  TColorElement brace = *find(rows, "BraceHighlight");
  // Code 20 picks the underline style. The three styles exclude each other, so storing writes 1
  // for Underlined and 0 for the other two, without the PHP_ prefix.
  ASSERT_EQ(ClickElement(brace, 20), TElementClick::Changed);
  StoreElement(*FIni, {kElementSection, QStringLiteral("PHP")}, brace);
  EXPECT_EQ(get(u"BraceHighlightBoldText"), u"0");
  EXPECT_EQ(get(u"BraceHighlightUnderlined"), u"1");
  EXPECT_EQ(get(u"BraceHighlightFramed"), u"0");

  // The background switch: off stores no colour, on again keeps it none until one is picked.
  TColorElement text = *find(rows, "Text");
  text.ColorBk = 500;
  text.EnableColorBk = true;
  ASSERT_EQ(ClickElement(text, 3), TElementClick::Changed);
  StoreElement(*FIni, {kElementSection, {}}, text);
  // 536870911 is 0x1FFFFFFF, the value of clNone. The 500 set above is gone, so switching on again
  // cannot bring it back.
  EXPECT_EQ(get(u"TextColorBk"), u"536870911");
  ASSERT_EQ(ClickElement(text, 3), TElementClick::Changed);
  EXPECT_EQ(text.ColorBk, pq::clNone);
  EXPECT_EQ(ClickElement(text, 2), TElementClick::PickBackground);
  text.EnableColorBk = false;
  EXPECT_EQ(ClickElement(text, 2), TElementClick::Nothing);

  // Reset: every key of the highlighter's own goes, also the ones the kind does not store.
  set(u"SelectionColorBk", u"99");
  set(u"PHP_SelectionColorBk", u"16711680");
  set(u"PHP_SelectionColorBkT", u"5");
  set(u"PHP_SelectionColorEnabled", u"0");
  set(u"PHP_SelectionWindowEdge", u"0");
  set(u"PHP_CommentColorBraces", u"0");
  // Loaded afresh, because rows was read before the PHP_Selection keys were set and would still
  // show the row as not individual.
  TColorElement selection = *find(load(QStringLiteral("PHP")), "Selection");
  ASSERT_TRUE(selection.Individual);
  EXPECT_EQ(selection.ColorBk, 16711680);
  // The click only answers that a reset is wanted. It has no access to the table, so the keys stay
  // until ResetElement runs.
  EXPECT_EQ(ClickElement(selection, 12), TElementClick::Reset);
  ResetElement(*FIni, {kElementSection, QStringLiteral("PHP")}, selection);
  for (std::u16string_view key : {u"PHP_SelectionColorBk", u"PHP_SelectionColorBkT", u"PHP_SelectionColorEnabled",
                                  u"PHP_SelectionWindowEdge"}) {
    EXPECT_FALSE(has(key)) << std::string(key.begin(), key.end());
  }
  EXPECT_FALSE(selection.Individual);
  // ResetElement also refreshes the row: with the PHP_ key gone, the value falls back to the
  // theme-wide 99.
  EXPECT_EQ(selection.ColorBk, 99);
  EXPECT_TRUE(has(u"SelectionColorBk"));
  ResetElement(*FIni, {kElementSection, QStringLiteral("PHP")}, comment);
  EXPECT_FALSE(has(u"PHP_CommentColor"));
  EXPECT_FALSE(has(u"PHP_CommentColorBraces"));
  EXPECT_EQ(comment.Color, TThemeColors(*FIni, kElementSection).ReadColor({}, u"Comment", ThemeAttr::Color));
}

TEST_F(ColorElementListTest, SelectorsStepAndWrap) {
  TColorElement line;
  line.ElementType = TElementType::elmGutterLine;
  line.LineStyle = 0;
  std::vector<int> seen;
  // Code 8 steps forward through styles 0 to 2, and the fourth click shows the wrap. The row is
  // then at 1, which is where the backward run with code 9 starts: 0, 2, 1, 0.
  for (int i = 0; i < 4; ++i) {
    (void)ClickElement(line, 8);
    seen.push_back(line.LineStyle);
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1}));
  seen.clear();
  for (int i = 0; i < 4; ++i) {
    (void)ClickElement(line, 9);
    seen.push_back(line.LineStyle);
  }
  EXPECT_EQ(seen, (std::vector<int>{0, 2, 1, 0}));

  TColorElement cursor;
  cursor.ElementType = TElementType::elmCursorLine;
  cursor.LineStyle = 1;
  // Style 0 is not offered for the cursor line. Starting at 1, single and double steps in both
  // directions must pass over it when they wrap.
  for (const int code : {23, 24, 23, 23, 24, 24}) {
    (void)ClickElement(cursor, code);
    EXPECT_NE(cursor.LineStyle, 0);
  }

  TColorElement fold;
  fold.ElementType = TElementType::elmGutterFold;
  // Fold glyphs run from 0 to 13. Code 17 steps down and wraps from 0 to 13, and code 18 steps up
  // and returns to 0.
  fold.NodeStyle = 0;
  (void)ClickElement(fold, 17);
  EXPECT_EQ(fold.NodeStyle, 13);
  (void)ClickElement(fold, 18);
  EXPECT_EQ(fold.NodeStyle, 0);
}

TEST_F(ColorElementListTest, EveryControlIsHitWhereItLiesAndNoneOverlap) {
  TElementListMetrics metrics;
  metrics.BoxSize = 14;
  metrics.GlyphSize = 16;
  // Six pixels for each character make the layout the same on machines with different fonts.
  metrics.TextWidth = [](const QString& text) { return 6 * static_cast<int>(text.size()); };
  const TElementLabels labels = TElementLabels::FromLanguage();
  // With a height of 20 the row covers y 40 to 59, so y 50 lies inside and y 10 above it.
  const QRect rowRect(0, 40, 700, 20);
  // The codes each kind offers (with a highlighter chosen: the marker, 12, too).
  const std::map<TElementType, std::set<int>> expected{
      {TElementType::elmBackground, {2, 12}},
      {TElementType::elmSyntax, {1, 2, 3, 4, 5, 6, 12}},
      {TElementType::elmColor, {1, 2, 12}},
      {TElementType::elmColorX, {1, 2, 3, 12}},
      {TElementType::elmGutter, {1, 2, 7, 12}},
      {TElementType::elmGutterLine, {1, 8, 9, 12}},
      {TElementType::elmGutterFold, {17, 18, 12}},
      {TElementType::elmMarginLine, {1, 10, 11, 12}},
      {TElementType::elmFrontColor, {1, 12}},
      {TElementType::elmColorXX, {1, 2, 16, 12}},
      {TElementType::elmColorSelection, {1, 2, 13, 14, 15, 12}},
      {TElementType::elmBraceHighlight, {1, 2, 3, 19, 20, 21, 22, 12}},
      {TElementType::elmColorStyleCheckbox, {1, 2, 3, 4, 5, 6, 25, 12}},
      {TElementType::elmCursorLine, {1, 23, 24, 12}},
  };
  for (const auto& [type, codes] : expected) {
    SCOPED_TRACE(static_cast<int>(type));
    TColorElement row;
    row.ElementType = type;
    const std::vector<TElementControl> controls = ElementControls(row, rowRect, metrics, labels, true);
    std::set<int> found;
    for (std::size_t i = 0; i < controls.size(); ++i) {
      const TElementControl& control = controls[i];
      found.insert(control.Code);
      // ElementControls and HitTestElement must agree on one layout: the centre of each listed
      // area has to give back that control's own code.
      EXPECT_EQ(HitTestElement(row, rowRect, control.Area.center(), metrics, labels, true), control.Code);
      // Starting at i + 1 compares each pair once and no control with itself.
      for (std::size_t j = i + 1; j < controls.size(); ++j) {
        EXPECT_FALSE(control.Area.intersects(controls[j].Area)) << control.Code << " and " << controls[j].Code;
      }
      EXPECT_GE(control.Area.top(), rowRect.top());
      EXPECT_LE(control.Area.bottom(), rowRect.bottom());
    }
    // Comparing whole sets catches a missing control as well as an unexpected one.
    EXPECT_EQ(found, codes);
    // Without a highlighter there is no marker and nothing to reset.
    EXPECT_EQ(HitTestElement(row, rowRect, QPoint(3, 50), metrics, labels, false), 0);
    EXPECT_EQ(HitTestElement(row, rowRect, QPoint(3, 10), metrics, labels, true), 0);  // above the row
  }
}

}  // namespace
