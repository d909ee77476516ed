// Serves a request handler over HTTP on one address (libmicrohttpd underneath).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "http_exchange.h"

struct MHD_Daemon;

namespace glyphery::services {

using RequestHandler = std::function<HttpResponse(const HttpRequest&)>;
using LogSink = std::function<void(const std::string& line)>;

class HttpServer {
 public:
  HttpServer(RequestHandler handler, LogSink log);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds host:port (port 0 picks a free one) and serves on background threads.
  // Returns an error text on failure.
  std::optional<std::string> start(const std::string& host, uint16_t port);
  uint16_t port() const { return port_; }
  // Stops accepting, finishes the requests under way and joins the threads. Idempotent.
  void stop();

  // Called by the library for each request; public only for the C callback.
  struct Context;

 private:
  std::unique_ptr<Context> context_;
  MHD_Daemon* daemon_ = nullptr;
  uint16_t port_ = 0;
};

}  // namespace glyphery::services
