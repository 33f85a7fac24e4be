/** @file EmmetData.cpp
 *  The expansion options file, the clip file and its clip variables (see EmmetData.h). */
#include "app/tools/emmet/EmmetData.h"

#include <exception>

#include <pugixml.hpp>

#include "app/tools/emmet/EmmetStrings.h"
#include "platform/File.h"
#include "text/ini/IniEngine.h"
#include "text/ini/QXIniFiles.h"

namespace wexo::emmet {

using namespace detail;

namespace {

// The largest clip file read; anything bigger is refused as no clip file.
constexpr std::int64_t kMaxClipFileBytes = 32 * 1024 * 1024;

// The six characters are the UTF-8 bytes of U+00A0 U+00BB U+00A0 with every byte kept as a
// character of its own: U+00BB, for one, is C2 BB.
constexpr std::u16string_view kLineBreakMarker = u"\u00C2\u00A0\u00C2\u00BB\u00C2\u00A0";
constexpr std::u16string_view kTabMarker = u"\u00C2\u00A6";
constexpr std::u16string_view kDecodedLineBreakMarker = u"\u00A0\u00BB\u00A0";
constexpr std::u16string_view kDecodedTabMarker = u"\u00A6";

// `text` must not be null. pugixml gives an empty string for a missing attribute, so such an
// attribute comes out as empty text here.
std::u16string FromUtf8(const char* text) {
  const std::string_view bytes(text);
  if (bytes.empty()) return {};
  // The parser hands out UTF-8; decodeIniBytes reads valid UTF-8 as such.
  return decodeIniBytes(bytes).text;
}

}  // namespace

TExpandOptions ReadExpandOptions(const TCustomIniFile& config, std::u16string_view section, int tabSize) {
  TExpandOptions options;
  options.AddSlashToEmptyTags = config.ReadBool(section, u"AddSlashToEmptyTags", true);
  options.AlwaysAddNewLine = config.ReadBool(section, u"AlwaysAddNewLine", false);
  options.CommentTags = config.ReadBool(section, u"CommentTags", false);
  options.IndentChilds = config.ReadBool(section, u"IndentChilds", true);
  options.SingleLine = config.ReadBool(section, u"SingleLine", false);
  options.TrimLineMarkers = config.ReadBool(section, u"TrimLineMarkers", false);
  options.Wordwrap = config.ReadBool(section, u"Wordwrap", false);
  // The number is taken as it stands. Zero or a negative width reaches WrapLines, which then cuts
  // one character per line.
  options.WordwrapAt = config.ReadInteger(section, u"WordwrapAt", 80);
  options.AlwaysReturnIndexedTabStops = true;
  options.TabSize = tabSize;
  return options;
}

// The comparison is exact, so a syntax type spelled "php" falls through to the Emmet syntax.
std::u16string ExpandOptionsSection(std::u16string_view documentSyntaxType, std::u16string_view emmetSyntax) {
  if (documentSyntaxType == u"PHP") return u"php";
  if (documentSyntaxType == u"ASP") return u"asp";
  if (documentSyntaxType == u"JSP") return u"jsp";
  return std::u16string(emmetSyntax);
}

std::u16string DecodeClipText(std::u16string_view raw) {
  std::u16string text(raw);
  // One marker of the longer form decides for the whole text. The two pairs must not be mixed:
  // U+00A6 is also the second half of the longer tab marker, so replacing it there would leave a
  // stray U+00C2.
  if (text.find(kLineBreakMarker) != npos || text.find(kTabMarker) != npos) {
    ReplaceAll(text, kLineBreakMarker, kCrLf);
    ReplaceAll(text, kTabMarker, u"\t");
  } else {
    ReplaceAll(text, kDecodedLineBreakMarker, kCrLf);
    ReplaceAll(text, kDecodedTabMarker, u"\t");
  }
  return text;
}

// `text` must already begin with "%%" and be decoded. Results are built in locals and handed over
// at the end, which keeps the arguments untouched on failure. Example: "%%", CR LF, "[[a]]=@tab",
// CR LF, "%%", CR LF, "body" has its closing marker at 16; the header is read from 4, 20
// characters are erased, [[a]] becomes "{#1}" and "body" remains.
bool ParseClipVariables(std::u16string& text, std::vector<TClipVariable>& list, int& tabCount,
                        std::u16string_view selection) {
  const std::size_t close = text.find(u"%%", 2);
  if (close == npos) return false;
  // The 4 skips the opening "%%" and its CR LF. The test on `close` keeps `close - 4` from
  // wrapping round when the markers stand closer together.
  const std::u16string_view header = close > 4 ? std::u16string_view(text).substr(4, close - 4) : std::u16string_view();
  std::vector<TClipVariable> variables;
  int tabs = 0;
  std::size_t start = 0;
  while (start < header.size()) {
    std::size_t end = header.find(u'\n', start);
    if (end == npos) end = header.size();
    std::u16string_view line = header.substr(start, end - start);
    if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
    start = end + 1;
    const std::size_t equals = line.find(u'=');
    // Lines without "=" or without a name before it are skipped, blank ones included. The first
    // "=" splits, so a value may hold more of them.
    if (equals == npos || equals == 0) continue;
    TClipVariable variable{std::u16string(line.substr(0, equals)), std::u16string(line.substr(equals + 1))};
    // This view looks into variable.Value, so it is stale once a branch below assigns. The new
    // text is complete before the assignment, which makes reading the view on the right-hand side
    // valid.
    const std::u16string_view value = variable.Value;
    if (value == u"@tab") {
      variable.Value = u"{#" + NumberText(++tabs) + u"}";
    } else if (value.starts_with(u"@tab") && value.size() > 5) {
      // The character after "@tab" is a separator and is dropped unread: "@tab name" becomes "{#1
      // name}". With nothing behind the separator the value stays as written.
      variable.Value = u"{#" + NumberText(++tabs) + u" " + std::u16string(value.substr(5)) + u"}";
    } else if (value.starts_with(u"@csel")) {
      variable.Value = selection;
    }
    variables.push_back(std::move(variable));
  }
  // Drops the closing "%%" and the two characters of its line break; a text that ends at the
  // marker leaves an empty body.
  text.erase(0, std::min(text.size(), close + 4));
  list = std::move(variables);
  tabCount = tabs;
  return true;
}

// One pass from left to right. Inserted values are not scanned again, so a selection that contains
// "%name%" goes in literally.
std::u16string ReplaceClipVariables(std::u16string_view body, const std::vector<TClipVariable>& list) {
  std::u16string result;
  bool replaced = false;
  std::size_t pos = 0;
  // The next "[[" and "%" at or after pos, found again only once pos has passed them.
  std::size_t nextBracket = body.find(u"[[");
  std::size_t nextPercent = body.find(u'%');
  while (pos < body.size()) {
    if (nextBracket != npos && nextBracket < pos) nextBracket = body.find(u"[[", pos);
    if (nextPercent != npos && nextPercent < pos) nextPercent = body.find(u'%', pos);
    if (nextBracket == npos && nextPercent == npos) break;
    // Whichever delimiter comes first opens the token.
    const bool bracket = nextPercent == npos || (nextBracket != npos && nextBracket <= nextPercent);
    const std::size_t open = bracket ? nextBracket : nextPercent;
    const std::size_t close = bracket ? body.find(u"]]", open + 2) : body.find(u'%', open + 1);
    if (close == npos) break;
    const std::size_t end = bracket ? close + 2 : close + 1;  // past the token
    const std::u16string_view token = body.substr(open, end - open);
    const TClipVariable* variable = nullptr;
    // The first entry wins when the header defines a name twice.
    for (const TClipVariable& candidate : list) {
      if (sameIniName(candidate.Name, token)) {
        variable = &candidate;
        break;
      }
    }
    if (variable != nullptr) {
      result += body.substr(pos, open - pos);
      result += variable->Value;
      pos = end;
    } else {
      // Not a variable: its closing delimiter may open the next token.
      result += body.substr(pos, end - 1 - pos);
      // In "50% off %name%" the token "% off %" matches nothing; pos moves to its second "%",
      // which then opens "%name%". pos still grows at each step, so the loop ends.
      pos = end - 1;
    }
    // Also set for an unmatched token: it says that `result` holds the body up to pos, not that a
    // variable was found.
    replaced = true;
  }
  if (!replaced) return std::u16string(body);
  if (pos < body.size()) result += body.substr(pos);
  return result;
}

std::u16string ResolveClipText(std::u16string_view raw, std::u16string_view selection, int& tabCount) {
  // Reset first, so that the early returns report no tab stops. Decoding has to precede the header
  // parser, which counts on real CR LF pairs.
  tabCount = 0;
  std::u16string text = DecodeClipText(raw);
  if (text.size() <= 2 || !text.starts_with(u"%%")) return {};
  std::vector<TClipVariable> variables;
  if (!ParseClipVariables(text, variables, tabCount, selection)) return {};
  return ReplaceClipVariables(text, variables);
}

// Load raises the flag at each refusal and runs once per file stamp, so repeated lookups on the
// same bad file do not raise it again.
bool TAbbreviationClips::TakeNewError() noexcept {
  const bool fresh = FErrorNew;
  FErrorNew = false;
  return fresh;
}

TAbbreviationClips::TState TAbbreviationClips::Refresh() {
  const std::optional<platform::FileStamp> stamp = platform::regularFileStamp(FFileName);
  if (!stamp) {
    FEntries.clear();
    // Without a stamp, a file that comes back is loaded even if its stamp equals the old one.
    FStamp.reset();
    FState = TState::Missing;
    FError.clear();
    return FState;
  }
  if (!FStamp || !(*FStamp == *stamp)) Load(*stamp);
  return FState;
}

void TAbbreviationClips::Load(const platform::FileStamp& stamp) {
  FEntries.clear();
  // Stored before the read, so a file that fails is not tried again until its stamp changes. As
  // the stamp was also taken before the read, a write in between shows up as a change at the next
  // Refresh.
  FStamp = stamp;
  FError.clear();
  std::string bytes;
  try {
    platform::File file(FFileName, platform::File::Mode::Read);
    const std::int64_t size = file.size();
    if (size > kMaxClipFileBytes) {
      FState = TState::Malformed;
      FError = u"The file is larger than " + NumberText(kMaxClipFileBytes / (1024 * 1024)) + u" MB";
      FErrorNew = true;
      return;
    }
    bytes.resize(static_cast<std::size_t>(std::max<std::int64_t>(size, 0)));
    // The second resize cuts the buffer to what was really read, so a short read leaves no zero
    // bytes for the parser.
    bytes.resize(file.read(bytes.data(), bytes.size()));
  } catch (const std::exception& error) {
    FState = TState::Malformed;
    FError = FromUtf8(error.what());
    FErrorNew = true;
    return;
  }
  pugi::xml_document document;
  const pugi::xml_parse_result parsed = document.load_buffer(bytes.data(), bytes.size());
  if (!parsed) {
    FState = TState::Malformed;
    FError = FromUtf8(parsed.description()) + u" (at byte " + NumberText(parsed.offset) + u")";
    FErrorNew = true;
    return;
  }
  FState = TState::Loaded;
  // pugixml answers calls on a null node with null nodes, so a document without this child counts
  // as Loaded with no clips.
  const pugi::xml_node container = document.document_element().first_child();
  for (pugi::xml_node syntax = container.first_child(); syntax; syntax = syntax.next_sibling()) {
    // Text nodes have no attributes and would otherwise become nameless entries.
    if (syntax.type() != pugi::node_element) continue;
    TSyntaxEntry entry{FromUtf8(syntax.attribute("text").value()), {}};
    for (pugi::xml_node clip = syntax.first_child(); clip; clip = clip.next_sibling()) {
      if (clip.type() != pugi::node_element) continue;
      entry.Clips.push_back({FromUtf8(clip.attribute("text").value()), FromUtf8(clip.attribute("valueA").value())});
    }
    FEntries.push_back(std::move(entry));
  }
}

std::u16string TAbbreviationClips::GetAbbreviationClip(std::u16string_view syntax, std::u16string_view abbreviation) {
  Refresh();
  for (const TSyntaxEntry& entry : FEntries) {
    if (entry.Text != syntax) continue;
    for (const TClip& clip : entry.Clips)
      if (clip.Text == abbreviation) return clip.Value;
    // A later entry of the same name is not searched, even when this one lacks the abbreviation.
    break;
  }
  return {};
}

// Names already in `list` stay. An entry found here in another case is not found by
// GetAbbreviationClip, which needs the exact spelling.
void TAbbreviationClips::GetClipNames(std::u16string_view highlighter, std::vector<std::u16string>& list) {
  Refresh();
  for (const TSyntaxEntry& entry : FEntries) {
    if (!sameIniName(entry.Text, highlighter)) continue;
    for (const TClip& clip : entry.Clips) list.push_back(clip.Text);
    break;
  }
}

}  // namespace wexo::emmet
