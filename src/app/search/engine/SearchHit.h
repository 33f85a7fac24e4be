/** @file SearchHit.h
 *  One hit as the search hands it to the window's result list. */
#pragma once

#include <string>

namespace wexo::search {

struct TSearchHit {
  std::u16string File;
  std::u16string LineText;    // the hit's line, cut around the hit when it is long
  std::u16string Match;       // the matched text
  std::u16string Hint;
  std::u16string HexAddress;  // "0x" and 8 hex digits in binary mode, else empty
  int Line = 0;               // 0-based
  int PosX = 0;               // 0-based column of the hit in its line
  int FoundLength = 0;        // length of the found text
  int Length = 0;             // length shown for the item
  int TextOffset = 0;         // the column at which LineText begins, less the "..." mark
  bool Replace = false;
};

/** A replaced item as a replace pass lists it: its place in the text after the pass. Its line's
 *  text is read from the document when the results show it, so that a pass of a million
 *  replacements lists them at a few bytes each. */
struct TReplacedPlace {
  int Line = 0;         // 0-based logical line
  int PosX = 0;         // 0-based column of the replacement
  int FoundLength = 0;  // length of the found text
  int Length = 0;       // length of the replacement
};

}  // namespace wexo::search
