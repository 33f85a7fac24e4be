// EditorConfig applied to documents: the properties an editor takes when a document is opened,
// and what a save through the File commands writes under them (line breaks, charset), for
// folder layouts of our own; a broken .editorconfig changes nothing and breaks nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../../common/FileBytes.h"
#include "../../common/TemporaryFolder.h"
#include "../../memo/MemoTestSupport.h"
#include "app/settings/EditCfgApply.h"
#include "app/commands/QXMRUList.h"
#include "app/saving/Saving.h"
#include "memo/control/QXMemo.h"
#include "text/ini/MemIni.h"

namespace wexo::app {
namespace {

using test::writeAll;
using test::readAll;

namespace fs = std::filesystem;

// Drives a document through load and save against real files: a test writes an .editorconfig and a
// document into a temporary folder, loads the document into a TQXMemo, saves it with TSaving and
// compares the raw bytes on disk. TSaving reaches the memo through the one-page window, so
// window.Memo is filled before a save. Settings that affect reading, such as the code page, go in
// before LoadFromFile. Most results are checked twice over, as a property of the memo and as bytes
// written.
class TOneTab : public TSavingWindow {
public:
  // Owns the page; null stands for a window without pages, and PageCount and ActivePage follow
  // from it. Assigning a new memo destroys the old one, so references taken from an earlier round
  // dangle.
  std::unique_ptr<TQXMemo> Memo;
  int PageCount() const override { return Memo ? 1 : 0; }
  TQXMemo* PageMemo(int) const override { return Memo.get(); }
  int ActivePage() const override { return Memo ? 0 : -1; }
  void SetActivePage(int) override {}
  void RemovePage(int) override { Memo.reset(); }
  void SetPageCaption(int, const std::u16string&) override {}
  void SetWindowCaption(const std::u16string&) override {}
};

// Makes silence part of what the fixture checks: a save that asks anything fails the test, and the
// mrCancel answer keeps it from going on.
class TNoQuestions : public TSavingPrompts {
public:
  int Prompt(const std::u16string&, const std::u16string& text, unsigned, TPromptType) override {
    ADD_FAILURE() << "unexpected question: " << QString::fromStdU16String(text).toStdString();
    return mrCancel;
  }
  std::optional<std::string> AskSaveFileName(const std::string&) override { return std::nullopt; }
};

class EditorConfigApplyTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }

  /** Opens `relative` as the opener does: the properties first, the charset as the code page to
   *  read with, then the load. */
  TQXMemo& Open(const std::string& relative) {
    const std::string path = folder / relative;
    // The memo is new on each call, so no property or code page from an earlier document can pass
    // for one that was just applied.
    window.Memo = std::make_unique<TQXMemo>();
    TQXMemo& memo = *window.Memo;
    // ApplyEditorConfigCharset below gets the memo and no path, so the memo has to know its path
    // by then.
    memo.SetFilePath(path);
    // A known starting value: a tab size still at 4 after opening shows that no configured size
    // was taken.
    memo.SetTabSize(4);
    saving.ApplyEditorConfig(memo, path, false);
    ApplyEditorConfigCharset(memo);
    memo.Lines().LoadFromFile(path, true, nullptr);
    memo.SetModified(false);
    return memo;
  }

  test::TemporaryFolder folder;
  TMemIniFileW settings{""};
  TOneTab window;
  TNoQuestions prompts;
  TQXMRUList mru;
  // Declared last because it is built from the members above: they exist before it and outlive it.
  TSaving saving{window, prompts, mru, &settings};
};

struct Layout {
  const char* name;
  std::vector<std::pair<std::string, std::string>> configs;  // folder (relative) and content
  std::string document;                                       // relative path
  int tabSize;                                                // after opening (4 before)
  // Empty means that no usable end_of_line applied; the save then keeps the CRLF breaks of the
  // loaded text.
  std::string endOfLine;
  bool trim;
  std::string saved;  // the bytes a save of "a\r\nb \r\n" writes
};

TEST_F(EditorConfigApplyTest, LayoutsTable) {
  // CRLF breaks and one trailing space make both effects visible in the bytes: lf with trimming
  // gives "a\nb\n", lf alone gives "a\nb \n".
  const std::string text = "a\r\nb \r\n";
  // Two files combine property by property: for q/t.txt the farther file gives tab_width 8 and lf,
  // the nearer one only crlf, so the memo ends with 8 and crlf.
  const Layout layouts[] = {
      {"star backtracks", {{"", "[*.c]\nindent_size = 3\nend_of_line = lf\n"}}, "x.c.c", 3, "lf", false, "a\nb \n"},
      {"path pattern relative to its file",
       {{"", "[lib/**.js]\ntab_width = 2\n"}, {"lib", "[*.js]\nend_of_line = cr\n"}},
       "lib/deep/er/m.js", 2, "cr", false, "a\rb \r"},
      {"path pattern from another folder does not apply", {{"", "[lib/**.js]\ntab_width = 2\n"}}, "other/m.js", 4, "",
       false, text},
      {"keys and values in any case", {{"", "[*]\nEND_OF_LINE = LF\nTrim_Trailing_Whitespace = TRUE\n"}}, "a.txt", 4,
       "lf", true, "a\nb\n"},
      {"a blank line does not end a section", {{"", "[*.md]\nindent_size = 2\n\nend_of_line = lf\n"}}, "r.md", 2, "lf",
       false, "a\nb \n"},
      {"root stops the walk", {{"", "[*]\nend_of_line = cr\n"}, {"p", "root = true\n[*.py]\nindent_size = 8\n"}},
       "p/s.py", 8, "", false, text},
      {"nearer file wins, the farther one fills in",
       {{"", "[*]\ntab_width = 8\nend_of_line = lf\n"}, {"q", "[*]\nend_of_line = crlf\n"}}, "q/t.txt", 8, "crlf",
       false, text},
      {"later section wins within a file", {{"", "[*]\nindent_size = 2\n[*.h]\nindent_size = 6\n"}}, "k.h", 6, "",
       false, text},
      {"unknown end of line is ignored", {{"", "[*]\nend_of_line = native\n"}}, "u.txt", 4, "", false, text},
  };
  for (const Layout& c : layouts) {
    SCOPED_TRACE(c.name);
    // A folder of its own for each case, so that a configuration written for one layout cannot
    // reach the next.
    test::TemporaryFolder here;
    for (const auto& [where, content] : c.configs) {
      writeAll(here.path() + (where.empty() ? "" : "/" + where) + "/.editorconfig", content);
    }
    const std::string path = here / c.document;
    writeAll(path, text);
    window.Memo = std::make_unique<TQXMemo>();
    TQXMemo& memo = *window.Memo;
    memo.SetTabSize(4);
    memo.SetFilePath(path);
    TEditorConfig reader;
    // Applies the properties directly from a fresh reader instead of through TSaving, and before
    // the load; the checks below therefore also show that the memo keeps them across LoadFromFile.
    ApplyEditorConfigProperties(memo, reader.ReadPropertiesFor(path));
    memo.Lines().LoadFromFile(path, true, nullptr);
    memo.SetModified(false);
    EXPECT_EQ(memo.TabSize(), c.tabSize);
    EXPECT_EQ(memo.EdCfg_EndOfLine(), c.endOfLine);
    EXPECT_EQ(memo.SaveWithoutTrailingSpaces(), c.trim);
    memo.ClearAndSetModified(false, false);
    ASSERT_TRUE(saving.SaveDocumentAndReport(&memo));
    EXPECT_EQ(readAll(path), c.saved);
  }
}

// Typing one character forces a real re-encoding. The byte order mark follows the charset and not
// the file: utf-8-bom adds one to a file without it, and utf-8 drops one that was there.
TEST_F(EditorConfigApplyTest, CharsetsOnOpenAndSave) {
  struct Case {
    const char* charset;
    std::string onDisk;   // read with the charset's code page
    std::string saved;    // after typing "x" at the start
  };
  const Case cases[] = {
      {"latin1", "caf\xe9\n", "xcaf\xe9\n"},
      {"utf-8-bom", "caf\xc3\xa9\n", "\xef\xbb\xbfxcaf\xc3\xa9\n"},
      {"UTF-8", "\xef\xbb\xbf" "caf\xc3\xa9\n", "xcaf\xc3\xa9\n"},
      {"utf-16le", "c\0a\0f\0\xe9\0\n\0", std::string("\xff\xfex\0c\0a\0f\0\xe9\0\n\0", 14)},
      {"koi8-r", "plain\n", "xplain\n"},  // not one of the five: the encoding is left alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.charset);
    writeAll(folder / ".editorconfig", std::string("[*]\ncharset = ") + c.charset + "\n");
    // A string built from a bare literal stops at its first zero byte, so the table's utf-16le
    // entry holds just "c". The explicit length 10 restores five two-byte units; the expected 14
    // bytes are the mark plus six units.
    const std::string onDisk = std::string(c.charset) == "utf-16le" ? std::string("c\0a\0f\0\xe9\0\n\0", 10) : c.onDisk;
    writeAll(folder / "doc.txt", onDisk);
    TQXMemo& memo = Open("doc.txt");
    memo.SetTextCursor(0, 0, true);
    memo.InsertChar(u'x');
    ASSERT_TRUE(saving.SaveDocumentAndReport(&memo));
    EXPECT_EQ(readAll(folder / "doc.txt"), c.saved);
    fs::remove(folder / ".editorconfig");
  }
}

// The document is loaded as UTF-8 while the configuration asks for latin1, so the conversion is
// due at the save. Refusing it must leave both the file and the memo's code page as they were; a
// code page left switched would spoil the second save.
TEST_F(EditorConfigApplyTest, ASaveThatDoesNotHappenKeepsTheEncoding) {
  writeAll(folder / ".editorconfig", "[*]\ncharset = latin1\n");
  writeAll(folder / "wide.txt", "x\n");
  window.Memo = std::make_unique<TQXMemo>();
  TQXMemo& memo = *window.Memo;
  memo.SetFilePath(folder / "wide.txt");
  memo.Lines().SetCodePage(65001);
  memo.Lines().LoadFromFile(folder / "wide.txt", true, nullptr);
  memo.SetTextCursor(0, 0, true);
  memo.InsertChar(u'\u4e2d');
  // The question about the character latin1 cannot hold is answered No.
  struct TNo : TSavingPrompts {
    // Counted so that the test can tell one question from none or from a repeated one.
    int asked = 0;
    int Prompt(const std::u16string&, const std::u16string&, unsigned, TPromptType) override {
      ++asked;
      return mrNo;
    }
    std::optional<std::string> AskSaveFileName(const std::string&) override { return std::nullopt; }
  } no;
  // The fixture's own prompts fail on any question, so this test needs a second TSaving over the
  // same window and settings.
  TSaving asking(window, no, mru, &settings);
  EXPECT_FALSE(asking.SaveDocumentAndReport(&memo));
  EXPECT_EQ(no.asked, 1);
  EXPECT_EQ(memo.Lines().CodePage(), 65001u);
  EXPECT_EQ(readAll(folder / "wide.txt"), "x\n");
  // The same TSaving saves again, so this passes only if the deleted file's latin1 no longer
  // counts. The typed character then comes out as its three UTF-8 bytes, E4 B8 AD.
  fs::remove(folder / ".editorconfig");
  ASSERT_TRUE(asking.SaveDocumentAndReport(&memo));
  EXPECT_EQ(readAll(folder / "wide.txt"), "\xe4\xb8\xadx\n");
}

TEST_F(EditorConfigApplyTest, CheckForEditorConfigOffLeavesTheDocumentAlone) {
  writeAll(folder / ".editorconfig", "[*]\nend_of_line = lf\ncharset = utf-16be\n");
  writeAll(folder / "keep.txt", "one\r\ntwo\r\n");
  // TSaving already holds a pointer to these settings, so the switch has to work without building
  // it anew. Either property in the file, lf or utf-16be, would change the saved bytes if it were
  // applied.
  settings.WriteBool(u"EditorMisc", u"CheckForEditorConfig", false);
  window.Memo = std::make_unique<TQXMemo>();
  TQXMemo& memo = *window.Memo;
  memo.SetFilePath(folder / "keep.txt");
  memo.Lines().LoadFromFile(folder / "keep.txt", true, nullptr);
  memo.ClearAndSetModified(false, false);
  ASSERT_TRUE(saving.SaveDocumentAndReport(&memo));
  EXPECT_EQ(readAll(folder / "keep.txt"), "one\r\ntwo\r\n");
}

TEST_F(EditorConfigApplyTest, BrokenEditorConfigIsIgnored) {
  // The first entry needs an explicit length because it starts with a zero byte. The others try
  // deep braces and a very long run of stars, numbers out of range, and 2 << 20 = 2097152 opening
  // brackets.
  const std::string garbage[] = {
      std::string("\x00\x01\xff\xfe[[[*\n=\n===\n[*]\nindent_size = 99999999999999999999\n", 52),
      "[*.{a,{b,{c,{d,{e,{f,{g,{h,{i,{j,{k}}}}}}}}}}}]\nend_of_line = lf\n[" + std::string(10000, '*') + "]\ntab_width = 2\n",
      "[{1..99999999999999999999999}]\nend_of_line = lf\n[*]\nindent_size = -3\ntab_width = 0\ncharset = \n",
      std::string(2u << 20, '['),  // too large to be read at all
  };
  for (const std::string& content : garbage) {
    writeAll(folder / ".editorconfig", content);
    // No break after the last line, so a break that is added shows up just as a converted one
    // does.
    writeAll(folder / "b.txt", "one\r\ntwo");
    TQXMemo& memo = Open("b.txt");
    EXPECT_EQ(memo.TabSize(), 4);
    memo.ClearAndSetModified(false, false);
    ASSERT_TRUE(saving.SaveDocumentAndReport(&memo));
    EXPECT_EQ(readAll(folder / "b.txt"), "one\r\ntwo");
  }
}

}  // namespace
}  // namespace wexo::app
