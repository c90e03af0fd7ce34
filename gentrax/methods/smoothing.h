// The neighbourhood score over the linkage groups of a cross: which genotypes carry the values
// +1 and -1, the score of every point, the removals and the counts per threshold.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gentrax/base/model.h"

namespace gx {

// The two genotype classes of a cross that the score can judge: `plus` scores +1, `minus` -1,
// every other code (missing, erroneous "?") counts as missing. `why_not` is non-empty when the
// score is not defined for the cross (more than two genotype classes).
struct value_coding {
  std::uint8_t plus = g_a, minus = g_b;
  std::string why_not;
};

// The coding of c: a/b for DH, DH1, DH2, HAP, HAP1 and RI without h, c or d; a/h or h/b for a
// backcross, by the classes it holds; refused for F2, IM and CP and for files holding a third
// class. `file` names the input in the messages. Only the loci of linkage groups are looked at.
value_coding coding_of(const cross &c, const std::string &file);

// The thresholds whose removals every run counts, to help choose one.
inline constexpr std::array<double, 5> summary_thresholds = {0.3, 0.5, 0.7, 0.8, 0.9};

// The loci of a group that are judged (the unmapped loci never are; empty groups have none).
inline bool smoothed(const group &g) { return !g.unmapped && g.count > 0; }

// How a group is named in tables and messages: its name, its number, "unmapped", or "1" for a
// file without headings (all its loci are one group).
std::string group_label(const group &g);

// One removed point.
struct removal {
  std::size_t locus, individual;  // from 0
  std::uint8_t code;              // the genotype before removal
  double score;                   // the neighbourhood score, or the error LOD
  double posterior = NAN;         // hmm: the posterior of an error
  bool lone = false;              // hmm: judged a lone error rather than part of a run
};

// Scores of the loci [from, to) of group g (one row of c.nind per locus, into `score`), each
// judged with the values of the 15 loci on either side inside the group. `rows` is scratch of
// at least (to - from + 30) * c.nind values; `sum` of 2 * c.nind.
void score_loci(const cross &c, const value_coding &v, const group &g, std::size_t from, std::size_t to,
                std::vector<double> &rows, std::vector<double> &sum, double *score);

}  // namespace gx
