// The reopen's thread: an editor's rows handed to it are written as bytes with the caret's
// offset and their marks noted on that pass, then read again, while the editor holds nothing.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "../MemoTestSupport.h"
#include "../editing/EditingTestSupport.h"
#include "memo/control/QXMemo.h"
#include "memo/hexview/QXHexReopenLoad.h"
#include "memo/hexview/QXHexView.h"
#include "platform/Codec.h"
#include "text/strings/Streams.h"

namespace wexo {
namespace {

class HexReopenThreads : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }

  // Gives the expected byte offset independently of the job, by encoding the text before the caret
  // in one go.
  static std::string EncodedGb18030(std::u16string_view text) {
    platform::Codec codec(54936);
    std::string bytes;
    codec.encode(text, bytes, true);
    return bytes;
  }
};

TEST_F(HexReopenThreads, HandedRowsAreWrittenAndReadAsBytesOnTheThreadWithTheCaretAndTheMarks) {
  TQXMemo memo;
  test::PlainEditor(memo);
  memo.Lines().SetCodePage(54936);
  // Each break belongs to the row it precedes, so the first row has None and the LF stands between
  // the first and second rows.
  test::LoadRows(memo, {u"\u4E2D\u6587", u"ab", u"\u00e9\U0001F600x", u"end"}, {TLineBreak::None, TLineBreak::LF, TLineBreak::CRLF, TLineBreak::CR});
  memo.Lines().GetMutableLineAttribute(2)->Bookmark = 3;
  memo.Lines().GetMutableLineAttribute(3)->SetLinemark(true);
  TMemoryStream whole;
  // The reference bytes have to be saved now, because handing the rows over empties the editor.
  ASSERT_TRUE(memo.Lines().SaveToFile("doc.txt", &whole));
  hexview::THexReopenLoad job(memo.Lines().LoadSettings());
  memo.Lines().HandRowsTo(job.Source());
  EXPECT_EQ(memo.Lines().GetTextWithLinefeeds(), u"") << "the editor keeps nothing";
  memo.SetBinaryMode(true);
  // The settings are taken again after the switch to binary mode, for the read; the job was built
  // with those of the text document.
  TLoadSettings settings = memo.Lines().LoadSettings();
  settings.FileName = "doc.txt";
  job.Start(settings, 3, 2, -1, 0, false);  // after the pair; every break written as the document's CR LF
  TDetachedLoad* load = job.Result();
  ASSERT_NE(load, nullptr) << job.Error();
  EXPECT_TRUE(job.WriteError().empty());
  // Column 3 of row 2 is after é and the two units of the pair. In GB18030 that makes 4 + 2 + 2 +
  // 2 + 2 + 4 = 16 bytes, the lone LF counting as two.
  EXPECT_EQ(job.CaretOffset(), static_cast<std::int64_t>(EncodedGb18030(u"\u4E2D\u6587\r\nab\r\n\u00e9\U0001F600").size()));
  ASSERT_EQ(job.Marks().size(), 2U);
  EXPECT_EQ(std::make_tuple(job.Marks()[0].Row, job.Marks()[0].Bookmark, job.Marks()[0].Linemark), std::make_tuple(2, 3, false));
  // A bookmark of -1 means the row has a line mark only.
  EXPECT_EQ(std::make_tuple(job.Marks()[1].Row, job.Marks()[1].Bookmark, job.Marks()[1].Linemark), std::make_tuple(3, -1, true));
  ASSERT_TRUE(memo.Lines().TakeLoadedDocument(*load, true));
  memo.SetHexView(true);
  // In binary mode a unit is one byte, so the count must equal the size of the saved file.
  ASSERT_EQ(memo.HexViewer().UnitCount(), static_cast<std::int64_t>(whole.View().size()));
  TMemoryStream again;
  ASSERT_TRUE(memo.Lines().SaveToFile("doc.txt", &again));
  EXPECT_EQ(again.View(), whole.View());
}

}  // namespace
}  // namespace wexo
