/** @file QXMemoHints.h
 *  The editor's hints: its one hint window with the parameter hint of the call at the caret, the
 *  tooltip the host may give for the word under the mouse, the image hint over a picture's file
 *  name, and the hover hint window, with the rules that hide them. Window thread only. */
#pragma once

#include <QPoint>

#include <memory>
#include <string>
#include <vector>

#include "memo/hints/ParameterHint.h"

class QHelpEvent;

namespace wexo {

class TQXCustomMemo;
class TQXCustomMemoStyles;
class TQXHintWindow;
class TImageHintForm;
class TLSPHoverHintForm;
class TObject;
class TLSPCompletionItem;
struct TLinkItemRec;

class TQXMemoHints {
public:
  explicit TQXMemoHints(TQXCustomMemo& memo);
  TQXMemoHints(const TQXMemoHints&) = delete;
  TQXMemoHints& operator=(const TQXMemoHints&) = delete;
  ~TQXMemoHints();

  /** The hint window, made on first use. */
  [[nodiscard]] TQXHintWindow& HintForm();
  [[nodiscard]] TQXHintWindow* HintFormIfAny() const noexcept { return FHintForm; }
  /** The hover hint window, made on first use. */
  [[nodiscard]] TLSPHoverHintForm& HoverHint();
  [[nodiscard]] TImageHintForm* ImageHintIfAny() const noexcept { return FImageHint; }

  /** Hides the hint window and the hover hint; the anchor column is dropped. */
  void HideHint();
  void HideImageHint();
  /** The parameter hint for the caret (or hidden when there is no call, name or signature). */
  void ShowParameterHint(bool bFromHintString, bool bSignatureHelp);
  /** The editor command: asks the host for the signature at the caret, then shows it. */
  void ShowParameterHintCommand();
  /** The framework's tooltip request at a viewport point: true when a tooltip text was given. */
  bool HintShow(QPoint point, std::u16string& text);
  /** The picture whose file name lies at the character (column, row) under the mouse; true when
   *  the position lies on a picture's name (whether or not it could be read). */
  bool ShowImageHintAt(int column, int row);
  /** The help-insight hint: for the completion entry `text` (its text up to "("; `item` its
   *  object, bEmmet an abbreviation, bWordInText a word of the document) or, with `text` empty,
   *  for the code under the mouse. Shows nothing when no source answers. */
  void ShowHelpInsightHint(const std::u16string& text, bool bEmmet, bool bWordInText, TObject* item);
  /** Hides the hint window when it shows a help-insight hint. */
  void HideInsightHint();
  /** The hover hint for a language server's answer: the entry's label, detail and documentation
   *  with the links, placed above the mouse's row and shown. */
  void ShowLSPHoverHint(const TLSPCompletionItem& item, const std::vector<TLinkItemRec>& links);

  // The editor core's moments.
  /** The mouse rested over the text (the hover timer). */
  void MouseRest();
  /** The mouse moved more than a little: hover windows go, the tooltip asks anew. */
  void MouseMoved(int x, int y);
  void MouseDown();
  void KeyReleased(int key);
  void CaretColumnChanged();
  /** Whether a typed character opens or closes a call: "(", ")" or the definition's own. */
  [[nodiscard]] bool HintCharTyped(char16_t c);
  void CaretRowChanged();
  void FocusLost();

  /** The syntax definition in force at a position (the embedded one in a multi-syntax document);
   *  null without a named one. */
  [[nodiscard]] const TQXCustomMemoStyles* StyleAt(int column, int row);
  /** A definition's hint lines, each whole ("key=value"). */
  [[nodiscard]] static std::vector<std::u16string> HintLines(const TQXCustomMemoStyles& styles);
  /** The values of a definition's hint lines (what follows "key="). */
  [[nodiscard]] static std::vector<std::u16string> HintValues(const TQXCustomMemoStyles& styles);

private:
  void HintFormMouseDown();
  /** The hint window takes the editor's font face at the desktop's font size. */
  void SyncHintFont(TQXHintWindow& hint) const;

  TQXCustomMemo& M;
  TQXHintWindow* FHintForm = nullptr;       // a child of the editor's viewport
  TImageHintForm* FImageHint = nullptr;     // likewise
  std::unique_ptr<TLSPHoverHintForm> FHover;  // a window of its own, owned here
};

}  // namespace wexo
