// The neighbourhood score, compiled without fused multiply-add so that every build and every
// program that links it gives the same bits.
#include "common/nbscore.h"

#include <cmath>

// One portable program: the loader picks the widest vectors the machine has. Every width does
// the same operations in the same order, and contraction into fused multiply-adds is off for
// all of them, so every clone gives the same bits.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define NBSCORE_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define NBSCORE_CLONES
#endif

namespace nbscore {

// The sums run over the individuals in the inner loop, so each point's terms are still added
// one by one from the nearest pair outwards, in the same order as a point-by-point loop.
NBSCORE_CLONES void score_points(value_rows rows, int n, double *a, double *s, double *score) {
  const double *right = rows.row(1), *left = rows.row(-1);
  for (int j = 0; j < n; ++j) {
    a[j] = weights[1] * (right[j] + left[j]);
    s[j] = weights[1] * (std::fabs(right[j]) + std::fabs(left[j]));
  }
  for (int d = 2; d <= reach; ++d) {
    right = rows.row(d);
    left = rows.row(-d);
    const double w = weights[d];
    for (int j = 0; j < n; ++j) {
      a[j] = a[j] + w * (right[j] + left[j]);
      s[j] = s[j] + w * (std::fabs(right[j]) + std::fabs(left[j]));
    }
  }
  const double *centre = rows.row(0);
  for (int j = 0; j < n; ++j) {
    double x = s[j] == 0 ? 0.0 : (centre[j] * a[j]) / s[j];
    score[j] = x == 0 ? 0.0 : x;  // no negative zero
  }
}

}  // namespace nbscore
