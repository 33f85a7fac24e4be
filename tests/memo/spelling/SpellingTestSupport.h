// What the spelling tests share: a host whose dictionary is a set of known words (every other
// word is misspelt), safe to ask from the worker, and an editor hooked to it.
#pragma once

#include <QElapsedTimer>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../MemoTestSupport.h"
#include "memo/control/QXMemo.h"
#include "memo/lexer/QXMemoSyntax.h"
#include "text/linestore/QXMemoStrings.h"

namespace wexo::test {

class WordListHost {
public:
  explicit WordListHost(std::set<std::u16string> words) : FWords(std::move(words)) {}
  void Hook(TQXCustomMemo& memo) {
    memo.OnAllowSpellCheck = [this](TQXCustomMemo*, bool& allow) { allow = Allowed.load(); };
    memo.OnSpellCheck = [this](TQXCustomMemo*, const std::u16string& word, TElWideStringList*, bool& misspelt) {
      Asked.fetch_add(1);
      if (const int delay = DelayUs.load(); delay > 0) std::this_thread::sleep_for(std::chrono::microseconds(delay));
      const std::lock_guard lock(FLock);
      FAskedWords.push_back(word);
      misspelt = FWords.count(word) == 0;
    };
  }
  void Add(const std::u16string& word) {
    const std::lock_guard lock(FLock);
    FWords.insert(word);
  }
  /** The words asked from `from` on (the count of Asked before). */
  std::vector<std::u16string> AskedSince(int from) {
    const std::lock_guard lock(FLock);
    return {FAskedWords.begin() + std::min<std::ptrdiff_t>(from, static_cast<std::ptrdiff_t>(FAskedWords.size())), FAskedWords.end()};
  }
  std::atomic<bool> Allowed{true};
  /** How long each answer takes (a slow dictionary). */
  std::atomic<int> DelayUs{0};
  std::atomic<int> Asked{0};

private:
  std::mutex FLock;
  std::set<std::u16string> FWords;
  std::vector<std::u16string> FAskedWords;
};

/** The rows of `text` (LF breaks) in the editor, caret at the start. */
inline void LoadRows(TQXCustomMemo& memo, const std::vector<std::u16string>& rows) {
  TQXMemoStrings& store = memo.Lines();
  const TQXCustomMemo::HaltScope halt(memo);
  store.Clear();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    store.DoAdd(rows[i]);
    if (i > 0) store.SetLineBreakBefore(static_cast<int>(i), TLineBreak::LF);
  }
  if (store.Count() == 0) store.DoAdd(u"");
  memo.ClearUndoList();
  memo.SetTextCursor(0, 0, true);
  memo.SetTopLine(0);
}

/** Serves events until `done` holds, asking it every quarter second only: each question halts
 *  the worker, which would otherwise hardly get a row done. */
template <typename Done>
bool serveUntilSeldom(Done done, std::chrono::milliseconds bound) {
  QElapsedTimer asked;
  asked.start();
  bool first = true;
  return serveUntil([&] {
    if (!first && asked.elapsed() < 250) return false;
    first = false;
    asked.restart();
    return done();
  }, bound);
}

/** The misspelt words of a row, as its marks name them. */
inline std::vector<std::u16string> MarkedWords(TQXCustomMemo& memo, int row) {
  TQXMemoStrings& store = memo.Lines();
  std::vector<std::u16string> words;
  const std::lock_guard lock(store.Lock());
  const std::u16string_view text = store.GetLineView(row);
  for (const TSpellRec& mark : store.GetLineAttribute(row).SpellList)
    words.emplace_back(text.substr(static_cast<std::size_t>(mark.nx - 1), static_cast<std::size_t>(mark.nl)));
  return words;
}

}  // namespace wexo::test
