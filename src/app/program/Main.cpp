/** @file Main.cpp */
#include "app/program/Main.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPainter>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <optional>
#include <utility>

#include "app/window/MainForm.h"
#include "common/ColorMath.h"
#include "platform/Process.h"
#include "platform/ShellFileOperation.h"
#include "platform/qt/Input.h"
#include "platform/qt/StyleManager.h"

#ifndef WEXO_INSTALL_DATADIR
// Finds the settings and data folders, holds the program's arguments, reports errors, and converts
// numbers, shortcuts, line breaks and colours. Folder lookups go through ResolveSettingsFolder:
// SettingsPath builds on it, and FindDataFile tries that path before the installation's folder.
// UseAppData decides its answer, so it has to be set before the first lookup; the per-user folder
// is then cached under a mutex until FinalizeMainUnit. The text conversions rest on hexValue and
// decimalValue, which return nothing for bad text and leave the caller to pick a default or an
// EConvertError. The colour functions split a TColor into channels, calculate, and join the
// channels again.
#define WEXO_INSTALL_DATADIR "/usr/local/share/wexo"
#endif

namespace wexo::app {

namespace {

// Guards gSettingsFolderCache alone; the arguments and the message sink below are read and written
// without a lock.
std::mutex gSettingsFolderMutex;
// No value means "not computed yet", while an empty string is a computed answer: there is no
// configuration folder. The two must stay apart, or a failed lookup would be repeated on each
// call.
std::optional<QString> gSettingsFolderCache;
// Index 0 holds the program file, so the user's arguments start at index 1.
QStringList gProgramArguments;
ErrorMessageSink gErrorMessageSink;

// Paths from the platform layer are bytes in the file system's encoding; decodeName is the
// counterpart of the encodeName used in ShellFileOperation.
QString fromLocal(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

// The value of a text made of hexadecimal digits only (at most 16); nothing otherwise.
std::optional<std::uint64_t> hexValue(QStringView text) {
  // Sixteen digits fill exactly 64 bits, so the limit keeps the sum below from overflowing.
  if (text.isEmpty() || text.size() > 16) return std::nullopt;
  std::uint64_t value = 0;
  for (const QChar c : text) {
    const int digit = (c.unicode() >= u'0' && c.unicode() <= u'9') ? c.unicode() - u'0'
                      : (c.unicode() >= u'a' && c.unicode() <= u'f') ? c.unicode() - u'a' + 10
                      : (c.unicode() >= u'A' && c.unicode() <= u'F') ? c.unicode() - u'A' + 10
                                                                     : -1;
    if (digit < 0) return std::nullopt;
    // "1F" gives 0 * 16 + 1 = 1, then 1 * 16 + 15 = 31.
    value = value * 16 + static_cast<std::uint64_t>(digit);
  }
  return value;
}

// A whole decimal number: an optional sign and digits only, within the integer range.
std::optional<int> decimalValue(const QString& text) {
  const qsizetype start = text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+')) ? 1 : 0;
  // A lone sign, like an empty text, is no number.
  if (text.size() == start) return std::nullopt;
  for (qsizetype i = start; i < text.size(); ++i) {
    // The digits are checked here because toInt would also accept blanks around the number.
    if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9')) return std::nullopt;
  }
  bool isNumber = false;
  // Digits alone do not ensure a fit: for "2147483648" toInt reports failure, and the result is
  // nothing rather than a wrapped value.
  const int value = text.toInt(&isNumber, 10);
  return isNumber ? std::optional<int>(value) : std::nullopt;
}

// Delphi's Round: halves go to the even neighbour.
int roundHalfEven(double value) { return static_cast<int>(std::nearbyint(value)); }

struct Rgb {
  int red = 0;
  int green = 0;
  int blue = 0;
};

// The colour passes through colorToRGB before it is taken apart. Red sits in the lowest byte and
// blue in the third, the reverse of the "#RRGGBB" notation.
Rgb splitColor(TColor color) {
  const auto value = static_cast<std::uint32_t>(platform::qt::colorToRGB(color));
  return {static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF), static_cast<int>((value >> 16) & 0xFF)};
}

// The counterpart of splitColor. Each channel must already lie within 0..255, because a larger or
// negative one would spill into its neighbours' bits.
TColor joinColor(int red, int green, int blue) {
  return static_cast<TColor>(static_cast<std::uint32_t>(red) | (static_cast<std::uint32_t>(green) << 8) |
                             (static_cast<std::uint32_t>(blue) << 16));
}

// The framework's "Shift+", "Ctrl+" and "Alt+" prefixes, any case, in any order.
Qt::KeyboardModifiers takeModifiers(QString& text) {
  Qt::KeyboardModifiers modifiers;
  // Passes repeat until one finds no prefix, which is what allows any order. For "Alt+Shift+X" the
  // first pass removes "Alt+", the second "Shift+", and the third ends the loop with "X" left in
  // the caller's text.
  for (bool found = true; found;) {
    found = false;
    for (const auto& [prefix, modifier] : {std::pair{QStringLiteral("Shift+"), Qt::ShiftModifier},
                                           std::pair{QStringLiteral("Ctrl+"), Qt::ControlModifier},
                                           std::pair{QStringLiteral("Alt+"), Qt::AltModifier}}) {
      if (text.startsWith(prefix, Qt::CaseInsensitive)) {
        modifiers |= modifier;
        text.remove(0, prefix.size());
        found = true;
      }
    }
  }
  return modifiers;
}

// The framework's own conversion: modifiers, then one key name.
QKeySequence textToShortCut(const QString& text) {
  QString rest = text;
  const Qt::KeyboardModifiers modifiers = takeModifiers(rest);
  static const std::pair<const char*, Qt::Key> kNames[] = {
      {"BkSp", Qt::Key_Backspace}, {"Tab", Qt::Key_Tab},    {"Esc", Qt::Key_Escape},  {"Enter", Qt::Key_Return},
      {"Space", Qt::Key_Space},    {"PgUp", Qt::Key_PageUp}, {"PgDn", Qt::Key_PageDown}, {"End", Qt::Key_End},
      {"Home", Qt::Key_Home},      {"Left", Qt::Key_Left},   {"Up", Qt::Key_Up},        {"Right", Qt::Key_Right},
      {"Down", Qt::Key_Down},      {"Ins", Qt::Key_Insert},  {"Del", Qt::Key_Delete}};
  for (const auto& [name, key] : kNames) {
    // The whole remainder has to equal the name, so "Home" matches but "Home2" goes on to the
    // checks below.
    if (rest.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return QKeySequence(modifiers | key);
  }
  // At least two characters are required, so that a plain "F" is handled as a letter below.
  if (rest.size() >= 2 && rest[0].toUpper() == QLatin1Char('F')) {
    bool isNumber = false;
    const int number = rest.mid(1).toInt(&isNumber);
    // Relies on Qt numbering its function keys in sequence: "F5" gives Key_F1 + 4.
    if (isNumber && number >= 1 && number <= 24) return QKeySequence(modifiers | static_cast<Qt::Key>(Qt::Key_F1 + number - 1));
  }
  if (rest.size() == 1) {
    // Qt names the key for a single character; upper case makes "a" and "A" the same shortcut.
    const QKeySequence single = QKeySequence::fromString(rest.toUpper(), QKeySequence::PortableText);
    if (single.count() == 1) return QKeySequence(modifiers | single[0].key());
  }
  // Unknown key names yield an empty sequence, even when modifiers were recognised before them.
  return {};
}

}  // namespace

// Drops the cached folder only, so the next lookup computes it afresh from the environment; the
// arguments and the message sink stay as they were set.
void FinalizeMainUnit() {
  std::lock_guard lock(gSettingsFolderMutex);
  gSettingsFolderCache.reset();
}

bool UseAppDataFolder() { return !QFileInfo::exists(fromLocal(platform::executableFolder()) + QStringLiteral("/Wexo.ini")); }

QString GetSettingsFolder() { return ResolveSettingsFolder(); }

QString BareFileName(const QString& path) {
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  return slash < 0 ? path : path.mid(slash + 1);
}

QString ResolveSettingsFolder() {
  // The portable case is answered without the cache, so a folder cached earlier does not show
  // through when UseAppData is false.
  if (!UseAppData) return fromLocal(platform::executableFolder());
  std::lock_guard lock(gSettingsFolderMutex);
  if (!gSettingsFolderCache) {
    const QString base = GetSpecialFolderPath(CSIDL_APPDATA);
    // Without a configuration folder there is no settings folder: never the file system's root.
    gSettingsFolderCache = base.isEmpty() ? QString() : base + QStringLiteral("/Wexo");
  }
  return *gSettingsFolderCache;
}

QString SettingsPath(const QString& relative) {
  const QString folder = GetSettingsFolder();
  // An empty folder must end here; joining it with the relative path would produce a path at the
  // root of the file system.
  if (folder.isEmpty()) return {};
  QString tail = relative;
  // Separators are unified first so that the loop below also strips a leading "\": "\Styles" ends
  // up as "Styles" below the settings folder, with no doubled "/".
  tail.replace(QLatin1Char('\\'), QLatin1Char('/'));
  while (tail.startsWith(QLatin1Char('/'))) tail.remove(0, 1);
  return tail.isEmpty() ? folder : folder + QLatin1Char('/') + tail;
}

bool EnsureSettingsFolder(QString* error) {
  const QString folder = GetSettingsFolder();
  if (folder.isEmpty()) {
    if (error != nullptr) {
      *error = QStringLiteral("The settings folder cannot be determined: the home folder is unknown. Settings will not be saved.");
    }
    return false;
  }
  // mkpath also creates missing parent folders, such as the configuration folder itself on a new
  // account.
  if (QFileInfo(folder).isDir() || QDir().mkpath(folder)) return true;
  if (error != nullptr) {
    *error = QStringLiteral("The settings folder \"%1\" cannot be created. Settings will not be saved.").arg(folder);
  }
  return false;
}

QString InstallDataFolder() {
  // With the program in /opt/wexo/bin this yields /opt/wexo/share/wexo, so an installation moved
  // as a whole still finds its data.
  const QString besideProgram = QDir::cleanPath(fromLocal(platform::executableFolder()) + QStringLiteral("/../share/wexo"));
  if (QFileInfo(besideProgram).isDir()) return besideProgram;
  // The configured folder is returned without checking that it exists; callers have to test for
  // the file or folder they want.
  return QStringLiteral(WEXO_INSTALL_DATADIR);
}

QString FindDataFile(const QString& relative) {
  const QString own = SettingsPath(relative);
  // A user's own copy hides the installed file of the same relative name.
  if (!own.isEmpty() && QFileInfo::exists(own)) return own;
  QString tail = relative;
  tail.replace(QLatin1Char('\\'), QLatin1Char('/'));
  const QString installed = QDir::cleanPath(InstallDataFolder() + QLatin1Char('/') + tail);
  if (QFileInfo::exists(installed)) return installed;
  // Neither file exists. The result names the place to write to, and it is empty when there is no
  // settings folder.
  return own;
}

void SetProgramArguments(const QStringList& arguments) { gProgramArguments = arguments; }

// The program file is not counted, and the lower bound keeps the count at 0 while no arguments
// have been set.
int ParamCount() { return std::max(0, static_cast<int>(gProgramArguments.size()) - 1); }

QString ParamStr(int index) {
  // An index outside the list gives an empty string, so a missing argument and an empty one look
  // alike to the caller.
  return index >= 0 && index < gProgramArguments.size() ? gProgramArguments[index] : QString();
}

void SetErrorMessageSink(ErrorMessageSink sink) { gErrorMessageSink = std::move(sink); }

void ShowErrorMessage(const QString& text) {
  // A sink replaces both outputs below: nothing reaches standard error or the screen while one is
  // set.
  if (gErrorMessageSink) {
    gErrorMessageSink(text);
    return;
  }
  // Written before the box opens, because the box holds this call until the user closes it.
  std::fprintf(stderr, "wexo: %s\n", text.toLocal8Bit().constData());
  // The application type is tested first, since a message box needs a QApplication. The offscreen
  // and minimal platforms have no user to close the box, and the call would wait there without
  // end.
  const bool canShow = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr &&
                       QGuiApplication::platformName() != QLatin1String("offscreen") &&
                       QGuiApplication::platformName() != QLatin1String("minimal");
  if (canShow) QMessageBox::warning(MainForm, QStringLiteral("Wexo Message"), text);
}

bool StyleExists(const QString& name) { return platform::qt::StyleManager::instance().styleExists(name); }

bool IsAeroCompositionEnabled() { return platform::isAeroCompositionEnabled(); }

void TrimWorkingSet() { platform::trimWorkingSet(); }

bool ShellFileOperation(const QStringList& sourceList, const QStringList& destinationList, int operation,
                        unsigned flags, bool toRecycleBin) {
  static const char* const kTitles[] = {"Moving...", "Copying...", "Deleting...", "Renaming..."};
  // Keeps the kTitles index and the cast to ShellOperation within range; an unknown operation
  // fails without a message.
  if (operation < 1 || operation > 4) return false;
  const auto kind = static_cast<platform::ShellOperation>(operation);
  // The recycle bin is requested through the undo flag and for deletions only; toRecycleBin has no
  // effect on the other operations.
  if (kind == platform::ShellOperation::Delete && toRecycleBin) flags |= platform::FOF_ALLOWUNDO;
  const QString title = QString::fromLatin1(kTitles[operation - 1]);
  std::vector<std::string> sources;
  for (const QString& source : sourceList) sources.push_back(QFile::encodeName(source).toStdString());
  std::vector<std::string> destinations;
  // A deletion has no destination, so a list passed along with it is ignored.
  if (kind != platform::ShellOperation::Delete) {
    for (const QString& destination : destinationList) destinations.push_back(QFile::encodeName(destination).toStdString());
  }
  // Holds the title by reference, so it may be used only while this function runs. Closing the
  // question without choosing Yes counts as a refusal.
  const platform::ShellConfirm ask = [&title](const std::string& question) {
    return QMessageBox::question(MainForm, title, QString::fromLocal8Bit(question.c_str())) == QMessageBox::Yes;
  };
  const platform::ShellResult result = platform::shellFileOperation(kind, sources, destinations, flags, ask);
  // FOF_NOERRORUI silences the message but not the result: the caller still receives false.
  if (!result.ok && (flags & platform::FOF_NOERRORUI) == 0) ShowErrorMessage(QString::fromLocal8Bit(result.error.c_str()));
  return result.ok;
}

QString GetSpecialFolderPath(int folderId) {
  const auto standard = [](QStandardPaths::StandardLocation location) {
    return QStandardPaths::writableLocation(location);
  };
  switch (folderId) {
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY: return standard(QStandardPaths::DesktopLocation);
    case CSIDL_PERSONAL: return standard(QStandardPaths::DocumentsLocation);
    case CSIDL_MYMUSIC: return standard(QStandardPaths::MusicLocation);
    case CSIDL_MYVIDEO: return standard(QStandardPaths::MoviesLocation);
    case CSIDL_MYPICTURES: return standard(QStandardPaths::PicturesLocation);
    case CSIDL_APPDATA: return fromLocal(platform::xdgConfigHome());
    case CSIDL_LOCAL_APPDATA: return fromLocal(platform::xdgDataHome());
    case CSIDL_PROFILE: return fromLocal(platform::homeFolder());
    default: return {};
  }
}

bool MouseButtonsSwapped() { return platform::qt::mouseButtonsSwapped(); }

bool IsPrimaryMouseButtonDown() { return platform::qt::isPrimaryMouseButtonDown(); }

// Bad, empty and out-of-range text all give the default, so a caller cannot tell them from a text
// that spells the default.
int TextToIntDef(const QString& text, int defaultValue) { return decimalValue(text).value_or(defaultValue); }

QString HexToText(const QString& text, int groupWidth) {
  QString result;
  if (groupWidth <= 0) return result;
  // Steps through whole groups: with a width of 4, "00410042" gives "AB", and leftover digits at
  // the end that do not fill a group are dropped.
  for (qsizetype start = 0; start + groupWidth <= text.size(); start += groupWidth) {
    const QString group = text.mid(start, groupWidth);
    const auto value = hexValue(group);
    // A width above 16 also ends up here, because hexValue refuses such a long group.
    if (!value) throw EConvertError(QStringLiteral("'$%1' is not a valid integer value").arg(group).toStdString());
    // Only the low 16 bits of a group form the character, one UTF-16 unit; wider groups lose their
    // upper digits.
    result += QChar(static_cast<char16_t>(*value & 0xFFFF));
  }
  return result;
}

// Blanks pass here although HexToText throws for a group that holds one, so they have to be
// removed before converting. An empty text passes too.
bool IsHexDigitText(const QString& text) {
  return std::all_of(text.begin(), text.end(), [](QChar c) {
    const char16_t u = c.unicode();
    return u == u' ' || (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'F') || (u >= u'a' && u <= u'f');
  });
}

std::int64_t GetFileSizeBySearch(const QString& path) {
  const QFileInfo info(path);
  const QString name = info.fileName();
  QFileInfo found;
  if (name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'))) {
    // Patterns count in the last part of the path only. The listing is unsorted, so with several
    // matches the one that is measured is not fixed.
    const QFileInfoList matches = QDir(info.path()).entryInfoList(
        {name}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    if (matches.isEmpty()) return -1;
    found = matches.first();
  } else {
    // exists() follows links and is false for a link whose target is gone; the second test still
    // counts such a link as found.
    if (!info.exists() && !info.isSymLink()) return -1;
    found = info;
  }
  // A folder reports 0, the same as an empty file; -1 is kept for "nothing found".
  return found.isDir() ? 0 : static_cast<std::int64_t>(found.size());
}

QString GetEnvVariable(const QString& name) {
  const auto value = platform::environmentVariable(name.toLocal8Bit().toStdString());
  // An unset variable and one set to an empty text both come back empty.
  return value ? fromLocal(*value) : QString();
}

bool IsValidPathText(const QString& text) {
  return !text.isEmpty() && !text.contains(QChar(u'\0')) && !text.contains(QLatin1Char('*')) &&
         !text.contains(QLatin1Char('?'));
}

QKeySequence TextToShortCutEx(const QString& text) {
  if (text.isEmpty()) return {};
  const QChar last = text.back();
  // Keypad names are tried first, since the checks for a final "-" and "/" would otherwise return
  // the main keyboard's key without KeypadModifier.
  const qsizetype num = text.indexOf(QStringLiteral("num"), 0, Qt::CaseInsensitive);
  if (num >= 0) {
    std::optional<Qt::Key> key;
    if (last == QLatin1Char('-')) key = Qt::Key_Minus;
    if (last == QLatin1Char('+')) key = Qt::Key_Plus;
    if (last == QLatin1Char('/')) key = Qt::Key_Slash;
    if (last == QLatin1Char('*')) key = Qt::Key_Asterisk;
    if (last == QLatin1Char(',')) key = Qt::Key_Period;  // the keypad's decimal key
    if (last.isDigit()) key = static_cast<Qt::Key>(Qt::Key_0 + last.digitValue());
    // "Ctrl+Num +" keeps "Ctrl+" as the text before "num" and gives Ctrl with the keypad's plus. A
    // text such as "NumLock" sets no key and goes on to the checks below.
    if (key) {
      QString before = text.left(num);
      return QKeySequence(takeModifiers(before) | Qt::KeypadModifier | *key);
    }
  }
  // The key is known from the last character alone; the rest of the text serves only for its
  // modifiers, so "Ctrl+-" gives Ctrl and minus.
  if (last == QLatin1Char('-')) {
    QString whole = text;
    return QKeySequence(takeModifiers(whole) | Qt::Key_Minus);
  }
  if (last == QLatin1Char('/')) {
    const qsizetype plus = text.indexOf(QLatin1Char('+'));
    QString upToPlus = plus < 0 ? QString() : text.left(plus + 1);
    return QKeySequence(takeModifiers(upToPlus) | Qt::Key_Slash);
  }
  return textToShortCut(text);
}

QString NormalizeLineBreaksToCRLF(const QString& text) {
  QString result;
  // One sixteenth extra leaves room for the added characters of typical lines; it is a reserve,
  // not a limit.
  result.reserve(text.size() + text.size() / 16);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == QLatin1Char('\r')) {
      result += QStringLiteral("\r\n");
      // The "\n" of an existing pair is skipped, or "\r\n" would turn into two line breaks.
      if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;
    } else if (c == QLatin1Char('\n')) {
      result += QStringLiteral("\r\n");
    } else {
      result += c;
    }
  }
  if (result.size() > text.size() && result.endsWith(QLatin1Char('\n'))) result.chop(2);
  return result;
}

// The fractions are multiplied by 240 for all three values, and HLSToColor divides saturation and
// lightness by the same 240; a change of scale has to be made in both.
void ColorToHLS(TColor color, int& hue, int& saturation, int& lightness) {
  const Rgb rgb = splitColor(color);
  const colors::THslFractions hls = colors::RgbToHslFractions(rgb.red, rgb.green, rgb.blue);
  hue = roundHalfEven(hls.Hue * 240);
  saturation = roundHalfEven(hls.Sat * 240);
  lightness = roundHalfEven(hls.Lum * 240);
}

TColor HLSToColor(int hue, int saturation, int lightness) {
  const double l = lightness / 240.0;
  const double s = saturation / 240.0;
  // m2 is the largest channel and m1 the smallest for lightness up to 240. Lightness 120 with
  // saturation 240 gives l = 0.5 and s = 1, so m2 = 1 and m1 = 0: a pure colour.
  const double m2 = l < 0.5 ? l * (1 + s) : l + s - l * s;
  // Zero lightness is black whatever the hue, so the sectors need not be looked at.
  if (m2 <= 0) return 0;
  const double m1 = 2 * l - m2;
  // A hue of 240 is the full turn, red again; the last sector also takes the turn's end.
  const double h6 = (((hue % 240) + 240) % 240) / 239.0 * 6;
  const int sector = std::min(static_cast<int>(h6), 5);
  // The part of the sector already passed, scaled to the span between the channels; in each sector
  // one channel rises or falls by it while the other two stay at m1 and m2.
  const double f = (h6 - sector) * (m2 - m1);
  double r = 0;
  double g = 0;
  double b = 0;
  switch (sector) {
    case 0: r = m2; g = m1 + f; b = m1; break;
    case 1: r = m2 - f; g = m2; b = m1; break;
    case 2: r = m1; g = m2; b = m1 + f; break;
    case 3: r = m1; g = m2 - f; b = m2; break;
    case 4: r = m1 + f; g = m1; b = m2; break;
    default: r = m2; g = m1; b = m2 - f; break;
  }
  // Capping at 1.0 matters for LightenColor, which may pass a lightness above 240; the channels
  // then exceed 1 and the result is white.
  const auto channel = [](double value) { return std::clamp(roundHalfEven(std::min(value, 1.0) * 255), 0, 255); };
  return joinColor(channel(r), channel(g), channel(b));
}

TColor DarkenColor(TColor color, int amount) {
  int hue = 0;
  int saturation = 0;
  int lightness = 0;
  ColorToHLS(color, hue, saturation, lightness);
  // Lightness stops at 0, which HLSToColor turns into black: 100 darkened by 30 gives 70, and by
  // 150 gives 0. The amount is in units of 1/240.
  return HLSToColor(hue, saturation, std::max(lightness - amount, 0));
}

TColor LightenColor(TColor color, int amount) {
  int hue = 0;
  int saturation = 0;
  int lightness = 0;
  ColorToHLS(color, hue, saturation, lightness);
  return HLSToColor(hue, saturation, std::min(lightness + amount, 255));
}

void DrawGradientBands(QPainter& canvas, TColor startColor, TColor endColor, int bandCount, const QRect& rect,
                       bool horizontal) {
  // Zero or negative counts become one band, which avoids a division by zero and fills the area
  // with the start colour.
  const int bands = std::max(bandCount, 1);
  const Rgb from = splitColor(startColor);
  const Rgb to = splitColor(endColor);
  const int extent = horizontal ? rect.width() : rect.height();
  canvas.save();
  for (int band = 0; band < bands; ++band) {
    // The steps are divided by the number of bands, so the first band has exactly the start colour
    // and the last stays one step short of the end colour.
    const QColor color(from.red + (to.red - from.red) * band / bands, from.green + (to.green - from.green) * band / bands,
                       from.blue + (to.blue - from.blue) * band / bands);
    // Both edges come from the same formula, so each band ends where the next begins. An extent of
    // 10 in 4 bands gives the edges 0, 2, 5, 7 and 10; the 64-bit product keeps large values from
    // overflowing.
    const int begin = static_cast<int>(static_cast<std::int64_t>(extent) * band / bands);
    const int end = static_cast<int>(static_cast<std::int64_t>(extent) * (band + 1) / bands);
    // With more bands than pixels some bands have no width and are left out.
    if (end <= begin) continue;
    const QRect area = horizontal ? QRect(rect.left() + begin, rect.top(), end - begin, rect.height())
                                  : QRect(rect.left(), rect.top() + begin, rect.width(), end - begin);
    canvas.fillRect(area, color);
  }
  canvas.restore();
}

TColor TextToColorValue(const QString& text) {
  // Tested before the general "#" form, where "-1" would fail as hexadecimal and throw.
  if (text.startsWith(QStringLiteral("#-1"))) return platform::qt::clNone;
  if (text.startsWith(QLatin1Char('#'))) {
    const auto value = hexValue(QStringView(text).mid(1, 6));
    // The length test rejects short forms such as "#FFF", which hexValue alone would accept.
    // Characters after the sixth digit are ignored.
    if (text.size() < 7 || !value) {
      throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString());
    }
    // The text has red first while a TColor has it in the lowest byte: "#FF8000" becomes red 255,
    // green 128, blue 0, stored as 0x0080FF.
    return joinColor(static_cast<int>((*value >> 16) & 0xFF), static_cast<int>((*value >> 8) & 0xFF),
                     static_cast<int>(*value & 0xFF));
  }
  if (text.startsWith(QLatin1Char('-'))) {
    // A stored system colour is negative; keep it rather than lose it as "no colour".
    const auto value = decimalValue(text);
    // Negative text never throws: whatever is no system colour, malformed numbers included,
    // becomes clNone.
    return value && platform::qt::isSystemColor(*value) ? *value : platform::qt::clNone;
  }
  if (text.startsWith(QLatin1Char('$'))) {
    const auto value = hexValue(QStringView(text).mid(1));
    // hexValue allows 16 digits, so the limit rejects values that do not fit in 32 bits; these
    // fall through to the error at the end.
    if (value && *value <= 0xFFFFFFFFu) return static_cast<TColor>(static_cast<std::uint32_t>(*value));
  } else if (const auto value = decimalValue(text)) {
    return *value;
  }
  throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString());
}

TColor MixColorsByPercent(TColor color1, TColor color2, int percent) {
  // The percentage is the share of color1, turned into a weight out of 256: 20 percent gives 51.
  const int weight = roundHalfEven(percent * 2.55);
  const Rgb first = splitColor(color1);
  const Rgb second = splitColor(color2);
  const auto mix = [weight](int a, int b) {
    const int product = (a - b) * weight;
    // Rounds the quotient down for negative products as well, where C++ division would round
    // towards zero. Mixing 0 into 100 with weight 51 gives -5100, which becomes -20 and a channel
    // of 80.
    return b + (product >= 0 ? product / 256 : -((-product + 255) / 256));
  };
  return joinColor(mix(first.red, second.red), mix(first.green, second.green), mix(first.blue, second.blue));
}

void SortTabsByCaption(QTabWidget* tabs) {
  if (tabs == nullptr) return;
  tabs->setUpdatesEnabled(false);
  QTabBar* bar = tabs->tabBar();
  for (int i = 0; i < bar->count() - 1; ++i) {
    int smallest = i;
    for (int j = i + 1; j < bar->count(); ++j) {
      // Strictly smaller, so among equal captions the earliest is chosen and no needless move is
      // made.
      if (QString::compare(bar->tabText(j), bar->tabText(smallest), Qt::CaseInsensitive) < 0) smallest = j;
    }
    if (smallest != i) {
      // Two moves make one swap. With C, B, A and i = 0, moving tab 2 to 0 gives A, C, B; the old
      // first tab now stands at i + 1, and moving it to 2 gives A, B, C. Moving through the bar
      // takes the pages along with their tabs.
      bar->moveTab(smallest, i);
      bar->moveTab(i + 1, smallest);
    }
  }
  tabs->setUpdatesEnabled(true);
  tabs->update();
}

}  // namespace wexo::app
