#pragma once
// The HTML page of an alarm mail: a fixed head piece (title "앰브렐알람서비스", the framed
// picture table), a middle piece that opens the "제목" content cell, the content (every alarm
// title on a line, then every display date on a line) and a fixed tail piece that closes the
// cell and the tables. Every picture is <image base URL>/AlarmMail/pics/<name>.gif.
//
// Titles and dates come from outside the server, so their HTML special characters are
// written as character references: they show as typed and cannot add markup to the mail.
//
// Pure; any thread. Texts are UTF-8.

#include <string>
#include <string_view>
#include <vector>

namespace orvane::alarm {

class AlarmMailPage {
  public:
    struct Line {
        std::string title;
        std::string displayDate;
    };

    static std::string html(std::string_view imageBaseUrl, const std::vector<Line>& lines);

    // The text with &, <, > and " written as character references.
    static std::string escaped(std::string_view text);
};

}  // namespace orvane::alarm
