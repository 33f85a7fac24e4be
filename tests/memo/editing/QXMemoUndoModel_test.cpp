// A model test of the editor's undo, redo and save point: random typing, pastes, selections,
// column and line commands, saves, undo and redo on a real control, checked after every step
// against a plain text model. The model predicts the text of the edits it can and takes the text
// of the others as the editor left it; undo and redo must bring back the states it recorded, and
// Modified must read false exactly when the editor stands at the saved state.
//
// UNDO_MODEL_STEPS and UNDO_MODEL_SEEDS (environment) run it longer; the default stays short.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QTextBoundaryFinder>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "../MemoTestSupport.h"
#include "EditingTestSupport.h"
#include "memo/control/QXMemo.h"
#include "text/undo/UndoText.h"

namespace wexo {
namespace {

/** The document as the model holds it: rows without breaks, one break kind for new breaks. */
struct ModelDoc {
  std::vector<std::u16string> rows;
  std::vector<TLineBreak> breaks;  // breaks[i]: the break before row i (breaks[0] unused)
  friend bool operator==(const ModelDoc&, const ModelDoc&) = default;
};

std::string Shown(const ModelDoc& doc) {
  std::ostringstream out;
  for (std::size_t i = 0; i < doc.rows.size(); ++i) {
    if (i > 0) out << (doc.breaks[i] == TLineBreak::LF ? "\\n" : doc.breaks[i] == TLineBreak::CR ? "\\r" : "\\r\\n");
    for (const char16_t c : doc.rows[i]) {
      if (c >= 0x20 && c < 0x7F) out << static_cast<char>(c);
      else out << "<" << std::hex << static_cast<int>(c) << std::dec << ">";
    }
  }
  return out.str();
}

ModelDoc ReadDoc(const TQXCustomMemo& memo) {
  ModelDoc doc;
  const TQXMemoStrings& store = memo.Lines();
  for (int i = 0; i < store.Count(); ++i) {
    doc.rows.emplace_back(store.GetLineView(i));
    doc.breaks.push_back(i == 0 ? TLineBreak::None : store.GetLineBreakBefore(i));
  }
  return doc;
}

/** Pieces of a pasted text: CR LF is one break, a lone CR or LF one each. */
std::vector<std::u16string> PastePieces(std::u16string_view text) {
  std::vector<std::u16string> pieces(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r' || text[i] == u'\n') {
      if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      pieces.emplace_back();
    } else {
      pieces.back().push_back(text[i]);
    }
  }
  return pieces;
}

/** Where the caret may stand: between grapheme clusters. */
bool ModelBoundary(std::u16string_view row, std::size_t x) {
  if (x == 0 || x >= row.size()) return true;
  const QString text = QString::fromStdU16String(std::u16string(row));
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  finder.setPosition(static_cast<qsizetype>(x));
  return finder.isAtBoundary();
}

class UndoModelRun {
public:
  UndoModelRun(TQXMemo& memo, unsigned seed, TLineBreak kind) : FMemo(memo), FRandom(seed), FKind(kind) {}

  /** Runs `steps` random steps; false (with the reason in Failure) at the first divergence. */
  bool Run(int steps) {
    Start();
    const bool trace = std::getenv("UNDO_MODEL_TRACE") != nullptr;
    for (FStep = 0; FStep < steps; ++FStep) {
      if (!Step() || !Check()) return false;
      if (trace) std::fprintf(stderr, "%d %s pos=%zu saved=%d: %s\n", FStep, FLast.c_str(), FPos, FSaved, Shown(ReadDoc(FMemo)).c_str());
    }
    // Everything undone gives the first state back, everything redone the last.
    const ModelDoc last = FHistory.back();
    const std::size_t pos = FHistory.size() - 1;
    while (FMemo.CanUndo()) FMemo.Undo();
    if (ReadDoc(FMemo) != FHistory.front()) return Fail("undo all: " + Shown(ReadDoc(FMemo)));
    if (FMemo.Modified() != (FSaved != 0)) return Fail("undo all: Modified wrong");
    while (FMemo.CanRedo()) FMemo.Redo();
    if (ReadDoc(FMemo) != last) return Fail("redo all: " + Shown(ReadDoc(FMemo)));
    if (FMemo.Modified() != (FSaved != static_cast<int>(pos))) return Fail("redo all: Modified wrong");
    return true;
  }

  std::string Failure;

private:
  void Start() {
    ModelDoc doc;
    doc.rows = {u"first row", u"", u"e\u0301t\u00E9 \U0001F600 ok", u"  indented", u"\U0001F44D\U0001F3FD x", u"last"};
    doc.breaks.assign(doc.rows.size(), FKind);
    doc.breaks[0] = TLineBreak::None;
    std::vector<TLineBreak> breaks(doc.breaks);
    test::LoadRows(FMemo, doc.rows, breaks);
    FMemo.Lines().SetSysTextType(FKind == TLineBreak::LF ? TSysTextType::sttUnix : TSysTextType::sttWindows);
    FHistory = {doc};
    FPos = 0;
    FSaved = 0;
    FMemo.SetModified(false);
  }

  int Pick(int n) { return std::uniform_int_distribution<int>(0, std::max(n, 1) - 1)(FRandom); }

  /** A random caret position on a cluster boundary. */
  std::pair<int, int> Place() {
    const ModelDoc& doc = FHistory[FPos];
    const int y = Pick(static_cast<int>(doc.rows.size()));
    const std::u16string& row = doc.rows[static_cast<std::size_t>(y)];
    std::vector<int> stops{0};
    const QString text = QString::fromStdU16String(row);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype x = finder.toNextBoundary(); x > 0; x = finder.toNextBoundary()) stops.push_back(static_cast<int>(x));
    return {stops[static_cast<std::size_t>(Pick(static_cast<int>(stops.size())))], y};
  }

  std::u16string RandomText() {
    static const std::u16string_view parts[] = {
        u"a", u"Zq", u" ", u"e\u0301", u"\u00E9", u"\U0001F600", u"\U0001F44D\U0001F3FD", u"\r\n", u"\n", u"\r",
        u"\n\r", u"line", u"\u05D0\u05D1", u"x\r\ny",
    };
    std::u16string text;
    const int n = 1 + Pick(4);
    for (int i = 0; i < n; ++i) text += parts[Pick(static_cast<int>(std::size(parts)))];
    return text;
  }

  /** The model's insertion of a pasted text at (x, y): its breaks take the document's kind. */
  static ModelDoc Inserted(ModelDoc doc, int x, int y, std::u16string_view text, TLineBreak kind) {
    const std::vector<std::u16string> pieces = PastePieces(text);
    std::u16string& row = doc.rows[static_cast<std::size_t>(y)];
    const std::u16string tail = row.substr(static_cast<std::size_t>(x));
    row.resize(static_cast<std::size_t>(x));
    row += pieces.front();
    for (std::size_t k = 1; k < pieces.size(); ++k) {
      doc.rows.insert(doc.rows.begin() + y + static_cast<int>(k), pieces[k]);
      doc.breaks.insert(doc.breaks.begin() + y + static_cast<int>(k), kind);
    }
    doc.rows[static_cast<std::size_t>(y) + pieces.size() - 1] += tail;
    return doc;
  }

  static ModelDoc Removed(ModelDoc doc, std::pair<int, int> from, std::pair<int, int> to) {
    auto [sx, sy] = from;
    auto [ex, ey] = to;
    if (sy > ey || (sy == ey && sx > ex)) std::swap(sx, ex), std::swap(sy, ey);
    const std::u16string tail = doc.rows[static_cast<std::size_t>(ey)].substr(static_cast<std::size_t>(ex));
    doc.rows[static_cast<std::size_t>(sy)].resize(static_cast<std::size_t>(sx));
    doc.rows[static_cast<std::size_t>(sy)] += tail;
    doc.rows.erase(doc.rows.begin() + sy + 1, doc.rows.begin() + ey + 1);
    doc.breaks.erase(doc.breaks.begin() + sy + 1, doc.breaks.begin() + ey + 1);
    return doc;
  }

  /** A column block over rows without tabs: display columns are indices. */
  static ModelDoc ColumnRemoved(ModelDoc doc, int left, int right, int top, int bottom) {
    for (int r = top; r <= bottom; ++r) {
      std::u16string& row = doc.rows[static_cast<std::size_t>(r)];
      const auto a = std::min<std::size_t>(static_cast<std::size_t>(left), row.size());
      const auto b = std::min<std::size_t>(static_cast<std::size_t>(right), row.size());
      row.erase(a, b - a);
    }
    return doc;
  }

  /** A block whose edges cut no cluster on any of its rows (and no tab makes columns differ). */
  bool ColumnBlock(int& left, int& right, int& top, int& bottom) {
    const ModelDoc& doc = FHistory[FPos];
    top = Pick(static_cast<int>(doc.rows.size()));
    bottom = std::min(static_cast<int>(doc.rows.size()) - 1, top + Pick(3));
    left = Pick(12);
    right = left + 1 + Pick(6);
    for (int r = top; r <= bottom; ++r) {
      const std::u16string& row = doc.rows[static_cast<std::size_t>(r)];
      if (row.find(u'\t') != std::u16string::npos) return false;
      for (const int edge : {left, right}) {
        if (edge < static_cast<int>(row.size()) && !ModelBoundary(row, static_cast<std::size_t>(edge))) return false;
      }
    }
    return true;
  }

  /** Records the result of an edit: the predicted text must be what the editor holds. */
  bool Edited(const std::optional<ModelDoc>& predicted, const std::string& what) {
    FLast = what;
    const ModelDoc now = ReadDoc(FMemo);
    if (predicted && now != *predicted) return Fail("text: " + Shown(now) + "\n  model: " + Shown(*predicted));
    // Nothing changed and nothing recorded (e.g. nothing to delete): the same state. A record
    // that leaves the text as it was is a state of its own, one undo away from the one before.
    if (now != FHistory[FPos] || ListMark() != FMark) Push(now);
    return true;
  }

  /** A state one record away from the present one. */
  void Push(const ModelDoc& doc) {
    FHistory.resize(FPos + 1);
    if (FSaved > static_cast<int>(FPos)) FSaved = -1;
    FHistory.push_back(doc);
    ++FPos;
    FMark = ListMark();
  }

  /** What tells a new or grown record: the count, the place and the newest record. */
  std::tuple<int, int, const void*> ListMark() {
    const TQXUndoList& list = FMemo.InternalUndoList();
    return {list.Count(), list.Pos(), list.Get(0)};
  }

  bool Step() {
    const ModelDoc doc = FHistory[FPos];
    FMark = ListMark();
    FMemo.SetColumnMode(false);
    FMemo.ClearSelection(false);
    const int what = Pick(100);
    if (what < 25) {
      // A run of typed keys: merged into one record where they follow each other.
      auto [x, y] = Place();
      FMemo.SetTextCursor(x, y, true);
      ModelDoc next = doc;
      const int keys = 1 + Pick(4);
      for (int k = 0; k < keys; ++k) {
        static const std::u16string_view typed[] = {u"a", u"b", u" ", u"\u00E9", u"\U0001F600", u"e"};
        const std::u16string_view key = typed[Pick(static_cast<int>(std::size(typed)))];
        if (key.size() == 2) FMemo.InsertText(key, false);  // as the key handler types it
        else FMemo.InsertChar(key[0]);
        next.rows[static_cast<std::size_t>(y)].insert(static_cast<std::size_t>(x), key);
        x += static_cast<int>(key.size());
        // Each key is a state: keys typed as text are records of their own.
        if (!Edited(next, "type")) return false;
        // A key that joined the cluster after it ends the run: the caret cannot stand there.
        if (!ModelBoundary(next.rows[static_cast<std::size_t>(y)], static_cast<std::size_t>(x))) break;
        // The caret may stand after a key that forms a cluster with the text after it.
        FMemo.SetTextCursor(x, y, true);
      }
      return true;
    }
    if (what < 32) {
      auto [x, y] = Place();
      FMemo.SetTextCursor(x, y, true);
      FMemo.EnterPress();
      return Edited(Inserted(doc, x, y, u"\r\n", FKind), "enter");
    }
    if (what < 44) {
      // Another program's text over a selection or at the caret.
      const auto from = Place();
      const auto to = Pick(2) == 0 ? from : Place();
      FMemo.SetSelection(from.first, from.second, to.first, to.second);
      const std::u16string text = RandomText();
      FMemo.InsertSelection(text, false, false, false, false, false, false);
      const ModelDoc removed = Removed(doc, from, to);
      const auto start = (from.second < to.second || (from.second == to.second && from.first < to.first)) ? from : to;
      return Edited(Inserted(removed, start.first, start.second, text, FKind), "paste");
    }
    if (what < 52) {
      const auto from = Place();
      const auto to = Place();
      if (from == to) return true;  // no selection: another kind of step
      FMemo.SetSelection(from.first, from.second, to.first, to.second);
      if (Pick(2) == 0) FMemo.Backspace();
      else FMemo.CutToClipboard();
      return Edited(Removed(doc, from, to), "delete selection");
    }
    if (what < 58) {
      auto [x, y] = Place();
      FMemo.SetTextCursor(x, y, true);
      if (Pick(2) == 0) FMemo.Backspace();
      else FMemo.DeleteChar(-1, -1);
      return Edited(std::nullopt, "backspace/delete");
    }
    if (what < 62) {
      // Copy a stream and paste it elsewhere.
      const auto from = Place();
      const auto to = Place();
      FMemo.SetSelection(from.first, from.second, to.first, to.second);
      FMemo.CopyToClipboard();
      const auto at = Place();
      FMemo.SetTextCursor(at.first, at.second, true);
      FMemo.PasteFromClipboard(false);
      return Edited(std::nullopt, "copy and paste");
    }
    if (what < 68) {
      auto [x, y] = Place();
      FMemo.SetTextCursor(x, y, true);
      if (Pick(2) == 0) FMemo.DeleteCurrentLine();
      else FMemo.InsertLine(y, u"new \U0001F600 row");
      return Edited(std::nullopt, "line command");
    }
    if (what < 76) {
      int left = 0, right = 0, top = 0, bottom = 0;
      if (!ColumnBlock(left, right, top, bottom)) return true;
      FMemo.SetColumnMode(true);
      FMemo.SetSelection(left, top, right, bottom);
      const int kind = Pick(3);
      if (kind == 0) {
        FMemo.DeleteColSelection(true, true, true, false);
      } else if (kind == 1) {
        FMemo.CutToClipboard();
      } else {
        // The text replaces the block in its rows: one record.
        QGuiApplication::clipboard()->setText(QStringLiteral("col"));
        FMemo.PasteFromClipboard(false);
        FMemo.SetColumnMode(false);
        return Edited(std::nullopt, "column paste");
      }
      FMemo.SetColumnMode(false);
      return Edited(ColumnRemoved(doc, left, right, top, bottom), "column delete");
    }
    if (what < 82) {
      FMemo.MarkLinesSaved();
      FSaved = static_cast<int>(FPos);
      FLast = "save";
      return true;
    }
    if (what < 93) {
      const int n = 1 + Pick(3);
      for (int i = 0; i < n && FMemo.CanUndo(); ++i) {
        FMemo.Undo();
        const ModelDoc now = ReadDoc(FMemo);
        std::size_t k = FPos;
        while (k > 0 && FHistory[k - 1] != now) --k;
        if (k == 0) return Fail("undo gave a text never seen: " + Shown(now));
        FPos = k - 1;
      }
      FLast = "undo";
      return true;
    }
    const int n = 1 + Pick(2);
    for (int i = 0; i < n && FMemo.CanRedo(); ++i) {
      FMemo.Redo();
      const ModelDoc now = ReadDoc(FMemo);
      std::size_t k = FPos + 1;
      while (k < FHistory.size() && FHistory[k] != now) ++k;
      if (k == FHistory.size()) return Fail("redo gave a text never seen: " + Shown(now));
      FPos = k;
    }
    FLast = "redo";
    return true;
  }

  bool Check() {
    const bool atSaved = FSaved == static_cast<int>(FPos);
    if (FMemo.Modified() == atSaved) {
      return Fail(std::string("Modified reads ") + (FMemo.Modified() ? "true" : "false") + " at " +
                  (atSaved ? "the saved state" : "a state other than the saved one"));
    }
    if (!FMemo.Modified() && ReadDoc(FMemo) != FHistory[static_cast<std::size_t>(FSaved)])
      return Fail("unmodified but the text differs from the saved text");
    return true;
  }

  bool Fail(const std::string& why) {
    Failure = "step " + std::to_string(FStep) + " after " + FLast + ": " + why;
    return false;
  }

  TQXMemo& FMemo;
  std::mt19937 FRandom;
  TLineBreak FKind;
  std::vector<ModelDoc> FHistory;
  std::size_t FPos = 0;
  int FSaved = 0;  // index of the saved state in FHistory, -1 when no step leads back to it
  int FStep = 0;
  std::string FLast;
  std::tuple<int, int, const void*> FMark;
};

int EnvInt(const char* name, int fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::atoi(value) : fallback;
}

TEST(UndoModel, RandomEditsUndoRedoAndSavesKeepModifiedTrue) {
  test::guiApplication();
  const int steps = EnvInt("UNDO_MODEL_STEPS", 600);
  const int seeds = EnvInt("UNDO_MODEL_SEEDS", 4);
  for (int seed = 1; seed <= seeds; ++seed) {
    for (const TLineBreak kind : {TLineBreak::CRLF, TLineBreak::LF}) {
      TQXMemo memo;
      test::PlainEditor(memo);
      // The model keeps trailing blanks; the editor would cut them from a row the caret leaves.
      memo.SetKeepTrailing(true);
      UndoModelRun run(memo, static_cast<unsigned>(seed), kind);
      EXPECT_TRUE(run.Run(steps)) << "seed " << seed << (kind == TLineBreak::LF ? " LF" : " CRLF") << ": " << run.Failure;
    }
  }
}

}  // namespace
}  // namespace wexo
