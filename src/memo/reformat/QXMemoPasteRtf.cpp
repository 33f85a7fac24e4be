/** @file QXMemoPasteRtf.cpp
 *  Pasting the clipboard's rich text as an HTML fragment. */
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <string>

#include "memo/control/QXCustomMemo.h"
#include "platform/Codec.h"
#include "text/markup/RtfToHtml.h"

namespace wexo {

namespace {

/** Rich text above this size is not converted: the paste runs on the window's thread. */
constexpr qsizetype kPasteRtfMaxBytes = 64 * 1024 * 1024;

}  // namespace

void TQXCustomMemo::PasteFromClipboardRTF2HTML() {
  if (FReadOnly || !CanModify() || FTextDiffMode) return;
  QClipboard* clipboard = QGuiApplication::instance() != nullptr ? QGuiApplication::clipboard() : nullptr;
  const QMimeData* data = clipboard != nullptr ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
  QByteArray bytes;
  if (data != nullptr) {
    for (const QString& type : {QStringLiteral("text/rtf"), QStringLiteral("application/rtf"), QStringLiteral("text/richtext")}) {
      if (data->hasFormat(type)) {
        bytes = data->data(type);
        break;
      }
    }
  }
  if (bytes.size() > kPasteRtfMaxBytes) {
    ShowErrorMessage("The rich text on the clipboard is too large to paste as HTML.");
    return;
  }
  // The block as 8-bit text up to its first zero byte.
  const qsizetype zero = bytes.indexOf('\0');
  if (zero >= 0) bytes.truncate(zero);
  std::u16string rtf;
  try {
    platform::Codec(platform::ansiCodePage()).decode(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), rtf, true);
  } catch (const std::exception& e) {
    ShowErrorMessage(e.what());
    return;
  }
  const markup::TRtfResult html = markup::RTFToHTML(rtf, true);
  if (html.Error != markup::TRtfError::None) {
    ShowErrorMessage(QString::fromStdU16String(html.Message).toStdString());
    return;
  }
  if (html.Html.empty()) return;
  const bool letRefresh = FLetRefresh;
  FLetRefresh = true;
  SmartPasteText(html.Html, false, false, -1, false);
  FLetRefresh = letRefresh;
}

}  // namespace wexo
