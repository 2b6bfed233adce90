/*
 * Holds the rows of one manager-window list as copied texts plus an icon, built from server
 * records by the static row builders and then edited in place by row number. Every row change is
 * wrapped in the matching Qt begin/end or dataChanged notification, so attached views stay in
 * step. Rows are identified by the SiteID and ServerID texts in columns 0 and 1, which find()
 * relies on. Sorting reorders the stored rows themselves and moves persistent indexes, such as a
 * view's selection, along with their rows.
 */
#include "ServerRowsModel.h"

#include <QBrush>
#include <QColor>
#include <algorithm>
#include <cstdio>

#include "common/CodePage.h"
#include "hosting/registry/ServerForm.h"
#include "hosting/window/Icons.h"

namespace orvane::hosting::window {

namespace {

// The lists' text background.
const QColor kTextBackground(255, 255, 204);

// An empty date gives an empty cell; any other date is zero-padded to four, two and two digits,
// joined by dashes.
QString day(const db::DbDate& date) {
    if (date.empty()) {
        return {};
    }
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return QString::fromLatin1(text);
}

QString q(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

}  // namespace

std::vector<ServerRowsModel::Column> ServerRowsModel::serverListColumns() {
    return {{QStringLiteral("관리Site"), 120}, {QStringLiteral("서버ID"), 60},
            {QStringLiteral("서버명"), 120},   {QStringLiteral("사용자수"), 75},
            {QStringLiteral("PORT"), 45},      {QStringLiteral("등록일"), 75},
            {QStringLiteral("유효기한"), 75}};
}

std::vector<ServerRowsModel::Column> ServerRowsModel::statusListColumns() {
    return {{QStringLiteral("관리Site"), 120},
            {QStringLiteral("서버ID"), 100},
            {QStringLiteral("서버명"), 120},
            {QStringLiteral("PID"), 60},
            {QStringLiteral("상태"), 90}};
}

// The expiry icon comes from comparing the record's end date with the caller's today, so the same
// record can show a different icon when built on a later day.
ServerRowsModel::Row ServerRowsModel::serverListRow(const ServerRecord& r,
                                                    const db::DbDate& today) {
    return {{q(r.siteID), q(r.serverID), q(r.serverName), QString::number(r.userCount),
             QString::number(r.port), day(r.startDate), day(r.endDate)},
            icon(hasExpired(r.endDate, today) ? IconKind::ServerExpired : IconKind::ServerValid)};
}

ServerRowsModel::Row ServerRowsModel::statusListRow(const ServerRecord& r, bool running) {
    return {{q(r.siteID), q(r.serverID), q(r.serverName), QString::number(r.pid),
             running ? QStringLiteral("RUN") : QStringLiteral("STOP")},
            icon(running ? IconKind::Running : IconKind::Stopped)};
}

ServerRowsModel::ServerRowsModel(std::vector<Column> columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(std::move(columns)) {}

int ServerRowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ServerRowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant ServerRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
        case Qt::DisplayRole:
            // QStringList::value returns an empty string for a column past the row's texts, so
            // short rows show blank cells.
            return row.texts.value(index.column());
        case Qt::DecorationRole:
            return index.column() == 0 ? QVariant(row.icon) : QVariant();
        case Qt::BackgroundRole:
            return QBrush(kTextBackground);
        default:
            return {};
    }
}

QVariant ServerRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= columnCount()) {
        return {};
    }
    return columns_[static_cast<std::size_t>(section)].title;
}

void ServerRowsModel::clear() {
    beginResetModel();
    rows_.clear();
    endResetModel();
}

// The insert notifications around the push let views add the single new row without a full reset.
void ServerRowsModel::append(Row row) {
    const int at = rowCount();
    beginInsertRows({}, at, at);
    rows_.push_back(std::move(row));
    endInsertRows();
}

std::optional<int> ServerRowsModel::find(const QString& siteID, const QString& serverID) const {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].texts.value(0) == siteID && rows_[i].texts.value(1) == serverID) {
            return static_cast<int>(i);
        }
    }
    return std::nullopt;
}

void ServerRowsModel::remove(int row) {
    if (row < 0 || row >= rowCount()) {
        return;
    }
    beginRemoveRows({}, row, row);
    rows_.erase(rows_.begin() + row);
    endRemoveRows();
}

QString ServerRowsModel::text(int row, int column) const {
    if (row < 0 || row >= rowCount()) {
        return {};
    }
    return rows_[static_cast<std::size_t>(row)].texts.value(column);
}

// A row may carry fewer texts than there are columns, so the list is padded with empty strings up
// to the column before writing, and only that cell's display role is reported as changed.
void ServerRowsModel::setText(int row, int column, const QString& text) {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) {
        return;
    }
    QStringList& texts = rows_[static_cast<std::size_t>(row)].texts;
    while (texts.size() <= column) {
        texts.append(QString());
    }
    texts[column] = text;
    emit dataChanged(index(row, column), index(row, column), {Qt::DisplayRole});
}

void ServerRowsModel::setIcon(int row, const QIcon& icon) {
    if (row < 0 || row >= rowCount()) {
        return;
    }
    rows_[static_cast<std::size_t>(row)].icon = icon;
    emit dataChanged(index(row, 0), index(row, 0), {Qt::DecorationRole});
}

// Compares the exact text, so counting RUN in the state column counts the running servers; a row
// too short for the column only counts when the text sought is empty.
int ServerRowsModel::count(int column, const QString& text) const {
    return static_cast<int>(std::count_if(
        rows_.begin(), rows_.end(), [&](const Row& r) { return r.texts.value(column) == text; }));
}

Qt::SortOrder ServerRowsModel::sortByColumn(int column) {
    // The direction is flipped before sorting, so it alternates on each call whatever column is
    // passed; the first call sorts ascending.
    const bool ascending = ascending_;
    ascending_ = !ascending_;
    // The texts as the wire writes them, compared as unsigned bytes.
    std::vector<std::pair<std::string, std::size_t>> keys;
    keys.reserve(rows_.size());
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        keys.emplace_back(CodePage::toWire(rows_[i].texts.value(column).toStdString()), i);
    }
    // The stable sort keeps rows with equal keys in their previous order; std::string::compare
    // orders char bytes as unsigned, so bytes from 0x80 up sort after ASCII.
    std::stable_sort(keys.begin(), keys.end(), [ascending](const auto& a, const auto& b) {
        const int order = a.first.compare(b.first);
        return ascending ? order < 0 : order > 0;
    });
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<Row> sorted;
    sorted.reserve(rows_.size());
    // newRowOf maps each old row number to its new one: texts b, a, b sorted ascending give keys
    // a(1), b(0), b(2) and newRowOf 1, 0, 2.
    std::vector<int> newRowOf(rows_.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        sorted.push_back(std::move(rows_[keys[i].second]));
        newRowOf[keys[i].second] = static_cast<int>(i);
    }
    rows_ = std::move(sorted);
    // The selection follows its rows to their new places.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& old : before) {
        after.append(index(newRowOf[static_cast<std::size_t>(old.row())], old.column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    return ascending ? Qt::AscendingOrder : Qt::DescendingOrder;
}

}  // namespace orvane::hosting::window
