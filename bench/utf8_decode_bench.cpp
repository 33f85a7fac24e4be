// The UTF-8 decoder on the first 50 MB of the standard input (24 % non-ASCII bytes), by each way
// of decoding the processor has, in pieces of the given size into one reused buffer, as a load
// feeds it. The rate counts the bytes read; ns_per_byte is the same figure turned round.
// Argument 0 is the decoder (0 one character at a time, 1 byte shuffle, 2 spread steps), argument 1 the piece size.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "text/loadsave/TextCodecs.h"
#include "BenchSupport.h"

using namespace wexo;
using namespace wexo::bench;

namespace {

const std::string& Input() {
  static const std::string input = [] {
    const std::string path = StandardInput();
    if (path.empty()) return std::string();
    std::ifstream in(path, std::ios::binary);
    std::string bytes(50'000'000, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
  }();
  return input;
}

void BM_DecodeUtf8(benchmark::State& state) {
  const std::string& input = Input();
  if (input.empty()) {
    state.SkipWithError(kNoInput);
    return;
  }
  const auto decoder = static_cast<TUtf8Decoder>(state.range(0));
  if (!Utf8DecoderAvailable(decoder)) {
    state.SkipWithError("the processor lacks this decoder");
    return;
  }
  const auto piece = static_cast<std::size_t>(state.range(1));
  std::vector<char16_t> out(piece + 16);
  const auto* bytes = reinterpret_cast<const unsigned char*>(input.data());
  for (auto _ : state) {
    std::uint64_t invalid = 0;
    for (std::size_t at = 0; at < input.size();) {
      const std::size_t count = std::min(piece, input.size() - at);
      std::size_t used = 0;
      benchmark::DoNotOptimize(DecodeUtf8Using(decoder, bytes + at, count, out.data(), at + count == input.size(), used, invalid));
      at += used > 0 ? used : count;
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(input.size()));
  state.counters["ns_per_byte"] = benchmark::Counter(static_cast<double>(input.size()) * static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DecodeUtf8)
    ->ArgNames({"decoder", "piece"})
    ->ArgsProduct({{0, 1, 2}, {16384, 65536, 500000}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);

}  // namespace
