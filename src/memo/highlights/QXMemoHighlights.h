/** @file QXMemoHighlights.h
 *  The editor's highlight lists (find, selection, word, expressions) and the overlay that paints
 *  their hits over a row after its text: five passes per row (the word at the caret, the word
 *  list, the find list, the selection list, the expressions), later ones over earlier ones. The
 *  lists themselves are the control's; adding or removing entries does not repaint. Main thread
 *  only. */
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "memo/control/QXMemoTypes.h"
#include "platform/Geometry.h"
#include "text/strings/QXUnicodeStrings.h"

namespace wexo {

namespace find {
class TFindPattern;
}
namespace common {
class TBoundedPattern;
class TBoundedMatcher;
}  // namespace common
namespace platform::qt {
class TCanvas;
}

class TQXCustomMemo;

/** The colours and switches of one highlight expression (owned by its list entry). */
class THighlightExpressionOption : public TObject {
public:
  TColor BackgroundColor = colors::clNone;
  TColor TextColor = colors::clNone;
  bool MatchCase = false;
  bool MatchWholeWord = false;
  bool MatchRegEx = false;
  [[nodiscard]] std::unique_ptr<TObject> Clone() const override { return std::make_unique<THighlightExpressionOption>(*this); }
};

class TQXMemoHighlights {
public:
  explicit TQXMemoHighlights(TQXCustomMemo& memo);
  ~TQXMemoHighlights();
  TQXMemoHighlights(const TQXMemoHighlights&) = delete;
  TQXMemoHighlights& operator=(const TQXMemoHighlights&) = delete;

  /** The marker that ends an instant entry of the selection and word lists. */
  static constexpr char16_t kInstantMark = u'\u007F';

  /** The find marks become ws. A search that also marks rows (FindId, FindWrapLen, FindWrapPos)
   *  adds its text here: the next removal then clears every row's marks. */
  void AddHighlightFindToList(std::u16string_view ws, bool bCase, bool bWord, bool bSkipTags);
  /** The same for a search that marks no rows (the find bar): a removal after it need not visit
   *  the rows when they were clean before, which on a large document is most of a key's time. */
  void AddPlainHighlightFindToList(std::u16string_view ws, bool bCase, bool bWord, bool bSkipTags);
  void AddHighlightSelectionToList(std::u16string_view ws);
  void AddHighlightWordToList(std::u16string_view ws);
  void AddHighlightExpression(std::u16string_view AString, bool bMatchCase, bool bMatchWholeWord, bool bMatchRegEx,
                              TColor BackgroundColor, TColor TextColor);
  void RemoveHighlightFindsFromList();
  void RemoveHighlightSelectionFromList(std::u16string_view ws, bool bGreedy, bool bInstant);
  void RemoveHighlightWordsFromList(std::u16string_view ws, bool bGreedy, bool bInstant);
  void RemoveHighlightExpression(std::u16string_view AString);
  [[nodiscard]] int GetHighlightFindRows() const;

  // ---- The highlight commands (none in the hex view; each repaints unless instant) -----------
  /** The selected text joins the selection marks (instant: as an entry the editor drops itself). */
  void acnHighlightSelection(bool bInstant);
  /** The word at the caret, or the one-row selection widened to whole words, joins the word
   *  marks (whole words). */
  void acnHighlightText(bool bInstant);
  /** Word, selection and find marks all go. */
  void acnUnhighlightAll();
  void acnUnHighlightFoundText();
  /** The selected text leaves the selection marks; a text not there (or none) empties them. */
  void acnUnHighlightSelection();
  /** The word at the caret leaves the word marks; a word not there (or none) empties them. */
  void acnUnHighlightText();
  /** A one-row selection's text (widened to whole words and selected with bExpand), else the
   *  token at the caret; empty for a selection over several rows. */
  std::u16string GetWordToHighlight(bool bExpand);

  /** The five passes over one painted row, in their order. */
  void DrawRow(platform::qt::TCanvas& Canvas, int Row, const platform::TRect& Rect, bool bDocumentMap);
  /** One pass of one kind over one row. */
  void DrawHighlights(platform::qt::TCanvas& Canvas, int Row, const platform::TRect& Rect, bool bFind, bool bCase,
                      bool bAnywhere, bool bAutoWord, bool bNoScroll, bool bExpressions);

  /** Entry k's colour from base colour B over background Bk: halfway to the background, its hue
   *  turned by k's step. */
  [[nodiscard]] static TColor EntryColor(TColor Bk, TColor B, int k);
  /** Black text, or white over a background whose lightness is 40 or less. */
  [[nodiscard]] static TColor EntryTextColor(TColor Bk);
  /** Hue 0-360, saturation and lightness 0-100. */
  static void RGBToHSL(TColor c, double& h, double& s, double& l);
  [[nodiscard]] static TColor HSLToRGB(double h, double s, double l);

private:
  struct TPiece;
  /** Columns as cells on a very long row (Width 0: measured). */
  struct TCellView {
    int Width = 0;
    std::size_t First = 0;  // a hit that ends before this column is left of the view
    std::size_t Last = 0;   // one that begins here or later is right of it
  };
  [[nodiscard]] TCellView CellView(std::u16string_view row, const platform::TRect& Rect, bool bNoScroll) const;
  /** Where a scan for `plain` may begin and still meet the hits a scan from the row's start
   *  meets that end at or after column `first`. */
  [[nodiscard]] static std::size_t PlainScanStart(std::u16string_view row, const find::TFindPattern& plain,
                                                  std::size_t first);
  /** The next hit of `find` in `row` at or after `from`: [s, e); false when none. A pattern that
   *  hits its limits counts as none. A plain text is searched with `plain`, a regular expression
   *  (plain null) bounded. */
  bool NextHit(std::u16string_view row, std::size_t from, std::u16string_view find, bool bCase,
               const find::TFindPattern* plain, std::size_t& s, std::size_t& e, std::size_t to = std::u16string_view::npos);
  void PaintPiece(platform::qt::TCanvas& Canvas, int Row, const platform::TRect& Rect, std::size_t s, std::size_t e,
                  TColor Bk, TColor Text, bool bNoScroll, const TCellView& Cells, bool& bPastRight);
  /** Places a regular expression's pass over a very long row from its start took up from,
   *  every kRegexPlaceSpacing characters or so: a view far along the row resumes at the last one
   *  left of it instead of searching from the row's start at every paint. A place the pass
   *  reached carries everything about the pass there (hits before it end at it or before), so
   *  the hits from it on are those of a pass from the start. Kept while the row's text stands. */
  struct TRegexPlaces {
    int Row = -1;
    const char16_t* Data = nullptr;
    std::size_t Size = 0;
    std::uint64_t Stamp = 0;
    std::size_t Digest = 0;
    std::u16string Key;
    std::vector<std::size_t> Places;  // ascending
  };
  static constexpr std::size_t kRegexPlaceSpacing = 65536;
  /** The places of `key`'s pass over `row` (emptied when the row changed). */
  TRegexPlaces& RegexPlaces(int Row, std::u16string_view row, const std::u16string& key);
  static void RemoveFromList(TElWideStringList& list, std::u16string_view ws, bool bGreedy, bool bInstant);
  static int IndexOfCaseless(const TElWideStringList& list, std::u16string_view ws);

  TQXCustomMemo& M;
  // No row carries find marks (a fresh document has none; a removal clears them).
  bool FFindRowsClean = true;
  std::unordered_map<std::u16string, std::unique_ptr<common::TBoundedPattern>> FPatterns;
  std::unordered_set<std::u16string> FBadPatterns;
  std::unique_ptr<common::TBoundedMatcher> FMatcher;
  std::vector<TRegexPlaces> FRegexPlaces;  // a few rows and expressions, the latest last
};

}  // namespace wexo
