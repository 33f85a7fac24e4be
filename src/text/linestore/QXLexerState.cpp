/** @file QXLexerState.cpp */
#include "text/linestore/QXLexerState.h"

namespace wexo {

void TStyle::Clear(bool bFolding) {
  SetValue(sfCachedValid, false);
  NodeSection = -1;
  Properties.SetFlags(0);
  Properties.ScriptType = TScriptType::scNone;
  Properties.ScriptTypeOld = TScriptType::scNone;
  Properties.BracketId = -1;
  Properties.Index = -1;
  Properties.CommentStyle = 0;
  Properties.ScriptStringId = -1;
  Properties.Brace1Level = 0;
  Properties.Brace2Level = 0;
  Properties.Brace3Level = 0;
  Block.Cache.clear();
  Block.Id = -1;
  Block.Force = false;
  Block.IsLine = false;
  if (bFolding) {
    NodeStyles.clear();
    RegionStyles.clear();
  }
}

}  // namespace wexo
