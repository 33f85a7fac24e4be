/** @file QXMemoAdvances.cpp
 *  Fitting row text into a pixel width with kept per-character advances. */
#include "memo/view/QXMemoAdvances.h"

#include <QFontMetricsF>
#include <QString>

#include <algorithm>
#include <cmath>

#include "text/linestore/QXMemoWrapHelpers.h"

namespace wexo {

namespace {

constexpr std::int64_t kUnit = 64;  // advances are kept in 1/64 pixel
constexpr std::uint32_t kUnmeasured = 0;

bool IsHigh(char16_t c) noexcept { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) noexcept { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

void TQXMemoAdvances::Reset(const QFont& font, const TKey& key) {
  FFont = font;
  FKey = key;
  FBasic.assign(0x10000, kUnmeasured);
  FSupplementary.clear();
  FReady = true;
}

std::uint32_t TQXMemoAdvances::MeasureAdvance(char32_t c) const {
  const QFontMetricsF metrics(FFont);
  qreal advance = 0;
  if (c > 0xFFFF) {
    const char32_t code = c;
    advance = metrics.horizontalAdvance(QString::fromUcs4(&code, 1));
  } else {
    advance = metrics.horizontalAdvance(QChar(static_cast<char16_t>(c)));
  }
  // 0 marks an unmeasured entry: a character without advance (a mark, a joiner) keeps 1/64 px.
  const auto units = static_cast<std::int64_t>(std::ceil(std::max<qreal>(advance, 0) * kUnit));
  return static_cast<std::uint32_t>(std::clamp<std::int64_t>(units, 1, 0x7FFFFFFF));
}

std::uint32_t TQXMemoAdvances::Advance(char32_t c) {
  if (c <= 0xFFFF) {
    std::uint32_t& slot = FBasic[c];
    if (slot == kUnmeasured) slot = MeasureAdvance(c);
    return slot;
  }
  const auto found = FSupplementary.find(c);
  if (found != FSupplementary.end()) return found->second;
  const std::uint32_t advance = MeasureAdvance(c);
  FSupplementary.emplace(c, advance);
  return advance;
}

std::size_t TQXMemoAdvances::Walk(std::u16string_view text, std::int64_t limit, std::int64_t& used) {
  const std::int64_t cell = std::int64_t{std::max(FKey.CellWidth, 1)} * kUnit;
  const std::int64_t tab = std::int64_t{std::max(FKey.TabWidth, 1)} * kUnit;
  const bool grid = FKey.Monospaced;
  std::int64_t pos = 0;
  bool inRun = false;  // inside a piece the painter measures (and rounds) as one
  std::size_t i = 0;
  while (i < text.size()) {
    const char16_t unit = text[i];
    std::size_t units = 1;
    std::int64_t next = pos;
    if (unit == u'\t') {
      next = (pos / tab + 1) * tab;
      inRun = false;
    } else if (grid && unit <= 0xFF) {
      next = pos + cell;
      inRun = false;
    } else {
      char32_t c = unit;
      if (IsHigh(unit) && i + 1 < text.size() && IsLow(text[i + 1])) {
        c = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (static_cast<char32_t>(text[i + 1]) - 0xDC00);
        units = 2;
      }
      if (!inRun) next += kUnit;  // the piece's width may round up by a pixel
      next += Advance(c);
      // With a proportional font the painter's pieces end at blanks.
      inRun = grid || unit != u' ';
    }
    if (next > limit) break;
    pos = next;
    i += units;
  }
  used = pos;
  return i;
}

std::int64_t TQXMemoAdvances::ShapedWidth(std::u16string_view text) const {
  const std::int64_t tab = std::int64_t{std::max(FKey.TabWidth, 1)} * kUnit;
  const QFontMetricsF metrics(FFont);
  std::int64_t pos = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find(u'\t', start), text.size());
    if (end > start) {
      const std::u16string_view piece = text.substr(start, end - start);
      const qreal width =
          metrics.horizontalAdvance(QString(reinterpret_cast<const QChar*>(piece.data()), static_cast<qsizetype>(piece.size())));
      // The painter shapes word by word, and each word's width may round up by a pixel.
      const auto words = 1 + std::count(piece.begin(), piece.end(), u' ');
      pos += static_cast<std::int64_t>(std::ceil(width)) * kUnit + words * kUnit;
    }
    if (end >= text.size()) break;
    pos = (pos / tab + 1) * tab;
    start = end + 1;
  }
  return pos;
}

int TQXMemoAdvances::Fit(std::u16string_view text, int maxWidth) {
  if (maxWidth < 0 || text.empty()) return 0;
  const std::int64_t limit = std::int64_t{maxWidth} * kUnit;
  std::int64_t used = 0;
  std::size_t fit = Walk(text, limit, used);
  // Shaping joins, reorders and substitutes: a complex row is checked as the painter shapes it,
  // and given back character by character (a few at most) while it is too wide.
  if (fit > 0 && IsComplexScriptText(text.substr(0, fit))) {
    std::int64_t shaped = ShapedWidth(text.substr(0, fit));
    while (fit > 0 && shaped > limit) {
      // Near the width one character at a time; far above it, in proportion first.
      std::size_t back = 1;
      if (shaped > limit + limit / 8) back = std::max<std::size_t>(1, fit - static_cast<std::size_t>(fit * limit / shaped));
      fit = fit > back ? fit - back : 0;
      if (fit > 0 && IsLow(text[fit]) && IsHigh(text[fit - 1])) --fit;
      shaped = fit > 0 ? ShapedWidth(text.substr(0, fit)) : 0;
    }
  }
  return static_cast<int>(std::min<std::size_t>(fit, 0x7FFFFFFF));
}

}  // namespace wexo
