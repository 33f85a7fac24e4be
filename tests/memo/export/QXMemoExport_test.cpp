// The HTML, XHTML and RTF exports, read back by outside parsers (python3's html.parser, its XML
// parser and a small RTF reader) and compared with the document's text.
#include <QClipboard>
#include <QDir>
#include <QMimeData>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../../common/TemporaryFolder.h"
#include "../MemoTestSupport.h"
#include "../lexer/LexerTestSupport.h"
#include "memo/control/QXMemo.h"
#include "memo/export/QXMemoExport.h"
#include "memo/export/QXMemoExportSink.h"
#include "memo/export/QXMemoExportText.h"
#include "syntax/QXMemoStyles.h"
#include "text/strings/QXUnicodeStrings.h"

namespace wexo {
namespace {

const std::u16string kSample =
    u"// Sample <file> & \"quotes\"\r\n"
    u"#include <stdio.h>\r\n"
    u"int main(void) {\r\n"
    u"\tconst char* s = \"a < b && c > d\";  /* caf\u00E9 \U0001F600 */\r\n"
    u"\treturn 0x1F; // see http://example.com/a?b=1&c=2\r\n"
    u"}";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

/** The outside reader's text of an exported file; fails the test when the reader rejects it. */
std::string ReadBack(const char* kind, const std::string& path) {
  QProcess p;
  p.start(QStringLiteral("python3"), {QStringLiteral(WEXO_TEST_DATA_DIR "/memo/export/read_export.py"),
                                      QString::fromLatin1(kind), QString::fromStdString(path)});
  EXPECT_TRUE(p.waitForFinished(30000));
  const QByteArray err = p.readAllStandardError();
  EXPECT_EQ(p.exitCode(), 0) << kind << ": " << err.toStdString();
  return p.readAllStandardOutput().toStdString();
}

/** The document's rows as UTF-8 with tabs expanded, each followed by LF. */
std::string ExpectedRows(TQXMemo& memo, std::string_view prefix = "") {
  std::string out(prefix);
  for (int r = 0; r < memo.Lines().Count(); ++r) {
    std::u16string row(memo.Lines().GetLineView(r));
    std::u16string expanded;
    for (const char16_t c : row) {
      if (c == u'\t') expanded.append(static_cast<std::size_t>(memo.TabSize() - expanded.size() % memo.TabSize()), u' ');
      else expanded.push_back(c);
    }
    out += QString::fromStdU16String(expanded).toStdString() + "\n";
  }
  return out;
}

class MemoExportTest : public ::testing::Test {
protected:
  MemoExportTest() : FMemoOwner((test::guiApplication(), std::make_unique<TQXMemo>())), FMemo(*FMemoOwner) {}
  void SetUp() override {
    test::useTestFont(FMemo);
    FMemo.SetText(kSample);
    FMemo.Lines().SetCodePage(65001);
    FMemo.SetAllowURLClick(true);
    ASSERT_TRUE(test::InstallShipped(FMemo, "Cpp.syx", u"C++"));
  }
  std::unique_ptr<TQXMemo> FMemoOwner;
  TQXMemo& FMemo;
  test::TemporaryFolder FDir;
};

// Each format read back by its parser gives the document's text, every character escaped.
TEST_F(MemoExportTest, ExportsReadBackAsTheDocument) {
  struct Case {
    const char* Kind;
    bool (TQXMemoExport::*Save)(const std::string&, bool);
    std::string Prefix;
    bool TabsExpanded;
  };
  const Case cases[] = {{"html", &TQXMemoExport::SaveToHTML, "\n", true},
                        {"xhtml", &TQXMemoExport::SaveToHtmlBW, "\n", false},
                        {"rtf", &TQXMemoExport::SaveToRTF, "", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Kind);
    const std::string path = FDir / (std::string("out.") + c.Kind);
    (FMemo.Export().*c.Save)(path, false);
    std::string text = ReadBack(c.Kind, path);
    if (std::string(c.Kind) == "rtf") {
      // A real RTF reader finds the same text.
      EXPECT_EQ(ReadBack("unrtf", path), ExpectedRows(FMemo));
      const std::size_t eol = text.find('\n');
      ASSERT_NE(eol, std::string::npos);
      text.erase(0, eol + 1);
    }
    std::string expected = ExpectedRows(FMemo, c.Prefix);
    if (!c.TabsExpanded) {
      expected = c.Prefix;
      for (int r = 0; r < FMemo.Lines().Count(); ++r)
        expected += QString::fromStdU16String(std::u16string(FMemo.Lines().GetLineView(r))).toStdString() + "\n";
    }
    EXPECT_EQ(text, expected);
  }
}

// The page's colours are the definition's: a keyword, a comment and a string each in its own.
TEST_F(MemoExportTest, HtmlSpansCarryTheDefinitionsColours) {
  const std::string path = FDir / "c.html";
  FMemo.Export().SaveToHTML(path);
  const std::string html = ReadFile(path);
  // For a look by eye (a browser's rendering of the colours): WEXO_EXPORT_SAMPLE=file.html.
  if (const char* sample = std::getenv("WEXO_EXPORT_SAMPLE")) std::ofstream(sample, std::ios::binary) << html;
  const TQXCustomMemoStyles& d = *FMemo.Syntax().Main();
  const auto hex = [](TSyntaxColor c) { return QString::fromStdU16String(ColorToHtml(c)).toStdString(); };
  EXPECT_NE(html.find("color: " + hex(d.LineCommentStyle.TextColor) + ";\">// Sample &lt;file&gt; &amp; \"quotes\""),
            std::string::npos)
      << html;
  EXPECT_NE(html.find("color: " + hex(d.StringStyle.TextColor) + ";\">a &lt; b &amp;&amp; c &gt; d</span>"),
            std::string::npos);
  EXPECT_NE(html.find("<a href=\"http://example.com/a?b=1&amp;c=2\">"), std::string::npos);
  std::set<std::string> colours;
  const std::regex span("color: (#[0-9A-F]{6});\">");
  for (std::sregex_iterator i(html.begin(), html.end(), span), end; i != end; ++i) colours.insert((*i)[1]);
  EXPECT_GE(colours.size(), 4u);
}

// In a code page that cannot hold every character, those it cannot hold are written as numeric
// references and read back as themselves; the others stay bytes of the page. The XHTML page
// declares its encoding for the XML reader.
TEST_F(MemoExportTest, CharactersThePageCannotHoldBecomeReferences) {
  const std::u16string text = u"// caf\u00E9 \u20AC \u041F\u0440\u0438 \U0001F600 \u65E5 <&>\r\nint x = 1;";
  FMemo.SetText(text);
  struct Case {
    int CodePage;
    const char* Kind;
    bool (TQXMemoExport::*Save)(const std::string&, bool);
    std::vector<std::string> Present, Absent;
  };
  const Case cases[] = {
      {1252, "html", &TQXMemoExport::SaveToHTML, {"caf\xE9 \x80 &#1055;&#1088;&#1080; &#128512; &#26085;"}, {"?"}},
      {1252,
       "xhtml",
       &TQXMemoExport::SaveToHtmlBW,
       {"<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<!DOCTYPE", "&#1055;", "&#128512;"},
       {"&#233;"}},
      {932, "html", &TQXMemoExport::SaveToHTML, {"caf&#233;", "&#128512;"}, {"&#26085;", "&#1055;"}},
      {65001, "xhtml", &TQXMemoExport::SaveToHtmlBW, {"\xF0\x9F\x98\x80"}, {"<?xml", "&#"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.CodePage) + c.Kind);
    FMemo.Lines().SetCodePage(static_cast<std::uint32_t>(c.CodePage));
    const std::string path = FDir / (std::string("refs.") + c.Kind);
    (FMemo.Export().*c.Save)(path, false);
    EXPECT_EQ(ReadBack(c.Kind, path), "\n" + ExpectedRows(FMemo));
    const std::string bytes = ReadFile(path);
    const std::string pre = bytes.substr(bytes.find("<pre"));
    for (const std::string& s : c.Present) EXPECT_NE(bytes.find(s), std::string::npos) << s;
    for (const std::string& s : c.Absent) EXPECT_EQ((s[0] == '<' ? bytes : pre).find(s), std::string::npos) << s;
  }
}

// A file name with markup characters is escaped in the title; the page still parses.
TEST_F(MemoExportTest, TitleEscapesTheFileName) {
  FMemo.SetFilePath(FDir / "a<b>&c\".cpp");
  const std::string path = FDir / "t.html";
  FMemo.Export().SaveToHTML(path);
  EXPECT_NE(ReadFile(path).find("<title>a&lt;b&gt;&amp;c\".cpp</title>"), std::string::npos);
  ReadBack("html", path);
  FMemo.Export().SaveToHtmlBW(path);
  ReadBack("xhtml", path);
}

// Exporting the selection writes only its text and leaves the selection and the view alone.
TEST_F(MemoExportTest, SelectionExportKeepsSelectionAndView) {
  FMemo.SetSelection(4, 1, 8, 2);  // "lude <stdio.h>" .. "int main"
  TElWideStringList list;
  TExportListSink sink(list);
  FMemo.Export().OutputHTML(true, sink);
  const std::u16string text = list.GetText();
  EXPECT_NE(text.find(u"lude</span>"), std::u16string::npos);
  EXPECT_EQ(text.find(u"#in"), std::u16string::npos);
  EXPECT_EQ(text.find(u"(void)"), std::u16string::npos);
  EXPECT_EQ(text.find(u"Sample"), std::u16string::npos);
  EXPECT_EQ(FMemo.SelStartX(), 4);
  EXPECT_EQ(FMemo.SelStartY(), 1);
  EXPECT_EQ(FMemo.SelEndX(), 8);
  EXPECT_EQ(FMemo.SelEndY(), 2);
}

// The selection goes to a file as a fragment; with several carets each caret's selection goes on
// its own, not the text from the first to the last of them.
TEST_F(MemoExportTest, SelectionsGoToFilesEachCaretsAlone) {
  struct Case {
    const char* Kind;
    bool (TQXMemoExport::*Save)(const std::string&, bool);
    std::string One, Several;  // the reader's text of one selection and of two carets' selections
  };
  const Case cases[] = {
      {"html", &TQXMemoExport::SaveToHTML, "\nlude <stdio.h>\nint main\n", "\nSample\nmain\n"},
      // The black-and-white page takes whole lines.
      {"xhtml", &TQXMemoExport::SaveToHtmlBW, "\n#include <stdio.h>\nint main(void) {\n",
       "\n// Sample <file> & \"quotes\"\nint main(void) {\n"},
      {"rtf", &TQXMemoExport::SaveToRTF, "lude <stdio.h>\nint main\n", "Sample\nmain\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Kind);
    const std::string path = FDir / (std::string("selection.") + c.Kind);
    FMemo.SetSelection(4, 1, 8, 2);
    ASSERT_TRUE((FMemo.Export().*c.Save)(path, true));
    std::string text = ReadBack(c.Kind, path);
    if (std::string(c.Kind) == "rtf") text.erase(0, text.find('\n') + 1);
    EXPECT_EQ(text, c.One);
    EXPECT_EQ((std::array{FMemo.SelStartX(), FMemo.SelStartY(), FMemo.SelEndX(), FMemo.SelEndY()}), (std::array{4, 1, 8, 2}));

    FMemo.SetAllowMultiEditMode(true);
    FMemo.SetSelection(4, 2, 8, 2);  // "main", given first: the file keeps the document's order
    FMemo.AddSelectionAsMultiSelection(false);
    FMemo.SetSelection(3, 0, 9, 0);  // "Sample"
    FMemo.AddSelectionAsMultiSelection(false);
    ASSERT_TRUE(FMemo.HasMultiCarets());
    ASSERT_TRUE((FMemo.Export().*c.Save)(path, true));
    text = ReadBack(c.Kind, path);
    if (std::string(c.Kind) == "rtf") text.erase(0, text.find('\n') + 1);
    EXPECT_EQ(text, c.Several);
    FMemo.ExitMultiEditMode();
  }
}

// An export stopped by its progress report writes nothing: no target, no temporary beside it.
TEST_F(MemoExportTest, AStoppedExportLeavesNoFile) {
  std::u16string text;
  for (int i = 0; i < 10000; ++i) text += u"int x" + QString::number(i).toStdU16String() + u" = 1;\r\n";
  FMemo.SetText(text);
  std::vector<std::pair<int, int>> reports;
  FMemo.Export().OnProgress = [&reports](int done, int total) {
    reports.emplace_back(done, total);
    return reports.size() < 2;
  };
  for (auto save : {&TQXMemoExport::SaveToHTML, &TQXMemoExport::SaveToHtmlBW, &TQXMemoExport::SaveToRTF}) {
    reports.clear();
    const std::string path = FDir / "stopped.out";
    EXPECT_FALSE((FMemo.Export().*save)(path, false));
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_LT(reports[0].first, reports[1].first);
    EXPECT_EQ(reports[0].second, FMemo.Lines().Count());
    EXPECT_TRUE(QDir(QString::fromStdString(FDir.path())).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
  }
  // Not stopped: every report comes, the file is written.
  FMemo.Export().OnProgress = [&reports](int done, int total) {
    reports.emplace_back(done, total);
    return true;
  };
  reports.clear();
  EXPECT_TRUE(FMemo.Export().SaveToHTML(FDir / "whole.html", false));
  ASSERT_GE(reports.size(), 2u);
  EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
  EXPECT_LE(reports.back().first, reports.back().second);
  EXPECT_NE(ReadFile(FDir / "whole.html").find("x9999"), std::string::npos);
  FMemo.Export().OnProgress = nullptr;
}

// Each kind of segment refers to a colour of its own in the RTF table.
TEST_F(MemoExportTest, RtfKindsGetTheirOwnColourIndexes) {
  const std::string path = FDir / "k.rtf";
  FMemo.Export().SaveToRTF(path);
  const std::string rtf = ReadFile(path);
  const auto colourOf = [&](const std::string& text) {
    const std::size_t at = rtf.find(text);
    EXPECT_NE(at, std::string::npos) << text;
    const std::size_t cf = rtf.rfind("\\cf", at);
    return std::stoi(rtf.substr(cf + 3));
  };
  // The text is written as \uN? escapes: "// S" is 47 47 32 83, "a <" 97 32 60, "0x" 48 120.
  const int comment = colourOf("\\u47?\\uc1\\u47?\\uc1\\u32?\\uc1\\u83?");
  const int string = colourOf("\\u97?\\uc1\\u32?\\uc1\\u60?");
  const int number = colourOf("\\u48?\\uc1\\u120?");
  EXPECT_NE(comment, string);
  EXPECT_NE(string, number);
  EXPECT_NE(comment, number);
}

// The clipboard copies carry HTML or RTF beside the plain text of the selection.
TEST_F(MemoExportTest, ClipboardCopiesCarryTheirFormats) {
  FMemo.SetSelection(0, 2, 3, 2);  // "int"
  ASSERT_TRUE(FMemo.Export().CopyRTFToClipboard());
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->text(), QStringLiteral("int"));
  const QByteArray rtf = data->data(QStringLiteral("text/rtf"));
  EXPECT_TRUE(rtf.startsWith("{\\rtf1")) << rtf.toStdString();
  EXPECT_TRUE(rtf.contains("\\u105?\\uc1\\u110?\\uc1\\u116?"));
  ASSERT_TRUE(FMemo.Export().CopyHTMLToClipboard());
  data = QGuiApplication::clipboard()->mimeData();
  ASSERT_TRUE(data->hasHtml());
  EXPECT_TRUE(data->html().contains(QStringLiteral(">int</span>")));
}

// The text routines escape what must be escaped, and only that.
TEST(MemoExportText, EscapesAndColours) {
  EXPECT_EQ(HtmlEscaped(u"a<b>&\"'"), u"a&lt;b&gt;&amp;\"'");
  EXPECT_EQ(HtmlEscaped(u"\"'", true), u"&quot;&#39;");
  EXPECT_EQ(RtfUnicodeText(u"A\u00E9\U0001F600"), u"\\uc1\\u65?\\uc1\\u233?\\uc1\\u-10179?\\uc1\\u-8704?");
  EXPECT_EQ(RtfEscapedName(u"a{b}\\c\u00E9"), u"a\\{b\\}\\\\c\\uc1\\u233?");
  EXPECT_EQ(ColorToHtml(colors::RGB(1, 0xAB, 0xFF)), u"#01ABFF");
  EXPECT_EQ(RtfColorLine(colors::RGB(1, 2, 3)), u"\\red1\\green2\\blue3;");
  EXPECT_EQ(FontStyleToClass(platform::qt::fsBold | platform::qt::fsUnderline), u"class=\"bold underline\" ");
  EXPECT_EQ(FontStyleToClass(0), u"");
}

}  // namespace
}  // namespace wexo

namespace wexo {
namespace {

// Without a definition the RTF has the default colour nine times and the URL colour, and every
// segment refers to colour 1.
TEST(MemoExportPlain, RtfWithoutDefinition) {
  test::guiApplication();
  auto memo = std::make_unique<TQXMemo>();
  memo->SetText(u"ab\r\n{c}");
  memo->SetAllowURLClick(true);
  TElWideStringList list;
  TExportListSink sink(list);
  memo->Export().OutputRTF(false, sink);
  ASSERT_EQ(list.Count(), 16);
  EXPECT_TRUE(QString::fromStdU16String(list.Get(0)).startsWith(QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 ")));
  EXPECT_EQ(list.Get(1), u"{\\colortbl;");
  for (int i = 2; i < 11; ++i) EXPECT_EQ(list.Get(i), RtfColorLine(memo->Export().PrintStyles().DefaultStyle.Color));
  EXPECT_EQ(list.Get(11), RtfColorLine(memo->Export().PrintStyles().URLStyle.Color));
  EXPECT_EQ(list.Get(12), u"}");
  EXPECT_EQ(list.Get(13), u"{\\pard \\cf1 \\uc1\\u97?\\uc1\\u98?\\par}");
  EXPECT_EQ(list.Get(14), u"{\\pard \\cf1 \\uc1\\u123?\\uc1\\u99?\\uc1\\u125?\\par}");
  EXPECT_EQ(list.Get(15), u"}");
}

// The print colour lists follow the definition's count, gray from entry 20 on.
TEST(MemoExportPlain, PrintStylesFollowTheDefinition) {
  TQXCustomMemoStyles d;
  for (int i = 0; i < 25; ++i) d.KeyWords.push_back(std::make_unique<TKeyWord>());
  StylesRecord s;
  InitPrintStyles(s, &d);
  ASSERT_EQ(s.KeywordStyles.size(), 25u);
  EXPECT_EQ(s.KeywordStyles[0].Color, colors::RGB(0, 0, 255));
  EXPECT_EQ(s.KeywordStyles[1].Color, colors::RGB(51, 102, 255));
  EXPECT_EQ(s.KeywordStyles[2].Color, colors::RGB(255, 102, 0));
  for (int i = 20; i < 25; ++i) EXPECT_EQ(s.KeywordStyles[i].Color, colors::RGB(128, 128, 128));
  EXPECT_EQ(PrintListColor(s.KeywordStyles, 30), colors::RGB(128, 128, 128));
}

}  // namespace
}  // namespace wexo
