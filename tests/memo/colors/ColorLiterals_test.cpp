// Colour literals in a row: the row scanner (swatches) and the point recogniser (colour hint).
#include <gtest/gtest.h>

#include <string>

#include "common/CssColorNames.h"
#include "memo/colors/ColorLiterals.h"

namespace wexo {
namespace {

// Checks how colour literals are found in rows of text by running FindColorLiteral and
// ColorAtPoint over small samples. The scan tests go through ScanAll, which repeats the search
// along a row and folds the hits into one string to compare. The point tests fill a
// TColorPointContext, ask about a single column and read the answer from a TColorHintInfo. Both
// sides take colour names from the lookup below, which is handed over by address and so must
// outlive each call.
const TColorNameLookUp kCssNames = [](std::u16string_view name) { return colors::CssColorLookUp(name); };

// Cuts each UTF-16 unit down to one char, which keeps the text intact only while it is ASCII, as
// the rows here are.
std::string Narrow(std::u16string_view s) { return std::string(s.begin(), s.end()); }

/** Every literal the row scan finds, as "value@first-after" joined by spaces. */
std::string ScanAll(std::u16string_view row, TColorScanMode mode, bool inValueBlock = false,
                    std::function<bool(int)> inTag = {}) {
  TColorRowScan scan;
  scan.Row = row;
  scan.Mode = mode;
  scan.InValueBlock = inValueBlock;
  scan.InTagOrBlock = std::move(inTag);
  // "#", "-" and "%" are not separators, so "dark-red" stays one token and a hash stays with its
  // digits.
  scan.IsTokenSeparator = [](char16_t c) { return std::u16string_view(u" \t;:,(){}[]<>=\"'").find(c) != std::u16string_view::npos; };
  scan.LookUp = &kCssNames;
  std::string out;
  std::u16string value;
  int first = 0;
  int after = 0;
  // Columns count from 1: in "color: #f00;" the "#" has index 7 and is reported as 8.
  int start = 1;
  while (FindColorLiteral(scan, start, value, first, after)) {
    if (!out.empty()) out += ' ';
    out += Narrow(value) + "@" + std::to_string(first) + "-" + std::to_string(after);
    // The next search begins at the first column behind the hit. The loop ends only because a
    // hit's end lies past its start.
    start = after;
  }
  return out;
}

// The letter case of a value matters in the comparison: hash literals keep the row's digits, while
// function notations come out in capitals. Short forms double each digit, so "#f008" becomes
// "#ff000088", and an alpha of 0.5 becomes 80 hex, which is 128.
TEST(ColorRowScan, StyleSheetLiterals) {
  const struct {
    const char16_t* Row;
    // The span measures the text in the row and not the value: "#f00" covers 8-12, four columns,
    // though its value has six digits. An empty string means that nothing may be found.
    const char* Found;
  } cases[] = {
      {u"color: #ff0000;", "#ff0000@8-15"},
      {u"color: #f00;", "#ff0000@8-12"},
      {u"color: #ff000080;", "#ff000080@8-17"},
      {u"color: #f008;", "#ff000088@8-13"},
      {u"color: #ff00;", "#ffff0000@8-13"},
      {u"color: #ff; a: #fffff; b: #ff0000f; c: #ff0000x", ""},
      {u"color: rgb(255, 0, 0);", "#FF0000@8-22"},
      {u"color: RGB(255,0,0);", "#FF0000@8-20"},
      {u"color: rgb(255 0 0); x: hsl(120); y: rgb(1.5, 2, 3)", ""},
      {u"color: rgb(,0,0);", "#000000@8-17"},
      {u"color: rgba(255,0,0,0.5);", "#FF000080@8-25"},
      {u"color: rgba(0,0,0,0.25);", "#00000040@8-24"},
      {u"color: hsl(120, 100%, 50%);", "#00FF00@8-27"},
      {u"color: hsl(120, 100%, 25%);", "#008000@8-27"},
      {u"color: hsl(0, 0%, 50%);", "#808080@8-23"},
      {u"color: hsl(120,,);", "#FFFFFF@8-18"},
      {u"color: hsv(360,100,100);", "#FF0000@8-24"},
      {u"color: hsv(400,100,100);", ""},
      {u"color: red; background: SteelBlue", "#ff0000@8-11 #4682b4@25-34"},
      {u"border: 1px solid dark-red", ""},  // "red" after a joining character is no name
      {u"content: 'red #fff'; color: \"blue\"", ""},
      // Out of range: limited to a byte, never more than two digits a channel.
      {u"color: rgb(300, -5, 0);", "#FF0500@8-23"},
      {u"color: rgba(0,0,0,2);", "#000000FF@8-21"},
      {u"color: hsl(0, 150%, 50%);", "#FF0000@8-25"},
  };
  for (const auto& c : cases) EXPECT_EQ(ScanAll(c.Row, TColorScanMode::scmStyleSheet), c.Found) << Narrow(c.Row);
}

TEST(ColorRowScan, GenericAndHtmlModes) {
  EXPECT_EQ(ScanAll(u"x = 0xFF8000;", TColorScanMode::scmGeneric), "#FF8000@5-13");
  // Eight digits after "0x" are refused as a whole; the first six are not taken as a colour.
  EXPECT_EQ(ScanAll(u"x = 0xFF800000;", TColorScanMode::scmGeneric), "");
  // Without the style-sheet mode neither "#" literals nor names are colours.
  EXPECT_EQ(ScanAll(u"color: #ff0000 red", TColorScanMode::scmGeneric), "");
  // Function notations need no style-sheet mode, and the literal may end with the row: ten
  // characters from column 5 give an end of 15.
  EXPECT_EQ(ScanAll(u"c = rgb(1,2,3)", TColorScanMode::scmGeneric), "#010203@5-15");
  // HTML: only inside tags; an unquoted attribute value and a style value inside quotes are
  // values, a quoted attribute value is not.
  const auto tag = [](std::u16string_view row) {
    // The view is captured by value and points into a string literal, so it stays valid after the
    // function is moved into the scan. The column must lie between 0 and the row's length, since
    // substr throws beyond the end.
    return [row](int column) {
      const std::u16string_view left = row.substr(0, static_cast<std::size_t>(column));
      // A column is in a tag when the last "<" to its left comes after the last ">". The missing
      // ">" needs its own test because npos is the largest value and would compare as lying behind
      // every "<".
      return left.rfind(u'<') != std::u16string_view::npos &&
             (left.rfind(u'>') == std::u16string_view::npos || left.rfind(u'>') < left.rfind(u'<'));
    };
  };
  const std::u16string_view a = u"<font color=red>red</font>";
  EXPECT_EQ(ScanAll(a, TColorScanMode::scmHtml, false, tag(a)), "#ff0000@13-16");
  const std::u16string_view b = u"<p style=\"color: red\">";
  EXPECT_EQ(ScanAll(b, TColorScanMode::scmHtml, false, tag(b)), "#ff0000@18-21");
  const std::u16string_view c = u"<font color=\"red\">";
  EXPECT_EQ(ScanAll(c, TColorScanMode::scmHtml, false, tag(c)), "");
}

TEST(ColorRowScan, ValueBlockRowsAllowHashLiteralsAnywhere) {
  // At the start of a row outside a value block "#fff" is no value; the next check shows the flag
  // lifting that rule.
  EXPECT_EQ(ScanAll(u"#fff {", TColorScanMode::scmStyleSheet), "");
  EXPECT_EQ(ScanAll(u"  #fff #000", TColorScanMode::scmStyleSheet, true), "#ffffff@3-7 #000000@8-12");
  EXPECT_TRUE(IsValuePosition(u"a: b", 4));
  EXPECT_FALSE(IsValuePosition(u"a=\"b", 4));
  // Column 1 is the colon itself, so no colon stands before it to open a value.
  EXPECT_FALSE(IsValuePosition(u":b", 1));
  // Units, a leading blank and a closing bracket are dropped, while the decimal point stays.
  EXPECT_EQ(ExtractColorNumber(u"50%"), u"50");
  EXPECT_EQ(ExtractColorNumber(u"120deg"), u"120");
  EXPECT_EQ(ExtractColorNumber(u" 0.5)"), u"0.5");
}

// One row of the point table. X and PosX count from 1, and PosLen is the literal's length in the
// row, closing bracket included. The table fills the fields by position, so their order here must
// match it.
struct PointCase {
  const char16_t* Row;
  int X;
  const char16_t* Syntax;
  const char16_t* Prefix;
  // Kept apart from Kind because the two can differ: "255" in the last row fills the colour and
  // kind but returns no colour.
  bool Found;
  // White, 255 in each channel, is expected where no literal was recognised.
  int Red, Green, Blue;
  TColorType Kind;
  const char16_t* HtmlHex;
  int PosX, PosLen;
};

TEST(ColorPoint, RecognisesTheLiteralUnderTheColumn) {
  using enum TColorType;
  // Some refused literals still report their place, as "#ff0000x" does with 8 and 8. The point
  // recogniser is also stricter than the row scan: "rgb(,0,0)" is black there and nothing here.
  const PointCase cases[] = {
      {u"color: #ff0000;", 9, u"css", u"", true, 255, 0, 0, clrHTML, u"#ff0000", 8, 7},
      {u"color: #ff0000;", 8, u"css", u"", false, 255, 255, 255, clrNone, u"", 0, 0},  // on the "#"
      {u"color: #f00;", 10, u"css", u"", true, 255, 0, 0, clrHTML, u"#ff0000", 8, 4},
      {u"color: #FF000080;", 12, u"css", u"", true, 255, 0, 0, clrHTMLA, u"#FF000080", 8, 9},
      {u"color: #ff0000x;", 10, u"css", u"", false, 255, 255, 255, clrNone, u"", 8, 8},
      {u"c: rgb(1,2,3)", 7, u"css", u"", true, 1, 2, 3, clrRGB, u"#010203", 4, 10},   // on "("
      {u"c: rgb(1,2,3)", 4, u"css", u"", false, 255, 255, 255, clrNone, u"", 4, 3},   // on "r": no name
      {u"c: rgba(255,0,0,0.5)", 10, u"css", u"", true, 255, 0, 0, clrRGBA, u"#FF000080", 4, 17},
      {u"c: hsl(120, 100%, 50%)", 9, u"css", u"", true, 0, 255, 0, clrHSL, u"#00FF00", 4, 19},
      {u"c: hsv(30,100,100)", 9, u"css", u"", true, 255, 128, 0, clrHSV, u"#FF8000", 4, 15},
      {u"c: color(10,20,30)", 12, u"css", u"", true, 10, 20, 30, clrColor, u"#0A141E", 4, 15},
      {u"c: rgb(1.5, 2, 3)", 9, u"css", u"", false, 255, 255, 255, clrNone, u"", 4, 14},
      {u"c: rgb(,0,0)", 9, u"css", u"", false, 255, 255, 255, clrNone, u"", 4, 9},
      {u"c: rgb(300,0,0)", 9, u"css", u"", true, 255, 0, 0, clrRGB, u"#FF0000", 4, 12},  // limited
      {u"a { color: SteelBlue }", 15, u"css", u"", true, 70, 130, 180, clrHTMLName, u"#4682b4", 12, 9},
      {u"x := $FF8000;", 8, u"pascal", u"$", true, 255, 128, 0, clrRGB, u"#FF8000", 6, 7},
      {u"x = 0xff8000;", 8, u"cpp", u"0x", true, 255, 128, 0, clrRGB, u"#ff8000", 5, 8},
      {u"n = 255", 6, u"cpp", u"", false, 255, 0, 0, clrRGB, u"#FF0000", 5, 3},  // filled, not shown
  };
  for (const PointCase& c : cases) {
    // A fresh record for each row, so the values expected for a refused literal cannot be left
    // over from the row before.
    TColorHintInfo info;
    TColorPointContext ctx;
    ctx.HasSyntax = true;
    ctx.SyntaxName = c.Syntax;
    ctx.HexPrefix = c.Prefix;
    ctx.LookUp = &kCssNames;
    const TColorValue got = ColorAtPoint(c.Row, c.X, 3, info, ctx);
    const std::string where = Narrow(c.Row) + " @" + std::to_string(c.X);
    EXPECT_EQ(got != kNoColorValue, c.Found) << where;
    EXPECT_EQ(info.RGB_Red, c.Red) << where;
    EXPECT_EQ(info.RGB_Green, c.Green) << where;
    EXPECT_EQ(info.RGB_Blue, c.Blue) << where;
    EXPECT_EQ(info.TypeUnderCursor, c.Kind) << where;
    // The hex text is compared only when a kind was recognised; the table's empty strings are not
    // checked.
    if (c.Kind != clrNone) {
      EXPECT_EQ(info.HTML_Hex, c.HtmlHex) << where;
    }
    EXPECT_EQ(info.PosX, c.PosX) << where;
    EXPECT_EQ(info.PosLen, c.PosLen) << where;
  }
}

TEST(ColorPoint, FillsEveryNotationOfTheHint) {
  TColorHintInfo info;
  TColorPointContext ctx;
  ctx.HasSyntax = true;
  ctx.SyntaxName = u"css";
  ctx.LookUp = &kCssNames;
  ASSERT_NE(ColorAtPoint(u"a { color: rgb(255, 0, 0); }", 15, 0, info, ctx), kNoColorValue);
  EXPECT_TRUE(info.SpaceAfterComma);
  EXPECT_EQ(info.HTML_Name, u"red");
  EXPECT_EQ(info.HEX_Value, u"#FF0000");
  // Pure red has full HSV value but only half HSL lightness, hence 100 against 50.
  EXPECT_EQ((std::array{info.HSV_Hue, info.HSV_Sat, info.HSV_Val}), (std::array{0, 100, 100}));
  EXPECT_EQ((std::array{info.HSL_Hue, info.HSL_Sat, info.HSL_Lum}), (std::array{0, 100, 50}));

  // The same record is used again on purpose of the check below: SpaceAfterComma was true after
  // the first call and must be false after this one.
  ASSERT_NE(ColorAtPoint(u"color: #FF000080", 10, 0, info, ctx), kNoColorValue);
  // 80 hex is 128, and 128 / 255 is about 0.502, shown as "0.5". The rgba case below goes the
  // other way, from 0.5 to 128.
  EXPECT_EQ(info.Alpha, 128);
  EXPECT_EQ(info.RGB_Alpha, u"0.5");
  EXPECT_EQ(info.HSL_Alpha, u"0.5");
  EXPECT_FALSE(info.SpaceAfterComma);
  // The name is matched on red, green and blue alone, so a half transparent red is still "red".
  EXPECT_EQ(info.HTML_Name, u"red");

  ASSERT_NE(ColorAtPoint(u"c: rgba(255,0,0,0.5)", 10, 0, info, ctx), kNoColorValue);
  EXPECT_EQ(info.Alpha, 128);
  EXPECT_EQ(info.RGB_Alpha, u"0.5");

  // A name answer that is no colour is ignored.
  const TColorNameLookUp odd = [](std::u16string_view) { return std::u16string(u"#12"); };
  // The context holds a pointer to the lookup, so the local function must live until the call is
  // done.
  ctx.LookUp = &odd;
  EXPECT_EQ(ColorAtPoint(u"a { color: red }", 13, 0, info, ctx), kNoColorValue);

  // Out-of-range rows never crash and stay in range.
  ctx.LookUp = &kCssNames;
  ASSERT_NE(ColorAtPoint(u"c: hsl(999999999, 999, 999)", 9, 0, info, ctx), kNoColorValue);
  // Lightness limited to 100 gives white whatever the hue, and white reads the same in either byte
  // order.
  EXPECT_EQ(info.Color, 0xFFFFFF);
}

TEST(ColorPoint, HtmlTagValues) {
  TColorHintInfo info;
  TColorPointContext ctx;
  ctx.HasSyntax = true;
  ctx.SyntaxName = u"Html";
  // The context is told that the column is in a tag; the row scan asks a function for each column
  // instead.
  ctx.InTag = true;
  ctx.LookUp = &kCssNames;
  // All three columns point at the "e" of "red", so the cases differ in the quoting and not in the
  // place.
  EXPECT_NE(ColorAtPoint(u"<font color=red>", 14, 0, info, ctx), kNoColorValue);
  EXPECT_NE(ColorAtPoint(u"<p style=\"color: red\">", 19, 0, info, ctx), kNoColorValue);
  EXPECT_EQ(ColorAtPoint(u"<font color=\"red\">", 15, 0, info, ctx), kNoColorValue);
}

}  // namespace
}  // namespace wexo
