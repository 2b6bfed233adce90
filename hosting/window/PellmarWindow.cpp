/*
 * Builds the window: menus, the two tabbed lists, the site selector and a two-part status bar. It
 * sends every operator action to actions_, which changes the shared lists_. syncLists() then
 * reloads both models from lists_, restores each list's selection by key and redraws the status
 * bar. Work that finishes on other threads comes back through the posting callback handed to
 * actions_; starts and stops run in order on the one-thread pool supervision_. A follow timer
 * polls for outside changes, and the close box and minimising only emit signals.
 */
#include "PellmarWindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "common/Settings.h"
#include "common/ui/MessageBoxes.h"
#include "common/ui/NoticeQueue.h"
#include "hosting/channel/HostingServices.h"
#include "hosting/supervision/HostingTexts.h"
#include "hosting/window/Icons.h"
#include "hosting/window/NoticeInputDialog.h"
#include "hosting/window/ServerListsModel.h"

namespace orvane::hosting::window {

namespace {

// Fixed width of each of the two status bar parts, each an icon and a text.
constexpr int kStatusPartWidth = 200;

// The length is passed explicitly, so a string_view with no terminating null is read correctly.
QString q(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// Each button gets an object name so it can be found by name.
QPushButton* button(const QString& text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// Without a [SiteDatabase] section the selector holds "전체보기" alone, without a word: most
// installations have no central site table.
SiteList readConfiguredSites() {
    Settings settings("Pellmar");
    if (!SiteSource::configuredIn(settings)) {
        return {};
    }
    return readSites(SiteSource::fromSettings(settings));
}

}  // namespace

PellmarWindow::PellmarWindow(const HostingServices& services, ui::MessageBoxes& boxes,
                             Options options, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowStaysOnTopHint),
      services_(services),
      boxes_(boxes),
      options_(std::move(options)),
      ui_(this, {[this](const QString& text) { notify(text); },
                 [this](const QString& text) { boxes_.warning(QStringLiteral("Pellmar"), text); },
                 [this](const QString& text, std::function<void(bool)> answer) {
                     // "바로 종료" asks Yes or No; a delete asks OK or Cancel.
                     const bool yesNo = text == q(texts::kAskStopNow);
                     const auto reply =
                         boxes_.question(QStringLiteral("Pellmar"), text,
                                         yesNo ? ui::MessageBoxes::Buttons::YesNo
                                               : ui::MessageBoxes::Buttons::OkCancel);
                     // Yes and Ok both count as consent, whichever button set was shown. Any other
                     // reply, such as closing the box, answers false.
                     answer(reply == ui::MessageBoxes::Answer::Yes ||
                            reply == ui::MessageBoxes::Answer::Ok);
                 },
                 [] {}}),
      actions_({services.control, services.notices, ui_, services.log, services.hostAddress,
                services.database,
                [this](std::function<void()> task) {
                    // From any thread: the window's event loop runs the task, then shows the
                    // lists it changed.
                    QMetaObject::invokeMethod(
                        this,
                        [this, task = std::move(task)] {
                            // syncLists runs in the same queued call, right after the task, so the
                            // lists never show the state from before the task's change. Because
                            // the window is the context object, a call still queued when the
                            // window is destroyed is dropped.
                            task();
                            syncLists();
                        },
                        Qt::QueuedConnection);
                },
                [this](std::function<void()> job) { supervision_.start(std::move(job)); }},
               lists_) {
    // Starts and stops wait for their processes (a systemd start for systemctl): one at a time,
    // in the order asked, never on this thread.
    supervision_.setMaxThreadCount(1);
    // A timeout of -1 keeps the single worker thread alive instead of letting it expire when idle.
    supervision_.setExpiryTimeout(-1);
    // Delayed stops count their minutes in options_.minute milliseconds.
    actions_.setMinuteLength(options_.minute);
    setObjectName(QStringLiteral("PellmarWindow"));
    setWindowTitle(QStringLiteral("Pellmar"));
    setWindowIcon(icon(IconKind::Application));
    setMinimumSize(600, 360);
    // The window places the queue's popup and owns the queue; notices last kNoticeMs each.
    notices_ = new ui::NoticeQueue(kNoticeMs, this, this);

    // Both models read the same lists_, one as the server list and one as the status list.
    serverRows_ = new ServerListsModel(lists_, ServerListsModel::Which::Servers, this);
    statusRows_ = new ServerListsModel(lists_, ServerListsModel::Which::Status, this);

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

    // "전체보기" is added before the connect. Filling the empty combo box moves its index from -1 to
    // 0, and doing that after the connect would already start a refresh. The refresh is instead
    // made explicitly next.
    sites_->addItem(q(texts::kAllSites));
    connect(sites_, &QComboBox::currentIndexChanged, this, &PellmarWindow::refresh);
    refresh();
    // The site list comes once the window is up: the central table may be slow to answer, and
    // its error box then stands over the window it belongs to.
    QTimer::singleShot(0, this, &PellmarWindow::loadSites);
    // The lists follow every change of process or registry, whoever made it: a crashed server,
    // one started or deleted through the channel, a port changed on another machine.
    auto* follow = new QTimer(this);
    follow->setObjectName(QStringLiteral("followTimer"));
    connect(follow, &QTimer::timeout, this, &PellmarWindow::follow);
    // Polls every options_.followInterval milliseconds.
    follow->start(options_.followInterval);
    tabs_->setCurrentIndex(0);
    resize(760, 460);
}

PellmarWindow::~PellmarWindow() {
    supervision_.clear();  // jobs not yet begun are dropped; the one under way is waited for
}

void PellmarWindow::buildMenus() {
    QMenu* main = menuBar()->addMenu(QStringLiteral("메 뉴(&M)"));
    main->addAction(QStringLiteral("새로 고침(&N)"), this, &PellmarWindow::refresh);
    main->addAction(QStringLiteral("전체 실행(&A)"), this, &PellmarWindow::startAll);
    shutdownMenu_ = new QMenu(QStringLiteral("전체 종료(&E)"), this);
    shutdownMenu_->setObjectName(QStringLiteral("shutdownMenu"));
    shutdownMenu_->addAction(QStringLiteral("바로 종료"), this, &PellmarWindow::stopNow);
    // Each entry captures its own count, so "5분뒤 종료" calls stopLater(5).
    for (int minutes : {1, 5, 10, 20}) {
        shutdownMenu_->addAction(QStringLiteral("%1분뒤 종료").arg(minutes), this,
                                 [this, minutes] { stopLater(minutes); });
    }
    shutdownMenu_->addSeparator();
    shutdownMenu_->addAction(QStringLiteral("종료  취소"), this, &PellmarWindow::cancelDelayedStop);
    // The menu item opens the same choices as the button "전체종료(&B)".
    main->addMenu(shutdownMenu_);
    // Both entries only emit signals and the window does nothing more itself; whoever is connected
    // decides to hide it or end the program.
    main->addAction(QStringLiteral("창    닫기(&C)"), this, &PellmarWindow::closeRequested);
    main->addSeparator();
    main->addAction(QStringLiteral("종       료(&X)"), this, &PellmarWindow::exitRequested);

    serverMenu_ = menuBar()->addMenu(QStringLiteral("서버메뉴"));
    serverMenu_->addAction(QStringLiteral("실행"), this, &PellmarWindow::startSelected);
    serverMenu_->addAction(QStringLiteral("종료"), this, &PellmarWindow::stopSelected);
    serverMenu_->addAction(QStringLiteral("메세지전송"), this, &PellmarWindow::noticeToSelected);
}

// Rows are read-only and selected whole. Only the status list allows several rows at once. The
// view's own sorting is off: a header click goes to sortBy(), which reorders lists_, so both
// models and the key-based selection stay in step.
QTreeView* PellmarWindow::makeList(ServerListsModel* model, bool multiSelect) {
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
    connect(header, &QHeaderView::sectionClicked, this,
            [this, list](int column) { sortBy(list, column); });
    fitColumns(list);
    return list;
}

// The indicator's direction comes from the rows themselves: the first pair of neighbouring rows
// whose texts differ decides. For example, rows "a", "a", "c" give a < c, so the arrow ascends.
// With fewer than two rows, or all equal, it stays ascending. The texts compare as UTF-8 bytes.
void PellmarWindow::sortBy(QTreeView* list, int column) {
    const bool servers = list == serverList_;
    if (servers) {
        lists_.sortServers(static_cast<std::size_t>(column));
    } else {
        lists_.sortStatus(static_cast<std::size_t>(column));
    }
    syncLists();
    // The arrow shows the order the rows now have (the first sort ascends).
    const auto& model = *static_cast<ServerListsModel*>(list->model());
    Qt::SortOrder order = Qt::AscendingOrder;
    for (int row = 1; row < model.rowCount(); ++row) {
        const int c = model.text(row - 1, column)
                          .toStdString()
                          .compare(model.text(row, column).toStdString());
        if (c != 0) {
            order = c < 0 ? Qt::AscendingOrder : Qt::DescendingOrder;
            break;
        }
    }
    list->header()->setSortIndicatorShown(true);
    list->header()->setSortIndicator(column, order);
}

// Each column takes the largest of the model's width, the view's content hint and the header's
// hint. For example, 80, 120 and 60 give 120.
void PellmarWindow::fitColumns(QTreeView* list) const {
    const auto& model = *static_cast<ServerListsModel*>(list->model());
    for (int c = 0; c < model.columnCount(); ++c) {
        const int width =
            std::max({model.columnWidth(c),
                      static_cast<const QAbstractItemView*>(list)->sizeHintForColumn(c),
                      list->header()->sectionSizeHint(c)});
        list->header()->resizeSection(c, width);
    }
}

QWidget* PellmarWindow::buildServerTab() {
    auto* page = new QWidget(this);
    serverList_ = makeList(serverRows_, false);
    serverList_->setObjectName(QStringLiteral("serverList"));
    // makeList made the list a child of the window; here it moves onto the tab page.
    serverList_->setParent(page);
    auto* add = button(QStringLiteral("서버 등록(&A)..."), "registerButton", page);
    auto* info = button(QStringLiteral("정보 보기(&V)..."), "infoButton", page);
    auto* remove = button(QStringLiteral("서버 삭제(&D)"), "deleteButton", page);
    connect(add, &QPushButton::clicked, this, &PellmarWindow::registerServer);
    connect(info, &QPushButton::clicked, this, &PellmarWindow::showServerInfo);
    connect(remove, &QPushButton::clicked, this, &PellmarWindow::deleteServer);
    connect(serverList_, &QTreeView::doubleClicked, this, &PellmarWindow::showServerInfo);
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

QWidget* PellmarWindow::buildStatusTab() {
    auto* page = new QWidget(this);
    statusList_ = makeList(statusRows_, true);
    statusList_->setObjectName(QStringLiteral("statusList"));
    statusList_->setParent(page);
    // Right-clicking the status list opens the server menu, which acts on the status rows that are
    // selected.
    statusList_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(statusList_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The request's position is in viewport coordinates, so it is mapped from the viewport.
        serverMenu_->popup(statusList_->viewport()->mapToGlobal(at));
    });
    auto* start = button(QStringLiteral("서버 시작(&S)"), "startButton", page);
    auto* stop = button(QStringLiteral("서버 종료(&Q)"), "stopButton", page);
    auto* startAll = button(QStringLiteral("전체실행(&G)"), "startAllButton", page);
    auto* shutdown = button(QStringLiteral("전체종료(&B)"), "shutdownButton", page);
    auto* notice = button(QStringLiteral("전체 메세지(&M)"), "noticeAllButton", page);
    connect(start, &QPushButton::clicked, this, &PellmarWindow::startSelected);
    connect(stop, &QPushButton::clicked, this, &PellmarWindow::stopSelected);
    connect(startAll, &QPushButton::clicked, this, &PellmarWindow::startAll);
    connect(shutdown, &QPushButton::clicked, this, [this, shutdown] {
        // The choices open at the button's top-left corner.
        shutdownMenu_->popup(shutdown->mapToGlobal(QPoint(0, 0)));
    });
    connect(notice, &QPushButton::clicked, this, &PellmarWindow::noticeToAll);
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

void PellmarWindow::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setSizeGripEnabled(false);
    // Part 0 shows the listed count and part 1 the running count, both filled by syncLists().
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
    // The trailing label stretches over the rest of the bar, so the two parts keep their fixed
    // width at the left.
    bar->addWidget(new QLabel(bar), 1);
}

void PellmarWindow::loadSites() {
    // A readSites given in the options replaces the reading from the settings.
    const SiteList list = options_.readSites ? options_.readSites() : readConfiguredSites();
    // An unreadable list is only logged here; the selector entries still come from
    // siteSelector(list).
    if (!list.ok()) {
        services_.log("The site list cannot be read: " + list.error);
    }
    // The first entry, "전체보기", is there already.
    const std::vector<std::string> entries = actions_.siteSelector(list);
    // Starts at 1 because entry 0 is already there; entries {"전체보기", "A", "B"} add A and B.
    for (std::size_t i = 1; i < entries.size(); ++i) {
        sites_->addItem(q(entries[i]));
    }
}

QString PellmarWindow::statusText(int part) const {
    // A part other than 0 or 1 gives an empty string.
    return part >= 0 && part < 2 ? statusTexts_[part]->text() : QString();
}

void PellmarWindow::refresh() {
    // The site is passed by its shown text.
    actions_.refresh(sites_->currentText().toStdString());
    // Fresh rows come in the table's order, sorted by no column.
    serverList_->header()->setSortIndicatorShown(false);
    statusList_->header()->setSortIndicatorShown(false);
    syncLists();
}

void PellmarWindow::follow() {
    // Syncs only on a reported change, so an idle poll leaves the selection and column widths
    // alone.
    if (actions_.refreshIfChanged(sites_->currentText().toStdString())) {
        syncLists();
    }
}

// The selection and the current row are saved as keys before the reload, because rows shift when
// they are added, removed or reordered. For example, a selected key at row 3 comes back at row 2
// once a row above it is removed. Keys no longer present are dropped.
void PellmarWindow::syncLists() {
    struct Kept {
        QTreeView* list;
        std::vector<ConsoleActions::Key> keys;
        std::optional<ConsoleActions::Key> current;
    };
    std::vector<Kept> kept;
    for (QTreeView* list : {serverList_, statusList_}) {
        const auto& model = *static_cast<ServerListsModel*>(list->model());
        const QModelIndex current = list->selectionModel()->currentIndex();
        kept.push_back(
            {list, selected(list),
             current.isValid() ? std::optional(model.key(current.row())) : std::nullopt});
    }
    serverRows_->reload();
    statusRows_->reload();
    for (const Kept& k : kept) {
        auto& model = *static_cast<ServerListsModel*>(k.list->model());
        QItemSelection selection;
        for (const auto& key : k.keys) {
            const int row = model.rowOf(key);
            if (row >= 0) {
                selection.select(model.index(row, 0), model.index(row, model.columnCount() - 1));
            }
        }
        if (k.current) {
            const int row = model.rowOf(*k.current);
            if (row >= 0) {
                // NoUpdate moves the current index without touching the selection; the
                // ClearAndSelect below then replaces whatever selection remains.
                k.list->selectionModel()->setCurrentIndex(model.index(row, 0),
                                                          QItemSelectionModel::NoUpdate);
            }
        }
        k.list->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    }
    fitColumns(serverList_);
    fitColumns(statusList_);

    // Each icon is as high as the label's font, so it matches the line of text.
    const StatusBar bar = lists_.statusBar();
    statusTexts_[0]->setText(q(bar.listed));
    statusTexts_[1]->setText(q(bar.running));
    const int side = statusTexts_[0]->fontMetrics().height();
    statusIcons_[0]->setPixmap(
        icon(bar.listedIcon == ICON_ATTENTION ? IconKind::Attention : IconKind::AllWell)
            .pixmap(side, side));
    statusIcons_[1]->setPixmap(
        icon(bar.runningIcon == ICON_ATTENTION ? IconKind::Attention : IconKind::AllWell)
            .pixmap(side, side));
}

std::vector<ConsoleActions::Key> PellmarWindow::selected(QTreeView* list) const {
    const auto& model = *static_cast<ServerListsModel*>(list->model());
    QList<int> rows;
    for (const QModelIndex& index : list->selectionModel()->selectedRows()) {
        rows.append(index.row());
    }
    // selectedRows() promises no order, so the rows are sorted to give keys in list order.
    std::sort(rows.begin(), rows.end());
    std::vector<ConsoleActions::Key> keys;
    for (int row : rows) {
        keys.push_back(model.key(row));
    }
    return keys;
}

void PellmarWindow::registerServer() {
    // Only one add dialog at a time; asking again brings the open one to the front.
    if (addDialog_) {
        addDialog_->raise();
        addDialog_->activateWindow();
        return;
    }
    const std::optional<ServerForm> first = actions_.prepareAdd();
    if (!first) {
        return;
    }
    // The dialog is modeless, so the window stays usable. Its submissions are checked in
    // addServer().
    addDialog_ = new ServerDialog(ServerDialog::Mode::Add, *first, boxes_, this);
    connect(addDialog_, &ServerDialog::submitted, this, &PellmarWindow::addServer);
    connect(addDialog_, &ServerDialog::closeRequested, this, [this] { dropDialog(addDialog_); });
    addDialog_->show();
}

void PellmarWindow::addServer() {
    const ServerForm form = addDialog_->form();
    const std::string site = sites_->currentText().toStdString();
    // On a problem the dialog stays open and shows it, so the operator can correct the form.
    if (std::optional<FormProblem> p = actions_.registrationProblem(form, site, FormMode::Add)) {
        addDialog_->showProblem(*p);
        return;
    }
    dropDialog(addDialog_);
    actions_.add(form, sites_->currentText().toStdString());
    syncLists();
}

void PellmarWindow::showServerInfo() {
    const std::vector<ConsoleActions::Key> chosen = selected(serverList_);
    // Only the first selected server is used. While an info dialog is open, further requests are
    // ignored.
    if (chosen.empty() || infoDialog_) {
        return;
    }
    const std::optional<ServerForm> first = actions_.prepareInfo(chosen.front());
    if (!first) {
        return;
    }
    // The shown server's site is kept, so modifyServer() uses it even if the selector changes
    // meanwhile.
    infoSite_ = chosen.front().first;
    infoDialog_ = new ServerDialog(ServerDialog::Mode::Info, *first, boxes_, this);
    connect(infoDialog_, &ServerDialog::submitted, this, &PellmarWindow::modifyServer);
    connect(infoDialog_, &ServerDialog::closeRequested, this, [this] { dropDialog(infoDialog_); });
    infoDialog_->show();
}

void PellmarWindow::modifyServer() {
    const ServerForm form = infoDialog_->form();
    if (std::optional<FormProblem> p =
            actions_.registrationProblem(form, infoSite_, FormMode::Info)) {
        infoDialog_->showProblem(*p);
        return;
    }
    dropDialog(infoDialog_);
    actions_.modify(form, infoSite_);
    syncLists();
}

// Called from the dialog's own signals, so deleteLater() defers the deletion until the emitting
// code has returned. Clearing the pointer frees the slot for a new dialog.
void PellmarWindow::dropDialog(QPointer<ServerDialog>& dialog) {
    if (dialog) {
        dialog->hide();
        dialog->deleteLater();
    }
    dialog = nullptr;
}

void PellmarWindow::deleteServer() {
    const std::vector<ConsoleActions::Key> chosen = selected(serverList_);
    if (!chosen.empty()) {
        // The server list allows a single selection, so the first key is the only one.
        actions_.remove(chosen.front());
    }
}

void PellmarWindow::startSelected() {
    actions_.startSelected(selected(statusList_));
    syncLists();
}

void PellmarWindow::stopSelected() {
    actions_.stopSelected(selected(statusList_));
    syncLists();
}

void PellmarWindow::startAll() {
    actions_.startAll();
    syncLists();
}

// A zero delay stops at once; stopLater passes its minutes to the same call.
void PellmarWindow::stopNow() {
    actions_.shutdown(0);
}

void PellmarWindow::stopLater(int minutes) {
    actions_.shutdown(minutes);
}

void PellmarWindow::cancelDelayedStop() {
    actions_.cancelShutdown();
}

std::optional<QString> PellmarWindow::askNotice() {
    // exec() runs a nested event loop, so queued tasks and the follow timer keep running while the
    // dialog is open.
    NoticeInputDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.text();
}

void PellmarWindow::noticeToAll() {
    if (const std::optional<QString> text = askNotice()) {
        // The accepted text is sent as it stands, converted to UTF-8.
        actions_.noticeToAll(text->toStdString());
    }
}

void PellmarWindow::noticeToSelected() {
    if (const std::optional<QString> text = askNotice()) {
        // Goes to the servers selected in the status list.
        actions_.noticeToSelected(text->toStdString(), selected(statusList_));
    }
}

void PellmarWindow::notify(const QString& text) {
    // Every notice is logged, then queued so notices show one after another.
    services_.log(text.toStdString());
    notices_->post(text);
}

void PellmarWindow::closeEvent(QCloseEvent* event) {
    // The close box ends the hosting manager; the hosted servers keep running.
    event->ignore();
    emit exitRequested();
}

void PellmarWindow::changeEvent(QEvent* event) {
    // The base class handles the event first. A minimise then becomes closeRequested, which the
    // desktop shell answers by hiding the window.
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized()) {
        emit closeRequested();
    }
}

}  // namespace orvane::hosting::window
