#include "core/commands/clipboard.h"

namespace glyphery {

void register_clipboard_commands(CommandTable& table, ClipboardBackend& clipboard) {
  table.add_async("clipboard_write_text", [&clipboard](const Json& args, Reply reply) {
    auto text = args.find("text");
    if (text == args.end() || !text->is_string()) return reply(Outcome::failure("text_must_be_a_string"));
    std::string value = text->get<std::string>();
    // The system clipboards take text up to its first NUL: refuse rather than report a cut
    // text as written.
    if (value.find('\0') != std::string::npos) return reply(Outcome::failure("text_contains_nul"));
    clipboard.write_text(value, std::move(reply));
  });
  table.add_async("clipboard_read_text",
                  [&clipboard](const Json&, Reply reply) { clipboard.read_text(std::move(reply)); });
}

}  // namespace glyphery
