#include "core/commands/host_commands.h"

#include <exception>
#include <memory>
#include <optional>
#include <utility>

#include "core/links/external_url.h"

namespace glyphery {
namespace {

struct StringArgument {
  std::optional<std::string> value;
  std::string error;  // names the argument and the command when `value` is empty
};

StringArgument string_argument(const Json& args, const char* command, const char* name) {
  const std::string prefix = std::string("invalid args `") + name + "` for command `" + command + "`: ";
  if (!args.is_object() || !args.contains(name)) {
    return {std::nullopt, prefix + "command " + command + " missing required key " + name};
  }
  const Json& value = args.at(name);
  if (!value.is_string()) {
    return {std::nullopt, prefix + "invalid type: " + value.type_name() + ", expected a string"};
  }
  return {value.get<std::string>(), {}};
}

// A command ends with an outcome even if something below it throws (memory, file system).
template <typename Run>
Outcome guarded(Run run) {
  try {
    return run();
  } catch (const std::exception& error) {
    return Outcome::failure(error.what());
  } catch (...) {
    return Outcome::failure("unexpected_error");
  }
}

}  // namespace

void register_host_commands(CommandTable& table, HostCommandThreads threads, HostCommandSettings settings) {
  table.add_async("open_external_url", [threads, opener = settings.url_opener](const Json& args, Reply reply) {
    StringArgument url = string_argument(args, "open_external_url", "url");
    if (!url.value) return reply(Outcome::failure(url.error));
    std::optional<os::ProcessId> child;
    Outcome failed = guarded([&] {
      auto started = start_url_opener(*url.value, opener);
      if (auto* outcome = std::get_if<Outcome>(&started)) return std::move(*outcome);
      child = std::get<os::ProcessId>(started);
      return Outcome::success();
    });
    if (!child) return reply(std::move(failed));
    threads.opener_waits.spawn([poster = &threads.poster, pid = *child, reply = std::move(reply)](
                                   const std::atomic<bool>& cancelled) mutable {
      std::optional<Outcome> outcome = wait_url_opener(pid, cancelled);
      if (!outcome || cancelled.load()) return;  // the window has closed: nobody waits
      poster->post([reply = std::move(reply), outcome = std::move(*outcome)]() mutable { reply(std::move(outcome)); });
    });
  });

  auto download_settings = std::make_shared<const DownloadSettings>(std::move(settings.download));
  table.add_async("download_https_file", [threads, download_settings](const Json& args, Reply reply) {
    StringArgument url = string_argument(args, "download_https_file", "url");
    if (!url.value) return reply(Outcome::failure(url.error));
    StringArgument filename = string_argument(args, "download_https_file", "filename");
    if (!filename.value) return reply(Outcome::failure(filename.error));

    threads.downloads.spawn([poster = &threads.poster, download_settings, url = std::move(*url.value),
                             filename = std::move(*filename.value),
                             reply = std::move(reply)](const std::atomic<bool>& cancelled) mutable {
      Outcome outcome = guarded([&] { return download_https_file(url, filename, *download_settings, &cancelled); });
      if (cancelled.load()) return;  // the window has closed: nobody waits
      poster->post([reply = std::move(reply), outcome = std::move(outcome)]() mutable { reply(std::move(outcome)); });
    });
  });
}

}  // namespace glyphery
