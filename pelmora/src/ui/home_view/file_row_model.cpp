/*
 * Serves the rows to QML views by role and brings them to a new list with the smallest
 * notifications it can. update() first checks that the staying rows keep their order; if not, it
 * resets the model. Otherwise it removes the rows that are gone, then walks the new list, changing
 * or inserting rows.
 */
#include "ui/home_view/file_row_model.h"

#include <unordered_set>

namespace pelmora {

int FileRowModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: only the invalid root index has rows, and a row has no children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant FileRowModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
    const Row& row = rows_[static_cast<size_t>(index.row())];
    switch (role) {
        case PathRole:
            return row.path;
        case NameRole:
            return row.name;
        case KindRole:
            return QVariant::fromValue(row.kind);
        case StatusRole:
            return row.status;
        case OutputNameRole:
            return row.outputName;
        default:
            return {};
    }
}

QHash<int, QByteArray> FileRowModel::roleNames() const {
    return {{PathRole, "path"},
            {NameRole, "name"},
            {KindRole, "kind"},
            {StatusRole, "status"},
            {OutputNameRole, "outputName"}};
}

void FileRowModel::update(std::vector<Row> next) {
    std::unordered_set<QString> kept;
    for (const Row& row : next) kept.insert(row.path);
    std::unordered_set<QString> old;
    for (const Row& row : rows_) old.insert(row.path);
    // The rows that stay must keep their order; a list reordered otherwise is shown anew.
    std::vector<const QString*> stayingOld;
    // Both lists point into rows_ and next, so neither may change until the order has been
    // compared.
    std::vector<const QString*> stayingNew;
    for (const Row& row : rows_) {
        if (kept.count(row.path) != 0) stayingOld.push_back(&row.path);
    }
    for (const Row& row : next) {
        if (old.count(row.path) != 0) stayingNew.push_back(&row.path);
    }
    // A set smaller than next means that a path occurs twice; rows could then not be matched by
    // path, so the model is reset.
    bool sameOrder = stayingOld.size() == stayingNew.size() && kept.size() == next.size();
    for (size_t i = 0; sameOrder && i < stayingOld.size(); ++i) {
        sameOrder = *stayingOld[i] == *stayingNew[i];
    }
    if (!sameOrder) {
        beginResetModel();
        rows_ = std::move(next);
        endResetModel();
        return;
    }
    // Backwards, so that an erased row does not shift the indexes still to be visited.
    for (int i = rowCount() - 1; i >= 0; --i) {
        if (kept.count(rows_[static_cast<size_t>(i)].path) != 0) continue;
        beginRemoveRows({}, i, i);
        rows_.erase(rows_.begin() + i);
        endRemoveRows();
    }
    // What is left is in the order of `next`: walk both, inserting the paths that are new.
    for (size_t i = 0; i < next.size(); ++i) {
        const int at = static_cast<int>(i);
        if (i < rows_.size() && rows_[i].path == next[i].path) {
            if (!(rows_[i] == next[i])) {
                rows_[i] = std::move(next[i]);
                // Without a list of roles, the signal tells views to read every role of the row
                // again.
                emit dataChanged(index(at), index(at));
            }
            continue;
        }
        // With rows A, C and next A, B, C, position 1 holds C instead of B, so B is inserted
        // there; C moves to 2, where the next step finds it.
        beginInsertRows({}, at, at);
        rows_.insert(rows_.begin() + at, std::move(next[i]));
        endInsertRows();
    }
}

}  // namespace pelmora
