/** @file SearchResultsModel.cpp
 *  The results tree's model. */
#include "app/search/results/SearchResultsModel.h"

#include <QString>

namespace wexo::search {

// Presents the result store as a two-level tree and holds back whatever the views have not been
// told of. An index carries its place in its internal id: 0 for a file node, the file's number
// plus 1 for a hit, so no node objects are needed. FShownFiles and FShownHitsOfLast record how far
// the store has been announced; row counts come from them, and Publish moves them forward between
// the begin and end calls Qt requires. The store is held by reference and has to outlive the
// model.
TSearchResultsModel::TSearchResultsModel(TSearchResults& results, QObject* parent)
    : QAbstractItemModel(parent), FResults(results) {}

// An invalid index also gives 0, the same as the first file, so callers check validity first. A
// hit with internal id 3 belongs to file 2.
std::size_t TSearchResultsModel::FileOf(const QModelIndex& index) noexcept {
  if (!index.isValid()) return 0;
  return index.internalId() == 0 ? static_cast<std::size_t>(index.row()) : static_cast<std::size_t>(index.internalId() - 1);
}

// With 3 files shown, files 0 and 1 report the store's count, file 2 reports FShownHitsOfLast and
// file 3 reports 0.
int TSearchResultsModel::ShownHits(std::size_t file) const noexcept {
  const auto shown = static_cast<std::size_t>(FShownFiles);
  if (file + 1 < shown) return FResults.File(file).Hits;
  return file + 1 == shown ? FShownHitsOfLast : 0;
}

QModelIndex TSearchResultsModel::index(int row, int column, const QModelIndex& parent) const {
  if (row < 0 || column != 0) return {};
  if (!parent.isValid()) return row < FShownFiles ? createIndex(row, 0, quintptr{0}) : QModelIndex();
  // Hits have no children, so a parent that is not a file node yields an invalid index.
  if (!IsFile(parent) || row >= ShownHits(static_cast<std::size_t>(parent.row()))) return {};
  return createIndex(row, 0, static_cast<quintptr>(parent.row()) + 1);
}

QModelIndex TSearchResultsModel::parent(const QModelIndex& child) const {
  if (!child.isValid() || IsFile(child)) return {};
  return createIndex(static_cast<int>(child.internalId() - 1), 0, quintptr{0});
}

int TSearchResultsModel::rowCount(const QModelIndex& parent) const {
  if (!parent.isValid()) return FShownFiles;
  return IsFile(parent) ? ShownHits(static_cast<std::size_t>(parent.row())) : 0;
}

int TSearchResultsModel::columnCount(const QModelIndex& /*parent*/) const { return 1; }

bool TSearchResultsModel::hasChildren(const QModelIndex& parent) const { return rowCount(parent) > 0; }

QModelIndex TSearchResultsModel::FileIndex(std::size_t file) const {
  return file < static_cast<std::size_t>(FShownFiles) ? createIndex(static_cast<int>(file), 0, quintptr{0}) : QModelIndex();
}

std::optional<TResultHit> TSearchResultsModel::HitAt(const QModelIndex& index) const {
  if (!index.isValid() || IsFile(index)) return std::nullopt;
  // The row is passed on without a range check; it fits as long as the index came from index(),
  // which admits announced rows only.
  return FResults.HitOf(FileOf(index), static_cast<std::size_t>(index.row()));
}

QVariant TSearchResultsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role == KindRole) {
    if (IsFile(index)) return static_cast<int>(rkFile);
    return static_cast<int>(FResults.HitOf(FileOf(index), static_cast<std::size_t>(index.row())).Kind);
  }
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  if (IsFile(index)) return QString::fromStdU16String(FResults.File(FileOf(index)).Text);
  const TResultHit hit = FResults.HitOf(FileOf(index), static_cast<std::size_t>(index.row()));
  QString line = QString::fromStdU16String(hit.LineText);
  line.replace(QLatin1Char('\t'), QLatin1Char(' '));
  return QString::fromStdU16String(FResults.HitName(hit)) + line;
}

Qt::ItemFlags TSearchResultsModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void TSearchResultsModel::Publish() {
  const auto files = static_cast<int>(FResults.FileCount());
  if (files == 0) return;
  // The last shown file first: its remaining hits came before any later file started.
  if (FShownFiles > 0) {
    // Bringing the last file up to date must precede the new nodes: once FShownFiles grows,
    // ShownHits reads this file's count straight from the store, and hits not yet announced would
    // appear without an insertion.
    const auto last = static_cast<std::size_t>(FShownFiles - 1);
    const int stored = FResults.File(last).Hits;
    if (stored > FShownHitsOfLast) {
      beginInsertRows(FileIndex(last), FShownHitsOfLast, stored - 1);
      FShownHitsOfLast = stored;
      endInsertRows();
    }
  }
  if (files > FShownFiles) {
    const int first = FShownFiles;
    // The new nodes arrive with their hits already below them, so those hits need no insertion of
    // their own.
    beginInsertRows(QModelIndex(), first, files - 1);
    FShownFiles = files;
    FShownHitsOfLast = FResults.File(static_cast<std::size_t>(files - 1)).Hits;
    endInsertRows();
    // The node before the new ones received its count.
    if (first > 0) emit dataChanged(FileIndex(static_cast<std::size_t>(first - 1)), FileIndex(static_cast<std::size_t>(first - 1)));
  } else {
    // At least one file is stored and none is new, so FShownFiles is at least 1 here and the last
    // node exists.
    const QModelIndex last = FileIndex(static_cast<std::size_t>(FShownFiles - 1));
    emit dataChanged(last, last);
  }
}

void TSearchResultsModel::Clear() {
  beginResetModel();
  FResults.Clear();
  // Both counters must be back at 0 before endResetModel, because the view's reset lays out its
  // rows from rowCount at that point.
  FShownFiles = 0;
  FShownHitsOfLast = 0;
  endResetModel();
}

}  // namespace wexo::search
