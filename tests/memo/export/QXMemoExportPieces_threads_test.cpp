// The export job in pieces by several threads: each piece is exported ahead from a guessed start
// state and taken from the first line whose state meets the writer's but for bracket depths, so
// the output is the one-thread output byte for byte, from no stored states and from stored ones,
// over constructs open across piece boundaries. What makes that sound is checked on its own: the
// export's lines never read the bracket depths of their start state and the scanner only counts
// them on; the pieces' encoder writes the file sink's bytes. Run under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../../common/GuiApplication.h"
#include "../MemoTestSupport.h"
#include "../lexer/LexerTestSupport.h"
#include "memo/control/QXMemo.h"
#include "memo/export/QXMemoExport.h"
#include "memo/export/QXMemoExportJob.h"
#include "memo/export/QXMemoExportSink.h"
#include "text/linestore/QXLexerState.h"

namespace wexo {
namespace {

using namespace std::chrono_literals;
using TKind = TQXMemoExport::TKind;

std::string PiecesFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

/** Constructs that stay open over several lines, brackets that never balance (the depths drift
 *  from piece to piece), and a variation per copy so that no two pieces look alike. */
std::u16string PiecesCpp(int copies) {
  std::u16string text;
  for (int k = 0; k < copies; ++k) {
    const std::u16string n = std::u16string(1, static_cast<char16_t>(u'a' + k % 26));
    text += u"/* a block comment " + n + u"\n   over { several ( lines\n   [ still open */\n";
    text += u"int f" + n + u"(int x) { if (x) { return [x](int y) { return y + 0x1F;\n";
    text += u"  const char* s = \"a string \\\n  continued { here\";\n";
    text += u"  auto r = R\"(raw\n  string { ( [\n  ends here)\";\n";
    text += u"  // a line comment \\\n  continued on the next line {\n";
    text += u"#define M" + n + u"(a) \\\n  (a + 1) {\n";
    if (k % 3 == 0) text += u"  ((( [[ {{ unbalanced\n";
    if (k % 4 == 1) text += u"  )) ] }}} closing more than opened\n";
    text += u"  see http://example.com/" + n + u"?q=1&r=<2> caf\u00E9 \U0001F600\n";
    text += u"}\n\n";
  }
  return text;
}

std::u16string PiecesShell(int copies) {
  std::u16string text;
  for (int k = 0; k < copies; ++k) {
    text += u"cat <<EOF\nhere { text ( with \"quotes\n'and' # no comment\nEOF\n";
    text += u"echo \"a string\n over lines { \" # a comment (\n";
    text += u"if [ -f x ]; then { echo ${var} ; }\nfi\n";
    if (k % 2 == 0) text += u"cat <<'END'\n  raw $here\n  [ [ [\nEND\n";
  }
  return text;
}

std::u16string PiecesPython(int copies) {
  std::u16string text;
  for (int k = 0; k < copies; ++k) {
    text += u"def f(x):\n    \"\"\"A doc string\n    over { several\n    lines\"\"\"\n";
    text += u"    s = '''another\n    one ( open\n    '''  # comment\n";
    text += u"    return [x,\n            (x + 1,\n             {2: 3}]\n";
    if (k % 3 == 2) text += u"    y = ((((\n";
  }
  return text;
}

std::u16string PiecesPerl(int copies) {
  std::u16string text;
  for (int k = 0; k < copies; ++k) {
    text += u"print <<\"END\";\nhere { $x ( text\n# not a comment\nEND\n";
    text += u"my $s = \"string\nover { lines\";\n=pod\nsome pod {\n=cut\n";
    text += u"sub f { my ($a) = @_; if ($a) { return [1, 2\n}\n";
  }
  return text;
}

struct TPiecesFixture {
  const char* Name;
  const char* Syntax;
  const char16_t* Language;
  std::u16string (*Text)(int);
  int Copies;
};

const TPiecesFixture kPiecesFixtures[] = {
    {"cpp", "Cpp.syx", u"C++", &PiecesCpp, 30},
    {"shell", "Shell.syx", u"Shell", &PiecesShell, 40},
    {"python", "Python.syx", u"Python", &PiecesPython, 30},
    {"perl", "Perl.syx", u"Perl", &PiecesPerl, 30},
};

std::unique_ptr<TQXMemo> PiecesEditor(const TPiecesFixture& f) {
  auto memo = std::make_unique<TQXMemo>();
  test::useTestFont(*memo);
  memo->SetText(f.Text(f.Copies));
  memo->Lines().SetCodePage(65001);
  memo->SetAllowURLClick(true);
  memo->SetMultiColorBraces(true);
  EXPECT_TRUE(test::InstallShipped(*memo, f.Syntax, f.Language));
  memo->resize(600, 300);
  memo->SuspendThread(true);
  return memo;
}

struct TPiecesRun {
  std::string Bytes;
  int Pieces = 0;
  int Redone = 0;
};

/** A job to a file with `threads` piece threads (0: one thread) and pieces of `rows` rows. */
TPiecesRun RunPiecesJob(TQXMemo& memo, TKind kind, bool bSelection, int threads, int rows, const std::string& path) {
  TQXMemoExportJob job(memo, kind, path, bSelection);
  job.SetParallel(threads > 0);
  job.SetPieceThreads(threads);
  job.SetPieceRows(rows);
  job.Start();
  job.Wait();
  EXPECT_EQ(job.State(), TQXMemoExportJob::TState::Written) << job.Error();
  return {PiecesFileBytes(path), job.PiecesInParallel(), job.RowsRedone()};
}

TEST(MemoExportPieces, ByteForByteTheOneThreadOutputFromNoStoredStatesAndFromStoredOnes) {
  test::guiApplication();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string one = dir.filePath(QStringLiteral("one.out")).toStdString();
  const std::string many = dir.filePath(QStringLiteral("many.out")).toStdString();
  int pieces = 0, redone = 0;
  for (const TPiecesFixture& f : kPiecesFixtures) {
    SCOPED_TRACE(f.Name);
    auto memo = PiecesEditor(f);
    ASSERT_GT(memo->Lines().Count(), 200);
    // wrap 0: none; otherwise word wrap at that column. sel 0: whole; 1: a stream selection
    // from inside a line to inside another; 2: the same in column mode.
    const struct {
      int Wrap;
      int Selection;
    } layouts[] = {{0, 0}, {24, 0}, {0, 1}, {0, 2}, {30, 1}};
    for (const auto& layout : layouts) {
      SCOPED_TRACE(layout.Wrap * 10 + layout.Selection);
      memo->SetColumnMode(layout.Selection == 2);
      if (layout.Wrap > 0) {
        memo->SetWrapAtColumnValue(layout.Wrap);
        memo->SetWrapAtColumn(true);
        memo->SetWordWrap(true);
      } else {
        memo->SetWordWrap(false);
      }
      const bool bSelection = layout.Selection > 0;
      if (bSelection) memo->SetSelection(3, 7, 5, memo->Lines().Count() - 9);
      else memo->SetSelection(0, 0, 0, 0);
      for (const TKind kind : {TKind::Html, TKind::HtmlBW, TKind::Rtf}) {
        SCOPED_TRACE(static_cast<int>(kind));
        // Whole documents go through all piece sizes; selections and the other kinds through one.
        const std::vector<int> sizes = bSelection || kind != TKind::Html ? std::vector<int>{5} : std::vector<int>{1, 5, 37};
        for (const bool bWarm : {false, true}) {
          SCOPED_TRACE(bWarm ? "stored states" : "no stored states");
          memo->LineStyles().ClearLineStyles();
          if (bWarm) {
            // The window's export stores the states, as the window's worker would; half of
            // them dropped again, so that pieces begin from stored states and from guesses.
            memo->Export().OutputHTML(false);
            memo->LineStyles().ClearLineStylesFrom(memo->Lines().Count() / 2);
          }
          const std::string expected = RunPiecesJob(*memo, kind, bSelection, 0, 5, one).Bytes;
          ASSERT_FALSE(expected.empty());
          for (const int size : sizes) {
            SCOPED_TRACE(size);
            const TPiecesRun run = RunPiecesJob(*memo, kind, bSelection, 3, size, many);
            EXPECT_TRUE(run.Bytes == expected);
            pieces += run.Pieces;
            redone += run.Redone;
          }
        }
      }
    }
  }
  // Both ways of joining were taken: pieces from memory, and lines the writer exported again
  // where a piece's guess had not met its state yet.
  EXPECT_GT(pieces, 100);
  EXPECT_GT(redone, 0);
}

TEST(MemoExportPieces, TheExportedLinesNeverReadTheBracketDepthsAndTheScannerOnlyCountsThemOn) {
  test::guiApplication();
  const TBraceShift shifts[] = {{1, 0, 0}, {0, -3, 0}, {0, 0, 100}, {127, -128, 5}};
  for (const TPiecesFixture& f : kPiecesFixtures) {
    SCOPED_TRACE(f.Name);
    auto memo = PiecesEditor(f);
    const int rows = std::min(memo->Lines().Count(), 120);
    for (const TDrawMode mode : {TDrawMode::dmHTML, TDrawMode::dmRTF}) {
      TStyle state = memo->GetUpStyle(-1, false);
      int differed = 0;
      for (int row = 0; row < rows; ++row) {
        SCOPED_TRACE(row);
        // Nothing stored, so that every state comes from the scanner.
        memo->LineStyles().ClearLineStyles();
        TStyle after = state;
        const std::u16string line = memo->Export().GetHTMLLine(row, after, mode, {0, 0, 1, 1}, true);
        for (const TBraceShift& shift : shifts) {
          memo->LineStyles().ClearLineStyles();
          TStyle shifted = state;
          ShiftBraceLevels(shifted, shift);
          ASSERT_TRUE(memo->Export().GetHTMLLine(row, shifted, mode, {0, 0, 1, 1}, true) == line);
          // The first row's state after it is the scanner's from the document's start, whatever
          // it was given.
          TStyle expected = after;
          if (row > 0) ShiftBraceLevels(expected, shift);
          TBraceShift ignored;
          ASSERT_TRUE(SameButBraceLevels(expected, shifted, ignored) && ignored.None());
        }
        if (after.Properties.Brace1Level != state.Properties.Brace1Level ||
            after.Properties.Brace2Level != state.Properties.Brace2Level)
          ++differed;
        state = after;
      }
      EXPECT_GT(differed, 10);  // the depths did move
    }
  }
}

TEST(MemoExportPieces, TheLineEncoderWritesTheFileSinksBytes) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Text pieces of lines: a pair whole and split over two pieces, a lone high surrogate that
  // ends a line, a lone low one, an empty line, text beyond Latin-1.
  const std::vector<std::vector<std::u16string>> lines = {
      {u"<pre>"},
      {u"caf\u00E9 \U0001F600 done"},
      {u"split \xD83D", u"\xDE00 pair"},
      {u"ends high \xD83D"},
      {u"\xDE00 starts low"},
      {},
      {u"\u6587\u5B57", u" more"},
      {u"last \xD83D"},
  };
  const auto stream = [&](TExportSink& sink, std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to; ++k) {
      for (const std::u16string& piece : lines[k]) sink.Text(piece);
      sink.EndLine();
    }
  };
  for (const int codePage : {65001, 1200, 1201}) {
    SCOPED_TRACE(codePage);
    const std::string a = dir.filePath(QStringLiteral("a.out")).toStdString();
    {
      TExportFileSink sink(a, codePage, false, true);
      stream(sink, 0, lines.size());
      sink.Commit();
    }
    const std::string expected = PiecesFileBytes(a);
    // Lines 1 .. 5 through an encoder, taken whole and from a line in their middle, around lines
    // the sink writes itself (one of which ends in a lone high surrogate).
    for (const std::size_t from : {std::size_t{1}, std::size_t{4}}) {
      SCOPED_TRACE(from);
      const std::string b = dir.filePath(QStringLiteral("b.out")).toStdString();
      TExportFileSink sink(b, codePage, false, true);
      const std::unique_ptr<TExportLineEncoder> encoder = sink.LineEncoder();
      ASSERT_NE(encoder, nullptr);
      stream(*encoder, 0, 1);  // what a piece began with before its lines met the writer's
      const std::size_t skipped = encoder->Size();
      stream(*encoder, 1, 6);
      const std::uint64_t unencodable = encoder->Unencodable();
      const std::string bytes = encoder->Take();
      stream(sink, 0, 1);
      std::size_t offset = skipped;
      if (from == 4) {
        stream(sink, 1, 4);
        TExportLineEncoder count(codePage);
        stream(count, 0, 4);
        offset = count.Size();
      }
      sink.Encoded(std::string_view(bytes).substr(offset), static_cast<std::int64_t>(6 - from), unencodable);
      stream(sink, 6, lines.size());
      sink.Commit();
      EXPECT_TRUE(PiecesFileBytes(b) == expected);
      EXPECT_EQ(sink.Unencodable() > 0, codePage == 65001);
    }
  }
  // A code page whose unencodable characters become references keeps its text on the writer.
  TExportFileSink references(dir.filePath(QStringLiteral("c.out")).toStdString(), 1252, false, true);
  EXPECT_EQ(references.LineEncoder(), nullptr);
  EXPECT_EQ(TExportFileSink(dir.filePath(QStringLiteral("d.out")).toStdString(), 1252, false, false).LineEncoder(),
            nullptr);
}

TEST(MemoExportPieces, AbortAndChangedRowsLeaveNoFileWithManyThreads) {
  test::guiApplication();
  auto memo = PiecesEditor(kPiecesFixtures[0]);
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string aborted = dir.filePath(QStringLiteral("aborted.html")).toStdString();
  {
    TQXMemoExportJob job(*memo, TKind::Html, aborted, false);
    job.SetPieceThreads(4);
    job.SetPieceRows(3);
    job.Start();
    ASSERT_TRUE(test::serveUntil([&] { return job.RowsDone() > 20 || job.Finished(); }, 60s));
    job.Abort();
    job.Wait();
    // A job fast enough to finish first has written its file; otherwise nothing is left.
    if (job.State() != TQXMemoExportJob::TState::Written) {
      EXPECT_EQ(job.State(), TQXMemoExportJob::TState::Aborted);
      EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(aborted)));
    }
  }
  // Aborted before it starts: it stops at its first line.
  {
    TQXMemoExportJob job(*memo, TKind::Rtf, aborted + ".rtf", false);
    job.SetPieceThreads(4);
    job.SetPieceRows(3);
    job.Abort();
    job.Start();
    job.Wait();
    EXPECT_EQ(job.State(), TQXMemoExportJob::TState::Aborted);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(aborted + ".rtf")));
  }
  // Rows changed after the job was prepared: it fails with the message and writes nothing.
  const std::string changed = dir.filePath(QStringLiteral("changed.html")).toStdString();
  TQXMemoExportJob job(*memo, TKind::Html, changed, false);
  job.SetPieceThreads(4);
  job.SetPieceRows(3);
  memo->Lines().Add(u"one more { (");
  job.Start();
  job.Wait();
  EXPECT_EQ(job.State(), TQXMemoExportJob::TState::Failed);
  EXPECT_EQ(job.Error(), "The document changed while it was being exported.");
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(changed)));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
}

}  // namespace
}  // namespace wexo
