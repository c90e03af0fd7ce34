// The run-aware error model: scaled forward-backward on (true class, call state) per individual
// and group, EM of the three call-state rates over the whole cross.
//
// Joint states of class g are stored as K slots of W = 1 + 3K: slot 0 right, 1 + c a lone error
// showing c, 1 + K + c a run start showing c, 1 + 2K + c a later locus of a run showing c. The
// slots with c = g are never reached and stay 0.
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
  static constexpr int W = 1 + 3 * K;
  static constexpr int N = K * W;
  static constexpr int lone0 = 1, start0 = 1 + K, later0 = 1 + 2 * K;

  // Emission of every joint state for one call (mask m of allowed classes; 0: any state gives it).
  static void emission(unsigned m, double *e) {
    if (m == 0) {
      std::fill(e, e + N, 1.0);
      return;
    }
    for (int g = 0; g < K; ++g) {
      double *x = e + g * W;
      bool own = (m >> g) & 1;
      x[0] = own ? 1.0 : tiny;
      for (int c = 0; c < K; ++c) {
        double v = (c != g && !own && ((m >> c) & 1)) ? 1.0 : 0.0;
        x[lone0 + c] = x[start0 + c] = x[later0 + c] = v;
      }
    }
  }

  // The true-class step of a (for every next class g' the mass arriving from right and lone
  // states, from each run start, from each later state), then the call-state step given g'.
  static void predict(const double *a, const double *t, const run_rates &r, double *pred) {
    double ri[K];
    for (int g = 0; g < K; ++g) {
      const double *x = a + g * W;
      double s = x[0];
      for (int c = 0; c < K; ++c) s += x[lone0 + c];
      ri[g] = s;
    }
    const double keep = 1 - r.single - r.run, ps = r.single / (K - 1), pr = r.run / (K - 1);
    for (int h = 0; h < K; ++h) {
      double in = 0, st[K], la[K];
      for (int c = 0; c < K; ++c) st[c] = la[c] = 0;
      for (int g = 0; g < K; ++g) {
        const double tg = t[g * K + h];
        const double *x = a + g * W;
        in += tg * ri[g];
        for (int c = 0; c < K; ++c) {
          st[c] += tg * x[start0 + c];
          la[c] += tg * x[later0 + c];
        }
      }
      double *y = pred + h * W;
      double right = in * keep;
      for (int c = 0; c < K; ++c) {
        if (c == h) {
          right += st[c] + la[c];
          y[lone0 + c] = y[start0 + c] = y[later0 + c] = 0;
        } else {
          right += (1 - r.rho) * la[c];
          y[lone0 + c] = in * ps;
          y[start0 + c] = in * pr;
          y[later0 + c] = st[c] + r.rho * la[c];
        }
      }
      y[0] = right;
    }
  }

  static double run(const run_chain &ch, const run_rates &r, const std::uint8_t *calls, std::size_t stride,
                    const run_outputs &out, std::vector<double> &alpha, std::vector<double> &scale) {
    const std::size_t n = ch.nloci;
    alpha.resize(n * N);
    scale.resize(n);
    // the emissions of every set of allowed classes, made once
    double table[16][N];
    for (unsigned m = 0; m < 16; ++m) emission(m, table[m]);
    double pred[N];
    // forward: the first locus takes the call-state step from right
    {
      double first[N];
      std::fill(first, first + N, 0.0);
      for (int g = 0; g < K; ++g) first[g * W] = ch.init[std::size_t(g)];
      // predict() from an "all right" start with the identity as true-class step
      double id[K * K];
      for (int g = 0; g < K; ++g)
        for (int h = 0; h < K; ++h) id[g * K + h] = g == h;
      predict(first, id, r, pred);
    }
    double loglik = 0;
    for (std::size_t l = 0;; ++l) {
      const double *e = table[ch.mask(l, calls[l * stride])];
      double *a = alpha.data() + l * N, sum = 0;
      for (int s = 0; s < N; ++s) sum += a[s] = pred[s] * e[s];
      if (!(sum > 0)) sum = 1e-300;  // cannot happen: a right call gives every class
      const double inv = 1 / sum;
      for (int s = 0; s < N; ++s) a[s] *= inv;
      scale[l] = sum;
      loglik += std::log(sum);
      if (l + 1 == n) break;
      predict(a, ch.trans.data() + l * K * K, r, pred);
    }
    // backward, with the posteriors of each locus and the expected steps of each interval
    double beta[N], prev[N];
    std::fill(beta, beta + N, 1.0);
    run_counts cnt;
    const double keep = 1 - r.single - r.run, ps = r.single / (K - 1), pr = r.run / (K - 1);
    for (std::size_t l = n; l-- > 0;) {
      const double *a = alpha.data() + l * N;
      double z = 0, wrong = 0, lone = 0, runs = 0;
      for (int g = 0; g < K; ++g) {
        const double *x = a + g * W, *b = beta + g * W;
        z += x[0] * b[0];
        for (int c = 0; c < K; ++c) {
          lone += x[lone0 + c] * b[lone0 + c];
          runs += x[start0 + c] * b[start0 + c] + x[later0 + c] * b[later0 + c];
        }
      }
      wrong = lone + runs;
      z += wrong;
      const bool judged = ch.mask(l, calls[l * stride]) != 0;
      if (out.wrong) out.wrong[l] = judged ? wrong / z : NAN;  // one division per locus, only here
      if (out.lone) out.lone[l] = judged ? (wrong > 0 ? lone / wrong : 0) : NAN;
      if (l == 0) {
        if (out.counts) {  // the step from right into the first locus
          cnt.from_right += 1;
          cnt.to_single += lone / z;
          double st = 0;
          for (int g = 0; g < K; ++g)
            for (int c = 0; c < K; ++c) st += a[g * W + start0 + c] * beta[g * W + start0 + c];
          cnt.to_run += st / z;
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
        const double *y = eb + h * W;
        double sl = 0, ss = 0;
        for (int c = 0; c < K; ++c) {
          if (c == h) {
            u_s[h][c] = u_l[h][c] = y[0];
          } else {
            sl += y[lone0 + c];
            ss += y[start0 + c];
            u_s[h][c] = y[later0 + c];
            u_l[h][c] = r.rho * y[later0 + c] + (1 - r.rho) * y[0];
          }
        }
        to_lone[h] = ps * sl;
        to_start[h] = pr * ss;
        u_r[h] = keep * y[0] + to_lone[h] + to_start[h];
      }
      double ri[K];
      for (int g = 0; g < K; ++g) {
        const double *x = ap + g * W;
        double s = x[0];
        for (int c = 0; c < K; ++c) s += x[lone0 + c];
        ri[g] = s;
        double *p = prev + g * W;
        const double *tg = t + g * K;
        double b0 = 0;
        for (int h = 0; h < K; ++h) b0 += tg[h] * u_r[h];
        p[0] = b0;
        for (int c = 0; c < K; ++c) {
          double bs = 0, bl = 0;
          for (int h = 0; h < K; ++h) {
            bs += tg[h] * u_s[h][c];
            bl += tg[h] * u_l[h][c];
          }
          p[lone0 + c] = b0;
          p[start0 + c] = bs;
          p[later0 + c] = bl;
        }
      }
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
            for (int c = 0; c < K; ++c) la[c] += tg * ap[g * W + later0 + c];
          }
          cnt.from_right += in * u_r[h] * izp;
          cnt.to_single += in * to_lone[h] * izp;
          cnt.to_run += in * to_start[h] * izp;
          for (int c = 0; c < K; ++c) {
            if (c == h) continue;
            cnt.from_later += la[c] * u_l[h][c] * izp;
            cnt.stayed += la[c] * r.rho * eb[h * W + later0 + c] * izp;
          }
        }
      }
      if (out.recomb || out.pairs) {
        double rec = 0;
        for (int g = 0; g < K; ++g) {
          const double *x = ap + g * W;
          for (int h = 0; h < K; ++h) {
            double s = ri[g] * u_r[h];
            for (int c = 0; c < K; ++c) s += x[start0 + c] * u_s[h][c] + x[later0 + c] * u_l[h][c];
            s *= t[g * K + h] * izp;
            if (out.pairs) out.pairs[(l - 1) * K * K + std::size_t(g * K + h)] = s;
            // crossovers of the change: F2/IM classes 0, 1, 2 are a, h, b; CP bit 1 the father's
            // haplotype, bit 0 the mother's
            int x_over = K == 3 ? std::abs(g - h) : K == 4 ? ((g ^ h) & 1) + (((g ^ h) >> 1) & 1) : (g != h);
            rec += s * x_over;
          }
        }
        if (out.recomb) out.recomb[l - 1] = rec;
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
      return kernel<2>::run(ch, rates, calls, stride, out, alpha_, scale_);
    case 3:
      return kernel<3>::run(ch, rates, calls, stride, out, alpha_, scale_);
    default:
      return kernel<4>::run(ch, rates, calls, stride, out, alpha_, scale_);
  }
}

namespace {

run_rates bounded(run_rates r, double max_rho) {
  r.single = std::min(0.2, std::max(1e-7, r.single));
  r.run = std::min(0.2, std::max(1e-7, r.run));
  r.rho = std::min(max_rho, std::max(1e-4, r.rho));
  return r;
}

bool close(const run_rates &a, const run_rates &b, double tol) {
  auto near = [tol](double x, double y) { return std::fabs(x - y) <= tol * std::max(std::fabs(x), std::fabs(y)); };
  return near(a.single, b.single) && near(a.run, b.run) && near(a.rho, b.rho);
}

}  // namespace

learned_rates learn_rates(const cross &c, const std::vector<bool> &groups, const runhmm_params &p) {
  learned_rates out;
  run_rates r = bounded(p.start, p.max_rho);
  out.group.assign(c.groups.size(), r);
  if (p.fixed) {
    out.all = r;
    return out;
  }
  const ri_mating mating = p.ri_sib ? ri_mating::sib : ri_mating::selfing;
  std::vector<run_chain> chains(c.groups.size());
  for (std::size_t i = 0; i < c.groups.size(); ++i) {
    if (!groups[i] || c.groups[i].count < 2) continue;
    chains[i] = run_chain_of(c, c.groups[i], mating);
    set_distances(chains[i], c, c.groups[i], p.mapfn, p.spacing);
  }
  // the individuals of the sample, spread evenly over the cross
  std::vector<std::size_t> sample;
  const bool sampled = p.sample > 0 && c.nind > p.sample;
  for (std::size_t k = 0; k < (sampled ? p.sample : c.nind); ++k)
    sample.push_back(sampled ? k * c.nind / p.sample : k);
  std::vector<std::size_t> everyone(c.nind);
  for (std::size_t j = 0; j < c.nind; ++j) everyone[j] = j;

  // one E-step over the given individuals: the counts of each group
  auto estep = [&](const run_rates &rates, const std::vector<std::size_t> &who) {
    std::vector<run_counts> per(c.groups.size());
    for (std::size_t i = 0; i < c.groups.size(); ++i) {
      if (chains[i].nloci < 2) continue;
      std::mutex m;
      const std::uint8_t *base = c.row(c.groups[i].first);
      for_ranges(who.size(), p.threads, [&](std::size_t from, std::size_t to) {
        run_hmm h;
        run_counts cnt;
        run_outputs o;
        o.counts = &cnt;
        for (std::size_t k = from; k < to; ++k) h.run(chains[i], rates, base + who[k], c.nind, o);
        std::lock_guard<std::mutex> lock(m);
        per[i].add(cnt);
      });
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
  for (; it < p.iterations; ++it) {
    per = estep(r, sampled ? sample : everyone);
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
    per = estep(r, everyone);
    r = bounded(total(per).rates(r), p.max_rho);
  }
  out.all = r;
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
