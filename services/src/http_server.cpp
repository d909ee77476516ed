/*
 * Bridges libmicrohttpd's C callbacks to a handler that works on plain request and response
 * values. The library calls on_request repeatedly for one request: the first call only allocates
 * per-request state, calls carrying body data discard it, and the final one runs the handler and
 * queues the answer. on_completed then frees the state. The callbacks receive the Context as a raw
 * pointer, so it must outlive the daemon. Handler and log sink run on the library's thread, not on
 * the one that called start.
 */
#include "http_server.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "characters.h"

namespace glyphery::services {

namespace {

// Large enough for a request line carrying 10,000 percent-encoded characters (up to 12 bytes
// each), so that over-long texts reach the handler and get its 413 rather than a bare refusal.
constexpr size_t kConnectionMemory = 512 * 1024;
// This and the timeout go through C variadic arguments, where the library reads an unsigned int;
// another width here would not be converted.
constexpr unsigned kConnectionLimit = 64;
constexpr unsigned kIdleTimeoutSeconds = 30;

struct Pending {
  std::chrono::steady_clock::time_point started;
};

enum MHD_Result collect_query(void* out, enum MHD_ValueKind, const char* key, size_t key_size, const char* value,
                              size_t value_size) {
  auto* query = static_cast<std::vector<std::pair<std::string, std::string>>*>(out);
  // A parameter without "=" arrives with a null value and is stored as an empty string. Repeated
  // names are all kept, in order.
  query->emplace_back(std::string(key, key_size), value ? std::string(value, value_size) : std::string());
  return MHD_YES;
}

enum MHD_Result collect_header(void* out, enum MHD_ValueKind, const char* key, const char* value) {
  auto* headers = static_cast<std::map<std::string, std::string>*>(out);
  // emplace keeps the first value when a header name is repeated, also when the copies differ only
  // in case.
  headers->emplace(ascii_lower(key ? key : ""), value ? value : "");
  return MHD_YES;
}

std::string utc_timestamp() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

}  // namespace

struct HttpServer::Context {
  RequestHandler handler;
  LogSink log;

  static enum MHD_Result on_request(void* self, MHD_Connection* connection, const char* url, const char* method,
                                    const char*, const char*, size_t* upload_size, void** state) {
    auto* context = static_cast<Context*>(self);
    // The state pointer is null only on the first call, so the clock starts before any body is
    // read.
    if (*state == nullptr) {
      *state = new Pending{std::chrono::steady_clock::now()};
      return MHD_YES;
    }
    // Setting the size to zero tells the library that the data was consumed.
    if (*upload_size != 0) {
      *upload_size = 0;  // no service takes a body; read and drop it
      return MHD_YES;
    }
    auto* pending = static_cast<Pending*>(*state);

    HttpRequest request;
    request.method = method;
    request.path = url;
    MHD_get_connection_values_n(connection, MHD_GET_ARGUMENT_KIND, collect_query, &request.query);
    MHD_get_connection_values(connection, MHD_HEADER_KIND, collect_header, &request.headers);

    HttpResponse answer;
    try {
      answer = context->handler(request);
    } catch (const std::exception&) {
      // An exception must not unwind through the C library's frames, so it becomes a 500 answer
      // here.
      answer = HttpResponse{500, {{"Content-Type", "application/json"}}, R"({"error":"internal_error"})"};
    }

    // The body is copied because answer is destroyed when this function returns, possibly before
    // the library has sent it.
    MHD_Response* response =
        MHD_create_response_from_buffer(answer.body.size(), answer.body.data(), MHD_RESPMEM_MUST_COPY);
    for (const auto& [name, value] : answer.headers) MHD_add_response_header(response, name.c_str(), value.c_str());
    const enum MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(answer.status), response);
    // Gives up this function's reference only; the queued response keeps its own.
    MHD_destroy_response(response);

    const auto elapsed =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - pending->started);
    // The query is left out of the log: it holds the user's text.
    if (context->log) {
      char timing[32];
      std::snprintf(timing, sizeof timing, "%.1fms", static_cast<double>(elapsed.count()) / 1000.0);
      context->log(utc_timestamp() + " " + request.method + " " + request.path + " " + std::to_string(answer.status) +
                   " " + std::to_string(answer.body.size()) + "B " + timing);
    }
    return queued;
  }

  static void on_completed(void*, MHD_Connection*, void** state, enum MHD_RequestTerminationCode) {
    delete static_cast<Pending*>(*state);
    *state = nullptr;
  }
};

HttpServer::HttpServer(RequestHandler handler, LogSink log)
    : context_(std::make_unique<Context>(Context{std::move(handler), std::move(log)})) {}

// Stopping first ends the callbacks before context_ is destroyed.
HttpServer::~HttpServer() { stop(); }

std::optional<std::string> HttpServer::start(const std::string& host, uint16_t port) {
  if (daemon_) return "already started";
  sockaddr_in v4{};
  sockaddr_in6 v6{};
  const sockaddr* address = nullptr;
  unsigned flags = MHD_USE_AUTO_INTERNAL_THREAD | MHD_USE_ERROR_LOG;
  // Only numeric addresses parse, so "localhost" is refused with the error below.
  if (inet_pton(AF_INET, host.c_str(), &v4.sin_addr) == 1) {
    v4.sin_family = AF_INET;
    v4.sin_port = htons(port);
    address = reinterpret_cast<const sockaddr*>(&v4);
  } else if (inet_pton(AF_INET6, host.c_str(), &v6.sin6_addr) == 1) {
    v6.sin6_family = AF_INET6;
    v6.sin6_port = htons(port);
    address = reinterpret_cast<const sockaddr*>(&v6);
    flags |= MHD_USE_IPv6;
  } else {
    return "host must be a numeric IPv4 or IPv6 address: " + host;
  }

  daemon_ =
      MHD_start_daemon(flags, port, nullptr, nullptr, &Context::on_request, context_.get(), MHD_OPTION_SOCK_ADDR,
                       address, MHD_OPTION_CONNECTION_MEMORY_LIMIT, kConnectionMemory, MHD_OPTION_CONNECTION_LIMIT,
                       kConnectionLimit, MHD_OPTION_CONNECTION_TIMEOUT, kIdleTimeoutSeconds,
                       MHD_OPTION_NOTIFY_COMPLETED, &Context::on_completed, nullptr, MHD_OPTION_END);
  if (!daemon_) return "cannot listen on " + host + ":" + std::to_string(port) + " (in use or not permitted)";
  // With port 0 the system chooses the port, so the bound one is asked for; the requested number
  // is the fallback.
  const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT);
  port_ = info ? info->port : port;
  return std::nullopt;
}

void HttpServer::stop() {
  if (daemon_) {
    MHD_stop_daemon(daemon_);
    // Makes a second stop do nothing and lets start be called again.
    daemon_ = nullptr;
  }
}

}  // namespace glyphery::services
