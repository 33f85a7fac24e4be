/** @file QXMemoFonts.cpp */
#include "memo/view/QXMemoFonts.h"

#include "memo/painter/QXMemoGlyphs.h"
#include "platform/Dpi.h"
#include "text/strings/QXClusters.h"
#include "text/strings/QXUniUtils.h"
#include "text/strings/TextHash.h"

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
#include <optional>
#include <utility>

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

bool sameMeasureOptions(const TMeasureOptions& a, const TMeasureOptions& b) noexcept {
  return a.UseRTL == b.UseRTL && a.BinaryMode == b.BinaryMode && a.ShowSpaces == b.ShowSpaces && a.IsASCII == b.IsASCII &&
         a.TabInt == b.TabInt;
}

// Rows from this length on keep what was learnt of them while their text stands.
constexpr std::size_t kNotedRowLength = 16384;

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

int PointSizeOfHeight(int height) noexcept {
  TFont font;
  font.SetPixelsPerInch(platform::kDefaultDpi);
  font.SetHeight(height == 0 ? -13 : std::clamp(height, -2000, 2000));
  return std::max(1, font.Size());
}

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
  const int canvasSize = std::max(1, size + ClampZoomSteps(size, settings.FontIncreaseValue));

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

// Long rows are measured in pieces, each shaped alone when a position in or after it is first
// asked for: a caret near the start of a long row shapes only the start, an edit reshapes only
// the pieces it touched, and no layout grows past the range of Qt's fixed-point coordinates
// (about 2^25 pixels). A tab is a piece of its own, as its width depends on where it stands.
constexpr int kPieceLength = 1024;
// Shorter rows stay one layout, shaped across the whole row. Rows with text written right to
// left stay one layout for longer: pieces reorder only within themselves.
constexpr int kLongRow = 2 * kPieceLength;
constexpr int kLongBidiRow = 64 * kPieceLength;
// Layouts kept per row; the other pieces keep only their widths.
constexpr std::size_t kKeptPieceLayouts = 16;

std::u16string_view viewOf(const QString& text) {
  return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

bool isRightToLeftOrPair(QChar c) {
  const char16_t unit = c.unicode();
  if (unit < 0x0590) return false;
  return unit <= 0x08FF || (unit >= 0xFB1D && unit <= 0xFDFF) || (unit >= 0xFE70 && unit <= 0xFEFF) || unit == 0x200F ||
         unit == 0x202B || unit == 0x202E || unit == 0x2067 || c.isSurrogate();
}

/** Whether the row is measured in pieces (the editor's right-to-left mode never is). */
bool mayCutIntoPieces(const QString& text, bool rtl) {
  if (rtl || text.size() < kLongRow) return false;
  if (text.size() >= kLongBidiRow) return true;
  return std::none_of(text.begin(), text.end(), isRightToLeftOrPair);
}

bool isMark(QChar c) {
  const QChar::Category category = c.category();
  return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
         category == QChar::Mark_Enclosing;
}

/** Where the piece that starts at `start` ends, at most at `limit`: after a tab (alone in its
 *  piece), before the next tab, at the limit when the rest is short, else after a blank in the
 *  piece's second half, else between two clusters. */
int pieceEnd(const QString& text, int start, int limit) {
  if (text[start] == u'\t') return start + 1;
  const int reach = std::min(limit, start + 2 * kPieceLength);
  for (int i = start + 1; i < reach; ++i)
    if (text[i] == u'\t') return i;
  if (reach == limit) return limit;
  const int end = start + kPieceLength;
  for (int i = end; i > start + kPieceLength / 2; --i)
    if (text[i - 1] == u' ' && !isMark(text[i])) return i;
  int cut = ClusterBoundaryAtOrBefore(viewOf(text), end);
  if (cut <= start) cut = ClusterBoundaryAtOrAfter(viewOf(text), end);  // one cluster longer than a piece
  return std::min(cut, limit);
}

}  // namespace

struct TQXMemoFonts::CachedLayout {
  struct Piece {
    int Start = 0;
    int Length = 0;
    bool Tab = false;
    bool Measured = false;
    qreal X = 0;
    qreal Width = 0;
    std::unique_ptr<QTextLayout> Layout;
  };

  int Row = -1;
  std::uint64_t Serial = 0;  // changes whenever the entry takes other text or another row
  QPaintDevice* Device = nullptr;
  int Tab = 0;
  bool Rtl = false;
  std::uint64_t Generation = 0;
  QFont Font;
  QString Text;
  std::vector<Piece> Pieces;
  int Placed = 0;         // leading pieces whose X and width are known
  std::vector<int> Kept;  // pieces that hold a layout, the least recently used first
  qreal SpaceWidth = 0;
  std::uint64_t LastUse = 0;
  std::uint64_t* ShapedCount = nullptr;  // the owner's count of layouts made

  [[nodiscard]] bool InPieces() const noexcept { return Pieces.size() > 1; }

  void Prepare() {
    Pieces.clear();
    Kept.clear();
    Placed = 0;
    const int length = static_cast<int>(Text.size());
    if (!mayCutIntoPieces(Text, Rtl)) {
      Pieces.push_back({0, length, false, false, 0, 0, nullptr});
      return;
    }
    AppendPieces(0, length, Pieces);
  }

  void AppendPieces(int from, int to, std::vector<Piece>& out) const {
    for (int start = from; start < to;) {
      const int end = pieceEnd(Text, start, to);
      out.push_back({start, end - start, Text[start] == u'\t', false, 0, 0, nullptr});
      start = end;
    }
  }

  /** Takes the row's new text, keeping the pieces before and after the changed part with
   *  their widths (and their layouts while kept). */
  void Update(const QString& text) {
    const bool wasInPieces = InPieces();
    const QString old = std::exchange(Text, text);
    if (!wasInPieces || !mayCutIntoPieces(Text, Rtl)) {
      Prepare();
      return;
    }
    const std::u16string_view a = viewOf(old), b = viewOf(Text);
    const std::size_t common = std::min(a.size(), b.size());
    const auto prefix = static_cast<int>(std::mismatch(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(common), b.begin()).first - a.begin());
    const std::size_t room = common - static_cast<std::size_t>(prefix);
    const auto suffix = static_cast<int>(
        std::mismatch(a.rbegin(), a.rbegin() + static_cast<std::ptrdiff_t>(room), b.rbegin()).first - a.rbegin());
    const int oldLength = static_cast<int>(a.size());
    const int delta = static_cast<int>(b.size()) - oldLength;
    const auto count = static_cast<int>(Pieces.size());
    // Kept: pieces that end before the change and start after it, by at least one unchanged
    // character (a mark added there joins the character before it), and whose edges are still
    // cluster boundaries.
    int firstDirty = 0;
    while (firstDirty < count && Pieces[static_cast<std::size_t>(firstDirty)].Start +
                                         Pieces[static_cast<std::size_t>(firstDirty)].Length < prefix)
      ++firstDirty;
    while (firstDirty > 0) {
      const Piece& last = Pieces[static_cast<std::size_t>(firstDirty - 1)];
      const int edge = last.Start + last.Length;
      if (ClusterBoundaryAtOrBefore(b, edge) == edge) break;
      --firstDirty;
    }
    int firstClean = count;
    while (firstClean > firstDirty && Pieces[static_cast<std::size_t>(firstClean - 1)].Start > oldLength - suffix)
      --firstClean;
    while (firstClean < count) {
      const int edge = Pieces[static_cast<std::size_t>(firstClean)].Start + delta;
      if (ClusterBoundaryAtOrBefore(b, edge) == edge) break;
      ++firstClean;
    }
    const int from = firstDirty == 0 ? 0 : Pieces[static_cast<std::size_t>(firstDirty - 1)].Start +
                                               Pieces[static_cast<std::size_t>(firstDirty - 1)].Length;
    const int to = firstClean < count ? Pieces[static_cast<std::size_t>(firstClean)].Start + delta : static_cast<int>(b.size());
    std::vector<Piece> pieces;
    pieces.reserve(Pieces.size() + 4);
    for (int i = 0; i < firstDirty; ++i) pieces.push_back(std::move(Pieces[static_cast<std::size_t>(i)]));
    AppendPieces(from, to, pieces);
    const int added = static_cast<int>(pieces.size()) - firstDirty;
    for (int i = firstClean; i < count; ++i) {
      Piece& piece = pieces.emplace_back(std::move(Pieces[static_cast<std::size_t>(i)]));
      piece.Start += delta;
    }
    Pieces = std::move(pieces);
    std::vector<int> kept;
    for (const int index : Kept) {
      if (index < firstDirty) kept.push_back(index);
      else if (index >= firstClean) kept.push_back(index - firstClean + firstDirty + added);
    }
    Kept = std::move(kept);
    Placed = std::min(Placed, firstDirty);
  }

  /** Shapes piece `index`, keeping its layout among the recently used ones. */
  QTextLayout& LayoutOf(int index) {
    Piece& piece = Pieces[static_cast<std::size_t>(index)];
    if (piece.Layout) {
      const auto at = std::find(Kept.begin(), Kept.end(), index);
      if (at != Kept.end()) std::rotate(at, at + 1, Kept.end());
      return *piece.Layout;
    }
    piece.Layout = std::make_unique<QTextLayout>(InPieces() ? Text.mid(piece.Start, piece.Length) : Text, Font, Device);
    if (ShapedCount != nullptr) ++*ShapedCount;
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
    piece.Measured = true;
    QTextLayout& layout = *piece.Layout;
    Kept.push_back(index);
    if (Kept.size() > kKeptPieceLayouts) {
      Pieces[static_cast<std::size_t>(Kept.front())].Layout.reset();
      Kept.erase(Kept.begin());
    }
    return layout;
  }

  void PlaceUpTo(int index) {
    index = std::min(index, static_cast<int>(Pieces.size()) - 1);
    while (Placed <= index) {
      Piece& piece = Pieces[static_cast<std::size_t>(Placed)];
      if (Placed > 0) {
        const Piece& before = Pieces[static_cast<std::size_t>(Placed - 1)];
        piece.X = before.X + before.Width;
      } else {
        piece.X = 0;
      }
      if (piece.Tab) {
        const qreal stop = Tab > 0 ? Tab : 80;
        piece.Width = (std::floor(piece.X / stop) + 1) * stop - piece.X;
        piece.Measured = true;
      } else if (!piece.Measured) {
        static_cast<void>(LayoutOf(Placed));
      }
      ++Placed;
    }
  }

  /** The piece that holds position (the last one for the row's end). */
  [[nodiscard]] int PieceAt(int position) const {
    const auto after = std::upper_bound(Pieces.begin(), Pieces.end(), position,
                                        [](int p, const Piece& piece) { return p < piece.Start; });
    return std::max(0, static_cast<int>(after - Pieces.begin()) - 1);
  }

  /** The caret's x before character `position` (the row's width at its end). */
  [[nodiscard]] qreal CursorX(int position) {
    if (!InPieces()) {
      const QTextLine line = LayoutOf(0).lineAt(0);
      return line.isValid() ? line.cursorToX(position) : 0.0;
    }
    // Rows in pieces are left to right: a piece starts where the one before it ends.
    if (position >= static_cast<int>(Text.size())) return Width();
    const int index = PieceAt(position);
    PlaceUpTo(index);
    const Piece& piece = Pieces[static_cast<std::size_t>(index)];
    if (position <= piece.Start || piece.Tab) return piece.X;
    const QTextLine line = LayoutOf(index).lineAt(0);
    return piece.X + (line.isValid() ? line.cursorToX(position - piece.Start) : 0.0);
  }

  /** The character boundary nearest to x (x inside the row's width). */
  [[nodiscard]] int CursorFromX(qreal x) {
    if (!InPieces()) {
      const QTextLine line = LayoutOf(0).lineAt(0);
      return line.isValid() ? line.xToCursor(x, QTextLine::CursorBetweenCharacters) : 0;
    }
    PlaceUpTo(static_cast<int>(Pieces.size()) - 1);
    const auto after = std::upper_bound(Pieces.begin(), Pieces.end(), x, [](qreal v, const Piece& piece) { return v < piece.X; });
    const int index = std::max(0, static_cast<int>(after - Pieces.begin()) - 1);
    const Piece& piece = Pieces[static_cast<std::size_t>(index)];
    if (piece.Tab) return piece.Start + (x - piece.X > piece.Width / 2 ? 1 : 0);
    const QTextLine line = LayoutOf(index).lineAt(0);
    if (!line.isValid()) return piece.Start;
    return piece.Start + line.xToCursor(x - piece.X, QTextLine::CursorBetweenCharacters);
  }

  [[nodiscard]] qreal Width() {
    if (!InPieces()) {
      static_cast<void>(LayoutOf(0));
      return Pieces.front().Width;
    }
    PlaceUpTo(static_cast<int>(Pieces.size()) - 1);
    const Piece& last = Pieces.back();
    return last.X + last.Width;
  }
};

void TQXMemoFonts::ClearLayoutCache() {
  for (LongRowNote& note : FLongRows) note.Shaped = nullptr;
  FLayouts.clear();
}

TQXMemoFonts::CachedLayout& TQXMemoFonts::Layout(int rowIndex, std::u16string_view text, const QFont& font,
                                                 QPaintDevice* device, int tabWidth, bool rtl) {
  ++FUseCounter;
  CachedLayout* reuse = nullptr;
  for (const auto& entry : FLayouts) {
    if (entry->Row != rowIndex || entry->Device != device || entry->Tab != tabWidth || entry->Rtl != rtl) continue;
    if (entry->Generation == FGeneration && entry->Font == font) {
      entry->LastUse = FUseCounter;
      // Compared before any copy: a long row is copied only when it changed.
      if (viewOf(entry->Text) == text) {
        ++FCacheHits;
        return *entry;
      }
      // The row was edited: what the edit did not touch keeps its measure.
      if (rowIndex >= 0) {
        ++FCacheMisses;
        entry->Update(toQString(text));
        entry->Serial = ++FLayoutSerial;
        return *entry;
      }
    }
    reuse = entry.get();  // measured with other fonts: of no further use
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
  entry.Text = toQString(text);
  entry.LastUse = FUseCounter;
  entry.ShapedCount = &FPiecesShaped;
  entry.SpaceWidth = QFontMetricsF(font, device).horizontalAdvance(QChar(u' '));
  entry.Prepare();
  entry.Serial = ++FLayoutSerial;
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

float TQXMemoFonts::AdvanceOf(char16_t c, std::optional<QFontMetricsF>& metrics) {
  float& advance = FAdvances[c];
  if (advance < 0) {
    // Tabs, controls, surrogates and every script the painter shapes go through the layout.
    const char16_t one[1] = {c};
    const QChar::Category category = QChar(c).category();
    const bool shaped = category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
                        category == QChar::Mark_Enclosing || category == QChar::Other_Format ||
                        category == QChar::Other_Control || category == QChar::Other_Surrogate ||
                        category == QChar::Separator_Line || category == QChar::Separator_Paragraph;
    if (shaped || TextNeedsShaping(std::u16string_view(one, 1))) {
      advance = std::numeric_limits<float>::quiet_NaN();
    } else {
      if (!metrics) metrics.emplace(FBufferFont.ToQFont());
      const qreal measured = metrics->horizontalAdvance(QChar(c));
      // Kept only when a float holds it exactly (a whole number of 1/64 pixel).
      advance = measured * 64 == std::round(measured * 64) && measured < 4096 ? static_cast<float>(measured)
                                                                               : std::numeric_limits<float>::quiet_NaN();
    }
  }
  return advance;
}

bool TQXMemoFonts::AdvanceSum(std::u16string_view visual, int CharX, int& x, double* exact) {
  constexpr std::size_t kUnits = 0x10000;
  if (FAdvancesGeneration != FGeneration) {
    FAdvances.assign(kUnits, -1.0F);
    FAdvancesGeneration = FGeneration;
    // A font that kerns moves characters closer than their advances: such rows need a layout.
    const QFont font = FBufferFont.ToQFont();
    const QString probe = QStringLiteral("AVAWToTaLTYaPAF.V,fifl->!===<=");
    QTextLayout layout(probe, font);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    qreal sum = 0;
    const QFontMetricsF metrics(font);
    for (const QChar c : probe) sum += metrics.horizontalAdvance(c);
    FFontKerns = !line.isValid() || std::abs(line.horizontalAdvance() - sum) > 1e-6;
  }
  if (FFontKerns) return false;
  std::optional<QFontMetricsF> metrics;
  // Advances are in 1/64 pixel: sums of them are exact, as the layout's are.
  double sum = 0;
  double atCaret = 0;
  const std::size_t stop = std::min(visual.size(), static_cast<std::size_t>(std::max(CharX, 0)));
  for (std::size_t i = 0; i < visual.size(); ++i) {
    if (i == stop) atCaret = sum;
    const float advance = AdvanceOf(visual[i], metrics);
    if (std::isnan(advance)) return false;
    sum += advance;
  }
  if (stop == visual.size()) atCaret = sum;
  const auto n = static_cast<long long>(visual.size());
  if (CharX <= n) {
    x = roundHalfEven(atCaret);
    if (exact != nullptr) *exact = atCaret;
    return true;
  }
  if (!metrics) metrics.emplace(FBufferFont.ToQFont());
  x = roundHalfEven(sum + static_cast<double>(CharX - n) * metrics->horizontalAdvance(QChar(u' ')));
  return true;
}

int TQXMemoFonts::TextLength(int rowIndex, std::u16string_view row, int CharX, bool bPrinter, bool bDocumentMap,
                             const TMeasureOptions& options) {
  return MeasureText(rowIndex, row, CharX, bPrinter, bDocumentMap, options, nullptr);
}

int TQXMemoFonts::CaretTextLength(int rowIndex, std::u16string_view row, int CharX, const TMeasureOptions& options,
                                  TCaretMeasure& measure) {
  measure.Row = -1;
  return MeasureText(rowIndex, row, CharX, false, false, options, &measure);
}

namespace {

/** FNV-1a over UTF-16 units, fed piece by piece. */
struct TypedRowFingerprint {
  std::uint64_t Value = 0xcbf29ce484222325ULL;
  void Add(std::u16string_view text) noexcept {
    for (const char16_t c : text) Value = (Value ^ c) * 0x100000001b3ULL;
  }
};


}  // namespace

bool TQXMemoFonts::TypedTextLength(int rowIndex, std::u16string_view row, int CharX, char16_t typed,
                                   const TMeasureOptions& options, TCaretMeasure& measure, int& x) {
  const TCaretMeasure noted = measure;
  measure.Row = -1;
  // Printable ASCII, drawn as itself whatever shows spaces or control characters.
  if (typed < 0x21 || typed > 0x7E) return false;
  if (noted.Row < 0 || noted.Row != rowIndex || noted.CharX != CharX || CharX < 0 || noted.Generation != FGeneration ||
      noted.CellWidth != FCellSize.W || !sameMeasureOptions(noted.Options, options))
    return false;
  const auto at = static_cast<std::size_t>(CharX);
  if (row.size() != noted.Length + 1 || at >= row.size() || row[at] != typed) return false;
  TypedRowFingerprint before;
  before.Add(row.substr(0, at));
  TypedRowFingerprint after = before;
  before.Add(row.substr(at + 1));
  if (before.Value != noted.Fingerprint) return false;
  double width = 0;
  if (noted.Cells) {
    // Still a fixed-pitch Latin row: one cell more.
    width = noted.Width + FCellSize.W;
  } else {
    // Every character of the row had its own advance and the font does not kern: the row's
    // sum grows by the typed character's.
    if (FAdvancesGeneration != FGeneration || FFontKerns) return false;
    std::optional<QFontMetricsF> metrics;
    const float advance = AdvanceOf(typed, metrics);
    if (std::isnan(advance)) return false;
    width = noted.Width + advance;
  }
  after.Add(row.substr(at));
  measure = noted;
  measure.CharX = CharX + 1;
  measure.Length = row.size();
  measure.Fingerprint = after.Value;
  measure.Width = width;
  x = noted.Cells ? saturate(static_cast<long long>(CharX + 1) * FCellSize.W) : roundHalfEven(width);
  return true;
}

int TQXMemoFonts::MeasureText(int rowIndex, std::u16string_view row, int CharX, bool bPrinter, bool bDocumentMap,
                              const TMeasureOptions& options, TCaretMeasure* measure) {
  if (CharX <= 0) return 0;
  const int cellWidth = bDocumentMap ? options.MapCellWidth : FCellSize.W;
  if (row.empty() || options.BinaryMode) return saturate(static_cast<long long>(CharX) * cellWidth);
  // A width found from the row's characters alone can be carried on by a typed character.
  const auto note = [&](bool cells, double width) {
    if (measure == nullptr || rowIndex < 0 || static_cast<std::size_t>(CharX) > row.size()) return;
    TypedRowFingerprint fingerprint;
    fingerprint.Add(row);
    *measure = {rowIndex, CharX, FCellSize.W, row.size(), fingerprint.Value, width, cells, FGeneration, options};
  };

  const bool latin = PlainRow(bPrinter || bDocumentMap ? -1 : rowIndex, row);
  if ((bPrinter || FMonospacedFont) && !options.UseRTL && latin) {
    if (!bPrinter && !bDocumentMap) {
      note(true, static_cast<double>(CharX) * FCellSize.W);
      return saturate(static_cast<long long>(CharX) * FCellSize.W);
    }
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
  // A key press measures its row again: most rows are simple enough to add up their advances.
  if (int x = 0; !bPrinter && !bDocumentMap && !options.UseRTL) {
    double exact = 0;
    if (AdvanceSum(FWorkBuffer, CharX, x, &exact)) {
      if (CharX <= n) note(false, exact);
      return x;
    }
  }
  const QFont font = bPrinter ? FPrinterFont : (bDocumentMap ? FMapFont.ToQFont() : FBufferFont.ToQFont());
  QPaintDevice* device = bPrinter ? FPrinter : nullptr;
  CachedLayout& layout = Layout(rowIndex, FWorkBuffer, font, device, TabStop(options), options.UseRTL);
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
  if (font == nullptr && !bDocumentMap && FMonospacedFont && !options.UseRTL && PlainRow(rowIndex, row)) {
    cells(x1);
    cells(x2);
    cells(x3);
    return;
  }
  const QFont qfont = font != nullptr ? font->ToQFont() : (bDocumentMap ? FMapFont.ToQFont() : FBufferFont.ToQFont());
  CachedLayout& layout = Layout(rowIndex, visual, qfont, nullptr, TabStop(options), options.UseRTL);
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
  LongRowNote* note = NoteOf(rowIndex, row);
  if (FMonospacedFont && !options.UseRTL && (note != nullptr ? note->Plain : isLatin1WithoutTabs(row))) return cells();
  // A long row whose text stands keeps its shaped pieces and their places: only the piece
  // under x is looked at, not the row read through again.
  CachedLayout* shaped = nullptr;
  if (note != nullptr && note->Shaped != nullptr && note->Shaped->Serial == note->ShapedSerial &&
      note->Shaped->Generation == FGeneration && note->Shaped->Tab == TabStop(options) &&
      note->Shaped->Rtl == options.UseRTL && sameMeasureOptions(note->ShapedOptions, options)) {
    shaped = note->Shaped;
    shaped->LastUse = ++FUseCounter;
  } else {
    FWorkBuffer.assign(row);
    MakeVisible(FWorkBuffer, options);
    shaped = &Layout(rowIndex, FWorkBuffer, FBufferFont.ToQFont(), nullptr, TabStop(options), options.UseRTL);
    if (note != nullptr) {
      note->Shaped = shaped;
      note->ShapedSerial = shaped->Serial;
      note->ShapedOptions = options;
    }
  }
  CachedLayout& layout = *shaped;
  const qreal w = layout.Width();
  width = static_cast<long long>(std::llround(w));
  if (x <= 0) return 0;
  if (static_cast<qreal>(x) >= w) return static_cast<int>(n);
  return std::clamp(layout.CursorFromX(static_cast<qreal>(x)), 0, static_cast<int>(n));
}

TQXMemoFonts::LongRowNote* TQXMemoFonts::NoteOf(int rowIndex, std::u16string_view row) {
  if (rowIndex < 0 || row.size() < kNotedRowLength || !FTextStamp) return nullptr;
  // The stamp sees every edit the undo records; address, length and samples the rest.
  const std::uint64_t stamp = FTextStamp();
  const std::size_t digest = SampleDigest(row.data(), row.size());
  for (LongRowNote& note : FLongRows)
    if (note.Row == rowIndex && note.Data == row.data() && note.Length == row.size() && note.Digest == digest &&
        note.Stamp == stamp)
      return &note;
  LongRowNote& note = FLongRows[FNextLongRow];
  FNextLongRow = (FNextLongRow + 1) % FLongRows.size();
  ++FLongRowsRead;
  note = {rowIndex, row.data(), row.size(), digest, stamp, isLatin1WithoutTabs(row)};
  return &note;
}

bool TQXMemoFonts::PlainRow(int rowIndex, std::u16string_view row) {
  const LongRowNote* note = NoteOf(rowIndex, row);
  return note != nullptr ? note->Plain : isLatin1WithoutTabs(row);
}

int TQXMemoFonts::BlankWidth() const {
  if (FMonospacedFont || FCellSize.W <= 0) return std::max(1, FCellSize.W);
  return std::max(1, roundHalfEven(QFontMetricsF(FBufferFont.ToQFont()).horizontalAdvance(QChar(u' '))));
}

}  // namespace wexo
