/*
 * Turns a parsed alarm request into per-user channel commands and looks users and groups up in the
 * org chart through one access held for the whole split. Each user entry yields at most one mail,
 * one SMS and one memo command, and each of these gathers all that user's alarms for the channel.
 * Each group alarm yields one single-alarm command per member and channel. Command texts are in
 * the wire code page, built by the command types' text().
 */
#include "AlarmSplitter.h"

#include "AlarmCommands.h"
#include "common/CodePage.h"
#include "server/data/OrgChart.h"
#include "server/data/TextFields.h"
#include "server/protocol/CommandTable.h"

namespace orvane::alarm {
namespace {

using data::CEmployee;

std::string wire(const std::string& utf8) {
    return CodePage::toWire(utf8);
}

// A group's chart key (UTF-8) from an ID as the request carries it; user IDs take userKey.
std::string groupKey(std::string_view wireId) {
    return CodePage::toUtf8(wireId);
}

MailCommand mailFor(const CEmployee& e, std::vector<AlarmPair> pairs) {
    // Chart fields are UTF-8 and are converted to the wire code page here, matching the titles and
    // dates, which stay as the request carried them.
    return MailCommand{wire(e.UserName), wire(e.Email), std::move(pairs)};
}

SmsCommand smsFor(const CEmployee& e, std::vector<AlarmPair> pairs) {
    return SmsCommand{wire(e.UserID), wire(e.UserName), wire(e.Hp_Bp), std::move(pairs)};
}

MemoCommand memoFor(const CEmployee& e, std::vector<AlarmPair> pairs) {
    return MemoCommand{wire(e.UserID), std::move(pairs)};
}

void splitUser(const CEmployee& e, const std::vector<Alarm>& alarms,
               std::vector<SplitCommand>& out) {
    std::vector<AlarmPair> mail;
    std::vector<AlarmPair> sms;
    std::vector<AlarmPair> memo;
    for (const Alarm& a : alarms) {
        // Mail and memo pairs carry the display date; SMS pairs carry the raw hhmm time, which
        // AlarmSms formats.
        std::string shown = a.displayDate();
        // Mail needs an address and SMS needs a number, while a memo has no such condition, so an
        // alarm that asks for a memo always yields one.
        if (a.byMail() && !e.Email.empty()) {
            mail.push_back({a.title, shown});
        }
        if (a.bySms() && !e.Hp_Bp.empty()) {
            sms.push_back({a.title, a.time});
        }
        if (a.byMemo()) {
            memo.push_back({a.title, shown});
        }
    }
    // A channel with no pairs makes no command; a user with alarms on all three channels gets
    // mail, SMS and memo in that order.
    if (!mail.empty()) {
        out.push_back({protocol::CMDALARM_BYMAIL, mailFor(e, std::move(mail)).text()});
    }
    if (!sms.empty()) {
        out.push_back({protocol::CMDALARM_BYSMS, smsFor(e, std::move(sms)).text()});
    }
    if (!memo.empty()) {
        out.push_back({protocol::CMDALARM_BYQUILL, memoFor(e, std::move(memo)).text()});
    }
}

// Unlike user alarms, group alarms are not gathered: with 5 members who have an address, 2 mail
// alarms give 10 mail commands.
void splitGroup(const data::CGroup& g, const Alarm& a, std::vector<SplitCommand>& out) {
    std::string shown = a.displayDate();
    if (a.byMail()) {
        g.ForEachEmployee([&](const CEmployee& e) {
            if (!e.Email.empty()) {
                out.push_back({protocol::CMDALARM_BYMAIL, mailFor(e, {{a.title, shown}}).text()});
            }
        });
    }
    if (a.bySms()) {
        g.ForEachEmployee([&](const CEmployee& e) {
            if (!e.Hp_Bp.empty()) {
                out.push_back({protocol::CMDALARM_BYSMS, smsFor(e, {{a.title, a.time}}).text()});
            }
        });
    }
    if (a.byMemo()) {
        g.ForEachEmployee([&](const CEmployee& e) {
            out.push_back({protocol::CMDALARM_BYQUILL, memoFor(e, {{a.title, shown}}).text()});
        });
    }
}

}  // namespace

std::vector<SplitCommand> AlarmSplitter::split(const AlarmRequest& request, data::OrgChart& chart) {
    std::vector<SplitCommand> out;
    // The access lives until return, so the employee and group pointers found through it are used
    // only while it is held.
    data::OrgChart::Access access = chart.lock();
    for (const AlarmEntry& user : request.users) {
        // A user ID not found in the chart is skipped and makes no command.
        if (const CEmployee* e = access.FindEmployee(data::userKey(user.id))) {
            splitUser(*e, user.alarms, out);
        }
    }
    for (const AlarmEntry& group : request.groups) {
        // Group IDs only change code page, while user IDs go through userKey.
        if (const data::CGroup* g = access.FindGroup(groupKey(group.id))) {
            for (const Alarm& a : group.alarms) {
                splitGroup(*g, a, out);
            }
        }
    }
    return out;
}

}  // namespace orvane::alarm
