// The command line of a windowed (GUI-subsystem) program: its arguments as UTF-8, and text
// printed where a user who typed the command sees it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace glyphery::platform {

// The arguments after the program's own name, from GetCommandLineW, as UTF-8.
std::vector<std::string> command_line_arguments();

// Writes `text` to standard output or error. A windowed program has neither unless they were
// redirected; started from a console it then writes to that console (AttachConsole).
void print_to_console(std::string_view text, bool to_error_stream);

}  // namespace glyphery::platform
