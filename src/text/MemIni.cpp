/** @file MemIni.cpp */
#include "text/MemIni.h"

#include <algorithm>

#include "text/IniValues.h"

namespace wexo {

namespace {
// The second field asks for a byte-order mark: true for UTF-8 and UTF-16, false for ANSI. The
// format depends on the constructor's argument alone, so a file read in another encoding is still
// written back in this one.
IniTextFormat formatOf(IniEncoding encoding) noexcept {
  return IniTextFormat{encoding, encoding != IniEncoding::Ansi, 0};
}
}  // namespace

TMemIniFileW::TMemIniFileW(const std::string& FileName, IniEncoding Encoding)
    : FFileName(FileName), FFormat(formatOf(Encoding)) {
  Load();
}

// Takes no lock itself: FMutex is not recursive and Rename calls this while holding it. The
// constructor needs none, as no other thread can have the object yet.
void TMemIniFileW::Load() {
  if (FFileName.empty()) {
    FDocument.clear();
    FInvalidBytes = 0;
    return;
  }
  // Reading into a local first means that a throw here leaves the table and its count of invalid
  // bytes as they were.
  IniFileContent content = loadIniFile(FFileName);
  FDocument = std::move(content.document);
  FInvalidBytes = content.invalidBytes;
}

std::optional<std::u16string> TMemIniFileW::StoredValue(std::u16string_view Section, std::u16string_view Ident) const {
  const std::scoped_lock lock(FMutex);
  const auto value = FDocument.value(Section, Ident);
  if (!value) return std::nullopt;
  // Copied while the lock is held, so the result stays valid when another thread changes or clears
  // the table afterwards.
  return std::u16string(*value);
}

// ReadInteger and ReadBool come through this virtual method, so an override changes them too;
// ReadWideString goes to StoredValue directly and is not affected.
std::u16string TMemIniFileW::ReadString(std::u16string_view Section, std::u16string_view Ident,
                                        std::u16string_view Default) const {
  auto value = StoredValue(Section, Ident);
  if (!value || value->empty()) return std::u16string(Default);
  return std::move(*value);
}

void TMemIniFileW::WriteString(std::u16string_view Section, std::u16string_view Ident, std::u16string_view Value) {
  const std::scoped_lock lock(FMutex);
  FDocument.setValue(Section, Ident, Value);
}

int TMemIniFileW::ReadInteger(std::u16string_view Section, std::u16string_view Ident, int Default) const {
  // An absent or empty value reaches the parser as empty text, and whatever the parser rejects
  // gives Default.
  return parseIniInteger(ReadString(Section, Ident, u"")).value_or(Default);
}

void TMemIniFileW::WriteInteger(std::u16string_view Section, std::u16string_view Ident, int Value) {
  WriteString(Section, Ident, formatIniInteger(Value));
}

bool TMemIniFileW::ReadBool(std::u16string_view Section, std::u16string_view Ident, bool Default) const {
  // Any number but zero counts as true, so a stored 2 reads as true; text that is no number gives
  // Default.
  return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TMemIniFileW::WriteBool(std::u16string_view Section, std::u16string_view Ident, bool Value) {
  WriteString(Section, Ident, Value ? u"1" : u"0");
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

bool TMemIniFileW::ReadWideStringHint(std::u16string_view Key, std::u16string_view ValueName,
                                      std::u16string_view DefValue, std::u16string& Value) const {
  const bool found = ReadWideString(Key, ValueName, DefValue, Value);
  // Applies to the default text as well: "&Open" becomes "Open". The result still tells only
  // whether a stored value was found.
  std::erase(Value, u'&');
  return found;
}

void TMemIniFileW::WriteWideString(std::u16string_view Key, std::u16string_view ValueName, std::u16string_view Value) {
  WriteString(Key, ValueName, Value);
}

bool TMemIniFileW::SectionExists(std::u16string_view Section) const {
  const std::scoped_lock lock(FMutex);
  return FDocument.hasSection(Section);
}

bool TMemIniFileW::ValueExists(std::u16string_view Section, std::u16string_view Ident) const {
  // A key stored with an empty value exists here, although ReadString answers it with the default.
  return StoredValue(Section, Ident).has_value();
}

void TMemIniFileW::DeleteKey(std::u16string_view Section, std::u16string_view Ident) {
  const std::scoped_lock lock(FMutex);
  FDocument.deleteKey(Section, Ident);
}

void TMemIniFileW::EraseSection(std::u16string_view Section) {
  const std::scoped_lock lock(FMutex);
  FDocument.eraseSection(Section);
}

// Empties only the memory table; the file keeps its content until UpdateFile.
void TMemIniFileW::Clear() {
  const std::scoped_lock lock(FMutex);
  FDocument.clear();
}

void TMemIniFileW::UpdateFile() {
  // Held until the file is written, so no other thread can change the table halfway through a
  // save; readers wait as well.
  const std::scoped_lock lock(FMutex);
  saveIniFile(FFileName, FDocument, FFormat);
}

void TMemIniFileW::Rename(const std::string& FileName, bool Reload) {
  const std::scoped_lock lock(FMutex);
  FFileName = FileName;
  // Reloading drops changes not yet saved. Without it the table stays as it is, and the next
  // UpdateFile writes it under the new name.
  if (Reload) Load();
}

std::string TMemIniFileW::FileName() const {
  const std::scoped_lock lock(FMutex);
  return FFileName;
}

IniTextFormat TMemIniFileW::Format() const {
  const std::scoped_lock lock(FMutex);
  return FFormat;
}

std::size_t TMemIniFileW::InvalidBytes() const {
  const std::scoped_lock lock(FMutex);
  return FInvalidBytes;
}

}  // namespace wexo
