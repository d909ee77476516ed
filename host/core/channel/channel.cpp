/*
 * Turns one raw message into one encoded reply: decode, check the sender, look up the name, run
 * the handler. Each stage that fails settles the call at once with its own error text, so later
 * stages can rely on a well-formed call from the interface. Handlers may settle after handle has
 * returned, and their outcomes go through the same encoding.
 */
#include "core/channel/channel.h"

#include "core/channel/json_nesting.h"

namespace glyphery {

std::variant<ChannelCall, std::string> decode_call(std::string_view raw) {
  // Refused before parsing: see json_nesting.h.
  if (json_nesting_exceeds(raw)) return std::string("nesting_too_deep");
  // With exceptions off, a text that does not parse comes back as a discarded value, tested on the
  // next line.
  Json message = Json::parse(raw, nullptr, /*allow_exceptions=*/false);
  if (message.is_discarded() || !message.is_object()) return std::string("malformed_message");
  auto name = message.find("name");
  if (name == message.end() || !name->is_string() || name->get_ref<const std::string&>().empty()) {
    return std::string("missing_command_name");
  }
  ChannelCall call;
  call.name = name->get<std::string>();
  // An absent or non-string token is no decoding error: it stays empty and is left for handle to
  // compare.
  if (auto token = message.find("token"); token != message.end() && token->is_string()) {
    call.token = token->get<std::string>();
  }
  auto args = message.find("args");
  // A null counts as no arguments, so handlers are given an object in either case.
  if (args == message.end() || args->is_null()) {
    call.args = Json::object();
  } else if (args->is_object()) {
    call.args = std::move(*args);
  } else {
    return std::string("arguments_not_an_object");
  }
  return call;
}

std::string encode_reply(const Outcome& outcome) {
  Json reply = {{"ok", outcome.ok}, {"value", outcome.value}};
  // Invalid UTF-8 in a value (say, a clipboard's bytes) is replaced rather than thrown on.
  return reply.dump(-1, ' ', false, Json::error_handler_t::replace);
}

CommandTable granted_services(const CommandTable& all, const std::set<std::string, std::less<>>& grant) {
  return all.only(grant);
}

// Both tables are kept by reference and must outlive the channel; the token and the refused names
// are its own copies.
Channel::Channel(std::string token, const CommandTable& granted_services, const CommandTable& host_commands,
                 std::set<std::string, std::less<>> refused_services)
    : token_(std::move(token)),
      services_(granted_services),
      commands_(host_commands),
      refused_(std::move(refused_services)) {}

void Channel::handle(std::string_view raw, bool from_interface_origin,
                     const std::function<void(std::string)>& reply) const {
  // Holds its own copy of reply, because an async handler may call it after handle has returned.
  auto settle = [reply](const Outcome& outcome) { reply(encode_reply(outcome)); };
  auto decoded = decode_call(raw);
  if (auto* error = std::get_if<std::string>(&decoded)) return settle(Outcome::failure(*error));
  const ChannelCall& call = std::get<ChannelCall>(decoded);

  // Checked before the name is looked up, so a foreign page gets the same answer whether or not
  // the command exists.
  if (!from_interface_origin || call.token != token_) return settle(Outcome::failure("not_interface_origin"));

  // Services are searched first, so a service hides a host command of the same name.
  const Handler* handler = services_.find(call.name);
  if (!handler) handler = commands_.find(call.name);
  if (!handler) {
    return settle(Outcome::failure(refused_.contains(call.name) ? "command_not_granted: " + call.name
                                                                : "unknown_command: " + call.name));
  }
  try {
    CommandTable::call(*handler, call.args, settle);
  } catch (...) {
    settle(internal_error());
  }
}

}  // namespace glyphery
