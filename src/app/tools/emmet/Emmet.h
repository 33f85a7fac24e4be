/** @file Emmet.h
 *  The abbreviation engine TEmmet: turns an abbreviation such as "ul>li*3" into the text it
 *  stands for, by the element grammar of xml-type syntaxes or the snippet tables of css-type and
 *  md-type syntaxes, all read from the snippets file. Free of widgets and of the editor: the
 *  caller hands in the abbreviation, the syntax name, the selection to wrap and the options, and
 *  inserts what comes back. One engine per main window, used from its thread only. */
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace wexo {
class TMemIniFileW;
}

namespace wexo::emmet {

/** The switches of one expansion; the main window fills them per syntax from SnippetsConfig.ini. */
struct TExpandOptions {
  bool AddSlashToEmptyTags = true;   // off: every " />" and "/>" of the result becomes ">"
  bool AlwaysAddNewLine = false;     // no element is inline-level; implicit tags are never "span"
  bool AlwaysReturnIndexedTabStops = false;  // cursor marks "|" always become "${n}"
  bool CommentTags = false;          // a closing comment after each element with an id or class
  bool IndentChilds = true;          // children indented by one tab per level
  bool SingleLine = false;           // the result joined into one line
  int TabSize = 2;                   // columns of a tab, for the word wrap
  bool TrimLineMarkers = true;       // list markers stripped from wrapped selection lines
  bool Wordwrap = false;             // lorem text and wrapped selections are wrapped
  int WordwrapAt = 80;               // the wrap width in columns

  /** The options of the expansion without options: these defaults, with AlwaysAddNewLine on
   *  exactly for the syntax "xml". */
  [[nodiscard]] static TExpandOptions Defaults(std::u16string_view syntax);
};

/** A bound the last expansion reached. The first two capped a count and the result stands; the
 *  others abandoned the expansion, whose result is then empty. The caller words the message. */
enum class TEmmetLimit : std::uint8_t {
  None,
  Count,       // a multiplication count above MultiplicationMax was cut to it
  LoremWords,  // a lorem word count above kMaxLoremWords was cut to it
  Elements,    // more than kMaxElements elements
  Characters,  // more than kMaxCharacters characters to produce or to work through
  Depth,       // levels nested deeper than kMaxDepth (or table entries that expand each other)
};

/** Elements one expansion may make. */
inline constexpr std::size_t kMaxElements = 50'000;
/** Characters one expansion may produce; the work it does is bounded by a multiple of it. */
inline constexpr std::size_t kMaxCharacters = 2'000'000;
/** Words one lorem text may have. */
inline constexpr int kMaxLoremWords = 10'000;
/** Levels one expansion may nest (children, groups, table entries that expand further). */
inline constexpr int kMaxDepth = 256;

/** The bounds of an expansion: the constants above unless a test or the fuzz target lowers them
 *  to reach them with small inputs. */
struct TEmmetBounds {
  std::size_t Elements = kMaxElements;
  std::size_t Characters = kMaxCharacters;
  int LoremWords = kMaxLoremWords;
  int Depth = kMaxDepth;
};

/** The 39 inline-level tag names, compared without regard to case. */
inline constexpr std::u16string_view kInlineLevelTags =
    u"a,abbr,acronym,applet,b,basefont,bdo,big,br,button,cite,code,del,dfn,em,font,i,iframe,img,input,ins,kbd,label,"
    u"map,object,q,s,samp,select,small,span,strike,strong,sub,sup,textarea,tt,u,var";

class TEmmet {
public:
  /** Loads the snippets file now (a missing or unreadable one gives empty tables); the lorem
   *  word list is read at the first lorem text. */
  TEmmet(std::string ASnippetsFile, std::string ALoremFile);
  ~TEmmet();
  TEmmet(const TEmmet&) = delete;
  TEmmet& operator=(const TEmmet&) = delete;

  /** Keeps `AList` as the valid tag names of the syntax "html", once for the life of the engine:
   *  an empty list, or any call after the first that set one, changes nothing. */
  void AddHTMLTagListForValidation(const std::vector<std::u16string>& AList);
  /** True without a validation list for the syntax being expanded; otherwise whether `s` is in
   *  the list (ignoring case). Only the syntax "html" has one. */
  [[nodiscard]] bool IsTagValid(std::u16string_view s) const;

  /** Appends the names of the abbreviations (respectively snippets) of `ASyntax`, then those of
   *  the syntax it extends; true when `AList` is then not empty. */
  bool GetAbbreviationNames(std::u16string_view ASyntax, std::vector<std::u16string>& AList) const;
  bool GetSnippetNames(std::u16string_view ASyntax, std::vector<std::u16string>& AList) const;

  /** The expansion of `AString` in the syntax section `ASyntax`, wrapping `ASelText` when it is
   *  not empty; empty when there is none. ASection returns the section the expansion drew on,
   *  bMultiCursorTabs whether the lines share their tab stops. Never throws; LimitReached tells
   *  whether a bound was met. */
  [[nodiscard]] std::u16string ExpandAbbreviation(std::u16string_view AString, std::u16string_view ASyntax,
                                                  std::u16string_view ASelText, std::u16string& ASection,
                                                  bool& bMultiCursorTabs, const TExpandOptions& opt);
  /** The same with TExpandOptions::Defaults(ASyntax). */
  [[nodiscard]] std::u16string ExpandAbbreviation(std::u16string_view AString, std::u16string_view ASyntax,
                                                  std::u16string_view ASelText, std::u16string& ASection,
                                                  bool& bMultiCursorTabs);

  /** The bound the last expansion reached (the first that abandoned it, else the first cap). */
  [[nodiscard]] TEmmetLimit LimitReached() const noexcept { return FLimit; }

  [[nodiscard]] int MultiplicationMax() const noexcept { return FMultiplicationMax; }
  void SetMultiplicationMax(int value) noexcept { FMultiplicationMax = value < 0 ? 0 : value; }

  [[nodiscard]] const TEmmetBounds& Bounds() const noexcept { return FBounds; }
  void SetBounds(const TEmmetBounds& bounds) noexcept { FBounds = bounds; }

  /** Makes the lorem text repeatable (tests, benchmarks). */
  void SetRandomSeed(std::uint32_t seed) { FRandom.seed(seed); }

private:
  struct TAbandon {
    TEmmetLimit Limit;
  };

  // Tables
  [[nodiscard]] std::u16string ReadKey(std::u16string_view section, std::u16string_view key) const;
  bool LookupSnippet(std::u16string_view name, std::u16string& value);
  bool LookupAbbreviation(std::u16string_view name, std::u16string& value);
  void AppendKeyNames(std::u16string_view prefix, std::u16string_view syntax, std::vector<std::u16string>& list) const;

  // The xml grammar (EmmetXml.cpp)
  std::u16string ExpandXmlAbbreviation(std::u16string_view text, int indent, bool convertEscapes);
  std::u16string ScanLevel(std::u16string_view T, int indent);
  std::u16string ExpandElement(std::u16string_view segment, int L, std::u16string_view levelText);
  std::u16string MakeElement(std::u16string_view G, std::u16string_view A, std::u16string_view ID,
                             std::u16string_view CL, std::u16string_view B, int L);
  std::u16string ExpandGroup(std::u16string_view T, std::size_t S, int L, std::size_t& last);
  std::u16string ExpandMultiplication(std::u16string_view T, std::size_t S, int L, std::size_t star);
  [[nodiscard]] std::u16string ResolveEmptyTag() const;
  [[nodiscard]] bool IsInlineElement(std::u16string_view X, bool* textOnly = nullptr) const;
  void PushClosingTag(std::u16string_view V, std::u16string_view prefix = {});
  [[nodiscard]] std::u16string ParseAttributes(std::u16string_view A) const;
  void MergeSnippetAttributes(std::u16string& V, std::u16string_view A, std::u16string_view ID,
                              std::u16string_view CL) const;
  [[nodiscard]] std::u16string_view SelectionLeft() const;
  std::u16string InsertSelection(std::u16string Y, bool single);
  std::u16string NextSelectionLine();
  [[nodiscard]] std::u16string TrimLineMarker(std::u16string_view line) const;
  void RenumberTabStops(std::u16string& V);
  void MarkersToTabStops(std::u16string& R) const;
  [[nodiscard]] std::u16string Indentation(int L) const;

  // Lorem text (EmmetXml.cpp)
  std::size_t ExpandLoremElement(std::u16string_view U, int L);
  void ReplaceLoremTag(std::u16string_view tag, std::u16string& text, int L);
  std::u16string GetLoremText(int n);
  void LoadLorem();

  // The other syntaxes, the filters and the word wrap (EmmetFilters.cpp)
  std::u16string ParseFilters(std::u16string_view abbreviation);
  std::u16string ExpandCssAbbreviation(std::u16string_view abbreviation);
  std::u16string ExpandMarkdownAbbreviation(std::u16string_view abbreviation);
  std::u16string ApplyFilters(std::u16string text);
  std::u16string CommentTags(std::u16string_view text);
  [[nodiscard]] std::u16string WrapText(std::u16string_view text, int indent) const;
  [[nodiscard]] std::u16string FormatSelectionLines(std::u16string_view selection, int tabs) const;

  // Bounds
  void Charge(std::size_t units);
  void CheckSize(const std::u16string& text);
  void CountElement();
  void Capped(TEmmetLimit limit) noexcept;

  std::vector<std::u16string> FTagList;  // pending closing tags, last on top
  std::unique_ptr<TMemIniFileW> FAbbreviations;
  TExpandOptions FExpandOptions;
  bool FExtendedSyntax = false;
  std::u16string FExtends;
  std::u16string FExtendsKey;
  std::u16string FExtendsSnippetKey;
  std::string FFilenameLorem;
  std::string FFilenameSnippets;
  std::vector<std::u16string> FLorem;
  bool FLoremLoaded = false;
  std::vector<std::u16string> FFilters;
  std::vector<std::u16string> FHTMLTagList;  // sorted, folded to lower case; empty when none
  bool FLoremFound = false;
  int FLoremNr = 0;
  bool FLoremStart = true;
  std::u16string FLoremText;
  bool FMultiCursorTabs = false;
  int FMultiplicationMax = 1000;
  int FRecursiveIndex = 0;
  std::u16string FSelection;
  std::size_t FSelectionTaken = 0;  // lines of FSelection before this offset have been taken
  bool FSelectionEndsWithBreak = false;
  std::u16string FSyntax;
  std::u16string FSyntaxKey;
  std::u16string FSyntaxSnippetKey;
  int FTabStopIndex = 0;

  TEmmetBounds FBounds;
  TEmmetLimit FLimit = TEmmetLimit::None;
  std::size_t FElements = 0;
  std::size_t FWork = 0;
  std::mt19937 FRandom;
};

/** The regular expression that tells whether a ">" closes a tag: "<", then runs of characters
 *  other than ">" and quotes or quoted strings, then ">". Possessive, so that it cannot
 *  backtrack without bound on a row with unmatched quotes; for the host's regular-expression
 *  service when the editor finds the abbreviation before the caret. */
inline constexpr std::u16string_view kTagPattern = u"<(?:[^>'\"]++|\"[^\"]*+\"|'[^']*+')++>";

}  // namespace wexo::emmet
