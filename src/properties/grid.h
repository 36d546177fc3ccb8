// The cells of one text grid of the properties report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace properties {

class Grid {
 public:
  explicit Grid(int columns, int fixedRows = 0) : columns_(columns), fixedRows_(fixedRows) {}

  int Columns() const { return columns_; }
  // Rows at the top that stay in place as column titles.
  int FixedRows() const { return fixedRows_; }
  std::size_t RowCount() const { return rows_.size() + numbered_.size() + madeRows_; }
  // "" for a cell that was never filled or lies outside the grid.
  std::string Cell(int column, std::size_t row) const;

  void AddRow(std::vector<std::string> cells) { rows_.push_back(std::move(cells)); }
  // Rows (n, value) after the rows added, n counting from 1. Peak envelopes run to millions
  // of values: they are kept as numbers and turned into text only when a cell is shown.
  void SetNumberedValues(std::vector<std::int64_t> values) { numbered_ = std::move(values); }
  // `count` rows after those, each cell made by `cell(column, row)` (row counting from 0)
  // when it is shown: a chunk of a million records gives a grid of no more than its bytes.
  using CellMaker = std::function<std::string(int column, std::size_t row)>;
  void SetMadeRows(std::size_t count, CellMaker cell) {
    madeRows_ = count;
    makeCell_ = std::move(cell);
  }

 private:
  int columns_;
  int fixedRows_;
  std::vector<std::vector<std::string>> rows_;
  std::vector<std::int64_t> numbered_;
  std::size_t madeRows_ = 0;
  CellMaker makeCell_;
};

}  // namespace properties
