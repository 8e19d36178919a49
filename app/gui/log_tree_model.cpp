/*
 * Answers the tree view's questions from the log view's table of nodes. Each index carries its
 * node's number in Nodes() as internal id, and parent, children and texts are looked up through
 * that number. The numbers hold only for the tree they were made from, so Rebuilt has to follow
 * every rebuild before the view asks again.
 */
#include "log_tree_model.h"

namespace tavelin::gui {

LogTreeModel::LogTreeModel(const tavelin::LogView& view, QObject* parent)
    : QAbstractItemModel(parent), view_(view) {}

void LogTreeModel::Rebuilt() {
  beginResetModel();
  endResetModel();
}

const std::vector<int>& LogTreeModel::childrenOf(const QModelIndex& parent) const {
  // The invalid index stands for the invisible root, whose children are the top-level nodes.
  if (!parent.isValid()) return view_.TopLevelNodes();
  return view_.Nodes()[parent.internalId()].Children;
}

QModelIndex LogTreeModel::index(int row, int column, const QModelIndex& parent) const {
  const std::vector<int>& children = childrenOf(parent);
  if (row < 0 || row >= static_cast<int>(children.size()) || column < 0 ||
      column >= columnCount(parent))
    return {};
  return createIndex(row, column, static_cast<quintptr>(children[row]));
}

QModelIndex LogTreeModel::parent(const QModelIndex& child) const {
  if (!child.isValid()) return {};
  const int parentNode = view_.Nodes()[child.internalId()].Parent;
  // A negative parent number marks a top-level node.
  if (parentNode < 0) return {};
  // Position serves as the parent's row among its own siblings. The column is 0 because only that
  // column has children, as rowCount also holds.
  return createIndex(view_.Nodes()[parentNode].Position, 0, static_cast<quintptr>(parentNode));
}

int LogTreeModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid() && parent.column() != 0) return 0;
  return static_cast<int>(childrenOf(parent).size());
}

int LogTreeModel::columnCount(const QModelIndex&) const {
  // The outline has no columns of its own but one text per node; a list of a change
  // without a column layout still shows its rows.
  if (view_.Shape() == LogTreeShape::Outline) return 1;
  return std::max<int>(1, static_cast<int>(view_.Columns().size()));
}

QVariant LogTreeModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const int node = static_cast<int>(index.internalId());
  if (role == Qt::DisplayRole)
    return QString::fromStdString(view_.LogTVGetText(node, index.column()));
  if (role == Qt::ToolTipRole) {
    const std::string tip = view_.LogTVGetToolTip(node, index.column());
    // An empty tip falls through to the invalid value, and Qt then shows no tool tip.
    if (!tip.empty()) return QString::fromStdString(tip);
  }
  return {};
}

QVariant LogTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  const std::vector<LogColumn>& columns = view_.Columns();
  // columnCount reports at least 1 even when Columns() is empty, so section 0 can be asked for
  // without a title to give.
  if (section < 0 || section >= static_cast<int>(columns.size())) return {};
  return QString::fromStdString(columns[section].Title);
}

}  // namespace tavelin::gui
