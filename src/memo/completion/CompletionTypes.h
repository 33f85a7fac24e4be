/** @file CompletionTypes.h
 *  The completion settings an editor publishes (TAutoCompletion), its auto-correct word pairs
 *  (TAutoCorrect), the state of the open list and the working values of one collection pass.
 *  No widgets: the popup reaches these through TAutoCompletionOwner. */
#pragma once

#include <string>
#include <vector>

#include "platform/qt/Colors.h"
#include "text/linestore/QXLexerState.h"

namespace wexo {

class TQXCustomMemoStyles;

/** What the settings' setters reach: the popup's list and the completion timer. */
class TAutoCompletionOwner {
public:
  TAutoCompletionOwner() = default;
  TAutoCompletionOwner(const TAutoCompletionOwner&) = delete;
  TAutoCompletionOwner& operator=(const TAutoCompletionOwner&) = delete;
  virtual ~TAutoCompletionOwner() = default;
  virtual void CompletionColorChanged() {}
  virtual void CompletionDelayChanged() {}
  virtual void CompletionFontChanged() {}
};

/** The completion settings of an editor (its property AutoCompletion). Height, Width and
 *  SizeDropDown are kept for the settings only: the popup's size follows its entries. */
class TAutoCompletion {
public:
  explicit TAutoCompletion(TAutoCompletionOwner* owner = nullptr) : FOwner(owner) {}

  [[nodiscard]] bool Active() const noexcept { return FActive; }
  void SetActive(bool Value) noexcept { FActive = Value; }
  [[nodiscard]] platform::qt::TColor Color() const noexcept { return FColor; }
  void SetColor(platform::qt::TColor Value);
  [[nodiscard]] int Delay() const noexcept { return FDelay; }
  /** A negative delay switches completion while typing off. */
  void SetDelay(int Value);
  [[nodiscard]] const std::u16string& FontName() const noexcept { return FFontName; }
  [[nodiscard]] int FontSize() const noexcept { return FFontSize; }
  void SetFont(std::u16string Name, int Size);
  [[nodiscard]] int Height() const noexcept { return FHeight; }
  void SetHeight(int Value) noexcept { FHeight = Value; }
  [[nodiscard]] int Width() const noexcept { return FWidth; }
  void SetWidth(int Value) noexcept { FWidth = Value; }
  [[nodiscard]] bool ShowImages() const noexcept { return FShowImages; }
  void SetShowImages(bool Value) noexcept { FShowImages = Value; }
  [[nodiscard]] bool SizeDropDown() const noexcept { return FSizeDropDown; }
  void SetSizeDropDown(bool Value) noexcept { FSizeDropDown = Value; }

  // The kind of the open list.
  bool Abbreviations = false;  // abbreviation names
  bool UserMenu = false;       // a user menu: its entries may wrap the selection
  bool WordComplete = false;   // word completion
  bool StopTag = false;        // closing tags

private:
  TAutoCompletionOwner* FOwner;
  bool FActive = true;
  bool FShowImages = false;
  bool FSizeDropDown = true;
  int FHeight = 220;
  int FWidth = 250;
  int FDelay = 500;
  platform::qt::TColor FColor = platform::qt::clWindow;
  std::u16string FFontName = u"Tahoma";
  int FFontSize = 10;
};

/** Word pairs the typing replaces (OldValue[i] by NewValue[i]). */
struct TAutoCorrect {
  std::vector<std::u16string> OldValue;
  std::vector<std::u16string> NewValue;
};

/** The open list and the request that built it. */
struct TCompletionState {
  bool AutoCompleteDot = false;  // the list is anchored at the dot point
  int DotX = 0;                  // where the text an accepted entry replaces begins
  int DotY = 0;
  bool SpaceComplete = false;    // a user-menu request (Ctrl+Space, the commands)
  bool WordComplete = false;     // a word-completion request
  bool LetShowAutoCompletion = false;
  std::u16string UserMenuListString;   // typed since a user menu opened
  std::u16string AutoCompleteString;   // what the list was last filtered by
  std::u16string AutoCompletionToken;  // the keyword source's lookup word
  std::u16string AutoSyntaxName;       // "css", "html", "svg" or empty
  std::u16string HelpInsightString;
};

/** The working values of one collection pass. */
struct TCompletionPass {
  bool KeepList = false;
  TQXCustomMemoStyles* Syntax = nullptr;
  TStyle CaretState;
  std::u16string Typed;
  std::u16string LookupWord;
  std::u16string LookupKey;
  bool TagNamePosition = false;
  bool AttributePosition = false;
  bool ClosingTagPosition = false;
  bool SpaceRequest = false;
  bool WordRequest = false;
  bool ShowAllowed = true;
  char16_t TriggerChar = 0;
  bool CaretInTag = false;  // the HTML source found the caret in a tag: no Emmet entries
};

}  // namespace wexo
