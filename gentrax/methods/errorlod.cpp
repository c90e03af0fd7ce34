// Genotyping-error LODs (Lincoln and Lander): for every observed genotype, the odds that it is
// wrong given the other genotypes of the same individual on the group, over the odds of an error
// before anything is seen. The other genotypes count as (almost) free of errors (probability
// 1e-12), the judged one as wrong with the given probability; the states before and after each
// locus come from one backward and one forward pass per individual, so each point costs a few
// products and the whole group is linear in loci x individuals.
#include "gentrax/methods/errorlod.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "gentrax/methods/hmm_cross.h"
#include "gentrax/base/io.h"

namespace gx {

namespace {

constexpr double near_certain = 1e-12;  // error probability of the genotypes not judged

}  // namespace

bool has_distances(const cross &c, const group &g) {
  const locus *l = c.loci.data() + g.first;
  bool order_only = g.count >= 3 && l[0].position == 0;
  bool all_equal = true;
  for (std::size_t i = 0; i < g.count; ++i) {
    if (!std::isfinite(l[i].position)) return false;
    if (l[i].position != l[0].position) all_equal = false;
    if (i > 0 && l[i].position != 1) order_only = false;
  }
  return !all_equal && !order_only;
}

namespace {

struct chain {
  int nstates = 2;
  std::array<double, 4> init{};
  std::vector<double> trans;                       // (count - 1) x nstates x nstates
  std::vector<std::array<std::uint8_t, 10>> masks;  // per locus (CP) or one for all
  bool per_locus = false;
  // emission of each state for each set of allowed states (index = mask), with the judged
  // genotype's error probability and with the near-certain one; the prior odds factor
  std::array<std::array<double, 4>, 16> em_judged{}, em_other{};
  std::array<double, 16> odds_factor{};
};

// The emission of one observation: a true genotype among those allowed gives it with 1 - e, any
// other with e; in the F2 and IM models a full code comes from each of the two other genotypes
// with e/2, and a code that allows two of the three genotypes (c, d) from them with 1 - e/2 and
// from the third with e. odds_factor = (1 - e_code) / e_code, the inverse prior odds of an error.
void fill_emissions(chain &ch, bool f2_partial, double e, std::array<std::array<double, 4>, 16> &em,
                    std::array<double, 16> *odds) {
  for (int m = 0; m < 16; ++m) {
    int allowed = __builtin_popcount(unsigned(m));
    double in = 1 - e, out = e, ratio = (1 - e) / e;
    if (ch.nstates == 3) {
      if (allowed == 2 && f2_partial) {
        in = 1 - e / 2;
        ratio = (1 - e / 2) / (e / 2);
      } else {
        out = e / 2;
      }
    }
    for (int v = 0; v < 4; ++v) em[m][std::size_t(v)] = m == 0 ? 1.0 : ((m >> v) & 1) ? in : out;
    if (odds) (*odds)[std::size_t(m)] = ratio;
  }
}

// The LODs of individuals [j0, j1) into lod[l * nind + j]; with `each`, into lod[l] instead, and
// each(j, lod) is called once the individual's LODs are in.
template <int S>
void run(const cross &c, const group &g, const chain &ch, std::size_t j0, std::size_t j1, double *lod,
         const std::function<void(std::size_t, const double *)> *each = nullptr) {
  const std::size_t n = g.count, nind = c.nind;
  std::vector<double> beta(n * S);
  const std::uint8_t *geno = c.row(g.first);
  auto mask_of = [&](std::size_t l, std::uint8_t code) -> unsigned {
    if (code >= 10) return 0;
    return ch.masks[ch.per_locus ? l : 0][code];
  };
  for (std::size_t j = j0; j < j1; ++j) {
    // backward: beta[l][v] is proportional to P(genotypes after l | state v at l)
    double *b = beta.data() + (n - 1) * S;
    for (int v = 0; v < S; ++v) b[v] = 1;
    for (std::size_t l = n - 1; l-- > 0;) {
      const double *next = beta.data() + (l + 1) * S;
      double *cur = beta.data() + l * S;
      const double *t = ch.trans.data() + l * S * S;
      const auto &em = ch.em_other[mask_of(l + 1, geno[(l + 1) * nind + j])];
      double w[S], sum = 0;
      for (int v = 0; v < S; ++v) w[v] = em[std::size_t(v)] * next[v];
      for (int v = 0; v < S; ++v) {
        double s = 0;
        for (int u = 0; u < S; ++u) s += t[v * S + u] * w[u];
        cur[v] = s;
        sum += s;
      }
      for (int v = 0; v < S; ++v) cur[v] /= sum;
    }
    // forward: a[v] is proportional to P(state v at l, genotypes before l)
    double a[S];
    for (int v = 0; v < S; ++v) a[v] = ch.init[std::size_t(v)];
    for (std::size_t l = 0; l < n; ++l) {
      unsigned m = mask_of(l, geno[l * nind + j]);
      const double *bl = beta.data() + l * S;
      double &out = each ? lod[l] : lod[l * nind + j];
      if (m == 0) {
        out = NAN;
      } else {
        const auto &ej = ch.em_judged[m];
        double p_in = 0, p_out = 0;
        for (int v = 0; v < S; ++v) {
          double q = a[v] * ej[std::size_t(v)] * bl[v];
          if ((m >> v) & 1)
            p_in += q;
          else
            p_out += q;
        }
        double ratio = p_out / p_in * ch.odds_factor[m];
        out = ratio < 1e-12 ? -12.0 : std::log10(ratio);
      }
      if (l + 1 == n) break;
      const auto &eo = ch.em_other[m];
      const double *t = ch.trans.data() + l * S * S;
      double w[S], next[S], sum = 0;
      for (int v = 0; v < S; ++v) w[v] = a[v] * eo[std::size_t(v)];
      for (int u = 0; u < S; ++u) {
        double s = 0;
        for (int v = 0; v < S; ++v) s += w[v] * t[v * S + u];
        next[u] = s;
        sum += s;
      }
      for (int u = 0; u < S; ++u) a[u] = next[u] / sum;
    }
    if (each) (*each)(j, lod);
  }
}

}  // namespace

std::string errorlod_unsupported(const cross &c, const group &g) { return errorlod_unsupported(c, g, {}); }

std::string errorlod_unsupported(const cross &c, const group &g, const errorlod_params &p) {
  if (g.count < 2) return "";  // nothing to compare with: no LODs, nothing removed
  if (g.unmapped) return "unmapped loci have no order on a map; the error-LOD method judges linkage groups only";
  if (!has_distances(c, g) && !(p.spacing > 0))
    return "no map distances (a position unknown, all positions equal, or only the order of the loci); "
           "give a map with --map FILE, or an assumed distance between neighbouring loci with --spacing CM";
  if (c.type == pop::CP) {
    std::array<std::uint8_t, 10> m;
    bool any = false;
    for (std::size_t l = g.first; l < g.first + g.count && !any; ++l) any = cp_locus_masks(c.loci[l], m);
    if (!any)
      return "no locus with a segregation type and a linkage phase ({00}, {01}, {10}, {11}, {-0}, {0-}, ...); "
             "the error-LOD model of a CP family needs the phases";
  }
  return "";
}

namespace {

// The chain of group g (at least 2 loci, a model for its type).
chain make_chain(const cross &c, const group &g, const errorlod_params &p) {
  const std::size_t n = g.count;
  chain ch;
  bool f2_partial = false;
  if (c.type == pop::CP) {
    ch.nstates = 4;
    ch.init = {0.25, 0.25, 0.25, 0.25};
    ch.per_locus = true;
    ch.masks.resize(n);
    for (std::size_t l = 0; l < n; ++l) cp_locus_masks(c.loci[g.first + l], ch.masks[l]);
  } else {
    hmm_cross m = one_letter_model(c.type, c.type == pop::BC1 && backcross_to_b(c));
    ch.nstates = m.nstates;
    ch.init = m.init;
    ch.masks.push_back(m.mask);
    f2_partial = m.f2_partial;
    // DH and HAP: a locus of phase {1} is scored the other way round (its a is the b of the group)
    if (c.type == pop::DH || c.type == pop::HAP) {
      bool any = false;
      for (std::size_t l = 0; l < n && !any; ++l) any = c.loci[g.first + l].phase == "1";
      if (any) {
        ch.per_locus = true;
        ch.masks.assign(n, m.mask);
        for (std::size_t l = 0; l < n; ++l)
          if (c.loci[g.first + l].phase == "1") std::swap(ch.masks[l][g_a], ch.masks[l][g_b]);
      }
    }
  }
  // as R/qtl: an error probability of 0 would divide 0 by 0, one above 1/2 means nothing
  double e = std::isnan(p.error_prob) ? 0.01 : std::min(0.5, std::max(1e-50, p.error_prob));
  fill_emissions(ch, f2_partial, e, ch.em_judged, &ch.odds_factor);
  fill_emissions(ch, f2_partial, near_certain, ch.em_other, nullptr);
  const int S = ch.nstates;
  ch.trans.resize((n - 1) * std::size_t(S * S));
  bool distances = has_distances(c, g);
  ri_mating mating = p.ri_sib ? ri_mating::sib : ri_mating::selfing;
  for (std::size_t l = 0; l + 1 < n; ++l) {
    double d = distances ? std::fabs(c.loci[g.first + l + 1].position - c.loci[g.first + l].position) : p.spacing;
    double r = p.mapfn == map_function::kosambi ? kosambi_r(d) : haldane_r(d);
    transition(S, effective_r(c.type, c.generation, mating, r), ch.trans.data() + l * std::size_t(S * S));
  }
  return ch;
}

void run_any(const cross &c, const group &g, const chain &ch, std::size_t j0, std::size_t j1, double *lod,
             const std::function<void(std::size_t, const double *)> *each) {
  if (ch.nstates == 2)
    run<2>(c, g, ch, j0, j1, lod, each);
  else if (ch.nstates == 3)
    run<3>(c, g, ch, j0, j1, lod, each);
  else
    run<4>(c, g, ch, j0, j1, lod, each);
}

}  // namespace

void errorlod_group(const cross &c, const group &g, const errorlod_params &p, double *lod) {
  const std::size_t n = g.count, nind = c.nind;
  std::fill(lod, lod + n * nind, NAN);
  if (n < 2 || nind == 0 || !errorlod_unsupported(c, g, p).empty()) return;
  const chain ch = make_chain(c, g, p);
  for_ranges(nind, p.threads, [&](std::size_t j0, std::size_t j1) { run_any(c, g, ch, j0, j1, lod, nullptr); });
}

void errorlod_individuals(const cross &c, const group &g, const errorlod_params &p,
                          const std::function<void(std::size_t, std::size_t,
                                                   const std::function<void(const lod_sink &)> &)> &work) {
  const std::size_t n = g.count, nind = c.nind;
  if (nind == 0) return;
  const bool modelled = n >= 2 && errorlod_unsupported(c, g, p).empty();
  chain ch;
  if (modelled) ch = make_chain(c, g, p);
  for_ranges(nind, p.threads, [&](std::size_t j0, std::size_t j1) {
    std::vector<double> lod(n, NAN);
    work(j0, j1, [&](const lod_sink &each) {
      if (modelled) {
        run_any(c, g, ch, j0, j1, lod.data(), &each);
      } else {
        for (std::size_t j = j0; j < j1; ++j) each(j, lod.data());
      }
    });
  });
}

}  // namespace gx
