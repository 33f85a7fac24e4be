// Shared pieces of the fuzz targets: a reader that takes choices and pieces from the input, a
// check that stops the run with a message, and fixed process settings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <cstdlib>

namespace wexo::fuzz {

/** Stops the run: libFuzzer keeps the input, the replay names the file. */
[[noreturn]] inline void fail(const char* what, const char* file, int line) {
  std::fprintf(stderr, "fuzz invariant broken at %s:%d: %s\n", file, line, what);
  std::fflush(stderr);
  std::abort();
}

/** Takes bytes from the front of the input: settings first, the document after them. */
class Input {
public:
  Input(const std::uint8_t* data, std::size_t size) : FRest(reinterpret_cast<const char*>(data), size) {}

  [[nodiscard]] std::uint8_t byte() {
    if (FRest.empty()) return 0;
    const auto value = static_cast<std::uint8_t>(FRest.front());
    FRest.remove_prefix(1);
    return value;
  }
  [[nodiscard]] bool flag() { return (byte() & 1) != 0; }
  /** A value in 0 .. count - 1. */
  [[nodiscard]] std::size_t pick(std::size_t count) { return count == 0 ? 0 : byte() % count; }
  /** The next `count` bytes (fewer at the end). */
  [[nodiscard]] std::string_view take(std::size_t count) {
    const std::string_view piece = FRest.substr(0, count);
    FRest.remove_prefix(piece.size());
    return piece;
  }
  /** A piece up to the next `separator` byte (which is dropped), or the rest. */
  [[nodiscard]] std::string_view until(char separator) {
    const std::size_t at = FRest.find(separator);
    const std::string_view piece = FRest.substr(0, at);
    FRest.remove_prefix(at == std::string_view::npos ? FRest.size() : at + 1);
    return piece;
  }
  [[nodiscard]] std::string_view rest() {
    const std::string_view piece = FRest;
    FRest = {};
    return piece;
  }
  [[nodiscard]] bool empty() const noexcept { return FRest.empty(); }

private:
  std::string_view FRest;
};

/** Piece lengths from a seed: small, sometimes empty, so that every edge gets crossed. */
class PieceSizes {
public:
  PieceSizes(std::uint32_t seed, std::size_t largest) : FState(seed * 2654435761u + 1), FLargest(largest) {}
  [[nodiscard]] std::size_t next() {
    FState ^= FState << 13;
    FState ^= FState >> 17;
    FState ^= FState << 5;
    return FState % (FLargest + 1);
  }

private:
  std::uint32_t FState;
  std::size_t FLargest;
};

/** With WEXO_FUZZ_VERBOSE set, prints a description for a look at a failure. */
inline void show(const char* label, std::u16string_view text) {
  if (std::getenv("WEXO_FUZZ_VERBOSE") == nullptr) return;
  std::string out;
  for (const char16_t c : text) {
    if (c == u'\n') {
      out += "\n";
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char hex[12];
      std::snprintf(hex, sizeof hex, "<%X>", static_cast<unsigned>(c));
      out += hex;
    }
  }
  std::fprintf(stderr, "%s:\n%s\n", label, out.c_str());
}

/** A fresh folder of this process under the temporary folder, made once. */
[[nodiscard]] const std::string& scratchFolder();

/** Fixed ANSI and OEM code pages, so that a run does not depend on the machine's locale. */
void fixProcessSettings();

}  // namespace wexo::fuzz

#define WEXO_FUZZ_CHECK(condition)                                          \
  do {                                                                      \
    if (!(condition)) ::wexo::fuzz::fail(#condition, __FILE__, __LINE__);   \
  } while (false)
