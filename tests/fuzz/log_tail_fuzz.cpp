// The log tail: a file loaded, then grown piece by piece with a tail read after each piece, holds
// what a fresh load of the bytes read so far holds: the same rows, breaks, wrap flags and
// counts, and saving both gives the same bytes.
#include <fstream>

#include "FuzzHost.h"

using namespace wexo;

namespace {

void append(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  WEXO_FUZZ_CHECK(out.good());
}

/** The length of the byte-order mark `bytes` start with, 0 for none. */
std::size_t markLength(std::string_view bytes) {
  if (bytes.starts_with(kUtf32LEMark) || bytes.starts_with(kUtf32BEMark)) return 4;
  if (bytes.starts_with(kUtf8Mark)) return 3;
  if (bytes.starts_with(kUtf16LEMark) || bytes.starts_with(kUtf16BEMark)) return 2;
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::fixProcessSettings();
  fuzz::Input input(data, size);
  fuzz::FuzzHost host;
  const fuzz::LoadChoice choice = fuzz::chooseLoad(input, host);
  const std::uint32_t seed = input.byte();
  const std::size_t firstLength = input.pick(48);
  const std::string_view first = input.take(firstLength);
  const std::string_view growth = input.rest();

  const std::string path = fuzz::scratchFolder() + "/" + choice.fileName;
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(first.data(), static_cast<std::streamsize>(first.size()));
  }
  host.SetUseBOM(false);
  TQXMemoStrings store(&host, choice.storage);
  store.SetCodePage(static_cast<std::uint32_t>(choice.codePage));
  store.SetLoadChunkSize(choice.chunk);
  store.LoadFromFile(path, true, nullptr);
  // The first load settles the code page (detected, or the default encoding for an empty file);
  // a fresh load of the grown file asks for that one.
  const auto freshCodePage = store.CodePage();

  fuzz::PieceSizes sizes(seed, 24);
  std::string_view rest = growth;
  for (int tails = 0; tails < 12; ++tails) {
    const std::size_t take = std::min(rest.size(), sizes.next());
    append(path, rest.substr(0, take));
    rest.remove_prefix(take);
    store.AppendTail();
    WEXO_FUZZ_CHECK(!store.LoadIncomplete());
    if (rest.empty()) break;
  }

  const std::string grown = std::string(first) + std::string(growth.substr(0, growth.size() - rest.size()));
  const auto read = static_cast<std::size_t>(store.CurrentStreamPos());
  WEXO_FUZZ_CHECK(read <= grown.size());
  // Only a character or a CR LF the writer may still be finishing waits.
  WEXO_FUZZ_CHECK(grown.size() - read <= 8);
  // A mark that the file held only in part when it was opened is no mark of the first load.
  if (!first.empty() && markLength(grown) > first.size()) return 0;

  const std::string_view prefix = std::string_view(grown).substr(0, read);
  fuzz::FuzzHost freshHost;
  freshHost.binaryMode = host.binaryMode;
  freshHost.isAscii = host.isAscii;
  freshHost.handleCsv = host.handleCsv;
  freshHost.detectUtf8 = host.detectUtf8;
  freshHost.detectAll = host.detectAll;
  freshHost.defaultEncoding = host.defaultEncoding;
  freshHost.forcewrapLength = host.forcewrapLength;
  TQXMemoStrings fresh(&freshHost);
  fresh.SetCodePage(freshCodePage);
  TMemoryStream stream(prefix);
  fresh.LoadFromFile(path, true, &stream);

  fuzz::show("tailed", fuzz::describe(store));
  fuzz::show("fresh", fuzz::describe(fresh));
  WEXO_FUZZ_CHECK(fuzz::describe(store) == fuzz::describe(fresh));
  WEXO_FUZZ_CHECK(fuzz::savedBytes(store) == fuzz::savedBytes(fresh));
  return 0;
}
