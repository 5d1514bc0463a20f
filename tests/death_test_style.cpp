// Death tests re-run the test program instead of forking it: a fork of a
// process whose GL driver has started threads can deadlock in the child.
#include <gtest/gtest.h>

namespace {

class ThreadsafeDeathTests : public ::testing::Environment {
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Registered before main; the flag itself is set once the flags are parsed.
::testing::Environment* const threadsafeDeathTests = ::testing::AddGlobalTestEnvironment(new ThreadsafeDeathTests);

}  // namespace
