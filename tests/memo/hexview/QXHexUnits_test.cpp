// The hex view's unit stream, row buffer and layout arithmetic, and the hex view's model under
// random edits against a plain array of units.
#include "memo/hexview/QXHexUnits.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "../MemoTestSupport.h"
#include "../editing/EditingTestSupport.h"
#include "memo/control/QXMemo.h"
#include "memo/hexview/QXHexView.h"

namespace wexo {
namespace {

using hexview::THexLayout;
using hexview::THexRowCursor;
using hexview::TQXHexUnits;

// Each test loads rows into a real editor and reads them back through a fresh unit stream over the
// editor's lines. The layout tests compare that stream and its row buffers with literal strings.
// The model tests drive the hex view by offsets and keys, repeat each edit on a plain string and
// compare the two, so a view whose own state differs from the stored document is caught. The
// application object is made in SetUpTestSuite, which runs before the fixture and its memo member
// are constructed.
class HexUnits : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }
  void SetUp() override { test::PlainEditor(memo); }
  /** Every unit of the document, read in rows of `n` through one carried cursor. */
  std::u16string AllUnits(int n = 16) const {
    // Built anew on each call, so the stream follows the rows and the binary mode as they are
    // after the latest edit.
    const TQXHexUnits units(memo.Lines(), memo.BinaryMode());
    std::u16string out;
    THexRowCursor cursor;
    // Collect appends to out, and the one cursor is passed on from row to row in ascending order.
    // The last call may ask for more units than are left: 4 units with n = 16 take a single call.
    for (std::int64_t start = 0; start < units.Count(); start += n) units.Collect(start, n, cursor, out);
    return out;
  }
  TQXMemo memo;
};

TEST_F(HexUnits, TextModeStreamHasOneUnitPerBreakAndMapsBothWays) {
  test::LoadRows(memo, {u"AB", u"C"});
  const TQXHexUnits units(memo.Lines(), false);
  // Two units of "AB", one for the break and one of "C"; the default break between loaded rows
  // reads as the single unit 12.
  EXPECT_EQ(units.Count(), 4);
  EXPECT_EQ(AllUnits(), (std::u16string{u'A', u'B', 12, u'C'}));
  int x = -1, y = -1;
  // Offset 2 is the break itself and maps to the column after the last character of its row, (2,
  // 0). Offset 3 is the first unit of the next row.
  EXPECT_EQ(units.GetTextPosFromHexPos(2, x, y), 1);
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(2, 0));
  EXPECT_EQ(units.GetTextPosFromHexPos(3, x, y), 2);
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(0, 1));
  EXPECT_EQ(units.GetHexPos(1, 0), 3);
  EXPECT_EQ(units.GetTextPosFromHexPos(99, x, y), 1);  // past the end: the end
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(1, 1));

  // Lone CR and LF breaks keep their own values; a wrap continuation adds nothing.
  test::LoadRows(memo, {u"a", u"b", u"c", u"d"}, {TLineBreak::CRLF, TLineBreak::CR, TLineBreak::LF, TLineBreak::LF});
  // The four units and the two remaining breaks take offsets 0 to 5, so (3, 1), the end of the
  // last row, is offset 6. The break given for the first row has nothing before it and yields no
  // unit.
  memo.Lines().SetLineWrapped(3, true);
  EXPECT_EQ(AllUnits(), (std::u16string{u'a', 13, u'b', 10, u'c', u'd'}));
  EXPECT_EQ(TQXHexUnits(memo.Lines(), false).GetHexPos(3, 1), 6);
  EXPECT_EQ(TQXHexUnits(memo.Lines(), true).Count(), 4);  // binary mode: no break units
}

TEST_F(HexUnits, RowBuffersFollowTheLayoutTable) {
  test::LoadRows(memo, {u"AB", u"C"});
  THexRowCursor cursor;
  const hexview::THexRow text = TQXHexUnits(memo.Lines(), false).BuildRow(0, THexLayout{16, 4, false}, false, cursor);
  // Sixteen units of four digits with a space between them make 16 * 5 - 1 = 79 columns: 20
  // written here and 59 blanks. "<BR>" is as wide as four digits, so the units after a break stay
  // in their columns.
  const std::u16string hexArea = u"0041 0042 <BR> 0043 " + std::u16string(59, u' ');
  EXPECT_EQ(text.Display, u" 00000000 " + hexArea + u"  AB\u00B6C" + std::u16string(12, u' '));
  EXPECT_EQ(text.Filled, 4);

  struct Case {
    std::u16string bytes;
    THexLayout layout;
    std::u16string hexArea;
  };
  // The widths follow from the layout: 16 * 3 - 1 = 47 for single bytes, 8 * 5 - 1 = 39 for byte
  // pairs, 24 * 3 - 1 = 71 for the wide row. The last case gives its length explicitly because its
  // second byte is zero and would otherwise end the literal.
  const std::vector<Case> cases = {
      {u"ABC", {16, 2, true}, u"41 42 43 " + std::u16string(38, u' ')},
      {u"ABCDEFGHIJKLMNOP", {16, 4, true}, u"4142 4344 4546 4748 494A 4B4C 4D4E 4F50"},
      {u"ABC", {16, 4, true}, u"4142 43" + std::u16string(32, u' ')},
      {std::u16string(u"\u00FF\0", 2), {24, 2, true}, u"FF 00 " + std::u16string(65, u' ')},
  };
  for (const Case& c : cases) {
    const std::u16string display = hexview::HexRowDisplay(0, c.bytes, c.layout, false);
    // Checks the table's own padding against the layout first; a miscounted blank would otherwise
    // look like a wrong row.
    ASSERT_EQ(static_cast<int>(c.hexArea.size()), hexview::HexAreaWidth(c.layout));
    EXPECT_EQ(display.substr(10, c.hexArea.size()), c.hexArea);
    // The 12 are a space, eight address digits and a space before the hex area, and two spaces
    // after it. The glyph area keeps its full width even when the row holds fewer bytes.
    EXPECT_EQ(display.size(), 12u + c.hexArea.size() + static_cast<std::size_t>(c.layout.BytesPerRow));
  }
  // An address past eight digits shows all of them.
  EXPECT_EQ(hexview::HexRowDisplay(0x123456789LL, u"A", THexLayout{16, 2, true}, false).substr(0, 11), u" 123456789 ");
}

TEST_F(HexUnits, ColumnsRulersAndRowWidths) {
  for (const THexLayout layout : {THexLayout{16, 2, true}, THexLayout{24, 4, true}, THexLayout{32, 4, false}}) {
    for (int u = 0; u < layout.BytesPerRow; ++u) {
      const int c = hexview::HexColumnFromUnit(layout, u);
      EXPECT_EQ(hexview::UnitFromHexColumn(layout, c), u) << layout.HexChars << ' ' << u;
      // The second digit is the same unit, except in byte pairs, where it rounds to the next byte.
      const bool pairs = layout.Binary && layout.HexChars == 4;
      // In a pair such as "4142" the second digit of byte 0 stands right beside byte 1 and counts
      // as byte 1. The second digit of byte 1 has no byte directly after it and stays with byte 1.
      EXPECT_EQ(hexview::UnitFromHexColumn(layout, c + 1), pairs && u % 2 == 0 ? u + 1 : u);
    }
  }
  EXPECT_EQ(hexview::RulerString(THexLayout{16, 2, true}, u""), u"00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F ");
  // Byte pairs are labelled once per group, by the even byte. In text mode each four-digit unit
  // has its own label, set one column in.
  EXPECT_EQ(hexview::RulerString(THexLayout{16, 4, true}, u"").substr(0, 10), u"00   02   ");
  EXPECT_EQ(hexview::RulerString(THexLayout{16, 4, false}, u"").substr(0, 10), u" 00   01  ");
  // The last of 24 labels starts at 23 * 3 = 69, and 23 is 17 in hex.
  EXPECT_EQ(hexview::RulerString(THexLayout{24, 2, true}, u"").substr(69), u"17 ");
  // Requests are rounded up to 16, 24 or 32 and held within those ends, so zero and negative
  // values give 16.
  for (const auto& [asked, got] : std::vector<std::pair<int, int>>{{0, 16}, {-5, 16}, {16, 16}, {17, 24}, {24, 24}, {25, 32}, {1000, 32}})
    EXPECT_EQ(hexview::SupportedBytesPerRow(asked), got) << asked;
  memo.SetHexBytesPerRow(20);
  EXPECT_EQ(memo.HexBytesPerRow(), 24);
  EXPECT_EQ(memo.HexViewer().BytesPerRow(), 24);
}

TEST_F(HexUnits, GlyphsAndTypableUnits) {
  EXPECT_EQ(hexview::UnitGlyph(12, false, false), u'\u00B6');
  EXPECT_EQ(hexview::UnitGlyph(13, false, false), u'\u00A4');
  EXPECT_EQ(hexview::UnitGlyph(13, false, true), u'.');  // binary mode: a control byte
  EXPECT_EQ(hexview::UnitGlyph(0x80, false, true), u'\u20AC');
  EXPECT_EQ(hexview::UnitGlyph(0x4E2D, false, false), u'\u4E2D');
  EXPECT_FALSE(hexview::IsTypableUnit(0x100, true));
  EXPECT_TRUE(hexview::IsTypableUnit(0xFF, true));
  // D800 and DFFF are the two ends of the surrogate range; E000 is the first unit after it.
  EXPECT_FALSE(hexview::IsTypableUnit(0xD800, false));
  EXPECT_FALSE(hexview::IsTypableUnit(0xDFFF, false));
  EXPECT_TRUE(hexview::IsTypableUnit(0xE000, false));
}

// ---- The view's model under random edits ------------------------------------------------------

class HexModel : public HexUnits {
protected:
  void Type(std::u16string_view keys) {
    // HexKeyPress takes the key by reference and can set it to 0, so each key is copied into a
    // variable it may write to.
    for (char16_t c : keys) memo.HexViewer().HexKeyPress(c);
  }
};

TEST_F(HexModel, BinaryEditsAgreeWithAPlainByteArray) {
  // A fixed seed with plain remainders gives the same edits on every platform, so a failing step
  // number can be run again.
  std::mt19937 random(65);
  memo.SetBinaryMode(true);
  std::u16string bytes;
  for (int i = 0; i < 200; ++i) bytes += static_cast<char16_t>(random() % 256);
  // Rows of 70, 64 and 66 bytes do not end on multiples of 16, so hex rows run across the borders
  // of the stored lines.
  test::LoadRows(memo, {bytes.substr(0, 70), bytes.substr(70, 64), bytes.substr(134)});
  memo.SetHexView(true);
  TQXHexView& hex = memo.HexViewer();
  std::u16string model = bytes;
  auto hexOf = [](int v) { return std::u16string{u"0123456789abcdef"[v >> 4], u"0123456789abcdef"[v & 15]}; };
  for (int step = 0; step < 400; ++step) {
    const std::int64_t size = static_cast<std::int64_t>(model.size());
    // size + 1 lets the caret also land after the last byte, and keeps the divisor above zero when
    // the document is empty.
    const std::int64_t at = static_cast<std::int64_t>(random() % static_cast<unsigned>(size + 1));
    hex.HexGotoAddress(at, false);
    // Set on every step because the text-area edit below leaves the other area active.
    hex.SetActiveArea(true);
    const int op = static_cast<int>(random() % 6);
    const int v = static_cast<int>(random() % 256);
    if (op == 0) {  // insert a byte by its two digits
      memo.SetOverwrite(false);
      Type(hexOf(v));
      model.insert(static_cast<std::size_t>(at), 1, static_cast<char16_t>(v));
    } else if (op == 1) {  // overwrite by two digits (at the end: added)
      memo.SetOverwrite(true);
      Type(hexOf(v));
      if (at < size) model[static_cast<std::size_t>(at)] = static_cast<char16_t>(v);
      else model.push_back(static_cast<char16_t>(v));
    } else if (op == 2) {
      hex.HexKeyDown(Qt::Key_Delete, {});
      if (at < size) model.erase(static_cast<std::size_t>(at), 1);
    } else if (op == 3) {
      hex.HexKeyDown(Qt::Key_Backspace, {});
      if (at > 0) model.erase(static_cast<std::size_t>(at - 1), 1);
    } else if (op == 4) {  // a selection made from the right, deleted
      const std::int64_t from = static_cast<std::int64_t>(random() % static_cast<unsigned>(size + 1));
      // The anchor goes to the higher offset and the caret is then extended down to the lower one.
      // With at = 10 and from = 4, bytes 4 to 9 are selected and six are erased.
      hex.HexGotoAddress(std::max(at, from), false);
      hex.HexGotoAddress(std::min(at, from), true);
      hex.HexKeyDown(Qt::Key_Delete, {});
      if (from != at) model.erase(static_cast<std::size_t>(std::min(at, from)), static_cast<std::size_t>(std::abs(at - from)));
      else if (at < size) model.erase(static_cast<std::size_t>(at), 1);  // nothing selected: the unit at the caret
    } else {  // a byte typed into the text area; a unit over 255 is refused
      memo.SetOverwrite(false);
      hex.SetActiveArea(false);
      char16_t wide = 0x4E2D;
      hex.HexKeyPress(wide);
      // A refused key comes back as 0; the comparison after the step also shows that it inserted
      // nothing.
      EXPECT_EQ(wide, 0);
      // The model inserts c whatever the view does with it, so control values are avoided: 5
      // becomes 32, and 127 becomes 128.
      char16_t c = static_cast<char16_t>(std::max(v, 32));
      if (c == 127) c = 128;
      hex.HexKeyPress(c);
      model.insert(static_cast<std::size_t>(at), 1, c);
    }
    // Stops at the first difference, since every later step would build on documents that no
    // longer match.
    ASSERT_EQ(AllUnits(), model) << "step " << step << " op " << op << " at " << at;
    ASSERT_EQ(hex.UnitCount(), static_cast<std::int64_t>(model.size()));
  }
  // Undo takes every edit back.
  while (memo.CanUndo()) memo.Undo();
  EXPECT_EQ(AllUnits(), bytes);
}

TEST_F(HexModel, TextEditsAgreeWithAPlainUnitArray) {
  std::mt19937 random(165);
  test::LoadRows(memo, {u"alpha", u"", u"\u00E9t\u00E9 \u4E2D", u"z"});
  memo.SetHexView(true);
  TQXHexView& hex = memo.HexViewer();
  std::u16string model = AllUnits();
  // The model starts as a copy of the stream under test, so it is first pinned to a literal. The
  // empty second row shows as two breaks side by side.
  ASSERT_EQ(model, (std::u16string(u"alpha\f\f\u00E9t\u00E9 \u4E2D\fz")));
  for (int step = 0; step < 300; ++step) {
    const std::int64_t size = static_cast<std::int64_t>(model.size());
    const std::int64_t at = static_cast<std::int64_t>(random() % static_cast<unsigned>(size + 1));
    hex.HexGotoAddress(at, false);
    const int op = static_cast<int>(random() % 4);
    memo.SetOverwrite(false);
    if (op == 0) {
      hex.SetActiveArea(false);
      char16_t c = static_cast<char16_t>(u'a' + random() % 26);
      hex.HexKeyPress(c);
      model.insert(static_cast<std::size_t>(at), 1, c);
    } else if (op == 1) {  // a new unit typed as four digits: 4E2D
      hex.SetActiveArea(true);
      for (char16_t c : std::u16string(u"4e2d")) hex.HexKeyPress(c);
      model.insert(static_cast<std::size_t>(at), 1, u'\u4E2D');
    } else if (op == 2) {
      // On a break unit this joins two rows, which in the model is just the erasing of one \f.
      hex.HexKeyDown(Qt::Key_Delete, {});
      if (at < size) model.erase(static_cast<std::size_t>(at), 1);
    } else {
      hex.SetActiveArea(true);
      // Shift+Enter in the hex area inserts a line break, the same unit 12 that the loaded rows
      // have between them.
      hex.HexKeyDown(Qt::Key_Return, Qt::ShiftModifier);
      model.insert(static_cast<std::size_t>(at), 1, u'\f');
    }
    ASSERT_EQ(AllUnits(), model) << "step " << step << " op " << op << " at " << at;
  }
  // A lone surrogate and a control unit are refused.
  hex.SetActiveArea(false);
  char16_t surrogate = 0xD800;
  hex.HexKeyPress(surrogate);
  char16_t control = 7;
  hex.HexKeyPress(control);
  EXPECT_EQ(AllUnits(), model);
}

TEST_F(HexModel, CaretAndSelectionGoAcrossBothWays) {
  test::LoadRows(memo, {u"0123456789abcdefghij", u"xyz"});
  memo.SetSelection(18, 0, 2, 1);  // anchor (18, 0), caret (2, 1)
  memo.SetTextCursorValues(2, 1);
  memo.SetHexView(true);
  TQXHexView& hex = memo.HexViewer();
  // Row 0 holds offsets 0 to 19, its break is 20 and row 1 starts at 21, so column 2 of row 1 is
  // 21 + 2 = 23.
  EXPECT_EQ(hex.CaretOffset(), 23);
  EXPECT_EQ(hex.SelStartOffset(), 18);
  EXPECT_EQ(hex.GetSelText(false), u"ij\r\nxy");
  EXPECT_EQ(hex.GetSelText(true), u"ij\fxy");
  // Counted in units: the break is one, although the text form above writes it as two characters.
  EXPECT_EQ(hex.GetSelectionLength(), 5);
  hex.HexGotoAddress(20, false);
  EXPECT_EQ(hex.CharValueAtCursor(), 12);
  hex.HexGotoAddress(24, false);
  // Offset 24 is the end of the document, where the caret may stand but there is no unit to
  // report.
  EXPECT_EQ(hex.CharValueAtCursor(), -1);
  hex.HexGotoAddress(21, false);
  // Extends back from 21, the start of row 1, to 4. The break at 20 lies inside, so the text
  // selection ends with a line break.
  hex.HexGotoAddress(4, true);
  memo.SetHexView(false);
  EXPECT_EQ(std::make_pair(memo.CurX(), memo.CurY()), std::make_pair(4, 0));
  EXPECT_EQ(memo.GetSelectionText(), u"456789abcdefghij\r\n");
  // Moves stop at the document's end.
  memo.SetHexView(true);
  hex.HexKeyDown(Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(hex.CaretOffset(), 24);
  EXPECT_EQ(hex.AnsiCurY(), 1);
  // With 16 units to a row, offset 24 is hex row 1, column 8, whatever text row it belongs to.
  EXPECT_EQ(hex.AnsiCurX(), 8);
  hex.HexKeyDown(Qt::Key_Down, {});
  hex.HexKeyDown(Qt::Key_Right, {});
  EXPECT_EQ(hex.CaretOffset(), 24);
}

}  // namespace
}  // namespace wexo
