/** @file MainFormSearch.cpp
 *  The window's searches on the search thread: the requests (find all, count, replace all, find
 *  in files), starting one search at a time, receiving its hits, and the end handler's summary. */
#include <QApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QLocale>
#include <QTimer>

#include <algorithm>
#include <utility>

#include "app/search/engine/FindTexts.h"
#include "app/search/thread/WindowSearch.h"
#include "app/settings/LanguageFiles.h"
#include "app/window/MainForm.h"
#include "app/window/StatusBar.h"
#include "memo/control/QXMemo.h"
#include "text/strings/QXUniUtils.h"

namespace wexo::search {

namespace {

/** The window as the search thread sees it. */
class TWindowSearchHost final : public TMemoSearchHost {
public:
  explicit TWindowSearchHost(app::TMainForm& form) noexcept : FForm(form) {}

  QObject* StepContext() override { return &FForm; }
  // A closing window reports no tabs, so the search finds no documents to step through.
  int TabCount() override { return FForm.FClosingApplication ? 0 : FForm.GetPageCount(); }
  // The views are told once per batch, after the last hit is stored, which spares them an update
  // for every hit.
  void AddSearchItems(std::vector<TSearchHit>&& hits) override {
    for (const TSearchHit& hit : hits) FForm.AddSearchItem(hit);
    if (const auto& changed = FForm.Search().OnChanged) changed();
  }
  void SetSearchCount(int count) override { FForm.SetSearchCount(count); }
  void SearchProgress(TSearchPhase phase, double fraction) override {
    const QString what = phase == TSearchPhase::Replacing ? app::LangString(u"FindReplace", u"911", u"Replacing...")
                                                          : app::LangString(u"FindReplace", u"909", u"Searching...");
    // Only the %1 is a placeholder; the percent sign behind it stays. The fraction is clamped and
    // cut, not rounded: 0.428 shows 42%, 1.7 shows 100%.
    const QString text = what + QStringLiteral(" %1%  ").arg(static_cast<int>(std::clamp(fraction, 0.0, 1.0) * 100)) +
                         app::LangString(u"FindReplace", u"910", u"(Esc stops)");
    FForm.StatusBar->SetSimpleText(text);
    FForm.StatusBar->SetSimplePanel(true);
    // Tells the end handler that the status bar was taken over by progress and has to be cleared.
    FForm.Search().ProgressShown = true;
  }
  void SearchDone(const TSearchOutcome& outcome) override { FForm.AdvSearchThreadsDone(outcome); }

protected:
  TQXMemo* ActiveEditor() override { return FForm.FClosingApplication ? nullptr : FForm.GetMemoControl(-1); }
  // Gives the first valid editor among the tab's controls. If that one is closing, the answer is
  // null, and the controls behind it are not tried.
  TQXMemo* EditorOfTab(int tab) override {
    if (FForm.FClosingApplication) return nullptr;
    const int controls = FForm.GetTabSheetControlCount(tab);
    for (int control = 0; control < controls; ++control) {
      QWidget* widget = FForm.GetTabSheetControl(tab, control);
      if (app::TMainForm::IsValidMemo(widget)) {
        // The cast relies on IsValidMemo having accepted the widget just before.
        auto* editor = static_cast<TQXMemo*>(widget);
        return editor->Closing() ? nullptr : editor;
      }
    }
    return nullptr;
  }

private:
  app::TMainForm& FForm;
};

/** Escape stops the running search, wherever the keyboard is. */
class TEscapeStops final : public QObject {
public:
  // Installed on the application, so it sees keys before the focused widget does. It lives from
  // StartSearchThread to AdvSearchThreadsDone.
  explicit TEscapeStops(app::TMainForm& form) : FForm(form) { qApp->installEventFilter(this); }
  ~TEscapeStops() override { qApp->removeEventFilter(this); }
  TEscapeStops(const TEscapeStops&) = delete;
  TEscapeStops& operator=(const TEscapeStops&) = delete;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    static_cast<void>(watched);
    // The type test has to come first, since only a key event may be cast to QKeyEvent. Returning
    // false lets the event go on to its target.
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) return false;
    // Escape keeps its usual meaning when no search runs or when another window, such as a dialog,
    // is active.
    if (!FForm.SearchRunning() || !FForm.isActiveWindow()) return false;
    FForm.CancelSearch();
    // The key is used up, so the focused widget does not act on the same Escape.
    return true;
  }

private:
  app::TMainForm& FForm;
};

QString Quoted(const std::u16string& text) { return QLatin1Char('"') + QString::fromStdU16String(text) + QLatin1Char('"'); }

/** The first occurrence of a placeholder replaced; a text without it stays as it is. */
QString ReplaceFirst(QString text, const QString& placeholder, const QString& value) {
  const qsizetype at = text.indexOf(placeholder);
  if (at >= 0) text.replace(at, placeholder.size(), value);
  return text;
}

/** A binary document's match as the count lists it: its units as hex, then the text. */
std::u16string HexListEntry(const std::u16string& match) {
  QString hex;
  // Each unit is padded to at least two digits by itself: a line feed gives 0A, and the match AB
  // gives 4142, followed by two spaces and the text. A unit above FF takes more digits.
  for (const char16_t unit : match) hex += QString::number(unit, 16).toUpper().rightJustified(2, QLatin1Char('0'));
  std::u16string shown = match;
  // Works on the copy, because the hex part and the caller's match must keep the real characters.
  ShowControlCharsAnsi(shown, true);
  return hex.toStdU16String() + u"  " + shown;
}

/** A replace's summary in the status bar's single panel, for five seconds. */
void ShowReplaceResult(app::TMainForm& form, const QString& text) {
  form.FReplaceResultString = text;
  form.StatusBar->SetSimpleText(text);
  form.StatusBar->SetSimplePanel(true);
  // Starting a running timer begins its interval anew, so a second message also gets its full five
  // seconds.
  if (form.ReplaceResultInStatusbarTimer != nullptr) form.ReplaceResultInStatusbarTimer->start(5000);
}

THexForm HexFormOf(const TQXMemo& editor) {
  // Binary mode is tested first and wins when the hex view is on as well.
  if (editor.BinaryMode()) return THexForm::Bytes;
  if (editor.HexView()) return THexForm::HexView;
  return THexForm::None;
}

}  // namespace

// Counts a text and remembers it in order of first appearance. Adding a, b, a leaves the texts a
// and b with counts 2 and 1, and returns true, true, false.
bool TFindMatchList::Add(const std::u16string& text) {
  // try_emplace leaves an existing count alone and enters 0 for a new text, so the increment below
  // is right in both cases.
  auto [it, added] = FCounts.try_emplace(text, 0);
  ++it->second;
  if (added) FTexts.push_back(text);
  return added;
}

int TFindMatchList::CountOf(const std::u16string& text) const {
  const auto it = FCounts.find(text);
  return it == FCounts.end() ? 0 : it->second;
}

TWindowSearch::TWindowSearch(app::TMainForm& form)
    : Host(std::make_unique<TWindowSearchHost>(form)),
      FolderSearch(DefaultFolderSearch()),
      ResultsModel(std::make_unique<TSearchResultsModel>(Results)) {}

TWindowSearch::~TWindowSearch() {
  // The window is going: the worker is let go without one more step on it.
  if (Thread) Thread->Stop(false);
  // The thread was built with a reference to Host, so it is destroyed while Host still exists.
  Thread.reset();
  // The views let go of the model before the store goes.
  ResultsModel.reset();
}

// These belong together. A path left in FSearchFiles would keep AddSearchItem from making a node
// for that file, and an old FExSearchNode would point into the emptied store.
void TWindowSearch::ClearResults() {
  FSearchFiles.clear();
  ResultsModel->Clear();
  FExSearchNode = -1;
  ResultHeader.clear();
  UnreadableFiles.clear();
  SkippedFiles.clear();
  HiddenSkipped.clear();
}

// Defined here, where TWindowSearch is a complete type, so that its destructor runs on delete.
void TWindowSearchDeleter::operator()(TWindowSearch* search) const noexcept { delete search; }

}  // namespace wexo::search

namespace wexo::app {

using search::TAdvSearchOptions;
using search::TSearchError;

// Makes the search state on first use and connects the message timer at the same time, so that
// connection is made once. CancelSearch and SearchRunning test FSearch directly, which keeps a
// mere question from creating it.
search::TWindowSearch& TMainForm::Search() {
  if (!FSearch) {
    FSearch.reset(new search::TWindowSearch(*this));
    if (ReplaceResultInStatusbarTimer != nullptr) {
      connect(ReplaceResultInStatusbarTimer, &QTimer::timeout, this, [this] { ReplaceResultInStatusbarTimerTimer(); });
      FSearch->TimerConnected = true;
    }
  }
  return *FSearch;
}

// Lists or counts the matches in the active document. FAdvSearchOpt lives on between searches, so
// each request sets its scope and action flags in full: a bReplace left over from ReplaceAll would
// otherwise turn this into a replacement. Matching options such as bCase are left as they are.
void TMainForm::FindAll(bool bFromCursor, bool bSelection, bool bCount) {
  TQXMemo* memo = GetMemoControl(-1);
  if (memo == nullptr) return;
  TAdvSearchOptions& o = FAdvSearchOpt;
  o.sFind = search::ConvertFindText(FFindText.toStdU16String(), search::HexFormOf(*memo));
  o.sReplace = FReplaceText.toStdU16String();
  o.bFromCursor = bFromCursor;
  o.bFromSelection = bSelection;
  o.bCount = bCount;
  o.bCurrent = true;
  o.bListItemsFound = !bCount;
  o.bReplace = o.bBackup = o.bBackToFile = o.bBackToFolder = o.bAllOpen = o.bFolder = o.bProject = false;
  o.bSubFolders = o.bSilent = o.bExtendedSearch = false;
  // Tested before anything is cleared, so an empty search text leaves the earlier results in
  // place.
  if (o.sFind.empty()) return;
  // A count answers in its own dialog, so the listed results of an earlier search stay.
  if (!bCount) {
    Search().ClearResults();
    ShowSearchResults(true);
  }
  StartSearchThread();
}

// Takes both texts from the caller, not from FFindText and FReplaceText, and lists the hits in the
// results panel.
void TMainForm::ReplaceAll(bool bFromCursor, const QString& AFindText, const QString& AReplaceText) {
  TQXMemo* memo = GetMemoControl(-1);
  if (memo == nullptr) return;
  TAdvSearchOptions& o = FAdvSearchOpt;
  // Read once, so that the find and replace texts are converted by the same rule.
  const search::THexForm form = search::HexFormOf(*memo);
  o.sFind = search::ConvertFindText(AFindText.toStdU16String(), form);
  o.sReplace = search::ConvertFindText(AReplaceText.toStdU16String(), form);
  o.bFromCursor = bFromCursor;
  o.bReplace = o.bCurrent = o.bListItemsFound = o.bListItemsReplaced = true;
  o.bFromSelection = o.bCount = o.bBackup = o.bBackToFile = o.bBackToFolder = o.bAllOpen = o.bFolder = false;
  o.bProject = o.bSubFolders = o.bSilent = o.bExtendedSearch = false;
  if (o.sFind.empty()) return;
  Search().ClearResults();
  ShowSearchResults(true);
  StartSearchThread();
}

// Searches either the open files or a folder. The folder, the file types and the matching options
// are not set here: the dialog's callback has to store them in FAdvSearchOpt before the call.
void TMainForm::FindInFiles(bool bOpenFiles, bool bSubFolders) {
  TAdvSearchOptions& o = FAdvSearchOpt;
  o.sFind = FFindText.toStdU16String();
  o.sReplace.clear();
  o.bAllOpen = bOpenFiles;
  // The opposite of bAllOpen, so exactly one of the two scopes is on.
  o.bFolder = !bOpenFiles;
  o.bSubFolders = bSubFolders;
  o.bListItemsFound = true;
  o.bReplace = o.bFromCursor = o.bFromSelection = o.bCurrent = o.bCount = o.bBackup = o.bBackToFile = false;
  o.bBackToFolder = o.bProject = o.bSilent = o.bExtendedSearch = false;
  if (o.sFind.empty()) return;
  Search().ClearResults();
  ShowSearchResults(true);
  StartSearchThread();
}

// The common end of FindAll, ReplaceAll and FindInFiles, which must have filled FAdvSearchOpt
// before. It stops a running search, resets the counters, builds the thread and starts it.
void TMainForm::StartSearchThread() {
  search::TWindowSearch& s = Search();
  // One search per window: the running one stops first, handing back what it holds, and its
  // results never mix with the new one's.
  if (s.Thread) {
    s.Thread->Stop(true);
    s.Thread.reset();
    // A stopped count's texts are dropped, or the next count would begin with them.
    s.FFindMatchList.reset();
  }
  // Starts at 1 and goes up with each replacement AddSearchItem receives, so it stands at 4 after
  // three of them.
  FReplacementCount = 1;
  if (FAdvSearchOpt.bReplace) {
    // Checked before the thread is made, so a refused replacement leaves no search running and
    // never reaches the end handler.
    if (TQXMemo* memo = GetMemoControl(-1); memo != nullptr && memo->ReadOnly()) {
      // Said, not silently skipped.
      search::ShowReplaceResult(*this, LangString(u"FindReplace", u"904", u"The document is read-only: nothing was replaced."));
      return;
    }
  }
  FSearchCount = FSearchTotal = FSearchFileNr = FSearchFileTotal = 0;
  s.FSearchFiles.clear();
  // Only a count needs the list of distinct texts; AddSearchItem and the end handler both accept
  // its absence.
  if (FAdvSearchOpt.bCount && !s.FFindMatchList) s.FFindMatchList = std::make_unique<search::TFindMatchList>();
  s.Thread = std::make_unique<search::TAdvSearchThread>(*s.Host, FAdvSearchOpt, s.FolderSearch);
  // In place before the thread starts, so Escape works from the first step on.
  if (!s.EscapeStops) s.EscapeStops = std::make_unique<search::TEscapeStops>(*this);
  s.Thread->Start();
}

void TMainForm::CancelSearch() {
  if (FSearch && FSearch->Thread) FSearch->Thread->Cancel();
}

bool TMainForm::SearchRunning() const { return FSearch && FSearch->Thread && FSearch->Thread->Running(); }

void TMainForm::AddSearchItem(const search::TSearchHit& hit) {
  search::TWindowSearch& s = Search();
  if (FAdvSearchOpt.bCount) {
    ++FSearchTotal;
    // A hit with a hex address is listed as hex and text, others as the plain match. Equal entries
    // are kept once, while FSearchTotal counts every hit.
    if (s.FFindMatchList) s.FFindMatchList->Add(hit.HexAddress.empty() ? hit.Match : search::HexListEntry(hit.Match));
  } else if (FAdvSearchOpt.bListItemsFound || FAdvSearchOpt.bListItemsReplaced) {
    search::TSearchResults& results = s.Results;
    // A path not seen before starts a new node. The hits of one file arrive together, so the
    // current node's path answers almost every time without a look-up.
    const bool current = s.FExSearchNode >= 0 && results.File(static_cast<std::size_t>(s.FExSearchNode)).Path == hit.File;
    if (!current && s.FSearchFiles.count(hit.File) == 0) {
      ++FSearchFileNr;
      // The node before gets its count now, while FSearchCount still holds it; the reset follows
      // below.
      if (s.FExSearchNode >= 0) {
        results.AppendToFileText(static_cast<std::size_t>(s.FExSearchNode), QString::number(FSearchCount).toStdU16String() + u")");
      }
      FSearchCount = 0;
      // The labels are fetched once per result set, before its first node is added.
      if (results.FileCount() == 0) {
        results.LineLabel = LangString(u"FindReplace", u"135", u"Line").toStdU16String();
        results.AddressLabel = LangString(u"FindReplace", u"198", u"Address").toStdU16String();
      }
      // The text is left open after the colon, because the file's number of hits is not known yet.
      s.FExSearchNode = static_cast<std::ptrdiff_t>(
          results.AddFile(hit.File, hit.File + u" (" + LangString(u"FindReplace", u"114").toStdU16String() + u": "));
      s.FSearchFiles.insert(hit.File);
    }
    ++FSearchCount;
    ++FSearchTotal;
    results.AddHit(hit);
  }
  if (FAdvSearchOpt.bReplace) ++FReplacementCount;
}

// The end handler shows this number for a replacement that lists no items.
void TMainForm::SetSearchCount(int n) { FSearchCount = n; }

// Ends a search on the window's side. The order matters: release the thread, clear the progress
// text, finish the texts and counts, tell the views, and only then show dialogs, so that whatever
// a dialog sets off finds the state settled.
void TMainForm::AdvSearchThreadsDone(const search::TSearchOutcome& outcome) {
  search::TWindowSearch& s = Search();
  // The ended thread goes first: whatever runs below (a message box) may start the next search.
  s.Thread.reset();
  // Takes the key filter off the application, so Escape works normally in the dialogs below.
  s.EscapeStops.reset();
  // Reads the flag and resets it in one step. If no progress was shown, the status bar is left
  // alone.
  if (std::exchange(s.ProgressShown, false)) {
    StatusBar->SetSimplePanel(false);
    StatusBar->SetSimpleText(QString());
  }
  const TAdvSearchOptions& o = outcome.Options;
  FReplaceResultString.clear();
  FReplacementCount = 1;
  s.UnreadableFiles = outcome.UnreadableFiles;
  s.SkippedFiles = outcome.SkippedFiles;
  s.HiddenSkipped = outcome.HiddenSkipped;
  FSearchFileTotal = outcome.FilesSearched;

  if ((o.bListItemsFound || o.bListItemsReplaced) && !o.bCount) {
    // The last node gets its count; the node texts stay as built.
    if (s.FExSearchNode >= 0) {
      s.Results.AppendToFileText(static_cast<std::size_t>(s.FExSearchNode), QString::number(FSearchCount).toStdU16String() + u")");
    }
    s.FExSearchNode = -1;
    const QString lead = o.bReplace ? LangString(u"FindReplace", u"170") + QStringLiteral("  ") + search::Quoted(o.sFind) +
                                          QStringLiteral(" => ") + search::Quoted(o.sReplace)
                                    : LangString(u"FindReplace", u"136") + QStringLiteral("  ") + search::Quoted(o.sFind);
    QString counts = LangString(u"FindReplace", u"116");
    // The three numbers go in one after another, each at the first place of its mark. For 12 hits
    // in 3 of 40 files, %n becomes 12, %1 becomes 3 and %2 becomes 40.
    counts = search::ReplaceFirst(counts, QStringLiteral("%n"), QString::number(FSearchTotal));
    counts = search::ReplaceFirst(counts, QStringLiteral("%1"), QString::number(FSearchFileNr));
    counts = search::ReplaceFirst(counts, QStringLiteral("%2"), QString::number(FSearchFileTotal));
    const QDateTime now = QDateTime::currentDateTime();
    // The date follows the application's default locale, while the time is always written with 24
    // hours.
    const QLocale locale;
    QString header = lead + QStringLiteral("  (") + counts + QStringLiteral(")  -  ") +
                     locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                     now.time().toString(QStringLiteral("HH:mm:ss"));
    // Files that could not be searched are said, not passed over in silence.
    if (!outcome.UnreadableFiles.empty()) {
      header += QStringLiteral("  -  ") + search::ReplaceFirst(LangString(u"FindReplace", u"903", u"%1 files could not be read"),
                                                              QStringLiteral("%1"), QString::number(outcome.UnreadableFiles.size()));
    }
    if (!outcome.SkippedFiles.empty()) {
      header += QStringLiteral("  -  ") + search::ReplaceFirst(LangString(u"FindReplace", u"907", u"%1 files were too large to search"),
                                                              QStringLiteral("%1"), QString::number(outcome.SkippedFiles.size()));
    }
    if (!outcome.HiddenSkipped.empty()) {
      header += QStringLiteral("  -  ") +
                search::ReplaceFirst(LangString(u"FindReplace", u"912", u"%1 hidden files and folders were skipped"),
                                     QStringLiteral("%1"), QString::number(outcome.HiddenSkipped.size()));
    }
    if (outcome.Cancelled) header += QStringLiteral("  -  ") + LangString(u"FindReplace", u"908", u"stopped");
    s.ResultHeader = header;
  } else if (o.bReplace) {
    search::ShowReplaceResult(
        *this, search::ReplaceFirst(LangString(u"FindReplace", u"117"), QStringLiteral("%1"), QString::number(FSearchCount)));
  }
  // Comes after the summaries and uses the same panel, so the refusal replaces a replacement
  // message shown just before.
  if (outcome.ReadOnlyRefused) {
    search::ShowReplaceResult(*this, LangString(u"FindReplace", u"904", u"The document is read-only: nothing was replaced."));
  }
  if (o.bCount) {
    // Starts from an empty record, so nothing of the previous count remains. ShowSearchCount reads
    // it below.
    s.LastCount = {};
    s.LastCount.Info1 = search::ReplaceFirst(LangString(u"FindReplace", u"118"), QStringLiteral("%1"), QString::number(FSearchTotal));
    s.LastCount.Info2 = LangString(u"FindReplace", u"189");
    s.LastCount.Total = FSearchTotal;
    // The texts are distinct, the total is not: for the matches a, b, a the dialog lists two lines
    // beside a total of 3.
    if (s.FFindMatchList) s.LastCount.Lines = s.FFindMatchList->Texts();
    s.HasCount = true;
  }
  FSearchCount = 0;
  s.FFindMatchList.reset();
  // Called once header and node texts are final. SearchResultsEnded follows because it needs the
  // published rows.
  if (s.OnChanged) s.OnChanged();
  if ((o.bListItemsFound || o.bListItemsReplaced) && !o.bCount) SearchResultsEnded();
  if (o.bCount) ShowSearchCount();

  QString message;
  // Errors come last, after partial results are already on view. Without an error the message
  // stays empty and no box appears.
  switch (outcome.Error) {
    case TSearchError::None: break;
    case TSearchError::BadPattern:
      message = LangString(u"FindReplace", u"901", u"The regular expression is not valid.");
      if (!outcome.ErrorMessage.empty()) message += QStringLiteral("\r\n\r\n") + QString::fromStdU16String(outcome.ErrorMessage);
      break;
    case TSearchError::LimitHit:
      message = LangString(u"FindReplace", u"902",
                           u"The regular expression needs too many steps on this text; the search was stopped. "
                           u"A simpler expression may find the text.");
      break;
    case TSearchError::DocumentChanged:
      message = LangString(u"FindReplace", u"905", u"The document changed while the replacements were made; nothing was replaced.");
      break;
    case TSearchError::Failed:
      message = outcome.ErrorMessage.empty() ? LangString(u"FindReplace", u"906", u"The search failed.")
                                             : QString::fromStdU16String(outcome.ErrorMessage);
      break;
  }
  if (!message.isEmpty()) Prompt(message, QString(), pbOk, TPromptType::Error);
}

void TMainForm::ReplaceResultInStatusbarTimerTimer() {
  // A QTimer repeats unless told otherwise; stopping it here makes the message end once.
  if (ReplaceResultInStatusbarTimer != nullptr) ReplaceResultInStatusbarTimer->stop();
  StatusBar->SetSimplePanel(false);
  StatusBar->SetSimpleText(QString());
}

}  // namespace wexo::app
