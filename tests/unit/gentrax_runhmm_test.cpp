// The run-aware error model: its forward-backward against an enumeration of every path of joint
// states on short groups (BC1, F2 with partial calls, CP), and EM recovering the rates of a
// simulated cross with lone errors and runs.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "gentrax/base/model.h"
#include "gentrax/methods/runhmm.h"

namespace {

// A joint state written out: true class, kind (0 right, 1 lone, 2 run start, 3 later), shown class.
struct jstate {
  int g, kind, c;
};

std::vector<jstate> joint_states(int K) {
  std::vector<jstate> s;
  for (int g = 0; g < K; ++g) {
    s.push_back({g, 0, -1});
    for (int kind = 1; kind <= 3; ++kind)
      for (int c = 0; c < K; ++c)
        if (c != g) s.push_back({g, kind, c});
  }
  return s;
}

// The call-state step w -> w' given the next true class, as the model states it.
double call_step(const jstate &w, const jstate &v, const gx::run_rates &r, int K) {
  if (w.kind == 0 || w.kind == 1) {
    if (v.kind == 0) return 1 - r.single - r.run;
    if (v.kind == 1) return r.single / (K - 1);
    if (v.kind == 2) return r.run / (K - 1);
    return 0;
  }
  if (w.c == v.g) return v.kind == 0 ? 1 : 0;  // the run ends where the truth becomes its class
  if (w.kind == 2) return v.kind == 3 && v.c == w.c ? 1 : 0;
  if (v.kind == 3) return v.c == w.c ? r.rho : 0;
  return v.kind == 0 ? 1 - r.rho : 0;
}

double emit(const jstate &s, unsigned m) {
  if (m == 0) return 1;
  bool own = (m >> s.g) & 1;
  if (s.kind == 0) return own ? 1 : 1e-6;
  return !own && ((m >> s.c) & 1) ? 1 : 0;
}

struct brute {
  std::vector<double> wrong, recomb;
  double lik = 0;
  gx::run_counts counts;
};

brute enumerate(const gx::run_chain &ch, const gx::run_rates &r, const std::vector<std::uint8_t> &calls) {
  const int K = ch.nclasses;
  const std::size_t n = ch.nloci;
  std::vector<jstate> S = joint_states(K);
  brute b;
  b.wrong.assign(n, 0);
  b.recomb.assign(n - 1, 0);
  std::vector<std::size_t> path(n, 0);
  jstate right0{0, 0, -1};
  std::function<void(std::size_t, double)> walk = [&](std::size_t l, double p) {
    if (p == 0) return;
    if (l == n) {
      b.lik += p;
      for (std::size_t i = 0; i < n; ++i)
        if (S[path[i]].kind != 0) b.wrong[i] += p;
      // steps: from right into the first locus, then each interval
      auto step = [&](const jstate &w, const jstate &v) {
        if (w.kind <= 1) {
          b.counts.from_right += p;
          b.counts.to_single += p * (v.kind == 1);
          b.counts.to_run += p * (v.kind == 2);
        } else if (w.kind == 3 && w.c != v.g) {
          b.counts.from_later += p;
          b.counts.stayed += p * (v.kind == 3);
        }
      };
      step(right0, S[path[0]]);
      for (std::size_t i = 0; i + 1 < n; ++i) {
        step(S[path[i]], S[path[i + 1]]);
        int g = S[path[i]].g, h = S[path[i + 1]].g;
        int x = K == 3 ? std::abs(g - h) : K == 4 ? ((g ^ h) & 1) + (((g ^ h) >> 1) & 1) : (g != h);
        b.recomb[i] += p * x;
      }
      return;
    }
    for (std::size_t s = 0; s < S.size(); ++s) {
      double q;
      if (l == 0) {
        q = ch.init[std::size_t(S[s].g)] * call_step(right0, S[s], r, K);
      } else {
        const jstate &w = S[path[l - 1]];
        q = ch.trans[(l - 1) * std::size_t(K * K) + std::size_t(w.g * K + S[s].g)] * call_step(w, S[s], r, K);
      }
      q *= emit(S[s], ch.mask(l, calls[l]));
      path[l] = s;
      walk(l + 1, p * q);
    }
  };
  walk(0, 1.0);
  for (double &x : b.wrong) x /= b.lik;
  for (double &x : b.recomb) x /= b.lik;
  for (double *x : {&b.counts.from_right, &b.counts.to_single, &b.counts.to_run, &b.counts.from_later,
                    &b.counts.stayed})
    *x /= b.lik;
  return b;
}

gx::cross one_group(gx::pop type, const std::vector<std::uint8_t> &calls, const std::vector<double> &pos) {
  gx::cross c;
  c.type = type;
  c.nind = 1;
  c.generation = 8;
  gx::group g;
  g.name = "1";
  g.count = pos.size();
  c.groups.push_back(g);
  for (double x : pos) {
    gx::locus l;
    l.name = "m" + std::to_string(c.loci.size());
    l.position = x;
    c.loci.push_back(l);
  }
  c.geno = calls;
  return c;
}

void compare(const gx::cross &c, const std::vector<std::uint8_t> &calls, const gx::run_rates &r) {
  gx::run_chain ch = gx::run_chain_of(c, c.groups[0], gx::ri_mating::selfing);
  gx::set_distances(ch, c, c.groups[0], gx::map_function::haldane, 0);
  brute b = enumerate(ch, r, calls);
  const std::size_t n = calls.size(), K = std::size_t(ch.nclasses);
  std::vector<double> wrong(n), lone(n), recomb(n - 1), pairs((n - 1) * K * K);
  gx::run_counts cnt;
  gx::run_outputs o{wrong.data(), lone.data(), recomb.data(), pairs.data(), &cnt};
  gx::run_hmm h;
  double ll = h.run(ch, r, calls.data(), 1, o);
  EXPECT_NEAR(ll, std::log(b.lik), 1e-9);
  EXPECT_NEAR(cnt.loglik, std::log(b.lik), 1e-9);
  for (std::size_t l = 0; l < n; ++l) {
    if (ch.mask(l, calls[l]) == 0) {
      EXPECT_TRUE(std::isnan(wrong[l])) << l;
      continue;
    }
    EXPECT_NEAR(wrong[l], b.wrong[l], 1e-9 * std::max(1.0, b.wrong[l])) << "locus " << l;
    EXPECT_GE(lone[l], 0);
    EXPECT_LE(lone[l], 1);
  }
  for (std::size_t l = 0; l + 1 < n; ++l) {
    EXPECT_NEAR(recomb[l], b.recomb[l], 1e-9) << "interval " << l;
    double sum = 0;
    for (std::size_t k = 0; k < K * K; ++k) sum += pairs[l * K * K + k];
    EXPECT_NEAR(sum, 1, 1e-9);
  }
  EXPECT_NEAR(cnt.from_right, b.counts.from_right, 1e-9);
  EXPECT_NEAR(cnt.to_single, b.counts.to_single, 1e-9);
  EXPECT_NEAR(cnt.to_run, b.counts.to_run, 1e-9);
  EXPECT_NEAR(cnt.from_later, b.counts.from_later, 1e-9);
  EXPECT_NEAR(cnt.stayed, b.counts.stayed, 1e-9);
}

TEST(RunHmm, ForwardBackwardMatchesEveryPath) {
  using gx::g_a;
  using gx::g_b;
  using gx::g_h;
  const std::uint8_t miss = gx::g_missing1;
  // large rates make every kind of path count
  gx::run_rates r{0.05, 0.08, 0.6};
  {  // BC1 (a, h): a run of two wrong calls in the middle, a missing call
    std::vector<std::uint8_t> calls = {g_a, g_a, g_h, g_h, miss, g_a};
    compare(one_group(gx::pop::BC1, calls, {0, 1, 3, 3.5, 8, 9}), calls, r);
  }
  {  // F2 with a "not a" and a "not b" call
    std::vector<std::uint8_t> calls = {g_a, gx::g_c, g_b, g_h, gx::g_d};
    compare(one_group(gx::pop::F2, calls, {0, 5, 6, 20, 21}), calls, r);
  }
  {  // RI by selfing: the heterozygote is not judged
    std::vector<std::uint8_t> calls = {g_a, g_b, g_h, g_a, g_a};
    compare(one_group(gx::pop::RI, calls, {0, 2, 4, 6, 30}), calls, r);
  }
  {  // CP: loci of three segregation types and phases
    gx::cross c = one_group(gx::pop::CP, {1, 5, 2, 0}, {0, 4, 9, 10});
    const char *seg[] = {"<abxcd>", "<lmxll>", "<hkxhk>", "<nnxnp>"};
    const char *phase[] = {"00", "1-", "01", "-0"};
    for (int i = 0; i < 4; ++i) c.loci[std::size_t(i)].seg = seg[i], c.loci[std::size_t(i)].phase = phase[i];
    compare(c, c.geno, r);
  }
  // rates as EM finds them: long groups keep the scaling sound
  {
    std::vector<std::uint8_t> calls(7, g_a);
    calls[3] = g_h;
    compare(one_group(gx::pop::BC1, calls, {0, 0.5, 1, 1.5, 2, 2.5, 3}), calls, {0.005, 0.002, 0.3});
  }
}

// A lone wrong call between right neighbours is flagged, the neighbours are not; a run of two
// wrong calls is flagged as a run.
TEST(RunHmm, JudgesNeighboursTogether) {
  std::vector<std::uint8_t> calls(21, gx::g_a);
  calls[5] = gx::g_h;
  calls[12] = calls[13] = gx::g_h;
  std::vector<double> pos;
  for (int i = 0; i < 21; ++i) pos.push_back(0.5 * i);
  gx::cross c = one_group(gx::pop::BC1, calls, pos);
  std::vector<double> wrong(21), lone(21);
  gx::runhmm_params p;
  gx::runhmm_group(c, c.groups[0], p, {0.005, 0.002, 0.3}, wrong.data(), lone.data());
  for (int l = 0; l < 21; ++l) {
    bool bad = l == 5 || l == 12 || l == 13;
    EXPECT_EQ(wrong[std::size_t(l)] > 0.5, bad) << l << " " << wrong[std::size_t(l)];
  }
  EXPECT_GT(lone[5], 0.5);
  EXPECT_LT(lone[12], 0.5);
  EXPECT_LT(lone[13], 0.5);
  EXPECT_GT(gx::error_lod(wrong[5], {0.005, 0.002, 0.3}), 2);
  EXPECT_NEAR(gx::error_lod(gx::wrong_share({0.005, 0.002, 0.3}), {0.005, 0.002, 0.3}), 0, 1e-12);
}

// A cross simulated from the model itself: EM finds rates near the truth.
gx::cross simulate(gx::pop type, std::size_t nloc, std::size_t nind, double cm, const gx::run_rates &truth,
                   unsigned seed, std::vector<bool> *wrong = nullptr) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> u(0, 1);
  gx::cross c;
  c.type = type;
  c.nind = nind;
  for (int grp = 0; grp < 2; ++grp) {
    gx::group g;
    g.name = std::to_string(grp + 1);
    g.first = c.loci.size();
    g.count = nloc;
    c.groups.push_back(g);
    for (std::size_t l = 0; l < nloc; ++l) {
      gx::locus lc;
      lc.name = "g" + g.name + "m" + std::to_string(l);
      lc.group = grp;
      lc.position = cm * double(l);
      c.loci.push_back(lc);
    }
  }
  c.geno.assign(c.loci.size() * nind, 0);
  const double r = gx::haldane_r(cm);
  const int K = type == gx::pop::F2 ? 3 : 2;
  for (const gx::group &g : c.groups)
    for (std::size_t j = 0; j < nind; ++j) {
      int a = u(rng) < 0.5, b = u(rng) < 0.5;  // F2: two meioses; BC1: a only
      int kind = 0, shown = 0;                 // call state: 0 right, 1 lone, 2 start, 3 later
      for (std::size_t l = 0; l < g.count; ++l) {
        if (l > 0) {
          if (u(rng) < r) a ^= 1;
          if (u(rng) < r) b ^= 1;
        }
        int truth_class = K == 3 ? a + b : a;
        if (kind == 2) {
          kind = 3;
        } else if (kind == 3) {
          kind = u(rng) < truth.rho ? 3 : 0;
        } else {
          double x = u(rng);
          kind = x < truth.single ? 1 : x < truth.single + truth.run ? 2 : 0;
          if (kind) shown = int(u(rng) * (K - 1));
          if (kind) shown = shown >= truth_class ? shown + 1 : shown;
        }
        if (kind && shown == truth_class) kind = 0;
        int call = kind ? shown : truth_class;
        if (wrong) wrong->push_back(kind != 0);
        std::uint8_t code = K == 3 ? std::uint8_t(call == 0 ? gx::g_a : call == 1 ? gx::g_h : gx::g_b)
                                   : std::uint8_t(call == 0 ? gx::g_a : gx::g_h);
        if (u(rng) < 0.03) {
          code = gx::g_missing1;
          if (wrong) wrong->back() = false;
        }
        c.geno[(g.first + l) * nind + j] = code;
      }
    }
  return c;
}

// The cut of the best expected F1 expects about the F1 it gets, on a dense map and a sparse one.
TEST(RunHmm, TheExpectedF1IsTheOneFound) {
  const gx::run_rates truth{0.008, 0.003, 0.35};
  for (double cm : {0.5, 5.0}) {
    std::vector<bool> wrong;  // in the order of simulate: group, individual, locus
    gx::cross c = simulate(gx::pop::BC1, 300, 150, cm, truth, 11, &wrong);
    gx::runhmm_params p;
    p.threads = 2;
    gx::learned_rates lr = gx::learn_rates(c, {true, true}, p);
    ASSERT_FALSE(std::isnan(lr.f1_cut));
    EXPECT_GE(lr.f1_cut, 0.1);
    EXPECT_LT(lr.f1_cut, 0.9);
    long tp = 0, removed = 0, errors = 0;
    std::size_t k = 0;
    for (const gx::group &g : c.groups) {
      std::vector<double> post(g.count * c.nind);
      gx::runhmm_group(c, g, p, lr.all, post.data(), nullptr);
      for (std::size_t j = 0; j < c.nind; ++j)
        for (std::size_t l = 0; l < g.count; ++l, ++k) {
          const bool bad = wrong[k], out = post[l * c.nind + j] > lr.f1_cut;
          errors += bad;
          removed += out;
          tp += bad && out;
        }
    }
    const double f1 = 2.0 * double(tp) / double(removed + errors);
    EXPECT_NEAR(lr.expected_f1, f1, 0.06) << cm << " cM, cut " << lr.f1_cut;
    if (cm > 1) {
      EXPECT_LT(lr.f1_cut, 0.5);  // on a sparse map the best cut lies below one half
    }
  }
}

TEST(RunHmm, LearnsTheRates) {
  const gx::run_rates truth{0.01, 0.004, 0.4};
  for (gx::pop type : {gx::pop::BC1, gx::pop::F2}) {
    gx::cross c = simulate(type, 400, 200, 0.5, truth, type == gx::pop::F2 ? 7 : 3);
    gx::runhmm_params p;
    p.threads = 3;
    gx::learned_rates lr = gx::learn_rates(c, {true, true}, p);
    EXPECT_NEAR(lr.all.single, truth.single, 0.15 * truth.single) << int(type);
    EXPECT_NEAR(lr.all.run, truth.run, 0.2 * truth.run) << int(type);
    EXPECT_NEAR(lr.all.rho, truth.rho, 0.12) << int(type);
    ASSERT_EQ(lr.group.size(), 2u);
    EXPECT_NEAR(lr.group[0].single, truth.single, 0.25 * truth.single);
    EXPECT_GT(lr.iterations, 1);
    // fixed rates stay as given
    p.fixed = true;
    p.start = {0.02, 0.01, 0.5};
    gx::learned_rates f = gx::learn_rates(c, {true, true}, p);
    EXPECT_EQ(f.all.single, 0.02);
    EXPECT_EQ(f.all.rho, 0.5);
  }
}

}  // namespace
