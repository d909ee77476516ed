// The window thread's side of the Windows tests: dispatches this thread's messages while waiting.
#pragma once

#include <windows.h>

#include <chrono>

namespace glyphery::testing {

// Dispatches this thread's messages until `done` holds or `limit` has passed.
template <typename Done>
bool pump_until(Done done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    Sleep(5);
  }
  return true;
}

}  // namespace glyphery::testing
