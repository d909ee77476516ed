// Registers the two host commands the page calls. Both answer on the window's thread, through
// the poster, and neither holds that thread: "open_external_url" starts the opener there and
// waits for it to exit elsewhere; "download_https_file" runs wholly on the download threads.
#pragma once

#include <functional>
#include <string>

#include "core/channel/command_table.h"
#include "core/downloads/download.h"
#include "core/runtime/cancellable_runtime.h"
#include "core/runtime/task_runtime.h"

namespace glyphery {

struct HostCommandSettings {
  DownloadSettings download = default_download_settings();
  std::string url_opener = "xdg-open";  // program on PATH that opens an address
};

struct HostCommandThreads {
  CancellableRuntime& downloads;     // the transfers, a few at once
  CancellableRuntime& opener_waits;  // waits for the address opener to exit
  MainThreadPoster& poster;          // the window's thread, where every reply is settled
};

// The runtimes and the poster must outlive `table`'s commands; once a runtime is cancelled, its
// commands' replies are dropped instead of posted.
void register_host_commands(CommandTable& table, HostCommandThreads threads, HostCommandSettings settings = {});

}  // namespace glyphery
