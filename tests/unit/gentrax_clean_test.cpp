// The pieces of gentrax clean in memory: which classes carry the values, no neighbour across
// groups, "?" as missing, the two tables and the "%.2f" of the scores.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "gentrax/methods/clean.h"
#include "gentrax/methods/cleantables.h"
#include "gentrax/base/io.h"
#include "gentrax/formats/locfile.h"

namespace fs = std::filesystem;

namespace {

// Goes through a real file because the reader takes a path. The file is removed once read, and the
// next call uses the same name again.
gx::cross from_text(const std::string &text) {
  fs::path p = fs::temp_directory_path() / ("gentrax_clean_" + std::to_string(::getpid()) + ".loc");
  std::ofstream(p, std::ios::binary) << text;
  gx::cross c = gx::read_loc(p.string());
  fs::remove(p);
  return c;
}

// A file of the given type whose loci (one a line of genotypes) stand in linkage groups as
// "; linkage group" lines among them say.
gx::cross cross_of(const std::string &type, std::size_t nind, const std::vector<std::string> &lines) {
  std::string body;
  std::size_t n = 0;
  for (const std::string &l : lines) {
    if (l[0] == ';') {
      body += l + "\n";
      continue;
    }
    body += "m" + std::to_string(++n) + "\n  " + l + "\n";
  }
  return from_text("name = t\npopt = " + type + "\nnloc = " + std::to_string(n) + "\nnind = " +
                   std::to_string(nind) + "\n\n" + body);
}

// Without a string to fill, the score rows are switched off; the callback writes through the
// pointer, so it must not be called in that case.
gx::clean_result judge(const gx::cross &c, double threshold, std::string *scores = nullptr) {
  gx::value_coding v = gx::coding_of(c, "t.loc");
  EXPECT_EQ(v.why_not, "");
  gx::clean_options o;
  o.threshold = threshold;
  o.scores = scores != nullptr;
  return gx::judge_cross(c, v, o, [&](const std::string &rows) { *scores += rows; });
}

}  // namespace

// A BC1 file may use a and h or h and b, and the genotypes decide which. With "ahh" then "bhh",
// the first locus has settled on a and h, so the b of m2 is the one refused.
TEST(GentraxClean, TheTwoClassesOfEachType) {
  const struct {
    std::string type;
    std::vector<std::string> lines;
    std::uint8_t plus, minus;
    std::string why_not;
  } cases[] = {
      {"DH", {"; linkage group  1:", "ab-"}, gx::g_a, gx::g_b, ""},
      {"BC1", {"; linkage group  1:", "ah-", "hh?"}, gx::g_a, gx::g_h, ""},
      {"BC1", {"; linkage group  1:", "hb-", "hhh"}, gx::g_h, gx::g_b, ""},
      {"RI8", {"; linkage group  1:", "abb"}, gx::g_a, gx::g_b, ""},
      // the unmapped loci are not judged, so their h does not count
      {"RI8", {"; unmapped loci:", "hhh", "; linkage group  1:", "abb"}, gx::g_a, gx::g_b, ""},
      {"RI8", {"; linkage group  1:", "abb", "ahb"}, 0, 0,
       "t.loc:9: locus \"m2\" holds the genotype \"h\" in a population of type RI8, whose genotypes are a and b; "
       "the neighbourhood score is defined for two classes only; use --method errorlod, which judges every "
       "genotype class along the map"},
      {"BC1", {"; linkage group  1:", "ahh", "bhh"}, 0, 0,
       "t.loc:9: locus \"m2\" holds the genotype \"b\" in a population of type BC1, whose genotypes are a and h "
       "(or h and b); the neighbourhood score is defined for two classes only; use --method errorlod, which "
       "judges every genotype class along the map"},
      {"DH", {"; linkage group  1:", "abc"}, 0, 0,
       "t.loc:7: locus \"m1\" holds the genotype \"c\" in a population of type DH, whose genotypes are a and b; "
       "the neighbourhood score is defined for two classes only; use --method errorlod, which judges every "
       "genotype class along the map"},
      {"F2", {"; linkage group  1:", "abb"}, 0, 0,
       "t.loc: population type F2 (F2 intercross) has more than two genotype classes; the neighbourhood score "
       "is defined for two only; use --method errorlod, which judges every genotype class along the map"},
      {"IM3", {"; linkage group  1:", "abb"}, 0, 0,
       "t.loc: population type IM3 (intermated population (IM<generation>)) has more than two genotype "
       "classes; the neighbourhood score is defined for two only; use --method errorlod, which judges every "
       "genotype class along the map"},
  };
  for (const auto &k : cases) {
    gx::value_coding v = gx::coding_of(cross_of(k.type, 3, k.lines), "t.loc");
    EXPECT_EQ(v.why_not, k.why_not) << k.type;
    // A refused file has no pair of classes to compare; the zeros in those rows only fill the
    // place.
    if (!k.why_not.empty()) continue;
    // The casts make a failure print numbers, as gtest shows single-byte values as characters.
    EXPECT_EQ(int(v.plus), int(k.plus)) << k.type;
    EXPECT_EQ(int(v.minus), int(k.minus)) << k.type;
  }
}

TEST(GentraxClean, NoNeighbourAcrossGroups) {
  // group 1 all a, group 2 all b: every point agrees with its own group, so nothing goes
  std::vector<std::string> lines = {"; linkage group  1:"};
  for (int i = 0; i < 20; ++i) lines.push_back("aa");
  lines.push_back("; linkage group  2:");
  for (int i = 0; i < 20; ++i) lines.push_back("bb");
  std::string scores;
  gx::clean_result r = judge(cross_of("DH", 2, lines), 0, &scores);
  EXPECT_TRUE(r.removed.empty());
  std::string want;
  // m20 and m21 are next to each other in the file but in different groups. If either counted the
  // other as a neighbour, its score would fall below 1.00.
  for (int i = 1; i <= 40; ++i) want += (i <= 20 ? "1\tm" : "2\tm") + std::to_string(i) + "\t1.00\t1.00\n";
  EXPECT_EQ(scores, want);
}

TEST(GentraxClean, ErroneousGenotypesCountAsMissing) {
  // a single b among a's is removed with the score -1; "?" neighbours add nothing, and a "?" is
  // never judged (smooth would give it a value left from another locus)
  gx::cross c = cross_of("DH", 1, {"; linkage group  1:", "a", "?", "b", "a", "a", "?"});
  std::string scores;
  gx::clean_result r = judge(c, 0.5, &scores);
  ASSERT_EQ(r.removed.size(), 1u);
  // Loci count from 0, so index 2 is m3, the b. The neighbours that count for it all disagree, so
  // the weighted sum is exactly minus the sum of the weights and the comparison with -1.0 can be
  // exact.
  EXPECT_EQ(r.removed[0].locus, 2u);
  EXPECT_EQ(r.removed[0].score, -1.0);
  // m1: (-0.981 + 0.934 + 0.857) / 2.772; m4: 0.934 / 2.930; m5: (0.998 - 0.981 + 0.857) / 2.836
  EXPECT_EQ(scores, "1\tm1\t0.29\n1\tm2\t0.00\n1\tm3\t-1.00\n1\tm4\t0.32\n1\tm5\t0.31\n1\tm6\t0.00\n");
  // Judging leaves the genotypes alone; this separate step turns the removed point into a missing
  // one.
  gx::apply_removals(c, r.removed);
  EXPECT_EQ(int(c.row(2)[0]), int(gx::g_missing1));
  EXPECT_EQ(r.groups[0].points, 4u);  // the a's and the b; missing and "?" are no points judged
}

// Checked against snprintf itself, as the hard cases are ties and signs. 0.125 is exact in binary
// and a true tie, while 0.135 is not, so its stored value decides. A tiny negative such as -1e-9
// keeps its sign and gives "-0.00".
TEST(GentraxClean, ScoresWrittenAsPrintfWritesThem) {
  const double values[] = {0,      1,     -1,     0.125,  -0.125, 0.135,   0.005,  -0.005, 0.015,
                           0.1356, -0.37, 1e-9,   -1e-9,  -0.004, 0.99999, 0.375,  -0.625, 2.0 / 3,
                           -1.0 / 3, 0.845, -0.845, 0.9950000000000001, 123456.785};
  for (double x : values) {
    char want[64];
    std::snprintf(want, sizeof want, "%.2f", x);
    std::string got;
    gx::put_fixed2(got, x);
    EXPECT_EQ(got, x == 0 ? "0.00" : std::string(want)) << x;
  }
  // Covers -1 to 1 in steps of 0.00001, which takes in the values around every rounding border of
  // two decimals. The assertion stops at the first difference instead of reporting thousands.
  for (int k = -100000; k <= 100000; ++k) {
    double x = k / 100000.0;
    char want[64];
    std::snprintf(want, sizeof want, "%.2f", x);
    std::string got;
    gx::put_fixed2(got, x);
    if (x != 0) {
      ASSERT_EQ(got, std::string(want)) << x;
    }
  }
}

// Loci and individuals count from 0 in a removal and from 1 in the table: locus 0 and individual 1
// become record 1, individual 2, id P2, with that person's genotype ab. The group column shows the
// name in brackets, chr4, rather than the number 4.
TEST(GentraxClean, RemovalTableNamesGroupRecordAndId) {
  gx::cross c = from_text(
      "; individual 1: P1\n; individual 2: P2\n; individual 3: P3\nname = t\npopt = CP\nnloc = 2\nnind = 3\n\n"
      "; unmapped loci:\nu1 <abxab>\n aa ab bb\n; linkage group  4 (chr4):\nm1 <abxab>\n ab aa bb\n");
  std::vector<gx::removal> removed = {{0, 1, 1, -0.75}, {1, 2, 2, 4.56789}};
  fs::path p = fs::temp_directory_path() / ("gentrax_clean_table_" + std::to_string(::getpid()) + ".tsv");
  for (bool lod : {false, true}) {
    {
      // The inner scope ends the output object after the commit, before the file is read back. The
      // second pass writes to the same path, and only the last column heading differs.
      gx::output_file out(p.string());
      gx::write_removal_table(out, c, removed, lod);
      out.commit();
    }
    std::ifstream f(p);
    std::stringstream s;
    s << f.rdbuf();
    EXPECT_EQ(s.str(), std::string("group\tlocus\trecord\tindividual\tid\tgenotype\t") + (lod ? "lod" : "score") +
                           "\nunmapped\tu1\t1\t2\tP2\tab\t-0.7500\nchr4\tm1\t2\t3\tP3\tbb\t4.5679\n");
  }
  fs::remove(p);
  // The heading of the score table uses the ids from the comment lines of the file, one column for
  // each individual.
  EXPECT_EQ(gx::score_table_header(c), "group\tlocus\tP1\tP2\tP3\n");
}
