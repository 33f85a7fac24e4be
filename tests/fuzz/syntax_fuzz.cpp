// The syntax-definition loader on any text: it never crashes and never hangs; a load that
// fails installs nothing; a load that works installs one definition in the main and worker
// slots whose groups and blocks are the loader's lists; the same bytes load the same twice;
// and the lists read without an editor equal those read with one whenever both loads work.
#include <string>

#include "FuzzSupport.h"
#include "syntax/QXSyntax.h"
#include "syntax/SyntaxDump.h"

using namespace wexo;

namespace {

bool sameList(const TElWideStrings& a, const TElWideStrings& b) { return a.Equals(b); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::fixProcessSettings();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The folder does not exist: the support store stays empty and nothing is written.
  const std::string fileName = "/nonexistent-wexo-fuzz/fuzz.syx";

  TQXSyntax loader;
  TSyntaxEditorSlots memo;
  const TSyntaxLoadResult result = loader.LoadStyleFromText(&memo, bytes, fileName, u"Fuzz");
  if (!result.Ok()) {
    WEXO_FUZZ_CHECK(!memo.SyntaxStyles && !memo.SyntaxStylesThread && !memo.HtmlStyle);
    WEXO_FUZZ_CHECK(!result.Reason.empty());
  } else {
    WEXO_FUZZ_CHECK(memo.SyntaxStyles && memo.SyntaxStyles == memo.SyntaxStylesThread);
    const TQXCustomMemoStyles& d = *memo.SyntaxStyles;
    WEXO_FUZZ_CHECK(static_cast<int>(d.KeyWords.size()) == loader.KeyWords.Count());
    WEXO_FUZZ_CHECK(static_cast<int>(d.Tags.size()) == loader.Tags.Count());
    WEXO_FUZZ_CHECK(static_cast<int>(d.Blocks.size()) == loader.Blocks.Count());
    for (const auto& group : d.KeyWords) WEXO_FUZZ_CHECK(!group->RegEx || group->KeyWords->Count() == 0);
    WEXO_FUZZ_CHECK(d.CodeExplorerHintList.Count() <= 5);
  }

  TQXSyntax again;
  TSyntaxEditorSlots memo2;
  const TSyntaxLoadResult second = again.LoadStyleFromText(&memo2, bytes, fileName, u"Fuzz");
  WEXO_FUZZ_CHECK(second.Status == result.Status);
  WEXO_FUZZ_CHECK(DumpSyntaxLoad(loader, memo) == DumpSyntaxLoad(again, memo2));

  TQXSyntax plain;
  const TSyntaxLoadResult plainResult = plain.LoadStyleFromText(nullptr, bytes, fileName, u"Fuzz");
  if (result.Ok() && plainResult.Ok()) {
    WEXO_FUZZ_CHECK(plain.StandardFileExtensions() == loader.StandardFileExtensions());
    WEXO_FUZZ_CHECK(sameList(plain.KeyWords, loader.KeyWords));
    WEXO_FUZZ_CHECK(sameList(plain.Tags, loader.Tags));
    WEXO_FUZZ_CHECK(sameList(plain.Blocks, loader.Blocks));
  }
  return 0;
}
