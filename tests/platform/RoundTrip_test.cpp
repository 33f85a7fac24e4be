// Which code pages bring their bytes back when decoded and encoded again, and the counting of
// the bytes that would not come back, chunk edges included.
#include "platform/RoundTrip.h"

#include <map>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include "platform/Codec.h"

using namespace wexo::platform;

namespace {

/** Decodes `bytes` with the round-trip check on, in pieces of the given sizes (repeated). */
std::size_t changedInPieces(int codePage, std::string_view bytes, const std::vector<std::size_t>& sizes,
                            std::u16string* text = nullptr) {
  Codec codec(codePage);
  codec.checkRoundTrip();
  std::u16string out;
  std::size_t k = 0;
  while (!bytes.empty()) {
    const std::size_t size = std::min(bytes.size(), sizes[k++ % sizes.size()]);
    codec.decode(bytes.substr(0, size), out, false);
    bytes.remove_prefix(size);
  }
  codec.decode({}, out, true);
  if (text != nullptr) *text = out;
  return codec.changedBytes();
}

std::size_t changedWhole(int codePage, std::string_view bytes) {
  std::size_t changed = 0;
  (void)decodeBytes(codePage, bytes, nullptr, &changed);
  return changed;
}

void substituteReplacementCharacter(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
                                    UConverterCallbackReason reason, UErrorCode* error) {
  if (reason > UCNV_IRREGULAR) return;
  *error = U_ZERO_ERROR;
  const UChar replacement = 0xFFFD;
  ucnv_cbToUWriteUChars(args, &replacement, 1, 0, error);
}

/** The count by ICU's own reading: each unit of the decoded text with the source bytes ICU says it
 *  came from, encoded again and compared. */
std::size_t changedByIcuOffsets(int codePage, std::string_view bytes) {
  UErrorCode error = U_ZERO_ERROR;
  UConverter* decoder = ucnv_open(icuConverterName(codePage), &error);
  ucnv_setToUCallBack(decoder, substituteReplacementCharacter, nullptr, nullptr, nullptr, &error);
  std::vector<UChar> units(bytes.size() + 16);
  std::vector<int32_t> offsets(units.size());
  UChar* target = units.data();
  const char* source = bytes.data();
  ucnv_toUnicode(decoder, &target, units.data() + units.size(), &source, bytes.data() + bytes.size(), offsets.data(),
                 true, &error);
  ucnv_close(decoder);
  EXPECT_TRUE(U_SUCCESS(error)) << u_errorName(error);
  const std::size_t count = static_cast<std::size_t>(target - units.data());
  std::size_t changed = 0;
  for (std::size_t i = 0; i < count;) {
    std::size_t j = i + 1;
    while (j < count && offsets[j] == offsets[i]) ++j;
    const std::size_t begin = static_cast<std::size_t>(offsets[i]);
    const std::size_t end = j < count ? static_cast<std::size_t>(offsets[j]) : bytes.size();
    const std::u16string_view unit(reinterpret_cast<const char16_t*>(units.data()) + i, j - i);
    if (unit != u"\uFFFD" && encodeText(codePage, unit) != bytes.substr(begin, end - begin)) changed += end - begin;
    i = j;
  }
  return changed;
}

}  // namespace

TEST(RoundTripTest, ProbeFlagsOnlyThePagesWithDuplicateCodesAndTheStatefulOnes) {
  struct Expected {
    RoundTripCheck check;
    std::size_t changing;
  };
  const std::map<int, Expected> flagged = {
      {932, {RoundTripCheck::Scan, 398}},       {950, {RoundTripCheck::Scan, 10}},
      {51932, {RoundTripCheck::Scan, 316}},     {50220, {RoundTripCheck::Reencode, 0}},
      {50225, {RoundTripCheck::Reencode, 0}},   {50227, {RoundTripCheck::Reencode, 0}},
      {52936, {RoundTripCheck::Reencode, 0}},
  };
  for (const int codePage : supportedCodePages()) {
    const RoundTripProfile& profile = roundTripProfile(codePage);
    EXPECT_EQ(profile.CodePage, codePage);
    const auto it = flagged.find(codePage);
    if (it == flagged.end()) {
      EXPECT_EQ(profile.Check, RoundTripCheck::None) << codePage;
      EXPECT_EQ(profile.ChangingSequences, 0u) << codePage;
      EXPECT_TRUE(profile.Table.empty()) << codePage << ": no table is kept where nothing is scanned";
    } else {
      EXPECT_EQ(profile.Check, it->second.check) << codePage;
      EXPECT_EQ(profile.ChangingSequences, it->second.changing) << codePage;
    }
  }
  EXPECT_EQ(&roundTripProfile(932), &roundTripProfile(932)) << "probed once";
  EXPECT_THROW((void)roundTripProfile(12345), UnsupportedCodePage);
}

TEST(RoundTripTest, DuplicateCodesCountAndTheirOriginalsDoNot) {
  struct Case {
    int codePage;
    std::string bytes;
    std::size_t changed;
  };
  const std::vector<Case> cases = {
      {932, "\x87\x90", 2},                   // NEC row 13 U+2252, written back as 81 E0
      {932, "\x81\xE0", 0},                   // its own code
      {932, "\xED\x40", 2},                   // NEC-selected IBM kanji, written back as FA 5C
      {932, "\xFA\x5C", 0},
      {932, "\xEE\xEF", 2},                   // small roman one, written back as FA 40
      {932, "\x87\x40\x87\x54", 0},           // circled one and roman one of the NEC row are their own
      {932, "a\x87\x90" "b\x87\x90\x81\xE0", 4},
      {932, "\x87\x87\x90", 0},               // a code of the NEC row, then a lead byte cut off
      {932, "\x87 \x87\x90", 2},              // a lead byte before a space is invalid alone
      {950, "\xA2\xA4", 2},                   // box drawing, written back as F9 F9
      {950, "\xF9\xF9", 0},
      {950, "\xA2\xCC\xA2\xCE", 4},
      {51932, "\x8F\xA2\xB7", 3},             // JIS X 0212 tilde, written back as A1 C1
      {51932, "\xA1\xC1", 0},
      {1252, "\x80\x81\xFF", 0},
      {65001, "\xE2\x89\x92", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(changedWhole(c.codePage, c.bytes), c.changed) << c.codePage << " case with " << c.bytes.size() << " bytes";
    EXPECT_EQ(changedByIcuOffsets(c.codePage, c.bytes), c.changed) << c.codePage << " (ICU's own reading)";
  }
}

TEST(RoundTripTest, ScanAgreesWithTheConvertersReadingAtEveryChunkEdge) {
  // Random bytes weighted towards the lead bytes of the duplicate codes, cut into random pieces.
  std::mt19937 random(7);
  for (const int codePage : {932, 950, 51932}) {
    const std::string leads = codePage == 932 ? "\x87\xED\xEE\xFA\x81\x82" : codePage == 950 ? "\xA2\xF9\xA4" : "\x8E\x8F\xAD\xA2";
    for (int round = 0; round < 40; ++round) {
      std::string bytes;
      const std::size_t length = 1 + random() % 300;
      for (std::size_t i = 0; i < length; ++i) {
        const unsigned pick = random() % 10;
        if (pick < 4) bytes += leads[random() % leads.size()];
        else if (pick < 6) bytes += static_cast<char>('A' + random() % 26);
        else bytes += static_cast<char>(random() % 256);
      }
      const std::size_t expected = changedByIcuOffsets(codePage, bytes);
      ASSERT_EQ(changedWhole(codePage, bytes), expected) << codePage << " round " << round;
      for (std::size_t piece = 1; piece <= 5; ++piece) {
        ASSERT_EQ(changedInPieces(codePage, bytes, {piece}), expected) << codePage << " pieces of " << piece;
      }
      ASSERT_EQ(changedInPieces(codePage, bytes, {1 + random() % 7, 1 + random() % 3, 17}), expected) << codePage;
    }
  }
}

TEST(RoundTripTest, LongAsciiRunsAroundDuplicatesAreSkippedCorrectly) {
  const std::string ascii(100, 'x');
  const std::string bytes = ascii + "\x87\x90" + ascii + "\x82\xA0" + ascii + "\xED\x40" + std::string(15, 'y') + "\x87";
  EXPECT_EQ(changedWhole(932, bytes), 4u);
  for (std::size_t piece : {1u, 2u, 16u, 17u, 101u, 102u}) EXPECT_EQ(changedInPieces(932, bytes, {piece}), 4u) << piece;
}

TEST(RoundTripTest, StatefulPagesCompareTheirEscapesLineByLine) {
  struct Case {
    int codePage;
    std::string bytes;
    std::size_t changed;
  };
  const std::vector<Case> cases = {
      // What the converter writes itself comes back.
      {50220, encodeText(50220, u"a\u65E5\u672C\r\nb \u30C6\u30AD\r\n\u65E5"), 0},
      {50225, encodeText(50225, u"a\uD55C\uAD6D\r\n\uD55C b\r\n"), 0},
      {50227, encodeText(50227, u"\u4E2D\u6587\r\n\u4E2D a\n"), 0},
      {52936, encodeText(52936, u"a\u4E2D~b\r\n\u6587\r\n"), 0},
      // JIS text left in its double-byte state at the line end: the converter switches back first.
      {50220, "\x1B$B$\"\r\nb", 3},
      // A needless switch to ASCII.
      {50220, "a\x1B(Bb\r\n", 3},
      // JIS-Roman for plain letters.
      {50220, "\x1B(Jab\x1B(B\r\n", 8},
      // HZ's soft line break vanishes in the text.
      {52936, "ab~\ncd\r\n", 2},
  };
  for (const Case& c : cases) {
    std::u16string whole;
    EXPECT_EQ(changedInPieces(c.codePage, c.bytes, {c.bytes.size() + 1}, &whole), c.changed) << c.codePage;
    for (std::size_t piece = 1; piece <= 4; ++piece) {
      std::u16string text;
      EXPECT_EQ(changedInPieces(c.codePage, c.bytes, {piece}, &text), c.changed) << c.codePage << " pieces " << piece;
      EXPECT_EQ(text, whole) << "reading line by line changes no character";
    }
  }
}

TEST(RoundTripTest, CountingIsAskedForAndEndsWithAReset) {
  const std::string bytes = "\x87\x90";
  Codec codec(932);
  std::u16string text;
  codec.decode(bytes, text, true);
  EXPECT_EQ(codec.changedBytes(), 0u) << "not asked for";
  codec.checkRoundTrip();
  codec.decode(bytes, text, true);
  EXPECT_EQ(codec.changedBytes(), 2u);
  EXPECT_EQ(text, u"\u2252\u2252");
  codec.reset();
  EXPECT_EQ(codec.changedBytes(), 0u);
  codec.checkRoundTrip(false);
  codec.decode(bytes, text, true);
  EXPECT_EQ(codec.changedBytes(), 0u);
  std::size_t changed = 9;
  (void)decodeBytes(932, bytes, nullptr, &changed);
  EXPECT_EQ(changed, 2u);
  std::u16string buffer(32, u'\0');
  EXPECT_EQ(decodeBytesInto(932, bytes, buffer), 1u) << "a later one-shot use of the same converter counts nothing";
  Codec utf8(65001);
  utf8.checkRoundTrip();
  utf8.decode("\xE2\x89\x92", text, true);
  EXPECT_EQ(utf8.changedBytes(), 0u);
}

TEST(RoundTripTest, HzWritesNoNeedlessShiftAtTheStart) {
  EXPECT_EQ(encodeText(52936, u"ab"), "ab");
  EXPECT_EQ(encodeText(52936, u"a\u4E2D"), "a~{VP");
  EXPECT_EQ(decodeBytes(52936, encodeText(52936, u"a\u4E2D\r\nb")), u"a\u4E2D\r\nb");
  Codec codec(52936);
  std::string out;
  codec.encode(u"a", out, false);
  codec.encode(u"\u4E2D", out, false);
  codec.encode(u"b", out, true);
  EXPECT_EQ(out, "a~{VP~}b") << "only the stream's very start is spared";
  char buffer[64];
  codec.reset();
  EXPECT_EQ(std::string(buffer, codec.encodeInto(u"xy", buffer, true)), "xy");
}

TEST(RoundTripTest, FourByteFormsOfGb18030AllComeBack) {
  // The probe trusts them instead of walking 1.5 million sequences: every one is checked here.
  auto sequences = [](std::uint32_t first, std::uint32_t last) {
    std::string bytes;
    for (std::uint32_t linear = first; linear <= last; ++linear) {
      bytes += static_cast<char>(0x81 + linear / 12600);
      bytes += static_cast<char>(0x30 + linear / 1260 % 10);
      bytes += static_cast<char>(0x81 + linear / 10 % 126);
      bytes += static_cast<char>(0x30 + linear % 10);
    }
    return bytes;
  };
  // 81 30 81 30 .. 84 31 A4 39 (the rest of the BMP) and 90 30 81 30 .. E3 32 9A 35 (U+10000 ..).
  for (const std::string& bytes : {sequences(0, 39419), sequences(189000, 189000 + 0xFFFFF)}) {
    std::size_t invalid = 0;
    const std::u16string text = decodeBytes(54936, bytes, &invalid);
    EXPECT_EQ(invalid, 0u);
    EXPECT_EQ(encodeText(54936, text), bytes);
  }
}
