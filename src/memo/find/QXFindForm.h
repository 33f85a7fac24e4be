/** @file QXFindForm.h
 *  The incremental find bar as far as the editor needs it: the find text, the whole-word and
 *  case buttons, the skip-tags and start-from-cursor switches, the edit's colour, and the three
 *  events the editor handles. Its layout, menu and settings belong to the main window's find
 *  bar; this holds only what the editor reads and calls. */
#pragma once

#include <QWidget>

#include <functional>
#include <string>

#include "memo/control/QXMemoTypes.h"

class QLineEdit;
class QToolButton;
class QAction;

namespace wexo {

class TQFindForm : public QWidget {
  Q_OBJECT

public:
  explicit TQFindForm(QWidget* Parent);
  ~TQFindForm() override;

  [[nodiscard]] std::u16string FindText() const;
  void SetFindText(const std::u16string& Text);
  [[nodiscard]] QLineEdit* txtFind() const noexcept { return FEdit; }
  [[nodiscard]] QToolButton* mWord() const noexcept { return FWord; }
  [[nodiscard]] QToolButton* mCase() const noexcept { return FCase; }
  [[nodiscard]] QAction* mSkipTags() const noexcept { return FSkipTags; }
  [[nodiscard]] QAction* mStartFromCursor() const noexcept { return FStartFromCursor; }

  /** The find edit's background: the window colour, or the "not found" colour. */
  void SetEditColor(TColor Color);
  void ResetEditColor();
  [[nodiscard]] TColor EditColor() const noexcept { return FEditColor; }
  [[nodiscard]] TColor WindowColor() const;

  /** The text changed; next or previous hit (Return, Shift+Return); Escape. */
  std::function<void(QObject* Sender, bool& bFound)> FindEvent;
  std::function<void(QObject* Sender, bool bDown, bool& bFound)> FindNextEvent;
  std::function<void(QObject* Sender)> CloseEvent;

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  QLineEdit* FEdit = nullptr;
  QToolButton* FWord = nullptr;
  QToolButton* FCase = nullptr;
  QAction* FSkipTags = nullptr;
  QAction* FStartFromCursor = nullptr;
  TColor FEditColor = colors::clNone;
};

}  // namespace wexo
