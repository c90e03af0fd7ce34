// The hidden Markov model of a cross along a linkage group: the true genotypes (states) of one
// individual, their probabilities at the first locus, the transition from locus to locus by the
// recombination fraction, and which true genotypes each observed code allows.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "gentrax/base/model.h"

namespace gx {

enum class ri_mating { selfing, sib };

// Recombination fraction of a distance in cM: Haldane 0.5 (1 - exp(-d/50)), Kosambi
// 0.5 tanh(d/50).
double haldane_r(double cm);
double kosambi_r(double cm);

// Per-generation recombination fraction r turned into the fraction between neighbouring loci
// seen in the individuals of the population (RI lines by selfing 2r/(1+2r), by sib mating
// 4r/(1+6r); IM<n> (n - 2 generations of random mating after the F2) (1 - (1-2r)(1-r)^(n-2))/2;
// all others r), never below 1e-14.
double effective_r(pop type, int generation, ri_mating mating, double r);

// The states of a cross and the sets of states that the observed codes allow.
struct hmm_cross {
  int nstates = 2;             // 2 (BC1, DH, HAP, RI), 3 (F2, IM) or 4 (CP)
  std::array<double, 4> init{};  // state probabilities at the first locus
  // allowed states (bit v = state v) of each code 0..9, 0 for codes that are not judged (missing,
  // erroneous, or without a meaning in this population type)
  std::array<std::uint8_t, 10> mask{};
  // for F2 and IM: a code that allows two of the three genotypes (c, d) is half as likely to come
  // from an error as a full code is
  bool f2_partial = false;
};

// The model of the one-letter population types (all but CP). `b_parent`: BC1 backcrossed to the
// B parent (states h, b) instead of the A parent (states a, h).
hmm_cross one_letter_model(pop type, bool b_parent);

// BC1 direction as gxdma decides it: the first "a" or "b" of the data in reading order.
bool backcross_to_b(const cross &c);

// CP locus: the allowed states (paternal haplotype x maternal haplotype, state = 2 * paternal +
// maternal) of each two-letter code, from the segregation type and the phase of the locus. False
// when the locus has no usable segregation type or phase (it is then not part of the chain).
bool cp_locus_masks(const locus &l, std::array<std::uint8_t, 10> &mask);

// Transition matrix (row: from, column: to) of the cross between two loci with effective
// recombination fraction r.
void transition(int nstates, double r, double *t);

}  // namespace gx
