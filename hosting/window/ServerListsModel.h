#pragma once
// One of the Pellmar window's two lists as a table model: the rows of the ServerLists the core
// keeps (the server list or the status list), their column titles and least widths, the row
// icons and the lists' text background. It holds no rows of its own: after the core has
// changed the lists, reload() shows them again.
//
// A Qt model: created, used and destroyed on the GUI thread; the lists are borrowed and
// outlive it.

#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>

#include "hosting/console/ServerLists.h"

namespace orvane::hosting::window {

class ServerListsModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    enum class Which { Servers, Status };
    static constexpr int kNameColumn = 2;
    static constexpr int kPidColumn = 3;    // status list
    static constexpr int kStateColumn = 4;  // status list

    ServerListsModel(const ServerLists& lists, Which which, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    Which which() const { return which_; }
    // The least width of a column, in pixels.
    int columnWidth(int column) const;
    QString text(int row, int column) const;
    // The SiteID and ServerID of a row.
    std::pair<std::string, std::string> key(int row) const;
    // The row of a server, or -1.
    int rowOf(const std::pair<std::string, std::string>& key) const;

    // The lists changed: show them again.
    void reload();

  private:
    const ServerLists& lists_;
    const Which which_;
    mutable QHash<int, QIcon> icons_;  // drawn once per kind
};

}  // namespace orvane::hosting::window
