// Tailcut run as a user runs it, where runs fail or are killed: the map file is replaced whole
// after a complete run, or left as it was.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <string>

#include "program_run.h"

namespace {

using namespace program_run;

// A log whose section holds n data lines.
std::string log_file(int n) {
  std::string s = "mapping log\r\nCategory +  \r\nhead\r\n";
  for (int i = 1; i <= n; ++i) s += " " + std::to_string(i) + "  locus" + std::to_string(i) + " 0.0\r\n";
  return s + "\r\nrest\r\n";
}

std::string map_of(int n) {
  std::string s = "chrom t\r\n";
  for (int i = 1; i <= n; ++i) s += "locus" + std::to_string(i) + (i == 1 ? "      0\r\n" : "      1\r\n");
  return s;
}

const std::string old_map = "chrom older\r\n";
const std::set<std::string> log_and_map = {"t.LOG", "t.MAP"};

TEST(tailcut_replace, a_run_killed_while_writing_leaves_the_old_map) {
  // the log comes through a pipe that is never closed, so the run waits inside the section
  // after it has written far more than its buffer holds
  signal(SIGPIPE, SIG_IGN);
  std::string log = log_file(40000);
  log.resize(log.size() - 8);  // no end line
  for (int sig : {SIGKILL, SIGINT}) {
    folder f;
    write_file(f / "t.MAP", old_map);
    ASSERT_EQ(mkfifo((f / "t.LOG").c_str(), 0644), 0);
    started s = start(f.path, "Tailcut", {"t"});
    int pipe = open((f / "t.LOG").c_str(), O_WRONLY);
    ASSERT_GE(pipe, 0);
    ASSERT_EQ(write(pipe, log.data(), log.size()), ssize_t(log.size()));
    kill(s.pid, sig);
    EXPECT_EQ(wait_for(s).status, 128 + sig);
    close(pipe);
    EXPECT_EQ(read_file(f / "t.MAP"), old_map) << "signal " << sig;
    EXPECT_EQ(f.entries(), log_and_map) << "signal " << sig;
  }
}

TEST(tailcut_replace, a_full_disk_leaves_the_old_map) {
  folder f;
  write_file(f / "t.LOG", log_file(20000));
  write_file(f / "t.MAP", old_map);
  finished r = run(f.path, "Tailcut", {"t"}, [] {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{16 << 10, 16 << 10};
    setrlimit(RLIMIT_FSIZE, &limit);
  });
  EXPECT_EQ(r.status, 101);
  EXPECT_EQ(r.out, "Runtime error 101 at 0001:0154.\n");
  EXPECT_EQ(read_file(f / "t.MAP"), old_map);
  EXPECT_EQ(f.entries(), log_and_map);
}

TEST(tailcut_replace, a_link_and_the_permissions_are_kept) {
  folder f;
  write_file(f / "t.LOG", log_file(3));
  mkdir((f / "sub").c_str(), 0755);
  write_file(f / "sub/map.old", old_map);
  chmod((f / "sub/map.old").c_str(), 0640);
  ASSERT_EQ(symlink("sub/map.old", (f / "t.MAP").c_str()), 0);
  finished r = run(f.path, "Tailcut", {"t"});
  EXPECT_EQ(r.status, 0) << r.out;
  char text[256] = {};
  ASSERT_GT(readlink((f / "t.MAP").c_str(), text, sizeof text - 1), 0) << "t.MAP is a link no more";
  EXPECT_STREQ(text, "sub/map.old");
  EXPECT_EQ(read_file(f / "sub/map.old"), map_of(3));
  struct stat st;
  ASSERT_EQ(stat((f / "sub/map.old").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(entries(f / "sub"), std::set<std::string>{"map.old"});
}

}  // namespace
