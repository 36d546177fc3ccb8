// The cells of one text grid of the properties report.
#include "properties/grid.h"

namespace properties {

// Finds a cell by walking three blocks of rows in order: added text rows, numbered values, made
// rows. Cells outside them come back empty.
std::string Grid::Cell(int column, std::size_t row) const {
  if (column < 0 || column >= columns_) return {};
  if (row < rows_.size()) {
    const auto& cells = rows_[row];
    return static_cast<std::size_t>(column) < cells.size() ? cells[column] : std::string();
  }
  // With 1 added row and 3 numbered values, row 4 gives n = 3 and made = 0.
  const std::size_t n = row - rows_.size();
  if (n >= numbered_.size()) {
    const std::size_t made = n - numbered_.size();
    return made < madeRows_ ? makeCell_(column, made) : std::string();
  }
  if (column == 0) return std::to_string(n + 1);
  if (column == 1) return std::to_string(numbered_[n]);
  return {};
}

}  // namespace properties
