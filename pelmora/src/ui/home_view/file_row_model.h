#pragma once

#include <QAbstractListModel>
#include <QQmlEngine>
#include <QString>
#include <vector>

namespace pelmora {

// The listed files as the screen's two lists show them, one row per file in list order: the
// control panel's file list reads the path and name, the results area every role. Updates are
// applied row by row (inserted, removed, changed), so a view keeps its scroll position and its
// delegates when a setting changes or a file finishes.
class FileRowModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The screen's rows are made by Home")

  public:
    // How a result row looks.
    enum class Kind { Pending, Success, Failure };
    Q_ENUM(Kind)

    enum Role { PathRole = Qt::UserRole + 1, NameRole, KindRole, StatusRole, OutputNameRole };

    struct Row {
        QString path;
        QString name;
        Kind kind = Kind::Pending;
        QString status;
        QString outputName;

        bool operator==(const Row&) const = default;
    };

    explicit FileRowModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const std::vector<Row>& rows() const { return rows_; }
    // Brings the rows to `next`. Paths are unique and the files keep their order, so rows whose
    // path is gone are removed, new paths are inserted where they stand, and the rest change in
    // place.
    void update(std::vector<Row> next);

  private:
    std::vector<Row> rows_;
};

}  // namespace pelmora
