// Pairwise recombination fractions and LOD scores for linkage between loci of a cross: the
// genotypes packed into one bit set per class of call and locus, a pair counted into a small
// table of class pairs by popcount, and the fraction that is most likely for that table.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "gentrax/base/model.h"
#include "gentrax/methods/hmm_cross.h"

// The counting loops are built twice on x86-64, with and without the processor's popcount
// instruction, and the one the processor can run is taken when the program starts.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define GX_POPCOUNT_CLONES __attribute__((target_clones("popcnt", "default")))
#else
#define GX_POPCOUNT_CLONES
#endif

namespace gx {

struct rf_pair {
  double rf = NAN;  // NaN: no individual typed at both loci tells anything about linkage
  double lod = 0;   // log10 of the likelihood at rf over that at 1/2
};

// The calls of chosen loci, packed. A class is a set of true genotypes that an observed code
// allows (a, h, b, not-a, not-b in an F2; a code of a CP locus); every individual of a locus is
// in at most one class, untyped ones in none.
struct linkage_data {
  pop type = pop::F2;
  int generation = 0;
  int nstates = 2;               // true genotypes of the pair model: 2, 3 (F2, IM) or 4 (CP)
  std::array<double, 4> init{};  // their probabilities at one locus
  bool two_class = false;        // two states, each class one of them: counted in closed form
  std::size_t nind = 0, words = 0;
  std::vector<std::size_t> loci;  // the cross's locus of each packed locus
  // per packed locus: its classes (allowed states as a bit set, 1..15) and their bits
  struct slot {
    std::uint8_t nclass = 0;
    std::array<std::uint8_t, 9> mask{};
    std::size_t first = 0;  // index of its first class's words in `bits`
    bool phase_known = true;  // CP: the file gave its phase
  };
  std::vector<slot> slots;
  std::vector<std::uint64_t> bits;
  std::vector<std::uint64_t> typed;  // per locus, individuals in any class (two-class types)
  bool cp_phase_free = false;  // CP without phases: each pair takes the most likely of four phases
  std::size_t size() const { return loci.size(); }
};

// Why pairwise fractions cannot be had for this cross ("" when they can).
std::string rf_unsupported(const cross &c);

// Packs the given loci of c (all when `which` is empty). A locus that cannot take part (a CP
// locus without a usable segregation type) is packed with no classes: every pair with it is
// NaN.
linkage_data pack_loci(const cross &c, const std::vector<std::size_t> &which = {});

// The fraction and LOD of packed loci i and j. Two-class types: recombinants over the
// individuals typed at both; the others: the maximum of the likelihood of the class-pair table,
// sought from 0.01 upwards or downwards as an EM from there goes, on [0, 1].
rf_pair estimate_pair(const linkage_data &d, std::size_t i, std::size_t j);
// Only the fraction when LOD is not needed beyond the limit: the LOD is left 0 when rf > max_rf.
rf_pair estimate_pair(const linkage_data &d, std::size_t i, std::size_t j, double max_rf);

// Pairs where each class is one state (two-class types): recombinant and typed counts.
void count_two_class(const linkage_data &d, std::size_t i, std::size_t j, std::size_t &rec, std::size_t &n);

// The fraction per meiosis behind an observed fraction (RI lines: the inverse of 2r/(1+2r) or
// 4r/(1+6r); IM: of its function; all others: itself), within [0, 1/2].
double meiosis_r(pop type, int generation, ri_mating mating, double observed);

// Distances in cM of a fraction, the inverses of haldane_r and kosambi_r; a fraction of 1/2 or
// more is taken as 0.4999 (about 425 and 230 cM), so that sums stay finite.
double haldane_cm(double r);
double kosambi_cm(double r);

// Loci with identical calls at every individual: for each packed locus the first packed locus
// with the same calls (itself when none before it).
std::vector<std::size_t> identical_calls(const linkage_data &d);

}  // namespace gx
