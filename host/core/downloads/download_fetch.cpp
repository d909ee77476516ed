#include "core/downloads/download_fetch.h"

#include <mutex>
#include <set>

#include <curl/curl.h>

namespace glyphery {
namespace {

void ensure_curl_initialised() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The multi handles of the transfers under way, so that wake_transfers() can reach them. Never
// destroyed: a transfer that outlives main's return may still deregister.
class ActiveTransfers {
 public:
  void add(CURLM* multi) {
    std::lock_guard lock(mutex_);
    multis_.insert(multi);
  }
  void remove(CURLM* multi) {
    std::lock_guard lock(mutex_);
    multis_.erase(multi);
  }
  void wake_all() {
    std::lock_guard lock(mutex_);
    for (CURLM* multi : multis_) curl_multi_wakeup(multi);
  }

 private:
  std::mutex mutex_;
  std::set<CURLM*> multis_;
};

ActiveTransfers& active_transfers() {
  static auto* transfers = new ActiveTransfers();
  return *transfers;
}

struct MultiDeleter {
  void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};

struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct HeaderListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

struct Transfer {
  CURL* easy = nullptr;
  std::size_t limit = 0;
  std::string body;
  long rejected_status = 0;  // set when a non-2xx response started to send its body
  bool too_large = false;
};

bool is_success_status(long status) { return status >= 200 && status <= 299; }

// Returning less than `size` makes libcurl end the transfer with CURLE_WRITE_ERROR.
size_t on_body(char* data, size_t item_size, size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::size_t size = item_size * count;
  long status = 0;
  curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
  if (!is_success_status(status)) {
    transfer.rejected_status = status;
    return 0;
  }
  if (size > transfer.limit - transfer.body.size()) {
    transfer.too_large = true;
    return 0;
  }
  transfer.body.append(data, size);
  return size;
}

// libcurl calls this during every phase (resolving, connecting, TLS, waiting, reading); a
// non-zero answer aborts the transfer.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<const std::atomic<bool>*>(user)->load() ? 1 : 0;
}

std::string status_error(long status) { return "http_" + std::to_string(status); }

// curl_easy_perform's loop, with the cancel flag checked whenever the wait for the network ends,
// and that wait cut short by wake_transfers(). CURLE_ABORTED_BY_CALLBACK when cancelled.
CURLcode perform_cancellably(CURL* easy, const std::atomic<bool>* cancelled, std::chrono::milliseconds wait_slice) {
  std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
  if (!multi || curl_multi_add_handle(multi.get(), easy) != CURLM_OK) return CURLE_OUT_OF_MEMORY;
  active_transfers().add(multi.get());
  CURLcode result = CURLE_OK;
  for (;;) {
    if (cancelled && cancelled->load()) {
      result = CURLE_ABORTED_BY_CALLBACK;
      break;
    }
    int running = 0;
    if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
      result = CURLE_OUT_OF_MEMORY;
      break;
    }
    if (running == 0) {
      int left = 0;
      while (CURLMsg* message = curl_multi_info_read(multi.get(), &left)) {
        if (message->msg == CURLMSG_DONE) result = message->data.result;
      }
      break;
    }
    // libcurl shortens the wait to its own next deadline (time limits, retries).
    if (curl_multi_poll(multi.get(), nullptr, 0, static_cast<int>(wait_slice.count()), nullptr) != CURLM_OK) {
      result = CURLE_OUT_OF_MEMORY;
      break;
    }
  }
  active_transfers().remove(multi.get());
#if LIBCURL_VERSION_NUM >= 0x075700
  // A cancelled transfer may still be resolving the host name: let its lookup thread go instead
  // of waiting for the resolver's own time-outs.
  if (result == CURLE_ABORTED_BY_CALLBACK) curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
#endif
  curl_multi_remove_handle(multi.get(), easy);
  return result;
}

}  // namespace

void wake_transfers() { active_transfers().wake_all(); }

FetchResult fetch_https(const CurlUrlHandle& url, const FetchLimits& limits) {
  if (limits.cancelled && limits.cancelled->load()) return {"download_cancelled", {}};
  ensure_curl_initialised();
  std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  if (!easy) return {curl_easy_strerror(CURLE_FAILED_INIT), {}};
  std::unique_ptr<curl_slist, HeaderListDeleter> headers(curl_slist_append(nullptr, "Accept: */*"));

  Transfer transfer;
  transfer.easy = easy.get();
  transfer.limit = limits.max_body_bytes;
  char error_text[CURL_ERROR_SIZE] = {};

  CURL* e = easy.get();
  curl_easy_setopt(e, CURLOPT_CURLU, url.get());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, error_text);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &transfer);
  if (limits.stall_timeout.count() > 0) {  // zero: no stall check, and no timer of its own
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.stall_timeout.count()));
  }
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect_timeout.count()));
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.total_timeout.count()));
  if (limits.ca_file) curl_easy_setopt(e, CURLOPT_CAINFO, limits.ca_file->c_str());
  if (limits.cancelled) {
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, limits.cancelled);
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  }

  const CURLcode result = perform_cancellably(e, limits.cancelled, limits.wait_slice);
  if (transfer.rejected_status != 0) return {status_error(transfer.rejected_status), {}};
  if (transfer.too_large) return {"response_too_large", {}};
  if (result == CURLE_ABORTED_BY_CALLBACK) return {"download_cancelled", {}};
  if (result != CURLE_OK) {
    return {error_text[0] != '\0' ? std::string(error_text) : std::string(curl_easy_strerror(result)), {}};
  }
  long status = 0;
  curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
  if (!is_success_status(status)) return {status_error(status), {}};
  return {std::nullopt, std::move(transfer.body)};
}

}  // namespace glyphery
