/** @file LocaleFormats.cpp */
#include "platform/LocaleFormats.h"

#include <array>
#include <memory>
#include <mutex>

#include <unicode/datefmt.h>
#include <unicode/dcfmtsym.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/parsepos.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace wexo::platform {

namespace {
// Guards gLocaleName, which setFormatLocale may replace while another thread is reading it.
std::mutex gLocaleMutex;
std::string gLocaleName;  // empty: the process's locale

// Builds the locale under the lock because c_str() points into a string that a concurrent
// setFormatLocale could free. Callers get a locale of their own, so a change of name touches later
// calls and not a parse already under way.
icu::Locale currentLocale() {
  const std::scoped_lock lock(gLocaleMutex);
  if (gLocaleName.empty()) return icu::Locale::getDefault();
  return icu::Locale::createCanonical(gLocaleName.c_str());
}

// A read-only alias: no characters are copied, so `text` must outlive the result. The false says
// that the view need not end in a NUL.
icu::UnicodeString aliasOf(std::u16string_view text) {
  return icu::UnicodeString(false, reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()));
}

// The whole text must be consumed: "12abc" is not a number.
std::optional<double> parseWhole(const icu::DateFormat& format, const icu::UnicodeString& source) {
  icu::ParsePosition position(0);
  const UDate result = format.parse(source, position);
  // ICU keeps the error index at -1 unless parsing fails, and otherwise moves the index past the
  // last unit it read; trailing text leaves it short of the length.
  if (position.getErrorIndex() >= 0 || position.getIndex() != source.length()) return std::nullopt;
  return result;
}
}  // namespace

// The base name leaves out keywords: "de_DE@currency=EUR" gives "de_DE".
std::string formatLocale() {
  const icu::Locale locale = currentLocale();
  const char* name = locale.getBaseName();
  return name != nullptr ? std::string(name) : std::string();
}

void setFormatLocale(std::string_view localeName) {
  const std::scoped_lock lock(gLocaleMutex);
  gLocaleName = std::string(localeName);
}

std::optional<double> parseLocaleNumber(std::u16string_view text) {
  if (text.empty()) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::NumberFormat> format(icu::NumberFormat::createInstance(currentLocale(), status));
  if (U_FAILURE(status) || !format) return std::nullopt;
  // Without this "1,5" would read as 15 in a locale whose grouping separator is ",".
  format->setGroupingUsed(false);
  const icu::UnicodeString source = aliasOf(text);
  icu::Formattable result;
  icu::ParsePosition position(0);
  format->parse(source, result, position);
  // For "12abc" the parser stops at index 2 of 5 without an error, so the length has to be
  // compared too.
  if (position.getErrorIndex() >= 0 || position.getIndex() != source.length()) return std::nullopt;
  // ICU may hold a whole number such as "12" as an integer; this getter converts it to double and
  // reports through `status` a value that is not numeric.
  const double value = result.getDouble(status);
  if (U_FAILURE(status)) return std::nullopt;
  return value;
}

char16_t localeDecimalSeparator() {
  UErrorCode status = U_ZERO_ERROR;
  const icu::DecimalFormatSymbols symbols(currentLocale(), status);
  if (U_FAILURE(status)) return u'.';
  const icu::UnicodeString& point = symbols.getConstSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol);
  return point.length() == 1 ? static_cast<char16_t>(point.charAt(0)) : u'.';
}

std::optional<double> parseLocaleDateTime(std::u16string_view text, LocaleDateTimeKind kind) {
  if (text.empty()) return std::nullopt;
  const icu::Locale locale = currentLocale();
  const icu::UnicodeString source = aliasOf(text);
  constexpr std::array styles{icu::DateFormat::kShort, icu::DateFormat::kMedium};
  // Short forms are tried before medium ones, and the first that takes the whole text wins. Date
  // and Time use just one of the two styles, so they have two forms to try; DateTime has four.
  for (const auto dateStyle : styles) {
    for (const auto timeStyle : styles) {
      std::unique_ptr<icu::DateFormat> format;
      switch (kind) {
        case LocaleDateTimeKind::Date:
          // The time style plays no part in a date: without this skip each date form would be
          // tried twice.
          if (timeStyle != icu::DateFormat::kShort) continue;
          format.reset(icu::DateFormat::createDateInstance(dateStyle, locale));
          break;
        case LocaleDateTimeKind::Time:
          if (dateStyle != icu::DateFormat::kShort) continue;
          format.reset(icu::DateFormat::createTimeInstance(timeStyle, locale));
          break;
        case LocaleDateTimeKind::DateTime:
          format.reset(icu::DateFormat::createDateTimeInstance(dateStyle, timeStyle, locale));
          break;
      }
      // ICU's factories return null when they cannot build a format; the other styles may still
      // work.
      if (!format) continue;
      // With GMT the fields are taken as written, so "00:00" gives 0 whatever the machine's zone.
      // The format copies the zone, which ICU keeps owning.
      format->setTimeZone(*icu::TimeZone::getGMT());
      // Lenient parsing reads "2024-02-30" as some date: a value that is no date is none.
      format->setLenient(false);
      if (const auto result = parseWhole(*format, source)) return result;
    }
  }
  return std::nullopt;
}

}  // namespace wexo::platform
