// The test servers must start and stop at any moment without hanging the test binary.
#include <gtest/gtest.h>

#include <httplib.h>

#include "server_thread.h"
#include "tls_test_server.h"

namespace glyphery::testing {
namespace {

TEST(ServerThreadTest, StartThenImmediateStopNeverHangs) {
  // A stop racing the listen loop's start used to leave accept() waiting for ever.
  for (int i = 0; i < 300; ++i) {
    httplib::Server server;
    ServerThread runner(server);
    ASSERT_GT(runner.start(), 0);
  }
}

TEST(ServerThreadTest, ServesOnceStartedAndStopIsRepeatable) {
  httplib::Server server;
  server.Get("/ping",
             [](const httplib::Request&, httplib::Response& response) { response.set_content("pong", "text/plain"); });
  ServerThread runner(server);
  const int port = runner.start();
  httplib::Client client("127.0.0.1", port);
  auto reply = client.Get("/ping");
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->body, "pong");
  runner.stop();
  runner.stop();
  EXPECT_FALSE(server.is_running());
}

TEST(ServerThreadTest, TlsServerCreatedAndDestroyedWithoutTraffic) {
  for (int i = 0; i < 20; ++i) {
    TlsTestServer server;
    server.start();
    EXPECT_GT(server.port(), 0);
  }
}

}  // namespace
}  // namespace glyphery::testing
