/*
 * Each handler here checks its arguments and answers a bad one at once through `reply`. The slow
 * part is then spawned on one of the two runtimes, and its outcome travels back through the
 * poster, which runs `reply`. A raised cancel flag cuts that path before the post, so the reply is
 * destroyed unanswered.
 */
#include "core/commands/host_commands.h"

#include <memory>
#include <optional>
#include <utility>
#include <variant>

#include "core/channel/command_args.h"
#include "core/links/external_url.h"

namespace glyphery {

void register_host_commands(CommandTable& table, HostCommandThreads threads, HostCommandSettings settings) {
  table.add_async("open_external_url", [threads, opener = settings.url_opener](const Json& json, Reply reply) {
    const CommandArgs args("open_external_url", json, ArgumentWording::decoding_message);
    auto url = args.string("url");
    if (!url) return reply(url.failure());
    // The start happens before anything is spawned, so a failure to start is answered directly and
    // only a running process gets a waiting task.
    auto started = start_url_opener(*url, opener);
    if (auto* failed = std::get_if<Outcome>(&started)) return reply(std::move(*failed));
    const os::ProcessId pid = std::get<os::ProcessId>(started);
    threads.opener_waits.spawn([poster = &threads.poster, pid,
                                reply = std::move(reply)](const std::atomic<bool>& cancelled) mutable {
      std::optional<Outcome> outcome = wait_url_opener(pid, cancelled);
      if (!outcome || cancelled.load()) return;  // the window has closed: nobody waits
      poster->post([reply = std::move(reply), outcome = std::move(*outcome)]() mutable { reply(std::move(outcome)); });
    });
  });

  // `settings.url_opener` was copied above, so moving another member out is fine here. Concurrent
  // downloads share this one const object instead of copying the host list each time.
  auto download_settings = std::make_shared<const DownloadSettings>(std::move(settings.download));
  table.add_async("download_https_file", [threads, download_settings](const Json& json, Reply reply) {
    const CommandArgs args("download_https_file", json, ArgumentWording::decoding_message);
    auto url = args.string("url");
    if (!url) return reply(url.failure());
    auto filename = args.string("filename");
    if (!filename) return reply(filename.failure());

    threads.downloads.spawn([poster = &threads.poster, download_settings, url = std::move(*url),
                             filename = std::move(*filename),
                             reply = std::move(reply)](const std::atomic<bool>& cancelled) mutable {
      // The flag goes in so that the transfer can stop early; the check that follows also drops an
      // outcome that was ready just before cancellation.
      Outcome outcome = run_guarded([&] { return download_https_file(url, filename, *download_settings, &cancelled); });
      if (cancelled.load()) return;  // the window has closed: nobody waits
      poster->post([reply = std::move(reply), outcome = std::move(outcome)]() mutable { reply(std::move(outcome)); });
    });
  });
}

}  // namespace glyphery
