/** @file MemIni.h
 *  The INI classes the program keeps its own files with: TMemIniFileW, the in-memory table with
 *  a text encoding (the settings table Wexo.ini in UTF-16, the language table in UTF-8). */
#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "text/IniEngine.h"

namespace wexo {

/** The whole file in memory from creation to UpdateFile; reads and writes touch only memory.
 *  Section and key names compare ignoring case; a file is read in any of the three byte-order
 *  marks or none, and written back whole and atomically in the table's encoding (a byte-order
 *  mark included, except for ANSI). Lines the table does not change are written back as read.
 *  Safe to use from several threads. */
class TMemIniFileW {
public:
  /** Loads `FileName` (a missing file gives an empty table). Throws platform::FileError when
   *  the file exists but cannot be read. */
  explicit TMemIniFileW(const std::string& FileName, IniEncoding Encoding = IniEncoding::Utf8);
  TMemIniFileW(const TMemIniFileW&) = delete;
  TMemIniFileW& operator=(const TMemIniFileW&) = delete;
  virtual ~TMemIniFileW() = default;

  /** The stored value; `Default` when it is empty or absent. */
  [[nodiscard]] virtual std::u16string ReadString(std::u16string_view Section, std::u16string_view Ident,
                                                  std::u16string_view Default) const;
  virtual void WriteString(std::u16string_view Section, std::u16string_view Ident, std::u16string_view Value);
  [[nodiscard]] int ReadInteger(std::u16string_view Section, std::u16string_view Ident, int Default) const;
  void WriteInteger(std::u16string_view Section, std::u16string_view Ident, int Value);
  [[nodiscard]] bool ReadBool(std::u16string_view Section, std::u16string_view Ident, bool Default) const;
  void WriteBool(std::u16string_view Section, std::u16string_view Ident, bool Value);

  /** Value := the stored value when it is not empty (true), else DefValue (false). */
  bool ReadWideString(std::u16string_view Key, std::u16string_view ValueName, std::u16string_view DefValue,
                      std::u16string& Value) const;
  /** ReadWideString with every "&" removed: a menu caption becomes a hint text. */
  bool ReadWideStringHint(std::u16string_view Key, std::u16string_view ValueName, std::u16string_view DefValue,
                          std::u16string& Value) const;
  void WriteWideString(std::u16string_view Key, std::u16string_view ValueName, std::u16string_view Value);

  [[nodiscard]] bool SectionExists(std::u16string_view Section) const;
  [[nodiscard]] bool ValueExists(std::u16string_view Section, std::u16string_view Ident) const;
  void DeleteKey(std::u16string_view Section, std::u16string_view Ident);
  void EraseSection(std::u16string_view Section);
  void Clear();

  /** Writes the table to FileName atomically. Throws platform::SaveError (a read-only file is
   *  refused with its own reason); the file is then unchanged. */
  void UpdateFile();
  /** FileName := the new name; the table is loaded from it again when Reload. */
  void Rename(const std::string& FileName, bool Reload);

  [[nodiscard]] std::string FileName() const;
  [[nodiscard]] IniTextFormat Format() const;
  /** Bytes of the file that could not be decoded when it was loaded. */
  [[nodiscard]] std::size_t InvalidBytes() const;

protected:
  /** The stored value as the framework holds it: empty values included. */
  [[nodiscard]] std::optional<std::u16string> StoredValue(std::u16string_view Section, std::u16string_view Ident) const;
  void Load();

  mutable std::mutex FMutex;
  std::string FFileName;
  IniTextFormat FFormat;
  IniDocument FDocument;
  std::size_t FInvalidBytes = 0;
};

}  // namespace wexo
