// The string list's text forms: Text settles after one normalisation, CommaText reads back as
// its list (but for the written forms of empty items), a name=value pair set reads back, and
// the lists come back through their byte streams.
#include "FuzzSupport.h"
#include "text/strings/QXUnicodeStrings.h"
#include "text/strings/Streams.h"

using namespace wexo;

namespace {

std::u16string unitsOf(std::string_view bytes) {
  std::u16string text(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                    static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
  }
  return text;
}

bool hasAny(std::u16string_view text, std::u16string_view characters) {
  return text.find_first_of(characters) != std::u16string_view::npos;
}

const std::u16string_view kBreaks(u"\r\n\0", 3);

void checkText(std::u16string_view text) {
  TElWideStringList list;
  list.SetTextStr(text);
  std::u16string joined;
  for (int i = 0; i < list.Count(); ++i) {
    WEXO_FUZZ_CHECK(!hasAny(list.Get(i), kBreaks));
    joined += list.Get(i) + u"\r\n";
  }
  const std::u16string once = list.GetTextStr();
  WEXO_FUZZ_CHECK(once == joined);
  WEXO_FUZZ_CHECK(list.GetText() == once);
  TElWideStringList again;
  again.SetTextStr(once);
  WEXO_FUZZ_CHECK(again.Equals(list));
  WEXO_FUZZ_CHECK(again.GetTextStr() == once);

  // Through the byte streams: UTF-16 with its mark, and 8-bit text in the ANSI code page.
  for (const bool unicode : {true, false}) {
    TMemoryStream stream;
    list.SetSaveUnicode(unicode);
    list.SaveToStream(stream);
    WEXO_FUZZ_CHECK(list.Saved());
    const std::string_view bytes = stream.View();
    if (!unicode && (list.UnmappableChars() > 0 || bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"))) {
      continue;  // lossy on purpose, or 8-bit text that reads as a byte-order mark
    }
    if (unicode && list.Count() > 0 && !list.Get(0).empty() && (list.Get(0)[0] == 0xFEFF || list.Get(0)[0] == 0xFFFE)) {
      continue;  // marks at the start of the text are taken as marks
    }
    for (const bool readUnicode : {false, true}) {
      if (readUnicode && !unicode) continue;
      TElWideStringList read;
      read.SetSaveUnicode(readUnicode);
      stream.Seek(0, TSeekOrigin::soBeginning);
      read.LoadFromStream(stream);
      WEXO_FUZZ_CHECK(read.InvalidBytes() == 0);
      WEXO_FUZZ_CHECK(read.Equals(list));
    }
  }
}

void checkCommaText(std::u16string_view text) {
  TElWideStringList list;
  list.SetCommaText(text);
  for (int i = 0; i < list.Count(); ++i) {
    for (const char16_t c : list.Get(i)) WEXO_FUZZ_CHECK(c > u' ' && c != u',');
  }
  const std::u16string once = list.GetCommaText();
  TElWideStringList second;
  second.SetCommaText(once);
  // The text reads back as the list, but for its forms of empty items: an empty item at the end
  // has no text after its comma, and a lone empty item is written as two quote characters.
  TElWideStringList expected;
  expected.Assign(list);
  if (expected.Count() == 1 && expected.Get(0).empty()) {
    expected.Put(0, u"\"\"");
  } else if (expected.Count() > 1 && expected.Get(expected.Count() - 1).empty()) {
    expected.Delete(expected.Count() - 1);
  }
  WEXO_FUZZ_CHECK(second.Equals(expected));
}

void checkNameValue(std::u16string_view base, std::u16string_view name, std::u16string_view value) {
  TElWideStringList list;
  list.SetTextStr(base);
  const int before = list.Count();
  list.SetValue(name, value);
  const bool plainName = name.find(u'=') == std::u16string_view::npos;
  if (value.empty()) {
    WEXO_FUZZ_CHECK(list.Count() == before || list.Count() == before - 1);
    return;
  }
  WEXO_FUZZ_CHECK(list.Count() == before || list.Count() == before + 1);
  if (!plainName) return;  // a name with "=" in it never matches its own item
  const int index = list.IndexOfName(name);
  WEXO_FUZZ_CHECK(index >= 0);
  WEXO_FUZZ_CHECK(list.GetValue(name) == value);
  WEXO_FUZZ_CHECK(list.GetName(index) == name);
  WEXO_FUZZ_CHECK(list.GetValueFromIndex(index) == value);
  // The pair survives the whole text when neither part holds a line break.
  if (!hasAny(name, kBreaks) && !hasAny(value, kBreaks)) {
    TElWideStringList again;
    again.SetTextStr(list.GetTextStr());
    WEXO_FUZZ_CHECK(again.Equals(list));
    WEXO_FUZZ_CHECK(again.GetValue(name) == value);
  }
  // Setting the same value again changes nothing.
  TElWideStringList same;
  same.Assign(list);
  same.SetValue(name, value);
  WEXO_FUZZ_CHECK(same.Equals(list));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::fixProcessSettings();
  fuzz::Input input(data, size);
  const std::uint8_t mode = input.byte();
  const std::u16string text = unitsOf(input.rest());
  switch (mode % 3) {
    case 0: checkText(text); break;
    case 1: checkCommaText(text); break;
    default: {
      // base U+0001 name U+0001 value
      const std::size_t first = text.find(u'\x01');
      const std::size_t second = first == std::u16string::npos ? first : text.find(u'\x01', first + 1);
      if (second == std::u16string::npos) {
        checkNameValue(u"", text, u"v");
      } else {
        const std::u16string_view all(text);
        checkNameValue(all.substr(0, first), all.substr(first + 1, second - first - 1), all.substr(second + 1));
      }
      break;
    }
  }
  return 0;
}
