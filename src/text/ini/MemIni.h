/** @file MemIni.h
 *  The INI classes the program keeps its own files with: TMemIniFileW, the in-memory table with
 *  a text encoding (the settings table Wexo.ini in UTF-16, the language table in UTF-8), and the
 *  write-through TIniFileW (large values of the syntax support lists) and TIniFileUTF16 (the
 *  language files while the main window lists them). */
#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "text/ini/IniEngine.h"
#include "text/ini/QXIniFiles.h"

namespace wexo {

class TStream;

/** The whole file in memory from creation to UpdateFile; reads and writes touch only memory.
 *  Section and key names compare ignoring case; values read as the profile functions read them
 *  (trimmed, one pair of enclosing quotes removed) and are written so that they read back
 *  unchanged. A file is read in any of the three byte-order marks or none, and written back
 *  whole and atomically in the table's encoding (with a byte-order mark, except for ANSI); lines
 *  the table does not change (comments too) are written back as read. Safe to use from several
 *  threads. */
class TMemIniFileW : public TCustomIniFile {
public:
  /** Loads `FileName` (a missing file gives an empty table). Throws platform::FileError when
   *  the file exists but cannot be read. Reading never writes the file. */
  explicit TMemIniFileW(const std::string& FileName, IniEncoding Encoding = IniEncoding::Utf8);

  using TCustomIniFile::ReadSections;
  /** The stored value; `Default` when it is empty or absent. */
  [[nodiscard]] std::u16string ReadString(std::u16string_view Section, std::u16string_view Ident,
                                          std::u16string_view Default) const override;
  TIniWriteResult WriteString(std::u16string_view Section, std::u16string_view Ident,
                              std::u16string_view Value) override;
  void ReadSection(std::u16string_view Section, TElWideStrings& Strings) const override;
  void ReadSections(TElWideStrings& Strings) const override;
  /** "name=value" for every key, and every other line but comments and blank lines. */
  void ReadSectionValues(std::u16string_view Section, TElWideStrings& Strings) const override;
  TIniWriteResult EraseSection(std::u16string_view Section) override;
  TIniWriteResult DeleteKey(std::u16string_view Section, std::u16string_view Ident) override;
  /** Writes the table to FileName atomically. A failure (a read-only file is refused with its
   *  own reason) leaves the file unchanged and the table with its changes. */
  TIniWriteResult UpdateFile() override;
  /** A key that is there, even with an empty value. */
  [[nodiscard]] bool ValueExists(std::u16string_view Section, std::u16string_view Ident) const override;

  /** Value := the stored value when it is not empty (true), else DefValue (false). */
  bool ReadWideString(std::u16string_view Key, std::u16string_view ValueName, std::u16string_view DefValue,
                      std::u16string& Value) const;
  /** ReadWideString with every "&" removed: a menu caption becomes a hint text. */
  bool ReadWideStringHint(std::u16string_view Key, std::u16string_view ValueName, std::u16string_view DefValue,
                          std::u16string& Value) const;
  TIniWriteResult WriteWideString(std::u16string_view Key, std::u16string_view ValueName, std::u16string_view Value);

  void Clear();
  /** The table's lines, as the file would hold them. */
  void GetStrings(TElWideStrings& List) const;
  /** Replaces the table with the lines of List. */
  void SetStrings(const TElWideStrings& List);
  /** The table's whole state, kept by a dialog that edits the table in place; Restore puts it
   *  back exactly (lines, comments and line breaks), without touching the file. */
  [[nodiscard]] IniDocument Snapshot() const;
  void Restore(const IniDocument& snapshot);
  /** FileName := the new name; the table is loaded from it again when Reload. */
  void Rename(const std::string& FileName, bool Reload);

  /** The form UpdateFile writes. */
  [[nodiscard]] IniTextFormat Format() const;
  /** Bytes of the file that could not be decoded when it was loaded. */
  [[nodiscard]] std::size_t InvalidBytes() const;

private:
  /** The stored value, empty values included. */
  [[nodiscard]] std::optional<std::u16string> StoredValue(std::u16string_view Section, std::u16string_view Ident) const;
  void Load();

  mutable std::mutex FMutex;
  IniTextFormat FFormat;
  IniDocument FDocument;
  std::size_t FInvalidBytes = 0;
};

/** The write-through INI for the syntax support lists, with the large-value reads. No value is
 *  ever cut short. */
class TIniFileW : public TQXIniFile {
public:
  using TQXIniFile::TQXIniFile;

  /** The stored value (empty when stored empty), Default when absent, empty when the file
   *  cannot be read. */
  [[nodiscard]] std::u16string ReadLargeString(std::u16string_view Section, std::u16string_view Ident,
                                               std::u16string_view Default) const;
  /** Value := ReadLargeString when not empty (true), else Default (false). */
  bool ReadLargeWideString(std::u16string_view Section, std::u16string_view Ident, std::u16string_view Default,
                           std::u16string& Value) const;
};

/** The write-through INI the main window lists language files with. Every read and write takes
 *  the object's lock. A file is read in whatever encoding it has and never rewritten by a read;
 *  writes store it as UTF-16 little-endian with the mark FF FE. */
class TIniFileUTF16 : public TQXIniFile {
public:
  /** A missing file is created holding the mark FF FE; an existing one is left as it is.
   *  Throws platform::SaveError when a missing file cannot be created. */
  explicit TIniFileUTF16(const std::string& sFile);

  using TCustomIniFile::ReadSections;
  [[nodiscard]] std::u16string ReadString(std::u16string_view Section, std::u16string_view Ident,
                                          std::u16string_view Default) const override;
  [[nodiscard]] std::u16string ReadStringEx(std::u16string_view Section, std::u16string_view Ident,
                                            std::u16string_view Default) const;
  /** Value := ReadString; always true. */
  bool ReadWideString(std::u16string_view Section, std::u16string_view Ident, std::u16string_view Default,
                      std::u16string& Value) const;
  void ReadSection(std::u16string_view Section, TElWideStrings& Strings) const override;
  void ReadSections(TElWideStrings& Strings) const override;
  void ReadSectionValues(std::u16string_view Section, TElWideStrings& Strings) const override;
  // The writes report a failure in their result; none raises.
  TIniWriteResult WriteString(std::u16string_view Section, std::u16string_view Ident,
                              std::u16string_view Value) override;
  TIniWriteResult WriteWideString(std::u16string_view Section, std::u16string_view Ident, std::u16string_view Value);
  TIniWriteResult DeleteKey(std::u16string_view Section, std::u16string_view Ident) override;
  TIniWriteResult EraseSection(std::u16string_view Section) override;

  [[nodiscard]] const std::string& FilePath() const noexcept { return FFilePath; }

protected:
  [[nodiscard]] const IniTextFormat* WriteFormat() const override { return &kIniUtf16Format; }

private:
  /** The result of a write the file refused: the message with its reason. */
  [[nodiscard]] static TIniWriteResult Refused(const EIniFileException& error);

  std::string FFilePath;
  mutable std::mutex FLock;
};

/** The byte-order mark at a stream's position: 0 none, 1 FF FE, 2 FE FF, 3 EF BB BF. A mark
 *  found is passed over; otherwise the stream stays where it was. */
[[nodiscard]] int DetectIniBom(TStream& Stream);

}  // namespace wexo
