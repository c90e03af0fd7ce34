// The commands as functions of their options: the summary of stats counted by hand on a small
// backcross, filter's choices on the same file, and a command run from its option struct
// writing the files the command line would.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "gentrax/cmd_clean.h"
#include "gentrax/cmd_filter.h"
#include "gentrax/cmd_stats.h"
#include "gentrax/formats/locfile.h"

namespace fs = std::filesystem;

namespace {

// 3 loci x 4 individuals: m2 and m3 identical (missing point included), individual 4 missing at
// two of three loci, one crossover (individual 2, between m1 and m2).
const char *const small_bc1 =
    "name = t\npopt = BC1\nnloc = 3\nnind = 4\n\n"
    "; linkage group  1 (lg1):\n"
    "m1\n  a a h h\n"
    "m2\n  a h h -\n"
    "m3\n  a h h -\n";

struct temp_dir {
  fs::path path = fs::temp_directory_path() / ("gentrax_commands_" + std::to_string(::getpid()));
  temp_dir() { fs::create_directories(path); }
  ~temp_dir() { fs::remove_all(path); }
  fs::path write(const std::string &name, const std::string &text) const {
    std::ofstream(path / name, std::ios::binary) << text;
    return path / name;
  }
};

std::string read_all(const fs::path &p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

TEST(gentrax_commands, stats_summary_gives_the_counts_made_by_hand) {
  temp_dir d;
  gx::cross c = gx::read_loc(d.write("t.loc", small_bc1).string());
  gx::stats_counts s = gx::count_stats(c, false, 0.95, 1);
  std::string t = gx::stats_summary(c, "(standard input)", s, {"a.tsv", "b.tsv"});
  // 2 of 12 points missing; m1 is 2:2 (p = 1), m2 and m3 1:2 (chi-square 1/3, p = 0.564)
  EXPECT_EQ(t.substr(0, t.find('\n')),
            "(standard input): BC1, 3 loci in 1 linkage group, 4 individuals; 16.7 % of the points missing");
  EXPECT_NE(t.find("segregation distortion: 0 of 3 tested loci at p < 0.05, 0 at p < 0.05/3 = 0.0167\n"),
            std::string::npos);
  EXPECT_NE(t.find("  m2                   group lg1      1:1  p = 0.564, missing 25.0 %\n"), std::string::npos);
  EXPECT_LT(t.find("  m2 "), t.find("  m1 "));  // the most distorted first
  EXPECT_NE(t.find("individuals most often missing:\n  4                    missing 66.7 %\n"), std::string::npos);
  EXPECT_NE(t.find("the most:\n  2                    1\n"), std::string::npos);
  EXPECT_NE(t.find("identical loci: 1 set of 2 loci in all\n"), std::string::npos);
  EXPECT_EQ(t.find("pairs of individuals"), std::string::npos);  // not asked for
  EXPECT_EQ(t.substr(t.rfind("written:")), "written: a.tsv b.tsv\n");
}

TEST(gentrax_commands, stats_summary_without_missing_points_with_the_pairs) {
  temp_dir d;
  gx::cross full = gx::read_loc(d.write("f.loc", "name = f\npopt = DH\nnloc = 2\nnind = 2\n\n; linkage group  1 (lg1):\n"
                                               "x\n  a b\ny\n  a b\n").string());
  gx::stats_counts s = gx::count_stats(full, true, 0.5, 2);
  std::string t = gx::stats_summary(full, "f.loc", s, {});
  EXPECT_NE(t.find("0.0 % of the points missing"), std::string::npos);
  EXPECT_EQ(t.find("most often missing"), std::string::npos);  // nothing missing, no such list
  EXPECT_NE(t.find("pairs of individuals agreeing at more than 50 % of the loci both typed: 0\n"), std::string::npos);
}

TEST(gentrax_commands, filter_drops_by_each_limit_in_turn) {
  temp_dir d;
  gx::cross c = gx::read_loc(d.write("t.loc", small_bc1).string());
  gx::filter_options o;
  o.max_missing_individual = 0.5;
  o.drop_duplicate_loci = true;
  std::string list = gx::filter_cross(c, o);
  EXPECT_EQ(list,
            "dropped individual 4 (4): missing at 66.7 % of the loci, more than 50 %\n"
            "dropped locus m3 (record 3, group lg1): genotypes identical to those of m2\n"
            "kept 2 of 3 loci and 3 of 4 individuals\n");
  ASSERT_EQ(c.nloc(), 2u);
  EXPECT_EQ(c.nind, 3u);
  EXPECT_EQ(c.loci[1].name, "m2");
}

TEST(gentrax_commands, a_run_from_the_option_struct_writes_the_command_lines_files) {
  temp_dir d;
  fs::path in = d.write("t.loc", small_bc1);
  gx::stats_options o;
  o.input = in.string();
  o.output = (d.path / "out").string();
  o.quiet = true;
  ASSERT_EQ(gx::run_stats(o), 0);
  std::string loci = read_all(d.path / "out.loci.tsv");
  EXPECT_NE(loci.find("m2\t"), std::string::npos);
  EXPECT_TRUE(fs::exists(d.path / "out.individuals.tsv"));
  EXPECT_FALSE(fs::exists(d.path / "out.pairs.tsv"));
  EXPECT_EQ(gx::stats_prefix("x/cross.loc"), "x/cross");
  EXPECT_EQ(gx::stats_prefix("x.y/cross"), "x.y/cross");
  EXPECT_EQ(gx::stats_prefix("-"), "stats");

  gx::filter_options f;
  f.input = in.string();
  f.output = (d.path / "kept.loc").string();
  f.drop_duplicate_loci = true;
  f.quiet = true;
  ASSERT_EQ(gx::run_filter(f), 0);
  gx::cross kept = gx::read_loc(f.output);
  EXPECT_EQ(kept.nloc(), 2u);
}

TEST(gentrax_commands, clean_finds_the_loci_out_of_map_order) {
  temp_dir d;
  gx::cross sorted = gx::read_loc(d.write("s.loc", small_bc1).string());
  gx::cross raw = gx::read_loc(d.write("r.dat", "name = r\npopt = BC1\nnloc = 2\nnind = 4\n\nm1  aahh\nm2  ahh-\n").string());
  EXPECT_NE(gx::map_order_problem(raw, "r.dat", "").find("r.dat: no \"; linkage group\" heading"), std::string::npos);
  EXPECT_NE(gx::map_order_problem(raw, "r.dat", "").find("gxdma i=r.dat m=MAP"), std::string::npos);
  EXPECT_EQ(gx::map_order_problem(sorted, "s.loc", ""), "");  // sorted, no map: nothing to compare
  struct row {
    double p1, p2, p3;
    bool in_order;
  };
  const row rows[] = {
      {0, 5, 9, true},       // rising
      {9, 5, 0, true},       // falling, as a map may run
      {0, 5, 5, true},       // two loci at one place
      {0, NAN, 3, true},     // a locus the map does not place is passed over
      {0, 9, 5, false},      // a dip
      {5, 0, 9, false},      // a rise after a fall
      {NAN, 5, 0, true},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(testing::Message() << r.p1 << " " << r.p2 << " " << r.p3);
    gx::cross c = sorted;
    c.loci[0].position = r.p1, c.loci[1].position = r.p2, c.loci[2].position = r.p3;
    std::string why = gx::map_order_problem(c, "s.loc", "s.map");
    EXPECT_EQ(why.empty(), r.in_order) << why;
    if (!r.in_order) {
      EXPECT_NE(why.find("is not in the order of s.map: locus m"), std::string::npos) << why;
    }
  }
}

}  // namespace
