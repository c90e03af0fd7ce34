// The order of the loci of one linkage group from their pairwise fractions: loci with identical
// calls taken as one bin, a minimum spanning tree of the bins turned into a path (its longest
// path, the other bins put in where they cost least), then local moves (2-opt within a window,
// blocks of one to three bins moved) while they lower the sum of the fractions between
// neighbours, an estimate of the crossovers of the individuals.
#pragma once

#include <cstddef>
#include <vector>

#include "gentrax/methods/linkage_rf.h"

namespace gx {

struct order_result {
  std::vector<std::size_t> order;  // packed loci in map order, the loci of a bin together
  std::vector<std::size_t> bin;    // per place in `order`: its bin's number (0, 1, ...)
  std::vector<double> gap_rf;      // per bin after the first: observed fraction to the bin before
  std::size_t bins = 0, passes = 0;
  double cost_start = 0, cost_end = 0;  // sum of the neighbours' fractions before and after the moves
};

// Orders the packed loci `members` of d (a group), on `threads` threads for the tree. The
// orientation puts the member that comes first in `members` nearer the start.
order_result order_group(const linkage_data &d, const std::vector<std::size_t> &members, unsigned threads);

// The sum over neighbours of their fraction (NaN counted as 1/2): what the moves lower.
double order_cost(const linkage_data &d, const std::vector<std::size_t> &order);

}  // namespace gx
