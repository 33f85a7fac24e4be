// Reading a document's bytes: the encoding decision, marks, chunk edges and the tail decoder.
#include "text/loadsave/DocumentReader.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/Codec.h"
#include "text/loadsave/TextCodecs.h"
#include "text/loadsave/Utf8Lines.h"
#include "RecordingLineSink.h"

using namespace wexo;

namespace {

using RecordingSink = wexo::test::RecordingLineSink;

struct Read {
  TLoadOutcome outcome;
  RecordingSink sink;
};

Read read(std::string_view bytes, int codePage, std::size_t chunkSize = kLoadChunkSize, bool detectUtf8 = true) {
  TMemoryStream stream(bytes);
  TLoadRequest request;
  request.CodePage = codePage;
  request.DefaultEncoding = 1252;
  request.DetectUTF8 = detectUtf8;
  request.ChunkSize = chunkSize;
  Read result;
  result.outcome = ReadDocument(stream, request, result.sink);
  return result;
}

using Texts = std::vector<std::u16string>;

}  // namespace

TEST(DocumentReaderTest, MarksAndRequestsDecideTheEncoding) {
  struct Case {
    int requested;
    std::string bytes;
    int codePage;
    bool useBOM;
    Texts rows;
  };
  const std::vector<Case> cases = {
      {50001, "\xEF\xBB\xBF" "a", 65001, true, {u"a"}},
      {50001, std::string("\xFF\xFE" "a\0", 4), 1200, true, {u"a"}},
      {1201, std::string("\xFE\xFF\0a", 4), 1201, true, {u"a"}},
      {1200, std::string("\xFE\xFF\0a", 4), 1201, true, {u"a"}},
      {1252, "\xEF\xBB\xBF" "a", 65001, true, {u"a"}},  // the mark wins
      {50001, "\xEF\xBB\xBF", 65001, true, {}},
      {50001, "a", 1252, false, {u"a"}},  // one byte cannot carry a UTF-16 mark
      {50001, "caf\xC3\xA9", 65001, false, {u"caf\u00E9"}},
      {50001, "caf\xE9", 1252, false, {u"caf\u00E9"}},
      {1251, "\xE4\xE0", 1251, false, {u"\u0434\u0430"}},
      {1201, std::string("\0a\0b", 4), 1201, false, {u"ab"}},  // big-endian without a mark
      {1200, std::string("a\0b\0", 4), 1200, false, {u"ab"}},
      // UTF-32 marks: the first two bytes of the little-endian one are no UTF-16 mark here.
      {50001, std::string("\xFF\xFE\0\0" "a\0\0\0", 8), 12000, false, {u"\uFEFFa"}},
      {12000, std::string("\xFF\xFE\0\0" "a\0\0\0", 8), 12000, false, {u"\uFEFFa"}},
      {50001, std::string("\0\0\xFE\xFF\0\0\0a", 8), 12001, false, {u"\uFEFFa"}},
  };
  for (const Case& c : cases) {
    const Read r = read(c.bytes, c.requested);
    EXPECT_EQ(r.outcome.CodePage, c.codePage) << c.requested << " " << c.bytes;
    EXPECT_EQ(r.outcome.UseBOM, c.useBOM) << c.requested << " " << c.bytes;
    EXPECT_EQ(r.sink.texts(), c.rows) << c.requested << " " << c.bytes;
  }
}

TEST(DocumentReaderTest, EmptyStreamTakesTheDefaultEncoding) {
  const Read r = read("", 65001);
  EXPECT_TRUE(r.outcome.Empty);
  EXPECT_EQ(r.outcome.CodePage, 1252);
  EXPECT_TRUE(r.sink.lines.empty());
}

TEST(DocumentReaderTest, PositionBeyondTheEndIsRefused) {
  TMemoryStream stream("abc");
  stream.SetPosition(10);
  RecordingSink sink;
  try {
    (void)ReadDocument(stream, TLoadRequest{}, sink);
    FAIL();
  } catch (const EStreamError& error) {
    EXPECT_STREQ(error.what(), "Invalid AnsiString header read from the stream");
  }
}

TEST(DocumentReaderTest, OnlyOneMarkIsTakenAndAnOddByteIsKept) {
  const Read r = read(std::string("\xFF\xFE\xFF\xFE" "a\0" "b", 7), 50001);
  EXPECT_EQ(r.sink.texts(), Texts{u"\uFEFFa"});
  ASSERT_TRUE(r.outcome.OddTrailingByte.has_value());
  EXPECT_EQ(*r.outcome.OddTrailingByte, 'b');
}

TEST(DocumentReaderTest, InvalidBytesAreCounted) {
  const Read r = read("a\xFF" "b", 65001);
  EXPECT_EQ(r.sink.texts(), Texts{u"a\uFFFDb"});
  EXPECT_EQ(r.outcome.InvalidBytes, 1u);
}

TEST(DocumentReaderTest, BinaryModeKeepsEveryByteIncludingMarks) {
  TMemoryStream stream(std::string("\xFF\xFE\r\n\0x", 6));
  TLoadRequest request;
  request.CodePage = 50001;
  request.BinaryMode = true;
  request.ChunkSize = 4;
  RecordingSink sink;
  const TLoadOutcome outcome = ReadDocument(stream, request, sink);
  EXPECT_EQ(sink.texts(), Texts{std::u16string(u"\u00FF\u00FE\r\n\0x", 6)});
  EXPECT_TRUE(outcome.UseBOM);
  EXPECT_TRUE(outcome.BytePerChar);
}

TEST(DocumentReaderTest, ChunkEdgesNeverShowInTheLines) {
  // Multi-byte characters, surrogate pairs and CR LF pairs at every offset of small chunks.
  std::u16string text;
  for (int i = 0; i < 40; ++i) text += u"ab\u00E9\u6587\r\n\U0001F600\rx\ny\u2028";
  for (int codePage : {65001, 1200, 1201}) {
    const std::string bytes = wexo::platform::encodeText(codePage, text);
    const Read whole = read(bytes, codePage);
    for (std::size_t chunk : {4u, 5u, 7u, 9u, 64u}) {
      const Read pieces = read(bytes, codePage, chunk);
      EXPECT_EQ(pieces.sink.lines, whole.sink.lines) << codePage << " chunk " << chunk;
      EXPECT_EQ(pieces.outcome.Totals.CRLF, 40u);
    }
  }
}

TEST(DocumentReaderTest, ProgressFromZeroToTheSize) {
  const std::string bytes(300'000, 'x');
  TMemoryStream stream(bytes);
  TLoadRequest request;
  request.CodePage = 1252;
  request.ChunkSize = 100'000;
  std::vector<std::pair<std::int64_t, std::int64_t>> reports;
  request.OnProgress = [&](std::int64_t i, std::int64_t len) { reports.emplace_back(i, len); };
  RecordingSink sink;
  (void)ReadDocument(stream, request, sink);
  ASSERT_GE(reports.size(), 2u);
  EXPECT_EQ(reports.front(), std::make_pair(std::int64_t{0}, std::int64_t{300'000}));
  EXPECT_EQ(reports.back(), std::make_pair(std::int64_t{300'000}, std::int64_t{300'000}));
}

TEST(DocumentReaderTest, ProgressComesEveryTenThousandCharacters) {
  // Rows of 50 characters and CR LF: a report after more than 10,000 characters falls on the end
  // of a row, so reports stand more than 10,000 and at most 10,052 characters apart.
  constexpr std::int64_t kStep = 10'000;
  constexpr std::int64_t kRow = 52;
  struct Case {
    const char* name;
    int codePage;
    std::int64_t bytesPerCharacter;
    bool binary;
    std::size_t chunkSize;
  };
  const std::vector<Case> cases{
      {"8-bit, one chunk", 1252, 1, false, kLoadChunkSize},
      {"8-bit, chunks of 64 KiB", 1252, 1, false, 65'536},
      {"UTF-8, chunks of 30,000 bytes", 65001, 1, false, 30'000},
      {"UTF-16, chunks of 64 KiB", 1200, 2, false, 65'536},
      {"binary", 1252, 1, true, 65'536},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    std::u16string text;
    while (static_cast<std::int64_t>(text.size()) + kRow <= 270'000 / each.bytesPerCharacter) {
      text.append(50, u'x').append(u"\r\n");
    }
    const std::string bytes = platform::encodeText(each.codePage, text);
    const auto total = static_cast<std::int64_t>(bytes.size());
    TMemoryStream stream(bytes);
    TLoadRequest request;
    request.CodePage = each.codePage;
    request.BinaryMode = each.binary;
    request.ChunkSize = each.chunkSize;
    std::vector<std::pair<std::int64_t, std::int64_t>> reports;
    request.OnProgress = [&](std::int64_t i, std::int64_t len) { reports.emplace_back(i, len); };
    RecordingSink sink;
    (void)ReadDocument(stream, request, sink);

    ASSERT_GE(reports.size(), 3u);
    EXPECT_EQ(reports.front(), std::make_pair(std::int64_t{0}, total));
    EXPECT_EQ(reports.back(), std::make_pair(total, total)) << "the end of the stream is reported";
    // Binary rows know no breaks: their reports come in steps of 10,000 characters.
    const std::int64_t most = each.binary ? kStep + 1 : kStep + kRow;
    EXPECT_GE(static_cast<std::int64_t>(reports.size()), 2 + total / each.bytesPerCharacter / (most + 1));
    for (std::size_t i = 1; i < reports.size(); ++i) {
      EXPECT_EQ(reports[i].second, total);
      const std::int64_t characters = (reports[i].first - reports[i - 1].first) / each.bytesPerCharacter;
      if (i + 1 < reports.size()) {
        EXPECT_GT(characters, kStep) << "report " << i;
        EXPECT_LE(characters, most) << "report " << i;
      } else {
        EXPECT_GT(characters, 0) << "the last report closes the gap";
        EXPECT_LE(characters, most);
      }
    }
  }
}

TEST(DocumentTailTest, HoldsBackCutCharactersAndALoneCR) {
  struct Case {
    std::string bytes;
    int codePage;
    std::u16string text;
    std::size_t consumed;
  };
  const std::vector<Case> cases = {
      {"\xC3", 65001, u"", 0},
      {"x\xC3\xA9\r", 65001, u"x\u00E9", 3},
      {"x\r\n", 65001, u"x\r\n", 3},
      {std::string("a\0\r\0", 4), 1200, u"a", 2},
      {std::string("a\0\x3D", 3), 1200, u"a", 2},
      {std::string("a\0\x3D\xD8", 4), 1200, u"a", 2},
      {"a\x82", 932, u"a", 1},  // a Shift-JIS lead byte waits for its trail byte
      {"a\x82\xA0", 932, u"a\u3042", 3},
      {"a\xB0", 936, u"a", 1},
      {"a\x81\x30\x81", 54936, u"a", 1},  // three bytes of a four-byte character
      {"a\x81\x30\x81\x30\r", 54936, u"a\u0080", 5},
      {"\xD5\xCA\r\n", 950, u"\u689B\r\n", 4},
      {std::string("a\0\0\0\r\0\0\0", 8), 12000, u"a", 4},  // a CR of four bytes
      {std::string("a\0\0\0\r\0", 6), 12000, u"a", 4},
  };
  for (const Case& c : cases) {
    const TTailText tail = DecodeTail(c.bytes, c.codePage, false);
    EXPECT_EQ(tail.Text, c.text) << c.codePage << " " << c.bytes;
    EXPECT_EQ(tail.Consumed, c.consumed) << c.codePage << " " << c.bytes;
  }
}

TEST(DocumentReaderTest, DetectionAsksTheHostWhoMayChooseAnotherCodePage) {
  const std::string cyrillic = "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0! \xDD\xF2\xEE \xF2\xE5\xEA\xF1\xF2.";
  TMemoryStream stream(cyrillic);
  TLoadRequest request;
  request.CodePage = 50001;
  request.DefaultEncoding = 1252;
  request.DetectAll = true;
  request.FilePath = "/tmp/doc.txt";
  bool asked = false;
  request.OnDetectCP = [&](TObject* sender, std::uint32_t& cp, const TElWideStrings&, const std::string& file) {
    asked = true;
    EXPECT_EQ(sender, nullptr);
    EXPECT_EQ(file, "/tmp/doc.txt");
    cp = 1251;
  };
  RecordingSink sink;
  const TLoadOutcome outcome = ReadDocument(stream, request, sink);
  EXPECT_TRUE(asked);
  EXPECT_EQ(outcome.CodePage, 1251);
  EXPECT_EQ(sink.texts()[0].substr(0, 6), u"\u041F\u0440\u0438\u0432\u0435\u0442");
}

TEST(DocumentReaderTest, DeclaredUtf8IsNotBelievedAgainstTheBytes) {
  TLoadRequest request;
  request.CodePage = 50001;
  request.DefaultEncoding = 1252;
  request.DetectUTF8 = true;
  request.CodePageXML = 65001;
  RecordingSink sink;
  TMemoryStream latin("caf\xE9 cr\xE8me");
  EXPECT_EQ(ReadDocument(latin, request, sink).CodePage, 1252);
  TMemoryStream plain("plain text");
  EXPECT_EQ(ReadDocument(plain, request, sink).CodePage, 65001);
}

TEST(DocumentReaderTest, DeclaredCodePageWithoutConverterIsNotTaken) {
  TLoadRequest request;
  request.CodePage = 50001;
  request.DefaultEncoding = 1252;
  request.DetectUTF8 = true;
  request.CodePageXML = 9999;  // what a file declaring "windows-9999" gives
  for (bool detectAll : {false, true}) {
    request.DetectAll = detectAll;
    TMemoryStream stream("caf\xE9 cr\xE8me br\xFBl\xE9" "e");
    RecordingSink sink;
    const TLoadOutcome outcome = ReadDocument(stream, request, sink);
    EXPECT_NE(outcome.CodePage, 9999) << detectAll;
    EXPECT_TRUE(wexo::platform::isCodePageSupported(outcome.CodePage)) << outcome.CodePage;
    ASSERT_EQ(sink.texts().size(), 1u);
  }
}

TEST(DocumentReaderTest, RandomUtf8ReadsAsItsWholeTextSplitsAtAnyChunkSize) {
  // Mixed text long enough for the wide decoding steps, with ill-formed bytes, overlong forms,
  // encoded surrogates, a mark, and CR, LF and CR LF side by side: read in chunks of any size,
  // the lines and counts are those of the whole text decoded the plain way and split at once.
  static const std::vector<std::string> pieces = {
      "abc", " ", "\t", "\r", "\n", "\r\n", "\xC3\xA9", "\xD0\xB4\xD0\xB0", "\xE6\x96\x87", "\xE2\x80\xA8",
      "\xF0\x9F\x98\x80", "\x80", "\xC0\xAF", "\xED\xA0\x80", "\xE0\x9F\xBF", "\xF4\x90\x80\x80", "\xFF", "\xE2\x82",
      "\xEF\xBB\xBF", "0123456789abcdefghij"};
  std::mt19937 random(2026);
  for (int round = 0; round < 40; ++round) {
    // Without the mark the text starts with a letter: a drawn mark must not begin it.
    std::string bytes = round % 4 == 0 ? "\xEF\xBB\xBF" : "x";
    while (bytes.size() < 300 + static_cast<std::size_t>(round) * 40) bytes += pieces[random() % pieces.size()];
    const std::string_view text = std::string_view(bytes).substr(round % 4 == 0 ? 3 : 0);
    std::u16string units(text.size() + 16, u'\0');
    std::size_t used = 0;
    std::uint64_t invalid = 0;
    units.resize(DecodeUtf8Using(TUtf8Decoder::Plain, reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                                 units.data(), true, used, invalid));
    RecordingSink whole;
    TLineSplitter splitter(whole);
    splitter.Reset(false);
    splitter.Split(units);
    splitter.Finish();
    for (const std::size_t chunk : {std::size_t{5}, std::size_t{97}, std::size_t{1000}, kLoadChunkSize}) {
      const Read r = read(bytes, 65001, chunk);
      EXPECT_EQ(r.sink.lines, whole.lines) << "round " << round << ", chunks of " << chunk;
      EXPECT_EQ(r.outcome.InvalidBytes, invalid) << "round " << round << ", chunks of " << chunk;
      EXPECT_EQ(r.outcome.UseBOM, round % 4 == 0);
      EXPECT_EQ(r.outcome.Totals.CR, splitter.Totals().CR);
      EXPECT_EQ(r.outcome.Totals.LF, splitter.Totals().LF);
      EXPECT_EQ(r.outcome.Totals.CRLF, splitter.Totals().CRLF);
    }
  }
}

namespace {

/** The whole of `bytes` read as UTF-8 the plain way and split at once: what every load must give. */
struct PlainRead {
  std::vector<wexo::test::SplitLine> lines;
  TSplitTotals totals;
  std::uint64_t invalid = 0;
  bool endedWithLoneCR = false;
};

PlainRead plainRead(std::string_view text) {
  PlainRead result;
  std::u16string units(text.size() + 16, u'\0');
  std::size_t used = 0;
  units.resize(DecodeUtf8Using(TUtf8Decoder::Plain, reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                               units.data(), true, used, result.invalid));
  RecordingSink whole;
  TLineSplitter splitter(whole);
  splitter.Reset(false);
  splitter.Split(units);
  splitter.Finish();
  result.lines = whole.lines;
  result.totals = splitter.Totals();
  result.endedWithLoneCR = splitter.EndedWithLoneCR();
  return result;
}

TLoadOutcome readDirect(std::string_view bytes, std::size_t chunkSize, wexo::test::DirectRecordingLineSink& sink) {
  TMemoryStream stream(bytes);
  TLoadRequest request;
  request.CodePage = 65001;
  request.ChunkSize = chunkSize;
  return ReadDocument(stream, request, sink);
}

}  // namespace

TEST(DocumentReaderTest, LinesDecodedStraightIntoPlaceMatchThePlainDecoderAndSplitter) {
  // Random bytes of every kind (ill-formed, overlong, encoded surrogates, four-byte characters,
  // CR, LF and CR LF mixed, separators, lines longer than the sink takes), read at every chunk
  // size from the smallest up, so that a chunk's end falls at every offset: lines, breaks and
  // counts are those of the plain way, whoever took each line.
  static const std::vector<std::string> pieces = {
      "abc", " ", "\t", "\r", "\n", "\r\n", "\n\n", "\r\r\n", "\xC3\xA9", "\xD0\xB4\xD0\xB0", "\xE6\x96\x87\xE5\xAD\x97",
      "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xA6", "\xF0\x9F\x98\x80", "\x80", "\xC0\xAF", "\xC1\xBF", "\xED\xA0\x80",
      "\xE0\x9F\xBF", "\xED\x9F\xBF", "\xF4\x90\x80\x80", "\xF5", "\xFF", "\xE2\x82", "\xC3", "\xEF\xBB\xBF",
      "0123456789abcdefghijklmnopqrstuvwxyz", "\xD1\x82\xD0\xB5\xD0\xBA\xD1\x81\xD1\x82 \xE3\x83\x87\xE3\x83\xBC"};
  std::mt19937 random(4711);
  std::size_t direct = 0;
  for (int round = 0; round < 60; ++round) {
    std::string bytes;
    const std::size_t length = 40 + random() % 260;
    // Some rounds are well-formed text alone, as most files are, so that the wide steps run long.
    const std::size_t kinds = round % 3 == 0 ? 8 : pieces.size();
    while (bytes.size() < length) {
      const std::size_t pick = random() % kinds;
      bytes += pieces[round % 3 == 0 ? std::vector<std::size_t>{0, 1, 3, 4, 5, 8, 9, 10}[pick] : pick];
      if (round % 5 == 1 && random() % 7 == 0) bytes += static_cast<char>(random() & 0xFF);
    }
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.insert(0, "x");  // never a mark by chance
    const PlainRead expected = plainRead(bytes);
    const std::size_t limit = round % 6 == 5 ? 7 : 4096;
    std::vector<std::size_t> chunks;
    for (std::size_t chunk = 4; chunk <= bytes.size() + 1; ++chunk) chunks.push_back(chunk);
    chunks.push_back(kLoadChunkSize);
    for (const std::size_t chunk : chunks) {
      wexo::test::DirectRecordingLineSink sink(limit, round % 2 == 0 ? 48 : 4096);
      const TLoadOutcome outcome = readDirect(bytes, chunk, sink);
      const std::string where = "round " + std::to_string(round) + ", chunks of " + std::to_string(chunk);
      ASSERT_EQ(sink.lines, expected.lines) << where;
      EXPECT_EQ(outcome.CodePage, 65001) << where;
      EXPECT_EQ(outcome.InvalidBytes, expected.invalid) << where;
      EXPECT_EQ(outcome.Totals.CR, expected.totals.CR) << where;
      EXPECT_EQ(outcome.Totals.LF, expected.totals.LF) << where;
      EXPECT_EQ(outcome.Totals.CRLF, expected.totals.CRLF) << where;
      EXPECT_EQ(outcome.Totals.HasTabs, expected.totals.HasTabs) << where;
      EXPECT_EQ(outcome.Totals.LongestLine, expected.totals.LongestLine) << where;
      EXPECT_EQ(outcome.HeldLoneCR, expected.endedWithLoneCR) << where;
      // Each batch's bytes read alone give its lines after an empty one: the bytes run from the
      // break before the first line to the end of the last line's text.
      for (std::size_t b = 0; b < sink.batches.size(); ++b) {
        const auto& batch = sink.batches[b];
        if (b > 0) {
          EXPECT_EQ(batch.Bytes.Begin, sink.batches[b - 1].Bytes.End) << where;
        }
        if (batch.Bytes.Begin < 0) {
          EXPECT_EQ(batch.First, 0u) << where;
          continue;
        }
        const auto begin = static_cast<std::size_t>(batch.Bytes.Begin);
        const PlainRead part = plainRead(bytes.substr(begin, static_cast<std::size_t>(batch.Bytes.End) - begin));
        ASSERT_EQ(part.lines.size(), batch.Count + 1) << where << ", batch " << b;
        EXPECT_TRUE(part.lines[0].text.empty()) << where;
        for (std::size_t k = 0; k < batch.Count; ++k) {
          EXPECT_EQ(part.lines[k + 1], sink.lines[batch.First + k]) << where << ", batch " << b << ", line " << k;
        }
      }
      direct += sink.direct;
    }
  }
  if (TUtf8DirectLines::Available()) {
    EXPECT_GT(direct, 100'000u) << "most lines are taken straight";
  }
}

TEST(DocumentReaderTest, LinesDecodedStraightIntoPlaceAtEveryOffsetOfAMultiByteCharacter) {
  // Well-formed text around one character of each kind, put at every offset of a line long enough
  // to cross several 64-byte blocks: whole characters, cut ones whose next byte is a letter or a
  // break, ones whose values need a look (E0, ED, C0, F0 leads, well-formed or not) and a lone
  // continuation byte.
  static const std::vector<std::string> middles = {
      "\xC3\xA9", "\xE6\x96\x87", "\xE0\xA4\xB9", "\xED\x9F\xBF", "\xF0\x9F\x98\x80", "\xC3", "\xE6\x96", "\xE6",
      "\xC0\xAF", "\xED\xA0\x80", "\xE0\x9F\xBF", "\xE0\xBF\xBF", "\xED\x80\x80", "\x80", "\xE2\x80\xA6"};
  const std::string before = "ab \xD0\xB4\xD0\xB0 c\xE6\x96\x87\xE5\xAD\x97";
  for (const std::string& middle : middles) {
    for (std::size_t offset = 0; offset < 140; ++offset) {
      std::string line;
      while (line.size() < offset) line += before;
      line.resize(offset);
      // A cut-off filler character is cut back to a whole one.
      while (!line.empty() && (static_cast<unsigned char>(line.back()) & 0xC0) == 0x80) line.pop_back();
      if (!line.empty() && static_cast<unsigned char>(line.back()) >= 0xC0) line.pop_back();
      for (const char* after : {"xyz \xD0\xB4\xD0\xB0\xE6\x96\x87 tail\n", "\nnext \xD0\xB4\n"}) {
        std::string bytes = line + middle + after;
        bytes = bytes + bytes + "end\n";
        const PlainRead expected = plainRead(bytes);
        wexo::test::DirectRecordingLineSink sink(4096, 4096);
        const TLoadOutcome outcome = readDirect(bytes, kLoadChunkSize, sink);
        ASSERT_EQ(sink.lines, expected.lines) << "offset " << offset << ", bytes " << testing::PrintToString(bytes);
        EXPECT_EQ(outcome.InvalidBytes, expected.invalid) << offset;
      }
    }
  }
}

TEST(DocumentReaderTest, LinesDecodedStraightIntoPlaceKeepTheHeldTailAndProgress) {
  if (!TUtf8DirectLines::Available()) GTEST_SKIP() << "the processor lacks the wide steps";
  // A character the writer has only begun at the end is held, as the plain way holds it.
  {
    wexo::test::DirectRecordingLineSink sink(4096, 4096);
    const TLoadOutcome outcome = readDirect("line one\nline two\n\xE6\x96", 12, sink);
    EXPECT_EQ(sink.texts(), (Texts{u"line one", u"line two", u"\uFFFD"}));
    EXPECT_EQ(outcome.HeldBytes, 2u);
    EXPECT_EQ(outcome.HeldUnits, 1u);
    EXPECT_EQ(outcome.InvalidBytes, 2u);
    EXPECT_EQ(sink.direct, 2u);
  }
  // Rows of 50 characters and CR LF: reports more than 10,000 and at most 10,052 characters apart,
  // the first at 0 and the last at the end of the stream.
  std::string bytes;
  while (bytes.size() + 52 <= 270'000) bytes.append(50, 'x').append("\r\n");
  TMemoryStream stream(bytes);
  TLoadRequest request;
  request.CodePage = 65001;
  request.ChunkSize = 30'000;
  std::vector<std::pair<std::int64_t, std::int64_t>> reports;
  request.OnProgress = [&](std::int64_t i, std::int64_t len) { reports.emplace_back(i, len); };
  wexo::test::DirectRecordingLineSink sink(4096, 1 << 20);
  (void)ReadDocument(stream, request, sink);
  const auto total = static_cast<std::int64_t>(bytes.size());
  EXPECT_GT(sink.direct, 5000u);
  ASSERT_GE(reports.size(), 3u);
  EXPECT_EQ(reports.front(), std::make_pair(std::int64_t{0}, total));
  EXPECT_EQ(reports.back(), std::make_pair(total, total));
  for (std::size_t i = 1; i + 1 < reports.size(); ++i) {
    EXPECT_GT(reports[i].first - reports[i - 1].first, 10'000) << i;
    EXPECT_LE(reports[i].first - reports[i - 1].first, 10'052) << i;
  }
}
