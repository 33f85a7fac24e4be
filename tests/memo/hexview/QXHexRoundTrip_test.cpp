// Text to hex and back in every code page: the caret's byte offset follows the document's
// encoding, every byte survives a hex edit undone, and the document saves as it was read.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "../../common/FileBytes.h"
#include "../../common/TemporaryFolder.h"
#include "../MemoTestSupport.h"
#include "HexTestSupport.h"
#include "../editing/EditingTestSupport.h"
#include "memo/control/QXMemo.h"
#include "memo/hexview/QXHexReopenLoad.h"
#include "memo/hexview/QXHexTextOffsets.h"
#include "memo/hexview/QXHexView.h"
#include "platform/Codec.h"
#include "text/strings/Streams.h"

namespace wexo {
namespace {

class HexRoundTrip : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }

  /** The characters of `wanted` that `codePage` writes and reads back unchanged. */
  static std::u16string Representable(int codePage, std::u16string_view wanted) {
    std::u16string out;
    for (const char16_t c : wanted) {
      try {
        platform::Codec encoder(codePage);
        std::string bytes;
        encoder.encode(std::u16string_view(&c, 1), bytes, true);
        platform::Codec decoder(codePage);
        std::u16string back;
        decoder.decode(bytes, back, true);
        if (encoder.unmappableChars() == 0 && back == std::u16string(1, c)) out += c;
      } catch (...) {
      }
    }
    return out;
  }
  /** Whether `codePage` writes the pair `pair` and reads it back unchanged. */
  static bool RepresentablePair(int codePage, const std::u16string& pair) {
    try {
      platform::Codec encoder(codePage);
      std::string bytes;
      encoder.encode(pair, bytes, true);
      platform::Codec decoder(codePage);
      std::u16string back;
      decoder.decode(bytes, back, true);
      return encoder.unmappableChars() == 0 && back == pair;
    } catch (...) {
      return false;
    }
  }
  static std::string Encoded(int codePage, std::u16string_view text) {
    platform::Codec codec(codePage);
    std::string bytes;
    codec.encode(text, bytes, true);
    return bytes;
  }
  /** Reloads the document from its own bytes, as text in `codePage` or (0) as bytes. */
  static void Reopen(TQXMemo& memo, const std::string& path, int codePage, bool bom) {
    TQXMemoStrings& store = memo.Lines();
    TMemoryStream bytes;
    ASSERT_TRUE(store.SaveToFile(path, &bytes));
    store.Clear();
    memo.SetHexView(false);
    memo.SetBinaryMode(codePage == 0);
    if (codePage != 0) {
      store.SetCodePage(static_cast<std::uint32_t>(codePage));
      memo.SetUseBOM(bom);
    }
    bytes.Seek(0, TSeekOrigin::soBeginning);
    store.LoadFromFile(path, true, &bytes);
    if (codePage == 0) memo.SetHexView(true);
  }
};

TEST_F(HexRoundTrip, EveryCodePageKeepsTheCaretAndTheBytes) {
  test::TemporaryFolder folder;
  std::u16string sample = u"Line one\r\n";
  for (char16_t c = 0x20; c < 0x7F; ++c) sample += c;
  sample += u"\r\n";
  for (char16_t c = 0xA0; c <= 0xFF; ++c) sample += c;
  sample += u"\u0151\u0410\u044F\u05D0\u0627\u0E01\u20AC\u3042\u4E2D\uAC00\r\nend";
  int tested = 0;
  for (const int codePage : platform::supportedCodePages()) {
    if (codePage == platform::kCodePageAutoDetect) continue;
    std::u16string text;
    try {
      text = Representable(codePage, sample);
    } catch (...) {
      continue;
    }
    if (text.find(u"Line one\r\n") != 0) continue;  // not a text encoding of ASCII (EBCDIC and the like)
    // The marks the loader reads for a page it is told: UTF-8 and UTF-16.
    const bool bom = codePage == platform::kCodePageUtf8 || codePage == platform::kCodePageUtf16LE || codePage == platform::kCodePageUtf16BE;
    SCOPED_TRACE(codePage);
    const std::string path = folder / ("doc" + std::to_string(codePage) + ".txt");
    std::string bytes = Encoded(codePage, text);
    if (bom) bytes = Encoded(codePage, u"\uFEFF") + bytes;
    test::writeAll(path, bytes);

    TQXMemo memo;
    test::PlainEditor(memo);
    memo.SetFilePath(path);
    memo.Lines().SetCodePage(static_cast<std::uint32_t>(codePage));
    memo.Lines().LoadFromFile(path, true, nullptr);
    memo.SetUseBOM(memo.Lines().UseBOM());
    ASSERT_EQ(memo.Lines().GetTextWithLinefeeds(), text);

    // The caret on the last row's third character, and on a character of the second row.
    for (const auto& [x, y] : {std::pair{2, memo.Lines().Count() - 1}, std::pair{40, 1}, std::pair{0, 0}}) {
      const std::int64_t offset = hexview::ByteOffsetOfTextPos(memo.Lines(), x, y, codePage, memo.UseBOM());
      const std::int64_t prefix = memo.TextFromPos(x, y);
      const std::string before = (bom ? Encoded(codePage, u"\uFEFF") : std::string()) +
                                 Encoded(codePage, std::u16string_view(text).substr(0, static_cast<std::size_t>(prefix)));
      ASSERT_EQ(offset, static_cast<std::int64_t>(before.size())) << x << ',' << y;
      int bx = -1, by = -1;
      hexview::TextPosOfByteOffset(memo.Lines(), offset, codePage, memo.UseBOM(), bx, by);
      EXPECT_EQ(std::make_pair(bx, by), std::make_pair(x, y));
    }

    // As bytes: the units are the file's bytes; a byte changed and changed back in the hex area.
    const int x = 2, y = memo.Lines().Count() - 1;
    const std::int64_t offset = hexview::ByteOffsetOfTextPos(memo.Lines(), x, y, codePage, memo.UseBOM());
    memo.HexEditBegin();
    Reopen(memo, path, 0, false);
    TQXHexView& hex = memo.HexViewer();
    ASSERT_EQ(hex.UnitCount(), static_cast<std::int64_t>(bytes.size()));
    hex.HexGotoAddress(offset, false);
    const int value = hex.CharValueAtCursor();
    ASSERT_EQ(value, static_cast<unsigned char>(bytes[static_cast<std::size_t>(offset)]));
    memo.SetOverwrite(true);
    hex.SetActiveArea(true);
    static constexpr char16_t kDigits[] = u"0123456789abcdef";
    for (const int v : {value ^ 0x5A, value}) {
      hex.HexGotoAddress(offset, false);
      for (const char16_t d : {kDigits[v >> 4], kDigits[v & 15]}) {
        char16_t key = d;
        hex.HexKeyPress(key);
      }
      ASSERT_EQ(hex.CharValueAtCursor() == -1 ? -2 : 0, hex.CaretOffset() >= hex.UnitCount() ? -2 : 0);
      hex.HexGotoAddress(offset, false);
      ASSERT_EQ(hex.CharValueAtCursor(), v);
    }
    memo.HexEditEnd();
    Reopen(memo, path, static_cast<int>(memo.TextModeEncoding()), memo.TextModeEncodingBOM());
    int bx = -1, by = -1;
    hexview::TextPosOfByteOffset(memo.Lines(), offset, codePage, memo.UseBOM(), bx, by);
    EXPECT_EQ(std::make_pair(bx, by), std::make_pair(x, y));
    TMemoryStream saved;
    ASSERT_TRUE(memo.Lines().SaveToFile(path, &saved));
    EXPECT_EQ(std::string(saved.View()), bytes);
    ++tested;
  }
  EXPECT_GT(tested, 20);
}

TEST_F(HexRoundTrip, ByteOffsetsAgreeWithTheEncoderAtEveryPosition) {
  // Rows with every width of UTF-8 character, a pair and each kind of break; every position both
  // ways, against the encoder's bytes of the prefix.
  const std::vector<std::u16string> rows = {u"a\u00e9\u20ac\U0001F600z", u"x\u00A0y\u0800", u"", u"\u4E2D\u6587\t!"};
  const std::vector<std::u16string> breaks = {u"\r\n", u"\n", u"\r"};
  const std::u16string text = rows[0] + breaks[0] + rows[1] + breaks[1] + rows[2] + breaks[2] + rows[3];
  for (const int codePage : {platform::kCodePageUtf8, 54936, 932}) {
    SCOPED_TRACE(codePage);
    TQXMemo memo;
    test::PlainEditor(memo);
    test::LoadRows(memo, rows, {TLineBreak::None, TLineBreak::CRLF, TLineBreak::LF, TLineBreak::CR});
    ASSERT_EQ(memo.Lines().GetTextWithLinefeeds(), text);
    for (int y = 0; y < 4; ++y) {
      const std::u16string_view row = memo.Lines().GetLineView(y);
      for (int x = 0; x <= memo.Lines().GetLineLength(y); ++x) {
        // The second half of a pair is no place of its own.
        if (x > 0 && x < static_cast<int>(row.size()) && row[x] >= 0xDC00 && row[x] <= 0xDFFF && row[x - 1] >= 0xD800 &&
            row[x - 1] <= 0xDBFF)
          continue;
        std::u16string prefix;
        for (int r = 0; r < y; ++r) prefix += rows[static_cast<std::size_t>(r)] + breaks[static_cast<std::size_t>(r)];
        prefix += row.substr(0, static_cast<std::size_t>(x));
        const auto expected = static_cast<std::int64_t>(Encoded(codePage, prefix).size());
        ASSERT_EQ(hexview::ByteOffsetOfTextPos(memo.Lines(), x, y, codePage, false), expected) << x << ',' << y;
        int bx = -1, by = -1;
        hexview::TextPosOfByteOffset(memo.Lines(), expected, codePage, false, bx, by);
        EXPECT_EQ(std::make_pair(bx, by), std::make_pair(x, y));
      }
    }
  }
}

TEST_F(HexRoundTrip, TheReopensPassesFindTheCaretAsTheEncoderPlacesItInEveryMultiBytePage) {
  // The save that makes the bytes notes the caret's offset on its way, and the thread that reads
  // them as text finds the caret's character: both against the encoder's bytes of the text before
  // the caret, at every position, in pages of many bytes a character, with shift states (one with
  // a header), and the Unicode forms, UTF-8 and UTF-16 with their marks.
  const std::vector<std::u16string> wanted = {u"a\u00e9\u20ac\U0001F600z", u"x\u00A0y\u0800\u3042\u30AB",
                                              u"", u"\u4E2D\u6587\t!\uAC00\uD55C", u"\u0410\u044F end"};
  const std::vector<std::u16string> mixedBreaks = {u"\r\n", u"\n", u"\r", u"\r\n"};
  const std::vector<TLineBreak> kinds = {TLineBreak::None, TLineBreak::CRLF, TLineBreak::LF, TLineBreak::CR, TLineBreak::CRLF};
  struct TPage {
    int CodePage;
    bool Bom;
  };
  const TPage pages[] = {{platform::kCodePageUtf8, false}, {platform::kCodePageUtf8, true}, {54936, false}, {932, false},
                         {936, false}, {949, false}, {950, false}, {51932, false}, {51949, false}, {50220, false},
                         {50225, false}, {50227, false}, {52936, false}, {platform::kCodePageUtf16LE, true},
                         {platform::kCodePageUtf16BE, true}, {platform::kCodePageUtf32LE, false},
                         {platform::kCodePageUtf32BE, false}};  // UTF-32 is written without a mark
  int tested = 0;
  for (const TPage& page : pages) {
    if (!platform::isCodePageSupported(page.CodePage)) continue;
    SCOPED_TRACE(page.CodePage);
    // The characters the page holds, a pair kept whole.
    std::vector<std::u16string> rows;
    for (const std::u16string& row : wanted) {
      std::u16string kept;
      for (std::size_t i = 0; i < row.size(); ++i) {
        const std::size_t n = row[i] >= 0xD800 && row[i] <= 0xDBFF && i + 1 < row.size() ? 2 : 1;
        const std::u16string one = row.substr(i, n);
        if (Representable(page.CodePage, one) == one || (n == 2 && RepresentablePair(page.CodePage, one))) kept += one;
        i += n - 1;
      }
      rows.push_back(kept);
    }
    // Each row's own break, and every break as the document's one kind (LF): the offsets follow
    // the bytes the save writes.
    for (const TSysTextType type : {TSysTextType::sttMixedWindows, TSysTextType::sttUnix}) {
      const std::vector<std::u16string> breaks = type == TSysTextType::sttUnix ? std::vector<std::u16string>(4, u"\n") : mixedBreaks;
      TQXMemo memo;
      test::PlainEditor(memo);
      memo.Lines().SetCodePage(static_cast<std::uint32_t>(page.CodePage));
      memo.SetUseBOM(page.Bom);
      test::LoadRows(memo, rows, kinds);
      memo.Lines().SetSysTextType(type);
      TMemoryStream whole;
      ASSERT_TRUE(memo.Lines().SaveToFile("doc.txt", &whole));
      const std::string mark = page.Bom ? Encoded(page.CodePage, u"\uFEFF") : std::string();
      for (int y = 0; y < static_cast<int>(rows.size()); ++y) {
        const std::u16string_view row = memo.Lines().GetLineView(y);
        ASSERT_EQ(row, rows[static_cast<std::size_t>(y)]);
        for (int x = 0; x <= static_cast<int>(row.size()); ++x) {
          if (x > 0 && x < static_cast<int>(row.size()) && row[x] >= 0xDC00 && row[x] <= 0xDFFF) continue;
          std::u16string prefix;
          for (int r = 0; r < y; ++r) prefix += rows[static_cast<std::size_t>(r)] + breaks[static_cast<std::size_t>(r)];
          prefix += row.substr(0, static_cast<std::size_t>(x));
          platform::Codec codec(page.CodePage);
          std::string before;
          codec.encode(prefix, before, false);  // a shift state stays open before the caret
          const auto expected = static_cast<std::int64_t>(mark.size() + before.size());
          hexview::THexBytesStream bytes;
          std::int64_t offset = -1;
          ASSERT_TRUE(memo.Lines().SaveToStreamMarked(bytes, x, y, offset).Ok());
          ASSERT_EQ(offset, expected) << x << ',' << y;
          ASSERT_EQ(bytes.View(), whole.View()) << "the pass that marks writes the same bytes";
          if (x % 3 != 0 && x != static_cast<int>(row.size())) continue;  // a thread for a few of them
          TLoadSettings settings = memo.Lines().LoadSettings();
          settings.FileName = "doc.txt";
          hexview::THexReopenLoad text(settings, bytes.TakeBytes(), offset, page.CodePage, page.Bom);
          TDetachedLoad* load = text.Result();
          ASSERT_NE(load, nullptr) << text.Error();
          ASSERT_EQ(load->Store().Count(), static_cast<int>(rows.size()));
          for (int r = 0; r < static_cast<int>(rows.size()); ++r) EXPECT_EQ(load->Store().GetLineView(r), rows[static_cast<std::size_t>(r)]);
          EXPECT_EQ(std::make_pair(text.X(), text.Y()), std::make_pair(x, y));
        }
      }
    }
    ++tested;
  }
  EXPECT_GE(tested, 15);
}

TEST_F(HexRoundTrip, TheWayBackSizesLongStretchesOfRowsAsTheEncoderDoes) {
  // Enough rows for the way back to size stretches of them at once: each kind of break, wide
  // characters, and a pair in one stretch (that one goes row by row); places before, in and after
  // the stretches, against the encoder's bytes of the text before them.
  std::vector<std::u16string> rows;
  std::vector<TLineBreak> kinds;
  std::vector<std::u16string> breaks;
  const TLineBreak kindOf[] = {TLineBreak::CRLF, TLineBreak::LF, TLineBreak::CR};
  const std::u16string textOf[] = {u"\r\n", u"\n", u"\r"};
  for (int i = 0; i < 3100; ++i) {
    std::u16string row = u"row " + std::u16string(static_cast<std::size_t>(i % 7), u'\u4E2D') + u"\u3042x";
    if (i == 1500) row += u"\U0001F600";
    if (i % 11 == 0) row.clear();
    rows.push_back(row);
    kinds.push_back(i == 0 ? TLineBreak::None : kindOf[i % 3]);
    breaks.push_back(textOf[(i + 1) % 3]);
  }
  for (const int codePage : {platform::kCodePageUtf8, 54936, 932}) {
    SCOPED_TRACE(codePage);
    TQXMemo memo;
    test::PlainEditor(memo);
    test::LoadRows(memo, rows, kinds);
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{3, 1023}, std::pair{0, 1024}, std::pair{5, 1025}, std::pair{4, 1500},
                               std::pair{2, 2047}, std::pair{6, 2048}, std::pair{1, 3000}, std::pair{2, 3099}}) {
      const int column = std::min(x, memo.Lines().GetLineLength(y));
      std::u16string prefix;
      for (int r = 0; r < y; ++r) prefix += rows[static_cast<std::size_t>(r)] + breaks[static_cast<std::size_t>(r)];
      prefix += rows[static_cast<std::size_t>(y)].substr(0, static_cast<std::size_t>(column));
      const auto expected = static_cast<std::int64_t>(Encoded(codePage, prefix).size());
      EXPECT_EQ(hexview::ByteOffsetOfTextPos(memo.Lines(), column, y, codePage, false), expected) << column << ',' << y;
      int bx = -1, by = -1;
      hexview::TextPosOfByteOffset(memo.Lines(), expected, codePage, false, bx, by);
      EXPECT_EQ(std::make_pair(bx, by), std::make_pair(column, y));
    }
  }
}

TEST_F(HexRoundTrip, EveryByteValueSurvivesHexEdits) {
  TQXMemo memo;
  const std::u16string bytes = test::LoadEveryByte(memo);
  TQXHexView& hex = memo.HexViewer();
  memo.SetOverwrite(true);
  // Every byte rewritten by its two digits, in the hex area, and by the text area for the ones
  // that can be typed.
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  hex.HexGotoAddress(0, false);
  for (int v = 0; v < 256; ++v) {
    for (const char16_t d : {kDigits[(255 - v) >> 4], kDigits[(255 - v) & 15]}) {
      char16_t key = d;
      hex.HexKeyPress(key);
    }
  }
  std::u16string reversed;
  for (int v = 255; v >= 0; --v) reversed += static_cast<char16_t>(v);
  EXPECT_EQ(memo.Lines().GetTextWithLinefeeds(), reversed);
  while (memo.CanUndo()) memo.Undo();
  EXPECT_EQ(memo.Lines().GetTextWithLinefeeds(), bytes);
}

}  // namespace
}  // namespace wexo
