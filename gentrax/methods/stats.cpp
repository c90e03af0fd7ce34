// Counts, tests and comparisons of gentrax stats (and of filter and plot qc, which use them).
#include "gentrax/methods/stats.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>

#include "gentrax/base/io.h"
#include "gentrax/base/text.h"
#include "gentrax/formats/xchrom.h"

namespace gx {

class_set genotype_classes(const cross &c) {
  class_set s;
  if (c.two_letter()) {
    for (std::uint8_t k : {0, 1, 2, 3, 4, 5, 6, 7, 8}) {
      s.codes.push_back(k);
      s.names.emplace_back(genotype_text(true, k));
    }
  } else {
    for (std::uint8_t k : {g_a, g_h, g_b, g_c, g_d}) {
      s.codes.push_back(k);
      s.names.emplace_back(genotype_text(false, k));
    }
  }
  return s;
}

// --- the chi-square distribution ---

// Regularized upper incomplete gamma function Q(a, x), by its series below a + 1 and its
// continued fraction above.
static double gamma_q(double a, double x) {
  if (x <= 0) return 1.0;
  const double lg = std::lgamma(a);
  if (x < a + 1) {
    double term = 1.0 / a, sum = term, ap = a;
    for (int n = 0; n < 100000; ++n) {
      ap += 1;
      term *= x / ap;
      sum += term;
      if (std::fabs(term) < std::fabs(sum) * 1e-16) break;
    }
    double lower = sum * std::exp(-x + a * std::log(x) - lg);
    return 1.0 - lower;
  }
  const double tiny = 1e-300;
  double b = x + 1 - a, cc = 1 / tiny, d = 1 / b, h = d;
  for (int i = 1; i < 100000; ++i) {
    double an = -i * (i - a);
    b += 2;
    d = an * d + b;
    if (std::fabs(d) < tiny) d = tiny;
    cc = b + an / cc;
    if (std::fabs(cc) < tiny) cc = tiny;
    d = 1 / d;
    double del = d * cc;
    h *= del;
    if (std::fabs(del - 1) < 1e-16) break;
  }
  return std::exp(-x + a * std::log(x) - lg) * h;
}

double chisq_upper(double x, int df) {
  if (df <= 0 || std::isnan(x)) return NAN;
  if (x <= 0) return 1.0;
  if (df == 1) return std::erfc(std::sqrt(x / 2));
  if (df == 2) return std::exp(-x / 2);
  return gamma_q(df / 2.0, x / 2);
}

void goodness_of_fit(const std::vector<long> &counts, const std::vector<double> &ratio, double &chisq,
                     int &df, double &p) {
  double n = 0, rsum = 0;
  for (long k : counts) n += double(k);
  for (double r : ratio) rsum += r;
  df = int(counts.size()) - 1;
  if (n <= 0 || df <= 0) {
    chisq = p = NAN;
    return;
  }
  chisq = 0;
  for (std::size_t i = 0; i < counts.size(); ++i) {
    double e = n * ratio[i] / rsum;
    double d = double(counts[i]) - e;
    chisq += d * d / e;
  }
  p = chisq_upper(chisq, df);
}

// --- per locus ---

// The 1:2:1 test of an F2 locus where some individuals are scored only as "not b" (d) or "not a"
// (c): the shares of individuals scored fully, as d and as c are fitted by EM under 1:2:1, and
// the five classes are compared with what that fit expects (2 degrees of freedom).
static void partly_known_test(long a, long h, long b, long d, long c, double &chisq, double &p) {
  const double dat[5] = {double(a), double(h), double(b), double(d), double(c)};
  const double n = dat[0] + dat[1] + dat[2] + dat[3] + dat[4];
  auto probs = [](const double g[3], double q[5]) {
    q[0] = 0.25 * (1 - g[1]);
    q[1] = 0.5 * g[0];
    q[2] = 0.25 * (1 - g[2]);
    q[3] = 0.75 * g[1];
    q[4] = 0.75 * g[2];
  };
  auto loglik = [&](const double g[3]) {
    double q[5], ll = 0;
    probs(g, q);
    for (int i = 0; i < 5; ++i) {
      if (dat[i] <= 0) continue;
      if (q[i] <= 0) return -HUGE_VAL;
      ll += dat[i] * std::log(q[i]);
    }
    return ll;
  };
  double g[3] = {(dat[0] + dat[1] + dat[2]) / n, dat[3] / n, dat[4] / n}, next[3];
  double ll = loglik(g);
  for (int it = 0; it < 10000; ++it) {
    double za = g[0] + g[2] > 0 ? dat[0] * g[2] / (g[0] + g[2]) : 0;
    double zb = g[0] + g[1] > 0 ? dat[2] * g[1] / (g[0] + g[1]) : 0;
    next[0] = (dat[0] + dat[1] + dat[2] - za - zb) / n;
    next[1] = (dat[3] + zb) / n;
    next[2] = (dat[4] + za) / n;
    double nll = loglik(next);
    std::memcpy(g, next, sizeof g);
    if (std::fabs(ll - nll) < 1e-6) break;
    ll = nll;
  }
  double q[5];
  probs(g, q);
  chisq = 0;
  for (int i = 0; i < 5; ++i) {
    double e = q[i] * n;
    if (e > 0) chisq += (dat[i] - e) * (dat[i] - e) / e;
  }
  p = chisq_upper(chisq, 2);
}

locus_stats count_locus(const cross &c, std::size_t l) {
  locus_stats s;
  const std::uint8_t *r = c.row(l);
  const std::uint8_t miss = c.missing();
  // each code into its class (the codes 0 to 9, missing 10, erroneous 11), counted in four
  // histograms at once so that runs of one code do not wait on each other
  struct buckets {
    std::uint8_t of[2][256];  // for one-letter and two-letter codes
  };
  static const buckets all = [] {
    buckets b{};
    for (int two = 0; two < 2; ++two)
      for (int g = 0; g < 256; ++g) b.of[two][g] = std::uint8_t(g == missing_code(two) ? 10 : g < 10 ? g : 11);
    return b;
  }();
  const std::uint8_t *bucket = all.of[miss == missing_code(true) ? 1 : 0];
  std::uint32_t h[4][12] = {};
  const std::size_t n = c.nind;
  std::size_t j = 0;
  for (; j + 4 <= n; j += 4) {
    ++h[0][bucket[r[j]]];
    ++h[1][bucket[r[j + 1]]];
    ++h[2][bucket[r[j + 2]]];
    ++h[3][bucket[r[j + 3]]];
  }
  for (; j < n; ++j) ++h[0][bucket[r[j]]];
  for (int k = 0; k < 12; ++k) {
    const long v = long(h[0][k]) + h[1][k] + h[2][k] + h[3][k];
    if (k == 10) {
      s.missing += v;
    } else if (k == 11) {
      s.missing += v;
      s.erroneous += v;
    } else {
      s.count[std::size_t(k)] += v;
      s.typed += v;
    }
  }
  std::vector<double> ratio;
  auto test = [&](std::initializer_list<std::uint8_t> codes, std::initializer_list<double> r, const char *text) {
    s.tested.assign(codes);
    ratio.assign(r);
    s.ratio = text;
  };
  if (c.two_letter()) {
    std::string seg = lower(c.loci[l].seg);
    if (seg == "abxab")
      test({0, 1, 2}, {1, 2, 1}, "1:2:1");
    else if (seg == "aaxab" || seg == "abxaa")
      test({0, 1}, {1, 1}, "1:1");
    else if (seg == "abxac")
      test({0, 1, 5, 7}, {1, 1, 1, 1}, "1:1:1:1");
    else if (seg == "abxcd")
      test({5, 6, 7, 8}, {1, 1, 1, 1}, "1:1:1:1");
  } else if (is_x_group(c, c.loci[l].group)) {
    test({g_a, g_h}, {1, 1}, "1:1");  // X as R/qtl holds it: two classes in either sex
  } else {
    const auto &n = s.count;
    switch (c.type) {
      case pop::F2:
      case pop::IM:
        if (n[g_h] == 0 && n[g_c] > 0 && n[g_d] == 0 && n[g_b] == 0)
          test({g_a, g_c}, {1, 3}, "1:3");
        else if (n[g_h] == 0 && n[g_d] > 0 && n[g_c] == 0 && n[g_a] == 0)
          test({g_b, g_d}, {1, 3}, "1:3");
        else if (n[g_c] == 0 && n[g_d] == 0)
          test({g_a, g_h, g_b}, {1, 2, 1}, "1:2:1");
        else {
          s.ratio = "1:2:1";
          s.tested = {g_a, g_h, g_b, g_d, g_c};
          partly_known_test(n[g_a], n[g_h], n[g_b], n[g_d], n[g_c], s.chisq, s.p);
          s.df = 2;
          return s;
        }
        break;
      case pop::BC1:
        test({g_a, g_h}, {1, 1}, "1:1");
        break;
      default:
        test({g_a, g_b}, {1, 1}, "1:1");
        break;
    }
  }
  if (!s.tested.empty()) {
    std::vector<long> counts;
    for (std::uint8_t k : s.tested) counts.push_back(s.count[k]);
    goodness_of_fit(counts, ratio, s.chisq, s.df, s.p);
    if (std::isnan(s.p)) s.df = 0;
  }
  return s;
}

std::vector<locus_stats> count_loci(const cross &c, unsigned threads) {
  std::vector<locus_stats> out(c.nloc());
  auto work = [&](std::size_t from, std::size_t to) {
    for (std::size_t l = from; l < to; ++l) out[l] = count_locus(c, l);
  };
  for_ranges(c.nloc(), threads, work, 256);
  return out;
}

// --- per individual ---

bool counts_crossovers(const cross &c) { return !c.two_letter(); }

namespace {

// The states a genotype allows, as a bit mask of 0 (a), 1 (h), 2 (b); 0 for none (missing).
struct xo_rules {
  std::uint8_t mask[256] = {};
  bool f2 = false;  // three states at distances |s - t|; else two states at distance 1
};

xo_rules rules_for(pop type) {
  xo_rules r;
  switch (type) {
    case pop::F2:
    case pop::IM:
      r.f2 = true;
      r.mask[g_a] = 1;
      r.mask[g_h] = 2;
      r.mask[g_b] = 4;
      r.mask[g_c] = 2 | 4;  // not a
      r.mask[g_d] = 1 | 2;  // not b
      break;
    case pop::BC1:
      r.mask[g_a] = 1;
      r.mask[g_h] = 2;
      break;
    default:
      r.mask[g_a] = 1;
      r.mask[g_b] = 4;
      break;
  }
  return r;
}

constexpr int xo_inf = INT_MAX / 4;

// The least-crossover recursion as a small automaton. Its state is the cost of ending in each of
// the three states less the least of them: 0, 1, 2 or unreachable (3), two bits each. The start
// (0, 0, 0) lets the first typed genotype cost nothing. A step adds the least cost and moves on.
struct xo_automaton {
  std::uint8_t next[64][16];
  std::uint8_t add[64][16];
  static constexpr std::uint8_t start = 0;
};

xo_automaton build_automaton(const xo_rules &r) {
  xo_automaton a{};
  for (int st = 0; st < 64; ++st)
    for (int v = 0; v < 16; ++v) {
      int cost[3];
      for (int t = 0; t < 3; ++t) {
        int c = st >> (2 * t) & 3;
        cost[t] = c == 3 ? xo_inf : c;
      }
      std::uint8_t mask = v < 15 ? r.mask[v] : 0;
      if (!mask || (cost[0] >= xo_inf && cost[1] >= xo_inf && cost[2] >= xo_inf)) {
        a.next[st][v] = std::uint8_t(st);
        a.add[st][v] = 0;
        continue;
      }
      int nc[3];
      for (int t = 0; t < 3; ++t) {
        nc[t] = xo_inf;
        if (!(mask >> t & 1)) continue;
        for (int s = 0; s < 3; ++s)
          if (cost[s] < xo_inf) nc[t] = std::min(nc[t], cost[s] + (r.f2 ? std::abs(s - t) : int(s != t)));
      }
      int least = std::min({nc[0], nc[1], nc[2]});
      int code = 0;
      for (int t = 0; t < 3; ++t) code |= (nc[t] >= xo_inf ? 3 : std::min(nc[t] - least, 2)) << (2 * t);
      a.next[st][v] = std::uint8_t(code);
      a.add[st][v] = std::uint8_t(least);
    }
  return a;
}

}  // namespace

long obligate_crossovers(pop type, const std::uint8_t *codes, std::size_t n, std::size_t stride) {
  const xo_automaton a = build_automaton(rules_for(type));
  std::uint8_t st = xo_automaton::start;
  long total = 0;
  for (std::size_t i = 0; i < n; ++i) {
    std::uint8_t v = codes[i * stride];
    v = v < 15 ? v : 15;
    total += a.add[st][v];
    st = a.next[st][v];
  }
  return total;
}

std::vector<individual_stats> count_individuals(const cross &c, unsigned threads) {
  const std::size_t nind = c.nind, ng = c.groups.size();
  std::vector<individual_stats> out(nind);
  const bool xo_counted = counts_crossovers(c);
  const bool two = c.two_letter();
  const std::uint8_t miss = c.missing();
  const xo_automaton automaton = build_automaton(rules_for(c.type));
  // het / homo by code
  std::uint8_t kind[256] = {};  // 1 het, 2 homo, 3 missing
  if (two) {
    kind[0] = kind[2] = 2;
    kind[1] = kind[5] = kind[6] = kind[7] = kind[8] = 1;
  } else {
    kind[g_a] = kind[g_b] = 2;
    kind[g_h] = 1;
  }
  for (int v = 0; v < 256; ++v)
    if (v == miss || v == g_error || v >= 10) kind[v] = 3;
  for (auto &s : out) s.crossovers.assign(ng, -1);
  // one step of the automaton in one table: the next state, and in the upper byte the crossovers added
  std::uint16_t step[64 * 16];
  for (int st = 0; st < 64; ++st)
    for (int v = 0; v < 16; ++v) step[st * 16 + v] = std::uint16_t(automaton.next[st][v] | automaton.add[st][v] << 8);
  auto work = [&](std::size_t from, std::size_t to) {
    const std::size_t n = to - from;
    // 32-bit states and counts, which stores of bytes cannot alias
    std::vector<std::uint32_t> state(n), xo(n), counts(4 * n);
    std::uint8_t kinds[256];
    std::uint16_t steps[64 * 16];
    std::memcpy(kinds, kind, sizeof kinds);
    std::memcpy(steps, step, sizeof steps);
    for (std::size_t g = 0; g < ng; ++g) {
      const group &gr = c.groups[g];
      const bool count_xo = xo_counted && !gr.unmapped;
      const bool x = is_x_group(c, int(g));  // a male's X is hemizygous: typed, neither het nor homo
      std::fill(state.begin(), state.end(), xo_automaton::start);
      std::fill(xo.begin(), xo.end(), 0);
      std::uint32_t *st = state.data(), *xp = xo.data(), *cnt = counts.data();
      for (std::size_t l = gr.first; l < gr.first + gr.count; ++l) {
        const std::uint8_t *r = c.row(l) + from;
        if (!x && count_xo) {  // the common case in one pass
          for (std::size_t j = 0; j < n; ++j) {
            const unsigned v = r[j];
            ++cnt[4 * j + kinds[v]];
            const unsigned e = steps[st[j] * 16 + (v < 15 ? v : 15)];
            st[j] = e & 0xff;
            xp[j] += e >> 8;
          }
          continue;
        }
        if (x) {  // a male's call counts as typed only
          for (std::size_t j = 0; j < n; ++j) {
            const std::uint8_t k = kinds[r[j]];
            ++cnt[4 * j + (k != 3 && (c.sexes[from + j] & sex_male) ? 0 : k)];
          }
        } else {
          for (std::size_t j = 0; j < n; ++j) ++cnt[4 * j + kinds[r[j]]];
        }
        if (count_xo)
          for (std::size_t j = 0; j < n; ++j) {
            const unsigned v = r[j];
            const unsigned e = steps[st[j] * 16 + (v < 15 ? v : 15)];
            st[j] = e & 0xff;
            xp[j] += e >> 8;
          }
      }
      if (count_xo)
        for (std::size_t j = 0; j < n; ++j) {
          out[from + j].crossovers[g] = long(xo[j]);
          out[from + j].total_crossovers += long(xo[j]);
        }
    }
    for (std::size_t j = 0; j < n; ++j) {
      individual_stats &s = out[from + j];
      s.het = counts[4 * j + 1];
      s.homo = counts[4 * j + 2];
      s.missing = counts[4 * j + 3];
      s.typed = long(counts[4 * j]) + s.het + s.homo;
    }
  };
  for_ranges(nind, threads, work, 64);
  return out;
}

// --- pairs of individuals ---

std::vector<individual_pair> similar_individuals(const cross &c, double min_share, unsigned threads) {
  const std::size_t nind = c.nind, nloc = c.nloc();
  const std::size_t words = (nloc + 63) / 64;
  class_set cls = genotype_classes(c);
  // the classes that occur, each a bit set over the loci per individual
  std::vector<std::uint8_t> used;
  {
    bool seen[256] = {};
    for (std::uint8_t v : c.geno) seen[v] = true;
    for (std::uint8_t k : cls.codes)
      if (seen[k]) used.push_back(k);
  }
  const std::size_t nk = used.size();
  std::uint8_t slot[256];
  std::memset(slot, 0xff, sizeof slot);
  for (std::size_t k = 0; k < nk; ++k) slot[used[k]] = std::uint8_t(k);
  // layout: individual, then class, then word; class nk is "typed"
  const std::size_t per_ind = (nk + 1) * words;
  std::vector<std::uint64_t> bits(nind * per_ind);
  for (std::size_t l = 0; l < nloc; ++l) {
    const std::uint8_t *r = c.row(l);
    const std::size_t w = l / 64;
    const std::uint64_t b = std::uint64_t(1) << (l % 64);
    for (std::size_t j = 0; j < nind; ++j) {
      std::uint8_t k = slot[r[j]];
      if (k == 0xff) continue;
      std::uint64_t *p = &bits[j * per_ind];
      p[k * words + w] |= b;
      p[nk * words + w] |= b;
    }
  }
  std::vector<std::vector<individual_pair>> found(std::max(1u, threads));
  auto work = [&](unsigned t) {
    for (std::size_t i = t; i < nind; i += found.size()) {
      const std::uint64_t *a = &bits[i * per_ind];
      for (std::size_t j = i + 1; j < nind; ++j) {
        const std::uint64_t *b = &bits[j * per_ind];
        long both = 0, agree = 0;
        for (std::size_t w = 0; w < words; ++w) both += __builtin_popcountll(a[nk * words + w] & b[nk * words + w]);
        if (both == 0) continue;
        for (std::size_t k = 0; k < nk; ++k)
          for (std::size_t w = 0; w < words; ++w) agree += __builtin_popcountll(a[k * words + w] & b[k * words + w]);
        if (double(agree) > min_share * double(both)) found[t].push_back({i, j, both, agree});
      }
    }
  };
  // one stripe of individuals a thread (the pairs of early individuals are the most)
  for_ranges(found.size(), unsigned(found.size()), [&](std::size_t from, std::size_t to) {
    for (std::size_t t = from; t < to; ++t) work(unsigned(t));
  });
  std::vector<individual_pair> all;
  for (auto &f : found) all.insert(all.end(), f.begin(), f.end());
  std::sort(all.begin(), all.end(), [](const individual_pair &x, const individual_pair &y) {
    return x.first != y.first ? x.first < y.first : x.second < y.second;
  });
  return all;
}

// --- identical loci ---

std::vector<std::vector<std::size_t>> identical_loci(const cross &c, unsigned threads) {
  const std::size_t n = c.nind, nloc = c.nloc();
  auto hash_row = [&](std::size_t l) {
    // eight genotypes at a time, mixed by multiplication and rotation
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
    const std::uint8_t *r = c.row(l);
    std::size_t j = 0;
    for (; j + 8 <= n; j += 8) {
      std::uint64_t w;
      std::memcpy(&w, r + j, 8);
      h = (h ^ w) * 0xFF51AFD7ED558CCDull;
      h ^= h >> 29;
    }
    for (; j < n; ++j) h = (h ^ r[j]) * 0x100000001B3ull;
    return h ^ (h >> 32);
  };
  // the hash of every row with its locus, sorted: loci with equal rows stand together
  struct keyed {
    std::uint64_t hash;
    std::size_t locus;
    bool operator<(const keyed &o) const { return hash != o.hash ? hash < o.hash : locus < o.locus; }
  };
  std::vector<keyed> keys(nloc);
  for_ranges(
      nloc, threads,
      [&](std::size_t from, std::size_t to) {
        for (std::size_t l = from; l < to; ++l) keys[l] = {hash_row(l), l};
      },
      4096);
  std::sort(keys.begin(), keys.end());
  std::vector<std::vector<std::size_t>> out;
  for (std::size_t i = 0; i < nloc;) {
    std::size_t k = i + 1;
    while (k < nloc && keys[k].hash == keys[i].hash) ++k;
    if (k - i > 1) {
      const std::size_t from = out.size();
      for (std::size_t x = i; x < k; ++x) {
        const std::size_t l = keys[x].locus;
        std::size_t s = from;
        while (s < out.size() && n > 0 && std::memcmp(c.row(out[s][0]), c.row(l), n) != 0) ++s;  // no individuals: every row is empty
        if (s == out.size()) out.push_back({l});
        else out[s].push_back(l);
      }
      // sets of one locus only shared a hash
      out.erase(std::remove_if(out.begin() + std::ptrdiff_t(from), out.end(),
                               [](const std::vector<std::size_t> &v) { return v.size() < 2; }),
                out.end());
    }
    i = k;
  }
  std::sort(out.begin(), out.end(),
            [](const std::vector<std::size_t> &x, const std::vector<std::size_t> &y) { return x[0] < y[0]; });
  return out;
}

std::string group_label(const cross &c, int g) {
  if (g < 0 || std::size_t(g) >= c.groups.size()) return "";
  const group &gr = c.groups[std::size_t(g)];
  if (gr.unmapped) return "unmapped";
  if (!gr.name.empty()) return gr.name;
  return std::to_string(gr.number);
}

}  // namespace gx
