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
class TResultLineSource;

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
  /** Hands the items on as hits with their line texts read now (the window keeps places and
   *  reads the texts when it shows them). */
  void AddReplacedItems(TDocumentId document, const std::u16string& file, std::span<const TReplacedPlace> items) override;

  /** What one prepare step takes of a text at most; the rest follows in TakeText steps. */
  std::chrono::microseconds PrepareBudget{6000};

  /** The editor of an id, null when it has gone (closed, closing, or no longer on a tab). */
  [[nodiscard]] TQXMemo* Resolve(TDocumentId document);
  /** Whether a replace pass holds the editor (input is blocked until its end step). */
  [[nodiscard]] bool Held(const TQXMemo* editor) const;
  /** The lines of a document as the results list reads them; none when it has gone. */
  [[nodiscard]] std::shared_ptr<const TResultLineSource> LinesOf(TDocumentId document);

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
    std::shared_ptr<const TResultLineSource> Lines;  // what the results read of it
  };
  std::unordered_map<TDocumentId, TEntry> FDocuments;
  TDocumentId FLastId = kNoDocument;
};

/** The offset of column x of row y in the text a search takes of the editor with CR LF between
 *  logical lines (a binary document read as rows). */
[[nodiscard]] std::size_t SnapshotOffset(const TQXMemo& editor, int x, int y);

}  // namespace wexo::search
