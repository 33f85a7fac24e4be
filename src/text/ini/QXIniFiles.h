/** @file QXIniFiles.h
 *  The editor library's INI family: the abstract TCustomIniFile with the typed readers and
 *  writers, the in-memory TQXMemIniFile, the write-through TQXIniFile, and the hashed string
 *  list (with its hash table) that keyword, highlight and find lookups use. */
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "text/ini/IniEngine.h"
#include "text/ini/IniValues.h"
#include "text/strings/QXUnicodeStrings.h"

namespace wexo {

class TStream;

inline constexpr const char* SIniFileWriteError = "Unable to write to %s";

/** A write the INI file refused: "Unable to write to <file>". Reason() tells why. */
class EIniFileException : public std::runtime_error {
public:
  EIniFileException(const std::string& FileName, std::string Reason, bool ReadOnlyTarget = false);
  [[nodiscard]] const std::string& Reason() const noexcept { return FReason; }
  /** The file is read-only: the host may ask the user and try again. */
  [[nodiscard]] bool ReadOnlyTarget() const noexcept { return FReadOnlyTarget; }

private:
  std::string FReason;
  bool FReadOnlyTarget = false;
};

/** What the writes that report no error of their own return: whether the change reached the
 *  file (for the in-memory classes: the table), and why not. Callers check it and show Message. */
struct TIniWriteResult {
  bool Ok = true;
  bool ReadOnlyTarget = false;  // refused because the file is read-only: the host may ask and retry
  std::string Message;          // empty when Ok

  [[nodiscard]] explicit operator bool() const noexcept { return Ok; }
  /** The result of a write that failed with `error` (a platform::SaveError or FileError). */
  [[nodiscard]] static TIniWriteResult Failed(const std::exception& error);
};

class TCustomIniFile {
public:
  explicit TCustomIniFile(std::string FileName) : FFileName(std::move(FileName)) {}
  TCustomIniFile(const TCustomIniFile&) = delete;
  TCustomIniFile& operator=(const TCustomIniFile&) = delete;
  virtual ~TCustomIniFile() = default;

  [[nodiscard]] const std::string& FileName() const noexcept { return FFileName; }

  [[nodiscard]] virtual std::u16string ReadString(std::u16string_view Section, std::u16string_view Ident,
                                                  std::u16string_view Default) const = 0;
  virtual TIniWriteResult WriteString(std::u16string_view Section, std::u16string_view Ident,
                                      std::u16string_view Value) = 0;
  /** Decimal, or hexadecimal after "0x"/"0X"; Default for anything that is not a number. */
  [[nodiscard]] virtual int ReadInteger(std::u16string_view Section, std::u16string_view Ident, int Default) const;
  virtual TIniWriteResult WriteInteger(std::u16string_view Section, std::u16string_view Ident, int Value);
  /** Any number but 0 is true. */
  [[nodiscard]] virtual bool ReadBool(std::u16string_view Section, std::u16string_view Ident, bool Default) const;
  virtual TIniWriteResult WriteBool(std::u16string_view Section, std::u16string_view Ident, bool Value);
  /** Decodes the stored hexadecimal text into Value at its position; returns the size of the
   *  stream written into minus that position (0 for an empty value). */
  virtual int ReadBinaryStream(std::u16string_view Section, std::u16string_view Name, TStream& Value) const;
  // Dates, times and floats are written in the invariant form and read in it first, then in
  // the locale's form; what converts in neither gives Default.
  [[nodiscard]] virtual TDateTime ReadDate(std::u16string_view Section, std::u16string_view Name, TDateTime Default) const;
  [[nodiscard]] virtual TDateTime ReadDateTime(std::u16string_view Section, std::u16string_view Name, TDateTime Default) const;
  [[nodiscard]] virtual double ReadFloat(std::u16string_view Section, std::u16string_view Name, double Default) const;
  [[nodiscard]] virtual TDateTime ReadTime(std::u16string_view Section, std::u16string_view Name, TDateTime Default) const;
  /** The stream's bytes from its position to its end, as hexadecimal text. */
  virtual TIniWriteResult WriteBinaryStream(std::u16string_view Section, std::u16string_view Name, TStream& Value);
  virtual TIniWriteResult WriteDate(std::u16string_view Section, std::u16string_view Name, TDateTime Value);
  virtual TIniWriteResult WriteDateTime(std::u16string_view Section, std::u16string_view Name, TDateTime Value);
  virtual TIniWriteResult WriteFloat(std::u16string_view Section, std::u16string_view Name, double Value);
  virtual TIniWriteResult WriteTime(std::u16string_view Section, std::u16string_view Name, TDateTime Value);
  /** The key names of a section; the list is cleared first. */
  virtual void ReadSection(std::u16string_view Section, TElWideStrings& Strings) const = 0;
  /** The section names; the list is cleared first. */
  virtual void ReadSections(TElWideStrings& Strings) const = 0;
  /** The section names that begin with `Section`, ignoring case. */
  virtual void ReadSections(std::u16string_view Section, TElWideStrings& Strings) const;
  /** The lines of a section ("name=value"); the list is cleared first. */
  virtual void ReadSectionValues(std::u16string_view Section, TElWideStrings& Strings) const = 0;
  virtual TIniWriteResult EraseSection(std::u16string_view Section) = 0;
  virtual TIniWriteResult DeleteKey(std::u16string_view Section, std::u16string_view Ident) = 0;
  /** Writes what the object holds in memory to the file (nothing to do for the write-through
   *  classes). A failure leaves the file as it was and the object's changes in place. */
  virtual TIniWriteResult UpdateFile() = 0;
  [[nodiscard]] virtual bool ValueExists(std::u16string_view Section, std::u16string_view Ident) const;
  /** The section has at least one key. */
  [[nodiscard]] bool SectionExists(std::u16string_view Section) const;

protected:
  std::string FFileName;
};

struct THashItem {
  THashItem* Next = nullptr;
  std::u16string Key;
  std::int32_t Value = 0;
};

/** A chained hash table of strings to numbers. Equal keys are not merged: the newest is found
 *  first. */
class TStringHash {
public:
  explicit TStringHash(std::size_t Size = 256);
  TStringHash(const TStringHash&) = delete;
  TStringHash& operator=(const TStringHash&) = delete;
  virtual ~TStringHash();

  void Add(std::u16string_view Key, std::int32_t Value);
  void Clear();
  void Remove(std::u16string_view Key);
  bool Modify(std::u16string_view Key, std::int32_t Value);
  /** -1 when absent. */
  [[nodiscard]] std::int32_t ValueOf(std::u16string_view Key) const;
  /** Looks up the `len` units at PKey without making a string; -1 when absent. Without bCase
   *  the hash folds only A-Z, and a unit matches the key's unit or its lower- or upper-case
   *  form. */
  [[nodiscard]] std::int32_t PValueOf(const char16_t* PKey, std::size_t len, bool bCase) const;
  [[nodiscard]] std::size_t BucketCount() const noexcept { return FBucketCount; }

protected:
  /** h := (h rotated left by 2) xor unit, over the key's UTF-16 units. */
  [[nodiscard]] static std::uint32_t HashOf(std::u16string_view Key) noexcept;
  /** The link that points at the first item of the key, or at the chain's end. */
  [[nodiscard]] THashItem** Find(std::u16string_view Key) const;

  std::unique_ptr<THashItem*[]> Buckets;
  std::size_t FBucketCount = 0;
};

/** A string list whose IndexOf and IndexOfName are hash lookups. The hashes are built on the
 *  first lookup after a change; case-insensitive lookups fold only A-Z. Lookups build the
 *  hashes inside const calls, so one list belongs to one thread at a time. */
class THashedStringList : public TElWideStringList {
public:
  THashedStringList() = default;
  ~THashedStringList() override;

  /** The highest index among equal entries, -1 when none. */
  [[nodiscard]] int IndexOf(std::u16string_view S) const override;
  [[nodiscard]] int IndexOfName(std::u16string_view Name) const override;
  /** The index of the entry equal to the `len` units at P, -1 when none. */
  [[nodiscard]] int PIndexOf(const char16_t* P, std::size_t len) const;
  void Changed() override;
  /** A number the entries of no list have had in any other state: a new one at construction
   *  and at every change, so that a table made from the entries tells whether they still
   *  stand without reading them. */
  [[nodiscard]] std::uint64_t Stamp() const noexcept { return FStamp; }
  /** A copy with the same entries, copies of the objects and the same options. */
  [[nodiscard]] std::unique_ptr<TObject> Clone() const override;

protected:
  void UpdateValueHash() const;
  void UpdateNameHash() const;

  mutable std::unique_ptr<TStringHash> FValueHash;
  mutable std::unique_ptr<TStringHash> FNameHash;
  mutable bool FValueHashValid = false;
  mutable bool FNameHashValid = false;

private:
  // The case setting each hash was built with: the setter does not announce a change.
  mutable bool FValueHashCaseSensitive = false;
  mutable bool FNameHashCaseSensitive = false;
  std::uint64_t FStamp = NextStamp();
  static std::uint64_t NextStamp() noexcept;
};

/** A section of TQXMemIniFile: its lines, and the comments and blank lines read with it, which
 *  lookups never see but UpdateFile writes back where they stood. */
class TQXIniSection : public THashedStringList {
public:
  /** A comment or blank line standing before line `Before` of the section (kAtEnd: after the
   *  last line, so that lines added later come before it). */
  struct TKeptLine {
    std::size_t Before = 0;
    std::u16string Text;
  };
  static constexpr std::size_t kAtEnd = SIZE_MAX;

  std::vector<TKeptLine> Kept;
};

/** The whole file in memory: section names in FSections, each with its lines as an owned
 *  TQXIniSection. Names compare ignoring A-Z case unless CaseSensitive. UpdateFile writes UTF-16
 *  little-endian with the mark FF FE, atomically, keeping the comments and blank lines it read
 *  and the lines before the first section (a user's file is theirs). */
class TQXMemIniFile : public TCustomIniFile {
public:
  /** Loads the file when it exists. Throws platform::FileError when it cannot be read. */
  explicit TQXMemIniFile(const std::string& FileName);
  ~TQXMemIniFile() override;

  using TCustomIniFile::ReadSections;
  [[nodiscard]] std::u16string ReadString(std::u16string_view Section, std::u16string_view Ident,
                                          std::u16string_view Default) const override;
  TIniWriteResult WriteString(std::u16string_view Section, std::u16string_view Ident,
                              std::u16string_view Value) override;
  void ReadSection(std::u16string_view Section, TElWideStrings& Strings) const override;
  /** The section names, each with a copy of its lines attached (the list owns its objects). */
  void ReadSections(TElWideStrings& Strings) const override;
  void ReadSectionValues(std::u16string_view Section, TElWideStrings& Strings) const override;
  TIniWriteResult EraseSection(std::u16string_view Section) override;
  TIniWriteResult DeleteKey(std::u16string_view Section, std::u16string_view Ident) override;
  /** Writes the file atomically, with the comments, blank lines and the lines before the first
   *  section it was read with. A failure leaves the file unchanged. */
  TIniWriteResult UpdateFile() override;

  void Clear();
  void GetStrings(TElWideStrings& List) const;
  void SetStrings(const TElWideStrings& List);
  void Rename(const std::string& FileName, bool Reload);
  void RenameSection(std::u16string_view OldName, std::u16string_view NewName);
  void SetSection(std::u16string_view Section, const TElWideStrings& List, bool bAddKey);
  /** Sorts the section's lines ignoring case; the section moves to the end. */
  void SortSection(std::u16string_view Section);
  void ReadSectionNames(std::u16string_view Section, TElWideStrings& Strings, bool bAddToList) const;
  void MoveSectionDown(std::u16string_view section, int index);
  void MoveSectionUp(std::u16string_view section, int index);
  [[nodiscard]] bool CaseSensitive() const noexcept { return FSections.CaseSensitive(); }
  void SetCaseSensitive(bool Value);

private:
  TQXIniSection& AddSection(std::u16string_view Section);
  [[nodiscard]] TQXIniSection* SectionList(std::u16string_view Section) const;
  void LoadValues();

  THashedStringList FSections;  // each section's name, with its TQXIniSection as object
  std::vector<std::u16string> FPreamble;  // the lines before the first section, written back as read
};

/** The profile-style INI: every read and write goes to the file at once (reads share one parse
 *  per file while it stays unchanged on disk). Writes keep the file's encoding and are atomic;
 *  WriteString and EraseSection raise EIniFileException when they fail, DeleteKey reports it in
 *  its result. No value or name list is ever cut short. */
class TQXIniFile : public TCustomIniFile {
public:
  explicit TQXIniFile(const std::string& FileName) : TCustomIniFile(FileName) {}

  using TCustomIniFile::ReadSections;
  [[nodiscard]] std::u16string ReadString(std::u16string_view Section, std::u16string_view Ident,
                                          std::u16string_view Default) const override;
  /** Raises EIniFileException when the file cannot be written. */
  TIniWriteResult WriteString(std::u16string_view Section, std::u16string_view Ident,
                              std::u16string_view Value) override;
  void ReadSection(std::u16string_view Section, TElWideStrings& Strings) const override;
  void ReadSections(TElWideStrings& Strings) const override;
  void ReadSectionValues(std::u16string_view Section, TElWideStrings& Strings) const override;
  /** Raises EIniFileException when the file cannot be written. */
  TIniWriteResult EraseSection(std::u16string_view Section) override;
  /** Reports a failed write in its result; raises nothing. */
  TIniWriteResult DeleteKey(std::u16string_view Section, std::u16string_view Ident) override;
  /** Nothing to do: every write is on the disk when it returns. */
  TIniWriteResult UpdateFile() override { return {}; }

protected:
  /** The form writes give the file; nullptr keeps the file's own. */
  [[nodiscard]] virtual const IniTextFormat* WriteFormat() const { return nullptr; }
};

/** Clears `Strings` and fills it with `items`, under its update lock. */
void assignIniList(TElWideStrings& Strings, const std::vector<std::u16string>& items);

}  // namespace wexo
