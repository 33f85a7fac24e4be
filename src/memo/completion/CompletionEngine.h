/** @file CompletionEngine.h
 *  The list side of completion, free of widgets: the collected entries, the choice of the source
 *  by the syntax in force at the caret, the sources (HTML and SVG tags, attributes and values;
 *  CSS properties and values; keyword lists with member triggers, type inference and class
 *  members; abbreviation names), document words on top, the prefix and fuzzy filters, and what
 *  an accepted entry replaces and inserts.
 *
 *  It reads the document and asks the editor's host through TCompletionHost, so it runs over the
 *  editor and over plain rows in tests alike. The collected list owns its entry objects. */
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "memo/completion/CompletionTypes.h"
#include "memo/words/QXMemoWords.h"
#include "text/strings/QXUnicodeStrings.h"

namespace wexo {

class TQXBitmap;
class TLSPCompletionItem;

/** What the sources read of the document and ask of the editor and its host. */
class TCompletionHost : public TWordRows {
public:
  [[nodiscard]] virtual int CaretX() const = 0;
  [[nodiscard]] virtual int CaretY() const = 0;
  [[nodiscard]] virtual bool HasSelection() const = 0;
  /** The editor's own definition (SyntaxStyles) and the HTML one of an HTML document. */
  [[nodiscard]] virtual TQXCustomMemoStyles* MainSyntax() const = 0;
  [[nodiscard]] virtual TQXCustomMemoStyles* HtmlSyntax() const = 0;
  /** The definition in force at the caret (an embedded language's in an HTML document) and the
   *  lexer state there. */
  virtual TQXCustomMemoStyles* SyntaxAtCaret(TStyle& state) = 0;
  [[nodiscard]] virtual bool IsHtml() const = 0;
  [[nodiscard]] virtual bool CaseSensitive() const = 0;
  [[nodiscard]] virtual bool TagsCaseSensitive() const = 0;
  [[nodiscard]] virtual bool EndTagsAtCompletion() const = 0;
  [[nodiscard]] virtual bool AutoCompleteIncludeEmmet() const = 0;
  [[nodiscard]] virtual bool WordCompleteActive() const = 0;
  [[nodiscard]] virtual bool FuzzyAutoCompleteSearch() const = 0;
  [[nodiscard]] virtual std::u16string CachedDelimiters() const = 0;
  [[nodiscard]] virtual std::u16string UserDelimiters() const = 0;

  /** OnGetAutoCompletionList: the host's entries for a token ("#emmet#", a key, or the user
   *  menu with an empty token). */
  [[nodiscard]] virtual bool HasHostList() const { return false; }
  virtual void HostList(std::u16string_view /*token*/, TElWideStringList& /*list*/, bool /*bUserMenu*/) {}
  /** OnBeforeAutoCompletion: false vetoes a typed-trigger request. */
  virtual bool BeforeAutoCompletion(std::u16string_view /*token*/) { return true; }
  /** OnClassCompletionEntry: true when the host handled the class members itself. */
  [[nodiscard]] virtual bool HasClassCompletionEntry() const { return false; }
  virtual bool ClassCompletionEntry(std::u16string_view /*entry*/, std::u16string_view /*sClass*/, int /*nStart*/,
                                    int /*nStop*/) {
    return false;
  }
  /** Appends the document's words for `sub` (the word being typed at the caret left out). */
  virtual void DocumentWords(std::u16string_view sub, std::vector<std::u16string>& words) = 0;
};

/** The collected entries: the list's texts and objects, with a view of each text. */
class TCompletionList final : public TElWideStringList {
public:
  /** The text of entry i without a copy; valid until the list changes. */
  [[nodiscard]] std::u16string_view View(int i) const noexcept { return FList[i].FString; }
};

/** The range an accepted entry replaces and the text that goes there. */
struct TAcceptPlan {
  int StartX = 0, StartY = 0;  // top-left of the replaced range
  int EndX = 0, EndY = 0;
  bool UseSelection = false;   // the selection is the range
  std::u16string Text;         // inserted (for a user menu, around the selection's text)
  int CaretOffset = 0;         // > 0: the caret goes this far into the text from Start
};

class TCompletionEngine {
public:
  TCompletionEngine(TCompletionHost& host, TAutoCompletion& settings);
  ~TCompletionEngine();
  TCompletionEngine(const TCompletionEngine&) = delete;
  TCompletionEngine& operator=(const TCompletionEngine&) = delete;

  [[nodiscard]] TCompletionList& Collected() noexcept { return *FCollected; }
  [[nodiscard]] const std::vector<int>& Visible() const noexcept { return FVisible; }
  [[nodiscard]] TCompletionState& State() noexcept { return FState; }
  [[nodiscard]] const TCompletionPass& Pass() const noexcept { return FPass; }
  [[nodiscard]] TAutoCompletion& Settings() noexcept { return FSettings; }

  /** Steps of ShowCompletionList that build the list: empties, collects from the source, copies
   *  into the visible list, adds document words, filters by the text typed. False when the
   *  request ends without a list. The caller has checked the editor's own guards. */
  bool Build(bool bKeepList);
  /** Rebuilds the visible entries for the text typed; false when none match. */
  bool Filter(std::u16string AText);
  /** Empties the visible entries (the popup's list). */
  void ClearVisible() noexcept { FVisible.clear(); }

  /** The source for the syntax at the caret, then the host's Emmet entries. */
  bool CollectCompletionEntries();
  bool CollectHtmlCompletion();
  bool CollectCssCompletion();
  bool CollectKeywordCompletion();
  bool CollectAbbreviationCompletion();
  bool CollectClassMemberCompletion(std::u16string_view Expression, int StartLine);

  /** What accepting visible entry `index` as a plain entry replaces and inserts (the text, the
   *  range, the caret offset, the user-menu wrapping). selectionText is the text selected when
   *  the key went down; sel* the selection's corners in document order. */
  [[nodiscard]] TAcceptPlan PlanPlainAccept(std::u16string_view entryText, const TQXBitmap* bitmap,
                                            std::u16string_view selectionText, int selStartX, int selStartY,
                                            int selEndX, int selEndY) const;

  /** Entry flags the filter and the popup read, one per collected entry. */
  struct TEntryInfo {
    bool Emmet = false;
    bool Bitmap = false;
    bool Lsp = false;
    int Image = -1;
  };
  [[nodiscard]] const std::vector<TEntryInfo>& EntryInfo();
  /** The collected list changed outside the engine. */
  void CollectedChanged() noexcept { FInfoValid = false; }

  /** The word helpers at the caret and the dot point. */
  [[nodiscard]] TMemoWords Words() const;
  [[nodiscard]] TWordSettings WordSettings() const;

private:
  bool Common(bool& result);
  bool ShowCheck();
  void EmptyLists();
  /** Appends the document's words for sub; the words it added. */
  std::vector<std::u16string> AddDocumentWords(std::u16string_view sub, bool bSkipPresent);
  void Host(std::u16string_view token, bool bUserMenu);
  [[nodiscard]] bool ActiveOrUserMenu() const noexcept;
  /** A user menu is open (unless the request was for words), anchored at the caret when nothing
   *  was typed, or before a typed entity with bAmpersandAnchors. */
  void OfferUserMenu(bool bAmpersandAnchors);
  /** The document's words for `typed`; when there are any, the list is anchored before the typed
   *  letters, which become the pass's typed text, and shows as a word list with images. */
  void OfferDocumentWords(const std::u16string& typed);
  /** After a request that found nothing: the whole user menu, anchored at the caret. */
  void OfferWholeUserMenu();
  void SetDot(int x, int y) noexcept {
    FState.DotX = x;
    FState.DotY = y;
  }

  TCompletionHost& FHost;
  TAutoCompletion& FSettings;
  std::unique_ptr<TCompletionList> FCollected;
  std::vector<int> FVisible;
  TCompletionState FState;
  TCompletionPass FPass;
  std::vector<TEntryInfo> FInfo;
  bool FInfoValid = false;
};

/** The image of a language-server item kind. */
[[nodiscard]] int LSPKindToImageIndex(int kind) noexcept;

/** How the popup draws an entry's text: the bold name, the plain middle and the tail in the key
 *  colour (lengths in characters, in this order; a part may be empty). */
struct TEntryParts {
  std::u16string_view Name;
  std::u16string_view Middle;
  std::u16string_view Tail;
  bool Spaced = false;  // 4 pixels between name and the rest
};
[[nodiscard]] TEntryParts SplitEntryText(std::u16string_view text, bool bHtml) noexcept;

/** The size AutoAdaptSize gives: item height from the text height of "Tg_", at most 14 rows. */
struct TPopupSize {
  int Width = 0;
  int Height = 0;
  int ItemHeight = 18;
};
[[nodiscard]] TPopupSize AdaptPopupSize(int textHeight, int widestText, int entries, int scrollBarWidth,
                                        bool bShowImages) noexcept;

}  // namespace wexo
