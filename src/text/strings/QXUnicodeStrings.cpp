/** @file QXUnicodeStrings.cpp
 *  The UTF-16 string lists: the operations TElWideStrings builds on its primitives, and the
 *  item array, sorted mode and change events of TElWideStringList. */
#include "text/strings/QXUnicodeStrings.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/Codec.h"
#include "platform/Collation.h"
#include "platform/SafeSave.h"
#include "text/strings/Streams.h"

namespace wexo {

namespace {

constexpr char16_t kCR = u'\r';
constexpr char16_t kLF = u'\n';
constexpr char16_t kByteOrderMark = 0xFEFF;
constexpr char16_t kSwappedByteOrderMark = 0xFFFE;

// A second owner gets its own copy, never the same object.
TObject* copyForAnotherOwner(const TObject* object) {
  if (object == nullptr) return nullptr;
  return object->Clone().release();
}

[[noreturn]] void raiseStringListError(const char* message, int data) {
  std::string text(message);
  const std::size_t placeholder = text.find("%d");
  if (placeholder != std::string::npos) text.replace(placeholder, 2, std::to_string(data));
  throw EStringListError(text);
}

bool isCommaTextBlank(char16_t c) noexcept { return c >= 0x0001 && c <= 0x0020; }

// Receives what SaveToStream writes and hands it to a safe writer, so that a failed save never
// costs the old file.
class SafeWriterStream final : public TStream {
public:
  explicit SafeWriterStream(platform::SafeFileWriter& writer) : FWriter(writer) {}

  std::size_t Read(void*, std::size_t) override { return 0; }
  std::size_t Write(const void* buffer, std::size_t count) override {
    FWriter.write(buffer, count);
    return count;
  }
  // Writing only appends: the position can be asked for, never moved.
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override {
    const auto position = static_cast<std::int64_t>(FWriter.bytesWritten());
    const std::int64_t target = origin == TSeekOrigin::soBeginning ? offset : position + offset;
    if (target != position) throw std::runtime_error("Stream seek error");
    return position;
  }
  [[nodiscard]] std::int64_t GetSize() override { return static_cast<std::int64_t>(FWriter.bytesWritten()); }

private:
  platform::SafeFileWriter& FWriter;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// TElWideStrings

void TElWideStrings::Assign(const TElWideStrings& Source) {
  if (&Source == this) return;
  RunInUpdate([&] {
    Clear();
    AddStrings(Source);
  });
}

void TElWideStrings::AssignTo(TElWideStrings& Dest) const { Dest.Assign(*this); }

std::ptrdiff_t TElWideStrings::GetCapacity() const { return GetCount(); }

TObject* TElWideStrings::GetObject(int /*Index*/) const { return nullptr; }

std::unique_ptr<TObject> TElWideStrings::ExtractObject(int Index) {
  const TObject* object = GetObject(Index);
  return object != nullptr ? object->Clone() : nullptr;
}

std::u16string TElWideStrings::GetTextStr() const {
  const int count = Count();
  std::u16string result;
  for (int i = 0; i < count; ++i) {
    result += Get(i);
    result += kCR;
    result += kLF;
  }
  return result;
}

void TElWideStrings::Put(int Index, std::u16string_view S) {
  std::unique_ptr<TObject> object = ExtractObject(Index);
  RunInUpdate([&] {
    Delete(Index);
    InsertObject(Index, S, object.release());
  });
}

void TElWideStrings::PutObject(int Index, TObject* AObject) {
  // A list without objects has nowhere to keep it, and it was handed over.
  std::unique_ptr<TObject> handed(AObject);
  if (AObject == GetObject(Index)) static_cast<void>(handed.release());
}

void TElWideStrings::SetCapacity(std::ptrdiff_t /*NewCapacity*/) {}

void TElWideStrings::SetTextStr(std::u16string_view Value) {
  RunInUpdate([&] {
    Clear();
    std::size_t p = 0;
    const std::size_t end = Value.size();
    while (p < end && Value[p] != 0) {
      const std::size_t start = p;
      while (p < end && Value[p] != kCR && Value[p] != kLF && Value[p] != 0) ++p;
      Add(Value.substr(start, p - start));
      if (p < end && Value[p] == kCR) ++p;
      if (p < end && Value[p] == kLF) ++p;
    }
  });
}

void TElWideStrings::SetUpdateState(bool /*Updating*/) {}

int TElWideStrings::Add(std::u16string_view S) {
  const int index = Count();
  Insert(index, S);
  return index;
}

int TElWideStrings::AddObject(std::u16string_view S, TObject* AObject) {
  std::unique_ptr<TObject> object(AObject);
  const int index = Add(S);
  PutObject(index, object.release());
  return index;
}

void TElWideStrings::AddStrings(const TElWideStrings& Strings) {
  RunInUpdate([&] {
    // Counted once, so that a list appended to itself doubles instead of running on.
    const int count = Strings.Count();
    for (int i = 0; i < count; ++i) AddObject(Strings.Get(i), copyForAnotherOwner(Strings.GetObject(i)));
  });
}

void TElWideStrings::Exchange(int Index1, int Index2) {
  RunInUpdate([&] {
    const std::u16string text1 = Get(Index1);
    const std::u16string text2 = Get(Index2);
    // Put keeps each item's object, so the objects are taken out only once the texts are in.
    Put(Index1, text2);
    Put(Index2, text1);
    if (Index1 == Index2) return;
    std::unique_ptr<TObject> object1 = ExtractObject(Index1);
    std::unique_ptr<TObject> object2 = ExtractObject(Index2);
    PutObject(Index1, object2.release());
    PutObject(Index2, object1.release());
  });
}

std::u16string TElWideStrings::GetText() const { return GetTextStr(); }

int TElWideStrings::IndexOf(std::u16string_view S) const {
  const int count = Count();
  for (int i = 0; i < count; ++i) {
    if (Get(i) == S) return i;
  }
  return -1;
}

int TElWideStrings::IndexOfName(std::u16string_view Name) const {
  const int count = Count();
  for (int i = 0; i < count; ++i) {
    const std::u16string item = Get(i);
    const std::size_t separator = item.find(u'=');
    if (separator != std::u16string::npos && std::u16string_view(item).substr(0, separator) == Name) return i;
  }
  return -1;
}

void TElWideStrings::LoadFromFile(const std::string& FileName) {
  TFileStream stream(FileName, platform::File::Mode::Read);
  LoadFromStream(stream);
}

void TElWideStrings::LoadFromStream(TStream& Stream) {
  RunInUpdate([&] {
    Clear();
    FInvalidBytes = 0;
    std::int64_t size = Stream.GetSize() - Stream.GetPosition();
    if (size < 0) throw EStreamError(SInvalidStringHeader);
    if (size == 0) return;

    // The mark is read only when two bytes are there.
    auto readMark = [&](std::uint16_t& mark) {
      if (size < 2) return false;
      unsigned char bytes[2] = {0, 0};
      Stream.ReadBuffer(bytes, 2);
      mark = static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
      return true;
    };
    auto isMark = [](std::uint16_t mark) { return mark == kByteOrderMark || mark == kSwappedByteOrderMark; };

    std::uint16_t signature = 0;
    bool signatureRead = false;
    if (!FSaveUnicode) {
      signatureRead = readMark(signature);
      if (signatureRead) size -= 2;
    }

    if (FSaveUnicode || (signatureRead && isMark(signature))) {
      if (FSaveUnicode && readMark(signature)) {
        if (isMark(signature)) {
          size -= 2;
        } else {
          Stream.Seek(-2, TSeekOrigin::soCurrent);
          signature = 0;
        }
      }
      std::u16string text(static_cast<std::size_t>(size / 2), u'\0');
      const std::size_t read = Stream.Read(text.data(), text.size() * sizeof(char16_t));
      text.resize(read / sizeof(char16_t));
      const bool bigEndian = signature == kSwappedByteOrderMark;
      if (bigEndian != (std::endian::native == std::endian::big)) {
        for (char16_t& unit : text) unit = static_cast<char16_t>((unit >> 8) | (unit << 8));
      }
      std::size_t start = 0;
      while (start < text.size() && (text[start] == kByteOrderMark || text[start] == kSwappedByteOrderMark)) ++start;
      SetTextStr(std::u16string_view(text).substr(start));
      return;
    }

    if (signatureRead) {
      Stream.Seek(-2, TSeekOrigin::soCurrent);
      size += 2;
    }
    std::string bytes(static_cast<std::size_t>(size), '\0');
    bytes.resize(Stream.Read(bytes.data(), bytes.size()));
    SetTextStr(platform::decodeBytes(platform::ansiCodePage(), bytes, &FInvalidBytes));
  });
}

void TElWideStrings::Move(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex) return;
  // Both indexes are checked first: an item taken out must always find its way back in.
  const int count = Count();
  if (CurIndex < 0 || CurIndex >= count) raiseStringListError(SListIndexError, CurIndex);
  if (NewIndex < 0 || NewIndex >= count) raiseStringListError(SListIndexError, NewIndex);
  RunInUpdate([&] {
    const std::u16string text = Get(CurIndex);
    std::unique_ptr<TObject> object = ExtractObject(CurIndex);
    Delete(CurIndex);
    InsertObject(NewIndex, text, object.release());
  });
}

void TElWideStrings::SaveToFile(const std::string& FileName) {
  platform::SafeFileWriter writer(FileName);
  SafeWriterStream stream(writer);
  SaveToStream(stream);
  writer.commit();
}

void TElWideStrings::SaveToStream(TStream& Stream) {
  const std::u16string text = GetTextStr();
  FSaved = false;
  FUnmappableChars = 0;
  if (FSaveUnicode) {
    const unsigned char mark[2] = {0xFF, 0xFE};
    Stream.WriteBuffer(mark, 2);
    if (!text.empty()) {
      // Unit by unit, so that a lone surrogate is written as it is, not replaced.
      std::string bytes(text.size() * 2, '\0');
      for (std::size_t i = 0; i < text.size(); ++i) {
        bytes[2 * i] = static_cast<char>(text[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(text[i] >> 8);
      }
      Stream.WriteBuffer(bytes.data(), bytes.size());
    }
  } else if (!text.empty()) {
    const std::string bytes = platform::encodeText(platform::ansiCodePage(), text, &FUnmappableChars);
    Stream.WriteBuffer(bytes.data(), bytes.size());
  }
  FSaved = true;
}

void TElWideStrings::SetText(const char16_t* Text) {
  SetTextStr(Text != nullptr ? std::u16string_view(Text) : std::u16string_view());
}

void TElWideStrings::BeginUpdate() {
  if (FUpdateCount == 0) SetUpdateState(true);
  ++FUpdateCount;
}

void TElWideStrings::EndUpdate() {
  if (FUpdateCount <= 0) return;  // unmatched: the events stay live
  --FUpdateCount;
  if (FUpdateCount == 0) SetUpdateState(false);
}

void TElWideStrings::Append(std::u16string_view S) { static_cast<void>(Add(S)); }

bool TElWideStrings::Equals(const TElWideStrings& Strings) const {
  const int count = Count();
  if (count != Strings.Count()) return false;
  for (int i = 0; i < count; ++i) {
    if (Get(i) != Strings.Get(i)) return false;
  }
  return true;
}

std::u16string TElWideStrings::GetName(int Index) const {
  std::u16string item = Get(Index);
  const std::size_t separator = item.find(u'=');
  if (separator == std::u16string::npos) return {};
  item.resize(separator);
  return item;
}

std::u16string TElWideStrings::GetValue(std::u16string_view Name) const {
  const int index = IndexOfName(Name);
  if (index < 0) return {};
  return Get(index).substr(Name.size() + 1);
}

void TElWideStrings::SetValue(std::u16string_view Name, std::u16string_view Value) {
  int index = IndexOfName(Name);
  if (Value.empty()) {
    if (index >= 0) Delete(index);
    return;
  }
  std::u16string item;
  item.reserve(Name.size() + 1 + Value.size());
  item.append(Name).append(1, u'=').append(Value);
  if (index >= 0) {
    Put(index, item);
    return;
  }
  const int countBefore = Count();
  index = Add(u"");
  try {
    Put(index, item);
  } catch (...) {
    // A refused write leaves no stray empty item behind.
    if (Count() > countBefore) Delete(index);
    throw;
  }
}

std::u16string TElWideStrings::GetValueFromIndex(int Index) const {
  const std::u16string item = Get(Index);
  const std::size_t separator = item.find(u'=');
  if (separator == std::u16string::npos) return item;
  return item.substr(separator + 1);
}

int TElWideStrings::IndexOfObject(const TObject* AObject) const {
  const int count = Count();
  for (int i = 0; i < count; ++i) {
    if (GetObject(i) == AObject) return i;
  }
  return -1;
}

void TElWideStrings::InsertObject(int Index, std::u16string_view S, TObject* AObject) {
  std::unique_ptr<TObject> object(AObject);
  Insert(Index, S);
  PutObject(Index, object.release());
}

std::u16string TElWideStrings::GetCommaText() const {
  const int count = Count();
  if (count == 1) {
    std::u16string only = Get(0);
    if (only.empty()) return u"\"\"";
    return only;
  }
  std::u16string result;
  for (int i = 0; i < count; ++i) {
    if (i > 0) result += u',';
    result += Get(i);
  }
  return result;
}

void TElWideStrings::SetCommaText(std::u16string_view Value) {
  RunInUpdate([&] {
    Clear();
    const std::size_t end = Value.size();
    std::size_t p = 0;
    auto skipBlanks = [&] {
      while (p < end && isCommaTextBlank(Value[p])) ++p;
    };
    skipBlanks();
    while (p < end && Value[p] != 0) {
      const std::size_t start = p;
      while (p < end && Value[p] > 0x0020 && Value[p] != u',') ++p;
      Add(Value.substr(start, p - start));
      skipBlanks();
      if (p < end && Value[p] == u',') {
        ++p;
        skipBlanks();
      }
    }
  });
}

// ---------------------------------------------------------------------------------------------
// TElWideStringList

TElWideStringList::~TElWideStringList() {
  FOnChange = nullptr;
  FOnChanging = nullptr;
  std::vector<std::unique_ptr<TObject>> objects;
  objects.reserve(static_cast<std::size_t>(FCount));
  for (std::ptrdiff_t i = 0; i < FCount; ++i) {
    objects.emplace_back(std::exchange(FList[i].FObject, nullptr));
  }
  FList.reset();
  FCount = 0;
  FCapacity = 0;
  FAllocated = 0;
  // The objects go first to last once the items are gone (the vector keeps that order).
  for (std::unique_ptr<TObject>& object : objects) object.reset();
}

void TElWideStringList::Error(const char* Message, int Data) { raiseStringListError(Message, Data); }

std::u16string TElWideStringList::Get(int Index) const {
  if (Index < 0 || Index >= FCount) Error(SListIndexError, Index);
  return FList[Index].FString;
}

std::ptrdiff_t TElWideStringList::GetCapacity() const { return FCapacity; }

std::ptrdiff_t TElWideStringList::GetCount() const { return FCount; }

TObject* TElWideStringList::GetObject(int Index) const {
  if (Index < 0 || Index >= FCount) Error(SListIndexError, Index);
  return FList[Index].FObject;
}

std::unique_ptr<TObject> TElWideStringList::ExtractObject(int Index) {
  if (Index < 0 || Index >= FCount) Error(SListIndexError, Index);
  return std::unique_ptr<TObject>(std::exchange(FList[Index].FObject, nullptr));
}

void TElWideStringList::Put(int Index, std::u16string_view S) {
  if (FSorted) Error(SSortedListError, 0);
  if (Index < 0 || Index >= FCount) Error(SListIndexError, Index);
  Changing();
  FList[Index].FString.assign(S);
  Changed();
}

void TElWideStringList::PutObject(int Index, TObject* AObject) {
  if (Index < 0 || Index >= FCount) {
    delete AObject;  // handed over, and there is no item to keep it
    Error(SListIndexError, Index);
  }
  TObject*& slot = FList[Index].FObject;
  if (slot == AObject) {
    Changing();
    Changed();
    return;
  }
  std::unique_ptr<TObject> incoming(AObject);
  Changing();
  std::unique_ptr<TObject> previous(std::exchange(slot, incoming.release()));
  previous.reset();
  Changed();
}

void TElWideStringList::SetCapacity(std::ptrdiff_t NewCapacity) {
  // Never below Count: the items in use keep their slots.
  NewCapacity = std::max(NewCapacity, FCount);
  if (NewCapacity > FAllocated) {
    // Small steps up reserve ahead, so that a list grown step by step is copied O(log n) times.
    Reallocate(std::max(NewCapacity, FAllocated + FAllocated / 2));
  } else if (NewCapacity < FCapacity) {
    Reallocate(NewCapacity);
  }
  FCapacity = NewCapacity;
}

void TElWideStringList::Reallocate(std::ptrdiff_t slots) {
  if (slots == FAllocated) return;
  std::unique_ptr<TWideStringItem[]> list;
  if (slots > 0) {
    list = std::make_unique<TWideStringItem[]>(static_cast<std::size_t>(slots));
    std::move(FList.get(), FList.get() + FCount, list.get());
  }
  FList = std::move(list);
  FAllocated = slots;
}

void TElWideStringList::SetUpdateState(bool Updating) {
  if (Updating) {
    Changing();
  } else {
    Changed();
  }
}

int TElWideStringList::Add(std::u16string_view S) {
  int index = static_cast<int>(FCount);
  if (FSorted && Find(S, index)) {
    switch (FDuplicates) {
      case TDuplicates::dupIgnore: return index;
      case TDuplicates::dupError: Error(SDuplicateString, 0);
      case TDuplicates::dupAccept: break;
    }
  }
  InsertItem(index, S);
  return index;
}

void TElWideStringList::Clear() {
  if (FCount == 0) return;
  Changing();
  for (std::ptrdiff_t i = FCount - 1; i >= 0; --i) {
    std::unique_ptr<TObject> object(std::exchange(FList[i].FObject, nullptr));
  }
  for (std::ptrdiff_t i = 0; i < FCount; ++i) FList[i].FString = std::u16string();
  FCount = 0;
  SetCapacity(0);
  Changed();
}

void TElWideStringList::Delete(int Index) {
  if (Index < 0 || Index >= FCount) Error(SListIndexError, Index);
  Changing();
  std::unique_ptr<TObject> object(std::exchange(FList[Index].FObject, nullptr));
  object.reset();
  TWideStringItem* const items = FList.get();
  std::move(items + Index + 1, items + FCount, items + Index);
  --FCount;
  items[FCount] = TWideStringItem{};
  Changed();
}

void TElWideStringList::Exchange(int Index1, int Index2) {
  if (Index1 < 0 || Index1 >= FCount) Error(SListIndexError, Index1);
  if (Index2 < 0 || Index2 >= FCount) Error(SListIndexError, Index2);
  Changing();
  std::swap(FList[Index1], FList[Index2]);
  Changed();
}

int TElWideStringList::IndexOf(std::u16string_view S) const {
  if (!FSorted) return TElWideStrings::IndexOf(S);
  int index = -1;
  return Find(S, index) ? index : -1;
}

void TElWideStringList::Insert(int Index, std::u16string_view S) {
  if (FSorted) Error(SSortedListError, 0);
  if (Index < 0 || Index > FCount) Error(SListIndexError, Index);
  InsertItem(Index, S);
}

void TElWideStringList::Move(int CurIndex, int NewIndex) {
  if (FSorted) Error(SSortedListError, 0);
  TElWideStrings::Move(CurIndex, NewIndex);
}

void TElWideStringList::SetSorted(bool Value) {
  if (FSorted == Value) return;
  if (Value) Sort();
  FSorted = Value;
}

void TElWideStringList::Changed() {
  if (FUpdateCount == 0 && FOnChange) FOnChange(this);
}

void TElWideStringList::Changing() {
  if (FUpdateCount == 0 && FOnChanging) FOnChanging(this);
}

void TElWideStringList::InsertItem(int Index, std::u16string_view S) {
  if (Index < 0 || Index > FCount) Error(SListIndexError, Index);
  Changing();
  if (FCount == FCapacity) Grow();
  TWideStringItem* const items = FList.get();
  std::move_backward(items + Index, items + FCount, items + FCount + 1);
  items[Index].FString.assign(S);
  items[Index].FObject = nullptr;
  ++FCount;
  Changed();
}

void TElWideStringList::Grow() { SetCapacity(FCapacity + (FCapacity < 2048 ? 16 : 64)); }

namespace {

// Quicksort with the middle item as pivot, not stable. The scans are bounded by the range, so
// a compare function that contradicts itself can neither run off the range nor loop forever;
// the smaller part recurses and the larger one loops, which bounds the stack depth.
void quickSort(TElWideStringList& list, TWideStringItem* items, int left, int right,
               const TElWideStringListSortCompare& compare) {
  while (left < right) {
    int i = left;
    int j = right;
    int pivot = left + (right - left) / 2;
    do {
      while (i < right && compare(list, i, pivot) < 0) ++i;
      while (j > left && compare(list, j, pivot) > 0) --j;
      if (i <= j) {
        if (i != j) std::swap(items[i], items[j]);
        if (pivot == i) {
          pivot = j;
        } else if (pivot == j) {
          pivot = i;
        }
        ++i;
        --j;
      }
    } while (i <= j);
    if (j - left < right - i) {
      if (left < j) quickSort(list, items, left, j, compare);
      left = i;
    } else {
      if (i < right) quickSort(list, items, i, right, compare);
      right = j;
    }
  }
}

}  // namespace

void TElWideStringList::CustomSort(const TElWideStringListSortCompare& Compare) {
  if (FSorted || FCount < 2) return;
  Changing();
  try {
    quickSort(*this, FList.get(), 0, static_cast<int>(FCount - 1), Compare);
  } catch (...) {
    Changed();  // the items may have moved already
    throw;
  }
  Changed();
}

bool TElWideStringList::Find(std::u16string_view S, int& Index) const {
  bool result = false;
  int low = 0;
  int high = static_cast<int>(FCount) - 1;
  while (low <= high) {
    const int i = low + (high - low) / 2;
    const int c = platform::collateIgnoreCase(FList[i].FString, S);
    if (c < 0) {
      low = i + 1;
    } else {
      high = i - 1;
      if (c == 0) {
        result = true;
        if (FDuplicates != TDuplicates::dupAccept) low = i;
      }
    }
  }
  Index = low;
  return result;
}

void TElWideStringList::Sort() {
  CustomSort([](TElWideStringList& List, int Index1, int Index2) {
    return platform::collateIgnoreCase(List.FList[Index1].FString, List.FList[Index2].FString);
  });
}

}  // namespace wexo
