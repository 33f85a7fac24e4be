/** @file QXMemoGlyphs.h
 *  Glyph output for the line painter: runs of Latin-1 text drawn on the character grid from a
 *  per-face glyph table (no shaping), and shaped layouts of complex-script text kept in a small
 *  cache so that a repaint of the same rows shapes nothing again. */
#pragma once

#include <QFont>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QString>
#include <QTextLayout>

#include <array>
#include <cstdint>
#include <list>
#include <memory>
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

  /** Draws `text` with one glyph per cell of width `cellWidth` from x, baseline at `baseline`.
   *  False (nothing drawn) when a character has no glyph of its own in the face. */
  bool DrawCells(QPainter& painter, const QFont& font, int x, int baseline, std::u16string_view text, int cellWidth);

  /** The shaped layout of `text` in `font` with tab stops every `tabWidth` pixels counted from
   *  `tabOffset` pixels left of the text's start. Kept until the cache is full or cleared. */
  QTextLayout& Layout(const QString& text, const QFont& font, int tabOffset, int tabWidth, bool rtl);

  void Clear();
  [[nodiscard]] std::uint64_t LayoutHits() const noexcept { return FLayoutHits; }
  [[nodiscard]] std::uint64_t LayoutMisses() const noexcept { return FLayoutMisses; }

  /** Layouts kept at most (the screen's rows several times over). */
  static constexpr std::size_t kLayoutCapacity = 1024;

private:
  struct Face {
    QFont Font;
    QRawFont Raw;
    std::array<quint32, 256> Glyphs{};
    bool Underline = false;
    bool StrikeOut = false;
  };
  Face& FaceFor(const QFont& font);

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
};

}  // namespace wexo
