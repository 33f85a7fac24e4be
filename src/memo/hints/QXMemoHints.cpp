/** @file QXMemoHints.cpp
 *  The hint window's showing and hiding, the parameter hint, the tooltip request and the image
 *  hint's placing. */
#include "memo/hints/QXMemoHints.h"

#include <QApplication>
#include <QFontMetrics>
#include <QToolTip>

#include <algorithm>
#include <filesystem>

#include "memo/control/QXCustomMemo.h"
#include "memo/control/QXMemo.h"
#include "memo/control/QXMemoUtils.h"
#include "memo/hints/QXHintWindow.h"
#include "memo/hoverhint/LSPHoverHint.h"
#include "memo/imagehint/ImageHint.h"
#include "memo/lexer/QXMemoSyntax.h"

namespace wexo {

namespace {

/** A colour of the definition, or `otherwise` where it sets none. */
TColor Defined(TSyntaxColor color, TColor otherwise) {
  return static_cast<TColor>(color) == colors::clNone ? otherwise : static_cast<TColor>(color);
}

/** The run of characters that are neither blank nor control characters around a column. */
std::u16string TokenAround(std::u16string_view row, int column) {
  const int n = static_cast<int>(row.size());
  // A column outside the row or on a blank gives an empty token. In "a foo.bar" column 4 widens to
  // 2 up to 9, giving "foo.bar", punctuation included.
  if (column < 0 || column >= n || row[static_cast<std::size_t>(column)] <= u' ') return {};
  int a = column, b = column + 1;
  while (a > 0 && row[static_cast<std::size_t>(a - 1)] > u' ') --a;
  while (b < n && row[static_cast<std::size_t>(b)] > u' ') ++b;
  return std::u16string(row.substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a)));
}

}  // namespace

TQXMemoHints::TQXMemoHints(TQXCustomMemo& memo) : M(memo) {}

// Defined here, where TLSPHoverHintForm is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
TQXMemoHints::~TQXMemoHints() = default;

TQXHintWindow& TQXMemoHints::HintForm() {
  if (FHintForm == nullptr) {
    // The viewport is the parent and deletes the window, so the plain pointer is never deleted
    // here. The window is also the connection's context, which ends the connection with it.
    FHintForm = new TQXHintWindow(M.viewport());
    QObject::connect(FHintForm, &TQXHintWindow::MouseDown, FHintForm, [this] { HintFormMouseDown(); });
  }
  return *FHintForm;
}

TLSPHoverHintForm& TQXMemoHints::HoverHint() {
  if (!FHover) FHover = std::make_unique<TLSPHoverHintForm>(&M);
  return *FHover;
}

void TQXMemoHints::SyncHintFont(TQXHintWindow& hint) const {
  // The editor's face at the desktop's size: the hint reads like the text it explains.
  QFont font = hint.font();
  // A font set in pixels reports a point size of -1; the lower bound of 8 covers that as well as
  // very small desktop fonts.
  const int size = std::max(QApplication::font().pointSize(), 8);
  // The font is set only when face or size differ, so showing the hint again on each caret move
  // does not trigger a font change every time.
  if (font.family() != M.FFont.family() || font.pointSize() != size) {
    font.setFamily(M.FFont.family());
    font.setPointSize(size);
    font.setHintingPreference(M.FFont.hintingPreference());
    hint.setFont(font);
  }
}

// Tests the pointers instead of calling HintForm() or HoverHint(), since those would create a
// window just to hide it. The anchor column is reset even when nothing was visible.
void TQXMemoHints::HideHint() {
  if (FHintForm != nullptr && FHintForm->isVisible()) FHintForm->hide();
  if (FHover && FHover->isVisible()) FHover->hide();
  M.FHintLeft = -1;
}

void TQXMemoHints::HideImageHint() {
  if (FImageHint != nullptr) FImageHint->HideHint();
}

void TQXMemoHints::HintFormMouseDown() {
  // A click into a hint returns the user to typing where the caret is.
  M.SetFocus();
  M.PlaceCaret(true);
  M.Invalidate();
  M.SetFocus();
}

// Starts from the document's main definition. In a multi-syntax HTML document it takes the style
// state reached at the end of the row above, carries it forward to `column`, and lets the script
// type found there choose an embedded definition. Where there is no embedded definition for that
// type, the main one stays.
const TQXCustomMemoStyles* TQXMemoHints::StyleAt(int column, int row) {
  if (!M.HasSyntaxStyles()) return nullptr;
  const TQXCustomMemoStyles* styles = M.Syntax().Main();
  if (styles != nullptr && M.HtmlMultiSyntax() && M.IsHtml() && row >= 0 && row < M.Lines().Count()) {
    // The first row has no row above to inherit a state from, so it begins with the document's
    // start style.
    TStyle state = row == 0 ? StartOfDocumentStyle() : M.GetUpStyle(row - 1, false);
    if (M.GetUpLineStyle(row, 0, std::max(column, 0), state, false)) {
      if (const TQXCustomMemoStyles* embedded = M.Syntax().SyntaxStylesForScriptType(state.Properties.ScriptType))
        styles = embedded;
    }
  }
  // A definition without a name counts as none, so callers need only the null test to recognise
  // plain text.
  return styles != nullptr && !styles->SyntaxName.empty() ? styles : nullptr;
}

// Parameters set directly in the definition win; its hint list is loaded only when there are none.
// The two sources are not merged.
std::vector<std::u16string> TQXMemoHints::HintLines(const TQXCustomMemoStyles& styles) {
  TElWideStringList lines;
  if (styles.HintParameter.Parameters.Count() > 0) {
    lines.Assign(styles.HintParameter.Parameters);
  } else {
    // The definition's support lists are made on first use, on the window thread.
    const_cast<TQXCustomMemoStyles&>(styles).LoadHintList(lines);
  }
  std::vector<std::u16string> whole;
  whole.reserve(static_cast<std::size_t>(lines.Count()));
  for (int i = 0; i < lines.Count(); ++i) whole.push_back(lines.Get(i));
  return whole;
}

std::vector<std::u16string> TQXMemoHints::HintValues(const TQXCustomMemoStyles& styles) {
  std::vector<std::u16string> values = HintLines(styles);
  for (std::u16string& line : values) {
    // Only the first "=" separates key and value, so "Foo=(a=1)" yields "(a=1)" with its default
    // value kept. A line without "=" stays whole.
    const std::size_t equals = line.find(u'=');
    if (equals != std::u16string::npos) line.erase(0, equals + 1);
  }
  return values;
}

// Runs in stages: leave early where no hint applies, offer the request to the signature handler,
// let BuildParameterHint work out the text, then fill, size, colour and place the shared window.
// The early exits leave a visible hint as it is; only a result with nothing to show hides it.
void TQXMemoHints::ShowParameterHint(bool bFromHintString, bool bSignatureHelp) {
  if (!M.FEnableParamHint || M.Closing()) return;
  const int row = M.FCurY;
  const TQXCustomMemoStyles* styles = StyleAt(M.FCurX, row);
  if (styles == nullptr || styles->SyntaxName == u"Html") return;
  const int top = M.TopLine();
  if (row < top || row > top + M.VisibleRowMax()) return;
  // A handler that reports the request as sent ends the call here. With bSignatureHelp the handler
  // is skipped, so a call made with that flag cannot start another request.
  if (!bSignatureHelp && M.OnLSPSignatureHint) {
    bool sent = false;
    M.OnLSPSignatureHint(&M, sent);
    if (sent) return;
  }
  // A stored hint string takes precedence whatever the caller passed. This keeps explicit
  // signatures in use when CaretColumnChanged calls again with false for each caret move.
  bFromHintString = bFromHintString || !M.FHintString.empty();
  // The characters come from the definition at the caret, so a script embedded in a page uses its
  // own brackets and delimiters.
  THintChars chars;
  chars.Start = styles->HintParameter.HintCharStart;
  chars.End = styles->HintParameter.HintCharEnd;
  chars.Delimiter = styles->HintParameter.HintCharDelimiter;
  chars.WriteDelimiter = styles->HintParameter.HintCharWriteDelimiter;
  const std::u16string text(M.Lines().GetLineView(row));
  const TParameterHint built = BuildParameterHint(text, M.FCurX, chars, bFromHintString ? std::vector<std::u16string>{} : HintValues(*styles),
                                                  bFromHintString ? std::u16string_view(M.FHintString) : std::u16string_view(),
                                                  bSignatureHelp);
  if (!built.Show) {
    HideHint();
    // Clears all that would carry the ended hint over: the permission for automatic updates, the
    // anchor column and the explicit signatures, which would otherwise be used again for the next
    // call.
    M.FAllowAutoHint = false;
    M.FHintLeft = -1;
    M.FHintString.clear();
    return;
  }
  TQXHintWindow& hint = HintForm();
  SyncHintFont(hint);
  hint.list = built.List;
  hint.part1 = built.Part1;
  hint.part2 = built.Part2;
  hint.part3 = built.Part3;
  hint.maxIndex = built.MaxIndex;
  hint.Active = built.Active;
  // The same window also serves the mode 10 layout, so the header and code settings that layout
  // uses are put back to their defaults.
  hint.HeaderNr = 1;
  hint.CodeStart = -1;
  M.FHintLeft = built.HintLeft;

  // Size: the emphasised piece in bold, the others plain, or the longest line when wider.
  QFont boldFont = hint.font();
  boldFont.setBold(true);
  QFont plainFont = hint.font();
  plainFont.setBold(false);
  const QFontMetrics plain(plainFont), bold(boldFont);
  const auto width = [](const QFontMetrics& metrics, const std::u16string& s) {
    return metrics.horizontalAdvance(QString::fromStdU16String(s));
  };
  // With nothing bold the width starts at 0 and the longest line alone decides. With part 2 bold,
  // 120 plain pixels and 44 bold ones make 164; a longest line of 150 does not change that, and
  // setGeometry below adds 10 for the margins.
  int w = 0;
  if (built.Active == 1) w = width(plain, built.Part2 + built.Part3) + width(bold, built.Part1);
  else if (built.Active == 2) w = width(plain, built.Part1 + built.Part3) + width(bold, built.Part2);
  if (built.MaxIndex >= 0 && built.MaxIndex < static_cast<int>(built.List.size()))
    w = std::max(w, width(plain, built.List[static_cast<std::size_t>(built.MaxIndex)]));
  const int rowHeight = std::max(M.FCellSize.H, 1);
  // One slot of row height plus 4 for each signature, and one pixel for the frame: 3 signatures
  // with 16 pixel rows need 3 * 20 + 1 = 61.
  const int h = static_cast<int>(built.List.size()) * (rowHeight + 4) + 1;

  // Colours from the definition, or blends of its own.
  const TColor textColor = static_cast<TColor>(styles->TextColor);
  const TColor background = static_cast<TColor>(styles->BkColor);
  const TColor selBk = static_cast<TColor>(styles->SelBkColor);
  hint.ColorHeaderBk = Defined(styles->Hint1ColorBk, BlendColorsByPercent(selBk, background, 30));
  hint.ColorHeaderText = Defined(styles->Hint1Color, BlendColorsByPercent(textColor, selBk, 50));
  hint.ColorBodyBk = Defined(styles->Hint2ColorBk, background);
  hint.ColorBodyText = Defined(styles->Hint2Color, textColor);

  // Above or below the caret row, from the call's opening column.
  if (M.FHintLeft < 0) M.FHintLeft = M.FCurX;
  const platform::TRect area = M.EditorRect(true, row);
  // TextLength measures from the start of the row, so the columns scrolled off to the left are
  // taken away: with FLeftCol 10 and cells of 8 pixels, 80 pixels.
  const int left = area.Left + M.TextLength(row, M.FHintLeft, false, false) - M.FLeftCol * std::max(M.FCellSize.W, 1);
  const int r = M.ShowRuler() ? M.RulerHeight() + 1 : 0;
  const int screenRow = M.GetRowFromLine(row);
  // Below means the top of the next screen row, above means the hint's bottom edge meets the caret
  // row's top. For screen row 5, 16 pixel rows, no ruler and a height of 61 that is 96 or 19.
  const int topEdge = M.FShowParamHintBelow ? (screenRow + 1) * rowHeight + r : screenRow * rowHeight + r - h;
  hint.setGeometry(left, topEdge, w + 10, h);
  M.FAllowAutoHint = true;
  // While this is set FocusLost leaves the hint alone. Showing the window can move the focus, and
  // without the flag that would hide the hint just being shown. It has to be cleared after the
  // focus calls, or later losses of focus would be ignored.
  M.FHintShowing = true;
  hint.raise();
  hint.show();
  hint.update();
  if (!M.hasFocus()) M.SetFocus();
  M.FHintShowing = false;
}

// Looks back from the caret for the call's opening character, splits the text before it into
// object and method, and asks the host for the parameters. The answer is stored in FHintString,
// from where ShowParameterHint takes it.
void TQXMemoHints::ShowParameterHintCommand() {
  if (M.HexView() || M.Closing()) return;
  const int row = M.FCurY;
  if (row < 0 || row >= M.Lines().Count()) return;
  const std::u16string text(M.Lines().GetLineView(row));
  const TQXCustomMemoStyles* styles = StyleAt(M.FCurX, row);
  const char16_t start = styles != nullptr ? styles->HintParameter.HintCharStart : u'(';
  // Begins one past the caret so that an opening character right at the caret is found too. For
  // "Foo(" with the caret at 3, `i` starts at 4 and stays there, so `open` is 3.
  int i = std::min(M.FCurX + 1, static_cast<int>(text.size()));
  while (i > 0 && text[static_cast<std::size_t>(i - 1)] != start) --i;
  if (i == 0) return;
  const int open = i - 1;
  static constexpr std::u16string_view kSymbols = u" \t.>,()+-!&/=#%{}[]:;\"";
  // Walks back over the name until a symbol or the start of the row. In "list.Add(" the opening
  // character is at 8 and the walk stops at 5, just after the dot.
  int nameStart = open;
  while (nameStart > 0 && kSymbols.find(text[static_cast<std::size_t>(nameStart - 1)]) == std::u16string_view::npos &&
         text[static_cast<std::size_t>(nameStart - 1)] != start)
    --nameStart;
  std::u16string method, object;
  if (nameStart > 0 && text[static_cast<std::size_t>(nameStart - 1)] != u' ' && text[static_cast<std::size_t>(nameStart - 1)] != u'\t' &&
      text[static_cast<std::size_t>(nameStart - 1)] != start) {
    method = text.substr(static_cast<std::size_t>(nameStart), static_cast<std::size_t>(open - nameStart));
    // The object reaches back to the nearest blank or opening character and keeps the separator:
    // "list.Add(" gives method "Add" and object "list.".
    int objectStart = nameStart - 1;
    while (objectStart > 0 && text[static_cast<std::size_t>(objectStart - 1)] != u' ' && text[static_cast<std::size_t>(objectStart - 1)] != u'\t' &&
           text[static_cast<std::size_t>(objectStart - 1)] != start)
      --objectStart;
    object = text.substr(static_cast<std::size_t>(objectStart), static_cast<std::size_t>(nameStart - objectStart));
  } else {
    // Reached when the name begins the row or follows a blank or another opening character. The
    // object stays empty and the method is the trimmed text before the opening character, so "
    // Foo(" gives "Foo".
    std::u16string before = text.substr(0, static_cast<std::size_t>(open));
    while (!before.empty() && before.back() <= u' ') before.pop_back();
    std::size_t a = 0;
    while (a < before.size() && before[a] <= u' ') ++a;
    method = before.substr(a);
  }
  if (!M.CaseSensitive()) {
    const auto lower = [](std::u16string& s) {
      // Folds A to Z only; other letters reach the host as they are written in the text.
      for (char16_t& c : s)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    };
    lower(method);
    lower(object);
  }
  if (!M.OnShowParameterHint) return;
  std::u16string params;
  M.OnShowParameterHint(&M, object, method, params, std::u16string(), row, row);
  std::size_t a = 0, b = params.size();
  while (a < b && params[a] <= u' ') ++a;
  while (b > a && params[b - 1] <= u' ') --b;
  // The trimmed answer replaces any earlier one. When it is empty, ShowParameterHint is called
  // without explicit signatures and uses the definition's hint lines instead.
  M.FHintString = params.substr(a, b - a);
  ShowParameterHint(!M.FHintString.empty(), false);
}

// Asks the word handler first and the token handler only when there was no word or the word was
// declined. Each gets the word or token itself as the starting hint text.
bool TQXMemoHints::HintShow(QPoint point, std::u16string& text) {
  text.clear();
  TFullPos pos = M.CharXYFromWindowPos(point.x(), point.y(), false, true);
  // Remembered even when the point lies outside the text, since MouseMoved compares later
  // positions with it to decide when the tooltip must go.
  M.FLastHintPos = QPoint(pos.x, pos.Y);
  if (pos.Y < 0 || pos.Y >= M.Lines().Count()) return false;
  bool show = true;
  if (M.OnHintForWord) {
    const std::u16string word = M.WordAtXY(pos.x, pos.Y);
    if (!word.empty()) {
      std::u16string hint = word;
      M.OnHintForWord(&M, pos.x, pos.Y, word, hint, show);
      // An accepted word ends the search, even if its text is empty; the token handler is not
      // asked after it.
      if (show) {
        text = hint;
        return !text.empty();
      }
    }
  }
  if (M.OnHintForToken) {
    const std::u16string token = TokenAround(M.Lines().GetLineView(pos.Y), pos.x);
    if (!token.empty()) {
      std::u16string hint = token;
      // The word handler may have left this false, so it is set again before the token handler
      // decides.
      show = true;
      M.OnHintForToken(&M, pos.x, pos.Y, token, hint, show);
      if (show) text = hint;
    }
  }
  return show && !text.empty();
}

bool TQXMemoHints::ShowImageHintAt(int column, int row) {
  if (!M.FEnableImageHint || M.Closing() || row < 0 || row >= M.Lines().Count()) return false;
  if (StyleAt(column, row) == nullptr) return false;  // plain text shows no pictures
  std::u16string path;
  if (!ImagePathAt(M.Lines().GetLineView(row), column, path)) return false;
  if (FImageHint == nullptr) FImageHint = new TImageHintForm(M.viewport());
  TImageHintForm& form = *FImageHint;
  const platform::TRect area = M.EditorRect(true, row);
  const int cell = std::max(M.FCellSize.W, 1);
  const int rowHeight = std::max(M.FCellSize.H, 1);
  // Centres the picture on the character: its x position in the row, less half the form's width
  // and the scrolled columns.
  int left = area.Left + M.TextLength(row, column, false, false) - form.width() / 2 - M.FLeftCol * cell;
  if (left < 0) left = 1;
  if (left + form.width() > M.viewport()->width()) left = M.viewport()->width() - form.width() - 1;
  const int screenRow = M.GetRowFromLine(row);
  // Above the row with a gap of 4, or below it when that would start over the viewport's top. With
  // rows of 16, screen row 2, area top 0 and a form 100 high, 32 - 100 - 4 is -72, so it goes to
  // 48 + 4 = 52.
  int top = area.Top + rowHeight * screenRow - form.height() - 4;
  if (top < 0) top = area.Top + rowHeight * (screenRow + 1) + 4;
  form.move(left, top);
  const std::filesystem::path document(M.FilePath());
  // A document without a path passes an empty folder along with the picture's name.
  const std::u16string folder = M.FilePath().empty() ? std::u16string() : document.parent_path().u16string();
  form.LoadImage(path, folder);
  return true;
}

void TQXMemoHints::MouseRest() {
  // No hover help while the left button is held, as when dragging a selection.
  if (M.Closing() || M.FLeftButtonDown) return;
  const platform::TRect area = M.EditorRect(true, -1);
  if (!area.Contains(M.FX, M.FY)) return;
  const int rowHeight = std::max(M.FCellSize.H, 1);
  const int screenRow = (M.FY - area.Top) / rowHeight;
  const int row = M.GetLineFromRow(screenRow, false);
  if (row < 0 || row >= M.Lines().Count()) return;
  // The picture under the mouse first, else the code's help.
  ShowHelpInsightHint({}, false, false, nullptr);
}

void TQXMemoHints::MouseMoved(int x, int y) {
  // Only the insight layout goes with the mouse. A parameter hint belongs to the caret and stays.
  if (FHintForm != nullptr && FHintForm->isVisible() && FHintForm->Active == 10) FHintForm->hide();
  // The hover hint is a window of its own, so the focus is handed back to the editor after hiding
  // it.
  if (FHover && FHover->isVisible()) {
    FHover->hide();
    M.SetFocus();
  }
  HideImageHint();
  // The tooltip asks again at every other character.
  const TFullPos pos = M.CharXYFromWindowPos(x, y, false, true);
  // The position (-1, -1) stands for no open request. Setting it after hiding means the tooltip is
  // hidden once, not on every further move.
  if (M.FLastHintPos != QPoint(-1, -1) && M.FLastHintPos != QPoint(pos.x, pos.Y)) {
    QToolTip::hideText();
    M.FLastHintPos = QPoint(-1, -1);
  }
}

void TQXMemoHints::MouseDown() {
  HideImageHint();
  // FAllowAutoHint is set by a shown parameter hint, so it tells whether there is one for the
  // click to close.
  if (M.FAllowAutoHint) HideHint();
}

// Any released key removes the picture; the other hints go only on Escape, so typing arguments
// keeps the parameter hint.
void TQXMemoHints::KeyReleased(int key) {
  HideImageHint();
  if (key == Qt::Key_Escape) HideHint();
}

// Refreshes a parameter hint that is already visible and never opens one. The test for mode 10
// keeps a help-insight hint in the same window from being overwritten.
void TQXMemoHints::CaretColumnChanged() {
  if (M.FAutoHintParameters == TAutoHintParameters::hpAuto && M.FAllowAutoHint && FHintForm != nullptr &&
      FHintForm->isVisible() && FHintForm->Active != 10)
    ShowParameterHint(false, false);
}

// The hint describes a call within a single row, so it has no meaning once the caret leaves that
// row.
void TQXMemoHints::CaretRowChanged() { HideHint(); }

// The round brackets count even without a syntax definition. Other characters are compared with
// the main definition only, not with one embedded at the caret.
bool TQXMemoHints::HintCharTyped(char16_t c) {
  if (c == u'(' || c == u')') return true;
  if (!M.HasSyntaxStyles()) return false;
  const TQXCustomMemoStyles* styles = M.Syntax().Main();
  return styles != nullptr && (c == styles->HintParameter.HintCharStart || c == styles->HintParameter.HintCharEnd);
}

void TQXMemoHints::FocusLost() {
  if (!M.FHintShowing) HideHint();
}

}  // namespace wexo

// ---- The control's members ------------------------------------------------------------------------

namespace wexo {

void TQXCustomMemo::HideHint() { FHints->HideHint(); }
void TQXCustomMemo::HideImageHint() { FHints->HideImageHint(); }
void TQXCustomMemo::ShowParameterHint(bool bFromHintString, bool bSignatureHelp) {
  FHints->ShowParameterHint(bFromHintString, bSignatureHelp);
}
bool TQXCustomMemo::IsImagePathAt(int column, int row, std::u16string& path) const {
  // Emptied before the checks, so a position that is turned down does not leave an earlier path in
  // the caller's string.
  path.clear();
  if (Closing() || row < 0 || row >= Lines().Count()) return false;
  return ImagePathAt(Lines().GetLineView(row), column, path);
}
void TQXMemo::acnShowParameterHint() { Hints().ShowParameterHintCommand(); }

}  // namespace wexo
