// The replace requests the tests build: a plain one, and one by regular expression.
#pragma once

#include <string>
#include <utility>

#include "app/search/replace/ReplaceEngine.h"

namespace wexo::search {

inline TReplaceSpec PlainSpec(std::u16string find, std::u16string replacement) {
  TReplaceSpec spec;
  spec.Find = std::move(find);
  spec.Replace = std::move(replacement);
  return spec;
}

inline TReplaceSpec RegexSpec(std::u16string find, std::u16string replacement, bool matchCase = true) {
  TReplaceSpec spec = PlainSpec(std::move(find), std::move(replacement));
  spec.Regular = true;
  spec.Case = matchCase;
  return spec;
}

}  // namespace wexo::search
