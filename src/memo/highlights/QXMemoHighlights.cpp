// Highlight lists and their overlay passes; the control's members that forward to them.
#include "memo/highlights/QXMemoHighlights.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <optional>

#include "common/BoundedRegex.h"
#include "memo/control/QXCustomMemo.h"
#include "memo/control/QXMemoUtils.h"
#include "memo/find/QXFindMatcher.h"
#include "platform/qt/Canvas.h"
#include "text/linestore/QXLineStyles.h"
#include "text/strings/TextHash.h"

namespace wexo {

using platform::TRect;
using platform::qt::TCanvas;

namespace {

// Keeps the editor's highlight lists and paints their hits over rows that are already drawn. The
// lists themselves live in the control; commands add or remove entries, and DrawRow runs one
// DrawHighlights pass for each list in use. A pass collects entries with their colours, steps
// through hits with NextHit, drops those the rules reject and gives the rest to PaintPiece,
// leaving out selected text. On very long rows in a fixed-pitch font, positions come from cell
// arithmetic and the search starts near the view. Entries ending in kInstantMark are temporary,
// and the mark is removed before searching.
bool EqualCaseless(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && find::EqualAt(a, 0, b, false);
}

bool Latin1WithoutTabs(std::u16string_view text) noexcept {
  // Blocks without an early exit inside, so that the compiler checks many characters at once:
  // the row can be millions of characters long.
  constexpr std::size_t kLatin1Block = 256;
  for (std::size_t i = 0; i < text.size(); i += kLatin1Block) {
    const std::size_t e = std::min(text.size(), i + kLatin1Block);
    unsigned outside = 0;
    for (std::size_t k = i; k < e; ++k) outside |= static_cast<unsigned>(text[k] > 0xFF) | static_cast<unsigned>(text[k] == u'\t');
    if (outside != 0) return false;
  }
  return true;
}

// Rows longer than this are placed in cells when they can be.
constexpr std::size_t kCellRowLength = 16 * 1024;

// The product is checked in floating point before any narrowing, since 400,000,000 * 8 would
// overflow an int; it comes back as INT32_MAX. For a positive b, a product below the limit also
// means that a fits an int.
int SaturatedProduct(std::size_t a, int b) {
  const long double product = static_cast<long double>(a) * b;
  return product >= INT32_MAX ? INT32_MAX : static_cast<int>(a) * b;
}

// The hue step of entry k.
int HueStep(int k) {
  static constexpr int kSteps[] = {0, 200, 300, 100, 350, 50, 250, 333, 66, 133, 286, 133, 233};
  // Past the table the step grows without bound, for example 23 * 20 = 460; EntryColor brings the
  // hue back into range.
  return k >= 0 && k < 13 ? kSteps[k] : 23 * k;
}

}  // namespace

// The memo is held by reference and must outlive this object. One matcher serves all regular
// expression searches.
TQXMemoHighlights::TQXMemoHighlights(TQXCustomMemo& memo) : M(memo), FMatcher(std::make_unique<common::TBoundedMatcher>()) {}

TQXMemoHighlights::~TQXMemoHighlights() = default;

// ---- Lists ------------------------------------------------------------------------------------

int TQXMemoHighlights::IndexOfCaseless(const TElWideStringList& list, std::u16string_view ws) {
  for (int i = 0; i < list.Count(); ++i)
    if (EqualCaseless(list.Get(i), ws)) return i;
  return -1;
}

// Clearing the flag makes the next RemoveHighlightFindsFromList walk the rows and wipe their find
// marks. The plain variant below leaves the flag as it is.
void TQXMemoHighlights::AddHighlightFindToList(std::u16string_view ws, bool bCase, bool bWord, bool bSkipTags) {
  FFindRowsClean = false;
  AddPlainHighlightFindToList(ws, bCase, bWord, bSkipTags);
}

// Replaces the list with one entry per line of ws, so a text of two lines gives two entries, which
// DrawHighlights matches to rows by FindId. The options go into the shared FindAllSettings, which
// the other passes read too.
void TQXMemoHighlights::AddPlainHighlightFindToList(std::u16string_view ws, bool bCase, bool bWord, bool bSkipTags) {
  TElWideStringList& list = *M.FHighlightFinds;
  list.Clear();
  for (const std::u16string& line : find::SplitAtBreaks(ws)) list.Add(line);
  M.FindAllSettings.bCase = bCase;
  M.FindAllSettings.bWord = bWord;
  M.FindAllSettings.bSkipTags = bSkipTags;
}

// An entry's place in the list decides its colour, so a text differing only in case is not added
// twice. The instant mark counts as part of the text: a temporary and a lasting entry of the same
// text can stand side by side.
void TQXMemoHighlights::AddHighlightSelectionToList(std::u16string_view ws) {
  if (IndexOfCaseless(*M.FHighlightSelections, ws) < 0) M.FHighlightSelections->Add(ws);
}

void TQXMemoHighlights::AddHighlightWordToList(std::u16string_view ws) {
  if (IndexOfCaseless(*M.FHighlightWords, ws) < 0) M.FHighlightWords->Add(ws);
}

// Unlike the selection and word lists, this one accepts the same text again. The options travel as
// the entry's object, and the painting pass skips entries without one.
void TQXMemoHighlights::AddHighlightExpression(std::u16string_view AString, bool bMatchCase, bool bMatchWholeWord,
                                               bool bMatchRegEx, TColor BackgroundColor, TColor TextColor) {
  auto* option = new THighlightExpressionOption;
  option->BackgroundColor = BackgroundColor;
  option->TextColor = TextColor;
  option->MatchCase = bMatchCase;
  option->MatchWholeWord = bMatchWholeWord;
  option->MatchRegEx = bMatchRegEx;
  M.FHighlightExpressionList->AddObject(AString, option);
}

void TQXMemoHighlights::RemoveHighlightFindsFromList() {
  TElWideStringList& list = *M.FHighlightFinds;
  // The walk over all rows is costly on a long document, so it is done only when entries exist and
  // the rows may still carry marks.
  if (list.Count() > 0 && !FFindRowsClean) {
    TQXMemoStrings& store = M.Lines();
    for (int i = 0; i < store.Count(); ++i) {
      TAttribute* a = store.OwnLineAttribute(i);
      // A row without an attribute of its own has no marks to reset.
      if (a == nullptr) continue;
      a->FindId = 0;
      a->FindWrapLen = 0;
      a->FindWrapPos = 0;
    }
    FFindRowsClean = true;
  }
  list.Clear();
}

// With bInstant, only temporary entries go, and ws and bGreedy are ignored. Otherwise the entry
// equal to ws is deleted; if there is none or ws is empty, bGreedy clears the whole list. From {a,
// b}, a greedy "B" removes b, while a greedy "x" removes both.
void TQXMemoHighlights::RemoveFromList(TElWideStringList& list, std::u16string_view ws, bool bGreedy, bool bInstant) {
  if (bInstant) {
    // Going backwards keeps the indexes of the entries still to be visited valid after a deletion.
    for (int i = list.Count(); i-- > 0;) {
      const std::u16string entry = list.Get(i);
      if (!entry.empty() && entry.back() == kInstantMark) list.Delete(i);
    }
    return;
  }
  if (!ws.empty()) {
    const int i = IndexOfCaseless(list, ws);
    if (i >= 0) list.Delete(i);
    else if (bGreedy) list.Clear();
  } else if (bGreedy) {
    list.Clear();
  }
}

void TQXMemoHighlights::RemoveHighlightSelectionFromList(std::u16string_view ws, bool bGreedy, bool bInstant) {
  RemoveFromList(*M.FHighlightSelections, ws, bGreedy, bInstant);
}

void TQXMemoHighlights::RemoveHighlightWordsFromList(std::u16string_view ws, bool bGreedy, bool bInstant) {
  RemoveFromList(*M.FHighlightWords, ws, bGreedy, bInstant);
}

// Only the first entry with this text is removed; further copies stay.
void TQXMemoHighlights::RemoveHighlightExpression(std::u16string_view AString) {
  TElWideStringList& list = *M.FHighlightExpressionList;
  const int i = IndexOfCaseless(list, AString);
  if (i >= 0) list.Delete(i);
}

int TQXMemoHighlights::GetHighlightFindRows() const { return M.FHighlightFinds->Count(); }

// ---- Commands ---------------------------------------------------------------------------------

std::u16string TQXMemoHighlights::GetWordToHighlight(bool bExpand) {
  // Without a selection the answer is the token at the caret. A selection over several rows, or on
  // a row that does not exist, gives an empty text, which the callers treat as nothing to do.
  int sx = 0, sy = 0, ex = 0, ey = 0;
  M.OrderedSelection(sx, sy, ex, ey);
  if (sx == ex && sy == ey) return M.TokenAtCursor();
  const TQXMemoStrings& store = M.Lines();
  if (sy != ey || sy < 0 || sy >= store.Count()) return {};
  const std::u16string_view row = store.GetLineView(sy);
  const int len = static_cast<int>(row.size());
  // The selection's columns can lie beyond the row's end, so both are clamped before they index
  // the row.
  sx = std::clamp(sx, 0, len);
  ex = std::clamp(ex, sx, len);
  // Widens the selection to whole tokens: in "foo bar", with the blank as separator, columns 5 to
  // 6 become 4 to 7.
  if (bExpand) {
    while (sx > 0 && !M.IsTokenSeparator(row[static_cast<std::size_t>(sx) - 1])) --sx;
    while (ex < len && !M.IsTokenSeparator(row[static_cast<std::size_t>(ex)])) ++ex;
    // The widened range also becomes the editor's selection, with the caret at its end, so a call
    // with bExpand is not a mere query.
    M.FSelStartX = sx, M.FSelStartY = sy, M.FSelEndX = ex, M.FSelEndY = sy;
    M.FCurX = ex, M.FCurY = sy;
    M.FPrevSelX = ex, M.FPrevSelY = sy;
    M.FOldCurX = M.FromRealCursorPos(ex, sy);
  }
  return std::u16string(row.substr(static_cast<std::size_t>(sx), static_cast<std::size_t>(ex - sx)));
}

// An instant highlight only adds the marked entry; no repaint is requested for it here.
void TQXMemoHighlights::acnHighlightSelection(bool bInstant) {
  if (M.FHexView) return;
  if (M.FMultiEditMode) M.ExitMultiEditMode();
  std::u16string text = M.GetSelectionText();
  if (text.empty()) return;
  if (bInstant) text.push_back(kInstantMark);
  AddHighlightSelectionToList(text);
  if (!bInstant) M.Invalidate();
}

void TQXMemoHighlights::acnHighlightText(bool bInstant) {
  if (M.FHexView) return;
  if (M.FMultiEditMode) M.ExitMultiEditMode();
  // The selection is widened only for a lasting highlight, so an instant one leaves the user's
  // selection alone.
  std::u16string word = GetWordToHighlight(!bInstant);
  if (word.empty()) return;
  M.FHighlightWholeWords = true;
  if (bInstant) word.push_back(kInstantMark);
  AddHighlightWordToList(word);
  if (!bInstant) M.Invalidate();
}

// The expression list is not touched.
void TQXMemoHighlights::acnUnhighlightAll() {
  M.FHighlightWords->Clear();
  M.FHighlightSelections->Clear();
  RemoveHighlightFindsFromList();
  M.Invalidate();
}

void TQXMemoHighlights::acnUnHighlightFoundText() {
  RemoveHighlightFindsFromList();
  M.Invalidate();
}

void TQXMemoHighlights::acnUnHighlightSelection() {
  // The call is greedy: when the word at the caret or selection is not in the list, all selection
  // highlights go. acnUnHighlightText does the same with the word list.
  RemoveHighlightSelectionFromList(GetWordToHighlight(false), true, false);
  M.Invalidate();
}

void TQXMemoHighlights::acnUnHighlightText() {
  RemoveHighlightWordsFromList(GetWordToHighlight(false), true, false);
  M.Invalidate();
}

// ---- Colours ----------------------------------------------------------------------------------

void TQXMemoHighlights::RGBToHSL(TColor c, double& h, double& s, double& l) {
  // The result has the hue in degrees and the other two in percent; pure red gives 0, 100, 50. Red
  // sits in the lowest byte of a TColor.
  c = platform::qt::colorToRGB(c);
  const double r = (c & 0xFF) / 255.0, g = ((c >> 8) & 0xFF) / 255.0, b = ((c >> 16) & 0xFF) / 255.0;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  l = (mx + mn) / 2;
  // Greys have no hue, and the branch below would divide by a zero difference.
  if (mx == mn) {
    h = s = 0;
  } else {
    const double d = mx - mn;
    s = l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
    // Adding 6 keeps the hue positive when red is largest and blue exceeds green.
    if (mx == r) h = (g - b) / d + (g < b ? 6 : 0);
    else if (mx == g) h = (b - r) / d + 2;
    else h = (r - g) / d + 4;
    h *= 60;
  }
  s *= 100;
  l *= 100;
}

TColor TQXMemoHighlights::HSLToRGB(double h, double s, double l) {
  s /= 100;
  l /= 100;
  // The offsets 0, 8 and 4 yield red, green and blue. For hue 120, saturation 100 and lightness
  // 50, k is 4, 0 and 8, giving 0, 255 and 0, which is pure green.
  const auto channel = [&](double n) {
    const double k = std::fmod(n + h / 30, 12);
    const double a = s * std::min(l, 1 - l);
    const double v = l - a * std::max(-1.0, std::min({k - 3, 9 - k, 1.0}));
    return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
  };
  return colors::RGB(channel(0), channel(8), channel(4));
}

// Half background and half base colour, turned by the entry's hue step so that neighbouring
// entries differ. If the mix is grey, turning the hue changes nothing and all entries look alike.
TColor TQXMemoHighlights::EntryColor(TColor Bk, TColor B, int k) {
  const TColor mixed = BlendColorsByPercent(platform::qt::colorToRGB(Bk), platform::qt::colorToRGB(B), 50);
  double h = 0, s = 0, l = 0;
  RGBToHSL(mixed, h, s, l);
  // For example 210 plus step 300 for k = 2 is 510, which the loop below reduces to 150.
  h += HueStep(k);
  while (h > 360) h -= 360;
  return HSLToRGB(h, s, l);
}

// DrawHighlights passes the memo's background here, not the entry's colour, so all entries of a
// pass share one text colour.
TColor TQXMemoHighlights::EntryTextColor(TColor Bk) {
  double h = 0, s = 0, l = 0;
  RGBToHSL(Bk, h, s, l);
  return l <= 40 ? colors::clWhite : colors::clBlack;
}

// ---- Painting ---------------------------------------------------------------------------------

std::size_t TQXMemoHighlights::PlainScanStart(std::u16string_view row, const find::TFindPattern& plain,
                                              std::size_t first) {
  // Hits that end before `first` do not show. A scan from the row's start meets the same hits
  // after a place that no hit spans (each hit is passed over whole or from its next character),
  // so the scan begins at such a place before the first hit that can show.
  const std::size_t m = std::max<std::size_t>(plain.Length(), 1);
  // With a text of 3 characters and first = 100, q starts at 97. A hit starting at 95 or 96 would
  // span that place; if one is found, q moves back to its start and is tested again.
  std::size_t q = first > m ? first - m : 0;
  for (int tries = 0; q > 0; ++tries) {
    // Giving up after 64 steps costs a scan from the row's start but keeps the result right.
    if (tries == 64) return 0;  // a text of one repeated piece: every place is spanned
    const std::size_t spanning = plain.Next(row, q - std::min(q, m - 1), std::min(row.size(), q + m - 1));
    if (spanning == find::npos || spanning >= q) break;
    q = spanning;
  }
  return q;
}

// Returns the remembered search places for a row and key. The reference holds only until the next
// call, which may drop or move entries, so the painting pass fetches it anew for each expression.
TQXMemoHighlights::TRegexPlaces& TQXMemoHighlights::RegexPlaces(int Row, std::u16string_view row,
                                                                const std::u16string& key) {
  const std::uint64_t stamp = M.TextStamp();
  const std::size_t digest = SampleDigest(row.data(), row.size());
  const auto kept = std::find_if(FRegexPlaces.begin(), FRegexPlaces.end(), [&](const TRegexPlaces& p) {
    return p.Row == Row && p.Key == key;
  });
  if (kept != FRegexPlaces.end()) {
    // The address, size, stamp and digest together tell whether the text is still the same. If
    // not, the places are emptied, because resuming from them could miss hits.
    if (kept->Data != row.data() || kept->Size != row.size() || kept->Stamp != stamp || kept->Digest != digest) {
      kept->Places.clear();
      kept->Data = row.data();
      kept->Size = row.size();
      kept->Stamp = stamp;
      kept->Digest = digest;
    }
    return *kept;
  }
  constexpr std::size_t kRegexPlaceRows = 8;
  // The entry added first makes room for the new one, which bounds the memory.
  if (FRegexPlaces.size() >= kRegexPlaceRows) FRegexPlaces.erase(FRegexPlaces.begin());
  return FRegexPlaces.emplace_back(TRegexPlaces{Row, row.data(), row.size(), stamp, digest, key, {}});
}

// A Width of 0 in the result tells the callers to measure the text instead.
TQXMemoHighlights::TCellView TQXMemoHighlights::CellView(std::u16string_view row, const TRect& Rect,
                                                          bool bNoScroll) const {
  // Measuring a very long row whole once per hit costs its length each time. In a fixed-pitch
  // font, Latin-1 without tabs up to the view's end stands in cells, as the measuring of rows
  // has it.
  TCellView cells;
  const int cellW = std::max(1, M.FCellSize.W);
  if (bNoScroll || M.FUseRTL || !M.FMemoFonts.MonospacedFont() || M.FCellSize.W <= 0) return cells;
  if (row.size() <= kCellRowLength) return cells;
  const std::int64_t left = std::max(0, M.FLeftCol);
  // A hit [s, e) shows when e * cellW + 1 > the scroll and its left edge lies before the right.
  const std::int64_t scroll = left * cellW;
  // With cells of 8, LeftCol 100 and a band 801 wide, the scroll is 800 and the last column is
  // (800 + 800 + 7) / 8 = 200.
  const std::int64_t last = (scroll + std::max(0, Rect.Width() - 1) + cellW - 1) / cellW;
  const auto lastColumn = static_cast<std::size_t>(std::min<std::int64_t>(last, static_cast<std::int64_t>(row.size())));
  // The test runs from the row's start, not from the view, because one tab or wide character
  // further left would shift every later column.
  if (!Latin1WithoutTabs(row.substr(0, lastColumn + 1))) return cells;
  cells.Width = cellW;
  cells.First = static_cast<std::size_t>(left);
  cells.Last = static_cast<std::size_t>(last);
  return cells;
}

// Finds the next hit at or after from and returns its half-open range. The bound to applies only
// to plain texts. A regular expression may give an empty range, so the caller has to move on by
// itself.
bool TQXMemoHighlights::NextHit(std::u16string_view row, std::size_t from, std::u16string_view find, bool bCase,
                                const find::TFindPattern* plain, std::size_t& s, std::size_t& e, std::size_t to) {
  // A start exactly at the row's end is allowed, since an expression can match the empty place
  // there.
  if (from > row.size()) return false;
  if (plain != nullptr) {
    s = plain->Next(row, from, std::min(to, row.size()));
    if (s == find::npos) return false;
    e = s + plain->Length();
    return true;
  }
  // The case flag is part of the key because it is compiled into the pattern. Patterns that fail
  // to compile are remembered as well and not tried again on each paint.
  std::u16string key(1, bCase ? u'1' : u'0');
  key += find;
  if (FBadPatterns.contains(key)) return false;
  auto it = FPatterns.find(key);
  if (it == FPatterns.end()) {
    auto compiled = common::TBoundedPattern::Compile(find, {.Caseless = !bCase, .Multiline = true});
    if (!compiled) {
      FBadPatterns.insert(key);
      return false;
    }
    it = FPatterns.emplace(key, std::move(compiled)).first;
  }
  const common::TRegexMatch match = FMatcher->Match(*it->second, row, from);
  if (match.Status == common::TRegexMatchStatus::LimitHit || match.Status == common::TRegexMatchStatus::Error) {
    // A pattern that runs into its limits would cost every paint of the row again: it is dropped.
    FPatterns.erase(it);
    FBadPatterns.insert(key);
    return false;
  }
  if (!match.Found()) return false;
  s = match.From;
  e = match.To;
  return true;
}

// Paints one piece of a hit over the row. The left-hand edge decides whether the scan may stop:
// bPastRight is set once a piece starts beyond the band, and later hits lie further right.
void TQXMemoHighlights::PaintPiece(TCanvas& Canvas, int Row, const TRect& Rect, std::size_t s, std::size_t e, TColor Bk,
                                   TColor Text, bool bNoScroll, const TCellView& Cells, bool& bPastRight) {
  // Empty pieces arise from expressions that match nothing.
  if (e <= s) return;
  int x1 = static_cast<int>(s), x2 = static_cast<int>(e), unused = 0;
  if (Cells.Width > 0) {
    x1 = SaturatedProduct(s, Cells.Width);
    x2 = SaturatedProduct(e, Cells.Width);
  } else {
    M.TextPoints(Row, x1, x2, unused, bNoScroll, &Canvas);
  }
  const int scroll = bNoScroll ? 0 : M.FLeftCol * std::max(1, M.FCellSize.W);
  const int left = Rect.Left + x1 - scroll + 1;
  const int right = Rect.Left + x2 - scroll + 1;
  if (left >= Rect.Right) {
    bPastRight = true;
    return;
  }
  // A piece left of the band is just skipped, since the next one may be visible.
  if (right <= Rect.Left) return;
  const TRect piece{std::max(left, Rect.Left), Rect.Top, std::min(right, Rect.Right), Rect.Bottom};
  QPainter& painter = Canvas.Painter();
  const QRect area(piece.Left, piece.Top, piece.Width(), piece.Height());
  if (bNoScroll) {
    // The document map's rows are too small for text: the colour alone marks the hit.
    painter.fillRect(area, platform::qt::toQColor(Bk));
    return;
  }
  // The whole piece is drawn from its true left edge, even if that is scrolled out, and the clip
  // cuts it; starting at the visible edge would misplace the glyphs.
  std::u16string text(M.Lines().GetLineView(Row).substr(s, e - s));
  const bool terminal = M.FIsASCII && M.FFont.family() == QStringLiteral("Terminal");
  if (M.FShowSpaces && !terminal) std::replace(text.begin(), text.end(), u' ', u'\u00B7');
  painter.save();
  painter.setClipRect(area, Qt::IntersectClip);
  painter.fillRect(area, platform::qt::toQColor(Bk));
  // The painter's save does not cover the canvas's own font, so that is put back separately.
  const platform::qt::TFont saved = Canvas.Font();
  platform::qt::TFont font = M.FMemoFonts.BufferFont();
  font.SetColor(Text);
  font.SetStyle({});
  Canvas.Font() = font;
  Canvas.Brush().Style = platform::qt::TBrushStyle::bsClear;
  // The last argument is the scrolled start of the row, so tabs inside the piece use the row's tab
  // stops and not ones counted from the piece.
  Canvas.TabbedTextOut(left, Rect.Top + M.FTextLead, text, M.FTabInt, Rect.Left - scroll + 1);
  Canvas.Font() = saved;
  painter.restore();
}

// The order of the passes matters: where hits overlap, a later pass paints over an earlier one, so
// expressions end up on top.
void TQXMemoHighlights::DrawRow(TCanvas& Canvas, int Row, const TRect& Rect, bool bDocumentMap) {
  if (M.FSmartHighlightOptions.Enabled && !M.FAutoHighlightWordString.empty())
    DrawHighlights(Canvas, Row, Rect, false, M.FSmartHighlightOptions.CaseSensitive,
                   !M.FSmartHighlightOptions.OnlyWholeWords, true, bDocumentMap, false);
  // Words are matched with exact case. The selection pass further down does not ask for that, but
  // follows the case setting of the last find.
  if (M.FHighlightWords->Count() > 0) DrawHighlights(Canvas, Row, Rect, false, true, false, false, bDocumentMap, false);
  if (M.FHighlightFinds->Count() > 0)
    DrawHighlights(Canvas, Row, Rect, true, M.FindAllSettings.bCase, false, false, bDocumentMap, false);
  if (M.FHighlightSelections->Count() > 0) DrawHighlights(Canvas, Row, Rect, false, false, true, false, bDocumentMap, false);
  if (M.FHighlightExpressionList->Count() > 0) DrawHighlights(Canvas, Row, Rect, false, false, false, false, bDocumentMap, true);
}

// The flags choose the list: expressions first, then finds, then the automatic word; otherwise
// bAnywhere picks selections over words. bAnywhere also lifts the whole-word rule, which is how
// DrawRow passes on the smart highlight's option.
void TQXMemoHighlights::DrawHighlights(TCanvas& Canvas, int Row, const TRect& Rect, bool bFind, bool bCase,
                                       bool bAnywhere, bool bAutoWord, bool bNoScroll, bool bExpressions) {
  TQXMemoStrings& store = M.Lines();
  if (M.Closing() || Row < 0 || Row >= store.Count()) return;
  const TFindAllSettings& fa = M.FindAllSettings;
  if (bFind && fa.bFindReplace && !M.FSearchHighlightEnabled) return;
  if (bExpressions && M.FHighlightExpressionList->Count() == 0) return;
  int sx = 0, sy = 0, ex = 0, ey = 0;
  M.OrderedSelection(sx, sy, ex, ey);
  // A column selection is a rectangle in display columns, so its two corners are converted and
  // ordered by column on their own.
  if (M.FColumnMode) {
    sx = M.FromRealCursorPos(M.FSelStartX, M.FSelStartY);
    ex = M.FromRealCursorPos(M.FSelEndX, M.FSelEndY);
    if (sx > ex) std::swap(sx, ex);
  }
  const bool hasSelection = !(sx == ex && sy == ey);
  if (hasSelection && sy != ey && !M.FColumnMode && Row > sy && Row < ey) return;  // the whole row is selected
  if (bFind && fa.bSelection && (Row < fa.StartY || Row > fa.EndY)) return;
  if (bFind && fa.bCursor && Row < fa.StartY) return;
  const std::u16string_view row = store.GetLineView(Row);
  if (row.empty()) return;
  const TAttribute& attr = store.GetLineAttribute(Row);

  // The selected part of this row, in characters: hits are painted outside it only.
  std::size_t selFrom = 0, selTo = 0;
  if (hasSelection && Row >= sy && Row <= ey) {
    if (M.FColumnMode) {
      // The same display column can be a different character on each row, so the rectangle is
      // converted for this row.
      selFrom = static_cast<std::size_t>(std::max(0, M.ToRealCursorPos(sx, Row)));
      selTo = static_cast<std::size_t>(std::max(0, M.ToRealCursorPos(ex, Row)));
    } else {
      selFrom = Row == sy ? static_cast<std::size_t>(std::max(sx, 0)) : 0;
      // If the selection continues on the next row, the bound lies one past the row's length, so
      // no hit can reach beyond it.
      selTo = Row == ey ? static_cast<std::size_t>(std::max(ex, 0)) : row.size() + 1;
    }
  }

  // Entries and their colours.
  struct TEntry {
    std::u16string Text;
    TColor Bk, Fg;
    const THighlightExpressionOption* Option = nullptr;
  };
  std::vector<TEntry> entries;
  if (bExpressions) {
    const TElWideStringList& list = *M.FHighlightExpressionList;
    for (int i = 0; i < list.Count(); ++i) {
      const auto* o = dynamic_cast<const THighlightExpressionOption*>(list.GetObject(i));
      if (o != nullptr) entries.push_back({list.Get(i), o->BackgroundColor, o->TextColor, o});
    }
  } else if (bFind) {
    const TElWideStringList& list = *M.FHighlightFinds;
    const TColor bk = fa.bFindReplace ? M.FSearchHighlightColor : M.FHighlightFindColor;
    const TColor fg = fa.bFindReplace ? M.FSearchHighlightTextColor : M.FHighlightFindColorText;
    int index = 0;
    if (list.Count() > 1) {
      // In a find of several lines, a row shows only the line its FindId names, counted from 1.
      // Ids 1, 2, 3 on successive rows pick entries 0, 1, 2; an id of 3 below a row with id 1
      // picks none.
      const int id = attr.FindId;
      if (id == 1 || (id >= 2 && Row > 0 && store.GetLineAttribute(Row - 1).FindId == id - 1)) index = id - 1;
      else index = -1;
    }
    if (index >= 0 && index < list.Count()) entries.push_back({list.Get(index), bk, fg});
    else if (list.Count() > 1 && attr.FindWrapLen == 0) return;
  } else if (bAutoWord) {
    entries.push_back({M.FAutoHighlightWordString, M.FSearchHighlightColor, M.FSearchHighlightTextColor});
  } else {
    const TElWideStringList& list = bAnywhere ? *M.FHighlightSelections : *M.FHighlightWords;
    const TColor base = bAnywhere ? M.FHighlightSelectionColor : M.FHighlightWordsColor;
    const TColor fg = EntryTextColor(M.FBkColor);
    for (int i = 0; i < list.Count(); ++i) entries.push_back({list.Get(i), EntryColor(M.FBkColor, base, i), fg});
  }

  const TCellView cells = CellView(row, Rect, bNoScroll);
  const bool findMulti = bFind && M.FHighlightFinds->Count() > 1;
  for (TEntry& entry : entries) {
    if (!entry.Text.empty() && entry.Text.back() == kInstantMark) entry.Text.pop_back();
    if (entry.Text.empty()) return;
    bool pastRight = false;
    // A hit is split around the selection: for 2 to 10 with 4 to 6 selected, the pieces 2 to 4 and
    // 6 to 10 are painted.
    const auto paint = [&](std::size_t s, std::size_t e) {
      // Only what lies outside the selection.
      if (selTo > selFrom) {
        if (s < selFrom)
          PaintPiece(Canvas, Row, Rect, s, std::min(e, selFrom), entry.Bk, entry.Fg, bNoScroll, cells, pastRight);
        if (e > selTo && !pastRight)
          PaintPiece(Canvas, Row, Rect, std::max(s, selTo), e, entry.Bk, entry.Fg, bNoScroll, cells, pastRight);
      } else {
        PaintPiece(Canvas, Row, Rect, s, e, entry.Bk, entry.Fg, bNoScroll, cells, pastRight);
      }
    };
    if (bFind && store.IsLineWrapped(Row) && attr.FindWrapLen > 0)
      paint(0, std::min(row.size(), static_cast<std::size_t>(attr.FindWrapLen)));
    bool regEx = false, exact = false;
    if (entry.Option != nullptr) {
      regEx = entry.Option->MatchRegEx;
      exact = entry.Option->MatchCase;
    } else if (bFind) {
      regEx = fa.bRegEx;
      exact = fa.bCase || bCase;
    } else {
      exact = bCase || fa.bCase;
    }
    // An expression brings its own whole-word setting. Finds are excluded here because they test
    // fa.bWord with their own delimiters below.
    const bool wholeWordRule = entry.Option != nullptr ? entry.Option->MatchWholeWord : (!bFind && !bAnywhere);
    std::size_t from = 0, s = 0, e = 0;
    bool firstHit = true;
    std::optional<find::TFindPattern> plain;
    if (!regEx) plain.emplace(entry.Text, exact);
    // On a row in cells, a plain text is looked for only where its hits can reach the view.
    std::size_t to = std::u16string_view::npos;
    if (cells.Width > 0 && plain) {
      // Adding the text's length lets a hit that starts in the last visible column be found whole.
      to = cells.Last + plain->Length();
      from = PlainScanStart(row, *plain, cells.First);
      if (from > 0) {
        // The pass would have stopped at the row's first hit when that hit is not at its start.
        if (findMulti && attr.FindId >= 2 && NextHit(row, 0, entry.Text, exact, &*plain, s, e, to) && s != 0)
          from = find::npos;
        firstHit = false;
      }
    }
    // A regular expression on a row in cells goes on from the last place its pass reached left
    // of the view. Only the expressions' own pass: a find's pass depends on the find's settings.
    TRegexPlaces* places = nullptr;
    if (cells.Width > 0 && !plain && !bFind) {
      // The delimiters and the whole-word flag belong in the key because they decide which hits
      // are rejected, and with that where the search goes on.
      const std::u16string key = std::u16string(1, exact ? u'1' : u'0') + (wholeWordRule ? u'1' : u'0') +
                                 M.FCachedDelimiters + u'\0' + entry.Text;
      places = &RegexPlaces(Row, row, key);
      // The places are in rising order, so this finds the last one not beyond the view's first
      // column: with 5000 and 10000 stored and the view at 9000, the search resumes at 5000.
      const auto after = std::upper_bound(places->Places.begin(), places->Places.end(), cells.First);
      if (after != places->Places.begin()) {
        from = *std::prev(after);
        firstHit = false;
      }
    }
    // Places are stored only at a minimum distance, which keeps the list short and in rising
    // order.
    const auto notePlace = [&] {
      if (places != nullptr && from != find::npos && from > (places->Places.empty() ? 0 : places->Places.back()) + kRegexPlaceSpacing)
        places->Places.push_back(from);
    };
    while (!pastRight && from != find::npos && NextHit(row, from, entry.Text, exact, plain ? &*plain : nullptr, s, e, to)) {
      notePlace();
      // An empty hit moves the search on by one character; otherwise the loop would find it
      // forever.
      const std::size_t next = e > s ? e : s + 1;
      const bool isFirst = firstHit;
      firstHit = false;
      if (bFind) {
        const std::u16string_view user = M.FUserDelimiters;
        const auto delimited = [&](std::size_t at) { return find::IsFindDelimiter(row[at], user); };
        const bool word = (s == 0 || delimited(s - 1)) && (e >= row.size() || delimited(e));
        bool reject = (fa.bWord && !word) || (fa.bSkipTags && find::IsTagNameHit(row, s));
        if (!reject && (fa.bSkipStrings || fa.bSkipComments)) {
          const int kind = M.LineStyles().GetCommentOrStringAt(Row, static_cast<int>(s));
          reject = (kind == 2 && fa.bSkipStrings) || (kind == 1 && fa.bSkipComments);
        }
        if (reject) {
          // After a rejection the search resumes one character on, not behind the hit. For
          // whole-word "a a" in "ba a a", the hit at 1 is rejected, and the valid one at 3 begins
          // inside it.
          from = s + 1;
          continue;
        }
        // A column range limits every row by both columns; a normal range limits only its first
        // and last row.
        if (fa.bSelection) {
          const bool inside = fa.bColumn ? (static_cast<int>(s) >= fa.StartX && static_cast<int>(e) <= fa.EndX)
                                         : !((Row == fa.StartY && static_cast<int>(s) < fa.StartX) ||
                                             (Row == fa.EndY && static_cast<int>(e) > fa.EndX));
          if (!inside) {
            from = next;
            continue;
          }
        }
        if (fa.bCursor && Row == fa.StartY && static_cast<int>(s) < fa.StartX) {
          from = next;
          continue;
        }
        // A match over several lines must reach the end of its first row and start at column 0 on
        // the following ones. Only the first hit can start there, so a later start ends the
        // search.
        if (findMulti) {
          if (attr.FindId == 1 && e < row.size()) {
            from = next;
            continue;
          }
          if (attr.FindId >= 2 && isFirst && s != 0) break;
        }
      } else if (wholeWordRule) {
        // A hit enclosed in angle brackets counts as whole, whatever stands next to it.
        const bool tag = e - s >= 2 && row[s] == u'<' && row[e - 1] == u'>';
        const bool separated = (s == 0 || M.IsTokenSeparator(row[s - 1])) && (e >= row.size() || M.IsTokenSeparator(row[e]));
        if (!tag && !separated) {
          from = s + 1;
          continue;
        }
      }
      paint(s, e);
      from = next;
    }
    // FindWrapPos counts from 1, with 0 meaning none; the row is painted from that character to
    // its end.
    if (bFind && !pastRight && attr.FindWrapPos > 0 && static_cast<std::size_t>(attr.FindWrapPos) <= row.size())
      paint(static_cast<std::size_t>(attr.FindWrapPos - 1), row.size());
  }
}

// ---- The control's members -----------------------------------------------------------------------

void TQXCustomMemo::DrawHighlights(TCanvas& Canvas, int Line, const TRect& Band, bool bDocumentMap) {
  // For the document map, DrawRow turns the flag into bNoScroll, so hits are filled with colour
  // and no text is drawn.
  FHighlights->DrawRow(Canvas, Line, Band, bDocumentMap);
}

void TQXCustomMemo::AddHighlightFindToList(std::u16string_view ws, bool bCase, bool bWord, bool bSkipTags) {
  FHighlights->AddHighlightFindToList(ws, bCase, bWord, bSkipTags);
}
void TQXCustomMemo::AddHighlightSelectionToList(std::u16string_view ws) { FHighlights->AddHighlightSelectionToList(ws); }
void TQXCustomMemo::AddHighlightWordToList(std::u16string_view ws) { FHighlights->AddHighlightWordToList(ws); }
void TQXCustomMemo::AddHighlightExpression(std::u16string_view AString, bool bMatchCase, bool bMatchWholeWord,
                                           bool bMatchRegEx, TColor BackgroundColor, TColor TextColor) {
  FHighlights->AddHighlightExpression(AString, bMatchCase, bMatchWholeWord, bMatchRegEx, BackgroundColor, TextColor);
}
void TQXCustomMemo::RemoveHighlightFindsFromList() { FHighlights->RemoveHighlightFindsFromList(); }
void TQXCustomMemo::RemoveHighlightSelectionFromList(std::u16string_view ws, bool bGreedy, bool bInstant) {
  FHighlights->RemoveHighlightSelectionFromList(ws, bGreedy, bInstant);
}
void TQXCustomMemo::RemoveHighlightWordsFromList(std::u16string_view ws, bool bGreedy, bool bInstant) {
  FHighlights->RemoveHighlightWordsFromList(ws, bGreedy, bInstant);
}
void TQXCustomMemo::RemoveHighlightExpression(std::u16string_view AString) { FHighlights->RemoveHighlightExpression(AString); }
// This is the number of lines in the searched text, not the number of rows with hits.
int TQXCustomMemo::GetHighlightFindRows() const { return FHighlights->GetHighlightFindRows(); }

}  // namespace wexo
