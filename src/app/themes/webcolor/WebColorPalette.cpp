/** @file WebColorPalette.cpp
 *  Palettes of the web colour dialog; see WebColorPalette.h. */
#include "app/themes/webcolor/WebColorPalette.h"

#include <QFile>
#include <QSaveFile>
#include <QStringConverter>

#include <array>

#include "common/ColorMath.h"

namespace wexo::webcolor {

namespace {

// Supplies the web-safe colours and turns palette colours into entry texts and back. An entry is
// either a framework colour name or a dollar sign with six hex digits, blue first as in the colour
// value, and PaletteEntryColor decides what counts as one. Both readers, SplitPaletteEntries for
// the joined text and ReadPaletteFile for files, filter through it and keep no more than the same
// limit. AddToPalette overwrites cells and does not grow the list.
struct TFrameworkColorName {
  const char* Name;
  TColorValue Color;
};
// The framework's named colours (red in the low byte).
constexpr std::array<TFrameworkColorName, 16> kFrameworkColorNames = {{
    {"clBlack", 0x000000}, {"clMaroon", 0x000080}, {"clGreen", 0x008000}, {"clOlive", 0x008080},
    {"clNavy", 0x800000},  {"clPurple", 0x800080}, {"clTeal", 0x808000},  {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0}, {"clRed", 0x0000FF},   {"clLime", 0x00FF00},  {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},  {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00}, {"clWhite", 0xFFFFFF},
}};
// The web-safe list stores only these eight by name.
constexpr std::array<const char*, 8> kWebSafeNamed = {"clBlack", "clRed",     "clLime", "clYellow",
                                                      "clBlue",  "clFuchsia", "clAqua", "clWhite"};

constexpr std::array<int, 6> kWebSafeLevels = {0x00, 0x33, 0x66, 0x99, 0xCC, 0xFF};

}  // namespace

const std::vector<TColorValue>& WebSafeColors() {
  static const std::vector<TColorValue> colorsList = [] {
    std::vector<TColorValue> out;
    out.reserve(kWebSafeCount);
    // Each k fills a row of six blues. Three bands take two green levels each; red runs backwards
    // in the middle band and blue on odd rows, so neighbouring grid entries never jump more than
    // one level per channel. For k = 13, band 1 and j 1 give green 0x99, red 0xFF and blue falling
    // from 0xFF.
    for (int k = 0; k < 36; ++k) {
      const int band = k / 12;
      const int j = k % 12;
      const int green = kWebSafeLevels[static_cast<std::size_t>(2 * band + j % 2)];
      const int red = kWebSafeLevels[static_cast<std::size_t>(band == 1 ? 5 - j / 2 : j / 2)];
      for (int n = 0; n < 6; ++n) {
        const int blue = kWebSafeLevels[static_cast<std::size_t>(j % 2 == 0 ? n : 5 - n)];
        out.push_back(colors::ColorOf(red, green, blue));
      }
    }
    // These literals are RRGGBB and need ColorOf to reorder them. All 18 already occur among the
    // 216 grid colours, so a search by colour can match twice.
    for (const int rgb : {0x990000, 0x999900, 0x009900, 0x009999, 0x000099, 0x990099, 0x000000, 0xFF0000, 0xFFFF00,
                          0x00FF00, 0x00FFFF, 0x0000FF, 0xFF00FF, 0xFFFFFF, 0xCCCCCC, 0x999999, 0x666666, 0x333333})
      out.push_back(colors::ColorOf(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF));
    return out;
  }();
  return colorsList;
}

std::optional<TColorValue> PaletteEntryColor(const QString& entry) {
  for (const TFrameworkColorName& named : kFrameworkColorNames)
    if (entry.compare(QLatin1String(named.Name), Qt::CaseInsensitive) == 0) return named.Color;
  if (entry.size() == 7 && entry.startsWith(QLatin1Char('$'))) {
    bool ok = false;
    const uint value = entry.mid(1).toUInt(&ok, 16);
    if (ok) return static_cast<TColorValue>(value & 0xFFFFFFu);
  }
  return std::nullopt;
}

QString DollarEntryOf(TColorValue color) {
  // The mask matters because 6 is only a minimum width: a value with higher bits set would yield
  // more digits, and PaletteEntryColor accepts just seven characters.
  return QStringLiteral("$%1").arg(static_cast<uint>(color) & 0xFFFFFFu, 6, 16, QLatin1Char('0')).toUpper();
}

QString PaletteEntryOf(TColorValue color) {
  // Only the eight listed names are written; maroon has a framework name but becomes $000080.
  for (const char* name : kWebSafeNamed) {
    for (const TFrameworkColorName& named : kFrameworkColorNames)
      if (qstrcmp(named.Name, name) == 0 && named.Color == (color & 0xFFFFFF)) return QLatin1String(name);
  }
  return DollarEntryOf(color);
}

QString JoinPaletteEntries(const std::vector<QString>& entries) {
  QString text;
  for (const QString& entry : entries) text += entry + QLatin1Char('|');
  return text;
}

std::vector<QString> SplitPaletteEntries(const QString& text) {
  std::vector<QString> out;
  for (const QString& part : text.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
    const QString entry = part.trimmed();
    if (!PaletteEntryColor(entry)) continue;
    out.push_back(entry);
    if (static_cast<int>(out.size()) == kMaxPaletteEntries) break;
  }
  return out;
}

std::vector<QString> DefaultUserPalette() {
  return std::vector<QString>(kUserPaletteDefaultCells, QStringLiteral("clBlack"));
}

// Compares the text, not the colour: black put in by AddToPalette is stored as $000000 and so
// counts as a used cell.
bool EmptyUserPaletteEntry(const QString& entry) { return entry == QLatin1String("clBlack"); }

// Overwrites one cell and returns the next one to mark, wrapping at the end: with 16 entries,
// marked 15 writes cell 15 and returns 0. A mark out of range writes cell 0; an empty palette
// returns -1.
int AddToPalette(std::vector<QString>& entries, int marked, TColorValue color) {
  if (entries.empty()) return -1;
  const int count = static_cast<int>(entries.size());
  const int target = marked >= 0 && marked < count ? marked : 0;
  entries[static_cast<std::size_t>(target)] = DollarEntryOf(color);
  return (target + 1) % count;
}

std::optional<TPaletteFile> ReadPaletteFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  // A palette is a few hundred short lines; a huge file is cut rather than read whole.
  const QByteArray bytes = file.read(1 << 20);
  TPaletteFile out;
  QString text;
  // The byte order mark picks the decoder and is cut off; left in, it would stick to the first
  // entry and PaletteEntryColor would refuse it. Without a mark the local 8-bit encoding is
  // assumed.
  if (bytes.startsWith("\xEF\xBB\xBF")) {
    out.Encoding = TPaletteFileEncoding::Utf8Bom;
    text = QString::fromUtf8(bytes.mid(3));
  } else if (bytes.startsWith("\xFF\xFE")) {
    out.Encoding = TPaletteFileEncoding::Utf16LeBom;
    text = QStringDecoder(QStringConverter::Utf16LE).decode(bytes.mid(2));
  } else if (bytes.startsWith("\xFE\xFF")) {
    out.Encoding = TPaletteFileEncoding::Utf16BeBom;
    text = QStringDecoder(QStringConverter::Utf16BE).decode(bytes.mid(2));
  } else {
    text = QString::fromLocal8Bit(bytes);
  }
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    const QString entry = line.trimmed();
    if (entry.isEmpty()) continue;
    // Past the limit the loop goes on, so surplus entries are counted as skipped along with lines
    // that are no entry.
    if (!PaletteEntryColor(entry) || static_cast<int>(out.Entries.size()) == kMaxPaletteEntries) {
      ++out.SkippedLines;
      continue;
    }
    out.Entries.push_back(entry);
  }
  return out;
}

bool WritePaletteFile(const QString& path, const std::vector<QString>& entries, TPaletteFileEncoding encoding) {
  QString text;
  for (const QString& entry : entries) text += entry + QLatin1String("\r\n");
  QByteArray bytes;
  switch (encoding) {
    case TPaletteFileEncoding::Local8Bit: bytes = text.toLocal8Bit(); break;
    case TPaletteFileEncoding::Utf8Bom: bytes = QByteArray("\xEF\xBB\xBF") + text.toUtf8(); break;
    case TPaletteFileEncoding::Utf16LeBom:
      bytes = QByteArray("\xFF\xFE") + QStringEncoder(QStringConverter::Utf16LE).encode(text);
      break;
    case TPaletteFileEncoding::Utf16BeBom:
      bytes = QByteArray("\xFE\xFF") + QStringEncoder(QStringConverter::Utf16BE).encode(text);
      break;
  }
  // QSaveFile writes to a temporary file and replaces the target only in commit, so an early
  // return leaves an existing palette as it was.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (file.write(bytes) != bytes.size()) return false;
  return file.commit();
}

}  // namespace wexo::webcolor
