// The document codecs: our UTF-8 paths agree with ICU, chunk edges never change a result, and
// nothing is dropped without being counted.
#include "text/loadsave/TextCodecs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace wexo;

namespace {

// A byte yields at most one UTF-16 unit (four bytes give a pair, two units), so `bytes.size()`
// units hold the text and 16 are spare. Decoding is flushed, so all input must be consumed, even a
// sequence cut at the end.
std::u16string decodeUtf8Whole(std::string_view bytes, std::uint64_t& invalid) {
  std::u16string out(bytes.size() + 16, u'\0');
  std::size_t used = 0;
  const std::size_t n = DecodeUtf8(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), out.data(),
                                   true, used, invalid);
  EXPECT_EQ(used, bytes.size());
  out.resize(n);
  return out;
}

// Feeds `bytes` to a decoder in pieces cut at the given offsets.
std::u16string decodeInPieces(TTextDecoder& decoder, std::string_view bytes, const std::vector<std::size_t>& cuts) {
  // The cuts must ascend and lie within `bytes`, as each piece runs from the last cut to the next.
  // Only the final piece is flushed; before that, an unfinished sequence has to wait in the
  // decoder and must not be replaced.
  std::u16string text;
  std::size_t from = 0;
  for (std::size_t cut : cuts) {
    text += decoder.Decode(bytes.substr(from, cut - from), false);
    from = cut;
  }
  text += decoder.Decode(bytes.substr(from), true);
  return text;
}

// The result can run past `length`, because a piece is added whole. Pieces may also join:
// "\xE2\x82" followed by "\x80" is a well-formed sequence, so broken and sound text mix at the
// seams.
std::string randomUtf8ish(std::mt19937& random, std::size_t length) {
  // Mostly well-formed text with every kind of sequence, spiced with broken bytes.
  static const std::vector<std::string> pieces = {"a", "bc", " ", "\r\n", "\xC3\xA9", "\xD0\xB4", "\xE6\x96\x87",
                                                  "\xE3\x83\x87", "\xF0\x9F\x98\x80", "\xEF\xBB\xBF", "\x80",
                                                  "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82",
                                                  "\xF0\x9F\x98", "\xFF", "0123456789abcdefXYZ"};
  std::string out;
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
  while (out.size() < length) out += pieces[pick(random)];
  return out;
}

}  // namespace

TEST(Utf8DecodeTest, AgreesWithIcuOnWellAndIllFormedInput) {
  std::mt19937 random(11);
  for (int round = 0; round < 200; ++round) {
    const std::string bytes = randomUtf8ish(random, 1 + random() % 300);
    std::uint64_t ours = 0;
    std::size_t icu = 0;
    // Text and count are both compared: two decoders could place the same replacements and still
    // disagree on how many bytes were bad.
    EXPECT_EQ(decodeUtf8Whole(bytes, ours), wexo::platform::decodeBytes(65001, bytes, &icu)) << "round " << round;
    EXPECT_EQ(ours, icu) << "round " << round;
  }
}

TEST(Utf8DecodeTest, MaximalSubpartsBecomeOneReplacementEach) {
  struct Case {
    std::string bytes;
    std::u16string text;
    // Counts bad bytes, not replacement characters: E2 82 before "x" gives one U+FFFD but counts
    // 2.
    std::uint64_t invalid;
  };
  // A replacement covers the longest start of a sequence that could still have become valid. E2 82
  // could, so it gives one. After ED a byte of A0 is not allowed, so ED stands alone and A0 and 80
  // are strays: three. C0 can begin nothing, so C0 AF gives two.
  const std::vector<Case> cases = {
      {"a\xFF" "b", u"a\uFFFDb", 1},
      {"\xE2\x82" "x", u"\uFFFDx", 2},         // a cut 3-byte sequence is one replacement
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", 3},  // an encoded surrogate is three
      {"\xF0\x9F\x98\x80", u"\U0001F600", 0},
      {"\xC0\xAF", u"\uFFFD\uFFFD", 2},
      {"\xF0\x9F\x98", u"\uFFFD", 3},  // cut at the very end, flushed
  };
  for (const Case& c : cases) {
    std::uint64_t invalid = 0;
    EXPECT_EQ(decodeUtf8Whole(c.bytes, invalid), c.text);
    EXPECT_EQ(invalid, c.invalid);
  }
}

TEST(Utf8DecodeTest, ChunkEdgesAnywhereGiveTheSameText) {
  std::mt19937 random(5);
  for (int round = 0; round < 100; ++round) {
    const std::string bytes = randomUtf8ish(random, 50 + random() % 400);
    std::uint64_t invalidWhole = 0;
    const std::u16string whole = decodeUtf8Whole(bytes, invalidWhole);
    std::vector<std::size_t> cuts;
    // The first cut falls after one to five bytes and the rest one to seven bytes apart, so a
    // four-byte sequence may be cut more than once. Cuts stay below the size, which leaves the
    // flushed last piece something to decode.
    for (std::size_t at = 1 + random() % 5; at < bytes.size(); at += 1 + random() % 7) cuts.push_back(at);
    // A new decoder each round, since held bytes and the count of invalid ones live in it.
    TTextDecoder decoder(TTextForm::Utf8, 65001);
    EXPECT_EQ(decodeInPieces(decoder, bytes, cuts), whole) << "round " << round;
    EXPECT_EQ(decoder.InvalidBytes(), invalidWhole);
  }
}

TEST(Utf8EncodeTest, RoundTripsAndCountsLoneSurrogates) {
  const std::u16string text = u"plain ASCII text that is long enough for the wide path, "
                              u"\u00E9\u0434\u6587\U0001F600 and more ASCII after it 0123456789";
  // Three bytes a unit is the worst case: a surrogate pair takes four bytes, but for two units.
  std::string out(text.size() * 3, '\0');
  std::size_t used = 0;
  std::uint64_t unencodable = 0;
  out.resize(EncodeUtf8(text.data(), text.size(), out.data(), true, used, unencodable));
  EXPECT_EQ(used, text.size());
  EXPECT_EQ(unencodable, 0u);
  EXPECT_EQ(out, wexo::platform::encodeText(65001, text));

  // The literal is split because "b" is a hex digit and would otherwise be read as part of the
  // escape.
  const std::u16string lone = u"a\xD800" u"b\xDC00";
  std::string bytes(lone.size() * 3, '\0');
  bytes.resize(EncodeUtf8(lone.data(), lone.size(), bytes.data(), true, used, unencodable));
  // A lone half becomes U+FFFD, three bytes, and is counted, whether it is a high or a low one.
  EXPECT_EQ(bytes, "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
  EXPECT_EQ(unencodable, 2u);
}

TEST(Utf8EncodeTest, HighSurrogateAtTheEndWaitsUnlessFlushed) {
  const std::u16string text = u"ab\xD83D";
  std::string out(16, '\0');
  std::size_t used = 0;
  std::uint64_t unencodable = 0;
  // Without a flush the last high surrogate may still find its low half. It is neither written nor
  // counted, and `used` stops at 2 of 3, so the caller can tell that this unit must be offered
  // again with the next text.
  EXPECT_EQ(EncodeUtf8(text.data(), text.size(), out.data(), false, used, unencodable), 2u);
  EXPECT_EQ(used, 2u);
  EXPECT_EQ(unencodable, 0u);
}

namespace {

// The plain one-unit-at-a-time encoding the fast path must match byte for byte.
std::string referenceUtf8(std::u16string_view text, bool flush, std::size_t& consumed, std::uint64_t& lone) {
  std::string out;
  const auto put = [&out](std::uint32_t b) { out += static_cast<char>(b); };
  // Declared outside the loop because its final value is the number of units consumed, also when
  // the loop is left early.
  std::size_t i = 0;
  for (; i < text.size(); ++i) {
    const std::uint32_t c = text[i];
    const bool high = c >= 0xD800 && c <= 0xDBFF;
    const bool nextLow = i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
    if (c < 0x80) {
      put(c);
    } else if (c < 0x800) {
      // U+00E9 gives C3 A9: the upper bits 3 go into C0, the lower six, 29 hex, into 80.
      put(0xC0 | (c >> 6)), put(0x80 | (c & 0x3F));
    } else if (high && nextLow) {
      // For D83D DE00 this is 10000 + (3D << 10) + 200 = 1F600 in hex, written as F0 9F 98 80. The
      // increment takes the low half along, so the loop does not meet it again as a lone one.
      const std::uint32_t cp = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00u);
      put(0xF0 | (cp >> 18)), put(0x80 | ((cp >> 12) & 0x3F)), put(0x80 | ((cp >> 6) & 0x3F)), put(0x80 | (cp & 0x3F));
    } else if (high && i + 1 == text.size() && !flush) {
      // This case has to be tested before the one for lone halves, or a high surrogate at the end
      // would be replaced although its partner may still come. Leaving the loop here keeps it out
      // of `consumed`.
      break;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      // Reached by a low half with no high one before it, by a high half followed by something
      // else, and by a high half at the end of a flushed text.
      out += "\xEF\xBF\xBD";
      ++lone;
    } else {
      // The remaining units take three bytes: U+6587 becomes E6 96 87.
      put(0xE0 | (c >> 12)), put(0x80 | ((c >> 6) & 0x3F)), put(0x80 | (c & 0x3F));
    }
  }
  consumed = i;
  return out;
}

}  // namespace

TEST(Utf8EncodeTest, AsciiRunsAroundEveryKindOfCharacterMatchThePlainEncoding) {
  // U+07FF and U+0800 are the last two-byte and the first three-byte character. The four
  // surrogates are the ends of both ranges; each stands alone among ASCII, so none finds a
  // partner.
  const std::u16string others[] = {u"\u00E9", u"\u07FF", u"\u0800", u"\u6587", u"\uFFFF", u"\U0001F600",
                                   u"\xD800", u"\xDBFF", u"\xDC00", u"\xDFFF"};
  for (std::size_t length = 0; length <= 40; ++length) {
    std::u16string ascii;
    // Steps of 7 through the 96 values from 0x20 to 0x7F repeat none within 40 units, so a unit
    // that is lost, doubled or moved shows in the comparison.
    for (std::size_t k = 0; k < length; ++k) ascii += static_cast<char16_t>(0x20 + (k * 7) % 0x60);
    for (const std::u16string& other : others) {
      // At `length` the character comes last, the one place where a high surrogate makes the
      // flushed and unflushed results differ.
      for (std::size_t at = 0; at <= length; ++at) {
        const std::u16string text = ascii.substr(0, at) + other + ascii.substr(at);
        for (const bool flush : {true, false}) {
          std::size_t wantUsed = 0;
          std::uint64_t wantLone = 0;
          const std::string want = referenceUtf8(text, flush, wantUsed, wantLone);
          // Exactly the promised room, so a store beyond it is caught.
          std::vector<char> out(text.size() * 3);
          std::size_t used = 0;
          std::uint64_t lone = 0;
          const std::size_t written = EncodeUtf8(text.data(), text.size(), out.data(), flush, used, lone);
          const std::string where = "length " + std::to_string(length) + ", U+" +
                                    std::to_string(static_cast<unsigned>(other[0])) + " at " +
                                    std::to_string(at) + (flush ? ", flushed" : "");
          EXPECT_EQ(std::string(out.data(), written), want) << where;
          EXPECT_EQ(used, wantUsed) << where;
          EXPECT_EQ(lone, wantLone) << where;
        }
      }
    }
  }
  // ASCII alone, every length, and long runs broken by a second script every few units.
  for (std::size_t length = 0; length <= 40; ++length) {
    std::u16string text(length, u'x');
    // From unit 3 on, every fifth unit is replaced: a two-byte character at 3, 13, 23, a
    // three-byte one at 8, 18, 28. The ASCII runs between them are four units long, too short for
    // a wide step of plain ASCII.
    for (std::size_t k = 3; k < length; k += 5) text[k] = k % 2 ? u'\u0434' : u'\u6587';
    std::size_t wantUsed = 0;
    std::uint64_t wantLone = 0;
    const std::string want = referenceUtf8(text, true, wantUsed, wantLone);
    // At least one byte, so that the empty text also passes a pointer to real storage.
    std::vector<char> out(std::max<std::size_t>(text.size() * 3, 1));
    std::size_t used = 0;
    std::uint64_t lone = 0;
    EXPECT_EQ(std::string(out.data(), EncodeUtf8(text.data(), text.size(), out.data(), true, used, lone)), want)
        << "length " << length;
    EXPECT_EQ(used, length);
  }
}

namespace {

// Each way of encoding, with exactly the promised room and with the room that lets whole steps go
// to the text's end, so that a store beyond either is caught.
const std::pair<TUtf8Encoder, std::size_t> kEncodings[] = {
    {TUtf8Encoder::Plain, 0},   {TUtf8Encoder::Shuffle, 0},  {TUtf8Encoder::Shuffle, 28},
    {TUtf8Encoder::Compress, 0}, {TUtf8Encoder::Compress, 28},
    {TUtf8Encoder::Compress, 64}, {TUtf8Encoder::WideShuffle, 0}, {TUtf8Encoder::WideShuffle, 64}};

}  // namespace

TEST(Utf8EncodeTest, MixedCharactersAtEveryLengthMatchThePlainEncoding) {
  // Every kind of unit, the edges of each byte length among them, in random order at every length
  // up to eight steps of eight and two of thirty-two, both flushed and not, by every encoder
  // the processor has.
  const char16_t kinds[] = {u'a',    0x00,   0x7F,   0x80,   0xE9,   0x434,  0x7FF,  0x800,  0x6587,
                            0xD7FF, 0xE000, 0xFFFD, 0xFFFF, 0xD83D, 0xDE00, 0xDBFF, 0xDC00, 0xDFFF};
  std::mt19937 random(2024);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kinds) - 1);
  std::uniform_int_distribution<int> percent(0, 99);
  for (int round = 0; round < 300; ++round) {
    // Some texts without surrogates, so that whole steps take the packed path.
    const int surrogateShare = round % 4 == 0 ? 0 : round % 4 == 1 ? 2 : 20;
    // As 13 and 100 share no factor, the rounds go through all shares from 0 to 99 percent, from
    // hardly any ASCII to almost nothing else.
    const int asciiShare = (round * 13) % 100;
    for (std::size_t length = 0; length <= 70; ++length) {
      std::u16string text;
      while (text.size() < length) {
        char16_t unit = kinds[pick(random)];
        const bool surrogate = unit >= 0xD800 && unit <= 0xDFFF;
        // A share of 0 turns every surrogate drawn into a three-byte character. Where surrogates
        // stay, high and low halves meet by chance, which gives real pairs besides the lone ones.
        if (surrogate && percent(random) >= surrogateShare) unit = 0x6587;
        // This can overwrite the unit just chosen. The values run from 0x20 to 0x83, so a few of
        // them are two-byte characters just past ASCII.
        if (percent(random) < asciiShare) unit = static_cast<char16_t>(0x20 + percent(random));
        text += unit;
      }
      for (const bool flush : {true, false}) {
        std::size_t wantUsed = 0;
        std::uint64_t wantLone = 0;
        const std::string want = referenceUtf8(text, flush, wantUsed, wantLone);
        // The encoders are compared with the plain reference and not with each other, so a mistake
        // they share would show as well.
        for (const auto& [encoder, extra] : kEncodings) {
          // An encoder the processor lacks must not be called, so it is passed over and the others
          // are still tested.
          if (!Utf8EncoderAvailable(encoder)) continue;
          std::vector<char> out(text.size() * 3 + extra);
          std::size_t used = 0;
          std::uint64_t lone = 0;
          // This call is told how much room it has. With `extra` 0 it must get by with three bytes
          // a unit; with more it may store whole steps up to the end of the text.
          const std::size_t written =
              EncodeUtf8Using(encoder, text.data(), text.size(), out.data(), out.size(), flush, used, lone);
          const std::string where = "round " + std::to_string(round) + ", length " + std::to_string(length) +
                                    (flush ? ", flushed" : "") + ", encoder " +
                                    std::to_string(static_cast<int>(encoder)) + ", room +" + std::to_string(extra);
          // An assertion that ends the test, because one faulty encoder would otherwise report
          // thousands of texts.
          ASSERT_EQ(std::string(out.data(), written), want) << where;
          ASSERT_EQ(used, wantUsed) << where;
          ASSERT_EQ(lone, wantLone) << where;
        }
        std::vector<char> out(text.size() * 3);
        std::size_t used = 0;
        std::uint64_t lone = 0;
        // The ordinary entry point takes no room argument, so it must keep to three bytes a unit
        // whichever encoder it uses.
        ASSERT_EQ(std::string(out.data(), EncodeUtf8(text.data(), text.size(), out.data(), flush, used, lone)), want);
        ASSERT_EQ(used, wantUsed);
      }
    }
  }
}

TEST(Utf8EncodeTest, EveryCharacterOfTheBasicPlaneAtEveryPlaceOfAStep) {
  // Each unit at each of the sixteen places of two steps, among ASCII and among three-byte
  // characters, in a text that ends one unit after it, by every encoder the processor has.
  for (std::uint32_t unit = 0; unit <= 0xFFFF; ++unit) {
    for (const char16_t around : {u'x', u'\u6587'}) {
      // Even units are tried at all sixteen places and odd ones at 0, 5, 10 and 15, which shortens
      // the run while still covering both steps.
      for (std::size_t at = 0; at < 16; at += unit % 2 == 0 ? 1 : 5) {
        std::u16string text(17, around);
        text[at] = static_cast<char16_t>(unit);
        // Cuts the text to one unit past the tested one; at place 15 that is the full 17. The
        // tested unit is therefore never last, and a high surrogate here is lone because of what
        // follows it, not because the text ends.
        text.resize(at + 2);
        std::size_t wantUsed = 0;
        std::uint64_t wantLone = 0;
        const std::string want = referenceUtf8(text, true, wantUsed, wantLone);
        for (const auto& [encoder, extra] : kEncodings) {
          if (!Utf8EncoderAvailable(encoder)) continue;
          std::vector<char> out(text.size() * 3 + extra);
          std::size_t used = 0;
          std::uint64_t lone = 0;
          const std::size_t written =
              EncodeUtf8Using(encoder, text.data(), text.size(), out.data(), out.size(), true, used, lone);
          ASSERT_EQ(std::string(out.data(), written), want)
              << "U+" << std::hex << unit << " at " << std::dec << at << ", encoder " << static_cast<int>(encoder);
          ASSERT_EQ(used, wantUsed);
          ASSERT_EQ(lone, wantLone);
        }
      }
    }
  }
}

TEST(Utf16DecodeTest, ByteOrdersOddBytesAndHeldSurrogates) {
  // "a" U+1F600 "b" in both orders, cut inside units and inside the pair.
  const std::string le("a\0\x3D\xD8\x00\xDE" "b\0", 8);
  // The length is given because the text contains zero bytes. In this order the units are 00 61,
  // D8 3D, DE 00 and 00 62.
  const std::string be("\0a\xD8\x3D\xDE\x00\0b", 8);
  // Odd cuts split a unit and cut 4 separates the two halves of the pair, so the decoder has to
  // hold back a byte, a high surrogate, or both in turn.
  for (std::size_t cut = 1; cut < 8; ++cut) {
    TTextDecoder little(TTextForm::Utf16LE, 1200);
    EXPECT_EQ(decodeInPieces(little, le, {cut}), u"a\U0001F600b") << cut;
    TTextDecoder big(TTextForm::Utf16BE, 1201);
    EXPECT_EQ(decodeInPieces(big, be, {cut}), u"a\U0001F600b") << cut;
    // Eight bytes are four whole units: a byte held over a cut must have been used up and not
    // reported as left over.
    EXPECT_FALSE(big.OddTrailingByte().has_value());
  }
  TTextDecoder odd(TTextForm::Utf16LE, 1200);
  // Three bytes make one unit and a remainder. The "b" is neither decoded nor replaced but kept
  // for the caller, who can write it back.
  EXPECT_EQ(decodeInPieces(odd, std::string("a\0b", 3), {1}), u"a");
  ASSERT_TRUE(odd.OddTrailingByte().has_value());
  EXPECT_EQ(*odd.OddTrailingByte(), 'b');
}

TEST(CodePageDecodeTest, DoubleByteCharactersSurviveEveryCut) {
  // Shift-JIS and GBK text decoded piece by piece equals the whole decode.
  const std::u16string text = u"abc\u65E5\u672C\u8A9E\u30C6\u30AD\u30B9\u30C8 xyz\u6587\u5B57\r\n";
  for (int codePage : {932, 936, 949, 950}) {
    // Not each page holds every character of the sample. Those that cannot be encoded are dropped
    // one by one, so that the text must survive the round trip exactly and any difference comes
    // from the cut.
    std::u16string source;
    for (char16_t c : text) {
      std::size_t lost = 0;
      (void)wexo::platform::encodeText(codePage, std::u16string(1, c), &lost);
      if (lost == 0) source += c;
    }
    const std::string bytes = wexo::platform::encodeText(codePage, source);
    for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
      TTextDecoder decoder(TTextForm::CodePage, codePage);
      EXPECT_EQ(decodeInPieces(decoder, bytes, {cut}), source) << codePage << " cut " << cut;
      // A lead byte at the end of a piece is unfinished, not invalid, so it must not be counted.
      EXPECT_EQ(decoder.InvalidBytes(), 0u);
    }
  }
}

TEST(BytePerCharTest, WidenAndNarrowKeepEveryByteAndStopAtWideCharacters) {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  TTextDecoder decoder(TTextForm::BytePerChar, 0);
  const std::u16string text(decoder.Decode(bytes, true));
  ASSERT_EQ(text.size(), 256u);
  // Bytes from 0x80 up must become U+0080 to U+00FF; widening them as signed values would give
  // 0xFF80 and the like.
  for (int b = 0; b < 256; ++b) EXPECT_EQ(text[static_cast<std::size_t>(b)], static_cast<char16_t>(b));
  std::string back(256, '\0');
  EXPECT_EQ(NarrowToBytes(text.data(), text.size(), back.data()), 256u);
  EXPECT_EQ(back, bytes);
  const std::u16string wide = u"ab\u20ACc";
  // The return value is the number of units narrowed before the first that does not fit. The "c"
  // after the euro sign would fit but is not reached, so the count also gives the place of the
  // offending character.
  EXPECT_EQ(NarrowToBytes(wide.data(), wide.size(), back.data()), 2u) << "the euro sign has no single byte";
}

TEST(SwapUtf16ByteOrderTest, SwapsCountedOrZeroTerminated) {
  char16_t units[] = {0x0061, 0x1234, 0x0000};
  // A count of 0 means up to the terminating zero unit, so the two units before it are swapped.
  SwapUtf16ByteOrder(units, 0);
  EXPECT_EQ(units[0], 0x6100);
  EXPECT_EQ(units[1], 0x3412);
  // A count of 1 touches the first unit alone; swapping it again restores 0x0061.
  SwapUtf16ByteOrder(units, 1);
  EXPECT_EQ(units[0], 0x0061);
}

// Two- and three-byte sequences, well-formed and not (overlong, encoded surrogates, bad or
// missing continuation bytes), at every place of a 16-byte lane and cut by a chunk's end at
// each of their bytes: the same text and the same count of invalid bytes as ICU gives.
TEST(Utf8DecodeTest, ShortSequencesAtEveryLanePlaceAndChunkCut) {
  const std::vector<std::string> sequences = {
      "\xC2\x80", "\xDF\xBF", "\xD0\xB4", "\xC2\x7F", "\xC2\xC0", "\xC1\xBF", "\xE0\xA0\x80", "\xE0\x9F\xBF",
      "\xE1\x80\x80", "\xEC\xBF\xBF", "\xED\x9F\xBF", "\xED\xA0\x80", "\xEE\x80\x80", "\xEF\xBF\xBF",
      "\xE6\x96\x87", "\xE6\x96", "\xE6\x41\x87", "\xE6\x96\x41", "\xEF\xBB\xBF"};
  for (const std::string& sequence : sequences) {
    // Eighteen places cover each position of a 16-byte lane and the first two of the next, so
    // longer sequences also straddle the edge.
    for (std::size_t place = 0; place < 18; ++place) {
      // The sequence comes twice: once with text after it and once at the very end, where a
      // cut-off one such as E6 96 has to be settled by the flush.
      const std::string bytes = std::string(place, 'a') + sequence + std::string(20, 'z') + sequence;
      std::uint64_t ours = 0;
      std::size_t icu = 0;
      const std::u16string expected = wexo::platform::decodeBytes(65001, bytes, &icu);
      EXPECT_EQ(decodeUtf8Whole(bytes, ours), expected) << place;
      EXPECT_EQ(ours, icu) << place;
      // The cuts lie strictly inside the first copy: one for a two-byte sequence, two for a
      // three-byte one.
      for (std::size_t cut = place + 1; cut < place + sequence.size(); ++cut) {
        TTextDecoder decoder(TTextForm::Utf8, 65001);
        EXPECT_EQ(decodeInPieces(decoder, bytes, {cut}), expected) << place << " cut " << cut;
        EXPECT_EQ(decoder.InvalidBytes(), icu) << place << " cut " << cut;
      }
    }
  }
}

namespace {

// Bytes that meet every branch of a multi-byte step: runs of ASCII of every length, characters of
// one to four bytes, and each kind of ill-formed byte, overlong form and encoded surrogate.
std::string randomMixedBytes(std::mt19937& random, std::size_t length, bool anyByte) {
  static const std::vector<std::string> pieces = {
      "a", "x", " ", "\t", "\r", "\n", "\r\n", "\"", "\xC2\x80", "\xC3\xA9", "\xD0\xB4", "\xDF\xBF", "\xE0\xA0\x80",
      "\xE6\x96\x87", "\xE3\x83\x87", "\xED\x9F\xBF", "\xEE\x80\x80", "\xEF\xBF\xBF", "\xEF\xBB\xBF", "\xE2\x80\xA8",
      "\xE2\x80\xA9", "\xF0\x90\x80\x80", "\xF0\x9F\x98\x80", "\xF4\x8F\xBF\xBF", "\x80", "\xBF", "\xC0\xAF",
      "\xC1\xBF", "\xE0\x9F\xBF", "\xED\xA0\x80", "\xED\xBF\xBF", "\xF0\x8F\xBF\xBF", "\xF4\x90\x80\x80", "\xF5",
      "\xFF", "\xE2\x82", "\xC3", "\xF0\x9F\x98", "\xE6\x41\x87", "0123456789abcdef"};
  std::string out;
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
  while (out.size() < length) {
    // With `anyByte`, about a quarter of the picks are raw bytes, which make ill-formed orders
    // that the list does not contain.
    if (anyByte && random() % 4 == 0) {
      out += static_cast<char>(random() & 0xFF);
    } else {
      const std::string& piece = pieces[pick(random)];
      // Well-formed text in long stretches, as the wide steps see it most.
      const std::size_t repeat = random() % 3 == 0 ? 1 + random() % 12 : 1;
      for (std::size_t k = 0; k < repeat; ++k) out += piece;
    }
  }
  // Cuts to the exact length, which may leave the last sequence unfinished. The unflushed
  // comparisons depend on such endings.
  out.resize(length);
  return out;
}

// The three results are compared as one value: decoders that agree on the text must also agree on
// where they stopped and on how many bytes were bad.
struct DecodeResult {
  std::u16string text;
  std::size_t consumed = 0;
  std::uint64_t invalid = 0;
  bool operator==(const DecodeResult&) const = default;
};

DecodeResult decodeUsing(TUtf8Decoder decoder, std::string_view bytes, bool flush) {
  DecodeResult result;
  // Filled with zeros and larger than needed, then cut to the returned count, so that stores past
  // the end of the result do not enter the comparison.
  result.text.assign(bytes.size() + 16, u'\0');
  const std::size_t n = DecodeUtf8Using(decoder, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                                        result.text.data(), flush, result.consumed, result.invalid);
  result.text.resize(n);
  return result;
}

}  // namespace

TEST(Utf8DecodeTest, TheWideDecodersMatchThePlainOneOnRandomBytes) {
  if (!Utf8DecoderAvailable(TUtf8Decoder::Shuffle)) GTEST_SKIP() << "the processor lacks the wide decoders";
  std::mt19937 random(26);
  for (int round = 0; round < 600; ++round) {
    const bool anyByte = round % 3 == 0;
    const std::string bytes = randomMixedBytes(random, 1 + random() % 700, anyByte);
    for (const TUtf8Decoder wide : {TUtf8Decoder::Shuffle, TUtf8Decoder::Spread}) {
      // Flushed, an unfinished tail is replaced and counted; unflushed, it is left and `consumed`
      // stops before it. The wide decoders must match in both.
      for (const bool flush : {true, false}) {
        const DecodeResult plain = decodeUsing(TUtf8Decoder::Plain, bytes, flush);
        EXPECT_EQ(decodeUsing(wide, bytes, flush), plain)
            << "round " << round << " flush " << flush << " decoder " << static_cast<int>(wide);
      }
    }
    if (round % 10 == 0) {
      // The plain decoder is the one ICU agrees with.
      std::size_t icu = 0;
      // ICU is asked every tenth round. The plain decoder has matched the wide one on the same
      // bytes just above, so this ties both to an outside reference.
      const DecodeResult wide = decodeUsing(TUtf8Decoder::Shuffle, bytes, true);
      EXPECT_EQ(wide.text, wexo::platform::decodeBytes(65001, bytes, &icu)) << "round " << round;
      EXPECT_EQ(wide.invalid, icu) << "round " << round;
    }
  }
}

TEST(Utf8DecodeTest, TheWideDecodersMatchThePlainOneAtEveryOffsetOfABlock) {
  if (!Utf8DecoderAvailable(TUtf8Decoder::Shuffle)) GTEST_SKIP() << "the processor lacks the wide decoders";
  std::mt19937 random(7);
  // The first 400 bytes come from the listed pieces, the rest also from raw bytes. The short
  // ranges below lie wholly in the first part; the long ones run through both.
  const std::string bytes = randomMixedBytes(random, 400, false) + randomMixedBytes(random, 400, true);
  // Every start shifts where the 64-byte blocks and the twelve-byte windows fall.
  for (std::size_t from = 0; from < 80; ++from) {
    // Ends one and two bytes early can cut the last character. The ranges of 81 and 95 bytes hold
    // one 64-byte block and a rest of 17 or 31, so the step from block to remainder is met at
    // every start.
    for (const std::size_t to : {bytes.size(), bytes.size() - 1, bytes.size() - 2, from + 81, from + 95}) {
      const std::string_view piece = std::string_view(bytes).substr(from, to - from);
      for (const TUtf8Decoder wide : {TUtf8Decoder::Shuffle, TUtf8Decoder::Spread}) {
        EXPECT_EQ(decodeUsing(wide, piece, false), decodeUsing(TUtf8Decoder::Plain, piece, false))
            << from << ".." << to << " decoder " << static_cast<int>(wide);
      }
    }
  }
}
