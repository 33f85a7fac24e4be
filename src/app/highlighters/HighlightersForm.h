/** @file HighlightersForm.h
 *  The highlighters dialog: which definitions the program offers and which extensions open with
 *  each. Every change goes to the settings table at once and is flushed to Wexo.ini. */
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace wexo {
class TCustomIniFile;
}  // namespace wexo

namespace wexo::app {

/** Whether an extension typed or read from a definition may become a settings key: a leading "."
 *  then at least one of letters, digits and "._+-" (nothing that could break Wexo.ini). */
[[nodiscard]] bool IsAcceptableExtension(const QString& extension);

class THighlightersForm : public QDialog {
public:
  /** The "|"-separated standard extensions of the definition file at a path ("" when none). */
  using TStandardExtensionsReader = std::function<QString(const QString& definitionPath)>;

  THighlightersForm(TCustomIniFile& settings, QString syntaxFolder, TStandardExtensionsReader readStandardExtensions,
                    QWidget* parent = nullptr);

  /** The highlighter name of a list item: its text without the user-defined mark "*". */
  [[nodiscard]] static QString ItemName(const QString& itemText);
  /** Whether anything was written to the settings while the dialog was open. */
  [[nodiscard]] bool Changed() const { return FChanged; }
  /** The message of the last failed flush of Wexo.ini; empty when every flush succeeded. */
  [[nodiscard]] const QString& WriteError() const { return FWriteError; }

  void LoadActiveList();
  void FillHighlighterList();
  void ShowExtensions();
  void EnableHighlighter(const QString& name);
  void DisableHighlighter(const QString& name);
  void btnAddClick();
  void btnDeleteClick();

  QListWidget* CheckListBox1 = nullptr;
  QLabel* Label1 = nullptr;
  QLineEdit* txtExt = nullptr;
  QListWidget* ExtListBox = nullptr;
  QPushButton* btnAdd = nullptr;
  QPushButton* btnDelete = nullptr;
  QPushButton* btnOk = nullptr;

protected:
  void showEvent(QShowEvent* event) override;

private:
  [[nodiscard]] QString selectedName() const;
  [[nodiscard]] bool isActive(const QString& name) const;
  [[nodiscard]] QStringList shownExtensions() const;
  void saveExtensions(const QString& name);
  void flush();
  void repaintChecks();
  void itemCheckChanged(int row);

  TCustomIniFile& FSettings;
  QString FSyntaxFolder;
  TStandardExtensionsReader FReadStandardExtensions;
  QStringList FSyntaxActiveList;
  bool FFilling = false;
  bool FChanged = false;
  QString FWriteError;
};

}  // namespace wexo::app
