// libcurl is loaded on demand by the Linux program (gtk_libcurl.cpp): these are its entry points
// there, each passing the call on to the library once it is loaded.
#pragma once

namespace glyphery::platform {

// Loads libcurl on a thread of its own, so that the first host command (every command's sender
// is checked with libcurl's URL parser) does not wait for it on the main thread.
void preload_libcurl();

}  // namespace glyphery::platform
