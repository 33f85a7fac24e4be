/** @file ColorThemeFile.cpp */
#include "app/themes/ColorThemeFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <pugixml.hpp>

#include <climits>
#include <exception>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "app/program/Main.h"
#include "app/themes/ThemeColors.h"
#include "platform/SafeSave.h"
#include "text/ini/MemIni.h"

namespace wexo::app {

namespace {

using platform::qt::clNone;

// The view points into the string's own buffer and is valid only while that string lives
// unchanged. A temporary such as u16(a + b) is fine as a call argument, because it lasts until the
// call returns, but the view must not be kept.
std::u16string_view u16(const QString& text) {
  return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

// How an element of the file is read and written.
enum class RowKind {
  Plain,        // its attributes map to K + suffix
  Default,      // as Plain
  Selection,    // "backgroundcolort" of no colour takes the "backgroundcolor" value
  TextElement,  // "Text_Text", "Html_Text", "XML_Text": only when the section has their keys
  KeywordRun,   // Keyword0, Keyword1, ... carry groups 1, 2, ...
  BlockRun,
  TokenStyle,   // a token class: a background of no colour means the theme background
};

// One attribute of a file element and the settings key it belongs to. The key is the highlighter
// prefix, the element part and the suffix of `attr`. `readerDefault` is used on import when the
// element is there but lacks the attribute; the writer does not look at it.
struct AttrRule {
  const char* xml;          // attribute name in the file
  const char* keyElement;   // key's element part when it is not the row's
  ThemeAttr attr;           // key suffix
  const char* readerDefault;
};

// One file element. `xml` and `key` can differ: the file's "SymbolA" is stored under
// "SymbolWordsA". For keyword and block runs both are stems that get a number appended.
struct ElementRule {
  const char* xml;
  const char* key;
  RowKind kind;
  std::vector<AttrRule> attrs;
};

// The order matters: the FoldMark row replaces the defaults of entries 0 (colour) and 1
// (background) by position.
std::vector<AttrRule> styleSet(bool colorBraces = false) {
  std::vector<AttrRule> attrs{{"color", nullptr, ThemeAttr::Color, "#000000"},
                              {"backgroundcolor", nullptr, ThemeAttr::ColorBk, "#FFFFFF"},
                              {"bold", nullptr, ThemeAttr::Bold, "false"},
                              {"italic", nullptr, ThemeAttr::Italic, "false"},
                              {"underline", nullptr, ThemeAttr::Underline, "false"}};
  if (colorBraces) attrs.push_back({"colorbraces", nullptr, ThemeAttr::ColorBraces, "true"});
  return attrs;
}

std::vector<AttrRule> pair(const char* colorDefault, const char* backgroundDefault) {
  return {{"color", nullptr, ThemeAttr::Color, colorDefault}, {"backgroundcolor", nullptr, ThemeAttr::ColorBk, backgroundDefault}};
}

// The file's elements in the order the writer emits them.
const std::vector<ElementRule>& elementTable() {
  // Built once, on first use, and shared by reader and writer, so an element added here is handled
  // in both directions. Its position also decides which value stays when two rows stage the same
  // key.
  static const std::vector<ElementRule> table = [] {
    std::vector<ElementRule> rows;
    rows.push_back({"Default", "Default", RowKind::Default, styleSet()});
    rows.push_back({"Selection", "Selection", RowKind::Selection,
                    {{"color", nullptr, ThemeAttr::Color, "#000000"},
                     {"backgroundcolor", nullptr, ThemeAttr::ColorBk, "#FFFFFF"},
                     {"backgroundcolort", nullptr, ThemeAttr::ColorBkT, "#808080"},
                     {"colortransparent", nullptr, ThemeAttr::ColorTransparent, "true"},
                     {"windowedge", nullptr, ThemeAttr::WindowEdge, "true"},
                     {"ctrlchars", nullptr, ThemeAttr::CtrlChars, "true"}}});
    rows.push_back({"Search", "Search", RowKind::Plain,
                    {{"color", nullptr, ThemeAttr::Color, "#FFFFFF"},
                     {"backgroundcolor", nullptr, ThemeAttr::ColorBk, "#A0B4F0"},
                     {"colorenabled", nullptr, ThemeAttr::ColorEnabled, "true"}}});
    rows.push_back({"HTMLTagHighlight", "HighlightHTMLTag", RowKind::Plain,
                    {{"color1", nullptr, ThemeAttr::Color, "#0000FF"}, {"color2", nullptr, ThemeAttr::ColorBk, "#FFFF80"}}});
    rows.push_back({"XMLTagHighlight", "HighlightXMLTag", RowKind::Plain,
                    {{"color1", nullptr, ThemeAttr::Color, "#0000FF"}, {"color2", nullptr, ThemeAttr::ColorBk, "#FFFF80"}}});
    rows.push_back({"ControlCharacters", "ControlChar", RowKind::TokenStyle, pair("#808080", "#FFFFFF")});
    rows.push_back({"LineHighlight", "LineHighlight", RowKind::Plain, pair("#000000", "#FFFFFF")});
    rows.push_back({"BraceHighlight", "BraceHighlight", RowKind::Plain,
                    {{"color", nullptr, ThemeAttr::Color, "#000000"},
                     {"backgroundcolor", nullptr, ThemeAttr::ColorBk, "#FFFFFF"},
                     {"boldtext", nullptr, ThemeAttr::BoldText, "false"},
                     {"underlined", nullptr, ThemeAttr::Underlined, "false"},
                     {"framed", nullptr, ThemeAttr::Framed, "false"},
                     {"bracehighlighttype", nullptr, ThemeAttr::BraceHighlightType, "1"},
                     {"errorcolor", nullptr, ThemeAttr::ErrorColor, "#000000"},
                     {"errorbackgroundcolor", nullptr, ThemeAttr::ErrorColorBk, "#FF2020"}}});
    rows.push_back({"FoldHighlighting", "FoldHighlighting", RowKind::Plain, pair("#EE6666", "#E08866")});
    {
      std::vector<AttrRule> foldMark = styleSet();
      // Same attributes as the other styles, but with fold-mark defaults put in by index.
      foldMark[0].readerDefault = "#333333";
      foldMark[1].readerDefault = "#66CC66";
      rows.push_back({"FoldMark", "FoldMark", RowKind::Plain, foldMark});
    }
    rows.push_back({"SyncEdit", "SyncEdit", RowKind::Plain, pair("#000000", "#FFFFFF")});
    rows.push_back({"Character", "Char", RowKind::TokenStyle, styleSet()});
    rows.push_back({"String", "String", RowKind::TokenStyle, styleSet()});
    rows.push_back({"Symbol", "Symbol", RowKind::TokenStyle, styleSet(true)});
    rows.push_back({"SymbolA", "SymbolWordsA", RowKind::TokenStyle, styleSet()});
    rows.push_back({"SymbolB", "SymbolWordsB", RowKind::TokenStyle, styleSet()});
    rows.push_back({"SymbolC", "SymbolWordsC", RowKind::TokenStyle, styleSet()});
    rows.push_back({"Comment", "Comment", RowKind::TokenStyle, styleSet()});
    rows.push_back({"LineComment", "LineComment", RowKind::TokenStyle, styleSet()});
    rows.push_back({"Number", "Number", RowKind::TokenStyle, styleSet()});
    rows.push_back({"Hexadecimal", "HexNumber", RowKind::TokenStyle, styleSet()});
    rows.push_back({"Text", "Text", RowKind::TokenStyle, styleSet()});
    rows.push_back({"Text_Text", "Text_Text", RowKind::TextElement, styleSet()});
    rows.push_back({"Html_Text", "Html_Text", RowKind::TextElement, styleSet()});
    rows.push_back({"XML_Text", "XML_Text", RowKind::TextElement, styleSet()});
    rows.push_back({"URL", "URL", RowKind::TokenStyle, styleSet()});
    rows.push_back({"Attribute", "HTMLAttribute", RowKind::TokenStyle, styleSet()});
    rows.push_back({"AttributeValue", "HTMLAttributeValue", RowKind::TokenStyle, styleSet()});
    rows.push_back({"ASPTag", "ASPTag", RowKind::TokenStyle, styleSet()});
    rows.push_back({"PHPTag", "PHPTag", RowKind::TokenStyle, styleSet()});
    rows.push_back({"Keyword", "Keyword", RowKind::KeywordRun, styleSet()});
    rows.push_back({"Block", "Block", RowKind::BlockRun, styleSet()});
    // The bookmark colour of the margin element and of "Bookmarks" is one key both ways, the
    // one the appliers read, so that a file read back gives the colour it was written from.
    rows.push_back({"LeftMarginColor", "Gutter", RowKind::Plain,
                    {{"text", "Gutter", ThemeAttr::Color, "#000000"},
                     {"background", "Gutter", ThemeAttr::ColorBk, "#FFFFFF"},
                     {"gradient", "Gutter", ThemeAttr::ColorGradient, "true"},
                     {"bookmark", "Bookmark", ThemeAttr::ColorBk, "#808080"},
                     {"changed", "LineChanged", ThemeAttr::Color, "#000000"},
                     {"changed-saved", "LineChanged", ThemeAttr::ColorBk, "#000000"}}});
    rows.push_back({"LeftMarginLine", "GutterLine", RowKind::Plain,
                    {{"style", nullptr, ThemeAttr::Type, "1"},
                     {"color", nullptr, ThemeAttr::Color, "#000000"},
                     {"icon", nullptr, ThemeAttr::NodeType, "0"}}});
    rows.push_back({"RightMarginLine", "RightMarginLine", RowKind::Plain,
                    {{"style", nullptr, ThemeAttr::Type, "1"}, {"color", nullptr, ThemeAttr::Color, "#000000"}}});
    // Shares its background key with the "bookmark" attribute of the margin element above. This
    // row is staged later, so when a file holds both elements with different colours, the value
    // from here is written last and stays.
    rows.push_back({"Bookmarks", "Bookmark", RowKind::Plain, pair("#000000", "#C8DCFF")});
    rows.push_back({"CursorLine", "CursorLine", RowKind::Plain,
                    {{"color", nullptr, ThemeAttr::Color, "#C0C0C0"}, {"type", nullptr, ThemeAttr::Type, "1"}}});
    rows.push_back({"HexViewGutter", "HexViewGutter", RowKind::Plain, pair("#000000", "#FFFFFF")});
    rows.push_back({"HexGutterCurrentLine", "HexGutterCurrentLine", RowKind::Plain, pair("#000000", "#808080")});
    rows.push_back({"HexViewHexadecimals", "HexViewHexadecimals", RowKind::Plain, {{"color", nullptr, ThemeAttr::Color, "#404040"}}});
    rows.push_back({"HexViewANSI", "HexViewANSI", RowKind::Plain, {{"color", nullptr, ThemeAttr::Color, "#808080"}}});
    rows.push_back({"DiagnosticErrors", "DiagnosticErrors", RowKind::Plain, pair("#000000", "#DC5078")});
    rows.push_back({"DiagnosticWarnings", "DiagnosticWarnings", RowKind::Plain, pair("#000000", "#FAB450")});
    rows.push_back({"DiagnosticInformation", "DiagnosticInformation", RowKind::Plain, pair("#000000", "#5078FA")});
    rows.push_back({"DiagnosticHints", "DiagnosticHints", RowKind::Plain, pair("#000000", "#50FA78")});
    rows.push_back({"DocMapBackground", "DocMapBackground", RowKind::Plain,
                    {{"backgroundcolor", nullptr, ThemeAttr::ColorBk, "#FFFFFF"}}});
    rows.push_back({"DocMapPageArea", "DocMapPageArea", RowKind::Plain, pair("#000000", "#808080")});
    return rows;
  }();
  return table;
}

// The inclusive range an integer attribute may hold.
std::pair<int, int> integerRange(ThemeAttr attr) {
  switch (attr) {
    case ThemeAttr::Type: return {0, 3};       // margin line types
    case ThemeAttr::NodeType: return {0, 13};  // fold-mark glyph styles
    default: return {0, 255};
  }
}

// A text attribute as one settings line: control characters become blanks.
QString cleanText(const QString& text) {
  QString clean = text;
  for (QChar& c : clean) {
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) c = QLatin1Char(' ');
  }
  return clean;
}

QString keyElementOf(const ElementRule& element, const AttrRule& attr) {
  return attr.keyElement != nullptr ? QString::fromLatin1(attr.keyElement) : QString::fromLatin1(element.key);
}

// Collects converted values as key and text pairs instead of writing them to the settings. A bad
// value halfway through a file therefore leaves the settings untouched. It keeps references to the
// caller's values and result, which must outlive it.
class Staging {
public:
  Staging(QString prefix, TColorThemeValues& values, TColorThemeImportResult& result)
      : FPrefix(std::move(prefix)), FValues(values), FResult(result) {}

  // Converts one attribute (or its reader default) and stages its key; false on a bad value.
  bool stage(const pugi::xml_node& node, const QString& keyElement, const AttrRule& attr, const char* elementName) {
    const pugi::xml_attribute found = node.attribute(attr.xml);
    // The default stands in for a missing attribute only. One that is present but empty is
    // converted as it is.
    const QString text = found ? QString::fromUtf8(found.value()) : QString::fromLatin1(attr.readerDefault);
    QString stored;
    switch (ThemeAttrKindOf(attr.attr)) {
      case ThemeAttrKind::Colour: {
        const std::optional<TColor> colour = toColour(text);
        if (!colour) return refuse(elementName, attr.xml, text);
        stored = QString::number(*colour);
        break;
      }
      // Only the exact word "true" sets the flag; "True", "1" or any other text stores 0 and is
      // not refused.
      case ThemeAttrKind::Flag: stored = text == QStringLiteral("true") ? QStringLiteral("1") : QStringLiteral("0"); break;
      case ThemeAttrKind::Integer: {
        // Text that is no number becomes INT_MIN, which is below every range, so the range check
        // refuses it as well.
        const int value = TextToIntDef(text.trimmed(), INT_MIN);
        const auto [low, high] = integerRange(attr.attr);
        if (value < low || value > high) return refuse(elementName, attr.xml, text);
        stored = QString::number(value);
        break;
      }
    }
    // Pairs are appended in file-table order without a check for duplicates; the import writes
    // them in the same order.
    FValues.keys.emplace_back(FPrefix + keyElement + ThemeAttrName(attr.attr), stored);
    return true;
  }

  // Two kinds of "nothing" are kept apart: nullopt means that the text is no colour value, while
  // clNone is a proper result meaning no colour. Callers refuse the file on the first and store
  // the second.
  static std::optional<TColor> toColour(const QString& text) {
    try {
      const TColor value = TextToColorValue(text.trimmed());
      // Turned into clNone before the validity check, so that -1 is taken as no colour rather than
      // judged as a colour.
      if (value == -1) return clNone;
      if (!IsValidColorValue(value)) return std::nullopt;
      return value;
    } catch (const EConvertError&) {
      return std::nullopt;
    }
  }

  // Returns false so that callers can report and leave in one statement. The message uses the
  // result's filePath, which has to be set before parsing, and shows at most 80 characters of the
  // bad text.
  bool refuse(const char* element, const char* attribute, const QString& text) {
    FResult.status = TColorThemeImportResult::Status::Invalid;
    FResult.message = QStringLiteral("Invalid color theme file: %1\nElement %2, attribute %3: \"%4\" is no valid value.")
                          .arg(QDir::toNativeSeparators(FResult.filePath), QString::fromLatin1(element),
                               QString::fromLatin1(attribute), text.left(80));
    return false;
  }

private:
  QString FPrefix;
  TColorThemeValues& FValues;
  TColorThemeImportResult& FResult;
};

// The counterpart of refuse for problems with the file as a whole; it also returns false for use
// in a return statement.
bool unreadable(TColorThemeImportResult& result, const QString& reason) {
  result.status = TColorThemeImportResult::Status::Unreadable;
  result.message = QStringLiteral("The color theme file %1 cannot be read: %2")
                       .arg(QDir::toNativeSeparators(result.filePath), reason);
  return false;
}

std::string encodedPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

QStringList ColorThemeFolders() {
  // The order is the search order of FindColorThemeFile: a theme in the settings folder comes
  // before one of the same name in the installation.
  QStringList folders;
  const QString settings = SettingsPath(kColorThemeFolder.toString());
  if (!GetSettingsFolder().isEmpty()) folders << settings;
  const QString installed = InstallDataFolder();
  if (!installed.isEmpty()) {
    const QString folder = installed + QLatin1Char('/') + kColorThemeFolder.toString();
    // If both paths are the same text, the folder is listed once. The folders are not checked for
    // existence.
    if (!folders.contains(folder)) folders << folder;
  }
  return folders;
}

// Keeps the name a single path component, because FindColorThemeFile joins it to a folder. "../x"
// fails on the slash and ".." by itself, while "a..b" is accepted. Both slash forms are refused on
// every platform.
bool IsSafeColorThemeName(const QString& name) {
  if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral("..")) return false;
  for (const QChar c : name) {
    if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == QLatin1Char('/') || c == QLatin1Char('\\')) return false;
  }
  return true;
}

QString FindColorThemeFile(const QString& name, const QStringList& folders) {
  if (!IsSafeColorThemeName(name)) return {};
  for (const QString& folder : folders) {
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".xml");
    // A folder called "<name>.xml" does not count, and the search goes on with the next entry.
    if (QFileInfo(path).isFile()) return path;
  }
  return {};
}

// Fills `values` from the bytes without touching any settings. On false, `values` may hold the
// part staged before the error, so callers must drop it; `result` then holds the status and
// message.
bool ParseColorThemeDocument(const QByteArray& bytes, const QString& sSyntax, TColorThemeValues& values,
                             TColorThemeImportResult& result) {
  values = {};
  pugi::xml_document document;
  const pugi::xml_parse_result parsed = document.load_buffer(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  if (!parsed) return unreadable(result, QString::fromUtf8(parsed.description()));
  const pugi::xml_node root = document.document_element();
  // The root's name is not checked. What counts is that it has content here and, at the end, that
  // at least one known element was found.
  if (!root || !root.first_child()) return unreadable(result, QStringLiteral("it holds no colors"));

  // All three texts are checked before any is stored. A missing attribute reads as empty text and
  // passes.
  for (const char* name : {"author", "description", "modified"}) {
    const QString text = cleanText(QString::fromUtf8(root.attribute(name).value()));
    if (text.size() > kMaxColorThemeTextLength) return unreadable(result, QStringLiteral("its %1 is too long").arg(QString::fromLatin1(name)));
  }
  values.author = cleanText(QString::fromUtf8(root.attribute("author").value()));
  values.description = cleanText(QString::fromUtf8(root.attribute("description").value()));
  values.modified = cleanText(QString::fromUtf8(root.attribute("modified").value()));

  // With a highlighter "PHP" the keys start with "PHP_", such as "PHP_Keyword1" plus the suffix;
  // without one they are the theme-wide keys.
  const QString prefix = sSyntax.isEmpty() ? QString() : sSyntax + QLatin1Char('_');
  Staging staging(prefix, values, result);
  for (const ElementRule& element : elementTable()) {
    if (element.kind == RowKind::KeywordRun || element.kind == RowKind::BlockRun) {
      for (int i = 0;; ++i) {
        const std::string name = element.xml + std::to_string(i);
        const pugi::xml_node node = root.child(name.c_str());
        // The run ends at the first missing number: a file with Keyword0, Keyword1 and Keyword3
        // gives two groups, and Keyword3 is ignored.
        if (!node) break;
        // Tested after the node was found, so exactly kMaxColorThemeGroups groups pass and one
        // more refuses the file.
        if (i >= kMaxColorThemeGroups) return unreadable(result, QStringLiteral("it holds more than %1 groups").arg(kMaxColorThemeGroups));
        // The file counts from 0 and the settings from 1: Keyword0 becomes the keys of Keyword1.
        const QString keyElement = QString::fromLatin1(element.key) + QString::number(i + 1);
        for (const AttrRule& attr : element.attrs) {
          if (!staging.stage(node, keyElement, attr, name.c_str())) return false;
        }
      }
      continue;
    }
    const pugi::xml_node node = root.child(element.xml);
    // A missing element stages no keys at all; its reader defaults do not apply.
    if (!node) continue;
    for (const AttrRule& attr : element.attrs) {
      if (element.kind == RowKind::Selection && attr.attr == ThemeAttr::ColorBkT) {
        // A transparent-selection colour of no colour takes the selection background.
        const pugi::xml_attribute own = node.attribute(attr.xml);
        // A missing attribute takes its grey default here and so does not follow the selection
        // background; only an explicit no colour does.
        const QString text = own ? QString::fromUtf8(own.value()) : QString::fromLatin1(attr.readerDefault);
        const std::optional<TColor> colour = Staging::toColour(text);
        if (!colour) return staging.refuse(element.xml, attr.xml, text);
        if (*colour == clNone) {
          // Reads "backgroundcolor" but stores under the transparent-selection key. With a
          // background of #A0B4F0 both keys get that colour. The `continue` below keeps the normal
          // path from staging no colour after it.
          const AttrRule fromBackground{"backgroundcolor", nullptr, ThemeAttr::ColorBkT, "#FFFFFF"};
          if (!staging.stage(node, keyElementOf(element, attr), fromBackground, element.xml)) return false;
          continue;
        }
      }
      if (!staging.stage(node, keyElementOf(element, attr), attr, element.xml)) return false;
    }
  }
  // Taken, such a file would make every colour a default one without a word.
  if (values.keys.empty()) return unreadable(result, QStringLiteral("it holds no color element Wexo knows"));
  return true;
}

bool ReadColorThemeFile(const QString& filePath, const QString& sSyntax, TColorThemeValues& values,
                        TColorThemeImportResult& result) {
  // Set before anything can fail, because the error messages name this path.
  result.filePath = filePath;
  QFile file(filePath);
  // Turns a large file away before opening it. A missing file has size 0, passes here and is
  // reported by open() with the system's reason.
  if (file.size() > kMaxColorThemeFileSize) return unreadable(result, QStringLiteral("it is larger than 1 MiB"));
  if (!file.open(QIODevice::ReadOnly)) return unreadable(result, file.errorString());
  // Reads one byte more than allowed, so that a file which grew after the size check, or whose
  // size is not reported, is still noticed without reading it all.
  const QByteArray bytes = file.read(kMaxColorThemeFileSize + 1);
  if (bytes.size() > kMaxColorThemeFileSize) return unreadable(result, QStringLiteral("it is larger than 1 MiB"));
  return ParseColorThemeDocument(bytes, sSyntax, values, result);
}

// Picks a file, reads it completely, and only then writes to the settings, so a refused file
// changes nothing. The file is looked up by `sTheme`, while the values go to the section of
// `sImportToTheme` if that is given.
TColorThemeImportResult ImportSyntaxColors(TCustomIniFile& ini, const QString& sTheme, const QString& sSyntax,
                                           const QString& sImportToTheme, bool bSave, const QString& szFilePath,
                                           const QStringList& folders) {
  TColorThemeImportResult result;
  result.section = kThemeSectionPrefix.toString() + (sImportToTheme.isEmpty() ? sTheme : sImportToTheme);
  QString path = szFilePath;
  if (path.isEmpty() || !QFileInfo(path).isFile()) {
    // A path that was given but is no file leads straight to the fallback theme; the theme's own
    // file is searched only when no path was given.
    path = szFilePath.isEmpty() ? FindColorThemeFile(sTheme, folders) : QString();
    if (path.isEmpty()) path = FindColorThemeFile(kFallbackThemeName.toString(), folders);
  }
  if (path.isEmpty()) return result;  // NoFile: nothing to read, nothing to save

  TColorThemeValues values;
  if (!ReadColorThemeFile(path, sSyntax, values, result)) return result;

  const std::u16string_view section = u16(result.section);
  // These three keys carry no highlighter prefix, so an import for one highlighter sets them for
  // the whole section too.
  ini.WriteString(section, u"Author", u16(values.author));
  ini.WriteString(section, u"Desc", u16(values.description));
  ini.WriteString(section, u"Modified", u16(values.modified));
  // Keys the file does not mention are not removed and keep their old values.
  for (const auto& [key, value] : values.keys) ini.WriteString(section, u16(key), u16(value));
  result.keysWritten = static_cast<int>(values.keys.size());
  result.status = TColorThemeImportResult::Status::Imported;
  // Without bSave the values are in `ini` but not yet on disk, and the caller has to save them.
  if (bSave) {
    const TIniWriteResult saved = ini.UpdateFile();
    if (!saved) {
      // The imported values stay in `ini` although the save failed; keysWritten still counts them.
      result.status = TColorThemeImportResult::Status::SaveFailed;
      result.message = QStringLiteral("The settings could not be saved: %1").arg(QString::fromStdString(saved.Message));
    }
  }
  return result;
}

TColorThemeImportResult ImportSyntaxColors(const QString& sTheme, const QString& sSyntax, const QString& sImportToTheme,
                                           bool bSave, const QString& szFilePath) {
  // Before the settings are loaded there is nothing to import into, and a default result is
  // returned.
  if (SettingsIni == nullptr) return {};
  return ImportSyntaxColors(*SettingsIni, sTheme, sSyntax, sImportToTheme, bSave, szFilePath, ColorThemeFolders());
}

// The text follows the user's locale, so two such texts cannot be compared or sorted as dates.
QString ColorThemeModifiedNow() {
  const QLocale locale;
  return QDateTime::currentDateTime().toString(locale.dateFormat(QLocale::ShortFormat) + QLatin1Char(' ') +
                                               locale.timeFormat(QLocale::LongFormat));
}

// Writes the values as they resolve for the highlighter, under element names without its prefix.
// An exported highlighter can thus be read back as a theme-wide set or for another highlighter.
// `ini` is only read.
QByteArray ColorThemeDocument(const TCustomIniFile& ini, const TColorThemeExport& request) {
  const TThemeColors theme(ini, request.section);
  const QString& hl = request.highlighter;
  pugi::xml_document document;
  pugi::xml_node root = document.append_child("ColorTheme");
  root.append_attribute("author").set_value(request.author.toUtf8().constData());
  root.append_attribute("description").set_value(request.description.toUtf8().constData());
  root.append_attribute("modified").set_value(request.modified.toUtf8().constData());

  const auto writeAttr = [&](pugi::xml_node& node, const AttrRule& attr, const QString& keyElement, RowKind kind,
                             std::optional<TColor> groupDefault) {
    QString text;
    const QString stem = keyElement + ThemeAttrName(attr.attr);
    switch (ThemeAttrKindOf(attr.attr)) {
      case ThemeAttrKind::Colour: {
        TColor value = clNone;
        // Read without a highlighter, to match the test further down that lets these elements
        // through only when the section has the theme-wide key.
        if (kind == RowKind::TextElement) {
          value = theme.ReadColorKey({}, stem, clNone);
        } else if (groupDefault) {
          // A group without a stored colour gets its palette colour, so Keyword3 takes
          // GroupPaletteColor(3); a missing background stays no colour.
          value = theme.ReadColorKey(hl, stem, attr.attr == ThemeAttr::Color ? *groupDefault : clNone);
        } else if (kind == RowKind::TokenStyle && attr.attr == ThemeAttr::ColorBk) {
          // No colour already means the theme background; writing it keeps that meaning.
          value = theme.ReadColorKey(hl, stem, clNone);
        } else {
          value = theme.ReadColor(hl, keyElement, attr.attr);
        }
        text = QString::number(value);
        break;
      }
      case ThemeAttrKind::Flag: {
        const bool value = kind == RowKind::TextElement ? theme.ReadFlagKey({}, stem, false) : theme.Flag(hl, keyElement, attr.attr);
        // Exactly the words the reader compares with; any text but "true" would come back as
        // false.
        text = value ? QStringLiteral("true") : QStringLiteral("false");
        break;
      }
      case ThemeAttrKind::Integer: text = QString::number(theme.Integer(hl, keyElement, attr.attr)); break;
    }
    node.append_attribute(attr.xml).set_value(text.toUtf8().constData());
  };

  // True for a theme-wide key or one of the highlighter's own, so a group that exists just for the
  // highlighter, as "PHP_Keyword3Color", is exported as well.
  const auto hasKey = [&](const QString& key) {
    const std::u16string_view section = u16(request.section);
    if (ini.ValueExists(section, u16(key))) return true;
    return !hl.isEmpty() && ini.ValueExists(section, u16(hl + QLatin1Char('_') + key));
  };

  for (const ElementRule& element : elementTable()) {
    if (element.kind == RowKind::KeywordRun || element.kind == RowKind::BlockRun) {
      // The limit is the reader's, so a written file is not refused for its number of groups.
      for (int i = 0; i < kMaxColorThemeGroups; ++i) {
        const QString keyElement = QString::fromLatin1(element.key) + QString::number(i + 1);
        // Stops at the first group without a colour key, which keeps the numbers in the file free
        // of gaps; the reader would ignore what follows a gap.
        if (!hasKey(keyElement + QStringLiteral("Color"))) break;
        const std::string name = element.xml + std::to_string(i);
        pugi::xml_node node = root.append_child(name.c_str());
        for (const AttrRule& attr : element.attrs) writeAttr(node, attr, keyElement, element.kind, GroupPaletteColor(i + 1));
      }
      continue;
    }
    if (element.kind == RowKind::TextElement &&
        !ini.ValueExists(u16(request.section), u16(QString::fromLatin1(element.key) + QStringLiteral("Color")))) {
      continue;
    }
    pugi::xml_node node = root.append_child(element.xml);
    for (const AttrRule& attr : element.attrs) writeAttr(node, attr, keyElementOf(element, attr), element.kind, std::nullopt);
  }

  std::ostringstream out;
  // Without a declaration XML is taken as UTF-8, which is the encoding written here.
  document.save(out, "  ", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
  return QByteArray::fromStdString(out.str());
}

TColorThemeWriteResult WriteColorThemeFile(const TCustomIniFile& ini, const TColorThemeExport& request,
                                           const QString& filePath) {
  TColorThemeWriteResult result;
  // The whole document is built in memory before the file is touched. `bytes` must live through
  // the write, because the call below gets a view of it.
  const QByteArray bytes = ColorThemeDocument(ini, request);
  try {
    platform::writeFileSafely(encodedPath(filePath), std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    result.ok = true;
  } catch (const std::exception& error) {
    // A failed write comes back as a message in the result instead of an exception; `ok` is set
    // only after the write has returned.
    result.message = QStringLiteral("Could not save %1: %2").arg(QDir::toNativeSeparators(filePath), QString::fromLocal8Bit(error.what()));
  }
  return result;
}

namespace {
// Guards gGivenUpThemes, which the two functions at the end of the file share.
std::mutex gAttemptMutex;
// Case-folded names of themes whose import failed during this run. It stops each later call from
// reading the files and showing the same error again.
std::set<QString> gGivenUpThemes;
}  // namespace

ThemeSectionFill EnsureThemeSection(TCustomIniFile& ini, const QString& theme, bool bSave, const QStringList& folders,
                                    TColorThemeImportResult* result) {
  // An existing section is taken as it is, however few keys it has. `result` is left unchanged in
  // this case, so callers should pass in a fresh one.
  if (ini.SectionExists(u16(ThemeSectionName(theme)))) return ThemeSectionFill::Present;
  // A theme with a file of its own imports it; ImportSyntaxColors falls back to the fallback theme.
  const TColorThemeImportResult imported = ImportSyntaxColors(ini, theme, {}, {}, bSave, {}, folders);
  if (result != nullptr) *result = imported;
  return imported.imported() ? ThemeSectionFill::Imported : ThemeSectionFill::Missing;
}

// Checks the section first and the list of failures second, so a section that appeared by other
// means is found even after a failed import. Missing settings are not recorded as a failure.
ThemeSectionFill EnsureActiveThemeSection() {
  if (SettingsIni == nullptr) return ThemeSectionFill::Missing;
  const QString theme = ActiveThemeName(*SettingsIni);
  if (SettingsIni->SectionExists(u16(ThemeSectionName(theme)))) return ThemeSectionFill::Present;
  {
    // The lock covers the lookup alone. It is released before the import and the message box, so
    // neither file access nor a waiting user holds it.
    const std::scoped_lock lock(gAttemptMutex);
    if (gGivenUpThemes.count(theme.toCaseFolded()) > 0) return ThemeSectionFill::Missing;
  }
  TColorThemeImportResult result;
  const ThemeSectionFill fill = EnsureThemeSection(*SettingsIni, theme, true, ColorThemeFolders(), &result);
  if (fill == ThemeSectionFill::Missing) {
    const std::scoped_lock lock(gAttemptMutex);
    gGivenUpThemes.insert(theme.toCaseFolded());
  }
  // Shown after the theme was recorded, so a call made while the message is open returns Missing
  // without a second message. If no file was found there is no message.
  if (!result.message.isEmpty()) ShowErrorMessage(result.message);
  return fill;
}

// Lets the next EnsureActiveThemeSection try the import again, for instance after a theme file was
// added; without it a failed theme stays given up until the program ends.
void ForgetColorThemeAttempts() {
  const std::scoped_lock lock(gAttemptMutex);
  gGivenUpThemes.clear();
}

}  // namespace wexo::app
