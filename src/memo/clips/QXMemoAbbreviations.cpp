// The editor's side of abbreviations: the abbreviation before the caret, the Tab, Space, Enter
// and Escape keys of expansions and clips, inserting expansions and snippets as clips, the
// preview hint and the edit points of generated markup. The host owns the engine and the data.
#include <QLabel>

#include <algorithm>

#include "memo/carets/QXMemoCarets.h"
#include "memo/clips/QXClipText.h"
#include "memo/clips/QXMemoClips.h"
#include "memo/completion/QXMemoCompletion.h"
#include "memo/control/QXMemo.h"
#include "memo/matching/QXMatchSource.h"
#include "memo/matching/QXMemoMatching.h"
#include "platform/qt/Canvas.h"

namespace wexo {

namespace {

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

int TQXMemo::ClipColumnX(int row, int col, platform::qt::TCanvas& Canvas, const platform::TRect& Band) {
  int x1 = col, x2 = col, unused = 0;
  TextPoints(row, x1, x2, unused, false, &Canvas);
  return Band.Left + x1 - FLeftCol * std::max(1, FCellSize.W);
}

void TQXMemo::StartClipCompletionTimer(int tabs, std::u16string_view text) {
  const bool start = (tabs == 0 && !text.empty() && text.back() == u' ') || (tabs == 1 && !text.empty());
  if (start) {
    FAutoCompleteTimer.SetEnabled(false);
    FAutoCompleteTimer.SetEnabled(true);
  }
}

// ---- The abbreviation before the caret --------------------------------------------------------

std::u16string TQXMemo::ExtractAbbreviationAtCursor(bool bSetSelection) {
  if (Lines().Count() == 0) return {};
  const int row = std::clamp(FCurY, 0, Lines().Count() - 1);
  const clips::TAbbreviationAt found = clips::ExtractAbbreviation(Lines().GetLineView(row), FCurX);
  if (bSetSelection && !found.Text.empty()) {
    SetSelection2(found.Start, row, FCurX, row, true, false);
    SetTextCursor(FCurX, row, false);
  }
  return found.Text;
}

bool TQXMemo::CanExpandAbbreviationAtCursor() {
  if (Lines().Count() == 0 || FCurX <= 0) return false;
  const int row = std::clamp(FCurY, 0, Lines().Count() - 1);
  const std::u16string_view text = Lines().GetLineView(row);
  if (FCurX > static_cast<int>(text.size())) return false;
  if (HasSyntax()) {
    const TStyle st = Matching().Source().StateAt(row, FCurX);
    const bool comment = st.Properties.InComment() || st.Properties.InLineComment();
    const bool styleValue = IsHtml() && !comment && IsInStyleAttribute(row, FCurX - 1);
    if (!styleValue && (comment || st.Properties.InTag() || st.Properties.BracketId > 0)) return false;
  }
  if (clips::IsExpansionBlank(text[static_cast<std::size_t>(FCurX) - 1])) return false;
  return FCurX == static_cast<int>(text.size()) || clips::IsExpansionBlank(text[static_cast<std::size_t>(FCurX)]);
}

// ---- Inserting expansions and snippets ---------------------------------------------------------

namespace {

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
  if (CanCopy()) OrderedSelection(sx, sy, ex, ey);
  const std::u16string_view row = Lines().Count() > 0 ? Lines().GetLineView(std::clamp(sy, 0, Lines().Count() - 1)) : u"";
  const clips::TClipLayout layout{DisplayColumn(row, sx, FTabSize), FTabAsSpaces, FTabSize};
  const clips::TClipText clip = clips::ConvertExpansion(Text, bMultiCursorTabs, layout);
  FClips->Expand(u"", clip.Text, clip.Tabs);
}

void TQXMemo::InsertSnippet(std::u16string_view ASnippet) {
  if (FReadOnly) return;
  int sx = FCurX, sy = FCurY, ex = 0, ey = 0;
  if (CanCopy()) OrderedSelection(sx, sy, ex, ey);
  const std::u16string_view row = Lines().Count() > 0 ? Lines().GetLineView(std::clamp(sy, 0, Lines().Count() - 1)) : u"";
  const clips::TClipLayout layout{DisplayColumn(row, sx, FTabSize), true, FTabSize};
  const clips::TClipText clip = clips::ConvertSnippet(ASnippet, layout);
  FClips->Expand(u"", clip.Text, clip.Tabs);
}

void TQXMemo::acnAutoCompleteEmmet() { Completion().acnAutoCompleteEmmet(); }

// ---- The preview hint ------------------------------------------------------------------------

void TQXMemo::ShowAbbreviationHint(const std::u16string& title, const std::u16string& s) {
  const QPoint caret = GetCaretXYAtCursor();
  ShowAbbreviationHintAt(title, s, viewport()->mapToGlobal(QPoint(caret.x() + 2 * std::max(1, FCellSize.W), caret.y())));
}

void TQXMemo::ShowAbbreviationHintAt(const std::u16string& title, const std::u16string& s, QPoint screenAt) {
  if (FAbbreviationHint == nullptr) {
    FAbbreviationHint = new QLabel(this, Qt::ToolTip);
    FAbbreviationHint->setTextFormat(Qt::PlainText);
    FAbbreviationHint->setMargin(4);
    FAbbreviationHint->setFrameStyle(QFrame::Box | QFrame::Plain);
  }
  QString text = QString::fromStdU16String(s);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  if (!title.empty()) text = QString::fromStdU16String(title) + QStringLiteral("\n\n") + text;
  FAbbreviationHint->setText(text);
  FAbbreviationHint->adjustSize();
  FAbbreviationHint->move(screenAt);
  FAbbreviationHint->show();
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
  if (FAbbreviationHint != nullptr) FAbbreviationHint->hide();
}

bool TQXMemo::AbbreviationHintVisible() const { return FAbbreviationHint != nullptr && FAbbreviationHint->isVisible(); }

QString TQXMemo::AbbreviationHintText() const { return FAbbreviationHint != nullptr ? FAbbreviationHint->text() : QString(); }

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
  const int line = UndoPosOf(FCurX, FCurY).Y;
  if (line < FClips->StartLine() || line > FClips->EndLine()) FClips->Exit(false);
}

bool TQXMemo::AbbreviationKeyDown(int& Key, TShiftState Shift) {
  const bool plain = NoModifier(Shift);
  const bool enter = Key == Qt::Key_Return || Key == Qt::Key_Enter;
  if (AbbreviationHintVisible() && plain && enter && OnExpandAbbreviationAtCursor) {
    HideAbbreviationHint();
    bool expanded = false;
    OnExpandAbbreviationAtCursor(this, expanded);
    Key = 0;
    return true;
  }
  if (Key != Qt::Key_Shift && Key != Qt::Key_Control && Key != Qt::Key_Alt) HideAbbreviationHint();
  if (FReadOnly) return false;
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
    if (FClips->Active() && FClips->TabIndex() > FClips->Tabs()) FClips->Exit(false);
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
    if (FClips->Active() && FClips->TabIndex() <= FClips->Tabs()) return false;
    if (FClips->Active()) FClips->Exit(false);
    if (CanCopy() || HasMultiCarets()) return false;
    return attempt();
  }
  if (Key == Qt::Key_Escape && FClips->Active()) FClips->Exit(false);
  return false;
}

}  // namespace wexo
