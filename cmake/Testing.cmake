# One place for how tests are registered with CTest.
include(GoogleTest)

# Every test gets a time limit so a hang fails fast with its name instead of eating the CI run.
set(GLYPHERY_TEST_TIMEOUT 120 CACHE STRING "Seconds any one CTest test may run")

# Discovery runs when ctest starts, not as a post-build step: running a freshly linked binary
# during a parallel build can fail with "Text file busy".
function(glyphery_add_gtest target)
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${GLYPHERY_TEST_TIMEOUT})
endfunction()

function(glyphery_add_test name)
  add_test(NAME ${name} COMMAND ${ARGN})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${GLYPHERY_TEST_TIMEOUT})
endfunction()
