/** @file FindPanel.h
 *  The find row and the replace row of the window's search panel: the option toggles, the
 *  buttons and the two history boxes. The rows know their own rules (which buttons a text
 *  enables, which toggles a regular expression leaves, the keys of the boxes); what a command
 *  does is the window's. */
#pragma once

#include <QWidget>

class QToolButton;

namespace wexo::app {

class THistoryCombo;

class TFindPanel : public QWidget {
  Q_OBJECT

public:
  explicit TFindPanel(QWidget* parent = nullptr);

  // The find row, in its order.
  QWidget* ToolBarFind = nullptr;
  QToolButton* cbCase = nullptr;
  QToolButton* cbWholeWord = nullptr;
  QToolButton* cbRegEx = nullptr;
  QToolButton* cbSkipTags = nullptr;
  QToolButton* cbSkipStrings = nullptr;
  QToolButton* cbSkipComments = nullptr;
  QToolButton* btnCloseSearchPanel = nullptr;
  QToolButton* btnFindNext = nullptr;
  QToolButton* btnFindUp = nullptr;
  QToolButton* btnCount = nullptr;
  THistoryCombo* cboFind = nullptr;
  QToolButton* btnFindAll = nullptr;
  // The replace row.
  QWidget* ToolBarReplace = nullptr;
  QToolButton* cbPreserveCase = nullptr;
  QToolButton* btnReplace = nullptr;
  QToolButton* btnReplaceUp = nullptr;
  THistoryCombo* cboReplace = nullptr;
  QToolButton* btnReplaceAll = nullptr;

  /** Next, Up, All and Count follow the find text. */
  void UpdateFindButtons();
  /** Replace, its Up and its All follow the replace text. */
  void UpdateReplaceButtons();
  /** Which toggles may be used: a regular expression leaves out whole words, the skips and
   *  Preserve case; Preserve case leaves out Case; a byte search leaves out Case, whole words,
   *  regular expressions and Skip tags. */
  void UpdateToggleStates();
  /** The RegEx toggle's conversion of both texts: markers to escapes when down, back when up. */
  void ConvertTextsForRegEx(bool regexDown);
  /** 1 searches the bytes of a binary document; 0 and 2 search text. Other values change nothing. */
  void SetHexMode(int mode);
  [[nodiscard]] int HexMode() const noexcept { return FHexMode; }
  /** One width for Next and Replace: the button height plus the wider of their captions. */
  void MatchButtonWidths();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  int FHexMode = 0;
};

}  // namespace wexo::app
