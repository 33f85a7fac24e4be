/** @file QXHexClipboard.cpp
 *  Copy, cut and paste in the hex view, and the copy-as texts on the clipboard. The exact units
 *  travel under a format of their own beside the plain text, so every byte value comes back. */
#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QLocale>
#include <QMimeData>
#include <QThread>

#include <cstring>
#include <memory>

#include "memo/control/QXCustomMemo.h"
#include "memo/hexview/QXHexView.h"
#include "platform/Codec.h"
#include "platform/qt/Colors.h"

namespace wexo {

namespace {

// Moves the hex selection to and from the system clipboard and hands the copy-as texts over to it.
// Copying writes two forms of the same units, the exact 16-bit values and a readable text; pasting
// prefers the exact form and falls back to the text. A handler in FMemo.OnClipboard can take over
// either direction before the system clipboard is opened. Pasted units are first fitted to the
// document's mode, then replace the selection through the memo, and the caret is set from the
// growth in units. The copy-as methods gather their input in CopySource and end in putText.
QClipboard* openHexClipboard() {
  constexpr int kWaitsMs[] = {100, 200, 300};
  for (int attempt = 0; attempt < 4; ++attempt) {
    if (QGuiApplication::instance() != nullptr) {
      if (QClipboard* clipboard = QGuiApplication::clipboard()) return clipboard;
    }
    // Sleeps 100, 200 and 300 ms between the four tries, so a failing call blocks its thread for
    // about 600 ms. The test keeps the index inside the three waits, as none follows the last try.
    if (attempt < 3) QThread::msleep(static_cast<unsigned long>(kWaitsMs[attempt]));
  }
  return nullptr;
}

// Units travel in the machine's own byte order, two bytes each; QByteArray makes a deep copy, so
// the view need not outlive the call.
QByteArray unitBytes(std::u16string_view units) {
  return QByteArray(reinterpret_cast<const char*>(units.data()), static_cast<qsizetype>(units.size() * sizeof(char16_t)));
}

// Repacks the colour as 0xRRGGBB, the order in which the HTML writer prints it after the hash
// sign.
std::uint32_t rgbOf(TColor c) {
  const QColor q = platform::qt::toQColor(platform::qt::colorToRGB(c));
  return (static_cast<std::uint32_t>(q.red()) << 16) | (static_cast<std::uint32_t>(q.green()) << 8) | static_cast<std::uint32_t>(q.blue());
}

/** Bytes as the system ANSI code page reads them, for programs that take plain text. */
std::u16string bytesAsAnsiText(std::u16string_view units) {
  std::string bytes;
  bytes.reserve(units.size());
  for (const char16_t u : units) bytes += static_cast<char>(u & 0xFF);
  std::u16string out;
  try {
    platform::Codec codec(platform::ansiCodePage());
    codec.decode(bytes, out, true);
  } catch (...) {
    // Replaces whatever a failed decode left in out with the units themselves, one character each.
    out.assign(units.begin(), units.end());
  }
  return out;
}

}  // namespace

// Returns the selected units whether or not the clipboard could be opened.
std::u16string TQXHexView::CopyToClipboard() {
  const std::u16string units = GetSelText(false);
  if (FMemo.OnClipboard) {
    // The handler gets a copy, so its edits to the text do not change the returned units.
    std::u16string text = units;
    bool bUserClipboard = false;
    FMemo.OnClipboard(nullptr, text, bUserClipboard);
    if (bUserClipboard) return units;
  }
  QClipboard* clipboard = openHexClipboard();
  if (clipboard == nullptr) {
    FMemo.ShowErrorMessage("Cannot access the clipboard!");
    return units;
  }
  auto data = std::make_unique<QMimeData>();
  data->setData(QString::fromLatin1(kHexUnitsMimeType), unitBytes(units));
  data->setText(QString::fromStdU16String(FMemo.BinaryMode() ? bytesAsAnsiText(units) : units));
  // The clipboard takes ownership of the mime data, hence the release.
  clipboard->setMimeData(data.release(), QClipboard::Clipboard);
  return units;
}

std::u16string TQXHexView::CutToClipboard() {
  // The copy comes first because it reads the selection that the next step deletes.
  std::u16string text = CopyToClipboard();
  if (!SelectionEmpty()) DeleteSelection(true);
  return text;
}

void TQXHexView::PasteFromClipboard() {
  if (FMemo.ReadOnly() || !FMemo.CanModify()) return;
  std::u16string units;
  bool bUserClipboard = false;
  if (FMemo.OnClipboard) FMemo.OnClipboard(nullptr, units, bUserClipboard);
  if (!bUserClipboard) {
    QClipboard* clipboard = openHexClipboard();
    const QMimeData* data = clipboard != nullptr ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
    if (data == nullptr) {
      FMemo.ShowErrorMessage("Cannot access the clipboard!");
      // Leaves before the document is touched, so the selection survives a failed paste.
      return;
    }
    const QString exact = QString::fromLatin1(kHexUnitsMimeType);
    if (data->hasFormat(exact)) {
      const QByteArray bytes = data->data(exact);
      // The division drops an odd trailing byte: 5 bytes give 2 units. It also keeps the copy
      // below within both buffers.
      units.resize(static_cast<std::size_t>(bytes.size()) / sizeof(char16_t));
      std::memcpy(units.data(), bytes.constData(), units.size() * sizeof(char16_t));
    } else if (data->hasText()) {
      units = data->text().toStdU16String();
      if (FMemo.BinaryMode()) {
        // Another program's text becomes bytes in the system ANSI code page.
        std::string bytes;
        try {
          platform::Codec codec(platform::ansiCodePage());
          codec.encode(units, bytes, true);
        } catch (...) {
          // Encoding may have stopped halfway, so its partial output is dropped before each unit
          // is cut to its low byte.
          bytes.clear();
          for (const char16_t u : units) bytes += static_cast<char>(u & 0xFF);
        }
        units.assign(bytes.begin(), bytes.end());
        // Where char is signed, byte 0xE9 widens to 0xFFE9; the mask brings it back to 0x00E9.
        for (char16_t& u : units) u = static_cast<char16_t>(u & 0xFF);
      }
    }
  }
  if (FMemo.BinaryMode()) {
    // Covers units from the handler or the exact format too, which can be wider than a byte.
    for (char16_t& u : units) u = static_cast<char16_t>(u & 0xFF);
  } else {
    // A lone surrogate never enters the document; a break unit goes in as the document's break.
    std::u16string clean;
    for (std::size_t i = 0; i < units.size(); ++i) {
      const char16_t u = units[i];
      const bool high = u >= 0xD800 && u <= 0xDBFF, low = u >= 0xDC00 && u <= 0xDFFF;
      // A valid pair is taken whole and the index skips its second half. For D83D DE00 D83D the
      // first two units are kept and the last is dropped.
      if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
        clean += u;
        clean += units[++i];
      } else if (!high && !low) {
        clean += u == 12 ? std::u16string(u"\r\n") : std::u16string(1, u);
      }
    }
    units = std::move(clean);
  }
  // Read before the deletion, which changes the selection; the smaller offset is the start
  // whichever way it was made.
  const std::int64_t start = std::min(SelStartOffset(), SelEndOffset());
  if (!SelectionEmpty()) DeleteSelection(false);
  PlaceCaret(start, false);
  int x = 0, y = 0;
  TextPosOfOffset(start, x, y);
  FMemo.SetTextCursor(x, y, true);
  // Counted after the deletion, so the difference measures the insertion alone. With start 10 and
  // counts of 100 and 104 the caret lands at 14, even if the memo stored another number of units
  // than it was given.
  const std::int64_t before = UnitCount();
  if (!units.empty()) FMemo.SetSelectionText(units);
  const std::int64_t after = UnitCount();
  FMemo.Lines().SetTotalHexCount(after);
  PlaceCaret(start + std::max<std::int64_t>(0, after - before), false);
  Changed(true);
}

hexview::THexCopySource TQXHexView::CopySource() const {
  hexview::THexCopySource s;
  s.Layout = Layout();
  s.Units = GetSelText(!FMemo.BinaryMode());
  // The row address and the leading blanks of the HTML and RTF dumps are worked out from this
  // offset.
  s.FirstOffset = std::min(SelStartOffset(), SelEndOffset());
  s.TextAsAscii = FTextAsAscii;
  s.Ruler = FRulerString;
  s.Path = QString::fromStdString(FMemo.FilePath()).toStdU16String();
  s.Now = QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat).toStdU16String();
  s.FontName = FMemo.HexFontName().empty() ? FMemo.Font().family().toStdU16String() : FMemo.HexFontName();
  s.Background = rgbOf(FMemo.BkColor());
  s.Address = rgbOf(FMemo.HexGutterTextColor());
  s.Hex = rgbOf(FMemo.HexTextColor());
  s.Ansi = rgbOf(FMemo.HexAnsiColor());
  return s;
}

namespace {

// The text is set in both cases; rtf may be null and is read only during the call.
void putText(TQXCustomMemo& memo, const std::u16string& text, const std::string* rtf) {
  QClipboard* clipboard = openHexClipboard();
  if (clipboard == nullptr) {
    memo.ShowErrorMessage("Cannot access the clipboard!");
    return;
  }
  auto data = std::make_unique<QMimeData>();
  data->setText(QString::fromStdU16String(text));
  if (rtf != nullptr) data->setData(QStringLiteral("text/rtf"), QByteArray::fromStdString(*rtf));
  clipboard->setMimeData(data.release(), QClipboard::Clipboard);
}

}  // namespace

void TQXHexView::CopyAsAnsiToClipboard() {
  const hexview::THexCopySource s = CopySource();
  // Rows are counted from the first selected unit, not from the view's row starts, so a selection
  // beginning mid-row is not indented.
  putText(FMemo, hexview::GlyphText(s.Units, s.Layout, FTextAsAscii, u"", true), nullptr);
}

void TQXHexView::CopyAsArrayToClipboard(hexview::THexArrayFormat format) {
  // An array of no items is no declaration some compilers take: nothing is copied.
  if (SelectionEmpty()) return;
  // Only the path and the time are used from here; the items come from a separate GetSelText call.
  const hexview::THexCopySource s = CopySource();
  putText(FMemo, hexview::ArrayText(format, GetSelText(false), FMemo.BinaryMode(), s.Path, s.Now), nullptr);
}

void TQXHexView::CopyAsHtmlToClipboard() { putText(FMemo, hexview::HtmlText(CopySource()), nullptr); }

void TQXHexView::CopyAsRTFToClipboard() {
  const hexview::TRtfCopy copy = hexview::RtfText(CopySource());
  putText(FMemo, copy.Plain, &copy.Rtf);
}

}  // namespace wexo
