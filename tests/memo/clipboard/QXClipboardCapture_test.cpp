// Clipboard capture on the offscreen clipboard: copies made elsewhere are pasted with a line
// break, the editor's own copies and password managers' secrets are not, the active split
// partner takes the text, a read-only editor takes nothing, and removing capture stops it.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>

#include <memory>
#include <string>

#include "../MemoTestSupport.h"
#include "../editing/EditingTestSupport.h"
#include "memo/control/QXMemo.h"

namespace wexo {
namespace {

using test::LoadRows;
using test::Rows;
using test::RowTexts;

/** Another program's copy: plain text, optionally with the password managers' hint. */
void SomeoneCopies(const QString& text, const QByteArray& passwordHint = {}) {
  auto data = std::make_unique<QMimeData>();
  data->setText(text);
  if (!passwordHint.isNull()) data->setData(QStringLiteral("x-kde-passwordManagerHint"), passwordHint);
  QGuiApplication::clipboard()->setMimeData(data.release());
  QCoreApplication::processEvents();
}

class CaptureTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }
  void SetUp() override {
    test::PlainEditor(memo);
    test::PlainEditor(other);
    LoadRows(memo, {u""});
    LoadRows(other, {u"elsewhere"});
  }
  void TearDown() override { memo.acnRemoveClipboardCapture(); }

  TQXMemo memo, other;
};

TEST_F(CaptureTest, EveryCopyElsewhereIsPastedFollowedByALineBreak) {
  memo.acnSetClipboardCapture();
  EXPECT_TRUE(memo.CaptureClipboard());
  EXPECT_FALSE(memo.InitClipboardCapture());
  SomeoneCopies(QStringLiteral("one"));
  SomeoneCopies(QStringLiteral("two"));
  SomeoneCopies(QStringLiteral("three"));
  EXPECT_EQ(RowTexts(memo), (Rows{u"one", u"two", u"three", u""}));

  // Another editor's copy counts as someone else's.
  other.SetSelection(0, 0, 4, 0);
  ASSERT_EQ(other.CopyToClipboard(), u"else");
  QCoreApplication::processEvents();
  EXPECT_EQ(RowTexts(memo), (Rows{u"one", u"two", u"three", u"else", u""}));
}

TEST_F(CaptureTest, TheEditorsOwnCopiesAndSecretsAreNotPasted) {
  LoadRows(memo, {u"mine"});
  memo.SetTextCursor(4, 0, true);
  memo.acnSetClipboardCapture();
  memo.SetSelection(0, 0, 4, 0);
  ASSERT_EQ(memo.CopyToClipboard(), u"mine");
  QCoreApplication::processEvents();
  memo.SetSelection(0, 0, 2, 0);
  ASSERT_EQ(memo.acnCopyAndAppend(), u"minemi");
  QCoreApplication::processEvents();
  memo.SetTextCursor(4, 0, true);
  EXPECT_EQ(RowTexts(memo), (Rows{u"mine"}));

  SomeoneCopies(QStringLiteral("p4ssw0rd"), QByteArrayLiteral("secret"));
  EXPECT_EQ(RowTexts(memo), (Rows{u"mine"}));
  // Only the secret mark holds data back.
  SomeoneCopies(QStringLiteral("shown"), QByteArrayLiteral("other"));
  EXPECT_EQ(RowTexts(memo), (Rows{u"mineshown", u""}));
}

TEST_F(CaptureTest, TheActiveSplitPartnerTakesThePasteAndItsCopiesAreTheEditorsOwn) {
  TQXMemo partner;
  test::PlainEditor(partner);
  LoadRows(partner, {u""});
  memo.AssignSplitMemo(&partner, false);
  memo.acnSetClipboardCapture();
  SomeoneCopies(QStringLiteral("to me"));
  EXPECT_EQ(RowTexts(memo), (Rows{u"to me", u""}));

  partner.SetActiveSplitView(true);
  SomeoneCopies(QStringLiteral("to the partner"));
  EXPECT_EQ(RowTexts(partner), (Rows{u"to the partner", u""}));
  EXPECT_EQ(RowTexts(memo), (Rows{u"to me", u""}));

  partner.SetSelection(0, 0, 2, 0);
  ASSERT_EQ(partner.CopyToClipboard(), u"to");
  QCoreApplication::processEvents();
  EXPECT_EQ(RowTexts(partner), (Rows{u"to the partner", u""}));
  memo.acnRemoveClipboardCapture();
  memo.AssignSplitMemo(nullptr, false);
}

TEST_F(CaptureTest, AReadOnlyEditorTakesNothingAndRemovingCaptureStopsIt) {
  memo.acnSetClipboardCapture();
  memo.SetReadOnly(true);
  SomeoneCopies(QStringLiteral("refused"));
  EXPECT_EQ(RowTexts(memo), (Rows{u""}));
  memo.SetReadOnly(false);
  SomeoneCopies(QStringLiteral("taken"));
  EXPECT_EQ(RowTexts(memo), (Rows{u"taken", u""}));

  memo.acnRemoveClipboardCapture();
  EXPECT_FALSE(memo.CaptureClipboard());
  SomeoneCopies(QStringLiteral("after"));
  EXPECT_EQ(RowTexts(memo), (Rows{u"taken", u""}));
  // Capture can start again, and starting twice pastes once.
  memo.acnSetClipboardCapture();
  memo.acnSetClipboardCapture();
  SomeoneCopies(QStringLiteral("again"));
  EXPECT_EQ(RowTexts(memo), (Rows{u"taken", u"again", u""}));
}

TEST_F(CaptureTest, AnEditorGoneWhileCapturingLeavesTheClipboardSafe) {
  {
    TQXMemo gone;
    test::PlainEditor(gone);
    gone.acnSetClipboardCapture();
  }
  // Under the address checks a listener left behind would be reported here.
  SomeoneCopies(QStringLiteral("nobody listens"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("nobody listens"));
}

}  // namespace
}  // namespace wexo
