/** @file StatusBar.cpp */
#include "app/window/StatusBar.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/settings/LanguageFiles.h"
#include "memo/control/QXCustomMemo.h"
#include "platform/Codec.h"
#include "text/strings/QXUniUtils.h"

namespace wexo::app {

namespace {

// Turns the caret's state into status and tooltip texts, and draws the bar that shows them in
// panels. CaretInfoOf takes a snapshot of the editor, and the text functions format that snapshot.
// The widget keeps one text and one width per panel: ResizePanels measures them, painting may
// widen the caret panel, and PanelAt reads the same widths to place clicks and tooltips. Clicks
// and caret hints go out through callbacks that the owner sets.
std::u16string number(long long value) {
  const std::string text = std::to_string(value);
  return std::u16string(text.begin(), text.end());
}

// Upper-case digits without padding, so 8364 gives 20AC. A 64-bit value needs at most 16 digits
// and the terminator, which the buffer holds.
std::u16string hexNumber(long long value) {
  char buffer[24] = {};
  std::snprintf(buffer, sizeof buffer, "%llX", value);
  const std::string text(buffer);
  return std::u16string(text.begin(), text.end());
}

// Codes above 0xFFFF become a surrogate pair. For 0x1F600 the remainder is 0xF600: its upper bits
// 0x3D give 0xD83D and its low ten bits 0x200 give 0xDE00.
std::u16string fromCodePoint(char32_t code) {
  std::u16string text;
  if (code >= 0x10000 && code <= 0x10FFFF) {
    text.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
    text.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
  } else {
    text.push_back(static_cast<char16_t>(code));
  }
  return text;
}

// The character part after "Col n": a blank, the character and its code, or a break marker.
std::u16string characterPart(const TCaretInfo& info) {
  switch (info.CharValue) {
    case kCharValueNone: return {};
    case kCharValueCR: return u" \u00A4 (CR)";
    case kCharValueLF: return u" \u00AC (LF)";
    case kCharValueCRLF: return u" \u00B6 (CRLF)";
    default: break;
  }
  if (info.CharValue < 0) return {};
  // A plain letter A ends up as " A ($41=65)", with the code in hexadecimal and then in decimal.
  std::u16string text = u" ";  // appended, not chained: see CaretHintText
  text += VisibleCharacter(info);
  text += u" ($";
  text += hexNumber(info.CharValue);
  text += u'=';
  text += number(info.CharValue);
  text += u')';
  return text;
}

// Drops the leading blank, which only separates the part from the column in the status text; here
// it starts a line of the hint.
std::u16string characterLine(const TCaretInfo& info) {
  const std::u16string part = characterPart(info);
  return part.empty() ? part : part.substr(1);
}

// The row, its wrap start and the character offset of the caret within its logical line.
void unwrappedPosition(const TQXCustomMemo& memo, int& row, int& offset) {
  row = memo.CurY();
  offset = memo.CurX();
  // Without wrapping, the caret's row and column already are the logical ones.
  if (!(memo.WordWrap() || memo.ForceWrap()) || memo.Lines().Count() == 0) return;
  const int start = memo.GetWrapStartLine(row);
  // Adds the lengths of the wrap rows above the caret: with two rows of 80 before it and the caret
  // at 5, the offset is 165.
  for (int r = start; r < row; ++r) offset += memo.GetLineLength(r);
  row = memo.GetRealLine(start);
}

}  // namespace

// Gives the code point at a position, or a break marker when x is at or past the row's end. A row
// outside the text or a negative x gives kCharValueNone.
int CharValueAt(const TQXCustomMemo& memo, int x, int row) {
  const TQXMemoStrings& lines = memo.Lines();
  const int count = lines.Count();
  if (row < 0 || row >= count || x < 0) return kCharValueNone;
  // A view, never a copy: the caret may stand in a line of a hundred megabytes.
  const std::u16string_view text = lines.GetLineView(row);
  if (static_cast<std::size_t>(x) < text.size()) {
    const char16_t unit = text[static_cast<std::size_t>(x)];
    // Both halves must be present to be joined: 0xD83D and 0xDE00 give 0x1F600. A lone half is
    // returned as the unit it is.
    if (unit >= 0xD800 && unit <= 0xDBFF && static_cast<std::size_t>(x) + 1 < text.size()) {
      const char16_t low = text[static_cast<std::size_t>(x) + 1];
      if (low >= 0xDC00 && low <= 0xDFFF) return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    }
    return unit;
  }
  // The last row has no break after it.
  if (row + 1 >= count) return kCharValueNone;
  // A wrap is not a line break: the character after this row's end is the first one of the next
  // row.
  if (memo.GetWrapped(row + 1)) return CharValueAt(memo, 0, row + 1);
  switch (lines.GetLineBreakBefore(row + 1)) {
    case TLineBreak::CR: return kCharValueCR;
    case TLineBreak::LF: return kCharValueLF;
    default: return kCharValueCRLF;
  }
}

TCaretInfo CaretInfoOf(const TQXCustomMemo& memo) {
  TCaretInfo info;
  int row = 0;
  int offset = 0;
  unwrappedPosition(memo, row, offset);
  info.Row = row;
  // FromRealCursorPos covers the caret's own row, 1 makes the column count from one, and the
  // bracket adds the wrap rows before it. If the first term is 5 after two rows of 80, the column
  // is 166.
  info.Column = memo.FromRealCursorPos(memo.CurX(), memo.CurY()) + 1 + (offset - memo.CurX());
  // The selection may run upwards, hence the absolute value: from row 7 to row 4 counts 4 rows.
  // Without a row difference it is 1.
  info.SelectedRows = std::abs(memo.SelEndY() - memo.SelStartY()) + 1;
  info.CharValue = CharValueAt(memo, memo.CurX(), memo.CurY());
  info.BinaryMode = memo.BinaryMode();
  info.BinaryOrHex = memo.BinaryMode() || memo.HexView();
  info.HexTextAsAscii = memo.HexTextAsAscii();
  info.IsASCII = memo.IsASCII();
  info.CodePage = static_cast<int>(memo.Lines().CodePage());
  return info;
}

std::u16string VisibleCharacter(const TCaretInfo& info) {
  if (info.CharValue < 0) return {};
  std::u16string text = fromCodePoint(static_cast<char32_t>(info.CharValue));
  // The order matters: binary and hex views choose their own replacement for every code, so the
  // control and 127 to 255 cases apply to ordinary text only.
  if (info.BinaryOrHex) {
    if (info.HexTextAsAscii) {
      ShowControlChars(text, !info.BinaryMode, 0);
    } else {
      ShowControlCharsAnsi(text, !info.BinaryMode);
    }
  } else if (info.CharValue < 32) {
    ShowWhitespace(text, false, true, true);
  } else if (info.IsASCII && info.CharValue > 126 && info.CharValue <= 0xFF) {
    ShowControlChars(text, false, info.CodePage);
  }
  return text;
}

std::u16string CaretStatusText(const TCaretInfo& info) {
  // Row counts from zero and Column already from one, so only the row is raised.
  return u"Ln " + number(info.Row + 1) + u", Col " + number(info.Column) + characterPart(info);
}

std::u16string UnicodeCharName(char32_t code) {
  // Controls have no name of their own; these are their usual aliases.
  static constexpr std::pair<char32_t, const char16_t*> controls[] = {
      {0x00, u"NULL"},           {0x07, u"BELL"},           {0x08, u"BACKSPACE"},        {0x09, u"CHARACTER TABULATION"},
      {0x0A, u"LINE FEED"},      {0x0B, u"LINE TABULATION"}, {0x0C, u"FORM FEED"},       {0x0D, u"CARRIAGE RETURN"},
      {0x1B, u"ESCAPE"},         {0x7F, u"DELETE"},         {0x85, u"NEXT LINE"},        {0xA0, u"NO-BREAK SPACE"}};
  for (const auto& [value, text] : controls) {
    if (value == code) return text;
  }
  char buffer[256] = {};
  // Tries the standard Unicode name, then a formal alias, then ICU's extended form, which also
  // labels code points without a name. Noncharacters yield an empty text instead of that label.
  for (const UCharNameChoice choice : {U_UNICODE_CHAR_NAME, U_CHAR_NAME_ALIAS, U_EXTENDED_CHAR_NAME}) {
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = u_charName(static_cast<UChar32>(code), choice, buffer, sizeof buffer, &status);
    if (U_SUCCESS(status) && length > 0) {
      if (choice == U_EXTENDED_CHAR_NAME && std::string_view(buffer, static_cast<std::size_t>(length)).find("noncharacter") != std::string_view::npos) return {};
      return std::u16string(buffer, buffer + length);
    }
  }
  return {};
}

std::u16string CaretHintText(const TQXCustomMemo& memo, const std::u16string& replaceResult) {
  const TCaretInfo info = CaretInfoOf(memo);
  std::u16string hint;
  if (info.CharValue != kCharValueNone) {
    if (info.CharValue == kCharValueCRLF) {
      hint += UnicodeCharName(0x0D) + u" + " + UnicodeCharName(0x0A);
    } else {
      // The sign is dropped before the lookup, so a negative break marker is named by its
      // magnitude.
      hint += UnicodeCharName(static_cast<char32_t>(std::abs(info.CharValue)));
    }
    hint += u'\r';  // not u"\r" + …: GCC 12 then warns wrongly of an overflow
    hint += characterLine(info);
  }
  // Lines are parted by carriage returns throughout; TStatusBar::event turns them into line feeds
  // for the tooltip.
  hint += u"\r\r" + LangText(u"Macro", u"018", u"Line:") + u" " + number(info.Row + 1) + u"\r";
  hint += LangText(u"Macro", u"017", u"Column:") + u" " + number(info.Column);
  if (memo.CanCopy()) {
    hint += u"\r\r" + LangText(u"Options Elements", u"003", u"Selection") + u"\r";
    const std::u16string chars = LangText(u"Hints", u"323", u"Chars:") + u" " + number(static_cast<long long>(memo.GetSelectionLength(true, true)));
    // A selection within one row shows its character count alone.
    if (info.SelectedRows < 2) {
      hint += chars;
    } else {
      hint += LangText(u"Hints", u"324", u"Lines:") + u" " + number(info.SelectedRows) + u"\r" + chars;
    }
  } else {
    // The caret's place as a character count from the start of the text, counted from 1.
    hint += u"\r" + LangText(u"Hints", u"420", u"Char position:") + u" " + number(memo.SelStart() + 1);
  }
  if (!replaceResult.empty()) hint += u"\r\r" + replaceResult;
  return hint;
}

std::u16string LineBreakStatusText(TSysTextType type) {
  switch (type) {
    case TSysTextType::sttMixedUnix: return LangText(u"Messages", u"137", u"(*Mixed Unix)");
    case TSysTextType::sttMixedMac: return LangText(u"Messages", u"138", u"(*Mixed Macintosh)");
    case TSysTextType::sttMixedWindows: return LangText(u"Messages", u"136", u"(*Mixed Windows)");
    case TSysTextType::sttUnix: return LangText(u"Messages", u"026", u"(Unix)");
    case TSysTextType::sttMac: return LangText(u"Messages", u"027", u"(Macintosh)");
    case TSysTextType::sttWindows: break;
  }
  // Windows breaks out of the switch to here, as does a value without a case.
  return LangText(u"Messages", u"025", u"(Windows)");
}

// ---- The bar ----------------------------------------------------------------------------------

TStatusBar::TStatusBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("StatusBar"));
  // Qt then skips erasing the background, so paintEvent has to fill the whole rectangle itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAutoFillBackground(false);
}

QSize TStatusBar::sizeHint() const { return {400, fontMetrics().height() + 8}; }

QString TStatusBar::PanelText(int panel) const {
  return panel >= 0 && panel < kStatusPanelCount ? FTexts[static_cast<std::size_t>(panel)] : QString();
}

void TStatusBar::SetPanelText(int panel, const QString& text) {
  if (panel < 0 || panel >= kStatusPanelCount) return;
  // An unchanged text costs no repaint. A changed one leaves the widths as they are until
  // ResizePanels runs or, for the caret panel, the next paint.
  if (FTexts[static_cast<std::size_t>(panel)] == text) return;
  FTexts[static_cast<std::size_t>(panel)] = text;
  update();
}

int TStatusBar::PanelWidth(int panel) const {
  return panel >= 0 && panel < kStatusPanelCount ? FWidths[static_cast<std::size_t>(panel)] : 0;
}

void TStatusBar::SetSimplePanel(bool value) {
  if (FSimplePanel == value) return;
  FSimplePanel = value;
  update();
}

void TStatusBar::SetSimpleText(const QString& text) {
  FSimpleText = text;
  update();
}

void TStatusBar::SetModeColours(bool overwrite, bool multiCaret, bool columnMode) {
  FOverwrite = overwrite;
  FMultiCaret = multiCaret;
  FColumnMode = columnMode;
  update();
}

// Panel 0 keeps its width; each other panel gets its text's width plus the margin.
void TStatusBar::ResizePanels() {
  // Lengths are logical pixels: Qt scales them for the monitor.
  constexpr int margin = 50;
  const QFontMetrics metrics = fontMetrics();
  int sum = FWidths[0];
  for (int panel = 1; panel < kStatusPanelCount; ++panel) {
    auto& width = FWidths[static_cast<std::size_t>(panel)];
    width = metrics.horizontalAdvance(FTexts[static_cast<std::size_t>(panel)]) + margin;
    sum += width;
  }
  // Panel 1 takes the slack so that the panels end one margin short of the bar. With a bar of 800,
  // a sum of 600 and panel 1 at 50, it becomes 200 and the total 750.
  if (sum < width()) FWidths[1] = width() + FWidths[1] - sum - margin;
  update();
}

int TStatusBar::PanelAt(int x) const {
  int right = 0;
  for (int panel = 0; panel < kStatusPanelCount; ++panel) {
    // A panel's right edge belongs to the next panel. The last one is measured from the bar's end
    // instead of its own width, leaving out the final 20 pixels.
    right = panel == kStatusPanelCount - 1 ? width() - 20 : right + FWidths[static_cast<std::size_t>(panel)];
    if (right > x) return panel;
  }
  return -1;
}

void TStatusBar::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  const QColor face = palette().color(QPalette::Window);
  const QColor textColour = palette().color(QPalette::WindowText);
  painter.fillRect(rect(), face);
  if (FSimplePanel) {
    painter.setPen(textColour);
    painter.drawText(rect().adjusted(4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, FSimpleText);
    return;
  }
  int left = 0;
  for (int panel = 0; panel < kStatusPanelCount; ++panel) {
    auto& width = FWidths[static_cast<std::size_t>(panel)];
    const QString& text = FTexts[static_cast<std::size_t>(panel)];
    // The wider value is stored, so a growing caret text is not cut off, the panels after it
    // shift, and PanelAt agrees with the picture. It does not shrink again until ResizePanels.
    if (panel == spCaret) width = std::max(width, fontMetrics().horizontalAdvance(text) + 6);
    const QRect box(left, 0, width, height());
    left += width;
    // Skipped only after left has moved on, so these panels still take up their room.
    if (panel == spSpacer || panel == spUnused) continue;
    // A default QColor is invalid, which marks a panel without a mode colour. Several carets take
    // precedence over column mode.
    QColor fill;
    if (panel == spInsertMode && FOverwrite) fill = QColor(30, 70, 120);
    if (panel == spSelectionMode && FMultiCaret) fill = QColor(80, 20, 120);
    if (panel == spSelectionMode && !FMultiCaret && FColumnMode) fill = QColor(30, 120, 40);
    const QRect textBox = box.adjusted(2, 0, 0, 0);
    if (fill.isValid()) {
      painter.fillRect(textBox, fill);
      painter.setPen(Qt::white);
    } else {
      painter.setPen(textColour);
    }
    painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(box.topRight(), box.bottomRight());
  }
}

void TStatusBar::mouseReleaseEvent(QMouseEvent* event) {
  QWidget::mouseReleaseEvent(event);
  if (FSimplePanel || event->button() != Qt::LeftButton) return;
  const int panel = PanelAt(static_cast<int>(event->position().x()));
  // Both the gap at the right end and an unset callback are passed over.
  if (panel >= 0 && OnPanelClick) OnPanelClick(panel);
}

void TStatusBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The slack given to panel 1 depends on the bar's width, so it is shared out again.
  ResizePanels();
}

bool TStatusBar::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    if (!FSimplePanel && PanelAt(help->pos().x()) == spCaret && OnCaretHint) {
      QString hint = OnCaretHint();
      hint.replace(QLatin1Char('\r'), QLatin1Char('\n'));
      if (!hint.isEmpty()) {
        QToolTip::showText(help->globalPos(), hint, this);
        return true;
      }
    }
    QToolTip::hideText();
    // Ignoring the event lets Qt offer the tooltip to the parent widget, although true is
    // returned.
    event->ignore();
    return true;
  }
  return QWidget::event(event);
}

}  // namespace wexo::app
