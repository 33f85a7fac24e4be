/** @file RtfToHtml.cpp
 *  The RTF reader: one pass over the text, groups counted instead of recursed into. */
#include "text/markup/RtfToHtml.h"
#include "text/strings/QXUniUtils.h"

#include <algorithm>
#include <array>
#include <vector>

namespace wexo::markup {

namespace {

[[nodiscard]] constexpr char16_t AsciiLower(char16_t c) noexcept { return c >= u'A' && c <= u'Z' ? c + 32 : c; }

[[nodiscard]] bool SameWordNoCase(std::u16string_view a, std::u16string_view b) noexcept {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char16_t x, char16_t y) { return AsciiLower(x) == AsciiLower(y); });
}

[[nodiscard]] constexpr bool IsRtfLetter(char16_t c) noexcept { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

/** A control word's parameter as a number; `fallback` when it is none. Large values saturate. */
[[nodiscard]] long long RtfNumber(std::u16string_view text, long long fallback) noexcept {
  std::size_t i = 0;
  bool negative = false;
  if (!text.empty() && (text[0] == u'-' || text[0] == u'+')) {
    negative = text[0] == u'-';
    i = 1;
  }
  if (i >= text.size()) return fallback;
  long long value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < u'0' || text[i] > u'9') return fallback;
    value = std::min(value * 10 + (text[i] - u'0'), 1LL << 40);
  }
  return negative ? -value : value;
}

constexpr std::u16string_view kRtfCrLf = u"\r\n";

class TRtfReader {
public:
  TRtfReader(std::u16string_view rtf, bool bFragment) : FText(rtf), FFragment(bFragment) {}

  TRtfResult Run() {
    TRtfResult result;
    while (!AtEnd() && FError == TRtfError::None) {
      const char16_t c = Get();
      if (c == u'{') {
        Group();
      } else if (c == u'}') {
        Fail(TRtfError::MismatchedBrackets, u"Mismatched curly brackets");
      }
    }
    // Whatever is still open is closed, also after an error or a text that ended inside groups;
    // the body last, whichever group started it.
    while (!FStack.empty()) Close(std::u16string(FStack.front()));
    if (FBodyOpen) {
      FOut += u"</body>";
      FOut += kRtfCrLf;
    }
    result.Html = std::move(FOut);
    result.Error = FError;
    result.Message = std::move(FMessage);
    return result;
  }

private:
  [[nodiscard]] bool AtEnd() const noexcept { return FPos >= FText.size(); }
  char16_t Get() noexcept { return AtEnd() ? u'\0' : FText[FPos++]; }
  [[nodiscard]] char16_t Peek() const noexcept { return AtEnd() ? u'\0' : FText[FPos]; }

  void Fail(TRtfError error, std::u16string message) {
    if (FError != TRtfError::None) return;
    FError = error;
    FMessage = std::move(message);
  }

  void StartBody() {
    if (FBodyStarted) return;
    FBodyStarted = true;
    if (FFragment) return;
    FOut += u"<body>";
    FBodyOpen = true;
    FBreakPending = true;
  }

  void PendingBreak() {
    if (!FBreakPending) return;
    FBreakPending = false;
    FOut += kRtfCrLf;
  }

  void WriteChar(char16_t c) {
    StartBody();
    PendingBreak();
    switch (c) {
      case u'"': FOut += u"&quot;"; break;
      case u'&': FOut += u"&amp;"; break;
      case u'<': FOut += u"&lt;"; break;
      case u'>': FOut += u"&gt;"; break;
      default: FOut.push_back(c);
    }
  }

  void Open(std::u16string_view name, std::u16string_view attributes) {
    StartBody();
    FOut.push_back(u'<');
    FOut += name;
    if (!attributes.empty()) {
      FOut.push_back(u' ');
      FOut += attributes;
    }
    FOut.push_back(u'>');
    if (!name.starts_with(u'/')) {
      FStack.emplace_back(name);
      FBreakPending = true;
    }
  }

  /** Closes `name` and every element opened after it; nothing when it is not open. */
  void Close(const std::u16string& name) {
    auto found = std::find_if(FStack.rbegin(), FStack.rend(), [&](const std::u16string& entry) { return SameWordNoCase(entry, name); });
    if (found == FStack.rend()) return;
    const std::size_t keep = static_cast<std::size_t>(FStack.rend() - found) - 1;
    while (FStack.size() > keep) {
      if (FStack.back() != u"{") {
        FOut += u"</";
        FOut += FStack.back();
        FOut += u">";
        FOut += kRtfCrLf;
      }
      FStack.pop_back();
    }
  }

  /** The rest of the current group, up to (not past) the brace that closes it. */
  void SkipGroupRest() {
    int depth = 0;
    while (!AtEnd()) {
      const char16_t c = Peek();
      if (c == u'\\') {
        FPos = std::min(FPos + 2, FText.size());
        continue;
      }
      if (c == u'}') {
        if (depth == 0) return;
        --depth;
      } else if (c == u'{') {
        ++depth;
      }
      ++FPos;
    }
  }

  /** A control word after "\": letters and "*", then its numeric parameter (a "-" and digits)
   *  and the space that ends it. Without letters it is a control symbol: the one character after
   *  the backslash is the parameter. Text right after a number (the stand-in of "\u8220", a
   *  quote) stays text. */
  void ReadWord(std::u16string& word, std::u16string& parameter) {
    word.clear();
    parameter.clear();
    while (!AtEnd() && (IsRtfLetter(Peek()) || Peek() == u'*')) word.push_back(Get());
    if (word.empty()) {
      if (!AtEnd()) parameter.push_back(Get());
      return;
    }
    if (Peek() == u'-') parameter.push_back(Get());
    while (!AtEnd() && Peek() >= u'0' && Peek() <= u'9') parameter.push_back(Get());
    if (Peek() == u' ') ++FPos;
  }

  void ColorTable() {
    // Entries until the table's closing brace, which the group reads. Each ";" ends one, so
    // the usual empty first entry is colour 0.
    std::array<long long, 3> rgb{};
    std::u16string word;
    std::u16string parameter;
    while (!AtEnd() && FError == TRtfError::None) {
      const char16_t c = Peek();
      if (c == u'}') return;
      if (c == u' ' || c == u'\r' || c == u'\n') {
        ++FPos;
      } else if (c == u'\\') {
        ++FPos;
        ReadWord(word, parameter);
        for (std::size_t k = 0; k < 3; ++k) {
          static constexpr std::array<std::u16string_view, 3> kNames{u"red", u"green", u"blue"};
          if (SameWordNoCase(word, kNames[k])) rgb[k] = RtfNumber(parameter, 0);
        }
        while (Peek() == u' ') ++FPos;
      } else if (c == u';') {
        ++FPos;
        FColors.push_back({static_cast<int>(rgb[0] & 0xFF), static_cast<int>(rgb[1] & 0xFF), static_cast<int>(rgb[2] & 0xFF)});
        rgb = {};
      } else {
        Fail(TRtfError::ColorTable, u"\\ expected in color table");
      }
    }
  }

  void ControlWord() {
    std::u16string word;
    std::u16string parameter;
    ReadWord(word, parameter);
    const auto is = [&](std::u16string_view name) { return SameWordNoCase(word, name); };
    if (is(u"*") || is(u"fonttbl")) {
      SkipGroupRest();
    } else if (is(u"colortbl")) {
      ColorTable();
    } else if (is(u"b") || is(u"i") || is(u"ul")) {
      const std::u16string element = is(u"ul") ? u"u" : word.substr(0, 1);
      if (parameter == u"0") Close(LowerElement(element));
      else Open(LowerElement(element), {});
    } else if (is(u"bnone")) {
      Close(u"b");
    } else if (is(u"inone")) {
      Close(u"i");
    } else if (is(u"ulnone")) {
      Close(u"u");
    } else if (is(u"plain")) {
      for (const char16_t* name : {u"b", u"u", u"i", u"font"}) Close(name);
    } else if (is(u"par")) {
      StartBody();
      PendingBreak();
      FOut += u"<br />";
      FOut += kRtfCrLf;
    } else if (is(u"pard")) {
      Close(u"p");
      Open(u"p", {});
    } else if (is(u"cf")) {
      const long long index = RtfNumber(parameter, -1);
      if (index >= 0 && index < static_cast<long long>(FColors.size())) {
        const TRgb& rgb = FColors[static_cast<std::size_t>(index)];
        static constexpr std::u16string_view kHex = u"0123456789abcdef";
        std::u16string color = u"color=\"#";
        for (const int part : {rgb.R, rgb.G, rgb.B}) {
          color.push_back(kHex[static_cast<std::size_t>(part >> 4)]);
          color.push_back(kHex[static_cast<std::size_t>(part & 15)]);
        }
        color.push_back(u'"');
        Close(u"font");
        Open(u"font", color);
      }
    } else if (word.empty()) {
      if (parameter == u"~") WriteChar(u'\u00A0');
    } else if (is(u"tab")) {
      WriteChar(u'\t');
    } else if (is(u"uc")) {
      FUnicodeSkip = static_cast<int>(std::clamp(RtfNumber(parameter, 1), 0LL, 8LL));
    } else if (is(u"u")) {
      // A Unicode character; the stand-in characters that follow for older readers are skipped.
      long long code = RtfNumber(parameter, 0);
      if (code < 0) code += 65536;
      if (code > 0 && code <= 0xFFFF) WriteChar(static_cast<char16_t>(code));
      SkipUnicodeFallback();
    }
  }

  static std::u16string LowerElement(std::u16string_view name) {
    std::u16string lower(name);
    for (char16_t& c : lower) c = AsciiLower(c);
    return lower;
  }

  /** Skips the stand-in characters that follow "\uN" for older readers (a "\'hh" counts as
   *  one). */
  void SkipUnicodeFallback() {
    int left = FUnicodeSkip;
    while (left > 0 && !AtEnd()) {
      const char16_t c = Peek();
      if (c == u'{' || c == u'}') return;
      if (c == u'\\') {
        if (FPos + 1 < FText.size() && FText[FPos + 1] == u'\'') FPos = std::min(FPos + 4, FText.size());
        else return;
      } else {
        ++FPos;
      }
      --left;
    }
  }

  void Group() {
    FStack.emplace_back(u"{");
    int depth = 1;
    while (depth > 0 && !AtEnd() && FError == TRtfError::None) {
      const char16_t c = Get();
      switch (c) {
        case u'\r':
        case u'\n':
          break;
        case u'\\': {
          const char16_t next = Peek();
          if (next == u'\'') {
            ++FPos;
            const int high = FPos < FText.size() ? HexDigitValue(FText[FPos]) : -1;
            const int low = FPos + 1 < FText.size() ? HexDigitValue(FText[FPos + 1]) : -1;
            if (high < 0 || low < 0) {
              Fail(TRtfError::BadHexEscape,
                   u"'$" + std::u16string(FText.substr(FPos, std::min<std::size_t>(2, FText.size() - FPos))) +
                       u"' is not a valid integer value");
              break;
            }
            FPos += 2;
            WriteChar(static_cast<char16_t>(high * 16 + low));
          } else if (next == u'\\' || next == u'{' || next == u'}') {
            ++FPos;
            WriteChar(next);
          } else {
            ControlWord();
          }
          break;
        }
        case u'{':
          FStack.emplace_back(u"{");
          ++depth;
          break;
        case u'}':
          Close(u"{");
          --depth;
          break;
        case u' ':
          WriteChar(Peek() == u' ' ? u'\u00A0' : u' ');
          break;
        default:
          WriteChar(c);
      }
    }
  }

  struct TRgb {
    int R = 0;
    int G = 0;
    int B = 0;
  };

  std::u16string_view FText;
  std::size_t FPos = 0;
  bool FFragment = false;
  bool FBodyStarted = false;
  bool FBodyOpen = false;
  bool FBreakPending = false;
  int FUnicodeSkip = 1;
  std::u16string FOut;
  std::vector<std::u16string> FStack;  // top at the back
  std::vector<TRgb> FColors;
  TRtfError FError = TRtfError::None;
  std::u16string FMessage;
};

}  // namespace

TRtfResult RTFToHTML(std::u16string_view rtf, bool bFragment) { return TRtfReader(rtf, bFragment).Run(); }

std::u16string RtfBytesToText(std::string_view bytes) {
  std::u16string text(bytes.size(), u'\0');
  std::transform(bytes.begin(), bytes.end(), text.begin(), [](char c) { return static_cast<char16_t>(static_cast<unsigned char>(c)); });
  return text;
}

}  // namespace wexo::markup
