// Natural-language sample texts for conversion and detection tests. Detection judges letter
// statistics, so these are ordinary prose of each language, not random characters.
#pragma once

#include <string>
#include <string_view>

namespace wexo::samples {

inline constexpr std::u16string_view kEnglish =
    u"The quick brown fox jumps over the lazy dog. This is a plain English paragraph that a user "
    u"might write in any text file, with numbers like 1234 and punctuation, (brackets) and quotes.\n";

inline constexpr std::u16string_view kFrench =
    u"\u201CL\u2019\u00E9t\u00E9 dernier, nous sommes all\u00E9s \u00E0 la mer avec toute la famille.\u201D "
    u"C\u2019\u00E9tait une tr\u00E8s belle saison \u2013 le prix du voyage \u00E9tait de 500 \u20AC par "
    u"personne, et nous avons mang\u00E9 des cr\u00EApes tous les jours\u2026 Les enfants ont appris \u00E0 "
    u"nager, et le p\u00E8re a lu beaucoup de livres sur la plage. Nous y retournerons l\u2019ann\u00E9e "
    u"prochaine, si le temps le permet, parce que la r\u00E9gion est magnifique et les gens sont tr\u00E8s "
    u"accueillants.\n"
    u"\u201EDie Stra\u00DFe ist zu schmal f\u00FCr gro\u00DFe Autos\u201C, sagte der M\u00FCller \u2013 "
    u"und er hatte recht. \u00DCber die Br\u00FCcke gehen nur Fu\u00DFg\u00E4nger und Radfahrer.\n";

inline constexpr std::u16string_view kRussian =
    u"\u041C\u044B \u0436\u0438\u0432\u0435\u043C \u0432 \u0431\u043E\u043B\u044C\u0448\u043E\u043C "
    u"\u0433\u043E\u0440\u043E\u0434\u0435, \u0438 \u043A\u0430\u0436\u0434\u044B\u0439 \u0434\u0435\u043D\u044C "
    u"\u044F \u0435\u0437\u0436\u0443 \u043D\u0430 \u0440\u0430\u0431\u043E\u0442\u0443 \u043D\u0430 "
    u"\u043C\u0435\u0442\u0440\u043E. \u042D\u0442\u043E \u043E\u0447\u0435\u043D\u044C "
    u"\u0443\u0434\u043E\u0431\u043D\u043E, \u043F\u043E\u0442\u043E\u043C\u0443 \u0447\u0442\u043E "
    u"\u043C\u0435\u0442\u0440\u043E \u0440\u0430\u0431\u043E\u0442\u0430\u0435\u0442 \u0431\u044B\u0441\u0442\u0440\u043E "
    u"\u0438 \u043D\u0430\u0434\u0451\u0436\u043D\u043E. \u0412\u0435\u0447\u0435\u0440\u043E\u043C "
    u"\u043C\u044B \u0441 \u0434\u0440\u0443\u0437\u044C\u044F\u043C\u0438 \u0447\u0430\u0441\u0442\u043E "
    u"\u0433\u0443\u043B\u044F\u0435\u043C \u043F\u043E \u043F\u0430\u0440\u043A\u0443 \u0438 "
    u"\u0440\u0430\u0437\u0433\u043E\u0432\u0430\u0440\u0438\u0432\u0430\u0435\u043C \u043E "
    u"\u0436\u0438\u0437\u043D\u0438, \u043E \u043A\u043D\u0438\u0433\u0430\u0445 \u0438 \u043E "
    u"\u0442\u043E\u043C, \u0447\u0442\u043E \u043F\u0440\u043E\u0438\u0441\u0445\u043E\u0434\u0438\u0442 "
    u"\u0432 \u043C\u0438\u0440\u0435.\n";

// Japanese prose within JIS X 0208, so that every Japanese code page holds it.
inline constexpr std::u16string_view kJapanese =
    u"\u4ECA\u65E5\u306F\u3068\u3066\u3082\u3044\u3044\u5929\u6C17\u3067\u3059\u306D\u3002"
    u"\u79C1\u306F\u6BCE\u671D\u3001\u99C5\u307E\u3067\u6B69\u3044\u3066\u884C\u304D\u307E\u3059\u3002"
    u"\u96FB\u8ECA\u306E\u4E2D\u3067\u306F\u65B0\u805E\u3092\u8AAD\u3093\u3060\u308A\u3001"
    u"\u97F3\u697D\u3092\u8074\u3044\u305F\u308A\u3057\u307E\u3059\u3002"
    u"\u4F1A\u793E\u306B\u7740\u3044\u305F\u3089\u3001\u307E\u305A\u30B3\u30FC\u30D2\u30FC\u3092"
    u"\u98F2\u307F\u307E\u3059\u3002\u305D\u308C\u304B\u3089\u30E1\u30FC\u30EB\u3092\u78BA\u8A8D"
    u"\u3057\u3066\u3001\u4ED5\u4E8B\u3092\u59CB\u3081\u307E\u3059\u3002"
    u"\u65E5\u672C\u8A9E\u306E\u6587\u7AE0\u3092\u66F8\u304F\u306E\u306F\u3068\u3066\u3082"
    u"\u697D\u3057\u3044\u3067\u3059\u3002Text 123.\n";

// Simplified Chinese within GB 2312.
inline constexpr std::u16string_view kChineseSimplified =
    u"\u6211\u4EEC\u6BCF\u5929\u90FD\u5728\u5B66\u4E60\u65B0\u7684\u77E5\u8BC6\u3002"
    u"\u8FD9\u4E2A\u57CE\u5E02\u5F88\u5927\uFF0C\u4EBA\u4EEC\u7684\u751F\u6D3B\u4E5F\u5F88"
    u"\u5FD9\u3002\u4ED6\u8BF4\u4ED6\u660E\u5929\u8981\u53BB\u5317\u4EAC\u5DE5\u4F5C\u3002"
    u"\u4E2D\u6587\u6587\u672C abc 42.\n";

inline constexpr std::u16string_view kChineseTraditional =
    u"\u6211\u5011\u6BCF\u5929\u90FD\u5728\u5B78\u7FD2\u65B0\u7684\u77E5\u8B58\u3002"
    u"\u9019\u500B\u57CE\u5E02\u5F88\u5927\uFF0C\u4EBA\u5011\u7684\u751F\u6D3B\u4E5F\u5F88"
    u"\u5FD9\u3002\u4E2D\u6587\u6587\u672C abc 42.\n";

inline constexpr std::u16string_view kKorean =
    u"\uC624\uB298\uC740 \uB0A0\uC528\uAC00 \uC544\uC8FC \uC88B\uC2B5\uB2C8\uB2E4. "
    u"\uC6B0\uB9AC\uB294 \uB9E4\uC77C \uD55C\uAD6D\uC5B4\uB97C \uACF5\uBD80\uD569\uB2C8\uB2E4. "
    u"\uD14D\uC2A4\uD2B8 abc 42.\n";

/** The text repeated until it holds at least `minUnits` code units. */
inline std::u16string Repeated(std::u16string_view text, std::size_t minUnits) {
  std::u16string result;
  while (result.size() < minUnits) result += text;
  return result;
}

}  // namespace wexo::samples
