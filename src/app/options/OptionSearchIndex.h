/** @file OptionSearchIndex.h
 *  The index behind the options dialog's search box: one string per shown option, the page's
 *  tree text, " → " and the option's caption, each with what the dialog needs to jump to it.
 *  Free of widgets: the dialog fills it from its controls and draws the hits itself. */
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace wexo::app {

/** What one indexed control is. */
struct TFindInfo {
  int PageIndex = -1;
  /** Position among its parent's controls; -1 for a section panel. */
  int ControlIndex = -1;
  /** For a control inside a group box: the group box's position in its section; else -1. */
  int GroupIndex = -1;
  std::u16string CtrlName;
  /** The control itself (not owned; the index never touches it). */
  QWidget* Ctrl = nullptr;
  bool bLabel = false;
  bool bRadio = false;
  bool bCheck = false;
  bool bGroup = false;
  bool bButton = false;
  /** A section panel, or a label centred as a heading. */
  bool bHeader = false;
  /** The caption is empty. */
  bool bTab = false;
};

struct TOptionSearchEntry {
  std::u16string Text;  // page text + " → " + caption
  TFindInfo Info;
};

/** A run of a hit's text: where the search text first occurs in it. */
struct TOptionMatchSpan {
  std::size_t Start = 0;
  std::size_t Length = 0;
  [[nodiscard]] bool Found() const noexcept { return Length > 0; }
};

class TOptionSearchIndex {
public:
  /** The separator between a page's tree text and a caption: blank, U+2192, blank. */
  static constexpr std::u16string_view kArrow = u" \u2192 ";

  /** Adds one control; false (and nothing added) when an equal string, compared without regard
   *  to case, is already indexed: the first control with a given page and caption wins. */
  bool Add(std::u16string_view pageText, std::u16string_view caption, const TFindInfo& info);
  void Clear() noexcept;
  [[nodiscard]] bool Empty() const noexcept { return FEntries.empty(); }
  [[nodiscard]] std::size_t Count() const noexcept { return FEntries.size(); }
  /** Entries in index order: case-insensitive order of their strings. */
  [[nodiscard]] const TOptionSearchEntry& Entry(std::size_t i) const { return FEntries.at(i); }

  /** Every entry whose string holds `text` anywhere, compared without regard to case, in index
   *  order; the page text takes part, so a page's name lists the whole page. An empty text
   *  finds nothing. */
  [[nodiscard]] std::vector<const TOptionSearchEntry*> Find(std::u16string_view text) const;

  /** The first case-insensitive occurrence of `query` in `text` (for drawing it bold). */
  [[nodiscard]] static TOptionMatchSpan MatchOf(std::u16string_view text, std::u16string_view query);

private:
  std::vector<TOptionSearchEntry> FEntries;
  /** Lower-cased copies of the strings, parallel to FEntries: the sort and duplicate key. */
  std::vector<std::u16string> FKeys;
};

}  // namespace wexo::app
