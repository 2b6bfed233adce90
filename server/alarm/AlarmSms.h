#pragma once
// The SMS records of one SMS alarm command: one record per alarm, to the user's mobile number
// (both number fields), with the text "[퀼]일정알림(hh:mm)-<title>" (cut by the record to its
// first 49 bytes when it is 50 bytes or longer, never inside a character) and the time of
// sending.
//
// A number keeps only what dials (dialableNumber: dashes and blanks are left out), so that a
// number written "010-1234-5678" still fits the record's eleven bytes whole.
//
// Pure; any thread. Texts in the wire code page.

#include <string>
#include <string_view>
#include <vector>

#include "AlarmCommands.h"
#include "server/sms/SmsRecord.h"

namespace orvane::alarm {

class AlarmSms {
  public:
    // "[퀼]일정알림(%s:%s)-%s" with the time's first two characters, its last two and the title.
    static std::string text(const AlarmPair& pair);
    // time: twelve digits yyyymmddhhmm.
    static std::vector<server::SmsRecord> records(const SmsCommand& command, std::string_view time);
};

}  // namespace orvane::alarm
