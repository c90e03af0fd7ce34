// Cleaning a whole cross: every linkage group judged on its own (the neighbourhood score, the
// error LOD, or the posterior of an error under the run-aware model), in pieces on several
// threads, the results taken in file order.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "gentrax/methods/errorlod.h"
#include "gentrax/methods/runhmm.h"
#include "gentrax/base/model.h"
#include "gentrax/methods/smoothing.h"

namespace gx {

enum class clean_method { smooth, errorlod, hmm };

// The error-LOD limits whose removals a run of that method counts, beside summary_thresholds.
inline constexpr std::array<double, 5> summary_lods = {2, 3, 4, 5, 6};

struct clean_options {
  clean_method method = clean_method::smooth;
  double threshold = 0.7;       // smooth: a point scoring below -threshold is removed
  errorlod_params lod;          // errorlod: a point whose LOD exceeds lod.lod is removed
  runhmm_params hmm;            // hmm: the model's parameters (its threads, map function, ...)
  bool hmm_lod = false;         // hmm: cut at the LOD lod.lod instead of a posterior
  double hmm_cut = 0.5;         // hmm: a point whose posterior of an error is above this is removed
  bool hmm_f1 = false;          // hmm: the cut of the highest expected F1 instead (learn_rates)
  unsigned threads = 1;
  bool scores = false;          // hand the rows of the score table to the sink
  std::size_t block = 256;      // loci of a group judged as one piece of work (smooth)
};

struct group_summary {
  std::size_t loci = 0, points = 0, removed = 0;  // points: observed genotypes judged
  std::array<std::size_t, 5> would{};            // removals at each summary threshold (or LOD)
  double max_lod = -HUGE_VAL;                    // errorlod, hmm: the highest error LOD of a point
};

struct clean_result {
  std::vector<removal> removed;       // in file order
  std::vector<group_summary> groups;  // one per group of the cross
  learned_rates rates;                // hmm: the rates the points were judged with
  double cut = NAN;                   // hmm: the posterior cut used (none with a LOD cut)
};

// Judges the points of every linkage group of c (c itself is not changed); hmm learns its rates
// over all groups first (unless options.hmm.fixed). With options.scores
// the sink receives the score table's rows, in file order, a piece at a time. The pieces run on
// options.threads threads; at most two pieces per thread are held at once.
clean_result judge_cross(const cross &c, const value_coding &v, const clean_options &options,
                         const std::function<void(const std::string &)> &sink);

// Sets the removed points to missing.
void apply_removals(cross &c, const std::vector<removal> &removed);

}  // namespace gx
