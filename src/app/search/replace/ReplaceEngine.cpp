// Replace-all over one text: the search, the replacements and the structured record of them.
#include "app/search/replace/ReplaceEngine.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <optional>
#include <stdexcept>

#include <unicode/uchar.h>

#include "common/BoundedRegex.h"
#include "text/strings/QXUniUtils.h"

namespace wexo::search {

namespace {

constexpr std::size_t npos = std::u16string_view::npos;
/** Characters of a listed line around its item (as hit lines are cut). */
constexpr std::size_t kLineLead = 80;
constexpr std::size_t kLineMax = 257;
/** Characters scanned between looks at the cancel flag. */
constexpr std::size_t kCancelStride = std::size_t{1} << 20;

[[nodiscard]] bool cancelled(const TReplaceRun& run) noexcept {
  return run.Cancel != nullptr && run.Cancel->load(std::memory_order_relaxed);
}

// ---- Plain comparison ------------------------------------------------------------------------

[[nodiscard]] char32_t codePointAt(std::u16string_view s, std::size_t i, std::size_t& units) noexcept {
  const char16_t c = s[i];
  if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
    units = 2;
    return 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (static_cast<char32_t>(s[i + 1]) - 0xDC00);
  }
  units = 1;
  return c;
}

[[nodiscard]] char32_t fold(char32_t c) noexcept {
  if (c < 0x80) return c >= u'A' && c <= u'Z' ? c + 32 : c;
  return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT));
}

/** The find text compared code point by code point, folded when case is ignored. */
class TPlainFinder {
public:
  TPlainFinder(std::u16string_view find, bool ignoreCase) : FFind(find), FIgnoreCase(ignoreCase) {
    for (std::size_t i = 0; i < find.size();) {
      std::size_t units = 1;
      const char32_t c = codePointAt(find, i, units);
      FFolded.push_back(ignoreCase ? fold(c) : c);
      i += units;
    }
  }

  /** Length of the occurrence at pos, or npos. */
  [[nodiscard]] std::size_t MatchAt(std::u16string_view text, std::size_t pos) const noexcept {
    if (!FIgnoreCase) return text.substr(pos, FFind.size()) == FFind ? FFind.size() : npos;
    std::size_t i = pos;
    for (const char32_t want : FFolded) {
      if (i >= text.size()) return npos;
      std::size_t units = 1;
      if (fold(codePointAt(text, i, units)) != want) return npos;
      i += units;
    }
    return i - pos;
  }

  /** The next occurrence at or after pos that ends at or before end. */
  [[nodiscard]] std::size_t Next(std::u16string_view text, std::size_t pos, std::size_t end, std::size_t& length,
                                 const TReplaceRun& run) const {
    if (!FIgnoreCase) {
      const std::size_t at = text.substr(0, end).find(FFind, pos);
      length = FFind.size();
      return at;
    }
    const char32_t first = FFolded.front();
    std::size_t stride = 0;
    for (std::size_t i = pos; i < end; ++i) {
      if (++stride == kCancelStride) {
        stride = 0;
        if (cancelled(run)) return npos;
      }
      const char16_t c = text[i];
      // An ASCII character that is not the first one (either case) is passed at once.
      if (c < 0x80 && first < 0x80 && fold(c) != first) continue;
      length = MatchAt(text, i);
      if (length != npos && i + length <= end) return i;
    }
    return npos;
  }

private:
  std::u16string FFind;
  std::vector<char32_t> FFolded;
  bool FIgnoreCase;
};

[[nodiscard]] bool isWordChar(std::u16string_view text, std::size_t at) noexcept {
  std::size_t units = 1;
  const char32_t c = codePointAt(text, at, units);
  return c == u'_' || u_isalnum(static_cast<UChar32>(c)) != 0;
}

[[nodiscard]] bool isWholeWord(std::u16string_view text, std::size_t from, std::size_t length) noexcept {
  if (from > 0) {
    std::size_t before = from - 1;
    if (before > 0 && text[before] >= 0xDC00 && text[before] <= 0xDFFF && text[before - 1] >= 0xD800 &&
        text[before - 1] <= 0xDBFF)
      --before;
    if (isWordChar(text, before)) return false;
  }
  return from + length >= text.size() || !isWordChar(text, from + length);
}

/** A tag name: the hit starts with a word character right after "<". */
[[nodiscard]] bool isTagName(std::u16string_view text, std::size_t from) noexcept {
  return from > 0 && text[from - 1] == u'<' && from < text.size() && isWordChar(text, from);
}

// ---- The pass ----------------------------------------------------------------------------------

/** Gathers the replacements of a pass into the record: places before and after, CR LF pairs
 *  kept whole, the listed items. */
class TPass {
public:
  TPass(TReplaceResult& result, const TReplaceRun& run) : FResult(result), FRun(run) {
    if (!FResult.Record) FResult.Record = std::make_unique<TReplaceAllUndo>();
  }

  /** A new text (a row of the column replace) whose first line is `line`. */
  void Begin(std::u16string_view text, int line) {
    FText = text;
    FScan = 0;
    FOldLine = line;
    FLineStart = 0;
    FColumnBase = 0;
    FColumnBaseAt = 0;
    FOffsetDelta = 0;
    FNewLineText.clear();
    FPending.reset();
  }

  /** The match [from, end) is replaced by replacement. */
  void Add(std::size_t from, std::size_t end, std::u16string_view replacement) {
    ++FResult.Count;
    if (FPending && from < FPending->End) {
      // The match begins at the LF the pending piece took along: that LF is this match's now.
      --FPending->End;
      FPending->New.pop_back();
      FPending->Hits.push_back(THit{from, end, FPending->New.size(), replacement.size()});
      FPending->New.append(replacement);
      FPending->End = end;
      KeepPairEnd(*FPending);
      return;
    }
    Flush();
    TPiece piece;
    piece.From = from;
    piece.End = end;
    if (from > 0 && from < FText.size() && FText[from - 1] == u'\r' && FText[from] == u'\n') {
      --piece.From;
      piece.New.push_back(u'\r');
    }
    piece.Hits.push_back(THit{from, end, piece.New.size(), replacement.size()});
    piece.New.append(replacement);
    KeepPairEnd(piece);
    FPending = std::move(piece);
  }

  void Finish() {
    Flush();
    FResult.NewLength += FText.size() + static_cast<std::size_t>(FOffsetDelta);
  }

private:
  struct THit {
    std::size_t From;
    std::size_t End;
    std::size_t At;  // where its replacement lies in the piece's new text
    std::size_t Length;
  };
  struct TPiece {
    std::size_t From = 0;
    std::size_t End = 0;
    std::u16string New;
    std::vector<THit> Hits;
  };

  void KeepPairEnd(TPiece& piece) const {
    const std::size_t end = piece.End;
    if (end > 0 && end < FText.size() && FText[end - 1] == u'\r' && FText[end] == u'\n') {
      ++piece.End;
      piece.New.push_back(u'\n');
    }
  }

  [[nodiscard]] bool Listing() const noexcept { return static_cast<bool>(FRun.OnHit); }

  /** Counts the lines of the text up to pos (never inside a CR LF pair). */
  void AdvanceTo(std::size_t pos) {
    int breaks = 0;
    std::size_t length = 0;
    while (FScan < pos) {
      const std::size_t at = FindUndoBreak(FText.substr(0, pos), FScan, breaks, length);
      if (at == npos) {
        if (Listing()) FNewLineText.append(FText.substr(FScan, pos - FScan));
        FScan = pos;
        return;
      }
      FOldLine += breaks;
      FLineStart = at + length;
      FColumnBase = 0;
      FColumnBaseAt = FLineStart;
      if (Listing()) FNewLineText.clear();
      FScan = FLineStart;
    }
  }

  void Flush() {
    if (!FPending) return;
    TPiece piece = std::move(*FPending);
    FPending.reset();
    AdvanceTo(piece.From);
    const std::u16string_view oldText = FText.substr(piece.From, piece.End - piece.From);
    const int oldLine = FOldLine;
    const auto oldColumn = static_cast<std::int64_t>(piece.From - FLineStart);
    const std::int64_t newLine = FOldLine + FLineDelta;
    const auto newColumn = static_cast<std::int64_t>(FColumnBase + (piece.From - FColumnBaseAt));
    if (oldColumn > INT32_MAX || newColumn > INT32_MAX || newLine > INT32_MAX || newLine < 0)
      throw std::length_error("The replaced text is too large");
    const auto newAt = static_cast<std::size_t>(static_cast<std::int64_t>(piece.From) + FOffsetDelta);
    if (Listing()) Report(piece, oldLine, static_cast<int>(newColumn), newAt);
    FResult.Record->AddPiece(oldLine, static_cast<std::int32_t>(oldColumn), static_cast<std::int32_t>(newLine),
                             static_cast<std::int32_t>(newColumn), oldText, piece.New);
    FResult.OldOffsets.push_back(FBaseOffset + piece.From);
    AdvanceTo(piece.End);
    std::size_t tail = 0;
    const int newBreaks = CountUndoBreaks(piece.New, &tail);
    FLineDelta += newBreaks - CountUndoBreaks(oldText);
    FColumnBase = newBreaks > 0 ? tail : static_cast<std::size_t>(newColumn) + piece.New.size();
    FColumnBaseAt = piece.End;
    FOffsetDelta += static_cast<std::int64_t>(piece.New.size()) - static_cast<std::int64_t>(oldText.size());
    if (Listing()) {
      if (newBreaks > 0) FNewLineText.assign(std::u16string_view(piece.New).substr(piece.New.size() - tail));
      else FNewLineText.append(piece.New);
    }
  }

  /** The listed items of a piece, each with its line as it reads after the pass. */
  void Report(const TPiece& piece, int line, int newColumn, std::size_t newAt) {
    for (const THit& hit : piece.Hits) {
      TReplacedItem item;
      item.OldPos = FBaseOffset + hit.From;
      item.NewPos = FBaseOffset + newAt + hit.At;
      item.Found = FText.substr(hit.From, hit.End - hit.From);
      item.Replacement = std::u16string_view(piece.New).substr(hit.At, hit.Length);
      item.Line = line;
      // The line: what the pass made of it before the item, the item, the rest as it was.
      std::u16string text = FNewLineText;
      const std::u16string_view before = std::u16string_view(piece.New).substr(0, hit.At);
      std::size_t beforeTail = 0;
      if (CountUndoBreaks(before, &beforeTail) > 0) text.assign(before.substr(before.size() - beforeTail));
      else text.append(before);
      item.PosX = static_cast<int>(std::min<std::size_t>(text.size(), INT32_MAX));
      text.append(item.Replacement);
      int breaks = 0;
      std::size_t length = 0;
      const std::size_t restEnd = std::min(FindUndoBreak(FText.substr(0, std::min(FText.size(), hit.End + kLineMax + 1)),
                                                         hit.End, breaks, length),
                                           std::min(FText.size(), hit.End + kLineMax + 1));
      text.append(FText.substr(hit.End, restEnd - hit.End));
      static_cast<void>(newColumn);
      const auto posX = static_cast<std::size_t>(item.PosX);
      if (posX > kLineLead) {
        text = u"..." + text.substr(posX - kLineLead);
        item.TextOffset = item.PosX - static_cast<int>(kLineLead) - 3;
      }
      if (text.size() > kLineMax) {
        text.resize(kLineMax);
        text += u"...";
      }
      item.LineText = std::move(text);
      FRun.OnHit(item);
    }
  }

public:
  std::size_t FBaseOffset = 0;  // offset of this text in the whole (rows of the column replace)

private:
  TReplaceResult& FResult;
  const TReplaceRun& FRun;
  std::u16string_view FText;
  std::size_t FScan = 0;        // lines are counted up to here
  int FOldLine = 0;             // line of FScan in the text before the pass
  std::size_t FLineStart = 0;   // where that line starts
  std::int64_t FLineDelta = 0;  // lines the pass has added so far
  std::size_t FColumnBase = 0;  // column, after the pass, of the old offset FColumnBaseAt
  std::size_t FColumnBaseAt = 0;
  std::int64_t FOffsetDelta = 0;
  std::u16string FNewLineText;  // the current line after the pass, up to FScan (listing only)
  std::optional<TPiece> FPending;
};

[[nodiscard]] std::u16string adaptBreaks(std::u16string_view s, bool toCR) {
  std::u16string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n') {
      out.push_back(toCR ? u'\r' : u'\n');
      ++i;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

/** A CR LF in the find text or the replacement becomes the document's own break when the
 *  document holds no CR LF. */
void adaptToText(std::u16string_view text, std::u16string& find, std::u16string& replacement) {
  if (find.find(u'\r') == npos && replacement.find(u'\r') == npos) return;
  bool crlf = false;
  bool lf = false;
  for (std::size_t i = 0; i < text.size() && !crlf; ++i) {
    if (text[i] == u'\n') {
      if (i > 0 && text[i - 1] == u'\r') crlf = true;
      else lf = true;
    }
  }
  if (crlf) return;
  find = adaptBreaks(find, !lf);
  replacement = adaptBreaks(replacement, !lf);
}

struct TRegexRun {
  std::unique_ptr<common::TBoundedPattern> Pattern;
  common::TBoundedMatcher Matcher;
};

[[nodiscard]] std::u16string regexFailure(common::TRegexMatchStatus status) {
  return status == common::TRegexMatchStatus::LimitHit
             ? u"The regular expression needs too many steps on this text; nothing was replaced."
             : u"The regular expression could not be matched; nothing was replaced.";
}

/** The replacement of the matcher's last match. */
[[nodiscard]] std::u16string expandMatch(const TRegexRun& regex, std::u16string_view subject,
                                         std::u16string_view replaceTemplate) {
  if (replaceTemplate.find(u'$') == npos) return std::u16string(replaceTemplate);
  const int count = regex.Pattern->CaptureCount();
  std::vector<std::pair<std::size_t, std::size_t>> groups(static_cast<std::size_t>(count) + 1, {npos, npos});
  for (int n = 0; n <= count; ++n) {
    std::size_t from = 0;
    std::size_t to = 0;
    if (regex.Matcher.Group(n, from, to)) groups[static_cast<std::size_t>(n)] = {from, to};
  }
  return ExpandReplaceTemplate(replaceTemplate, subject, groups,
                               [&regex](std::u16string_view name) { return regex.Pattern->GroupNumber(name); });
}

/** The matches of one text from start, each that begins at or before last. */
void replaceMatches(TPass& pass, TRegexRun& regex, std::u16string_view text, std::size_t start, std::size_t last,
                    std::u16string_view replaceTemplate, const TReplaceRun& run, TReplaceResult& result) {
  std::size_t pos = start;
  bool notEmpty = false;
  while (pos <= text.size()) {
    if (cancelled(run)) {
      result.Status = TReplaceStatus::Cancelled;
      return;
    }
    const common::TRegexMatch match = regex.Matcher.Match(*regex.Pattern, text, pos, notEmpty);
    if (match.Status == common::TRegexMatchStatus::NotFound) return;
    if (!match.Found()) {
      result.Status = TReplaceStatus::Failed;
      result.Error = regexFailure(match.Status);
      return;
    }
    if (match.From > last) return;
    pass.Add(match.From, match.To, expandMatch(regex, text, replaceTemplate));
    pos = match.To;
    notEmpty = match.To == match.From;
  }
}

/** The accepted plain occurrences of one text in [start, end). */
void replacePlain(TPass& pass, const TPlainFinder& finder, std::u16string_view text, std::size_t start,
                  std::size_t end, const TReplaceSpec& spec, const std::u16string& replacement,
                  const std::function<bool(std::size_t, std::size_t)>& accept, const TReplaceRun& run,
                  TReplaceResult& result) {
  std::size_t pos = start;
  std::u16string cased;
  while (pos < end) {
    if (cancelled(run)) {
      result.Status = TReplaceStatus::Cancelled;
      return;
    }
    std::size_t length = 0;
    const std::size_t at = finder.Next(text, pos, end, length, run);
    if (at == npos || at + length > end) {
      if (cancelled(run)) result.Status = TReplaceStatus::Cancelled;
      return;
    }
    const bool accepted = (!accept || accept(at, length)) && (!spec.SkipTags || !isTagName(text, at)) &&
                          (!spec.Word || isWholeWord(text, at, length));
    if (!accepted) {
      pos = at + 1;
      continue;
    }
    if (spec.PreserveCase) {
      cased = replacement;
      TQXUniUtils::MatchCase(text.substr(at, length), cased);
      pass.Add(at, at + length, cased);
    } else {
      pass.Add(at, at + length, replacement);
    }
    pos = at + std::max<std::size_t>(length, 1);
  }
}

[[nodiscard]] bool compile(const TReplaceSpec& spec, TRegexRun& regex, TReplaceResult& result) {
  common::TBoundedPattern::TError error;
  regex.Pattern = common::TBoundedPattern::Compile(spec.Find, common::TRegexOptions{!spec.Case, true}, &error);
  if (regex.Pattern) return true;
  result.Status = TReplaceStatus::Failed;
  result.Error = error.Message.empty() ? std::u16string(u"Invalid regular expression") : error.Message;
  return false;
}

/** Ends a pass: a failed or cancelled one leaves nothing to apply. */
void settle(TReplaceResult& result) {
  if (result.Status == TReplaceStatus::Failed || result.Status == TReplaceStatus::Cancelled) {
    result.Record.reset();
    result.OldOffsets.clear();
    result.OldOffsets.shrink_to_fit();
    result.NewLength = 0;
    return;
  }
  if (result.Record && result.Record->PieceCount() > 0) {
    result.Status = TReplaceStatus::Replaced;
  } else {
    result.Status = TReplaceStatus::NothingFound;
    result.Record.reset();
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------

std::u16string ExpandReplaceTemplate(std::u16string_view replaceTemplate, std::u16string_view subject,
                                     const std::vector<std::pair<std::size_t, std::size_t>>& groups,
                                     const std::function<int(std::u16string_view)>& groupNumber) {
  std::u16string out;
  out.reserve(replaceTemplate.size() + 16);
  const auto group = [&](int n) {
    if (n < 0 || static_cast<std::size_t>(n) >= groups.size()) return;
    const auto [from, to] = groups[static_cast<std::size_t>(n)];
    if (from != npos && to != npos && to <= subject.size()) out.append(subject.substr(from, to - from));
  };
  const auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
  for (std::size_t i = 0; i < replaceTemplate.size(); ++i) {
    const char16_t c = replaceTemplate[i];
    if (c != u'$' || i + 1 >= replaceTemplate.size()) {
      out.push_back(c);
      continue;
    }
    const char16_t next = replaceTemplate[i + 1];
    if (next == u'$') {
      out.push_back(u'$');
      ++i;
    } else if (next == u'&') {
      group(0);
      ++i;
    } else if (isDigit(next)) {
      int n = next - u'0';
      std::size_t used = 1;
      if (i + 2 < replaceTemplate.size() && isDigit(replaceTemplate[i + 2])) {
        const int two = n * 10 + (replaceTemplate[i + 2] - u'0');
        if (static_cast<std::size_t>(two) < groups.size()) {
          n = two;
          used = 2;
        }
      }
      group(n);
      i += used;
    } else if (next == u'{') {
      const std::size_t close = replaceTemplate.find(u'}', i + 2);
      if (close == npos) {
        out.push_back(c);
        continue;
      }
      const std::u16string_view name = replaceTemplate.substr(i + 2, close - i - 2);
      int n = -1;
      if (!name.empty() && std::all_of(name.begin(), name.end(), isDigit)) {
        n = 0;
        for (const char16_t d : name) n = std::min(n * 10 + (d - u'0'), 1'000'000);
      } else if (groupNumber) {
        n = groupNumber(name);
      }
      if (n < 0) {
        out.append(replaceTemplate.substr(i, close - i + 1));
      } else {
        group(n);
      }
      i = close;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

TReplaceResult ReplaceAllInText(std::u16string_view text, const TReplaceSpec& spec, std::size_t start,
                                std::size_t stop, const TReplaceRun& run) {
  TReplaceResult result;
  if (spec.Find.empty() || start > text.size()) return result;
  const std::size_t end = std::min(stop, text.size());
  try {
    TPass pass(result, run);
    pass.Begin(text, 0);
    if (spec.Regular) {
      TRegexRun regex;
      if (compile(spec, regex, result)) replaceMatches(pass, regex, text, start, end, spec.Replace, run, result);
    } else {
      std::u16string find = spec.Find;
      std::u16string replacement = spec.Replace;
      adaptToText(text, find, replacement);
      const TPlainFinder finder(find, !spec.Case || spec.PreserveCase);
      replacePlain(pass, finder, text, start, end, spec, replacement, run.Accept, run, result);
    }
    if (result.Status == TReplaceStatus::NothingFound) pass.Finish();
  } catch (const std::bad_alloc&) {
    result.Status = TReplaceStatus::Failed;
    result.Error = u"Not enough memory to replace; nothing was replaced.";
  } catch (const std::exception&) {
    result.Status = TReplaceStatus::Failed;
    result.Error = u"The text is too large to replace in; nothing was replaced.";
  }
  settle(result);
  return result;
}

TReplaceResult ReplaceInColumns(const std::vector<std::u16string>& rows, int firstLine, std::size_t startColumn,
                                std::size_t endColumn, const TReplaceSpec& spec, const TReplaceRun& run) {
  TReplaceResult result;
  if (spec.Find.empty() || endColumn < startColumn) return result;
  try {
    TPass pass(result, run);
    TRegexRun regex;
    if (spec.Regular && !compile(spec, regex, result)) {
      settle(result);
      return result;
    }
    const TPlainFinder finder(spec.Find, !spec.Case || spec.PreserveCase);
    for (std::size_t k = 0; k < rows.size() && result.Status == TReplaceStatus::NothingFound; ++k) {
      const std::u16string_view row = rows[k];
      const int line = firstLine + static_cast<int>(k);
      pass.Begin(row, line);
      if (startColumn <= row.size()) {
        if (spec.Regular) {
          replaceMatches(pass, regex, row, startColumn, endColumn, spec.Replace, run, result);
        } else {
          const std::size_t end = std::min(row.size(), endColumn + 1);
          std::function<bool(std::size_t, std::size_t)> accept;
          if (run.AcceptInRow) {
            accept = [&run, line](std::size_t from, std::size_t length) { return run.AcceptInRow(line, from, length); };
          }
          replacePlain(pass, finder, row, startColumn, end, spec, spec.Replace, accept, run, result);
        }
      }
      pass.Finish();
    }
  } catch (const std::bad_alloc&) {
    result.Status = TReplaceStatus::Failed;
    result.Error = u"Not enough memory to replace; nothing was replaced.";
  } catch (const std::exception&) {
    result.Status = TReplaceStatus::Failed;
    result.Error = u"The text is too large to replace in; nothing was replaced.";
  }
  settle(result);
  return result;
}

std::u16string BuildReplacedText(std::u16string_view text, const TReplaceResult& result) {
  if (!result.Record) return std::u16string(text);
  std::u16string out;
  out.reserve(result.NewLength);
  std::size_t pos = 0;
  for (std::size_t k = 0; k < result.Record->PieceCount(); ++k) {
    const TReplaceAllPiece& piece = result.Record->Piece(k);
    const std::size_t at = result.OldOffsets[k];
    out.append(text.substr(pos, at - pos));
    out.append(result.Record->NewText(piece));
    pos = at + piece.OldLength;
  }
  out.append(text.substr(std::min(pos, text.size())));
  return out;
}

}  // namespace wexo::search
