/** @file FontCombos.h
 *  The two combo boxes behind every font choice of the options dialog: TSMFontNamesCombo lists
 *  the installed font families (a mark tells outline fonts from bitmap ones; the open list shows
 *  a sample of each), TSMFontSizesCombo the point sizes of the family chosen in its partner.
 *
 *  The lists follow the system: installing or removing a font rebuilds every names combo (the
 *  chosen family stays chosen; its loss is reported through Changed). The sizes answer is worked
 *  out for each family anew, never carried over from the family before. Main thread only. */
#pragma once

#include <QComboBox>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace wexo::app {

/** Whose fonts are listed. Printers here use the fonts the desktop has. */
enum class TSMFontDevice : std::uint8_t { fdScreen, fdPrinter, fdBoth };

/** Filters of the family list, as bits. */
enum TSMFontListOption : unsigned {
  foAnsiOnly = 1u << 0,       // families that write Latin text
  foTrueTypeOnly = 1u << 1,   // outline families
  foFixedPitchOnly = 1u << 2,
  foNoOEMFonts = 1u << 3,     // families of a terminal character set are left out
  foOEMFontsOnly = 1u << 4,   // only those (none on this platform)
  foScalableOnly = 1u << 5,   // no bitmap families
};
using TSMFontListOptions = unsigned;

/** Font type bits of a family, as the list keeps them with each entry. */
inline constexpr int kRasterFontType = 1;
inline constexpr int kDeviceFontType = 2;
inline constexpr int kTrueTypeFontType = 4;

/** What the filter knows of one family. */
struct TSMFontFace {
  QString Family;
  int FontType = kTrueTypeFontType;
  bool FixedPitch = false;
  bool Latin = true;
  bool Oem = false;
};
/** Whether a family passes every chosen option. */
[[nodiscard]] bool FontPassesOptions(const TSMFontFace& face, TSMFontListOptions options);
/** The installed families that pass the options, sorted ignoring case, each once. */
[[nodiscard]] QList<TSMFontFace> InstalledFontFaces(TSMFontListOptions options);

/** The 23 sizes an outline family offers. */
[[nodiscard]] const QStringList& OutlineFontSizes();
/** The sizes of a family: the outline list for an outline family and for a family the system
 *  does not know; else its own sizes in points, each once, in rising order. */
[[nodiscard]] QStringList FontSizesFor(const QString& family);
/** The same from what is known of the family (`bitmapSizes` in points, as the system lists them). */
[[nodiscard]] QStringList FontSizesFrom(bool known, bool scalable, const QList<int>& bitmapSizes);

class TSMFontSizesCombo;

class TSMFontNamesCombo : public QComboBox {
  Q_OBJECT

public:
  explicit TSMFontNamesCombo(QWidget* parent = nullptr);

  /** The partner whose sizes follow this combo's family (not owned). */
  void SetFontSizesCombo(TSMFontSizesCombo* sizes);
  [[nodiscard]] TSMFontSizesCombo* FontSizesCombo() const { return FFontSizesCombo; }
  [[nodiscard]] TSMFontDevice Device() const noexcept { return FDevice; }
  void SetDevice(TSMFontDevice value);
  [[nodiscard]] TSMFontListOptions Options() const noexcept { return FOptions; }
  void SetOptions(TSMFontListOptions value);

  /** The chosen family; empty when none is chosen. */
  [[nodiscard]] QString FontName() const { return currentText(); }
  /** Chooses the listed family of that name, ignoring case (none when it is not listed), then
   *  reports the change once; a name equal to the present one changes nothing. */
  void SetFontName(const QString& value);
  /** The font type bits of an entry. */
  [[nodiscard]] int FontTypeOf(int index) const;

  /** Builds the list anew, keeping the chosen family; reports a change when it was lost. */
  void ResetFontList();

signals:
  /** The family changed (by the user, by SetFontName, or because it was uninstalled); not
   *  while the list is rebuilt. */
  void Changed(TSMFontNamesCombo* sender);

protected:
  virtual void RebuildFontList();
  void changeEvent(QEvent* event) override;

private:
  void Change();
  void UpdateItemHeight();
  /** The entry of a family, ignoring case; -1 when it is not listed. */
  [[nodiscard]] int IndexOfFamily(const QString& family) const;

  QPointer<TSMFontSizesCombo> FFontSizesCombo;
  TSMFontDevice FDevice = TSMFontDevice::fdScreen;
  TSMFontListOptions FOptions = 0;
  bool FUpdate = false;      // the list is being rebuilt: no Changed
  bool FSelecting = false;   // the index is set from code: the change is reported once, by the setter
};

class TSMFontSizesCombo : public QComboBox {
  Q_OBJECT

public:
  explicit TSMFontSizesCombo(QWidget* parent = nullptr);

  /** The family whose sizes are listed. */
  [[nodiscard]] const QString& FontName() const noexcept { return FFontName; }
  void SetFontName(const QString& value);
  /** Shows a size (any text of digits; the list need not hold it) without reporting a change. */
  void ShowSize(const QString& size);

  virtual void RebuildSizeList();

signals:
  void Changed(TSMFontSizesCombo* sender);

private:
  QString FFontName;
  bool FUpdate = false;
};

}  // namespace wexo::app
