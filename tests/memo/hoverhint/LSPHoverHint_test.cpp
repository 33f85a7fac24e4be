// The hover hint as a component (nothing in the program shows it): Markdown sections rendered
// with raw HTML switched off, code spans and emphasis styled, diagnostics tinted, a documentation
// of exactly "<br>" left out, the link row filtered by the options and never opened by the hint,
// and the width limit of three quarters of the editor.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>

#include <cstdlib>

#include "../MemoTestSupport.h"
#include "memo/control/QXMemo.h"
#include "memo/hints/QXMemoHints.h"
#include "memo/hoverhint/LSPHoverHint.h"
#include "syntax/support/LSPTypes.h"

namespace wexo {
namespace {

bool Has(const std::u16string& html, std::u16string_view part) { return html.find(part) != std::u16string::npos; }

TEST(HoverHintHtml, MarkdownSectionsWithoutRawHtml) {
  THoverHintContent content;
  content.BackgroundColor = colors::RGB(255, 255, 255);
  // One text carries four cases: a code span, emphasis, a raw tag, and a tag name that arrives
  // already escaped and must not be escaped twice.
  const std::u16string html = HoverSectionHtml(u"Call `foo()` *now*.\n\n<script>alert(1)</script> &lt;T&gt;", content);
  EXPECT_TRUE(Has(html, u"<code><span style=\"background-color:")) << QString::fromStdU16String(html).toStdString();
  EXPECT_TRUE(Has(html, u"color:#202020; font-family:'DejaVu Sans Mono'\">foo()</span></code>"));
  EXPECT_TRUE(Has(html, u"<em><span style=\"color:#728fce\">now</span></em>"));
  EXPECT_TRUE(Has(html, u"</p><br>"));
  EXPECT_FALSE(Has(html, u"<script>")) << "raw HTML stays text";
  EXPECT_TRUE(Has(html, u"&lt;script&gt;"));
  EXPECT_TRUE(Has(html, u"&lt;T&gt;")) << "escaped markers come back as text";
  // Three different bytes are used so that swapped red and blue would show: the order is red,
  // green, blue, in upper-case digits.
  EXPECT_EQ(HtmlColor(colors::RGB(0x12, 0xAB, 0xEF)), u"#12ABEF");
}

TEST(HoverHintHtml, DiagnosticsAreTinted) {
  THoverHintContent content;
  content.BackgroundColor = colors::RGB(255, 255, 255);
  content.Diagnostics = true;
  content.Tint = colors::RGB(250, 180, 80);
  const std::u16string html = HoverSectionHtml(u"unused variable", content);
  // The background is a mix and not the full tint. It lies about two fifths of the way from white
  // to the tint: blue is 184 (B8), between 255 and 80.
  EXPECT_TRUE(Has(html, u"<p><span style=\"background-color:#FCE0B8; color:#e0e0e0\">unused variable</span></p><br>"))
      << QString::fromStdU16String(html).toStdString();
}

TEST(HoverHintHtml, TheLinkRowFollowsTheOptions) {
  THoverHintContent content;
  content.Title = u"**foo**";
  content.Documentation = u"<br>";
  content.Links = {{u"Go to definition", u"Definition"}, {u"Find references", u"References"}, {u"Rename <x>", u"Rename"}};
  // The filter is asked with a link's type, the second field, and not with its caption.
  content.LinkShown = [](std::u16string_view type) { return type == u"References"; };
  const std::u16string html = HoverHintHtml(content);
  EXPECT_FALSE(Has(html, u"&lt;br&gt;")) << "a documentation of exactly <br> is left out";
  EXPECT_TRUE(Has(html, u"<strong>foo</strong>"));
  // A hidden link leaves its separator in the row: Definition and Rename are both gone, yet a bar
  // stands on either side of the one link shown.
  EXPECT_TRUE(Has(html, u" | <a href=\"References\">Find references</a> | ")) << QString::fromStdU16String(html).toStdString();
  // The closing quote is part of the search, so it looks for the end of an href and not for the
  // word in some caption.
  EXPECT_FALSE(Has(html, u"Definition\""));
  content.LinkShown = nullptr;
  // With no filter set, Rename shows again. In its caption only the opening angle bracket is
  // escaped; the closing one stays as it is.
  EXPECT_TRUE(Has(HoverHintHtml(content), u"<a href=\"Rename\">Rename &lt;x></a>  ")) << "the last link, two blanks after it";
}

TEST(HoverHintWindow, LinksGoToTheHostAndTheWidthIsBounded) {
  test::guiApplication();
  TQXMemo memo;
  memo.resize(1000, 400);
  std::vector<std::u16string> actions;
  memo.OnMemoLSPHoverLinkAction = [&](TQXCustomMemo*, const std::u16string& target) { actions.push_back(target); };
  std::map<std::u16string, bool> settings;
  // A key missing from the map leaves value untouched, so the default that the caller put there
  // stands.
  memo.OnMemoReadBooleanSetting = [&](TQXCustomMemo*, const std::u16string&, const std::u16string& key, bool& value, bool) {
    if (settings.count(key) != 0) value = settings[key];
  };
  memo.OnMemoWriteBooleanSetting = [&](TQXCustomMemo*, const std::u16string&, const std::u16string& key, bool value) { settings[key] = value; };
  // Set before UpdateHint, which reads the settings while it builds the link row.
  settings[u"Link-Definition"] = false;
  TLSPHoverHintForm form(&memo);
  form.Title = u"A title";
  // The 600 letters hold no blank, so wrapping finds no place to break inside them; the width
  // limit has to hold for such a word as well.
  form.Documentation = std::u16string(600, u'x') + u" long documentation that has to wrap within the limit";
  form.Links = {{u"Go to definition", u"Definition"}, {u"Find references", u"References"}};
  form.UpdateHint(false, 0);
  EXPECT_FALSE(form.Html().contains(QStringLiteral("Go to definition"))) << "the setting turned Definition off";
  EXPECT_TRUE(form.Html().contains(QStringLiteral("Find references")));
  // Three quarters of the editor's width of 1000.
  EXPECT_LE(form.Label()->width(), 750);
  EXPECT_EQ(form.width(), form.Label()->width() + 64);
  // Nothing had stored this key before, and the map's operator[] would give false for a missing
  // one, so true proves that UpdateHint wrote it.
  EXPECT_TRUE(settings[u"Link-References"]) << "the checks are written back";
  // The label's signal is raised directly, in place of a click. The target has to reach the host's
  // handler exactly once.
  emit form.Label()->linkActivated(QStringLiteral("References"));
  EXPECT_EQ(actions, std::vector<std::u16string>{u"References"});
}

TEST(HoverHintWindow, TheEditorShowsAnEntryAtTheMouseWithItsLinkRow) {
  test::guiApplication();
  TQXMemo memo;
  test::useTestFont(memo);
  memo.resize(900, 500);
  // Leaves room on the screen above the editor, so that the window can be placed over row 10.
  memo.move(40, 300);
  memo.show();
  std::vector<std::u16string> rows;
  for (int i = 0; i < 40; ++i) rows.push_back(u"int value = compute(" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) + u");");
  std::u16string text;
  for (const std::u16string& row : rows) text += row + u"\r\n";
  memo.SetText(text);
  // Sends the move straight to the viewport, with its global position too. sendEvent returns once
  // it is handled, so the editor knows the mouse position before the next call asks for a hint.
  const auto moveTo = [&](QPoint at) {
    QMouseEvent move(QEvent::MouseMove, at, memo.viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(memo.viewport(), &move);
  };
  // Column 12 is the c of compute: "int value = " takes columns 0 to 11.
  const platform::TRect row10 = memo.GetCharRect(12, 10);
  moveTo(QPoint(row10.Left + 2, row10.Top + 3));
  TLSPCompletionItem item;
  item.slabel = u"compute";
  item.detail = u"int compute(char c)";
  item.documentation.value = u"Computes a **value** from `c`.\n\n*Pure*: no side effects.";
  const std::vector<TLinkItemRec> links{{u"Go to definition", u"Definition"},
                                        {u"Find references", u"References"},
                                        {u"Rename", u"Rename"},
                                        {u"Type definition", u"TypeDefinition"}};
  memo.ShowLSPHoverHint(item, links);
  TLSPHoverHintForm& form = memo.Hints().HoverHint();
  ASSERT_TRUE(form.isVisible());
  const QString html = form.Html();
  // The bar after Rename belongs to the place of the hidden fourth link.
  EXPECT_TRUE(html.contains(QStringLiteral("<a href=\"Definition\">Go to definition</a> | <a href=\"References\">Find references</a> | "
                                           "<a href=\"Rename\">Rename</a> | ")))
      << html.toStdString() << "\nthe link row, Type definition left out by default";
  EXPECT_FALSE(html.contains(QStringLiteral("TypeDefinition")));
  EXPECT_TRUE(html.contains(QStringLiteral("<strong>value</strong>")));
  // Above the mouse's row, centred on the mouse, inside the editor.
  const QPoint rowTop = memo.viewport()->mapToGlobal(QPoint(0, memo.EditorRect(true, -1).Top + 10 * memo.CellSize().H));
  // QRect::bottom() is the last row inside the window, hence the + 1. The window's lower edge
  // reaches four pixels into the mouse's row.
  EXPECT_EQ(form.geometry().bottom() + 1, rowTop.y() + 4);
  EXPECT_LE(form.geometry().right(), memo.viewport()->mapToGlobal(QPoint(memo.viewport()->width(), 0)).x());
  // Pictures are saved only when the variable names a folder; no check depends on them.
  if (const char* folder = std::getenv("WEXO_HINT_SHOTS")) {
    form.grab().save(QString::fromUtf8(folder) + QStringLiteral("/hover_hint.png"));
    memo.grab().save(QString::fromUtf8(folder) + QStringLiteral("/hover_editor.png"));
  }
  // The options menu filters the row; a move of the mouse hides the window.
  QAction* references = nullptr;
  // The entry is found by its object name, so a changed caption doesn't matter here.
  for (QAction* action : form.OptionsMenu()->actions())
    if (action->objectName() == QStringLiteral("mReferences")) references = action;
  ASSERT_NE(references, nullptr);
  references->trigger();
  // The row is rebuilt at once while the window stays open; no second call to show the hint is
  // needed.
  EXPECT_FALSE(form.Html().contains(QStringLiteral("Find references")));
  moveTo(QPoint(row10.Left + 200, row10.Top + 60));
  EXPECT_FALSE(form.isVisible());
  // A diagnostic (data -2) near the screen's top goes below its row, tinted by its kind.
  memo.move(40, 0);
  // With the editor at the top of the screen, row 0 has no room above it, so the window has to go
  // below.
  moveTo(QPoint(row10.Left + 2, memo.GetCharRect(0, 0).Top + 3));
  item.data = "-2";
  item.kind = 2;
  memo.ShowLSPHoverHint(item, {});
  ASSERT_TRUE(form.isVisible());
  // The text colour of diagnostics, the same one the tint test expects, tells this form from the
  // plain hint shown before.
  EXPECT_TRUE(form.Html().contains(QStringLiteral("color:#e0e0e0")));
  EXPECT_GT(form.geometry().top(), memo.viewport()->mapToGlobal(QPoint(0, memo.GetCharRect(0, 0).Top)).y());
  memo.HideHint();
  // The form is the same object throughout, so the reference taken at the first hint still serves
  // here.
  EXPECT_FALSE(form.isVisible());
}

}  // namespace
}  // namespace wexo
