/** @file SpellSweep.cpp
 *  The words added to the dictionary, and which marks they may concern. */
#include "memo/spelling/SpellSweep.h"

#include <QString>

#include <algorithm>

namespace wexo {

namespace {

/** The text as the test compares it: case-folded, the typographic apostrophe as "'". */
std::u16string SpellFolded(std::u16string_view text) {
  QString s = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())).toCaseFolded();
  s.replace(QChar(0x2019), QLatin1Char('\''));
  return s.toStdU16String();
}

}  // namespace

void TSpellAddedWords::Add(std::u16string_view word) {
  if (word.empty()) {
    Unknown = true;
    return;
  }
  std::u16string folded = SpellFolded(word);
  if (std::find(Words.begin(), Words.end(), folded) == Words.end()) Words.push_back(std::move(folded));
}

void TSpellAddedWords::Merge(const TSpellAddedWords& other) {
  Unknown = Unknown || other.Unknown;
  for (const std::u16string& word : other.Words)
    if (std::find(Words.begin(), Words.end(), word) == Words.end()) Words.push_back(word);
}

bool TSpellAddedWords::Concerns(std::u16string_view markText) const {
  if (Unknown) return true;
  if (Words.empty()) return false;
  const std::u16string folded = SpellFolded(markText);
  return std::any_of(Words.begin(), Words.end(), [&](const std::u16string& word) { return folded.find(word) != std::u16string::npos; });
}

}  // namespace wexo
