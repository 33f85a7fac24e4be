// The two-byte pages' table: each unit of the basic plane comes out as the converter writes it,
// and rows of mixed text (line breaks, characters the page lacks, pairs and lone halves of
// surrogates) come out as the row-by-row writer makes them, wherever a stretch begins or ends.
#include "text/loadsave/DoubleByteEncoder.h"

#include "platform/Codec.h"
#include "text/loadsave/TextWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace wexo;

namespace {

// The pages the table serves, and stateless pages that have characters of three or four bytes.
constexpr int kPages[] = {932, 936, 949, 950, 54936, 51932, 20932, 1361, 51949};

std::vector<int> supportedPages() {
  std::vector<int> pages;
  for (const int page : kPages) {
    if (platform::isCodePageSupported(page)) pages.push_back(page);
  }
  return pages;
}

/** Random text in `page`: ASCII words, characters the page holds in two bytes, characters it
 *  lacks, pairs and lone halves of surrogates. */
std::u16string randomText(std::mt19937& random, const std::vector<char16_t>& wide, std::size_t length, bool odd) {
  static const char16_t lacking[] = {0x0E01, 0x10A0, 0x2C00, 0xA000, 0x0F40};
  std::u16string text;
  while (text.size() < length) {
    const unsigned pick = random() % 100;
    if (pick < 40) text += static_cast<char16_t>(0x20 + random() % 0x5F);
    else if (pick < 90) text += wide[random() % wide.size()];
    else if (pick < 95 || !odd) text += lacking[random() % std::size(lacking)];
    else if (pick < 97) text += u"\U0001F600";
    else text += static_cast<char16_t>(random() % 2 != 0 ? 0xD83D : 0xDE00);
  }
  return text;
}

struct Written {
  std::string bytes;
  std::uint64_t lost = 0;
  TTextPosition first;
};

/** `rows` written through the text writer: row by row, or in stretches of `stretch` rows. */
Written write(int page, const std::vector<std::u16string>& rows, std::size_t stretch) {
  Written result;
  TTextWriter writer(TTextForm::CodePage, page, [&](const char* data, std::size_t count) { result.bytes.append(data, count); });
  std::size_t row = 0;
  if (stretch != 0) {
    writer.WriteRow(rows[0], 0, false);
    row = 1;
  }
  while (row < rows.size()) {
    const std::size_t end = stretch == 0 ? row : std::min(rows.size(), row + stretch);
    std::u16string text;
    std::vector<std::uint32_t> lengths;
    for (std::size_t k = row; k < end; ++k) {
      text += rows[k];
      lengths.push_back(static_cast<std::uint32_t>(rows[k].size()));
    }
    if (end > row && writer.WriteLines(text.data(), lengths.data(), lengths.size(), text.size(), TLineBreak::CRLF,
                                       static_cast<std::int64_t>(row))) {
      row = end;
      continue;
    }
    if (row > 0) writer.WriteBreak(TLineBreak::CRLF);
    writer.WriteRow(rows[row], static_cast<std::int64_t>(row), false);
    ++row;
  }
  writer.Finish();
  result.lost = writer.Unencodable();
  result.first = writer.FirstUnencodable();
  return result;
}

}  // namespace

// Eight units a step where the processor allows, and one by one: the same bytes.
class DoubleByteEncoderTest : public ::testing::TestWithParam<bool> {
protected:
  void SetUp() override { FBefore = test_hooks::exchangeDoubleBytePacking(GetParam()); }
  void TearDown() override { test_hooks::exchangeDoubleBytePacking(FBefore); }

private:
  bool FBefore = false;
};

INSTANTIATE_TEST_SUITE_P(Packed, DoubleByteEncoderTest, ::testing::Bool());

TEST_P(DoubleByteEncoderTest, EveryUnitOfTheBasicPlaneComesOutAsTheConverterWritesIt) {
  ASSERT_GE(supportedPages().size(), 4u);
  for (const int page : supportedPages()) {
    SCOPED_TRACE(page);
    const TDoubleByteEncoder* table = TDoubleByteEncoder::For(page);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(TDoubleByteEncoder::For(page), table) << "kept for the process";
    platform::Codec codec(page);
    std::size_t fromTable = 0;
    for (char32_t c = 0; c < 0x10000; ++c) {
      const auto unit = static_cast<char16_t>(c);
      const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
      const std::uint32_t entry = table->Entry(unit);
      if (surrogate) {
        EXPECT_NE(entry & TDoubleByteEncoder::kConverter, 0u) << std::hex << static_cast<unsigned>(c);
      }
      char mine[32] = {};
      std::size_t lost = 0;
      const std::optional<std::size_t> written = table->Encode(&unit, 1, mine, lost);
      EXPECT_EQ(written.has_value(), (entry & TDoubleByteEncoder::kConverter) == 0) << std::hex << static_cast<unsigned>(c);
      if (!written) continue;
      ++fromTable;
      char theirs[32] = {};
      const std::size_t before = codec.unmappableChars();
      const std::size_t expected = codec.encodeInto({&unit, 1}, theirs, true);
      ASSERT_EQ(std::string(mine, *written), std::string(theirs, expected)) << std::hex << static_cast<unsigned>(c);
      ASSERT_EQ(lost, codec.unmappableChars() - before) << std::hex << static_cast<unsigned>(c);
    }
    // All of them in one text, eight or sixteen a step.
    std::u16string all;
    for (char32_t c = 0; c < 0x10000; ++c) {
      if ((table->Entry(static_cast<char16_t>(c)) & TDoubleByteEncoder::kConverter) == 0) all += static_cast<char16_t>(c);
    }
    std::string mine(table->RoomFor(all.size(), 0), '\0');
    std::size_t lost = 0;
    const std::optional<std::size_t> written = table->Encode(all.data(), all.size(), mine.data(), lost);
    ASSERT_TRUE(written.has_value());
    std::size_t expectedLost = 0;
    EXPECT_TRUE(mine.substr(0, *written) == platform::encodeText(page, all, &expectedLost));
    EXPECT_EQ(lost, expectedLost);
    // Only the surrogates are left to the converter.
    EXPECT_EQ(fromTable, 0x10000u - 0x800u);
  }
}

TEST(DoubleByteEncoderPagesTest, OtherPagesHaveNoTable) {
  for (const int page : {1252, 437, 65001, 1200, 12000, 50220, 52936}) {
    if (platform::isCodePageSupported(page)) {
      EXPECT_EQ(TDoubleByteEncoder::For(page), nullptr) << page;
    }
  }
}

// Rows through the text writer in stretches of every length, against the same rows row by row:
// the same bytes, substitutes and first substitute's place; a stretch with a surrogate or a
// longer sequence goes to the converter.
TEST_P(DoubleByteEncoderTest, StretchesOfRowsWriteWhatRowByRowWrites) {
  std::mt19937 random(20261217);
  for (const int page : supportedPages()) {
    SCOPED_TRACE(page);
    const TDoubleByteEncoder* table = TDoubleByteEncoder::For(page);
    ASSERT_NE(table, nullptr);
    std::vector<char16_t> wide;
    for (char32_t c = 0x80; c < 0x10000 && wide.size() < 4000; c += 7) {
      const std::uint32_t entry = table->Entry(static_cast<char16_t>(c));
      if ((entry & (TDoubleByteEncoder::kConverter | TDoubleByteEncoder::kNotHeld)) == 0) wide.push_back(static_cast<char16_t>(c));
    }
    for (const bool odd : {false, true}) {
      std::vector<std::u16string> rows;
      for (int k = 0; k < 120; ++k) {
        // Empty rows, short ones and long ones (ASCII runs of 16 and more among them).
        const std::size_t length = k % 9 == 0 ? 0 : k % 5 == 0 ? 100 + random() % 200 : random() % 40;
        rows.push_back(random() % 4 == 0 ? std::u16string(length, u'x') : randomText(random, wide, length, odd));
      }
      const Written expected = write(page, rows, 0);
      for (const std::size_t stretch : {1u, 2u, 3u, 7u, 16u, 50u, 119u}) {
        const Written got = write(page, rows, stretch);
        EXPECT_TRUE(got.bytes == expected.bytes) << "stretches of " << stretch << (odd ? ", surrogates" : "");
        EXPECT_EQ(got.lost, expected.lost) << stretch;
        EXPECT_EQ(got.first.Line, expected.first.Line) << stretch;
        EXPECT_EQ(got.first.Column, expected.first.Column) << stretch;
        EXPECT_EQ(got.first.Row, expected.first.Row) << stretch;
      }
      if (!odd) {
        if (page != 54936) {
          EXPECT_GT(expected.lost, 0u);
        }
        // Without surrogates the table takes every stretch: the rows written are the converter's.
        std::vector<std::uint32_t> lengths;
        std::u16string text;
        std::string converted;
        for (const std::u16string& row : rows) {
          text += row;
          lengths.push_back(static_cast<std::uint32_t>(row.size()));
          converted += "\r\n" + platform::encodeText(page, row);
        }
        std::string out(table->RoomFor(text.size(), rows.size()), '\0');
        TDoubleByteEncoder::TRowsLoss loss;
        const std::optional<std::size_t> written = table->EncodeRows(text.data(), lengths.data(), rows.size(), "\r\n", 2, out.data(), loss);
        ASSERT_TRUE(written.has_value());
        EXPECT_TRUE(out.substr(0, *written) == converted);
        EXPECT_EQ(loss.Count, expected.lost);
        if (expected.lost != 0) {
          EXPECT_EQ(loss.Row, static_cast<std::size_t>(expected.first.Row));
          EXPECT_EQ(loss.Column, static_cast<std::size_t>(expected.first.Column));
        }
      }
    }
  }
}
