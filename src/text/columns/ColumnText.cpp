/** @file ColumnText.cpp
 *  Number formats, column statistics and field alignment. */
#include "text/columns/ColumnText.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace wexo {

namespace {

[[nodiscard]] char16_t Lower(char16_t c) noexcept { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

[[nodiscard]] bool IsDigit(char16_t c) noexcept { return c >= u'0' && c <= u'9'; }
[[nodiscard]] bool IsBlank(char16_t c) noexcept { return c == u' ' || c == u'\t'; }
[[nodiscard]] bool IsMinus(char16_t c) noexcept { return c == u'-' || c == u'\u2212'; }

[[nodiscard]] std::u16string Ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

constexpr long long kMaxRoman = 1000999;

}  // namespace

// ---- Running numbers ---------------------------------------------------------------------------

std::u16string RomanNumber(long long value, bool lowerCase) {
  static constexpr struct {
    int Value;
    const char16_t* Text;
  } kTable[] = {{1000, u"M"}, {900, u"CM"}, {500, u"D"}, {400, u"CD"}, {100, u"C"}, {90, u"XC"}, {50, u"L"},
                {40, u"XL"},  {10, u"X"},   {9, u"IX"},  {5, u"V"},    {4, u"IV"},  {1, u"I"}};
  std::u16string text;
  if (value < 1) return text;
  // Thousands are plain M's: a value past a thousand of them is left empty, not spelled out.
  if (value > kMaxRoman) return text;
  for (const auto& entry : kTable) {
    while (value >= entry.Value) {
      text += entry.Text;
      value -= entry.Value;
    }
  }
  if (lowerCase) std::transform(text.begin(), text.end(), text.begin(), Lower);
  return text;
}

std::u16string LetterNumber(long long value, bool lowerCase) {
  std::u16string text;
  if (value < 1) return text;
  long long n = value - 1;
  while (true) {
    text.insert(text.begin(), static_cast<char16_t>((lowerCase ? u'a' : u'A') + n % 26));
    n /= 26;
    if (n == 0) break;
    --n;
  }
  return text;
}

std::u16string FormatNumber(long long value, TNumberFormat format, bool lowerCase) {
  switch (format) {
    case TNumberFormat::Roman: return RomanNumber(value, lowerCase);
    case TNumberFormat::Letters: return LetterNumber(value, lowerCase);
    case TNumberFormat::Decimal: break;
  }
  return Ascii(std::to_string(value));
}

std::vector<std::u16string> NumberTexts(const TNumberOptions& options, int count) {
  std::vector<std::u16string> texts;
  if (count <= 0) return texts;
  texts.reserve(static_cast<std::size_t>(count));
  std::size_t width = 1;
  for (int k = 0; k < count; ++k) {
    const long long value = static_cast<long long>(options.StartAt) + static_cast<long long>(k) * options.IncBy;
    texts.push_back(FormatNumber(value, options.Format, options.LowerCase));
    width = std::max(width, texts.back().size());
  }
  for (std::u16string& text : texts) {
    if (text.size() >= width) continue;
    const std::size_t fill = width - text.size();
    if (!options.RightAlign) text.append(fill, u' ');
    else if (!options.LeadingZeros) text.insert(0, fill, u' ');
    else text.insert(!text.empty() && text.front() == u'-' ? 1 : 0, fill, u'0');
  }
  return texts;
}

// ---- Statistics --------------------------------------------------------------------------------

bool ReadColumnNumber(std::u16string_view line, char16_t separator, double& value) {
  std::size_t a = 0, b = line.size();
  while (a < b && (IsBlank(line[a]) || line[a] == u'\r' || line[a] == u'\n')) ++a;
  while (b > a && (IsBlank(line[b - 1]) || line[b - 1] == u'\r' || line[b - 1] == u'\n')) --b;
  std::u16string text(line.substr(a, b - a));
  if (text.find(separator) == std::u16string::npos) {
    for (char16_t& c : text) {
      if (c == u'.' || c == u',') c = separator;
    }
  }
  const auto isNumberChar = [separator](char16_t c) { return IsDigit(c) || c == separator; };
  std::size_t first = 0;
  while (first < text.size() && !isNumberChar(text[first])) ++first;
  if (first == text.size()) return false;
  std::size_t last = text.size();
  while (last > first && !isNumberChar(text[last - 1])) --last;
  // The sign belongs to the number.
  const bool negative = first > 0 && IsMinus(text[first - 1]);
  // Plain digits with at most one separator, and at least one digit.
  std::string ascii;
  if (negative) ascii += '-';
  bool digit = false, point = false;
  for (std::size_t i = first; i < last; ++i) {
    const char16_t c = text[i];
    if (IsDigit(c)) {
      digit = true;
      ascii += static_cast<char>(c);
    } else if (c == separator && !point) {
      point = true;
      ascii += '.';
    } else {
      return false;
    }
  }
  if (!digit) return false;
  char* end = nullptr;
  value = std::strtod(ascii.c_str(), &end);
  return end != nullptr && *end == '\0';
}

TColumnStat ColumnStatistics(std::u16string_view text, char16_t separator) {
  TColumnStat stat;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find_first_of(u"\r\n", start);
    if (end == std::u16string_view::npos) end = text.size();
    double x = 0;
    if (ReadColumnNumber(text.substr(start, end - start), separator, x)) {
      stat.nSum += x;
      if (stat.nNr == 0 || x < stat.nMin) stat.nMin = x;
      if (stat.nNr == 0 || x > stat.nMax) stat.nMax = x;
      ++stat.nNr;
    }
    if (end == text.size()) break;
    start = end + (text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n' ? 2 : 1);
  }
  stat.nAverage = stat.nNr > 0 ? stat.nSum / stat.nNr : 0;
  return stat;
}

// ---- Aligned columns ---------------------------------------------------------------------------

namespace {

constexpr int kMaxRounds = 50;

/** Every tab to spaces up to the next stop. */
void ExpandTabs(std::u16string& row, int tabSize) {
  if (row.find(u'\t') == std::u16string::npos) return;
  std::u16string out;
  out.reserve(row.size() + 16);
  for (const char16_t c : row) {
    if (c == u'\t') out.append(static_cast<std::size_t>(tabSize - static_cast<int>(out.size() % static_cast<std::size_t>(tabSize))), u' ');
    else out.push_back(c);
  }
  row = std::move(out);
}

[[nodiscard]] std::size_t LeadingBlanks(std::u16string_view row) noexcept {
  std::size_t k = 0;
  while (k < row.size() && IsBlank(row[k])) ++k;
  return k;
}

/** The stand-in of a delimiter that goes takes no room: the fields line up without it. */
[[nodiscard]] int AdvanceColumns(std::u16string_view text, int column, int tabSize) noexcept {
  for (const char16_t c : text) {
    if (c == u'\t') column += tabSize - column % tabSize;
    else if (c != u'\uFFFF') ++column;
  }
  return column;
}

/** Where the delimiter after `from` ends: the index right after it, npos when there is none. */
[[nodiscard]] std::size_t FindDelimiterEnd(std::u16string_view row, std::u16string_view del, std::size_t from) {
  if (from >= row.size()) return std::u16string_view::npos;
  if (del == u" ") {
    for (std::size_t i = from; i < row.size(); ++i) {
      if (!IsBlank(row[i])) continue;
      std::size_t j = i;
      while (j < row.size() && IsBlank(row[j])) ++j;
      // A run at the row's end separates nothing.
      return j < row.size() ? j : std::u16string_view::npos;
    }
    return std::u16string_view::npos;
  }
  const std::size_t at = row.find(del, from);
  return at == std::u16string_view::npos ? at : at + del.size();
}

}  // namespace

void AlignColumns(std::vector<std::u16string>& rows, const TAlignOptions& options, const TAlignMeasure& measure) {
  if (options.Delimiter.empty() || rows.empty()) return;
  const int size = std::max(options.Size, 1);
  const int tabSize = std::max(options.TabSize, 1);
  std::u16string del = options.Delimiter;
  if (options.RemoveDelimiter) {
    // A stand-in that no text holds marks the delimiter while it still has to be found.
    for (std::u16string& row : rows) {
      for (std::size_t at = row.find(del); at != std::u16string::npos; at = row.find(del, at + 1))
        row.replace(at, del.size(), u"\uFFFF");
    }
    del = u"\uFFFF";
  }
  if (!options.UseTabs) {
    for (std::u16string& row : rows) ExpandTabs(row, tabSize);
  }
  // Later rows take the first row's indentation.
  const std::u16string indent = rows.front().substr(0, LeadingBlanks(rows.front()));
  if (!indent.empty()) {
    for (std::size_t r = 1; r < rows.size(); ++r) {
      const std::size_t lead = LeadingBlanks(rows[r]);
      if (lead > 0) rows[r].replace(0, lead, indent);
    }
  }

  // Per row: where the next delimiter search starts and the width there (columns only).
  struct TRowState {
    std::size_t From = 1;
    int FromWidth = -1;
    std::size_t Field = 0;
    int Width = 0;
    bool Found = false;
    bool Done = false;
  };
  std::vector<TRowState> state(rows.size());
  std::u16string stripped;
  const auto widthTo = [&](std::size_t r, std::size_t p) -> int {
    if (measure) {
      if (!options.RemoveDelimiter) return measure(std::u16string_view(rows[r]).substr(0, p));
      stripped.assign(rows[r], 0, p);
      stripped.erase(std::remove(stripped.begin(), stripped.end(), u'\uFFFF'), stripped.end());
      return measure(stripped);
    }
    TRowState& s = state[r];
    if (s.FromWidth < 0) {
      s.FromWidth = AdvanceColumns(std::u16string_view(rows[r]).substr(0, s.From), 0, tabSize);
    }
    return AdvanceColumns(std::u16string_view(rows[r]).substr(s.From, p - s.From), s.FromWidth, tabSize);
  };
  // Spaces reach the next multiple of the step: of the display column on the cell path, of the
  // character position when widths are painted.
  const auto pad = [&](std::size_t p, int width) -> std::u16string {
    if (options.UseTabs) return u"\t";
    const int at = measure ? static_cast<int>(p % static_cast<std::size_t>(size)) : width % size;
    return std::u16string(static_cast<std::size_t>(size - at), u' ');
  };
  // One pass per delimiter position; every pad steps to the next multiple, so padding each row up
  // to the widest single-padded field lines them all up in one walk.
  bool any = true;
  while (any) {
    any = false;
    int widest = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      TRowState& s = state[r];
      s.Found = false;
      if (s.Done) continue;
      std::u16string& row = rows[r];
      std::size_t p = FindDelimiterEnd(row, del, s.From);
      if (p == std::u16string::npos) {
        s.Done = true;
        continue;
      }
      while (p < row.size() && IsBlank(row[p])) ++p;
      const std::u16string first = pad(p, options.UseTabs || measure ? 0 : widthTo(r, p));
      row.insert(p, first);
      p += first.size();
      s.Field = p;
      s.Width = widthTo(r, p);
      s.Found = true;
      widest = std::max(widest, s.Width);
      any = true;
    }
    // A pad that does not end on a common stop (spaces measured as painted) can take a row past
    // the widest: the rows then go round again, a bounded number of times.
    bool overshot = true;
    for (int round = 0; overshot && round < kMaxRounds; ++round) {
      overshot = false;
      for (std::size_t r = 0; r < rows.size(); ++r) {
        TRowState& s = state[r];
        if (!s.Found) continue;
        std::u16string& row = rows[r];
        while (s.Width < widest) {
          // Painted spaces do not land on stops: they close the gap one at a time.
          const std::u16string more = measure && !options.UseTabs ? std::u16string(u" ") : pad(s.Field, s.Width);
          const int before = s.Width;
          row.insert(s.Field, more);
          s.Field += more.size();
          s.Width = widthTo(r, s.Field);
          if (s.Width <= before) break;  // a measure that does not grow would never get there
        }
        if (s.Width > widest) {
          widest = s.Width;
          overshot = true;
        }
      }
    }
    for (TRowState& s : state) {
      if (!s.Found) continue;
      // The next search starts at the field: pads and blanks are never taken for a delimiter.
      s.From = s.Field;
      s.FromWidth = measure ? -1 : s.Width;
    }
  }
  if (options.RemoveDelimiter) {
    for (std::u16string& row : rows) row.erase(std::remove(row.begin(), row.end(), u'\uFFFF'), row.end());
  }
}

}  // namespace wexo
