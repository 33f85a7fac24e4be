/** @file MemoOptions.h
 *  The user's editor options pushed from the settings table into one editor control: the whole
 *  list of keys with their defaults (ApplyEditorOptions), and the fonts, tabs and delimiters that
 *  belong to the editor's highlighter (ApplyFontAndTabs).
 *
 *  Settings come from a file the user may have edited by hand: every number is read leniently
 *  and kept within a bound, and a value that cannot be read gives the key's default and a
 *  warning naming the key. Nothing here throws. */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wexo {
class TCustomIniFile;
class TMemIniFileW;
class TQXMemo;
enum class TSysTextType : std::uint8_t;
}  // namespace wexo

namespace wexo::app {

/** Whether editors draw the document map (its switch is offered). */
inline constexpr bool kDocumentMapAvailable = true;

/** A setting that could not be read as its type: its default was used. */
struct TOptionWarning {
  std::u16string Section;
  std::u16string Key;
  std::u16string Value;
};
using TOptionWarnings = std::vector<TOptionWarning>;

/** What applying the options reads besides the editor. */
struct TEditorOptionsContext {
  const TCustomIniFile* Settings = nullptr;  // null: every key at its default
  const TMemIniFileW* Language = nullptr;    // null: the built-in texts
  int Dpi = 96;                              // pixel density the pixel options are scaled to
  /** Highlighters whose colour values are marked; compared ignoring case. */
  std::vector<std::u16string> ColorHighlighterTypes{u"css", u"less", u"sass"};
  TOptionWarnings* Warnings = nullptr;  // receives the settings that fell back to their default
};

/** [EditorMisc] HighlightColorsInFileTypes split at "|" (default "css|less|sass|"). */
[[nodiscard]] std::vector<std::u16string> ColorHighlighterTypes(const TCustomIniFile* settings);

/** The options that steer how a document's bytes become rows, as ApplyEditorOptions gives them
 *  to an editor. */
struct TLoadOptions {
  bool HandleCSV = true;
  int ForcewrapLength = 8192;
  bool DetectUTF8 = true;
  bool DetectAll = false;
  int DefaultEncoding = 0;  // a code page: the platform's default encoding unless the settings name another
};
[[nodiscard]] TLoadOptions ReadLoadOptions(const TCustomIniFile* settings);

/** The encoding and mark of a new document: [EditorMisc] DefaultEncoding and DefaultEncodingBOM
 *  where the user set them; without a DefaultEncoding of the user's, the platform's default
 *  encoding, which is UTF-8 without a mark where the locale speaks UTF-8. */
struct TNewDocumentEncoding {
  int CodePage = 0;
  bool UseBOM = true;
};
[[nodiscard]] TNewDocumentEncoding ReadNewDocumentEncoding(const TCustomIniFile* settings);
/** The line breaks of a new document ([EditorMisc] TypeUnix, TypeMac, TypeWin) or, with
 *  `forOpenedFile`, of a file without a break of its own (OpenTypeUnix, OpenTypeMac, OpenTypeWin):
 *  Unix, as compilers, shells and version control on Linux expect, unless the user chose another
 *  kind. */
[[nodiscard]] TSysTextType ReadDefaultLineBreaks(const TCustomIniFile* settings, bool forOpenedFile);
/** [EditorMisc] DefaultOpenEncoding: the encoding empty and plain ASCII files take, and the
 *  status bar's without a document; the platform's default encoding unless the user set one. */
[[nodiscard]] int ReadDefaultOpenEncoding(const TCustomIniFile* settings);

/** Applies every editor option of the settings to `editor`; null does nothing. */
void ApplyEditorOptions(TQXMemo* editor, const TEditorOptionsContext& context);

/** The fonts, tab handling and delimiters of the editor's highlighter. `bAltFontFirst` only
 *  decides which of the two fonts is set last (the one in use). */
void ApplyFontAndTabs(TQXMemo* editor, bool bAltFontFirst, const TCustomIniFile* settings,
                      TOptionWarnings* warnings = nullptr);

/** The section name of the editor's highlighter options: its syntax type, else "Terminal" for an
 *  ASCII-art document (ASCII mode, ".nfo", ".diz"), else "Text". */
[[nodiscard]] std::u16string SyntaxKeyOf(const TQXMemo& editor);

/** The values ApplyFontAndTabs gives a document that is not binary. */
struct TFontAndTabs {
  std::u16string Section;  // the section the values were chosen from
  bool AutoBlockOnLine = false;
  bool SmartTab = false;
  bool TabAsSpaces = false;
  bool PreserveTabs = true;
  std::u16string SelectDelimiters;
  std::u16string SelectDelimitersAlt;
  int CharSpaceEx = 0;
  int TabSize = 3;
  std::u16string Font;
  int FontSize = 10;
  std::u16string AltFont;
  int AltFontSize = 10;
  std::u16string PrintFont;
  int PrintFontSize = 10;
  int DocumentMapFontSize = 0;
  std::u16string HexFont;
  int HexFontSize = 10;
};
/** Looks the values up for a syntax key: the key's " FontAndTabs" section when it carries
 *  ThemeColorStyle, else the key's own section, else "Text" ("Terminal" for `terminal`), each
 *  value falling back to "Default FontAndTabs", then to "Syntax General" (not for "Text" and
 *  "Terminal", which are their own base), then to the built-in default. */
[[nodiscard]] TFontAndTabs ResolveFontAndTabs(const TCustomIniFile* settings, std::u16string_view syntaxKey,
                                              bool terminal, TOptionWarnings* warnings = nullptr);

/** Built-in font names, as the settings name them (drawn with installed look-alikes). */
inline constexpr std::u16string_view kDefaultMainFont = u"Consolas";
inline constexpr std::u16string_view kDefaultAltFont = u"Constantia";
inline constexpr std::u16string_view kDefaultPrintFont = u"Courier New";
inline constexpr std::u16string_view kDefaultSelectDelimiters = u"!\"\u00A4%&/()=?@\u00A3${}[]*;:,.<>|\\-+~'";
inline constexpr std::u16string_view kDefaultSelectDelimitersAlt = u",{}<>\"'";
inline constexpr std::u16string_view kDefaultEditDelimiters =
    u"~\u2013\u2014\u2022\u203C\u2026\u2018\u2019\u201C\u201D\u201B\u201F\u00BF\u201A\u201E\u2032\u2033\u2034"
    u"\u00AB\u00BB\u2039\u203A\u00A1";

/** The installed family a font name of the settings is drawn with. */
[[nodiscard]] std::u16string InstalledFontFamily(std::u16string_view name);

/** A whole number as the settings hold it: optional blanks and sign, then decimal digits; false
 *  for anything else and for numbers outside int. */
[[nodiscard]] bool ParseSettingInteger(std::u16string_view text, int& value) noexcept;

/** Every editor value the options set, by property name, as text: what tests and the options'
 *  diagnostics compare. */
[[nodiscard]] std::vector<std::pair<std::string, std::string>> EditorOptionDump(const TQXMemo& editor);

}  // namespace wexo::app
