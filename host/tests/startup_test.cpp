/*
 * Runs run_startup with small hand-made steps: one starts a thread, one builds a value on it, and
 * one runs with that value. Success returns 0 and writes nothing; a failure in whichever step
 * returns 101 and writes a line that names the step and the cause. The last test puts the real
 * description builder in the build step.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "core/runtime/startup.h"
#include "core/shell/app_description.h"

namespace glyphery {
namespace {

struct Recorder {
  std::ostringstream err;
  bool ran = false;
};

TEST(Startup, BuildsOnAThreadWithAn8MiBStackThenRuns) {
  Recorder rec;
  std::size_t requested_stack = 0;
  std::thread::id build_thread;
  // The starter notes the stack size it was asked for, then passes the body on to the system
  // starter, so the build really runs on another thread.
  StartupSteps<int> steps{[&](std::size_t stack, std::function<void()> body) -> std::optional<std::string> {
                            requested_stack = stack;
                            system_thread_starter()(stack, std::move(body));
                            return std::nullopt;
                          },
                          [&] {
                            build_thread = std::this_thread::get_id();
                            return 7;
                          },
                          [&](int& description) -> std::optional<std::string> {
                            // True only if the very value the build returned, 7, reached the run
                            // step.
                            rec.ran = description == 7;
                            return std::nullopt;
                          }};
  EXPECT_EQ(run_startup(steps, rec.err), 0);
  EXPECT_EQ(requested_stack, 8u * 1024 * 1024);
  EXPECT_NE(build_thread, std::this_thread::get_id());
  EXPECT_TRUE(rec.ran);
  EXPECT_EQ(rec.err.str(), "");
}

TEST(Startup, EveryFatalPathEndsWith101AndAMessage) {
  // Used where an earlier step fails: reaching the run step then would itself fail the test.
  auto never_runs = [](int&) -> std::optional<std::string> {
    ADD_FAILURE() << "run must not be reached";
    return std::nullopt;
  };
  // Each case breaks one step and leaves the others working. A step can fail by returning a text
  // (thread, run) or by throwing (build, run), and both forms must end alike.
  struct Case {
    const char* name;
    StartupSteps<int> steps;
    const char* message;
  } cases[] = {
      {"thread",
       {[](std::size_t, const std::function<void()>&) {
          return std::optional<std::string>("Resource temporarily unavailable");
        },
        [] { return 1; }, never_runs},
       "unable to create thread with 8MiB stack: Resource temporarily unavailable\n"},
      {"build",
       {system_thread_starter(), []() -> int { throw std::runtime_error("no assets"); }, never_runs},
       "building the application description failed: no assets\n"},
      {"run",
       {system_thread_starter(), [] { return 1; },
        [](int&) { return std::optional<std::string>("no display could be opened"); }},
       "running the application failed: no display could be opened\n"},
      // The run step throws: a random source or a data folder that fails.
      {"run throws",
       {system_thread_starter(), [] { return 1; },
        [](int&) -> std::optional<std::string> { throw std::runtime_error("random_device failed"); }},
       "running the application failed: random_device failed\n"},
      {"run throws a non-exception",
       {system_thread_starter(), [] { return 1; }, [](int&) -> std::optional<std::string> { throw 7; }},
       "running the application failed: unknown error\n"},
  };
  for (auto& c : cases) {
    std::ostringstream err;
    EXPECT_EQ(run_startup(c.steps, err), 101) << c.name;
    // Compared in full, including the newline: the step's prefix, then the cause. A build that
    // throws "no assets" gives "building the application description failed: no assets", while
    // `throw 7` carries no text and is reported as "unknown error".
    EXPECT_EQ(err.str(), c.message) << c.name;
  }
}

TEST(AppDescription, RefusesAnAssetTableWithoutAnEntryDocument) {
  std::ostringstream err;
  // The run step here would succeed, so the 101 cannot come from it: the empty asset table has to
  // be refused during the build.
  StartupSteps<AppDescription> steps{system_thread_starter(), [] { return build_app_description({}); },
                                     [](AppDescription&) { return std::optional<std::string>(); }};
  EXPECT_EQ(run_startup(steps, err), 101);
  // Only the prefix is checked, which leaves the wording of the cause free to change.
  EXPECT_NE(err.str().find("building the application description failed"), std::string::npos);
}

}  // namespace
}  // namespace glyphery
