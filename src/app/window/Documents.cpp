/** @file Documents.cpp
 *  Documents and their tabs: new documents without a file, the services that find tabs and
 *  editors, activating a tab (caption, status bar) and the tab hint. A tab sheet is a page of
 *  PageControl1 that parents exactly one editor. */
#include <QAction>
#include <QDateTime>
#include <QEvent>
#include <QFileInfo>
#include <QHelpEvent>
#include <QIcon>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

#include "app/filememory/FileQ.h"
#include "app/settings/MemoOptions.h"
#include "app/opening/FileType.h"
#include "app/settings/LanguageFiles.h"
#include "app/program/Main.h"
#include "app/window/MainForm.h"
#include "app/commands/MainMenus.h"
#include "app/window/StatusBar.h"
#include "memo/control/QXMemo.h"
#include "platform/Codec.h"
#include "text/ini/MemIni.h"

namespace wexo::app {

namespace {

// Builds, activates, polls and removes the tabs of the main window, keeping title, status bar and
// menu ticks in step with the current editor. GetMemoControl is the usual way from a tab to its
// editor, and callers skip a tab when it answers null. The methods share FMemo, the current
// editor: activation sets it, and removal clears it before the page is deleted. While
// FIsCreatingNewDocument is set, the currentChanged handler does nothing, so CreateDocumentTab
// fills the title and panels itself. Afterwards a timer runs RefreshDocumentStates, which follows
// edits and saves with the tab markers.
QString lowerExtension(const QString& path) {
  return QString::fromStdU16String(LowerFileExtension(path.toStdU16String()));
}

// Runs at the end of a scope whatever happens.
template <typename F>
struct Finally {
  F f;
  ~Finally() { f(); }
};
// Lets Finally done{lambda} deduce the closure type, which has no name that could be written as
// the template argument.
template <typename F>
Finally(F) -> Finally<F>;

// Shows the tab hint of the tab under the mouse.
class TabHintFilter : public QObject {
public:
  // The window is also the QObject parent, so Qt deletes the filter with it and the reference does
  // not outlive the window.
  explicit TabHintFilter(TMainForm& form) : QObject(&form), FForm(form) {}

protected:
  // Takes over tooltip events of a tab bar entirely: the true at the end keeps QTabBar from
  // showing its own tooltip. Other events, and other widgets, pass through untouched.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::ToolTip) return false;
    auto* bar = qobject_cast<QTabBar*>(watched);
    if (bar == nullptr) return false;
    const auto* help = static_cast<QHelpEvent*>(event);
    const int tab = bar->tabAt(help->pos());
    // tabAt gives -1 beside the tabs. That case, and a closing application, end in an empty hint,
    // which hides a tooltip still showing from another tab.
    QString hint = tab >= 0 && !FForm.FClosingApplication ? FForm.TabHintText(tab) : QString();
    // TabHintText ends its lines with a carriage return, while the tooltip breaks lines at a line
    // feed.
    hint.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (hint.isEmpty()) {
      QToolTip::hideText();
    } else {
      QToolTip::showText(help->globalPos(), hint, bar);
    }
    return true;
  }

private:
  TMainForm& FForm;
};

}  // namespace

// Appends an empty page with a margin-free layout and makes it current. The page belongs to
// PageControl1; the caller puts the editor into it. With visible false the page stays hidden until
// the caller has finished building.
QWidget* TMainForm::NewTabSheet(const QString& caption, bool visible) {
  // The property marks the tab bar as prepared, so the filter and the close handler are installed
  // with the first tab only. A second connection would run the close handler twice for one click.
  if (PageControl1->tabBar()->property("wexoHintFilter").isNull()) {
    PageControl1->tabBar()->installEventFilter(new TabHintFilter(*this));
    PageControl1->tabBar()->setProperty("wexoHintFilter", true);
    connect(PageControl1, &QTabWidget::tabCloseRequested, this, [this](int index) {
      if (index < 0 || index >= GetPageCount()) return;
      // Closing a tab that is still loading stops its load; the opener then removes it.
      if (Loading()) {
        CancelLoadOf(index);
        return;
      }
      if (FIsCreatingNewDocument) return;
      // CloseActiveDocument takes no index and works on the current tab, so the clicked tab has to
      // become current first.
      PageControl1->setCurrentIndex(index);
      CloseActiveDocument();
    });
  }
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("TabSheet"));
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  QString shown = caption;
  shown.replace(QLatin1Char('&'), QStringLiteral("&&"));  // no accelerator on the tab
  const int index = PageControl1->addTab(page, shown);
  PageControl1->setCurrentIndex(index);
  page->setVisible(visible);
  return page;
}

// Builds the tab hidden, with the editor's thread suspended and its refresh off, so that no
// half-configured document is painted or processed. The closing step declared at the top then
// shows the editor and lets it run. FileName need not exist on disk; it becomes the editor's path
// and supplies the extension for highlighter and type.
TQXMemo* TMainForm::CreateDocumentTab(const QString& FileName, int CodePage, bool bUseBOM, bool bNewAtStartup,
                                      bool bBinary, bool bClone, TQXCustomMemo* SourceMemo, int LineBreakType,
                                      bool bASCII) {
  FIsCreatingNewDocument = true;
  TQXMemo* memo = nullptr;
  QWidget* page = nullptr;
  // Runs on return and on an exception alike, so FIsCreatingNewDocument cannot stay set and block
  // later tab changes. Without an editor there is nothing to show. Here bBinary has the last word
  // on the binary mode, for a clone too, and the thread resumes only after the lines have been
  // announced as changed.
  Finally done{[&] {
    FIsCreatingNewDocument = false;
    if (memo == nullptr) return;
    FActiveMemo = memo;
    page->setVisible(true);
    memo->setVisible(true);
    memo->SetBinaryMode(bBinary);
    memo->SetNewDocument(true);
    memo->SetLetRefresh(true);
    memo->LinesChanged(true, true, true);
    memo->SetHasLoaded(true);
    memo->SetFocus();
    memo->SuspendThread(false);
    FMemo = memo;
  }};
  // Values up to 8 are not taken as a code page: 0 or -1 becomes the platform's ANSI code page,
  // while 437 stays as passed.
  if (CodePage <= 8) CodePage = platform::ansiCodePage();

  page = NewTabSheet(BareFileName(FileName), false);
  memo = TQXMemo::CreateAndSetDataFolder(page, GetSettingsFolder().toStdU16String());
  memo->setObjectName(QStringLiteral("Memo"));
  memo->SuspendThread(true);
  memo->SetLetRefresh(false);
  page->layout()->addWidget(memo);
  memo->SetReadOnly(false);
  memo->SetNewAtStartup(bNewAtStartup);
  memo->SetFilePath(FileName.toStdString());
  FMemo = memo;

  // Starts the text of the document type panel; further down a binary document replaces it, and
  // any other gets its line-break kind appended.
  QString statusText = ChooseHighlighterByExtension(memo, lowerExtension(FileName));
  ApplyEditorOptions(memo);
  HookEditorEvents(memo);
  // The editor handles its own command keys (Home, End, page keys, word moves and deletions).
  memo->SetAutoCompletionActive(true);
  memo->SetProcessShortcuts(true);
  memo->SetOverwriteMode(FOverwriteMode);  // the window's mode, as an opened file gets it

  if (memo->Lines().Count() == 0) memo->Clear(true, false);
  // A clone takes precedence over bBinary. If bClone is set without a source, the editor is set up
  // like an ordinary new document. A binary one ignores CodePage and uses the ANSI code page.
  if (bClone && SourceMemo != nullptr) {
    // Rows, history, bookmarks and encoding; the copy starts modified.
    memo->CloneFromMemo(*SourceMemo);
  } else if (bBinary) {
    memo->Lines().SetCodePage(static_cast<std::uint32_t>(platform::ansiCodePage()));
    memo->SetBinaryMode(true);
    memo->SetHexView(true);
    memo->SetUseBOM(bUseBOM);
  } else {
    memo->Lines().SetCodePage(static_cast<std::uint32_t>(CodePage));
    memo->SetUseBOM(bUseBOM);
  }
  // Leaves Qt's own tooltip for this tab empty; the hint is composed on demand by TabHintText
  // instead.
  PageControl1->setTabToolTip(PageControl1->indexOf(page), QString());

  const QString extension = lowerExtension(FileName);
  // The flag alone leaves the code page as set above. The extensions .nfo and .diz also replace it
  // with 437, whatever CodePage asked for.
  if (bASCII) {
    memo->SetIsASCII(true);
  } else if (extension == QStringLiteral(".nfo") || extension == QStringLiteral(".diz")) {
    memo->SetIsASCII(true);
    memo->Lines().SetCodePage(437);
  }

  // A clone keeps its source's line breaks whatever LineBreakType says. Otherwise 1 and 2 choose
  // Unix and Mac, and any other value, such as the -1 from emfNewClick, takes the default from the
  // settings.
  const TSysTextType type = bClone && SourceMemo != nullptr ? SourceMemo->Lines().SysTextType()
                            : LineBreakType == 1             ? TSysTextType::sttUnix
                            : LineBreakType == 2             ? TSysTextType::sttMac
                                                             : ReadDefaultLineBreaks(SettingsIni, false);
  memo->Lines().SetSysTextType(type);
  if (!bBinary) TickLineBreakMenu(type);
  if (bBinary) {
    statusText = LangString(u"Templates", u"0005");
  } else {
    statusText += QLatin1Char(' ') + QString::fromStdU16String(LineBreakStatusText(type));
  }
  StatusBar->SetPanelText(spDocumentType, statusText);
  if (!bClone && SettingsIni != nullptr && SettingsIni->ReadBool(u"EditorMisc", u"Wordwrap", false)) memo->SetWordWrap(true);
  if (SettingsIni != nullptr && SettingsIni->ReadBool(u"EditorMisc", u"ShowAnnotationBar", false)) ApplyAnnotationBar(memo, true);
  StatusBar->SetSimplePanel(false);
  setWindowTitle(QStringLiteral("Wexo - ") + FileName);
  // A tab change would normally refresh these panels through PageControl1Change, but its handler
  // returns early during creation.
  UpdateEncodingStatus();
  UpdateCaretStatus();
  UpdateDocumentStateStatus(false, false);
  UpdateModeStatus();
  return memo;
}

// Does nothing while a macro is being recorded. The number comes from FNewCount, which the blank
// start-up document also raises: if that one took 1, this gives 2, as in New2.txt.
void TMainForm::emfNewClick() {
  if (FMacroRecording && !FStopMacroRecording) return;
  ++FNewCount;
  const TNewDocumentEncoding encoding = ReadNewDocumentEncoding(SettingsIni);
  CreateDocumentTab(LangString(u"Misc", u"248", u"New") + QString::number(FNewCount) + FDefaultTextExtension,
                    encoding.CodePage, encoding.UseBOM, false, false, false, nullptr, -1, false);
}

// A null pointer or a widget of another class gives false, and so does an exception from the
// check, so callers need no guard of their own.
bool TMainForm::IsValidMemo(const QWidget* control) {
  try {
    const auto* memo = qobject_cast<const TQXMemo*>(control);
    return memo != nullptr && memo->IsValid();
  } catch (...) {
    return false;
  }
}

// A negative index means the current tab. Null is a normal answer, to be tested by every caller:
// it comes back during a page update, without tabs, for an index out of range and for an editor
// that is closing.
TQXMemo* TMainForm::GetMemoControl(int tabIndex) const {
  if (PageControl1 == nullptr || PageUpdating() || PageControl1->count() == 0) return nullptr;
  const int index = tabIndex < 0 ? PageControl1->currentIndex() : tabIndex;
  QWidget* page = PageControl1->widget(index);
  if (page == nullptr) return nullptr;
  // Direct children only, so that widgets nested inside the editor are not examined.
  for (QWidget* child : page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (IsValidMemo(child)) {
      auto* memo = static_cast<TQXMemo*>(child);
      return memo->Closing() ? nullptr : memo;
    }
  }
  return nullptr;
}

int TMainForm::GetPageCount() const { return PageControl1 != nullptr ? PageControl1->count() : 0; }

QWidget* TMainForm::GetTabSheetControl(int nPage, int nControl) const {
  if (nPage < 0 || nPage >= GetPageCount() || nControl < 0) return nullptr;
  const QList<QWidget*> controls =
      PageControl1->widget(nPage)->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  return nControl < controls.size() ? controls[nControl] : nullptr;
}

int TMainForm::GetTabSheetControlCount(int APage) const {
  if (APage < 0 || APage >= GetPageCount()) return 0;
  return static_cast<int>(PageControl1->widget(APage)->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size());
}

// Gives the leftmost tab whose path matches, or -1. It reads the pages directly instead of using
// GetMemoControl, so it also finds an editor that is closing and works during a page update. Paths
// are compared as plain text: /a/./b.txt and /a/b.txt count as different.
int TMainForm::FindDocMemo(const QString& s) const {
  // File names compare as the file system does: case-sensitively.
  const std::string path = s.toStdString();
  for (int index = 0; index < GetPageCount(); ++index) {
    for (const TQXMemo* memo : PageControl1->widget(index)->findChildren<TQXMemo*>(QString(), Qt::FindDirectChildrenOnly)) {
      if (memo->FilePath() == path) return index;
    }
  }
  return -1;
}

// nPage is written in both cases and is -1 when the file is not open.
bool TMainForm::IsFileOpen(const QString& FileName, int& nPage) const {
  nPage = FindDocMemo(FileName);
  return nPage >= 0;
}

// A text document shown in hex counts only with bIncludeHexView; a binary one counts either way.
bool TMainForm::IsBinaryOrHexView(bool bIncludeHexView) const {
  if (FMemo == nullptr) return false;
  return FMemo->BinaryMode() || (bIncludeHexView && FMemo->HexView());
}

void TMainForm::SetActiveMemoActive(bool Value) {
  if (TQXMemo* memo = GetMemoControl(-1)) memo->SetMemoActive(Value);
}

void TMainForm::SetMonitorLogFileMode(bool Value, TQXMemo* memo) {
  if (memo == nullptr) memo = GetMemoControl(-1);
  if (memo != nullptr) memo->SetMonitorLogFileMode(Value);
}

// Calls may nest: only the first one stops repainting, and only the matching last EndPageUpdate
// resumes it. Two begins followed by one end leave the page control frozen.
void TMainForm::BeginPageUpdate() {
  if (FPageUpdateCount++ == 0) PageControl1->setUpdatesEnabled(false);
}

void TMainForm::EndPageUpdate() {
  // The test for a positive count makes a surplus call harmless; a negative count would keep the
  // next BeginPageUpdate from switching updates off.
  if (FPageUpdateCount > 0 && --FPageUpdateCount == 0) PageControl1->setUpdatesEnabled(true);
}

void TMainForm::ResetWindowCaption() {
  setWindowTitle(QStringLiteral("Wexo"));
  StatusBar->SetPanelText(spDocumentType, QString());
  StatusBar->SetPanelText(spCaret, QString());
  StatusBar->SetPanelText(spEncoding, QString());
}

// Runs from currentChanged, so currentIndex is already the new tab and the loop deactivates the
// editors on the others. The title stays blank until PageControl1Change fills it.
bool TMainForm::PageControl1Changing() {
  ResetWindowCaption();
  for (int index = 0; index < GetPageCount(); ++index) {
    TQXMemo* memo = GetMemoControl(index);
    if (memo != nullptr && index != PageControl1->currentIndex() && memo->MemoActive()) memo->SetMemoActive(false);
  }
  return true;
}

// The first match decides: binary, then the ASCII flag, then .syx, then the entry for the
// extension in the FileExt section. With no entry for .cpp the general text 0001 is shown; a name
// without an extension gives an empty text.
QString TMainForm::DocumentTypeText(const TQXMemo& memo) const {
  if (memo.BinaryMode()) return LangString(u"Templates", u"0005");
  const QString path = QString::fromStdString(memo.FilePath());
  QString text = lowerExtension(path);
  if (memo.IsASCII()) {
    text = LangString(u"Templates", u"0002");
  } else if (text == QStringLiteral(".syx")) {
    text = LangString(u"Templates", u"0003");
  } else if (!text.isEmpty()) {
    const QString configured = SettingsIni != nullptr
                                   ? QString::fromStdU16String(SettingsIni->ReadString(u"FileExt", text.toStdU16String(), u""))
                                   : QString();
    text = configured.isEmpty() ? LangString(u"Templates", u"0001") : configured;
  }
  return text;
}

// Besides tab changes, the timers for recovery, reopening and the command line call this directly,
// so it must cope with a tab that is already active and with no tab at all.
void TMainForm::PageControl1Change() {
  FMemo = GetMemoControl(-1);
  if (FMemo == nullptr) {
    if (GetPageCount() == 0) ResetWindowCaption();
    return;
  }
  if (FMemo->Closing()) return;
  // Restarting gives the check for external changes its full delay again, so quick steps through
  // several tabs end in one check.
  TimerExternal->stop();
  TimerExternal->start();
  FMemo->SetMemoActive(true);
  // Overwrite mode belongs to the window; an editor that was in the background may still hold the
  // older state.
  FMemo->SetOverwriteMode(FOverwriteMode);
  StatusBar->SetSimplePanel(false);
  StatusBar->SetSimpleText(QString());
  QString text = DocumentTypeText(*FMemo);
  if (!FMemo->BinaryMode()) text += QLatin1Char(' ') + QString::fromStdU16String(LineBreakStatusText(FMemo->Lines().SysTextType()));
  StatusBar->SetPanelText(spDocumentType, text);
  if (!FMemo->BinaryMode()) TickLineBreakMenu(FMemo->Lines().SysTextType());
  setWindowTitle(QStringLiteral("Wexo - ") + QString::fromStdString(FMemo->FilePath()));
  SetDocumentReadOnly(FMemo->ReadOnly(), FMemo);
  UpdateEncodingStatus();
  UpdateCaretStatus();
  UpdateDocumentStateStatus(FMemo->Modified(), false);
  UpdateModeStatus();
  CheckSyntaxMenuItem(FMemo);
  if (!Loading() && !FIsCreatingNewDocument && !FClosingApplication) OfferHighlighterForExtension(PageControl1->currentWidget(), FMemo);
  // Looked up afresh after the offer above, so that the focus goes to the editor that is current
  // now, if there still is one.
  FMemo = GetMemoControl(-1);
  if (FMemo != nullptr) {
    try {
      FMemo->SetFocus();
    } catch (...) {
    }
  }
}

// Wraps at both ends. Backwards adds count - 1 to avoid a negative remainder: with 4 tabs, from
// tab 0, (0 + 3) % 4 is 3; forwards from 3, (3 + 1) % 4 is 0.
void TMainForm::SelectNextDocumentTab(bool forward) {
  const int count = GetPageCount();
  if (count < 2 || FIsCreatingNewDocument || Loading() || PageUpdating()) return;
  if (FMacroRecording && !FStopMacroRecording) return;  // a recording stays on its tab
  const int current = std::max(0, PageControl1->currentIndex());
  PageControl1->setCurrentIndex((current + (forward ? 1 : count - 1)) % count);
}

void TMainForm::TickEncodingMenu(int codePage, bool bom) {
  if (FMainMenus == nullptr) return;
  // The BOM only matters for the three Unicode encodings. Any other code page, 437 for example,
  // ticks emfAnsi.
  const char* ticked = codePage == platform::kCodePageUtf16LE ? (bom ? "emfUTF16" : "emfUTF16wo")
                       : codePage == platform::kCodePageUtf16BE ? (bom ? "emfUTF16BE" : "emfUTF16BEwo")
                       : codePage == platform::kCodePageUtf8    ? (bom ? "emfUTF8" : "emfUTF8wo")
                                                                : "emfAnsi";
  for (const char* name : {"emfAnsi", "emfUTF8", "emfUTF8wo", "emfUTF16", "emfUTF16wo", "emfUTF16BE", "emfUTF16BEwo"}) {
    QAction* item = FMainMenus->Item(name);
    if (item == nullptr) continue;
    item->setCheckable(true);
    // The string_view compares the characters; two plain char pointers would compare addresses.
    item->setChecked(std::string_view(name) == ticked);
  }
}

void TMainForm::TickLineBreakMenu(TSysTextType type) {
  if (FMainMenus == nullptr) return;
  const bool mixed =
      type == TSysTextType::sttMixedWindows || type == TSysTextType::sttMixedUnix || type == TSysTextType::sttMixedMac;
  // The three mixed kinds share one item, and whatever is neither mixed, Unix nor Mac is ticked as
  // CRLF.
  const char* ticked = mixed                            ? "emfMixed"
                       : type == TSysTextType::sttUnix ? "emfLF"
                       : type == TSysTextType::sttMac  ? "emfCR"
                                                        : "emfCRLF";
  for (const char* name : {"emfCRLF", "emfLF", "emfCR", "emfMixed"}) {
    QAction* item = FMainMenus->Item(name);
    if (item == nullptr) continue;
    item->setCheckable(true);
    item->setChecked(std::string_view(name) == ticked);
  }
  // "Mixed" is no command: it only shows the kind, and only while it applies.
  if (QAction* item = FMainMenus->Item("emfMixed")) item->setEnabled(mixed);
}

// Composes the hint anew at each call, with lines separated by carriage returns that TabHintFilter
// converts. An empty result means there is no editor to describe, and no hint is shown.
QString TMainForm::TabHintText(int tabIndex) const {
  const TQXMemo* memo = GetMemoControl(tabIndex);
  if (memo == nullptr) return {};
  const QLocale locale;
  const QString path = QString::fromStdString(memo->FilePath());
  QString hint = LangString(u"Hints", u"427", u"Local") + QStringLiteral(":  ") + path + QLatin1Char('\r');
  hint += LangString(u"Hints", u"322") + QStringLiteral("  ");
  // Unsaved changes win over changes already saved; with neither, the label stands alone.
  if (memo->Modified()) {
    hint += LangString(u"Hints", u"327");
  } else if (memo->ModifiedAndSaved()) {
    hint += LangString(u"Hints", u"328");
  }
  hint += QLatin1Char('\r');
  // Adds up the row lengths, so rows of 5, 0 and 7 give 12. The sum has 64 bits because many long
  // rows together can exceed an int.
  std::int64_t characters = 0;
  const TQXMemoStrings& lines = memo->Lines();
  for (int row = 0; row < lines.Count(); ++row) characters += memo->GetLineLength(row);
  hint += (memo->BinaryMode() ? LangString(u"Hints", u"331") : LangString(u"Hints", u"323")) + QStringLiteral("  ") +
          locale.toString(static_cast<qlonglong>(characters)) + QLatin1Char('\r');
  hint += LangString(u"Hints", u"324");
  if (!memo->BinaryMode()) hint += QStringLiteral("  ") + locale.toString(lines.Count());
  hint += QStringLiteral("\r\r");
  // Size and time describe the file on disk, not the text in the editor, so they lag behind
  // unsaved edits. A document without a file shows 0 for both.
  const QFileInfo info(path);
  hint += LangString(u"Hints", u"325") + QStringLiteral("  ") + locale.toString(static_cast<qlonglong>(info.exists() ? info.size() : 0)) +
          QLatin1Char(' ') + LangString(u"Hints", u"329") + QLatin1Char('\r');
  hint += LangString(u"Hints", u"326") + QStringLiteral("  ") +
          (info.exists() ? locale.toString(info.lastModified(), QLocale::ShortFormat) : QStringLiteral("0"));
  return hint;
}

// One marker per tab, the first state that applies: monitored, read-only, modified, modified and
// saved. An invalid colour means no marker. Switching off the indicator for changes ends the
// search there, so a modified document does not fall through to the saved colour.
QColor TMainForm::TabMarkerColour(const TQXMemo& memo) const {
  if (memo.MonitorLogFileMode()) return QColor(255, 0, 0);
  if (memo.ReadOnly()) return QColor(128, 128, 128);
  if (memo.Modified()) {
    const bool show = SettingsIni == nullptr || SettingsIni->ReadBool(u"Customize", u"ShowChangedIndicator", true);
    return show ? QColor(255, 255, 0) : QColor();
  }
  if (memo.ModifiedAndSaved()) {
    const bool show = SettingsIni == nullptr || SettingsIni->ReadBool(u"Customize", u"ShowChangedSavedIndicator", true);
    return show ? QColor(0, 255, 0) : QColor();
  }
  return {};
}

// Called by StateRefreshTimer every 250 ms, so it must stay cheap and may come at awkward moments,
// hence the early return during creation, loading and page updates.
void TMainForm::RefreshDocumentStates() {
  if (FIsCreatingNewDocument || Loading() || PageUpdating()) return;
  for (int index = 0; index < GetPageCount(); ++index) {
    const TQXMemo* memo = GetMemoControl(index);
    if (memo == nullptr) continue;
    const QColor colour = TabMarkerColour(*memo);
    const QString key = colour.isValid() ? colour.name() : QString();
    QWidget* page = PageControl1->widget(index);
    // The page remembers the colour name last drawn, and the icon is rebuilt only when that
    // changes. A new page has no such property, which reads as an empty string and so equals the
    // key for no marker.
    if (page->property("wexoMarker").toString() == key) continue;
    page->setProperty("wexoMarker", key);
    if (!colour.isValid()) {
      PageControl1->setTabIcon(index, QIcon());
      continue;
    }
    // The marker: a small square in the state's colour, outlined a shade darker.
    QPixmap marker(10, 10);
    marker.fill(colour);
    QPainter painter(&marker);
    painter.setPen(colour.darker(160));
    // With a pen one pixel wide, a width and height of 9 reach pixels 0 to 9, the outer edge of
    // the 10 by 10 pixmap.
    painter.drawRect(0, 0, 9, 9);
    // Painting has to end before the pixmap is copied into the icon.
    painter.end();
    PageControl1->setTabIcon(index, QIcon(marker));
  }
  if (FMemo != nullptr && !FMemo->Closing()) {
    UpdateDocumentStateStatus(FMemo->Modified(), FMemo->ReadOnly());
  } else if (GetPageCount() == 0) {
    UpdateDocumentStateStatus(false, false);  // no document: nothing is modified
  }
}

// Asks nothing about unsaved changes; that has to be settled before the call. The file data is
// collected first, while the editors are still intact, and an index out of range is ignored.
void TMainForm::RemoveDocumentTab(int tabIndex) {
  if (tabIndex < 0 || tabIndex >= GetPageCount()) return;
  QWidget* page = PageControl1->widget(tabIndex);
  bool remembered = false;
  for (TQXMemo* memo : page->findChildren<TQXMemo*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (memo->CanSaveFileInfo()) {
      FileMemoryOf(*this).AddFiledata(*memo);
      remembered = true;
    }
  }
  // Written once after the loop, and only if something was added. A failed write does not stop the
  // tab from closing.
  if (remembered) static_cast<void>(FileMemoryOf(*this).SaveFile());
  for (TQXMemo* memo : page->findChildren<TQXMemo*>(QString(), Qt::FindDirectChildrenOnly)) {
    // Threads stop before the editor's regular-expression object is erased, since a running worker
    // could still use it. The window's pointers are cleared before the page is deleted, so none is
    // left dangling.
    memo->StopTimersAndThreads(true);
    if (FActiveMemo == memo) FActiveMemo = nullptr;
    if (FMemo == memo) FMemo = nullptr;
    FThreadRegex.erase(memo);
  }
  // removeTab does not delete the page, so that follows separately. Removing the current tab can
  // emit currentChanged, which sets FMemo to the editor of the tab that takes its place.
  PageControl1->removeTab(tabIndex);
  delete page;
  if (GetPageCount() == 0) {
    FMemo = nullptr;
    ResetWindowCaption();
    UpdateDocumentStateStatus(false, false);  // the closed document's state goes with it
  }
}

}  // namespace wexo::app
