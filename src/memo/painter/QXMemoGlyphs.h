/** @file QXMemoGlyphs.h
 *  Glyph output for the line painter: runs of Latin-1 text drawn on the character grid from a
 *  per-face glyph table (no shaping), and shaped layouts of complex-script text kept in a small
 *  cache so that a repaint of the same rows shapes nothing again. */
#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QRgb>
#include <QString>
#include <QTextLayout>

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/qt/Fonts.h"

class QPainter;

namespace wexo {

/** True when the text needs shaping: combining marks, right-to-left and Indic scripts, joiners,
 *  bidirectional controls, surrogate pairs and the like. */
[[nodiscard]] bool TextNeedsShaping(std::u16string_view text) noexcept;

class TGlyphCache {
public:
  TGlyphCache();
  ~TGlyphCache();
  TGlyphCache(const TGlyphCache&) = delete;
  TGlyphCache& operator=(const TGlyphCache&) = delete;

  /** `base` with the style and weight of a segment (weight 0: regular or bold by the style). */
  [[nodiscard]] const QFont& StyledFont(const QFont& base, platform::qt::TFontStyles style, int weight);

  /** Draws `text` with one glyph per cell of width `cellWidth` from x, baseline at `baseline`,
   *  in `color` (set on the painter when drawn at once; nullptr: the painter's pen). False
   *  (nothing drawn) when a character has no glyph of its own in the face. */
  bool DrawCells(QPainter& painter, const QFont& font, int x, int baseline, std::u16string_view text, int cellWidth,
                 const QColor* color = nullptr);

  /** While held (painter not null), DrawCells on that painter keeps the glyphs it is handed
   *  instead of drawing them, one run per face and colour, until FlushRuns draws them: a row
   *  then costs a draw call per colour rather than one per token. Only glyphs whose ink stays
   *  inside their cell are kept (any others flush and draw at once), so the order the kept runs
   *  are drawn in changes no pixel. Whoever draws anything else on the painter flushes first. */
  void HoldRuns(QPainter* painter);
  void FlushRuns();
  /** Forgets the runs held, undrawn (a paint given up). */
  void DropRuns() noexcept;
  /** Draw calls the held runs saved so far. */
  [[nodiscard]] std::uint64_t RunsMerged() const noexcept { return FRunsMerged; }

  /** The advance of `text` (no tabs) in `font`, as the font's metrics give it, kept per face and
   *  text: the same words come back on every repaint. */
  [[nodiscard]] int Advance(const QFont& font, std::u16string_view text);

  /** Draws `text` (no tabs) from x, baseline at `baseline`, as QPainter::drawText would with
   *  `font`, the glyphs it shapes to kept per face and text. */
  void DrawText(QPainter& painter, const QFont& font, int x, int baseline, std::u16string_view text);

  /** Texts measured or shaped kept per face at most; a full face starts afresh. */
  static constexpr std::size_t kTextCapacity = 4096;

  /** The shaped layout of `text` in `font` with tab stops every `tabWidth` pixels counted from
   *  `tabOffset` pixels left of the text's start. Kept until the cache is full or cleared. */
  QTextLayout& Layout(const QString& text, const QFont& font, int tabOffset, int tabWidth, bool rtl);

  void Clear();
  [[nodiscard]] std::uint64_t LayoutHits() const noexcept { return FLayoutHits; }
  [[nodiscard]] std::uint64_t LayoutMisses() const noexcept { return FLayoutMisses; }
  /** Texts DrawText drew from kept glyphs rather than through the painter's own shaping. */
  [[nodiscard]] std::uint64_t ShapedDraws() const noexcept { return FShapedHits; }

  /** Layouts kept at most (the screen's rows several times over). */
  static constexpr std::size_t kLayoutCapacity = 1024;

private:
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::u16string_view text) const noexcept { return std::hash<std::u16string_view>{}(text); }
  };
  struct Shaped {
    int Advance = -1;  // -1: not measured yet
    bool HasRuns = false;
    bool RightToLeft = false;  // a character of the text sets the direction right to left
    QList<QGlyphRun> Runs;
    qreal Ascent = 0;
  };
  struct Face {
    QFont Font;
    QRawFont Raw;
    std::array<quint32, 256> Glyphs{};
    bool Underline = false;
    bool StrikeOut = false;
    // Whether each Latin-1 glyph's ink lies inside a cell of InkCellWidth (-1: not known).
    std::array<std::int8_t, 256> InsideCell{};
    int InkCellWidth = 0;
    std::unordered_map<std::u16string, Shaped, TextHash, std::equal_to<>> Texts;
  };
  Face& FaceFor(const QFont& font);
  Shaped& ShapedFor(Face& face, std::u16string_view text);

  struct StyledKey {
    QString BaseKey;
    platform::qt::TFontStyles Style;
    int Weight;
  };
  std::vector<std::pair<StyledKey, QFont>> FStyled;
  // The key of the last base font: making a font's key formats all its attributes, which costs
  // more than the segment it is asked for.
  QFont FLastBase;
  QString FLastBaseKey;
  bool FLastBaseSet = false;
  std::vector<std::unique_ptr<Face>> FFaces;
  Face* FLastFace = nullptr;
  QList<quint32> FIndexes;
  QList<QPointF> FPositions;
  [[nodiscard]] bool InkInsideCells(Face& face, std::u16string_view text, int cellWidth);

  struct HeldRun {
    Face* Owner = nullptr;
    QRgb Color = 0;
    QList<quint32> Indexes;
    QList<QPointF> Positions;
  };
  QPainter* FHoldPainter = nullptr;
  std::vector<HeldRun> FHeld;
  std::size_t FHeldCount = 0;  // runs of FHeld in use; the rest keep their storage
  std::uint64_t FRunsMerged = 0;

  struct LayoutKey {
    QString Text;
    QString FontKey;
    int TabOffset;
    int TabWidth;
    bool Rtl;
    bool operator==(const LayoutKey&) const = default;
  };
  struct LayoutKeyHash {
    std::size_t operator()(const LayoutKey& key) const noexcept;
  };
  struct LayoutEntry {
    LayoutKey Key;
    std::unique_ptr<QTextLayout> Layout;
  };
  std::list<LayoutEntry> FLru;
  std::unordered_map<LayoutKey, std::list<LayoutEntry>::iterator, LayoutKeyHash> FLayouts;
  std::uint64_t FLayoutHits = 0;
  std::uint64_t FLayoutMisses = 0;
  std::uint64_t FShapedHits = 0;
};

}  // namespace wexo
