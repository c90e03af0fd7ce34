// The neighbourhood score of smooth: the weights of the 15 neighbours on either side and the
// score of every point of one locus. smooth and gentrax clean both call this one routine.
#pragma once

namespace nbscore {

inline constexpr int reach = 15;  // neighbours judged on each side

// Neighbour weight by distance d (index 0 unused).
inline constexpr double weights[reach + 1] = {0,     0.998, 0.981, 0.934, 0.857, 0.758,
                                              0.647, 0.537, 0.433, 0.342, 0.265, 0.202,
                                              0.151, 0.112, 0.082, 0.059};

// The value rows around one locus: row(d) for d = -15..15 gives the n values (+1, -1 or 0) of
// the locus d places away, row(0) the judged locus itself.
struct value_rows {
  const double *const *rows;  // 2 * reach + 1 pointers, rows[reach] the centre
  const double *row(int d) const { return rows[reach + d]; }
};

// score[j] for j < n: (v0 * A) / S with A and S summed from the nearest pair outwards, 0 when
// S is 0, never a negative zero. a and s are scratch rows of n values.
void score_points(value_rows rows, int n, double *a, double *s, double *score);

}  // namespace nbscore
