/** @file Emmet.cpp
 *  The engine object: its tables, the top-level expansion and the bounds every expansion keeps. */
#include "app/tools/emmet/Emmet.h"

#include <algorithm>
#include <exception>
#include <new>

#include "app/tools/emmet/EmmetStrings.h"
#include "text/ini/MemIni.h"
#include "text/strings/QXUnicodeStrings.h"

namespace wexo::emmet {

using namespace detail;

namespace {

// The work an expansion may do (characters scanned, copied and generated), as a multiple of the
// characters it may produce: enough for any result under the cap, and a bound on abbreviations
// that produce little but loop much (invalid names multiplied, comments over long results).
constexpr std::size_t kWorkPerCharacter = 16;

}  // namespace

TExpandOptions TExpandOptions::Defaults(std::u16string_view syntax) {
  TExpandOptions options;
  // The comparison is exact: "XML" in capitals leaves the option off.
  options.AlwaysAddNewLine = syntax == u"xml";
  return options;
}

TEmmet::TEmmet(std::string ASnippetsFile, std::string ALoremFile)
    : FFilenameLorem(std::move(ALoremFile)), FFilenameSnippets(std::move(ASnippetsFile)), FRandom(std::random_device{}()) {
  try {
    FAbbreviations = std::make_unique<TMemIniFileW>(FFilenameSnippets);
  } catch (const std::exception&) {
    // An unreadable snippets file leaves every table empty, as a missing one does.
    FAbbreviations.reset();
  }
}

// Defined here and not in the header, because the unique_ptr needs the complete TMemIniFileW to
// delete it, and the header only declares that class.
TEmmet::~TEmmet() = default;

void TEmmet::AddHTMLTagListForValidation(const std::vector<std::u16string>& AList) {
  if (AList.empty() || !FHTMLTagList.empty()) return;
  FHTMLTagList.reserve(AList.size());
  // Lower case and sorted order are what the binary search in IsTagValid depends on.
  for (const std::u16string& name : AList) FHTMLTagList.push_back(AsciiLowered(name));
  std::sort(FHTMLTagList.begin(), FHTMLTagList.end());
}

bool TEmmet::IsTagValid(std::u16string_view s) const {
  // The list holds the tags of HTML: other syntaxes have names of their own. A name with "$"
  // is numbered later and cannot be judged yet.
  if (FHTMLTagList.empty() || !SameAscii(FSyntax, u"html") || s.find(u'$') != std::u16string_view::npos) return true;
  // The name is folded the same way as the list, so "DIV" finds "div".
  return std::binary_search(FHTMLTagList.begin(), FHTMLTagList.end(), AsciiLowered(s));
}

std::u16string TEmmet::ReadKey(std::u16string_view section, std::u16string_view key) const {
  // After a failed load there is no table object, so every reader of the tables checks for it
  // first. A missing key and an empty value look alike to the caller.
  if (!FAbbreviations || section.empty() || key.empty()) return {};
  return FAbbreviations->ReadString(section, key, u"");
}

bool TEmmet::LookupSnippet(std::u16string_view name, std::u16string& value) {
  if (!FAbbreviations || name.empty()) return false;
  // The syntax's own table wins over the one it extends, even with an empty value. FExtendedSyntax
  // records which table answered last, and ExpandAbbreviation derives ASection from it. A miss
  // leaves both the value and the flag unchanged.
  if (FAbbreviations->ValueExists(FSyntaxSnippetKey, name)) {
    value = FAbbreviations->ReadString(FSyntaxSnippetKey, name, u"");
    FExtendedSyntax = false;
    return true;
  }
  if (!FExtends.empty() && FAbbreviations->ValueExists(FExtendsSnippetKey, name)) {
    value = FAbbreviations->ReadString(FExtendsSnippetKey, name, u"");
    FExtendedSyntax = true;
    return true;
  }
  return false;
}

bool TEmmet::LookupAbbreviation(std::u16string_view name, std::u16string& value) {
  if (!FAbbreviations || name.empty()) return false;
  const bool own = FAbbreviations->ValueExists(FSyntaxKey, name);
  if (own) {
    value = FAbbreviations->ReadString(FSyntaxKey, name, u"");
    FExtendedSyntax = false;
    // Unlike a snippet, an abbreviation with an empty value does not end the search: the extended
    // syntax may supply the text.
    if (!value.empty()) return true;
  }
  if (!FExtends.empty() && FAbbreviations->ValueExists(FExtendsKey, name)) {
    value = FAbbreviations->ReadString(FExtendsKey, name, u"");
    FExtendedSyntax = true;
    return true;
  }
  // True here means that the name exists but has no text anywhere, which the caller can tell from
  // an unknown name by the empty value.
  return own;
}

void TEmmet::AppendKeyNames(std::u16string_view prefix, std::u16string_view syntax,
                            std::vector<std::u16string>& list) const {
  if (!FAbbreviations) return;
  std::u16string name(syntax);
  if (name == u"xslt") name = u"xsl";
  TElWideStringList keys;
  FAbbreviations->ReadSection(std::u16string(prefix) + name, keys);
  for (int i = 0; i < keys.Count(); ++i) list.push_back(keys.Get(i));
  // The "extends" key sits in the section named after the syntax alone, while the names come from
  // prefixed ones such as "abbreviations-xsl". Only one level is followed, and a name present in
  // both sections is listed twice.
  const std::u16string extends = ReadKey(name, u"extends");
  if (extends.empty()) return;
  FAbbreviations->ReadSection(std::u16string(prefix) + extends, keys);
  for (int i = 0; i < keys.Count(); ++i) list.push_back(keys.Get(i));
}

bool TEmmet::GetAbbreviationNames(std::u16string_view ASyntax, std::vector<std::u16string>& AList) const {
  AppendKeyNames(u"abbreviations-", ASyntax, AList);
  return !AList.empty();
}

bool TEmmet::GetSnippetNames(std::u16string_view ASyntax, std::vector<std::u16string>& AList) const {
  AppendKeyNames(u"snippets-", ASyntax, AList);
  return !AList.empty();
}

std::u16string TEmmet::ExpandAbbreviation(std::u16string_view AString, std::u16string_view ASyntax,
                                          std::u16string_view ASelText, std::u16string& ASection,
                                          bool& bMultiCursorTabs) {
  return ExpandAbbreviation(AString, ASyntax, ASelText, ASection, bMultiCursorTabs, TExpandOptions::Defaults(ASyntax));
}

std::u16string TEmmet::ExpandAbbreviation(std::u16string_view AString, std::u16string_view ASyntax,
                                          std::u16string_view ASelText, std::u16string& ASection,
                                          bool& bMultiCursorTabs, const TExpandOptions& opt) {
  std::u16string result;
  // Outputs and per-call state are reset before anything can throw, so an abandoned expansion
  // returns an empty section and nothing leaks in from the previous call.
  ASection.clear();
  bMultiCursorTabs = false;
  FLoremStart = true;
  FLoremText.clear();
  FLoremNr = 0;
  FLoremFound = false;
  FExpandOptions = opt;
  FTagList.clear();
  FRecursiveIndex = 0;
  FSelection.clear();
  FSelectionTaken = 0;
  FTabStopIndex = 0;
  FMultiCursorTabs = false;
  FFilters.clear();
  FLimit = TEmmetLimit::None;
  FElements = 0;
  FWork = 0;
  try {
    // Oversized input is turned away before it is copied or scanned. The throw lands in the
    // handler below, like that of every other bound.
    if (AString.size() > FBounds.Characters || ASelText.size() > FBounds.Characters) throw TAbandon{TEmmetLimit::Characters};
    FSelection = ASelText;
    FSelectionEndsWithBreak = EndsWithLineFeed(ASelText);
    FSyntax = SameAscii(ASyntax, u"xslt") ? std::u16string(u"xsl") : std::u16string(ASyntax);
    // The filters are those of the section the other keys come from ("xslt" reads "xsl").
    const std::u16string abbreviation = ParseFilters(AString);
    // Has to be read before the four section names are built, two of which contain it. When it is
    // empty they end in a bare hyphen, but the lookups test FExtends first and never use them.
    FExtends = ReadKey(FSyntax, u"extends");
    const std::u16string type = ReadKey(FSyntax, u"type");
    // In an xml-type syntax a literal tag is no abbreviation: nothing happens.
    if (!(SameAscii(type, u"xml") && !abbreviation.empty() && abbreviation[0] == u'<')) {
      FSyntaxKey = u"abbreviations-" + FSyntax;
      FExtendsKey = u"abbreviations-" + FExtends;
      FSyntaxSnippetKey = u"snippets-" + FSyntax;
      FExtendsSnippetKey = u"snippets-" + FExtends;
      if (SameAscii(type, u"xml")) {
        // Only xml-type results go through the filters, although the filter suffix is parsed off
        // for every type.
        result = ApplyFilters(ExpandXmlAbbreviation(abbreviation, 0, true));
      } else if (SameAscii(type, u"css")) {
        result = ExpandCssAbbreviation(abbreviation);
      } else if (SameAscii(type, u"md")) {
        result = ExpandMarkdownAbbreviation(abbreviation);
      } else {
        // Without a known type, for example when no snippets file could be loaded, the
        // abbreviation comes back unexpanded.
        result = abbreviation;
      }
      // Once the result has a numbered tab stop, any remaining "|" marks are converted too, so
      // that the two kinds are not mixed. The option forces this even without numbered stops.
      if (FExpandOptions.AlwaysReturnIndexedTabStops ||
          (FTabStopIndex >= 1 && result.find(u'|') != std::u16string::npos)) {
        MarkersToTabStops(result);
      }
      // Checked after the conversion because that lengthens the text: one "|" becomes four
      // characters in "${1}".
      CheckSize(result);
      bMultiCursorTabs = FMultiCursorTabs;
      ASection = FExtendedSyntax ? FExtends : FSyntax;
    }
  } catch (const TAbandon& abandon) {
    result.clear();
    // Replaces a cap noted earlier by Capped: the reason for the empty result matters more than a
    // count that was cut.
    FLimit = abandon.Limit;
  } catch (const std::bad_alloc&) {
    result.clear();
    FLimit = TEmmetLimit::Characters;
  }
  // An abandoned expansion can leave closing tags pending, and the selection may be large. FLimit
  // is kept, since LimitReached reads it after the return.
  FTagList.clear();
  FSelection.clear();
  FLoremText.clear();
  FRecursiveIndex = 0;
  return result;
}

void TEmmet::Charge(std::size_t units) {
  FWork += units;
  // With the default bounds the budget is 16 times 2,000,000, so 32,000,000 units pass and the
  // next one abandons the expansion.
  if (FWork > kWorkPerCharacter * FBounds.Characters) throw TAbandon{TEmmetLimit::Characters};
}

void TEmmet::CheckSize(const std::u16string& text) {
  if (text.size() > FBounds.Characters) throw TAbandon{TEmmetLimit::Characters};
}

void TEmmet::CountElement() {
  // Counts before comparing: with the default bound the 50,000th element is still made and the
  // 50,001st throws.
  if (++FElements > FBounds.Elements) throw TAbandon{TEmmetLimit::Elements};
}

void TEmmet::Capped(TEmmetLimit limit) noexcept {
  // Keeps the first cap only and does not throw, so the expansion goes on with the reduced count.
  if (FLimit == TEmmetLimit::None) FLimit = limit;
}

}  // namespace wexo::emmet
