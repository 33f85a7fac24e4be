// The HTML, XHTML and RTF exports (whole documents and selections) of corpus slices in several
// languages and of fixtures made to reach every kind of segment: keywords bold, italic and
// underlined, strings and comments on backgrounds of their own, URLs, plain text, wrapped rows,
// column selections and the rows of a text comparison. Each output's hash is kept in
// differential.hashes, recorded before the segment writers were made faster: the writers must
// give the same bytes. WEXO_UPDATE_EXPORT_HASHES=1 writes the hashes anew (review why first).
#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../MemoTestSupport.h"
#include "../lexer/LexerTestSupport.h"
#include "memo/compare/QXTextCompare.h"
#include "memo/control/QXMemo.h"
#include "memo/export/QXMemoExport.h"
#include "memo/export/QXMemoExportSink.h"
#include "memo/painter/QXMemoLinePainter.h"
#include "syntax/QXKeyWord.h"
#include "syntax/QXMemoStyles.h"
#include "syntax/QXSyntax.h"
#include "text/strings/QXUnicodeStrings.h"

namespace wexo {
namespace {

namespace fs = std::filesystem;

const fs::path kDifferentialDir = WEXO_TEST_DATA_DIR "/memo/export/differential";
const fs::path kTokenizerDir = WEXO_TEST_DATA_DIR "/memo/tokenizer";
const fs::path kHashFile = WEXO_TEST_DATA_DIR "/memo/export/differential.hashes";

std::string FileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::u16string Utf16(const std::string& bytes) {
  return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())).toStdU16String();
}

/** FNV-1a over the output's units, each line ended by LF. */
std::string Hash(const TElWideStringList& list) {
  std::uint64_t h = 14695981039346656037ull;
  for (int i = 0; i < list.Count(); ++i) {
    for (const char16_t c : list.Get(i)) h = (h ^ c) * 1099511628211ull;
    h = (h ^ 0x0Au) * 1099511628211ull;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

/** The export's hash; WEXO_EXPORT_DIFF_DUMP=folder also writes the output there as `name`. */
std::string ExportHash(TQXMemo& memo, char kind, bool bSelection, const std::string& name) {
  TElWideStringList list;
  TExportListSink sink(list);
  if (kind == 'h') memo.Export().OutputHTML(bSelection, sink);
  else if (kind == 'x') memo.Export().OutputHTMLBW(bSelection, sink);
  else memo.Export().OutputRTF(bSelection, sink);
  if (const char* dump = std::getenv("WEXO_EXPORT_DIFF_DUMP")) {
    const fs::path path = fs::path(dump) / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << QString::fromStdU16String(list.GetText()).toStdString();
  }
  return Hash(list);
}

/** The definition named by a fixture's name up to its first dot ("Cpp.stl_list.h": Cpp.syx). */
bool LoadFor(TQXMemo& memo, const std::string& name) {
  const std::string definition = name.substr(0, name.find('.'));
  const std::u16string title = fs::path(definition).u16string();
  return test::InstallShipped(memo, definition + ".syx", title, definition == "Html");
}

/** Every definition the editor holds gets keyword groups bold, italic, underlined and all three,
 *  and its strings, characters, symbols, numbers, comments and attributes backgrounds and
 *  styles of their own; the page's text italic. */
void RestyleDefinitions(TQXMemo& memo) {
  TSyntaxEditorSlots& held = memo.Syntax().Slots();
  const platform::qt::TFontStyles cycle[] = {platform::qt::fsBold, platform::qt::fsItalic, platform::qt::fsUnderline,
                                             platform::qt::fsBold | platform::qt::fsItalic | platform::qt::fsUnderline,
                                             0};
  int n = 0;
  for (const auto* slot : {&held.SyntaxStyles, &held.HtmlStyle, &held.HtmlStyleASP, &held.HtmlStylePHP,
                           &held.HtmlStyleJS, &held.HtmlStyleVB, &held.HtmlStyleCSS, &held.HtmlStyleCF,
                           &held.HtmlStyleSVG}) {
    TQXCustomMemoStyles* d = slot->get();
    if (d == nullptr) continue;
    for (std::size_t i = 0; i < d->KeyWords.size(); ++i) d->KeyWords[i]->Style = cycle[(i + n) % 5];
    for (std::size_t i = 0; i < d->Tags.size(); ++i) d->Tags[i]->Style = cycle[(i + n + 2) % 5];
    int k = 0;
    for (TCharStyle* c : {&d->CommentStyle, &d->LineCommentStyle, &d->NumberStyle, &d->HexNumberStyle, &d->CharStyle,
                          &d->StringStyle, &d->SymbolsStyle, &d->AttributeName, &d->AttributeValue}) {
      c->BkColor = colors::RGB(static_cast<std::uint8_t>(200 + k), static_cast<std::uint8_t>(230 - 3 * n), 180);
      c->Style = cycle[(k + n) % 5];
      ++k;
    }
    // One background left at the page's: that segment gets no background of its own.
    d->StringStyle.BkColor = d->BkColor;
    d->TextStyle = platform::qt::fsItalic;
    ++n;
  }
  memo.SetUrlStyle(colors::RGB(10, 20, 30), colors::clNone, platform::qt::fsBold | platform::qt::fsUnderline);
}

class MemoExportDifferential : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }

  void SetUp() override {
    FUpdate = std::getenv("WEXO_UPDATE_EXPORT_HASHES") != nullptr;
    std::istringstream kept(FileText(kHashFile));
    std::string name, hash;
    while (kept >> name >> hash) FKept[name] = hash;
  }

  void TearDown() override {
    if (!FUpdate) return;
    // Each test writes the hashes it made, beside those of the other tests.
    std::map<std::string, std::string> all;
    std::istringstream kept(FileText(kHashFile));
    std::string name, hash;
    while (kept >> name >> hash) all[name] = hash;
    for (const auto& [n, h] : FMade) all[n] = h;
    std::ofstream out(kHashFile, std::ios::binary);
    for (const auto& [n, h] : all) out << n << ' ' << h << '\n';
  }

  std::unique_ptr<TQXMemo> Editor(const std::u16string& text) {
    auto memo = std::make_unique<TQXMemo>();
    test::useTestFont(*memo);
    memo->SetText(text);
    memo->Lines().SetCodePage(65001);
    memo->SetAllowURLClick(true);
    return memo;
  }

  void Check(const std::string& name, const std::string& hash) {
    FMade[name] = hash;
    if (FUpdate) return;
    const auto kept = FKept.find(name);
    ASSERT_NE(kept, FKept.end()) << name << ": no kept hash; run with WEXO_UPDATE_EXPORT_HASHES=1";
    EXPECT_EQ(hash, kept->second) << name;
  }

  /** The three formats of the whole document and of a selection from row `first` to `last`. */
  void CheckAll(TQXMemo& memo, const std::string& name, int first, int last, int firstX = 3, int lastX = 2) {
    for (const char kind : {'h', 'x', 'r'}) {
      const std::string suffix = kind == 'h' ? ".html" : kind == 'x' ? ".xhtml" : ".rtf";
      Check(name + suffix, ExportHash(memo, kind, false, name + suffix));
      memo.SetSelection(firstX, first, lastX, last);
      Check(name + ".sel" + suffix, ExportHash(memo, kind, true, name + ".sel" + suffix));
      memo.SetSelection(0, 0, 0, 0);
    }
  }

  bool FUpdate = false;
  std::map<std::string, std::string> FKept, FMade;
};

// Slices of real files, as the shipped definitions colour them.
TEST_F(MemoExportDifferential, CorpusSlicesExportAsRecorded) {
  int fixtures = 0;
  for (const fs::path& dir : {kDifferentialDir, kTokenizerDir}) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.is_regular_file() && entry.path().extension() != ".tokens") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      const std::string name = file.filename().string();
      SCOPED_TRACE(name);
      auto memo = Editor(Utf16(FileText(file)));
      ASSERT_TRUE(LoadFor(*memo, name));
      const int rows = memo->Lines().Count();
      CheckAll(*memo, dir.filename().string() + "/" + name, rows / 4, rows * 3 / 4);
      ++fixtures;
    }
  }
  EXPECT_GE(fixtures, 28);
}

// Restyled definitions: every style class, backgrounds written and left out, URLs in their own
// colour; also wrapped, in a column selection, and the segments one line's export gives alone.
TEST_F(MemoExportDifferential, StyledSegmentsExportAsRecorded) {
  for (const char* fixture : {"Cpp.styled.cpp", "Html.embedded.html"}) {
    SCOPED_TRACE(fixture);
    auto memo = Editor(Utf16(FileText(kDifferentialDir / fixture)));
    ASSERT_TRUE(LoadFor(*memo, fixture));
    // Exports before the colours change keep nothing of the old colours for those after.
    for (const char kind : {'h', 'r'}) static_cast<void>(ExportHash(*memo, kind, false, "before.restyled"));
    RestyleDefinitions(*memo);
    const std::string name = std::string("styled/") + fixture;
    const int rows = memo->Lines().Count();
    CheckAll(*memo, name, 4, rows - 6, 5, 30);
    for (const TDrawMode mode : {TDrawMode::dmHTML, TDrawMode::dmRTF}) {
      std::string lines;
      for (int row = 0; row < rows; row += 3) {
        TStyle state = memo->GetUpStyle(row - 1, false);
        lines += QString::fromStdU16String(memo->Export().GetHTMLLine(row, state, mode, {0, 0, 1, 1}, true))
                     .toStdString();
      }
      TElWideStringList list;
      list.Add(Utf16(lines));
      Check(name + (mode == TDrawMode::dmHTML ? ".lines.html" : ".lines.rtf"), Hash(list));
    }
    memo->SetColumnMode(true);
    memo->SetSelection(4, 6, 22, rows - 8);
    for (const char kind : {'h', 'r'})
      Check(name + ".column" + kind, ExportHash(*memo, kind, true, name + ".column" + kind));
    memo->SetColumnMode(false);
    memo->SetWrapAtColumnValue(37);
    memo->SetWrapAtColumn(true);
    memo->SetWordWrap(true);
    CheckAll(*memo, name + ".wrapped", 5, rows - 4, 50, 12);
  }
  // Without a definition: plain text, URLs alone in colour.
  auto plain = Editor(Utf16(FileText(kDifferentialDir / "Cpp.styled.cpp")));
  plain->SetUrlStyle(colors::RGB(200, 0, 100), colors::clNone, platform::qt::fsItalic);
  CheckAll(*plain, "plain/Cpp.styled.cpp", 3, 20);
}

// The rows of a text comparison: added, deleted and changed rows on their own backgrounds, and
// the placeholders of the other side.
TEST_F(MemoExportDifferential, ComparedRowsExportAsRecorded) {
  for (const char* fixture : {"Cpp.styled.cpp", "Html.embedded.html"}) {
    SCOPED_TRACE(fixture);
    const std::u16string text = Utf16(FileText(kDifferentialDir / fixture));
    auto left = Editor(text);
    TElWideStringList rows;
    rows.SetTextStr(text);
    TElWideStringList changed;
    for (int i = 0; i < rows.Count(); ++i) {
      if (i % 7 == 3) continue;                                     // deleted on the right
      if (i % 5 == 1) changed.Add(rows.Get(i) + u" /* changed */");  // changed
      else changed.Add(rows.Get(i));
      if (i % 9 == 4) changed.Add(u"  int added = 1; // http://example.com/new?a=1&b=2");
    }
    auto right = Editor(changed.GetText());
    ASSERT_TRUE(LoadFor(*left, fixture));
    ASSERT_TRUE(LoadFor(*right, fixture));
    TQXTextCompare compare(*left, *right);
    compare.Enter();
    ASSERT_TRUE(compare.Active());
    for (TQXMemo* memo : {left.get(), right.get()}) {
      const std::string name = std::string("diff/") + fixture + (memo == left.get() ? ".left" : ".right");
      CheckAll(*memo, name, 2, memo->Lines().Count() - 3);
    }
    compare.Leave();
  }
}

// The URL starts the exports and the screen split lines at are found through the colons: the
// first start of each text, as a look at every letter finds it.
TEST(MemoExportUrlStarts, ColonsFindTheFirstStart) {
  const auto everyLetter = [](std::u16string_view text) {
    const auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
    for (std::size_t i = 0; i < text.size(); ++i)
      for (const std::u16string_view start : TLinePainter::kUrlStarts) {
        if (fold(text[i]) != start[0] || i + start.size() > text.size()) continue;
        std::size_t k = 0;
        while (k < start.size() && fold(text[i + k]) == start[k]) ++k;
        if (k == start.size()) return i;
      }
    return std::u16string_view::npos;
  };
  std::vector<std::u16string> texts = {
      u"", u":", u"http:", u"http:/", u"http://", u"xhttp://a", u"HTTPS://A", u"Mailto:x", u"ftp://", u"FILE://",
      u"fhttp://", u"mailtohttp://", u"x:http://y mailto:z", u"ftp:/ ftp://", u"::::http://", u"hTtP://",
      u"mailto:http://", u"httpfile://", u"https:/http://", u"a::b::c mailto: ftp:// http://", u"mailtftp://",
      u"ht\u00E9tp://x http\u00A0://y file://z"};
  for (const fs::path& dir : {kDifferentialDir, kTokenizerDir})
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (entry.path().extension() == ".tokens") continue;
      TElWideStringList rows;
      rows.SetTextStr(Utf16(FileText(entry.path())));
      // A row without a colon holds no start either way.
      for (int i = 0; i < rows.Count(); ++i)
        if (rows.Get(i).find(u':') != std::u16string::npos) texts.push_back(rows.Get(i));
    }
  const std::size_t crafted = texts.size();
  int found = 0;
  for (std::size_t t = 0; t < texts.size(); ++t) {
    const std::u16string& text = texts[t];
    // The crafted texts from every place; the files' rows as the split looks again after a URL.
    for (std::size_t from = 0; from <= text.size();) {
      const std::u16string_view rest = std::u16string_view(text).substr(from);
      const std::size_t expected = everyLetter(rest);
      ASSERT_EQ(TLinePainter::FindUrlStart(rest), expected) << QString::fromStdU16String(text).toStdString() << " @" << from;
      found += expected != std::u16string_view::npos ? 1 : 0;
      if (t < crafted) ++from;
      else if (expected == std::u16string_view::npos) break;
      else from += expected + 1;
    }
  }
  EXPECT_GT(found, 60);
}

}  // namespace
}  // namespace wexo
