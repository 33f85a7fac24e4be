/** @file SearchResults.cpp
 *  The compact store of a listed search's hits. */
#include "app/search/results/SearchResults.h"

#include "app/search/engine/HitLocation.h"
#include "platform/LargeMemory.h"

#include <algorithm>
#include <utility>
#include <cstring>

namespace wexo::search {

namespace {


// Keeps the hits of a search as small fixed records that point at UTF-8 line texts in an arena,
// and rebuilds a full hit when one is read by its index. Hits go to the last file node, which
// records the index of its first hit, so nodes and hits must be added in display order.
// Neighbouring hits on one line share a text through the last-line fields, which are reset where
// sharing must end. Replaced items store no text but read their line from a source when shown.
// Addresses and differing paths sit in a side list sorted by hit index.
bool IsHighSurrogate(char16_t unit) noexcept { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) noexcept { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

void AppendUtf8(std::u16string_view text, std::string& out) {
  out.reserve(out.size() + text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::uint32_t code = text[i];
    if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      // The pair 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      code = 0x10000 + ((code - 0xD800) << 10) + (static_cast<std::uint32_t>(text[i + 1]) - 0xDC00);
      ++i;
    }
    if (code < 0x80) {
      out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (code >> 6)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
      // A lone surrogate takes this form too.
      out.push_back(static_cast<char>(0xE0 | (code >> 12)));
      out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (code >> 18)));
      out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
  }
}

// Expects the form AppendUtf8 writes: the lead byte alone decides the length, and continuation
// bytes are not checked. Input that ends inside a character supplies zero bits instead of being
// read past its end.
std::u16string DecodeUtf8(std::string_view bytes) {
  std::u16string text;
  // Enough for the whole result, since no form gives more units than it has bytes.
  text.reserve(bytes.size());
  std::size_t i = 0;
  const auto next = [&bytes, &i]() -> std::uint32_t {
    return i < bytes.size() ? static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i++]) & 0x3F) : 0;
  };
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i++]);
    if (lead < 0x80) {
      text.push_back(lead);
    } else if (lead < 0xE0) {
      text.push_back(static_cast<char16_t>(((lead & 0x1F) << 6) | next()));
    } else if (lead < 0xF0) {
      // Read in a statement of its own because the operands of "|" have no fixed order of
      // evaluation: two next() calls in one expression could swap the bytes.
      const std::uint32_t second = next();
      text.push_back(static_cast<char16_t>(((lead & 0x0F) << 12) | (second << 6) | next()));
    } else {
      const std::uint32_t second = next();
      const std::uint32_t third = next();
      const std::uint32_t code = (((lead & 0x07U) << 18) | (second << 12) | (third << 6) | next()) - 0x10000;
      // The offset of 0x10000 is already off, so the upper ten bits go to the high half and the
      // lower ten to the low half.
      text.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      text.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    }
  }
  return text;
}

TLargeBlock::TLargeBlock(std::size_t bytes) : FData(static_cast<char*>(platform::allocateLarge(bytes))), FSize(bytes) {}

TLargeBlock::~TLargeBlock() {
  if (FData != nullptr) platform::freeLarge(FData, FSize);
}

// The source is left null and empty, so its destructor frees nothing. The bytes themselves stay
// where they are, which keeps stored texts in place when the vector of blocks grows.
TLargeBlock::TLargeBlock(TLargeBlock&& other) noexcept
    : FData(std::exchange(other.FData, nullptr)), FSize(std::exchange(other.FSize, 0)) {}

TLargeBlock& TLargeBlock::operator=(TLargeBlock&& other) noexcept {
  // Without this test a self-assignment would free the block and then keep pointing at it.
  if (this != &other) {
    if (FData != nullptr) platform::freeLarge(FData, FSize);
    FData = std::exchange(other.FData, nullptr);
    FSize = std::exchange(other.FSize, 0);
  }
  return *this;
}

TSearchResults::TSearchResults() = default;
TSearchResults::~TSearchResults() = default;

// Gives the memory back instead of keeping capacity, and lets go of the line sources. The label
// words stay as they are.
void TSearchResults::Clear() {
  FFiles.clear();
  FFiles.shrink_to_fit();
  FHits.clear();
  FTexts.clear();
  std::vector<TLargeBlock>().swap(FArena);
  FArenaUsed = 0;
  FExtras.clear();
  FExtras.shrink_to_fit();
  FSources.clear();
  FLastLine.clear();
  // Forgets the shared line: FLastText would otherwise be an index into a table that is now empty.
  FLastLineNumber = -1;
  FLastTextOffset = 0;
  FLastText = 0;
}

// The node begins at the current hit count, so a file without hits has the same FirstHit as the
// node after it. The returned index is the one AppendToFileText takes.
std::size_t TSearchResults::AddFile(std::u16string path, std::u16string text) {
  FFiles.push_back({std::move(path), std::move(text), FHits.size(), 0});
  FLastLineNumber = -1;
  return FFiles.size() - 1;
}

void TSearchResults::AppendToFileText(std::size_t file, std::u16string_view tail) {
  if (file < FFiles.size()) FFiles[file].Text += tail;
}

// Each text lies whole in one chunk, so TextAt can decode it from a single view. The scratch
// string is a member so that its buffer is reused from call to call.
std::uint32_t TSearchResults::StoreText(std::u16string_view text) {
  FScratch.clear();
  AppendUtf8(text, FScratch);
  const std::size_t bytes = FScratch.size();
  // A text that does not fit leaves the rest of the chunk unused: with 4,194,300 of 4,194,304
  // bytes taken, a text of 10 bytes starts a new chunk at offset 0.
  if (FArena.empty() || FArenaUsed + bytes > FArena.back().size()) {
    // A text longer than a chunk gets a chunk of its own size.
    FArena.emplace_back(std::max(kResultChunkBytes, bytes));
    FArenaUsed = 0;
  }
  if (bytes > 0) std::memcpy(FArena.back().data() + FArenaUsed, FScratch.data(), bytes);
  FTexts.push_back({static_cast<std::uint32_t>(FArena.size() - 1), static_cast<std::uint32_t>(FArenaUsed),
                    static_cast<std::uint32_t>(bytes)});
  FArenaUsed += bytes;
  return static_cast<std::uint32_t>(FTexts.size() - 1);
}

std::u16string TSearchResults::TextAt(std::uint32_t text) const {
  const TTextRef& ref = FTexts[text];
  return DecodeUtf8(std::string_view(FArena[ref.Chunk].data() + ref.Offset, ref.Bytes));
}

void TSearchResults::AddHit(const TSearchHit& hit) {
  // Without a node the first hit makes one, with its own file as both path and text.
  if (FFiles.empty()) AddFile(hit.File, hit.File);
  TResultFile& file = FFiles.back();
  THitRecord record;
  // Hits that follow each other on one line share its text.
  if (FLastLineNumber != hit.Line || FLastTextOffset != hit.TextOffset || FLastLine != hit.LineText) {
    FLastText = StoreText(hit.LineText);
    FLastLine = hit.LineText;
    FLastLineNumber = hit.Line;
    FLastTextOffset = hit.TextOffset;
  }
  record.Text = FLastText;
  record.Line = hit.Line;
  record.PosX = hit.PosX;
  record.FoundLength = hit.FoundLength;
  record.Length = hit.Length;
  record.TextOffset = hit.TextOffset;
  record.Kind = hit.HexAddress.empty() ? rkLine : rkHexAddress;
  record.Flags = hit.Replace ? kReplaced : 0;
  const bool foreign = hit.File != file.Path;
  if (foreign) record.Flags |= kForeignFile;
  if (foreign || !hit.HexAddress.empty()) {
    TExtra extra;
    // The index this hit is about to get. It rises from one extra to the next, which keeps FExtras
    // sorted for the binary search in ExtraOf.
    extra.Hit = static_cast<std::uint32_t>(FHits.size());
    if (!hit.HexAddress.empty()) extra.HexAddress = StoreText(hit.HexAddress);
    if (foreign) extra.File = hit.File;
    FExtras.push_back(std::move(extra));
    // The next hit must not take the address for its line text.
    FLastLineNumber = -1;
  }
  FHits.push_back(record);
  ++file.Hits;
}

void TSearchResults::AddReplacedHits(const std::shared_ptr<const TResultLineSource>& lines,
                                     std::span<const TReplacedPlace> places) {
  if (places.empty()) return;
  if (FFiles.empty()) AddFile({}, {});
  // Batches that come one after another from the same source share one entry.
  if (FSources.empty() || FSources.back() != lines) FSources.push_back(lines);
  // One record serves the whole batch: text index, kind and flags are common, and the loop sets
  // just the place. TextOffset stays 0, as ReadText works it out when the hit is shown.
  THitRecord record;
  record.Text = static_cast<std::uint32_t>(FSources.size() - 1);
  record.Kind = rkLine;
  record.Flags = kReplaced | kReadText;
  for (const TReplacedPlace& place : places) {
    record.Line = place.Line;
    record.PosX = place.PosX;
    record.FoundLength = place.FoundLength;
    record.Length = place.Length;
    FHits.push_back(record);
  }
  FFiles.back().Hits += static_cast<int>(places.size());
  FLastLineNumber = -1;
}

std::u16string TSearchResults::ReadText(const THitRecord& record, int& textOffset) const {
  // Set first, so that the early returns for a lost source or line report an uncut, empty text.
  textOffset = 0;
  const TResultLineSource* lines = record.Text < FSources.size() ? FSources[record.Text].get() : nullptr;
  if (lines == nullptr) return {};
  const std::int64_t length = lines->LineLength(record.Line);
  if (length < 0) return {};
  const auto posX = static_cast<std::size_t>(std::max(record.PosX, 0));
  // Just the window around the hit is read from the line, so showing a hit in a huge line does not
  // copy all of it; the cut is still told the full length.
  const THitLineWindow window = HitLineWindow(static_cast<std::size_t>(length), posX);
  std::u16string part;
  lines->ReadLine(record.Line, window.First, window.Last, part);
  return CutHitLine(part, static_cast<std::size_t>(length), posX, textOffset);
}

// The pointer goes into FExtras and holds until the next hit is added or the store is cleared.
const TSearchResults::TExtra* TSearchResults::ExtraOf(std::size_t hit) const {
  const auto it = std::lower_bound(FExtras.begin(), FExtras.end(), hit,
                                   [](const TExtra& extra, std::size_t index) { return extra.Hit < index; });
  return it != FExtras.end() && it->Hit == hit ? &*it : nullptr;
}

std::size_t TSearchResults::FileOfHit(std::size_t index) const {
  // Finds the first node that begins after the hit and steps back one. With first hits 0, 3, 3, 5,
  // hit 3 belongs to the third node: the second, empty one is passed over.
  const auto it = std::upper_bound(FFiles.begin(), FFiles.end(), index,
                                   [](std::size_t hit, const TResultFile& file) { return hit < file.FirstHit; });
  return it == FFiles.begin() ? 0 : static_cast<std::size_t>(it - FFiles.begin()) - 1;
}

TResultHit TSearchResults::Hit(std::size_t index) const {
  TResultHit hit;
  // An index past the end gives a default hit, not an error.
  if (index >= FHits.size()) return hit;
  const THitRecord& record = FHits[index];
  // The flag decides which table record.Text points into, so it must be tested before the index is
  // used.
  if ((record.Flags & kReadText) != 0) {
    hit.LineText = ReadText(record, hit.TextOffset);
  } else {
    hit.LineText = TextAt(record.Text);
    hit.TextOffset = record.TextOffset;
  }
  hit.Line = record.Line;
  hit.PosX = record.PosX;
  hit.FoundLength = record.FoundLength;
  hit.Length = record.Length;
  hit.Kind = static_cast<TResultKind>(record.Kind);
  hit.Replace = (record.Flags & kReplaced) != 0;
  // The side list is searched just for hits whose record says they have an entry; plain hits skip
  // the search.
  const TExtra* extra = (record.Flags & kForeignFile) != 0 || record.Kind == rkHexAddress ? ExtraOf(index) : nullptr;
  if (extra != nullptr && (record.Flags & kForeignFile) != 0) hit.File = extra->File;
  else hit.File = FFiles[FileOfHit(index)].Path;
  if (extra != nullptr && record.Kind == rkHexAddress) hit.HexAddress = TextAt(extra->HexAddress);
  return hit;
}

std::u16string TSearchResults::HitName(const TResultHit& hit) const {
  std::u16string name = hit.Kind == rkHexAddress ? AddressLabel : LineLabel;
  name += u' ';
  if (hit.Kind == rkHexAddress) {
    name += hit.HexAddress;
  } else {
    for (const char c : std::to_string(static_cast<long long>(hit.Line) + 1)) name += static_cast<char16_t>(c);
  }
  name += u":     ";
  return name;
}

std::size_t TSearchResults::MemoryBytes() const noexcept {
  std::size_t bytes = FHits.MemoryBytes() + FTexts.MemoryBytes() + FExtras.capacity() * sizeof(TExtra) +
                      FSources.capacity() * sizeof(FSources.front());
  // Chunks count at their full size, however little of the last one is used.
  for (const TLargeBlock& chunk : FArena) bytes += chunk.size();
  bytes += FArena.capacity() * sizeof(TLargeBlock);
  return bytes;
}

}  // namespace wexo::search
