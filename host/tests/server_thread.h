// Runs a cpp-httplib server on a thread of its own for a test.
#pragma once

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include <httplib.h>

namespace glyphery::testing {

// `start()` returns only once the server is accepting; `stop()` (also run by the destructor) is
// safe at any moment after that. httplib's own stop() does nothing until listen has marked the
// server running, so a stop that came too early would leave accept() waiting for ever.
class ServerThread {
 public:
  explicit ServerThread(httplib::Server& server) : server_(server) {}
  ~ServerThread() { stop(); }
  ServerThread(const ServerThread&) = delete;
  ServerThread& operator=(const ServerThread&) = delete;

  // Binds to a free port on `host` and serves; returns the port.
  int start(const std::string& host = "127.0.0.1") {
    port_ = server_.bind_to_any_port(host);
    if (port_ <= 0) throw std::runtime_error("test server could not bind to " + host);
    finished_ = false;
    thread_ = std::thread([this] {
      server_.listen_after_bind();
      finished_ = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!server_.is_running()) {
      if (finished_) throw std::runtime_error("test server stopped before it accepted");
      if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("test server did not start");
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return port_;
  }

  void stop() {
    if (!thread_.joinable()) return;
    // Repeated because a stop can land between listen's loop check and its accept().
    while (!finished_) {
      server_.stop();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    thread_.join();
  }

  int port() const { return port_; }

 private:
  httplib::Server& server_;
  std::thread thread_;
  std::atomic<bool> finished_{true};
  int port_ = 0;
};

}  // namespace glyphery::testing
