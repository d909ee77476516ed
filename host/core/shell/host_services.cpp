#include "core/shell/host_services.h"

#include <atomic>
#include <random>
#include <utility>
#include <variant>

#include "core/commands/host_commands.h"
#include "core/downloads/download_fetch.h"
#include "core/links/external_url.h"
#include "core/store/store_commands.h"

namespace glyphery {

namespace {

// 32 hex digits of 4 bits each make 128 bits; 16 divides the range of device() evenly, so the
// modulo favours no digit.
std::string random_token() {
  std::random_device device;
  std::string token;
  const char* digits = "0123456789abcdef";
  for (int i = 0; i < 32; ++i) token += digits[device() % 16];
  return token;
}

}  // namespace

HostServices::HostServices(std::unique_ptr<MainThreadPoster> poster, std::unique_ptr<ClipboardBackend> clipboard,
                           HostServicesOptions options)
    : poster_(std::move(poster)),
      clipboard_(std::move(clipboard)),
      stores_(std::move(options.data_folder), store_threads_, std::move(options.stores)) {
  register_clipboard_commands(all_services_, *clipboard_);
  register_store_commands(all_services_, stores_);
  register_host_commands(host_commands_, HostCommandThreads{downloads_, opener_waits_, *poster_});
  // The page has sent what waited for its debounce; commands run on the window's thread.
  host_commands_.add_sync(kPageFlushedCommand, [this](const Json&) {
    close_.page_flushed();
    return Outcome::success();
  });
  register_window_commands();
  read_desktop_settings_at_start();
}

void HostServices::read_desktop_settings_at_start() {
  // On the store's worker, like the page's own opening: a file held by another program or a slow
  // disk delays the shortcut, never the window or its first paint.
  stores_.post_open([this] {
    (void)stores_.open(kStoreFileName);
    poster_->post([this] {
      if (desktop_.apply) desktop_.apply(desktop_settings());
    });
  });
}

void HostServices::register_window_commands() {
  // Escape on an empty search box: whether the window went (keepRunning on).
  host_commands_.add_sync("hide_window", [this](const Json&) { return Outcome::success(presence_.hide_requested()); });
  host_commands_.add_sync("quit_application", [this](const Json&) {
    presence_.quit_requested();
    return Outcome::success();
  });
  host_commands_.add_sync("desktop_features", [this](const Json&) {
    const DesktopFeatures features = desktop_.features ? desktop_.features() : DesktopFeatures{};
    return Outcome::success(Json{{"keepRunning", features.keep_running},
                                 {"globalShortcut", features.global_shortcut},
                                 {"pasteBack", features.paste_back}});
  });
  // The page changed a setting the host acts on (and has written it): the shortcut is taken again.
  host_commands_.add_sync("apply_desktop_settings", [this](const Json&) {
    const bool taken = desktop_.apply ? desktop_.apply(desktop_settings()) : false;
    return Outcome::success(Json{{"shortcutTaken", taken}});
  });
  host_commands_.add_async("paste_to_previous_window", [this](const Json&, Reply reply) {
    // A window hidden for the paste must be reachable again: only a copy that keeps running pastes.
    const DesktopSettings settings = desktop_settings();
    if (!desktop_.paste_back || !settings.paste_back || !settings.keep_running) return reply(Outcome::success(false));
    desktop_.paste_back(std::move(reply));
  });
}

DesktopSettings HostServices::desktop_settings() {
  // Never opens the store: the file is read on the store's worker (read_desktop_settings_at_start).
  const auto rid = stores_.find(kStoreFileName);
  const std::shared_ptr<Store> store = rid ? stores_.store(*rid) : nullptr;
  if (!store) return {};
  StoreValue contents = StoreValue::object();
  for (const std::string_view key : {kKeepRunningKey, kSummonShortcutKey, kPasteBackKey, kRestoreClipboardKey}) {
    if (auto value = store->get(std::string(key))) contents[std::string(key)] = std::move(*value);
  }
  return desktop_settings_of(contents);
}

const Channel& HostServices::open_channel(const std::set<std::string, std::less<>>& grant,
                                          const std::set<std::string, std::less<>>& refused) {
  // Grant and token are set first because the channel is built from them; a second call replaces
  // all three.
  granted_ = granted_services(all_services_, grant);
  token_ = random_token();
  return channel_.emplace(token_, granted_, host_commands_, refused);
}

void HostServices::open_in_browser_later(const std::string& url) {
  auto started = start_url_opener(url);
  // Anything but a process id leaves no child to wait for.
  if (auto* child = std::get_if<os::ProcessId>(&started)) {
    opener_waits_.spawn([id = *child](const std::atomic<bool>& cancelled) { (void)wait_url_opener(id, cancelled); });
  }
}

bool HostServices::finish_after_window() {
  poster_->close();
  downloads_.cancel();
  wake_transfers();  // the flag is up: each transfer now sees it at once and ends without writing
  opener_waits_.cancel();
  stores_.flush_all();
  // Both shutdowns run before their results are combined, since && on the calls would skip the
  // second after a false first.
  const bool downloads_ended = downloads_.shutdown();
  const bool opener_waits_ended = opener_waits_.shutdown();
  return downloads_ended && opener_waits_ended;
}

}  // namespace glyphery
