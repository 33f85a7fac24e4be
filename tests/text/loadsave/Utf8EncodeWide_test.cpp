// The wide UTF-8 encoder against the one-character-at-a-time one and ICU: random text with every
// kind of unit (lone surrogates and pairs among them) starting at every place of a step, with
// exactly the promised room and with guard bytes after it; and rows cut from one stretch against
// rows encoded one by one.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/Codec.h"
#include "text/loadsave/TextCodecs.h"

using namespace wexo;

namespace {

constexpr unsigned char kWideGuard = 0xA5;

const char16_t kWideKinds[] = {u'a',    u' ',    0x00,   0x7F,   0x80,   0xE9,   0x434,  0x7FF,
                               0x800,  0x6587, 0xD7FF, 0xE000, 0xFFFD, 0xFFFF, 0xD83D, 0xDE00,
                               0xDBFF, 0xDC00, 0xDFFF, 0x30C7, 0x2028};

/** Random text: mostly ASCII, some two- and three-byte characters, and surrogates (paired or
 *  not) where `surrogates` is set. */
std::u16string wideRandomText(std::mt19937& random, std::size_t length, bool surrogates) {
  std::u16string text;
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kWideKinds) - 1);
  while (text.size() < length) {
    const unsigned roll = random() % 10;
    if (roll < 5) {
      text += static_cast<char16_t>(0x20 + random() % 0x5F);
      continue;
    }
    const char16_t unit = kWideKinds[pick(random)];
    const bool surrogate = unit >= 0xD800 && unit <= 0xDFFF;
    if (surrogate && !surrogates) text += u'\u6587';
    else if (surrogate && roll == 9) text += u"\U0001F600";
    else text += unit;
  }
  text.resize(length);
  return text;
}

std::string widePlain(std::u16string_view text, bool flush, std::size_t& used, std::uint64_t& lone) {
  std::string out(text.size() * 3, '\0');
  out.resize(EncodeUtf8Plain(text.data(), text.size(), out.data(), flush, used, lone));
  return out;
}

/** `text` with each lone surrogate replaced by U+FFFD. */
std::u16string withoutLoneSurrogates(std::u16string_view text) {
  std::u16string out(text);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const bool high = out[i] >= 0xD800 && out[i] <= 0xDBFF;
    const bool low = out[i] >= 0xDC00 && out[i] <= 0xDFFF;
    if (high && i + 1 < out.size() && out[i + 1] >= 0xDC00 && out[i + 1] <= 0xDFFF) ++i;
    else if (high || low) out[i] = 0xFFFD;
  }
  return out;
}

}  // namespace

TEST(Utf8WideEncodeTest, RandomTextAtEveryPlaceOfAStepMatchesThePlainEncoderAndIcu) {
  if (!Utf8EncoderAvailable(TUtf8Encoder::WideShuffle)) GTEST_SKIP() << "the processor lacks AVX2";
  std::mt19937 random(26);
  for (int round = 0; round < 400; ++round) {
    const bool surrogates = round % 3 != 0;
    const std::size_t length = round < 300 ? random() % 80 : 200 + random() % 2000;
    // Sixteen units before the text, so that it begins at every place of a step in turn.
    const std::u16string padded = wideRandomText(random, 16 + length, surrogates);
    const std::size_t shift = static_cast<std::size_t>(round) % 16;
    const std::u16string_view text = std::u16string_view(padded).substr(shift, length);
    for (const bool flush : {true, false}) {
      std::size_t wantUsed = 0;
      std::uint64_t wantLone = 0;
      const std::string want = widePlain(text, flush, wantUsed, wantLone);
      if (flush) {
        // ICU counts the same lone surrogates, though it writes its own substitute for them.
        std::size_t icuLost = 0;
        static_cast<void>(platform::encodeText(65001, text, &icuLost));
        ASSERT_EQ(icuLost, wantLone) << "round " << round;
        ASSERT_EQ(platform::encodeText(65001, withoutLoneSurrogates(text)), want) << "round " << round;
      }
      for (const std::size_t extra : {0, 1, 51, 52, 64}) {
        const std::size_t room = text.size() * 3 + extra;
        std::vector<unsigned char> out(room + 64, kWideGuard);
        std::size_t used = 0;
        std::uint64_t lone = 0;
        const std::size_t written = EncodeUtf8Using(TUtf8Encoder::WideShuffle, text.data(), text.size(),
                                                    reinterpret_cast<char*>(out.data()), room, flush, used, lone);
        const std::string where = "round " + std::to_string(round) + ", length " + std::to_string(length) +
                                  ", room +" + std::to_string(extra) + (flush ? ", flushed" : "");
        ASSERT_EQ(std::string(reinterpret_cast<const char*>(out.data()), written), want) << where;
        ASSERT_EQ(used, wantUsed) << where;
        ASSERT_EQ(lone, wantLone) << where;
        for (std::size_t b = room; b < out.size(); ++b) ASSERT_EQ(out[b], kWideGuard) << where << ": a store past the room";
      }
    }
  }
}

TEST(Utf8WideEncodeTest, RowsCutFromOneStretchEqualRowsEncodedOneByOne) {
  if (!Utf8RowsEncoderAvailable()) GTEST_SKIP() << "the processor lacks the wide steps";
  std::mt19937 random(2026);
  std::vector<char> scratch(kUtf8RowsScratch);
  for (int round = 0; round < 300; ++round) {
    // Rows of every length around a step's, empty ones and a few long ones.
    std::vector<std::uint32_t> lengths;
    std::size_t units = 0;
    const std::size_t rows = 1 + random() % 60;
    for (std::size_t k = 0; k < rows; ++k) {
      const std::uint32_t length = random() % 8 == 0 ? random() % 300 : random() % 40;
      if (units + length > kUtf8RowsUnits) break;
      lengths.push_back(length);
      units += length;
    }
    const std::size_t shift = static_cast<std::size_t>(round) % 16;
    const std::u16string padded = wideRandomText(random, shift + units, false);
    const char16_t* text = padded.data() + shift;
    const std::string breaks[] = {"\n", "\r\n", std::string("\r\0\n\0", 4)};
    const std::string& lineBreak = breaks[static_cast<std::size_t>(round) % 3];
    std::string want;
    const char16_t* at = text;
    for (const std::uint32_t length : lengths) {
      std::size_t used = 0;
      std::uint64_t lone = 0;
      want += lineBreak + widePlain({at, length}, true, used, lone);
      at += length;
    }
    const std::size_t room = 3 * units + 8 * lengths.size() + 128;
    std::vector<unsigned char> out(room + 64, kWideGuard);
    const std::optional<std::size_t> written =
        EncodeUtf8Rows(text, lengths.data(), lengths.size(), units, lineBreak.data(), lineBreak.size(),
                       reinterpret_cast<char*>(out.data()), scratch.data());
    ASSERT_TRUE(written.has_value()) << "round " << round;
    ASSERT_EQ(std::string(reinterpret_cast<const char*>(out.data()), *written), want) << "round " << round;
    for (std::size_t b = room; b < out.size(); ++b) ASSERT_EQ(out[b], kWideGuard) << "round " << round;
  }
  // A surrogate anywhere, paired or not, sends the rows back to be written one by one.
  for (std::size_t place = 0; place < 40; ++place) {
    std::u16string text(40, u'x');
    text[place] = place % 2 == 0 ? 0xD83D : 0xDC00;
    const std::uint32_t lengths[] = {13, 27};
    std::vector<char> out(3 * 40 + 16 + 128);
    EXPECT_FALSE(EncodeUtf8Rows(text.data(), lengths, 2, 40, "\n", 1, out.data(), scratch.data()).has_value()) << place;
  }
}
