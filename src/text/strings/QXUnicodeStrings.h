/** @file QXUnicodeStrings.h
 *  The UTF-16 string lists: TElWideStrings, the abstract list built on a few primitives, and
 *  TElWideStringList, the concrete list with sorted mode, duplicates policy and change events.
 *  The line store derives from TElWideStringList and replaces its storage operations, so every
 *  operation below is virtual. Indexes are 0-based. */
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace wexo {

class TStream;

/** Base of every object a list can own. A list frees the objects it owns. */
class TObject {
public:
  virtual ~TObject() = default;
  /** A copy for a second owner, or nullptr when the object cannot be copied. */
  [[nodiscard]] virtual std::unique_ptr<TObject> Clone() const { return nullptr; }
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

enum class TDuplicates { dupIgnore = 0, dupAccept = 1, dupError = 2 };

/** Misuse of a string list ("List index out of bounds (%d)" and the others). */
class EStringListError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

/** A stream whose content cannot be read as a string list. */
class EStreamError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

inline constexpr const char* SListIndexError = "List index out of bounds (%d)";
inline constexpr const char* SSortedListError = "Operation not allowed on sorted list";
inline constexpr const char* SDuplicateString = "String list does not allow duplicates";
inline constexpr const char* SInvalidStringHeader = "Invalid string header read from the stream";

class TElWideStrings : public TObject {
public:
  TElWideStrings() = default;
  TElWideStrings(const TElWideStrings&) = delete;
  TElWideStrings& operator=(const TElWideStrings&) = delete;
  ~TElWideStrings() override = default;

  virtual void Assign(const TElWideStrings& Source);
  virtual void AssignTo(TElWideStrings& Dest) const;
  [[nodiscard]] virtual std::u16string Get(int Index) const = 0;
  [[nodiscard]] virtual std::ptrdiff_t GetCapacity() const;
  [[nodiscard]] virtual std::ptrdiff_t GetCount() const = 0;
  [[nodiscard]] virtual TObject* GetObject(int Index) const;
  /** Takes the object out of item Index without freeing it; the item then holds none. A list
   *  that cannot take objects out hands over a copy (TObject::Clone) or nullptr instead. */
  [[nodiscard]] virtual std::unique_ptr<TObject> ExtractObject(int Index);
  [[nodiscard]] virtual std::u16string GetTextStr() const;
  virtual void Put(int Index, std::u16string_view S);
  /** Takes ownership of AObject (which may be nullptr), also when the call raises. */
  virtual void PutObject(int Index, TObject* AObject);
  virtual void SetCapacity(std::ptrdiff_t NewCapacity);
  virtual void SetTextStr(std::u16string_view Value);
  virtual void SetUpdateState(bool Updating);
  virtual int Add(std::u16string_view S);
  /** Takes ownership of AObject, also when the call raises. */
  virtual int AddObject(std::u16string_view S, TObject* AObject);
  virtual void AddStrings(const TElWideStrings& Strings);
  virtual void Clear() = 0;
  virtual void Delete(int Index) = 0;
  virtual void Exchange(int Index1, int Index2);
  [[nodiscard]] virtual std::u16string GetText() const;
  [[nodiscard]] virtual int IndexOf(std::u16string_view S) const;
  [[nodiscard]] virtual int IndexOfName(std::u16string_view Name) const;
  virtual void Insert(int Index, std::u16string_view S) = 0;
  virtual void LoadFromFile(const std::string& FileName);
  virtual void LoadFromStream(TStream& Stream);
  virtual void Move(int CurIndex, int NewIndex);
  virtual void SaveToFile(const std::string& FileName);
  virtual void SaveToStream(TStream& Stream);
  /** SetTextStr of a zero-terminated buffer. */
  virtual void SetText(const char16_t* Text);

  void BeginUpdate();
  void EndUpdate();
  void Append(std::u16string_view S);
  [[nodiscard]] bool Equals(const TElWideStrings& Strings) const;
  [[nodiscard]] std::u16string GetName(int Index) const;
  [[nodiscard]] std::u16string GetValue(std::u16string_view Name) const;
  void SetValue(std::u16string_view Name, std::u16string_view Value);
  [[nodiscard]] std::u16string GetValueFromIndex(int Index) const;
  [[nodiscard]] int IndexOfObject(const TObject* AObject) const;
  /** Takes ownership of AObject, also when the call raises. */
  void InsertObject(int Index, std::u16string_view S, TObject* AObject);
  [[nodiscard]] std::u16string GetCommaText() const;
  void SetCommaText(std::u16string_view Value);

  [[nodiscard]] int Count() const { return static_cast<int>(GetCount()); }
  [[nodiscard]] bool SaveUnicode() const noexcept { return FSaveUnicode; }
  void SetSaveUnicode(bool Value) noexcept { FSaveUnicode = Value; }
  [[nodiscard]] bool Saved() const noexcept { return FSaved; }
  [[nodiscard]] int UpdateCount() const noexcept { return FUpdateCount; }
  /** Characters the last 8-bit SaveToStream could not hold in the ANSI code page (written as
   *  "?"), so that a caller can warn instead of losing text silently. */
  [[nodiscard]] std::size_t UnmappableChars() const noexcept { return FUnmappableChars; }
  /** Bytes the last 8-bit LoadFromStream could not decode (read as U+FFFD). */
  [[nodiscard]] std::size_t InvalidBytes() const noexcept { return FInvalidBytes; }

  /** Runs `work` inside BeginUpdate ... EndUpdate; the EndUpdate runs also when `work` raises. */
  template <typename Work>
  void RunInUpdate(Work&& work);

protected:
  int FUpdateCount = 0;
  bool FSaveUnicode = false;
  bool FSaved = false;
  std::size_t FUnmappableChars = 0;
  std::size_t FInvalidBytes = 0;
};

template <typename Work>
void TElWideStrings::RunInUpdate(Work&& work) {
  BeginUpdate();
  try {
    std::forward<Work>(work)();
  } catch (...) {
    try {
      EndUpdate();
    } catch (...) {
      // The first failure is the one to report; the depth is balanced either way.
    }
    throw;
  }
  EndUpdate();
}

struct TWideStringItem {
  std::u16string FString;
  TObject* FObject = nullptr;  // owned by the list
};

class TElWideStringList;
/** Negative when item Index1 sorts before item Index2, 0 when equal, positive when after. */
using TElWideStringListSortCompare = std::function<int(TElWideStringList& List, int Index1, int Index2)>;

class TElWideStringList : public TElWideStrings {
public:
  TElWideStringList() = default;
  ~TElWideStringList() override;

  [[nodiscard]] std::u16string Get(int Index) const override;
  [[nodiscard]] std::ptrdiff_t GetCapacity() const override;
  [[nodiscard]] std::ptrdiff_t GetCount() const override;
  [[nodiscard]] TObject* GetObject(int Index) const override;
  [[nodiscard]] std::unique_ptr<TObject> ExtractObject(int Index) override;
  void Put(int Index, std::u16string_view S) override;
  void PutObject(int Index, TObject* AObject) override;
  void SetCapacity(std::ptrdiff_t NewCapacity) override;
  void SetUpdateState(bool Updating) override;
  int Add(std::u16string_view S) override;
  void Clear() override;
  void Delete(int Index) override;
  void Exchange(int Index1, int Index2) override;
  [[nodiscard]] int IndexOf(std::u16string_view S) const override;
  void Insert(int Index, std::u16string_view S) override;
  /** Refuses a sorted list before anything changes. */
  void Move(int CurIndex, int NewIndex) override;

  virtual void SetSorted(bool Value);
  virtual void Changed();
  virtual void Changing();
  virtual void InsertItem(int Index, std::u16string_view S);
  virtual void CustomSort(const TElWideStringListSortCompare& Compare);
  /** Binary search of a sorted list: the index of S, or where it would be inserted. */
  virtual bool Find(std::u16string_view S, int& Index) const;
  virtual void Sort();

  [[nodiscard]] bool Sorted() const noexcept { return FSorted; }
  [[nodiscard]] TDuplicates Duplicates() const noexcept { return FDuplicates; }
  void SetDuplicates(TDuplicates Value) noexcept { FDuplicates = Value; }
  [[nodiscard]] bool CaseSensitive() const noexcept { return FCaseSensitive; }
  void SetCaseSensitive(bool Value) noexcept { FCaseSensitive = Value; }
  [[nodiscard]] const TNotifyEvent& OnChange() const noexcept { return FOnChange; }
  void SetOnChange(TNotifyEvent Handler) { FOnChange = std::move(Handler); }
  [[nodiscard]] const TNotifyEvent& OnChanging() const noexcept { return FOnChanging; }
  void SetOnChanging(TNotifyEvent Handler) { FOnChanging = std::move(Handler); }

protected:
  /** Grows the item array by the list's step when it is full. */
  void Grow();
  [[noreturn]] static void Error(const char* Message, int Data);

  bool FCaseSensitive = false;
  TDuplicates FDuplicates = TDuplicates::dupIgnore;
  TNotifyEvent FOnChange;
  TNotifyEvent FOnChanging;
  bool FSorted = false;
  // Derived classes may read and write the items 0 .. FCount - 1 in place; the array itself and
  // FCapacity change only through SetCapacity (and Grow).
  std::ptrdiff_t FCapacity = 0;
  std::ptrdiff_t FCount = 0;
  std::unique_ptr<TWideStringItem[]> FList;

private:
  /** Moves the items into a new array of `slots` slots (never fewer than FCount). */
  void Reallocate(std::ptrdiff_t slots);

  // Slots actually allocated, at least FCapacity: raising the capacity reserves ahead while
  // FCapacity keeps the steps asked for, so that growing step by step stays linear.
  std::ptrdiff_t FAllocated = 0;
};

}  // namespace wexo
