/** @file QXMemoFonts.h
 *  The editor's character grid: its two fonts turned into the cell size, the fixed-pitch
 *  decision and the tab stop; pixel widths and caret positions inside a row (a cell count for
 *  fixed-pitch Latin rows, shaped layouts otherwise, kept per row so that caret and mouse code
 *  stay fast on long complex-script rows); and the weight variants of a font family. */
#pragma once

#include "memo/control/QXMemoTypes.h"
#include "memo/view/QXMemoAdvances.h"
#include "platform/qt/Canvas.h"
#include "platform/qt/Fonts.h"

#include <QFont>
#include <QFontMetricsF>
#include <QString>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QPaintDevice;
class QTextLayout;

namespace wexo {

using platform::qt::TCanvas;
using platform::qt::TFont;

/** One weight slot: the family-name suffixes that name a face of this weight on systems that
 *  install weights as families of their own, and the weight drawn when no such face exists. */
struct TFontWeightSlot {
  int Weight;
  std::u16string_view Suffix;
  std::u16string_view AltSuffix;
  int Fallback;
};

inline constexpr std::array<TFontWeightSlot, 11> kFontWeightSlots{{
    {100, u" Thin", u"", 200},
    {200, u" ExtraLight", u" UltraLight", 300},
    {300, u" Light", u"", 350},
    {350, u" SemiLight", u"", 400},
    {400, u"", u"", 400},
    {500, u" Medium", u"", 400},
    {600, u" SemiBold", u" DemiBold", 700},
    {700, u" Bold", u"", 700},
    {800, u" ExtraBold", u" UltraBold", 700},
    {900, u" Black", u" Heavy", 700},
    {950, u" ExtraBlack", u" UltraBlack", 700},
}};

/** The slot of a weight in kFontWeightSlots; 4 (regular) for a weight not in the table. */
[[nodiscard]] int FontWeightSlot(int weight) noexcept;

/** The weight variants of one family, through which styles of weights other than regular and
 *  bold are drawn. */
class TFontWeight {
public:
  TFontWeight(std::u16string_view AFontName, int ASize, TFontQuality AQuality);
  TFontWeight(const TFontWeight&) = delete;
  TFontWeight& operator=(const TFontWeight&) = delete;

  [[nodiscard]] const std::vector<std::unique_ptr<TFont>>& FontList() const noexcept { return FFontList; }
  /** The canvas font the variants stand for (not owned). */
  [[nodiscard]] TFont* NormalFont() const noexcept { return FNormalFont; }
  void SetNormalFont(TFont* value) noexcept { FNormalFont = value; }
  /** The slot font of a weight of the table; regular for any other weight. */
  [[nodiscard]] TFont& GetFont(int AWeight);
  /** Makes ACanvas draw in the given weight, or in the nearest one the table falls back to
   *  when the family has no face of it. Weights outside the table draw bold. */
  void SetCanvasFontWeight(TCanvas& ACanvas, int ABoldness);
  /** The weight the last SetCanvasFontWeight drew with. */
  [[nodiscard]] int DrawnWeight() const noexcept { return FDrawnWeight; }

private:
  [[nodiscard]] bool FaceInstalled(const std::u16string& family, int slot);

  std::u16string FFamily;
  std::vector<std::unique_ptr<TFont>> FFontList;
  TFont* FNormalFont = nullptr;
  int FDrawnWeight = 400;
  // The answers for the last family asked about (the painter asks for every segment): -1 not
  // asked yet, else 0 or 1.
  std::u16string FCheckedFamily;
  std::array<signed char, kFontWeightSlots.size()> FInstalled{};
};

/** Zoomed text stays between these sizes in points, however many steps the zoom holds: a
 *  font of no size has no cells to measure, and a huge one no row that fits. */
inline constexpr int kMinZoomedFontSize = 4;
inline constexpr int kMaxZoomedFontSize = 200;

/** The zoom steps brought within the bounds for a font of `basePoints` points (no steps are
 *  always allowed: the font handler keeps an odd base size within the bounds itself). */
[[nodiscard]] constexpr int ClampZoomSteps(int basePoints, int steps) noexcept {
  const long long low = std::min(0LL, static_cast<long long>(kMinZoomedFontSize) - basePoints);
  const long long high = std::max(0LL, static_cast<long long>(kMaxZoomedFontSize) - basePoints);
  return static_cast<int>(std::clamp(static_cast<long long>(steps), low, high));
}

/** The size in points of a font stored with `height` (negative: the character height in
 *  pixels at 96 DPI). */
[[nodiscard]] int PointSizeOfHeight(int height) noexcept;

/** What a font handler reads of the editor. Values out of range are clamped: a zero height
 *  takes the default −13, DPIs below 1 count as 96, tab sizes as 1 … 256, and zoom steps
 *  never take the size out of kMinZoomedFontSize … kMaxZoomedFontSize points. */
struct TFontSettings {
  std::u16string FontName = u"Courier New";
  /** Pixel height at ScreenDPI, negative for the character height (as fonts store it). */
  int FontHeight = -13;
  std::u16string AltFontName = u"Courier New";
  int AltFontHeight = -13;
  int FontIncreaseValue = 0;
  TFontQuality FontQuality = TFontQuality::fqDefault;
  int TabSize = 4;
  bool ColumnMode = false;
  bool BinaryMode = false;
  int CharSpaceEx = 0;
  int CurrentDPI = 96;
  int ScreenDPI = 96;
};

/** The metrics a font handler reads of a font, in the form the pitch rules test them. */
struct TTextMetricsInfo {
  int Height = 0;
  int AveCharWidth = 0;
  int InternalLeading = 0;
  int Overhang = 0;
  /** Low bit set for variable pitch; 0x02 outline, 0x04 scalable; family in the high nibble
   *  (0x10 serif, 0x20 sans serif, 0x30 fixed). */
  std::uint8_t PitchAndFamily = 0;
};

[[nodiscard]] TTextMetricsInfo GetTextMetricsInfo(const QFont& font);
/** The pitch test of the font handlers: the main font is fixed-pitch when the variable-pitch
 *  bit is clear; the alternative font only for the fixed families 0x30 and 0x36. */
[[nodiscard]] constexpr bool IsFixedPitch(const TTextMetricsInfo& metrics, bool alternative) noexcept {
  return alternative ? (metrics.PitchAndFamily == 0x30 || metrics.PitchAndFamily == 0x36)
                     : (metrics.PitchAndFamily & 0x01) == 0;
}

/** Options of one measuring call, as the editor holds them. */
struct TMeasureOptions {
  bool UseRTL = false;
  bool BinaryMode = false;
  bool ShowSpaces = false;
  bool IsASCII = false;
  /** The document map's cell width (its own font's). */
  int MapCellWidth = 0;
  /** Tab stop in pixels when it differs from the handlers' (a tab size set since); 0: theirs. */
  int TabInt = 0;
};

/** The editor's fonts and text metrics: the results of the font handlers and the measuring of
 *  rows. Lives on the GUI thread. */
class TQXMemoFonts {
public:
  TQXMemoFonts();
  ~TQXMemoFonts();
  TQXMemoFonts(const TQXMemoFonts&) = delete;
  TQXMemoFonts& operator=(const TQXMemoFonts&) = delete;

  /** The main font's handler; true when the canvas font's name or size changed. */
  bool FontChanged(const TFontSettings& settings);
  /** The alternative font's handler; true when the canvas font's name or size changed. */
  bool AltFontChanged(const TFontSettings& settings);

  [[nodiscard]] TCellSize CellSize() const noexcept { return FCellSize; }
  [[nodiscard]] bool MonospacedFont() const noexcept { return FMonospacedFont; }
  [[nodiscard]] bool DisableBoldItalic() const noexcept { return FDisableBoldItalic; }
  [[nodiscard]] bool InternalFontLeading() const noexcept { return FInternalFontLeading; }
  [[nodiscard]] int TextLead() const noexcept { return FTextLead; }
  [[nodiscard]] int TabInt() const noexcept { return FTabInt; }
  [[nodiscard]] int DocMapTabInt() const noexcept { return FDocMapTabInt; }

  /** The editor's fonts as the handlers left them, and the fonts of its canvases. */
  [[nodiscard]] TFont& Font() noexcept { return FFont; }
  [[nodiscard]] TFont& AltFont() noexcept { return FAltFont; }
  [[nodiscard]] const TFont& ControlFont() const noexcept { return FControlFont; }
  [[nodiscard]] const TFont& BufferFont() const noexcept { return FBufferFont; }
  [[nodiscard]] const TFont& MapFont() const noexcept { return FMapFont; }
  [[nodiscard]] TFontWeight* FontWeight() const noexcept { return FFontWeight.get(); }
  [[nodiscard]] TFontWeight* FontWeightAlt() const noexcept { return FFontWeightAlt.get(); }
  /** Hands the weight cache a handler built over to its owner (the editor). */
  [[nodiscard]] std::unique_ptr<TFontWeight> TakeFontWeight() noexcept { return std::move(FFontWeight); }
  [[nodiscard]] std::unique_ptr<TFontWeight> TakeFontWeightAlt() noexcept { return std::move(FFontWeightAlt); }

  /** The font the printer measures with, and the printer (nullptr: the screen's metrics). */
  void SetPrinterFont(const QFont& font, QPaintDevice* printer);
  /** The document map's font (the handlers set it from the font; the map may replace it). */
  void SetMapFont(const TFont& font);

  /** Width in pixels of the first CharX characters of `row` (missing characters count as
   *  spaces): a cell count for fixed-pitch Latin rows, else the shaped row's caret position.
   *  `rowIndex` keys the layout cache; -1 measures without caching. */
  [[nodiscard]] int TextLength(int rowIndex, std::u16string_view row, int CharX, bool bPrinter, bool bDocumentMap,
                               const TMeasureOptions& options);
  /** How a caret's width was found, so that a character typed at that caret can be measured
   *  from it. The caller keeps one for its caret; Row -1: nothing to go on. */
  struct TCaretMeasure {
    int Row = -1;
    int CharX = 0;
    int CellWidth = 0;
    std::size_t Length = 0;         // of the row then
    std::uint64_t Fingerprint = 0;  // of the row's text then
    double Width = 0;               // before CharX, exact (a sum of whole 1/64 pixels)
    bool Cells = false;             // a fixed-pitch Latin row: a cell per character
    std::uint64_t Generation = 0;
    TMeasureOptions Options;
  };
  /** TextLength on the screen that notes in `measure` how it was found. */
  [[nodiscard]] int CaretTextLength(int rowIndex, std::u16string_view row, int CharX, const TMeasureOptions& options,
                                    TCaretMeasure& measure);
  /** What TextLength gives for CharX + 1 of `row`, when `row` is the row `measure` measured at
   *  CharX with `typed` put in at CharX: from the width noted, without going over the row again.
   *  False when the row must be measured (the row or the fonts changed since, or the character
   *  needs the row's layout); `measure` then holds nothing, else it describes `row` at CharX + 1. */
  [[nodiscard]] bool TypedTextLength(int rowIndex, std::u16string_view row, int CharX, char16_t typed,
                                     const TMeasureOptions& options, TCaretMeasure& measure, int& x);
  /** Turns the columns x1, x2, x3 of the row into pixel offsets (leading edges) in place.
   *  `visual` is the row with control characters made visible; `row` the stored text (its
   *  Latin-1 check picks the cell count). Columns past the end extend by whole cells. `font`
   *  replaces the canvas font when given. */
  void TextPoints(int rowIndex, std::u16string_view row, std::u16string_view visual, int& x1, int& x2, int& x3,
                  bool bDocumentMap, const TMeasureOptions& options, const TFont* font = nullptr);

  /** The column at pixel x of the row (the nearest character boundary, so a click on the right
   *  half of a character gives the column after it), at most the row's length; width receives
   *  the row's pixel width. Cells for fixed-pitch Latin rows, the cached shaped row otherwise. */
  [[nodiscard]] int CharFromX(int rowIndex, std::u16string_view row, long long x, const TMeasureOptions& options,
                              long long& width);
  /** Names the document's text as it stands (it changes with every edit). With it, what is
   *  learnt of a long row (whether every character takes a cell) is kept while the row stands,
   *  so that measuring a position on it costs what the position's part costs, not the row's
   *  length; without it, every call reads the row through. */
  void SetTextStamp(std::function<std::uint64_t()> stamp) { FTextStamp = std::move(stamp); }
  /** Long rows read through so far to learn whether they are cells (for tests and benchmarks). */
  [[nodiscard]] std::uint64_t LongRowsRead() const noexcept { return FLongRowsRead; }
  /** Pixel width of one blank in the buffer's font. */
  [[nodiscard]] int BlankWidth() const;
  /** Forgets the shaped rows (after an edit of many rows; a changed row is noticed anyway). */
  void ClearLayoutCache();
  [[nodiscard]] std::uint64_t LayoutCacheHits() const noexcept { return FCacheHits; }
  [[nodiscard]] std::uint64_t LayoutCacheMisses() const noexcept { return FCacheMisses; }
  /** Per-character advances for fitting row text into a width (the word wrap's measure). */
  [[nodiscard]] TQXMemoAdvances& CharAdvances() noexcept { return FCharAdvances; }
  /** Layouts made so far (a row in pieces makes one per piece it measures). */
  [[nodiscard]] std::uint64_t PiecesShaped() const noexcept { return FPiecesShaped; }

private:
  struct CachedLayout;
  /** What is known of a long row while its text stands. */
  struct LongRowNote {
    int Row = -1;
    const char16_t* Data = nullptr;
    std::size_t Length = 0;
    std::size_t Digest = 0;
    std::uint64_t Stamp = 0;
    bool Plain = false;
    // The shaped row CharFromX found for it (valid while its serial stands), with the options
    // that made its text visible.
    CachedLayout* Shaped = nullptr;
    std::uint64_t ShapedSerial = 0;
    TMeasureOptions ShapedOptions;
  };
  /** Whether the row holds only characters up to U+00FF and no tab (a cell each on a
   *  fixed-pitch font); a long row's answer is kept while its text stands. */
  [[nodiscard]] bool PlainRow(int rowIndex, std::u16string_view row);
  /** The note of a long row whose text stands, nullptr when there is none. */
  [[nodiscard]] LongRowNote* NoteOf(int rowIndex, std::u16string_view row);
  bool Changed(const TFontSettings& settings, bool alternative);
  CachedLayout& Layout(int rowIndex, std::u16string_view text, const QFont& font, QPaintDevice* device, int tabWidth,
                       bool rtl);
  void MakeVisible(std::u16string& text, const TMeasureOptions& options) const;
  /** Where the caret stands after CharX characters of `visual` in the buffer's font, from the
   *  characters' own advances, without laying the row out; false when the row needs its layout
   *  (shaping, tabs, surrogates, a font that kerns). Gives what the layout gives. */
  bool AdvanceSum(std::u16string_view visual, int CharX, int& x, double* exact = nullptr);
  /** The advance of one unit in the buffer's font, measured once (NaN: it needs the row's layout);
   *  FAdvances must be of this generation. */
  float AdvanceOf(char16_t c, std::optional<QFontMetricsF>& metrics);
  int MeasureText(int rowIndex, std::u16string_view row, int CharX, bool bPrinter, bool bDocumentMap,
                  const TMeasureOptions& options, TCaretMeasure* measure);
  [[nodiscard]] int TabStop(const TMeasureOptions& options) const noexcept;

  TFont FFont;
  TFont FAltFont;
  TFont FControlFont;
  TFont FBufferFont;
  TFont FMapFont;
  QFont FPrinterFont;
  QPaintDevice* FPrinter = nullptr;
  std::unique_ptr<TFontWeight> FFontWeight;
  std::unique_ptr<TFontWeight> FFontWeightAlt;

  TCellSize FCellSize;
  bool FMonospacedFont = false;
  bool FDisableBoldItalic = false;
  bool FInternalFontLeading = false;
  int FTextLead = 0;
  int FTabInt = 0;
  int FDocMapTabInt = 0;

  std::u16string FWorkBuffer;
  std::function<std::uint64_t()> FTextStamp;
  std::array<LongRowNote, 4> FLongRows;
  std::size_t FNextLongRow = 0;
  std::uint64_t FLongRowsRead = 0;
  std::uint64_t FLayoutSerial = 0;
  // The buffer font's advance of each UTF-16 unit (negative: not measured yet; NaN: the row
  // needs its layout), for the generation of fonts it was measured in.
  std::vector<float> FAdvances;
  std::uint64_t FAdvancesGeneration = ~std::uint64_t{0};
  bool FFontKerns = false;
  std::vector<std::unique_ptr<CachedLayout>> FLayouts;
  std::uint64_t FGeneration = 0;
  std::uint64_t FUseCounter = 0;
  std::uint64_t FCacheHits = 0;
  std::uint64_t FCacheMisses = 0;
  TQXMemoAdvances FCharAdvances;
  std::uint64_t FPiecesShaped = 0;
};

}  // namespace wexo
