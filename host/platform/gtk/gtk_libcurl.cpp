// libcurl's entry points that the host uses, defined by the program itself: each finds the real
// one in the library, loaded on first use (or by preload_libcurl). libcurl brings 13 libraries of
// its own (TLS, LDAP, SSH, ...) that the dynamic linker would otherwise load and bind at every
// start, before main, also for a `--toggle` that only passes a request on. With these definitions
// first, the linker leaves libcurl out of the program; a call the host starts making without an
// entry here would link it back in (ctest program_start_loads_neither_libcurl_nor_libxtst says so).
//
// Each entry answers as libcurl does when out of memory if the library cannot be loaded.
#define CURL_DISABLE_TYPECHECK  // the checking macros would stand in for the definitions below
#include <curl/curl.h>

#include <cstdarg>
#include <thread>

#include "platform/gtk/gtk_libcurl.h"
#include "platform/gtk/gtk_on_demand_library.h"

namespace glyphery::platform {
namespace {

OnDemandLibrary& libcurl() {
  static auto* library = new OnDemandLibrary(GLYPHERY_LIBCURL_SONAME);  // never unloaded
  return *library;
}

template <typename Function>
Function* real(const char* name) {
  return reinterpret_cast<Function*>(libcurl().symbol(name));
}

}  // namespace

void preload_libcurl() {
  std::thread([] { libcurl().load(); }).detach();
}

}  // namespace glyphery::platform

using glyphery::platform::real;

// One function-local static per entry: the lookup runs once, thread-safe.
#define GLYPHERY_CURL_ENTRY(name) static auto* const entry = real<decltype(name)>(#name)

extern "C" {

CURLcode curl_global_init(long flags) {
  GLYPHERY_CURL_ENTRY(curl_global_init);
  return entry ? entry(flags) : CURLE_FAILED_INIT;
}

CURL* curl_easy_init() {
  GLYPHERY_CURL_ENTRY(curl_easy_init);
  return entry ? entry() : nullptr;
}

// The value's type follows from the option's number, as libcurl reads it.
CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...) {
  GLYPHERY_CURL_ENTRY(curl_easy_setopt);
  if (!entry) return CURLE_FAILED_INIT;
  va_list arguments;
  va_start(arguments, option);
  CURLcode code;
  // NOLINTNEXTLINE(bugprone-branch-clone): the branches differ in the type they read
  if (option < CURLOPTTYPE_OBJECTPOINT) {
    code = entry(curl, option, va_arg(arguments, long));
  } else if (option < CURLOPTTYPE_FUNCTIONPOINT) {
    code = entry(curl, option, va_arg(arguments, void*));
  } else if (option < CURLOPTTYPE_OFF_T) {
    code = entry(curl, option, va_arg(arguments, void (*)()));
  } else if (option < CURLOPTTYPE_BLOB) {
    code = entry(curl, option, va_arg(arguments, curl_off_t));
  } else {
    code = entry(curl, option, va_arg(arguments, void*));  // a struct curl_blob*
  }
  va_end(arguments);
  return code;
}

// Every getinfo value is written through a pointer.
CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...) {
  GLYPHERY_CURL_ENTRY(curl_easy_getinfo);
  if (!entry) return CURLE_FAILED_INIT;
  va_list arguments;
  va_start(arguments, info);
  const CURLcode code = entry(curl, info, va_arg(arguments, void*));
  va_end(arguments);
  return code;
}

void curl_easy_cleanup(CURL* curl) {
  GLYPHERY_CURL_ENTRY(curl_easy_cleanup);
  if (entry) entry(curl);
}

const char* curl_easy_strerror(CURLcode code) {
  GLYPHERY_CURL_ENTRY(curl_easy_strerror);
  return entry ? entry(code) : "libcurl could not be loaded";
}

curl_slist* curl_slist_append(curl_slist* list, const char* text) {
  GLYPHERY_CURL_ENTRY(curl_slist_append);
  return entry ? entry(list, text) : nullptr;
}

void curl_slist_free_all(curl_slist* list) {
  GLYPHERY_CURL_ENTRY(curl_slist_free_all);
  if (entry) entry(list);
}

CURLM* curl_multi_init() {
  GLYPHERY_CURL_ENTRY(curl_multi_init);
  return entry ? entry() : nullptr;
}

CURLMcode curl_multi_add_handle(CURLM* multi, CURL* curl) {
  GLYPHERY_CURL_ENTRY(curl_multi_add_handle);
  return entry ? entry(multi, curl) : CURLM_OUT_OF_MEMORY;
}

CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* curl) {
  GLYPHERY_CURL_ENTRY(curl_multi_remove_handle);
  return entry ? entry(multi, curl) : CURLM_OUT_OF_MEMORY;
}

CURLMcode curl_multi_perform(CURLM* multi, int* running) {
  GLYPHERY_CURL_ENTRY(curl_multi_perform);
  return entry ? entry(multi, running) : CURLM_OUT_OF_MEMORY;
}

CURLMcode curl_multi_poll(CURLM* multi, curl_waitfd* extra, unsigned extra_count, int timeout_ms, int* ready) {
  GLYPHERY_CURL_ENTRY(curl_multi_poll);
  return entry ? entry(multi, extra, extra_count, timeout_ms, ready) : CURLM_OUT_OF_MEMORY;
}

CURLMcode curl_multi_wakeup(CURLM* multi) {
  GLYPHERY_CURL_ENTRY(curl_multi_wakeup);
  return entry ? entry(multi) : CURLM_OUT_OF_MEMORY;
}

CURLMsg* curl_multi_info_read(CURLM* multi, int* left) {
  GLYPHERY_CURL_ENTRY(curl_multi_info_read);
  return entry ? entry(multi, left) : nullptr;
}

CURLMcode curl_multi_cleanup(CURLM* multi) {
  GLYPHERY_CURL_ENTRY(curl_multi_cleanup);
  return entry ? entry(multi) : CURLM_OUT_OF_MEMORY;
}

CURLU* curl_url() {
  GLYPHERY_CURL_ENTRY(curl_url);
  return entry ? entry() : nullptr;
}

void curl_url_cleanup(CURLU* url) {
  GLYPHERY_CURL_ENTRY(curl_url_cleanup);
  if (entry) entry(url);
}

CURLUcode curl_url_set(CURLU* url, CURLUPart part, const char* content, unsigned flags) {
  GLYPHERY_CURL_ENTRY(curl_url_set);
  return entry ? entry(url, part, content, flags) : CURLUE_OUT_OF_MEMORY;
}

CURLUcode curl_url_get(CURLU* url, CURLUPart part, char** content, unsigned flags) {
  GLYPHERY_CURL_ENTRY(curl_url_get);
  return entry ? entry(url, part, content, flags) : CURLUE_OUT_OF_MEMORY;
}

void curl_free(void* pointer) {
  GLYPHERY_CURL_ENTRY(curl_free);
  if (entry) entry(pointer);
}

}  // extern "C"
