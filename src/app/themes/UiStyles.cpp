/** @file UiStyles.cpp
 *  Wexo's own user-interface styles: Fusion with a light, a dark and a high-contrast palette. */
#include "app/themes/UiStyles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleHints>
#include <QtGlobal>

#include <map>
#include <optional>

#include "platform/qt/UiStyleMark.h"

namespace wexo::app {

namespace {

// Keeps named looks, each a Qt base style with a palette, and switches the whole application from
// one to another. LoadStyleFile checks a descriptor fully before it stores the style; built-in
// palettes answer for their own names when no file has supplied them. Activate accepts only what
// Names lists, so a described style has to be loaded before it can be chosen. The loaded styles,
// the active name and the saved desktop look live in function-local statics that the methods share
// without locking.
struct TSystemLook {
  QString StyleName;
  QPalette Palette;
};

// The desktop's look as it was before the first switch, to return to for "Windows".
std::optional<TSystemLook>& systemLook() {
  // Empty until Activate first leaves "Windows", so PaletteOf tests it before reading.
  static std::optional<TSystemLook> look;
  return look;
}

QString& activeName() {
  static QString name = kSystemUiStyle.toString();
  return name;
}

// Filled by position from the seventeen-colour lists in ownPalette: a field moved here without
// moving the values there still compiles, but gives wrong colours.
struct TColours {
  QColor Window, WindowText, Base, AlternateBase, Text, Button, ButtonText, Highlight, HighlightedText, ToolTipBase,
      ToolTipText, Disabled, Light, Mid, Dark, Shadow, Link;
};

// The setColor calls without a group write the active, inactive and disabled groups alike. The
// disabled overrides therefore come last; placed earlier, they would be overwritten.
QPalette paletteFrom(const TColours& c) {
  QPalette p;
  p.setColor(QPalette::Window, c.Window);
  p.setColor(QPalette::WindowText, c.WindowText);
  p.setColor(QPalette::Base, c.Base);
  p.setColor(QPalette::AlternateBase, c.AlternateBase);
  p.setColor(QPalette::Text, c.Text);
  p.setColor(QPalette::Button, c.Button);
  p.setColor(QPalette::ButtonText, c.ButtonText);
  p.setColor(QPalette::BrightText, c.HighlightedText);
  p.setColor(QPalette::Highlight, c.Highlight);
  p.setColor(QPalette::HighlightedText, c.HighlightedText);
  p.setColor(QPalette::ToolTipBase, c.ToolTipBase);
  p.setColor(QPalette::ToolTipText, c.ToolTipText);
  p.setColor(QPalette::PlaceholderText, c.Disabled);
  p.setColor(QPalette::Light, c.Light);
  p.setColor(QPalette::Midlight, c.Light);
  p.setColor(QPalette::Mid, c.Mid);
  p.setColor(QPalette::Dark, c.Dark);
  p.setColor(QPalette::Shadow, c.Shadow);
  p.setColor(QPalette::Link, c.Link);
  for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText}) {
    p.setColor(QPalette::Disabled, role, c.Disabled);
  }
  // A selection in a disabled widget is drawn in the Mid grey instead of the accent colour.
  p.setColor(QPalette::Disabled, QPalette::Highlight, c.Mid);
  return p;
}

// The own styles' palettes, for an installation without its style files; names have no blanks,
// as style files are looked up by them.
std::optional<QPalette> ownPalette(const QString& name) {
  if (name == QStringLiteral("WexoLight")) {
    return paletteFrom({QColor(0xF3, 0xF3, 0xF3), QColor(0x1A, 0x1A, 0x1A), QColor(0xFF, 0xFF, 0xFF),
                        QColor(0xF7, 0xF7, 0xF7), QColor(0x1A, 0x1A, 0x1A), QColor(0xEA, 0xEA, 0xEA),
                        QColor(0x1A, 0x1A, 0x1A), QColor(0x2F, 0x6F, 0xC6), QColor(0xFF, 0xFF, 0xFF),
                        QColor(0xFF, 0xFF, 0xE8), QColor(0x1A, 0x1A, 0x1A), QColor(0x8C, 0x8C, 0x8C),
                        QColor(0xFF, 0xFF, 0xFF), QColor(0xC8, 0xC8, 0xC8), QColor(0xA0, 0xA0, 0xA0),
                        QColor(0x60, 0x60, 0x60), QColor(0x1F, 0x5F, 0xB0)});
  }
  if (name == QStringLiteral("WexoDark")) {
    return paletteFrom({QColor(0x2B, 0x2D, 0x30), QColor(0xE4, 0xE6, 0xEA), QColor(0x1E, 0x1F, 0x22),
                        QColor(0x26, 0x28, 0x2B), QColor(0xE4, 0xE6, 0xEA), QColor(0x36, 0x39, 0x3D),
                        QColor(0xE4, 0xE6, 0xEA), QColor(0x3D, 0x6F, 0xB8), QColor(0xFF, 0xFF, 0xFF),
                        QColor(0x3A, 0x3D, 0x41), QColor(0xE4, 0xE6, 0xEA), QColor(0x86, 0x8A, 0x91),
                        QColor(0x4A, 0x4D, 0x52), QColor(0x3A, 0x3D, 0x41), QColor(0x1A, 0x1B, 0x1D),
                        QColor(0x0E, 0x0F, 0x10), QColor(0x7A, 0xB4, 0xF5)});
  }
  if (name == QStringLiteral("WexoHighContrast")) {
    QPalette p = paletteFrom({QColor(0x00, 0x00, 0x00), QColor(0xFF, 0xFF, 0xFF), QColor(0x00, 0x00, 0x00),
                              QColor(0x10, 0x10, 0x10), QColor(0xFF, 0xFF, 0xFF), QColor(0x00, 0x00, 0x00),
                              QColor(0xFF, 0xFF, 0xFF), QColor(0xFF, 0xFF, 0x00), QColor(0x00, 0x00, 0x00),
                              QColor(0x00, 0x00, 0x00), QColor(0xFF, 0xFF, 0xFF), QColor(0x8C, 0x8C, 0x8C),
                              QColor(0xFF, 0xFF, 0xFF), QColor(0xC0, 0xC0, 0xC0), QColor(0x80, 0x80, 0x80),
                              QColor(0xFF, 0xFF, 0xFF), QColor(0x00, 0xFF, 0xFF)});
    // Disabled text is etched with the light colour: white on black would outshine the text.
    p.setColor(QPalette::Disabled, QPalette::Light, QColor(0x00, 0x00, 0x00));
    p.setColor(QPalette::Disabled, QPalette::Midlight, QColor(0x00, 0x00, 0x00));
    return p;
  }
  // Every other name, "Windows" included, gets no palette here, and PaletteOf goes on to the
  // desktop's.
  return std::nullopt;
}

// Base holds a key the style factory listed at load time, or "Fusion".
struct TFileStyle {
  QString Base;
  QPalette Palette;
};

// Styles loaded from descriptor files, by the name each records.
std::map<QString, TFileStyle>& fileStyles() {
  static std::map<QString, TFileStyle> styles;
  return styles;
}

// In bytes: 262144. A file of exactly this size is still read, one byte more is refused.
constexpr qint64 kMaxDescriptorSize = 256 * 1024;

// Keys are Qt's colour role names, such as "Window", in exact letter case; values are colour
// strings such as "#1e1f22". The first unknown role or invalid colour stops the loop with earlier
// entries already written, so the caller must discard the palette on false. An empty object
// changes nothing and gives true.
bool applyColours(QPalette& palette, QPalette::ColorGroup group, const QJsonObject& colours) {
  const QMetaEnum roles = QMetaEnum::fromType<QPalette::ColorRole>();
  for (auto it = colours.begin(); it != colours.end(); ++it) {
    bool known = false;
    const int role = roles.keyToValue(it.key().toLatin1().constData(), &known);
    const QColor colour = QColor::fromString(it.value().toString());
    if (!known || !colour.isValid()) return false;
    if (group == QPalette::All) palette.setColor(static_cast<QPalette::ColorRole>(role), colour);
    else palette.setColor(group, static_cast<QPalette::ColorRole>(role), colour);
  }
  return true;
}

}  // namespace

// The built-in names are listed even without files, and a file that records one of them adds no
// second entry. With loaded styles "Amber" and "WexoDark" the result is Windows, Amber, WexoDark,
// WexoHighContrast, WexoLight.
QStringList TUiStyles::Names() {
  QStringList names{QStringLiteral("WexoDark"), QStringLiteral("WexoHighContrast"), QStringLiteral("WexoLight")};
  for (const auto& [name, style] : fileStyles()) {
    if (!names.contains(name)) names.append(name);
  }
  names.sort(Qt::CaseInsensitive);
  // Taken out and put back in front after the sort, which would otherwise place it by its letters.
  names.removeAll(kSystemUiStyle.toString());
  names.prepend(kSystemUiStyle.toString());
  return names;
}

QString TUiStyles::LoadStyleFile(const QString& path) {
  QFile file(path);
  // The size is tested before opening, so an oversized file is never read into memory.
  if (file.size() > kMaxDescriptorSize || !file.open(QIODevice::ReadOnly)) return {};
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return {};
  const QJsonObject root = document.object();
  const QString name = root.value(QStringLiteral("name")).toString().trimmed();
  // A missing or non-string name reads as empty. "Windows" is reserved for the desktop's look and
  // cannot be redefined by a file.
  if (name.isEmpty() || name == kSystemUiStyle) return {};
  // A style loaded once is not loaded again; the built-in ones only stand in for missing files.
  if (fileStyles().count(name) > 0) return name;
  TFileStyle style;
  style.Base = root.value(QStringLiteral("base")).toString(QStringLiteral("Fusion"));
  // An unknown base falls back here, because the factory would return null for it and Activate
  // would then fail.
  if (!QStyleFactory::keys().contains(style.Base, Qt::CaseInsensitive)) style.Base = QStringLiteral("Fusion");
  // Qt derives a full palette from this one colour, so roles the descriptor omits have fixed
  // values that do not depend on the look active at load time.
  style.Palette = QPalette(Qt::white);
  // "palette" writes all groups and so must precede "disabled". A missing object reads as empty
  // and is accepted.
  if (!applyColours(style.Palette, QPalette::All, root.value(QStringLiteral("palette")).toObject()) ||
      !applyColours(style.Palette, QPalette::Disabled, root.value(QStringLiteral("disabled")).toObject())) {
    return {};
  }
  fileStyles().emplace(name, std::move(style));
  return name;
}

void TUiStyles::LoadStyleFolder(const QString& folder) {
  // Sorted by file name, so of two files recording the same style name the first one wins. Files
  // that fail to load are skipped, and a missing folder yields no entries.
  for (const QFileInfo& file : QDir(folder).entryInfoList({QStringLiteral("*.vsf")}, QDir::Files, QDir::Name)) {
    (void)LoadStyleFile(file.filePath());
  }
}

bool TUiStyles::Exists(const QString& name) { return Names().contains(name); }

QString TUiStyles::ActiveName() { return activeName(); }

QPalette TUiStyles::PaletteOf(const QString& name) {
  // Loaded files are asked first, so a descriptor named "WexoDark" replaces the built-in palette
  // of that name.
  if (const auto found = fileStyles().find(name); found != fileStyles().end()) return found->second.Palette;
  if (const std::optional<QPalette> own = ownPalette(name)) return *own;
  // While the desktop's look is in use the application's palette is the desktop's own.
  if (activeName() != kSystemUiStyle && systemLook()) return systemLook()->Palette;
  return QApplication::palette();
}

bool TUiStyles::DesktopIsDark() {
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
  // Only a dark hint decides at once; a light or unknown one leaves the answer to the palette
  // comparison.
  if (QGuiApplication::styleHints()->colorScheme() == Qt::ColorScheme::Dark) return true;
#endif
  const QPalette desktop = PaletteOf(kSystemUiStyle.toString());
  // A window of lightness 45 under text of 231 counts as dark; equal values count as light.
  return desktop.color(QPalette::Window).lightness() < desktop.color(QPalette::WindowText).lightness();
}

// On success the active name is set last, after style and palette. Both false returns come before
// the application is changed.
bool TUiStyles::Activate(const QString& name) {
  if (!Exists(name)) return false;
  if (name == activeName()) return true;
  // Taken each time the desktop's look is left, so that it comes back as the desktop has it now.
  if (activeName() == kSystemUiStyle) systemLook() = TSystemLook{QApplication::style()->name(), QApplication::palette()};
  if (name == kSystemUiStyle) {
    // The saved look exists here: another style is active, so an earlier call stored it. If the
    // style cannot be created, the current one stays and only the palette goes back.
    if (QStyle* style = QStyleFactory::create(systemLook()->StyleName)) QApplication::setStyle(style);
    // Set after the style, since QApplication::setStyle can reset the palette.
    QApplication::setPalette(systemLook()->Palette);
  } else {
    const auto file = fileStyles().find(name);
    const bool fromFile = file != fileStyles().end();
    QStyle* base = QStyleFactory::create(fromFile ? file->second.Base : QStringLiteral("Fusion"));
    if (base == nullptr) return false;
    QApplication::setStyle(base);
    // The dereference relies on Exists: a name that is neither "Windows" nor from a file must be
    // one of the built-in three. A name added to Names needs a palette in ownPalette too.
    QApplication::setPalette(fromFile ? file->second.Palette : *ownPalette(name));
  }
  activeName() = name;
  // Mirrors the active name on the application object, where code can read it without using this
  // class.
  qApp->setProperty(platform::qt::kUiStyleProperty, name);
  return true;
}

}  // namespace wexo::app
