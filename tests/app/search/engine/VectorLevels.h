// Runs a check once for each vector level the scans can take (plain loops, SSE2, AVX2 where the
// processor has it), then restores the best.
#pragma once

#include <gtest/gtest.h>

#include "app/search/engine/UnitScan.h"

namespace wexo::search::test {

template <class Check>
void ForEachVectorLevel(Check&& check) {
  using detail::TVectorLevel;
  for (const TVectorLevel level : {TVectorLevel::Scalar, TVectorLevel::Sse2, TVectorLevel::Avx2}) {
    SCOPED_TRACE(static_cast<int>(level));
    detail::SetVectorLevel(level);
    check();
  }
  detail::SetVectorLevel(TVectorLevel::Best);
}

}  // namespace wexo::search::test
