/** @file GotoDlg.h
 *  The go-to dialog: the caret of the active editor to an entry of the code-structure list (with
 *  a filter), to a row with a bookmark or a line mark, or to a typed line and column (a byte
 *  offset in the hex view). The page chosen last comes back at the next opening. */
#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <string>
#include <vector>

#include "memo/structure/QXMemoStructure.h"

class QCheckBox;
class QListWidget;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace wexo {
class TQXMemo;
}

namespace wexo::app {

class TNumberEdit;

/** What the line box's text asks for. */
struct TGotoLineRequest {
  bool Empty = false;  // nothing typed: nothing to do
  bool Valid = false;
  int Line = 0;        // 1-based line, or the byte offset in the hex view
  int Column = 0;      // 0-based
  QString BadPart;     // the part that is no integer, when not valid
};
/** Reads "line", "line:column" (or "." or "," between them), ":column" on the caret's line
 *  (`caretLine`, 1-based); in the hex view one integer, decimal or with "0x" or "$". */
[[nodiscard]] TGotoLineRequest ParseGotoLine(const QString& text, bool hexView, int caretLine);

/** The caret of `memo` to a 1-based logical line and a 0-based column in it (clamped to the
 *  document and the line), opening the folds that hide it; the selection is extended to it or
 *  cleared. False when the document has no row to go to. */
bool GotoLineInMemo(TQXMemo& memo, int line, int column, bool bExtendSelection);

class TGotoForm final : public QDialog {
  Q_OBJECT

public:
  TGotoForm(QWidget* owner, std::function<TQXMemo*()> activeMemo);
  ~TGotoForm() override;

  QRadioButton* rbFunctions = nullptr;
  QLineEdit* EditFind = nullptr;
  QPushButton* btnGoto = nullptr;
  QListWidget* ListBoxFunctions = nullptr;
  QRadioButton* rbBookmark = nullptr;
  QListWidget* ListBoxBookmarks = nullptr;
  QRadioButton* rbLine = nullptr;
  TNumberEdit* txtGotoLine = nullptr;
  QCheckBox* cbExtendSelection = nullptr;

  /** Above 0: the line box takes a byte offset. */
  void SetHexViewMode(int Value);
  [[nodiscard]] int HexViewMode() const noexcept { return FHexViewMode; }
  bool SelectFunction = false;
  bool SelectLine = false;
  bool SelectBookmarks = false;

  /** A message the user must see (the main window's question box; a message box when unset). */
  std::function<void(const QString& caption, const QString& text)> OnMessage;

  void FillFunctionList();
  void FilterFunctionList(const QString& filter);
  void FillBookmarkList();
  /** Go: closes the dialog and moves the caret as the checked page says. An invalid line text
   *  keeps the dialog open with a message instead. */
  void btnGotoClick();
  void UpdateControlStates();
  /** The entries of the code-structure list: display text and entry. */
  struct TEntry {
    std::u16string Text;
    TFunctionListObject Object;
  };
  [[nodiscard]] const std::vector<TEntry>& FunctionList() const noexcept { return FFunctionList; }

protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void ChoosePage(QRadioButton* page);
  /** Turns to the line page with `text` in its box, as if typed there. */
  void TakeLineNumber(const QString& text);
  void StorePage();
  void GoToSelectedFunction(TQXMemo& memo);
  void GoToSelectedBookmark(TQXMemo& memo);
  void Message(const QString& caption, const QString& text);

  std::function<TQXMemo*()> FActiveMemo;
  std::vector<TEntry> FFunctionList;
  int FHexViewMode = 0;
  bool FPageStored = false;
};

}  // namespace wexo::app
