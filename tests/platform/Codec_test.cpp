// Conversion by code-page number: the table, round trips, substitution counts, chunked decoding
// and the code-page service's list.
#include "platform/Codec.h"

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include "../common/SampleTexts.h"
#include "platform/CodePageList.h"

using namespace wexo::platform;
namespace samples = wexo::samples;

namespace {

// Owns one ICU converter for a scope. If the name does not open, the pointer is null, which
// callers can test and which ucnv_close accepts. Copying is deleted because two owners would close
// the same converter twice.
struct IcuConverter {
  explicit IcuConverter(const char* name) {
    UErrorCode error = U_ZERO_ERROR;
    converter = ucnv_open(name, &error);
    if (U_FAILURE(error)) converter = nullptr;
  }
  ~IcuConverter() { ucnv_close(converter); }
  IcuConverter(const IcuConverter&) = delete;
  IcuConverter& operator=(const IcuConverter&) = delete;
  UConverter* converter = nullptr;
};

// A code page whose converter does not open counts as not single-byte, so the round-trip test for
// multi-byte pages then asks for a sample of it instead of skipping it silently.
bool isSingleByte(int codePage) {
  IcuConverter icu(icuConverterName(codePage));
  return icu.converter != nullptr && ucnv_getMaxCharSize(icu.converter) == 1;
}

// The bytes ICU itself decodes without error when asked to stop at the first bad byte.
std::string definedBytes(int codePage) {
  // Callers must pass a code page that ICU opens, since the converter is used here without a
  // check. The round-trip test filters with isSingleByte first.
  IcuConverter icu(icuConverterName(codePage));
  UErrorCode error = U_ZERO_ERROR;
  // ICU's default callback replaces a bad byte with U+FFFD and reports success, which would make
  // all 256 bytes look defined. With the stop callback such a byte ends in an error instead.
  ucnv_setToUCallBack(icu.converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
  std::string defined;
  for (int value = 0; value < 256; ++value) {
    const char byte = static_cast<char>(value);
    UChar units[4];
    // Each byte is tried from a clean start. Both the converter and the error code are reset,
    // because after one bad byte a failing code would make the next ICU calls return without
    // converting.
    ucnv_reset(icu.converter);
    error = U_ZERO_ERROR;
    ucnv_toUChars(icu.converter, units, 4, &byte, 1, &error);
    if (U_SUCCESS(error)) defined.push_back(byte);
  }
  return defined;
}

}  // namespace

TEST(Codec, RefusesCodePagesOutsideTheTable) {
  EXPECT_THROW(Codec(12345), UnsupportedCodePage);
  EXPECT_FALSE(isCodePageSupported(12345));
  EXPECT_FALSE(isCodePageSupported(50001));  // automatic detection is no code page
  // A plain EXPECT_THROW would check the type alone; catching the exception lets the test read the
  // number and the message it carries.
  try {
    Codec codec(4242);
    FAIL() << "code page 4242 was accepted";
  } catch (const UnsupportedCodePage& error) {
    EXPECT_EQ(error.codePage(), 4242);
    EXPECT_STREQ(error.what(), "Code page 4242 is not supported");
  }
  // The one-shot functions refuse an unknown number as the constructor does. The text is a plain
  // ASCII letter, so only the number can be the reason.
  EXPECT_THROW((void)decodeBytes(20999, "x"), UnsupportedCodePage);
  EXPECT_THROW((void)encodeText(-1, u"x"), UnsupportedCodePage);
}

TEST(Codec, Koi8RConvertsUnderBothItsNumbers) {
  // KOI8-R: C1 is "а" (U+0430), F1 is "Я" (U+042F), E1 is "А" (U+0410).
  for (const int codePage : {20866, 20878}) {
    EXPECT_TRUE(isCodePageSupported(codePage)) << codePage;
    // Starts at a value other than the expected one, so the check for 0 also proves that the call
    // writes the counter. The 99s in later tests serve the same end.
    std::size_t invalid = 1;
    EXPECT_EQ(decodeBytes(codePage, "\xC1\xF1\xE1", &invalid), u"\u0430\u042F\u0410") << codePage;
    EXPECT_EQ(invalid, 0u);
    EXPECT_EQ(encodeText(codePage, u"\u0430\u042F\u0410"), "\xC1\xF1\xE1") << codePage;
    EXPECT_EQ(codePageDescription(codePage), u"Russian (KOI8-R)") << codePage;
  }
  // The second number folds into 20866, while a number that has no other form comes back
  // unchanged.
  EXPECT_EQ(canonicalCodePage(20878), 20866);
  EXPECT_EQ(canonicalCodePage(1252), 1252);
  // One encoding, listed once.
  const auto supported = supportedCodePages();
  EXPECT_EQ(std::count(supported.begin(), supported.end(), 20878), 0);
}

TEST(Codec, EveryTableEntryOpensUnderItsCanonicalName) {
  EXPECT_TRUE(unavailableCodePages().empty());
  for (int codePage : supportedCodePages()) {
    EXPECT_NO_THROW(Codec{codePage}) << codePage;
    IcuConverter icu(icuConverterName(codePage));
    ASSERT_NE(icu.converter, nullptr) << codePage;
    UErrorCode error = U_ZERO_ERROR;
    // ICU opens a converter under many aliases but reports one canonical name. Comparing the two
    // makes an alias in the table fail, even though it would open.
    EXPECT_STREQ(ucnv_getName(icu.converter, &error), icuConverterName(codePage)) << codePage;
  }
}

TEST(Codec, TableHoldsEveryCodePageTheEditorOffers) {
  // The check runs one way: the table may hold more code pages than these, but none of these may
  // be missing.
  for (int codePage : {20127, 28591, 1252, 28593, 28605, 874, 50220, 51932, 932, 936, 52936, 950, 949, 51949,
                       28592, 1250, 20866, 28595, 1251, 28597, 1253, 28599, 1255, 28598, 28596, 28594, 65001,
                       1200, 1201, 437, 850, 866, 1254, 1256, 1257, 1258}) {
    EXPECT_TRUE(isCodePageSupported(codePage)) << codePage;
  }
  // The two ends of the range come from separate calls, so both calls have to refer to the same
  // storage.
  EXPECT_TRUE(std::is_sorted(supportedCodePages().begin(), supportedCodePages().end()));
}

TEST(Codec, SingleByteCodePagesRoundTripEveryDefinedByte) {
  int checked = 0;
  for (int codePage : supportedCodePages()) {
    if (!isSingleByte(codePage)) continue;
    ++checked;
    const std::string bytes = definedBytes(codePage);
    // At least half of the 256 byte values must be defined, so that a converter which rejects
    // nearly everything cannot pass with a tiny round trip.
    ASSERT_GE(bytes.size(), 128u) << codePage;
    std::size_t invalid = 99;
    const std::u16string text = decodeBytes(codePage, bytes, &invalid);
    EXPECT_EQ(invalid, 0u) << codePage;
    // In a single-byte code page each defined byte gives exactly one UTF-16 unit, so the lengths
    // match and index i means the same character on both sides.
    EXPECT_EQ(text.size(), bytes.size()) << codePage;
    std::size_t unmappable = 99;
    const std::string back = encodeText(codePage, text, &unmappable);
    EXPECT_EQ(unmappable, 0u) << codePage;
    // Stops at the shorter string so that a result of the wrong length is not read past its end;
    // the size check after the loop reports the difference.
    for (std::size_t i = 0; i < bytes.size() && i < back.size(); ++i) {
      EXPECT_EQ(static_cast<unsigned char>(back[i]), static_cast<unsigned char>(bytes[i]))
          << "code page " << codePage << ", byte " << std::hex << static_cast<int>(static_cast<unsigned char>(bytes[i]));
    }
    EXPECT_EQ(back.size(), bytes.size()) << codePage;
  }
  // Guards against a filter that skips too much: if isSingleByte were false for every page, the
  // loop would check nothing and still pass.
  EXPECT_GE(checked, 40);
  EXPECT_EQ(definedBytes(1252).size(), 256u);  // 81, 8D, 8F, 90 and 9D pass through as C1 controls
  EXPECT_EQ(definedBytes(20127).size(), 128u);
}

TEST(Codec, MultiByteAndStatefulCodePagesRoundTripSampleText) {
  // Holds several scripts and two characters beyond U+FFFF, which take surrogate pairs in UTF-16.
  // Only the code pages that cover all of Unicode get this text below; the others get English plus
  // a script of their own.
  const std::u16string allScripts = std::u16string(samples::kEnglish) + std::u16string(samples::kFrench) +
                                    std::u16string(samples::kRussian) + std::u16string(samples::kJapanese) +
                                    std::u16string(samples::kChineseSimplified) + std::u16string(samples::kKorean) +
                                    u"\U0001F600 \U00020000 end\n";
  const std::u16string english(samples::kEnglish);
  const std::map<int, std::u16string> cases{
      {932, english + std::u16string(samples::kJapanese)},
      {50220, english + std::u16string(samples::kJapanese)},
      {51932, english + std::u16string(samples::kJapanese)},
      {936, english + std::u16string(samples::kChineseSimplified)},
      {52936, english + std::u16string(samples::kChineseSimplified)},
      {50227, english + std::u16string(samples::kChineseSimplified)},
      {54936, allScripts},
      {950, english + std::u16string(samples::kChineseTraditional)},
      {949, english + std::u16string(samples::kKorean)},
      {51949, english + std::u16string(samples::kKorean)},
      {50225, english + std::u16string(samples::kKorean)},
      {65001, allScripts},
      {1200, allScripts},
      {1201, allScripts},
      {12000, allScripts},
      {12001, allScripts},
  };
  // Keeps the sample map complete: a multi-byte code page added to the table without a sample here
  // fails by number.
  for (int codePage : supportedCodePages()) {
    if (!isSingleByte(codePage)) {
      EXPECT_TRUE(cases.count(codePage)) << "no sample for code page " << codePage;
    }
  }
  for (const auto& [codePage, text] : cases) {
    std::size_t unmappable = 99;
    const std::string bytes = encodeText(codePage, text, &unmappable);
    EXPECT_EQ(unmappable, 0u) << codePage;
    std::size_t invalid = 99;
    const std::u16string decoded = decodeBytes(codePage, bytes, &invalid);
    EXPECT_EQ(invalid, 0u) << codePage;
    EXPECT_EQ(decoded, text) << codePage;
    // Encoding a second time must give identical bytes. For stateful encodings such as 50220 this
    // also shows that no shift state is left over from the calls before.
    EXPECT_EQ(encodeText(codePage, decoded), bytes) << codePage;
  }
}

TEST(Codec, Windows1252RoundTripsAndCountsUnmappable) {
  const std::string bytes = "caf\xE9 \x80";
  std::size_t invalid = 99;
  const std::u16string text = decodeBytes(1252, bytes, &invalid);
  EXPECT_EQ(text, u"caf\u00E9 \u20AC");
  EXPECT_EQ(invalid, 0u);
  std::size_t unmappable = 99;
  // E9 became U+00E9 and 80 became U+20AC above, and both must return to the same single bytes.
  EXPECT_EQ(encodeText(1252, text, &unmappable), bytes);
  EXPECT_EQ(unmappable, 0u);
  // No best fit: "a" with a macron is not quietly written as "a".
  EXPECT_EQ(encodeText(1252, u"a\u0416b\u6587\u0101", &unmappable), "a?b??");
  // The Cyrillic letter, the ideograph and the a with macron give one question mark each, so the
  // count is 3, while a and b pass through.
  EXPECT_EQ(unmappable, 3u);
  EXPECT_EQ(encodeText(20127, u"\u00E9", &unmappable), "?");
}

TEST(Codec, InvalidBytesBecomeReplacementCharacters) {
  std::size_t invalid = 0;
  // The literal is split because b is a hexadecimal digit: written in one piece, the escape would
  // run on and take the b as part of its number.
  EXPECT_EQ(decodeBytes(kCodePageUtf8, "a\xFF" "b", &invalid), u"a\uFFFDb");
  EXPECT_EQ(invalid, 1u);
  EXPECT_EQ(decodeBytes(20127, "a\xE9", &invalid), u"a\uFFFD");
  EXPECT_EQ(invalid, 1u);
  // A lead byte cut off at the end of the text.
  EXPECT_EQ(decodeBytes(932, "a\x82", &invalid), u"a\uFFFD");
  // A one-shot call treats the end of its input as the end of the text, so the lone lead byte
  // counts as invalid instead of waiting for a second byte.
  EXPECT_EQ(invalid, 1u);
}

TEST(Codec, DoubleByteTextAcrossTwoChunksAtEveryCut) {
  const std::map<int, std::u16string> cases{
      {932, std::u16string(samples::kJapanese) + u"\uFF76\uFF85 abc"},  // with half-width katakana
      {936, std::u16string(samples::kChineseSimplified) + u"\u4E02\u4E04"},  // GBK beyond GB 2312
  };
  for (const auto& [codePage, text] : cases) {
    const std::string bytes = encodeText(codePage, text);
    // The cut test needs text that survives a whole conversion; otherwise a failure below could
    // come from the sample and not from the cut.
    ASSERT_EQ(decodeBytes(codePage, bytes), text) << codePage;
    // The cuts include 0 and the full length, so an empty first chunk and an empty last chunk are
    // covered too.
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
      Codec codec(codePage);
      std::u16string out;
      codec.decode(std::string_view(bytes).substr(0, cut), out, false);
      // Every byte fed so far is either in the output or pending. With two-byte characters and a
      // cut after 5 bytes, the output encodes back to 4 bytes and 1 byte waits.
      ASSERT_EQ(encodeText(codePage, out).size() + codec.pendingBytes(), cut) << "the cut character waits";
      // The last argument marks the end of the text. The call before passed false, so a half
      // character was kept there instead of being counted as invalid.
      codec.decode(std::string_view(bytes).substr(cut), out, true);
      ASSERT_EQ(codec.pendingBytes(), 0u);
      ASSERT_EQ(out, text) << "code page " << codePage << ", cut at " << cut;
      ASSERT_EQ(codec.invalidBytes(), 0u);
    }
  }
}

TEST(Codec, ArbitraryBytesDecodeInEveryCodePageWithinTheBound) {
  // A fixed seed makes the generator give the same bytes on every run, so a failure can be
  // repeated.
  std::mt19937 random(7);
  std::string bytes(4096, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  for (int codePage : supportedCodePages()) {
    std::size_t invalid = 0;
    const std::u16string text = decodeBytes(codePage, bytes, &invalid);
    // No code page may yield more UTF-16 units than it was given bytes, even for garbage where
    // each bad byte turns into a replacement character.
    EXPECT_LE(text.size(), bytes.size()) << codePage;
    EXPECT_LE(invalid, bytes.size()) << codePage;
    // The buffer bound holds for streaming too, with a character left pending between calls.
    Codec codec(codePage);
    std::u16string buffer(maxDecodedUnits(bytes.size() / 2), u'\0');
    // The 4096 bytes are cut after 2049. That count is odd, so the first call in UTF-16 ends with
    // one byte of a unit left over, which the second call has to complete.
    std::size_t units = codec.decodeInto(std::string_view(bytes).substr(0, bytes.size() / 2 + 1), buffer, false);
    // The same buffer is passed again whole, as only the number of units matters here and not the
    // text.
    units += codec.decodeInto(std::string_view(bytes).substr(bytes.size() / 2 + 1), buffer, true);
    EXPECT_LE(units, bytes.size() + 16) << codePage;
  }
}

TEST(Codec, OneShotConversionsStartFromAFreshState) {
  // The first call leaves the stateful decoder in two-byte mode without flushing anything.
  EXPECT_EQ(decodeBytes(50220, "\x1B$B"), u"");
  // The escape sequence above switched to two-byte mode. Were that mode still on, these two bytes
  // would be read as one Japanese character and not as a dollar sign and a B.
  EXPECT_EQ(decodeBytes(50220, "$B"), u"$B");
  std::size_t invalid = 0;
  (void)decodeBytes(932, "\x82", &invalid);
  EXPECT_EQ(invalid, 1u);
  // With the 82 of the call before still pending, this A0 would complete the hiragana letter
  // U+3042. On its own it is invalid, so the replacement character shows that nothing carried
  // over.
  EXPECT_EQ(decodeBytes(932, "\xA0", &invalid), u"\uFFFD");
  EXPECT_EQ(invalid, 1u);  // counters start at zero for every call
  const std::string jis = encodeText(50220, u"\u65E5");
  EXPECT_EQ(jis.substr(jis.size() - 3), "\x1B(B");  // back in ASCII at the end
}

TEST(Codec, BufferConversions) {
  const std::u16string text = u"caf\u00E9 \u20AC";
  // The input has six bytes and the buffer is sized for seven, so the text is what the returned
  // count covers, not the whole buffer.
  std::u16string units(maxDecodedUnits(7), u'\0');
  std::size_t invalid = 99;
  const std::size_t written = decodeBytesInto(1252, "caf\xE9 \x80", units, &invalid);
  EXPECT_EQ(units.substr(0, written), text);
  EXPECT_EQ(invalid, 0u);

  std::string bytes(maxEncodedBytes(1252, text.size()), '\0');
  // The inner call fills the buffer before substr copies from it, because arguments are evaluated
  // before the function body runs.
  EXPECT_EQ(bytes.substr(0, encodeTextInto(1252, text, bytes)), "caf\xE9 \x80");

  // Alternating scripts in ISO-2022-JP take more than four bytes a character.
  std::u16string alternating;
  for (int i = 0; i < 50; ++i) alternating += u"a\u65E5";
  std::string jis(maxEncodedBytes(50220, alternating.size()), '\0');
  const std::size_t jisLength = encodeTextInto(50220, alternating, jis);
  // Each pair costs 9 bytes: 1 for the letter, 3 for the escape into two-byte mode, 2 for the
  // ideograph and 3 for the escape back. Fifty pairs make 450 bytes for 100 characters, so a bound
  // of four bytes a character would be too small.
  EXPECT_GT(jisLength, alternating.size() * 4);
  EXPECT_EQ(decodeBytes(50220, jis.substr(0, jisLength)), alternating);

  char small[3];
  // A buffer that is too small raises an exception instead of returning a shortened result, when
  // encoding and when decoding.
  EXPECT_THROW((void)encodeTextInto(1252, u"abcdef", small), std::length_error);
  char16_t smallUnits[2];
  EXPECT_THROW((void)decodeBytesInto(1252, "abcdef", smallUnits), std::length_error);
  EXPECT_EQ(decodeBytes(1252, "abc"), u"abc");  // the cached converter is usable again
}

TEST(Codec, StreamingDecoderAppendsAcrossManyBlocks) {
  // Longer than the internal block, so that the append loop runs several rounds.
  const std::u16string text = samples::Repeated(samples::kJapanese, 50000);
  const std::string bytes = encodeText(932, text);
  Codec codec(932);
  // The output starts with text of its own, which shows that decode appends and does not clear
  // what the caller already holds.
  std::u16string out = u"prefix:";
  codec.decode(bytes, out, true);
  EXPECT_EQ(out, u"prefix:" + text);
  std::string encoded = "prefix:";
  // The codec that has just decoded now encodes, so finishing one direction must leave the other
  // ready for use.
  codec.encode(text, encoded, true);
  EXPECT_EQ(encoded, "prefix:" + bytes);
}

TEST(Codec, AnsiCodePageFollowsLocaleAndIsSettable) {
  // Language and region decide, not the charset suffix: a UTF-8 Russian locale still gives 1251.
  // The region matters too, as zh_TW and zh_CN give different pages.
  EXPECT_EQ(ansiCodePageForLocale("ru_RU.UTF-8"), 1251);
  EXPECT_EQ(ansiCodePageForLocale("zh_TW"), 950);
  EXPECT_EQ(ansiCodePageForLocale("zh_CN"), 936);
  EXPECT_EQ(ansiCodePageForLocale("en_US"), 1252);
  EXPECT_EQ(ansiCodePageForLocale("ja_JP"), 932);
  // The setting is shared by the whole program, so it is put back at the end for the tests that
  // follow. The check in between is an EXPECT, which does not leave the test before that.
  const int saved = ansiCodePage();
  setAnsiCodePage(1250);
  EXPECT_EQ(ansiCodePage(), 1250);
  setAnsiCodePage(saved);
}

TEST(Codec, DefaultEncodingIsUtf8WhereTheLocaleSpeaksUtf8) {
  // Both spellings of the charset count, and a modifier after the @ sign does not hide it.
  for (const char* value : {"de_DE.UTF-8", "C.UTF-8", "en_US.utf8", "sr_RS.UTF-8@latin"}) EXPECT_TRUE(localeValueIsUtf8(value)) << value;
  // A locale that names no charset, such as en_US, is not taken as UTF-8.
  for (const char* value : {"C", "POSIX", "en_US", "ru_RU.KOI8-R", "de_DE.ISO-8859-15@euro", ""})
    EXPECT_FALSE(localeValueIsUtf8(value)) << value;
  const bool savedUtf8 = localeUsesUtf8();
  const int savedAnsi = ansiCodePage();
  setAnsiCodePage(1251);
  setLocaleUsesUtf8(true);
  // The UTF-8 flag wins over the ANSI code page, which is 1251 at this point. Only with the flag
  // off does 1251 become the default.
  EXPECT_EQ(defaultEncoding(), kCodePageUtf8);
  setLocaleUsesUtf8(false);
  EXPECT_EQ(defaultEncoding(), 1251);
  setLocaleUsesUtf8(savedUtf8);
  setAnsiCodePage(savedAnsi);
}

TEST(CodePageList, ListsEveryCodePageWithDescriptionAndCharsetNames) {
  const auto list = codePageList();
  // A code page can have several records, one for each charset name, so distinct numbers are
  // gathered here and the list's own length is not compared.
  std::set<int> listed;
  for (const CodePageInfo& info : list) {
    EXPECT_TRUE(isCodePageSupported(info.codePage)) << info.codePage;
    EXPECT_FALSE(info.description.empty()) << info.codePage;
    EXPECT_FALSE(info.webCharset.empty()) << info.codePage;
    EXPECT_EQ(info.description, codePageDescription(info.codePage));
    listed.insert(info.codePage);
  }
  // Every listed number was found to be supported above, so equal counts mean that no supported
  // code page is left out.
  EXPECT_EQ(listed.size(), supportedCodePages().size());
  EXPECT_TRUE(std::is_sorted(list.begin(), list.end(), [](const CodePageInfo& a, const CodePageInfo& b) {
    return a.description < b.description;
  }));
  // The records of one code page follow each other, the preferred web name first.
  for (std::size_t i = 1; i < list.size(); ++i) {
    // Only a change of code page needs the search. In an order such as A, A, B, A the last A would
    // be found among the earlier records and fail.
    if (list[i].codePage == list[i - 1].codePage) continue;
    EXPECT_TRUE(std::none_of(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(i),
                             [&](const CodePageInfo& info) { return info.codePage == list[i].codePage; }))
        << list[i].codePage;
  }
  const auto first = [&](int codePage) {
    // Gives the first record of a code page, which carries the preferred name. It must be asked
    // only for pages in the list, since the search result is used without a check.
    return *std::find_if(list.begin(), list.end(), [&](const CodePageInfo& info) { return info.codePage == codePage; });
  };
  EXPECT_EQ(first(1200).description, u"Unicode");
  EXPECT_EQ(first(1201).description, u"Unicode (Big-Endian)");
  EXPECT_EQ(first(65001).description, u"Unicode (UTF-8)");
  EXPECT_EQ(first(1252).description, u"Western Europe (Windows)");
  EXPECT_EQ(first(932).webCharset, u"shift_jis");
  EXPECT_EQ(first(949).webCharset, u"ks_c_5601-1987");
  EXPECT_EQ(first(20866).webCharset, u"koi8-r");
  EXPECT_EQ(first(1251).gdiCharset, 204);
  // An unknown number gives an empty description, whereas constructing a Codec for it throws.
  EXPECT_EQ(codePageDescription(12345), u"");
}
