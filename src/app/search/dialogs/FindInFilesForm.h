/** @file FindInFilesForm.h
 *  The find-in-files dialog: the find text, the options, and all open documents or files in
 *  folders; it remembers its texts and options in [FindInFiles] and hands the search to the
 *  window that opened it. */
#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

#include "app/search/panel/HistoryList.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace wexo {
class TCustomIniFile;
}

namespace wexo::search {

/** What the dialog asks the window to search for. */
struct TFindInFilesRequest {
  QString FindText;
  bool Case = false;
  bool Word = false;
  bool RegEx = false;
  bool SkipComments = false;
  bool SkipStrings = false;
  bool SkipTags = false;
  QString Folder;
  QString FileMask;  // "*.*" for an empty mask
  bool OpenFiles = true;
  bool SubFolders = false;
};

/** A history as the settings hold it: items joined by form feeds, an item holding a blank, a
 *  form feed or a double quote enclosed in double quotes with its quotes doubled. */
[[nodiscard]] QStringList ReadFindHistory(const QString& value);
[[nodiscard]] QString WriteFindHistory(const QStringList& items);

class TFindInFilesForm final : public QDialog {
  Q_OBJECT

public:
  /** `settings` is read when the dialog shows and written by OK (may be null). */
  TFindInFilesForm(TCustomIniFile* settings, QWidget* parent = nullptr);

  QLabel* lblFind = nullptr;
  QComboBox* cboFind = nullptr;
  QGroupBox* gbOptions = nullptr;
  QCheckBox* cbMatchCase = nullptr;
  QCheckBox* cbMatchWord = nullptr;
  QCheckBox* cbRegEx = nullptr;
  QCheckBox* cbSkipComments = nullptr;
  QCheckBox* cbSkipStrings = nullptr;
  QCheckBox* cbSkipTags = nullptr;
  QGroupBox* gbScope = nullptr;
  QRadioButton* rbAllOpen = nullptr;
  QRadioButton* rbFolder = nullptr;
  QGroupBox* gbFolderOptions = nullptr;
  QLabel* lblFileMask = nullptr;
  QComboBox* cboFileMask = nullptr;
  QLabel* lblFolder = nullptr;
  QComboBox* cboFolder = nullptr;
  QPushButton* btnFolder = nullptr;
  QCheckBox* cbIncludeSubFolders = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* btnCancel = nullptr;

  /** OK: the search to run. */
  std::function<void(const TFindInFilesRequest&)> OnSearch;
  /** The folder picker: true with the chosen folder in `folder`. Tests put their own here. */
  static inline std::function<bool(QWidget* parent, QString& folder)> SelectFolder;

  /** Texts, options and histories, as the dialog shows them. */
  void FormShow();
  void btnOkClick();
  void btnFolderClick();

private:
  /** Regular expressions take no whole-word or skip option. */
  void UpdateOptionStates();

  TCustomIniFile* FSettings = nullptr;
};

}  // namespace wexo::search
