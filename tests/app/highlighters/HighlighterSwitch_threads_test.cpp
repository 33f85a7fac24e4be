// Switching a document's highlighter from the Syntax menu while its worker scans: each switch
// halts the worker, replaces the definitions and lets it go again, with edits in between. Under
// the thread sanitizer this shows that no pass reads a definition while it is freed or replaced.
#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMenu>

#include <chrono>
#include <string>

#include "../AppTestSupport.h"
#include "../MainWindowFixture.h"
#include "app/commands/MainMenus.h"
#include "app/program/Main.h"
#include "app/window/MainForm.h"
#include "memo/control/QXMemo.h"
#include "memo/worker/BkThread.h"
#include "platform/Codec.h"

using namespace wexo;
using namespace wexo::app;
using namespace std::chrono_literals;

namespace {

// Copies the shipped definitions itself and adds a lookup for Syntax menu items, so that the test
// can switch highlighters the way a user does.
class HighlighterSwitchThreads : public test::MainWindowFixture {
protected:
  void SetUp() override {
    test::MainWindowFixture::SetUp();
    const QString data = QStringLiteral(WEXO_TEST_DATA_DIR "/../../data");
    QDirIterator it(data + QStringLiteral("/Syntax"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString source = it.next();
      // 7 is the length of "/Syntax". Cutting it off with the data path leaves the part below that
      // folder, for example "/Python.syx", so subfolders are kept.
      const QString target = settingsFolder() + QStringLiteral("/Syntax") + source.mid(data.size() + 7);
      // QFile::copy does not create folders, so the target's folder has to exist first.
      QDir().mkpath(QFileInfo(target).absolutePath());
      ASSERT_TRUE(QFile::copy(source, target));
    }
    ASSERT_TRUE(QFile::copy(data + QStringLiteral("/Wexo.defaults.ini"), settingsFolder() + QStringLiteral("/Wexo.defaults.ini")));
  }

  QAction* switchItem(const QString& caption) {
    for (QAction* item : form().MainMenus()->Menu("emiSyntax")->actions()) {
      if (item->property("wexoSyntaxCaption").toString() == caption) return item;
    }
    return nullptr;
  }
};

TEST_F(HighlighterSwitchThreads, SwitchingWhileTheWorkerScansNeverLetsItReadADefinitionBeingReplaced) {
  QByteArray source;
  // Each row mixes a block comment, a string, a line comment, a tag and a dollar name, which gives
  // the different highlighters something to find. 3000 rows keep the worker busy while the
  // switches happen.
  for (int row = 0; row < 3000; ++row) {
    source += "/* block " + QByteArray::number(row) + " */ int value" + QByteArray::number(row) +
              " = \"text\"; // note <b>tag</b> $x\n";
  }
  const QString path = write(QStringLiteral("mixed.cpp"), source);
  ASSERT_TRUE(form().OpenDocument(path, platform::kCodePageAutoDetect, false, false, false, false, {}, false));
  form().PageControl1Change();
  TQXMemo* memo = form().GetMemoControl(-1);
  ASSERT_NE(memo, nullptr);
  ASSERT_TRUE(memo->HasSyntax());

  const QString captions[] = {QStringLiteral("Python"), QStringLiteral("HTML"), QStringLiteral("Text file"),
                              QStringLiteral("JavaScript"), QStringLiteral("PHP"), QStringLiteral("C++")};
  // 18 rounds go through the six captions three times. The last one, 17, gives 17 % 6 = 5, which
  // is C++, hence the Cpp expected at the end.
  for (int round = 0; round < 18; ++round) {
    memo->SetTextCursor(0, (round * 97) % 3000, true);
    // An opened comment or quote at the start of a row can change how the rows after it are read,
    // which gives the worker new work. No line break is inserted, so the count stays at 3000 rows
    // plus the empty last one.
    memo->InsertText(round % 2 == 0 ? u"/*" : u"\"", false);
    // Switch as soon as the worker is reading rows again.
    const std::uint64_t read = memo->BkThread() != nullptr ? memo->BkThread()->RowsRead() : 0;
    // The result is ignored because this wait just improves the timing. A document without a
    // worker ends it at once.
    static_cast<void>(test::serveUntil([&] { return memo->BkThread() == nullptr || memo->BkThread()->RowsRead() > read; }, 200ms));
    QAction* item = switchItem(captions[round % 6]);
    ASSERT_NE(item, nullptr) << round;
    item->trigger();
  }
  ASSERT_NE(memo->BkThread(), nullptr);
  // Waiting for one more full pass shows that the worker still runs after the last switch.
  const std::uint64_t passes = memo->BkThread()->FullPasses();
  EXPECT_TRUE(test::serveUntil([&] { return memo->BkThread()->FullPasses() > passes; }));
  EXPECT_EQ(memo->SyntaxType(), u"Cpp");
  EXPECT_TRUE(memo->HasSyntax());
  EXPECT_EQ(memo->Lines().Count(), 3001);
  EXPECT_TRUE(FPrompts.isEmpty()) << FPrompts.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
