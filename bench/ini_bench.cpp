// Reading and writing a 2 MB settings file (UTF-16 with a byte-order mark, many sections and
// keys, generated from a fixed seed) through TMemIniFileW, and the profile functions on it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <unistd.h>

#include "text/ini/IniEngine.h"
#include "text/ini/IniValues.h"
#include "text/ini/MemIni.h"

namespace {

using namespace wexo;

// Counted in encoded bytes: at two bytes per UTF-16 code unit, the generator stops at 1,048,576
// units.
constexpr std::size_t kTargetBytes = 2 * 1024 * 1024;

// Owns the temporary folder: its destructor deletes the settings file along with the copies the
// write cases put beside it. Declaring the move constructor rules out copying, so two objects
// cannot both own one folder.
struct SettingsFile {
  SettingsFile() = default;
  SettingsFile(SettingsFile&&) = default;
  ~SettingsFile() {
    std::error_code ignored;
    // The error_code overload reports failure without throwing, which matters in a destructor.
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
  }
  std::string folder;
  std::string path;
  std::vector<std::pair<std::u16string, std::u16string>> keys;  // a sample of (section, key)
};

// Both bounds are included: for 3 and 10 the length is 3 + random() % 8, so 3 to 10. `most` must
// not be below `least`. The alphabet has no digits, brackets, equals signs or semicolons, so a
// word cannot break the INI syntax around it.
std::u16string randomWord(std::mt19937& random, std::size_t least, std::size_t most) {
  static constexpr std::u16string_view kLetters = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZäöüé_";
  std::u16string word;
  const std::size_t length = least + random() % (most - least + 1);
  for (std::size_t i = 0; i < length; ++i) word.push_back(kLetters[random() % kLetters.size()]);
  return word;
}

// Built on the first call and shared by the cases that follow, so its cost must fall outside their
// timed loops.
const SettingsFile& settingsFile() {
  static const SettingsFile file = [] {
    SettingsFile made;
    std::string pattern = (std::filesystem::temp_directory_path() / "wexo-ini-bench-XXXXXX").string();
    // mkdtemp replaces the X's in place, so `pattern` must be writable and afterwards holds the
    // real folder name.
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    made.folder = pattern;
    made.path = made.folder + "/Wexo.ini";
    std::mt19937 random(20240613);
    std::u16string text = u"; Wexo settings\r\n";
    int section = 0;
    // Tested only between sections, so the last section is written whole and the text may end
    // slightly above the target.
    while (text.size() * 2 < kTargetBytes) {
      const std::u16string name = u"Highlighter" + formatIniInteger(section++) + randomWord(random, 3, 10);
      text += u"[" + name + u"]\r\n";
      const int keys = 10 + static_cast<int>(random() % 40);
      for (int k = 0; k < keys; ++k) {
        const std::u16string key = randomWord(random, 4, 16) + formatIniInteger(k);
        text += key + u"=" + randomWord(random, 1, 40) + u"\r\n";
        // Keeps about one key in 50 for the lookup case.
        if (random() % 50 == 0) made.keys.emplace_back(name, key);
      }
      text += u"\r\n";
    }
    IniTextFormat format = kIniUtf16Format;
    const std::string bytes = encodeIniText(text, format);
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // anyone opens it.
    std::ofstream(made.path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return made;
  }();
  return file;
}

void BM_ReadSettings(benchmark::State& state) {
  const SettingsFile& file = settingsFile();
  for (auto _ : state) {
    TMemIniFileW ini(file.path, IniEncoding::Utf16LE);
    benchmark::DoNotOptimize(ini);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * std::filesystem::file_size(file.path)));
}
BENCHMARK(BM_ReadSettings)->Unit(benchmark::kMillisecond);

// One changed value, then the whole file written atomically (temporary file, sync, rename).
void BM_WriteSettings(benchmark::State& state) {
  const SettingsFile& file = settingsFile();
  const std::string copy = file.folder + "/Written.ini";
  // Works on a copy so that the shared file stays unchanged. Overwriting is needed because the
  // library may call this function several times while it settles the iteration count.
  std::filesystem::copy_file(file.path, copy, std::filesystem::copy_options::overwrite_existing);
  TMemIniFileW ini(copy, IniEncoding::Utf16LE);
  int round = 0;
  for (auto _ : state) {
    // The rising number gives each save a changed value.
    ini.WriteInteger(u"Window", u"Round", ++round);
    ini.UpdateFile();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * std::filesystem::file_size(copy)));
}
BENCHMARK(BM_WriteSettings)->Unit(benchmark::kMillisecond);

// The same without the disk: the table turned into the file's bytes.
void BM_EncodeSettings(benchmark::State& state) {
  // Loaded before the loop, so only building the text and encoding it are timed.
  const IniFileContent content = loadIniFile(settingsFile().path);
  for (auto _ : state) {
    IniTextFormat format = kIniUtf16Format;
    benchmark::DoNotOptimize(encodeIniText(content.document.text(), format));
  }
}
BENCHMARK(BM_EncodeSettings)->Unit(benchmark::kMillisecond);

void BM_LookupSettings(benchmark::State& state) {
  const SettingsFile& file = settingsFile();
  const TMemIniFileW ini(file.path, IniEncoding::Utf16LE);
  std::size_t i = 0;
  for (auto _ : state) {
    // Cycles through the sample: with 600 keys, round 600 starts again at key 0. The sample must
    // not be empty, or the remainder would divide by zero.
    const auto& [section, key] = file.keys[i++ % file.keys.size()];
    benchmark::DoNotOptimize(ini.ReadString(section, key, u""));
  }
}
BENCHMARK(BM_LookupSettings);

// A write-through profile write on the same file: one parse kept between calls, one save each.
void BM_ProfileWrite(benchmark::State& state) {
  const SettingsFile& file = settingsFile();
  const std::string copy = file.folder + "/Profile.ini";
  std::filesystem::copy_file(file.path, copy, std::filesystem::copy_options::overwrite_existing);
  int round = 0;
  for (auto _ : state) writeProfileString(copy, u"Window", u"Round", formatIniInteger(++round));
}
BENCHMARK(BM_ProfileWrite)->Unit(benchmark::kMillisecond);

}  // namespace
