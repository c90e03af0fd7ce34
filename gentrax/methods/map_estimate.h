// Map distances for loci in a given order: the fractions of the intervals by EM on the hidden
// Markov model of the cross (the E step gives the expected recombinations in every interval,
// the M step divides them by the meioses), then cM by the map function.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "gentrax/base/model.h"
#include "gentrax/methods/errorlod.h"
#include "gentrax/methods/hmm_cross.h"
#include "gentrax/methods/runhmm.h"

namespace gx {

// A model of the calls along one group in map order, as the EM sees it: for the fractions of
// the n - 1 intervals, the expected recombinations of each (summed over the individuals) and
// the log-likelihood of the calls. The fractions are on the scale of the population (those of
// the lines for RI, of the generation for IM).
class interval_model {
 public:
  virtual ~interval_model() = default;
  virtual std::size_t loci() const = 0;
  // meioses per individual and interval that the expected recombinations count (1 or 2)
  virtual double meioses() const = 0;
  virtual std::size_t individuals() const = 0;
  virtual double expect(const std::vector<double> &rf, std::vector<double> &expected) = 0;
};

// Calls wrong independently of each other with probability `error_prob` (an F2 code that allows
// two genotypes comes from the third with it, a full code from each other one with half of it),
// as R/qtl's est.map takes them. `loci` are loci of c in map order.
std::unique_ptr<interval_model> independent_error_model(const cross &c, const std::vector<std::size_t> &loci,
                                                        double error_prob, unsigned threads);

// Calls wrong alone or in runs (the run-aware model), with the given rates of its call-state
// chain held while the fractions are estimated.
std::unique_ptr<interval_model> run_aware_model(const cross &c, const std::vector<std::size_t> &loci,
                                                const run_rates &rates, ri_mating mating, unsigned threads);
// The rates of that chain learned by EM over all the groups together (loci of c in map order,
// with the fractions of their intervals on the population's scale held). Runs are let go on
// with at most `max_rho`, so that long stretches are crossovers rather than errors.
run_rates learn_map_rates(const cross &c, const std::vector<std::vector<std::size_t>> &groups,
                          const std::vector<std::vector<double>> &rf, ri_mating mating, double max_rho,
                          unsigned threads);

struct em_params {
  int max_iterations = 10000;
  // stop when no fraction moves by more than tol x (its value + floor): R/qtl's est.map takes a
  // floor of 100 tol, which holds fractions near 0 to 1e-10 and takes thousands of steps on dense
  // maps; 0.01 holds them to 1e-8 (a millionth of a cM)
  double tol = 1e-4, floor = 0.01;
  // or when an EM step raises the log-likelihood (natural) by less than this
  double loglik_tol = 1e-4;
};

struct em_result {
  std::vector<double> rf;  // per interval
  double loglik = 0;
  int iterations = 0;
  bool converged = false;
};

// EM from the starting fractions (each kept within [1e-6, 0.49] to begin).
em_result estimate_rf(interval_model &m, std::vector<double> start, const em_params &p);

// Positions in cM from 0: the fractions turned into those of one meiosis (RI, IM) and through
// the map function.
std::vector<double> positions_cm(const std::vector<double> &rf, pop type, int generation, ri_mating mating,
                                 map_function f);

}  // namespace gx
