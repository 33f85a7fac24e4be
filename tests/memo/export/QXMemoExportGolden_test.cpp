// The exports of small files with comments, strings and embedded languages that run over several
// lines, compared byte for byte with the outputs kept in tests/data/memo/export/golden. The line
// states are carried from row to row while exporting: any change in how they are found shows
// here as a changed byte. WEXO_UPDATE_EXPORT_GOLDEN=1 writes the outputs anew (review the diff).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "../MemoTestSupport.h"
#include "../lexer/LexerTestSupport.h"
#include "memo/control/QXMemo.h"
#include "memo/export/QXMemoExport.h"
#include "memo/export/QXMemoExportSink.h"
#include "text/strings/QXUnicodeStrings.h"

namespace wexo {
namespace {

const std::string kGoldenDir = WEXO_TEST_DATA_DIR "/memo/export/golden/";

std::string ReadGoldenFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

/** The exported lines as UTF-8, each followed by LF. */
std::string ExportedText(TQXMemo& memo, char kind, bool bSelection) {
  TElWideStringList list;
  TExportListSink sink(list);
  if (kind == 'h') memo.Export().OutputHTML(bSelection, sink);
  else if (kind == 'x') memo.Export().OutputHTMLBW(bSelection, sink);
  else memo.Export().OutputRTF(bSelection, sink);
  std::string out;
  for (int i = 0; i < list.Count(); ++i) out += QString::fromStdU16String(list.Get(i)).toStdString() + "\n";
  return out;
}

struct TGoldenCase {
  const char* Fixture;
  const char* Syntax;
  const char16_t* Name;
  bool MultiSyntax;
  bool WordWrap;
  int SelFirstRow, SelLastRow;  // a selection export of these rows as well (-1: none)
};

TEST(MemoExportGolden, ExportsMatchTheKeptOutputs) {
  const TGoldenCase cases[] = {
      {"multiline.cpp", "Cpp.syx", u"C++", false, false, 1, 5},
      {"vector_head.h", "Cpp.syx", u"C++", false, false, 30, 80},
      {"textwrap_head.py", "Python.syx", u"Python", false, false, 20, 60},
      {"doctools.js", "JavaScript.syx", u"JavaScript", false, false, 10, 40},
      {"closure_head.html", "Html.syx", u"HTML", true, false, 40, 70},
      {"closure_head.html", "Html.syx", u"HTML", true, true, -1, -1},
      {"vector_head.h", "Cpp.syx", u"C++", false, true, -1, -1},
  };
  const bool update = std::getenv("WEXO_UPDATE_EXPORT_GOLDEN") != nullptr;
  test::guiApplication();
  for (const TGoldenCase& c : cases) {
    SCOPED_TRACE(std::string(c.Fixture) + (c.WordWrap ? " wrapped" : ""));
    auto memo = std::make_unique<TQXMemo>();
    test::useTestFont(*memo);
    const std::string source = ReadGoldenFile(kGoldenDir + c.Fixture);
    ASSERT_FALSE(source.empty());
    memo->SetText(QString::fromStdString(source).toStdU16String());
    memo->Lines().SetCodePage(65001);
    memo->SetAllowURLClick(true);
    ASSERT_TRUE(test::InstallShipped(*memo, c.Syntax, c.Name, c.MultiSyntax));
    if (c.WordWrap) {
      memo->SetWrapAtColumnValue(40);
      memo->SetWrapAtColumn(true);
      memo->SetWordWrap(true);
      bool wrapped = false;
      for (int r = 0; r < memo->Lines().Count(); ++r) wrapped = wrapped || memo->Lines().IsLineWrapped(r);
      ASSERT_TRUE(wrapped);
    }
    for (const char kind : {'h', 'x', 'r'}) {
      for (const bool bSelection : {false, true}) {
        if (bSelection && c.SelFirstRow < 0) continue;
        if (bSelection) memo->SetSelection(3, c.SelFirstRow, 2, c.SelLastRow);
        const std::string got = ExportedText(*memo, kind, bSelection);
        // Wrapping changes the rows, not the exported lines: the unwrapped outputs hold for it.
        const std::string name = std::string(c.Fixture) + (bSelection ? ".sel" : "") +
                                 (kind == 'h' ? ".html.out" : kind == 'x' ? ".xhtml.out" : ".rtf.out");
        if (update && !c.WordWrap) {
          std::ofstream(kGoldenDir + name, std::ios::binary) << got;
          continue;
        }
        if (update) continue;
        EXPECT_EQ(got, ReadGoldenFile(kGoldenDir + name)) << name;
      }
    }
  }
}

}  // namespace
}  // namespace wexo
