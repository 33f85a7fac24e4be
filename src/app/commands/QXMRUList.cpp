/** @file QXMRUList.cpp
 *  The recent-files list and its file. */
#include "app/commands/QXMRUList.h"

#include <algorithm>
#include <filesystem>
#include <thread>

#include "platform/Codec.h"
#include "platform/File.h"
#include "platform/SafeSave.h"
#include "text/ini/IniEngine.h"
#include "text/ini/QXIniFiles.h"

namespace wexo::app {

namespace {

// An entry's position in the menu picks its access key: index 9 gets "9", index 10 gets "A", and
// 35 is the last index with a key.
constexpr std::u16string_view kAccelerators = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

[[nodiscard]] std::string toUtf8(std::u16string_view text) { return platform::encodeText(platform::kCodePageUtf8, text); }

// The list file holds one path per line, so a name with a line break would come back as two
// entries, and DecodeMRUFile drops lines with a NUL. Requiring a leading slash also rejects empty
// names and relative ones.
[[nodiscard]] bool isListable(std::u16string_view name) {
  if (name.find_first_of(u"\r\n") != std::u16string_view::npos) return false;
  if (name.find(u'\0') != std::u16string_view::npos) return false;
  return name.starts_with(u'/');
}

// The result includes the dot, and only the last path component is searched: "/x/a.tar.gz" gives
// ".gz", while "/a.d/file" gives an empty string.
[[nodiscard]] std::u16string extensionOf(std::u16string_view path) {
  const std::size_t slash = path.find_last_of(u'/');
  const std::u16string_view name = slash == std::u16string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.find_last_of(u'.');
  return dot == std::u16string_view::npos ? std::u16string() : std::u16string(name.substr(dot));
}

}  // namespace

// Index 10 with "/a&b" gives "&A /a&&b": the first ampersand marks the access key, and doubled
// ones display as a literal ampersand.
std::u16string MRUMenuCaption(int index, std::u16string_view path, TMRUMenu menu) {
  std::u16string caption = u"&";
  if (index >= 0 && static_cast<std::size_t>(index) < kAccelerators.size()) {
    caption += kAccelerators[static_cast<std::size_t>(index)];
  }
  caption += u' ';
  // Only the first bar is replaced, and only for the popup menu; later bars are copied unchanged.
  bool barReplaced = false;
  for (const char16_t c : path) {
    if (c == u'&') {
      caption += u"&&";
    } else if (c == u'|' && menu == TMRUMenu::PopupMenu && !barReplaced) {
      caption += u'?';
      barReplaced = true;
    } else {
      caption += c;
    }
  }
  return caption;
}

// Lowering the capacity does not shorten the list at once; the surplus goes at the next AddFile.
void TQXMRUList::SetCapacity(int value) noexcept { FCapacity = std::clamp(value, 1, kMRUMaxCapacity); }

void TQXMRUList::SetMaxDisplay(int value) noexcept { FMaxDisplay = std::clamp(value, 0, 65535); }

// Resetting the flag makes LoadList replace the entries in memory with those of the new file. With
// an empty path LoadList returns early and the entries stay.
TMRUResult TQXMRUList::SetFilename(std::string path) {
  FFilename = std::move(path);
  FLoaded = false;
  return LoadList();
}

// Load errors are dropped here. The reference is to the live list, so later additions and removals
// show through it.
const std::vector<std::u16string>& TQXMRUList::Strings() {
  static_cast<void>(LoadList());
  return FMRU;
}

std::u16string TQXMRUList::MRUFile() {
  const auto& list = Strings();
  return list.empty() ? std::u16string() : list.front();
}

// The trailing slash is kept: "/home/a/x.txt" gives "/home/a/".
std::u16string TQXMRUList::MRUDirectory() {
  const std::u16string file = MRUFile();
  const std::size_t slash = file.find_last_of(u'/');
  return slash == std::u16string::npos ? std::u16string() : file.substr(0, slash + 1);
}

// Removing the path first moves a known file to the front instead of listing it twice. The list is
// then cut to one below capacity, so the insertion cannot exceed it. Only memory changes; SaveList
// writes the file.
void TQXMRUList::AddFile(std::u16string_view fileName) {
  if (!isListable(fileName)) return;
  RemovePath(fileName);
  while (!FMRU.empty() && static_cast<int>(FMRU.size()) >= FCapacity) FMRU.pop_back();
  FMRU.insert(FMRU.begin(), std::u16string(fileName));
}

TMRUResult TQXMRUList::ClearList() {
  FMRU.clear();
  return SaveList();
}

TMRUResult TQXMRUList::LoadList() {
  // Without a file there is nothing to read, and nothing added so far is dropped.
  if (FLoaded || FFilename.empty()) return {};
  FMRU.clear();
  // A missing file is an empty list that later additions keep.
  if (!platform::fileExists(FFilename)) {
    FLoaded = true;
    return {};
  }
  TMRUResult result;
  try {
    platform::File file(FFilename, platform::File::Mode::Read);
    std::string bytes(kMRUMaxFileBytes, '\0');
    bytes.resize(file.read(bytes.data(), bytes.size()));
    // A file of exactly the limit was read whole, so a full buffer alone does not prove
    // truncation. A truncated list reports failure but is still decoded and counts as loaded.
    if (bytes.size() == kMRUMaxFileBytes && file.size() > static_cast<std::int64_t>(kMRUMaxFileBytes)) {
      result.Ok = false;
      result.Message = "The recent-files list \"" + FFilename + "\" is larger than " +
                       std::to_string(kMRUMaxFileBytes) + " bytes; only its beginning was read.";
      // The cut may split the last line: drop it.
      const std::size_t lastBreak = bytes.find_last_of("\r\n");
      bytes.resize(lastBreak == std::string::npos ? 0 : lastBreak);
    }
    FMRU = DecodeMRUFile(bytes);
    if (static_cast<int>(FMRU.size()) > kMRUMaxCapacity) FMRU.resize(static_cast<std::size_t>(kMRUMaxCapacity));
    // Set only after a successful read, so after an exception the next call tries the file again.
    FLoaded = true;
  } catch (const std::exception& error) {
    FMRU.clear();
    result.Ok = false;
    result.Message = std::string("The recent-files list could not be read: ") + error.what();
  }
  return result;
}

TMRUResult TQXMRUList::WriteFile() const {
  try {
    // A failure to create the folder is not reported by itself; only an exception, such as one
    // from the write, becomes a failed result.
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(FFilename).parent_path(), ignored);
    platform::writeFileSafely(FFilename, EncodeMRUFile(FMRU));
    return {};
  } catch (const std::exception& error) {
    return {false, std::string("The recent-files list could not be written: ") + error.what()};
  }
}

// Without a file name this succeeds and writes nothing. A failed write is tried once more after
// blocking the calling thread for RetryDelay, and the second result is the one returned.
TMRUResult TQXMRUList::SaveList() {
  if (FFilename.empty()) return {};
  TMRUResult result = WriteFile();
  if (!result.Ok) {
    std::this_thread::sleep_for(RetryDelay);
    result = WriteFile();
  }
  return result;
}

void TQXMRUList::RemoveItem(int index) {
  if (index >= 0 && static_cast<std::size_t>(index) < FMRU.size()) FMRU.erase(FMRU.begin() + index);
}

// The comparison is exact, so paths differing only in case are separate entries.
void TQXMRUList::RemovePath(std::u16string_view path) {
  const auto found = std::find(FMRU.begin(), FMRU.end(), path);
  if (found != FMRU.end()) FMRU.erase(found);
}

// Building the menu also prunes the list: rejected entries are erased from memory, not just
// hidden, though the file is not saved here. Entries beyond the display limit are not checked.
// With a limit of 0 only the separator and the clear item are returned.
std::vector<TMRUMenuItem> TQXMRUList::RefreshList(TMRUMenu menu) {
  static_cast<void>(LoadList());
  std::vector<TMRUMenuItem> items;
  std::size_t i = 0;
  while (i < FMRU.size() && i < static_cast<std::size_t>(FMaxDisplay)) {
    const std::u16string& path = FMRU[i];
    const bool gone = RemoveInvalid && !platform::fileExists(toUtf8(path));
    const bool otherExtension = !FileExtensions.empty() && extensionOf(path) != FileExtensions;
    if (gone || path.empty() || otherExtension) {
      // The next entry slides into this index, so the index must not advance; this also keeps the
      // access keys free of gaps.
      FMRU.erase(FMRU.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    items.push_back({TMRUMenuItem::Kind::File, MRUMenuCaption(static_cast<int>(i), path, menu), path});
    ++i;
  }
  items.push_back({TMRUMenuItem::Kind::Separator, u"-", {}});
  items.push_back({TMRUMenuItem::Kind::Clear, ClearMenuString, {}});
  return items;
}

void ApplyMRUSettings(TQXMRUList& list, const TCustomIniFile* settings, bool removeInvalidDefault) {
  int menuRecent = 20;
  int homeRecent = 50;
  bool removeInvalid = removeInvalidDefault;
  if (settings != nullptr) {
    menuRecent = settings->ReadInteger(u"Customize", u"MenuRecent", menuRecent);
    homeRecent = settings->ReadInteger(u"Customize", u"HomeRecent", homeRecent);
    removeInvalid = settings->ReadBool(u"Customize", u"RemoveInvalidMRU", removeInvalid);
  }
  // The capacity must cover the longer of the two lists: with the defaults 20 and 50, fifty paths
  // are kept and the menu shows at most twenty.
  list.SetCapacity(std::max(menuRecent, homeRecent));
  list.SetMaxDisplay(menuRecent);
  list.RemoveInvalid = removeInvalid;
}

std::string EncodeMRUFile(const std::vector<std::u16string>& paths) {
  // These two bytes are the UTF-16 little-endian byte order mark, matching the low-byte-first
  // order below. A list with only "/a" becomes FF FE 2F 00 61 00 0D 00 0A 00.
  std::string bytes("\xFF\xFE", 2);
  const auto unit = [&bytes](char16_t c) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  };
  for (const std::u16string& path : paths) {
    for (const char16_t c : path) unit(c);
    unit(u'\r');
    unit(u'\n');
  }
  return bytes;
}

// The checks of isListable are not repeated here apart from the one for NUL, so a hand-edited file
// can bring in relative paths.
std::vector<std::u16string> DecodeMRUFile(std::string_view bytes) {
  const DecodedIniText decoded = decodeIniBytes(bytes);
  std::vector<std::u16string> paths;
  for (const std::u16string_view line : splitIniLines(decoded.text)) {
    if (line.find(u'\0') == std::u16string_view::npos) paths.emplace_back(line);
  }
  return paths;
}

}  // namespace wexo::app
