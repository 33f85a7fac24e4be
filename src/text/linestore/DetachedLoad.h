/** @file DetachedLoad.h
 *  A document loaded away from any editor: on another thread, or before its editor exists. The
 *  editor's store takes the rows over (TQXMemoStrings::TakeLoadedDocument) when its own load
 *  would have read the file with the same settings, so a file named at start-up is read while
 *  the window is still being built. */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "text/linestore/MemoStringsHost.h"
#include "text/linestore/QXMemoStrings.h"

namespace wexo {

/** What a load reads of its store and its editor besides the bytes: two loads of the same bytes
 *  with equal settings give the same document (a load that has to cut a long line reads more of
 *  the editor and is never taken over; see TDetachedLoad). */
struct TLoadSettings {
  std::string FileName;
  std::uint32_t CodePage = 0;
  TSysTextType SysTextType = TSysTextType::sttWindows;
  bool BinaryMode = false;
  bool IsASCII = false;
  bool HandleCSV = false;
  int DefaultEncoding = 0;
  bool DetectUTF8 = false;
  bool DetectAll = false;
  int CodePageXML = -1;
  std::string FilePath;
  bool UseBOM = false;
  bool PreserveTab = true;
  int TabSize = 4;
  bool WordWrap = false;
  bool ForceWrap = false;
  int ForcewrapLength = 4096;
  std::size_t ChunkSize = kLoadChunkSize;
  int BlockRows = TLineStoreTuning{}.BlockRows;

  bool operator==(const TLoadSettings&) const = default;
};

/** A load into a store of its own whose editor answers from the settings. */
class TDetachedLoad {
public:
  explicit TDetachedLoad(TLoadSettings settings);
  ~TDetachedLoad();
  TDetachedLoad(const TDetachedLoad&) = delete;
  TDetachedLoad& operator=(const TDetachedLoad&) = delete;

  /** Reads Settings().FileName, or `source` when given (bytes already read, as a pipe gives
   *  them), on any one thread at a time; throws what LoadFromFile throws and whatever
   *  `progress` throws, which is called as the store's progress event (it must not throw for
   *  the end of the load, position -1). */
  void Load(const TProgressEvent& progress, TStream* source = nullptr);

  [[nodiscard]] const TLoadSettings& Settings() const noexcept { return FSettings; }
  /** Whether the load ran to its end and may be taken over: it did not cut a line longer than
   *  the forced-wrap length (that cut asks the editor for its font and indent settings). */
  [[nodiscard]] bool Complete() const noexcept;
  [[nodiscard]] TQXMemoStrings& Store() noexcept { return *FStore; }
  [[nodiscard]] const MemoStringsHost& Editor() const noexcept;

  /** What automatic detection found, for the taking store's own detection event. */
  struct TDetection {
    std::uint32_t CodePage = 0;
    std::vector<std::u16string> Candidates;
  };
  [[nodiscard]] const std::optional<TDetection>& Detection() const noexcept { return FDetection; }

private:
  class THost;
  struct TLongLineCut {};
  TLoadSettings FSettings;
  std::unique_ptr<THost> FHost;
  std::unique_ptr<TQXMemoStrings> FStore;
  std::optional<TDetection> FDetection;
  bool FLoaded = false;
};

}  // namespace wexo
