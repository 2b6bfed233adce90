/*
 * Moves the login state on from each received command and picks out the chart version and the
 * user's group and name. onPacket() records each command until the flow finishes. It changes state
 * on STARTSERVICE, START_LOAD_GROUP, ENDSERVICE and a |27| error, and passes ADD_TEAM and
 * ONLINE_USERINFO_SMALL texts to readChart(). The chart search runs on wire bytes, and its results
 * are converted to UTF-8.
 */
#include "LoginFlow.h"

#include <cctype>

#include "ChartText.h"
#include "common/CodePage.h"
#include "server/protocol/BASE.h"
#include "server/protocol/CommandTable.h"

namespace orvane::tools {
namespace {

// The cast to unsigned char keeps bytes above 127 from reaching tolower as negative values.
std::string lowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

// |27|code| -> code; nothing for a reply to another command.
std::optional<int> loginResult(std::string_view text) {
    // An error about another command yields nothing, so it does not end the flow.
    constexpr std::string_view kLead = "|27|";
    if (!text.starts_with(kLead)) {
        return std::nullopt;
    }
    return static_cast<int>(protocol::decodeDecimal(text.substr(kLead.size())));
}

}  // namespace

void LoginFlow::readChart(std::uint8_t command, std::string_view wireText) {
    // Only the first match is kept, so a later presence text cannot overwrite a group and name
    // already taken from ADD_TEAM.
    if (!readChart_ || !groupID_.empty()) {
        return;
    }
    // The search compares wire bytes, so the lowered user ID is converted instead of the whole
    // text.
    std::string user = CodePage::toWire(lowerAscii(fields_.userID));
    std::optional<ChartEntry> entry = command == protocol::ADD_TEAM
                                          ? ChartText::findInChart(wireText, user)
                                          : ChartText::findInPresence(wireText, user);
    if (entry) {
        groupID_ = CodePage::toUtf8(entry->groupID);
        userName_ = CodePage::toUtf8(entry->userName);
    }
}

std::optional<std::string> LoginFlow::onPacket(std::uint8_t command, std::string_view wireText) {
    if (finished()) {
        return std::nullopt;
    }
    // Recorded before the switch, so received() also lists commands the flow ignores, up to and
    // including the one that finishes it.
    received_.push_back(command);
    switch (command) {
        case protocol::STARTSERVICE:
            state_ = State::Downloading;
            break;
        case protocol::START_LOAD_GROUP:
            state_ = State::Downloading;
            // Returns early so the caller sends this answer. The address is whatever the fields
            // hold, empty included.
            return ClientTexts::chartBuilt(fields_.userID, fields_.address);
        case protocol::ADD_TEAM:
            // Only ADD_TEAM sets these, so without it chartSent() stays false and chartVersion()
            // empty.
            chartSent_ = true;
            chartVersion_ = CodePage::toUtf8(ChartText::version(wireText));
            readChart(command, wireText);
            break;
        case protocol::ONLINE_USERINFO_SMALL:
            readChart(command, wireText);
            break;
        case protocol::ENDSERVICE:
            state_ = State::Done;
            break;
        case protocol::RECEIVE_ERRORCODE:
            if (auto result = loginResult(wireText)) {
                refusal_ = *result;
                state_ = State::Refused;
            }
            break;
        default:
            break;
    }
    return std::nullopt;
}

}  // namespace orvane::tools
