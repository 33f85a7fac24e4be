/** @file QXFindForm.h
 *  The incremental find bar: a borderless strip the editor places over the top right of its
 *  text area. A text box, previous and next, match case and whole word (a hex button in its
 *  place in the hex view), an options menu (Skip tags, Cursor, Highlight) and Close. Every change
 *  of the text searches again and, with Highlight, marks every occurrence. The options are the
 *  host's settings and its texts come from the host's language, both through events the editor
 *  forwards. The searching itself is the editor's, through the three events. */
#pragma once

#include <QFrame>

#include <functional>
#include <string>

#include "memo/control/QXMemoTypes.h"

class QAction;
class QLineEdit;
class QMenu;
class QToolButton;

namespace wexo {

class TQXCustomMemo;

class TQFindForm : public QFrame {
  Q_OBJECT

public:
  explicit TQFindForm(QWidget* AOwner);
  ~TQFindForm() override;

  /** The text searched: the box's text, in hex mode turned into the characters it names. */
  [[nodiscard]] const std::u16string& FindText() const noexcept { return FFindText; }
  void SetFindText(std::u16string Value) { FFindText = std::move(Value); }
  [[nodiscard]] TQXCustomMemo* Memo() const noexcept { return FMemo; }
  void SetMemo(TQXCustomMemo* Value);
  /** The tool images (up 20, down 19, hex 33, options 28, close 35); text stands in without. */
  void SetImages(const TImageList& Value);
  /** The last search event's answer. */
  [[nodiscard]] bool FoundText() const noexcept { return FFoundText; }
  [[nodiscard]] bool HexDown() const noexcept { return FHexDown; }
  /** The box takes hex digits: the hex button is shown and down. */
  [[nodiscard]] bool HexMode() const;

  /** Lays the bar out, empties it, takes the editor's view and the settings, places it, shows it
   *  and searches (for the empty text: nothing). */
  void ShowBar();
  /** At the top right of the editor's text area (left of the document map). */
  void PlaceBar();
  /** Hides the bar; with Highlight on its marks go too. */
  void CloseBar();

  [[nodiscard]] QLineEdit* txtFind() const noexcept { return FEdit; }
  [[nodiscard]] QWidget* RzToolbar1() const noexcept { return FToolbar; }
  [[nodiscard]] QToolButton* btnUp() const noexcept { return FUp; }
  [[nodiscard]] QToolButton* btnDown() const noexcept { return FDown; }
  [[nodiscard]] QToolButton* mCase() const noexcept { return FCase; }
  [[nodiscard]] QToolButton* mWord() const noexcept { return FWord; }
  [[nodiscard]] QToolButton* mHex() const noexcept { return FHex; }
  [[nodiscard]] QToolButton* btnOptions() const noexcept { return FOptions; }
  [[nodiscard]] QToolButton* btnClose() const noexcept { return FClose; }
  [[nodiscard]] QMenu* ElPopupMenu1() const noexcept { return FMenu; }
  [[nodiscard]] QAction* mSkipTags() const noexcept { return FSkipTags; }
  [[nodiscard]] QAction* mStartFromCursor() const noexcept { return FStartFromCursor; }
  [[nodiscard]] QAction* mHighlight() const noexcept { return FHighlight; }

  /** The box's background: the window colour, or the "not found" colour. */
  void SetEditColor(TColor Color);
  void ResetEditColor();
  [[nodiscard]] TColor EditColor() const noexcept { return FEditColor; }
  [[nodiscard]] TColor WindowColor() const;

  std::function<void(QObject* Sender)> CloseEvent;
  std::function<void(QObject* Sender, bool& bFound)> FindEvent;
  std::function<void(QObject* Sender, bool bDown, bool& bFound)> FindNextEvent;
  /** Wired by the editor; the bar itself never raises it. */
  std::function<void(QObject* Sender, const std::u16string& sReplace)> ReplaceEvent;
  /** value holds the default on entry. */
  std::function<void(QObject* Sender, const std::u16string& section, const std::u16string& key, bool& value)>
      OnReadBooleanSetting;
  std::function<void(QObject* Sender, const std::u16string& section, const std::u16string& key, std::u16string& value)>
      OnReadLanguageValue;
  std::function<void(QObject* Sender, const std::u16string& section, const std::u16string& key, bool value)>
      OnWriteBooleanSetting;

  /** The size of the bar at 96 DPI. */
  static constexpr int kClientWidth = 321;
  static constexpr int kClientHeight = 31;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  void Layout();
  void TextChanged();
  void MarkText();
  void RenewMarks();
  void ReadSettings();
  void ApplyLanguage();
  void UpdateHexInput();
  [[nodiscard]] bool ReadSetting(const std::u16string& key, bool bDefault);
  void WriteSetting(const std::u16string& key, bool value);
  [[nodiscard]] QString Lang(const std::u16string& section, const std::u16string& key, const std::u16string& text);
  /** The box's text as searched; false in hex mode until it fills whole groups. */
  [[nodiscard]] bool SearchTextOf(const std::u16string& typed, std::u16string& text) const;
  [[nodiscard]] int HexGroup() const;
  void RaiseFind();
  void RaiseFindNext(bool bDown);
  void RaiseClose();
  void CaseClick();
  void WordClick();
  void SkipTagsClick();
  void StartFromCursorClick();
  void HighlightClick();
  void HexClick();
  void OptionsClick();

  TQXCustomMemo* FMemo = nullptr;
  std::u16string FFindText;
  bool FFoundText = false;
  bool FHexDown = true;
  TImageList FImages;
  TColor FEditColor = colors::clNone;
  QLineEdit* FEdit = nullptr;
  QWidget* FToolbar = nullptr;
  QToolButton* FUp = nullptr;
  QToolButton* FDown = nullptr;
  QToolButton* FCase = nullptr;
  QToolButton* FWord = nullptr;
  QToolButton* FHex = nullptr;
  QToolButton* FOptions = nullptr;
  QToolButton* FClose = nullptr;
  QMenu* FMenu = nullptr;
  QAction* FSkipTags = nullptr;
  QAction* FStartFromCursor = nullptr;
  QAction* FHighlight = nullptr;
  QFrame* FShape1 = nullptr;  // bottom line
  QFrame* FShape2 = nullptr;  // left line
};

}  // namespace wexo
