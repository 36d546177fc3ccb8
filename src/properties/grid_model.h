// A report grid as a table model: its fixed rows become the column titles, the rest rows
// of the table, turned into text only when a view asks for a cell.
#pragma once

#include <QAbstractTableModel>

#include "properties/grid.h"

class GridModel : public QAbstractTableModel {
 public:
  GridModel(properties::Grid grid, QObject* parent);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  properties::Grid grid_;
};
