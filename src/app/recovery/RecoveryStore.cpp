/** @file RecoveryStore.cpp */
#include "app/recovery/RecoveryStore.h"

#include <QString>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <map>

#include "platform/File.h"
#include "platform/PrivateFiles.h"
#include "platform/PrivateFolder.h"

namespace wexo::app {

// Stores one recovery pass at a time as a private folder of raw UTF-16 copies plus a text list,
// and reads it back with doubt kept visible. Write fills a new folder, formats the list from what
// was really written, then swaps the pointer file; Read, HasRecovery, HasWorkToRestore and
// MarkRestored start from that pointer through CurrentPassFolder. formatList and documentFromBlock
// are two halves of one format, so a key changed in one must change in the other. The escaping
// helpers at the end keep file names from breaking the list or the open-files setting.
static_assert(std::endian::native == std::endian::little, "copies are written as UTF-16 little-endian");

namespace {

constexpr std::string_view kPointerName = "_current";
constexpr std::string_view kLockName = ".lock";
constexpr std::string_view kPassPrefix = "pass-";
// The list's file name is itself the flag for how the pass ended: MarkRestored turns one kind into
// the other by a rename, without rewriting the content.
constexpr std::string_view kIdleList = "_left.ini";
constexpr std::string_view kSessionEndList = "_left.txt";

// Bytes that are not valid UTF-8 become replacement characters instead of raising an error, so a
// damaged list still parses.
std::u16string toU16(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).toStdU16String();
}

std::string toUtf8(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())).toUtf8().toStdString();
}

std::u16string messageOf(const std::exception& error) { return toU16(error.what()); }

/** A pass folder's name as this store makes them: "pass-" and six letters or digits. */
bool isPassName(std::string_view name) {
  // With the length fixed at eleven and only letters and digits after the prefix, no separator or
  // dot gets through. A name read from the pointer file therefore cannot lead out of the store's
  // folder, and the clean-up loops remove only folders that match.
  if (name.size() != kPassPrefix.size() + 6 || !name.starts_with(kPassPrefix)) return false;
  for (const char c : name.substr(kPassPrefix.size())) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

/** A copy's name as Write gives them: "copy-<number>.u16". */
bool isCopyName(std::string_view name) {
  // The fixed parts take nine characters, so a longer name has at least one digit: "copy-0.u16"
  // passes, "copy-.u16" does not. The name is joined to a path later, and digits alone cannot form
  // another path.
  if (!name.starts_with("copy-") || !name.ends_with(".u16") || name.size() <= 9) return false;
  for (const char c : name.substr(5, name.size() - 9)) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

template <typename Number>
Number parseNumber(std::string_view text, Number fallback, int base = 10) {
  // The whole text must be a number in range. Empty text, "12x" or an overflowing value gives the
  // fallback, so one bad line costs one field and not the document.
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  return error == std::errc{} && end == text.data() + text.size() ? value : fallback;
}

// Sixteen digits hold any 64-bit value, so the conversion cannot run out of room. Leading zeros
// are not written; documentFromBlock parses the result with base 16.
std::string hex(std::uint64_t value) {
  char buffer[17] = {};
  const auto result = std::to_chars(buffer, buffer + 16, value, 16);
  return std::string(buffer, result.ptr);
}

/** Days since 30 December 1899 in UTC, as an invariant decimal (the list's DateTime line). */
std::string invariantDays(std::int64_t nanoseconds) {
  constexpr double kDaysTo1970 = 25569.0;
  // 25569 is the day number of 1 January 1970 and 86,400e9 the nanoseconds in a day: a stamp of
  // 43,200e9 ns gives 25569.5, written as "25569.500000000".
  const double days = kDaysTo1970 + static_cast<double>(nanoseconds) / 86'400e9;
  char buffer[64] = {};
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, days, std::chars_format::fixed, 9);
  return std::string(buffer, result.ptr);
}

/** The blocks of a list: section name → key → raw value. */
using TListSections = std::map<std::string, std::map<std::string, std::string>>;

// Lenient by design of its steps: lines before the first section and lines without "=" are
// skipped, a repeated section adds to the earlier one, and a repeated key keeps its last value.
TListSections parseList(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  TListSections sections;
  std::map<std::string, std::string>* current = nullptr;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.starts_with('[') && line.ends_with(']')) {
      // Map elements stay where they are when others are inserted, so this pointer remains valid
      // while further sections are added.
      current = &sections[std::string(line.substr(1, line.size() - 2))];
    } else if (current != nullptr) {
      const std::size_t equals = line.find('=');
      // Only the first "=" separates, so "Name=a=b.txt" yields the key "Name" and the value
      // "a=b.txt".
      if (equals != std::string_view::npos) (*current)[std::string(line.substr(0, equals))] = line.substr(equals + 1);
    }
  }
  return sections;
}

std::string readWhole(const std::string& path) {
  platform::File file(path, platform::File::Mode::Read);
  std::string bytes(static_cast<std::size_t>(file.size()), '\0');
  // Cut to the count really read, so a file that shrank after its size was taken does not end in
  // zero bytes.
  bytes.resize(file.read(bytes.data(), bytes.size()));
  return bytes;
}

// Needs `written` to hold one entry for each document of `pass`, in the same order; Write sizes it
// so.
std::string formatList(const TRecoveryPass& pass, const std::vector<TRecoveryDocument>& written) {
  std::string list = "\xEF\xBB\xBF";
  const auto line = [&list](std::string_view key, std::string_view value) {
    list.append(key).append("=").append(value).append("\r\n");
  };
  // Free text goes through the escape, since a raw line break in a name would start a new line
  // that parseList could take for a key or section.
  const auto text = [&line](std::string_view key, std::u16string_view value) { line(key, toUtf8(EscapeListValue(value))); };
  for (std::size_t index = 0; index < pass.Documents.size(); ++index) {
    const TRecoveryDocument& document = pass.Documents[index];
    // The copy's name, length and checksum come from the write results, not from the request, so
    // the list names a copy only when one was made.
    const TRecoveryDocument& copy = written[index];
    list.append("[").append(std::to_string(index)).append("]\r\n");
    text("Name", document.Name);
    text("Path", document.Path);
    text("Remote", document.Remote);
    line("Modified", document.Modified ? "-1" : "0");
    line("DateTime", document.DiskStamp ? invariantDays(document.DiskStamp->modifiedNs) : "0");
    if (document.DiskStamp) {
      // The exact nanoseconds and size are what documentFromBlock reads back; the decimal days
      // above would lose precision.
      line("DiskTime", std::to_string(document.DiskStamp->modifiedNs));
      line("DiskSize", std::to_string(document.DiskStamp->size));
    }
    line("CodePage", std::to_string(document.CodePage));
    line("BOM", document.UseBOM ? "1" : "0");
    line("TextType", std::to_string(document.TextType));
    line("CaretX", std::to_string(document.CaretX));
    line("CaretY", std::to_string(document.CaretY));
    line("TopLine", std::to_string(document.TopLine));
    line("Window", std::to_string(document.Window));
    if (document.Active) line("Active", "1");
    if (!copy.Copy.empty()) {
      line("Copy", copy.Copy);
      line("CopyUnits", std::to_string(copy.CopyUnits));
      line("CopyHash", hex(copy.CopyHash));
    }
    if (!copy.CopyError.empty()) text("CopyFailed", copy.CopyError);
    list.append("\r\n");
  }
  // This block comes last and has no number, so the readers, which count up from "0" to the first
  // missing block, never take it for a document.
  list.append("[Pass]\r\n");
  line("Documents", std::to_string(pass.Documents.size()));
  return list;
}

TRecoveryDocument documentFromBlock(const std::map<std::string, std::string>& block) {
  // A missing key reads as empty text, which lets each field below fall back to its default. The
  // view points into `block` and must not outlive it.
  const auto value = [&block](const std::string& key) -> std::string_view {
    const auto found = block.find(key);
    return found == block.end() ? std::string_view() : std::string_view(found->second);
  };
  const auto text = [&value](const std::string& key) { return UnescapeListValue(toU16(value(key))); };
  TRecoveryDocument document;
  document.Name = text("Name");
  document.Path = text("Path");
  document.Remote = text("Remote");
  // Anything but a plain 0 counts as modified: a doubt keeps the copy.
  document.Modified = value("Modified") != "0";
  // The key's presence decides whether there is a stamp at all; without one DiskFileChanged
  // reports no conflict.
  if (block.contains("DiskTime")) {
    platform::FileStamp stamp;
    stamp.modifiedNs = parseNumber<std::int64_t>(value("DiskTime"), 0);
    // A size of -1 stands for "not known", and DiskFileChanged then compares the time alone.
    stamp.size = parseNumber<std::int64_t>(value("DiskSize"), -1);
    document.DiskStamp = stamp;
  }
  document.CodePage = parseNumber<int>(value("CodePage"), 65001);
  document.UseBOM = value("BOM") == "1";
  document.TextType = parseNumber<int>(value("TextType"), 0);
  document.CaretX = parseNumber<int>(value("CaretX"), 0);
  document.CaretY = parseNumber<int>(value("CaretY"), 0);
  document.TopLine = parseNumber<int>(value("TopLine"), 0);
  document.Window = std::max(0, parseNumber<int>(value("Window"), 0));
  document.Active = value("Active") == "1";
  document.Copy = std::string(value("Copy"));
  document.CopyUnits = parseNumber<std::uint64_t>(value("CopyUnits"), 0);
  document.CopyHash = parseNumber<std::uint64_t>(value("CopyHash"), 0, 16);
  document.CopyError = text("CopyFailed");
  return document;
}

/** The copy's text when it is whole; else why not. */
void readCopy(const std::string& passFolder, TRecoveryDocument& document) {
  // The name comes from the list file, so it is checked before it becomes part of a path.
  if (!isCopyName(document.Copy)) {
    document.CopyError = u"the copy's name is not one this program writes";
    return;
  }
  const std::string path = passFolder + "/" + document.Copy;
  if (!platform::isOwnRegularFile(path)) {
    document.CopyError = u"the copy is missing";
    return;
  }
  try {
    const std::string bytes = readWhole(path);
    // Two bytes make one unit: a copy listed with 10 units must be 20 bytes long. Checking this
    // first also rules out an odd byte count before the halving below.
    if (bytes.size() != document.CopyUnits * 2) {
      document.CopyError = u"the copy is incomplete";
      return;
    }
    auto text = std::make_shared<std::u16string>(bytes.size() / 2, u'\0');
    std::memcpy(text->data(), bytes.data(), bytes.size());
    if (RecoveryChecksum(text->data(), text->size()) != document.CopyHash) {
      document.CopyError = u"the copy is damaged";
      return;
    }
    // Text is set only after every check has passed, so a null Text after this function means the
    // copy is unusable and CopyError says why.
    document.Text = std::move(text);
  } catch (const std::exception& error) {
    document.CopyError = messageOf(error);
  }
}

}  // namespace

// The result is stored in lists on disk, so a change to a constant, a shift or the block size
// would make existing copies read as damaged. With 6 units, the first loop takes units 0 to 3 as
// one word and the second takes 4 and 5 singly.
std::uint64_t RecoveryChecksum(const char16_t* text, std::size_t units) noexcept {
  // Four units at a time through a multiply and a shift: every unit and its place count.
  std::uint64_t hash = 0x9E3779B97F4A7C15ull ^ units;
  std::size_t at = 0;
  for (; at + 4 <= units; at += 4) {
    std::uint64_t word = 0;
    // Copied bytewise because the text need not be aligned for a 64-bit read.
    std::memcpy(&word, text + at, 8);
    hash = (hash ^ word) * 0xFF51AFD7ED558CCDull;
    hash ^= hash >> 32;
  }
  for (; at < units; ++at) {
    hash = (hash ^ text[at]) * 0xC4CEB9FE1A85EC53ull;
    hash ^= hash >> 29;
  }
  return hash;
}

TRecoveryStore::TRecoveryStore(std::string folder) : FFolder(std::move(folder)) {}

// Any doubt ends in an empty string: no pointer file, an unreadable one, a name of the wrong form,
// or a folder that is not private. Callers treat that as having no pass.
std::string TRecoveryStore::CurrentPassFolder() const {
  const std::string pointer = FFolder + "/" + std::string(kPointerName);
  if (!platform::isOwnRegularFile(pointer)) return {};
  std::string name;
  try {
    name = readWhole(pointer);
  } catch (const std::exception&) {
    return {};
  }
  while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
  if (!isPassName(name)) return {};
  const std::string folder = FFolder + "/" + name;
  return platform::isPrivateFolder(folder) ? folder : std::string();
}

bool TRecoveryStore::HasRecovery() const {
  const std::string folder = CurrentPassFolder();
  if (folder.empty()) return false;
  return platform::isOwnRegularFile(folder + "/" + std::string(kIdleList)) ||
         platform::isOwnRegularFile(folder + "/" + std::string(kSessionEndList));
}

bool TRecoveryStore::HasWorkToRestore() const {
  const std::string folder = CurrentPassFolder();
  if (folder.empty()) return false;
  // A session-end list counts whatever it holds, so its documents are not looked at.
  if (platform::isOwnRegularFile(folder + "/" + std::string(kSessionEndList))) return true;
  const std::string list = folder + "/" + std::string(kIdleList);
  if (!platform::isOwnRegularFile(list)) return false;
  TListSections sections;
  try {
    sections = parseList(readWhole(list));
  } catch (const std::exception&) {
    return true;  // a list that cannot be read is asked about, not thrown away
  }
  // Blocks are numbered without gaps, so the first missing number is the end. With block 0
  // unmodified and block 1 modified, the answer is true at index 1.
  for (std::size_t index = 0;; ++index) {
    const auto block = sections.find(std::to_string(index));
    if (block == sections.end()) return false;
    if (documentFromBlock(block->second).Modified) return true;
  }
}

TRecoveryWriteResult TRecoveryStore::Write(const TRecoveryPass& pass, const std::atomic<bool>* stop) {
  TRecoveryWriteResult result;
  std::string staging;
  try {
    platform::ensurePrivateFolder(FFolder);
    const platform::FileLock lock(FFolder + "/" + std::string(kLockName));
    // Looked up under the lock and before the pointer changes, because copies to be reused are
    // taken from this folder.
    const std::string previous = CurrentPassFolder();
    staging = platform::createPrivateSubfolder(FFolder, std::string(kPassPrefix));
    result.Written.resize(pass.Documents.size());
    for (std::size_t index = 0; index < pass.Documents.size(); ++index) {
      // Raising `stop` leaves through the handler below, which removes the half-filled folder.
      if (stop != nullptr && stop->load(std::memory_order_relaxed)) throw platform::WriteStopped{};
      const TRecoveryDocument& document = pass.Documents[index];
      TRecoveryDocument& written = result.Written[index];
      const std::string name = "copy-" + std::to_string(index) + ".u16";
      const std::string path = staging + "/" + name;
      // A copy is renumbered as it is carried over: when an earlier tab was closed, "copy-3.u16"
      // may become "copy-2.u16". Its length and checksum are taken over unread, so the caller must
      // pass those belonging to that copy.
      if (!document.ReuseCopy.empty() && !previous.empty() && isCopyName(document.ReuseCopy)) {
        try {
          platform::linkFile(previous + "/" + document.ReuseCopy, path);
          written.Copy = name;
          written.CopyUnits = document.CopyUnits;
          written.CopyHash = document.CopyHash;
          continue;
        } catch (const std::exception&) {
          // Written anew below when the text is at hand.
        }
      }
      // Unmodified documents still get a block in the list, just no copy, as their text is in
      // their own file.
      if (!document.Modified) continue;
      // Reached when a carried copy could not be linked and no text was supplied, or for a
      // document given without either. The reason goes into the list and the pass continues.
      if (document.Text == nullptr) {
        written.CopyError = u"no copy of the text could be taken";
        continue;
      }
      const std::u16string& text = *document.Text;
      try {
        platform::writePrivateFile(
            path, {std::string_view(reinterpret_cast<const char*>(text.data()), text.size() * 2)}, stop);
        written.Copy = name;
        written.CopyUnits = text.size();
        written.CopyHash = RecoveryChecksum(text.data(), text.size());
      } catch (const platform::FileError& error) {
        // A file error here costs only this document its copy; the others are still written.
        // Exceptions of other types leave the loop and end the pass.
        written.CopyError = messageOf(error);
      }
    }
    const std::string listName(pass.SessionEnd ? kSessionEndList : kIdleList);
    const std::string list = formatList(pass, result.Written);
    // Written after the copies, because it records their names, lengths and checksums.
    platform::writePrivateFile(staging + "/" + listName, {list}, stop);
    platform::syncFolder(staging);
    // The turning point: until now readers find the previous pass, afterwards this one, so
    // everything must be on disk before it. The cut leaves the bare folder name,
    // "temp/pass-Ab12Cd" giving "pass-Ab12Cd"; CurrentPassFolder strips the line break again.
    platform::replacePrivateFile(FFolder + "/" + std::string(kPointerName), staging.substr(FFolder.size() + 1) + "\n");
    // Earlier passes, and those of writers killed half-way, are of no use now.
    for (const std::string& name : platform::folderNames(FFolder)) {
      const std::string folder = FFolder + "/" + name;
      if (isPassName(name) && folder != staging) platform::removeFlatFolder(folder);
    }
    result.Status = TRecoveryWriteResult::TStatus::Written;
  } catch (const platform::WriteStopped&) {
    // The calls that watch `stop` all come before the pointer is replaced, so the previous pass is
    // still the current one here.
    if (!staging.empty()) platform::removeFlatFolder(staging);
    result.Status = TRecoveryWriteResult::TStatus::Stopped;
    result.Written.clear();
  } catch (const std::exception& error) {
    // Still empty when the private folder, the lock or the new subfolder could not be had; then
    // there is nothing to remove.
    if (!staging.empty()) platform::removeFlatFolder(staging);
    result.Status = TRecoveryWriteResult::TStatus::Failed;
    result.Message = messageOf(error);
    result.Written.clear();
  }
  return result;
}

bool TRecoveryStore::MarkRestored() {
  const std::string folder = CurrentPassFolder();
  if (folder.empty()) return false;
  const std::string sessionEnd = folder + "/" + std::string(kSessionEndList);
  // Without a session-end list there is nothing to rename, so a second call also succeeds.
  if (!platform::isOwnRegularFile(sessionEnd)) return true;
  if (std::rename(sessionEnd.c_str(), (folder + "/" + std::string(kIdleList)).c_str()) != 0) return false;
  try {
    // A failed sync does not change the answer, as the rename itself has already taken effect.
    platform::syncFolder(folder);
  } catch (const std::exception&) {
  }
  return true;
}

std::optional<TRecoveryPass> TRecoveryStore::Read() const {
  const std::string folder = CurrentPassFolder();
  if (folder.empty()) return std::nullopt;
  TRecoveryPass pass;
  // The session-end list is tried first; if both were present, it would decide how the pass is
  // treated, as in HasWorkToRestore.
  std::string list = folder + "/" + std::string(kSessionEndList);
  pass.SessionEnd = platform::isOwnRegularFile(list);
  if (!pass.SessionEnd) list = folder + "/" + std::string(kIdleList);
  if (!platform::isOwnRegularFile(list)) return std::nullopt;
  TListSections sections;
  try {
    sections = parseList(readWhole(list));
  } catch (const std::exception&) {
    return std::nullopt;
  }
  for (std::size_t index = 0;; ++index) {
    const auto block = sections.find(std::to_string(index));
    if (block == sections.end()) break;
    TRecoveryDocument document = documentFromBlock(block->second);
    // A bad copy does not drop its document: it stays in the pass with CopyError set, so the
    // caller can still name it. A modified document with neither copy nor reason is given one.
    if (!document.Copy.empty()) readCopy(folder, document);
    else if (document.Modified && document.CopyError.empty()) document.CopyError = u"no copy was written";
    pass.Documents.push_back(std::move(document));
  }
  return pass;
}

void TRecoveryStore::Clear() {
  try {
    platform::ensurePrivateFolder(FFolder);
    const platform::FileLock lock(FFolder + "/" + std::string(kLockName));
    for (const std::string& name : platform::folderNames(FFolder)) {
      const std::string path = FFolder + "/" + name;
      // Pass folders go whole, and other plain files, the pointer included, go one by one. The
      // lock file is left because this function is holding it.
      if (isPassName(name)) {
        platform::removeFlatFolder(path);
      } else if (name != kLockName && platform::isOwnRegularFile(path)) {
        std::remove(path.c_str());
      }
    }
  } catch (const std::exception&) {
    // Emptying is a courtesy: what stays is found and replaced by the next pass.
  }
}

bool DiskFileChanged(const TRecoveryDocument& document, const std::optional<platform::FileStamp>& now) {
  // With no recorded stamp, or no file to compare with now, there is nothing to contradict, so
  // this is not a change.
  if (!document.DiskStamp || !now) return false;
  return document.DiskStamp->modifiedNs != now->modifiedNs ||
         (document.DiskStamp->size >= 0 && document.DiskStamp->size != now->size);
}

std::u16string EscapeListValue(std::u16string_view value) {
  std::u16string escaped;
  escaped.reserve(value.size());
  for (const char16_t c : value) {
    switch (c) {
      // The percent sign must be escaped too, or a name that already contains "%0A" would come
      // back with a line break. "a%0Ab" becomes "a%250Ab" and unescapes to "a%0Ab" again.
      case u'%': escaped += u"%25"; break;
      case u'\r': escaped += u"%0D"; break;
      case u'\n': escaped += u"%0A"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

namespace {

/** Replaces the escapes `%XX` of `codes` by their characters; any other "%" stays as it is. */
std::u16string unescape(std::u16string_view value, std::u16string_view codes) {
  std::u16string text;
  text.reserve(value.size());
  // One pass from left to right; characters already produced are not examined again, so "%250A"
  // gives "%0A" and stops there.
  for (std::size_t at = 0; at < value.size(); ++at) {
    if (value[at] == u'%' && at + 2 < value.size()) {
      const auto digit = [](char16_t c) -> int {
        if (c >= u'0' && c <= u'9') return c - u'0';
        if (c >= u'A' && c <= u'F') return c - u'A' + 10;
        if (c >= u'a' && c <= u'f') return c - u'a' + 10;
        return -1;
      };
      const int high = digit(value[at + 1]);
      const int low = digit(value[at + 2]);
      if (high >= 0 && low >= 0) {
        const auto c = static_cast<char16_t>(high * 16 + low);
        // Only characters the matching writer escapes are decoded: "%20" stays as it stands, which
        // keeps names in older, unescaped values intact.
        if (codes.find(c) != std::u16string_view::npos) {
          text += c;
          // Skips the two digits; the loop's own step passes the percent sign.
          at += 2;
          continue;
        }
      }
    }
    text += value[at];
  }
  return text;
}

}  // namespace

std::u16string UnescapeListValue(std::u16string_view value) { return unescape(value, u"%\r\n"); }

// Paths "a|b" and "c" give "a%7Cb|c", so every bare bar left in the value is a separator. An empty
// path adds no text of its own and is not returned by SplitOpenFiles.
std::u16string JoinOpenFiles(const std::vector<std::u16string>& paths) {
  std::u16string value;
  for (const std::u16string& path : paths) {
    if (!value.empty()) value += u'|';
    for (const char16_t c : path) {
      switch (c) {
        case u'%': value += u"%25"; break;
        case u'|': value += u"%7C"; break;
        case u'\r': value += u"%0D"; break;
        case u'\n': value += u"%0A"; break;
        default: value += c;
      }
    }
  }
  return value;
}

std::vector<std::u16string> SplitOpenFiles(std::u16string_view value) {
  std::vector<std::u16string> paths;
  while (!value.empty()) {
    const std::size_t bar = value.find(u'|');
    const std::u16string_view piece = value.substr(0, bar);
    // Unescaping comes after the cut at the bars; done before it, a "%7C" inside a name would turn
    // into a separator.
    if (!piece.empty()) paths.push_back(unescape(piece, u"%|\r\n"));
    if (bar == std::u16string_view::npos) break;
    value.remove_prefix(bar + 1);
  }
  return paths;
}

}  // namespace wexo::app
