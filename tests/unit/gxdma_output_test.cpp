// The output file of gxdma as the built program leaves it when things go wrong: a full disk,
// a file size limit, a run killed while writing, two runs at once, a named pipe, a link, the
// permissions of the file it replaces.
#include <gtest/gtest.h>

#include "program_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

using program_run::folder;
using program_run::read_file;
using program_run::write_file;

// An F2 data file of nloc loci and nind individuals whose genotypes follow from seed.
std::string f2_data(int nloc, int nind, unsigned seed) {
  std::string s = "name = t\npopt = F2\nnloc = " + std::to_string(nloc) + "\nnind = " + std::to_string(nind) + "\n\n";
  const char codes[] = "ahb-";
  for (int l = 0; l < nloc; ++l) {
    s += "m" + std::to_string(l) + "\n";
    for (int i = 0; i < nind; ++i) {
      seed = seed * 1103515245u + 12345u;
      s += codes[(seed >> 16) & 3];
    }
    s += "\n";
  }
  return s;
}

// A CP data file: segregation types that make some genotypes illegal, a phase and a
// classification type now and then, and a map of three groups in reverse order with every
// tenth locus left out.
void cp_files(const std::string &prefix, int nloc, int nind, unsigned seed) {
  std::string d = "name = c\npopt = CP\nnloc = " + std::to_string(nloc) + "\nnind = " + std::to_string(nind) + "\n\n";
  const char *segs[] = {"<abxab>", "<aaxab>", "<abxcd>", "<abxac>", "<abxaa>"};
  const char *pairs[] = {"aa", "ab", "bb", "--", "ac", "bd", "a-", "cd"};
  std::string m;
  for (int l = 0; l < nloc; ++l) {
    d += "m" + std::to_string(l) + " " + segs[l % 5] + (l % 7 == 0 ? " {00}" : "") + (l % 11 == 0 ? " (aa,ab,bb)" : "") + "\n";
    for (int i = 0; i < nind; ++i) {
      seed = seed * 1103515245u + 12345u;
      d += pairs[(seed >> 16) & 7];
      d += i % 25 == 24 ? "\n" : " ";
    }
    d += "\n";
  }
  for (int g = 0; g < 3; ++g) {
    m += "group " + std::to_string(g) + "\n";
    for (int l = nloc - 1 - g; l >= 0; l -= 3)
      if (l % 10 != 0) m += "M" + std::to_string(l) + " " + std::to_string(nloc - l) + "\n";
  }
  write_file(prefix + ".dat", d);
  write_file(prefix + ".map", m);
}

using names = std::set<std::string>;

using program_run::started;

// The file size limit and the thread count of a run, set in its child.
std::function<void()> limits(rlim_t file_limit, const char *threads) {
  return [file_limit, threads] {
    if (file_limit != RLIM_INFINITY) {
      rlimit r{file_limit, file_limit};
      setrlimit(RLIMIT_FSIZE, &r);
    }
    if (threads) setenv("GENTRAX_THREADS", threads, 1);
  };
}

// Starts gxdma in `where` with `args`; standard output goes to a file beside the folder.
started start(const std::string &where, const std::vector<std::string> &args, rlim_t file_limit = RLIM_INFINITY,
              const char *threads = nullptr) {
  return program_run::start(where, "gxdma", args, limits(file_limit, threads));
}

// The exit status, or 128 + the signal; a run that would hang is ended after a minute.
int finish(const started &s, std::string *out = nullptr) {
  int st = 0;
  for (int waited = 0; waitpid(s.pid, &st, WNOHANG) == 0; ++waited) {
    if (waited == 60000) {
      kill(s.pid, SIGKILL);
      waitpid(s.pid, &st, 0);
      ADD_FAILURE() << "gxdma did not end";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (out) *out = read_file(s.stdout_path);
  unlink(s.stdout_path.c_str());
  return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

struct result {
  int status;
  std::string out;
};

result run(const std::string &where, const std::vector<std::string> &args, rlim_t file_limit = RLIM_INFINITY,
           const char *threads = nullptr) {
  program_run::finished r = program_run::run(where, "gxdma", args, limits(file_limit, threads));
  return {r.status, r.out};
}

std::string last_line(const std::string &text) {
  std::size_t end = text.size() > 0 && text.back() == '\n' ? text.size() - 1 : text.size();
  std::size_t start = text.rfind('\n', end == 0 ? 0 : end - 1);
  return text.substr(start == std::string::npos ? 0 : start + 1);
}

// The output without its first line, which holds the time of the run.
std::string timeless(const std::string &text) { return text.substr(text.find('\n')); }

const std::string old_text = "; the old result, which must survive\n";

TEST(gxdma_output, a_write_that_fails_leaves_the_old_file_and_no_new_one) {
  folder f;
  write_file(f / "x.dat", f2_data(200, 500, 1));
  // a file size limit below the size of the result
  write_file(f / "x.loc", old_text);
  result r = run(f.path, {"x.dat", "o", "s"}, 32 * 1024);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(last_line(r.out), "error writing to file  x.loc\n");
  EXPECT_EQ(read_file(f / "x.loc"), old_text);
  EXPECT_EQ(f.entries(), (names{"x.dat", "x.loc"}));
  // without an old file, a failed run leaves none
  unlink((f / "x.loc").c_str());
  r = run(f.path, {"x.dat", "s"}, 32 * 1024);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(f.entries(), (names{"x.dat"}));
}

TEST(gxdma_output, a_full_disk_leaves_the_old_file) {
  folder f;
  write_file(f / "x.dat", f2_data(200, 500, 2));
  fs::create_directory(f / "small");
  if (mount("tmpfs", (f / "small").c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "no file system of limited size can be mounted here";
  write_file(f / "small/x.loc", old_text);
  result r = run(f.path, {"x.dat", "o=small/x.loc", "o", "s"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(last_line(r.out), "error writing to file  small/x.loc\n");
  EXPECT_EQ(read_file(f / "small/x.loc"), old_text);
  EXPECT_EQ(program_run::entries(f / "small"), (names{"x.loc"}));
  umount2((f / "small").c_str(), MNT_DETACH);
}

// Waits until the run has made its new file (unnamed, or named with a leading dot), then
// signals it.
void signal_while_writing(const folder &f, const started &s, int sig) {
  for (;;) {
    if (program_run::writing_new_file(s.pid, f.path)) {
      kill(s.pid, sig);
      return;
    }
    int st;
    if (waitpid(s.pid, &st, WNOHANG) == s.pid) {
      ADD_FAILURE() << "the run ended before it could be stopped while writing";
      return;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

TEST(gxdma_output, a_run_killed_while_writing_leaves_the_old_file) {
  folder f;
  write_file(f / "x.dat", f2_data(20000, 1000, 3));
  write_file(f / "x.loc", old_text);
  started s = start(f.path, {"x.dat", "o", "s"});
  signal_while_writing(f, s, SIGKILL);
  EXPECT_EQ(finish(s), 128 + SIGKILL);
  EXPECT_EQ(read_file(f / "x.loc"), old_text);
  // an interrupt or a termination also removes the unfinished file
  for (int sig : {SIGINT, SIGTERM}) {
    for (const std::string &n : f.entries())
      if (n[0] == '.') unlink((f / n).c_str());
    started t = start(f.path, {"x.dat", "o", "s"});
    signal_while_writing(f, t, sig);
    EXPECT_EQ(finish(t), 128 + sig);
    EXPECT_EQ(read_file(f / "x.loc"), old_text);
    EXPECT_EQ(f.entries(), (names{"x.dat", "x.loc"})) << "signal " << sig;
  }
}

TEST(gxdma_output, two_runs_with_one_output_each_leave_a_complete_result) {
  folder f;
  write_file(f / "a.dat", f2_data(3000, 300, 4));
  write_file(f / "b.dat", f2_data(3000, 300, 5));
  ASSERT_EQ(run(f.path, {"a.dat", "o=ra", "s"}).status, 0);
  ASSERT_EQ(run(f.path, {"b.dat", "o=rb", "s"}).status, 0);
  const std::string ra = timeless(read_file(f / "ra.loc")), rb = timeless(read_file(f / "rb.loc"));
  for (int round = 0; round < 8; ++round) {
    started a = start(f.path, {"a.dat", "o=x", "o", "s"});
    started b = start(f.path, {"b.dat", "o=x", "o", "s"});
    EXPECT_EQ(finish(a), 0);
    EXPECT_EQ(finish(b), 0);
    std::string x = timeless(read_file(f / "x.loc"));
    EXPECT_TRUE(x == ra || x == rb) << "round " << round << ": a mix of " << x.size() << " bytes";
    EXPECT_EQ(f.entries(), (names{"a.dat", "b.dat", "ra.loc", "rb.loc", "x.loc"}));
  }
}

TEST(gxdma_output, the_permissions_of_a_replaced_file_are_kept) {
  folder f;
  write_file(f / "x.dat", f2_data(3, 10, 6));
  write_file(f / "x.loc", old_text);
  chmod((f / "x.loc").c_str(), 0640);
  ASSERT_EQ(run(f.path, {"x.dat", "o", "s"}).status, 0);
  struct stat st;
  ASSERT_EQ(stat((f / "x.loc").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_NE(read_file(f / "x.loc"), old_text);
  // a new file gets what the creation mask leaves of 0666
  mode_t mask = umask(0);
  umask(mask);
  ASSERT_EQ(run(f.path, {"x.dat", "o=new", "s"}).status, 0);
  ASSERT_EQ(stat((f / "new.loc").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0666u & ~mask);
}

TEST(gxdma_output, a_link_to_a_file_stays_and_the_file_it_leads_to_is_replaced) {
  folder f;
  write_file(f / "x.dat", f2_data(3, 10, 7));
  fs::create_directory(f / "keep");
  write_file(f / "keep/real.loc", old_text);
  ASSERT_EQ(symlink("keep/real.loc", (f / "x.loc").c_str()), 0);
  ASSERT_EQ(run(f.path, {"x.dat", "o", "s"}).status, 0);
  EXPECT_EQ(fs::read_symlink(f / "x.loc").string(), "keep/real.loc");
  ASSERT_EQ(run(f.path, {"x.dat", "o=plain", "s"}).status, 0);
  EXPECT_EQ(timeless(read_file(f / "keep/real.loc")), timeless(read_file(f / "plain.loc")));
  EXPECT_EQ(program_run::entries(f / "keep"), (names{"real.loc"}));
}

TEST(gxdma_output, a_named_pipe_is_an_existing_output_written_in_place) {
  folder f;
  write_file(f / "x.dat", f2_data(3, 10, 8));
  ASSERT_EQ(mkfifo((f / "p.loc").c_str(), 0644), 0);
  // without "o": refused at once, without opening the pipe (which would wait for a reader)
  std::string said;
  EXPECT_EQ(finish(start(f.path, {"x.dat", "o=p", "s"}), &said), 1);
  EXPECT_EQ(last_line(said), "output file  p.loc  already exists!\n");
  // with "o": the pipe is written as it stands, not replaced
  std::string through_pipe;
  std::thread reader([&] { through_pipe = read_file(f / "p.loc"); });
  result r = run(f.path, {"x.dat", "o=p", "o", "s"});
  reader.join();
  EXPECT_EQ(r.status, 0);
  ASSERT_EQ(run(f.path, {"x.dat", "o=plain", "s"}).status, 0);
  EXPECT_EQ(timeless(through_pipe), timeless(read_file(f / "plain.loc")));
  struct stat st;
  ASSERT_EQ(lstat((f / "p.loc").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST(gxdma_output, every_thread_count_writes_the_same_bytes) {
  folder f;
  write_file(f / "f2.dat", f2_data(20000, 300, 9));
  cp_files(f / "cp", 5000, 300, 10);
  const std::vector<std::vector<std::string>> runs = {
      {"i=f2.dat", "o=out", "o", "s"},
      {"i=f2.dat", "o=out", "o", "s", "a", "r=3,7-90,299"},
      {"i=cp.dat", "o=out", "o", "s", "m=cp.map"},
      {"i=cp.dat", "o=out", "o", "s", "m=cp.map", "a", "r=1-2"},
  };
  for (const auto &args : runs) {
    ASSERT_EQ(run(f.path, args, RLIM_INFINITY, "1").status, 0);
    const std::string one = timeless(read_file(f / "out.loc"));
    EXPECT_GT(one.size(), std::size_t(4) << 20);  // pieces for several threads
    for (const char *threads : {"2", "3", "16"}) {
      ASSERT_EQ(run(f.path, args, RLIM_INFINITY, threads).status, 0);
      EXPECT_TRUE(timeless(read_file(f / "out.loc")) == one) << args[0] << " " << args.back() << ", threads " << threads;
    }
  }
}

}  // namespace
