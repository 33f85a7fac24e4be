/** @file Main.h
 *  The main-window unit's process-wide state and free procedures: where the settings and data
 *  files live, the program's arguments, and the small helpers many parts of the program call. */
#pragma once

#include <QKeySequence>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <stdexcept>

#include "platform/qt/Colors.h"

class QPainter;
class QRect;
class QTabWidget;

namespace wexo {
class TMemIniFileW;
}

namespace wexo::app {

class TRunOnce;
class TMainForm;

using platform::qt::TColor;

/** The framework's number-conversion error. */
class EConvertError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Process-wide state of the unit.
inline bool UseAppData = false;        // set once at start by UseAppDataFolder
inline bool SessionEnding = false;     // the desktop session is ending
inline bool PurgeTempOnExit = false;   // empty the temp folder when the first window goes
inline TRunOnce* RunOnce = nullptr;    // the single-instance component, owned by the application
inline TMainForm* MainForm = nullptr;  // the first main window
inline TMemIniFileW* SettingsIni = nullptr;  // Wexo.ini in memory (UTF-16), owned by the first window

/** Clears the unit's state as its finalization does (the settings-folder cache included). */
void FinalizeMainUnit();

// The settings folder and data files.
/** True when no "Wexo.ini" lies in the program's folder (a per-user installation). */
[[nodiscard]] bool UseAppDataFolder();
/** The settings folder, without a trailing "/": the program's folder for a portable
 *  installation, else $XDG_CONFIG_HOME/Wexo (computed once). Empty when the user's
 *  configuration folder cannot be determined. */
[[nodiscard]] QString GetSettingsFolder();
[[nodiscard]] QString ResolveSettingsFolder();
/** A path below the settings folder; "\" in `relative` counts as "/". */
[[nodiscard]] QString SettingsPath(const QString& relative);
/** Creates a missing per-user settings folder; false with `error` when it cannot be made. */
bool EnsureSettingsFolder(QString* error);
/** The installation's data folder: <prefix>/share/wexo beside the program's bin folder, else the
 *  folder the build was configured to install to. */
[[nodiscard]] QString InstallDataFolder();
/** Where a data file is read from: the settings folder when it is there, else the installation
 *  data folder when it is there, else the settings folder (where it would be written). */
[[nodiscard]] QString FindDataFile(const QString& relative);

// The program's arguments, 1-based as in ParamStr; ParamStr(0) is the program file.
void SetProgramArguments(const QStringList& arguments);
[[nodiscard]] int ParamCount();
[[nodiscard]] QString ParamStr(int index);
/** The last part of a path: the file's name with its extension. */
[[nodiscard]] QString BareFileName(const QString& path);

/** Shows an error the user must see: on standard error, and in a message box when a screen
 *  is there to show one. */
void ShowErrorMessage(const QString& text);
using ErrorMessageSink = std::function<void(const QString&)>;
/** Replaces where error messages go (tests collect them); an empty sink restores the default. */
void SetErrorMessageSink(ErrorMessageSink sink);

// The unit's utility procedures.
[[nodiscard]] bool StyleExists(const QString& name);
[[nodiscard]] bool IsAeroCompositionEnabled();
void TrimWorkingSet();
/** Operation 1 move, 2 copy, 3 delete, 4 rename; flags as the shell's file operation takes
 *  them. Questions and errors are shown over the first main window unless the flags waive them. */
bool ShellFileOperation(const QStringList& sourceList, const QStringList& destinationList, int operation,
                        unsigned flags, bool toRecycleBin);

// Shell folder ids GetSpecialFolderPath knows.
inline constexpr int CSIDL_DESKTOP = 0x0000;
inline constexpr int CSIDL_PERSONAL = 0x0005;
inline constexpr int CSIDL_MYMUSIC = 0x000D;
inline constexpr int CSIDL_MYVIDEO = 0x000E;
inline constexpr int CSIDL_DESKTOPDIRECTORY = 0x0010;
inline constexpr int CSIDL_APPDATA = 0x001A;
inline constexpr int CSIDL_LOCAL_APPDATA = 0x001C;
inline constexpr int CSIDL_MYPICTURES = 0x0027;
inline constexpr int CSIDL_PROFILE = 0x0028;
/** The folder a shell folder id stands for; empty for an unknown id or on failure. */
[[nodiscard]] QString GetSpecialFolderPath(int folderId);

[[nodiscard]] bool MouseButtonsSwapped();
[[nodiscard]] bool IsPrimaryMouseButtonDown();
[[nodiscard]] int TextToIntDef(const QString& text, int defaultValue);
/** Throws EConvertError for a group that is not hexadecimal. */
[[nodiscard]] QString HexToText(const QString& text, int groupWidth);
[[nodiscard]] bool IsHexDigitText(const QString& text);
[[nodiscard]] std::int64_t GetFileSizeBySearch(const QString& path);
[[nodiscard]] QString GetEnvVariable(const QString& name);
/** Whether a text typed by the user can name a file to create: not empty, no NUL, and no "*"
 *  or "?" (those make a pattern). Folder separators are allowed. */
[[nodiscard]] bool IsValidPathText(const QString& text);
[[nodiscard]] QKeySequence TextToShortCutEx(const QString& text);
[[nodiscard]] QString NormalizeLineBreaksToCRLF(const QString& text);
void ColorToHLS(TColor color, int& hue, int& saturation, int& lightness);
[[nodiscard]] TColor HLSToColor(int hue, int saturation, int lightness);
[[nodiscard]] TColor DarkenColor(TColor color, int amount);
[[nodiscard]] TColor LightenColor(TColor color, int amount);
void DrawGradientBands(QPainter& canvas, TColor startColor, TColor endColor, int bandCount, const QRect& rect,
                       bool horizontal);
/** Throws EConvertError for a text that is no colour. */
[[nodiscard]] TColor TextToColorValue(const QString& text);
[[nodiscard]] TColor MixColorsByPercent(TColor color1, TColor color2, int percent);
void SortTabsByCaption(QTabWidget* tabs);

}  // namespace wexo::app
