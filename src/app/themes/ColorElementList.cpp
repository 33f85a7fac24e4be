/** @file ColorElementList.cpp */
#include "app/themes/ColorElementList.h"

#include <QFileInfo>

#include <array>
#include <memory>

#include "app/program/Main.h"
#include "app/settings/LanguageFiles.h"
#include "app/themes/ColorThemeFile.h"
#include "app/themes/ThemeColors.h"
#include "text/strings/QXUnicodeStrings.h"
#include "text/ini/MemIni.h"

namespace wexo::app {

namespace {

using platform::qt::clNone;
using E = TElementType;

// Gives a view into the string's own UTF-16 buffer without copying, so the QString must outlive
// the view and stay unchanged while it is in use. The size is passed along, so no terminator is
// searched for.
std::u16string_view elementU16(const QString& text) {
  return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

// When a fixed row appears.
enum class RowShown { Always, Html, Asp, Php, Xml, SymbolWords };

// How EnableColorBk is set.
enum class BkSwitch { On, Off, Computed };

// Template of one row that does not depend on a syntax file's groups. addFixed in
// LoadColorElements turns it into a TColorElement, or drops it when its When condition fails for
// the chosen highlighter.
struct FixedRow {
  // Stem of the setting keys, not a unique id: "GutterLine" stands in two rows, one for the line's
  // style and one for the fold glyphs, which therefore share their keys.
  const char16_t* Name;
  const char16_t* CaptionKey;
  const char16_t* CaptionDefault;
  E Type;
  BkSwitch Switch;
  RowShown When;
  // The attribute whose key marks the row as the highlighter's own. It has to agree with
  // individualTest(), which works out the same answer from a finished row; a new row whose two
  // answers differ would change its mark on the first reread.
  ThemeAttr IndividualTest;
};

// The rows before the numbered groups.
constexpr std::array<FixedRow, 12> kLeadingRows{{
    {u"Default", u"002", u"Background", E::elmBackground, BkSwitch::On, RowShown::Always, ThemeAttr::ColorBk},
    {u"Selection", u"003", u"Selection", E::elmColorSelection, BkSwitch::On, RowShown::Always, ThemeAttr::ColorBk},
    {u"Search", u"050", u"Search results", E::elmColorXX, BkSwitch::Computed, RowShown::Always, ThemeAttr::ColorBk},
    {u"Char", u"024", u"Character", E::elmSyntax, BkSwitch::Computed, RowShown::Always, ThemeAttr::ColorBk},
    {u"String", u"007", u"String", E::elmSyntax, BkSwitch::Computed, RowShown::Always, ThemeAttr::ColorBk},
    {u"Symbol", u"008", u"Symbol", E::elmColorStyleCheckbox, BkSwitch::Computed, RowShown::Always, ThemeAttr::ColorBk},
    {u"Comment", u"011", u"Comment", E::elmSyntax, BkSwitch::Computed, RowShown::Always, ThemeAttr::ColorBk},
    {u"LineComment", u"025", u"Line comment", E::elmSyntax, BkSwitch::Computed, RowShown::Always, ThemeAttr::ColorBk},
    {u"Number", u"012", u"Number", E::elmSyntax, BkSwitch::Computed, RowShown::Always, ThemeAttr::ColorBk},
    {u"HexNumber", u"028", u"Hexadecimal number", E::elmSyntax, BkSwitch::Computed, RowShown::Always, ThemeAttr::ColorBk},
    {u"Text", u"001", u"Text", E::elmSyntax, BkSwitch::Computed, RowShown::Always, ThemeAttr::ColorBk},
    {u"URL", u"005", u"Link", E::elmSyntax, BkSwitch::Computed, RowShown::Always, ThemeAttr::ColorBk},
}};

// The rows after the numbered groups.
constexpr std::array<FixedRow, 30> kTrailingRows{{
    {u"HTMLAttribute", u"013", u"HTML attribute", E::elmSyntax, BkSwitch::Computed, RowShown::Html, ThemeAttr::ColorBk},
    {u"HTMLAttributeValue", u"014", u"HTML attribute value", E::elmSyntax, BkSwitch::Computed, RowShown::Html, ThemeAttr::ColorBk},
    {u"ASPTag", u"018", u"ASP script tag", E::elmSyntax, BkSwitch::Computed, RowShown::Asp, ThemeAttr::ColorBk},
    {u"PHPTag", u"019", u"PHP script tag", E::elmSyntax, BkSwitch::Computed, RowShown::Php, ThemeAttr::ColorBk},
    {u"SymbolWordsA", u"021", u"Symbol words A", E::elmSyntax, BkSwitch::Computed, RowShown::SymbolWords, ThemeAttr::ColorBk},
    {u"SymbolWordsB", u"022", u"Symbol words B", E::elmSyntax, BkSwitch::Computed, RowShown::SymbolWords, ThemeAttr::ColorBk},
    {u"SymbolWordsC", u"023", u"Symbol words C", E::elmSyntax, BkSwitch::Computed, RowShown::SymbolWords, ThemeAttr::ColorBk},
    {u"HighlightHTMLTag", u"041", u"Matching HTML tag", E::elmColor, BkSwitch::Computed, RowShown::Html, ThemeAttr::ColorBk},
    {u"HighlightXMLTag", u"042", u"Matching XML tag", E::elmColor, BkSwitch::Computed, RowShown::Xml, ThemeAttr::ColorBk},
    {u"LineHighlight", u"015", u"Current line", E::elmColor, BkSwitch::On, RowShown::Always, ThemeAttr::ColorBk},
    {u"BraceHighlight", u"016", u"Matching braces", E::elmBraceHighlight, BkSwitch::Computed, RowShown::Always, ThemeAttr::ColorBk},
    {u"FoldHighlighting", u"017", u"Folding range", E::elmColor, BkSwitch::On, RowShown::Always, ThemeAttr::Color},
    {u"FoldMark", u"051", u"Collapsed block mark", E::elmSyntax, BkSwitch::Computed, RowShown::Always, ThemeAttr::ColorBk},
    {u"SyncEdit", u"020", u"Synchronous editing", E::elmColor, BkSwitch::On, RowShown::Always, ThemeAttr::ColorBk},
    {u"ControlChar", u"036", u"Control characters", E::elmColorX, BkSwitch::Computed, RowShown::Always, ThemeAttr::ColorBk},
    {u"Gutter", u"029", u"Gutter", E::elmGutter, BkSwitch::On, RowShown::Always, ThemeAttr::ColorBk},
    {u"GutterLine", u"030", u"Gutter line", E::elmGutterLine, BkSwitch::Off, RowShown::Always, ThemeAttr::Color},
    {u"GutterLine", u"052", u"Fold glyphs", E::elmGutterFold, BkSwitch::Off, RowShown::Always, ThemeAttr::Color},
    {u"Bookmark", u"032", u"Bookmarked lines", E::elmBackground, BkSwitch::On, RowShown::Always, ThemeAttr::ColorBk},
    {u"LineChanged", u"033", u"Changed lines", E::elmColor, BkSwitch::On, RowShown::Always, ThemeAttr::ColorBk},
    {u"CursorLine", u"057", u"Cursor guide", E::elmCursorLine, BkSwitch::Off, RowShown::Always, ThemeAttr::Color},
    {u"RightMarginLine", u"031", u"Right margin line", E::elmMarginLine, BkSwitch::Off, RowShown::Always, ThemeAttr::Color},
    {u"DocMapBackground", u"043", u"Document map", E::elmBackground, BkSwitch::On, RowShown::Always, ThemeAttr::ColorBk},
    {u"DocMapPageArea", u"044", u"Document map page", E::elmColor, BkSwitch::On, RowShown::Always, ThemeAttr::ColorBk},
    {u"DiagnosticErrors", u"053", u"Error lines", E::elmBackground, BkSwitch::On, RowShown::Always, ThemeAttr::ColorBk},
    {u"DiagnosticWarnings", u"054", u"Warning lines", E::elmBackground, BkSwitch::On, RowShown::Always, ThemeAttr::ColorBk},
    {u"DiagnosticInformation", u"055", u"Information lines", E::elmBackground, BkSwitch::On, RowShown::Always, ThemeAttr::ColorBk},
    {u"DiagnosticHints", u"056", u"Hint lines", E::elmBackground, BkSwitch::On, RowShown::Always, ThemeAttr::ColorBk},
    {u"HexViewGutter", u"046", u"Hex view gutter", E::elmColor, BkSwitch::On, RowShown::Always, ThemeAttr::ColorBk},
    {u"HexGutterCurrentLine", u"049", u"Hex view current line", E::elmBackground, BkSwitch::On, RowShown::Always, ThemeAttr::ColorBk},
}};

// Foreground-only rows that close the list. Their names begin with "HexView", so themeWideOnly
// keeps them out of a highlighter's own settings.
constexpr std::array<FixedRow, 2> kHexTextRows{{
    {u"HexViewHexadecimals", u"047", u"Hex view digits", E::elmFrontColor, BkSwitch::On, RowShown::Always, ThemeAttr::Color},
    {u"HexViewANSI", u"048", u"Hex view characters", E::elmFrontColor, BkSwitch::On, RowShown::Always, ThemeAttr::Color},
}};

// Rows that belong to the whole theme even while a highlighter is chosen: they are read without an
// owner, stored without a prefix, get no marker and cannot be reset. The "HexView" prefix covers
// the gutter, digit and character rows; "HexGutterCurrentLine" begins differently and has to be
// named.
bool themeWideOnly(const QString& name) {
  return name == u"HighlightHTMLTag" || name == u"HighlightXMLTag" || name.startsWith(u"HexView") ||
         name == u"HexGutterCurrentLine";
}

// The attributes a kind keeps (what the reset removes and the reader fills).
struct KindAttrs {
  // Font stands for three keys at once: Bold, Italic and Underline. The flags of the brace row are
  // not meant by it; they have keys of their own.
  bool Color = true, ColorBk = true, Font = false;
};

// Readers and writers both ask this table, so a kind changed here changes what readValues loads
// and what StoreElement saves. Kinds not named fall to the default, colour and background without
// font flags; a new kind needs a case only if it differs from that.
KindAttrs attrsOf(E type) {
  switch (type) {
    case E::elmBackground: return {false, true, false};
    case E::elmSyntax:
    case E::elmColorStyleCheckbox: return {true, true, true};
    case E::elmGutterLine:
    case E::elmMarginLine:
    case E::elmCursorLine:
    case E::elmFrontColor: return {true, false, false};
    case E::elmGutterFold: return {true, false, false};
    default: return {true, true, false};
  }
}

// The group names of a syntax file: keyword groups, tag groups, block names; whether the
// file names symbol-word lists.
struct SyntaxGroups {
  // Tells a missing or unreadable file from one that merely has no groups. The first gives the
  // generic ten keyword and five block rows, the second gives no group rows.
  bool HaveFile = false;
  // Keywords and Tags hold the key names found in their sections, while Blocks holds the values of
  // the numbered name keys. All three serve as row captions.
  QStringList Keywords, Tags, Blocks;
  bool SymbolWords[3] = {false, false, false};
};

// Collects what the element list needs from a syntax file and never fails: an empty path, a path
// that is no regular file, or a file that cannot be loaded gives the default result with HaveFile
// false.
SyntaxGroups readSyntaxGroups(const QString& path) {
  SyntaxGroups groups;
  if (path.isEmpty() || !QFileInfo(path).isFile()) return groups;
  std::unique_ptr<TMemIniFileW> file;
  try {
    file = std::make_unique<TMemIniFileW>(QFileInfo(path).absoluteFilePath().toStdString(), IniEncoding::Utf8);
  } catch (const std::exception&) {
    return groups;  // unreadable: as without one
  }
  // Set only once the file has loaded, so the early returns above leave the caller with the
  // generic rows.
  groups.HaveFile = true;
  // The group names are the keys of the section; the values, which hold the groups' contents, are
  // not read here.
  const auto keysOf = [&](std::u16string_view section) {
    TElWideStringList keys;
    file->ReadSection(section, keys);
    QStringList names;
    for (int i = 0; i < keys.Count(); ++i) names << QString::fromStdU16String(keys.Get(i));
    return names;
  };
  groups.Keywords = keysOf(u"Keywords");
  groups.Tags = keysOf(u"Tags");
  // A hostile file cannot make the list endless.
  for (int n = 1; n <= kMaxColorThemeGroups; ++n) {
    // Blocks are numbered from 1 without gaps. With "1_Name" and "3_Name" but no "2_Name" the loop
    // stops at 2 and one block is listed, which keeps a block's position in the list equal to its
    // number.
    const std::u16string key = QStringLiteral("%1_Name").arg(n).toStdU16String();
    if (!file->ValueExists(u"Block", key)) break;
    groups.Blocks << QString::fromStdU16String(file->ReadString(u"Block", key, u""));
  }
  const char16_t* symbolKeys[3] = {u"SymbolWordsA", u"SymbolWordsB", u"SymbolWordsC"};
  // The key's presence decides, not its text. Positions 0, 1 and 2 stand for the lists A, B and C,
  // and addFixed computes the same index from the row's name.
  for (int i = 0; i < 3; ++i) groups.SymbolWords[i] = file->ValueExists(u"Options", symbolKeys[i]);
  while (groups.Keywords.size() > kMaxColorThemeGroups) groups.Keywords.removeLast();
  while (groups.Tags.size() > kMaxColorThemeGroups) groups.Tags.removeLast();
  // The cap applies to keywords and tags separately, so the two together can give up to twice
  // kMaxColorThemeGroups keyword rows.
  return groups;
}

// Caption source used when LoadColorElements is given none. Both strings are the caller's and live
// through the call, as the views from elementU16 require.
QString defaultCaption(const QString& key, const QString& fallback) {
  return LangString(u"Options Elements", elementU16(key), elementU16(fallback));
}

// Fills a row's colours, flags and styles from the theme. Name, ElementType, ThemeWideOnly and,
// for groups, GroupNumber and GroupRunStart must be set beforehand, because they choose the keys
// and the fallbacks. EnableColorBk and Individual are left alone: the callers derive them
// afterwards from what was read.
void readValues(const TThemeColors& theme, const QString& hl, TColorElement& row) {
  // An empty owner asks for the theme's own values, so a theme-wide row shows the same thing
  // whichever highlighter is chosen.
  const QString owner = row.ThemeWideOnly ? QString() : hl;
  const QString& name = row.Name;
  const auto colour = [&](ThemeAttr attr) {
    if (row.GroupNumber > 0) {
      // A numbered group's default is the editors' palette for the run it belongs to.
      const TColor fallback = attr == ThemeAttr::Color ? GroupPaletteColor(row.GroupNumber, row.GroupRunStart) : clNone;
      // The run start lets the palette begin anew for tags. With 12 keyword groups the third tag
      // is group 15 with run start 13, so it is looked up as the third of its run rather than the
      // fifteenth keyword.
      return theme.ReadColorKey(owner, name + ThemeAttrName(attr), fallback);
    }
    return theme.ReadColor(owner, name, attr);
  };
  const KindAttrs kind = attrsOf(row.ElementType);
  // A background row gets its Color filled too, although attrsOf denies it one. That value is for
  // reading only: ElementControls offers no swatch for it and StoreElement does not write it.
  if (kind.Color || row.ElementType == E::elmBackground) row.Color = colour(ThemeAttr::Color);
  if (kind.ColorBk) row.ColorBk = colour(ThemeAttr::ColorBk);
  // A token without a background of its own is drawn on the editor's: its switch shows off.
  const bool switched = row.ElementType == E::elmSyntax || row.ElementType == E::elmColorStyleCheckbox ||
                        row.ElementType == E::elmColorX;
  // Reads the background a second time with clNone as the fallback, replacing the value found just
  // above, so that a missing key shows as "no background" instead of a default colour. FoldMark is
  // left out and keeps the theme's value, default included.
  if (switched && name != ThemeElement::FoldMark) row.ColorBk = theme.ReadColorKey(owner, name + ThemeAttrName(ThemeAttr::ColorBk), clNone);
  if (kind.Font) {
    row.FontBold = theme.Flag(owner, name, ThemeAttr::Bold);
    row.FontItalic = theme.Flag(owner, name, ThemeAttr::Italic);
    row.FontUnderline = theme.Flag(owner, name, ThemeAttr::Underline);
  }
  switch (row.ElementType) {
    case E::elmColorSelection:
      row.ColorTransparent = theme.Flag(owner, name, ThemeAttr::ColorTransparent);
      row.WindowEdge = theme.Flag(owner, name, ThemeAttr::WindowEdge);
      row.CtrlChars = theme.Flag(owner, name, ThemeAttr::CtrlChars);
      // The selection has a second background colour besides ColorBk; it is stored under its own
      // key and goes through the same lookup as the other colours.
      row.ColorBkT = colour(ThemeAttr::ColorBkT);
      break;
    // This kind has no gradient. The ColorGradient field carries its ColorEnabled flag instead,
    // and StoreElement writes it back under that name.
    case E::elmColorXX: row.ColorGradient = theme.Flag(owner, name, ThemeAttr::ColorEnabled); break;
    case E::elmGutter: row.ColorGradient = theme.Flag(owner, name, ThemeAttr::ColorGradient); break;
    case E::elmColorStyleCheckbox: row.ColorBraces = theme.Flag(owner, name, ThemeAttr::ColorBraces); break;
    case E::elmBraceHighlight:
      // The three font fields are reused for the brace style: bold for BoldText, underline for
      // Underlined and italic for Framed. StoreElement, ElementControls and ClickElement rely on
      // the same mapping, so it can only be changed in all of them together.
      row.FontBold = theme.Flag(owner, name, ThemeAttr::BoldText);
      row.FontUnderline = theme.Flag(owner, name, ThemeAttr::Underlined);
      row.FontItalic = theme.Flag(owner, name, ThemeAttr::Framed);
      row.ColorGradient = false;
      break;
    case E::elmGutterLine:
      row.LineStyle = theme.Integer(owner, name, ThemeAttr::Type);
      // Read for completeness only: storing this row writes Type but not NodeType, which belongs
      // to the fold glyph row of the same name.
      row.NodeStyle = theme.Integer(owner, name, ThemeAttr::NodeType);
      break;
    case E::elmMarginLine:
    case E::elmCursorLine: row.LineStyle = theme.Integer(owner, name, ThemeAttr::Type); break;
    case E::elmGutterFold:
      // The line style of the glyph row is fixed at 1 and is not written back. The real one
      // belongs to the gutter line row, which shares this row's name.
      row.LineStyle = 1;
      row.NodeStyle = theme.Integer(owner, name, ThemeAttr::NodeType);
      break;
    default: break;
  }
}

// Kinds whose background check box mirrors the colour: on exactly when ColorBk is not clNone.
// ElementControls draws a box for the same four kinds, so the two lists have to change together.
bool computedSwitch(E type) {
  return type == E::elmSyntax || type == E::elmColorStyleCheckbox || type == E::elmColorX || type == E::elmBraceHighlight;
}

// The row's "individual" test attribute, kept with the row by its kind.
ThemeAttr individualTest(const TColorElement& row) {
  // A row no longer knows the FixedRow it came from, so the attribute is worked out again from its
  // kind. FoldHighlighting needs its name checked, because its kind is shared with rows that are
  // tested by their background.
  switch (row.ElementType) {
    case E::elmGutterLine:
    case E::elmGutterFold:
    case E::elmCursorLine:
    case E::elmMarginLine:
    case E::elmFrontColor: return ThemeAttr::Color;
    default: return row.Name == u"FoldHighlighting" ? ThemeAttr::Color : ThemeAttr::ColorBk;
  }
}

}  // namespace

// Finds the syntax file of a highlighter, or gives an empty string, which LoadColorElements takes
// as "no file" and answers with the generic group rows.
QString ElementSyntaxFile(const QString& highlighter) {
  // The name becomes part of a path below, so one that IsSafeColorThemeName refuses must stop
  // here.
  if (!IsSafeColorThemeName(highlighter)) return {};
  // The order matters: a user's own file hides the supplied one of the same name. For "Css" the
  // first candidate is "Syntax/User defined/Css.syx", then "Syntax/Css.syx".
  for (const QString& relative : {QStringLiteral("Syntax/User defined/"), QStringLiteral("Syntax/")}) {
    const QString path = FindDataFile(relative + highlighter + QStringLiteral(".syx"));
    if (!path.isEmpty() && QFileInfo(path).isFile()) return path;
  }
  return {};
}

// Builds the list in display order: leading rows, numbered keyword, tag and block groups, trailing
// rows, hex text rows. Each row gets its identity first and then passes through finish, which
// reads its values and appends it.
std::vector<TColorElement> LoadColorElements(const TCustomIniFile& ini, const TElementListContext& context,
                                             const QString& syntaxFile, const TElementCaption& caption) {
  const TElementCaption captionOf = caption ? caption : TElementCaption(defaultCaption);
  const QString& hl = context.Highlighter;
  const TThemeColors theme(ini, context.Section);
  // Without a highlighter the syntax file is ignored even if one is passed, since its groups would
  // say nothing about the theme as a whole.
  const SyntaxGroups groups = hl.isEmpty() ? SyntaxGroups{} : readSyntaxGroups(syntaxFile);
  const int keywordCount = groups.HaveFile ? static_cast<int>(groups.Keywords.size()) : 10;

  std::vector<TColorElement> rows;
  // Last step for each row. It moves the row into the list, so the caller's object must not be
  // used afterwards.
  const auto finish = [&](TColorElement& row, BkSwitch bk, ThemeAttr test) {
    // Has to come first: a computed switch is decided by the ColorBk that this call reads.
    readValues(theme, hl, row);
    if (bk == BkSwitch::On) row.EnableColorBk = true;
    if (bk == BkSwitch::Computed) row.EnableColorBk = row.ColorBk != clNone;
    // A row counts as individual only when the highlighter has a key of its own for the tested
    // attribute; a value inherited from the theme does not mark it.
    row.Individual = !hl.isEmpty() && !row.ThemeWideOnly && theme.HasKey(hl, row.Name, test);
    rows.push_back(std::move(row));
  };
  const auto addFixed = [&](const FixedRow& spec) {
    switch (spec.When) {
      // With no highlighter the language-bound rows are all offered, because the theme's defaults
      // for them are being edited. With one, its name must match exactly, case included.
      case RowShown::Html: if (!hl.isEmpty() && hl != u"Html") return; break;
      case RowShown::Asp: if (!hl.isEmpty() && hl != u"ASP") return; break;
      case RowShown::Php: if (!hl.isEmpty() && hl != u"PHP") return; break;
      case RowShown::Xml: if (!hl.isEmpty() && hl != u"XML") return; break;
      case RowShown::SymbolWords: {
        // Character 11 of "SymbolWordsA" is the letter after the eleven characters of
        // "SymbolWords", so A, B and C give 0, 1 and 2. A row using this condition must have a
        // name of that form.
        const int index = spec.Name[11] - u'A';
        // Unlike the other language-bound rows, these stay hidden without a highlighter, because
        // the flags are set only from a syntax file.
        if (index < 0 || index > 2 || !groups.SymbolWords[index]) return;
        break;
      }
      case RowShown::Always: break;
    }
    TColorElement row;
    row.Name = QString::fromUtf16(spec.Name);
    row.Caption = captionOf(QString::fromUtf16(spec.CaptionKey), QString::fromUtf16(spec.CaptionDefault));
    row.ElementType = spec.Type;
    // Must be known before finish runs, which uses it to choose between the highlighter's keys and
    // the theme's.
    row.ThemeWideOnly = themeWideOnly(row.Name);
    finish(row, spec.Switch, spec.IndividualTest);
  };
  // Adds one numbered group. The number goes into the key name, whereas the caption is display
  // text only, so renaming a group in the syntax file does not lose its colours.
  const auto addGroup = [&](QStringView stem, int number, const QString& text, int runStart) {
    TColorElement row;
    row.Name = GroupElement(stem, number);
    row.GroupNumber = number;
    row.GroupRunStart = runStart;
    row.Caption = text;
    row.ElementType = E::elmSyntax;
    finish(row, BkSwitch::Computed, ThemeAttr::ColorBk);
  };

  for (const FixedRow& spec : kLeadingRows) addFixed(spec);
  if (groups.HaveFile) {
    for (int i = 0; i < keywordCount; ++i) addGroup(ThemeElement::Keyword, i + 1, groups.Keywords[i], 1);
    // Tags continue the keyword numbering because they share its key names. With 4 keywords and 2
    // tags, the tags become groups 5 and 6, both with run start 5.
    for (int j = 0; j < groups.Tags.size(); ++j) addGroup(ThemeElement::Keyword, keywordCount + j + 1, groups.Tags[j], keywordCount + 1);
    // Blocks have a stem of their own, so their numbers begin at 1 again.
    for (int k = 0; k < groups.Blocks.size(); ++k) addGroup(ThemeElement::Block, k + 1, groups.Blocks[k], 1);
  } else {
    const QString keyword = captionOf(QStringLiteral("009"), QStringLiteral("Keyword"));
    // The number is appended to the translated word, giving captions "Keyword1" to "Keyword10" in
    // the built-in text.
    for (int i = 1; i <= 10; ++i) addGroup(ThemeElement::Keyword, i, keyword + QString::number(i), 1);
    const QString block = captionOf(QStringLiteral("006"), QStringLiteral("Block"));
    for (int k = 1; k <= 5; ++k) addGroup(ThemeElement::Block, k, block + QString::number(k), 1);
  }
  for (const FixedRow& spec : kTrailingRows) addFixed(spec);
  for (const FixedRow& spec : kHexTextRows) addFixed(spec);
  return rows;
}

// Refreshes one existing row after the settings have changed, without rebuilding the list. Name,
// caption, kind and group numbers stay as LoadColorElements set them, and the values, the computed
// switch and the individual mark are derived again.
void ReadElementValues(const TCustomIniFile& ini, const TElementListContext& context, TColorElement& row) {
  const TThemeColors theme(ini, context.Section);
  readValues(theme, context.Highlighter, row);
  // The search row is added here because its switch follows the colour too, although it has no
  // check box. Kinds outside this test keep the switch they had.
  if (computedSwitch(row.ElementType) || row.ElementType == E::elmColorXX) row.EnableColorBk = row.ColorBk != clNone;
  row.Individual = !context.Highlighter.isEmpty() && !row.ThemeWideOnly &&
                   theme.HasKey(context.Highlighter, row.Name, individualTest(row));
}

// Writes a row into the settings object, limited to the attributes its kind keeps. With a
// highlighter chosen the values go under that highlighter's keys, and the row becomes individual
// from then on; otherwise they change the theme itself.
void StoreElement(TCustomIniFile& ini, const TElementListContext& context, TColorElement& row) {
  const bool own = !context.Highlighter.isEmpty() && !row.ThemeWideOnly;
  // For the highlighter "Css" and the row "Comment" the stem is "Css_Comment", to which each
  // attribute's name is appended. ResetElement builds the same stem to find these keys again.
  const QString stem = own ? context.Highlighter + QLatin1Char('_') + row.Name : row.Name;
  if (own) row.Individual = true;
  const std::u16string section = context.Section.toStdU16String();
  const auto writeInt = [&](ThemeAttr attr, int value) {
    ini.WriteInteger(section, (stem + ThemeAttrName(attr)).toStdU16String(), value);
  };
  const auto writeBool = [&](ThemeAttr attr, bool value) {
    ini.WriteBool(section, (stem + ThemeAttrName(attr)).toStdU16String(), value);
  };
  const E type = row.ElementType;
  if (type == E::elmColorSelection) {
    writeInt(ThemeAttr::ColorBkT, row.ColorBkT);
    writeBool(ThemeAttr::ColorTransparent, row.ColorTransparent);
    writeBool(ThemeAttr::WindowEdge, row.WindowEdge);
    writeBool(ThemeAttr::CtrlChars, row.CtrlChars);
  }
  // EnableColorBk has no key. A background that was switched off is written as clNone, the value
  // from which the switch is later computed.
  if (attrsOf(type).ColorBk) writeInt(ThemeAttr::ColorBk, row.ColorBk);
  // The fold glyph row shares its name with the gutter line row. Writing its copy of the colour
  // would overwrite one just chosen there, so the gutter line row alone stores it.
  if (type != E::elmBackground && type != E::elmGutterFold) writeInt(ThemeAttr::Color, row.Color);
  if (attrsOf(type).Font) {
    writeBool(ThemeAttr::Bold, row.FontBold);
    writeBool(ThemeAttr::Italic, row.FontItalic);
    writeBool(ThemeAttr::Underline, row.FontUnderline);
  }
  switch (type) {
    case E::elmGutter: writeBool(ThemeAttr::ColorGradient, row.ColorGradient); break;
    case E::elmColorXX: writeBool(ThemeAttr::ColorEnabled, row.ColorGradient); break;
    case E::elmColorStyleCheckbox: writeBool(ThemeAttr::ColorBraces, row.ColorBraces); break;
    case E::elmBraceHighlight:
      // One brace style for the whole profile: the editors read these keys theme-wide.
      ini.WriteBool(section, u"BraceHighlightBoldText", row.FontBold);
      ini.WriteBool(section, u"BraceHighlightUnderlined", row.FontUnderline);
      // Framed is kept in the italic field, as readValues filled it.
      ini.WriteBool(section, u"BraceHighlightFramed", row.FontItalic);
      break;
    case E::elmGutterLine:
    case E::elmMarginLine:
    // NodeStyle is not written here, although the gutter line row has read it: the glyph row
    // stores it under the same name, and a stale copy would undo a choice made there.
    case E::elmCursorLine: writeInt(ThemeAttr::Type, row.LineStyle); break;
    case E::elmGutterFold: writeInt(ThemeAttr::NodeType, row.NodeStyle); break;
    default: break;
  }
}

// Drops a highlighter's own values for one row, so that it takes on what it inherits. The brace
// style, which StoreElement writes without a prefix, is not touched.
void ResetElement(TCustomIniFile& ini, const TElementListContext& context, TColorElement& row) {
  // The theme's own rows have nothing beneath them to fall back to through this path, so they are
  // left as they are.
  if (context.Highlighter.isEmpty() || row.ThemeWideOnly) return;
  const std::u16string section = context.Section.toStdU16String();
  const QString stem = context.Highlighter + QLatin1Char('_') + row.Name;
  // Every key the row could carry, whatever its kind: nothing of the highlighter's own survives.
  static constexpr std::array<ThemeAttr, 20> kAll{
      ThemeAttr::Color,         ThemeAttr::ColorBk,       ThemeAttr::Bold,          ThemeAttr::Italic,
      ThemeAttr::Underline,     ThemeAttr::ColorTransparent, ThemeAttr::WindowEdge, ThemeAttr::CtrlChars,
      ThemeAttr::ColorBkT,      ThemeAttr::ColorEnabled,  ThemeAttr::BoldText,      ThemeAttr::Underlined,
      ThemeAttr::Framed,        ThemeAttr::ColorBraces,   ThemeAttr::ColorGradient, ThemeAttr::Type,
      ThemeAttr::NodeType,      ThemeAttr::BraceHighlightType, ThemeAttr::ErrorColor, ThemeAttr::ErrorColorBk};
  // The gutter line and fold glyph rows share a stem, so resetting either removes the keys of
  // both. Only the row passed in is read again below; a list showing both needs ReadElementValues
  // for the other one.
  for (const ThemeAttr attr : kAll) ini.DeleteKey(section, (stem + ThemeAttrName(attr)).toStdU16String());
  // Must follow the deletion, otherwise the row would pick up the values being removed.
  ReadElementValues(ini, context, row);
  row.Individual = false;
}

// ---- Controls ---------------------------------------------------------------------------------------

TElementLabels TElementLabels::FromLanguage() {
  TElementLabels labels;
  // Section and key belong together: "011" means "None" in one section and "Highlight braces" in
  // another. The last argument is the built-in English text.
  labels.Gradient = LangString(u"Options Text Margin", u"016", u"Gradient");
  labels.Enable = LangString(u"Options Text Margin", u"035", u"Enable");
  labels.Transparent = LangString(u"Misc", u"433", u"Transparent");
  labels.WindowEdge = LangString(u"Misc", u"369", u"Window edge");
  labels.CtrlChars = LangString(u"Options EditMisc", u"233", u"Control characters");
  labels.Bold = LangString(u"Options SynFiles", u"004", u"Bold");
  labels.Underline = LangString(u"Options SynFiles", u"006", u"Underline");
  labels.Frame = LangString(u"Options SynFiles", u"008", u"Frame");
  labels.NoStyle = LangString(u"Options Text Margin", u"011", u"None");
  labels.HighlightBraces = LangString(u"Options EditMisc", u"011", u"Highlight braces");
  return labels;
}

// Lays out the clickable parts of one row from its kind, its values and the column widths, without
// changing anything. HitTestElement calls it again for each click, so drawing and clicking agree
// only if both pass the same rectangle, metrics and labels. The codes are a contract with
// ClickElement and ElementHintKey.
std::vector<TElementControl> ElementControls(const TColorElement& row, const QRect& rowRect,
                                             const TElementListMetrics& metrics, const TElementLabels& labels,
                                             bool highlighterChosen) {
  using Look = TElementControl::Look;
  std::vector<TElementControl> controls;
  const QRect r = rowRect.adjusted(0, 1, 0, -1);
  const int S = metrics.BoxSize;
  const int w0 = metrics.Widths[0], w1 = metrics.Widths[1], w2 = metrics.Widths[2];
  // Left edges of the colour, background and font columns. Widths of 150, 60 and 80 in a row
  // starting at 0 put them at 150, 210 and 290.
  const int col1 = rowRect.left() + w0, col2 = col1 + w1, col3 = col2 + w2;
  const auto square = [&](int x) { return QRect(x, r.top() + (r.height() - S) / 2, S, S); };
  // Without a measuring function a label is taken as 7 pixels per character, which keeps the
  // layout usable where no font is at hand.
  const auto width = [&](const QString& text) { return metrics.TextWidth ? metrics.TextWidth(text) : 7 * static_cast<int>(text.size()); };
  // Adds one control and, if it has a label, the label's area to its right. A negative labelClip
  // lets the label take its measured width; otherwise its right end is put at that position
  // whatever the text's length.
  const auto add = [&](int code, QRect area, Look look, bool checked = false, const QString& label = {}, int labelClip = -1) {
    TElementControl control{code, area, look, checked, label, {}};
    if (!label.isEmpty()) {
      // QRect::right() is the last pixel inside the rectangle, hence the 1; the 4 is the gap. A
      // box of 13 pixels at x 10 ends at 22, and its label begins at 27.
      const int left = area.right() + 1 + 4;
      const int right = labelClip >= 0 ? labelClip : left + width(label);
      // A clip left of the label's start would give a negative width, so the area shrinks to
      // nothing instead.
      control.LabelArea = QRect(left, rowRect.top(), std::max(0, right - left), rowRect.height());
    }
    controls.push_back(control);
  };
  const E type = row.ElementType;

  if (type != E::elmBackground && type != E::elmGutterFold) {
    // Built from two corner points, which QRect treats as inclusive. With the column at 150 and 60
    // wide the swatch covers 152 to 206, that is 55 pixels.
    add(1, QRect(QPoint(col1 + 2, r.top()), QPoint(col1 + w1 - 4, r.bottom())), Look::Swatch);
  }
  const bool bkSwitch = type == E::elmSyntax || type == E::elmColorX || type == E::elmBraceHighlight ||
                        type == E::elmColorStyleCheckbox;
  if (bkSwitch) add(3, square(col2 + 2), Look::CheckBox, row.EnableColorBk);
  const bool lineRow = type == E::elmGutterLine || type == E::elmMarginLine || type == E::elmCursorLine;
  if (lineRow || type == E::elmGutterFold) {
    // Each kind has its own pair of codes, so a code alone tells which row it came from. The pairs
    // have to match the stepping cases in ClickElement, where the fold glyphs use 17 for back and
    // 18 for forward.
    const int back = type == E::elmGutterLine ? 9 : type == E::elmMarginLine ? 11 : type == E::elmCursorLine ? 24 : 17;
    const int forward = type == E::elmGutterLine ? 8 : type == E::elmMarginLine ? 10 : type == E::elmCursorLine ? 23 : 18;
    const int G = metrics.GlyphSize;
    // The glyph is placed so that its right edge lies 4 pixels past the check box column, whatever
    // its size. One taller than the row starts at the row's top instead of above it.
    add(back, QRect(col2 + S + 4 - G, r.top() + std::max(0, (r.height() - G) / 2), G, G), Look::StepBack);
    add(forward, QRect(col2 + w2 - 4 + 2, r.top() + std::max(0, (r.height() - G) / 2), G, G), Look::StepForward);
  }
  const bool bkSwatch = type == E::elmBackground || type == E::elmSyntax || type == E::elmColor || type == E::elmColorX ||
                        type == E::elmGutter || type == E::elmColorXX || type == E::elmColorSelection ||
                        type == E::elmBraceHighlight || type == E::elmColorStyleCheckbox;
  // Room for the check box is left even in rows without one, so the swatches line up down the
  // list. The swatch is present while the switch is off too; ClickElement then ignores it.
  if (bkSwatch) add(2, QRect(QPoint(col2 + S + 6, r.top()), QPoint(col2 + w2 - 4, r.bottom())), Look::BackgroundSwatch);

  // The font column: boxes and labels one after the other.
  int x = col3 + 2;
  const int clipFirst = col3 + w2 + metrics.Widths[3] - 4;
  // Places a box at x and moves x past it. The label starts 4 pixels after the box, so a gap of 12
  // leaves 8 pixels between its text and the next box. The step uses the full text width even when
  // the label is clipped.
  const auto box = [&](int code, Look look, bool checked, const QString& label, int gap, int clip = -1) {
    add(code, square(x), look, checked, label, clip);
    x += S + gap + width(label);
  };
  switch (type) {
    case E::elmGutter: box(7, Look::CheckBox, row.ColorGradient, labels.Gradient, 12, clipFirst); break;
    case E::elmColorXX: box(16, Look::CheckBox, row.ColorGradient, labels.Enable, 12, clipFirst); break;
    case E::elmColorSelection:
      box(13, Look::CheckBox, row.ColorTransparent, labels.Transparent, 12);
      box(14, Look::CheckBox, row.WindowEdge, labels.WindowEdge, 12);
      box(15, Look::CheckBox, row.CtrlChars, labels.CtrlChars, 12, rowRect.right());
      break;
    case E::elmBraceHighlight: {
      // The settings may have several of these flags set at once, yet one radio button must be
      // checked: bold wins over underline, and underline over frame. With bold and framed both
      // set, only the bold button shows as checked.
      const bool none = !row.FontBold && !row.FontUnderline && !row.FontItalic;
      box(19, Look::Radio, row.FontBold, labels.Bold, 12);
      box(20, Look::Radio, !row.FontBold && row.FontUnderline, labels.Underline, 12);
      box(21, Look::Radio, !row.FontBold && !row.FontUnderline && row.FontItalic, labels.Frame, 12);
      box(22, Look::Radio, none, labels.NoStyle, 12);
      break;
    }
    case E::elmSyntax:
    case E::elmColorStyleCheckbox:
      box(4, Look::CheckBox, row.FontBold, QStringLiteral("b"), 12);
      box(5, Look::CheckBox, row.FontItalic, QStringLiteral("i"), 12);
      // The wider gap sets the font boxes apart from the brace check box that may follow.
      box(6, Look::CheckBox, row.FontUnderline, QStringLiteral("u"), 18);
      if (type == E::elmColorStyleCheckbox) box(25, Look::CheckBox, row.ColorBraces, labels.HighlightBraces, 12);
      break;
    default: break;
  }
  // The marker appears for each row that could have values of its own, and its checked state tells
  // whether it does. Clicking it asks for a reset.
  if (highlighterChosen && !row.ThemeWideOnly) {
    add(12, QRect(rowRect.left(), r.top(), metrics.GlyphSize + 4, r.height()), Look::Marker, row.Individual);
  }
  return controls;
}

// Gives the code of the control under the point, or 0 for none. Only the control's area counts,
// not its label, and where areas overlap the one added first wins.
int HitTestElement(const TColorElement& row, const QRect& rowRect, const QPoint& point,
                   const TElementListMetrics& metrics, const TElementLabels& labels, bool highlighterChosen) {
  for (const TElementControl& control : ElementControls(row, rowRect, metrics, labels, highlighterChosen)) {
    if (control.Area.contains(point)) return control.Code;
  }
  return 0;
}

// Language key of a control's hint. Codes without a hint, such as the selection's boxes and the
// brace radio buttons, give an empty string, as does 0 from HitTestElement.
QString ElementHintKey(int code) {
  switch (code) {
    case 1: return QStringLiteral("400");
    case 2: return QStringLiteral("402");
    case 3: return QStringLiteral("401");
    case 4: return QStringLiteral("403");
    case 5: return QStringLiteral("404");
    case 6: return QStringLiteral("405");
    case 7: return QStringLiteral("407");
    case 8: case 9: case 10: case 11: case 23: case 24: return QStringLiteral("408");
    case 12: return QStringLiteral("406");
    case 17: case 18: return QStringLiteral("409");
    default: return {};
  }
}

// Applies a click to the row in memory and tells the caller what is left to do. Changed means the
// row differs and still has to be stored; the pick and reset answers leave it untouched, as the
// caller has to open a colour choice or call ResetElement.
TElementClick ClickElement(TColorElement& row, int code) {
  const auto stepLine = [&](bool forward) {
    // Both directions do the same here, swapping 1 and 2. A 0 from the settings becomes 1 on the
    // first click.
    if (row.ElementType == E::elmCursorLine) {
      // The cursor guide is offered dotted or solid only.
      row.LineStyle = row.LineStyle == 1 ? 2 : 1;
      return;
    }
    // Steps through 0, 1 and 2 in a circle: forward from 2 gives 0, back from 0 gives 2. The
    // comparisons also catch values beyond the end being stepped towards, such as 7 going forward,
    // which gives 0.
    row.LineStyle = forward ? (row.LineStyle >= 2 ? 0 : row.LineStyle + 1) : (row.LineStyle <= 0 ? 2 : row.LineStyle - 1);
  };
  switch (code) {
    case 1: return TElementClick::PickColor;
    // While the switch is off there is no background to choose, so the swatch does not react.
    case 2: return row.EnableColorBk ? TElementClick::PickBackground : TElementClick::Nothing;
    case 3:
      row.EnableColorBk = !row.EnableColorBk;
      // Clearing the colour is what makes switching off last, since only ColorBk is stored.
      // Switching on picks no colour: ColorBk stays clNone until the user chooses one.
      if (!row.EnableColorBk) row.ColorBk = clNone;
      return TElementClick::Changed;
    case 4: row.FontBold = !row.FontBold; return TElementClick::Changed;
    case 5: row.FontItalic = !row.FontItalic; return TElementClick::Changed;
    case 6: row.FontUnderline = !row.FontUnderline; return TElementClick::Changed;
    // Gradient and the search row's enable box share one field; readValues and StoreElement keep
    // their keys apart by the row's kind.
    case 7:
    case 16: row.ColorGradient = !row.ColorGradient; return TElementClick::Changed;
    case 8: case 10: case 23: stepLine(true); return TElementClick::Changed;
    case 9: case 11: case 24: stepLine(false); return TElementClick::Changed;
    case 12: return TElementClick::Reset;
    case 13: row.ColorTransparent = !row.ColorTransparent; return TElementClick::Changed;
    case 14: row.WindowEdge = !row.WindowEdge; return TElementClick::Changed;
    case 15: row.CtrlChars = !row.CtrlChars; return TElementClick::Changed;
    // Wraps round between 0 and kFoldGlyphStyleMax, inclusive at both ends.
    case 17: row.NodeStyle = row.NodeStyle <= 0 ? kFoldGlyphStyleMax : row.NodeStyle - 1; return TElementClick::Changed;
    case 18: row.NodeStyle = row.NodeStyle >= kFoldGlyphStyleMax ? 0 : row.NodeStyle + 1; return TElementClick::Changed;
    // The brace buttons set one flag and clear the other two. A bold flag left standing would win
    // in ElementControls and hide the new choice.
    case 19: row.FontBold = true; row.FontItalic = false; row.FontUnderline = false; return TElementClick::Changed;
    case 20: row.FontBold = false; row.FontItalic = false; row.FontUnderline = true; return TElementClick::Changed;
    case 21: row.FontBold = false; row.FontItalic = true; row.FontUnderline = false; return TElementClick::Changed;
    case 22: row.FontBold = false; row.FontItalic = false; row.FontUnderline = false; return TElementClick::Changed;
    case 25: row.ColorBraces = !row.ColorBraces; return TElementClick::Changed;
    // Also takes the 0 that HitTestElement gives for a click beside the controls.
    default: return TElementClick::Nothing;
  }
}

}  // namespace wexo::app
