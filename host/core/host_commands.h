// Registers the two host commands the page calls: "open_external_url" (answered at once, on the
// dispatching thread) and "download_https_file" (run on the task runtime, answered on the main
// thread).
#pragma once

#include <functional>
#include <string>

#include "core/command_table.h"
#include "core/download.h"
#include "core/task_runtime.h"

namespace glyphery {

struct HostCommandSettings {
  DownloadSettings download = default_download_settings();
  std::string url_opener = "xdg-open";  // program on PATH that opens an address
};

// `runtime` and `poster` must outlive every download started through `table`.
void register_host_commands(CommandTable& table, TaskRuntime& runtime, MainThreadPoster& poster,
                            HostCommandSettings settings = {});

}  // namespace glyphery
