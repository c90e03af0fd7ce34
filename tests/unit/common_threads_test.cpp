// The thread count: GENTRAX_THREADS when valid, else the CPUs of the affinity mask, and the cap.
#include "common/threads.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <cstdlib>
#include <string>

namespace {

// Sets the variable for one scope; a null pointer removes it, which is a different case from an
// empty value. The destructor removes it too and does not bring back an earlier value.
struct environment_value {
  explicit environment_value(const char *value) {
    if (value)
      setenv("GENTRAX_THREADS", value, 1);
    else
      unsetenv("GENTRAX_THREADS");
  }
  ~environment_value() { unsetenv("GENTRAX_THREADS"); }
};

// Asks the system directly, so the expected count does not depend on the code under test.
int affinity_count() {
  cpu_set_t set;
  CPU_ZERO(&set);
  EXPECT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
  return CPU_COUNT(&set);
}

// A number above the cap is cut to it (5000 gives 1024), while zero, a negative number or trailing
// characters as in "4x" make the whole value invalid. The CPU count is then used, under the same
// cap.
TEST(Threads, TheEnvironmentWhenValidElseTheCpusOfTheMask) {
  const int cpus = affinity_count();
  struct row {
    const char *value;
    int cap, expected;  // -1: the CPUs of the mask
  } rows[] = {
      {"3", 1024, 3},  {"1", 1024, 1},     {"5000", 1024, 1024}, {"300", 256, 256}, {"7", 4, 4},
      {nullptr, 1024, -1}, {"", 1024, -1}, {"0", 1024, -1},     {"-2", 1024, -1},  {"4x", 1024, -1},
      {"x", 1024, -1}, {"2.5", 1024, -1},
  };
  for (const row &r : rows) {
    environment_value env(r.value);
    int expected = r.expected >= 0 ? r.expected : std::min(cpus, r.cap);
    EXPECT_EQ(threads::count(r.cap), expected) << (r.value ? r.value : "(unset)") << " cap " << r.cap;
  }
}

// Zero tells the caller that there is no usable setting, as a valid one is at least 1.
TEST(Threads, FromEnvironmentGivesZeroWhenUnsetOrInvalid) {
  {
    environment_value env(nullptr);
    EXPECT_EQ(threads::from_environment(), 0);
  }
  {
    environment_value env("12");
    EXPECT_EQ(threads::from_environment(), 12);
    EXPECT_EQ(threads::from_environment(8), 8);
  }
  {
    environment_value env("twelve");
    EXPECT_EQ(threads::from_environment(), 0);
  }
}

// The affinity mask narrowed to one CPU, as `taskset -c` would: one thread.
TEST(Threads, FollowsTheAffinityMask) {
  // A valid setting would win over the mask, so the variable has to be absent here.
  environment_value env(nullptr);
  cpu_set_t old;
  ASSERT_EQ(sched_getaffinity(0, sizeof old, &old), 0);
  int first = 0;
  while (!CPU_ISSET(first, &old)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  // The count is taken under the narrow mask but checked after the old one is back, so later tests
  // are not held to one CPU.
  int n = threads::count();
  sched_setaffinity(0, sizeof old, &old);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(threads::available(), affinity_count());
}

}  // namespace
