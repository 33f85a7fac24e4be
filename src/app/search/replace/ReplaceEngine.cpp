// Replace-all over one text: the search, the replacements and the structured record of them.
#include "app/search/replace/ReplaceEngine.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>
#include <new>
#include <optional>
#include <stdexcept>

#include "app/search/engine/FindTexts.h"
#include "app/search/engine/SearchOptions.h"
#include "app/search/engine/TextMatcher.h"
#include "app/search/replace/ReplaceTemplate.h"
#include "common/BoundedRegex.h"
#include "platform/LargeMemory.h"
#include "text/strings/QXUniUtils.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace wexo::search {

namespace {

constexpr std::size_t npos = std::u16string_view::npos;

[[nodiscard]] bool cancelled(const TReplaceRun& run) noexcept {
  return run.Cancel != nullptr && run.Cancel->load(std::memory_order_relaxed);
}

/** Tells the run how far a long pass has come, now and then. */
class TProgressTicker {
public:
  explicit TProgressTicker(const TReplaceRun& run) : FRun(run), FLast(std::chrono::steady_clock::now()) {}
  void At(std::size_t pos, std::size_t size) {
    if (!FRun.OnProgress || (++FCalls & 1023) != 0) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - FLast < std::chrono::milliseconds(200)) return;
    FLast = now;
    FRun.OnProgress(size == 0 ? 1.0 : static_cast<double>(pos) / static_cast<double>(size));
  }

private:
  const TReplaceRun& FRun;
  std::chrono::steady_clock::time_point FLast;
  unsigned FCalls = 0;
};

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
    FPending.reset();
  }

  /** The match [from, end) is replaced by replacement. */
  void Add(std::size_t from, std::size_t end, std::u16string_view replacement) {
    ++FResult.Count;
    if (FPending && from <= FPending->End) {
      // Touching matches make one piece, so that no CR and LF of two pieces meet unseen. A match
      // that begins at the LF the pending piece took along takes that LF over.
      if (from < FPending->End) {
        --FPending->End;
        FPending->New.pop_back();
      }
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

  /** A CR that the pass puts right before an LF (or an LF right after a CR) would make one break
   *  of the text where the rows hold two: the neighbour joins the piece, unchanged. */
  void KeepBreaksApart(TPiece& piece) const {
    const bool crBefore = piece.New.empty() ? piece.From > 0 && FText[piece.From - 1] == u'\r' : piece.New.back() == u'\r';
    if (crBefore && piece.End < FText.size() && FText[piece.End] == u'\n') {
      ++piece.End;
      piece.New.push_back(u'\n');
    }
    if (!piece.New.empty() && piece.New.front() == u'\n' && piece.From > 0 && FText[piece.From - 1] == u'\r') {
      --piece.From;
      piece.New.insert(piece.New.begin(), u'\r');
      for (THit& hit : piece.Hits) ++hit.At;
    }
  }

  [[nodiscard]] bool Listing() const noexcept { return static_cast<bool>(FRun.OnHit); }

  /** Counts the lines of the text up to pos (never inside a CR LF pair). */
  void AdvanceTo(std::size_t pos) {
    int breaks = 0;
    std::size_t length = 0;
    while (FScan < pos) {
      SkipLinefeedLines(pos);
      if (FScan >= pos) return;
      const std::size_t at = FindUndoBreak(FText.substr(0, pos), FScan, breaks, length);
      if (at == npos) {
        FScan = pos;
        return;
      }
      // A U+2029 that ends the document has no line after its own empty one.
      if (FWholeDocument && at + length == FText.size() && FText[at] == 0x2029) breaks = 1;
      FOldLine += breaks;
      FLineStart = at + length;
      FColumnBase = 0;
      FColumnBaseAt = FLineStart;
      FScan = FLineStart;
    }
  }

  /** Counts lines ended by LF alone eight units at a time, up to the first other break or the
   *  last whole block before pos: most texts hold no other, and a pass over hundreds of megabytes
   *  counts their lines between its hits. */
  void SkipLinefeedLines(std::size_t pos) {
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi16(u'\n');
    const __m128i cr = _mm_set1_epi16(u'\r');
    const __m128i separators = _mm_set1_epi16(0x2028);
    const __m128i pairMask = _mm_set1_epi16(static_cast<short>(0xFFFE));
    const char16_t* text = FText.data();
    while (FScan + 8 <= pos) {
      const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + FScan));
      const __m128i other = _mm_or_si128(_mm_cmpeq_epi16(units, cr), _mm_cmpeq_epi16(_mm_and_si128(units, pairMask), separators));
      if (_mm_movemask_epi8(other) != 0) return;
      const auto linefeeds = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(units, lf)));
      if (linefeeds != 0) {
        FOldLine += std::popcount(linefeeds) / 2;
        FLineStart = FScan + static_cast<std::size_t>(31 - std::countl_zero(linefeeds)) / 2 + 1;
        FColumnBase = 0;
        FColumnBaseAt = FLineStart;
      }
      FScan += 8;
    }
#else
    static_cast<void>(pos);
#endif
  }

  void Flush() {
    if (!FPending) return;
    TPiece piece = std::move(*FPending);
    FPending.reset();
    KeepBreaksApart(piece);
    AdvanceTo(piece.From);
    const std::u16string_view oldText = FText.substr(piece.From, piece.End - piece.From);
    const int oldLine = FOldLine;
    const auto oldColumn = static_cast<std::int64_t>(piece.From - FLineStart);
    const std::int64_t newLine = FOldLine + FLineDelta;
    const auto newColumn = static_cast<std::int64_t>(FColumnBase + (piece.From - FColumnBaseAt));
    if (oldColumn > INT32_MAX || newColumn > INT32_MAX || newLine > INT32_MAX || newLine < 0)
      throw std::length_error("The replaced text is too large");
    const auto newAt = static_cast<std::size_t>(static_cast<std::int64_t>(piece.From) + FOffsetDelta);
    const bool atEnd = FWholeDocument && piece.End == FText.size();
    if (Listing()) Report(piece, static_cast<int>(newLine), static_cast<std::size_t>(newColumn), newAt);
    if (FResult.Record->PieceCount() == FNextEstimate) Grow(piece.From);
    FResult.Record->AddPiece(oldLine, static_cast<std::int32_t>(oldColumn), static_cast<std::int32_t>(newLine),
                             static_cast<std::int32_t>(newColumn), oldText, piece.New, atEnd);
    FResult.OldOffsets.push_back(FBaseOffset + piece.From);
    AdvanceTo(piece.End);
    std::size_t tail = 0;
    const int newBreaks = CountUndoBreaks(piece.New, &tail);
    FLineDelta += CountUndoBreaks(piece.New, nullptr, atEnd) - CountUndoBreaks(oldText, nullptr, atEnd);
    FColumnBase = newBreaks > 0 ? tail : static_cast<std::size_t>(newColumn) + piece.New.size();
    FColumnBaseAt = piece.End;
    FOffsetDelta += static_cast<std::int64_t>(piece.New.size()) - static_cast<std::int64_t>(oldText.size());
  }

  /** Room for as many pieces as the text holds at the rate seen so far, so that the record
   *  grows a few times, not once per doubling: the memory is written once. */
  void Grow(std::size_t at) {
    const std::size_t pieces = FResult.Record->PieceCount();
    FNextEstimate = pieces * 16;
    if (!FWholeDocument || at == 0) return;
    const double rate = static_cast<double>(pieces) / static_cast<double>(at);
    // Bounded, so that hits crowded at the start do not reserve gigabytes (what is reserved but
    // never written costs address space only).
    const auto estimate = std::min(static_cast<std::size_t>(rate * static_cast<double>(FText.size()) * 1.05) + 1024,
                                   FText.size() / 8 + 1024);
    const std::size_t units = FResult.Record->TextUnits() / std::max<std::size_t>(pieces, 1) * estimate;
    FResult.Record->Reserve(estimate, units);
    if (estimate > FResult.OldOffsets.capacity()) {
      const std::size_t used = FResult.OldOffsets.size();
      FResult.OldOffsets.reserve(estimate);
      platform::adviseHugePages(FResult.OldOffsets.data() + used, (estimate - used) * sizeof(std::size_t));
    }
    FNextEstimate = std::max(FNextEstimate, estimate + 1);
  }

  /** The listed items of a piece, each with its line and column after the pass (`line` and
   *  `column`: where the piece begins then). The breaks of the piece's new text before each item
   *  are counted once over the piece, not once per item, so that a piece of many touching matches
   *  stays linear. */
  void Report(const TPiece& piece, int line, std::size_t column, std::size_t newAt) {
    const std::u16string_view fresh(piece.New);
    int breaks = 0;               // before `scanned`, not counting a break that begins there
    std::size_t lineStart = 0;    // of the line `scanned` lies on
    std::size_t scanned = 0;      // where counting goes on: the start of the last break found
    for (const THit& hit : piece.Hits) {
      // Counted over the items' prefix as over a text of its own: a CR that ends one prefix
      // may be the CR of a CR LF in the next, so the last break is looked at again.
      const std::u16string_view before = fresh.substr(0, hit.At);
      int found = 0;
      std::size_t length = 0;
      int counted = breaks;
      std::size_t start = lineStart;
      for (std::size_t at = FindUndoBreak(before, scanned, found, length); at != npos;
           at = FindUndoBreak(before, at + length, found, length)) {
        breaks = counted;
        lineStart = start;
        scanned = at;
        counted += found;
        start = at + length;
      }
      TReplacedItem item;
      item.OldPos = FBaseOffset + hit.From;
      item.NewPos = FBaseOffset + newAt + hit.At;
      item.Found = FText.substr(hit.From, hit.End - hit.From);
      item.Replacement = fresh.substr(hit.At, hit.Length);
      item.Line = line + counted;
      const std::size_t posX = counted > 0 ? hit.At - start : column + hit.At;
      item.PosX = static_cast<int>(std::min<std::size_t>(posX, INT32_MAX));
      FRun.OnHit(item);
    }
  }

public:
  std::size_t FBaseOffset = 0;  // offset of this text in the whole (rows of the column replace)
  bool FWholeDocument = true;   // the text is the whole document (not a row)
  std::size_t FNextEstimate = 4096;  // pieces at which the room is estimated again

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
  std::optional<TPiece> FPending;
};

/** A CR LF in the find text or the replacement becomes the document's own break when the
 *  document holds no CR LF. */
void adaptToText(std::u16string_view text, std::u16string& find, std::u16string& replacement) {
  if (find.find(u'\r') == npos && replacement.find(u'\r') == npos) return;
  const TLineBreakKinds kinds = ScanLineBreakKinds(text);
  find = AdaptLineBreaks(find, kinds.CRLF, kinds.LF);
  replacement = AdaptLineBreaks(replacement, kinds.CRLF, kinds.LF);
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
  if (!TemplateHasForms(replaceTemplate)) return std::u16string(replaceTemplate);
  const int count = regex.Pattern->CaptureCount();
  TMatchGroups groups(static_cast<std::size_t>(count) + 1, {npos, npos});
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
  TProgressTicker progress(run);
  while (pos <= text.size()) {
    if (cancelled(run)) {
      result.Status = TReplaceStatus::Cancelled;
      return;
    }
    progress.At(pos, text.size());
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
void replacePlain(TPass& pass, TTextMatcher& matcher, std::u16string_view text, std::size_t start, std::size_t end,
                  const TReplaceSpec& spec, const std::u16string& replacement,
                  const std::function<bool(std::size_t, std::size_t)>& accept, const TReplaceRun& run,
                  TReplaceResult& result) {
  std::size_t pos = start;
  std::u16string cased;
  TProgressTicker progress(run);
  while (pos < end) {
    if (cancelled(run)) {
      result.Status = TReplaceStatus::Cancelled;
      return;
    }
    progress.At(pos, end);
    THit hit;
    if (matcher.Next(text, pos, end, hit, accept) != TMatchStatus::Found) return;
    if (spec.PreserveCase) {
      cased = replacement;
      TQXUniUtils::MatchCase(text.substr(hit.From, hit.Length), cased);
      pass.Add(hit.From, hit.From + hit.Length, cased);
    } else {
      pass.Add(hit.From, hit.From + hit.Length, replacement);
    }
    pos = hit.From + std::max<std::size_t>(hit.Length, 1);
  }
}

/** The plain matcher of a spec (the find text as the text's breaks want it). */
[[nodiscard]] std::unique_ptr<TTextMatcher> plainMatcher(const TReplaceSpec& spec, std::u16string_view find,
                                                         TReplaceResult& result) {
  // Preserving the case needs the case-ignoring comparison.
  TMatchSpec match{std::u16string(find), spec.Case && !spec.PreserveCase, spec.Word, false, spec.SkipTags};
  std::u16string error;
  std::unique_ptr<TTextMatcher> matcher = TTextMatcher::Create(match, &error);
  if (!matcher) {
    result.Status = TReplaceStatus::Failed;
    result.Error = error;
  }
  return matcher;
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
    result.Record->PrepareReplay();
  } else {
    result.Status = TReplaceStatus::NothingFound;
    result.Record.reset();
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------

TReplaceSpec ReplaceSpecOf(const TAdvSearchOptions& options) {
  TReplaceSpec spec;
  spec.Find = options.sFind;
  spec.Replace = options.sReplace;
  spec.Case = options.bCase;
  spec.PreserveCase = options.bReplacePreserveCase;
  spec.Word = options.bMatchWord;
  spec.Regular = options.bRegular;
  spec.SkipTags = options.bSkipTags;
  return spec;
}

TReplaceResult ReplaceAllInText(std::u16string_view text, const TAdvSearchOptions& options, std::size_t start,
                                std::size_t stop, const TReplaceRun& run) {
  return ReplaceAllInText(text, ReplaceSpecOf(options), start, stop, run);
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
      if (const auto matcher = plainMatcher(spec, find, result))
        replacePlain(pass, *matcher, text, start, end, spec, replacement, run.Accept, run, result);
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
    pass.FWholeDocument = false;
    TRegexRun regex;
    if (spec.Regular && !compile(spec, regex, result)) {
      settle(result);
      return result;
    }
    std::unique_ptr<TTextMatcher> matcher;
    if (!spec.Regular && !(matcher = plainMatcher(spec, spec.Find, result))) {
      settle(result);
      return result;
    }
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
          replacePlain(pass, *matcher, row, startColumn, end, spec, spec.Replace, accept, run, result);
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
