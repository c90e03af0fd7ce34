// The run-aware error model: scaled forward-backward on (true class, call state) per individual
// and group, EM of the three call-state rates over the whole cross.
//
// The joint states of class g are W = 1 + 3(K - 1) slots: right, then a lone error, a run start
// and a later locus of a run showing each class c other than g.
#include "gentrax/methods/runhmm.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "gentrax/base/io.h"

namespace gx {

namespace {

constexpr double tiny = 1e-6;  // a right call showing another class than its own

template <int K>
struct kernel {
  static constexpr int W = 1 + 3 * (K - 1);  // call states of one true class
  static constexpr int N = K * W;
  // slot of a lone error (kind 0), run start (1) or later locus (2) of class g showing c != g
  static constexpr int at(int g, int kind, int c) { return g * W + 1 + kind * (K - 1) + (c < g ? c : c - 1); }

  // Emission of every joint state for one call (mask m of allowed classes; 0: any state gives it).
  static void emission(unsigned m, double *e) {
    if (m == 0) {
      std::fill(e, e + N, 1.0);
      return;
    }
    for (int g = 0; g < K; ++g) {
      bool own = (m >> g) & 1;
      e[g * W] = own ? 1.0 : tiny;
      for (int c = 0; c < K; ++c) {
        if (c == g) continue;
        double v = !own && ((m >> c) & 1) ? 1.0 : 0.0;
        e[at(g, 0, c)] = e[at(g, 1, c)] = e[at(g, 2, c)] = v;
      }
    }
  }

  // The mass of each class in right or lone-error states.
  static void right_or_lone(const double *a, double *ri) {
    for (int g = 0; g < K; ++g) {
      double s = a[g * W];
      for (int c = 0; c < K; ++c)
        if (c != g) s += a[at(g, 0, c)];
      ri[g] = s;
    }
  }

  // The true-class step of a (for every next class h the mass arriving from right and lone
  // states, from each run start, from each later state), then the call-state step given h.
  static void predict(const double *a, const double *t, const run_rates &r, double *pred) {
    double ri[K];
    right_or_lone(a, ri);
    const double keep = 1 - r.single - r.run, ps = r.single / (K - 1), pr = r.run / (K - 1);
    for (int h = 0; h < K; ++h) {
      double in = 0, st[K], la[K];
      for (int c = 0; c < K; ++c) st[c] = la[c] = 0;
      for (int g = 0; g < K; ++g) {
        const double tg = t[g * K + h];
        in += tg * ri[g];
        for (int c = 0; c < K; ++c) {
          if (c == g) continue;
          st[c] += tg * a[at(g, 1, c)];
          la[c] += tg * a[at(g, 2, c)];
        }
      }
      double right = in * keep + st[h] + la[h];  // a run showing h ends where the truth becomes h
      for (int c = 0; c < K; ++c) {
        if (c == h) continue;
        right += (1 - r.rho) * la[c];
        pred[at(h, 0, c)] = in * ps;
        pred[at(h, 1, c)] = in * pr;
        pred[at(h, 2, c)] = st[c] + r.rho * la[c];
      }
      pred[h * W] = right;
    }
  }

  static double run(const run_chain &ch, const run_rates &r, const std::uint8_t *calls, std::size_t stride,
                    const run_outputs &out, std::vector<double> &alpha) {
    const std::size_t n = ch.nloci;
    alpha.resize(n * N);
    // the emissions of every set of allowed classes, made once
    double table[16][N];
    for (unsigned m = 0; m < 16; ++m) emission(m, table[m]);
    double pred[N];
    {  // the first locus takes the call-state step from right
      double first[N], id[K * K];
      std::fill(first, first + N, 0.0);
      for (int g = 0; g < K; ++g) first[g * W] = ch.init[std::size_t(g)];
      for (int g = 0; g < K; ++g)
        for (int h = 0; h < K; ++h) id[g * K + h] = g == h;
      predict(first, id, r, pred);
    }
    double loglik = 0, product = 1;  // the log taken only when the product of the scales grows small
    for (std::size_t l = 0;; ++l) {
      const double *e = table[ch.mask(l, calls[l * stride])];
      double *a = alpha.data() + l * N, sum = 0;
      for (int s = 0; s < N; ++s) sum += a[s] = pred[s] * e[s];
      if (!(sum > 0)) sum = 1e-300;  // cannot happen: a right call gives every class
      const double inv = 1 / sum;
      for (int s = 0; s < N; ++s) a[s] *= inv;
      product *= sum;
      if (product < 1e-200) {
        loglik += std::log(product);
        product = 1;
      }
      if (l + 1 == n) break;
      predict(a, ch.trans.data() + l * K * K, r, pred);
    }
    loglik += std::log(product);
    // backward, with the posteriors of each locus and the expected steps of each interval
    double beta[N], prev[N];
    std::fill(beta, beta + N, 1.0);
    run_counts cnt;
    const double keep = 1 - r.single - r.run, ps = r.single / (K - 1), pr = r.run / (K - 1);
    for (std::size_t l = n; l-- > 0;) {
      const double *a = alpha.data() + l * N;
      double right = 0, lone = 0, runs = 0, starts = 0;
      for (int g = 0; g < K; ++g) {
        right += a[g * W] * beta[g * W];
        for (int c = 0; c < K; ++c) {
          if (c == g) continue;
          lone += a[at(g, 0, c)] * beta[at(g, 0, c)];
          const double st = a[at(g, 1, c)] * beta[at(g, 1, c)];
          starts += st;
          runs += st + a[at(g, 2, c)] * beta[at(g, 2, c)];
        }
      }
      const double wrong = lone + runs, z = right + wrong;
      if (out.wrong || out.lone) {
        const bool judged = ch.mask(l, calls[l * stride]) != 0;
        if (out.wrong) out.wrong[l] = judged ? wrong / z : NAN;
        if (out.lone) out.lone[l] = judged ? (wrong > 0 ? lone / wrong : 0) : NAN;
      }
      if (l == 0) {
        if (out.counts) {  // the step from right into the first locus
          cnt.from_right += 1;
          cnt.to_single += lone / z;
          cnt.to_run += starts / z;
        }
        break;
      }
      // beta of locus l - 1 from eb = emission x beta of locus l
      const double *ap = alpha.data() + (l - 1) * N;
      const double *t = ch.trans.data() + (l - 1) * K * K;
      const double *e = table[ch.mask(l, calls[l * stride])];
      double eb[N];
      for (int s = 0; s < N; ++s) eb[s] = e[s] * beta[s];
      double u_r[K], u_s[K][K], u_l[K][K];  // by next class h: from right/lone, from start c, from later c
      double to_lone[K], to_start[K];
      for (int h = 0; h < K; ++h) {
        double sl = 0, ss = 0;
        const double er = eb[h * W];
        u_s[h][h] = u_l[h][h] = er;
        for (int c = 0; c < K; ++c) {
          if (c == h) continue;
          sl += eb[at(h, 0, c)];
          ss += eb[at(h, 1, c)];
          const double el = eb[at(h, 2, c)];
          u_s[h][c] = el;
          u_l[h][c] = r.rho * el + (1 - r.rho) * er;
        }
        to_lone[h] = ps * sl;
        to_start[h] = pr * ss;
        u_r[h] = keep * er + to_lone[h] + to_start[h];
      }
      double ri[K];
      right_or_lone(ap, ri);
      for (int g = 0; g < K; ++g) {
        const double *tg = t + g * K;
        double b0 = 0;
        for (int h = 0; h < K; ++h) b0 += tg[h] * u_r[h];
        prev[g * W] = b0;
        for (int c = 0; c < K; ++c) {
          if (c == g) continue;
          double bs = 0, bl = 0;
          for (int h = 0; h < K; ++h) {
            bs += tg[h] * u_s[h][c];
            bl += tg[h] * u_l[h][c];
          }
          prev[at(g, 0, c)] = b0;
          prev[at(g, 1, c)] = bs;
          prev[at(g, 2, c)] = bl;
        }
      }
      if (out.counts || out.recomb || out.pairs) {
        // normaliser of the interval's expected steps: sum of alpha x beta at l - 1
        double zp = 0;
        for (int s = 0; s < N; ++s) zp += ap[s] * prev[s];
        if (!(zp > 0)) zp = 1e-300;
        const double izp = 1 / zp;
        if (out.counts) {
          for (int h = 0; h < K; ++h) {
            double in = 0, la[K];
            for (int c = 0; c < K; ++c) la[c] = 0;
            for (int g = 0; g < K; ++g) {
              const double tg = t[g * K + h];
              in += tg * ri[g];
              for (int c = 0; c < K; ++c)
                if (c != g) la[c] += tg * ap[at(g, 2, c)];
            }
            cnt.from_right += in * u_r[h] * izp;
            cnt.to_single += in * to_lone[h] * izp;
            cnt.to_run += in * to_start[h] * izp;
            for (int c = 0; c < K; ++c) {
              if (c == h) continue;
              cnt.from_later += la[c] * u_l[h][c] * izp;
              cnt.stayed += la[c] * r.rho * eb[at(h, 2, c)] * izp;
            }
          }
        }
        if (out.recomb || out.pairs) {
          double rec = 0;
          for (int g = 0; g < K; ++g) {
            for (int h = 0; h < K; ++h) {
              double x = ri[g] * u_r[h];
              for (int c = 0; c < K; ++c)
                if (c != g) x += ap[at(g, 1, c)] * u_s[h][c] + ap[at(g, 2, c)] * u_l[h][c];
              x *= t[g * K + h] * izp;
              if (out.pairs) out.pairs[(l - 1) * K * K + std::size_t(g * K + h)] = x;
              // crossovers of the change: F2/IM classes 0, 1, 2 are a, h, b; CP bit 1 the father's
              // haplotype, bit 0 the mother's
              int x_over = K == 3 ? std::abs(g - h) : K == 4 ? ((g ^ h) & 1) + (((g ^ h) >> 1) & 1) : (g != h);
              rec += x * x_over;
            }
          }
          if (out.recomb) out.recomb[l - 1] = rec;
        }
      }
      double sum = 0;
      for (int s = 0; s < N; ++s) sum += prev[s];
      if (!(sum > 0)) sum = 1e-300;
      const double inv = 1 / sum;
      for (int s = 0; s < N; ++s) beta[s] = prev[s] * inv;
    }
    if (out.counts) {
      cnt.loglik = loglik;
      out.counts->add(cnt);
    }
    return loglik;
  }
};

bool is_cp_phase1(const locus &l) { return l.phase == "1"; }

}  // namespace

double wrong_share(const run_rates &r) { return r.single + r.run * (1 + 1 / (1 - r.rho)); }

double error_lod(double posterior, const run_rates &r) {
  double p = std::min(std::max(posterior, 1e-300), 1 - 1e-15);
  double q = std::min(std::max(wrong_share(r), 1e-300), 1 - 1e-15);
  return std::log10(p / (1 - p)) - std::log10(q / (1 - q));
}

void run_counts::add(const run_counts &o) {
  from_right += o.from_right;
  to_single += o.to_single;
  to_run += o.to_run;
  from_later += o.from_later;
  stayed += o.stayed;
  loglik += o.loglik;
}

run_rates run_counts::rates(const run_rates &fallback) const {
  run_rates r = fallback;
  if (from_right > 0) {
    r.single = to_single / from_right;
    r.run = to_run / from_right;
  }
  if (from_later > 1e-9) r.rho = stayed / from_later;
  return r;
}

run_chain run_chain_of(const cross &c, const group &g, ri_mating mating) {
  run_chain ch;
  ch.nloci = g.count;
  ch.type = c.type;
  ch.generation = c.generation;
  ch.mating = mating;
  if (c.type == pop::CP) {
    ch.nclasses = 4;
    ch.init = {0.25, 0.25, 0.25, 0.25};
    ch.per_locus = true;
    ch.masks.resize(g.count);
    for (std::size_t l = 0; l < g.count; ++l) cp_locus_masks(c.loci[g.first + l], ch.masks[l]);
  } else {
    hmm_cross m = one_letter_model(c.type, c.type == pop::BC1 && backcross_to_b(c));
    ch.nclasses = m.nstates;
    ch.init = m.init;
    ch.masks.push_back(m.mask);
    if (c.type == pop::DH || c.type == pop::HAP) {
      bool any = false;
      for (std::size_t l = 0; l < g.count && !any; ++l) any = is_cp_phase1(c.loci[g.first + l]);
      if (any) {
        ch.per_locus = true;
        ch.masks.assign(g.count, m.mask);
        for (std::size_t l = 0; l < g.count; ++l)
          if (is_cp_phase1(c.loci[g.first + l])) std::swap(ch.masks[l][g_a], ch.masks[l][g_b]);
      }
    }
  }
  return ch;
}

void set_fractions(run_chain &ch, const double *r) {
  const std::size_t K = std::size_t(ch.nclasses);
  ch.trans.resize(ch.nloci > 0 ? (ch.nloci - 1) * K * K : 0);
  for (std::size_t l = 0; l + 1 < ch.nloci; ++l)
    transition(ch.nclasses, effective_r(ch.type, ch.generation, ch.mating, r[l]), ch.trans.data() + l * K * K);
}

void set_distances(run_chain &ch, const cross &c, const group &g, map_function f, double spacing) {
  std::vector<double> r(ch.nloci > 0 ? ch.nloci - 1 : 0);
  const bool distances = has_distances(c, g);
  for (std::size_t l = 0; l < r.size(); ++l) {
    double d = distances ? std::fabs(c.loci[g.first + l + 1].position - c.loci[g.first + l].position) : spacing;
    r[l] = f == map_function::kosambi ? kosambi_r(d) : haldane_r(d);
  }
  set_fractions(ch, r.data());
}

double run_hmm::run(const run_chain &ch, const run_rates &rates, const std::uint8_t *calls, std::size_t stride,
                    const run_outputs &out) {
  if (ch.nloci == 0) return 0;
  switch (ch.nclasses) {
    case 2:
      return kernel<2>::run(ch, rates, calls, stride, out, alpha_);
    case 3:
      return kernel<3>::run(ch, rates, calls, stride, out, alpha_);
    default:
      return kernel<4>::run(ch, rates, calls, stride, out, alpha_);
  }
}

namespace {

run_rates bounded(run_rates r, double max_rho) {
  r.single = std::min(0.2, std::max(1e-7, r.single));
  r.run = std::min(0.2, std::max(1e-7, r.run));
  r.rho = std::min(max_rho, std::max(1e-4, r.rho));
  return r;
}

// No rate moved by more than tol of itself; rates below 0.001 move against 0.001, rho against 1.
bool close(const run_rates &a, const run_rates &b, double tol) {
  auto near = [tol](double x, double y, double floor) {
    return std::fabs(x - y) <= tol * std::max({std::fabs(x), std::fabs(y), floor});
  };
  return near(a.single, b.single, 1e-3) && near(a.run, b.run, 1e-3) && near(a.rho, b.rho, 1.0);
}

}  // namespace

learned_rates learn_rates(const cross &c, const std::vector<bool> &groups, const runhmm_params &p) {
  learned_rates out;
  run_rates r = bounded(p.start, p.max_rho);
  out.group.assign(c.groups.size(), r);
  out.all = r;
  if (p.fixed && !p.want_cut) return out;
  const ri_mating mating = p.ri_sib ? ri_mating::sib : ri_mating::selfing;
  std::vector<run_chain> chains(c.groups.size());
  for (std::size_t i = 0; i < c.groups.size(); ++i) {
    if (!groups[i] || c.groups[i].count < 2) continue;
    chains[i] = run_chain_of(c, c.groups[i], mating);
    set_distances(chains[i], c, c.groups[i], p.mapfn, p.spacing);
  }
  // the individuals of the sample, spread evenly over the cross
  std::vector<std::size_t> sample;
  // the sample: enough individuals for p.sample_calls calls, p.sample individuals at most, 50 at least
  std::size_t loci = 0;
  for (const run_chain &ch : chains) loci += ch.nloci;
  std::size_t want = p.sample;
  if (p.sample_calls > 0 && loci > 0)
    want = std::min(want, std::max<std::size_t>(50, (p.sample_calls + loci - 1) / loci));
  const bool sampled = want > 0 && c.nind > want;
  for (std::size_t k = 0; k < (sampled ? want : c.nind); ++k) sample.push_back(sampled ? k * c.nind / want : k);
  std::vector<std::size_t> everyone(c.nind);
  for (std::size_t j = 0; j < c.nind; ++j) everyone[j] = j;

  // one E-step over the given individuals: the counts of each group; with `hist`, the posteriors
  // of the observed calls too, as counts and sums in bins of the posterior
  // The sums do not depend on the threads: the counts of each individual are added in the order of
  // the individuals, the posteriors in fixed point (2^-32).
  constexpr std::size_t bins = 1000;
  constexpr double fixed_one = 4294967296.0;
  std::vector<std::uint64_t> hist_n, hist_p;
  auto estep = [&](const run_rates &rates, const std::vector<std::size_t> &who, bool hist) {
    std::vector<run_counts> per(c.groups.size());
    if (hist) hist_n.assign(bins, 0), hist_p.assign(bins, 0);
    std::vector<run_counts> each(who.size());
    for (std::size_t i = 0; i < c.groups.size(); ++i) {
      if (chains[i].nloci < 2) continue;
      std::mutex m;
      const std::uint8_t *base = c.row(c.groups[i].first);
      for_ranges(who.size(), p.threads, [&](std::size_t from, std::size_t to) {
        run_hmm h;
        run_outputs o;
        std::vector<double> wrong;
        std::vector<std::uint64_t> hn, hp;
        if (hist) {
          wrong.resize(chains[i].nloci);
          o.wrong = wrong.data();
          hn.assign(bins, 0), hp.assign(bins, 0);
        }
        for (std::size_t k = from; k < to; ++k) {
          each[k] = run_counts();
          o.counts = &each[k];
          h.run(chains[i], rates, base + who[k], c.nind, o);
          if (!hist) continue;
          for (double w : wrong) {
            if (std::isnan(w)) continue;
            std::size_t b = std::min(bins - 1, std::size_t(w * double(bins)));
            hn[b] += 1;
            hp[b] += std::uint64_t(w * fixed_one);
          }
        }
        if (!hist) return;
        std::lock_guard<std::mutex> lock(m);
        for (std::size_t b = 0; b < bins; ++b) hist_n[b] += hn[b], hist_p[b] += hp[b];
      });
      for (const run_counts &x : each) per[i].add(x);
    }
    return per;
  };
  run_counts prior;
  prior.from_right = p.prior_steps;
  prior.to_single = p.prior_steps * r.single;
  prior.to_run = p.prior_steps * r.run;
  prior.from_later = p.prior_later;
  prior.stayed = p.prior_later * r.rho;
  auto total = [&](const std::vector<run_counts> &per) {
    run_counts all = prior;
    for (const run_counts &x : per) all.add(x);
    return all;
  };
  int it = 0;
  std::vector<run_counts> per;
  for (; it < (p.fixed ? 0 : p.iterations); ++it) {
    per = estep(r, sampled ? sample : everyone, !sampled);
    run_rates next = bounded(total(per).rates(r), p.max_rho);
    bool done = close(next, r, p.tolerance);
    r = next;
    if (done) break;
  }
  out.iterations = it + (it < p.iterations);
  out.sample = sampled ? sample.size() : 0;
  // one full pass over a sample: the overall rates and those of each group (without a sample the
  // last round was that pass)
  if (sampled || per.empty()) {
    per = estep(r, everyone, true);
    if (!p.fixed) r = bounded(total(per).rates(r), p.max_rho);
  }
  out.all = r;
  // the cut of the highest expected F1, from the top bin down to 0.1 (below, a cross almost free of
  // errors would lose right calls for nothing)
  double all_p = 0, above_p = 0, above_n = 0, best = -1;
  for (std::uint64_t x : hist_p) all_p += double(x) / fixed_one;
  for (std::size_t b = hist_n.size(); b-- > 0;) {
    above_p += double(hist_p[b]) / fixed_one;
    above_n += double(hist_n[b]);
    double f1 = above_n + all_p > 0 ? 2 * above_p / (above_n + all_p) : 0;
    if (f1 > best && above_n > 0 && b >= bins / 10) best = f1, out.f1_cut = double(b) / double(bins);
  }
  if (best >= 0) out.expected_f1 = best;
  if (p.fixed) return out;
  for (std::size_t i = 0; i < c.groups.size(); ++i)
    if (per[i].from_right > 0) {
      run_counts own = prior;
      own.add(per[i]);
      out.group[i] = bounded(own.rates(out.all), p.max_rho);
    } else {
      out.group[i] = out.all;
    }
  return out;
}

void runhmm_group(const cross &c, const group &g, const runhmm_params &p, const run_rates &rates, double *wrong,
                  double *lone) {
  const std::size_t n = g.count, nind = c.nind;
  std::fill(wrong, wrong + n * nind, NAN);
  if (lone) std::fill(lone, lone + n * nind, NAN);
  if (n < 2 || nind == 0) return;
  run_chain ch = run_chain_of(c, g, p.ri_sib ? ri_mating::sib : ri_mating::selfing);
  set_distances(ch, c, g, p.mapfn, p.spacing);
  const std::uint8_t *base = c.row(g.first);
  for_ranges(nind, p.threads, [&](std::size_t j0, std::size_t j1) {
    run_hmm h;
    std::vector<double> w(n), s(n);
    run_outputs o;
    o.wrong = w.data();
    o.lone = lone ? s.data() : nullptr;
    for (std::size_t j = j0; j < j1; ++j) {
      h.run(ch, rates, base + j, nind, o);
      for (std::size_t l = 0; l < n; ++l) {
        wrong[l * nind + j] = w[l];
        if (lone) lone[l * nind + j] = s[l];
      }
    }
  });
}

}  // namespace gx
