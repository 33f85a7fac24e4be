// The control's members of the language-server glue: they hand over to its component.
#include "memo/control/QXCustomMemo.h"
#include "memo/lsp/QXMemoLSP.h"

namespace wexo {

// Forwards the control's language-server members to the component in FLSP, which does the work.
// Here the setter keeps the flag itself: it stores the new value before calling SyncChanged, and
// setting the present value again returns early, so the component resets its shape only on a real
// switch.
void TQXCustomMemo::SetLSPSyncronized(bool Value) {
  if (Value == FLSPSyncronized) return;
  FLSPSyncronized = Value;
  FLSP->SyncChanged(Value);
}

void TQXCustomMemo::DrawDiagnosticErrors(platform::qt::TCanvas& Canvas, int Line, const platform::TRect& Band) {
  FLSP->DrawDiagnosticErrors(Canvas, Line, Band);
}

TColor TQXCustomMemo::GetLSPDiagnosticColorAt(int line, int cx) const { return FLSP->GetLSPDiagnosticColorAt(line, cx); }

std::u16string TQXCustomMemo::GetDiagnosticErrorAtLine(int line) const { return FLSP->GetDiagnosticErrorAtLine(line); }

bool TQXCustomMemo::IsTriggerCharacter(char16_t ch, bool bLSPOnly) const { return FLSP->IsTriggerCharacter(ch, bLSPOnly); }

void TQXCustomMemo::ApplyChange(const std::u16string& newText, const TLSPRange& range) { FLSP->ApplyChange(newText, range); }

}  // namespace wexo
