// The hex view's copy-as texts (glyph rows, source arrays, HTML, RTF) and its clipboard: every
// byte value comes back from a copy, and the C array is accepted by the C compiler.
#include "memo/hexview/QXHexCopy.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QProcess>

#include <string>

#include "../../common/FileBytes.h"
#include "../../common/TemporaryFolder.h"
#include "../MemoTestSupport.h"
#include "HexTestSupport.h"
#include "../editing/EditingTestSupport.h"
#include "memo/control/QXMemo.h"
#include "memo/hexview/QXHexView.h"
#include "platform/Codec.h"

namespace wexo {
namespace {

using hexview::ArrayText;
using hexview::THexArrayFormat;
using hexview::THexLayout;

const std::u16string kABC = u"ABC";

TEST(HexCopyArrays, DeclarationsItemsAndTrailers) {
  EXPECT_EQ(ArrayText(THexArrayFormat::C, kABC, true, u"/p", u"now"),
            u"// /p\r\n// now\r\nunsigned char rawData[3] = {\r\n\t0x41, 0x42, 0x43\r\n};\r\n");
  EXPECT_EQ(ArrayText(THexArrayFormat::Pascal, kABC, true, u"/p", u"now"),
            u"// /p\r\n// now\r\nRawData: array[0..2] of Byte = (\r\n  $41, $42, $43\r\n);\r\n");
  EXPECT_EQ(ArrayText(THexArrayFormat::Basic, kABC, true, u"/p", u"now"),
            u"' /p\r\n' now\r\nDim rawData As Byte() = { _\r\n\t&H41, &H42, &H43 _\r\n}\r\n");
  const std::u16string thirteen(13, u'\x01');
  const std::u16string cs = ArrayText(THexArrayFormat::CSharp, thirteen, true, u"", u"");
  EXPECT_NE(cs.find(u"0x01,\r\n\t0x01\r\n};"), std::u16string::npos);  // the 13th item alone
  const std::u16string java = ArrayText(THexArrayFormat::Java, thirteen, true, u"", u"");
  EXPECT_EQ(java.find(u"(byte)0x01,\r\n\t"), java.find(u"(byte)0x01, (byte)0x01, (byte)0x01, (byte)0x01, (byte)0x01, (byte)0x01,\r\n") + 60);
  const std::u16string pascal = ArrayText(THexArrayFormat::Pascal, thirteen + std::u16string(3, u'\x01'), true, u"", u"");
  EXPECT_NE(pascal.find(u"$01,\r\n  $01\r\n);"), std::u16string::npos);  // the break after the 15th
  EXPECT_EQ(ArrayText(THexArrayFormat::Pascal, u"", true, u"", u"").find(u"array[0..-1]") != std::u16string::npos, true);
  // Text mode: 16-bit items, a CR LF as two of them.
  EXPECT_NE(ArrayText(THexArrayFormat::C, u"A\r\nB", false, u"", u"").find(u"unsigned short rawData[4] = {\r\n\t0x0041, 0x000D, 0x000A, 0x0042\r\n"),
            std::u16string::npos);
}

TEST(HexCopyArrays, CArraysCompile) {
  test::TemporaryFolder folder;
  // A path with a break and a trailing backslash must not run the comment into the code.
  const std::vector<std::pair<std::u16string, bool>> cases = {
      {std::u16string(kABC), true}, {u"", true}, {std::u16string(40, u'\xFF'), true}, {u"A\r\nB\u4E2D", false}};
  int i = 0;
  for (const auto& [units, binary] : cases) {
    const std::u16string text = ArrayText(THexArrayFormat::C, units, binary, u"C:\\dir\\\nint x = ;\\", u"1/2/3 4:5:6");
    const std::string path = folder / ("a" + std::to_string(i++) + ".c");
    test::writeAll(path, QString::fromStdU16String(text).toStdString());
    QProcess cc;
    cc.start(QStringLiteral("cc"), {QStringLiteral("-fsyntax-only"), QStringLiteral("-Werror"), QString::fromStdString(path)});
    ASSERT_TRUE(cc.waitForFinished(30000));
    EXPECT_EQ(cc.exitCode(), 0) << cc.readAllStandardError().toStdString() << QString::fromStdU16String(text).toStdString();
  }
}

hexview::THexCopySource sourceOf(std::u16string units, std::int64_t first, bool binary) {
  hexview::THexCopySource s;
  s.Layout = THexLayout{16, binary ? 2 : 4, binary};
  s.Units = std::move(units);
  s.FirstOffset = first;
  s.Ruler = hexview::RulerString(s.Layout, u"");
  s.Path = u"a<b>&\"c\".bin";
  s.FontName = u"Mono{x};";
  return s;
}

TEST(HexCopyPages, HtmlRowsAreIndentedAndEscaped) {
  const std::u16string html = hexview::HtmlText(sourceOf(u"<A", 14, true));
  EXPECT_NE(html.find(u"<title>a&lt;b&gt;&amp;&quot;c&quot;.bin</title>"), std::u16string::npos);
  // The first row is that of the first unit, indented by fourteen blank cells.
  std::u16string indent;
  for (int i = 0; i < 14; ++i) indent += u"&nbsp;&nbsp;&nbsp;";
  EXPECT_NE(html.find(u"<span class=\"address\">00000000: </span><span class=\"hex\">" + indent + u"3C 41 ; </span>"),
            std::u16string::npos);
  EXPECT_NE(html.find(u"&lt;A</span>"), std::u16string::npos);
  // Text mode shows a break as one unit.
  EXPECT_NE(hexview::HtmlText(sourceOf(u"A\fB", 0, false)).find(u"0041 &lt;BR&gt; 0042 "), std::u16string::npos);
  // Right to left and left to right give the same page: the source is in document order.
}

TEST(HexCopyPages, RtfEscapesWideUnitsAndNames) {
  const hexview::TRtfCopy copy = hexview::RtfText(sourceOf(u"A\f\u4E2D", 0, false));
  EXPECT_NE(copy.Rtf.find("\\fcharset0 Mono\\{x\\};}}"), std::string::npos);
  EXPECT_NE(copy.Rtf.find("\\cf3 A\\u182?\\u20013?"), std::string::npos) << copy.Rtf;  // the pilcrow of a break, a CJK unit
  for (const char c : copy.Rtf) EXPECT_LT(static_cast<unsigned char>(c), 0x80);
  EXPECT_NE(copy.Plain.find(u"0041 <BR>; 4E2D "), std::u16string::npos);
  EXPECT_NE(copy.Plain.find(u"A\u00B6\u4E2D"), std::u16string::npos);
  EXPECT_EQ(hexview::GlyphText(std::u16string(20, u'x'), THexLayout{16, 2, true}, false, u"", true),
            std::u16string(16, u'x') + u"\r\n" + std::u16string(4, u'x'));
}

class HexClipboard : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }
};

TEST_F(HexClipboard, EveryByteValueComesBackThroughCopyAndPaste) {
  TQXMemo memo;
  const std::u16string bytes = test::LoadEveryByte(memo);
  TQXHexView& hex = memo.HexViewer();
  hex.SelectAll();
  EXPECT_EQ(memo.CopyToClipboard().View(), bytes);
  hex.HexGotoAddress(256, false);
  memo.PasteFromClipboard(false);
  EXPECT_EQ(memo.Lines().GetTextWithLinefeeds(), bytes + bytes);
  EXPECT_EQ(hex.CaretOffset(), 512);
  // A cut takes the units out; another program's text comes in as ANSI bytes.
  hex.HexGotoAddress(0, false);
  hex.HexGotoAddress(256, true);
  memo.CutToClipboard();
  EXPECT_EQ(memo.Lines().GetTextWithLinefeeds(), bytes);
  platform::setAnsiCodePage(1252);
  QGuiApplication::clipboard()->setText(QStringLiteral("\u20ACz"));
  hex.HexGotoAddress(0, false);
  memo.PasteFromClipboard(false);
  EXPECT_EQ(memo.Lines().GetTextWithLinefeeds().substr(0, 3), std::u16string(u"\x80z\0", 3));
}

}  // namespace
}  // namespace wexo
