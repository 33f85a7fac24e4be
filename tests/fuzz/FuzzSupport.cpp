/*
 * Gives the fuzz targets process-wide state that is set up on the first call and reused by every
 * later run in the same process, through function-local statics.
 */
#include "FuzzSupport.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/Codec.h"

namespace wexo::fuzz {

const std::string& scratchFolder() {
  static const std::string folder = [] {
    std::error_code error;
    std::string pattern = (std::filesystem::temp_directory_path(error) / "wexo-fuzz-XXXXXX").string();
    // mkdtemp writes the unique name over the six X characters in place, so the pattern has to be
    // a writable string.
    if (::mkdtemp(pattern.data()) == nullptr) fail("cannot make a scratch folder", __FILE__, __LINE__);
    const std::string made = pattern;
    // Removed at exit; libFuzzer leaves through exit() after its runs.
    static const struct Remover {
      std::string path;
      ~Remover() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
      }
    } remover{made};
    return made;
  }();
  return folder;
}

void fixProcessSettings() {
  static const bool done = [] {
    platform::setAnsiCodePage(1252);
    platform::setOemCodePage(437);
    return true;
  }();
  static_cast<void>(done);
}

}  // namespace wexo::fuzz
