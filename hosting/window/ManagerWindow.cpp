/*
 * The hosting manager's main window: a site selector over two tabs, one listing registered servers
 * with their details and one their running state. Menus and buttons register, show, change and
 * delete servers, start and stop them, schedule a delayed stop and send notices. Both lists are
 * ServerRowsModels filled by refresh from a registry on the window's own database connection, and
 * actions edit rows in place rather than reloading. Results are logged and queued as notices;
 * problems go to warning boxes. Closing or minimising only emits signals for whoever is connected
 * to them.
 */
#include "ManagerWindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "common/Settings.h"
#include "common/db/Database.h"
#include "common/db/DbError.h"
#include "common/platform/LocalBus.h"
#include "common/ui/MessageBoxes.h"
#include "hosting/channel/HostingServices.h"
#include "hosting/registry/Registry.h"
#include "hosting/registry/ServerForm.h"
#include "hosting/supervision/HostingTexts.h"
#include "hosting/supervision/NoticeBoard.h"
#include "hosting/supervision/ServerControl.h"
#include "hosting/window/Icons.h"
#include "hosting/window/NoticeInputDialog.h"
#include "hosting/window/NoticeQueue.h"
#include "hosting/window/ServerDialog.h"
#include "hosting/window/ServerRowsModel.h"

namespace orvane::hosting::window {

namespace {

constexpr int kStatusPartWidth = 200;
// The combo box's first item and the site checks in refresh and registerServer both use this text.
// Selecting it means an empty site filter, that is, every site.
const QString kAllSites = QString::fromUtf8(texts::kAllSites.data(), texts::kAllSites.size());

// Passes the explicit length, so the text is not cut at an embedded null and needs no terminator.
QString q(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QPushButton* button(const QString& text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// Reads the site list from the program's settings; used only when the options supply no reader.
SiteList readConfiguredSites() {
    Settings settings("Pellmar");
    return readSites(SiteSource::fromSettings(settings));
}

}  // namespace

// The window stays above other windows. The registry works through the window's own database
// connection and the services' host address.
ManagerWindow::ManagerWindow(const HostingServices& services, ui::MessageBoxes& boxes,
                             Options options, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowStaysOnTopHint),
      services_(services),
      boxes_(boxes),
      options_(std::move(options)),
      db_(std::make_unique<db::Database>(services.databaseFile)),
      registry_(std::make_unique<Registry>(*db_, services.hostAddress, services.log)) {
    setObjectName(QStringLiteral("ManagerWindow"));
    setWindowTitle(QStringLiteral("Pellmar"));
    setWindowIcon(icon(IconKind::Application));
    setMinimumSize(600, 360);
    // notify hands each text to this queue after logging it.
    notices_ = new NoticeQueue(this, this);

    serverRows_ = new ServerRowsModel(ServerRowsModel::serverListColumns(), this);
    statusRows_ = new ServerRowsModel(ServerRowsModel::statusListColumns(), this);

    buildMenus();
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    auto* siteRow = new QHBoxLayout;
    sites_ = new QComboBox(central);
    sites_->setObjectName(QStringLiteral("siteSelector"));
    sites_->setToolTip(QStringLiteral("관리사이트를 선택해주세요."));
    sites_->setMinimumWidth(180);
    siteRow->addWidget(new QLabel(QStringLiteral("관리사이트를 선택해주세요."), central));
    siteRow->addWidget(sites_);
    siteRow->addStretch(1);
    layout->addLayout(siteRow);
    tabs_ = new QTabWidget(central);
    tabs_->setObjectName(QStringLiteral("tabs"));
    tabs_->addTab(buildServerTab(), QStringLiteral("서버 정보"));
    tabs_->addTab(buildStatusTab(), QStringLiteral("서버 상태"));
    layout->addWidget(tabs_, 1);
    setCentralWidget(central);
    buildStatusBar();

    // Single-shot, so a delayed stop fires once. Starting it again restarts the count, and
    // cancelDelayedStop can stop it.
    delayTimer_.setSingleShot(true);
    connect(&delayTimer_, &QTimer::timeout, this, &ManagerWindow::stopAllListed);

    // The all-sites item goes in before the signal is connected and before refresh, so the first
    // refresh lists every site and runs only once. loadSites appends the real sites later.
    sites_->addItem(kAllSites);
    connect(sites_, &QComboBox::currentIndexChanged, this, &ManagerWindow::refresh);
    refresh();
    // The site list comes once the window is up: the central table may be slow to answer, and
    // its error box then stands over the window it belongs to.
    QTimer::singleShot(0, this, &ManagerWindow::loadSites);
    tabs_->setCurrentIndex(0);
    resize(760, 460);
}

ManagerWindow::~ManagerWindow() = default;

void ManagerWindow::buildMenus() {
    QMenu* main = menuBar()->addMenu(QStringLiteral("메 뉴(&M)"));
    main->addAction(QStringLiteral("새로 고침(&N)"), this, &ManagerWindow::refresh);
    main->addAction(QStringLiteral("전체 실행(&A)"), this, &ManagerWindow::startAll);
    shutdownMenu_ = new QMenu(QStringLiteral("전체 종료(&E)"), this);
    shutdownMenu_->setObjectName(QStringLiteral("shutdownMenu"));
    shutdownMenu_->addAction(QStringLiteral("바로 종료"), this, &ManagerWindow::stopNow);
    // Each delayed choice captures its own minute count. The lambda's context is this window, so
    // the connection goes when the window does.
    for (int minutes : {1, 5, 10, 20}) {
        shutdownMenu_->addAction(QStringLiteral("%1분뒤 종료").arg(minutes), this,
                                 [this, minutes] { stopLater(minutes); });
    }
    shutdownMenu_->addSeparator();
    shutdownMenu_->addAction(QStringLiteral("종료  취소"), this, &ManagerWindow::cancelDelayedStop);
    // The menu item opens the same choices as the button "전체종료(&B)".
    main->addMenu(shutdownMenu_);
    main->addAction(QStringLiteral("창    닫기(&C)"), this, &ManagerWindow::closeRequested);
    main->addSeparator();
    main->addAction(QStringLiteral("종       료(&X)"), this, &ManagerWindow::exitRequested);

    serverMenu_ = menuBar()->addMenu(QStringLiteral("서버메뉴"));
    serverMenu_->addAction(QStringLiteral("실행"), this, &ManagerWindow::startSelected);
    serverMenu_->addAction(QStringLiteral("종료"), this, &ManagerWindow::stopSelected);
    serverMenu_->addAction(QStringLiteral("메세지전송"), this, &ManagerWindow::noticeToSelected);
}

// Builds a read-only list that selects whole rows and shows no tree decoration. Sorting is left to
// the model, not the view. A header click asks the model to sort by that column and shows the
// returned order as the indicator, which stays hidden until the first click.
QTreeView* ManagerWindow::makeList(ServerRowsModel* model, bool multiSelect) {
    auto* list = new QTreeView(this);
    list->setModel(model);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setItemsExpandable(false);
    list->setAllColumnsShowFocus(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(multiSelect ? QAbstractItemView::ExtendedSelection
                                       : QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSortingEnabled(false);
    QHeaderView* header = list->header();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(false);
    header->setStretchLastSection(false);
    connect(header, &QHeaderView::sectionClicked, this, [model, header](int column) {
        const Qt::SortOrder order = model->sortByColumn(column);
        header->setSortIndicatorShown(true);
        header->setSortIndicator(column, order);
    });
    fitColumns(list);
    return list;
}

// Each column gets the widest of its configured width, its content's size hint and its header's
// size hint, so neither content nor heading is cut. The model must be a ServerRowsModel, since its
// columns are read through a static cast.
void ManagerWindow::fitColumns(QTreeView* list) const {
    const auto& columns = static_cast<ServerRowsModel*>(list->model())->columns();
    for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
        const int width =
            std::max({columns[static_cast<std::size_t>(c)].width,
                      static_cast<const QAbstractItemView*>(list)->sizeHintForColumn(c),
                      list->header()->sectionSizeHint(c)});
        list->header()->resizeSection(c, width);
    }
}

QWidget* ManagerWindow::buildServerTab() {
    auto* page = new QWidget(this);
    serverList_ = makeList(serverRows_, false);
    serverList_->setObjectName(QStringLiteral("serverList"));
    // makeList parents the list to the window; this moves it into the tab's page.
    serverList_->setParent(page);
    auto* add = button(QStringLiteral("서버 등록(&A)..."), "registerButton", page);
    auto* info = button(QStringLiteral("정보 보기(&V)..."), "infoButton", page);
    auto* remove = button(QStringLiteral("서버 삭제(&D)"), "deleteButton", page);
    connect(add, &QPushButton::clicked, this, &ManagerWindow::registerServer);
    connect(info, &QPushButton::clicked, this, &ManagerWindow::showServerInfo);
    connect(remove, &QPushButton::clicked, this, &ManagerWindow::deleteServer);
    connect(serverList_, &QTreeView::doubleClicked, this, &ManagerWindow::showServerInfo);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(info);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(serverList_, 1);
    layout->addLayout(buttons);
    return page;
}

QWidget* ManagerWindow::buildStatusTab() {
    auto* page = new QWidget(this);
    statusList_ = makeList(statusRows_, true);
    statusList_->setObjectName(QStringLiteral("statusList"));
    statusList_->setParent(page);
    statusList_->setContextMenuPolicy(Qt::CustomContextMenu);
    // A right-click opens the same server menu as the menu bar, at the click point mapped from
    // viewport to screen coordinates.
    connect(statusList_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        serverMenu_->popup(statusList_->viewport()->mapToGlobal(at));
    });
    auto* start = button(QStringLiteral("서버 시작(&S)"), "startButton", page);
    auto* stop = button(QStringLiteral("서버 종료(&Q)"), "stopButton", page);
    auto* startAll = button(QStringLiteral("전체실행(&G)"), "startAllButton", page);
    auto* shutdown = button(QStringLiteral("전체종료(&B)"), "shutdownButton", page);
    auto* notice = button(QStringLiteral("전체 메세지(&M)"), "noticeAllButton", page);
    connect(start, &QPushButton::clicked, this, &ManagerWindow::startSelected);
    connect(stop, &QPushButton::clicked, this, &ManagerWindow::stopSelected);
    connect(startAll, &QPushButton::clicked, this, &ManagerWindow::startAll);
    connect(shutdown, &QPushButton::clicked, this, [this, shutdown] {
        // The choices open at the button's top-left corner.
        shutdownMenu_->popup(shutdown->mapToGlobal(QPoint(0, 0)));
    });
    connect(notice, &QPushButton::clicked, this, &ManagerWindow::noticeToAll);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {start, stop, startAll, shutdown, notice}) {
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(statusList_, 1);
    layout->addLayout(buttons);
    return page;
}

void ManagerWindow::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setSizeGripEnabled(false);
    // Two fixed-width parts, registered servers and running servers, each an icon label beside a
    // text label. A final stretching empty label keeps them at the left.
    for (int part = 0; part < 2; ++part) {
        auto* box = new QWidget(bar);
        box->setFixedWidth(kStatusPartWidth);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(4, 0, 4, 0);
        statusIcons_[part] = new QLabel(box);
        statusTexts_[part] = new QLabel(box);
        statusTexts_[part]->setObjectName(QStringLiteral("statusPart%1").arg(part));
        row->addWidget(statusIcons_[part]);
        row->addWidget(statusTexts_[part], 1);
        bar->addWidget(box);
    }
    bar->addWidget(new QLabel(bar), 1);
}

void ManagerWindow::loadSites() {
    // Any sites returned are added even when reading reported an error; the error is then both
    // logged and shown.
    const SiteList list = options_.readSites ? options_.readSites() : readConfiguredSites();
    for (const std::string& site : list.siteIDs) {
        sites_->addItem(q(site));
    }
    if (!list.ok()) {
        services_.log("The site list cannot be read: " + list.error);
        warn(q(list.error));
    }
}

QString ManagerWindow::statusText(int part) const {
    // A part outside 0 and 1 gives an empty string instead of indexing past the two labels.
    return part >= 0 && part < 2 ? statusTexts_[part]->text() : QString();
}

void ManagerWindow::refresh() {
    // Both lists are cleared first, so a failed registry read leaves them empty and the status bar
    // as it was.
    serverRows_->clear();
    statusRows_->clear();
    const QString selected = sites_->currentText();
    const std::string site = selected == kAllSites ? std::string() : selected.toStdString();
    auto rows = registry_->listServers(site);
    if (!rows) {
        warn(q(registry_->lastError()));
        return;
    }
    // Each registry row goes into both models, so row numbers match between the two lists.
    for (const ServerRecord& r : *rows) {
        appendServer(r, services_.control.isServerRunning(r.siteID, r.serverID));
    }
    fitColumns(serverList_);
    fitColumns(statusList_);
    updateStatusBar();
}

void ManagerWindow::appendServer(const ServerRecord& record, bool running) {
    // Validity in the server list is judged against the date at the moment the row is made.
    serverRows_->append(ServerRowsModel::serverListRow(record, db::DbDate::now()));
    statusRows_->append(ServerRowsModel::statusListRow(record, running));
}

void ManagerWindow::updateStatusBar() {
    const int listed = serverRows_->rowCount();
    // Today's date is the first ten characters of the ISO text, compared as a string with column 6
    // of the server list. This follows date order while both are YYYY-MM-DD, and an empty end date
    // counts as expired.
    const QString today = QString::fromStdString(db::DbDate::now().toIso()).left(10);
    int expired = 0;
    for (int row = 0; row < listed; ++row) {
        const QString end = serverRows_->text(row, 6);
        expired += end.isEmpty() || end < today ? 1 : 0;
    }
    // Running servers are the status rows whose state text is RUN, as markRunning and markStopped
    // set it. The second icon warns whenever any listed row is not running.
    const int running = statusRows_->count(ServerRowsModel::kStateColumn, QStringLiteral("RUN"));
    statusTexts_[0]->setText(QStringLiteral("등록 서버 : %1").arg(listed));
    statusTexts_[1]->setText(QStringLiteral("실행 서버 : %1").arg(running));
    // Icons take the text's line height so they line up with the labels.
    const int side = statusTexts_[0]->fontMetrics().height();
    statusIcons_[0]->setPixmap(
        icon(expired > 0 ? IconKind::Attention : IconKind::AllWell).pixmap(side, side));
    statusIcons_[1]->setPixmap(
        icon(running < statusRows_->rowCount() ? IconKind::Attention : IconKind::AllWell)
            .pixmap(side, side));
}

void ManagerWindow::registerServer() {
    // Only one add dialog at a time: a second request brings the open one forward.
    if (addDialog_) {
        addDialog_->raise();
        addDialog_->activateWindow();
        return;
    }
    const QString selected = sites_->currentText();
    const std::string site = selected == kAllSites ? std::string() : selected.toStdString();
    const std::optional<int> port = registry_->nextPort();
    // Without a free port or a known host address, no draft is made and no dialog opens.
    if (!port || services_.hostAddress.empty()) {
        return;
    }
    const ServerRecord draft =
        newServerDraft(site, *port, services_.hostAddress, db::DbDate::now());
    addDialog_ = new ServerDialog(ServerDialog::Mode::Add, draft, boxes_, this);
    connect(addDialog_, &ServerDialog::submitted, this, &ManagerWindow::addServer);
    // Closing goes through dropDialog, which clears the pointer so a later request can open a new
    // dialog.
    connect(addDialog_, &ServerDialog::closeRequested, this, [this] { dropDialog(addDialog_); });
    addDialog_->show();
}

void ManagerWindow::addServer() {
    // The record is copied out before the dialog is dropped, since dropDialog clears addDialog_.
    ServerRecord record = addDialog_->record();
    dropDialog(addDialog_);
    // The port shown in the dialog may have been taken meanwhile.
    const std::optional<int> port = registry_->nextPort();
    if (!port) {
        return;
    }
    record.port = *port;
    record.ipAddr = services_.hostAddress;
    // The new server reaches the lists only after both the registry row and its root group have
    // been added.
    if (!registry_->addServer(record) ||
        !registry_->addRootGroup(record.siteID, record.serverID, record.serverName)) {
        return;
    }
    appendServer(record, services_.control.isServerRunning(record.siteID, record.serverID));
    fitColumns(serverList_);
    fitColumns(statusList_);
    updateStatusBar();
}

void ManagerWindow::showServerInfo() {
    const QModelIndex current = serverList_->selectionModel()->currentIndex();
    // Opens only for a current, selected row, and not while an info dialog is already open. Site
    // and server come from columns 0 and 1.
    if (!serverList_->selectionModel()->hasSelection() || !current.isValid() || infoDialog_) {
        return;
    }
    const std::optional<ServerRecord> record =
        registry_->readServer(serverRows_->text(current.row(), 0).toStdString(),
                              serverRows_->text(current.row(), 1).toStdString());
    if (!record) {
        return;
    }
    infoDialog_ = new ServerDialog(ServerDialog::Mode::Info, *record, boxes_, this);
    connect(infoDialog_, &ServerDialog::submitted, this, &ManagerWindow::modifyServer);
    connect(infoDialog_, &ServerDialog::closeRequested, this, [this] { dropDialog(infoDialog_); });
    infoDialog_->show();
}

void ManagerWindow::modifyServer() {
    const ServerRecord record = infoDialog_->record();
    dropDialog(infoDialog_);
    if (!registry_->modifyServer(record) ||
        !registry_->renameRootGroup(record.siteID, record.serverID, record.serverName)) {
        return;
    }
    const QString site = q(record.siteID);
    const QString server = q(record.serverID);
    // Only columns 2 to 6 are rewritten. Site and server, in columns 0 and 1, are the row's key
    // and do not change here.
    if (auto row = serverRows_->find(site, server)) {
        const ServerRowsModel::Row fresh =
            ServerRowsModel::serverListRow(record, db::DbDate::now());
        for (int column = 2; column <= 6; ++column) {
            serverRows_->setText(*row, column, fresh.texts.value(column));
        }
        serverRows_->setIcon(*row, fresh.icon);
    }
    if (auto row = statusRows_->find(site, server)) {
        statusRows_->setText(*row, ServerRowsModel::kNameColumn, q(record.serverName));
    }
    updateStatusBar();
}

// deleteLater rather than delete, because this runs from the dialog's own signals. Taking the
// pointer by reference clears the member itself.
void ManagerWindow::dropDialog(QPointer<ServerDialog>& dialog) {
    if (dialog) {
        dialog->hide();
        dialog->deleteLater();
    }
    dialog = nullptr;
}

void ManagerWindow::deleteServer() {
    const QModelIndex current = serverList_->selectionModel()->currentIndex();
    if (!serverList_->selectionModel()->hasSelection() || !current.isValid()) {
        return;
    }
    const QString site = serverRows_->text(current.row(), 0);
    const QString server = serverRows_->text(current.row(), 1);
    if (site.isEmpty() || server.isEmpty()) {
        return;
    }
    if (boxes_.question(QStringLiteral("Pellmar"), q(texts::askDelete(server.toStdString())),
                        ui::MessageBoxes::Buttons::OkCancel) != ui::MessageBoxes::Answer::Ok) {
        return;
    }
    // Rows leave the lists only after the control reports that the deletion succeeded.
    if (!services_.control.deleteServer(*registry_, site.toStdString(), server.toStdString())) {
        return;
    }
    if (auto row = serverRows_->find(site, server)) {
        serverRows_->remove(*row);
    }
    if (auto row = statusRows_->find(site, server)) {
        statusRows_->remove(*row);
    }
    updateStatusBar();
    notify(q(texts::deleted(server.toStdString())));
}

QList<int> ManagerWindow::selectedStatusRows() const {
    QList<int> rows;
    for (const QModelIndex& index : statusList_->selectionModel()->selectedRows()) {
        rows.append(index.row());
    }
    // Sorted, so rows are handled top to bottom whatever order they were selected in.
    std::sort(rows.begin(), rows.end());
    return rows;
}

QString ManagerWindow::label(int row) const {
    return q(
        texts::serverLabel(statusRows_->text(row, 1).toStdString(),
                           statusRows_->text(row, ServerRowsModel::kNameColumn).toStdString()));
}

void ManagerWindow::markRunning(int row, int pid) {
    statusRows_->setText(row, ServerRowsModel::kPidColumn, QString::number(pid));
    statusRows_->setText(row, ServerRowsModel::kStateColumn, QStringLiteral("RUN"));
    statusRows_->setIcon(row, icon(IconKind::Running));
}

void ManagerWindow::markStopped(int row) {
    statusRows_->setText(row, ServerRowsModel::kPidColumn, QStringLiteral("0"));
    statusRows_->setText(row, ServerRowsModel::kStateColumn, QStringLiteral("STOP"));
    statusRows_->setIcon(row, icon(IconKind::Stopped));
}

void ManagerWindow::startSelected() {
    for (int row : selectedStatusRows()) {
        const auto started = services_.control.startServer(statusRows_->text(row, 0).toStdString(),
                                                           statusRows_->text(row, 1).toStdString());
        const std::string who = label(row).toStdString();
        // Start status: negative is a failure, zero means the server was already running, and
        // positive means it started with the returned pid.
        if (started.status < 0) {
            notify(q(texts::startFailed(who)));
        } else if (started.status == 0) {
            notify(q(texts::alreadyRunning(who)));
        } else {
            markRunning(row, started.pid);
        }
    }
    updateStatusBar();
}

void ManagerWindow::stopSelected() {
    for (int row : selectedStatusRows()) {
        const int result =
            services_.control.stopServer(*registry_, statusRows_->text(row, 0).toStdString(),
                                         statusRows_->text(row, 1).toStdString());
        const std::string who = label(row).toStdString();
        if (result < 0) {
            notify(q(texts::stopFailed(who)));
            continue;
        }
        // Negative results leave the row as it was. 1 means stopped now; any other non-negative
        // value means the server was not running. Either way the row is marked stopped.
        notify(q(result == 1 ? texts::stopped(who) : texts::alreadyStopped(who)));
        markStopped(row);
    }
    updateStatusBar();
}

// Unlike startSelected, each failure here raises a warning box rather than a notice.
void ManagerWindow::startAll() {
    for (int row = 0; row < statusRows_->rowCount(); ++row) {
        const auto started = services_.control.startServer(statusRows_->text(row, 0).toStdString(),
                                                           statusRows_->text(row, 1).toStdString());
        const std::string who = label(row).toStdString();
        if (started.status < 0) {
            warn(q(texts::startFailed(who)));
        } else if (started.status == 0) {
            notify(q(texts::alreadyRunning(who)));
        } else {
            markRunning(row, started.pid);
        }
    }
    updateStatusBar();
}

void ManagerWindow::stopAllListed() {
    // Failures are counted and reported in one warning after the loop, however many servers
    // failed. The delayed-stop timer also ends here.
    int failures = 0;
    for (int row = 0; row < statusRows_->rowCount(); ++row) {
        const int result =
            services_.control.stopServer(*registry_, statusRows_->text(row, 0).toStdString(),
                                         statusRows_->text(row, 1).toStdString());
        if (result < 0) {
            ++failures;
        } else {
            markStopped(row);
        }
    }
    updateStatusBar();
    if (failures > 0) {
        warn(q(texts::kStopAllFailed));
    }
}

void ManagerWindow::stopNow() {
    if (boxes_.question(QStringLiteral("Pellmar"), q(texts::kAskStopNow)) ==
        ui::MessageBoxes::Answer::Yes) {
        stopAllListed();
    }
}

void ManagerWindow::stopLater(int minutes) {
    // If the notice file cannot be written, a warning is shown, but the stop is still scheduled
    // and every bus window is still posted.
    if (!services_.notices.writeNoticeFile(texts::delayedStopNotice(minutes))) {
        warn(q(texts::kNoticeFileFailed));
    }
    notify(q(texts::delayedStopPopup(minutes)));
    // The delay is minutes times options_.minuteMs. For example, 5 minutes at a minuteMs of 60000
    // gives 300000 ms; choosing again restarts the timer with the new delay.
    delayTimer_.start(minutes * options_.minuteMs);
    services_.notices.postNotice();
}

void ManagerWindow::cancelDelayedStop() {
    if (!delayTimer_.isActive()) {
        notify(q(texts::kNoDelayedStop));
        return;
    }
    delayTimer_.stop();
    notify(q(texts::kDelayedStopCancelled));
}

std::optional<QString> ManagerWindow::askNotice() {
    NoticeInputDialog dialog(this);
    // exec blocks until the dialog closes; anything but acceptance means no notice.
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.text();
}

void ManagerWindow::noticeToAll() {
    const std::optional<QString> text = askNotice();
    if (!text) {
        return;
    }
    // toStdString gives UTF-8, as writeNoticeFile expects. When the write fails, no window is told
    // to reread the file.
    if (!services_.notices.writeNoticeFile(text->toStdString())) {
        warn(q(texts::kNoticeFileFailed));
        return;
    }
    services_.notices.postNotice();
}

void ManagerWindow::noticeToSelected() {
    const std::optional<QString> text = askNotice();
    if (!text) {
        return;
    }
    if (!services_.notices.writeNoticeFile(text->toStdString())) {
        warn(q(texts::kNoticeFileFailed));
    }
    // Only windows present on the bus are posted to, so selected servers that are not running are
    // skipped without a message.
    for (int row : selectedStatusRows()) {
        const std::string title = serverWindowTitle(statusRows_->text(row, 0).toStdString(),
                                                    statusRows_->text(row, 1).toStdString());
        if (LocalBus::exists(title)) {
            services_.notices.postNotice(title);
        }
    }
}

// Every notice is logged as well as queued for display.
void ManagerWindow::notify(const QString& text) {
    services_.log(text.toStdString());
    notices_->post(text);
}

void ManagerWindow::warn(const QString& text) {
    boxes_.warning(QStringLiteral("Pellmar"), text);
}

void ManagerWindow::closeEvent(QCloseEvent* event) {
    // The close box ends the hosting manager; the hosted servers keep running.
    event->ignore();
    emit exitRequested();
}

void ManagerWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Minimising becomes a close request once the base class has handled the state change.
    if (event->type() == QEvent::WindowStateChange && isMinimized()) {
        emit closeRequested();
    }
}

}  // namespace orvane::hosting::window
