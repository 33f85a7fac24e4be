// The file test of a folder search: masks, type lists and the extensions never read.
#include <gtest/gtest.h>

#include "app/search/files/FileMasks.h"

namespace wexo::search {
namespace {

struct MaskCase {
  const char16_t* Name;
  const char16_t* Mask;
  bool Matches;
};

TEST(FileMaskTest, WildcardsAndCase) {
  // "abcabd" needs the star to try again: "ab" fits at 0, fails at "c", and only the "abd" at 3
  // reaches the end. "*.*" takes a name without a dot, while "*." does not take "readme".
  const MaskCase cases[] = {
      {u"a.txt", u"*.txt", true},     {u"A.TXT", u"*.txt", true},      {u"a.txt.bak", u"*.txt", false},
      {u"a.tx", u"*.txt", false},     {u"ab.c", u"?b.c", true},        {u"b.c", u"?b.c", false},
      {u"Makefile", u"*.*", true},    {u"Makefile", u"make*", true},   {u"x", u"*", true},
      {u"abcabd", u"*abd", true},     {u"abcab", u"*ab?d", false},     {u"\u00C4rger.txt", u"\u00E4*", true},
      {u"\U0001F600.md", u"?.md", true},  // one character, two units
      {u"readme", u"*.", false},
  };
  int index = 0;
  for (const MaskCase& c : cases) EXPECT_EQ(MatchesFileMask(c.Name, c.Mask), c.Matches) << "case " << index++;
}

// The arguments are the extension with its dot, the type list, and the single mask. The list
// counts only while that mask is "*.*".
TEST(FileMaskTest, ExtensionInListTakesWholeEntriesOnly) {
  EXPECT_TRUE(ExtensionInList(u".c", u"*.c;*.h", u"*.*"));
  EXPECT_TRUE(ExtensionInList(u".h", u"*.c;*.h", u"*.*"));
  // ".c" begins ".cpp", but an entry must fit to its end.
  EXPECT_FALSE(ExtensionInList(u".cpp", u"*.c;*.h", u"*.*"));
  EXPECT_TRUE(ExtensionInList(u".c", u"*.cpp;*.c", u"*.*"));  // the second occurrence counts
  EXPECT_TRUE(ExtensionInList(u".c", u"*.c, *.h", u"*.*"));
  EXPECT_TRUE(ExtensionInList(u".hpp", u"*.h??", u"*.*"));
  // A name without an extension fits no entry of a list.
  EXPECT_FALSE(ExtensionInList(u"", u"*.c;*.h", u"*.*"));
  EXPECT_TRUE(ExtensionInList(u".anything", u"*.c;*.h", u"*.txt"));  // a single mask decides alone
}

TEST(FileMaskTest, BinaryExtensionsAreWholeEntries) {
  // Entries of different lengths, all given with their dot.
  for (const char16_t* ext : {u".exe", u".zip", u".7z", u".gz", u".chm", u".class"}) EXPECT_TRUE(IsBinaryFileExtension(ext));
  // ".c" stands inside ".cab" and ".com" but is no entry.
  for (const char16_t* ext : {u".c", u".ex", u".z", u".txt", u"", u"."}) EXPECT_FALSE(IsBinaryFileExtension(ext));
}

struct FilterCase {
  const char16_t* Types;
  const char16_t* Name;
  bool Accepted;
};

TEST(FileMaskTest, FilterOfOneMaskOrAList) {
  // The binary extensions win over the mask: even "*.exe" refuses setup.exe, and "a*" refuses
  // abc.zip but takes abc.log. An empty type text takes everything, and so does a list that has
  // "*.*" among its entries. Letter case is ignored on both sides.
  const FilterCase cases[] = {
      {u"*.txt", u"a.txt", true},       {u"*.txt", u"a.c", false},        {u"*.c;*.h", u"a.c", true},
      {u"*.c;*.h", u"a.H", true},       {u"*.c;*.h", u"a.cpp", false},    {u"*.c,*.h", u"a.h", true},
      {u"*.c;*.h", u"Makefile", false}, {u"*.*", u"Makefile", true},      {u"", u"Makefile", true},
      {u"*.*", u"setup.exe", false},    {u"*.exe", u"setup.exe", false},  {u"*.*;*.c", u"notes.md", true},
      {u"*.TXT;*.md", u"a.txt", true},  {u"a*", u"abc.zip", false},       {u"a*", u"abc.log", true},
  };
  int index = 0;
  for (const FilterCase& c : cases) EXPECT_EQ(TFileTypeFilter(c.Types).Accepts(c.Name), c.Accepted) << "case " << index++;
  const TFileTypeFilter several(u"*.c;*.h");
  // With several entries the single mask becomes "*.*", which leaves the decision to the list.
  EXPECT_EQ(several.Mask(), u"*.*");
}

}  // namespace
}  // namespace wexo::search
