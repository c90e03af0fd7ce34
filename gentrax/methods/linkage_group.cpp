// Linkage groups by union-find over the linked pairs, all pairs of loci judged once.
#include "gentrax/methods/linkage_group.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>

#include "gentrax/base/io.h"

namespace gx {

// Each locus starts as its own root with size 1; sizes are kept current only at roots, so size_of
// goes through find first.
union_find::union_find(std::size_t n) : parent_(n), size_(n, 1) { std::iota(parent_.begin(), parent_.end(), 0); }

std::size_t union_find::find(std::size_t x) {
  while (parent_[x] != x) {
    // Pointing x at its grandparent shortens the path for later calls, but it means that even a
    // lookup writes to parent_, so threads cannot share one instance.
    parent_[x] = parent_[parent_[x]];
    x = parent_[x];
  }
  return x;
}

void union_find::unite(std::size_t x, std::size_t y) {
  x = find(x);
  y = find(y);
  if (x == y) return;
  if (size_[x] < size_[y]) std::swap(x, y);
  parent_[y] = x;
  size_[x] += size_[y];
}

namespace {

// The pairs (i, j > i) of a two-class cross: the counts inline, typed at both and recombinant,
// by popcount over the words; the LOD (three logarithms) only for the pairs close enough.
GX_POPCOUNT_CLONES std::size_t link_row(const linkage_data &d, const linkage_limits &lim, std::size_t i,
                                        union_find &uf) {
  const std::size_t W = d.words, n = d.size();
  const double log2 = std::log10(2.0);
  const std::uint64_t *a0 = d.bits.data() + d.slots[i].first, *a1 = a0 + W, *ta = d.typed.data() + i * W;
  std::size_t k = 0;
  for (std::size_t j = i + 1; j < n; ++j) {
    const std::uint64_t *b0 = d.bits.data() + d.slots[j].first, *b1 = b0 + W, *tb = d.typed.data() + j * W;
    std::size_t both = 0, rec = 0;
    for (std::size_t w = 0; w < W; ++w) {
      both += std::size_t(__builtin_popcountll(ta[w] & tb[w]));
      // No typed mask is applied here, so the class bits of an untyped individual must be clear
      // for rec to stay within both.
      rec += std::size_t(__builtin_popcountll((a0[w] & b1[w]) | (a1[w] & b0[w])));
    }
    if (both == 0 || double(rec) > lim.max_rf * double(both)) continue;
    double r = double(rec) / double(both);
    // With both = 20 and rec = 2, r is 0.1 and the LOD is 6.02 - 2 - 0.82 = 3.20, a link at the
    // default limit of 3. The two guards below keep 0 times log 0 from turning the sum into NaN.
    double lod = double(both) * log2;
    if (rec > 0) lod += double(rec) * std::log10(r);
    if (rec < both) lod += double(both - rec) * std::log10(1 - r);
    if (lod >= lim.lod) {
      uf.unite(i, j);
      ++k;
    }
  }
  return k;
}

}  // namespace

grouping form_groups(const linkage_data &d, const linkage_limits &lim, unsigned threads) {
  const std::size_t n = d.size();
  // At least 64 loci per thread, so 200 loci get at most 3; the outer max keeps one thread even
  // for a request of 0.
  threads = std::max(1u, std::min<unsigned>(threads, unsigned(std::max<std::size_t>(1, n / 64))));
  std::vector<std::unique_ptr<union_find>> parts(threads);
  std::vector<std::size_t> links(threads, 0);
  // thread t takes the rows i with i % threads == t, so the long rows and the short are shared
  for_ranges(threads, threads, [&](std::size_t t0, std::size_t t1) {
    for (std::size_t t = t0; t < t1; ++t) {
      parts[t] = std::make_unique<union_find>(n);
      union_find &uf = *parts[t];
      std::size_t k = 0;
      if (d.two_class) {
        for (std::size_t i = t; i < n; i += threads) k += link_row(d, lim, i, uf);
      } else {
        for (std::size_t i = t; i < n; i += threads)
          for (std::size_t j = i + 1; j < n; ++j) {
            rf_pair p = estimate_pair(d, i, j, lim.max_rf);
            if (p.rf <= lim.max_rf && p.lod >= lim.lod) {
              uf.unite(i, j);
              ++k;
            }
          }
      }
      links[t] = k;
    }
  });
  union_find &all = *parts[0];
  // Joining each locus to its root in part t carries over all of that part's connections in n
  // steps, without revisiting the pairs.
  for (unsigned t = 1; t < threads; ++t)
    for (std::size_t x = 0; x < n; ++x) all.unite(x, parts[t]->find(x));
  grouping g;
  // Pairs are counted, not joins: three mutually linked loci add 3.
  for (std::size_t k : links) g.linked_pairs += k;
  // Maps a root to its group's position. Scanning loci in ascending order makes the result
  // independent of which locus became root, and the stable sort keeps that order among equal
  // sizes.
  std::vector<std::size_t> index(n, SIZE_MAX);
  for (std::size_t x = 0; x < n; ++x) {
    if (all.size_of(x) < 2) {
      g.unlinked.push_back(x);
      continue;
    }
    std::size_t r = all.find(x);
    if (index[r] == SIZE_MAX) {
      index[r] = g.groups.size();
      g.groups.emplace_back();
    }
    g.groups[index[r]].push_back(x);
  }
  std::stable_sort(g.groups.begin(), g.groups.end(),
                   [](const std::vector<std::size_t> &a, const std::vector<std::size_t> &b) { return a.size() > b.size(); });
  return g;
}

}  // namespace gx
