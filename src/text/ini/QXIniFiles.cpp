/** @file QXIniFiles.cpp */
#include "text/ini/QXIniFiles.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>

#include "platform/File.h"
#include "platform/SafeSave.h"
#include "text/strings/QXUniUtils.h"
#include "text/strings/Streams.h"

namespace wexo {

namespace {

// The lists' case-insensitive lookups fold the letters A-Z only.
char16_t lowerAZ(char16_t c) noexcept { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

std::u16string lowerAZ(std::u16string_view text) {
  std::u16string lowered(text);
  for (char16_t& c : lowered) c = lowerAZ(c);
  return lowered;
}

// 256 buckets as the lists were made for; more for long lists, a prime so that every bit of the
// hash counts.
std::size_t bucketsFor(std::ptrdiff_t count) noexcept {
  // Each prime is roughly double the one before. The loop takes the first that is not below the
  // count, so 600 entries get 1031 buckets and the average chain stays at one item or less.
  constexpr std::array<std::size_t, 17> kPrimes{521,    1031,   2053,    4099,    8209,    16411,   32771,    65537,   131101,
                                                262147, 524309, 1048583, 2097169, 4194319, 8388617, 16777259, 33554467};
  // With 256 buckets the modulo keeps only the low eight bits of the hash, which is good enough
  // for short chains in a short list.
  if (count <= 256) return 256;
  for (const std::size_t prime : kPrimes) {
    if (prime >= static_cast<std::size_t>(count)) return prime;
  }
  // Lists longer than the last prime still work; their chains just grow.
  return kPrimes.back();
}

// Runs the clearing and the filling inside one RunInUpdate call. With clearFirst false, what the
// list already holds stays and `fill` works on top of it, which the prefix form of ReadSections
// uses to delete entries.
void fillList(TElWideStrings& Strings, bool clearFirst, const auto& fill) {
  Strings.RunInUpdate([&] {
    if (clearFirst) Strings.Clear();
    fill();
  });
}

TDateTime readDateTime(const TCustomIniFile& ini, std::u16string_view section, std::u16string_view name,
                       TDateTime fallback, IniDateTimeKind kind) {
  // Reading with an empty default makes a missing key and an empty value look the same; both give
  // the fallback, as does text that does not parse.
  const std::u16string text = ini.ReadString(section, name, u"");
  if (text.empty()) return fallback;
  return parseIniDateTime(text, kind).value_or(fallback);
}

// Runs a profile write; a failure becomes EIniFileException, with the reason kept.
template <typename Write>
void guardedWrite(const std::string& fileName, Write&& write) {
  // Only SaveError carries a kind, so only its handler can set the read-only flag; a FileError
  // leaves it at false. Other exceptions pass through unchanged.
  try {
    std::forward<Write>(write)();
  } catch (const platform::SaveError& error) {
    throw EIniFileException(fileName, error.what(), error.kind() == platform::SaveError::Kind::ReadOnlyTarget);
  } catch (const platform::FileError& error) {
    throw EIniFileException(fileName, error.what());
  }
}

// A profile read of a file that cannot be read gives what a missing file gives.
template <typename Result, typename Read>
Result readOrEmpty(Read&& read) {
  // Result{} is an empty optional or an empty vector here, so callers go on to their default or an
  // empty list. Only FileError is absorbed.
  try {
    return std::forward<Read>(read)();
  } catch (const platform::FileError&) {
    return Result{};
  }
}

// One line per value: a value's line breaks would split the file's line apart.
std::u16string oneLine(std::u16string_view text) {
  std::u16string line(text);
  // Each break character becomes its own space, so the length stays the same: "a\r\nb" turns into
  // "a", two spaces and "b".
  std::replace_if(line.begin(), line.end(), [](char16_t c) { return c == u'\r' || c == u'\n'; }, u' ');
  return line;
}

}  // namespace

void assignIniList(TElWideStrings& Strings, const std::vector<std::u16string>& items) {
  fillList(Strings, true, [&] {
    for (const std::u16string& item : items) Strings.Add(item);
  });
}

TIniWriteResult TIniWriteResult::Failed(const std::exception& error) {
  TIniWriteResult result;
  result.Ok = false;
  result.Message = error.what();
  // The caller passes a plain std::exception, so the cast finds out whether there is a kind to
  // look at. For a FileError that is no SaveError, ReadOnlyTarget keeps its default of false.
  if (const auto* save = dynamic_cast<const platform::SaveError*>(&error)) {
    result.ReadOnlyTarget = save->kind() == platform::SaveError::Kind::ReadOnlyTarget;
  }
  return result;
}

EIniFileException::EIniFileException(const std::string& FileName, std::string Reason, bool ReadOnlyTarget)
    : std::runtime_error([&] {
        // The base class needs its message before any member exists, hence the lambda. The text is
        // cut around "%s" and the name put between the halves, so a percent sign in a file name
        // has no effect. SIniFileWriteError must contain "%s", because the code skips two
        // characters from where it is found.
        const std::string_view format(SIniFileWriteError);
        const std::size_t at = format.find("%s");
        std::string message(format.substr(0, at));
        message.append(FileName).append(format.substr(at + 2));
        return message;
      }()),
      FReason(std::move(Reason)),
      FReadOnlyTarget(ReadOnlyTarget) {}

// ---------------------------------------------------------------------------------------------
// TCustomIniFile

int TCustomIniFile::ReadInteger(std::u16string_view Section, std::u16string_view Ident, int Default) const {
  return parseIniInteger(ReadString(Section, Ident, u"")).value_or(Default);
}

TIniWriteResult TCustomIniFile::WriteInteger(std::u16string_view Section, std::u16string_view Ident, int Value) {
  // The typed writers all end in the virtual WriteString, so the derived class decides whether a
  // failure comes back as a result or as an exception.
  return WriteString(Section, Ident, formatIniInteger(Value));
}

bool TCustomIniFile::ReadBool(std::u16string_view Section, std::u16string_view Ident, bool Default) const {
  // The default travels through ReadInteger as 1 or 0, so text that is no number, such as "yes",
  // gives Default, while "2" gives true.
  return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

TIniWriteResult TCustomIniFile::WriteBool(std::u16string_view Section, std::u16string_view Ident, bool Value) {
  return WriteString(Section, Ident, Value ? u"1" : u"0");
}

int TCustomIniFile::ReadBinaryStream(std::u16string_view Section, std::u16string_view Name, TStream& Value) const {
  const std::string bytes = iniHexToBytes(ReadString(Section, Name, u""));
  // With nothing decoded, the stream is neither written to nor moved.
  if (bytes.empty()) return 0;
  if (auto* memory = dynamic_cast<TMemoryStream*>(&Value)) {
    const std::int64_t start = memory->GetPosition();
    memory->WriteBuffer(bytes.data(), bytes.size());
    // This counts to the end of the stream, not just the bytes written. If 3 bytes go in at
    // position 4 of a stream whose size stays 10, the result is 6. Only when the new bytes end the
    // stream do the two numbers agree.
    return static_cast<int>(memory->GetSize() - start);
  }
  Value.WriteBuffer(bytes.data(), bytes.size());
  return static_cast<int>(bytes.size());
}

TDateTime TCustomIniFile::ReadDate(std::u16string_view Section, std::u16string_view Name, TDateTime Default) const {
  return readDateTime(*this, Section, Name, Default, IniDateTimeKind::Date);
}

TDateTime TCustomIniFile::ReadDateTime(std::u16string_view Section, std::u16string_view Name, TDateTime Default) const {
  return readDateTime(*this, Section, Name, Default, IniDateTimeKind::DateTime);
}

double TCustomIniFile::ReadFloat(std::u16string_view Section, std::u16string_view Name, double Default) const {
  const std::u16string text = ReadString(Section, Name, u"");
  if (text.empty()) return Default;
  return parseIniFloat(text).value_or(Default);
}

TDateTime TCustomIniFile::ReadTime(std::u16string_view Section, std::u16string_view Name, TDateTime Default) const {
  return readDateTime(*this, Section, Name, Default, IniDateTimeKind::Time);
}

TIniWriteResult TCustomIniFile::WriteBinaryStream(std::u16string_view Section, std::u16string_view Name, TStream& Value) {
  // A position beyond the end would give a negative count, which the cast to size_t below would
  // turn into a huge allocation; the clamp makes it an empty value.
  const std::int64_t remaining = std::max<std::int64_t>(Value.GetSize() - Value.GetPosition(), 0);
  std::string bytes(static_cast<std::size_t>(remaining), '\0');
  Value.ReadBuffer(bytes.data(), bytes.size());
  return WriteString(Section, Name, bytesToIniHex(bytes));
}

TIniWriteResult TCustomIniFile::WriteDate(std::u16string_view Section, std::u16string_view Name, TDateTime Value) {
  return WriteString(Section, Name, formatIniDateTime(Value, IniDateTimeKind::Date));
}

TIniWriteResult TCustomIniFile::WriteDateTime(std::u16string_view Section, std::u16string_view Name, TDateTime Value) {
  return WriteString(Section, Name, formatIniDateTime(Value, IniDateTimeKind::DateTime));
}

TIniWriteResult TCustomIniFile::WriteFloat(std::u16string_view Section, std::u16string_view Name, double Value) {
  return WriteString(Section, Name, formatIniFloat(Value));
}

TIniWriteResult TCustomIniFile::WriteTime(std::u16string_view Section, std::u16string_view Name, TDateTime Value) {
  return WriteString(Section, Name, formatIniDateTime(Value, IniDateTimeKind::Time));
}

void TCustomIniFile::ReadSections(std::u16string_view Section, TElWideStrings& Strings) const {
  ReadSections(Strings);
  fillList(Strings, false, [&] {
    // Going backwards keeps the indexes still to be visited valid, since a deletion only shifts
    // the entries after it.
    for (int i = Strings.Count() - 1; i >= 0; --i) {
      const std::u16string name = Strings.Get(i);
      const bool matches = name.size() >= Section.size() && sameIniName(std::u16string_view(name).substr(0, Section.size()), Section);
      if (!matches) Strings.Delete(i);
    }
  });
}

bool TCustomIniFile::ValueExists(std::u16string_view Section, std::u16string_view Ident) const {
  // Searching the key names, not the value, lets a key with an empty value count as existing. Each
  // call builds the whole name list, so it is costly in a loop.
  TElWideStringList names;
  ReadSection(Section, names);
  for (int i = 0; i < names.Count(); ++i) {
    if (sameIniName(names.Get(i), Ident)) return true;
  }
  return false;
}

bool TCustomIniFile::SectionExists(std::u16string_view Section) const {
  TElWideStringList names;
  ReadSection(Section, names);
  // A section that holds only comments counts as absent for TQXMemIniFile, because those lines are
  // kept outside its list.
  return names.Count() > 0;
}

// ---------------------------------------------------------------------------------------------
// TStringHash

TStringHash::TStringHash(std::size_t Size)
    : Buckets(std::make_unique<THashItem*[]>(std::max<std::size_t>(Size, 1))), FBucketCount(std::max<std::size_t>(Size, 1)) {}

// The array owns only its link pointers, not the items, so the chains must be freed here.
TStringHash::~TStringHash() { Clear(); }

std::uint32_t TStringHash::HashOf(std::u16string_view Key) noexcept {
  std::uint32_t hash = 0;
  // For "ab" the hash is 0x61 after the first unit; rotated by two it is 0x184, and xor 0x62 gives
  // 0x1E6, or 486. In 256 buckets that is bucket 230. PValueOf repeats this formula and must
  // change together with it.
  for (const char16_t unit : Key) hash = std::rotl(hash, 2) ^ unit;
  return hash;
}

THashItem** TStringHash::Find(std::u16string_view Key) const {
  // Returning the link and not the item lets Remove unhook an item without knowing its
  // predecessor. The result is never null itself; for an absent key it points at the null link
  // that ends the chain. Keys compare exactly, so a caller that wants to ignore case must fold
  // them first.
  THashItem** link = &Buckets[HashOf(Key) % FBucketCount];
  while (*link != nullptr && (*link)->Key != Key) link = &(*link)->Next;
  return link;
}

void TStringHash::Add(std::u16string_view Key, std::int32_t Value) {
  THashItem*& head = Buckets[HashOf(Key) % FBucketCount];
  // The new item goes in front of the chain without a search for an equal key. THashedStringList
  // relies on this: it adds indexes in rising order, so the highest one is met first.
  head = new THashItem{head, std::u16string(Key), Value};
}

void TStringHash::Clear() {
  for (std::size_t i = 0; i < FBucketCount; ++i) {
    // The bucket is emptied before its items go, and the loop steps to the next item before
    // deleting the current one. The table can be filled again afterwards, with the same number of
    // buckets.
    THashItem* item = std::exchange(Buckets[i], nullptr);
    while (item != nullptr) delete std::exchange(item, item->Next);
  }
}

void TStringHash::Remove(std::u16string_view Key) {
  THashItem** link = Find(Key);
  if (*link == nullptr) return;
  // The link is pointed at the successor before the item is deleted. Only the newest item of the
  // key goes; an older one with an equal key is found from then on.
  delete std::exchange(*link, (*link)->Next);
}

bool TStringHash::Modify(std::u16string_view Key, std::int32_t Value) {
  THashItem* item = *Find(Key);
  if (item == nullptr) return false;
  // Only the newest item of the key changes; older duplicates keep their values.
  item->Value = Value;
  return true;
}

std::int32_t TStringHash::ValueOf(std::u16string_view Key) const {
  const THashItem* item = *Find(Key);
  // A stored value of -1 could not be told from an absent key; the list indexes kept here start at
  // 0.
  return item != nullptr ? item->Value : -1;
}

// Without bCase the table's keys must have been added with A-Z already lowered, as
// THashedStringList does. Otherwise the folded query hash leads to a different bucket than the one
// the key was put in.
std::int32_t TStringHash::PValueOf(const char16_t* PKey, std::size_t len, bool bCase) const {
  std::uint32_t hash = 0;
  if (bCase) {
    hash = HashOf(std::u16string_view(PKey, len));
  } else {
    // HashOf over the lowered units, without making them.
    for (std::size_t i = 0; i < len; ++i) hash = std::rotl(hash, 2) ^ lowerAZ(PKey[i]);
  }
  // A unit of the query matches the key's unit, or without bCase its lower- or upper-case form.
  for (const THashItem* item = Buckets[hash % FBucketCount]; item != nullptr; item = item->Next) {
    // The length test comes first so that a key that merely begins with the query is no match, and
    // so that the comparison stays within the key.
    if (item->Key.size() == len && TQXUniUtils::QXWStrLComp(item->Key.data(), PKey, static_cast<int>(len), bCase)) {
      return item->Value;
    }
  }
  return -1;
}

// ---------------------------------------------------------------------------------------------
// THashedStringList

THashedStringList::~THashedStringList() = default;

std::uint64_t THashedStringList::NextStamp() noexcept {
  // One counter serves every list in the process, and lists may live on different threads, hence
  // the atomic. Relaxed order is enough because only the uniqueness of the number matters. The
  // first stamp is 1.
  static std::atomic<std::uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

void THashedStringList::Changed() {
  // The stamp is renewed before the inherited call, so whatever runs inside that call already sees
  // the new number.
  FStamp = NextStamp();
  TElWideStringList::Changed();
  // The hashes are only marked stale, so a run of many changes costs a single rebuild at the next
  // lookup.
  FValueHashValid = false;
  FNameHashValid = false;
}

void THashedStringList::UpdateValueHash() const {
  // A hash built under the other case setting holds differently folded keys, so it is rebuilt even
  // if no entry has changed.
  if (FValueHashValid && FValueHashCaseSensitive == FCaseSensitive) return;
  FValueHash = std::make_unique<TStringHash>(bucketsFor(FCount));
  for (std::ptrdiff_t i = 0; i < FCount; ++i) {
    const std::u16string& text = FList[i].FString;
    // For the entries "a", "b", "a" the index 2 is added last and ends up ahead of 0, so
    // IndexOf("a") gives 2.
    FValueHash->Add(FCaseSensitive ? text : lowerAZ(text), static_cast<std::int32_t>(i));
  }
  FValueHashValid = true;
  FValueHashCaseSensitive = FCaseSensitive;
}

void THashedStringList::UpdateNameHash() const {
  if (FNameHashValid && FNameHashCaseSensitive == FCaseSensitive) return;
  FNameHash = std::make_unique<TStringHash>(bucketsFor(FCount));
  for (std::ptrdiff_t i = 0; i < FCount; ++i) {
    const std::u16string_view text = FList[i].FString;
    // The first "=" ends the name: "a=b=c" has the name "a". An entry that starts with "=" is
    // filed under the empty name.
    const std::size_t separator = text.find(u'=');
    // Skipped entries still use up their index, so the stored numbers remain positions in the
    // list.
    if (separator == std::u16string_view::npos) continue;
    const std::u16string_view name = text.substr(0, separator);
    FNameHash->Add(FCaseSensitive ? std::u16string(name) : lowerAZ(name), static_cast<std::int32_t>(i));
  }
  FNameHashValid = true;
  FNameHashCaseSensitive = FCaseSensitive;
}

int THashedStringList::IndexOf(std::u16string_view S) const {
  UpdateValueHash();
  // The query must be folded just as the keys were; otherwise it would miss both the bucket and
  // the exact comparison in Find.
  return FCaseSensitive ? FValueHash->ValueOf(S) : FValueHash->ValueOf(lowerAZ(S));
}

int THashedStringList::IndexOfName(std::u16string_view Name) const {
  UpdateNameHash();
  return FCaseSensitive ? FNameHash->ValueOf(Name) : FNameHash->ValueOf(lowerAZ(Name));
}

int THashedStringList::PIndexOf(const char16_t* P, std::size_t len) const {
  UpdateValueHash();
  // The units go in unfolded, because PValueOf does its own folding and so needs no temporary
  // string.
  return FValueHash->PValueOf(P, len, FCaseSensitive);
}

std::unique_ptr<TObject> THashedStringList::Clone() const {
  // A TQXIniSection also comes out as a plain THashedStringList, without its Kept lines. The
  // copies that ReadSections hands out must therefore not be cast to TQXIniSection.
  auto copy = std::make_unique<THashedStringList>();
  copy->SetCaseSensitive(FCaseSensitive);
  copy->SetDuplicates(FDuplicates);
  copy->AddStrings(*this);
  copy->FSorted = FSorted;  // already in order: sorting again could swap equal entries
  return copy;
}

// ---------------------------------------------------------------------------------------------
// TQXMemIniFile

TQXMemIniFile::TQXMemIniFile(const std::string& FileName) : TCustomIniFile(FileName) { LoadValues(); }

TQXMemIniFile::~TQXMemIniFile() = default;

void TQXMemIniFile::LoadValues() {
  // Reading happens before anything is cleared, so if it throws, the old contents are still in
  // place. An empty file name means a purely in-memory object and starts out empty.
  const std::optional<DecodedIniText> decoded = FFileName.empty() ? std::nullopt : readIniText(FFileName);
  if (!decoded) {
    Clear();
    return;
  }
  TElWideStringList lines;
  // The lines are views into decoded->text, so `decoded` has to outlive this loop.
  for (const std::u16string_view line : splitIniLines(decoded->text)) lines.Add(line);
  SetStrings(lines);
}

TQXIniSection& TQXMemIniFile::AddSection(std::u16string_view Section) {
  auto list = std::make_unique<TQXIniSection>();
  // Each section has its own case setting, so a new one must take over the file's; otherwise key
  // lookups would follow a different rule than section lookups.
  list->SetCaseSensitive(CaseSensitive());
  TQXIniSection& added = *list;
  // FSections owns the list from here on; the reference was taken beforehand because release()
  // empties the pointer. No check is made for a section of the same name: with two, lookups find
  // the later one.
  FSections.AddObject(Section, list.release());
  return added;
}

TQXIniSection* TQXMemIniFile::SectionList(std::u16string_view Section) const {
  // The pointer returned belongs to FSections and dies with its entry, so it must not be used
  // after EraseSection or Clear.
  const int index = FSections.IndexOf(Section);
  // FSections holds nothing but the section lists it made.
  return index >= 0 ? static_cast<TQXIniSection*>(FSections.GetObject(index)) : nullptr;
}

void TQXMemIniFile::Clear() {
  // Deleting the entries drops the sections' kept comments too. Only memory changes; the file
  // stays as it is until UpdateFile.
  FSections.Clear();
  FPreamble.clear();
}

void TQXMemIniFile::SetStrings(const TElWideStrings& List) {
  Clear();
  TQXIniSection* section = nullptr;
  // Comments and blank lines at a section's end stay at its end when lines are added.
  const auto closeSection = [&section] {
    if (section == nullptr) return;
    for (TQXIniSection::TKeptLine& kept : section->Kept) {
      if (kept.Before >= static_cast<std::size_t>(section->Count())) kept.Before = TQXIniSection::kAtEnd;
    }
  };
  for (int i = 0; i < List.Count(); ++i) {
    const std::u16string line = List.Get(i);
    const std::u16string_view trimmed = trimIniText(line);
    // The size test guards front() and back() against an empty line and keeps the subtraction
    // below from wrapping. "[]" is a header with an empty name; a line with text after the bracket
    // is no header.
    if (trimmed.size() >= 2 && trimmed.front() == u'[' && trimmed.back() == u']') {
      // The section's line count is final only now, and closeSection compares against it.
      closeSection();
      section = &AddSection(trimIniText(trimmed.substr(1, trimmed.size() - 2)));
    } else if (section == nullptr) {
      // This takes every line before the first header, even "name=value" ones; lookups do not see
      // them.
      FPreamble.push_back(line);
    } else if (trimmed.empty() || trimmed.front() == u';') {
      // Count() is the number of lines stored so far, so it is also the index of the line that
      // will follow this comment.
      section->Kept.push_back({static_cast<std::size_t>(section->Count()), line});
    } else {
      const std::size_t equals = line.find(u'=');
      if (equals == std::u16string::npos) {
        // A line without "=" is stored whole. It is written back and listed by ReadSectionValues,
        // but ReadString cannot find it by name.
        section->Add(line);
      } else {
        // Only the name is trimmed, so that IndexOfName can match it; everything from the "=" on
        // stays as read, including spaces before the value.
        std::u16string entry(trimIniText(std::u16string_view(line).substr(0, equals)));
        entry.append(std::u16string_view(line).substr(equals));
        section->Add(entry);
      }
    }
  }
  // No header follows the last section, so it has to be closed here.
  closeSection();
}

void TQXMemIniFile::GetStrings(TElWideStrings& List) const {
  // The lines are appended to what List holds; a caller who wants only the file's text passes an
  // empty list.
  fillList(List, false, [&] {
    for (const std::u16string& line : FPreamble) List.Add(line);
    for (int i = 0; i < FSections.Count(); ++i) {
      std::u16string header(1, u'[');
      header.append(FSections.Get(i)).push_back(u']');
      List.Add(header);
      const auto* lines = static_cast<const TQXIniSection*>(FSections.GetObject(i));
      bool endsBlank = false;
      const auto add = [&](const std::u16string& line) {
        List.Add(line);
        endsBlank = trimIniText(line).empty();
      };
      std::size_t kept = 0;
      for (int k = 0; k < lines->Count(); ++k) {
        // Kept must stay ordered by Before, as this merge stops at the first entry that belongs
        // further down. Entries whose position lies beyond the last line, kAtEnd among them, come
        // out in the loop after it.
        while (kept < lines->Kept.size() && lines->Kept[kept].Before <= static_cast<std::size_t>(k)) {
          add(lines->Kept[kept++].Text);
        }
        add(lines->Get(k));
      }
      while (kept < lines->Kept.size()) add(lines->Kept[kept++].Text);
      // Sections are parted by a blank line, but one that was read with the section is enough.
      // Without the test the file would gain another blank line with every load and save.
      if (!endsBlank) List.Add(u"");
    }
  });
}

TIniWriteResult TQXMemIniFile::UpdateFile() {
  try {
    TElWideStringList lines;
    GetStrings(lines);
    IniTextFormat format = kIniUtf16Format;
    platform::writeFileSafely(FFileName, encodeIniText(lines.GetTextStr(), format));
  } catch (const platform::SaveError& error) {
    return TIniWriteResult::Failed(error);
  } catch (const platform::FileError& error) {
    return TIniWriteResult::Failed(error);
  }
  return {};
}

std::u16string TQXMemIniFile::ReadString(std::u16string_view Section, std::u16string_view Ident,
                                         std::u16string_view Default) const {
  if (const THashedStringList* lines = SectionList(Section)) {
    const int index = lines->IndexOfName(Ident);
    // The match folds unit for unit, so the stored name is as long as Ident: for "Width" and
    // "width=10" the cut at 6 leaves "10". A key that exists with an empty value gives an empty
    // string, not Default.
    if (index >= 0) return lines->Get(index).substr(Ident.size() + 1);
  }
  return std::u16string(Default);
}

TIniWriteResult TQXMemIniFile::WriteString(std::u16string_view Section, std::u16string_view Ident,
                                           std::u16string_view Value) {
  THashedStringList* lines = SectionList(Section);
  if (lines == nullptr) lines = &AddSection(oneLine(Section));
  std::u16string line = oneLine(Ident);
  line.push_back(u'=');
  line.append(oneLine(Value));
  const int index = lines->IndexOfName(Ident);
  if (index >= 0) {
    // Replacing the line in place keeps its index, and with it the position of the comments around
    // it.
    lines->Put(index, line);
  } else {
    lines->Add(line);
  }
  return {};
}

void TQXMemIniFile::ReadSection(std::u16string_view Section, TElWideStrings& Strings) const {
  ReadSectionNames(Section, Strings, false);
}

void TQXMemIniFile::ReadSectionNames(std::u16string_view Section, TElWideStrings& Strings, bool bAddToList) const {
  fillList(Strings, !bAddToList, [&] {
    // An unknown section adds nothing, so the list ends up empty, or as it was with bAddToList.
    if (const THashedStringList* lines = SectionList(Section)) {
      for (int i = 0; i < lines->Count(); ++i) Strings.Add(lines->GetName(i));
    }
  });
}

void TQXMemIniFile::ReadSections(TElWideStrings& Strings) const {
  fillList(Strings, true, [&] {
    for (int i = 0; i < FSections.Count(); ++i) {
      // Strings gets copies, so changing or freeing them does not touch this object's sections.
      Strings.AddObject(FSections.Get(i), FSections.GetObject(i)->Clone().release());
    }
  });
}

void TQXMemIniFile::ReadSectionValues(std::u16string_view Section, TElWideStrings& Strings) const {
  fillList(Strings, true, [&] {
    if (const THashedStringList* lines = SectionList(Section)) {
      for (int i = 0; i < lines->Count(); ++i) Strings.Add(lines->Get(i));
    }
  });
}

TIniWriteResult TQXMemIniFile::EraseSection(std::u16string_view Section) {
  const int index = FSections.IndexOf(Section);
  // The section's kept comments go with it. An unknown section is no error and also returns Ok.
  if (index >= 0) FSections.Delete(index);
  return {};
}

TIniWriteResult TQXMemIniFile::DeleteKey(std::u16string_view Section, std::u16string_view Ident) {
  if (TQXIniSection* lines = SectionList(Section)) {
    const int index = lines->IndexOfName(Ident);
    if (index >= 0) {
      lines->Delete(index);
      for (TQXIniSection::TKeptLine& kept : lines->Kept) {
        if (kept.Before != TQXIniSection::kAtEnd && kept.Before > static_cast<std::size_t>(index)) --kept.Before;
      }
    }
  }
  return {};
}

void TQXMemIniFile::Rename(const std::string& FileName, bool Reload) {
  // Nothing is renamed on disk. Without Reload the contents stay and the next UpdateFile writes
  // them under the new name; with it, unsaved changes are replaced by what that file holds.
  FFileName = FileName;
  if (Reload) LoadValues();
}

void TQXMemIniFile::RenameSection(std::u16string_view OldName, std::u16string_view NewName) {
  const int index = FSections.IndexOf(OldName);
  // Only the name changes; the section keeps its place, lines and comments.
  if (index >= 0) FSections.Put(index, oneLine(NewName));
}

void TQXMemIniFile::SetSection(std::u16string_view Section, const TElWideStrings& List, bool bAddKey) {
  const std::u16string_view name = trimIniText(Section);
  // The section's comments stay with its new lines.
  std::vector<TQXIniSection::TKeptLine> kept;
  // The comments must be moved out before EraseSection destroys the old list. Their positions
  // count the old lines; those beyond the new last line are written at the section's end.
  if (TQXIniSection* old = SectionList(Section)) kept = std::move(old->Kept);
  EraseSection(Section);
  if (name != Section) EraseSection(name);  // the section as it will be named
  TQXIniSection& lines = AddSection(oneLine(name));
  lines.Kept = std::move(kept);
  fillList(lines, false, [&] {
    for (int i = 0; i < List.Count(); ++i) {
      const std::u16string line = List.Get(i);
      // The old section's comments have been carried over already, so comment lines in List are
      // left out.
      if (!line.empty() && line.front() == u';') continue;
      // With bAddKey each line gets the same name: "foo" and "bar" become "1=foo" and "1=bar".
      // ReadSectionValues returns them all, while ReadString for "1" finds the last.
      lines.Add(bAddKey ? u"1=" + oneLine(line) : oneLine(line));
    }
  });
}

void TQXMemIniFile::SortSection(std::u16string_view Section) {
  TQXIniSection* lines = SectionList(Section);
  if (lines == nullptr) return;
  std::vector<TQXIniSection::TKeptLine> kept = std::move(lines->Kept);
  TElWideStringList sorted;
  for (int i = 0; i < lines->Count(); ++i) sorted.Add(lines->Get(i));
  sorted.Sort();
  // Written back line by line as they are: a line without "=" stays as it is, and repeated
  // names stay repeated.
  EraseSection(Section);
  TQXIniSection& fresh = AddSection(Section);
  // The comments keep their positions and do not follow a line: one that stood before the second
  // line stands before whichever line is second after sorting.
  fresh.Kept = std::move(kept);
  fillList(fresh, false, [&] {
    for (int i = 0; i < sorted.Count(); ++i) fresh.Add(sorted.Get(i));
  });
}

void TQXMemIniFile::MoveSectionDown(std::u16string_view section, int index) {
  THashedStringList* lines = SectionList(section);
  // This swaps a line with the next one inside the section; the section itself does not move. The
  // last line and an index out of range are left alone, and kept comments hold their positions.
  if (lines != nullptr && index >= 0 && index < lines->Count() - 1) lines->Exchange(index, index + 1);
}

void TQXMemIniFile::MoveSectionUp(std::u16string_view section, int index) {
  THashedStringList* lines = SectionList(section);
  if (lines != nullptr && index > 0 && index < lines->Count()) lines->Exchange(index - 1, index);
}

void TQXMemIniFile::SetCaseSensitive(bool Value) {
  if (Value == CaseSensitive()) return;
  FSections.SetCaseSensitive(Value);
  // The hashes would notice the new setting by themselves, but Stamp() would not; calling
  // Changed() tells tables made from the entries that they are out of date.
  FSections.Changed();
  for (int i = 0; i < FSections.Count(); ++i) {
    auto* lines = static_cast<TQXIniSection*>(FSections.GetObject(i));
    lines->SetCaseSensitive(Value);
    lines->Changed();
  }
}

// ---------------------------------------------------------------------------------------------
// TQXIniFile

std::u16string TQXIniFile::ReadString(std::u16string_view Section, std::u16string_view Ident,
                                      std::u16string_view Default) const {
  // The optional tells an absent key from one with an empty value: only the absent key, or a file
  // that cannot be read, gives Default.
  auto value = readOrEmpty<std::optional<std::u16string>>([&] { return getProfileString(FFileName, Section, Ident); });
  return value ? std::move(*value) : std::u16string(Default);
}

TIniWriteResult TQXIniFile::WriteString(std::u16string_view Section, std::u16string_view Ident,
                                        std::u16string_view Value) {
  // WriteFormat() is virtual, so a derived class can set the file's form. A failure leaves through
  // the exception, so the return below is reached only after a successful write.
  guardedWrite(FFileName, [&] { writeProfileString(FFileName, Section, Ident, Value, WriteFormat()); });
  return {};
}

void TQXIniFile::ReadSection(std::u16string_view Section, TElWideStrings& Strings) const {
  assignIniList(Strings, readOrEmpty<std::vector<std::u16string>>([&] { return getProfileKeyNames(FFileName, Section); }));
}

void TQXIniFile::ReadSections(TElWideStrings& Strings) const {
  assignIniList(Strings, readOrEmpty<std::vector<std::u16string>>([&] { return getProfileSectionNames(FFileName); }));
}

void TQXIniFile::ReadSectionValues(std::u16string_view Section, TElWideStrings& Strings) const {
  assignIniList(Strings, readOrEmpty<std::vector<std::u16string>>([&] { return getProfileSection(FFileName, Section); }));
}

TIniWriteResult TQXIniFile::EraseSection(std::u16string_view Section) {
  guardedWrite(FFileName, [&] { eraseProfileSection(FFileName, Section, WriteFormat()); });
  return {};
}

TIniWriteResult TQXIniFile::DeleteKey(std::u16string_view Section, std::u16string_view Ident) {
  // guardedWrite is not used here because it would throw; the same two errors are turned into the
  // result instead.
  try {
    deleteProfileKey(FFileName, Section, Ident, WriteFormat());
  } catch (const platform::SaveError& error) {
    return TIniWriteResult::Failed(error);
  } catch (const platform::FileError& error) {
    return TIniWriteResult::Failed(error);
  }
  return {};
}

}  // namespace wexo
