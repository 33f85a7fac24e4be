// The undo seam's document changes, done literally on a line store.
#include "text/undo/UndoStoreEdits.h"

#include <algorithm>
#include <memory>
#include <string>

namespace wexo {

TUndoRowState TakeUndoRowState(TQXMemoStrings& store, int r) {
  TUndoRowState state;
  state.Break = store.GetLineBreakBefore(r);
  if (store.HasOwnLineAttribute(r)) {
    std::unique_ptr<TObject> object = store.ExtractObject(r);
    state.Attribute.reset(static_cast<TAttribute*>(object.release()));
  } else {
    state.Flags = store.GetLineAttribute(r).BooleanArray();
  }
  return state;
}

void ApplyUndoRowState(TQXMemoStrings& store, int r, const TUndoRowState& state) {
  if (state.Attribute) {
    std::unique_ptr<TObject> copy = state.Attribute->Clone();
    store.PutObject(r, copy.release());
  } else if (state.Flags != 0) {
    const std::unique_ptr<TAttribute> marks = store.CreateAttribute();
    marks->SetBooleanArray(state.Flags);
    marks->ChangeHistory = marks->Changed() ? 1 : 0;
    store.SetLineAttribute(r, *marks);
  }
  store.SetLineBreakBefore(r, state.Break);
}

void InsertUndoTextInStore(TQXMemoStrings& store, TUndoPos at, const TUndoText& text) {
  if (text.BreakCount() == 0) {
    if (!text.Chars().empty()) store.InsertAt(at.Y, text.Chars(), at.X + 1);
    return;
  }
  const std::u16string_view row = store.GetLineView(at.Y);
  const auto x = std::min(static_cast<std::size_t>(std::max(at.X, 0)), row.size());
  const std::u16string tail(row.substr(x));
  // The row keeps what stands before `at` where it is: a long row costs only what it gains.
  store.PutRowTail(at.Y, x, text.Line(0));
  const auto breaks = text.Breaks();
  const bool plain = std::all_of(breaks.begin(), breaks.end(), [](const TUndoBreak& b) { return !b.Row.Attribute && b.Row.Flags == 0; });
  if (plain) {
    // Rows that keep their defaults, whatever their number: in one step, without a row object
    // or an allocation per row.
    std::u16string last(text.Line(breaks.size()));
    last += tail;
    store.InsertRowsBulk(at.Y + 1, breaks.size(), [&](std::size_t k) {
      const std::u16string_view chars = k + 1 == breaks.size() ? std::u16string_view(last) : text.Line(k + 1);
      return TQXMemoStrings::TBulkRow{chars, breaks[k].Row.Break};
    });
    return;
  }
  for (std::size_t k = 1; k <= breaks.size(); ++k) {
    const int index = at.Y + static_cast<int>(k);
    if (k == breaks.size()) {
      std::u16string last(text.Line(k));
      last += tail;
      store.InsertRowRaw(index, last);
    } else {
      store.InsertRowRaw(index, text.Line(k));
    }
    ApplyUndoRowState(store, index, breaks[k - 1].Row);
  }
}

TUndoText DeleteUndoRangeFromStore(TQXMemoStrings& store, TUndoPos from, TUndoPos to, bool bContinuations) {
  TUndoText taken;
  const std::u16string_view first = store.GetLineView(from.Y);
  if (from.Y == to.Y) {
    const int len = to.X - from.X;
    taken.AppendChars(first.substr(static_cast<std::size_t>(from.X), static_cast<std::size_t>(len)));
    if (len > 0) store.DeleteAt(from.Y, from.X + 1, len);
    return taken;
  }
  std::size_t chars = first.size() - static_cast<std::size_t>(from.X);
  for (int r = from.Y + 1; r <= to.Y; ++r) chars += static_cast<std::size_t>(store.GetLineLength(r));
  taken.Reserve(chars, static_cast<std::size_t>(to.Y - from.Y));
  taken.AppendChars(first.substr(static_cast<std::size_t>(from.X)));
  for (int r = from.Y + 1; r <= to.Y; ++r) {
    if (!bContinuations || !store.IsLineWrapped(r)) taken.AppendBreak(TakeUndoRowState(store, r));
    const std::u16string_view row = store.GetLineView(r);
    taken.AppendChars(r == to.Y ? row.substr(0, static_cast<std::size_t>(to.X)) : row);
  }
  // The rest of the last row goes after the first row's head, which stays where it is (a long
  // line joined from many costs only what it gains); the rows go after it.
  store.PutRowTail(from.Y, static_cast<std::size_t>(from.X), store.GetLineView(to.Y).substr(static_cast<std::size_t>(to.X)));
  store.DeleteLinesSilent(from.Y + 1, to.Y, false);
  return taken;
}

bool TakeUndoRangeFromStore(TQXMemoStrings& store, TUndoPos from, TUndoPos to, bool bContinuations, TUndoText& expected,
                            const std::function<void()>& beforeChange) {
  const std::u16string_view chars = expected.Chars();
  const auto breaks = expected.Breaks();
  const std::u16string_view first = store.GetLineView(from.Y);
  const auto fromX = static_cast<std::size_t>(from.X);
  if (from.Y == to.Y) {
    const auto len = static_cast<std::size_t>(to.X - from.X);
    if (!breaks.empty() || first.substr(fromX, len) != chars) return false;
    if (beforeChange) beforeChange();
    if (len > 0) store.DeleteAt(from.Y, from.X + 1, static_cast<int>(len));
    return true;
  }
  // The rows are compared with the record's text in place: nothing is copied, and nothing
  // changes unless all of it matches.
  std::size_t at = first.size() - fromX;
  if (chars.substr(0, at) != first.substr(fromX)) return false;
  std::size_t k = 0;
  for (int r = from.Y + 1; r <= to.Y; ++r) {
    if (!bContinuations || !store.IsLineWrapped(r)) {
      if (k >= breaks.size() || breaks[k].Offset != at || breaks[k].Row.Break != store.GetLineBreakBefore(r)) return false;
      ++k;
    }
    const std::u16string_view row = store.GetLineView(r);
    const std::u16string_view piece = r == to.Y ? row.substr(0, static_cast<std::size_t>(to.X)) : row;
    if (chars.substr(at, piece.size()) != piece) return false;
    at += piece.size();
  }
  if (k != breaks.size() || at != chars.size()) return false;
  if (beforeChange) beforeChange();
  k = 0;
  for (int r = from.Y + 1; r <= to.Y; ++r) {
    if (!bContinuations || !store.IsLineWrapped(r)) expected.SetBreakRow(k++, TakeUndoRowState(store, r));
  }
  store.PutRowTail(from.Y, fromX, store.GetLineView(to.Y).substr(static_cast<std::size_t>(to.X)));
  store.DeleteLinesSilent(from.Y + 1, to.Y, false);
  return true;
}

void InsertUndoLinesInStore(TQXMemoStrings& store, int line, const TUndoLines& lines) {
  const int count = lines.Count();
  for (int k = 0; k < count; ++k) {
    store.InsertRowRaw(line + k, lines.Text.Line(static_cast<std::size_t>(k)));
    ApplyUndoRowState(store, line + k, k == 0 ? lines.First : lines.Text.Breaks()[static_cast<std::size_t>(k) - 1].Row);
  }
  // The line that now follows keeps the break it had (the first inserted row took the break of
  // the removed one).
}

TUndoLines DeleteUndoLinesFromStore(TQXMemoStrings& store, int line, int count, bool bContinuations) {
  TUndoLines taken;
  std::size_t chars = 0;
  for (int k = 0; k < count; ++k) chars += static_cast<std::size_t>(store.GetLineLength(line + k));
  taken.Text.Reserve(chars, static_cast<std::size_t>(count - 1));
  taken.First = TakeUndoRowState(store, line);
  taken.Text.AppendChars(store.GetLineView(line));
  for (int k = 1; k < count; ++k) {
    if (!bContinuations || !store.IsLineWrapped(line + k)) taken.Text.AppendBreak(TakeUndoRowState(store, line + k));
    taken.Text.AppendChars(store.GetLineView(line + k));
  }
  store.DeleteLinesSilent(line, line + count - 1, false);
  return taken;
}

}  // namespace wexo
