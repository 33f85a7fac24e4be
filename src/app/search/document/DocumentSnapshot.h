/** @file DocumentSnapshot.h
 *  The text of one editor's document as find next searches it, kept while the document holds
 *  it, so that pressing F3 again costs a comparison and the match, not a copy of the text. Its
 *  offsets are the editor's character offsets (TextFromPos, SetSelection): every line break as
 *  CR LF, a line or paragraph separator as itself, the rows of one wrapped line joined, and no
 *  breaks in a binary document. Main thread. */
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace wexo {
class TQXCustomMemo;
}

namespace wexo::search {

class TDocumentSnapshot {
public:
  /** The document's text: the kept one when the editor still holds exactly it, else a new one. */
  [[nodiscard]] std::u16string_view Of(TQXCustomMemo& memo);
  /** Lets the kept text go. */
  void Forget() noexcept;
  /** The last Of kept the text it had. */
  [[nodiscard]] bool Reused() const noexcept { return FReused; }

private:
  [[nodiscard]] bool StillHolds(TQXCustomMemo& memo) const;

  const TQXCustomMemo* FMemo = nullptr;
  std::u16string FText;
  int FRows = -1;
  std::size_t FUnits = 0;
  bool FBinary = false;
  bool FReused = false;
};

}  // namespace wexo::search
