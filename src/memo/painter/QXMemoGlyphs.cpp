/** @file QXMemoGlyphs.cpp */
#include "memo/painter/QXMemoGlyphs.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QPainter>
#include <QPen>
#include <QTextOption>

#include <algorithm>

namespace wexo {

namespace {
// Bounds the styled fonts and is also the amount reserved for them, so adding one never
// reallocates and moves the others.
constexpr std::size_t kStyledCapacity = 64;
// Tab stops a layout lists at most (a segment's text is at most a forced row long).
constexpr int kMaxTabStops = 1 << 16;
// Counts overwritten slots for all caches together and has no locking; only its value modulo the
// capacity matters.
std::size_t nextStyledSlot = 0;  // GUI thread only
}  // namespace

using platform::qt::fsBold;
using platform::qt::fsItalic;
using platform::qt::fsStrikeOut;
using platform::qt::fsUnderline;
using platform::qt::TFontStyles;

// Tells whether the text holds a UTF-16 unit from a range where one character per cell is not
// enough. It stops at the first hit: a precomposed é (U+00E9) gives false, while e followed by
// U+0301 gives true. Empty text gives false.
bool TextNeedsShaping(std::u16string_view text) noexcept {
  for (const char16_t c : text) {
    // Everything below the combining marks, Latin text included, skips the range tests.
    if (c < 0x0300) continue;
    if (c <= 0x036F) return true;                  // combining diacritics
    if (c >= 0x0590 && c <= 0x08FF) return true;   // Hebrew, Arabic, Syriac, Thaana, N'Ko ...
    if (c >= 0x0900 && c <= 0x0DFF) return true;   // Indic scripts, Sinhala
    if (c >= 0x0E00 && c <= 0x0FFF) return true;   // Thai, Lao, Tibetan
    if (c >= 0x1000 && c <= 0x109F) return true;   // Myanmar
    if (c >= 0x1100 && c <= 0x11FF) return true;   // Hangul jamo
    if (c >= 0x1780 && c <= 0x18AF) return true;   // Khmer, Mongolian
    if (c >= 0x1A00 && c <= 0x1AFF) return true;
    if (c >= 0x1B00 && c <= 0x1BFF) return true;   // Balinese ...
    if (c >= 0x1DC0 && c <= 0x1DFF) return true;   // combining supplement
    if (c >= 0x200B && c <= 0x200F) return true;   // joiners, direction marks
    // Embedding, override and pop controls change the order of the text around them.
    if (c >= 0x202A && c <= 0x202E) return true;
    // The isolate controls, which reorder text as the embeddings do.
    if (c >= 0x2066 && c <= 0x2069) return true;
    if (c >= 0x20D0 && c <= 0x20FF) return true;   // combining marks for symbols
    if (c >= 0xA800 && c <= 0xABFF) return true;   // further Indic and South-East Asian
    // The test sees single UTF-16 units, so any character beyond U+FFFF is caught by its
    // surrogates without being decoded.
    if (c >= 0xD800 && c <= 0xDFFF) return true;   // surrogates: emoji, historic scripts
    if (c >= 0xFB1D && c <= 0xFDFF) return true;   // presentation forms
    if (c >= 0xFE00 && c <= 0xFE0F) return true;   // variation selectors
    if (c >= 0xFE20 && c <= 0xFE2F) return true;
    if (c >= 0xFE70 && c <= 0xFEFF) return true;
  }
  return false;
}

// The styled fonts never move: a reference handed out stays valid while a segment is drawn.
TGlyphCache::TGlyphCache() { FStyled.reserve(kStyledCapacity); }
// Runs still held at this point are not painted; FlushRuns or Clear has to come first if they are
// wanted.
TGlyphCache::~TGlyphCache() = default;

// Returns the base font with weight, italic, underline and strike-out replaced by the arguments,
// found by a linear search or built once. The reference points into the cache: its storage stays
// put, but its content changes when the slot is reused or the cache is cleared.
const QFont& TGlyphCache::StyledFont(const QFont& base, TFontStyles style, int weight) {
  // The key string is rebuilt only when the base font changes, since successive calls tend to pass
  // the same one.
  if (!FLastBaseSet || !(FLastBase == base)) {
    FLastBase = base;
    FLastBaseKey = base.key();
    FLastBaseSet = true;
  }
  const QString& key = FLastBaseKey;
  for (const auto& [k, font] : FStyled)
    if (k.Style == style && k.Weight == weight && k.BaseKey == key) return font;
  QFont font = base;
  const bool bold = (style & fsBold) != 0;
  // A bold style takes the given weight, limited to 100..900, but 400 or a value of 0 or less
  // becomes 700. So bold with 600 stays 600, with 950 gives 900 and with 400 gives 700. Without
  // bold the weight is ignored.
  font.setWeight(bold ? QFont::Weight(weight > 0 && weight != 400 ? std::clamp(weight, 100, 900) : 700)
                      : QFont::Normal);
  font.setItalic((style & fsItalic) != 0);
  font.setUnderline((style & fsUnderline) != 0);
  font.setStrikeOut((style & fsStrikeOut) != 0);
  if (FStyled.size() < kStyledCapacity) {
    FStyled.push_back({{key, style, weight}, font});
    return FStyled.back().second;
  }
  // Once full, slots are overwritten in turn, oldest position first, with no regard to recent use.
  // A font reference kept from long ago may then show another style.
  auto& slot = FStyled[nextStyledSlot++ % kStyledCapacity];
  slot = {{key, style, weight}, font};
  return slot.second;
}

// Finds or creates the per-font record that DrawCells, Advance and DrawText share. The records are
// held by pointer, so adding one leaves the addresses of the others valid, which held runs rely
// on. The returned reference lasts until the faces are cleared here or in Clear.
TGlyphCache::Face& TGlyphCache::FaceFor(const QFont& font) {
  if (FLastFace != nullptr && FLastFace->Font == font) return *FLastFace;
  for (auto& face : FFaces)
    if (face->Font == font) return *(FLastFace = face.get());
  auto face = std::make_unique<Face>();
  face->Font = font;
  face->Raw = QRawFont::fromFont(font);
  face->Underline = font.underline();
  face->StrikeOut = font.strikeOut();
  if (face->Raw.isValid()) {
    QChar chars[256];
    // Looks up the glyphs for U+0000 to U+00FF in one call, so that DrawCells needs only an array
    // access per character.
    for (int i = 0; i < 256; ++i) chars[i] = QChar(static_cast<char16_t>(i));
    int count = 256;
    quint32 glyphs[256] = {};
    if (face->Raw.glyphIndexesForChars(chars, 256, glyphs, &count))
      std::copy(glyphs, glyphs + 256, face->Glyphs.begin());
  }
  // The check comes before the insertion, so up to 33 faces exist at once; then all are dropped
  // together. FLastFace dangles after the clear until the return statement sets it again.
  if (FFaces.size() > 32) {
    FlushRuns();  // the runs held point into the faces
    FFaces.clear();
  }
  FFaces.push_back(std::move(face));
  return *(FLastFace = FFaces.back().get());
}

// Draws each character at its own cell, without shaping. False means that nothing of this text was
// drawn, because the raw font is invalid or a character has no usable glyph here, and the caller
// has to draw it another way. All such checks come before the painter or the held runs are
// touched.
bool TGlyphCache::DrawCells(QPainter& painter, const QFont& font, int x, int baseline, std::u16string_view text,
                            int cellWidth, const QColor* color) {
  if (text.empty()) return true;
  Face& face = FaceFor(font);
  if (!face.Raw.isValid()) return false;
  FIndexes.resize(static_cast<qsizetype>(text.size()));
  FPositions.resize(static_cast<qsizetype>(text.size()));
  qsizetype n = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    // The glyph table ends at U+00FF.
    if (c > 0xFF) return false;
    const quint32 glyph = face.Glyphs[c];
    if (glyph == 0) {
      if (c == u' ' || c == 0xA0) continue;  // blanks draw nothing
      return false;
    }
    FIndexes[n] = glyph;
    // The x position comes from the character index, not from the glyph count, so skipped blanks
    // still take up their cell. With cells 8 wide, "a b" yields two glyphs at 0 and 16.
    FPositions[n] = QPointF(static_cast<double>(i) * cellWidth, 0.0);
    ++n;
  }
  if (n == 0 && !face.Underline && !face.StrikeOut) return true;
  FIndexes.resize(n);
  FPositions.resize(n);
  if (FHoldPainter != nullptr) {
    // Holding a run changes the order of drawing, which shows only where ink overlaps. So only
    // runs without lines and with all ink inside their own cells are held, and only for the
    // painter given to HoldRuns.
    if (&painter == FHoldPainter && !face.Underline && !face.StrikeOut && InkInsideCells(face, text, cellWidth)) {
      // The colour is fixed now, as the painter's pen may differ by the time the run is flushed.
      const QRgb rgba = color != nullptr ? color->rgba() : painter.pen().color().rgba();
      HeldRun* held = nullptr;
      for (std::size_t i = 0; i < FHeldCount; ++i)
        if (FHeld[i].Owner == &face && FHeld[i].Color == rgba) held = &FHeld[i];
      if (held == nullptr) {
        // Entries past FHeldCount are leftovers of earlier flushes and are used again, which keeps
        // their lists' memory; the vector grows only when none is left.
        if (FHeldCount == FHeld.size()) FHeld.emplace_back();
        held = &FHeld[FHeldCount++];
        held->Owner = &face;
        held->Color = rgba;
        held->Indexes.clear();
        held->Positions.clear();
      } else {
        ++FRunsMerged;
      }
      held->Indexes.append(FIndexes);
      // Held positions are in painter coordinates because one run collects texts from many places;
      // FlushRuns therefore draws from the origin (0, 0).
      for (const QPointF& p : FPositions) held->Positions.append(QPointF(p.x() + x, static_cast<qreal>(baseline)));
      return true;
    }
    // Drawn in its place: what was held before it goes first.
    FlushRuns();
  }
  // On this path the painter keeps the new pen afterwards, whereas holding a run leaves the pen
  // alone.
  if (color != nullptr) painter.setPen(*color);
  QGlyphRun run;
  run.setRawFont(face.Raw);
  run.setGlyphIndexes(FIndexes);
  run.setPositions(FPositions);
  run.setUnderline(face.Underline);
  run.setStrikeOut(face.StrikeOut);
  painter.drawGlyphRun(QPointF(x, baseline), run);
  return true;
}

// Reports whether every glyph of the text keeps its ink within the cell's width. Callers pass only
// characters up to U+00FF; the mask merely keeps the index within the table.
bool TGlyphCache::InkInsideCells(Face& face, std::u16string_view text, int cellWidth) {
  // The answers hold for one cell width, so another width resets them all to -1, meaning not yet
  // measured.
  if (face.InkCellWidth != cellWidth) {
    face.InsideCell.fill(-1);
    face.InkCellWidth = cellWidth;
  }
  for (const char16_t c : text) {
    std::int8_t& inside = face.InsideCell[c & 0xFF];
    if (inside < 0) {
      const quint32 glyph = face.Glyphs[c & 0xFF];
      const QRectF ink = glyph == 0 ? QRectF() : face.Raw.boundingRect(glyph);
      // Ink from 0 to the cell's width covers only the cell's own pixel columns.
      inside = ink.isEmpty() || (ink.left() >= 0 && ink.right() <= cellWidth) ? 1 : 0;
    }
    if (inside == 0) return false;
  }
  return true;
}

// Starts holding runs for a painter, or ends it when given null. A change of painter first draws
// what is held on the old one, which must still be active then; naming the same painter again
// flushes nothing.
void TGlyphCache::HoldRuns(QPainter* painter) {
  if (painter != FHoldPainter) FlushRuns();
  FHoldPainter = painter;
}

void TGlyphCache::FlushRuns() {
  if (FHoldPainter == nullptr || FHeldCount == 0) return;
  QPainter& painter = *FHoldPainter;
  const std::size_t count = FHeldCount;
  // The count is reset before drawing, but the entries themselves stay intact for the loop below.
  FHeldCount = 0;
  // The painter's pen is left as the caller set it.
  const QPen pen = painter.pen();
  for (std::size_t i = 0; i < count; ++i) {
    HeldRun& held = FHeld[i];
    QGlyphRun run;
    run.setRawFont(held.Owner->Raw);
    run.setGlyphIndexes(held.Indexes);
    run.setPositions(held.Positions);
    painter.setPen(QColor::fromRgba(held.Color));
    painter.drawGlyphRun(QPointF(0, 0), run);
  }
  painter.setPen(pen);
}

// Forgets the held runs without painting them; the painter stays set, so later runs are held
// again.
void TGlyphCache::DropRuns() noexcept { FHeldCount = 0; }

// Finds or adds the entry for a text within one face. At capacity the whole table is emptied, so
// an entry's reference must not be kept across another call for the same face.
TGlyphCache::Shaped& TGlyphCache::ShapedFor(Face& face, std::u16string_view text) {
  const auto found = face.Texts.find(text);
  if (found != face.Texts.end()) return found->second;
  if (face.Texts.size() >= kTextCapacity) face.Texts.clear();
  return face.Texts.try_emplace(std::u16string(text)).first->second;
}

int TGlyphCache::Advance(const QFont& font, std::u16string_view text) {
  if (text.empty()) return 0;
  Face& face = FaceFor(font);
  Shaped& shaped = ShapedFor(face, text);
  // A negative advance marks an entry not yet measured, perhaps one that DrawText made. Clamping
  // the result to 0 keeps a measured value from looking unmeasured.
  if (shaped.Advance < 0) {
    const QString q(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
    shaped.Advance = std::max(0, QFontMetrics(face.Font).horizontalAdvance(q));
  }
  return shaped.Advance;
}

// Draws text with full shaping and in the painter's current pen. The glyph runs are made once per
// face and text, then replayed at any position.
void TGlyphCache::DrawText(QPainter& painter, const QFont& font, int x, int baseline, std::u16string_view text) {
  if (text.empty()) return;
  const QString q(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
  Face& face = FaceFor(font);
  Shaped& shaped = ShapedFor(face, text);
  if (!shaped.HasRuns) {
    shaped.RightToLeft = std::any_of(q.begin(), q.end(), [](QChar c) {
      const QChar::Direction d = c.direction();
      return d == QChar::DirR || d == QChar::DirAL || d == QChar::DirRLE || d == QChar::DirRLO || d == QChar::DirRLI;
    });
    QTextLayout layout(q, face.Font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // The huge width keeps the single line from being limited by its width.
    if (line.isValid()) line.setLineWidth(1.0e7);
    layout.endLayout();
    if (line.isValid()) {
      shaped.Runs = layout.glyphRuns();
      shaped.Ascent = line.ascent();
    }
    // Set even when no line came out, so such a text is not laid out again at each call.
    shaped.HasRuns = true;
  }
  // A painter set to right-to-left, or text that sets it, orders neutral characters its own way.
  // Lines through or under the text are placed by drawText its own way.
  const Qt::LayoutDirection direction = painter.layoutDirection();
  if (direction == Qt::RightToLeft || (direction == Qt::LayoutDirectionAuto && shaped.RightToLeft) || face.Underline ||
      face.StrikeOut || face.Font.overline()) {
    painter.setFont(font);
    painter.drawText(QPoint(x, baseline), q);
    return;
  }
  ++FShapedHits;
  // The runs' positions hold the line's baseline: the origin moves up by it.
  const QPointF origin(x, baseline - shaped.Ascent);
  for (const QGlyphRun& run : shaped.Runs) painter.drawGlyphRun(origin, run);
}

std::size_t TGlyphCache::LayoutKeyHash::operator()(const LayoutKey& key) const noexcept {
  std::size_t h = qHash(key.Text);
  h = h * 1000003u ^ qHash(key.FontKey);
  h = h * 1000003u ^ static_cast<std::size_t>(key.TabOffset);
  h = h * 1000003u ^ static_cast<std::size_t>(key.TabWidth);
  return h * 2u + (key.Rtl ? 1u : 0u);
}

// Returns a one-line layout from a least-recently-used cache. The reference stays valid until the
// entry is evicted by later misses or Clear is called.
QTextLayout& TGlyphCache::Layout(const QString& text, const QFont& font, int tabOffset, int tabWidth, bool rtl) {
  // Only the offset within a tab step matters, so segments starting at 8 and at 40 share a layout
  // when the step is 32.
  LayoutKey key{text, font.key(), tabWidth > 0 ? tabOffset % tabWidth : 0, tabWidth, rtl};
  const auto found = FLayouts.find(key);
  if (found != FLayouts.end()) {
    ++FLayoutHits;
    // Moves the entry to the front, marking it as the latest used; splice keeps the iterators
    // stored in FLayouts valid.
    FLru.splice(FLru.begin(), FLru, found->second);
    return *found->second->Layout;
  }
  ++FLayoutMisses;
  auto layout = std::make_unique<QTextLayout>(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  option.setTextDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
  const auto lay = [&layout, &option] {
    layout->setTextOption(option);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    if (line.isValid()) line.setLineWidth(1.0e7);
    layout->endLayout();
    return line.isValid() ? line.naturalTextWidth() : 0.0;
  };
  // Keeps the shaping data after endLayout, so drawing the cached layout again need not rebuild
  // it.
  layout->setCacheEnabled(true);
  if (tabWidth > 0 && text.contains(QChar(u'\t'))) {
    // Stops every tabWidth pixels measured from the row's first column, not from the segment.
    // Past the last stop listed the layout would count its own stops from the segment's start:
    // the list reaches past the text's end, however wide the text before a tab is.
    const auto tabCount = static_cast<int>(text.count(QChar(u'\t')));
    int stops = tabCount * 2 + 2;
    while (true) {
      QList<QTextOption::Tab> tabs;
      tabs.reserve(stops);
      // With a step of 32 and an offset of 8 the stops are 24, 56, 88 and so on, which are columns
      // 32, 64 and 96 of the row.
      int stop = tabWidth - key.TabOffset;
      for (int i = 0; i < stops; ++i, stop += tabWidth) tabs.append(QTextOption::Tab(stop, QTextOption::LeftTab));
      option.setTabs(tabs);
      const qreal width = lay();
      const qreal lastStop = tabs.back().position;
      if (width < lastStop || stops >= kMaxTabStops) break;
      // If the text reaches the last stop, the list is sized from the measured width and laid out
      // again. With a step of 32 and one tab, a width of 500 gives 15 + 1 + 2 = 18 stops. The cap
      // on stops ends the loop in any case.
      stops = std::min(kMaxTabStops, static_cast<int>(width / tabWidth) + tabCount + 2);
    }
  } else {
    if (tabWidth > 0) option.setTabStopDistance(tabWidth);
    static_cast<void>(lay());
  }
  if (FLru.size() >= kLayoutCapacity) {
    // The map entry goes first, since its key is read from the list node that is removed next.
    FLayouts.erase(FLru.back().Key);
    FLru.pop_back();
  }
  FLru.push_front({key, std::move(layout)});
  FLayouts.emplace(FLru.front().Key, FLru.begin());
  return *FLru.front().Layout;
}

void TGlyphCache::Clear() {
  // Held runs need their faces to be drawn, so they are painted before anything is dropped; a
  // painter with runs still held must be active here.
  FlushRuns();
  FLayouts.clear();
  FLru.clear();
  FFaces.clear();
  FLastFace = nullptr;
  FStyled.clear();
  FLastBaseSet = false;
  FStyled.reserve(kStyledCapacity);
}

}  // namespace wexo
