// Faults met inside one run of gxdma: a data file that changes between the two readings of
// its header, and memory that runs out while the output file is written. Each case runs in
// a child process, since the program ends the run with exit(1).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>

#include "gxdma/dma_glob.h"
#include "gxdma/dma_in.h"
#include "gxdma/dma_main.h"
#include "gxdma/dma_misc.h"
#include "mg/mgcoding.h"
#include "program_run.h"

// Allocations above this size fail once it is set; only children set it.
static std::size_t refuse_above = SIZE_MAX;

void *operator new(std::size_t n) {
  if (n > refuse_above) throw std::bad_alloc();
  if (void *p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }

namespace {

using program_run::folder;
using program_run::read_file;
using program_run::write_file;

struct outcome {
  int status;
  std::string out;
};

// Runs `body` in a child in the folder; its exit status and standard output.
outcome in_child(const folder &f, const std::function<void()> &body) {
  program_run::finished r = program_run::run_in_child(f.path, body);
  return {r.status, r.out};
}

const std::string checked_header = "name = t\npopt = F2\nnloc = 2\nnind = 3\n\nl1 aaa\nl2 bbb\n";

TEST(gxdma_faults, a_header_that_changed_between_its_readings_ends_the_run) {
  const std::string message = "data file  x.dat  changed while it was read (other counts or type in its header)\n";
  const struct {
    const char *what, *second;
  } cases[] = {
      {"no loci", "name = t\npopt = F2\nnloc = 0\nnind = 3\n\nl1 aaa\n"},
      {"more individuals", "name = t\npopt = F2\nnloc = 2\nnind = 300\n\nl1 aaa\nl2 bbb\n"},
      {"another type", "name = t\npopt = BC1\nnloc = 2\nnind = 3\n\nl1 aaa\nl2 bbb\n"},
      {"transposed", "name = t\npopt = F2\nnloc = 2\nnind = 3\ntranspose\n\nl1 l2\naa\nbb\nab\n"},
      {"no nloc", "name = t\npopt = F2\nnind = 3\n\nl1 aaa\nl2 bbb\n"},
  };
  for (const auto &c : cases) {
    folder f;
    write_file(f / "x.dat", checked_header);
    outcome o = in_child(f, [&] {
      ASSERT_EQ(chdir(f.path.c_str()), 0);
      gx::reset();
      gx::data_file = "x.dat";
      gx::silent = 1;
      gx::header_check_phase();
      write_file("x.dat", c.second);
      gx::allocate_memory();
      gx::reading_phase();
    });
    EXPECT_EQ(o.status, 1) << c.what;
    EXPECT_EQ(o.out, message) << c.what;
  }
}

TEST(gxdma_faults, the_same_header_read_twice_reads_the_body) {
  folder f;
  write_file(f / "x.dat", checked_header);
  outcome o = in_child(f, [&] {
    ASSERT_EQ(chdir(f.path.c_str()), 0);
    gx::reset();
    gx::data_file = "x.dat";
    gx::silent = 1;
    gx::header_check_phase();
    gx::allocate_memory();
    gx::reading_phase();
    std::printf("%d %d %s\n", gx::nloc, gx::nind, gx::locname[1].c_str());
  });
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out, "2 3 l2\n");
}

TEST(gxdma_faults, memory_running_out_while_writing_keeps_the_old_file) {
  folder f;
  const std::string old_text = "; the old result\n";
  write_file(f / "x.dat", "; a comment\nname = t\n");
  write_file(f / "x.loc", old_text);
  constexpr int individuals = 3'000'000;
  outcome o = in_child(f, [&] {
    ASSERT_EQ(chdir(f.path.c_str()), 0);
    gx::reset();
    gx::data_file = "x.dat";
    gx::out_file = "x.loc";
    gx::date_text = "today";
    gx::popname = "t";
    gx::poptype = gx::pop_f2;
    gx::nloc = 1;
    gx::nind = individuals;
    gx::silent = 1;
    gx::allocate_memory();
    gx::add_locus(0);
    gx::locname[0] = "l1";
    for (int i = 0; i < individuals; ++i) gx::geno_slot(0, i) = 0;
    // the header lines fit the buffers; a record of three million genotypes does not
    refuse_above = 4u << 20;
    gx::write_output();
  });
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, "short of memory for output\n");
  EXPECT_EQ(read_file(f / "x.loc"), old_text);
  EXPECT_EQ(f.entries().size(), 2u);  // the data file and the old output, nothing half-written
}

}  // namespace
