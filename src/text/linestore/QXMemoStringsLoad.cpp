/** @file QXMemoStringsLoad.cpp
 *  The line store's loading: files and streams (through DocumentReader), whole texts, and the
 *  tail of a growing log file. Lines go into the store through the quick line adders; each
 *  row records the break that stood before it, so that saving writes the same bytes back. */
#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/Codec.h"
#include "platform/File.h"
#include "platform/FileStamp.h"
#include "text/loadsave/DocumentReader.h"
#include "text/linestore/DetachedLoad.h"
#include "text/linestore/QXMemoWrapHelpers.h"
#include "text/linestore/QXMemoStrings.h"

namespace wexo {

namespace {

/** A tail longer than this is not read in one piece: the whole file is loaded again instead. */
constexpr std::int64_t kLargestTail = std::int64_t{64} << 20;

/** Detaches the store's change handler and the editor's font handler for a bulk change. */
class HandlersDetached {
public:
  HandlersDetached(TQXMemoStrings& store, MemoStringsHost* host) : FStore(store), FHost(host) {
    FSaved = FStore.OnChange();
    FStore.SetOnChange(nullptr);
    if (FHost != nullptr) FHost->SetFontChangedAttached(false);
  }
  ~HandlersDetached() {
    if (FHost != nullptr) FHost->SetFontChangedAttached(true);
    FStore.SetOnChange(std::move(FSaved));
  }
  HandlersDetached(const HandlersDetached&) = delete;
  HandlersDetached& operator=(const HandlersDetached&) = delete;

private:
  TQXMemoStrings& FStore;
  MemoStringsHost* FHost;
  TNotifyEvent FSaved;
};

/** BeginUpdate now, EndUpdate on the way out. */
class UpdateScope {
public:
  explicit UpdateScope(TElWideStrings& list) : FList(list) { FList.BeginUpdate(); }
  ~UpdateScope() { FList.EndUpdate(); }
  UpdateScope(const UpdateScope&) = delete;
  UpdateScope& operator=(const UpdateScope&) = delete;

private:
  TElWideStrings& FList;
};

}  // namespace

/** Lines from the splitter into the store. A line that a chunk's end cut goes on in its last
 *  row, filled up to the forced-wrap width before continuation rows follow. In binary mode the
 *  bytes simply fill rows of 80, whatever the wrap settings. */
class TQXMemoStrings::TStoreLineSink : public TLineSink {
public:
  TStoreLineSink(TQXMemoStrings& store, bool plainRows)
      : FStore(store), FPlainRows(plainRows), FBinary(store.Host().BinaryMode()) {
    const MemoStringsHost& host = store.Host();
    FPreserveTab = host.PreserveTab();
    FForcedLength = host.ForcewrapLength();
    FWrapping = store.FMemo != nullptr && (host.WordWrap() || host.ForceWrap());
  }
  ~TStoreLineSink() override {
    try {
      FlushRows();
    } catch (...) {
      // The rows not taken gave their texts back; the load's own failure is what is reported.
    }
  }
  TStoreLineSink(const TStoreLineSink&) = delete;
  TStoreLineSink& operator=(const TStoreLineSink&) = delete;

  void BeginText() override { FStore.StartLoad(); }

  /** Puts the lines gathered so far into the store: before anything else looks at its rows. */
  void FlushRows() {
    if (FBatched == 0) return;
    const int n = FBatched;
    FBatched = 0;
    FStore.AppendPlainRecords(FBatch.data(), n);
  }

  void AddSplitLine(std::u16string_view text, TLineBreak before) override {
    const bool cr = before == TLineBreak::CR || before == TLineBreak::CRLF;
    const bool lf = before == TLineBreak::LF || before == TLineBreak::CRLF;
    if (!FPlainRows && !FBinary && (cr || lf || before == TLineBreak::None) && Whole(text)) {
      // The common line: one row as it stands, its break in its flags. Its text goes to the
      // store now; the rows join the table a few hundred at a time.
      Batch(text, static_cast<std::uint16_t>((cr ? linestore::kRowLinefeedCR : 0) | (lf ? linestore::kRowLinefeedLF : 0)));
      if (++FBatched == kBatchRows) FlushRows();
      return;
    }
    FlushRows();
    if (FBinary) {
      AddBinaryRows(text);
      return;
    }
    if (FPlainRows) {
      FStore.SetLineBreakBefore(FStore.DoAdd(text), before);
    } else if (cr || lf || before == TLineBreak::None) {
      FStore.AddQuickLine(text, false, cr, lf);
      RefreshWrapping();
    } else {
      const int row = FStore.Count();
      FStore.AddQuickLine(text, false);
      FStore.SetLineBreakBefore(row, before);
      RefreshWrapping();
    }
  }

  [[nodiscard]] std::size_t DirectLineLimit() const override {
    if (FPlainRows || FBinary || !FPreserveTab || FWrapping || FForcedLength <= 0) return 0;
    return static_cast<std::size_t>(std::min<std::int64_t>(FForcedLength, std::numeric_limits<std::uint32_t>::max()));
  }
  [[nodiscard]] char16_t* DirectRoom(std::size_t units) override { return FStore.FArena.Room(std::max<std::size_t>(units, 1)); }
  void TakeDirectLines(const TDirectLine* lines, std::size_t count, const TDirectBytes& bytes) override {
    // The texts lie one after the other where the next allocation begins: allocating them all
    // at once keeps them. The records are written straight into the row table's blocks.
    FlushRows();
    std::size_t units = 0;
    bool oneBreak = true;
    for (std::size_t k = 0; k < count; ++k) {
      units += lines[k].Length;
      oneBreak = oneBreak && lines[k].Before == lines[0].Before;
    }
    char16_t* text = units > 0 ? FStore.FArena.Allocate(units) : nullptr;
    // A save may copy these rows' bytes while they stay as they are.
    if (FStore.FRecordSourceRuns && oneBreak && count > 0 && lines[0].Length > 0 && bytes.Begin >= 0) {
      FStore.FSourceRuns.Note(text, units, count, lines[0].Before, static_cast<std::uint64_t>(bytes.Begin),
                              static_cast<std::uint64_t>(bytes.End));
    }
    const int before = FStore.FRows.Count();
    const TDirectLine* line = lines;
    try {
      FStore.FRows.AppendPlainFilled(static_cast<int>(count), [&](linestore::RowRecord* rows, int take) noexcept {
        // Locals: kept in registers, not reloaded after each record's stores.
        char16_t* at = text;
        const TDirectLine* from = line;
        std::int64_t length = 0;
        for (int k = 0; k < take; ++k) {
          const std::uint32_t n = from[k].Length;
#if defined(__x86_64__)
          // Fresh pages, read again only much later: stored around the caches.
          auto* words = reinterpret_cast<long long*>(rows + k);
          _mm_stream_si64(words, reinterpret_cast<long long>(n > 0 ? at : nullptr));
          _mm_stream_si64(words + 1, static_cast<long long>(n | (std::uint64_t{BreakBits(from[k].Before)} << 32)));
          _mm_stream_si64(words + 2, 0);
#else
          rows[k] = linestore::RowRecord{n > 0 ? at : nullptr, n, BreakBits(from[k].Before), 0, nullptr};
#endif
          at += n;
          length += n;
        }
#if defined(__x86_64__)
        _mm_sfence();
#endif
        text = at;
        line = from + take;
        // Plain rows: each begins a logical line; none is hidden or follows a separator.
        linestore::BlockTotals added;
        added.length = length;
        added.rows = take;
        added.firstRows = take;
        return added;
      });
    } catch (...) {
      std::size_t left = 0;
      for (const TDirectLine* rest = line; rest != lines + count; ++rest) left += rest->Length;
      if (left > 0) FStore.FArena.Release(text, left);
      throw;
    }
    if (before == 0 && count > 0) FStore.KeepFirstRowUnwrapped();
  }

  void ContinueSplitLine(std::u16string_view text) override {
    FlushRows();
    const int last = FStore.Count() - 1;
    if (last < 0) {
      AddSplitLine(text, TLineBreak::None);
      return;
    }
    const std::size_t width =
        FBinary ? kBinaryRowLength : static_cast<std::size_t>(std::max(FStore.Host().ForcewrapLength(), 1));
    const std::size_t length = static_cast<std::size_t>(FStore.GetLineLength(last));
    const bool cuts = FStore.FMemo != nullptr;
    if (FPlainRows || text.empty() || ((!cuts || !FStore.IsLineWrapped(last)) && length + text.size() <= width)) {
      FStore.InsertAt(last, text, static_cast<int>(length) + 1);
      return;
    }
    std::size_t fill = length < width ? width - length : 0;
    if (FBinary) {
      if (fill > 0) FStore.InsertAt(last, text.substr(0, fill), static_cast<int>(length) + 1);
      AddBinaryRows(text.substr(std::min(fill, text.size())));
      return;
    }
    if (!cuts) {
      // A store without editor cuts no rows: the text goes on in rows of its own, whose edges
      // never part a surrogate pair or a CR LF pair.
      if (fill > 0 && fill < text.size() && IsInseparablePair(text[fill - 1], text[fill])) --fill;
      if (fill == 0 && length > 1 && IsInseparablePair(FStore.GetLineView(last).back(), text.front())) {
        std::u16string rest(1, FStore.GetLineView(last).back());
        rest.append(text);
        FStore.DeleteAt(last, static_cast<int>(length), 1);
        FStore.AddQuickLine(rest, true);
        return;
      }
      if (fill > 0) FStore.InsertAt(last, text.substr(0, fill), static_cast<int>(length) + 1);
      FStore.AddQuickLine(text.substr(fill), true);
      return;
    }
    // The line is longer than a row may be: it goes on in continuation rows. The edges of the
    // rows at its end were placed before the text after them was known (a cut looks a little
    // past its place, so as not to part a pair or a cluster): those rows are cut again with the
    // new text, as a load of the whole line in one piece cuts them.
    FStore.FMemo->SetForceWrap(true);
    const int head = FStore.FirstRowOfLine(last);
    int first = last;
    for (std::size_t after = length; first > head && after <= kCutLookAhead;) {
      after += static_cast<std::size_t>(FStore.GetLineLength(--first));
    }
    std::u16string joined;
    for (int k = first; k <= last; ++k) joined.append(FStore.GetLineView(k));
    joined.append(text);
    const TLineBreak before = FStore.GetLineBreakBefore(first);
    FStore.DeleteLinesSilent(first, last, false);
    const int row = FStore.Count();
    FStore.AddQuickLine(joined, first > head);
    if (first == head) FStore.SetLineBreakBefore(row, before);
    RefreshWrapping();
  }

private:
  static constexpr std::size_t kBinaryRowLength = 80;
  // How far past a row's edge the pair and cluster rules of a cut look.
  static constexpr std::size_t kCutLookAhead = 65;

  /** The record flags of a CR, LF or CR LF break (none for the first line). */
  [[nodiscard]] static std::uint16_t BreakBits(TLineBreak before) noexcept {
    constexpr std::uint16_t kCR = linestore::kRowLinefeedCR, kLF = linestore::kRowLinefeedLF;
    // Indexed by TLineBreak: None, CR, LF, CRLF; the separators never come this way.
    static_assert(static_cast<int>(TLineBreak::None) == 0 && static_cast<int>(TLineBreak::CR) == 1 &&
                  static_cast<int>(TLineBreak::LF) == 2 && static_cast<int>(TLineBreak::CRLF) == 3);
    constexpr std::array<std::uint16_t, 8> kBits{0, kCR, kLF, kCR | kLF, 0, 0, 0, 0};
    return kBits[static_cast<std::size_t>(before) & 7];
  }
  static constexpr int kBatchRows = 256;

  /** Whether the line becomes one row as it stands, as the line cutter would make it: no wrap
   *  is on and the line fits, and tabs stay tabs. */
  [[nodiscard]] bool Whole(std::u16string_view text) const noexcept {
    return FPreserveTab && !FWrapping && static_cast<std::int64_t>(text.size()) <= FForcedLength;
  }
  /** The next batch record, written in place: a record returned through memory and copied
   *  field by field into the batch would be read back before its stores have settled. */
  void Batch(std::u16string_view text, std::uint16_t bits) {
    if (text.size() > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("Line too long");
    char16_t* copy = nullptr;
    if (!text.empty()) {
      copy = FStore.FArena.Allocate(text.size());
      std::memcpy(copy, text.data(), text.size() * sizeof(char16_t));
    }
    linestore::RowRecord& record = FBatch[static_cast<std::size_t>(FBatched)];
    record.text = copy;
    record.length = static_cast<std::uint32_t>(text.size());
    record.bits = bits;
    record.style = 0;
    record.attr = nullptr;
  }
  /** A line too long for a row turns forced wrap on. */
  void RefreshWrapping() {
    FWrapping = FStore.FMemo != nullptr && (FStore.FMemo->WordWrap() || FStore.FMemo->ForceWrap());
  }

  void AddBinaryRows(std::u16string_view text) {
    for (std::size_t at = 0; at < text.size(); at += kBinaryRowLength) FStore.DoAdd(text.substr(at, kBinaryRowLength));
  }

  TQXMemoStrings& FStore;
  bool FPlainRows;
  bool FBinary;
  bool FPreserveTab = true;
  bool FWrapping = false;
  std::int64_t FForcedLength = 0;
  std::array<linestore::RowRecord, kBatchRows> FBatch{};
  int FBatched = 0;
};

void TQXMemoStrings::SetLineBreakBefore(int Index, TLineBreak Value) {
  switch (Value) {
    case TLineBreak::CR: SetLinefeedFlags(Index, true, false); break;
    case TLineBreak::LF: SetLinefeedFlags(Index, false, true); break;
    case TLineBreak::CRLF: SetLinefeedFlags(Index, true, true); break;
    case TLineBreak::None: SetLinefeedFlags(Index, false, false); break;
    case TLineBreak::LineSeparator:
    case TLineBreak::ParagraphSeparator:
    case TLineBreak::AfterParagraph: {
      // Rare: only these rows carry an attribute object for it.
      SetLinefeedFlags(Index, false, false);
      TAttribute* attribute = GetMutableLineAttribute(Index);
      if (attribute == nullptr) return;
      attribute->SetLinefeedLS(Value != TLineBreak::ParagraphSeparator);
      attribute->SetLinefeedPS(Value != TLineBreak::LineSeparator);
      break;
    }
  }
}

void TQXMemoStrings::CountBreaks(const TSplitTotals& totals) {
  FBreakCounts.CR += totals.CR;
  FBreakCounts.LF += totals.LF;
  FBreakCounts.CRLF += totals.CRLF;
  const std::uint64_t c = FBreakCounts.CR;
  const std::uint64_t l = FBreakCounts.LF;
  const std::uint64_t w = FBreakCounts.CRLF;
  // Any second kind of break makes the document mixed, so that every row keeps its own break on
  // save; the most frequent kind names the type and is the kind new breaks take.
  if (c > l && c > w) FSysTextType = l == 0 && w == 0 ? TSysTextType::sttMac : TSysTextType::sttMixedMac;
  else if (l > c && l > w) FSysTextType = c == 0 && w == 0 ? TSysTextType::sttUnix : TSysTextType::sttMixedUnix;
  else if (c > 0 || l > 0) FSysTextType = TSysTextType::sttMixedWindows;
  else if (w > 0) FSysTextType = TSysTextType::sttWindows;
}

void TQXMemoStrings::ApplySplitTotals(const TSplitTotals& totals) {
  CountBreaks(totals);
  FHasTabsSoFar = FHasTabsSoFar || totals.HasTabs;
  if (FMemo == nullptr) return;
  const std::int64_t wanted = totals.LongestLine + 100;
  if (FMemo->MaxLength() < wanted) FMemo->SetMaxLength(static_cast<int>(std::min<std::int64_t>(wanted, INT32_MAX)));
  FMemo->SetHasTabs(FHasTabsSoFar);
}

void TQXMemoStrings::LoadFromFile(const std::string& FileName, bool bClearUndo, TStream* AStream) {
  if (AStream == nullptr && !platform::fileExists(FileName)) return;
  // Opened before anything changes: a file that does not open leaves the document as it was.
  std::optional<TFileStream> file;
  if (AStream == nullptr) file.emplace(FileName, platform::File::Mode::Read);
  TStream& stream = AStream != nullptr ? *AStream : *file;
  // Where rows stood in the file is noted only for a file last changed before the load began,
  // so that any change during the load or after it shows in the file's identity.
  const std::int64_t loadStart = platform::fileClockCoarseNowNs();
  const std::optional<platform::FileStamp> identity =
      file ? platform::regularFileStamp(file->File().descriptor()) : std::nullopt;
  FSourceRuns.Clear();
  if (identity && identity->changedNs < loadStart) {
    FSourceRuns.Begin(*identity, FileName);
    FRecordSourceRuns = true;
  }

  // What the document was, for a load that fails before it read anything.
  const std::string previousFileName = FFileName;
  const std::int64_t previousStreamPos = FCurrentStreamPos;
  const bool previousIllegal = FIllegalControlCodes;
  const bool previousIncomplete = FLoadIncomplete;
  const bool previousFlags[5] = {FUseBOM, FSaveUnicode, FSaveUTF, FSaveCodePage, FSaveBigUnicode};

  FFileName = FileName;  // the CSV rule looks at it
  FUseBOM = Host().UseBOM();
  FSaveUnicode = FCodePage == platform::kCodePageUtf16LE;
  FSaveUTF = FCodePage == platform::kCodePageUtf8;
  FSaveCodePage = !FSaveUnicode && !FSaveUTF && FCodePage != platform::kCodePageAutoDetect;
  FSaveBigUnicode = false;
  HandlersDetached detached(*this, FMemo);
  // The editor lets go of the old document only once the new one begins.
  FLoadStarting = [this, bClearUndo] {
    FCurrentStreamPos = 0;
    FIllegalControlCodes = false;
    FLoadIncomplete = false;
    EditorLoadStarting(bClearUndo);
  };
  auto finish = [this] {
    FLoadStarting = nullptr;
    EditorLoadFinished();
  };
  try {
    LoadFromStream(stream);
  } catch (...) {
    FRecordSourceRuns = false;
    FSourceRuns.Clear();
    if (FLoadStarted) {
      // What was read stays on show, but it is not the file: saving over it must ask first.
      FLoadIncomplete = true;
      finish();
    } else {
      FLoadStarting = nullptr;
      FFileName = previousFileName;
      FCurrentStreamPos = previousStreamPos;
      FIllegalControlCodes = previousIllegal;
      FLoadIncomplete = previousIncomplete;
      FUseBOM = previousFlags[0];
      FSaveUnicode = previousFlags[1];
      FSaveUTF = previousFlags[2];
      FSaveCodePage = previousFlags[3];
      FSaveBigUnicode = previousFlags[4];
    }
    throw;
  }
  FRecordSourceRuns = false;
  // Rows whose bytes did not read as they are written back are never copied.
  if (file && FLoadInvalidBytes == 0 && FLoadChangedBytes == 0 && !FLoadIncomplete) {
    FSourceRuns.Finish(platform::regularFileStamp(file->File().descriptor()));
  } else {
    FSourceRuns.Clear();
  }
  if (Host().BinaryMode()) ClearWrappedFlags();
  finish();
}

TLoadSettings TQXMemoStrings::LoadSettings() const {
  const MemoStringsHost& host = Host();
  TLoadSettings settings;
  settings.FileName = FFileName;
  settings.CodePage = FCodePage;
  settings.SysTextType = FSysTextType.load();
  settings.BinaryMode = host.BinaryMode();
  settings.IsASCII = host.IsASCII();
  settings.HandleCSV = host.HandleCSV();
  settings.DefaultEncoding = host.DefaultEncoding();
  settings.DetectUTF8 = host.DetectUTF8();
  settings.DetectAll = host.DetectAll();
  settings.CodePageXML = host.CodePageXML();
  settings.FilePath = host.FilePath();
  settings.UseBOM = host.UseBOM();
  settings.PreserveTab = host.PreserveTab();
  settings.TabSize = settings.PreserveTab ? 0 : host.TabSize();  // only expanding tabs reads it
  settings.WordWrap = host.WordWrap();
  settings.ForceWrap = host.ForceWrap();
  settings.ForcewrapLength = host.ForcewrapLength();
  settings.ChunkSize = FLoadChunkSize;
  settings.BlockRows = FRows.BlockCapacity();
  return settings;
}

bool TQXMemoStrings::TakeLoadedDocument(TDetachedLoad& Loaded, bool bClearUndo) {
  TQXMemoStrings& source = Loaded.Store();
  if (&source == this || !Loaded.Complete() || source.FRows.BlockCapacity() != FRows.BlockCapacity()) return false;
  TLoadSettings wanted = LoadSettings();
  wanted.FileName = Loaded.Settings().FileName;  // the file this load would read
  if (wanted != Loaded.Settings()) return false;
  // The detection event goes to this store's handler, which may choose another code page: then
  // the bytes must be read again.
  if (const auto& detection = Loaded.Detection(); detection && FOnDetectCP) {
    TElWideStringList candidates;
    for (const std::u16string& candidate : detection->Candidates) candidates.Add(candidate);
    std::uint32_t codePage = detection->CodePage;
    FOnDetectCP(nullptr, codePage, candidates, wanted.FilePath);
    if (codePage != detection->CodePage) return false;
  }

  const MemoStringsHost& editor = Loaded.Editor();
  HandlersDetached detached(*this, FMemo);
  UpdateScope update(*this);
  EditorLoadStarting(bClearUndo);
  {
    const std::scoped_lock guard(FLock, source.FLock);
    ClearQuick();
    ++FStyleEpoch;
    FRows.SwapContents(source.FRows);
    std::swap(FArena, source.FArena);
    FSourceRuns.Swap(source.FSourceRuns);
    FFileName = source.FFileName;
    FCodePage = source.FCodePage;
    FSysTextType = source.FSysTextType.load();
    FUseBOM = source.FUseBOM;
    FSaveUnicode = source.FSaveUnicode;
    FSaveBigUnicode = source.FSaveBigUnicode;
    FSaveUTF = source.FSaveUTF;
    FSaveCodePage = source.FSaveCodePage;
    FInString = source.FInString;
    FSize = source.FSize;
    FCurrentStreamPos = source.FCurrentStreamPos;
    FBreakCounts = source.FBreakCounts;
    FHasTabsSoFar = source.FHasTabsSoFar;
    FIllegalControlCodes = source.FIllegalControlCodes;
    FLoadIncomplete = false;
    FLoadStarted = true;
    FLoadInvalidBytes = source.FLoadInvalidBytes;
    FLoadChangedBytes = source.FLoadChangedBytes;
    FTrailingOddByte = source.FTrailingOddByte;
    FHeldAtOpen = source.FHeldAtOpen;
    FCapacityHint = std::max(FCapacityHint, source.FCapacityHint);
    InvalidateCaches();
    source.ClearQuick();
  }
  if (FMemo != nullptr && FSize > 0) {
    FMemo->SetUseBOM(editor.UseBOM());
    if (FMemo->MaxLength() < editor.MaxLength()) FMemo->SetMaxLength(editor.MaxLength());
    FMemo->SetHasTabs(FHasTabsSoFar);
  }
  EditorLoadFinished();
  if (FOnProgress && FSize > kProgressThreshold) FOnProgress(-1, 0);
  return true;
}

void TQXMemoStrings::HandRowsTo(TDetachedLoad& Target) {
  TQXMemoStrings& other = Target.Store();
  if (&other == this) return;
  {
    const std::scoped_lock guard(FLock, other.FLock);
    other.ClearQuick();
    FRows.SwapContents(other.FRows);
    std::swap(FArena, other.FArena);
    other.FCodePage = FCodePage;
    other.FSysTextType = FSysTextType.load();
    other.FUseBOM = FUseBOM;
    other.FTrailingOddByte = FTrailingOddByte;
    other.FSize = FSize;
    other.InvalidateCaches();
  }
  Clear();
}

void TQXMemoStrings::EditorLoadStarting(bool bClearUndo) {
  if (FMemo == nullptr) return;
  FMemo->ClearSelection(true);
  if (bClearUndo) FMemo->ClearUndoList();
  FMemo->SetCurX(0);
  FMemo->SetCurY(0);
  FMemo->SetLetRefresh(false);
  FMemo->SetOpeningFile(true);
}

void TQXMemoStrings::EditorLoadFinished() {
  if (FMemo == nullptr) return;
  FMemo->SetCurX(0);
  FMemo->SetCurY(0);
  FMemo->SetOpeningFile(false);
  FMemo->SetLetRefresh(true);
  FMemo->LinesChanged(false, true, true);
  FMemo->RefreshSplitPartner();
}

void TQXMemoStrings::StartLoad() {
  if (FLoadStarted) return;
  FLoadStarted = true;
  if (FLoadStarting) FLoadStarting();
  FInString = false;
  ClearQuick();
  FBreakCounts = {};
  FHasTabsSoFar = false;
  FLoadInvalidBytes = 0;
  FLoadChangedBytes = 0;
  FTrailingOddByte.reset();
  FHeldAtOpen.reset();
}

void TQXMemoStrings::LoadFromStream(TStream& Stream) {
  FLoadStarted = false;
  BeginUpdate();
  struct Done {
    TQXMemoStrings& store;
    TStream& stream;
    std::int64_t size;
    bool progress;
    ~Done() {
      if (store.FLoadStarted) {
        store.FSize = size;
        try {
          store.FCurrentStreamPos = stream.GetSize();
        } catch (...) {
        }
        if (progress) store.FOnProgress(-1, 0);
      }
      store.EndUpdate();
    }
  } done{*this, Stream, 0, false};
  done.size = Stream.GetSize() - Stream.GetPosition();
  done.progress = static_cast<bool>(FOnProgress) && done.size > kProgressThreshold;

  const MemoStringsHost& host = Host();
  TLoadRequest request;
  request.CodePage = static_cast<int>(FCodePage);
  request.BinaryMode = host.BinaryMode();
  request.IsASCII = host.IsASCII();
  request.Csv = IsCsvDocument();
  request.DefaultEncoding = host.DefaultEncoding();
  request.DetectUTF8 = host.DetectUTF8();
  request.DetectAll = host.DetectAll();
  request.CodePageXML = host.CodePageXML();
  request.FilePath = host.FilePath();
  request.ChunkSize = FLoadChunkSize;
  request.OnDetectCP = FOnDetectCP;
  request.OnProgress = FOnProgress;

  TStoreLineSink sink(*this, false);
  const TLoadOutcome outcome = ReadDocument(Stream, request, sink);
  sink.FlushRows();
  StartLoad();  // an empty stream empties the store too
  FCodePage = static_cast<std::uint32_t>(outcome.CodePage);
  if (outcome.Empty) return;  // the editor's mark flag stays as it was
  if (FMemo != nullptr) FMemo->SetUseBOM(outcome.UseBOM);
  FUseBOM = outcome.UseBOM;
  FInString = outcome.InQuotes;
  FLoadInvalidBytes = outcome.InvalidBytes;
  FLoadChangedBytes = outcome.ChangedBytes;
  FTrailingOddByte = outcome.OddTrailingByte;
  if (outcome.HeldBytes > 0) {
    FHeldAtOpen = THeldAtOpen{outcome.HeldBytes, outcome.HeldUnits, outcome.HeldInvalidBytes,
                              outcome.HeldChangedBytes, outcome.HeldLoneCR, FSysTextType.load()};
  }
  ApplySplitTotals(outcome.Totals);
}

void TQXMemoStrings::SetTextStr(std::u16string_view Value) { AddTextChunk(Value); }

void TQXMemoStrings::AddTextChunk(std::u16string_view Value) {
  UpdateScope update(*this);
  if (!FMonitorLogFile) {
    ClearQuick();
    FBreakCounts = {};
    FHasTabsSoFar = false;
  }
  if (Value.empty()) return;
  TStoreLineSink sink(*this, false);
  TLineSplitter splitter(sink);
  // Every whole text starts outside quotes: a quote left open by another text does not count.
  splitter.Reset(IsCsvDocument());
  if (FOnProgress && Value.size() > static_cast<std::size_t>(kProgressThreshold)) {
    splitter.OnProgress = FOnProgress;
    splitter.ProgressTotal = static_cast<std::int64_t>(Value.size());
  }
  splitter.Split(Value);
  splitter.Finish();
  sink.FlushRows();
  ApplySplitTotals(splitter.Totals());
}

void TQXMemoStrings::SetTextStrSilent(std::u16string_view Value) {
  UpdateScope update(*this);
  struct Mark {
    int row;
    int bookmark;  // -1: a line mark
  };
  std::vector<Mark> marks;
  for (int row = 0; row < Count(); ++row) {
    const TAttribute& attribute = GetLineAttribute(row);
    if (attribute.Linemark()) marks.push_back({row, -1});
    else if (attribute.Bookmark >= 0) marks.push_back({row, attribute.Bookmark});
  }
  Clear();
  FBreakCounts = {};
  if (Value.empty()) return;
  TStoreLineSink sink(*this, true);
  if (Host().BinaryMode()) {
    sink.AddSplitLine(Value, TLineBreak::None);  // rows of 80 bytes, the marks dropped
    return;
  }
  TLineSplitter splitter(sink);
  splitter.Reset(IsCsvDocument(), false);
  splitter.Split(Value);
  splitter.Finish();
  sink.FlushRows();
  CountBreaks(splitter.Totals());
  for (const Mark& mark : marks) {
    if (mark.row >= Count()) continue;
    TAttribute* attribute = GetMutableLineAttribute(mark.row);
    if (mark.bookmark < 0) {
      attribute->SetLinemark(true);
    } else {
      attribute->Bookmark = static_cast<std::int8_t>(mark.bookmark);
      if (FMemo != nullptr) FMemo->SetBookmarkListValue(mark.bookmark, true);
    }
  }
}

bool TQXMemoStrings::HeldAtOpenStillShown() const {
  if (!FHeldAtOpen) return false;
  const int last = Count() - 1;
  if (FHeldAtOpen->LoneCR) {
    return last > 0 && GetLineLength(last) == 0 && !IsLineWrapped(last) && GetLineBreakBefore(last) == TLineBreak::CR;
  }
  std::size_t left = FHeldAtOpen->Units;
  for (int row = last; row >= 0 && left > 0; --row) {
    const std::u16string_view text = GetLineView(row);
    std::size_t run = 0;
    while (run < text.size() && run < left && text[text.size() - 1 - run] == 0xFFFD) ++run;
    left -= run;
    // Only a continuation row made of them alone lets them go on in the row before.
    if (left > 0 && (run < text.size() || !IsLineWrapped(row))) return false;
  }
  return left == 0;
}

void TQXMemoStrings::DropHeldAtOpen(const THeldAtOpen& held) {
  if (held.LoneCR) {
    DoDelete(Count() - 1);
    --FBreakCounts.CR;
    if (FBreakCounts.CR == 0 && FBreakCounts.LF == 0 && FBreakCounts.CRLF == 0) FSysTextType = held.TypeBefore;
    else CountBreaks({});
  } else {
    std::size_t left = held.Units;
    while (left > 0) {
      const int last = Count() - 1;
      const std::size_t length = static_cast<std::size_t>(GetLineLength(last));
      const std::size_t take = std::min(length, left);
      DeleteAt(last, static_cast<int>(length - take) + 1, static_cast<int>(take));
      left -= take;
      if (take == length && IsLineWrapped(last)) DoDelete(last);
    }
  }
  FLoadInvalidBytes -= std::min(FLoadInvalidBytes, held.InvalidBytes);
  FLoadChangedBytes -= std::min(FLoadChangedBytes, held.ChangedBytes);
}

void TQXMemoStrings::AppendTail() {
  if (!platform::fileExists(FFileName)) return;
  FIllegalControlCodes = false;
  std::int64_t size = 0;
  std::string bytes;
  // A UTF-16 file of odd length ended with half a unit, kept aside: the tail brings the rest.
  const bool halfUnit = FTrailingOddByte.has_value() && !Host().BinaryMode();
  std::int64_t from = FCurrentStreamPos - (halfUnit && FCurrentStreamPos > 0 ? 1 : 0);
  std::optional<THeldAtOpen> retake;
  {
    platform::File file(FFileName, platform::File::Mode::Read);
    size = file.size();
    const bool grew = size > FCurrentStreamPos;
    // The start of a character or a final CR that the load showed as it stood is read again
    // with what follows it now.
    if (grew && HeldAtOpenStillShown()) {
      retake = FHeldAtOpen;
      from -= static_cast<std::int64_t>(retake->Bytes);
    }
    if (grew) FHeldAtOpen.reset();
    // Nothing taken for good yet (the file was empty, or held only the start of a character)
    // and nothing typed since: the bytes are read as a load reads them, which settles the
    // encoding and the mark.
    const bool noText = Count() == 0 || (Count() == 1 && GetLineLength(0) == 0);
    const bool nothingTaken = grew && from <= 0 && (retake || noText);
    // A page with a shift state (ISO-2022, HZ) cannot take up its bytes in the middle: a
    // designation made at the file's start or a shift before a CR still holds where the tail
    // begins, and a line's changed bytes are counted over the whole line. It is read afresh.
    const bool stateful = grew && !Host().BinaryMode() && !Host().IsASCII() &&
                          TextFormOfCodePage(static_cast<int>(FCodePage)) == TTextForm::CodePage &&
                          TTextDecoder(TTextForm::CodePage, static_cast<int>(FCodePage)).IsStateful();
    if (size < FCurrentStreamPos || size - from > kLargestTail || nothingTaken || stateful) {
      // The log was cut (rotated) or grew by more than a tail: read it afresh.
      file.close();
      LoadFromFile(FFileName, false, nullptr);
      return;
    }
    bytes.resize(static_cast<std::size_t>(size - from));
    file.seek(from, SEEK_SET);
    bytes.resize(file.read(bytes.data(), bytes.size()));
  }
  HandlersDetached detached(*this, FMemo);
  UpdateScope update(*this);
  TStoreLineSink sink(*this, false);
  if (Host().BinaryMode()) {
    // Bytes go on filling rows of 80, CR and LF among them, as loading puts them.
    if (!bytes.empty()) sink.ContinueSplitLine(BinaryToString(bytes, -1));
    FCurrentStreamPos += static_cast<std::int64_t>(bytes.size());
    return;
  }
  if (retake) DropHeldAtOpen(*retake);
  const bool bytePerChar = Host().IsASCII() && TextFormOfCodePage(static_cast<int>(FCodePage)) == TTextForm::CodePage;
  // A character or CR LF pair the writer has only half written waits for the next tail.
  const TTailText tail = DecodeTail(bytes, static_cast<int>(FCodePage), bytePerChar);
  FLoadInvalidBytes += tail.InvalidBytes;
  FLoadChangedBytes += tail.ChangedBytes;
  TLineSplitter splitter(sink);
  // A document that was empty (or only a byte-order mark) has no row to go on: the tail begins
  // the first row, and a break it begins with stands after that row.
  if (Count() == 0) {
    splitter.Reset(IsCsvDocument());
  } else {
    // A paragraph separator's empty row takes no text: the tail goes on in the row after it.
    const int last = Count() - 1;
    const bool afterParagraph = GetLineLength(last) == 0 && GetLineBreakBefore(last) == TLineBreak::ParagraphSeparator;
    splitter.ResetContinuing(IsCsvDocument(), FInString, afterParagraph);
  }
  splitter.Split(tail.Text);
  splitter.Finish();
  sink.FlushRows();
  FInString = splitter.InQuotes();
  ApplySplitTotals(splitter.Totals());
  // Bytes taken again are no longer on show: the next tail starts at them even when this one
  // could not finish their character yet.
  if (tail.Consumed > 0 || retake) {
    FCurrentStreamPos = from + static_cast<std::int64_t>(tail.Consumed);
    if (halfUnit) FTrailingOddByte.reset();
  }
}

std::u16string TQXMemoStrings::BinaryToString(std::string_view S, int len) {
  if (S.empty()) return {};
  const std::size_t count = len < 0 ? S.size() : std::min(S.size(), static_cast<std::size_t>(len));
  std::u16string text(count + 16, u'\0');
  WidenBytes(reinterpret_cast<const unsigned char*>(S.data()), count, text.data());
  text.resize(count);
  return text;
}

}  // namespace wexo
