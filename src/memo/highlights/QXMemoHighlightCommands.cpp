// The editor's highlight commands, over its highlight lists.
#include "memo/control/QXMemo.h"
#include "memo/highlights/QXMemoHighlights.h"

namespace wexo {

// Hands each highlight command of the editor straight to its highlight object, which holds the
// logic, changes the lists and asks for the repaint. Nothing is checked or kept here, so changes
// in behaviour belong in that object.
void TQXMemo::acnHighlightSelection(bool bInstant) { Highlights().acnHighlightSelection(bInstant); }
void TQXMemo::acnHighlightText(bool bInstant) { Highlights().acnHighlightText(bInstant); }
void TQXMemo::acnUnhighlightAll() { Highlights().acnUnhighlightAll(); }
void TQXMemo::acnUnHighlightFoundText() { Highlights().acnUnHighlightFoundText(); }
void TQXMemo::acnUnHighlightSelection() { Highlights().acnUnHighlightSelection(); }
void TQXMemo::acnUnHighlightText() { Highlights().acnUnHighlightText(); }
std::u16string TQXMemo::GetWordToHighlight(bool bExpand) { return Highlights().GetWordToHighlight(bExpand); }

}  // namespace wexo
