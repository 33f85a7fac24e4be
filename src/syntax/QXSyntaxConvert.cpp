/** @file QXSyntaxConvert.cpp
 *  TQXSyntax::ConvertToNew: a syntax file of the older "[Section] ... [End]" format into the
 *  entries of a ".syx" definition and of its support file. */
#include <algorithm>
#include <string>

#include "platform/Codec.h"
#include "platform/File.h"
#include "syntax/QXSyntax.h"
#include "text/ini/QXIniFiles.h"

namespace wexo {

namespace {

// Converts a syntax file made of bracketed sections into ini entries, line by line: definition
// data goes to one ini file, and hints, completion lists, menus, samples and comments go to
// another. ConvertToNew loads the bytes and has them decoded into lines, and TConverter::Run
// passes the lines to Line, a state machine on FState. A header opens a section, the lines below
// go to the handler of that section, and [End] writes what is still buffered and closes it. Lines
// must come in file order, because group names, numbered keys and block or fold fields depend on
// the lines before them.
std::u16string numberText(int n) { return platform::decodeBytes(platform::kCodePageUtf8, std::to_string(n)); }

// Cuts everything up to and including the space character, so tabs and other control characters go
// too. The result is a view into the caller's text and must not outlive it.
std::u16string_view trimmedText(std::u16string_view text) noexcept {
  while (!text.empty() && text.front() <= u' ') text.remove_prefix(1);
  while (!text.empty() && text.back() <= u' ') text.remove_suffix(1);
  return text;
}

// Folds ASCII letters only; other characters keep their case. That is enough here, as the headers,
// option keys and yes values it is compared with are all ASCII.
std::u16string lowered(std::u16string_view text) {
  std::u16string result(text);
  for (char16_t& c : result)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return result;
}

/** The line without its comment (from a ";" or "//" outside the first and last double quote),
 *  trimmed. */
std::u16string stripComment(std::u16string_view line) {
  const std::size_t first = line.find(u'"');
  const std::size_t last = line.rfind(u'"');
  // The protected span runs from the first quote to the last one, so a semicolon between two
  // quoted strings is kept as well. A single quote protects nothing. A value such as "//"
  // therefore has to be quoted in the file, or it is cut as a comment.
  const bool quoted = first != std::u16string_view::npos && last != first;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (quoted && i > first && i < last) continue;
    if (line[i] == u';' || (line[i] == u'/' && i + 1 < line.size() && line[i + 1] == u'/'))
      return std::u16string(trimmedText(line.substr(0, i)));
  }
  return std::u16string(trimmedText(line));
}

/** Without its first and its last double quote (one quote alone goes too). */
std::u16string unquoted(std::u16string_view text) {
  // Inner quotes survive: three quotes in a row become one, which is how a quote character itself
  // can be given as a value.
  std::u16string result(text);
  const std::size_t first = result.find(u'"');
  if (first == std::u16string::npos) return result;
  result.erase(first, 1);
  const std::size_t last = result.rfind(u'"');
  if (last != std::u16string::npos && last >= first) result.erase(last, 1);
  return result;
}

/** Every backslash removed, stopping when a single character is left. */
std::u16string withoutBackslashes(std::u16string text) {
  // After an erase the next character moves to the same index, so the search resumes at that index
  // and catches runs of backslashes. The size test keeps a lone backslash, so a text of two
  // backslashes ends as one.
  for (std::size_t at = text.find(u'\\'); at != std::u16string::npos && text.size() > 1; at = text.find(u'\\', at))
    text.erase(at, 1);
  return text;
}

/** The first backslash removed when more than one character remains. */
std::u16string withoutFirstBackslash(std::u16string text) {
  // A text that is just one backslash stays as it is, while two backslashes become one; both
  // spellings yield a literal backslash.
  const std::size_t at = text.find(u'\\');
  if (at != std::u16string::npos && text.size() > 1) text.erase(at, 1);
  return text;
}

/** The text from after the first double quote up to the last one (the whole text without quotes). */
std::u16string betweenQuotes(std::u16string_view text) {
  const std::size_t first = text.find(u'"');
  const std::size_t last = text.rfind(u'"');
  if (first == std::u16string_view::npos) return std::u16string(text);
  if (last == first) return std::u16string(text.substr(first + 1));
  return std::u16string(text.substr(first + 1, last - first - 1));
}

// Accepts yes or y in any case, with blanks around it. Everything else, including empty text,
// counts as no.
bool yes(std::u16string_view value) {
  const std::u16string lower = lowered(trimmedText(value));
  return lower == u"yes" || lower == u"y";
}

// One parsed list line. After listEntry, Insert is empty only if Display is empty too, and Glyph
// holds exactly one character.
struct TListEntry {
  std::u16string Display, Insert, Glyph;
};

/** A "->" line: display text, insert text and glyph. */
TListEntry listEntry(std::u16string_view line) {
  TListEntry entry;
  std::u16string_view rest = trimmedText(line);
  if (rest.starts_with(u"->")) rest.remove_prefix(2);
  // The glyph's plus is searched from the last quote on, so a plus inside the quoted insert text
  // is not taken for the separator.
  const std::size_t lastQuote = rest.rfind(u'"');
  const std::size_t glyphPlus = rest.find(u'+', lastQuote == std::u16string_view::npos ? 0 : lastQuote);
  // A missing separator gives npos, the largest value, so std::min picks the one that is present,
  // and with neither the head is the whole text.
  std::u16string_view head = rest.substr(0, std::min(rest.find(u'|'), rest.find(u'+')));
  entry.Display = withoutBackslashes(std::u16string(trimmedText(betweenQuotes(head))));
  const std::size_t bar = rest.find(u'|');
  if (bar != std::u16string_view::npos) {
    std::u16string_view insert = rest.substr(bar + 1);
    // Turns an index in rest into an index in insert. With "a" | "b+c" + f after one leading
    // blank, bar is 5 and glyphPlus is 13, so insert is cut at 7 and keeps the quoted b+c.
    const std::size_t plus = glyphPlus != std::u16string_view::npos && glyphPlus > bar ? glyphPlus - bar - 1
                                                                                       : insert.find(u'+');
    insert = insert.substr(0, plus);
    std::u16string text(trimmedText(unquoted(insert)));
    // The three characters #12 become a two-character line break, and the search goes on 2
    // further, just behind the inserted pair.
    for (std::size_t at = text.find(u"#12"); at != std::u16string::npos; at = text.find(u"#12", at + 2))
      text.replace(at, 3, u"\r\n");
    entry.Insert = withoutBackslashes(std::move(text));
  }
  // A line without insert text inserts what it displays.
  if (entry.Insert.empty()) entry.Insert = entry.Display;
  const std::u16string_view glyph =
      glyphPlus == std::u16string_view::npos ? std::u16string_view() : trimmedText(rest.substr(glyphPlus + 1));
  // Anything but a single character after the plus, including nothing at all, falls back to the
  // glyph p.
  entry.Glyph = glyph.size() == 1 ? std::u16string(glyph) : std::u16string(u"p");
  return entry;
}

// The section a line belongs to. None means that no section is open, and lines read in that state
// after the first header are ignored.
enum class TOldSection { None, Options, Tags, Keywords, AutoHint, AutoComplete, UserMenu, TagComplete, Sample };

// Expects text that is already stripped and lowercased, as the table is compared exactly. None is
// the answer for any other line, [end] and [endsample] included.
TOldSection headerOf(std::u16string_view lower) {
  static constexpr std::pair<std::u16string_view, TOldSection> kHeaders[] = {
      {u"[options]", TOldSection::Options},         {u"[tags]", TOldSection::Tags},
      {u"[keywords]", TOldSection::Keywords},       {u"[autohint]", TOldSection::AutoHint},
      {u"[autocomplete]", TOldSection::AutoComplete}, {u"[usermenu]", TOldSection::UserMenu},
      {u"[tagcomplete]", TOldSection::TagComplete}, {u"[beginsample]", TOldSection::Sample},
  };
  for (const auto& [header, section] : kHeaders)
    if (lower == header) return section;
  return TOldSection::None;
}

bool isHeaderOrEnd(std::u16string_view lower) {
  return headerOf(lower) != TOldSection::None || lower == u"[end]" || lower == u"[endsample]";
}

/** Whether the section whose header is at `header` holds an entry before the next header. */
bool sectionHasEntries(const std::vector<std::u16string>& lines, std::size_t header) {
  bool inBrace = false;
  for (std::size_t i = header + 1; i < lines.size(); ++i) {
    const std::u16string_view line = trimmedText(lines[i]);
    // This test comes before the brace handling, so a header or end line stops the scan even
    // inside an unclosed brace comment.
    if (isHeaderOrEnd(lowered(stripComment(line)))) return false;
    if (inBrace) {
      if (line.find(u'}') != std::u16string_view::npos) inBrace = false;
      continue;
    }
    if (line.starts_with(u'{')) {
      // A brace comment closed on its own line needs no state; otherwise the lines up to the one
      // with the closing brace are skipped.
      inBrace = line.find(u'}') == std::u16string_view::npos;
      continue;
    }
    // A bare > names nothing and is no entry, but > followed by a name counts as one.
    if (line.empty() || line == u">" || line.starts_with(u';') || line.starts_with(u"//")) continue;
    return true;
  }
  return false;
}

// Holds the state of one conversion. The counters and the section state are not reset by Run, so
// each conversion takes a new object. Both ini files are held by reference and must outlive it.
class TConverter {
public:
  TConverter(TQXMemIniFile& syx, TQXMemIniFile& ini) : FSyx(syx), FIni(ini) {}

  void Run(const std::vector<std::u16string>& lines) {
    std::size_t start = 0;
    if (!lines.empty()) {
      const std::u16string_view first = trimmedText(lines[0]);
      const std::size_t semicolon = first.find(u';');
      // An opening line such as {$Html;web.ini} gives Syntax the 4 characters from index 2, Html,
      // and File the 7 characters between semicolon and brace, web.ini. Without a closing brace
      // just Syntax is written, but the line is still consumed.
      if (first.size() > 2 && first.starts_with(u"{$") && semicolon != std::u16string_view::npos) {
        FIni.WriteString(u"MultiHighlight", u"Syntax", first.substr(2, semicolon - 2));
        const std::size_t close = first.find(u'}', semicolon);
        if (close != std::u16string_view::npos)
          FIni.WriteString(u"MultiHighlight", u"File", first.substr(semicolon + 1, close - semicolon - 1));
        start = 1;
      }
    }
    for (std::size_t i = start; i < lines.size(); ++i) Line(lines, i);
  }

private:
  void Line(const std::vector<std::u16string>& lines, std::size_t i) {
    // Checked before anything else, because sample lines may look like headers, comments or [End].
    // They are stored unstripped, and FSamples goes on counting if a later sample section follows.
    if (FState == TOldSection::Sample) {
      if (lowered(stripComment(lines[i])) == u"[endsample]") {
        FState = TOldSection::None;
        return;
      }
      FIni.WriteString(u"Sample", numberText(++FSamples), lines[i]);
      return;
    }
    const std::u16string text = stripComment(lines[i]);
    const std::u16string lower = lowered(text);
    const TOldSection header = headerOf(lower);
    if (header != TOldSection::None) {
      FSeenHeader = true;
      // Counted before the look-ahead, so an empty section uses up a number too: an unnamed group
      // in the third [Tags] section is called 3 even if the second one was empty.
      if (header == TOldSection::Tags) ++FTagSections;
      if (header == TOldSection::Keywords) ++FKeywordSections;
      // Options and samples open without a look-ahead. For the other headers, a section without
      // entries leaves FState and the buffers as they were.
      if (header == TOldSection::Options || header == TOldSection::Sample || sectionHasEntries(lines, i)) {
        FState = header;
        FGroupName.clear();
        FGroupList.clear();
        FGroupStarted = false;
        FGroupKey.clear();
        FGroupEntries.clear();
        FCounter = 0;
      }
      return;
    }
    if (lower == u"[end]") {
      End();
      return;
    }
    // Text above the first header is kept only when it starts with a brace; each such line becomes
    // a numbered comment without its braces.
    if (!FSeenHeader) {
      if (text.size() > 1 && text.front() == u'{') {
        std::u16string comment = text.substr(1);
        if (!comment.empty() && comment.back() == u'}') comment.pop_back();
        FIni.WriteString(u"Comment", numberText(++FComments), comment);
      }
      return;
    }
    switch (FState) {
      case TOldSection::Options: Option(text); break;
      case TOldSection::Tags:
      case TOldSection::Keywords: GroupLine(text); break;
      case TOldSection::AutoHint: {
        // The blanks inside the quotes are trimmed as well, since trimming follows the removal of
        // the quotes. An empty hint uses no number.
        const std::u16string hint = withoutFirstBackslash(std::u16string(trimmedText(unquoted(text))));
        if (!hint.empty()) FIni.WriteString(u"Hints", numberText(++FCounter), hint);
        break;
      }
      case TOldSection::AutoComplete:
      case TOldSection::TagComplete: CompleteLine(text); break;
      case TOldSection::UserMenu:
        if (text.starts_with(u"->")) {
          const TListEntry entry = listEntry(text);
          if (!entry.Display.empty())
            FIni.WriteString(u"UserMenu", numberText(++FCounter),
                             entry.Display + u"|" + entry.Insert + u"+" + entry.Glyph);
        }
        break;
      default: break;
    }
  }

  // Tag and keyword groups reach FSyx only here, and a group without a name is not written. FState
  // must be cleared last, because it selects the section name here and in WriteGroup.
  void End() {
    if ((FState == TOldSection::Tags || FState == TOldSection::Keywords) && !FGroupName.empty())
      FSyx.WriteString(FState == TOldSection::Tags ? u"Tags" : u"Keywords", FGroupName, FGroupList);
    if (FState == TOldSection::AutoComplete || FState == TOldSection::TagComplete) WriteGroup();
    FState = TOldSection::None;
  }

  // Collects a tag or keyword section into one string with a bar after each word. The first
  // non-empty line settles the name: >Name gives it directly, while any other line makes the
  // section number the name and is then added as the first word. Later lines starting with > are
  // skipped.
  void GroupLine(const std::u16string& text) {
    if (text.empty()) return;
    const bool tags = FState == TOldSection::Tags;
    if (!FGroupStarted) {
      FGroupStarted = true;
      if (text.starts_with(u'>')) {
        FGroupName = std::u16string(trimmedText(std::u16string_view(text).substr(1)));
        return;
      }
      FGroupName = numberText(tags ? FTagSections : FKeywordSections);
    }
    if (text.starts_with(u'>')) return;
    if (tags) {
      // Tags lose their quotes and all leading backslashes but a final lone one, so "\b" is stored
      // as b. Keyword lines are added as they stand.
      std::u16string word = unquoted(text);
      while (word.starts_with(u'\\') && word.size() > 1) word.erase(0, 1);
      FGroupList += trimmedText(word);
    } else {
      FGroupList += text;
    }
    FGroupList += u'|';
  }

  // Stores the completion list gathered so far, provided it has both a key and entries. Both
  // buffers are emptied either way, so entries read before any key line are dropped when the first
  // key arrives.
  void WriteGroup() {
    if (!FGroupKey.empty() && !FGroupEntries.empty())
      FIni.WriteString(FState == TOldSection::TagComplete ? u"TagComplete" : u"AutoComplete", FGroupKey,
                       FGroupEntries);
    FGroupKey.clear();
    FGroupEntries.clear();
  }

  // Entry lines are appended as display|insert+glyph##. A longer line of another kind is the key
  // of a new list, so the previous list is written first; lines of one or two characters are
  // ignored.
  void CompleteLine(const std::u16string& text) {
    if (text.starts_with(u"->")) {
      if (text.size() < 3) return;
      const TListEntry entry = listEntry(text);
      if (!entry.Display.empty()) FGroupEntries += entry.Display + u"|" + entry.Insert + u"+" + entry.Glyph + u"##";
      return;
    }
    if (text.size() <= 2) return;
    WriteGroup();
    FGroupKey = withoutBackslashes(betweenQuotes(text));
  }

  // Splits at the first equals sign, so the value may hold more of them, and maps the old key to
  // its new section and name. Lines without an equals sign and unknown keys are ignored.
  void Option(const std::u16string& text) {
    const std::size_t eq = text.find(u'=');
    if (eq == std::u16string::npos) return;
    const std::u16string key = lowered(trimmedText(std::u16string_view(text).substr(0, eq)));
    const std::u16string value =
        withoutFirstBackslash(std::u16string(trimmedText(unquoted(std::u16string_view(text).substr(eq + 1)))));
    static constexpr std::pair<std::u16string_view, std::u16string_view> kPlain[] = {
        {u"linecommenta", u"LineCommentA"}, {u"linecommentb", u"LineCommentB"}, {u"commentstarta", u"CommentStartA"},
        {u"commentenda", u"CommentEndA"},   {u"commentstartb", u"CommentStartB"}, {u"commentendb", u"CommentEndB"},
        {u"char", u"Char"},                 {u"string", u"String"},             {u"hexidentifier", u"HexIdentifier"},
        {u"escape", u"Escape"},             {u"symbols", u"Symbols"},           {u"numbers", u"Numbers"},
        {u"blockesc", u"BlockEsc"},         {u"commentesc", u"CommentEsc"},
    };
    static constexpr std::pair<std::u16string_view, std::u16string_view> kFlags[] = {
        {u"stringonline", u"StringOnLine"}, {u"casesensitive", u"Case"},         {u"tagscasesensitive", u"CaseTags"},
        {u"highlighturl", u"HighlightUrl"}, {u"autocompletetags", u"AutoCompleteTags"},
        {u"addprojectclassestocompletion", u"AddProjectClassesToCompletion"},
    };
    static constexpr std::pair<std::u16string_view, std::u16string_view> kFoldOptions[] = {
        {u"fold_list_asstruct", u"List_AsStruct"},   {u"fold_list_asenum", u"List_AsEnum"},
        {u"fold_list_asclass", u"List_AsClass"},     {u"fold_list_asns", u"List_AsNS"},
        {u"fold_list_asproperty", u"List_AsProperty"}, {u"fold_list_asmethod", u"List_AsMethod"},
        {u"fold_list_exclude", u"List_Exclude"},     {u"fold_list_classseparator", u"List_ClassSeparator"},
        {u"fold_opt_asbegin", u"AsBegin"},           {u"fold_opt_separators", u"Separators"},
        {u"fold_opt_sections", u"Sections"},         {u"fold_opt_autoidexcludes", u"AutoIdExcludes"},
    };
    static constexpr std::pair<std::u16string_view, std::u16string_view> kRegion[] = {
        {u"rgn_start", u"Start"}, {u"rgn_end", u"End"}, {u"rgn_commentstart", u"CommentStart"}};
    for (const auto& [old, name] : kPlain)
      if (key == old) return static_cast<void>(FSyx.WriteString(u"Options", name, value));
    for (const auto& [old, name] : kFlags)
      if (key == old) {
        // Only a yes is stored; a no leaves the entry absent instead of writing 0.
        if (yes(value)) FSyx.WriteString(u"Options", name, u"1");
        return;
      }
    for (const auto& [old, name] : kFoldOptions)
      if (key == old) return static_cast<void>(FSyx.WriteString(u"FoldOptions", name, value));
    for (const auto& [old, name] : kRegion)
      if (key == old) return static_cast<void>(FSyx.WriteString(u"Region", name, value));
    // Both lambdas capture by reference and read the counter when called, so it has to be raised
    // before the first key is built. The first blockname gives keys such as 1_Name and 1_OnLine.
    const auto block = [&](std::u16string_view field) { return numberText(FBlocks) + u"_" + std::u16string(field); };
    const auto fold = [&](std::u16string_view field) { return numberText(FFolds) + u"_" + std::u16string(field); };
    if (key == u"blockname") {
      ++FBlocks;
      FSyx.WriteString(u"Block", block(u"Name"), value);
      FSyx.WriteString(u"Block", block(u"OnLine"), u"0");
      FSyx.WriteString(u"Block", block(u"AsString"), u"0");
      FSyx.WriteString(u"Block", block(u"Start"), u"");
      FSyx.WriteString(u"Block", block(u"End"), u"");
    } else if ((key == u"blockonline" || key == u"blockasstring") && FBlocks >= 1) {
      if (yes(value)) FSyx.WriteString(u"Block", block(key == u"blockonline" ? u"OnLine" : u"AsString"), u"1");
    } else if ((key == u"blockstart" || key == u"blockend") && FBlocks >= 1) {
      FSyx.WriteString(u"Block", block(key == u"blockstart" ? u"Start" : u"End"), value);
    } else if (key == u"fold_id") {
      ++FFolds;
      FSyx.WriteString(u"Fold", fold(u"Id"), value);
      // Every field of the new fold gets a default at once, so all keys exist even if the file
      // sets just some of them; later lines write to the same keys.
      for (const std::u16string_view field : {u"Begin", u"End", u"Section"}) FSyx.WriteString(u"Fold", fold(field), u"");
      FSyx.WriteString(u"Fold", fold(u"NoParentOfId"), u"0");
      FSyx.WriteString(u"Fold", fold(u"ListItem"), u"");
    } else if (FFolds >= 1 && (key == u"fold_begin" || key == u"fold_end" || key == u"fold_section" ||
                               key == u"fold_list_item")) {
      const std::u16string_view field = key == u"fold_begin"     ? u"Begin"
                                        : key == u"fold_end"     ? u"End"
                                        : key == u"fold_section" ? u"Section"
                                                                 : u"ListItem";
      FSyx.WriteString(u"Fold", fold(field), value);
    } else if (key == u"fold_noparentofid" && FFolds >= 1) {
      if (yes(value)) FSyx.WriteString(u"Fold", fold(u"NoParentOfId"), u"1");
    } else if (key == u"fold_opt_case" || key == u"fold_opt_foldalltags") {
      if (yes(value)) FSyx.WriteString(u"FoldOptions", key == u"fold_opt_case" ? u"Case" : u"FoldAllTags", u"1");
    }
  }

  TQXMemIniFile& FSyx;
  TQXMemIniFile& FIni;
  TOldSection FState = TOldSection::None;
  bool FSeenHeader = false;
  // FCounter numbers hints and menu entries and restarts whenever a section opens. The others run
  // through the whole file.
  int FComments = 0, FSamples = 0, FCounter = 0, FBlocks = 0, FFolds = 0;
  int FTagSections = 0, FKeywordSections = 0;
  bool FGroupStarted = false;
  std::u16string FGroupName, FGroupList;
  std::u16string FGroupKey, FGroupEntries;
};

}  // namespace

// Returns false, with both ini files untouched, when the file can't be opened or read or is larger
// than kMaxFileSize. Entries are added to what the ini files already hold.
bool TQXSyntax::ConvertToNew(const std::string& FileName, TQXMemIniFile& syx, TQXMemIniFile& Ini) {
  std::string bytes;
  try {
    platform::File file(FileName, platform::File::Mode::Read);
    const std::int64_t size = file.size();
    if (size < 0 || static_cast<std::uint64_t>(size) > kMaxFileSize) return false;
    bytes.resize(static_cast<std::size_t>(size));
    std::size_t got = 0;
    // A read may deliver less than asked for, so it repeats until the buffer is full. If the data
    // ends early, the buffer is cut to what arrived, so no zero bytes are decoded as text.
    while (got < bytes.size()) {
      const std::size_t n = file.read(bytes.data() + got, bytes.size() - got);
      if (n == 0) break;
      got += n;
    }
    bytes.resize(got);
  } catch (const std::exception&) {
    return false;
  }
  TConverter(syx, Ini).Run(DecodeSyntaxFileLines(bytes));
  return true;
}

}  // namespace wexo
