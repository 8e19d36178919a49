// The log tree's Qt model: it only asks the log view model for rows and cell texts when the
// tree paints; the nodes hold row indexes, never texts.
#pragma once

#include <QAbstractItemModel>

#include "log/log_view.h"

namespace tavelin::gui {

class LogTreeModel : public QAbstractItemModel {
  Q_OBJECT

 public:
  LogTreeModel(const tavelin::LogView& view, QObject* parent);

  // The log view built its tree anew: every index is stale.
  void Rebuilt();

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  const std::vector<int>& childrenOf(const QModelIndex& parent) const;

  const tavelin::LogView& view_;
};

}  // namespace tavelin::gui
