/** @file ParameterHint.h
 *  The parameter hint's text: the call left of the caret, its known signatures and the parameter
 *  the caret stands in. A pure function of the row, the caret and the signature lines. */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wexo {

/** The characters of a syntax definition's parameter hint. */
struct THintChars {
  char16_t Start = u'(';
  char16_t End = u')';
  char16_t Delimiter = u';';
  char16_t WriteDelimiter = u',';
};

struct TParameterHint {
  /** A hint is to be shown. */
  bool Show = false;
  /** The 0-based column of the call's opening character (-1 when none was found). */
  int HintLeft = -1;
  /** The signatures, the one to draw first at index 0. */
  std::vector<std::u16string> List;
  int MaxIndex = 0;
  std::u16string Part1, Part2, Part3;
  /** 1: Part1 bold, 2: Part2 bold, 4: nothing bold. */
  std::uint8_t Active = 4;
};

/** The hint for the caret at 0-based column `caret` of `row`. `values` are the values of the
 *  definition's hint lines (what follows "key=" on each), `hintString` explicit signatures
 *  separated by "¦" (used when not empty). */
[[nodiscard]] TParameterHint BuildParameterHint(std::u16string_view row, int caret, const THintChars& chars,
                                                const std::vector<std::u16string>& values, std::u16string_view hintString,
                                                bool bSignatureHelp);

}  // namespace wexo
