/** @file ReplaceApply.h
 *  The main-thread step that puts a successful replace-all into an editor: one undo step, the
 *  changed lines rewritten (rows that hold no replacement are left alone), lines added or
 *  removed where replacements take out or put in line breaks, the changed lines marked as
 *  changed, the editor marked modified. The worker is held for the whole change.
 *
 *  The result is checked against the document first: when the document no longer holds a
 *  replaced text where the pass found it (it changed while the pass ran), nothing is changed
 *  and the step reports why. */
#pragma once

#include <string>

#include "app/search/replace/ReplaceEngine.h"

namespace wexo {
class TQXCustomMemo;
}

namespace wexo::search {

struct TReplaceApplied {
  bool Applied = false;
  /** Why nothing was applied (empty when there was simply nothing to apply). */
  std::u16string Error;
};

/** The document's text as a replace pass reads it, the same as TQXCustomMemo::GetText (each
 *  line followed by the break its row records), taken in one block with the worker held. Main
 *  thread only. */
[[nodiscard]] std::u16string ReplaceSnapshot(TQXCustomMemo& memo);

/** Takes result.Record and hands it, applied, to the editor's undo list. Main thread only. A
 *  read-only editor is refused. */
TReplaceApplied ApplyReplaceResult(TQXCustomMemo& memo, TReplaceResult& result);

}  // namespace wexo::search
