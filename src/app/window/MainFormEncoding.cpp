/** @file MainFormEncoding.cpp
 *  Format > Encoding and Newline format on the active document, the list of every code page of
 *  the converter table, reopening a document's own bytes under another code page or as binary
 *  data, and the status bar's encoding and line-break panels, which open the same menus. */
#include <QAction>
#include <QActionGroup>
#include <QCursor>
#include <QFileInfo>
#include <QEventLoop>
#include <QMenu>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "app/commands/MainMenus.h"
#include "app/program/Main.h"
#include "app/settings/LanguageFiles.h"
#include "app/window/MainForm.h"
#include "app/window/StatusBar.h"
#include "memo/bookmarks/QXMemoBookmarks.h"
#include "memo/control/QXMemo.h"
#include "memo/encoding/QXMemoEncoding.h"
#include "memo/hexview/QXHexReopenLoad.h"
#include "memo/hexview/QXHexTextOffsets.h"
#include "platform/Codec.h"
#include "platform/CodePageList.h"
#include "text/strings/Streams.h"

namespace wexo::app {

namespace {

constexpr const char* kCodePagesMenu = "emfCodePages";
constexpr const char* kCodePageProperty = "wexoCodePage";

/** The line-break type an EditorConfig end_of_line names ("crlf", "lf", "cr" in any case). */
[[nodiscard]] std::optional<TSysTextType> editorConfigLineBreaks(const TQXMemo& memo) {
  QString value = QString::fromStdString(memo.EdCfg_EndOfLine()).trimmed().toLower();
  if (value == QStringLiteral("crlf")) return TSysTextType::sttWindows;
  if (value == QStringLiteral("lf")) return TSysTextType::sttUnix;
  if (value == QStringLiteral("cr")) return TSysTextType::sttMac;
  return std::nullopt;
}

[[nodiscard]] bool isMixed(TSysTextType type) {
  return type == TSysTextType::sttMixedWindows || type == TSysTextType::sttMixedUnix || type == TSysTextType::sttMixedMac;
}

/** The list of every code page, a submenu of Format > Encoding; null before it is made. */
[[nodiscard]] QMenu* codePagesMenu(const TMainMenus& menus) {
  QMenu* encoding = menus.Menu("emfEncoding");
  return encoding != nullptr ? encoding->findChild<QMenu*>(QString::fromLatin1(kCodePagesMenu), Qt::FindDirectChildrenOnly) : nullptr;
}

/** The code page an item of the list stands for; 0 for any other item. */
[[nodiscard]] int codePageOf(const QAction* item) { return item != nullptr ? item->property(kCodePageProperty).toInt() : 0; }

/** The caption of the list of every code page, in the chosen language. */
[[nodiscard]] QString codePagesCaption() { return LangString(u"Menu", u"4056", u"Code &pages"); }

/** The name a code page is shown by: its description and number. */
[[nodiscard]] QString codePageCaption(int codePage) {
  const std::u16string_view description = platform::codePageDescription(codePage);
  const QString name = description.empty() ? QString::number(codePage)
                                           : QString::fromUtf16(description.data(), static_cast<qsizetype>(description.size()));
  return QStringLiteral("%1 (%2)").arg(name).arg(codePage);
}

}  // namespace

void TMainForm::BindEncodingMenus() {
  if (FMainMenus == nullptr) return;
  const auto bindEncoding = [this](const char* name, int codePage, bool bom) {
    FMainMenus->BindItem(name, [this, codePage, bom] { EncodingItemClick(codePage, bom, false); });
  };
  // The ANSI item's code page is the system's at the moment it is chosen (tests may set it).
  FMainMenus->BindItem("emfAnsi", [this] { EncodingItemClick(platform::ansiCodePage(), false, true); });
  bindEncoding("emfUTF8", platform::kCodePageUtf8, true);
  bindEncoding("emfUTF8wo", platform::kCodePageUtf8, false);
  bindEncoding("emfUTF16", platform::kCodePageUtf16LE, true);
  bindEncoding("emfUTF16wo", platform::kCodePageUtf16LE, false);
  bindEncoding("emfUTF16BE", platform::kCodePageUtf16BE, true);
  bindEncoding("emfUTF16BEwo", platform::kCodePageUtf16BE, false);
  FMainMenus->BindItem("emfCRLF", [this] { LineBreakItemClick(TSysTextType::sttWindows); });
  FMainMenus->BindItem("emfLF", [this] { LineBreakItemClick(TSysTextType::sttUnix); });
  FMainMenus->BindItem("emfCR", [this] { LineBreakItemClick(TSysTextType::sttMac); });
  // The radio groups: one tick each (the commands set it, never the click itself).
  for (const auto& names : {std::vector<const char*>{"emfAnsi", "emfUTF8", "emfUTF8wo", "emfUTF16", "emfUTF16wo", "emfUTF16BE", "emfUTF16BEwo"},
                            std::vector<const char*>{"emfCRLF", "emfLF", "emfCR", "emfMixed"}}) {
    for (const char* name : names) {
      QAction* item = FMainMenus->Item(name);
      if (item == nullptr) continue;
      item->setCheckable(true);
      // A click toggles the tick; the command's own ticking then puts the truth back.
      connect(item, &QAction::triggered, this, [this] { TickEncodingMenus(); });
    }
  }

  // Every code page of the converter table, for documents in a page other than the system's.
  if (QMenu* encoding = FMainMenus->Menu("emfEncoding"); encoding != nullptr && codePagesMenu(*FMainMenus) == nullptr) {
    encoding->addSeparator();
    QMenu* pages = encoding->addMenu(codePagesCaption());
    pages->setObjectName(QString::fromLatin1(kCodePagesMenu));
    pages->menuAction()->setObjectName(QString::fromLatin1(kCodePagesMenu));
    int previous = 0;
    for (const platform::CodePageInfo& info : platform::codePageList()) {
      // One item per code page (a page with several web names has one record per name).
      if (info.codePage == previous || IsUnicodeCodePage(info.codePage)) continue;
      previous = info.codePage;
      QAction* item = pages->addAction(codePageCaption(info.codePage));
      item->setCheckable(true);
      item->setProperty(kCodePageProperty, info.codePage);
      const int codePage = info.codePage;
      connect(item, &QAction::triggered, this, [this, codePage] {
        EncodingItemClick(codePage, false, false);
        TickEncodingMenus();
      });
    }
    connect(encoding, &QMenu::aboutToShow, this, [this, pages] {
      pages->setTitle(codePagesCaption());  // the language may have changed since
      TickEncodingMenus();
    });
  }
  if (QMenu* newline = FMainMenus->Menu("emfNewlineFormat")) {
    connect(newline, &QMenu::aboutToShow, this, [this] { TickEncodingMenus(); });
  }

  // The encoding and line-break panels open the same menus as Format does.
  const std::function<void(int)> previousClick = StatusBar->OnPanelClick;
  StatusBar->OnPanelClick = [this, previousClick](int panel) {
    const char* menuName = panel == spEncoding ? "emfEncoding" : panel == spDocumentType ? "emfNewlineFormat" : nullptr;
    if (menuName == nullptr || FMemo == nullptr) {
      if (previousClick) previousClick(panel);
      return;
    }
    if (QMenu* menu = FMainMenus->Menu(menuName)) {
      TickEncodingMenus();
      menu->popup(QCursor::pos());
    }
  };
}

void TMainForm::TickEncodingMenus() {
  if (FMainMenus == nullptr || FMemo == nullptr) return;
  const int codePage = static_cast<int>(FMemo->Lines().CodePage());
  if (IsBinaryOrHexView(false)) TickEncodingMenu(platform::ansiCodePage(), false);
  else TickEncodingMenu(codePage, FMemo->UseBOM());
  TickLineBreakMenu(FMemo->Lines().SysTextType());
  if (QMenu* pages = codePagesMenu(*FMainMenus)) {
    for (QAction* item : pages->actions()) item->setChecked(!IsUnicodeCodePage(codePage) && codePageOf(item) == codePage);
  }
}

bool TMainForm::SetDocumentEncoding(int CodePage, bool bUseBOM) {
  TQXMemo* memo = FMemo;
  if (memo == nullptr) return false;
  if (!memo->IsASCII() && !platform::isCodePageSupported(CodePage)) {
    ShowErrorMessage(QStringLiteral("The code page %1 cannot be written: the encoding stays as it is.").arg(CodePage));
    return false;
  }
  // A code page that cannot hold every character of the document: the user decides first.
  TTextPosition first;
  // (The OEM view's rows become text first; its save warns as every save does.)
  const std::uint64_t lost = memo->IsASCII() ? 0 : CharactersLostIn(*memo, CodePage, &first);
  if (lost > 0) {
    const QString text =
        QStringLiteral("%1 character(s) of the document cannot be written in %2; the first stands at line %3, column %4.\r\n\r\n"
                       "Saving in this code page would write them as \"?\". Change the encoding anyway?\r\n"
                       "(No keeps the present encoding.)")
            .arg(lost)
            .arg(codePageCaption(CodePage))
            .arg(first.Line + 1)
            .arg(first.Column + 1);
    if (Prompt(text, QString(), pbYes | pbNo, TPromptType::Warning) != mrYes) return false;
  }
  const TEncodingSwitch done = ChangeDocumentEncoding(*memo, CodePage, bUseBOM);
  if (done == TEncodingSwitch::Unchanged) return false;
  memo->Invalidate();
  UpdateEncodingStatus();
  UpdateDocumentStateStatus(memo->Modified(), memo->ReadOnly());
  return true;
}

void TMainForm::EncodingItemClick(int CodePage, bool bUseBOM, bool bAnsiItem) {
  if (FMemo == nullptr) return;
  if (IsBinaryOrHexView(false) && IsUnicodeCodePage(CodePage)) {
    // A binary document is written byte for byte: only the 8-bit pages apply.
    TickEncodingMenus();
    return;
  }
  const int current = static_cast<int>(FMemo->Lines().CodePage());
  const bool unicodeNow = IsUnicodeCodePage(current);
  // The item of the present encoding does nothing; the ANSI item stands for every 8-bit page.
  const bool same = bAnsiItem ? !unicodeNow && !FMemo->IsASCII()
                              : current == CodePage && (!IsUnicodeCodePage(CodePage) || FMemo->UseBOM() == bUseBOM) && !FMemo->IsASCII();
  if (!same) SetDocumentEncoding(CodePage, bUseBOM);
  TickEncodingMenus();
}

void TMainForm::LineBreakItemClick(TSysTextType type) {
  TQXMemo* memo = FMemo;
  if (memo == nullptr) return;
  const TSysTextType current = memo->Lines().SysTextType();
  if (current == type) {
    TickEncodingMenus();
    return;
  }
  StatusBar->SetSimplePanel(false);
  if (const std::optional<TSysTextType> fixed = editorConfigLineBreaks(*memo); fixed && *fixed != type) {
    // The .editorconfig decides how the file is written: the menu and panel keep saying so.
    TickEncodingMenus();
    ShowFindStatus(QStringLiteral("The line breaks are fixed by .editorconfig (end_of_line = %1).")
                       .arg(QString::fromStdString(memo->EdCfg_EndOfLine())));
    return;
  }
  memo->Lines().SetNewlineType(type);
  memo->Invalidate();
  StatusBar->SetPanelText(spDocumentType, DocumentTypeText(*memo) + QLatin1Char(' ') +
                                              QString::fromStdU16String(LineBreakStatusText(memo->Lines().SysTextType())));
  StatusBar->ResizePanels();
  // A single row has no break to write: it stays as it was.
  if (memo->Lines().Count() > 1 || isMixed(current)) {
    memo->ClearAndSetModified(false, false);
    UpdateDocumentStateStatus(true, memo->ReadOnly());
  }
  TickEncodingMenus();
}

void TMainForm::ReopenActiveDocument(int CodePage, bool bUseBOM, int WordWrap, bool bKeepUndo, std::int64_t* CaretOffset) {
  TQXMemo* memo = FMemo;
  if (memo == nullptr) return;
  const QString path = QString::fromStdString(memo->FilePath());
  TQXMemoStrings& store = memo->Lines();
  const bool wasModified = memo->Modified();
  const TQXCustomMemo::HaltScope halt(*memo);

  // The rows go to a thread, which writes the document's present bytes in its present encoding
  // (unsaved changes survive as bytes; going to bytes, the caret's offset is noted on that pass)
  // and reads them again; going to text, it also finds the character of the caret's byte. The
  // window meanwhile repaints and serves its messages; keys and clicks wait for the document.
  hexview::THexReopenLoad job(store.LoadSettings());
  const bool toBytes = CodePage == 0;
  const int caretX = memo->CurX();
  const int caretY = toBytes && CaretOffset != nullptr ? memo->CurY() : -1;
  memo->SetLetRefresh(false);
  store.HandRowsTo(job.Source());
  // The editor shows an empty document until the rows come back, as a load begins.
  memo->ClearSelection(true);
  memo->SetCurX(0);
  memo->SetCurY(0);
  if (!toBytes) {
    memo->SetBinaryMode(false);
    memo->SetHexView(false);
    SetSearchHexMode(0);
    store.SetCodePage(static_cast<std::uint32_t>(CodePage));
    memo->SetUseBOM(bUseBOM);
    if (WordWrap >= 0) memo->SetWordWrap(WordWrap == 1);
  } else {
    memo->SetBinaryMode(true);
    memo->SetHexView(true);
    SetSearchHexMode(1);
  }
  memo->SetIsASCII(false);
  const QString extension = !toBytes ? QStringLiteral(".") + QFileInfo(path).suffix().toLower() : QStringLiteral(".txt");
  ChooseHighlighterByExtension(memo, extension);
  memo->SetLetRefresh(true);

  TLoadSettings settings = store.LoadSettings();
  settings.FileName = path.toStdString();
  const std::int64_t wanted = !toBytes && CaretOffset != nullptr ? *CaretOffset : -1;
  job.Start(settings, caretX, caretY, wanted, CodePage, bUseBOM);
  {
    ++FLoadDepth;  // tabs and the window are not closed meanwhile, nothing is saved
    const bool closeRequested = std::exchange(FCloseRequested, false);
    QEventLoop wait;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &wait, [&job, &wait] {
      if (job.Finished()) wait.quit();
    });
    tick.start(5);
    if (!job.Finished()) wait.exec(QEventLoop::ExcludeUserInputEvents);
    --FLoadDepth;
    if (std::exchange(FCloseRequested, closeRequested)) QTimer::singleShot(0, this, [this] { close(); });
  }
  int x = 0, y = 0;
  if (TDetachedLoad* load = job.Result(); load != nullptr && store.TakeLoadedDocument(*load, !bKeepUndo)) {
    x = job.X();
    y = job.Y();
  } else {
    // What the thread could not load for the editor (a long line to cut) is loaded here.
    hexview::THexBytesStream again{std::string(job.Bytes())};
    store.LoadFromFile(path.toStdString(), !bKeepUndo, &again);
    if (wanted >= 0) hexview::TextPosOfByteOffset(store, wanted, CodePage, bUseBOM, x, y);
  }
  if (!job.WriteError().empty()) memo->ShowErrorMessage(job.WriteError());
  if (toBytes && CaretOffset != nullptr) *CaretOffset = std::max<std::int64_t>(0, job.CaretOffset());
  ApplyEditorOptions(memo);

  // Bookmarks and line marks go by row number.
  for (const hexview::THexRowMark& mark : job.Marks()) {
    TAttribute* attribute = store.GetMutableLineAttribute(mark.Row);
    if (attribute == nullptr) continue;
    if (mark.Bookmark >= 0) {
      attribute->Bookmark = static_cast<std::int8_t>(mark.Bookmark);
      memo->Bookmarks().SetBookmarkListValue(mark.Bookmark, true);
    }
    if (mark.Linemark) attribute->SetLinemark(true);
  }
  // A kept list still knows where the saved text is.
  if (wasModified && !bKeepUndo) memo->ClearAndSetModified(false, false);
  memo->LinesChanged(true, true, true);
  PageControl1Change();
  TickEncodingMenus();
  if (wanted >= 0) {
    memo->SetFindScroll(true);
    memo->SetTextCursor(x, y, true);
    memo->SetFindScroll(false);
  }
}

}  // namespace wexo::app
