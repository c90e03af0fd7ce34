// Text input as peers write it: plain, gzip (one member or several) and BGZF read alike, told by
// their first bytes; a cut compressed file fails with its name and line; a report lost on a full
// standard output fails the run.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <htslib/bgzf.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gentrax/base/error.h"
#include "gentrax/formats/locfile.h"
#include "gentrax/formats/textin.h"
#include "program_run.h"

namespace fs = std::filesystem;

namespace {

const fs::path fixtures = fs::path(__FILE__).parent_path().parent_path() / "e2e" / "fixtures" / "gentrax";

std::vector<std::string> lines_of(const std::string &path) {
  std::vector<std::string> lines;
  std::unique_ptr<gx::line_reader> in = gx::open_text(path);
  std::string line;
  while (in->next(line)) lines.push_back(line);
  return lines;
}

void write_bgzf(const std::string &path, const std::string &text) {
  BGZF *z = bgzf_open(path.c_str(), "w");
  ASSERT_NE(z, nullptr);
  ASSERT_EQ(bgzf_write(z, text.data(), text.size()), ssize_t(text.size()));
  ASSERT_EQ(bgzf_close(z), 0);
}

TEST(gentrax_textin, every_form_gives_the_same_lines) {
  program_run::folder dir;
  std::string text;
  for (int k = 0; k < 20000; ++k) text += "line " + std::to_string(k) + (k % 3 ? "\n" : "\r\n");  // more than a block
  program_run::write_file(dir / "plain.txt", text);
  write_bgzf(dir / "b.txt.gz", text);
  ASSERT_EQ(std::system(("gzip -n -c '" + dir / "plain.txt" + "' > '" + dir / "g.txt.gz" + "'").c_str()), 0);
  // two gzip members one after the other, as cat joins them
  const std::size_t half = text.find('\n', text.size() / 2) + 1;
  program_run::write_file(dir / "h1", text.substr(0, half));
  program_run::write_file(dir / "h2", text.substr(half));
  ASSERT_EQ(std::system(("cd '" + dir.path + "' && gzip -n h1 h2 && cat h1.gz h2.gz > two.gz").c_str()), 0);
  // a plain file named as compressed is read as plain
  program_run::write_file(dir / "named.gz", text);
  const std::vector<std::string> want = lines_of(dir / "plain.txt");
  ASSERT_EQ(want.size(), 20000u);
  EXPECT_EQ(want[3], "line 3");
  for (const char *name : {"b.txt.gz", "g.txt.gz", "two.gz", "named.gz"}) EXPECT_EQ(lines_of(dir / name), want) << name;
}

TEST(gentrax_textin, a_locus_file_reads_the_same_compressed) {
  program_run::folder dir;
  const std::string plain = program_run::read_file((fixtures / "bc_x_removed.loc").string());
  write_bgzf(dir / "x.loc.bgz", plain);
  gx::cross a = gx::read_loc((fixtures / "bc_x_removed.loc").string()), b = gx::read_loc(dir / "x.loc.bgz");
  EXPECT_EQ(gx::loc_text(a), gx::loc_text(b));
  EXPECT_EQ(b.sexes.size(), b.nind);
  EXPECT_EQ(gx::loc_text(b), plain);  // sex lines and IDs kept as written
}

TEST(gentrax_textin, cut_or_corrupt_data_name_file_and_line) {
  program_run::folder dir;
  std::string text;
  for (int k = 0; k < 30000; ++k) text += "row " + std::to_string(k * 7919 % 10007) + "\n";
  write_bgzf(dir / "full.gz", text);
  const std::string z = program_run::read_file(dir / "full.gz");
  program_run::write_file(dir / "cut.gz", z.substr(0, z.size() / 2));
  std::string bad = z;
  bad[bad.size() / 2] = char(bad[bad.size() / 2] ^ 0x55);
  program_run::write_file(dir / "flipped.gz", bad);
  for (const char *name : {"cut.gz", "flipped.gz"}) {
    try {
      lines_of(dir / name);
      ADD_FAILURE() << name << " was read";
    } catch (const gx::input_error &e) {
      const std::string what = e.what();
      EXPECT_EQ(what.rfind(dir / name + ":", 0), 0u) << what;
      EXPECT_NE(what.find("corrupt or cut short"), std::string::npos) << what;
      // the lines before the bad block are read; the fault is told at the first it cuts
      EXPECT_GT(std::atol(what.c_str() + (dir / name).size() + 1), 5000) << what;
    }
  }
  EXPECT_THROW(lines_of(dir.path), gx::input_error);              // a folder
  EXPECT_THROW(lines_of(dir / "no such file"), gx::input_error);
}

TEST(gentrax_textin, a_full_standard_output_fails_the_run) {
  program_run::folder dir;
  std::system(("cp '" + (fixtures / "bc_x_removed.loc").string() + "' '" + dir / "bc.loc" + "'").c_str());
  auto full = [] {
    int f = open("/dev/full", O_WRONLY);
    if (f >= 0) dup2(f, 1);
  };
  program_run::finished r = program_run::run(dir.path, "gentrax", {"stats", "bc.loc"}, full);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("gentrax stats: cannot write the report to standard output: No space left on device"),
            std::string::npos)
      << r.out;
  program_run::finished ok = program_run::run(dir.path, "gentrax", {"stats", "bc.loc"});
  EXPECT_EQ(ok.status, 0) << ok.out;
}

}  // namespace
