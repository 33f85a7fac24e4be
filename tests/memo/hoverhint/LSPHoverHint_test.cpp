// The hover hint as a component (nothing in the program shows it): Markdown sections rendered
// with raw HTML switched off, code spans and emphasis styled, diagnostics tinted, a documentation
// of exactly "<br>" left out, the link row filtered by the options and never opened by the hint,
// and the width limit of three quarters of the editor.
#include <gtest/gtest.h>

#include <QLabel>

#include "../MemoTestSupport.h"
#include "memo/control/QXMemo.h"
#include "memo/hoverhint/LSPHoverHint.h"

namespace wexo {
namespace {

bool Has(const std::u16string& html, std::u16string_view part) { return html.find(part) != std::u16string::npos; }

TEST(HoverHintHtml, MarkdownSectionsWithoutRawHtml) {
  THoverHintContent content;
  content.BackgroundColor = colors::RGB(255, 255, 255);
  const std::u16string html = HoverSectionHtml(u"Call `foo()` *now*.\n\n<script>alert(1)</script> &lt;T&gt;", content);
  EXPECT_TRUE(Has(html, u"<code><span style=\"background-color:")) << QString::fromStdU16String(html).toStdString();
  EXPECT_TRUE(Has(html, u"color:#202020; font-family:'DejaVu Sans Mono'\">foo()</span></code>"));
  EXPECT_TRUE(Has(html, u"<em><span style=\"color:#728fce\">now</span></em>"));
  EXPECT_TRUE(Has(html, u"</p><br>"));
  EXPECT_FALSE(Has(html, u"<script>")) << "raw HTML stays text";
  EXPECT_TRUE(Has(html, u"&lt;script&gt;"));
  EXPECT_TRUE(Has(html, u"&lt;T&gt;")) << "escaped markers come back as text";
  EXPECT_EQ(HtmlColor(colors::RGB(0x12, 0xAB, 0xEF)), u"#12ABEF");
}

TEST(HoverHintHtml, DiagnosticsAreTinted) {
  THoverHintContent content;
  content.BackgroundColor = colors::RGB(255, 255, 255);
  content.Diagnostics = true;
  content.Tint = colors::RGB(250, 180, 80);
  const std::u16string html = HoverSectionHtml(u"unused variable", content);
  EXPECT_TRUE(Has(html, u"<p><span style=\"background-color:#FCE0B8; color:#e0e0e0\">unused variable</span></p><br>"))
      << QString::fromStdU16String(html).toStdString();
}

TEST(HoverHintHtml, TheLinkRowFollowsTheOptions) {
  THoverHintContent content;
  content.Title = u"**foo**";
  content.Documentation = u"<br>";
  content.Links = {{u"Go to definition", u"Definition"}, {u"Find references", u"References"}, {u"Rename <x>", u"Rename"}};
  content.LinkShown = [](std::u16string_view type) { return type == u"References"; };
  const std::u16string html = HoverHintHtml(content);
  EXPECT_FALSE(Has(html, u"&lt;br&gt;")) << "a documentation of exactly <br> is left out";
  EXPECT_TRUE(Has(html, u"<strong>foo</strong>"));
  EXPECT_TRUE(Has(html, u" | <a href=\"References\">Find references</a> | ")) << QString::fromStdU16String(html).toStdString();
  EXPECT_FALSE(Has(html, u"Definition\""));
  content.LinkShown = nullptr;
  EXPECT_TRUE(Has(HoverHintHtml(content), u"<a href=\"Rename\">Rename &lt;x></a>  ")) << "the last link, two blanks after it";
}

TEST(HoverHintWindow, LinksGoToTheHostAndTheWidthIsBounded) {
  test::guiApplication();
  TQXMemo memo;
  memo.resize(1000, 400);
  std::vector<std::u16string> actions;
  memo.OnMemoLSPHoverLinkAction = [&](TQXCustomMemo*, const std::u16string& target) { actions.push_back(target); };
  std::map<std::u16string, bool> settings;
  memo.OnMemoReadBooleanSetting = [&](TQXCustomMemo*, const std::u16string&, const std::u16string& key, bool& value, bool) {
    if (settings.count(key) != 0) value = settings[key];
  };
  memo.OnMemoWriteBooleanSetting = [&](TQXCustomMemo*, const std::u16string&, const std::u16string& key, bool value) { settings[key] = value; };
  settings[u"Link-Definition"] = false;
  TLSPHoverHintForm form(&memo);
  form.Title = u"A title";
  form.Documentation = std::u16string(600, u'x') + u" long documentation that has to wrap within the limit";
  form.Links = {{u"Go to definition", u"Definition"}, {u"Find references", u"References"}};
  form.UpdateHint(false, 0);
  EXPECT_FALSE(form.Html().contains(QStringLiteral("Go to definition"))) << "the setting turned Definition off";
  EXPECT_TRUE(form.Html().contains(QStringLiteral("Find references")));
  EXPECT_LE(form.Label()->width(), 750);
  EXPECT_EQ(form.width(), form.Label()->width() + 64);
  EXPECT_TRUE(settings[u"Link-References"]) << "the checks are written back";
  emit form.Label()->linkActivated(QStringLiteral("References"));
  EXPECT_EQ(actions, std::vector<std::u16string>{u"References"});
}

}  // namespace
}  // namespace wexo
