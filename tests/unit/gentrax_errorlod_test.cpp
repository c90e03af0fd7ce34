// Error LODs: the same numbers as R/qtl's calc.errorlod on crosses it simulates (BC, DH, F2, RI
// by selfing and by sib mating, both map functions; golden tables kept here, fresh ones made with
// R where Rscript and qtl are installed), the forward-backward passes against an enumeration of
// every path of states on short groups of every population type, the CP locus models, threads,
// and the groups that cannot be modelled.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "gentrax/methods/errorlod.h"
#include "gentrax/methods/hmm_cross.h"
#include "gentrax/base/model.h"
#include "rqtl_rows.h"

namespace fs = std::filesystem;

namespace {

const fs::path here = fs::path(__FILE__).parent_path();

// A cross of the table errorlod.R writes: its type, error probability and map function, and the
// LODs of R/qtl in the same order (NaN for NA).
struct rtable {
  gx::cross c;
  gx::errorlod_params p;
  std::vector<double> lod;  // locus-major like the genotypes
};

rtable read_rtable(const fs::path &dir) {
  rtable t;
  std::ifstream in(dir / "cross.txt");
  std::string type, mapfn;
  in >> type >> t.p.error_prob >> mapfn;
  t.p.mapfn = mapfn == "kosambi" ? gx::map_function::kosambi : gx::map_function::haldane;
  gx::cross &c = t.c;
  c.type = type == "bc" ? gx::pop::BC1 : type == "dh" ? gx::pop::DH : type == "f2" ? gx::pop::F2 : gx::pop::RI;
  c.generation = 8;
  t.p.ri_sib = type == "risib";
  read_rqtl_rows(in, c);
  std::string line;
  std::ifstream lin(dir / "lod.txt");
  while (std::getline(lin, line)) {
    std::istringstream w(line);
    std::string name, v;
    w >> name;
    while (w >> v) t.lod.push_back(v == "NA" ? NAN : std::strtod(v.c_str(), nullptr));
  }
  return t;
}

std::vector<double> all_lods(const gx::cross &c, const gx::errorlod_params &p) {
  std::vector<double> lod(c.nloc() * c.nind);
  for (const gx::group &g : c.groups) gx::errorlod_group(c, g, p, lod.data() + g.first * c.nind);
  return lod;
}

// Every LOD within 1e-6 of R/qtl's where R/qtl's is above -6. Below that R/qtl's own value is
// 1 - p rounded, with p within 1e-8 of 1 (its last digits are noise: 3e-6 at -7.9), and both need
// only stay far below any cut-off.
void expect_same_as_r(const rtable &t, const std::string &what) {
  std::vector<double> got = all_lods(t.c, t.p);
  ASSERT_EQ(got.size(), t.lod.size()) << what;
  std::size_t compared = 0, above = 0;
  for (std::size_t i = 0; i < got.size(); ++i) {
    double want = t.lod[i];
    if (std::isnan(want)) {
      EXPECT_TRUE(std::isnan(got[i])) << what << " point " << i;
      continue;
    }
    if (want > -6) {
      EXPECT_NEAR(got[i], want, 1e-6) << what << " locus " << i / t.c.nind << " individual " << i % t.c.nind;
      ++compared;
      if (want > 3) ++above;
    } else {
      EXPECT_LT(got[i], -5) << what << " point " << i;
    }
  }
  EXPECT_GT(compared, got.size() / 2) << what;
  ::testing::Test::RecordProperty(what, std::to_string(compared) + " compared, " + std::to_string(above) + " above 3");
}

bool have_rqtl() {
  return std::system("Rscript -e 'suppressMessages(library(qtl))' >/dev/null 2>&1") == 0;
}

// A cross of one group with given positions and random genotypes over the codes of its type.
gx::cross random_cross(gx::pop type, std::size_t nloc, std::size_t nind, unsigned seed) {
  gx::cross c;
  c.type = type;
  c.generation = type == gx::pop::IM ? 5 : 8;
  c.nind = nind;
  std::mt19937 rng(seed);
  gx::group g;
  g.name = "1";
  g.count = nloc;
  c.groups.push_back(g);
  static const char *const segs[] = {"abxcd", "abxac", "abxab", "aaxab", "abxaa"};
  for (std::size_t l = 0; l < nloc; ++l) {
    gx::locus lo;
    lo.name = "m" + std::to_string(l);
    lo.position = double(l) * 7.5 + double(rng() % 5);
    if (type == gx::pop::CP) {
      lo.seg = segs[l % 5];
      std::string d = rng() % 2 ? "1" : "0", e = rng() % 2 ? "1" : "0";
      lo.phase = lo.seg == "aaxab" ? "-" + e : lo.seg == "abxaa" ? d + "-" : d + e;
    }
    c.loci.push_back(lo);
  }
  unsigned ncodes = type == gx::pop::CP ? 10 : 6;
  for (std::size_t i = 0; i < nloc * nind; ++i) c.geno.push_back(std::uint8_t(rng() % ncodes));
  return c;
}

// The defining sum: over every path of true states, the weight init x transitions x emissions
// (the judged point with error probability e, every other with 1e-12).
double enumerated_lod(const gx::cross &c, const gx::errorlod_params &p, std::size_t judged, std::size_t j) {
  const std::size_t n = c.nloc();
  gx::hmm_cross m = gx::one_letter_model(c.type, c.type == gx::pop::BC1 && gx::backcross_to_b(c));
  int S = m.nstates;
  std::vector<std::array<std::uint8_t, 10>> masks(n, m.mask);
  if (c.type == gx::pop::CP) {
    S = 4;
    m.init = {0.25, 0.25, 0.25, 0.25};
    for (std::size_t l = 0; l < n; ++l) gx::cp_locus_masks(c.loci[l], masks[l]);
  }
  std::vector<double> t((n - 1) * std::size_t(S * S));
  for (std::size_t l = 0; l + 1 < n; ++l) {
    double d = c.loci[l + 1].position - c.loci[l].position;
    double r = p.mapfn == gx::map_function::kosambi ? gx::kosambi_r(d) : gx::haldane_r(d);
    gx::transition(S, gx::effective_r(c.type, c.generation, gx::ri_mating::selfing, r), &t[l * std::size_t(S * S)]);
  }
  auto emit = [&](std::size_t l, int v, double e, double *odds) {
    std::uint8_t code = c.row(l)[j];
    unsigned mask = code < 10 ? masks[l][code] : 0;
    if (mask == 0) return 1.0;
    bool partial = S == 3 && __builtin_popcount(mask) == 2;
    double in = partial ? 1 - e / 2 : 1 - e, out = S == 3 && !partial ? e / 2 : e;
    if (odds) *odds = partial ? (1 - e / 2) / (e / 2) : (1 - e) / e;
    return ((mask >> v) & 1) ? in : out;
  };
  std::uint8_t code = c.row(judged)[j];
  unsigned mask = code < 10 ? masks[judged][code] : 0;
  if (mask == 0) return NAN;
  double p_in = 0, p_out = 0, odds = 0;
  std::vector<int> path(n, 0);
  while (true) {
    double w = m.init[std::size_t(path[0])];
    for (std::size_t l = 0; l < n; ++l) {
      if (l > 0) w *= t[(l - 1) * std::size_t(S * S) + std::size_t(path[l - 1] * S + path[l])];
      w *= emit(l, path[l], l == judged ? p.error_prob : 1e-12, l == judged ? &odds : nullptr);
    }
    ((mask >> path[judged]) & 1 ? p_in : p_out) += w;
    std::size_t k = 0;
    while (k < n && ++path[k] == S) path[k++] = 0;
    if (k == n) break;
  }
  double ratio = p_out / p_in * odds;
  return ratio < 1e-12 ? -12.0 : std::log10(ratio);
}

}  // namespace

TEST(GentraxErrorlod, SameAsRqtlOnTheKeptTables) {
  int tables = 0;
  for (const auto &e : fs::directory_iterator(here / "data" / "errorlod")) {
    rtable t = read_rtable(e.path());
    expect_same_as_r(t, e.path().filename().string());
    ++tables;
  }
  EXPECT_GE(tables, 6);
}

TEST(GentraxErrorlod, SameAsRqtlOnFreshSimulations) {
  if (!have_rqtl()) GTEST_SKIP() << "Rscript with the qtl package is not installed";
  fs::path dir = fs::temp_directory_path() / ("gentrax_errorlod_" + std::to_string(::getpid()));
  struct run {
    const char *type, *mapfn, *err;
  };
  const run runs[] = {{"bc", "haldane", "0.01"}, {"f2", "kosambi", "0.02"}, {"f2", "haldane", "0.005"},
                      {"riself", "haldane", "0.01"}, {"risib", "kosambi", "0.01"}, {"dh", "kosambi", "0.03"}};
  int seed = 11;
  for (const run &r : runs) {
    fs::path out = dir / (std::string(r.type) + "_" + r.mapfn);
    std::string cmd = "Rscript " + (here.parent_path() / "rqtl" / "errorlod.R").string() + " " + out.string() + " " +
                      r.type + " " + std::to_string(seed++) + " 60 120 " + r.err + " " + r.mapfn;
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    expect_same_as_r(read_rtable(out), out.filename().string());
  }
  fs::remove_all(dir);
}

TEST(GentraxErrorlod, PassesEqualTheSumOverEveryPath) {
  const gx::pop types[] = {gx::pop::BC1, gx::pop::DH, gx::pop::HAP1, gx::pop::RI, gx::pop::F2, gx::pop::IM, gx::pop::CP};
  for (gx::pop type : types) {
    for (auto mapfn : {gx::map_function::haldane, gx::map_function::kosambi}) {
      gx::cross c = random_cross(type, 5, 24, unsigned(type) * 7 + unsigned(mapfn));
      gx::errorlod_params p;
      p.error_prob = 0.05;
      p.mapfn = mapfn;
      std::vector<double> lod = all_lods(c, p);
      int judged = 0;
      for (std::size_t l = 0; l < c.nloc(); ++l)
        for (std::size_t j = 0; j < c.nind; ++j) {
          double want = enumerated_lod(c, p, l, j);
          double got = lod[l * c.nind + j];
          if (std::isnan(want)) {
            EXPECT_TRUE(std::isnan(got)) << gx::pop_info(type).text << " " << l << " " << j;
          } else {
            EXPECT_NEAR(got, want, 1e-9) << gx::pop_info(type).text << " " << l << " " << j;
            ++judged;
          }
        }
      EXPECT_GT(judged, 25) << gx::pop_info(type).text;
    }
  }
}

TEST(GentraxErrorlod, CpLocusModels) {
  // state = 2 x paternal haplotype + maternal haplotype
  struct cp_case {
    const char *seg, *phase;
    std::uint8_t code, mask;
  };
  const cp_case cases[] = {
      {"abxcd", "00", 5, 1},      // ac: paternal hap 0 (a), maternal hap 0 (c)
      {"abxcd", "00", 8, 8},      // bd
      {"abxcd", "10", 5, 4},      // phase 1 of the father puts a on his haplotype 1
      {"abxcd", "01", 6, 1},      // ad: maternal d on haplotype 0
      {"abxab", "00", 1, 2 | 4},  // ab: a from the father and b from the mother, or the reverse
      {"abxab", "00", 3, 1 | 2 | 4},  // a-: everything but bb
      {"abxac", "00", 0, 1},      // aa
      {"abxac", "00", 7, 8},      // bc
      {"aaxab", "-0", 1, 2 | 8},  // ab: the mother's b on her haplotype 1
      {"abxaa", "1-", 0, 4 | 8},  // aa: the father's a on his haplotype 1
      {"aaxab", "-0", 3, 0},      // a-: every state, tells nothing
      {"abxcd", "00", 0, 0},      // aa is impossible: no state allowed, not judged
  };
  for (const cp_case &k : cases) {
    gx::locus l;
    l.seg = k.seg;
    l.phase = k.phase;
    std::array<std::uint8_t, 10> m;
    ASSERT_TRUE(gx::cp_locus_masks(l, m)) << k.seg << " " << k.phase;
    EXPECT_EQ(int(m[k.code]), int(k.mask)) << k.seg << " {" << k.phase << "} code " << int(k.code);
  }
  gx::locus none;
  none.seg = "abxcd";
  std::array<std::uint8_t, 10> m;
  EXPECT_FALSE(gx::cp_locus_masks(none, m));
  none.phase = "-0";  // a heterozygous father needs a phase digit
  EXPECT_FALSE(gx::cp_locus_masks(none, m));
}

TEST(GentraxErrorlod, RecombinationFractions) {
  EXPECT_NEAR(gx::haldane_r(10), 0.5 * (1 - std::exp(-0.2)), 1e-15);
  EXPECT_NEAR(gx::kosambi_r(10), 0.5 * std::tanh(0.2), 1e-15);
  double r = 0.1;
  EXPECT_NEAR(gx::effective_r(gx::pop::RI, 8, gx::ri_mating::selfing, r), 0.2 / 1.2, 1e-15);
  EXPECT_NEAR(gx::effective_r(gx::pop::RI, 8, gx::ri_mating::sib, r), 0.4 / 1.6, 1e-15);
  EXPECT_NEAR(gx::effective_r(gx::pop::IM, 2, gx::ri_mating::selfing, r), r, 1e-15);
  // two generations of random mating after the F2: linkage disequilibrium (1-2r)/4 x (1-r)^2
  EXPECT_NEAR(gx::effective_r(gx::pop::IM, 4, gx::ri_mating::selfing, r), 0.5 - 0.5 * 0.8 * 0.81, 1e-15);
  EXPECT_EQ(gx::effective_r(gx::pop::F2, 0, gx::ri_mating::selfing, 0), 1e-14);
}

TEST(GentraxErrorlod, ThreadsGiveTheSameNumbers) {
  gx::cross c = random_cross(gx::pop::F2, 300, 97, 5);
  for (std::size_t i = 0; i < c.geno.size(); i += 3) c.geno[i] = c.geno[i / 3 * 3 + 1];  // some agreement
  gx::errorlod_params one, many;
  many.threads = 16;
  std::vector<double> a = all_lods(c, one), b = all_lods(c, many);
  ASSERT_EQ(a.size(), b.size());
  EXPECT_EQ(0, std::memcmp(a.data(), b.data(), a.size() * sizeof(double)));
}

TEST(GentraxErrorlod, GroupsThatCannotBeModelled) {
  gx::cross c = random_cross(gx::pop::F2, 4, 3, 1);
  const gx::group &g = c.groups[0];
  EXPECT_EQ(gx::errorlod_unsupported(c, g), "");
  struct pos_case {
    std::vector<double> pos;
    bool distances;
  };
  const pos_case cases[] = {
      {{0, 1, 1, 1}, false},      // the order-only map of a cutter
      {{5, 5, 5, 5}, false},      // all equal
      {{0, NAN, 3, 4}, false},    // one position unknown
      {{0, 1, 2, 2}, true},       // a true map with two loci at one place
      {{10, 4, 2, 0}, true},      // read backwards
  };
  for (const pos_case &k : cases) {
    for (std::size_t l = 0; l < 4; ++l) c.loci[l].position = k.pos[l];
    std::string why = gx::errorlod_unsupported(c, g);
    EXPECT_EQ(why.empty(), k.distances) << why;
    if (!k.distances) {
      EXPECT_NE(why.find("--spacing"), std::string::npos) << why;
      EXPECT_NE(why.find("--map FILE"), std::string::npos) << why;
      gx::errorlod_params p;
      p.spacing = 2;
      EXPECT_EQ(gx::errorlod_unsupported(c, g, p), "");
      // the assumed spacing is used as if the map said so
      gx::cross even = c;
      for (std::size_t l = 0; l < 4; ++l) even.loci[l].position = 2.0 * double(l);
      std::vector<double> a = all_lods(c, p), b = all_lods(even, {});
      for (std::size_t i = 0; i < a.size(); ++i)
        if (!std::isnan(b[i])) {
          EXPECT_EQ(a[i], b[i]);
        }
    }
  }
  c.groups[0].unmapped = true;
  EXPECT_NE(gx::errorlod_unsupported(c, c.groups[0]).find("unmapped"), std::string::npos);

  gx::cross cp = random_cross(gx::pop::CP, 4, 3, 2);
  EXPECT_EQ(gx::errorlod_unsupported(cp, cp.groups[0]), "");
  for (gx::locus &l : cp.loci) l.phase.clear();
  EXPECT_NE(gx::errorlod_unsupported(cp, cp.groups[0]).find("phase"), std::string::npos);
  std::vector<double> lod(cp.nloc() * cp.nind, 0);
  gx::errorlod_group(cp, cp.groups[0], {}, lod.data());
  for (double v : lod) EXPECT_TRUE(std::isnan(v));
}

TEST(GentraxErrorlod, AWrongPointAmongCloseLociStandsOut) {
  // a BC1 of 9 loci 2 cM apart; individual 0 has one h among a's, individual 1 a clean switch
  gx::cross c;
  c.type = gx::pop::BC1;
  c.nind = 2;
  gx::group g;
  g.count = 9;
  g.name = "1";
  c.groups.push_back(g);
  const char *ind0 = "aaaahaaaa", *ind1 = "aaaahhhhh";
  for (std::size_t l = 0; l < 9; ++l) {
    gx::locus lo;
    lo.position = 2.0 * double(l);
    c.loci.push_back(lo);
    c.geno.push_back(gx::genotype_code(false, std::string(1, ind0[l])));
    c.geno.push_back(gx::genotype_code(false, std::string(1, ind1[l])));
  }
  std::vector<double> lod = all_lods(c, {});
  EXPECT_GT(lod[4 * 2 + 0], 3);  // the lone h
  for (std::size_t l = 0; l < 9; ++l) {
    if (l != 4) {
      EXPECT_LT(lod[l * 2 + 0], 0) << l;
    }
    EXPECT_LT(lod[l * 2 + 1], 3) << l;  // a crossover is no error
  }
}

TEST(GentraxErrorlod, DhLocusOfPhaseOneIsReadTheOtherWayRound) {
  gx::cross c = random_cross(gx::pop::DH, 8, 40, 9);
  gx::cross turned = c;
  for (std::size_t l : {2u, 5u}) {
    turned.loci[l].phase = "1";
    for (std::size_t j = 0; j < c.nind; ++j) {
      std::uint8_t &g = turned.row(l)[j];
      g = g == gx::g_a ? gx::g_b : g == gx::g_b ? gx::g_a : g;
    }
  }
  std::vector<double> a = all_lods(c, {}), b = all_lods(turned, {});
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::isnan(a[i])) {
      EXPECT_TRUE(std::isnan(b[i])) << i;
    } else {
      EXPECT_EQ(a[i], b[i]) << i;
    }
  }
}

TEST(GentraxErrorlod, TheErrorProbabilityCancels) {
  // the judged point's own emission and the prior odds of an error cancel: only the other points
  // count, so every P (0 and above 1/2 clamped) gives the same LODs
  for (gx::pop type : {gx::pop::BC1, gx::pop::F2, gx::pop::CP}) {
    gx::cross c = random_cross(type, 30, 20, 4);
    gx::errorlod_params base;
    std::vector<double> want = all_lods(c, base);
    for (double e : {0.0, 1e-4, 0.2, 0.9}) {
      gx::errorlod_params p;
      p.error_prob = e;
      std::vector<double> got = all_lods(c, p);
      for (std::size_t i = 0; i < want.size(); ++i) {
        if (std::isnan(want[i])) {
          EXPECT_TRUE(std::isnan(got[i]));
        } else if (want[i] > -6) {
          EXPECT_NEAR(got[i], want[i], 1e-6) << gx::pop_info(type).text << " P " << e << " point " << i;
        }
      }
    }
  }
}
