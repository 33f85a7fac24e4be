// Detection over ICU's detector: its names read back as our code pages, and the 7-bit rule.
#include "platform/CharsetDetection.h"

#include <gtest/gtest.h>
#include <unicode/ucsdet.h>

#include "../common/SampleTexts.h"
#include "platform/Codec.h"

using namespace wexo::platform;
namespace samples = wexo::samples;

// Two detector names may share a code page: ISO-8859-1 reads as 1252, just as windows-1252 does.
// The last row fixes the answer for an unknown name at 0 instead of an exception, and the next
// test relies on that 0 to spot a name without a mapping.
TEST(CharsetDetection, DetectorNamesReadAsCodePagesOfTheTable) {
  const struct {
    const char* name;
    int codePage;
  } cases[] = {
      {"ISO-8859-1", 1252}, {"windows-1252", 1252}, {"windows-1251", 1251}, {"windows-1250", 1250},
      {"Shift_JIS", 932},   {"GB18030", 936},       {"Big5", 950},          {"EUC-KR", 51949},
      {"EUC-JP", 51932},    {"ISO-2022-JP", 50220}, {"KOI8-R", 20866},      {"UTF-8", 65001},
      {"UTF-16LE", 1200},   {"UTF-16BE", 1201},     {"ISO-8859-8-I", 38598}, {"no-such-name", 0},
  };
  for (const auto& entry : cases) EXPECT_EQ(codePageForDetectorName(entry.name), entry.codePage) << entry.name;
}

// The names come from ICU's own list, not from a copy here, so a charset that a newer ICU adds
// fails this test until it is mapped.
TEST(CharsetDetection, EveryNameTheDetectorKnowsHasACodePage) {
  UErrorCode error = U_ZERO_ERROR;
  UCharsetDetector* detector = ucsdet_open(&error);
  UEnumeration* names = ucsdet_getAllDetectableCharsets(detector, &error);
  // One check covers both calls above, because ICU functions return at once when they are handed a
  // failing error code.
  ASSERT_TRUE(U_SUCCESS(error));
  int count = 0;
  while (const char* name = uenum_next(names, nullptr, &error)) {
    ++count;
    const int codePage = codePageForDetectorName(name);
    EXPECT_NE(codePage, 0) << name;
    EXPECT_TRUE(isCodePageSupported(codePage)) << name;
  }
  // An enumeration that ends early would skip the checks in the loop and still pass, hence the
  // lower bound.
  EXPECT_GT(count, 20);
  uenum_close(names);
  ucsdet_close(detector);
}

TEST(CharsetDetection, SevenBitTextIsUsAsciiAlone) {
  const std::string ascii = encodeText(20127, samples::Repeated(samples::kEnglish, 3000));
  const auto found = detectCodePages(ascii, 8);
  // Up to 8 candidates are allowed, yet plain 7-bit text must give exactly one.
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].codePage, 20127);
  EXPECT_EQ(found[0].docPercent, 100);
  EXPECT_EQ(found[0].confidence, 100);
  // Empty input gives no candidate at all, not even US-ASCII.
  EXPECT_TRUE(detectCodePages("", 8).empty());
}

// ISO-2022-JP also uses bytes below 0x80 alone. What sets it apart is the escape byte 0x1B, so the
// 7-bit rule has to look for that and not just for high bytes.
TEST(CharsetDetection, EscapeSequencesAreNotPlainAscii) {
  const std::string jis = encodeText(50220, samples::Repeated(samples::kJapanese, 2000));
  const auto found = detectCodePages(jis, 8);
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(found[0].codePage, 50220);
}

TEST(CharsetDetection, CandidatesAreDistinctBoundedAndBestFirst) {
  const std::string text = encodeText(1252, samples::Repeated(samples::kFrench, 3000));
  const auto found = detectCodePages(text, 3);
  ASSERT_FALSE(found.empty());
  EXPECT_LE(found.size(), 3u);
  EXPECT_EQ(found[0].codePage, 1252);
  for (std::size_t i = 0; i < found.size(); ++i) {
    EXPECT_EQ(found[i].docPercent, 100);
    if (i > 0) {
      EXPECT_LE(found[i].confidence, found[i - 1].confidence);
      EXPECT_GT(found[i].confidence, 10);  // no "fits, but nothing points to it" entries
    }
    // Compares each candidate with those before it, so no code page may appear twice, even under
    // different detector names.
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(found[i].codePage, found[j].codePage);
  }
}
