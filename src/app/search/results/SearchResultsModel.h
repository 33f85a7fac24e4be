/** @file SearchResultsModel.h
 *  The results tree's model over the compact store: file nodes at the top, their hits below.
 *  The store grows while a search runs; Publish tells the views what came since the last call,
 *  so that a batch of hits costs one insertion, and the model never claims rows the views have
 *  not been told of. */
#pragma once

#include <QAbstractItemModel>

#include <cstddef>
#include <optional>

#include "app/search/results/SearchResults.h"

namespace wexo::search {

class TSearchResultsModel final : public QAbstractItemModel {
  Q_OBJECT

public:
  /** The item's kind (TResultKind) as an int. */
  static constexpr int KindRole = Qt::UserRole + 1;

  explicit TSearchResultsModel(TSearchResults& results, QObject* parent = nullptr);

  [[nodiscard]] QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  [[nodiscard]] QModelIndex parent(const QModelIndex& child) const override;
  [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] bool hasChildren(const QModelIndex& parent = {}) const override;
  [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;

  /** The views learn what the store gained: new hits, new file nodes, changed node texts. */
  void Publish();
  /** Empties the store, telling the views. */
  void Clear();

  [[nodiscard]] const TSearchResults& Results() const noexcept { return FResults; }
  [[nodiscard]] static bool IsFile(const QModelIndex& index) noexcept { return index.isValid() && index.internalId() == 0; }
  /** The file node an item belongs to (itself for a node). */
  [[nodiscard]] static std::size_t FileOf(const QModelIndex& index) noexcept;
  [[nodiscard]] QModelIndex FileIndex(std::size_t file) const;
  /** The hit of an item; none for a file node. */
  [[nodiscard]] std::optional<TResultHit> HitAt(const QModelIndex& index) const;

private:
  [[nodiscard]] int ShownHits(std::size_t file) const noexcept;

  TSearchResults& FResults;
  int FShownFiles = 0;
  int FShownHitsOfLast = 0;  // of the last shown file; the earlier ones are complete
};

}  // namespace wexo::search
