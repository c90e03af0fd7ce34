// The numbers of gentrax stats: agreement with R/qtl's geno.table, countXO, comparegeno and
// findDupMarkers on R/qtl's own crosses (stored results, and R/qtl itself where it is installed),
// the chi-square tail, obligate crossovers, and the bit-parallel pair search against a plain count.
#include <gtest/gtest.h>

#include <cstring>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gentrax/formats/locfile.h"
#include "gentrax/base/model.h"
#include "gentrax/methods/stats.h"
#include "gentrax/methods/stats_tables.h"

namespace fs = std::filesystem;

namespace {

// Found from the path of this source file, so tests/unit/gentrax_stats_test.cpp gives tests/rqtl.
const fs::path rqtl_dir = fs::path(__FILE__).parent_path().parent_path() / "rqtl";

// Keeps the heading row as row 0, so data starts at row 1. A file that cannot be opened gives no
// rows and no error, which is why the callers check the row count before they index.
std::vector<std::vector<std::string>> read_tsv(const fs::path &p) {
  std::ifstream f(p);
  std::vector<std::vector<std::string>> rows;
  std::string line;
  while (std::getline(f, line)) {
    std::vector<std::string> row;
    std::stringstream ss(line);
    std::string cell;
    while (std::getline(ss, cell, '\t')) row.push_back(cell);
    rows.push_back(row);
  }
  return rows;
}

// b is the reference value. The absolute and relative terms are equal at b = 0.01, below which the
// fixed 1e-9 dominates: for b = 0.05 the allowed difference is 6e-9. A NaN on either side compares
// as false.
bool near(double a, double b) { return std::fabs(a - b) <= 1e-9 + 1e-7 * std::fabs(b); }

// Compares what gentrax computes on NAME.loc with what R/qtl wrote beside it.
void agree_with_rqtl(const fs::path &dir, const std::string &name) {
  // Both tests share this helper, so a failure has to name its cross and folder. A failed ASSERT
  // returns from this helper only, and the caller goes on to the next cross.
  SCOPED_TRACE(name + " in " + dir.string());
  gx::cross c = gx::read_loc((dir / (name + ".loc")).string());
  std::map<std::string, std::size_t> index;
  for (std::size_t l = 0; l < c.nloc(); ++l) index[c.loci[l].name] = l;

  // geno.table: missing, the classes (F2: AA AB BB notBB notAA; BC: AA AB), P.value
  auto gt = read_tsv(dir / (name + ".geno_table.tsv"));
  // Also stops here when the table could not be opened, since read_tsv then returns no rows.
  ASSERT_GT(gt.size(), 50u);
  const bool f2 = c.type == gx::pop::F2;
  // The order must follow the class columns of the table, because column 3 + k is compared with
  // codes[k]. So g_d is matched with notBB and g_c with notAA.
  const std::vector<std::uint8_t> codes =
      f2 ? std::vector<std::uint8_t>{gx::g_a, gx::g_h, gx::g_b, gx::g_d, gx::g_c}
         : std::vector<std::uint8_t>{gx::g_a, gx::g_h};
  int tested = 0, partly = 0;
  for (std::size_t r = 1; r < gt.size(); ++r) {
    const auto &row = gt[r];
    // Besides the classes there are four columns: the marker name, one that is not compared, the
    // missing count and, last, the P value. An F2 row therefore has 9 cells and a backcross row 6.
    ASSERT_EQ(row.size(), 4 + codes.size());
    // Must come before index[row[0]] is used, since operator[] would insert an unknown name with 0
    // and compare the row with the first locus.
    ASSERT_TRUE(index.count(row[0])) << row[0];
    gx::locus_stats s = gx::count_locus(c, index[row[0]]);
    EXPECT_EQ(s.missing, std::stol(row[2])) << row[0];
    for (std::size_t k = 0; k < codes.size(); ++k) EXPECT_EQ(s.count[codes[k]], std::stol(row[3 + k])) << row[0];
    double p = std::stod(row.back());
    if (s.typed == 0) {
      EXPECT_TRUE(std::isnan(s.p));  // R/qtl writes 1 where nothing is typed
      continue;
    }
    EXPECT_TRUE(near(s.p, p)) << row[0] << ": " << s.p << " against " << p;
    // Only rows whose P value was really compared are counted, so the check after the loop fails
    // if nearly all loci were skipped as untyped.
    ++tested;
    if (s.tested.size() == 5) ++partly;
  }
  EXPECT_GT(tested, 50);
  if (name == "listeria") {
    EXPECT_GT(partly, 0);  // the EM case is met
  }

  // countXO by chromosome
  std::vector<gx::individual_stats> is = gx::count_individuals(c, 3);
  auto xo = read_tsv(dir / (name + ".countXO.tsv"));
  // One heading row and one label column surround the counts, so individual j and group g are
  // found at xo[j + 1][g + 1].
  ASSERT_EQ(xo.size(), c.nind + 1);
  ASSERT_EQ(xo[0].size(), c.groups.size() + 1);
  for (std::size_t j = 0; j < c.nind; ++j)
    for (std::size_t g = 0; g < c.groups.size(); ++g)
      EXPECT_EQ(is[j].crossovers[g], std::stol(xo[j + 1][g + 1])) << "individual " << j + 1 << " group " << g + 1;

  // comparegeno: the pairs above 70 %
  auto cg = read_tsv(dir / (name + ".comparegeno.tsv"));
  std::vector<gx::individual_pair> pairs = gx::similar_individuals(c, 0.7, 2);
  // With an empty table the unsigned cg.size() - 1 wraps to a huge number, so this fails before
  // the loop can read cg[i + 1]. The loop then also requires the pairs to come in the same order
  // as in the table.
  ASSERT_EQ(pairs.size(), cg.size() - 1);
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    // Individuals count from 0 here and from 1 in the table.
    EXPECT_EQ(pairs[i].first + 1, std::stoul(cg[i + 1][0]));
    EXPECT_EQ(pairs[i].second + 1, std::stoul(cg[i + 1][1]));
    EXPECT_EQ(pairs[i].both_typed, std::stol(cg[i + 1][2]));
    EXPECT_EQ(pairs[i].agree, std::stol(cg[i + 1][3]));
  }

  // findDupMarkers (exact): the sets, names sorted within a set and the sets sorted
  std::set<std::string> want, got;
  std::ifstream dup(dir / (name + ".findDupMarkers.txt"));
  for (std::string line; std::getline(dup, line);)
    if (!line.empty()) want.insert(line);
  // Each set becomes one line of names, sorted by std::set and joined by single spaces, so the
  // order of the loci in the file has no effect: m2 and m1 give "m1 m2".
  for (const auto &set : gx::identical_loci(c)) {
    std::set<std::string> names;
    for (std::size_t l : set) names.insert(c.loci[l].name);
    std::string line;
    for (const auto &n : names) line += (line.empty() ? "" : " ") + n;
    got.insert(line);
  }
  EXPECT_EQ(got, want);
}

}  // namespace

TEST(GentraxStats, AgreesWithStoredResultsOfRqtl) {
  for (const char *name : {"listeria", "hyper", "fakef2"}) agree_with_rqtl(rqtl_dir / "fixtures", name);
}

TEST(GentraxStats, AgreesWithRqtlItself) {
  // The command fails both when Rscript is absent and when the qtl library does not load, and
  // either one skips the test.
  if (std::system("Rscript -e 'suppressMessages(library(qtl))' >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "Rscript with R/qtl is not installed";
  // The process id keeps runs at the same time from sharing a folder.
  fs::path out = fs::temp_directory_path() / ("gentrax_rqtl_" + std::to_string(::getpid()));
  std::string cmd = "Rscript '" + (rqtl_dir / "make_fixtures.R").string() + "' '" + out.string() + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  for (const char *name : {"listeria", "hyper", "fakef2"}) agree_with_rqtl(out, name);
  // Reached even when a comparison fails, because an ASSERT inside agree_with_rqtl leaves only
  // that helper.
  fs::remove_all(out);
}

TEST(GentraxStats, ChiSquareTail) {
  struct {
    double x;
    int df;
    double p;
  } cases[] = {{3.841458820694124, 1, 0.05}, {5.991464547107979, 2, 0.05}, {7.814727903251178, 3, 0.05},
               {0.3518463552397, 3, 0.95},   {13.27670414, 4, 0.01},        {0, 3, 1.0},
               {100, 1, 1.523971e-23}};
  // Compares the ratio with 1, which bounds the relative error. With an absolute tolerance of
  // 1e-6, the expected 1.5e-23 would accept 0 as well.
  for (const auto &t : cases) EXPECT_NEAR(gx::chisq_upper(t.x, t.df) / t.p, 1.0, 1e-6) << t.x << " df " << t.df;
}

TEST(GentraxStats, ObligateCrossovers) {
  // The wanted count is the smallest number of crossovers that fits the codes. In an F2, "acd"
  // needs 1: c can be h, and d can then stay h. "aca" needs 2, from a to h and back, and "cdcd"
  // needs none, as h fits throughout. Missing points are passed over, so "a--b" costs the same 2
  // as "ab".
  struct {
    gx::pop type;
    const char *genotypes;
    long want;
  } cases[] = {
      {gx::pop::F2, "ahb", 2},   {gx::pop::F2, "ab", 2},     {gx::pop::F2, "hhh", 0},   {gx::pop::F2, "aha", 2},
      {gx::pop::F2, "aca", 2},   {gx::pop::F2, "acb", 2},    {gx::pop::F2, "adb", 2},   {gx::pop::F2, "a--b", 2},
      {gx::pop::F2, "cdcd", 0},  {gx::pop::F2, "acd", 1},    {gx::pop::F2, "----", 0},  {gx::pop::BC1, "ahah", 3},
      {gx::pop::DH, "abab-a", 4}, {gx::pop::RI, "aab?b", 1}, {gx::pop::BC1, "a", 0},
  };
  for (const auto &t : cases) {
    std::vector<std::uint8_t> codes;
    for (const char *p = t.genotypes; *p; ++p) codes.push_back(gx::genotype_code(false, std::string(1, *p)));
    EXPECT_EQ(gx::obligate_crossovers(t.type, codes.data(), codes.size(), 1), t.want) << t.genotypes;
  }
}

TEST(GentraxStats, DistortionRatioFollowsPopulationAndSegregationType) {
  // Writes a file with a single locus and reads it back, so the population and segregation type go
  // through the real parser before count_locus sees them.
  auto one = [](const char *popt, const char *seg, const char *genotypes) {
    // A CP genotype takes two letters per individual, so nind is half the text length:
    // "acadbcbdacac" has 12 letters for 6 individuals.
    std::string two = std::string(popt) == "CP" ? "2" : "1";
    std::string text = std::string("name = t\npopt = ") + popt + "\nnloc = 1\nnind = " +
                       std::to_string(std::string(genotypes).size() / (two == "2" ? 2 : 1)) + "\n\nm1 " + seg + "\n  " +
                       genotypes + "\n";
    fs::path p = fs::temp_directory_path() / ("gentrax_stats_" + std::to_string(::getpid()) + ".loc");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before read_loc opens it.
    std::ofstream(p) << text;
    gx::cross c = gx::read_loc(p.string());
    fs::remove(p);
    return gx::count_locus(c, 0);
  };
  // Missing points do not enter the expected counts. For <abxcd>, the six genotypes are ac 3 times
  // and ad, bc and bd once each, against 1.5 expected per class: 1.5 + 3 x 0.1667 = 2.0. For BC1
  // "aaah", 3 and 1 against 2 and 2 give 0.5 + 0.5 = 1.0.
  struct {
    const char *popt, *seg, *genotypes, *ratio;
    int df;
    double chisq;
  } cases[] = {
      {"F2", "", "aahhhhbb-", "1:2:1", 2, 0.0},
      {"F2", "", "aaaaaahhbb", "1:2:1", 2, 6.8},  // 6 2 2 of 2.5 5 2.5: 4.9 + 1.8 + 0.1
      {"F2", "", "accc", "1:3", 1, 0.0},
      {"F2", "", "bddd-b", "1:3", 1, 0.6},  // 2 3 of 1.25 3.75: 0.45 + 0.15
      {"BC1", "", "aaah", "1:1", 1, 1.0},
      {"DH", "", "aabb?", "1:1", 1, 0.0},
      {"RI8", "", "aaaa", "1:1", 1, 4.0},
      {"CP", "<abxab>", "aaabbbab--", "1:2:1", 2, 0.0},
      {"CP", "<abxcd>", "acadbcbdacac", "1:1:1:1", 3, 2.0},
      {"CP", "<aaxab>", "aaaaaaab", "1:1", 1, 1.0},
  };
  for (const auto &t : cases) {
    gx::locus_stats s = one(t.popt, t.seg, t.genotypes);
    EXPECT_EQ(s.ratio, t.ratio) << t.genotypes;
    EXPECT_EQ(s.df, t.df) << t.genotypes;
    EXPECT_NEAR(s.chisq, t.chisq, 1e-9) << t.genotypes;
  }
}

TEST(GentraxStats, PairsAndIndividualsDoNotDependOnThreadsAndMatchAPlainCount) {
  // The seed is fixed and the standard defines the sequence of mt19937, so each run tests the same
  // genotypes.
  std::mt19937 rng(7);
  gx::cross c;
  c.type = gx::pop::F2;
  c.nind = 90;
  const std::size_t nloc = 131;  // across word boundaries
  for (std::size_t l = 0; l < nloc; ++l) {
    gx::locus lc;
    lc.name = "m" + std::to_string(l);
    lc.group = l < 70 ? 0 : 1;
    c.loci.push_back(lc);
  }
  c.groups.resize(2);
  c.groups[0].number = 1;
  c.groups[1].number = 2;
  gx::count_groups(c);
  // individuals 1..10 are near copies of individual 0
  std::vector<std::uint8_t> base(nloc);
  for (auto &g : base) g = std::uint8_t(rng() % 6);
  // c.geno holds the loci one after another, nind codes each, so the locus must be the outer loop
  // for c.row(l)[j] to find individual j.
  for (std::size_t l = 0; l < nloc; ++l)
    for (std::size_t j = 0; j < c.nind; ++j)
      c.geno.push_back(j <= 10 && rng() % 10 ? base[l] : std::uint8_t(rng() % 6));
  auto p1 = gx::similar_individuals(c, 0.8, 1), p7 = gx::similar_individuals(c, 0.8, 7);
  ASSERT_EQ(p1.size(), p7.size());
  // Individuals 0 to 10 all derive from base and form 11 x 10 / 2 = 55 pairs. Requiring more than
  // 20 above the threshold keeps the loop below from passing on a nearly empty list.
  ASSERT_GT(p1.size(), 20u);
  for (std::size_t i = 0; i < p1.size(); ++i) {
    EXPECT_EQ(p1[i].first, p7[i].first);
    EXPECT_EQ(p1[i].second, p7[i].second);
    long both = 0, agree = 0;
    for (std::size_t l = 0; l < nloc; ++l) {
      std::uint8_t a = c.row(l)[p1[i].first], b = c.row(l)[p1[i].second];
      // A locus missing in either individual counts neither as typed nor as agreeing. Otherwise
      // only equal codes agree, so a partly known code differs from a full one that would fit it.
      if (a == gx::g_missing1 || b == gx::g_missing1) continue;
      ++both;
      agree += a == b;
    }
    EXPECT_EQ(p1[i].both_typed, both);
    EXPECT_EQ(p1[i].agree, agree);
  }
  auto i1 = gx::count_individuals(c, 1), i5 = gx::count_individuals(c, 5);
  for (std::size_t j = 0; j < c.nind; ++j) {
    EXPECT_EQ(i1[j].crossovers, i5[j].crossovers);
    EXPECT_EQ(i1[j].missing, i5[j].missing);
    EXPECT_EQ(i1[j].het, i5[j].het);
    std::vector<std::uint8_t> col;
    // The codes of one individual lie nind apart in c.geno, so they are gathered into a contiguous
    // column. The limit 70 is the size of group 0, whose count is compared.
    for (std::size_t l = 0; l < 70; ++l) col.push_back(c.row(l)[j]);
    EXPECT_EQ(i1[j].crossovers[0], gx::obligate_crossovers(c.type, col.data(), col.size(), 1));
  }
}

TEST(GentraxStats, IdenticalLociAreFoundWithMissingPointsAsTheyAre) {
  gx::cross c;
  c.type = gx::pop::DH;
  c.nind = 4;
  // Each text is both name and genotypes. "ab-a" and "abba" differ only at a missing point and
  // still fall into separate sets, while "ba-a" and "ab-b" have no twin and appear in no set.
  const char *rows[] = {"ab-a", "abba", "ab-a", "ba-a", "abba", "ab-b", "ab-a"};
  for (const char *r : rows) {
    gx::locus lc;
    lc.name = r;
    c.loci.push_back(lc);
    for (const char *p = r; *p; ++p) c.geno.push_back(gx::genotype_code(false, std::string(1, *p)));
  }
  c.groups.resize(1);
  gx::count_groups(c);
  auto sets = gx::identical_loci(c);
  ASSERT_EQ(sets.size(), 2u);
  EXPECT_EQ(sets[0], (std::vector<std::size_t>{0, 2, 6}));
  EXPECT_EQ(sets[1], (std::vector<std::size_t>{1, 4}));
  // many loci hashed on threads: the same sets, in the order of their first locus
  gx::cross big = c;
  // The added codes depend only on k % 5 and on bits 1 to 4 of k, so the 3000 new loci fall into
  // at most 5 x 16 = 80 patterns and large sets are certain.
  for (int k = 0; k < 3000; ++k) {
    big.loci.push_back(c.loci[std::size_t(k % 7)]);
    for (int j = 0; j < 4; ++j) big.geno.push_back(std::uint8_t((k * 7 + j * 3) % 5 == 0 ? 5 : (k >> j) & 2));
  }
  // The loci were appended after count_groups ran on c, so the copied count has to be raised by
  // hand.
  big.groups[0].count = big.loci.size();
  auto one = gx::identical_loci(big, 1);
  EXPECT_EQ(gx::identical_loci(big, 8), one);
  ASSERT_GE(one.size(), 2u);
  EXPECT_EQ(one[0].front(), 0u);
  for (std::size_t s = 1; s < one.size(); ++s) EXPECT_LT(one[s - 1].front(), one[s].front());
  // Four bytes are the codes of the four individuals. This shows that loci joined in a set are
  // really equal and did not merely share a hash.
  for (const auto &set : one)
    for (std::size_t l : set) EXPECT_EQ(std::memcmp(big.row(l), big.row(set[0]), 4), 0);
}

TEST(GentraxStats, TheLocusTableIsTheSameInPartsOnThreadsAndIntoAFile) {
  gx::cross c;
  c.type = gx::pop::F2;
  c.nind = 5;
  c.groups.resize(2);
  for (std::size_t l = 0; l < 40000; ++l) {
    gx::locus lc;
    lc.name = "m" + std::to_string(l);
    lc.group = l < 25000 ? 0 : 1;
    lc.position = double(l) / 100;
    c.loci.push_back(lc);
    for (std::size_t j = 0; j < c.nind; ++j) c.geno.push_back(std::uint8_t((l * 7 + j * 3) % 6));
  }
  gx::count_groups(c);
  const auto s = gx::count_loci(c, 2);
  const std::string one = gx::locus_table(c, s, 1);
  // One heading line and 40000 loci.
  EXPECT_EQ(std::count(one.begin(), one.end(), '\n'), 40001);
  EXPECT_EQ(gx::locus_table(c, s, 5), one);
  const std::string path = ::testing::TempDir() + "gentrax_stats_loci_" + std::to_string(::getpid()) + ".tsv";
  {
    // The inner block ends the life of out after commit, before the file is read back for the
    // comparison.
    gx::output_file out(path);
    gx::write_locus_table(out, c, s, 3);
    out.commit();
  }
  std::ifstream f(path, std::ios::binary);
  std::ostringstream text;
  text << f.rdbuf();
  EXPECT_EQ(text.str(), one);
  std::remove(path.c_str());
}
