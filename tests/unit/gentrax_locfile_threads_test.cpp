// The locus file written on several threads: the same bytes as on one, for one- and two-letter
// genotypes and a number of loci that ends inside a chunk.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include "common/pipeline.h"
#include "gentrax/base/io.h"
#include "gentrax/formats/locfile.h"

namespace fs = std::filesystem;

namespace {

// Builds a cross in memory, writes it with write_loc to a temporary file and compares the bytes
// read back with what loc_text gives for the same cross. The file is read only after commit() and
// after the output object is gone. Each thread count starts from the same cross, so a difference
// in the bytes comes from the writing.
gx::cross made(bool cp, std::size_t nloc, std::size_t nind) {
  gx::cross c;
  c.popname = "t";
  c.type = cp ? gx::pop::CP : gx::pop::DH;
  c.nind = nind;
  c.groups.push_back(gx::group{});
  for (std::size_t l = 0; l < nloc; ++l) {
    gx::locus x;
    x.name = "m" + std::to_string(l);
    if (cp) x.seg = "abxab";
    if (l % 997 == 0) x.pre = {"; note " + std::to_string(l)};
    c.loci.push_back(x);
    for (std::size_t j = 0; j < nind; ++j) c.geno.push_back(std::uint8_t((l * 7 + j * 3) % (cp ? 10 : 6)));
  }
  // Genotypes lie locus by locus, so index 5 is the sixth individual of the first locus; nind must
  // exceed 5 for that.
  c.geno[5] = gx::g_error;
  c.tail = {"; the end"};
  gx::count_groups(c);
  return c;
}

std::string written(const gx::cross &c, unsigned threads) {
  fs::path p = fs::temp_directory_path() / ("gentrax_locfile_threads_" + std::to_string(::getpid()) + ".loc");
  {
    gx::output_file out(p.string());
    gx::write_loc(out, c, threads);
    out.commit();
  }
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  fs::remove(p);
  return s.str();
}

}  // namespace

TEST(GentraxLocfileThreads, SameBytesOnEveryCount) {
  for (bool cp : {false, true}) {
    gx::cross c = made(cp, 9000, 53);
    const std::string one = gx::loc_text(c);
    EXPECT_EQ(written(c, 1), one);
    for (unsigned threads : {2u, 3u, 16u}) EXPECT_EQ(written(c, threads), one) << cp << " " << threads;
  }
}

namespace {

int starts_left = 0;
void fail_when_none_left() {
  if (starts_left-- <= 0) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
}

}  // namespace

// Under a memory limit threads may not start: the file is read and written whole all the same,
// on the threads that could be had (none: this one), as the same bytes.
TEST(GentraxLocfileThreads, ThreadsThatCannotStartChangeNothing) {
  gx::cross c = made(false, 60000, 90);  // several pieces of the reader
  const std::string one = gx::loc_text(c);
  fs::path p = fs::temp_directory_path() / ("gentrax_locfile_starts_" + std::to_string(::getpid()) + ".loc");
  std::ofstream(p, std::ios::binary) << one;
  for (int allowed : {0, 1, 3}) {
    starts_left = allowed;
    pipeline::start_hook old = pipeline::set_start_hook(fail_when_none_left);
    std::string out = written(c, 8), back = gx::loc_text(gx::read_loc(p.string(), 8));
    pipeline::set_start_hook(old);
    EXPECT_EQ(out, one) << allowed;
    EXPECT_EQ(back, one) << allowed;
  }
  fs::remove(p);
}
