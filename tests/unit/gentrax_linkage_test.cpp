// Map making: pairwise fractions and LODs against R/qtl's est.rf on crosses it simulates (BC,
// DH, F2 with partly informative codes, RI by selfing and sib mating) and against the formulas
// by hand; the table maximum against a fine grid for every population type, CP with and without
// phases; union-find and the groups it forms; ordering a shuffled simulated group; EM on a case
// whose answer is known.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <random>
#include <sstream>

#include "gentrax/base/model.h"
#include "rqtl_rows.h"
#include "gentrax/methods/hmm_cross.h"
#include "gentrax/methods/linkage_group.h"
#include "gentrax/methods/linkage_order.h"
#include "gentrax/methods/linkage_rf.h"
#include "gentrax/methods/map_estimate.h"

namespace fs = std::filesystem;

namespace {

const fs::path here = fs::path(__FILE__).parent_path();

bool have_rqtl() { return std::system("Rscript -e 'suppressMessages(library(qtl))' >/dev/null 2>&1") == 0; }

gx::cross read_cross_txt(const fs::path &file, std::string &type) {
  gx::cross c;
  std::ifstream in(file);
  in >> type;
  c.type = type == "bc" ? gx::pop::BC1 : type == "dh" ? gx::pop::DH : type == "f2" ? gx::pop::F2 : gx::pop::RI;
  c.generation = 8;
  read_rqtl_rows(in, c);
  return c;
}

// every pair within 1e-5 of R/qtl in fraction and LOD
void expect_same_as_estrf(const fs::path &dir) {
  std::string type;
  gx::cross c = read_cross_txt(dir / "cross.txt", type);
  gx::linkage_data d = gx::pack_loci(c);
  std::map<std::string, std::size_t> index;
  for (std::size_t l = 0; l < c.nloc(); ++l) index[c.loci[l].name] = l;
  std::ifstream in(dir / "rf.txt");
  std::string a, b, rf, lod;
  std::size_t pairs = 0;
  double worst = 0;
  while (in >> a >> b >> rf >> lod) {
    gx::rf_pair p = gx::estimate_pair(d, index.at(a), index.at(b));
    if (rf == "NA") {
      EXPECT_TRUE(std::isnan(p.rf)) << type << " " << a << " " << b;
      continue;
    }
    double r = std::strtod(rf.c_str(), nullptr), l = std::strtod(lod.c_str(), nullptr);
    EXPECT_NEAR(p.rf, r, 1e-5) << type << " " << a << " " << b;
    EXPECT_NEAR(p.lod, l, 1e-5) << type << " " << a << " " << b;
    worst = std::max({worst, std::fabs(p.rf - r), std::fabs(p.lod - l)});
    ++pairs;
  }
  EXPECT_GT(pairs, 100u) << type;
  ::testing::Test::RecordProperty(type, std::to_string(pairs) + " pairs, largest difference " + std::to_string(worst));
}

TEST(GentraxLinkage, SameAsRqtlEstRf) {
  if (!have_rqtl()) GTEST_SKIP() << "Rscript with the qtl package is not installed";
  fs::path dir = fs::temp_directory_path() / ("gentrax_estrf_" + std::to_string(::getpid()));
  int seed = 3;
  for (const char *type : {"bc", "dh", "f2", "riself", "risib"}) {
    fs::path out = dir / type;
    std::string cmd = "Rscript '" + (here.parent_path() / "rqtl" / "estrf.R").string() + "' '" + out.string() + "' " +
                      type + " " + std::to_string(seed++) + " 15 90";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    expect_same_as_estrf(out);
  }
  fs::remove_all(dir);
}

// a cross of one group from rows of genotype texts
gx::cross cross_of(gx::pop type, const std::vector<std::string> &rows, const std::vector<std::string> &segs = {},
                   const std::vector<std::string> &phases = {}) {
  gx::cross c;
  c.type = type;
  c.generation = 8;
  bool two = gx::pop_info(type).two_letter;
  gx::group g;
  g.name = "1";
  c.groups.push_back(g);
  for (std::size_t k = 0; k < rows.size(); ++k) {
    gx::locus l;
    l.name = "m" + std::to_string(k + 1);
    if (k < segs.size()) l.seg = segs[k];
    if (k < phases.size()) l.phase = phases[k];
    std::istringstream w(rows[k]);
    std::string t;
    std::size_t n = 0;
    while (w >> t) {
      c.geno.push_back(gx::genotype_code(two, t));
      ++n;
    }
    c.nind = n;
    c.loci.push_back(l);
  }
  gx::count_groups(c);
  return c;
}

TEST(GentraxLinkage, TwoClassFormulas) {
  // 8 typed at both, 2 recombinant: r = 1/4, LOD = 8 log10 2 + 2 log10 1/4 + 6 log10 3/4
  gx::cross c = cross_of(gx::pop::BC1, {"a a a a h h h h - a", "a a a h h h h a a -"});
  gx::linkage_data d = gx::pack_loci(c);
  gx::rf_pair p = gx::estimate_pair(d, 0, 1);
  EXPECT_DOUBLE_EQ(p.rf, 0.25);
  EXPECT_NEAR(p.lod, 8 * std::log10(2.0) + 2 * std::log10(0.25) + 6 * std::log10(0.75), 1e-12);
  // no recombinant: r = 0 and LOD = n log10 2; none typed at both: NaN, LOD 0
  gx::cross same = cross_of(gx::pop::DH, {"a b a b a", "a b a b a", "- - - - -"});
  d = gx::pack_loci(same);
  EXPECT_EQ(gx::estimate_pair(d, 0, 1).rf, 0);
  EXPECT_NEAR(gx::estimate_pair(d, 0, 1).lod, 5 * std::log10(2.0), 1e-12);
  EXPECT_TRUE(std::isnan(gx::estimate_pair(d, 0, 2).rf));
  EXPECT_EQ(gx::estimate_pair(d, 0, 2).lod, 0);
  // a DH locus of phase {1} is read the other way round: fully linked, not fully apart
  gx::cross ph = cross_of(gx::pop::DH, {"a b a b a b", "b a b a b a"}, {}, {"", "1"});
  EXPECT_EQ(gx::estimate_pair(gx::pack_loci(ph), 0, 1).rf, 0);
  // RI: c counts as b, d as a, h as nothing
  gx::cross ri = cross_of(gx::pop::RI, {"a b a b h", "d c d a b"});
  gx::rf_pair q = gx::estimate_pair(gx::pack_loci(ri), 0, 1);
  EXPECT_DOUBLE_EQ(q.rf, 0.25);
  // more than 1/2 as the counts give it (R/qtl does not cap it)
  gx::cross apart = cross_of(gx::pop::BC1, {"a a h h", "h h a h"});
  EXPECT_DOUBLE_EQ(gx::estimate_pair(gx::pack_loci(apart), 0, 1).rf, 0.75);
}

// the log-likelihood of the pair at r by brute force over the true genotypes of each individual
double loglik(const gx::cross &c, std::size_t i, std::size_t j, double r, unsigned flip) {
  int S = c.type == gx::pop::CP ? 4 : c.type == gx::pop::F2 ? 3 : 2;
  std::array<std::uint8_t, 10> mi{}, mj{};
  std::array<double, 4> init{};
  if (c.type == gx::pop::CP) {
    gx::cp_locus_masks(c.loci[i], mi);
    gx::cp_locus_masks(c.loci[j], mj);
    init = {0.25, 0.25, 0.25, 0.25};
  } else {
    gx::hmm_cross m = gx::one_letter_model(c.type, false);
    mi = mj = m.mask;
    init = m.init;
  }
  double t[16];
  gx::transition(S, r, t);
  double ll = 0;
  for (std::size_t k = 0; k < c.nind; ++k) {
    unsigned a = mi[c.row(i)[k]], b = mj[c.row(j)[k]];
    if (!a || !b) continue;
    double p = 0;
    for (int g1 = 0; g1 < S; ++g1)
      for (int g2 = 0; g2 < S; ++g2)
        if (((a >> g1) & 1) && ((b >> (g2 ^ int(flip))) & 1)) p += init[std::size_t(g1)] * t[g1 * S + g2];
    ll += std::log10(p);
  }
  return ll;
}

TEST(GentraxLinkage, TableMaximumIsTheLikelihoodMaximum) {
  std::mt19937 rng(7);
  // F2 with every code, and a CP family with phases (its masks fixed) on random linked data
  for (gx::pop type : {gx::pop::F2, gx::pop::CP}) {
    for (int rep = 0; rep < 20; ++rep) {
      std::vector<std::string> rows(2);
      std::uniform_int_distribution<int> code(0, 5), cp(0, 8);
      static const char *const f2[] = {"a", "h", "b", "c", "d", "-"};
      static const char *const cps[] = {"ac", "ad", "bc", "bd"};
      for (int k = 0; k < 60; ++k) {
        if (type == gx::pop::F2) {
          int x = code(rng), y = rng() % 3 ? x : code(rng);
          rows[0] += std::string(f2[x]) + " ";
          rows[1] += std::string(f2[y]) + " ";
        } else {
          int x = cp(rng) % 4, y = rng() % 4 ? x : cp(rng) % 4;
          rows[0] += std::string(cps[x]) + " ";
          rows[1] += std::string(cps[y]) + " ";
        }
      }
      gx::cross c = type == gx::pop::CP ? cross_of(type, rows, {"abxcd", "abxcd"}, {"00", "00"}) : cross_of(type, rows);
      gx::rf_pair p = gx::estimate_pair(gx::pack_loci(c), 0, 1);
      // a grid of steps of 0.001, then one of 1e-6 around its best
      double best = -1e300, at = 0;
      for (int s = 0; s <= 1000; ++s) {
        double r = s / 1000.0, ll = loglik(c, 0, 1, r, 0);
        if (ll > best) best = ll, at = r;
      }
      for (double r = std::max(0.0, at - 0.001); r <= std::min(1.0, at + 0.001); r += 1e-6) {
        double ll = loglik(c, 0, 1, r, 0);
        if (ll > best) best = ll, at = r;
      }
      if (at > 0.5) continue;  // the grid's best beyond 1/2: the EM's nearest maximum may differ
      EXPECT_NEAR(p.rf, at, 2e-5) << gx::pop_info(type).text << " " << rep;
      EXPECT_NEAR(p.lod, best - loglik(c, 0, 1, 0.5, 0), 1e-6) << gx::pop_info(type).text << " " << rep;
    }
  }
}

TEST(GentraxLinkage, CpWithoutPhasesTakesTheLikeliestPhase) {
  // the second locus's father's haplotypes swapped: with phases given the pair looks apart,
  // without them the swap is found and the pair is fully linked
  std::vector<std::string> rows = {"ac ad bc bd ac ad bc bd", "bc bd ac ad bc bd ac ad"};
  gx::cross known = cross_of(gx::pop::CP, rows, {"abxcd", "abxcd"}, {"00", "00"});
  gx::cross free = cross_of(gx::pop::CP, rows, {"abxcd", "abxcd"});
  gx::rf_pair k = gx::estimate_pair(gx::pack_loci(known), 0, 1), f = gx::estimate_pair(gx::pack_loci(free), 0, 1);
  EXPECT_NEAR(k.rf, 0.5, 1e-9);
  EXPECT_NEAR(f.rf, 0, 1e-9);
  EXPECT_GT(f.lod, 4);
  // a father-only locus against a mother-only one tells nothing
  gx::cross none = cross_of(gx::pop::CP, {"ab aa ab aa", "ab aa aa ab"}, {"abxaa", "aaxab"});
  EXPECT_TRUE(std::isnan(gx::estimate_pair(gx::pack_loci(none), 0, 1).rf));
}

TEST(GentraxLinkage, UnionFindAndGroups) {
  gx::union_find uf(6);
  uf.unite(0, 1);
  uf.unite(2, 3);
  uf.unite(1, 3);
  EXPECT_EQ(uf.find(0), uf.find(2));
  EXPECT_NE(uf.find(0), uf.find(4));
  EXPECT_EQ(uf.size_of(3), 4u);
  // two blocks of identical loci and one random locus: two groups (the larger first), one unlinked
  std::mt19937 rng(5);
  std::string x, y, z;
  for (int k = 0; k < 80; ++k) {
    x += rng() % 2 ? "a " : "b ";
    y += rng() % 2 ? "a " : "b ";
    z += rng() % 2 ? "a " : "b ";
  }
  gx::cross c = cross_of(gx::pop::DH, {y, x, x, y, z, x});
  for (unsigned threads : {1u, 3u}) {
    gx::grouping g = gx::form_groups(gx::pack_loci(c), {}, threads);
    ASSERT_EQ(g.groups.size(), 2u);
    EXPECT_EQ(g.groups[0], (std::vector<std::size_t>{1, 2, 5}));
    EXPECT_EQ(g.groups[1], (std::vector<std::size_t>{0, 3}));
    EXPECT_EQ(g.unlinked, (std::vector<std::size_t>{4}));
  }
}

// a backcross simulated along one group of n loci d cM apart, with errors
gx::cross simulated_bc(std::size_t n, std::size_t nind, double cm, double error, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(0, 1);
  double r = gx::haldane_r(cm);
  std::vector<std::string> rows(n);
  for (std::size_t j = 0; j < nind; ++j) {
    int s = u(rng) < 0.5;
    for (std::size_t l = 0; l < n; ++l) {
      if (l > 0 && u(rng) < r) s = 1 - s;
      int call = u(rng) < error ? 1 - s : s;
      rows[l] += call ? "h " : "a ";
    }
  }
  return cross_of(gx::pop::BC1, rows);
}

double spearman(const std::vector<std::size_t> &order) {
  const double n = double(order.size());
  double s = 0;
  for (std::size_t k = 0; k < order.size(); ++k) s += (double(order[k]) - double(k)) * (double(order[k]) - double(k));
  return 1 - 6 * s / (n * (n * n - 1));
}

TEST(GentraxLinkage, OrdersAShuffledGroup) {
  gx::cross c = simulated_bc(60, 150, 1.5, 0.01, 3);
  gx::linkage_data d = gx::pack_loci(c);
  std::vector<std::size_t> shuffled(60);
  std::iota(shuffled.begin(), shuffled.end(), 0);
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(9));
  gx::order_result r = gx::order_group(d, shuffled, 2);
  ASSERT_EQ(r.order.size(), 60u);
  std::vector<std::size_t> sorted = r.order;
  std::sort(sorted.begin(), sorted.end());
  for (std::size_t k = 0; k < 60; ++k) EXPECT_EQ(sorted[k], k);
  double rho = std::fabs(spearman(r.order));
  EXPECT_GT(rho, 0.99);
  EXPECT_LE(r.cost_end, r.cost_start + 1e-12);
  // the cost of the found order is no more than that of the truth plus a little
  std::vector<std::size_t> truth(60);
  std::iota(truth.begin(), truth.end(), 0);
  EXPECT_LE(gx::order_cost(d, r.order), gx::order_cost(d, truth) + 0.05);
}

TEST(GentraxLinkage, EmOnAKnownCase) {
  // two loci, no errors in the model's eyes: EM gives the share of recombinants
  gx::cross c = cross_of(gx::pop::BC1, {"a a a a h h h h a h", "a a a h h h h a a h"});
  auto m = gx::independent_error_model(c, {0, 1}, 1e-10, 1);
  gx::em_result r = gx::estimate_rf(*m, {0.3}, {});
  ASSERT_TRUE(r.converged);
  EXPECT_NEAR(r.rf[0], 0.2, 1e-6);
  EXPECT_NEAR(r.loglik, 10 * std::log(0.5) + 2 * std::log(0.2) + 8 * std::log(0.8), 1e-6);
  // a simulated group: the EM length near the truth (59 x 2 cM), converged, the same with threads
  gx::cross s = simulated_bc(60, 400, 2, 0, 4);
  std::vector<std::size_t> all(60);
  std::iota(all.begin(), all.end(), 0);
  auto m1 = gx::independent_error_model(s, all, 1e-4, 1), m4 = gx::independent_error_model(s, all, 1e-4, 4);
  gx::em_result a = gx::estimate_rf(*m1, std::vector<double>(59, 0.1), {});
  gx::em_result b = gx::estimate_rf(*m4, std::vector<double>(59, 0.1), {});
  ASSERT_TRUE(a.converged);
  std::vector<double> pos = gx::positions_cm(a.rf, gx::pop::BC1, 0, gx::ri_mating::selfing, gx::map_function::haldane);
  EXPECT_NEAR(pos.back(), 118, 118 * 0.12);
  for (std::size_t k = 0; k < 59; ++k) EXPECT_NEAR(a.rf[k], b.rf[k], 1e-12);
  // RI by selfing: an observed fraction of 2r/(1+2r) is r per meiosis
  EXPECT_NEAR(gx::meiosis_r(gx::pop::RI, 8, gx::ri_mating::selfing, 0.2 / 1.2), 0.1, 1e-12);
  EXPECT_NEAR(gx::meiosis_r(gx::pop::RI, 8, gx::ri_mating::sib, 0.4 / 1.6), 0.1, 1e-12);
  EXPECT_NEAR(gx::haldane_cm(gx::haldane_r(37)), 37, 1e-9);
  EXPECT_NEAR(gx::kosambi_cm(gx::kosambi_r(37)), 37, 1e-9);
}

}  // namespace
