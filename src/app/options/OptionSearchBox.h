/** @file OptionSearchBox.h
 *  The options dialog's search box and its hit list: each change of the text lists the
 *  indexed options that hold it, with the match in bold; Up and Down move through the hits in
 *  the box, Enter, Space or a click jumps to one, Escape empties the search. */
#pragma once

#include <QObject>

#include <functional>
#include <string>
#include <vector>

#include "app/options/OptionSearchIndex.h"

class QLineEdit;
class QListWidget;
class QListWidgetItem;

namespace wexo::app {

class TOptionSearch : public QObject {
  Q_OBJECT
public:
  /** Watches `box`; the hit list is a child of `host` (the dialog) placed below the box. */
  TOptionSearch(QLineEdit* box, QWidget* host);

  [[nodiscard]] TOptionSearchIndex& Index() noexcept { return FIndex; }
  [[nodiscard]] const TOptionSearchIndex& Index() const noexcept { return FIndex; }
  [[nodiscard]] QListWidget* HitList() const noexcept { return FList; }
  [[nodiscard]] QLineEdit* Box() const noexcept { return FBox; }
  /** Whether hits are listed (the search box holds text). */
  [[nodiscard]] bool Active() const;

  /** What a jump does once the search is emptied: show the page, unroll the section, focus
   *  the control. */
  void SetJump(std::function<void(const TFindInfo&)> jump) { FJump = std::move(jump); }

  /** Jumps to `info`, or to the selected hit when null; false when there is none. */
  bool ShowSearchHit(const TFindInfo* info = nullptr);
  /** Empties the search box, which hides the hit list. */
  void ClearSearch();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void FillSearchHits();
  void SearchTextChanged(const QString& text);
  void PlaceHitList();

  QLineEdit* FBox;
  QWidget* FHost;
  QListWidget* FList;
  TOptionSearchIndex FIndex;
  /** The index entry of each row of the hit list. */
  std::vector<std::size_t> FHitEntries;
  std::u16string FQuery;
  std::function<void(const TFindInfo&)> FJump;
};

}  // namespace wexo::app
