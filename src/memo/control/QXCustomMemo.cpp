/** @file QXCustomMemo.cpp
 *  Construction, destruction and the default behaviour of the editor control. */
#include "memo/painter/QXMemoTokenizerResume.h"
#include "memo/control/QXCustomMemo.h"
#include "memo/lsp/QXMemoLSP.h"
#include "memo/hexview/QXHexView.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>

#include <condition_variable>
#include <deque>
#include <thread>

#include "memo/bookmarks/QXMemoBookmarks.h"
#include "memo/colors/QXMemoColors.h"
#include "memo/find/QXMemoFind.h"
#include "memo/folding/QXMemoFolding.h"
#include "memo/wrap/QXMemoRewrap.h"
#include "memo/wrap/QXMemoWrap.h"
#include "memo/column/QXMemoColumn.h"
#include "memo/highlights/QXMemoHighlights.h"
#include "memo/carets/QXMemoCarets.h"
#include "memo/completion/QXMemoCompletion.h"
#include "memo/syncedit/QXMemoSyncEdit.h"
#include "memo/spelling/QXMemoSpelling.h"
#include "memo/urls/QXMemoUrls.h"
#include "memo/hints/QXMemoHints.h"
#include "memo/export/QXMemoExport.h"
#include "memo/matching/QXMemoMatching.h"
#include "memo/lexer/QXMemoSyntax.h"
#include "memo/worker/BkThread.h"
#include "memo/control/QXMemoUtils.h"
#include "memo/view/QXMemoFonts.h"
#include "platform/Codec.h"

namespace wexo {

namespace {


// Exclamation mark .. apostrophe: the characters that end a word for caret moves.
constexpr char16_t kCachedDelimiters[] = u"!\"#\u00A4%&/()=?@\u00A3${}[]*;:,.<>|\\-+~'";
constexpr std::size_t kWorkBufferSize = 4096 + 100;
constexpr std::size_t kBufferSize = 4106;

/** Frees large documents away from the main thread, so that closing a tab over millions of rows
 *  does not freeze the window. The documents it gets are no longer reachable from any editor or
 *  worker; at exit it frees what is left and ends. */
class DocumentReaper {
public:
  DocumentReaper() : FThread([this] { Run(); }) {}
  ~DocumentReaper() {
    {
      const std::lock_guard lock(FMutex);
      FStop = true;
    }
    FWake.notify_all();
    FThread.join();
  }
  DocumentReaper(const DocumentReaper&) = delete;
  DocumentReaper& operator=(const DocumentReaper&) = delete;

  void Free(std::unique_ptr<TQXMemoStrings> document) {
    {
      const std::lock_guard lock(FMutex);
      FQueue.push_back(std::move(document));
    }
    FWake.notify_one();
  }

private:
  void Run() {
    std::unique_lock lock(FMutex);
    for (;;) {
      FWake.wait(lock, [this] { return FStop || !FQueue.empty(); });
      while (!FQueue.empty()) {
        std::unique_ptr<TQXMemoStrings> document = std::move(FQueue.front());
        FQueue.pop_front();
        lock.unlock();
        document.reset();
        lock.lock();
      }
      if (FStop) return;
    }
  }

  std::mutex FMutex;
  std::condition_variable FWake;
  std::deque<std::unique_ptr<TQXMemoStrings>> FQueue;  // guarded by FMutex
  bool FStop = false;
  std::thread FThread;
};

// Documents below this many rows are freed at once: a thread hand-over would cost more.
constexpr int kReaperRows = 100'000;

void FreeDocument(std::unique_ptr<TQXMemoStrings> document) {
  if (!document) return;
  if (document->Count() < kReaperRows) return;
  static DocumentReaper reaper;
  reaper.Free(std::move(document));
}

std::u16string JoinPath(const std::u16string& folder, const std::u16string& tail) {
  if (folder.empty()) return tail;
  if (folder.back() == u'/') return folder + tail;
  return folder + u'/' + tail;
}

}  // namespace

// One data folder for every editor, the one the unit's routines answer with.
std::u16string TQXCustomMemo::DataFolder() { return GetMemoDataFolder(); }

void TQXCustomMemo::SetDataFolder(const std::u16string& folder) {
  SetMemoDataFolder(folder);
}

TQXCustomMemo::TQXCustomMemo(QWidget* AOwner)
    : QAbstractScrollArea(AOwner),
      FoldNodeFadeTimer(10),
      FDocumentMapPreviewTimer(300),
      FAbbreviationHintTimer(300),
      FAutoCompletionHintTimer(400),
      FJSONTimer(5000),
      FMultiCursorTimer(500),
      FColorHintTimer(800),
      FScrollTimer(0),
      FScrollVTimerOff(3000),
      FScrollHTimerOff(3000),
      FAutoCompleteTimer(1000) {
  // The fold fade and the timers with handlers of this control; the ones whose work comes with
  // later units switch themselves off where they serve one delay.
  FFolding = std::make_unique<TQXMemoFolding>(*this);
  FWrap = std::make_unique<TQXMemoWrap>(*this);
  FRewrap = std::make_unique<TQXMemoRewrap>(*this);
  FColumns = std::make_unique<TQXMemoColumn>(*this);
  FMatching = std::make_unique<TQXMemoMatching>(*this);
  FBookmarks = std::make_unique<TQXMemoBookmarks>(*this);
  FFind = std::make_unique<TQXMemoFind>(*this);
  FHighlights = std::make_unique<TQXMemoHighlights>(*this);
  FCarets = std::make_unique<TQXMemoCarets>(*this);
  FSyncEditor = std::make_unique<TQXMemoSyncEdit>(*this);
  FSpelling = std::make_unique<TQXMemoSpelling>(*this);
  FColorValues = std::make_unique<TQXMemoColors>(*this);
  FUrls = std::make_unique<TQXMemoUrls>(*this);
  FHints = std::make_unique<TQXMemoHints>(*this);
  FoldNodeFadeTimer.SetOnTimer([this] { FoldNodeFadeTimerTick(); });
  FDocumentMapPreviewTimer.SetOnTimer([this] { FDocumentMapPreviewTimer.SetEnabled(false); });
  FAbbreviationHintTimer.SetOnTimer([this] { FAbbreviationHintTimer.SetEnabled(false); });
  FAutoCompletionHintTimer.SetOnTimer([this] { FAutoCompletionHintTimer.SetEnabled(false); });
  FJSONTimer.SetOnTimer([this] { JSONTimerTick(); });
  FMultiCursorTimer.SetOnTimer([this] { MultiCursorTimerTimer(); });
  FColorHintTimer.SetOnTimer([this] {
    FColorHintTimer.SetEnabled(false);
    // A colour under the pointer shows the colour hint; otherwise the other hints answer the rest.
    if (!FColorValues->ShowColorHint()) FHints->MouseRest();
  });
  FScrollTimer.SetOnTimer([this] { ScrollTimerTick(); });
  FScrollVTimerOff.SetOnTimer([this] { VertScrollBarHideTimerTick(); });
  FScrollHTimerOff.SetOnTimer([this] { HorzScrollBarHideTimerTick(); });
  FAutoCompleteTimer.SetOnTimer([this] { AutoCompleteTimerTick(); });

  FGate = platform::qt::MainThreadGate::Create();

  // Delimiters and braces.
  FCachedDelimiters = kCachedDelimiters;
  FSelectDelimiters = FCachedDelimiters + u" \t";
  FSelectDelimitersAlt = u"{}[]<>.,;: \t";
  FLeftBraces = u"({[\"'";
  FRightBraces = u")}]\"'";
  FTaglines.fill(-1);

  FMonitorLogFileOptions = std::make_unique<TElWideStringList>();
  FCodeExplorerTagsList = std::make_unique<TElWideStringList>();
  ClearEditorConfigProperties();

  // The line panel: shown while the vertical thumb is dragged.
  FLinePanel = new QLabel(viewport());
  FLinePanel->setFixedSize(100, 26);
  QFont panelFont = FLinePanel->font();
  panelFont.setPointSize(8);
  FLinePanel->setFont(panelFont);
  FLinePanel->setAlignment(Qt::AlignCenter);
  FLinePanel->hide();
  FLSPDiagnostics = std::make_unique<TElWideStringList>();
  FLSP = std::make_unique<TQXMemoLSP>(*this);

  FHighlightExpressionList = std::make_unique<TElWideStringList>();
  FTodoList = std::make_unique<TElWideStringList>();
  FDoubleClickTime = QGuiApplication::styleHints() != nullptr ? QGuiApplication::styleHints()->mouseDoubleClickInterval() : 400;

  FDefaultEncoding = platform::defaultEncoding();
  FModifiedAndSaved = false;
  FSelectionColor = colors::clHighlight;

  FForcewrapLength = 4096;
  for (std::u16string* buffer : {&FS, &FST, &FWT, &FSD, &FCW, &FWB, &FWC, &FSW, &FSUC, &FFindBuf}) buffer->reserve(kWorkBufferSize);
  FBuffer.reserve(kBufferSize);

  FMacroFolder = JoinPath(DataFolder(), u"Data/Macros/");
  FMacroHolder.SetSavePath(FMacroFolder);
  FTextCoding = TTextCoding::tcAnsi;

  FHighlightSelections = std::make_unique<TElWideStringList>();
  FHighlightWords = std::make_unique<TElWideStringList>();
  FHighlightFinds = std::make_unique<TElWideStringList>();

  // The vertical cursor line: a one-pixel child shape that follows the caret.
  FCursorLine = new QFrame(viewport());
  FCursorLine->setFrameShape(QFrame::VLine);
  FCursorLine->setEnabled(false);
  FCursorLine->hide();

  resize(100, 40);
  setFocusPolicy(Qt::StrongFocus);
  setAcceptDrops(true);  // text moved between editors and files handed to the host
  viewport()->setAcceptDrops(true);
  viewport()->setCursor(Qt::IBeamCursor);
  setFrameShape(QFrame::NoFrame);

  // Fonts: the main and the alternative font, and the print font.
  FFont = QFont(QStringLiteral("Courier New"), 10);
  FFont.setStyleHint(QFont::Monospace);
  FAltFont = FFont;
  FPrintFont = QFont(QStringLiteral("Courier New"));
  FPrintFont.setStyleHint(QFont::Monospace);
  setFont(FFont);
  // Stored as fonts store heights: negative character pixels at 96 DPI (10 points: -13).
  FFontHeight = FAltFontHeight = -13;

  Html = std::make_unique<TQXMemoStrings>(nullptr);
  FTabSize = 4;
  FMargin = 1;
  FAutoIndent = true;

  // The document: one empty row, added without notification.
  FLines = std::make_unique<TQXMemoStrings>(this);
  FLines->InsertRowRaw(0, u"");
  FLines->SetOnChange([this](TObject*) {
    ++FStoreChanges;
    if (OnChange) OnChange(this);
  });
  // What the measures keep of long rows goes with any recorded edit or change the store reports.
  FMemoFonts.SetTextStamp([this] { return TextStamp(); });

  FSpellLineColor = colors::clRed;
  FSpellLineWidth = 1;
  FNodeIndex = 2;

  FScrollBars = TScrollStyle::ssBoth;
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  verticalScrollBar()->setSingleStep(1);
  horizontalScrollBar()->setSingleStep(1);
  ConnectScrollBars();  // view

  FScrollMode = TScrollMode::smAuto;
  // Completion takes over its three timers' handlers.
  FCompletion = std::make_unique<TQXMemoCompletion>(*this);
  FHexViewer = std::make_unique<TQXHexView>(*this);
  // The selected entry's help goes to the hint window; no entry hides it.
  FCompletion->OnItemHint = [this](const std::u16string& text, TObject* entry, bool bEmmet, bool bWordInText) {
    if (text.empty() && entry == nullptr) FHints->HideInsightHint();
    else FHints->ShowHelpInsightHint(text, bEmmet, bWordInText, entry);
  };

  FGutter = std::make_unique<TQXGutter>();
  FGutter->Memo = this;
  FRuler = std::make_unique<TQXRuler>();
  FRuler->Memo = this;

  FontChanged();

  // The worker starts halted: it idles until the host releases it after loading.
  FHaltBkThread.store(true, std::memory_order_relaxed);  // halted before its first cycle
  CreateWorker();
  HaltWorker();
}

TQXCustomMemo::~TQXCustomMemo() {
  // The worker goes first: everything below frees what it reads.
  FClosing.store(true, std::memory_order_relaxed);
  StopTimersAndThreads(true);
  if (FGate) FGate->Close();

  OnGetAutoCompletionList = nullptr;
  OnInsertAutoCompletionEntry = nullptr;
  OnGetTagCompletionList = nullptr;
  OnInsertTagCompletionEntry = nullptr;
  OnGetTagkeyCompletionList = nullptr;
  OnInsertTagkeyCompletionEntry = nullptr;
  OnGetStopTagCompletionList = nullptr;
  OnInsertStopTagCompletionEntry = nullptr;
  OnURLClick = nullptr;
  OnAutoCompletion = nullptr;

  FMonitorLogFileOptions.reset();
  if (FCarets) FCarets->List().clear();
  FCharWidthArray.clear();
  FSyncData.aPos.clear();
  if (FLines) FLines->SetOnChange(nullptr);
  FScrollVTimerOff.SetEnabled(false);
  FScrollHTimerOff.SetEnabled(false);
  FCodeExplorerTagsList.reset();
  FTodoList.reset();
  FHighlightSelections.reset();
  FHighlightWords.reset();
  FHighlightFinds.reset();
  FLSPDiagnostics.reset();
  FHighlightExpressionList.reset();
  // Nothing reads the document any more (the worker is joined): a large one is freed away from
  // the main thread.
  FreeDocument(std::move(FLines));
  Html.reset();
  FGutter.reset();
  FRuler.reset();
  FWWList.clear();
  FLineBitmap.reset();
  FFontWeight.reset();
  FFontWeightAlt.reset();
  FScrollTimer.SetEnabled(false);
  FLetRefresh = false;
  FBmpOut.reset();
  FBmpOutTemp.reset();
  FBmpDocMapOut.reset();
}

// ---- Lifecycle ---------------------------------------------------------------------------------

void TQXCustomMemo::StopTimersAndThreads(bool bFreeThreads) {
  FClosing.store(true, std::memory_order_relaxed);
  FWorkerActive.store(false, std::memory_order_relaxed);
  FHaltBkThread.store(true, std::memory_order_relaxed);
  FJSONTimer.SetEnabled(false);
  FMultiCursorTimer.SetEnabled(false);
  FColorHintTimer.SetEnabled(false);
  FAutoCompleteTimer.SetEnabled(false);
  if (FCompletion) FCompletion->Closing();
  if (bFreeThreads) StopBackgroundThread(true);
}

bool TQXCustomMemo::IsValid() const { return isEnabled() && !Closing() && parentWidget() != nullptr; }

bool TQXCustomMemo::HasFocus() const { return FHasCaret; }

void TQXCustomMemo::SetFocus() {
  if (!isEnabled() || !isVisible() || focusPolicy() == Qt::NoFocus) return;
  try {
    setFocus(Qt::OtherFocusReason);
  } catch (...) {
    // A failed focus change is not the user's concern.
  }
  FLetShowDocumentMapHandle = true;
}

void TQXCustomMemo::EnterMemoLock() { FLock.lock(); }

void TQXCustomMemo::LeaveMemoLock() { FLock.unlock(); }

void TQXCustomMemo::ClearEditorConfigProperties() {
  FEdCfg_Charset.clear();
  FEdCfg_EndOfLine.clear();
  FEdCfg_IndentSize = -1;
  FEdCfg_IndentStyle.clear();
  FEdCfg_InsertFinalNewline.clear();
  FEdCfg_TabWidth = -1;
  FEdCfg_TrimTrailingWhitespace.clear();
}

// ---- Default behaviour of the virtual operations (their units fill them in) -------------------

void TQXCustomMemo::InvalidateNodes(bool /*bFullPaint*/, int /*ay*/, int /*by*/) {}

bool TQXCustomMemo::IsWordSeparator(char16_t c) const { return FCachedDelimiters.find(c) != std::u16string::npos || IsBlankChar(c); }

bool TQXCustomMemo::IsTokenSeparator(char16_t c) const { return IsWordSeparator(c); }

bool TQXCustomMemo::IsBlankChar(char16_t c) const { return c == u'\t' || c == u' ' || c == u'\u00A0' || c == u'\u00B7'; }

void TQXCustomMemo::DoSelectionChange(bool bMultiSelectionChange) {
  if (OnSelectionChange) OnSelectionChange(this, bMultiSelectionChange);
}

void TQXCustomMemo::DoStatusChange() {
  if (OnStatusChange) OnStatusChange(this);
}

std::uint64_t TQXCustomMemo::TextStamp() const noexcept {
  return InternalUndoList().StateId() * 0x9E3779B97F4A7C15ULL + FStoreChanges;
}

void TQXCustomMemo::LinesChanged(bool bRedraw, bool /*bNew*/, bool /*SetCaret*/) {
  if (Closing()) return;
  if (FLSPSyncronized) FLSP->CheckShape();
  if (FBookmarks) FBookmarks->RowsChanged();
  // An edit at a folded head (Enter in it, a join below it) never leaves text in hidden rows.
  if (FoldingActive()) FFolding->KeepFoldsWholeAfterEdit();
  if (bRedraw) Invalidate();
  // Edits put the caret in place without its setters: whoever shows the caret's place hears of
  // it here (Enter, a paste, an undo step).
  if (!CanCopy()) {
    if (OnCursorChange) OnCursorChange(this);
  } else {
    DoSelectionChange(false);
  }
}





void TQXCustomMemo::PlaceGutter() {
  if (FBorderStyle == TBorderStyle::bsSingle) {
    FGutter->FLeft = FCtl3D ? 2 : 1;
    FGutter->FTop = FGutter->FLeft;
    FGutter->FWidth = FGutterWidth;
  } else {
    FGutter->FLeft = 0;
    FGutter->FTop = 0;
    FGutter->FWidth = FGutterWidth + 2;
  }
}



void TQXCustomMemo::ClearLineStylesFrom(int Row) {
  if (FLines) LineStyles().ClearLineStylesFrom(Row);
  StatesDroppedFrom(Row);
}

void TQXCustomMemo::StatesDroppedFrom(int Row) {
  if (FBkThread) FBkThread->RowsChangedFrom(Row);
  // The worker stores the dropped states again in the background, so that a later paint far
  // below the edit does not scan every row from it on the window's thread.
  if (FHasSyntaxStyles && FLines && Row < FLines->Count()) RequestFullScanFromWorker();
}

// ---- Timers ------------------------------------------------------------------------------------

void TQXCustomMemo::JSONTimerTick() {
  FJSONTimer.SetEnabled(false);
  SetUpdateCodeExplorerTags(true);
}



void TQXCustomMemo::AutoCompleteTimerTick() { FCompletion->AutoCompleteTimerTick(); }

// ---- Events of the widget ----------------------------------------------------------------------


void TQXCustomMemo::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  if (!Closing()) ResizeEditor();
}

void TQXCustomMemo::showEvent(QShowEvent* event) {
  QAbstractScrollArea::showEvent(event);
  UpdateWorkerActive();
}

void TQXCustomMemo::hideEvent(QHideEvent* event) {
  QAbstractScrollArea::hideEvent(event);
  UpdateWorkerActive();
}

void TQXCustomMemo::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) UpdateWorkerActive();
}

void TQXCustomMemo::UpdateWorkerActive() {
  FWorkerActive.store(!Closing() && isVisible(), std::memory_order_relaxed);
}

}  // namespace wexo
