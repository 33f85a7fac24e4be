/** @file QXMemoFonts.cpp */
#include "memo/view/QXMemoFonts.h"

#include "platform/Dpi.h"
#include "text/strings/QXUniUtils.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace wexo {

namespace {

using platform::qt::fsBold;
using platform::qt::fsItalic;
using platform::qt::fsUnderline;

// Shaped rows kept: the visible rows of a tall window plus the caret's row.
constexpr std::size_t kLayoutCacheSize = 96;

QString toQString(std::u16string_view text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

int roundHalfEven(double value) { return platform::RoundHalfEven(value); }

int saturate(long long value) {
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

/** The row holds only characters up to U+00FF and no tab: every character takes one cell. */
bool isLatin1WithoutTabs(std::u16string_view row) noexcept {
  for (const char16_t c : row)
    if (c > 0xFF || c == u'\t') return false;
  return true;
}

bool sameName(std::u16string_view a, std::u16string_view b) {
  return toQString(a).compare(toQString(b), Qt::CaseInsensitive) == 0;
}

TFontSettings clamped(TFontSettings settings) {
  if (settings.FontHeight == 0) settings.FontHeight = -13;
  if (settings.AltFontHeight == 0) settings.AltFontHeight = -13;
  settings.FontHeight = std::clamp(settings.FontHeight, -2000, 2000);
  settings.AltFontHeight = std::clamp(settings.AltFontHeight, -2000, 2000);
  if (settings.CurrentDPI < 1) settings.CurrentDPI = 96;
  if (settings.ScreenDPI < 1) settings.ScreenDPI = 96;
  settings.CurrentDPI = std::min(settings.CurrentDPI, 9600);
  settings.ScreenDPI = std::min(settings.ScreenDPI, 9600);
  settings.TabSize = std::clamp(settings.TabSize, 1, 256);
  settings.FontIncreaseValue = std::clamp(settings.FontIncreaseValue, -1000, 1000);
  settings.CharSpaceEx = std::clamp(settings.CharSpaceEx, -1000, 1000);
  return settings;
}

}  // namespace

// ---- Weight variants ----------------------------------------------------------------------------

int FontWeightSlot(int weight) noexcept {
  for (std::size_t i = 0; i < kFontWeightSlots.size(); ++i)
    if (kFontWeightSlots[i].Weight == weight) return static_cast<int>(i);
  return 4;
}

TFontWeight::TFontWeight(std::u16string_view AFontName, int ASize, TFontQuality AQuality) : FFamily(AFontName) {
  FFontList.reserve(kFontWeightSlots.size());
  for (const TFontWeightSlot& slot : kFontWeightSlots) {
    auto font = std::make_unique<TFont>();
    std::u16string name = FFamily;
    if (!slot.Suffix.empty() && platform::qt::IsFontFamilyInstalled(FFamily + std::u16string(slot.Suffix)))
      name = FFamily + std::u16string(slot.Suffix);
    else if (!slot.AltSuffix.empty() && platform::qt::IsFontFamilyInstalled(FFamily + std::u16string(slot.AltSuffix)))
      name = FFamily + std::u16string(slot.AltSuffix);
    font->SetName(name);
    font->SetSize(ASize);
    font->SetQuality(AQuality);
    // Here weights are mostly faces of one family: the weight picks the face.
    font->SetWeight(slot.Weight);
    FFontList.push_back(std::move(font));
  }
}

TFont& TFontWeight::GetFont(int AWeight) {
  return *FFontList[static_cast<std::size_t>(FontWeightSlot(AWeight))];
}

bool TFontWeight::FaceInstalled(const std::u16string& family, int slot) {
  if (family.empty()) return false;
  if (family != FCheckedFamily) {
    FCheckedFamily = family;
    FInstalled.fill(-1);
  }
  signed char& answer = FInstalled[static_cast<std::size_t>(slot)];
  if (answer < 0) {
    const TFontWeightSlot& entry = kFontWeightSlots[static_cast<std::size_t>(slot)];
    const bool installed =
        (!entry.Suffix.empty() && platform::qt::IsFontFamilyInstalled(family + std::u16string(entry.Suffix))) ||
        (!entry.AltSuffix.empty() && platform::qt::IsFontFamilyInstalled(family + std::u16string(entry.AltSuffix))) ||
        platform::qt::HasFontFaceOfWeight(platform::qt::SubstituteFontFamily(family), entry.Weight);
    answer = installed ? 1 : 0;
  }
  return answer == 1;
}

void TFontWeight::SetCanvasFontWeight(TCanvas& ACanvas, int ABoldness) {
  if (FNormalFont == nullptr) FNormalFont = &ACanvas.Font();
  int weight = ABoldness;
  // The fallbacks lead to 400 or 700 within a few steps; the bound only guards the table.
  for (std::size_t step = 0; step <= kFontWeightSlots.size(); ++step) {
    if (weight == 400 || weight == 700) {
      platform::qt::TFontStyles style = ACanvas.Font().Style() & ~fsBold;
      if (weight == 700) style |= fsBold;
      style |= FNormalFont->Style() & (fsItalic | fsUnderline);
      ACanvas.SelectFont(*FNormalFont);
      ACanvas.Font().SetStyle(style);
      FDrawnWeight = weight;
      return;
    }
    const int index = FontWeightSlot(weight);
    if (index == 4) {  // not a weight of the table
      weight = 700;
      continue;
    }
    const TFontWeightSlot& slot = kFontWeightSlots[static_cast<std::size_t>(index)];
    TFont& font = GetFont(weight);
    platform::qt::TFontStyles style = font.Style() & ~(fsItalic | fsUnderline);
    style |= FNormalFont->Style() & (fsItalic | fsUnderline);
    font.SetStyle(style);
    if (!FaceInstalled(FNormalFont->Name(), index)) {
      weight = slot.Fallback;
      continue;
    }
    ACanvas.SelectFont(font);
    FDrawnWeight = slot.Weight;
    return;
  }
  FDrawnWeight = 400;
}

// ---- Metrics --------------------------------------------------------------------------------

TTextMetricsInfo GetTextMetricsInfo(const QFont& font) {
  const QFontMetrics metrics(font);
  const QFontInfo info(font);
  TTextMetricsInfo result;
  result.Height = metrics.height();
  result.AveCharWidth = metrics.averageCharWidth();
  const int em = font.pixelSize() > 0 ? font.pixelSize() : info.pixelSize();
  result.InternalLeading = std::max(0, metrics.height() - em);
  result.Overhang = 0;  // outline fonts have none
  const bool fixed = info.fixedPitch();
  const QString family = info.family();
  const bool serif = family.contains(QLatin1String("Serif"), Qt::CaseInsensitive) &&
                     !family.contains(QLatin1String("Sans"), Qt::CaseInsensitive);
  std::uint8_t value = fixed ? 0x30 : (serif ? 0x10 : 0x20);
  value |= 0x06;
  if (!fixed) value |= 0x01;
  result.PitchAndFamily = value;
  return result;
}

// ---- Font handlers --------------------------------------------------------------------------

TQXMemoFonts::TQXMemoFonts() = default;
TQXMemoFonts::~TQXMemoFonts() = default;

bool TQXMemoFonts::FontChanged(const TFontSettings& settings) { return Changed(settings, false); }

bool TQXMemoFonts::AltFontChanged(const TFontSettings& settings) { return Changed(settings, true); }

bool TQXMemoFonts::Changed(const TFontSettings& rawSettings, bool alternative) {
  const TFontSettings settings = clamped(rawSettings);
  TFont& font = alternative ? FAltFont : FFont;
  const std::u16string oldName = FControlFont.Name();
  const int oldSize = FControlFont.Size();

  font.SetPixelsPerInch(settings.ScreenDPI);
  font.SetName(alternative ? settings.AltFontName : settings.FontName);
  const int height = alternative ? settings.AltFontHeight : settings.FontHeight;
  font.SetHeight(static_cast<int>(platform::RoundRatioHalfEven(static_cast<std::int64_t>(height) * settings.CurrentDPI,
                                                              settings.ScreenDPI)));
  font.SetStyle(0);
  const int size = std::max(1, font.Size());
  const int canvasSize = std::max(1, size + settings.FontIncreaseValue);

  const auto setUp = [&settings](TFont& target, std::u16string_view name, int points) {
    target.SetPixelsPerInch(settings.ScreenDPI);
    target.SetName(name);
    target.SetSize(points);
    target.SetStyle(0);
    target.SetWeight(400);
  };
  setUp(FControlFont, font.Name(), canvasSize);
  setUp(FBufferFont, font.Name(), canvasSize);
  setUp(FMapFont, font.Name(), size);

  TFont bold;
  bold.Assign(FControlFont);
  bold.SetStyle(fsBold);
  const TTextMetricsInfo regular = GetTextMetricsInfo(FControlFont.ToQFont());
  const TTextMetricsInfo boldMetrics = GetTextMetricsInfo(bold.ToQFont());
  FDisableBoldItalic = boldMetrics.Overhang > 0 || boldMetrics.AveCharWidth > regular.AveCharWidth;

  const bool fixedPitch = IsFixedPitch(regular, alternative);
  int W = 0;
  int H = 0;
  if (fixedPitch) {
    W = QFontMetrics(FBufferFont.ToQFont()).horizontalAdvance(QChar(u'W'));
    if (alternative) {
      H = regular.Height;
    } else {
      TFont italic;
      italic.Assign(FBufferFont);
      italic.SetStyle(fsItalic);
      H = QFontMetrics(italic.ToQFont()).height();  // the text height of any string, "^W_" included
    }
    FMonospacedFont = true;
  } else if (settings.ColumnMode || (!alternative && settings.BinaryMode)) {
    // Columns need equal cells: a fixed-pitch face stands in for the proportional one.
    setUp(FControlFont, u"Consolas", canvasSize);
    setUp(FBufferFont, u"Consolas", canvasSize);
    W = QFontMetrics(FBufferFont.ToQFont()).horizontalAdvance(QChar(u'W'));
    FMonospacedFont = true;
    H = regular.Height;
  } else {
    W = regular.AveCharWidth + (!alternative && regular.PitchAndFamily == 0x27 ? 1 : 0);
    FMonospacedFont = false;
    H = regular.Height;
  }
  // A face without a "W" or a broken size would leave cells of no width: everything divides by W.
  W = std::max(1, W);
  H = std::max(1, H);

  FTabInt = settings.TabSize * W;
  if (alternative) FDocMapTabInt = W / 2;

  for (TFont* target : {&font, &FControlFont, &FBufferFont, &FMapFont}) target->SetQuality(settings.FontQuality);

  auto weights = std::make_unique<TFontWeight>(font.Name(), font.Size(), settings.FontQuality);
  (alternative ? FFontWeightAlt : FFontWeight) = std::move(weights);

  FTextLead = settings.CharSpaceEx / 2;  // truncated toward zero: -3 gives -1
  H += settings.CharSpaceEx;
  // Rows of no height would stop painting and divide by zero in scrolling.
  FCellSize = {W, std::max(1, H)};

  if (!alternative) FInternalFontLeading = regular.InternalLeading > 0;

  ++FGeneration;
  return FControlFont.Name() != oldName || FControlFont.Size() != oldSize;
}

void TQXMemoFonts::SetPrinterFont(const QFont& font, QPaintDevice* printer) {
  FPrinterFont = font;
  FPrinter = printer;
  ++FGeneration;
}

void TQXMemoFonts::SetMapFont(const TFont& font) {
  FMapFont.Assign(font);
  ++FGeneration;
}

// ---- Measuring ------------------------------------------------------------------------------

namespace {

// Long left-to-right rows without tabs are shaped in pieces cut after spaces, each when a
// position in it is first asked for: a caret near the start of a long row then shapes only
// the start. Shaping never joins across a space, so the pieces measure as the whole row does.
constexpr int kPieceLength = 1024;

/** Whether the pieces of the row may be shaped apart: no tab (stops count from the row's
 *  start) and nothing written right to left (runs reorder across the row). */
bool mayCutIntoPieces(const QString& text) {
  if (text.size() < 2 * kPieceLength) return false;
  for (const QChar c : text) {
    const char16_t unit = c.unicode();
    if (unit == u'\t') return false;
    if (unit < 0x0590) continue;
    if (unit <= 0x08FF || (unit >= 0xFB1D && unit <= 0xFDFF) || (unit >= 0xFE70 && unit <= 0xFEFF) ||
        unit == 0x200F || unit == 0x202B || unit == 0x202E || unit == 0x2067 || c.isSurrogate())
      return false;
  }
  return true;
}

}  // namespace

struct TQXMemoFonts::CachedLayout {
  struct Piece {
    int Start = 0;
    int Length = 0;
    qreal X = 0;
    qreal Width = 0;
    std::unique_ptr<QTextLayout> Layout;
  };

  int Row = -1;
  QPaintDevice* Device = nullptr;
  int Tab = 0;
  bool Rtl = false;
  std::uint64_t Generation = 0;
  QFont Font;
  QString Text;
  std::vector<Piece> Pieces;
  int Shaped = 0;  // pieces shaped so far, from the first
  qreal SpaceWidth = 0;
  std::uint64_t LastUse = 0;

  void Prepare() {
    Pieces.clear();
    Shaped = 0;
    const int length = static_cast<int>(Text.size());
    if (!mayCutIntoPieces(Text)) {
      Pieces.push_back({0, length, 0, 0, nullptr});
      return;
    }
    int start = 0;
    while (start < length) {
      int end = std::min(length, start + kPieceLength);
      // Cut after a space that no combining mark follows; a piece without one runs on.
      while (end < length && !(Text[end - 1] == u' ' && Text[end].category() != QChar::Mark_NonSpacing &&
                               Text[end].category() != QChar::Mark_SpacingCombining))
        ++end;
      Pieces.push_back({start, end - start, 0, 0, nullptr});
      start = end;
    }
  }

  void ShapeUpTo(int index) {
    while (Shaped <= index && Shaped < static_cast<int>(Pieces.size())) {
      Piece& piece = Pieces[static_cast<std::size_t>(Shaped)];
      piece.X = Shaped == 0 ? 0.0 : Pieces[static_cast<std::size_t>(Shaped - 1)].X + Pieces[static_cast<std::size_t>(Shaped - 1)].Width;
      piece.Layout = std::make_unique<QTextLayout>(Pieces.size() == 1 ? Text : Text.mid(piece.Start, piece.Length), Font, Device);
      QTextOption option;
      option.setWrapMode(QTextOption::NoWrap);
      option.setTabStopDistance(Tab > 0 ? Tab : 80);
      option.setTextDirection(Rtl ? Qt::RightToLeft : Qt::LeftToRight);
      option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
      piece.Layout->setTextOption(option);
      piece.Layout->setCacheEnabled(true);
      piece.Layout->beginLayout();
      QTextLine line = piece.Layout->createLine();
      if (line.isValid()) line.setPosition(QPointF(0, 0));
      piece.Layout->endLayout();
      piece.Width = line.isValid() ? line.horizontalAdvance() : 0.0;
      ++Shaped;
    }
  }

  /** The caret's x before character `position` (the row's width at its end). */
  [[nodiscard]] qreal CursorX(int position) {
    int index = 0;
    while (index + 1 < static_cast<int>(Pieces.size()) && position >= Pieces[static_cast<std::size_t>(index + 1)].Start)
      ++index;
    // Rows in pieces are left to right: a piece's start is where the one before it ends, and
    // the row's end is its width, with no caret analysis of the piece.
    if (Pieces.size() > 1 && index > 0 && position == Pieces[static_cast<std::size_t>(index)].Start) {
      ShapeUpTo(index - 1);
      const Piece& before = Pieces[static_cast<std::size_t>(index - 1)];
      return before.X + before.Width;
    }
    if (Pieces.size() > 1 && position >= static_cast<int>(Text.size())) return Width();
    ShapeUpTo(index);
    const Piece& piece = Pieces[static_cast<std::size_t>(index)];
    const QTextLine line = piece.Layout->lineAt(0);
    return piece.X + (line.isValid() ? line.cursorToX(position - piece.Start) : 0.0);
  }

  /** The character boundary nearest to x (x inside the row's width). */
  [[nodiscard]] int CursorFromX(qreal x) {
    int index = 0;
    for (;;) {
      ShapeUpTo(index);
      const Piece& piece = Pieces[static_cast<std::size_t>(index)];
      if (index + 1 >= static_cast<int>(Pieces.size()) || x < piece.X + piece.Width) break;
      ++index;
    }
    const Piece& piece = Pieces[static_cast<std::size_t>(index)];
    const QTextLine line = piece.Layout->lineAt(0);
    if (!line.isValid()) return piece.Start;
    return piece.Start + line.xToCursor(x - piece.X, QTextLine::CursorBetweenCharacters);
  }

  [[nodiscard]] qreal Width() {
    ShapeUpTo(static_cast<int>(Pieces.size()) - 1);
    const Piece& last = Pieces.back();
    return last.X + last.Width;
  }
};

void TQXMemoFonts::ClearLayoutCache() { FLayouts.clear(); }

TQXMemoFonts::CachedLayout& TQXMemoFonts::Layout(int rowIndex, const QString& text, const QFont& font,
                                                 QPaintDevice* device, int tabWidth, bool rtl) {
  ++FUseCounter;
  CachedLayout* reuse = nullptr;
  for (const auto& entry : FLayouts) {
    if (entry->Row != rowIndex || entry->Device != device || entry->Tab != tabWidth || entry->Rtl != rtl) continue;
    if (entry->Generation == FGeneration && entry->Text == text && entry->Font == font) {
      ++FCacheHits;
      entry->LastUse = FUseCounter;
      return *entry;
    }
    reuse = entry.get();  // the row changed: its old layout is of no further use
    break;
  }
  ++FCacheMisses;
  if (reuse == nullptr) {
    if (FLayouts.size() < kLayoutCacheSize) {
      FLayouts.push_back(std::make_unique<CachedLayout>());
      reuse = FLayouts.back().get();
    } else {
      reuse = std::min_element(FLayouts.begin(), FLayouts.end(), [](const auto& a, const auto& b) {
                return a->LastUse < b->LastUse;
              })->get();
    }
  }
  CachedLayout& entry = *reuse;
  entry.Row = rowIndex;
  entry.Device = device;
  entry.Tab = tabWidth;
  entry.Rtl = rtl;
  entry.Generation = FGeneration;
  entry.Font = font;
  entry.Text = text;
  entry.LastUse = FUseCounter;
  entry.SpaceWidth = QFontMetricsF(font, device).horizontalAdvance(QChar(u' '));
  entry.Prepare();
  return entry;
}

int TQXMemoFonts::TabStop(const TMeasureOptions& options) const noexcept {
  return options.TabInt > 0 ? options.TabInt : FTabInt;
}

void TQXMemoFonts::MakeVisible(std::u16string& text, const TMeasureOptions& options) const {
  // That font draws the control characters itself.
  if (options.IsASCII && sameName(FFont.Name(), u"Terminal")) return;
  TQXUniUtils::WSubstituteControlCharsB(text, static_cast<int>(text.size()), options.ShowSpaces, options.IsASCII,
                                        options.BinaryMode);
}

int TQXMemoFonts::TextLength(int rowIndex, std::u16string_view row, int CharX, bool bPrinter, bool bDocumentMap,
                             const TMeasureOptions& options) {
  if (CharX <= 0) return 0;
  const int cellWidth = bDocumentMap ? options.MapCellWidth : FCellSize.W;
  if (row.empty() || options.BinaryMode) return saturate(static_cast<long long>(CharX) * cellWidth);

  const bool latin = isLatin1WithoutTabs(row);
  if ((bPrinter || FMonospacedFont) && !options.UseRTL && latin) {
    if (!bPrinter && !bDocumentMap) return saturate(static_cast<long long>(CharX) * FCellSize.W);
    FWorkBuffer.assign(row.substr(0, std::min(row.size(), static_cast<std::size_t>(CharX))));
    MakeVisible(FWorkBuffer, options);
    const QFont font = bPrinter ? FPrinterFont : FMapFont.ToQFont();
    QPaintDevice* device = bPrinter ? FPrinter : nullptr;
    const QFontMetricsF metrics(font, device);
    // The characters missing past the row's end are spaces; they are counted, not appended.
    const auto missing = static_cast<long long>(CharX) - static_cast<long long>(FWorkBuffer.size());
    const qreal width = metrics.horizontalAdvance(toQString(FWorkBuffer)) +
                        static_cast<qreal>(missing) * metrics.horizontalAdvance(QChar(u' '));
    return roundHalfEven(width);
  }

  FWorkBuffer.assign(row);
  MakeVisible(FWorkBuffer, options);
  const int n = static_cast<int>(FWorkBuffer.size());
  const QFont font = bPrinter ? FPrinterFont : (bDocumentMap ? FMapFont.ToQFont() : FBufferFont.ToQFont());
  QPaintDevice* device = bPrinter ? FPrinter : nullptr;
  CachedLayout& layout = Layout(rowIndex, toQString(FWorkBuffer), font, device, TabStop(options), options.UseRTL);
  // Where the caret stands after CharX characters: the trailing edge of character CharX - 1 in
  // left-to-right text, and the place the shaped painter draws the caret at in mixed text.
  if (CharX <= n) return roundHalfEven(layout.CursorX(CharX));
  return roundHalfEven(layout.Width() + static_cast<qreal>(CharX - n) * layout.SpaceWidth);
}

void TQXMemoFonts::TextPoints(int rowIndex, std::u16string_view row, std::u16string_view visual, int& x1, int& x2,
                              int& x3, bool bDocumentMap, const TMeasureOptions& options, const TFont* font) {
  if (std::max({x1, x2, x3}) <= 0) return;
  const int cellWidth = bDocumentMap ? options.MapCellWidth : FCellSize.W;
  const int n = static_cast<int>(visual.size());
  const auto cells = [cellWidth](int& x) { x = saturate(static_cast<long long>(x) * cellWidth); };
  if (n <= 0) {
    cells(x1);
    cells(x2);
    cells(x3);
    return;
  }
  // Fixed-pitch Latin rows are cells, as TextLength and the painter count them.
  if (font == nullptr && !bDocumentMap && FMonospacedFont && !options.UseRTL && isLatin1WithoutTabs(row)) {
    cells(x1);
    cells(x2);
    cells(x3);
    return;
  }
  const QFont qfont = font != nullptr ? font->ToQFont() : (bDocumentMap ? FMapFont.ToQFont() : FBufferFont.ToQFont());
  CachedLayout& layout = Layout(rowIndex, toQString(visual), qfont, nullptr, TabStop(options), options.UseRTL);
  const auto place = [&](int& x) {
    if (x < 0)
      cells(x);  // a column before the row's start stays before it
    else if (x < n)
      x = roundHalfEven(layout.CursorX(x));
    else
      x = saturate(static_cast<long long>(roundHalfEven(layout.Width())) + static_cast<long long>(x - n) * cellWidth);
  };
  place(x1);
  place(x2);
  place(x3);
}

int TQXMemoFonts::CharFromX(int rowIndex, std::u16string_view row, long long x, const TMeasureOptions& options,
                           long long& width) {
  const int cellWidth = FCellSize.W > 0 ? FCellSize.W : 1;
  const auto n = static_cast<long long>(row.size());
  const auto cells = [&]() {
    width = n * cellWidth;
    if (x <= 0) return 0;
    long long column = x / cellWidth + (x % cellWidth > cellWidth / 2 ? 1 : 0);
    return static_cast<int>(std::min(column, n));
  };
  if (row.empty() || options.BinaryMode) return cells();
  if (FMonospacedFont && !options.UseRTL && isLatin1WithoutTabs(row)) return cells();
  FWorkBuffer.assign(row);
  MakeVisible(FWorkBuffer, options);
  CachedLayout& layout = Layout(rowIndex, toQString(FWorkBuffer), FBufferFont.ToQFont(), nullptr, TabStop(options),
                                options.UseRTL);
  const qreal w = layout.Width();
  width = static_cast<long long>(std::llround(w));
  if (x <= 0) return 0;
  if (static_cast<qreal>(x) >= w) return static_cast<int>(n);
  return std::clamp(layout.CursorFromX(static_cast<qreal>(x)), 0, static_cast<int>(n));
}

int TQXMemoFonts::BlankWidth() const {
  if (FMonospacedFont || FCellSize.W <= 0) return std::max(1, FCellSize.W);
  return std::max(1, roundHalfEven(QFontMetricsF(FBufferFont.ToQFont()).horizontalAdvance(QChar(u' '))));
}

}  // namespace wexo
