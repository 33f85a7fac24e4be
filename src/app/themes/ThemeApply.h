/** @file ThemeApply.h
 *  Putting the active colour theme into editors: the colours of a plain-text editor, of a
 *  highlighter's style sets (the main one and those of the languages embedded in a web page) and
 *  the editor-level colours and switches of a highlighted editor.
 *
 *  Everything here reads one snapshot of the settings table through TThemeReader and writes
 *  properties; nothing loads a definition again or rescans a document, so that re-colouring every
 *  open editor after a theme change stays cheap. Main thread only. */
#pragma once

#include <QString>

#include <functional>
#include <string>
#include <string_view>

#include "platform/qt/Colors.h"

namespace wexo {
class TCustomIniFile;
class TQXCustomMemoStyles;
class TQXMemo;
}  // namespace wexo

namespace wexo::app {

using platform::qt::TColor;

/** The values of one theme section, resolved per highlighter: the key "<highlighter>_<element>
 *  <attribute>" over the theme-wide "<element><attribute>" over the built-in default. An empty
 *  section (no settings, or a theme that is not chosen) gives every default. */
class TThemeReader {
public:
  TThemeReader(const TCustomIniFile* settings, std::u16string section);

  /** The reader of the active section; a missing theme section is imported first. */
  [[nodiscard]] static TThemeReader Active(TCustomIniFile* settings);

  [[nodiscard]] const std::u16string& Section() const noexcept { return FSection; }
  [[nodiscard]] const TCustomIniFile* Settings() const noexcept { return FSettings; }

  /** Per-highlighter over theme-wide over `fallback`; `highlighter` empty reads theme-wide only. */
  [[nodiscard]] TColor Color(std::u16string_view highlighter, std::u16string_view element,
                             std::u16string_view attribute, TColor fallback) const;
  [[nodiscard]] bool Bool(std::u16string_view highlighter, std::u16string_view element,
                          std::u16string_view attribute, bool fallback) const;
  [[nodiscard]] int Int(std::u16string_view highlighter, std::u16string_view element, std::u16string_view attribute,
                        int fallback) const;

  /** The transparent-selection background the section gives when it stores none. */
  [[nodiscard]] TColor DefaultTransparent() const;
  /** The fold-highlight defaults for a background: `which` 1 the colour, 2 the background. */
  [[nodiscard]] static TColor DefaultFoldHighlight(int which, TColor background);
  /** The default colour of group n of a run of groups that starts at `runStart`. */
  [[nodiscard]] static TColor GroupPaletteColor(int n, int runStart);

private:
  [[nodiscard]] bool Lookup(std::u16string_view highlighter, std::u16string_view element,
                            std::u16string_view attribute, std::u16string& text) const;

  const TCustomIniFile* FSettings = nullptr;
  std::u16string FSection;
};

/** A highlighter name for an extension (".php" → the [FileExt] choice); empty when none. */
using THighlighterForExtension = std::function<QString(const QString& extension)>;

/** The editor-side colours of a plain-text editor ("Text", or "Terminal" for ASCII mode and
 *  ".nfo"/".diz" files): every colour, selection and highlight switch the theme gives, read from
 *  the pseudo-highlighter's keys and its settings section. Fonts and the gutter options are the
 *  caller's. */
void ApplyPlainTextColors(TQXMemo& memo, const TThemeReader& theme);

/** The pseudo-highlighter whose keys a plain-text editor reads: "Terminal" or "Text". */
[[nodiscard]] std::u16string PlainTextThemeName(const TQXMemo& memo);

/** Resolves every colour element for `syntax` into `styles` and, given an editor, into the editor's
 *  theme-dependent properties. The style set takes `syntax` as its name; since the editor's worker
 *  reads the name, a theming that can rename a style set runs with the worker halted. */
void LoadThemeColors(std::u16string_view syntax, TQXCustomMemoStyles& styles, TQXMemo* memo, const TThemeReader& theme);

/** Themes a highlighted editor: its editor-level colours and highlight switches (`syntaxKey`
 *  names the highlighter's settings section and key prefix), its main style set, HTML mode and the
 *  style sets of the embedded languages. False when the editor has no style set, which leaves
 *  it to the plain-text colours. */
bool ApplyHighlighterEditorColors(std::u16string_view syntaxKey, std::u16string_view highlighterName, TQXMemo& memo,
                                  const TThemeReader& theme, const THighlighterForExtension& forExtension);

}  // namespace wexo::app
