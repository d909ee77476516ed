/*
 * Connects two clipboard commands to a backend, which is captured by reference and must outlive
 * the table; the reply is handed on for the backend to settle.
 */
#include "core/clipboard.h"

namespace glyphery {

void register_clipboard_commands(CommandTable& table, ClipboardBackend& clipboard) {
  table.add_async("clipboard_write_text", [&clipboard](const Json& args, Reply reply) {
    auto text = args.find("text");
    // Covers an absent text as well as one of another type.
    if (text == args.end() || !text->is_string()) return reply(Outcome::failure("text_must_be_a_string"));
    clipboard.write_text(text->get<std::string>(), std::move(reply));
  });
  table.add_async("clipboard_read_text",
                  [&clipboard](const Json&, Reply reply) { clipboard.read_text(std::move(reply)); });
}

}  // namespace glyphery
