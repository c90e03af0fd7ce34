// The picture of the pairwise recombination fractions: a square matrix of the loci in file
// order, the fraction above the diagonal and the LOD for linkage below, red for close linkage and
// blue for none, the linkage groups parted by lines. Many loci are binned: a cell is a run of
// neighbouring loci, and shows the mean over pairs of up to four loci sampled evenly from each.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "gentrax/base/model.h"
#include "gentrax/plot/draw.h"

namespace gx {

// The colour of a strength of linkage t from 0 (none: blue) to 1 (complete: red), through
// green and yellow; grey for NaN.
rgb linkage_colour(double t);

// The strength a cell shows: above the diagonal 1 - 2 rf (fraction 0 red, 1/2 or more blue),
// below it LOD / lod_max, capped at 1.
inline double rf_strength(double rf) { return rf != rf ? rf : rf >= 0.5 ? 0.0 : 1.0 - 2.0 * rf; }
inline double lod_strength(double lod, double lod_max) { return lod <= 0 ? 0.0 : lod >= lod_max ? 1.0 : lod / lod_max; }

struct rf_layout {
  double x = 0, y = 0, size = 0;  // the matrix
  int bins = 0;                   // cells per side
  std::vector<std::size_t> bin_start;  // first locus of each bin (and the end at bins)
};

// Draws the loci of c (all) as the matrix, with title and subtitle, the group labels and the
// two colour keys; `lod_max` is the LOD shown as full red. Work spread over `threads`.
rf_layout draw_rf(canvas &cv, const cross &c, const std::string &title, const std::string &subtitle, double lod_max,
                  unsigned threads);

}  // namespace gx
