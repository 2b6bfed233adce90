/*
 * Builds the SMS texts of an SMS alarm command and one record per alarm pair.
 */
#include "AlarmSms.h"

#include "common/CodePage.h"
#include "server/sms/PhoneNumber.h"

namespace orvane::alarm {

std::string AlarmSms::text(const AlarmPair& pair) {
    static const std::string head = CodePage::toWire("[퀼]일정알림(");
    std::string_view time = pair.when;
    std::string out = head;
    // A time of 0930 gives "09:30"; a time of two characters or fewer appears on both sides of the
    // colon.
    out.append(time.substr(0, 2)).append(":");
    out.append(time.size() <= 2 ? time : time.substr(time.size() - 2));
    out.append(")-").append(pair.title);
    return out;
}

std::vector<server::SmsRecord> AlarmSms::records(const SmsCommand& command, std::string_view time) {
    // The number is reduced once and used for both number fields of every record.
    std::string number = server::dialableNumber(command.hpBp);
    std::vector<server::SmsRecord> out;
    for (const AlarmPair& p : command.pairs) {
        out.push_back(server::SmsRecord::make(command.userName, number, number, text(p), time));
    }
    return out;
}

}  // namespace orvane::alarm
