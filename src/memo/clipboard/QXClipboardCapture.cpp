#include "memo/clipboard/QXClipboardCapture.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include "memo/control/QXMemo.h"

namespace wexo {

TQXClipboardCapture::~TQXClipboardCapture() { Stop(); }

void TQXClipboardCapture::Start() {
  if (Active() || QGuiApplication::instance() == nullptr) return;
  // The editor is the receiver: the connection ends with it, whatever the order of destruction.
  FConnection = QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, &M, [this] { ClipboardChanged(); });
}

void TQXClipboardCapture::Stop() {
  if (FConnection) QObject::disconnect(FConnection);
  FConnection = {};
}

bool TQXClipboardCapture::IsSecret(const QMimeData& data) {
  static const QString kHint = QStringLiteral("x-kde-passwordManagerHint");
  return data.hasFormat(kHint) && data.data(kHint).trimmed() == "secret";
}

void TQXClipboardCapture::ClipboardChanged() noexcept {
  try {
    if (!Active() || M.Closing()) return;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (data == nullptr || IsSecret(*data)) return;
    TQXCustomMemo* partner = M.SplitMemo();
    // The editor's own copies (and its partner's, of the same document) are already in it.
    const TQXCustomMemo* source = TQXCustomMemo::ClipboardCopySource();
    if (source != nullptr && (source == &M || source == partner)) return;
    if (data->hasText() || data->hasFormat(QString::fromLatin1(TQXCustomMemo::kUtf16MimeType))) {
      TQXCustomMemo* target = &M;
      if (partner != nullptr && partner->ActiveSplitView() && M.window()->focusWidget() != &M) target = partner;
      // A read-only editor refuses the paste; the beep still tells that a copy was seen.
      target->PasteFromClipboard(true);
    }
    QApplication::beep();
  } catch (...) {
    // A failed paste must not leave through the clipboard's signal.
  }
}

}  // namespace wexo
