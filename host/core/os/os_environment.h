// The environment, well-known folders, threads and the program's own location, once per operating
// system. Text crosses this boundary as UTF-8 (or UTF-16 where the caller needs the raw units).
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace glyphery::os {

// A variable's value: raw bytes on POSIX; UTF-8 from the UTF-16 value on Windows (nullopt there
// when the value holds an unpaired surrogate).
std::optional<std::string> environment_variable(const char* name);

#if defined(_WIN32)
// The UTF-16 value as the system holds it, unpaired surrogates included.
std::optional<std::u16string> environment_variable_utf16(const char* name);
// The known folder RoamingAppData; nullopt when the system cannot name it.
std::optional<std::filesystem::path> roaming_app_data_folder();
// The known folder LocalAppData (this machine only, not roamed); nullopt when the system cannot name it.
std::optional<std::filesystem::path> local_app_data_folder();
#endif

// The running executable's full path; nullopt when the system cannot tell.
std::optional<std::filesystem::path> executable_path();

// Runs `body` on a new thread with a stack of `stack_bytes` and waits for it to end. Yields the
// system's description when the thread cannot be started.
std::optional<std::string> run_thread_with_stack(std::size_t stack_bytes, std::function<void()> body);

}  // namespace glyphery::os
