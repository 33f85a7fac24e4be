// The UTF-8 encoder on the first 50 MB of the standard input (24 % non-ASCII bytes), read as
// UTF-16 rows, by each way of encoding the processor has: row by row as a save calls it (with the
// room a save gives) and as one text. The rate counts the bytes written; ns_per_byte is the same
// figure turned round. Argument 0 is the encoder (0 one character at a time, 1 byte shuffle,
// 2 byte compress, 3 wide byte shuffle), argument 1 is 0 for rows and 1 for one text.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/loadsave/TextCodecs.h"
#include "BenchSupport.h"

using namespace wexo;
using namespace wexo::bench;

namespace {

struct Rows {
  std::u16string text;
  std::vector<std::u16string_view> rows;
};

const Rows* Input() {
  static const Rows* input = [] {
    auto* r = new Rows;
    const std::string path = StandardInput();
    if (path.empty()) return r;
    std::ifstream in(path, std::ios::binary);
    std::string bytes(50'000'000, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    r->text.resize(bytes.size() + 16);
    std::size_t used = 0;
    std::uint64_t invalid = 0;
    r->text.resize(DecodeUtf8(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), r->text.data(), true,
                              used, invalid));
    std::size_t start = 0;
    for (std::size_t i = 0; i < r->text.size(); ++i) {
      if (r->text[i] == u'\n') {
        r->rows.emplace_back(r->text.data() + start, i - start);
        start = i + 1;
      }
    }
    return r;
  }();
  return input;
}

void BM_EncodeUtf8(benchmark::State& state) {
  const Rows* input = Input();
  if (input->rows.empty()) {
    state.SkipWithError(kNoInput);
    return;
  }
  const auto encoder = static_cast<TUtf8Encoder>(state.range(0));
  if (!Utf8EncoderAvailable(encoder)) {
    state.SkipWithError("the processor lacks this encoder");
    return;
  }
  const bool whole = state.range(1) != 0;
  std::vector<char> out(input->text.size() * 3 + 64);
  std::size_t written = 0;
  for (auto _ : state) {
    std::size_t used = 0;
    std::uint64_t lone = 0;
    written = 0;
    if (whole) {
      written = EncodeUtf8Using(encoder, input->text.data(), input->text.size(), out.data(), out.size(), true, used, lone);
    } else {
      for (const std::u16string_view row : input->rows) {
        written += EncodeUtf8Using(encoder, row.data(), row.size(), out.data() + written, row.size() * 3 + 32, false,
                                   used, lone);
        out[written++] = '\n';
      }
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(written));
  state.counters["ns_per_byte"] = benchmark::Counter(static_cast<double>(written) * static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EncodeUtf8)
    ->ArgNames({"encoder", "whole"})
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

// The rows path of a save: the rows' texts one after another (as a load leaves them), in stretches
// of at most 1024 rows and kUtf8RowsUnits units, each row after an LF, into an output buffer of a
// save piece's size that is used again from its start once full. ns_per_unit counts the input units.
void BM_EncodeUtf8Rows(benchmark::State& state) {
  const Rows* input = Input();
  if (input->rows.empty() || !Utf8RowsEncoderAvailable()) {
    state.SkipWithError(input->rows.empty() ? kNoInput : "the processor lacks the rows encoder");
    return;
  }
  std::u16string text;
  std::vector<std::uint32_t> lengths;
  for (const std::u16string_view row : input->rows) {
    text += row;
    lengths.push_back(static_cast<std::uint32_t>(row.size()));
  }
  struct Stretch {
    std::size_t FirstRow, Rows, Units, Offset;
  };
  std::vector<Stretch> stretches;
  for (std::size_t k = 0, offset = 0; k < lengths.size();) {
    Stretch s{k, 0, 0, offset};
    while (k < lengths.size() && s.Rows < 1024 && lengths[k] <= kUtf8RowsUnits && s.Units + lengths[k] <= kUtf8RowsUnits) {
      s.Units += lengths[k++];
      ++s.Rows;
    }
    if (s.Rows == 0) {  // a row too long for a stretch: not in this figure
      offset += lengths[k++];
      continue;
    }
    offset += s.Units;
    stretches.push_back(s);
  }
  std::vector<char> out(std::size_t{1} << 20);
  std::vector<char> scratch(kUtf8RowsScratch);
  std::size_t units = 0;
  for (auto _ : state) {
    std::size_t at = 0;
    units = 0;
    for (const Stretch& s : stretches) {
      if (at + 3 * s.Units + 8 * s.Rows + 128 > out.size()) at = 0;
      const std::optional<std::size_t> written = EncodeUtf8Rows(text.data() + s.Offset, lengths.data() + s.FirstRow, s.Rows,
                                                                s.Units, "\n", 1, out.data() + at, scratch.data());
      at += written.value_or(0);
      units += s.Units;
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["ns_per_unit"] = benchmark::Counter(static_cast<double>(units) * static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EncodeUtf8Rows)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
