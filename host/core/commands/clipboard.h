// The system clipboard's plain text, as the backend provides it.
#pragma once

#include <string>

#include "core/channel/command_table.h"

namespace glyphery {

class ClipboardBackend {
 public:
  virtual ~ClipboardBackend() = default;
  virtual void write_text(const std::string& text, Reply reply) = 0;
  virtual void read_text(Reply reply) = 0;
};

// "clipboard_write_text" {text} and "clipboard_read_text" {}. A text holding a NUL character is
// refused with "text_contains_nul" and the clipboard left as it was.
void register_clipboard_commands(CommandTable& table, ClipboardBackend& clipboard);

}  // namespace glyphery
