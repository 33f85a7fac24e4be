// Loading syntax definitions: html.syx with its whole composition (eight embedded languages)
// and every support list read, patterns compiled; and a C-like definition with its support
// lists. The definitions are generated at realistic sizes into a temporary folder; the shipped
// ones are read from data/Syntax. The limits: a keyword group of 100,000 words (target ≤ 100 ms)
// and one keyword of a megabyte.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "syntax/QXSyntax.h"
#include "syntax/support/JsonCSS.h"
#include "syntax/support/JsonHTML.h"
#include "text/ini/IniEngine.h"

namespace {

namespace fs = std::filesystem;

std::string words(std::mt19937& random, int count, const char* prefix) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    if (i != 0) out += '|';
    out += prefix;
    out += std::to_string(random() % 100000);
  }
  return out;
}

/** A definition of a language: its [Options], keyword groups (one of them a pattern), blocks,
 *  folds and regions, and a support file with completion lists, a user menu and hints. */
void writeLanguage(const fs::path& folder, const std::string& name, int keywords, bool tags, std::mt19937& random) {
  std::ofstream syx(folder / (name + ".syx"), std::ios::binary);
  syx << "[StandardExtensions]\nExt=." << name << "\n\n";
  syx << "[Options]\nLineCommentA=//\nCommentStartA=/*\nCommentEndA=*/\nString=\"\nChar='\nEscape=\\\n"
         "Symbols=+-*/%=<>!&|^~?:;,.()[]{}\nNumbers=0123456789\nHexIdentifier=0x\nCase=1\n"
         "AutoCloseBraceStart=([{\nAutoCloseBraceEnd=)]}\nAutoCompleteCharA=.\nSymbolWordsA=and or not\n\n";
  syx << "[FoldOptions]\nDefaultBegin={\nDefaultEnd=}\nList_Exclude=if|for|while|switch\n\n";
  syx << "[Region]\nStart=#region|//region\nEnd=#endregion|//endregion\n\n";
  syx << "[Block]\n1_Name=Preprocessor\n1_Start=#\n1_OnLine=1\n2_Name=#Raw\n2_Start=R\"(\n2_End=)\"\n\n";
  syx << "[Fold]\n";
  const char* kinds[] = {"ceClass", "ceStruct", "ceFunction", "ceEnum", "ceNS", "ceMethod"};
  for (int i = 0; i < 12; ++i)
    syx << i + 1 << "_Id=~word" << i << "\n" << i + 1 << "_Begin=@{|begin\n" << i + 1 << "_End=}|end\n" << i + 1
        << "_ListItem=" << kinds[i % 6] << "\n" << i + 1 << "_Name=Fold " << i << "\n" << i + 1 << "_Level=nltFirst\n";
  syx << "\n";
  if (tags) syx << "[Tags]\nHtml=" << words(random, 140, "t") << "\nSvg=" << words(random, 80, "s") << "\n\n";
  syx << "[Keywords]\n";
  const int groups = 6;
  for (int g = 0; g < groups; ++g) syx << "Group" << g << "=" << words(random, keywords / groups, "k") << "\n";
  syx << "#Numbers=\\b(?:0x[0-9a-fA-F]+|[0-9]+(?:\\.[0-9]+)?)\\b\n#Annotation=@[A-Za-z_][A-Za-z0-9_]*\n";

  std::ofstream ini(folder / (name + ".ini"), std::ios::binary);
  ini << "[AutoComplete]\n";
  for (int i = 0; i < 200; ++i) {
    ini << "key" << i << ".=";
    for (int j = 0; j < 15; ++j) ini << (j != 0 ? "##" : "") << "member" << j << "(a, b)|member" << j << "()+m";
    ini << "\n";
  }
  ini << "\n[TagComplete]\n";
  for (int i = 0; i < 100; ++i) ini << "t" << i << "=attr|attr=\"\"+a##id|id=\"\"+a##class|class=\"\"+a\n";
  ini << "\n[UserMenu]\n";
  for (int i = 0; i < 50; ++i) ini << i + 1 << "=Item " << i << "|insert " << i << "+3\n";
  ini << "\n[Hints]\n";
  for (int i = 0; i < 300; ++i) ini << i + 1 << "=function" << i << "(int a, const char* b, double c)\n";
}

struct TBenchFolder {
  TBenchFolder() {
    char pattern[] = "/tmp/wexo-syntax-bench-XXXXXX";
    Path = ::mkdtemp(pattern);
    std::mt19937 random(12345);
    const char* embedded[] = {"asp", "php", "js", "vb", "css", "cf", "svg", "hyperscript"};
    std::ofstream multi(Path / "HtmlMulti.ini", std::ios::binary);
    multi << "[Highlighters]\n";
    for (int i = 0; i < 8; ++i) {
      writeLanguage(Path, embedded[i], 1200, false, random);
      multi << i + 1 << "=" << embedded[i] << ".syx\n";
    }
    writeLanguage(Path, "html", 600, true, random);
    writeLanguage(Path, "cpp", 900, false, random);
  }
  ~TBenchFolder() { fs::remove_all(Path); }
  fs::path Path;
};

const TBenchFolder& Folder() {
  static const TBenchFolder folder;
  return folder;
}

/** Reads every support list of a definition from its store. */
std::size_t forceSupportLists(wexo::TQXCustomMemoStyles& d) {
  std::size_t lines = 0;
  wexo::TIniFileW* store = d.SynIni();
  if (store == nullptr) return 0;
  for (const std::u16string_view section : {u"AutoComplete", u"TagComplete", u"UserMenu", u"Hints"}) {
    wexo::TElWideStringList list;
    store->ReadSectionValues(section, list);
    lines += static_cast<std::size_t>(list.Count());
  }
  return lines;
}

void BM_LoadHtmlComposition(benchmark::State& state) {
  const std::string file = (Folder().Path / "html.syx").string();
  for (auto _ : state) {
    wexo::TQXSyntax loader;
    wexo::TSyntaxEditorSlots memo;
    const wexo::TSyntaxLoadResult result = loader.LoadStyleFromFile(&memo, file, u"HTML");
    if (!result.Ok()) state.SkipWithError("load failed");
    std::size_t lines = 0;
    for (const auto* slot : {&memo.SyntaxStyles, &memo.HtmlStyleASP, &memo.HtmlStylePHP, &memo.HtmlStyleJS,
                             &memo.HtmlStyleVB, &memo.HtmlStyleCSS, &memo.HtmlStyleCF, &memo.HtmlStyleSVG,
                             &memo.HtmlStyleHyperscript})
      if (*slot) lines += forceSupportLists(**slot);
    benchmark::DoNotOptimize(lines);
  }
}
BENCHMARK(BM_LoadHtmlComposition)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_LoadCppDefinition(benchmark::State& state) {
  const std::string file = (Folder().Path / "cpp.syx").string();
  for (auto _ : state) {
    wexo::TQXSyntax loader;
    wexo::TSyntaxEditorSlots memo;
    const wexo::TSyntaxLoadResult result = loader.LoadStyleFromFile(&memo, file, u"C++");
    if (!result.Ok()) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(forceSupportLists(*memo.SyntaxStyles));
  }
}
BENCHMARK(BM_LoadCppDefinition)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

/** A definition of one keyword group of `count` words, each written once ("w<n>" in a scattered
 *  order), or of one word of `count` letters. */
std::string bigGroupDefinition(int count, bool oneWord) {
  std::string text = "[Options]\nCase=1\n\n[Keywords]\nMany=";
  if (oneWord) return text + std::string(static_cast<std::size_t>(count), 'k') + "\n";
  for (int i = 0; i < count; ++i) {
    if (i != 0) text += '|';
    text += "w" + std::to_string((i * 7919) % count);
  }
  return text + "\n";
}

void loadBigGroup(benchmark::State& state, bool oneWord) {
  const fs::path file = Folder().Path / (oneWord ? "oneword.syx" : "many.syx");
  {
    std::ofstream out(file, std::ios::binary);
    out << bigGroupDefinition(static_cast<int>(state.range(0)), oneWord);
  }
  for (auto _ : state) {
    wexo::TQXSyntax loader;
    wexo::TSyntaxEditorSlots memo;
    if (!loader.LoadStyleFromFile(&memo, file.string(), u"Many").Ok()) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(memo.SyntaxStyles->KeyWords.at(0)->KeyWords->Count());
  }
}

void BM_LoadHundredThousandWordGroup(benchmark::State& state) { loadBigGroup(state, false); }
BENCHMARK(BM_LoadHundredThousandWordGroup)->Arg(100'000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_LoadOneMegabyteKeyword(benchmark::State& state) { loadBigGroup(state, true); }
BENCHMARK(BM_LoadOneMegabyteKeyword)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The highlighters we ship, read from data/Syntax as the editor reads them.
const fs::path kShipped = fs::path(WEXO_SHIPPED_SYNTAX);

/** Reads every support list of a shipped definition the way completion and hints ask for them:
 *  the user menu, each completion key, the hints and, for HTML and CSS, the custom data. */
std::size_t forceShippedLists(wexo::TQXCustomMemoStyles& d) {
  std::size_t lines = 0;
  wexo::TElWideStringList list;
  d.LoadUserMenu(list, false, false, false);
  lines += static_cast<std::size_t>(list.Count());
  for (const char16_t* section : {u"AutoComplete", u"TagComplete"}) {
    wexo::TElWideStringList keys;
    d.LoadSection(section, keys);
    for (int i = 0; i < keys.Count(); ++i) {
      wexo::TElWideStringList items;
      d.LoadKeyList(section, keys.Get(i), items);
      lines += static_cast<std::size_t>(items.Count());
    }
  }
  wexo::TElWideStringList hints;
  d.LoadHintList(hints);
  lines += static_cast<std::size_t>(hints.Count());
  if (d.ScriptType == wexo::TScriptType::scHtml) {
    wexo::TElWideStringList tags;
    d.LoadTagList(tags);
    lines += static_cast<std::size_t>(tags.Count());
  }
  if (d.ScriptType == wexo::TScriptType::scCSS) {
    wexo::TElWideStringList properties;
    d.LoadCSSUserMenu(properties, u"");
    lines += static_cast<std::size_t>(properties.Count());
  }
  return lines;
}

void BM_LoadShippedHtml(benchmark::State& state) {
  const std::string file = (kShipped / "Html.syx").string();
  for (auto _ : state) {
    wexo::TQXSyntax loader;
    wexo::TSyntaxEditorSlots memo;
    const wexo::TSyntaxLoadResult result = loader.LoadStyleFromFile(&memo, file, u"Html");
    if (!result.Ok()) state.SkipWithError("load failed");
    std::size_t lines = 0;
    for (const auto* slot : {&memo.SyntaxStyles, &memo.HtmlStyleASP, &memo.HtmlStylePHP, &memo.HtmlStyleJS,
                             &memo.HtmlStyleVB, &memo.HtmlStyleCSS, &memo.HtmlStyleCF, &memo.HtmlStyleSVG,
                             &memo.HtmlStyleHyperscript})
      if (*slot) lines += forceShippedLists(**slot);
    benchmark::DoNotOptimize(lines);
  }
}
BENCHMARK(BM_LoadShippedHtml)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

/** The first open of an HTML file in a session: the custom data and the support files are read
 *  and parsed too. The parsed documents and profiles are forgotten between rounds (not timed),
 *  so each round is one real first open and the memory of earlier rounds is not kept alive. */
void BM_LoadShippedHtmlFirstTime(benchmark::State& state) {
  const std::string file = (kShipped / "Html.syx").string();
  for (auto _ : state) {
    state.PauseTiming();
    wexo::ClearHtmlCustomData();
    wexo::ClearCssCustomData();
    wexo::clearProfileCache();
    state.ResumeTiming();
    wexo::TQXSyntax loader;
    wexo::TSyntaxEditorSlots memo;
    const wexo::TSyntaxLoadResult result = loader.LoadStyleFromFile(&memo, file, u"Html");
    if (!result.Ok()) state.SkipWithError("load failed");
    std::size_t lines = 0;
    for (const auto* slot : {&memo.SyntaxStyles, &memo.HtmlStyleASP, &memo.HtmlStylePHP, &memo.HtmlStyleJS,
                             &memo.HtmlStyleVB, &memo.HtmlStyleCSS, &memo.HtmlStyleCF, &memo.HtmlStyleSVG,
                             &memo.HtmlStyleHyperscript})
      if (*slot) lines += forceShippedLists(**slot);
    benchmark::DoNotOptimize(lines);
  }
}
BENCHMARK(BM_LoadShippedHtmlFirstTime)->Unit(benchmark::kMillisecond)->Iterations(40)->MeasureProcessCPUTime()->UseRealTime();

void BM_LoadShippedCpp(benchmark::State& state) {
  const std::string file = (kShipped / "Cpp.syx").string();
  for (auto _ : state) {
    wexo::TQXSyntax loader;
    wexo::TSyntaxEditorSlots memo;
    const wexo::TSyntaxLoadResult result = loader.LoadStyleFromFile(&memo, file, u"Cpp");
    if (!result.Ok()) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(forceShippedLists(*memo.SyntaxStyles));
  }
}
BENCHMARK(BM_LoadShippedCpp)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

/** Every shipped definition in turn, each with its composition and lists. */
void BM_LoadEveryShippedDefinition(benchmark::State& state) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(kShipped))
    if (entry.path().extension() == ".syx") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  for (auto _ : state) {
    std::size_t lines = 0;
    for (const fs::path& file : files) {
      wexo::TQXSyntax loader;
      wexo::TSyntaxEditorSlots memo;
      const wexo::TSyntaxLoadResult result = loader.LoadStyleFromFile(&memo, file.string(), file.stem().u16string());
      if (!result.Ok()) state.SkipWithError("load failed");
      else lines += forceShippedLists(*memo.SyntaxStyles);
    }
    benchmark::DoNotOptimize(lines);
  }
  state.counters["definitions"] = static_cast<double>(files.size());
}
BENCHMARK(BM_LoadEveryShippedDefinition)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace
