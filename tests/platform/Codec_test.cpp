// Conversion by code-page number: round trips, substitution counts and chunked decoding.
#include "platform/Codec.h"

#include <gtest/gtest.h>

using namespace wexo::platform;

TEST(Codec, RefusesCodePagesOutsideTheTable) {
  EXPECT_THROW(Codec(12345), UnsupportedCodePage);
  EXPECT_FALSE(isCodePageSupported(12345));
  try {
    Codec codec(4242);
  } catch (const UnsupportedCodePage& error) {
    EXPECT_EQ(error.codePage(), 4242);
  }
}

TEST(Codec, EveryTableEntryOpens) {
  for (int codePage : supportedCodePages()) {
    EXPECT_NO_THROW(Codec{codePage}) << codePage;
  }
}

TEST(Codec, Windows1252RoundTripsAndCountsUnmappable) {
  const std::string bytes = "caf\xE9 \x80";
  std::size_t invalid = 99;
  const std::u16string text = decodeBytes(1252, bytes, &invalid);
  EXPECT_EQ(text, u"caf\u00E9 \u20AC");
  EXPECT_EQ(invalid, 0u);
  std::size_t unmappable = 99;
  EXPECT_EQ(encodeText(1252, text, &unmappable), bytes);
  EXPECT_EQ(unmappable, 0u);
  EXPECT_EQ(encodeText(1252, u"a\u0416b\u6587", &unmappable), "a?b?");
  EXPECT_EQ(unmappable, 2u);
}

TEST(Codec, InvalidUtf8BecomesReplacementCharacter) {
  std::size_t invalid = 0;
  EXPECT_EQ(decodeBytes(kCodePageUtf8, "a\xFF" "b", &invalid), u"a\uFFFDb");
  EXPECT_EQ(invalid, 1u);
}

TEST(Codec, DoubleByteCharacterAcrossChunks) {
  const std::u16string text = u"\u65E5\u672C\u8A9E text \u30C6\u30AD\u30B9\u30C8";
  const std::string bytes = encodeText(932, text);
  for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
    Codec codec(932);
    std::u16string out;
    codec.decode(std::string_view(bytes).substr(0, cut), out, false);
    codec.decode(std::string_view(bytes).substr(cut), out, true);
    EXPECT_EQ(out, text) << "cut at " << cut;
    EXPECT_EQ(codec.invalidBytes(), 0u);
  }
}

TEST(Codec, AnsiCodePageFollowsLocaleAndIsSettable) {
  EXPECT_EQ(ansiCodePageForLocale("ru_RU.UTF-8"), 1251);
  EXPECT_EQ(ansiCodePageForLocale("zh_TW"), 950);
  EXPECT_EQ(ansiCodePageForLocale("zh_CN"), 936);
  EXPECT_EQ(ansiCodePageForLocale("en_US"), 1252);
  EXPECT_EQ(ansiCodePageForLocale("ja_JP"), 932);
  const int saved = ansiCodePage();
  setAnsiCodePage(1250);
  EXPECT_EQ(ansiCodePage(), 1250);
  setAnsiCodePage(saved);
}
