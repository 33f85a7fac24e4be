/** @file EditCfg.h
 *  EditorConfig support: the glob matcher, the reading of `.editorconfig` files (cached while
 *  they stay unchanged), the walk from a document's folder up to a file with `root = true`, and
 *  the merged properties an editor applies before loading and before saving.
 *
 *  Following the EditorConfig format: a section runs to the next header (blank lines do not end
 *  it); keys and values compare ignoring case (values are kept lower-cased); a star matches with
 *  full backtracking; a pattern holding "/" is matched against the document's path relative to
 *  the `.editorconfig` file's folder (a leading "/" only anchors it), any other pattern against
 *  the file name. Numbers are bounded (1 to 64), and a file that cannot be read or is too large
 *  is left out with a note for the caller; nothing in a broken file can make the reading fail. */
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileStamp.h"

namespace wexo::app {

/** Bounds on what a `.editorconfig` may ask for. */
inline constexpr int kEditorConfigMaxIndent = 64;
inline constexpr std::size_t kEditorConfigMaxFileBytes = 1u << 20;
inline constexpr std::size_t kEditorConfigMaxPattern = 4096;

/** The properties found for one file. Unset: empty strings, -1 numbers. String values are lower
 *  case and only the values the format defines are kept: indent_style "tab" or "space",
 *  end_of_line "lf", "cr" or "crlf", the Booleans "true" or "false"; charset is kept as written
 *  (lower-cased), see EditorConfigCharset. */
struct TProperties {
  bool Root = false;
  std::string Indent_style;
  int Indent_size = -1;
  bool Indent_size_tab = false;  // indent_size = tab: the indentation follows tab_width
  int Tab_width = -1;
  std::string End_of_line;
  std::string Charset;
  std::string Trim_trailing_whitespace;
  std::string Insert_final_newline;

  friend bool operator==(const TProperties&, const TProperties&) = default;
};

/** Merges `nearer` over `merged`: every property `nearer` sets replaces the merged one. */
void MergeProperties(TProperties& merged, const TProperties& nearer);

// What an editor takes from the merged properties.
/** The tab size: tab_width when set, else a numeric indent_size. */
[[nodiscard]] std::optional<int> EditorConfigTabSize(const TProperties& properties);
/** Whether typed indentation inserts tabs (indent_style tab) or spaces (space). */
[[nodiscard]] std::optional<bool> EditorConfigInsertTabs(const TProperties& properties);
/** A Boolean property: "true" or "false", else nothing. */
[[nodiscard]] std::optional<bool> EditorConfigFlag(std::string_view value);

struct EditorConfigEncoding {
  int CodePage = 0;
  bool UseBOM = false;
  friend bool operator==(const EditorConfigEncoding&, const EditorConfigEncoding&) = default;
};
/** The code page and byte-order mark of a charset value ("utf-8", "utf-8-bom", "latin1",
 *  "utf-16be", "utf-16le", any case); nothing for another value, which leaves the encoding alone. */
[[nodiscard]] std::optional<EditorConfigEncoding> EditorConfigCharset(std::string_view charset);

/** Whether a glob pattern matches the whole of `name` (letter case counts). A pattern longer
 *  than kEditorConfigMaxPattern, with more than 256 stars and brace lists or with braces nested
 *  deeper than 64 matches nothing. */
[[nodiscard]] bool GlobMatch(std::u16string_view pattern, std::u16string_view name);

/** Whether a section's pattern applies to a document: `relativePath` is the document's path
 *  relative to the `.editorconfig` file's folder, with "/" between folders. */
[[nodiscard]] bool SectionMatches(std::u16string_view pattern, std::u16string_view relativePath);

/** The properties one file's lines give a document (`relativePath` as for SectionMatches). */
[[nodiscard]] TProperties PropertiesFromLines(const std::vector<std::u16string>& lines, std::u16string_view relativePath);

/** One cached `.editorconfig` file. */
class TEditorConfigFile {
public:
  /** Reads the file; Problem() tells when it could not be (then it has no lines). */
  explicit TEditorConfigFile(std::string path);

  /** The properties for a document below this file's folder; rereads the file first when it
   *  changed on disk. */
  [[nodiscard]] TProperties GetProperties(const std::string& documentPath);
  /** Whether the file on disk is no longer the one whose lines are held. */
  [[nodiscard]] bool IsChanged() const;

  [[nodiscard]] const std::vector<std::u16string>& ConfigFile() const noexcept { return FConfigFile; }
  [[nodiscard]] const std::string& Path() const noexcept { return FPath; }
  /** Why the file was left out at its last reading; empty when it was read. */
  [[nodiscard]] const std::string& Problem() const noexcept { return FProblem; }

private:
  void Read();

  std::string FPath;
  std::string FFolder;
  std::vector<std::u16string> FConfigFile;
  std::optional<platform::FileStamp> FFileTimeStamp;
  std::string FProblem;
};

/** The reader with its cache of files (kept while the main window lives). Main thread only. */
class TEditorConfig {
public:
  /** The merged properties for the document at `filePath` (an absolute path). Files that could
   *  not be read are skipped; their reasons are in Problems() until the next call. */
  [[nodiscard]] TProperties ReadPropertiesFor(const std::string& filePath);

  [[nodiscard]] const std::vector<std::string>& Problems() const noexcept { return FProblems; }
  [[nodiscard]] std::size_t CachedFileCount() const noexcept { return FConfigFileList.size(); }

private:
  std::map<std::string, std::unique_ptr<TEditorConfigFile>> FConfigFileList;
  std::vector<std::string> FProblems;
};

}  // namespace wexo::app
