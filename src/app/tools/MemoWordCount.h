/** @file MemoWordCount.h
 *  The word count over an editor: its rows, its soft wraps and its selection (see WordCount.h). */
#pragma once

#include <vector>

#include "app/tools/WordCount.h"

namespace wexo {
class TQXCustomMemo;
}

namespace wexo::app {

/** Fills `data` from the editor's text; with `words` also the frequency list. A column block
 *  counts as no selection. */
void acnWordCount(const TQXCustomMemo& memo, TWordCountData& data, std::vector<TFreq>* words, bool caseSensitive);

}  // namespace wexo::app
