// The two reference services behind one router: the optimizer webhook and the update check.
// Requests in, responses out; the socket layer only translates.
#pragma once

#include <string>

#include "emoji_lexicon.h"
#include "http_exchange.h"
#include "releases.h"

namespace glyphery::services {

// A text longer than this many characters is refused with 413.
constexpr size_t kMaxTextCharacters = 10000;

struct ServiceSettings {
  std::string webhook_uuid;  // the one webhook identifier answered
  std::string allow_origin;  // the interface's origin, the only one granted cross-origin reads
};

bool is_uuid_text(const std::string& text);  // 8-4-4-4-12 hexadecimal digits

class ServiceRouter {
 public:
  ServiceRouter(ServiceSettings settings, const EmojiLexicon& lexicon, ReleaseCatalog releases);

  HttpResponse handle(const HttpRequest& request) const;

 private:
  HttpResponse webhook(const HttpRequest& request) const;
  HttpResponse update_check(const HttpRequest& request) const;
  HttpResponse preflight(const HttpRequest& request) const;
  void grant_origin(const HttpRequest& request, HttpResponse& response) const;

  ServiceSettings settings_;
  const EmojiLexicon& lexicon_;
  ReleaseCatalog releases_;
};

}  // namespace glyphery::services
