// The idle-time recovery pass with ten modified documents of 30 MB each (300 MB in all): the
// longest time the window's thread served no event while the pass took the texts and wrote the
// copies (the bound: 50 ms), and the pass's wall time. Each round edits every document,
// so every copy is taken and written again.
#include <QDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <string>

#include "BenchWindow.h"
#include "StallProbe.h"
#include "app/recovery/SessionRecovery.h"
#include "app/window/MainForm.h"
#include "memo/control/QXMemo.h"

using namespace wexo;

namespace {

constexpr int kDocuments = 10;
constexpr std::size_t kDocumentUnits = 30u << 20;

/** 30 M characters of lines of 80 or so. */
std::u16string DocumentText(int seed) {
  std::u16string text;
  text.reserve(kDocumentUnits + 100);
  std::uint32_t state = 12345u + static_cast<std::uint32_t>(seed);
  while (text.size() < kDocumentUnits) {
    const int length = 40 + static_cast<int>((state >> 8) % 80);
    for (int i = 0; i < length; ++i) {
      state = state * 1664525u + 1013904223u;
      text += static_cast<char16_t>(u'a' + (state >> 24) % 26);
    }
    text += u"\r\n";
  }
  return text;
}

void BM_IdlePassTenDocuments300MB(benchmark::State& state) {
  ::setenv("WEXO_TEST_RECOVERY_TIMES", "0,600000,600000", 1);
  bench::UseOwnSettings("wexo-recovery-bench");
  QDir().mkpath(app::GetSettingsFolder());
  app::TMainForm form;
  form.TempSaveTimer->stop();
  for (int i = 0; i < kDocuments; ++i) {
    form.emfNewClick();
    TQXMemo* memo = form.GetMemoControl(-1);
    memo->SetText(DocumentText(i));
    memo->SetTextCursor(0, 0, true);
    memo->InsertChar(u'x');
  }
  app::TSessionRecovery* recovery = form.SessionRecovery();
  double longest = 0;
  double idle = bench::IdleStallMs(200);
  int over16 = 0;
  for (auto _ : state) {
    for (int i = 0; i < kDocuments; ++i) form.GetMemoControl(i)->InsertChar(u'y');
    int ended = -1;
    const QMetaObject::Connection connection =
        QObject::connect(recovery, &app::TSessionRecovery::PassEnded, [&ended](int status) { ended = status; });
    bench::StallProbe probe;
    probe.Start();
    recovery->Tick(*form.TempSaveTimer, true);
    const bool done = bench::PumpUntil([&ended] { return ended >= 0; }, 300'000);
    QObject::disconnect(connection);
    if (!done) {
      state.SkipWithError("the pass did not end");
      break;
    }
    longest = std::max(longest, probe.LongestMs());
    over16 += probe.Over16();
    probe.Stop();
    if (ended != static_cast<int>(app::TRecoveryWriteResult::TStatus::Written)) {
      state.SkipWithError(ended == static_cast<int>(app::TRecoveryWriteResult::TStatus::Stopped) ? "the pass stopped" : "the pass failed");
      break;
    }
  }
  state.counters["longest_stall_ms"] = longest;
  state.counters["idle_stall_ms"] = idle;
  state.counters["gaps_over_16ms"] = over16;
  form.PurgeTempFolder();
}
BENCHMARK(BM_IdlePassTenDocuments300MB)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
