// Linkage groups of loci with no map: loci joined where a pair is linked (LOD at least the
// limit and fraction at most the limit), the groups the connected parts of that graph.
#pragma once

#include <cstddef>
#include <vector>

#include "gentrax/methods/linkage_rf.h"

namespace gx {

// Union-find over 0..n-1, by size with path halving.
class union_find {
 public:
  explicit union_find(std::size_t n);
  std::size_t find(std::size_t x);
  void unite(std::size_t x, std::size_t y);
  std::size_t size_of(std::size_t x) { return size_[find(x)]; }

 private:
  std::vector<std::size_t> parent_, size_;
};

struct linkage_limits {
  double lod = 3;        // a pair is linked at this LOD or more
  double max_rf = 0.25;  // and at this fraction or less
};

struct grouping {
  // the packed loci of each group of two or more, largest group first (equal sizes: by first
  // locus), each in packed order; the loci linked to none
  std::vector<std::vector<std::size_t>> groups;
  std::vector<std::size_t> unlinked;
  std::size_t linked_pairs = 0;
};

// Every pair of packed loci judged once, on `threads` threads, each with its own union-find (the
// memory is threads x loci), merged at the end: the same groups for any number of threads.
grouping form_groups(const linkage_data &d, const linkage_limits &lim, unsigned threads);

}  // namespace gx
