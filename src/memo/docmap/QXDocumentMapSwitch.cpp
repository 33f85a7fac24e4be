/** @file QXDocumentMapSwitch.cpp
 *  The editor's switch of its document map. */
#include "memo/control/QXCustomMemo.h"
#include "memo/docmap/QXDocumentMap.h"

namespace wexo {

void TQXCustomMemo::SetShowDocumentMap(bool Value) {
  if (BinaryMode()) return;
  FShowDocumentMap = Value;
  if (!Value) SetUpdateDocumentMap(false);  // a hidden map waits for no state
  if (Value && FDocumentMap == nullptr) FDocumentMap = new TQXDocumentMap(*this);
  ResizeEditor();
  if (FDocumentMap != nullptr) FDocumentMap->Relayout();
}

}  // namespace wexo

namespace wexo {

void TQXCustomMemo::DoInvalidateDocumentMap() {
  if (Closing() || !FShowDocumentMap || FDocumentMap == nullptr || !FLines || FLines->LockCount() > 0) return;
  FDocumentMap->RepaintWhenChanged();
}

}  // namespace wexo
