/** @file HelpInsightHint.cpp
 *  The help-insight hint in the editor's hint window: the sources (documented entries, the CSS
 *  and HTML custom data, the document-word note, the abbreviation preview, the hint lines), the
 *  colours and the placing, for the selected completion entry or the code under the mouse. */
#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>

#include <algorithm>

#include "memo/completion/QXAutoForm.h"
#include "memo/completion/QXMemoCompletion.h"
#include "memo/control/QXCustomMemo.h"
#include "memo/control/QXMemoUtils.h"
#include "memo/hints/HelpInsight.h"
#include "memo/hints/QXHintWindow.h"
#include "memo/hints/QXMemoHints.h"
#include "memo/lexer/QXMemoSyntax.h"
#include "syntax/support/QXBitmap.h"

namespace wexo {

namespace {

// Collects the text of one hint, has it laid out and puts it in the hint window from `HintForm()`.
// An empty `AString` means the code under the mouse; any other text is the selected completion
// entry. Either way the style at the position picks the source, and the sources fill `list`. An
// empty `list` hides an earlier hint, else `LayoutHelpInsight` fixes lines and size before colours
// and place are worked out, because placing needs the final width and height. `Active` set to 10
// marks the window as holding this hint, and `HideInsightHint` hides it only under that mark.
TColor InsightColor(TSyntaxColor color, TColor otherwise) {
  return static_cast<TColor>(color) == colors::clNone ? otherwise : static_cast<TColor>(color);
}

// The English text goes in as the start value, so it stands when no handler is set or the handler
// leaves it alone.
std::u16string InsightLanguageText(TQXCustomMemo& memo, const char16_t* key, const char16_t* english) {
  std::u16string value = english;
  if (memo.OnMemoReadLanguageValue) memo.OnMemoReadLanguageValue(&memo, u"Misc", key, value);
  return value;
}

// Only the letters of the syntax name are folded to lower case, so `name` must be given in lower
// case: "CSS" matches u"css", but nothing with capitals could match a `name` of u"CSS". A null
// style matches nothing.
bool InsightNamed(const TQXCustomMemoStyles* styles, std::u16string_view name) {
  if (styles == nullptr) return false;
  const std::u16string& s = styles->SyntaxName;
  if (s.size() != name.size()) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char16_t a = s[i] >= u'A' && s[i] <= u'Z' ? static_cast<char16_t>(s[i] + 32) : s[i];
    if (a != name[i]) return false;
  }
  return true;
}

/** The longest row the code under the mouse is looked up in. */
constexpr int kInsightRowLimit = 1 << 16;

}  // namespace

// `FHintForm` is tested directly because no window may exist yet. The test of `Active` leaves the
// window alone while it shows another kind of hint.
void TQXMemoHints::HideInsightHint() {
  if (FHintForm != nullptr && FHintForm->isVisible() && FHintForm->Active == 10) FHintForm->hide();
}

// `bWordInText` and `bEmmet` replace the hint-line search by the document-word note and the
// abbreviation preview; they are looked at only outside CSS, HTML and documented entries. `item`
// may be null, which just means there is no documented entry. Each early return before the layout
// leaves a window that is already visible as it is, except that its list was cleared.
void TQXMemoHints::ShowHelpInsightHint(const std::u16string& AString, bool bEmmet, bool bWordInText, TObject* item) {
  // One of the two switches is enough to go on: with code hints off, the mouse path can still show
  // a picture. The later test of `FEnableCodeHint` then stops everything but documented entries.
  if (M.Closing() || (!M.FEnableCodeHint && !M.FEnableImageHint) || M.Lines().Count() == 0) return;
  TQXHintWindow& hint = HintForm();
  hint.list.clear();
  const int editorWidth = M.viewport()->width();
  int width = editorWidth / 2;
  hint.HeaderNr = 1;
  hint.CodeStart = -1;
  hint.TextHint = false;
  const platform::TRect area = M.EditorRect(true, -1);
  // Cell sizes are kept at 1 or more because the row height is a divisor below.
  const int cell = std::max(M.FCellSize.W, 1);
  const int rowHeight = std::max(M.FCellSize.H, 1);
  TQXMemoCompletion& completion = M.Completion();
  const bool popupShown = completion.Showing();

  // Documented entries: a language-server entry, or an editor entry with a detail.
  auto* lsp = dynamic_cast<TLSPCompletionItem*>(item);
  // The item is tested for both types since an entry may answer to both casts: a bitmap entry
  // counts as documented only with a detail of its own, and it is not sent to the resolve handler.
  auto* bitmap = dynamic_cast<TQXBitmap*>(item);
  bool isDoc = false;
  if (lsp != nullptr && bitmap == nullptr) {
    isDoc = true;
    // The handler is asked only for an entry that is unresolved and has neither detail nor
    // documentation. The call must come before the lines are built, as they are read from the same
    // entry afterwards.
    if (!lsp->resolved && lsp->detail.empty() && lsp->documentation.value.empty() && M.OnMemoCompletionResolveLSP)
      M.OnMemoCompletionResolveLSP(&M, *lsp);
  } else if (bitmap != nullptr && !bitmap->detail.empty()) {
    isDoc = true;
  }

  // `atMouse` picks the text layout and does not tell where the hint came from: a completion entry
  // can set it as well, and the mouse path can leave it false.
  bool isCss = false, isHtml = false, atMouse = false;
  const TQXCustomMemoStyles* styles = nullptr;
  std::vector<THintLine> hintLines;
  std::u16string header, property;
  // `mouseRow` stays -1 for a completion entry. The steps below that need a row under the mouse
  // test for that.
  int mouseRow = -1, mouseColumn = -1, codeStart = 0;
  int left = 0, top = 0;
  bool placed = false;  // a left edge was found

  // Called from both paths; lines that were already split are kept, so a second call costs
  // nothing.
  const auto loadHintLines = [&] {
    if (styles != nullptr && hintLines.empty()) hintLines = SplitHintLines(HintLines(*styles));
  };
  // Must run after `styles` is set. A documented entry gets neither flag, which keeps it away from
  // the custom data. The CSS names match in any letter case, "Html" only as written.
  const auto useDefinition = [&] {
    isCss = !isDoc && (InsightNamed(styles, u"css") || InsightNamed(styles, u"less") || InsightNamed(styles, u"sass"));
    isHtml = !isDoc && styles != nullptr && styles->SyntaxName == u"Html";
  };

  // An open completion list has priority: the mouse path gives up while it is showing.
  if (AString.empty()) {
    // The code under the mouse.
    if (popupShown) return;
    SyncHintFont(hint);
    if (!area.Contains(M.FX, M.FY)) return;
    const int screenRow = (M.FY - area.Top) / rowHeight;
    mouseRow = M.GetLineFromRow(screenRow, false);
    if (mouseRow < 0 || mouseRow >= M.Lines().Count()) return;
    const TFullPos at = M.CharXYFromWindowPos(M.FX, M.FY, false, false);
    mouseColumn = at.x;
    // The position found can be the character to the right of the mouse. When that character
    // starts beyond the mouse, the one before it is taken, so the look-up uses the character
    // really pointed at.
    if (mouseColumn > 0 && M.GetCharRect(mouseColumn, mouseRow).Left > M.FX) --mouseColumn;
    if (mouseColumn < 0) return;
    styles = StyleAt(mouseColumn, mouseRow);
    if (styles == nullptr) return;
    useDefinition();
    if (!isDoc) {
      loadHintLines();
      if (ShowImageHintAt(mouseColumn, mouseRow)) return;  // a picture's name: no code hint
      // The code look-ups copy and walk the row: a row of megabytes gets no code hint.
      if (M.Lines().GetLineLength(mouseRow) > kInsightRowLimit) return;
      // CSS is looked up even without hint lines because its custom data can answer alone; other
      // definitions need hint lines here.
      if (M.FEnableCodeHint && (isCss || !hintLines.empty())) {
        header = completion.Engine().Words().CodeAtPosXY(mouseColumn, mouseRow, codeStart);
        if (isCss) property = CssPropertyLeftOf(M.Lines().GetLineView(mouseRow), mouseColumn);
      }
    }
    if (isDoc) {
      left = std::max(M.FX + M.FLeftCol * cell - area.Left - width / 2, M.FLeftCol * cell);
      placed = true;
    }
  } else {
    // Beside the completion list.
    styles = StyleAt(M.FCurX, M.FCurY);
    if (styles == nullptr) return;
    if (!isDoc) loadHintLines();
    if (!isDoc && hintLines.empty()) return;
    useDefinition();
    if (popupShown) {
      TAutoForm& popup = completion.FormAutoCompletion();
      hint.setFont(popup.list()->font());
      // The popup's geometry is taken in the coordinates of `M` and mapped to the viewport, where
      // the hint is placed. The one added pixel starts the hint just right of the list.
      const QPoint corner = M.viewport()->mapFrom(&M, popup.geometry().topRight() + QPoint(1, 0));
      left = corner.x();
      top = corner.y();
      placed = true;
    }
    // Drops a start column left from an earlier hint, since this one stands beside the list.
    M.FHintLeft = -1;
  }
  if (!M.FEnableCodeHint && !isDoc) return;

  std::vector<std::u16string> list;
  if (isDoc) {
    const TLSPCompletionItem& entry = *lsp;
    list = DocumentedEntryLines(AString, entry.detail, entry.documentation.value);
    atMouse = AString.empty();
  } else {
    if (!AString.empty()) {
      const std::u16string& token = completion.State().AutoCompletionToken;
      // Puts the typed qualifier back before the entry: token "Math.ab" with entry "abs" gives
      // "Math.abs". An entry that already contains the token is used unchanged, so the qualifier
      // is not doubled.
      const std::size_t dot = token.rfind(u'.');
      if (!token.empty() && dot != std::u16string::npos && AString.find(token) == std::u16string::npos)
        header = token.substr(0, dot + 1) + AString;
      else header = AString;
    }
    if (!header.empty() && AString.empty()) {
      // The window starts where the code under the mouse starts.
      std::u16string search = header;
      // A leading bracket belongs to the looked-up code but is left out of the search for its
      // column.
      if (!search.empty() && (search.front() == u'(' || search.front() == u'[')) search.erase(0, 1);
      const int at = M.Lines().WRPosAt(mouseRow, search, mouseColumn + 1);
      // `WRPosAt` gives a position counted from 1, with 0 or less for not found, hence the
      // subtraction. A start column that is already set is kept.
      if (at > 0 && M.FHintLeft < 0) M.FHintLeft = at - 1;
    }
    // Searches the definition's lines for `word` and adds the finds to `list`. It also overwrites
    // `atMouse`, so a caller that wants the text layout regardless must set it again afterwards.
    const auto hintLinesFor = [&](const std::u16string& word) {
      std::u16string w = word;
      // Under the mouse the variable's name says little, so the text up to the first dot is
      // swapped for the inferred prefix: "list.add" with the prefix "TList." is searched as
      // "TList.add".
      if (completion.State().AutoCompletionToken.empty() && w.find(u'.') != std::u16string::npos && mouseRow >= 0) {
        std::u16string prefix;
        if (completion.Engine().Words().InferVariableType(w, prefix, styles->SyntaxName, mouseRow))
          w = prefix + w.substr(w.find(u'.') + 1);
      }
      const THintLineSearch found = SearchHintLines(hintLines, w, AString, styles->SyntaxName == u"Html",
                                                    styles->HintParameter.HintCharStart, list);
      atMouse = found.AtMouse;
      // A matched member moves the start column to that member. The search limit is widened by the
      // member's length, so a member that starts at the mouse column can still be found.
      if (!found.Member.empty() && AString.empty() && mouseRow >= 0) {
        const int at = M.Lines().WRPosAt(mouseRow, found.Member, mouseColumn + found.Member.size());
        if (at > 0) M.FHintLeft = at - 1;
      }
    };
    if (isCss) {
      atMouse = true;
      std::u16string text, syntax;
      // Three sources are tried in turn: the custom data for the code, the hint lines, then the
      // custom data for the property. With the mouse on "red" in "color: red", `header` is "red"
      // and `property` is "color", so "color" is explained when "red" has no text of its own.
      const_cast<TQXCustomMemoStyles*>(styles)->LoadCSSHint(AString.empty() ? property : std::u16string(), header, text, syntax);
      std::u16string name = header;
      if (text.empty()) {
        hintLinesFor(header);
        if (list.empty() && !property.empty() && !header.empty()) {
          atMouse = true;
          const_cast<TQXCustomMemoStyles*>(styles)->LoadCSSHint(u"", property, text, syntax);
          name = property;
        }
      }
      // Custom data replaces what `list` holds; with no text, the finds of the hint lines stay.
      if (!text.empty()) list = CustomDataHintLines(name, text, syntax);
    } else if (isHtml) {
      atMouse = true;
      int row = AString.empty() ? mouseRow : M.FCurY;
      int column = AString.empty() ? mouseColumn : M.FCurX;
      const std::u16string_view rowText = M.Lines().GetLineView(row);
      bool inTag = false;
      if (AString.empty()) {
        // The state at the end of the row above is carried along this row up to the column, so a
        // tag opened on an earlier row is recognised. The first row has none above it and begins
        // with the document's start state.
        TStyle state = row == 0 ? StartOfDocumentStyle() : M.GetUpStyle(row - 1, false);
        if (M.GetUpLineStyle(row, 0, std::max(column, 0), state, false)) inTag = state.Properties.InTag();
      }
      if (!inTag) {
        // Without an open tag from the styles, the row itself is read leftwards from the character
        // before the column, stopping at a blank, "<" or ">". In "<a hr" with column 5 it stops at
        // the blank, and the second loop goes on to "<", so the tag is open. In "a > b" that loop
        // meets ">" first, so it is not.
        int i = std::min(column, static_cast<int>(rowText.size())) - 1;
        while (i >= 0 && rowText[static_cast<std::size_t>(i)] != u' ' && rowText[static_cast<std::size_t>(i)] != u'\t' &&
               rowText[static_cast<std::size_t>(i)] != u'<' && rowText[static_cast<std::size_t>(i)] != u'>')
          --i;
        inTag = i >= 0 && rowText[static_cast<std::size_t>(i)] == u'<';
        if (!inTag && i >= 0 && rowText[static_cast<std::size_t>(i)] != u'>') {
          // A blank: an attribute; the tag is open when a "<" comes before any ">".
          while (i >= 0 && rowText[static_cast<std::size_t>(i)] != u'<' && rowText[static_cast<std::size_t>(i)] != u'>') --i;
          inTag = i >= 0 && rowText[static_cast<std::size_t>(i)] == u'<';
        }
      }
      if (inTag) {
        int tagRow = row, tagColumn = column + 1;
        std::u16string tag = completion.Engine().Words().GetTagNameAt(tagRow, tagColumn, false);
        // Tag names are folded to lower case before the comparison and look-up, unless the editor
        // treats them as case-sensitive.
        if (!M.FTagsCaseSensitive)
          for (char16_t& c : tag)
            if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
        // With the mouse on the tag's own name the header is cleared, which makes the look-up ask
        // for the tag and not for an attribute named like it.
        if (!tag.empty() && header.empty() && AString.empty()) {
          header = completion.Engine().Words().CodeAtPosXY(column, row, codeStart);
          if (header == tag || header == u"<" + tag) header.clear();
        }
        // An entry such as "<div" typed where no tag name was found is itself the tag: it becomes
        // tag "div" with no attribute.
        if (tag.empty() && !header.empty() && header.front() == u'<') {
          tag = header.substr(1);
          header.clear();
        }
        // Whatever still holds "<" cannot be an attribute name, so only the tag is looked up.
        if (header.find(u'<') != std::u16string::npos) header.clear();
        std::u16string text;
        const_cast<TQXCustomMemoStyles*>(styles)->LoadHTMLHint(tag, header, text, styles->SyntaxName);
        if (text.empty()) {
          if (!header.empty()) hintLinesFor(header);
          // Set again because the hint-line search may have cleared it.
          atMouse = true;
        } else {
          // The first line names what is explained: the attribute, or the tag in brackets, such as
          // "<div>".
          list = {header.empty() ? u"<" + tag + u">" : header, text};
        }
      }
    } else if (!header.empty() && !hintLines.empty()) {
      if (bWordInText) {
        list = {AString, InsightLanguageText(M, u"477", u"Word found in document")};
        atMouse = true;
      } else if (bEmmet) {
        if (M.OnExpandAbbreviation) {
          // `value` works both ways: it goes in as "1" or empty, depending on `CanCopy`, and is
          // read back as the expansion. An empty result gives no hint.
          std::u16string value = M.CanCopy() ? u"1" : u"";
          std::u16string title;
          bool multi = false;
          M.OnExpandAbbreviation(&M, header, value, title, true, multi);
          if (!value.empty()) {
            atMouse = true;
            list.push_back(title);
            std::size_t at = 0;
            // Cuts the expansion into rows and drops a carriage return before the line feed:
            // "a\r\nb" gives "a" and "b". A line feed at the very end yields one more, empty row.
            for (;;) {
              const std::size_t eol = value.find(u'\n', at);
              std::u16string line = value.substr(at, eol == std::u16string::npos ? std::u16string::npos : eol - at);
              if (!line.empty() && line.back() == u'\r') line.pop_back();
              list.push_back(std::move(line));
              if (eol == std::u16string::npos) break;
              at = eol + 1;
            }
            list.emplace_back();
            list.push_back(InsightLanguageText(M, u"476", u"Press Shift+Enter to expand"));
          }
        }
      } else {
        hintLinesFor(header);
      }
    }
  }
  // Closing is tested a second time because handlers have run since the first test.
  if (list.empty() || M.Closing()) {
    HideInsightHint();
    return;
  }

  // Layout.
  const bool textLayout = atMouse || isDoc;
  if (textLayout && AString.empty()) {
    QFont font = hint.font();
    // `pointSize` is -1 for a font set in pixels; the lower bound of 8 covers that case as well as
    // tiny fonts.
    font.setPointSize(std::max(QApplication::font().pointSize(), 8));
    hint.setFont(font);
  }
  const QFontMetrics metrics(hint.font());
  THintMeasure measure;
  // The lambda holds `metrics` by reference, so `measure` must not outlive this call. The length
  // is passed along because a view need not end in a zero.
  measure.Width = [&metrics](std::u16string_view s) {
    return metrics.horizontalAdvance(QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())));
  };
  measure.TextHeight = metrics.height();
  measure.CharWidth = std::max(metrics.horizontalAdvance(QLatin1Char('T')), 1);
  measure.FixedPitch = QFontInfo(hint.font()).fixedPitch();
  measure.EditorWidth = editorWidth;
  // With an editor of 800, a gutter of 40 and no map, 560 pixels remain. In a narrow editor the
  // result can be zero or negative.
  measure.Room = editorWidth - M.GutterWidth() - (M.ShowDocumentMap() ? M.DocumentMapWidth() : 0) - 200;
  THelpInsightLayout layout = LayoutHelpInsight(std::move(list), textLayout, !AString.empty(), measure);
  hint.list = std::move(layout.List);
  hint.HeaderNr = layout.HeaderNr;
  hint.CodeStart = layout.CodeStart;
  hint.TextHint = layout.TextHint;
  hint.Active = 10;
  width = layout.Width;
  const int height = layout.Height;

  // Colours from the definition.
  // A definition whose text colours were never set (the theme's to set) takes the editor's, as
  // the painter does: else the hint would be black on black.
  const bool plain = styles->TextColor == styles->TextColorBK;
  const TColor text = plain ? M.FMemoFonts.Font().Color() : static_cast<TColor>(styles->TextColor);
  const TColor textBk = plain ? M.FBkTextColor : static_cast<TColor>(styles->TextColorBK);
  // Order matters in this block: the header text blends with the header background just chosen,
  // and the code background falls back to the body background. Colours set in the definition win
  // over the blends.
  hint.ColorHeaderBk = InsightColor(styles->Hint1ColorBk, BlendColorsByPercent(textBk, text, 80));
  hint.ColorHeaderText = InsightColor(styles->Hint1Color, BlendColorsByPercent(text, hint.ColorHeaderBk, 50));
  hint.ColorBodyBk = InsightColor(styles->Hint2ColorBk, textBk);
  hint.ColorBodyText = InsightColor(styles->Hint2Color, text);
  hint.ColorCodeText = InsightColor(styles->Hint3Color, BlendColorsByPercent(text, textBk, 50));
  hint.ColorCodeBk = InsightColor(styles->Hint3ColorBk, hint.ColorBodyBk);

  // Placing.
  const int viewportHeight = M.viewport()->height();
  if (AString.empty()) {
    const int r = M.ShowRuler() ? M.RulerHeight() : 0;
    const int screenRow = M.GetRowFromLine(mouseRow);
    // The preferred side is tried first and the hint flips over the row when it does not fit. With
    // no offset, row 3, a row height of 20 and a hint of 60, below gives 81; if that passes the
    // bottom, 81 is taken off and the hint ends where the row starts. Above gives -1, which
    // becomes 80, right under the row.
    if (M.FShowCodeHintBelow) {
      top = area.Top + r + rowHeight * (screenRow + 1) + 1;
      if (top + height > viewportHeight) top -= height + rowHeight + 1;
    } else {
      top = area.Top + r + rowHeight * screenRow - height - 1;
      if (top < 0) top += height + rowHeight + 1;
    }
  }
  // A CSS hint lines up with the start of the looked-up code; other mouse hints start at the mouse
  // and are pushed left to end inside the editor.
  if (isCss && !popupShown && AString.empty()) {
    left = codeStart * cell + area.Left;
  } else if (AString.empty()) {
    left = std::max(M.FX, 1);
    if (left + width > editorWidth) left = editorWidth - width - 1;
  } else if (placed && left + width > editorWidth) {
    // No room at the right of the list, so the hint goes to its left: a list from 500 to 700 in an
    // editor of 800 with a hint of 300 gives 199.
    const QPoint popupLeft = M.viewport()->mapFrom(&M, completion.FormAutoCompletion().geometry().topLeft());
    left = popupLeft.x() - width - 1;
  }
  // A hint wider or taller than the space would get a negative origin; it is held at 0 so that its
  // start stays visible.
  hint.setGeometry(std::max(left, 0), std::max(top, 0), width, height);
  M.FAllowAutoHint = true;
  // The flag is up only while the window is raised and shown.
  M.FHintShowing = true;
  hint.raise();
  if (!hint.isVisible()) hint.show();
  hint.update();
  M.FHintShowing = false;
}

}  // namespace wexo
