// Repeated timing of one command, for machines without hyperfine or GNU time.
//
//   benchtimer RUNS COMMAND [ARGUMENT...]
//
// Runs the command RUNS times (standard output and error to /dev/null) and prints the median,
// minimum and maximum wall time in seconds, the largest peak resident size in KiB and the mean
// CPU time (user + system) in seconds, as "median min max maxrss cpu". Exits 1 when a run fails.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char **argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: benchtimer RUNS COMMAND [ARGUMENT...]\n");
    return 2;
  }
  int runs = std::max(1, std::atoi(argv[1]));
  std::vector<double> seconds;
  long maxrss = 0;
  double cpu = 0;
  for (int r = 0; r < runs; ++r) {
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid < 0) return 2;
    if (pid == 0) {
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      execvp(argv[2], argv + 2);
      _exit(127);
    }
    int status = 0;
    rusage use{};
    if (wait4(pid, &status, 0, &use) < 0) return 2;
    seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    maxrss = std::max(maxrss, long(use.ru_maxrss));
    cpu += double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) + double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "benchtimer: %s failed\n", argv[2]);
      return 1;
    }
  }
  std::sort(seconds.begin(), seconds.end());
  std::size_t n = seconds.size();
  double median = n % 2 ? seconds[n / 2] : (seconds[n / 2 - 1] + seconds[n / 2]) / 2;
  std::printf("%.6f %.6f %.6f %ld %.6f\n", median, seconds.front(), seconds.back(), maxrss, cpu / runs);
  return 0;
}
