// What a user of gentrax sees when a run is killed or cannot finish its output: the file it
// would replace stays as it was, and no half-written or stray file is left beside it.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <string>
#include <thread>

#include "program_run.h"

namespace pr = program_run;

namespace {

// A DH file of one linkage group, large enough that writing its cleaned copy takes a while.
std::string dh_file(int loci, int nind) {
  std::string t = "name = t\npopt = DH\nnloc = " + std::to_string(loci) + "\nnind = " + std::to_string(nind) +
                  "\n\n; linkage group  1 (1):\n";
  unsigned x = 12345;
  for (int l = 0; l < loci; ++l) {
    std::string name = "m" + std::to_string(l);
    t += name + std::string(20 - name.size(), ' ');
    for (int j = 0; j < nind; ++j) {
      if (j % 50 == 0)
        t += "\n  ";
      else if (j % 5 == 0)
        t += ' ';
      x = x * 1103515245u + 12345u;
      t += (x >> 16) % 23 == 0 ? 'b' : (j + l / 40) % 2 ? 'a' : 'b';
    }
    t += '\n';
  }
  return t;
}

const std::string old_text = "; the old cleaned file, which must survive\n";

}  // namespace

TEST(gentrax_output, a_killed_run_leaves_the_old_file_or_its_complete_result_and_nothing_else) {
  pr::folder f;
  pr::write_file(f / "in.loc", dh_file(20000, 300));
  pr::write_file(f / "out.loc", old_text);
  pr::finished whole = pr::run(f.path, "gentrax", {"clean", "in.loc", "-t", "0.7", "-o", "new.loc", "-j", "2"});
  ASSERT_EQ(whole.status, 0) << whole.out;
  const std::string complete = pr::read_file(f / "new.loc");
  std::remove((f / "new.loc").c_str());
  for (int delay_ms : {0, 5, 20, 60, 120, 250}) {
    for (int sig : {SIGKILL, SIGINT, SIGTERM}) {
      pr::started s = pr::start(f.path, "gentrax", {"clean", "in.loc", "-t", "0.7", "-o", "out.loc", "-j", "2"});
      std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
      kill(s.pid, sig);
      pr::finished r = pr::wait_for(s);
      std::string now = pr::read_file(f / "out.loc");
      EXPECT_TRUE(now == old_text || now == complete) << "signal " << sig << " after " << delay_ms << " ms";
      EXPECT_EQ(f.entries(), (std::set<std::string>{"in.loc", "out.loc"})) << "signal " << sig;
      pr::write_file(f / "out.loc", old_text);
    }
  }
}

TEST(gentrax_output, a_full_disk_keeps_the_old_file) {
  pr::folder f;
  pr::write_file(f / "in.loc", dh_file(2000, 100));
  pr::write_file(f / "out.loc", old_text);
  // a file-size limit fails the write as a full disk would
  pr::finished r = pr::run(f.path, "gentrax", {"clean", "in.loc", "-t", "0.7", "-o", "out.loc"}, [] {
    rlimit lim{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &lim);
    signal(SIGXFSZ, SIG_IGN);
  });
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("gentrax clean: out.loc: write error: File too large"), std::string::npos) << r.out;
  EXPECT_EQ(pr::read_file(f / "out.loc"), old_text);
  EXPECT_EQ(f.entries(), (std::set<std::string>{"in.loc", "out.loc"}));
}
