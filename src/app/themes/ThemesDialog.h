/** @file ThemesDialog.h
 *  The theme manager: a modal dialog in which the user creates and deletes themes, gives a theme
 *  its user-interface and panel style, edits the colour elements of its colour profiles (adds
 *  and deletes profiles, imports and exports them as colour-theme files) and its document-tab
 *  colours.
 *
 *  It edits the program's settings table in memory. OK and Apply store the theme choice, have
 *  the main window re-apply it to every editor and write the table to disk; Cancel and the
 *  close box put back the table as it was when the dialog opened (or at the last Apply) and
 *  re-colour the editors if a profile choice had already reached them. Nothing reaches the disk
 *  before OK or Apply. Main thread only. */
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

#include "app/themes/ColorElementList.h"
#include "text/strings/QXUnicodeStrings.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace wexo::app {

class TMainForm;
class TColorElementListView;
class TThemeSamplePreview;
class TStylePreview;
class TTabColourPreview;

/** Whether a text can name a theme: trimmed, not empty, at most 64 characters, and none of the
 *  characters that would split the theme list, break a settings line or a file name, or make
 *  it look like a colour profile: , | = [ ] # ; / \ : * ? " < > and control characters. */
[[nodiscard]] bool IsValidThemeName(const QString& name);

/** The profile numbers a theme has: 0 when its file or section exists, then 1, 2, ... up to the
 *  first number with neither. */
[[nodiscard]] QList<int> ThemeProfileNumbers(const TCustomIniFile& ini, const QString& theme);

/** Removes the theme's section and every profile section "Theme_<theme> #<n>", numbered
 *  profiles after a gap too. */
void EraseThemeSections(TCustomIniFile& ini, const QString& theme);

class TThemesForm : public QDialog {
  Q_OBJECT
public:
  /** `main` re-applies the stored theme (may be null: the table is then only written). */
  explicit TThemesForm(TMainForm* main, QWidget* parent = nullptr);
  ~TThemesForm() override;

  // What tests and the main window drive; every modal question goes through a hook.
  /** The name for a new theme; nothing when the user cancels. */
  static inline std::function<std::optional<QString>()> AskThemeName;
  /** Yes/No questions (theme and profile deletion); true for Yes. */
  static inline std::function<bool(const QString& text)> AskYesNo;
  /** A colour for the element list and the tab colours; nothing on Cancel. */
  static inline std::function<std::optional<TColor>(TColor start)> PickColor;
  /** The export's name form (name, author, description; false on Cancel) and file names. */
  static inline std::function<bool(QString& name, QString& author, QString& description)> AskExportNames;
  static inline std::function<QString(const QString& proposed)> AskSaveFile;
  static inline std::function<QString(const QString& folder)> AskOpenFile;

  [[nodiscard]] QComboBox* Themes() const { return cboThemes; }
  [[nodiscard]] QComboBox* Styles() const { return cboStyles; }
  [[nodiscard]] QComboBox* Highlighters() const { return cboHighlighter; }
  [[nodiscard]] QComboBox* Profiles() const { return cboProfiles; }
  [[nodiscard]] TColorElementListView* ElementList() const { return ListView1; }
  [[nodiscard]] QTabWidget* Pages() const { return RzPageControl1; }
  [[nodiscard]] QPushButton* ApplyButton() const { return btnApply; }
  [[nodiscard]] QPushButton* OkButton() const { return btnOK; }
  [[nodiscard]] QMenu* ColorsMenu() const { return colorsMenu; }
  [[nodiscard]] QWidget* SamplePreview() const;
  /** The section the element list shows ("Theme_<theme>" or "Theme_<theme> #<n>"). */
  [[nodiscard]] QString ShownSection() const;
  [[nodiscard]] QString ShownTheme() const;
  [[nodiscard]] int ShownProfile() const noexcept { return FShownProfile; }
  [[nodiscard]] QString ShownHighlighter() const;

  void btnNewThemeClick();
  void btnDeleteThemeClick();
  void mProfileAddClick();
  void mProfileDeleteClick();
  /** Whether the last profile can be deleted now, and the delete item's caption. */
  [[nodiscard]] bool CanDeleteProfile() const;
  void ExportColorTheme();
  void ImportColorThemeFile();
  /** A click on control `code` of element row `row`. */
  void ElementClicked(int row, int code);
  /** OK and Apply: store, re-apply, write the table. */
  bool SaveThemeSettings();
  void btnApplyClick();

protected:
  void done(int result) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void BuildControls();
  void FillHighlighterList();
  void FillThemeList();
  void FillProfileList();
  void cboThemesSelect();
  void cboStylesSelect();
  void cboPanelStylesSelect();
  void cboHighlighterSelect();
  void cboProfilesSelect();
  void colorsMenuPopup();
  void LoadTabColors();
  void PaintTabPreview();
  void ChooseTabColour(int which);
  void RefreshPreviews();
  void SetApplyEnabled(bool enabled);
  void RestoreSnapshot();
  void TakeSnapshot();
  void StoreWindowState();

  TMainForm* FMain = nullptr;
  TElWideStringList FSnapshot;
  bool FEditorsPreviewed = false;  // a profile choice already re-coloured the editors
  bool FClosing = false;
  int FShownProfile = 0;
  QString FThemeName, FThemeAuthor, FThemeDesc;
  TColor FTabColours[6] = {};  // active, active to, active text, inactive text, capture, capture to
  TColor FTabInactiveBack = 0;

  QComboBox* cboThemes = nullptr;
  QToolButton* btnNewTheme = nullptr;
  QToolButton* btnDeleteTheme = nullptr;
  QTabWidget* RzPageControl1 = nullptr;
  QComboBox* cboStyles = nullptr;
  QComboBox* cboPanelStyles = nullptr;
  QLabel* Image1 = nullptr;
  TStylePreview* FPreview = nullptr;
  QCheckBox* cbThemeBorder = nullptr;
  QComboBox* cboHighlighter = nullptr;
  QComboBox* cboProfiles = nullptr;
  QToolButton* btnColorsMenu = nullptr;
  QMenu* colorsMenu = nullptr;
  QAction* mProfileAdd = nullptr;
  QAction* menuImportFromFile = nullptr;
  QAction* menuExportToFile = nullptr;
  QAction* mProfileDelete = nullptr;
  TColorElementListView* ListView1 = nullptr;
  TThemeSamplePreview* FSample = nullptr;
  QPushButton* FTabColourButtons[6] = {};
  QCheckBox* cbBoldFontActiveTab = nullptr;
  TTabColourPreview* FTabPreview = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;
  QPushButton* btnApply = nullptr;
};

}  // namespace wexo::app
