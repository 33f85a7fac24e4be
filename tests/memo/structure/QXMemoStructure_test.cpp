// The code-structure lists over small documents with the shipped highlighters: the fold scan
// marks the rows, the marks are committed as the window commits them, and the lists are
// compared with tables written from the naming rules. Also the look-ups and selection folds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../MemoTestSupport.h"
#include "../lexer/LexerTestSupport.h"
#include "memo/folding/QXMemoFoldScan.h"
#include "memo/structure/QXIndentByFoldUndo.h"
#include "memo/structure/QXMemoStructure.h"
#include "text/linestore/QXMemoStrings.h"
#include "text/linestore/QXTextAttribute.h"

namespace wexo {
namespace {

using TK = TCEListItemType;

// Joins the rows with CRLF between them. A break is added only once there is text, so the first
// row of a list must not be empty; an empty last row does count and gives the document one more
// row.
std::u16string Rows(std::initializer_list<const char16_t*> rows) {
  std::u16string text;
  for (const char16_t* r : rows) {
    if (!text.empty()) text += u"\r\n";
    text += r;
  }
  return text;
}

// For comparing and for readable failure messages. Any character outside ASCII becomes a question
// mark, so two different such characters would look equal here.
std::string Narrow(std::u16string_view s) {
  std::string out;
  for (char16_t c : s) out += c < 128 ? static_cast<char>(c) : '?';
  return out;
}

// One row of the naming table: the head as it stands in the code, what the scan took it for, the
// language with its class separator, and the name the list should show.
struct NameCase {
  const char16_t* text;
  TK kind;
  const char16_t* syntax;
  const char16_t* separator;
  const char16_t* expected;
};

// The name depends on the kind and the language as well as on the text, so the same head appears
// more than once with different results.
TEST(FunctionListName, NamesByKindAndLanguage) {
  // "void Foo::Bar(int a)" loses its parameters as a method and keeps them as a function.
  // "namespace A.B {" loses the keyword in CSharp but not in Cpp. A row that is only a brace gives
  // an empty name.
  const std::vector<NameCase> cases = {
      {u"public static void Main(string[] args)", TK::ceFunction, u"CSharp", u".", u"Main(string[] args)"},
      {u"void Foo::Bar(int a)", TK::ceMethod, u"Cpp", u"::", u"Foo::Bar"},
      {u"void Foo::Bar(int a)", TK::ceFunction, u"Cpp", u"::", u"Foo::Bar(int a)"},
      {u"  {", TK::ceFunction, u"Cpp", u"::", u""},
      {u"namespace A.B {", TK::ceNS, u"CSharp", u".", u"A.B"},
      {u"namespace A.B {", TK::ceNS, u"Cpp", u"::", u"namespace A.B"},
      {u"public class C extends D", TK::ceClass, u"Java", u".", u"C"},
      {u"class A : public B {", TK::ceClass, u"Cpp", u"::", u"A"},
      {u"public interface I {", TK::ceClass, u"CSharp", u".", u"public interface I"},
      {u"static List<Map<K, V>> Get(int a) {", TK::ceFunction, u"Java", u".", u"Get(int a) {"},
      {u"public Point(int x) : base(x) {", TK::ceConstructor, u"CSharp", u".", u"Point(int x) : base(x) "},
      {u"int Count { get; }", TK::ceProperty, u"CSharp", u".", u"Count { get; }"},
      {u"enum Color { RED }", TK::ceEnum, u"Java", u".", u"enum Color { RED }"},
      {u"<div class=\"a\">", TK::ceTag, u"Html", u"", u"<div class=\"a\">"},
  };
  for (const NameCase& c : cases)
    EXPECT_EQ(Narrow(FunctionListName(c.text, c.kind, c.syntax, c.separator)), Narrow(c.expected)) << Narrow(c.text);
}

// The last argument decides how much is kept: with true the head stays as written, with false the
// script assignment loses its left side "run = ".
TEST(FunctionListName, MembersKeepPropertiesAndScriptAssignments) {
  EXPECT_EQ(Narrow(CleanStructureName(u"public int Count { get; set; }", TK::ceProperty, u"CSharp", true)),
            "public int Count { get; set; }");
  EXPECT_EQ(Narrow(CleanStructureName(u"run = function (a) {", TK::ceFunction, u"JavaScript", true)), "run = function (a) {");
  EXPECT_EQ(Narrow(CleanStructureName(u"run = function (a) {", TK::ceFunction, u"JavaScript", false)), "function (a) {");
  EXPECT_EQ(Narrow(CleanStructureName(u"namespace A {", TK::ceNS, u"CSharp", true)), "namespace A {");
}

// Gives each test an empty memo and turns the lists into lines of text, so that a whole list can
// be compared with one table.
class StructureTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }

  /** The document with its folds as the window holds them after a scan. */
  void Load(const char* file, const char16_t* name, const std::u16string& text) {
    // A failed ASSERT returns from Load only, not from the test that called it, so the checks
    // after it then run on a document that is not set up.
    ASSERT_TRUE(test::InstallShipped(memo, file, name));
    // The text comes after the highlighter, so the scan below finds both the rows and the
    // definition it needs.
    memo.SetText(text);
    TMemoFoldScanSource source(memo);
    TFoldIdSource ids;
    TMemoFoldScan scan(source, TFoldScanOptions{}, ids);
    // Only a finished scan has gone through all rows; one that stopped early would leave the lists
    // incomplete for reasons that have nothing to do with naming.
    ASSERT_EQ(scan.Scan(), TFoldScanResult::Finished);
    // The scan keeps its results in temporary fields; this copies them row by row into the
    // attributes that the lists and look-ups read.
    for (int r = 0; r < memo.Lines().Count(); ++r) memo.CopyTempToLineAttribute(r);
  }

  /** "text|row|level" per entry of the function list. */
  std::vector<std::string> FunctionList() {
    TElWideStringList list;
    memo.GetFunctionList(list);
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i) {
      // Line and level are kept in the object attached to each entry, not in the entry's text.
      const auto* o = dynamic_cast<const TFunctionListObject*>(list.GetObject(i));
      EXPECT_NE(o, nullptr);
      // EXPECT does not stop the test, so the entry has to be skipped before the pointer is used.
      if (o == nullptr) continue;
      out.push_back(Narrow(list.Get(i)) + "|" + std::to_string(o->Line) + "|" + std::to_string(o->Level));
    }
    return out;
  }

  /** "text|kind|level|parent" per entry of the first code-explorer list. */
  std::vector<std::string> MainList() {
    std::vector<std::string> out;
    const TElWideStringList& list = memo.CEList1();
    for (int i = 0; i < list.Count(); ++i) {
      const auto* o = dynamic_cast<const TCEListObjectType*>(list.GetObject(i));
      // The kind is printed as its number, which is why the tables below build their expected text
      // from the enumeration instead of writing digits.
      out.push_back(Narrow(list.Get(i)) + "|" + std::to_string(static_cast<int>(o->itemType)) + "|" +
                    std::to_string(o->nLevel) + "|" + Narrow(o->sLongParent));
    }
    return out;
  }

  TQXMemo memo;
};

// Row numbers from this text appear in many tests below as caret positions and results, so a row
// added in the middle means changing those as well.
const std::u16string kCSharp = Rows({
    u"// Shapes",                                      // 0
    u"namespace App.Core {",                           // 1
    u"  public class Shape : IShape {",                // 2
    u"    public Shape(int w) {",                      // 3
    u"      W = w;",                                   // 4
    u"    }",                                          // 5
    u"    public static void Main(string[] args) {",   // 6
    u"      Run();",                                   // 7
    u"    }",                                          // 8
    u"    private int Area() { return W * W; }",       // 9
    u"  }",                                            // 10
    u"  public interface IShape {",                    // 11
    u"    int Area();",                                // 12
    u"  }",                                            // 13
    u"}",                                              // 14
    u""});                                             // 15

// An entry is its own cleaned name behind the names of the sections round it, and its level is the
// number of those sections.
TEST_F(StructureTest, CSharpFunctionList) {
  Load("CSharp.syx", u"CSharp", kCSharp);
  // "Main" on row 6 stands inside Shape, inside App.Core, hence two names before it and level 2.
  // The bare declaration "int Area();" on row 12 opens no section and is not listed; the one-line
  // Area on row 9 is.
  EXPECT_EQ(FunctionList(), (std::vector<std::string>{
                                "App.Core|1|0",
                                "App.Core : Shape|2|1",
                                "App.Core : Shape : Shape(int w) {|3|2",
                                "App.Core : Shape : Main(string[] args) {|6|2",
                                "App.Core : Shape : Area() { return W * W; }|9|2",
                                "App.Core : public interface IShape|11|1",
                            }));
}

// The same rules in Java, with a nested class and a section that opens and closes on one row.
TEST_F(StructureTest, JavaFunctionList) {
  // The empty row at the end is needed: the last row of a document is never listed, and without it
  // that would be the enum.
  Load("Java.syx", u"Java",
       Rows({
           u"package demo;",                               // 0
           u"",                                            // 1
           u"public class C extends D {",                  // 2
           u"  // x",                                      // 3
           u"  public C() {",                              // 4
           u"    x = 0;",                                  // 5
           u"  }",                                         // 6
           u"  public static void main(String[] args) {",  // 7
           u"    new C().run();",                          // 8
           u"  }",                                         // 9
           u"  class Inner {",                             // 10
           u"    void go() {",                             // 11
           u"    }",                                       // 12
           u"  }",                                         // 13
           u"}",                                           // 14
           u"enum Color { RED, GREEN }",                   // 15
           u"",                                            // 16
       }));
  // "package demo;" opens no section, so C starts at level 0. Inner adds one level, which puts
  // "go" at level 2, and the call on row 8 gives no entry.
  EXPECT_EQ(FunctionList(), (std::vector<std::string>{
                                "C|2|0",
                                "C : C() {|4|1",
                                "C : main(String[] args) {|7|1",
                                "C : Inner|10|1",
                                "C : Inner : go() {|11|2",
                                "enum Color { RED, GREEN }|15|0",
                            }));
}

// Holds a nested "if", a method defined outside its class with the brace on the next row, and a
// function on the last row.
const std::u16string kCpp = Rows({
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
    u"}  // namespace app",                    // 11
    u"",                                       // 12
    u"void Shape::Resize(int a)",              // 13
    u"{",                                      // 14
    u"  w = a;",                               // 15
    u"}",                                      // 16
    u"int Tiny() { return 1; }"});             // 17: the last row is never listed

TEST_F(StructureTest, CppFunctionList) {
  Load("Cpp.syx", u"Cpp", kCpp);
  // The "if" on row 6 folds but is no list item. Resize comes after the namespace has closed, so
  // it has level 0 and shows its class by its own qualified name; its row is 13, the head, not 14
  // with the brace.
  EXPECT_EQ(FunctionList(), (std::vector<std::string>{
                                "namespace app|0|0",
                                "namespace app : Shape|2|1",
                                "namespace app : Shape : Area() const { return w * h; }|4|2",
                                "namespace app : Shape : Draw() {|5|2",
                                "Shape::Resize(int a)|13|0",
                            }));
}

// In C the name may stand some rows above the brace, and the return type may stand on a row of its
// own, so the head has to be found upwards from the brace.
TEST_F(StructureTest, CFunctionsReturningPointersAndInGnuLayout) {
  // The heads differ in where the asterisk or ampersand stands, what is written above them and
  // where the brace is. Row 22 has a brace and rows 25 and 26 have parentheses without one, and
  // neither may be taken for a function.
  Load("C.syx", u"C",
       Rows({
           u"#include <stdio.h>",                         // 0
           u"",                                           // 1
           u"static int a(void)",                         // 2
           u"{",                                          // 3
           u"  return 0;",                                // 4
           u"}",                                          // 5
           u"static char *b(void)",                       // 6
           u"{",                                          // 7
           u"  return 0;",                                // 8
           u"}",                                          // 9
           u"char *c(void) {",                            // 10
           u"  return 0;",                                // 11
           u"}",                                          // 12
           u"static char *",                              // 13: the return type alone
           u"d(void)",                                    // 14
           u"{",                                          // 15
           u"  return 0;",                                // 16
           u"}",                                          // 17
           u"__attribute__((format (printf, 1, 2)))",     // 18: an attribute above the head
           u"static void die(const char *err, ...)",      // 19
           u"{",                                          // 20
           u"}",                                          // 21
           u"static const char *names[] = {",             // 22: an initializer
           u"  \"a\", \"b\"",                             // 23
           u"};",                                         // 24
           u"void proto(int a,",                          // 25: a declaration over two rows
           u"           int b);",                         // 26
           u"const T &e(int a)",                          // 27
           u"{",                                          // 28
           u"}",                                          // 29
           u"int z;",                                     // 30
       }));
  // For "d" the brace is on row 15 and the name on 14, so the bare return type on 13 is passed
  // over. "die" is listed by row 19 and not by the attribute above it, and pointer or reference
  // signs do not become part of a name.
  EXPECT_EQ(FunctionList(), (std::vector<std::string>{
                                "a(void)|2|0",
                                "b(void)|6|0",
                                "c(void) {|10|0",
                                "d(void)|14|0",
                                "die(const char *err, ...)|19|0",
                                "e(int a)|27|0",
                            }));
}

// Two places where cutting at a separator or a space could go wrong: operator heads, and a comment
// behind the head that looks like a qualified name.
TEST_F(StructureTest, OperatorsKeepTheirNameAndCommentsAreNoName) {
  Load("Cpp.syx", u"Cpp",
       Rows({
           u"class A {",                                   // 0
           u"public:",                                     // 1
           u"  operator bool() const { return ok; }",      // 2
           u"  T& operator[](int i) { return v[i]; }",     // 3
           u"};",                                          // 4
           u"int f(int a)  // was: Old::f(a)",             // 5
           u"{",                                           // 6
           u"}",                                           // 7
           u"int z;",                                      // 8
       }));
  // The name of row 3 starts at "operator", so the return type "T&" is gone but the brackets stay.
  // For row 5 the "Old::f(a)" in the comment is ignored, otherwise f would appear as a member of
  // Old.
  EXPECT_EQ(FunctionList(), (std::vector<std::string>{
                                "A|0|0",
                                "A : operator bool() const { return ok; }|2|1",
                                "A : operator[](int i) { return v[i]; }|3|1",
                                "f(int a)|5|0",
                            }));
}

TEST_F(StructureTest, PerlSubsAfterDocumentation) {
  // Documentation begins with any command ("=item", "=over", "=head1" …) and ends at "=cut";
  // its apostrophes open no string.
  Load("Perl.syx", u"Perl",
       Rows({
           u"package X;",                                        // 0
           u"",                                                  // 1
           u"=item * the function f($a)",                        // 2
           u"",                                                  // 3
           u"Returns what it's given (it doesn't matter).",      // 4
           u"",                                                  // 5
           u"=cut",                                              // 6
           u"",                                                  // 7
           u"sub f {",                                           // 8
           u"  return $_[0];",                                   // 9
           u"}",                                                 // 10
           u"",                                                  // 11
           u"=over",                                             // 12
           u"",                                                  // 13
           u"=item don't",                                       // 14
           u"",                                                  // 15
           u"=back",                                             // 16
           u"",                                                  // 17
           u"=cut",                                              // 18
           u"",                                                  // 19
           u"sub g    # from X::Old",                            // 20
           u"{",                                                 // 21
           u"}",                                                 // 22
           u"1;",                                                // 23
       }));
  // "f" keeps the brace from its own row, while the brace of "g" stands on row 21 and its trailing
  // comment is dropped. "function f($a)" on row 2 gives no entry.
  EXPECT_EQ(FunctionList(), (std::vector<std::string>{"f {|8|0", "sub g|20|0"}));
}

// Without a highlighter there are no names to list, and a list handed in with old entries comes
// back empty instead of keeping them.
TEST_F(StructureTest, FunctionListNeedsASyntax) {
  memo.SetText(u"a\r\nb");
  TElWideStringList list;
  list.Add(u"stale");
  memo.GetFunctionList(list);
  EXPECT_EQ(list.Count(), 0);
}

// A set with one bit for each kind; items of other kinds are left out of the list, though the
// fixed "Module" entry appears without a bit for it.
constexpr TCEListItemTypes kTypes = CEListTypeBit(TK::ceNS) | CEListTypeBit(TK::ceClass) | CEListTypeBit(TK::ceFunction);

// Checks the first list in document order, the record of the item round the caret, and the fixed
// entries at the end with and without texts from the host.
TEST_F(StructureTest, MainListWithFixedEntries) {
  Load("CSharp.syx", u"CSharp", kCSharp);
  // Row 7 lies in the body of Main, which spans rows 6 to 8; the look-up of the current item
  // starts from here.
  memo.SetCurY(7);
  memo.GetMainFoldList(true, false, kTypes);
  const std::string ns = std::to_string(static_cast<int>(TK::ceNS));
  const std::string cls = std::to_string(static_cast<int>(TK::ceClass));
  const std::string fn = std::to_string(static_cast<int>(TK::ceFunction));
  // The parent in these entries is the level 0 section even for level 2 items: Main names the
  // namespace and not Shape. The interface is listed under the class kind.
  EXPECT_EQ(MainList(), (std::vector<std::string>{
                            "namespace App.Core {|" + ns + "|0|",
                            "public class Shape : IShape {|" + cls + "|1|namespace App.Core {",
                            "public Shape(int w) {|" + fn + "|2|namespace App.Core {",
                            "public static void Main(string[] args) {|" + fn + "|2|namespace App.Core {",
                            "private int Area() { return W * W; }|" + fn + "|2|namespace App.Core {",
                            "public interface IShape {|" + cls + "|1|namespace App.Core {",
                            "Module|" + std::to_string(static_cast<int>(TK::ceModule)) + "|0|",
                        }));
  EXPECT_EQ(Narrow(memo.ClassRec().sLong), "public static void Main(string[] args) {")
      << "the last item listed from its row on whose section holds the caret";
  // The handler returns section, key and the default it was given, so each text shows what was
  // asked and with which default.
  memo.OnMemoReadLanguageValue = [](TQXCustomMemo*, const std::u16string& section, const std::u16string& key,
                                    std::u16string& value) { value = section + u"/" + key + u" after " + value; };
  memo.GetMainFoldList(true, false, kTypes);
  const TElWideStringList& list = memo.CEList1();
  // The list is built anew and not appended to: ten entries now, against seven without the
  // handler.
  ASSERT_EQ(list.Count(), 10);
  EXPECT_EQ(Narrow(list.Get(7)), "Misc/155 after Module");
  // The default of this entry is the text already returned for the one before, which is why both
  // keys appear in it.
  EXPECT_EQ(Narrow(list.Get(8)), "Misc/399 after Misc/155 after Module");
  EXPECT_EQ(dynamic_cast<const TCEListObjectType*>(list.GetObject(9))->itemType, TK::ceFavorite);
}

// The second list holds the members of one entry of the first, under keys made for sorting.
TEST_F(StructureTest, MembersOfAClassSortedByKindAndName) {
  Load("CSharp.syx", u"CSharp", kCSharp);
  memo.SetCurY(4);
  memo.GetMainFoldList(true, false, kTypes);
  // Entry 0 is the namespace and entry 1 is Shape. The pointer leads into the first list, so that
  // list must not be rebuilt while it is in use; the calls below fill the second one.
  const auto* shape = dynamic_cast<const TCEListObjectType*>(memo.CEList1().GetObject(1));
  ASSERT_NE(shape, nullptr);
  memo.GetMethodFoldList(*shape, true, true, CEListTypeBit(TK::ceFunction), true, false);
  const TElWideStringList& members = memo.CEList2();
  std::vector<std::string> keys;
  for (int i = 0; i < members.Count(); ++i)
    keys.push_back(Narrow(members.Get(i)) + "|" +
                   Narrow(dynamic_cast<const TCEListObjectType*>(members.GetObject(i))->sShort));
  // A key is a digit, the short name and the row padded to ten digits, so plain text order sorts
  // by name and then by row. Here that gives rows 9, 6, 3, the reverse of the document.
  EXPECT_EQ(keys, (std::vector<std::string>{"3Area0000000009|Area", "3Main0000000006|Main", "3Shape0000000003|Shape"}));
  // The caret was on row 4, inside the constructor of rows 3 to 5, and the record names that
  // function although the caret has moved since.
  EXPECT_EQ(Narrow(memo.MethodRec().sLong), "public Shape(int w) {");
  EXPECT_EQ(memo.CurY(), 2) << "with bFind the caret goes to the class head";
  memo.GetMethodFoldList(*shape, true, false, CEListTypeBit(TK::ceFunction), false, true);
  // "members" refers to the memo's own list, so it shows the new content without being fetched
  // again. With these flags the key begins with 9 and holds the head with its parameters.
  EXPECT_EQ(Narrow(members.Get(0)), "9Area() { return W * W; }0000000009");
}

// Goes from the caret to the ids of the sections round it and from an id back to its row, using
// the ids that the scan gave out.
TEST_F(StructureTest, CaretLookUps) {
  Load("CSharp.syx", u"CSharp", kCSharp);
  int line = 0, level = 0;
  memo.SetCurY(7);
  const int method = memo.GetCurrentMethodID(line, level);
  EXPECT_EQ(line, 6);
  // The id is compared with the attribute of the head row, as its value depends on the order in
  // which the scan numbered the folds.
  EXPECT_EQ(method, memo.Lines().GetLineAttribute(6).NodeTopIdNr);
  EXPECT_EQ(memo.FindIdItemLine(method, TK::ceFunction), 6);
  memo.SetCurY(2);
  // Nothing found is reported as -1 in the result and in the row alike.
  EXPECT_EQ(memo.GetCurrentMethodID(line, level), -1) << "a class head ends the search";
  EXPECT_EQ(line, -1);
  // Row 12 is a declaration inside the interface: there is no method round it, but there is a
  // class whose head is on row 11.
  memo.SetCurY(12);
  int classId = 0, methodId = 0;
  memo.GetCurrentClassAndMethodID(classId, methodId);
  EXPECT_EQ(methodId, -1);
  EXPECT_EQ(classId, memo.Lines().GetLineAttribute(11).NodeTopIdNr);
  memo.SetCurY(0);
  memo.GotoIdItem(method, TK::ceFunction);
  EXPECT_EQ(memo.CurY(), 6);
  // Without regard to case, and with false the bodies of classes are searched too, so this finds
  // Main on row 6.
  EXPECT_EQ(memo.FindModuleFunction(u"PUBLIC STATIC", false, 0), 6);
  EXPECT_EQ(memo.FindModuleFunction(u"public static", true, 0), -1) << "the class is passed with its body";
  // Row 0 stands before any class and the search includes its starting row.
  EXPECT_EQ(memo.FindModuleFunction(u"// SH", true, 0), 0);
}

// The tag rows are set by hand here, so the test needs the XML highlighter but no fold scan.
TEST_F(StructureTest, TagIdsLeadToTheirRows) {
  ASSERT_TRUE(test::InstallShipped(memo, "XML.syx", u"XML"));
  memo.SetText(Rows({u"<a>", u"  <b>x</b>", u"  <c>", u"    y", u"  </c>", u"</a>"}));
  // Each pair is a row and the id of the tag on it: row 0 has id 1, row 1 has id 2 and row 2 has
  // id 3.
  memo.Structure().SetTagRows({{0, 1}, {1, 2}, {2, 3}});
  memo.SetCurY(3);
  EXPECT_EQ(memo.GetCurrentTagID(), 3) << "the nearest id above the caret";
  memo.SetCurY(5);
  // Row 1 is "  <b>x</b>", with its first "b" at column 3 and the second at column 8; the last
  // argument chooses which one.
  memo.FindTagFromId(2, u"b", 2);
  EXPECT_EQ(memo.CurY(), 1);
  EXPECT_EQ(memo.CurX(), 8) << "the second b of the row";
  // The id still leads to its row when the name is not found there, and the caret goes to the
  // row's start.
  memo.FindTagFromId(3, u"zz", 1);
  EXPECT_EQ(memo.CurY(), 2);
  EXPECT_EQ(memo.CurX(), 0);
  // The tag look-up works for XML only; with the setting off it returns -1 even though the rows
  // are still set.
  memo.SetXML(false);
  EXPECT_EQ(memo.GetCurrentTagID(), -1);
}

// The id leads to the row, and the caret goes to the marker word inside it and not to the row's
// start.
TEST_F(StructureTest, ToDoItemsLeadToTheirMarkers) {
  memo.SetText(Rows({u"a", u"// NOTE one", u"x; // TODO two", u"b"}));
  // Flag and id are both set by hand, since no scan for such items has run on this text.
  for (const auto& [row, id] : {std::pair{1, 501}, {2, 502}}) {
    TAttribute* a = memo.Lines().GetMutableLineAttribute(row);
    a->SetTodoItem(true);
    a->TodoId = id;
  }
  memo.FindTodoItem(502);
  EXPECT_EQ(memo.CurY(), 2);
  EXPECT_EQ(memo.CurX(), 6);
  memo.FindTodoItem(501);
  EXPECT_EQ(memo.CurY(), 1);
  EXPECT_EQ(memo.CurX(), 3);
  memo.FindTodoItem(7);
  EXPECT_EQ(memo.CurY(), 1) << "an unknown item leaves the caret";
}

// Folds made from selected rows: a head, an end and a number shared by both. They may be nested,
// and removing one must leave the other as it is.
TEST_F(StructureTest, SelectionFolds) {
  memo.SetAllowNodes(true);
  memo.SetText(Rows({u"0", u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9"}));
  // A fold needs at least two rows. The refused call must not even give the row an attribute of
  // its own, which the second check shows.
  memo.SelNodesAdd(5, 5);
  EXPECT_FALSE(memo.HaveSelNodes());
  EXPECT_FALSE(memo.Lines().HasOwnLineAttribute(5));
  // The outer fold covers rows 2 to 6 and the next one, on rows 3 and 4, lies inside it.
  memo.SelNodesAdd(2, 6);
  memo.SelNodesAdd(3, 4);
  ASSERT_TRUE(memo.HaveSelNodes());
  const TAttribute& head = memo.Lines().GetLineAttribute(2);
  EXPECT_TRUE(head.SelNodeHead());
  EXPECT_TRUE(memo.Lines().GetLineAttribute(6).SelNodeEnd());
  EXPECT_EQ(memo.Lines().GetLineAttribute(6).SelNodeTopIdNr, head.SelNodeTopIdNr);
  EXPECT_NE(memo.Lines().GetLineAttribute(3).SelNodeTopIdNr, head.SelNodeTopIdNr) << "every fold its own number";
  // Closes the outer fold, so that the removal below has hidden rows to deal with.
  memo.OpenNode(2, false, true, false);
  ASSERT_TRUE(memo.IsLineHidden(5));
  // The fold is the one whose head is the nearest above the row: below the inner fold that one
  // has ended, so nothing goes.
  memo.SelNodesRemove(5);
  EXPECT_TRUE(memo.Lines().GetLineAttribute(2).SelNodeHead());
  memo.SelNodesRemove(2);  // the outer one goes, opened first
  EXPECT_FALSE(memo.IsLineHidden(5));
  EXPECT_FALSE(memo.Lines().GetLineAttribute(2).SelNodeHead());
  EXPECT_FALSE(memo.Lines().GetLineAttribute(6).SelNodeEnd());
  // The number goes back to -1 together with the end flag, so the row keeps no link to a fold that
  // no longer exists.
  EXPECT_EQ(memo.Lines().GetLineAttribute(6).SelNodeTopIdNr, -1);
  EXPECT_TRUE(memo.Lines().GetLineAttribute(3).SelNodeHead());
  // Row 4 is the end of the inner fold, and a fold can be removed from any row up to and including
  // its end.
  memo.SelNodesRemove(4);
  EXPECT_FALSE(memo.Lines().GetLineAttribute(3).SelNodeHead());
  // The nearest head above row 9 is on row 7, but that fold ended on row 8, so the call finds
  // nothing to remove.
  memo.SelNodesAdd(7, 8);
  memo.SelNodesRemove(9);
  EXPECT_TRUE(memo.Lines().GetLineAttribute(7).SelNodeHead()) << "no fold around the row";
}

}  // namespace
}  // namespace wexo

namespace wexo {
namespace {

/** Rows whose fold marks are set by hand, in a language whose class separator is "::". */
class QualifiedMembersTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }
  void SetUp() override {
    // A definition made in the test instead of a shipped one: only the language name and the class
    // separator matter for splitting "Foo::Bar" into class and method.
    test::InstallDefinition(memo, [](TQXCustomMemoStyles& d) {
      d.SyntaxName = u"Cpp";
      d.List_Class_Separator = u"::";
    });
    memo.SetText(Rows({u"class Foo {", u"  void Bar();", u"};", u"void Foo::Bar(int a) {", u"  x();", u"}",
                       u"void Baz::Run() {", u"  y();", u"}", u"int z;"}));
    // Foo is a class on rows 0 to 2 with a method defined outside it on rows 3 to 5; Baz has only
    // the method on rows 6 to 8 and no class of its own.
    Mark(0, 2, TK::ceClass, 10);
    Mark(3, 5, TK::ceMethod, 11);
    Mark(6, 8, TK::ceMethod, 12);
  }
  // Sets what a fold scan would leave behind: head and end carry the same kind, id and level,
  // which is how the two rows find each other.
  void Mark(int head, int end, TK kind, int id) {
    TAttribute* h = memo.Lines().GetMutableLineAttribute(head);
    h->SetNodeHead(true);
    h->ceListItem = kind;
    h->NodeTopIdNr = id;
    h->NodeLevel = 1;
    TAttribute* e = memo.Lines().GetMutableLineAttribute(end);
    e->SetNodeEnd(true);
    e->ceListItem = kind;
    e->NodeTopIdNr = id;
    e->NodeLevel = 1;
    // An end row also lists the ids of the folds that close on it. This replaces the list, so in
    // this fixture a row can end one fold only.
    e->NodeTopIdNrList = {id};
  }
  // The second kind is printed as well, because an entry may stand for a class and for a class
  // name at once.
  std::vector<std::string> List(const TElWideStringList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i) {
      const auto* o = dynamic_cast<const TCEListObjectType*>(list.GetObject(i));
      out.push_back(Narrow(list.Get(i)) + "|" + std::to_string(static_cast<int>(o->itemType)) + "|" +
                    std::to_string(static_cast<int>(o->itemTypeB)));
    }
    return out;
  }
  TQXMemo memo;
};

// Out-of-class methods are grouped by the name before the separator, whether or not that class is
// in the document.
TEST_F(QualifiedMembersTest, ClassNamesOfQualifiedMethods) {
  memo.SetCurY(4);
  memo.GetMainFoldList(false, false, CEListTypeBit(TK::ceClass) | CEListTypeBit(TK::ceClassName));
  const std::string cls = std::to_string(static_cast<int>(TK::ceClass));
  const std::string name = std::to_string(static_cast<int>(TK::ceClassName));
  // Foo's methods join its class entry; Baz is known only by its method.
  EXPECT_EQ(List(memo.CEList1()), (std::vector<std::string>{"class Foo {|" + cls + "|" + name, "Baz|" + name + "|0",
                                                            "Module|" + std::to_string(static_cast<int>(TK::ceModule)) + "|0"}));
  // The caret is in Foo::Bar, outside the body of the class, so the current class is given by its
  // name and its kind is the class name.
  EXPECT_EQ(Narrow(memo.ClassRec().sLong), "Foo");
  EXPECT_EQ(memo.ClassRec().liType, TK::ceClassName);

  // Starts at 1 so that the 0 expected below can only come from the call.
  int classId = 1, methodId = 0;
  memo.GetCurrentClassAndMethodID(classId, methodId);
  EXPECT_EQ(methodId, 11);
  EXPECT_EQ(classId, 0) << "the index of Foo's entry, negated";
  memo.SetCurY(7);
  memo.GetCurrentClassAndMethodID(classId, methodId);
  // Row 7 lies in Baz::Run, and Baz is entry 1 of the first list, so the negated index is -1.
  EXPECT_EQ(classId, -1);

  const auto* baz = dynamic_cast<const TCEListObjectType*>(memo.CEList1().GetObject(1));
  // Baz has no class section to search, so its methods are found by their qualified heads; Run has
  // its head on row 6, which ends the key.
  memo.GetMethodFoldList(*baz, true, true, CEListTypeBit(TK::ceMethod), false, false);
  const std::string method = std::to_string(static_cast<int>(TK::ceMethod));
  EXPECT_EQ(List(memo.CEList2()), (std::vector<std::string>{"3Baz::Run0000000006|" + method + "|0"}));
  const auto* foo = dynamic_cast<const TCEListObjectType*>(memo.CEList1().GetObject(0));
  memo.GetMethodFoldList(*foo, true, false, CEListTypeBit(TK::ceMethod), false, true);
  // Foo's entry is a class section, yet its method on row 3 lies outside that section and is found
  // through the name joined to the entry.
  EXPECT_EQ(List(memo.CEList2()), (std::vector<std::string>{"9Foo::Bar(int a) {0000000003|" + method + "|0"}));
}

}  // namespace
}  // namespace wexo

namespace wexo {
namespace {

// The whole document as narrowed text; tabs and spaces stay as they are, so indents can be
// compared exactly.
std::vector<std::string> Texts(TQXMemo& memo) {
  std::vector<std::string> out;
  for (int r = 0; r < memo.Lines().Count(); ++r) out.push_back(Narrow(memo.Lines().GetLineView(r)));
  return out;
}

// Replaces each row's indent by its fold depth times the tab size, and checks the undo record that
// has to bring the old mixture of tabs and spaces back.
TEST_F(StructureTest, IndentByFoldDepthAndBack) {
  const std::u16string text = Rows({u"namespace A {", u"class B {", u"   \t", u"void F() {", u"\t\t  x = 1;", u"}",
                                    u"      }", u"}", u"int z;"});
  Load("CSharp.syx", u"CSharp", text);
  memo.SetTabAsSpaces(true);
  memo.SetTabSize(2);
  memo.acnIndentByFold();
  // With a tab size of 2 the statement on row 4 has depth 3 and gets six spaces. A closing brace
  // stands at the depth of its head, and a row with nothing but white space becomes empty.
  EXPECT_EQ(Texts(memo), (std::vector<std::string>{"namespace A {", "  class B {", "", "    void F() {", "      x = 1;",
                                                   "    }", "  }", "}", "int z;"}));
  const auto* record = dynamic_cast<const TIndentByFoldUndo*>(memo.InternalUndoList().Count() > 0 ? memo.InternalUndoList().Items(0) : nullptr);
  ASSERT_NE(record, nullptr);
  std::vector<std::string> list;
  for (const std::u16string& e : record->IndentList()) list.push_back(Narrow(e));
  // One entry for each of rows 1 to 6: the new width, an equals sign and the old indent as it was.
  // Row 4 gives "6=" followed by two tabs and two spaces. Rows that already started at column 0
  // and stay there have no entry.
  EXPECT_EQ(list, (std::vector<std::string>{"2=", "0=   \t", "4=", "6=\t\t  ", "4=", "2=      "}));
  memo.Undo();
  EXPECT_EQ(Texts(memo), (std::vector<std::string>{"namespace A {", "class B {", "   \t", "void F() {", "\t\t  x = 1;", "}",
                                                   "      }", "}", "int z;"}));
  // Redo has to give the same result from the record, starting from the restored indents.
  memo.Redo();
  EXPECT_EQ(Texts(memo)[4], "      x = 1;");
}

// With a selection only its rows change, and depth is counted from the selection instead of from
// the start of the document.
TEST_F(StructureTest, IndentByFoldOfASelectionStartsAtLevelZero) {
  Load("CSharp.syx", u"CSharp",
       Rows({u"namespace A {", u"class B {", u"   \t", u"void F() {", u"\t\t  x = 1;", u"}", u"      }", u"}", u"int z;"}));
  memo.SetTabAsSpaces(false);
  // From column 0 of row 3 to column 0 of row 5. In the document F has depth 2, but here it counts
  // as level 0 and its body gets a single tab, as tabs are not replaced by spaces in this test.
  memo.SetSelection2(0, 3, 0, 5, false, false);

  memo.acnIndentByFold();
  EXPECT_EQ(Texts(memo), (std::vector<std::string>{"namespace A {", "class B {", "   \t", "void F() {", "\tx = 1;", "}",
                                                   "      }", "}", "int z;"}));
  // Without a selection the command would work on the whole document, so row 1 would get an indent
  // if the read-only setting did not hold it back.
  memo.ClearSelection(false);
  memo.SetReadOnly(true);
  memo.acnIndentByFold();
  EXPECT_EQ(Texts(memo)[1], "class B {") << "read-only";
}

}  // namespace
}  // namespace wexo
