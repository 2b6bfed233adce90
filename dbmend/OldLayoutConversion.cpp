#include "OldLayoutConversion.h"

#include <array>
#include <optional>

#include "SourceText.h"
#include "common/CodePage.h"
#include "common/Secrets.h"
#include "common/db/CAntennaMDBSet.h"
#include "common/db/CGroupMDBSet.h"
#include "common/db/CLeavedMemoMDBSet.h"
#include "common/db/CMemberMDBSet.h"
#include "common/db/CServerInfoMDBSet.h"
#include "common/db/SiteKey.h"
#include "common/db/Transaction.h"

namespace orvane::dbmend {
namespace {

// Error numbers of the conversion itself (the engine's errors keep theirs).
constexpr int kNoSuchTable = 3078;
constexpr int kCannotSeal = 3051;
// Memos of this many code-page bytes or more were too long for the old memo column's readers.
constexpr std::size_t kLongMemoBytes = 4000;

// "Name(id)" -> {"Name", "id"}: the name is the text before the first "(", the ID the rest with
// every parenthesis removed; without "(" the name is empty and the whole text is the ID.
struct NameAndId {
    std::string name;
    std::string id;
};

NameAndId splitNameAndId(const std::string& text) {
    std::size_t open = text.find('(');
    NameAndId out;
    std::string rest = text;
    if (open != std::string::npos) {
        out.name = text.substr(0, open);
        rest = text.substr(open);
    }
    for (char c : rest) {
        if (c != '(' && c != ')') {
            out.id += c;
        }
    }
    return out;
}

std::optional<int> numberAt(const std::string& text, std::size_t pos, std::size_t len) {
    if (text.size() < pos + len) {
        return std::nullopt;
    }
    int value = 0;
    for (std::size_t i = pos; i < pos + len; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return std::nullopt;
        }
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

bool validDay(int year, int month, int day) {
    return year > 0 && month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// The first three runs of digits of a text ("2001. 5. 7", "2001-05-07", "2001년 5월 7일").
std::optional<db::DbDate> digitRuns(const std::string& text) {
    int parts[3] = {0, 0, 0};
    std::size_t found = 0;
    for (std::size_t i = 0; i < text.size() && found < 3;) {
        if (text[i] < '0' || text[i] > '9') {
            ++i;
            continue;
        }
        std::size_t end = i;
        int value = 0;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9' && end - i < 4) {
            value = value * 10 + (text[end++] - '0');
        }
        parts[found++] = value;
        i = end;
    }
    if (found < 3 || !validDay(parts[0], parts[1], parts[2])) {
        return std::nullopt;
    }
    return db::DbDate::ofDay(parts[0], parts[1], parts[2]);
}

// The notice's writing date from the old id_date text (in code-page bytes, as the old programs
// counted): the year from its first four characters, month and day from the two-character
// stretches at positions 6 and 9. Texts written otherwise are read as their first three
// numbers; a text that holds no date at all is carried over as it stands, so nothing the old
// board showed is lost.
std::string noticeDate(const std::string& idDate) {
    std::string bytes = CodePage::toWire(idDate);
    auto year = numberAt(bytes, 0, 4);
    auto month = numberAt(bytes, 6, 2);
    auto day = numberAt(bytes, 9, 2);
    if (year && month && day && validDay(*year, *month, *day)) {
        return db::DbDate::ofDay(*year, *month, *day).toIso();
    }
    if (std::optional<db::DbDate> date = digitRuns(bytes)) {
        return date->toIso();
    }
    return idDate;
}

db::DbDate conversionDate() {
    return db::DbDate::ofDay(OldLayoutConversion::kYear, OldLayoutConversion::kMonth,
                             OldLayoutConversion::kDay);
}

// Opens a set for adding rows: at most one existing row is read, whatever the table holds.
void openForAdding(db::RecordSet& set) {
    set.setMaxRows(1);
    set.open();
}

// A record set keeps every row added through it (so that its key can be read back); a long
// conversion opens its sets afresh now and then, so its memory stays flat however many rows.
void added(db::RecordSet& set, std::size_t written) {
    constexpr std::size_t kRowsPerOpen = 1024;
    if (written % kRowsPerOpen == 0) {
        set.close();
        openForAdding(set);
    }
}

class Steps {
  public:
    Steps(SourceDatabase& source, db::Database& target, const std::string& hostAddress,
          ConversionProgress& progress)
        : source_(source),
          target_(target),
          hostAddress_(hostAddress),
          progress_(progress),
          text_(source.textForm()),
          site_(db::SiteKey::defaultServer()) {}

    void countRows() {
        for (std::string_view table :
             {"GroupVersion", "GroupTable", "MemberTable", "antenna", "LeavedMemo", "PublicMsg"}) {
            total_ += source_.rowCount(table).value_or(0);
        }
    }

    void serverInfo() {
        static constexpr std::array<std::string_view, 5> kColumns = {
            "GroupVersion", "Serial", "ServerName", "UserCount", "Port"};
        db::CServerInfoMDBSet set(&target_);
        openForAdding(set);
        read("GroupVersion", kColumns, [&](const SourceRow& r) {
            set.addNew();
            own(set);
            set.GroupVersion = text_.text(r[0]);
            set.Serial = text_.text(r[1]);
            set.ServerName = text_.text(r[2]);
            set.UserCount = static_cast<int>(SourceText::number(r[3]));
            set.Port = static_cast<int>(SourceText::number(r[4]));
            set.IPAddr = hostAddress_;
            set.StartDate = set.EndDate = set.OrderDate = conversionDate();
            set.PID = set.WebPort = set.TemplateNum = 0;
            set.bOpen = true;
            set.update();
            added(set, written_);
        });
    }

    void groups() {
        static constexpr std::array<std::string_view, 2> kColumns = {"GroupName", "GroupIndex"};
        db::CGroupMDBSet set(&target_);
        openForAdding(set);
        read("GroupTable", kColumns, [&](const SourceRow& r) {
            set.addNew();
            own(set);
            set.GroupName = text_.text(r[0]);
            set.GroupID = text_.text(r[1]);
            // The position among siblings is the group's own level of the index.
            const std::string& id = set.GroupID;
            set.Position = id.size() >= 2 ? numberAt(id, id.size() - 2, 2).value_or(0) : 0;
            set.update();
            added(set, written_);
        });
    }

    void members() {
        static constexpr std::array<std::string_view, 22> kColumns = {
            "UserID",          "Passwd",       "Name",       "Email",   "Introduce",  "Sex",
            "IPAdd",           "Proxy",        "OffMsg",     "bOnLine", "bSetOffMsg", "LoginTime",
            "bWritePublicMsg", "bUseFirewall", "LogOutTime", "bOpen",   "Phone",      "Hp_Bp",
            "DoAddress",       "Address",      "GroupIndex", "Position"};
        db::CMemberMDBSet set(&target_);
        openForAdding(set);
        read("MemberTable", kColumns, [&](const SourceRow& r) {
            set.addNew();
            own(set);
            set.UserID = text_.text(r[0]);
            set.Passwd = sealed(text_.text(r[1]));
            set.UserName = text_.text(r[2]);
            set.Email = text_.text(r[3]);
            set.Introduce = text_.text(r[4]);
            set.Sex = SourceText::flag(r[5]);
            set.IPAddr = text_.text(r[6]);
            set.Proxy = text_.text(r[7]);
            set.OffMsg = text_.text(r[8]);
            set.bOnline = SourceText::flag(r[9]);
            set.bSetOffMsg = SourceText::flag(r[10]);
            set.LoginTime = text_.text(r[11]);
            set.bWritePublicMsg = SourceText::flag(r[12]);
            set.bUseFirewall = SourceText::flag(r[13]);
            set.LogOutTime = text_.text(r[14]);
            set.bOpen = SourceText::flag(r[15]);
            set.Telephone = text_.text(r[16]);
            set.Hp_Bp = text_.text(r[17]);
            // The two parts are joined as they are: the old programs kept any separator in them.
            set.Address = text_.text(r[18]) + text_.text(r[19]);
            set.GroupID = text_.text(r[20]);
            set.Position = static_cast<int>(SourceText::number(r[21]));
            set.update();
            added(set, written_);
        });
    }

    void antennas() {
        static constexpr std::array<std::string_view, 3> kColumns = {"id", "listid", "bantenna"};
        db::CAntennaMDBSet antenna(&target_, true);
        db::CAntennaMDBSet blacklist(&target_, false);
        read("antenna", kColumns, [&](const SourceRow& r) {
            db::CAntennaMDBSet& set = SourceText::flag(r[2]) ? antenna : blacklist;
            if (!set.isOpen()) {
                openForAdding(set);
            }
            set.addNew();
            own(set);
            set.UserID = text_.text(r[0]);
            set.ListID = text_.text(r[1]);
            set.update();
            added(antenna, written_);
            added(blacklist, written_);
        });
    }

    void memos() {
        static constexpr std::array<std::string_view, 5> kColumns = {"GetID", "SendedID", "Time",
                                                                     "Memo", "bMemo"};
        db::CLeavedMemoMDBSet set(&target_);
        openForAdding(set);
        read("LeavedMemo", kColumns, [&](const SourceRow& r) {
            if (!r[3] || r[3]->empty()) {
                return;
            }
            NameAndId sender = splitNameAndId(text_.text(r[1]));
            set.addNew();
            own(set);
            set.UserID = text_.text(r[0]);
            set.SendedName = sender.name;
            set.SendedID = sender.id;
            set.SendedDate = text_.text(r[2]);
            set.MemoC = text_.codePageLength(r[3]) < kLongMemoBytes ? text_.text(r[3]) : "";
            set.bRead = false;
            set.bMemo = SourceText::flag(r[4]);
            set.update();
            added(set, written_);
        });
    }

    void notices() {
        static constexpr std::array<std::string_view, 5> kColumns = {"writer", "id_date", "title",
                                                                     "content", "id_key"};
        // The old key is kept (replies and links name it), so the row is written with its key
        // rather than through the record set, which lets the database choose one.
        read("PublicMsg", kColumns, [&](const SourceRow& r) {
            NameAndId writer = splitNameAndId(text_.text(r[0]));
            db::Statement& st = target_.prepare(
                "INSERT INTO \"Notice\" (\"ServerID\", \"SiteID\", \"BoardItemID\", \"Name\", "
                "\"Title\", \"WriteDate\", \"UserID\", \"Content\") VALUES (?, ?, ?, ?, ?, ?, ?, "
                "?)");
            st.bind(0, site_.serverID);
            st.bind(1, site_.siteID);
            st.bind(2, static_cast<std::int64_t>(SourceText::number(r[4])));
            st.bind(3, writer.name);
            st.bind(4, text_.text(r[2]));
            st.bind(5, noticeDate(text_.text(r[1])));
            st.bind(6, writer.id);
            st.bind(7, text_.text(r[3]));
            st.step();
            st.reset();
            ++written_;
        });
    }

    ConversionResult result() const { return {written_, text_.replaced()}; }

  private:
    template <class Set>
    void own(Set& set) {
        set.ServerID = site_.serverID;
        set.SiteID = site_.siteID;
        ++written_;
    }

    template <std::size_t N>
    void read(std::string_view table, const std::array<std::string_view, N>& columns,
              const std::function<void(const SourceRow&)>& convert) {
        if (!source_.rowCount(table)) {
            throw db::DbError(kNoSuchTable, "The table '" + std::string(table) +
                                                "' does not exist in " + source_.file().string());
        }
        source_.read(table, columns, [&](const SourceRow& r) {
            convert(r);
            progress_.rowsDone(++done_, total_);
        });
    }

    static std::string sealed(const std::string& plain) {
        std::optional<std::string> s = Secrets::seal(plain);
        if (!s) {
            throw db::DbError(kCannotSeal, "the secret key file cannot be created or read");
        }
        return *s;
    }

    SourceDatabase& source_;
    db::Database& target_;
    const std::string& hostAddress_;
    ConversionProgress& progress_;
    SourceText text_;
    db::SiteKey site_;
    std::size_t total_ = 0;
    std::size_t done_ = 0;
    std::size_t written_ = 0;
};

struct StepDef {
    ConversionStep names;
    void (Steps::*run)();
};

constexpr StepDef kSteps[] = {
    {{"서버정보 테이블", "서버정보 테이블"}, &Steps::serverInfo},
    {{"그룹 테이블", "그룹 테이블"}, &Steps::groups},
    {{"사용자 정보테이블", "사용자 정보테이블"}, &Steps::members},
    {{"안테나 테이블", "안테나 테이블"}, &Steps::antennas},
    {{"메세지 정보테이블", "메세지 정보 테이블"}, &Steps::memos},
    {{"공지사항 테이블", "공지사항 테이블"}, &Steps::notices},
};

}  // namespace

const ConversionStep& OldLayoutConversion::firstStep() {
    return kSteps[0].names;
}

ConversionResult OldLayoutConversion::run(ConversionProgress& progress) {
    Steps steps(source_, target_, hostAddress_, progress);
    const ConversionStep* current = &kSteps[0].names;
    try {
        db::Transaction transaction(target_);
        steps.countRows();
        for (const StepDef& step : kSteps) {
            current = &step.names;
            progress.stepStarted(step.names.label);
            (steps.*step.run)();
        }
        transaction.commit();
    } catch (const db::DbError& e) {
        throw StepFailure(*current, e);
    }
    return steps.result();
}

}  // namespace orvane::dbmend
