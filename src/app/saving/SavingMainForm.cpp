// The saving code over the main window, and the window's closing calls that go through it.
#include "app/saving/SavingMainForm.h"

#include <QFileDialog>
#include <QKeySequence>
#include <QFileInfo>
#include <QMetaObject>
#include <QTabWidget>

#include "app/commands/Actions.h"
#include "app/filememory/FileQ.h"
#include "app/opening/FileDialog.h"
#include "app/saving/SavingPrompts.h"
#include "app/settings/LanguageFiles.h"
#include "app/program/Main.h"
#include "app/commands/QXMRUListMenu.h"
#include "memo/control/QXMemo.h"
#include "platform/Codec.h"
#include "text/ini/MemIni.h"

namespace wexo::app {

namespace {

// The process's recent-files list: made by the first window that asks, shared by the others, so
// that no window's list overwrites another's entries when it is written.
std::shared_ptr<TQXMRUList> processRecentFiles(bool& shared) {
  // The static holds only a weak reference: the list lives as long as some window's saving object
  // holds it. Once the last one is gone, the next window makes a new list and gets shared = false,
  // so that the entries are read again.
  static std::weak_ptr<TQXMRUList> current;
  if (auto list = current.lock()) {
    shared = true;
    return list;
  }
  auto list = std::make_shared<TQXMRUList>();
  current = list;
  shared = false;
  return list;
}

}  // namespace

// Members are made in the order of their declaration, not of this list: the flag first, since
// processRecentFiles writes to it and a later default initializer would reset it, then the list,
// the reference to it, and Saving. FForm is bound last, so TSaving's constructor must not call
// back into the window.
TMainFormSaving::TMainFormSaving(TMainForm& form)
    : RecentFiles(processRecentFiles(SharedRecentFiles)), MRU(*RecentFiles), Saving(*this, *this, MRU, SettingsIni), FForm(form) {}

int TMainFormSaving::PageCount() const { return FForm.GetPageCount(); }

TQXMemo* TMainFormSaving::PageMemo(int index) const { return FForm.GetMemoControl(index); }

int TMainFormSaving::ActivePage() const {
  return FForm.PageControl1 != nullptr && FForm.GetPageCount() > 0 ? FForm.PageControl1->currentIndex() : -1;
}

// An index outside the tabs is ignored, so the -1 that ActivePage gives without tabs can be handed
// back here without effect.
void TMainFormSaving::SetActivePage(int index) {
  if (FForm.PageControl1 != nullptr && index >= 0 && index < FForm.GetPageCount()) FForm.PageControl1->setCurrentIndex(index);
}

void TMainFormSaving::RemovePage(int index) { FForm.RemoveDocumentTab(index); }

void TMainFormSaving::SetPageCaption(int index, const std::u16string& caption) {
  if (FForm.PageControl1 != nullptr) FForm.PageControl1->setTabText(index, QString::fromStdU16String(caption));
}

void TMainFormSaving::SetWindowCaption(const std::u16string& caption) { FForm.setWindowTitle(QString::fromStdU16String(caption)); }

// The document must carry its new path already, because the extension is read from it:
// "notes.tar.gz" gives "gz". The highlighter is chosen before the editor options are applied.
void TMainFormSaving::DocumentRenamed(int index, bool extensionChanged) {
  TQXMemo* memo = PageMemo(index);
  if (memo == nullptr) return;
  if (extensionChanged) {
    FForm.ChooseHighlighterByExtension(memo, QFileInfo(QString::fromStdString(memo->FilePath())).suffix());
  }
  FForm.ApplyEditorOptions(memo);
  // The window shows the active tab only, so a document renamed in the background needs no refresh
  // here.
  if (index == ActivePage()) FForm.PageControl1Change();
}

// The line break text is left unused: the page-change handler refreshes the window instead, and a
// background tab needs nothing.
void TMainFormSaving::DocumentReloaded(int index, const std::u16string&) {
  if (index == ActivePage()) FForm.PageControl1Change();
}

// Once a stop has been requested the recording no longer counts, even while its flag is still set.
bool TMainFormSaving::MacroRecording() const { return FForm.FMacroRecording && !FForm.FStopMacroRecording; }

bool TMainFormSaving::ClosingApplication() const { return FForm.FClosingApplication; }

void TMainFormSaving::RecordFileState(TQXMemo& memo) {
  if (memo.CanSaveFileInfo()) FileMemoryOf(FForm).AddFiledata(memo);
}

void TMainFormSaving::SaveFileStates() { static_cast<void>(FileMemoryOf(FForm).SaveFile()); }

void TMainFormSaving::ActivePageChanged() { FForm.PageControl1Change(); }

void TMainFormSaving::MinimizeWindow() { FForm.showMinimized(); }

// Queued, so that close() runs from the event loop after the current closing call has returned,
// not while the code that asked for it is still on the stack.
void TMainFormSaving::CloseWindow() { QMetaObject::invokeMethod(&FForm, [this] { FForm.close(); }, Qt::QueuedConnection); }

void TMainFormSaving::RepaintTabs() {
  if (FForm.PageControl1 != nullptr) FForm.PageControl1->update();
}

// The window's own Prompt takes the text before the caption. Both are strings, so a swap would
// still compile.
int TMainFormSaving::Prompt(const std::u16string& caption, const std::u16string& text, unsigned buttons, TPromptType type) {
  return FForm.Prompt(QString::fromStdU16String(text), QString::fromStdU16String(caption), buttons, type);
}

std::optional<std::string> TMainFormSaving::AskSaveFileName(const std::string& proposed) {
  const QString chosen = QFileDialog::getSaveFileName(&FForm, QString(), QString::fromStdString(proposed));
  if (chosen.isEmpty()) return std::nullopt;
  return chosen.toStdString();
}

std::optional<TSavingPrompts::TSaveAsChoice> TMainFormSaving::AskSaveAs(const std::string& proposed, int codePage,
                                                                        bool useBOM) {
  // The dialog belongs to the window and serves again and again, so it must exist by now. Init()
  // comes first because RunSaveAsDialog then puts this document's name, encoding and BOM into it.
  TOpenSaveDialog& dialog = *FForm.FOpenSaveDialog;
  dialog.Init();
  return RunSaveAsDialog(dialog, proposed, codePage, useBOM);
}

// ---- The window's calls -------------------------------------------------------------------------

TSaving& TMainForm::Saving() {
  // Made at the first use and kept, so every caller works with the same TSaving.
  if (!FSaving) FSaving = std::make_shared<TMainFormSaving>(*this);
  return FSaving->Saving;
}

TQXMRUList& TMainForm::MRU() {
  // Called for its side effect: FSaving is null until Saving() has run once.
  static_cast<void>(Saving());
  return FSaving->MRU;
}

void TMainForm::LoadRecentFiles() {
  TQXMRUList& list = MRU();
  if (FSaving->SharedRecentFiles) return;  // read by the window that made the list
  ApplyMRUSettings(list, SettingsIni, true);
  // The app:: is needed: inside this method the bare name would find the member function itself,
  // not the free function that reads the list.
  static_cast<void>(app::LoadRecentFiles(list, GetSettingsFolder().toStdString(), LangText(u"Misc", u"130")));
}

bool TMainForm::CloseAllDocuments() {
  if (Loading()) return false;  // the tab being built is the opener's until its load ends
  const bool closed = Saving().CloseAllDocuments(true);
  // The list is written here only when the tabs really closed and the program is ending. A
  // cancelled close, or Close All in a running program, leaves its file alone.
  if (closed && FClosingApplication) static_cast<void>(MRU().SaveList());
  return closed;
}

// During a load the command cancels that load and closes no tab itself. Otherwise the window is
// refreshed only if a tab was removed.
void TMainForm::CloseActiveDocument() {
  if (Loading()) {
    CancelLoadOf(-1);
    return;
  }
  if (Saving().CloseDocument(-1)) PageControl1Change();
}

// Each action gets its handler, a function that tells its state and, for some, shortcuts. The
// state functions look at the documents each time they are called, so nothing has to be bound
// again when tabs come and go.
void TMainForm::BindFileActions() {
  if (FActionList == nullptr) return;
  const auto canSave = [this] { return TActionState{Saving().CanSave(), false}; };
  const auto hasPages = [this] { return TActionState{Saving().HasPages(), false}; };
  const auto always = [] { return TActionState{true, false}; };
  FActionList->Bind("NewAction", [this] { emfNewClick(); }, always, {QKeySequence(QStringLiteral("Ctrl+N"))});
  FActionList->Bind("OpenAction", [this] { emfOpenClick(); }, always, {QKeySequence(QStringLiteral("Ctrl+O"))});
  FActionList->Bind("ExitAction", [this] { close(); }, always);
  FActionList->Bind("SaveAction", [this] { static_cast<void>(Saving().SaveDocumentAndReport()); }, canSave,
                    {QKeySequence(QStringLiteral("Ctrl+S"))});
  FActionList->Bind("SaveAsAction", [this] { static_cast<void>(Saving().SaveDocumentFile()); }, hasPages);
  FActionList->Bind("SaveAllAction", [this] { static_cast<void>(Saving().SaveAllDocuments()); },
                    [this] { return TActionState{Saving().CanSaveAll(), false}; });
  // Ctrl+W as desktop programs close a tab, Ctrl+F4 as a document window closes.
  FActionList->Bind("CloseAction", [this] { CloseActiveDocument(); }, hasPages,
                    {QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::CTRL | Qt::Key_F4)});
  // This goes through the window's CloseAllDocuments rather than straight to TSaving, so that its
  // check for a running load applies here too.
  FActionList->Bind("CloseAllAction", [this] { static_cast<void>(CloseAllDocuments()); }, hasPages);
}

}  // namespace wexo::app
