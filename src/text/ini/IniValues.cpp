/** @file IniValues.cpp */
#include "text/ini/IniValues.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/LocaleFormats.h"
#include "text/ini/IniEngine.h"
#include "text/strings/QXUniUtils.h"

namespace wexo {

namespace {

// Converts INI value text to and from integers, floats, date-times and byte strings. Dates pass
// through whole days plus milliseconds of the day; serialFrom joins the two into a TDateTime, and
// formatIniDateTime splits them again. The date and float parsers try a fixed, locale-independent
// form first and turn to the platform's locale parsing only when that fails, so text written by
// the formatters reads the same under another locale. Parsers of numbers and dates return nothing
// for text they cannot read, while the hex reader keeps the bytes it got so far.
constexpr std::int64_t kMsPerDay = 86'400'000;
constexpr std::int64_t kUnixEpochSerial = 25569;  // 1970-01-01 as days since 1899-12-30
// The dates ISO text can show: 0001-01-01 to 9999-12-31.
constexpr double kFirstSerial = -693593.0;
// Exclusive bound: 2958466 is 10000-01-01, so every time of day on 9999-12-31 still lies below it.
constexpr double kLastSerial = 2958466.0;

// Days from 1970-01-01 in the Gregorian calendar, also for dates before it. Years are counted from
// March, so the leap day falls at the end and month lengths follow one formula. For 2024-02-29 the
// year becomes 2023, era 5, year of era 23, day of year 365 and day of era 8765; 5 * 146097 + 8765
// - 719468 gives 19782.
std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day) noexcept {
  year -= month <= 2 ? 1 : 0;
  // Division truncates towards zero, so the 399 makes it round down for negative years and keeps
  // yearOfEra within 0 to 399.
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const auto yearOfEra = static_cast<unsigned>(year - era * 400);
  const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

struct CivilDate {
  std::int64_t year;
  unsigned month;
  unsigned day;
};

// The inverse of daysFromCivil: 19782 becomes day 8765 of era 5, year of era 23, day of year 365,
// shifted month 11, and so 2024-02-29.
CivilDate civilFromDays(std::int64_t days) noexcept {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
  // Takes out the leap days before dividing by 365; without these corrections the last days of a
  // leap cycle would count as the next year.
  const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const unsigned shiftedMonth = (5 * dayOfYear + 2) / 153;
  const unsigned day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
  const unsigned month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
  // January and February belong to the March-based year before, so they get the year back that
  // daysFromCivil took off.
  return {static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

bool isLeapYear(std::int64_t year) noexcept { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// `month` must be 1 to 12, since it indexes the table; readIsoDate checks it before calling.
unsigned daysInMonth(std::int64_t year, unsigned month) noexcept {
  constexpr std::array<unsigned, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// The fraction is the time of day counted away from zero, so on negative days it is subtracted:
// day -1 at 06:00 is -1.25, not -0.75. formatIniDateTime relies on this when it takes the absolute
// fraction.
TDateTime serialFrom(std::int64_t days1899, std::int64_t msOfDay) noexcept {
  const double fraction = static_cast<double>(msOfDay) / static_cast<double>(kMsPerDay);
  const auto serial = static_cast<double>(days1899);
  return serial >= 0 ? serial + fraction : serial - fraction;
}

// Copies unit by unit, so it is right for ASCII only.
std::u16string widen(std::string_view ascii) { return {ascii.begin(), ascii.end()}; }

// The ASCII form of `text`, or nothing when it holds any other character.
std::optional<std::string> narrow(std::u16string_view text) {
  std::string result;
  result.reserve(text.size());
  for (const char16_t c : text) {
    if (c >= 0x80) return std::nullopt;
    result.push_back(static_cast<char>(c));
  }
  return result;
}

/** A cursor over invariant date and time text. */
class IsoReader {
public:
  // Holds a view, so the text must outlive the reader.
  explicit IsoReader(std::string_view text) : FText(text) {}

  [[nodiscard]] bool atEnd() const noexcept { return FAt == FText.size(); }
  [[nodiscard]] bool peek(char c) const noexcept { return FAt < FText.size() && FText[FAt] == c; }
  bool take(char c) noexcept {
    if (!peek(c)) return false;
    ++FAt;
    return true;
  }
  /** Between `least` and `most` digits. */
  std::optional<std::int64_t> number(std::size_t least, std::size_t most) noexcept {
    // Stops after `most` digits and leaves further ones for the next step to reject. Digits read
    // before a failure stay consumed, so a caller that wants another try must restore the
    // position.
    std::int64_t value = 0;
    std::size_t count = 0;
    while (FAt < FText.size() && count < most && FText[FAt] >= '0' && FText[FAt] <= '9') {
      value = value * 10 + (FText[FAt++] - '0');
      ++count;
    }
    if (count < least) return std::nullopt;
    return value;
  }
  /** Milliseconds of a fraction of a second after the ".". */
  std::optional<std::int64_t> milliseconds() noexcept {
    std::int64_t value = 0;
    std::size_t count = 0;
    while (FAt < FText.size() && FText[FAt] >= '0' && FText[FAt] <= '9') {
      // Digits past the third are consumed but dropped, not rounded: ".1239" gives 123. This also
      // keeps a long fraction from overflowing.
      if (count < 3) value = value * 10 + (FText[FAt] - '0');
      ++FAt;
      ++count;
    }
    if (count == 0) return std::nullopt;
    // Scales short fractions up, so ".5" gives 500.
    for (std::size_t k = count; k < 3; ++k) value *= 10;
    return value;
  }
  [[nodiscard]] std::size_t position() const noexcept { return FAt; }
  void setPosition(std::size_t at) noexcept { FAt = at; }

private:
  std::string_view FText;
  std::size_t FAt = 0;
};

// Returns days since 1899-12-30. The year needs at least four digits, month and day may have one,
// and the day is checked against the length of that month.
std::optional<std::int64_t> readIsoDate(IsoReader& reader) {
  const std::size_t start = reader.position();
  const bool negative = reader.take('-');
  const auto year = reader.number(4, 5);
  if (year && reader.take('-')) {
    const auto month = reader.number(1, 2);
    if (month && *month >= 1 && *month <= 12 && reader.take('-')) {
      const std::int64_t signedYear = negative ? -*year : *year;
      const auto day = reader.number(1, 2);
      if (day && *day >= 1 && *day <= daysInMonth(signedYear, static_cast<unsigned>(*month))) {
        return daysFromCivil(signedYear, static_cast<unsigned>(*month), static_cast<unsigned>(*day)) + kUnixEpochSerial;
      }
    }
  }
  // Rewinds so that parseIsoDateTime can read the same text as a time: for "12:30" the year
  // attempt has already consumed "12".
  reader.setPosition(start);
  return std::nullopt;
}

// Returns milliseconds since midnight. Seconds and their fraction are optional, but minutes and
// seconds need two digits each. A failure leaves the reader where it stopped, since the caller
// then gives up.
std::optional<std::int64_t> readIsoTime(IsoReader& reader) {
  const auto hour = reader.number(1, 2);
  if (!hour || *hour > 23 || !reader.take(':')) return std::nullopt;
  const auto minute = reader.number(2, 2);
  if (!minute || *minute > 59) return std::nullopt;
  std::int64_t second = 0;
  std::int64_t millisecond = 0;
  if (reader.take(':')) {
    const auto seconds = reader.number(2, 2);
    if (!seconds || *seconds > 59) return std::nullopt;
    second = *seconds;
    if (reader.take('.')) {
      const auto fraction = reader.milliseconds();
      if (!fraction) return std::nullopt;
      millisecond = *fraction;
    }
  }
  return ((*hour * 60 + *minute) * 60 + second) * 1000 + millisecond;
}

// Accepts a date, a time, or both with a space or "T" between them. A separator must be followed
// by a time, and anything left over rejects the whole text. A time alone falls on day 0, so
// "06:00" gives 0.25.
std::optional<TDateTime> parseIsoDateTime(std::string_view text) {
  IsoReader reader(text);
  const auto days = readIsoDate(reader);
  std::optional<std::int64_t> ms;
  if (days) {
    if (reader.take(' ') || reader.take('T')) {
      ms = readIsoTime(reader);
      if (!ms) return std::nullopt;
    }
  } else {
    ms = readIsoTime(reader);
    if (!ms) return std::nullopt;
  }
  if (!reader.atEnd()) return std::nullopt;
  return serialFrom(days.value_or(0), ms.value_or(0));
}

std::optional<TDateTime> parseLocale(std::u16string_view text, platform::LocaleDateTimeKind kind) {
  const auto ms = platform::parseLocaleDateTime(text, kind);
  if (!ms || !std::isfinite(*ms)) return std::nullopt;
  const auto whole = static_cast<std::int64_t>(std::llround(*ms));
  std::int64_t days = whole / kMsPerDay;
  std::int64_t msOfDay = whole % kMsPerDay;
  // The remainder of a negative number is negative, so one day is borrowed: -1 ms becomes day -1
  // with 86399999 ms, the last millisecond of 1969-12-31.
  if (msOfDay < 0) {
    msOfDay += kMsPerDay;
    --days;
  }
  // For a time alone the day the platform reports is dropped, leaving a serial from 0 up to 1.
  return serialFrom(kind == platform::LocaleDateTimeKind::Time ? 0 : days + kUnixEpochSerial, msOfDay);
}

}  // namespace

std::optional<std::int32_t> parseIniInteger(std::u16string_view text) noexcept {
  text = trimIniText(text);
  // Hexadecimal takes no sign, and a bare "0x" goes on to the decimal branch, where the "x"
  // rejects it.
  if (text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
    std::uint64_t value = 0;
    for (const char16_t c : text.substr(2)) {
      const int digit = HexDigitValue(c);
      if (digit < 0) return std::nullopt;
      value = value * 16 + static_cast<std::uint64_t>(digit);
      // Checked after each digit, so the 64-bit value cannot overflow however long the text is.
      if (value > 0xFFFFFFFFU) return std::nullopt;
    }
    // Eight digits cover the negative numbers too: 0xFFFFFFFF is -1.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
  }
  std::size_t at = 0;
  const bool negative = !text.empty() && text[0] == u'-';
  if (!text.empty() && (text[0] == u'-' || text[0] == u'+')) at = 1;
  if (at == text.size()) return std::nullopt;
  std::int64_t value = 0;
  for (; at < text.size(); ++at) {
    if (text[at] < u'0' || text[at] > u'9') return std::nullopt;
    value = value * 10 + (text[at] - u'0');
    // Lets 2147483648 through because it is valid with a minus sign; the check after the sign is
    // applied rejects it as a positive number.
    if (value > std::int64_t{INT32_MAX} + 1) return std::nullopt;
  }
  value = negative ? -value : value;
  if (value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

std::u16string formatIniInteger(std::int64_t value) {
  std::array<char, 24> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return widen(std::string_view(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data())));
}

std::u16string formatIniFloat(double value) {
  std::array<char, 64> buffer{};
  // Without a precision, to_chars writes the shortest text that reads back as the same double,
  // with "." in any locale.
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return widen(std::string_view(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data())));
}

std::optional<double> parseIniFloat(std::u16string_view text) {
  text = trimIniText(text);
  if (text.empty()) return std::nullopt;
  if (const auto ascii = narrow(text)) {
    std::string_view digits(*ascii);
    // from_chars accepts a minus sign but no plus sign.
    if (digits.front() == '+') digits.remove_prefix(1);
    double value = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole text must be consumed. In "1,5" the parse stops at the comma, so the locale parser
    // gets the text instead of 1 being returned.
    if (result.ec == std::errc() && result.ptr == digits.data() + digits.size()) return value;
  }
  return platform::parseLocaleNumber(text);
}

// Writes a form parseIsoDateTime accepts: 45351.5 gives "2024-02-29 12:00:00". Milliseconds appear
// only when they are not zero.
std::u16string formatIniDateTime(TDateTime value, IniDateTimeKind kind) {
  // Values beyond what a date can show keep their number, which reads back as well.
  if (!std::isfinite(value) || value < kFirstSerial || value >= kLastSerial) return formatIniFloat(value);
  auto days = static_cast<std::int64_t>(value);  // towards zero: the date of a negative value
  // The absolute difference matches serialFrom: -1.25 is day -1 plus 0.25, so 06:00 on 1899-12-29.
  auto ms = static_cast<std::int64_t>(std::llround(std::fabs(value - static_cast<double>(days)) * kMsPerDay));
  if (ms >= kMsPerDay) {
    ms -= kMsPerDay;
    days += value < 0 ? -1 : 1;
  }
  std::array<char, 48> buffer{};
  std::string text;
  if (kind != IniDateTimeKind::Time) {
    const CivilDate date = civilFromDays(days - kUnixEpochSerial);
    std::snprintf(buffer.data(), buffer.size(), "%04lld-%02u-%02u", static_cast<long long>(date.year), date.month, date.day);
    text = buffer.data();
  }
  if (kind != IniDateTimeKind::Date) {
    if (!text.empty()) text.push_back(' ');
    const auto seconds = ms / 1000;
    std::snprintf(buffer.data(), buffer.size(), "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    text += buffer.data();
    if (ms % 1000 != 0) {
      std::snprintf(buffer.data(), buffer.size(), ".%03lld", static_cast<long long>(ms % 1000));
      text += buffer.data();
    }
  }
  return widen(text);
}

// The ISO form is tried first whatever `kind` is, so a text with both date and time keeps both
// parts even when only one was asked for. `kind` selects just the locale formats tried next.
std::optional<TDateTime> parseIniDateTime(std::u16string_view text, IniDateTimeKind kind) {
  text = trimIniText(text);
  if (text.empty()) return std::nullopt;
  if (const auto ascii = narrow(text)) {
    if (const auto value = parseIsoDateTime(*ascii)) return value;
  }
  using platform::LocaleDateTimeKind;
  switch (kind) {
    case IniDateTimeKind::Date:
      if (const auto value = parseLocale(text, LocaleDateTimeKind::Date)) return value;
      break;
    case IniDateTimeKind::Time:
      if (const auto value = parseLocale(text, LocaleDateTimeKind::Time)) return value;
      break;
    case IniDateTimeKind::DateTime:
      // Goes from the fullest form to the parts, so a date or a time alone is accepted too.
      for (const auto each : {LocaleDateTimeKind::DateTime, LocaleDateTimeKind::Date, LocaleDateTimeKind::Time}) {
        if (const auto value = parseLocale(text, each)) return value;
      }
      break;
  }
  // What formatIniDateTime writes for values no date can show.
  if (const auto ascii = narrow(text)) {
    double value = 0;
    const auto result = std::from_chars(ascii->data(), ascii->data() + ascii->size(), value);
    if (result.ec == std::errc() && result.ptr == ascii->data() + ascii->size()) return value;
  }
  return std::nullopt;
}

// Does not check its arguments; the caller must pass a valid date and time.
TDateTime encodeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond) noexcept {
  const std::int64_t days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) + kUnixEpochSerial;
  return serialFrom(days, ((std::int64_t{hour} * 60 + minute) * 60 + second) * 1000 + millisecond);
}

std::u16string bytesToIniHex(std::string_view bytes) {
  constexpr std::u16string_view kDigits = u"0123456789ABCDEF";
  std::u16string text;
  text.reserve(bytes.size() * 2);
  for (const char byte : bytes) {
    // A plain char may be negative, which would make the shifted value a wrong index into kDigits.
    const auto value = static_cast<unsigned char>(byte);
    text.push_back(kDigits[value >> 4]);
    text.push_back(kDigits[value & 0x0F]);
  }
  return text;
}

// Stops at the first pair that is not hexadecimal and returns the bytes before it; a single digit
// left at the end is ignored. "4A4" gives the one byte 4A.
std::string iniHexToBytes(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size() / 2);
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    const int high = HexDigitValue(text[i]);
    const int low = HexDigitValue(text[i + 1]);
    if (high < 0 || low < 0) break;
    bytes.push_back(static_cast<char>((high << 4) | low));
  }
  return bytes;
}

}  // namespace wexo
