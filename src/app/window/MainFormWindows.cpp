/** @file MainFormWindows.cpp
 *  Further main windows: made for a command line that asks for one, for a tab moved out of its
 *  window; listed by the first window. A tab moves with its editor, whose events then reach the
 *  window it joined. Closing a further window closes it alone; closing the first one while others
 *  exist lets it take over the last of them. */
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QMetaObject>
#include <QTabBar>
#include <QTimer>

#include <algorithm>

#include "app/commands/MainMenus.h"
#include "app/program/Main.h"
#include "app/program/cmpRunOnce.h"
#include "app/window/MainForm.h"
#include "memo/control/QXMemo.h"

namespace wexo::app {

TMainForm* TMainForm::CreateExtraWindow(const QStringList& list) {
  auto* window = new TMainForm();  // no owner: the first window exists, so this one is a further one
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->FParamList = list;
  window->show();
  if (MainForm != nullptr) MainForm->AddExtForm(window);
  return window;
}

void TMainForm::AddExtForm(TMainForm* form) {
  if (form != nullptr && !FindExtForm(form)) FExtFormList.emplace_back(form);
}

void TMainForm::DeleteExtForm(TMainForm* form) {
  std::erase_if(FExtFormList, [form](const QPointer<TMainForm>& each) { return each == nullptr || each == form; });
}

bool TMainForm::FindExtForm(const TMainForm* form) const {
  return std::any_of(FExtFormList.begin(), FExtFormList.end(),
                     [form](const QPointer<TMainForm>& each) { return each != nullptr && each == form; });
}

TMainForm* TMainForm::GetLastExtForm() const {
  for (auto each = FExtFormList.rbegin(); each != FExtFormList.rend(); ++each) {
    if (*each != nullptr) return each->data();
  }
  return nullptr;
}

bool TMainForm::MoveTabTo(int tabIndex, TMainForm& target, int targetIndex) {
  if (&target == this || tabIndex < 0 || tabIndex >= GetPageCount()) return false;
  if (Loading() || FIsCreatingNewDocument || target.Loading() || target.FIsCreatingNewDocument) return false;
  if (FMacroRecording && !FStopMacroRecording) return false;  // a recording stays on its tab
  // The search's steps name this window's editors.
  if (SearchRunning()) CancelSearch();
  QWidget* page = PageControl1->widget(tabIndex);
  TQXMemo* memo = GetMemoControl(tabIndex);
  const QString caption = PageControl1->tabText(tabIndex);
  const QIcon icon = PageControl1->tabIcon(tabIndex);
  if (memo != nullptr) {
    memo->SetMemoActive(false);
    // The worker waits while its handlers are replaced by the target window's.
    const TQXCustomMemo::HaltScope halt(*memo);
    target.HookEditorEvents(memo);
    memo->OnIncrementalChange = [window = &target](TQXCustomMemo* sender, const std::u16string& text, bool active) {
      window->MemoIncrementalChange(sender, text, active);
    };
    FThreadRegex.erase(memo);
  }
  if (FMemo == memo) FMemo = nullptr;
  if (FActiveMemo == memo) FActiveMemo = nullptr;
  PageControl1->removeTab(tabIndex);
  const int count = target.GetPageCount();
  const int at = target.PageControl1->insertTab(targetIndex < 0 || targetIndex > count ? count : targetIndex, page, caption);
  target.PageControl1->setTabIcon(at, icon);
  page->setProperty("wexoMarker", QVariant());  // the marker is drawn again by the target
  target.PageControl1->setCurrentIndex(at);
  target.FMemo = memo;
  target.FActiveMemo = memo;
  target.UpdateMovedTab();
  if (GetPageCount() == 0) {
    FMemo = nullptr;
    FActiveMemo = nullptr;
    ResetWindowCaption();
    UpdateDocumentStateStatus(false, false);
  } else {
    PageControl1Change();
  }
  return true;
}

void TMainForm::UpdateMovedTab() {
  if (FMemo == nullptr) FMemo = GetMemoControl(-1);
  if (FMemo == nullptr) return;
  FMemo->SetMemoActive(true);
  PageControl1Change();
}

TMainForm* TMainForm::MoveTabToNewWindow(int tabIndex, std::optional<QPoint> where) {
  if (tabIndex < 0 || tabIndex >= GetPageCount() || Loading() || FIsCreatingNewDocument) return nullptr;
  if (FMacroRecording && !FStopMacroRecording) return nullptr;
  TMainForm* window = CreateExtraWindow({});
  if (!MoveTabTo(tabIndex, *window, -1)) {
    window->close();
    return nullptr;
  }
  if (where) {
    // Its corner where the tab was let go, the whole window on that monitor.
    QRect frame = window->frameGeometry();
    frame.moveTopLeft(*where);
    if (const QScreen* screen = QGuiApplication::screenAt(*where)) {
      const QRect room = screen->availableGeometry();
      if (frame.right() > room.right()) frame.moveRight(room.right());
      if (frame.bottom() > room.bottom()) frame.moveBottom(room.bottom());
      if (frame.left() < room.left()) frame.moveLeft(room.left());
      if (frame.top() < room.top()) frame.moveTop(room.top());
    }
    window->move(frame.topLeft());
  }
  window->raise();
  window->activateWindow();
  return window;
}

void TMainForm::TakeOverTabs(TMainForm* form) {
  if (form == nullptr || form == this) return;
  const int active = form->PageControl1->currentIndex();
  const int first = GetPageCount();
  while (form->GetPageCount() > 0) {
    if (!form->MoveTabTo(0, *this, -1)) break;
  }
  if (active >= 0 && first + active < GetPageCount()) PageControl1->setCurrentIndex(first + active);
  PageControl1Change();
}

bool TMainForm::ExternalFormCloseQuery() {
  if (!SessionEnding && !CloseAllDocuments()) return false;
  FClosingApplication = true;
  FSpellAllowed = false;
  LeaveInstanceBlock();
  if (TimerExternal != nullptr) TimerExternal->stop();
  if (MainForm != nullptr && MainForm != this) MainForm->DeleteExtForm(this);
  return true;
}

void TMainForm::CloseFirstWindowWithOthers() {
  // The first window stays: its own documents close, then it takes the last further window's
  // tabs and place, and that window goes without asking (its documents live on here).
  if (!CloseAllDocuments()) return;
  TMainForm* last = GetLastExtForm();
  if (last == nullptr) return;
  TakeOverTabs(last);
  if (last->GetPageCount() > 0) return;  // a tab that could not move keeps its window
  DeleteExtForm(last);
  last->LeaveInstanceBlock();
  last->FClosingApplication = true;
  // Its place: maximised or full screen as it was, else its size and position. Where the
  // compositor places windows itself (Wayland) the position is not ours to set; the size and
  // state still are.
  const QRect frame = last->frameGeometry();
  constexpr Qt::WindowStates kPlacedStates = Qt::WindowMaximized | Qt::WindowFullScreen;
  const Qt::WindowStates placed = last->windowState() & kPlacedStates;
  setWindowState((windowState() & ~kPlacedStates & ~Qt::WindowMinimized) | placed);
  if (placed == Qt::WindowNoState) {
    resize(last->size());
    move(frame.topLeft());
  }
  last->hide();
  last->deleteLater();
  activateWindow();
}

}  // namespace wexo::app
