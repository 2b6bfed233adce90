#pragma once
// A client of a test server, logged in through the whole login sequence with the test
// organisation's password form "<id>1234". nullptr, with the test marked failed, when the
// connection or the login did not succeed. Test thread.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "E2eServer.h"
#include "TestClient.h"

namespace orvane::test {

inline std::unique_ptr<TestClient> logInTo(const E2eServer& server, const std::string& user) {
    auto c = std::make_unique<TestClient>(server.port());
    if (!c->connected() || !c->loginOk(user, user + "1234", server.organisation().groupVersion)) {
        ADD_FAILURE() << user << " did not log in";
        return nullptr;
    }
    return c;
}

}  // namespace orvane::test
