// Code-page conversion throughput: 100 MB of Windows-1252 and of Shift-JIS text to UTF-16 in the
// loader's 500,000-byte chunks through one streaming converter, and back to bytes. The input is
// generated from a fixed seed. The "MB/s" counter counts bytes of the code page (10^6 per MB).
// Also the two-byte pages' table: its build, and Shift-JIS written through it.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "platform/Codec.h"
#include "text/loadsave/DoubleByteEncoder.h"

namespace {

using wexo::platform::Codec;

constexpr std::size_t kInputBytes = 100'000'000;
constexpr std::size_t kChunkBytes = 500'000;
constexpr std::uint32_t kSeed = 20240601;

// Prose-like text: words of letters of the code page's script, spaces, punctuation and line
// breaks, so that the converters see the mix of ASCII and non-ASCII a real document has.
std::u16string GenerateText(std::u16string_view letters, std::u16string_view wideLetters, std::size_t units) {
  std::mt19937 random(kSeed);
  std::u16string text;
  text.reserve(units + 64);
  std::size_t lineLength = 0;
  while (text.size() < units) {
    const std::size_t wordLength = 2 + random() % 9;
    for (std::size_t i = 0; i < wordLength; ++i) {
      const bool wide = random() % 100 < 30;
      const std::u16string_view pool = wide ? wideLetters : letters;
      text.push_back(pool[random() % pool.size()]);
    }
    lineLength += wordLength + 1;
    if (lineLength > 72) {
      text += u"\r\n";
      lineLength = 0;
    } else {
      text.push_back(random() % 12 == 0 ? u',' : u' ');
    }
  }
  return text;
}

const std::string& InputBytes(int codePage) {
  static const std::u16string latin = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  if (codePage == 1252) {
    static const std::string bytes = [] {
      const std::u16string accented = u"\u00E0\u00E1\u00E2\u00E4\u00E7\u00E8\u00E9\u00EA\u00EB\u00EE\u00EF\u00F4"
                                      u"\u00F6\u00F9\u00FB\u00FC\u00DF\u00C9\u20AC\u201C\u201D\u2019\u2013\u2026";
      std::string result = wexo::platform::encodeText(1252, GenerateText(latin, accented, kInputBytes));
      result.resize(kInputBytes);
      return result;
    }();
    return bytes;
  }
  static const std::string bytes = [] {
    const std::u16string japanese = u"\u3042\u3044\u3046\u3048\u304A\u304B\u304D\u304F\u306E\u306B\u306F\u3092"
                                    u"\u30A2\u30A4\u30AB\u30B3\u30C6\u65E5\u672C\u8A9E\u6587\u5B57\u4F1A\u793E"
                                    u"\u96FB\u8ECA\u65B0\u805E\u4ED5\u4E8B\u3002\u3001\uFF76\uFF85";
    std::string result = wexo::platform::encodeText(932, GenerateText(latin, japanese, kInputBytes));
    // Cut at a character boundary: whole text up to the last line break before 100 MB.
    result.resize(result.rfind('\n', kInputBytes) + 1);
    return result;
  }();
  return bytes;
}

const std::u16string& InputText(int codePage) {
  static const std::u16string latin = wexo::platform::decodeBytes(1252, InputBytes(1252));
  static const std::u16string japanese = wexo::platform::decodeBytes(932, InputBytes(932));
  return codePage == 1252 ? latin : japanese;
}

void SetRate(benchmark::State& state, std::size_t bytesPerIteration) {
  state.counters["MB/s"] = benchmark::Counter(static_cast<double>(bytesPerIteration) / 1e6,
                                              benchmark::Counter::kIsIterationInvariantRate);
}

// Bytes to UTF-16, chunk by chunk into one reused string, as the loader converts.
void BM_ToUtf16(benchmark::State& state) {
  const int codePage = static_cast<int>(state.range(0));
  const std::string& bytes = InputBytes(codePage);
  Codec codec(codePage);
  std::u16string chunk;
  chunk.reserve(kChunkBytes + 16);
  for (auto _ : state) {
    std::size_t units = 0;
    for (std::size_t offset = 0; offset < bytes.size(); offset += kChunkBytes) {
      chunk.clear();
      const bool last = offset + kChunkBytes >= bytes.size();
      codec.decode(std::string_view(bytes).substr(offset, kChunkBytes), chunk, last);
      units += chunk.size();
    }
    benchmark::DoNotOptimize(units);
  }
  SetRate(state, bytes.size());
}

// Bytes to UTF-16 straight into a buffer of the caller (the buffer routines' path).
void BM_ToUtf16Buffer(benchmark::State& state) {
  const int codePage = static_cast<int>(state.range(0));
  const std::string& bytes = InputBytes(codePage);
  Codec codec(codePage);
  std::u16string buffer(wexo::platform::maxDecodedUnits(kChunkBytes), u'\0');
  for (auto _ : state) {
    std::size_t units = 0;
    for (std::size_t offset = 0; offset < bytes.size(); offset += kChunkBytes) {
      const bool last = offset + kChunkBytes >= bytes.size();
      units += codec.decodeInto(std::string_view(bytes).substr(offset, kChunkBytes), buffer, last);
    }
    benchmark::DoNotOptimize(units);
  }
  SetRate(state, bytes.size());
}

// UTF-16 back to bytes of the code page, in pieces of 500,000 units into one reused string.
void BM_FromUtf16(benchmark::State& state) {
  const int codePage = static_cast<int>(state.range(0));
  const std::u16string& text = InputText(codePage);
  Codec codec(codePage);
  std::string chunk;
  chunk.reserve(2 * kChunkBytes + 16);
  for (auto _ : state) {
    std::size_t written = 0;
    for (std::size_t offset = 0; offset < text.size(); offset += kChunkBytes) {
      chunk.clear();
      const bool last = offset + kChunkBytes >= text.size();
      codec.encode(std::u16string_view(text).substr(offset, kChunkBytes), chunk, last);
      written += chunk.size();
    }
    benchmark::DoNotOptimize(written);
  }
  SetRate(state, InputBytes(codePage).size());
}

// A two-byte page's table built from its converter: what the first save in that page pays once.
void BM_DoubleByteTableBuild(benchmark::State& state) {
  for (auto _ : state) {
    const wexo::TDoubleByteEncoder table(static_cast<int>(state.range(0)));
    benchmark::DoNotOptimize(table.Usable());
  }
}

// UTF-16 to Shift-JIS through the page's table, as a save hands it rows: stretches of rows of at
// most 8192 units with their breaks, into one reused buffer.
void BM_FromUtf16Table(benchmark::State& state) {
  const std::u16string& text = InputText(932);
  const wexo::TDoubleByteEncoder* table = wexo::TDoubleByteEncoder::For(932);
  if (table == nullptr) {
    state.SkipWithError("no table for 932");
    return;
  }
  std::u16string rows;
  std::vector<std::uint32_t> lengths;
  for (std::size_t from = 0; from < text.size();) {
    std::size_t end = text.find(u"\r\n", from);
    if (end == std::u16string::npos) end = text.size();
    rows.append(text, from, end - from);
    lengths.push_back(static_cast<std::uint32_t>(end - from));
    from = end + 2;
  }
  std::string out(2 * 8192 + 8 * 8192 + 64, '\0');
  for (auto _ : state) {
    std::size_t written = 0;
    const char16_t* at = rows.data();
    for (std::size_t row = 0; row < lengths.size();) {
      std::size_t units = 0;
      std::size_t end = row;
      while (end < lengths.size() && (end == row || units + lengths[end] <= 8192)) units += lengths[end++];
      wexo::TDoubleByteEncoder::TRowsLoss loss;
      written += table->EncodeRows(at, lengths.data() + row, end - row, "\r\n", 2, out.data(), loss).value_or(0);
      at += units;
      row = end;
    }
    benchmark::DoNotOptimize(written);
  }
  SetRate(state, InputBytes(932).size());
}

}  // namespace

BENCHMARK(BM_DoubleByteTableBuild)->Arg(932)->Arg(936)->Arg(949)->Arg(950)->Arg(54936)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FromUtf16Table)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ToUtf16)->Arg(1252)->Arg(932)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ToUtf16Buffer)->Arg(1252)->Arg(932)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FromUtf16)->Arg(1252)->Arg(932)->Unit(benchmark::kMillisecond)->UseRealTime();
