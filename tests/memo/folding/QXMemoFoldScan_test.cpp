// The fold and region scan over the shipped highlighters: small documents and the folds their
// rows' Temp fields describe, as a table of "head-end level kind" entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "FoldScanTestSupport.h"
#include "text/linestore/QXMemoStrings.h"
#include "text/linestore/QXTextAttribute.h"

namespace wexo {
namespace {

using test::Rows;
using test::Table;

/** A source over the editor that asks to stop once it has been asked `limit` times. */
class StoppingSource final : public TMemoFoldScanSource {
public:
  StoppingSource(TQXCustomMemo& memo, int limit) : TMemoFoldScanSource(memo), FLimit(limit) {}
  bool Interrupted() override { return ++FAsked > FLimit; }

private:
  int FLimit;
  int FAsked = 0;
};

class FoldScanTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }

  void Load(const char* file, const char16_t* name, const std::u16string& text) {
    ASSERT_TRUE(test::InstallShipped(memo, file, name));
    memo.SetText(text);
  }

  std::string Scan(TFoldScanResult expected = TFoldScanResult::Finished) {
    TMemoFoldScanSource source(memo);
    TMemoFoldScan scan(source, options, ids);
    EXPECT_EQ(scan.Scan(), expected);
    return Table(TempFolds(memo));
  }

  /** What the editor does with a finished scan: Temp into the live fields. */
  void Commit() {
    for (int r = 0; r < memo.Lines().Count(); ++r) memo.CopyTempToLineAttribute(r);
  }

  TQXMemo memo;
  TFoldScanOptions options;
  TFoldIdSource ids;
};

const std::u16string kCppBraces = Rows({
    u"namespace app {",                        // 0
    u"",                                       // 1
    u"class Shape {",                          // 2
    u"public:",                                // 3
    u"  int Area() const { return w * h; }",   // 4
    u"  void Draw() {",                        // 5
    u"    if (w > 0) {",                       // 6
    u"      Paint();",                         // 7
    u"    }",                                  // 8
    u"  }",                                    // 9
    u"};",                                     // 10
    u"",                                       // 11
    u"int Main(int argc) {",                   // 12
    u"  return 0;",                            // 13
    u"}",                                      // 14
    u"}  // namespace app",                    // 15
    u"",                                       // 16
    u"int Helper(int a)",                      // 17
    u"{",                                      // 18
    u"  if (a) {",                             // 19
    u"    a = 1;",                             // 20
    u"  } else {",                             // 21
    u"    a = 2;",                             // 22
    u"  }",                                    // 23
    u"  return a;",                            // 24
    u"}",                                      // 25
    u"int Tiny() { return 1; }",               // 26
    u"int z;"});                               // 27

TEST_F(FoldScanTest, CppBracesNamespacesClassesAndFunctions) {
  Load("Cpp.syx", u"C++", kCppBraces);
  // The namespace and the class are regions (counted braces, folds inside them found too); the
  // method with a one-line body is a one-row node; functions outside classes and namespaces are
  // named, an "if" is not; "} else {" ends the "if" branch above it and opens its own.
  EXPECT_EQ(Scan(),
            "0-15 L2 ns 2-10 L4 class 4-4 L5 fn 5-9 L5 fn 6-8 L6 - 12-14 L3 - 17-25 L1 fn 19-20 L2 - 21-23 L2 - "
            "26-26 L1 fn");
}

// A row that ends its statement heads nothing: "using System;" above a namespace and a field
// above a constructor took the braces that follow them.
TEST_F(FoldScanTest, StatementRowsTakeNoBracesBelowThem) {
  Load("CSharp.syx", u"C#",
       Rows({u"using System;",          // 0
             u"namespace App",          // 1
             u"{",                      // 2
             u"  class C",              // 3
             u"  {",                    // 4
             u"    private int x;  // a field",  // 5
             u"    public C()",         // 6
             u"    {",                  // 7
             u"      x = 1;",           // 8
             u"    }",                  // 9
             u"  }",                    // 10
             u"}"}));                   // 11
  // Braces alone on the rows below their heads (namespace, class, constructor) belong to those
  // heads: no second fold from the brace rows, and the constructor keeps its kind.
  EXPECT_EQ(Scan(), "1-11 L2 ns 3-10 L4 class 6-9 L5 fn");
}

TEST_F(FoldScanTest, OneLineBodyNeedsMoreRowsWhenSmallFoldsAreIgnored) {
  Load("Cpp.syx", u"C++", kCppBraces);
  options.IgnoreSmallFolds = true;
  options.IgnoreSmallFoldsNr = 4;
  EXPECT_EQ(Scan(), "0-15 L2 ns 2-10 L4 class 5-9 L5 fn 17-25 L1 fn");
}

TEST_F(FoldScanTest, AllmanBlocksFoldFromTheRowAboveTheirBrace) {
  Load("Cpp.syx", u"C++",
       Rows({u"int F(int a)", u"{", u"  if (a)", u"  {", u"    a = 1;", u"  }", u"  return a;", u"}", u"int z;"}));
  EXPECT_EQ(Scan(), "0-7 L1 fn 2-5 L2 -");
}

TEST_F(FoldScanTest, EndWordsAtTheHeadsIndentOnly) {
  // Folds whose end word must stand at the head's indent (the end word is not tested as code).
  Load("VBScript.syx", u"VBScript",
       Rows({u"Function F",        // 0
             u"  F = 1",           // 1
             u"  End Function",    // 2: deeper than the head
             u"End Function",      // 3
             u"Class Person",      // 4
             u"  Sub Run",         // 5: inside a fold that resumes after its end row
             u"  End Sub",         // 6
             u"End Class",         // 7
             u"x = 1"}));          // 8
  EXPECT_EQ(Scan(), "0-3 L2 fn 4-7 L2 class");
}

TEST_F(FoldScanTest, PythonIndentation) {
  Load("Python.syx", u"Python",
       Rows({u"class Greeter:",                   // 0
             u"    def __init__(self, name):",    // 1
             u"        self.name = name",         // 2
             u"",                                 // 3
             u"    def greet(self):",             // 4
             u"        if self.name:",            // 5
             u"            print(self.name)",     // 6
             u"        # done",                   // 7
             u"        return None",              // 8
             u"",                                 // 9
             u"",                                 // 10
             u"def main():",                      // 11
             u"    Greeter('x').greet()",         // 12
             u"    # trailing comment",           // 13
             u"",                                 // 14
             u"main()",                           // 15
             u"def last():",                      // 16
             u"    return 1"}));                  // 17
  // A fold ends on its last row with content (not on the blank rows or comments after it); a
  // block reaching the end of the document ends on the last row.
  EXPECT_EQ(Scan(), "0-8 L1 class 1-2 L2 fn 4-8 L2 fn 5-6 L3 - 11-12 L1 fn 16-17 L1 fn");
  options.OnlyDisplayNamedFolds = true;
  EXPECT_EQ(Scan(), "0-8 L1 class 1-2 L2 fn 4-8 L2 fn 11-12 L1 fn 16-17 L1 fn");
}

TEST_F(FoldScanTest, CommentBlocks) {
  Load("Cpp.syx", u"C++",
       Rows({u"/*", u" * a", u" * b", u" * c", u" */",  // 0-4: five rows
             u"int a;",                                 // 5
             u"/*", u" * a", u" * b", u" */",           // 6-9: four rows
             u"int b;",                                 // 10
             u"/*", u" * a", u" * b", u" * c", u" * d", u" */",  // 11-16: six rows
             u"int c;"}));                              // 17
  EXPECT_EQ(Scan(), "0-4 L1 c 11-16 L1 c");
  options.IgnoreSmallFolds = true;
  options.IgnoreSmallFoldsNr = 8;
  TMemoFoldScanSource source(memo);
  TMemoFoldScan scan(source, options, ids);
  EXPECT_EQ(scan.Scan(), TFoldScanResult::Finished);
  EXPECT_EQ(Table(TempFolds(memo)), "");
  // Each block is passed over whole: the rows visited are 0, 5, 6, 10 and 11 (17 is the last).
  EXPECT_EQ(scan.RowsVisited(), 5);
}

TEST_F(FoldScanTest, LineCommentRuns) {
  const std::u16string run = Rows({u"x = 1", u"# a", u"# b", u"# c", u"# d", u"# e"});
  Load("Python.syx", u"Python", run + u"\r\ny = 2");
  EXPECT_EQ(Scan(), "") << "comment folds are off in the editor";
  options.FoldComments = true;
  EXPECT_EQ(Scan(), "1-5 L1 c");
  memo.SetText(run);
  EXPECT_EQ(Scan(), "") << "a run that reaches the last row";
}

TEST_F(FoldScanTest, RegionWordsInStringsAndCommentsAreNotCounted) {
  Load("Cpp.syx", u"C++",
       Rows({u"namespace a {",           // 0
             u"const char* s = \"}\";",  // 1
             u"// } {",                  // 2
             u"/* } */ int q;",          // 3
             u"char c = '{'; int t;",    // 4
             u"}",                       // 5
             u"class Fwd;",              // 6
             u"",                        // 7
             u"struct S{ int x; };",     // 8
             u"int y;"}));               // 9
  // A class declared without a body folds nothing, and a brace next to a name counts.
  EXPECT_EQ(Scan(), "0-5 L2 ns 8-8 L2 struct");
}

// The region words of the definitions ([Region] Start, End and CommentStart) fold, nested, in
// code only; a stray end word ends nothing, a start without its end folds nothing, and a region
// that crosses the code's blocks gives way to them.
TEST_F(FoldScanTest, KeywordRegionsFoldInEveryLanguageThatDeclaresThem) {
  const struct {
    const char* File;
    const char16_t* Name;
    std::u16string Text;
    const char* Folds;
  } cases[] = {
      {"Cpp.syx", u"C++",
       Rows({u"#pragma region Outer",                 // 0
             u"int a() {",                            // 1
             u"  return 1;",                          // 2
             u"}",                                    // 3
             u"#pragma region Inner",                 // 4
             u"int b() {",                            // 5
             u"  return 2;",                          // 6
             u"}",                                    // 7
             u"#pragma endregion",                    // 8
             u"/* #pragma region in a comment */",    // 9
             u"const char* s = \"#pragma endregion\";",  // 10
             u"#pragma endregion",                    // 11
             u"#pragma endregion stray",              // 12
             u"int c() {",                            // 13
             u"#pragma region Crossing",              // 14
             u"  return 3;",                          // 15
             u"}",                                    // 16
             u"int d() {",                            // 17
             u"#pragma endregion",                    // 18
             u"  return 4;",                          // 19
             u"}",                                    // 20
             u"#pragma region Unclosed",              // 21
             u"int e;"}),                             // 22
       "0-11 L1 region 1-3 L1 fn 4-8 L2 region 5-7 L1 fn 13-16 L1 fn 17-20 L1 fn"},
      {"C.syx", u"C", Rows({u"#pragma region", u"int a;", u"#pragma endregion", u"int b;"}), "0-2 L1 region"},
      {"CSharp.syx", u"C#",
       Rows({u"namespace App",            // 0
             u"{",                        // 1
             u"    class C",              // 2
             u"    {",                    // 3
             u"        #region Fields",   // 4
             u"        int x;",           // 5
             u"        #endregion",       // 6
             u"        #region Methods",  // 7
             u"        void F()",         // 8
             u"        {",                // 9
             u"        }",                // 10
             u"        #endregion",       // 11
             u"    }",                    // 12
             u"}"}),                      // 13
       "0-13 L2 ns 2-12 L4 class 4-6 L1 region 7-11 L1 region 8-10 L5 fn"},
      {"JavaScript.syx", u"JavaScript",
       Rows({u"//#region Helpers",                  // 0
             u"function a() {",                     // 1
             u"  return 1;",                        // 2
             u"}",                                  // 3
             u"// #region inner",                   // 4
             u"const b = 2;",                       // 5
             u"// #endregion",                      // 6
             u"//#endregion",                       // 7
             u"const c = `",                        // 8
             u"//#endregion in a template string",  // 9
             u"`;"}),                               // 10
       "0-7 L1 region 1-3 L1 fn 4-6 L2 region"},
      {"TypeScript.syx", u"TypeScript", Rows({u"// #region Types", u"interface A {", u"  x: number;", u"}", u"// #endregion"}),
       "0-4 L1 region 1-3 L2 class"},
      {"Python.syx", u"Python",
       Rows({u"class C:",              // 0
             u"    # region helpers",  // 1
             u"    def h(self):",      // 2
             u"        pass",          // 3
             u"    # endregion",       // 4
             u"# regions of memory",   // 5: not the word
             u"x = 1"}),               // 6
       "0-4 L1 class 1-4 L1 region 2-3 L2 fn"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    Load(c.File, c.Name, c.Text);
    EXPECT_EQ(Scan(), c.Folds);
  }
  // Committed, the region rows carry the flags the region commands act on.
  Load("Cpp.syx", u"C++", cases[0].Text);
  static_cast<void>(Scan());
  Commit();
  const TAttribute& head = memo.Lines().GetLineAttribute(4);
  EXPECT_TRUE(head.Rgn_Begin());
  EXPECT_EQ(head.Rgn_Level, 2);
  EXPECT_TRUE(memo.Lines().GetLineAttribute(8).Rgn_End());
  EXPECT_EQ(memo.GetNodeEndFromTopLine(4, false), 8);
  EXPECT_EQ(memo.GetNodeEndFromTopLine(0, false), 11);
}

/** "a-b x c-d" for each pair of folds in the Temp fields that cross. */
std::string CrossingFolds(const std::vector<TFoldEntry>& folds) {
  std::string out;
  for (const TFoldEntry& a : folds)
    for (const TFoldEntry& b : folds)
      if (a.Head < b.Head && b.Head <= a.End && a.End < b.End)
        out += std::to_string(a.Head) + "-" + std::to_string(a.End) + " x " + std::to_string(b.Head) + "-" +
               std::to_string(b.End) + "; ";
  return out;
}

// GNU layout: preprocessor rows and macros at column 0, return types on a row of their own,
// braces on rows of their own, bodies indented by tabs worth 8 columns mixed with spaces.
const std::u16string kGnuLayout = Rows({
    u"namespace std _GLIBCXX_VISIBILITY(default)",        // 0
    u"{",                                                 // 1
    u"_GLIBCXX_BEGIN_NAMESPACE_VERSION",                  // 2
    u"  template<typename _Tp>",                          // 3
    u"    struct _Base",                                  // 4
    u"    {",                                             // 5
    u"      typedef typename _Alloc_traits<_Tp>::template",  // 6
    u"\trebind<_Tp>::other _Tp_alloc_type;",              // 7
    u"      struct _Impl",                                // 8
    u"      {",                                           // 9
    u"\tpointer _M_start;",                               // 10
    u"\t_Impl() _GLIBCXX_NOEXCEPT",                       // 11
    u"\t: _M_start()",                                    // 12
    u"\t{ }",                                             // 13
    u"#if __cplusplus >= 201103L",                        // 14
    u"\t_Impl(_Impl&& __x) noexcept",                     // 15
    u"\t: _M_start(__x._M_start)",                        // 16
    u"\t{ __x._M_start = pointer(); }",                   // 17
    u"#endif",                                            // 18
    u"      };",                                          // 19
    u"    protected:",                                    // 20
    u"      void",                                        // 21
    u"      _M_create(size_t __n)",                       // 22
    u"      {",                                           // 23
    u"\tthis->_M_start = _M_allocate(__n);",              // 24
    u"\tif (__n)",                                        // 25
    u"\t  _M_fill(__n);",                                 // 26
    u"      }",                                           // 27
    u"    };",                                            // 28
    u"_GLIBCXX_END_NAMESPACE_VERSION",                    // 29
    u"} // namespace std"});                              // 30

// At any tab width the braces decide the blocks: "protected:" folds the whole function below it
// (not its head and brace alone), the function folds from its name's row to its closing brace,
// the macros and directives at column 0 end nothing, and a statement continued on a row that a
// narrow tab shows shallower folds nothing.
TEST_F(FoldScanTest, PreprocessorRowsAndGnuLayoutGiveNestedFolds) {
  Load("Cpp.syx", u"C++", kGnuLayout);
  const std::string narrow = "0-30 L2 ns 2-28 L3 - 3-28 L4 - 4-28 L6 struct 8-19 L8 struct 20-27 L7 - 22-27 L8 - 25-26 L9 -";
  for (const int tab : {3, 4}) {
    SCOPED_TRACE(tab);
    options.TabSize = tab;
    EXPECT_EQ(Scan(), narrow);
  }
  options.TabSize = 8;
  EXPECT_EQ(Scan(), "0-30 L2 ns 2-28 L3 - 3-28 L4 - 4-28 L6 struct 6-7 L7 - 8-19 L8 struct 20-27 L7 - 22-27 L8 - "
                    "25-26 L9 -");

  // A conditional's branches each fold their own head; the directives fold nothing.
  Load("Cpp.syx", u"C++",
       Rows({u"struct S",       // 0
             u"{",              // 1
             u"  int a;",       // 2
             u"#if X",          // 3
             u"  int f()",      // 4
             u"  {",            // 5
             u"    return 1;",  // 6
             u"  }",            // 7
             u"#else",          // 8
             u"  int f()",      // 9
             u"  {",            // 10
             u"    return 2;",  // 11
             u"  }",            // 12
             u"#endif",         // 13
             u"  int b;",       // 14
             u"};",             // 15
             u"int c;"}));      // 16
  EXPECT_EQ(Scan(), "0-15 L2 struct 4-7 L3 - 9-12 L3 -");
  // C in GNU style: the return type on a row of its own, braces indented by two, a call continued
  // below. The row with the name heads the function, so the list names it by that row.
  Load("C.syx", u"C",
       Rows({u"static int", u"f (int a)", u"{", u"  if (a)", u"    {", u"      g (a,", u"         a);", u"    }", u"  return 0;",
             u"}", u"int d;"}));
  EXPECT_EQ(Scan(), "1-9 L1 fn 3-7 L2 -");
}

TEST_F(FoldScanTest, NoFoldsCrossOnRealLayouts) {
  for (const int tab : {2, 3, 4, 8}) {
    SCOPED_TRACE(tab);
    options.TabSize = tab;
    for (const std::u16string* text : {&kGnuLayout, &kCppBraces}) {
      Load("Cpp.syx", u"C++", *text);
      static_cast<void>(Scan());
      EXPECT_EQ(CrossingFolds(TempFolds(memo)), "");
    }
  }
}

// Text inside a multi-row string or a here-document is no code: it neither ends an indentation
// fold nor heads one.
TEST_F(FoldScanTest, StringsAndHereDocumentsDoNotBreakIndentationFolds) {
  Load("Python.syx", u"Python",
       Rows({u"def f():",                // 0
             u"    x = \"\"\"",           // 1
             u"body at column 0",        // 2
             u"  indented in the text",  // 3
             u"    deeper",              // 4
             u"\"\"\"",                  // 5
             u"    return x",            // 6
             u"",                        // 7
             u"def g():",                // 8
             u"    s = (r'''a",          // 9
             u"''')",                    // 10
             u"    return s"}));         // 11
  EXPECT_EQ(Scan(), "0-6 L1 fn 8-11 L1 fn");
  Load("Shell.syx", u"Shell",
       Rows({u"f() {",            // 0
             u"  cat <<EOF",      // 1
             u"line one",         // 2
             u"  if true; then",  // 3: text of the here-document
             u"EOF",              // 4
             u"  echo done",      // 5
             u"}",                // 6
             u"if true; then",    // 7
             u"  echo \"a",       // 8
             u"b",                // 9
             u"fi",               // 10: text of the string
             u"c\"",              // 11
             u"  echo x",         // 12
             u"fi"}));            // 13
  EXPECT_EQ(Scan(), "0-6 L1 fn 7-13 L1 -");
}

TEST_F(FoldScanTest, AnUnclosedBlockCommentFoldsNothing) {
  for (const char16_t* indent : {u"", u"  "}) {
    Load("C.syx", u"C",
         Rows({u"int a;", u"int b;", (std::u16string(indent) + u"/*").c_str(), u"    The library", u"      is free",
               u"    and this comment", u"    never ends"}));
    EXPECT_EQ(Scan(), "");
  }
}

TEST_F(FoldScanTest, HeadKeepsItsIdentityAcrossRescans) {
  Load("Cpp.syx", u"C++", kCppBraces);
  static_cast<void>(Scan());
  Commit();
  const std::vector<TFoldEntry> first = TempFolds(memo);
  ASSERT_FALSE(first.empty());
  // A row inserted at the top moves every fold down one row; the heads keep their numbers.
  memo.Lines().Insert(0, u"// new first row");
  static_cast<void>(Scan());
  const std::vector<TFoldEntry> second = TempFolds(memo);
  ASSERT_EQ(second.size(), first.size());
  for (std::size_t k = 0; k < first.size(); ++k) {
    EXPECT_EQ(second[k].Head, first[k].Head + 1);
    EXPECT_EQ(second[k].End, first[k].End + 1);
    EXPECT_EQ(second[k].Id, first[k].Id);
  }
  // A new fold gets a number no fold of the document holds.
  memo.Lines().Insert(1, u"int Added() {");
  memo.Lines().Insert(2, u"}");
  static_cast<void>(Scan());
  std::vector<std::int32_t> numbers;
  for (const TFoldEntry& f : TempFolds(memo)) numbers.push_back(f.Id);
  std::sort(numbers.begin(), numbers.end());
  EXPECT_EQ(std::adjacent_find(numbers.begin(), numbers.end()), numbers.end());
}

TEST_F(FoldScanTest, PropertyOnlyDirectlyInsideAClass) {
  // VBScript-like folds by end words at the head's indent, scanning inside classes.
  auto d = test::InstallDefinition(memo, [](TQXCustomMemoStyles& s) {
    s.LineCommentA = u"'";
    s.NodeOpt_FoldOnIndention = true;
    const auto add = [&](const char16_t* id, const char16_t* end, TCEListItemType kind) {
      auto n = std::make_unique<TNodes>();
      n->wId = id;
      n->wEnd = end;
      n->level = TNodeLevelType::nltNestedRegionIndent;
      n->list_Item = kind;
      s.Nodes.push_back(std::move(n));
    };
    add(u"^Class", u"^End Class", TCEListItemType::ceClass);
    add(u"~Property", u"^End Property", TCEListItemType::ceProperty);
  });
  memo.SetText(Rows({u"Class Person",            // 0
                     u"  Public Property Get Name",  // 1
                     u"    Name = mName",         // 2
                     u"  End Property",           // 3
                     u"End Class",                // 4
                     u"Property Get Loose",       // 5
                     u"  Loose = 1",              // 6
                     u"End Property",             // 7
                     u"x = 1"}));                 // 8
  // Outside the class the property row is an ordinary indented block.
  EXPECT_EQ(Scan(), "0-4 L2 class 1-3 L4 prop 5-6 L1 -");
}

TEST_F(FoldScanTest, InterruptedScanEndsEarly) {
  Load("Cpp.syx", u"C++", kCppBraces);
  StoppingSource source(memo, 6);
  TMemoFoldScan scan(source, options, ids);
  EXPECT_EQ(scan.Scan(), TFoldScanResult::Interrupted);
}

TEST_F(FoldScanTest, StopDuringTheClearingOfStagingFieldsEndsTheScanThere) {
  // A halt arriving while a large document's staging fields are cleared must not wait for all
  // of its rows: the clearing asks between small steps and the scan ends interrupted.
  std::u16string text;
  for (int r = 0; r < 20000; ++r) text += u"x\r\n";
  Load("Cpp.syx", u"C++", text);
  const int last = memo.Lines().Count() - 1;
  for (const int row : {0, last}) memo.Lines().GetMutableLineAttribute(row)->SetTempNodeHead(true);
  StoppingSource source(memo, 2);  // the scan's first question and the first step go through
  TMemoFoldScan scan(source, options, ids);
  EXPECT_EQ(scan.Scan(), TFoldScanResult::Interrupted);
  EXPECT_FALSE(memo.Lines().GetLineAttribute(0).TempNodeHead());
  EXPECT_TRUE(memo.Lines().GetLineAttribute(last).TempNodeHead());
}

TEST_F(FoldScanTest, PlainEditorEndsWithoutFolds) {
  memo.SetText(kCppBraces);
  EXPECT_EQ(Scan(TFoldScanResult::NoSyntax), "");
}

/** A source that knows no definition from row `from` on (the definition went mid-way). */
class VanishingSyntaxSource final : public TMemoFoldScanSource {
public:
  VanishingSyntaxSource(TQXCustomMemo& memo, int from) : TMemoFoldScanSource(memo), FFrom(from) {}
  const TQXCustomMemoStyles* SyntaxAtRow(int row) override {
    return row >= FFrom ? nullptr : TMemoFoldScanSource::SyntaxAtRow(row);
  }

private:
  int FFrom;
};

TEST_F(FoldScanTest, SyntaxGoneMidWayKeepsTheFoldsFoundSoFar) {
  Load("Cpp.syx", u"C++", kCppBraces);
  VanishingSyntaxSource source(memo, 12);
  TMemoFoldScan scan(source, options, ids);
  EXPECT_EQ(scan.Scan(), TFoldScanResult::NoSyntax);
  EXPECT_EQ(Table(TempFolds(memo)), "0-15 L2 ns 2-10 L4 class 4-4 L5 fn 5-9 L5 fn 6-8 L6 -");
}

// Random documents of braces, indents, comments, strings, directives and region words: every
// scan ends, every fold it writes lies inside the document with its head at or above its end,
// and no two folds cross.
TEST_F(FoldScanTest, RandomDocumentsGiveWellFormedFolds) {
  static const char16_t* const kPieces[] = {
      u"{", u"}", u"} else {", u"namespace n {", u"class C {", u"class D;", u"struct S{ int x; };", u"if (a) {",
      u"int f() { return 1; }", u"int g(int a)", u"/*", u"*/", u"// line", u"#pragma region", u"#pragma endregion",
      u"", u"\t", u"s = \"{\";", u"c = '}';", u"x = 1;", u"def h():", u"    return 2", u"# hash", u"public:",
      u"End Class", u"Property Get P", u"#if A", u"#else", u"#endif", u"\t{", u"\t}", u"x = \"\"\"", u"\"\"\"",
      u"cat <<EOF", u"EOF", u"# region", u"# endregion", u"//#region", u"//#endregion", u"void", u"f(a,", u"  b);"};
  std::mt19937 rng(20261216);
  const struct {
    const char* File;
    const char16_t* Name;
  } kLanguages[] = {{"Cpp.syx", u"C++"},       {"Python.syx", u"Python"}, {"VBScript.syx", u"VBScript"},
                    {"Pascal.syx", u"Pascal"}, {"Shell.syx", u"Shell"},   {"JavaScript.syx", u"JavaScript"},
                    {"CSharp.syx", u"C#"}};
  for (int round = 0; round < 42; ++round) {
    const auto& language = kLanguages[round % std::size(kLanguages)];
    SCOPED_TRACE(std::string(language.File) + " round " + std::to_string(round));
    std::u16string text;
    const int rows = 20 + static_cast<int>(rng() % 200);
    for (int r = 0; r < rows; ++r) {
      if (r > 0) text += u"\r\n";
      text += std::u16string(rng() % 4 * 2, u' ');
      text += kPieces[rng() % std::size(kPieces)];
    }
    Load(language.File, language.Name, text);
    options.FoldComments = (round & 1) != 0;
    options.IgnoreSmallFolds = (round & 2) != 0;
    options.TabSize = 2 + round % 7;
    const std::string first = Scan();
    const std::vector<TFoldEntry> folds = TempFolds(memo);
    for (const TFoldEntry& f : folds) {
      EXPECT_GE(f.Head, 0);
      EXPECT_GE(f.End, f.Head) << first;
      EXPECT_LT(f.End, memo.Lines().Count());
      EXPECT_GE(f.Level, 1);
    }
    EXPECT_EQ(CrossingFolds(folds), "") << first;
    EXPECT_EQ(Scan(), first) << "a second scan of the same rows finds the same folds";
  }
}

/** Rows of live fold fields, as the fold-block search reads them. */
class RowsOfFolds final : public TFoldBlockSource {
public:
  std::vector<TFoldBlockRow> Rows;
  int RowCount() override { return static_cast<int>(Rows.size()); }
  TFoldBlockRow Row(int row) override {
    return row >= 0 && row < RowCount() ? Rows[static_cast<std::size_t>(row)] : TFoldBlockRow{};
  }
};

TEST(FoldBlockTest, InnermostVisibleFoldAroundTheCaret) {
  RowsOfFolds f;
  f.Rows.resize(10);
  const auto head = [&](int r, std::int32_t id) {
    f.Rows[static_cast<std::size_t>(r)].NodeHead = true;
    f.Rows[static_cast<std::size_t>(r)].NodeTopIdNr = id;
  };
  const auto end = [&](int r, std::int32_t id) {
    f.Rows[static_cast<std::size_t>(r)].NodeEnd = true;
    f.Rows[static_cast<std::size_t>(r)].NodeTopIdNr = id;
  };
  head(0, 1);
  f.Rows[1].SelNodeHead = true;  // a selection fold 1..3
  f.Rows[1].SelNodeTopIdNr = 7;
  f.Rows[3].SelNodeEnd = true;
  f.Rows[3].SelNodeTopIdNr = 7;
  head(2, 2);
  end(4, 2);
  head(5, 3);  // a one-row node: no block of its own
  end(5, 3);
  head(6, 4);  // inside a closed fold
  f.Rows[6].Hidden = true;
  end(7, 4);
  end(8, 9);  // ends two folds: the number of the last one and the list of both
  f.Rows[8].NodeTopIdNrList = {1, 9};
  const struct {
    int Caret;
    TFoldBlock Block;
  } cases[] = {{0, {0, 8}}, {1, {1, 3}}, {3, {2, 4}}, {4, {2, 4}}, {5, {0, 8}}, {6, {0, 8}},
               {8, {0, 8}}, {9, {-1, -1}}, {-1, {-1, -1}}, {10, {-1, -1}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Caret);
    EXPECT_EQ(FindFoldBlockAt(f, c.Caret), c.Block);
  }
}

TEST(FoldIdTest, NumbersIncreaseSkipLiveOnesAndWrap) {
  TFoldIdSource ids;
  EXPECT_EQ(ids.Next(), 1);
  ids.Reserve(41);
  EXPECT_EQ(ids.Next(), 42);
  ids.Reserve(5);  // below: nothing changes
  EXPECT_EQ(ids.Next(), 43);
  ids.Reserve(TFoldIdSource::kMaxId);
  EXPECT_EQ(ids.Next(), 1) << "the range ends at 2,147,483,645";
}

}  // namespace
}  // namespace wexo
