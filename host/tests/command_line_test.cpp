/*
 * Checks which argument lists end the program before its window opens, and with what text, output
 * stream and exit status. Each test passes a list to early_exit_for and reads the optional result:
 * no value means the program runs on, status 0 goes with standard output, and status 2 goes with
 * standard error. The usage text is taken from command_line_usage, so its wording can change
 * without touching the expectations beyond its first line.
 */
#include "core/shell/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace glyphery {
namespace {

// Leaves out the argument about a running copy, so these cases use the default, under which
// --toggle and --quit are refused.
std::optional<EarlyExit> decide(std::vector<std::string_view> arguments) {
  return early_exit_for(arguments, "glyphery", "1.2.3");
}

TEST(CommandLine, RunsTheWindowWithoutOptions) {
  EXPECT_FALSE(decide({}).has_value());
  // A lone "--" only ends the options and asks for nothing.
  EXPECT_FALSE(decide({"--"}).has_value());
}

TEST(CommandLine, VersionAndHelpPrintOnStandardOutputAndSucceed) {
  struct Case {
    std::vector<std::string_view> arguments;
    std::string expected_start;
  };
  // Help wins over version when both are given, and a repeated option counts once.
  const std::vector<Case> cases = {
      {{"--version"}, "Glyphery 1.2.3\n"},
      {{"--help"}, "Usage: glyphery [OPTION]\n"},
      {{"-h"}, "Usage: glyphery [OPTION]\n"},
      {{"--version", "--help"}, "Usage: glyphery [OPTION]\n"},
      {{"--version", "--version"}, "Glyphery 1.2.3\n"},
  };
  for (const auto& c : cases) {
    const auto decision = decide(c.arguments);
    ASSERT_TRUE(decision.has_value()) << c.expected_start;
    // Compares only the beginning, since the usage text goes on after its first line; the exact
    // version text is checked after the loop.
    EXPECT_EQ(decision->text.substr(0, c.expected_start.size()), c.expected_start);
    EXPECT_FALSE(decision->to_error_stream);
    EXPECT_EQ(decision->status, 0);
  }
  EXPECT_EQ(decide({"--version"})->text, "Glyphery 1.2.3\n");
}

TEST(CommandLine, UsageNamesEveryOptionTheParserTakes) {
  const std::string usage = command_line_usage("glyphery");
  // This list is kept by hand, so an option added to the parser must be added here too.
  for (const std::string_view option : {"-h", "--help", "--version"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
    EXPECT_EQ(decide({option})->status, 0) << option;
  }
  EXPECT_EQ(decide({"--help"})->text, usage);
}

TEST(CommandLine, AnythingElseIsAUsageErrorOnStandardError) {
  struct Case {
    std::vector<std::string_view> arguments;
    std::string complaint;
  };
  // An unknown option is reported even beside --help, in either order. A lone "-" counts as an
  // argument, and so does whatever follows "--", even "--version".
  const std::vector<Case> cases = {
      {{"--frobnicate"}, "glyphery: unknown option '--frobnicate'\n"},
      {{"-x"}, "glyphery: unknown option '-x'\n"},
      {{"--version=2"}, "glyphery: unknown option '--version=2'\n"},
      {{"--help", "--bogus"}, "glyphery: unknown option '--bogus'\n"},
      {{"--bogus", "--help"}, "glyphery: unknown option '--bogus'\n"},
      {{"notes.txt"}, "glyphery: unexpected argument 'notes.txt'\n"},
      {{"-"}, "glyphery: unexpected argument '-'\n"},
      {{"--", "--version"}, "glyphery: unexpected argument '--version'\n"},
      // GTK's own options are not the program's: GTK never sees the arguments.
      {{"--gapplication-service"}, "glyphery: unknown option '--gapplication-service'\n"},
  };
  const std::string usage = command_line_usage("glyphery");
  for (const auto& c : cases) {
    const auto decision = decide(c.arguments);
    ASSERT_TRUE(decision.has_value()) << c.complaint;
    // The complaint comes first and the full usage follows it.
    EXPECT_EQ(decision->text, c.complaint + usage);
    EXPECT_TRUE(decision->to_error_stream);
    EXPECT_EQ(decision->status, 2);
  }
}

// Compares the parser with and without RunningCopyOptions::present. The usage text has to agree
// with it, naming the two options only where they are accepted.
TEST(CommandLine, ToggleAndQuitRunTheProgramOnlyWhereARunningCopyCanBeReached) {
  const auto with_copy = [](std::vector<std::string_view> arguments) {
    return early_exit_for(arguments, "glyphery", "1.2.3", RunningCopyOptions::present);
  };
  for (const std::string_view option : {"--toggle", "--quit"}) {
    EXPECT_FALSE(with_copy({option}).has_value()) << option;
    EXPECT_NE(command_line_usage("glyphery", RunningCopyOptions::present).find(option), std::string::npos);
    // Where no running copy can be reached they are refused, not taken for a plain start.
    EXPECT_EQ(command_line_usage("glyphery").find(option), std::string::npos) << option;
    ASSERT_TRUE(decide({option}).has_value()) << option;
    EXPECT_EQ(decide({option})->status, 2) << option;
  }
  // Both options together are no usage error at this stage, but an unknown option beside one, or
  // "--" before one, still is.
  EXPECT_FALSE(with_copy({"--toggle", "--quit"}).has_value());
  EXPECT_EQ(with_copy({"--toggle", "--bogus"})->status, 2);
  EXPECT_EQ(with_copy({"--", "--toggle"})->status, 2);
  EXPECT_EQ(with_copy({"--help"})->text, command_line_usage("glyphery", RunningCopyOptions::present));
}

}  // namespace
}  // namespace glyphery
