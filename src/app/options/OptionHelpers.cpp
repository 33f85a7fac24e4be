/** @file OptionHelpers.cpp
 *  Colour texts and character descriptions of the options pages. */
#include "app/options/OptionHelpers.h"

#include <QFileInfo>

#include <array>
#include <memory>
#include <string>

#include <unicode/uchar.h>

#include "app/program/Main.h"
#include "text/ini/MemIni.h"
#include "text/strings/QXUniUtils.h"

namespace wexo::app {

namespace {

// Turns colours into hexadecimal text and back, and builds the line that describes one delimiter
// character. This value is what "#-1" reads back as. DelimiterCharInfo turns the character at the
// caret into a padded hexadecimal key; GetUnicodeDescription looks that key up in the description
// file first and asks ICU second.
constexpr TColor kOptionNoColor = platform::qt::clNone;

/** Two hexadecimal digits at `at` as a byte; -1 when either is no digit (a sign or a blank too). */
[[nodiscard]] int hexPair(const QString& text, qsizetype at) {
  // Indexes the text without a range check, so `at + 1` must lie inside it. "1F" gives 1 * 16 + 15
  // = 31.
  const int high = HexDigitValue(text[at].unicode());
  const int low = HexDigitValue(text[at + 1].unicode());
  return high < 0 || low < 0 ? -1 : high * 16 + low;
}

}  // namespace

QString ColorToHexText(TColor color, bool bHash) {
  const QString hash = bHash ? QStringLiteral("#") : QString();
  // Tested before the system colour branch, so neither marker is resolved to an RGB value.
  if (color == -1 || color == kOptionNoColor) return hash + QStringLiteral("-1");
  TColor rgb = color;
  if (platform::qt::isSystemColor(color)) rgb = platform::qt::fromQColor(platform::qt::toQColor(color));
  return hash + QStringLiteral("%1%2%3")
                    .arg(platform::qt::GetRValue(rgb), 2, 16, QLatin1Char('0'))
                    .arg(platform::qt::GetGValue(rgb), 2, 16, QLatin1Char('0'))
                    .arg(platform::qt::GetBValue(rgb), 2, 16, QLatin1Char('0'))
                    .toUpper();
}

std::optional<TColor> HexTextToColor(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.startsWith(QStringLiteral("#-1"))) return kOptionNoColor;
  const QString digits = trimmed.startsWith(QLatin1Char('#')) ? trimmed.mid(1) : trimmed;
  // Requiring exactly six characters also keeps the hexPair indexes below in range.
  if (digits.size() != 6) return std::nullopt;
  const int red = hexPair(digits, 0);
  const int green = hexPair(digits, 2);
  const int blue = hexPair(digits, 4);
  if (red < 0 || green < 0 || blue < 0) return std::nullopt;
  return platform::qt::RGB(red, green, blue);
}

QString GetUnicodeDescription(const QString& key) {
  const QString path = SettingsPath(QStringLiteral("Data/UnicodeData.ini"));
  if (QFileInfo(path).isFile()) {
    try {
      const TMemIniFileW table(path.toStdString(), IniEncoding::Utf16LE);
      const std::u16string text = table.ReadString(u"Descriptions", key.toStdU16String(), u"");
      // An absent or empty entry falls through to the ICU name.
      if (!text.empty()) return QString::fromStdU16String(text);
    } catch (const std::exception&) {
      // An unreadable description file gives the built-in names.
    }
  }
  bool ok = false;
  const uint code = key.toUInt(&ok, 16);
  if (!ok || code > 0x10FFFF) return {};
  std::array<char, 256> name{};
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length = u_charName(static_cast<UChar32>(code), U_UNICODE_CHAR_NAME, name.data(),
                                    static_cast<int32_t>(name.size()), &status);
  // Control characters have no Unicode name: ICU reports length zero and the description stays
  // empty.
  if (U_FAILURE(status) || length <= 0) return {};
  return QString::fromLatin1(name.data(), length);
}

QString DelimiterCharInfo(const QString& text, int caret) {
  if (caret < 0 || caret >= text.size()) return QStringLiteral("-");
  char32_t code = text.at(caret).unicode();
  QString character = text.mid(caret, 1);
  // A character above U+FFFF takes two UTF-16 units, joined here when the caret stands before the
  // first. A lone surrogate is described by its own code.
  if (text.at(caret).isHighSurrogate() && caret + 1 < text.size() && text.at(caret + 1).isLowSurrogate()) {
    code = QChar::surrogateToUcs4(text.at(caret), text.at(caret + 1));
    character = text.mid(caret, 2);
  }
  const QString hex = QString::number(code, 16).toUpper();
  // Pads but never cuts: "A" has hex "41" and key "0041" and shows as "A  ($41=65) " plus its
  // description, while "1F600" keeps its five digits.
  const QString key = hex.rightJustified(4, QLatin1Char('0'));
  return character + QStringLiteral("  ($") + hex + QLatin1Char('=') + QString::number(code) + QStringLiteral(") ") +
         GetUnicodeDescription(key);
}

}  // namespace wexo::app
