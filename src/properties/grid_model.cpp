// A report grid as a table model.
#include "properties/grid_model.h"

#include <algorithm>
#include <limits>

#include "properties/report_texts_qt.h"

// Shifts rows between a grid and Qt's views: the fixed rows are left out of the row count, data()
// adds their number back to reach the grid's own row, and grid row 0 supplies the column titles.
GridModel::GridModel(properties::Grid grid, QObject* parent)
    : QAbstractTableModel(parent), grid_(std::move(grid)) {}

int GridModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  // Capping the subtrahend keeps the unsigned result from wrapping: 1 row with 2 fixed gives 1 - 1
  // = 0.
  const std::size_t rows =
      grid_.RowCount() - std::min<std::size_t>(grid_.RowCount(), grid_.FixedRows());
  return static_cast<int>(std::min<std::size_t>(rows, std::numeric_limits<int>::max()));
}

int GridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : grid_.Columns();
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  return ReportText(grid_.Cell(index.column(), index.row() + grid_.FixedRows()));
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal || grid_.FixedRows() == 0) return {};
  return ReportText(grid_.Cell(section, 0));
}
