#pragma once
// One list of the manager window as a table model: rows of texts, each row one hosted server
// named by its first two columns (SiteID, ServerID), with an icon in the first column. Both
// lists, the server list and the status list, are such a model with their own columns.
//
// Sorting follows a click on a column heading: the rows are ordered by that column's text,
// compared byte by byte in the wire code page, and the model keeps one direction that flips on
// every click (ascending first), whatever column is clicked.
//
// A Qt model: created, used and destroyed on the GUI thread.

#include <QAbstractTableModel>
#include <QIcon>
#include <QStringList>
#include <optional>
#include <vector>

#include "hosting/protocol/ServerRecord.h"

namespace orvane::hosting::window {

class ServerRowsModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    struct Column {
        QString title;
        int width;  // the least width of the column, in pixels
    };
    struct Row {
        QStringList texts;
        QIcon icon;
    };

    // The server list: 관리Site, 서버ID, 서버명, 사용자수, PORT, 등록일, 유효기한.
    static std::vector<Column> serverListColumns();
    // The status list: 관리Site, 서버ID, 서버명, PID, 상태.
    static std::vector<Column> statusListColumns();
    // The rows of one server in either list; `today` decides whether it has expired.
    static Row serverListRow(const ServerRecord& record, const db::DbDate& today);
    static Row statusListRow(const ServerRecord& record, bool running);
    // The status list's columns.
    static constexpr int kPidColumn = 3;
    static constexpr int kStateColumn = 4;
    static constexpr int kNameColumn = 2;

    explicit ServerRowsModel(std::vector<Column> columns, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    const std::vector<Column>& columns() const { return columns_; }

    void clear();
    void append(Row row);
    // The row of the server, or nothing.
    std::optional<int> find(const QString& siteID, const QString& serverID) const;
    void remove(int row);
    QString text(int row, int column) const;
    void setText(int row, int column, const QString& text);
    void setIcon(int row, const QIcon& icon);
    // How many rows read `text` in `column`.
    int count(int column, const QString& text) const;

    // Sorts by the column's text in the current direction, then flips the direction. Returns
    // the order just used.
    Qt::SortOrder sortByColumn(int column);

  private:
    const std::vector<Column> columns_;
    std::vector<Row> rows_;
    bool ascending_ = true;  // the direction of the next sort
};

}  // namespace orvane::hosting::window
