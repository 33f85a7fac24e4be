// The editor's side of abbreviations: the abbreviation before the caret, the Tab, Space, Enter
// and Escape keys of expansions and clips, inserting expansions and snippets as clips, the
// preview hint and the edit points of generated markup. The host owns the engine and the data.
#include <QFontMetrics>
#include <QStringList>

#include <algorithm>

#include "memo/carets/QXMemoCarets.h"
#include "memo/clips/QXClipText.h"
#include "memo/clips/QXMemoClips.h"
#include "memo/completion/QXMemoCompletion.h"
#include "memo/control/QXMemo.h"
#include "memo/control/QXMemoUtils.h"
#include "memo/hints/QXHintWindow.h"
#include "memo/hints/QXMemoHints.h"
#include "memo/lexer/QXMemoSyntax.h"
#include "syntax/QXMemoStyles.h"
#include "memo/matching/QXMatchSource.h"
#include "memo/matching/QXMemoMatching.h"
#include "platform/qt/Canvas.h"

namespace wexo {

namespace {

// The most of an expansion the preview shows.
constexpr int kAbbreviationHintRows = 40;
constexpr std::size_t kAbbreviationHintColumns = 160;

bool NoModifier(TShiftState Shift) {
  return (Shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == Qt::NoModifier;
}

}  // namespace

// ---- Clips --------------------------------------------------------------------------------------

void TQXMemo::ExitExpandClip() { FClips->Exit(true); }

void TQXMemo::ExpandClip(std::u16string_view AName, std::u16string_view AValue, int ATabs) {
  FClips->Expand(AName, AValue, ATabs);
}

void TQXMemo::ClipTextChanged(TUndoPos from, TUndoPos oldEnd, TUndoPos newEnd) { FClips->TextChanged(from, oldEnd, newEnd); }

bool TQXMemo::SelectClipTabPos() { return FClips->SelectNext(); }

bool TQXMemo::SelectPreviousClipTabPos() { return FClips->SelectPrevious(); }

void TQXMemo::DrawClipLineMarks(platform::qt::TCanvas& Canvas, int Line, const platform::TRect& Band) {
  FClips->Paint(Canvas, Line, Band);
}

// Gives the canvas x of a text column. TextPoints turns the column in x1 into a pixel offset in
// place, then the band's left edge is added and the horizontal scroll of FLeftCol cells is taken
// off. With Band.Left 50, an offset of 80, FLeftCol 3 and cells 8 wide the result is 50 + 80 - 24
// = 106.
int TQXMemo::ClipColumnX(int row, int col, platform::qt::TCanvas& Canvas, const platform::TRect& Band) {
  int x1 = col, x2 = col, unused = 0;
  TextPoints(row, x1, x2, unused, false, &Canvas);
  return Band.Left + x1 - FLeftCol * std::max(1, FCellSize.W);
}

void TQXMemo::StartClipCompletionTimer(int tabs, std::u16string_view text) {
  // A clip without stops qualifies when its text ends in a space, a clip with one stop when it has
  // any text; two or more stops leave the timer alone.
  const bool start = (tabs == 0 && !text.empty() && text.back() == u' ') || (tabs == 1 && !text.empty());
  if (start) {
    FAutoCompleteTimer.SetEnabled(false);
    FAutoCompleteTimer.SetEnabled(true);
  }
}

// ---- The abbreviation before the caret --------------------------------------------------------

std::u16string TQXMemo::ExtractAbbreviationAtCursor(bool bSetSelection) {
  if (Lines().Count() == 0) return {};
  // The caret's row is clamped because it indexes the store, which has at least one row at this
  // point.
  const int row = std::clamp(FCurY, 0, Lines().Count() - 1);
  const clips::TAbbreviationAt found = clips::ExtractAbbreviation(Lines().GetLineView(row), FCurX);
  if (bSetSelection && !found.Text.empty()) {
    // The selection runs from the abbreviation's start to the caret, so that an expansion inserted
    // next takes its place: InsertExpandedAbbreviation and Expand both start from the selection.
    SetSelection2(found.Start, row, FCurX, row, true, false);
    SetTextCursor(FCurX, row, false);
  }
  return found.Text;
}

// Tells whether the caret stands right after a word and before a blank or the row's end, outside
// markup and comments. In the row "ul>li" caret 5 passes, while caret 2 fails because the ">"
// after it is no blank.
bool TQXMemo::CanExpandAbbreviationAtCursor() {
  if (Lines().Count() == 0 || FCurX <= 0) return false;
  const int row = std::clamp(FCurY, 0, Lines().Count() - 1);
  const std::u16string_view text = Lines().GetLineView(row);
  // The caret can stand beyond the row's text. Nothing ends there, and the character reads below
  // need FCurX within the row.
  if (FCurX > static_cast<int>(text.size())) return false;
  if (HasSyntax()) {
    const TStyle st = Matching().Source().StateAt(row, FCurX);
    const bool comment = st.Properties.InComment() || st.Properties.InLineComment();
    // A style attribute value lies inside a tag, so it has to be recognised before the tag and
    // bracket tests or they would refuse it. A comment refuses expansion in either case.
    const bool styleValue = IsHtml() && !comment && IsInStyleAttribute(row, FCurX - 1);
    if (!styleValue && (comment || st.Properties.InTag() || st.Properties.BracketId > 0)) return false;
  }
  if (clips::IsExpansionBlank(text[static_cast<std::size_t>(FCurX) - 1])) return false;
  // The size test comes first because at the row's end there is no character at FCurX to read.
  return FCurX == static_cast<int>(text.size()) || clips::IsExpansionBlank(text[static_cast<std::size_t>(FCurX)]);
}

// ---- Inserting expansions and snippets ---------------------------------------------------------

namespace {

// Counts display cells up to x. A tab goes to the next multiple of tabSize, and columns past the
// row's end count one cell apiece. With tab size 4, the row "a", tab, "b" and x 5 the count goes
// 1, 4, 5 and then adds 2 for the columns past the end, which gives 7.
int DisplayColumn(std::u16string_view row, int x, int tabSize) {
  int col = 0;
  const int end = std::min<int>(x, static_cast<int>(row.size()));
  for (int i = 0; i < end; ++i) col = row[static_cast<std::size_t>(i)] == u'\t' && tabSize > 0 ? (col / tabSize + 1) * tabSize : col + 1;
  return col + std::max(0, x - end);
}

}  // namespace

void TQXMemo::InsertExpandedAbbreviation(std::u16string_view Text, bool bMultiCursorTabs) {
  if (FReadOnly) return;
  int sx = FCurX, sy = FCurY, ex = 0, ey = 0;
  // The layout is measured from the selection's start, not the caret, since the inserted text
  // replaces the selection and begins there.
  if (CanCopy()) OrderedSelection(sx, sy, ex, ey);
  const std::u16string_view row = Lines().Count() > 0 ? Lines().GetLineView(std::clamp(sy, 0, Lines().Count() - 1)) : u"";
  const clips::TClipLayout layout{DisplayColumn(row, sx, FTabSize), FTabAsSpaces, FTabSize};
  const clips::TClipText clip = clips::ConvertExpansion(Text, bMultiCursorTabs, layout);
  // The empty name keeps Expand from reindenting the lines, which ConvertExpansion has already
  // indented to the base column.
  FClips->Expand(u"", clip.Text, clip.Tabs);
}

void TQXMemo::InsertSnippet(std::u16string_view ASnippet) {
  if (FReadOnly) return;
  int sx = FCurX, sy = FCurY, ex = 0, ey = 0;
  if (CanCopy()) OrderedSelection(sx, sy, ex, ey);
  const std::u16string_view row = Lines().Count() > 0 ? Lines().GetLineView(std::clamp(sy, 0, Lines().Count() - 1)) : u"";
  // Unlike expansions, which follow FTabAsSpaces, a snippet is laid out with spaces for its tabs
  // whatever the editor's setting.
  const clips::TClipLayout layout{DisplayColumn(row, sx, FTabSize), true, FTabSize};
  const clips::TClipText clip = clips::ConvertSnippet(ASnippet, layout);
  FClips->Expand(u"", clip.Text, clip.Tabs);
}

void TQXMemo::acnAutoCompleteEmmet() { Completion().acnAutoCompleteEmmet(); }

// ---- The preview hint ------------------------------------------------------------------------

void TQXMemo::ShowAbbreviationHint(const std::u16string& title, const std::u16string& s) {
  // Two cells right of the caret, on its row.
  const platform::TRect caret = GetCharRect(FCurX, FCurY);
  ShowAbbreviationHintAt(title, s, viewport()->mapToGlobal(QPoint(caret.Left + 2 * std::max(1, FCellSize.W), caret.Top)));
}

// Fills the shared hint window with the title and the leading lines of s, sizes it to the widest
// line and places it inside the viewport. The position comes in as screen coordinates and is
// mapped back to the viewport, so callers such as the list preview need not know the editor's
// origin.
void TQXMemo::ShowAbbreviationHintAt(const std::u16string& title, const std::u16string& s, QPoint screenAt) {
  if (Closing()) return;
  TQXHintWindow& hint = Hints().HintForm();
  QFont font = hint.font();
  font.setFamily(Font().family());
  font.setPointSize(std::max(Font().pointSize(), 8));
  font.setBold(false);
  hint.setFont(font);
  // As many lines as the editor's height holds, the caption and the closing lines included.
  const int rowsShown = std::clamp((viewport()->height() - 12) / std::max(1, hint.TextHeight()) - 3, 1, kAbbreviationHintRows);
  std::vector<std::u16string> lines;
  if (!title.empty()) lines.push_back(title);
  // A large expansion previews its first lines: the window never outgrows the editor.
  for (std::size_t from = 0; from <= s.size();) {
    std::size_t end = s.find(u'\n', from);
    // Without a further newline the line runs to the end of s, and from then becomes s.size() + 1,
    // which stops the loop. A text that ends in a newline therefore yields one more, empty line,
    // which the trimming after the loop drops.
    if (end == std::u16string::npos) end = s.size();
    std::u16string line = s.substr(from, end - from);
    if (!line.empty() && line.back() == u'\r') line.pop_back();
    if (line.size() > kAbbreviationHintColumns) line = line.substr(0, kAbbreviationHintColumns) + u"\u2026";
    // The title counts as a row here. With rowsShown 12 the title and 11 lines of text go in, then
    // the ellipsis and possibly the closing line, which makes 14 rows at most.
    if (static_cast<int>(lines.size()) == rowsShown) {
      lines.push_back(u"\u2026");
      // The search starts one character before the last, so that a newline ending the text is not
      // taken for the start of the closing line. In "a\nb\n" it finds the newline at 1, and the
      // closing line is "b".
      const std::size_t last = s.rfind(u'\n', s.size() >= 2 ? s.size() - 2 : 0);
      // The closing note (the key that expands) stays in view.
      if (last != std::u16string::npos && last > end) {
        std::u16string tail = s.substr(last + 1, kAbbreviationHintColumns);
        while (!tail.empty() && (tail.back() == u'\r' || tail.back() == u'\n')) tail.pop_back();
        lines.push_back(std::move(tail));
      }
      break;
    }
    lines.push_back(std::move(line));
    from = end + 1;
  }
  if (lines.empty()) return;
  while (lines.size() > 1 && lines.back().empty()) lines.pop_back();

  hint.list = lines;
  hint.part1.clear();
  hint.part2.clear();
  hint.part3.clear();
  // AbbreviationHintVisible tests for this same value, so the two have to change together.
  hint.Active = 10;
  hint.TextHint = true;
  // The caption in the header band, the expansion in the code colours below it.
  hint.HeaderNr = 1;
  hint.CodeStart = 1;
  hint.maxIndex = 0;
  // The colours of the syntax at the caret, or the window's own.
  const TQXCustomMemoStyles* styles = Hints().StyleAt(FCurX, FCurY);
  const TColor text = styles != nullptr ? static_cast<TColor>(styles->TextColor) : platform::qt::clWindowText;
  const TColor back = styles != nullptr ? static_cast<TColor>(styles->BkColor) : platform::qt::clWindow;
  const TColor sel = styles != nullptr ? static_cast<TColor>(styles->SelBkColor) : platform::qt::clHighlight;
  hint.ColorHeaderBk = BlendColorsByPercent(sel, back, 30);
  hint.ColorHeaderText = text;
  hint.ColorBodyBk = back;
  hint.ColorBodyText = text;
  hint.ColorCodeBk = BlendColorsByPercent(sel, back, 10);
  hint.ColorCodeText = text;

  const QFontMetrics metrics(font);
  int w = 0;
  for (const std::u16string& line : lines) w = std::max(w, metrics.horizontalAdvance(QString::fromStdU16String(line)));
  const int th = hint.TextHeight();
  const int h = static_cast<int>(lines.size()) * th + 2 + 8;
  // In the editor's coordinates, kept inside the editor where it fits.
  QPoint at = viewport()->mapFromGlobal(screenAt);
  const QSize area = viewport()->size();
  // The upper limit is applied before the lower one, so a window wider than the viewport starts at
  // 0 and is cut on the right. In a viewport 400 wide, a window 120 wide asked for at 350 moves to
  // 280.
  at.setX(std::max(0, std::min(at.x(), area.width() - (w + 10))));
  at.setY(std::max(0, std::min(at.y(), area.height() - h)));
  hint.setGeometry(at.x(), at.y(), w + 10, h);
  // This copy of the first line is how AbbreviationHintVisible later knows that the shared window
  // still holds the preview and not another hint.
  FAbbreviationHintHead = lines.front();
  hint.raise();
  hint.show();
  hint.update();
}

void TQXMemo::HookAbbreviationListPreview() {
  // The open abbreviation list previews its selected entry beside the popup; an empty preview
  // (the list closing) hides it.
  Completion().OnAbbreviationPreview = [this](const std::u16string& title, const std::u16string& value, QPoint at) {
    const std::u16string text = clips::WithoutFields(value);
    if (text.empty()) HideAbbreviationHint();
    else ShowAbbreviationHintAt(title, text, at);
  };
}

void TQXMemo::HideAbbreviationHint() {
  // When another hint has taken over the window this returns early, so that hint is not hidden.
  if (!AbbreviationHintVisible()) return;
  FAbbreviationHintHead.clear();
  Hints().HintForm().hide();
}

bool TQXMemo::AbbreviationHintVisible() const {
  // The window is shared with the other hints: it shows the preview while its first line does.
  const TQXHintWindow* hint = Hints().HintFormIfAny();
  return hint != nullptr && hint->isVisible() && hint->Active == 10 && !hint->list.empty() && !FAbbreviationHintHead.empty() &&
         hint->list.front() == FAbbreviationHintHead;
}

QString TQXMemo::AbbreviationHintText() const {
  if (!AbbreviationHintVisible()) return {};
  QStringList lines;
  // AbbreviationHintVisible has just returned true, which includes that the window exists, so the
  // pointer needs no test.
  for (const std::u16string& line : Hints().HintFormIfAny()->list) lines << QString::fromStdU16String(line);
  return lines.join(QLatin1Char('\n'));
}

// ---- Edit points ------------------------------------------------------------------------------

void TQXMemo::acnEmmetNextEditPoint() {
  clips::TEditPoint point;
  const auto rowAt = [this](int r) { return Lines().GetLineView(r); };
  if (clips::FindEditPoint(rowAt, Lines().Count(), FCurX, FCurY, true, point)) SetTextCursor(point.X, point.Y, true);
  Invalidate();
}

void TQXMemo::acnEmmetPreviousEditPoint() {
  clips::TEditPoint point;
  const auto rowAt = [this](int r) { return Lines().GetLineView(r); };
  if (clips::FindEditPoint(rowAt, Lines().Count(), FCurX, FCurY, false, point)) SetTextCursor(point.X, point.Y, true);
}

// ---- Keys and the mouse -------------------------------------------------------------------------

void TQXMemo::AbbreviationMouseUp() {
  HideAbbreviationHint();
  if (!FClips->Active()) return;
  // The clip keeps its first and last line as undo positions, so the caret's row is converted
  // before the comparison. A click within those lines leaves the clip running.
  const int line = UndoPosOf(FCurX, FCurY).Y;
  if (line < FClips->StartLine() || line > FClips->EndLine()) FClips->Exit(false);
}

// Gives the hint, the running clip and the abbreviation their turn at a key. True with Key set to
// 0 means the key was used up; false leaves it to its ordinary handling, even where a clip was
// ended on the way.
bool TQXMemo::AbbreviationKeyDown(int& Key, TShiftState Shift) {
  const bool plain = NoModifier(Shift);
  const bool enter = Key == Qt::Key_Return || Key == Qt::Key_Enter;
  // While the preview is up, a plain Enter goes to the expansion handler and is used up whatever
  // the handler reports. This has to come before the general hiding below, after which the preview
  // would no longer count as visible.
  if (AbbreviationHintVisible() && plain && enter && OnExpandAbbreviationAtCursor) {
    HideAbbreviationHint();
    bool expanded = false;
    OnExpandAbbreviationAtCursor(this, expanded);
    Key = 0;
    return true;
  }
  // Pressing a modifier alone keeps the preview, as it may be the first half of a key combination.
  if (Key != Qt::Key_Shift && Key != Qt::Key_Control && Key != Qt::Key_Alt) HideAbbreviationHint();
  if (FReadOnly) return false;
  // Tries to expand the abbreviation at the caret. It is selected before the handler runs, so that
  // the inserted text replaces it; if the handler reports no expansion, the caret returns to the
  // place saved beforehand and the key keeps its ordinary meaning.
  const auto attempt = [&]() {
    FAbbreviationExpanded = false;
    if (!CanExpandAbbreviationAtCursor() || !OnExpandAbbreviationAtCursor) return false;
    const int caretX = FCurX, caretY = FCurY;
    if (ExtractAbbreviationAtCursor(true).empty()) return false;
    bool expanded = false;
    OnExpandAbbreviationAtCursor(this, expanded);
    FAbbreviationExpanded = false;
    if (expanded) {
      Key = 0;
      return true;
    }
    SetTextCursor(caretX, caretY, true);
    return false;
  };
  if (Key == Qt::Key_Tab && (Shift & (Qt::ControlModifier | Qt::AltModifier)) == Qt::NoModifier) {
    if (Shift & Qt::ShiftModifier) {
      if (FClips->Active() && FClips->SelectPrevious()) {
        Key = 0;
        return true;
      }
      return false;
    }
    // Once the last stop has been visited the index is one past the number of stops, for example 3
    // with 2 stops. The clip is ended first so that this Tab can expand an abbreviation typed at
    // the last stop instead of being spent on leaving the clip.
    if (FClips->Active() && FClips->TabIndex() > FClips->Tabs()) FClips->Exit(false);
    // With stops still to visit, Tab moves through the clip before any expansion is thought of. A
    // selection or several carets also rule out expansion, which works on the single caret's row.
    if (!FTabShouldExpandAbbreviations || FClips->Active() || CanCopy() || HasMultiCarets()) {
      if (FClips->Active() && FClips->SelectNext()) {
        Key = 0;
        return true;
      }
      return false;
    }
    return attempt();
  }
  if (Key == Qt::Key_Space && plain && FSpaceShouldExpandAbbreviations) {
    // While stops remain, a space is ordinary input to the field. After the last one the clip is
    // ended and the space may expand.
    if (FClips->Active() && FClips->TabIndex() <= FClips->Tabs()) return false;
    if (FClips->Active()) FClips->Exit(false);
    if (CanCopy() || HasMultiCarets()) return false;
    return attempt();
  }
  // Escape ends the clip but is not used up, so the caller can still act on it.
  if (Key == Qt::Key_Escape && FClips->Active()) FClips->Exit(false);
  return false;
}

}  // namespace wexo
