// The UTF-8 decoder on the first 50 MB of the standard input (24 % non-ASCII bytes), by each way
// of decoding the processor has, in pieces of the given size into one reused buffer, as a load
// feeds it. The rate counts the bytes read; ns_per_byte is the same figure turned round.
// Argument 0 is the decoder (0 one character at a time, 1 byte shuffle, 2 spread steps), argument 1 the piece size.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "text/loadsave/LineSplitter.h"
#include "text/loadsave/TextCodecs.h"
#include "text/loadsave/Utf8Lines.h"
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


/** Takes lines and forgets them: only the decoding and the splitting are measured. */
class CountingSink : public TLineSink {
public:
  void AddSplitLine(std::u16string_view text, TLineBreak) override { units += text.size(); ++lines; }
  void ContinueSplitLine(std::u16string_view text) override { units += text.size(); }
  [[nodiscard]] std::size_t DirectLineLimit() const override { return 4096; }
  [[nodiscard]] char16_t* DirectRoom(std::size_t wanted) override {
    if (room.size() < wanted) room.resize(wanted);
    return room.data();
  }
  void TakeDirectLines(const TDirectLine* taken, std::size_t count, const TDirectBytes&) override {
    for (std::size_t k = 0; k < count; ++k) units += taken[k].Length;
    lines += count;
  }
  std::vector<char16_t> room;
  std::size_t units = 0;
  std::size_t lines = 0;
};

// Decoding and splitting into lines, in the loader's chunks: argument 0 decodes each chunk into a
// buffer and splits it (the way of other encodings and of CSV), 1 decodes the lines straight into
// the sink's room (one room reused, so that fresh memory is not measured).
void BM_DecodeLines(benchmark::State& state) {
  const std::string& input = Input();
  if (input.empty()) {
    state.SkipWithError(kNoInput);
    return;
  }
  const bool direct = state.range(0) != 0;
  if (direct && !TUtf8DirectLines::Available()) {
    state.SkipWithError("the processor lacks the wide steps");
    return;
  }
  constexpr std::size_t kChunk = 500'000;
  std::vector<unsigned char> buffer(kChunk + TUtf8DirectLines::kPadding);
  std::size_t lines = 0;
  for (auto _ : state) {
    CountingSink sink;
    if (direct) {
      TUtf8DirectLines reader(sink, {});
      std::size_t have = 0;
      for (std::size_t at = 0; at < input.size();) {
        const std::size_t more = std::min(kChunk - have, input.size() - at);
        std::memcpy(buffer.data() + have, input.data() + at, more);
        at += more;
        have += more;
        const auto taken = reader.Take(buffer.data(), have, 0);
        std::memmove(buffer.data(), buffer.data() + taken.Bytes, have - taken.Bytes);
        have -= taken.Bytes;
      }
    } else {
      TTextDecoder decoder(TTextForm::Utf8, 65001);
      TLineSplitter splitter(sink);
      splitter.Reset(false);
      for (std::size_t at = 0; at < input.size(); at += kChunk) {
        const std::size_t count = std::min(kChunk, input.size() - at);
        std::memcpy(buffer.data(), input.data() + at, count);
        splitter.Split(decoder.Decode({reinterpret_cast<const char*>(buffer.data()), count}, false));
      }
      splitter.Finish();
    }
    lines = sink.lines;
  }
  state.counters["lines"] = static_cast<double>(lines);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(input.size()));
}
BENCHMARK(BM_DecodeLines)->ArgName("direct")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(0.5);

}  // namespace
