// Whether a channel message came from the interface itself: the window's top-level document,
// loaded from the interface origin. Frames inside it, whatever their origin, are never the interface.
#pragma once

#include <string_view>

namespace glyphery {

// The sender of a channel message, as the web view reports it.
struct ChannelSender {
  bool top_frame = false;         // the window's top-level document, not one of its frames
  std::string_view document_uri;  // the address of the document that sent the message
};

// True when `sender` is a top-level document whose address has exactly the origin `interface_origin`
// ("scheme://host", without a port): scheme and host are compared without regard to ASCII case, as
// URLs define them; a port, user name or password, an opaque or unparsable address is refused.
bool is_interface_sender(const ChannelSender& sender, std::string_view interface_origin);

}  // namespace glyphery
