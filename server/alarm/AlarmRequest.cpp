/*
 * Parses an alarm request. parse() reads the user section and, only when that section is complete,
 * the group section, each through readSection. For each entry readSection reads a count, an ID and
 * that many four-field alarms. displayDate() formats an alarm's date and time for people by taking
 * fixed slices of each.
 */
#include "AlarmRequest.h"

#include <optional>

#include "common/CFieldTokenizer.h"
#include "common/CodePage.h"

namespace orvane::alarm {
namespace {

// Gives an empty view when pos is past the end; substr trims len itself, so a short date gives
// only what is there.
std::string_view piece(std::string_view s, std::size_t pos, std::size_t len) {
    return pos < s.size() ? s.substr(pos, len) : std::string_view{};
}

// Gives the whole string when it has two characters or fewer: "5" stays "5", while "0930" gives
// "30".
std::string_view lastTwo(std::string_view s) {
    return s.size() <= 2 ? s : s.substr(s.size() - 2);
}

std::optional<Alarm> readAlarm(FieldReader& fields) {
    auto title = fields.next();
    auto date = fields.next();
    auto time = fields.next();
    auto flags = fields.next();
    // Only the last of the four fields is checked; an alarm cut short yields nothing.
    if (!flags) {
        return std::nullopt;
    }
    return Alarm{std::string(*title), std::string(*date), std::string(*time), std::string(*flags)};
}

// Reads one section; false when the text ran out inside it.
bool readSection(FieldReader& fields, std::vector<AlarmEntry>& entries) {
    std::optional<long long> count = fields.nextCount();
    if (!count) {
        return false;
    }
    for (long long i = 0; i < *count; ++i) {
        std::optional<long long> n = fields.nextCount();
        std::optional<std::string_view> id = fields.next();
        if (!id) {
            return false;
        }
        // The entry is kept even when its alarms run out part way, so the alarms read in full
        // before the end are not lost.
        AlarmEntry entry{std::string(*id), {}};
        bool complete = true;
        for (long long a = 0; a < *n && complete; ++a) {
            std::optional<Alarm> alarm = readAlarm(fields);
            complete = alarm.has_value();
            if (complete) {
                entry.alarms.push_back(std::move(*alarm));
            }
        }
        entries.push_back(std::move(entry));
        if (!complete) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string Alarm::displayDate() const {
    // The labels are converted once, on first use, and shared by every later call.
    static const std::string year = CodePage::toWire("년 ");
    static const std::string month = CodePage::toWire("월 ");
    static const std::string day = CodePage::toWire("일 (");
    static const std::string hour = CodePage::toWire("시 ");
    static const std::string minute = CodePage::toWire("분)");
    std::string out;
    // An eight-digit date abcdefgh and time wxyz give abcd, ef, gh, wx and yz in that order
    // between the labels.
    out.append(piece(date, 0, 4)).append(year);
    out.append(piece(date, 4, 2)).append(month);
    out.append(lastTwo(date)).append(day);
    out.append(piece(time, 0, 2)).append(hour);
    out.append(lastTwo(time)).append(minute);
    return out;
}

AlarmRequest AlarmRequest::parse(std::string_view wireText) {
    AlarmRequest request;
    FieldReader fields(wireText);
    // Groups are read only after a complete user section, so a text cut short among the users
    // leaves groups empty.
    if (readSection(fields, request.users)) {
        readSection(fields, request.groups);
    }
    return request;
}

}  // namespace orvane::alarm
