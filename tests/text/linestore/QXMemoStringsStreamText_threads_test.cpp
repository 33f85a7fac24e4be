// A large selection's text written by several threads, while another thread reads and marks rows
// through the store's locked readers as the background worker does.
#include "text/linestore/QXMemoStrings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <utility>

#include "LineStoreTestHost.h"

using namespace wexo;
using wexo::testing::TinyStorage;

namespace {

/** The selection's text row by row: a CR LF before every row that starts a logical line. */
std::u16string SelectedRowByRow(const TQXMemoStrings& s, int sx, int ex) {
  const int last = s.Count() - 1;
  std::u16string text;
  for (int r = 0; r <= last; ++r) {
    const std::u16string_view row = s.GetLineView(r);
    const std::size_t from = r == 0 ? std::min<std::size_t>(static_cast<std::size_t>(sx), row.size()) : 0;
    const std::size_t to = r == last ? std::min<std::size_t>(static_cast<std::size_t>(ex), row.size()) : row.size();
    if (to > from) text.append(row.substr(from, to - from));
    if (r < last && !s.IsLineWrapped(r + 1)) text += u"\r\n";
  }
  return text;
}

}  // namespace

TEST(StoreStreamTextThreads, ALargeSelectionWrittenBySeveralThreadsEqualsTheRows) {
  wexo::testing::LineStoreTestHost host;
  TQXMemoStrings store{&host, TinyStorage()};
  // Over four million units, so that the text is written in parallel runs of rows; rows of
  // varying length, some of them continuations, so that every run starts at its own offset.
  for (int r = 0; r < 40000; ++r) {
    store.DoAdd(std::u16string(static_cast<std::size_t>(60 + r % 97), static_cast<char16_t>(u'a' + r % 26)));
    if (r % 7 == 3) store.SetLineWrapped(r, true);
  }
  const int last = store.Count() - 1;
  std::atomic<bool> stop{false};
  std::thread worker([&] {
    // What the worker does meanwhile: row objects made and flags read, under the store's lock.
    for (int r = 0; !stop.load(); r = (r + 7919) % 40000) {
      if (TAttribute* attr = store.GetMutableLineAttributeFromThread(r)) attr->ExpandingClip = false;
      static_cast<void>(store.GetLineAttributeFromThread(r).Wrapped());
    }
  });
  for (const auto& [sx, ex] : {std::pair{0, 1000}, std::pair{5, 17}}) {
    const std::u16string expected = SelectedRowByRow(store, sx, ex);
    ASSERT_GT(expected.size(), std::size_t{4} << 20);
    EXPECT_EQ(store.StreamTextLength(sx, 0, ex, last), expected.size());
    std::u16string written(store.StreamTextLength(sx, 0, ex, last), u'\0');
    store.WriteStreamText(sx, 0, ex, last, written.data());
    EXPECT_TRUE(written == expected);
  }
  stop = true;
  worker.join();
}
