/** @file ReplaceTemplate.h
 *  The replacement of one regular-expression match from its template, the same for the single
 *  replace of find next and for replace all. No Qt. */
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wexo::search {

/** Groups of one match as (from, to) in the subject; npos for a group that took no part. */
using TMatchGroups = std::vector<std::pair<std::size_t, std::size_t>>;

/** The replacement of one match: "$0".."$99" and "\0".."\99" (two digits only when that group
 *  exists), "${n}", "${name}", "\g<name>", "$&", "$`" and "$'" (the subject before and after the
 *  match), "$_" (the whole subject), "$+" (the highest-numbered group), "$$", "\$", "\\", and
 *  "\U", "\L", "\I", "\F" (or lower case) before a group number: the group upper-cased,
 *  lower-cased, with initial capitals, with a capital first letter. "\&", "\`", "\'" and "\+"
 *  work like their "$" forms. The character escapes read as in the expression: "\t", "\n" (LF),
 *  "\r" (CR), "\a", "\e", "\f", "\x" with one or two hex digits and "\x{...}". A group that
 *  took no part gives nothing; an unknown name and anything else stand for themselves. */
[[nodiscard]] std::u16string ExpandReplaceTemplate(std::u16string_view replaceTemplate, std::u16string_view subject,
                                                   const TMatchGroups& groups,
                                                   const std::function<int(std::u16string_view)>& groupNumber);

/** The template reads the subject around the match ("$`", "$'", "$_" and their "\" forms). */
[[nodiscard]] bool TemplateRefersToSubject(std::u16string_view replaceTemplate) noexcept;

/** The template is more than its own text: it holds a "$" or a "\". */
[[nodiscard]] inline bool TemplateHasForms(std::u16string_view replaceTemplate) noexcept {
  return replaceTemplate.find_first_of(u"$\\") != std::u16string_view::npos;
}

}  // namespace wexo::search
