#pragma once
// The client's side of the login sequence, without a socket: the owner sends requestText() as
// GET_AUTHORIZATION, feeds every packet that arrives to onPacket(), and sends what onPacket()
// returns as SUCCESS_GROUPFORM (the answer to START_LOAD_GROUP). The flow ends with ENDSERVICE
// (logged in) or with a refusal |27|code|.
//
// While it runs it notes the commands received in order, the chart version of ADD_TEAM and the
// user's department and name from the chart or presence text (when readChart is set; a load
// generator that does not need them saves the walk over a large chart).
//
// A value type; used by the one thread that reads the connection.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ClientTexts.h"

namespace orvane::tools {

class LoginFlow {
  public:
    enum class State {
        Authenticating,  // request sent, no answer yet
        Downloading,     // accepted; initial download under way
        Done,            // ENDSERVICE arrived
        Refused,         // RECEIVE_ERRORCODE |27|code|
    };

    explicit LoginFlow(LoginFields fields, bool readChart = true)
        : fields_(std::move(fields)), readChart_(readChart) {}

    const LoginFields& fields() const { return fields_; }
    // GET_AUTHORIZATION's text (UTF-8).
    std::string requestText() const { return ClientTexts::login(fields_); }

    // Feeds one received packet (text bodies as wire bytes). Returns SUCCESS_GROUPFORM's text
    // (UTF-8) when it must be sent now.
    std::optional<std::string> onPacket(std::uint8_t command, std::string_view wireText);

    State state() const { return state_; }
    bool finished() const { return state_ == State::Done || state_ == State::Refused; }
    bool loggedIn() const { return state_ == State::Done; }
    // The refusal code; meaningful in state Refused.
    int refusal() const { return refusal_; }
    // Whether the server sent the full chart (true) or said the cached one is current.
    bool chartSent() const { return chartSent_; }
    const std::vector<std::uint8_t>& received() const { return received_; }
    const std::string& chartVersion() const { return chartVersion_; }
    // From the chart or presence text; empty when neither named the user.
    const std::string& groupID() const { return groupID_; }
    const std::string& userName() const { return userName_; }

  private:
    void readChart(std::uint8_t command, std::string_view wireText);

    LoginFields fields_;
    bool readChart_;
    State state_ = State::Authenticating;
    int refusal_ = 0;
    bool chartSent_ = false;
    std::vector<std::uint8_t> received_;
    std::string chartVersion_;
    std::string groupID_;
    std::string userName_;
};

}  // namespace orvane::tools
