#include "core/commands/clipboard.h"

#include "core/channel/command_args.h"

namespace glyphery {

void register_clipboard_commands(CommandTable& table, ClipboardBackend& clipboard) {
  table.add_async("clipboard_write_text", [&clipboard](const Json& json, Reply reply) {
    const CommandArgs args("clipboard_write_text", json, ArgumentWording::must_be);
    auto text = args.string("text");
    if (!text) return reply(text.failure());
    // The system clipboards take text up to its first NUL: refuse rather than report a cut
    // text as written.
    if (text->find('\0') != std::string::npos) return reply(Outcome::failure("text_contains_nul"));
    clipboard.write_text(*text, std::move(reply));
  });
  table.add_async("clipboard_read_text",
                  [&clipboard](const Json&, Reply reply) { clipboard.read_text(std::move(reply)); });
}

}  // namespace glyphery
