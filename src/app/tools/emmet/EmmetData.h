/** @file EmmetData.h
 *  The data files around the abbreviation engine that the main window reads: the per-syntax
 *  expansion options of SnippetsConfig.ini, and the clip file Clips/Abbreviations.XML with its
 *  clip texts, their "%%" variable header and the variables resolved into the clip body. (The
 *  snippets file and the lorem word list are the engine's own, see Emmet.h.) No Qt. */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/tools/emmet/Emmet.h"
#include "platform/FileStamp.h"

namespace wexo {
class TCustomIniFile;
}

namespace wexo::emmet {

/** The options of section `section` of the options file, read at every expansion so that an
 *  edit of the file takes effect at once: each key missing (or the whole file) gives its
 *  default; Booleans are integers, any but 0 on. AlwaysReturnIndexedTabStops is always on and
 *  TabSize is `tabSize`, the active editor's tab width. */
[[nodiscard]] TExpandOptions ReadExpandOptions(const TCustomIniFile& config, std::u16string_view section, int tabSize);

/** The options section of an expansion: "php", "asp" or "jsp" while the document's syntax type
 *  is PHP, ASP or JSP, else the Emmet syntax itself. */
[[nodiscard]] std::u16string ExpandOptionsSection(std::u16string_view documentSyntaxType, std::u16string_view emmetSyntax);

/** One variable of a clip's header: its name with its delimiters ("[[name]]" or "%name%") and
 *  the text it stands for. */
struct TClipVariable {
  std::u16string Name;
  std::u16string Value;
};

/** A clip text as stored, with its line-break and tab markers turned into CR LF and tabs. The
 *  markers are the characters U+00C2 U+00A0 U+00C2 U+00BB U+00C2 U+00A0 and U+00C2 U+00A6; a
 *  file that holds none of them is taken to carry them as decoded UTF-8 (U+00A0 U+00BB U+00A0
 *  and U+00A6). */
[[nodiscard]] std::u16string DecodeClipText(std::u16string_view raw);

/** Reads the "%%" header of a (decoded) clip text into `list`, numbering "@tab" values as tab
 *  stops "{#n}" / "{#n default}" in header order and putting `selection` for "@csel"; `text`
 *  becomes the body. False, with nothing changed, when the header has no closing "%%". */
bool ParseClipVariables(std::u16string& text, std::vector<TClipVariable>& list, int& tabCount,
                        std::u16string_view selection);

/** The body with every variable of `list` that stands in it replaced, in the order the
 *  variables stand in the body, whichever delimiter they use (names compare ignoring case). */
[[nodiscard]] std::u16string ReplaceClipVariables(std::u16string_view body, const std::vector<TClipVariable>& list);

/** The text a clip inserts: decoded, and, when it begins with a "%%" header, its body with the
 *  variables resolved; empty for a clip without a header, which expands to nothing. */
[[nodiscard]] std::u16string ResolveClipText(std::u16string_view raw, std::u16string_view selection, int& tabCount);

/** The clip file: parsed once and again whenever the file changes on disk. The structure is
 *  positional (element names do not count): the document element's first child holds one
 *  element per highlighter (attribute "text"), each holding its clips (attributes "text", the
 *  abbreviation, and "valueA", the clip text). */
class TAbbreviationClips {
public:
  enum class TState : std::uint8_t { Missing, Loaded, Malformed };

  explicit TAbbreviationClips(std::string fileName) : FFileName(std::move(fileName)) {}

  /** Reads the file when it changed since the last read. A missing file means no clips; a file
   *  that is not well-formed means no clips as well, with Error() saying why. */
  TState Refresh();
  [[nodiscard]] TState State() const noexcept { return FState; }
  /** Why the file was refused (the parser's message with its offset), empty when it was not. */
  [[nodiscard]] const std::u16string& Error() const noexcept { return FError; }
  /** True once for each state of the file that was refused, so that the caller reports it once. */
  [[nodiscard]] bool TakeNewError() noexcept;

  /** The raw text of the first clip named `abbreviation` in the first highlighter entry named
   *  `syntax` (both compared exactly); empty when there is none. Refreshes first. */
  [[nodiscard]] std::u16string GetAbbreviationClip(std::u16string_view syntax, std::u16string_view abbreviation);
  /** Appends the names of the clips of the first entry whose name equals `highlighter` ignoring
   *  case; refreshes first. */
  void GetClipNames(std::u16string_view highlighter, std::vector<std::u16string>& list);

  [[nodiscard]] const std::string& FileName() const noexcept { return FFileName; }

private:
  struct TClip {
    std::u16string Text;
    std::u16string Value;
  };
  struct TSyntaxEntry {
    std::u16string Text;
    std::vector<TClip> Clips;
  };

  void Load(const platform::FileStamp& stamp);

  std::string FFileName;
  std::vector<TSyntaxEntry> FEntries;
  std::optional<platform::FileStamp> FStamp;  // the state of the file last read
  TState FState = TState::Missing;
  std::u16string FError;
  bool FErrorNew = false;
};

}  // namespace wexo::emmet
