// manager_bench [--members 10000] [--departments 500] [--changes 1000]
//
// The organisation-chart editor against the real Pellmar and OrvaneServer of this build's bin
// folder, in a temporary folder on loopback ports:
//   - opening: the seconds from the window's start to the filled tree (GROUPMAP_END handled),
//     then the first paint of that tree and one round trip of the event loop (responsive);
//   - an edit session: as many changes as asked (member adds through the add dialog, one-step
//     moves, deletes, moves to the top), each sent as it is made, then 편집적용: the seconds
//     from the first change to LOAD_OK, and from LOAD_END to LOAD_OK.
// Pellmar and the server are killed by pid at the end. Build it optimised (cmake --preset
// release); without a display it runs on the offscreen platform.

#include <signal.h>
#include <sys/wait.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "FreePort.h"
#include "LogWait.h"
#include "ProgramSpawn.h"
#include "common/NumberText.h"
#include "common/Settings.h"
#include "common/db/Database.h"
#include "common/db/OrganisationRows.h"
#include "common/db/Schema.h"
#include "common/platform/LocalBus.h"
#include "common/ui/Decoration.h"
#include "common/ui/HeadlessMessageBoxes.h"
#include "hosting/client/HostingClient.h"
#include "hosting/protocol/HostingCommand.h"
#include "hosting/protocol/ServerRecord.h"
#include "manager/window/AddDialog.h"
#include "manager/window/ChartView.h"
#include "manager/window/ChartWindow.h"
#include "manager/window/MemberForm.h"

namespace {

using namespace orvane;
using namespace orvane::manager;
using Clock = std::chrono::steady_clock;

// Site and server IDs used for the seeded rows, the START_SERVER target, the server's bus name and
// the member count at the end, so all four agree.
const db::SiteKey kSite{"benchsite", "s1"};

// Uses the steady clock, so a change of the system time during a run does not bend the figures.
double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Ten departments at the top, the others below them (two more digits per level).
std::vector<std::string> departmentCodes(int departments) {
    // Codes are built as "00" plus two digits per level. With departments=13, top is 10 and gives
    // "0000".."0009", then d=10,11,12 give "000000", "000100", "000200". Each of these is a child
    // of "0000" because the parent digits come from (d - top) % top and the index from (d - top) /
    // top. Another example: d=25 gives "000501" under "0005".
    std::vector<std::string> codes;
    // With fewer than ten departments every code is a top department and the second loop never
    // runs, so its modulo by top is never reached with top zero.
    const int top = std::min(10, departments);
    char id[32];
    for (int t = 0; t < top; ++t) {
        std::snprintf(id, sizeof id, "00%02d", t);
        codes.push_back(id);
    }
    for (int d = top; d < departments; ++d) {
        std::snprintf(id, sizeof id, "00%02d%02d", (d - top) % top, (d - top) / top);
        codes.push_back(id);
    }
    return codes;
}

// Everything is written inside one BEGIN/COMMIT transaction. The server row carries the port main
// reserved for the server, and group "00" is the root all department codes start with.
void seed(const std::filesystem::path& file, int members, int departments, int port) {
    db::Database db(file, db::Database::Mode::Create);
    db::schema::create(db);
    db.execute("BEGIN");
    db::OrganisationRows rows(db, kSite);
    db::ServerRow server;
    server.serverName = "벤치서버";
    server.userCount = 1000;
    server.port = port;
    server.groupVersion = "1";
    server.open = true;
    rows.addServerInfo(server);
    rows.addGroup("00", "벤치서버", 0);
    std::vector<std::string> codes = departmentCodes(departments);
    for (std::size_t d = 0; d < codes.size(); ++d) {
        // The third argument is the department's index, so departments keep their generated order.
        rows.addGroup(codes[d], "부서" + std::to_string(d + 1), static_cast<int>(d));
    }
    for (int m = 1; m <= members; ++m) {
        char id[16];
        std::snprintf(id, sizeof id, "m%05d", m);
        db::MemberRow row;
        row.userID = id;
        row.userName = "사원" + std::to_string(m);
        row.passwd = "pw";
        row.email = std::string(id) + "@example.com";
        // Members go round robin over the departments. With 10000 members and 500 departments,
        // member m goes to codes[(m-1) % 500], which puts 20 in each.
        row.groupID = codes[static_cast<std::size_t>(m - 1) % codes.size()];
        row.position = m;
        rows.addMember(row);
    }
    db.execute("COMMIT");
}

// Runs the event loop until `done` or the bound; false on the bound.
template <class Pred>
bool spinUntil(Pred done, int boundMs) {
    // processEvents handles events for at most 10 ms per call, so the bound is checked about that
    // often. A long event handler can still overshoot it.
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > boundMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Counts the node itself plus every descendant, so the printed tree items include the root.
int countNodes(const ChartNode& node) {
    int n = 1;
    for (const auto& c : node.children) {
        n += countNodes(*c);
    }
    return n;
}

// The departments and members of the tree, in display order.
void collect(ChartNode& node, std::vector<ChartNode*>& departments,
             std::vector<ChartNode*>& members) {
    // Depth-first in child order. The node passed in is not added, but the children of members are
    // walked too.
    for (const auto& c : node.children) {
        (c->isMember() ? members : departments).push_back(c.get());
        collect(*c, departments, members);
    }
}

}  // namespace

int main(int argc, char** argv) {
    int members = 10000, departments = 500, changes = 1000;
    // Options are read in name/value pairs, so a lone trailing argument is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        int* target = a == "--members"       ? &members
                      : a == "--departments" ? &departments
                      : a == "--changes"     ? &changes
                                             : nullptr;
        // An unknown name, a value outside 1..1000000, or more than 990 departments ends the run
        // with exit code 2.
        if (target == nullptr || !parseNumber(argv[i + 1], 1, 1000000, *target) ||
            (target == &departments && departments > 990)) {
            std::fprintf(stderr,
                         "usage: manager_bench [--members N] [--departments N] [--changes N]\n");
            return 2;
        }
    }
    char pattern[] = "/tmp/manager-bench-XXXXXX";
    // Holds the database, the settings, the runtime folder and pellmar.txt, and is removed at the
    // end.
    const std::filesystem::path home = ::mkdtemp(pattern);
    std::filesystem::create_directories(home / "run");
    ::setenv("ORVANE_HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    ::setenv("ORVANE_RUNTIME_DIR", (home / "run").c_str(), 1);
    // Created after the environment variables above are set, and before anything is spawned.
    Settings settings("OrvaneServer");
    settings.setString("DeskTop", "Version", "B601");
    settings.setInt("OPTION", "HIDEDLG", 1);

    const std::uint16_t serverPort = test::freeLoopbackPort();
    const std::uint16_t pellmarPort = test::freeLoopbackPort();
    // Seeding must finish before Pellmar starts the server that reads this database.
    seed(home / "OrvaneDB.db", members, departments, serverPort);

    // The servers run headless; the editor gets a platform of its own below.
    const bool display = std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY");
    // Pellmar runs from the temporary home, and its output goes to pellmar.txt there.
    pid_t pellmar =
        test::spawnProgram("Pellmar", {"--headless", "--port", std::to_string(pellmarPort)}, home,
                           home / "pellmar.txt");
    int serverPid = 0;
    hosting::HostingClient control;
    // Each connect attempt waits up to 500 ms, and attempts repeat for up to 30 s. The control
    // connection is used only when Pellmar was spawned.
    const bool up = pellmar > 0 && test::waitUntil(
                                       [&] {
                                           return control.connect("127.0.0.1", pellmarPort,
                                                                  std::chrono::milliseconds(500));
                                       },
                                       std::chrono::seconds(30));
    // START_SERVER names the seeded site and server. The reply counts only if it comes within 60 s
    // and carries the same command, and then its body gives the server's pid.
    if (up && control.send(hosting::HostingHeader::forTarget(hosting::START_SERVER, kSite.siteID,
                                                             kSite.serverID))) {
        if (auto started = control.receive(std::chrono::seconds(60));
            started && started->command() == hosting::START_SERVER) {
            serverPid = hosting::ServerRecord::decode(started->body).pid;
        }
    }
    // With kSite this is "benchsite_OrvaneServer(s1)", the name whose presence on the local bus
    // shows the server is up.
    const std::string serverWindow = kSite.siteID + "_OrvaneServer(" + kSite.serverID + ")";
    // Stays 1 on every path except the final check, so any early failure exits non-zero.
    int rc = 1;
    if (serverPid <= 0 || !test::waitUntil([&] { return LocalBus::exists(serverWindow); },
                                           std::chrono::seconds(60))) {
        std::fprintf(stderr, "Pellmar or the server did not start (see %s)\n", home.c_str());
    } else {
        // The third argument 0 keeps a QT_QPA_PLATFORM that is already set.
        if (!display) {
            ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        }
        // Constructed only after the servers are up, and after the platform variable is chosen,
        // because Qt picks its platform when the application is built.
        QApplication app(argc, argv);
        ui::Decoration::apply(app);
        bool saved = false;
        // saved latches true once any message-box line contains that text, and it is what the
        // apply step waits for.
        ui::HeadlessMessageBoxes boxes([&](const QString& line) {
            saved = saved || line.contains(QStringLiteral("성공적으로 저장"));
        });
        NoInfoViews views;
        // The window talks to Pellmar's port for the seeded site and server, and PeerPrograms gets
        // the server's bus name and the Pellmar program path.
        LinkTarget target{"127.0.0.1", pellmarPort, kSite.siteID, kSite.serverID};
        ChartWindow window(target, PeerPrograms(serverWindow, ORVANE_BIN_DIR "/Pellmar", {}), boxes,
                           views);
        bool loaded = false;
        QObject::connect(&window.session(), &ChartSession::chartLoaded, [&] { loaded = true; });

        // Opening, with a 5 ms ticker whose longest gap is how long the window was unable to
        // react while the chart arrived.
        QElapsedTimer sinceTick;
        // sinceTick.restart() returns the time since the previous tick. With a 5 ms interval, a 40
        // ms figure means the loop was blocked about 35 ms beyond the interval.
        qint64 longestGap = 0;
        QTimer ticker;
        ticker.setInterval(5);
        QObject::connect(&ticker, &QTimer::timeout,
                         [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
        // Timing starts before window.start(), so openSeconds covers connecting and receiving the
        // whole chart.
        const auto start = Clock::now();
        sinceTick.start();
        ticker.start();
        window.start();
        window.show();
        // openSeconds is taken whether or not the tree filled, and filled records which case it
        // was.
        const bool filled = spinUntil([&] { return loaded; }, 120000);
        const double openSeconds = secondsSince(start);
        // Stopped before grab(), so the paint time is not counted in longestGap.
        ticker.stop();
        const auto paintStart = Clock::now();
        // grab() renders the widget into a pixmap, which forces a full paint of the tree.
        window.grab();
        const double paintMs = secondsSince(paintStart) * 1000;
        const auto tripStart = Clock::now();
        bool tripped = false;
        // A zero-delay timer runs only after the events already queued, so tripMs is how long
        // those pending events took.
        QTimer::singleShot(0, [&] { tripped = true; });
        spinUntil([&] { return tripped; }, 10000);
        const double tripMs = secondsSince(tripStart) * 1000;
        const int nodes =
            window.session().tree().root() ? countNodes(*window.session().tree().root()) : 0;
        std::printf("opening %d departments + %d members (%d tree items)\n", departments, members,
                    nodes);
        std::printf("  start to filled tree:            %7.3f s%s\n", openSeconds,
                    filled ? "" : " (not filled within the bound)");
        std::printf("  longest stall of the event loop: %7lld ms\n",
                    static_cast<long long>(longestGap));
        std::printf("  first paint of the filled tree:  %7.1f ms\n", paintMs);
        std::printf("  event-loop round trip after:     %7.1f ms\n", tripMs);

        // The edit session.
        window.execute(CMD_START_EDIT);
        std::vector<ChartNode*> depts;
        std::vector<ChartNode*> people;
        // Both lists are taken before any edit, so the indices below refer to the tree as it was
        // loaded.
        collect(*window.session().tree().root(), depts, people);
        // The changes split 40/30/20 by integer division, and moves to the top take the rest. For
        // 1000 changes that is 400, 300, 200 and 100; for 7 changes it is 2, 2, 1 and 2.
        const int adds = changes * 4 / 10;
        const int steps = changes * 3 / 10;
        const int deletes = changes * 2 / 10;
        const int tops = changes - adds - steps - deletes;
        auto* view = window.findChild<ChartView*>(QStringLiteral("chartView"));
        const auto sessionStart = Clock::now();
        view->selectNode(depts.front());
        window.execute(CMD_ADD);
        // The add dialog opened by CMD_ADD is found by object name and reused for every add. If it
        // is missing, no adds happen, but the expected count below still includes them.
        auto* dialog = window.findChild<AddDialog*>(QStringLiteral("addDialog"));
        for (int i = 0; i < adds && dialog != nullptr; ++i) {
            // The selection moves round robin through the departments before each click.
            view->selectNode(depts[static_cast<std::size_t>(i) % depts.size()]);
            MemberForm& form = dialog->form();
            char id[16];
            // New IDs take the form n00000, n00001 and so on, which never collide with the seeded
            // m00001 form.
            std::snprintf(id, sizeof id, "n%05d", i);
            form.field(InputField::Name)->setText(QStringLiteral("신입%1").arg(i));
            form.field(InputField::UserID)->setText(QString::fromLatin1(id));
            form.field(InputField::Password)->setText(QStringLiteral("pw1234"));
            form.field(InputField::PasswordCheck)->setText(QStringLiteral("pw1234"));
            form.field(InputField::Email)->setText(QString::fromLatin1(id) + "@example.com");
            dialog->addButton()->click();
        }
        if (dialog != nullptr) {
            dialog->close();
        }
        for (int i = 0; i < steps; ++i) {
            // Steps through the members seven at a time and alternates down and up: i=0 moves
            // people[0] down, i=1 moves people[7] up.
            view->selectNode(people[static_cast<std::size_t>(i * 7) % people.size()]);
            window.execute(i % 2 == 0 ? CMD_STEP_DOWN : CMD_STEP_UP);
        }
        for (int i = 0; i < deletes; ++i) {
            // Deletes are taken from the end of the member list, and moves to the top from the end
            // of the department list.
            view->selectNode(people[people.size() - 1 - static_cast<std::size_t>(i)]);
            window.execute(CMD_DELETE);
        }
        for (int i = 0; i < tops; ++i) {
            view->selectNode(depts[depts.size() - 1 - static_cast<std::size_t>(i)]);
            window.execute(CMD_MOVE_TOP);
        }
        // Covers making each change and sending it, but not the apply.
        const double madeSeconds = secondsSince(sessionStart);
        const auto applyStart = Clock::now();
        window.execute(CMD_APPLY);
        // Waits up to 300 s for the success line, which the output labels LOAD_OK.
        const bool committed = spinUntil([&] { return saved; }, 300000);
        const double applySeconds = secondsSince(applyStart);
        // Measured from the same start as madeSeconds, so it includes both the edits and the
        // apply.
        const double sessionSeconds = secondsSince(sessionStart);
        std::printf(
            "edit session of %d changes (%d adds, %d one-step moves, %d deletes, %d moves "
            "to the top)\n",
            changes, adds, steps, deletes, tops);
        std::printf("  changes made and sent:           %7.3f s\n", madeSeconds);
        std::printf("  LOAD_END to LOAD_OK:             %7.3f s\n", applySeconds);
        std::printf("  first change to LOAD_OK:         %7.3f s%s\n", sessionSeconds,
                    committed ? "" : " (no LOAD_OK within the bound)");
        // What the database holds now: the adds in, the deletes out.
        db::Database db(home / "OrvaneDB.db");
        db::Statement& count = db.prepare("SELECT COUNT(*) FROM Member WHERE SiteID = ?");
        count.bind(0, db::DbValue(std::string(kSite.siteID)));
        // -1 if the query returns no row, which never equals the expected count.
        const std::int64_t stored = count.step() ? count.columnInt(0) : -1;
        std::printf("  members stored afterwards:       %7lld (expected %d)\n",
                    static_cast<long long>(stored), members + adds - deletes);
        // Success needs the tree filled, the save reported, and the stored count equal to members
        // + adds - deletes.
        rc = filled && committed && stored == members + adds - deletes ? 0 : 1;
        window.session().link().shut();
    }
    // The server is killed by the pid Pellmar reported and is not waited for here. Pellmar,
    // spawned by this process, is reaped.
    if (serverPid > 0) {
        ::kill(serverPid, SIGKILL);
    }
    if (pellmar > 0) {
        ::kill(pellmar, SIGKILL);
        ::waitpid(pellmar, nullptr, 0);
    }
    // Errors from the removal are ignored through the error code.
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return rc;
}
