// EM for the fractions of the intervals of a group, with forward-backward per individual.
#include "gentrax/methods/map_estimate.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "gentrax/base/io.h"
#include "gentrax/methods/linkage_rf.h"
#include "gentrax/methods/runhmm.h"

namespace gx {

namespace {

// Hidden chain of true genotypes along one group, where a call errs with probability e
// independently of its neighbours. The constructor reduces calls to sets of allowed states and
// sets to emission rows; expect then builds the tables of each interval and lets run do
// forward-backward over a share of the individuals. It keeps a reference to the cross, which must
// outlive the model.
class independent_model : public interval_model {
 public:
  independent_model(const cross &c, const std::vector<std::size_t> &loci, double e, unsigned threads)
      : c_(c), loci_(loci), threads_(threads) {
    const std::size_t n = loci.size();
    masks_.resize(n);
    if (c.type == pop::CP) {
      S_ = 4;
      init_ = {0.25, 0.25, 0.25, 0.25};
      for (std::size_t k = 0; k < n; ++k) cp_locus_masks(c.loci[loci[k]], masks_[k]);
    } else {
      hmm_cross m = one_letter_model(c.type, c.type == pop::BC1 && backcross_to_b(c));
      S_ = m.nstates;
      init_ = m.init;
      for (std::size_t k = 0; k < n; ++k) {
        masks_[k] = m.mask;
        // In DH and HAP a locus of phase "1" has its two parental codes exchanged, so that a state
        // means the same parent at every locus. Without the swap, neighbours of opposite phase
        // would look almost wholly recombinant.
        if ((c.type == pop::DH || c.type == pop::HAP) && c.loci[loci[k]].phase == "1")
          std::swap(masks_[k][g_a], masks_[k][g_b]);
      }
    }
    // emissions by allowed set: in the set 1 - e, outside e; F2: a full code from each other
    // genotype e/2, a two-genotype code 1 - e/2 inside
    for (unsigned mk = 0; mk < 16; ++mk) {
      // With e = 0.01 and three states, a full code gives 0.99 inside and 0.005 for each other
      // genotype, a two-genotype code 0.995 inside and 0.01 outside.
      int allowed = __builtin_popcount(mk);
      double in = 1 - e, out = e;
      if (S_ == 3) {
        if (allowed == 2) in = 1 - e / 2;
        else out = e / 2;
      } else if (S_ == 4) {
        // The error is shared among the states outside the set: e/3, e/2 or e for one, two or
        // three allowed states. The cap at 3 keeps the divisor from reaching 0 when all four are
        // allowed.
        out = e / double(4 - std::min(allowed, 3));
      }
      // The empty set stands for a call that says nothing: ones for every state leave the chain's
      // probabilities as they were.
      for (int v = 0; v < 4; ++v) em_[mk][std::size_t(v)] = mk == 0 ? 1.0 : ((mk >> v) & 1) ? in : out;
    }
  }
  std::size_t loci() const override { return loci_.size(); }
  double meioses() const override { return S_ == 2 ? 1 : 2; }
  std::size_t individuals() const override { return c_.nind; }

  // The E step: returns the log-likelihood at rf and fills `expected` with the expected
  // recombinations of each interval, summed over the individuals. The tables of the intervals are
  // made once here and only read by the threads.
  double expect(const std::vector<double> &rf, std::vector<double> &expected) override {
    const std::size_t n = loci_.size(), S = std::size_t(S_);
    expected.assign(n > 0 ? n - 1 : 0, 0);
    if (n < 2) return 0;
    std::vector<double> trans((n - 1) * S * S), nrec((n - 1) * S * S);
    for (std::size_t l = 0; l + 1 < n; ++l) {
      // At exactly 0 no recombinant path would have any probability, the expected count would be 0
      // and the interval could never leave 0.
      double r = std::max(rf[l], 1e-14);
      transition(S_, r, trans.data() + l * S * S);
      double *x = nrec.data() + l * S * S;
      for (std::size_t a = 0; a < S; ++a)
        for (std::size_t b = 0; b < S; ++b) {
          // Recombinations implied by a step from state a to b. With four states each bit that
          // changes counts one, so 0 to 3 is two. From h to h either none or both gametes
          // recombined, hence an expectation: at r = 0.1 it is 0.02 / 0.82, about 0.024. The last
          // case subtracts the smaller from the larger because the indices are unsigned.
          double k;
          if (S == 2) k = a != b;
          else if (S == 4) k = __builtin_popcount(unsigned(a ^ b));
          else if (a == 1 && b == 1) k = 2 * r * r / ((1 - r) * (1 - r) + r * r);
          else k = a > b ? double(a - b) : double(b - a);
          x[a * S + b] = k;
        }
    }
    // At least about 8 individuals per thread, and one thread at the least: 100 individuals on 16
    // threads give T = 12.
    unsigned T = std::max(1u, std::min<unsigned>(threads_, unsigned(std::max<std::size_t>(1, c_.nind / 8))));
    // Each share adds into its own vector and the sums are joined after the loop, so the threads
    // need no lock.
    std::vector<std::vector<double>> part(T, std::vector<double>(n - 1, 0));
    std::vector<double> ll(T, 0);
    for_ranges(T, T, [&](std::size_t t0, std::size_t t1) {
      for (std::size_t t = t0; t < t1; ++t) {
        // The shares meet without gap or overlap, also when T does not divide the number: 100
        // individuals in 12 shares start at 0, 8, 16, 25 and so on.
        std::size_t j0 = c_.nind * t / T, j1 = c_.nind * (t + 1) / T;
        ll[t] = run(j0, j1, trans, nrec, part[t]);
      }
    });
    double loglik = 0;
    for (unsigned t = 0; t < T; ++t) {
      loglik += ll[t];
      for (std::size_t l = 0; l + 1 < n; ++l) expected[l] += part[t][l];
    }
    return loglik;
  }

 private:
  // A code of 10 or more lies outside the mask table and is treated as untyped.
  const std::array<double, 4> &emission(std::size_t k, std::size_t j) const {
    std::uint8_t g = c_.row(loci_[k])[j];
    return em_[g < 10 ? masks_[k][g] : 0];
  }

  // Forward-backward for individuals j0 to j1 - 1, adding to `out` and returning their
  // log-likelihood. Needs two loci or more, which expect sees to. The buffers are reused, as every
  // entry is rewritten for each individual.
  double run(std::size_t j0, std::size_t j1, const std::vector<double> &trans, const std::vector<double> &nrec,
             std::vector<double> &out) const {
    const std::size_t n = loci_.size(), S = std::size_t(S_);
    std::vector<double> alpha(n * S), beta(n * S);
    double loglik = 0;
    for (std::size_t j = j0; j < j1; ++j) {
      // forward, scaled to sum 1 at every locus
      const auto &e0 = emission(0, j);
      double sum = 0;
      for (std::size_t v = 0; v < S; ++v) sum += alpha[v] = init_[v] * e0[v];
      for (std::size_t v = 0; v < S; ++v) alpha[v] /= sum;
      // The sums divided out along the chain multiply to the probability of the individual's
      // calls, so their logs add up to its log-likelihood while alpha itself cannot underflow in a
      // long group.
      loglik += std::log(sum);
      for (std::size_t l = 1; l < n; ++l) {
        const double *t = trans.data() + (l - 1) * S * S, *a = alpha.data() + (l - 1) * S;
        double *b = alpha.data() + l * S;
        const auto &e = emission(l, j);
        sum = 0;
        for (std::size_t u = 0; u < S; ++u) {
          double s = 0;
          for (std::size_t v = 0; v < S; ++v) s += a[v] * t[v * S + u];
          sum += b[u] = s * e[u];
        }
        for (std::size_t u = 0; u < S; ++u) b[u] /= sum;
        loglik += std::log(sum);
      }
      // backward, scaled
      double *bl = beta.data() + (n - 1) * S;
      for (std::size_t v = 0; v < S; ++v) bl[v] = 1;
      // Counts down from n - 2 to 0; the test comes before the decrement, so the unsigned index is
      // never used after wrapping.
      for (std::size_t l = n - 1; l-- > 0;) {
        const double *t = trans.data() + l * S * S, *next = beta.data() + (l + 1) * S;
        double *cur = beta.data() + l * S;
        const auto &e = emission(l + 1, j);
        double w[4];
        // Evidence from locus l + 1 onwards per state, used both for beta at l and for the joint
        // below.
        for (std::size_t u = 0; u < S; ++u) w[u] = e[u] * next[u];
        sum = 0;
        for (std::size_t v = 0; v < S; ++v) {
          double s = 0;
          for (std::size_t u = 0; u < S; ++u) s += t[v * S + u] * w[u];
          sum += cur[v] = s;
        }
        for (std::size_t v = 0; v < S; ++v) cur[v] /= sum;
        // the joint of the states at l and l + 1, normalised
        const double *a = alpha.data() + l * S, *x = nrec.data() + l * S * S;
        // Beta is scaled by its own sums, not by those of alpha, so the products need not sum to
        // 1; dividing by tot removes any such constant.
        double tot = 0, rec = 0;
        for (std::size_t v = 0; v < S; ++v)
          for (std::size_t u = 0; u < S; ++u) {
            double q = a[v] * t[v * S + u] * w[u];
            tot += q;
            rec += q * x[v * S + u];
          }
        out[l] += rec / tot;
      }
    }
    return loglik;
  }

  const cross &c_;
  std::vector<std::size_t> loci_;
  unsigned threads_;
  int S_ = 2;
  std::array<double, 4> init_{};
  std::vector<std::array<std::uint8_t, 10>> masks_;
  // Indexed by the allowed set as a bit mask, then by the true state.
  std::array<std::array<double, 4>, 16> em_{};
};

// The loci of groups copied in map order into a cross of as many groups, positions in cM
// (Haldane) from the fractions when they are given.
cross copy_groups(const cross &c, const std::vector<std::vector<std::size_t>> &groups,
                  const std::vector<std::vector<double>> *rf, ri_mating mating) {
  cross sub;
  sub.type = c.type;
  sub.generation = c.generation;
  sub.nind = c.nind;
  std::size_t total = 0;
  for (const auto &g : groups) total += g.size();
  // One row of nind calls per locus; k runs on across the groups, so a locus and its row keep the
  // same index.
  sub.geno.resize(total * c.nind);
  std::size_t k = 0;
  for (std::size_t gi = 0; gi < groups.size(); ++gi) {
    group g;
    g.name = std::to_string(gi + 1);
    g.number = int(gi + 1);
    g.heading = true;
    sub.groups.push_back(g);
    double pos = 0;
    for (std::size_t i = 0; i < groups[gi].size(); ++i, ++k) {
      locus l = c.loci[groups[gi][i]];
      l.group = int(gi);
      l.pre.clear();
      // At least 1e-4 cM per interval, so loci without recombinants still get increasing
      // positions. Interval i - 1 lies before locus i, so a group of n loci needs n - 1 fractions.
      // Without fractions all positions stay 0.
      if (rf && i > 0) pos += std::max(1e-4, haldane_cm(meiosis_r(c.type, c.generation, mating, (*rf)[gi][i - 1])));
      l.position = pos;
      sub.loci.push_back(std::move(l));
      std::copy(c.row(groups[gi][i]), c.row(groups[gi][i]) + c.nind, sub.row(k));
    }
  }
  count_groups(sub);
  return sub;
}

// The run-aware model of one group.
class run_model : public interval_model {
 public:
  run_model(const cross &c, const std::vector<std::size_t> &loci, const run_rates &rates, ri_mating mating,
            unsigned threads)
      : sub_(copy_groups(c, {loci}, nullptr, mating)), rates_(rates), mating_(mating), threads_(threads) {
    // Built in the body because it reads the first group of the finished copy; the positions there
    // are all 0, and expect sets the fractions before each use.
    chain_ = run_chain_of(sub_, sub_.groups[0], mating);
  }
  std::size_t loci() const override { return chain_.nloci; }
  double meioses() const override { return chain_.nclasses == 2 ? 1 : 2; }
  std::size_t individuals() const override { return sub_.nind; }

  double expect(const std::vector<double> &rf, std::vector<double> &expected) override {
    const std::size_t n = chain_.nloci;
    expected.assign(n > 0 ? n - 1 : 0, 0);
    if (n < 2) return 0;
    std::vector<double> r(n - 1);
    // The EM works on observed fractions, while the chain takes those per meiosis, so RI and IM
    // values are converted first.
    for (std::size_t l = 0; l + 1 < n; ++l)
      r[l] = std::max(1e-12, meiosis_r(sub_.type, sub_.generation, mating_, rf[l]));
    // Changes the shared chain, so it must come before the threads start, and two calls of expect
    // on one model must not overlap.
    set_fractions(chain_, r.data());
    unsigned T = std::max(1u, std::min<unsigned>(threads_, unsigned(std::max<std::size_t>(1, sub_.nind / 8))));
    std::vector<std::vector<double>> part(T, std::vector<double>(n - 1, 0));
    std::vector<double> ll(T, 0);
    const std::uint8_t *base = sub_.row(0);
    for_ranges(T, T, [&](std::size_t t0, std::size_t t1) {
      for (std::size_t t = t0; t < t1; ++t) {
        // Workspace and output buffer belong to one share; `rec` is read out after each
        // individual, before the next run.
        run_hmm h;
        std::vector<double> rec(n - 1);
        run_outputs o;
        o.recomb = rec.data();
        for (std::size_t j = sub_.nind * t / T; j < sub_.nind * (t + 1) / T; ++j) {
          // Rows are loci, so the calls of individual j start at base + j and lie nind bytes
          // apart.
          ll[t] += h.run(chain_, rates_, base + j, sub_.nind, o);
          for (std::size_t l = 0; l + 1 < n; ++l) part[t][l] += rec[l];
        }
      }
    });
    double loglik = 0;
    for (unsigned t = 0; t < T; ++t) {
      loglik += ll[t];
      for (std::size_t l = 0; l + 1 < n; ++l) expected[l] += part[t][l];
    }
    return loglik;
  }

 private:
  cross sub_;
  run_chain chain_;
  run_rates rates_;
  ri_mating mating_;
  unsigned threads_;
};

}  // namespace

std::unique_ptr<interval_model> run_aware_model(const cross &c, const std::vector<std::size_t> &loci,
                                                const run_rates &rates, ri_mating mating, unsigned threads) {
  return std::make_unique<run_model>(c, loci, rates, mating, threads);
}

run_rates learn_map_rates(const cross &c, const std::vector<std::vector<std::size_t>> &groups,
                          const std::vector<std::vector<double>> &rf, ri_mating mating, double max_rho,
                          unsigned threads) {
  // the rates are shares per call: a stretch of each group, 20,000 loci in all at most, tells
  // them as well as the whole and costs far less
  const std::size_t most = 20000;
  std::size_t total = 0;
  for (const auto &g : groups) total += g.size();
  std::vector<std::vector<std::size_t>> part(groups.size());
  std::vector<std::vector<double>> part_rf(groups.size());
  for (std::size_t gi = 0; gi < groups.size(); ++gi) {
    // A group's part is in proportion to its size: 10,000 of 50,000 loci keep 4,000. Two are asked
    // for so that an interval remains, and the next line cuts that back for a group of one.
    std::size_t keep = total <= most ? groups[gi].size() : std::max<std::size_t>(2, groups[gi].size() * most / total);
    keep = std::min(keep, groups[gi].size());
    part[gi].assign(groups[gi].begin(), groups[gi].begin() + std::ptrdiff_t(keep));
    part_rf[gi].assign(rf[gi].begin(), rf[gi].begin() + std::ptrdiff_t(keep > 0 ? keep - 1 : 0));
  }
  cross sub = copy_groups(c, part, &part_rf, mating);
  runhmm_params p;
  p.ri_sib = mating == ri_mating::sib;
  p.threads = threads;
  // Must match copy_groups, which writes Haldane positions.
  p.mapfn = map_function::haldane;
  p.max_rho = max_rho;
  p.start.rho = std::min(p.start.rho, max_rho);
  return learn_rates(sub, std::vector<bool>(sub.groups.size(), true), p).all;
}

std::unique_ptr<interval_model> independent_error_model(const cross &c, const std::vector<std::size_t> &loci,
                                                        double error_prob, unsigned threads) {
  // Above 0, so that no state is ever impossible: calls that contradict each other would otherwise
  // make a scaling sum in run 0 and the division fail.
  double e = std::min(0.5, std::max(1e-12, error_prob));
  return std::make_unique<independent_model>(c, loci, e, threads);
}

// EM, sped up by squared extrapolation (SQUAREM): two EM steps give the direction and the
// length of a longer step, kept when the likelihood does not fall, followed by an EM step that
// keeps the fractions where EM can take them. Converged when a plain EM step moves no fraction
// by more than tol x (fraction + floor).
em_result estimate_rf(interval_model &m, std::vector<double> start, const em_params &p) {
  em_result res;
  const std::size_t n = m.loci();
  if (n < 2) {
    res.converged = true;
    return res;
  }
  const std::size_t k = n - 1;
  start.resize(k, 0.05);
  // Pairs that tell nothing come in as NaN and start at 0.05. A start of 0 is lifted to 1e-6, as
  // EM hardly moves away from 0.
  for (double &r : start) r = std::isfinite(r) ? std::min(0.49, std::max(1e-6, r)) : 0.05;
  // All meioses that could recombine in one interval: 100 F2 individuals give 200, so 12 expected
  // recombinations mean a fraction of 0.06.
  const double denom = m.meioses() * double(m.individuals());
  const double hi = 0.5 - 1e-12, lo = 1e-12;
  std::vector<double> expected;
  int steps = 0;
  // one EM step from r: the new fractions, and the log-likelihood at r
  auto step = [&](const std::vector<double> &r, std::vector<double> &next) {
    ++steps;
    double ll = m.expect(r, expected);
    next.resize(k);
    for (std::size_t l = 0; l < k; ++l) next[l] = denom > 0 ? std::min(hi, expected[l] / denom) : r[l];
    return ll;
  };
  // The floor keeps the permitted change from shrinking to nothing for fractions near 0.
  auto moved = [&](const std::vector<double> &a, const std::vector<double> &b) {
    for (std::size_t l = 0; l < k; ++l)
      if (std::fabs(b[l] - a[l]) > p.tol * (a[l] + p.floor)) return true;
    return false;
  };
  std::vector<double> r0 = start, r1, r2, r3, rx;
  // Makes the first gain infinite, so the first round cannot count as flat.
  double last = -INFINITY;
  while (steps < p.max_iterations) {
    res.loglik = step(r0, r1);
    // the likelihood no longer rises: fractions that still creep (towards 0, mostly) add nothing
    bool flat = res.loglik - last < p.loglik_tol;
    last = res.loglik;
    if (!moved(r0, r1) || flat) {
      res.converged = true;
      r0 = r1;
      break;
    }
    // The budget is checked after the first and second step of a round, so the third never exceeds
    // it.
    if (steps >= p.max_iterations) {
      r0 = r1;
      break;
    }
    double l1 = step(r1, r2);
    if (!moved(r1, r2) || steps >= p.max_iterations) {
      res.converged = !moved(r1, r2);
      r0 = r2;
      break;
    }
    double d1 = 0, d2 = 0;
    for (std::size_t l = 0; l < k; ++l) {
      double u = r1[l] - r0[l], v = r2[l] - 2 * r1[l] + r0[l];
      d1 += u * u;
      d2 += v * v;
    }
    // At -1 the formula below gives r2, the plain double step; longer steps are more negative. For
    // 0.10, 0.08, 0.07: u = -0.02, v = 0.01, alpha = -2, and the extrapolation is 0.10 - 0.08 +
    // 0.04 = 0.06.
    double alpha = d2 > 0 ? -std::sqrt(d1 / d2) : -1;
    if (alpha > -1) alpha = -1;
    rx.resize(k);
    for (std::size_t l = 0; l < k; ++l) {
      double u = r1[l] - r0[l], v = r2[l] - 2 * r1[l] + r0[l];
      rx[l] = std::min(hi, std::max(lo, r0[l] - 2 * alpha * u + alpha * alpha * v));
    }
    // the EM step from the extrapolation; back to the plain steps when it lost likelihood
    double lx = step(rx, r3);
    // lx belongs to rx and l1 to r1; the small margin lets rounding pass as no loss.
    if (alpha == -1 || lx >= l1 - 1e-9 * std::fabs(l1))
      r0 = r3;
    else
      r0 = r2;
  }
  res.iterations = steps;
  // The value from the loop belongs to fractions before the last update, so it is computed again
  // for those returned; this call is not counted in the iterations.
  res.loglik = m.expect(r0, expected);
  res.rf = r0;
  return res;
}

std::vector<double> positions_cm(const std::vector<double> &rf, pop type, int generation, ri_mating mating,
                                 map_function f) {
  // One position more than intervals, the first at 0. Fractions 0.1 and 0.2 of a backcross give 0,
  // 11.16 and 36.70 cM with Haldane.
  std::vector<double> pos(rf.size() + 1, 0);
  for (std::size_t l = 0; l < rf.size(); ++l) {
    double r = meiosis_r(type, generation, mating, rf[l]);
    pos[l + 1] = pos[l] + (f == map_function::kosambi ? kosambi_cm(r) : haldane_cm(r));
  }
  return pos;
}

}  // namespace gx
