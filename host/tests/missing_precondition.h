// For a test that cannot run on this machine because something it needs is missing: it skips,
// saying why, except under CI (CI=true), where the runner is meant to have it: there the missing
// precondition fails the test, so that a check no longer run is noticed.
#pragma once

#include <cstdlib>
#include <string_view>

#include <gtest/gtest.h>

namespace glyphery::testing {

inline bool running_under_ci() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string_view(ci) == "true";
}

}  // namespace glyphery::testing

#define GLYPHERY_SKIP_OR_FAIL_UNDER_CI(reason)                                   \
  do {                                                                           \
    if (::glyphery::testing::running_under_ci()) {                               \
      GTEST_FAIL() << "missing precondition under CI (CI=true): " << (reason);   \
    }                                                                            \
    GTEST_SKIP() << (reason) << " (under CI, with CI=true, this fails instead)"; \
  } while (false)
