// The neighbourhood score over the linkage groups of a cross, by the routine that smooth uses.
#include "gentrax/methods/smoothing.h"

#include <algorithm>
#include <array>

#include "common/nbscore.h"

namespace gx {

namespace {

constexpr char refer[] = "; use --method errorlod, which judges every genotype class along the map";

// For each one-letter code the first locus of a linkage group that holds it (c.nloc() for none),
// in one pass over the genotypes.
std::array<std::size_t, 256> first_loci(const cross &c) {
  std::array<std::size_t, 256> at;
  at.fill(c.nloc());
  for (const group &g : c.groups) {
    if (!smoothed(g)) continue;
    for (std::size_t l = g.first; l < g.first + g.count; ++l) {
      bool seen[256] = {};
      const std::uint8_t *r = c.row(l);
      for (std::size_t j = 0; j < c.nind; ++j) seen[r[j]] = true;
      for (int k = 0; k < 256; ++k)
        if (seen[k] && at[std::size_t(k)] > l) at[std::size_t(k)] = l;
    }
  }
  return at;
}

std::string holds(const cross &c, const std::string &file, std::size_t l, std::uint8_t code) {
  return file + ":" + std::to_string(c.loci[l].line) + ": locus \"" + c.loci[l].name + "\" holds the genotype \"" +
         std::string(genotype_text(false, code)) + "\"";
}

}  // namespace

value_coding coding_of(const cross &c, const std::string &file) {
  value_coding v;
  const std::string type = pop_text(c.type, c.generation);
  if (c.type == pop::F2 || c.type == pop::IM || c.type == pop::CP) {
    v.why_not = file + ": population type " + type + " (" + pop_info(c.type).about +
                ") has more than two genotype classes; the neighbourhood score is defined for two only" + refer;
    return v;
  }
  const std::array<std::size_t, 256> at = first_loci(c);
  const std::size_t none = c.nloc();
  auto refuse = [&](std::uint8_t code, const std::string &classes) {
    v.why_not = holds(c, file, at[code], code) + " in a population of type " + type + ", whose genotypes are " +
                classes + "; the neighbourhood score is defined for two classes only" + refer;
  };
  for (std::uint8_t k : {g_c, g_d})
    if (at[k] != none) {
      refuse(k, c.type == pop::BC1 ? "a and h (or h and b)" : "a and b");
      return v;
    }
  if (c.type == pop::BC1) {
    // a backcross to the A parent shows a and h, one to the B parent h and b
    if (at[g_a] != none && at[g_b] != none) {
      refuse(at[g_a] > at[g_b] ? g_a : g_b, "a and h (or h and b)");
      return v;
    }
    if (at[g_b] != none) {
      v.plus = g_h;
      v.minus = g_b;
    } else {
      v.plus = g_a;
      v.minus = g_h;
    }
    return v;
  }
  if (at[g_h] != none) refuse(g_h, "a and b");
  return v;
}

std::string group_label(const group &g) {
  if (g.unmapped) return "unmapped";
  if (!g.name.empty()) return g.name;
  return std::to_string(g.number > 0 ? g.number : 1);
}

void score_loci(const cross &c, const value_coding &v, const group &g, std::size_t from, std::size_t to,
                std::vector<double> &rows, std::vector<double> &sum, double *score) {
  const std::size_t n = c.nind, reach = std::size_t(nbscore::reach);
  // rows[k] holds locus from - reach + k; loci outside the group stay zero, adding nothing
  const std::size_t span = to - from + 2 * reach;
  rows.assign(span * n, 0.0);
  sum.resize(2 * n);
  const std::size_t lo = std::max(from, g.first + reach) - reach, hi = std::min(to + reach, g.first + g.count);
  double value[256] = {};
  value[v.plus] = 1.0;
  value[v.minus] = -1.0;
  for (std::size_t l = lo; l < hi; ++l) {
    const std::uint8_t *r = c.row(l);
    double *out = rows.data() + (l + reach - from) * n;
    for (std::size_t j = 0; j < n; ++j) out[j] = value[r[j]];
  }
  const double *ptr[2 * nbscore::reach + 1];
  for (std::size_t l = from; l < to; ++l) {
    for (std::size_t k = 0; k <= 2 * reach; ++k) ptr[k] = rows.data() + (l - from + k) * n;
    nbscore::score_points(nbscore::value_rows{ptr}, int(n), sum.data(), sum.data() + n, score + (l - from) * n);
  }
}

}  // namespace gx
