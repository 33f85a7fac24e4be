/** @file IniValues.h
 *  How typed values are written into INI text and read back. Numbers and dates are written in
 *  one invariant form ("." as decimal point, ISO dates) so that a file reads the same under
 *  every locale; reading tries that form first and the user's locale forms after it. */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wexo {

/** Days since 1899-12-30; the fraction is the time of day (for days before, the fraction
 *  still counts forwards: -1.25 is 1899-12-29 06:00). */
using TDateTime = double;

/** Decimal, or hexadecimal after "0x"/"0X" when the text is longer than two characters; blanks
 *  around are ignored. Nothing when the text is no 32-bit number. */
[[nodiscard]] std::optional<std::int32_t> parseIniInteger(std::u16string_view text) noexcept;
[[nodiscard]] std::u16string formatIniInteger(std::int64_t value);

/** The shortest text that reads back as the same double. */
[[nodiscard]] std::u16string formatIniFloat(double value);
[[nodiscard]] std::optional<double> parseIniFloat(std::u16string_view text);

enum class IniDateTimeKind { Date, Time, DateTime };

/** "2024-03-01", "13:05:09" (".250" added for milliseconds) or "2024-03-01 13:05:09". */
[[nodiscard]] std::u16string formatIniDateTime(TDateTime value, IniDateTimeKind kind);
/** Reads any of the invariant forms (a "T" may join date and time), else the locale's form of
 *  `kind`. */
[[nodiscard]] std::optional<TDateTime> parseIniDateTime(std::u16string_view text, IniDateTimeKind kind);

[[nodiscard]] TDateTime encodeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                                       int millisecond = 0) noexcept;

/** Two upper-case hexadecimal digits per byte. */
[[nodiscard]] std::u16string bytesToIniHex(std::string_view bytes);
/** The bytes of the leading run of hexadecimal digit pairs. */
[[nodiscard]] std::string iniHexToBytes(std::u16string_view text);

}  // namespace wexo
