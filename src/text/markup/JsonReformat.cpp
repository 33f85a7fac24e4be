/** @file JsonReformat.cpp
 *  JSON minify and pretty-print over UTF-16 text. */
#include "text/markup/JsonReformat.h"

#include <algorithm>

namespace wexo::markup {

namespace {

/** The index just past the string literal whose opening quote stands at `open`; the text's end
 *  when the literal is not closed. */
std::size_t JsonStringEnd(std::u16string_view text, std::size_t open) noexcept {
  std::size_t i = open + 1;
  const std::size_t n = text.size();
  while (i < n) {
    const char16_t c = text[i];
    if (c == u'\\') {
      i += 2;  // the escaped character, whatever it is
      continue;
    }
    ++i;
    if (c == u'"') return i;
  }
  return n;
}

[[nodiscard]] constexpr bool IsJsonBlank(char16_t c) noexcept {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\u00A0';
}

/** Walks a minified text and hands the pretty-printed output to `sink` in pieces: text runs,
 *  line breaks with a number of tabs, and single characters. */
template <typename Sink>
void PrettyWalk(std::u16string_view text, Sink& sink) {
  long long level = 0;
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    const char16_t c = text[i];
    switch (c) {
      case u'"': {
        const std::size_t end = JsonStringEnd(text, i);
        sink.Run(text.substr(i, end - i));
        i = end;
        continue;
      }
      case u'[':
      case u'{':
        sink.Char(c);
        ++level;
        sink.Break(level);
        break;
      case u',':
        sink.Char(c);
        sink.Break(level);
        break;
      case u':':
        sink.Char(c);
        sink.Char(u' ');
        break;
      case u']':
      case u'}':
        --level;
        sink.Break(level);
        sink.Char(c);
        break;
      default: {
        // A run of plain characters (numbers, literals, stray text) in one piece.
        std::size_t end = i + 1;
        while (end < n) {
          const char16_t d = text[end];
          if (d == u'"' || d == u'[' || d == u'{' || d == u',' || d == u':' || d == u']' || d == u'}') break;
          ++end;
        }
        sink.Run(text.substr(i, end - i));
        i = end;
        continue;
      }
    }
    ++i;
  }
}

struct TJsonSizeSink {
  std::size_t Units = 0;
  void Run(std::u16string_view s) noexcept { Units += s.size(); }
  void Char(char16_t) noexcept { ++Units; }
  void Break(long long level) noexcept { Units += 2 + static_cast<std::size_t>(std::max(level, 0LL)); }
};

struct TJsonWriteSink {
  char16_t* Out;
  void Run(std::u16string_view s) noexcept { Out = std::copy(s.begin(), s.end(), Out); }
  void Char(char16_t c) noexcept { *Out++ = c; }
  void Break(long long level) noexcept {
    *Out++ = u'\r';
    *Out++ = u'\n';
    Out = std::fill_n(Out, static_cast<std::size_t>(std::max(level, 0LL)), u'\t');
  }
};

}  // namespace

std::u16string JSONMinify(std::u16string_view text) {
  std::u16string result;
  result.resize(text.size());
  char16_t* out = result.data();
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    const char16_t c = text[i];
    if (c == u'"') {
      const std::size_t end = JsonStringEnd(text, i);
      out = std::copy(text.begin() + static_cast<std::ptrdiff_t>(i), text.begin() + static_cast<std::ptrdiff_t>(end), out);
      i = end;
      continue;
    }
    if (!IsJsonBlank(c)) *out++ = c;
    ++i;
  }
  result.resize(static_cast<std::size_t>(out - result.data()));
  return result;
}

std::optional<std::u16string> JSONPrettyPrint(std::u16string_view text, std::size_t maxUnits) {
  const std::u16string minified = JSONMinify(text);
  std::u16string_view body(minified);
  while (!body.empty() && body.front() <= u' ') body.remove_prefix(1);
  while (!body.empty() && body.back() <= u' ') body.remove_suffix(1);
  if (body.empty()) return std::u16string();
  // Counted first: the output is allocated once, and a nesting that would blow up is refused
  // before anything is allocated.
  TJsonSizeSink size;
  PrettyWalk(body, size);
  if (size.Units > maxUnits) return std::nullopt;
  std::u16string result;
  result.resize(size.Units);
  TJsonWriteSink writer{result.data()};
  PrettyWalk(body, writer);
  return result;
}

}  // namespace wexo::markup
