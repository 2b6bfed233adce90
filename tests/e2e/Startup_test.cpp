// The server starts on its database: the server information names it, and it serves.
#include <gtest/gtest.h>

#include "E2eServer.h"
#include "TestClient.h"

namespace orvane::test {

TEST(Startup, ServesUnderTheNameOfItsServerInformation) {
    E2eServer server;
    ASSERT_TRUE(server.start());
    TestClient client(server.port());
    ASSERT_TRUE(client.connected());
    EXPECT_EQ(client.raw().greeting(), "0731");
    EXPECT_TRUE(server.waitForLog("테스트서버서버가 포트 " + std::to_string(server.port()) +
                                  "번으로 대기합니다."));
    EXPECT_EQ(server.stop(), 0);
}

}  // namespace orvane::test
