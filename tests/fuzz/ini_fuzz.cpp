// The INI engine: a file read, written and read back holds the same sections, keys and values;
// the document's text settles after one normalisation; a value set (or a key or section
// removed) reads back through the written file, and nothing else changes.
#include <tuple>
#include <vector>

#include "FuzzSupport.h"
#include "platform/Codec.h"
#include "text/ini/IniEngine.h"

using namespace wexo;

namespace {

using Entry = std::tuple<std::u16string, std::u16string, std::u16string>;

std::vector<Entry> entriesOf(const IniDocument& document) {
  std::vector<Entry> entries;
  for (const std::u16string& section : document.sectionNames()) {
    WEXO_FUZZ_CHECK(document.hasSection(section));
    for (const std::u16string& key : document.keyNames(section)) {
      const auto value = document.value(section, key);
      WEXO_FUZZ_CHECK(value.has_value());
      entries.emplace_back(section, key, std::u16string(*value));
    }
  }
  return entries;
}

/** What a written file reads back as. */
IniDocument writtenAndRead(const IniDocument& document, IniTextFormat format) {
  const std::u16string text = document.text();
  const std::string bytes = encodeIniText(text, format);
  const DecodedIniText decoded = decodeIniBytes(bytes);
  fuzz::show("written", text);
  fuzz::show("read back", decoded.text);
  WEXO_FUZZ_CHECK(decoded.invalidBytes == 0);
  // The format read back may differ (ANSI text of plain ASCII reads as UTF-8); the text may not.
  WEXO_FUZZ_CHECK(decoded.text == text || (text.starts_with(u'\uFEFF') && decoded.text == text.substr(1)));
  return IniDocument(decoded.text);
}

/** A name the engine can write so that it reads back as itself. */
bool writableName(std::u16string_view name, bool isKey) {
  if (name.empty() || trimIniText(name) != name) return false;
  if (name.find_first_of(u"\r\n[]") != std::u16string_view::npos) return false;
  return !isKey || (name.find(u'=') == std::u16string_view::npos && name.front() != u';');
}

std::u16string textOf(std::string_view bytes) { return platform::decodeBytes(platform::kCodePageUtf8, bytes); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::fixProcessSettings();
  fuzz::Input input(data, size);
  const std::uint8_t mode = input.byte();
  const std::size_t sectionLength = input.pick(12);
  const std::size_t keyLength = input.pick(12);
  const std::size_t valueLength = input.pick(24);
  const std::u16string section = textOf(input.take(sectionLength));
  const std::u16string key = textOf(input.take(keyLength));
  const std::u16string value = textOf(input.take(valueLength));
  const std::string_view file = input.rest();

  const DecodedIniText decoded = decodeIniBytes(file);
  const IniDocument document(decoded.text);
  const std::vector<Entry> entries = entriesOf(document);

  // The text settles after one normalisation (line breaks of one kind, marks gone).
  const std::u16string once = document.text();
  const IniDocument reparsed(once);
  WEXO_FUZZ_CHECK(reparsed.text() == once);
  WEXO_FUZZ_CHECK(entriesOf(reparsed) == entries);

  // Written in its own format and read back: the same entries.
  WEXO_FUZZ_CHECK(entriesOf(writtenAndRead(document, decoded.format)) == entries);

  // One change, then written and read back.
  IniDocument changed(decoded.text);
  const bool sectionOk = writableName(section, false);
  const bool keyOk = writableName(key, true);
  std::optional<std::u16string> expected;  // the value (section, key) must read, when known
  bool keyGone = false;
  bool sectionGone = false;
  switch (mode % 4) {
    case 0:
    case 1: {
      changed.setValue(section, key, value);
      std::u16string line(value);
      for (char16_t& c : line) c = (c == u'\r' || c == u'\n') ? u' ' : c;
      if (sectionOk && keyOk) expected = line;
      break;
    }
    case 2:
      changed.deleteKey(section, key);
      keyGone = sectionOk && keyOk;
      break;
    default:
      changed.eraseSection(section);
      sectionGone = sectionOk;
      break;
  }
  const IniDocument read = writtenAndRead(changed, decoded.format);
  for (const IniDocument* doc : {static_cast<const IniDocument*>(&changed), &read}) {
    if (expected) {
      const auto found = doc->value(section, key);
      WEXO_FUZZ_CHECK(found.has_value() && *found == *expected);
    }
    if (keyGone) WEXO_FUZZ_CHECK(!doc->value(section, key).has_value());
    if (sectionGone) WEXO_FUZZ_CHECK(!doc->hasSection(section));
    if (!sectionOk || !keyOk) continue;
    // Every other entry keeps its value.
    for (const auto& [s, k, v] : entries) {
      if (sameIniName(s, section) && (sectionGone || sameIniName(k, key))) continue;
      const auto found = doc->value(s, k);
      WEXO_FUZZ_CHECK(found.has_value() && *found == v);
    }
  }
  WEXO_FUZZ_CHECK(entriesOf(read) == entriesOf(changed));
  return 0;
}
