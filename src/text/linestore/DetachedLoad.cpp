/** @file DetachedLoad.cpp */
#include "text/linestore/DetachedLoad.h"

#include <algorithm>
#include <utility>

namespace wexo {

/** The editor of a detached load: its settings, and what the load tells the editor. */
class TDetachedLoad::THost : public MemoStringsHost {
public:
  // The host keeps a reference, so the settings must outlive it. The BOM choice is copied into the
  // base class's own field instead, which later SetUseBOM calls can change without touching the
  // settings.
  explicit THost(const TLoadSettings& settings) : FSettings(settings) { MemoStringsHost::SetUseBOM(settings.UseBOM); }

  // Clamped so that a tab size of 0 or below reads as 1.
  [[nodiscard]] int TabSize() const override { return std::max(FSettings.TabSize, 1); }
  [[nodiscard]] bool PreserveTab() const override { return FSettings.PreserveTab; }
  [[nodiscard]] bool BinaryMode() const override { return FSettings.BinaryMode; }
  [[nodiscard]] bool IsASCII() const override { return FSettings.IsASCII; }
  [[nodiscard]] bool HandleCSV() const override { return FSettings.HandleCSV; }
  [[nodiscard]] bool WordWrap() const override { return FSettings.WordWrap; }
  [[nodiscard]] int ForcewrapLength() const override { return FSettings.ForcewrapLength; }
  [[nodiscard]] int DefaultEncoding() const override { return FSettings.DefaultEncoding; }
  [[nodiscard]] bool DetectUTF8() const override { return FSettings.DetectUTF8; }
  [[nodiscard]] bool DetectAll() const override { return FSettings.DetectAll; }
  [[nodiscard]] int CodePageXML() const override { return FSettings.CodePageXML; }
  [[nodiscard]] std::string FilePath() const override { return FSettings.FilePath; }

  // Forced wrap being switched on when the settings had it off is taken as the sign of a cut line.
  // The flag is only ever raised here, never lowered.
  void SetForceWrap(bool Value) override {
    if (Value && !FSettings.ForceWrap) FCutLongLine = true;
    MemoStringsHost::SetForceWrap(Value);
  }
  [[nodiscard]] bool CutLongLine() const noexcept { return FCutLongLine; }

private:
  const TLoadSettings& FSettings;
  bool FCutLongLine = false;
};

// Member order matters: FSettings is filled before FHost binds to it, and FStore, declared last,
// is destroyed while the host it points to still exists.
TDetachedLoad::TDetachedLoad(TLoadSettings settings) : FSettings(std::move(settings)), FHost(std::make_unique<THost>(FSettings)) {
  TLineStoreTuning tuning;
  tuning.BlockRows = FSettings.BlockRows;
  FStore = std::make_unique<TQXMemoStrings>(FHost.get(), tuning);
  // Passing the setting's own value cannot raise the cut flag.
  FHost->SetForceWrap(FSettings.ForceWrap);
  FStore->SetCodePage(FSettings.CodePage);
  FStore->SetSysTextType(FSettings.SysTextType);
  FStore->SetLoadChunkSize(FSettings.ChunkSize);
}

// Defined here because deleting FHost needs the complete THost.
TDetachedLoad::~TDetachedLoad() = default;

const MemoStringsHost& TDetachedLoad::Editor() const noexcept { return *FHost; }

bool TDetachedLoad::Complete() const noexcept { return FLoaded && !FHost->CutLongLine(); }

void TDetachedLoad::Load(const TProgressEvent& progress, TStream* source) {
  FLoaded = false;
  FDetection.reset();
  // Candidates are copied out because the result is read after the load; if the event fires again,
  // the last detection wins. The code page itself is left as proposed.
  FStore->SetOnDetectCP([this](TObject*, std::uint32_t& codePage, const TElWideStrings& candidates, const std::string&) {
    TDetection detection{codePage, {}};
    for (int i = 0; i < candidates.Count(); ++i) detection.Candidates.push_back(candidates.Get(i));
    FDetection = std::move(detection);
  });
  // A long line's cut reads editor settings a detached load does not have: stop at once.
  // The end of a load is reported from a destructor: nothing may be thrown then.
  FStore->SetOnProgress([this, progress](std::int64_t position, std::int64_t total) {
    if (position >= 0 && FHost->CutLongLine()) throw TLongLineCut{};
    if (progress) progress(position, total);
  });
  try {
    FStore->LoadFromFile(FSettings.FileName, true, source);
  } catch (const TLongLineCut&) {
    // A cut is no error to the caller: Load returns normally and Complete() stays false. Other
    // exceptions pass through, also leaving FLoaded false.
    return;
  }
  FLoaded = true;
}

}  // namespace wexo
