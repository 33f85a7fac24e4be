// The fold and region scan over the shipped highlighters: small documents and the folds their
// rows' Temp fields describe, as a table of "head-end level kind" entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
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

TEST_F(FoldScanTest, OneLineBodyNeedsMoreRowsWhenSmallFoldsAreIgnored) {
  Load("Cpp.syx", u"C++", kCppBraces);
  options.IgnoreSmallFolds = true;
  options.IgnoreSmallFoldsNr = 4;
  EXPECT_EQ(Scan(), "0-15 L2 ns 2-10 L4 class 5-9 L5 fn 17-25 L1 fn");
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

TEST_F(FoldScanTest, PlainEditorEndsWithoutFolds) {
  memo.SetText(kCppBraces);
  EXPECT_EQ(Scan(TFoldScanResult::NoSyntax), "");
}

}  // namespace
}  // namespace wexo
