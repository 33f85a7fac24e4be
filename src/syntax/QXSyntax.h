/** @file QXSyntax.h
 *  The syntax-definition loader: reads a ".syx" file into a new TQXCustomMemoStyles and installs
 *  it into an editor's syntax slots, composing the embedded-language definitions of html.syx and
 *  aspx.syx first; without an editor it reads only what describes a file (its extensions and the
 *  names of its groups and blocks).
 *
 *  The ".syx" format: lines of text (a byte-order mark selects UTF-8 or UTF-16, else UTF-8 when
 *  the bytes are valid UTF-8, else the legacy 8-bit page); a section starts at an exact header
 *  line and runs to the first empty line (a following header does not end it); an entry is
 *  key "=" value, neither trimmed, keys compared exactly; [Block] and [Fold] keys carry a group
 *  prefix up to the first "_". One loader per main window, used on the main thread. */
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "syntax/QXMemoStyles.h"

namespace wexo {

class TQXMemIniFile;

/** What the loader reads and sets of an editor: its definition slots and the flags a
 *  definition switches. The editor control owns one and lends it to the loader. Slots may share
 *  one definition (the main slot and the worker's always do). */
struct TSyntaxEditorSlots {
  std::shared_ptr<TQXCustomMemoStyles> SyntaxStyles;
  std::shared_ptr<TQXCustomMemoStyles> SyntaxStylesThread;
  std::shared_ptr<TQXCustomMemoStyles> HtmlStyle;
  std::shared_ptr<TQXCustomMemoStyles> HtmlStyleASP;
  std::shared_ptr<TQXCustomMemoStyles> HtmlStylePHP;
  std::shared_ptr<TQXCustomMemoStyles> HtmlStyleJS;
  std::shared_ptr<TQXCustomMemoStyles> HtmlStyleVB;
  std::shared_ptr<TQXCustomMemoStyles> HtmlStyleCSS;
  std::shared_ptr<TQXCustomMemoStyles> HtmlStyleCF;
  std::shared_ptr<TQXCustomMemoStyles> HtmlStyleSVG;
  std::shared_ptr<TQXCustomMemoStyles> HtmlStyleHyperscript;
  bool HtmlMultiSyntax = false;
  bool IsHtml = false;
  bool CaseSensitive = false;
  bool TagsCaseSensitive = false;
  bool UrlAware = false;
  bool XML = false;
  bool CompletionShowImages = false;  // the completion list shows glyph images
  std::u16string ASPLanguage;

  /** Frees every definition (each shared one once). */
  void ReleaseAll() noexcept;
};

/** The outcome of a load. A failed load installs nothing: the editor stays plain. */
struct TSyntaxLoadResult {
  enum class TStatus : std::uint8_t { Ok, Missing, TooLarge, Unreadable, Malformed };
  TStatus Status = TStatus::Ok;
  std::u16string Reason;  // what was wrong, for the log of a test or a detail line
  /** Patterns that did not compile (their groups are disabled), one line each. */
  std::vector<std::u16string> Warnings;
  [[nodiscard]] bool Ok() const noexcept { return Status == TStatus::Ok; }
};

/** The host's message for a failed load: language section, key and built-in default. */
inline constexpr std::u16string_view kSyntaxLoadErrorSection = u"Messages";
inline constexpr std::u16string_view kSyntaxLoadErrorKey = u"013";
inline constexpr std::u16string_view kSyntaxLoadErrorDefault = u"Could not open the syntax definition file!";

class TQXSyntax {
public:
  /** Definition files above this size are refused. */
  static constexpr std::size_t kMaxFileSize = 16u * 1024u * 1024u;
  /** Composition depth: a composition file naming a composing file loads it plainly. */
  static constexpr int kMaxNesting = 4;

  TQXSyntax() = default;
  TQXSyntax(const TQXSyntax&) = delete;
  TQXSyntax& operator=(const TQXSyntax&) = delete;

  /** Reads FileName into a new definition and, with Memo, installs it under SyntaxName. sASP,
   *  when not empty, names the ASP definition of an html.syx composition. ASPLang is not used.
   *  Without Memo only StandardFileExtensions, KeyWords, Tags and Blocks are refreshed. */
  TSyntaxLoadResult LoadStyleFromFile(TSyntaxEditorSlots* Memo, const std::string& FileName,
                                      std::u16string_view SyntaxName, int ASPLang = 0, std::u16string_view sASP = {});
  /** Loads one file without composition and returns the sample texts and comments of its
   *  support store ([Sample] and [Comment], keys "1", "2", ... up to the first missing one). */
  TSyntaxLoadResult LoadStyleFromFile(TSyntaxEditorSlots& Memo, const std::string& FileName,
                                      std::u16string_view SyntaxName, TElWideStrings& SampleList,
                                      TElWideStrings& InfoList);
  /** Reads a definition from its bytes (no composition): what the fuzzing and the tests of the
   *  format use. FileName names the support store. */
  TSyntaxLoadResult LoadStyleFromText(TSyntaxEditorSlots* Memo, std::string_view bytes, const std::string& FileName,
                                      std::u16string_view SyntaxName);
  /** Empties KeyWords, Tags and Blocks. */
  void Clear();

  /** Converts a syntax file of the older "[Section] ... [End]" format: adds the entries of the
   *  ".syx" definition to syx and those of its support file to Ini (the caller saves both).
   *  False when the file cannot be read; nothing is added then. */
  bool ConvertToNew(const std::string& FileName, TQXMemIniFile& syx, TQXMemIniFile& Ini);

  /** Prepares the editor for scripts: completion after ".", parameter hints in "(" ")", and the
   *  user menu, member lists and hints of the script objects in the support store (in the user's
   *  folder). Takes the main definition in place, or a new one named by Filename. nLanguage is
   *  not used. */
  void SetScriptSyntax(TSyntaxEditorSlots& Memo, int nLanguage, const std::string& Filename);
  /** The built-in definition "SynFile" for syntax files of the older format, installed as the
   *  main and worker definition; its user menu goes to the support store in the user's folder. */
  void SetSynFileSyntax(TSyntaxEditorSlots& Memo, const std::string& Filename);

  /** The user's writable syntax folder: built-in definitions whose support store lies elsewhere
   *  (installed data) write their lists to a file of the same name there. */
  void SetUserSupportFolder(std::string Folder) { FUserSupportFolder = std::move(Folder); }

  [[nodiscard]] const std::u16string& StandardFileExtensions() const noexcept { return FStandardFileExtensions; }
  TElWideStringList KeyWords;
  TElWideStringList Tags;
  TElWideStringList Blocks;

private:
  TSyntaxLoadResult LoadNested(TSyntaxEditorSlots* Memo, const std::string& FileName, std::u16string_view SyntaxName,
                               std::u16string_view sASP, int depth);
  TSyntaxLoadResult ReadDefinition(TSyntaxEditorSlots* Memo, std::shared_ptr<TQXCustomMemoStyles> d,
                                   std::string_view bytes, const std::string& FileName,
                                   std::u16string_view SyntaxName);
  TSyntaxLoadResult ComposeHtml(TSyntaxEditorSlots& Memo, const std::string& FileName, std::u16string_view sASP,
                                int depth);
  TSyntaxLoadResult ComposeAspx(TSyntaxEditorSlots& Memo, const std::string& FileName, int depth);
  /** Whether built-in lists may be written to d's support store, re-pointing the store into
   *  the user's folder when it lies elsewhere. */
  bool PrepareSupportWrites(TQXCustomMemoStyles& d) const;

  bool FHtmlMultiLoading = false;
  std::u16string FStandardFileExtensions;
  std::string FUserSupportFolder;
};

/** The definition file FileName of the syntax folder: the user's copy in "User defined" when
 *  it exists, else the folder's own. */
[[nodiscard]] std::string FindSyntaxFile(const std::string& SyntaxFolder, const std::string& FileName);

/** The lines of a definition file's bytes, decoded as the format says. */
[[nodiscard]] std::vector<std::u16string> DecodeSyntaxFileLines(std::string_view bytes);

}  // namespace wexo
