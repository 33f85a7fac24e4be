/** @file QXMemo.cpp
 *  Construction, destruction, overrides and the update brackets of the document editor. */
#include "memo/control/QXMemo.h"

#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>

#include <cmath>

#include "memo/clipboard/QXClipboardCapture.h"
#include "memo/spelling/QXMemoSpelling.h"
#include "memo/clips/QXMemoClips.h"
#include "memo/worker/BkThread.h"
#include "memo/wrap/QXMemoRewrap.h"
#include "platform/Dpi.h"

namespace wexo {

namespace {

// Rounding comes before the sign test, so a reading that rounds to 0 falls back to the default
// just as a missing primary screen does.
int ScreenDpi() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return platform::kDefaultDpi;
  const int dpi = platform::RoundHalfEven(screen->logicalDotsPerInch());
  return dpi > 0 ? dpi : platform::kDefaultDpi;
}

}  // namespace

// The clips and the annotation bar receive this memo in the initializer list, before the body has
// run, so their constructors must not rely on the fields set below.
TQXMemo::TQXMemo(QWidget* AOwner)
    : TQXCustomMemo(AOwner), FClips(std::make_unique<TQXMemoClips>(*this)), FAnnotationBar(std::make_unique<TQXAnnotationBar>(*this)) {
  // UpdateDPI compares against this value and returns early when the new DPI equals it.
  FCurrentDPI = ScreenDpi();
  FMonitorLogFileFollowTail = true;
  FTabShouldExpandAbbreviations = true;
  FSpaceShouldExpandAbbreviations = false;
  FUpdateAnnotationBar.store(false, std::memory_order_relaxed);
  FHasAnnotationPanel = false;
  FHaveSelNodes = false;
  FMaxBackupFiles = 3;
  FHomeEndKeysIgnoreSoftBreaks = false;
  FInitClipboardCapture = false;
  FCodeExplorerView = -1;
  FLocalRemoteID = 0;
  setGeometry(0, 0, 350, 250);
  SetBkColor(colors::clWhite);
  FDelErase = true;
  FSizeMove = false;
  FNumEveryLine = false;
  FCaseSensitive = false;
  FBookmarkColor = colors::RGB(200, 220, 255);
  FLineChangedColor = colors::RGB(255, 255, 0);
  FLineChangedSavedColor = colors::RGB(0, 255, 0);
  SetReadOnly(false);
  FClipStartLine = FClipEndLine = FClipTabIndex = -1;
  FClipTabs = 0;
  HookAbbreviationListPreview();
  // "COURIER NEW" at a character height of 13 pixels.
  QFont font(QStringLiteral("COURIER NEW"));
  font.setStyleHint(QFont::Monospace);
  font.setPixelSize(13);
  font.setBold(false);
  font.setItalic(false);
  SetFont(font);
  FontChanged();
  // Both defaults capture this memo. Assigning another handler replaces the default action, so a
  // new OnChange also takes over the repaint.
  OnGutterClick = [this](TQXCustomMemo*, int LineNo) { DefaultGutterClick(LineNo); };
  OnChange = [this](TQXCustomMemo*) { Invalidate(); };
  FAddToMRU = true;
  FTabCharsReplaced = 0;
  FTabCharsChangedLines = 0;
  FAllwaysCloseNestedNodes = false;
  FShowLineChanges = true;
  FCEList1 = std::make_unique<TElWideStringList>();
  FCEList2 = std::make_unique<TElWideStringList>();
  FCEFavoriteList = std::make_unique<TElWideStringList>();
  // The gutter's first width, measured in the control's font; every paint measures it again.
  FGutter->Memo = this;
  platform::qt::TCanvas& gutterCanvas = FGutter->bmp.Canvas();
  // Without a font name the canvas keeps the font it already has, and Init measures with that.
  if (!FMemoFonts.ControlFont().Name().empty()) gutterCanvas.Font().Assign(FMemoFonts.ControlFont());
  FGutter->Init(&gutterCanvas);
}

// The folder is set before the constructor runs, so anything done during construction already
// finds it in place.
TQXMemo* TQXMemo::CreateAndSetDataFolder(QWidget* AOwner, const std::u16string& szDataFolder) {
  SetDataFolder(szDataFolder);
  return new TQXMemo(AOwner);
}

TQXMemo::~TQXMemo() {
  // The worker reads this class's fields too: it stops before any of them goes.
  StopTimersAndThreads(true);
  // Only the panel goes here; the bar object itself lives until the members are destroyed after
  // this body.
  FAnnotationBar->FreePanel();
  OnGutterClick = nullptr;
  OnChange = nullptr;
  FCEList1.reset();
  FCEList2.reset();
  FCEFavoriteList.reset();
}

void TQXMemo::DefaultGutterClick(int LineNo) { SetCurY(LineNo); }

// While updates are held back the bar is not flagged, which is why EndUpdate lifts the hold before
// it calls this.
void TQXMemo::Invalidate() {
  TQXCustomMemo::Invalidate();
  if (!FNoUpdate && FHasAnnotationPanel) SetUpdateAnnotationBar(true);
}

// Callers that changed only content or caret pass bNew as false, as EndUpdate and
// InvalidateSearchDone do, and so skip the document-load steps.
void TQXMemo::LinesChanged(bool bRedraw, bool bNew, bool SetCaret) {
  TQXCustomMemo::LinesChanged(bRedraw, bNew, SetCaret);
  if (bNew) {  // a new document: the worker rebuilds lexer states and folds
    FClips->Exit(true);
    SetUpdateSyntax(true);
    SetUpdateFolding(true);
    Rewrap().DocumentLoaded();
    Spelling().DocumentLoaded();
  }
  FAnnotationBar->MarksChanged();
  if (FHasAnnotationPanel) SetUpdateAnnotationBar(true);
}

void TQXMemo::InvalidateLines(int ay, int by) {
  TQXCustomMemo::InvalidateLines(ay, by);
  if (FHasAnnotationPanel) SetUpdateAnnotationBar(true);
}

// Passing -1 for both lines means the full height of the gutter; otherwise ay and by may come in
// either order.
void TQXMemo::InvalidateNodes(bool bFullPaint, int ay, int by) {
  if (Closing()) return;
  // Bookmark and line-mark changes repaint the whole fold column: the bar's marks follow.
  if (bFullPaint) {
    FAnnotationBar->MarksChanged();
    if (FHasAnnotationPanel) SetUpdateAnnotationBar(true);
  }
  const int rowHeight = std::max(1, FCellSize.H);
  QRect strip(1, 0, std::max(0, FGutter->FLeft + FGutter->FWidth - 1), viewport()->height());
  if (ay == -1 && by == -1) {
    if (!bFullPaint) {
      // A partial repaint keeps only the right edge of the gutter. With rows of 16 pixels the
      // width is max(13, 15) = 15, so a strip ending at pixel 60 starts at 46.
      const int width = std::max(rowHeight - 3, 15);
      strip.setLeft(std::max(strip.left(), strip.right() + 1 - width));
    }
    viewport()->update(strip);
    return;
  }
  // Screen rows, not store rows: rows hidden by folds take no place on the screen.
  const int lastVisible = std::max(TopLine(), LastVisibleLine());
  const int first = std::clamp(std::min(ay, by), TopLine(), lastVisible);
  const int last = std::clamp(std::max(ay, by), TopLine(), lastVisible);
  const int firstRow = GetRowFromLine(first);
  const int top = firstRow * rowHeight + 1;
  // With 16-pixel rows, screen rows 2 to 4 give a top of 33 and a bottom of 33 + 48 + 1 = 82, cut
  // off at the viewport's end.
  strip.setTop(top);
  strip.setBottom(std::min(strip.bottom(), top + (GetRowFromLine(last) + 1 - firstRow) * rowHeight + 1));
  if (FShowIndentLines) viewport()->update();
  else viewport()->update(strip);
}

// Nothing is folded here: the flags only request the work.
void TQXMemo::RefreshNodes() {
  SetDoThreadInvalidate(true);
  SetUpdateFolding(true);
}

void TQXMemo::ClearSelection(bool bRedraw) { TQXCustomMemo::ClearSelection(bRedraw); }

void TQXMemo::ResizeEditor() {
  TQXCustomMemo::ResizeEditor();
  // With word wrap on, the old size is kept so that ExitSizeMove can still see the difference.
  if (!FWordWrap) FLastSize = viewport()->rect();
  // A new width re-wraps once the size has settled.
  Rewrap().CheckWidth();
}

void TQXMemo::Loaded() { ResizeEditor(); }

// Must be paired with EndUpdate. FLetRefresh is a plain flag, not a count, so the first EndUpdate
// sets it again even when calls are nested.
void TQXMemo::BeginUpdate() {
  FLetRefresh = false;
  SetNoUpdate(true);
  FLines->BeginUpdate();
}

void TQXMemo::EndUpdate() {
  FLetRefresh = true;
  SetNoUpdate(false);
  FLines->EndUpdate();
  // The flags are restored first, since the repaint requests below depend on them.
  LinesChanged(true, false, true);
  Invalidate();
}

void TQXMemo::EnterSizeMove() {
  if (Closing()) return;
  FLastSize = viewport()->rect();
  FSizeMove = true;
}

// Text is wrapped again only when it wraps at the window edge and that edge has moved. Growing
// from 800x600 to 800x700 leaves right() at 799, so it only repaints.
void TQXMemo::ExitSizeMove() {
  if (Closing()) return;
  const QRect client = viewport()->rect();
  FSizeMove = false;
  if (client != FLastSize) {
    if (FWordWrap && !FWrapAtRightMargin && client.right() != FLastSize.right()) {
      if (FMultiEditMode) ExitMultiEditMode();
      Rewrap().Start();
      ReseatSplitPartnerCaret();
    } else {
      Invalidate();
    }
    FLastSize = client;
  }
  if (!FWordWrap) Invalidate();
}

void TQXMemo::ReseatSplitPartnerCaret() {
  auto* partner = dynamic_cast<TQXCustomMemo*>(FSplitMemo);
  // The cast also yields null for a partner of another type, which is then left alone.
  if (partner == nullptr || partner->Closing()) return;
  // Through the origin and back, so that the caret lands on the partner's new rows.
  const int x = partner->CurX(), y = partner->CurY();
  partner->SetTextCursor(0, 0, false);
  partner->SetTextCursor(x, y, false);
}

// Returns false without running Method when the worker is absent or stopped; otherwise the result
// is the gate's.
bool TQXMemo::Synchronize(const std::function<void()>& Method) {
  if (!FBkThread || !FBkThread->Running()) return false;
  return FGate->Call(Method);
}

void TQXMemo::UpdateDPI(int newDPI, int oldDPI) {
  if (newDPI <= 0 || newDPI == oldDPI || newDPI == FCurrentDPI) return;
  FCurrentDPI = newDPI;
  // The font in use is measured last.
  if (FUseAltFont) {
    FontChanged();
    AltFontChanged();
  } else {
    AltFontChanged();
    FontChanged();
  }
  // Sizes scale from the fixed 17 and 10, not from their current values, so rounding does not
  // build up over repeated DPI changes.
  FScrollBarThickness = platform::ScaleByDpi(17, newDPI);
  verticalScrollBar()->setFixedWidth(FScrollBarThickness);
  horizontalScrollBar()->setFixedHeight(FScrollBarThickness);
  FListFontSize = platform::ScaleByDpi(10, newDPI);
}

// Only false has an effect. A right margin of 19 then becomes 80, while 20 stays.
void TQXMemo::SetTempMarginWrap(bool bWrap) {
  if (bWrap) return;
  FWrapAtRightMargin = false;
  if (FRightMargin < 20) SetRightMargin(80);
}

// Old breaks are removed before new ones are made. During a size move this only repaints, leaving
// the wrapping to ExitSizeMove.
void TQXMemo::UpdateWrap() {
  if (FWordWrap && !FOpeningFile && !FSizeMove) {
    UnWrap(false);
    DoWrap(true);
  } else {
    Invalidate();
  }
}

// The fields are written directly, so caret, previous position and selection are all in place
// before LinesChanged reads them. Styles are cleared from the selection's start line.
void TQXMemo::InvalidateSearchDone(int x, int Y, int sx, int sy, int ex, int ey) {
  FCurX = x;
  FCurY = Y;
  FPrevSelX = x;
  FPrevSelY = Y;
  FSelStartX = sx;
  FSelStartY = sy;
  FSelEndX = ex;
  FSelEndY = ey;
  FLetRefresh = true;
  ClearLineStylesFrom(sy);
  LinesChanged(true, false, true);
}

// Without a handler, value stays untouched and bDefault is not applied, so the caller must
// initialise value first.
void TQXMemo::FindBarReadBooleanSetting(const std::u16string& section, const std::u16string& key, bool& value, bool bDefault) {
  if (OnMemoReadBooleanSetting) OnMemoReadBooleanSetting(this, section, key, value, bDefault);
}

void TQXMemo::FindBarReadLanguageValue(const std::u16string& section, const std::u16string& key, std::u16string& value) {
  if (OnMemoReadLanguageValue) OnMemoReadLanguageValue(this, section, key, value);
}

// With no handler attached the setting is silently dropped.
void TQXMemo::FindBarWriteBooleanSetting(const std::u16string& section, const std::u16string& key, bool value) {
  if (OnMemoWriteBooleanSetting) OnMemoWriteBooleanSetting(this, section, key, value);
}

}  // namespace wexo
