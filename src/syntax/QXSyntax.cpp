/** @file QXSyntax.cpp */
#include "syntax/QXSyntax.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <unordered_set>
#include <vector>

#include "common/BoundedRegex.h"
#include "platform/Codec.h"
#include "platform/File.h"
#include "text/ini/IniEngine.h"

namespace wexo {

namespace {

namespace fs = std::filesystem;

/** A definition the format cannot take: the load fails and installs nothing. */
class ESyntaxFormat : public std::runtime_error {
public:
  // The message names the key or value but not the file; ReadDefinition catches this type, puts
  // the file name in front and reports the load as Malformed.
  explicit ESyntaxFormat(const std::string& what) : std::runtime_error(what) {}
};

std::u16string utf16(std::string_view text) { return platform::decodeBytes(platform::kCodePageUtf8, text); }
std::string utf8(std::u16string_view text) { return platform::encodeText(platform::kCodePageUtf8, text); }

/** The text split at every "|", empty pieces kept. */
std::vector<std::u16string_view> splitBars(std::u16string_view text) {
  // The pieces are views into `text`, so the caller's string must outlive the vector. "a||b" gives
  // "a", "" and "b", and an empty text gives one empty piece, so the result has at least one
  // element.
  std::vector<std::u16string_view> pieces;
  std::size_t start = 0;
  while (true) {
    const std::size_t bar = text.find(u'|', start);
    if (bar == std::u16string_view::npos) {
      pieces.push_back(text.substr(start));
      return pieces;
    }
    pieces.push_back(text.substr(start, bar - start));
    start = bar + 1;
  }
}

/** Characters up to U+0020 removed at both ends. */
std::u16string_view trimmed(std::u16string_view text) noexcept {
  while (!text.empty() && text.front() <= u' ') text.remove_prefix(1);
  while (!text.empty() && text.back() <= u' ') text.remove_suffix(1);
  return text;
}

// Letters outside A-Z pass unchanged, so folding depends on no locale and keeps the length of the
// text; TWordsMet relies on this to compare words position by position.
char16_t foldAsciiCase(char16_t c) noexcept { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

std::u16string lowerAscii(std::u16string_view text) {
  std::u16string result(text);
  for (char16_t& c : result) c = foldAsciiCase(c);
  return result;
}

/** A [Block] flag: an integer (0 false, any other value true), or True / False in any case. */
bool blockBoolean(std::u16string_view value) {
  // The two words are compared with the value as it stands; blanks around it are tolerated for the
  // number form alone.
  const std::u16string lower = lowerAscii(value);
  if (lower == u"true") return true;
  if (lower == u"false") return false;
  std::u16string_view digits = trimmed(value);
  // One sign is dropped, because it cannot change whether the number is zero: "-1" is judged as
  // "1" and gives true, "-0" gives false.
  if (!digits.empty() && (digits.front() == u'-' || digits.front() == u'+')) digits.remove_prefix(1);
  int base = 10;
  // Two hexadecimal spellings are taken, "$" and "0x". "$0F" leaves the digits "0F" and gives
  // true. The "0x" form needs at least one character after it, so "0x" alone stays decimal and is
  // rejected at the "x", while "$" alone ends up empty and is rejected just below.
  if (!digits.empty() && digits.front() == u'$') {
    base = 16;
    digits.remove_prefix(1);
  } else if (digits.size() > 2 && digits[0] == u'0' && (digits[1] == u'x' || digits[1] == u'X')) {
    base = 16;
    digits.remove_prefix(2);
  }
  if (digits.empty()) throw ESyntaxFormat("'" + utf8(value) + "' is not a valid Boolean value");
  // No number is built, just the question whether a digit other than 0 occurs, so a value of any
  // length cannot overflow. The loop does not stop at the first such digit, since a later
  // character may still make the value invalid: "1z" throws.
  bool nonZero = false;
  for (const char16_t c : digits) {
    const bool decimal = c >= u'0' && c <= u'9';
    const bool hex = base == 16 && ((c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'));
    if (!decimal && !hex) throw ESyntaxFormat("'" + utf8(value) + "' is not a valid Boolean value");
    nonZero = nonZero || c != u'0';
  }
  return nonZero;
}

// The word is lowered before the comparison, so names in the table must be written in lower case
// to be found. A word that is not listed gives nltNone instead of failing the load.
TNodeLevelType levelOf(std::u16string_view word) {
  static constexpr std::pair<std::u16string_view, TNodeLevelType> kLevels[] = {
      {u"nltfirst", TNodeLevelType::nltFirst},
      {u"nltnestedonly", TNodeLevelType::nltNestedOnly},
      {u"nltregion", TNodeLevelType::nltRegion},
      {u"nltnestedregion", TNodeLevelType::nltNestedRegion},
      {u"nltregionindent", TNodeLevelType::nltRegionIndent},
      {u"nltnestedregionindent", TNodeLevelType::nltNestedRegionIndent},
      {u"nltskip", TNodeLevelType::nltSkip},
  };
  const std::u16string lower = lowerAscii(word);
  for (const auto& [name, level] : kLevels)
    if (lower == name) return level;
  return TNodeLevelType::nltNone;
}

// Works like levelOf, with lower-case names in the table and ceNone for an unlisted word. The kind
// chosen here later decides, through hintCategory, whether the fold contributes to the code
// explorer hints.
TCEListItemType listItemOf(std::u16string_view word) {
  using T = TCEListItemType;
  static constexpr std::pair<std::u16string_view, T> kKinds[] = {
      {u"cestruct", T::ceStruct},       {u"ceenum", T::ceEnum},
      {u"ceclass", T::ceClass},         {u"cens", T::ceNS},
      {u"cefunction", T::ceFunction},   {u"cemethod", T::ceMethod},
      {u"ceconstructor", T::ceConstructor}, {u"cedestructor", T::ceDestructor},
      {u"ceproperty", T::ceProperty},   {u"cetag", T::ceTag},
      {u"cetagstyle", T::ceTagStyle},   {u"cetagscript", T::ceTagScript},
      {u"cetaghead", T::ceTagHead},     {u"cetagbody", T::ceTagBody},
      {u"ceunknown", T::ceUnknown},     {u"celine", T::ceLine},
      {u"cedefine", T::ceDefine},       {u"ceregion", T::ceRegion},
      {u"ceskip", T::ceSkip},
  };
  const std::u16string lower = lowerAscii(word);
  for (const auto& [name, kind] : kKinds)
    if (lower == name) return kind;
  return T::ceNone;
}

/** The words of a group met so far, as views into the group's value (exactly, or with A-Z
 *  folded): open addressing, no copy and no allocation per word. */
class TWordsMet {
public:
  // `expected` is the largest number of words that will be inserted. The table gets at least twice
  // that many slots, so a free one remains and the probing in Insert ends. 9 words need 18 slots
  // and get 32.
  TWordsMet(std::size_t expected, bool caseSensitive) : FCaseSensitive(caseSensitive) {
    // The size starts at a power of two and is doubled from there, because Insert turns a hash
    // into a slot by masking with size - 1.
    std::size_t size = 16;
    while (size < expected * 2) size *= 2;
    FSlots.resize(size);
    // Occupied slots are marked separately: an empty piece is a word like any other, so an empty
    // view in FSlots could not tell a free slot from a used one.
    FUsed.resize(size);
  }
  /** True when `word` is new (and notes it). */
  bool Insert(std::u16string_view word) {
    std::uint64_t hash = 14695981039346656037ull;
    // Characters are folded here under the same condition as in Same. Words that Same calls equal
    // must hash alike, or a repeat would start probing elsewhere and could be taken for new. The
    // multiplication wraps, which is defined for unsigned numbers.
    for (const char16_t c : word) hash = (hash ^ (FCaseSensitive ? c : foldAsciiCase(c))) * 1099511628211ull;
    const std::size_t mask = FSlots.size() - 1;
    // Linear probing that wraps at the end of the table. Words are not removed, so reaching a free
    // slot proves that the word has not been met.
    for (std::size_t i = static_cast<std::size_t>(hash) & mask;; i = (i + 1) & mask) {
      if (!FUsed[i]) {
        FUsed[i] = true;
        FSlots[i] = word;
        return true;
      }
      if (Same(FSlots[i], word)) return false;
    }
  }

private:
  [[nodiscard]] bool Same(std::u16string_view a, std::u16string_view b) const noexcept {
    if (a.size() != b.size()) return false;
    if (FCaseSensitive) return a == b;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (foldAsciiCase(a[i]) != foldAsciiCase(b[i])) return false;
    return true;
  }
  bool FCaseSensitive;
  // The views point into the value given to fillWords and hold no text of their own, so that value
  // must stay alive and unchanged while the table is in use.
  std::vector<std::u16string_view> FSlots;
  std::vector<bool> FUsed;
};

/** Fills a group's word list in one pass: a repeated word is stored once (exactly, or ignoring
 *  A-Z case for tag groups), and the list is sorted once at the end, so that a group of many
 *  thousand words loads in n log n. */
void fillWords(THashedStringList& list, std::u16string_view value, bool caseSensitive) {
  // Counting the pieces first gives an upper bound for both the lookup table and the list's
  // capacity; repeated words leave some of that room unused.
  const std::vector<std::u16string_view> words = splitBars(value);
  TWordsMet met(words.size(), caseSensitive);
  list.RunInUpdate([&] {
    list.SetCapacity(static_cast<std::ptrdiff_t>(words.size()));
    // The first spelling met is the one kept: "DIV|div|Div" in a tag group stores "DIV", while the
    // same value in a keyword group stores three words.
    for (const std::u16string_view word : words)
      if (met.Insert(word)) list.Add(word);
    list.SetSorted(true);
  });
}

/** Reads the lines of one file into a definition (and the loader's lists). */
class TSyxReader {
public:
  // The reader keeps references to everything it is given, so these objects must outlive it. A
  // null `memo` means that no editor is being set up; then the sections that feed the loader's
  // name lists are read and the others are skipped.
  TSyxReader(const std::vector<std::u16string>& lines, TQXCustomMemoStyles& styles, TSyntaxEditorSlots* memo,
             TQXSyntax& loader, std::u16string& extensions, std::vector<std::u16string>& warnings)
      : FLines(lines), FStyles(styles), FMemo(memo), FLoader(loader), FExtensions(extensions), FWarnings(warnings) {}

  // Walks the lines once, looking for a known header, and then hands the lines up to the next
  // empty one to Entry. An empty line is what ends a section: a header that follows an entry
  // directly is treated as one more line of the current section and, having no "=", is ignored.
  void Run() {
    std::size_t j = 0;
    const std::size_t n = FLines.size();
    while (j < n) {
      const std::u16string& line = FLines[j];
      // Between sections, lines that do not begin with "[" are passed over. This also disposes of
      // the entries under an unknown header, since just the header line itself is skipped below.
      if (line.empty() || line.front() != u'[') {
        ++j;
        continue;
      }
      const Section section = SectionOf(line);
      if (section == Section::None) {
        ++j;
        continue;
      }
      ++j;
      if (section == Section::StandardExtensions) {
        // The line after the header; a header on the last line gives no extensions.
        if (j < n) {
          const std::u16string& entry = FLines[j];
          // Just the text after "=" counts and the key is not checked. A line without "=" leaves
          // the extensions empty.
          const std::size_t eq = entry.find(u'=');
          FExtensions = eq == std::u16string::npos ? std::u16string() : entry.substr(eq + 1);
        }
        ++j;
        continue;
      }
      // Without an editor the loader still needs the names of blocks, tags and keyword groups, so
      // these three sections are read in both modes. Option relies on this filter, because it
      // dereferences FMemo.
      const bool withEditor = FMemo != nullptr;
      const bool read = withEditor || section == Section::Block || section == Section::Tags ||
                        section == Section::Keywords;
      Enter(section);
      // The lines of an unread section are still consumed, or they would be scanned again for
      // headers. `index` counts lines of the section, including those without "=", and ends up in
      // the group's Info text.
      for (int index = 0; j < n && !FLines[j].empty(); ++j, ++index)
        if (read) Entry(section, FLines[j], index);
      Leave(section);
      ++j;  // the empty line
    }
  }

private:
  enum class Section { None, StandardExtensions, Options, FoldOptions, Region, Block, Fold, Tags, Keywords };

  // The comparison is exact, brackets and case included, so "[options]" or a header with a
  // trailing blank is an unknown section.
  static Section SectionOf(std::u16string_view line) {
    static constexpr std::pair<std::u16string_view, Section> kHeaders[] = {
        {u"[StandardExtensions]", Section::StandardExtensions},
        {u"[Options]", Section::Options},
        {u"[FoldOptions]", Section::FoldOptions},
        {u"[Region]", Section::Region},
        {u"[Block]", Section::Block},
        {u"[Fold]", Section::Fold},
        {u"[Tags]", Section::Tags},
        {u"[Keywords]", Section::Keywords},
    };
    for (const auto& [header, section] : kHeaders)
      if (line == header) return section;
    return Section::None;
  }

  // Sets the values a section starts from. It is needed because most flags handled by Option can
  // just be switched on, and the two folding flags that start as true can just be switched off; a
  // second section of the same name therefore starts its flags afresh.
  void Enter(Section section) {
    TQXCustomMemoStyles& d = FStyles;
    if (section == Section::Options && FMemo != nullptr) {
      d.CharSymbol = d.StringSymbol = d.String2Symbol = d.VerbatimStringStart = 0;
      d.CommentEndA_Line = d.CommentEndB_Line = d.AllowNestedComments = d.AllowEscapeOutsideString = false;
      d.ShortChar = false;
      d.KeywordCase = d.TagCase = d.StringLine = d.AutoCompleteTags = d.AddProjectClassesToCompletion = false;
      d.OnlyHighlightInBlock = d.AllowHighlightBetweenTags = false;
      d.OnlyLineCommentIfFirstChar = d.OnlyLineCommentIfFirstCharB = 0;
      // The same value that Option falls back to for anything other than "0" or "2".
      d.AutoCompleteSort = 1;
      d.HereDocSymbol.clear();
      FMemo->CaseSensitive = FMemo->TagsCaseSensitive = FMemo->UrlAware = FMemo->XML = false;
    } else if (section == Section::FoldOptions && FMemo != nullptr) {
      d.NodeOpt_Case = false;
      d.NodeOpt_AllowedWordSymbols.clear();
      d.NodeOpt_AlwaysAllowNesting = false;
      d.NodeOpt_Preprocessor.clear();
      d.NodeOpt_FoldLineComments = true;
      d.NodeOpt_FoldOnIndention = true;
    } else if (section == Section::Tags && FMemo != nullptr && !FLines.empty()) {
      // A [Tags] header is enough to mark the editor as HTML, even when no entry follows.
      // ReadDefinition looks at this flag after the read to decide whether the definition also
      // goes into HtmlStyle.
      FMemo->IsHtml = true;
      FMemo->CompletionShowImages = true;
    }
  }

  static void Leave(Section section) {
    // NodeIdList stays sorted as words are added; nothing to do after [FoldOptions] or [Region].
    static_cast<void>(section);
  }

  void Entry(Section section, std::u16string_view line, int index) {
    // The first "=" splits the line, so a value may contain more of them: "Escape==" gives the key
    // "Escape" and the value "=". Neither side is trimmed. Lines without "=" are ignored.
    const std::size_t eq = line.find(u'=');
    if (eq == std::u16string_view::npos) return;
    const std::u16string_view key = line.substr(0, eq);
    const std::u16string_view value = line.substr(eq + 1);
    switch (section) {
      case Section::Options: Option(key, value); break;
      case Section::FoldOptions: FoldOption(key, value); break;
      case Section::Region: Region(key, value); break;
      case Section::Block: Block(key, value); break;
      case Section::Fold: Fold(key, value); break;
      case Section::Tags: Group(key, value, index, true); break;
      case Section::Keywords: Group(key, value, index, false); break;
      default: break;
    }
  }

  // An empty value leaves the target as it was, which after the reset in Enter is 0 for the string
  // and character symbols.
  static void FirstChar(char16_t& target, std::u16string_view value) noexcept {
    if (!value.empty()) target = value.front();
  }

  // Values other than "1" and "2" keep the current mode, which Enter has set to 0.
  static void LineCommentMode(int& target, std::u16string_view value) noexcept {
    if (value == u"2") target = 2;
    else if (value == u"1") target = 1;
  }

  static void CommentEnd(std::u16string& text, bool& toLineEnd, std::u16string_view value) {
    text.assign(value);
    const std::size_t at = value.find(u"-line");
    if (at == std::u16string_view::npos) return;
    toLineEnd = true;
    // The character before "-line" (a blank, conventionally) goes too.
    text.assign(value.substr(0, at == 0 ? 0 : at - 1));
  }

  // The blanks at both ends give the first and the last word the same surroundings as the ones
  // between them, so a search for a word enclosed in blanks can find it. "and or" becomes " and or
  // ".
  static std::u16string SymbolWords(std::u16string_view value) {
    std::u16string words(u" ");
    words.append(trimmed(value));
    words.push_back(u' ');
    return words;
  }

  // Handles one [Options] line and needs an editor, because a few settings are mirrored in its
  // slots. Unknown keys fall through without effect. Text settings take the value as it stands,
  // and a later line with the same key replaces them.
  void Option(std::u16string_view key, std::u16string_view value) {
    TQXCustomMemoStyles& d = FStyles;
    TSyntaxEditorSlots& memo = *FMemo;
    // Just the exact text "1" switches a flag on. Other values leave it alone, so "0" after "1"
    // does not switch it off again.
    const bool one = value == u"1";
    if (key == u"LineCommentA") d.LineCommentA = value;
    else if (key == u"LineCommentB") d.LineCommentB = value;
    else if (key == u"CommentStartA") d.CommentStartA = value;
    else if (key == u"CommentEndA") CommentEnd(d.CommentEndA, d.CommentEndA_Line, value);
    else if (key == u"CommentStartB") d.CommentStartB = value;
    else if (key == u"CommentEndB") CommentEnd(d.CommentEndB, d.CommentEndB_Line, value);
    else if (key == u"CommentDocA") d.CommentDocA = value;
    else if (key == u"CommentDocB") d.CommentDocB = value;
    else if (key == u"AllowNestedComments") d.AllowNestedComments = d.AllowNestedComments || one;
    else if (key == u"OnlyLineCommentIfFirstChar" || key == u"OnlyLineCommentIfFirstCharA")
      LineCommentMode(d.OnlyLineCommentIfFirstChar, value);
    else if (key == u"OnlyLineCommentIfFirstCharB") LineCommentMode(d.OnlyLineCommentIfFirstCharB, value);
    else if (key == u"Char") FirstChar(d.CharSymbol, value);
    else if (key == u"ShortChar") d.ShortChar = d.ShortChar || one;
    else if (key == u"String") FirstChar(d.StringSymbol, value);
    else if (key == u"String2") FirstChar(d.String2Symbol, value);
    else if (key == u"StringPrefixes") d.StringPrefixes = value;
    else if (key == u"StringOnLine") d.StringLine = d.StringLine || one;
    else if (key == u"VerbatimStringStart") FirstChar(d.VerbatimStringStart, value);
    else if (key == u"HexIdentifier") d.HexIdentifier = value;
    else if (key == u"Escape") d.Escape = value;
    else if (key == u"AllowEscapeOutsideString") d.AllowEscapeOutsideString = d.AllowEscapeOutsideString || one;
    else if (key == u"Symbols") d.Symbols = value;
    else if (key == u"Numbers") d.NumericChars = value;
    else if (key == u"Case") {
      // Group reads KeywordCase at the moment it compiles a pattern, so [Options] has to come
      // before [Keywords] in a definition for this setting to reach the patterns.
      d.KeywordCase = d.KeywordCase || one;
      memo.CaseSensitive = d.KeywordCase;
    } else if (key == u"CaseTags") {
      d.TagCase = d.TagCase || one;
      // The editor's copy follows the definition's flag, in the same way as for keyword case
      // above.
      memo.TagsCaseSensitive = d.TagCase;
    } else if (key == u"HighlightUrl") {
      if (one) memo.UrlAware = true;
    } else if (key == u"BlockEsc") d.BlockEsc = value;
    else if (key == u"CommentEsc") d.CommentEsc = value;
    else if (key == u"AutoCompleteTags") {
      // One line switches on two things: tag completion in the definition and XML treatment in the
      // editor.
      if (one) d.AutoCompleteTags = memo.XML = true;
    } else if (key == u"AddProjectClassesToCompletion")
      d.AddProjectClassesToCompletion = d.AddProjectClassesToCompletion || one;
    else if (key == u"AutoCloseBraceStart") d.AutoCloseBraceStart = value;
    else if (key == u"AutoCloseBraceEnd") d.AutoCloseBraceEnd = value;
    else if (key == u"AutoCloseBlockStart") d.AutoCloseBlockStart = value;
    else if (key == u"AutoCloseBlockEnd") d.AutoCloseBlockEnd = value;
    else if (key == u"OnlyHighlightInBlock") d.OnlyHighlightInBlock = d.OnlyHighlightInBlock || one;
    else if (key == u"EndOpenBlockAt") d.EndOpenBlockAt = value;
    else if (key == u"AutoCompleteCharA") FirstChar(d.AutoCompleteCharA, value);
    else if (key == u"AutoCompleteCharB") FirstChar(d.AutoCompleteCharB, value);
    else if (key == u"AutoCompleteCharC") FirstChar(d.AutoCompleteCharC, value);
    else if (key == u"AutoCompleteSort") d.AutoCompleteSort = value == u"0" ? 0 : value == u"2" ? 2 : 1;
    else if (key == u"HintCharStart") FirstChar(d.HintParameter.HintCharStart, value);
    else if (key == u"HintCharEnd") FirstChar(d.HintParameter.HintCharEnd, value);
    else if (key == u"AllowHighlightBetweenTags") d.AllowHighlightBetweenTags = d.AllowHighlightBetweenTags || one;
    else if (key == u"SymbolWordsA") d.SymbolWordsA = SymbolWords(value);
    else if (key == u"SymbolWordsB") d.SymbolWordsB = SymbolWords(value);
    else if (key == u"SymbolWordsC") d.SymbolWordsC = SymbolWords(value);
    else if (key == u"HereDocSymbol") d.HereDocSymbol = value;
    else if (key == u"DigitSeparator") d.DigitSeparator = value;
  }

  // Case starts as false and is switched on by "1"; FoldLineComments and FoldOnIndention start as
  // true and are switched off by "0" alone, so an empty or odd value leaves them on.
  void FoldOption(std::u16string_view key, std::u16string_view value) {
    TQXCustomMemoStyles& d = FStyles;
    if (key == u"AllowedWordSymbols") d.NodeOpt_AllowedWordSymbols = value;
    else if (key == u"Case") d.NodeOpt_Case = d.NodeOpt_Case || value == u"1";
    else if (key == u"DefaultBegin") d.NodeOpt_DefaultBegin = value;
    else if (key == u"DefaultEnd") d.NodeOpt_DefaultEnd = value;
    else if (key == u"FoldLineComments") d.NodeOpt_FoldLineComments = d.NodeOpt_FoldLineComments && value != u"0";
    else if (key == u"FoldOnIndention") d.NodeOpt_FoldOnIndention = d.NodeOpt_FoldOnIndention && value != u"0";
    else if (key == u"List_ClassSeparator") d.List_Class_Separator = value;
    else if (key == u"Preprocessor") d.NodeOpt_Preprocessor = value;
    else if (key == u"List_Exclude") {
      // The names are split once and put into two lists. Both are emptied first, so a second
      // List_Exclude line replaces the earlier names instead of adding to them.
      const std::vector<std::u16string_view> names = splitBars(value);
      for (TElWideStringList* list : {&d.FoldListExclude, &d.NodeOpt_AutoIdExcludes}) {
        list->RunInUpdate([&] {
          list->Clear();
          for (const std::u16string_view name : names) list->Add(name);
        });
      }
    }
  }

  void Region(std::u16string_view key, std::u16string_view value) {
    TQXCustomMemoStyles& d = FStyles;
    if (key == u"Start" || key == u"End") {
      TElWideStringList& list = key == u"Start" ? d.Rgn_Start : d.Rgn_End;
      // Each piece goes into the region list and also into NodeIdList, the common list of words
      // that take part in folding, which Fold fills as well. Repeated Start or End lines add to
      // what is there.
      for (const std::u16string_view piece : splitBars(value)) {
        list.Add(piece);
        d.NodeIdList.Add(piece);
      }
    } else if (key == u"CommentStart") {
      d.Rgn_CommentStart = value;
      d.NodeIdList.Add(value);
    }
  }

  /** The key without its group prefix (up to and including the first "_"); nullopt without one. */
  static std::optional<std::u16string_view> Unprefixed(std::u16string_view key) {
    // "Block1_Name" gives "Name". The cut is at the first underscore, so "A_B_Name" gives
    // "B_Name", which is no known key.
    const std::size_t bar = key.find(u'_');
    if (bar == std::u16string_view::npos) return std::nullopt;
    return key.substr(bar + 1);
  }

  // A Name line opens a new block and the lines after it fill that block, until the next Name. The
  // prefix is dropped without being compared, so it is the order of the lines, not the number in
  // the prefix, that ties a setting to its block.
  void Block(std::u16string_view prefixed, std::u16string_view value) {
    const auto key = Unprefixed(prefixed);
    if (!key) return;
    TQXCustomMemoStyles& d = FStyles;
    if (*key == u"Name") {
      auto block = std::make_unique<TBlock>();
      block->Name = value;
      // Highlighting inside a block is on unless a later line turns it off, so a definition needs
      // to list just the exceptions.
      block->HighlightKeywords = block->HighlightSymbols = block->HighlightBlocks = true;
      block->HighlightNumbers = block->HighlightStrings = block->HighlightChars = true;
      // The name goes into the loader's list in the same step as the block goes into the
      // definition, which keeps both in the same order.
      FLoader.Blocks.Add(value);
      if (value.starts_with(u'#')) d.HasRegExKeywords = true;
      d.Blocks.push_back(std::move(block));
      return;
    }
    static constexpr std::u16string_view kKnown[] = {
        u"OnLine", u"AsString", u"Start", u"End", u"FirstOnLine", u"OnlyAfter", u"HighlightKeywords",
        u"HighlightSymbols", u"HighlightBlocks", u"HighlightNumbers", u"HighlightStrings", u"HighlightChars"};
    // Unknown keys are dropped before the check for an open block. An unknown key ahead of the
    // first Name is therefore harmless, while a known one there fails the whole load.
    if (std::find(std::begin(kKnown), std::end(kKnown), *key) == std::end(kKnown)) return;
    if (d.Blocks.empty()) throw ESyntaxFormat("[Block] key '" + utf8(prefixed) + "' before the first Name");
    // Blocks are held by pointer and the last one is the one being filled; the check above
    // guarantees that it exists.
    TBlock& block = *d.Blocks.back();
    if (*key == u"Start") block.Start = value;
    else if (*key == u"End") block.Stop = value;
    else if (*key == u"OnlyAfter") block.OnlyAfter = value;
    else if (*key == u"OnLine") block.LineBlock = blockBoolean(value);
    else if (*key == u"AsString") block.ForceColor = blockBoolean(value);
    else if (*key == u"FirstOnLine") block.FirstOnLine = blockBoolean(value);
    else if (*key == u"HighlightKeywords") block.HighlightKeywords = blockBoolean(value);
    else if (*key == u"HighlightSymbols") block.HighlightSymbols = blockBoolean(value);
    else if (*key == u"HighlightBlocks") block.HighlightBlocks = blockBoolean(value);
    else if (*key == u"HighlightNumbers") block.HighlightNumbers = blockBoolean(value);
    else if (*key == u"HighlightStrings") block.HighlightStrings = blockBoolean(value);
    else if (*key == u"HighlightChars") block.HighlightChars = blockBoolean(value);
  }

  // Follows the same scheme as Block, with Id as the line that opens a new fold. Besides filling
  // the node it collects the fold's words in NodeIdList.
  void Fold(std::u16string_view prefixed, std::u16string_view value) {
    const auto key = Unprefixed(prefixed);
    if (!key) return;
    TQXCustomMemoStyles& d = FStyles;
    if (*key == u"Id") {
      auto node = std::make_unique<TNodes>();
      node->wId = value;
      // The leading "~" stays in wId but is left out of the word list: "~if" is kept as the node's
      // id and listed as "if".
      d.NodeIdList.Add(value.starts_with(u'~') ? value.substr(1) : value);
      d.Nodes.push_back(std::move(node));
      return;
    }
    static constexpr std::u16string_view kKnown[] = {u"Begin", u"End", u"Level", u"ListItem", u"Name"};
    if (std::find(std::begin(kKnown), std::end(kKnown), *key) == std::end(kKnown)) return;
    if (d.Nodes.empty()) throw ESyntaxFormat("[Fold] key '" + utf8(prefixed) + "' before the first Id");
    TNodes& node = *d.Nodes.back();
    if (*key == u"Begin") {
      // The node keeps the value unsplit, with its bars and "@" signs; the pieces below are just
      // for the word list.
      node.wStart = value;
      for (const std::u16string_view piece : splitBars(value)) {
        std::u16string word(piece);
        // "@begin" is listed as "begin". A piece made of "@" alone becomes empty here, which is
        // why the test for an empty word comes after the removal.
        std::erase(word, u'@');
        if (!word.empty()) d.NodeIdList.Add(word);
      }
    } else if (*key == u"End") {
      node.wEnd = value;
      for (const std::u16string_view piece : splitBars(value))
        if (!piece.empty()) d.NodeIdList.Add(piece);
    } else if (*key == u"Level") {
      // An unknown level or list item word does not fail the load; the lookups turn it into
      // nltNone or ceNone.
      node.level = levelOf(value);
    } else if (*key == u"ListItem") {
      node.list_Item = listItemOf(value);
    } else if (*key == u"Name") {
      node.Name = value;
    }
  }

  // Builds one group from one line. A keyword group whose name begins with "#" holds a pattern,
  // other keyword groups and tag groups hold word lists. A tag group does not become a pattern,
  // even with such a name.
  void Group(std::u16string_view name, std::u16string_view value, int index, bool tags) {
    TQXCustomMemoStyles& d = FStyles;
    auto group = std::make_unique<TKeyWord>();
    group->Name = name;
    // The number is the line's position in its section, counted from 0: the third line of
    // [Keywords] gets "Keywords2".
    group->Info = (tags ? u"Tags" : u"Keywords") + utf16(std::to_string(index));
    if (!tags && name.starts_with(u'#')) {
      group->RegEx = true;
      group->sRegEx = value;
      d.HasRegExKeywords = true;
      // Only a definition for an editor is used for scanning.
      common::TBoundedPattern::TError error;
      // Without an editor nothing is compiled and nothing is reported, and Pattern stays null
      // although the group is marked as a pattern.
      if (FMemo != nullptr)
        group->Pattern = common::TBoundedPattern::Compile(value, common::TRegexOptions{!d.KeywordCase, true}, &error);
      // A pattern that does not compile costs the user one group, not the whole definition. The
      // group is still added below with a null Pattern, so code that scans with it must test for
      // null, and the group keeps its place beside its name in the loader's list.
      if (FMemo != nullptr && group->Pattern == nullptr) {
        FWarnings.push_back(u"The pattern of the group \"" + std::u16string(name) + u"\" does not compile (" +
                            error.Message + u", at " + utf16(std::to_string(error.Offset)) +
                            u"); the group is switched off.");
      }
    } else {
      // The list's own case rule is set before it is filled and sorted, and matches the rule given
      // to fillWords; otherwise dropping repeats and later lookups would disagree about which
      // words are equal.
      group->KeyWords->SetCaseSensitive(!tags);
      fillWords(*group->KeyWords, value, !tags);
    }
    (tags ? FLoader.Tags : FLoader.KeyWords).Add(name);
    (tags ? d.Tags : d.KeyWords).push_back(std::move(group));
  }

  const std::vector<std::u16string>& FLines;
  TQXCustomMemoStyles& FStyles;
  // Null when the definition is read just for its name lists.
  TSyntaxEditorSlots* FMemo;
  TQXSyntax& FLoader;
  // Refers to the loader's own FStandardFileExtensions, so the text is stored there as soon as the
  // section is read, even if a later section fails.
  std::u16string& FExtensions;
  std::vector<std::u16string>& FWarnings;
};

/** The category digit of a fold's code-structure kind, 0 when it has none. */
char16_t hintCategory(TCEListItemType kind) noexcept {
  using T = TCEListItemType;
  // The results are digit characters, so a struct's u'0' is not zero and differs from the 0 that
  // means "no category".
  switch (kind) {
    case T::ceStruct: return u'0';
    case T::ceFunction:
    case T::ceMethod:
    case T::ceConstructor:
    case T::ceDestructor:
    case T::ceLocalMethod: return u'1';
    case T::ceProperty:
    case T::ceLine: return u'2';
    case T::ceEnum: return u'3';
    case T::ceUnknown:
    case T::ceDefine:
    case T::ceRegion: return u'4';
    default: return 0;
  }
}

/** Builds the lookup hashes of every word list now: the lists build them lazily inside const
 *  lookups, and once installed a definition is read by the main thread and the worker at once. */
void prepareLookups(TQXCustomMemoStyles& d) {
  // Two separate lookups are made, one by whole entry and one by name, and their results are
  // dropped. This has to happen after the last word is added and before the definition is put into
  // the editor's slots.
  const auto prepare = [](const THashedStringList& list) {
    static_cast<void>(list.IndexOf(u""));
    static_cast<void>(list.IndexOfName(u""));
  };
  for (const auto& group : d.KeyWords) prepare(*group->KeyWords);
  for (const auto& group : d.Tags) prepare(*group->KeyWords);
  prepare(d.NodeIdList);
}

// Gives each category in use a caption taken from the first fold that belongs to it. With a
// ceFunction fold named "Functions" followed by a ceMethod fold, both are category 1: the first
// adds "1=Functions" and the second adds nothing.
void buildCodeExplorerHintList(TQXCustomMemoStyles& d) {
  for (const auto& node : d.Nodes) {
    const char16_t category = hintCategory(node->list_Item);
    if (category == 0) continue;
    const std::u16string name(1, category);
    if (d.CodeExplorerHintList.IndexOfName(name) < 0) d.CodeExplorerHintList.Add(name + u"=" + node->Name);
  }
}

/** A composition file's value that is a bare file name (no folder, no way out of the folder). */
bool bareFileName(std::u16string_view name) noexcept {
  // An empty name passes this test; both callers deal with empty names before they ask.
  return name.find_first_of(u"/\\") == std::u16string_view::npos && name != u"." && name != u"..";
}

// Opens the ini file anew for each value. A missing key comes back as an empty text, which the
// callers read as "nothing to load here".
std::u16string readProfileString(const std::string& iniFile, std::u16string_view section, std::u16string_view key) {
  const TIniFileW ini(iniFile);
  return ini.ReadString(section, key, u"");
}

}  // namespace

// A copy in the "User defined" subfolder wins over the delivered file. The second path is returned
// without a check, so a file that exists in neither place is reported as Missing by the load
// itself.
std::string FindSyntaxFile(const std::string& SyntaxFolder, const std::string& FileName) {
  const fs::path userCopy = fs::path(SyntaxFolder) / "User defined" / FileName;
  if (platform::fileExists(userCopy.string())) return userCopy.string();
  return (fs::path(SyntaxFolder) / FileName).string();
}

std::vector<std::u16string> DecodeSyntaxFileLines(std::string_view bytes) {
  // A byte order mark settles the encoding and is cut off before decoding, since it would
  // otherwise become the first character and hide a header on the first line.
  std::u16string text;
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    text = platform::decodeBytes(platform::kCodePageUtf8, bytes.substr(3));
  } else if (bytes.starts_with("\xFF\xFE")) {
    text = platform::decodeBytes(platform::kCodePageUtf16LE, bytes.substr(2));
  } else if (bytes.starts_with("\xFE\xFF")) {
    text = platform::decodeBytes(platform::kCodePageUtf16BE, bytes.substr(2));
  } else {
    // Without a mark the bytes are tried as UTF-8, and a single invalid sequence sends the whole
    // text through the system's ANSI code page instead. The two are not mixed within one file.
    std::size_t invalid = 0;
    text = platform::decodeBytes(platform::kCodePageUtf8, bytes, &invalid);
    if (invalid != 0) text = platform::decodeBytes(platform::ansiCodePage(), bytes);
  }
  std::vector<std::u16string> lines;
  // The pieces are views into the local `text`, so they are copied into strings before it goes
  // away.
  for (const std::u16string_view line : splitIniLines(text)) lines.emplace_back(line);
  return lines;
}

// Drops the editor's references, both main slots and the HTML ones. A definition that someone else
// still holds through a shared pointer lives on until that holder lets go.
void TSyntaxEditorSlots::ReleaseAll() noexcept {
  for (std::shared_ptr<TQXCustomMemoStyles>* slot :
       {&SyntaxStyles, &SyntaxStylesThread, &HtmlStyle, &HtmlStyleASP, &HtmlStylePHP, &HtmlStyleJS, &HtmlStyleVB,
        &HtmlStyleCSS, &HtmlStyleCF, &HtmlStyleSVG, &HtmlStyleHyperscript})
    slot->reset();
}

// Empties just the name lists. ReadDefinition calls it before each read, so the lists describe the
// last definition read.
void TQXSyntax::Clear() {
  KeyWords.Clear();
  Tags.Clear();
  Blocks.Clear();
}

TSyntaxLoadResult TQXSyntax::LoadStyleFromFile(TSyntaxEditorSlots* Memo, const std::string& FileName,
                                               std::u16string_view SyntaxName, int ASPLang, std::u16string_view sASP) {
  static_cast<void>(ASPLang);
  TSyntaxLoadResult result;
  try {
    // Depth 0 marks the outermost load; the compositions pass depth + 1, and LoadNested stops
    // composing at kMaxNesting.
    result = LoadNested(Memo, FileName, SyntaxName, sASP, 0);
  } catch (const std::exception& error) {
    // Out of memory or a failing file system: the load fails like an unreadable file.
    FHtmlMultiLoading = false;
    result.Status = TSyntaxLoadResult::TStatus::Unreadable;
    result.Reason = utf16(error.what());
  }
  // A definition that cannot be read leaves the editor plain: no half of a composition stays.
  if (!result.Ok() && Memo != nullptr) {
    // Also runs when the status came back as an ordinary result, for instance when a part of a
    // composition was malformed after earlier parts had already filled their slots.
    Memo->ReleaseAll();
    Memo->HtmlMultiSyntax = false;
  }
  return result;
}

// Loads one file. For html.syx and aspx.syx it first loads the embedded languages, which call back
// into this method, and then reads the file itself. With no editor it goes straight to reading.
TSyntaxLoadResult TQXSyntax::LoadNested(TSyntaxEditorSlots* Memo, const std::string& FileName,
                                        std::u16string_view SyntaxName, std::u16string_view sASP, int depth) {
  TSyntaxLoadResult result;
  auto d = std::make_shared<TQXCustomMemoStyles>(FileName);
  bool oldHtmlMulti = false;
  if (Memo != nullptr) {
    // The old definition is let go before anything can fail, so after a failed load the main slots
    // are empty and do not show the previous language.
    if (Memo->SyntaxStyles) Memo->SyntaxStyles.reset();
    Memo->SyntaxStylesThread.reset();
    if (!platform::fileExists(FileName)) {
      result.Status = TSyntaxLoadResult::TStatus::Missing;
      result.Reason = utf16(FileName) + u": no such file";
      return result;
    }
    oldHtmlMulti = Memo->HtmlMultiSyntax;
    Memo->HtmlMultiSyntax = false;
    // The file name is lowered first, so "HTML.syx" also starts a composition.
    const std::u16string own = lowerAscii(utf16(fs::path(FileName).filename().string()));
    const bool html = own == u"html.syx";
    // The flag is up while a composition runs, so an html.syx named as one of the parts is read as
    // a plain definition and does not start a composition of its own.
    if ((html || own == u"aspx.syx") && !FHtmlMultiLoading && depth < kMaxNesting) {
      TSyntaxLoadResult composed = html ? ComposeHtml(*Memo, FileName, sASP, depth) : ComposeAspx(*Memo, FileName, depth);
      // The nested loads have each switched this off, so the value from before the composition is
      // put back. For a file that is not composed it stays false.
      Memo->HtmlMultiSyntax = oldHtmlMulti;
      if (!composed.Ok()) return composed;
      result.Warnings = std::move(composed.Warnings);
      if (html) d->ScriptType = TScriptType::scHtml;
    }
  }

  // The file itself is read after its embedded parts. As each read clears the loader's lists and
  // fills the main slots, this order leaves them describing the file that was asked for and not
  // its last part.
  std::string bytes;
  try {
    platform::File reader(FileName, platform::File::Mode::Read);
    const std::int64_t size = reader.size();
    // The negative case is tested before the cast, which would turn it into a huge number. The
    // limit applies before any memory is reserved for the content.
    if (size < 0 || static_cast<std::uint64_t>(size) > kMaxFileSize) {
      result.Status = TSyntaxLoadResult::TStatus::TooLarge;
      result.Reason = utf16(FileName) + u": larger than 16 MB";
      return result;
    }
    bytes.resize(static_cast<std::size_t>(size));
    std::size_t got = 0;
    // A read may deliver less than was asked for, so it is repeated until the buffer is full or
    // nothing more comes. The buffer is then cut to what arrived, which covers a file that became
    // shorter after its size was taken.
    while (got < bytes.size()) {
      const std::size_t n = reader.read(bytes.data() + got, bytes.size() - got);
      if (n == 0) break;
      got += n;
    }
    bytes.resize(got);
  } catch (const std::exception& error) {
    // With an editor the existence of the file was checked at the start, so a failure here means
    // it could not be read. Without one this is the first place where a missing file shows.
    result.Status = Memo == nullptr && !platform::fileExists(FileName) ? TSyntaxLoadResult::TStatus::Missing
                                                                       : TSyntaxLoadResult::TStatus::Unreadable;
    result.Reason = utf16(error.what());
    return result;
  }
  TSyntaxLoadResult read = ReadDefinition(Memo, std::move(d), bytes, FileName, SyntaxName);
  // Warnings of the embedded parts come first, in the order in which they were loaded.
  read.Warnings.insert(read.Warnings.begin(), result.Warnings.begin(), result.Warnings.end());
  return read;
}

// Takes the content from memory, with FileName serving messages and the definition's own record.
// No composition is started here, even for a text named html.syx.
TSyntaxLoadResult TQXSyntax::LoadStyleFromText(TSyntaxEditorSlots* Memo, std::string_view bytes,
                                               const std::string& FileName, std::u16string_view SyntaxName) {
  if (Memo != nullptr) {
    Memo->SyntaxStyles.reset();
    Memo->SyntaxStylesThread.reset();
    Memo->HtmlMultiSyntax = false;
  }
  TSyntaxLoadResult result;
  if (bytes.size() > kMaxFileSize) {
    result.Status = TSyntaxLoadResult::TStatus::TooLarge;
    result.Reason = utf16(FileName) + u": larger than 16 MB";
  } else {
    result = ReadDefinition(Memo, std::make_shared<TQXCustomMemoStyles>(FileName), bytes, FileName, SyntaxName);
  }
  if (!result.Ok() && Memo != nullptr) Memo->ReleaseAll();
  return result;
}

// The common end of both ways to load. The definition is filled privately and reaches the editor's
// slots just when the read has succeeded; the loader's lists and the editor's flags, however, are
// changed along the way, even if the read then fails.
TSyntaxLoadResult TQXSyntax::ReadDefinition(TSyntaxEditorSlots* Memo, std::shared_ptr<TQXCustomMemoStyles> d,
                                            std::string_view bytes, const std::string& FileName,
                                            std::u16string_view SyntaxName) {
  TSyntaxLoadResult result;
  // Step 3: what every read starts from.
  FStandardFileExtensions.clear();
  Clear();
  d->NodeIdList.Clear();
  d->CharSymbol = d->StringSymbol = 0;
  d->Symbols.clear();
  d->NumericChars.clear();
  d->NumbersAsSymbols = d->StringLine = d->AutoCompleteTags = d->AddProjectClassesToCompletion = false;
  if (Memo != nullptr) {
    // A definition without an [Options] section does not reach the reset in Enter, so the flags of
    // the previous language would otherwise remain.
    Memo->CaseSensitive = Memo->TagsCaseSensitive = false;
    d->AllowCmdIN = d->AllowCmdLF = d->AllowCmdEF = false;
  }

  const std::vector<std::u16string> lines = DecodeSyntaxFileLines(bytes);
  try {
    // The warnings go straight into `result`, so those gathered before a format error are still
    // returned with it.
    TSyxReader reader(lines, *d, Memo, *this, FStandardFileExtensions, result.Warnings);
    reader.Run();
  } catch (const ESyntaxFormat& error) {
    // Just format errors are turned into a status here; other exceptions, such as running out of
    // memory, pass on to the caller.
    result.Status = TSyntaxLoadResult::TStatus::Malformed;
    result.Reason = utf16(FileName) + u": " + utf16(error.what());
    return result;
  }

  if (Memo != nullptr) {
    // True when the numeric characters occur in Symbols as one unbroken run: "0123456789" is found
    // in "+-0123456789" but not in "+-0". The test for empty is needed because an empty text is
    // found in any string.
    d->NumbersAsSymbols = !d->NumericChars.empty() && d->Symbols.find(d->NumericChars) != std::u16string::npos;
    buildCodeExplorerHintList(*d);
    // Has to stay ahead of the assignments to the slots below, since from then on other threads
    // may read the definition.
    prepareLookups(*d);
    d->FileName = FileName;
    d->SyntaxName = SyntaxName;
    Memo->SyntaxStyles = d;
    // Both slots share one object, not two copies, so an installed definition must not be changed
    // while the worker may be using it.
    Memo->SyntaxStylesThread = d;
    // During a composition several definitions can pass through HtmlStyle; the main file is read
    // last, so it is the one that remains.
    if (Memo->IsHtml) Memo->HtmlStyle = d;
  }
  return result;
}

// Loads up to eight embedded languages named in HtmlMulti.ini. Each goes through the editor's main
// slots, as in an ordinary load, and is then moved to its own slot. The first failure ends the
// loop and becomes the result.
TSyntaxLoadResult TQXSyntax::ComposeHtml(TSyntaxEditorSlots& Memo, const std::string& FileName,
                                         std::u16string_view sASP, int depth) {
  struct Slot {
    std::shared_ptr<TQXCustomMemoStyles> TSyntaxEditorSlots::* Member;
    TScriptType Type;
  };
  // The order is the numbering of the ini file: key "3" fills the third row, HtmlStyleJS. The loop
  // bound below must match the number of rows.
  static constexpr Slot kSlots[] = {
      {&TSyntaxEditorSlots::HtmlStyleASP, TScriptType::scASP},
      {&TSyntaxEditorSlots::HtmlStylePHP, TScriptType::scPHP},
      {&TSyntaxEditorSlots::HtmlStyleJS, TScriptType::scJS},
      {&TSyntaxEditorSlots::HtmlStyleVB, TScriptType::scVB},
      {&TSyntaxEditorSlots::HtmlStyleCSS, TScriptType::scCSS},
      {&TSyntaxEditorSlots::HtmlStyleCF, TScriptType::scCF},
      {&TSyntaxEditorSlots::HtmlStyleSVG, TScriptType::scSVG},
      {&TSyntaxEditorSlots::HtmlStyleHyperscript, TScriptType::scHyperscript},
  };
  TSyntaxLoadResult result;
  FHtmlMultiLoading = true;
  const fs::path dir = fs::path(FileName).parent_path();
  const fs::path user = dir / "User defined";
  const std::string iniFile = (dir / "HtmlMulti.ini").string();
  for (int i = 1; i <= 8 && result.Ok(); ++i) {
    // A language given by the caller takes the place of entry 1; the other entries come from the
    // ini file.
    const std::u16string name = i == 1 && !sASP.empty() ? std::u16string(sASP)
                                                          : readProfileString(iniFile, u"Highlighters",
                                                                              utf16(std::to_string(i)));
    // An unused number is no error; its slot keeps what it held, and the next number is tried.
    if (name.empty()) continue;
    if (!bareFileName(name)) {
      result.Status = TSyntaxLoadResult::TStatus::Malformed;
      result.Reason = utf16(iniFile) + u": \"" + name + u"\" is not a file name";
      break;
    }
    const std::string plain = (dir / utf8(name)).string();
    // The file in the main folder decides whether the entry counts at all. A copy under "User
    // defined" replaces it but does not stand in for one that is absent.
    if (!platform::fileExists(plain)) continue;
    const std::string userCopy = (user / utf8(name)).string();
    const std::string path = platform::fileExists(userCopy) ? userCopy : plain;
    TSyntaxLoadResult sub = LoadNested(&Memo, path, name, {}, depth + 1);
    result.Warnings.insert(result.Warnings.end(), sub.Warnings.begin(), sub.Warnings.end());
    if (!sub.Ok()) {
      // The collected warnings already include those of the failed part, so they are moved into it
      // before it replaces `result`; otherwise the warnings of earlier parts would be lost.
      sub.Warnings = std::move(result.Warnings);
      result = std::move(sub);
      break;
    }
    const Slot& slot = kSlots[i - 1];
    Memo.*(slot.Member) = Memo.SyntaxStyles;
    // The type is set after the load, since the same file format serves all languages and the slot
    // decides which role this one plays.
    if (Memo.SyntaxStyles) Memo.SyntaxStyles->ScriptType = slot.Type;
    if (i == 1) Memo.ASPLanguage = name;
    // The main slots are emptied again so that an embedded language is not left there as the
    // editor's own definition.
    Memo.SyntaxStyles.reset();
    Memo.SyntaxStylesThread.reset();
  }
  // Reached by the normal end and by each break. An exception skips it, which is why
  // LoadStyleFromFile lowers the flag as well.
  FHtmlMultiLoading = false;
  return result;
}

// Works like ComposeHtml but with named keys from ASPXMulti.ini, and one definition may serve two
// slots.
TSyntaxLoadResult TQXSyntax::ComposeAspx(TSyntaxEditorSlots& Memo, const std::string& FileName, int depth) {
  TSyntaxLoadResult result;
  FHtmlMultiLoading = true;
  const fs::path dir = fs::path(FileName).parent_path();
  const std::string iniFile = (dir / "ASPXMulti.ini").string();
  // Loads the file a key names into the slots given; false when the name is empty or missing.
  const auto load = [&](std::u16string_view key,
                        std::initializer_list<std::shared_ptr<TQXCustomMemoStyles> TSyntaxEditorSlots::*> slots) {
    const std::u16string name = readProfileString(iniFile, u"Highlighters", key);
    if (name.empty()) return false;
    if (!bareFileName(name)) {
      result.Status = TSyntaxLoadResult::TStatus::Malformed;
      result.Reason = utf16(iniFile) + u": \"" + name + u"\" is not a file name";
      return false;
    }
    const std::string path = (dir / utf8(name)).string();
    // An absent file gives false while `result` stays Ok, so the callers have to look at both to
    // tell "nothing loaded" from "failed".
    if (!platform::fileExists(path)) return false;
    TSyntaxLoadResult sub = LoadNested(&Memo, path, name, {}, depth + 1);
    result.Warnings.insert(result.Warnings.end(), sub.Warnings.begin(), sub.Warnings.end());
    if (!sub.Ok()) {
      // Status and reason are copied one by one because the warnings were already merged into
      // `result` above.
      result.Status = sub.Status;
      result.Reason = std::move(sub.Reason);
      return false;
    }
    // The slots receive the same shared object, so for CodeLang1 the ASP and JS slots point to one
    // definition.
    for (const auto slot : slots) Memo.*slot = Memo.SyntaxStyles;
    Memo.SyntaxStyles.reset();
    Memo.SyntaxStylesThread.reset();
    return true;
  };
  // Without a usable CodeLang1 the other two are not tried, yet the result is still Ok and the
  // main file loads on its own. CodeLang2 is optional: its return value is ignored and just a real
  // failure keeps "1" from loading.
  if (load(u"CodeLang1", {&TSyntaxEditorSlots::HtmlStyleASP, &TSyntaxEditorSlots::HtmlStyleJS}) && result.Ok()) {
    load(u"CodeLang2", {&TSyntaxEditorSlots::HtmlStyleVB});
    if (result.Ok()) load(u"1", {&TSyntaxEditorSlots::HtmlStyleCSS});
  }
  FHtmlMultiLoading = false;
  return result;
}

TSyntaxLoadResult TQXSyntax::LoadStyleFromFile(TSyntaxEditorSlots& Memo, const std::string& FileName,
                                               std::u16string_view SyntaxName, TElWideStrings& SampleList,
                                               TElWideStrings& InfoList) {
  // Checked before anything is touched: a missing file leaves the editor's current definition and
  // both lists as they were, whereas the ordinary load would release them.
  if (!platform::fileExists(FileName)) {
    TSyntaxLoadResult missing;
    missing.Status = TSyntaxLoadResult::TStatus::Missing;
    missing.Reason = utf16(FileName) + u": no such file";
    return missing;
  }
  const bool wasComposing = FHtmlMultiLoading;
  // Pretends that a composition is already running, so html.syx or aspx.syx is loaded alone,
  // without its embedded languages. The earlier value is put back after the load.
  FHtmlMultiLoading = true;
  TSyntaxLoadResult result = LoadStyleFromFile(&Memo, FileName, SyntaxName);
  FHtmlMultiLoading = wasComposing;
  // From here on the lists belong to the new file. They end up empty when the load fails or the
  // definition has no ini store.
  SampleList.Clear();
  InfoList.Clear();
  if (!result.Ok() || !Memo.SyntaxStyles) return result;
  TIniFileW* store = Memo.SyntaxStyles->SynIni();
  if (store == nullptr) return result;
  for (const auto& [section, list] : {std::pair<std::u16string_view, TElWideStrings*>{u"Comment", &InfoList},
                                      std::pair<std::u16string_view, TElWideStrings*>{u"Sample", &SampleList}}) {
    // Keys are numbered from 1 and the first gap ends the list: with 1, 2 and 4 present, two lines
    // are added. A key with an empty value is not a gap and adds an empty line.
    for (int n = 1;; ++n) {
      const std::u16string key = utf16(std::to_string(n));
      // A missing key reads as the default; a marker default that no file text holds tells it.
      static constexpr std::u16string_view kAbsent = u"\x01\x02absent\x02\x01";
      const std::u16string value = store->ReadString(section, key, kAbsent);
      if (value == kAbsent) break;
      list->Add(value);
    }
  }
  return result;
}

}  // namespace wexo
