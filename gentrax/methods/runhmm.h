// A hidden Markov model of one individual along one linkage group in which wrong calls may come
// alone or in runs. The hidden state at a locus is the pair (true class g, call state w), w one
// of: right; a lone error showing class c; the first locus of a run of errors showing c; a later
// locus of that run, still showing c (c any class but g). The true classes follow the chain of
// the cross (hmm_cross: the prior of the cross, transitions from the recombination fraction); the
// call states take one step per locus whatever the distance, given the next true class:
//   from right or a lone error: right 1 - a_s - a_r, lone error showing c a_s/(K-1), run start
//     showing c a_r/(K-1) (K classes, c any but the next true class);
//   from a run start showing c: a later locus of the run showing c;
//   from a later locus showing c: stays with rho, back to right with 1 - rho;
//   a run showing c ends (the call is right) where the true class becomes c.
// The first locus takes the step from right. A right call shows g (the other calls 1e-6); an
// error state shows its c, and only calls that g would not give; a missing call, or one the model
// does not judge, is given by every state. a_s, a_r and rho are learned by EM over the whole cross.
//
// The steps of the joint chain are a true-class step times a call-state step, so one locus costs
// about K x K x (1 + 3(K - 1)) products, never a dense matrix of the joint states.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gentrax/base/model.h"
#include "gentrax/methods/errorlod.h"
#include "gentrax/methods/hmm_cross.h"

namespace gx {

// The three rates of the call-state chain.
struct run_rates {
  double single = 0.005;  // a_s: a lone wrong call starts at a locus
  double run = 0.002;     // a_r: a run of wrong calls starts at a locus
  double rho = 0.3;       // a run goes on to the next locus
};

// The share of wrong calls the rates imply: a_s + a_r (1 + 1/(1 - rho)).
double wrong_share(const run_rates &r);

// The true-class chain of one linkage group: the classes, their probabilities at the first locus,
// which classes each code allows at each locus, and the transitions between neighbouring loci.
struct run_chain {
  int nclasses = 2;                    // K: 2 (BC1, DH, HAP, RI), 3 (F2, IM) or 4 (CP)
  std::array<double, 4> init{};        // class probabilities at the first locus
  std::size_t nloci = 0;
  std::vector<std::array<std::uint8_t, 10>> masks;  // allowed classes of each code: one, or one per locus
  bool per_locus = false;
  std::vector<double> trans;           // (nloci - 1) x K x K, row: from, column: to
  // what the cross needs to turn a recombination fraction into the transition
  pop type = pop::F2;
  int generation = 0;
  ri_mating mating = ri_mating::selfing;

  unsigned mask(std::size_t l, std::uint8_t code) const {
    return code < 10 ? masks[per_locus ? l : 0][code] : 0u;
  }
};

// The chain of group g of c (loci g.first ..), without transitions yet. The masks and classes are
// errorlod's (CP from the segregation types and phases, DH and HAP loci of phase {1} the other
// way round, BC1 towards the parent the data show).
run_chain run_chain_of(const cross &c, const group &g, ri_mating mating);
// The transitions from recombination fractions per meiosis (r[l] between loci l and l + 1 of the
// group, as a map function gives them; the population's own fraction is made from it).
void set_fractions(run_chain &ch, const double *r);
// The transitions from the positions of the group's loci (cM) through the map function, or from
// `spacing` cM between all neighbours when spacing > 0 and the group has no distances.
void set_distances(run_chain &ch, const cross &c, const group &g, map_function f, double spacing);

// Expected counts of the call-state steps, summed over individuals: the steps from right or a lone
// error (and their number into a lone error and into a run start), the steps from a later locus of
// a run that the run could go on from (and their number that went on). EM's new rates are the ratios.
struct run_counts {
  double from_right = 0, to_single = 0, to_run = 0;
  double from_later = 0, stayed = 0;
  double loglik = 0;  // log-likelihood (natural log) of the calls
  void add(const run_counts &o);
  run_rates rates(const run_rates &fallback) const;  // the M-step; fallback where nothing was seen
};

// What one forward-backward pass of one individual writes; every pointer may be null.
struct run_outputs {
  double *wrong = nullptr;   // nloci: posterior that the call is wrong; NaN where not judged
  double *lone = nullptr;    // nloci: of that posterior, the share in lone-error states
  double *recomb = nullptr;  // nloci - 1: expected recombinations between l and l + 1 (see below)
  double *pairs = nullptr;   // (nloci - 1) x K x K: posterior of true class g at l and g' at l + 1
  run_counts *counts = nullptr;  // expected call-state steps added here, with the log-likelihood
};

// The forward-backward work space of one thread; memory: the group's loci x the joint states.
class run_hmm {
 public:
  // One individual: calls[l * stride] is its call at locus l of the chain. Returns the natural
  // log-likelihood of its calls. Expected recombinations per interval count the crossovers a change
  // of true class needs (BC1, DH, HAP, RI: 1; F2 and IM: a-h 1, a-b 2; CP: one per parent whose
  // haplotype changes), with the posterior of that change; divide by the meioses to estimate r
  // (for RI and IM lines the changes follow the population's own fraction, effective_r of r, which
  // the caller turns back into r).
  double run(const run_chain &ch, const run_rates &rates, const std::uint8_t *calls, std::size_t stride,
             const run_outputs &out);

 private:
  std::vector<double> alpha_;
};

// The parameters of gentrax clean --method hmm.
struct runhmm_params {
  run_rates start;          // starting values of EM, or the fixed rates
  bool fixed = false;       // --rates: no EM
  int iterations = 30;      // at most
  double tolerance = 0.01;  // EM stops when no rate moves by more than this share of itself (see close())
  double max_rho = 0.95;    // rho is capped below 1
  // EM iterates on a sample of the individuals, then makes one pass over all: at most `sample`
  // individuals, fewer where sample_calls calls are reached sooner (50 at least); 0: all
  std::size_t sample = 200, sample_calls = 20000;
  // a weak prior at the starting values, as if this many steps from right (and from later loci of
  // runs) had been seen with the starting rates: small crosses cannot make errors of every
  // recombination, large ones are not moved by it
  double prior_steps = 500, prior_later = 20;
  bool want_cut = false;    // with fixed rates: one pass all the same, for the cut of the best expected F1
  map_function mapfn = map_function::haldane;
  double spacing = 0;
  bool ri_sib = false;
  unsigned threads = 1;
};

// The rates learned by EM over all linkage groups of c that can be modelled (groups[i] true),
// with per group the rates its own expected counts give under the final overall rates.
struct learned_rates {
  run_rates all;
  std::vector<run_rates> group;  // one per group of c (the overall rates where a group has none)
  int iterations = 0;
  std::size_t sample = 0;  // individuals EM iterated on before its pass over all; 0: all from the start
  // The posterior cut of the highest expected F1 (expected true removals 2 x sum of the posteriors
  // above the cut, over the removals plus the expected errors, the sum of all posteriors), from
  // the posteriors of the pass over all individuals, 0.1 at least; NaN when no pass was made.
  double f1_cut = NAN;
  double expected_f1 = NAN;
};
learned_rates learn_rates(const cross &c, const std::vector<bool> &groups, const runhmm_params &p);

// Posterior that each observed call of group g is wrong into wrong[(l - g.first) * c.nind + j]
// (NaN where not judged), and the share of lone error in it into lone[] (same layout; may be null).
void runhmm_group(const cross &c, const group &g, const runhmm_params &p, const run_rates &rates, double *wrong,
                  double *lone);

// log10 of the posterior odds of an error minus log10 of the prior odds, the prior being wrong_share.
double error_lod(double posterior, const run_rates &r);

}  // namespace gx
