/** @file MainFormTabs.cpp
 *  The tab row's side of the window: which tab a press picks, closing by the middle button, the
 *  close buttons and double clicks, the tab and tab-bar menus with their commands, the document
 *  list, and tab drags (a drag that ends outside every window gives the tab a window of its own). */
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDrag>
#include <QEvent>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QTabBar>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>

#include "app/commands/Actions.h"
#include "app/program/Main.h"
#include "app/saving/Saving.h"
#include "app/settings/LanguageFiles.h"
#include "app/window/MainForm.h"
#include "app/window/TabBar.h"
#include "memo/control/QXMemo.h"
#include "platform/Codec.h"
#include "text/ini/MemIni.h"

namespace wexo::app {

namespace {

/** Follows a tab drag from window to window as the drag system delivers it: which window lies
 *  under the pointer, other programs' windows in front of ours included, which the places of our
 *  own windows on the screen cannot tell. */
class TTabDragWindowWatch final : public QObject {
public:
  // Installed on the application for the length of a drag, so it sees the events of every object.
  // It always returns false and so never takes an event away from its receiver.
  bool eventFilter(QObject* watched, QEvent* event) override {
    // True for QWindow objects only. The drag events that widgets pass among themselves inside one
    // window are left out, so moving from one child to another does not count as leaving.
    if (watched->isWindowType()) {
      switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop: CurrentTabDrag().OverOwnWindow = true; break;
        case QEvent::DragLeave: CurrentTabDrag().OverOwnWindow = false; break;
        default: break;
      }
    }
    return false;
  }
};

// Gives null when PageControl1 is not a TPageControl, so callers must check the result before
// using the bar.
TDocumentTabBar* documentTabBar(const TMainForm& form) {
  auto* control = qobject_cast<TPageControl*>(form.PageControl1);
  return control != nullptr ? control->DocumentTabBar() : nullptr;
}

bool customizeSwitch(std::u16string_view key, bool fallback) {
  return SettingsIni != nullptr ? SettingsIni->ReadBool(u"Customize", key, fallback) : fallback;
}

// A menu item that runs `command`, named as the menus' items are.
QAction* addTabMenuItem(QMenu& menu, const char* name, std::function<void()> command) {
  // The text stays empty here because the menus fill in their captions each time they are about to
  // show. Until then the object name is what identifies the item.
  QAction* item = menu.addAction(QString());
  item->setObjectName(QLatin1String(name));
  QObject::connect(item, &QAction::triggered, &menu, [command = std::move(command)] { command(); });
  return item;
}

}  // namespace

// Builds the two context menus and the empty document list menu. The item names given here are the
// keys by which the aboutToShow handlers find the items again, so a renamed item must be renamed
// in both places or it keeps an empty caption.
void TMainForm::CreateTabBar() {
  // The returned lambda keeps the bare pointer, not a copy of the text, so the name must outlive
  // the menu; the string literals passed below do.
  auto runAction = [this](const char* name) {
    return [this, name] {
      if (FActionList != nullptr) static_cast<void>(FActionList->Execute(name));
    };
  };
  TabContextMenu = new QMenu(this);
  TabContextMenu->setObjectName(QStringLiteral("TabContextMenu"));
  addTabMenuItem(*TabContextMenu, "tabOpenInWindow", [this] { tabOpenInWindowClick(); });
  addTabMenuItem(*TabContextMenu, "tabCloneDocument", [this] { tabCloneDocumentClick(); });
  TabContextMenu->addSeparator();
  addTabMenuItem(*TabContextMenu, "tabClose", runAction("CloseAction"));
  addTabMenuItem(*TabContextMenu, "tabCloseAll", runAction("CloseAllAction"));
  TabContextMenu->addSeparator();
  addTabMenuItem(*TabContextMenu, "tabReadOnly", runAction("ReadOnlyAction"))->setCheckable(true);
  addTabMenuItem(*TabContextMenu, "tabClearUndo", [this] { tabClearUndoClick(); });
  TabContextMenu->addSeparator();
  addTabMenuItem(*TabContextMenu, "tabPrintPreview", runAction("PrintPreviewAction"));
  addTabMenuItem(*TabContextMenu, "tabPrint", runAction("PrintAction"));
  TabContextMenu->addSeparator();
  addTabMenuItem(*TabContextMenu, "tabCopyFilepath", [this] { tabCopyFilepathClick(); });
  connect(TabContextMenu, &QMenu::aboutToShow, this, [this] {
    static constexpr struct {
      const char* Item;
      std::u16string_view Section, Key, Default;
      const char* Action;
    } kItems[] = {
        {"tabOpenInWindow", u"Menu", u"10031", u"", nullptr},   {"tabCloneDocument", u"Menu", u"10033", u"", nullptr},
        {"tabClose", u"Menu", u"0015", u"", "CloseAction"},     {"tabCloseAll", u"Menu", u"0016", u"", "CloseAllAction"},
        {"tabReadOnly", u"Messages", u"016", u"Read only", "ReadOnlyAction"},
        {"tabClearUndo", u"Menu", u"10030", u"", nullptr},      {"tabPrintPreview", u"Menu", u"0008", u"", "PrintPreviewAction"},
        {"tabPrint", u"Menu", u"0009", u"", "PrintAction"},     {"tabCopyFilepath", u"Misc", u"059", u"", nullptr},
    };
    // Refreshes the actions first, as the loop below copies their enabled and checked states into
    // the menu items.
    if (FActionList != nullptr) FActionList->UpdateAll();
    const TQXMemo* memo = GetMemoControl(-1);
    for (const auto& each : kItems) {
      auto* item = TabContextMenu->findChild<QAction*>(QLatin1String(each.Item));
      if (item == nullptr) continue;
      item->setText(LangString(each.Section, each.Key, each.Default));
      // Items backed by an action mirror it. The others, and those whose action is not found, need
      // an open document and a window that is neither loading nor creating one.
      QAction* action = each.Action != nullptr && FActionList != nullptr ? FActionList->Action(each.Action) : nullptr;
      if (action != nullptr) {
        item->setEnabled(action->isEnabled());
        if (item->isCheckable()) item->setChecked(action->isChecked());
      } else {
        item->setEnabled(memo != nullptr && !Loading() && !FIsCreatingNewDocument);
      }
    }
  });

  TabBarContextMenu = new QMenu(this);
  TabBarContextMenu->setObjectName(QStringLiteral("TabBarContextMenu"));
  addTabMenuItem(*TabBarContextMenu, "tbcCloseAllTabs", runAction("CloseAllAction"));
  TabBarContextMenu->addSeparator();
  addTabMenuItem(*TabBarContextMenu, "tbcSortTabs", [this] { tbcSortTabsClick(); });
  connect(TabBarContextMenu, &QMenu::aboutToShow, this, [this] {
    if (FActionList != nullptr) FActionList->UpdateAll();
    if (auto* item = TabBarContextMenu->findChild<QAction*>(QStringLiteral("tbcCloseAllTabs"))) {
      item->setText(LangString(u"Menu", u"10081"));
      QAction* action = FActionList != nullptr ? FActionList->Action("CloseAllAction") : nullptr;
      // Without the action there is no state to mirror, and the item stays enabled.
      item->setEnabled(action == nullptr || action->isEnabled());
    }
    if (auto* item = TabBarContextMenu->findChild<QAction*>(QStringLiteral("tbcSortTabs"))) {
      item->setText(LangString(u"Menu", u"10015"));
      // Sorting needs at least two tabs to have an effect, and must not move tabs about while one
      // is being loaded or created.
      item->setEnabled(GetPageCount() > 1 && !Loading() && !FIsCreatingNewDocument);
    }
  });

  PopTabList = new QMenu(this);
  PopTabList->setObjectName(QStringLiteral("PopTabList"));
  ApplyTabCloseButtons();
}

void TMainForm::ApplyTabCloseButtons() {
  TDocumentTabBar* bar = documentTabBar(*this);
  if (bar == nullptr) return;
  // 1 shows the button on the active tab only and 2 shows none; 0, any other number and a lack of
  // settings all give buttons on every tab.
  const int mode = SettingsIni != nullptr ? SettingsIni->ReadInteger(u"Customize", u"TabCloseBtn", 0) : 0;
  bar->SetCloseButtonMode(mode == 1   ? TCloseButtonMode::cbmActive
                          : mode == 2 ? TCloseButtonMode::cbmNone
                                      : TCloseButtonMode::cbmAll);
}

// ---- Mouse ---------------------------------------------------------------------------------------

void TMainForm::PageControl1MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos) {
  TDocumentTabBar* bar = documentTabBar(*this);
  if (bar == nullptr) return;
  // Each press starts afresh. FTab and FClosingTab carry its outcome to PageControl1MouseUp, which
  // does the closing, and FTabPress is the point from which PageControl1MouseMove measures a drag.
  FTab = nullptr;
  FClosingTab = false;
  const int under = bar->tabAt(pos);
  QWidget* underPage = under >= 0 ? PageControl1->widget(under) : nullptr;
  if (button == Qt::LeftButton) {
    FLeftMouseButton = true;
    FTabPress = pos;
  }
  // The middle button, or the right one with Shift, only marks the tab under the pointer. A press
  // beside the tabs marks nothing, so the release closes nothing.
  if (button == Qt::MiddleButton || (button == Qt::RightButton && (modifiers & Qt::ShiftModifier) != 0)) {
    if (GetPageCount() == 0) PageControl1->setFocus();
    if (underPage != nullptr) {
      FTab = underPage;
      FClosingTab = true;
    }
  } else if (button == Qt::RightButton) {
    if (GetPageCount() == 0) PageControl1->setFocus();
    FTab = underPage;
  } else if (button == Qt::LeftButton && bar->CloseButtonMode() != TCloseButtonMode::cbmNone) {
    // A press on a shown close button never comes here: the button takes it and closes its tab.
    FTab = underPage != nullptr ? underPage : PageControl1->currentWidget();
  }
  if (FTab == nullptr) FTab = PageControl1->currentWidget();
  // While a document loads or is being created the active tab stays as it is, but FTab and the
  // closing mark remain set, which lets the release cancel the load of the marked tab.
  if (FTab != nullptr && PageControl1->currentWidget() != FTab && !FIsCreatingNewDocument && !Loading()) {
    PageControl1->setCurrentWidget(FTab);
  }
  if (TQXMemo* memo = GetMemoControl(-1)) {
    // A failure to take the focus is swallowed, so that it cannot break off the handling of the
    // press.
    try {
      memo->SetFocus();
    } catch (...) {
    }
  } else if (GetPageCount() == 0) {
    PageControl1->setFocus();
  }
}

// Turns a held left button into a tab drag once the pointer is more than 5 pixels from the press
// on either axis: pressed at x 100, it does nothing at 105 and starts at 106. Returns true only
// when it has called StartTabDrag.
bool TMainForm::PageControl1MouseMove(Qt::MouseButtons buttons, QPoint pos) {
  if (GetPageCount() == 0) return false;
  if (!FLeftMouseButton || (buttons & Qt::LeftButton) == 0) return false;
  if (std::abs(pos.x() - FTabPress.x()) <= 5 && std::abs(pos.y() - FTabPress.y()) <= 5) return false;
  // Cleared before the drag, which can block and process further events, so that later moves do
  // not start a second one.
  FLeftMouseButton = false;
  StartTabDrag();
  return true;
}

void TMainForm::PageControl1MouseUp(Qt::MouseButton) {
  FLeftMouseButton = false;
  if (FClosingTab && FTab != nullptr) {
    // Closing may delete the page. The QPointer then turns null, which tells a closed tab from one
    // whose close was cancelled.
    QPointer<QWidget> tab = FTab;
    const int index = PageControl1->indexOf(tab);
    if (index >= 0) {
      if (Loading()) {
        // A tab still loading stops its load; the opener then removes it.
        CancelLoadOf(index);
      } else if (!FIsCreatingNewDocument) {
        // The change handler runs only after a close that succeeded; a cancelled one leaves the
        // tab in place for the check below.
        if (Saving().CloseDocument(index)) PageControl1Change();
      }
    }
    // A close that was cancelled leaves the tab, which is then the active one.
    if (tab != nullptr && PageControl1->indexOf(tab) >= 0 && PageControl1->currentWidget() != tab) {
      PageControl1->setCurrentWidget(tab);
    } else if (tab == nullptr) {
      FTab = nullptr;
    }
  }
  FClosingTab = false;
  // The timer is started again on each release as long as a tab is open, whether or not something
  // was closed.
  if (GetPageCount() > 0 && TimerExternal != nullptr) TimerExternal->start();
}

// With CloseTabsByDblClick on, this only marks the tab at the last left press; PageControl1MouseUp
// does the closing when it next runs. The setting is off by default.
void TMainForm::PageControl1DblClick() {
  if (!customizeSwitch(u"CloseTabsByDblClick", false)) return;
  // Stops a small movement before the release from turning the double click into a drag.
  FLeftMouseButton = false;
  TDocumentTabBar* bar = documentTabBar(*this);
  if (bar == nullptr) return;
  if (GetPageCount() == 0) PageControl1->setFocus();
  const int index = bar->tabAt(FTabPress);
  if (index < 0) return;
  FTab = PageControl1->widget(index);
  FClosingTab = true;
}

void TMainForm::TabBarDblClick() {
  if (FIsCreatingNewDocument || Loading()) return;
  emfNewClick();
}

// Returns true when the request has been dealt with, by a menu or by clearing the closing mark,
// and false when the point lies below the tab row.
bool TMainForm::PageControl1ContextPopup(QPoint pos, QPoint globalPos) {
  if (FClosingTab) {
    // Shift+right click: the press marked the tab, the menu request clears the mark.
    FClosingTab = false;
    return true;
  }
  TDocumentTabBar* bar = documentTabBar(*this);
  if (bar == nullptr) return false;
  // The position arrives in the page control's coordinates, while tabAt expects those of the bar.
  const QPoint inBar = bar->mapFrom(PageControl1, pos);
  if (bar->tabAt(inBar) >= 0) {
    TabContextMenu->popup(globalPos);
    return true;
  }
  // Not on a tab, but no lower than the bar's bottom edge: this takes in the free space beside the
  // tabs.
  if (pos.y() <= bar->geometry().bottom()) {
    TabBarContextMenu->popup(globalPos);
    return true;
  }
  return false;
}

// ---- The document list ---------------------------------------------------------------------------

void TMainForm::FillDocumentListMenu(QMenu& menu) {
  struct Entry {
    QString Caption;
    // The tab's place in the row, kept because sorting changes the order of the entries. With
    // "b.txt" at 0 and "A.txt" at 1, the sorted menu lists A.txt first and its item still opens
    // tab 1.
    int Index;
  };
  std::vector<Entry> entries;
  for (int index = 0; index < GetPageCount(); ++index) entries.push_back({PageControl1->tabText(index), index});
  if (SettingsIni != nullptr && SettingsIni->ReadBool(u"DocumentListMenu", u"Sorted", false)) {
    // The stable sort leaves tabs with equal captions, ignoring case, in their order on the row.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
      return QString::compare(a.Caption, b.Caption, Qt::CaseInsensitive) < 0;
    });
  }
  menu.clear();
  const int active = PageControl1->currentIndex();
  for (const Entry& entry : entries) {
    QAction* item = menu.addAction(PageControl1->tabIcon(entry.Index), entry.Caption);
    item->setData(entry.Index);
    if (entry.Index == active) {
      QFont bold = item->font();
      bold.setBold(true);
      item->setFont(bold);
      menu.setActiveAction(item);
    }
    // Copied for the lambda, which runs long after the local entries are gone.
    const int index = entry.Index;
    connect(item, &QAction::triggered, this, [this, index] { DocumentListItemClick(index); });
  }
}

void TMainForm::ShowDocumentListMenu() {
  if (GetPageCount() == 0) return;
  FillDocumentListMenu(*PopTabList);
  // Below the list button, its right edge on the control's; to the right when there is no room.
  auto* control = qobject_cast<TPageControl*>(PageControl1);
  const QWidget* button = control != nullptr ? static_cast<QWidget*>(control->ListButton()) : PageControl1;
  const QPoint anchor = button->mapToGlobal(QPoint(button->width(), button->height()));
  const int width = PopTabList->sizeHint().width();
  const QScreen* screen = QGuiApplication::screenAt(anchor);
  const int left = screen != nullptr ? screen->virtualGeometry().left() : 0;
  // Right-aligned when the menu fits: with the left edge at 0 and a width of 200, an anchor at x
  // 300 opens it at 100, while one at 150 would give -50 and so opens it at 150. The edge is that
  // of the whole virtual desktop, so the menu may reach onto a neighbouring screen.
  const QPoint at(anchor.x() - width >= left ? anchor.x() - width : anchor.x(), anchor.y() - 1);
  // Opened below the button with the active document's item selected (not placed under the
  // pointer, which an action given to popup() would do).
  QAction* active = PopTabList->activeAction();
  PopTabList->popup(at);
  if (active != nullptr) PopTabList->setActiveAction(active);
}

void TMainForm::DocumentListItemClick(int tabIndex) {
  // The index dates from when the menu was filled, so it is checked against the tabs there are
  // now.
  if (tabIndex < 0 || tabIndex >= GetPageCount() || FIsCreatingNewDocument || Loading()) return;
  PageControl1->setCurrentIndex(tabIndex);
}

// ---- Tab commands --------------------------------------------------------------------------------

void TMainForm::tabCloneDocumentClick() {
  TQXMemo* source = GetMemoControl(-1);
  if (source == nullptr || FIsCreatingNewDocument || Loading()) return;
  const QString path = QString::fromStdString(source->FilePath());
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  // The folder keeps its slash and the extension its dot. "/docs/notes.txt" splits into "/docs/",
  // "notes" and ".txt", and with FCloneNr at 1 the clone is named "/docs/notes (1).txt". A name
  // without a dot has an empty extension.
  const QString folder = slash >= 0 ? path.left(slash + 1) : QString();
  const QString fileName = path.mid(slash + 1);
  const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  const QString base = dot >= 0 ? fileName.left(dot) : fileName;
  const QString extension = dot >= 0 ? fileName.mid(dot) : QString();
  // The name is shown only (the clone is a new document, saved through Save As); a number whose
  // name a file already has is passed over, so that the name never stands for another file.
  QString name;
  // FCloneNr is a member that also advances past taken names, so the next clone goes on from
  // there. The limit keeps the loop finite; if it is reached, the last name tried is used.
  for (int tries = 0; tries < 10000; ++tries) {
    name = folder + base + QStringLiteral(" (") + QString::number(FCloneNr++) + QLatin1Char(')') + extension;
    if (!QFileInfo::exists(name)) break;
  }
  // Read before the new tab is made, so that they hold the source's position as it was when the
  // command was given. The clone then opens at the same place.
  const int topLine = source->TopLine();
  const int curX = source->CurX();
  const int curY = source->CurY();
  TQXMemo* clone = CreateDocumentTab(name, platform::kCodePageAutoDetect, false, false, false, true, source, -1, false);
  if (clone == nullptr) return;
  clone->SetTopLine(topLine);
  clone->SetCursor(curX, curY, true);
}

void TMainForm::tabClearUndoClick() {
  if (TQXMemo* memo = GetMemoControl(-1)) memo->ClearUndoRedoAndLineHistory();
}

void TMainForm::tabCopyFilepathClick() {
  if (const TQXMemo* memo = GetMemoControl(-1)) {
    QGuiApplication::clipboard()->setText(QString::fromStdString(memo->FilePath()));
  }
}

void TMainForm::tbcSortTabsClick() {
  if (FIsCreatingNewDocument || Loading()) return;
  // Remembered as a page and not as an index, because sorting changes the indexes.
  QWidget* active = PageControl1->currentWidget();
  SortTabsByCaption(PageControl1);
  if (active != nullptr) PageControl1->setCurrentWidget(active);
}

void TMainForm::tabOpenInWindowClick() {
  const int index = PageControl1->currentIndex();
  if (index < 0) return;
  // The new window is placed 40 pixels right of and below this one, so that it does not cover it
  // exactly.
  MoveTabToNewWindow(index, pos() + QPoint(40, 40));
}

// ---- Dragging ------------------------------------------------------------------------------------

void TMainForm::StartTabDrag() {
  TDocumentTabBar* bar = documentTabBar(*this);
  QWidget* page = PageControl1->currentWidget();
  if (bar == nullptr || page == nullptr || Loading() || FIsCreatingNewDocument) return;
  if (FMacroRecording && !FStopMacroRecording) return;  // a recording stays on its tab
  // Shared by the source window, the window dropped on and the drag watch. It is replaced whole,
  // so nothing left from an earlier drag can affect this one.
  CurrentTabDrag() = TTabDrag{this, page, false};
  FMemo = GetMemoControl(-1);
  if (FMemo != nullptr) FMemo->SetMemoActive(false);
  QPoint end;
  // When set, the handler takes the place of the system drag and returns the point where the tab
  // was let go.
  if (TabDragHandler) {
    end = TabDragHandler(*this);
  } else {
    // Neither object is deleted here: Qt disposes of the drag once it is over, and the drag owns
    // its mime data.
    auto* drag = new QDrag(bar);
    auto* mime = new QMimeData;
    // No text: a desktop or a terminal must not take a tab for something to paste.
    mime->setData(QLatin1String(kTabDragMimeType), QByteArray::number(QCoreApplication::applicationPid()));
    drag->setMimeData(mime);
    drag->setPixmap(bar->grab(bar->tabRect(bar->currentIndex())));
    TTabDragWindowWatch watch;
    // exec blocks until the drag ends, so the watch on the stack stays alive as long as it is
    // needed. It must be removed before it goes out of scope.
    qApp->installEventFilter(&watch);
    drag->exec(Qt::MoveAction);
    qApp->removeEventFilter(&watch);
    end = QCursor::pos();
  }
  // Must come before the record is cleared, as it reads from it whether the tab was dropped and
  // which page was dragged.
  PageControl1EndDrag(end);
  CurrentTabDrag() = TTabDrag{};
}

void TMainForm::PageControl1DragDrop(TMainForm* source, QWidget* page, int index) {
  // Set before the checks, so that a drop which changes nothing still counts as received and
  // PageControl1EndDrag does not open a new window for it.
  CurrentTabDrag().Dropped = true;
  if (source == nullptr || page == nullptr) return;
  const int from = source->PageControl1->indexOf(page);
  if (from < 0) return;
  if (source == this) {
    // An index outside the row, or the tab's own place, leaves the order as it was.
    if (index >= 0 && index < GetPageCount() && index != from) {
      PageControl1->tabBar()->moveTab(from, index);
      PageControl1->setCurrentIndex(index);
    }
    FMemo = GetMemoControl(-1);
    // StartTabDrag switched the editor to inactive; this undoes it when the tab stays in its
    // window.
    if (FMemo != nullptr) FMemo->SetMemoActive(true);
    return;
  }
  if (!source->MoveTabTo(from, *this, index)) return;
  activateWindow();
  // A window whose last tab left closes (the first window then takes over the last further one).
  if (source->GetPageCount() == 0) {
    // The page this pointer led to has moved to another window. The close is queued because the
    // source may still be inside its own StartTabDrag, which has to return before the window goes
    // away.
    source->FMemo = nullptr;
    QMetaObject::invokeMethod(source, [source] { source->close(); }, Qt::QueuedConnection);
  }
}

// Settles a drag that no window took: the tab either gets a window of its own or stays, with its
// editor made active again.
void TMainForm::PageControl1EndDrag(QPoint globalPos) {
  const TTabDrag drag = CurrentTabDrag();
  if (drag.Dropped || drag.Page == nullptr) return;
  const int index = PageControl1->indexOf(drag.Page);
  if (index < 0) return;
  // Let go over none of our windows (the desktop, another program's window, also one in front
  // of ours): a window of its own.
  const bool outside = drag.OverOwnWindow ? !*drag.OverOwnWindow : QApplication::widgetAt(globalPos) == nullptr;
  if (outside) {
    MoveTabToNewWindow(index, globalPos);
    return;
  }
  FMemo = GetMemoControl(-1);
  if (FMemo != nullptr) FMemo->SetMemoActive(true);
}

}  // namespace wexo::app
