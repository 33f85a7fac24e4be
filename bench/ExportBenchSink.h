/** @file ExportBenchSink.h
 *  The export benchmarks' sink: counts the output's characters and, with WEXO_BENCH_HASH set,
 *  hashes them (FNV-1a over the UTF-16 units, a line feed per line end), so that a change can be
 *  shown to leave the output as it was. */
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "memo/export/QXMemoExportSink.h"

namespace wexo::bench {

class TExportHashSink final : public TExportSink {
public:
  void Text(std::u16string_view text) override {
    FChars += text.size();
    if (FHashing)
      for (const char16_t c : text) FHash = (FHash ^ c) * 1099511628211u;
  }
  void EndLine() override { FHash = (FHash ^ 0x0Au) * 1099511628211u; }
  std::uint64_t FChars = 0;
  std::uint64_t FHash = 14695981039346656037u;
  bool FHashing = std::getenv("WEXO_BENCH_HASH") != nullptr;
};

}  // namespace wexo::bench
