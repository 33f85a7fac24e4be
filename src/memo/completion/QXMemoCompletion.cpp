/** @file QXMemoCompletion.cpp
 *  The editor's completion: requests, the popup's placement and colours, the list's keys and
 *  mouse, accepting, hiding, the commands and the document's words. */
#include "memo/completion/QXMemoCompletion.h"

#include <QApplication>
#include <QFontInfo>
#include <QKeyEvent>
#include <QScrollBar>

#include <algorithm>

#include "memo/completion/QXAutoForm.h"
#include "memo/control/QXCustomMemo.h"
#include "memo/control/QXMemo.h"
#include "memo/control/QXMemoUtils.h"
#include "memo/lexer/QXMemoSyntax.h"
#include "syntax/QXMemoStyles.h"
#include "syntax/support/QXBitmap.h"
#include "text/linestore/QXMemoStrings.h"
#include "text/strings/QXUniUtils.h"
#include "text/undo/GroupUndo.h"

namespace wexo {

namespace {

using platform::qt::TColor;
namespace pq = platform::qt;

/** Characters that close the open list, and those of them that accept its entry first. */
constexpr std::u16string_view kClosingChars = u"<>/;:=()[]{}\\+*.";
// Left out of this set are / ) ] } and the period, which close the list without accepting. The
// accept test runs inside the closing branch of CompletionListKeyPress, so a character added here
// must be in kClosingChars too or it has no effect.
constexpr std::u16string_view kAcceptingChars = u"<>=:;([{\\+*";

/** Characters around the caret read again while the word index lags behind the document. */
constexpr std::size_t kNearChars = 1u << 16;

bool In(std::u16string_view set, char16_t c) noexcept { return set.find(c) != std::u16string_view::npos; }

// Cuts everything up to and including the space character from both ends. The result is a view
// into the caller's text, so it must be copied before that text changes or goes away. A string of
// nothing but blanks gives an empty view.
std::u16string_view TrimmedOfControls(std::u16string_view s) noexcept {
  while (!s.empty() && s.front() <= u' ') s.remove_prefix(1);
  while (!s.empty() && s.back() <= u' ') s.remove_suffix(1);
  return s;
}

/** The host's count of a clip's tab stops: a decimal number; anything else is none. */
bool ParseStops(std::u16string_view s, int& n) noexcept {
  // Six digits at most keep n below 1000000, so the sum cannot overflow an int. "12" gives 1, then
  // 1 * 10 + 2. On failure n may hold a partial value ("1a" leaves 1), so it counts only when the
  // result is true.
  if (s.empty() || s.size() > 6) return false;
  n = 0;
  for (const char16_t c : s) {
    if (c < u'0' || c > u'9') return false;
    n = n * 10 + (c - u'0');
  }
  return true;
}

}  // namespace

// ---- What the sources read of the editor -------------------------------------------------------------

class TMemoCompletionHost final : public TCompletionHost {
public:
  // Runs while TQXMemoCompletion is still being constructed, so it may store the references but
  // must not call through them.
  TMemoCompletionHost(TQXCustomMemo& memo, TQXMemoCompletion& completion) : FMemo(memo), FCompletion(completion) {}

  [[nodiscard]] int RowCount() const override { return FMemo.Lines().Count(); }
  [[nodiscard]] std::u16string_view Row(int row) const override {
    // A row outside the document reads as an empty text, so the sources can ask for the rows above
    // or below the caret without checking the range first.
    return row >= 0 && row < RowCount() ? FMemo.Lines().GetLineView(row) : std::u16string_view();
  }
  [[nodiscard]] TCEListItemType RowKind(int row) const override {
    return row >= 0 && row < RowCount() ? FMemo.Lines().GetLineAttribute(row).ceListItem : TCEListItemType::ceNone;
  }
  [[nodiscard]] bool RowIsNodeHead(int row) const override {
    return row >= 0 && row < RowCount() && FMemo.Lines().GetLineAttribute(row).NodeHead();
  }
  [[nodiscard]] int CaretX() const override { return FMemo.CurX(); }
  [[nodiscard]] int CaretY() const override { return FMemo.CurY(); }
  [[nodiscard]] bool HasSelection() const override { return FMemo.CanCopy(); }
  [[nodiscard]] TQXCustomMemoStyles* MainSyntax() const override {
    const TQXMemoSyntax* syntax = FMemo.SyntaxIfAny();
    return syntax != nullptr && FMemo.HasSyntax() ? syntax->Slots().SyntaxStyles.get() : nullptr;
  }
  [[nodiscard]] TQXCustomMemoStyles* HtmlSyntax() const override {
    const TQXMemoSyntax* syntax = FMemo.SyntaxIfAny();
    return syntax != nullptr && FMemo.HasSyntax() ? syntax->Slots().HtmlStyle.get() : nullptr;
  }
  TQXCustomMemoStyles* SyntaxAtCaret(TStyle& state) override {
    // The state is filled in before the syntax is looked up, so a caller gets it even when the
    // result is null. Without a syntax it is a default TStyle.
    state = StateAtCaret();
    if (!FMemo.HasSyntax()) return nullptr;
    return const_cast<TQXCustomMemoStyles*>(FMemo.Syntax().SyntaxStylesForScriptType(state.Properties.ScriptType));
  }
  [[nodiscard]] bool IsHtml() const override { return FMemo.IsHtml(); }
  [[nodiscard]] bool CaseSensitive() const override { return FMemo.CaseSensitive(); }
  [[nodiscard]] bool TagsCaseSensitive() const override { return FMemo.TagsCaseSensitive(); }
  [[nodiscard]] bool EndTagsAtCompletion() const override { return FMemo.EndTagsAtCompletion(); }
  [[nodiscard]] bool AutoCompleteIncludeEmmet() const override { return FCompletion.AutoCompleteIncludeEmmet(); }
  [[nodiscard]] bool WordCompleteActive() const override { return FCompletion.WordCompleteActive(); }
  [[nodiscard]] bool FuzzyAutoCompleteSearch() const override { return FCompletion.FuzzyAutoCompleteSearch(); }
  [[nodiscard]] std::u16string CachedDelimiters() const override { return FMemo.CachedDelimiters(); }
  [[nodiscard]] std::u16string UserDelimiters() const override { return FMemo.UserDelimiters(); }
  [[nodiscard]] bool HasHostList() const override { return static_cast<bool>(FMemo.OnGetAutoCompletionList); }
  void HostList(std::u16string_view token, TElWideStringList& list, bool bUserMenu) override {
    if (FMemo.OnGetAutoCompletionList) FMemo.OnGetAutoCompletionList(&FMemo, std::u16string(token), &list, bUserMenu);
  }
  bool BeforeAutoCompletion(std::u16string_view token) override {
    // Without a handler the list may show. A handler has to clear the flag to forbid it.
    bool show = true;
    if (FMemo.OnBeforeAutoCompletion) FMemo.OnBeforeAutoCompletion(&FMemo, std::u16string(token), show);
    return show;
  }
  [[nodiscard]] bool HasClassCompletionEntry() const override { return static_cast<bool>(FMemo.OnClassCompletionEntry); }
  bool ClassCompletionEntry(std::u16string_view entry, std::u16string_view sClass, int nStart, int nStop) override {
    bool done = false;
    if (FMemo.OnClassCompletionEntry)
      FMemo.OnClassCompletionEntry(&FMemo, std::u16string(entry), std::u16string(sClass), nStart, nStop, done);
    return done;
  }
  void DocumentWords(std::u16string_view sub, std::vector<std::u16string>& words) override {
    FCompletion.DocumentWords(sub, words);
  }

  /** The lexer state at the caret: the state the caret row starts with, carried over the row
   *  up to the caret. */
  TStyle StateAtCaret() {
    // The count is cut to the row's length because the caret may stand beyond the last character:
    // column 10 on a row of 6 characters scans 6. At column 0 nothing is scanned and the row's
    // start state is the answer. If the scan fails, that start state is returned as well.
    const int row = FMemo.CurY();
    if (row < 0 || row >= RowCount() || !FMemo.HasSyntax()) return TStyle{};
    TStyle st = row <= 0 ? StartOfDocumentStyle() : FMemo.GetUpStyle(row - 1, false);
    const int count = std::min(FMemo.CurX(), static_cast<int>(Row(row).size()));
    if (count > 0) {
      TStyle scanned = st;
      // Start 1 makes it a partial scan: the state after `count` characters.
      if (FMemo.GetUpLineStyle(row, 1, count, scanned, false)) st = scanned;
    }
    return st;
  }

private:
  TQXCustomMemo& FMemo;
  TQXMemoCompletion& FCompletion;
};

// ---- Settings -----------------------------------------------------------------------------------------

void TAutoCompletion::SetColor(platform::qt::TColor Value) {
  FColor = Value;
  if (FOwner != nullptr) FOwner->CompletionColorChanged();
}

void TAutoCompletion::SetDelay(int Value) {
  // A negative delay means no automatic list: it turns Active off and stores 0. A later delay of 0
  // or more does not turn Active on again, so the caller has to do that itself.
  if (Value < 0) {
    FActive = false;
    Value = 0;
  }
  FDelay = Value;
  if (FOwner != nullptr) FOwner->CompletionDelayChanged();
}

void TAutoCompletion::SetFont(std::u16string Name, int Size) {
  FFontName = std::move(Name);
  FFontSize = Size;
  if (FOwner != nullptr) FOwner->CompletionFontChanged();
}

// ---- Construction -------------------------------------------------------------------------------------

TQXMemoCompletion::TQXMemoCompletion(TQXCustomMemo& memo)
    : FMemo(memo),
      FSettings(this),
      FHost(std::make_unique<TMemoCompletionHost>(memo, *this)),
      FEngine(std::make_unique<TCompletionEngine>(*FHost, FSettings)) {
  memo.FAutoCompleteTimer.SetOnTimer([this] { AutoCompleteTimerTick(); });
  memo.FAutoCompletionHintTimer.SetOnTimer([this] { CompletionHintTimerTick(); });
  memo.FAbbreviationHintTimer.SetOnTimer([this] { AbbreviationHintTimerTick(); });
}

TQXMemoCompletion::~TQXMemoCompletion() {
  // The popup is the editor's child but reads this object: it goes first.
  delete FForm;
  FForm = nullptr;
}

TAutoForm& TQXMemoCompletion::FormAutoCompletion() {
  // The popup is created on first use. Callers that must not create it, such as ThemeChanged and
  // FilterCompletionList, test FForm themselves instead of coming here.
  if (FForm == nullptr) {
    FForm = new TAutoForm(*FEngine, &FMemo);
    FForm->ColorDark = FMemo.ThemeDark();
    FForm->ColorFace = FMemo.ThemeFace();
    if (FMemo.OnGetAutoCompleteImages) {
      TImageList* images = nullptr;
      FMemo.OnGetAutoCompleteImages(&FMemo, images);
      FForm->list()->FImageList = images;
    }
    // The host may replace the default of 220 pixels. The value is kept because SizePopup hands it
    // to AutoAdaptSize each time the list is fitted to its entries.
    int height = 220;
    if (FMemo.OnGetAutoCompletionHeight) FMemo.OnGetAutoCompletionHeight(&FMemo, height);
    FAutoCompletionHeight = height;
    FForm->resize(FSettings.Width(), height);
    TAutoCompletionListBox* list = FForm->list();
    // Accepting runs host handlers that may throw, and an exception must not travel through Qt's
    // event delivery. It ends here and the list is closed instead.
    list->OnMouseUp = [this](Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint at) {
      try {
        CompletionListMouseUp(button, shift, at);
      } catch (...) {
        HideAutoCompletion();
      }
    };
  }
  return *FForm;
}

bool TQXMemoCompletion::Showing() const noexcept { return FForm != nullptr && FForm->isVisible(); }

TMemoWords TQXMemoCompletion::Words() const { return FEngine->Words(); }

bool TQXMemoCompletion::Writable() const { return !FMemo.ReadOnly() && !FMemo.TextDiffMode() && FMemo.CanModify(); }

void TQXMemoCompletion::Closing() {
  // HideAutoCompletion returns at once while the editor is closing, so the timers are stopped and
  // the popup is hidden here directly. A tick that still came would find FMemo.Closing() set and
  // open nothing.
  FMemo.FAutoCompleteTimer.SetEnabled(false);
  FMemo.FAutoCompletionHintTimer.SetEnabled(false);
  FMemo.FAbbreviationHintTimer.SetEnabled(false);
  if (FForm != nullptr) {
    FForm->Closing = true;
    FForm->hide();
  }
}

void TQXMemoCompletion::ThemeChanged() {
  if (FForm == nullptr) return;
  FForm->ColorDark = FMemo.ThemeDark();
  FForm->ColorFace = FMemo.ThemeFace();
  FForm->update();
}

void TQXMemoCompletion::CompletionColorChanged() {
  if (FForm == nullptr) return;
  FForm->list()->ColorBk = FSettings.Color();
  FForm->list()->viewport()->update();
}

void TQXMemoCompletion::CompletionDelayChanged() { FMemo.FAutoCompleteTimer.SetInterval(FSettings.Delay()); }

void TQXMemoCompletion::CompletionFontChanged() {
  if (FForm == nullptr) return;
  QFont font(QString::fromStdU16String(FSettings.FontName()));
  if (FSettings.FontSize() > 0) font.setPointSize(FSettings.FontSize());
  FForm->list()->SetListFont(font);
}

void TQXMemoCompletion::SetWordCompleteActive(bool Value) {
  // FWordCompleteActive is the lasting choice, while FSettings.WordComplete is the mode of the
  // current request and is switched on and off as the user types. AfterCharTyped reads the first
  // to turn the second on again. Switching off here does not take back the request for the word
  // index.
  FWordCompleteActive = Value;
  FSettings.WordComplete = Value;
  if (Value) WantWordIndex();
}

void TQXMemoCompletion::WantWordIndex() noexcept {
  // The plain flag is the one WordIndexWanted tests. The atomic copy is for WordIndexMayBeWanted,
  // which reads nothing but atomics. Relaxed order is enough because no other data is handed over
  // along with the flag.
  FIndexWanted = true;
  FIndexWantedFlag.store(true, std::memory_order_relaxed);
}

void TQXMemoCompletion::SetFuzzyAutoCompleteSearch(bool Value) {
  FFuzzy = Value;
  if (FForm == nullptr) return;
  const TColor back = FMemo.BkColor();
  FForm->list()->ColorBk = Value ? BlendColorsByPercent(pq::RGB(40, 160, 40), back, 20) : back;
  // The search mode changes which entries match, so the last filter text is applied again. If
  // nothing matches under the new mode, this hides the popup and gives the editor the focus.
  FilterCompletionList(FEngine->State().AutoCompleteString);
}

// ---- Building and showing the list ----------------------------------------------------------------------

void TQXMemoCompletion::ShowCompletionList(bool bKeepList) {
  // Order matters here: the engine builds its entries, the model is reset to them, the host is
  // told, the font and footer are set, and then the popup is sized, placed, coloured and shown.
  // Leaving early before the build keeps the previous entries.
  TCompletionState& st = FEngine->State();
  if (FMemo.Closing() || FMemo.RecordMacro() || !FMemo.isVisible()) return;
  if (FMemo.ReadOnly() || FMemo.TextDiffMode()) {
    // A document that cannot be edited gets no list. The dot flag is dropped so that later key
    // handling does not measure from a position where no list was opened.
    if (FSettings.Active() || FSettings.WordComplete || (FSettings.UserMenu && st.SpaceComplete)) st.AutoCompleteDot = false;
    return;
  }
  TAutoForm& form = FormAutoCompletion();
  TAutoCompletionListBox* list = form.list();
  // Cleared before the build because DocumentWords, which the engine reaches through the host,
  // sets it during the build. The footer text is chosen from it afterwards.
  FWordsIncomplete = false;
  const bool built = FEngine->Build(bKeepList);
  // The model and the cached widths are refreshed before the result is tested, so that a failed
  // build does not leave the list with rows of the previous one.
  list->ForgetWidths();
  list->Model().Reset();
  if (!built) {
    // A failed build does not by itself close an open popup: it goes when no entry is visible any
    // more.
    if (Showing() && FEngine->Visible().empty()) HideAutoCompletion();
    return;
  }
  list->ShowImages = FSettings.ShowImages();
  list->ImageList = list->FImageList;
  if (FMemo.OnGetAutoCompleteImages) {
    TImageList* images = const_cast<TImageList*>(list->ImageList);
    FMemo.OnGetAutoCompleteImages(&FMemo, images);
    list->ImageList = images;
  }
  AttachCompletionHandlers();
  if (FMemo.OnStartAutoCompletion) FMemo.OnStartAutoCompletion(&FMemo);
  // The list's font: the editor's list font, with the editor's rendering.
  QFont font(QString::fromStdU16String(FMemo.ListFontName()));
  // A font that is not installed would be replaced by some other family, so the application's font
  // is taken instead. The size is kept at 6 points or more, which also covers a size of 0, as Qt
  // needs a positive one.
  if (!QFontInfo(font).exactMatch()) font = QApplication::font();
  font.setPointSize(std::max(FMemo.ListFontSize(), 6));
  font.setStyleStrategy(FMemo.font().styleStrategy());
  if (font != list->font()) list->SetListFont(font);
  // The footer has to be known before SizePopup, which adds its height, and the size before
  // PlacePopup, which reads the popup's width and height.
  form.FooterText = FWordsIncomplete ? QStringLiteral("Still reading the document's words\u2026") : QString();
  SizePopup(true);
  PlacePopup();
  if (FEngine->Visible().empty()) {
    if (Showing()) HideAutoCompletion();
    return;
  }
  ApplyColors();
  try {
    if (FMemo.isVisible()) {
      // An open popup is neither raised nor shown again when its list is rebuilt. Its selection
      // still goes back to the first entry.
      if (!form.isVisible()) {
        form.raise();
        form.show();
      }
      list->SetItemIndex(0);
      list->scrollToTop();
      StartItemHint();
    }
  } catch (...) {
    form.hide();
    FMemo.FAutoCompletionHintTimer.SetEnabled(false);
  }
  if (FSettings.Abbreviations && FMemo.OnExpandAbbreviation) RestartAbbreviationPreview();
}

void TQXMemoCompletion::SizePopup(bool bLimitWidth) {
  TAutoForm& form = FormAutoCompletion();
  QSize size = form.list()->AutoAdaptSize(FAutoCompletionHeight);
  size += QSize(2, 2);  // the frame line around the list
  if (!form.FooterText.isEmpty()) size.rheight() += form.FooterHeight();
  const int editorWidth = FMemo.viewport()->width();
  // In an editor 800 pixels wide a new list gets 600 at most. FilterCompletionList passes false,
  // so a list refitted while typing may use the full width.
  if (bLimitWidth && size.width() > editorWidth * 3 / 4) size.setWidth(editorWidth * 3 / 4);
  // Never wider or taller than the editor shows.
  size.setWidth(std::max(std::min(size.width(), editorWidth), 40));
  size.setHeight(std::max(std::min(size.height(), FMemo.viewport()->height()), 10));
  // The size is set before LayoutList so that the list and the footer are laid out in the final
  // area.
  form.resize(size);
  form.LayoutList();
}

void TQXMemoCompletion::PlacePopup() {
  TAutoForm& form = FormAutoCompletion();
  const platform::TRect r = FMemo.EditorRect(true, FMemo.CurY());
  const platform::TRect cell = FMemo.GetCharRect(FMemo.CurX(), FMemo.CurY());
  const int w = form.width();
  const int h = form.height();
  int left = cell.Left;
  // A popup that would cross the right edge is moved left to end 5 pixels before it. With the edge
  // at 500, a width of 200 and the caret at 400, left becomes 295. A popup too wide for that
  // starts at 0.
  if (left + w > r.Right) left = r.Right - w - 5;
  left = std::max(left, 0);
  int top = cell.Bottom + 1;
  // Without room below, the popup goes above the caret row. For a cell 20 high ending at 320 and a
  // popup 100 high, top is first 321; if 421 lies beyond the bottom, it becomes 321 - 100 - 20 - 1
  // = 200, so the popup ends where the row starts.
  if (top + h > r.Bottom) top = top - h - cell.Height() - 1;
  // When there is no room above either, the popup is held at the top edge and may cover the caret
  // row.
  if (top < r.Top) top = r.Top;
  // The rectangles are in the viewport's coordinates, but the popup is a child of the editor
  // itself, so the point is mapped before the move.
  form.move(FMemo.viewport()->mapTo(&FMemo, QPoint(left, top)));
}

void TQXMemoCompletion::ApplyColors() {
  TAutoCompletionListBox* list = FormAutoCompletion().list();
  const TQXCustomMemoStyles* styles = FHost->MainSyntax();
  const TColor green = pq::RGB(40, 160, 40);
  if (styles != nullptr) {
    const TColor back = styles->BkColor;
    list->ColorBk = FFuzzy ? BlendColorsByPercent(green, back, 20) : back;
    list->ColorText = styles->TextColor;
    // The key colour is taken from the first keyword set, else from the first tag set, else from
    // the string style. Without a syntax the branch below leaves the key colour as it was.
    if (!styles->KeyWords.empty()) list->ColorKey1 = styles->KeyWords.front()->Color;
    else if (!styles->Tags.empty()) list->ColorKey1 = styles->Tags.front()->Color;
    else list->ColorKey1 = styles->StringStyle.TextColor;
  } else {
    const TColor back = FMemo.BkColor();
    list->ColorBk = FFuzzy ? BlendColorsByPercent(green, back, 20) : back;
    list->ColorText = FMemo.MemoFonts().Font().Color();
  }
  // The key colour must stay readable on the list's background.
  QPalette palette = list->palette();
  palette.setColor(QPalette::Base, pq::toQColor(list->ColorBk));
  list->setPalette(palette);
  list->viewport()->update();
  FormAutoCompletion().update();
}

void TQXMemoCompletion::FilterCompletionList(const std::u16string& AText) {
  if (FForm == nullptr) return;
  TAutoCompletionListBox* list = FForm->list();
  bool any = false;
  try {
    // An exception from the filter or the placement counts as no match, so the popup is hidden
    // rather than left with rows that no longer fit the text.
    any = FEngine->Filter(AText);
    list->Model().Reset();
    SizePopup(false);
    PlacePopup();
    list->scrollToTop();
    list->SetItemIndex(0);
    if (FSettings.Abbreviations && FMemo.OnExpandAbbreviation) RestartAbbreviationPreview();
  } catch (...) {
    any = false;
  }
  list->viewport()->update();
  if (!any) {
    // This hides the popup, the hint timer and the hint, but unlike HideAutoCompletion it leaves
    // the request's flags and token as they are.
    FForm->hide();
    FMemo.FAutoCompletionHintTimer.SetEnabled(false);
    if (OnItemHint) OnItemHint({}, nullptr, false, false);
    FMemo.SetFocus();
  }
}

void TQXMemoCompletion::HideAutoCompletion(bool bFocusEditor) {
  if (FMemo.Closing()) return;
  TCompletionState& st = FEngine->State();
  // The timers, hints and flags are reset even when the popup is not visible, because a request
  // can leave them set without having shown a list. Callers that need FOpenedByWordBranch,
  // AutoCompleteDot or the completion token must read them before this call.
  FMemo.FAutoCompletionHintTimer.SetEnabled(false);
  FMemo.FAbbreviationHintTimer.SetEnabled(false);
  if (OnItemHint) OnItemHint({}, nullptr, false, false);
  // This has to come before Abbreviations is cleared below, or an open preview would stay on the
  // screen.
  if (FSettings.Abbreviations && OnAbbreviationPreview) OnAbbreviationPreview({}, {}, {});
  st.AutoCompleteDot = false;
  st.AutoCompletionToken.clear();
  FSettings.UserMenu = false;
  FSettings.Abbreviations = false;
  FOpenedByWordBranch = false;
  if (Showing()) {
    try {
      FForm->hide();
    } catch (...) {
    }
    // The height is reported after hiding but read from the form, which keeps its size while
    // hidden.
    if (FMemo.OnSaveAutoCompletionHeight) FMemo.OnSaveAutoCompletionHeight(&FMemo, FForm->height());
    try {
      if (bFocusEditor && !FMemo.hasFocus()) FMemo.SetFocus();
    } catch (...) {
    }
  }
}

// ---- Opening a list -----------------------------------------------------------------------------------

void TQXMemoCompletion::CtrlSpaceRequest() {
  // Unlike the commands below, this request also needs completion to be switched on in the
  // settings.
  if (!FMemo.ProcessShortcuts() || !Writable() || !FSettings.Active() || FMemo.HexView()) return;
  TCompletionState& st = FEngine->State();
  // With this flag off, HandToEditor does not pass a character on while completion is active.
  // Space therefore just closes a list opened in this way.
  st.LetShowAutoCompletion = false;
  st.AutoCompleteDot = false;
  // SpaceComplete marks the request only while the list is being built, so it is cleared as soon
  // as ShowCompletionList returns.
  st.SpaceComplete = true;
  ShowCompletionList(false);
  st.SpaceComplete = false;
}

void TQXMemoCompletion::acnAutoComplete() { OpenByCommand(false); }

void TQXMemoCompletion::acnAutoCompleteEmmet() { OpenByCommand(true); }

void TQXMemoCompletion::OpenByCommand(bool bAbbreviations) {
  if (FMemo.ReadOnly() || FMemo.TextDiffMode() || FMemo.HexView() || FMemo.RecordMacro()) return;
  // A menu or a shortcut may run it while another widget has the keys: the list is typed into.
  if (!FMemo.hasFocus()) FMemo.SetFocus();
  TCompletionState& st = FEngine->State();
  st.LetShowAutoCompletion = false;
  st.AutoCompleteDot = false;
  st.SpaceComplete = true;
  // Both flags outlive this call because the key handling and Accept read them while the list is
  // open. HideAutoCompletion clears them.
  if (bAbbreviations) FSettings.Abbreviations = true;
  else FSettings.UserMenu = true;
  ShowCompletionList(false);
  st.SpaceComplete = false;
}

void TQXMemoCompletion::ShowCompletion(bool bSpace) {
  if (FMemo.ReadOnly() || FMemo.TextDiffMode() || FMemo.HexView() || FMemo.RecordMacro()) return;
  TCompletionState& st = FEngine->State();
  st.SpaceComplete = bSpace;
  FSettings.UserMenu = true;
  // The engine is asked to keep the list it has, where the other requests pass false and start
  // afresh.
  ShowCompletionList(true);
  st.SpaceComplete = false;
}

void TQXMemoCompletion::acnShowWordComplete() {
  if (FMemo.Closing() || FMemo.HexView()) return;
  if (!FMemo.hasFocus()) FMemo.SetFocus();
  TCompletionState& st = FEngine->State();
  // Word completion is turned on for this one request. The earlier setting is put back on both
  // ways out, also when building the list throws, so the command does not change what later typing
  // does.
  const bool previous = FSettings.WordComplete;
  FSettings.WordComplete = true;
  st.LetShowAutoCompletion = false;
  st.AutoCompleteDot = false;
  st.WordComplete = true;
  WantWordIndex();
  try {
    ShowCompletionList(false);
  } catch (...) {
    st.WordComplete = false;
    FSettings.WordComplete = previous;
    throw;
  }
  st.WordComplete = false;
  FSettings.WordComplete = previous;
}

void TQXMemoCompletion::AutoCompleteTimerTick() {
  // The timer is used as a single shot: AfterCharTyped and Accept start it, and each tick stops it
  // before doing anything else.
  FMemo.FAutoCompleteTimer.SetEnabled(false);
  if (FMemo.Closing()) return;
  TCompletionState& st = FEngine->State();
  if (FSettings.WordComplete) {
    // Typing goes on after a list that opened by itself: its Space types a space.
    st.AutoCompleteDot = false;
    st.WordComplete = true;
    // Set before the list is shown. The Space key reads it to tell a list that came up during
    // typing, where the space belongs in the text, from one the user asked for.
    FOpenedByWordBranch = true;
    ShowCompletionList(false);
    st.WordComplete = false;
    return;
  }
  if (!FSettings.Active()) return;
  FSettings.WordComplete = false;
  const TStyle state = FHost->StateAtCaret();
  const auto& p = state.Properties;
  const bool comment = p.InComment() || p.InLineComment();
  const bool string = p.BracketId > 0;
  // The list may open in code outside comments and strings. In HTML it may also open inside a
  // quoted attribute value of a tag and inside a style attribute.
  const bool allowed = (!comment && !string) || (FMemo.IsHtml() && string && p.InTag()) ||
                       (FMemo.IsHtml() && FMemo.IsInStyleAttribute(FMemo.CurY(), FMemo.CurX()));
  if (!allowed) return;
  const std::u16string word = Words().FullWordAtCursor();
  if (!word.empty() && !(FMemo.isVisible() && word != u".")) return;
  // The caret position is recorded before the list is requested. Left, Right and Backspace close
  // the list once the caret is left of DotX, and Accept replaces the text from DotX for
  // abbreviations and snippets.
  st.AutoCompleteDot = true;
  st.DotX = FMemo.CurX();
  st.DotY = FMemo.CurY();
  // With a synchronized language server the handler is called in place of building the list here.
  if (FMemo.LSPSyncronized() && FMemo.OnMemoCompletionLSP) FMemo.OnMemoCompletionLSP(&FMemo);
  else ShowCompletionList(false);
}

void TQXMemoCompletion::AfterCharTyped(char16_t c, bool bHadSelection) {
  if (bHadSelection || FMemo.HexView()) return;
  const TQXCustomMemoStyles* main = FHost->MainSyntax();
  const int cx = FMemo.CurX();
  const std::u16string_view row = FHost->Row(FMemo.CurY());
  const auto before = [&](int back) -> char16_t {
    // The typed character is already in the row, so before(1) is that character and before(2) the
    // one in front of it. After typing the quote of a=" the caret is at 3 and before(2) reads
    // index 1, the equals sign.
    const int i = cx - back;  // 0-based index of the character `back` places left of the caret
    return i >= 0 && i < static_cast<int>(row.size()) ? row[static_cast<std::size_t>(i)] : char16_t{0};
  };
  const bool recording = FMemo.RecordMacro();
  bool start = false;
  if (FMemo.IsHtml()) {
    TStyle state;
    if (c == u'<') start = true;
    else if (c == u' ' && (FMemo.IsCaretInTag() || (FHost->SyntaxAtCaret(state) != nullptr && state.Properties.ScriptType == TScriptType::scCSS)))
      start = true;
    else if (c == u'"' && before(2) == u'=' && FMemo.IsCaretInTag()) start = true;
    else if (c == u'/' && before(2) == u'<' && FMemo.IsCaretInTag()) start = true;
    if (start && c != u'.') FSettings.WordComplete = false;
  }
  // The syntax's completion characters and a language server's trigger characters.
  const bool trigger = FMemo.IsTriggerCharacter(c, false);
  if (!start && !FMemo.IsHtml() && !recording && FSettings.Active() && trigger) {
    start = true;
    if (c != u'.') FSettings.WordComplete = false;
  }
  if (!start && !recording && FWordCompleteActive && c > u' ') {
    const std::u16string symbols = (main != nullptr ? main->Symbols : std::u16string()) + u"'\"";
    const TMemoWords words = Words();
    // A character is held back when it is both one of the syntax's symbols, or a quote, and a
    // token separator. One that is just one of the two still starts word completion.
    if (!In(symbols, c) || !words.IsTokenSeparator(c)) {
      FSettings.UserMenu = false;
      FSettings.WordComplete = true;
      start = true;
    }
  }
  // The second half of an arrow such as p-> starts member completion, even where > is not a
  // trigger character of the syntax.
  if (!start && !recording && FSettings.Active() && main != nullptr && c == u'>' && before(2) == u'-') start = true;
  // Nothing is built while the key is being handled. The tick opens the list after the delay and
  // reads the caret's state anew at that time.
  if (start) FMemo.FAutoCompleteTimer.SetEnabled(true);
}

// ---- Keys of the open list --------------------------------------------------------------------------------

bool TQXMemoCompletion::WantsShortcutKey(const QKeyEvent& event) const {
  if (!Showing() || !FAttached) return false;
  // Shift is left out of the mask on purpose: Shift+Tab and capital letters still belong to the
  // list. With Ctrl, Alt or Meta the key is left to the editor and its shortcuts.
  const Qt::KeyboardModifiers mods = event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  if (mods != Qt::NoModifier) return false;
  switch (event.key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Space: return true;
    default: return !event.text().isEmpty();
  }
}

bool TQXMemoCompletion::ListKeyEvent(QKeyEvent* event) {
  // True means the key is used up and the editor must not handle it. False hands it on, either
  // because no list is open or because a command key has just closed it.
  if (!Showing() || !FAttached) return false;
  const Qt::KeyboardModifiers mods = event->modifiers();
  if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
    // A command key: the list gives way and the editor handles the key.
    HideAutoCompletion();
    return false;
  }
  int key = event->key() == Qt::Key_Backtab ? Qt::Key_Tab : event->key();
  // The selection is copied before the key acts, since Accept needs the text as it was and the
  // editing on the way may change it.
  FSelectionAtKeyDown = FMemo.CanCopy() ? FMemo.GetSelectionText() : std::u16string();
  if (CompletionListKeyDown(key, mods)) return true;
  TAutoCompletionListBox* list = FForm->list();
  const int count = list->Count();
  // A page is one row less than fits, so one row stays in view as an anchor: 200 pixels with rows
  // of 20 give 9. The inner max prevents a division by zero and the outer one keeps the step at 1
  // or more.
  const int page = std::max(1, list->viewport()->height() / std::max(1, list->ItemHeight()) - 1);
  int row = list->ItemIndex();
  switch (key) {
    case Qt::Key_Up: row = std::max(row - 1, 0); break;
    // In an empty list count - 1 is -1, which stands for no selection; Accept and the hint ticks
    // test for it.
    case Qt::Key_Down: row = std::min(row + 1, count - 1); break;
    case Qt::Key_PageUp: row = std::max(row - page, 0); break;
    case Qt::Key_PageDown: row = std::min(row + page, count - 1); break;
    case Qt::Key_Home: row = 0; break;
    case Qt::Key_End: row = count - 1; break;
    default: {
      const QString text = event->text();
      // A key without text, such as a bare Shift, is swallowed and the list stays open.
      if (text.isEmpty()) return true;
      for (const QChar qc : text) {
        char16_t c = qc.unicode();
        CompletionListKeyPress(c);
        // One event can carry several characters. Once one of them has closed the list, the rest
        // are not fed to it.
        if (!Showing()) break;
      }
      return true;
    }
  }
  list->SetItemIndex(row);
  // The hints follow the selection, so this runs after the new row is set.
  CompletionListKeyUp(key, mods);
  return true;
}

bool TQXMemoCompletion::CompletionListKeyDown(int& Key, Qt::KeyboardModifiers Shift) {
  // Each handled key sets Key to 0 and returns true. For any other key the result is false, and
  // ListKeyEvent goes on to move the selection or type the character.
  TCompletionState& st = FEngine->State();
  switch (Key) {
    case Qt::Key_Escape:
      HideAutoCompletion();
      FMemo.PlaceCaret(true);
      Key = 0;
      return true;
    case Qt::Key_Space: {
      DetachCompletionHandlers();
      // Read before hiding, because HideAutoCompletion clears it. For a list that opened during
      // typing LetShowAutoCompletion is then turned on, which lets HandToEditor type the space.
      const bool typing = FOpenedByWordBranch;
      HideAutoCompletion();
      FMemo.PlaceCaret(true);
      if (typing) st.LetShowAutoCompletion = true;
      HandToEditor(u' ');
      Key = 0;
      return true;
    }
    case Qt::Key_Tab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      Accept(TAcceptTrigger::Key, Shift, Key);
      Key = 0;
      return true;
    case Qt::Key_Backspace: {
      // With text selected and the user menu open, the typed filter lives in UserMenuListString
      // and not in the document. Backspace shortens that string, since deleting in the editor
      // would remove the selected text.
      if (!st.AutoCompleteDot && FMemo.CanCopy() && FSettings.UserMenu) {
        if (!st.UserMenuListString.empty()) st.UserMenuListString.pop_back();
        FilterCompletionList(st.UserMenuListString);
        Key = 0;
        return true;
      }
      // The document is changed first and the filter is then read back from it, so the two cannot
      // drift apart.
      if (Writable()) FMemo.Backspace();
      const TMemoWords words = Words();
      const std::u16string filter =
          st.AutoCompleteDot ? TQXUniUtils::QXWideLowercase(words.TokenAtXY(st.DotX, st.DotY, false)) : words.FullWordAtCursor();
      // The list closes when the caret has moved left of where it was opened, or when word
      // completion has no letters left to search for. Otherwise it stays open with the shorter
      // filter.
      const bool leftOfDot = FMemo.CurX() < st.DotX;
      if ((st.AutoCompleteDot && leftOfDot) || (FSettings.WordComplete && filter.empty()) || (FSettings.UserMenu && leftOfDot)) {
        HideAutoCompletion();
        FMemo.PlaceCaret(true);
      } else {
        FilterCompletionList(filter);
      }
      Key = 0;
      return true;
    }
    case Qt::Key_Left:
    case Qt::Key_Right:
      FMemo.MoveCursor(Key == Qt::Key_Left ? -1 : 1, 0, Shift & Qt::ShiftModifier, false, false, false);
      // Moving back past the opening position ends the list. Any other move filters again by the
      // text now left of the caret.
      if (FMemo.CurX() < st.DotX) {
        HideAutoCompletion();
        FMemo.PlaceCaret(true);
      } else {
        RefilterFromCaret();
      }
      Key = 0;
      return true;
    case Qt::Key_Delete:
      if (Writable() && !FSettings.UserMenu) FMemo.DeleteChar(-1, -1);
      Key = 0;
      return true;
    default: return false;
  }
}

std::u16string TQXMemoCompletion::LeftTokenForFilter(bool bWithAllow) const {
  const TCompletionState& st = FEngine->State();
  const TMemoWords words = Words();
  // The extra characters count as part of the word after a typed character but not after a caret
  // move, for which RefilterFromCaret passes false.
  const std::u16string_view allow = bWithAllow ? std::u16string_view(u"!&@$-_") : std::u16string_view();
  std::u16string text = st.AutoCompleteDot ? TQXUniUtils::QXWideLowercase(words.TokenAtLeftOfXY(FMemo.CurX(), st.DotY, true, false, allow))
                                           : words.TokenAtLeftOfXY(FMemo.CurX(), FMemo.CurY(), false, false, allow);
  // In HTML the slash of an end tag is not part of the name: /div filters as div.
  if (FMemo.IsHtml() && !text.empty() && text.front() == u'/') text.erase(0, 1);
  return text;
}

void TQXMemoCompletion::RefilterFromCaret() {
  TCompletionState& st = FEngine->State();
  std::u16string filter;
  const TQXCustomMemoStyles* at = nullptr;
  TStyle state;
  if (FMemo.HasSyntax()) at = FHost->SyntaxAtCaret(state);
  if (at != nullptr && (at->SyntaxName == u"css" || at->SyntaxName == u"sass" || at->SyntaxName == u"less")) {
    std::u16string property;
    Words().GetCssCompletionContext(property, filter);
  } else {
    filter = LeftTokenForFilter(false);
  }
  // A qualified token keeps its part up to the last period. With the token foo.ba and bar left of
  // the caret, the filter becomes foo.bar, because the entries are matched with their qualifier.
  const std::size_t dot = st.AutoCompletionToken.rfind(u'.');
  if (dot != std::u16string::npos) filter = st.AutoCompletionToken.substr(0, dot + 1) + filter;
  FilterCompletionList(filter);
}

void TQXMemoCompletion::CompletionListKeyPress(char16_t& Key) {
  TCompletionState& st = FEngine->State();
  const char16_t c = Key;
  if (!st.AutoCompleteDot && FMemo.CanCopy() && FSettings.UserMenu && c > u' ') {
    // Typing over a selection must not replace it, so the character goes into the filter string
    // and not into the document.
    st.UserMenuListString = TQXUniUtils::QXWideLowercase(st.UserMenuListString) + std::u16string(1, c);
    FilterCompletionList(st.UserMenuListString);
    Key = 0;
    return;
  }
  if (In(kClosingChars, c)) {
    if (FMemo.OnCanceltAutoCompletion) FMemo.OnCanceltAutoCompletion(&FMemo);
    // The list is hidden before Accept runs, so Accept relies on the selected row and the engine's
    // entries, which remain after hiding. As hiding clears Abbreviations, an entry is treated as
    // an abbreviation here when its bitmap says so.
    HideAutoCompletion();
    st.LetShowAutoCompletion = true;
    FMemo.PlaceCaret(true);
    if (In(kAcceptingChars, c)) {
      int key = 0;
      Accept(TAcceptTrigger::Character, Qt::NoModifier, key);
      if (!FSettings.StopTag) {
        if (c == u';') TypeIntoEditor(u';');
        else if (c == u':') HandToEditor(u':');
      }
    }
    // These two do not accept an entry. The editor's own key handling types them, and
    // LetShowAutoCompletion, set above, lets HandToEditor pass them on.
    if (c == u'/' || c == u'.') HandToEditor(c);
    Key = 0;
    return;
  }
  if (c > u' ') {
    // The character must be in the document before the filter is read, since LeftTokenForFilter
    // takes the text left of the caret.
    TypeIntoEditor(c);
    FilterCompletionList(LeftTokenForFilter(true));
    StartItemHint();
  }
  Key = 0;
}

void TQXMemoCompletion::CompletionListKeyUp(int Key, Qt::KeyboardModifiers /*Shift*/) {
  switch (Key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Up:
    case Qt::Key_Down:
      if (FSettings.Abbreviations && FMemo.OnExpandAbbreviation) RestartAbbreviationPreview();
      StartItemHint();
      break;
    default: break;
  }
}

void TQXMemoCompletion::CompletionListMouseUp(Qt::MouseButton /*Button*/, Qt::KeyboardModifiers Shift, QPoint /*at*/) {
  if (!Showing() || FForm->list()->ItemIndex() < 0) return;
  // No key came before a click, so the selection that Accept works with is taken here.
  FSelectionAtKeyDown = FMemo.CanCopy() ? FMemo.GetSelectionText() : std::u16string();
  int key = 0;
  Accept(TAcceptTrigger::Mouse, Shift, key);
}

void TQXMemoCompletion::TypeIntoEditor(char16_t c) {
  if (!Writable()) return;
  // With several carets the character goes in at each of them; InsertChar is the path for a single
  // one.
  if (FMemo.HasMultiCarets()) FMemo.MultiEditInsertChar(c);
  else FMemo.InsertChar(c);
}

void TQXMemoCompletion::HandToEditor(char16_t c) {
  const TCompletionState& st = FEngine->State();
  // The character of a key that opened the list by Ctrl+Space or a command is not typed.
  if (FSettings.Active() && !st.LetShowAutoCompletion) return;
  char16_t key = c;
  FMemo.KeyPress(key);
}

void TQXMemoCompletion::StartItemHint() { FMemo.FAutoCompletionHintTimer.SetEnabled(true); }

void TQXMemoCompletion::RestartAbbreviationPreview() {
  // Switching off first makes the wait begin again, so that moving quickly through the list does
  // not expand each entry on the way.
  FMemo.FAbbreviationHintTimer.SetEnabled(false);
  FMemo.FAbbreviationHintTimer.SetEnabled(true);
}

void TQXMemoCompletion::CompletionHintTimerTick() {
  if (FMemo.Closing()) {
    if (OnItemHint) OnItemHint({}, nullptr, false, false);
    FMemo.FAutoCompletionHintTimer.SetEnabled(false);
    return;
  }
  const int row = FForm != nullptr && Showing() ? FForm->list()->ItemIndex() : -1;
  if (row < 0) {
    if (OnItemHint) OnItemHint({}, nullptr, false, false);
    FMemo.FAutoCompletionHintTimer.SetEnabled(false);
    return;
  }
  FMemo.FAutoCompletionHintTimer.SetEnabled(false);
  // The selected row is an index into the visible entries, and these hold indices into the
  // collected ones. Text and object must be fetched with the second index; using the row directly
  // would show the hint of another entry once the list is filtered.
  const int collected = FEngine->Visible()[static_cast<std::size_t>(row)];
  std::u16string text(FEngine->Collected().View(collected));
  // The parameters are cut off: substr(start, n) looks up substr. Without a parenthesis find gives
  // npos and the whole text stays.
  text = text.substr(0, text.find(u'('));
  TObject* object = FEngine->Collected().GetObject(collected);
  const auto* bitmap = dynamic_cast<const TQXBitmap*>(object);
  if (OnItemHint) OnItemHint(text, object, bitmap != nullptr && bitmap->IsEmmet, object == nullptr);
  FEngine->State().HelpInsightString = text;
}

void TQXMemoCompletion::AbbreviationHintTimerTick() {
  // Conditions are tested again at the tick, because the list may have been closed or emptied
  // since the timer was started.
  FMemo.FAbbreviationHintTimer.SetEnabled(false);
  if (!FSettings.Abbreviations || !FMemo.OnExpandAbbreviation || !Showing()) return;
  const int row = FForm->list()->ItemIndex();
  if (row < 0) return;
  const int collected = FEngine->Visible()[static_cast<std::size_t>(row)];
  const std::u16string entry(FEngine->Collected().View(collected));
  if (entry.empty()) return;
  std::u16string value = FMemo.CanCopy() ? u"1" : u"";
  std::u16string title;
  bool multi = false;
  const auto* bitmap = dynamic_cast<const TQXBitmap*>(FEngine->Collected().GetObject(collected));
  FMemo.OnExpandAbbreviation(&FMemo, entry, value, title, bitmap != nullptr && bitmap->nr == 12, multi);
  // The preview goes one pixel to the right of the popup. The popup's position is relative to the
  // editor, so it is mapped to the screen.
  const QPoint at = FMemo.mapToGlobal(QPoint(FForm->x() + FForm->width() + 1, FForm->y()));
  if (OnAbbreviationPreview) OnAbbreviationPreview(title, value, at);
}

std::u16string TQXMemoCompletion::ShowAutoCompleteDialog(const std::u16string& sEntry, bool bOutput) {
  if (!FMemo.OnAutoMacroExecute) return {};
  // The list is closed before the host runs, as the handler may open a dialog of its own. The
  // result is returned in both modes but inserted only when bOutput is set and it is not empty.
  HideAutoCompletion();
  std::u16string result;
  FMemo.OnAutoMacroExecute(&FMemo, sEntry, result, bOutput);
  if (bOutput && !result.empty()) FMemo.InsertText(result, false);
  return result;
}

void TQXMemoCompletion::InsertAutoClassMember(const std::u16string& s) {
  if (FMemo.ReadOnly() || FMemo.TextDiffMode()) return;
  const std::size_t p = s.find(u'(');
  if (p == std::u16string::npos) {
    FMemo.SetSelectionText(s);
  } else {
    // Parameters are dropped and the caret is put between the parentheses: add(a, b) is inserted
    // as add() with the caret one place left of the end. A name without a parenthesis goes in as
    // it is.
    FMemo.SetSelectionText(s.substr(0, p + 1) + u")");
    FMemo.SetTextCursor(std::max(FMemo.CurX() - 1, 0), FMemo.CurY(), true);
  }
  FMemo.PlaceCaret(true);
}

// ---- Accepting --------------------------------------------------------------------------------------------

bool TQXMemoCompletion::Accept(TAcceptTrigger trigger, [[maybe_unused]] Qt::KeyboardModifiers shift, int& key) {
  // The cases are tried in order and the first that fits ends the call: an abbreviation around a
  // selection, an abbreviation at the caret, a snippet, an entry for the dialog, and last the
  // plain insertion. The result is false when no row is selected.
  TCompletionState& st = FEngine->State();
  TAutoCompletionListBox* list = FormAutoCompletion().list();
  const int row = list->ItemIndex();
  const bool onKey = trigger != TAcceptTrigger::Mouse;
  if (row < 0 || static_cast<std::size_t>(row) >= FEngine->Visible().size()) {
    DetachCompletionHandlers();
    HideAutoCompletion();
    FMemo.PlaceCaret(true);
    if (onKey) ParameterHintRefresh();
    return false;
  }
  const int collected = FEngine->Visible()[static_cast<std::size_t>(row)];
  // A copy, because the entry is used after the handlers are detached and the list is hidden.
  std::u16string entry(FEngine->Collected().View(collected));
  TObject* object = FEngine->Collected().GetObject(collected);
  const auto* bitmap = dynamic_cast<const TQXBitmap*>(object);
  const auto* lsp = bitmap == nullptr ? dynamic_cast<const TLSPCompletionItem*>(object) : nullptr;
  const bool isAbbrev = FSettings.Abbreviations || (bitmap != nullptr && bitmap->IsEmmet);
  const std::u16string_view caretRow = FHost->Row(FMemo.CurY());
  // True at the end of the row or before a blank. With text directly right of the caret, the
  // server's insertion text and its snippet are not used and the entry goes in as listed.
  const bool rightFree = FMemo.CurX() >= static_cast<int>(caretRow.size()) || caretRow[static_cast<std::size_t>(FMemo.CurX())] <= u' ';
  if (lsp != nullptr && rightFree) {
    if (lsp->textEdit != nullptr && !lsp->textEdit->newText.empty()) entry = lsp->textEdit->newText;
    else if (!lsp->insertText.empty()) entry = lsp->insertText;
    else entry = lsp->slabel;
    // The leading slash of an end tag is removed in HTML when a key accepts: /div becomes div.
    if (st.AutoSyntaxName == u"html" && onKey && !entry.empty() && entry.front() == u'/') entry.erase(0, 1);
  }
  const std::u16string selection = FSelectionAtKeyDown;
  // An abbreviation expanded by the host around the selection: a clip when the host gives its
  // stops, else an expansion with its caret marks and fields.
  if (FMemo.CanCopy() && FMemo.OnExpandAbbreviation && isAbbrev) {
    const std::u16string abbrev(TrimmedOfControls(entry));
    // The title doubles as the answer's kind. If the handler leaves the #, ParseStops fails and
    // the value is inserted as an expansion; a number such as 2 makes it a clip with that many tab
    // stops.
    std::u16string value = u"1", title = u"#";
    bool multi = false;
    FMemo.OnExpandAbbreviation(&FMemo, abbrev, value, title, false, multi);
    DetachCompletionHandlers();
    HideAutoCompletion();
    key = 0;
    int tabs = 0;
    if (!title.empty() && ParseStops(title, tabs)) FMemo.ExpandClip(u"", value, tabs);
    else InsertExpansion(value, multi);
    return true;
  }
  // The name goes in place of what was typed; the host then expands what stands at the caret.
  if (isAbbrev) {
    const std::u16string text(TrimmedOfControls(entry));
    const int y = FMemo.CurY();
    // The start is held between 0 and the caret, so the range cannot run backwards. If DotX is 12
    // and the caret is at 8, the range is empty and nothing typed is replaced.
    const int from = std::clamp(st.DotX, 0, FMemo.CurX());
    const int to = FMemo.CurX();
    DetachCompletionHandlers();
    HideAutoCompletion();
    key = 0;
    // The name and its expansion are two edits; the markers make them one Undo step.
    TQXUndoList& undo = FMemo.InternalUndoList();
    const TUndoPos before = FMemo.UndoPosOf(FMemo.CurX(), FMemo.CurY());
    // Each start marker needs the end marker added below, so no return may be placed between the
    // two.
    undo.Add(std::make_unique<TMacroStartUndo>(&FMemo.UndoEditor(), before, before, false));
    FMemo.SetSelection2(from, y, to, y, false, false);
    FMemo.SetSelectionText(text);
    if (FMemo.OnExpandAbbreviationAtCursor) {
      bool expanded = false;
      FMemo.OnExpandAbbreviationAtCursor(&FMemo, expanded);
    }
    undo.Add(std::make_unique<TMacroEndUndo>(&FMemo.UndoEditor(), before, FMemo.UndoPosOf(FMemo.CurX(), FMemo.CurY()), false));
    return true;
  }
  // A language-server snippet with its fields.
  if (lsp != nullptr && rightFree && lsp->insertTextFormat == 2) {
    const int y = FMemo.CurY();
    const int from = std::clamp(st.DotX, 0, FMemo.CurX());
    DetachCompletionHandlers();
    HideAutoCompletion();
    key = 0;
    // The typed part is selected first so that the snippet takes its place. By now entry holds the
    // server's text with its field marks.
    FMemo.SetSelection2(from, y, FMemo.CurX(), y, false, false);
    InsertSnippet(entry);
    if (onKey) ParameterHintRefresh();
    return true;
  }
  if (!entry.empty() && entry.front() == u'\u00BB') {
    ShowAutoCompleteDialog(entry, true);
    return true;
  }
  int sx = 0, sy = 0, ex = 0, ey = 0;
  FMemo.OrderedSelection(sx, sy, ex, ey);
  // The plan is made from the selection and text before anything is changed. When UseSelection is
  // set, the current selection is replaced; otherwise the planned range is selected first.
  const TAcceptPlan plan = FEngine->PlanPlainAccept(entry, bitmap, selection, sx, sy, ex, ey);
  if (FMemo.OnAutoCompletion) FMemo.OnAutoCompletion(&FMemo);
  if (!plan.UseSelection) FMemo.SetSelection2(plan.StartX, plan.StartY, plan.EndX, plan.EndY, false, false);
  FMemo.SetSelectionText(plan.Text);
  if (plan.CaretOffset > 0) {
    int x = plan.StartX + plan.CaretOffset;
    int y = plan.StartY;
    const TQXMemoStrings& lines = FMemo.Lines();
    // Turns an offset in the inserted text into a row and column, counting 2 for each line break.
    // Starting at column 4 with an offset of 10 on a row of length 8, x is 14 and becomes 14 - 8 -
    // 2 = 4 on the next row. It has to run after the insertion because it measures the new rows.
    while (y + 1 < lines.Count() && x > lines.GetLineLength(y)) {
      x -= lines.GetLineLength(y) + 2;
      ++y;
    }
    FMemo.SetTextCursor(std::max(x, 0), y, true);
  }
  const std::u16string autoSyntax = st.AutoSyntaxName;
  DetachCompletionHandlers();
  HideAutoCompletion();
  key = 0;
  // The values of an attribute or a property follow.
  TStyle state;
  if (FMemo.IsHtml() && FHost->SyntaxAtCaret(state) != nullptr &&
      (state.Properties.ScriptType == TScriptType::scHtml || state.Properties.ScriptType == TScriptType::scNone) &&
      plan.Text.find(u"=\"") != std::u16string::npos) {
    // An inserted attribute such as href="" wants a value next, so the timer is started again to
    // offer the values.
    FMemo.FAutoCompleteTimer.SetEnabled(true);
    return true;
  }
  if (autoSyntax == u"css" && plan.Text.find(u':') != std::u16string::npos) {
    // The same for a CSS property inserted with its colon: its values are offered next.
    FMemo.FAutoCompleteTimer.SetEnabled(true);
    return true;
  }
  if (autoSyntax != u"css") {
    FMemo.PlaceCaret(true);
    if (onKey) ParameterHintRefresh();
    return true;
  }
  std::u16string property, typed;
  Words().GetCssCompletionContext(property, typed);
  if (onKey && property.empty()) {
    // In CSS, when a key accepted the entry and the caret stands in no property, the editor gets a
    // Tab key press. A mouse click or a caret within a property just places the caret.
    int tab = Qt::Key_Tab;
    FMemo.KeyDown(tab, Qt::NoModifier);
  } else {
    FMemo.PlaceCaret(true);
  }
  return true;
}

void TQXMemoCompletion::InsertExpansion(const std::u16string& value, bool bMultiCursorTabs) {
  // TQXMemo can place the expansion's carets and fields. Other editors derived from TQXCustomMemo
  // get the text as it stands.
  if (auto* memo = dynamic_cast<TQXMemo*>(&FMemo)) memo->InsertExpandedAbbreviation(value, bMultiCursorTabs);
  else FMemo.SetSelectionText(value);
}

void TQXMemoCompletion::InsertSnippet(const std::u16string& snippet) {
  if (auto* memo = dynamic_cast<TQXMemo*>(&FMemo)) memo->InsertSnippet(snippet);
  else FMemo.SetSelectionText(snippet);
}

// ---- Document words -----------------------------------------------------------------------------------------

std::uint64_t TQXMemoCompletion::DocumentGeneration() const {
  // A fingerprint of the document from its style epoch, row count and length in characters. An
  // edit that changes neither rows nor length shows up through the epoch alone. An empty document
  // has length 0.
  const TQXMemoStrings& lines = FMemo.Lines();
  std::int64_t size = 0;
  const int last = lines.Count() - 1;
  if (last >= 0) lines.GetCharPosFromXY(lines.GetLineLength(last), last, size);
  std::uint64_t h = lines.StyleEpoch();
  h = h * 1000003u ^ static_cast<std::uint64_t>(lines.Count());
  h = h * 1000003u ^ static_cast<std::uint64_t>(size);
  return h;
}

std::shared_ptr<const TDocumentWordIndex> TQXMemoCompletion::WordIndex() const {
  // The lock covers just the copy of the pointer. The caller then owns a share of the index, which
  // stays alive and unchanged for it even if SetWordIndex installs another meanwhile.
  const std::lock_guard lock(FIndexLock);
  return FIndex;
}

void TQXMemoCompletion::SetWordIndex(std::shared_ptr<const TDocumentWordIndex> index) {
  const std::lock_guard lock(FIndexLock);
  FIndex = std::move(index);
}

namespace {
std::int64_t SteadyMs() noexcept {
  // The steady clock does not jump when the system time is set, so the intervals measured with it
  // hold.
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

bool TQXMemoCompletion::WordIndexMayBeWanted() const noexcept {
  // A cheap test before WordIndexWanted, reading two atomics and nothing of the document. True
  // means it is worth asking, not that an index has to be built.
  return FIndexWantedFlag.load(std::memory_order_relaxed) && SteadyMs() >= FNextIndexCheck.load(std::memory_order_relaxed);
}

void TQXMemoCompletion::WordIndexBuilt(std::chrono::milliseconds took) {
  FLastIndexBuilt = std::chrono::steady_clock::now();
  FLastIndexTook = took;
}

bool TQXMemoCompletion::WordIndexWanted(std::uint64_t& generation, std::u16string& separators) {
  // Asked at most a few times a second; after a build, not before a pause of twice its time.
  FNextIndexCheck.store(SteadyMs() + 250, std::memory_order_relaxed);
  if (!FIndexWanted || FMemo.Closing()) return false;
  // The pause is at least one second: a build of 300 ms is followed by 1000 ms, one of 2000 ms by
  // 4000 ms. Before the first build the time taken is 0 and nothing is held back.
  if (FLastIndexTook.count() > 0 &&
      std::chrono::steady_clock::now() - FLastIndexBuilt < std::max(std::chrono::milliseconds(1000), FLastIndexTook * 2))
    return false;
  const TQXMemoStrings& lines = FMemo.Lines();
  std::int64_t size = 0;
  const int last = lines.Count() - 1;
  if (last >= 0) lines.GetCharPosFromXY(lines.GetLineLength(last), last, size);
  // Up to the threshold DocumentWords reads the whole document itself, so an index would not be
  // used and the one from a formerly larger document is released.
  if (size <= FIndexThreshold) {
    SetWordIndex(nullptr);
    return false;
  }
  // The outputs are set on this path alone. They have no meaning after the early returns above,
  // which give false.
  generation = DocumentGeneration();
  separators = Words().DocumentWordSeparators();
  const std::shared_ptr<const TDocumentWordIndex> index = WordIndex();
  // An index is current when both the document's generation and the separators match. A change of
  // the separators alone also calls for a new one, since it moves the word boundaries.
  return !(index && index->Generation() == generation && index->Separators().Text() == separators);
}

void TQXMemoCompletion::DocumentWords(std::u16string_view sub, std::vector<std::u16string>& words) {
  words.clear();
  // An empty search text would match the whole vocabulary, so it gives no words.
  if (sub.empty()) return;
  const TQXMemoStrings& lines = FMemo.Lines();
  const TMemoWords helpers = Words();
  const TWordSeparators separators(helpers.DocumentWordSeparators());
  const int cx = FMemo.CurX();
  const int cy = FMemo.CurY();
  std::int64_t size = 0;
  const int last = lines.Count() - 1;
  if (last >= 0) lines.GetCharPosFromXY(lines.GetLineLength(last), last, size);
  if (size <= FIndexThreshold) {
    CollectWordsByPass(*FHost, 0, last, sub, separators, cx, cy, words);
    return;
  }
  // A large document: the worker's index, and the rows near the caret for what changed since.
  WantWordIndex();
  const std::shared_ptr<const TDocumentWordIndex> index = WordIndex();
  // An index built with other separators has cut its words differently and cannot be used, however
  // recent it is.
  const bool usable = index && index->Separators().Text() == separators.Text() && index->Answers(sub);
  if (usable && index->Generation() == DocumentGeneration()) {
    // For an unchanged document the index is exact. The word at the caret is passed along so that
    // the text being typed is not offered as its own completion.
    index->Query(sub, FindCaretWord(FHost->Row(cy), cy, sub, separators, cx), words);
    FWordsIncomplete = !index->Complete();
    return;
  }
  std::vector<std::u16string> near;
  CollectWordsNear(*FHost, sub, separators, cx, cy, kNearChars, near);
  // With no usable index yet, the words around the caret are the whole answer. The flag makes
  // ShowCompletionList put the notice in the popup's footer.
  if (!usable) {
    words = std::move(near);
    FWordsIncomplete = true;
    return;
  }
  // An empty caret word is passed because positions in an older index may no longer match the
  // rows. The word at the caret is taken out by its text below instead.
  index->Query(sub, TCaretWord{}, words);
  // The word being typed came into the index from an earlier state of the document.
  const TCaretWord caret = FindCaretWord(FHost->Row(cy), cy, sub, separators, cx);
  if (caret.Row >= 0) {
    const std::u16string_view row = FHost->Row(cy);
    // Start counts from 1, so it is also the index of the word's second character. For foo with
    // Start 5 the scan runs from index 5 to 7, and substr(4, 3) gives the word. The length limit
    // bounds the scan on very long runs.
    std::size_t e = static_cast<std::size_t>(caret.Start);
    while (e < row.size() && e - static_cast<std::size_t>(caret.Start) < kMaxWordLength && separators.IsWordChar(row[e])) ++e;
    const std::u16string typing(row.substr(static_cast<std::size_t>(caret.Start - 1), e - static_cast<std::size_t>(caret.Start - 1)));
    // The word is kept when the rows near the caret also hold it, as it is then a real word of the
    // document and not just the one being typed.
    if (std::find(near.begin(), near.end(), typing) == near.end())
      words.erase(std::remove(words.begin(), words.end(), typing), words.end());
  }
  // The nearby words are added to those of the index, and since both may hold the same word, the
  // lists are merged afterwards.
  words.insert(words.end(), std::make_move_iterator(near.begin()), std::make_move_iterator(near.end()));
  MergeWordLists(words);
  FWordsIncomplete = !index->Complete();
}

}  // namespace wexo
