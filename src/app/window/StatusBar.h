/** @file StatusBar.h
 *  The main window's status bar: eight owner-drawn panels whose widths follow their texts, the
 *  mode panels coloured while a special mode is on, clicks on the mode panels, and the caret
 *  panel's hint with the character's Unicode name. The texts are made by pure functions over
 *  what an editor holds, so that they are tested without a window. */
#pragma once

#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <string>

#include "text/linestore/QXMemoStrings.h"

namespace wexo {
class TQXCustomMemo;
}

namespace wexo::app {

/** Panels of the status bar. */
enum TStatusPanel : int {
  spSpacer = 0,
  spDocumentType = 1,
  spDocumentState = 2,
  spUnused = 3,
  spInsertMode = 4,
  spSelectionMode = 5,
  spCaret = 6,
  spEncoding = 7,
  kStatusPanelCount = 8
};

/** Character values at the caret that are no character. */
inline constexpr int kCharValueNone = -1;
inline constexpr int kCharValueCR = -13;
inline constexpr int kCharValueLF = -10;
inline constexpr int kCharValueCRLF = -20;

/** What the caret panel shows, read from an editor. */
struct TCaretInfo {
  int Row = 0;        // 0-based logical line
  int Column = 1;     // 1-based display column, tabs expanded
  int SelectedRows = 1;
  int CharValue = kCharValueNone;  // a code point, or one of the values above
  bool BinaryOrHex = false;
  bool BinaryMode = false;
  bool HexTextAsAscii = false;
  bool IsASCII = false;
  int CodePage = 0;
};

/** The caret position and character of the editor's caret. */
[[nodiscard]] TCaretInfo CaretInfoOf(const TQXCustomMemo& memo);
/** The value of the character at (x, row): its code point, the break after the row's end, or
 *  none after the last row. */
[[nodiscard]] int CharValueAt(const TQXCustomMemo& memo, int x, int row);
/** The character as the caret panel shows it (control characters made visible). */
[[nodiscard]] std::u16string VisibleCharacter(const TCaretInfo& info);
/** "Ln 3, Col 5 a ($61=97)", "... ¶ (CRLF)" and so on. */
[[nodiscard]] std::u16string CaretStatusText(const TCaretInfo& info);
/** The Unicode name of a code point ("LATIN SMALL LETTER A"); for controls their alias
 *  ("CARRIAGE RETURN"); empty when the code point has none. */
[[nodiscard]] std::u16string UnicodeCharName(char32_t code);
/** The caret panel's hint (lines separated by CR). */
[[nodiscard]] std::u16string CaretHintText(const TQXCustomMemo& memo, const std::u16string& replaceResult);
/** "(Windows)", "(Unix)", "(*Mixed Unix)" … from the language table with English defaults. */
[[nodiscard]] std::u16string LineBreakStatusText(TSysTextType type);

class TStatusBar : public QWidget {
  Q_OBJECT

public:
  explicit TStatusBar(QWidget* parent = nullptr);

  [[nodiscard]] QString PanelText(int panel) const;
  void SetPanelText(int panel, const QString& text);
  [[nodiscard]] int PanelWidth(int panel) const;

  /** The single-text mode the search uses: one text over the whole bar. */
  [[nodiscard]] bool SimplePanel() const noexcept { return FSimplePanel; }
  void SetSimplePanel(bool value);
  void SetSimpleText(const QString& text);
  [[nodiscard]] const QString& SimpleText() const noexcept { return FSimpleText; }

  /** The mode colours of panels 4 and 5. */
  void SetModeColours(bool overwrite, bool multiCaret, bool columnMode);

  /** Panel widths from the texts: panel 1 takes the free space (the bar's resize). */
  void ResizePanels();
  /** The panel under x, -1 when none. */
  [[nodiscard]] int PanelAt(int x) const;

  /** A click on a panel (not in the single-text mode). */
  std::function<void(int panel)> OnPanelClick;
  /** The hint of the caret panel, asked when the mouse rests on it. */
  std::function<QString()> OnCaretHint;

  [[nodiscard]] QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

private:
  std::array<QString, kStatusPanelCount> FTexts;
  std::array<int, kStatusPanelCount> FWidths{2, 120, 100, 120, 100, 100, 250, 50};
  bool FSimplePanel = false;
  QString FSimpleText;
  bool FOverwrite = false;
  bool FMultiCaret = false;
  bool FColumnMode = false;
};

}  // namespace wexo::app
