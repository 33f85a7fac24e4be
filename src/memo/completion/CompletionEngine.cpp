/** @file CompletionEngine.cpp
 *  Building the completion list: the sources, document words, the filter and the accepted text. */
#include "memo/completion/CompletionEngine.h"

#include <algorithm>
#include <unordered_set>

#include "syntax/QXMemoStyles.h"
#include "syntax/support/QXBitmap.h"
#include "text/strings/QXUniUtils.h"

namespace wexo {

namespace {

bool Contains(std::u16string_view s, std::u16string_view part) noexcept { return s.find(part) != std::u16string_view::npos; }

char16_t LowerAscii(char16_t c) noexcept { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 0x20) : c; }

/** Case-insensitive containment for syntax names (ASCII). */
bool NameContains(std::u16string_view name, std::u16string_view part) {
  // Only the name is lowered, so the part has to be passed in lower case.
  std::u16string lower(name);
  for (char16_t& c : lower) c = LowerAscii(c);
  return lower.find(part) != std::u16string::npos;
}

std::u16string Lowered(std::u16string_view s) { return TQXUniUtils::QXWideLowercase(s); }

std::u16string_view Trimmed(std::u16string_view s) noexcept {
  while (!s.empty() && (s.front() == u' ' || s.front() == u'\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == u' ' || s.back() == u'\t')) s.remove_suffix(1);
  // The result is a view into the caller's text, so it must not outlive it; CollectHtmlCompletion
  // copies it into a string at once.
  return s;
}

/** 1-based index of c in s, 0 when absent. */
int IndexOf(std::u16string_view s, char16_t c) noexcept {
  const std::size_t p = s.find(c);
  return p == std::u16string_view::npos ? 0 : static_cast<int>(p) + 1;
}

}  // namespace

TCompletionEngine::TCompletionEngine(TCompletionHost& host, TAutoCompletion& settings)
    : FHost(host), FSettings(settings), FCollected(std::make_unique<TCompletionList>()) {}

TCompletionEngine::~TCompletionEngine() = default;

TWordSettings TCompletionEngine::WordSettings() const {
  TWordSettings s;
  s.Syntax = FHost.MainSyntax();
  s.HtmlSyntax = FHost.HtmlSyntax();
  s.CachedDelimiters = FHost.CachedDelimiters();
  s.UserDelimiters = FHost.UserDelimiters();
  s.IsHtml = FHost.IsHtml();
  return s;
}

TMemoWords TCompletionEngine::Words() const {
  // Carries the caret and the anchor as they are at this moment. Code that has moved the anchor
  // with SetDot and needs the new one calls Words() again, as the keyword-and-space case of
  // CollectKeywordCompletion does.
  return TMemoWords(FHost, WordSettings(), TWordCaret{FHost.CaretX(), FHost.CaretY(), FState.DotX, FState.DotY});
}

void TCompletionEngine::OfferUserMenu(bool bAmpersandAnchors) {
  if (FPass.WordRequest) return;
  const int cx = FHost.CaretX();
  // With nothing typed the anchor is the caret itself, so accepting replaces nothing. With "&nb"
  // typed and the caret at 10 the anchor becomes 7, taking the ampersand in. In other cases the
  // anchor set by the collector stays.
  if (FPass.Typed.empty()) SetDot(cx, FHost.CaretY());
  else if (bAmpersandAnchors && FPass.Typed.front() == u'&') SetDot(cx - static_cast<int>(FPass.Typed.size()), FHost.CaretY());
  FSettings.UserMenu = true;
}

bool TCompletionEngine::ActiveOrUserMenu() const noexcept {
  // Asks the pass's copy of the request, not FState.SpaceComplete, because collectors clear that
  // flag midway while the user menu still has to count as requested.
  return FSettings.Active() || (FSettings.UserMenu && FPass.SpaceRequest);
}

const std::vector<TCompletionEngine::TEntryInfo>& TCompletionEngine::EntryInfo() {
  // A cache parallel to FCollected, entry by entry. The size check catches a changed count, but
  // not entries replaced or reordered at the same count, so code that changes the list has to
  // clear FInfoValid as well.
  if (FInfoValid && FInfo.size() == static_cast<std::size_t>(FCollected->Count())) return FInfo;
  FInfo.assign(static_cast<std::size_t>(FCollected->Count()), TEntryInfo{});
  for (int i = 0; i < FCollected->Count(); ++i) {
    TEntryInfo& info = FInfo[static_cast<std::size_t>(i)];
    TObject* object = FCollected->GetObject(i);
    // Entries without an object, such as document words, keep the default values.
    if (object == nullptr) continue;
    if (const auto* bitmap = dynamic_cast<const TQXBitmap*>(object)) {
      info.Bitmap = true;
      info.Emmet = bitmap->IsEmmet;
      info.Image = bitmap->nr;
    } else if (const auto* lsp = dynamic_cast<const TLSPCompletionItem*>(object)) {
      info.Lsp = true;
      info.Image = LSPKindToImageIndex(lsp->kind);
    }
  }
  FInfoValid = true;
  return FInfo;
}

// ---- The list ---------------------------------------------------------------------------------------

bool TCompletionEngine::Build(bool bKeepList) {
  FSettings.StopTag = false;
  FState.AutoSyntaxName.clear();
  FState.UserMenuListString.clear();
  FState.AutoCompleteString.clear();
  if (!(FSettings.Active() || FSettings.WordComplete || (FSettings.UserMenu && FState.SpaceComplete))) {
    FState.AutoCompleteDot = false;
    return false;
  }
  // A request that no trigger anchored starts from no anchor: where an earlier list began would
  // cut the word typed left of it (the token's left-point check).
  if (!FState.AutoCompleteDot) SetDot(0, FHost.CaretY());
  FVisible.clear();
  if (!bKeepList) {
    // Kept in the order entries are added unless the host sorts them while it answers.
    FCollected->Clear();
    FCollected->SetSorted(false);
  }
  // There is nothing to keep in an empty list, so the request goes on as a new one and the
  // collectors load their entries.
  if (bKeepList && FCollected->Count() == 0) bKeepList = false;
  FInfoValid = false;
  // Everything found out for the previous request is dropped here; the collectors rely on starting
  // with empty words and cleared position flags.
  FPass = TCompletionPass{};
  FPass.KeepList = bKeepList;
  if (!CollectCompletionEntries()) {
    // No list opens: nothing stays anchored.
    FState.AutoCompleteDot = false;
    FInfoValid = false;
    return false;
  }
  // The collectors have changed the list, so the entry information is worked out again before the
  // Emmet test below reads it.
  FInfoValid = false;
  {
    const std::vector<TEntryInfo>& info = EntryInfo();
    FVisible.reserve(static_cast<std::size_t>(FCollected->Count()) + 32);
    // With nothing typed the Emmet entries are left out of a new list. They stay in FCollected, so
    // a later Filter with some text can still bring them up.
    const bool hideEmmet = !bKeepList && FPass.Typed.empty();
    for (int i = 0; i < FCollected->Count(); ++i)
      if (!(hideEmmet && info[static_cast<std::size_t>(i)].Emmet)) FVisible.push_back(i);
  }
  // Word completion on top of the source.
  if (FSettings.WordComplete) {
    if (!(FPass.SpaceRequest && !FState.UserMenuListString.empty()) && FCollected->Count() > 0) {
      // Only the part after the last dot is completed as a word: "foo.ba" has its dot at index 3,
      // four characters go, and "ba" remains.
      const std::size_t dot = FPass.Typed.rfind(u'.');
      if (dot != std::u16string::npos) FPass.Typed.erase(0, dot + 1);
    }
    const std::u16string token = Words().TokenAtLeftOfXY(FHost.CaretX(), FHost.CaretY(), true, true, u"");
    // In an unsorted list the words are appended behind the entries, so the indexes already in
    // FVisible stay right. The words themselves are not shown until Filter matches them.
    const std::vector<std::u16string> added = AddDocumentWords(token, true);
    if (!added.empty() && FCollected->Sorted()) {
      // The words went in between the entries: the visible ones are found again, without them.
      const std::unordered_set<std::u16string_view> words(added.begin(), added.end());
      const std::vector<TEntryInfo>& info = EntryInfo();
      const bool hideEmmet = !bKeepList && FPass.Typed.empty();
      FVisible.clear();
      for (int i = 0; i < FCollected->Count(); ++i) {
        if (hideEmmet && info[static_cast<std::size_t>(i)].Emmet) continue;
        // A document word is told from a source entry by having no object and standing among the
        // words just added.
        if (FCollected->GetObject(i) == nullptr && words.count(FCollected->View(i)) != 0) continue;
        FVisible.push_back(i);
      }
    }
    if (FCollected->Count() > 0) {
      // The anchor is the start of the word being completed: with the caret at 12 and the token
      // "coun" it is 8.
      SetDot(FHost.CaretX() - static_cast<int>(token.size()), FHost.CaretY());
      FSettings.UserMenu = FPass.SpaceRequest;
      FSettings.SetShowImages(true);
    }
    // Without a source (a plain document) the words are filtered by the word they complete, or
    // none of them would ever show.
    if (FPass.Typed.empty() && !added.empty()) FPass.Typed = token;
  }
  // A user-menu or word request narrows the list to what was typed as word completion does.
  if ((FHost.WordCompleteActive() || FPass.SpaceRequest || FPass.WordRequest) && !FPass.Typed.empty()) Filter(FPass.Typed);
  // True says that the collectors agreed to a list; the filter above may still have left FVisible
  // empty.
  return true;
}

bool TCompletionEngine::Filter(std::u16string AText) {
  // Keeps the qualifier of the previous filter text when the new text has none: after "foo.ba", a
  // call with "bar" filters by "foo.bar". Build clears AutoCompleteString first, so a new list
  // starts without a qualifier.
  const std::size_t dot = FState.AutoCompleteString.rfind(u'.');
  if (dot != std::u16string::npos && AText.find(u'.') == std::u16string::npos)
    AText = FState.AutoCompleteString.substr(0, dot + 1) + AText;
  FState.AutoCompleteString = AText;
  const std::vector<TEntryInfo>& info = EntryInfo();
  const bool fuzzy = FHost.FuzzyAutoCompleteSearch();
  // Taken after AText has its final value; changing AText below this line would leave the view
  // dangling.
  const std::u16string_view text(AText);
  FVisible.clear();
  const int count = FCollected->Count();
  for (int i = 0; i < count; ++i) {
    if (text.empty()) {
      // Without text every entry passes except the Emmet ones, the same rule Build applies to a
      // new list.
      if (!info[static_cast<std::size_t>(i)].Emmet) FVisible.push_back(i);
      continue;
    }
    const std::u16string_view entry = FCollected->View(i);
    bool match = false;
    if (fuzzy) {
      // The typed characters occur in order, each found after the previous one.
      std::size_t from = 0;
      match = true;
      for (const char16_t c : text) {
        // Typed "gtx" matches "gettext": g is found at 0, t at 2, and the search for x starts at 3
        // and finds it at 5. Starting behind the last hit keeps one character of the entry from
        // serving twice.
        std::size_t at = from;
        const std::u16string_view one(&c, 1);
        while (at < entry.size() && !MatchTextAt(one, entry, at)) ++at;
        if (at >= entry.size()) {
          match = false;
          break;
        }
        from = at + 1;
      }
    } else {
      match = StartsWithText(entry, text);
    }
    if (match) FVisible.push_back(i);
  }
  return !FVisible.empty();
}

std::vector<std::u16string> TCompletionEngine::AddDocumentWords(std::u16string_view sub, bool bSkipPresent) {
  if (sub.empty()) return {};
  std::vector<std::u16string> words;
  FHost.DocumentWords(sub, words);
  if (words.empty()) return {};
  // The set holds views into FCollected, so all look-ups are finished before the first Add changes
  // the list.
  std::unordered_set<std::u16string_view> present;
  if (bSkipPresent) {
    for (int i = 0; i < FCollected->Count(); ++i) present.insert(FCollected->View(i));
  }
  std::vector<std::u16string> added;
  for (std::u16string& w : words)
    if (!bSkipPresent || present.find(w) == present.end()) added.push_back(std::move(w));
  // Room for all words is made in one step, with 32 places to spare, instead of growing during the
  // loop.
  if (FCollected->GetCapacity() < FCollected->Count() + static_cast<std::ptrdiff_t>(added.size()))
    FCollected->SetCapacity(FCollected->Count() + static_cast<std::ptrdiff_t>(added.size()) + 32);
  for (const std::u16string& w : added) FCollected->Add(w);
  FInfoValid = false;
  // The caller gets the words that really went in; Build needs them to find the source entries
  // again in a sorted list.
  return added;
}

void TCompletionEngine::Host(std::u16string_view token, bool bUserMenu) {
  if (!FHost.HasHostList()) return;
  FHost.HostList(token, *FCollected, bUserMenu);
  // The host may have added or replaced anything in the list, so the cached information no longer
  // counts.
  FInfoValid = false;
}

// ---- The source -------------------------------------------------------------------------------------

bool TCompletionEngine::CollectCompletionEntries() {
  TQXCustomMemoStyles* syntax = nullptr;
  if (FHost.IsHtml() && (FSettings.Active() || (FSettings.UserMenu && FState.SpaceComplete))) {
    // In an HTML document the caret may stand in an embedded language, so the syntax is asked for
    // at the caret. The same call is given FPass.CaretState, which CollectHtmlCompletion reads to
    // see whether the caret is in a tag.
    syntax = FHost.SyntaxAtCaret(FPass.CaretState);
  } else {
    syntax = FHost.MainSyntax();
  }
  FPass.Syntax = syntax;
  // A document without a syntax is no failure: Build goes on, and word completion can still fill
  // the list.
  if (syntax == nullptr) return true;
  const std::u16string& name = syntax->SyntaxName;
  bool result = false;
  if (FSettings.Abbreviations) {
    result = CollectAbbreviationCompletion();
  } else if (NameContains(name, u"sass")) {
    FState.AutoSyntaxName = u"css";
    result = CollectCssCompletion();
    // When the CSS collector finds no context or the host declines, the keyword lists are tried.
    // AutoSyntaxName stays "css" even then, so PlanPlainAccept still replaces from the anchor.
    if (!result) result = CollectKeywordCompletion();
  } else if (NameContains(name, u"css") || NameContains(name, u"less")) {
    FState.AutoSyntaxName = u"css";
    result = CollectCssCompletion();
  } else if (FHost.IsHtml() && (NameContains(name, u"html") || NameContains(name, u"svg"))) {
    FState.AutoSyntaxName = NameContains(name, u"svg") ? u"svg" : u"html";
    result = CollectHtmlCompletion();
  } else {
    result = CollectKeywordCompletion();
  }
  if (!FPass.KeepList && FHost.AutoCompleteIncludeEmmet() && !FPass.CaretInTag && FHost.HasHostList() &&
      !FSettings.Abbreviations) {
    bool ask = true;
    if (name == u"css" || name == u"less" || name == u"sass") {
      // Not after the colon of a property: its values follow there.
      const std::u16string_view row = FHost.Row(FHost.CaretY());
      // The caret may stand beyond the end of the row, so the column is limited to the text before
      // it is used as a length.
      const std::size_t end = std::min<std::size_t>(static_cast<std::size_t>(std::max(FHost.CaretX(), 0)), row.size());
      // Any colon left of the caret counts: in "color: re" with the caret at 9 the colon at 5
      // keeps the Emmet entries out.
      ask = row.substr(0, end).find(u':') == std::u16string_view::npos;
    }
    if (ask) Host(u"#emmet#", true);
  }
  return result;
}

bool TCompletionEngine::Common(bool& result) {
  // Both requests are copied before a collector turns SpaceComplete or WordComplete off; the
  // copies tell the later steps how the list was asked for.
  FPass.SpaceRequest = FState.SpaceComplete;
  FPass.WordRequest = FState.WordComplete;
  // A syntax without a name has no lists to offer, so the request ends here unless word completion
  // can fill one. The caller returns `result` at once when this method gives false.
  if (FPass.Syntax != nullptr && FPass.Syntax->SyntaxName.empty() && !FSettings.WordComplete) {
    FState.AutoCompleteDot = false;
    result = false;
    return false;
  }
  return true;
}

bool TCompletionEngine::ShowCheck() {
  // Only a list opened by typing asks the host; an explicit request goes straight on. The flags
  // are the live ones, so a space request that a collector has turned into an anchored one is
  // asked about too.
  if (!FState.SpaceComplete && !FState.WordComplete) {
    FPass.ShowAllowed = FHost.BeforeAutoCompletion(FPass.LookupWord);
    if (!FPass.ShowAllowed) {
      FState.AutoCompleteDot = false;
      return false;
    }
  }
  // Emptied only after the host has agreed, and before the collector loads anything. Calling
  // ShowCheck later in a collector would throw its entries away.
  EmptyLists();
  return true;
}

void TCompletionEngine::EmptyLists() {
  // A kept list keeps its entries and loses only its visible rows, which Build fills in again.
  if (!FPass.KeepList) FCollected->Clear();
  FVisible.clear();
  FInfoValid = false;
}

bool TCompletionEngine::CollectAbbreviationCompletion() {
  // Common is not called on this path, so the request is marked by hand; Build then filters the
  // list by the abbreviation typed.
  FPass.SpaceRequest = true;
  FPass.TagNamePosition = FPass.AttributePosition = FPass.ClosingTagPosition = false;
  FPass.Typed = FHost.HasSelection() ? std::u16string() : Words().LeftAbbreviationAtCursor();
  FState.UserMenuListString = FPass.Typed;
  // The anchor is the start of the abbreviation: "ul>li" with the caret at 6 gives 1.
  SetDot(FHost.CaretX() - static_cast<int>(FPass.Typed.size()), FHost.CaretY());
  FState.AutoCompleteDot = true;
  FSettings.UserMenu = false;
  FSettings.SetShowImages(true);
  // Cleared even when the list was to be kept, since the host call below supplies every entry.
  // CollectCompletionEntries does not ask for Emmet entries again in this mode, so they come in
  // once.
  FCollected->Clear();
  FVisible.clear();
  FInfoValid = false;
  Host(u"#emmet#", true);
  return true;
}

// Works out two texts: LookupWord, the key that chooses a list, and Typed, the text left of the
// caret that the choice replaces. Then the host may decline, and one of three routes fills the
// list: document words, the whole user menu, or the tags, attributes or values for the position.
// The position flags are settled before the lists are emptied.
bool TCompletionEngine::CollectHtmlCompletion() {
  bool result = true;
  if (!Common(result)) return result;
  const int cx = FHost.CaretX();
  const int cy = FHost.CaretY();
  TCompletionPass& p = FPass;
  TCompletionState& st = FState;
  {
    const TMemoWords words = Words();
    p.LookupWord = p.Typed = words.LeftWordAtCursor(true, false, false);
  }
  SetDot(cx - static_cast<int>(p.Typed.size()), cy);
  if (st.SpaceComplete) st.UserMenuListString = p.Typed;
  // The parser state alone is not enough: right behind an opening bracket the caret counts as
  // inside the tag as well.
  const bool inTag = p.CaretState.Properties.InTag() || Words().IsCaretAfterTagOpen();
  if (st.SpaceComplete && FHost.HasSelection()) {
    // A menu requested over a selection is not narrowed by the word next to it.
    p.LookupWord.clear();
    p.Typed.clear();
    st.UserMenuListString.clear();
  }
  std::u16string tagName;
  if (inTag) {
    // Also keeps CollectCompletionEntries from adding Emmet entries, which have no place inside a
    // tag.
    p.CaretInTag = true;
    if (st.SpaceComplete) {
      // A space request inside a tag goes on as an anchored one, so that the third route below
      // offers what fits the position instead of the whole menu. SpaceRequest still remembers how
      // it began.
      st.SpaceComplete = false;
      st.AutoCompleteDot = true;
    }
    const TMemoWords words = Words();
    int line = cy;
    int col = cx;
    p.LookupWord = words.GetTagNameAt(line, col, true);
    if (!FHost.TagsCaseSensitive()) p.LookupWord = Lowered(p.LookupWord);
    // Kept apart because LookupWord may become an attribute name below, while the value list needs
    // both the tag and the attribute.
    tagName = std::u16string(Trimmed(p.LookupWord));
    p.TagNamePosition = words.IsCaretAfterTagOpen();
    p.Typed = words.TokenAtLeftOfXY(cx, cy, false, true, u"");
    p.AttributePosition = true;
    if (p.SpaceRequest) st.UserMenuListString = p.Typed;
    SetDot(cx - static_cast<int>(p.Typed.size()), cy);
    if (p.Typed == u"\"") {
      // Right after an attribute's opening quote: its values, replacing nothing.
      p.AttributePosition = false;
      std::u16string name = words.LeftWordAtCursor(false, false, true);
      // Leaves the bare attribute name: href=" is cut at the equals sign and gives href.
      const std::size_t equals = name.find(u"=\"");
      if (equals != std::u16string::npos) name.resize(equals);
      p.LookupWord = name;
      SetDot(cx, cy);
      if (st.SpaceComplete) {
        st.SpaceComplete = false;
        st.AutoCompleteDot = true;
      }
      p.Typed.clear();
    }
    if (p.LookupWord == u"/") {
      p.AttributePosition = false;
      p.ClosingTagPosition = true;
    } else if (p.LookupWord.empty()) {
      // Nothing stands behind the opening bracket yet, so tag names are wanted, not attributes.
      p.TagNamePosition = true;
      p.AttributePosition = false;
    }
  }
  // Inside a tag, but neither at a name, an attribute nor a closing tag, and without an attribute
  // whose values could be offered: no list opens.
  if (p.CaretInTag && !st.SpaceComplete && !st.WordComplete && !p.TagNamePosition && !p.AttributePosition &&
      !p.ClosingTagPosition && p.LookupWord.empty()) {
    st.AutoCompleteDot = false;
    return false;
  }
  if (!ShowCheck()) return false;
  const bool kept = p.KeepList;
  TQXCustomMemoStyles& syntax = *p.Syntax;
  if (!p.AttributePosition && !p.ClosingTagPosition && st.WordComplete && !st.AutoCompleteDot &&
      !p.LookupWord.empty() && !p.Typed.empty()) {
    OfferDocumentWords(p.Typed);
  } else if (ActiveOrUserMenu() && st.SpaceComplete && !st.AutoCompleteDot) {
    if (!syntax.SyntaxName.empty()) {
      // A kept list already holds the syntax's entries; loading them again would double them.
      if (!kept) syntax.LoadHTMLUserMenu(*FCollected, u"", u"", false, false, false);
      Host(u"", true);
      OfferUserMenu(true);
      FSettings.SetShowImages(true);
      if (FSettings.WordComplete && !p.Typed.empty()) {
        p.Typed = p.LookupWord;
        AddDocumentWords(p.Typed, false);
      }
      p.LookupWord.clear();
    }
  } else if (ActiveOrUserMenu()) {
    FSettings.StopTag = p.ClosingTagPosition;
    FSettings.SetShowImages(true);
    const std::u16string_view row = FHost.Row(cy);
    const bool atRowEnd = cx >= static_cast<int>(row.size());
    // Zero stands for the end of the row, so the column is never read beyond the text.
    const char16_t right = atRowEnd ? char16_t{0} : row[static_cast<std::size_t>(cx)];
    // Entries that bring their end tag are offered only where nothing follows the name directly.
    // Behind "<di" at the row end they are; with ">" right of the caret the plain tag list is
    // loaded instead.
    if (p.TagNamePosition && FHost.IsHtml() && FHost.EndTagsAtCompletion() && !p.ClosingTagPosition &&
        (atRowEnd || right <= u' ' || right == u'<')) {
      if (!p.LookupWord.empty() && p.LookupWord.front() == u'/') syntax.LoadStopTagList(*FCollected);
      else if (!kept) syntax.LoadHTMLUserMenu(*FCollected, u"", u"", true, false, false);
    } else if (p.ClosingTagPosition) {
      syntax.LoadStopTagList(*FCollected);
    } else if (p.TagNamePosition) {
      if (!kept) syntax.LoadTagList(*FCollected);
    } else if (p.AttributePosition) {
      if (!kept) {
        if (Contains(p.LookupWord, u"@")) syntax.LoadKeyList(u"TagComplete", p.LookupWord, *FCollected);
        else syntax.LoadHTMLUserMenu(*FCollected, p.LookupWord, u"", false, false, false);
      }
    } else {
      // Reached for attribute values and for text outside a tag. The host's entries go in first,
      // then the syntax's own for this tag and key.
      p.LookupKey = TMemoWords::NormalizeCompletionKey(p.LookupWord);
      Host(p.LookupKey, false);
      if (!kept) syntax.LoadHTMLUserMenu(*FCollected, tagName, p.LookupKey, false, false, false);
      // An explicit request in plain text should not end with nothing, so the whole user menu
      // takes the place of an empty key list.
      if (!inTag && p.SpaceRequest && FCollected->Count() == 0) {
        if (!kept) syntax.LoadHTMLUserMenu(*FCollected, u"", u"", false, false, false);
        OfferWholeUserMenu();
      }
    }
    if (FSettings.WordComplete && !p.Typed.empty()) AddDocumentWords(p.Typed, false);
  }
  FInfoValid = false;
  return true;
}

void TCompletionEngine::OfferDocumentWords(const std::u16string& typed) {
  AddDocumentWords(typed, false);
  // Without any entry the typed text and the anchor are left as the collector set them.
  if (FCollected->Count() == 0) return;
  // Callers may pass FPass.Typed itself; the address comparison skips that needless
  // self-assignment. The keyword collector passes LookupWord, which then becomes the text to
  // filter by.
  if (&typed != &FPass.Typed) FPass.Typed = typed;
  SetDot(FHost.CaretX() - static_cast<int>(typed.size()), FHost.CaretY());
  FSettings.UserMenu = false;
  FSettings.SetShowImages(true);
}

void TCompletionEngine::OfferWholeUserMenu() {
  // The whole menu belongs to no key, and the host is given the same empty word.
  FPass.LookupWord.clear();
  Host(FPass.LookupWord, true);
  OfferUserMenu(false);
}

bool TCompletionEngine::CollectCssCompletion() {
  bool result = true;
  if (!Common(result)) return result;
  const int cx = FHost.CaretX();
  const int cy = FHost.CaretY();
  TCompletionPass& p = FPass;
  TCompletionState& st = FState;
  Words().GetCssCompletionContext(p.LookupWord, p.Typed);
  if (st.SpaceComplete && FHost.HasSelection()) {
    p.LookupWord.clear();
    p.Typed.clear();
  } else if (!st.SpaceComplete && p.LookupWord.empty() && p.Typed.empty()) {
    // A typed character without any CSS context opens nothing; for a sass syntax this result leads
    // on to the keyword lists.
    return false;
  }
  SetDot(cx - static_cast<int>(p.Typed.size()), cy);
  // A key ending in a colon, such as "color:", asks for the values of a property. The request
  // becomes an anchored one, so the key list below is loaded and not the whole menu.
  if (st.SpaceComplete && !p.LookupWord.empty() && p.LookupWord.back() == u':') {
    st.SpaceComplete = false;
    st.AutoCompleteDot = true;
  }
  if (!ShowCheck()) return false;
  const bool kept = p.KeepList;
  TQXCustomMemoStyles& syntax = *p.Syntax;
  if (st.WordComplete && !st.AutoCompleteDot && !p.Typed.empty()) {
    if (!kept) syntax.LoadCSSUserMenu(*FCollected, u"");
    st.UserMenuListString = p.Typed;
    OfferDocumentWords(p.Typed);
  } else if (ActiveOrUserMenu() && st.SpaceComplete && !st.AutoCompleteDot) {
    if (!kept) syntax.LoadCSSUserMenu(*FCollected, u"");
    Host(u"", true);
    OfferUserMenu(false);
    st.SpaceComplete = false;
    st.WordComplete = false;
    // The list counts as anchored from here on, and a following Build leaves the anchor where it
    // is instead of resetting it to column 0.
    st.AutoCompleteDot = true;
    FSettings.SetShowImages(true);
    if (FSettings.WordComplete && !p.Typed.empty()) AddDocumentWords(p.Typed, false);
    p.LookupWord.clear();
    st.UserMenuListString = p.Typed;
  } else if (ActiveOrUserMenu()) {
    FSettings.SetShowImages(true);
    p.LookupKey = TMemoWords::NormalizeCompletionKey(p.LookupWord);
    Host(p.LookupKey, false);
    // Keys with an "@" are looked up in the AutoComplete section, all others in the CSS menu. An
    // empty key loads nothing here, and an explicit request then falls back to the whole menu.
    if (!p.LookupKey.empty() && !Contains(p.LookupKey, u"@")) syntax.LoadCSSUserMenu(*FCollected, p.LookupKey);
    else if (Contains(p.LookupKey, u"@")) syntax.LoadKeyList(u"AutoComplete", p.LookupKey, *FCollected);
    if (p.SpaceRequest && FCollected->Count() == 0) {
      if (!kept) syntax.LoadCSSUserMenu(*FCollected, u"");
      OfferWholeUserMenu();
    }
    if (FSettings.WordComplete && !p.Typed.empty()) AddDocumentWords(p.Typed, false);
  }
  FInfoValid = false;
  return true;
}

// Splits the text left of the caret into the key in front of a trigger character and the part
// typed behind it, then looks the key up. Where that gives nothing, it tries the type of the
// variable and last the class of a variable declared above. TriggerChar, Typed and LookupWord have
// to be settled before ShowCheck empties the lists.
bool TCompletionEngine::CollectKeywordCompletion() {
  bool result = true;
  if (!Common(result)) return result;
  const int cx = FHost.CaretX();
  const int cy = FHost.CaretY();
  TCompletionPass& p = FPass;
  TCompletionState& st = FState;
  TQXCustomMemoStyles& syntax = *p.Syntax;
  const std::u16string& name = syntax.SyntaxName;
  const TMemoWords words = Words();
  p.LookupWord = words.LeftWordAtCursor(true, false, true);
  p.Typed.clear();
  p.TriggerChar = 0;
  const auto isTrigger = [&syntax](char16_t c) {
    // Zero is ruled out so that a trigger field left at 0 matches nothing.
    return c != 0 && (c == syntax.AutoCompleteCharA || c == syntax.AutoCompleteCharB || c == syntax.AutoCompleteCharC);
  };
  if (st.SpaceComplete && FHost.HasSelection()) {
    p.LookupWord.clear();
  } else if ((st.WordComplete || (st.SpaceComplete && !p.LookupWord.empty() && p.LookupWord != u" " && p.LookupWord != u"\t")) &&
             !name.empty()) {
    p.LookupWord = Lowered(words.LeftAutoCompleteWordAtCursor(name));
    const std::u16string_view row = FHost.Row(cy);
    const long long lookupLength = static_cast<long long>(p.LookupWord.size());
    long long found = 0;
    // Looks leftwards for the nearest trigger or blank within the word; i is 1-based. For "foo.ba"
    // with the caret at 6 and "." as a trigger it stops at i = 4: Typed becomes "ba", and the
    // resize below leaves "foo." as the key.
    for (long long i = std::min<long long>(cx, static_cast<long long>(row.size())); i >= 1 && i > cx - lookupLength; --i) {
      const char16_t c = row[static_cast<std::size_t>(i - 1)];
      if (isTrigger(c) || c == u' ' || c == u'\t') {
        found = i;
        break;
      }
    }
    if (row.empty()) {
      p.TriggerChar = 0;
      p.Typed.clear();
      p.LookupWord.clear();
    } else if (found > 0) {
      p.TriggerChar = row[static_cast<std::size_t>(found - 1)];
      const long long end = std::min<long long>(cx, static_cast<long long>(row.size()));
      p.Typed = std::u16string(row.substr(static_cast<std::size_t>(found), static_cast<std::size_t>(std::max<long long>(end - found, 0))));
      p.LookupWord.resize(p.LookupWord.size() - std::min(p.LookupWord.size(), p.Typed.size()));
    } else if (cx - lookupLength > 0 && cx - lookupLength <= static_cast<long long>(row.size())) {
      // The word holds no trigger itself, so the character in front of it decides: in "new fo"
      // with the caret at 6 that is the blank at index 3, and "fo" is the typed part.
      p.TriggerChar = row[static_cast<std::size_t>(cx - lookupLength - 1)];
      p.Typed = p.LookupWord;
    } else if (cx - lookupLength == 0) {
      // The word starts the row: nothing stands in front of it, but it is typed all the same.
      p.Typed = p.LookupWord;
    }
    if (st.SpaceComplete && !p.Typed.empty()) st.UserMenuListString = p.Typed;
    const bool blankTrigger = p.TriggerChar == u' ' || p.TriggerChar == u'\t';
    if (blankTrigger && !p.LookupWord.empty() && p.TriggerChar == syntax.AutoCompleteCharB) {
      // A keyword and a space open a list (a class list after "new ").
      st.SpaceComplete = false;
      st.WordComplete = false;
      st.AutoCompleteDot = true;
      SetDot(cx - static_cast<int>(p.LookupWord.size()), cy);
      p.Typed = p.LookupWord;
      // The key is the word before the blank plus the blank: for "new fo" the anchor is 4, the
      // word is read at column 3 and the key becomes "new ". A fresh Words() is used because the
      // anchor has just moved.
      p.LookupWord = Words().LeftWordAtXY(st.DotX - 1, cy, false, false, true) + u" ";
    } else if (ActiveOrUserMenu() && ((p.TriggerChar != 0 && (p.TriggerChar == syntax.AutoCompleteCharA ||
                                                               p.TriggerChar == syntax.AutoCompleteCharC)) ||
                                      (!blankTrigger && p.TriggerChar != 0 && p.TriggerChar == syntax.AutoCompleteCharB))) {
      // A member trigger ("." or "->").
      if (p.TriggerChar != u'.') st.WordComplete = false;
      st.AutoCompleteDot = true;
      SetDot(cx - static_cast<int>(p.Typed.size()), cy);
    } else {
      // No trigger applies, so the plain word left of the caret is used again and the anchor goes
      // to its start.
      p.LookupWord = words.LeftWordAtCursor(true, false, true);
      SetDot(cx - static_cast<int>(p.LookupWord.size()), cy);
    }
  } else {
    // The key keeps its letter case only where the host says that case matters; otherwise it is
    // lowered before the look-up.
    if (FHost.CaseSensitive() && !st.WordComplete && !name.empty()) {
      p.LookupWord = words.LeftAutoCompleteWordAtCursor(name);
    } else if (!name.empty()) {
      p.LookupWord = Lowered(words.LeftAutoCompleteWordAtCursor(name == u"sass" ? std::u16string_view() : std::u16string_view(name)));
    } else {
      p.LookupWord = words.LeftWordAtCursor(true, false, true);
    }
    p.Typed.clear();
  }
  st.AutoCompletionToken = p.LookupWord;
  // A typed character with no word in front of it has nothing to look up. An explicit request goes
  // on, as it can still show the user menu or document words.
  if (!st.SpaceComplete && !st.WordComplete && p.LookupWord.empty()) {
    st.AutoCompleteDot = false;
    return false;
  }
  if (!ShowCheck()) return false;
  const bool kept = p.KeepList;
  if (st.WordComplete && !st.AutoCompleteDot && !p.LookupWord.empty()) {
    if (!kept) syntax.LoadUserMenu(*FCollected, false, false, false);
    st.UserMenuListString = p.Typed;
    // Completing a word filters by the whole LookupWord, since no trigger has split it.
    OfferDocumentWords(p.LookupWord);
  } else if (ActiveOrUserMenu() && st.SpaceComplete && !st.AutoCompleteDot) {
    if (!name.empty()) {
      if (!kept) {
        syntax.LoadUserMenu(*FCollected, false, false, false);
        Host(u"", true);
      }
      OfferUserMenu(true);
      FSettings.SetShowImages(true);
      if (FSettings.WordComplete && !p.Typed.empty()) {
        p.Typed = p.LookupWord;
        AddDocumentWords(p.Typed, false);
      }
      p.LookupWord.clear();
    }
  } else if (ActiveOrUserMenu() && !name.empty()) {
    FSettings.SetShowImages(true);
    p.LookupKey = TMemoWords::NormalizeCompletionKey(p.LookupWord);
    if (!kept) {
      Host(p.LookupKey, false);
      syntax.LoadKeyList(u"AutoComplete", p.LookupKey, *FCollected);
    }
    std::u16string typePrefix;
    if (p.SpaceRequest && FCollected->Count() == 0) {
      if (!kept) syntax.LoadUserMenu(*FCollected, false, false, false);
      // When the type of the variable can be found, its prefix is put in front of the typed text,
      // so that the filter narrows the whole menu to that type's entries.
      if (words.InferVariableType(p.LookupWord, typePrefix, name, cy)) {
        p.Typed = typePrefix + p.Typed;
        st.UserMenuListString = p.Typed;
        st.AutoCompletionToken = p.Typed;
      }
      p.LookupWord.clear();
      if (!kept) Host(p.LookupWord, true);
      OfferUserMenu(false);
    } else if (!kept && FCollected->Count() == 0 && !p.LookupWord.empty()) {
      // A second try for a typed trigger: the key had no entries, so the variable's type takes its
      // place as the key, and the host and the syntax are asked once more.
      if (words.InferVariableType(p.LookupWord, typePrefix, name, cy)) {
        p.Typed = typePrefix;
        st.UserMenuListString = p.Typed;
        st.AutoCompletionToken = p.Typed;
        p.LookupKey = TMemoWords::NormalizeCompletionKey(p.Typed);
        Host(p.LookupKey, false);
        syntax.LoadKeyList(u"AutoComplete", p.LookupKey, *FCollected);
      }
    }
    if (FSettings.WordComplete) {
      // Directly behind a dot nothing is typed yet, and AddDocumentWords ignores an empty text, so
      // the key is used to find words.
      if (p.TriggerChar == u'.' && p.Typed.empty()) p.Typed = p.LookupKey;
      AddDocumentWords(p.Typed, false);
    }
  }
  FInfoValid = false;
  // The class of a variable declared above, as the last resort of a member request.
  if (ActiveOrUserMenu() && st.AutoCompleteDot && FCollected->Count() == 0) {
    const std::u16string& look = p.LookupWord;
    // Only an expression that ends in a trigger, or in the ">" of "->", can ask for members; for
    // anything else the search for a class is given up.
    const bool memberExpression = !look.empty() && (isTrigger(look.back()) || look.back() == u'>');
    if (!memberExpression || !FHost.HasClassCompletionEntry()) {
      st.AutoCompleteDot = false;
      return false;
    }
    const TMemoWords here = Words();
    const int startLine = here.FindMethodStartLine(cy);
    const std::u16string cls = here.FindMethodClass(startLine);
    // When the host takes over the class completion itself, false is returned and no list opens
    // here. A negative start line means that no method was found, and the host is then not asked.
    if (startLine >= 0 && FHost.ClassCompletionEntry(look, cls, cy, startLine)) return false;
    return CollectClassMemberCompletion(look, startLine);
  }
  return true;
}

bool TCompletionEngine::CollectClassMemberCompletion(std::u16string_view Expression, int StartLine) {
  if (FPass.Syntax == nullptr || Expression.empty()) return false;
  TQXCustomMemoStyles& syntax = *FPass.Syntax;
  TElWideStringList keys;
  syntax.LoadSection(u"AutoComplete", keys);
  const std::u16string nameOf(Expression.substr(0, Expression.size() - 1));
  const auto sameText = [](std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() && MatchTextAt(a, b, 0);
  };
  std::u16string resultKey;
  // A key written for the name itself wins over any declaration: for the expression "foo." this is
  // "(foo).".
  const std::u16string direct = u"(" + nameOf + u").";
  for (int i = 0; i < keys.Count() && resultKey.empty(); ++i)
    if (sameText(direct, keys.Get(i))) resultKey = keys.Get(i);
  if (resultKey.empty()) {
    const TMemoWords words = Words();
    // Declarations are searched from the start of the method, or from the top of the document
    // without one, down to the row above the caret. The first row that gives a key ends the
    // search.
    const int last = FHost.CaretY() - 1;
    for (int row = std::max(StartLine, 0); row <= last && resultKey.empty(); ++row) {
      const std::u16string_view text = FHost.Row(row);
      bool declared = false;
      // The name may occur several times in a row, so each place is tried until one is a
      // declaration. IsDeclarationAt is given a 1-based column, hence the + 1.
      for (std::size_t at = 0; at + nameOf.size() <= text.size() && !declared; ++at)
        declared = MatchTextAt(nameOf, text, at) && words.IsDeclarationAt(row, static_cast<int>(at) + 1, nameOf);
      if (!declared) continue;
      for (int i = 0; i < keys.Count() && resultKey.empty(); ++i) {
        const std::u16string key = keys.Get(i);
        if (key.size() <= 3) continue;
        // Strips the "(" in front and the ")." behind: "(TList)." has 8 characters and gives the 5
        // of "TList". Keys of 3 characters or fewer were skipped above because no name would be
        // left.
        const std::u16string cls = key.substr(1, key.size() - 3);
        std::size_t at = 0;
        while (at + cls.size() <= text.size() && !MatchTextAt(cls, text, at)) ++at;
        if (at + cls.size() > text.size()) continue;
        // Containing the text is not enough, as it may be part of a longer word; the row must hold
        // it as a class name.
        if (words.IsClassNameAt(row, static_cast<int>(at) + 1, cls)) resultKey = key;
      }
    }
  }
  if (resultKey.empty()) return false;
  FSettings.SetShowImages(true);
  syntax.LoadKeyList(u"AutoComplete", resultKey, *FCollected);
  FInfoValid = false;
  return true;
}

// ---- Accepting --------------------------------------------------------------------------------------

TAcceptPlan TCompletionEngine::PlanPlainAccept(std::u16string_view entryText, const TQXBitmap* bitmap,
                                               std::u16string_view selectionText, int selStartX, int selStartY,
                                               int selEndX, int selEndY) const {
  TAcceptPlan plan;
  std::u16string entry(entryText);
  if (bitmap != nullptr && !bitmap->sValue.empty()) {
    entry.clear();
    // A value attached to the entry replaces the displayed text, and each form feed in it stands
    // for a line break.
    for (const char16_t c : bitmap->sValue) {
      if (c == u'\f') entry += u"\r\n";
      else entry.push_back(c);
    }
  }
  const int cx = FHost.CaretX();
  const int cy = FHost.CaretY();
  const TMemoWords words = Words();
  const bool userMenu = FSettings.UserMenu;
  // A user-menu entry chosen over a selection replaces exactly that range, and the text next to
  // the caret is not looked at. CSS is left out and always goes by the anchor.
  const bool selectionRange = FState.AutoSyntaxName != u"css" && userMenu && FHost.HasSelection();
  if (selectionRange) {
    plan.UseSelection = true;
    plan.StartX = selStartX;
    plan.StartY = selStartY;
    plan.EndX = selEndX;
    plan.EndY = selEndY;
  } else {
    int start = 0;
    if (FState.AutoSyntaxName == u"css") {
      start = FState.DotX;
    } else {
      const std::u16string token = words.TokenAtLeftOfXY(cx, cy, !FState.WordComplete, FState.WordComplete, u"");
      start = cx - static_cast<int>(token.size());
      // The qualifier is already in the document, so it is cut from a dotted entry: with "foo.b"
      // typed, "foo.bar" loses its first four characters and "bar" is inserted.
      const std::size_t typedDot = FState.AutoCompleteString.rfind(u'.');
      if (entry.find(u'.') != std::u16string::npos && typedDot != std::u16string::npos)
        entry.erase(0, std::min(entry.size(), typedDot + 1));
      // An entry that brings its own "<" or "/" also replaces the one typed: for "<di" with the
      // caret at 3 the token "di" starts at 1, and the range starts at 0.
      if (!entry.empty() && !userMenu && (entry.front() == u'<' || entry.front() == u'/')) --start;
    }
    std::u16string bracket;
    // The range reaches to the end of the identifier right of the caret. If a bracket is reported
    // there, the entry is cut where its own begins, so that the bracket is not doubled.
    const int end = words.FindEndOfIdentifier(bracket);
    if (!bracket.empty()) {
      const std::size_t at = entry.find(bracket);
      if (at != std::u16string::npos) entry.resize(at);
    }
    start = std::max(start, 0);
    plan.StartX = std::min(start, end);
    plan.StartY = cy;
    plan.EndX = std::max(start, end);
    plan.EndY = cy;
  }
  int offset = 0;
  // A question mark in the entry marks the place of the caret and is removed: "foo(?)" gives
  // "foo()" and offset 4, between the brackets.
  const std::size_t mark = entry.find(u'?');
  if (mark != std::u16string::npos) {
    entry.erase(mark, 1);
    offset = static_cast<int>(mark);
  } else {
    // Without a mark, the later of the first quote and the first round bracket decides, then ">",
    // then "[". The 1-based index equals the number of characters up to and including the sign, so
    // the caret lands right behind it: "foo()" gives 4.
    const int quote = IndexOf(entry, u'"');
    const int paren = IndexOf(entry, u'(');
    if (quote > paren) offset = quote;
    else if (paren > quote) offset = paren;
    else if (const int angle = IndexOf(entry, u'>'); angle > 0) offset = angle;
    else offset = IndexOf(entry, u'[');
  }
  if (userMenu && offset > 0) {
    // The selected text goes in at the caret position: "<b></b>" has offset 3, so the selection
    // "x" gives "<b>x</b>".
    const auto split = static_cast<std::size_t>(std::min<int>(offset, static_cast<int>(entry.size())));
    plan.Text = entry.substr(0, split) + std::u16string(selectionText) + entry.substr(split);
  } else {
    plan.Text = entry;
  }
  plan.CaretOffset = offset;
  return plan;
}

// ---- Drawing helpers ----------------------------------------------------------------------------------

int LSPKindToImageIndex(int kind) noexcept {
  // Related kinds of the Language Server Protocol share an image: methods, functions and
  // constructors one, classes, interfaces and structs another. A kind not listed here, including
  // 0, gets the default.
  switch (kind) {
    case 1: return 30;
    case 2:
    case 3:
    case 4: return 15;
    case 5:
    case 6: return 2;
    case 7:
    case 8:
    case 22: return 19;
    case 10: return 14;
    case 14: return 0;
    case 15: return 12;
    case 16: return 17;
    case 17: return 28;
    case 21: return 1;
    case 23: return 3;
    default: return 16;
  }
}

TEntryParts SplitEntryText(std::u16string_view text, bool bHtml) noexcept {
  TEntryParts parts;
  if (text.empty()) return parts;
  // 1-based as the rule states: j the first of tab, space, ( [ { U+00A0; i the last of tab,
  // space, ) : ; ] } U+00A0.
  const std::size_t first = text.find_first_of(u"\t ([{\u00A0");
  const int j = first == std::u16string_view::npos ? static_cast<int>(text.size()) + 1 : static_cast<int>(first) + 1;
  const std::size_t lastAt = text.find_last_of(u"\t ):;]}\u00A0");
  const int i = lastAt == std::u16string_view::npos ? 0 : static_cast<int>(lastAt) + 1;
  // HTML entries, and entries that begin with a delimiter, are not split; the whole text is the
  // name.
  if (bHtml || j < 2) {
    parts.Name = text;
    return parts;
  }
  parts.Name = text.substr(0, static_cast<std::size_t>(j - 1));
  parts.Spaced = true;
  // For "Foo(a): int", j is 4 and i is 8: the name is "Foo", the middle "(a): " and the tail
  // "int". In "Foo x" both are 4, so there is no middle and the tail " x" keeps its blank.
  if (j < i) {
    parts.Middle = text.substr(static_cast<std::size_t>(j - 1), static_cast<std::size_t>(i - j + 1));
    parts.Tail = text.substr(static_cast<std::size_t>(i));
  } else {
    parts.Tail = text.substr(static_cast<std::size_t>(j - 1));
  }
  return parts;
}

TPopupSize AdaptPopupSize(int textHeight, int widestText, int entries, int scrollBarWidth, bool bShowImages) noexcept {
  TPopupSize size;
  size.ItemHeight = textHeight < 15 ? 18 : textHeight + 4;
  // Small lists get their exact height plus 2, long ones stop at 14 rows. With a text height of 13
  // a row is 18 high: 5 entries need 92, while 20 entries would need 362 and get 252.
  size.Height = std::min(size.ItemHeight * entries + 2, size.ItemHeight * 14);
  // With a scroll bar of 17 and a widest text of 200 the popup is 337 wide, or 317 without the
  // images.
  size.Width = scrollBarWidth + widestText + 120 - (bShowImages ? 0 : 20);
  return size;
}

}  // namespace wexo
