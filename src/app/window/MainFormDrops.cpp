/** @file MainFormDrops.cpp
 *  Files dropped on an editor or on the tab bar open as documents, in the order of the drop;
 *  folders are skipped; the last one opened is active. Dropped on an editor with Alt held, they
 *  go in as links at its selection instead, and nothing opens. */
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QTabBar>
#include <QTabWidget>

#include <vector>

#include "app/window/MainForm.h"
#include "memo/control/QXMemo.h"

namespace wexo::app {

namespace {

/** Takes the tab bar's file drops for the window. */
class TTabDropFilter : public QObject {
public:
  TTabDropFilter(QObject* parent, std::function<void(const std::vector<std::u16string>&)> open)
      : QObject(parent), FOpen(std::move(open)) {}

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (!localFiles(drag->mimeData()).empty()) {
          drag->acceptProposedAction();
          return true;
        }
        return false;
      }
      case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const std::vector<std::u16string> files = localFiles(drop->mimeData());
        if (files.empty()) return false;
        drop->acceptProposedAction();
        FOpen(files);
        return true;
      }
      default: return QObject::eventFilter(watched, event);
    }
  }

private:
  static std::vector<std::u16string> localFiles(const QMimeData* mime) {
    std::vector<std::u16string> files;
    if (mime == nullptr || !mime->hasUrls()) return files;
    for (const QUrl& url : mime->urls())
      if (url.isLocalFile()) files.push_back(url.toLocalFile().toStdU16String());
    return files;
  }
  std::function<void(const std::vector<std::u16string>&)> FOpen;
};

}  // namespace

void TMainForm::HookDropEvents(TQXMemo* memo) {
  if (memo != nullptr) {
    memo->setAcceptDrops(true);
    memo->OnDropFiles = [this](TQXCustomMemo* sender, const std::vector<std::u16string>& files, TShiftState shift) {
      auto* target = dynamic_cast<TQXMemo*>(sender);
      if (target != nullptr && (shift & Qt::AltModifier)) {
        target->InsertFilesAsHtmlLink(files);
        return;
      }
      OpenDroppedFiles(files);
    };
  }
  if (PageControl1 != nullptr && PageControl1->property("wexoDropFilter").isNull()) {
    PageControl1->setProperty("wexoDropFilter", true);
    auto* filter = new TTabDropFilter(PageControl1, [this](const std::vector<std::u16string>& files) { OpenDroppedFiles(files); });
    PageControl1->setAcceptDrops(true);
    PageControl1->installEventFilter(filter);
    PageControl1->tabBar()->setAcceptDrops(true);
    PageControl1->tabBar()->installEventFilter(filter);
  }
}

void TMainForm::OpenDroppedFiles(const std::vector<std::u16string>& files) {
  // Opened after the drop has ended: the drag source must not wait for the files to load.
  QMetaObject::invokeMethod(this, [this, files] {
    PageControl1->setUpdatesEnabled(false);
    try {
      for (const std::u16string& file : files) {
        const QString path = QString::fromStdU16String(file);
        if (QFileInfo(path).isDir()) continue;
        static_cast<void>(OpenFileWithErrorPrompt(path, 50001, false, false, false, false, false));
      }
    } catch (...) {
    }
    PageControl1->setUpdatesEnabled(true);
    PageControl1Change();
  }, Qt::QueuedConnection);
}

}  // namespace wexo::app
