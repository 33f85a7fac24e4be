/** @file SearchFileReader.cpp
 *  The encoding rule is the loader's for automatic detection; the decoding goes straight into
 *  the text string, so a large file costs its bytes and its text once each. */
#include "app/search/files/SearchFileReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <bitset>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <span>
#include <system_error>
#include <vector>

#include "app/search/files/FolderWalker.h"
#include "platform/Codec.h"
#include "platform/LargeMemory.h"
#include "platform/CharsetDetection.h"
#include "text/codepages/CharsetTable.h"
#include "text/loadsave/DocumentReader.h"
#include "text/strings/QXUniUtils.h"

namespace wexo::search {

namespace {

class FileDescriptor {
public:
  explicit FileDescriptor(int descriptor) noexcept : FDescriptor(descriptor) {}
  ~FileDescriptor() {
    if (FDescriptor >= 0) close(FDescriptor);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  [[nodiscard]] int Get() const noexcept { return FDescriptor; }

private:
  int FDescriptor;
};

[[nodiscard]] bool startsWith(std::string_view bytes, std::string_view prefix) noexcept {
  return bytes.size() >= prefix.size() && bytes.substr(0, prefix.size()) == prefix;
}

/** Which ASCII characters of a text in a code page always stand as their own byte there. A
 *  character is unsafe when some byte or pair of bytes decodes to it without being its byte (the
 *  control characters a converter exchanges, every letter of EBCDIC); a byte that a lead byte
 *  takes as its second is harmless (a search as bytes merely finds it and then looks closer),
 *  unless it is a CR or LF. A stateful page keeps none. */
struct PageFacts {
  std::bitset<128> Safe;
  bool FoldsIntoAscii = false;  // some byte or pair stands for the long s or the Kelvin sign
};

PageFacts pageFactsOf(int codePage) {
  PageFacts facts;
  std::bitset<128>& safe = facts.Safe;
  if (!platform::isCodePageSupported(codePage) || platform::Codec(codePage).isStateful()) {
    facts.FoldsIntoAscii = true;
    return facts;
  }
  safe.set();
  auto unsafe = [&](char16_t c) {
    if (c < 0x80) safe.reset(c);
    if (c == 0x017F || c == 0x212A) facts.FoldsIntoAscii = true;
  };
  for (int b = 0; b < 0x80; ++b) {
    const char byte = static_cast<char>(b);
    const std::u16string text = platform::decodeBytes(codePage, std::string_view(&byte, 1));
    if (text != std::u16string(1, static_cast<char16_t>(b))) {
      safe.reset(static_cast<std::size_t>(b));
      for (const char16_t c : text) unsafe(c);
    }
  }
  for (int high = 0x80; high < 0x100; ++high) {
    const char lead = static_cast<char>(high);
    for (const char16_t c : platform::decodeBytes(codePage, std::string_view(&lead, 1))) unsafe(c);
    for (int next = 0; next < 0x100; ++next) {
      const char pair[2] = {lead, static_cast<char>(next)};
      std::u16string text = platform::decodeBytes(codePage, std::string_view(pair, 2));
      if (next < 0x80 && !text.empty() && text.back() == static_cast<char16_t>(next)) {
        text.pop_back();  // the byte stood for itself
      } else if (next == '\r' || next == '\n') {
        safe.reset(static_cast<std::size_t>(next));  // a lead byte took the break: lines are not cut at it
      }
      for (const char16_t c : text) unsafe(c);
    }
  }
  return facts;
}

const PageFacts& factsOf(int codePage) {
  static std::mutex guard;
  static std::map<int, PageFacts> known;
  const std::lock_guard lock(guard);
  auto found = known.find(codePage);
  if (found == known.end()) found = known.emplace(codePage, pageFactsOf(codePage)).first;
  return found->second;  // map nodes stay where they are
}

}  // namespace

char* TByteBuffer::Reserve(std::size_t size, bool writtenWhole) {
  if (size > FCapacity) {
    const std::size_t capacity = std::max(size, FCapacity + FCapacity / 2);
    Release();
    if (capacity >= platform::kHugePageThreshold) {
      FData = static_cast<char*>(writtenWhole ? platform::allocateLargeWritten(capacity)
                                              : platform::allocateLarge(capacity));
      FLarge = true;
    } else {
      FData = new char[capacity];
    }
    FCapacity = capacity;
  }
  return FData;
}

void TByteBuffer::Release() noexcept {
  if (FLarge) {
    platform::freeLarge(FData, FCapacity);
  } else {
    delete[] FData;
  }
  FData = nullptr;
  FCapacity = 0;
  FLarge = false;
}

void TByteBuffer::Shrink(std::size_t keep) noexcept {
  if (FCapacity > keep) Release();
}

TReadResult ReadFileBytes(const std::string& path, std::int64_t sizeLimit, TByteBuffer& buffer,
                          const std::function<void(std::int64_t size)>& beforeRead) {
  TReadResult result;
  // Not blocking: a pipe that took the file's place must not stop the search.
  const FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (file.Get() < 0) {
    result.Status = TReadStatus::Unreadable;
    result.Error = errno;
    return result;
  }
  struct stat info {};
  if (fstat(file.Get(), &info) != 0) {
    result.Status = TReadStatus::Unreadable;
    result.Error = errno;
    return result;
  }
  if (!S_ISREG(info.st_mode)) {
    result.Status = TReadStatus::NotAFile;
    result.Error = S_ISDIR(info.st_mode) ? EISDIR : ENXIO;
    return result;
  }
  result.Size = info.st_size;
  if (info.st_size > sizeLimit) {
    result.Status = TReadStatus::TooLarge;
    return result;
  }
  if (beforeRead) beforeRead(info.st_size);
  const auto size = static_cast<std::size_t>(info.st_size);
  char* data = buffer.Reserve(std::max<std::size_t>(size, 1), true);
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = read(file.Get(), data + got, size - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      result.Status = TReadStatus::Unreadable;
      result.Error = errno;
      return result;
    }
    if (n == 0) break;  // it shrank meanwhile
    got += static_cast<std::size_t>(n);
  }
  result.Bytes = std::string_view(data, got);
  return result;
}

TSearchEncoding DecideSearchEncoding(std::string_view bytes, const TLegacyDecoding& legacy) {
  TSearchEncoding encoding;
  if (startsWith(bytes, kUtf16LEMark) || startsWith(bytes, kUtf16BEMark)) {
    const bool big = startsWith(bytes, kUtf16BEMark);
    encoding.Form = big ? TTextForm::Utf16BE : TTextForm::Utf16LE;
    encoding.CodePage = big ? platform::kCodePageUtf16BE : platform::kCodePageUtf16LE;
    encoding.Skip = 2;
    encoding.StripMarks = true;
    return encoding;
  }
  if (startsWith(bytes, kUtf8Mark)) {
    encoding.Skip = 3;
    return encoding;
  }
  const int legacyCodePage = LegacyCodePage(legacy);
  const bool moreFollows = bytes.size() > kLoadChunkSize;
  const std::string_view sample = DetectionSample(bytes.substr(0, kLoadChunkSize), moreFollows);
  // As the loader: UTF-8 as the default encoding takes plain ASCII and UTF-8 text, and 8-bit
  // text that is not UTF-8 is read in the legacy code page.
  int preferred = platform::defaultEncoding();
  if (preferred != platform::kCodePageUtf8 || !IsWellFormedUtf8(sample, moreFollows)) preferred = legacyCodePage;
  bool plain = false;
  int codePage = preferred;
  if (LooksLikeUtf8(sample, plain)) {
    codePage = platform::kCodePageUtf8;
  } else if (legacy.DetectCodePage && preferred != platform::kCodePageUtf8) {
    // The detector's best guess, as the loader's full detection takes it; plain ASCII stays
    // in the preferred page.
    const std::vector<platform::DetectedEncoding> detected =
        platform::detectCodePages(sample.substr(0, kDetectSampleBytes), 1);
    if (!detected.empty() && detected.front().codePage != kCharsetDefaultCodePage) codePage = detected.front().codePage;
    if (codePage == platform::kCodePageAutoDetect || !platform::isCodePageSupported(codePage)) codePage = preferred;
  }
  if (!platform::isCodePageSupported(codePage)) codePage = platform::kCodePageUtf8;
  encoding.CodePage = codePage;
  encoding.Form = TextFormOfCodePage(codePage);
  return encoding;
}

bool CanSearchAsBytes(const TSearchEncoding& encoding, std::string_view asciiText) {
  switch (encoding.Form) {
    case TTextForm::Utf8: return true;
    case TTextForm::CodePage: break;
    default: return false;
  }
  const std::bitset<128>& safe = factsOf(encoding.CodePage).Safe;
  if (!safe.test('\r') || !safe.test('\n')) return false;
  return std::all_of(asciiText.begin(), asciiText.end(), [&](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x80 && safe.test(byte);
  });
}

bool CodePageFoldsIntoAscii(int codePage) { return factsOf(codePage).FoldsIntoAscii; }

int LegacyCodePage(const TLegacyDecoding& legacy) noexcept {
  return legacy.CodePage != 0 ? legacy.CodePage : platform::ansiCodePage();
}

std::u16string DecodeSearchText(std::string_view bytes, const TSearchEncoding& encoding) {
  bytes.remove_prefix(std::min(encoding.Skip, bytes.size()));
  std::u16string text;
  switch (encoding.Form) {
    case TTextForm::Utf8: {
      text.resize(bytes.size() + 16);
      std::size_t consumed = 0;
      std::uint64_t invalid = 0;
      text.resize(DecodeUtf8(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), text.data(), true,
                             consumed, invalid));
      break;
    }
    case TTextForm::Utf16LE:
    case TTextForm::Utf16BE: {
      text.resize(bytes.size() / 2);
      std::memcpy(text.data(), bytes.data(), text.size() * 2);
      const bool swap = (encoding.Form == TTextForm::Utf16BE) == (std::endian::native == std::endian::little);
      if (swap) SwapUtf16ByteOrder(text.data(), static_cast<std::ptrdiff_t>(text.size()));
      break;
    }
    case TTextForm::BytePerChar: {
      text.resize(bytes.size() + 16);
      WidenBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), text.data());
      text.resize(bytes.size());
      break;
    }
    case TTextForm::CodePage: text = platform::decodeBytes(encoding.CodePage, bytes); break;
  }
  if (encoding.StripMarks) {
    const std::size_t marks = text.find_first_not_of(u"\uFEFF\uFFFE");
    text.erase(0, marks == std::u16string::npos ? text.size() : marks);
  }
  return text;
}

std::u16string_view DecodeLine(std::string_view bytes, const TSearchEncoding& encoding, TByteBuffer& buffer) {
  if (encoding.Form == TTextForm::Utf8) {
    char16_t* out = buffer.ReserveUnits(bytes.size() + 16);
    std::size_t consumed = 0;
    std::uint64_t invalid = 0;
    return {out, DecodeUtf8(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), out, true, consumed,
                            invalid)};
  }
  const std::size_t room = platform::maxDecodedUnits(bytes.size());
  char16_t* out = buffer.ReserveUnits(room);
  return {out, platform::decodeBytesInto(encoding.CodePage, bytes, std::span<char16_t>(out, room))};
}

std::u16string ErrorReason(int error) { return DisplayPath(std::generic_category().message(error)); }

}  // namespace wexo::search
