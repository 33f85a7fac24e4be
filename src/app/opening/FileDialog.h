/** @file FileDialog.h
 *  TOpenSaveDialog: the open and save dialogs of the main window with what a text editor needs
 *  beside the file name: an encoding list, and in the open dialog a read-only, a binary and an
 *  add-to-recent-files choice. Qt's own (non-native) file dialog carries the extra controls.
 *  Between calls the object keeps its last values; the opener uses its file name as a working
 *  record of the file being opened. */
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QFileDialog;
class QWidget;

namespace wexo::app {

/** The default file types: display names and masks separated by "|". */
inline constexpr const char16_t* kDefaultFileFilter =
    u"All Files|*.*|ASP .NET|*.aspx;*.cs;*.vb|C/C++/Header|*.cpp;*.h;*.hpp|Html|*.html;*.htm|"
    u"Html/CSS/JS|*.html;*.htm;*.js;*.css|Html/CSS/Scripts|*.html;*.htm;*.js;*.css;*.asp;*.php|Text Files|*.txt;*.nfo";

/** The file types of a filter as Qt name filters ("Text Files (*.txt *.nfo)"); a last display
 *  name without a mask ends the list. */
[[nodiscard]] QStringList FilterToNameFilters(const QString& filter);

class TOpenSaveDialog {
public:
  explicit TOpenSaveDialog(QWidget* owner = nullptr);

  /** Clears InitialDir, Filter, DefaultExt and FileName; no encoding and file type chosen. */
  void Init();
  /** The open dialog; true when files were chosen. */
  bool ExecuteOpen();
  /** The save dialog; true when a name was chosen. */
  bool ExecuteSave();

  QString FileName;
  QStringList Files;
  QString Filter;
  int FilterIndex = -1;
  QString InitialDir;
  QString Title;
  int EncodingIndex = -1;
  bool UnicodeBOM = true;
  bool ReadOnly = false;
  bool Binary = false;
  bool AddToMRU = true;

  [[nodiscard]] const QString& DefaultExt() const noexcept { return FDefaultExt; }
  /** Empty stays empty; a value without a leading "." gets one. */
  void SetDefaultExt(const QString& value);
  [[nodiscard]] const QString& CharsetName() const noexcept { return FCharsetName; }
  /** A name with "[" (an encoding without byte-order mark) loses the text from the blank before
   *  it and clears UnicodeBOM; the code page follows the name (50001 for an unknown one). */
  void SetCharsetName(const QString& value);
  [[nodiscard]] int CodePage() const noexcept { return FCodePage; }
  void SetCodePage(int value);

  /** The encoding lists: the open list starts with the automatic entry ([Misc] 120), the ANSI
   *  code page, UTF-8, UTF-16 and UTF-16 BE; the save list has each Unicode entry followed by its
   *  variant without mark ("[" + [Misc] 123 + "]"). */
  [[nodiscard]] QStringList OpenEncodings() const;
  [[nodiscard]] QStringList SaveEncodings() const;

  /** Tests drive the modal dialog through this: called once it is built, before it runs. */
  static inline std::function<void(QFileDialog&)> OnDialogReady;

private:
  bool Run(bool save);

  QWidget* FOwner = nullptr;
  QString FDefaultExt = QStringLiteral(".txt");
  QString FCharsetName;
  int FCodePage = 50001;
};

}  // namespace wexo::app
