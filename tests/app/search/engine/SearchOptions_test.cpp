// The options record: forty fields in their order, all zero or empty at first, copied whole.
#include <gtest/gtest.h>

#include "app/search/engine/SearchOptions.h"

using namespace wexo::search;

namespace {

// Each binding stands for the member at its place in the declaration, so comparing its address
// with that of a named member pins the order. Swapping two flags would still compile, since they
// bind equally well; only these comparisons would notice. A member moved, added or removed means
// changing the binding list and the checks together.
TEST(SearchOptions, FortyFieldsInTheirOrder) {
  // The binding below refers to this object through a reference. A plain auto would bind to a
  // hidden copy, and every address comparison would then fail.
  TAdvSearchOptions options;
  // The binding only compiles for exactly forty members.
  auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22,
         f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33, f34, f35, f36, f37, f38, f39] = options;
  // Addresses are compared, not values: in a fresh record one flag equals the next, so a swap
  // would go unseen. The cast to a plain pointer gives flags, strings, numbers and the list one
  // common type to compare.
  EXPECT_EQ(static_cast<const void*>(&f0), static_cast<const void*>(&options.bCase));
  EXPECT_EQ(static_cast<const void*>(&f1), static_cast<const void*>(&options.bReplacePreserveCase));
  EXPECT_EQ(static_cast<const void*>(&f2), static_cast<const void*>(&options.bMatchWord));
  EXPECT_EQ(static_cast<const void*>(&f3), static_cast<const void*>(&options.bRegular));
  EXPECT_EQ(static_cast<const void*>(&f4), static_cast<const void*>(&options.bFromCursor));
  EXPECT_EQ(static_cast<const void*>(&f5), static_cast<const void*>(&options.bFromSelection));
  EXPECT_EQ(static_cast<const void*>(&f6), static_cast<const void*>(&options.bProcedure));
  EXPECT_EQ(static_cast<const void*>(&f7), static_cast<const void*>(&options.bSkipComments));
  EXPECT_EQ(static_cast<const void*>(&f8), static_cast<const void*>(&options.bSkipStrings));
  EXPECT_EQ(static_cast<const void*>(&f9), static_cast<const void*>(&options.bSkipTags));
  EXPECT_EQ(static_cast<const void*>(&f10), static_cast<const void*>(&options.bBackup));
  EXPECT_EQ(static_cast<const void*>(&f11), static_cast<const void*>(&options.bBackToFile));
  EXPECT_EQ(static_cast<const void*>(&f12), static_cast<const void*>(&options.bBackToFolder));
  EXPECT_EQ(static_cast<const void*>(&f13), static_cast<const void*>(&options.bCurrent));
  EXPECT_EQ(static_cast<const void*>(&f14), static_cast<const void*>(&options.bAllOpen));
  EXPECT_EQ(static_cast<const void*>(&f15), static_cast<const void*>(&options.bAllOpenCurrentView));
  EXPECT_EQ(static_cast<const void*>(&f16), static_cast<const void*>(&options.bFolder));
  EXPECT_EQ(static_cast<const void*>(&f17), static_cast<const void*>(&options.bProject));
  EXPECT_EQ(static_cast<const void*>(&f18), static_cast<const void*>(&options.bReplace));
  EXPECT_EQ(static_cast<const void*>(&f19), static_cast<const void*>(&options.bSilent));
  EXPECT_EQ(static_cast<const void*>(&f20), static_cast<const void*>(&options.bCount));
  EXPECT_EQ(static_cast<const void*>(&f21), static_cast<const void*>(&options.bScript));
  EXPECT_EQ(static_cast<const void*>(&f22), static_cast<const void*>(&options.bSubFolders));
  EXPECT_EQ(static_cast<const void*>(&f23), static_cast<const void*>(&options.bPreview));
  EXPECT_EQ(static_cast<const void*>(&f24), static_cast<const void*>(&options.bPreviewRun));
  EXPECT_EQ(static_cast<const void*>(&f25), static_cast<const void*>(&options.bExtendedSearch));
  // The four texts stand between two runs of flags: f26 to f29 here, with flags again from f30.
  EXPECT_EQ(static_cast<const void*>(&f26), static_cast<const void*>(&options.sFolder));
  EXPECT_EQ(static_cast<const void*>(&f27), static_cast<const void*>(&options.sFileTypes));
  EXPECT_EQ(static_cast<const void*>(&f28), static_cast<const void*>(&options.sFind));
  EXPECT_EQ(static_cast<const void*>(&f29), static_cast<const void*>(&options.sReplace));
  EXPECT_EQ(static_cast<const void*>(&f30), static_cast<const void*>(&options.bListItemsFound));
  EXPECT_EQ(static_cast<const void*>(&f31), static_cast<const void*>(&options.bListItemsReplaced));
  EXPECT_EQ(static_cast<const void*>(&f32), static_cast<const void*>(&options.bHighlightItemsFound));
  EXPECT_EQ(static_cast<const void*>(&f33), static_cast<const void*>(&options.bResultDialog));
  EXPECT_EQ(static_cast<const void*>(&f34), static_cast<const void*>(&options.bUp));
  // The last five places hold the four selection coordinates, start before end and X before Y, and
  // then the list.
  EXPECT_EQ(static_cast<const void*>(&f35), static_cast<const void*>(&options.SelStartX));
  EXPECT_EQ(static_cast<const void*>(&f36), static_cast<const void*>(&options.SelStartY));
  EXPECT_EQ(static_cast<const void*>(&f37), static_cast<const void*>(&options.SelEndX));
  EXPECT_EQ(static_cast<const void*>(&f38), static_cast<const void*>(&options.SelEndY));
  EXPECT_EQ(static_cast<const void*>(&f39), static_cast<const void*>(&options.MultiExpressionList));
}

TEST(SearchOptions, StartZeroedAndCopyWhole) {
  // Declared without braces, so the zeros must come from the type itself and not from an
  // initializer written here.
  const TAdvSearchOptions zero;
  // The flags are joined with "or", so a single one that starts set fails the check.
  EXPECT_FALSE(zero.bCase || zero.bRegular || zero.bPreview || zero.bUp || zero.bResultDialog ||
               zero.bHighlightItemsFound || zero.bCount || zero.bReplace);
  EXPECT_TRUE(zero.sFind.empty() && zero.sReplace.empty() && zero.sFolder.empty() && zero.sFileTypes.empty());
  EXPECT_EQ(zero.SelStartX + zero.SelStartY + zero.SelEndX + zero.SelEndY, 0);
  EXPECT_TRUE(zero.MultiExpressionList.empty());

  // One field of each kind gets a value other than its default, so a field the copy missed would
  // show up as empty, false or 0.
  TAdvSearchOptions options;
  options.sFind = u"find";
  options.sFolder = u"/a;/b";
  options.bSubFolders = true;
  options.SelEndY = 7;
  // The braces fill the item by position, two texts and then five flags. The flags alternate, so a
  // flag that changes places with its neighbour reads differently.
  options.MultiExpressionList.push_back({u"x", u"y", true, false, true, false, true});
  // The copy is made while the record is full, and only then is the source emptied. If the two
  // shared their text or list, the checks below would find them empty.
  TAdvSearchOptions copy = options;
  options.sFind.clear();
  options.MultiExpressionList.clear();
  EXPECT_EQ(copy.sFind, u"find");
  EXPECT_EQ(copy.sFolder, u"/a;/b");
  EXPECT_TRUE(copy.bSubFolders);
  EXPECT_EQ(copy.SelEndY, 7);
  // This one must stop the test on failure, as the next lines read element 0, which an empty list
  // does not have.
  ASSERT_EQ(copy.MultiExpressionList.size(), 1U);
  EXPECT_EQ(copy.MultiExpressionList[0].sReplace, u"y");
  EXPECT_TRUE(copy.MultiExpressionList[0].bSkipTags);
}

}  // namespace
