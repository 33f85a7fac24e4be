/** @file EditCfg.cpp
 *  EditorConfig: the glob matcher, the file reader and the folder walk. */
#include "app/settings/EditCfg.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <optional>
#include <utility>

#include "platform/File.h"
#include "text/ini/IniEngine.h"

namespace wexo::app {

// ---- Glob patterns ----------------------------------------------------------------------------
//
// A pattern is compiled into a small graph of nodes, each knowing the node that follows it (a
// brace list points every alternative at the node after the brace). Matching walks the graph over
// the name and remembers every (node, position) that failed, so that no pattern, however many
// stars or braces it holds, costs more than nodes x name length steps.

namespace {

// Turns `.editorconfig` files into one merged set of properties for a document. ReadPropertiesFor
// climbs from the document's folder, asking a cached TEditorConfigFile per folder for its
// properties; each rereads its file when the stamp on disk differs. PropertiesFromLines walks the
// lines in order and lets SectionMatches, then GlobMatch, decide which sections count, with
// setProperty filtering the values. GlobMatch compiles the pattern into a GlobProgram and runs it
// once over the name. The results are merged from the farthest file to the nearest, and the
// EditorConfig functions turn the merged strings into editor settings.
enum class NodeKind : std::uint8_t {
  Literal,         // one character
  AnyChar,         // ?
  Star,            // * : a run without "/"
  DoubleStar,      // ** : any run
  DoubleStarSlash, // **/ : nothing, or any run ending in "/"
  Bracket,         // [set]
  NumberRange,     // {n1..n2}
  CharRange,       // {a..z}
  Alternatives,    // {a,b,...}
  End,
};

// Which fields count depends on kind: ch for Literal, negate and set for Bracket, low and high for
// both ranges, width for NumberRange only. Links are indexes into FNodes rather than pointers,
// because the vector may move its nodes while it grows.
struct GlobNode {
  NodeKind kind = NodeKind::End;
  char16_t ch = 0;
  bool negate = false;
  int width = 0;
  std::int64_t low = 0;
  std::int64_t high = 0;
  std::vector<std::pair<char16_t, char16_t>> set;  // bracket ranges
  std::vector<int> alternatives;                    // start nodes
  int next = -1;
};

// Bounds the recursion of parsing: each nested brace list costs one more level of compileSequence.
// Lists at depths 0 to 63 compile, and one at depth 64 makes the whole pattern fail.
constexpr int kMaxBraceDepth = 64;
// Stars and brace lists are the only elements the matcher recurses on.
constexpr int kMaxGlobChoices = 256;

/** One parsed element of a sequence, before it is linked. */
struct Element {
  GlobNode node;
  // Views into the pattern text, which therefore has to stay alive until compile returns. The
  // finished nodes hold no views.
  std::vector<std::u16string_view> alternatives;  // NodeKind::Alternatives
};

/** The index just after the "]" closing a bracket expression opened at `open`, or npos. */
std::size_t bracketEnd(std::u16string_view p, std::size_t open) {
  // A "/" before the closing "]" means there is no bracket expression, and parse then takes the
  // "[" as a plain character. A backslash hides the character after it, so in `[a\]b]` the first
  // "]" does not close the set.
  for (std::size_t i = open + 1; i < p.size(); ++i) {
    if (p[i] == u'/') return std::u16string_view::npos;
    if (p[i] == u'\\') {
      ++i;
      continue;
    }
    if (p[i] == u']') return i + 1;
  }
  return std::u16string_view::npos;
}

/** The index of the "}" matching the "{" at `open`, npos when none; counts the commas at its own
 *  level. */
std::size_t braceEnd(std::u16string_view p, std::size_t open, int& commas) {
  // Depth counts the open braces, starting with the one at `open`, so only commas at depth 1
  // separate its alternatives. For `{a,{b,c}}` the result is index 8 with commas = 1, as the inner
  // comma sits at depth 2.
  int depth = 0;
  commas = 0;
  for (std::size_t i = open; i < p.size(); ++i) {
    const char16_t c = p[i];
    if (c == u'\\') {
      ++i;
    } else if (c == u'{') {
      ++depth;
    } else if (c == u'}') {
      if (--depth == 0) return i;
    } else if (c == u',' && depth == 1) {
      ++commas;
    }
  }
  return std::u16string_view::npos;
}

/** An optional "-" and 1 to 18 digits, the whole text. */
std::optional<std::int64_t> parseRangeNumber(std::u16string_view text) {
  std::size_t i = text.starts_with(u'-') ? 1 : 0;
  // Eighteen digits stay below 10^18, which fits into 64 bits, so the loop needs no overflow
  // check. A lone "-" or an empty text fails here as well.
  if (i >= text.size() || text.size() - i > 18) return std::nullopt;
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < u'0' || text[i] > u'9') return std::nullopt;
    value = value * 10 + (text[i] - u'0');
  }
  return text.starts_with(u'-') ? -value : value;
}

// The width, sign included, that a zero-padded range end asks for, or 0 without padding: "05"
// gives 2, "-05" gives 3, while "5" and a plain "0" give 0.
int rangeEndWidth(std::u16string_view text) {
  const std::u16string_view digits = text.starts_with(u'-') ? text.substr(1) : text;
  if (digits.size() > 1 && digits.front() == u'0') return static_cast<int>(text.size());
  return 0;
}

/** Reads a range "{a..b}" whose inner text is `inner`; false when it is none. */
bool parseRange(std::u16string_view inner, GlobNode& node) {
  // Writes to `node` only once the range is known to be good, so on false the caller can go on to
  // treat the brace as text. A numeric left end demands a numeric right end: `{1..x}` is no range.
  // The ends may come in either order, so `{9..1}` equals `{1..9}`.
  const std::size_t dots = inner.find(u"..");
  if (dots == std::u16string_view::npos) return false;
  const std::u16string_view left = inner.substr(0, dots);
  const std::u16string_view right = inner.substr(dots + 2);
  const auto low = parseRangeNumber(left);
  if (low) {
    const auto high = parseRangeNumber(right);
    if (!high) return false;
    node.kind = NodeKind::NumberRange;
    node.low = std::min(*low, *high);
    node.high = std::max(*low, *high);
    node.width = std::max(rangeEndWidth(left), rangeEndWidth(right));
    return true;
  }
  if (left.size() != 1) return false;
  char16_t other = 0;
  if (right.size() == 1) {
    other = right[0];
  } else if (right.size() == 2 && right[0] == u'\\') {
    other = right[1];
  } else {
    return false;
  }
  node.kind = NodeKind::CharRange;
  node.low = std::min(left[0], other);
  node.high = std::max(left[0], other);
  return true;
}

// One compiled pattern and the working state of its current match. Call compile first, and match
// only when it returned true: after a failure the graph is incomplete.
class GlobProgram {
public:
  /** False when the pattern nests braces too deeply to be taken as meant. */
  bool compile(std::u16string_view pattern) {
    FNodes.clear();
    FChoices = 0;
    FNodes.push_back(GlobNode{});  // node 0: the end
    bool ok = true;
    FStart = compileSequence(pattern, 0, 0, ok);
    return ok;
  }

  [[nodiscard]] bool match(std::u16string_view name) {
    FName = name;
    // One flag per node and position, with an extra column because a node can also be tried at the
    // end of the name. The flags belong to one name, so each match starts with all of them
    // cleared.
    FFailed.assign(FNodes.size() * (name.size() + 1), false);
    return matchFrom(FStart, 0);
  }

private:
  int add(GlobNode node) {
    FNodes.push_back(std::move(node));
    return static_cast<int>(FNodes.size() - 1);
  }

  // Splits one level of the pattern into elements without linking them. The inner text of a brace
  // list is only cut into alternatives here; compileSequence parses each of them later at depth +
  // 1. Whatever does not form a complete construct falls back to literal characters.
  std::vector<Element> parse(std::u16string_view p, int depth, bool& ok) {
    std::vector<Element> elements;
    std::size_t i = 0;
    const auto literal = [&elements](char16_t c) {
      Element e;
      e.node.kind = NodeKind::Literal;
      e.node.ch = c;
      elements.push_back(std::move(e));
    };
    while (i < p.size()) {
      const char16_t c = p[i];
      // A backslash at the very end has nothing to escape and ends up as a literal backslash
      // through the last branch.
      if (c == u'\\' && i + 1 < p.size()) {
        literal(p[i + 1]);
        i += 2;
      } else if (c == u'?') {
        Element e;
        e.node.kind = NodeKind::AnyChar;
        elements.push_back(std::move(e));
        ++i;
      } else if (c == u'*') {
        std::size_t run = i;
        while (run < p.size() && p[run] == u'*') ++run;
        Element e;
        if (run - i == 1) {
          e.node.kind = NodeKind::Star;
        } else if (run < p.size() && p[run] == u'/') {
          e.node.kind = NodeKind::DoubleStarSlash;
          ++run;
        } else {
          e.node.kind = NodeKind::DoubleStar;
        }
        elements.push_back(std::move(e));
        i = run;
      } else if (c == u'[' && bracketEnd(p, i) != std::u16string_view::npos) {
        const std::size_t end = bracketEnd(p, i);
        Element e;
        e.node.kind = NodeKind::Bracket;
        std::size_t k = i + 1;
        // Here `end - 1` is the index of the closing "]". The "!" negates only in first place;
        // later in the set it is an ordinary member.
        if (k < end - 1 && p[k] == u'!') {
          e.node.negate = true;
          ++k;
        }
        while (k < end - 1) {
          char16_t first = p[k];
          if (first == u'\\' && k + 1 < end - 1) first = p[++k];
          ++k;
          char16_t last = first;
          // A "-" makes a range only when a character follows it inside the brackets. In `[a-]` it
          // becomes a member of its own on the next round, while `[a-c]` stores the pair a, c.
          if (k + 1 < end - 1 && p[k] == u'-') {
            last = p[k + 1];
            if (last == u'\\' && k + 2 < end - 1) {
              last = p[k + 2];
              ++k;
            }
            k += 2;
          }
          e.node.set.emplace_back(std::min(first, last), std::max(first, last));
        }
        elements.push_back(std::move(e));
        i = end;
      } else if (c == u'{') {
        int commas = 0;
        const std::size_t end = braceEnd(p, i, commas);
        Element e;
        // A comma at the list's own level takes precedence over "..", so `{a..c,d}` is a list with
        // the alternatives "a..c" and "d". With neither a comma nor a valid range, as in `{a}`,
        // the brace is literal and the rest is parsed as usual.
        if (end != std::u16string_view::npos && commas > 0) {
          if (depth >= kMaxBraceDepth) {
            ok = false;
            return elements;
          }
          e.node.kind = NodeKind::Alternatives;
          // Split the inner text at the commas of its own level.
          int level = 0;
          std::size_t start = i + 1;
          for (std::size_t k = i + 1; k < end; ++k) {
            if (p[k] == u'\\') {
              ++k;
            } else if (p[k] == u'{') {
              ++level;
            } else if (p[k] == u'}') {
              --level;
            } else if (p[k] == u',' && level == 0) {
              e.alternatives.push_back(p.substr(start, k - start));
              start = k + 1;
            }
          }
          // The text after the last comma is an alternative too, even when empty: `a{,b}` gives ""
          // and "b" and so matches "a" and "ab".
          e.alternatives.push_back(p.substr(start, end - start));
          elements.push_back(std::move(e));
          i = end + 1;
        } else if (end != std::u16string_view::npos && parseRange(p.substr(i + 1, end - i - 1), e.node)) {
          elements.push_back(std::move(e));
          i = end + 1;
        } else {
          literal(c);
          ++i;
        }
      } else {
        literal(c);
        ++i;
      }
    }
    return elements;
  }

  /** Compiles `p` so that it continues with `continuation`; returns its first node. */
  int compileSequence(std::u16string_view p, int continuation, int depth, bool& ok) {
    std::vector<Element> elements = parse(p, depth, ok);
    int next = continuation;
    // Works from the last element to the first, because a node needs the index of its follower
    // when it is added. For `a{b,c}d` the nodes are 1 = d, 2 = b, 3 = c, 4 = the list and 5 = a,
    // and b and c both continue at node 1. Links therefore lead only to lower indexes, so the
    // graph has no cycle.
    for (auto it = elements.rbegin(); it != elements.rend() && ok; ++it) {
      // Kept as a local value until its alternatives are compiled: those calls append to FNodes
      // and could move a node already stored there.
      GlobNode node = std::move(it->node);
      node.next = next;
      if (node.kind == NodeKind::Star || node.kind == NodeKind::DoubleStar || node.kind == NodeKind::DoubleStarSlash ||
          node.kind == NodeKind::Alternatives) {
        if (++FChoices > kMaxGlobChoices) {
          ok = false;
          break;
        }
      }
      if (node.kind == NodeKind::Alternatives) {
        for (const std::u16string_view alternative : it->alternatives) {
          node.alternatives.push_back(compileSequence(alternative, next, depth + 1, ok));
        }
      }
      next = add(std::move(node));
    }
    return next;
  }

  // Row by node, column by position: for a name of 5 characters, node 2 at position 3 has the key
  // 2 * 6 + 3 = 15.
  [[nodiscard]] std::size_t keyOf(int nodeIndex, std::size_t pos) const noexcept {
    return static_cast<std::size_t>(nodeIndex) * (FName.size() + 1) + pos;
  }

  // The entry for every recursive try. Only failures are recorded, since a success ends the whole
  // match at once.
  [[nodiscard]] bool matchFrom(int nodeIndex, std::size_t pos) {
    const std::size_t key = keyOf(nodeIndex, pos);
    if (FFailed[key]) return false;
    const bool matched = step(nodeIndex, pos);
    if (!matched) FFailed[key] = true;
    return matched;
  }

  /** Where a node that consumes a fixed part of the name leaves the name, nothing when it does
   *  not match there. */
  [[nodiscard]] std::optional<std::size_t> consume(const GlobNode& node, std::size_t pos) const {
    const std::size_t size = FName.size();
    switch (node.kind) {
      case NodeKind::Literal:
        if (pos < size && FName[pos] == node.ch) return pos + 1;
        return std::nullopt;
      case NodeKind::AnyChar:
        if (pos < size) return pos + 1;
        return std::nullopt;
      case NodeKind::Bracket: {
        // The slash is refused before the set is looked at, so even a negated set such as `[!a]`
        // cannot step over a folder boundary.
        if (pos >= size || FName[pos] == u'/') return std::nullopt;
        const char16_t c = FName[pos];
        const bool inSet = std::any_of(node.set.begin(), node.set.end(),
                                       [c](const auto& range) { return c >= range.first && c <= range.second; });
        if (inSet != node.negate) return pos + 1;
        return std::nullopt;
      }
      case NodeKind::CharRange:
        if (pos < size && FName[pos] >= node.low && FName[pos] <= node.high) return pos + 1;
        return std::nullopt;
      case NodeKind::NumberRange: {
        std::size_t p = pos;
        if (p < size && FName[p] == u'-') ++p;
        const std::size_t digitsStart = p;
        while (p < size && FName[p] >= u'0' && FName[p] <= u'9') ++p;
        // The whole run of digits is taken, never a shorter part: `{1..3}` fails on "12" instead
        // of matching its "1". A run of more than 18 digits is refused before it is converted.
        if (p == digitsStart || p - digitsStart > 18) return std::nullopt;
        const std::u16string_view written = FName.substr(pos, p - pos);
        const auto value = parseRangeNumber(written);
        if (!value || *value < node.low || *value > node.high) return std::nullopt;
        // The text must be the value written with the range's zero padding.
        std::u16string expected;
        // Rebuilds the one accepted spelling and compares it with the name. With `{01..10}` the
        // width is 2, so 7 must be written "07" and "7" fails. Without padding "07" fails, and so
        // does "-0", whose value 0 is spelled "0".
        for (const char c : std::to_string(*value < 0 ? -*value : *value)) expected.push_back(static_cast<char16_t>(c));
        const std::size_t sign = *value < 0 ? 1 : 0;
        while (sign + expected.size() < static_cast<std::size_t>(node.width)) expected.insert(expected.begin(), u'0');
        if (sign != 0) expected.insert(expected.begin(), u'-');
        if (written == expected) return p;
        return std::nullopt;
      }
      default: return std::nullopt;
    }
  }

  [[nodiscard]] static bool consumesFixedPart(NodeKind kind) noexcept {
    return kind == NodeKind::Literal || kind == NodeKind::AnyChar || kind == NodeKind::Bracket ||
           kind == NodeKind::CharRange || kind == NodeKind::NumberRange;
  }

  [[nodiscard]] bool step(int nodeIndex, std::size_t pos) {
    // Runs of nodes without a choice are walked in a loop: only stars and brace lists recurse,
    // and their number is bounded, so the depth is too.
    while (consumesFixedPart(FNodes[static_cast<std::size_t>(nodeIndex)].kind)) {
      const GlobNode& fixed = FNodes[static_cast<std::size_t>(nodeIndex)];
      const auto next = consume(fixed, pos);
      if (!next) return false;
      nodeIndex = fixed.next;
      pos = *next;
      // This loop moves on without matchFrom, so it has to look up the recorded failures itself.
      if (FFailed[keyOf(nodeIndex, pos)]) return false;
    }
    const GlobNode& node = FNodes[static_cast<std::size_t>(nodeIndex)];
    const std::size_t size = FName.size();
    switch (node.kind) {
      case NodeKind::End: return pos == size;
      case NodeKind::Star:
      case NodeKind::DoubleStar: {
        // A failed star at one position has failed at every later position the loop passed, so
        // each (star, position) is tried once over the whole match.
        std::size_t p = pos;
        bool matched = false;
        for (;; ++p) {
          // The star at a later position has already failed there, and that covers everything
          // further on. The starting position is left out, as the callers checked its flag before
          // coming here.
          if (p > pos && FFailed[keyOf(nodeIndex, p)]) break;
          if (matchFrom(node.next, p)) {
            matched = true;
            break;
          }
          // Tested after the rest of the pattern was tried at p, so a star can match nothing and
          // can stop right before a "/" but not pass it. `*.c` on "a.c" fails at p = 0 and
          // succeeds at p = 1.
          if (p >= size || (node.kind == NodeKind::Star && FName[p] == u'/')) break;
        }
        if (!matched) {
          for (std::size_t q = pos; q < p; ++q) FFailed[keyOf(nodeIndex, q)] = true;
        }
        return matched;
      }
      case NodeKind::DoubleStarSlash:
        if (matchFrom(node.next, pos)) return true;
        for (std::size_t p = pos; p < size; ++p) {
          if (FName[p] == u'/' && matchFrom(node.next, p + 1)) return true;
        }
        return false;
      case NodeKind::Alternatives:
        // Each alternative already continues into the text after the brace list, so one that fits
        // by itself but fails later gives way to the next.
        return std::any_of(node.alternatives.begin(), node.alternatives.end(),
                           [this, pos](int start) { return matchFrom(start, pos); });
      default: return false;
    }
  }

  std::vector<GlobNode> FNodes;
  int FChoices = 0;
  int FStart = 0;
  // A view of the caller's text, valid only during match.
  std::u16string_view FName;
  std::vector<bool> FFailed;
};

std::string lowerAscii(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char16_t c : text) {
    if (c >= u'A' && c <= u'Z') {
      out.push_back(static_cast<char>(c - u'A' + 'a'));
    } else if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('?');  // no value the format defines holds other characters
    }
  }
  return out;
}

/** A whole number 1 to kEditorConfigMaxIndent, written with digits only. */
std::optional<int> boundedIndent(std::string_view value) {
  // At most three characters keep the sum small; leading zeros within that length pass, so "008"
  // is 8. Both "0" and "65" are refused.
  if (value.empty() || value.size() > 3) return std::nullopt;
  int number = 0;
  for (const char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
  }
  if (number < 1 || number > kEditorConfigMaxIndent) return std::nullopt;
  return number;
}

// Expects key and value in lower case, as lowerAscii leaves them. A later line replaces an earlier
// one. An unusable indent_style, indent_size, tab_width or end_of_line leaves the field as it was,
// whereas the two Boolean fields become empty for anything but "true" or "false". Unknown keys are
// ignored.
void setProperty(TProperties& properties, const std::string& key, const std::string& value) {
  const bool unset = value == "unset";
  if (key == "indent_style") {
    if (unset || value == "tab" || value == "space") properties.Indent_style = unset ? std::string() : value;
  } else if (key == "indent_size") {
    if (unset) {
      properties.Indent_size = -1;
      properties.Indent_size_tab = false;
    } else if (value == "tab") {
      // Indent_size and Indent_size_tab exclude each other: whichever is set resets the other,
      // here and in MergeProperties.
      properties.Indent_size = -1;
      properties.Indent_size_tab = true;
    } else if (const auto number = boundedIndent(value)) {
      properties.Indent_size = *number;
      properties.Indent_size_tab = false;
    }
  } else if (key == "tab_width") {
    if (unset) {
      properties.Tab_width = -1;
    } else if (const auto number = boundedIndent(value)) {
      properties.Tab_width = *number;
    }
  } else if (key == "end_of_line") {
    if (unset || value == "lf" || value == "cr" || value == "crlf") properties.End_of_line = unset ? std::string() : value;
  } else if (key == "charset") {
    properties.Charset = unset ? std::string() : value;
  } else if (key == "trim_trailing_whitespace") {
    properties.Trim_trailing_whitespace = value == "true" || value == "false" ? value : std::string();
  } else if (key == "insert_final_newline") {
    properties.Insert_final_newline = value == "true" || value == "false" ? value : std::string();
  }
}

}  // namespace

bool GlobMatch(std::u16string_view pattern, std::u16string_view name) {
  if (pattern.size() > kEditorConfigMaxPattern) return false;
  // A shortcut for the commonest section, with the same result as the compiled star: any name
  // without a "/".
  if (pattern == u"*") return name.find(u'/') == std::u16string_view::npos;
  GlobProgram program;
  if (!program.compile(pattern)) return false;
  return program.match(name);
}

bool SectionMatches(std::u16string_view pattern, std::u16string_view relativePath) {
  if (pattern.find(u'/') != std::u16string_view::npos) {
    if (pattern.starts_with(u'/')) pattern.remove_prefix(1);
    return GlobMatch(pattern, relativePath);
  }
  const std::size_t slash = relativePath.find_last_of(u'/');
  return GlobMatch(pattern, slash == std::u16string_view::npos ? relativePath : relativePath.substr(slash + 1));
}

// All matching sections write into the same properties, so the later one wins line by line. With
// indent_size 2 under `[*]` and 4 under a following `[*.c]`, "a.c" gets 4 and "a.h" gets 2.
TProperties PropertiesFromLines(const std::vector<std::u16string>& lines, std::u16string_view relativePath) {
  TProperties properties;
  bool inMatchingSection = false;
  for (const std::u16string& line : lines) {
    const std::u16string_view text = trimIniText(line);
    if (text.empty() || text.front() == u';' || text.front() == u'#') continue;
    if (text.front() == u'[') {
      // A header without its closing "]" opens a section that matches nothing.
      inMatchingSection = text.size() >= 2 && text.back() == u']' &&
                          SectionMatches(trimIniText(text.substr(1, text.size() - 2)), relativePath);
      continue;
    }
    // The first "=" separates key and value; any further one belongs to the value. Lines without
    // one are skipped.
    const std::size_t equals = text.find(u'=');
    if (equals == std::u16string_view::npos) continue;
    const std::string key = lowerAscii(trimIniText(text.substr(0, equals)));
    const std::string value = lowerAscii(trimIniText(text.substr(equals + 1)));
    if (inMatchingSection) {
      setProperty(properties, key, value);
    } else if (key == "root") {
      properties.Root = value == "true";
    }
  }
  return properties;
}

void MergeProperties(TProperties& merged, const TProperties& nearer) {
  const auto take = [](std::string& into, const std::string& from) {
    if (!from.empty()) into = from;
  };
  take(merged.Indent_style, nearer.Indent_style);
  take(merged.End_of_line, nearer.End_of_line);
  take(merged.Charset, nearer.Charset);
  take(merged.Trim_trailing_whitespace, nearer.Trim_trailing_whitespace);
  take(merged.Insert_final_newline, nearer.Insert_final_newline);
  // The two indent fields move as a pair, so a nearer number also ends a farther `indent_size =
  // tab`, and the other way round. If the nearer file sets neither, both stay.
  if (nearer.Indent_size > 0) {
    merged.Indent_size = nearer.Indent_size;
    merged.Indent_size_tab = false;
  } else if (nearer.Indent_size_tab) {
    merged.Indent_size = -1;
    merged.Indent_size_tab = true;
  }
  if (nearer.Tab_width > 0) merged.Tab_width = nearer.Tab_width;
}

std::optional<int> EditorConfigTabSize(const TProperties& properties) {
  // tab_width goes first because indent_size may differ from it: with 8 and 4 the tab size is 8.
  // With `indent_size = tab` and no tab_width there is no number, and the result is empty.
  if (properties.Tab_width > 0) return properties.Tab_width;
  if (properties.Indent_size > 0) return properties.Indent_size;
  return std::nullopt;
}

std::optional<bool> EditorConfigInsertTabs(const TProperties& properties) {
  if (properties.Indent_style == "tab") return true;
  if (properties.Indent_style == "space") return false;
  return std::nullopt;
}

std::optional<bool> EditorConfigFlag(std::string_view value) {
  if (value == "true") return true;
  if (value == "false") return false;
  return std::nullopt;
}

std::optional<EditorConfigEncoding> EditorConfigCharset(std::string_view charset) {
  std::string value(charset);
  std::transform(value.begin(), value.end(), value.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  if (value == "utf-8") return EditorConfigEncoding{65001, false};
  if (value == "utf-8-bom") return EditorConfigEncoding{65001, true};
  if (value == "latin1") return EditorConfigEncoding{28591, false};  // ISO-8859-1, not the legacy page
  if (value == "utf-16be") return EditorConfigEncoding{1201, true};
  if (value == "utf-16le") return EditorConfigEncoding{1200, true};
  return std::nullopt;
}

// ---- Files and the walk -----------------------------------------------------------------------

namespace {

// "/a/b" gives "/a", "/a" gives "/", and "/" gives itself, which is how the folder walk notices
// the top. A path without a slash gives an empty text.
std::string parentFolder(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::u16string toUtf16(std::string_view utf8) {
  std::string bytes(utf8);
  return decodeIniBytes(bytes).text;  // UTF-8 when valid, as paths are
}

}  // namespace

// FFolder is computed from FPath, not from the moved-from parameter, and relies on FPath being
// declared first in the class.
TEditorConfigFile::TEditorConfigFile(std::string path) : FPath(std::move(path)), FFolder(parentFolder(FPath)) { Read(); }

void TEditorConfigFile::Read() {
  FConfigFile.clear();
  FProblem.clear();
  // Taken before the content is read: if the file is written in between, the held stamp is the
  // older one and the next IsChanged asks for another reading.
  FFileTimeStamp = platform::fileStamp(FPath);
  try {
    platform::File file(FPath, platform::File::Mode::Read);
    if (file.size() > static_cast<std::int64_t>(kEditorConfigMaxFileBytes)) {
      FProblem = "\"" + FPath + "\" is larger than " + std::to_string(kEditorConfigMaxFileBytes) + " bytes and was ignored";
      return;
    }
    std::string bytes(kEditorConfigMaxFileBytes + 1, '\0');
    bytes.resize(file.read(bytes.data(), bytes.size()));
    const DecodedIniText decoded = decodeIniBytes(bytes);
    for (const std::u16string_view line : splitIniLines(decoded.text)) FConfigFile.emplace_back(line);
  } catch (const std::exception& error) {
    FConfigFile.clear();
    // The stamp stays in place after a failure, so an unchanged file is not tried again and its
    // problem is reported on each request.
    FProblem = error.what();
  }
}

bool TEditorConfigFile::IsChanged() const { return platform::fileStamp(FPath) != FFileTimeStamp; }

TProperties TEditorConfigFile::GetProperties(const std::string& documentPath) {
  if (IsChanged()) Read();
  if (!FProblem.empty()) return {};
  std::string_view relative = documentPath;
  if (FFolder == "/") {
    // The general case below would look for a slash right after FFolder, which for "/" is already
    // the slash itself.
    relative.remove_prefix(1);
  } else if (relative.starts_with(FFolder) && relative.size() > FFolder.size() && relative[FFolder.size()] == '/') {
    // The check for a slash after the folder keeps "/src" from claiming "/src2/a.c". For
    // "/src/lib/a.c" the rest is "lib/a.c".
    relative.remove_prefix(FFolder.size() + 1);
  }
  return PropertiesFromLines(FConfigFile, toUtf16(relative));
}

TProperties TEditorConfig::ReadPropertiesFor(const std::string& filePath) {
  FProblems.clear();
  if (filePath.empty()) return {};
  std::error_code error;
  // Normalizing resolves "." and ".." in the text alone, so the climb visits the folders that the
  // final path names.
  std::string document = std::filesystem::absolute(filePath, error).lexically_normal().string();
  if (error) document = filePath;

  std::vector<TProperties> perFile;  // nearest first
  std::string folder = parentFolder(document);
  while (!folder.empty()) {
    const std::string candidate = folder == "/" ? "/.editorconfig" : folder + "/.editorconfig";
    std::error_code statError;
    if (std::filesystem::is_regular_file(candidate, statError)) {
      auto& cached = FConfigFileList[candidate];
      if (!cached) cached = std::make_unique<TEditorConfigFile>(candidate);
      const TProperties properties = cached->GetProperties(document);
      // Asked only after GetProperties, since that call may reread the file and change the answer.
      // A file with a problem adds no properties and does not end the walk.
      if (!cached->Problem().empty()) {
        FProblems.push_back(cached->Problem());
      } else {
        perFile.push_back(properties);
        if (properties.Root) break;
      }
    }
    const std::string parent = parentFolder(folder);
    if (parent == folder) break;
    folder = parent;
  }

  TProperties merged;
  // From the farthest folder to the nearest, so the file closest to the document has the last
  // word.
  for (auto it = perFile.rbegin(); it != perFile.rend(); ++it) MergeProperties(merged, *it);
  merged.Root = false;
  return merged;
}

}  // namespace wexo::app
