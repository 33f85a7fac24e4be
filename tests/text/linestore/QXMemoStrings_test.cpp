// The line store's rows, attributes, notifications and storage: sections over one fixture, and a
// model-based randomized test against a plain vector of rows.
#include "text/linestore/QXMemoStrings.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <random>
#include <thread>

#include "LineStoreTestHost.h"
#include "platform/LargeMemory.h"

using namespace wexo;
using wexo::testing::LineStoreTestHost;
using wexo::testing::RowsOf;
using wexo::testing::TinyStorage;

namespace {

// Adds two event counters to the shared fixture. They stay at zero until a test calls CountEvents,
// so a test that fills the store first leaves those rows out of its counts.
class LineStore : public wexo::testing::StoreFixture {
protected:
  int changing = 0;
  int changed = 0;
  // The handlers capture this and write to the fixture's own counters. A test that sets its own
  // OnChange handler does so instead of calling this.
  void CountEvents() {
    store.SetOnChanging([this](TObject*) { ++changing; });
    store.SetOnChange([this](TObject*) { ++changed; });
  }
};

}  // namespace

// ---- Attributes --------------------------------------------------------------------------------

TEST_F(LineStore, NewAttributesTakeTheirBreakFromTheDocumentType) {
  struct Case {
    TSysTextType type;
    bool cr;
    bool lf;
  };
  // A mixed document type must give the same break as its plain counterpart: the Mac types CR
  // alone, the Unix types LF alone, the Windows types both.
  for (const Case c : {Case{TSysTextType::sttMac, true, false}, Case{TSysTextType::sttMixedMac, true, false},
                       Case{TSysTextType::sttUnix, false, true}, Case{TSysTextType::sttMixedUnix, false, true},
                       Case{TSysTextType::sttWindows, true, true}, Case{TSysTextType::sttMixedWindows, true, true}}) {
    store.SetSysTextType(c.type);
    const auto attr = store.CreateAttribute();
    EXPECT_EQ(attr->LinefeedCR(), c.cr);
    EXPECT_EQ(attr->LinefeedLF(), c.lf);
    // Rows pile up over the loop, so the last row is the one made under the type just set; the
    // checks below read that row and not row 0.
    store.DoAdd(u"row");
    EXPECT_EQ(store.GetLineAttribute(store.Count() - 1).LinefeedCR(), c.cr);
    EXPECT_EQ(store.GetLinefeedLF(store.Count() - 1), c.lf);
  }
}

TEST_F(LineStore, NewRowsHaveTheResetValues) {
  Fill({u"a"});
  const TAttribute* shared = &store.GetLineAttribute(0);
  // Both pointers are evaluated before the loop body runs. The shared default is therefore read
  // after row 0 has got an attribute of its own, and must still be there with its values
  // unchanged.
  for (const TAttribute* attr : {shared, static_cast<const TAttribute*>(store.GetMutableLineAttribute(0))}) {
    EXPECT_EQ(attr->Bookmark, -1);
    EXPECT_EQ(attr->UndoNr, -1);
    EXPECT_EQ(attr->ChangeLastSavedAt, -100);
    EXPECT_EQ(attr->NodeLevel, -1);
    EXPECT_EQ(attr->TempNodeLevel, -1);
    EXPECT_EQ(attr->Rgn_Level, -1);
    EXPECT_EQ(attr->TempRgn_Level, -1);
    EXPECT_TRUE(attr->Enabled);
  }
  // Starts as true so that the false checked below must have been written by the call.
  bool valid = true;
  const TStyle style = store.GetLineStyle(0, valid);
  EXPECT_FALSE(valid);
  EXPECT_EQ(style.NodeSection, -1);
  EXPECT_EQ(style.Properties.BracketId, -1);
}

// CopyAttribute accepts null and then returns a fresh attribute with the reset values. From a
// source it takes the fields that belong to the row and leaves the rest at their defaults.
TEST_F(LineStore, CopyAttributeNeverCopiesTheLexerStateOrTheScannerFields) {
  const auto reset = store.CopyAttribute(nullptr);
  EXPECT_EQ(reset->Bookmark, -1);
  EXPECT_EQ(reset->UndoNr, -1);
  TAttribute source;
  source.Bookmark = 4;
  source.SetLinemark(true);
  source.LineNr = 12;
  source.Indent = 7;
  source.TodoId = 3;
  source.SelNodeTopIdNr = 9;
  source.ExpandingClip = true;
  source.Braces1 = u"((";
  source.NodeTopIdNrList = {1, 2};
  const auto copy = store.CopyAttribute(&source);
  EXPECT_EQ(copy->Bookmark, 4);
  EXPECT_TRUE(copy->Linemark());
  EXPECT_EQ(copy->LineNr, 12);
  EXPECT_EQ(copy->Braces1, u"((");
  EXPECT_EQ(copy->NodeTopIdNrList, (std::vector<std::int32_t>{1, 2}));
  // The source holds 7, 3, 9 and true in these four fields, so the zeros and the false show that
  // they were left out of the copy.
  EXPECT_EQ(copy->Indent, 0);
  EXPECT_EQ(copy->TodoId, 0);
  EXPECT_EQ(copy->SelNodeTopIdNr, 0);
  EXPECT_FALSE(copy->ExpandingClip);
}

TEST_F(LineStore, SetLineAttributeKeepsTheRowsBreakStyleAndPlaceholderState) {
  store.SetSysTextType(TSysTextType::sttUnix);
  Fill({u"a", u"b"});
  // This pointer is used again after SetLineStyle, so the test also relies on a style change
  // leaving the row's attribute object where it is.
  TAttribute* row = store.GetMutableLineAttribute(1);
  TStyle state = StartOfDocumentStyle();
  state.NodeSection = 8;
  store.SetLineStyle(1, state);
  row->TodoId = 5;
  TAttribute value;
  // The value carries CR without LF, the opposite of the Unix row's break, so a copied break would
  // show up in both checks below.
  value.SetLinefeedCR(true);
  value.SetLinefeedLF(false);
  value.Enabled = false;
  value.Bookmark = 2;
  value.TodoId = 9;
  value.SetValue(taHidden, true);
  store.SetLineAttribute(1, value);
  const TAttribute& after = store.GetLineAttribute(1);
  EXPECT_EQ(after.Bookmark, 2);
  EXPECT_FALSE(after.LinefeedCR());
  EXPECT_TRUE(after.LinefeedLF());
  EXPECT_TRUE(after.Enabled);
  EXPECT_EQ(store.GetStoredLineStyle(1).NodeSection, 8);
  EXPECT_EQ(after.TodoId, 5);
  EXPECT_TRUE(after.Hidden());
  EXPECT_EQ(store.VisibleCount(), 1);  // kept exact, also when Hidden comes in with a copy
  store.SetLineAttribute(7, value);    // outside: nothing
  EXPECT_EQ(store.Count(), 2);
  // A line separator is neither CR nor LF, so it shows that the break is kept as a kind and not
  // just as two flags.
  store.SetLineBreakBefore(0, TLineBreak::LineSeparator);
  store.SetLineAttribute(0, value);
  EXPECT_EQ(store.GetLineBreakBefore(0), TLineBreak::LineSeparator);  // any kind of break stays
  store.SetLinefeedFlags(0, true, false);
  EXPECT_EQ(store.GetLineBreakBefore(0), TLineBreak::CR);  // and a CR or LF break replaces it
}

TEST_F(LineStore, DefaultRowsShareOneImmutableAttributeUntilWritten) {
  Fill({u"a", u"b", u"c"});
  // Compares addresses, not values: rows with default attributes refer to one object and cost no
  // allocation per row.
  EXPECT_EQ(&store.GetLineAttribute(0), &store.GetLineAttribute(2));
  // The first request for a mutable attribute gives row 1 its own object. Writing through the
  // shared one would put the bookmark on rows 0 and 2 as well.
  store.GetMutableLineAttribute(1)->Bookmark = 3;
  EXPECT_EQ(store.GetLineAttribute(1).Bookmark, 3);
  EXPECT_EQ(store.GetLineAttribute(0).Bookmark, -1);
  EXPECT_NE(&store.GetLineAttribute(1), &store.GetLineAttribute(0));
}

TEST_F(LineStore, ARowChangedOnceKeepsItsMarkWithoutAnObject) {
  // Builds an attribute whose difference from the default is the change mark and its count. A
  // count of 1 is the common case that the store keeps without an object; 2 needs one.
  auto changed = [&](int history) {
    std::unique_ptr<TAttribute> attr = store.CreateAttribute();
    attr->SetChanged(true);
    attr->ChangeHistory = history;
    return attr;
  };
  store.AddLine(u"once", changed(1));
  store.AddLine(u"once too", changed(1));
  store.AddLine(u"twice", changed(2));
  Fill({u"plain"});
  EXPECT_EQ(&store.GetLineAttribute(0), &store.GetLineAttribute(1));  // one shared default
  EXPECT_NE(&store.GetLineAttribute(0), &store.GetLineAttribute(3));
  for (const int row : {0, 1}) {
    EXPECT_TRUE(store.GetLineAttribute(row).Changed()) << row;
    EXPECT_EQ(store.GetLineAttribute(row).ChangeHistory, 1) << row;
  }
  EXPECT_EQ(store.GetLineAttribute(2).ChangeHistory, 2);
  // Assigning such a value to an existing row must also lead back to the shared object, not just
  // adding a row with it.
  store.SetLineAttribute(3, *changed(1));
  EXPECT_EQ(&store.GetLineAttribute(3), &store.GetLineAttribute(0));
  // Row 0 leaves the shared object on this write. Row 1 still refers to it and must go on reading
  // a history of 1.
  store.GetMutableLineAttribute(0)->ChangeHistory = 5;
  EXPECT_EQ(store.GetLineAttribute(0).ChangeHistory, 5);
  EXPECT_EQ(store.GetLineAttribute(1).ChangeHistory, 1);
  EXPECT_TRUE(store.CopyAttribute(&store.GetLineAttribute(1))->Changed());
  // A plain default attribute takes the mark off again, so the row returns from "changed once" to
  // "unchanged".
  store.SetLineAttribute(1, *store.CreateAttribute());
  EXPECT_FALSE(store.GetLineAttribute(1).Changed());
  EXPECT_EQ(store.GetLineAttribute(1).ChangeHistory, 0);
}

// Reads outside the rows refer to one common default object, whatever the index, and the mutable
// getters return null. Callers have to test for null before they write.
TEST_F(LineStore, OutOfRangeAttributeReadsHandOutNothingToFree) {
  Fill({u"a"});
  const TAttribute& outside = store.GetLineAttribute(5);
  EXPECT_EQ(&outside, &store.GetLineAttribute(-1));
  EXPECT_EQ(&outside, &store.GetLineAttributeFromThread(9));
  EXPECT_EQ(outside.Bookmark, -1);
  EXPECT_EQ(store.GetMutableLineAttribute(5), nullptr);
  EXPECT_EQ(store.GetMutableLineAttributeFromThread(-1), nullptr);
  EXPECT_EQ(store.GetLineAttributeObject(5)->UndoNr, -1);
}

TEST_F(LineStore, WrappedAndHiddenWrittenThroughAnAttributeReachTheIndexes) {
  host.wordWrap = true;
  Fill({u"ab", u"cd", u"ef"});
  store.GetMutableLineAttribute(1)->SetWrapped(true);
  EXPECT_TRUE(store.IsLineWrapped(1));
  EXPECT_EQ(store.GetWrapIndex(1), 2);
  std::int64_t pos = 0;
  store.GetCharPosFromXY(0, 2, pos);
  EXPECT_EQ(pos, 2 + 2 + 2);  // no break before the continuation row
  store.GetMutableLineAttribute(2)->SetValue(taHidden, true);
  EXPECT_EQ(store.VisibleCount(), 2);
  EXPECT_TRUE(store.GetHiddenLine(2));
  // The opposite direction: a change made through the store must be visible in the attribute, and
  // the line index must follow it.
  store.SetLineWrapped(1, false);
  EXPECT_FALSE(store.GetLineAttribute(1).Wrapped());
  EXPECT_EQ(store.GetWrapIndex(1), 1);
}

TEST_F(LineStore, HiddenRowsKeepVisibleCount) {
  Fill({u"a", u"b", u"c"});
  store.SetHiddenLine(1, true);
  // Hiding a row that is already hidden must not count twice; a plain decrement on each call would
  // give 1 here.
  store.SetHiddenLine(1, true);
  EXPECT_EQ(store.VisibleCount(), 2);
  store.SetHiddenLine(1, false);
  EXPECT_EQ(store.VisibleCount(), 3);
  store.SetHiddenLine(2, true);
  // The deleted row was hidden, so the visible count stays 2 while the row count drops from 3 to
  // 2.
  store.DoDelete(2);
  EXPECT_EQ(store.VisibleCount(), 2);
  store.SetHiddenLine(9, true);
  EXPECT_FALSE(store.GetHiddenLine(9));
}

TEST_F(LineStore, LineStyleIsCopiedWhole) {
  Fill({u"a", u"b"});
  TStyle style;
  style.NodeSection = 3;
  style.Block.HereDocString = u"EOF";
  style.Properties.SetValue(spInComment, true);
  store.SetLineStyle(1, style);
  EXPECT_EQ(store.GetStoredLineStyle(1), style);
  // Row 4 does not exist. The write is dropped, and row 0 is checked to show that it did not land
  // on a neighbour.
  store.SetLineStyle(4, style);
  EXPECT_EQ(store.GetStoredLineStyle(0).NodeSection, -1);
}

TEST_F(LineStore, BitAccessorsUseTheIndexModulo32) {
  TTextAttribute attr;
  // 33 modulo 32 is 1, so this sets bit 1, which is the ChangeSaved flag, and the whole word reads
  // 1 << 1 = 2.
  attr.SetValue(33, true);
  EXPECT_TRUE(attr.GetValue(1));
  EXPECT_TRUE(attr.ChangeSaved());
  EXPECT_EQ(attr.BooleanArray(), 2u);
  // 34 modulo 32 is 2, which is LinefeedCR in the second word. That word then reads 1 << 2 = 4,
  // and setting bit 20 below must leave it at 4.
  attr.SetValue2(34, true);
  EXPECT_TRUE(attr.LinefeedCR());
  attr.SetValue2(20, true);  // no such bit in the 16-bit word
  EXPECT_EQ(attr.BooleanArray2(), 4u);
  TStyle style;
  style.SetValue(32 + 2, true);
  EXPECT_TRUE(style.GetValue(2));
  EXPECT_EQ(style.Flags(), 4u);
  // 40 modulo 32 is 8: the nested properties follow the same index rule as the style itself.
  style.Properties.SetValue(40, true);
  EXPECT_TRUE(style.Properties.GetValue(8));
}

TEST_F(LineStore, ClearStyleResetsTheLexerState) {
  TStyle style;
  style.SetValue(sfCachedValid, true);
  style.Properties.ScriptType = TScriptType::scPHP;
  style.Properties.BracketId = 2;
  style.Block.Cache = {1, 2};
  style.Block.Id = 4;
  style.NodeStyles.resize(2);
  // The second argument decides about NodeStyles alone: false keeps the two entries while the rest
  // of the lexer state is reset, true empties the list too.
  ClearStyle(style, false);
  EXPECT_FALSE(style.CachedValid());
  EXPECT_EQ(style.Properties.ScriptType, TScriptType::scNone);
  EXPECT_EQ(style.Properties.BracketId, -1);
  EXPECT_TRUE(style.Block.Cache.empty());
  EXPECT_EQ(style.Block.Id, -1);
  EXPECT_EQ(style.NodeStyles.size(), 2u);
  ClearStyle(style, true);
  EXPECT_TRUE(style.NodeStyles.empty());
}

// ---- Row primitives ----------------------------------------------------------------------------

TEST_F(LineStore, ReadersNeverRaise) {
  Fill({u"ab"});
  EXPECT_EQ(store.Get(-1), u"");
  EXPECT_EQ(store.Get(1), u"");
  EXPECT_EQ(store.GetLineLength(store.Count()), 0);
  // Character positions count from 1, so in "ab" the position 0 is before the row, 2 is the "b"
  // and 3 is past the end. Positions outside give a zero unit, not an exception.
  EXPECT_EQ(store.GetCharAt(0, 0), 0);
  EXPECT_EQ(store.GetCharAt(0, 2), u'b');
  EXPECT_EQ(store.GetCharAt(0, 3), 0);
  EXPECT_EQ(store.GetCharAt(4, 1), 0);
  EXPECT_EQ(store.GetLineStringFromThread(3), u"");
  // The 7 is a marker: for a row that does not exist the out parameter must be left as the caller
  // set it.
  int lines = 7;
  EXPECT_EQ(store.GetUnwrappedLineFromThread(3, lines), u"");
  EXPECT_EQ(lines, 7);
}

TEST_F(LineStore, PutRaisesTheListErrors) {
  Fill({u"a"});
  // The inner handler checks the message and throws again, so that EXPECT_THROW still sees the
  // exception and checks its type.
  EXPECT_THROW(
      {
        try {
          store.Put(1, u"x");
        } catch (const EStringListError& e) {
          EXPECT_STREQ(e.what(), "List index out of bounds (1)");
          throw;
        }
      },
      EStringListError);
  EXPECT_THROW(store.SetLineString(-1, u"x"), EStringListError);
  // A sorted list refuses Put even for a valid index, since a text put at a given place could
  // break the order. Row 0 must keep its old text.
  store.SetSorted(true);
  try {
    store.Put(0, u"x");
    FAIL();
  } catch (const EStringListError& e) {
    EXPECT_STREQ(e.what(), "Operation not allowed on sorted list");
  }
  EXPECT_EQ(store.Get(0), u"a");
}

TEST_F(LineStore, RowEditsStayInsideTheRow) {
  Fill({u"hello"});
  // Positions count from 1 and the result is the row's new length: "XY" goes in before the third
  // unit, giving "heXYllo" with 7 units.
  EXPECT_EQ(store.InsertAt(0, u"XY", 3), 7);
  EXPECT_EQ(store.Get(0), u"heXYllo");
  // A position past the end is pulled back to the end, so 99 appends.
  EXPECT_EQ(store.InsertAt(0, u"!", 99), 8);
  EXPECT_EQ(store.Get(0), u"heXYllo!");
  EXPECT_EQ(store.DeleteAt(0, 3, 2), 6);
  EXPECT_EQ(store.Get(0), u"hello!");
  // The length is cut to what is there: from position 5 of "hello!" just two units remain, and 4
  // are left.
  EXPECT_EQ(store.DeleteAt(0, 5, 100), 4);
  EXPECT_EQ(store.Get(0), u"hell");
  // Overwriting does not lengthen the row. "OW" replaces positions 3 and 4 of "hell", and "XYZ"
  // falls off the end.
  store.OverWriteAt(0, u"OWXYZ", 3);
  EXPECT_EQ(store.Get(0), u"heOW");
  // The text is laid out from position 0, so its "a" falls before the row and is dropped, while
  // "b" lands on position 1.
  store.OverWriteAt(0, u"ab", 0);  // position 0 is outside the row
  EXPECT_EQ(store.Get(0), u"beOW");
  EXPECT_EQ(store.InsertAt(3, u"x", 1), 0);
  EXPECT_EQ(store.DeleteAt(3, 1, 1), 0);
  store.DoAdd(u"tail");
  // Appends the text of row 1 to row 0, and leaves row 1 as it was.
  store.CopyLineTo(1, 0);
  EXPECT_EQ(store.Get(0), u"beOWtail");
  store.SetAt(1, u"new");
  store.SetAt(5, u"nothing");
  EXPECT_EQ(RowsOf(store), (std::vector<std::u16string>{u"beOWtail", u"new"}));
  std::u16string buffer = u"xy";
  // The return value is the length of the text. The buffer's old content is replaced and it is
  // sized with room to spare: 8 units of text plus 100 give 108.
  EXPECT_EQ(store.GetBuffer(0, buffer), 8);
  EXPECT_EQ(buffer.size(), 108u);
  EXPECT_EQ(buffer.substr(0, 8), u"beOWtail");
}

// Typing grows a row where it lies when it is the newest text, else it moves to new room; either
// way the other rows keep their text, at the row's start, middle and end.
TEST_F(LineStore, InsertsGrowTheRowInPlaceOrMoveItAndLeaveTheOthers) {
  Fill({u"first", u"second", u"third"});
  store.Put(2, u"third row made last");  // the newest text: it can grow in place
  std::u16string expected[] = {u"first", u"second", u"third row made last"};
  for (int round = 0; round < 40; ++round) {
    for (const int row : {0, 2}) {
      std::u16string& want = expected[row];
      // Cycles through the start, the middle and the end of the row, so that the units behind the
      // insertion point have to be shifted by differing amounts.
      const std::size_t at = round % 3 == 0 ? 0 : round % 3 == 1 ? want.size() / 2 : want.size();
      // Even rounds insert one ASCII unit, odd rounds two Cyrillic ones, so both the size of the
      // growth and the kind of text vary.
      const std::u16string piece = round % 2 == 0 ? u"k" : u"\u0434\u0434";
      want.insert(at, piece);
      EXPECT_EQ(store.InsertAt(row, piece, static_cast<int>(at) + 1), static_cast<int>(want.size()));
    }
    // Another row's text views into the same store: taken before the row moves.
    const std::u16string_view middle = store.GetLineView(1);
    // The expected text is built first, while the view is certainly valid. The insert below may
    // move text, after which the view must not be read.
    expected[0].insert(0, middle.substr(0, 2));
    // The source is a view into the store that is being changed, so the insert has to take the two
    // units before it moves or frees anything.
    store.InsertAt(0, middle.substr(0, 2), 1);
    EXPECT_EQ(RowsOf(store), (std::vector<std::u16string>{expected[0], expected[1], expected[2]})) << round;
  }
}

// A row built by appending to its end (a join of many lines) or cut at its end is written only
// where it changes: a long row that has to move takes room to grow behind it, so that it moves a
// few times in all, not once an append; every row keeps its text, with tails taken from any row.
TEST_F(LineStore, ARowPutByItsTailGrowsInPlaceAndMovesAFewTimesInAll) {
  // The store's own sizes of text chunks (the fixture's tiny ones would move every row).
  TQXMemoStrings store{&host};
  for (const std::u16string_view row : {u"head", u"donor row", u"last"}) store.DoAdd(row);
  std::vector<std::u16string> expected = {u"head", u"donor row", u"last"};
  int moves = 0;
  // The address of the row's text stands for its place in the store; a change between two rounds
  // means that the row was moved.
  const char16_t* at = store.GetLineView(0).data();
  for (int k = 0; k < 3000; ++k) {
    const std::u16string piece(100, static_cast<char16_t>(u'a' + k % 26));
    expected[0] += piece;
    // The second argument is the number of units to keep, and the piece goes behind them. The
    // expected text already holds the piece, so its size less the piece is the old length.
    store.PutRowTail(0, expected[0].size() - piece.size(), piece);
    // True for six values of k, from 0 to 2500. Each adds 5 units of the donor row and 7 of the
    // row itself, taken as views into the store.
    if (k % 500 == 0) {
      // A tail from another row, and one from the row itself.
      expected[0] += u"donor";
      store.PutRowTail(0, store.GetLineLength(0), store.GetLineView(1).substr(0, 5));
      const std::u16string own = expected[0].substr(10, 7);
      expected[0] += own;
      store.PutRowTail(0, store.GetLineLength(0), store.GetLineView(0).substr(10, 7));
    }
    if (store.GetLineView(0).data() != at) ++moves;
    at = store.GetLineView(0).data();
  }
  ASSERT_EQ(RowsOf(store), expected);
  // One move per append would make 3,000. Doubling the room from 100 units up to 300,000 takes
  // about 12 steps, so the limit asks for room that grows with the row.
  EXPECT_LE(moves, 12) << "300,000 units appended a hundred at a time";
  // Cut at the end with a new end from inside the row.
  expected[0] = expected[0].substr(0, 250000) + expected[0].substr(5000, 30);
  // Cuts the row to 250,000 units and puts 30 of its own earlier units behind them, so source and
  // target are the same row.
  store.PutRowTail(0, 250000, store.GetLineView(0).substr(5000, 30));
  EXPECT_EQ(RowsOf(store), expected);
  // Past the end the row is kept whole; an empty row takes a tail.
  store.PutRowTail(2, 99, u"!");
  // Keeping 0 units and adding nothing empties the row; the next call then gives a tail to an
  // empty row.
  store.PutRowTail(1, 0, u"");
  store.PutRowTail(1, 0, u"x");
  expected[2] += u"!";
  expected[1] = u"x";
  EXPECT_EQ(RowsOf(store), expected);
  EXPECT_THROW(store.PutRowTail(3, 0, u"x"), std::exception);
  // Room made ahead: the row moves once, while it is short, and then grows to it in place.
  store.ReserveRowRoom(2, 60000);
  const char16_t* reserved = store.GetLineView(2).data();
  EXPECT_EQ(RowsOf(store), expected);
  for (int k = 0; k < 500; ++k) {
    const std::u16string piece(100, static_cast<char16_t>(u'A' + k % 26));
    expected[2] += piece;
    store.PutRowTail(2, expected[2].size() - piece.size(), piece);
    // Asking again for room that is already there must do nothing. A move on this call would
    // change the address compared after the loop.
    store.ReserveRowRoom(2, 60000);
  }
  EXPECT_EQ(store.GetLineView(2).data(), reserved);
  EXPECT_EQ(RowsOf(store), expected);
  // Cut at its end, and a part of it put there again: in place.
  expected[2] = expected[2].substr(0, expected[2].size() - 40) + expected[2].substr(7, 3);
  // Drops the last 40 units and adds 3 from the front of the same row. The row gets shorter, so
  // there is no reason for it to move.
  store.PutRowTail(2, store.GetLineLength(2) - 40, store.GetLineView(2).substr(7, 3));
  EXPECT_EQ(store.GetLineView(2).data(), reserved);
  EXPECT_EQ(RowsOf(store), expected);
}

// The views passed here point into the row being edited. An edit has to behave as if it had copied
// its argument before the first write.
TEST_F(LineStore, RowEditsMayTakeTheirTextFromTheSameRow) {
  Fill({u"abcdef"});
  store.InsertAt(0, store.GetLineView(0).substr(2, 2), 1);
  EXPECT_EQ(store.Get(0), u"cdabcdef");
  store.SetAt(0, store.GetLineView(0).substr(3));
  EXPECT_EQ(store.Get(0), u"bcdef");
  // Source and target overlap by one unit. Copying from the front within the row would smear the
  // first letter into "bbbbb"; the right result is "b" followed by "bcde".
  store.OverWriteAt(0, store.GetLineView(0), 2);
  EXPECT_EQ(store.Get(0), u"bbcde");
}

TEST_F(LineStore, TabsAreExpandedOnlyWhenTheEditorAsks) {
  Fill({u"x"});
  store.SetLineString(0, u"a\tb");
  EXPECT_EQ(store.Get(0), u"a\tb");
  // With preserveTab off, a tab is filled with spaces up to the next stop of 4 columns: three
  // after "a", four at the start of a row. Rows already stored are not touched by the switch.
  host.preserveTab = false;
  store.SetLineString(0, u"a\tb");
  EXPECT_EQ(store.Get(0), u"a   b");
  std::u16string buffer = u"\tzz-ignored";
  // The length of 3 limits the text before tabs are expanded: "\tzz" is taken, the rest of the
  // buffer is ignored, and the row gets 6 units.
  store.SetLineBuffer(0, buffer, 3);
  EXPECT_EQ(store.Get(0), u"    zz");
  store.DoInsert(0, u"\t1");
  EXPECT_EQ(store.Get(0), u"    1");
  store.Add(u"2\t");
  EXPECT_EQ(store.Get(store.Count() - 1), u"2   ");
}

TEST_F(LineStore, RealCountIgnoresAnEmptyDocument) {
  EXPECT_EQ(store.GetRealCount(), 0);
  store.DoAdd(u"");
  EXPECT_EQ(store.GetRealCount(), 1);
  // A lone row that holds nothing but CR LF counts as no content, whereas a lone empty row counts
  // as 1. As soon as there is a second row, the plain number of rows is returned.
  store.Put(0, u"\r\n");
  EXPECT_EQ(store.GetRealCount(), 0);
  store.DoAdd(u"");
  EXPECT_EQ(store.RealCount(), 2);
}

TEST_F(LineStore, ClearLineDetachesTheAttribute) {
  Fill({u"a", u"b"});
  store.GetMutableLineAttribute(0)->Bookmark = 5;
  // With false the caller receives the row's attribute and owns it, and the row falls back to the
  // default one. With true, as in the last check, nothing is returned.
  std::unique_ptr<TAttribute> taken = store.ClearLine(0, false);
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(taken->Bookmark, 5);
  EXPECT_EQ(store.Get(0), u"");
  EXPECT_EQ(store.GetLineAttribute(0).Bookmark, -1);
  // PutObject takes ownership, which is why the pointer is released here; keeping it in the
  // unique_ptr as well would free it twice.
  store.PutObject(0, taken.release());
  EXPECT_EQ(store.GetLineAttribute(0).Bookmark, 5);
  EXPECT_EQ(store.ClearLine(1, true), nullptr);
}

TEST_F(LineStore, ClearLineKeepsTheRowHiddenAndWrapped) {
  Fill({u"a", u"b1", u"b2", u"c"});
  store.SetLineWrapped(2, true);
  store.SetHiddenLine(3, true);
  store.GetMutableLineAttribute(3)->Bookmark = 2;
  ASSERT_EQ(store.VisibleCount(), 3);
  // Clearing empties the text but not the row's part in the layout. Dropping Wrapped or Hidden
  // here would shift the logical lines or the visible count while the rows stay in number.
  store.ClearLine(2, true);
  std::unique_ptr<TAttribute> taken = store.ClearLine(3, false);
  EXPECT_EQ(taken->Bookmark, 2);
  EXPECT_TRUE(store.IsLineWrapped(2));
  EXPECT_TRUE(store.GetHiddenLine(3));
  EXPECT_EQ(store.GetLineAttribute(3).Bookmark, -1);
  EXPECT_EQ(store.VisibleCount(), 3);
  EXPECT_EQ(RowsOf(store), (std::vector<std::u16string>{u"a", u"b1", u"", u""}));
}

TEST_F(LineStore, TheFirstRowIsNeverAContinuationRow) {
  host.wordWrap = true;
  // Each case leaves a row that continued another at row 0; logical line 0 must start there.
  const std::vector<std::pair<const char*, std::function<void()>>> cases{
      {"SetLineWrapped", [&] { store.SetLineWrapped(0, true); }},
      {"Delete", [&] { store.Delete(0); }},
      {"DoDelete", [&] { store.DoDelete(0); }},
      {"DeleteSilent", [&] { store.DeleteSilent(0, false); }},
      {"DeleteLinesSilent", [&] { store.DeleteLinesSilent(0, 0, false); }},
      {"Move to the top", [&] { store.Move(2, 0); }},
      {"Move the top away", [&] { store.Move(0, 3); }},
      {"Exchange", [&] { store.Exchange(0, 2); }},
      {"SwapLines", [&] { store.SwapLines(2, 0, false); }},
      {"SetLineAttribute", [&] { store.SetLineAttribute(0, store.GetLineAttribute(2)); }},
      {"Sort", [&] { store.Sort(); }},
  };
  for (const auto& [name, change] : cases) {
    SCOPED_TRACE(name);
    // Starts each case from the same four rows, since the changes before it reorder or delete
    // them.
    store.Clear();
    Fill({u"x1", u"b1", u"a2", u"z"});
    store.SetLineWrapped(1, true);  // "b1" and "a2" continue "x1"
    store.SetLineWrapped(2, true);
    // With Delete(0), for example, "b1" moves up to row 0 still marked as a continuation of "x1";
    // the store must take that mark off itself.
    change();
    // The mark is checked in the line index and in the attribute, and the lookups below go both
    // ways between logical lines and rows.
    EXPECT_FALSE(store.IsLineWrapped(0));
    EXPECT_FALSE(store.GetLineAttribute(0).Wrapped());
    int cx = 0;
    int cy = 0;
    store.GetWrappedPos(cx, cy);
    EXPECT_EQ(cy, 0) << "line 0 starts at row 0";
    EXPECT_EQ(store.GetWrapIndex(0), 0);
    cy = 0;
    store.GetUnwrappedLinePos(cy);
    EXPECT_EQ(cy, 0);
  }
}

TEST_F(LineStore, FileDatesAreKeptForTheHost) {
  EXPECT_EQ(store.FileDateTime(), 0.0);
  EXPECT_EQ(store.TempFileDateTime(), 0.0);
  store.SetFileDateTime(46005.75);  // 2025-12-14 18:00
  // Halves and quarters are exact in binary floating point, so the dates can be compared for
  // equality.
  store.SetTempFileDateTime(46005.5);
  EXPECT_EQ(store.FileDateTime(), 46005.75);
  EXPECT_EQ(store.TempFileDateTime(), 46005.5);
}

TEST_F(LineStore, SwapLinesMovesTextAndAttribute) {
  Fill({u"a", u"b", u"c", u"d", u"e", u"f"});
  store.GetMutableLineAttribute(0)->Bookmark = 1;
  CountEvents();
  // The last argument chooses whether events are raised. The attribute travels with its text, so
  // the bookmark has to arrive at row 5 and be gone from row 0.
  store.SwapLines(0, 5, false);
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(store.Get(5), u"a");
  EXPECT_EQ(store.GetLineAttribute(5).Bookmark, 1);
  EXPECT_EQ(store.GetLineAttribute(0).Bookmark, -1);
  store.SwapLines(1, 2, true);
  EXPECT_EQ(changing, 1);
  EXPECT_EQ(changed, 1);
  // Row 9 does not exist: nothing is swapped and no event is raised, although events were asked
  // for.
  store.SwapLines(1, 9, true);
  EXPECT_EQ(changed, 1);
}

// ---- Insertion, deletion and notification -------------------------------------------------------

TEST_F(LineStore, OnlyTheNotifyingOperationsRaiseEvents) {
  // The counters are watched through a run of silent operations, which must leave both at 0, and
  // then through seven notifying ones, which must raise one pair of events each.
  CountEvents();
  store.DoAdd(u"1");
  store.InsertSilent(0, u"0");
  store.InsertRowRaw(2, u"2");
  store.Put(0, u"zero");
  store.AddQuickLine(u"3", false);
  store.DoDelete(3);
  store.DeleteSilent(0, false);
  store.DeleteLinesSilent(0, 0, false);
  store.PrepareLines(0, 3);
  store.InsertWrapped(0, u"w");
  store.Clear();
  EXPECT_EQ(changing, 0);
  EXPECT_EQ(changed, 0);
  store.Add(u"a");
  store.Insert(0, u"b");
  store.AddLine(u"c", nullptr);
  store.AddWrapped(u"d");
  store.AddWrappedFirst(u"e", nullptr);
  store.InsertWrappedFirst(0, u"f", nullptr);
  store.InsertContinuationRow(1, u"g");
  EXPECT_EQ(changing, 7);
  EXPECT_EQ(changed, 7);
  // While an update is open the change event is held back. EndUpdate does not raise it later
  // either, so the count stays at 7.
  store.BeginUpdate();
  store.Add(u"held");
  store.EndUpdate();
  EXPECT_EQ(changed, 7);
  EXPECT_EQ(store.LockCount(), 0);
  // An EndUpdate without a matching BeginUpdate must not take the lock count below zero, or the
  // next BeginUpdate would not hold events back.
  store.EndUpdate();
  EXPECT_EQ(store.LockCount(), 0);
}

TEST_F(LineStore, ChangeEventsRunWithoutTheStoreLock) {
  bool lockFree = false;
  store.SetOnChange([&](TObject*) {
    // The lock is tried from a second thread, because the thread raising the event may be the one
    // that holds it and its own attempt would prove nothing.
    std::thread other([&] {
      if (store.Lock().try_lock()) {
        lockFree = true;
        store.Lock().unlock();
      }
    });
    // Joining inside the handler makes the attempt happen while the event is still running, and
    // not after the store has returned.
    other.join();
  });
  store.Add(u"x");
  EXPECT_TRUE(lockFree);
  // Cleared so that the result for AddLine cannot be left over from Add.
  lockFree = false;
  store.AddLine(u"y", nullptr);
  EXPECT_TRUE(lockFree);
}

TEST_F(LineStore, DeleteKeepsTheCaretOnItsText) {
  Fill({u"a", u"bbb", u"c"});
  host.SetCurY(2);
  host.SetCurX(1);
  // The caret is below the row deleted next. Its Y drops by one so that it stays on the same text,
  // and its X does not change.
  store.Delete(0);
  EXPECT_EQ(host.CurY(), 1);
  EXPECT_EQ(host.CurX(), 1);
  // There is no row 5, so the call is ignored without an exception.
  store.Delete(5);
  EXPECT_EQ(store.Count(), 2);
  store.Delete(1);
  store.Delete(0);
  EXPECT_EQ(host.CurX(), 0);  // the only row went
}

TEST_F(LineStore, DeleteSilentTakesTheContinuationRowsAlong) {
  Fill({u"a", u"b1", u"b2", u"b3", u"c", u"d"});
  store.SetLineWrapped(2, true);
  store.SetLineWrapped(3, true);
  // With true, the rows that continue the deleted one go as well: b1 takes b2 and b3 along, and
  // the deletion stops at "c", which starts a line.
  store.DeleteSilent(1, true);
  EXPECT_EQ(RowsOf(store), (std::vector<std::u16string>{u"a", u"c", u"d"}));
  store.DeleteSilent(7, true);
  EXPECT_EQ(store.Count(), 3);
}

TEST_F(LineStore, DeleteLinesSilentIgnoresRangesOutside) {
  Fill({u"0", u"1", u"2", u"3", u"4", u"5", u"6"});
  // Three invalid ranges: end before start, a negative start, and an end of 7 where the last row
  // is 6. They are ignored whole, not trimmed to the rows that exist.
  store.DeleteLinesSilent(5, 2, false);
  store.DeleteLinesSilent(-1, 2, false);
  store.DeleteLinesSilent(3, 7, false);
  EXPECT_EQ(store.Count(), 7);
  store.SetLineWrapped(5, true);
  // The range is inclusive and ends at row 4. Row 5 continues row 4 and goes too, which leaves
  // rows 0 and 6.
  store.DeleteLinesSilent(1, 4, true);
  EXPECT_EQ(RowsOf(store), (std::vector<std::u16string>{u"0", u"6"}));
}

TEST_F(LineStore, ClearEmptiesTheStore) {
  Fill({u"a", u"b"});
  store.SetIllegalControlCodes(true);
  store.ClearQuick();
  EXPECT_EQ(store.Count(), 0);
  EXPECT_FALSE(store.IllegalControlCodes());
  EXPECT_EQ(store.VisibleCount(), 0);
  Fill({u"c"});
  store.Clear();
  EXPECT_EQ(store.Count(), 0);
  // Clearing has to drop the text units as well as the rows; otherwise the storage would still
  // count text that no row refers to.
  EXPECT_EQ(store.TextUnits(), 0u);
}

TEST_F(LineStore, AssignCopiesRowsAndAttributesAndRefreshesTheEditor) {
  TQXMemoStrings source(nullptr);
  source.Add(u"one");
  source.Add(u"two");
  source.GetMutableLineAttribute(1)->Bookmark = 6;
  source.SetHiddenLine(0, true);
  // A style is set on the source so that the check on the target has something it could have
  // copied by mistake.
  source.SetLineStyle(1, TStyle{});
  store.Assign(source);
  EXPECT_EQ(RowsOf(store), (std::vector<std::u16string>{u"one", u"two"}));
  EXPECT_EQ(store.GetLineAttribute(1).Bookmark, 6);
  EXPECT_EQ(store.GetStoredLineStyle(1).NodeSection, -1);       // never copied
  EXPECT_EQ(store.VisibleCount(), 1);                            // counted, not assumed
  EXPECT_EQ(host.linesChangedCalls, 1);
  EXPECT_EQ(host.refreshCalls, 1);
  EXPECT_EQ(host.updateStylesUpTo, 1);

  TElWideStringList plain;
  plain.Add(u"p");
  // The silent form replaces the rows too but does not tell the editor, so the host's call count
  // stays at 1.
  store.AssignSilent(plain);
  EXPECT_EQ(RowsOf(store), (std::vector<std::u16string>{u"p"}));
  EXPECT_EQ(host.linesChangedCalls, 1);
  store.AddStrings(store);  // appended to itself: doubles once
  EXPECT_EQ(RowsOf(store), (std::vector<std::u16string>{u"p", u"p"}));
}

TEST_F(LineStore, ListOperationsWorkOnTheRows) {
  Fill({u"c", u"a", u"b"});
  // The target is the index after the row has been taken out: "c" leaves row 0 and ends up last.
  store.Move(0, 2);
  EXPECT_EQ(RowsOf(store), (std::vector<std::u16string>{u"a", u"b", u"c"}));
  store.Exchange(0, 2);
  EXPECT_EQ(RowsOf(store), (std::vector<std::u16string>{u"c", u"b", u"a"}));
  EXPECT_EQ(store.IndexOf(u"b"), 1);
  store.Sort();
  EXPECT_EQ(RowsOf(store), (std::vector<std::u16string>{u"a", u"b", u"c"}));
  store.SetSorted(true);
  store.SetDuplicates(TDuplicates::dupIgnore);
  // Duplicates are found without regard to case. "B" matches the "b" at row 1, so that index is
  // returned and nothing is added.
  EXPECT_EQ(store.Add(u"B"), 1);
  EXPECT_EQ(store.Count(), 3);
  store.SetDuplicates(TDuplicates::dupError);
  EXPECT_THROW(store.Add(u"c"), EStringListError);
  EXPECT_EQ(store.IndexOf(u"C"), 2);
  // The text ends with a break after the last row too.
  EXPECT_EQ(store.GetTextStr(), u"a\r\nb\r\nc\r\n");
  EXPECT_NE(dynamic_cast<TAttribute*>(store.GetObject(0)), nullptr);
  EXPECT_EQ(store.GetObject(3), nullptr);
}

TEST_F(LineStore, CustomSortEndsWhateverTheComparisonSays) {
  Fill({u"d", u"b", u"a", u"c", u"e", u"f", u"g"});
  store.GetMutableLineAttribute(2)->Bookmark = 2;
  store.CustomSort([](TElWideStringList&, int, int) { return 1; });  // contradicts itself
  // With a comparison that contradicts itself no order can be expected, so the rows are sorted
  // here just to check that none was lost or doubled. Ending at all is the other half of the test.
  std::vector<std::u16string> rows = RowsOf(store);
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<std::u16string>{u"a", u"b", u"c", u"d", u"e", u"f", u"g"}));
  store.CustomSort([](TElWideStringList& list, int a, int b) { return list.Get(a).compare(list.Get(b)); });
  EXPECT_EQ(RowsOf(store), (std::vector<std::u16string>{u"a", u"b", u"c", u"d", u"e", u"f", u"g"}));
  // The bookmark was set on "a" at row 2, and it has to follow its row through both sorts to row
  // 0.
  EXPECT_EQ(store.GetLineAttribute(0).Bookmark, 2);
}

TEST_F(LineStore, StoreWithoutEditorWorksOnPlainRows) {
  TQXMemoStrings plain(nullptr, TinyStorage());
  int events = 0;
  plain.SetOnChange([&](TObject*) { ++events; });
  plain.Add(u"a\tb");
  EXPECT_EQ(plain.Get(0), u"a\tb");
  EXPECT_EQ(events, 1);
  plain.SetLineString(0, u"x\ty");
  EXPECT_EQ(plain.Get(0), u"x\ty");
  EXPECT_EQ(events, 2);
  // Without an editor a text of 10,000 units stays one row. The call raises no event, as the count
  // of 3 after the next Delete shows.
  plain.AddQuickLine(std::u16string(10000, u'x'), false);
  EXPECT_EQ(plain.Count(), 2);
  plain.Delete(0);
  EXPECT_EQ(events, 3);
  // Without an editor, logical lines and rows are the same, so the index is returned as given,
  // even past the last row.
  EXPECT_EQ(plain.GetWrapIndex(5), 5);
  plain.SetText(u"one\ntwo");
  EXPECT_EQ(RowsOf(plain), (std::vector<std::u16string>{u"one", u"two"}));
  EXPECT_EQ(plain.GetVisual(0, false, true, false, false, false), u"one\u00B6");
  EXPECT_EQ(plain.GetMainLineIndent(0), 0);
}

// ---- Storage ------------------------------------------------------------------------------------

TEST_F(LineStore, GarbageIsCompactedAndTextsSurvive) {
  for (int i = 0; i < 40; ++i) store.DoAdd(u"row" + std::u16string(1, char16_t(u'A' + i)));
  for (int round = 0; round < 30; ++round) {
    // Writes 1,200 texts of 9 units, 10,800 in all, while the live text is 360 units. Without
    // compaction the garbage would go far past the limit checked below.
    for (int i = 0; i < 40; ++i) store.Put(i, u"changed " + std::u16string(1, char16_t(u'A' + (i + round) % 26)));
  }
  EXPECT_LE(store.GarbageUnits(), std::max<std::size_t>(store.TextUnits(), 16));
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(store.Get(i), u"changed " + std::u16string(1, char16_t(u'A' + (i + 29) % 26)));
  }
}

namespace {

/** Lets `count` more large blocks through and fails the ones after, while it lives. */
class LargeAllocationsFailAfter {
public:
  explicit LargeAllocationsFailAfter(long count) { platform::failLargeAllocationsAfter(count); }
  // A count of -1 lifts the limit, so a failed check or an exception inside the scope cannot leave
  // later tests without memory.
  ~LargeAllocationsFailAfter() { platform::failLargeAllocationsAfter(-1); }
  // Not copyable, because the setting is global: a copy that ended early would lift the limit
  // while the original still counts on it.
  LargeAllocationsFailAfter(const LargeAllocationsFailAfter&) = delete;
  LargeAllocationsFailAfter& operator=(const LargeAllocationsFailAfter&) = delete;
};

}  // namespace

TEST_F(LineStore, CompactionWithoutMemoryLeavesEveryTextInPlace) {
  for (int i = 0; i < 40; ++i) store.DoAdd(std::u16string(20, char16_t(u'A' + i % 26)));
  auto expected = [](int i, std::size_t length) { return std::u16string(length, char16_t(u'A' + i % 26)); };
  {
    // Shrinking a row needs no memory; the compaction it triggers waits for some.
    const LargeAllocationsFailAfter failing(0);
    // Going from 20 units to 5 leaves 15 dead per row, 600 in all against 200 live. That calls for
    // compaction, which cannot get a new chunk here and must give up without an error.
    for (int i = 0; i < 40; ++i) EXPECT_NO_THROW(store.Put(i, expected(i, 5)));
    EXPECT_NO_THROW(store.Put(0, expected(0, 4)));
  }
  EXPECT_GT(store.GarbageUnits(), store.TextUnits());
  for (int i = 1; i < 40; ++i) EXPECT_EQ(store.Get(i), expected(i, 5));
  // With memory again, the texts move a step per change until the garbage is gone.
  for (int round = 0; round < 40; ++round) store.Put(0, expected(0, 4));
  EXPECT_LE(store.GarbageUnits(), std::max<std::size_t>(store.TextUnits(), 16) + 64);
  EXPECT_EQ(store.Get(0), expected(0, 4));
  for (int i = 1; i < 40; ++i) EXPECT_EQ(store.Get(i), expected(i, 5));
}

TEST(LineStoreCompaction, AJoinOfEveryRowGivesItsChunksBackWithoutMovingTheJoinedRow) {
  // Chunks of up to 64 K units; 40 000 rows of 40 units fill about 25 of them.
  TLineStoreTuning tuning;
  tuning.FirstChunkUnits = 4096;
  tuning.MaxChunkUnits = 64 * 1024;
  tuning.MinGarbageUnits = 1024;
  TQXMemoStrings store(nullptr, tuning);
  std::u16string joined;
  for (int i = 0; i < 40'000; ++i) {
    std::u16string row(40, static_cast<char16_t>(u'a' + i % 26));
    // A leading digit and a varying letter make neighbouring rows differ, so a join in the wrong
    // order would show in the final comparison.
    row[0] = static_cast<char16_t>(u'0' + i % 10);
    store.DoAdd(row);
    joined += row;
  }
  // Every row appended to the first, then the rows joined in deleted, a hundred at a time as a
  // replace-all of the breaks does. The deletes leave whole chunks without text: they go, and
  // the joined row, the only live text, is never copied for it.
  int moves = 0;
  for (int i = 1; i < 40'000; i += 100) {
    for (int k = i; k < i + 100 && k < 40'000; ++k) {
      // The rows already joined have been deleted, so at the start of a batch the original row i
      // lies at index 1, and row k at 1 + (k - i).
      const std::u16string row = store.Get(1 + (k - i));
      store.InsertAt(0, row, static_cast<int>(store.GetLineView(0).size()) + 1);
    }
    // Read after the appends, so that a move caused by the row's growth is not counted; just a
    // move made by the delete is.
    const char16_t* before = store.GetLineView(0).data();
    // The range is inclusive, so 1 to 100 removes 100 rows. The last batch starts at 39,901 and
    // has 99, hence the minimum.
    store.DeleteLinesSilent(1, std::min(100, store.Count() - 1), false);
    if (store.GetLineView(0).data() != before) ++moves;
  }
  ASSERT_EQ(store.Count(), 1);
  EXPECT_EQ(moves, 0);
  EXPECT_EQ(store.Get(0), joined);
  EXPECT_LE(store.GarbageUnits(), std::max<std::size_t>(store.TextUnits(), 1024));
  // The joined text is 1,600,000 units, so at most 3,331,072 may stay reserved: twice the text,
  // and two chunks on top.
  EXPECT_LE(store.ReservedUnits(), 2 * joined.size() + 2 * tuning.MaxChunkUnits);
}

TEST_F(LineStore, OperationsWithoutMemoryChangeNothing) {
  // 32 rows fill every block of the first slab (blocks of 4 rows, 8 blocks to a slab).
  for (int i = 0; i < 32; ++i) store.DoAdd(std::u16string(1, char16_t(u'A' + i % 26)) + u"row");
  store.GetMutableLineAttribute(0)->Bookmark = 3;
  store.SetHiddenLine(5, true);
  const std::vector<std::u16string> rows = RowsOf(store);
  // The character position of the last row sums up the lengths and breaks before it. A change
  // given up halfway would shift it even if the rows still looked right.
  std::int64_t end = 0;
  store.GetCharPosFromXY(9, 31, end);
  // The rows added here are empty, so it is the room for the rows themselves that cannot be had,
  // not room for text.
  const std::vector<std::function<void()>> needMemory = {
      [&] { store.PrepareLines(1, 6); },  // spreads a block over new ones
      [&] { store.InsertSilent(2, u""); }, // splits a full block
      [&] { store.Move(0, 20); },          // into a full block
      [&] { store.DoAdd(u""); },           // a new block at the end
  };
  for (std::size_t k = 0; k < needMemory.size(); ++k) {
    {
      // The limit ends with this scope, so that the checks after it, which build strings and
      // vectors of their own, run under normal conditions.
      const LargeAllocationsFailAfter failing(0);
      EXPECT_THROW(needMemory[k](), std::bad_alloc) << k;
    }
    EXPECT_EQ(RowsOf(store), rows) << k;
    EXPECT_EQ(store.VisibleCount(), 31) << k;
    EXPECT_EQ(store.GetLineAttribute(0).Bookmark, 3) << k;
    std::int64_t pos = 0;
    store.GetCharPosFromXY(9, 31, pos);
    EXPECT_EQ(pos, end) << k;
  }
  // The operations that failed are repeated with memory available, which shows that the failures
  // left the store in working order.
  store.Move(0, 20);
  EXPECT_EQ(store.Get(20), rows[0]);
  EXPECT_EQ(store.GetLineAttribute(20).Bookmark, 3);
  store.PrepareLines(1, 6);
  EXPECT_EQ(store.Count(), 37);
}

TEST_F(LineStore, PrepareLinesOpensRoomForALogicalLine) {
  Fill({u"a", u"b", u"c"});
  // The second argument is the number of rows the logical line is to have, with its present row
  // included. 1 adds nothing, and neither does 0.
  store.PrepareLines(1, 1);
  EXPECT_EQ(store.Count(), 3);
  store.PrepareLines(1, 0);
  // Adds 9 rows before "b": 3 + 9 = 12. "b" moves from row 1 to row 10, and rows 1 to 9 are empty
  // and visible.
  store.PrepareLines(1, 10);
  EXPECT_EQ(store.Count(), 12);
  EXPECT_EQ(store.Get(10), u"b");
  EXPECT_EQ(store.Get(1), u"");
  EXPECT_EQ(store.VisibleCount(), 12);
}

// ---- Model-based randomized test ----------------------------------------------------------------

namespace {

// What the store should report for one row. The defaults are those of a new row, so the test can
// insert a plain ModelRow wherever the store opens an empty one.
struct ModelRow {
  std::u16string text;
  bool wrapped = false;
  bool hidden = false;
  int bookmark = -1;
};

std::u16string RandomText(std::mt19937& random) {
  static const std::u16string alphabet = u"ab \tcd\u00E9\u0416x";
  // Lengths run from 0 to 6, so empty rows are common. The alphabet has a tab and letters beyond
  // ASCII, which must come back unchanged.
  std::u16string text(random() % 7, u'a');
  for (char16_t& c : text) c = alphabet[random() % alphabet.size()];
  return text;
}

void ExpectSameAsModel(TQXMemoStrings& store, const std::vector<ModelRow>& model, int step) {
  ASSERT_EQ(store.Count(), static_cast<int>(model.size())) << "step " << step;
  int visible = 0;
  std::int64_t offset = 0;
  int line = -1;
  for (int i = 0; i < store.Count(); ++i) {
    const ModelRow& row = model[static_cast<std::size_t>(i)];
    ASSERT_EQ(store.GetLineView(i), row.text) << "step " << step << " row " << i;
    ASSERT_EQ(store.IsLineWrapped(i), row.wrapped) << "step " << step << " row " << i;
    ASSERT_EQ(store.GetHiddenLine(i), row.hidden) << "step " << step << " row " << i;
    ASSERT_EQ(store.GetLineAttribute(i).Bookmark, row.bookmark) << "step " << step << " row " << i;
    if (!row.hidden) ++visible;
    // A row that starts a logical line is preceded by a break of two units; a continuation row
    // follows directly on the one above.
    if (i > 0 && !row.wrapped) offset += 2;
    if (!row.wrapped || i == 0) ++line;
    // Set to -1, which no row can have as its offset, so that a call that writes nothing is
    // noticed.
    std::int64_t pos = -1;
    store.GetCharPosFromXY(0, i, pos);
    ASSERT_EQ(pos, offset) << "step " << step << " row " << i;
    if (!row.wrapped && i > 0) {
      ASSERT_EQ(store.GetWrapIndex(line), i) << "step " << step << " line " << line;
    }
    offset += static_cast<std::int64_t>(row.text.size());
  }
  ASSERT_EQ(store.VisibleCount(), visible) << "step " << step;
}

}  // namespace

TEST(LineStoreModel, RandomEditsMatchAPlainVectorOfRows) {
  for (const int seed : {1, 2, 3}) {
    // The generator is seeded with a fixed number and used with modulo instead of a library
    // distribution, so a failing step can be repeated.
    std::mt19937 random(static_cast<std::mt19937::result_type>(seed));
    LineStoreTestHost host;
    host.wordWrap = true;
    TQXMemoStrings store(&host, TinyStorage());
    std::vector<ModelRow> model;
    std::size_t longestEver = 0;
    for (int step = 0; step < 3000; ++step) {
      const int count = static_cast<int>(model.size());
      // With an empty model this is 0, which is not a valid row then. The cases that use it
      // therefore check the count first.
      const int any = count > 0 ? static_cast<int>(random() % static_cast<unsigned>(count)) : 0;
      const auto row = [&](int i) -> ModelRow& { return model[static_cast<std::size_t>(i)]; };
      // Two of the fourteen cases append a row, so the document tends to grow in spite of the
      // deletions.
      switch (random() % 14) {
        case 0:
        case 1: {
          const std::u16string text = RandomText(random);
          store.DoAdd(text);
          model.push_back({text});
          break;
        }
        case 2: {
          const int at = count > 0 ? static_cast<int>(random() % static_cast<unsigned>(count + 1)) : 0;
          const std::u16string text = RandomText(random);
          store.InsertSilent(at, text);
          model.insert(model.begin() + at, ModelRow{text});
          break;
        }
        case 3:
          if (count > 0) {
            store.DoDelete(any);
            model.erase(model.begin() + any);
          }
          break;
        case 4:
          if (count > 0) {
            // Up to 9 rows go at once. The store's range includes the last row while the vector's
            // does not, hence the + 1 in the erase.
            const int last = std::min(count - 1, any + static_cast<int>(random() % 9));
            store.DeleteLinesSilent(any, last, false);
            model.erase(model.begin() + any, model.begin() + last + 1);
          }
          break;
        case 5:
          if (count > 0) {
            // Now and then a row longer than a text chunk.
            const std::u16string text = random() % 10 == 0 ? std::u16string(40 + random() % 260, u'L') + RandomText(random) : RandomText(random);
            store.Put(any, text);
            row(any).text = text;
          }
          break;
        case 6:
          if (count > 0) {
            // Often at the row's end: a row that grows there, as a join builds one.
            const std::u16string text = RandomText(random);
            const int at = random() % 3 == 0 ? static_cast<int>(row(any).text.size()) + 1 : static_cast<int>(random() % 8);
            store.InsertAt(any, text, at);
            // Turns the store's position, counted from 1, into an index: 0 and 1 both mean the
            // start, and anything past the end means the end.
            const std::size_t index = at <= 1 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(at - 1), row(any).text.size());
            row(any).text.insert(index, text);
          }
          break;
        case 7:
          if (count > 0) {
            const int at = static_cast<int>(random() % 6) + 1;
            const int len = static_cast<int>(random() % 4);
            store.DeleteAt(any, at, len);
            std::u16string& text = row(any).text;
            // The store ignores a start past the row's end, but erase would throw for one, so it
            // is tested first. A length that is too great is cut by both.
            if (static_cast<std::size_t>(at) <= text.size()) text.erase(static_cast<std::size_t>(at - 1), static_cast<std::size_t>(len));
          }
          break;
        case 8:
          if (count > 1) {
            const int other = static_cast<int>(random() % static_cast<unsigned>(count));
            store.SwapLines(any, other, false);
            std::swap(row(any), row(other));
          }
          break;
        case 9:
          if (count > 0) {
            const bool hidden = random() % 2 == 0;
            store.SetHiddenLine(any, hidden);
            row(any).hidden = hidden;
          }
          break;
        case 10:
          if (count > 1 && any > 0) {
            const bool wrapped = random() % 2 == 0;
            // The mark is set by either of two ways, through the store or through the attribute;
            // both have to keep the line index up to date.
            if (random() % 2 == 0) store.SetLineWrapped(any, wrapped);
            else store.GetMutableLineAttribute(any)->SetWrapped(wrapped);
            row(any).wrapped = wrapped;
          }
          break;
        case 11:
          if (count > 0) {
            const int bookmark = static_cast<int>(random() % 10);
            store.GetMutableLineAttribute(any)->Bookmark = static_cast<std::int8_t>(bookmark);
            row(any).bookmark = bookmark;
          }
          break;
        case 12:
          if (count > 0) {
            const int rows = static_cast<int>(random() % 6) + 1;
            store.PrepareLines(any, rows);
            // PrepareLines counts the existing row, so one row fewer is inserted, and the existing
            // one ends up behind the new ones.
            model.insert(model.begin() + any, static_cast<std::size_t>(rows - 1), ModelRow{});
          }
          break;
        case 13:
          if (random() % 20 == 0) {
            store.Clear();
            model.clear();
          } else if (count > 1) {
            const int to = static_cast<int>(random() % static_cast<unsigned>(count));
            store.Move(any, to);
            // Copied before the erase, which would otherwise leave the reference pointing at
            // another row. The target index applies to the rows that remain.
            const ModelRow moved = row(any);
            model.erase(model.begin() + any);
            model.insert(model.begin() + to, moved);
          }
          break;
      }
      // Row 0 never continues a line.
      if (!model.empty() && model.front().wrapped) {
        // A delete, swap or move can bring a continuation row to the top. The store drops the mark
        // there, and the model has to be brought into line.
        store.SetLineWrapped(0, false);
        model.front().wrapped = false;
      }
      // Keeps the longest row of the whole run, including rows deleted since, because the garbage
      // limit at the end depends on it.
      for (const ModelRow& each : model) longestEver = std::max(longestEver, each.text.size());
      ExpectSameAsModel(store, model, step);
      // A failed ASSERT leaves just the helper, not this test, so the failure is looked up here to
      // stop at the first step that differs.
      if (::testing::Test::HasFatalFailure()) return;
    }
    // Without a row there is nothing to put below, and Put would raise an error for index 0.
    if (model.empty()) continue;
    // Changes that make no garbage finish the compaction's sweeps: what garbage stays lies in
    // chunks that are mostly text, and in the ones being written.
    for (int k = 0; k < 400; ++k) store.Put(0, model[0].text);
    // The allowance on top is two chunks, each of 64 units or as long as the longest row ever
    // held, since a long row needs a chunk of its own size.
    EXPECT_LE(store.GarbageUnits(), std::max<std::size_t>(store.TextUnits(), 16) + 2 * std::max<std::size_t>(64, longestEver));
    // Compared once more because the sweeps moved texts about. 3000 is one past the last random
    // step, so a message with it points to this check.
    ExpectSameAsModel(store, model, 3000);
  }
}
