// Pairwise recombination fractions. For a pair of loci the individuals typed at both fall into
// the cells of a small table (class at the first locus x class at the second), counted by
// popcount over the packed bits. The probability of a cell is a polynomial of degree two in the
// fraction r (a sum over the true genotypes its classes allow of P(g1) P(g2 | g1, r)), so the
// log-likelihood and its first two derivatives come from the cell counts alone and the maximum
// is found by Newton steps kept inside a bracket. For the two-class types (BC1, DH, HAP, RI) the
// maximum is the share of recombinants.
#include "gentrax/methods/linkage_rf.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace gx {

namespace {

// p(r) = a + b r + c r^2 for one pair of classes, and whether it tells anything about r
// and the expected recombinations of the cell times its probability, qa + qb r + qc r^2
struct cell_poly {
  double a = 0, b = 0, c = 0;
  double qa = 0, qb = 0, qc = 0;
  bool informative = false;
};

// the probability of a cell at r, or (recombinations = true) that times its expected
// recombinations
double cell_prob(int nstates, const std::array<double, 4> &init, unsigned m1, unsigned m2, double r,
                 bool recombinations = false) {
  double t[16];
  transition(nstates, r, t);
  double p = 0;
  for (int g1 = 0; g1 < nstates; ++g1) {
    if (!((m1 >> g1) & 1)) continue;
    for (int g2 = 0; g2 < nstates; ++g2) {
      if (!((m2 >> g2) & 1)) continue;
      double w = t[g1 * nstates + g2];
      if (recombinations) {
        if (nstates == 2) w *= g1 != g2;
        else if (nstates == 4) w *= __builtin_popcount(unsigned(g1 ^ g2));
        else if (g1 == 1 && g2 == 1) w = 2 * r * r;  // h to h: both gametes recombinant
        else w *= std::abs(g1 - g2);
      }
      p += init[std::size_t(g1)] * w;
    }
  }
  return p;
}

// the 16 x 16 table of cell polynomials of a model, made once per packing
struct poly_table {
  std::array<cell_poly, 256> cells;
};

poly_table make_polys(int nstates, const std::array<double, 4> &init) {
  poly_table pt;
  for (unsigned m1 = 1; m1 < 16; ++m1)
    for (unsigned m2 = 1; m2 < 16; ++m2) {
      double p0 = cell_prob(nstates, init, m1, m2, 0), ph = cell_prob(nstates, init, m1, m2, 0.5),
             p1 = cell_prob(nstates, init, m1, m2, 1);
      cell_poly &cp = pt.cells[m1 * 16 + m2];
      cp.c = 2 * (p1 + p0 - 2 * ph);
      cp.b = p1 - p0 - cp.c;
      cp.a = p0;
      double q0 = cell_prob(nstates, init, m1, m2, 0, true), qh = cell_prob(nstates, init, m1, m2, 0.5, true),
             q1 = cell_prob(nstates, init, m1, m2, 1, true);
      cp.qc = 2 * (q1 + q0 - 2 * qh);
      cp.qb = q1 - q0 - cp.qc;
      cp.qa = q0;
      // as R/qtl judges a pair: the log-probability differs between r = 1/2 and r = 1e-12
      double tiny = cell_prob(nstates, init, m1, m2, 1e-12);
      cp.informative = ph > 0 && (tiny <= 0 || std::fabs(std::log(ph) - std::log(tiny)) > 1e-12);
    }
  return pt;
}

const poly_table &polys(int nstates) {
  static const poly_table two = make_polys(2, {0.5, 0.5, 0, 0});
  static const poly_table three = make_polys(3, {0.25, 0.5, 0.25, 0});
  static const poly_table four = make_polys(4, {0.25, 0.25, 0.25, 0.25});
  return nstates == 2 ? two : nstates == 3 ? three : four;
}

GX_POPCOUNT_CLONES std::size_t popcount_and(const std::uint64_t *x, const std::uint64_t *y, std::size_t words) {
  std::size_t n = 0;
  for (std::size_t w = 0; w < words; ++w) n += std::size_t(__builtin_popcountll(x[w] & y[w]));
  return n;
}

struct table_cell {
  double n;
  const cell_poly *p;
};

// the slope of the log-likelihood and its derivative at r
void slope(const table_cell *cells, int k, double r, double &f, double &df) {
  f = df = 0;
  for (int i = 0; i < k; ++i) {
    const cell_poly &q = *cells[i].p;
    double p = q.a + r * (q.b + r * q.c), d = q.b + 2 * q.c * r;
    if (p <= 0) {
      // a cell with calls that r cannot give: the likelihood falls to nothing here
      f += d >= 0 ? 1e300 : -1e300;
      continue;
    }
    f += cells[i].n * d / p;
    df += cells[i].n * (2 * q.c * p - d * d) / (p * p);
  }
}

// the root of the slope in [lo, hi] where it is positive at lo and negative at hi
double root(const table_cell *cells, int k, double lo, double hi) {
  double r = 0.5 * (lo + hi);
  for (int it = 0; it < 200; ++it) {
    double f, df;
    slope(cells, k, r, f, df);
    if (f > 0)
      lo = r;
    else if (f < 0)
      hi = r;
    else
      return r;
    double next = df < 0 ? r - f / df : 0.5 * (lo + hi);
    if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
    if (std::fabs(next - r) < 1e-14 || hi - lo < 1e-14) return next;
    r = next;
  }
  return r;
}

// R/qtl's EM from 0.01 where the maximum is at 0: it creeps towards 0 and stops when a step is
// below 1e-6 x (r + 1e-4), short of it; its stopping point is given, as est.rf gives it
double em_towards_zero(const table_cell *cells, int k, double meioses) {
  double total = 0;
  for (int i = 0; i < k; ++i) total += cells[i].n;
  double r = 0.01;
  const double tol = 1e-6;
  for (int it = 0; it < 10000; ++it) {
    double e = 0;
    for (int i = 0; i < k; ++i) {
      const cell_poly &q = *cells[i].p;
      double p = q.a + r * (q.b + r * q.c);
      if (p > 0) e += cells[i].n * (q.qa + r * (q.qb + r * q.qc)) / p;
    }
    double next = e / (meioses * total);
    if (std::fabs(next - r) < tol * (r + tol * 100)) break;
    r = next;
  }
  return r;
}

rf_pair solve(const table_cell *cells, int k, double max_rf, double meioses) {
  rf_pair out;
  bool informative = false;
  for (int i = 0; i < k; ++i) informative |= cells[i].p->informative;
  if (!informative) return out;
  // the EM of R/qtl starts at 0.01 and climbs to the nearest maximum; the same maximum here
  double f, df, r;
  const double lo = 1e-12, hi = 1 - 1e-12;
  slope(cells, k, 0.01, f, df);
  if (f > 0) {
    double fm;
    slope(cells, k, 0.5, fm, df);
    if (fm <= 0) {
      r = root(cells, k, 0.01, 0.5);
    } else {
      double fh;
      slope(cells, k, hi, fh, df);
      r = fh <= 0 ? root(cells, k, 0.5, hi) : 1.0;
    }
  } else if (f < 0) {
    double fl;
    slope(cells, k, lo, fl, df);
    r = fl <= 0 ? em_towards_zero(cells, k, meioses) : root(cells, k, lo, 0.01);
  } else {
    r = 0.01;
  }
  out.rf = r;
  if (r > max_rf) return out;
  double lod = 0;
  for (int i = 0; i < k; ++i) {
    const cell_poly &q = *cells[i].p;
    double p = q.a + r * (q.b + r * q.c), ph = q.a + 0.5 * (q.b + 0.5 * q.c);
    if (p > 0 && ph > 0) lod += cells[i].n * (std::log10(p) - std::log10(ph));
  }
  out.lod = lod;
  return out;
}

char lower(char ch) { return char(std::tolower(static_cast<unsigned char>(ch))); }

// a CP locus with a segregation type but no phase: phases 0 for a parent with two alleles, "-"
// for one with two equal ones, so that the masks can be made; the pairs then try all four
bool cp_masks_any_phase(const locus &l, std::array<std::uint8_t, 10> &mask, bool &phase_known) {
  phase_known = cp_locus_masks(l, mask);
  if (phase_known) return true;
  if (l.seg.size() != 5 || lower(l.seg[2]) != 'x') return false;
  locus t = l;
  t.phase = std::string(1, lower(l.seg[0]) == lower(l.seg[1]) ? '-' : '0') +
            std::string(1, lower(l.seg[3]) == lower(l.seg[4]) ? '-' : '0');
  return cp_locus_masks(t, mask);
}

unsigned flip_mask(unsigned m, unsigned flip) {
  unsigned out = 0;
  for (unsigned s = 0; s < 4; ++s)
    if ((m >> s) & 1) out |= 1u << (s ^ flip);
  return out;
}

}  // namespace

std::string rf_unsupported(const cross &c) {
  if (c.nind == 0) return "the file holds no individuals";
  return "";
}

linkage_data pack_loci(const cross &c, const std::vector<std::size_t> &which) {
  linkage_data d;
  d.type = c.type;
  d.generation = c.generation;
  d.nind = c.nind;
  d.words = (c.nind + 63) / 64;
  if (which.empty()) {
    d.loci.resize(c.nloc());
    for (std::size_t l = 0; l < c.nloc(); ++l) d.loci[l] = l;
  } else {
    d.loci = which;
  }
  const std::size_t n = d.loci.size(), W = d.words;
  hmm_cross m;
  if (c.type == pop::CP) {
    d.nstates = 4;
    d.init = {0.25, 0.25, 0.25, 0.25};
  } else {
    m = one_letter_model(c.type, c.type == pop::BC1 && backcross_to_b(c));
    d.nstates = m.nstates;
    d.init = m.init;
    d.two_class = m.nstates == 2;
  }
  d.slots.resize(n);
  if (d.two_class) {
    d.bits.assign(n * 2 * W, 0);
    d.typed.assign(n * W, 0);
  }
  std::vector<std::uint8_t> class_of(10);
  for (std::size_t k = 0; k < n; ++k) {
    const locus &l = c.loci[d.loci[k]];
    std::array<std::uint8_t, 10> mask = m.mask;
    linkage_data::slot &s = d.slots[k];
    bool phase_known = true;
    if (c.type == pop::CP) {
      if (!cp_masks_any_phase(l, mask, phase_known)) mask.fill(0);
      s.phase_known = phase_known;
      if (!phase_known) d.cp_phase_free = true;
    } else if ((c.type == pop::DH || c.type == pop::HAP) && l.phase == "1") {
      std::swap(mask[g_a], mask[g_b]);
    }
    const std::uint8_t *row = c.row(d.loci[k]);
    if (d.two_class) {
      s.nclass = 2;
      s.mask = {1, 2};
      s.first = k * 2 * W;
      std::uint64_t *b0 = d.bits.data() + s.first, *b1 = b0 + W, *t = d.typed.data() + k * W;
      for (std::size_t j = 0; j < c.nind; ++j) {
        std::uint8_t g = row[j];
        unsigned mk = g < 10 ? mask[g] : 0;
        if (mk == 1) b0[j >> 6] |= std::uint64_t(1) << (j & 63);
        if (mk == 2) b1[j >> 6] |= std::uint64_t(1) << (j & 63);
      }
      for (std::size_t w = 0; w < W; ++w) t[w] = b0[w] | b1[w];
      continue;
    }
    // the classes this locus uses, in the order of their first code
    std::fill(class_of.begin(), class_of.end(), 0xff);
    std::vector<bool> seen(10, false);
    for (std::size_t j = 0; j < c.nind; ++j)
      if (row[j] < 10 && mask[row[j]]) seen[row[j]] = true;
    for (int code = 0; code < 10; ++code) {
      if (!seen[std::size_t(code)]) continue;
      std::uint8_t mk = mask[std::size_t(code)];
      int found = -1;
      for (int q = 0; q < s.nclass; ++q)
        if (s.mask[std::size_t(q)] == mk) found = q;
      if (found < 0) {
        found = s.nclass;
        s.mask[s.nclass++] = mk;
      }
      class_of[std::size_t(code)] = std::uint8_t(found);
    }
    s.first = d.bits.size();
    d.bits.resize(d.bits.size() + std::size_t(s.nclass) * W, 0);
    std::uint64_t *b = d.bits.data() + s.first;
    for (std::size_t j = 0; j < c.nind; ++j) {
      std::uint8_t g = row[j];
      if (g < 10 && class_of[g] != 0xff) b[class_of[g] * W + (j >> 6)] |= std::uint64_t(1) << (j & 63);
    }
  }
  return d;
}

GX_POPCOUNT_CLONES void count_two_class(const linkage_data &d, std::size_t i, std::size_t j, std::size_t &rec,
                                        std::size_t &n) {
  const std::size_t W = d.words;
  const std::uint64_t *a0 = d.bits.data() + d.slots[i].first, *a1 = a0 + W;
  const std::uint64_t *b0 = d.bits.data() + d.slots[j].first, *b1 = b0 + W;
  const std::uint64_t *ta = d.typed.data() + i * W, *tb = d.typed.data() + j * W;
  rec = n = 0;
  for (std::size_t w = 0; w < W; ++w) {
    n += std::size_t(__builtin_popcountll(ta[w] & tb[w]));
    rec += std::size_t(__builtin_popcountll((a0[w] & b1[w]) | (a1[w] & b0[w])));
  }
}

rf_pair estimate_pair(const linkage_data &d, std::size_t i, std::size_t j) { return estimate_pair(d, i, j, 2.0); }

rf_pair estimate_pair(const linkage_data &d, std::size_t i, std::size_t j, double max_rf) {
  rf_pair out;
  if (d.two_class) {
    std::size_t rec, n;
    count_two_class(d, i, j, rec, n);
    if (n == 0) return out;
    double r = double(rec) / double(n);
    out.rf = r;
    if (r > max_rf) return out;
    double lod = double(n) * std::log10(2.0);
    if (rec > 0) lod += double(rec) * std::log10(r);
    if (rec < n) lod += double(n - rec) * std::log10(1 - r);
    out.lod = lod;
    return out;
  }
  const linkage_data::slot &si = d.slots[i], &sj = d.slots[j];
  if (si.nclass == 0 || sj.nclass == 0) return out;
  const poly_table &pt = polys(d.nstates);
  const std::size_t W = d.words;
  double counts[81];
  int k = 0;
  for (int a = 0; a < si.nclass; ++a)
    for (int b = 0; b < sj.nclass; ++b)
      counts[k++] = double(popcount_and(d.bits.data() + si.first + std::size_t(a) * W,
                                        d.bits.data() + sj.first + std::size_t(b) * W, W));
  table_cell cells[81];
  // CP without known phases: the phase of the second locus against the first is the one of the
  // four (each parent's haplotypes as given or swapped) with the largest likelihood
  unsigned flips = d.type == pop::CP && !(si.phase_known && sj.phase_known) ? 4 : 1;
  bool have = false;
  for (unsigned flip = 0; flip < flips; ++flip) {
    int nc = 0;
    k = 0;
    for (int a = 0; a < si.nclass; ++a)
      for (int b = 0; b < sj.nclass; ++b, ++k) {
        if (counts[k] == 0) continue;
        unsigned mb = flip_mask(sj.mask[std::size_t(b)], flip);
        cells[nc++] = {counts[k], &pt.cells[si.mask[std::size_t(a)] * 16 + mb]};
      }
    rf_pair p = solve(cells, nc, flips > 1 ? 2.0 : max_rf, d.nstates == 2 ? 1 : 2);
    if (std::isnan(p.rf)) continue;
    // a phase and its swap give r and 1 - r alike: the one at 1/2 or below is taken
    bool below = p.rf <= 0.5, out_below = out.rf <= 0.5;
    if (!have || (below && !out_below) || (below == out_below && p.lod > out.lod)) out = p;
    have = true;
  }
  if (flips > 1 && have && out.rf > max_rf) out.lod = 0;
  return out;
}

double meiosis_r(pop type, int generation, ri_mating mating, double R) {
  if (!(R > 0)) return 0;
  double r = R;
  if (type == pop::RI) {
    r = mating == ri_mating::selfing ? (R >= 0.5 ? 0.5 : R / (2 * (1 - R)))
                                     : (R >= 2.0 / 3 ? 0.5 : R / (4 - 6 * R));
  } else if (type == pop::IM && generation > 2) {
    double lo = 0, hi = 0.5;
    for (int it = 0; it < 100; ++it) {
      double mid = 0.5 * (lo + hi);
      (effective_r(type, generation, mating, mid) < R ? lo : hi) = mid;
    }
    r = 0.5 * (lo + hi);
  }
  return std::min(0.5, r);
}

double haldane_cm(double r) { return -50.0 * std::log(1 - 2 * std::min(r, 0.4999)); }
double kosambi_cm(double r) {
  r = std::min(r, 0.4999);
  return 25.0 * std::log((1 + 2 * r) / (1 - 2 * r));
}

std::vector<std::size_t> identical_calls(const linkage_data &d) {
  const std::size_t n = d.size(), W = d.words;
  std::vector<std::size_t> first(n);
  std::unordered_map<std::uint64_t, std::vector<std::size_t>> seen;
  auto words_of = [&](std::size_t k) { return std::size_t(d.slots[k].nclass) * W; };
  auto same = [&](std::size_t x, std::size_t y) {
    const auto &a = d.slots[x], &b = d.slots[y];
    if (a.nclass != b.nclass || a.mask != b.mask) return false;
    return std::memcmp(d.bits.data() + a.first, d.bits.data() + b.first, words_of(x) * 8) == 0;
  };
  for (std::size_t k = 0; k < n; ++k) {
    const auto &s = d.slots[k];
    std::uint64_t h = 1469598103934665603ull ^ s.nclass;
    for (std::size_t q = 0; q < s.nclass; ++q) h = (h ^ s.mask[q]) * 1099511628211ull;
    for (std::size_t w = 0; w < words_of(k); ++w) h = (h ^ d.bits[s.first + w]) * 1099511628211ull;
    first[k] = k;
    if (s.nclass == 0) continue;  // a locus that takes no part is no copy of another
    auto &list = seen[h];
    for (std::size_t o : list)
      if (same(o, k)) {
        first[k] = o;
        break;
      }
    if (first[k] == k) list.push_back(k);
  }
  return first;
}

}  // namespace gx
