// Copy, cut and paste over the system clipboard. A copy writes text/plain with LF breaks for
// every program, the exact UTF-16 text under a private type for editors of this program, and for
// a copied whole line a private marker that names that exact text; a paste takes the exact text
// when it is there, converts every line break to the document's kind and is one undo step.
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QStringList>
#include <QVariant>
#include <QThread>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "memo/control/QXCustomMemo.h"
#include "memo/hexview/QXHexView.h"
#include "memo/editing/ClipboardText.h"

namespace wexo {

namespace {

constexpr int kClipboardWaitsMs[] = {100, 200, 300};
// Rows and columns are ints: a text beyond this is cut, with a message.
constexpr std::size_t kMaxClipboardChars = static_cast<std::size_t>(INT_MAX) - 1;

/** The clipboard, or nullptr after the attempts and their waits (the caller reports it). */
QClipboard* OpenClipboard() {
  for (int attempt = 0; attempt < TQXCustomMemo::kClipboardAttempts; ++attempt) {
    if (QGuiApplication::instance() != nullptr) {
      if (QClipboard* clipboard = QGuiApplication::clipboard()) return clipboard;
    }
    if (attempt < 3) QThread::msleep(static_cast<unsigned long>(kClipboardWaitsMs[attempt]));
  }
  return nullptr;
}

QByteArray Utf16Bytes(std::u16string_view text) {
  return QByteArray(reinterpret_cast<const char*>(text.data()), static_cast<qsizetype>(text.size() * sizeof(char16_t)));
}

TClipboardText FromUtf16Bytes(const QByteArray& bytes) {
  return TClipboardText::Written(static_cast<std::size_t>(bytes.size()) / sizeof(char16_t), [&bytes](char16_t* out) {
    std::memcpy(out, bytes.constData(), static_cast<std::size_t>(bytes.size()) / sizeof(char16_t) * sizeof(char16_t));
  });
}

/** The text other programs get: every CR LF and lone CR an LF, as Linux programs expect. */
QString PlainText(std::u16string_view text) {
  QString plain(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
  char16_t* out = reinterpret_cast<char16_t*>(plain.data());
  const char16_t* const begin = out;
  const std::size_t size = text.size();
  for (std::size_t i = 0; i < size; ++i) {
    const char16_t c = text[i];
    if (c != u'\r') {
      *out++ = c;
    } else {
      *out++ = u'\n';
      if (i + 1 < size && text[i + 1] == u'\n') ++i;
    }
  }
  plain.truncate(static_cast<qsizetype>(out - begin));
  return plain;
}

/** The whole-line marker: the exact text's length and a fingerprint of it, so that the marker
 *  counts only beside the very text it was written with. */
QByteArray LineMarker(std::u16string_view text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char16_t c : text) {
    hash = (hash ^ static_cast<std::uint64_t>(c & 0xFF)) * 1099511628211ull;
    hash = (hash ^ static_cast<std::uint64_t>(c >> 8)) * 1099511628211ull;
  }
  return QByteArray::number(static_cast<qulonglong>(text.size())) + ':' + QByteArray::number(static_cast<qulonglong>(hash), 16);
}

/** What a copy puts on the clipboard: the exact text, once. The other types are made from it
 *  only when a program asks for them, so that copying a large document costs one copy of it. */
class TCopiedText : public QMimeData {
public:
  TCopiedText(TClipboardText text, bool wholeLine, const TQXCustomMemo* source)
      : FText(std::move(text)), FWholeLine(wholeLine), FSource(source) {}

  [[nodiscard]] const TClipboardText& Text() const noexcept { return FText; }
  [[nodiscard]] const TQXCustomMemo* Source() const noexcept { return FSource; }

  [[nodiscard]] QStringList formats() const override {
    QStringList types{QStringLiteral("text/plain"), QString::fromLatin1(TQXCustomMemo::kUtf16MimeType)};
    if (FWholeLine) types.append(QString::fromLatin1(TQXCustomMemo::kLineCopyMimeType));
    return types;
  }
  [[nodiscard]] bool hasFormat(const QString& type) const override { return formats().contains(type); }

protected:
  QVariant retrieveData(const QString& type, QMetaType /*preferred*/) const override {
    if (type == QLatin1String("text/plain")) return PlainText(FText.View());
    if (type == QLatin1String(TQXCustomMemo::kUtf16MimeType)) return Utf16Bytes(FText.View());
    if (FWholeLine && type == QLatin1String(TQXCustomMemo::kLineCopyMimeType)) return LineMarker(FText.View());
    return {};
  }

private:
  const TClipboardText FText;
  const bool FWholeLine;
  const TQXCustomMemo* const FSource;
};

/** Whether a line of the text starts with blanks that hold a tab (which smart paste turns into
 *  spaces). */
bool LeadingTabs(std::u16string_view text) {
  bool atStart = true;
  for (const char16_t c : text) {
    if (c == u'\r' || c == u'\n') {
      atStart = true;
    } else if (atStart) {
      if (c == u'\t') return true;
      if (c != u' ') atStart = false;
    }
  }
  return false;
}

bool MarkerMatches(const QByteArray& marker, std::u16string_view text) {
  const qsizetype colon = marker.indexOf(':');
  if (colon <= 0 || marker.left(colon) != QByteArray::number(static_cast<qulonglong>(text.size()))) return false;
  return marker == LineMarker(text);
}

}  // namespace

bool TQXCustomMemo::CanPaste() const { return !Closing() && CanModify() && !FReadOnly; }

TClipboardText TQXCustomMemo::StreamSelectionText() const {
  if (!CanCopy() || FColumnMode) return TClipboardText(GetSelectionText());
  int sx = 0, sy = 0, ex = 0, ey = 0;
  OrderedSelection(sx, sy, ex, ey);
  const TQXMemoStrings& store = Lines();
  if (sy >= store.Count()) return {};
  ey = std::min(ey, store.Count() - 1);
  // Measured first, then written once, straight from the rows into the clipboard's buffer.
  const std::size_t length = store.StreamTextLength(sx, sy, ex, ey);
  return TClipboardText::Written(length, [&](char16_t* out) { store.WriteStreamText(sx, sy, ex, ey, out); });
}

TClipboardText TQXCustomMemo::CopyToClipboard() {
  if (FHexView && FHexViewer) return TClipboardText(FHexViewer->CopyToClipboard());
  RecordMacroStep(TMacroCmd::cmdCopyToClipboard);
  TClipboardText text;
  if (HasMultiCarets() && MultiCaretsSelect()) text = TClipboardText(GetMultiSelectionText());
  else if (FColumnMode && CanCopy()) text = TClipboardText(GetColumnSelText());
  else text = StreamSelectionText();
  if (text.empty() && !FCopyLineToClipboard) text = TClipboardText(TokenAtCursor());
  if (OnClipboard) {
    // The handler may change the text: it gets a string of its own.
    std::u16string handed = text.ToString();
    bool bUserClipboard = false;
    OnClipboard(this, handed, bUserClipboard);
    if (handed != text.View()) text = TClipboardText(std::move(handed));
    if (bUserClipboard) return text;
  }
  bool bWholeLine = false;
  if (FCopyLineToClipboard && text.empty() && Lines().Count() > 0) {
    int rows = 0;
    std::u16string line = Lines().GetUnwrappedLine(GetWrapStartLine(FCurY), rows);
    line += u"\r\n";
    text = TClipboardText(std::move(line));
    bWholeLine = true;
  }
  if (text.empty()) return text;
  if (!WriteClipboardText(text, bWholeLine)) return {};
  return text;
}

bool TQXCustomMemo::WriteClipboardText(TClipboardText text, bool bWholeLine) {
  QClipboard* clipboard = OpenClipboard();
  if (clipboard == nullptr) {
    ShowErrorMessage("Cannot access the clipboard!");
    return false;
  }
  // The clipboard shares the text with the caller: no copy of it is made.
  auto data = std::make_unique<TCopiedText>(std::move(text), bWholeLine && !FBinaryMode, this);
  clipboard->setMimeData(data.release(), QClipboard::Clipboard);
  return true;
}

const TQXCustomMemo* TQXCustomMemo::ClipboardCopySource() {
  if (QGuiApplication::instance() == nullptr) return nullptr;
  const auto* own = dynamic_cast<const TCopiedText*>(QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard));
  return own != nullptr ? own->Source() : nullptr;
}

TClipboardText TQXCustomMemo::CutToClipboard() {
  if (FReadOnly || !CanModify()) return {};
  if (FHexView && FHexViewer) return TClipboardText(FHexViewer->CutToClipboard());
  const bool hadSelection = CanCopy();
  const bool caretsSelect = HasMultiCarets() && MultiCaretsSelect();
  // A cut is one step of its own: played back, a copy alone would leave the text.
  TClipboardText text;
  {
    const MacroRecordPause pause(*this);
    text = CopyToClipboard();
  }
  RecordMacroStep(TMacroCmd::cmdCutToClipboard);
  DeleteCutText(hadSelection, caretsSelect, !text.empty());
  return text;
}

void TQXCustomMemo::DeleteCutText(bool bHadSelection, bool bCaretsSelect, bool bLineCopied) {
  if (bCaretsSelect) {
    MultiEditDelete();
  } else if (FSyncEdit) {
    SyncDeleteSelection();
  } else if (FColumnMode) {
    DeleteColSelection(true, true, false, false);
  } else if (!bHadSelection) {
    if (!FCopyLineToClipboard || !bLineCopied || Lines().Count() == 0) return;
    // The whole logical line goes, with its line break.
    TQXMemoStrings& store = Lines();
    const int head = GetWrapStartLine(FCurY);
    int last = head;
    while (last + 1 < store.Count() && GetWrapped(last + 1)) ++last;
    if (last + 1 < store.Count()) SetSelection(0, head, 0, last + 1);
    else if (head > 0) SetSelection(store.GetLineLength(head - 1), head - 1, store.GetLineLength(last), last);
    else SetSelection(0, head, store.GetLineLength(last), last);
    DeleteSelection(true, true, false, false);
  } else {
    DeleteSelection(true, true, false, false);
  }
}

TClipboardText TQXCustomMemo::SharedClipboardText(bool& bWholeLine) {
  bWholeLine = false;
  QClipboard* clipboard = OpenClipboard();
  const QMimeData* data = clipboard != nullptr ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
  if (data == nullptr) {
    ShowErrorMessage("Cannot access the clipboard!");
    return {};
  }
  const QString utf16Type = QString::fromLatin1(kUtf16MimeType);
  const bool exact = data->hasFormat(utf16Type);
  TClipboardText text;
  if (const auto* own = dynamic_cast<const TCopiedText*>(data)) text = own->Text();  // this process's copy, shared
  else if (exact) text = FromUtf16Bytes(data->data(utf16Type));
  else if (data->hasText()) text = TClipboardText(data->text().toStdU16String());
  if (text.size() > kMaxClipboardChars) {
    text = TClipboardText(std::u16string(text.View().substr(0, kMaxClipboardChars)));
    ShowErrorMessage("Clipboard content is too big!!!" + std::to_string(kMaxClipboardChars * sizeof(char16_t)) +
                     " bytes have been retrieved. The rest was discarded.");
  }
  // The marker counts only beside the exact text it was written with: a copied line, or lines
  // with more text appended to them.
  if (!FBinaryMode && exact && !text.empty() &&
      MarkerMatches(data->data(QString::fromLatin1(kLineCopyMimeType)), text.View())) {
    bWholeLine = true;
  }
  return text;
}

void TQXCustomMemo::GetTextFromClipboard(std::u16string& Text, bool& bWholeLine) {
  Text = SharedClipboardText(bWholeLine).ToString();
}

void TQXCustomMemo::PasteFromClipboard(bool bAddLineFeed) {
  if (FReadOnly || !CanModify() || Closing()) return;
  if (FHexView && FHexViewer) {
    FHexViewer->PasteFromClipboard();
    return;
  }
  RecordMacroStep(TMacroCmd::cmdPasteFromClipboard);
  TClipboardText shared;
  std::u16string own;  // the text when it is not the clipboard's as it stands
  bool bWholeLine = false;
  bool bUserClipboard = false;
  if (OnClipboard) OnClipboard(this, own, bUserClipboard);
  if (!bUserClipboard) shared = SharedClipboardText(bWholeLine);
  if (bAddLineFeed) {
    if (!bUserClipboard) own = shared.ToString();
    own += u"\r\n";
  }
  const std::u16string_view text = bUserClipboard || bAddLineFeed ? std::u16string_view(own) : shared.View();
  if (text.empty()) return;
  if (HasMultiCarets()) {
    if (FSmartPaste) MultiEditSmartPasteText(text, bWholeLine, false, -1, false);
    else MultiEditPaste(text);
    return;
  }
  const bool letRefresh = FLetRefresh;
  FLetRefresh = true;
  SmartPasteText(text, bWholeLine, false, -1, false);
  FLetRefresh = letRefresh;
}

void TQXCustomMemo::SmartPasteText(std::u16string_view str, bool bInsertAtBOL, bool bForce, int nCurPos,
                                   bool bReplaceSelVariable) {
  if (FReadOnly || !CanModify()) return;
  if (FSyncEdit) {
    SyncInsertString(str);
    return;
  }
  // A whole line goes in above the logical line, never into the middle of a wrapped one, and as
  // lines whatever the mode: nothing pads the row to where the caret stood.
  const bool wholeLines = bInsertAtBOL && !CanCopy() && Lines().Count() > 0;
  if (wholeLines) SetTextCursor(0, GetWrapStartLine(FCurY), true);
  if (FOverwrite && FOverwritePasteMode && !wholeLines) {
    OverwriteWithString(str);
    return;
  }
  if (FBinaryMode || !(bForce || FSmartPaste || FColumnMode) || (wholeLines && FColumnMode)) {
    InsertSelection(str, false, false, bInsertAtBOL, false, false, false);
    return;
  }
  if (FColumnMode) {
    if (str.find(u"\r\n") == std::u16string_view::npos) SetColSelText(str, FSmartPaste, true, false, true, false);
    else SetColSelText(str, false, true, false, false, false);
    return;
  }
  // Smart paste: the lines after the first are indented to the column of the reference point.
  int refX = FCurX, refY = FCurY;
  if (CanCopy()) {
    int ex = 0, ey = 0;
    OrderedSelection(refX, refY, ex, ey);
  }
  refX = std::max(refX, 0);
  const int tab = std::max(FTabSize, 1);
  if (refX == 0 && !bReplaceSelVariable && nCurPos < 0 && !LeadingTabs(str)) {
    // Nothing to indent and no tab to turn into spaces: the text goes in as it is, which spares
    // a whole copy of a large paste (its breaks become rows of the document's kind either way).
    const bool letRefresh = FLetRefresh;
    FLetRefresh = true;
    InsertSelection(str, false, false, bInsertAtBOL, false, false, false);
    FLetRefresh = letRefresh;
    return;
  }
  const std::u16string indent(static_cast<std::size_t>(refX), u' ');
  std::u16string text;
  text.reserve(str.size() + 16);
  std::size_t start = 0;
  int line = 0;
  auto appendLine = [&](std::u16string_view piece) {
    if (line++ > 0) text.append(u"\r\n").append(indent);
    // Tabs among the leading blanks become spaces, so that the indentation adds up.
    std::size_t lead = 0;
    int column = 0;
    for (; lead < piece.size() && (piece[lead] == u' ' || piece[lead] == u'\t'); ++lead) {
      const int next = piece[lead] == u'\t' ? (column / tab + 1) * tab : column + 1;
      text.append(static_cast<std::size_t>(next - column), u' ');
      column = next;
    }
    text.append(piece.substr(lead));
  };
  for (std::size_t i = 0; i < str.size(); ++i) {
    if (str[i] != u'\r' && str[i] != u'\n') continue;
    appendLine(str.substr(start, i - start));
    if (str[i] == u'\r' && i + 1 < str.size() && str[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  appendLine(str.substr(start));
  if (bReplaceSelVariable) {
    const std::u16string selected = GetSelectionText();
    const std::u16string_view variable = text.find(u"[[sel]]") != std::u16string::npos ? u"[[sel]]" : u"%sel%";
    for (std::size_t pos = text.find(variable); pos != std::u16string::npos; pos = text.find(variable, pos + selected.size())) {
      text.replace(pos, variable.size(), selected);
    }
  }
  const bool letRefresh = FLetRefresh;
  FLetRefresh = true;
  InsertSelection(text, false, false, bInsertAtBOL, false, false, false);
  FLetRefresh = letRefresh;
  if (nCurPos >= 0) {
    // nCurPos characters into the text: a break counts 2, later rows start behind the indent.
    int x = refX, y = refY;
    int rest = nCurPos;
    std::size_t i = 0;
    while (rest > 0 && i < text.size()) {
      if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
        if (rest < 2) break;
        rest -= 2;
        i += 2 + indent.size();
        ++y;
        x = refX;
        continue;
      }
      --rest, ++i, ++x;
    }
    SetTextCursor(x, y, true);
  }
}

void TQXCustomMemo::PasteFromClipboardHTML() {
  if (FReadOnly || !CanModify() || FTextDiffMode) return;
  QClipboard* clipboard = OpenClipboard();
  const QMimeData* data = clipboard != nullptr ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
  if (data == nullptr || !data->hasHtml()) return;
  std::u16string text = data->html().toStdU16String();
  // With the fragment markers only what lies between them, the markers themselves left out.
  static constexpr std::u16string_view kStart = u"<!--StartFragment-->";
  static constexpr std::u16string_view kEnd = u"<!--EndFragment-->";
  const std::size_t start = text.find(kStart);
  if (start != std::u16string::npos) {
    const std::size_t from = start + kStart.size();
    const std::size_t end = text.find(kEnd, from);
    text = text.substr(from, end == std::u16string::npos ? std::u16string::npos : end - from);
  }
  if (text.empty()) return;
  const bool letRefresh = FLetRefresh;
  FLetRefresh = true;
  SmartPasteText(text, false, false, -1, false);
  FLetRefresh = letRefresh;
}

void TQXCustomMemo::WMClear() { DeleteSelection(true, true, false, false); }

void TQXCustomMemo::WMCommand(int id) {
  switch (id) {
    case 177:
      SetSelection(0, 0, Lines().Count() > 0 ? Lines().GetLineLength(Lines().Count() - 1) : 0, std::max(0, Lines().Count() - 1));
      break;
    case 768: CutToClipboard(); break;
    case 769: CopyToClipboard(); break;
    case 770: PasteFromClipboard(false); break;
    case 771: WMClear(); break;
    case 772: Undo(); break;
    default: break;
  }
}

}  // namespace wexo
