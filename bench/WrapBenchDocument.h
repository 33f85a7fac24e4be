/** @file WrapBenchDocument.h
 *  The word-wrap benchmarks' document: 100,000,000 characters of paragraphs 200 to 2,000
 *  characters long in mixed Latin, Cyrillic and CJK, generated from a fixed seed, in an editor
 *  whose window shows 80 columns of a monospaced font. */
#pragma once

#include <QApplication>

#include <memory>
#include <random>
#include <string>

#include "BenchSupport.h"
#include "memo/control/QXMemo.h"

namespace wexo::bench {

inline constexpr std::size_t kWrapDocumentCharacters = 100'000'000;

/** One paragraph of 200 .. 2,000 characters: words of Latin or Cyrillic letters between spaces
 *  and punctuation, and runs of CJK ideographs without spaces. */
inline std::u16string WrapBenchParagraph(std::mt19937& random) {
  const std::size_t length = 200 + random() % 1801;
  std::u16string text;
  text.reserve(length + 16);
  while (text.size() < length) {
    switch (random() % 3) {
      case 0:
        for (std::size_t n = 2 + random() % 9; n > 0; --n) text.push_back(static_cast<char16_t>(u'a' + random() % 26));
        break;
      case 1:
        for (std::size_t n = 2 + random() % 9; n > 0; --n) text.push_back(static_cast<char16_t>(0x0430 + random() % 32));
        break;
      default:
        for (std::size_t n = 2 + random() % 11; n > 0; --n) text.push_back(static_cast<char16_t>(0x4E00 + random() % 0x5000));
        break;
    }
    static constexpr char16_t kAfter[] = {u' ', u' ', u' ', u' ', u',', u'.', u';', u'\u3001'};
    text.push_back(kAfter[random() % std::size(kAfter)]);
  }
  text.resize(length);
  return text;
}

/** Widens `memo` from `width` until its window shows `columns` columns; the width reached. */
inline int WrapBenchWidthFor(TQXMemo& memo, int columns, int width = 300) {
  memo.resize(width, 900);
  QApplication::processEvents();
  while (memo.VisiblePosCount() < columns && width < 4000) {
    memo.resize(width += 2, 900);
    QApplication::processEvents();
  }
  return width;
}

/** The editor with the document loaded unwrapped, 80 columns wide. */
inline std::unique_ptr<TQXMemo> WrapBenchEditor() {
  Application();
  auto memo = std::make_unique<TQXMemo>();
  UseStandardScreen(*memo);
  TQXMemoStrings& store = memo->Lines();
  store.Clear();
  std::mt19937 random(20261216);
  std::size_t total = 0;
  while (total < kWrapDocumentCharacters) {
    const std::u16string paragraph = WrapBenchParagraph(random);
    store.DoAdd(paragraph);
    total += paragraph.size();
  }
  memo->ClearUndoList();
  memo->SetTextCursor(0, store.Count() / 2, true);
  // The width at which the window shows 80 columns and the wrap margin sits after column 80.
  memo->show();
  WrapBenchWidthFor(*memo, 81);
  memo->LinesChanged(true, false, false);
  return memo;
}

}  // namespace wexo::bench
