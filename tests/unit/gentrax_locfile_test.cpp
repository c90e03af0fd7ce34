// The locus-file reader and writer of gentrax: every file gxdma wrote in the end-to-end cases
// comes back byte for byte, structure faults name file and line, IDs survive removals.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "gentrax/error.h"
#include "gentrax/locfile.h"
#include "gentrax/model.h"

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path &p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

fs::path write_temp(const std::string &name, const std::string &text) {
  fs::path p = fs::temp_directory_path() / ("gentrax_locfile_" + std::to_string(::getpid()) + "_" + name);
  std::ofstream(p, std::ios::binary) << text;
  return p;
}

gx::cross from_text(const std::string &text) {
  fs::path p = write_temp("t.loc", text);
  gx::cross c = gx::read_loc(p.string());
  fs::remove(p);
  return c;
}

std::string error_of(const std::string &text) {
  fs::path p = write_temp("bad.loc", text);
  try {
    gx::read_loc(p.string());
  } catch (const gx::input_error &e) {
    fs::remove(p);
    std::string m = e.what();
    return m.substr(m.find(':') + 1);  // without the folder of the temporary file
  }
  fs::remove(p);
  return "no error";
}

const std::string header = "name = t\npopt = DH\nnloc = 2\nnind = 6\n\n";

}  // namespace

TEST(GentraxLocfile, EveryFileOfGxdmaComesBackByteForByte) {
  fs::path expected = fs::path(__FILE__).parent_path().parent_path() / "e2e" / "expected";
  int files = 0;
  for (const auto &e : fs::recursive_directory_iterator(expected)) {
    if (e.path().extension() != ".loc" || e.path().parent_path().filename() != "files") continue;
    std::string want = slurp(e.path());
    gx::cross c;
    try {
      c = gx::read_loc(e.path().string());
    } catch (const gx::input_error &err) {
      ADD_FAILURE() << err.what();
      continue;
    }
    EXPECT_EQ(gx::loc_text(c), want) << e.path();
    ++files;
  }
  EXPECT_GT(files, 100);
}

TEST(GentraxLocfile, GroupsPositionsOfHeadings) {
  gx::cross c = from_text(
      "; x\n\nname = t\npopt = BC1\nnloc = 4\nnind = 2\n\n; unmapped loci:\nu1\n  ab\n"
      "; linkage group  1 (chr1):\nm1\n  a-\nm2\n  hb\n; linkage group  2:\n; linkage group  3 (x):\nm3\n  ?b\n");
  ASSERT_EQ(c.groups.size(), 4u);
  EXPECT_TRUE(c.groups[0].unmapped);
  EXPECT_EQ(c.groups[0].count, 1u);
  EXPECT_EQ(c.groups[1].name, "chr1");
  EXPECT_EQ(c.groups[1].number, 1);
  EXPECT_EQ(c.groups[1].first, 1u);
  EXPECT_EQ(c.groups[1].count, 2u);
  EXPECT_EQ(c.groups[2].count, 0u);
  EXPECT_EQ(c.groups[3].number, 3);
  EXPECT_EQ(c.loci[3].group, 3);
  const std::uint8_t want[] = {0, 2, 0, 5, 1, 2, gx::g_error, 2};
  EXPECT_EQ(std::vector<std::uint8_t>(c.geno.begin(), c.geno.end()), std::vector<std::uint8_t>(want, want + 8));
}

TEST(GentraxLocfile, StructureFaultsNameTheLine) {
  const struct {
    std::string text, message;
  } cases[] = {
      {header + "m1\n  aabba\nm2\n  aabbab\n", "6: locus \"m1\" has 5 genotypes, 6 expected"},
      {header + "m1\n  aabbab\nm2\n  aabba\n", "8: locus \"m2\" has 5 genotypes, 6 expected"},
      {header + "m1\n  aabbab a\nm2\n  aabbab\n", "7: locus \"m1\" has more than 6 genotypes"},
      {header + "m1\n  aabbab\nM1\n  aabbab\n", "8: locus \"M1\" stands twice (also at line 6)"},
      {header + "m1\n  aabbab\n", " nloc = 2, but the file holds 1 loci"},
      {"name = t\npopt = F7\nnloc = 1\nnind = 1\nm\n a\n", "2: unknown population type \"F7\""},
      {"name = t\npopt = F2\nnind = 1\nm\n a\n", "4: the header has no nloc instruction"},
      {"name = t\npopt = F2\nnloc = x\n", "3: nloc is not a number: \"x\""},
      {"name = t\npopt = F2\nnloc = 1\nnind = 1\ntranspose = 1\n",
       "5: the transposed form is read by gxdma only; run gxdma first, it writes the ordinary layout"},
      {"m1 aab\n", "1: no header: the file must start with its instructions (name, popt, nloc, nind)"},
      {header + "abcdefghijklmnopqrstu\n", "6: locus name \"abcdefghijklmnopqrstu\" is longer than 20 characters"},
      {"; only comments\n", "1: the file ends before its first locus"},
  };
  for (const auto &k : cases) EXPECT_EQ(error_of(k.text), k.message) << k.text;
}

TEST(GentraxLocfile, IdsFollowTheRemovalsOfGxdma) {
  // gxdma's own header (a removal of 2 and 4) stands above the copied ID lines of the import
  std::string text =
      "; Mon, 1 Jan 2026, 10:00\n\n; original file:          x.dat\n; no sorting\n"
      "; 2 removed individuals:  2 4\n\n; imported\n; individual 1: P1\n; individual 2: P2\n"
      "; individual 3: P3\n; individual 4: P4\n; individual 5: P5\n\n"
      "name = t\npopt = DH\nnloc = 1\nnind = 3\n\nm1                  \n  abb\n";
  gx::cross c = from_text(text);
  EXPECT_EQ(c.ids, (std::vector<std::string>{"P1", "P3", "P5"}));
  EXPECT_EQ(gx::loc_text(c), text);  // unchanged IDs: the same bytes
  gx::keep(c, {}, {true, false, true});
  EXPECT_EQ(c.ids, (std::vector<std::string>{"P1", "P5"}));
  gx::cross again = from_text(gx::loc_text(c));
  EXPECT_EQ(again.ids, (std::vector<std::string>{"P1", "P5"}));
  EXPECT_EQ(again.nind, 2u);
  EXPECT_EQ(again.geno, (std::vector<std::uint8_t>{0, 2}));
}

TEST(GentraxLocfile, NumbersStandInForMissingIdsOnceSomebodyIsDropped) {
  gx::cross c = from_text(header + "m1\n  aabbab\n; note\nm2\n  abbbab\n");
  gx::keep(c, {false, true}, {true, true, false, true, true, true});
  std::string text = gx::loc_text(c);
  EXPECT_NE(text.find("; individual 5: 6\n"), std::string::npos) << text;
  gx::cross again = from_text(text);
  EXPECT_EQ(again.ids[2], "4");
  EXPECT_EQ(again.loci[0].pre, (std::vector<std::string>{"", "; note"}));
}

TEST(GentraxLocfile, WithoutIdsTheNumbersOfTheFirstFileSurviveEveryGxdmaRemoval) {
  // a second gxdma run removed today's individual 2, the first one individuals 3 and 5 of six
  std::string text =
      "; 1 removed individual:  2\n\n; 2 removed individuals:  3 5\n\n"
      "name = t\npopt = DH\nnloc = 1\nnind = 3\n\nm1                  \n  abb\n";
  gx::cross c = from_text(text);
  EXPECT_EQ(c.ids, (std::vector<std::string>{"1", "4", "6"}));
  EXPECT_EQ(gx::loc_text(c), text);
  gx::keep(c, {}, {false, true, true});
  gx::cross again = from_text(gx::loc_text(c));
  EXPECT_EQ(again.ids, (std::vector<std::string>{"4", "6"}));
  EXPECT_EQ(again.top.front(), "; individual 1: 4");
}
