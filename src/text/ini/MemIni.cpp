/** @file MemIni.cpp */
#include "text/ini/MemIni.h"

#include <algorithm>
#include <array>

#include "platform/File.h"
#include "platform/SafeSave.h"
#include "text/strings/Streams.h"

namespace wexo {

namespace {
// The encoding is the one the caller asked for, not the one found in the file: Load never touches
// FFormat, so a file read in another encoding is still saved in this one. The second member is
// false for Ansi alone.
IniTextFormat formatOf(IniEncoding encoding) noexcept {
  return IniTextFormat{encoding, encoding != IniEncoding::Ansi, 0};
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// TMemIniFileW

TMemIniFileW::TMemIniFileW(const std::string& FileName, IniEncoding Encoding)
    : TCustomIniFile(FileName), FFormat(formatOf(Encoding)) {
  // No lock is needed here, as no other thread can hold the object yet.
  Load();
}

// Takes no lock itself: Rename calls it with FMutex already held, and a std::mutex must not be
// locked twice by one thread.
void TMemIniFileW::Load() {
  // Everything is read into a local first, so an exception from loadIniFile leaves the table and
  // its count as they were. With an empty file name the local stays as constructed and the table
  // becomes empty.
  IniFileContent content;
  if (!FFileName.empty()) content = loadIniFile(FFileName);
  FDocument = std::move(content.document);
  FInvalidBytes = content.invalidBytes;
}

// The string is built while the lock is held, so the result stays valid whatever another thread
// does to the table afterwards.
std::optional<std::u16string> TMemIniFileW::StoredValue(std::u16string_view Section, std::u16string_view Ident) const {
  const std::scoped_lock lock(FMutex);
  const auto value = FDocument.value(Section, Ident);
  if (!value) return std::nullopt;
  return std::u16string(*value);
}

// A key stored empty reads as Default, just like an absent one; ValueExists tells the two apart.
std::u16string TMemIniFileW::ReadString(std::u16string_view Section, std::u16string_view Ident,
                                        std::u16string_view Default) const {
  auto value = StoredValue(Section, Ident);
  if (!value || value->empty()) return std::u16string(Default);
  return std::move(*value);
}

// Changes memory only and so returns the default result; a disk failure can show up only in
// UpdateFile.
TIniWriteResult TMemIniFileW::WriteString(std::u16string_view Section, std::u16string_view Ident,
                                          std::u16string_view Value) {
  const std::scoped_lock lock(FMutex);
  FDocument.setValue(Section, Ident, Value);
  return {};
}

// The names are collected under the lock, but Strings is filled after it is released. Code set off
// by filling the list can therefore call this table again without a deadlock. ReadSections,
// ReadSectionValues and GetStrings keep the same order.
void TMemIniFileW::ReadSection(std::u16string_view Section, TElWideStrings& Strings) const {
  std::vector<std::u16string> names;
  {
    const std::scoped_lock lock(FMutex);
    names = FDocument.keyNames(Section);
  }
  assignIniList(Strings, names);
}

void TMemIniFileW::ReadSections(TElWideStrings& Strings) const {
  std::vector<std::u16string> names;
  {
    const std::scoped_lock lock(FMutex);
    names = FDocument.sectionNames();
  }
  assignIniList(Strings, names);
}

void TMemIniFileW::ReadSectionValues(std::u16string_view Section, TElWideStrings& Strings) const {
  std::vector<std::u16string> lines;
  {
    const std::scoped_lock lock(FMutex);
    lines = FDocument.sectionLines(Section);
  }
  assignIniList(Strings, lines);
}

TIniWriteResult TMemIniFileW::EraseSection(std::u16string_view Section) {
  const std::scoped_lock lock(FMutex);
  FDocument.eraseSection(Section);
  return {};
}

TIniWriteResult TMemIniFileW::DeleteKey(std::u16string_view Section, std::u16string_view Ident) {
  const std::scoped_lock lock(FMutex);
  FDocument.deleteKey(Section, Ident);
  return {};
}

// The lock is held for the whole save, so the file gets one consistent state and other threads
// wait meanwhile. Only the two exception types below become a failed result; any other reaches the
// caller.
TIniWriteResult TMemIniFileW::UpdateFile() {
  const std::scoped_lock lock(FMutex);
  try {
    // The format may turn from ANSI into UTF-8 only once the file holds it.
    IniTextFormat format = FFormat;
    saveIniFile(FFileName, FDocument, format);
    FFormat = format;
  } catch (const platform::SaveError& error) {
    return TIniWriteResult::Failed(error);
  } catch (const platform::FileError& error) {
    return TIniWriteResult::Failed(error);
  }
  return {};
}

// Asks StoredValue rather than ReadString, because ReadString would hide a key whose value is
// empty.
bool TMemIniFileW::ValueExists(std::u16string_view Section, std::u16string_view Ident) const {
  return StoredValue(Section, Ident).has_value();
}

bool TMemIniFileW::ReadWideString(std::u16string_view Key, std::u16string_view ValueName, std::u16string_view DefValue,
                                  std::u16string& Value) const {
  auto stored = StoredValue(Key, ValueName);
  if (stored && !stored->empty()) {
    Value = std::move(*stored);
    return true;
  }
  Value = DefValue;
  return false;
}

// The "&" is removed from DefValue too when that was used: "&Open" gives "Open" either way. The
// result still tells where the text came from, so a stored "&" gives an empty Value and true.
bool TMemIniFileW::ReadWideStringHint(std::u16string_view Key, std::u16string_view ValueName,
                                      std::u16string_view DefValue, std::u16string& Value) const {
  const bool found = ReadWideString(Key, ValueName, DefValue, Value);
  std::erase(Value, u'&');
  return found;
}

// WriteString takes the lock; locking here as well would deadlock.
TIniWriteResult TMemIniFileW::WriteWideString(std::u16string_view Key, std::u16string_view ValueName,
                                              std::u16string_view Value) {
  return WriteString(Key, ValueName, Value);
}

// The file name, the format and the invalid byte count stay, so a following UpdateFile writes the
// emptied table over the same file.
void TMemIniFileW::Clear() {
  const std::scoped_lock lock(FMutex);
  FDocument.clear();
}

void TMemIniFileW::GetStrings(TElWideStrings& List) const {
  std::u16string text;
  {
    const std::scoped_lock lock(FMutex);
    text = FDocument.text();
  }
  std::vector<std::u16string> lines;
  // Each line is a view, so it is copied into a string of its own before the list is filled.
  for (const std::u16string_view line : splitIniLines(text)) lines.emplace_back(line);
  assignIniList(List, lines);
}

void TMemIniFileW::SetStrings(const TElWideStrings& List) {
  std::u16string text;
  // Every line gets a CR LF, the last one too: "a" and "b" become "a\r\nb\r\n", and an empty list
  // gives an empty text. List is read before the lock is taken.
  for (int i = 0; i < List.Count(); ++i) text.append(List.Get(i)).append(u"\r\n");
  const std::scoped_lock lock(FMutex);
  FDocument.setText(text);
}

IniDocument TMemIniFileW::Snapshot() const {
  const std::scoped_lock lock(FMutex);
  return FDocument;
}

// Only the lines go back; a name set by Rename since the snapshot stays in force.
void TMemIniFileW::Restore(const IniDocument& snapshot) {
  const std::scoped_lock lock(FMutex);
  FDocument = snapshot;
}

// Without Reload the table keeps its lines, and the next UpdateFile writes them under the new
// name.
void TMemIniFileW::Rename(const std::string& FileName, bool Reload) {
  const std::scoped_lock lock(FMutex);
  // Must come before Load, which takes the name from this field.
  FFileName = FileName;
  if (Reload) Load();
}

IniTextFormat TMemIniFileW::Format() const {
  const std::scoped_lock lock(FMutex);
  return FFormat;
}

// Counts for the last load only; Clear, SetStrings and Restore leave it alone.
std::size_t TMemIniFileW::InvalidBytes() const {
  const std::scoped_lock lock(FMutex);
  return FInvalidBytes;
}

// ---------------------------------------------------------------------------------------------
// TIniFileW

std::u16string TIniFileW::ReadLargeString(std::u16string_view Section, std::u16string_view Ident,
                                          std::u16string_view Default) const {
  // An unreadable file gives an empty text, not Default, which is returned only for an absent key.
  try {
    const std::optional<std::u16string> value = getProfileString(FFileName, Section, Ident);
    return value ? *value : std::u16string(Default);
  } catch (const platform::FileError&) {
    return {};
  }
}

// True does not prove that the key exists: an absent key with Default "x" gives "x" and true.
// False comes with an empty stored value, an unreadable file or an empty Default.
bool TIniFileW::ReadLargeWideString(std::u16string_view Section, std::u16string_view Ident,
                                    std::u16string_view Default, std::u16string& Value) const {
  std::u16string value = ReadLargeString(Section, Ident, Default);
  if (!value.empty()) {
    Value = std::move(value);
    return true;
  }
  Value = Default;
  return false;
}

// ---------------------------------------------------------------------------------------------
// TIniFileUTF16

TIniFileUTF16::TIniFileUTF16(const std::string& sFile) : TQXIniFile(sFile), FFilePath(sFile) {
  // An existing file is read as it is, whatever its encoding: a read never rewrites it.
  if (!platform::fileExists(sFile)) platform::writeFileSafely(sFile, "\xFF\xFE");
}

std::u16string TIniFileUTF16::ReadString(std::u16string_view Section, std::u16string_view Ident,
                                         std::u16string_view Default) const {
  const std::scoped_lock lock(FLock);
  // The qualified call reaches the base directly; an unqualified one would come back here and lock
  // FLock twice.
  return TQXIniFile::ReadString(Section, Ident, Default);
}

std::u16string TIniFileUTF16::ReadStringEx(std::u16string_view Section, std::u16string_view Ident,
                                           std::u16string_view Default) const {
  return ReadString(Section, Ident, Default);
}

bool TIniFileUTF16::ReadWideString(std::u16string_view Section, std::u16string_view Ident, std::u16string_view Default,
                                   std::u16string& Value) const {
  Value = ReadString(Section, Ident, Default);
  return true;
}

// FLock is held until Strings is filled, so nothing run by filling it may call this object's
// locking methods on the same thread.
void TIniFileUTF16::ReadSection(std::u16string_view Section, TElWideStrings& Strings) const {
  const std::scoped_lock lock(FLock);
  TQXIniFile::ReadSection(Section, Strings);
}

void TIniFileUTF16::ReadSections(TElWideStrings& Strings) const {
  const std::scoped_lock lock(FLock);
  TQXIniFile::ReadSections(Strings);
}

void TIniFileUTF16::ReadSectionValues(std::u16string_view Section, TElWideStrings& Strings) const {
  const std::scoped_lock lock(FLock);
  TQXIniFile::ReadSectionValues(Section, Strings);
}

TIniWriteResult TIniFileUTF16::WriteString(std::u16string_view Section, std::u16string_view Ident,
                                           std::u16string_view Value) {
  const std::scoped_lock lock(FLock);
  try {
    // The return stays inside the try so that a refusal by the base becomes a result for the
    // caller.
    return TQXIniFile::WriteString(Section, Ident, Value);
  } catch (const EIniFileException& error) {
    return Refused(error);
  }
}

TIniWriteResult TIniFileUTF16::WriteWideString(std::u16string_view Section, std::u16string_view Ident,
                                               std::u16string_view Value) {
  return WriteString(Section, Ident, Value);
}

TIniWriteResult TIniFileUTF16::DeleteKey(std::u16string_view Section, std::u16string_view Ident) {
  const std::scoped_lock lock(FLock);
  return TQXIniFile::DeleteKey(Section, Ident);
}

TIniWriteResult TIniFileUTF16::EraseSection(std::u16string_view Section) {
  const std::scoped_lock lock(FLock);
  try {
    return TQXIniFile::EraseSection(Section);
  } catch (const EIniFileException& error) {
    return Refused(error);
  }
}

// Appends the reason to the message, as "message: reason", and carries over whether the target is
// read-only.
TIniWriteResult TIniFileUTF16::Refused(const EIniFileException& error) {
  TIniWriteResult result = TIniWriteResult::Failed(error);
  result.Message.append(": ").append(error.Reason());
  result.ReadOnlyTarget = error.ReadOnlyTarget();
  return result;
}

// ---------------------------------------------------------------------------------------------

int DetectIniBom(TStream& Stream) {
  // The mark is looked for at the current position, which need not be the start of the stream.
  const std::int64_t start = Stream.GetPosition();
  const std::int64_t remaining = Stream.GetSize() - start;
  std::array<unsigned char, 3> mark{};
  // The size is checked first so that no read asks for more than is left; with one byte left both
  // tests are skipped and the result is 0.
  if (remaining >= 2) {
    Stream.ReadBuffer(mark.data(), 2);
    if (mark[0] == 0xFF && mark[1] == 0xFE) return 1;
    if (mark[0] == 0xFE && mark[1] == 0xFF) return 2;
    // Without going back, the next read would start at the third byte and miss EF BB BF.
    Stream.SetPosition(start);
  }
  if (remaining >= 3) {
    Stream.ReadBuffer(mark.data(), 3);
    if (mark[0] == 0xEF && mark[1] == 0xBB && mark[2] == 0xBF) return 3;
    Stream.SetPosition(start);
  }
  return 0;
}

}  // namespace wexo
