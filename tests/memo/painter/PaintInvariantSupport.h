// What the painted-segment invariant tests share: a text with the openers and closers of many
// languages, random edits over it, and the segments of every row painted by an edited editor
// compared with those of a fresh editor on the same text.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "SyntaxTraceSupport.h"

namespace wexo::test {

/** Comments, strings, blocks, tags, embedded sections and here-documents of many languages. */
inline const std::u16string kPaintPolyglot =
    u"#include <stdio.h>\r\n"
    u"/* a block comment\r\n"
    u"   over rows */ int x = 1; // line comment\r\n"
    u"char c = '\\''; const char* s = \"a \\\"quoted\\\" /* not a comment */\";\r\n"
    u"# hash comment 'quote\r\n"
    u"-- dash comment \"quote\r\n"
    u"x = \"\"\"triple\r\n"
    u"still\"\"\"\r\n"
    u"cat <<EOF\r\n"
    u"here $x /* text\r\n"
    u"EOF\r\n"
    u"<html><body class=\"a\">text &amp; more</body>\r\n"
    u"<?php $a = 'x'; /* php */ echo \"v $a\"; ?>\r\n"
    u"<script type=\"text/javascript\">var s = \"<b>\"; // c\r\n"
    u"</script><style>p { color: red; } /* c */</style>\r\n"
    u"<!-- html comment\r\n"
    u"-->\r\n"
    u"{ [ ( ) ] } $var @\"verbatim \\ \" 0x1F 1_000_ 2024-01-05 3.5e2\r\n"
    u"\r\n"
    u"`backtick` (* pascal *) { brace } --[[ lua\r\n"
    u"]] ; ini ; [section] key=value\r\n"
    u"  - yaml: item # c\r\n"
    u"def f(): return r'raw\\' # end\r\n"
    u"=begin\r\n"
    u"=end\r\n"
    u"<<<EOT\r\n"
    u"EOT;\r\n"
    u"if (a) then begin end; while do return class function\r\n"
    u"last \"row";

/** Pieces typed or pasted by the random edits. */
inline const std::vector<std::u16string> kPaintPieces = {
    u"/*", u"*/", u"\"", u"'", u"//", u"#", u"<", u">", u"<?php ", u"?>", u"<script>", u"</script>",
    u"<style>", u"</style>", u"\\", u"{", u"}", u"(", u")", u"<<EOF", u"EOF", u"<!--", u"-->", u"x", u" ",
    u"word", u"\r\n", u"\r\n\r\n", u"\"\"\"", u"--", u"(*", u"*)", u"`", u"@\"", u"$", u"&amp;", u"=begin",
    u"=end", u"return", u"class", u"<b>", u"</b>", u"12", u"0x", u"\t"};

/** One random edit as a user makes them: typing, deleting a range over rows, pasting,
 *  backspace, blank rows, undo. Returns the row it was made at. */
inline int RandomPaintEdit(TQXMemo& memo, std::mt19937& rng) {
  const int rows = memo.Lines().Count();
  const int y = std::uniform_int_distribution<int>(0, rows - 1)(rng);
  const int x = std::uniform_int_distribution<int>(0, memo.GetLineLength(y))(rng);
  const std::u16string& piece = kPaintPieces[std::uniform_int_distribution<std::size_t>(0, kPaintPieces.size() - 1)(rng)];
  switch (std::uniform_int_distribution<int>(0, 5)(rng)) {
    case 0:
      memo.SetTextCursor(x, y, true);
      for (const char16_t c : piece)
        if (c != u'\r' && c != u'\n') static_cast<void>(memo.InsertChar(c));
      break;
    case 1: {
      const int y2 = std::min(rows - 1, y + std::uniform_int_distribution<int>(0, 2)(rng));
      const int x2 = std::uniform_int_distribution<int>(0, memo.GetLineLength(y2))(rng);
      memo.SetSelection(x, y, y2 == y ? std::max(x, x2) : x2, y2);
      memo.DeleteSelection(true, true, false, false);
      break;
    }
    case 2:
      memo.SetTextCursor(x, y, true);
      memo.SetSelectionText(piece);
      break;
    case 3:
      memo.SetTextCursor(x, y, true);
      memo.Backspace();
      break;
    case 4:
      memo.SetTextCursor(x, y, true);
      memo.SetSelectionText(u"\r\n\r\n");
      break;
    default:
      if (memo.CanUndo()) memo.Undo();
      break;
  }
  return y;
}

/** What the eye sees of a segment. */
struct SeenSegment {
  std::u16string Text;
  TColor Color = 0;
  platform::qt::TFontStyles Style = 0;
  bool operator==(const SeenSegment&) const = default;
};

using PaintedRows = std::map<int, std::vector<TPaintSegment>>;

/** Rows first .. first + count - 1 painted as the window paints a screen (the state above the
 *  first row from the cache, each row after the one above), their segments by row. Every row is
 *  drawn into the same one-row image: only the segments are compared. */
inline void PaintScreen(TQXMemo& memo, int first, int count, PaintedRows& out) {
  for (int r = first; r < first + count; ++r) out[r].clear();
  memo.OnPaintSegment = [&](const TPaintSegment& s) { out[s.Line].push_back(s); };
  const platform::TRect area = memo.EditorRect(false, -1);
  const int h = memo.CellSize().H;
  QImage image(area.Right, h, QImage::Format_RGB32);
  {
    platform::qt::TCanvas canvas(&image);
    TStyle style = memo.GetUpStyle(first - 1, false);
    for (int line = first; line < first + count; ++line)
      memo.DrawTextLine(canvas, line, style, TDrawMode::dmScreen, {area.Left, 0, area.Right, h}, false, false);
    canvas.EndPaint();
  }
  memo.OnPaintSegment = nullptr;
}

/** The rows around `row` repainted, as the window does after an edit. */
inline void RepaintAround(TQXMemo& memo, int row) {
  PaintedRows ignored;
  const int first = std::clamp(row - 3, 0, memo.Lines().Count() - 1);
  PaintScreen(memo, first, std::min(8, memo.Lines().Count() - first), ignored);
}

inline std::vector<SeenSegment> Seen(const std::vector<TPaintSegment>& segments) {
  std::vector<SeenSegment> seen;
  for (const TPaintSegment& s : segments) seen.push_back({s.Text, s.TextColor, s.FontStyle});
  return seen;
}

/** Two painted editors on the same text and definition: the one the test edits and, made anew
 *  for every comparison, a fresh one. */
class PaintInvariant {
public:
  explicit PaintInvariant(std::uint32_t seed) : FRng(seed) {}

  /** Loads `file` into `memo` (traced colours) and remembers it for the fresh editors. */
  bool Load(SyntaxTraceMemo& memo, const std::string& file, bool bMulti) {
    FFile = file;
    FName = std::filesystem::path(file).stem().u16string();
    FMulti = bMulti;
    return SyntaxTracer::LoadShipped(memo, file, FName, bMulti);
  }

  std::mt19937& Rng() { return FRng; }

  /** Every row of `memo` painted as a few random rows alone (the cache walks back), then screens
   *  from a random top row down and from the top, equal to a fresh editor's rows painted from
   *  the top; both scrolled `leftCol` columns right. */
  ::testing::AssertionResult AgreesWithFresh(SyntaxTraceMemo& memo, const std::string& what, int screenRows,
                                             int leftCol = 0) {
    const int rows = memo.Lines().Count();
    SyntaxTraceMemo fresh;
    SetUpPaintedEditor(fresh, memo.width(), memo.height());
    if (!SyntaxTracer::LoadShipped(fresh, FFile, FName, FMulti))
      return ::testing::AssertionFailure() << "the fresh editor could not load " << FFile;
    // The caret and its brackets and words drawn alike in both; the edited editor's caret moves
    // first, as leaving an edited row may cut its trailing blanks.
    memo.SetTextCursor(0, 0, true);
    fresh.SetText(memo.GetText());
    if (fresh.Lines().Count() != rows) return ::testing::AssertionFailure() << what << ": row counts differ";
    fresh.SetTextCursor(0, 0, true);
    memo.FLeftCol = leftCol;
    fresh.FLeftCol = leftCol;
    PaintedRows expected;
    PaintScreen(fresh, 0, rows, expected);

    PaintedRows alone;
    std::uniform_int_distribution<int> anyRow(0, rows - 1);
    for (int k = 0; k < 3; ++k) {
      const int r = anyRow(FRng);
      PaintScreen(memo, r, 1, alone);
      if (auto failure = Compare(what + ", row painted alone", r, alone, expected)) return *failure;
    }
    PaintedRows screens;
    const int top = anyRow(FRng);
    for (int first = top; first < rows; first += screenRows) PaintScreen(memo, first, std::min(screenRows, rows - first), screens);
    for (int first = 0; first < top; first += screenRows) PaintScreen(memo, first, std::min(screenRows, top - first), screens);
    for (int r = 0; r < rows; ++r)
      if (auto failure = Compare(what + ", screens from row " + std::to_string(top), r, screens, expected)) return *failure;
    memo.FLeftCol = 0;
    return ::testing::AssertionSuccess();
  }

private:
  static std::optional<::testing::AssertionResult> Compare(const std::string& what, int row, PaintedRows& got,
                                                           PaintedRows& expected) {
    if (Seen(got[row]) == Seen(expected[row])) return std::nullopt;
    return ::testing::AssertionFailure() << what << ": row " << row << "\n  edited: " << SyntaxTracer::Format(got[row])
                                         << "\n  fresh:  " << SyntaxTracer::Format(expected[row]);
  }

  std::mt19937 FRng;
  std::string FFile;
  std::u16string FName;
  bool FMulti = false;
};

/** The shipped definitions, sorted. */
inline std::vector<std::string> ShippedDefinitionFiles() {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(WEXO_SHIPPED_SYNTAX)))
    if (entry.path().extension() == ".syx") files.push_back(entry.path().filename().string());
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace wexo::test
