// The data layer on a generated organisation of 10,000 employees in 500 departments: loading
// the chart, building the two chart texts, and a member read + write through the store
// thread. Aims on the reference machine: load < 150 ms, each text < 5 ms, round trip < 100 us.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "common/DailyLog.h"
#include "common/Secrets.h"
#include "common/db/Database.h"
#include "common/db/Schema.h"
#include "server/data/DataStore.h"
#include "server/data/MemberOperations.h"

namespace {

// Department IDs come from these counts. The root is "00". A top department is "00" plus two
// digits, from 0001 to 0050. A sub department adds two more digits, so every %02d field stays
// below 100.
constexpr int kTopDepartments = 50;
constexpr int kSubDepartments = 9;  // per top department: 50 + 450 = 500 departments
constexpr int kPerDepartment = 20;  // 500 * 20 = 10,000 employees

// Builds, once, a fresh temporary folder holding the whole chart's database file, then a log and a
// store over that file. The config home is pointed into the folder before any of them is made. The
// file is fully generated before the store opens it.
class Organisation {
  public:
    Organisation() {
        // mkdtemp replaces the trailing XXXXXX in place, inside pattern's own buffer, so
        // pattern.data() is passed rather than a copy.
        std::string pattern = (std::filesystem::temp_directory_path() / "orvane-bench-XXXXXX");
        folder_ = ::mkdtemp(pattern.data());
        ::setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
        file_ = folder_ / "OrvaneDB.db";
        generate();
        log_ = std::make_unique<orvane::DailyLog>(
            folder_ / "log", [](int, int, int) { return std::string("bench.log"); });
        log_->open();
        // The store takes the log by reference, so log_ must outlive store_. The destructor resets
        // them in that order before removing the folder.
        store_ = std::make_unique<orvane::data::DataStore>(file_, site_, *log_);
    }
    ~Organisation() {
        store_.reset();
        log_.reset();
        std::error_code ec;
        // Errors from removing the folder land in ec and are ignored.
        std::filesystem::remove_all(folder_, ec);
    }

    orvane::data::DataStore& store() { return *store_; }
    const orvane::db::SiteKey& site() const { return site_; }
    orvane::DailyLog& log() { return *log_; }
    const std::filesystem::path& file() const { return file_; }

  private:
    // Writes the chart in one transaction: the root group, then each of the 50 top departments
    // followed by its 9 sub departments. That makes 501 group rows, and 500 × 20 = 10,000 member
    // rows, since the root gets no members. Both statements are prepared once and reused through
    // bind, step and reset.
    void generate() {
        orvane::db::Database db(file_, orvane::db::Database::Mode::Create);
        orvane::db::schema::create(db);
        db.execute("BEGIN");
        // The password is sealed once, and the same sealed text is bound to every member row.
        std::string sealed = *orvane::Secrets::seal("password");
        auto& group = db.prepare("INSERT INTO GroupTbl VALUES ('veltrasoft', 'ambrel', ?, ?, ?)");
        auto& member = db.prepare(
            "INSERT INTO Member (ServerID, SiteID, UserID, UserName, Passwd, Email, GroupID, "
            "Position, Hp_Bp, bOnline, IPAddr) VALUES ('veltrasoft', 'ambrel', ?, ?, ?, ?, ?, ?, "
            "'010-1234-5678', ?, '10.0.0.1')");
        // Inserts one group row and its 20 members. A member ID is "u" + group ID + "_" + index.
        // For example, top 3, sub 5 gives group "000305", and its member 7 is "u000305_7", the
        // user the round-trip benchmarks read. A member's position is its index, and members 0, 3,
        // 6, … are marked online.
        auto addGroup = [&](const std::string& id, int position) {
            group.bind(0, id);
            group.bind(1, "부서 " + id);
            group.bind(2, std::int64_t{position});
            group.step();
            // reset lets the same prepared statement be bound again for the next row.
            group.reset();
            for (int i = 0; i < kPerDepartment; ++i) {
                std::string user = "u" + id + "_" + std::to_string(i);
                member.bind(0, user);
                member.bind(1, "사용자 " + std::to_string(i));
                member.bind(2, sealed);
                member.bind(3, user + "@example.com");
                member.bind(4, id);
                member.bind(5, std::int64_t{i});
                member.bind(6, std::int64_t{i % 3 == 0});
                member.step();
                member.reset();
            }
        };
        group.bind(0, std::string("00"));
        group.bind(1, std::string("Bench"));
        group.bind(2, std::int64_t{0});
        group.step();
        group.reset();
        for (int top = 1; top <= kTopDepartments; ++top) {
            char id[16];
            std::snprintf(id, sizeof id, "00%02d", top);
            addGroup(id, top);
            for (int sub = 1; sub <= kSubDepartments; ++sub) {
                char subId[32];
                std::snprintf(subId, sizeof subId, "%s%02d", id, sub);
                addGroup(subId, sub);
            }
        }
        db.execute("COMMIT");
    }

    std::filesystem::path folder_;
    std::filesystem::path file_;
    // site_ is set in its declaration, so it is ready when the constructor body hands it to the
    // store.
    orvane::db::SiteKey site_ = orvane::db::SiteKey::defaultServer();
    std::unique_ptr<orvane::DailyLog> log_;
    std::unique_ptr<orvane::data::DataStore> store_;
};

// A function-local static: it is built on the first call, shared by every benchmark, and destroyed
// at program exit.
Organisation& organisation() {
    static Organisation org;
    return org;
}

// Each iteration reloads the whole chart into the same OrgChart. After the loop, the employees of
// the last load are counted and reported, 10,000 when every member was loaded.
void BM_LoadChart(benchmark::State& state) {
    orvane::data::OrgChart chart;
    for (auto _ : state) {
        benchmark::DoNotOptimize(organisation().store().LoadChart(chart, "Bench"));
    }
    int employees = 0;
    chart.lock().root()->ForEachEmployee([&](const orvane::data::CEmployee&) { ++employees; });
    state.counters["employees"] = employees;
}
BENCHMARK(BM_LoadChart)->Unit(benchmark::kMillisecond);

// The chart is loaded and versioned once, before the timed loop, so only the text building is
// measured. The lock is taken and released within each iteration. bytes keeps the size of the last
// text.
void chartText(benchmark::State& state, bool presence) {
    orvane::data::OrgChart chart;
    organisation().store().LoadChart(chart, "Bench");
    chart.SetVersion("42");
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto access = chart.lock();
        std::string text = presence ? access.MakePresenceText() : access.MakeChartText();
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_MakeChartText(benchmark::State& state) {
    chartText(state, false);
}
BENCHMARK(BM_MakeChartText)->Unit(benchmark::kMillisecond);

void BM_MakePresenceText(benchmark::State& state) {
    chartText(state, true);
}
BENCHMARK(BM_MakePresenceText)->Unit(benchmark::kMillisecond);

// Each iteration reads member u000305_7 and writes it back with LoginTime set to a new counter
// value. Any result other than Done stops the benchmark with an error, so failed calls are never
// timed as successes.
void BM_MemberReadWriteRoundTrip(benchmark::State& state) {
    orvane::data::DataStore& store = organisation().store();
    int n = 0;
    for (auto _ : state) {
        orvane::data::MEMBER_INFO info;
        info.UserID = "u000305_7";
        if (store.ReadMemberInfo(info) != orvane::data::StoreResult::Done) {
            state.SkipWithError("member not read");
            break;
        }
        info.LoginTime = std::to_string(++n);  // a real change: the row is written each time
        if (store.WriteMemberInfo(info, "") != orvane::data::StoreResult::Done) {
            state.SkipWithError("member not written");
            break;
        }
    }
}
BENCHMARK(BM_MemberReadWriteRoundTrip)->Unit(benchmark::kMicrosecond);

// The same two operations on the calling thread: the database's share of the round trip.
void BM_MemberReadWriteOnCallingThread(benchmark::State& state) {
    // Opens its own connection to the same file and builds the context the store's operations
    // take, so both calls run directly on this thread. Their results are not checked. The "direct
    // " prefix keeps these LoginTime values apart from the store-thread benchmark's.
    orvane::db::Database db(organisation().file());
    orvane::data::OperationContext ctx{db, organisation().site(), organisation().log()};
    int n = 0;
    for (auto _ : state) {
        orvane::data::MEMBER_INFO info;
        info.UserID = "u000305_7";
        orvane::data::MemberOperations(ctx).ReadMemberInfo(info);
        info.LoginTime = "direct " + std::to_string(++n);
        orvane::data::MemberOperations(ctx).WriteMemberInfo(info, "");
    }
}
BENCHMARK(BM_MemberReadWriteOnCallingThread)->Unit(benchmark::kMicrosecond);

// An empty operation handed to the store thread and back: the hand-over's share.
void BM_StoreThreadHandOver(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            organisation().store().run([](const orvane::data::OperationContext&) { return 1; }));
    }
}
BENCHMARK(BM_StoreThreadHandOver)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
