/** @file MainFormResults.cpp
 *  The results part of the search panel, the count dialog, the find-in-files dialog and opening
 *  a hit in its document. */
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/commands/Actions.h"
#include "app/commands/MainMenus.h"
#include "app/program/Main.h"
#include "app/search/dialogs/FindInFilesForm.h"
#include "app/search/dialogs/SearchCountForm.h"
#include "app/search/results/SearchResultsDelegate.h"
#include "app/search/results/SearchResultsView.h"
#include "app/search/thread/WindowSearch.h"
#include "app/window/MainForm.h"
#include "memo/control/QXMemo.h"
#include "text/ini/MemIni.h"

namespace wexo::app {

namespace {

/** The find panel's rows (the find panel makes them), hidden while the results show. */
void HideFindRows(QWidget* host) {
  if (host == nullptr) return;
  // The rows are looked up by object name, so renaming them where they are made would leave them
  // showing above the results. A missing row is passed over.
  for (const char* name : {"ToolBarFind", "ToolBarReplace"}) {
    if (auto* row = host->findChild<QWidget*>(QString::fromLatin1(name))) row->hide();
  }
}

// Tries the find row's size hint, then the host's font height plus 10, then 26 when there is no
// host. ShowSearchResults takes five times this as its default height, so 26 gives 130.
int FindRowHeight(const QWidget* host) {
  if (host != nullptr) {
    // The size hint is asked, not the present height, because ShowSearchResults has already hidden
    // the row by then.
    if (const auto* row = host->findChild<QWidget*>(QStringLiteral("ToolBarFind")); row != nullptr && row->sizeHint().height() > 0) {
      return row->sizeHint().height();
    }
    return host->fontMetrics().height() + 10;
  }
  return 26;
}

// Handle 1 lies between the first and second widget, so it needs at least two of them; Qt keeps
// handle 0 hidden.
void ShowSplitterHandle(QSplitter* splitter, bool show) {
  if (splitter != nullptr && splitter->count() > 1 && splitter->handle(1) != nullptr) splitter->handle(1)->setVisible(show);
}

}  // namespace

// Builds the results widgets once, guarded by ExtSearchView, and then connects the search, the
// splitter, the action and the menu item to them. Search() comes first because the view needs its
// model.
void TMainForm::BindResultsActions() {
  search::TWindowSearch& s = Search();
  if (ResultsHost != nullptr && ExtSearchView == nullptr) {
    SearchResultHeader = new search::TSearchResultHeader(ResultsHost);
    ExtSearchView = new search::TSearchResultsView(ResultsHost);
    auto* delegate = new search::TSearchResultsDelegate(ExtSearchView);
    // The active editor is asked on each call, so the look follows a change of tab. Without an
    // editor there is no hex look to report.
    delegate->HexLook = [this]() -> std::optional<search::THexLook> {
      const TQXMemo* memo = GetMemoControl(-1);
      if (memo == nullptr) return std::nullopt;
      return search::THexLook{memo->BinaryMode() ? 2 : 4, memo->HexTextAsAscii()};
    };
    ExtSearchView->setItemDelegate(delegate);
    // The view only borrows the model; the TWindowSearch object owns it.
    ExtSearchView->setModel(s.ResultsModel.get());
    if (auto* layout = qobject_cast<QVBoxLayout*>(ResultsHost->layout())) {
      layout->addWidget(SearchResultHeader);
      // The stretch of 1 gives the view the spare height, while the header keeps its own.
      layout->addWidget(ExtSearchView, 1);
    }
    ResultsHost->hide();
    connect(SearchResultHeader->btnCloseSearchResult, &QToolButton::clicked, this, [this] {
      // Hides the whole panel and not just the results host; SearchResultsVisible then answers
      // false because it tests the panel too.
      if (SearchPanel != nullptr) SearchPanel->hide();
    });
    connect(ExtSearchView, &search::TSearchResultsView::OpenRequested, this,
            [this](const QModelIndex& index) { OpenSearchResult(index); });
  }
  // Called after each batch of hits and once at the end of a search. Rows are published before the
  // caption is set; the caption stays empty during a listing search, since ClearResults empties it
  // and only the end handler fills it.
  s.OnChanged = [this] {
    search::TWindowSearch& search = Search();
    if (search.ResultsModel) search.ResultsModel->Publish();
    if (SearchResultHeader != nullptr) SearchResultHeader->SetCaption(search.ResultHeader);
  };
  // The panel's height is the user's to drag only while the results show.
  ShowSplitterHandle(Splitter1, false);
  if (Splitter1 != nullptr) {
    connect(Splitter1, &QSplitter::splitterMoved, this, [this](int, int) { Splitter1PositionChanged(); });
  }
  if (FActionList != nullptr) {
    FActionList->Bind("FindInFilesAction", [this] { FindInFilesActionExecute(); }, [] { return TActionState{true, false}; },
                      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F)});
  }
  if (FMainMenus != nullptr) {
    FMainMenus->BindItem("emsShowSearchResult", [this] { emsShowSearchResultClick(); });
    FMainMenus->SearchResultsShown = [this] { return SearchResultsVisible(); };
  }
}

// isHidden tells whether a widget itself was hidden, not whether it is on the screen. A hidden
// parent does not show in it, so panel, host and header are each tested.
bool TMainForm::SearchResultsVisible() const {
  return SearchPanel != nullptr && !SearchPanel->isHidden() && ResultsHost != nullptr && !ResultsHost->isHidden() &&
         SearchResultHeader != nullptr && !SearchResultHeader->isHidden();
}

void TMainForm::ShowSearchResults(bool bShow) {
  if (SearchPanel == nullptr || ResultsHost == nullptr) return;
  if (bShow) {
    if (SearchPanel->isHidden()) SearchPanel->show();
    HideFindRows(FindRowsHost);
    ResultsHost->show();
    if (SearchResultHeader != nullptr) SearchResultHeader->show();
    const int fallback = 5 * FindRowHeight(FindRowsHost);
    // A stored height of zero or less is replaced by the default. With a find row 30 high, that is
    // 150.
    const int height = SettingsIni != nullptr ? SettingsIni->ReadInteger(u"EditorMisc", u"SearchResultHeight", fallback) : fallback;
    SetSearchPanelHeight(height > 0 ? height : fallback);
    ShowSplitterHandle(Splitter1, true);
  } else {
    // Only the results go. The panel and the find rows are left to the caller, as
    // emsShowSearchResultClick does with the panel.
    ResultsHost->hide();
    ShowSplitterHandle(Splitter1, false);
  }
}

void TMainForm::emsShowSearchResultClick() {
  // The state is read before anything changes, because the next two calls alter what
  // SearchResultsVisible reports.
  const bool show = !SearchResultsVisible();
  if (SearchPanel != nullptr) SearchPanel->setVisible(show);
  ShowSearchResults(show);
}

void TMainForm::Splitter1PositionChanged() {
  // A height is stored only while the results show, so dragging the panel in another state cannot
  // overwrite the results' height.
  if (SettingsIni == nullptr || SearchPanel == nullptr || !SearchResultsVisible()) return;
  SettingsIni->WriteInteger(u"EditorMisc", u"SearchResultHeight", SearchPanel->height());
}

void TMainForm::SearchResultsEnded() {
  if (ExtSearchView == nullptr) return;
  // The end handler calls this after OnChanged has published the last hits, so the view already
  // has its rows.
  ExtSearchView->SetExpanded(0, true);
}

// Goes to the hit in three steps: switch to the file's tab if it is open, try to select, and
// otherwise open the file and try again. The select step checks the active document's path itself,
// so neither attempt relies on the tab switch or the open having worked.
void TMainForm::OpenSearchResult(const QModelIndex& item) {
  const search::TSearchResultsModel* model = Search().ResultsModel.get();
  // Rejects an index from another model, whose row and parent would mean nothing to HitAt.
  if (model == nullptr || !item.isValid() || item.model() != model) return;
  // A file node opens its first hit.
  const QModelIndex hitIndex = search::TSearchResultsModel::IsFile(item) ? model->index(0, 0, item) : item;
  const std::optional<search::TResultHit> hit = model->HitAt(hitIndex);
  if (!hit) return;
  const QString file = QString::fromStdU16String(hit->File);
  const auto select = [this, &file, &hit]() {
    TQXMemo* memo = GetMemoControl(-1);
    // Only in the hit's own document: an open that failed leaves another one active.
    if (memo == nullptr || QString::fromStdString(memo->FilePath()) != file) return false;
    FFindNew = false;
    memo->ShowFindSelection(hit->Line, hit->PosX, hit->Length);
    memo->setFocus();
    return true;
  };
  if (const int page = FindDocMemo(file); page >= 0 && PageControl1 != nullptr) PageControl1->setCurrentIndex(page);
  if (select()) return;
  // A file deleted since the search is dropped here without a message, before anything is opened.
  if (!QFileInfo::exists(file)) return;
  OpenDocument(file, 50001, false, false, false, false, QString(), false);
  select();
}

void TMainForm::FindInFilesActionExecute() { ShowFindInFilesDialog(); }

void TMainForm::ShowFindInFilesDialog() {
  auto* form = new search::TFindInFilesForm(SettingsIni, this);
  // The dialog is shown with open(), which returns at once, so nobody here waits to delete it; it
  // deletes itself when closed.
  form->setAttribute(Qt::WA_DeleteOnClose);
  // The search runs in the window that opened the dialog.
  QPointer<TMainForm> window(this);
  // Runs long after this method has returned. The guarded pointer is captured by value and turns
  // null if the window is destroyed.
  form->OnSearch = [window](const search::TFindInFilesRequest& request) {
    if (!window) return;
    // Text and options are stored first because FindInFiles reads them from the window. It sets
    // the remaining flags, such as the scope, itself.
    window->FFindText = request.FindText;
    search::TAdvSearchOptions& o = window->FAdvSearchOpt;
    o.bCase = request.Case;
    o.bMatchWord = request.Word;
    o.bRegular = request.RegEx;
    o.bSkipComments = request.SkipComments;
    o.bSkipStrings = request.SkipStrings;
    o.bSkipTags = request.SkipTags;
    o.sFolder = request.Folder.toStdU16String();
    o.sFileTypes = request.FileMask.toStdU16String();
    window->FindInFiles(request.OpenFiles, request.SubFolders);
  };
  form->open();
}

void TMainForm::ShowSearchCount() {
  const search::TWindowSearch& s = Search();
  // The end handler of a count sets HasCount; before the first one there is nothing to show.
  if (!s.HasCount) return;
  auto* form = new search::TSearchCountForm(this);
  form->setAttribute(Qt::WA_DeleteOnClose);
  form->lblInfo1->setText(s.LastCount.Info1);
  form->lblInfo2->setText(s.LastCount.Info2);
  QStringList lines;
  lines.reserve(static_cast<qsizetype>(s.LastCount.Lines.size()));
  for (const std::u16string& line : s.LastCount.Lines) lines << QString::fromStdU16String(line);
  form->memo->setPlainText(lines.join(QLatin1Char('\n')));
  form->open();
}

}  // namespace wexo::app
