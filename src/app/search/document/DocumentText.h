/** @file DocumentText.h
 *  A document's text as find next reads it: in rows, in pieces, never whole unless asked. Its
 *  offsets are the editor's character offsets (TextFromPos, SetSelection). No Qt. */
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wexo::search {

class TDocumentText {
public:
  virtual ~TDocumentText() = default;

  [[nodiscard]] virtual std::size_t Size() const = 0;
  [[nodiscard]] virtual int Rows() const = 0;
  /** Where row `row` begins; Size() for a row past the last. */
  [[nodiscard]] virtual std::size_t RowStart(int row) const = 0;
  /** The last row that begins at or before `offset`. */
  [[nodiscard]] virtual int RowAt(std::size_t offset) const = 0;
  /** Appends the text between the offsets `from` and `to` (cut to the text's end). */
  virtual void Read(std::size_t from, std::size_t to, std::u16string& out) const = 0;
  /** A value that changes whenever the text may have changed since an earlier one was taken, so
   *  that what a search learnt of this text may be kept; 0: nothing may be kept. */
  [[nodiscard]] virtual std::uint64_t Stamp() const { return 0; }
  /** The reading was given up (the search is cancelled, or its document went or changed):
   *  what Read appends is no longer the text. */
  [[nodiscard]] virtual bool Abandoned() const { return false; }
};

/** A text held in memory; its rows begin at 0 and after every line feed, or where the caller
 *  says. */
class TStringDocumentText final : public TDocumentText {
public:
  explicit TStringDocumentText(std::u16string_view text) : FText(text) {
    FRowStarts.push_back(0);
    for (std::size_t i = 0; i < text.size(); ++i)
      if (text[i] == u'\n' && i + 1 < text.size()) FRowStarts.push_back(i + 1);
  }
  /** Rows at the given starts (ascending, the first 0). */
  TStringDocumentText(std::u16string_view text, std::vector<std::size_t> rowStarts)
      : FText(text), FRowStarts(std::move(rowStarts)) {
    if (FRowStarts.empty() || FRowStarts.front() != 0) FRowStarts.insert(FRowStarts.begin(), 0);
  }

  [[nodiscard]] std::size_t Size() const override { return FText.size(); }
  [[nodiscard]] int Rows() const override { return static_cast<int>(FRowStarts.size()); }
  [[nodiscard]] std::size_t RowStart(int row) const override {
    return row < 0 ? 0 : static_cast<std::size_t>(row) < FRowStarts.size() ? FRowStarts[static_cast<std::size_t>(row)] : FText.size();
  }
  [[nodiscard]] int RowAt(std::size_t offset) const override {
    const auto after = std::upper_bound(FRowStarts.begin(), FRowStarts.end(), offset);
    return std::max(static_cast<int>(after - FRowStarts.begin()) - 1, 0);
  }
  void Read(std::size_t from, std::size_t to, std::u16string& out) const override {
    to = std::min(to, FText.size());
    if (from < to) out.append(FText.substr(from, to - from));
  }

private:
  std::u16string_view FText;
  std::vector<std::size_t> FRowStarts;
};

}  // namespace wexo::search
