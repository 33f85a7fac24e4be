// The editor's occurrence and quick-find commands, over its find.
#include "memo/control/QXMemo.h"
#include "memo/find/QXMemoFind.h"

namespace wexo {

// W passes through by reference, so a caller that keeps the string repeats the same search text on
// the next call, even after the selection has moved.
bool TQXMemo::acnNextOccurrence(std::u16string& W) { return Find().acnNextOccurrence(W); }

bool TQXMemo::acnPreviousOccurrence(std::u16string& W) { return Find().acnPreviousOccurrence(W); }

void TQXMemo::acnIncrementalSearch(const std::u16string& ws) {
  // The hooks capture the editor's pointer, not this local struct, so copies of them stay usable
  // after the return, but only while the editor lives.
  TQXMemoFind::TBarHooks hooks;
  hooks.ReadBool = [this](const std::u16string& section, const std::u16string& key, bool& value, bool bDefault) {
    FindBarReadBooleanSetting(section, key, value, bDefault);
  };
  hooks.WriteBool = [this](const std::u16string& section, const std::u16string& key, bool value) {
    FindBarWriteBooleanSetting(section, key, value);
  };
  // The text comes back only through the value reference, as the hook returns nothing.
  hooks.ReadLanguage = [this](const std::u16string& section, const std::u16string& key, std::u16string& value) {
    FindBarReadLanguageValue(section, key, value);
  };
  Find().acnIncrementalSearch(ws, hooks);
}

}  // namespace wexo
