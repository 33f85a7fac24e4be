// The hand-over frame parser: bytes fed in any pieces give the verdict of the whole; a complete
// frame is exactly what encoding its message gives; anything else waits for the bytes a frame
// still needs or is refused.
#include <cstring>

#include "FuzzSupport.h"
#include "platform/WindowMessage.h"

using namespace wexo;
using platform::WindowMessageParser;

namespace {

std::uint64_t littleEndian(std::string_view bytes, std::size_t at, std::size_t width) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < width; ++i) value |= std::uint64_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
  return value;
}

WindowMessageParser parseInPieces(std::string_view stream, std::uint32_t seed) {
  WindowMessageParser parser;
  fuzz::PieceSizes sizes(seed, 40);
  while (!stream.empty()) {
    const std::size_t take = std::min(stream.size(), sizes.next());
    const WindowMessageParser::State state = parser.feed(stream.substr(0, take));
    WEXO_FUZZ_CHECK(state == parser.state());
    stream.remove_prefix(take);
  }
  return parser;
}

/** What the parser must say of `stream` as a whole, worked out from the frame layout. */
void checkVerdict(const WindowMessageParser& parser, std::string_view stream) {
  const std::size_t header = platform::kMessageHeaderSize;
  const bool magicSoFar = std::memcmp(stream.data(), "WXM1", std::min<std::size_t>(stream.size(), 4)) == 0;
  if (stream.size() < header) {
    // A header is judged once it is whole.
    WEXO_FUZZ_CHECK(parser.state() == WindowMessageParser::State::NeedMore);
    WEXO_FUZZ_CHECK(parser.missing() == header - stream.size());
    return;
  }
  const std::uint64_t length = littleEndian(stream, 24, 4);
  if (!magicSoFar || length > platform::kMaxMessageData) {
    WEXO_FUZZ_CHECK(parser.state() == WindowMessageParser::State::Malformed);
    WEXO_FUZZ_CHECK(parser.missing() == 0);
    return;
  }
  const std::size_t whole = header + static_cast<std::size_t>(length);
  if (stream.size() < whole) {
    WEXO_FUZZ_CHECK(parser.state() == WindowMessageParser::State::NeedMore);
    WEXO_FUZZ_CHECK(parser.missing() == whole - stream.size());
  } else if (stream.size() > whole) {
    WEXO_FUZZ_CHECK(parser.state() == WindowMessageParser::State::Malformed);
  } else {
    WEXO_FUZZ_CHECK(parser.state() == WindowMessageParser::State::Complete);
    WEXO_FUZZ_CHECK(parser.missing() == 0);
    const platform::WindowMessage& message = parser.message();
    WEXO_FUZZ_CHECK(message.message == littleEndian(stream, 4, 4));
    WEXO_FUZZ_CHECK(message.wParam == littleEndian(stream, 8, 8));
    WEXO_FUZZ_CHECK(message.dwData == littleEndian(stream, 16, 8));
    WEXO_FUZZ_CHECK(platform::encodeWindowMessage(message) == stream);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input input(data, size);
  const std::uint8_t mode = input.byte();
  const std::uint32_t seed = input.byte();
  std::string stream;
  if ((mode & 1) != 0) {
    // A well-formed frame around the input, perhaps cut short or with bytes after it.
    platform::WindowMessage message;
    message.message = static_cast<std::uint32_t>(input.byte()) << (8 * input.pick(4));
    message.wParam = std::uint64_t{input.byte()} << (8 * input.pick(8));
    message.dwData = std::uint64_t{input.byte()} << (8 * input.pick(8));
    message.data = std::string(input.rest());
    stream = platform::encodeWindowMessage(message);
    if ((mode & 2) != 0 && !stream.empty()) stream.resize(seed % stream.size());
    if ((mode & 4) != 0) stream.push_back(static_cast<char>(mode));
    if ((mode & 8) != 0 && stream.size() > 4) stream[4 + seed % (stream.size() - 4)] ^= static_cast<char>(mode | 1);
  } else {
    stream = std::string(input.rest());
  }

  WindowMessageParser whole;
  whole.feed(stream);
  checkVerdict(whole, stream);

  const WindowMessageParser pieces = parseInPieces(stream, seed);
  WEXO_FUZZ_CHECK(pieces.state() == whole.state());
  WEXO_FUZZ_CHECK(pieces.missing() == whole.missing());
  if (whole.state() == WindowMessageParser::State::Complete) {
    WEXO_FUZZ_CHECK(pieces.message().message == whole.message().message);
    WEXO_FUZZ_CHECK(pieces.message().wParam == whole.message().wParam);
    WEXO_FUZZ_CHECK(pieces.message().dwData == whole.message().dwData);
    WEXO_FUZZ_CHECK(pieces.message().data == whole.message().data);
  }

  // Nothing turns a refused or finished frame back into one that waits.
  if (whole.state() != WindowMessageParser::State::NeedMore) {
    WindowMessageParser more = whole;
    more.feed("x");
    WEXO_FUZZ_CHECK(more.state() == WindowMessageParser::State::Malformed);
  }
  return 0;
}
