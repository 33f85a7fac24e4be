// What the fold scan's tests share: a compact table of the folds the rows' Temp fields hold,
// and documents given row by row.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "../lexer/LexerTestSupport.h"
#include "memo/folding/QXMemoFoldScan.h"

namespace wexo::test {

inline std::string KindName(TCEListItemType k) {
  switch (k) {
    case TCEListItemType::ceNone: return "-";
    case TCEListItemType::ceStruct: return "struct";
    case TCEListItemType::ceEnum: return "enum";
    case TCEListItemType::ceClass: return "class";
    case TCEListItemType::ceNS: return "ns";
    case TCEListItemType::ceFunction: return "fn";
    case TCEListItemType::ceMethod: return "method";
    case TCEListItemType::ceProperty: return "prop";
    default: return "k" + std::to_string(static_cast<int>(k));
  }
}

/** "head-end Llevel kind" per fold ("c" for a comment fold, "region" for a keyword region),
 *  separated by blanks. */
inline std::string Table(const std::vector<TFoldEntry>& folds) {
  std::string out;
  for (const TFoldEntry& f : folds) {
    if (!out.empty()) out += ' ';
    out += std::to_string(f.Head) + "-" + std::to_string(f.End) + " L" + std::to_string(f.Level) + " " +
           (f.Region ? std::string("region") : f.Comment ? std::string("c") : KindName(f.Kind));
  }
  return out;
}

/** Rows joined with CR LF. */
inline std::u16string Rows(std::initializer_list<const char16_t*> rows) {
  std::u16string text;
  for (const char16_t* r : rows) {
    if (!text.empty()) text += u"\r\n";
    text += r;
  }
  return text;
}

}  // namespace wexo::test
