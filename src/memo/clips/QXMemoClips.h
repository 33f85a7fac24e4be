/** @file QXMemoClips.h
 *  The active snippet clip of an editor: the text inserted with its tab-stop fields, the visit
 *  of the stops with Tab (fields sharing a number become one caret each), the boxes drawn round
 *  the unvisited fields, and the end of the clip. The fields are never text of the document: the
 *  document holds their default texts and the clip keeps where they are, moving them with every
 *  edit, so that saving, copying or printing during a clip writes only the text the user sees,
 *  and every edit inside a clip stays an ordinary undo step. Main thread only. */
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "memo/clips/QXClipText.h"
#include "platform/Geometry.h"
#include "text/undo/UndoText.h"

namespace wexo {

namespace platform::qt {
class TCanvas;
}

class TQXMemo;

class TQXMemoClips {
public:
  explicit TQXMemoClips(TQXMemo& memo);
  TQXMemoClips(const TQXMemoClips&) = delete;
  TQXMemoClips& operator=(const TQXMemoClips&) = delete;

  /** A field as the document holds it: from Start to End, logical positions. */
  struct TField {
    TUndoPos Start, End;
    int Number = 0;
  };

  [[nodiscard]] bool Active() const noexcept { return FTabs > 0; }
  [[nodiscard]] int Tabs() const noexcept { return FTabs; }
  [[nodiscard]] int TabIndex() const noexcept { return FTabIndex; }
  /** First and last logical line of the clip; -1 without a clip. */
  [[nodiscard]] int StartLine() const noexcept { return FStartLine; }
  [[nodiscard]] int EndLine() const noexcept { return FEndLine; }
  /** The fields, visited or not, in document order (those below TabIndex were visited). */
  [[nodiscard]] const std::vector<TField>& Fields() const noexcept { return FFields; }

  /** Inserts clip text `value` ("{#n}" and "{#n default}" fields) in place of the selection as one
   *  undo step and starts a clip with `tabs` stops, the first selected. A named clip (the clip
   *  library's) is indented like the selection's row; "[[sel]]" (else "%sel%") takes the selected
   *  text. With no stops the clip ends at once. */
  void Expand(std::u16string_view name, std::u16string_view value, int tabs);
  /** Selects the fields of the next stop (several: one caret each); false, ending the clip, when
   *  there is none. */
  bool SelectNext();
  /** Goes back to the stop visited before the present one; false when there is none. */
  bool SelectPrevious();
  /** Ends the clip; bQuiet leaves the carets and the selection alone (an edit is under way). */
  void Exit(bool bQuiet);

  /** The text from `from` to `oldEnd` (logical positions) was replaced by text ending at
   *  `newEnd`: the fields and the clip's lines follow. Text typed at a field's edge joins it. */
  void TextChanged(TUndoPos from, TUndoPos oldEnd, TUndoPos newEnd);

  /** Draws the unvisited fields on painted row `row` as rounded boxes. */
  void Paint(platform::qt::TCanvas& Canvas, int row, const platform::TRect& Band);

private:
  void Publish();
  /** Selects the fields of stop n (one caret each when several) and makes n + 1 the next. */
  void SelectStop(int n);
  [[nodiscard]] bool HasStop(int n) const;
  [[nodiscard]] static TUndoPos Moved(TUndoPos p, TUndoPos from, TUndoPos oldEnd, TUndoPos newEnd, bool bStickLeft);

  TQXMemo& M;
  std::vector<TField> FFields;
  int FTabs = 0;
  int FTabIndex = -1;
  int FStartLine = -1;
  int FEndLine = -1;
};

}  // namespace wexo
