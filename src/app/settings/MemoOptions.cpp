/** @file MemoOptions.cpp
 *  Applying the editor options of the settings table to one editor control. */
#include "app/settings/MemoOptions.h"

#include <QFont>
#include <QScreen>
#include <QStringList>

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <set>
#include <sstream>
#include <type_traits>

#include "app/settings/LanguageFiles.h"
#include "app/program/Main.h"
#include "app/window/MainForm.h"
#include "memo/control/QXMemo.h"
#include "memo/view/QXMemoFonts.h"
#include "platform/Codec.h"
#include "platform/Dpi.h"
#include "platform/qt/Fonts.h"
#include "text/ini/MemIni.h"
#include "text/ini/QXIniFiles.h"

namespace wexo::app {

namespace {

// Generous bounds: they only keep a hand-edited value from breaking the editor.
constexpr int kMaxPixels = 500;
constexpr int kMaxCount = 1000000;
constexpr int kMinFontSize = 4;
constexpr int kMaxFontSize = 200;
constexpr int kMinForcewrapLength = 512;
// Also the upper bound of WrapAtColumnValue, so raising it widens that option too.
constexpr int kMaxForcewrapLength = 16384;

// Changes A to Z and nothing else, so two names compare the same whatever the locale; letters such
// as "É" keep their case.
[[nodiscard]] std::u16string lowerAsciiU16(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return out;
}

/** Reads typed values from the settings (null: every key absent) and records what fell back. */
class TSettingsReader {
public:
  // Both pointers are borrowed and must outlive the reader. Either may be null: without settings
  // each key reads as absent, and without a list the warnings are dropped.
  TSettingsReader(const TCustomIniFile* settings, TOptionWarnings* warnings) : FSettings(settings), FWarnings(warnings) {}

  [[nodiscard]] bool Exists(std::u16string_view section, std::u16string_view key) const {
    return FSettings != nullptr && FSettings->ValueExists(section, key);
  }
  [[nodiscard]] bool SectionExists(std::u16string_view section) const {
    return FSettings != nullptr && FSettings->SectionExists(section);
  }
  [[nodiscard]] std::u16string Text(std::u16string_view section, std::u16string_view key,
                                    std::u16string_view defaultText) const {
    return FSettings == nullptr ? std::u16string(defaultText) : FSettings->ReadString(section, key, defaultText);
  }
  /** The stored text, empty ones included; nullopt when absent. */
  [[nodiscard]] std::optional<std::u16string> Stored(std::u16string_view section, std::u16string_view key) const {
    if (!Exists(section, key)) return std::nullopt;
    return FSettings->ReadString(section, key, u"");
  }

  /** Booleans are stored as numbers: 0 false, any other number true. */
  bool Bool(std::u16string_view section, std::u16string_view key, bool defaultValue) const {
    const auto text = Stored(section, key);
    // An empty text means "not set" and gives the default without a warning.
    if (!text || text->empty()) return defaultValue;
    int value = 0;
    // Words are not accepted: "true" is no number, so it is recorded as a warning and gives the
    // default, while "-1" and "2" read as true.
    if (!ParseSettingInteger(*text, value)) {
      Warn(section, key, *text);
      return defaultValue;
    }
    return value != 0;
  }

  /** A whole number within [low, high]; text that is no number gives the default, numbers outside
   *  the bound are taken to its nearest end. */
  int Int(std::u16string_view section, std::u16string_view key, int defaultValue, int low = INT_MIN,
          int high = INT_MAX) const {
    const auto text = Stored(section, key);
    // An absent key is passed on as an empty text, so both take the default without a warning.
    return Number(section, key, text ? *text : std::u16string(), defaultValue, low, high);
  }

  /** A number held as text (an empty text reads as the default). */
  int Number(std::u16string_view section, std::u16string_view key, const std::u16string& text, int defaultValue,
             int low = INT_MIN, int high = INT_MAX) const {
    // The default goes through the bounds as well, so the result lies within [low, high] on each
    // path. std::clamp needs low to be no greater than high.
    if (text.empty()) return std::clamp(defaultValue, low, high);
    int value = 0;
    if (!ParseSettingInteger(text, value)) {
      Warn(section, key, text);
      value = defaultValue;
    }
    // For a font size bounded by 4 and 200 with the default 10, "700" gives 200 and "2" gives 4,
    // both without a warning, while "abc" gives 10 with one.
    return std::clamp(value, low, high);
  }

  [[nodiscard]] double Float(std::u16string_view section, std::u16string_view key, double defaultValue) const {
    const auto text = Stored(section, key);
    if (!text || text->empty()) return defaultValue;
    // NaN is passed as the default to mark a text that ReadFloat cannot read; a stored text that
    // reads as NaN or infinite is refused by the same test.
    const double value = FSettings->ReadFloat(section, key, std::nan(""));
    if (std::isnan(value) || std::isinf(value)) {
      Warn(section, key, *text);
      return defaultValue;
    }
    return value;
  }

  void Warn(std::u16string_view section, std::u16string_view key, std::u16string_view value) const {
    // Copies the three texts, since the views may point at strings that end with the caller.
    if (FWarnings != nullptr) FWarnings->push_back({std::u16string(section), std::u16string(key), std::u16string(value)});
  }

private:
  const TCustomIniFile* FSettings;
  TOptionWarnings* FWarnings;
};

[[nodiscard]] TFontQuality fontQualityOf(int ordinal) {
  // fqClearTypeNatural is taken as the last enumerator. The clamp keeps the cast within the
  // enumeration: -1 becomes 0, and a number past the end becomes fqClearTypeNatural. A quality
  // added after it needs a change here.
  const int last = static_cast<int>(TFontQuality::fqClearTypeNatural);
  return static_cast<TFontQuality>(std::clamp(ordinal, 0, last));
}

[[nodiscard]] QFont makeFont(std::u16string_view name, int points) {
  QFont font(QString::fromStdU16String(InstalledFontFamily(name)));
  // QFont accepts no point size of zero or less, which the lower bound rules out.
  font.setPointSize(std::clamp(points, kMinFontSize, kMaxFontSize));
  return font;
}

[[nodiscard]] std::string utf8Text(std::u16string_view text) { return QString::fromStdU16String(std::u16string(text)).toStdString(); }

/** Points of a font set in points or, after measuring, in pixels at 96 DPI. */
[[nodiscard]] int pointsOf(const QFont& font) {
  // QFont reports -1 here when its size was set in pixels. The pixels are then converted: 16
  // pixels give 16 * 72 / 96 = 12 points, and 13 give 9.75, rounded to 10.
  if (font.pointSize() > 0) return font.pointSize();
  return static_cast<int>(std::lround(font.pixelSize() * 72.0 / platform::kDefaultDpi));
}

[[nodiscard]] std::string lowerExtension(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  // A dot in a folder name does not count: "/home/a.d/readme" has its last dot before its last
  // slash and so has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  // The dot stays in the result, so callers compare with ".nfo" and not "nfo".
  std::string extension = path.substr(dot);
  // std::tolower is undefined for most negative values, hence the unsigned char for bytes outside
  // ASCII.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

// The switch for closing quotes in plain text: a Boolean, held by the editor as a text while
// its typing aids keep it so ("1" on, empty off).
template <class Memo>
void setAutoCloseBracesText(Memo& memo, bool value) {
  // In a template, if constexpr compiles just the branch that fits the editor's type; in an
  // ordinary function both would have to compile, and one of them would not.
  if constexpr (std::is_same_v<std::decay_t<decltype(memo.AutoCloseBracesText())>, bool>) {
    memo.SetAutoCloseBracesText(value);
  } else {
    memo.SetAutoCloseBracesText(value ? u"1" : u"");
  }
}
template <class Memo>
bool autoCloseBracesText(const Memo& memo) {
  // The reading side of setAutoCloseBracesText: a non-empty text counts as on, so "1" written
  // there reads back as true.
  if constexpr (std::is_same_v<std::decay_t<decltype(memo.AutoCloseBracesText())>, bool>) {
    return memo.AutoCloseBracesText();
  } else {
    return !memo.AutoCloseBracesText().empty();
  }
}

}  // namespace

// The value is written only on success, so callers can test the result first and fall back to
// their own default.
bool ParseSettingInteger(std::u16string_view text, int& value) noexcept {
  std::size_t at = 0;
  while (at < text.size() && (text[at] == u' ' || text[at] == u'\t')) ++at;
  std::size_t end = text.size();
  while (end > at && (text[end - 1] == u' ' || text[end - 1] == u'\t')) --end;
  bool negative = false;
  // One sign is taken. A sign with nothing behind it fails at the next test, and so does a text of
  // blanks.
  if (at < end && (text[at] == u'+' || text[at] == u'-')) negative = text[at++] == u'-';
  if (at == end) return false;
  long long number = 0;
  for (; at < end; ++at) {
    if (text[at] < u'0' || text[at] > u'9') return false;
    number = number * 10 + (text[at] - u'0');
    // Stopping at INT_MAX + 1 keeps the next multiplication far within long long, however many
    // digits follow. The extra 1 lets "-2147483648" through; "2147483648" without the minus is
    // refused by the range test below.
    if (number > static_cast<long long>(INT_MAX) + 1) return false;
  }
  if (negative) number = -number;
  if (number < INT_MIN || number > INT_MAX) return false;
  value = static_cast<int>(number);
  return true;
}

std::u16string InstalledFontFamily(std::u16string_view name) {
  if (name.empty()) return platform::qt::SubstituteFontFamily(kDefaultMainFont);
  // Families the settings name by default that no look-alike table covers.
  if (!platform::qt::IsFontFamilyInstalled(name)) {
    // Reached when the family is not installed. The replacement is taken only if it is installed
    // itself; otherwise the name goes on to SubstituteFontFamily below.
    const std::u16string lower = lowerAsciiU16(name);
    if (lower == u"constantia" || lower == u"georgia" || lower == u"times new roman") {
      if (platform::qt::IsFontFamilyInstalled(u"DejaVu Serif")) return u"DejaVu Serif";
    }
    if (lower == u"arial" && platform::qt::IsFontFamilyInstalled(u"Liberation Sans")) return u"Liberation Sans";
  }
  return platform::qt::SubstituteFontFamily(name);
}

std::vector<std::u16string> ColorHighlighterTypes(const TCustomIniFile* settings) {
  const TSettingsReader reader(settings, nullptr);
  const std::u16string list = reader.Text(u"EditorMisc", u"HighlightColorsInFileTypes", u"css|less|sass|");
  std::vector<std::u16string> names;
  std::size_t start = 0;
  // The loop runs once more when start equals the length. With "css|less|sass|" the third bar is
  // at 13 and start becomes 14, the length; find gives npos, bar becomes 14, nothing is added and
  // start 15 ends the loop.
  while (start <= list.size()) {
    const std::size_t bar = std::min(list.find(u'|', start), list.size());
    // Empty items, as from a doubled or trailing bar, are left out.
    if (bar > start) names.push_back(list.substr(start, bar - start));
    start = bar + 1;
  }
  std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return lowerAsciiU16(a) < lowerAsciiU16(b); });
  return names;
}

std::u16string SyntaxKeyOf(const TQXMemo& editor) {
  // The editor's own syntax comes before the test for terminal text, so an .nfo file with a
  // highlighter uses that highlighter's section.
  if (!editor.SyntaxType().empty()) return editor.SyntaxType();
  const std::string extension = lowerExtension(editor.FilePath());
  if (editor.IsASCII() || extension == ".nfo" || extension == ".diz") return u"Terminal";
  return u"Text";
}

// Picks one section for the document and then looks up each value along a chain of sections.
// Nothing is written to an editor here; ApplyFontAndTabs does that.
TFontAndTabs ResolveFontAndTabs(const TCustomIniFile* settings, std::u16string_view syntaxKey, bool terminal,
                                TOptionWarnings* warnings) {
  const TSettingsReader reader(settings, warnings);
  TFontAndTabs values;

  const std::u16string themed = std::u16string(syntaxKey) + u" FontAndTabs";
  // For the key "css" the section is "css FontAndTabs" when ThemeColorStyle is on there, else
  // "css" when such a section exists, else "Terminal" or "Text".
  if (!syntaxKey.empty() && reader.Bool(themed, u"ThemeColorStyle", false)) {
    values.Section = themed;
  } else if (!syntaxKey.empty() && reader.SectionExists(syntaxKey)) {
    values.Section = std::u16string(syntaxKey);
  } else {
    values.Section = terminal ? u"Terminal" : u"Text";
  }
  // A reference into the result: the lambdas below read the section through it, so values.Section
  // must not change from here on.
  const std::u16string& section = values.Section;
  // Text and Terminal end their chain in themselves; other sections, "Text FontAndTabs" among
  // them, end it in "Syntax General".
  const bool ownBase = section == u"Text" || section == u"Terminal";
  const std::u16string base = ownBase ? section : std::u16string(u"Syntax General");
  constexpr std::u16string_view fallback = u"Default FontAndTabs";

  // Key of the section, else of the shared fallback, else of the base section, else built in.
  const auto text = [&](std::u16string_view key, std::u16string_view builtIn) -> std::u16string {
    for (const std::u16string_view from : {std::u16string_view(section), fallback, std::u16string_view(base)}) {
      // A stored empty text ends the search, so an empty key in the section hides the values of
      // the later ones.
      if (auto stored = reader.Stored(from, key)) return *stored;
    }
    return std::u16string(builtIn);
  };
  // Gives the section that text() would take the value from, so a warning names the place where
  // the bad value stands. The two loops must keep the same order of sections.
  const auto where = [&](std::u16string_view key) -> std::u16string {
    for (const std::u16string_view from : {std::u16string_view(section), fallback, std::u16string_view(base)}) {
      if (reader.Exists(from, key)) return std::u16string(from);
    }
    return std::u16string(base);
  };
  // An unreadable value gives the built-in default; the later sections are not asked.
  const auto flag = [&](std::u16string_view key, bool builtIn) { return reader.Bool(where(key), key, builtIn); };
  // For example FontSize "abc" in "css" is reported for [css] and gives 10, even if "Default
  // FontAndTabs" holds 12.
  const auto size = [&](std::u16string_view key, int builtIn, int low, int high) {
    return reader.Number(where(key), key, text(key, u""), builtIn, low, high);
  };

  // This key stops at the shared fallback; the base section has no say in it.
  values.AutoBlockOnLine = reader.Exists(section, u"AutoBlockOnLine") ? reader.Bool(section, u"AutoBlockOnLine", false)
                                                                       : reader.Bool(fallback, u"AutoBlockOnLine", false);
  values.SmartTab = flag(u"SmartTab", false);
  values.TabAsSpaces = flag(u"TabAsSpaces", false);
  // PreserveTabs is read only while TabAsSpaces is on; otherwise tabs are kept whatever the key
  // holds.
  values.PreserveTabs = values.TabAsSpaces ? flag(u"PreserveTabs", true) : true;
  values.SelectDelimiters = text(u"SelectDelimiters", kDefaultSelectDelimiters);
  values.SelectDelimitersAlt = text(u"SelectDelimitersAlt", kDefaultSelectDelimitersAlt);
  values.CharSpaceEx = size(u"FontEx", 0, -50, 50);
  values.TabSize = size(u"TabSize", 3, 1, 64);
  values.AltFont = text(u"AltFont", kDefaultAltFont);
  values.AltFontSize = size(u"AltFontSize", 10, kMinFontSize, kMaxFontSize);
  values.Font = text(u"Font", kDefaultMainFont);
  values.FontSize = size(u"FontSize", 10, kMinFontSize, kMaxFontSize);

  // The print font, the map's font size and the hex font have their own chains.
  const auto ownChain = [&](std::u16string_view key) -> std::optional<std::pair<std::u16string, std::u16string>> {
    // Unlike text(), this skips stored empty texts and does not ask the base section. The section
    // comes back with the value so that Number can name it in a warning.
    for (const std::u16string_view from : {std::u16string_view(section), fallback}) {
      if (auto stored = reader.Stored(from, key); stored && !stored->empty()) return std::pair{std::u16string(from), *stored};
    }
    return std::nullopt;
  };
  if (auto found = ownChain(u"PrintFont")) values.PrintFont = found->second;
  else values.PrintFont = kDefaultPrintFont;
  // Without a stored size the field keeps the value that TFontAndTabs starts with.
  if (auto found = ownChain(u"PrintFontSize")) values.PrintFontSize = reader.Number(found->first, u"PrintFontSize", found->second, 10, kMinFontSize, kMaxFontSize);
  // The lower bound here is 0, not the smallest font size, so 0 passes as a value of its own; the
  // next place asked is the general option in EditorMisc.
  if (auto found = ownChain(u"DocumentMapFontSize")) values.DocumentMapFontSize = reader.Number(found->first, u"DocumentMapFontSize", found->second, 0, 0, kMaxFontSize);
  else values.DocumentMapFontSize = reader.Int(u"EditorMisc", u"DocumentMapFontSize", 0, 0, kMaxFontSize);
  // The hex font falls back to "Hex General" and then to the built-in main font. A binary document
  // does not come through here: ApplyFontAndTabs reads its hex font itself.
  if (auto found = ownChain(u"HexViewFont")) values.HexFont = found->second;
  else values.HexFont = reader.Text(u"Hex General", u"Font", kDefaultMainFont);
  if (auto found = ownChain(u"HexViewFontSize")) values.HexFontSize = reader.Number(found->first, u"HexViewFontSize", found->second, 10, kMinFontSize, kMaxFontSize);
  else values.HexFontSize = reader.Int(u"Hex General", u"FontSize", 10, kMinFontSize, kMaxFontSize);
  return values;
}

void ApplyFontAndTabs(TQXMemo* editor, bool bAltFontFirst, const TCustomIniFile* settings, TOptionWarnings* warnings) {
  if (editor == nullptr) return;
  TQXMemo& memo = *editor;
  const TSettingsReader reader(settings, warnings);
  // Noted before any font is set and put back at the end of both branches.
  const bool useAltFont = memo.UseAltFont();

  // A binary document ignores its syntax section: tabs, delimiters and spacing get fixed values,
  // and just the hex fonts come from the settings.
  if (memo.BinaryMode()) {
    memo.SetAutoBlockOnLine(false);
    memo.SetSmartTab(false);
    memo.SetTabOptions(true, false);
    memo.SetSelectDelimiters(u"");
    memo.SetSelectDelimitersAlt(u"");
    memo.SetCharSpaceEx(0);
    memo.SetTabSize(1);
    const int hexGeneralSize = reader.Int(u"Hex General", u"FontSize", 10, kMinFontSize, kMaxFontSize);
    // Nested defaults: the shared fallback is asked first, then "Hex General", then the built-in
    // main font.
    const std::u16string hexName =
        reader.Text(u"Default FontAndTabs", u"HexViewFont", reader.Text(u"Hex General", u"Font", kDefaultMainFont));
    // With no HexViewFontSize and a "Hex General" FontSize of 14 the size is 14; an unreadable
    // HexViewFontSize gives that 14 too, with a warning.
    const int hexSize = reader.Int(u"Default FontAndTabs", u"HexViewFontSize", hexGeneralSize, kMinFontSize, kMaxFontSize);
    // The alternate font takes the size of "Hex General", not the HexViewFontSize that the main
    // and print fonts use.
    memo.SetAltFont(makeFont(kDefaultPrintFont, hexGeneralSize));
    memo.AltFontChanged();
    memo.SetFont(makeFont(hexName, hexSize));
    memo.SetFontHeight(memo.FontHeight());
    memo.FontChanged();
    memo.SetHexFontName(hexName);
    memo.SetHexFontSize(hexSize);
    memo.SetPrintFont(makeFont(hexName, hexSize));
    memo.SetUseAltFont(useAltFont);
    return;
  }

  const std::string extension = lowerExtension(memo.FilePath());
  // The same test as in SyntaxKeyOf; it matters when the key has no section of its own, where it
  // decides between "Terminal" and "Text".
  const bool terminal = memo.IsASCII() || extension == ".nfo" || extension == ".diz";
  const TFontAndTabs values = ResolveFontAndTabs(settings, SyntaxKeyOf(memo), terminal, warnings);

  memo.SetAutoBlockOnLine(values.AutoBlockOnLine);
  memo.SetSmartTab(values.SmartTab);
  memo.SetTabOptions(values.PreserveTabs, values.TabAsSpaces);
  memo.SetSelectDelimiters(values.SelectDelimiters);
  memo.SetSelectDelimitersAlt(values.SelectDelimitersAlt);
  memo.SetCharSpaceEx(values.CharSpaceEx);
  memo.SetTabSize(values.TabSize);

  // The colour theme gives the text its font style; a new family or size keeps it.
  const auto keepStyle = [](QFont font, const QFont& from) {
    // makeFont gives a plain font, so bold, italic and underline are copied from the font being
    // replaced.
    font.setBold(from.bold());
    font.setItalic(from.italic());
    font.setUnderline(from.underline());
    return font;
  };
  const auto setAltFont = [&] {
    memo.SetAltFont(keepStyle(makeFont(values.AltFont, values.AltFontSize), memo.AltFont()));
    memo.AltFontChanged();
  };
  const auto setMainFont = [&] {
    memo.SetFont(keepStyle(makeFont(values.Font, values.FontSize), memo.Font()));
    // Zoom keeps the steps within the font's bounds; the editor's font handler holds them too.
    memo.SetFontIncreaseValue(reader.Int(u"EditorMisc", u"EditorFontIncrease", 0, -kMaxZoomedFontSize, kMaxZoomedFontSize));
    // Comes after both the font and the zoom steps are set, so the handler sees the new pair.
    memo.FontChanged();
  };
  // A true flag puts the alternate font last, a false one the main font. ApplyEditorOptions passes
  // UseAltFont(), so there the font in use is set last.
  if (bAltFontFirst) {
    setMainFont();
    setAltFont();
  } else {
    setAltFont();
    setMainFont();
  }
  // Setting the fonts does not switch between them.
  memo.SetUseAltFont(useAltFont);

  // The print font takes no style from the theme, unlike the two fonts above.
  memo.SetPrintFont(makeFont(values.PrintFont, values.PrintFontSize));
  memo.SetDocumentMapFontSize(values.DocumentMapFontSize);
  memo.SetHexFontName(values.HexFont);
  memo.SetHexFontSize(values.HexFontSize);
}

namespace {

// Shared by ReadLoadOptions, ReadDefaultOpenEncoding and ApplyEditorOptions. The first two pass no
// list for warnings, so bad values are reported just through the editor's options.
TLoadOptions readLoadOptions(const TSettingsReader& r) {
  TLoadOptions options;
  options.HandleCSV = r.Bool(u"EditorMisc", u"HandleCSV", true);
  // A stored 100 becomes 512 and 20000 becomes 16384.
  options.ForcewrapLength = r.Int(u"EditorMisc", u"MaxColumnWidth", 8192, kMinForcewrapLength, kMaxForcewrapLength);
  options.DetectUTF8 = r.Bool(u"EditorMisc", u"DetectUTF8", true);
  options.DetectAll = r.Bool(u"EditorMisc", u"DetectAll", false);
  options.DefaultEncoding = r.Int(u"EditorMisc", u"DefaultOpenEncoding", platform::defaultEncoding(), 0, 65535);
  // A negative number has become 0 in the bounds of Int, so it ends up as the default encoding
  // too.
  if (options.DefaultEncoding == 0 || options.DefaultEncoding == platform::kCodePageAutoDetect) {
    options.DefaultEncoding = platform::defaultEncoding();
  }
  return options;
}

}  // namespace

TLoadOptions ReadLoadOptions(const TCustomIniFile* settings) { return readLoadOptions(TSettingsReader(settings, nullptr)); }

TNewDocumentEncoding ReadNewDocumentEncoding(const TCustomIniFile* settings) {
  const TSettingsReader r(settings, nullptr);
  TNewDocumentEncoding encoding;
  // Asks for the key, not its value: a stored 0 counts as chosen, although the code page then
  // falls back to the default.
  const bool chosen = r.Exists(u"EditorMisc", u"DefaultEncoding");
  encoding.CodePage = r.Int(u"EditorMisc", u"DefaultEncoding", platform::defaultEncoding(), 0, 65535);
  // Values that name no encoding of a document (0, "detect") stand for the default.
  if (encoding.CodePage == 0 || encoding.CodePage == platform::kCodePageAutoDetect) encoding.CodePage = platform::defaultEncoding();
  // The locale's UTF-8 goes without a mark, as other programs of the desktop write it.
  const bool localeUtf8 = !chosen && encoding.CodePage == platform::kCodePageUtf8;
  // With no keys stored and UTF-8 as the default, new documents get no mark; with UTF-8 stored as
  // DefaultEncoding they get one. A readable DefaultEncodingBOM decides in both cases.
  encoding.UseBOM = r.Bool(u"EditorMisc", u"DefaultEncodingBOM", !localeUtf8);
  return encoding;
}

TSysTextType ReadDefaultLineBreaks(const TCustomIniFile* settings, bool forOpenedFile) {
  // The two families of keys are "TypeUnix" and "OpenTypeUnix" and their like.
  const std::u16string prefix = forOpenedFile ? u"OpenType" : u"Type";
  const auto flag = [&](std::u16string_view kind) -> std::optional<bool> {
    const std::u16string key = prefix + std::u16string(kind);
    if (settings == nullptr || !settings->ValueExists(u"EditorMisc", key)) return std::nullopt;
    return settings->ReadBool(u"EditorMisc", key, false);
  };
  // With no key stored the result is Unix. A lone TypeMac=1 gives Mac; TypeUnix=0 with neither
  // other key on gives Windows; TypeUnix=1 wins over the other two.
  const std::optional<bool> unix = flag(u"Unix");
  const std::optional<bool> mac = flag(u"Mac");
  const std::optional<bool> windows = flag(u"Win");
  // The options dialog writes all three keys; a hand-written Mac or Windows choice wins alone.
  if (unix.value_or(!mac.value_or(false) && !windows.value_or(false))) return TSysTextType::sttUnix;
  if (mac.value_or(false)) return TSysTextType::sttMac;
  return TSysTextType::sttWindows;
}

int ReadDefaultOpenEncoding(const TCustomIniFile* settings) { return readLoadOptions(TSettingsReader(settings, nullptr)).DefaultEncoding; }

// Writes the options in one pass from settings to editor. SyntaxType and BinaryMode must be right
// before the call, since the font section, the hex keys and the colour values depend on them. An
// absent key gives its default, so a second call also resets options whose keys were removed.
void ApplyEditorOptions(TQXMemo* editor, const TEditorOptionsContext& context) {
  if (editor == nullptr) return;
  TQXMemo& m = *editor;
  const TSettingsReader r(context.Settings, context.Warnings);
  const TLoadOptions load = readLoadOptions(r);
  const bool useAltFont = m.UseAltFont();
  const auto scaleHalfEven = [&](int value) { return platform::ScaleByDpi(value, context.Dpi); };
  // Drops the fraction: at 144 DPI a width of 1 stays 1 (1.5) and 3 becomes 4 (4.5). The product
  // is formed in long long, and a DPI of zero or less counts as the default.
  const auto scaleDown = [&](int value) {
    const int dpi = context.Dpi > 0 ? context.Dpi : platform::kDefaultDpi;
    return static_cast<int>(static_cast<long long>(value) * dpi / platform::kDefaultDpi);
  };

  // Search continuation and hex view.
  m.SetSearchContinueMessage(u"");
  if (r.Bool(u"Search", u"ContinueMessage", true)) {
    m.SetSearchContinueMessage(LanguageText(context.Language, u"Messages", u"088", u"Message"));
  }
  const bool binary = m.BinaryMode();
  const std::u16string_view prefix = binary ? u"Binary" : u"Text";
  // Binary and text documents keep separate hex settings, for example "BinaryBytesPerRow" and
  // "TextBytesPerRow".
  const auto hexKey = [&](std::u16string_view name) { return std::u16string(prefix) + std::u16string(name); };
  m.SetHexBytesPerRow(r.Int(u"Hex General", hexKey(u"BytesPerRow"), 16, 1, 256));
  m.SetHexBytesPerColumn(r.Int(u"Hex General", hexKey(u"BytesPerColumn"), 1, 1, 256));
  m.SetHexTextAsAscii(r.Bool(u"Hex General", hexKey(u"Ascii"), false));

  // Structure, selection, document map and navigation.
  m.SetHighlightCurrentNode(r.Bool(u"EditorMisc", u"HighlightStructure", true));
  m.SetHighlightCurrentNodeAll(r.Bool(u"EditorMisc", u"HighlightStructVertHorz", true));
  m.SetHighlightCurrentNodeMin(r.Int(u"EditorMisc", u"HighlightMinNumLines", 3, 0, kMaxCount));
  m.SetIndentGuideWidth(scaleHalfEven(r.Int(u"EditorMisc", u"IndentGuideWidth", 2, 0, kMaxPixels)));
  m.SetTripleClickToSelectLine(r.Bool(u"EditorMisc", u"TripleClickSelectLine", true));
  m.SetUserDelimiters(r.Text(u"EditorMisc", u"EditDelimiters", kDefaultEditDelimiters));
  m.SetOverwritePasteMode(r.Bool(u"EditorMisc", u"OverwritePasteMode", false));
  m.SetDocumentmapHideScrollbar(r.Bool(u"EditorMisc", u"DocumentMapHideScrollbar", false));
  // Clamped while still a double, because converting a number beyond the range of int is
  // undefined. 180.7 becomes 180. This width is kept in the section "Options EditMisc", unlike its
  // neighbours.
  m.SetDocumentMapWidth(static_cast<int>(std::floor(std::clamp(r.Float(u"Options EditMisc", u"DocumentmapWidth", 180.0), 0.0, 4000.0))));
  m.SetMapHintCtrl(r.Bool(u"EditorMisc", u"DocumentMapHintWithCtrl", false));
  m.SetAllowURLClick(r.Bool(u"EditorMisc", u"URLAware", false));
  m.SetEncloseSelectionWithParenthesis(r.Bool(u"EditorMisc", u"EncloseSelectionWithBraces", true));
  m.SetEncloseSelectionWithQuotes(r.Bool(u"EditorMisc", u"EncloseSelectionWithQuotes", false));
  // These four are stored as text; a text that is no number gives the default (with a warning)
  // rather than leaving the editor half configured.
  m.SetNavigationHistoryOffset(r.Number(u"EditorMisc", u"NavigationHistoryOffset",
                                        r.Text(u"EditorMisc", u"NavigationHistoryOffset", u"0"), 0, 0, kMaxCount));
  m.SetFontQuality(fontQualityOf(r.Int(u"Customize", u"MemoFontQuality", 0)));
  m.SetMaxBackupFiles(r.Number(u"Save", u"BackupMax", r.Text(u"Save", u"BackupMax", u"3"), 3, 0, 1000));
  // Colours are read without bounds but must fit an int: "4294967295" fails to parse and gives the
  // default with a warning.
  m.SetSpellLineColor(r.Int(u"EditorMisc", u"SpellLineColor", colors::clRed));
  m.SetSpellLineWidth(r.Int(u"EditorMisc", u"SpellLineWidth", 1, 0, kMaxPixels));
  m.SetIndentLineWidth(scaleDown(r.Int(u"EditorMisc", u"IndentLineWidth", 1, 0, kMaxPixels)));
  m.SetHandleCSV(load.HandleCSV);
  m.SetGreedyVerticalScroll(r.Bool(u"EditorMisc", u"GreedyVerticalScroll", true));
  m.SetSearchContinue(r.Bool(u"Search", u"Continue", true));
  m.SetSearchContinueBeep(r.Bool(u"Search", u"ContinueMessageBeep", false));
  m.SetHomeEndKeysIgnoreSoftBreaks(r.Bool(u"EditorMisc", u"HomeEndKeysIgnoreSoftBreaks", false));
  m.SetHomeKeyToLineStart(r.Bool(u"EditorMisc", u"HomeKeyToLineStart", false));
  m.SetWordCompleteActive(r.Bool(u"EditorMisc", u"WordCompletion", false));
  m.SetEndTagsAtCompletion(r.Bool(u"EditorMisc", u"EndTagsAtCompletion", false));
  m.SetSystemSelectionColors(r.Bool(u"EditorMisc", u"Syscolors", false));
  // The key has the opposite sense of the setter, hence the negation.
  m.SetAllowDragText(!r.Bool(u"EditorMisc", u"Disdrag", false));
  m.SetAllowMultiEditMode(r.Bool(u"EditorMisc", u"AllowMultipleEditing", true));
  m.SetCopyLineToClipboard(r.Bool(u"EditorMisc", u"CopyLineToClipboard", false));
  m.SetCaretScrollDistance(r.Int(u"EditorMisc", u"Distance", 10, 0, kMaxCount));
  m.SetCaretScrollVDistance(r.Int(u"EditorMisc", u"VDistance", 1, 0, kMaxCount));
  m.SetCaretWidth(r.Int(u"EditorMisc", u"CaretWidth", 1, 0, 50));

  // Folding, indentation guides and highlighting.
  m.SetAllowNodes(r.Bool(u"EditorMisc", u"AllowFolding", true));
  m.SetAlwaysShowFoldNodes(r.Bool(u"EditorMisc", u"AlwaysShowFoldIcons", false));
  m.SetFoldComments(r.Bool(u"EditorMisc", u"FoldComments", false));
  m.SetAllowFoldHint(r.Bool(u"EditorMisc", u"DisplayFoldHint", true));
  m.SetOnlyDisplayNamedFolds(r.Bool(u"EditorMisc", u"OnlyDisplayNamedFolds", false));
  m.SetIgnoreSmallFolds(r.Bool(u"EditorMisc", u"IgnoreFolds", false));
  m.SetIgnoreSmallFoldsNr(r.Int(u"EditorMisc", u"IgnoreFoldsNr", 5, 0, kMaxCount));
  m.SetNodeColor(r.Int(u"Customize", u"FoldBorderColor", colors::RGB(128, 128, 128)));
  m.SetPasteDoNotMoveCursor(r.Bool(u"EditorMisc", u"PasteNotMoveCursor", false));
  m.SetAutoIndent(r.Bool(u"EditorMisc", u"Indent", true));
  m.SetShowCursorLine(r.Bool(u"EditorMisc", u"ShowCursorLine", false));
  const bool indentLines = r.Bool(u"EditorMisc", u"IndentLines", false);
  m.SetShowIndentLines(indentLines);
  // The line on the active node needs the indent lines: with those off it is off too, whatever its
  // key holds.
  m.SetShowIndentLineOnActiveNode(indentLines && r.Bool(u"EditorMisc", u"ShowIndentLineOnActiveNode", false));
  m.SetShowIndentLinesDotted(r.Bool(u"EditorMisc", u"IndentLinesDotted", true));
  m.SetShowIndentLinesDashed(r.Bool(u"EditorMisc", u"IndentLinesDashed", false));
  m.SetAutoCloseBraces(r.Bool(u"EditorMisc", u"AutoCloseBraces", true));
  setAutoCloseBracesText(m, r.Bool(u"EditorMisc", u"AutoCloseBracesText", false));
  m.SetAutoCloseBlocks(r.Bool(u"EditorMisc", u"AutoCloseBlock", true));
  m.SetIndentLineColor1(r.Int(u"Customize", u"IndentColor1", colors::RGB(48, 218, 48)));
  m.SetIndentLineColor2(r.Int(u"Customize", u"IndentColor2", colors::RGB(204, 153, 255)));
  m.SetIndentLineColor3(r.Int(u"Customize", u"IndentColor3", colors::RGB(127, 170, 255)));
  m.SetSmartHighlight(r.Bool(u"EditorMisc", u"SmartHighlightEnable", true));
  m.SetSmartHighlightCase(r.Bool(u"EditorMisc", u"SmartHighlightCase", false));
  m.SetSmartHighlightWholeWords(r.Bool(u"EditorMisc", u"SmartHighlightWholeWords", true));
  m.SetHighlightWordsColor(r.Int(u"EditorMisc", u"HighlightColorWords", colors::clRed));
  m.SetHighlightWordsColorText(r.Int(u"EditorMisc", u"HighlightColorWordsText", colors::clYellow));
  m.SetAutoHighlightWordsColor(r.Int(u"EditorMisc", u"AutoHighlightColorWords", colors::RGB(0, 204, 255)));
  m.SetAutoHighlightWordsColorText(r.Int(u"EditorMisc", u"AutoHighlightColorWordsText", colors::clWhite));
  m.SetHighlightSelectionColor(r.Int(u"EditorMisc", u"HighlightColorSelection", colors::RGB(80, 180, 80)));
  m.SetHighlightFindColor(r.Int(u"EditorMisc", u"HighlightColorFind", colors::RGB(255, 120, 0)));
  m.SetHighlightSelectionColorText(r.Int(u"EditorMisc", u"HighlightColorSelectionText", colors::clWhite));
  m.SetHighlightFindColorText(r.Int(u"EditorMisc", u"HighlightColorFindText", colors::clWhite));
  m.SetSmartBackspace(r.Bool(u"EditorMisc", u"SmartBackspace", false));
  m.SetSmartPaste(r.Bool(u"EditorMisc", u"SmartPaste", false));

  // Views, wrapping, scroll bars and hints.
  m.SetShowRuler(r.Bool(u"EditorMisc", u"ShowRuler", false));
  // Where kDocumentMapAvailable is false the map stays off and its key is not read.
  m.SetShowDocumentMap(kDocumentMapAvailable && r.Bool(u"EditorMisc", u"ShowDocumentMap", false));
  // Each wrap mode switches the other off when it is switched on.
  const bool wrapAtMargin = r.Bool(u"EditorMisc", u"WrapAtRightMargin", false);
  m.SetWrapAtRightMargin(wrapAtMargin);
  if (wrapAtMargin) m.SetWrapAtColumn(false);
  const bool wrapAtColumn = r.Bool(u"EditorMisc", u"WrapAtColumn", false);
  m.SetWrapAtColumn(wrapAtColumn);
  // The column mode is handled after the margin mode, so with both keys on the column wins and the
  // margin wrap ends up off.
  if (wrapAtColumn) m.SetWrapAtRightMargin(false);
  m.SetWrapAtColumnValue(r.Int(u"EditorMisc", u"WrapAtColumnValue", 80, 1, kMaxForcewrapLength));
  m.SetWrapAtAbsoluteMargin(r.Bool(u"EditorMisc", u"WrapAtAbsoluteMargin", false));
  m.SetHardWrapAtRightMargin(r.Bool(u"EditorMisc", u"HardWrapAtRightMargin", false));
  m.SetNotepadCursor(r.Bool(u"EditorMisc", u"NotepadCursor", true));
  m.SetResetUndoBuffer(r.Bool(u"EditorMisc", u"ResetUndo", false));
  m.SetKeepTrailing(r.Bool(u"EditorMisc", u"KeepTrailing", false));
  m.SetSelectionMoveCaret(r.Bool(u"EditorMisc", u"SelectionMoveCaret", false));
  m.SetIndentWrappedLines(r.Bool(u"EditorMisc", u"IndentWrappedLines", true));
  m.SetForcewrapLength(load.ForcewrapLength);
  m.SetAutoHideVertScrollBar(r.Bool(u"EditorMisc", u"AutoHideVertScrollbar", false));
  m.SetAutoHideHorzScrollBar(r.Bool(u"EditorMisc", u"AutoHideHorzScrollbar", false));
  m.SetShowMiniToolbar(r.Bool(u"EditorMisc", u"ShowMiniToolbar", true));
  m.SetEnableCodeHint(r.Bool(u"EditorMisc", u"EnableCodeHint", true));
  m.SetShowCodeHintBelow(r.Bool(u"EditorMisc", u"ShowCodeHintBelow", false));
  m.SetEnableParamHint(r.Bool(u"EditorMisc", u"EnableParamHint", true));
  m.SetShowParamHintBelow(r.Bool(u"EditorMisc", u"ShowParamHintBelow", true));
  m.SetEnableColorHint(r.Bool(u"EditorMisc", u"EnableColorHint", true));
  m.SetEnableImageHint(r.Bool(u"EditorMisc", u"EnableImageHint", true));
  m.SetAutoCompleteIncludeEmmet(r.Bool(u"EditorMisc", u"AutoCompleteListIncludeEmmet", true));
  // An editor without the panel keeps its width, and the key is not read.
  if (m.HasAnnotationPanel()) {
    m.SetAnnotationPanelWidth(scaleHalfEven(r.Int(u"EditorMisc", u"AnnotationBarWidth", 20, 0, kMaxPixels)));
  }

  // Uses the same warnings list, so the caller gets the bad font and tab values along with the
  // others.
  ApplyFontAndTabs(editor, useAltFont, context.Settings, context.Warnings);

  // Special characters, syntax, encodings, completion, saving and undo.
  const bool whiteSpace = r.Bool(u"EditorMisc", u"ShowWhiteSpaces", false);
  m.SetShowSpaces(whiteSpace);
  m.SetShowTabs(whiteSpace);
  m.SetCtrlColorFollowSyntax(r.Bool(u"EditorMisc", u"CtrlFollowSyntax", false));
  m.SetShowCRLF(r.Bool(u"EditorMisc", u"ShowLineBreaks", false));
  // Needs the option, a syntax and a match in the list; an editor without a syntax is settled
  // here, before the list is searched.
  bool colorValues = r.Bool(u"EditorMisc", u"HighlightColors", true) && !m.SyntaxType().empty();
  if (colorValues) {
    const std::u16string syntax = lowerAsciiU16(m.SyntaxType());
    // Both sides are lowered, so "CSS" in the editor matches "css" in the list. With an empty list
    // from the caller the result is false.
    colorValues = std::any_of(context.ColorHighlighterTypes.begin(), context.ColorHighlighterTypes.end(),
                              [&](const std::u16string& name) { return lowerAsciiU16(name) == syntax; });
  }
  m.SetHighlightColorValues(colorValues);
  m.SetHtmlMultiSyntax(r.Bool(u"EditorMisc", u"HtmlMultiSyntax", true));
  m.SetAllowSyntaxInStrings(r.Bool(u"EditorMisc", u"AllowSyntaxInStrings", false));
  m.SetDetectUTF8(load.DetectUTF8);
  m.SetDetectAll(load.DetectAll);
  m.SetDefaultEncoding(load.DefaultEncoding);
  m.SetAutoCompletionActive(true);
  m.SetAutoCompletionDelay(r.Number(u"EditorMisc", u"AutoCompleteDelayValue",
                                    r.Text(u"EditorMisc", u"AutoCompleteDelayValue", u"500"), 500, 0, 60000));
  m.SetSaveTabsAsSpaces(r.Bool(u"Save", u"TabsToSpaces", false));
  m.SetSaveWithoutTrailingSpaces(r.Bool(u"Save", u"RemoveTrailing", false));
  m.SetSaveWithoutTrailingBlankLines(r.Bool(u"Save", u"RemoveTrailingBlankLines", false));
  m.SetAllowTrailingBlankLineAtSave(r.Bool(u"Save", u"SaveWithOneTrailingBlankLine", false));
  m.SetSaveAndRemoveCharacters(r.Bool(u"Save", u"RemoveCharacters", false));
  m.SetRemoveCharsString(r.Stored(u"Save", u"RemoveCharactersString").value_or(u""));
  m.SetTabShouldExpandAbbreviations(r.Bool(u"EditorMisc", u"ExpandAbbreviationWithTab", true));
  m.SetSpaceShouldExpandAbbreviations(r.Bool(u"EditorMisc", u"ExpandAbbreviationWithSpace", false));
  m.SetWrapAtComplexBreakpoints(r.Bool(u"EditorMisc", u"WrapAtComplexBreakpoints", false));
  // An empty text leaves the limit as it is; "∞" is no limit.
  const std::u16string undoSize = r.Stored(u"EditorMisc", u"UndoRedoSize").value_or(u"100");
  if (!undoSize.empty()) {
    // Only the first character is compared, so a text that begins with "∞" means no limit.
    // Otherwise "5" becomes 10, "abc" gives 100 with a warning, and an absent key has already
    // become "100". front() needs the test for an empty text above.
    if (undoSize.front() == u'\u221E') m.SetUndoSize(INT_MAX);
    else m.SetUndoSize(r.Number(u"EditorMisc", u"UndoRedoSize", undoSize, 100, 10, INT_MAX));
  }
  // The family is fixed here and has no key; on a system without it a replacement comes from
  // InstalledFontFamily.
  m.SetListFontName(InstalledFontFamily(u"Tahoma"));
  m.SetListFontSize(r.Int(u"Customize", u"GUIFontSize", 8, kMinFontSize, kMaxFontSize));
}

// Reads the values back through the editor's getters as pairs of name and text, in a fixed order.
// The names mostly follow the getters, not the settings keys. An option added to
// ApplyEditorOptions shows up here only with a line of its own.
std::vector<std::pair<std::string, std::string>> EditorOptionDump(const TQXMemo& m) {
  std::vector<std::pair<std::string, std::string>> dump;
  const auto add = [&](const char* name, const auto& value) {
    std::ostringstream text;
    using T = std::decay_t<decltype(value)>;
    // The tests run at compile time, one branch per type. Streams take no char16_t strings, so
    // those go through UTF-8; enumerations are given as their numbers, so a reordered enumeration
    // changes the dump.
    if constexpr (std::is_same_v<T, bool>) text << (value ? "true" : "false");
    else if constexpr (std::is_same_v<T, std::u16string>) text << utf8Text(value);
    else if constexpr (std::is_enum_v<T>) text << static_cast<int>(value);
    else text << value;
    dump.emplace_back(name, text.str());
  };
  add("SearchContinueMessage", m.SearchContinueMessage());
  add("HexBytesPerRow", m.HexBytesPerRow());
  add("HexBytesPerColumn", m.HexBytesPerColumn());
  add("HexTextAsAscii", m.HexTextAsAscii());
  add("HighlightCurrentNode", m.HighlightCurrentNode());
  add("HighlightCurrentNodeAll", m.HighlightCurrentNodeAll());
  add("HighlightCurrentNodeMin", m.HighlightCurrentNodeMin());
  add("IndentGuideWidth", m.IndentGuideWidth());
  add("TripleClickToSelectLine", m.TripleClickToSelectLine());
  add("UserDelimiters", m.UserDelimiters());
  add("OverwritePasteMode", m.OverwritePasteMode());
  add("DocumentmapHideScrollbar", m.DocumentmapHideScrollbar());
  add("DocumentMapWidth", m.DocumentMapWidth());
  add("MapHintCtrl", m.MapHintCtrl());
  add("AllowURLClick", m.AllowURLClick());
  add("EncloseSelectionWithParenthesis", m.EncloseSelectionWithParenthesis());
  add("EncloseSelectionWithQuotes", m.EncloseSelectionWithQuotes());
  add("NavigationHistoryOffset", m.NavigationHistoryOffset());
  add("FontQuality", m.FontQuality());
  add("MaxBackupFiles", m.MaxBackupFiles());
  add("SpellLineColor", m.SpellLineColor());
  add("SpellLineWidth", m.SpellLineWidth());
  add("IndentLineWidth", m.IndentLineWidth());
  add("HandleCSV", m.HandleCSV());
  add("GreedyVerticalScroll", m.GreedyVerticalScroll());
  add("SearchContinue", m.SearchContinue());
  add("SearchContinueBeep", m.SearchContinueBeep());
  add("HomeEndKeysIgnoreSoftBreaks", m.HomeEndKeysIgnoreSoftBreaks());
  add("HomeKeyToLineStart", m.HomeKeyToLineStart());
  add("WordCompleteActive", m.WordCompleteActive());
  add("EndTagsAtCompletion", m.EndTagsAtCompletion());
  add("SystemSelectionColors", m.SystemSelectionColors());
  add("AllowDragText", m.AllowDragText());
  add("AllowMultiEditMode", m.AllowMultiEditMode());
  add("CopyLineToClipboard", m.CopyLineToClipboard());
  add("CaretScrollDistance", m.CaretScrollDistance());
  add("CaretScrollVDistance", m.CaretScrollVDistance());
  add("CaretWidth", m.CaretWidth());
  add("AllowNodes", m.AllowNodes());
  add("AlwaysShowFoldNodes", m.AlwaysShowFoldNodes());
  add("FoldComments", m.FoldComments());
  add("AllowFoldHint", m.AllowFoldHint());
  add("OnlyDisplayNamedFolds", m.OnlyDisplayNamedFolds());
  add("IgnoreSmallFolds", m.IgnoreSmallFolds());
  add("IgnoreSmallFoldsNr", m.IgnoreSmallFoldsNr());
  add("NodeColor", m.NodeColor());
  add("PasteDoNotMoveCursor", m.PasteDoNotMoveCursor());
  add("AutoIndent", m.AutoIndent());
  add("ShowCursorLine", m.ShowCursorLine());
  add("ShowIndentLines", m.ShowIndentLines());
  add("ShowIndentLineOnActiveNode", m.ShowIndentLineOnActiveNode());
  add("ShowIndentLinesDotted", m.ShowIndentLinesDotted());
  add("ShowIndentLinesDashed", m.ShowIndentLinesDashed());
  add("AutoCloseBraces", m.AutoCloseBraces());
  // Goes through the helper because the getter may give a Boolean or a text.
  add("AutoCloseBracesText", autoCloseBracesText(m));
  add("AutoCloseBlocks", m.AutoCloseBlocks());
  add("IndentLineColor1", m.IndentLineColor1());
  add("IndentLineColor2", m.IndentLineColor2());
  add("IndentLineColor3", m.IndentLineColor3());
  add("SmartHighlight", m.SmartHighlight());
  add("SmartHighlightCase", m.SmartHighlightCase());
  add("SmartHighlightWholeWords", m.SmartHighlightWholeWords());
  add("HighlightWordsColor", m.HighlightWordsColor());
  add("HighlightWordsColorText", m.HighlightWordsColorText());
  add("AutoHighlightWordsColor", m.AutoHighlightWordsColor());
  add("AutoHighlightWordsColorText", m.AutoHighlightWordsColorText());
  add("HighlightSelectionColor", m.HighlightSelectionColor());
  add("HighlightFindColor", m.HighlightFindColor());
  add("HighlightSelectionColorText", m.HighlightSelectionColorText());
  add("HighlightFindColorText", m.HighlightFindColorText());
  add("SmartBackspace", m.SmartBackspace());
  add("SmartPaste", m.SmartPaste());
  add("ShowRuler", m.ShowRuler());
  add("ShowDocumentMap", m.ShowDocumentMap());
  add("WrapAtRightMargin", m.WrapAtRightMargin());
  add("WrapAtColumn", m.WrapAtColumn());
  add("WrapAtColumnValue", m.WrapAtColumnValue());
  add("WrapAtAbsoluteMargin", m.WrapAtAbsoluteMargin());
  add("HardWrapAtRightMargin", m.HardWrapAtRightMargin());
  add("NotepadCursor", m.NotepadCursor());
  add("ResetUndoBuffer", m.ResetUndoBuffer());
  add("KeepTrailing", m.KeepTrailing());
  add("SelectionMoveCaret", m.SelectionMoveCaret());
  add("IndentWrappedLines", m.IndentWrappedLines());
  add("ForcewrapLength", m.ForcewrapLength());
  add("AutoHideVertScrollBar", m.AutoHideVertScrollBar());
  add("AutoHideHorzScrollBar", m.AutoHideHorzScrollBar());
  add("ShowMiniToolbar", m.ShowMiniToolbar());
  add("EnableCodeHint", m.EnableCodeHint());
  add("ShowCodeHintBelow", m.ShowCodeHintBelow());
  add("EnableParamHint", m.EnableParamHint());
  add("ShowParamHintBelow", m.ShowParamHintBelow());
  add("EnableColorHint", m.EnableColorHint());
  add("EnableImageHint", m.EnableImageHint());
  add("AutoCompleteIncludeEmmet", m.AutoCompleteIncludeEmmet());
  add("AnnotationPanelWidth", m.AnnotationPanelWidth());
  add("AutoBlockOnLine", m.AutoBlockOnLine());
  add("SmartTab", m.SmartTab());
  add("TabAsSpaces", m.TabAsSpaces());
  add("PreserveTab", m.PreserveTab());
  add("SelectDelimiters", m.SelectDelimiters());
  add("SelectDelimitersAlt", m.SelectDelimitersAlt());
  add("CharSpaceEx", m.CharSpaceEx());
  add("TabSize", m.TabSize());
  add("Font", m.Font().family().toStdU16String());
  // pointsOf is needed because the font may hold its size in pixels by now, where pointSize()
  // gives -1.
  add("FontSize", pointsOf(m.Font()));
  add("FontHeight", m.FontHeight());
  add("FontIncreaseValue", m.FontIncreaseValue());
  add("AltFont", m.AltFont().family().toStdU16String());
  add("AltFontSize", pointsOf(m.AltFont()));
  add("AltFontHeight", m.AltFontHeight());
  add("UseAltFont", m.UseAltFont());
  add("PrintFont", m.PrintFont().family().toStdU16String());
  add("PrintFontSize", pointsOf(m.PrintFont()));
  add("DocumentMapFontSize", m.DocumentMapFontSize());
  add("HexFontName", m.HexFontName());
  add("HexFontSize", m.HexFontSize());
  add("ShowSpaces", m.ShowSpaces());
  add("ShowTabs", m.ShowTabs());
  add("CtrlColorFollowSyntax", m.CtrlColorFollowSyntax());
  add("ShowCRLF", m.ShowCRLF());
  add("HighlightColorValues", m.HighlightColorValues());
  add("HtmlMultiSyntax", m.HtmlMultiSyntax());
  add("AllowSyntaxInStrings", m.AllowSyntaxInStrings());
  add("DetectUTF8", m.DetectUTF8());
  add("DetectAll", m.DetectAll());
  add("DefaultEncoding", m.DefaultEncoding());
  add("AutoCompletionActive", m.AutoCompletionActive());
  add("AutoCompletionDelay", m.AutoCompletionDelay());
  add("SaveTabsAsSpaces", m.SaveTabsAsSpaces());
  add("SaveWithoutTrailingSpaces", m.SaveWithoutTrailingSpaces());
  add("SaveWithoutTrailingBlankLines", m.SaveWithoutTrailingBlankLines());
  add("AllowTrailingBlankLineAtSave", m.AllowTrailingBlankLineAtSave());
  add("SaveAndRemoveCharacters", m.SaveAndRemoveCharacters());
  add("RemoveCharsString", m.RemoveCharsString());
  add("TabShouldExpandAbbreviations", m.TabShouldExpandAbbreviations());
  add("SpaceShouldExpandAbbreviations", m.SpaceShouldExpandAbbreviations());
  add("WrapAtComplexBreakpoints", m.WrapAtComplexBreakpoints());
  add("UndoSize", m.UndoSize());
  add("ListFontName", m.ListFontName());
  add("ListFontSize", m.ListFontSize());
  return dump;
}

// ---- The main window's side ---------------------------------------------------------------------

namespace {

/** Settings keys already reported as unreadable, so that each is reported once per run. */
std::set<std::u16string>& reportedKeys() {
  // Made at the first call and kept until the program ends, so the windows share it. There is no
  // lock around its use; calls must come from one thread.
  static std::set<std::u16string> keys;
  return keys;
}

void reportWarnings(const TOptionWarnings& warnings) {
  QStringList lines;
  for (const TOptionWarning& warning : warnings) {
    // The value is part of the id, so a key changed to another unreadable value is reported again.
    // The line breaks keep the three parts apart: "ab" + "c" and "a" + "bc" give different ids.
    const std::u16string id = warning.Section + u"\n" + warning.Key + u"\n" + warning.Value;
    if (!reportedKeys().insert(id).second) continue;
    // The form of arg with three texts fills the places in one pass, so a "%2" inside a section
    // name or value stays as it is.
    lines.append(QStringLiteral("[%1] %2=%3").arg(QString::fromStdU16String(warning.Section),
                                                 QString::fromStdU16String(warning.Key),
                                                 QString::fromStdU16String(warning.Value)));
  }
  if (lines.isEmpty()) return;
  ShowErrorMessage(QStringLiteral("These settings of Wexo.ini cannot be read; their defaults are used:\n%1")
                       .arg(lines.join(QLatin1Char('\n'))));
}

int windowDpi(const QWidget& window) {
  // A window may have no screen; the default DPI is used then.
  const QScreen* screen = window.screen();
  return screen != nullptr ? static_cast<int>(std::lround(screen->logicalDotsPerInch())) : platform::kDefaultDpi;
}

}  // namespace

void TMainForm::ApplyEditorOptions(TQXMemo* editor) {
  if (editor == nullptr) return;
  TOptionWarnings warnings;
  TEditorOptionsContext context;
  // The context borrows the settings, the language table and the local list of warnings, so it
  // must not outlive this call.
  context.Settings = SettingsIni;
  context.Language = LanguageIni;
  context.Dpi = windowDpi(*this);
  context.ColorHighlighterTypes = ColorHighlighterTypes(SettingsIni);
  context.Warnings = &warnings;
  // The qualifier is needed: inside the class the plain name finds this member function, which
  // hides the free one with the two arguments.
  app::ApplyEditorOptions(editor, context);
  // Reported after the editor is fully set up, so the message does not come up halfway through.
  reportWarnings(warnings);
}

void TMainForm::ApplyFontAndTabs(TQXMemo* editor, bool bAltFont) {
  TOptionWarnings warnings;
  // A null editor returns at once there and leaves the list empty, so nothing is reported.
  app::ApplyFontAndTabs(editor, bAltFont, SettingsIni, &warnings);
  reportWarnings(warnings);
}

}  // namespace wexo::app
