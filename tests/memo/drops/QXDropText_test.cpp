// Drops on an editor with real mime data: a browser's link becomes an anchor (escaped) or title
// and address, files go to the host, another program's text goes in whole.
#include "memo/drops/QXDropText.h"

#include <gtest/gtest.h>

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "../MemoTestSupport.h"
#include "../editing/EditingTestSupport.h"
#include "memo/control/QXMemo.h"

namespace wexo {
namespace {

class MemoDrops : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }
  void SetUp() override {
    test::PlainEditor(memo);
    test::useTestFont(memo);
    memo.resize(400, 200);
    memo.show();
    test::LoadRows(memo, {u"0123456789"});
  }
  /** Drops `mime` at the start of the first row. */
  void Drop(QMimeData& mime, Qt::KeyboardModifiers modifiers = {}) {
    const QPoint at(memo.GutterWidth() + 1, 2);
    // The application delivers a drop only to the widget that took the drag's entry.
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, modifiers);
    QCoreApplication::sendEvent(memo.viewport(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, modifiers);
    QCoreApplication::sendEvent(memo.viewport(), &drop);
  }
  static void BrowserLink(QMimeData& mime, const QString& url, const QString& title) {
    const QString both = url + QLatin1Char('\n') + title;
    mime.setData(QStringLiteral("text/x-moz-url"),
                 QByteArray(reinterpret_cast<const char*>(both.utf16()), both.size() * 2));
    mime.setUrls({QUrl(url)});
    mime.setText(url);
  }
  TQXMemo memo;
};

TEST_F(MemoDrops, LinksBecomeAnchorsOrTitleAndAddress) {
  struct Case {
    bool html;
    QString title;
    std::u16string inserted;
  };
  const std::vector<Case> cases = {
      {true, QStringLiteral("Home <1> & \"2\""), u"<a href=\"https://example.org/?a=1&amp;b=%22\">Home &lt;1&gt; &amp; &quot;2&quot;</a>"},
      {false, QStringLiteral("Home"), u"Home\r\nhttps://example.org/?a=1&b=%22"},
      {false, QString(), u"https://example.org/?a=1&b=%22"},
      {true, QString(), u"<a href=\"https://example.org/?a=1&amp;b=%22\">https://example.org/?a=1&amp;b=%22</a>"},
  };
  for (const Case& c : cases) {
    test::LoadRows(memo, {u"0123456789"});
    memo.SetIsHtml(c.html);
    QMimeData mime;
    BrowserLink(mime, QStringLiteral("https://example.org/?a=1&b=\""), c.title);
    Drop(mime);
    EXPECT_EQ(memo.Lines().GetTextWithLinefeeds(), c.inserted + u"0123456789");
  }
}

TEST_F(MemoDrops, FilesGoToTheHostAndOtherTextGoesInWhole) {
  std::vector<std::u16string> dropped;
  memo.OnDropFiles = [&](TQXCustomMemo*, const std::vector<std::u16string>& files, TShiftState) { dropped = files; };
  QMimeData files;
  files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt")), QUrl::fromLocalFile(QStringLiteral("/tmp/b c.txt"))});
  Drop(files);
  EXPECT_EQ(dropped, (std::vector<std::u16string>{u"/tmp/a.txt", u"/tmp/b c.txt"}));
  EXPECT_EQ(memo.Lines().GetTextWithLinefeeds(), u"0123456789");

  QMimeData text;
  text.setText(QStringLiteral("xyz"));
  Drop(text);
  EXPECT_EQ(memo.Lines().GetTextWithLinefeeds(), u"xyz0123456789");  // the last character too
}

}  // namespace
}  // namespace wexo
