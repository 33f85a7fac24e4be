/** @file GroupUndo.h
 *  Records that bracket a run of other records so that the undo list takes the run as one step
 *  (a macro run, a multi-caret edit, a script group), and the hex-editing marker. They change no
 *  text themselves: the list does the grouping (QXUndo.cpp), the markers only mark. */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "text/undo/QXUndo.h"

namespace wexo {

/** Before the first step of a played macro. */
class TMacroStartUndo : public TUndo {
public:
  using TUndo::TUndo;
  [[nodiscard]] std::u16string_view Action() const override { return u"032"; }
  [[nodiscard]] std::unique_ptr<TUndo> Clone(IUndoEditor* AMemo) const override;
  void PerformUndo(IUndoEditor&) override {}
  void PerformRedo(IUndoEditor&) override {}
  [[nodiscard]] TUndoGroupRole GroupRole() const override { return TUndoGroupRole::MacroStart; }
};

/** After the last step of a played macro, also when playing failed. */
class TMacroEndUndo : public TUndo {
public:
  using TUndo::TUndo;
  [[nodiscard]] std::u16string_view Action() const override { return u"033"; }
  [[nodiscard]] std::unique_ptr<TUndo> Clone(IUndoEditor* AMemo) const override;
  void PerformUndo(IUndoEditor&) override {}
  void PerformRedo(IUndoEditor&) override {}
  [[nodiscard]] TUndoGroupRole GroupRole() const override { return TUndoGroupRole::MacroEnd; }
};

/** The carets of a multi-caret edit, before (start marker) or after (end marker) it. The
 *  marker owns its copies; the editor's list is never shared. */
class TMultiEditUndo : public TUndo {
public:
  using TUndo::TUndo;
  [[nodiscard]] std::u16string_view Action() const override { return u""; }
  void PerformUndo(IUndoEditor&) override {}
  void PerformRedo(IUndoEditor&) override {}
  /** Empties the list and copies every caret of ls into it, in order. */
  void SetCursorList(const std::vector<TMultiCursorPos>& ls) { FCursorList = ls; }
  [[nodiscard]] const std::vector<TMultiCursorPos>& CursorList() const noexcept { return FCursorList; }
  void RestoreCursorList(IUndoEditor& memo) override { memo.RestoreUndoCursors(FCursorList); }
  [[nodiscard]] std::size_t MemoryBytes() const override {
    return TUndo::MemoryBytes() + FCursorList.capacity() * sizeof(TMultiCursorPos);
  }

private:
  std::vector<TMultiCursorPos> FCursorList;
};

class TMultiEditStartUndo : public TMultiEditUndo {
public:
  using TMultiEditUndo::TMultiEditUndo;
  [[nodiscard]] std::unique_ptr<TUndo> Clone(IUndoEditor* AMemo) const override;
  [[nodiscard]] TUndoGroupRole GroupRole() const override { return TUndoGroupRole::MultiEditStart; }
};

class TMultiEditEndUndo : public TMultiEditUndo {
public:
  using TMultiEditUndo::TMultiEditUndo;
  [[nodiscard]] std::unique_ptr<TUndo> Clone(IUndoEditor* AMemo) const override;
  [[nodiscard]] TUndoGroupRole GroupRole() const override { return TUndoGroupRole::MultiEditEnd; }
};

/** Opens a script group: the list adds the records that follow to Items until the end marker. */
class TScriptStartUndo : public TUndo {
public:
  using TUndo::TUndo;
  [[nodiscard]] std::u16string_view Action() const override { return u"035"; }
  [[nodiscard]] std::unique_ptr<TUndo> Clone(IUndoEditor* AMemo) const override;
  void PerformUndo(IUndoEditor&) override {}
  void PerformRedo(IUndoEditor&) override {}
  [[nodiscard]] TUndoGroupRole GroupRole() const override { return TUndoGroupRole::ScriptStart; }
  [[nodiscard]] std::vector<std::unique_ptr<TUndo>>* GroupItems() override { return &Items; }
  [[nodiscard]] std::size_t MemoryBytes() const override;

  std::vector<std::unique_ptr<TUndo>> Items;
};

class TScriptEndUndo : public TUndo {
public:
  using TUndo::TUndo;
  [[nodiscard]] std::u16string_view Action() const override { return u"036"; }
  [[nodiscard]] std::unique_ptr<TUndo> Clone(IUndoEditor* AMemo) const override;
  void PerformUndo(IUndoEditor&) override {}
  void PerformRedo(IUndoEditor&) override {}
  [[nodiscard]] TUndoGroupRole GroupRole() const override { return TUndoGroupRole::ScriptEnd; }
};

/** Pushed when hex editing begins and when it ends: undo switches it on again, redo off. */
class TEnterHexEditUndo : public TUndo {
public:
  using TUndo::TUndo;
  [[nodiscard]] std::u16string_view Action() const override { return u"040"; }
  [[nodiscard]] std::unique_ptr<TUndo> Clone(IUndoEditor* AMemo) const override;
  void PerformUndo(IUndoEditor& memo) override { memo.UndoHexEditChange(true); }
  void PerformRedo(IUndoEditor& memo) override { memo.UndoHexEditChange(false); }
};

}  // namespace wexo
