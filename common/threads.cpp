// The thread count of a run: the environment, the affinity mask, the hardware.
#include "common/threads.h"

#include <sched.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace threads {

int from_environment(int cap) {
  const char *text = std::getenv("GENTRAX_THREADS");
  if (!text || !*text) return 0;
  char *end = nullptr;
  long n = std::strtol(text, &end, 10);
  if (*end != '\0' || n < 1) return 0;
  return int(std::min<long>(n, std::max(cap, 1)));
}

namespace {

// The CPUs of the affinity mask, 0 when it cannot be read. The mask is grown until it holds
// every CPU the kernel knows, so a machine of more than 1024 CPUs is counted too.
int affinity_cpus() {
  for (int cpus = 1024; cpus <= (1 << 20); cpus *= 2) {
    cpu_set_t *set = CPU_ALLOC(cpus);
    if (!set) return 0;
    std::size_t size = CPU_ALLOC_SIZE(cpus);
    CPU_ZERO_S(size, set);
    int got = sched_getaffinity(0, size, set) == 0 ? CPU_COUNT_S(size, set) : -1;
    CPU_FREE(set);
    if (got >= 0) return got;
  }
  return 0;
}

}  // namespace

int available() {
  if (int n = affinity_cpus()) return n;
  if (unsigned n = std::thread::hardware_concurrency()) return int(std::min<unsigned>(n, 1u << 20));
  return 1;
}

int count(int cap) {
  int n = from_environment(cap);
  if (n == 0) n = available();
  return std::clamp(n, 1, std::max(cap, 1));
}

}  // namespace threads
