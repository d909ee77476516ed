// glyphery-services: the reference optimizer webhook and update service, on loopback by default.
#include <pthread.h>
#include <csignal>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>

#include "decorator.h"
#include "emoji_lexicon.h"
#include "http_server.h"
#include "releases.h"
#include "service_router.h"

namespace {

using namespace glyphery::services;

// The initial values are the defaults for flags that are not given. The two data paths come from
// macros that must be defined when this file is compiled.
struct Options {
  std::string host = "127.0.0.1";
  uint16_t port = 18630;
  std::string webhook_uuid = "6f1c2b7e-3d4a-4e8b-9c1d-2a5b7e9f0c13";
  std::string allow_origin = "glyphery://app";
  std::string emoji_data = GLYPHERY_SERVICES_EMOJI_DATA;
  std::string releases = GLYPHERY_SERVICES_RELEASES;
  std::optional<std::string> decorate_once;  // print one decoration and exit
};

void print_usage(std::ostream& out) {
  out << "usage: glyphery-services [--host ADDR] [--port N] [--webhook-uuid UUID] [--allow-origin ORIGIN]\n"
         "                         [--emoji-data DIR] [--releases FILE] [--decorate TEXT]\n"
         "  --host          address to listen on (default 127.0.0.1)\n"
         "  --port          port (default 18630; 0 picks a free one)\n"
         "  --webhook-uuid  identifier of the webhook path /webhook/<uuid>\n"
         "  --allow-origin  the one origin granted cross-origin reads (default glyphery://app)\n"
         "  --emoji-data    emojibase-data directory holding zh/ and en/compact.json\n"
         "  --releases      releases file for the update service\n"
         "  --decorate      print the decoration of TEXT and exit\n";
}

// Returns an error text, or nothing when the options are usable.
std::optional<std::string> parse_options(int argc, char** argv, Options& options, bool& help) {
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    // Parsing ends here, so flags after the help flag are not looked at, while an error in an
    // earlier one is still reported.
    if (flag == "--help" || flag == "-h") {
      help = true;
      return std::nullopt;
    }
    // Apart from help, a flag needs a value, and this is checked before the name. An unknown flag
    // in last place is therefore reported as missing its value, not as unknown.
    if (i + 1 >= argc) return "missing value for " + flag;
    const std::string value = argv[++i];
    if (flag == "--host") {
      options.host = value;
    } else if (flag == "--port") {
      char* end = nullptr;
      const long port = std::strtol(value.c_str(), &end, 10);
      // The end pointer catches trailing characters, as in "80x". The empty text needs its own
      // test because strtol stops at its terminator and returns 0, which is a valid port here. A
      // number too large for long is clamped by strtol and then fails the range test.
      if (value.empty() || *end != '\0' || port < 0 || port > 65535) return "invalid port: " + value;
      options.port = static_cast<uint16_t>(port);
    } else if (flag == "--webhook-uuid") {
      if (!is_uuid_text(value)) return "the webhook identifier must be a 36-character UUID: " + value;
      options.webhook_uuid = value;
    } else if (flag == "--allow-origin") {
      if (value.empty() || value == "*") return "the allowed origin must be one origin, not a wildcard";
      options.allow_origin = value;
    } else if (flag == "--emoji-data") {
      options.emoji_data = value;
    } else if (flag == "--releases") {
      options.releases = value;
    } else if (flag == "--decorate") {
      options.decorate_once = value;
    } else {
      return "unknown option " + flag;
    }
  }
  return std::nullopt;
}

}  // namespace

// Exit status 2 means unusable arguments, 1 a failure to load data or to listen, and 0 a normal
// end, including help and a single decoration.
int main(int argc, char** argv) {
  Options options;
  bool help = false;
  if (auto error = parse_options(argc, argv, options, help)) {
    std::cerr << "glyphery-services: " << *error << "\n";
    print_usage(std::cerr);
    return 2;
  }
  if (help) {
    print_usage(std::cout);
    return 0;
  }

  LexiconLoad lexicon = EmojiLexicon::load_directory(options.emoji_data);
  if (!lexicon.lexicon) {
    std::cerr << "glyphery-services: emoji data: " << lexicon.error << "\n";
    return 1;
  }
  // Comes after the lexicon, which it needs, and before the releases, so that --decorate works
  // without a releases file.
  if (options.decorate_once) {
    std::cout << decorate(*options.decorate_once, *lexicon.lexicon).text << "\n";
    return 0;
  }
  ReleasesLoad releases = load_releases(options.releases);
  if (!releases.catalog) {
    std::cerr << "glyphery-services: " << releases.error << "\n";
    return 1;
  }

  // Signals are taken by sigwait below; blocking them first keeps them off the server threads.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  // New threads inherit the signal mask of their creator, so this has to come before server.start.
  // Until this point SIGINT and SIGTERM keep their default effect and end the process.
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  // The server's lambdas hold references to router and log_mutex. Both are declared before server
  // and so destroyed after it, which keeps them alive while requests may still run.
  const ServiceRouter router({options.webhook_uuid, options.allow_origin}, *lexicon.lexicon,
                             std::move(*releases.catalog));
  std::mutex log_mutex;
  HttpServer server([&router](const HttpRequest& request) { return router.handle(request); },
                    [&log_mutex](const std::string& line) {
                      // Keeps lines whole if the sink is called from several threads at once.
                      std::lock_guard lock(log_mutex);
                      std::cerr << line << std::endl;
                    });
  if (auto error = server.start(options.host, options.port)) {
    std::cerr << "glyphery-services: " << *error << "\n";
    return 1;
  }
  // Printed after a successful start because only then does server.port() give the real port when
  // 0 was requested.
  std::cerr << "glyphery-services: listening on http://" << options.host << ":" << server.port()
            << " (webhook /webhook/" << options.webhook_uuid << ", update /desktop/app/update)" << std::endl;

  int received = 0;
  // The main thread sleeps here while the library's thread serves requests; sigwait works only
  // because both signals were blocked above.
  sigwait(&stop_signals, &received);
  std::cerr << "glyphery-services: " << (received == SIGINT ? "SIGINT" : "SIGTERM") << ", stopping" << std::endl;
  // The destructor would stop the server as well, but the explicit call makes the last message
  // true when it is printed.
  server.stop();
  std::cerr << "glyphery-services: stopped" << std::endl;
  return 0;
}
