/** @file Highlighters.h
 *  The settings side of choosing a highlighter, free of widgets: which highlighter an extension
 *  names, when a file is too large to highlight, the redirect line a definition file may start
 *  with, the New menu's extensions of a highlighter, and what activating a highlighter writes.
 *
 *  Settings come from Wexo.ini (a null table reads as every key at its default). Highlighter
 *  names and extensions compare ignoring letter case, as the table's keys do. */
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <string_view>

namespace wexo {
class TCustomIniFile;
}  // namespace wexo

namespace wexo::app {

/** The names of the two modes without a highlighter. */
inline constexpr std::u16string_view kPlainTextSyntax = u"Text";
inline constexpr std::u16string_view kTerminalSyntax = u"Terminal";

/** An extension as the lookups take it: lower case with its period ("cpp" and ".CPP" give
 *  ".cpp"); empty stays empty. */
[[nodiscard]] QString NormalizedExtension(const QString& extension);

/** The extension a file's highlighter is looked up by: its own, lower-cased with the period, and
 *  ".makefile" for a file named makefile (any letter case) without one. */
[[nodiscard]] QString HighlighterLookupExtension(const QString& path);

/** Whether a file without an extension is a makefile by its name. */
[[nodiscard]] bool IsMakefileName(const QString& path);

/** The highlighter [FileExt] names for an extension (lower case with its period); for ".syx" the
 *  value "SynFile" counts as none; for an empty extension [EditorMisc] BlankHighlighter. */
[[nodiscard]] QString HighlighterForExtension(const TCustomIniFile* settings, const QString& extension);

/** A file of `size` bytes is too large to highlight: [EditorMisc] LargeFileLimit is on and the
 *  size exceeds LargeFileLimitValue mebibytes (300 by default). A size of -1 (no file) never is. */
[[nodiscard]] bool IsTooLargeToHighlight(const TCustomIniFile* settings, std::int64_t size);

/** The active highlighters of [Syntaxlist] List: sorted ignoring case, each once, no empty names. */
[[nodiscard]] QStringList ActiveHighlighters(const TCustomIniFile* settings);

/** The redirect line a definition file may begin with: ";{$name;file}" or ";{$name;file|ASP}". */
struct TSyntaxRedirect {
  enum class TKind : std::uint8_t { None, Redirect, Refused };
  TKind Kind = TKind::None;
  QString File;         // the definition file it names (a bare file name)
  QString ASPLanguage;  // the embedded language named after "|"; empty when none is named
};
/** Reads a first line (already trimmed of blanks and a byte-order mark). A redirect whose file is
 *  not a bare file name (a folder part, "..", an absolute path) is refused: definition files are
 *  often downloaded, and one must not make the loader read any file of the disk. */
[[nodiscard]] TSyntaxRedirect ParseSyntaxRedirect(const QString& firstLine);
/** The first line of a definition file, decoded as the definition format says, trimmed and without
 *  a byte-order mark; empty when the file cannot be read. */
[[nodiscard]] QString ReadSyntaxFirstLine(const QString& path);

/** The extensions the New menu offers for a highlighter: [name] Ext split at "|"; when that is
 *  empty, the [FileExt] keys whose value is the name, joined with "|" and written to [name] Ext. */
[[nodiscard]] QStringList HighlighterNewMenuExtensions(TCustomIniFile* settings, const QString& name);

/** The highlighter of the list file (_list.ver) that handles `extension` ("*.ext" keys as
 *  ".ext"): the first section, in file order, whose Extensions list holds it; empty for none. */
[[nodiscard]] QString ListedHighlighterForExtension(const TCustomIniFile& listFile, const QString& extension);

/** Makes `name` active: joins it to [Syntaxlist] List (sorted, each once), sets Count to the
 *  list's size, and writes its File and theme keys. */
void ActivateHighlighter(TCustomIniFile& settings, const QString& name);
/** Hands the extensions of `extensions` ("a|b|") to `name`: each leaves the Ext list of the
 *  highlighter that had it, [FileExt] names `name` for it, and [name] Ext lists them all. */
void AssignExtensionsToHighlighter(TCustomIniFile& settings, const QString& name, const QString& extensions);

}  // namespace wexo::app
