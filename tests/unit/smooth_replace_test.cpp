// smooth run as a user runs it, where runs fail, are killed or overlap: the cleaned-data file and
// the score table are replaced whole after a complete run, or left as they were.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdio>
#include <random>
#include <string>
#include <thread>

#include "program_run.h"

namespace {

using namespace program_run;

// A locus file of the multi-line layout: nloc in the header, `records` records written, runs of
// a and b with scattered flips and missing points.
std::string loc_file(int nloc, int nind, int records) {
  std::string s;
  for (int i = 1; i <= 7; ++i) s += "; line " + std::to_string(i) + "\r\n";
  s += "name = big\r\npopt = DH\r\nnloc = " + std::to_string(nloc) + "\r\nnind = " + std::to_string(nind) +
       "\r\n\r\n; linkage group  1:\r\n";
  std::mt19937 random(7);
  std::vector<char> state(size_t(nind), 'a');
  for (int l = 1; l <= records; ++l) {
    std::string name = "m" + std::to_string(l);
    s += name + std::string(20 - name.size(), ' ') + "\r\n  ";
    for (int j = 1; j <= nind; ++j) {
      unsigned r = random() % 1000;
      if (r < 30) state[j - 1] = state[j - 1] == 'a' ? 'b' : 'a';
      char c = r >= 990 ? '-' : r >= 975 ? (state[j - 1] == 'a' ? 'b' : 'a') : state[j - 1];
      s += c;
      if (j == nind) break;
      if (j % 50 == 0)
        s += "\r\n  ";
      else if (j % 5 == 0)
        s += ' ';
    }
    s += "\r\n";
  }
  return s;
}

const std::string old_clean = "older cleaned data\r\n", old_scores = "older scores\r\n";

// A folder with the input and an empty log, and old results where asked.
void lay_out(const folder &f, const std::string &input, bool old_results) {
  write_file(f / "t.LOC", input);
  write_file(f / "t.SML", "");
  if (old_results) {
    write_file(f / "t.PRO", old_clean);
    write_file(f / "Results.txt", old_scores);
  }
}

const std::set<std::string> the_four = {"t.LOC", "t.PRO", "t.SML", "Results.txt"};

struct result {
  std::string clean, scores;
};

// The results of a run alone, to compare the others with.
result alone(const std::string &input, const std::string &threshold) {
  folder f;
  lay_out(f, input, false);
  finished r = run(f.path, "smooth", {"t", threshold});
  EXPECT_EQ(r.status, 0) << r.out;
  return {read_file(f / "t.PRO"), read_file(f / "Results.txt")};
}

TEST(smooth_replace, a_run_killed_while_writing_leaves_the_old_files) {
  // the input comes through a pipe, so the run can be stopped at a known point: once the pipe
  // has taken three megabytes, two have been read and the loci of the first written out
  const std::string head = loc_file(200000, 100, 0), records = loc_file(200000, 100, 22000).substr(head.size());
  signal(SIGPIPE, SIG_IGN);
  for (int sig : {SIGKILL, SIGINT, SIGTERM}) {
    folder f;
    lay_out(f, "", true);
    unlink((f / "t.LOC").c_str());
    ASSERT_EQ(mkfifo((f / "t.LOC").c_str(), 0644), 0);
    started s = start(f.path, "smooth", {"t", "0.5"});
    int pipe = open((f / "t.LOC").c_str(), O_WRONLY);
    ASSERT_GE(pipe, 0);
    std::string data = head + records;
    ASSERT_GT(data.size(), size_t(3) << 20);
    ASSERT_EQ(write(pipe, data.data(), data.size()), ssize_t(data.size()));
    kill(s.pid, sig);
    finished r = wait_for(s);
    close(pipe);
    EXPECT_EQ(r.status, 128 + sig);
    EXPECT_EQ(read_file(f / "t.PRO"), old_clean) << "signal " << sig;
    EXPECT_EQ(read_file(f / "Results.txt"), old_scores) << "signal " << sig;
    EXPECT_EQ(f.entries(), the_four) << "signal " << sig;
  }
}

TEST(smooth_replace, two_runs_at_once_each_leave_a_complete_result) {
  const std::string input = loc_file(20000, 100, 20000);
  const result low = alone(input, "0.5"), high = alone(input, "0.9");
  ASSERT_NE(low.clean, high.clean);
  ASSERT_NE(low.scores.size(), 0u);
  for (int round = 0; round < 3; ++round) {
    folder f;
    lay_out(f, input, true);
    started a = start(f.path, "smooth", {"t", "0.5"}), b = start(f.path, "smooth", {"t", "0.9"});
    EXPECT_EQ(wait_for(a).status, 0);
    EXPECT_EQ(wait_for(b).status, 0);
    std::string clean = read_file(f / "t.PRO"), scores = read_file(f / "Results.txt");
    EXPECT_TRUE(clean == low.clean || clean == high.clean) << "round " << round;
    EXPECT_EQ(scores, low.scores) << "round " << round;  // the scores do not depend on the threshold
    EXPECT_EQ(f.entries(), the_four);
  }
}

TEST(smooth_replace, a_full_disk_leaves_the_old_files) {
  // a file size limit fails the writes as a full disk does
  folder f;
  lay_out(f, loc_file(3000, 100, 3000), true);
  finished r = run(f.path, "smooth", {"t", "0.5"}, [] {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{64 << 10, 64 << 10};
    setrlimit(RLIMIT_FSIZE, &limit);
  });
  EXPECT_EQ(r.status, 101);
  EXPECT_NE(r.out.find("Runtime error 101 at 000"), std::string::npos) << r.out;
  EXPECT_EQ(read_file(f / "t.PRO"), old_clean);
  EXPECT_EQ(read_file(f / "Results.txt"), old_scores);
  EXPECT_EQ(read_file(f / "t.SML").rfind("SMOOTH input: t; threshold: 0.5\r\n", 0), 0u);  // the log keeps what was appended
  EXPECT_EQ(f.entries(), the_four);
}

mode_t mode_of(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(smooth_replace, links_and_permissions_are_kept) {
  const std::string input = loc_file(40, 12, 40);
  const result expected = alone(input, "0.5");
  folder f;
  lay_out(f, input, false);
  mkdir((f / "sub").c_str(), 0755);
  write_file(f / "sub/clean.old", old_clean);
  write_file(f / "sub/scores.old", old_scores);
  chmod((f / "sub/clean.old").c_str(), 0640);
  chmod((f / "sub/scores.old").c_str(), 0604);
  ASSERT_EQ(symlink("sub/clean.old", (f / "t.PRO").c_str()), 0);  // relative to the link's folder
  ASSERT_EQ(symlink((f / "sub/scores.old").c_str(), (f / "Results.txt").c_str()), 0);
  EXPECT_EQ(run(f.path, "smooth", {"t", "0.5"}).status, 0);
  char text[256] = {};
  ASSERT_GT(readlink((f / "t.PRO").c_str(), text, sizeof text - 1), 0) << "t.PRO is a link no more";
  EXPECT_STREQ(text, "sub/clean.old");
  EXPECT_EQ(read_file(f / "sub/clean.old"), expected.clean);
  EXPECT_EQ(read_file(f / "sub/scores.old"), expected.scores);
  EXPECT_EQ(mode_of(f / "sub/clean.old"), 0640u);
  EXPECT_EQ(mode_of(f / "sub/scores.old"), 0604u);
  std::set<std::string> with_sub = the_four;
  with_sub.insert("sub");
  EXPECT_EQ(f.entries(), with_sub);
  EXPECT_EQ(entries(f / "sub"), (std::set<std::string>{"clean.old", "scores.old"}));

  // new files get the permissions the process's mask leaves
  folder g;
  lay_out(g, input, false);
  EXPECT_EQ(run(g.path, "smooth", {"t", "0.5"}, [] { umask(027); }).status, 0);
  EXPECT_EQ(mode_of(g / "t.PRO"), 0640u);
  EXPECT_EQ(mode_of(g / "Results.txt"), 0640u);
}

TEST(smooth_replace, a_pipe_is_written_in_place) {
  const std::string input = loc_file(40, 12, 40);
  const result expected = alone(input, "0.5");
  folder f;
  lay_out(f, input, false);
  ASSERT_EQ(mkfifo((f / "t.PRO").c_str(), 0644), 0);
  started s = start(f.path, "smooth", {"t", "0.5"});
  std::string through_pipe = read_file(f / "t.PRO");  // till the run closes it
  EXPECT_EQ(wait_for(s).status, 0);
  EXPECT_EQ(through_pipe, expected.clean);
  struct stat st;
  ASSERT_EQ(lstat((f / "t.PRO").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(read_file(f / "Results.txt"), expected.scores);
}

#if defined(__SANITIZE_ADDRESS__)
#define SKIP_UNDER_ADDRESS_SANITIZER() GTEST_SKIP() << "the address sanitizer reserves more address space than any limit"
#else
#define SKIP_UNDER_ADDRESS_SANITIZER() (void)0
#endif

TEST(smooth_replace, short_of_memory_is_a_report_never_a_crash) {
  SKIP_UNDER_ADDRESS_SANITIZER();
  // Address space limits from the least the program starts with upwards, in steps of a quarter
  // megabyte: each run either completes or gives the report, and a failed one keeps the files.
  const std::string input = loc_file(30, 100000, 30);
  auto with_limit = [](rlim_t bytes) {
    return [bytes] {
      rlimit limit{bytes, bytes};
      setrlimit(RLIMIT_AS, &limit);
    };
  };
  folder probe;
  rlim_t least = 1 << 20;
  while (run(probe.path, "smooth", {}, with_limit(least)).status != 1) least += 1 << 20;
  int completed = 0, reported = 0;
  for (rlim_t bytes = least; completed == 0; bytes += 1 << 18) {
    folder f;
    lay_out(f, input, true);
    finished r = run(f.path, "smooth", {"t", "0.5"}, with_limit(bytes));
    ASSERT_TRUE(r.status == 0 || r.status == 203) << "status " << r.status << " at " << bytes << " bytes\n" << r.out;
    if (r.status == 0) {
      ++completed;
      continue;
    }
    ++reported;
    EXPECT_EQ(r.out.substr(r.out.find("Runtime error")).substr(0, 21), "Runtime error 203 at ");
    EXPECT_EQ(read_file(f / "t.PRO"), old_clean);
    EXPECT_EQ(read_file(f / "Results.txt"), old_scores);
    EXPECT_EQ(f.entries(), the_four);
  }
  EXPECT_GT(reported, 0);
}

}  // namespace
