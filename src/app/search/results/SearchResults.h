/** @file SearchResults.h
 *  The hits of a listed search as the results panel shows them: one node per file, its hits in
 *  report order. A million hits must fit in a few dozen bytes each, so a hit is a small fixed
 *  record, and the line texts are kept as UTF-8 in one growing arena, a text shared by the hits
 *  that follow each other on the same line. Storage grows in fixed chunks: appending never moves
 *  what is stored, and no more than one chunk is ever allocated ahead. */
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/search/engine/SearchHit.h"

namespace wexo::search {

/** The kinds of results items. */
enum TResultKind : std::uint8_t { rkFile = 0, rkLine = 1, rkHexAddress = 3 };

/** A block straight from the system (offered for huge pages: a million hits touch about a
 *  hundred megabytes, which in 4 KB pages would cost tens of thousands of page faults). */
class TLargeBlock {
public:
  TLargeBlock() noexcept = default;
  explicit TLargeBlock(std::size_t bytes);
  ~TLargeBlock();
  TLargeBlock(TLargeBlock&& other) noexcept;
  TLargeBlock& operator=(TLargeBlock&& other) noexcept;
  TLargeBlock(const TLargeBlock&) = delete;
  TLargeBlock& operator=(const TLargeBlock&) = delete;
  [[nodiscard]] char* data() const noexcept { return FData; }
  [[nodiscard]] std::size_t size() const noexcept { return FSize; }

private:
  char* FData = nullptr;
  std::size_t FSize = 0;
};

/** Bytes of one chunk of the hit store. */
inline constexpr std::size_t kResultChunkBytes = std::size_t{4} << 20;

/** A vector of plain records that grows in chunks of kResultChunkBytes. */
template <class T>
class TChunkedVector {
public:
  static constexpr std::size_t kChunk = kResultChunkBytes / sizeof(T);

  void push_back(const T& value) {
    if (FSize % kChunk == 0 && FSize / kChunk == FChunks.size()) FChunks.emplace_back(kChunk * sizeof(T));
    new (Slot(FSize)) T(value);
    ++FSize;
  }
  [[nodiscard]] const T& operator[](std::size_t index) const noexcept { return *Slot(index); }
  [[nodiscard]] T& operator[](std::size_t index) noexcept { return *Slot(index); }
  [[nodiscard]] std::size_t size() const noexcept { return FSize; }
  [[nodiscard]] bool empty() const noexcept { return FSize == 0; }
  [[nodiscard]] const T& back() const noexcept { return (*this)[FSize - 1]; }
  void clear() noexcept {
    std::vector<TLargeBlock>().swap(FChunks);
    FSize = 0;
  }
  /** Bytes held, chunks and their index. */
  [[nodiscard]] std::size_t MemoryBytes() const noexcept {
    return FChunks.size() * kChunk * sizeof(T) + FChunks.capacity() * sizeof(TLargeBlock);
  }

private:
  [[nodiscard]] T* Slot(std::size_t index) const noexcept {
    return reinterpret_cast<T*>(FChunks[index / kChunk].data()) + index % kChunk;
  }

  std::vector<TLargeBlock> FChunks;
  std::size_t FSize = 0;
};

/** UTF-16 as UTF-8 that keeps a lone surrogate (as its own 3-byte form), so that decoding gives
 *  back the units exactly: columns stay columns. */
void AppendUtf8(std::u16string_view text, std::string& out);
[[nodiscard]] std::u16string DecodeUtf8(std::string_view bytes);

/** A document whose lines the store reads when a hit of it is shown, instead of keeping their
 *  texts. Main thread. */
class TResultLineSource {
public:
  TResultLineSource() = default;
  TResultLineSource(const TResultLineSource&) = delete;
  TResultLineSource& operator=(const TResultLineSource&) = delete;
  virtual ~TResultLineSource() = default;
  /** The length of logical line `line`; -1 when the document or the line is there no longer. */
  [[nodiscard]] virtual std::int64_t LineLength(int line) const = 0;
  /** Appends the units [from, to) of logical line `line` (cut to the line) to `out`. */
  virtual void ReadLine(int line, std::size_t from, std::size_t to, std::u16string& out) const = 0;
};

/** A file node. Its text is built while the search runs: the path and the "Hits" label first,
 *  the count and ")" once the file's last hit has come. */
struct TResultFile {
  std::u16string Path;
  std::u16string Text;
  std::size_t FirstHit = 0;
  int Hits = 0;
};

/** One hit as the panel reads it. */
struct TResultHit {
  std::u16string File;        // the hit's document or file
  std::u16string LineText;    // the line (or the cut part of it) at the time of the search
  std::u16string HexAddress;  // binary documents: "0x…", else empty
  int Line = 0;               // 0-based
  int PosX = 0;               // 0-based column of the hit
  int FoundLength = 0;        // length of the found text
  int Length = 0;             // length to highlight (a replacement's length for a replaced item)
  int TextOffset = 0;         // the column at which LineText begins
  TResultKind Kind = rkLine;
  bool Replace = false;
};

class TSearchResults {
public:
  TSearchResults();
  ~TSearchResults();
  TSearchResults(const TSearchResults&) = delete;
  TSearchResults& operator=(const TSearchResults&) = delete;

  void Clear();
  /** A new file node with its first text; the hits added from now on are its children. */
  std::size_t AddFile(std::u16string path, std::u16string text);
  /** Appends to a file node's text (its count once its hits are in). */
  void AppendToFileText(std::size_t file, std::u16string_view tail);
  /** A hit of the last file node. A hit whose file is not the node's keeps its own path. */
  void AddHit(const TSearchHit& hit);
  /** Replaced items of the last file node, whose line texts `lines` reads when they are shown
   *  (a line that is there no longer shows empty). */
  void AddReplacedHits(const std::shared_ptr<const TResultLineSource>& lines, std::span<const TReplacedPlace> places);

  [[nodiscard]] std::size_t FileCount() const noexcept { return FFiles.size(); }
  [[nodiscard]] const TResultFile& File(std::size_t file) const { return FFiles[file]; }
  [[nodiscard]] std::size_t HitCount() const noexcept { return FHits.size(); }
  /** Hit `index` of all hits (file by file). */
  [[nodiscard]] TResultHit Hit(std::size_t index) const;
  /** Hit `hit` of file node `file`. */
  [[nodiscard]] TResultHit HitOf(std::size_t file, std::size_t hit) const { return Hit(FFiles[file].FirstHit + hit); }
  /** The file node that holds hit `index`. */
  [[nodiscard]] std::size_t FileOfHit(std::size_t index) const;

  /** The label before a hit's line text: "Line 7:     " or "Address 0x00000010:     ". */
  [[nodiscard]] std::u16string HitName(const TResultHit& hit) const;
  /** The words of the labels ("Line", "Address"), as the language had them when the search ran. */
  std::u16string LineLabel = u"Line";
  std::u16string AddressLabel = u"Address";

  /** Texts stored: line texts (one for the hits that follow each other on a line) and addresses. */
  [[nodiscard]] std::size_t TextCount() const noexcept { return FTexts.size(); }
  /** Bytes held for the hits (records, line texts, their index), not counting the file nodes. */
  [[nodiscard]] std::size_t MemoryBytes() const noexcept;

private:
  struct THitRecord {
    std::uint32_t Text = 0;  // index into FTexts, or with kReadText into FSources
    std::int32_t Line = 0;
    std::int32_t PosX = 0;
    std::int32_t FoundLength = 0;
    std::int32_t Length = 0;
    std::int32_t TextOffset = 0;
    std::uint8_t Kind = rkLine;
    std::uint8_t Flags = 0;
  };
  enum : std::uint8_t { kReplaced = 1, kForeignFile = 2, kReadText = 4 };
  /** A text in the arena: the chunk, the offset in it and its length in bytes. */
  struct TTextRef {
    std::uint32_t Chunk = 0;
    std::uint32_t Offset = 0;
    std::uint32_t Bytes = 0;
  };
  /** A hit that carries more than a record holds: a hex address, a path of its own. */
  struct TExtra {
    std::uint32_t Hit = 0;
    std::uint32_t HexAddress = 0;  // index into FTexts
    std::u16string File;
  };

  [[nodiscard]] std::uint32_t StoreText(std::u16string_view text);
  [[nodiscard]] std::u16string TextAt(std::uint32_t text) const;
  [[nodiscard]] const TExtra* ExtraOf(std::size_t hit) const;
  /** The cut line text of a hit whose line is read from its source. */
  [[nodiscard]] std::u16string ReadText(const THitRecord& record, int& textOffset) const;

  std::vector<TResultFile> FFiles;
  TChunkedVector<THitRecord> FHits;
  TChunkedVector<TTextRef> FTexts;
  std::vector<TLargeBlock> FArena;
  std::size_t FArenaUsed = 0;  // bytes used of the last arena chunk
  std::vector<TExtra> FExtras;  // in hit order
  std::vector<std::shared_ptr<const TResultLineSource>> FSources;
  // The last line stored, so that the next hit on it shares it.
  std::u16string FLastLine;
  int FLastLineNumber = -1;
  int FLastTextOffset = 0;
  std::uint32_t FLastText = 0;
  std::string FScratch;
};

}  // namespace wexo::search
