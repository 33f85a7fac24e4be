/** @file memo_structure_dump.cpp
 *  What the editor finds in a file, printed for the comparisons with outside references
 *  (bench/compare_function_list.py against universal-ctags, bench/compare_tag_pairs.py against
 *  python3's html.parser):
 *
 *    memo_structure_dump functions SYNTAX.syx NAME FILE
 *      one line per entry of the function list: "line<TAB>kind<TAB>name" (line 1-based);
 *    memo_structure_dump tags SYNTAX.syx NAME FILE  (queries "row col" on standard input)
 *      per query, the tag pair the caret at 0-based (col, row) finds:
 *      "startRow startCol endRow endCol" (0-based, -1 where none).
 *
 *  The definitions are the shipped ones (WEXO_SHIPPED_SYNTAX); every row's state and bracket
 *  lists are stored and the folds scanned and committed, as the worker leaves them. The searches
 *  keep the bounds of the window's thread; with WEXO_DUMP_UNBOUNDED=1 they have none, which
 *  tells a wrong result from a search that gave up. */
#include <QApplication>
#include <QFile>
#include <QString>

#include <cstdio>
#include <iostream>
#include <string>

#include "memo/control/QXMemo.h"
#include "memo/folding/QXMemoFoldScan.h"
#include "memo/lexer/QXMemoScanner.h"
#include "memo/lexer/QXMemoSyntax.h"
#include "memo/matching/QXMemoMatching.h"
#include "memo/structure/QXMemoStructure.h"
#include "syntax/QXSyntax.h"
#include "text/linestore/QXMemoStrings.h"
#include "text/linestore/QXTextAttribute.h"

using namespace wexo;

namespace {

bool Install(TQXMemo& memo, const std::string& file, const QString& name) {
  const TQXCustomMemo::HaltScope halt(memo);
  memo.Syntax().FreeSyntaxStyles();
  memo.Syntax().Slots().HtmlMultiSyntax = file == "Html.syx";
  TQXSyntax loader;
  if (!loader.LoadStyleFromFile(&memo.Syntax().Slots(), std::string(WEXO_SHIPPED_SYNTAX) + "/" + file, name.toStdU16String())
           .Ok())
    return false;
  memo.Syntax().Installed();
  return true;
}

/** Every row's end state and bracket lists, as the worker's pass stores them. */
void StoreStates(TQXMemo& memo) {
  TLineScanner& scanner = memo.Syntax().Scanner(TSyntaxSide::Main);
  TLineScanOptions options;
  options.IsHtml = memo.IsHtml();
  options.XML = memo.XML();
  options.HtmlMultiSyntax = memo.HtmlMultiSyntax();
  options.AllowSyntaxInStrings = memo.AllowSyntaxInStrings();
  TStyle state = StartOfDocumentStyle();
  for (int r = 0; r < memo.Lines().Count(); ++r) {
    const std::u16string text(memo.Lines().GetLineView(r));
    TLineScanRow row;
    row.Text = text;
    row.LineNo = r;
    TLineScanMarks marks;
    static_cast<void>(scanner.Scan(row, 0, -1, state, options, &marks));
    TStyle stored = state;
    stored.SetCachedValid(true);
    memo.Lines().SetLineStyle(r, stored);
    if (marks.Braces1.empty() && marks.Braces2.empty() && marks.Braces3.empty()) continue;
    TAttribute* a = memo.Lines().GetMutableLineAttribute(r);
    a->Braces1 = marks.Braces1;
    a->Braces2 = marks.Braces2;
    a->Braces3 = marks.Braces3;
  }
}

int Usage() {
  std::fprintf(stderr, "usage: memo_structure_dump functions|tags SYNTAX.syx NAME FILE\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc != 5) return Usage();
  const std::string mode = argv[1];
  QFile in(QString::fromLocal8Bit(argv[4]));
  if (!in.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "cannot read %s\n", argv[4]);
    return 1;
  }
  TQXMemo memo;
  if (!Install(memo, argv[2], QString::fromLocal8Bit(argv[3]))) {
    std::fprintf(stderr, "cannot load %s\n", argv[2]);
    return 1;
  }
  memo.SetText(QString::fromUtf8(in.readAll()).toStdU16String());
  StoreStates(memo);
  if (qEnvironmentVariableIntValue("WEXO_DUMP_UNBOUNDED") == 1) {
    memo.Matching().SetBudget(TMatchBudget::Command());
    memo.Matching().SetCommandBudget(TMatchBudget::Command());
  }

  if (mode == "functions") {
    TMemoFoldScanSource source(memo);
    TFoldIdSource ids;
    TMemoFoldScan scan(source, FoldScanOptionsOf(memo), ids);
    if (scan.Scan() != TFoldScanResult::Finished) return 1;
    for (int r = 0; r < memo.Lines().Count(); ++r) memo.CopyTempToLineAttribute(r);
    TElWideStringList list;
    memo.GetFunctionList(list);
    for (int i = 0; i < list.Count(); ++i) {
      const auto* o = dynamic_cast<const TFunctionListObject*>(list.GetObject(i));
      if (o == nullptr) continue;
      std::printf("%d\t%d\t%s\n", o->Line + 1, static_cast<int>(o->ListType), QString::fromStdU16String(o->Name).toUtf8().constData());
    }
    return 0;
  }
  if (mode == "tags") {
    memo.SetHighlightHtml(true);
    memo.SetHighlightXML(true);
    int row = 0, col = 0;
    while (std::cin >> row >> col) {
      memo.SetHighlightHtml(false);  // forget the last pair
      memo.FindMatchingTag(-1, -1, false);
      memo.SetHighlightHtml(true);
      memo.SetaCurY(row);
      memo.SetaCurX(col);
      memo.FindMatchingTag(col, row, true);
      const TTagPosData t = memo.TagPosData();
      // The columns of the records are 1-based.
      std::printf("%d %d %d %d\n", t.StartY, t.StartX < 0 ? -1 : t.StartX - 1, t.EndY, t.EndX < 0 ? -1 : t.EndX - 1);
      std::fflush(stdout);
    }
    return 0;
  }
  return Usage();
}
