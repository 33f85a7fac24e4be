/** @file TabBar.h
 *  The document tabs' control: the tab row with its mouse rules (press, drag, release, double
 *  click, wheel), the empty part of the row, the document list button, and tabs dropped from
 *  this or another main window. The rules themselves are the window's (MainFormTabs.cpp). */
#pragma once

#include <QPointer>
#include <QTabBar>
#include <QTabWidget>

#include <optional>

class QMimeData;
class QToolButton;

namespace wexo::app {

class TMainForm;

/** The data type of a tab being dragged: it names this process, and no other program takes it. */
inline constexpr const char* kTabDragMimeType = "application/x-wexo-document-tab";

/** The tab being dragged, while a drag of this process runs. */
struct TTabDrag {
  QPointer<TMainForm> Source;
  QPointer<QWidget> Page;
  bool Dropped = false;  // a tab control of ours took it
  /** Whether the pointer was over one of our windows when the drag ended, as the drag system
   *  saw it (another program's window in front of ours counts as that program's); none when the
   *  drag system said nothing. */
  std::optional<bool> OverOwnWindow;
};
[[nodiscard]] TTabDrag& CurrentTabDrag();
/** Whether a drag's data is a tab drag of this process. */
[[nodiscard]] bool IsOwnTabDrag(const QMimeData* mime);

/** How the tabs show close buttons ([Customize] TabCloseBtn). */
enum class TCloseButtonMode { cbmAll = 0, cbmActive = 1, cbmNone = 2 };

class TDocumentTabBar : public QTabBar {
  Q_OBJECT

public:
  explicit TDocumentTabBar(TMainForm& form, QWidget* parent = nullptr);

  /** Shows the close buttons the mode asks for: on every tab, on the active one only, or none. */
  void SetCloseButtonMode(TCloseButtonMode mode);
  [[nodiscard]] TCloseButtonMode CloseButtonMode() const noexcept { return FCloseMode; }
  /** The close buttons again after tabs came, went or the active one changed. */
  void UpdateCloseButtons();
  /** One step of the tab row to the right (forward) or left, the active tab unchanged; false
   *  when the row cannot move that way. */
  bool ScrollRow(bool forward);

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void tabInserted(int index) override;
  /** The style's tabs, then the tabs in colours of their own (the user's rules) filled anew. */
  void paintEvent(QPaintEvent* event) override;

private:
  TMainForm& FForm;
  TCloseButtonMode FCloseMode = TCloseButtonMode::cbmAll;
};

/** The window's tab control: the tab row above the documents' pages. */
class TPageControl : public QTabWidget {
  Q_OBJECT

public:
  TPageControl(TMainForm& form, QWidget* parent);
  [[nodiscard]] TDocumentTabBar* DocumentTabBar() const noexcept { return FBar; }
  /** The list button at the right end of the tab row. */
  [[nodiscard]] QToolButton* ListButton() const noexcept { return FListButton; }
  /** The index a tab dropped at `pos` (in this control's coordinates) takes: the tab under it,
   *  or after the last tab; -1 where there is no tab row. */
  [[nodiscard]] int DropIndexAt(QPoint pos) const;

protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

private:
  TMainForm& FForm;
  TDocumentTabBar* FBar = nullptr;
  QToolButton* FListButton = nullptr;
};

}  // namespace wexo::app
