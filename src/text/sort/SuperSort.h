/** @file SuperSort.h
 *  The line sorter (TSuperSort): orders a range of lines by a key taken from each line: the
 *  whole line, a column range (-K) or a delimited field (-F, -D), compared in natural order or
 *  as a number.
 *
 *  Every line's key is computed once per sort, as a byte string whose byte order is the
 *  natural order (or as a number), and the lines are ordered by a stable sort of their indexes;
 *  the store's rows are then moved once, along the resulting permutation. Lines with equal keys
 *  keep their order. */
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace wexo {

class TQXMemoStrings;

enum TSuperSortOptions : std::uint8_t { srtDescending, srtIgnoreCase, srtIgnoreBlank, srtEvalNumeric };

/** A set of TSuperSortOptions (bit n for option n). */
class TSuperSortOptionSet {
public:
  constexpr TSuperSortOptionSet() noexcept = default;
  constexpr TSuperSortOptionSet(std::initializer_list<TSuperSortOptions> options) noexcept {
    for (const TSuperSortOptions o : options) FBits = static_cast<std::uint8_t>(FBits | (1u << o));
  }
  [[nodiscard]] constexpr bool Has(TSuperSortOptions o) const noexcept { return (FBits & (1u << o)) != 0; }
  constexpr TSuperSortOptionSet& operator+=(TSuperSortOptions o) noexcept {
    FBits = static_cast<std::uint8_t>(FBits | (1u << o));
    return *this;
  }
  [[nodiscard]] constexpr std::uint8_t Bits() const noexcept { return FBits; }

private:
  std::uint8_t FBits = 0;
};

/** A switch the sorter refuses; nothing has been sorted when it is raised. */
class ESuperSortError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

inline constexpr const char* kInvalidKSwitch =
    "Invalid -k Switch: Make sure the keys have both start and end column values.";
inline constexpr const char* kInvalidFSwitch = "Invalid -f Switch";

class TSuperSort {
public:
  /** Sorts rows StartAtLine .. EndAtLine of StringList (each row a line) in place, rows moving
   *  with their attributes. Throws ESuperSortError for a bad switch before anything moves. */
  void SortStrings(TQXMemoStrings& StringList, std::span<const std::u16string> Switches, TSuperSortOptionSet Options);

  /** Takes the options and parses the switches, as SortStrings does before it sorts. */
  void Prepare(std::span<const std::u16string> Switches, TSuperSortOptionSet Options);
  /** Stable-sorts `order` (indexes into lines) by the prepared key and direction; every key is
   *  computed once. */
  void SortIndexes(std::span<const std::u16string_view> lines, std::vector<int>& order) const;

  /** The text key of a line (tabs expanded, column range or field, trimmed, upper-cased). */
  [[nodiscard]] std::u16string ExtractSortKey(std::u16string_view line) const;
  /** The number a line holds at the key's start column (0 when none). */
  [[nodiscard]] double NumericSortKey(std::u16string_view line) const;
  /** Appends to `out` a byte string for `key`: comparing two such strings byte by byte (as
   *  unsigned chars) orders them as platform::naturalCompare orders the keys. */
  static void AppendNaturalKey(std::u16string_view key, std::string& out);

  [[nodiscard]] int StartAtLine() const noexcept { return FStartAtLine; }
  void SetStartAtLine(int Value) noexcept { FStartAtLine = Value; }
  [[nodiscard]] int EndAtLine() const noexcept { return FEndAtLine; }
  void SetEndAtLine(int Value) noexcept { FEndAtLine = Value; }
  [[nodiscard]] int TabSize() const noexcept { return FTabSize; }
  void SetTabSize(int Value) noexcept { FTabSize = Value; }
  /** Duration of the last SortStrings, in days. */
  [[nodiscard]] double SortTime() const noexcept { return FSortTime; }

  [[nodiscard]] bool Descending() const noexcept { return FDescending; }
  [[nodiscard]] bool IsPositional() const noexcept { return FIsPositional; }
  [[nodiscard]] bool IsDelimited() const noexcept { return FIsDelimited; }
  [[nodiscard]] int FieldNum() const noexcept { return FFieldNum; }
  [[nodiscard]] int StartPos() const noexcept { return FStartPos; }
  [[nodiscard]] int EndPos() const noexcept { return FEndPos; }
  [[nodiscard]] char16_t Delimiter() const noexcept { return FDelimiter; }

private:
  void ParseSwitches(std::span<const std::u16string> Switches);
  /** The text key as a view of the line or of one of the two buffers. */
  [[nodiscard]] std::u16string_view KeyView(std::u16string_view line, std::u16string& scratch, std::u16string& upper) const;

  double FSortTime = 0;
  bool FIsSwitches = false;
  bool FIsPositional = false;
  bool FIsDelimited = false;
  bool FDescending = false;
  bool FIgnoreCase = false;
  bool FIgnoreBlank = false;
  bool FEvalDateTime = false;
  bool FEvalNumeric = false;
  int FFieldNum = 0;
  int FStartPos = 0;
  int FEndPos = 0;
  char16_t FDelimiter = 0;
  int FEndAtLine = 0;
  int FStartAtLine = 0;
  int FTabSize = 0;
};

/** A whole number as the sort's column texts give it (sign, digits, blanks around); false when
 *  the text is none. */
[[nodiscard]] bool ParseSortColumn(std::u16string_view text, int& value) noexcept;

}  // namespace wexo
