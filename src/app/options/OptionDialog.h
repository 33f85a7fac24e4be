/** @file OptionDialog.h
 *  TOptionDialog, the program's settings dialog: nine pages of collapsible sections behind a
 *  navigation tree of two groups, made once per run by the main window.
 *
 *  The dialog edits the program's settings table in place: every control writes its key the
 *  moment the user changes it. Showing keeps a snapshot of the table; Cancel, Escape and the close
 *  box put the snapshot back (the table object itself is never replaced), OK and Apply write the
 *  table to disk (atomically) and have the main window apply it. Showing the dialog writes nothing.
 *
 *  Extending it (see OptionPages.h and OptionBinder.h): a page file fills the sections of its page
 *  through Section(id) and Binder(); AddShowHook runs at every showing after the controls are
 *  loaded, AddHighlighterHook whenever another highlighter entry is chosen, AddSaveHook on OK and
 *  Apply before the table is written, AddCloseGuard may keep the dialog open. */
#pragma once

#include <QDialog>
#include <QSize>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "app/options/OptionBinder.h"
#include "app/options/OptionPages.h"
#include "app/options/OptionSection.h"
#include "text/ini/IniEngine.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace wexo::app {

class TMainForm;

/** The highlighter entry being edited: the stem of its settings sections ("Default", "Text",
 *  "Terminal" or a highlighter name; empty while none is chosen) and its syntax file name. */
struct StylesRecord {
  QString Section;
  QString SyntaxFile;
};

class TOptionDialog : public QDialog {
  Q_OBJECT
public:
  /** `owner` lends the highlighter list and names; null in tests of the dialog alone. */
  explicit TOptionDialog(TMainForm* owner, QWidget* parent = nullptr);
  ~TOptionDialog() override;

  // ---- Pages and sections
  [[nodiscard]] TOptionBinder& Binder() noexcept { return FBinder; }
  [[nodiscard]] TOptionSection& Section(TOptionSectionId id) const;
  /** The page's content widget (inside its scroll area). */
  [[nodiscard]] QWidget* Page(int index) const;
  [[nodiscard]] QScrollArea* PageScrollArea(int index) const;
  void ShowPage(int index);
  [[nodiscard]] int CurrentPage() const;
  [[nodiscard]] QTreeWidget* Tree() const noexcept { return FTree; }
  /** The search box above the tree (the option search attaches to it). */
  [[nodiscard]] QLineEdit* FindBox() const noexcept { return FFindBox; }
  /** Rolls every section of the shown page down (true) or up. */
  void ExpandAllSections(bool expand);

  // ---- Life cycle
  /** What showing does before the dialog appears: snapshot, lists, controls, page, size. */
  void Prepare(int startPage);
  /** Prepare, then modal; returns the result (Accepted after OK). */
  int Execute(int startPage);
  /** OK and Apply: the table goes to disk; false (with a message shown) when it could not. */
  bool SaveDialogSettings();
  void Apply();
  [[nodiscard]] QPushButton* OkButton() const noexcept { return FOkButton; }
  [[nodiscard]] QPushButton* CancelButton() const noexcept { return FCancelButton; }
  [[nodiscard]] QPushButton* ApplyButton() const noexcept { return FApplyButton; }
  /** A control wrote the table: Apply becomes available. */
  void MarkModified();
  [[nodiscard]] bool Modified() const noexcept { return FModified; }
  [[nodiscard]] bool HighlighterOptionsChanged() const noexcept { return FHighlighterOptionsChanged; }
  [[nodiscard]] bool FoldingOptionsChanged() const noexcept { return FFoldingOptionsChanged; }
  void SetHighlighterOptionsChanged() noexcept { FHighlighterOptionsChanged = true; }
  void SetFoldingOptionsChanged() noexcept { FFoldingOptionsChanged = true; }
  /** The main window applies the settings (after Apply and, by the caller, after OK). */
  std::function<void(bool bUpdateSyntax, bool bUpdateFolding)> OnApply;

  void AddShowHook(std::function<void()> hook) { FShowHooks.push_back(std::move(hook)); }
  void AddSaveHook(std::function<void()> hook) { FSaveHooks.push_back(std::move(hook)); }
  void AddHighlighterHook(std::function<void()> hook) { FHighlighterHooks.push_back(std::move(hook)); }
  /** Asked before the dialog closes with `accepted`; true keeps it open (nothing is saved or dropped). */
  void AddCloseGuard(std::function<bool(bool accepted)> guard) { FCloseGuards.push_back(std::move(guard)); }

  // ---- Highlighter entries
  [[nodiscard]] QComboBox* HighlighterCombo() const noexcept { return FHighlighterCombo; }
  [[nodiscard]] QComboBox* BlankHighlighterCombo() const noexcept { return FBlankHighlighterCombo; }
  [[nodiscard]] const StylesRecord& Styles() const noexcept { return FStyles; }
  [[nodiscard]] int HighlighterIndex() const noexcept { return FHighlighterIndex; }
  /** The chosen highlighter's syntax file; empty when none or when its name is not a bare file name. */
  [[nodiscard]] const QString& SyntaxPath() const noexcept { return FSyntaxPath; }
  /** Fills both highlighter combos from [Syntaxlist]. */
  void FillHighlighterLists();
  /** Makes the combo's current entry the one being edited. */
  void SelectHighlighter();
  /** The highlighter name of a display name (the main window's list). */
  [[nodiscard]] QString SyntaxFromCaption(const QString& caption) const;
  /** The display name of a highlighter ([name] Name of the list, else the name). */
  [[nodiscard]] QString HighlighterCaption(const QString& name) const;

  /** The interface style changed: the sections take its colours. */
  void UpdateThemes() { StyleSectionPanels(); }

  // ---- Texts and help
  /** Sets every text from the language table (again when the language changed). */
  void SetLanguage();
  /** The context hint of a control, shown at `globalPos`; false when the control has no number. */
  bool ShowHelpFor(QWidget* control, const QPoint& globalPos);
  /** The hint shown last (tests). */
  [[nodiscard]] QString LastHelpText() const { return FLastHelpText; }

  [[nodiscard]] TMainForm* Owner() const noexcept { return FOwner; }

  void done(int result) override;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  void BuildFrame();
  void BuildTree();
  void StyleSectionPanels();
  /** Tab goes from the tree through the shown page's controls in their visual order to the buttons. */
  void UpdateTabOrder();
  void TreeItemChosen(QTreeWidgetItem* item);
  void FormClose();
  void WriteStartOptions();

  TMainForm* FOwner = nullptr;
  TOptionBinder FBinder{*this};
  QTreeWidget* FTree = nullptr;
  QStackedWidget* FPages = nullptr;
  std::array<QScrollArea*, kOptionPageCount> FScrollAreas{};
  std::array<QWidget*, kOptionPageCount> FPageBodies{};
  std::array<TOptionSection*, static_cast<std::size_t>(TOptionSectionId::Count)> FSections{};
  QLineEdit* FFindBox = nullptr;
  QToolButton* FOpenAllButton = nullptr;
  QToolButton* FCloseAllButton = nullptr;
  QPushButton* FOkButton = nullptr;
  QPushButton* FCancelButton = nullptr;
  QPushButton* FHelpButton = nullptr;
  QPushButton* FApplyButton = nullptr;
  QComboBox* FHighlighterCombo = nullptr;
  QComboBox* FBlankHighlighterCombo = nullptr;

  StylesRecord FStyles;
  QString FActiveListSection;
  QString FCurrentLang;
  int FHighlighterIndex = 0;
  bool FHighlighterOptionsChanged = false;
  bool FFoldingOptionsChanged = false;
  QString FSyntaxPath;
  QString FLastHelpText;

  IniDocument FSnapshot;  // the table at showing or at the last Apply
  bool FModified = false;
  bool FShowing = false;
  QSize FShownSize;

  std::vector<std::function<void()>> FShowHooks;
  std::vector<std::function<void()>> FSaveHooks;
  std::vector<std::function<void()>> FHighlighterHooks;
  std::vector<std::function<bool(bool)>> FCloseGuards;
};

}  // namespace wexo::app
