// The per-file memory in the main window: a document closed with word wrap on, a closed fold and
// its caret and a bookmark far down opens again in a narrower window with its rows wrapped anew;
// fold, caret and bookmark stand on the same logical lines. A damaged memory file costs neither
// the document nor the old file.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTabWidget>

#include <functional>
#include <string>

#include "../MainWindowFixture.h"
#include "app/filememory/FileQ.h"
#include "app/saving/Saving.h"
#include "memo/control/QXMemo.h"
#include "platform/Codec.h"
#include "text/ini/MemIni.h"

using namespace wexo;
using namespace wexo::app;

namespace {

constexpr int kDocLines = 200;  // and an empty last line after the last line break

class FileMemoryWindowTest : public test::MainWindowFixture {
protected:
  QString writeDocument() {
    QByteArray bytes;
    for (int i = 0; i < kDocLines; ++i) {
      QByteArray line = "line " + QByteArray::number(i) + " ";
      while (line.size() < 180) line += "word ";
      bytes += line + "\n";
    }
    FBytes = bytes;
    return write(QStringLiteral("docs/long.txt"), bytes);
  }
  TQXMemo* open(const QString& path) {
    if (!form().OpenDocument(path, platform::kCodePageAutoDetect, false, false, false, false, {}, false)) return nullptr;
    TQXMemo* memo = form().GetMemoControl(form().PageControl1->currentIndex());
    // The worker's first fold commit applies the remembered state and takes it over.
    EXPECT_TRUE(waitFor([memo] {
      return memo->CanSaveFileInfo() && memo->OpenCurX() == 0 && memo->OpenCurY() == 0 && memo->SelFoldLines().empty() &&
             memo->BookmarkLines().empty();
    }));
    return memo;
  }
  static bool waitFor(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
      if (clock.elapsed() > 20000) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
  }
  /** The logical line of a row: the rows before it that start a line. */
  static int LineOfRow(const TQXMemo& memo, int row) {
    int line = -1;
    for (int r = 0; r <= row; ++r)
      if (r == 0 || !memo.Lines().IsLineWrapped(r)) ++line;
    return line;
  }
  static int RowOfLine(const TQXMemo& memo, int line) {
    for (int r = 0, l = -1; r < memo.Lines().Count(); ++r)
      if ((r == 0 || !memo.Lines().IsLineWrapped(r)) && ++l == line) return r;
    return -1;
  }
  QString memoryPath() const { return settingsFolder() + QStringLiteral("/Data/FileInfo.xml"); }
  QByteArray FBytes;
};

TEST_F(FileMemoryWindowTest, ReopenedNarrowerWithWordWrapCaretAndBookmarkStayOnTheirLines) {
  const QString path = writeDocument();
  form().resize(1600, 900);
  TQXMemo* memo = open(path);
  ASSERT_NE(memo, nullptr);
  ASSERT_TRUE(memo->CanSaveFileInfo());
  ASSERT_EQ(memo->Lines().Count(), kDocLines + 1);  // not wrapped yet
  memo->SetWordWrap(true);
  // The places are set by logical line: the window may already wrap the long lines.
  // A closed selection fold over lines 30..40 (plain text has no syntax folds).
  TAttribute* head = memo->Lines().GetMutableLineAttribute(RowOfLine(*memo, 30));
  head->SetSelNodeHead(true);
  head->SelNodeTopIdNr = 5;
  TAttribute* end = memo->Lines().GetMutableLineAttribute(RowOfLine(*memo, 40));
  end->SetSelNodeEnd(true);
  end->SelNodeTopIdNr = 5;
  memo->SetRegionNodes(true);
  memo->ToggleNode(RowOfLine(*memo, 30), true, false);
  ASSERT_TRUE(memo->Lines().GetHiddenLine(RowOfLine(*memo, 35)));
  memo->SetTextCursor(7, RowOfLine(*memo, 150), true);
  memo->Lines().GetMutableLineAttribute(RowOfLine(*memo, 120))->Bookmark = 2;
  form().CloseActiveDocument();
  ASSERT_TRUE(QFileInfo::exists(memoryPath()));

  form().resize(420, 600);
  QCoreApplication::processEvents();
  memo = open(path);
  ASSERT_NE(memo, nullptr);
  EXPECT_TRUE(memo->WordWrap());
  ASSERT_GT(memo->Lines().Count(), kDocLines + 1) << "the narrow window wraps the long lines";
  EXPECT_EQ(LineOfRow(*memo, memo->CurY()), 150);
  EXPECT_EQ(memo->CurY(), RowOfLine(*memo, 150));
  EXPECT_EQ(memo->CurX(), 7);
  EXPECT_EQ(memo->Lines().GetLineAttribute(RowOfLine(*memo, 120)).Bookmark, 2);
  const int foldHead = RowOfLine(*memo, 30);
  EXPECT_TRUE(memo->Lines().GetLineAttribute(foldHead).SelNodeClosed());
  EXPECT_FALSE(memo->Lines().GetHiddenLine(foldHead));
  for (int r = foldHead + 1; r < RowOfLine(*memo, 41); ++r) EXPECT_TRUE(memo->Lines().GetHiddenLine(r)) << r;
  EXPECT_FALSE(memo->Lines().GetHiddenLine(RowOfLine(*memo, 41)));
  EXPECT_EQ(QString::fromStdU16String(memo->GetText()).toUtf8().replace("\r\n", "\n"), FBytes);
}

// Closing the program asks about every document and remembers each as it goes, not only the
// tabs closed one by one.
TEST_F(FileMemoryWindowTest, TheDocumentsOpenAtShutDownAreRememberedWithTheirSelection) {
  const QString path = writeDocument();
  TQXMemo* memo = open(path);
  ASSERT_NE(memo, nullptr);
  memo->SetSelection(3, 60, 9, 62);
  ASSERT_TRUE(form().Saving().QuerySaveAllDocuments());
  QFile written(memoryPath());
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  const QByteArray xml = written.readAll();
  EXPECT_TRUE(xml.contains("SelStartY=\"60\"")) << xml.constData();
  form().CloseActiveDocument();

  memo = open(path);
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(QPoint(memo->SelStartX(), memo->SelStartY()), QPoint(3, 60));
  EXPECT_EQ(QPoint(memo->SelEndX(), memo->SelEndY()), QPoint(9, 62));
}

TEST_F(FileMemoryWindowTest, ADamagedMemoryFileOpensTheDocumentNormallyAndIsKeptAside) {
  const QString path = writeDocument();
  const QByteArray broken = "<Files><File LocalFile=\"" + path.toUtf8() + "\" CurY=\"40\"/><File";
  write(QStringLiteral("config/Wexo/Data/FileInfo.xml"), broken);
  TQXMemo* memo = open(path);
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(QString::fromStdU16String(memo->GetText()).toUtf8().replace("\r\n", "\n"), FBytes);
  EXPECT_FALSE(FMessages.isEmpty()) << "the damaged file is reported";
  memo->SetTextCursor(2, 60, true);
  form().CloseActiveDocument();

  QFile aside(memoryPath() + QStringLiteral(".broken"));
  ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
  EXPECT_EQ(aside.readAll(), broken);
  TFileQue reread(settingsFolder());
  EXPECT_TRUE(reread.ReadError().isEmpty());
  ASSERT_NE(reread.Find(path.toStdString()), nullptr);
  EXPECT_EQ(reread.Find(path.toStdString())->CurY, 60);
  EXPECT_EQ(reread.Entries().size(), 1U) << "the cut-off element is no entry";
}

}  // namespace

namespace {

TEST_F(FileMemoryWindowTest, AFileClosedInHexViewComesBackInItWhenThatIsRemembered) {
  const QString path = writeDocument();
  FileMemoryOf(form()).StoreHexView = true;
  // The window applies the settings' switches when it is shown.
  SettingsIni->WriteBool(u"Customize", u"StoreHexView", true);
  ASSERT_TRUE(form().OpenFileWithErrorPrompt(path, platform::kCodePageAutoDetect, false, false, true, false, false));
  TQXMemo* memo = form().GetMemoControl(form().PageControl1->currentIndex());
  ASSERT_NE(memo, nullptr);
  ASSERT_TRUE(memo->HexView());
  ASSERT_TRUE(waitFor([memo] { return memo->CanSaveFileInfo(); }));
  form().CloseActiveDocument();
  ASSERT_NE(FileMemoryOf(form()).Find(path.toStdString()), nullptr);
  EXPECT_EQ(FileMemoryOf(form()).Find(path.toStdString())->HexView, 1);

  memo = open(path);
  ASSERT_NE(memo, nullptr);
  EXPECT_TRUE(memo->HexView());
  EXPECT_FALSE(memo->BinaryMode());
  form().CloseActiveDocument();

  FileMemoryOf(form()).StoreHexView = false;
  memo = open(path);
  ASSERT_NE(memo, nullptr);
  EXPECT_FALSE(memo->HexView());
}

}  // namespace
