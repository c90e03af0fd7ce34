// Threads that cannot start (no room for a stack under a memory limit, or no threads left): the
// body reader, the check of the genotypes, the turn of a transposed file and the records writer
// go on with the threads they could start, down to the calling thread alone, and the run writes
// what a run on one thread writes. Each run is gxdma_main in a child, its thread starts made to
// fail by the shared pipeline's start hook.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

#include "common/pipeline.h"
#include "gxdma/dma_main.h"
#include "program_run.h"

namespace {

using program_run::folder;
using program_run::read_file;
using program_run::write_file;

int starts_allowed = 0;
void fail_when_none_left() {
  if (starts_allowed-- <= 0) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
}

// The output file without its line of the time.
std::string records(const std::string &path) {
  std::string text = read_file(path);
  std::size_t eol = text.find('\n');
  return eol == std::string::npos ? std::string() : text.substr(eol);
}

// A BC1 file of `loci` records of `people` genotypes (some of them "b", which the check marks as
// illegal), or an F2 file in the transposed form (a row a person).
std::string data_file(int loci, int people, bool transposed) {
  std::string s = std::string("name = t\npopt = ") + (transposed ? "F2" : "BC1") + "\nnloc = " + std::to_string(loci) + "\nnind = " + std::to_string(people) +
                  (transposed ? "\ntranspose\n\n" : "\n\n");
  unsigned seed = 9;
  auto genotype = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return "ahbx-"[(seed >> 16) % 5];
  };
  if (transposed) {
    for (int q = 0; q < loci; ++q) s += "m" + std::to_string(q) + (q % 20 == 19 ? "\n" : " ");
    s += "\n";
    for (int i = 0; i < people; ++i) {
      for (int q = 0; q < loci; ++q) s += genotype() == 'x' ? 'a' : 'h';  // as F2 allows
      s += "\n";
    }
    return s;
  }
  for (int l = 0; l < loci; ++l) {
    s += "m" + std::to_string(l) + " ";
    for (int i = 0; i < people; ++i) {
      const char g = genotype();
      s += g == 'x' ? 'b' : g;
    }
    s += "\n";
  }
  return s;
}

TEST(gxdma_threads, threads_that_cannot_start_leave_their_work_to_the_others) {
  struct file_case {
    const char *what;
    int loci, people;
    bool transposed;
  };
  // 9000 x 600 is body enough for the piece reader's threads
  const file_case files[] = {{"ordinary layout", 9000, 600, false}, {"transposed layout", 3000, 700, true}};
  folder f;
  for (const file_case &c : files) {
    write_file(f / "x.dat", data_file(c.loci, c.people, c.transposed));
    const program_run::finished one =
        program_run::run(f.path, "gxdma", {"i=x.dat", "o=one.loc", "o", "s"}, [] { setenv("GENTRAX_THREADS", "1", 1); });
    ASSERT_EQ(one.status, 0) << c.what << one.out;
    const std::string expected = records(f / "one.loc");
    if (!c.transposed) {
      ASSERT_NE(expected.find("illegal genotype"), std::string::npos) << expected.substr(0, 2000);
    }
    for (int allowed : {0, 1, 3}) {
      const program_run::finished more = program_run::run_in_child(f.path, [allowed] {
        setenv("GENTRAX_THREADS", "8", 1);
        starts_allowed = allowed;
        pipeline::set_start_hook(fail_when_none_left);
        std::vector<std::string> args = {"gxdma", "i=x.dat", "o=more.loc", "o", "s"};
        std::vector<char *> argv;
        for (std::string &a : args) argv.push_back(&a[0]);
        argv.push_back(nullptr);
        std::exit(gx::gxdma_main(int(args.size()), argv.data()));
      });
      EXPECT_EQ(more.status, 0) << c.what << ", " << allowed << " threads started: " << more.out;
      EXPECT_EQ(records(f / "more.loc"), expected) << c.what << ", " << allowed << " threads started";
    }
  }
}

}  // namespace
