/*
 * Presents one of the two lists that a borrowed ServerLists keeps as a flat table, reading every
 * cell straight from that object instead of copying rows. Which picks the list, and every count,
 * text, header title and width goes through the same Servers-or-Status choice. text() checks
 * bounds, and data(), key() and rowOf() all read cells through it. Icons are made on first use and
 * cached per icon code. Because the model owns no rows, the core must change the lists first and
 * then call reload() so that attached views ask for the rows again.
 */
#include "ServerListsModel.h"

#include <QBrush>
#include <QColor>

#include "hosting/window/Icons.h"

namespace orvane::hosting::window {

namespace {

// The lists' text background.
const QColor kTextBackground(255, 255, 204);

// Maps a list's icon code to the icon drawn for it; ICON_VALID and any code not listed here fall
// back to the valid-server icon.
IconKind iconKind(int listIcon) {
    switch (listIcon) {
        case ICON_RUNNING:
            return IconKind::Running;
        case ICON_EXPIRED:
            return IconKind::ServerExpired;
        case ICON_ATTENTION:
            return IconKind::Attention;
        case ICON_ALL_WELL:
            return IconKind::AllWell;
        case ICON_NOT_RUNNING:
            return IconKind::Stopped;
        case ICON_VALID:
        default:
            return IconKind::ServerValid;
    }
}

QString q(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

}  // namespace

ServerListsModel::ServerListsModel(const ServerLists& lists, Which which, QObject* parent)
    : QAbstractTableModel(parent), lists_(lists), which_(which) {}

int ServerListsModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) {
        return 0;
    }
    return static_cast<int>(which_ == Which::Servers ? lists_.servers().size()
                                                     : lists_.status().size());
}

int ServerListsModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid()) {
        return 0;
    }
    return static_cast<int>(which_ == Which::Servers ? kServerColumns.size()
                                                     : kStatusColumns.size());
}

QString ServerListsModel::text(int row, int column) const {
    // A row or column out of range gives an empty string, so key() of a missing row is a pair of
    // empty strings rather than a read past the list.
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) {
        return {};
    }
    const auto r = static_cast<std::size_t>(row);
    const auto c = static_cast<std::size_t>(column);
    return q(which_ == Which::Servers ? lists_.servers()[r].columns[c]
                                      : lists_.status()[r].columns[c]);
}

std::pair<std::string, std::string> ServerListsModel::key(int row) const {
    return {text(row, 0).toStdString(), text(row, 1).toStdString()};
}

// Linear scan comparing the first two columns' texts; the first row that matches wins.
int ServerListsModel::rowOf(const std::pair<std::string, std::string>& key) const {
    for (int row = 0; row < rowCount(); ++row) {
        if (this->key(row) == key) {
            return row;
        }
    }
    return -1;
}

QVariant ServerListsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const auto r = static_cast<std::size_t>(index.row());
    switch (role) {
        case Qt::DisplayRole:
            return text(index.row(), index.column());
        case Qt::DecorationRole:
            if (index.column() != 0) {
                return {};
            }
            {
                // The icon is drawn only the first time its code is asked for and is then kept in
                // the mutable cache, so later repaints of rows with the same code reuse it.
                const int kind =
                    which_ == Which::Servers ? lists_.servers()[r].icon : lists_.status()[r].icon;
                auto it = icons_.find(kind);
                if (it == icons_.end()) {
                    it = icons_.insert(kind, icon(iconKind(kind)));
                }
                return *it;
            }
        case Qt::BackgroundRole:
            return QBrush(kTextBackground);
        default:
            return {};
    }
}

QVariant ServerListsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= columnCount()) {
        return {};
    }
    const auto s = static_cast<std::size_t>(section);
    return QString::fromUtf8(which_ == Which::Servers ? kServerColumns[s].title
                                                      : kStatusColumns[s].title);
}

int ServerListsModel::columnWidth(int column) const {
    if (column < 0 || column >= columnCount()) {
        return 0;
    }
    const auto c = static_cast<std::size_t>(column);
    return which_ == Which::Servers ? kServerColumns[c].width : kStatusColumns[c].width;
}

// An empty reset is enough: the rows already live in the borrowed lists, and the reset tells views
// to drop what they hold and ask again.
void ServerListsModel::reload() {
    beginResetModel();
    endResetModel();
}

}  // namespace orvane::hosting::window
