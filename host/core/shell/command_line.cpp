/*
 * Decides from the arguments whether the program ends before opening its window, and with what
 * text and status. early_exit_for scans the arguments once, and the first one it cannot accept
 * ends the scan with a usage error. That error and the help share one option list, which leaves
 * out the running-copy options when they are absent.
 */
#include "core/shell/command_line.h"

#include <array>

#include "core/shell/instance_command.h"

namespace glyphery {
namespace {

struct OptionLine {
  std::string_view names;
  std::string_view meaning;
  bool needs_running_copy = false;
};

// Every option the program takes. A new one gets its line here and its case in early_exit_for.
constexpr std::array kOptions = {
    OptionLine{"-h, --help", "print this help and exit"},
    OptionLine{"    --version", "print the program's version and exit"},
    OptionLine{"    --toggle", "show the running copy's window, or hide it when it is active", true},
    OptionLine{"    --quit", "end the running copy", true},
};

constexpr int kUsageErrorStatus = 2;

EarlyExit usage_error(std::string_view program_name, RunningCopyOptions running_copy, std::string_view complaint) {
  std::string text(program_name);
  text.append(": ").append(complaint).append("\n");
  text += command_line_usage(program_name, running_copy);
  return {std::move(text), true, kUsageErrorStatus};
}

}  // namespace

std::string command_line_usage(std::string_view program_name, RunningCopyOptions running_copy) {
  std::string text = "Usage: ";
  text.append(program_name).append(" [OPTION]\n");
  text += "Glyphery, a desktop emoji browser. Without an option it opens its window.\n\nOptions:\n";
  for (const auto& option : kOptions) {
    if (option.needs_running_copy && running_copy == RunningCopyOptions::absent) continue;
    std::string line = "  ";
    line.append(option.names);
    // Pads the indent and names to 18 columns so the meanings line up: "    --version" fills 15
    // and gets 3 spaces. Names longer than 16 characters would be cut off here.
    line.resize(18, ' ');
    text.append(line).append(option.meaning).append("\n");
  }
  return text;
}

std::optional<EarlyExit> early_exit_for(std::span<const std::string_view> arguments, std::string_view program_name,
                                        std::string_view version, RunningCopyOptions running_copy) {
  // Only noted during the scan and acted on after it, so "--help --bogus" is a usage error and
  // "--version --help" prints the help.
  bool help = false;
  bool show_version = false;
  bool options_ended = false;
  for (const std::string_view argument : arguments) {
    if (!options_ended && argument == "--") {
      options_ended = true;
    } else if (!options_ended && (argument == "--help" || argument == "-h")) {
      help = true;
    } else if (!options_ended && argument == "--version") {
      show_version = true;
    } else if (!options_ended && running_copy == RunningCopyOptions::present && instance_option(argument)) {
      // Taken by the entry's request to a running copy.
    } else if (!options_ended && argument.size() > 1 && argument.front() == '-') {
      // With the running-copy options absent, "--toggle" ends here as unknown, in line with the
      // help that omits it.
      return usage_error(program_name, running_copy, "unknown option '" + std::string(argument) + "'");
    } else {
      // Takes plain words, an empty argument, a lone "-" and whatever follows "--", so "-- --help"
      // is refused too.
      return usage_error(program_name, running_copy, "unexpected argument '" + std::string(argument) + "'");
    }
  }
  if (help) return EarlyExit{command_line_usage(program_name, running_copy), false, 0};
  if (show_version) return EarlyExit{"Glyphery " + std::string(version) + "\n", false, 0};
  return std::nullopt;
}

}  // namespace glyphery
