/** @file LocaleFormats.h
 *  Reading numbers, dates and times in the user's locale formats. Values we write are always in
 *  an invariant form; these parsers read back what older files or other tools wrote in the
 *  locale's form. */
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace wexo::platform {

/** The locale whose formats are read ("de_DE", "en_US"): the process's own unless set. */
[[nodiscard]] std::string formatLocale();
/** Fixes the locale (tests use it); an empty name goes back to the process's locale. */
void setFormatLocale(std::string_view localeName);

/** A whole text read as a decimal number in the locale's form (no grouping separators). */
[[nodiscard]] std::optional<double> parseLocaleNumber(std::u16string_view text);

/** The locale's decimal separator ("." when the locale gives none of one UTF-16 unit). */
[[nodiscard]] char16_t localeDecimalSeparator();

enum class LocaleDateTimeKind { Date, Time, DateTime };

/** A whole text read as a date, a time or both in one of the locale's short or medium forms.
 *  The result counts milliseconds from 1970-01-01 00:00 with no time-zone shift; a time alone
 *  counts from 1970-01-01. */
[[nodiscard]] std::optional<double> parseLocaleDateTime(std::u16string_view text, LocaleDateTimeKind kind);

}  // namespace wexo::platform
