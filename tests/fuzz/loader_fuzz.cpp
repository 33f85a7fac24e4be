// Loading with a tiny chunk size: whatever the bytes, the load ends; its rows never exceed the
// forced-wrap width nor part a surrogate pair or a CR LF; the chunk size changes nothing; and
// where the store says the bytes came in faithfully, saving gives every byte back.
#include "FuzzHost.h"

using namespace wexo;

namespace {

std::unique_ptr<TQXMemoStrings> load(fuzz::FuzzHost& host, const fuzz::LoadChoice& choice, std::string_view bytes,
                                     std::size_t chunk) {
  auto store = std::make_unique<TQXMemoStrings>(&host, choice.storage);
  host.SetUseBOM(false);
  host.SetForceWrap(false);
  store->SetCodePage(static_cast<std::uint32_t>(choice.codePage));
  store->SetLoadChunkSize(chunk);
  TMemoryStream stream(bytes);
  store->LoadFromFile(choice.fileName, true, &stream);
  WEXO_FUZZ_CHECK(!store->LoadIncomplete());
  return store;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::fixProcessSettings();
  fuzz::Input input(data, size);
  fuzz::FuzzHost host;
  const fuzz::LoadChoice choice = fuzz::chooseLoad(input, host);
  const std::string_view bytes = input.rest();

  auto store = load(host, choice, bytes, choice.chunk);
  const std::u16string rows = fuzz::describe(*store);
  fuzz::show("rows", rows);

  if (!host.binaryMode) {
    for (int row = 0; row < store->Count(); ++row) WEXO_FUZZ_CHECK(store->GetLineLength(row) <= host.forcewrapLength);
    fuzz::checkRowEdges(*store);
  }

  // The chunk size is a matter of speed only (detection looks at the first chunk, so it is left out).
  if (choice.codePage != platform::kCodePageAutoDetect) {
    auto whole = load(host, choice, bytes, kLoadChunkSize);
    fuzz::show("small chunks", rows);
    fuzz::show("one chunk", fuzz::describe(*whole));
    WEXO_FUZZ_CHECK(fuzz::describe(*whole) == rows);
  }

  std::uint64_t unencodable = 0;
  const std::string saved = fuzz::savedBytes(*store, &unencodable);
  const bool faithful = store->LoadInvalidBytes() == 0 && store->LoadChangedBytes() == 0;
  if (faithful && !fuzz::savingNormalisesBreaks(*store)) {
    WEXO_FUZZ_CHECK(unencodable == 0);
    WEXO_FUZZ_CHECK(saved == bytes);
  }
  return 0;
}
