// The locus-file reader and writer of gentrax: every file gxdma wrote in the end-to-end cases
// comes back byte for byte, structure faults name file and line, IDs survive removals.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "gentrax/base/error.h"
#include "gentrax/formats/locfile.h"
#include "gentrax/base/model.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the line ends as they are on disk, which a comparison byte for byte needs. A
// file that cannot be opened gives an empty string, not an error.
std::string slurp(const fs::path &p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// The process number keeps test processes that run at the same time apart; within one process the
// same name overwrites the earlier file. The unnamed stream closes at the end of its statement, so
// the text is written out before the path is returned.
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

// Gives the message after its first colon, the one that ends the path: "/tmp/x.loc:6: locus"
// becomes "6: locus". A fault without a line keeps the space behind that colon, hence the message
// " nloc = 2, ..." in the cases below. The path itself must hold no colon.
std::string error_of(const std::string &text, unsigned threads = 0) {
  fs::path p = write_temp("bad.loc", text);
  try {
    gx::read_loc(p.string(), threads);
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
      // The failure is recorded and the loop goes on, so one run names each file that cannot be
      // read; such a file is not counted.
      ADD_FAILURE() << err.what();
      continue;
    }
    EXPECT_EQ(gx::loc_text(c), want) << e.path();
    ++files;
  }
  // Without this, a filter that matches nothing would let the test pass with no file compared.
  EXPECT_GT(files, 100);
}

TEST(GentraxLocfile, GroupsPositionsOfHeadings) {
  // Groups stand in the order of their headings, so u1 is locus 0 and chr1 starts at locus 1. The
  // heading without loci still makes a group; if it were dropped, m3 would belong to group 2, not
  // 3.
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
  // Genotypes lie locus after locus, two individuals each: u1 "ab" is 0 2, m1 "a-" is 0 5, m2 "hb"
  // is 1 2.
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
  // The empty first list keeps the loci as they are; the second has one flag for each individual
  // still there, so P3 goes and "abb" becomes "ab".
  gx::keep(c, {}, {true, false, true});
  EXPECT_EQ(c.ids, (std::vector<std::string>{"P1", "P5"}));
  // Reading the result back shows that the old removal of 2 and 4 is not applied again to the IDs
  // that are left.
  gx::cross again = from_text(gx::loc_text(c));
  EXPECT_EQ(again.ids, (std::vector<std::string>{"P1", "P5"}));
  EXPECT_EQ(again.nind, 2u);
  EXPECT_EQ(again.geno, (std::vector<std::uint8_t>{0, 2}));
}

TEST(GentraxLocfile, NumbersStandInForMissingIdsOnceSomebodyIsDropped) {
  gx::cross c = from_text(header + "m1\n  aabbab\n; note\nm2\n  abbbab\n");
  // Drops m1 and individual 3. Of 1 2 4 5 6 the fifth is then written with the ID 6, and the third
  // comes back as 4.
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
  // The newest removal stands on top, so the numbers follow from the bottom up: six without 3 and
  // 5 are 1 2 4 6, and without the second of these 1 4 6.
  gx::cross c = from_text(text);
  EXPECT_EQ(c.ids, (std::vector<std::string>{"1", "4", "6"}));
  EXPECT_EQ(gx::loc_text(c), text);
  gx::keep(c, {}, {false, true, true});
  gx::cross again = from_text(gx::loc_text(c));
  EXPECT_EQ(again.ids, (std::vector<std::string>{"4", "6"}));
  EXPECT_EQ(again.top.front(), "; individual 1: 4");
}

namespace {

// The line (from 1) of a byte of the text.
long line_of(const std::string &text, std::size_t at) {
  // A newline at the position itself is not counted, so callers that search for "\nm7 " add 1 to
  // point at the name.
  return 1 + long(std::count(text.begin(), text.begin() + long(at), '\n'));
}

// A file of several megabytes, so that its body is read in several pieces: headings, comment
// lines and a record longer than the rest wherever they fall.
std::string big_file(std::size_t loci) {
  std::string t = "; big\n\nname = big\npopt = DH\nnloc = " + std::to_string(loci) + "\nnind = 60\n\n";
  for (std::size_t l = 0; l < loci; ++l) {
    if (l % 40000 == 0) t += "; linkage group  " + std::to_string(l / 40000 + 1) + " (g" + std::to_string(l) + "):\n";
    if (l % 7777 == 5) t += "; a note\n\n";
    std::string name = "m" + std::to_string(l);
    // The text must have the writer's own layout, as it is compared with what the writer gives:
    // names padded to 20 characters, genotypes in fives, 50 to a line.
    t += name + std::string(20 - name.size(), ' ') + (l % 1000 == 3 ? " {1}" : "") + "\n  ";
    for (int j = 0; j < 60; ++j) {
      if (j == 50) t += "\n  ";
      else if (j && j % 5 == 0) t += ' ';
      t += "ab-"[(l * 7 + std::size_t(j) * 3) % 3];
    }
    t += '\n';
  }
  return t + "; the end\n";
}

}  // namespace

TEST(GentraxLocfile, PiecesOfTheBodyJoinAsOneOnAnyNumberOfThreads) {
  const std::string text = big_file(120000);
  ASSERT_GT(text.size(), std::size_t(8) << 20);
  fs::path p = write_temp("big.loc", text);
  for (unsigned threads : {1u, 3u, 16u}) {
    gx::cross c = gx::read_loc(p.string(), threads);
    EXPECT_EQ(gx::loc_text(c), text) << threads;
    ASSERT_EQ(c.groups.size(), 3u);
    EXPECT_EQ(c.groups[2].first, 80000u);
    EXPECT_EQ(c.groups[2].name, "g80000");
    // The line of a locus far into the file is right only if the lines of the pieces before its
    // own are counted too.
    EXPECT_EQ(c.loci[100000].line, line_of(text, text.find("\nm100000 ") + 1));
  }
  fs::remove(p);
}

TEST(GentraxLocfile, FaultsFarIntoTheBodyNameTheirLine) {
  std::string text = big_file(120000);
  std::string twin = text;
  // Both strings are 20 characters long, so nothing after the name moves.
  twin.replace(twin.find("m110000             "), 20, "M7                  ");
  std::string cut = text;
  // The name field, line end and indent take 23 characters, so 25 on is inside the first genotype
  // line. The last three of its 50 letters go, and 57 of 60 are left.
  cut.erase(cut.find("\n", cut.find("m99999 ") + 25) - 3, 3);  // three genotypes short
  for (unsigned threads : {1u, 8u}) {
    EXPECT_EQ(error_of(twin, threads), std::to_string(line_of(twin, twin.find("\nM7 ") + 1)) +
                                           ": locus \"M7\" stands twice (also at line " +
                                           std::to_string(line_of(twin, twin.find("\nm7 ") + 1)) + ")");
    EXPECT_EQ(error_of(cut, threads), std::to_string(line_of(cut, cut.find("\nm99999 ") + 1)) +
                                          ": locus \"m99999\" has 57 genotypes, 60 expected");
  }
}
