// An installed definition is read by the main thread and the editor's worker at once: word
// lookups in its groups and fold words may not write anything.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "syntax/QXSyntax.h"

namespace wexo {
namespace {

TEST(SyntaxShared, LookupsFromTwoThreadsDoNotRace) {
  TQXSyntax loader;
  TSyntaxEditorSlots memo;
  const char* text =
      "[Keywords]\nReserved=if|then|else|while\nTypes=int|char\n\n[Tags]\nHtml=div|span\n\n"
      "[Fold]\n1_Id=function\n1_Begin={\n1_End=}\n";
  ASSERT_TRUE(loader.LoadStyleFromText(&memo, text, "/nonexistent-wexo/shared.syx", u"S").Ok());
  const std::shared_ptr<const TQXCustomMemoStyles> d = memo.SyntaxStylesThread;
  std::atomic<int> found{0};
  const auto reader = [&d, &found] {
    for (int round = 0; round < 200; ++round) {
      for (const auto& group : d->KeyWords) {
        static_cast<void>(group->KeyWords->IndexOfName(u"x"));
        if (group->KeyWords->IndexOf(u"while") >= 0 || group->KeyWords->IndexOf(u"int") >= 0) ++found;
      }
      for (const auto& group : d->Tags)
        if (group->KeyWords->IndexOf(u"DIV") >= 0) ++found;
      if (d->NodeIdList.IndexOf(u"function") >= 0) ++found;
    }
  };
  std::vector<std::thread> threads;
  for (int i = 0; i < 3; ++i) threads.emplace_back(reader);
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(found.load(), 3 * 200 * 4);
}

}  // namespace
}  // namespace wexo
