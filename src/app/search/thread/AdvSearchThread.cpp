/** @file AdvSearchThread.cpp
 *  The search thread: its scopes (the active document, every open document, folders), the
 *  search of one text with its filters and hit locations, the column search, the replace pass,
 *  and the worker's life with its end handler. */
#include "app/search/thread/AdvSearchThread.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <span>
#include <utility>

#include "app/search/engine/FindTexts.h"
#include "app/search/engine/HitLocation.h"
#include "app/search/engine/TextMatcher.h"
#include "app/search/files/FolderSearch.h"
#include "app/search/replace/ReplaceEngine.h"
#include "app/search/thread/SearchChannel.h"
#include "platform/LargeMemory.h"

namespace wexo::search {

namespace {

std::u16string Widen(const char* text) {
  std::u16string out;
  for (const char* c = text; c != nullptr && *c != '\0'; ++c) out += static_cast<char16_t>(static_cast<unsigned char>(*c));
  return out;
}

std::u16string HexAddress(std::size_t offset) {
  char digits[16] = {};
  std::snprintf(digits, sizeof digits, "%08llX", static_cast<unsigned long long>(offset));
  return u"0x" + Widen(digits);
}

using TClock = std::chrono::steady_clock;
/** A slow search still shows its hits as it goes. */
constexpr auto kFlushInterval = std::chrono::milliseconds(100);
/** What one step of taking a text or putting in a replace pass may take of the window's time.
 *  The next step is asked for as soon as one is answered, so the window may serve two in a row
 *  before a timer or a key of its own: a step is kept well under half of the longest wait. */
constexpr std::chrono::microseconds kStepBudget{6000};
/** Replaced items handed to the window in one step: a few milliseconds of its time. */
constexpr std::size_t kPlaceBatch = std::size_t{1} << 16;

}  // namespace

struct TAdvSearchThread::TRun {
  TSearchHost* Host = nullptr;
  std::shared_ptr<TSearchChannel> Channel;
  TAdvSearchOptions Opt;
  TFolderSearch FolderSearch;
  std::function<void()> OnFinished;
  TSearchOutcome Outcome;

  // The thread's own matchers, one per form the find text takes (its line breaks adapted to
  // each text); a failed one is kept as null so that it is not compiled again.
  std::vector<std::pair<std::u16string, std::unique_ptr<TTextMatcher>>> Matchers;
  std::vector<TSearchHit> Batch;
  std::vector<std::size_t> Foreseen;  // a replace pass's candidates asked about beforehand
  TClock::time_point LastFlush = TClock::now();
  int SearchCount = 0;

  void Execute() noexcept;

  // Steps.
  TStepResult Call(TStepKind kind, const std::function<void()>& step) { return Channel->Call(kind, step); }
  bool Step(const std::function<void()>& step) { return Call(TStepKind::Normal, step) == TStepResult::Done; }
  [[nodiscard]] bool Cancelled() const noexcept { return Channel->Cancelled(); }

  // Scopes.
  void RunSearch();
  void SearchActiveDocument();
  void SearchAllDocuments();
  void SearchFolderScope();
  /** Prepares one document, searches (or replaces in) it and gives it back. */
  void VisitDocument(TDocumentId id, const TPrepareRequest& request, bool bActive);

  // One text.
  void SearchText(std::u16string_view text, const std::u16string& name, TDocumentId id, const TDocumentSnapshot* doc,
                  std::size_t start, std::size_t stop);
  void SearchColumns(const TDocumentSnapshot& doc, TDocumentId id);
  void ReplaceInDocument(TDocumentId id, TDocumentSnapshot& doc, std::size_t start, std::size_t stop);
  TTextMatcher* MatcherFor(std::u16string_view text);
  [[nodiscard]] TMatchSpec Spec(std::u16string find) const;
  /** The hits among `candidates` that are not in a skipped comment or string; false when the
   *  document has gone (or the search was cancelled). */
  bool KeepCodeHits(TDocumentId id, std::vector<TLexerProbe>& probes, std::vector<bool>& keep);

  // Results.
  void Report(TSearchHit&& hit);
  bool FlushHits();
  void Fail(TSearchError error, std::u16string detail);
};

// ---- Life ------------------------------------------------------------------------------------

TAdvSearchThread::TAdvSearchThread(TSearchHost& host, const TAdvSearchOptions& options, TFolderSearch folderSearch)
    : FRun(std::make_shared<TRun>()) {
  FRun->Host = &host;
  FRun->Channel = TSearchChannel::Create(host.StepContext());
  FRun->Opt = options;
  FRun->FolderSearch = folderSearch ? std::move(folderSearch) : DefaultFolderSearch();
}

TAdvSearchThread::~TAdvSearchThread() { Stop(false); }

void TAdvSearchThread::Start() {
  if (FStarted) return;
  FStarted = true;
  FRun->OnFinished = [this] { Finished(); };
  FThread = std::thread([run = FRun] { run->Execute(); });
}

void TAdvSearchThread::Stop(bool hostAlive) {
  if (!FStarted || FEnded) {
    if (FThread.joinable()) FThread.join();
    return;
  }
  TSearchChannel& channel = *FRun->Channel;
  channel.DropFinish();
  // From inside one of this worker's own steps the worker cannot end while we wait: nothing runs
  // for it any more and it is let go (it owns what it touches).
  if (!hostAlive || channel.Serving()) {
    channel.Detach();
  } else {
    channel.Cancel();
  }
  channel.WaitServing();
  if (channel.Finished()) {
    FThread.join();
  } else {
    FThread.detach();
  }
  FEnded = true;
}

void TAdvSearchThread::Cancel() noexcept {
  if (FRun) FRun->Channel->Cancel();
}

bool TAdvSearchThread::Running() const noexcept { return FStarted && !FEnded; }

void TAdvSearchThread::Finished() {
  if (FEnded) return;
  if (FThread.joinable()) FThread.join();
  FEnded = true;
  TSearchHost* host = FRun->Host;
  const TSearchOutcome outcome = FRun->Outcome;
  try {
    host->SearchDone(outcome);  // may destroy this object: nothing of it is touched afterwards
  } catch (...) {
  }
}

void TAdvSearchThread::TRun::Execute() noexcept {
  try {
    RunSearch();
    FlushHits();
  } catch (const std::exception& error) {
    Fail(TSearchError::Failed, Widen(error.what()));
  } catch (...) {
    Fail(TSearchError::Failed, {});
  }
  Matchers.clear();  // the thread's own expression objects go with it
  Outcome.Options = Opt;
  Outcome.SearchCount = SearchCount;
  Outcome.Cancelled = Cancelled();
  Channel->Finish(std::move(OnFinished));
}

// ---- Scopes ----------------------------------------------------------------------------------

void TAdvSearchThread::TRun::RunSearch() {
  SearchCount = 0;
  if (Opt.bCurrent) {
    SearchActiveDocument();
  } else if (Opt.bAllOpen) {
    SearchAllDocuments();
  } else if (Opt.bFolder) {
    SearchFolderScope();
  }
}

void TAdvSearchThread::TRun::SearchActiveDocument() {
  TDocumentId id = kNoDocument;
  if (!Step([&] { id = Host->ActiveDocument(); }) || id == kNoDocument) return;
  TPrepareRequest request;
  request.bSelection = Opt.bFromSelection;
  request.bRecordSettings = !Opt.bReplace;
  request.bCase = Opt.bCase;
  request.bWord = Opt.bMatchWord;
  request.bSkipTags = Opt.bSkipTags;
  request.bRegEx = Opt.bRegular;
  request.bCursor = Opt.bFromCursor;
  request.bHoldForReplace = Opt.bReplace;
  request.bEditorText = true;
  VisitDocument(id, request, true);
}

void TAdvSearchThread::TRun::SearchAllDocuments() {
  int tabs = 0;
  if (!Step([&] { tabs = Host->TabCount(); })) return;
  for (int tab = 0; tab < tabs && !Cancelled(); ++tab) {
    TDocumentId id = kNoDocument;
    if (!Step([&] { id = Host->DocumentOfTab(tab); })) return;
    if (id == kNoDocument) continue;
    TPrepareRequest request;
    request.bWholeText = true;
    request.bRecordSettings = true;
    request.bCase = Opt.bCase;
    request.bEditorText = true;
    VisitDocument(id, request, false);
  }
}

void TAdvSearchThread::TRun::VisitDocument(TDocumentId id, const TPrepareRequest& request, bool bActive) {
  TDocumentSnapshot doc;
  bool present = false;
  const TStepResult prepared = Call(TStepKind::Normal, [&] { present = Host->PrepareDocument(id, request, doc); });
  if (prepared == TStepResult::Cancelled) return;  // it never ran: nothing to give back
  // The pages of the text's room are put in place here, several threads at a time, not met one
  // by one by the window's thread as it writes the text into them.
  if (prepared == TStepResult::Done && present && doc.TextPending && doc.Text.capacity() > doc.Text.size()) {
    platform::populateInParallel(doc.Text.data() + doc.Text.size(), (doc.Text.capacity() - doc.Text.size()) * sizeof(char16_t));
  }
  // A large text comes a part at a time, between the window's events.
  while (prepared == TStepResult::Done && present && doc.TextPending) {
    if (Call(TStepKind::Normal, [&] { present = Host->TakeText(id, doc, kStepBudget); }) != TStepResult::Done) present = false;
  }
  if (prepared == TStepResult::Done && present && doc.TextTaken) {
    try {
      if (!bActive) {
        SearchText(doc.Text, doc.Path, id, &doc, 0, doc.Text.size());
      } else {
        std::size_t start = 0;
        std::size_t stop = doc.Text.size();
        if (Opt.bFromCursor && Opt.bUp) {
          stop = doc.HasSelection ? doc.SelEndOffset : doc.CaretOffset;
        } else if (Opt.bFromCursor) {
          start = doc.HasSelection ? doc.SelStartOffset : doc.CaretOffset;
        } else if (Opt.bFromSelection) {
          start = doc.SelStartOffset;
          stop = doc.SelEndOffset;
        }
        stop = std::min(stop, doc.Text.size());
        start = std::min(start, stop);
        if (Opt.bReplace) {
          if (doc.ReadOnly) {
            Outcome.ReadOnlyRefused = true;
          } else {
            ReplaceInDocument(id, doc, start, stop);
          }
        } else if (Opt.bFromSelection && doc.ColumnMode) {
          SearchColumns(doc, id);
        } else {
          SearchText(doc.Text, doc.Path, id, &doc, start, stop);
        }
      }
      ++Outcome.FilesSearched;
      FlushHits();
    } catch (const std::exception& error) {
      Fail(TSearchError::Failed, Widen(error.what()));
    }
  }
  // Also after a failure, a cancel or a document that has gone.
  static_cast<void>(Call(TStepKind::Cleanup, [&] { Host->EndOfDocument(id, doc); }));
}

namespace {

/** The folder engine's results, handed on as the thread's own. */
class TFolderResults final : public TFolderSink {
public:
  explicit TFolderResults(std::function<void(std::vector<TSearchHit>&&)> hits, TSearchOutcome& outcome,
                          std::function<void(TSearchError, const std::u16string&)> failed)
      : FHits(std::move(hits)), FOutcome(outcome), FFailed(std::move(failed)) {}
  void Hits(std::vector<TSearchHit>&& hits) override { FHits(std::move(hits)); }
  void FileSearched() override { ++FOutcome.FilesSearched; }
  void Unreadable(const std::u16string& path, const std::u16string& reason) override {
    FOutcome.UnreadableFiles.push_back(path);
    FOutcome.UnreadableReasons.push_back(reason);
  }
  void Skipped(const std::u16string& path) override { FOutcome.SkippedFiles.push_back(path); }
  void Hidden(const std::u16string& path) override { FOutcome.HiddenSkipped.push_back(path); }
  void Failed(TSearchError error, const std::u16string& detail) override { FFailed(error, detail); }

private:
  std::function<void(std::vector<TSearchHit>&&)> FHits;
  TSearchOutcome& FOutcome;
  std::function<void(TSearchError, const std::u16string&)> FFailed;
};

}  // namespace

void TAdvSearchThread::TRun::SearchFolderScope() {
  if (!FolderSearch) return;
  TFolderResults sink(
      [this](std::vector<TSearchHit>&& hits) {
        for (TSearchHit& hit : hits) Report(std::move(hit));
      },
      Outcome, [this](TSearchError error, const std::u16string& detail) { Fail(error, detail); });
  FolderSearch(Opt, sink, Channel->CancelFlag());
}

// ---- One text --------------------------------------------------------------------------------

TMatchSpec TAdvSearchThread::TRun::Spec(std::u16string find) const {
  TMatchSpec spec;
  spec.Find = std::move(find);
  spec.Case = Opt.bCase;
  spec.Word = Opt.bMatchWord;
  spec.Regular = Opt.bRegular;
  spec.SkipTags = Opt.bSkipTags;
  return spec;
}

TTextMatcher* TAdvSearchThread::TRun::MatcherFor(std::u16string_view text) {
  std::u16string find = AdaptLineBreaksToText(Opt.sFind, text);
  for (auto& [form, matcher] : Matchers) {
    if (form == find) {
      if (!matcher) Fail(TSearchError::BadPattern, Outcome.ErrorMessage);
      return matcher.get();
    }
  }
  std::u16string error;
  std::unique_ptr<TTextMatcher> matcher = TTextMatcher::Create(Spec(find), &error);
  if (!matcher) Fail(TSearchError::BadPattern, error);
  Matchers.emplace_back(std::move(find), std::move(matcher));
  return Matchers.back().second.get();
}

bool TAdvSearchThread::TRun::KeepCodeHits(TDocumentId id, std::vector<TLexerProbe>& probes, std::vector<bool>& keep) {
  std::vector<int> places;
  bool present = false;
  if (!Step([&] { present = Host->LexerPlaces(id, probes, places); }) || !present) return false;
  keep.assign(probes.size(), true);
  for (std::size_t i = 0; i < probes.size() && i < places.size(); ++i) {
    if ((Opt.bSkipComments && places[i] == lpComment) || (Opt.bSkipStrings && places[i] == lpString)) keep[i] = false;
  }
  return true;
}

void TAdvSearchThread::TRun::SearchText(std::u16string_view text, const std::u16string& name, TDocumentId id,
                                        const TDocumentSnapshot* doc, std::size_t start, std::size_t stop) {
  TTextMatcher* matcher = MatcherFor(text);
  if (matcher == nullptr) return;
  const bool listing = Opt.bListItemsFound && !Opt.bCount;
  const bool binary = doc != nullptr && doc->BinaryMode;
  const std::size_t bytesPerRow = doc != nullptr ? static_cast<std::size_t>(std::max(doc->HexBytesPerRow, 1)) : 16;
  // Comments and strings are known only in an open document's editor; expressions are not
  // filtered.
  const bool probe = id != kNoDocument && !Opt.bRegular && (Opt.bSkipComments || Opt.bSkipStrings);
  TLineTracker tracker(text, 0, 0, doc != nullptr && doc->SeparatorBreaks);

  auto reportHit = [&](const THit& hit) {
    TSearchHit item;
    item.File = name;
    item.Match = std::u16string(text.substr(hit.From, hit.Length));
    item.FoundLength = static_cast<int>(hit.Length);
    item.Length = item.FoundLength;
    if (listing) {
      THitLocation where = binary ? LocateBinary(text, hit.From, bytesPerRow) : tracker.Locate(hit.From);
      item.Line = where.Line;
      item.PosX = where.PosX;
      item.LineText = std::move(where.LineText);
      item.TextOffset = where.TextOffset;
      if (binary) item.HexAddress = HexAddress(hit.From - hit.From % bytesPerRow);
    }
    Report(std::move(item));
  };

  std::vector<THit> candidates;
  std::vector<TLexerProbe> probes;
  auto sift = [&]() -> bool {
    std::vector<bool> keep;
    if (!KeepCodeHits(id, probes, keep)) return false;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      if (keep[i]) reportHit(candidates[i]);
    }
    candidates.clear();
    probes.clear();
    return true;
  };

  std::size_t position = start;
  std::size_t lastEmpty = std::u16string_view::npos;
  while (position <= stop && !Cancelled()) {
    THit hit;
    const TMatchStatus status = matcher->Next(text, position, stop, hit);
    if (status == TMatchStatus::NotFound) break;
    if (status == TMatchStatus::LimitHit) {
      Fail(TSearchError::LimitHit, {});
      break;
    }
    if (status == TMatchStatus::BadPattern) {
      Fail(TSearchError::BadPattern, {});
      break;
    }
    if (hit.Length == 0) {
      // Never the same empty match twice.
      if (hit.From == lastEmpty) {
        position = hit.From + 1;
        continue;
      }
      lastEmpty = hit.From;
    }
    position = hit.From + hit.Length;
    if (!probe) {
      reportHit(hit);
      continue;
    }
    candidates.push_back(hit);
    probes.push_back(TLexerProbe{hit.From});
    if (candidates.size() >= kHitBatch && !sift()) return;
  }
  if (probe && !candidates.empty()) static_cast<void>(sift());
}

void TAdvSearchThread::TRun::SearchColumns(const TDocumentSnapshot& doc, TDocumentId id) {
  const bool listing = Opt.bListItemsFound && !Opt.bCount;
  const bool probe = !Opt.bRegular && (Opt.bSkipComments || Opt.bSkipStrings);
  for (std::size_t i = 0; i < doc.ColumnRows.size() && !Cancelled(); ++i) {
    const std::u16string& row = doc.ColumnRows[i];
    const int y = doc.SelStartY + static_cast<int>(i);
    TTextMatcher* matcher = MatcherFor(row);
    if (matcher == nullptr) return;
    const std::size_t from = std::min(static_cast<std::size_t>(std::max(doc.SelStartX, 0)), row.size());
    const std::size_t to = std::min(static_cast<std::size_t>(std::max(doc.SelEndX, 0)), row.size());
    std::vector<THit> hits;
    // The rectangle ends at the left edge of its end column: a plain hit ends there at the
    // latest, a match of an expression begins before it.
    const std::size_t last = Opt.bRegular ? to - 1 : to;
    std::size_t position = from;
    while (to > from && position <= last) {
      THit hit;
      const TMatchStatus status = matcher->Next(row, position, last, hit);
      if (status == TMatchStatus::LimitHit) Fail(TSearchError::LimitHit, {});
      if (status != TMatchStatus::Found) break;
      hits.push_back(hit);
      position = hit.From + std::max<std::size_t>(hit.Length, 1);
    }
    std::vector<bool> keep(hits.size(), true);
    if (probe && !hits.empty()) {
      std::vector<TLexerProbe> probes;
      for (const THit& hit : hits) probes.push_back(TLexerProbe{0, y, static_cast<int>(hit.From)});
      if (!KeepCodeHits(id, probes, keep)) return;
    }
    for (std::size_t h = 0; h < hits.size(); ++h) {
      if (!keep[h]) continue;
      TSearchHit item;
      item.File = doc.Path;
      item.Match = row.substr(hits[h].From, hits[h].Length);
      item.FoundLength = static_cast<int>(hits[h].Length);
      item.Length = item.FoundLength;
      if (listing) {
        item.Line = y;
        item.PosX = static_cast<int>(hits[h].From);
        item.LineText = CutHitLine(row, hits[h].From, item.TextOffset);
      }
      Report(std::move(item));
    }
  }
}

void TAdvSearchThread::TRun::ReplaceInDocument(TDocumentId id, TDocumentSnapshot& doc, std::size_t start, std::size_t stop) {
  const bool column = Opt.bFromSelection && doc.ColumnMode;
  const bool probe = !Opt.bRegular && (Opt.bSkipComments || Opt.bSkipStrings);
  TReplaceRun run;
  run.Cancel = &Channel->CancelFlag();
  run.OnProgress = [this](double fraction) { static_cast<void>(Step([&] { Host->SearchProgress(TSearchPhase::Searching, fraction); })); };

  // Comments and strings: the candidates' places are asked for in batches before the pass; a
  // candidate the pass meets that was not foreseen is asked for alone.
  std::vector<std::size_t> rejected;  // offsets (or, in columns, row << 32 | column), ascending
  bool gone = false;
  auto encode = [](int row, std::size_t columnAt) { return (static_cast<std::size_t>(row) << 32) | columnAt; };
  auto ask = [&](std::vector<TLexerProbe>& probes, std::vector<std::size_t>& keys) {
    std::vector<bool> keep;
    if (!KeepCodeHits(id, probes, keep)) {
      gone = true;
      return;
    }
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (!keep[i]) rejected.push_back(keys[i]);
    }
    probes.clear();
    keys.clear();
  };
  auto accepted = [&](std::size_t key, const TLexerProbe& single) {
    if (gone) return false;
    if (std::binary_search(rejected.begin(), rejected.end(), key)) return false;
    if (std::binary_search(Foreseen.begin(), Foreseen.end(), key)) return true;
    std::vector<TLexerProbe> probes{single};
    std::vector<std::size_t> keys{key};
    ask(probes, keys);
    const bool keepIt = !gone && (rejected.empty() || rejected.back() != key);
    std::sort(rejected.begin(), rejected.end());
    return keepIt;
  };
  Foreseen.clear();
  if (probe) {
    std::vector<TLexerProbe> probes;
    std::vector<std::size_t> keys;
    auto foresee = [&](std::u16string_view text, std::size_t from, std::size_t to, int row) {
      TTextMatcher* matcher = MatcherFor(text);
      if (matcher == nullptr) return;
      std::size_t position = from;
      THit hit;
      while (!gone && !Cancelled() && matcher->Next(text, position, to, hit) == TMatchStatus::Found) {
        position = hit.From + std::max<std::size_t>(hit.Length, 1);
        const std::size_t key = row < 0 ? hit.From : encode(row, hit.From);
        Foreseen.push_back(key);
        keys.push_back(key);
        probes.push_back(row < 0 ? TLexerProbe{hit.From} : TLexerProbe{0, row, static_cast<int>(hit.From)});
        if (probes.size() >= kHitBatch) ask(probes, keys);
      }
    };
    if (column) {
      for (std::size_t i = 0; i < doc.ColumnRows.size(); ++i) {
        const std::u16string& row = doc.ColumnRows[i];
        foresee(row, std::min<std::size_t>(static_cast<std::size_t>(std::max(doc.SelStartX, 0)), row.size()),
                std::min<std::size_t>(static_cast<std::size_t>(std::max(doc.SelEndX, 0)), row.size()),
                doc.SelStartY + static_cast<int>(i));
      }
    } else {
      foresee(doc.Text, start, stop, -1);
    }
    if (!probes.empty()) ask(probes, keys);
    if (gone || Cancelled()) return;
    std::sort(rejected.begin(), rejected.end());
    std::sort(Foreseen.begin(), Foreseen.end());
    run.Accept = [&](std::size_t from, std::size_t) { return accepted(from, TLexerProbe{from}); };
    run.AcceptInRow = [&](int line, std::size_t columnAt, std::size_t) {
      return accepted(encode(line, columnAt), TLexerProbe{0, line, static_cast<int>(columnAt)});
    };
  }

  // The replaced items are listed once the document holds them, by their places only.
  std::vector<TReplacedPlace> replaced;
  if (Opt.bListItemsReplaced && !Opt.bCount) {
    run.OnHit = [&replaced](const TReplacedItem& item) {
      replaced.push_back(TReplacedPlace{item.Line, item.PosX, static_cast<int>(item.Found.size()),
                                        static_cast<int>(item.Replacement.size())});
    };
  }

  TReplaceResult result;
  if (column) {
    // The rectangle covers its end column's left edge: the last column inside is one before.
    if (doc.SelEndX > doc.SelStartX) {
      result = ReplaceInColumns(doc.ColumnRows, doc.SelStartY, static_cast<std::size_t>(std::max(doc.SelStartX, 0)),
                                static_cast<std::size_t>(doc.SelEndX - 1), ReplaceSpecOf(Opt), run);
    }
  } else {
    result = ReplaceAllInText(doc.Text, Opt, start, stop, run);
  }
  if (gone) return;
  switch (result.Status) {
    case TReplaceStatus::Cancelled: return;
    case TReplaceStatus::Failed: Fail(TSearchError::Failed, result.Error); return;
    case TReplaceStatus::NothingFound: break;
    case TReplaceStatus::Replaced: {
      // Put in a part at a time, between the window's events. A stop meanwhile takes back what
      // is in: a replace-all is never left half done.
      TApplyOutcome applied;
      bool ended = false;
      while (!ended) {
        const bool stopNow = Cancelled();
        if (Call(TStepKind::Cleanup, [&] { ended = Host->ApplyReplaceStep(id, result, doc, stopNow, kStepBudget, applied); }) !=
            TStepResult::Done) {
          return;
        }
      }
      if (!applied.Present || Cancelled()) return;
      if (!applied.Applied) {
        Fail(TSearchError::DocumentChanged, applied.Error);
        return;
      }
      SearchCount += static_cast<int>(result.Count);
      break;
    }
  }
  static_cast<void>(Step([&] { Host->SetSearchCount(SearchCount); }));
  // Hits found before (none in a replace pass) go first.
  if (!FlushHits()) return;
  const std::span<const TReplacedPlace> places(replaced);
  for (std::size_t at = 0; at < places.size() && !Cancelled(); at += kPlaceBatch) {
    const std::span<const TReplacedPlace> part = places.subspan(at, std::min(kPlaceBatch, places.size() - at));
    if (!Step([&] { Host->AddReplacedItems(id, doc.Path, part); })) return;
  }
}

// ---- Results ---------------------------------------------------------------------------------

void TAdvSearchThread::TRun::Report(TSearchHit&& hit) {
  Batch.push_back(std::move(hit));
  if (Batch.size() >= kHitBatch || TClock::now() - LastFlush >= kFlushInterval) FlushHits();
}

bool TAdvSearchThread::TRun::FlushHits() {
  LastFlush = TClock::now();
  if (Batch.empty()) return true;
  std::vector<TSearchHit> hits = std::move(Batch);
  Batch.clear();
  return Step([&] { Host->AddSearchItems(std::move(hits)); });
}

void TAdvSearchThread::TRun::Fail(TSearchError error, std::u16string detail) {
  Outcome.Error = error;
  if (!detail.empty() || error != TSearchError::BadPattern) Outcome.ErrorMessage = std::move(detail);
}

// ---- Folders ---------------------------------------------------------------------------------

TFolderSearch DefaultFolderSearch() {
  return [](const TAdvSearchOptions& options, TFolderSink& sink, const std::atomic<bool>& cancel) {
    TFolderSearchRequest request;
    request.Options = options;
    const TFolderSearchTotals totals = SearchFolders(
        request,
        [&sink](TFileReport& report) {
          if (!report.Hits.empty()) sink.Hits(std::move(report.Hits));
          if (!report.Final) return;
          switch (report.Status) {
            case TFileStatus::Searched: sink.FileSearched(); break;
            case TFileStatus::Unreadable:
            case TFileStatus::UnreadableFolder: sink.Unreadable(report.File, report.Reason); break;
            case TFileStatus::SkippedTooLarge: sink.Skipped(report.File); break;
            case TFileStatus::SkippedBinary: break;  // never read, by its extension
            case TFileStatus::SkippedHidden: sink.Hidden(report.File); break;
            case TFileStatus::Failed:
              sink.FileSearched();
              sink.Failed(TSearchError::Failed, report.Reason);
              break;
          }
        },
        cancel);
    // A find text that cannot be searched at all fails before any file.
    if (totals.FilesFailed == 0 && !totals.ErrorMessage.empty()) sink.Failed(TSearchError::BadPattern, totals.ErrorMessage);
  };
}

}  // namespace wexo::search
