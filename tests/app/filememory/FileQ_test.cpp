// The per-file memory without a window: an editor is recorded, written to FileInfo.xml, read back
// by a new memory and applied to an editor whose rows are wrapped differently; everything lands
// on the same logical lines. Damaged entries are skipped, expressions keep their text.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <string>
#include <vector>

#include "../AppTestSupport.h"
#include "app/filememory/FileQ.h"
#include "memo/control/QXMemo.h"

using namespace wexo;
using namespace wexo::app;

namespace {

// Records editor state in a TFileQue and checks how it comes back, using two fixtures. In
// FileQTest a WrapMemo lays out kLines known lines, AddFiledata takes its state as logical lines,
// SaveFile writes it, and a second TFileQue hands it to another WrapMemo through GetFileData.
// UpdateFoldData then carries it to the rows, so tests that look at restored rows call it first.
// FileQStoreTest uses one-line editors and looks at the store itself: order, capacity, merging,
// import and options. Each test works in a temporary folder of its own.
constexpr int kLines = 30;

std::u16string LineText(int i) {
  std::u16string s = u"line " + QString::number(i).toStdU16String() + u" ";
  s.resize(24, u'x');
  return s;
}

/** An editor over kLines logical lines; with `split`, every odd line is cut into two rows of 10
 *  and 14 characters, as a narrow window's word wrap would cut it. */
class WrapMemo : public TQXMemo {
public:
  explicit WrapMemo(bool split) {
    TQXMemoStrings& store = Lines();
    store.Clear();
    for (int i = 0; i < kLines; ++i) {
      const std::u16string text = LineText(i);
      // Taken before the add, Count() is the index the line's first row is about to get.
      FirstRows.push_back(store.Count());
      if (split && i % 2 == 1) {
        store.DoAdd(text.substr(0, 10));
        if (i > 0) store.SetLineBreakBefore(store.Count() - 1, TLineBreak::LF);
        store.DoAdd(text.substr(10));
        // The second row gets the wrapped flag in place of a line break, so both rows stand for
        // one logical line.
        store.SetLineWrapped(store.Count() - 1, true);
      } else {
        store.DoAdd(text);
        if (i > 0) store.SetLineBreakBefore(store.Count() - 1, TLineBreak::LF);
      }
    }
    SetWordwrapField(split);  // the rows laid above stay as they are
    resize(600, 400);
    SetAllowNodes(true);
    SetRegionNodes(true);
    SetTextCursor(0, 0, true);
    // The fold scan's findings: a node over lines 5..9, a region over 12..14.
    Node(Row(5), Row(9), 7);
    Region(Row(12), Row(14), 8);
  }
  [[nodiscard]] int Row(int line) const { return FirstRows[static_cast<std::size_t>(line)]; }
  // A line ends just before the next one starts; the final line has no successor and ends with the
  // store. In a split memo LastRow(9) is Row(10) - 1 = 14, while Row(9) is 13.
  [[nodiscard]] int LastRow(int line) const {
    return line + 1 < kLines ? FirstRows[static_cast<std::size_t>(line) + 1] - 1 : Lines().Count() - 1;
  }
  // Hands out the stored attribute itself, so a write through it changes the row. The row must
  // exist, because the pointer is dereferenced at once.
  TAttribute& Attr(int row) { return *Lines().GetMutableLineAttribute(row); }
  // Sets the plain fields and their Temp twins alike, so both sets tell the same story when the
  // fold commit runs. The shared id ties head to end, and the level is set on the head alone.
  void Node(int head, int end, int id) {
    TAttribute& h = Attr(head);
    TAttribute& e = Attr(end);
    h.SetNodeHead(true), h.SetTempNodeHead(true);
    h.NodeTopIdNr = h.TempNodeTopIdNr = id;
    h.NodeLevel = h.TempNodeLevel = 1;
    e.SetNodeEnd(true), e.SetTempNodeEnd(true);
    e.NodeTopIdNr = e.TempNodeTopIdNr = id;
  }
  // Works like Node with the region flags. The id goes into the same NodeTopIdNr fields that nodes
  // use, so the region is given 8 where the node has 7.
  void Region(int head, int end, int id) {
    TAttribute& h = Attr(head);
    TAttribute& e = Attr(end);
    h.SetRgn_Begin(true), h.SetTempRgn_Begin(true);
    h.NodeTopIdNr = h.TempNodeTopIdNr = id;
    h.Rgn_Level = h.TempRgn_Level = 1;
    e.SetRgn_End(true), e.SetTempRgn_End(true);
    e.NodeTopIdNr = e.TempNodeTopIdNr = id;
  }
  std::vector<int> FirstRows;
};

class FileQTest : public ::testing::Test {
protected:
  // The application object comes first because Qt widgets cannot be created without one. The
  // document gets the same text that WrapMemo lays out, and a modification time that can be
  // recorded and compared.
  void SetUp() override {
    test::guiApplication();
    QFile out(QString::fromStdString(FDocument));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    for (int i = 0; i < kLines; ++i) out.write(QString::fromStdU16String(LineText(i) + u"\n").toUtf8());
  }
  [[nodiscard]] QString folder() const { return test::qpath(FRoot); }
  // If the file cannot be opened the result is empty, so a caller's contains() check fails.
  [[nodiscard]] QByteArray memoryFile() const {
    QFile in(folder() + QStringLiteral("/Data/FileInfo.xml"));
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
  }
  // QFile does not create directories, so the Data folder is made first. A failed ASSERT_TRUE
  // leaves only this helper; the calling test carries on.
  void writeMemoryFile(const QByteArray& bytes) const {
    QDir().mkpath(folder() + QStringLiteral("/Data"));
    QFile out(folder() + QStringLiteral("/Data/FileInfo.xml"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
  }
  /** The first visit: folds closed, marks set, caret and selection far down, then recorded. */
  void recordFirstVisit() {
    // Rows equal lines in this unsplit memo, so the numbers expected in the saved file can be read
    // off the calls below.
    WrapMemo memo(false);
    memo.SetFilePath(FDocument);
    memo.ToggleNode(memo.Row(5), true, false);
    memo.ToggleRegion(memo.Row(12), true, false);
    // Head and end of this group share the id 99. Nothing toggles it closed, unlike the node and
    // the region above, and it is recorded as 16:0:18.
    memo.Attr(memo.Row(16)).SetSelNodeHead(true);
    memo.Attr(memo.Row(16)).SelNodeTopIdNr = 99;
    memo.Attr(memo.Row(18)).SetSelNodeEnd(true);
    memo.Attr(memo.Row(18)).SelNodeTopIdNr = 99;
    memo.Attr(memo.Row(20)).Bookmark = 3;
    memo.Attr(memo.Row(22)).SetLinemark(true);
    // The arguments are x and y of the start, then x and y of the end. The caret is not placed
    // separately; it is later found at the selection's end.
    memo.SetSelection(2, memo.Row(24), 15, memo.Row(25));
    memo.SetCanSaveFileInfo(true);
    TFileQue que(folder());
    que.AddFiledata(memo);
    ASSERT_TRUE(que.SaveFile());
  }

  test::TemporaryFolder FRoot;
  // Must stay below FRoot: members are initialised in the order of declaration, and this path is
  // built from the folder.
  std::string FDocument = FRoot / "doc.txt";
};

TEST_F(FileQTest, ReopenedInANarrowWrappedEditorEverythingIsOnItsLogicalLines) {
  recordFirstVisit();
  const QByteArray xml = memoryFile();
  // Saved positions are logical lines and columns, which lets an editor with other rows use them.
  // In the lists each item ends with "|", and a bookmark is written as line=number.
  EXPECT_TRUE(xml.contains("SelStartX=\"2\" SelStartY=\"24\" SelEndX=\"15\" SelEndY=\"25\"")) << xml.toStdString();
  EXPECT_TRUE(xml.contains("FoldLines=\"5|\"")) << xml.toStdString();
  EXPECT_TRUE(xml.contains("RegionLines=\"12|\""));
  EXPECT_TRUE(xml.contains("SelFoldLines=\"16:0:18|\""));
  EXPECT_TRUE(xml.contains("BookmarkLines=\"20=3|\""));
  EXPECT_TRUE(xml.contains("LinemarkLines=\"22|\""));

  TFileQue que(folder());  // a new run reads the file
  ASSERT_TRUE(que.ReadError().isEmpty()) << que.ReadError().toStdString();
  WrapMemo memo(true);
  // Proves that the wrapping made extra rows, 45 against 30. With equal counts, a line number used
  // as a row number would go unnoticed.
  ASSERT_GT(memo.Lines().Count(), kLines);
  memo.SetFilePath(FDocument);
  que.GetFileData(memo);
  // Kept as logical places until the fold commit applies them to the rows as they are then.
  EXPECT_EQ(memo.OpenSelStart(), QPoint(2, 24));
  EXPECT_EQ(memo.OpenSelEnd(), QPoint(15, 25));
  memo.UpdateFoldData(false);
  // Line 25 is cut after 10 characters: column 15 is the second row's column 5.
  EXPECT_EQ(memo.SelStartX(), 2);
  EXPECT_EQ(memo.SelStartY(), memo.Row(24));
  EXPECT_EQ(memo.SelEndX(), 5);
  EXPECT_EQ(memo.SelEndY(), memo.Row(25) + 1);

  const TQXMemoStrings& rows = memo.Lines();
  EXPECT_TRUE(rows.GetLineAttribute(memo.Row(5)).NodeClosed());
  EXPECT_TRUE(rows.GetHiddenLine(memo.Row(7)));
  EXPECT_TRUE(rows.GetHiddenLine(memo.LastRow(9)));
  EXPECT_FALSE(rows.GetHiddenLine(memo.Row(10)));
  EXPECT_TRUE(rows.GetLineAttribute(memo.Row(12)).Rgn_Closed());
  EXPECT_TRUE(rows.GetLineAttribute(memo.Row(16)).SelNodeHead());
  EXPECT_TRUE(rows.GetLineAttribute(memo.LastRow(18)).SelNodeEnd());
  EXPECT_EQ(rows.GetLineAttribute(memo.Row(20)).Bookmark, 3);
  EXPECT_TRUE(rows.GetLineAttribute(memo.Row(22)).Linemark());
  EXPECT_EQ(memo.CurY(), memo.Row(25) + 1);
  EXPECT_EQ(memo.CurX(), 5);
}

// The editor applies the remembered selection and then drops it again when folds or marks were
// restored with it (the re-range after the restore clears the selection). Enable once the
// editor keeps it.
TEST_F(FileQTest, TheSelectionSurvivesARestoreWithFolds) {
  recordFirstVisit();
  TFileQue que(folder());
  WrapMemo memo(true);
  memo.SetFilePath(FDocument);
  que.GetFileData(memo);
  memo.UpdateFoldData(false);
  // In rows, the remembered selection runs from column 2 of row 36 to column 5 of row 38.
  EXPECT_EQ(QPoint(memo.SelStartX(), memo.SelStartY()), QPoint(2, memo.Row(24)));
  EXPECT_EQ(QPoint(memo.SelEndX(), memo.SelEndY()), QPoint(5, memo.Row(25) + 1));
}

TEST_F(FileQTest, AFileChangedSinceItWasRecordedGetsItsCaretButNotItsFolds) {
  recordFirstVisit();
  QFile touch(QString::fromStdString(FDocument));
  // QFile can set a file's time only while the file is open; the content is not touched.
  ASSERT_TRUE(touch.open(QIODevice::ReadWrite));
  // A full minute ahead cannot be mistaken for the recorded time, however coarsely the file system
  // rounds.
  ASSERT_TRUE(touch.setFileTime(QDateTime::currentDateTimeUtc().addSecs(60), QFileDevice::FileModificationTime));
  touch.close();
  TFileQue que(folder());
  WrapMemo memo(false);
  memo.SetFilePath(FDocument);
  que.GetFileData(memo);
  memo.UpdateFoldData(false);
  EXPECT_FALSE(memo.Lines().GetLineAttribute(memo.Row(5)).NodeClosed());
  EXPECT_EQ(memo.Lines().GetLineAttribute(memo.Row(20)).Bookmark, 3);
  EXPECT_EQ(memo.CurY(), memo.Row(25));
}

TEST_F(FileQTest, DamagedEntriesAreSkippedAndTheRestIsUsed) {
  const QString doc = QString::fromStdString(FDocument);
  writeMemoryFile(QStringLiteral(
      "<?xml version=\"1.0\"?><Files version=\"2\">"
      "<File LocalFile=\"%1\" DateTime=\"rubbish\" CurX=\"x\" CurY=\"99999\" SelStartX=\"1\" SelStartY=\"-4\""
      " SelEndX=\"2\" SelEndY=\"3\" FoldLines=\"5|abc|-3|7000|\" SelFoldLines=\"9:1:2|16:1:18|\""
      " BookmarkLines=\"20=3|21=x|22=12|5000=1|\" LinemarkLines=\"|22|||\" RightMargin=\"wide\"/></Files>")
                      .arg(doc)
                      .toUtf8());
  TFileQue que(folder());
  // With the option on, the margin is really considered: the editor's 66 survives below because
  // the entry holds no usable value, not because margins are ignored.
  que.StoreRightMargin = true;
  ASSERT_EQ(que.Entries().size(), 1U);
  // The text "wide" is no number, so the entry falls back to -10, which GetFileData must not pass
  // on to the editor.
  EXPECT_EQ(que.Entries()[0].RightMargin, -10);
  EXPECT_TRUE(que.Entries()[0].BOM);  // absent: true
  WrapMemo memo(true);
  memo.SetFilePath(FDocument);
  memo.SetRightMargin(66);
  que.GetFileData(memo);
  // The file time does not match "rubbish": folds are left alone, the rest is checked.
  EXPECT_EQ(memo.BookmarkLines(), u"20=3|");
  // The empty items around 22 vanish, and the list is left in its plain form.
  EXPECT_EQ(memo.LinemarkLines(), u"22|");
  EXPECT_EQ(memo.OpenCurY(), 0);  // line 99999 does not exist
  EXPECT_EQ(memo.OpenSelStart(), QPoint(0, 0));  // a negative line is no selection
  EXPECT_EQ(memo.RightMargin(), 66);

  // Unchanged file: only the well-formed folds inside the document are passed on.
  const std::u16string rows = LineListToRows(memo, u"5|abc|-3|7000|", u'r');
  EXPECT_EQ(rows, QString::number(memo.Row(5)).toStdU16String() + u"|");
  const std::u16string sel = LineListToRows(memo, u"9:1:2|16:1:18|", u's');
  EXPECT_EQ(sel, QStringLiteral("%1:1:%2|").arg(memo.Row(16)).arg(memo.LastRow(18)).toStdU16String());
}

TEST_F(FileQTest, AnUnreadableMemoryFileIsKeptAsideAndNothingElseIsLost) {
  // The text breaks off inside a tag, so it is not well-formed XML even though its first entry is
  // complete.
  writeMemoryFile("<Files><File LocalFile=\"/a\" CurY=\"3\"/><File LocalFile=");
  TFileQue que(folder());
  EXPECT_FALSE(que.ReadError().isEmpty());
  WrapMemo memo(false);
  memo.SetFilePath(FDocument);
  memo.SetCanSaveFileInfo(true);
  que.AddFiledata(memo);
  // Saving puts a new FileInfo.xml in place of the unreadable one, so the old bytes must turn up
  // under the .broken name.
  ASSERT_TRUE(que.SaveFile());
  QFile aside(folder() + QStringLiteral("/Data/FileInfo.xml.broken"));
  ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
  EXPECT_EQ(aside.readAll(), QByteArray("<Files><File LocalFile=\"/a\" CurY=\"3\"/><File LocalFile="));
  // A fresh read shows that the replacement is well-formed and holds the entry just recorded.
  TFileQue again(folder());
  EXPECT_TRUE(again.ReadError().isEmpty());
  EXPECT_NE(again.Find(FDocument), nullptr);
}

TEST_F(FileQTest, ABookmarkNumberStandsOnOneLineAfterDamage) {
  // The same number on two lines, and a second number for one line: the first entry of each
  // wins, on restoring and on recording.
  writeMemoryFile(QStringLiteral("<?xml version=\"1.0\"?><Files version=\"2\"><File LocalFile=\"%1\""
                                 " BookmarkLines=\"3=1|9=1|9=2|3=4|12=2|\"/></Files>")
                      .arg(QString::fromStdString(FDocument))
                      .toUtf8());
  TFileQue que(folder());
  WrapMemo memo(true);
  memo.SetFilePath(FDocument);
  memo.SetCanSaveFileInfo(true);
  que.GetFileData(memo);
  EXPECT_EQ(memo.BookmarkLines(), u"3=1|9=2|");

  WrapMemo damaged(false);
  damaged.SetFilePath(FDocument);
  damaged.SetCanSaveFileInfo(true);
  // Writing the attributes directly lets two rows carry number 1, a state that recording has to
  // sort out.
  damaged.Attr(damaged.Row(3)).Bookmark = 1;
  damaged.Attr(damaged.Row(9)).Bookmark = 1;
  damaged.Attr(damaged.Row(12)).Bookmark = 5;
  que.AddFiledata(damaged);
  ASSERT_NE(que.Find(FDocument), nullptr);
  EXPECT_EQ(que.Find(FDocument)->BookmarkLines, u"3=1|12=5|");
}

TEST_F(FileQTest, AStoredColumnGoesNoFurtherThanItsLine) {
  writeMemoryFile(QStringLiteral("<?xml version=\"1.0\"?><Files version=\"2\"><File LocalFile=\"%1\""
                                 " CurX=\"2000000000\" CurY=\"7\" SelStartX=\"99999\" SelStartY=\"6\""
                                 " SelEndX=\"5\" SelEndY=\"7\"/></Files>")
                      .arg(QString::fromStdString(FDocument))
                      .toUtf8());
  TFileQue que(folder());
  WrapMemo memo(true);
  memo.SetFilePath(FDocument);
  que.GetFileData(memo);
  EXPECT_EQ(memo.OpenCurY(), 7);
  EXPECT_EQ(memo.OpenCurX(), 24);  // the line's length, over both of its rows
  EXPECT_EQ(memo.OpenSelStart(), QPoint(24, 6));
  EXPECT_EQ(memo.OpenSelEnd(), QPoint(5, 7));
}

TEST_F(FileQTest, AMemoryFileBeyondTheLimitIsReadInPartAndKeptWhole) {
  // 2,000 entries of about 150 bytes, read with a limit of 64 KB: the entries that begin
  // before the limit are read, the rest of the file is kept aside, and a message says so.
  QByteArray xml = "<?xml version=\"1.0\"?>\n<Files version=\"2\">\n";
  for (int i = 0; i < 2000; ++i)
    xml += QStringLiteral("  <File LocalFile=\"/nowhere/f%1.txt\" CurX=\"1\" CurY=\"%1\" FoldLines=\"1|2|3|\""
                          " BookmarkLines=\"4=1|\" LinemarkLines=\"5|6|\" HexView=\"0\"/>\n")
               .arg(i)
               .toUtf8();
  xml += "</Files>\n";
  writeMemoryFile(xml);
  constexpr std::int64_t kLimit = 64 * 1024;
  // The capacity of 5000 is well above the 2000 entries, so only the byte limit can shorten the
  // list.
  TFileQue que(folder(), 5000, kLimit);
  EXPECT_TRUE(que.ReadError().contains(QStringLiteral("FileInfo.xml.large"))) << que.ReadError().toStdString();
  // Counts the "/>" marks in the first 65,536 bytes, that is, the entries that end within the
  // limit. An entry cut in two by it does not count.
  const std::size_t whole = static_cast<std::size_t>(xml.left(kLimit).count("/>"));
  // Stops the test on a mismatch, since back() on an empty vector is undefined.
  ASSERT_EQ(que.Entries().size(), whole);
  EXPECT_EQ(que.Entries().back().LocalFile, "/nowhere/f" + std::to_string(whole - 1) + ".txt");
  // This attribute stands late in the element, so its value shows that the last entry was read to
  // its end.
  EXPECT_EQ(que.Entries().back().LinemarkLines, u"5|6|");

  WrapMemo memo(false);
  memo.SetFilePath(FDocument);
  memo.SetCanSaveFileInfo(true);
  que.AddFiledata(memo);
  ASSERT_TRUE(que.SaveFile());
  QFile aside(folder() + QStringLiteral("/Data/FileInfo.xml.large"));
  ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
  EXPECT_EQ(aside.readAll(), xml);
  TFileQue again(folder(), 5000);
  EXPECT_TRUE(again.ReadError().isEmpty());
  // The new file holds the entries read in part plus the document recorded here; the others remain
  // only in the file kept aside.
  EXPECT_EQ(again.Entries().size(), whole + 1);
}

TEST_F(FileQTest, NoMoreEntriesAreReadThanAreKept) {
  QByteArray xml = "<Files>";
  for (int i = 0; i < 10; ++i) xml += QStringLiteral("<File LocalFile=\"/nowhere/f%1.txt\"/>").arg(i).toUtf8();
  writeMemoryFile(xml + "</Files>");
  TFileQue que(folder(), 3);
  // The first three entries in file order, f0 to f2, fill the capacity. Stopping there is normal
  // and leaves no message, unlike the byte limit.
  ASSERT_EQ(que.Entries().size(), 3U);
  EXPECT_EQ(que.Entries()[2].LocalFile, "/nowhere/f2.txt");
  EXPECT_TRUE(que.ReadError().isEmpty());
}

TEST(FileQExpressions, StoredExpressionsComeBackAsTheyWere) {
  struct Case {
    std::u16string text;
    std::u16string stored;
  };
  // Escaping "&" as well is what keeps a typed &#60; apart from an escaped "<". Line breaks become
  // references because XML turns a raw one inside an attribute into a space.
  const std::vector<Case> cases = {
      {u"a<b>\"c\"", u"a&#60;b&#62;&#34;c&#34;"},
      {u"x&#60;y", u"x&#38;#60;y"},  // a reference typed by the user stays a reference
      {u"line\r\nnext", u"line&#13;&#10;next"},
      {u"R&D", u"R&#38;D"},
      {u"", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeStoredExpressions(c.text), c.stored);
    // References must be resolved exactly once: x&#38;#60;y gives x&#60;y, and a second pass would
    // turn that into x<y.
    EXPECT_EQ(DecodeStoredExpressions(c.stored, true), c.text);
  }
  // A file of the old form never escaped "&": its references are read the old way.
  EXPECT_EQ(DecodeStoredExpressions(u"R&D &#60; &#38;", false), u"R&D < &#38;");
}

TEST_F(FileQTest, HighlightedExpressionsRoundTripThroughTheFile) {
  WrapMemo memo(false);
  memo.SetFilePath(FDocument);
  memo.SetCanSaveFileInfo(true);
  memo.HighlightExpressionList().SetTextStr(u"a<b\r\nx&#60;y\r\nR&D \"q\"");
  {
    // This store is gone before the next one is built, so the next can know the expressions only
    // from the file.
    TFileQue que(folder());
    que.AddFiledata(memo);
    ASSERT_TRUE(que.SaveFile());
  }
  TFileQue que(folder());
  ASSERT_NE(que.Find(FDocument), nullptr);
  // The three lines are joined with "#|#", and the typed &#60; is still a reference after the
  // trip.
  EXPECT_EQ(que.Find(FDocument)->HighlightedExpressions, u"a<b#|#x&#60;y#|#R&D \"q\"");
}

}  // namespace

namespace {

class FileQStoreTest : public ::testing::Test {
protected:
  // The Data folder exists before any store does, so a test can place a file there for the
  // TFileQue constructor to read.
  void SetUp() override {
    test::guiApplication();
    QDir().mkpath(folder() + QStringLiteral("/Data"));
  }
  [[nodiscard]] QString folder() const { return test::qpath(FRoot); }
  [[nodiscard]] QString data(const char* name) const { return folder() + QStringLiteral("/Data/") + QLatin1String(name); }
  void put(const char* name, const QByteArray& bytes) const {
    QFile out(data(name));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
  }
  [[nodiscard]] QByteArray get(const char* name) const {
    QFile in(data(name));
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
  }
  /** A recorded editor over an existing one-line file. */
  void record(TFileQue& que, const std::string& name, int caretX) {
    const std::string path = FRoot / name;
    QFile out(QString::fromStdString(path));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("0123456789\n");
    // Closing flushes the buffered text, so the file is complete before the editor is recorded.
    out.close();
    TQXMemo memo;
    memo.Lines().DoAdd(u"0123456789");
    memo.SetFilePath(path);
    // The row has 10 characters, so caretX should lie between 0 and 10. It also serves as a mark
    // that tells two recordings of one path apart.
    memo.SetTextCursor(caretX, 0, true);
    memo.SetCanSaveFileInfo(true);
    que.AddFiledata(memo);
  }
  test::TemporaryFolder FRoot;
};

TEST_F(FileQStoreTest, TheFileHasEveryAttributeInItsOrder) {
  TFileQue que(folder());
  record(que, "a.txt", 4);
  ASSERT_TRUE(que.SaveFile());
  const QByteArray xml = get("FileInfo.xml");
  const char* names[] = {"LocalFile", "RemoteFile", "DateTime", "LocalRemoteID", "ReadOnly", "Wordwrap", "CurX", "CurY",
                         "TopLine", "SelStartX", "SelStartY", "SelEndX", "SelEndY", "SelFoldLines", "FoldLines",
                         "RegionLines", "BookmarkLines", "LinemarkLines", "Enc", "EncXML", "BOM", "HexView",
                         "RightMargin", "HighlightedExpressions"};
  // The blank after "<File" keeps the search from stopping at the root element "<Files".
  qsizetype at = xml.indexOf("<File ");
  ASSERT_GE(at, 0) << xml.toStdString();
  for (const char* name : names) {
    // The leading blank and the =" make this a whole-name match: FoldLines is not found inside
    // SelFoldLines, nor Enc in EncXML. Searching on from the previous hit checks the order.
    const qsizetype next = xml.indexOf(QByteArray(" ") + name + "=\"", at);
    EXPECT_GT(next, at) << name;
    at = next;
  }
  EXPECT_TRUE(xml.contains("<Files version=\"2\">"));
  EXPECT_TRUE(xml.contains("CurX=\"4\""));
  EXPECT_TRUE(xml.contains("ReadOnly=\"false\""));
  // Skips the 10 characters of DateTime=" to reach the value, which must be plain digits with an
  // optional fraction after a point.
  const qsizetype date = xml.indexOf("DateTime=\"") + 10;
  const QByteArray value = xml.mid(date, xml.indexOf('"', date) - date);
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+(\\.\\d+)?$")).match(QString::fromLatin1(value)).hasMatch()) << value.toStdString();
}

TEST_F(FileQStoreTest, CapacityKeepsTheMostRecent) {
  TFileQue que(folder());
  que.SetMaxIndex(3);
  for (int i = 0; i < 5; ++i) record(que, "f" + std::to_string(i) + ".txt", i);
  ASSERT_EQ(que.Entries().size(), 3U);
  // The newest recording stands first, so after five the list is f4, f3, f2, and f0 and f1 have
  // dropped out.
  EXPECT_EQ(que.Entries()[0].LocalFile, FRoot / "f4.txt");
  EXPECT_EQ(que.Entries()[2].LocalFile, FRoot / "f2.txt");
  // A capacity of 0 keeps nothing, yet saving still succeeds and writes a file without entries.
  que.SetMaxIndex(0);
  record(que, "g.txt", 1);
  ASSERT_TRUE(que.SaveFile());
  EXPECT_TRUE(que.Entries().empty());
  EXPECT_FALSE(get("FileInfo.xml").contains("<File "));
}

TEST_F(FileQStoreTest, AnotherWritersEntriesJoinBehindTheOnesRecordedHere) {
  // Both stores are built while the folder holds no memory file, so neither learns of the other's
  // entries by reading at the start.
  TFileQue mine(folder());
  TFileQue other(folder());
  record(other, "theirs.txt", 1);
  record(other, "both.txt", 2);
  ASSERT_TRUE(other.SaveFile());
  record(mine, "both.txt", 7);
  record(mine, "mine.txt", 3);
  // Saving must join what the other store wrote meanwhile: mine and both come first, newest ahead,
  // then theirs, which this store never recorded.
  ASSERT_TRUE(mine.SaveFile());
  TFileQue reread(folder());
  ASSERT_EQ(reread.Entries().size(), 3U);
  EXPECT_EQ(reread.Entries()[0].LocalFile, FRoot / "mine.txt");
  EXPECT_EQ(reread.Entries()[1].LocalFile, FRoot / "both.txt");
  EXPECT_EQ(reread.Entries()[1].CurX, 7);  // this window's recording wins
  EXPECT_EQ(reread.Entries()[2].LocalFile, FRoot / "theirs.txt");
}

TEST_F(FileQStoreTest, TheOldIniIsImportedAndPutAsideOnlyAfterTheNewFileIsWritten) {
  put("FileQ.ini", "[Order]\nList=A|B||C\n[A]\nFile=/x/a.txt\nCurY=12\nFoldLines=3|\n[B]\nFile=/x/b.txt\nBOM=0\n[C]\nFile=/x/c.txt\n");
  {
    TFileQue que(folder());
    ASSERT_EQ(que.Entries().size(), 2U);  // C has no "|" after it
    EXPECT_EQ(que.Entries()[0].CurY, 12);
    EXPECT_EQ(que.Entries()[0].FoldLines, u"3|");
    EXPECT_TRUE(que.Entries()[0].BOM);
    EXPECT_FALSE(que.Entries()[1].BOM);
    EXPECT_TRUE(QFileInfo::exists(data("FileQ.ini"))) << "nothing written yet: the old file stays";
    // A write that fails leaves it too.
    QDir().rmdir(data("FileInfo.xml"));
    // A directory under the file's name makes the write fail; removing it below lets the same
    // store save after all.
    ASSERT_TRUE(QDir().mkpath(data("FileInfo.xml")));
    EXPECT_FALSE(que.SaveFile());
    EXPECT_TRUE(QFileInfo::exists(data("FileQ.ini")));
    ASSERT_TRUE(QDir().rmdir(data("FileInfo.xml")));
    ASSERT_TRUE(que.SaveFile());
  }
  EXPECT_FALSE(QFileInfo::exists(data("FileQ.ini")));
  EXPECT_TRUE(QFileInfo::exists(data("FileQ.ini.bak")));
  // The old file is out of the way now, so these two entries come from the new one.
  TFileQue que(folder());
  EXPECT_EQ(que.Entries().size(), 2U);
}

}  // namespace

namespace {

TEST_F(FileQStoreTest, ARememberedEncodingReplacesOnlyDetection) {
  put("FileInfo.xml", "<Files><File LocalFile=\"/x/a.txt\" Enc=\"1252\" EncXML=\"65001\" BOM=\"false\" Wordwrap=\"true\"/></Files>");
  TFileQue que(folder());
  struct Case {
    bool store;
    std::string path;
    int asked;
    int expected;
  };
  for (const Case& c : std::vector<Case>{{true, "/x/a.txt", 50001, 1252},
                                         {true, "/x/a.txt", 65001, 65001},  // chosen by the user
                                         {false, "/x/a.txt", 50001, 50001},
                                         {true, "/x/other.txt", 50001, 50001}}) {
    que.StoreEncoding = c.store;
    int enc = c.asked;
    // These start values differ from the entry's false and 65001, so an output that was written
    // shows.
    bool bom = true;
    int xml = -1;
    que.GetEncoding(c.path, enc, bom, xml);
    EXPECT_EQ(enc, c.expected) << c.path << " " << c.asked;
    // The three outputs change together or not at all: BOM and XML encoding come from the entry
    // only when the encoding does.
    EXPECT_EQ(bom, enc != c.asked ? false : true);
    EXPECT_EQ(xml, enc != c.asked ? 65001 : -1);
  }
  EXPECT_EQ(que.GetWordWrap("/x/a.txt"), std::optional<bool>(true));
  // An unknown path gives no answer rather than false, so a caller can tell it from a remembered
  // "off". Switching the option off has the same result.
  EXPECT_EQ(que.GetWordWrap("/x/other.txt"), std::nullopt);
  que.StoreWordwrap = false;
  EXPECT_EQ(que.GetWordWrap("/x/a.txt"), std::nullopt);
}

}  // namespace

namespace {

TEST_F(FileQStoreTest, ReadOnlyIsRestoredButNeverLifted) {
  TFileQue que(folder());
  que.StoreReadOnly = true;
  record(que, "a.txt", 0);  // recorded writable
  TQXMemo memo;
  memo.Lines().DoAdd(u"0123456789");
  memo.SetFilePath(FRoot / "a.txt");
  memo.SetReadOnly(true);  // the opener found it write-protected
  que.GetFileData(memo);
  // The entry says writable, but that must not lift the protection found on opening.
  EXPECT_TRUE(memo.ReadOnly());

  TQXMemo locked;
  locked.Lines().DoAdd(u"0123456789");
  locked.SetFilePath(FRoot / "a.txt");
  locked.SetReadOnly(true);
  locked.SetCanSaveFileInfo(true);
  // Records the same path again, so the entry now says read-only.
  que.AddFiledata(locked);
  TQXMemo again;
  again.Lines().DoAdd(u"0123456789");
  again.SetFilePath(FRoot / "a.txt");
  que.GetFileData(again);
  // Nothing here set this memo read-only, so the flag can come only from the entry.
  EXPECT_TRUE(again.ReadOnly());
}

}  // namespace
