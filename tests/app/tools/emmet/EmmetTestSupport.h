// What the abbreviation engine's tests share: an engine over a snippets file written for the
// test, the options the main window passes, and results printed with visible breaks and tabs.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "../../../common/TemporaryFolder.h"
#include "app/tools/emmet/Emmet.h"

namespace wexo::emmet::test {

/** UTF-8 with CR LF shown as "⏎" and tabs as "⇥", for failure messages. */
inline std::string Visible(std::u16string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
      out += "\xE2\x8F\x8E";
      ++i;
    } else if (c == u'\t') {
      out += "\xE2\x87\xA5";
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

inline void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

/** The options the main window passes: tab stops always numbered, the file's defaults. */
inline TExpandOptions MainWindowOptions() {
  TExpandOptions options;
  options.AlwaysReturnIndexedTabStops = true;
  options.TrimLineMarkers = false;
  options.TabSize = 4;
  return options;
}

struct TExpansion {
  std::u16string Text;
  std::u16string Section;
  bool MultiCursorTabs = false;
  TEmmetLimit Limit = TEmmetLimit::None;
};

/** An engine over a snippets file with the given text and a small lorem word list. */
class EngineFixture {
public:
  explicit EngineFixture(std::string_view snippets, std::string_view lorem = "alpha\nbeta\ngamma\ndelta\nepsilon\n") {
    WriteFile(FFolder / "Snippets.ini", snippets);
    WriteFile(FFolder / "Lorem.txt", lorem);
    FEngine = std::make_unique<TEmmet>(FFolder / "Snippets.ini", FFolder / "Lorem.txt");
    FEngine->SetRandomSeed(7);
  }

  [[nodiscard]] TEmmet& Engine() { return *FEngine; }
  [[nodiscard]] const wexo::test::TemporaryFolder& Folder() const { return FFolder; }

  TExpansion Expand(std::u16string_view abbreviation, std::u16string_view syntax = u"html",
                    const TExpandOptions& options = MainWindowOptions(), std::u16string_view selection = {}) {
    TExpansion result;
    result.Text = FEngine->ExpandAbbreviation(abbreviation, syntax, selection, result.Section, result.MultiCursorTabs, options);
    result.Limit = FEngine->LimitReached();
    return result;
  }

private:
  wexo::test::TemporaryFolder FFolder;
  std::unique_ptr<TEmmet> FEngine;
};

}  // namespace wexo::emmet::test
