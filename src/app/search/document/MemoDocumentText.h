/** @file MemoDocumentText.h
 *  One editor's document read for find next: every line break as CR LF, a line or paragraph
 *  separator as itself, the rows of one wrapped line joined, and no breaks in a binary document,
 *  so that its offsets are the editor's. Nothing is copied until a piece is read; the editor's
 *  background work waits while one of these lives. Main thread. */
#pragma once

#include "app/search/document/DocumentText.h"
#include "memo/control/QXCustomMemo.h"

namespace wexo::search {

class TMemoDocumentText final : public TDocumentText {
public:
  explicit TMemoDocumentText(TQXCustomMemo& memo);

  [[nodiscard]] std::size_t Size() const override { return FSize; }
  [[nodiscard]] int Rows() const override { return FRows; }
  [[nodiscard]] std::size_t RowStart(int row) const override;
  [[nodiscard]] int RowAt(std::size_t offset) const override;
  void Read(std::size_t from, std::size_t to, std::u16string& out) const override;
  /** The editor, the state of its undo list (every recorded change makes a new one) and the
   *  text's size and rows. */
  [[nodiscard]] std::uint64_t Stamp() const override;

private:
  TQXCustomMemo& FMemo;
  TQXCustomMemo::HaltScope FHalt;
  int FRows = 0;
  std::size_t FSize = 0;
  bool FBinary = false;
};

}  // namespace wexo::search
