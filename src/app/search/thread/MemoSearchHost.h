/** @file MemoSearchHost.h
 *  The editor side of a search host: documents are TQXMemo editors found through tabs, named by
 *  ids that are resolved afresh at every step, so that an editor closed in between is "gone" and
 *  never touched. The window and the tests derive from it and say where the editors are and where
 *  the results go. */
#pragma once

#include <QPointer>

#include <chrono>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "app/search/thread/SearchHost.h"

namespace wexo {
class TQXMemo;
}

namespace wexo::search {

class TReplaceApplier;

class TMemoSearchHost : public TSearchHost {
public:
  TMemoSearchHost();
  ~TMemoSearchHost() override;
  TDocumentId ActiveDocument() override { return IdOf(ActiveEditor()); }
  TDocumentId DocumentOfTab(int tab) override { return IdOf(EditorOfTab(tab)); }
  bool PrepareDocument(TDocumentId document, const TPrepareRequest& request, TDocumentSnapshot& snapshot) override;
  bool TakeText(TDocumentId document, TDocumentSnapshot& snapshot, std::chrono::microseconds budget) override;
  bool LexerPlaces(TDocumentId document, const std::vector<TLexerProbe>& probes, std::vector<int>& places) override;
  bool ApplyReplaceStep(TDocumentId document, TReplaceResult& result, TDocumentSnapshot& snapshot, bool stop,
                        std::chrono::microseconds budget, TApplyOutcome& outcome) override;
  void EndOfDocument(TDocumentId document, const TDocumentSnapshot& snapshot) override;

  /** What one prepare step takes of a text at most; the rest follows in TakeText steps. */
  std::chrono::microseconds PrepareBudget{8000};

  /** The editor of an id, null when it has gone (closed, closing, or no longer on a tab). */
  [[nodiscard]] TQXMemo* Resolve(TDocumentId document);
  /** Whether a replace pass holds the editor (input is blocked until its end step). */
  [[nodiscard]] bool Held(const TQXMemo* editor) const;

protected:
  [[nodiscard]] virtual TQXMemo* ActiveEditor() = 0;
  [[nodiscard]] virtual TQXMemo* EditorOfTab(int tab) = 0;
  /** The editor still sits on one of the tabs. */
  [[nodiscard]] virtual bool IsOnATab(const TQXMemo* editor);

private:
  TDocumentId IdOf(TQXMemo* editor);
  /** Ends a replace pass's hold on the editor. */
  void Release(TDocumentId document, TQXMemo& editor);

  /** Sets the editor read-only for the search until Release. */
  void Hold(TDocumentId document, TQXMemo& editor);
  /** Ends taking the text: what needs the whole text, and the hold of a search that replaces
   *  nothing. */
  void FinishText(TDocumentId document, TQXMemo& editor, TDocumentSnapshot& snapshot);

  struct TEntry {
    QPointer<TQXMemo> Editor;
    bool Held = false;  // set read-only by a search, to be given back
    // Taking the text: the request, and the logical line to go on with.
    TPrepareRequest Request;
    int TakeLine = 0;
    std::unique_ptr<TReplaceApplier> Applier;  // a replace pass being put in
  };
  std::unordered_map<TDocumentId, TEntry> FDocuments;
  TDocumentId FLastId = kNoDocument;
};

/** The offset of column x of row y in the text a search takes of the editor: with CR LF between
 *  logical lines, or (bEditorText) as TQXCustomMemo::GetText writes it, `text` being that. */
[[nodiscard]] std::size_t SnapshotOffset(const TQXMemo& editor, int x, int y);
[[nodiscard]] std::size_t EditorTextOffset(const TQXMemo& editor, std::u16string_view text, int x, int y);

}  // namespace wexo::search
