// The web colour dialog's notations and palettes as data: the notes' tables both ways.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>

#include "app/themes/webcolor/WebColorNotation.h"
#include "app/themes/webcolor/WebColorPalette.h"
#include "common/CssColorNames.h"

namespace wexo::webcolor {
namespace {

// Checks the colour notations and palettes without a dialog, by running tables of expected values
// through the conversion functions. Colours go out as text through a notation state, which StateOf
// fills as the dialog would, and come back through the entry parser. Further tables cover slider
// positions, alpha blending and the palette entries. The texts are plain ASCII in UTF-16, so they
// are narrowed character by character to compare and print them. The tests share no changing
// state, and the last one alone writes files, in a temporary directory.
std::string Narrow(std::u16string_view s) { return std::string(s.begin(), s.end()); }

// Wraps the CSS name table in the look-up type that OutputText takes, so the name notation is
// tested against the real list of names.
const TNameLookUp kNames = [](std::u16string_view t) { return colors::CssColorLookUp(t); };

// Entry and Wheel are derived from the colour once, here. A test that later changes Color, Alpha
// or Entry alone gets a state whose parts differ, which some tests below use to see which part a
// notation reads.
TNotationState StateOf(int r, int g, int b, int alpha = 255, bool lowercase = true) {
  TNotationState s;
  s.Color = colors::ColorOf(r, g, b);
  s.Alpha = alpha;
  s.Entry = EntryText(u"#", s.Color, alpha, true);
  s.Wheel = WheelOf(s.Color);
  s.Lowercase = lowercase;
  return s;
}

TEST(WebColorNotation, TableAEveryNotation) {
  // Row is ordered by notation index, starting at 0. The decimal text has red in the lowest byte:
  // 255 + 128 * 256 = 33023 for the first colour. For 255,0,1 the hue is about 359.8 and rounds to
  // 360; it doesn't wrap to 0.
  const struct {
    int R, G, B;
    const char* Row[12];
  } cases[] = {
      {255, 128, 0, {"33023", "#ff8000", "#ff8000", "#ff8000", "rgb(255,128,0)", "rgba(255,128,0,1)", "hsl(30,100%,50%)", "hsla(30,100%,50%,1)", "hsv(30,100%,100%)", "hsva(30,100%,100%,1)", "color(255,128,0)", "255,128,0"}},
      {70, 130, 180, {"11829830", "#4682b4", "steelblue", "#4682b4", "rgb(70,130,180)", "rgba(70,130,180,1)", "hsl(207,44%,49%)", "hsla(207,44%,49%,1)", "hsv(207,61%,71%)", "hsva(207,61%,71%,1)", "color(70,130,180)", "70,130,180"}},
      {128, 128, 128, {"8421504", "#808080", "gray", "#808080", "rgb(128,128,128)", "rgba(128,128,128,1)", "hsl(0,0%,50%)", "hsla(0,0%,50%,1)", "hsv(0,0%,50%)", "hsva(0,0%,50%,1)", "color(128,128,128)", "128,128,128"}},
      {0, 128, 128, {"8421376", "#008080", "teal", "#008080", "rgb(0,128,128)", "rgba(0,128,128,1)", "hsl(180,100%,25%)", "hsla(180,100%,25%,1)", "hsv(180,100%,50%)", "hsva(180,100%,50%,1)", "color(0,128,128)", "0,128,128"}},
      {0, 255, 255, {"16776960", "#00ffff", "aqua", "#00ffff", "rgb(0,255,255)", "rgba(0,255,255,1)", "hsl(180,100%,50%)", "hsla(180,100%,50%,1)", "hsv(180,100%,100%)", "hsva(180,100%,100%,1)", "color(0,255,255)", "0,255,255"}},
      {255, 0, 255, {"16711935", "#ff00ff", "fuchsia", "#ff00ff", "rgb(255,0,255)", "rgba(255,0,255,1)", "hsl(300,100%,50%)", "hsla(300,100%,50%,1)", "hsv(300,100%,100%)", "hsva(300,100%,100%,1)", "color(255,0,255)", "255,0,255"}},
      {10, 20, 30, {"1971210", "#0a141e", "#0a141e", "#0a141e", "rgb(10,20,30)", "rgba(10,20,30,1)", "hsl(210,50%,8%)", "hsla(210,50%,8%,1)", "hsv(210,67%,12%)", "hsva(210,67%,12%,1)", "color(10,20,30)", "10,20,30"}},
      {102, 51, 153, {"10040166", "#663399", "rebeccapurple", "#663399", "rgb(102,51,153)", "rgba(102,51,153,1)", "hsl(270,50%,40%)", "hsla(270,50%,40%,1)", "hsv(270,67%,60%)", "hsva(270,67%,60%,1)", "color(102,51,153)", "102,51,153"}},
      {240, 248, 255, {"16775408", "#f0f8ff", "aliceblue", "#f0f8ff", "rgb(240,248,255)", "rgba(240,248,255,1)", "hsl(208,100%,97%)", "hsla(208,100%,97%,1)", "hsv(208,6%,100%)", "hsva(208,6%,100%,1)", "color(240,248,255)", "240,248,255"}},
      {255, 0, 1, {"65791", "#ff0001", "#ff0001", "#ff0001", "rgb(255,0,1)", "rgba(255,0,1,1)", "hsl(360,100%,50%)", "hsla(360,100%,50%,1)", "hsv(360,100%,100%)", "hsva(360,100%,100%,1)", "color(255,0,1)", "255,0,1"}},
      {255, 250, 250, {"16448255", "#fffafa", "snow", "#fffafa", "rgb(255,250,250)", "rgba(255,250,250,1)", "hsl(0,100%,99%)", "hsla(0,100%,99%,1)", "hsv(0,2%,100%)", "hsva(0,2%,100%,1)", "color(255,250,250)", "255,250,250"}},
  };
  for (const auto& c : cases) {
    const TNotationState s = StateOf(c.R, c.G, c.B);
    // Row has room for 12 texts, so kOutputNotationCount must match that size. A new notation
    // needs a new column in the table first.
    for (int i = 0; i < kOutputNotationCount; ++i)
      EXPECT_EQ(Narrow(OutputText(i, s, kNames)), c.Row[i]) << c.R << "," << c.G << "," << c.B << " notation " << i;
  }
}

TEST(WebColorNotation, TableBAlphaAndUppercase) {
  // Half opacity with capitals. Notations that have no place for alpha, such as decimal, rgb and
  // hsl, simply leave it out, and the hex digits are appended only where the form allows them.
  const TNotationState s = StateOf(255, 128, 0, 128, false);
  const struct {
    int Index;
    const char* Text;
  } cases[] = {{onDecimal, "33023"},          {onHex, "#FF800080"},
               {onHtmlName, "#FF800080"},     {onHtml, "#FF800080"},
               {onRgb, "RGB(255,128,0)"},     {onRgba, "RGBA(255,128,0,0.5)"},
               {onHsl, "HSL(30,100%,50%)"},   {onHsla, "HSLA(30,100%,50%,0.5)"},
               {onHsv, "HSV(30,100%,100%)"},  {onHsva, "HSVA(30,100%,100%,0.5)"},
               {onColor, "Color(255,128,0)"}, {onPlainRgb, "255,128,0"}};
  // Cases are picked by enumerator here, not by position, so this table also ties the names to the
  // indexes that the first table counts through.
  for (const auto& c : cases) EXPECT_EQ(Narrow(OutputText(c.Index, s, kNames)), c.Text) << c.Index;
  // "rgba(…,1)" for 243..254 while the HTML notation carries the two digits.
  TNotationState near = StateOf(255, 128, 0, 243);
  // 243/255 is 0.953, which one decimal rounds up to 1. The hex form keeps the exact value as f3.
  EXPECT_EQ(Narrow(OutputText(onRgba, near, kNames)), "rgba(255,128,0,1)");
  EXPECT_EQ(Narrow(OutputText(onHtml, near, kNames)), "#ff8000f3");
  // Alpha changes alone and the entry still ends in F3. The expected 00 therefore shows that the
  // HTML notation builds its text from Alpha and not from the entry.
  near.Alpha = 0;
  EXPECT_EQ(Narrow(OutputText(onHtml, near, kNames)), "#ff800000");
}

TEST(WebColorNotation, HtmlNameNotationAndQuotes) {
  TNotationState s = StateOf(255, 0, 255);
  s.Entry = u"#f0f";  // typed shorthand: the whole value is compared
  // The shorthand f0f doubles to ff00ff before the names are searched.
  EXPECT_EQ(Narrow(OutputText(onHtmlName, s, kNames)), "fuchsia");
  s.Entry = u"#ff0";
  // Color is still fuchsia at this point, so the answer "yellow" proves that the name notation
  // goes by the entry.
  EXPECT_EQ(Narrow(OutputText(onHtmlName, s, kNames)), "yellow");
  s.Lowercase = false;
  EXPECT_EQ(Narrow(OutputText(onHtmlName, s, kNames)), "YELLOW");
  // A name picked from the list takes precedence over the entry, which still reads "#ff0".
  s.SelectedName = u"rebeccapurple";
  EXPECT_EQ(Narrow(OutputText(onHtmlName, s, kNames)), "REBECCAPURPLE");
  s.SelectedName.clear();
  s.Entry = u"0xFF8000";
  // FF8000 has no CSS name, so the entry itself is returned. Its prefix keeps the small x although
  // the output is set to capitals.
  EXPECT_EQ(Narrow(OutputText(onHtmlName, s, kNames)), "0xFF8000");
  s.Lowercase = true;
  // Color and Entry differ here: the HTML text comes from the colour ff00ff, the hex text on the
  // next line from the typed ff8000.
  EXPECT_EQ(Narrow(OutputText(onHtml, s, kNames)), "#ff00ff");  // "#" whatever the prefix
  EXPECT_EQ(Narrow(OutputText(onHex, s, kNames)), "0xff8000");   // the entry with its prefix
  TNotationState q = StateOf(255, 128, 0);
  // The quotes go round the finished text of any notation tried here, even a bare number.
  q.Enclosed = true;
  EXPECT_EQ(Narrow(OutputText(onDecimal, q, kNames)), "\"33023\"");
  EXPECT_EQ(Narrow(OutputText(onRgb, q, kNames)), "\"rgb(255,128,0)\"");
  EXPECT_EQ(Narrow(OutputText(onPlainRgb, q, kNames)), "\"255,128,0\"");
}

TEST(WebColorNotation, EntryParseTableD) {
  // Three and four digits are shorthand with each digit doubled: "#ff80" is ff, ff, 88 and alpha
  // 00. Six digits carry no alpha, eight do, and five are refused. The prefix must match exactly,
  // case included, and no blank is allowed before or after the digits.
  const struct {
    const char16_t* Prefix;
    const char16_t* Text;
    bool Ok;
    int R, G, B;
    bool HasAlpha;
    int Alpha;
  } cases[] = {
      {u"#", u"#f80", true, 255, 136, 0, false, 255},       {u"#", u"#F0F", true, 255, 0, 255, false, 255},
      {u"#", u"#abc", true, 170, 187, 204, false, 255},     {u"#", u"#ff80", true, 255, 255, 136, true, 0},
      {u"#", u"#abcd", true, 170, 187, 204, true, 221},     {u"#", u"#ff8000", true, 255, 128, 0, false, 255},
      {u"#", u"#FF800080", true, 255, 128, 0, true, 128},   {u"#", u"#ABCDEF12", true, 171, 205, 239, true, 18},
      {u"#", u"#ffffffff", true, 255, 255, 255, true, 255}, {u"#", u"#00000000", true, 0, 0, 0, true, 0},
      {u"#", u"#ff800", false, 0, 0, 0, false, 255},        {u"#", u"#gg8000", false, 0, 0, 0, false, 255},
      {u"#", u"ff8000", false, 0, 0, 0, false, 255},        {u"#", u"# ff8000", false, 0, 0, 0, false, 255},
      {u"#", u"#ff8000 ", false, 0, 0, 0, false, 255},      {u"0x", u"0xff8000", true, 255, 128, 0, false, 255},
      {u"0x", u"0xFF8000", true, 255, 128, 0, false, 255},  {u"0x", u"0xf80", true, 255, 136, 0, false, 255},
      {u"0x", u"0XFF8000", false, 0, 0, 0, false, 255},     {u"&H", u"&HFF8000", true, 255, 128, 0, false, 255},
  };
  for (const auto& c : cases) {
    const TEntryParse p = ParseEntry(c.Text, c.Prefix);
    EXPECT_EQ(p.Ok, c.Ok) << Narrow(c.Text);
    // For a refused entry the remaining columns are placeholders and are not compared.
    if (!c.Ok) continue;
    EXPECT_EQ(p.Color, colors::ColorOf(c.R, c.G, c.B)) << Narrow(c.Text);
    EXPECT_EQ(p.HasAlpha, c.HasAlpha) << Narrow(c.Text);
    // HasAlpha tells "#ffffffff", where 255 was typed, from a six-digit entry with no alpha at
    // all. The alpha number is compared only in the first case.
    if (c.HasAlpha) {
      EXPECT_EQ(p.Alpha, c.Alpha) << Narrow(c.Text);
    }
  }
  // Empty text counts as digits, so a caller that needs at least one must check the length itself.
  // The flag decides whether the letters A to F are accepted.
  EXPECT_TRUE(IsDigitText(u"", false));
  EXPECT_FALSE(IsDigitText(u"a1", false));
  EXPECT_TRUE(IsDigitText(u"a1F", true));
}

TEST(WebColorNotation, InformationTextsTableE) {
  // The chosen prefix applies to the first line alone, and the lines are joined by CR LF with none
  // after the last.
  EXPECT_EQ(Narrow(InfoText(colors::ColorOf(255, 128, 0), u"#")),
            "#FF8000\r\nRGB(255,128,0)\r\nHSV(30,100%,100%)\r\nHSL(30,100%,50%)");
  EXPECT_EQ(Narrow(InfoText(colors::ColorOf(10, 20, 30), u"0x")),
            "0x0A141E\r\nRGB(10,20,30)\r\nHSV(210,67%,12%)\r\nHSL(210,50%,8%)");
  // The picker's shorter text has no HSL line and writes the HSV numbers without percent signs.
  EXPECT_EQ(Narrow(PickerText(colors::ColorOf(70, 130, 180), u"#")), "#4682B4\r\nRGB(70,130,180)\r\nHSV(207,61,71)");
}

TEST(WebColorNotation, SlidersTableFAndStartNotations) {
  // Two scales are kept apart: positions run to 360 for hue and 255 for the rest, while the shown
  // numbers are percentages. For 70,130,180 the HSV position 156 shows as 61, since 156/255 is
  // 0.612, and 180 shows as 71.
  const struct {
    int R, G, B;
    std::array<int, 3> Hsv, HsvShown, Hsl, HslShown;
  } cases[] = {
      {255, 128, 0, {30, 255, 255}, {30, 100, 100}, {30, 255, 128}, {30, 100, 50}},
      {70, 130, 180, {207, 156, 180}, {207, 61, 71}, {207, 112, 125}, {207, 44, 49}},
      {10, 20, 30, {210, 170, 30}, {210, 67, 12}, {210, 128, 20}, {210, 50, 8}},
      {255, 255, 255, {0, 0, 255}, {0, 0, 100}, {0, 0, 255}, {0, 0, 100}},
  };
  for (const auto& c : cases) {
    const TColorValue color = colors::ColorOf(c.R, c.G, c.B);
    const TSliderPositions hsv = SliderPositions(TSliderMode::HSV, color, WheelOf(color));
    EXPECT_EQ(hsv.Pos, c.Hsv);
    EXPECT_EQ(hsv.Shown, c.HsvShown);
    EXPECT_EQ(hsv.FirstMaximum, 360);
    const TSliderPositions hsl = SliderPositions(TSliderMode::HSL, color, WheelOf(color));
    EXPECT_EQ(hsl.Pos, c.Hsl);
    EXPECT_EQ(hsl.Shown, c.HslShown);
  }
  // Passed to every slider call below; the HSV call leaves its own positions in it, which the last
  // check reads.
  THsv255 wheel;
  // The way back from the rounded HSL positions of the table gives the original colour exactly.
  EXPECT_EQ(ColorOfSliders(TSliderMode::HSL, {207, 112, 125}, wheel), colors::ColorOf(70, 130, 180));
  // A position above 255 in RGB mode keeps its low byte: 300 - 256 = 44. It doesn't stop at 255.
  EXPECT_EQ(ColorOfSliders(TSliderMode::RGB, {300, 0, 0}, wheel), colors::ColorOf(44, 0, 0));
  EXPECT_EQ(ColorOfSliders(TSliderMode::HSV, {30, 255, 255}, wheel), colors::ColorOf(255, 128, 0));
  EXPECT_EQ(wheel, (THsv255{30, 255, 255}));

  using enum TColorType;
  // The kind of a literal decides both the output notation and the slider mode. No literal gives
  // -1, meaning no notation of its own, and HTML with alpha shares the index of plain HTML.
  const struct {
    TColorType Kind;
    int Index;
    TSliderMode Mode;
  } starts[] = {{clrNone, -1, TSliderMode::RGB},        {clrColor, onColor, TSliderMode::RGB},
                {clrRGB, onRgb, TSliderMode::RGB},      {clrRGBA, onRgba, TSliderMode::RGB},
                {clrHSV, onHsv, TSliderMode::HSV},      {clrHSVA, onHsva, TSliderMode::HSV},
                {clrHSL, onHsl, TSliderMode::HSL},      {clrHSLA, onHsla, TSliderMode::HSL},
                {clrHTML, onHtml, TSliderMode::RGB},    {clrHTMLA, onHtml, TSliderMode::RGB},
                {clrHTMLName, onHtmlName, TSliderMode::RGB}, {clrInt, onDecimal, TSliderMode::RGB},
                {clrHex, onHex, TSliderMode::RGB}};
  for (const auto& s : starts) {
    EXPECT_EQ(StartNotation(s.Kind).OutputIndex, s.Index);
    EXPECT_EQ(StartNotation(s.Kind).Mode, s.Mode);
  }
}

TEST(WebColorNotation, AlphaPreviewTableJReachesTheColourAtFullOpacity) {
  // The mixed values follow steps of 1/256, rounded down. At alpha 128 red is 240 + 15 * 128/256 =
  // 247.5, taken as 247, and blue is 240 - 120 = 120.
  const TColorValue fore = colors::ColorOf(255, 128, 0);
  const TColorValue band = colors::ColorOf(240, 240, 240);
  EXPECT_EQ(AlphaBlendColor(fore, band, 0), band);
  EXPECT_EQ(AlphaBlendColor(fore, band, 64), colors::ColorOf(243, 212, 180));
  EXPECT_EQ(AlphaBlendColor(fore, band, 128), colors::ColorOf(247, 184, 120));
  EXPECT_EQ(AlphaBlendColor(fore, band, 200), colors::ColorOf(251, 152, 52));
  // The same sum at 255 would end at red 254, so full opacity has to be handled apart to give the
  // colour itself.
  EXPECT_EQ(AlphaBlendColor(fore, band, 255), fore);  // not one step short
  EXPECT_EQ(AlphaBlendColor(fore, colors::ColorOf(255, 255, 255), 128), colors::ColorOf(255, 191, 127));
  EXPECT_EQ(AlphaBlendColor(fore, colors::ColorOf(45, 45, 48), 128), colors::ColorOf(150, 86, 24));
}

TEST(WebColorPalette, WebSafeListAppendixB) {
  // The list may hold a colour twice: entries 37 and 217 are both 990000. A colour alone therefore
  // doesn't identify its cell.
  const auto& list = WebSafeColors();
  ASSERT_EQ(list.size(), 234u);
  // The table is written as red, green, blue from the high byte down, whereas a colour value has
  // red lowest, so the bytes are taken apart and reassembled.
  const auto rgb = [](int v) { return colors::ColorOf(v >> 16, (v >> 8) & 0xFF, v & 0xFF); };
  const struct {
    int Entry;
    int Rgb;
  } cases[] = {{1, 0x000000}, {6, 0x0000FF}, {7, 0x0033FF}, {12, 0x003300}, {13, 0x330000}, {37, 0x990000},
               {72, 0xFF3300}, {73, 0xFF6600}, {108, 0x999900}, {109, 0x666600}, {144, 0x009900}, {180, 0x66FF00},
               {216, 0xFFFF00}, {217, 0x990000}, {234, 0x333333}};
  // Entries are numbered from 1 and the vector from 0, hence the subtraction.
  for (const auto& c : cases) EXPECT_EQ(list[static_cast<std::size_t>(c.Entry - 1)], rgb(c.Rgb)) << c.Entry;
  // Black and blue come out as names, while a colour without one becomes "$" and six digits in the
  // order blue, green, red: 0033FF turns into $FF3300.
  EXPECT_EQ(PaletteEntryOf(rgb(0x000000)), "clBlack");
  EXPECT_EQ(PaletteEntryOf(rgb(0x0000FF)), "clBlue");
  EXPECT_EQ(PaletteEntryOf(rgb(0x0033FF)), "$FF3300");
  EXPECT_EQ(DollarEntryOf(rgb(0xFF8000)), "$0080FF");
}

TEST(WebColorPalette, UserPaletteSettingsAndAddNeverOverwrites) {
  EXPECT_EQ(JoinPaletteEntries(DefaultUserPalette()), QString("clBlack|").repeated(24));
  // The joined text ends with a bar, and the empty piece behind it must not count as a 25th entry.
  EXPECT_EQ(SplitPaletteEntries(QString("clBlack|").repeated(24)).size(), 24u);
  // Only colour entries, at most 256.
  EXPECT_EQ(SplitPaletteEntries("clRed|$0080FF|junk|$12|clWhite|").size(), 3u);
  // A thousand valid entries are cut to 256, so an overlong setting can't make the palette grow
  // without limit.
  EXPECT_EQ(SplitPaletteEntries(QString("$000000|").repeated(1000)).size(), 256u);

  std::vector<QString> cells(24, "clBlack");
  const TColorValue a = colors::ColorOf(1, 0, 0), b = colors::ColorOf(2, 0, 0), c = colors::ColorOf(3, 0, 0);
  // The return value is the cell to mark next and is passed into the following call. Starting from
  // -1, no mark, the colours land in cells 0, 1 and 2, and 3 comes back.
  int marked = AddToPalette(cells, -1, a);
  marked = AddToPalette(cells, marked, b);
  marked = AddToPalette(cells, marked, c);
  EXPECT_EQ(cells[0], "$000001");
  EXPECT_EQ(cells[1], "$000002");
  EXPECT_EQ(cells[2], "$000003");
  EXPECT_EQ(marked, 3);
  EXPECT_EQ(AddToPalette(cells, 23, a), 0);  // wraps after the last cell
}

TEST(WebColorPalette, FilesRoundTripWithTheirEncodingAndSkipJunk) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("p.clr");
  const std::vector<QString> entries = {"clBlack", "$0080FF"};
  ASSERT_TRUE(WritePaletteFile(path, entries, TPaletteFileEncoding::Local8Bit));
  {
    // Opened in binary so that the line ends are seen as written: CR LF after every entry, the
    // last one included. The block closes the stream before the file is read again.
    std::ifstream in(path.toStdString(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes, "clBlack\r\n$0080FF\r\n");
  }
  auto back = ReadPaletteFile(path);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Entries, entries);

  const QString bom = dir.filePath("bom.clr");
  {
    // Builds a UTF-16 little-endian file by hand: the byte order mark, then each ASCII character
    // followed by a zero byte. Its lines end in a lone CR or a lone LF, and the last has no line
    // end.
    std::ofstream out(bom.toStdString(), std::ios::binary);
    out << "\xFF\xFE";
    for (const char ch : std::string("clRed\r$00FF00\nnot a colour|x\n$0080FF")) out << ch << '\0';
  }
  back = ReadPaletteFile(bom);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Encoding, TPaletteFileEncoding::Utf16LeBom);
  EXPECT_EQ(back->Entries, (std::vector<QString>{"clRed", "$00FF00", "$0080FF"}));
  // The line that is no colour counts once, even though it contains a bar, and the entries around
  // it keep their order.
  EXPECT_EQ(back->SkippedLines, 1);
  // Written back with the encoding that reading reported, so a file keeps its encoding through a
  // load and save.
  ASSERT_TRUE(WritePaletteFile(bom, back->Entries, back->Encoding));
  EXPECT_EQ(ReadPaletteFile(bom)->Entries, back->Entries);
  // A file that can't be opened gives no result at all, which a caller can tell from a palette
  // without entries.
  EXPECT_FALSE(ReadPaletteFile(dir.filePath("missing.clr")));
}

}  // namespace
}  // namespace wexo::webcolor
