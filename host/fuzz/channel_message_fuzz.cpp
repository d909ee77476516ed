// The host-command channel: any message text, from the interface or from another page, is
// answered exactly once with {"ok": bool, "value": ...} and never brings the host down. The
// table holds the real store commands (over a store kept in memory) and a few fake commands
// that echo their arguments back, throw, or answer from another thread.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "core/channel/channel.h"
#include "core/runtime/task_runtime.h"
#include "core/shell/app_description.h"
#include "core/store/store_commands.h"
#include "core/store/store_format.h"
#include "core/store/store_service.h"
#include "fuzz_check.h"
#include "memory_file_system.h"

namespace {

using glyphery::Json;
using glyphery::Outcome;

constexpr const char* kToken = "t0k";

glyphery::CommandTable fake_commands() {
  glyphery::CommandTable table;
  table.add_sync("echo", [](const Json& args) { return Outcome::success(args); });
  table.add_sync("throws", [](const Json& args) -> Outcome {
    throw std::runtime_error(args.dump(-1, ' ', false, Json::error_handler_t::replace));
  });
  table.add_async("later", [](const Json& args, glyphery::Reply reply) {
    std::thread([args, reply = std::move(reply)] { reply(Outcome::success(args)); }).detach();
  });
  return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static glyphery::TaskRuntime runtime(2);
  static const glyphery::CommandTable commands = fake_commands();
  const std::string_view raw(reinterpret_cast<const char*>(data), size);

  // decode_call alone: a call has a name, and its arguments are an object.
  auto decoded = glyphery::decode_call(raw);
  if (auto* call = std::get_if<glyphery::ChannelCall>(&decoded)) {
    FUZZ_CHECK(!call->name.empty());
    FUZZ_CHECK(call->args.is_object());
  } else {
    FUZZ_CHECK(!std::get<std::string>(decoded).empty());
  }

  // A fresh store service for each store message, so that one input's writes do not steer the
  // next; its file is open already as rid 1. Other messages skip the cost of making one.
  auto files = std::make_shared<glyphery::fuzzing::MemoryFileSystem>();
  files->put("/data/glyphery-store.json", "{\"favorites\": [\"1F600\"]}");
  std::optional<glyphery::StoreService> service;
  glyphery::CommandTable services;
  auto* call = std::get_if<glyphery::ChannelCall>(&decoded);
  if (call != nullptr && call->name.rfind("store_", 0) == 0) {
    service.emplace("/data", runtime, glyphery::StoreServiceOptions{std::chrono::hours(1), files, {}, nullptr});
    FUZZ_CHECK(std::holds_alternative<glyphery::StoreService::Opened>(service->open("glyphery-store.json")));
    glyphery::register_store_commands(services, *service);
  }
  glyphery::Channel channel(kToken, services, commands, glyphery::main_window_refusals());

  // Every seventh length counts as a message from a foreign page.
  const bool from_interface = size % 7 != 0;
  auto replies = std::make_shared<std::atomic<int>>(0);
  auto first = std::make_shared<std::promise<std::string>>();
  channel.handle(raw, from_interface, [replies, first](std::string reply) {
    if (replies->fetch_add(1) == 0) first->set_value(std::move(reply));
  });
  auto future = first->get_future();
  FUZZ_CHECK(future.wait_for(std::chrono::seconds(20)) == std::future_status::ready);

  const Json reply = Json::parse(future.get(), nullptr, false);
  FUZZ_CHECK(!reply.is_discarded() && reply.is_object());
  FUZZ_CHECK(reply.contains("ok") && reply["ok"].is_boolean() && reply.contains("value"));
  if (!reply["ok"].get<bool>()) FUZZ_CHECK(reply["value"].is_string());
  if (!from_interface && std::holds_alternative<glyphery::ChannelCall>(decoded)) {
    FUZZ_CHECK(reply["value"] == "not_interface_origin");
  }

  if (service) {
    service->flush_all();
    // Whatever the messages did, the file left behind is a store file.
    FUZZ_CHECK(glyphery::parse_store(files->files().at("/data/glyphery-store.json")).has_value());
  }
  FUZZ_CHECK(replies->load() == 1);
  return 0;
}
